// Series ids of analysis charts: their file form and the legend names they
// give from the summary table's classes; the analysis series that read
// their values, keys and labels from the summary table.
#include <gtest/gtest.h>

#include <cmath>

#include <QComboBox>

#include "charts/diagrams/AnalysisChart.h"
#include "charts/diagrams/AnalysisSeries.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/table/GroupTable.h"
#include "charts/series/SeriesId.h"
#include "charts/ui/AxisCombo.h"
#include "core/base/MissingValue.h"
#include "tests/charts/FakeAnalysis.h"
#include "tests/core/NodeTestSupport.h"

namespace {

const MxVarId kWeight = VarOf(vkWeight, msSum);
const MxVarId kMeanWeight = VarOf(vkWeight, msMean);

// An analysis with the variable "Weight" (node 7) on the rows axis and the
// classes Gillnet and Trap of the columns, Cod of the rows and 2019 of
// the pages.
class SeriesIdTest : public testing::Test
{
protected:
    SeriesIdTest()
    {
        analysis.axes[0].addVariable(QStringLiteral("Weight"), 7, kWeight);
        analysis.axes[0].addVariable(QStringLiteral("Mean weight"), 8, kMeanWeight);
        analysis.table = &table;
        table.Reset();
        for (const auto& [axis, key] : {std::pair{1, "Gillnet"}, {1, "Trap"}, {0, "Cod"}, {2, "2019"}})
            table.GroupIndex(axis, QString::fromLatin1(key), true, true, false);
    }
    std::unique_ptr<MxSeriesId> Id(int row, int column, int page, bool withName = true)
    {
        auto id = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = 7, .Column = column, .Row = row, .Page = page});
        id->SetIncludeVarName(withName);
        return id;
    }

    FakeAnalysis analysis;
    MxGroupTable table{&analysis};
};

TEST_F(SeriesIdTest, LegendNamesWalkTheChosenClasses)
{
    struct Case
    {
        const char* what;
        int row, column, page;
        bool withName;
        QString expected;
    };
    const Case cases[] = {
        {"totals everywhere, no name", -1, -1, -1, false, "Total: Overall"},
        {"a column class ends the walk", -1, 0, -1, true, "Weight: Gillnet"},
        {"a row class", 0, -10, -1, true, "Weight: Cod"},
        {"only a page class", -10, -10, 0, true, "Weight: 2019"},
        {"a column beyond the classes", -1, 5, -1, true, "NA"},
        {"a page beyond the classes", -10, -10, 3, true, "NA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeriesLegendName(Id(c.row, c.column, c.page, c.withName).get(), true), c.expected) << c.what;
    EXPECT_EQ(SeriesLegendName(Id(-1, 0, -1).get(), false), "Weight");
    EXPECT_EQ(SeriesLegendName(nullptr, true), "");
    // A variable that is gone gives no name, never a read out of range.
    auto gone = MxSeriesId::Create(&analysis, {.VarAxis = 2, .VarNodeId = 99, .Column = -10, .Row = -10, .Page = -10});
    EXPECT_EQ(SeriesLegendName(gone.get(), true), "");
    EXPECT_FALSE(gone->IsMean());
}

TEST_F(SeriesIdTest, CreateFillsNamedGroupsAndTheKeyIsLookedUpOnce)
{
    auto id = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = 8, .Column = 1, .Row = 2, .Page = 3});
    EXPECT_EQ(id->GetGroupIndex(0), 2);
    EXPECT_EQ(id->GetGroupIndex(1), 1);
    EXPECT_EQ(id->GetGroupIndex(2), 3);
    EXPECT_TRUE(id->IsMean());
    EXPECT_TRUE(SameVarId(id->GetVarDef(), kMeanWeight));
    auto copy = MxSeriesId::CreateCopy(&analysis, *id);
    EXPECT_EQ(copy->GetVarNodeId(), 8);
    EXPECT_EQ(copy->GetGroupIndex(2), 3);
    auto blank = MxSeriesId::CreateFromXml(&analysis, nullptr);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(blank->GetGroupIndex(axis), SeriesGroup::Total);
    EXPECT_TRUE(blank->GetIncludeVarName());
}

TEST_F(SeriesIdTest, TheFileFormRoundTripsAndFillsAbsentAttributes)
{
    auto id = Id(0, -2, 1, false);
    XmlElement element("series");
    id->Save(element);
    EXPECT_EQ(CompactXml(element), R"(<series Reg="0" RegVarId="7" InclVN="False" Axis0="0" Axis1="-2" Axis2="1"/>)");
    auto read = MxSeriesId::CreateFromXml(&analysis, &element);
    XmlElement again("series");
    read->Save(again);
    EXPECT_EQ(CompactXml(again), CompactXml(element));

    // Only "Reg" and "RegVarId": the groups read 0, the name is included.
    XmlDocument document = XmlDocument::parse(R"(<series Reg="2" RegVarId="7"/>)");
    auto partial = MxSeriesId::CreateFromXml(&analysis, document.root());
    EXPECT_EQ(partial->GetVarAxis(), 2);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(partial->GetGroupIndex(axis), 0);
    EXPECT_TRUE(partial->GetIncludeVarName());
    // A damaged integer ends the read with the id as it was.
    document = XmlDocument::parse(R"(<series Reg="1" RegVarId="x"/>)");
    EXPECT_ANY_THROW(partial->Open(*document.root()));
    EXPECT_EQ(partial->GetVarAxis(), 2);
}

TEST(SeriesPlotTypes, ScatterAxesAndBaseTypes)
{
    const int scatter[] = {-1, -1, -1, 1, 1, 0};
    const int base[] = {0, 0, 2, 3, 3, 5};
    for (int type = 0; type < 6; ++type) {
        EXPECT_EQ(ScatterSeriesAxis(type), scatter[type]) << type;
        EXPECT_EQ(BasePlotType(type), base[type]) << type;
    }
}

// --- analysis series over a hand-filled table ------------------------------

// An axis of an analysis chart bound to a table dimension.
class TestAnalysisAxis : public MxChartAxis, public ImxAnalysisChartAxis
{
public:
    using MxChartAxis::MxChartAxis;
    int GetDimension() const override { return dimension; }
    MxSeriesId* GetSeriesId() const override { return seid; }
    MxSeriesId* GetIndexSeriesId() const override { return iseid; }
    bool IsDateAxis() const override { return date; }
    int GetIntervalStep() const override { return step ? step : MxChartAxis::GetIntervalStep(); }
    // The rest of the axis interface is not used by the series.
    IAnalysisChart* GetAnalysisChart() const override { return nullptr; }
    QString GetIndexSeriesCaption() const override { return QString(); }
    void SetDimension(int d) override { dimension = d; }
    void SetSeriesId(std::unique_ptr<MxSeriesId>) override {}
    void SetIndexSeriesId(std::unique_ptr<MxSeriesId>) override {}
    void SetIndexSeriesCaption(const QString&) override {}
    int GetGroupCount(int) const override { return 0; }
    void Setup(int, int, int, int, int, const QString&, int) override {}
    MxAnalysisMetaSeries* AddSeries(int, int, int, const QString&, int) override { return nullptr; }

    int dimension = -1;
    MxSeriesId* seid = nullptr;
    MxSeriesId* iseid = nullptr;
    bool date = false;
    int step = 0;
};

class TestAnalysisChart : public MxChart, public IAnalysisChart, public IAnalysisMember
{
public:
    TestAnalysisChart(bool isNew, bool persistent, const QString& title, IMxCatchAnalysis* analysis)
        : MxChart(isNew, persistent, title), m_analysis(analysis)
    {
    }
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override
    {
        return CreateAxisNode<TestAnalysisAxis>(index, node);
    }
    bool GetAllPages() const override { return allPages; }
    void SetAllPages(bool value) override { allPages = value; }
    void UpdateSeries() override { MxChart::UpdateSeries(); }
    void AddMeanVariables(int, MxVarIdList&) override {}
    void RemoveVariableSeries(const IMxReportVariable*) override {}
    MxAnalysisMetaSeries* CreateMetaSeries(AMxChartAxis*, const XmlElement*, int, std::unique_ptr<MxSeriesId>,
                                           const QString&) override
    {
        return nullptr;
    }
    IMxCatchAnalysis* GetAnalysis() const override { return m_analysis; }
    TestAnalysisAxis* Axis(int index) const { return static_cast<TestAnalysisAxis*>(GetAxis(index)); }

    bool allPages = false;

private:
    IMxCatchAnalysis* m_analysis;
};

const MxVarId kNumber = VarOf(vkIndividuals, msSum);
const MxVarId kDayOfYear = VarOf(vkDayOfYear, msMean, cbSamples);
const MxVarId kFirstYear = VarOf(vkYear, msMin, cbSamples);

// 2 rows (Cod, Ling) x 4 columns (Gillnet, Trap, Trawl, Line) x 3 pages
// (2019..2021); "Weight" on the rows axis (its cells span columns and
// pages) holds 100 p + c + 1 in cell (c, p), so that any swap of column and
// page shows.  Samples were counted on pages 0 and 1 only.  "Number" is
// listed but never filled.
class AnalysisSeriesTest : public testing::Test
{
protected:
    AnalysisSeriesTest()
    {
        analysis.axes[0].addVariable(QStringLiteral("Weight"), 7, kWeight);
        analysis.axes[0].addVariable(QStringLiteral("Number"), 9, kNumber);
        analysis.axes[0].caption = QStringLiteral("Species");
        analysis.axes[1].caption = QStringLiteral("Gear");
        analysis.axes[2].caption = QStringLiteral("Year");
        analysis.axes[2].label = [](const QString& key) { return QStringLiteral("Year ") + key; };
        analysis.list(0, {kWeight, kNumber, kDayOfYear, kFirstYear});
        analysis.seeded({kWeight, kNumber, kDayOfYear, kFirstYear});
        analysis.table = &table;
        table.Reset();
        for (const char* key : {"Cod", "Ling"})
            table.GroupIndex(0, QString::fromLatin1(key), true, true, false);
        for (const char* key : {"Gillnet", "Trap", "Trawl", "Line"})
            table.GroupIndex(1, QString::fromLatin1(key), true, true, false);
        for (const char* key : {"2019", "2020", "2021"})
            table.GroupIndex(2, QString::fromLatin1(key), true, true, false);
        for (int p = 0; p < 3; ++p) {
            for (int c = 0; c < 4; ++c) {
                table.SetCellValue(0, c, -1, p, kWeight, Cell(c, p));
                if (p < 2)
                    table.SetCellValue(0, c, -1, p, MxGroupTable::SamplesCountVarId(), 3);
            }
        }
        chart = MxChart::Create<TestAnalysisChart>(nullptr, nullptr, QStringLiteral("Chart"), true, QString(),
                                                   QString(), static_cast<IMxCatchAnalysis*>(&analysis));
        chart->Axis(1)->dimension = 1;
    }
    ~AnalysisSeriesTest() override { chart->Free(); }

    static double Cell(int c, int p) { return 100 * p + c + 1; }

    // A meta-series on Y showing Weight (or Variable) of the row class.
    MxAnalysisMetaSeries* Meta(int row, int column, int page, int variable = 7)
    {
        auto id = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = variable, .Column = column,
                                                 .Row = row, .Page = page});
        return MxMetaSeries::Create<MxAnalysisMetaSeries>(chart->GetAxis(0), 0, QStringLiteral("Weight"),
                                                          nullptr, std::move(id));
    }
    std::unique_ptr<MxAnalysisSeries> SeriesOf(AMxMetaSeries* meta, int axis = 1, int index = -1)
    {
        return std::make_unique<MxAnalysisSeries>(nullptr, chart->GetAxis(axis), meta, index);
    }

    FakeAnalysis analysis;
    MxGroupTable table{&analysis};
    TestAnalysisChart* chart = nullptr;
};

TEST_F(AnalysisSeriesTest, AllPagesNumberTheCategoriesAcrossPages)
{
    chart->allPages = true;
    auto series = SeriesOf(Meta(0, -1, -1));
    // Category 9 of 4 columns a page: page 2, column 1.
    EXPECT_EQ(series->GetDataValue(9, SeriesValue::Raw, nullptr), Cell(1, 2));
    int index = 9;
    EXPECT_EQ(series->SplitIndex(index), 2);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(series->GetCategoryKey(9), "Trap");
    EXPECT_EQ(series->GetCategoryLabel(9), "Trap");
    EXPECT_EQ(series->GetPageLabel(4), "Year 2020");
    EXPECT_EQ(series->GetPageLabel(8), "Year 2021");
    for (int i : {0, 3, 5})
        EXPECT_EQ(series->GetPageLabel(i), "") << i;
    // Beyond the last page the column's key stands but there is no value.
    EXPECT_EQ(series->GetCategoryKey(12), "Gillnet");
    EXPECT_TRUE(std::isnan(series->GetDataValue(12, SeriesValue::Raw, nullptr)));

    // A single page: the id's page and the category's column address the
    // cell; laid out by pages, the id's column.
    chart->allPages = false;
    EXPECT_EQ(SeriesOf(Meta(1, -1, 2))->GetDataValue(3, SeriesValue::Raw, nullptr), Cell(3, 2));
    EXPECT_EQ(SeriesOf(Meta(1, -1, 2))->GetPageLabel(4), "");
    chart->Axis(1)->dimension = 2;
    EXPECT_EQ(SeriesOf(Meta(1, 3, -1))->GetDataValue(1, SeriesValue::Raw, nullptr), Cell(3, 1));
}

TEST_F(AnalysisSeriesTest, GapsDeviationsAndSampleSizes)
{
    // A 0 in a cell with data stays 0; a 0 where no sample was counted is
    // a gap.
    table.SetCellValue(0, 2, -1, 1, kWeight, 0);
    table.SetCellValue(0, 2, -1, 2, kWeight, 0);
    EXPECT_EQ(SeriesOf(Meta(0, -1, 1))->GetDataValue(2, SeriesValue::Raw, nullptr), 0);
    EXPECT_TRUE(std::isnan(SeriesOf(Meta(0, -1, 2))->GetDataValue(2, SeriesValue::Raw, nullptr)));
    // A sum has no standard deviation whiskers and no sample size.
    auto series = SeriesOf(Meta(0, -1, 1));
    EXPECT_EQ(series->GetDataValue(2, SeriesValue::SDHigh, nullptr), 0);
    EXPECT_TRUE(std::isnan(series->GetDataValue(2, SeriesValue::Count, nullptr)));
    // A variable that is gone (node 99) gives gaps, never a read out of range.
    EXPECT_TRUE(std::isnan(SeriesOf(Meta(0, -1, 1, 99))->GetDataValue(2, SeriesValue::Raw, nullptr)));
}

TEST_F(AnalysisSeriesTest, MultipleYPlacesTheSubChartsCategoryAndRefusesAnotherPage)
{
    chart->SetPlotType(PlotType::CategoryMultipleY);
    chart->allPages = true;
    chart->Axis(0)->dimension = 0;
    MxAnalysisMetaSeries* meta = Meta(-1, -1, 0);
    // Sub-chart 1 is column 1 of page 0; the Y categories are the rows.
    EXPECT_EQ(SeriesOf(meta, 0, 1)->GetDataValue(1, SeriesValue::Raw, nullptr), Cell(1, 0));
    // Sub-chart 5 lies on page 1, which the id does not show.
    EXPECT_TRUE(std::isnan(SeriesOf(meta, 0, 5)->GetDataValue(1, SeriesValue::Raw, nullptr)));
}

TEST_F(AnalysisSeriesTest, UnitsOfTwoVariablesSharingTheirCells)
{
    // Weight in g (unit 0) and in kg (unit 1) share the cells; each is
    // shown in its own unit.
    MxVarId kilograms = kWeight;
    kilograms.Unit = 1;
    analysis.axes[0].addVariable(QStringLiteral("Weight (kg)"), 8, kilograms);
    analysis.convert = [](double v, const MxVarId& key) { return key.Unit == 1 ? v / 1000 : v; };
    table.SetCellValue(0, 0, -1, 0, kWeight, 1500);
    EXPECT_EQ(SeriesOf(Meta(0, -1, 0))->GetDataValue(0, SeriesValue::Raw, nullptr), 1500);
    EXPECT_EQ(SeriesOf(Meta(0, -1, 0, 8))->GetDataValue(0, SeriesValue::Raw, nullptr), 1.5);
}

TEST_F(AnalysisSeriesTest, ZerosArePlottedUnlessTheVariableHidesThem)
{
    EXPECT_TRUE(SeriesOf(Meta(0, -1, 0))->IsPlotted());
    analysis.axes[0].shown[0].showZeros = false;
    EXPECT_FALSE(SeriesOf(Meta(0, -1, 0))->IsPlotted());
    EXPECT_TRUE(SeriesOf(Meta(0, -1, 0, 99))->IsPlotted());  // the variable is gone
    EXPECT_TRUE(SeriesOf(nullptr)->IsPlotted());             // a category series
}

// Dates by hand: 14 February 2021 is day 45; Python
// date(2021, 2, 14).toordinal() - 1 = 737834 and
// date(2022, 1, 1).toordinal() - 1 = 738155.
TEST_F(AnalysisSeriesTest, MeanDaysOfYearBecomeDatesOfTheClassYear)
{
    TestAnalysisAxis* x = chart->Axis(1);
    x->date = true;
    x->SetContinuous(true);
    auto seid = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = 7, .Column = -1, .Row = -1, .Page = -1});
    x->seid = seid.get();
    struct Case
    {
        double day, year, expected;
    };
    const Case cases[] = {
        {45.4, 2021, 737834},
        {366, 2021, 738155},  // past the end of a year without 29 February
        {45, kNaN, kNaN},
    };
    auto categories = SeriesOf(nullptr);
    for (const Case& c : cases) {
        table.SetCellValue(0, 0, -1, -1, kDayOfYear, c.day);
        table.SetCellValue(0, 0, -1, -1, kFirstYear, c.year);
        const double value = categories->GetDataValue(0, SeriesValue::Plotted, nullptr);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << c.day;
        else
            EXPECT_EQ(value, c.expected) << c.day;
    }
}

// Monthly classes by three months: class "11" of 2021 runs from 1 November
// (738094) to 31 December (738154, month min(13, 12)), 60 days.
TEST_F(AnalysisSeriesTest, IntervalsOfMonthlyClasses)
{
    TestAnalysisAxis* x = chart->Axis(1);
    x->date = true;
    x->SetContinuous(true);
    x->step = 3;
    analysis.axes[1].timeInterval = 5;
    table.Reset();
    table.GroupIndex(1, QStringLiteral("11"), true, true, false);
    table.SetCellValue(0, 0, -1, -1, kDayOfYear, 320);
    table.SetCellValue(0, 0, -1, -1, kFirstYear, 2021);
    auto seid = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = 7, .Column = -1, .Row = -1, .Page = -1});
    x->seid = seid.get();
    auto categories = SeriesOf(nullptr);
    EXPECT_EQ(categories->IntervalDate(0, false), 738094);
    EXPECT_EQ(categories->IntervalDate(0, true), 738154);
    EXPECT_EQ(categories->IntervalLength(0), 60);
    EXPECT_FALSE(chart->GetZCentered());

    // Within a Z-centred drawing whose plotted values are worked out
    // already, a class still runs from its own date.
    chart->SetZCentered(true);
    chart->BeginDrawnValues();
    ASSERT_NE(categories->DrawnValues(SeriesValue::Plotted, nullptr, false, 1), nullptr);
    EXPECT_EQ(categories->IntervalDate(0, false), 738094);
    EXPECT_EQ(categories->IntervalLength(0), 60);
    chart->EndDrawnValues();
    EXPECT_TRUE(chart->GetZCentered());
}

TEST_F(AnalysisSeriesTest, MetaSeriesKeepsItsIdOnItsElement)
{
    MxAnalysisMetaSeries* meta = Meta(1, 2, -1);
    ASSERT_NE(meta->GetSeriesId(), nullptr);
    EXPECT_EQ(meta->GetSeriesId()->GetMetaSeries(), meta);
    XmlElement element("series");
    meta->Save(element);
    QStringList names;
    for (const auto& [name, value] : element.attributes())
        names << name;
    ASSERT_GE(names.size(), 6);
    EXPECT_EQ(names.mid(names.size() - 6),
              (QStringList{"Reg", "RegVarId", "InclVN", "Axis0", "Axis1", "Axis2"}));
    EXPECT_EQ(element.attribute("Axis0"), "1");
    EXPECT_EQ(element.attribute("Axis1"), "2");

    meta->Free();  // the read one takes its id back
    auto* read = MxMetaSeries::Create<MxAnalysisMetaSeries>(chart->GetAxis(0), 1, QString(), &element);
    EXPECT_EQ(read->GetSeriesId()->GetGroupIndex(0), 1);
    EXPECT_EQ(read->GetSeriesId()->GetGroupIndex(1), 2);
    EXPECT_EQ(read->GetSeriesId()->GetVarNodeId(), 7);
    XmlElement again("series");
    read->Save(again);
    EXPECT_EQ(CompactXml(again), CompactXml(element));
}

TEST_F(AnalysisSeriesTest, MeanAndSampleSizeFallBackOnTheScatterXValues)
{
    MxAnalysisMetaSeries* meta = Meta(0, -1, 0);
    EXPECT_FALSE(meta->IsMeanSeries());
    EXPECT_FALSE(meta->HasSampleSize());
    // The X values of a scatter chart are a mean with its count.
    const MxVarId meanWeight = VarOf(vkWeight, msMean, cbIndividuals);
    analysis.axes[0].addVariable(QStringLiteral("Mean weight"), 11, meanWeight);
    auto seid = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = 11});
    chart->Axis(meta->UsesAxisScale() ? 1 : 0)->seid = seid.get();
    EXPECT_TRUE(meta->IsMeanSeries());
    EXPECT_TRUE(meta->HasSampleSize());
}

TEST_F(AnalysisSeriesTest, AxisComboListsTheChosenReportAxes)
{
    QComboBox box;
    box.addItem(QStringLiteral("stale"));
    FillAxisCombo(&box, ReportAxisSet::Rows | ReportAxisSet::Pages, &analysis);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "Species");
    EXPECT_EQ(box.itemData(0).toInt(), 0);
    EXPECT_EQ(box.itemText(1), "Year");
    EXPECT_EQ(box.itemData(1).toInt(), 2);
}

}  // namespace
