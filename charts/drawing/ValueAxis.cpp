/*
 * Places the values of a chart axis along a drawing length: the constructor takes the value limits
 * once, SetLength supplies the length, and until a length is set the conversions give 0.
 */
#include "charts/drawing/ValueAxis.h"

#include <cmath>

#include "charts/axes/ChartAxis.h"
#include "charts/axes/Series.h"

MxValueAxis::MxValueAxis(MxChartAxis* chartAxis, double scale)
    : MxDirectedGraphObject(scale, chartAxis ? chartAxis->GetDirection() : 0, false, QPointF(0, 0),
                            chartAxis ? chartAxis->GetLayout() : nullptr),
      m_chartAxis(chartAxis)
{
    if (!chartAxis)
        return;
    MxSeries* categories = chartAxis->GetCategoryMxSeries();
    // The limits run from the Base of the first category to the Top of the last, so the outer
    // categories fit in whole.
    if (categories && !chartAxis->IsContinuous()) {
        m_min = categories->GetValue(0, SeriesValue::Base, nullptr, true);
        m_max = categories->GetValue(categories->GetCount() - 1, SeriesValue::Top, nullptr, true);
    } else {
        m_min = chartAxis->GetMin();
        m_max = chartAxis->GetMax();
    }
    if (!std::isfinite(m_min) || !std::isfinite(m_max) || m_min == kNoDataMin || m_max == kNoDataMax) {
        // Equal limits make DeltaToLength return 0 for every value.
        m_min = 0;
        m_max = 0;
    }
}

void MxValueAxis::SetLength(double length)
{
    m_setLength = length;
    double zoom = m_chartAxis ? m_chartAxis->GetZoom() : 1.0;
    // The negated test also catches NaN. A zoom of 0 turns a length of 500 into 450 on the X axis
    // and leaves it 500 on others.
    if (!(zoom > 0))
        zoom = m_chartAxis && m_chartAxis->GetAxisIndex() == ChartAxisIndex::X ? 0.9 : 1.0;
    m_length = length * zoom;
}

double MxValueAxis::DeltaToLengthByAxis(double delta) const
{
    if (!m_chartAxis)
        return 0;
    const double min = m_chartAxis->GetMin();
    const double max = m_chartAxis->GetMax();
    // Also turns away NaN limits, for which no comparison holds.
    if (!(max > min) || !std::isfinite(max - min))
        return 0;
    return m_length * delta / (max - min);
}

QPointF RelativePoint(const QPointF& fractions, const QRectF& rect)
{
    return QPointF(rect.left() + rect.width() * fractions.x(), rect.top() + rect.height() * fractions.y());
}
