// The diagram node: settings and their XML, links resolved by id across id
// scopes, the link commands, the keep question, and the cycles and stale
// ids a file, a paste or a freed chart may leave.
#include <gtest/gtest.h>

#include "charts/diagrams/DiagramNode.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "tests/charts/StubChart.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

const QString kDiagramKeepQuestion =
    QStringLiteral("This is a temporary ad-hoc diagram.\r\nDo you want to keep the diagram?");

// A diagram whose default title a subclass computes.
class CodDiagram : public MxDiagram
{
public:
    using MxDiagram::MxDiagram;
    QString GetDefaultTitle() const override { return QStringLiteral("Cod"); }
};

// A diagram resolving its ids in two collections, in the given order.
class ScopedDiagram : public MxDiagram
{
public:
    // The collections are borrowed, and their order matters: when an id exists in several, the
    // later one wins.
    ScopedDiagram(bool isNew, bool persistent, QList<AMxDynamicCollection*> scopes)
        : MxDiagram(isNew, persistent), scopes(std::move(scopes))
    {
    }
    int GetIdScopeCount() const override { return static_cast<int>(scopes.size()); }
    // QList::value answers null for an index out of range, where the index operator would not
    // check it.
    AMxDynamicCollection* GetIdScope(int index) const override { return scopes.value(index); }
    QList<AMxDynamicCollection*> scopes;
};

// Two collections under one owner, each numbering its nodes from 1, so the same id can stand for
// different nodes. Helpers that take a collection use items when none is given.
class DiagramNodeTest : public testing::Test
{
protected:
    DiagramNodeTest()
    {
        items = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Items"});
        others = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Others"});
    }
    ~DiagramNodeTest() override
    {
        // The collections are freed in the destructor's body, while the owner member they were
        // created with is still alive.
        others->Free();
        items->Free();
    }
    MxDiagram* NewDiagram(bool kept = true, TestCollection* in = nullptr)
    {
        // The kept flag becomes the node's persistent state; false makes the temporary kind that
        // the keep question is about.
        return MxDiagram::Create(in ? in : items, nullptr, QString(), kept);
    }
    StubChart* NewChart(bool kept = true, TestCollection* in = nullptr)
    {
        return StubChart::Create<StubChart>(in ? in : items, nullptr, QString(), kept);
    }
    // A diagram read from the element's XML text into the collection.
    MxDiagram* ReadDiagram(const QByteArray& xml, TestCollection* in = nullptr)
    {
        // The document lives only until this function returns, so the diagram must have taken what
        // it needs from the element by then.
        XmlDocument document = XmlDocument::parse(xml);
        return MxDiagram::Create(in ? in : items, document.root());
    }
    static QString Written(MxDiagram* diagram)
    {
        XmlElement element("Diagram");
        diagram->Save(element);
        return CompactXml(element);
    }
    // Lets the diagram refresh the manager's action, including its list of entries. The returned
    // reference is to that shared action, so a test can change the diagram afterwards and run the
    // list while it is stale.
    MxDataAction& Updated(MxDiagram* diagram, int id)
    {
        MxDataAction& action = *owner.manager.FindAction(id);
        bool handled = false;
        bool toChildren = false;
        diagram->Update(action, handled, toChildren);
        EXPECT_TRUE(handled);
        return action;
    }
    // The entry is a position in the list from the last Updated call, not a node id and not a
    // position among the diagram's links.
    void Run(MxDiagram* diagram, MxDataAction& action, int entry)
    {
        action.SetDynamicIndex(entry);
        bool handled = false;
        bool toChildren = false;
        diagram->Execute(action, handled, toChildren);
        EXPECT_TRUE(handled);
    }
    static QStringList Captions(const MxDataAction& action)
    {
        QStringList captions;
        for (const TDynamicItem& item : action.DynamicItems())
            captions << item.Caption;
        return captions;
    }
    // Reads the stored ids in link order, including ids that resolve to no node.
    static QList<int> Links(const MxDiagram* diagram)
    {
        QList<int> ids;
        for (int i = 0; i < diagram->GetLinkCount(); ++i)
            ids << diagram->GetLinkId(i);
        return ids;
    }

    FakeNodeOwner owner;
    TestCollection* items = nullptr;
    TestCollection* others = nullptr;
};

TEST_F(DiagramNodeTest, NewDiagramWritesTheDefaultsAfterCaptionAndId)
{
    MxDiagram* diagram = NewDiagram();
    EXPECT_FALSE(diagram->GetShowTitle());  // set true, then recomputed from the empty title
    const QString xml = Written(diagram);
    const QString expected =
        R"(tit="" stit1="" stit2="" shtit="False" sstit1="False" sstit2="False" sdile="False" )"
        R"(udtit="False" udstit1="False" udstit2="False" uddile="False" stit1b="0" stit2b="0" )"
        R"(lem="0.0300" tom="0.0300" rim="0.0300" bom="0.0500" dilpX="0.0500" dilpY="0.9500" )"
        R"(uddc="True" nudc="1">)";
    // Comparing the start of the text fixes the order of the attributes as well as their values,
    // so moving one in the writer fails here.
    EXPECT_TRUE(xml.startsWith(QStringLiteral(R"(<Diagram Caption="Diagram 1" Id="1" )") + expected)) << qPrintable(xml);
    EXPECT_TRUE(xml.contains("<gle")) << qPrintable(xml);
    EXPECT_LT(xml.indexOf("<dile"), xml.indexOf("<gle"));
}

TEST_F(DiagramNodeTest, EverySettingSurvivesARoundTripWithTheLinkOrder)
{
    StubChart* a = NewChart();
    StubChart* b = NewChart();
    MxDiagram* diagram = NewDiagram();
    // The later chart is linked first, so the expected ids run 2, 1. A reader that sorted the
    // links by id would fail.
    diagram->AddLink(b, true);
    diagram->AddLink(a, true);
    diagram->SetTitle("T");
    diagram->SetSubtitle1("S1");
    diagram->SetSubtitle2("S2");
    diagram->SetLegendLines({"one", "two"});
    diagram->SetShowTitle(true);
    diagram->SetShowSubtitle2(true);
    diagram->SetShowLegend(true);
    diagram->SetUseDefaultLegend(false);
    diagram->SetSubtitle1Pos(SubtitlePos::Left);
    diagram->SetSubtitle2Pos(SubtitlePos::Right);
    diagram->SetLeftMargin(0.1);
    diagram->SetTopMargin(0.125);
    diagram->SetRightMargin(0.2);
    // The new diagram's margins are written with four decimals, as in 0.0300, and 0.0625 needs all
    // four, so writing fewer would change it on the round trip.
    diagram->SetBottomMargin(0.0625);
    diagram->SetLegendPos({0.5, 0.25});
    diagram->SetUseDefaultColumns(false);
    diagram->SetColumns(3);
    const QString first = Written(diagram);

    XmlElement element("Diagram");
    diagram->Save(element);
    // The other collection is empty, so the diagram keeps its id and the two texts can be compared
    // whole. The links are compared as stored ids, not as resolved nodes.
    MxDiagram* read = MxDiagram::Create(others, &element);
    EXPECT_EQ(Links(read), QList<int>({b->GetId(), a->GetId()}));
    EXPECT_EQ(Written(read), first);
    EXPECT_TRUE(read->GetPersistent());
}

TEST_F(DiagramNodeTest, ReadingFillsAbsentAndDamagedValues)
{
    // One element covers several cases: lem is absent, rim is no number, and the unknown attribute
    // and child element are passed over without an error.
    MxDiagram* plain = ReadDiagram(R"(<Diagram Caption="D" Id="3" rim="x" bogus="1"><DgrRef/><Other/></Diagram>)");
    EXPECT_TRUE(plain->GetUseDefaultColumns());
    EXPECT_EQ(plain->GetColumns(), 1);
    EXPECT_DOUBLE_EQ(plain->GetLeftMargin(), 0.03);  // absent: the new diagram's
    EXPECT_DOUBLE_EQ(plain->GetRightMargin(), 0.0);  // damaged: 0
    EXPECT_EQ(Links(plain), QList<int>({0}));        // a reference without Id adds 0
    EXPECT_FALSE(plain->GetShowTitle());

    // A damaged integer ends the read and leaves no diagram behind.
    const int before = items->GetCount();
    EXPECT_ANY_THROW(ReadDiagram(R"(<Diagram Caption="E" Id="4" nudc="two"/>)"));
    EXPECT_ANY_THROW(ReadDiagram(R"(<Diagram Caption="F" Id="5"><DgrRef Id="1.5"/></Diagram>)"));
    EXPECT_EQ(items->GetCount(), before);
}

TEST_F(DiagramNodeTest, DefaultsComeFromTheSubclassAndAreCopiedWhileUsed)
{
    // The subclass's default title is not empty, which turns on both the use of the default and
    // the showing of the title. A plain diagram has an empty default and shows none.
    auto* diagram = MxDiagram::Create<CodDiagram>(items, nullptr);
    EXPECT_TRUE(diagram->GetUseDefaultTitle());
    EXPECT_TRUE(diagram->GetShowTitle());
    EXPECT_EQ(diagram->GetTitle(), "Cod");

    MxDiagram* plain = NewDiagram();
    plain->SetUseDefaultSubtitle1(false);
    plain->SetDefaultSubtitle1("");
    EXPECT_FALSE(plain->GetUseDefaultSubtitle1());  // an empty default never switches it on
    plain->SetDefaultSubtitle1("Sub");
    EXPECT_TRUE(plain->GetUseDefaultSubtitle1());
    EXPECT_EQ(plain->GetSubtitle1(), "Sub");
    plain->SetUseDefaultSubtitle1(false);
    // Switched off by hand and then given an empty default, the setting stays off. Only a default
    // with text switches it on, as "Sub" did above.
    plain->SetDefaultSubtitle1("");
    EXPECT_FALSE(plain->GetUseDefaultSubtitle1());
    EXPECT_EQ(plain->GetSubtitle1(), "Sub");  // the copied text stays
}

TEST_F(DiagramNodeTest, AnIdInTwoScopesResolvesToTheLaterScope)
{
    StubChart* first = NewChart(true, items);
    StubChart* second = NewChart(true, others);
    // The test means something only if both charts got the same id, which holds because each is
    // the first node of its collection.
    ASSERT_EQ(first->GetId(), second->GetId());
    auto* diagram = MxDiagram::Create<ScopedDiagram>(others, nullptr, QString(), true, QString(),
                                                     QList<AMxDynamicCollection*>{items, others});
    // The link is stored as an id, not as a pointer. The first chart is passed in, yet the lookup
    // finds the second, since others comes after items in the scopes.
    diagram->AddLink(first, true);
    EXPECT_EQ(diagram->GetLink(0), second);
}

TEST_F(DiagramNodeTest, TheAddLinkListOffersOnlyFreeChartsAndDiagrams)
{
    MxDiagram* diagram = NewDiagram();
    StubChart* linked = NewChart();
    linked->SetCaption("Linked chart");
    MxDiagram* container = NewDiagram();
    container->SetCaption("Container");
    // The container already links the diagram, so offering it would close a cycle. The list must
    // also leave out the diagram itself and the chart it already links.
    container->AddLink(diagram, true);
    StubChart* free = NewChart();
    free->SetCaption("Free chart");
    MxDiagram* other = NewDiagram();
    other->SetCaption("Free diagram");
    diagram->AddLink(linked, true);

    MxDataAction& action = Updated(diagram, CommandId::DiagramAddLinkList);
    EXPECT_EQ(Captions(action), QStringList({"Free chart", "Free diagram"}));
    EXPECT_EQ(action.DynamicItems()[0].Data.toInt(), free->GetId());
    EXPECT_EQ(action.DynamicItems()[0].ImageIndex, MxChart::kKeptImage);

    // The list is stale when chosen: an entry that no longer qualifies does nothing.
    other->AddLink(diagram, true);
    Run(diagram, action, 1);
    EXPECT_EQ(Links(diagram), QList<int>({linked->GetId()}));
    Run(diagram, action, 0);
    EXPECT_EQ(Links(diagram), QList<int>({linked->GetId(), free->GetId()}));
    EXPECT_TRUE(owner.take("added").contains("added Free chart under " + diagram->GetCaption()));
}

// The links run outer to middle to inner, so inner must refuse itself, its direct container and
// the one two steps up.
TEST_F(DiagramNodeTest, AddLinkRefusesItselfAndContainingDiagrams)
{
    MxDiagram* inner = NewDiagram();
    MxDiagram* middle = NewDiagram();
    MxDiagram* outer = NewDiagram();
    middle->AddLink(inner, true);
    outer->AddLink(middle, true);
    inner->AddLink(inner, true);
    inner->AddLink(outer, true);
    inner->AddLink(middle, true);
    EXPECT_EQ(inner->GetLinkCount(), 0);
    // HasLinkTo follows links through other diagrams: outer reaches inner by way of middle.
    // LinksTo answers from the other end, so it is true for inner with outer and false the other
    // way round.
    EXPECT_TRUE(outer->HasLinkTo(inner));
    EXPECT_TRUE(inner->LinksTo(outer));
    EXPECT_FALSE(outer->LinksTo(inner));
}

TEST_F(DiagramNodeTest, TheRemoveLinkListMapsEntriesPastUnresolvedLinks)
{
    StubChart* one = NewChart();
    StubChart* two = NewChart();
    // The XML below names the ids 1 and 2 literally, so the charts must have received exactly
    // these.
    ASSERT_EQ(one->GetId(), 1);
    ASSERT_EQ(two->GetId(), 2);
    MxDiagram* diagram = ReadDiagram(R"(<Diagram Caption="D" Id="10"><DgrRef Id="1"/><DgrRef Id="99"/><DgrRef Id="2"/></Diagram>)");
    MxDataAction& action = Updated(diagram, CommandId::DiagramRemoveLinkList);
    // The unresolved 99 gets no entry, so entry 1 stands for the third link. Using the entry as a
    // link position would remove 99 and leave 2.
    EXPECT_EQ(Captions(action), QStringList({one->GetCaption(), two->GetCaption()}));
    Run(diagram, action, 1);
    EXPECT_EQ(Links(diagram), QList<int>({1, 99}));
    // Run again from the same stale list: the entry's link is gone, nothing happens.
    Run(diagram, action, 1);
    EXPECT_EQ(Links(diagram), QList<int>({1, 99}));
    diagram->RemoveUnresolvedLinks();
    EXPECT_EQ(Links(diagram), QList<int>({1}));
}

TEST_F(DiagramNodeTest, KeepingAskesOnceAndKeepsTheWholeTree)
{
    MxDiagram* d = NewDiagram(false);
    MxDiagram* e = NewDiagram(false);
    StubChart* chart = NewChart(false);
    // The links run from d to e to the chart, all temporary, so the answer given for d has to pass
    // through e to reach the chart.
    e->AddLink(chart, true);
    d->AddLink(e, true);
    QList<int> ids;
    d->GetActionIds(ids);
    EXPECT_TRUE(ids.contains(CommandId::DiagramKeep));
    EXPECT_EQ(d->GetImageIndex(), MxDiagram::kTemporaryImage);

    // One answer is scripted, which the first Refresh uses up.
    Messages().expect(MsgAnswer::Yes);
    d->Refresh();
    EXPECT_TRUE(d->GetPersistent());
    EXPECT_TRUE(e->GetPersistent());
    EXPECT_TRUE(chart->GetPersistent());
    EXPECT_EQ(d->GetImageIndex(), MxDiagram::kKeptImage);
    EXPECT_EQ(chart->GetImageIndex(), MxChart::kKeptImage);
    d->Refresh();  // nothing scripted: a second question would fail
    ids.clear();
    d->GetActionIds(ids);
    EXPECT_FALSE(ids.contains(CommandId::DiagramKeep));
}

TEST_F(DiagramNodeTest, FilesAndPastesThatCloseACycleLoseTheClosingLink)
{
    // D1 links D2 and D2 links D1: the diagram read last drops its link.
    MxDiagram* d1 = ReadDiagram(R"(<Diagram Caption="D1" Id="1"><DgrRef Id="2"/></Diagram>)");
    MxDiagram* d2 = ReadDiagram(R"(<Diagram Caption="D2" Id="2"><DgrRef Id="1"/></Diagram>)");
    EXPECT_EQ(Links(d1), QList<int>({2}));
    EXPECT_EQ(Links(d2), QList<int>());

    // A diagram of Id 4 linking 9, pasted where ids 1..8 are taken, is
    // renumbered 9 and would link itself.
    for (int i = 0; i < 8; ++i)
        NewChart(true, others);
    // Id 4 is taken, so the node becomes 9 and its link to 9 points at itself. That shows only
    // once the new id is known, so the links have to be checked after renumbering.
    MxDiagram* pasted = ReadDiagram(R"(<Diagram Caption="P" Id="4"><DgrRef Id="9"/></Diagram>)", others);
    EXPECT_EQ(pasted->GetId(), 9);
    EXPECT_EQ(pasted->GetLinkCount(), 0);
}

TEST_F(DiagramNodeTest, ACycleForcedByAnIdTakingAFreedPlaceStaysBounded)
{
    // A cycle no check can refuse: a link to an id that a diagram takes
    // later.  Walks, keeping and the tree stop at the repeat.
    MxDiagram* d1 = ReadDiagram(R"(<Diagram Caption="D1" Id="1"><DgrRef Id="2"/></Diagram>)");
    // Made temporary so that keeping it at the end of the test is a real change that has to travel
    // along the cycle.
    d1->SetPersistent(false);
    MxDiagram* d2 = NewDiagram(false);
    // The new diagram takes the id that D1's link was waiting for, which makes that link resolve
    // without any call to AddLink.
    ASSERT_EQ(d2->GetId(), 2);
    XmlElement element("Diagram");
    d2->Save(element);
    element.appendChild("DgrRef").setIntAttribute("Id", 1);
    d2->Open(element);  // Open alone does not check members
    ASSERT_EQ(Links(d2), QList<int>({1}));
    d2->SetCaption("D2");
    EXPECT_TRUE(d1->HasLinkTo(d1));
    // Nothing matches null, so this walk goes round the whole cycle and must still end.
    EXPECT_FALSE(d1->HasLinkTo(nullptr));
    owner.take("");
    // Each of the two links is reported once, then the walk meets D1 again and stops.
    d1->NotifyLinkAdded(d2, d1);
    EXPECT_EQ(owner.take("added"), QStringList({"added D2 under D1", "added D1 under D2"}));
    // Keeping passes from D1 to D2 and finds D1 again through D2's link, where it has to stop.
    d1->SetPersistent(true);
    EXPECT_TRUE(d2->GetPersistent());
}

TEST_F(DiagramNodeTest, FreeingAChartDropsItsLinkInEveryScope)
{
    StubChart* chart = NewChart(true, items);
    // The diagram lives in a different collection from the chart, so freeing the chart must reach
    // diagrams beyond its own collection.
    auto* diagram = MxDiagram::Create<ScopedDiagram>(others, nullptr, QString(), true, QString(),
                                                     QList<AMxDynamicCollection*>{items, others});
    diagram->AddLink(chart, true);
    const int id = chart->GetId();
    chart->Free();
    EXPECT_EQ(diagram->GetLinkCount(), 0);
    // The new chart takes over the freed id. A link left behind would now resolve to this
    // unrelated chart, which is why it must be dropped when the old one is freed.
    StubChart* successor = NewChart(true, items);
    EXPECT_EQ(successor->GetId(), id);
    EXPECT_EQ(diagram->GetLinkCount(), 0);
}

}  // namespace
