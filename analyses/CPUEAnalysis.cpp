/*
 * Sets up three ready-made catch-rate reports: by species, by sample and over time. Each
 * ApplyPreset adds the report variables and sets the groupings and sort order. The default charts
 * build on that: the species figure finds its variables again by the same measure, statistic and
 * basis the preset used, while the time report restyles the chart its base class makes.
 * RegisterCatchRateKinds ties the classes to their kind numbers.
 */
#include "analyses/CPUEAnalysis.h"

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "charts/series/MetaSeries.h"
#include "core/nodes/ModelInterfaces.h"

namespace {

// A mean rate drawn as a point with its standard-error and 95 % intervals.
void ShowCatchRateIntervals(AMxMetaSeries* series)
{
    // FirstSeriesOf gives null for an axis without series, so callers can pass its result straight
    // in.
    if (!series)
        return;
    series->SetShowSEInterval(true);
    series->SetShowCI(true);
    series->SetBarPlot(false);
}

AMxMetaSeries* FirstSeriesOf(const MxChartAxis* axis)
{
    const QList<AMxMetaSeries*> list = axis ? axis->GetSeriesList() : QList<AMxMetaSeries*>();
    return list.isEmpty() ? nullptr : list.first();
}

} // namespace

// --- kind 2 -------------------------------------------------------------------

void MxCPUEBySpeciesAnalysis::ApplyPreset()
{
    AddPresetVariable(1, QStringLiteral("No"), vkIndividuals, msSum, cbNone);
    AddPresetVariable(1, QStringLiteral("%"), vkIndividuals, msPercent, cbNone);
    // The summed weight is kept because its node id becomes the sort key below.
    MxReportVariable* weight = AddPresetVariable(1, QStringLiteral("W"), vkWeight, msSum, cbNone);
    AddPresetVariable(1, QStringLiteral("%"), vkWeight, msPercent, cbNone);
    AddPresetVariable(1, QStringLiteral("CPUE-N"), vkIndividuals, msMean, cbEffort);
    AddPresetVariable(1, QStringLiteral("SD"), vkIndividuals, msStdDev, cbEffort);
    AddPresetVariable(1, QStringLiteral("CPUE-W"), vkWeight, msMean, cbEffort);
    AddPresetVariable(1, QStringLiteral("SD"), vkWeight, msStdDev, cbEffort);
    SetGrouping(0, dfSpecies);
    if (weight)
        SetSortPar(weight->GetNodeId());
    // Descending order on the summed weight puts the heaviest species first.
    SetSortAsc(false);
}

// The count of 1 must agree with the single name in GetDefaultChartName and the 1 passed in
// CreateDefaultChart.
int MxCPUEBySpeciesAnalysis::GetDefaultChartCount() const { return DefaultChartCountWith(1); }

QString MxCPUEBySpeciesAnalysis::GetDefaultChartName(int index, int offset) const
{
    return DefaultChartNameWith({QStringLiteral("CPUE")}, index, offset);
}

IDiagramTarget* MxCPUEBySpeciesAnalysis::CreateDefaultChart(int index, int offset, int page)
{
    // There is only one chart of its own, so the lambda ignores the index it is given.
    return CreateDefaultChartWith(1, index, offset, page, [this, page](int) { return CreateCPUEFigure(page); });
}

IDiagramTarget* MxCPUEBySpeciesAnalysis::CreateCPUEFigure(int page)
{
    IDiagramTarget* target = NewOwnChart(page, QStringLiteral("CPUE Figure"));
    auto* chart = dynamic_cast<MxAnalysisChart*>(target);
    // A target of another type is handed back without the styling below.
    if (!chart)
        return target;
    chart->SetPlotType(PlotType::CategoryDoubleY);
    chart->AnalysisAxis(ChartAxisIndex::X)->SetDimension(0);

    // Numbers per unit of effort on the left, weights on the right.
    MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
    y->SetDefaultMin(false);
    y->SetMajorGrid(false);
    // The combination must match the CPUE-N variable of ApplyPreset, or nothing is found. In that
    // case the axis keeps its general settings but is not set up with a variable.
    if (MxReportVariable* number = FindPresetVariable(1, vkIndividuals, msMean, cbEffort)) {
        y->Setup(0, 1, number->GetNodeId(), AxisDirection::North, page, QStringLiteral("CPUE-N"), 0);
        // The series is fetched only after Setup has given the axis its variable.
        ShowCatchRateIntervals(FirstSeriesOf(y));
    }

    MxAnalysisChartAxis* y2 = chart->AnalysisAxis(ChartAxisIndex::SecondY);
    y2->SetLabelPos(AxisLabelPos::Max);
    y2->SetDefaultMin(false);
    y2->SetMajorGrid(false);
    // Same lookup for the CPUE-W variable of the preset; it is independent of the left axis, so
    // either rate can be drawn without the other.
    if (MxReportVariable* weight = FindPresetVariable(1, vkWeight, msMean, cbEffort)) {
        y2->Setup(0, 1, weight->GetNodeId(), AxisDirection::North, page, QStringLiteral("CPUE-W"), 1);
        ShowCatchRateIntervals(FirstSeriesOf(y2));
    }
    // Crossing at the maximum puts this axis on the far side, opposite the numbers.
    y2->SetCrossAtMax(true);
    return chart;
}

// --- kind 3 -------------------------------------------------------------------

void MxCPUEBySampleAnalysis::ApplyPreset()
{
    SetStd(StdRelativeEffort);
    // Zero rates are left blank, which keeps a table of species against samples readable where
    // many species are absent from a sample.
    if (MxReportVariable* rate = AddPresetVariable(2, QStringLiteral("CPUE"), vkWeight, msMean, cbEffort, 0, true))
        rate->SetShowZeros(false);
    SetGrouping(1, dfSpecies);
    // Field 0 stands for one class per sample, not for a data field.
    SetGrouping(0, 0);
    // Rows follow the sample key rather than a computed value, so they keep the order of the
    // samples.
    SetSortLoc(MxRowSort::ByKey);
    SetSortAsc(true);
}

// --- kind 4 -------------------------------------------------------------------

void MxCPUEByTimeAnalysis::ApplyPreset()
{
    SetGrouping(1, dfMesh);
    AddPresetVariable(1, QStringLiteral("No"), vkIndividuals, msSum, cbNone);
    AddPresetVariable(1, QStringLiteral("SD"), vkIndividuals, msStdDev, cbEffort);
    AddPresetVariable(1, QStringLiteral("Mean-W"), vkWeight, msMean, cbIndividuals);
    AddPresetVariable(1, QStringLiteral("CV"), vkWeight, msVariationCoef, cbIndividuals);

    // Months of the new axis' time interval.
    SetGrouping(0, dfDate);
    MxAxisInfo* rows = Axis(0);
    // Classes span two units, so the label shows the whole interval; the lower limit alone would
    // hide the second month.
    rows->SetNameByLowInt(false);
    rows->SetIntervalKind(MxIntervalKind::Fixed);
    rows->SetFixedInterval(2);
    AddPresetVariable(0, QStringLiteral("No"), vkIndividuals, msSum, cbNone);
    AddPresetVariable(0, QStringLiteral("%"), vkIndividuals, msPercent, cbNone);
    AddPresetVariable(0, QStringLiteral("SD"), vkIndividuals, msStdDev, cbEffort);
    // Length statistics are added only when the project has lengths, which would otherwise leave
    // two columns without data.
    if (ProjectHasLength()) {
        AddPresetVariable(0, QStringLiteral("Mean-L"), vkLength, msMean, cbIndividuals);
        AddPresetVariable(0, QStringLiteral("SD"), vkLength, msStdDev, cbIndividuals);
    }
    AddPresetVariable(0, QStringLiteral("Mean-W"), vkWeight, msMean, cbIndividuals);
    AddPresetVariable(0, QStringLiteral("SD"), vkWeight, msStdDev, cbIndividuals);

    TDataSourceTable* source = GetDataSource();
    // The unit becomes part of the column names: a unit "h" gives "NO/h" for the rate and "h" for
    // the summed effort. Without a data source it is empty and the rate is named "NO/".
    const QString unit = source ? source->GetAbsEffortUnit() : QString();
    AddPresetVariable(2, QStringLiteral("NO/") + unit, vkIndividuals, msMean, cbEffort, 0, true);
    AddPresetVariable(2, unit, vkAbsoluteEffort, msSum, cbNone);
    SetSortAsc(true);
}

IDiagramTarget* MxCPUEByTimeAnalysis::CreateDefaultChart(int index, int offset, int page)
{
    // The base class builds the chart; only its looks are changed from here on.
    IDiagramTarget* target = MxCPUEByGroupAnalysis::CreateDefaultChart(index, offset, page);
    auto* chart = dynamic_cast<MxAnalysisChart*>(target);
    if (!chart)
        return target;
    AMxMetaSeries* first = FirstSeriesOf(chart->AnalysisAxis(ChartAxisIndex::Y));
    // Standard-error and confidence intervals belong to a mean, so a series of sums or percentages
    // keeps its own drawing style.
    if (first && first->IsMeanSeries())
        ShowCatchRateIntervals(first);
    // Only the first chart gets a continuous x axis; charts with a higher index keep the axis as
    // the base class made it.
    if (index == 0) {
        MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
        x->SetContinuous(true);
        x->SetLabelPos(AxisLabelPos::Max);
        x->SetMinorTickAlign(TickAlign::Inside);
    }
    return chart;
}

void RegisterCatchRateKinds()
{
    // The numbers are those of the section headings above, and each class needs its own.
    RegisterAnalysisKind<MxCPUEBySpeciesAnalysis>(2);
    RegisterAnalysisKind<MxCPUEBySampleAnalysis>(3);
    RegisterAnalysisKind<MxCPUEByTimeAnalysis>(4);
}
