#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTreeWidget>

#include "core/nodes/VisibleNode.h"
#include "core/ui/TargetProviders.h"

class TImageList;

// The project tree: one item per node under every item of the node's
// parent, following the nodes' additions, renames and removals, and turning
// mouse and keyboard gestures into commands on the selected node.
//
// Items hold their node weakly; a node -> items hash keeps adding and
// removing nodes linear in the size of a project.  Selection: a click
// without Shift or Ctrl replaces the selection by the clicked item, with
// Shift or Ctrl it adds the item (no ranges); arrow keys select the item
// they move to.  Item texts are never edited in place.
class KIVTreeView : public QTreeWidget, public ISelectedTargetProvider
{
    Q_OBJECT
public:
    KIVTreeView(QWidget* parent, const TImageList* images, IVisibleNodeOwner* nodeOwner);

    // Adds an item for the node under every item of Parent (at the top
    // without one).  Expand makes the item visible; Select selects it and
    // runs Properties on the node.
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool expand,
                   bool select);
    // Every item of the node takes its display caption and image.
    void NodeChanged(IVisibleNodeComponent* node);
    // Deletes the node's items, the last first (only those under Parent's
    // items when Parent is given); afterwards nothing is selected.
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent);
    // The most recently selected item's node; nullptr when none.
    IVisibleNodeComponent* GetSelected() const;

    // One item for the node under ParentItem (nullptr: top level), never
    // two; in front of the item of the node's tree parent when ParentItem
    // has one, else last.
    void AddNodeItem(IVisibleNodeComponent* node, QTreeWidgetItem* parentItem, bool expand,
                     bool select);
    // The node's image, or its link image when the item's parent item shows
    // a node that is not the node's owner.
    int NodeImageIndex(IVisibleNodeComponent* node, QTreeWidgetItem* item) const;

    // ISelectedTargetProvider
    TActionTarget* SelectedTarget() override;

    // The items of a node, in the order they were added.
    QList<QTreeWidgetItem*> ItemsOf(IVisibleNodeComponent* node) const;
    static IVisibleNodeComponent* ItemNode(const QTreeWidgetItem* item);
    // Deletes every item.
    void Clear();

    // The gestures on the selected node: double click runs View when its
    // update enables it, else Properties when enabled; Enter runs View when
    // enabled; the popup shows the node's commands with Copy and Cut.
    void DoubleClickSelected();
    void EnterSelected();
    void ShowSelectedPopup(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private slots:
    void NodeObjectDestroyed(QObject* object);

private:
    void SetItemLook(QTreeWidgetItem* item, IVisibleNodeComponent* node);
    void SelectItem(QTreeWidgetItem* item);
    void DeleteItemTree(QTreeWidgetItem* item);
    void Unregister(QTreeWidgetItem* item);
    QTreeWidgetItem* ChildItemOf(QTreeWidgetItem* parentItem, IVisibleNodeComponent* node) const;
    bool RunIfEnabled(TActionTarget* target, int id);
    // The node owner while it lives.
    IVisibleNodeOwner* NodeOwner() const;
    IActionManager* ActionManager() const;

    const TImageList* m_images;
    IVisibleNodeOwner* m_nodeOwner;
    QPointer<QObject> m_nodeOwnerObject;
    bool m_ownerIsObject = false;
    QHash<QObject*, QList<QTreeWidgetItem*>> m_items;
    QTreeWidgetItem* m_lastSelected = nullptr;
};
