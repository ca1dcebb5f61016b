/*
 * A command target whose behaviour a test sets through public fields. Each offered action is
 * logged first and its id then looked up in the sets: it ends in an exception, in a claim through
 * Handled, or in the base class's own handling.
 */
#pragma once

#include <functional>

#include <QList>
#include <QSet>

#include "core/nodes/ActionManager.h"
#include "core/base/Error.h"

// A command target for tests: it claims the ids in `handles` (enabling
// them), records what it is offered, and walks its children otherwise.
class FakeTarget : public TActionTargetBase
{
public:
    explicit FakeTarget(QSet<int> handles = {}, QObject* owner = nullptr)
        : TActionTargetBase(owner), handles(std::move(handles))
    {
    }

    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override
    {
        executed.append(action.Id());
        executedIndexes.append(action.DynamicIndex());
        // Throwing goes before claiming: an id in both sets is logged and then throws, with
        // Handled left as it came in.
        if (throwOnExecute.contains(action.Id()))
            throw MxException("bad");
        if (handles.contains(action.Id())) {
            Handled = true;
            return;
        }
        TActionTargetBase::Execute(action, Handled, ToChildren);
    }

    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override
    {
        updated.append(action.Id());
        if (throwOnUpdate.contains(action.Id()))
            throw MxException("update trouble");
        if (handles.contains(action.Id())) {
            // Enabled is set before onUpdate runs, so the callback has the last word and may
            // disable the action again.
            action.SetEnabled(true);
            if (onUpdate)
                onUpdate(action);
            Handled = true;
            return;
        }
        TActionTargetBase::Update(action, Handled, ToChildren);
    }

    void GetActionIds(QList<int>& ids) override { ids.append(popupIds); }
    int ChildCount() override { return static_cast<int>(children.size()); }
    // An index out of range gives a null pointer, as value() checks it. The children are plain
    // pointers that this class does not delete.
    TActionTarget* Child(int index) override { return children.value(index); }

    QSet<int> handles;
    QSet<int> throwOnUpdate;
    QSet<int> throwOnExecute;
    QList<int> popupIds;
    QList<TActionTarget*> children;
    std::function<void(MxDataAction&)> onUpdate;
    QList<int> executed;
    QList<int> executedIndexes;
    QList<int> updated;
};
