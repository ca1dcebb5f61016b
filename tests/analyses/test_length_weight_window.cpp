// The length-weight analysis in Morvex2's main window, offscreen: its
// window shows the two diagrams as pages, F5 draws them, and the
// "Length/Weight" page sets the restrictions and the outlier deviation.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include "analyses/AnalysisManager.h"
#include "core/base/Error.h"
#include "analyses/LeWeRelAnalysis.h"
#include "analyses/LengthWeightCharts.h"
#include "analyses/ui/AnalysisInstall.h"
#include "analyses/ui/LengthWeightFrame.h"
#include "charts/diagrams/IPagedView.h"
#include "core/base/LocaleSettings.h"
#include "core/store/Units.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// Holds what must exist before the window and be taken down after it. As the first base of the
// fixture, its constructor runs before that of TableWindowTest and its destructor after, so the
// analyses are installed for the whole life of the form and project. The coefficients are reset at
// both ends because they outlive a single test: a run in one test would otherwise leave its result
// for the next.
struct LengthWeightAnalysesInstalled
{
    LengthWeightAnalysesInstalled()
    {
        ResetLengthWeightCoefficients();
        InstallAnalyses();
    }
    ~LengthWeightAnalysesInstalled()
    {
        UninstallAnalysisManager();
        // The other tests see only the kinds they register themselves.
        MxAnalysisManager::RegisterKindMaker(MxLeWeRelAnalysis::kKind, {});
        MxCatchAnalysis::SetViewFactory({});
        ResetLengthWeightCoefficients();
    }
};

class LengthWeightWindowTest : public LengthWeightAnalysesInstalled, public TableWindowTest
{
protected:
    // Both bases are complete here and both members are initialised before the body runs, so the
    // body can already use the project's tables and kColumns.
    LengthWeightWindowTest() : locale(QStringLiteral("en_US"))
    {
        MxDBTable* data = Table(QStringLiteral("Data"));
        IMxDBColumn* length = data->FindColumnByCaption(QStringLiteral("Length"));
        // The lengths below, 10 to 30, are meant in cm. With grams, 100 * W / L^3 then gives about
        // 1.0 to 1.2 for the first five fish (10 cm, 12 g: 1.2), while the sixth, 20 cm and 300 g,
        // gives 3.75 and stands out.
        length->SetUnit(FindUnit(length->GetUnits(), QStringLiteral("cm")));
        AppendRecords(*Table(QStringLiteral("Species")), {"Species Id", "Latin name"}, {{"12", "Alpha alpha"}});
        // Six records have Number 1 and the last has Number 3. The point counts expected in the
        // tests rest on this split, so a row added here changes them.
        AppendRecords(*data, kColumns,
                      {{"01/06/2007", "1", "GN", "50", "1", "12", "1", "10", "12", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "12", "1", "15", "40", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "12", "1", "20", "85", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "12", "1", "25", "170", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "12", "1", "30", "280", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "12", "1", "20", "300", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "12", "3", "12", "30", "0"}});
    }
    // Null if the project's manager is of another type.
    MxAnalysisManager* Manager() const
    {
        return dynamic_cast<MxAnalysisManager*>(Project()->GetAnalysisManager());
    }
    // Adds one record with Number 1, which passes the "Number = 1" restriction. It does not run
    // the analysis, so the points stay as they are until the next run.
    void AddFish(const QString& length, const QString& weight)
    {
        AppendRecords(*Table(QStringLiteral("Data")), kColumns,
                      {{"01/06/2007", "1", "GN", "50", "1", "12", "1", length, weight, "0"}});
    }

    // The order must match the values in each record row, which are given by position.
    const QStringList kColumns = {"Date", "Station", "Gear", "Mesh", "Relative effort", "Species",
                                  "Number", "Length", "Weight", "Rank"};
    ScopedLocaleSettings locale;
};


TEST_F(LengthWeightWindowTest, TheWindowShowsBothDiagramsAndTheirPictures)
{
    ASSERT_NE(Manager(), nullptr);
    auto* analysis = qobject_cast<MxLeWeRelAnalysis*>(Manager()->CreateAnalysisOfKind(10, nullptr));
    ASSERT_NE(analysis, nullptr);
    QApplication::processEvents();
    auto* paged = dynamic_cast<IPagedView*>(analysis->GetView());
    ASSERT_NE(paged, nullptr);
    ASSERT_NE(paged->GetPageControl(), nullptr);
    QStringList tabs;
    for (int i = 0; i < paged->GetPageControl()->count(); ++i)
        tabs << paged->GetPageControl()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Length Weight", "Fulton"}));

    // value(0) gives null for an empty list, so without a subwindow this step is skipped rather
    // than failing the test.
    if (QMdiSubWindow* window = form.MdiArea()->subWindowList().value(0)) {
        form.MdiArea()->setActiveSubWindow(window);
        window->showMaximized();
    }
    QApplication::processEvents();
    // The run goes through the main window's command here, where the next test calls RunAnalysis
    // directly.
    form.ExecuteCommand(CommandId::RunAnalysis);
    QApplication::processEvents();
    // Seven records less the one with Number 3, which the default restriction leaves out.
    EXPECT_EQ(analysis->Points().Count(), 6u);
    EXPECT_TRUE(LengthWeightCoefficients().Available);
    KeepPicture(form.grab(), QStringLiteral("lengthweight_weight.png"));
    paged->SelectView(analysis->ConditionDiagram()->GetView());
    QApplication::processEvents();
    KeepPicture(form.grab(), QStringLiteral("lengthweight_fulton.png"));
}

TEST_F(LengthWeightWindowTest, ThePageRerunsOnlyForChangedRestrictions)
{
    auto* analysis = qobject_cast<MxLeWeRelAnalysis*>(Manager()->CreateAnalysisOfKind(10, nullptr));
    ASSERT_NE(analysis, nullptr);
    analysis->RunAnalysis();
    ASSERT_EQ(analysis->Points().Count(), 6u);

    // The property dialog's third page is this one.
    QWidget host;
    // This frame only proves which type page index 2 gives. The edits below go to a separate page
    // object working on the same analysis.
    EXPECT_NE(qobject_cast<TfrmLengthWeight*>(analysis->CreateFrame(&host, 2)), nullptr);
    TfrmLengthWeight page(nullptr, *analysis);
    EXPECT_EQ(page.DeviationEdit()->text(), "20");
    EXPECT_FALSE(page.LengthBox()->isEnabled());
    EXPECT_FALSE(page.WeightBox()->isEnabled());
    EXPECT_TRUE(page.LengthBox()->isChecked());
    EXPECT_TRUE(page.NumberBox()->isChecked());
    page.resize(433, 300);
    KeepPicture(page.grab(), QStringLiteral("lengthweight_page.png"));

    // Only the deviation: no new run (the fish added now stays out), but
    // the weight diagram's key names the new value.
    AddFish(QStringLiteral("28"), QStringLiteral("220"));
    page.DeviationEdit()->setText(QStringLiteral("25"));
    page.Apply();
    // The added fish has Number 1, so a new run would have given 7 points.
    EXPECT_EQ(analysis->Points().Count(), 6u);
    EXPECT_EQ(analysis->GetOutlierDeviation(), 25);
    EXPECT_EQ(analysis->WeightDiagram()->GetSubtitle2(),
              " = possible outliers (>25.0% deviation between expected and observed length)");

    // "Number = 1" off: a new run with the three fish of 30 g and the new one.
    page.NumberBox()->setChecked(false);
    page.Apply();
    EXPECT_FALSE(analysis->GetNumberIsOne());
    // The six first points, the record with Number 3 as a single point, and the fish added above:
    // 6 + 1 + 1 = 8.
    EXPECT_EQ(analysis->Points().Count(), 8u);

    // A deviation that is no number is refused: nothing is stored, never
    // a 0 that would make every fish an outlier, and nothing runs.
    page.DeviationEdit()->setText(QStringLiteral("abc"));
    // A valid change is made beside the invalid one, to show that Apply stores neither. Had the
    // restriction been stored and run, the count would drop to 7.
    page.NumberBox()->setChecked(true);
    EXPECT_THROW(page.Apply(), EConvertError);
    EXPECT_EQ(analysis->GetOutlierDeviation(), 25);
    EXPECT_FALSE(analysis->GetNumberIsOne());
    EXPECT_EQ(analysis->Points().Count(), 8u);
}

}  // namespace
