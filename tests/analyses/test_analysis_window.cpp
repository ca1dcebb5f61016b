// Morvex2's main window with the analyses installed, offscreen: an analysis
// inserted from the "Analysis" node opens its window, runs (F5), is saved
// with the project and comes back when the project is opened again.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidgetItemIterator>

#include "analyses/Analysis.h"
#include "analyses/AnalysisManager.h"
#include "analyses/AxisInfo.h"
#include "analyses/LeWeRelAnalysis.h"
#include "analyses/ui/AnalysisInstall.h"
#include "analyses/ui/ReportWindow.h"
#include "charts/table/GroupTable.h"
#include "core/ui/KIVTreeView.h"
#include "tests/analyses/VarIdSupport.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// Ties the installed analyses to the lifetime of one fixture: the constructor installs them and
// the destructor takes them out again, so they do not stay registered for other tests in the same
// process.
struct AnalysesInstalled
{
    AnalysesInstalled() { InstallAnalyses(); }
    ~AnalysesInstalled()
    {
        UninstallAnalysisManager();
        // An empty maker and, below, an empty view factory take the place of the installed ones.
        MxAnalysisManager::RegisterKindMaker(MxLeWeRelAnalysis::kKind, {});
        MxCatchAnalysis::SetViewFactory({});
    }
};

// The order of the bases matters. C++ constructs them left to right and destroys them in reverse,
// so the analyses are installed before the window fixture is built and are taken out only after it
// is gone.
class AnalysisWindowTest : public AnalysesInstalled, public TableWindowTest
{
protected:
    // Asks the project anew on each call, because the test releases one project and loads another.
    // The result is null when the project's manager is of another type, so callers assert it
    // first.
    MxAnalysisManager* Manager() const
    {
        return dynamic_cast<MxAnalysisManager*>(Project()->GetAnalysisManager());
    }
    // Collects the first-column text of the tree's nodes at every depth, since the iterator walks
    // the whole tree and yields null at its end.
    QStringList TreeCaptions() const
    {
        QStringList captions;
        for (QTreeWidgetItemIterator it(form.NodeTree()); *it; ++it)
            captions << (*it)->text(0);
        return captions;
    }
};

// Builds the key for the number of individuals. The same key adds the variable to the pages axis
// and reads the cells after the run, so both uses must come from here.
MxVarId NumberKey()
{
    MxVarId v;
    MakeVarId(vkIndividuals, msSum, cbNone, 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr, v);
    return v;
}


TEST_F(AnalysisWindowTest, AnAnalysisInsertedFromTheAnalysisNodeRunsAndComesBackWithTheProject)
{
    // In the records species 9 stands before 7 and occurs twice in the second sample, so the
    // checks below need classes that are sorted and records that are added up.
    MxDBTable* data = Table(QStringLiteral("Data"));
    // Two samples of one gear.
    AppendRecords(*data, {"Date", "Station", "Gear", "Mesh", "Relative effort", "Species", "Number"},
                  {{"01/06/2007", "1", "N", "50", "1", "5", "1"},
                   {"01/06/2007", "1", "N", "50", "1", "9", "4"},
                   {"01/06/2007", "1", "N", "50", "1", "7", "3"},
                   {"02/06/2007", "2", "N", "50", "1", "5", "2"},
                   {"02/06/2007", "2", "N", "50", "1", "9", "1"},
                   {"02/06/2007", "2", "N", "50", "1", "9", "1"}});
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(TreeCaptions().contains(QStringLiteral("Analysis")));

    // "Insert analysis..." on the node: the list, then its first entry.
    MxDataAction& insert = *form.ActionManager().FindAction(CommandId::AnalysisList);
    bool handled = false;
    bool toChildren = true;
    Manager()->Update(insert, handled, toChildren);
    ASSERT_FALSE(insert.DynamicItems().empty());
    EXPECT_EQ(insert.DynamicItems()[0].Caption, "General analysis");
    // The dynamic index picks the entry Execute acts on. The list was asserted non-empty above, so
    // entry 0 exists.
    insert.SetDynamicIndex(0);
    handled = false;
    Manager()->Execute(insert, handled, toChildren);
    ASSERT_EQ(Manager()->GetCount(), 1);
    auto* analysis = qobject_cast<MxCatchAnalysis*>(Manager()->GetItem(0));
    ASSERT_NE(analysis, nullptr);
    QApplication::processEvents();
    ASSERT_NE(analysis->GetView(), nullptr);
    EXPECT_EQ(form.MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(TreeCaptions().contains(QStringLiteral("General analysis 1")));

    // Rows by species, columns by station, the number of individuals on
    // the pages; F5.
    analysis->Axis(0)->SetGroupField(data->FindColumnByCaption(QStringLiteral("Species"))->GetField());
    analysis->Axis(1)->SetGroupField(data->FindColumnByCaption(QStringLiteral("Station"))->GetField());
    analysis->Axis(2)->AddVariable(NumberKey(), QString(), false);
    // value(0) gives null for an empty list, hence the test. The run command below goes to the
    // form and not to the analysis, so the analysis window is made active first.
    if (QMdiSubWindow* window = form.MdiArea()->subWindowList().value(0)) {
        form.MdiArea()->setActiveSubWindow(window);
        window->showMaximized();
    }
    QApplication::processEvents();
    form.ExecuteCommand(CommandId::RunAnalysis);
    QApplication::processEvents();
    const MxGroupTable& table = *analysis->GetGroupTable();
    ASSERT_EQ(table.Axis(0).Count(), 3);
    // The numbers summed by hand: species 5 1 + 2, 7 3, 9 4 + 1 + 1.
    const QStringList species = {"5", "7", "9"};
    const double fish[] = {3, 3, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.Axis(0).Key(i), species[i]);
        // Column -1 is the total over both stations: species 9 has 4 at station 1 and 1 + 1 at
        // station 2, which makes 6. Small whole numbers are exact in a double, so plain equality
        // is enough.
        EXPECT_EQ(table.CellValue(2, -1, i, -1, NumberKey()), fish[i]) << i;
    }
    KeepPicture(form.grab(), QStringLiteral("amanager_analysis_window.png"));

    // The view list opens the same window.
    MxDataAction& views = *form.ActionManager().FindAction(CommandId::ViewAnalysisList);
    form.ActionManager().UpdateActionItem(views, &form.DefaultTarget());
    ASSERT_EQ(views.DynamicItems().size(), 1u);
    EXPECT_EQ(views.DynamicItems()[0].Caption, "General analysis 1");
    analysis->ShowWindow(false);
    QApplication::processEvents();
    // Must hold before the menu entry runs, or the check after it would pass without the entry
    // having done anything.
    ASSERT_FALSE(analysis->HasWindow());
    // The menu entry of the first analysis.
    const TActionControlInfo entry{TargetRef(&form.DefaultTarget()), &views, 0};
    form.ActionManager().ExecuteEntry(entry, false);
    QApplication::processEvents();
    EXPECT_TRUE(analysis->HasWindow());
    EXPECT_EQ(views.Id(), CommandId::ViewAnalysisList);

    session->SaveProjectFile();
    const QString file = path(QStringLiteral("Lake.mx2"));
    // Keeps the bytes of the first save as the reference for the last check of the test.
    const QByteArray saved = ReadAll(file);
    EXPECT_TRUE(saved.contains("<CatAnl "));
    // From here on the test no longer uses analysis or table, which came from the project released
    // here. It reads the loaded project's items through Manager().
    session->ReleaseProject();
    session->LoadFile(file);
    ASSERT_NE(Manager(), nullptr);
    ASSERT_EQ(Manager()->GetCount(), 1);
    auto* reopened = qobject_cast<MxCatchAnalysis*>(Manager()->GetItem(0));
    EXPECT_EQ(reopened->GetCaption(), "General analysis 1");
    EXPECT_EQ(reopened->Axis(2)->GetVariableCount(), 1);
    session->SaveProjectFile();
    // Saving the reopened project must give the same bytes, so a setting lost or changed on
    // loading shows up even when no check above names it.
    EXPECT_EQ(ReadAll(file), saved);
}

}  // namespace
