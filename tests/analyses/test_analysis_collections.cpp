// The "Charts" and "Diagrams" collections of an analysis over the survey of
// AnalysisFixture.h (rows Species, columns Mesh, pages by month: March,
// April, and the total): what a run leaves in them, what the project file
// keeps, the two add commands, copy and paste, node ids, and the tabs and
// tree of the analysis window.

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "analyses/ChartCollections.h"
#include "analyses/ui/ReportWindow.h"
#include "charts/diagrams/Chart.h"
#include "charts/diagrams/IPagedView.h"
#include "charts/ui/DiagramTargetView.h"
#include "core/base/ClipboardStreams.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "tests/analyses/AnalysisChartFakes.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

bool RunChartCommand(TActionTarget& target, int id)
{
    MxDataAction action(nullptr, nullptr);
    action.SetId(id);
    bool handled = false, toChildren = false;
    target.Execute(action, handled, toChildren);
    return handled;
}

QStringList CaptionsOf(const AMxDynamicCollection& collection)
{
    QStringList captions;
    for (int i = 0; i < collection.GetCount(); ++i)
        captions << collection.GetItem(i)->GetCaption();
    return captions;
}

// The "Caption" of every child element of Tag in a saved analysis.
QStringList SavedCaptions(const QByteArray& xml, const char* tag)
{
    XmlDocument doc = XmlDocument::parse(xml);
    QStringList captions;
    if (const XmlElement* element = doc.root()->firstChild(QString::fromLatin1(tag)))
        for (const auto& child : element->children())
            if (child->tag() != QLatin1String("Cms"))
                captions << child->tag() + QLatin1Char(' ') + child->attribute(QStringLiteral("Caption"));
    return captions;
}

// The property dialog of a new chart or diagram ends with Ok or Cancel; it
// records the captions it was shown with.
struct ScriptedMemberDialog
{
    explicit ScriptedMemberDialog(bool ok)
    {
        SetNodePropertiesDialog([this, ok](AVisibleNodeComponentImpl& node, bool&) {
            shown << node.GetCaption();
            return ok;
        });
    }
    ~ScriptedMemberDialog() { SetNodePropertiesDialog({}); }
    QStringList shown;
};

QSet<int> MemberIds(const MxCatchAnalysis& a)
{
    QSet<int> ids;
    for (const AMxDynamicCollection* c :
         {static_cast<AMxDynamicCollection*>(a.GetChartManager()),
          static_cast<AMxDynamicCollection*>(a.GetDiagramManager())})
        for (int i = 0; i < c->GetCount(); ++i)
            ids.insert(c->GetItem(i)->GetId());
    return ids;
}

int MemberCount(const MxCatchAnalysis& a)
{
    return a.GetChartManager()->GetCount() + a.GetDiagramManager()->GetCount();
}

}  // namespace

TEST(AnalysisCollections, OnlyKeptMembersAreSavedAndComeBackByteEqual)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.ChartedByMonth();
    a->RunAnalysis();
    MxChartManager* charts = a->GetChartManager();
    MxDiagramManager* diagrams = a->GetDiagramManager();
    ASSERT_EQ(charts->GetCount(), 3);
    ASSERT_EQ(diagrams->GetCount(), 3);
    MxChart* kept = a->CreateAnalysisChart(charts, QStringLiteral("Kept chart"), true);
    auto* temporary = dynamic_cast<MxChart*>(charts->GetItem(0));
    ASSERT_TRUE(temporary && !temporary->GetPersistent());
    MxAnalysisDiagram* keptDiagram = MxAnalysisDiagram::Make(diagrams, QStringLiteral("Kept diagram"), true);
    keptDiagram->AddLink(kept, true);
    keptDiagram->AddLink(temporary, true);

    const QByteArray first = SurveyFixture::Saved(*a);
    EXPECT_EQ(SavedCaptions(first, "chm"), QStringList{"Chart Kept chart"});
    EXPECT_EQ(SavedCaptions(first, "dgm"), QStringList{"Diagram Kept diagram"});

    // Reopened: the kept chart and diagram, the link to the temporary chart
    // dropped.
    MxCatchAnalysis* b = f.Reread(first);
    EXPECT_EQ(CaptionsOf(*b->GetChartManager()), QStringList{"Kept chart"});
    EXPECT_EQ(CaptionsOf(*b->GetDiagramManager()), QStringList{"Kept diagram"});
    auto* reread = dynamic_cast<MxDiagram*>(b->GetDiagramManager()->GetItem(0));
    ASSERT_EQ(reread->GetLinkCount(), 1);
    EXPECT_EQ(reread->GetLink(0), dynamic_cast<IDiagramTarget*>(b->GetChartManager()->GetItem(0)));
    EXPECT_EQ(b->GetChartManager()->GetCaption(), QStringLiteral("Charts"));
    EXPECT_EQ(b->GetDiagramManager()->GetCaption(), QStringLiteral("Diagrams"));

    // That file opened and saved again is the same to the byte.
    const QByteArray second = SurveyFixture::Saved(*b);
    MxCatchAnalysis* c = f.Reread(second);
    EXPECT_EQ(SurveyFixture::Saved(*c).toStdString(), second.toStdString());
    c->Free();
    b->Free();
}

TEST(AnalysisCollections, NodeIdsAreUniqueAcrossChartsAndDiagrams)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.ChartedByMonth();
    a->RunAnalysis();
    ASSERT_EQ(MemberCount(*a), 6);
    EXPECT_EQ(MemberIds(*a).size(), 6);

    // The next run frees the temporary chart with the smallest id; the new
    // chart that takes the id is not shown by the kept diagram that linked
    // the freed one.
    auto* first = dynamic_cast<MxChart*>(a->GetChartManager()->GetItem(0));
    const int freedId = first->GetId();
    MxAnalysisDiagram* kept = MxAnalysisDiagram::Make(a->GetDiagramManager(), QStringLiteral("Kept"), true);
    kept->AddLink(first, true);
    a->RunAnalysis();
    EXPECT_EQ(MemberCount(*a), 7);
    EXPECT_EQ(MemberIds(*a).size(), 7);
    EXPECT_TRUE(a->GetChartManager()->FindById(freedId));
    EXPECT_EQ(kept->GetLinkCount(), 0);
}

TEST(AnalysisCollections, CopyAndPasteAndWhatTheCollectionsAllow)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.ChartedByMonth();
    a->RunAnalysis();
    MxChartManager* charts = a->GetChartManager();
    MxDiagramManager* diagrams = a->GetDiagramManager();
    ASSERT_EQ(MemberCount(*a), 6);
    EXPECT_FALSE(charts->CanDelete());
    EXPECT_FALSE(diagrams->CanDelete());

    SetClipboardText(QStringLiteral("nothing of ours"));
    EXPECT_FALSE(charts->CanPaste());
    EXPECT_FALSE(diagrams->CanPaste());

    MxChart* kept = a->CreateAnalysisChart(charts, QStringLiteral("Kept chart"), true);
    kept->CopyToClipboard();
    EXPECT_TRUE(charts->CanPaste());
    EXPECT_FALSE(diagrams->CanPaste());
    const QSet<int> before = MemberIds(*a);
    charts->PasteFromClipboard();
    ASSERT_EQ(charts->GetCount(), 5);
    auto* pasted = dynamic_cast<MxChart*>(charts->GetItem(4));
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(pasted->GetPersistent());
    EXPECT_FALSE(before.contains(pasted->GetId()));
    EXPECT_NE(pasted->GetCaption(), kept->GetCaption());

    diagrams->GetItem(0)->CopyToClipboard();
    EXPECT_FALSE(charts->CanPaste());
    EXPECT_TRUE(diagrams->CanPaste());
    diagrams->PasteFromClipboard();
    ASSERT_EQ(diagrams->GetCount(), 4);
    EXPECT_EQ(MemberIds(*a).size(), MemberCount(*a));
}

TEST(AnalysisCollections, AddChartAsksForADiagramOnlyAfterOk)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.ChartedByMonth();
    MxChartManager* charts = a->GetChartManager();
    MxDiagramManager* diagrams = a->GetDiagramManager();
    {
        ScriptedMemberDialog dialog(false);
        charts->AddChart();
        EXPECT_EQ(dialog.shown.size(), 1);
    }
    EXPECT_EQ(charts->GetCount(), 0);
    EXPECT_TRUE(Messages().asked().isEmpty());

    ScriptedMemberDialog dialog(true);
    Messages().expect(MsgAnswer::No);
    charts->AddChart();
    ASSERT_EQ(charts->GetCount(), 1);
    auto* chart = dynamic_cast<MxChart*>(charts->GetItem(0));
    EXPECT_TRUE(chart->GetPersistent());
    EXPECT_EQ(diagrams->GetCount(), 0);
    ASSERT_EQ(Messages().asked().size(), 1);
    const AskedQuestion& asked = Messages().asked().first();
    EXPECT_EQ(asked.text, QStringLiteral("Do you want to add a new diagram with a link to '") +
                              chart->GetCaption() + QStringLiteral("'?"));
    EXPECT_EQ(asked.kind, MsgKind::Confirmation);
    EXPECT_EQ(asked.buttons, MsgButtons::YesNo);

    // Yes: a kept diagram that links the new chart.
    Messages().expect(MsgAnswer::Yes);
    charts->AddChart();
    ASSERT_EQ(charts->GetCount(), 2);
    ASSERT_EQ(diagrams->GetCount(), 1);
    auto* diagram = dynamic_cast<MxAnalysisDiagram*>(diagrams->GetItem(0));
    ASSERT_TRUE(diagram);
    EXPECT_TRUE(diagram->GetPersistent());
    ASSERT_EQ(diagram->GetLinkCount(), 1);
    EXPECT_EQ(diagram->GetLink(0), dynamic_cast<IDiagramTarget*>(charts->GetItem(1)));
    EXPECT_EQ(MemberIds(*a).size(), 3);
}

TEST(AnalysisCollections, AddDiagramIsTitledByTheSpeciesText)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.ChartedByMonth();
    a->RunAnalysis();
    ASSERT_EQ(a->GetSpeciesText(), QStringLiteral("All species"));
    MxDiagramManager* diagrams = a->GetDiagramManager();
    {
        ScriptedMemberDialog dialog(false);
        diagrams->AddDiagram();
    }
    EXPECT_EQ(diagrams->GetCount(), 3);

    ScriptedMemberDialog dialog(true);
    diagrams->AddDiagram();
    ASSERT_EQ(diagrams->GetCount(), 4);
    auto* diagram = dynamic_cast<MxAnalysisDiagram*>(diagrams->GetItem(3));
    ASSERT_TRUE(diagram);
    EXPECT_EQ(dialog.shown, QStringList{diagram->GetCaption()});
    EXPECT_FALSE(diagram->GetCaption().isEmpty());
    EXPECT_TRUE(diagram->GetPersistent());
    EXPECT_TRUE(diagram->GetUseDefaultTitle());
    EXPECT_EQ(diagram->GetTitle(), QStringLiteral("All species"));
    EXPECT_EQ(diagram->GetDiagramParent(), static_cast<IDiagramParent*>(a));
    EXPECT_EQ(diagram->GetAnalysis(), static_cast<IMxCatchAnalysis*>(a));
    QList<int> ids;
    diagram->GetActionIds(ids);
    EXPECT_TRUE(ids.contains(CommandId::DiagramAddLinkPopup));
    EXPECT_TRUE(ids.contains(CommandId::DiagramRemoveLinkPopup));
}

TEST(AnalysisCollections, WhatAFileMayHoldInChmAndDgm)
{
    SurveyFixture f;
    // Elements other than charts and diagrams are passed over; a diagram
    // naming ids nobody has keeps none of them.
    MxCatchAnalysis* a = f.Reread(
        "<GenAnl><chm Caption=\"Charts\" Id=\"4\"><Chart Caption=\"C\" Id=\"3\"/><Note/></chm>"
        "<dgm Caption=\"Diagrams\" Id=\"5\"><Diagram Caption=\"D\" Id=\"6\">"
        "<DgrRef Id=\"3\"/><DgrRef Id=\"9\"/></Diagram></dgm></GenAnl>");
    EXPECT_EQ(CaptionsOf(*a->GetChartManager()), QStringList{"C"});
    auto* diagram = dynamic_cast<MxAnalysisDiagram*>(a->GetDiagramManager()->GetItem(0));
    ASSERT_TRUE(diagram);
    ASSERT_EQ(diagram->GetLinkCount(), 1);
    EXPECT_EQ(diagram->GetLinkId(0), 3);
    a->Free();

    // An id that is no number ends the reading, and nothing is left.
    const int before = static_cast<int>(f.owner->children().size());
    EXPECT_ANY_THROW(f.Reread("<GenAnl><chm><Chart Caption=\"C\" Id=\"x\"/></chm></GenAnl>"));
    EXPECT_EQ(static_cast<int>(f.owner->children().size()), before);
}

TEST(AnalysisCollections, TheAnalysisCommandsAddThroughTheCollections)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.ChartedByMonth();
    ScriptedMemberDialog dialog(true);
    auto run = [](TActionTarget& target, int id) {
        MxDataAction action(nullptr, nullptr);
        action.SetId(id);
        bool handled = false, toChildren = false;
        target.Execute(action, handled, toChildren);
        return handled;
    };
    EXPECT_TRUE(run(*a, CommandId::AddDiagram));
    EXPECT_EQ(a->GetDiagramManager()->GetCount(), 1);
    Messages().expect(MsgAnswer::No);
    EXPECT_TRUE(run(*a, CommandId::AddChart));
    EXPECT_EQ(a->GetChartManager()->GetCount(), 1);

    // Each collection offers its own add command first and runs it.
    for (AMxDynamicCollection* collection :
         {static_cast<AMxDynamicCollection*>(a->GetChartManager()),
          static_cast<AMxDynamicCollection*>(a->GetDiagramManager())}) {
        const int id = collection == a->GetChartManager() ? CommandId::AddChart : CommandId::AddDiagram;
        QList<int> ids;
        collection->GetActionIds(ids);
        EXPECT_TRUE(ids.contains(id));
        EXPECT_FALSE(ids.contains(CommandId::Delete));
        if (id == CommandId::AddChart)
            Messages().expect(MsgAnswer::No);
        EXPECT_TRUE(run(*collection, id));
        EXPECT_EQ(collection->GetCount(), 2);
    }
}

namespace {

// The analysis window offscreen, with its paged view's tabs.
struct AnalysisWindowCollections : ::testing::Test
{
    AnalysisWindowCollections()
    {
        InstallAnalysisViews();
        InstallDiagramTargetView();
        a = f.ChartedByMonth();
        host.setLayout(new QVBoxLayout);
        host.resize(720, 420);
        a->GetView()->SetWindow(&host);
        host.show();
        paged = dynamic_cast<IPagedView*>(a->GetView());
    }
    ~AnalysisWindowCollections() override
    {
        if (a->GetView())
            a->GetView()->SetWindow(nullptr);
        MxCatchAnalysis::SetViewFactory(nullptr);
        MxDiagram::SetViewFactory(nullptr);
    }
    QStringList Tabs() const
    {
        QStringList tabs;
        QTabWidget* pages = paged->GetPageControl();
        for (int i = 0; pages && i < pages->count(); ++i)
            tabs << pages->tabText(i);
        return tabs;
    }
    KIVTreeView* ReportTree() const
    {
        auto* report = dynamic_cast<MxReportWindow*>(ReportViewOf(*a));
        return report ? report->Tree() : nullptr;
    }

    SurveyFixture f;
    MxCatchAnalysis* a = nullptr;
    QWidget host;
    IPagedView* paged = nullptr;
};

QStringList ChildTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

TEST_F(AnalysisWindowCollections, ChartsAndDiagramsAreTabsAfterTheReport)
{
    ASSERT_TRUE(paged);
    EXPECT_EQ(Tabs(), QStringList{"Table"});
    ScriptedMemberDialog dialog(true);
    Messages().expect(MsgAnswer::Yes);
    a->GetChartManager()->AddChart();
    ASSERT_EQ(a->GetChartManager()->GetCount(), 1);
    ASSERT_EQ(a->GetDiagramManager()->GetCount(), 1);
    QPointer<MxChart> chart = dynamic_cast<MxChart*>(a->GetChartManager()->GetItem(0));
    auto* diagram = dynamic_cast<MxAnalysisDiagram*>(a->GetDiagramManager()->GetItem(0));
    EXPECT_EQ(Tabs(), (QStringList{"Table", chart->GetCaption(), diagram->GetCaption()}));

    // Renames rename the tabs; View shows the diagram's, and then it cannot
    // be viewed again.
    chart->SetCaption(QStringLiteral("Cod 2019"));
    diagram->SetCaption(QStringLiteral("Cod 2019 diagram"));
    EXPECT_EQ(Tabs(), (QStringList{"Table", "Cod 2019", "Cod 2019 diagram"}));
    EXPECT_TRUE(diagram->CanView());
    EXPECT_TRUE(RunChartCommand(*diagram, CommandId::View));
    EXPECT_EQ(paged->GetPageControl()->currentIndex(), 2);
    EXPECT_FALSE(diagram->CanView());
    EXPECT_EQ(a->GetDiagramTargetView(), dynamic_cast<IMxDiagramTargetView*>(diagram->GetView()));
    KeepPicture(host.grab(), QStringLiteral("analysis_collections_tabs.png"));

    // Delete takes the chart's tab along.
    Messages().expect(MsgAnswer::Yes);
    EXPECT_TRUE(RunChartCommand(*chart, CommandId::Delete));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chart.isNull());
    EXPECT_EQ(Tabs(), (QStringList{"Table", "Cod 2019 diagram"}));

    // The run's charts and diagrams come after it; a freed diagram takes
    // its tab along.
    a->RunAnalysis();
    ASSERT_EQ(Tabs().size(), 8);
    EXPECT_EQ(Tabs().mid(0, 4),
              (QStringList{"Table", "Cod 2019 diagram", "Mesh, No: March", "Mesh, No: March diagram"}));
    paged->SelectView(a->GetDiagramManager()->GetItem(2)->GetView());
    KeepPicture(host.grab(), QStringLiteral("analysis_collections_run.png"));
    diagram->Free();
    EXPECT_EQ(Tabs().size(), 7);
    EXPECT_FALSE(Tabs().contains(QStringLiteral("Cod 2019 diagram")));
}

// F5 with the table's tab shown works out no chart's series; its charts'
// and diagrams' tabs are there as before, and the tab shown first works
// out its chart's series, which draw what series built at the run draw.
TEST_F(AnalysisWindowCollections, AChartsSeriesAreWorkedOutWhenItsTabIsFirstShown)
{
    a->RunAnalysis();
    ASSERT_EQ(paged->GetPageControl()->currentIndex(), 0);
    EXPECT_EQ(Tabs(), (QStringList{"Table", "Mesh, No: March", "Mesh, No: March diagram", "Mesh, No: April",
                                   "Mesh, No: April diagram", "Mesh, No: Total", "Mesh, No: Total diagram"}));
    QList<MxChart*> charts;
    for (int i = 0; i < a->GetChartManager()->GetCount(); ++i)
        charts << dynamic_cast<MxChart*>(a->GetChartManager()->GetItem(i));
    ASSERT_EQ(charts.size(), 3);
    const auto built = [&] {
        QList<bool> list;
        for (MxChart* chart : charts)
            list << (chart->GetXCategorySeries() != nullptr && !chart->SeriesInvalid());
        return list;
    };
    EXPECT_EQ(built(), (QList<bool>{false, false, false}));

    // The April chart's tab, then the diagram of the total.
    paged->SelectView(charts[1]->GetView());
    QCoreApplication::processEvents();
    EXPECT_EQ(built(), (QList<bool>{false, true, false}));
    const QImage shown = DrawnPicture(*charts[1]);
    paged->SelectView(a->GetDiagramManager()->GetItem(2)->GetView());
    QCoreApplication::processEvents();
    EXPECT_EQ(built(), (QList<bool>{false, true, true}));

    // The same chart built at the run draws the same picture.
    charts[1]->UpdateSeries();
    EXPECT_EQ(DrawnPicture(*charts[1]), shown);
}

TEST_F(AnalysisWindowCollections, TheReportTreeShowsTheCollectionsAndTheLinks)
{
    a->RunAnalysis();
    ASSERT_EQ(MemberCount(*a), 6);
    KIVTreeView* tree = ReportTree();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    QTreeWidgetItem* charts = tree->topLevelItem(3);
    QTreeWidgetItem* diagrams = tree->topLevelItem(4);
    EXPECT_EQ(charts->text(0), QStringLiteral("Charts"));
    EXPECT_EQ(ChildTexts(charts),
              (QStringList{"Mesh, No: March", "Mesh, No: April", "Mesh, No: Total"}));
    EXPECT_EQ(diagrams->text(0), QStringLiteral("Diagrams"));
    EXPECT_EQ(ChildTexts(diagrams), (QStringList{"Mesh, No: March diagram", "Mesh, No: April diagram",
                                                 "Mesh, No: Total diagram"}));
    EXPECT_EQ(ChildTexts(diagrams->child(1)), QStringList{"Mesh, No: April"});
    KeepPicture(host.grab(), QStringLiteral("analysis_collections_tree.png"));

    // A diagram linking a diagram nests the other's links under it; the
    // tree follows a new link at once.
    auto* outer = dynamic_cast<MxDiagram*>(a->GetDiagramManager()->GetItem(0));
    auto* inner = dynamic_cast<MxDiagram*>(a->GetDiagramManager()->GetItem(2));
    Messages().expect(MsgAnswer::No);  // keep the temporary diagram?
    outer->AddLink(inner, false);
    QTreeWidgetItem* outerItem = diagrams->child(0);
    EXPECT_EQ(ChildTexts(outerItem), (QStringList{"Mesh, No: March", "Mesh, No: Total diagram"}));
    EXPECT_EQ(ChildTexts(outerItem->child(1)), QStringList{"Mesh, No: Total"});
    // A refill gives the same.
    a->GetView()->Refresh();
    EXPECT_EQ(ChildTexts(tree->topLevelItem(4)->child(0)),
              (QStringList{"Mesh, No: March", "Mesh, No: Total diagram"}));
    EXPECT_EQ(ChildTexts(tree->topLevelItem(4)->child(0)->child(1)), QStringList{"Mesh, No: Total"});
}

// The default charts of a run, as the recording collections see them in
// test_analysis_recalculation.cpp, here made for real.
TEST(AnalysisCollections, DefaultChartsOfARunWithADiagramEach)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.ChartedByMonth();
    a->RunAnalysis();
    MxChartManager* charts = a->GetChartManager();
    MxDiagramManager* diagrams = a->GetDiagramManager();
    const QStringList names = {"Mesh, No: March", "Mesh, No: April", "Mesh, No: Total"};
    ASSERT_EQ(CaptionsOf(*charts), names);
    ASSERT_EQ(CaptionsOf(*diagrams), (QStringList{"Mesh, No: March diagram", "Mesh, No: April diagram",
                                                 "Mesh, No: Total diagram"}));
    for (int i = 0; i < 3; ++i) {
        auto* chart = dynamic_cast<MxChart*>(charts->GetItem(i));
        auto* diagram = dynamic_cast<MxAnalysisDiagram*>(diagrams->GetItem(i));
        ASSERT_TRUE(chart && diagram);
        EXPECT_FALSE(chart->GetPersistent());
        EXPECT_FALSE(diagram->GetPersistent());
        EXPECT_TRUE(chart->GetShowTitle());
        ASSERT_EQ(diagram->GetLinkCount(), 1);
        EXPECT_EQ(diagram->GetLink(0), static_cast<IDiagramTarget*>(chart));
    }

    // A rerun gives again three and three; a kept chart, and its diagram
    // kept with it, are the run's chart and diagram of their names, with
    // two new ones beside them.
    a->RunAnalysis();
    EXPECT_EQ(CaptionsOf(*charts), names);
    EXPECT_EQ(diagrams->GetCount(), 3);
    auto* kept = dynamic_cast<MxChart*>(charts->GetItem(1));
    kept->SetPersistent(true);
    a->RunAnalysis();
    EXPECT_EQ(CaptionsOf(*charts), (QStringList{"Mesh, No: April", "Mesh, No: March", "Mesh, No: Total"}));
    EXPECT_EQ(CaptionsOf(*diagrams),
              (QStringList{"Mesh, No: April diagram", "Mesh, No: March diagram", "Mesh, No: Total diagram"}));
    EXPECT_EQ(charts->GetItem(0), kept);
    EXPECT_EQ(MemberIds(*a).size(), 6);

    // One page class: the total only, without a suffix.
    a->Axis(2)->SetTimeInterval(tiYear);
    a->RunAnalysis();
    EXPECT_EQ(CaptionsOf(*charts), (QStringList{"Mesh, No: April", "Mesh, No"}));
    EXPECT_EQ(CaptionsOf(*diagrams), (QStringList{"Mesh, No: April diagram", "Mesh, No diagram"}));
}

// A chart kept from a run, read with the project again: the next run adds
// no chart or diagram of a name that is there, and shows the kept chart in
// its diagram, a new one when the user had deleted the kept diagram.  The
// name of the kept chart differs from the run's in case only, as the
// collections tell names apart.
TEST(AnalysisCollections, AKeptChartIsTheRunsChartOfItsNameAfterTheProjectIsReopened)
{
    for (const bool diagramDeleted : {false, true}) {
        SCOPED_TRACE(diagramDeleted ? "its diagram deleted" : "its diagram kept with it");
        SurveyFixture f;
        MxCatchAnalysis* a = f.ChartedByMonth();
        a->RunAnalysis();
        auto* chart = dynamic_cast<MxChart*>(a->GetChartManager()->GetItem(1));
        ASSERT_NE(chart, nullptr);
        chart->SetPersistent(true);
        chart->SetCaption(QStringLiteral("Mesh, no: April"));
        if (diagramDeleted) {
            a->GetDiagramManager()->GetItem(1)->Free();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        MxCatchAnalysis* b = f.Reread(SurveyFixture::Saved(*a));
        b->RunAnalysis();
        MxChartManager* charts = b->GetChartManager();
        MxDiagramManager* diagrams = b->GetDiagramManager();
        const QStringList keptFirst = diagramDeleted
                                          ? QStringList{"Mesh, No: March diagram", "Mesh, No: April diagram",
                                                        "Mesh, No: Total diagram"}
                                          : QStringList{"Mesh, No: April diagram", "Mesh, No: March diagram",
                                                        "Mesh, No: Total diagram"};
        EXPECT_EQ(CaptionsOf(*charts), (QStringList{"Mesh, no: April", "Mesh, No: March", "Mesh, No: Total"}));
        EXPECT_EQ(CaptionsOf(*diagrams), keptFirst);
        auto* keptChart = dynamic_cast<MxChart*>(charts->GetItem(0));
        ASSERT_NE(keptChart, nullptr);
        EXPECT_TRUE(keptChart->GetPersistent());
        auto* diagram = dynamic_cast<MxDiagram*>(diagrams->GetItem(keptFirst.indexOf("Mesh, No: April diagram")));
        ASSERT_NE(diagram, nullptr);
        EXPECT_EQ(diagram->GetPersistent(), !diagramDeleted);
        ASSERT_EQ(diagram->GetLinkCount(), 1);
        EXPECT_EQ(diagram->GetLink(0), static_cast<IDiagramTarget*>(keptChart));
        // A second run changes nothing.
        b->RunAnalysis();
        EXPECT_EQ(CaptionsOf(*charts).size(), 3);
        EXPECT_EQ(CaptionsOf(*diagrams).size(), 3);
        b->Free();
    }
}

}  // namespace

namespace {


// A chart "Cod 2019" linked by two diagrams, and a third diagram that does
// not link it; the diagrams are kept when the chart is.
struct LinkedChartCase
{
    explicit LinkedChartCase(SurveyFixture& f, bool kept)
    {
        a = f.ChartedByMonth();
        chart = a->CreateAnalysisChart(a->GetChartManager(), QStringLiteral("Cod 2019"), kept);
        for (const char* caption : {"First", "Second", "Other"})
            diagrams << MxAnalysisDiagram::Make(a->GetDiagramManager(), QString::fromLatin1(caption), kept);
        diagrams[0]->AddLink(chart, true);
        diagrams[1]->AddLink(chart, true);
    }
    MxCatchAnalysis* a = nullptr;
    QPointer<MxChart> chart;
    QList<MxAnalysisDiagram*> diagrams;
};

}  // namespace

TEST(AnalysisChartInCollection, DeleteAsksOnceAndUnlinksEveryDiagramFirst)
{
    SurveyFixture f;
    LinkedChartCase c(f, true);
    const QString question =
        QStringLiteral("Cod 2019 will be deleted from Charts.\r\nDo you want to continue?");

    // No: nothing changes.
    Messages().expect(MsgAnswer::No);
    EXPECT_TRUE(RunChartCommand(*c.chart, CommandId::Delete));
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().first().text, question);
    EXPECT_EQ(Messages().asked().first().kind, MsgKind::Warning);
    EXPECT_EQ(Messages().asked().first().buttons, MsgButtons::YesNo);
    EXPECT_EQ(c.a->GetChartManager()->GetCount(), 1);
    EXPECT_EQ(c.diagrams[0]->GetLinkCount(), 1);

    // Yes: both links go, then the chart (after the event loop turns).
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Yes);
    EXPECT_TRUE(RunChartCommand(*c.chart, CommandId::Delete));
    EXPECT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(c.diagrams[0]->GetLinkCount(), 0);
    EXPECT_EQ(c.diagrams[1]->GetLinkCount(), 0);
    EXPECT_EQ(c.a->GetChartManager()->GetCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.chart.isNull());
}

TEST(AnalysisChartInCollection, ATemporaryChartIsNotDeleted)
{
    SurveyFixture f;
    LinkedChartCase c(f, false);
    EXPECT_TRUE(RunChartCommand(*c.chart, CommandId::Delete));
    EXPECT_TRUE(Messages().asked().isEmpty());
    EXPECT_EQ(c.a->GetChartManager()->GetCount(), 1);
    EXPECT_EQ(c.diagrams[0]->GetLinkCount(), 1);
}

TEST(AnalysisChartInCollection, KeepingAChartKeepsTheDiagramsThatLinkIt)
{
    SurveyFixture f;
    LinkedChartCase c(f, false);
    c.chart->SetPersistent(true);
    EXPECT_TRUE(c.diagrams[0]->GetPersistent());
    EXPECT_TRUE(c.diagrams[1]->GetPersistent());
    EXPECT_FALSE(c.diagrams[2]->GetPersistent());
    // Back to temporary keeps nothing else and lets nothing go.
    c.chart->SetPersistent(false);
    EXPECT_TRUE(c.diagrams[0]->GetPersistent());
}
