/*
 * Moves the values of an axis settings page into an axis and its counterparts in linked charts,
 * and works out what the page should show for an axis. AxisPageAxes picks the axes concerned;
 * ApplyAxisPage reads all limits through ReadLimit before it writes anything, then sets the
 * properties axis by axis and lets RepairDirections restore right angles. CheckAxisPage runs the
 * same reads without writing, so a bad date throws there as it would on applying. The remaining
 * functions only query an axis: its limit as text, which options are enabled and which directions
 * it may take.
 */
#include "charts/axes/AxisPage.h"

#include <algorithm>
#include <cmath>

#include "charts/base/ChartObjects.h"
#include "charts/axes/ChartAxis.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/drawing/Drawing.h"
#include "core/numerics/KivMath.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

// Directions are quarter turns numbered 0 to 3, so opposite ones differ by 2: 1 and 3 are
// parallel, 0 and 3 are not. The order of the arguments doesn't matter, since -2 % 2 is 0 too.
bool Parallel(int a, int b)
{
    return (a - b) % 2 == 0;
}

bool Vertical(int direction)
{
    return direction == AxisDirection::North || direction == AxisDirection::South;
}

// A direction across Reference: East when Reference runs up or down, else
// North.
int Across(int reference)
{
    return Vertical(reference) ? AxisDirection::East : AxisDirection::North;
}

bool IsDoubleY(const IChart* chart)
{
    return chart->GetPlotType() == PlotType::CategoryDoubleY || chart->GetPlotType() == PlotType::ScatterDoubleY;
}

// One limit of axis A as the page's controls give it.  Nothing is written.
double ReadLimit(const MxAxisPageValues& v, bool isMin, MxChartAxis& edited, MxChartAxis& a, bool base10)
{
    // The edited axis decides which controls count, while the date and logarithm tests below ask
    // the axis that receives the limit. One text can therefore be converted differently for two
    // linked axes.
    if (!edited.IsContinuous())
        return isMin ? v.minIndex : v.maxIndex;
    const QString text = (isMin ? v.minText : v.maxText).trimmed();
    if (a.IsDateAxis()) {
        DateTimeValue date = 0;
        if (!TryParseDate(text, date))
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        return DateToDayNumber(date);
    }
    // Text that is no number becomes 0; only a bad date throws.
    double number = 0;
    if (!TryStrToFloatSep(text, number, LocaleSettings::current().decimalSeparator))
        number = 0;
    // A logarithmic axis stores its limits as logarithms, so 1000 in base 10 is kept as 3.
    return a.GetLogScale() ? SafeLn(base10, number) : number;
}

// Keeps the axes of a chart at right angles after one of them turned.
void RepairDirections(MxChartAxis& a, bool mirrored)
{
    IChart* chart = a.GetOwnerChart();
    auto* y = chart ? dynamic_cast<MxChartAxis*>(chart->GetAxis(ChartAxisIndex::Y)) : nullptr;
    auto* x = chart ? dynamic_cast<MxChartAxis*>(chart->GetAxis(ChartAxisIndex::X)) : nullptr;
    auto* z = chart ? dynamic_cast<MxChartAxis*>(chart->GetAxis(ChartAxisIndex::SecondY)) : nullptr;
    if (!y || !x)
        return;
    // X is the reference: a Y axis set parallel to it is turned back across it. Y must be settled
    // before Z, which may be aligned to it below.
    if (Parallel(y->GetDirection(), x->GetDirection()))
        y->SetDirection(Across(x->GetDirection()));
    if (!z)
        return;
    if (IsDoubleY(chart)) {
        if (Parallel(z->GetDirection(), x->GetDirection()))
            z->SetDirection(Across(x->GetDirection()));
        // Turning X can send Y and Z the same way, which would lose their opposition. With Y north
        // and Z south, turning X north makes both east, and this step then sends Z west. A scale
        // axis that was itself edited may share its partner's direction.
        if (!a.IsScaleAxis() && mirrored && Parallel(z->GetDirection(), y->GetDirection()))
            z->SetDirection(OppositeDirection(y->GetDirection()));
    } else if (chart->IsMultipleY()) {
        if (Parallel(z->GetDirection(), y->GetDirection()))
            z->SetDirection(Across(y->GetDirection()));
    }
}

}  // namespace

// The edited axis comes first. Linked charts without a matching axis are skipped, and an axis
// reached twice is listed once, so it is written only once.
QList<MxChartAxis*> AxisPageAxes(MxChartAxis& edited)
{
    QList<MxChartAxis*> axes{&edited};
    if (IChart* chart = edited.GetOwnerChart()) {
        for (IChart* linked : chart->GetLinkedDiagrams()) {
            auto* axis = linked ? dynamic_cast<MxChartAxis*>(linked->GetAxis(edited.GetAxisIndex())) : nullptr;
            if (axis && !axes.contains(axis))
                axes << axis;
        }
    }
    return axes;
}

void ApplyAxisPage(const MxAxisPageValues& v, MxChartAxis& edited)
{
    const IChart* editedChart = edited.GetOwnerChart();
    const bool base10 = editedChart && editedChart->GetLog10();
    const QList<MxChartAxis*> axes = AxisPageAxes(edited);
    // Every limit first, so that a bad date leaves every axis as it was.
    QList<std::pair<double, double>> limits;
    for (MxChartAxis* a : axes) {
        // A default limit still gets an entry, its current value, to keep the limits list in step
        // with the axes by index. That entry is never written back.
        const double min = v.defaultMin ? a->GetMin() : ReadLimit(v, true, edited, *a, base10);
        const double max = v.defaultMax ? a->GetMax() : ReadLimit(v, false, edited, *a, base10);
        limits.append({min, max});
    }
    for (int i = 0; i < axes.size(); ++i) {
        MxChartAxis& a = *axes.at(i);
        a.SetGap(v.gap);
        a.SetAngle(v.angle);
        a.SetDefaultMin(v.defaultMin);
        a.SetDefaultMax(v.defaultMax);
        if (!v.defaultMin)
            a.SetMin(limits.at(i).first);
        if (!v.defaultMax)
            a.SetMax(limits.at(i).second);
        a.SetDefaultDecimals(v.defaultDecimals);
        a.SetDecimals(v.decimals);
        a.SetThousandSep(v.thousandSep);
        if (v.intervalSpinsEnabled) {
            a.SetMajorCount(v.majorCount);
            a.SetMinorPerMajor(v.minorPerMajor);
        }
        if (v.defaultIntervalsEnabled)
            a.SetDefaultIntervals(v.defaultIntervals);
        a.SetScaleCategories(v.scaleCategories);
        a.SetShowIntervalValues(v.showIntervalValues);
        a.SetShowZeroIntervalValues(v.showZeroIntervalValues);
        a.SetIntervalValuesPos(v.intervalValuesPos);
        a.SetMajorTickLength(v.majorTickLength);
        a.SetMajorTickAlign(v.majorTickAlign);
        a.SetMinorTickAlign(v.minorTickAlign);
        a.SetDefaultLabel(v.defaultLabel);
        if (!v.defaultLabel)
            a.SetLabelText(v.labelText);
        a.SetLabelPos(v.labelPos);
        if (a.IsScaleAxis())
            a.SetCrossAtMax(v.crossIndex == 1);
        // Whether the two Y axes of a double-Y chart face each other, taken
        // before the direction changes.
        bool mirrored = false;
        IChart* chart = a.GetOwnerChart();
        if (chart && IsDoubleY(chart) && chart->GetAxis(ChartAxisIndex::Y) && chart->GetAxis(ChartAxisIndex::SecondY)) {
            const int y = chart->GetAxis(ChartAxisIndex::Y)->GetDirection();
            const int z = chart->GetAxis(ChartAxisIndex::SecondY)->GetDirection();
            mirrored = y != z && Parallel(y, z);
        }
        // A negative direction means none was chosen, and the axis keeps its own.
        if (v.direction >= 0)
            a.SetDirection(v.direction);
        RepairDirections(a, mirrored);
    }
}

// Discards the converted limits; the point is the EConvertError a bad date raises. Text beside a
// limit left at its default is not looked at.
void CheckAxisPage(const MxAxisPageValues& v, MxChartAxis& edited)
{
    const IChart* editedChart = edited.GetOwnerChart();
    const bool base10 = editedChart && editedChart->GetLog10();
    for (MxChartAxis* a : AxisPageAxes(edited)) {
        if (!v.defaultMin)
            ReadLimit(v, true, edited, *a, base10);
        if (!v.defaultMax)
            ReadLimit(v, false, edited, *a, base10);
    }
}

QString AxisLimitText(MxChartAxis& axis, double x)
{
    // An axis without data shows no limit rather than 1.7e308.
    if (!std::isfinite(x) || std::fabs(x) >= kNoDataMin)
        return QString();
    if (axis.IsDateAxis())
        return DateOfValue(x - kDayNumberOffset).isValid()
                   ? FormatDateText(PaddedShortDateFormat(), x - kDayNumberOffset)
                   : QString();
    if (axis.GetLogScale()) {
        const IChart* chart = axis.GetOwnerChart();
        const bool base10 = chart && chart->GetLog10();
        const double value = SafeExp(base10, x);
        // A negative logarithm stands for a value below 1, and the size of its reciprocal tells
        // how many decimals are needed: -2 in base 10 is 0.01, with a reciprocal of about 100.
        const int decimals = x >= 0 ? 0 : IntegerDigits(1 / value);
        // More decimals where the limit needs them to be read back as
        // itself; a limit no text of up to 17 more gives keeps the
        // axis' form.
        const QChar separator = LocaleSettings::current().decimalSeparator;
        // Takes the shortest text that converts back to exactly x, using the same steps as
        // ReadLimit, so applying an untouched page doesn't shift the limit. For x = 0.5 in base 10
        // the value is 3.162..., and "3" would come back as about 0.477, so more decimals are
        // tried.
        for (int d = decimals; d <= decimals + 17; ++d) {
            const QString text = FloatToDecimalsStr(d, value);
            double back = 0;
            if (TryStrToFloatSep(text, back, separator) && SafeLn(base10, back) == x)
                return text;
        }
        return FloatToDecimalsStr(decimals, value);
    }
    return FloatToEditText(axis.GetDecimals(), x);
}

bool AxisThousandSepEnabled(MxChartAxis& axis)
{
    const IChart* chart = axis.GetOwnerChart();
    const bool zOfMultipleY = axis.GetAxisIndex() == ChartAxisIndex::SecondY && chart
                              && chart->GetPlotType() == PlotType::CategoryMultipleY;
    // The maximum needs no fabs while it is not below the minimum: for -5000 to -10 the minimum
    // already gives 5000. A logarithmic axis counts as large whatever its limits, as those are
    // exponents.
    const bool large = !axis.IsDateAxis()
                       && (std::max(std::fabs(axis.GetMin()), axis.GetMax()) > 999 || axis.GetLogScale());
    return zOfMultipleY != large;
}

bool AxisGapEnabled(MxChartAxis& axis)
{
    const IChart* chart = axis.GetOwnerChart();
    const int type = chart ? chart->GetPlotType() : PlotType::CategorySingleY;
    // The <= depends on the order of the PlotType values, so a type inserted before
    // CategoryMultipleY would also enable the gap for X.
    return (axis.GetAxisIndex() == ChartAxisIndex::Y && type == PlotType::CategoryMultipleY)
           || (axis.GetAxisIndex() == ChartAxisIndex::X && type <= PlotType::CategoryMultipleY);
}

QList<int> AxisDirectionChoices(MxChartAxis& axis)
{
    IChart* chart = axis.GetOwnerChart();
    AMxChartAxis* xAxis = chart ? chart->GetAxis(ChartAxisIndex::X) : nullptr;
    const int x = xAxis ? xAxis->GetDirection() : AxisDirection::East;
    QList<int> choices;
    // X may point anywhere. A scale axis gets the two directions across X: for x = 1 these are 0
    // and 2, with + 3 standing in for - 1 to avoid a negative remainder. A second Y axis that is
    // no scale axis runs along X instead. Any other axis gets an empty list.
    if (axis.GetAxisIndex() == ChartAxisIndex::X)
        choices = {0, 1, 2, 3};
    else if (axis.IsScaleAxis())
        choices = {(x + 3) % 4, (x + 1) % 4};
    else if (axis.GetAxisIndex() == ChartAxisIndex::SecondY)
        choices = {(x + 2) % 4, x};
    // Sorting makes the order independent of how the choices were computed: x = 0 yields 3 and 1,
    // returned as 1 and 3.
    std::sort(choices.begin(), choices.end());
    return choices;
}
