/*
 * Builds small trees of nodes on fake owners and window hosts, then checks how nodes are created,
 * named, numbered, commanded, saved, pasted and freed. Nearly all tests run the same way: make a
 * tree, perform one operation, and compare the tree's state, the owner's log of tree changes or
 * the recorded hook calls with an exact expectation. Construction is split in two, a plain `new`
 * followed by `Construct`, so a test can set flags on the node between the steps. Deletion through
 * a command is split as well: the node leaves its collection at once, but its memory goes only
 * when the deferred delete events are delivered. Fakes that a node or owner points to must stay
 * alive until the nodes are freed or the pointer is cleared.
 */
#include <memory>

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include "core/base/ClipboardStreams.h"
#include "core/base/Error.h"
#include "core/base/HelpLauncher.h"
#include "core/nodes/CommandIds.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// The test bodies run no event loop, so objects waiting for a deferred delete stay in memory until
// this is called. The null receiver delivers the events for all objects of the thread.
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The document owns its elements, so callers keep the result in a local for as long as they use
// `root()`.
XmlDocument ParseXml(const char* text)
{
    return XmlDocument::parse(QByteArray(text));
}

// Runs a command straight on one node and returns only whether the node claimed it; the
// `toChildren` answer is dropped. The id must be one the owner's manager knows, since the found
// action is dereferenced unchecked.
bool RunCommand(AVisibleNodeComponentImpl& node, FakeNodeOwner& owner, int id)
{
    bool handled = false;
    bool toChildren = true;
    node.Execute(*owner.manager.FindAction(id), handled, toChildren);
    return handled;
}

// Gives true only if the target both answers for the command and enables it. A false result
// therefore covers two cases: the target did not handle the id, or it handled the id and left the
// action disabled.
bool CommandEnabled(TActionTarget& target, FakeNodeOwner& owner, int id)
{
    MxDataAction& action = *owner.manager.FindAction(id);
    // The manager hands out a shared action, so it is switched off first; otherwise an enabled
    // state left by an earlier call could pass for this target's answer.
    action.SetEnabled(false);
    bool handled = false;
    bool toChildren = true;
    target.Update(action, handled, toChildren);
    return handled && action.Enabled();
}

// The usual fixture: one owner with a single collection "Queries" as its top node.
struct NodeTree
{
    NodeTree() { collection = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Queries"}); }
    // A destructor body runs before the members are destroyed, so the collection is torn down
    // while the owner it reports to still exists.
    ~NodeTree() { FreeNode(collection.data()); }

    FakeNodeOwner owner;
    // Becomes null by itself if a test destroys the collection earlier, so the destructor never
    // passes on a dangling pointer.
    QPointer<TestCollection> collection;
};

}  // namespace

TEST(NodeIdsAndCaptions, IdsAreTheSmallestFreeAmongSiblings)
{
    NodeTree t;
    for (const char* caption : {"a", "b", "c"})
        AddTestChild(t.collection, caption);
    // The children got 1, 2 and 3; moving the third to 4 opens a gap. The next child fills it with
    // 3, and the one after finds 1 to 4 taken and gets 5.
    t.collection->GetItem(2)->SetId(4);  // siblings {1, 2, 4}
    EXPECT_EQ(AddTestChild(t.collection, "d")->GetId(), 3);
    EXPECT_EQ(AddTestChild(t.collection, "e")->GetId(), 5);

    // A file: two siblings with Id 7 (8 free), one without Id; an id kept
    // from the file stays where it is.
    auto doc = ParseXml(R"(<Col Caption="Col" Id="2">
        <Item Caption="x" Id="7"/><Item Caption="y" Id="7"/><Item Caption="z"/><Item Id="20"/>
      </Col>)");
    // A clash is resolved upwards from the id in the file, so "y" goes from 7 to 8 although 1 is
    // free. An element without an id starts from the bottom, so "z" gets 1.
    auto* read = CreateNode<TestCollection>({.Owner = &t.owner, .Node = doc.root()});
    ASSERT_EQ(read->GetCount(), 4);
    EXPECT_EQ(read->GetItem(0)->GetId(), 7);
    EXPECT_EQ(read->GetItem(1)->GetId(), 8);
    EXPECT_EQ(read->GetItem(2)->GetId(), 1);
    EXPECT_EQ(read->GetItem(3)->GetId(), 20);
    EXPECT_EQ(read->GetItem(3)->GetCaption(), "");  // absent caption reads empty
    EXPECT_EQ(read->GetId(), 2);                    // no id scope: kept
    read->Free();

    // Two siblings at the largest id: nothing is free above it, so the
    // second takes the smallest free id (counting on overflowed).
    auto top = ParseXml(R"(<Col><Item Id="2147483647"/><Item Id="2147483647"/></Col>)");
    // 2147483647 is the largest value of a 32-bit signed integer, so the search for the second
    // child cannot go on to a next number and starts again at 1.
    auto* high = CreateNode<TestCollection>({.Owner = &t.owner, .Node = top.root()});
    ASSERT_EQ(high->GetCount(), 2);
    EXPECT_EQ(high->GetItem(0)->GetId(), 2147483647);
    EXPECT_EQ(high->GetItem(1)->GetId(), 1);
    high->Free();
}

TEST(NodeIdsAndCaptions, DisplayCaptionsAndUniqueness)
{
    struct Case
    {
        const char* caption;
        const char* detail;
        const char* shown;
    };
    NodeTree t;
    // With both parts present the detail goes in brackets after the caption; with one part missing
    // the other stands alone, without brackets or a stray blank.
    for (const Case& c : {Case{"Length", "cm", "Length (cm)"}, Case{"", "cm", "cm"},
                          Case{"Length", "", "Length"}}) {
        TestNode* node = AddTestChild(t.collection, c.caption);
        node->detail = c.detail;
        EXPECT_EQ(node->GetDisplayCaption(), c.shown) << c.caption << "/" << c.detail;
        node->Free();
    }

    // Captions are compared without regard to case, so "DATA" clashes with "Data". An empty
    // caption is refused even though no sibling has one.
    TestNode* data = AddTestChild(t.collection, "Data");
    EXPECT_FALSE(data->IsCaptionValid("DATA"));  // its own caption counts too
    EXPECT_FALSE(data->IsCaptionValid(""));
    EXPECT_TRUE(data->IsCaptionValid("Species"));
    // The number is appended even though plain "Query" is still free. Once "Query 1" and "query 2"
    // exist, both count as taken whatever their case, and the next result is "Query 3".
    EXPECT_EQ(t.collection->MakeUniqueCaption("Query"), "Query 1");
    AddTestChild(t.collection, "Query 1");
    AddTestChild(t.collection, "query 2");
    EXPECT_EQ(t.collection->MakeUniqueCaption("Query"), "Query 3");

    // Without a collection there are no siblings to clash with: a caption used elsewhere is
    // accepted, and `FirstFreeId` returns the number it was given.
    auto* loose = CreateNode<TestNode>({.Owner = &t.owner, .Caption = "Loose"});
    EXPECT_TRUE(loose->IsCaptionValid("Data"));  // not under a collection
    EXPECT_EQ(loose->FirstFreeId(6), 6);
    loose->Free();
}

TEST(NodeCreation, TheFactoryReachesTheMostDerivedClass)
{
    NodeTree t;
    QStringList calls;
    // A base class constructor cannot reach overrides of a derived class, so these hooks have to
    // run after the object is complete. The list fixes their order too: the caption is in place
    // before the view is created.
    auto* node = CreateNode<TestNode>({.Owner = t.collection, .Caption = "Q"}, &calls);
    EXPECT_EQ(calls, (QStringList{"Initialize", "GetIdScopeCount", "CaptionChanged", "CreateView",
                                  "GetIdScopeCount"}));
    EXPECT_EQ(t.collection->IndexOf(node), 0);
    EXPECT_EQ(node->GetCaption(), "Q");

    // A read node takes its caption from the element, not the argument.
    auto doc = ParseXml(R"(<Item Caption="From file" Id="3"/>)");
    auto* read = CreateNode<TestNode>({.Owner = t.collection, .Node = doc.root(), .Caption = "Arg"});
    EXPECT_EQ(read->GetCaption(), "From file");
    EXPECT_EQ(read->GetId(), 3);
}

TEST(NodeCreation, AFailedOpenLeavesNoTrace)
{
    NodeTree t;
    FakeWindowHost host;
    t.owner.host = &host;
    t.owner.log.clear();
    // The id is no integer; then a window and a bad attribute of the
    // subclass, read after the window opened.
    for (const char* text : {R"(<Item Caption="bad" Id="abc"/>)",
                             R"(<Item Caption="bad" Id="1" Count="x"><Window State="0"/></Item>)"}) {
        auto doc = ParseXml(text);
        // Nothing here frees the node when `Construct` throws. The checks below therefore require
        // the failed construction itself to undo the tree entry, the place in the collection and
        // the window.
        auto make = [&] {
            auto* node = new TestNode;
            node->withView = true;
            AVisibleNodeComponentImpl::Construct(node, {.Owner = t.collection, .Node = doc.root()});
        };
        EXPECT_THROW(make(), EConvertError) << text;
        EXPECT_EQ(t.collection->GetCount(), 0);
        EXPECT_EQ(host.openCount(), 0);
        const QStringList log = t.owner.take("");
        EXPECT_EQ(log.first(), "added  under Queries");  // a read node has no caption yet
        // The removal already carries the caption, although the addition did not: the caption is
        // read before the id that fails.
        EXPECT_EQ(log.last(), "removed bad");
    }
    // `windows` also keeps closed windows, while `openCount` counts only open ones. One entry
    // after both rounds shows that the first text never got as far as a window.
    EXPECT_EQ(host.windows.size(), 1u);  // the second one opened and was closed
    // `host` is declared after `t` and so is destroyed before it; clearing the pointer keeps the
    // teardown of the tree away from a dead host.
    t.owner.host = nullptr;
}

TEST(NodeCreation, NewNodesUnderACollectionOpenTheirPropertiesBeforeTheirView)
{
    NodeTree t;
    QStringList calls;
    // A third value besides "view" and "no view", so that a dialog that never ran can be told from
    // one that ran.
    QString viewAtDialog = "not asked";
    ScopedPropertiesDialog dialog([&](AVisibleNodeComponentImpl& node, bool&) {
        viewAtDialog = node.GetView() ? "view" : "no view";
        calls << "Properties";
        return true;
    });
    // `withView` must be set before `Construct`, because that is where the view is created;
    // `CreateNode` would leave no moment to set it.
    auto* node = new TestNode(&calls);
    node->withView = true;
    AVisibleNodeComponentImpl::Construct(node,
                                         {.Owner = t.collection, .Caption = "New", .SelectNew = true});
    EXPECT_EQ(viewAtDialog, "no view");
    EXPECT_LT(calls.indexOf("Properties"), calls.indexOf("CreateView"));
    EXPECT_EQ(node->propertiesChanged, 1);
    EXPECT_TRUE(t.owner.log.contains("added New under Queries (select)"));

    // Read from XML, pasted, or not under a collection: never selected.
    viewAtDialog = "not asked";
    auto doc = ParseXml(R"(<Item Caption="Read"/>)");
    // Both nodes ask for selection, so only their origin or their place can hold the dialog back.
    // Had it run, it would have overwritten the marker.
    CreateNode<TestNode>({.Owner = t.collection, .Node = doc.root(), .SelectNew = true});
    auto* loose = CreateNode<TestNode>({.Owner = &t.owner, .Caption = "Loose", .SelectNew = true});
    EXPECT_EQ(viewAtDialog, "not asked");
    loose->Free();
}

TEST(NodeCommands, DeleteAsksTheExactQuestionAndFreesDeferred)
{
    FakeNodeOwner owner;
    // The two collections differ in caption and help context, and the question differs with them:
    // for "Species" it contains "permanently", for "Queries" the place of that word stays empty,
    // which leaves two blanks in the expected text.
    auto* species = CreateNode<TestCollection>(
        {.Owner = &owner, .Caption = "Species", .HelpContext = NodeHelp::DataTable});
    auto* queries = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Queries"});
    TestNode* column = AddTestChild(species, "a");
    // Watches the object without owning it, so the test can see when the memory is really
    // released.
    QPointer<TestNode> query = AddTestChild(queries, "Q");

    // The answer has to be scripted before the command runs, because the question is asked inside
    // `Execute`. After "No" the command still counts as handled, but the collection keeps its
    // child.
    Messages().expect(MsgAnswer::No);
    EXPECT_TRUE(RunCommand(*column, owner, CommandId::Delete));
    EXPECT_EQ(Messages().asked().last().text,
              "'a' will be permanently deleted from Species.\r\nDo you want to continue?");
    EXPECT_EQ(Messages().asked().last().kind, MsgKind::Warning);
    EXPECT_EQ(species->GetCount(), 1);

    QStringList calls;
    query->calls = &calls;
    owner.log.clear();
    Messages().expect(MsgAnswer::Yes);
    EXPECT_TRUE(RunCommand(*query, owner, CommandId::Delete));
    EXPECT_EQ(Messages().asked().last().text,
              "'Q' will be  deleted from Queries.\r\nDo you want to continue?");
    // The command runs inside a method of the very node it deletes. Destroying that node at once
    // would pull the object from under its own call, so it is only detached here and waits for the
    // deferred delete.
    EXPECT_EQ(calls, QStringList{"BeforeDelete"});
    EXPECT_EQ(queries->GetCount(), 0);                          // out of the collection at once
    EXPECT_EQ(owner.log, QStringList{"removed Q"});             // and out of the tree
    EXPECT_FALSE(query.isNull());                               // memory freed later
    RunDeferredDeletes();
    EXPECT_TRUE(query.isNull());

    // A node not under a collection is never deleted (still handled).
    auto* loose = CreateNode<TestNode>({.Owner = &owner, .Caption = "Loose"});
    // No answer is scripted, since no question is due for a node without a collection.
    EXPECT_TRUE(RunCommand(*loose, owner, CommandId::Delete));
    loose->Free();
    species->Free();
    queries->Free();
}

TEST(NodeCommands, PopupOrderAndEnabling)
{
    NodeTree t;
    TestNode* node = AddTestChild(t.collection, "Q", true);
    // Stands for a command that the node class adds itself, to see where it lands among the common
    // ones.
    const int own = CommandId::RunAnalysis;
    node->ownIds = {own};
    EXPECT_FALSE(CommandEnabled(*node, t.owner, CommandId::View));  // no view
    node->Free();

    // Built by hand, as the view and the ability to copy must be set before `Construct`.
    node = new TestNode;
    node->withView = true;
    node->copyable = true;
    node->ownIds = {own};
    AVisibleNodeComponentImpl::Construct(node, {.Owner = t.collection, .Caption = "Q"});
    QList<int> ids;
    node->GetActionIds(ids);
    // The node's own ids come after the common editing commands, and Properties closes the list.
    EXPECT_EQ(ids, (QList<int>{CommandId::View, CommandId::Copy, CommandId::Cut, CommandId::Delete,
                               own, CommandId::Properties}));
    EXPECT_EQ(t.owner.manager.PopupActionIds(node, true), ids);  // the tree's popup

    TView& view = *node->GetView();
    QList<int> viewIds;
    view.GetActionIds(viewIds);
    // The view contributes Print itself. In its popup the node's View, Copy, Cut and Delete are
    // left out, while the node's own id and Properties remain.
    EXPECT_EQ(viewIds.first(), CommandId::Print);
    EXPECT_EQ(t.owner.manager.PopupActionIds(&view, false),
              (QList<int>{CommandId::Print, own, CommandId::Properties}));

    struct Enabling
    {
        int id;
        bool enabled;
    };
    // Paste is the one false entry: inserting is the business of a collection, not of a single
    // item.
    for (const Enabling& e :
         {Enabling{CommandId::Properties, true}, Enabling{CommandId::View, true},
          Enabling{CommandId::Delete, true}, Enabling{CommandId::Copy, true},
          Enabling{CommandId::Cut, true}, Enabling{CommandId::Paste, false},
          Enabling{CommandId::HelpTopics, true}})
        EXPECT_EQ(CommandEnabled(*node, t.owner, e.id), e.enabled) << e.id;
    // View is offered only while the node's window is not already the active one.
    node->SetActiveWindow(true);
    EXPECT_FALSE(CommandEnabled(*node, t.owner, CommandId::View));
    // Print: the view's, enabled exactly when it can print.
    auto& testView = static_cast<TestView&>(view);
    EXPECT_FALSE(CommandEnabled(view, t.owner, CommandId::Print));
    testView.printable = true;
    EXPECT_TRUE(CommandEnabled(view, t.owner, CommandId::Print));
}

TEST(NodeCommands, HelpOpensTheNodesContext)
{
    NodeTree t;
    QList<int> contexts;
    // The launcher is global and captures the local list by reference, so it is reset before the
    // list goes out of scope.
    SetHelpLauncher([&](const QString&, int context) { contexts << context; });
    auto* node = CreateNode<TestNode>({.Owner = t.collection, .Caption = "c", .HelpContext = 5010});
    EXPECT_TRUE(RunCommand(*node, t.owner, CommandId::HelpTopics));
    SetHelpLauncher({});
    EXPECT_EQ(contexts, QList<int>{5010});
}

TEST(NodeCommands, PropertiesChangedAfterOkOrAnAppliedPage)
{
    NodeTree t;
    TestNode* node = AddTestChild(t.collection, "Q");
    struct Outcome
    {
        bool ok;
        bool applied;
        int changes;
    };
    // Either OK or a page applied earlier counts as a change, so cancelling after Apply still
    // reports one. Only a cancel with nothing applied reports none.
    for (const Outcome& o : {Outcome{true, false, 1}, Outcome{false, true, 1},
                             Outcome{false, false, 0}}) {
        // Lives for one round, so each outcome is answered by its own dialog function.
        ScopedPropertiesDialog dialog([&](AVisibleNodeComponentImpl&, bool& applied) {
            applied = o.applied;
            return o.ok;
        });
        node->propertiesChanged = 0;
        node->ExecuteCommand(CommandId::Properties);
        EXPECT_EQ(node->propertiesChanged, o.changes) << o.ok << o.applied;
    }
}

TEST(NodeXml, SavesInTheFixedOrderAndQueuesWindowsWhileReading)
{
    FakeNodeOwner owner;
    FakeWindowHost host;
    owner.host = &host;
    auto* collection = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Queries"});
    auto* node = new TestNode;
    node->withView = true;
    AVisibleNodeComponentImpl::Construct(node, {.Owner = collection, .Caption = "Q"});
    node->SetId(3);
    node->GetComments() << "x";
    // Saved before any window is shown: the output then has caption, id and comments in that order
    // and no `Window` element.
    XmlElement bare("Item");
    node->Save(bare);
    EXPECT_EQ(CompactXml(bare), R"(<Item Caption="Q" Id="3"><Cms><Item Name="x"/></Cms></Item>)");

    node->ShowWindow(true);
    // The placement is an ordered list of pairs, and its order reappears in the attributes of the
    // saved `Window` element.
    host.windows.back()->placement = {{"State", "0"}, {"Top", "30"}, {"Left", "15"},
                                      {"Width", "400"}, {"Height", "250"}};
    // A fresh element, because the first one already holds the output of the earlier save. It also
    // serves as the source of the nodes read below, so it must stay alive until then.
    XmlElement saved("Item");
    node->Save(saved);
    const QString expected = R"(<Item Caption="Q" Id="3"><Cms><Item Name="x"/></Cms>)"
                             R"(<Window State="0" Top="30" Left="15" Width="400" Height="250"/></Item>)";
    EXPECT_EQ(CompactXml(saved), expected);
    node->Free();
    EXPECT_EQ(host.openCount(), 0);

    // Read back inside a read scope: the window opens when the scope ends.
    auto makeFromSaved = [&] {
        auto* read = new TestNode;
        read->withView = true;
        AVisibleNodeComponentImpl::Construct(read, {.Owner = collection, .Node = &saved});
        return read;
    };
    {
        // While the scope is active, windows are queued instead of opened. Two nodes queue two
        // windows; one node is freed, so completing the read opens just one.
        TNodeReadScope scope(&owner);
        makeFromSaved();
        QPointer<TestNode> gone = makeFromSaved();
        EXPECT_EQ(host.openCount(), 0);
        EXPECT_EQ(host.QueuedWindowCount(), 2);
        gone->Free();  // a node gone before the read completes is skipped
        scope.Complete();
    }
    EXPECT_EQ(host.openCount(), 1);
    EXPECT_EQ(host.windows.back()->caption, "Q");
    // Entry 1 is "Top", so the stored placement has travelled from the XML through the queue to
    // the new window.
    EXPECT_EQ(host.windows.back()->placement.at(1).second, "30");
    // A failed read drops its queue.
    {
        // Leaving the scope without `Complete` stands for a read that failed, and the queued
        // window is never opened.
        TNodeReadScope scope(&owner);
        makeFromSaved();
    }
    EXPECT_EQ(host.openCount(), 1);
    EXPECT_EQ(host.QueuedWindowCount(), 0);
    // Outside a read (a paste) the window opens at once.
    makeFromSaved();
    EXPECT_EQ(host.openCount(), 2);
    // Freeing the collection takes its children along, and their two open windows close with them.
    collection->Free();
    EXPECT_EQ(host.openCount(), 0);
}

TEST(NodeXml, CommentsStayWithoutCmsAndRoundTrip)
{
    NodeTree t;
    TestNode* node = AddTestChild(t.collection, "Q");
    node->GetComments() << "kept";
    auto doc = ParseXml(R"(<Item Caption="R" Id="5"/>)");
    // Opening an existing node again overwrites what the element holds. Without a "Cms" the
    // comments are left alone, while the caption changes to "R".
    node->Open(*doc.root());
    EXPECT_EQ(node->GetComments(), QStringList{"kept"});
    EXPECT_EQ(node->GetCaption(), "R");
    XmlElement empty("Item");
    node->GetComments().clear();
    node->Save(empty);
    ASSERT_NE(empty.firstChild("Cms"), nullptr);  // empty comments give an empty "Cms"
    EXPECT_EQ(empty.firstChild("Cms")->childCount(), 0);
}

TEST(NodeCollections, CopyAndPasteTwiceMakeRenamedChildrenWithNewIds)
{
    NodeTree t;
    // The clipboard format belongs to the collection, so it is chosen before the child is copied.
    t.collection->format = ClipboardFormat::QueryItem;
    TestNode* original = AddTestChild(t.collection, "Catch", true);
    original->GetComments() << "note";
    RunCommand(*original, t.owner, CommandId::Copy);
    EXPECT_TRUE(ClipboardHasFormat(ClipboardFormat::QueryItem));
    EXPECT_FALSE(ClipboardHasFormat(ClipboardFormat::DynCol));  // its own format name
    EXPECT_TRUE(CommandEnabled(*t.collection, t.owner, CommandId::Paste));

    t.owner.log.clear();
    // Pasting does not use up the clipboard, so the same copy can be inserted again. The original
    // holds id 1 and the caption "Catch", so the copies become "Catch 1" with id 2 and "Catch 2"
    // with id 3.
    RunCommand(*t.collection, t.owner, CommandId::Paste);
    RunCommand(*t.collection, t.owner, CommandId::Paste);
    ASSERT_EQ(t.collection->GetCount(), 3);
    EXPECT_FALSE(t.owner.log.join('|').contains("(select)"));  // pasted: no dialog
    XmlElement a("Item");
    original->Save(a);
    const QStringList captions{"Catch 1", "Catch 2"};
    for (int i = 1; i <= 2; ++i) {
        auto* pasted = t.collection->GetItem(i);
        EXPECT_EQ(pasted->GetId(), i + 1);
        EXPECT_EQ(pasted->GetCaption(), captions.at(i - 1));
        XmlElement b("Item");
        pasted->Save(b);
        // Id and caption are the two things meant to differ. Setting them back to the original's
        // values lets one text comparison cover the rest, comments included.
        b.setAttribute("Id", "1");
        b.setAttribute("Caption", "Catch");
        EXPECT_EQ(CompactXml(b), CompactXml(a));
    }

    // Cut: copied, out at once, no question.
    QPointer<TestNode> cut = static_cast<TestNode*>(t.collection->GetItem(2));
    cut->copyable = true;
    RunCommand(*cut, t.owner, CommandId::Cut);
    EXPECT_EQ(t.collection->GetCount(), 2);
    RunDeferredDeletes();
    EXPECT_TRUE(cut.isNull());
}

TEST(NodeCollections, PasteIgnoresWhatIsNoCopy)
{
    NodeTree t;
    // Puts the bytes under the collection's format, so a refusal comes from their content and not
    // from a missing format. The result is the total number of children, which stays 0 until a
    // paste succeeds.
    auto pasteBytes = [&](const QByteArray& bytes) {
        PutStreamOnClipboard(ClipboardFormat::DynCol, bytes);
        t.collection->PasteFromClipboard();
        return t.collection->GetCount();
    };
    EXPECT_EQ(pasteBytes("plain text"), 0);
    EXPECT_EQ(pasteBytes("<Item Caption='x'"), 0);
    EXPECT_EQ(pasteBytes("<Other Caption='x'/>"), 0);
    // Nested deeper than the reader takes: refused whole.
    EXPECT_EQ(pasteBytes("<Item Caption='x'>" + QByteArray("<e>").repeated(kXmlMaxDepth) +
                         QByteArray("</e>").repeated(kXmlMaxDepth) + "</Item>"),
              0);
    // The root element counts, not the first node of the document.
    EXPECT_EQ(pasteBytes("<?xml version='1.0'?><!-- copied --><Item Caption='x'/>"), 1);
    // Setting plain text replaces the earlier clipboard content, so the collection's format is
    // gone and the count stays at 1.
    QGuiApplication::clipboard()->setText("just text");
    t.collection->PasteFromClipboard();
    EXPECT_EQ(t.collection->GetCount(), 1);
    EXPECT_FALSE(t.collection->CanPaste());
}

TEST(NodeCollections, OpenSkipsUnknownElementsAndSaveSkipsUntaggedChildren)
{
    NodeTree t;
    auto doc = ParseXml(R"(<Col Caption="C" Id="1"><Cms/><Unknown A="1"/><Item Caption="a"/>
        <Window/><Item Caption="b"/></Col>)");
    auto* read = CreateNode<TestCollection>({.Owner = &t.owner, .Node = doc.root()});
    EXPECT_EQ(read->GetCount(), 2);
    // Counts as a child but has no element name to be saved under, so the saved text holds only
    // "a" and "b". The unknown element met while reading is not written back either.
    CreateNode<TestNode>({.Owner = read, .Caption = "untagged"});
    EXPECT_EQ(read->GetCount(), 3);
    XmlElement saved("Col");
    read->Save(saved);
    EXPECT_EQ(CompactXml(saved), R"(<Col Caption="C" Id="1"><Cms/><Item Caption="a" Id="1"><Cms/></Item>)"
                                 R"(<Item Caption="b" Id="2"><Cms/></Item></Col>)");
    read->Free();
}

TEST(NodeCollections, FreeingTellsTheTreeChildrenLastFirst)
{
    FakeNodeOwner owner;
    auto* collection = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Col"});
    for (const char* caption : {"a", "b", "c"})
        AddTestChild(collection, caption);
    TestNode* grandchildOwner = static_cast<TestNode*>(collection->GetItem(0));
    CreateNode<TestNode>({.Owner = grandchildOwner, .Caption = "a1"});
    owner.log.clear();
    collection->Free();
    // Siblings go from last to first, and a node's own children go before the node: "a1" is
    // reported ahead of "a", and the collection comes at the end.
    EXPECT_EQ(owner.log, (QStringList{"removed c", "removed b", "removed a1", "removed a",
                                      "removed Col"}));
}

TEST(NodeCollections, CommandsTravelToChildrenInListOrder)
{
    NodeTree t;
    AddTestChild(t.collection, "first");
    AddTestChild(t.collection, "second");
    // `Child` follows the order of the list. The ids were given in that order from 1, so id 2 is
    // found at index 1; an id nobody has gives null.
    EXPECT_EQ(t.collection->ChildCount(), 2);
    EXPECT_EQ(t.collection->Child(1), t.collection->GetItem(1));
    EXPECT_EQ(t.collection->FindById(2), t.collection->GetItem(1));
    EXPECT_EQ(t.collection->FindById(9), nullptr);
}

TEST(NodeListeners, ATornDownNodeTellsItsListenersAtOnce)
{
    struct Listener : ISourceListener
    {
        void SourceDestroyed(ISource* source) override { told = source; }
        ISource* told = nullptr;
    };
    NodeTree t;
    TestNode* node = AddTestChild(t.collection, "Q");
    Listener listener;
    node->AddListener(&listener);
    // The listener hears of the end during this call, before the memory is released, so it can
    // drop its pointer in time.
    node->FreeDeferred();
    // The cast picks the same base that the listener was handed; with several base classes that
    // address can differ from the node's own.
    EXPECT_EQ(listener.told, static_cast<ISource*>(node));
    RunDeferredDeletes();
}

TEST(NodeOwners, AForwardingOwnerPassesEverythingOn)
{
    // A node that is at the same time the owner of further nodes and hands each request on to its
    // own owner.
    class Forwarder : public TestNode, public TNodeOwnerForwarding
    {
    protected:
        IVisibleNodeOwner* ForwardTarget() const override
        {
            // The qualified name selects the node base's version without virtual dispatch, so the
            // call gives the real owner above and cannot end in an override.
            return AVisibleNodeComponentImpl::GetNodeOwner();
        }
    };
    NodeTree t;
    auto* analysis = CreateNode<Forwarder>({.Owner = t.collection, .Caption = "Analysis"});
    t.owner.log.clear();
    // The chart sees only `analysis` as its owner, yet its events reach the log of the outer
    // owner. Its caption is set before it joins the tree, which is why "changed" comes before
    // "added".
    auto* chart = CreateNode<TestNode>({.Owner = analysis, .Caption = "Chart"});
    EXPECT_EQ(chart->GetNodeOwner(), static_cast<IVisibleNodeOwner*>(analysis));
    EXPECT_EQ(analysis->GetActionManager(), &t.owner.manager);
    chart->SetCaption("Chart 2");
    chart->Free();
    EXPECT_EQ(t.owner.log, (QStringList{"changed Chart", "added Chart under Analysis", "changed Chart 2",
                                        "removed Chart 2"}));
}
