#pragma once

#include <QList>
#include <QPointer>

#include "core/nodes/SourceComponent.h"

class MxDataAction;

// A command target.  Executing or updating a command offers it to a target
// with two flags: Handled (a target claimed the command) and ToChildren
// (the command may travel on to the target's children).  Every target is a
// QObject, so menu entries can hold it weakly.
class TActionTarget
{
public:
    virtual ~TActionTarget() = default;

    virtual void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) = 0;
    // Sets the action's Enabled and Checked (and its Caption where it
    // wishes); for a dynamic action fills its dynamic items.
    virtual void Update(MxDataAction& action, bool& Handled, bool& ToChildren) = 0;
    // Appends or inserts the ids of the commands offered in the popup menu.
    virtual void GetActionIds(QList<int>& ids) = 0;
    virtual int ChildCount() = 0;
    virtual TActionTarget* Child(int index) = 0;
};

// The QObject behind a target (every target is one); nullptr otherwise.
QObject* TargetObject(TActionTarget* target);

// A weak reference to a target: empty once the target's QObject is gone.
class TargetRef
{
public:
    TargetRef() = default;
    explicit TargetRef(TActionTarget* target);
    TActionTarget* get() const { return m_object ? m_target : nullptr; }
    bool isNull() const { return get() == nullptr; }

private:
    QPointer<QObject> m_object;
    TActionTarget* m_target = nullptr;
};

// The default target of the object tree: it passes a command to its
// children in order while it is not handled and may go to children.
class TActionTargetBase : public TSourceComponent, public TActionTarget
{
    Q_OBJECT
public:
    explicit TActionTargetBase(QObject* owner = nullptr);

    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>&) override {}
    int ChildCount() override { return 0; }
    TActionTarget* Child(int) override { return nullptr; }

protected:
    void ExecuteOnChildren(MxDataAction& action, bool& Handled, bool& ToChildren);
    void UpdateOnChildren(MxDataAction& action, bool& Handled, bool& ToChildren);
};

// A target that speaks for its owner, which must be a target itself: a
// command goes to the owner first, then (still unhandled and free to go on)
// to the owner's children.  When the owner walks its children itself, an
// unhandled command reaches them twice.
class TActionTargetOwnerDelegation : public TActionTargetBase
{
    Q_OBJECT
public:
    explicit TActionTargetOwnerDelegation(QObject* owner);

    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    int ChildCount() override;
    TActionTarget* Child(int index) override;

    TActionTarget* OwnerTarget() const { return m_owner.get(); }

private:
    TargetRef m_owner;
};
