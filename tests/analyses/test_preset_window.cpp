// A preset kind inserted from the "Analysis" node of Morvex2's window,
// offscreen: it comes last, preset, with its window open, and F5 draws its
// figure on a page of that window.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include "analyses/AnalysisManager.h"
#include "analyses/AxisInfo.h"
#include "analyses/CPUEAnalysis.h"
#include "analyses/ChartCollections.h"
#include "analyses/ReportVariable.h"
#include "analyses/ui/AnalysisInstall.h"
#include "charts/ui/DiagramTargetView.h"
#include "charts/ui/PagedView.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// Installs the analyses for the life of one test. The view factory is static, so it is emptied at
// the end and does not carry over into later tests of the program.
struct PresetKindsInstalled
{
    PresetKindsInstalled() { InstallAnalyses(); }
    ~PresetKindsInstalled()
    {
        UninstallAnalysisManager();
        MxCatchAnalysis::SetViewFactory({});
    }
};

// The installing base comes first, so the analyses are there before the window and its project are
// built, and go after them.
class PresetWindowTest : public PresetKindsInstalled, public TableWindowTest
{
protected:
    MxAnalysisManager* Manager() const
    {
        return dynamic_cast<MxAnalysisManager*>(Project()->GetAnalysisManager());
    }
    // Runs the entry of the insert list (4050) with that caption.
    void Insert(const QString& caption)
    {
        MxDataAction& insert = *form.ActionManager().FindAction(CommandId::AnalysisList);
        bool handled = false;
        bool toChildren = true;
        // Update fills the action's list of entries, so it has to run before a caption can be
        // searched for; Execute then runs the entry whose index is set.
        Manager()->Update(insert, handled, toChildren);
        int index = -1;
        for (size_t i = 0; i < insert.DynamicItems().size(); ++i)
            if (insert.DynamicItems()[i].Caption == caption)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0) << caption.toStdString();
        insert.SetDynamicIndex(index);
        // Reset because Update may have set it: only then does the check below show that Execute
        // took the command.
        handled = false;
        Manager()->Execute(insert, handled, toChildren);
        EXPECT_TRUE(handled);
        QApplication::processEvents();
    }
};


TEST_F(PresetWindowTest, ACatchRateKindInsertedFromTheListComesLastPresetWithItsWindow)
{
    AppendRecords(*Table(QStringLiteral("Data")),
                  {"Date", "Station", "Gear", "Mesh", "Relative effort", "Species", "Number", "Weight"},
                  {{"01/06/2007", "1", "N", "50", "100", "5", "10", "1200"},
                   {"01/06/2007", "1", "N", "50", "100", "9", "4", "300"},
                   {"01/06/2007", "2", "N", "50", "100", "5", "6", "900"},
                   {"01/06/2007", "2", "N", "50", "100", "9", "1", "50"},
                   {"01/06/2007", "3", "N", "50", "100", "5", "14", "2000"},
                   {"01/06/2007", "3", "N", "50", "100", "9", "3", "200"}});
    // A general analysis goes in first, so that "comes last" can be seen: the rates must be item 1
    // of 2, yet their caption is numbered 1.
    Insert(QStringLiteral("General analysis"));
    Insert(QStringLiteral("Catch rates (CPUE) by species"));
    ASSERT_EQ(Manager()->GetCount(), 2);
    auto* rates = dynamic_cast<MxCPUEBySpeciesAnalysis*>(Manager()->GetItem(1));
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->GetCaption(), "Catch rates (CPUE) by species 1");
    EXPECT_EQ(rates->Axis(1)->GetVariableCount(), 8);
    EXPECT_EQ(rates->GetStd(), MxCatchAnalysis::StdRelativeEffort);
    ASSERT_NE(rates->GetView(), nullptr);
    EXPECT_EQ(form.MdiArea()->subWindowList().size(), 2);

    // Without a second window value() gives null, and the test goes on without activating one.
    if (QMdiSubWindow* window = form.MdiArea()->subWindowList().value(1)) {
        form.MdiArea()->setActiveSubWindow(window);
        window->showMaximized();
    }
    QApplication::processEvents();
    // The command goes through the main form, so the analysis's window was made the active one
    // before.
    form.ExecuteCommand(CommandId::RunAnalysis);
    QApplication::processEvents();
    ASSERT_EQ(rates->GetChartManager()->GetCount(), 1);
    EXPECT_EQ(rates->GetChartManager()->GetItem(0)->GetCaption(), "CPUE");
    KeepPicture(form.grab(), QStringLiteral("presets_cpue_window.png"));
    rates->GetChartManager()->GetItem(0)->ShowView();
    QApplication::processEvents();
    KeepPicture(form.grab(), QStringLiteral("presets_cpue_window_chart.png"));

    // Saved and read back as the same kind, not preset again.
    session->SaveProjectFile();
    const QString file = path(QStringLiteral("Lake.mx2"));
    EXPECT_TRUE(ReadAll(file).contains("<CPUESpecAnl "));
    // The pointer to the first analysis is not used from here on: the project it belonged to is
    // released, and the analysis is fetched again from the loaded one.
    session->ReleaseProject();
    session->LoadFile(file);
    ASSERT_EQ(Manager()->GetCount(), 2);
    auto* reopened = dynamic_cast<MxCPUEBySpeciesAnalysis*>(Manager()->GetItem(1));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Axis(1)->GetVariableCount(), 8);
    // Position 4 follows No, %, W and %.
    EXPECT_EQ(reopened->Axis(1)->Variable(4)->GetCaption(), "CPUE-N");
}

// Showing a chart's tab draws its picture once: the tab switch, the page
// laid out at its size and the focus coming to the window each asked for
// a drawing of their own, and a large length-frequency figure took seconds
// each time.
TEST_F(PresetWindowTest, ShowingAChartTabDrawsItsPictureOnce)
{
    // 24 fish records over 4 stations, 6 each, with the mesh alternating between 60 and 50. For i
    // = 13: station 1 + 13 / 6 = 3, mesh 50, number 1 + 3 = 4, length 100 + 10 * 5 = 150.
    QList<QStringList> rows;
    for (int i = 0; i < 24; ++i)
        rows.append({QStringLiteral("01/06/2007"), QString::number(1 + i / 6), "N", i % 2 ? "50" : "60", "100", "5",
                     QString::number(1 + i % 5), QString::number(100 + 10 * (i % 8)), "300"});
    AppendRecords(*Table(QStringLiteral("Data")),
                  {"Date", "Station", "Gear", "Mesh", "Relative effort", "Species", "Number", "Length", "Weight"},
                  rows);
    Insert(QStringLiteral("Length by gear"));
    auto* analysis = dynamic_cast<MxCatchAnalysis*>(Manager()->GetItem(0));
    ASSERT_NE(analysis, nullptr);
    QMdiSubWindow* window = form.MdiArea()->subWindowList().value(0);
    ASSERT_NE(window, nullptr);
    form.MdiArea()->setActiveSubWindow(window);
    QApplication::processEvents();
    form.ExecuteCommand(CommandId::RunAnalysis);
    QApplication::processEvents();
    auto* paged = dynamic_cast<PagedView*>(analysis->GetView());
    ASSERT_NE(paged, nullptr);
    QTabWidget* tabs = paged->GetPageControl();
    ASSERT_GE(tabs->count(), 2);
    QList<MxDiagramTargetView*> charts;
    // Views that are no charts are kept as null, so that a position in this list is also the
    // position of the tab.
    for (int i = 0; i < paged->GetViewCount(); ++i)
        charts << dynamic_cast<MxDiagramTargetView*>(paged->GetView(i));
    ASSERT_NE(charts.value(1), nullptr) << tabs->tabText(1).toStdString();

    // Each chart tab, the first time and again, with the window resized
    // between (the page is laid out anew at its next showing).
    for (const QSize size : {QSize(), QSize(700, 450), QSize()}) {
        if (size.isValid())
            window->resize(size);
        for (int tab = 1; tab < tabs->count(); ++tab) {
            if (!charts.value(tab))
                continue;
            // Going back to the first tab and letting the events run finishes pending drawings
            // before the count is taken.
            tabs->setCurrentIndex(0);
            QApplication::processEvents();
            const int before = charts.at(tab)->DrawCount();
            // A real click, unlike setCurrentIndex, also brings the focus along, one of the causes
            // of a repeated drawing.
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
            ASSERT_EQ(tabs->currentIndex(), tab);
            QApplication::processEvents();
            // Exactly one: 0 would mean the showing drew nothing, 2 that a second request got
            // through.
            EXPECT_EQ(charts.at(tab)->DrawCount() - before, 1) << tabs->tabText(tab).toStdString();
            // The single drawing must already have the final size of the page, not one from before
            // the layout.
            EXPECT_EQ(charts.at(tab)->Picture().size(), charts.at(tab)->ScrollBox()->viewport()->size());
        }
    }
}

}  // namespace
