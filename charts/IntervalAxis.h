#pragma once

#include <QString>

#include "charts/ValueAxis.h"

// A drawn chart axis with its intervals: where ticks and labels go, their
// sizes and gaps, the texts of values and the time intervals of a date
// axis.  The local frame runs along the axis from 0 to the length; +y
// points to the outward side, where ticks, labels and the title go.
class MxIntervalAxis : public MxValueAxis
{
public:
    MxIntervalAxis(MxChartAxis* chartAxis, double scale);

    // With fixed intervals every category gets a whole number of pixels.
    void SetLength(double length) override;

    // The side (0..3) ticks and labels go to, and whether logical y is
    // mirrored so that +y points there.
    int GetOutwardSide() const { return m_outwardSide; }
    void Setup();

    bool IsVertical() const;
    // Line width of the axis element times the scale.
    double AxisLineWidth() const;
    double GetMajorTickLength(bool force) const;
    double GetMinorTickLength(bool force) const;
    double GetAxisGap() const;
    double GetTickTextGap() const;
    double GetLabelGap() const;
    double GetSmallGap() const;

    // Date axes: whole years the axis spans (Min to the day before Max),
    // rounded up; 0 on other axes.
    int GetMonthCount() const;
    double GetTimeIntervalStart(int index) const;
    double GetTimeIntervalEnd(int index) const;
    double GetWeekStart(int index) const;
    double GetMajorValue(int index) const;

    // The text of an axis value with the axis' decimals (a log axis: what
    // the value's magnitude needs), in the user's locale; "" for NaN.
    QString FormatValue(double value) const;
    // X or its reciprocal is 1 or a whole multiple of 10.
    static bool IsMultipleOfTen(double x);

private:
    int m_outwardSide = 0;
};
