// The "Chart type setup" page of an analysis chart and the "Axis" page of
// its axes, driven offscreen on a run analysis: rows by Species (not
// ordered), columns by Mesh (50, 60), pages by month (March, April), the
// columns axis holding the number of individuals ("No") and "Weight".
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/ui/AnalysisChartAxisFrame.h"
#include "analyses/ui/AnalysisChartFrame.h"
#include "analyses/ui/AnalysisChartPages.h"
#include "charts/diagrams/AnalysisSeries.h"
#include "charts/ui/ChartPages.h"
#include "core/base/Error.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/PageControls.h"

namespace {

// The cast is to a reference, so a series that is no MxMetaSeries throws std::bad_cast and fails
// the test there instead of handing a null on to the colour comparisons. The series itself must
// not be null.
IGraphLayout* LayoutOf(AMxMetaSeries* series)
{
    return dynamic_cast<MxMetaSeries&>(*series).GetLayout();
}

// Acts as a user's choice: Qt emits activated for the user but not for setCurrentIndex, so it is
// emitted by hand. It is also sent when the index is already the current one, which a test below
// uses to make a page work out its lists again.
void Choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The chart collection of the analysis as the chart sees it.
class StandInChartCollection : public TestCollection, public IMxAnalysisChartCollection
{
public:
    MxCatchAnalysis* GetCollectionAnalysis() const override { return analysis; }
    QString GetCollectionCaption() const override { return GetCaption(); }
    AMxDynamicCollection* GetChartCollection() const override { return const_cast<StandInChartCollection*>(this); }
    AMxDynamicCollection* GetDiagramCollection() const override { return diagrams; }
    QList<IDiagram*> GetLinkingDiagrams(const IDiagramTarget*) const override { return {}; }

    // Both pointers stay null until the fixture sets them, and this class frees neither.
    MxCatchAnalysis* analysis = nullptr;
    TestCollection* diagrams = nullptr;
};

// Each test gets a new survey, run analysis and empty chart. Pages are built inside the tests,
// after the chart has been given the state they should read.
class AnalysisChartPages : public testing::Test
{
protected:
    AnalysisChartPages()
    {
        // A fixture is built per test, so these installers are called repeatedly within one
        // process.
        InstallNodeWidgets();
        InstallChartPages();
        InstallAnalysisChartPages();
        MxCatchAnalysis* a = f.NewAnalysis();
        a->Axis(0)->SetGroupField(f.Field("Species"));
        a->Axis(1)->SetGroupField(f.Field("Mesh"));
        a->Axis(2)->SetGroupField(f.Field("Date"));
        a->Axis(2)->SetTimeInterval(tiMonth);
        // Both variables are added before the run so that its table holds them. They sit on axis
        // 1, which is the axis number AddSeries passes on.
        individuals = a->Axis(1)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
        weight = a->Axis(1)->AddVariable(Key(vkWeight, msSum), QString(), false);
        a->RunAnalysis();
        diagrams = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Diagrams"});
        charts = CreateNode<StandInChartCollection>({.Owner = &owner, .Caption = "Charts"});
        // The links are set before the chart is created in this collection, so a chart asking for
        // its analysis or diagrams does not get null.
        charts->analysis = a;
        charts->diagrams = diagrams;
        chart = MxAnalysisChart::Create(charts, nullptr, QStringLiteral("Cod"), true);
    }
    ~AnalysisChartPages() override
    {
        // The charts go first because their collection still points at the diagrams. The owner and
        // the survey are members and are destroyed after this body, so both outlive the two
        // collections.
        charts->Free();
        diagrams->Free();
    }

    // A meta-series of a variable (total of rows and columns, page class
    // Page) on axis 0.
    AMxMetaSeries* AddSeries(MxReportVariable* variable, int page, int number)
    {
        // Works for variables of the columns axis, because the 1 is fixed. Page 0 is March and
        // page 1 April; the number decides the palette colours, as the test of Apply shows.
        return chart->AnalysisAxis(0)->AddSeries(1, variable->GetNodeId(), page, variable->GetCaption(), number);
    }

    SurveyFixture f;
    FakeNodeOwner owner;
    TestCollection* diagrams = nullptr;
    StandInChartCollection* charts = nullptr;
    MxAnalysisChart* chart = nullptr;
    MxReportVariable* individuals = nullptr;
    MxReportVariable* weight = nullptr;
};

using ChartTypePageTest = AnalysisChartPages;
using AnalysisChartAxisPageTest = AnalysisChartPages;

// Types 0 to 2 are category charts and 3 to 5 scatter charts. A change within the first group
// keeps the listed series, while a step from category to scatter empties the list.
TEST_F(ChartTypePageTest, TypeChangesKeepOrEmptyTheSeriesList)
{
    // The series are added before the page is built, since the page fills its list from the chart
    // when it is constructed.
    AddSeries(individuals, 0, 0);
    AddSeries(weight, 0, 1);
    TfrmAnalysisChart page(nullptr, *chart);
    auto* type = Control<QComboBox>(page, "cbChartType");
    auto* list = Control<QTreeWidget>(page, "lvSeries");
    EXPECT_EQ(ComboItems(type), (QStringList{"Category (single Y axis)", "Category (double Y axis)",
                                             "Category (multiple Y axis)", "Scatter (single Y axis)",
                                             "Scatter (double Y axis)", "Scatter (multiple Y axis)"}));
    EXPECT_EQ(list->topLevelItemCount(), 2);

    Choose(type, 1);
    EXPECT_EQ(list->topLevelItemCount(), 2) << "0 to 1 keeps the series";
    EXPECT_EQ(ComboItems(Control<QComboBox>(page, "cbPlotAxis")), (QStringList{"Y1", "Y2"}));

    // With a single Y axis the separate scatter series supplies the shared X values and the listed
    // series the Y values.
    Choose(type, 3);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(Control<QLabel>(page, "lblScatter")->text(), "X values");
    EXPECT_EQ(Control<QGroupBox>(page, "gbSeries")->title(), "Y values");
    EXPECT_TRUE(Control<QLineEdit>(page, "ebScatter")->isEnabled());
    EXPECT_EQ(ComboItems(Control<QComboBox>(page, "cbXDimension")),
              (QStringList{f.analysis->Axis(0)->GetCaption(), f.analysis->Axis(1)->GetCaption(), f.analysis->Axis(2)->GetCaption()}));

    // With multiple Y axes the roles turn round: the separate series now supplies the Y values, so
    // both captions have to change.
    Choose(type, 5);
    EXPECT_EQ(Control<QLabel>(page, "lblScatter")->text(), "Y values");
    EXPECT_EQ(Control<QGroupBox>(page, "gbSeries")->title(), "&Series");
}

// The Y combo offers the rows and columns axes less the one on X, and the plot axes offered depend
// in turn on the Y dimension. The choices must therefore be made in the order type, X, Y.
TEST_F(ChartTypePageTest, DimensionsAndPlotAxesOfMultipleY)
{
    TfrmAnalysisChart page(nullptr, *chart);
    auto* type = Control<QComboBox>(page, "cbChartType");
    auto* x = Control<QComboBox>(page, "cbXDimension");
    auto* y = Control<QComboBox>(page, "cbYDimension");
    auto* plotAxis = Control<QComboBox>(page, "cbPlotAxis");
    const QString rows = f.analysis->Axis(0)->GetCaption();
    const QString columns = f.analysis->Axis(1)->GetCaption();
    EXPECT_FALSE(y->isEnabled());
    EXPECT_EQ(ComboItems(plotAxis), QStringList{"Y"});

    Choose(type, 2);
    EXPECT_EQ(page.ChosenXDimension(), 0);
    EXPECT_EQ(ComboItems(y), QStringList{columns}) << "X rows";
    EXPECT_TRUE(y->isEnabled());
    // X is now axis 2, so neither rows nor columns is taken and both are offered for Y.
    Choose(x, 2);
    EXPECT_EQ(ComboItems(y), (QStringList{rows, columns})) << "X pages";
    // Y by Species: the rows axis is not ordered.
    Choose(y, 0);
    EXPECT_EQ(ComboItems(plotAxis), QStringList{"Z"});
    // "Z" is the single item, at combo index 0, yet the answer is 2: the page translates the item
    // to its axis number instead of returning the index.
    EXPECT_EQ(page.ChosenPlotAxis(), 2);

    // Y by Length: ordered, so axis 0 is offered too, "Z" still chosen.
    f.analysis->Axis(0)->SetGroupField(f.Field("Length"));
    // The page is not told of the new group field, so the same index is chosen again to refresh
    // the list. "Z" moves from index 0 to 1 and stays chosen, so the choice is kept by axis and
    // not by position.
    Choose(y, 0);
    EXPECT_EQ(ComboItems(plotAxis), (QStringList{"Y", "Z"}));
    EXPECT_EQ(plotAxis->currentText(), "Z");

    Choose(type, 0);
    EXPECT_FALSE(y->isEnabled());
    // A single-Y category chart has no Y dimension, and 255 says so even though the combo had a
    // choice before.
    EXPECT_EQ(page.ChosenYDimension(), 255);
}

TEST_F(ChartTypePageTest, AddSpreadsAllClassesOverItems)
{
    // This variable comes after the fixture's run, so the analysis is run again to bring it into
    // the table. It lies on axis 2, unlike the fixture's two.
    MxReportVariable* perPage = f.analysis->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
    f.analysis->RunAnalysis();
    TfrmAnalysisChart page(nullptr, *chart);
    Choose(Control<QComboBox>(page, "cbXDimension"), 0);  // rows on X
    // The pages' number of individuals of every column class and every page class.
    const QString pagesCaption = f.analysis->Axis(2)->GetCaption();
    // The handler is queued before the click, because the dialog opens and closes while the click
    // is being handled.
    Messages().expectDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add series");
        auto* variable = Control<QComboBox>(dialog, "cbVar");
        // The number of individuals exists on the columns axis as well, so the entry is found by
        // the axis caption it starts with and not by the variable caption at its end.
        variable->setCurrentIndex(variable->findText(pagesCaption, Qt::MatchStartsWith));
        for (const char* name : {"cbIndex1", "cbIndex2"}) {
            auto* index = Control<QComboBox>(dialog, name);
            // The choice is looked up by its item data, which keeps the test independent of the
            // wording shown.
            index->setCurrentIndex(index->findData(SeriesGroup::AllExceptTotal));
        }
        static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
        return dialog.result();
    });
    Control<QPushButton>(page, "btnAdd")->click();
    EXPECT_EQ(Control<QTreeWidget>(page, "lvSeries")->topLevelItemCount(), 4);
    page.Apply();
    // Columns outer, pages inner: (50, March), (50, April), (60, March),
    // (60, April).
    const QList<AMxMetaSeries*> series = chart->GetAxis(0)->GetSeriesList();
    ASSERT_EQ(series.size(), 4);
    // Column class and page class of each series, so item i is 2 * column + page: i = 2 gives {1,
    // 0}, which is mesh 60 in March.
    const int expected[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        const MxSeriesId* id = dynamic_cast<IMxAnalysisMetaSeries*>(series[i])->GetSeriesId();
        EXPECT_EQ(id->GetVarAxis(), 2);
        EXPECT_EQ(id->GetVarNodeId(), perPage->GetNodeId());
        EXPECT_EQ(id->GetGroupIndex(1), expected[i][0]) << i;
        EXPECT_EQ(id->GetGroupIndex(2), expected[i][1]) << i;
    }
}

// The captions mark the two series that stay. A page that deleted and rebuilt its series on Apply
// would lose both the captions and the addresses compared below.
TEST_F(ChartTypePageTest, ApplyKeepsTheSeriesStillListedAndAddsNewOnes)
{
    AMxMetaSeries* first = AddSeries(individuals, 0, 0);
    AddSeries(weight, 0, 1);
    AMxMetaSeries* third = AddSeries(weight, 1, 2);
    first->SetCaption(QStringLiteral("Fish"));
    third->SetCaption(QStringLiteral("Heavy"));
    {
        TfrmAnalysisChart page(nullptr, *chart);
        auto* list = Control<QTreeWidget>(page, "lvSeries");
        // Remove works on the current item, here the Weight series of March; the one of April has
        // the same variable and must survive.
        list->setCurrentItem(list->topLevelItem(1));
        Control<QPushButton>(page, "btnRemove")->click();
        Messages().expectDialog([](QDialog& dialog) {
            static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
            return dialog.result();
        });
        Control<QPushButton>(page, "btnAdd")->click();
        page.Apply();
    }
    const QList<AMxMetaSeries*> series = chart->GetAxis(0)->GetSeriesList();
    ASSERT_EQ(series.size(), 3);
    // Addresses are compared, so an equal but newly made series would fail. The kept series close
    // up in their old order and the new one follows them.
    EXPECT_EQ(series[0], first);
    EXPECT_EQ(series[0]->GetCaption(), "Fish");
    EXPECT_EQ(series[1], third);
    EXPECT_EQ(series[1]->GetCaption(), "Heavy");
    // Number 2, so the palette colours of the third series of a chart.
    AMxMetaSeries* reference = AddSeries(weight, 0, 2);
    for (int element = 0; element < 34; ++element) {
        EXPECT_EQ(LayoutOf(series[2])->GetPenColor(element), LayoutOf(reference)->GetPenColor(element));
        EXPECT_EQ(LayoutOf(series[2])->GetFillColor(element), LayoutOf(reference)->GetFillColor(element));
    }
}

TEST_F(ChartTypePageTest, ScatterSeriesGoesToTheXAxisOfAScatterChart)
{
    TfrmAnalysisChart page(nullptr, *chart);
    Choose(Control<QComboBox>(page, "cbChartType"), 3);
    Choose(Control<QComboBox>(page, "cbXDimension"), 0);
    // A cancelled new scatter series leaves none.
    Messages().expectDialog(QDialog::Rejected);
    Control<QPushButton>(page, "btnScatter")->click();
    EXPECT_EQ(Control<QLineEdit>(page, "ebScatter")->text(), "");
    Messages().expectDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Scatter series");
        auto* variable = Control<QComboBox>(dialog, "cbVar");
        // The entries put other text before the variable caption, so the match is made at the end.
        variable->setCurrentIndex(variable->findText(weight->GetCaption(), Qt::MatchEndsWith));
        static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
        return dialog.result();
    });
    Control<QPushButton>(page, "btnScatter")->click();
    EXPECT_EQ(Control<QLineEdit>(page, "ebScatter")->text(), "Total: Weight (g)");
    page.Apply();
    EXPECT_EQ(chart->GetPlotType(), 3);
    // Axis 1 is X and axis 0 is Y. For this plot type the scatter id belongs to X, and Y must be
    // left without one.
    EXPECT_EQ(chart->AnalysisAxis(1)->GetDimension(), 0);
    ASSERT_NE(chart->AnalysisAxis(1)->GetSeriesId(), nullptr);
    EXPECT_EQ(chart->AnalysisAxis(1)->GetSeriesId()->GetVarNodeId(), weight->GetNodeId());
    EXPECT_EQ(chart->AnalysisAxis(0)->GetSeriesId(), nullptr);
}

// Apply has to read the legend numbers before it changes the chart, so that a bad number leaves
// type, series and position as they were.
TEST_F(ChartTypePageTest, LegendIsCheckedBeforeAnythingIsWritten)
{
    AddSeries(individuals, 0, 0);
    {
        // Under this locale the decimal sign is a comma. The texts are percentages and the chart
        // stores fractions: "12,5" becomes 0.125 and "40" becomes 0.4. The block ends the locale
        // before the second page is built.
        ScopedLocaleSettings comma(QStringLiteral("de_DE"));
        TfrmAnalysisChart page(nullptr, *chart);
        Control<QCheckBox>(page, "chkDefaultPos")->setChecked(false);
        Control<QLineEdit>(page, "ebLegendLeft")->setText(QStringLiteral("12,5"));
        Control<QLineEdit>(page, "ebLegendTop")->setText(QStringLiteral("40"));
        page.Apply();
        EXPECT_DOUBLE_EQ(chart->GetSeriesLegendPos().x(), 0.125);
        EXPECT_DOUBLE_EQ(chart->GetSeriesLegendPos().y(), 0.4);
        EXPECT_FALSE(chart->GetDefaultSeriesLegendPos());
    }
    TfrmAnalysisChart page(nullptr, *chart);
    // This leaves a pending type change and an emptied series list on the page, so the checks
    // after the failure can tell whether either reached the chart.
    Choose(Control<QComboBox>(page, "cbChartType"), 3);
    Control<QLineEdit>(page, "ebLegendTop")->setText(QStringLiteral("abc"));
    // Caught by hand instead of with EXPECT_THROW because the message is checked too.
    try {
        page.Apply();
        ADD_FAILURE() << "a legend text that is no number is refused";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'abc' is not a valid number");
    }
    // The chart still has type 0, its one series and the top position stored by the first page.
    EXPECT_EQ(chart->GetPlotType(), 0);
    EXPECT_EQ(chart->GetAxis(0)->GetSeriesList().size(), 1);
    EXPECT_DOUBLE_EQ(chart->GetSeriesLegendPos().y(), 0.4);
}

TEST_F(ChartTypePageTest, UseDefaultTitleShowsTheDefaultAndLocksTheCombo)
{
    chart->SetDefaultTitle(QStringLiteral("Catch by mesh"));
    chart->SetTitle(QStringLiteral("My title"));
    TfrmAnalysisChart page(nullptr, *chart);
    auto* title = Control<QComboBox>(page, "cbTitle");
    // The chart's title, then the page classes.
    EXPECT_EQ(ComboItems(title), (QStringList{"My title", "March", "April"}));
    EXPECT_EQ(title->currentText(), "My title");
    EXPECT_TRUE(title->isEnabled());
    // click() also emits clicked, which setChecked would not, so the page reacts whichever signal
    // it listens to.
    Control<QCheckBox>(page, "chkUseDefTitle")->click();
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(title->currentText(), "Catch by mesh");
    page.Apply();
    EXPECT_TRUE(chart->GetUseDefaultTitle());
}

TEST_F(ChartTypePageTest, PropertiesOfAChartOpenOnTheChartTypePage)
{
    Messages().expectDialog([](QDialog& dialog) {
        auto* pages = Control<QTabWidget>(dialog, "pcPages");
        EXPECT_EQ(pages->tabText(0), "Chart type setup");
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_EQ(static_cast<TKIVPropFrame&>(dialog).HelpTopic(), 9020);
        QWidget* frame = pages->widget(0)->findChild<QWidget*>(QStringLiteral("frmAnalysisChart"));
        EXPECT_NE(frame, nullptr);
        // EXPECT_NE does not stop the handler, and an ASSERT cannot be used in a lambda that
        // returns a value, so the null frame is guarded here.
        if (frame) {
            EXPECT_EQ(frame->minimumSize(), QSize(445, 450));
        }
        return int(QDialog::Rejected);
    });
    bool applied = false;
    EXPECT_FALSE(ShowNodeProperties(*chart, applied));
}

TEST_F(AnalysisChartAxisPageTest, IndexSeriesIsEditedOnACopy)
{
    // Rows on X: the category series comes from the columns' variables.
    MxAnalysisChartAxis* x = chart->AnalysisAxis(1);
    x->SetDimension(0);
    {
        // Cancel on a new id leaves the axis without one.
        TfrmAnalysisChartAxis page(nullptr, *x);
        Messages().expectDialog([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Category series");
            return int(QDialog::Rejected);
        });
        Control<QPushButton>(page, "btnIntervalSeries")->click();
        // Apply runs after the cancelled dialog to show that no half-made id is written to the
        // axis.
        page.Apply();
        EXPECT_EQ(x->GetIndexSeriesId(), nullptr);
        const TfrmSeriesDlg::Choices choices = page.IntervalSeriesChoices();
        // The dialog is set up as for a scatter series of a single-Y chart, although the chart
        // itself is of type 0: X is the axis' own dimension, and 255 stands for no Y dimension.
        EXPECT_EQ(choices.PlotType, 3);
        EXPECT_EQ(choices.XDim, 0);
        EXPECT_EQ(choices.YDim, 255);
        EXPECT_EQ(choices.PlotAxis, 0);
    }
    {
        TfrmAnalysisChartAxis page(nullptr, *x);
        Messages().expectDialog([&](QDialog& dialog) {
            auto* variable = Control<QComboBox>(dialog, "cbVar");
            variable->setCurrentIndex(variable->findText(individuals->GetCaption(), Qt::MatchEndsWith));
            static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
            return dialog.result();
        });
        Control<QPushButton>(page, "btnIntervalSeries")->click();
        auto* edit = Control<QLineEdit>(page, "ebIntervalSeries");
        EXPECT_EQ(edit->text(), "Total: No");
        page.Apply();
        ASSERT_NE(x->GetIndexSeriesId(), nullptr);
        EXPECT_EQ(x->GetIndexSeriesId()->GetVarNodeId(), individuals->GetNodeId());
        EXPECT_EQ(x->GetIndexSeriesCaption(), "Total: No");
    }
    // An empty caption shows the id's legend name; the page holds a copy.
    x->SetIndexSeriesCaption(QString());
    // Kept for its address alone. Apply replaces the id, so this pointer must not be followed
    // afterwards.
    const MxSeriesId* stored = x->GetIndexSeriesId();
    TfrmAnalysisChartAxis page(nullptr, *x);
    EXPECT_EQ(Control<QLineEdit>(page, "ebIntervalSeries")->text(), "Total: No");
    page.Apply();
    // The page writes its copy back, so the id differs in address even though nothing was edited.
    // The caption that was empty is now stored as the text the page showed.
    EXPECT_NE(x->GetIndexSeriesId(), stored);
    EXPECT_EQ(x->GetIndexSeriesCaption(), "Total: No");
}

}  // namespace
