// A preset kind inserted from the "Analysis" node of Morvex2's window,
// offscreen: it comes last, preset, with its window open, and F5 draws its
// figure on a page of that window.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "analyses/AnalysisManager.h"
#include "analyses/AxisInfo.h"
#include "analyses/CPUEAnalysis.h"
#include "analyses/ChartCollections.h"
#include "analyses/ReportVariable.h"
#include "analyses/ui/AnalysisInstall.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/support/TestPictures.h"

namespace {

struct PresetKindsInstalled
{
    PresetKindsInstalled() { InstallAnalyses(); }
    ~PresetKindsInstalled()
    {
        UninstallAnalysisManager();
        MxCatchAnalysis::SetViewFactory({});
    }
};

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
        Manager()->Update(insert, handled, toChildren);
        int index = -1;
        for (size_t i = 0; i < insert.DynamicItems().size(); ++i)
            if (insert.DynamicItems()[i].Caption == caption)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0) << caption.toStdString();
        insert.SetDynamicIndex(index);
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

    if (QMdiSubWindow* window = form.MdiArea()->subWindowList().value(1)) {
        form.MdiArea()->setActiveSubWindow(window);
        window->showMaximized();
    }
    QApplication::processEvents();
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
    session->ReleaseProject();
    session->LoadFile(file);
    ASSERT_EQ(Manager()->GetCount(), 2);
    auto* reopened = dynamic_cast<MxCPUEBySpeciesAnalysis*>(Manager()->GetItem(1));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Axis(1)->GetVariableCount(), 8);
    EXPECT_EQ(reopened->Axis(1)->Variable(4)->GetCaption(), "CPUE-N");
}

}  // namespace
