/*
 * Works out the limits, intervals, options and stored form of one chart axis. AutoScale takes the
 * smallest and largest values from the series and hands them to CalcIntervals, which widens them
 * to round limits and counts major and minor intervals, leaving date axes to DateIntervals. That
 * pass is the one place where automatic limits are replaced by data, so CalcIntervals and
 * GetDecimals work on whatever limits are current. What an axis means depends on its index and the
 * owner chart's plot type, so most methods ask the chart first and answer false, zero or null
 * without one. SetOption changes this axis and its counterparts in linked charts, then has each
 * chart update and redraw.
 */
#include "charts/axes/ChartAxis.h"

#include "charts/series/MetaSeries.h"
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/MissingValue.h"
#include "charts/base/GraphLayout.h"
#include "charts/table/AnalysisServices.h"
#include "charts/trends/SeriesRegion.h"
#include "charts/trends/Trend.h"
#include "core/base/MessageService.h"
#include "core/numerics/KivMath.h"
#include "core/numerics/Round.h"
#include "core/text/StrUtils.h"
#include "charts/base/DiagramTargetView.h"
#include "charts/axes/Series.h"
#include "charts/axes/ChartSettings.h"
#include "charts/base/Diagram.h"
#include "core/files/Xml.h"

AVisibleNodeComponentImpl* AMxChartAxis::CreateChild(const XmlElement& element)
{
    // Series are the one kind of child built here; any other tag gives null.
    if (element.tag() != QLatin1String("series"))
        return nullptr;
    return MxMetaSeries::Create(this, -1, QString(), &element);
}

// ---------------------------------------------------------------------------
// MxChartAxis

namespace {

// QDate's Julian day of 1 January of year 1 (proleptic Gregorian).
constexpr qint64 kJulianDayOfDayZero = 1721426;
// Decimals that Save asks for when it writes zoom and limits.
constexpr int kAxisRealDecimals = 4;

// A quotient that lies within rounding noise of a whole number is that
// number, so that exact multiples of steps like 0.6 gain no interval when
// they are floored, ceiled or rounded.
double Snap(double q)
{
    // Three steps of 0.6 add up to 1.7999999999999998, and dividing that by 0.6 can give just
    // under 3, which floor would turn into 2. The tolerance is 1e-9 up to a quotient of 1 and
    // grows with it beyond, so from about 5e8 on every quotient counts as whole.
    const double r = std::nearbyint(q);
    return std::abs(q - r) <= 1e-9 * std::max(1.0, std::abs(q)) ? r : q;
}

double YearSpan(double fromDay, double toDay)
{
    // Uses the mean Julian year, so the result is close to whole for whole calendar years but
    // seldom exact; callers round it or take its ceiling.
    return (toDay - fromDay) / 365.25;
}

double MonthSpan(double fromDay, double toDay)
{
    // 30.4375 is 365.25 / 12, the mean month. January to March of a common year is 90 days, or
    // 2.96, which the caller rounds to 3.
    return (toDay - fromDay) / 30.4375;
}

// The end of a day (23:59:59.999) as a day number.
double EndOfDay(const QDate& date)
{
    // Stays one millisecond short of the next day, so rounding the result gives the number of the
    // day after. DateIntervals uses that to get an upper limit that is the first day no longer
    // shown.
    return DayNumberOf(date) + (86400000.0 - 1.0) / 86400000.0;
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// A limit the axis can hold: a finite number short of the no-data marks.
bool IsAxisLimitInRange(double value)
{
    // Also rejects the no-data marks themselves, so a limit moved through this test cannot turn
    // into "no limit".
    return std::isfinite(value) && std::fabs(value) < kNoDataMin;
}

// Round(a) mod Round(b) = 0, also for numbers beyond the integer range:
// every double from 2^52 on is whole already and needs no rounding.
bool IsWholeMultipleOf(double a, double b)
{
    constexpr double kAllWhole = 4503599627370496.0;
    auto whole = [](double v) { return std::fabs(v) < kAllWhole ? static_cast<double>(Round(v)) : v; };
    // Infinite and NaN operands are turned away before the rounding, which could not represent
    // them as integers.
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    // A divisor that rounds to 0, such as 0.4, has no multiples here; the test keeps fmod from
    // dividing by zero.
    const double divisor = whole(b);
    return divisor != 0 && std::fmod(whole(a), divisor) == 0;
}

// The decades a log-scaled axis may end on.
constexpr double kFirstLogDecade = -44;
constexpr double kLastLogDecade = 308;

// The most major intervals an axis computes for itself.  Fixed limits can
// ask for more (1e20 .. 3e20 makes intervals of 8), which no drawing could
// show and no integer hold.
constexpr int kMostMajorIntervals = 1000;

// N major intervals as a count the axis keeps: 0 .. kMostMajorIntervals.
int MajorIntervalCount(double n)
{
    // NaN must go first because clamp would pass it through to the conversion. Infinities need no
    // test: clamp brings them to 0 or to kMostMajorIntervals. Clamping before the cast matters, as
    // converting a double outside the range of int is undefined.
    if (std::isnan(n))
        return 0;
    return static_cast<int>(Round(std::clamp(n, 0.0, static_cast<double>(kMostMajorIntervals))));
}

}  // namespace

double DayNumberOf(const QDate& date)
{
    // Day 0 is 1 January of year 1, and earlier dates are negative. DateOfDayNumber is the inverse
    // for whole days.
    return static_cast<double>(date.toJulianDay() - kJulianDayOfDayZero);
}

QDate DateOfDayNumber(double dayNumber)
{
    // Four million days are almost 11,000 years either way. The bound also keeps the cast to
    // qint64 defined for huge limits, and callers recognise the refusal by the invalid date.
    if (!std::isfinite(dayNumber) || std::abs(dayNumber) > 4.0e6)
        return QDate();
    // Floor, not truncation, so that a time of day drops to its own date on both sides of day 0:
    // 0.75 is day 0 and -0.25 is day -1.
    return QDate::fromJulianDay(static_cast<qint64>(std::floor(dayNumber)) + kJulianDayOfDayZero);
}

// Picks a step that splits a range into a handful of intervals. A range of 33 has p = 10 and k =
// 4, so x is 4 and doubles to 8. A range of 330 has p = 100 and k = 4, giving 40, which is not
// doubled. With k above 5 the step is p itself: a range of 70 gets 10.
double NiceInterval(double range)
{
    // An empty or infinite range gets step 1, so callers can divide by the result.
    if (range == 0 || !std::isfinite(range))
        return 1;
    const double p = PowerOf10Floor(range);
    const double k = std::ceil(Snap(range / p));
    double x = (k >= 1 && k <= 5) ? k * p / 10 : p;
    if (x < 10)
        x *= 2;
    return x;
}

MxChartAxis::MxChartAxis(IChart* chart, int axisIndex) : AMxChartAxis(chart, axisIndex)
{
    AddPages({{QStringLiteral("Axis layout"), PageKey::ChartObjectLayout}, {QStringLiteral("Axis"), PageKey::ChartAxis}});
}

MxChartAxis::~MxChartAxis() = default;

// A failed cast is not remembered: while the owner is missing or of another type the result is
// null and the next call tries again. Callers have to test for null.
AMxChartSettings* MxChartAxis::GetChartSettings() const
{
    // The owner never changes; the series ask for it at every value.
    if (!m_mxChart)
        m_mxChart = dynamic_cast<AMxChartSettings*>(GetOwnerChart());
    return m_mxChart;
}

void MxChartAxis::Initialize(const XmlElement* node)
{
    // The defaults come last because they depend on the owner chart's plot type, and for a second
    // Y axis on the direction the Y axis already has.
    AMxChartAxis::Initialize(node);
    IChart* chart = GetOwnerChart();
    m_layout = MxGraphLayout::Create(this, chart ? chart->GetParentLayout() : nullptr, kGeChartArea,
                                     GraphLayoutElements::kChartAxis);
    SetNewAxisDefaults();
}

void MxChartAxis::Teardown()
{
    AMxChartAxis::Teardown();
    m_layout.reset();
}

void MxChartAxis::SetNewAxisDefaults()
{
    IChart* chart = GetOwnerChart();
    switch (GetAxisIndex()) {
    case ChartAxisIndex::Y:
        m_direction = AxisDirection::North;
        m_majorGrid = true;
        m_continuous = true;
        break;
    case ChartAxisIndex::X:
        m_direction = AxisDirection::East;
        // An X axis that carries numbers, as in the single and double Y scatter plots, starts with
        // a major grid; one that carries categories starts without.
        m_majorGrid = !IsCategoryAxis();
        m_zoom = 0.9;
        break;
    default: {
        // Without a chart the type falls back to CategorySingleY, so the double-Y branch below is
        // entered only with a chart to ask for its Y axis.
        const int type = chart ? chart->GetPlotType() : PlotType::CategorySingleY;
        if (type == PlotType::CategoryDoubleY || type == PlotType::ScatterDoubleY) {
            m_direction = AxisDirection::North;
            AMxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
            // When both Y axes point north their grid lines would run in parallel, so the second
            // axis brings its own grid only if the Y axis exists and has another direction.
            m_majorGrid = y && y->GetDirection() != AxisDirection::North;
            m_crossAtMax = true;
        } else {
            m_direction = AxisDirection::West;
        }
        break;
    }
    }
}

// --- kind of axis ---------------------------------------------------------

bool MxChartAxis::IsCategoryAxis() const
{
    // Only the plot type and the index decide, not whether the axis is continuous: a category axis
    // stays one after being switched to continuous. The X axis of a ScatterMultipleY chart counts
    // as a category axis too.
    IChart* chart = GetOwnerChart();
    if (!chart)
        return false;
    const int type = chart->GetPlotType();
    switch (GetAxisIndex()) {
    case ChartAxisIndex::Y:
        return type == PlotType::CategoryMultipleY;
    case ChartAxisIndex::X:
        return type != PlotType::ScatterSingleY && type != PlotType::ScatterDoubleY;
    default:
        return false;
    }
}

AMxSeries* MxChartAxis::GetCategorySeries() const
{
    return GetCategoryMxSeries();
}

// Null means the axis has no categories to scale by: there is no chart, it is a Y axis outside the
// multiple-Y charts, or it is the second Y axis. An X axis gets whatever the chart keeps, which
// callers still test.
MxSeries* MxChartAxis::GetCategoryMxSeries() const
{
    AMxChartSettings* chart = GetChartSettings();
    if (!chart)
        return nullptr;
    if (GetAxisIndex() == ChartAxisIndex::X)
        return chart->GetXCategorySeries();
    if (GetAxisIndex() == ChartAxisIndex::Y && chart->IsMultipleY())
        return chart->GetYCategorySeries();
    return nullptr;
}

bool MxChartAxis::IsScaleAxis() const
{
    // This is not the opposite of IsCategoryAxis: the Y axis of a CategoryMultipleY chart answers
    // true to both.
    if (GetAxisIndex() == ChartAxisIndex::Y)
        return true;
    IChart* chart = GetOwnerChart();
    return GetAxisIndex() == ChartAxisIndex::SecondY && chart
           && (chart->GetPlotType() == PlotType::CategoryDoubleY || chart->GetPlotType() == PlotType::ScatterDoubleY);
}

bool MxChartAxis::IsZScaleAxis() const
{
    IChart* chart = GetOwnerChart();
    return GetAxisIndex() == ChartAxisIndex::SecondY && chart && chart->IsMultipleY();
}

QString MxChartAxis::GetAxisName() const
{
    IChart* chart = GetOwnerChart();
    // Double-Y is found by exclusion, as a chart that is neither single-Y nor multiple-Y; the
    // third axis is then Y2. In a multiple-Y chart it is Z, and in a single-Y chart it has no
    // name.
    const bool doubleY = chart && !chart->IsSingleY() && !chart->IsMultipleY();
    switch (GetAxisIndex()) {
    case ChartAxisIndex::Y:
        return doubleY ? QStringLiteral("Y1") : QStringLiteral("Y");
    case ChartAxisIndex::X:
        return QStringLiteral("X");
    default:
        if (doubleY)
            return QStringLiteral("Y2");
        return chart && chart->IsMultipleY() ? QStringLiteral("Z") : QString();
    }
}

// 1 means the axis advances category by category or day by day, and 0 that it has no such step.
// GetRangeCategoryCount must test for the 0 before it divides.
int MxChartAxis::GetIntervalStep() const
{
    return IsCategoryAxis() && !GetScaleCategories() && (!IsContinuous() || IsDateAxis()) ? 1 : 0;
}

// Counts the categories between the limits. On a discrete axis the limits are indexes and both
// ends count, so 0 to 4 gives 5. On a continuous axis only a date axis can have a step; its range
// in days is scaled by ten to the interval power, so 31 days at power 0 give 31.
int MxChartAxis::GetRangeCategoryCount() const
{
    const double range = m_max - m_min;
    if (IsContinuous()) {
        const int step = GetIntervalStep();
        if (step < 1 || !std::isfinite(range))
            return 0;
        return static_cast<int>(std::trunc(std::pow(10.0, GetIntervalPower()) * range / step));
    }
    if (!std::isfinite(range))
        return 0;
    return static_cast<int>(Round(range + 1));
}

int MxChartAxis::GetGroupedCategoryCount() const
{
    IChart* chart = GetOwnerChart();
    if (!chart)
        return 0;
    // Counts the visible bar series of one axis; a hidden or absent axis contributes none.
    auto barCount = [&](int index) {
        auto* axis = dynamic_cast<MxChartAxis*>(chart->GetAxis(index));
        if (!axis || !axis->GetShowAxis())
            return 0;
        int count = 0;
        for (AMxMetaSeries* meta : axis->GetSeriesList())
            if (meta->GetShowSeries() && meta->GetBarPlot())
                ++count;
        return count;
    };
    const int type = chart->GetPlotType();
    switch (GetAxisIndex()) {
    case ChartAxisIndex::Y:
        return type == PlotType::CategoryMultipleY ? barCount(ChartAxisIndex::SecondY) : 0;
    case ChartAxisIndex::X: {
        // Without splitting, the bars of a category share one place, so the group has a width of
        // one even if no bar is plotted.
        if (!m_splitSeries)
            return 1;
        if (type == PlotType::CategorySingleY)
            return barCount(ChartAxisIndex::Y);
        if (type == PlotType::CategoryDoubleY) {
            AMxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
            AMxChartAxis* y2 = chart->GetAxis(ChartAxisIndex::SecondY);
            // Y axes with the same direction put their bars side by side in one group, so the
            // counts add: 2 and 3 need 5 places. With different directions each axis has its own
            // group and the larger one decides, here 3.
            if (y && y2 && y->GetDirection() == y2->GetDirection())
                return barCount(ChartAxisIndex::Y) + barCount(ChartAxisIndex::SecondY);
            return std::max(barCount(ChartAxisIndex::Y), barCount(ChartAxisIndex::SecondY));
        }
        return 0;
    }
    default:
        return 0;
    }
}

bool MxChartAxis::HasFixedIntervals() const
{
    // Both counts must be positive, since either is 0 when there are no bars or no usable range to
    // lay them out in.
    return IsCategoryAxis() && !GetScaleCategories() && !IsDateAxis() && GetGroupedCategoryCount() > 0
           && GetRangeCategoryCount() > 0;
}

bool MxChartAxis::HasCategoryLegend() const
{
    if (GetAxisIndex() != ChartAxisIndex::X)
        return false;
    IChart* chart = GetOwnerChart();
    return !IsContinuous() || (chart && chart->GetPlotType() == PlotType::ScatterSingleY);
}

bool MxChartAxis::HasObjectText() const
{
    // Object text belongs to horizontal axes, so a vertical axis is ruled out before any series is
    // looked at. After that, one series on either Y axis that shows its sample size, XY or
    // deviation is enough, or the chart's own setting.
    if (m_direction == AxisDirection::North || m_direction == AxisDirection::South)
        return false;
    IChart* chart = GetOwnerChart();
    if (!chart)
        return false;
    for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        if (AMxChartAxis* axis = chart->GetAxis(index)) {
            for (AMxMetaSeries* meta : axis->GetSeriesList())
                if (meta->GetShowSampleSize() || meta->GetShowXY() || meta->GetShowYDeviation())
                    return true;
        }
    }
    AMxChartSettings* mxChart = GetChartSettings();
    return mxChart && mxChart->GetCategoryAsObjectText();
}

bool MxChartAxis::CanSwitchContinuous() const
{
    IChart* chart = GetOwnerChart();
    if (!chart)
        return false;
    const int type = chart->GetPlotType();
    bool can = false;
    if (GetAxisIndex() == ChartAxisIndex::Y)
        can = type == PlotType::CategoryMultipleY || type == PlotType::ScatterMultipleY;
    else if (GetAxisIndex() == ChartAxisIndex::X)
        can = type == PlotType::CategorySingleY || type == PlotType::CategoryDoubleY
              || type == PlotType::CategoryMultipleY || type == PlotType::ScatterMultipleY;
    AMxChartSettings* mxChart = GetChartSettings();
    // The analysis can veto what the plot type allows: a dimension that is spread over pages has
    // to stay as it is.
    if (can && mxChart && mxChart->GetChartAnalysis())
        can = !mxChart->GetChartAnalysis()->IsPagesDimension(GetAxisIndex());
    return can;
}

bool MxChartAxis::CanLogScale() const
{
    AMxChartSettings* chart = GetChartSettings();
    IMxChartAnalysis* analysis = chart ? chart->GetChartAnalysis() : nullptr;
    return analysis && analysis->GetLnBins(GetAxisIndex());
}

bool MxChartAxis::HasValidRange() const
{
    // The marks are what AutoScale leaves behind when no series gave a value, so this test is what
    // keeps an axis without data from getting intervals.
    if (m_min == kNoDataMin || m_max == kNoDataMax || std::isnan(m_min) || std::isnan(m_max))
        return false;
    if (!std::isfinite(m_min) || !std::isfinite(m_max))
        return false;
    if (IsDateAxis() && (!DateOfDayNumber(m_min).isValid() || !DateOfDayNumber(m_max).isValid()))
        return false;
    // A continuous axis needs a real extent. A discrete one passes with equal limits, since one
    // category is a valid range.
    return m_max > m_min || !IsContinuous();
}

// Refreshes m_decimals while automatic decimals are on and the range is valid, and otherwise
// returns the number last set. This makes it a changing call, so Save stores the fresh value.
int MxChartAxis::GetDecimals()
{
    if (HasValidRange() && m_defaultDecimals) {
        const double range = m_max - m_min;
        if (range <= 0 || !std::isfinite(range)) {
            m_decimals = 0;
        } else {
            // The decimals follow the size of the range: 48 has exponent 1 and needs none, 5 has
            // exponent 0 and gets one, 0.5 has exponent -1 and gets two. Snap keeps a power of ten
            // from falling one exponent short through noise in the logarithm.
            const int e = static_cast<int>(std::floor(Snap(std::log10(range))));
            m_decimals = e <= 0 ? 1 - e : 0;
        }
    }
    return m_decimals;
}

int MxChartAxis::GetTickCount() const
{
    if (IsDateAxis() && GetDefaultIntervals() && HasValidRange()) {
        const QDate from = DateOfDayNumber(m_min);
        // The upper limit of a date axis is the day after the last one shown, so the last day is
        // one less.
        const QDate to = DateOfDayNumber(m_max - 1);
        if (from.isValid() && to.isValid()) {
            const double span = DayNumberOf(to) - DayNumberOf(from);
            // Spans of up to three years get a tick a week: 1 January to 31 March of a common year
            // is 89 days and gives 13. Longer ones use the product of the interval counts below.
            if (std::ceil(YearSpan(0, span)) <= 3)
                return static_cast<int>(Round(span / 7));
        }
    }
    return m_majorCount * m_minorPerMajor;
}

// --- scale ------------------------------------------------------------------

void MxChartAxis::AutoScale()
{
    // A discrete axis takes no limits from the data here; at most its interval count follows the
    // number of categories.
    if (!IsContinuous()) {
        if (GetDefaultIntervals())
            CalcIntervals();
        return;
    }
    IChart* chart = GetOwnerChart();
    if (m_defaultMin || m_defaultMax) {
        // The two marks start at the opposite ends, so the first value replaces both. If no series
        // has a value they stay, and HasValidRange then stops the interval calculation.
        double lo = kNoDataMin;
        double hi = kNoDataMax;
        // Widens the limits by one series. A series without values reports NaN and is passed over,
        // so it cannot spoil the others.
        auto take = [&](MxSeries* series) {
            series->ResetMinMax();
            const double mn = series->GetMinValue();
            const double mx = series->GetMaxValue();
            if (!std::isnan(mn))
                lo = std::min(lo, mn);
            if (!std::isnan(mx))
                hi = std::max(hi, mx);
        };
        bool scan = false;
        if (GetAxisIndex() == ChartAxisIndex::X) {
            MxSeries* categories = GetCategoryMxSeries();
            // Leaves before any limit is written, so the axis keeps its former range when there
            // are no categories.
            if (!categories)
                return;
            take(categories);
        } else if (GetAxisIndex() == ChartAxisIndex::Y) {
            if (chart && chart->IsMultipleY()) {
                MxSeries* categories = GetCategoryMxSeries();
                if (!categories)
                    return;
                take(categories);
            } else {
                scan = true;
            }
        } else {
            scan = chart && !chart->IsSingleY();
        }
        if (scan && chart) {
            AMxChartSettings* mxChart = GetChartSettings();
            // Mirrored Y axes each scan the series of both, which gives their automatic limits the
            // same starting range.
            const bool mirrored = mxChart && mxChart->HasMirroredYAxes();
            for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
                AMxChartAxis* axis = chart->GetAxis(index);
                if (!axis || (axis != this && !mirrored))
                    continue;
                for (AMxMetaSeries* meta : axis->GetSeriesList())
                    for (AMxSeries* s : meta->GetSeriesList())
                        if (auto* series = dynamic_cast<MxSeries*>(s))
                            take(series);
            }
        }
        // A fixed limit is left alone even though the data was scanned for the other one.
        if (m_defaultMin)
            m_min = lo;
        if (m_defaultMax)
            m_max = hi;
    }
    // A continuous axis of one value needs room around it: 5 becomes 4 to 6. Dates are exempt, as
    // DateIntervals extends them to whole months or years. Around 1e20 adding 1 changes nothing,
    // so the limits stay equal and the range test below skips the intervals.
    if (IsContinuous() && !IsDateAxis() && m_min != kNoDataMin && m_max != kNoDataMax && !std::isnan(m_min)
        && !std::isnan(m_max) && m_max == m_min) {
        m_min -= 1;
        m_max += 1;
    }
    if (HasValidRange())
        CalcIntervals();
}

// Rounds the automatic limits outwards and then, unless intervals are fixed, counts them. For data
// 7 to 40 the headroom makes 43.3, the step for 36.3 is 8, and the limits become 0 and 48. The
// order matters: the final step is chosen from the range after rounding, and each count depends on
// that step.
void MxChartAxis::CalcIntervals()
{
    if (IsDateAxis()) {
        DateIntervals();
        return;
    }
    if (!IsContinuous()) {
        // Each category is one major interval with no subdivision; without a category series there
        // are none.
        MxSeries* categories = GetCategoryMxSeries();
        m_majorCount = categories ? categories->GetCount() : 0;
        m_minorPerMajor = 1;
        return;
    }
    if (!HasValidRange())
        return;
    IChart* chart = GetOwnerChart();
    const bool base10 = chart && chart->GetLog10();
    // A limit is only ever moved to a number the axis can hold: near the
    // end of the doubles (data of 1e307) widening or rounding would
    // overflow, and the limit stays where it is.
    auto moveLimit = [](double& limit, double to) {
        if (IsAxisLimitInRange(to))
            limit = to;
    };
    // A rounded limit may land one step of the doubles inside the data
    // (12 * 0.1 is above 1.2): an automatic axis never starts above its
    // smallest value nor ends below its largest, or those points would drop
    // off the chart.
    const double dataMin = m_min;
    const double dataMax = m_max;
    // Leaves a tenth of the range free above the largest value once the axis has series. It comes
    // before the first step is chosen, so the step already allows for it.
    if (m_defaultMax && !GetSeriesList().isEmpty())
        moveLimit(m_max, m_max + 0.1 * (m_max - m_min));
    double i = NiceInterval(m_max - m_min);
    // Kept because i is chosen anew later, while the limits are rounded to multiples of this one.
    const double limitsInterval = i;

    double eLo = 0;
    double eHi = 0;
    if (m_logScale) {
        // Only decades the safe logarithm takes back: 10^308 is the last
        // the doubles hold (the one above made the limit infinite and its
        // label "inf"), 10^-44 the first above the logarithm's floor.
        auto decade = [](double e) { return std::clamp(e, kFirstLogDecade, kLastLogDecade); };
        // On a log-scaled axis the limits are logarithms, so they are turned back into numbers to
        // find their decades. With base 10 logarithms, no headroom yet and data 0.5 to 2.3, the
        // step is 0.4, the rounded limits are 0.4 and 2.8, and the decades 0 and 3: the axis runs
        // from 1 to 1000.
        const double lo = m_defaultMin ? std::floor(Snap(m_min / i)) * i : m_min;
        eLo = decade(std::floor(Snap(std::log10(SafeExp(base10, lo)))));
        if (m_defaultMax) {
            const double hi = std::ceil(Snap(m_max / i)) * i;
            // A logarithm of 0 stands for the number 1, whose decade is 0, so it is taken directly
            // and not rounded up to a multiple of the step first.
            eHi = m_max == 0 ? 0 : decade(std::ceil(Snap(std::log10(SafeExp(base10, hi)))));
        }
    }
    if (m_defaultMin) {
        moveLimit(m_min, std::floor(Snap(m_min / i)) * i);
        // The decade replaces the rounded limit. If it cannot be held, the limit from the line
        // before remains.
        if (m_logScale)
            moveLimit(m_min, SafeLn(base10, std::pow(10.0, eLo)));
        m_min = std::min(m_min, dataMin);
    }
    if (m_defaultMax) {
        moveLimit(m_max, std::ceil(Snap(m_max / i)) * i);
        if (m_logScale)
            moveLimit(m_max, SafeLn(base10, std::pow(10.0, eHi)));
        m_max = std::max(m_max, dataMax);
    }
    // Fixed intervals end the work here: the automatic limits have been rounded, but the counts
    // stay as set.
    if (!m_defaultIntervals)
        return;
    const double range = m_max - m_min;
    if (!std::isfinite(range)) {
        // Limits more than the largest double apart: one interval.
        m_majorCount = 1;
        m_minorPerMajor = 1;
        return;
    }
    // A fixed lower limit that divides the range suggests its own steps. For 25 to 75 the range 50
    // is a multiple of 25, so i is 50 / 10 = 5 and gives ten intervals. The loop doubles a smaller
    // leading figure until it is at least 5 and still below 10.
    if (!m_defaultMin && m_min > 1 && IsWholeMultipleOf(range, m_min)) {
        i = range / PowerOf10Floor(range);
        while (2 * i < 10)
            i *= 2;
    } else {
        i = NiceInterval(range);
        // Limits rounded to multiples of the first interval keep it when the
        // new one does not divide their range: data 7..40 give 0..48 in
        // steps of 8, and 48 / 10 would put the majors at 9.6, 19.2, ...
        const auto whole = [](double q) { return std::isfinite(q) && Snap(q) == std::nearbyint(q); };
        // Only automatic limits were rounded to the first step, so only then can returning to it
        // help. In the example 48 / 10 is not whole but 48 / 8 is, which gives 6 major intervals.
        if (!m_logScale && (m_defaultMin || m_defaultMax) && !whole(range / i) && whole(range / limitsInterval))
            i = limitsInterval;
    }
    if (m_logScale || m_pow10Ticks) {
        // Power-of-ten ticks and log scales have one major interval per decade, so the count is
        // the difference of the decimal exponents of both limits, whatever base the logarithms
        // use: 1 to 1000 gives 3.
        m_majorCount = MajorIntervalCount(
            Snap(std::log10(SafeExp(base10, m_max)) - std::log10(SafeExp(base10, m_min))));
    } else {
        m_majorCount = MajorIntervalCount(Snap(range / i));
        if (m_majorCount == 0)
            m_majorCount = MajorIntervalCount(i);
    }
    if (m_logScale) {
        m_minorPerMajor = 10;
    } else {
        // The minor count is the leading figure of the step, at most 5: a step of 4 or 0.4 gets 4
        // and one of 8 gets 5. A step that is itself a power of ten would give 1, so it is
        // measured against the next lower power and ends at 5.
        double q = PowerOf10Floor(i);
        if (i == q)
            q /= 10;
        m_minorPerMajor = static_cast<int>(std::min(5.0, std::ceil(Snap(i / q))));
    }
}

// Extends the automatic limits of a date axis to whole months when the calendar years touched are
// three or fewer, and to whole years otherwise. Limits that give no date leave everything
// unchanged.
void MxChartAxis::DateIntervals()
{
    if (std::isnan(m_min) || std::isnan(m_max))
        return;
    const QDate first = DateOfDayNumber(m_min);
    const QDate last = DateOfDayNumber(m_max - 1);
    if (!first.isValid() || !last.isValid())
        return;
    const double y0 = DayNumberOf(QDate(first.year(), 1, 1));
    const double y1 = EndOfDay(QDate(last.year(), 12, 31));
    // Counts calendar years touched and not elapsed time: December 2022 to January 2023 is 2.
    const int years = static_cast<int>(Round(YearSpan(y0, y1)));
    if (years <= 3) {
        // From 15 January to 20 March 2023 the axis runs from 1 January to 1 April, with three
        // major intervals of one month. Rounding the end of the last day is what yields the day
        // after it.
        const double m0 = DayNumberOf(QDate(first.year(), first.month(), 1));
        const double m1 = EndOfDay(QDate(last.year(), last.month(), last.daysInMonth()));
        if (m_defaultMin)
            m_min = static_cast<double>(Round(m0));
        if (m_defaultMax)
            m_max = static_cast<double>(Round(m1));
        if (m_defaultIntervals) {
            m_majorCount = static_cast<int>(Round(MonthSpan(m0, m1)));
            m_minorPerMajor = 1;
        }
        return;
    }
    if (m_defaultMin)
        m_min = static_cast<double>(Round(y0));
    if (m_defaultMax)
        m_max = static_cast<double>(Round(y1));
    if (m_defaultIntervals) {
        m_majorCount = years;
        // Minor intervals must divide the twelve months evenly. Up to six years each month has
        // one. For 10 years the bound is 60 / 10 + 1 = 7, and the largest divisor of 12 within it
        // is 6, so a minor interval is two months. Above 60 years the bound is 1.
        m_minorPerMajor = years <= 6 ? 12 : std::max(1, LargestDivisorNotAbove(12, 60 / years + 1));
    }
}

// Carries fixed limits over when the logarithmic transformation is switched, so a limit of 100
// becomes 2 with base 10 and returns as 100. Automatic limits are skipped because AutoScale takes
// them from the data again.
void MxChartAxis::ConvertLimits(bool toLog)
{
    IChart* chart = GetOwnerChart();
    const bool base10 = chart && chart->GetLog10();
    auto convert = [&](double v) { return toLog ? SafeLn(base10, v) : SafeExp(base10, v); };
    if (!m_defaultMin)
        m_min = convert(m_min);
    if (!m_defaultMax)
        m_max = convert(m_max);
}

// Switches between category indexes and values as the axis' unit. Fixed limits and the regions of
// trends and selections are stored in that unit, so they have to be converted together with the
// flag; without categories there is nothing to convert by and only the flag changes.
void MxChartAxis::SetContinuous(bool value)
{
    if (value == m_continuous)
        return;
    MxSeries* categories = GetCategoryMxSeries();
    IChart* chart = GetOwnerChart();
    if (!categories || categories->GetCount() < 1 || !chart) {
        m_continuous = value;
        return;
    }
    // Regions are collected from the series of both Y axes, since those are the series measured
    // along the categories.
    QList<MxSeriesRegion*> regions;
    for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        AMxChartAxis* axis = chart->GetAxis(index);
        if (!axis)
            continue;
        for (AMxMetaSeries* meta : axis->GetSeriesList()) {
            if (MxTrend* trend = meta->GetTrend())
                for (MxSeriesRegion* region : trend->GetFilterRegions())
                    regions << region;
            if (MxSeriesRegion* region = meta->GetSelectionRegion())
                regions << region;
        }
    }
    if (value) {
        m_continuous = true;
        if (!m_defaultMin)
            m_min = categories->GetValue(0, SeriesValue::Base);
        if (!m_defaultMax)
            m_max = categories->GetValue(categories->GetCount() - 1, SeriesValue::Top);
        // Regions hold indexes that start at the series' first index, while GetValue is asked by
        // position, so the first index is taken off.
        const int f = categories->GetFirstIndex();
        for (MxSeriesRegion* region : regions) {
            // A region reaches from the base of its first category to the top of its last, so that
            // both end categories are covered in full.
            const double from = categories->GetValue(static_cast<int>(std::trunc(region->GetXFrom() - f)),
                                                     SeriesValue::Base);
            const double to = categories->GetValue(static_cast<int>(std::trunc(region->GetXTo() - f)),
                                                   SeriesValue::Top);
            region->SetXFrom(from);
            region->SetXTo(to);
        }
        return;
    }
    if (!m_defaultMin)
        m_min = categories->GetFirstIndex();
    if (!m_defaultMax)
        m_max = categories->GetLastIndex();
    // The centres are asked from the first category on; the first index
    // comes back on every path.
    struct FirstIndexGuard {
        MxSeries* series;
        int first;
        ~FirstIndexGuard() { series->SetFirstIndex(first); }
    } guard{categories, categories->GetFirstIndex()};
    categories->SetFirstIndex(0);
    const int count = GetCategoryCount() > 0 ? GetCategoryCount() : categories->GetCount();
    for (MxSeriesRegion* region : regions) {
        // The lower bound becomes the first category whose centre lies at or above it, and the
        // loop below finds the last centre at or below the upper bound. With centres 5, 15 and 25,
        // a region from 8 to 22 becomes category 1 to 1.
        for (int i = 0; i < count; ++i) {
            if (categories->GetValue(i, SeriesValue::Plotted) >= region->GetXFrom()) {
                region->SetXFrom(i);
                break;
            }
        }
        for (int n = count - 1; n >= 0; --n) {
            if (categories->GetValue(n, SeriesValue::Plotted) <= region->GetXTo()) {
                region->SetXTo(n);
                break;
            }
        }
    }
    // The flag drops only after the conversion, so the calls above still see a continuous axis.
    m_continuous = false;
}

// --- options ----------------------------------------------------------------

QString MxChartAxis::GetOptionCaption(int option) const
{
    return ChartOptionCaption(option);
}

// Collects the options that make sense in the current state. Some depend on others being on, such
// as the reversed stack order on stacking, so the set has to be asked again after an option
// changes.
MxChartOptionSet MxChartAxis::GetAvailableOptions() const
{
    MxChartOptionSet set;
    IChart* chart = GetOwnerChart();
    AMxChartSettings* mxChart = GetChartSettings();
    const int type = chart ? chart->GetPlotType() : PlotType::CategorySingleY;
    const bool zScale = IsZScaleAxis();
    set.include(coShowAxis);
    if (IsContinuous() && !IsDateAxis()) {
        set.include(coLogTransformation);
        // Log scaling is offered once the values are transformed, or when the analysis already
        // bins this dimension by logarithm, which is not taken into account for a Z scale.
        if (m_logTransform || (CanLogScale() && !zScale)) {
            set.include(coLogScaledAxis);
            set.include(coPowerOf10Ticks);
        }
        set.include(coPercentageDisplay);
    }
    if (GetSeriesList().size() > 1) {
        set.include(coStackSeries);
        if (m_stackSeries)
            set.include(coReverseStackOrder);
    }
    // A hidden axis offers only what was gathered so far: being shown again and the options that
    // affect the values. A Z scale goes on, since its legend and zero line do not need the axis to
    // be visible.
    if (!m_showAxis && !zScale)
        return set;
    if (GetAxisIndex() == ChartAxisIndex::X) {
        if (!IsContinuous() && chart && chart->IsMultipleY())
            set.include(coZAxisCenteredInXGroup);
        if (HasCategoryLegend()) {
            set.include(coShowXCategoriesLegend);
            if (mxChart && mxChart->GetShowCategoriesLegend())
                set.include(coCategoryAsObjectText);
            if (HasObjectText())
                set.include(coVerticalObjectText);
        }
    }
    if (IsContinuous()) {
        if (IsDateAxis())
            set.include(coTimeIntervals);
        else if (m_min < 0)
            set.include(coZeroLine);
    } else if (chart) {
        auto seriesCount = [&](int index) {
            AMxChartAxis* axis = chart->GetAxis(index);
            return axis ? static_cast<int>(axis->GetSeriesList().size()) : 0;
        };
        bool split = false;
        if (GetAxisIndex() == ChartAxisIndex::X) {
            if (type == PlotType::CategorySingleY || type == PlotType::CategoryMultipleY) {
                split = seriesCount(ChartAxisIndex::Y) > 1;
            } else if (type == PlotType::CategoryDoubleY) {
                AMxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
                AMxChartAxis* y2 = chart->GetAxis(ChartAxisIndex::SecondY);
                const int a = seriesCount(ChartAxisIndex::Y);
                const int b = seriesCount(ChartAxisIndex::SecondY);
                // Series of parallel Y axes share the group of a category, so one on each is
                // already enough to split. Otherwise one axis must have two by itself.
                if (y && y2 && y->GetDirection() == y2->GetDirection())
                    split = a + b > 1;
                else
                    split = a > 1 || b > 1;
            }
        } else if (GetAxisIndex() == ChartAxisIndex::Y && type == PlotType::CategoryMultipleY) {
            split = seriesCount(ChartAxisIndex::SecondY) > 1;
        }
        if (split)
            set.include(coSplitSeries);
    }
    if (CanSwitchContinuous())
        set.include(coContinuous);
    const bool doubleY = type == PlotType::CategoryDoubleY || type == PlotType::ScatterDoubleY;
    if (GetAxisIndex() != ChartAxisIndex::SecondY || doubleY) {
        set.include(coAxisLine);
        set.include(coMajorGrid);
        set.include(coAxisLabel);
        set.include(coTickText);
        if (m_showTickText)
            set.include(coRotateTickText);
        set.include(coMinorTicks);
        set.include(coMajorTicks);
        if (IsContinuous() && IsCategoryAxis())
            set.include(coIntervalGrid);
    }
    if (zScale) {
        if (m_min >= 0)
            set.include(coZeroLine);
        set.include(coShowZScaleLegend);
    }
    return set;
}

// The last five options are settings of the chart and not of the axis; they read as false without
// a chart.
bool MxChartAxis::GetOption(int option) const
{
    AMxChartSettings* chart = GetChartSettings();
    switch (option) {
    case coShowAxis: return m_showAxis;
    case coContinuous: return m_continuous;
    case coAxisLine: return m_showAxisLine;
    case coMajorGrid: return m_majorGrid;
    case coIntervalGrid: return m_intervalGrid;
    case coAxisLabel: return m_showLabel;
    case coTickText: return m_showTickText;
    case coRotateTickText: return m_rotateTickText;
    case coMinorTicks: return m_minorTicks;
    case coMajorTicks: return m_majorTicks;
    case coSplitSeries: return m_splitSeries;
    case coStackSeries: return m_stackSeries;
    case coReverseStackOrder: return m_reverseStack;
    case coLogTransformation: return m_logTransform;
    case coLogScaledAxis: return m_logScale;
    case coPowerOf10Ticks: return m_pow10Ticks;
    case coPercentageDisplay: return m_percentage;
    case coTimeIntervals: return GetTimeIntervals();
    case coZeroLine: return m_zeroLine;
    case coShowZScaleLegend: return chart && chart->GetShowZScaleLegend();
    case coShowXCategoriesLegend: return chart && chart->GetShowCategoriesLegend();
    case coCategoryAsObjectText: return chart && chart->GetCategoryAsObjectText();
    case coVerticalObjectText: return chart && chart->GetVerticalObjectText();
    case coZAxisCenteredInXGroup: return chart && chart->GetZCentered();
    default: return false;
    }
}

// Stores one option together with the options that depend on it. The result tells SetOption
// whether the series have to be updated: options that only affect drawing return false even if
// they changed. The caller passes warned in so that one axis warns at most once per call.
bool MxChartAxis::ApplyOption(int option, bool value, bool& warned)
{
    auto setChanging = [&](bool& field) {
        const bool changed = field != value;
        field = value;
        return changed;
    };
    AMxChartSettings* chart = GetChartSettings();
    switch (option) {
    case coShowAxis: m_showAxis = value; return false;
    case coAxisLine: m_showAxisLine = value; return false;
    case coMajorGrid: m_majorGrid = value; return false;
    case coIntervalGrid: m_intervalGrid = value; return false;
    case coAxisLabel: m_showLabel = value; return false;
    case coTickText: m_showTickText = value; return false;
    case coRotateTickText: m_rotateTickText = value; return false;
    case coMinorTicks: m_minorTicks = value; return false;
    case coMajorTicks: m_majorTicks = value; return false;
    case coZeroLine: m_zeroLine = value; return false;
    case coSplitSeries: return setChanging(m_splitSeries);
    case coStackSeries: return setChanging(m_stackSeries);
    case coReverseStackOrder: return setChanging(m_reverseStack);
    case coPowerOf10Ticks: return setChanging(m_pow10Ticks);
    case coPercentageDisplay: return setChanging(m_percentage);
    case coContinuous: {
        // The comparison has to come before SetContinuous, which overwrites the old state.
        const bool changed = m_continuous != value;
        SetContinuous(value);
        if (!value) {
            if (!warned && (!GetSeriesList().isEmpty() || (chart && chart->GetConvertToAge()))) {
                warned = true;
                ShowWarning(QStringLiteral("Some series or trends need the axis to be continuous."));
            }
            // A log scale needs a continuous axis and goes off with it.
            m_logScale = false;
        }
        return changed;
    }
    case coLogTransformation: {
        const bool changed = m_logTransform != value;
        m_logTransform = value;
        if (!value)
            m_logScale = false;
        // With the log scale on, the limits are already logarithms and must not be converted a
        // second time. Switching the transformation off has just cleared the log scale, so a
        // change in that direction converts.
        if (changed && !m_logScale)
            ConvertLimits(value);
        return changed;
    }
    case coLogScaledAxis: {
        const bool changed = setChanging(m_logScale);
        if (!value)
            m_pow10Ticks = false;
        return changed;
    }
    case coTimeIntervals:
        m_timeIntervals = value;
        // The intervals are recalculated on the spot, so the series need no update and the result
        // is false.
        CalcIntervals();
        return false;
    case coShowZScaleLegend:
    case coShowXCategoriesLegend:
    case coCategoryAsObjectText:
    case coVerticalObjectText: {
        // Settings of the chart that the axis offers.
        using Setter = void (AMxChartSettings::*)(bool);
        const Setter setter = option == coShowZScaleLegend        ? &AMxChartSettings::SetShowZScaleLegend
                              : option == coShowXCategoriesLegend ? &AMxChartSettings::SetShowCategoriesLegend
                              : option == coCategoryAsObjectText  ? &AMxChartSettings::SetCategoryAsObjectText
                                                                  : &AMxChartSettings::SetVerticalObjectText;
        if (chart)
            (chart->*setter)(value);
        return false;
    }
    case coZAxisCenteredInXGroup: {
        if (!chart)
            return false;
        const bool changed = chart->GetZCentered() != value;
        chart->SetZCentered(value);
        return changed;
    }
    default:
        return false;
    }
}

void MxChartAxis::SetOption(int option, bool value)
{
    // Gathers each axis once, this one first. The test for duplicates matters because a linked
    // chart may lead back to an axis already in the list, which would then be changed and redrawn
    // twice.
    QList<MxChartAxis*> axes{this};
    if (IChart* chart = GetOwnerChart()) {
        for (IChart* linked : chart->GetLinkedDiagrams())
            if (auto* axis = linked ? dynamic_cast<MxChartAxis*>(linked->GetAxis(GetAxisIndex())) : nullptr)
                if (!axes.contains(axis))
                    axes << axis;
    }
    for (MxChartAxis* axis : axes) {
        // Starts afresh for each axis, so linked charts may each show the warning.
        bool warned = false;
        const bool changed = axis->ApplyOption(option, value, warned);
        IChart* chart = axis->GetOwnerChart();
        if (!chart)
            continue;
        // The series are updated before the redraw so that the chart is drawn from the new values.
        if (changed)
            chart->UpdateSeries();
        chart->Refresh();
    }
}

IGraphLayout* MxChartAxis::GetLayout() const
{
    return m_layout.get();
}

// The series are updated first, then the chart redraws, and last the view that shows it, if the
// chart is a diagram target with one.
void MxChartAxis::PropertiesChanged()
{
    IChart* chart = GetOwnerChart();
    if (!chart)
        return;
    chart->UpdateSeries();
    chart->Refresh();
    if (auto* target = dynamic_cast<IDiagramTarget*>(chart))
        if (IMxDiagramTargetView* view = DiagramTargetViewOf(target))
            view->Refresh();
}

// --- XML --------------------------------------------------------------------

void MxChartAxis::Open(const XmlElement& node)
{
    // Each setting passes its own value for an absent attribute. These are not the values of a new
    // axis: most flags read as false, while the axis itself and automatic intervals read as true.
    auto readBool = [&](const char* name, bool absent) {
        return XmlReadBoolDef(node, QLatin1String(name), absent);
    };
    auto readInt = [&](const char* name, int absent) {
        return XmlReadInt32Def(node, QLatin1String(name), absent);
    };
    auto readReal = [&](const char* name) { return XmlReadFloatDef(node, QLatin1String(name), 0); };
    // Values a damaged file gives outside the ranges the axis page offers
    // read as a new axis' value or are clamped to the range, so that no
    // drawing indexes past a table or loops for minutes.
    auto readChoice = [&](const char* name, int low, int high, int current) {
        // An absent attribute reads as 0, which lies in each range used below, so current is taken
        // only for a value that is present and outside: a direction of 7 keeps the one the axis
        // has.
        const int v = readInt(name, 0);
        return InRange(v, low, high) ? v : current;
    };
    auto readClamped = [&](const char* name, int low, int high) {
        // Counts and lengths go to the nearest end of the range, so 99 decimals become 20.
        return std::clamp(readInt(name, 0), low, high);
    };

    SetShowAxis(readBool("shca", true));
    SetScaleCategories(readBool("scitv", false));
    SetShowIntervalValues(readBool("sitvs", false));
    SetShowZeroIntervalValues(readBool("s0itvs", false));
    SetIntervalValuesPos(readChoice("asep", 0, 2, 1));
    SetShowAxisLine(readBool("axl", false));
    SetZeroLine(readBool("zel", false));
    SetMajorGrid(readBool("smg", false));
    SetIntervalGrid(readBool("sfi", false));
    SetShowTickText(readBool("sti", false));
    SetShowLabel(readBool("slab", false));
    SetMajorTicks(readBool("smat", false));
    SetMinorTicks(readBool("smit", false));
    SetLogTransform(readBool("slt", false));
    SetLogScale(readBool("LogSc", false));
    SetPow10Ticks(readBool("P10ticks", false));
    SetPercentage(readBool("ptr", false));
    SetRotateTickText(readBool("vtt", false));
    SetZoom(readReal("zoo"));
    SetDirection(readChoice("dir", 0, 3, m_direction));
    SetCrossAtMax(readBool("cae", false));
    SetDefaultMin(readBool("defMin", false));
    SetDefaultMax(readBool("defMax", false));
    SetMin(readReal("miv"));
    SetMax(readReal("mav"));
    SetDecimals(readClamped("nde", 0, 20));
    SetDefaultDecimals(readBool("dnde", false));
    SetThousandSep(readBool("tsep", false));
    SetMajorTickLength(readClamped("mtl", 0, 50));
    SetMajorTickAlign(readChoice("mata", 0, 2, TickAlign::Outside));
    SetMinorTickAlign(readChoice("mita", 0, 2, TickAlign::Outside));
    SetDefaultIntervals(readBool("dmima", true));
    SetMajorCount(readClamped("nma", 0, 100));
    SetMinorPerMajor(readClamped("nmm", 0, 100));
    SetLabelText(XmlReadAttrDef(node, QStringLiteral("ala"), QString()));
    SetDefaultLabel(readBool("dal", false));
    SetLabelPos(readChoice("alp", 0, 2, AxisLabelPos::Max));
    SetTimeIntervals(readBool("tint", false));
    // Reading stores the setting: the series whose regions a switch
    // converts do not exist yet.
    m_continuous = readBool("coti", false);
    SetGap(readInt("gap", 0));
    SetAngle(readInt("Angle", -90));
    SetSplitSeries(readBool("spls", false));
    SetStackSeries(readBool("stack", false));
    SetReverseStack(readBool("Revstack", false));

    // The child element is optional, and without it the layout keeps its initial state.
    if (const XmlElement* layout = node.firstChild(QStringLiteral("gle")); layout && m_layout)
        m_layout->Open(*layout);
    AMxChartAxis::Open(node);
}

// Writes the attributes that Open reads; a name or meaning changed in one has to change in the
// other. Calling GetLabelText by its class name bypasses any override, so the stored text is
// written and not one composed for display.
void MxChartAxis::Save(XmlElement& node)
{
    auto real = [&](const char* name, double value) {
        node.setAttribute(QLatin1String(name), FloatToExactFixedStr(kAxisRealDecimals, value));
    };
    auto flag = [&](const char* name, bool value) { node.setBoolAttribute(QLatin1String(name), value); };
    auto integer = [&](const char* name, int value) { node.setIntAttribute(QLatin1String(name), value); };

    flag("shca", GetShowAxis());
    flag("scitv", GetScaleCategories());
    flag("sitvs", GetShowIntervalValues());
    flag("s0itvs", GetShowZeroIntervalValues());
    integer("asep", m_intervalValuesPos);
    flag("axl", m_showAxisLine);
    flag("zel", m_zeroLine);
    flag("smg", m_majorGrid);
    flag("sfi", m_intervalGrid);
    flag("sti", m_showTickText);
    flag("slab", m_showLabel);
    flag("smat", m_majorTicks);
    flag("smit", m_minorTicks);
    flag("slt", m_logTransform);
    flag("LogSc", m_logScale);
    flag("P10ticks", m_pow10Ticks);
    flag("ptr", m_percentage);
    flag("vtt", m_rotateTickText);
    real("zoo", m_zoom);
    integer("dir", m_direction);
    flag("cae", m_crossAtMax);
    flag("defMin", m_defaultMin);
    flag("defMax", m_defaultMax);
    real("miv", m_min);
    real("mav", m_max);
    // Goes through GetDecimals so that an automatic count matches the current limits.
    integer("nde", GetDecimals());
    flag("dnde", m_defaultDecimals);
    flag("tsep", m_thousandSep);
    integer("mtl", m_majorTickLength);
    integer("mata", m_majorTickAlign);
    integer("mita", m_minorTickAlign);
    flag("dmima", GetDefaultIntervals());
    integer("nma", m_majorCount);
    integer("nmm", m_minorPerMajor);
    // The stored label: an automatic one is made anew when shown.
    node.setAttribute(QStringLiteral("ala"), MxChartAxis::GetLabelText());
    flag("dal", m_defaultLabel);
    integer("alp", m_labelPos);
    flag("tint", GetTimeIntervals());
    flag("coti", m_continuous);
    integer("gap", m_gap);
    integer("Angle", m_angle);
    flag("spls", m_splitSeries);
    flag("stack", m_stackSeries);
    flag("Revstack", m_reverseStack);
    // The layout exists between Initialize and Teardown; outside that time the element is left
    // out, which Open accepts.
    if (m_layout)
        m_layout->Save(node.appendChild(QStringLiteral("gle")));
    AMxChartAxis::Save(node);
}
