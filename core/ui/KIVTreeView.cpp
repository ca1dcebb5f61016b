/*
 * Shows a graph of nodes as a tree in which one node may appear in several places, and runs
 * commands on the selected one. m_items maps a node's QObject to its items; AddNodeItem fills it
 * and Unregister empties it, so items must be deleted through DeleteItemTree or Clear to keep it
 * true. Selection is steered by this class rather than by Qt: selectionCommand holds the base back
 * on mouse events, mousePressEvent sets the selection itself, and m_lastSelected remembers which
 * item commands refer to. Gestures fetch that item's node as an action target and ask it whether a
 * command is enabled before running it.
 */
#include "core/ui/KIVTreeView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/nodes/ActionManager.h"
#include "core/base/Guard.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ImageList.h"

namespace {

// A tree item that holds its node weakly.
class TNodeTreeItem : public QTreeWidgetItem
{
public:
    // UserType marks the item so that ItemNode can recognise it before casting. The key is stored
    // apart from the weak reference because the hash entry must still be found after the node has
    // gone.
    explicit TNodeTreeItem(IVisibleNodeComponent* node)
        : QTreeWidgetItem(UserType), node(node), key(NodeObject(node))
    {
    }
    NodeRef node;
    QObject* key;  // the node's entry in the hash; never dereferenced
};

bool IsTreeNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

}  // namespace

// m_ownerIsObject records whether the owner was a QObject to begin with; NodeOwner needs that to
// tell a destroyed owner from one whose life cannot be followed.
KIVTreeView::KIVTreeView(QWidget* parent, const TImageList* images, IVisibleNodeOwner* nodeOwner)
    : QTreeWidget(parent),
      m_images(images),
      m_nodeOwner(nodeOwner),
      m_nodeOwnerObject(dynamic_cast<QObject*>(nodeOwner)),
      m_ownerIsObject(m_nodeOwnerObject)
{
    setObjectName(QStringLiteral("ProjectTree"));
    header()->hide();
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::MultiSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setDragEnabled(false);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // Follows keyboard moves. The selection model applies the selection before it announces the
    // new current item, so an item reached by an arrow key already counts as selected here.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && current->isSelected())
            m_lastSelected = current;
    });
}

// Items -------------------------------------------------------------------

IVisibleNodeComponent* KIVTreeView::ItemNode(const QTreeWidgetItem* item)
{
    if (!item || item->type() != QTreeWidgetItem::UserType)
        return nullptr;
    return static_cast<const TNodeTreeItem*>(item)->node.get();
}

QList<QTreeWidgetItem*> KIVTreeView::ItemsOf(IVisibleNodeComponent* node) const
{
    return m_items.value(NodeObject(node));
}

// Searches the node's own items instead of the parent's children, so the cost depends on how many
// places show the node and not on how many siblings it has. A null ParentItem matches top-level
// items, whose parent() is null.
QTreeWidgetItem* KIVTreeView::ChildItemOf(QTreeWidgetItem* parentItem,
                                          IVisibleNodeComponent* node) const
{
    const auto it = m_items.constFind(NodeObject(node));
    if (it == m_items.constEnd())
        return nullptr;
    for (QTreeWidgetItem* item : *it) {
        if (item->parent() == parentItem)
            return item;
    }
    return nullptr;
}

int KIVTreeView::NodeImageIndex(IVisibleNodeComponent* node, QTreeWidgetItem* item) const
{
    QTreeWidgetItem* parentItem = item ? item->parent() : nullptr;
    IVisibleNodeComponent* shown = ItemNode(parentItem);
    QObject* nodeObject = NodeObject(node);
    // The owner is the node's QObject parent. A top-level item, or one whose parent item has lost
    // its node, falls through to the node's own image.
    if (shown && nodeObject && NodeObject(shown) != nodeObject->parent())
        return node->GetLinkImageIndex();
    return node->GetImageIndex();
}

// The item must already be in its place in the tree, since the choice of image looks at its parent
// item.
void KIVTreeView::SetItemLook(QTreeWidgetItem* item, IVisibleNodeComponent* node)
{
    item->setText(0, node->GetDisplayCaption());
    const int image = NodeImageIndex(node, item);
    item->setIcon(0, m_images ? m_images->Icon(image) : QIcon());
}

void KIVTreeView::SelectItem(QTreeWidgetItem* item)
{
    clearSelection();
    // NoUpdate moves the current item without touching the selection. The currentItemChanged
    // handler therefore sees an unselected item and skips it, and m_lastSelected is set by hand
    // below.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
    m_lastSelected = item;
    scrollToItem(item);
}

void KIVTreeView::AddNodeItem(IVisibleNodeComponent* node, QTreeWidgetItem* parentItem, bool expand,
                              bool select)
{
    // A node that is no QObject cannot be shown: the hash key and the destroyed signal both depend
    // on it.
    QObject* nodeObject = NodeObject(node);
    if (!nodeObject || ChildItemOf(parentItem, node))
        return;
    auto* item = new TNodeTreeItem(node);
    QTreeWidgetItem* before = nullptr;
    if (parentItem) {
        if (IVisibleNodeComponent* treeParent = node->GetTreeParent())
            before = ChildItemOf(parentItem, treeParent);
    }
    if (parentItem) {
        // Inserting at the tree parent's index pushes that item down: if it stood at 2, the new
        // item takes 2 and it moves to 3.
        if (before)
            parentItem->insertChild(parentItem->indexOfChild(before), item);
        else
            parentItem->addChild(item);
    } else {
        addTopLevelItem(item);
    }
    m_items[nodeObject].append(item);
    // A node shown under three parents still needs one connection, as NodeObjectDestroyed deals
    // with all its items at once.
    connect(nodeObject, &QObject::destroyed, this, &KIVTreeView::NodeObjectDestroyed,
            Qt::UniqueConnection);
    SetItemLook(item, node);
    if (expand || select)
        scrollToItem(item);
    if (select) {
        SelectItem(item);
        // Last, because Properties may change the tree or destroy the node; neither the item nor
        // the node is used after it.
        node->ExecuteCommand(CommandId::Properties);
    }
}

void KIVTreeView::NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool expand,
                            bool select)
{
    if (!parent) {
        AddNodeItem(node, nullptr, expand, select);
        return;
    }
    // A copy: Properties of a selected node may change the tree.  A parent
    // shown in several places gets an item in each, but only the first new
    // one is selected: the node's property dialog opens once.
    const QList<QTreeWidgetItem*> parents = ItemsOf(parent);
    const NodeRef alive(node);
    bool selectNext = select;
    for (QTreeWidgetItem* parentItem : parents) {
        if (alive.isNull())
            return;
        if (!ItemsOf(parent).contains(parentItem))
            continue;  // gone while the dialog was open
        // AddNodeItem adds nothing where the node is already shown. Comparing the counts notices
        // this and leaves the selection for the next parent that does get a new item.
        const qsizetype before = ItemsOf(node).size();
        AddNodeItem(node, parentItem, expand, selectNext);
        if (alive.isNull())
            return;
        if (ItemsOf(node).size() > before)
            selectNext = false;
    }
}

void KIVTreeView::NodeChanged(IVisibleNodeComponent* node)
{
    for (QTreeWidgetItem* item : ItemsOf(node))
        SetItemLook(item, node);
}

void KIVTreeView::NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
{
    // A copy, because deleting an item shortens the list in the hash during the loop.
    const QList<QTreeWidgetItem*> items = ItemsOf(node);
    QObject* parentObject = parent ? NodeObject(parent) : nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        QTreeWidgetItem* item = *it;
        // Items of the node under other parents stay.
        if (parent && NodeObject(ItemNode(item->parent())) != parentObject)
            continue;
        DeleteItemTree(item);
    }
    clearSelection();
    m_lastSelected = nullptr;
}

// Walks the whole branch before it is deleted. Deleting a QTreeWidgetItem also deletes its
// children, and their pointers would otherwise remain in the hash and in m_lastSelected.
void KIVTreeView::Unregister(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        Unregister(item->child(i));
    if (item == m_lastSelected)
        m_lastSelected = nullptr;
    const auto it = m_items.find(static_cast<TNodeTreeItem*>(item)->key);
    if (it != m_items.end()) {
        it->removeOne(item);
        if (it->isEmpty())
            m_items.erase(it);
    }
}

void KIVTreeView::DeleteItemTree(QTreeWidgetItem* item)
{
    Unregister(item);
    delete item;
}

// Runs while the QObject is being torn down, so the pointer serves purely as a hash key. Items of
// other nodes below the deleted ones go with their branch.
void KIVTreeView::NodeObjectDestroyed(QObject* object)
{
    const QList<QTreeWidgetItem*> items = m_items.value(object);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        DeleteItemTree(*it);
    m_items.remove(object);
}

void KIVTreeView::Clear()
{
    // The hash and m_lastSelected are emptied first, so that neither points at items while clear()
    // destroys them.
    m_items.clear();
    m_lastSelected = nullptr;
    clear();
}

// Prefers the item chosen last, then the current item, then the last entry of Qt's selection. The
// first two count only while they are still selected.
IVisibleNodeComponent* KIVTreeView::GetSelected() const
{
    if (m_lastSelected && m_lastSelected->isSelected())
        return ItemNode(m_lastSelected);
    QTreeWidgetItem* current = currentItem();
    if (current && current->isSelected())
        return ItemNode(current);
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : ItemNode(selected.last());
}

TActionTarget* KIVTreeView::SelectedTarget()
{
    return dynamic_cast<TActionTarget*>(GetSelected());
}

// Gestures ------------------------------------------------------------------

IVisibleNodeOwner* KIVTreeView::NodeOwner() const
{
    // The weak pointer turns null when a QObject owner is destroyed, and null is returned. An
    // owner that is no QObject is returned as given and has to outlive the tree.
    return m_ownerIsObject && !m_nodeOwnerObject ? nullptr : m_nodeOwner;
}

IActionManager* KIVTreeView::ActionManager() const
{
    IVisibleNodeOwner* owner = NodeOwner();
    return owner ? owner->GetActionManager() : nullptr;
}

// Returns whether the command was run, so that a caller can try another one.
bool KIVTreeView::RunIfEnabled(TActionTarget* target, int id)
{
    IActionManager* manager = ActionManager();
    MxDataAction* action = manager ? manager->FindAction(id) : nullptr;
    if (!target || !action)
        return false;
    // Starts from disabled: the target has to handle the update and also enable the action before
    // anything is executed.
    action->SetEnabled(false);
    bool handled = false;
    bool toChildren = false;
    target->Update(*action, handled, toChildren);
    if (!handled || !action->Enabled())
        return false;
    // Update left its answer in these flags; Execute must begin with fresh ones.
    handled = false;
    toChildren = false;
    target->Execute(*action, handled, toChildren);
    return true;
}

void KIVTreeView::DoubleClickSelected()
{
    Guarded([this] {
        TActionTarget* target = SelectedTarget();
        // Properties is tried only if View did not run, so the target is not touched again after
        // View has executed.
        if (!RunIfEnabled(target, CommandId::View))
            RunIfEnabled(target, CommandId::Properties);
    });
}

void KIVTreeView::EnterSelected()
{
    Guarded([this] { RunIfEnabled(SelectedTarget(), CommandId::View); });
}

void KIVTreeView::ShowSelectedPopup(const QPoint& globalPos)
{
    Guarded([&] {
        TActionTarget* target = SelectedTarget();
        IActionManager* manager = ActionManager();
        if (target && manager)
            manager->ShowPopup(globalPos, target, true);
    });
}

void KIVTreeView::mousePressEvent(QMouseEvent* event)
{
    // The base moves the current item and opens branches; the selection
    // is ours.
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // This applies to every mouse button, so a right click selects the item under it as well. A
    // plain click on empty space leaves nothing selected, and a Ctrl click on a selected item
    // keeps it selected instead of toggling it.
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        clearSelection();
    if (item) {
        item->setSelected(true);
        m_lastSelected = item;
    }
}

void KIVTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base is not called for a double click on an item, so the gesture means just the command.
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint())) {
        DoubleClickSelected();
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void KIVTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EnterSelected();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void KIVTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint point = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        IVisibleNodeComponent* node = GetSelected();
        const QList<QTreeWidgetItem*> selected = selectedItems();
        QTreeWidgetItem* item = m_lastSelected ? m_lastSelected
                                : selected.isEmpty() ? nullptr
                                                     : selected.last();
        if (!node || !item)
            return;
        // A menu opened from the keyboard has no useful mouse position, so it is placed at the
        // item. For a rectangle with left 20, top 36 and height 18 the point is (38, 53) in the
        // viewport.
        const QRect rect = visualItemRect(item);
        point = viewport()->mapToGlobal(QPoint(rect.left() + rect.height(), rect.bottom()));
    }
    ShowSelectedPopup(point);
    event->accept();
}

QItemSelectionModel::SelectionFlags KIVTreeView::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const
{
    // Without an event the current item is being moved by code, which looks after the selection
    // itself.
    if (!event)
        return QItemSelectionModel::NoUpdate;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // In MultiSelection mode the base would toggle items; navigation keys replace the
        // selection instead, and other keys leave it alone.
        if (IsTreeNavigationKey(key->key()))
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        return QItemSelectionModel::NoUpdate;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return QItemSelectionModel::NoUpdate;
    default:
        return QTreeWidget::selectionCommand(index, event);
    }
}
