// The maturity kinds: maturity by length (7), maturity by time (8) and
// stages by sex (9): their presets, the maturity and investigation
// percentages of a run, their own charts, and the ogive that maturity by
// length makes at the end of a run and reads back from the project file.

#include <cstring>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/ChartCollections.h"
#include "analyses/MaturityAnalyses.h"
#include "analyses/MaturityChart.h"
#include "analyses/MaturityDiagram.h"
#include "analyses/ReportVariable.h"
#include "analyses/ui/ReportWindow.h"
#include "charts/diagrams/IPagedView.h"
#include "charts/ui/DiagramTargetView.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "core/store/Units.h"
#include "project/DBColumn.h"
#include "tests/analyses/MaturityFixture.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

// One preset variable as the kind's preset describes it.
struct PresetVariableRow
{
    int axis;
    const char* caption;
    int kind, statistic, calcBy, restriction;
    int excludeKind, unit;
    bool cumulative;
    bool showZeros, zerosInRed;
};

// A kind's preset: groupings of rows, columns and pages (standard field,
// 0 not grouped), interval settings and the variables in order.
struct MaturityPresetCase
{
    const char* name;
    bool hasLength;
    int kind;
    int rowField, columnField, pageField;
    MxIntervalKind rowIntervals;
    int rowTimeInterval;  // -1: not checked
    bool rowsExcludeUnknown, rowsShowEmpty, columnsExcludeUnknown, pagesExcludeUnknown;
    QStringList pageLabels;
    std::vector<PresetVariableRow> variables;
};

// The Length column is in cm, at unit position 1 (mm, cm, in).
const std::vector<MaturityPresetCase>& MaturityPresetCases()
{
    static const PresetVariableRow number{2, "Number", vkIndividuals, msSum, cbNone, 0, vkNone, 0, false, false, false};
    static const PresetVariableRow cumulative{1, "CUM%", vkIndividuals, msPercent, cbNone, vrStaged, vkNone, 0, true, false, false};
    static const PresetVariableRow mature7{1, "%MAT", vkMaturity, msSum, cbNone, 0, vkNone, 0, false, true, true};
    static const PresetVariableRow investigated{1, "INV", vkInvestigation, msSum, cbNone, 0, vkNone, 0, false, false, false};
    static const PresetVariableRow mature8{1, "%MAT", vkMaturity, msSum, cbNone, 0, vkNone, 0, false, false, false};
    static const std::vector<PresetVariableRow> lengthRows{
        {1, "K-mean", vkConditionFactor, msMean, cbIndividuals, 1, vkConditionFactor, 0, false, false, false},
        {1, "SD", vkConditionFactor, msStdDev, cbIndividuals, 1, vkConditionFactor, 0, false, false, false},
        {1, "L-mean", vkLength, msMean, cbIndividuals, 1, vkLength, 1, false, false, false},
        {1, "SD", vkLength, msStdDev, cbIndividuals, 1, vkLength, 1, false, false, false},
    };
    static const PresetVariableRow no8{2, "No", vkIndividuals, msSum, cbNone, 0, vkNone, 0, false, false, false};
    static const PresetVariableRow share9{1, "% NO", vkIndividuals, msPercent, cbNone, 0, vkNone, 0, false, false, false};
    static const std::vector<PresetVariableRow> weightRows{
        {1, "W-mean", vkWeight, msMean, cbIndividuals, 1, vkWeight, 0, false, false, false},
        {1, "SD", vkWeight, msStdDev, cbIndividuals, 1, vkWeight, 0, false, false, false},
    };
    auto join = [](std::initializer_list<std::vector<PresetVariableRow>> parts) {
        std::vector<PresetVariableRow> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    static const std::vector<MaturityPresetCase> cases{
        {"by length", true, 7, dfLength, dfGonadalStage, dfSex, MxIntervalKind::Fixed, -1, true, true, true, true,
         {"Males", "Females"}, {cumulative, mature7, number}},
        {"by time", true, 8, dfDate, dfGonadalStage, 0, MxIntervalKind::None, tiMonth, false, false, false, false,
         {}, join({{investigated, mature8}, lengthRows, {no8}})},
        {"by time, no Length", false, 8, dfDate, dfGonadalStage, 0, MxIntervalKind::None, tiMonth, false, false,
         false, false, {}, {investigated, mature8, no8}},
        {"stages by sex", true, 9, dfGonadalStage, 0, dfSex, MxIntervalKind::None, -1, true, false, false, false,
         {"males", "females"}, join({{share9}, lengthRows, weightRows})},
        {"stages by sex, no Length", false, 9, dfGonadalStage, 0, dfSex, MxIntervalKind::None, -1, true, false,
         false, false, {"males", "females"}, join({{share9}, weightRows})},
    };
    return cases;
}

MxCatchAnalysis* NewMaturityKind(OgiveFixture& f, int kind)
{
    switch (kind) {
    case 7: return f.NewKind<MxMatByLengthAnalysis>();
    case 8: return f.NewKind<MxMatByTimeAnalysis>();
    default: return f.NewKind<MxStagesBySexAnalysis>();
    }
}

void UseCentimetres(OgiveFixture& f)
{
    auto* length = dynamic_cast<MxDBColumn*>(f.data->GetPredefinedColumn(dfLength));
    length->SetUnit(FindUnit(length->GetUnits(), QStringLiteral("cm")));
}

QStringList PageLabels(const MxAxisInfo& axis)
{
    QStringList labels;
    for (const MxUserInterval& interval : axis.GetUserIntervals())
        labels << interval.Label + QLatin1Char(' ') + interval.From + QLatin1Char('-') + interval.To;
    return labels;
}

}  // namespace

TEST(MaturityKinds, PresetsFillTheAxesAsTheKindsDescribe)
{
    for (const MaturityPresetCase& c : MaturityPresetCases()) {
        SCOPED_TRACE(c.name);
        OgiveFixture f;
        UseCentimetres(f);
        f.Project()->GetProperties()->SetHasLength(c.hasLength);
        MxCatchAnalysis* a = NewMaturityKind(f, c.kind);
        EXPECT_EQ(a->GetAnalysisKind(), c.kind);
        auto fieldOf = [&](int code) {
            switch (code) {
            case dfLength: return f.Field("Length");
            case dfDate: return f.Field("Date");
            case dfSex: return f.Field("Sex");
            case dfGonadalStage: return f.Field("Gonadal stage");
            default: return -1;
            }
        };
        const int fields[] = {c.rowField, c.columnField, c.pageField};
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(a->Axis(axis)->GetGroupField(), fieldOf(fields[axis])) << "axis " << axis;
        MxAxisInfo* rows = a->Axis(0);
        if (c.rowIntervals == MxIntervalKind::Fixed) {
            EXPECT_EQ(rows->GetIntervalKind(), MxIntervalKind::Fixed);
            EXPECT_EQ(rows->GetFixedInterval(), 1);
        }
        if (c.rowTimeInterval >= 0) {
            EXPECT_EQ(rows->GetTimeInterval(), c.rowTimeInterval);
        }
        EXPECT_EQ(rows->GetExcludeUnknown(), c.rowsExcludeUnknown);
        EXPECT_EQ(rows->GetShowEmptyIntervals(), c.rowsShowEmpty);
        EXPECT_EQ(a->Axis(1)->GetExcludeUnknown(), c.columnsExcludeUnknown);
        EXPECT_EQ(a->Axis(2)->GetExcludeUnknown(), c.pagesExcludeUnknown);
        QStringList expectedLabels;
        for (const QString& label : c.pageLabels)
            expectedLabels << label + (label.startsWith(QLatin1Char('M'), Qt::CaseInsensitive) ? " M-M" : " F-F");
        EXPECT_EQ(PageLabels(*a->Axis(2)), expectedLabels);
        if (!c.pageLabels.isEmpty()) {
            EXPECT_EQ(a->Axis(2)->GetIntervalKind(), MxIntervalKind::User);
        }

        std::vector<const MxReportVariable*> found;
        for (int axis = 0; axis < 3; ++axis)
            for (int v = 0; v < a->Axis(axis)->GetVariableCount(); ++v)
                found.push_back(a->Axis(axis)->Variable(v));
        ASSERT_EQ(found.size(), c.variables.size());
        // Columns before pages, as the table lists them.
        for (size_t i = 0; i < found.size(); ++i) {
            const PresetVariableRow& row = c.variables[i];
            const MxReportVariable& v = *found[i];
            SCOPED_TRACE(row.caption);
            const MxVarId& key = v.VarId();
            EXPECT_EQ(v.GetAxis()->GetAxisIndex(), row.axis);
            EXPECT_EQ(v.GetCaption(), QString::fromLatin1(row.caption));
            EXPECT_EQ(key.Kind, row.kind);
            EXPECT_EQ(key.Statistic, row.statistic);
            EXPECT_EQ(key.CalcBy, row.calcBy);
            EXPECT_EQ(key.Restrictions, row.restriction);
            EXPECT_EQ(key.ExcludeKind, row.excludeKind);
            EXPECT_EQ(key.Unit, row.unit);
            EXPECT_EQ(key.Cumulative, row.cumulative);
            EXPECT_EQ(key.PercentBase, pbPage);
            EXPECT_EQ(v.GetShowZeros(), row.showZeros);
            EXPECT_EQ(v.GetZerosInRed(), row.zerosInRed);
            EXPECT_FALSE(v.GetAdHocChart());
            if (c.kind == 7 && row.axis == 2) {
                EXPECT_EQ(v.GetDecimals(), 0);
            }
        }
        EXPECT_EQ(a->GetSortLoc(), MxRowSort::ByKey);
        EXPECT_TRUE(a->GetSortAsc());
    }
}

// A class of 12 fish: stages 1, 1, 2, 2, 2, 3, 3, 4, 4, 4 and 2 not
// staged; 3 and up are mature.  By hand: %MAT 100 * 5/10 = 50, INV
// 100 * 10/12 = 83.333.  Raised by 0.5 (relative effort 200 against the
// standard 100), 13 mature of 15 staged: 100 * round(6.5) / round(7.5) =
// 100 * 6/8 = 75 (halves to even).
TEST(MaturityKinds, MaturityAndInvestigationPercentages)
{
    struct Case { const char* name; int std; const char* effort; std::vector<std::pair<const char*, int>> fish;
                  double mature; double investigated; };
    const Case cases[] = {
        {"plain", 0, "100", {{"1", 2}, {"2", 3}, {"3", 2}, {"4", 3}, {"-1", 2}}, 50, 100.0 * 10 / 12},
        {"raised", MxCatchAnalysis::StdRelativeEffort, "200", {{"3", 13}, {"1", 2}}, 75, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OgiveFixture f;
        f.Project()->GetProperties()->SetHasLength(false);
        for (const auto& [stage, count] : c.fish)
            f.AddStagedFish("F", 20, stage, count, c.effort);
        MxCatchAnalysis* a = NewMaturityKind(f, 8);
        a->SetLowestMatureStage(3);
        a->SetStd(c.std);
        a->SetMakeDefaultCharts(false);
        a->RunAnalysis();
        MxGroupTable& t = *a->GetGroupTable();
        ASSERT_EQ(t.Axis(0).Count(), 1);
        EXPECT_NEAR(t.CellValue(1, -1, 0, -1, Key(vkMaturity, msSum)), c.mature, 1e-9);
        EXPECT_NEAR(t.CellValue(1, -1, 0, -1, Key(vkInvestigation, msSum)), c.investigated, 1e-3);
    }
}

TEST(MaturityKinds, ByLengthShowsBothSexesAndTheTotalAndMakesTheOgive)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    f.AddFish("M", kFallingMales);
    f.AddFish("X", kMales);
    MxCatchAnalysis* a = NewMaturityKind(f, 7);
    a->SetLowestMatureStage(3);
    a->SetMakeDefaultCharts(false);
    a->RunAnalysis();
    EXPECT_EQ(a->GetGroupTable()->GroupCount(2), 2);
    EXPECT_EQ(a->GetPageCaption(0), QStringLiteral("Males"));
    EXPECT_EQ(a->GetPageCaption(1), QStringLiteral("Females"));
    EXPECT_EQ(a->GetPageCaption(-1), QStringLiteral("Total"));
    EXPECT_EQ(a->GetGroupTable()->CellValue(2, -1, -1, 0, Key(vkIndividuals, msSum)), 100);
    EXPECT_EQ(a->GetGroupTable()->CellValue(2, -1, -1, 1, Key(vkIndividuals, msSum)), 100);
    // Without default charts: no ogive, no warning.
    EXPECT_EQ(a->GetChartManager()->GetCount(), 0);
    EXPECT_EQ(a->GetDiagramManager()->GetCount(), 0);

    // With them: the ogive and its diagram, their fits left to the first
    // showing, which gives the one warning for the falling males.
    a->SetMakeDefaultCharts(true);
    a->RunAnalysis();
    EXPECT_TRUE(ScriptedMessageService::current().askedTexts().isEmpty());
    ASSERT_EQ(a->GetChartManager()->GetCount(), 1);
    ASSERT_EQ(a->GetDiagramManager()->GetCount(), 1);
    auto* chart = dynamic_cast<MxMaturityChart*>(a->GetChartManager()->GetItem(0));
    auto* diagram = dynamic_cast<MxMaturityDiagram*>(a->GetDiagramManager()->GetItem(0));
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(chart->SeriesBuildCount(), 0);
    EXPECT_EQ(chart->GetCaption(), QStringLiteral("Maturity ogive"));
    EXPECT_EQ(diagram->GetCaption(), QStringLiteral("Maturity ogive diagram"));
    EXPECT_EQ(diagram->GetLink(0), static_cast<IDiagramTarget*>(chart));
    EXPECT_EQ(diagram->GetDefaultLegendLines(),
              (QStringList{"Males: L50% = not available (logistic fit failed)", "Females: L50% = 20.11"}));
    EXPECT_EQ(chart->SeriesBuildCount(), 1);

    // The diagram's first drawing warns, the later ones and a refresh of
    // the series do not; the next run warns again at its first drawing.
    const MxDrawingNotices warning{{MsgKind::Warning, QStringLiteral("Maturity ogive: the logistic fit failed for "
                                                                      "Males.\r\nNo length at maturity is shown "
                                                                      "for these series.")}};
    auto draw = [&] {
        QImage image(800, 600, QImage::Format_RGB32);
        return RenderDiagramTarget(dynamic_cast<IDiagramTarget*>(a->GetDiagramManager()->GetItem(0)), image, QRectF(0, 0, 799, 599), 1.0);
    };
    EXPECT_EQ(draw(), warning);
    EXPECT_TRUE(draw().isEmpty());
    chart->UpdateSeries();
    EXPECT_TRUE(draw().isEmpty());
    a->RunAnalysis();
    EXPECT_TRUE(ScriptedMessageService::current().askedTexts().isEmpty());
    EXPECT_EQ(draw(), warning);
    EXPECT_TRUE(draw().isEmpty());
}

// F5 in the analysis window with the table's tab shown makes the ogive's
// and its diagram's tabs but no fit and no box.  The diagram's tab shown
// first makes the fits, warns once of the one that failed and lists the
// lengths at maturity in its legend; the ogive's tab shown next draws the
// fits made and warns no more.
TEST(MaturityKinds, TheOgiveIsFittedWhenItsTabIsFirstShown)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    f.AddFish("M", kFallingMales);
    InstallAnalysisViews();
    InstallDiagramTargetView();
    MxCatchAnalysis* a = NewMaturityKind(f, 7);
    a->SetLowestMatureStage(3);
    QWidget host;
    host.setLayout(new QVBoxLayout);
    host.resize(720, 480);
    a->GetView()->SetWindow(&host);
    const auto unhook = qScopeGuard([&] { a->GetView()->SetWindow(nullptr); });
    host.show();
    auto* paged = dynamic_cast<IPagedView*>(a->GetView());
    ASSERT_TRUE(paged);
    QTabWidget* tabs = paged->GetPageControl();

    a->RunAnalysis();
    QCoreApplication::processEvents();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Maturity ogive"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Maturity ogive diagram"));
    auto* chart = dynamic_cast<MxMaturityChart*>(a->GetChartManager()->GetItem(0));
    auto* diagram = dynamic_cast<MxMaturityDiagram*>(a->GetDiagramManager()->GetItem(0));
    ASSERT_TRUE(chart && diagram);
    EXPECT_EQ(chart->SeriesBuildCount(), 0);
    EXPECT_TRUE(Messages().asked().isEmpty());

    Messages().expect(MsgAnswer::Ok);
    paged->SelectView(diagram->GetView());
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->SeriesBuildCount(), 1);
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().front().kind, MsgKind::Warning);
    EXPECT_EQ(Messages().asked().front().text,
              QStringLiteral("Maturity ogive: the logistic fit failed for Males.\r\n"
                             "No length at maturity is shown for these series."));
    EXPECT_EQ(diagram->GetDefaultLegendLines(),
              (QStringList{"Males: L50% = not available (logistic fit failed)", "Females: L50% = 20.11"}));
    KeepPicture(host.grab(), QStringLiteral("maturity_ogive_diagram_tab.png"));

    paged->SelectView(chart->GetView());
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->SeriesBuildCount(), 1);
    EXPECT_EQ(Messages().asked().size(), 1);
    KeepPicture(host.grab(), QStringLiteral("maturity_ogive_tab.png"));
}

TEST(MaturityKinds, KeptOgiveComesBackFromTheProjectFile)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    MxCatchAnalysis* a = NewMaturityKind(f, 7);
    a->SetLowestMatureStage(3);
    a->RunAnalysis();
    auto* chart = dynamic_cast<MxMaturityChart*>(a->GetChartManager()->GetItem(0));
    auto* diagram = dynamic_cast<MxMaturityDiagram*>(a->GetDiagramManager()->GetItem(0));
    ASSERT_TRUE(chart && diagram);
    chart->SetShow2575(true);
    diagram->SetPersistent(true);

    const QByteArray saved = SurveyFixture::Saved(*a);
    XmlDocument doc = XmlDocument::parse(saved);
    auto* b = CreateNode<MxMatByLengthAnalysis>({.Owner = f.owner.get(), .Node = doc.root()}, f.owner.get());
    auto* readChart = dynamic_cast<MxMaturityChart*>(b->GetChartManager()->GetItem(0));
    auto* readDiagram = dynamic_cast<MxMaturityDiagram*>(b->GetDiagramManager()->GetItem(0));
    ASSERT_NE(readChart, nullptr);
    ASSERT_NE(readDiagram, nullptr);
    EXPECT_TRUE(readChart->GetShow2575());
    EXPECT_EQ(readDiagram->GetLink(0), static_cast<IDiagramTarget*>(readChart));
    // Read, not preset again: the variables are the file's, once.
    EXPECT_EQ(b->Axis(1)->GetVariableCount(), 2);
    EXPECT_EQ(b->Axis(2)->GetVariableCount(), 1);
    // Its run shows the kept ogive, and adds no second one.
    b->RunAnalysis();
    ASSERT_EQ(b->GetChartManager()->GetCount(), 1);
    ASSERT_EQ(b->GetDiagramManager()->GetCount(), 1);
    EXPECT_EQ(b->GetChartManager()->GetItem(0), readChart);
    EXPECT_EQ(b->GetDiagramManager()->GetItem(0), readDiagram);
    EXPECT_TRUE(readChart->GetShow2575());
    b->Free();
}

// Kind 8's own chart: % mature by month with the mean condition factor on
// the second Y axis; without a Length column that series is not there.
TEST(MaturityKinds, ByTimeMakesItsMatChartAheadOfTheAdHocOnes)
{
    for (bool hasLength : {true, false}) {
        SCOPED_TRACE(hasLength);
        OgiveFixture f;
        UseCentimetres(f);
        f.Project()->GetProperties()->SetHasLength(hasLength);
        f.AddFish("F", kFemales);
        MxCatchAnalysis* a = NewMaturityKind(f, 8);
        a->SetLowestMatureStage(3);
        a->RunAnalysis();
        ASSERT_EQ(a->GetChartManager()->GetCount(), 1);
        auto* chart = dynamic_cast<MxAnalysisChart*>(a->GetChartManager()->GetItem(0));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->GetCaption(), QStringLiteral("Mat"));
        EXPECT_EQ(chart->GetPlotType(), PlotType::CategoryDoubleY);
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        MxChartAxis* y2 = chart->GetAxis(ChartAxisIndex::SecondY);
        ASSERT_EQ(y->GetSeriesList().size(), 1);
        EXPECT_EQ(y->GetSeriesList().first()->GetCaption(), QStringLiteral("% Mature"));
        EXPECT_TRUE(y2->GetCrossAtMax());
        ASSERT_EQ(y2->GetSeriesList().size(), hasLength ? 1 : 0);
        if (!hasLength)
            continue;
        AMxMetaSeries* mean = y2->GetSeriesList().first();
        EXPECT_EQ(mean->GetCaption(), QStringLiteral("Mean condition factor"));
        EXPECT_FALSE(mean->GetBarPlot());
        EXPECT_TRUE(mean->GetScatterPlot());
        EXPECT_TRUE(mean->GetLinePlot());
        EXPECT_TRUE(mean->GetShowCI());

        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::white);
        RenderDiagramTarget(chart, image, QRectF(0, 0, 639, 479), 1.0);
        KeepPicture(image, QStringLiteral("maturity_mat_chart.png"));
    }
}

// Kind 9's own chart per sex and for the total, named after the page
// ("Gonadal stages: males", ...), % NO with the mean length beside it.
TEST(MaturityKinds, StagesBySexChartsEachPage)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    f.AddFish("M", kMales);
    MxCatchAnalysis* a = NewMaturityKind(f, 9);
    a->SetLowestMatureStage(3);
    a->RunAnalysis();
    QStringList names;
    for (int i = 0; i < a->GetChartManager()->GetCount(); ++i)
        names << a->GetChartManager()->GetItem(i)->GetCaption();
    EXPECT_EQ(names, (QStringList{"Gonadal stages: males", "Gonadal stages: females", "Gonadal stages: Total"}));
    auto* chart = dynamic_cast<MxAnalysisChart*>(a->GetChartManager()->GetItem(0));
    ASSERT_NE(chart, nullptr);
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    MxChartAxis* y2 = chart->GetAxis(ChartAxisIndex::SecondY);
    EXPECT_EQ(y->GetLabelPos(), 2);
    EXPECT_EQ(y2->GetLabelPos(), 2);
    ASSERT_EQ(y->GetSeriesList().size(), 1);
    EXPECT_EQ(y->GetSeriesList().first()->GetCaption(), QStringLiteral("% NO"));
    ASSERT_EQ(y2->GetSeriesList().size(), 1);
    EXPECT_EQ(y2->GetSeriesList().first()->GetCaption(), QStringLiteral("Mean length"));
}

// A sex code outside both intervals counts in the total only; "X", the Sex
// column's unknown value, is left out of the total too (the pages axis
// excludes unknown values and is read per record).
TEST(MaturityKinds, OtherSexCodesCountInTheTotalOnly)
{
    for (const char* code : {"J", "X"}) {
        SCOPED_TRACE(code);
        OgiveFixture f;
        f.AddFish("F", kFemales);
        f.AddFish("M", kMales);
        f.AddFish(code, kMales);
        MxCatchAnalysis* a = NewMaturityKind(f, 7);
        a->SetMakeDefaultCharts(false);
        a->RunAnalysis();
        const MxGroupTable* table = a->GetGroupTable();
        EXPECT_EQ(table->CellValue(2, -1, -1, 0, Key(vkIndividuals, msSum)), 100);
        EXPECT_EQ(table->CellValue(2, -1, -1, 1, Key(vkIndividuals, msSum)), 100);
        EXPECT_EQ(table->CellValue(2, -1, -1, -1, Key(vkIndividuals, msSum)), std::strcmp(code, "X") ? 300 : 200);
    }
}

// Females: 20 cm stages 1, 1, 3; 21 cm stages 3, 3 and 2 of unknown stage;
// 22 cm stage 1 and 1 of unknown stage.  Of the 6 fish with a known stage,
// by hand: CUM% 3/6 = 50 at 20 cm, 5/6 = 83.33 at 21 cm, 100 at 22 cm; the
// fish of unknown stage are in no stage column, and so in no percentage
// base (of all 9 fish the last class would read 66.67).
TEST(MaturityKinds, ByLengthCumulatesOverTheFishWithAKnownStage)
{
    OgiveFixture f;
    f.AddStagedFish("F", 20, "1", 2);
    f.AddStagedFish("F", 20, "3", 1);
    f.AddStagedFish("F", 21, "3", 2);
    f.AddStagedFish("F", 21, "-1", 2);
    f.AddStagedFish("F", 22, "1", 1);
    f.AddStagedFish("F", 22, "-1", 1);
    MxCatchAnalysis* a = NewMaturityKind(f, 7);
    a->SetLowestMatureStage(3);
    a->SetMakeDefaultCharts(false);
    a->RunAnalysis();
    const MxGroupTable& t = *a->GetGroupTable();
    MxVarId cum = Key(vkIndividuals, msPercent);
    cum.Cumulative = true;
    cum.Restrictions = vrStaged;
    const int females = 1;
    ASSERT_EQ(t.Axis(0).Count(), 3);
    const double expected[] = {50, 500.0 / 6, 100};
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(t.CellValue(1, -1, r, females, cum), expected[r], 1e-9) << r;
}

// Maturity by length and stages by sex take Sex M and F only on their
// pages, and every value of the table lies on a page: fish without a sex
// (the Sex column's unknown value "X") or of another code leave every cell
// empty and the ogive without a curve.  The summary lines say so, naming
// what the pages take; one fish of a sex among them, and the lines say
// nothing.  Pages that exclude an unknown value name it.
TEST(MaturityKinds, PagesThatTakeNoFishSaySoInTheSummary)
{
    const struct
    {
        int kind;  // 0: stage pages set by hand
        const char* sex;
        int males;
        const char* line;  // null: none
    } cases[] = {
        {7, "X", 0, "No record on a page: none of 100 records has Sex M (Males) or F (Females)"},
        {7, "X", 1, nullptr},
        {9, "J", 0, "No record on a page: none of 100 records has Sex M (males) or F (females)"},
        {0, "M", 0, "No record on a page: none of 100 records has a value of Gonadal stage other than \"-1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + c.sex + std::to_string(c.males));
        OgiveFixture f;
        if (c.kind == 0)
            f.AddStagedFish(c.sex, 20, "-1", 100);
        else
            f.AddFish(c.sex, kMales);
        f.AddStagedFish("M", 20, "1", c.males);
        MxCatchAnalysis* a = c.kind == 0 ? f.NewKind<MxCatchAnalysis>() : NewMaturityKind(f, c.kind);
        if (c.kind == 0) {
            a->Axis(0)->SetGroupField(f.Field("Length"));
            a->Axis(1)->SetGroupField(f.Field("Sex"));
            a->Axis(2)->SetGroupField(f.Field("Gonadal stage"));
            a->Axis(2)->SetExcludeUnknown(true);
            a->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QStringLiteral("Number"), false);
        }
        a->SetMakeDefaultCharts(false);
        a->RunAnalysis();
        const QStringList said = a->GetRangeTexts().filter(QStringLiteral("No record on a page"));
        EXPECT_EQ(said.join(QLatin1Char('|')).remove(QLatin1Char('\t')), QString::fromUtf8(c.line ? c.line : ""));
        EXPECT_EQ(a->GetGroupTable()->GroupCount(2), c.males);
    }
}
