/*
 * Puts a node's view in front of its node as a command target: Print is settled here, and other
 * commands go on to the base delegation. Caption, active state and the popup come from the node,
 * which is looked up from the QObject parent at each call. A view whose owner is no node therefore
 * answers with an empty caption or false and does nothing.
 */
#include "core/nodes/View.h"

#include <QPoint>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/VisibleNode.h"

TView::TView(QObject* owner) : TActionTargetOwnerDelegation(owner) {}

void TView::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && action.Id() == CommandId::Print) {
        Print();
        Handled = true;
    }
    TActionTargetOwnerDelegation::Execute(action, Handled, ToChildren);
}

void TView::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && action.Id() == CommandId::Print) {
        action.SetEnabled(CanPrint());
        Handled = true;
    }
    TActionTargetOwnerDelegation::Update(action, Handled, ToChildren);
}

void TView::GetActionIds(QList<int>& ids)
{
    // Collected apart from ids, so that removing View and Delete cannot strike entries the caller
    // already put in.
    QList<int> nodeIds;
    TActionTargetOwnerDelegation::GetActionIds(nodeIds);
    nodeIds.removeAll(CommandId::View);
    nodeIds.removeAll(CommandId::Delete);
    ids.append(CommandId::Print);
    ids.append(nodeIds);
}

QString TView::GetCaption() const
{
    IVisibleNodeComponent* node = GetNode();
    return node ? node->GetCaption() : QString();
}

bool TView::IsActiveWindow() const
{
    IVisibleNodeComponent* node = GetNode();
    return node && node->IsActiveWindow();
}

void TView::SetActiveWindow(bool active)
{
    if (IVisibleNodeComponent* node = GetNode())
        node->SetActiveWindow(active);
}

void TView::SetWindow(QWidget* window)
{
    m_window = window;
}

void TView::SetFont(const QFont&) {}

IVisibleNodeComponent* TView::GetNode() const
{
    // A cross-cast, since the node interface is no QObject; a null parent gives nullptr too.
    return dynamic_cast<IVisibleNodeComponent*>(parent());
}

void TView::ShowPopup(const QPoint& globalPos)
{
    IVisibleNodeComponent* node = GetNode();
    IVisibleNodeOwner* owner = node ? node->GetNodeOwner() : nullptr;
    if (IActionManager* manager = owner ? owner->GetActionManager() : nullptr)
        manager->ShowPopup(globalPos, this, false);
}
