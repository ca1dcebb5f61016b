/*
 * Carries commands through a tree of targets, using two flags passed by reference from one target
 * to the next. A base target offers the command to its children in index order; the delegating
 * target asks its owner first and then the owner's children. The owner is held weakly, so a
 * delegate outliving it does nothing.
 */
#include "core/nodes/ActionTarget.h"

QObject* TargetObject(TActionTarget* target)
{
    // TActionTarget does not derive from QObject, so this needs a run-time cast across to the
    // other base; a null target gives null.
    return dynamic_cast<QObject*>(target);
}

// For a target that is no QObject m_object stays null, and get() returns nullptr although m_target
// is set.
TargetRef::TargetRef(TActionTarget* target) : m_object(TargetObject(target)), m_target(target) {}

TActionTargetBase::TActionTargetBase(QObject* owner) : TSourceComponent(owner) {}

void TActionTargetBase::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    ExecuteOnChildren(action, Handled, ToChildren);
}

void TActionTargetBase::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    UpdateOnChildren(action, Handled, ToChildren);
}

void TActionTargetBase::ExecuteOnChildren(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    // Both flags are tested again before each child, since the previous one may have changed them.
    for (int i = 0; !Handled && ToChildren && i < ChildCount(); ++i) {
        if (TActionTarget* child = Child(i))
            child->Execute(action, Handled, ToChildren);
    }
}

void TActionTargetBase::UpdateOnChildren(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    for (int i = 0; !Handled && ToChildren && i < ChildCount(); ++i) {
        if (TActionTarget* child = Child(i))
            child->Update(action, Handled, ToChildren);
    }
}

TActionTargetOwnerDelegation::TActionTargetOwnerDelegation(QObject* owner)
    : TActionTargetBase(owner), m_owner(dynamic_cast<TActionTarget*>(owner))
{
}

void TActionTargetOwnerDelegation::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (TActionTarget* owner = m_owner.get()) {
        owner->Execute(action, Handled, ToChildren);
        // Uses the overridden ChildCount and Child, so it walks the owner's children.
        ExecuteOnChildren(action, Handled, ToChildren);
    }
}

void TActionTargetOwnerDelegation::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (TActionTarget* owner = m_owner.get()) {
        owner->Update(action, Handled, ToChildren);
        UpdateOnChildren(action, Handled, ToChildren);
    }
}

void TActionTargetOwnerDelegation::GetActionIds(QList<int>& ids)
{
    if (TActionTarget* owner = m_owner.get())
        owner->GetActionIds(ids);
}

int TActionTargetOwnerDelegation::ChildCount()
{
    // Fetched anew at each call: if the owner vanished while executing, the count is 0 and the
    // walk ends.
    TActionTarget* owner = m_owner.get();
    return owner ? owner->ChildCount() : 0;
}

TActionTarget* TActionTargetOwnerDelegation::Child(int index)
{
    TActionTarget* owner = m_owner.get();
    return owner ? owner->Child(index) : nullptr;
}
