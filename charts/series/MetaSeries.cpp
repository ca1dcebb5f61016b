/*
 * Holds the settings of one series on a chart axis and owns the data series, layout, trend and
 * regions that go with it. Initialize makes the owned parts, Create gives defaults to a series
 * that has no saved node, and Open and Save carry the settings through XML by the same two flag
 * tables. SetOption changes one option here and in the matching series of linked charts, then has
 * each chart rescale, refresh and recalculate as that option needs. Axis and chart are not stored
 * but found through the parent object, so both can be null.
 */
#include "charts/series/MetaSeries.h"

#include "charts/base/ChartObjects.h"
#include "charts/base/Diagram.h"
#include "charts/base/DiagramTargetView.h"
#include "charts/base/GraphLayout.h"
#include "core/text/StrUtils.h"

namespace {

// A boolean setting of the series: its option, its attribute and what
// reading gives when the attribute is absent.
struct FlagAttribute
{
    // Needs a case in both GetOption and SetFlagThroughSetter: without them Save would write false
    // and Open would drop the value.
    int option;
    // Part of the file format: after a renaming, files already saved would read as if the
    // attribute were absent.
    const char* name;
    // This can differ from what a new series gets: coIntervalCrossBars reads as false when absent,
    // while SetNewValues turns it on.
    bool absent;
};

// The attributes in the order of the file, up to the trend legend
// position ...
const FlagAttribute kLeadingFlags[] = {
    {coShowSeries, "shs", true},
    {coShowLegend, "ssele", true},
    {coStandardErrorInterval, "sei", false},
    {coStandardDeviationInterval, "sdi", false},
    {coConfidenceInterval95, "c95", false},
    {coConfidenceBand95, "c95bnd", false},
    {coIntervalCrossBars, "ecb", false},
    {coUpperLimitOnly, "ulo", false},
    {coBarPlot, "bap", false},
    {coSmoothedAreaBars, "sba", false},
    {coInterpolateAreaBars, "iba", false},
    {coElefanRestructure, "ReDat", false},
    {coPlotVbgf, "PVB", false},
    {coLinePlot, "lip", false},
    {coScatterPlot, "sca", false},
    {coBubblePlot, "bub", false},
    {coInterpolateLines, "inpl", false},
    {coShowSampleSize, "sam", false},
    {coVerticalText, "VBT", false},
    {coShowXYValues, "shXY", false},
    {coTrendCurve, "str", false},
    {coShowYDeviation, "shYDev", false},
    {coShowTrendLegend, "strle", false},
    {coFixedTrendLegendPosition, "dtlp", true},
};
// ... and after it.
const FlagAttribute kTrailingFlags[] = {
    {coTrendConfidenceInterval, "strci", false},
    {coLineBetweenExcludedDataPoints, "shtrexl", false},
    {coShowExcludedDataPoints, "shtrexp", false},
    {coShowExcludedRegions, "shtrexr", false},
    {coShowOutliers, "shoutl", false},
    {coShowTotals, "shotot", false},
};

const QString kSeriesRegionTag = QStringLiteral("selreg");
const QString kSeriesLayoutTag = QStringLiteral("gle");
const QString kSeriesTrendTag = QStringLiteral("trend");
constexpr int kSeriesRealDecimals = 4;

}  // namespace

MxMetaSeries::MxMetaSeries(int seriesNumber) : m_seriesNumber(seriesNumber)
{
    AddPages({{QStringLiteral("Series layout"), PageKey::ChartObjectLayout},
              {QStringLiteral("Trend"), PageKey::Trend},
              {QStringLiteral("Series"), PageKey::Series}});
}

MxMetaSeries::~MxMetaSeries() = default;

AMxChartAxis* MxMetaSeries::GetAxis() const
{
    // Null when the series has no parent or the parent is not an axis; Chart then gives null too.
    return qobject_cast<AMxChartAxis*>(parent());
}

IChart* MxMetaSeries::Chart() const
{
    AMxChartAxis* axis = GetAxis();
    return axis ? axis->GetOwnerChart() : nullptr;
}

QList<AMxSeries*> MxMetaSeries::GetSeriesList() const
{
    // The pointers stay owned by m_series and dangle after ClearSeries or FreeOwned, so callers
    // should not keep the list.
    QList<AMxSeries*> list;
    for (const auto& series : m_series)
        list << series.get();
    return list;
}

void MxMetaSeries::AddSeries(std::unique_ptr<AMxSeries> series)
{
    m_series.push_back(std::move(series));
}

void MxMetaSeries::ClearSeries()
{
    m_series.clear();
}

// False only for the second Y axis of the two multiple-Y plot types; without an axis or a chart
// the answer is true. SetOption uses it to choose whether the X or the Y axis acts as the series'
// x axis.
bool MxMetaSeries::UsesAxisScale() const
{
    const AMxChartAxis* axis = GetAxis();
    const IChart* chart = Chart();
    if (!axis || !chart)
        return true;
    const int type = chart->GetPlotType();
    return !(axis->GetAxisIndex() == ChartAxisIndex::SecondY
             && (type == PlotType::CategoryMultipleY || type == PlotType::ScatterMultipleY));
}

// Relies on the numeric order of the trend constants: one inserted between kTrendLinear and the
// upper bound becomes allowed with no change here. The spline and the moving average are for
// analytic trends alone, so the second rule cuts them out of its range by name.
bool MxMetaSeries::IsTrendTypeAllowed(bool analytic, int type) const
{
    if (analytic)
        return (type >= kTrendLinear && type <= kTrendSpline) || type == kTrendMovingAverage;
    return type >= kTrendLinear && type <= kTrendSteinhartHart2 && type != kTrendSpline
           && type != kTrendMovingAverage;
}

GraphElementSet MxMetaSeries::GetLayoutElements() const
{
    return GraphLayoutElements::kMetaSeries;
}

int MxMetaSeries::GetAreaElement() const
{
    return kGePlotArea;
}

IGraphLayout* MxMetaSeries::GetLayout() const
{
    // Null before Initialize and again after FreeOwned.
    return m_layout.get();
}

MxSeriesRegion* MxMetaSeries::AdoptRegion(std::unique_ptr<MxSeriesRegion> region)
{
    m_adoptedRegions.push_back(std::move(region));
    // The region lives on the heap, so the pointer stays good while further regions are adopted;
    // it ends with FreeOwned.
    return m_adoptedRegions.back().get();
}

// --- creation and destruction ---------------------------------------------------

void MxMetaSeries::Initialize(const XmlElement* node)
{
    AMxMetaSeries::Initialize(node);
    // The parent axis must be in place by now: without a chart the layout gets no parent layout,
    // and the trend comes from the general factory instead of the chart's own.
    IChart* chart = Chart();
    m_layout = MxGraphLayout::Create(this, chart ? chart->GetParentLayout() : nullptr,
                                     GetAreaElement(), GetLayoutElements());
    m_trend = chart ? chart->CreateTrend(this) : MxTrend::Create(this);
    m_region = MxSeriesRegion::Create(this);
}

void MxMetaSeries::Create(const TNodeParams& params)
{
    AMxMetaSeries::Create(params);
    // A series with a node is left alone, as the defaults would overwrite what was read from it.
    if (!params.Node)
        SetNewValues();
}

void MxMetaSeries::SetNewValues()
{
    // The plot style the chart suggests: scatter charts plot points;
    // category charts bars, except on their Y axis, where a multiple-Y
    // chart draws points with lines and a continuous X axis points alone.
    bool bar = false;
    bool line = false;
    bool scatter = false;
    const IChart* chart = Chart();
    const AMxChartAxis* axis = GetAxis();
    // Without a chart and an axis the type counts as CategorySingleY, and the last branch below
    // then gives bars.
    const int type = chart ? chart->GetPlotType() : PlotType::CategorySingleY;
    // Compares by the order of the constants: everything from ScatterSingleY up is taken as a
    // scatter type, so a new category type has to be numbered below it.
    if (type >= PlotType::ScatterSingleY) {
        scatter = true;
    } else if (axis && axis->GetAxisIndex() != ChartAxisIndex::Y) {
        bar = true;
    } else if (type == PlotType::CategoryMultipleY) {
        scatter = true;
        line = true;
    } else {
        const AMxChartAxis* x = chart ? chart->GetAxis(ChartAxisIndex::X) : nullptr;
        // A missing X axis counts as not continuous. Exactly one of bars and points comes out of
        // this branch.
        bar = !(x && x->IsContinuous());
        scatter = !bar;
    }

    SetShowSeries(true);
    SetShowLegend(true);
    SetShowSEInterval(false);
    SetShowSDInterval(false);
    SetShowCI(false);
    SetShowCIBand(false);
    SetIntervalCrossBars(true);
    SetUpperLimitOnly(false);
    SetBarPlot(bar);
    SetSmoothedAreaBars(false);
    SetInterpolateAreaBars(false);
    SetRestructured(false);
    SetPlotVBGF(false);
    SetLinePlot(line);
    SetScatterPlot(scatter);
    SetBubblePlot(false);
    SetInterpolateLines(false);
    SetShowSampleSize(false);
    SetVerticalText(false);
    SetShowXY(false);
    SetShowTrend(false);
    SetShowYDeviation(false);
    SetShowTrendLegend(false);
    SetFixedTrendLegendPos(true);
    SetTrendLegendPos(QPointF(0, 0));
    SetShowTrendCI(false);
    SetLineBetweenExcluded(true);
    SetShowExcludedPoints(true);
    SetShowExcludedRegions(false);
    SetShowOutliers(false);
    SetShowTotals(false);
    SetGapWidth(0);
    SetApplyScale(false);
    SetScaleFactor(1);
    SetApplyInvert(false);
    SetInvertLimit(0);
    SetUseSelectionRegion(false);
    SetHasSampleSize(false);

    // Needs the layout from Initialize. A series number of 0 or less keeps the colours the layout
    // was made with.
    if (m_seriesNumber > 0 && m_layout)
        m_layout->SetPaletteColors(m_seriesNumber);
}

// Each pointer is left null and each list empty, so a second call finds nothing to do.
void MxMetaSeries::FreeOwned()
{
    m_series.clear();
    m_layout.reset();
    m_trend.reset();
    m_region.reset();
    m_adoptedRegions.clear();
}

void MxMetaSeries::Teardown()
{
    // The reverse of Initialize: the parts owned here go first, then those of the base.
    FreeOwned();
    AMxMetaSeries::Teardown();
}

// --- options --------------------------------------------------------------------

QString MxMetaSeries::GetOptionCaption(int option) const
{
    return ChartOptionCaption(option);
}

// What is offered depends on the settings as they stand, for instance bars must be on before
// smoothed area bars appear, so the set has to be asked for again after each change.
MxChartOptionSet MxMetaSeries::GetAvailableOptions() const
{
    MxChartOptionSet set{coShowSeries};
    // A hidden series offers nothing but the option that shows it again.
    if (!GetShowSeries())
        return set;
    set += {coShowLegend, coLinePlot, coScatterPlot, coTrendCurve, coShowTrendLegend};

    const IChart* chart = Chart();
    const AMxChartAxis* axis = GetAxis();
    const int type = chart ? chart->GetPlotType() : PlotType::CategorySingleY;
    const int axisIndex = axis ? axis->GetAxisIndex() : ChartAxisIndex::Y;
    const AMxChartAxis* x = chart ? chart->GetAxis(ChartAxisIndex::X) : nullptr;
    bool missingX = false;
    bool unplottedX = false;
    // One data series with such an X is enough to offer the interpolation for the whole series.
    for (const auto& series : m_series) {
        missingX = missingX || series->HasMissingX();
        unplottedX = unplottedX || series->HasUnplottedX();
    }

    if (GetScatterPlot() && type == PlotType::CategoryMultipleY && axisIndex == ChartAxisIndex::SecondY)
        set.include(coBubblePlot);
    if (GetLinePlot() && missingX)
        set.include(coInterpolateLines);
    if (m_trend) {
        const int trendType = m_trend->GetFunctionType();
        // Goes by the order of the constants: all types numbered below kTrendSpline qualify, and
        // kTrendLogistic is let in by name.
        if (trendType < kTrendSpline || trendType == kTrendLogistic)
            set.include(coTrendConfidenceInterval);
        if (GetShowTrend())
            set += {coExtrapolateTrend, coShowYDeviation};
        if (trendType != kTrendSpline && trendType != kTrendMovingAverage)
            set.include(coShowOutliers);
        if (GetShowTrendLegend())
            set.include(coFixedTrendLegendPosition);
        if (m_trend->GetUseTrendFilter())
            set.include(coShowExcludedRegions);
        // Points can be left out by the filter, by a minimum of observations or for a zero Y, and
        // each of these makes the excluded points worth showing. Excluded regions, just above,
        // come from the filter alone.
        if (m_trend->GetUseTrendFilter() || m_trend->GetMinObservations() > 0
            || m_trend->GetExcludeZeroY()) {
            set.include(coShowExcludedDataPoints);
            if (GetLinePlot())
                set.include(coLineBetweenExcludedDataPoints);
        }
    }
    // A CategoryDoubleY chart offers bars on either Y axis and a CategorySingleY chart on its Y
    // axis only; ScatterMultipleY allows them on Y but not on SecondY.
    const bool canBarPlot =
        ((type == PlotType::CategorySingleY || type == PlotType::ScatterMultipleY)
         && axisIndex == ChartAxisIndex::Y)
        || ((type == PlotType::CategoryDoubleY || type == PlotType::CategoryMultipleY)
            && (axisIndex == ChartAxisIndex::Y || axisIndex == ChartAxisIndex::SecondY));
    if (canBarPlot)
        set.include(coBarPlot);
    if (GetBarPlot())
        set.include(coSmoothedAreaBars);
    if (GetSmoothedAreaBars() && unplottedX)
        set.include(coInterpolateAreaBars);
    if (IsMeanSeries()) {
        set.include(coStandardDeviationInterval);
        // Standard errors and confidence limits of a mean are worked out from the number of
        // observations, so they need a sample size; the standard deviation is offered without one.
        if (HasSampleSize())
            set += {coStandardErrorInterval, coConfidenceInterval95, coConfidenceBand95};
        if (GetShowSDInterval() || GetShowCI())
            set += {coIntervalCrossBars, coUpperLimitOnly};
    }
    if (HasSampleSize())
        set.include(coShowSampleSize);
    if (x && x->GetDirection() != 1 && x->GetDirection() != 3)
        set.include(coVerticalText);
    // Only the first series in the axis' list offers the totals, so reordering the list moves the
    // option to another series.
    if (chart && chart->IsMultipleY() && axisIndex == ChartAxisIndex::SecondY && axis
        && !axis->GetSeriesList().isEmpty() && axis->GetSeriesList().first() == this)
        set.include(coShowTotals);
    if (type >= PlotType::ScatterSingleY)
        set.include(coShowXYValues);
    if (axis && axis->IsScaleAxis() && x && x->IsDateAxis())
        set.include(coPlotVbgf);
    if (GetBarPlot())
        set.include(coElefanRestructure);
    return set;
}

bool MxMetaSeries::GetOption(int option) const
{
    // Extrapolation is kept in the trend and not in the series, which is why the flag tables have
    // no entry for it. Without a trend it reads as false.
    if (option == coExtrapolateTrend)
        return m_trend && m_trend->GetExtrapolate();
    switch (option) {
    case coShowSeries: return GetShowSeries();
    case coShowLegend: return GetShowLegend();
    case coStandardErrorInterval: return GetShowSEInterval();
    case coStandardDeviationInterval: return GetShowSDInterval();
    case coConfidenceInterval95: return GetShowCI();
    case coConfidenceBand95: return GetShowCIBand();
    case coIntervalCrossBars: return GetIntervalCrossBars();
    case coUpperLimitOnly: return GetUpperLimitOnly();
    case coShowSampleSize: return GetShowSampleSize();
    case coShowXYValues: return GetShowXY();
    case coShowYDeviation: return GetShowYDeviation();
    case coVerticalText: return GetVerticalText();
    case coBarPlot: return GetBarPlot();
    case coSmoothedAreaBars: return GetSmoothedAreaBars();
    case coInterpolateAreaBars: return GetInterpolateAreaBars();
    case coLinePlot: return GetLinePlot();
    case coInterpolateLines: return GetInterpolateLines();
    case coScatterPlot: return GetScatterPlot();
    case coBubblePlot: return GetBubblePlot();
    case coTrendCurve: return GetShowTrend();
    case coShowTrendLegend: return GetShowTrendLegend();
    case coFixedTrendLegendPosition: return GetFixedTrendLegendPos();
    case coTrendConfidenceInterval: return GetShowTrendCI();
    case coShowExcludedDataPoints: return GetShowExcludedPoints();
    case coLineBetweenExcludedDataPoints: return GetLineBetweenExcluded();
    case coShowExcludedRegions: return GetShowExcludedRegions();
    case coShowOutliers: return GetShowOutliers();
    case coShowTotals: return GetShowTotals();
    case coElefanRestructure: return GetRestructured();
    case coPlotVbgf: return GetPlotVBGF();
    default: return false;
    }
}

// Sets the bare value: no linked series, no redrawing, and none of the options that SetOption
// switches off in turn. Open relies on this to restore a combination just as it was saved.
void MxMetaSeries::SetFlagThroughSetter(int option, bool value)
{
    switch (option) {
    case coShowSeries: SetShowSeries(value); break;
    case coShowLegend: SetShowLegend(value); break;
    case coStandardErrorInterval: SetShowSEInterval(value); break;
    case coStandardDeviationInterval: SetShowSDInterval(value); break;
    case coConfidenceInterval95: SetShowCI(value); break;
    case coConfidenceBand95: SetShowCIBand(value); break;
    case coIntervalCrossBars: SetIntervalCrossBars(value); break;
    case coUpperLimitOnly: SetUpperLimitOnly(value); break;
    case coShowSampleSize: SetShowSampleSize(value); break;
    case coShowXYValues: SetShowXY(value); break;
    case coShowYDeviation: SetShowYDeviation(value); break;
    case coVerticalText: SetVerticalText(value); break;
    case coBarPlot: SetBarPlot(value); break;
    case coSmoothedAreaBars: SetSmoothedAreaBars(value); break;
    case coInterpolateAreaBars: SetInterpolateAreaBars(value); break;
    case coLinePlot: SetLinePlot(value); break;
    case coInterpolateLines: SetInterpolateLines(value); break;
    case coScatterPlot: SetScatterPlot(value); break;
    case coBubblePlot: SetBubblePlot(value); break;
    case coTrendCurve: SetShowTrend(value); break;
    case coShowTrendLegend: SetShowTrendLegend(value); break;
    case coFixedTrendLegendPosition: SetFixedTrendLegendPos(value); break;
    case coTrendConfidenceInterval: SetShowTrendCI(value); break;
    case coShowExcludedDataPoints: SetShowExcludedPoints(value); break;
    case coLineBetweenExcludedDataPoints: SetLineBetweenExcluded(value); break;
    case coShowExcludedRegions: SetShowExcludedRegions(value); break;
    case coShowOutliers: SetShowOutliers(value); break;
    case coShowTotals: SetShowTotals(value); break;
    case coElefanRestructure: SetRestructured(value); break;
    case coPlotVbgf: SetPlotVBGF(value); break;
    default: break;
    }
}

// Series are matched by axis and position: the third series on the Y axis here goes with the third
// on the Y axis of each linked chart. A linked chart without that axis or with fewer series adds
// nothing.
QList<AMxMetaSeries*> MxMetaSeries::LinkedSeries() const
{
    QList<AMxMetaSeries*> linked;
    const AMxChartAxis* axis = GetAxis();
    const IChart* chart = Chart();
    if (!axis || !chart)
        return linked;
    // The position is -1 when the axis does not list this series, and the test in the loop then
    // rejects every chart. The const_cast is there only because the list holds non-const pointers.
    const int position = static_cast<int>(axis->GetSeriesList().indexOf(const_cast<MxMetaSeries*>(this)));
    for (IChart* other : chart->GetLinkedDiagrams()) {
        const AMxChartAxis* otherAxis = other ? other->GetAxis(axis->GetAxisIndex()) : nullptr;
        if (!otherAxis)
            continue;
        const QList<AMxMetaSeries*> list = otherAxis->GetSeriesList();
        if (position >= 0 && position < list.size())
            linked << list.at(position);
    }
    return linked;
}

QList<IGraphLayout*> MxMetaSeries::GetLinkedLayouts() const
{
    QList<IGraphLayout*> layouts;
    for (AMxMetaSeries* series : LinkedSeries()) {
        // The layout is reached through the selection interface. A series that lacks it, or has no
        // layout yet, is passed over, so this list can be shorter than LinkedSeries.
        if (auto* selection = dynamic_cast<IMxChartSelection*>(series)) {
            if (IGraphLayout* layout = selection->GetLayout())
                layouts << layout;
        }
    }
    return layouts;
}

void MxMetaSeries::SetOption(int option, bool value)
{
    // This series comes first, and the linked ones are gathered before anything changes.
    QList<AMxMetaSeries*> targets{this};
    targets += LinkedSeries();

    for (AMxMetaSeries* series : targets) {
        // The cases below only note what must follow; the work waits until after the switch, when
        // the new value is in place.
        bool update = false;
        bool rescale = false;
        bool recalculate = false;
        MxTrend* trend = series->GetTrend();
        AMxChartAxis* axis = series->GetAxis();
        IChart* chart = axis ? axis->GetOwnerChart() : nullptr;
        // Where UsesAxisScale is false the chart's Y axis takes the part of the x axis. Null
        // without a chart, and splitChange then answers false.
        const AMxChartAxis* xAxis =
            chart ? chart->GetAxis(series->UsesAxisScale() ? ChartAxisIndex::X : ChartAxisIndex::Y)
                  : nullptr;
        // Intervals and bars change the points of a series whose x axis
        // splits the series.
        auto splitChange = [&](bool before) {
            return before != value && xAxis && xAxis->GetSplitSeries();
        };

        switch (option) {
        case coShowSeries:
            // The old value has to be read before the setter, or the two would always be equal.
            update = series->GetShowSeries() != value;
            series->SetShowSeries(value);
            break;
        case coShowLegend: series->SetShowLegend(value); break;
        case coStandardErrorInterval:
            rescale = true;
            // Also asked before the setter, for splitChange compares the old setting with the new
            // one. Setting an interval to the value it already has still rescales but does not
            // recalculate.
            recalculate = splitChange(series->GetShowSEInterval());
            series->SetShowSEInterval(value);
            break;
        case coStandardDeviationInterval:
            rescale = true;
            recalculate = splitChange(series->GetShowSDInterval());
            series->SetShowSDInterval(value);
            break;
        case coConfidenceInterval95:
            rescale = true;
            recalculate = splitChange(series->GetShowCI());
            series->SetShowCI(value);
            break;
        case coConfidenceBand95:
            rescale = true;
            // Unlike the intervals, the band recalculates on any change, whether or not the x axis
            // splits the series.
            recalculate = series->GetShowCIBand() != value;
            series->SetShowCIBand(value);
            break;
        case coIntervalCrossBars: series->SetIntervalCrossBars(value); break;
        case coUpperLimitOnly: series->SetUpperLimitOnly(value); break;
        case coShowSampleSize:
            rescale = true;
            recalculate = splitChange(series->GetShowSampleSize());
            series->SetShowSampleSize(value);
            // Sample sizes and X/Y values exclude each other: turning one on turns the other off,
            // while turning one off leaves the other as it is.
            if (value)
                series->SetShowXY(false);
            break;
        case coShowXYValues:
            series->SetShowXY(value);
            if (value)
                series->SetShowSampleSize(false);
            break;
        case coShowYDeviation:
            series->SetShowYDeviation(value);
            if (value)
                series->SetShowXY(false);
            break;
        case coVerticalText: series->SetVerticalText(value); break;
        case coBarPlot:
            recalculate = splitChange(series->GetBarPlot());
            series->SetBarPlot(value);
            break;
        case coSmoothedAreaBars: series->SetSmoothedAreaBars(value); break;
        case coInterpolateAreaBars: series->SetInterpolateAreaBars(value); break;
        case coLinePlot: series->SetLinePlot(value); break;
        case coInterpolateLines: series->SetInterpolateLines(value); break;
        case coScatterPlot: series->SetScatterPlot(value); break;
        case coBubblePlot: series->SetBubblePlot(value); break;
        case coTrendCurve:
            recalculate = series->GetShowTrend() != value;
            series->SetShowTrend(value);
            break;
        case coExtrapolateTrend:
            if (trend)
                trend->SetExtrapolate(value);
            break;
        case coShowTrendLegend: series->SetShowTrendLegend(value); break;
        case coFixedTrendLegendPosition:
            series->SetFixedTrendLegendPos(value);
            if (trend) {
                // Fixed and free are opposites. With value false the legend becomes free, and a
                // default position still in force is given up so that it cannot hold the legend;
                // with value true the default position is not touched.
                trend->SetFreeLegendPos(!value);
                if (trend->GetDefaultLegendPos() && trend->GetFreeLegendPos())
                    trend->SetDefaultLegendPos(false);
            }
            break;
        case coTrendConfidenceInterval:
            recalculate = series->GetShowTrendCI() != value;
            series->SetShowTrendCI(value);
            break;
        case coShowExcludedDataPoints: series->SetShowExcludedPoints(value); break;
        case coLineBetweenExcludedDataPoints: series->SetLineBetweenExcluded(value); break;
        case coShowExcludedRegions: series->SetShowExcludedRegions(value); break;
        case coShowOutliers: series->SetShowOutliers(value); break;
        case coShowTotals: series->SetShowTotals(value); break;
        case coElefanRestructure:
            rescale = true;
            series->SetRestructured(value);
            break;
        case coPlotVbgf:
            // Recalculates even when the value stays the same, unlike the trend options above.
            recalculate = true;
            series->SetPlotVBGF(value);
            break;
        default:
            break;
        }

        // Without a chart the value is still set, but there is nothing to rescale or redraw, and
        // the trends are not recalculated either.
        if (!chart)
            continue;
        if (update)
            chart->UpdateSeries();
        // Both directions are scaled anew: first the axis acting as x, then the series' own. This
        // comes before Refresh so that the chart is refreshed with the new limits.
        if (rescale) {
            if (AMxChartAxis* scale = chart->GetAxis(series->UsesAxisScale() ? ChartAxisIndex::X
                                                                             : ChartAxisIndex::Y))
                scale->AutoScale();
            if (axis)
                axis->AutoScale();
        }
        chart->Refresh();
        // Comes last, so the trends are calculated after the chart has updated its series,
        // rescaled and refreshed.
        if (recalculate) {
            for (AMxSeries* data : series->GetSeriesList())
                data->CalculateTrends(true);
        }
    }
}

// Meant for changes that are not a single option: nothing tells what changed, so trends, series
// and view are all brought up to date. Linked charts are not touched, unlike in SetOption.
void MxMetaSeries::PropertiesChanged()
{
    // The filter is updated ahead of the trends, which could otherwise be calculated with the old
    // one.
    if (m_trend)
        m_trend->UpdateDefaultFilter();
    for (const auto& series : m_series)
        series->CalculateTrends(true);
    IChart* chart = Chart();
    // The trends above are recalculated even for a series that stands in no chart.
    if (!chart)
        return;
    chart->UpdateSeries();
    chart->Refresh();
    if (IMxDiagramTargetView* view = DiagramTargetViewOf(dynamic_cast<IDiagramTarget*>(chart)))
        view->Refresh();
}

// --- XML ------------------------------------------------------------------------

void MxMetaSeries::Open(const XmlElement& node)
{
    // The table is taken by reference to the array, so its length stays part of the type and one
    // lambda serves both the 24 leading and the 6 trailing flags.
    auto readFlags = [&](const auto& flags) {
        for (const FlagAttribute& f : flags)
            SetFlagThroughSetter(f.option, XmlReadBoolDef(node, QLatin1String(f.name), f.absent));
    };
    readFlags(kLeadingFlags);
    SetTrendLegendPos(QPointF(XmlReadFloatDef(node, QStringLiteral("tlpX"), 0),
                              XmlReadFloatDef(node, QStringLiteral("tlpY"), 0)));
    readFlags(kTrailingFlags);
    // From here on the fallbacks match SetNewValues, so a file without these attributes gives the
    // values of a new series: a gap width of 0, a scale factor of 1, no inversion.
    SetGapWidth(XmlReadInt32Def(node, QStringLiteral("sgw"), 0));
    SetApplyScale(XmlReadBoolDef(node, QStringLiteral("apsc"), false));
    SetScaleFactor(XmlReadFloatDef(node, QStringLiteral("scaf"), 1));
    SetApplyInvert(XmlReadBoolDef(node, QStringLiteral("apinv"), false));
    SetInvertLimit(XmlReadFloatDef(node, QStringLiteral("invlim"), 0));
    // Who fills the data tells again whether the points carry a sample size.
    SetHasSampleSize(false);
    SetUseSelectionRegion(XmlReadBoolDef(node, QStringLiteral("selre"), false));

    // An absent child leaves its part as it was, whereas an absent attribute above sets the
    // fallback. Reading into a series already in use therefore does not reset its region, layout
    // or trend.
    if (const XmlElement* region = node.firstChild(kSeriesRegionTag); region && m_region)
        m_region->Open(*region);
    if (const XmlElement* layout = node.firstChild(kSeriesLayoutTag); layout && m_layout)
        m_layout->Open(*layout);
    if (const XmlElement* trend = node.firstChild(kSeriesTrendTag); trend && m_trend)
        m_trend->Open(*trend);
    AMxMetaSeries::Open(node);
}

void MxMetaSeries::Save(XmlElement& node)
{
    auto writeFlags = [&](const auto& flags) {
        // Flags are written even where they equal the fallback, so changing a fallback later does
        // not alter the meaning of files saved now.
        for (const FlagAttribute& f : flags)
            node.setBoolAttribute(QLatin1String(f.name), GetOption(f.option));
    };
    auto writeReal = [&](const char* name, double value) {
        node.setAttribute(QLatin1String(name), FloatToExactFixedStr(kSeriesRealDecimals, value));
    };
    writeFlags(kLeadingFlags);
    writeReal("tlpX", GetTrendLegendPos().x());
    writeReal("tlpY", GetTrendLegendPos().y());
    writeFlags(kTrailingFlags);
    node.setIntAttribute(QStringLiteral("sgw"), GetGapWidth());
    node.setBoolAttribute(QStringLiteral("apsc"), GetApplyScale());
    writeReal("scaf", GetScaleFactor());
    node.setBoolAttribute(QStringLiteral("apinv"), GetApplyInvert());
    writeReal("invlim", GetInvertLimit());
    node.setBoolAttribute(QStringLiteral("selre"), GetUseSelectionRegion());

    // Open finds these children by their tags, so it does not depend on the order in which they
    // are added here.
    if (m_region)
        m_region->Save(node.appendChild(kSeriesRegionTag));
    if (m_layout)
        m_layout->Save(node.appendChild(kSeriesLayoutTag));
    if (m_trend)
        m_trend->Save(node.appendChild(kSeriesTrendTag));
    // The base adds its own content last, in step with Open, which also leaves the base to the
    // end.
    AMxMetaSeries::Save(node);
}
