/*
 * Finds the part of a catch curve that falls from its peak and limits the trend fit to it. The
 * trend reads the drawn values of the first series, one per category of the X axis, and two free
 * functions turn them into a first and a last index. A refresh of the default filter converts
 * these indexes back to axis positions and builds the filter region from them. The chart's part is
 * to hand out this trend class.
 */
#include "analyses/CatchCurveChart.h"

#include <cmath>
#include <limits>

#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"

namespace {

// The largest magnitude the limb search starts from.
constexpr double kLimbBound = 1.7e308;

}  // namespace

// The search starts below any ordinary value, so the first one takes the place at once: 3, 7, 7, 2
// gives index 1, as an equal value does not replace the earlier one. An empty list gives 0.
int CatchCurveStartIndex(const std::vector<double>& values)
{
    int start = 0;
    double best = -kLimbBound;
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        const double y = values[static_cast<size_t>(i)];
        if (!(best >= y)) {
            best = y;
            start = i;
        }
    }
    return start;
}

// With 3, 7, 5, 4, 6 and start 1 the lowest value so far moves to index 2, then 3, and the 6
// changes nothing, so the limb ends at 3.
int CatchCurveEndIndex(const std::vector<double>& values, int start)
{
    const int count = static_cast<int>(values.size());
    int end = count - 1;
    double best = kLimbBound;
    for (int i = start + 1; i < count; ++i) {
        const double y = values[static_cast<size_t>(i)];
        if (!(y >= best)) {
            best = y;
            end = i;
            // With 2, 9, 4, 0, 1 and start 1 the 0 at index 3 stops the search and the limb ends
            // at 2; the 1 behind the gap is not looked at.
            if (y == 0 || std::isnan(y)) {
                end = i - 1;
                break;
            }
        }
    }
    return end;
}

// --- the trend ------------------------------------------------------------------

MxCatchCurveTrend::~MxCatchCurveTrend() = default;

std::vector<double> MxCatchCurveTrend::LimbValues() const
{
    std::vector<double> values;
    auto* meta = dynamic_cast<AMxMetaSeries*>(GetMetaSeries());
    IMxAxisScale* xAxis = SeriesXAxis(GetMetaSeries());
    auto* categories = dynamic_cast<MxSeries*>(xAxis ? xAxis->GetCategorySeries() : nullptr);
    if (!meta || !categories || meta->GetSeriesList().isEmpty())
        return values;
    auto* first = dynamic_cast<MxSeries*>(meta->GetSeriesList().first());
    if (!first)
        return values;
    // The length follows the categories, not the series, so that an index into the result is also
    // a category index. Categories beyond the end of the series are filled with NaN.
    const int count = categories->GetCount();
    values.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        values.push_back(i < first->GetCount() ? first->GetValue(i, SeriesValue::Plotted, meta, true)
                                               : std::numeric_limits<double>::quiet_NaN());
    return values;
}

void MxCatchCurveTrend::UpdateDefaultFilter()
{
    MxDefaultTrend::UpdateDefaultFilter();
    if (!GetUseTrendFilter() || !GetDefaultTrendFilter())
        return;
    IMxMetaSeriesPlane* plane = GetMetaSeries();
    if (!plane)
        return;
    // The assignment frees the region of the previous refresh. The filter list gets a plain
    // pointer, and the trend stays the owner.
    m_limbRegion = MxSeriesRegion::Create(plane);
    m_limbRegion->SetSelectInside(false);
    GetFilterRegions().append(m_limbRegion.get());

    // The X bounds on the axis the series is plotted along: the X axis, or
    // axis 0 for a series with its own scale in a multiple-Y chart.
    IMxAxisScale* xAxis = SeriesXAxis(plane);
    auto* categories = dynamic_cast<MxSeries*>(xAxis ? xAxis->GetCategorySeries() : nullptr);
    if (categories && categories->GetCount() > 0) {
        auto* meta = dynamic_cast<AMxMetaSeries*>(plane);
        const std::vector<double> values = LimbValues();
        const int start = CatchCurveStartIndex(values);
        const int end = CatchCurveEndIndex(values, start);
        // The bounds are plotted values, not indexes, so they lie on the same scale as the points,
        // also after a conversion to age.
        m_limbRegion->SetXFrom(categories->GetValue(start, SeriesValue::Plotted, meta, true));
        m_limbRegion->SetXTo(categories->GetValue(end, SeriesValue::Plotted, meta, true));
    }
    if (IMxAxisScale* yAxis = SeriesYAxis(plane)) {
        m_limbRegion->SetYFrom(yAxis->GetMin());
        m_limbRegion->SetYTo(yAxis->GetMax());
    }
}

// --- the chart ------------------------------------------------------------------

MxCatchCurveChart* MxCatchCurveChart::Create(QObject* collection, const XmlElement* node, const QString& caption,
                                             bool persistent, const QString& defaultTitle)
{
    return MxChart::Create<MxCatchCurveChart>(collection, node, caption, persistent, defaultTitle,
                                              QString::fromLatin1(kXmlTag),
                                              dynamic_cast<IMxAnalysisChartCollection*>(collection));
}

std::unique_ptr<MxTrend> MxCatchCurveChart::CreateTrend(AMxMetaSeries* metaSeries)
{
    return MxTrend::Create<MxCatchCurveTrend>(metaSeries);
}
