#include "analyses/MaturityAnalyses.h"

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ChartCollections.h"
#include "analyses/MaturityChart.h"
#include "analyses/MaturityDiagram.h"
#include "analyses/ReportVariable.h"
#include "core/text/UserInterval.h"

namespace {

// Sex in two user intervals, M and F, under the kind's labels.
void GroupBySexIntervals(MxAxisInfo& axis, const QString& males, const QString& females)
{
    MxUserInterval m, f;
    m.Label = males;
    m.From = m.To = QStringLiteral("M");
    f.Label = females;
    f.From = f.To = QStringLiteral("F");
    axis.SetIntervalKind(MxIntervalKind::User);
    axis.SetUserIntervals({m, f});
}

// The variables of restriction 1 count only records of rank 0.
constexpr int kRankZero = 1;

}  // namespace

// --- maturity by length -----------------------------------------------------------

void MxMatByLengthAnalysis::ApplyPreset()
{
    SetGrouping(2, dfSex);
    GroupBySexIntervals(*Axis(2), QStringLiteral("Males"), QStringLiteral("Females"));
    if (MxReportVariable* number = AddPresetVariable(2, QStringLiteral("Number"), vkIndividuals, msSum, cbNone)) {
        number->SetDecimals(0);
        number->SetShowZeros(false);
    }
    Axis(2)->SetExcludeUnknown(true);

    SetGrouping(1, dfGonadalStage);
    // The percentage of the stages cumulated along them, within the page.
    MxVarId cumulative = PresetVariable(vkIndividuals, msPercent, cbNone);
    cumulative.Cumulative = true;
    cumulative.PercentBase = pbPage;
    // Of the fish with a known stage, as the stage columns and their total
    // count them: a fish of unknown stage is in no column.
    cumulative.Restrictions |= vrStaged;
    Axis(1)->AddVariable(cumulative, QStringLiteral("CUM%"), false);
    if (MxReportVariable* mature = AddPresetVariable(1, QStringLiteral("%MAT"), vkMaturity, msSum, cbNone)) {
        mature->SetShowZeros(true);
        mature->SetZerosInRed(true);
    }
    Axis(1)->SetExcludeUnknown(true);

    SetLengthClassRows();

    SetSortLoc(MxRowSort::ByKey);
    SetSortAsc(true);
}

void MxMatByLengthAnalysis::CreateExtraCharts()
{
    MxChartManager* charts = GetChartManager();
    MxDiagramManager* diagrams = GetDiagramManager();
    IMxAnalysisChartCollections* collections = ChartCollections();
    if (!charts || !diagrams || !collections)
        return;
    // An ogive kept from an earlier run is this run's: the run adds no
    // chart or diagram whose name is there already.
    using Collections = IMxAnalysisChartCollections;
    MxMaturityChart* chart = nullptr;
    if (IDiagramTarget* kept = collections->Find(Collections::Charts, QString::fromLatin1(MxMaturityChart::kCaption))) {
        chart = dynamic_cast<MxMaturityChart*>(kept);
        if (!chart)
            return;
    } else {
        chart = BuildOgiveChart(charts, nullptr);
    }
    if (!collections->Find(Collections::Diagrams, QString::fromLatin1(MxMaturityDiagram::kCaption))) {
        MxMaturityDiagram* diagram = MxMaturityDiagram::Make(diagrams);
        diagram->AddLink(chart, true);
        NodeAdded(chart, diagram, false);
    }
    // The fits wait for the ogive's first showing, like every chart's
    // series; so does the warning of those that fail.
    chart->WarnOfFailedFitsWhenShown();
}

AVisibleNodeComponentImpl* MxMatByLengthAnalysis::CreateChartFromXml(MxDiagramTargetManager* owner,
                                                                     const XmlElement& element)
{
    if (element.tag() == QLatin1String(MxMaturityChart::kXmlTag))
        return BuildOgiveChart(owner, &element);
    if (element.tag() == QLatin1String(MxMaturityDiagram::kXmlTag))
        return MxMaturityDiagram::Read(owner, element);
    return MxMacroAnalysis::CreateChartFromXml(owner, element);
}

// --- maturity by time and stages by sex ---------------------------------------------

namespace {

// The stage variables with a Length column: condition factor and length,
// mean and SD, counted on rank 0.  Add(caption, kind, statistic) adds one
// to the columns.
template <class Add>
void AddStageLengthVariables(bool hasLength, Add add)
{
    if (!hasLength)
        return;
    add(QStringLiteral("K-mean"), vkConditionFactor, msMean);
    add(QStringLiteral("SD"), vkConditionFactor, msStdDev);
    add(QStringLiteral("L-mean"), vkLength, msMean);
    add(QStringLiteral("SD"), vkLength, msStdDev);
}

// The own chart of kinds 8 and 9 for one page: Share (the percentage) on
// Y, Mean (condition factor or length) as points with lines and their
// confidence interval on the second Y axis; a variable the user removed
// gives no series.
void ShapeStageChart(MxAnalysisChart& chart, int page, bool byTime, const MxReportVariable* share,
                     const MxReportVariable* mean)
{
    chart.SetPlotType(PlotType::CategoryDoubleY);
    chart.AnalysisAxis(ChartAxisIndex::X)->SetDimension(0);
    const int labelPos = byTime ? 1 : 2;

    MxAnalysisChartAxis* y = chart.AnalysisAxis(ChartAxisIndex::Y);
    y->SetLabelPos(labelPos);
    if (share)
        y->Setup(0, 1, share->GetNodeId(), AxisDirection::North, page,
                 byTime ? QStringLiteral("% Mature") : QStringLiteral("% NO"), 0);

    MxAnalysisChartAxis* y2 = chart.AnalysisAxis(ChartAxisIndex::SecondY);
    y2->SetLabelPos(labelPos);
    y2->SetCrossAtMax(true);
    if (!mean)
        return;
    y2->Setup(0, 1, mean->GetNodeId(), AxisDirection::North, page,
              byTime ? QStringLiteral("Mean condition factor") : QStringLiteral("Mean length"), 1);
    if (y2->GetSeriesList().isEmpty())
        return;
    AMxMetaSeries* meta = y2->GetSeriesList().first();
    meta->SetBarPlot(false);
    meta->SetScatterPlot(true);
    meta->SetLinePlot(true);
    meta->SetShowCI(true);
}

}  // namespace

void MxMatByTimeAnalysis::ApplyPreset()
{
    SetGrouping(1, dfGonadalStage);
    AddPresetVariable(1, QStringLiteral("INV"), vkInvestigation, msSum, cbNone);
    AddPresetVariable(1, QStringLiteral("%MAT"), vkMaturity, msSum, cbNone);
    AddStageLengthVariables(ProjectHasLength(), [this](const QString& caption, int kind, int statistic) {
        AddPresetVariable(1, caption, kind, statistic, cbIndividuals, kRankZero);
    });

    SetGrouping(0, dfDate);
    Axis(0)->SetTimeInterval(tiMonth);

    AddPresetVariable(2, QStringLiteral("No"), vkIndividuals, msSum, cbNone);

    SetSortLoc(MxRowSort::ByKey);
    SetSortAsc(true);
}

int MxMatByTimeAnalysis::GetDefaultChartCount() const { return DefaultChartCountWith(1); }

QString MxMatByTimeAnalysis::GetDefaultChartName(int index, int offset) const
{
    return DefaultChartNameWith({QStringLiteral("Mat")}, index, offset);
}

IDiagramTarget* MxMatByTimeAnalysis::CreateDefaultChart(int index, int offset, int page)
{
    return CreateDefaultChartWith(1, index, offset, page, [this, page](int) {
        IDiagramTarget* target = NewOwnChart(page, QStringLiteral("Maturity"));
        if (auto* chart = dynamic_cast<MxAnalysisChart*>(target))
            ShapeStageChart(*chart, page, true, FindPresetVariable(1, vkMaturity, msSum, cbNone),
                            FindPresetVariable(1, vkConditionFactor, msMean, cbIndividuals, kRankZero));
        return target;
    });
}

void MxStagesBySexAnalysis::ApplyPreset()
{
    SetGrouping(2, dfSex);
    GroupBySexIntervals(*Axis(2), QStringLiteral("males"), QStringLiteral("females"));

    AddPresetVariable(1, QStringLiteral("% NO"), vkIndividuals, msPercent, cbNone);
    auto addRankZero = [this](const QString& caption, int kind, int statistic) {
        AddPresetVariable(1, caption, kind, statistic, cbIndividuals, kRankZero);
    };
    AddStageLengthVariables(ProjectHasLength(), addRankZero);
    addRankZero(QStringLiteral("W-mean"), vkWeight, msMean);
    addRankZero(QStringLiteral("SD"), vkWeight, msStdDev);

    SetGrouping(0, dfGonadalStage);
    Axis(0)->SetExcludeUnknown(true);

    SetSortLoc(MxRowSort::ByKey);
    SetSortAsc(true);
}

int MxStagesBySexAnalysis::GetDefaultChartCount() const { return DefaultChartCountWith(1); }

QString MxStagesBySexAnalysis::GetDefaultChartName(int index, int offset) const
{
    return DefaultChartNameWith({QStringLiteral("Gonadal stages")}, index, offset);
}

IDiagramTarget* MxStagesBySexAnalysis::CreateDefaultChart(int index, int offset, int page)
{
    return CreateDefaultChartWith(1, index, offset, page, [this, page](int) {
        IDiagramTarget* target = NewOwnChart(page, QStringLiteral("Stages by sex"));
        if (auto* chart = dynamic_cast<MxAnalysisChart*>(target))
            ShapeStageChart(*chart, page, false, FindPresetVariable(1, vkIndividuals, msPercent, cbNone),
                            FindPresetVariable(1, vkLength, msMean, cbIndividuals, kRankZero));
        return target;
    });
}

void RegisterMaturityKinds()
{
    RegisterAnalysisKind<MxMatByLengthAnalysis>(7);
    RegisterAnalysisKind<MxMatByTimeAnalysis>(8);
    RegisterAnalysisKind<MxStagesBySexAnalysis>(9);
}
