/*
 * Drives the project tree, node windows, property dialog and smaller widgets with real Qt events
 * on top of fake owners, and checks what a user would see. Building a node reports it to its
 * owner, which passes it to a tree, a log or a window host; freeing a collection takes its
 * children and their windows along. Answers to message boxes and handlers for modal dialogs are
 * queued before the action that opens them. Closed windows and deleted nodes die by deferred
 * delete, so tests flush those events before they check that the objects are gone.
 */
#include <algorithm>
#include <memory>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/HelpLauncher.h"
#include "core/base/ProcessHooks.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ListItemLayout.h"
#include "core/nodes/NamedIcons.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/IntervalFrame.h"
#include "core/ui/KIVTreeView.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/LayoutGrid.h"
#include "core/ui/MDIWindow.h"
#include "core/ui/NameFrame.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/ViewImage.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/FakeTargets.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Delivers the event synchronously, so the caller can check the result on the next line and the
// event can live on the stack. The global position is derived from the widget, because popups are
// placed by it.
void SendNodeWidgetMouse(QWidget* widget, QEvent::Type type, const QPoint& pos,
                         Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
{
    // Qt reports the buttons held after the event: on a release the released button is no longer
    // among them, on a press it is.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

// Objects passed to deleteLater normally die when control returns to the event loop. A test body
// does not return to one, so the pending deletes are sent here, for every receiver.
void FlushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The node owner whose tree is a real KIVTreeView.
class TreeOwner : public FakeNodeOwner
{
public:
    // The tree keeps its owner from construction on. As a member it is built after the
    // FakeNodeOwner base and destroyed before it, so the owner it was given is still there while
    // the tree goes down.
    TreeOwner() : tree(nullptr, nullptr, this) {}
    void NodeChanged(IVisibleNodeComponent* node) override { tree.NodeChanged(node); }
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) override
    {
        tree.NodeRemoved(node, parent);
    }
    // The tree takes one flag more than this callback; it is fixed to false here and only the
    // selection request is passed on.
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select) override
    {
        tree.NodeAdded(node, parent, false, select);
    }

    KIVTreeView tree;
};

// An MDI workspace on a shown area, as the main window has it.
struct Workspace
{
    // Members are built in declaration order, so the area exists when the workspace is given its
    // pointer. The area gets a size and is shown, since the placement tests compare window
    // geometry with its viewport.
    Workspace() : area(new QMdiArea), workspace(area.get())
    {
        area->resize(900, 700);
        area->show();
        owner.host = &workspace;
    }
    // Runs before the members are destroyed, so the owner, which outlives the workspace, is not
    // left pointing at it.
    ~Workspace() { owner.host = nullptr; }

    // Gives null both when the node has no open window and when its window is of another type, so
    // callers assert before they dereference.
    TMDIWindow* windowOf(AVisibleNodeComponentImpl* node)
    {
        return dynamic_cast<TMDIWindow*>(node->FindWindow());
    }

    // Keep this order: destruction runs backwards, so the workspace goes before its area and the
    // owner goes last.
    FakeNodeOwner owner;
    std::unique_ptr<QMdiArea> area;
    TMdiWorkspace workspace;
};

// A page that logs its Apply and may refuse.
class TestPage : public QWidget, public IFrame
{
public:
    // The log is borrowed and must outlive the page. Inside the initializer the parameter name
    // hides the member, so the member takes over the caller's string.
    TestPage(QWidget* parent, QString name, QStringList* log, int context)
        : QWidget(parent), name(std::move(name)), log(log)
    {
        SetFrameHelpContext(this, context);
        setMinimumSize(200, 100);
    }
    // Stands for a field that cannot be read. It stores nothing, so the dialog can ask each page
    // this before any of them applies.
    void Check() override
    {
        if (refuseCheck)
            throw MxException("not a number");
    }
    // Throws before it logs, so a refusing page leaves no entry and the log holds just the pages
    // that really applied.
    void Apply() override
    {
        if (refuse)
            throw MxException("bad");
        *log << name;
    }
    QString name;
    QStringList* log;
    bool refuse = false;
    bool refuseCheck = false;
};

// A node with the pages General (0), Columns (1) and Display (2).
class PagedNode : public TestNode
{
public:
    int GetFrameCount() const override { return 3; }
    QString GetFrameCaption(int index) const override
    {
        // An index outside the list gives an empty caption instead of an assertion.
        return QStringList{"General", "Columns", "Display"}.value(index);
    }
    QWidget* CreateFrame(QWidget* parent, int index) override
    {
        if (index == 0)
            return TestNode::CreateFrame(parent, index);
        // The page writes into this node's list, so the node must outlive the dialog. Columns has
        // the help context 5010 and Display has 0, which lets a test check what happens without a
        // topic.
        auto* page = new TestPage(parent, GetFrameCaption(index), &applied, index == 1 ? 5010 : 0);
        // The flags are copied when the page is created; setting them on the node after the dialog
        // has opened has no effect on that page.
        page->refuse = index == 1 && refuseColumns;
        page->refuseCheck = index == 1 && refuseColumnsCheck;
        return page;
    }
    QStringList applied;
    bool refuseColumns = false;
    bool refuseColumnsCheck = false;
};

// A node with the General page and the given ones.
class ListedPagesNode : public TestNode
{
public:
    // The General page keeps index 0, so the first page listed here is created with index 1.
    explicit ListedPagesNode(std::initializer_list<TNodePage> pages) { AddPages(pages); }
};

// Sizes a 12-pixel text to a fixed width per character.
QSize FixedMeasure(const QFont& font, const QString& text)
{
    // The height is the font's pixel size alone, so row heights in the grid test do not depend on
    // the platform's fonts.
    if (text == QLatin1String("000"))
        return QSize(30, font.pixelSize());
    // A single letter measured ten times as wide as others, so that its width has to be shared by
    // the columns it spans.
    if (text == QLatin1String("W"))
        return QSize(100, font.pixelSize());
    return QSize(10 * static_cast<int>(text.size()), font.pixelSize());
}

}  // namespace

// Tree ----------------------------------------------------------------------

TEST(ProjectTree, OneItemPerParentItemAndTreeParentsGoFirst)
{
    // The database is owned by the tree owner itself and becomes a top-level item; its children
    // are added below that item as they are constructed.
    TreeOwner owner;
    auto* db = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Database"});
    TestNode* species = AddTestChild(db, "Species");
    auto* query = CreateNode<TestNode>({.Owner = db, .Caption = "Query"});
    owner.tree.NodeAdded(species, db, false, false);  // again: still one item
    ASSERT_EQ(owner.tree.topLevelItemCount(), 1);
    QTreeWidgetItem* top = owner.tree.topLevelItem(0);
    EXPECT_EQ(ChildItemTexts(top), (QStringList{"Species", "Query"}));

    // A node whose tree parent is Species sits just before it.
    auto* effort = new TestNode;
    // Must be set before Construct, because Construct already puts the item into the tree and the
    // position is decided then.
    effort->treeParent = species;
    AVisibleNodeComponentImpl::Construct(effort, {.Owner = db, .Caption = "Effort"});
    EXPECT_EQ(ChildItemTexts(top), (QStringList{"Effort", "Species", "Query"}));

    // Shown under a parent that is not its owner: the link image.
    query->linkImage = 53;
    query->SetCaption("Query");
    auto* other = CreateNode<TestNode>({.Owner = &owner, .Caption = "Other", .ImageIndex = 7});
    // The same node under a second parent gets a second item. Items are therefore looked up as a
    // list, with the one under the real owner first.
    owner.tree.NodeAdded(query, other, false, false);
    const QList<QTreeWidgetItem*> items = owner.tree.ItemsOf(query);
    ASSERT_EQ(items.size(), 2);
    // The link image 53 belongs to the item, not to the node: the item under the owner db gives
    // -1, the one under the foreign parent gives 53.
    EXPECT_EQ(owner.tree.NodeImageIndex(query, items[0]), -1);
    EXPECT_EQ(owner.tree.NodeImageIndex(query, items[1]), 53);
    // Renaming reaches every item; removing under one parent keeps the other.
    query->detail = "2 fields";
    // Setting detail only changes a field. The caption change is what notifies the tree, which
    // then builds the text from both parts: Q and 2 fields become "Q (2 fields)".
    query->SetCaption("Q");
    EXPECT_EQ(items[1]->text(0), "Q (2 fields)");
    // The parent argument selects which item goes; the node itself lives on and is later freed
    // with db.
    owner.tree.NodeRemoved(query, other);
    EXPECT_EQ(owner.tree.ItemsOf(query).size(), 1);
    other->Free();
    db->Free();
    EXPECT_EQ(owner.tree.topLevelItemCount(), 0);
}

TEST(ProjectTree, ClicksSelectWithoutRangesAndRemovalClearsTheSelection)
{
    TreeOwner owner;
    // Clicks aim at the rectangle of an item on screen, so the tree needs a size and a layout
    // first.
    owner.tree.resize(300, 300);
    owner.tree.show();
    auto* db = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Database"});
    owner.tree.expandAll();
    TestNode* a = AddTestChild(db, "a");
    TestNode* b = AddTestChild(db, "b");
    TestNode* c = AddTestChild(db, "c");
    // The first expandAll ran while db had no children. It is repeated because children of a
    // collapsed item have no rectangle to click.
    owner.tree.expandAll();
    // Sends press and release to the viewport, which is the widget that receives mouse events in a
    // Qt item view; the rectangle is in viewport coordinates too.
    auto click = [&](TestNode* node, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint at = owner.tree.visualItemRect(owner.tree.ItemsOf(node).first()).center();
        SendNodeWidgetMouse(owner.tree.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton,
                            modifiers);
        SendNodeWidgetMouse(owner.tree.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton,
                            modifiers);
    };
    click(a);
    click(c, Qt::ControlModifier);
    EXPECT_EQ(owner.tree.selectedItems().size(), 2);
    EXPECT_EQ(owner.tree.GetSelected(), c);
    click(b, Qt::ShiftModifier);  // added, no range
    // Range selection would have replaced the selection with b and c, two items. Three shows that
    // b joined a and c.
    EXPECT_EQ(owner.tree.selectedItems().size(), 3);
    click(a);  // a plain click replaces the selection
    EXPECT_EQ(owner.tree.selectedItems().size(), 1);
    EXPECT_EQ(owner.tree.GetSelected(), a);
    EXPECT_EQ(owner.tree.SelectedTarget(), static_cast<TActionTarget*>(a));
    a->Free();
    // Freeing the selected node leaves nothing selected; no neighbour takes its place, so a
    // command cannot reach a node the user did not pick.
    EXPECT_TRUE(owner.tree.selectedItems().isEmpty());
    EXPECT_EQ(owner.tree.GetSelected(), nullptr);
    db->Free();
}

TEST(ProjectTree, GesturesRunViewOrPropertiesAndThePopupHasCopyAndCut)
{
    TreeOwner owner;
    // Declared after the owner and so destroyed before it, which is why owner.host is cleared at
    // the end of the test.
    FakeWindowHost host;
    owner.host = &host;
    auto* db = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Database"});
    TestNode* viewed = ViewedTestNode(db, "Viewed");
    TestNode* plain = AddTestChild(db, "Plain", true);
    int dialogs = 0;
    // Takes the place of the real dialog and counts the calls. Returning false answers as a
    // cancelled dialog would.
    ScopedPropertiesDialog dialog([&](AVisibleNodeComponentImpl&, bool&) {
        ++dialogs;
        return false;
    });

    owner.tree.ItemsOf(viewed).first()->setSelected(true);
    owner.tree.DoubleClickSelected();
    EXPECT_EQ(host.openCount(), 1);
    EXPECT_EQ(dialogs, 0);
    owner.tree.clearSelection();
    owner.tree.ItemsOf(plain).first()->setSelected(true);
    owner.tree.DoubleClickSelected();  // no view: Properties
    EXPECT_EQ(dialogs, 1);
    // Enter differs from a double click here: it runs View only and does not fall back to
    // Properties, so the count stays at 1.
    owner.tree.EnterSelected();  // View not enabled: nothing
    EXPECT_EQ(dialogs, 1);

    owner.tree.ShowSelectedPopup(QPoint(40, 50));
    // The plain node has no view, so View is not in its popup. The order of the ids is checked as
    // well as their presence.
    EXPECT_EQ(owner.binder->lastIds, (QList<int>{CommandId::Copy, CommandId::Cut,
                                                 CommandId::Delete, CommandId::Properties}));
    EXPECT_EQ(owner.binder->lastPoint, QPoint(40, 50));
    // The menu key: the popup at the selected item.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    // The position in a keyboard menu event says nothing about the item, so the test only asks for
    // a second popup at a point other than the earlier one.
    QApplication::sendEvent(owner.tree.viewport(), &menuKey);
    EXPECT_EQ(owner.binder->popups, 2);
    EXPECT_NE(owner.binder->lastPoint, QPoint(40, 50));

    // Enter on the viewed node whose window was closed: View again.
    host.windows.back()->closed = true;
    owner.tree.clearSelection();
    owner.tree.ItemsOf(viewed).first()->setSelected(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&owner.tree, &enter);
    EXPECT_EQ(host.openCount(), 1);
    // The fake host keeps closed windows in its list: two entries, of which one is open.
    EXPECT_EQ(host.windows.size(), 2u);

    // A new node under a collection with SelectNew is selected, then asked.
    auto* fresh = new TestNode;
    // Construct itself selects the item and opens the dialog, so both can be checked right after
    // it. The dialog answers false, yet the node stays in the tree and selected.
    AVisibleNodeComponentImpl::Construct(fresh, {.Owner = db, .Caption = "New", .SelectNew = true});
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(owner.tree.GetSelected(), fresh);

    // A collection shown in two places: the new node gets an item under
    // each, and its dialog opens once.
    auto* link = CreateNode<TestNode>({.Owner = &owner, .Caption = "Link"});
    // Puts the whole collection under a second parent, so that a child added later has two places
    // to appear in.
    owner.tree.NodeAdded(db, link, false, false);
    auto* twice = new TestNode;
    AVisibleNodeComponentImpl::Construct(twice, {.Owner = db, .Caption = "Twice", .SelectNew = true});
    EXPECT_EQ(owner.tree.ItemsOf(twice).size(), 2);
    // The count goes from 2 to 3, one dialog for two items; opening it per item would give 4.
    EXPECT_EQ(dialogs, 3);
    link->Free();
    db->Free();
    // The host is about to be destroyed while the owner still exists.
    owner.host = nullptr;
}

// Views and windows -----------------------------------------------------------

TEST(NodeWindows, PlacementIsSavedAndRestored)
{
    Workspace w;
    auto* queries = CreateNode<TestCollection>({.Owner = &w.owner, .Caption = "Queries"});
    auto doc = XmlDocument::parse(R"(<Item Caption="Q" Id="3">
        <Window State="0" Top="30" Left="15" Width="400" Height="250"/></Item>)");
    auto* node = new TestNode;
    // The view has to be enabled before Construct, since the window saved in the XML is reopened
    // during construction, with no call to ShowView.
    node->withView = true;
    AVisibleNodeComponentImpl::Construct(node, {.Owner = queries, .Node = doc.root(),
                                                .IconResName = "TableIcon"});
    TMDIWindow* window = w.windowOf(node);
    ASSERT_NE(window, nullptr);
    // QRect takes x before y, so Left 15 comes first and Top 30 second.
    EXPECT_EQ(window->geometry(), QRect(15, 30, 400, 250));
    EXPECT_EQ(window->windowTitle(), "Q");
    EXPECT_FALSE(window->windowIcon().isNull());
    XmlElement saved("Window");
    window->Save(saved);
    // Saving an untouched window must give back the element it was loaded from, attribute order
    // included; otherwise a project would change by being opened and saved.
    EXPECT_EQ(CompactXml(saved), R"(<Window State="0" Top="30" Left="15" Width="400" Height="250"/>)");
    node->SetCaption("Renamed");
    EXPECT_EQ(window->windowTitle(), "Renamed");

    // No attributes: at 0 with the platform's minimum size.
    auto emptyDoc = XmlDocument::parse(R"(<Item Caption="E"><Window/></Item>)");
    auto* empty = new TestNode;
    empty->withView = true;
    AVisibleNodeComponentImpl::Construct(empty, {.Owner = queries, .Node = emptyDoc.root()});
    TMDIWindow* small = w.windowOf(empty);
    EXPECT_EQ(small->pos(), QPoint(0, 0));
    EXPECT_GE(small->width(), small->minimumSizeHint().width());
    EXPECT_GT(small->height(), 0);
    // A place saved on a wider screen comes back into the workspace; so do
    // a damaged element's numbers beyond the window system's range (cut to
    // it first: their sums overflowed the window's rectangle).
    const QRect room = w.area->viewport()->rect();
    // In the first row 900 + 400 and 500 + 250 both exceed the 900 by 700 area, so the window
    // moves back until its right and bottom edges touch the viewport. In the second the width is
    // cut to the room, which leaves 0 as the only x, and the huge Top ends at the lower edge.
    const struct
    {
        const char* window;
        QRect expected;
    } placed[] = {
        {R"(<Window State="0" Top="500" Left="900" Width="400" Height="250"/>)",
         QRect(room.width() - 400, room.height() - 250, 400, 250)},
        {R"(<Window State="0" Top="2147483000" Left="-2147483000" Width="2147483000" Height="300"/>)",
         QRect(0, room.height() - 300, room.width(), 300)},
    };
    for (const auto& p : placed) {
        auto placedDoc =
            XmlDocument::parse(QStringLiteral("<Item Caption=\"F\">%1</Item>").arg(QLatin1String(p.window)).toUtf8());
        auto* far = new TestNode;
        far->withView = true;
        AVisibleNodeComponentImpl::Construct(far, {.Owner = queries, .Node = placedDoc.root()});
        EXPECT_EQ(w.windowOf(far)->geometry(), p.expected) << p.window;
    }
    // Saved maximized: maximized again.
    auto maxDoc = XmlDocument::parse(R"(<Item Caption="M"><Window State="2" Top="5" Left="5"
        Width="100" Height="100"/></Item>)");
    auto* maximized = new TestNode;
    maximized->withView = true;
    AVisibleNodeComponentImpl::Construct(maximized, {.Owner = queries, .Node = maxDoc.root()});
    // State 0 is a normal window and 2 a maximized one; the value must survive loading and saving.
    EXPECT_TRUE(w.windowOf(maximized)->isMaximized());
    XmlElement maxSaved("Window");
    w.windowOf(maximized)->Save(maxSaved);
    EXPECT_EQ(maxSaved.attribute("State"), "2");
    queries->Free();
    FlushDeferredDeletes();
    // Freeing the collection closes the windows of all its nodes, and the workspace must not keep
    // any of them in its list.
    EXPECT_TRUE(w.workspace.Windows().isEmpty());
}

TEST(NodeWindows, ClosingKeepsTheViewAndActivationMovesTheFlag)
{
    Workspace w;
    auto* queries = CreateNode<TestCollection>({.Owner = &w.owner, .Caption = "Queries"});
    TestNode* a = ViewedTestNode(queries, "A");
    TestNode* b = ViewedTestNode(queries, "B");
    // The view exists before any window shows it. It belongs to the node, which is why it can move
    // from one window to the next.
    TView* viewA = a->GetView();
    a->ShowView();
    TMDIWindow* first = w.windowOf(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(viewA->Window(), first->Client());
    // The QPointer turns null when the window is deleted, which lets the test tell closed from
    // destroyed.
    QPointer<TMDIWindow> closing = first;
    first->close();
    EXPECT_EQ(a->FindWindow(), nullptr);  // closing at once, freed later
    EXPECT_EQ(viewA->Window(), nullptr);
    FlushDeferredDeletes();
    EXPECT_TRUE(closing.isNull());
    a->ShowView();
    ASSERT_NE(w.windowOf(a), nullptr);
    EXPECT_EQ(w.windowOf(a)->WindowView(), viewA);  // the same view in a new window

    auto* testA = static_cast<TestView*>(viewA);
    auto* testB = static_cast<TestView*>(b->GetView());
    // Makes A the active window explicitly, so that showing B below is a real change from A to B.
    w.workspace.Area()->setActiveSubWindow(w.windowOf(a));
    EXPECT_TRUE(a->IsActiveWindow());
    b->ShowView();
    EXPECT_FALSE(a->IsActiveWindow());
    EXPECT_TRUE(b->IsActiveWindow());
    // The node in front has nothing to bring forward, so View is off for it and on for the other
    // one.
    EXPECT_FALSE(b->CanView());
    EXPECT_TRUE(a->CanView());
    EXPECT_EQ(testA->events.last(), "deactivated");
    EXPECT_EQ(testB->events.last(), "activated");
    // An area that reports no active window (application inactive) keeps
    // the flags.
    emit w.workspace.Area()->subWindowActivated(nullptr);
    EXPECT_TRUE(b->IsActiveWindow());
    queries->Free();
    FlushDeferredDeletes();
}

// What a view raises when its window is resized, focused or activated
// (a chart drawing again) ends in the window with an error box; it left
// the event and ended the program.
TEST(NodeWindows, WhatAViewRaisesEndsInItsWindow)
{
    Workspace w;
    auto* queries = CreateNode<TestCollection>({.Owner = &w.owner, .Caption = "Queries"});
    TestNode* a = ViewedTestNode(queries, "A");
    TestNode* b = ViewedTestNode(queries, "B");
    a->ShowView();
    b->ShowView();
    const QString failure = QStringLiteral("Value -1e+20 is out of the integer range");
    // Set only after both windows are open, so that showing them raises nothing and each message
    // below has one known cause.
    static_cast<TestView*>(a->GetView())->failure = failure;
    TMDIWindow* window = w.windowOf(a);
    ScriptedMessageService& messages = Messages();
    messages.expect(MsgAnswer::Ok);
    // Both dimensions change, so a resize event is certain. Each of the three triggers uses up one
    // queued answer.
    window->resize(window->width() + 40, window->height() + 30);
    messages.expect(MsgAnswer::Ok);
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(window, &focus);
    messages.expect(MsgAnswer::Ok);
    // B was shown last and is active, so this really activates A.
    w.workspace.Area()->setActiveSubWindow(window);
    EXPECT_EQ(messages.askedTexts(), (QStringList{failure, failure, failure}));
    // The flag moves although the view threw while it was being activated.
    EXPECT_TRUE(a->IsActiveWindow());
    queries->Free();
    FlushDeferredDeletes();
}

TEST(NodeWindows, DeleteFromTheNodesOwnViewPopupIsDeferred)
{
    Workspace w;
    auto* queries = CreateNode<TestCollection>({.Owner = &w.owner, .Caption = "Queries"});
    // QPointers watch the node, its view and the window, because the test has to see that they
    // survive the command and are gone after the flush.
    QPointer<TestNode> node = ViewedTestNode(queries, "Q");
    node->ShowView();
    QPointer<TView> view = node->GetView();
    QPointer<TMDIWindow> window = w.windowOf(node);
    // The popup entry of the view, as the menu runs it.
    TActionControlInfo entry{TargetRef(view.data()),
                             w.owner.manager.FindAction(CommandId::Delete), 0};
    Messages().expect(MsgAnswer::Yes);
    w.owner.manager.ExecuteEntry(entry, false);
    EXPECT_EQ(queries->GetCount(), 0);
    // The node has left its collection but the object still exists, since its view may be on the
    // call stack of the running command. Deleting it at once would return into freed memory.
    EXPECT_FALSE(node.isNull());
    EXPECT_TRUE(w.workspace.Windows().isEmpty());
    FlushDeferredDeletes();
    EXPECT_TRUE(node.isNull());
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(window.isNull());
    queries->Free();
}

// Property dialog ---------------------------------------------------------------

TEST(PropertyDialog, PagesRunFromTheLastAndARefusedOkKeepsItOpen)
{
    InstallNodeWidgets();
    FakeNodeOwner owner;
    auto* queries = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Queries"});
    auto* node = new PagedNode;
    AVisibleNodeComponentImpl::Construct(node, {.Owner = queries, .Caption = "Catch",
                                                .IconResName = "QueryIcon"});
    node->refuseColumns = true;
    QList<int> topics;
    // The launcher captures the local list by reference, so it is reset after the command and
    // before the list goes out of scope.
    SetHelpLauncher([&](const QString&, int context) { topics << context; });
    // The handler runs while the dialog is open and plays the user; the result it returns is what
    // the caller of the dialog gets.
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        QTabWidget* pages = dialog.Pages();
        EXPECT_EQ(dialog.windowTitle(), "Properties for Catch");
        EXPECT_FALSE(dialog.windowIcon().isNull());
        // Tabs stand in reverse page order: page 2 is tab 0 and General, page 0, is tab 2. The
        // dialog starts on tab 0.
        EXPECT_EQ(pages->tabText(0), "Display");
        EXPECT_EQ(pages->tabText(1), "Columns");
        EXPECT_EQ(pages->tabText(2), "General");
        EXPECT_EQ(pages->currentIndex(), 0);
        // A window that is not active gives none of its children the focus, so the widget that
        // would receive it counts as well.
        EXPECT_TRUE(dialog.OkButton()->hasFocus() || dialog.focusWidget() == dialog.OkButton());
        EXPECT_FALSE(dialog.OkButton()->isDefault());
        // Sized to fit the largest page (General, 320 x 138) with the buttons.
        EXPECT_EQ(dialog.Frames().size(), 3);
        EXPECT_GE(dialog.minimumWidth(), 320);
        EXPECT_GE(dialog.minimumHeight(), 138 + dialog.OkButton()->sizeHint().height());
        EXPECT_EQ(dialog.size(), dialog.minimumSize());
        dialog.HelpButton()->click();  // Display: context 0
        pages->setCurrentIndex(2);
        dialog.HelpButton()->click();  // General: 4080
        Messages().expect(MsgAnswer::Ok);
        // Apply follows the tab order, so Display has already stored its values when Columns
        // throws. The dialog reports the error and stays open.
        dialog.OkButton()->click();  // Display applies, Columns refuses
        EXPECT_EQ(Messages().asked().last().text, "bad");
        EXPECT_EQ(Messages().asked().last().kind, MsgKind::Error);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        dialog.CancelButton()->click();
        return dialog.result();
    });
    node->ExecuteCommand(CommandId::Properties);
    SetHelpLauncher({});
    // Context 0 has no topic of its own and leads to 1000; General brings its own 4080.
    EXPECT_EQ(topics, (QList<int>{1000, 4080}));
    EXPECT_EQ(node->applied, QStringList{"Display"});
    EXPECT_EQ(node->propertiesChanged, 1);  // after Cancel, because Display applied
    queries->Free();
}

// Every page is checked before the first one stores: a page that refuses
// its check (a field that is no number) leaves every page unapplied, also
// those before it in tab order.
TEST(PropertyDialog, ARefusedCheckAppliesNoPage)
{
    InstallNodeWidgets();
    FakeNodeOwner owner;
    auto* queries = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Queries"});
    auto* node = new PagedNode;
    AVisibleNodeComponentImpl::Construct(node, {.Owner = queries, .Caption = "Catch"});
    node->refuseColumnsCheck = true;
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        Messages().expect(MsgAnswer::Ok);
        // Display stands before Columns and would have applied if checking and storing went page
        // by page. The empty list below shows that the check of the second tab stopped the first
        // one too.
        dialog.OkButton()->click();
        EXPECT_EQ(Messages().askedTexts(), QStringList{"not a number"});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.AnyApplied());
        dialog.CancelButton()->click();
        return dialog.result();
    });
    node->ExecuteCommand(CommandId::Properties);
    EXPECT_EQ(node->applied, QStringList());
    // Nothing was applied, so Cancel reports no change; in the test before, one applied page was
    // enough for a report.
    EXPECT_EQ(node->propertiesChanged, 0);
    queries->Free();
}

// A page that no installed library registered (here the query
// connection's) is an error that names it.
TEST(PropertyDialog, APageNobodyRegisteredRaises)
{
    ScopedProcessHooks hooks;
    FakeNodeOwner owner;
    QWidget sheet;
    // Registering an empty function leaves the key without a page, whatever was installed earlier.
    RegisterNodeFrame(PageKey::QueryConnection, {});
    auto* query = new ListedPagesNode({{"Query", PageKey::QueryConnection}});
    AVisibleNodeComponentImpl::Construct(query, {.Owner = &owner, .Caption = "Catch"});
    try {
        query->CreateFrame(&sheet, 1);
        // Reached only when CreateFrame does not throw; without it the test would pass silently in
        // that case.
        ADD_FAILURE() << "an unregistered page was made";
    } catch (const MxException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "No widget is registered for the property page 'QueryConnection'.");
    }
    query->Free();
}

TEST(PropertyDialog, CloseOnlyHasOneButtonThatAlsoAnswersEscape)
{
    QStringList log;
    // The page belongs to no node, and ShowProperties is given null for one: the dialog also
    // serves for single pages.
    auto* page = new TestPage(nullptr, "Only", &log, 0);
    page->setToolTip("A hint");
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        EXPECT_EQ(dialog.windowTitle(), "Copy or link");
        EXPECT_EQ(dialog.OkButton()->text(), "&Close");
        EXPECT_TRUE(dialog.HelpButton()->isHidden());
        EXPECT_TRUE(dialog.CancelButton()->isHidden());
        // The dialog copies the tooltip of the page into its What's This text.
        EXPECT_EQ(page->whatsThis(), "A hint");
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape normally rejects a dialog. With Close as the only button it counts as that
        // button, so the page applies and ShowProperties returns true.
        QApplication::sendEvent(&dialog, &escape);
        return dialog.result();
    });
    EXPECT_TRUE(ShowProperties(nullptr, true, page, "Copy or link", false, true));
    EXPECT_EQ(log, QStringList{"Only"});
}

TEST(PropertyDialog, GeneralPageRenamesAsTheRulesSay)
{
    FakeNodeOwner owner;
    auto* queries = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Queries"});
    TestNode* data = AddTestChild(queries, "Data");
    AddTestChild(queries, "Species");
    struct Case
    {
        const char* typed;
        bool mustBeUnique;
        std::optional<MsgAnswer> answer;  // the question asked, and its answer
        const char* refusal;              // empty when Apply goes through
        const char* caption;              // afterwards
    };
    // Comparison ignores case and blanks at the ends. "data" is the node's own caption and changes
    // nothing, not even the case. "species" collides with the sibling: without mustBeUnique the
    // user is asked and Yes allows the duplicate, with it the caption is refused outright. An
    // empty answer column means that no question may appear.
    const Case cases[] = {
        {"data", false, std::nullopt, "", "Data"},
        {"species", false, MsgAnswer::No, "", "Data"},
        {"species", false, MsgAnswer::Yes, "", "species"},
        {"", false, std::nullopt, "The caption must not be empty.", "Data"},
        {"SPECIES", true, std::nullopt, "The caption 'SPECIES' already exists!", "Data"},
        {"Catch", true, std::nullopt, "", "Catch"},
        // Blanks at the ends, which the tree does not show, passed the
        // check: "Selection 1 " stood beside "Selection 1".
        {"Species ", true, std::nullopt, "The caption 'Species' already exists!", "Data"},
        {"\tspecies", false, MsgAnswer::No, "", "Data"},
        {"   ", false, std::nullopt, "The caption must not be empty.", "Data"},
        {"Data ", true, std::nullopt, "", "Data"},
        {" Catch ", true, std::nullopt, "", "Catch"},
    };
    // Each row starts from the same caption and empty comments, because an earlier row may have
    // renamed the node.
    for (const Case& c : cases) {
        data->SetCaption("Data");
        data->GetComments().clear();
        data->mustBeUnique = c.mustBeUnique;
        TfrmName page(nullptr, data);
        EXPECT_EQ(FrameHelpContext(&page), 4080);
        EXPECT_EQ(page.CaptionEdit()->text(), "Data");
        page.CaptionEdit()->setText(c.typed);
        page.CommentsMemo()->setPlainText("one\ntwo");
        // Queued only for rows that expect a question.
        if (c.answer)
            Messages().expect(*c.answer);
        // Drops what the reset above has logged, so that a "changed" entry can only come from
        // Apply.
        owner.log.clear();
        QString refusal;
        try {
            page.Apply();
        } catch (const EControlError& e) {
            // Only the refusal type is caught; another exception would fail the test instead of
            // passing for a refusal.
            refusal = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(refusal, c.refusal) << c.typed;
        EXPECT_EQ(data->GetCaption(), c.caption) << c.typed;
        if (c.answer) {
            // The question quotes the caption trimmed but in the case typed: a tab followed by
            // species is shown as 'species'.
            EXPECT_EQ(Messages().asked().last().text,
                      "The caption '" + QString(c.typed).trimmed() + "' already exists!\r\nContinue?");
        }
        if (!*c.refusal) {
            // Comments are stored even when the user answered No to the caption, since Apply
            // itself went through.
            EXPECT_EQ(data->GetComments(), (QStringList{"one", "two"})) << c.typed;
            EXPECT_TRUE(owner.log.contains("changed " + data->GetCaption())) << c.typed;
        } else {
            // A refused caption must stop Apply before the comments are stored, so the node is not
            // left half changed.
            EXPECT_TRUE(data->GetComments().isEmpty()) << c.typed;
        }
    }
    // The collection's own check, as a paste or an import asks it.
    data->SetCaption("Data");
    EXPECT_FALSE(data->IsCaptionValid("Species "));
    EXPECT_FALSE(data->IsCaptionValid("\tSPECIES"));
    EXPECT_FALSE(data->IsCaptionValid(" "));
    EXPECT_TRUE(data->IsCaptionValid("Species 2"));
    queries->Free();
}

// Interval page -------------------------------------------------------------------

TEST(IntervalFrame, OpenEndsAreReadOnlyAndApplyWritesTheOthers)
{
    TInterval interval;
    // From keeps its default, -1, which marks an open end: it is shown as a word instead of a
    // number and cannot be edited.
    interval.To = 250;
    TfrmInterval page(nullptr, &interval);
    // 185 × 40 with edits 89 wide and 21 high, higher where the font needs.
    page.layout()->activate();
    EXPECT_EQ(page.size(), QSize(185, 40).expandedTo(page.minimumSizeHint()));
    EXPECT_EQ(page.FromEdit()->width(), 89);
    EXPECT_EQ(page.FromEdit()->height(), std::max(21, page.FromEdit()->minimumSizeHint().height()));
    EXPECT_EQ(page.FromEdit()->text(), "Start");
    EXPECT_TRUE(page.FromEdit()->isReadOnly());
    EXPECT_EQ(page.ToEdit()->text(), "250");
    EXPECT_FALSE(page.ToEdit()->isReadOnly());
    EXPECT_EQ(page.FromLabel()->text(), "&From:");
    page.ToEdit()->setText("300");
    page.Apply();
    // Apply skips the open end, so the word Start is not read as a number and From stays -1.
    EXPECT_EQ(interval.From, -1);
    EXPECT_EQ(interval.To, 300);

    TInterval named{"Rec", 5, -1};
    auto* namedPage = new TfrmInterval(nullptr, &named);
    EXPECT_EQ(namedPage->FromLabel()->text(), "&From Rec:");
    EXPECT_EQ(namedPage->ToLabel()->text(), "&To Rec:");
    EXPECT_EQ(namedPage->ToEdit()->text(), "End");
    // Only the closed end accepts text. The value is not a number, so OK shows an error and leaves
    // the dialog open.
    namedPage->FromEdit()->setText("12a");
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        Messages().expect(MsgAnswer::Ok);
        dialog.OkButton()->click();
        EXPECT_EQ(Messages().asked().last().text, "'12a' is not a valid integer value");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        dialog.CancelButton()->click();
        return dialog.result();
    });
    EXPECT_FALSE(ShowProperties(nullptr, true, namedPage, "", false, false));
    // The failed conversion and the Cancel leave the old value in place.
    EXPECT_EQ(named.From, 5);
}

// View picture -----------------------------------------------------------------------

TEST(ViewImage, RightReleaseOpensTheViewsPopupAndWheelTurnsAreOffered)
{
    FakeNodeOwner owner;
    auto* queries = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Queries"});
    TestNode* node = ViewedTestNode(queries, "Diagram");
    QScrollArea scroll;
    auto* image = new TViewImage(&scroll, node->GetView());
    image->SetPicture(QImage(200, 100, QImage::Format_RGB32));
    // The image puts itself into the scroll area; the test does not call setWidget.
    EXPECT_EQ(scroll.widget(), image);
    // A release alone is enough to open the popup; no press was sent. The binder must receive the
    // global point and the view as target, not the image.
    SendNodeWidgetMouse(image, QEvent::MouseButtonRelease, QPoint(10, 20), Qt::RightButton);
    EXPECT_EQ(owner.binder->popups, 1);
    EXPECT_EQ(owner.binder->lastPoint, image->mapToGlobal(QPoint(10, 20)));
    EXPECT_EQ(owner.binder->lastTarget, static_cast<TActionTarget*>(node->GetView()));

    Qt::KeyboardModifiers seen;
    // The handler gets the modifiers and reports through handled, which decides whether the wheel
    // event is accepted. Otherwise the scroll area could scroll on the same turn.
    image->OnMouseWheelUp = [&](Qt::KeyboardModifiers modifiers, bool& handled) {
        seen = modifiers;
        handled = true;
    };
    // An angle delta of 120 is one notch away from the user, so this counts as a turn up.
    QWheelEvent wheel(QPointF(5, 5), QPointF(image->mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    EXPECT_EQ(seen, Qt::ControlModifier);
    EXPECT_TRUE(wheel.isAccepted());
    queries->Free();
}

// Layout grid ----------------------------------------------------------------------

TEST(LayoutGrid, SizesCopiesAndZoomsByTheRules)
{
    FakeNodeOwner owner;
    FakeTarget view;
    KIVLayoutStringGrid grid(nullptr, &view, &owner.manager);
    // Replaces real font metrics, so the widths and heights below can be worked out by hand.
    grid.SetTextMeasure(FixedMeasure);
    grid.SetColCount(4);
    grid.SetRowCount(2);
    // Layouts take the column before the row and end with the column and row span: W covers three
    // columns of row 0.
    grid.AddLayout(new MxStaticListItemLayout(0, 0, "W", nullptr, 0, 0, clWindow, 3, 1));
    grid.AddLayout(new MxStaticListItemLayout(0, 1, "A", nullptr, 0, LayoutBorder::Bottom,
                                              clWindow, 2, 1));
    grid.AddLayout(new MxStaticListItemLayout(2, 1, "B"));
    KIVFont font;
    font.setPixelSize(12);
    grid.SetGridFont(font);
    // (100 + 8) div 3 = 36 for each column of the wide block; "000" (30)
    // wins over (10 + 8) div 2 = 9; nothing in column 3.
    EXPECT_EQ(grid.columnWidth(0), 36);
    EXPECT_EQ(grid.columnWidth(1), 36);
    EXPECT_EQ(grid.columnWidth(2), 36);
    EXPECT_EQ(grid.columnWidth(3), 0);
    EXPECT_EQ(grid.rowHeight(0), 16);  // text height 12 + 4
    // Four columns give three tabs per row. Columns covered by a span and empty columns still get
    // their tab, so pasted cells stay aligned.
    EXPECT_EQ(grid.CopyAsText(), "W\t\t\t\r\nA\t\tB\t\r\n");
    // Qt takes the row first here, unlike the layouts: row 1, column 0 is the A that spans two
    // columns.
    EXPECT_EQ(grid.columnSpan(1, 0), 2);

    // One step is one pixel of font height, not a percentage: 12 becomes 13, the zoom is 13/12 and
    // the row 13 + 4 = 17. Two steps back give 11/12.
    grid.ZoomBy(1);
    EXPECT_DOUBLE_EQ(grid.Zoom(), 13.0 / 12.0);
    EXPECT_EQ(grid.rowHeight(0), 17);
    grid.ZoomBy(-2);
    EXPECT_DOUBLE_EQ(grid.Zoom(), 11.0 / 12.0);
    font.setPixelSize(1);
    grid.SetGridFont(font);
    grid.SetZoom(1.0);
    // From one pixel a further step would reach a font height of 0, so the call leaves the zoom at
    // 1.
    grid.ZoomBy(-1);
    EXPECT_DOUBLE_EQ(grid.Zoom(), 1.0);

    // The popup: "Export to..." first, its list offers "Clipboard...", and
    // item 0 copies before the command goes on to the owner.
    view.popupIds = {CommandId::Properties};
    EXPECT_EQ(owner.manager.PopupActionIds(&grid, false),
              (QList<int>{CommandId::ExportPopup, CommandId::Properties}));
    MxDataAction& list = *owner.manager.FindAction(CommandId::ExportList);
    owner.manager.UpdateActionItem(list, &grid);
    // Stops the test here if the list is empty, since the next lines read its first item.
    ASSERT_EQ(list.DynamicItems().size(), 1u);
    EXPECT_EQ(list.DynamicItems()[0].Caption, "Clipboard...");
    EXPECT_EQ(list.DynamicItems()[0].ImageIndex, -1);
    // A known text, so the comparison below cannot succeed on something copied earlier.
    QGuiApplication::clipboard()->setText("before");
    // Execute acts on the entry chosen in the action, so the index has to be set first.
    list.SetDynamicIndex(0);
    bool handled = false;
    bool toChildren = true;
    grid.Execute(list, handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), grid.CopyAsText());
    // The grid does the copying and still passes the command on, so the owner's view sees it as
    // well.
    EXPECT_TRUE(view.executed.contains(CommandId::ExportList));
}

// Small helpers ----------------------------------------------------------------------

TEST(ListHelpers, ItemDataCheckListAndSpins)
{
    // -1 is stored as 0x0FFFFFFF, not as the 0xFFFFFFFF a plain 32-bit cast would give, and must
    // come back as -1.
    EXPECT_EQ(IntToItemData(-1), 0x0FFFFFFF);
    EXPECT_EQ(ItemDataToInt(IntToItemData(-1)), -1);
    EXPECT_EQ(ItemDataToInt(IntToItemData(7)), 7);

    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* before = new QLabel("before");
    auto* templ = new QListWidget;
    templ->setObjectName("clbColumns");
    templ->setToolTip("Columns");
    layout->addWidget(before);
    layout->addWidget(templ);
    QPointer<QListWidget> gone = templ;
    // The template is deleted at once, not deferred, so its pointer must not be used afterwards.
    // The new box takes over its place in the layout, its object name and its tooltip.
    KIVCheckListBox* box = KIVCheckListBox::ReplaceTemplate(templ);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(layout->indexOf(box), 1);
    EXPECT_EQ(box->objectName(), "clbColumns");
    EXPECT_EQ(box->toolTip(), "Columns");
    QList<std::pair<int, bool>> toggles;
    // Connected before the items are added. The single entry expected below therefore also shows
    // that adding an item already checked raises no signal.
    QObject::connect(box, &KIVCheckListBox::CheckToggled,
                     [&](int row, bool checked) { toggles.append({row, checked}); });
    box->AddCheckItem("a", true);
    box->AddCheckItem("b", false);
    box->SetChecked(1, true);
    EXPECT_TRUE(box->IsChecked(1));
    EXPECT_EQ(toggles, (QList<std::pair<int, bool>>{{1, true}}));
    ClearCheckListBox(box);
    EXPECT_EQ(box->count(), 0);

    QSpinBox spin;
    SetSpinMin(&spin, -5);
    SetSpinMax(&spin, 5);
    EXPECT_EQ(spin.minimum(), -5);
    EXPECT_EQ(spin.maximum(), 5);
}

TEST(NamedIcons, EveryNodeIconResolves)
{
    // Expectations instead of assertions let one run name all icons that are missing.
    for (const char* name : {"ProjectIcon", "DatabaseIcon", "TableIcon", "TableConIcon",
                             "DataSourceIcon", "ColumnIcon", "QueryIcon", "AnalysisIcon",
                             "AnalysisManagerIcon", "AxisIcon", "VariableIcon"})
        EXPECT_FALSE(LoadNamedIcon(name).isNull()) << name;
    // An empty or unknown name gives a null icon and no exception, so a caller can test for it.
    EXPECT_TRUE(LoadNamedIcon("").isNull());
    EXPECT_TRUE(LoadNamedIcon("NoSuchIcon").isNull());
}
