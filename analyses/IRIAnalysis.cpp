/*
 * Fills an analysis with preset variables on axis 1, grouped by species and sorted by the IRI, and
 * draws one chart of its own from them. ApplyPreset adds the variables, and CreateIRIFigure later
 * finds three of them again by kind and measure, so the two must agree on those pairs. The count,
 * name and creation overrides each describe that same single chart to the base class helpers, and
 * have to change together if a second one is added.
 */
#include "analyses/IRIAnalysis.h"

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "charts/series/SeriesId.h"

namespace {

// A Y axis of the IRI figure: percentages of the total from 0, no grid.
void ShowPercentagesFromZero(MxAnalysisChartAxis* axis)
{
    axis->SetDefaultMin(false);
    axis->SetMin(0);
    axis->SetMajorGrid(false);
    axis->SetPercentage(true);
}

} // namespace

void MxIRIAnalysis::ApplyPreset()
{
    AddPresetVariable(1, QStringLiteral("No"), vkIndividuals, msSum, cbNone);
    AddPresetVariable(1, QStringLiteral("% N"), vkIndividuals, msPercent, cbNone);
    // The result is tested before use, here and for the IRI below, so a variable that was not
    // added costs its decimals or the sort key and nothing else.
    if (MxReportVariable* weight = AddPresetVariable(1, QStringLiteral("W"), vkWeight, msSum, cbNone))
        weight->SetDecimals(3);
    AddPresetVariable(1, QStringLiteral("% W"), vkWeight, msPercent, cbNone);
    AddPresetVariable(1, QStringLiteral("FREQ"), vkFrequency, msSum, cbNone);
    AddPresetVariable(1, QStringLiteral("% F"), vkFrequency, msPercent, cbNone);
    MxReportVariable* iri = AddPresetVariable(1, QStringLiteral("IRI"), vkRelativeImportance, msSum, cbNone);
    AddPresetVariable(1, QStringLiteral("% IRI"), vkRelativeImportance, msPercent, cbNone);
    AddPresetVariable(1, QStringLiteral("H`"), vkShannon, msSum, cbNone);
    AddPresetVariable(1, QStringLiteral("J`"), vkEvenness, msSum, cbNone);
    SetGrouping(0, dfSpecies);
    // Species by importance, largest first.
    if (iri)
        SetSortPar(iri->GetNodeId());
    SetSortAsc(false);
}

int MxIRIAnalysis::GetDefaultChartCount() const { return DefaultChartCountWith(1); }

QString MxIRIAnalysis::GetDefaultChartName(int index, int offset) const
{
    return DefaultChartNameWith({QStringLiteral("IRI")}, index, offset);
}

IDiagramTarget* MxIRIAnalysis::CreateDefaultChart(int index, int offset, int page)
{
    // The lambda ignores its index because there is one own chart to choose.
    return CreateDefaultChartWith(1, index, offset, page, [this, page](int) { return CreateIRIFigure(page); });
}

IDiagramTarget* MxIRIAnalysis::CreateIRIFigure(int page)
{
    IDiagramTarget* target = NewOwnChart(page, QStringLiteral("IRI Figure"));
    auto* chart = dynamic_cast<MxAnalysisChart*>(target);
    // A target of another type, or null, goes back to the caller as it is, without the figure's
    // settings.
    if (!chart)
        return target;
    chart->SetShowSeriesLegend(false);
    chart->SetPlotType(PlotType::CategoryDoubleY);

    // Species along X, each as wide as its frequency of occurrence.
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    x->SetDimension(0);
    // A variable that is not found leaves the species without a width series; the rest of the
    // figure is still set up.
    if (MxReportVariable* frequency = FindPresetVariable(1, vkFrequency, msPercent, cbNone))
        x->SetIndexSeriesId(MxSeriesId::Create(this, {.VarAxis = 1,
                                                      .VarNodeId = frequency->GetNodeId(),
                                                      .Column = SeriesGroup::NotChosen,
                                                      .Row = SeriesGroup::NotChosen,
                                                      .Page = page}));
    x->SetScaleCategories(true);
    x->SetIntervalValuesPos(0);
    x->SetShowIntervalValues(true);
    x->SetLabelPos(AxisLabelPos::Max);

    // Weight percentages upwards.
    MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
    ShowPercentagesFromZero(y);
    // The axis takes the summed weight, not the "% W" variable: the percentages come from the axis
    // setting made just above. The number axis below works the same way.
    if (MxReportVariable* weight = FindPresetVariable(1, vkWeight, msSum, cbNone))
        y->Setup(0, 1, weight->GetNodeId(), AxisDirection::North, page, QStringLiteral("W"), 0);

    // Number percentages downwards.
    MxAnalysisChartAxis* y2 = chart->AnalysisAxis(ChartAxisIndex::SecondY);
    y2->SetZeroLine(false);
    y2->SetLabelPos(AxisLabelPos::Max);
    ShowPercentagesFromZero(y2);
    if (MxReportVariable* number = FindPresetVariable(1, vkIndividuals, msSum, cbNone))
        y2->Setup(0, 1, number->GetNodeId(), AxisDirection::South, page, QStringLiteral("N"), 0);
    y2->SetCrossAtMax(false);
    return chart;
}

void RegisterCatchCompositionKinds()
{
    // The number must equal what GetAnalysisKind returns.
    RegisterAnalysisKind<MxIRIAnalysis>(1);
}
