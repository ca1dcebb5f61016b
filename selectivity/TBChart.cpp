/*
 * Sets up the selectivity charts: which axes they have, which meta-series lie on them and which
 * data series answers for each. Create takes the data set from the owner; ApplySettings then sets
 * the plot type and adds the meta-series in code, except for the selection curves, which
 * BuildSeries makes from the current gears. CreateSeries later picks the data series from the axis
 * index and the meta-series, where a null meta-series stands for the categories themselves.
 * Several charts recognise a meta-series by its being first on its axis, so the order of the
 * AddTBSeries calls is part of the logic and must match CreateSeries.
 */
#include "selectivity/TBChart.h"

#include "charts/drawing/ChartPlot.h"
#include "charts/trends/Trend.h"
#include "selectivity/CatchProbDiagramPlot.h"
#include "selectivity/ISelPlotAppParent.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/SelectivitySeries.h"
#include "selectivity/TBAxis.h"
#include "selectivity/TBMetaSeries.h"

TBChart::TBChart(bool isNew, bool persistent, const QString& defaultTitle) : MxChart(isNew, persistent, defaultTitle) {}

void TBChart::Create(const TNodeParams& params)
{
    // The data set is taken before the base class creates, so that whatever this step asks of the
    // chart can already reach it. An owner that is not an ISelPlotAppParent leaves m_app
    // unchanged.
    if (auto* parent = dynamic_cast<ISelPlotAppParent*>(params.Owner))
        m_app = parent->GetSelPlotApp();
    AVisibleNodeComponentImpl::Create(params);
    // The settings made in code come after the base class has created, because they work on the
    // axes that GetAxis returns. With a configuration node this method does not apply them.
    if (!params.Node)
        ApplySettings();
}

// Adds the category's offset in the shown part to the start of that part and to the first gear of
// the range. With a first index of 2, category 3 and first gear 1 the answer is gear 6. Without a
// category series the offset starts at 0, and without a data set gears count from 1. The result is
// not checked against the last gear.
int TBChart::GetGearOfCategory(const MxChartAxis* axis, int category) const
{
    const MxSeries* categories = axis ? axis->GetCategoryMxSeries() : nullptr;
    const int first = categories ? categories->GetFirstIndex() : 0;
    return first + category + (m_app ? m_app->FirstGear : 1);
}

namespace {

// A meta-series of class T on Axis with the caption and series number.
template <class T = TBMetaSeries>
T* AddTBSeries(MxChartAxis* axis, const QString& caption, int seriesNumber)
{
    return MxMetaSeries::Create<T>(axis, seriesNumber, caption, nullptr);
}

// The value axis of a chart that shows one statistic or number: labelled
// by the chart, no major grid, from 0 unless told otherwise.
void SetValueAxisLabel(MxChartAxis* axis, const QString& label)
{
    axis->SetLabelText(label);
    axis->SetDefaultLabel(false);
    axis->SetMajorGrid(false);
}

// Replaces the automatic minimum by a fixed 0. This is separate from SetValueAxisLabel because the
// skewness chart needs the label but must leave room for negative values.
void FixMinimumZero(MxChartAxis* axis)
{
    axis->SetDefaultMin(false);
    axis->SetMin(0);
}

// Bars off, scatter on: the statistics by gear.
void ShowAsPoints(AMxMetaSeries* meta)
{
    meta->SetBarPlot(false);
    meta->SetScatterPlot(true);
}

// The trend of an explore series: shown with its legend, without caption
// and function type, with the p-value.
void ShowExploreTrend(AMxMetaSeries* meta)
{
    meta->SetShowTrend(true);
    meta->SetShowTrendLegend(true);
    // The trend may be null, so the flags on the meta-series are set first and stand without it.
    if (MxTrend* trend = meta->GetTrend()) {
        trend->SetShowCaption(false);
        trend->SetShowFunctionType(false);
        trend->SetShowPValue(true);
    }
}

// The settings of the explore trend a catch-curve chart fits the same way.
void CopyExploreTrend(const AMxTrend& from, MxMetaSeries& meta)
{
    // Only settings of the fit are copied, together with the filter regions. What the legend
    // shows, such as caption and p-value, stays as the caller has set it.
    MxTrend* to = meta.GetTrend();
    if (!to)
        return;
    to->SetFunctionType(from.GetFunctionType());
    to->SetAnalytic(from.GetAnalytic());
    to->SetExcludeZeroY(from.GetExcludeZeroY());
    to->SetMaxIterations(from.GetMaxIterations());
    to->SetPrecision(from.GetPrecision());
    to->SetConvergence(from.GetConvergence());
    to->SetLnSSQ(from.GetLnSSQ());
    to->SetMinWeightPower(from.GetMinWeightPower());
    to->SetMaxWeightPower(from.GetMaxWeightPower());
    to->SetMinObservations(from.GetMinObservations());
    to->SetUseTrendFilter(from.GetUseTrendFilter());
    to->SetDefaultTrendFilter(from.GetDefaultTrendFilter());
    // The target's regions are cleared first, so the result holds the source's regions alone and a
    // second copy would not double them.
    MxRegionList& regions = to->GetFilterRegions();
    regions.clear();
    // Each region is copied and adopted by the target meta-series, so the two trends do not share
    // region objects and a change in one chart leaves the other alone. The pointers are QPointers,
    // which turn null when their region is deleted; such entries are skipped. The const_cast only
    // gives access to the list, which the loop reads without changing.
    for (const QPointer<MxSeriesRegion>& region : const_cast<AMxTrend&>(from).GetFilterRegions())
        if (region)
            regions << meta.AdoptRegion(MxSeriesRegion::CreateCopy(*region, &meta));
}

// The axes of a selectivity chart: Values for axis 0, Categories for
// axis 1, a plain selectivity axis for axis 2.
template <class Values, class Categories>
MxChartAxis* CreateTBAxis(MxChart& chart, int index, const XmlElement* node)
{
    // In the multiple-Y charts Values is the length axis and Categories the gear axis, which
    // leaves the catches or residuals to the plain third axis. In the single-Y charts Values is
    // itself a plain TBAxis.
    switch (index) {
    case ChartAxisIndex::Y:
        return chart.CreateAxisNode<Values>(index, node);
    case ChartAxisIndex::X:
        return chart.CreateAxisNode<Categories>(index, node);
    default:
        return chart.CreateAxisNode<TBAxis>(index, node);
    }
}

// The gears along axis 1 of a multiple-Y chart: the category series, or
// the mean length by gear for a meta-series of axis 0.
template <class Gears>
std::unique_ptr<MxSeries> GearSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex)
{
    // Gears is a template argument because the charts differ in the interval value of a gear: the
    // fitted chart passes FittedMeshAxisSeries to get r², the others MeshAxisSeries.
    if (!metaSeries)
        return std::make_unique<Gears>(owner, axis, nullptr, seriesIndex);
    return std::make_unique<ObservedMeanLengthSeries>(owner, axis, metaSeries, seriesIndex);
}

}  // namespace

// --- LFQChart -----------------------------------------------------------------------

LFQChart* LFQChart::Make(QObject* collection, const XmlElement* element, bool forExploreModel)
{
    return MakeChart<LFQChart>(collection, element, QString(), forExploreModel);
}

LFQChart::LFQChart(bool isNew, bool persistent, const QString& defaultTitle, bool forExploreModel)
    : TBChart(isNew, persistent, defaultTitle), m_forExploreModel(forExploreModel)
{
}

// ApplySettings puts a single meta-series on the second Y axis of an explore-model chart, so the
// first one is the model. An ordinary chart has its catches in that place, which is why it must
// answer null here.
AMxMetaSeries* LFQChart::GetExploreModelSeries() const
{
    if (!m_forExploreModel)
        return nullptr;
    const QList<AMxMetaSeries*> list = GetAxis(ChartAxisIndex::SecondY)->GetSeriesList();
    return list.isEmpty() ? nullptr : list.first();
}

// The lengths run along axis 0 and the gears along axis 1. On axis 0 there is one catch series per
// gear, and seriesIndex tells which: index 2 with first gear 1 and first index 0 stands for gear
// 3. The second Y axis only scales the catches and has no categories, so it gets null.
std::unique_ptr<MxSeries> LFQChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                                 int seriesIndex)
{
    switch (categoryAxis->GetAxisIndex()) {
    case ChartAxisIndex::Y:
        if (!metaSeries)
            return std::make_unique<LengthAxisSeries>(owner, categoryAxis, nullptr, seriesIndex);
        return std::make_unique<NumberSeries>(owner, categoryAxis, metaSeries, seriesIndex, false,
                                              CatchRangeKind::OwnGear);
    case ChartAxisIndex::X:
        return GearSeries<MeshAxisSeries>(owner, categoryAxis, metaSeries, seriesIndex);
    default:
        return nullptr;
    }
}

MxChartAxis* LFQChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateTBAxis<LengthAxis, MeshAxis>(*this, index, node);
}

void LFQChart::ApplySettings()
{
    SetPlotType(PlotType::CategoryMultipleY);
    if (m_forExploreModel) {
        // The curve is fitted over the lengths themselves (a continuous
        // axis), so that its mean and SD read in the unit of the observed
        // ones.
        GetAxis(ChartAxisIndex::Y)->SetContinuous(true);
        // The meta-series is made as a plain MxMetaSeries and carries the trend whose fitted curve
        // supplies the estimated statistics of the explore charts. It must stay first on this axis
        // for GetExploreModelSeries.
        MxMetaSeries* model = AddTBSeries<MxMetaSeries>(GetAxis(ChartAxisIndex::SecondY),
                                                        QStringLiteral("Explore model"), 2);
        if (MxTrend* trend = model->GetTrend()) {
            trend->SetAnalytic(false);
            trend->SetFunctionType(kTrendSkewedNormal);
        }
        // The explore-model chart ends here, so it gets neither the mean length series nor the
        // legend and interval settings below.
        return;
    }
    SetShowMeanLegend(false);
    GetAxis(ChartAxisIndex::X)->SetShowIntervalValues(true);
    AddTBSeries(GetAxis(ChartAxisIndex::SecondY), QStringLiteral("N"), 0);
    AddTBSeries<ObservedMeanLengthMetaSeries>(GetAxis(ChartAxisIndex::Y), QStringLiteral("Mean length"), 1);
}

// --- MeshVarChart ---------------------------------------------------------------------

MeshVarChart* MeshVarChart::Make(QObject* collection, const QString& caption, MeshVarKind kind, std::uint8_t statistic,
                                 AMxMetaSeries* exploreModel, const XmlElement* element)
{
    return MakeChart<MeshVarChart>(collection, element, caption, kind, statistic, exploreModel);
}

MeshVarChart::MeshVarChart(bool isNew, bool persistent, const QString& defaultTitle, MeshVarKind kind,
                           std::uint8_t statistic, AMxMetaSeries* exploreModel)
    : TBChart(isNew, persistent, defaultTitle), m_kind(kind), m_statistic(statistic), m_exploreModel(exploreModel)
{
}

// The explore model is brought up to date before the base class updates the series, because
// MeshVarSeries reads statistics from its fitted curve. In the opposite order the points could
// show the values of an earlier fit. Without a suitable parent only the base update runs.
void MeshVarChart::UpdateSeries()
{
    if (auto* owner = dynamic_cast<ISelPlotAppParent*>(parent()))
        owner->UpdateExploreModel();
    TBChart::UpdateSeries();
}

std::unique_ptr<MxSeries> MeshVarChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                     AMxMetaSeries* metaSeries, int seriesIndex)
{
    if (categoryAxis->GetAxisIndex() != ChartAxisIndex::X)
        return nullptr;
    if (!metaSeries)
        return std::make_unique<MeshAxisSeries>(owner, categoryAxis, nullptr, seriesIndex);
    const QList<AMxMetaSeries*> list = GetAxis(ChartAxisIndex::Y)->GetSeriesList();
    // The arithmetic mean is recognised by its place: ApplySettings adds it first on the value
    // axis. It gets its own series class because that one also supplies the SD around each mean.
    // For the SD and skewness charts the test fails, and MeshVarSeries answers for the first
    // meta-series too.
    if (m_statistic == MeshStatistic::Mean && !list.isEmpty() && list.first() == metaSeries)
        return std::make_unique<ObservedMeanLengthSeries>(owner, categoryAxis, metaSeries, seriesIndex);
    return std::make_unique<MeshVarSeries>(owner, categoryAxis, metaSeries, seriesIndex);
}

MxChartAxis* MeshVarChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateTBAxis<TBAxis, MeshAxis>(*this, index, node);
}

void MeshVarChart::ApplySettings()
{
    static const QString kNames[] = {QStringLiteral("Mean"), QStringLiteral("SD"), QStringLiteral("Skewness")};
    // The index is capped at 2, so a larger statistic number cannot read past the three names.
    const QString name = kNames[std::min<int>(m_statistic, 2)];
    SetShowSeriesLegend(false);
    SetShowMeanLegend(false);
    SetPlotType(PlotType::CategorySingleY);
    // On a continuous axis the gears lie at the numbers of their labels, so meshes of 40, 50 and
    // 70 are spaced unevenly. The explore charts keep them as plain categories.
    GetAxis(ChartAxisIndex::X)->SetContinuous(m_kind == MeshVarKind::Results);
    MxChartAxis* values = GetAxis(ChartAxisIndex::Y);
    SetValueAxisLabel(values, name);
    // Skewness can be negative, so this chart shows a zero line instead of fixing the minimum at
    // 0. It has no arithmetic counterpart among its series, only the estimate, and returns before
    // the others are added.
    if (m_statistic == MeshStatistic::Skewness) {
        values->SetZeroLine(true);
        MxMetaSeries* estimated = AddTBSeries(values, QStringLiteral("Estimated skewness"), 1);
        ShowAsPoints(estimated);
        ShowExploreTrend(estimated);
        return;
    }
    FixMinimumZero(values);
    MxMetaSeries* observed = nullptr;
    if (m_statistic == MeshStatistic::Mean) {
        // The observed series has to be added before the fitted one, since CreateSeries finds the
        // mean length by its first place on the axis.
        observed = AddTBSeries<ObservedMeanLengthMetaSeries>(values, QStringLiteral("Arithmetic ") + name, 0);
        // The legend of the mean chart names its series under its axes
        // (SeriesLegendUnderPlot).
        SetShowSeriesLegend(true);
        SetDefaultSeriesLegendPos(true);
    } else {
        observed = AddTBSeries(values, QStringLiteral("Arithmetic ") + name, 0);
    }
    ShowAsPoints(observed);
    MxMetaSeries* fitted =
        AddTBSeries(values, QStringLiteral("Estimated ") + name + QStringLiteral(" from normal curve fit"), 1);
    ShowAsPoints(fitted);
    // The two kinds differ from here on: explore charts draw a trend through the fitted points,
    // while results charts add the values of the selection model as a line with points.
    if (m_kind == MeshVarKind::Explore)
        ShowExploreTrend(fitted);
    if (m_kind == MeshVarKind::Results) {
        MxMetaSeries* model =
            AddTBSeries(values, QStringLiteral("Estimated ") + name + QStringLiteral(" by selectivity model"), 2);
        ShowAsPoints(model);
        model->SetLinePlot(true);
        model->SetShowLegend(true);
    }
}

// --- CatchCurveChart ----------------------------------------------------------------

CatchCurveChart* CatchCurveChart::Make(QObject* collection, int gear, const AMxTrend* exploreTrend)
{
    // The element is always null here, so this chart is made from code settings and never from a
    // configuration.
    return MakeChart<CatchCurveChart>(collection, nullptr, QString(), gear, exploreTrend);
}

// The explore trend is kept as a plain pointer and read again in ApplySettings, so it must live at
// least until then.
CatchCurveChart::CatchCurveChart(bool isNew, bool persistent, const QString& defaultTitle, int gear,
                                 const AMxTrend* exploreTrend)
    : TBChart(isNew, persistent, defaultTitle), m_gear(gear), m_exploreTrend(exploreTrend)
{
}

std::unique_ptr<MxSeries> CatchCurveChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                        AMxMetaSeries* metaSeries, int seriesIndex)
{
    if (categoryAxis->GetAxisIndex() != ChartAxisIndex::X)
        return nullptr;
    if (!metaSeries)
        return std::make_unique<LengthAxisSeries>(owner, categoryAxis, nullptr, seriesIndex);
    // The series asks this chart for its gear, so seriesIndex does not choose one here as it does
    // in the length-frequency charts.
    return std::make_unique<NumberSeries>(owner, categoryAxis, metaSeries, seriesIndex, false,
                                          CatchRangeKind::OwnGear);
}

MxChartAxis* CatchCurveChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateTBAxis<TBAxis, LengthAxis>(*this, index, node);
}

void CatchCurveChart::ApplySettings()
{
    SetShowSeriesLegend(false);
    SetShowMeanLegend(false);
    SetPlotType(PlotType::CategorySingleY);
    MxChartAxis* values = GetAxis(ChartAxisIndex::Y);
    SetValueAxisLabel(values, QStringLiteral("Frequency"));
    FixMinimumZero(values);
    MxMetaSeries* number = AddTBSeries(values, QStringLiteral("Number"), 0);
    number->SetShowTrend(true);
    number->SetShowTrendLegend(true);
    if (MxTrend* trend = number->GetTrend()) {
        trend->SetShowCaption(false);
        trend->SetShowPValue(true);
    }
    // Without an explore trend the number series keeps the fit settings it was created with. With
    // one, its curve is fitted under the same function, limits and filters as the explore model.
    if (m_exploreTrend)
        CopyExploreTrend(*m_exploreTrend, *number);
}

// --- CatchProbChart -----------------------------------------------------------------

CatchProbChart* CatchProbChart::Make(QObject* collection, const XmlElement* element)
{
    return MakeChart<CatchProbChart>(collection, element, QString());
}

// Remakes the curves from the current gear range, so it has to run again when the range, the
// labels or the number of used gears changes. With gears 2 to 5 it makes five meta-series, tagged
// -1, 2, 3, 4 and 5.
void CatchProbChart::BuildSeries()
{
    MxChartAxis* values = GetAxis(ChartAxisIndex::Y);
    // Items are freed from the end until none is left. The loop relies on Free taking the
    // meta-series off the axis, as the count would otherwise never fall.
    while (values->GetCount() > 0)
        values->GetItem(values->GetCount() - 1)->Free();
    MxSelPlotApp* app = GetSelPlotApp();
    // This test comes after the clearing on purpose of order: with no data set or at most one used
    // gear the chart ends up empty rather than keeping the curves of an earlier run.
    if (!app || app->UsedGearCount <= 1)
        return;
    auto addCurve = [values](const QString& caption, int seriesNumber, int tag, int width) {
        TBMetaSeries* meta = AddTBSeries(values, caption, seriesNumber);
        // The tag is what CatchProbSeries goes by to find the curve: a gear number of the data
        // set, or -1 for the combined curve. A curve without the right tag would show another
        // gear's values.
        meta->SetTag(tag);
        meta->GetLayout()->SetLineWidth(kGeMarkerLine, width);
        meta->SetBarPlot(false);
        meta->SetScatterPlot(false);
        meta->SetLinePlot(true);
    };
    addCurve(QStringLiteral("Combined ") + app->GearWord + QLatin1Char(' ')
                 + app->GearLabels.GetValue(app->FirstGear) + QStringLiteral(" to ")
                 + app->GearLabels.GetValue(app->LastGear),
             3, -1, 3);
    // The loop covers both ends of the range and is not limited by UsedGearCount. The caption
    // shows the gear's label while the tag holds its number.
    for (int gear = app->FirstGear; gear <= app->LastGear; ++gear)
        addCurve(app->GearWord + QLatin1Char(' ') + app->GearLabels.GetValue(gear), 0, gear, 1);
}

std::unique_ptr<MxSeries> CatchProbChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                       AMxMetaSeries* metaSeries, int seriesIndex)
{
    if (categoryAxis->GetAxisIndex() != ChartAxisIndex::X)
        return nullptr;
    if (!metaSeries)
        return std::make_unique<LengthAxisSeries>(owner, categoryAxis, nullptr, seriesIndex);
    // No test of the place on the axis is needed here, because the tag tells the combined curve
    // from those of the gears.
    return std::make_unique<CatchProbSeries>(owner, categoryAxis, metaSeries, seriesIndex);
}

MxChartAxis* CatchProbChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateTBAxis<TBAxis, CatchProbLengthAxis>(*this, index, node);
}

std::unique_ptr<MxCoordSystem> CatchProbChart::CreateCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex,
                                                                 int yAxisIndex, MxSeries* series, double extraValue)
{
    return std::make_unique<CatchProbCoordSystem>(plot, xAxisIndex, yAxisIndex, series, extraValue);
}

std::unique_ptr<MxIntervalAxis> CatchProbChart::CreateIntervalAxis(MxChartPlot* plot, MxChartAxis* chartAxis)
{
    // Only the length axis gets the special interval axis, which serves the gear labels shown at
    // their modes. Without a plot the scale falls back to 1.0.
    if (chartAxis && chartAxis->GetAxisIndex() == ChartAxisIndex::X)
        return std::make_unique<CatchProbXAxis>(chartAxis, plot ? plot->Scale() : 1.0);
    return TBChart::CreateIntervalAxis(plot, chartAxis);
}

// No meta-series is added here, since the curves depend on the gears of a run; BuildSeries must be
// called to fill the chart.
void CatchProbChart::ApplySettings()
{
    SetShowSeriesLegend(false);
    SetShowMeanLegend(false);
    GetAxis(ChartAxisIndex::X)->SetShowIntervalValues(true);
    SetPlotType(PlotType::CategorySingleY);
    MxChartAxis* values = GetAxis(ChartAxisIndex::Y);
    SetValueAxisLabel(values, QStringLiteral("Probability"));
    FixMinimumZero(values);
    // The upper end is fixed as well as the lower one, so the axis spans 0 to 1 whatever the
    // curves reach.
    values->SetDefaultMax(false);
    values->SetMax(1);
}

// --- LFQFittedChart, LFQResidualChart -------------------------------------------------

LFQFittedChart* LFQFittedChart::Make(QObject* collection, const XmlElement* element)
{
    return MakeChart<LFQFittedChart>(collection, element, QString());
}

std::unique_ptr<MxSeries> LFQFittedChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                       AMxMetaSeries* metaSeries, int seriesIndex)
{
    switch (categoryAxis->GetAxisIndex()) {
    case ChartAxisIndex::Y: {
        if (!metaSeries)
            return std::make_unique<LengthAxisSeries>(owner, categoryAxis, nullptr, seriesIndex);
        const QList<AMxMetaSeries*> list = GetAxis(ChartAxisIndex::SecondY)->GetSeriesList();
        // The observed catch is known by its first place on the second Y axis, so any later
        // meta-series is drawn as the fitted catch. Swapping the two calls in ApplySettings would
        // swap their data under unchanged captions.
        if (!list.isEmpty() && list.first() == metaSeries)
            return std::make_unique<NumberSeries>(owner, categoryAxis, metaSeries, seriesIndex, false,
                                                  CatchRangeKind::OwnGear);
        return std::make_unique<FittedSeries>(owner, categoryAxis, metaSeries, seriesIndex);
    }
    case ChartAxisIndex::X:
        return GearSeries<FittedMeshAxisSeries>(owner, categoryAxis, metaSeries, seriesIndex);
    default:
        return nullptr;
    }
}

MxChartAxis* LFQFittedChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateTBAxis<LengthAxis, FittedMeshAxis>(*this, index, node);
}

void LFQFittedChart::ApplySettings()
{
    SetPlotType(PlotType::CategoryMultipleY);
    SetShowMeanLegend(false);
    MxChartAxis* gears = GetAxis(ChartAxisIndex::X);
    gears->SetShowIntervalValues(true);
    gears->SetIntervalValuesPos(0);
    MxChartAxis* catches = GetAxis(ChartAxisIndex::SecondY);
    catches->SetShowAxis(false);
    catches->SetZeroLine(true);
    AddTBSeries(catches, QStringLiteral("Observed catch"), 0);
    MxMetaSeries* fitted = AddTBSeries(catches, QStringLiteral("Fitted catch"), 2);
    // The fitted catch is drawn as a line without bars, so it can be compared with the bars of the
    // observed catch on the same axis.
    fitted->SetLinePlot(true);
    fitted->SetBarPlot(false);
    AddTBSeries<ObservedMeanLengthMetaSeries>(GetAxis(ChartAxisIndex::Y), QStringLiteral("Mean length"), 1);
}

LFQResidualChart* LFQResidualChart::Make(QObject* collection, const XmlElement* element)
{
    return MakeChart<LFQResidualChart>(collection, element, QString());
}

// The residuals are the first meta-series ApplySettings adds to the second Y axis; the mean length
// lies on axis 0 and cannot be returned here. An axis without series gives null.
AMxMetaSeries* LFQResidualChart::GetResidualSeries() const
{
    const QList<AMxMetaSeries*> list = GetAxis(ChartAxisIndex::SecondY)->GetSeriesList();
    return list.isEmpty() ? nullptr : list.first();
}

std::unique_ptr<MxSeries> LFQResidualChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                         AMxMetaSeries* metaSeries, int seriesIndex)
{
    switch (categoryAxis->GetAxisIndex()) {
    case ChartAxisIndex::Y:
        if (!metaSeries)
            return std::make_unique<LengthAxisSeries>(owner, categoryAxis, nullptr, seriesIndex);
        // The range kind passed here is the gear number itself, not OwnGear. With first gear 1 and
        // first index 0, series index 2 passes gear 3.
        return std::make_unique<ResidualSeries>(owner, categoryAxis, metaSeries, seriesIndex,
                                                GetGearOfCategory(GetAxis(ChartAxisIndex::X), seriesIndex));
    case ChartAxisIndex::X:
        return GearSeries<MeshAxisSeries>(owner, categoryAxis, metaSeries, seriesIndex);
    default:
        return nullptr;
    }
}

MxChartAxis* LFQResidualChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateTBAxis<LengthAxis, MeshAxis>(*this, index, node);
}

void LFQResidualChart::ApplySettings()
{
    SetShowMeanLegend(false);
    SetShowZScaleLegend(true);
    GetAxis(ChartAxisIndex::X)->SetShowIntervalValues(true);
    SetZCentered(true);
    SetPlotType(PlotType::CategoryMultipleY);
    SetZCentered(true);
    GetAxis(ChartAxisIndex::Y)->SetGap(40);
    MxChartAxis* residuals = GetAxis(ChartAxisIndex::SecondY);
    // Hiding the axis leaves its zero line on, which separates positive from negative residuals.
    residuals->SetShowAxis(false);
    residuals->SetZeroLine(true);
    MxMetaSeries* meta = AddTBSeries(residuals, QStringLiteral("Residuals"), 0);
    meta->GetLayout()->SetPenStyle(kGeBar, kPenStyleNone);
    meta->SetUseSelectionRegion(true);
    AddTBSeries<ObservedMeanLengthMetaSeries>(GetAxis(ChartAxisIndex::Y), QStringLiteral("Mean length"), 1);
}

// --- CatchCurveCorrectedChart ---------------------------------------------------------

CatchCurveCorrectedChart* CatchCurveCorrectedChart::Make(QObject* collection, std::int32_t rangeKind,
                                                         const XmlElement* element)
{
    return MakeChart<CatchCurveCorrectedChart>(collection, element, QString(), rangeKind);
}

CatchCurveCorrectedChart::CatchCurveCorrectedChart(bool isNew, bool persistent, const QString& defaultTitle,
                                                   std::int32_t rangeKind)
    : TBChart(isNew, persistent, defaultTitle), m_rangeKind(rangeKind)
{
}

std::unique_ptr<MxSeries> CatchCurveCorrectedChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                                 AMxMetaSeries* metaSeries, int seriesIndex)
{
    if (categoryAxis->GetAxisIndex() != ChartAxisIndex::X)
        return nullptr;
    if (!metaSeries)
        return std::make_unique<LengthAxisSeries>(owner, categoryAxis, nullptr, seriesIndex);
    const QList<AMxMetaSeries*> list = GetAxis(ChartAxisIndex::Y)->GetSeriesList();
    // The corrected series must be the first one on the value axis. It holds only the catch that
    // the correction adds, not the corrected total: a catch of 30 at relative selectivity 0.6
    // gives 30 / 0.6 - 30 = 20.
    const bool corrected = !list.isEmpty() && list.first() == metaSeries;
    return std::make_unique<NumberSeries>(owner, categoryAxis, metaSeries, seriesIndex, corrected, m_rangeKind);
}

MxChartAxis* CatchCurveCorrectedChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateTBAxis<TBAxis, LengthAxis>(*this, index, node);
}

void CatchCurveCorrectedChart::ApplySettings()
{
    SetShowSeriesLegend(true);
    SetPlotType(PlotType::CategorySingleY);
    GetAxis(ChartAxisIndex::X)->SetSplitSeries(false);
    MxChartAxis* values = GetAxis(ChartAxisIndex::Y);
    SetValueAxisLabel(values, QStringLiteral("Frequency"));
    FixMinimumZero(values);
    // Stacking is what makes the chart read correctly: an observed 30 and an addition of 20
    // together reach the corrected catch of 50. Side by side, the first series would show just the
    // 20.
    values->SetStackSeries(true);
    // This order is fixed by CreateSeries, which takes the first meta-series as the corrected one.
    AddTBSeries(values, QStringLiteral("Corrected catch"), 1);
    AddTBSeries(values, QStringLiteral("Observed catch"), 0);
}
