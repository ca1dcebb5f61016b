#pragma once

#include <cmath>

#include <QPointF>
#include <QRectF>

#include "charts/drawing/DirectedGraphObject.h"

class MxChartAxis;

// The drawn form of one chart axis for one drawing: it maps the axis'
// values onto positions along its drawing length.
//
//   MxValueAxis axis(chartAxis, 1.0);
//   axis.SetLength(plotWidth);               // times the axis' zoom
//   double x = axis.ValueToPos(value);       // 0 at the minimum
class MxValueAxis : public MxDirectedGraphObject
{
public:
    MxValueAxis(MxChartAxis* chartAxis, double scale);

    MxChartAxis* GetChartAxis() const { return m_chartAxis; }
    double GetLength() const { return m_length; }
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    double GetSetLength() const { return m_setLength; }

    // The length the plot gives, times the axis' length factor (a factor
    // of 0 or less, as an old file may hold, draws as a new axis'.)
    virtual void SetLength(double length);
    // Length x D / (Max - Min); 0 when Min >= Max.  Every point of a
    // drawing passes here, so it is inline.
    double DeltaToLength(double delta) const
    {
        if (!(m_min < m_max))
            return 0;
        const double result = m_length * delta / (m_max - m_min);
        return std::isfinite(result) ? result : 0;
    }
    double ValueToPos(double value) const { return DeltaToLength(value - m_min); }
    // The same with the chart axis' current limits.
    double DeltaToLengthByAxis(double delta) const;

protected:
    void SetDrawingLength(double length) { m_length = length; }

private:
    MxChartAxis* m_chartAxis;
    double m_length = 0;
    double m_min = 0;
    double m_max = 0;
    double m_setLength = 0;
};

// The point at the fractions of a rectangle (legend positions).
QPointF RelativePoint(const QPointF& fractions, const QRectF& rect);
