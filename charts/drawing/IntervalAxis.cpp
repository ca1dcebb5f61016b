/*
 * Works out the geometry and the value texts of a drawn axis; nothing is painted here. Setup
 * derives the outward side and the mirroring from the directions of the chart's axes. The gap and
 * tick length getters give scaled pixels and fall to 0 on a hidden axis, so that offsets summed
 * from them shrink by themselves. On date axes the interval and week getters follow GetMonthCount,
 * which decides between finer and coarser calendar steps.
 */
#include "charts/drawing/IntervalAxis.h"

#include <algorithm>
#include <cmath>

#include <QDate>

#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/base/IGraphLayout.h"
#include "core/base/LocaleSettings.h"
#include "core/numerics/KivMath.h"
#include "core/numerics/Round.h"
#include "core/text/FloatText.h"

namespace {

// Weeks start on Monday, as calendar weeks do.
QDate WeekStartOf(const QDate& date)
{
    // Monday is day 1 and Sunday day 7: a Wednesday goes back two days, a Sunday six, a Monday
    // none.
    return date.addDays(1 - date.dayOfWeek());
}

}  // namespace

MxIntervalAxis::MxIntervalAxis(MxChartAxis* chartAxis, double scale) : MxValueAxis(chartAxis, scale)
{
    Setup();
}

void MxIntervalAxis::SetLength(double length)
{
    MxValueAxis::SetLength(length);
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->HasFixedIntervals())
        return;
    const int n = axis->GetRangeCategoryCount() * axis->GetGroupedCategoryCount();
    if (n <= 0)
        return;
    // Rounded down per category: 250 pixels for 12 categories give 20 each, so 240 are drawn on.
    // With less than one pixel a category the result is 0 and the length stays as set.
    const double whole = n * std::floor(GetLength() / n);
    if (whole > 0)
        SetDrawingLength(whole);
}

// Directions run from 0 to 3, so equal parity means parallel and adding 2 modulo 4 gives the
// opposite side. An axis lies on the side its crossing axis starts from, or on the far side when
// it crosses at the maximum. Where the two are parallel, side 0 without mirroring stays.
void MxIntervalAxis::Setup()
{
    MxChartAxis* axis = GetChartAxis();
    IChart* chart = axis ? axis->GetOwnerChart() : nullptr;
    m_outwardSide = 0;
    SetYUp(false);
    if (!chart)
        return;
    auto direction = [&](int index) {
        AMxChartAxis* a = chart->GetAxis(index);
        return a ? a->GetDirection() : 0;
    };
    const int own = axis->GetDirection();
    const int dX = direction(ChartAxisIndex::X);
    const auto parallel = [](int a, int b) { return (a % 2) == (b % 2); };
    if (axis->GetAxisIndex() != ChartAxisIndex::X) {
        if (parallel(own, dX))
            return;
        const bool mirror = own == (dX + 1) % 4;
        if (axis->GetCrossAtMax()) {
            m_outwardSide = dX;
            SetYUp(!mirror);
        } else {
            m_outwardSide = (dX + 2) % 4;
            SetYUp(mirror);
        }
        return;
    }
    int dY = direction(ChartAxisIndex::Y);
    const int type = chart->GetPlotType();
    // Two Y axes with different directions leave no single one to go by, so a fixed direction
    // perpendicular to X stands in for both.
    if ((type == PlotType::CategoryDoubleY || type == PlotType::ScatterDoubleY)
        && dY != direction(ChartAxisIndex::SecondY))
        dY = dX % 2 == 0 ? AxisDirection::North : AxisDirection::East;
    if (parallel(dY, dX))
        return;
    m_outwardSide = (dY + 2) % 4;
    SetYUp(dY != (dX + 1) % 4);
}

void MxIntervalAxis::TakeLabelWidth(const MxIntervalAxis& other)
{
    // Only the measured width is copied together with its key; GetMaxTickTextWidth still compares
    // that key and measures again on a different canvas, scale or category range.
    if (other.GetChartAxis() == GetChartAxis())
        m_labelWidth = other.m_labelWidth;
}

bool MxIntervalAxis::ShowsTickText() const
{
    MxChartAxis* axis = GetChartAxis();
    return axis && axis->GetShowTickText() && !m_tickTextLeftOut;
}

bool MxIntervalAxis::IsVertical() const
{
    return Direction() == AxisDirection::North || Direction() == AxisDirection::South;
}

double MxIntervalAxis::AxisLineWidth() const
{
    return Layout() ? ScaledLineWidth(kGeAxis) : 0;
}

double MxIntervalAxis::GetMajorTickLength(bool force) const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->GetShowAxis() || !(force || axis->GetMajorTicks()))
        return 0;
    return axis->GetMajorTickLength() * Scale() + AxisLineWidth();
}

double MxIntervalAxis::GetMinorTickLength(bool force) const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->GetShowAxis() || !(force || axis->GetMinorTicks()))
        return 0;
    const double lw = AxisLineWidth();
    // Half the major tick without the line width, which is added back whole: a major of 10 with a
    // line of 2 gives 4 + 2 = 6.
    return (GetMajorTickLength(true) - lw) * 0.5 + lw;
}

double MxIntervalAxis::GetAxisGap() const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->GetShowAxis() || !axis->IsScaleAxis())
        return 0;
    IChart* chart = axis->GetOwnerChart();
    AMxChartAxis* x = chart ? chart->GetAxis(ChartAxisIndex::X) : nullptr;
    AMxChartAxis* y = chart ? chart->GetAxis(ChartAxisIndex::Y) : nullptr;
    // The Y axis meets the X axis on the box edge where both minima are
    // at or below zero on a continuous X axis.
    if (x && y && x->IsContinuous() && x->GetMin() <= 0 && y->GetMin() <= 0)
        return 0;
    return (m_compact ? 1 : 15) * Scale();
}

double MxIntervalAxis::GetTickTextGap() const
{
    MxChartAxis* axis = GetChartAxis();
    return axis && axis->GetShowAxis() && ShowsTickText() ? (m_compact ? 2 : 10) * Scale() : 0;
}

double MxIntervalAxis::GetLabelGap() const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->GetShowAxis() || !axis->GetShowLabel())
        return 0;
    double gap = (m_compact ? 4 : 15) * Scale();
    if (axis->GetLogScale() && axis->GetPow10Ticks() && axis->GetLabelPos() == AxisLabelPos::Max)
        gap *= 1.6;
    return gap;
}

double MxIntervalAxis::GetSmallGap() const
{
    MxChartAxis* axis = GetChartAxis();
    return axis && axis->GetShowAxis() ? 5 * Scale() : 0;
}

int MxIntervalAxis::GetMonthCount() const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->IsDateAxis())
        return 0;
    const QDate from = DateOfDayNumber(axis->GetMin());
    const QDate to = DateOfDayNumber(axis->GetMax() - 1);
    if (!from.isValid() || !to.isValid())
        return 0;
    // The result counts years, not months: 400 days between the two dates give 1.095, rounded up
    // to 2. An axis of a single day gives 0, as an invalid date does.
    return static_cast<int>(std::ceil((DayNumberOf(to) - DayNumberOf(from)) / 365.25));
}

double MxIntervalAxis::GetTimeIntervalStart(int index) const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis)
        return 0;
    if (index == 0)
        return axis->GetMin();
    const QDate first = DateOfDayNumber(axis->GetMin());
    if (!first.isValid())
        return axis->GetMin();
    // Up to three years the intervals are calendar months, beyond that calendar years. Only
    // interval 0 starts at the minimum itself: from 15 March on, interval 1 starts on 1 April.
    if (GetMonthCount() < 4)
        return DayNumberOf(QDate(first.year(), first.month(), 1).addMonths(index));
    return DayNumberOf(QDate(first.year() + index, 1, 1));
}

double MxIntervalAxis::GetTimeIntervalEnd(int index) const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis)
        return 0;
    if (index + 1 == axis->GetMajorCount())
        return axis->GetMax();
    const QDate first = DateOfDayNumber(axis->GetMin());
    if (!first.isValid())
        return axis->GetMax();
    // The day before the next month starts, which spares a table of month lengths: for March, 1
    // April less one day.
    if (GetMonthCount() < 4)
        return DayNumberOf(QDate(first.year(), first.month(), 1).addMonths(index + 1).addDays(-1));
    return DayNumberOf(QDate(first.year() + index, 12, 31));
}

double MxIntervalAxis::GetWeekStart(int index) const
{
    MxChartAxis* axis = GetChartAxis();
    const QDate first = axis ? DateOfDayNumber(axis->GetMin()) : QDate();
    if (!first.isValid())
        return 0;
    // Week 0 starts on the Monday on or before the minimum and so may lie outside the axis;
    // DrawMinorTicks skips such negative positions. From four years on the steps are months.
    if (GetMonthCount() < 4)
        return DayNumberOf(WeekStartOf(first)) + 7.0 * index;
    return DayNumberOf(QDate(first.year(), first.month(), 1).addMonths(index));
}

double MxIntervalAxis::GetMajorValue(int index) const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || axis->GetMajorCount() == 0)
        return axis ? axis->GetMin() : 0;
    return axis->GetMin() + static_cast<double>(index) / axis->GetMajorCount() * (axis->GetMax() - axis->GetMin());
}

QString MxIntervalAxis::FormatValue(double value) const
{
    // Beyond the doubles (the antilog of a huge log value) there is no
    // number to show.
    if (!std::isfinite(value))
        return QString();
    MxChartAxis* axis = GetChartAxis();
    int decimals = 0;
    if (axis && axis->GetLogScale()) {
        IChart* chart = axis->GetOwnerChart();
        const bool base10 = chart && chart->GetLog10();
        // On a log axis only values whose logarithm is not above zero get decimals; the negated
        // comparison lets NaN through to this branch too. Exponent labels stay whole.
        if (!(SafeLn(base10, value) > 0))
            decimals = axis->GetPow10Ticks() ? 0 : DecimalsOfMagnitude(value);
    } else if (axis) {
        decimals = axis->GetDecimals();
    }
    decimals = std::clamp(decimals, 0, 20);
    // At most 15 significant digits, so binary noise never shows.
    const double shown = QString::number(value, 'g', 15).toDouble();
    const LocaleSettings& settings = LocaleSettings::current();
    if (std::fabs(shown) < 1e15) {
        QLocale locale = settings.locale;
        locale.setNumberOptions(axis && axis->GetThousandSep() ? QLocale::DefaultNumberOptions
                                                               : QLocale::OmitGroupSeparator);
        const QString fixed = locale.toString(shown, 'f', decimals);
        // Digits on both sides of the separator count: 1e14 without decimals has 15 and passes,
        // with two decimals it has 17 and goes on to the general form.
        const auto digits = std::count_if(fixed.begin(), fixed.end(), [](QChar c) { return c.isDigit(); });
        if (digits <= 15)
            return fixed;
    }
    // A fixed text that long would show digits beyond the fifteen a double
    // holds (1e20 ending in binary noise, 1e300 in three hundred digits) or
    // only zeros for a tiny value: the shortest text of those fifteen
    // digits, in exponent form from 1e15 and below 1e-5.
    return GeneralFloatText(shown, settings.decimalSeparator);
}

bool MxIntervalAxis::IsMultipleOfTen(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return false;
    // The reciprocal lets fractions share the test: 0.05 becomes 20 and passes, 0.04 becomes 25
    // and fails.
    const double a = x < 1 ? 1 / x : x;
    if (a == 1)
        return true;
    // From 1e16 on the fifteen digits a double holds end in zeros: every
    // such number reads as a multiple of ten (and none fits an integer
    // from 1e19 on).
    if (a >= 1e16)
        return true;
    const std::int64_t r = Round(a);
    return r != 0 && r % 10 == 0;
}
