// Drawing a plot axis: its sizes and offsets, the margin it asks of the
// plot, the axis itself and its grid lines.  Logical y points outwards
// from the plot box (Setup mirrors the frame so), x runs along the axis.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QDate>
#include <QPainter>

#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/base/IGraphLayout.h"
#include "charts/drawing/IntervalAxis.h"
#include "charts/axes/Series.h"
#include "core/base/LocaleSettings.h"
#include "core/text/DateTime.h"
#include "core/numerics/KivMath.h"
#include "core/numerics/Round.h"

namespace {

bool IsDoubleY(int plotType)
{
    return plotType == PlotType::CategoryDoubleY || plotType == PlotType::ScatterDoubleY;
}

double Antilog(bool base10, double value)
{
    return base10 ? std::pow(10.0, value) : std::exp(value);
}

// The value a major of a log-scaled axis labels: a whole decade exactly
// where its logarithm is one up to rounding.  The majors are spread over
// the limits in floating point (10^208.99999999999997), and the antilog
// makes the last digits of a huge decade noise: 1.00000000000035E209.
double LabelAntilog(bool base10, double value)
{
    // Both bases are brought to a power of ten before the test for a whole decade: on a natural
    // scale 6.9078 divided by 2.3026 is 3 up to rounding, so the label is 1000. An exponent such
    // as 2.5 is no whole decade and goes through the plain antilog.
    const double exponent = base10 ? value : value / std::log(10.0);
    const double whole = std::nearbyint(exponent);
    if (std::fabs(exponent - whole) <= 1e-9 * std::max(1.0, std::fabs(whole)))
        return std::pow(10.0, whole);
    return Antilog(base10, value);
}

double LogOf(bool base10, double value)
{
    return base10 ? std::log10(value) : std::log(value);
}

// How many steps it takes to cover a size: a label of 53 pixels over majors 20 apart gives 2.65,
// so 3. The result is at least 1, also for a step of zero or below and for a quotient that is not
// finite, so callers can use it as a divisor.
int CeilCount(double size, double step)
{
    if (!(step > 0) || !std::isfinite(size / step))
        return 1;
    return std::max(1, static_cast<int>(std::ceil(size / step)));
}

// Labels thinned to every 1st, 2nd, 5th, 10th, 20th, ... major: the
// smallest such step of at least Least majors.
int LabelStep(int least)
{
    // A least step of 3 gives 5, 11 gives 20 and 60 gives 100. The decades end at 100000000, which
    // keeps the products within an int; a demand above 500000000 is returned as it is.
    for (int decade = 1; decade <= 1000000000 / 10; decade *= 10)
        for (int step : {1, 2, 5})
            if (step * decade >= least)
                return step * decade;
    return least;
}

}  // namespace

// --- plot axes and frames ------------------------------------------------------------

void MxIntervalAxis::SetPlotAxes(MxIntervalAxis* y, MxIntervalAxis* x, MxIntervalAxis* y2)
{
    // The axes are kept as plain pointers under their chart index, and this axis may be among
    // them. GetPlotDepth, GetUnusedLength, CornerLabelReach and DrawAxis read them later, so they
    // must stay valid as long as this axis is measured or drawn.
    m_plotAxes[ChartAxisIndex::Y] = y;
    m_plotAxes[ChartAxisIndex::X] = x;
    m_plotAxes[ChartAxisIndex::SecondY] = y2;
}

bool MxIntervalAxis::HasParallelYAxes() const
{
    IChart* chart = GetChartAxis() ? GetChartAxis()->GetOwnerChart() : nullptr;
    AMxChartAxis* y = chart ? chart->GetAxis(ChartAxisIndex::Y) : nullptr;
    AMxChartAxis* y2 = chart ? chart->GetAxis(ChartAxisIndex::SecondY) : nullptr;
    return y && y2 && y->GetDirection() == y2->GetDirection();
}

double MxIntervalAxis::GetPlotDepth() const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis)
        return 0;
    // An axis that was not handed to SetPlotAxes counts as length 0, so the depth needs no further
    // null checks.
    const auto length = [&](int index) { return m_plotAxes[index] ? m_plotAxes[index]->GetLength() : 0.0; };
    if (axis->GetAxisIndex() != ChartAxisIndex::X)
        return length(ChartAxisIndex::X);
    IChart* chart = axis->GetOwnerChart();
    if (chart && IsDoubleY(chart->GetPlotType()) && m_plotAxes[ChartAxisIndex::SecondY]) {
        const double y = length(ChartAxisIndex::Y);
        const double y2 = length(ChartAxisIndex::SecondY);
        // Y axes in the same direction share the same stretch of the plot, so the longer one sets
        // the depth; in different directions they lie end to end and add up. Lengths of 200 and
        // 150 give 200 in the first case and 350 in the second.
        return HasParallelYAxes() ? std::max(y, y2) : y + y2;
    }
    return length(ChartAxisIndex::Y);
}

double MxIntervalAxis::GetUnusedLength() const
{
    MxChartAxis* axis = GetChartAxis();
    IChart* chart = axis ? axis->GetOwnerChart() : nullptr;
    if (!chart || !IsDoubleY(chart->GetPlotType()) || HasParallelYAxes())
        return 0;
    AMxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    // The Y axis is taken when its direction is West or a later one in the numbering, otherwise
    // the second Y axis, also when the chart has no Y axis. With a set length of 300 and 240
    // drawn, 60 is left unused.
    const int index = y && y->GetDirection() >= AxisDirection::West ? ChartAxisIndex::Y : ChartAxisIndex::SecondY;
    // What the zoom of that Y axis leaves of its half: its set length less
    // its drawing length.  (The X axis' own set length would move a split
    // chart's origins by the difference of height and width.)
    MxIntervalAxis* half = m_plotAxes[index];
    return half ? half->GetSetLength() - half->GetLength() : 0;
}

// The chart area and the plot box are the chart's own elements: the
// axis' layout only keeps a copy of the chart area from its creation and
// does not own the plot area at all.
IGraphLayout* MxIntervalAxis::ChartLayout() const
{
    MxChartAxis* axis = GetChartAxis();
    MxChart* chart = OwnerMxChart(axis);
    return chart ? chart->GetLayout() : nullptr;
}

double MxIntervalAxis::GetChartFrameWidth() const
{
    IGraphLayout* layout = ChartLayout();
    return layout ? layout->GetLineWidth(kGeChartArea) * Scale() : 0;
}

bool MxIntervalAxis::HasPlotFrame() const
{
    IGraphLayout* layout = ChartLayout();
    return layout && layout->GetPenStyle(kGePlotArea) != 5;
}

double MxIntervalAxis::GetPlotFrameWidth() const
{
    // The layout can be used without a check because HasPlotFrame is true only where there is one.
    // A plot without a frame has width 0, which also brings DrawGrid's inset to 0.
    return HasPlotFrame() ? ChartLayout()->GetLineWidth(kGePlotArea) * Scale() : 0;
}

bool MxIntervalAxis::ShowsCategoryNumbers() const
{
    MxChartAxis* axis = GetChartAxis();
    MxChart* chart = OwnerMxChart(axis);
    return axis && chart && !axis->IsContinuous() && chart->GetShowCategoriesLegend()
        && axis->GetAxisIndex() == ChartAxisIndex::X;
}

bool MxIntervalAxis::IsTickTextAcross() const
{
    MxChartAxis* axis = GetChartAxis();
    // True when exactly one of the two holds: unrotated labels on an upright axis read across it,
    // and rotated ones on a horizontal axis do too. The size getters swap width and height by
    // this, so that width is measured along the axis and height across it.
    return (axis && axis->GetRotateTickText()) != IsVertical();
}

bool MxIntervalAxis::AreIntervalValuesAcross() const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->GetShowIntervalValues())
        return IsVertical();
    return IsVertical() != axis->GetRotateTickText();
}

bool MxIntervalAxis::HasSecondLine() const
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !ShowsTickText())
        return false;
    if (axis->GetTimeIntervals()) {
        const int years = GetMonthCount();
        // Only up to three years are the intervals months, whose names need the year on a second
        // line. Beyond that the first line already shows the year, and a count of 0 means no
        // usable dates.
        return years > 0 && years <= 3;
    }
    MxSeries* categories = axis->GetCategoryMxSeries();
    if (!categories)
        return false;
    if (categories->GetSpansIntervals())
        return true;
    // The first category alone may lack a page label that a later one has. DrawAxis notes any
    // second line it meets in m_secondLineSeen, so after a drawing the answer may turn from false
    // to true, and the offsets and margins that build on it grow with it.
    return !axis->IsContinuous()
        && (m_secondLineSeen || !categories->GetPageLabel(categories->GetFirstIndex()).isEmpty());
}

// --- sizes -----------------------------------------------------------------------------

double MaxCategoryLabelWidth(MxChartAxis* axis, MxDirectedGraphObject& drawer, QPainter& canvas, int element)
{
    MxSeries* categories = axis ? axis->GetCategoryMxSeries() : nullptr;
    if (!categories)
        return 0;
    // A null text makes the measurement pass over a point outside the axes. Points are counted
    // from 0, whereas the labels are asked for by their index in the whole series, hence the added
    // first index.
    return drawer.WidestText(canvas, element, categories->GetCount(), [categories](int i) {
        return categories->IsOutsideAxes(i) ? QString() : categories->GetCategoryLabel(i + categories->GetFirstIndex());
    });
}

double MxIntervalAxis::GetMaxTickTextWidth(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis)
        return 0;
    const auto width = [&](const QString& text) { return double(TextWidth(canvas, kGeTickLabel, text)); };
    if (!axis->IsContinuous() && !ShowsCategoryNumbers()) {
        // On an axis that is not continuous every category is inside the
        // axes: the width depends on the labels alone.
        const MxSeries* categories = axis->GetCategoryMxSeries();
        // The width is measured again when the canvas, the series, its count or first index, or
        // the scale differs from the last time. Label texts and the font are not part of this key,
        // so they must not change between two measurements with the same key. Without categories
        // nothing is reused and the width is 0.
        LabelWidth& known = m_labelWidth;
        if (!categories || known.canvas != &canvas || known.categories != categories
            || known.count != categories->GetCount() || known.firstIndex != categories->GetFirstIndex()
            || known.scale != Scale()) {
            known = {&canvas, categories, categories ? categories->GetCount() : -1,
                     categories ? categories->GetFirstIndex() : 0, Scale(),
                     MaxCategoryLabelWidth(axis, *this, canvas, kGeTickLabel)};
        }
        // The room is applied after the cache, so the stored width stays the natural one and a
        // later SetLabelRoom takes effect without measuring again.
        if (m_labelRoom > 0 && ShowsCategoryNames())
            return std::min(known.width, m_labelRoom);
        return known.width;
    }
    if (axis->IsDateAxis()) {
        if (axis->GetTimeIntervals())
            return width(GetMonthCount() < 3 ? QStringLiteral("MMM") : QStringLiteral("YYYY"));
        MxSeries* categories = axis->GetCategoryMxSeries();
        if (!axis->IsContinuous() && categories && categories->GetSpansIntervals())
            return width(QStringLiteral("99.99"));
        return width(QStringLiteral("99.99.9999"));
    }
    const QLocale& locale = LocaleSettings::current().locale;
    if (axis->IsTimeOfDayAxis() && axis->GetTimeOfDayType() == 4)
        return width(locale.timeFormat(QLocale::ShortFormat));
    if (axis->IsTimeOfDayAxis() && axis->GetTimeOfDayType() == 5)
        return width(locale.timeFormat(QLocale::LongFormat));
    if (ShowsCategoryNumbers())
        return width(QString::number(Round(axis->GetMax())));
    IChart* chart = axis->GetOwnerChart();
    const bool base10 = chart && chart->GetLog10();
    double widest = 0;
    // Power of ten labels are drawn as "10" with a raised exponent, and the number measured for
    // them is 100 times the largest exponent, at least 100. A maximum of 10^5 measures "500": two
    // digits for the "10" and one for the exponent. The other scales measure their limits.
    if (!axis->GetLogScale())
        widest = width(FormatValue(axis->GetMax()));
    else if (axis->GetPow10Ticks())
        return width(FormatValue(std::max(100 * std::log10(Antilog(base10, axis->GetMax())), 100.0)));
    else
        widest = std::max(width(FormatValue(Antilog(base10, axis->GetMin()))),
                          width(FormatValue(Antilog(base10, axis->GetMax()))));
    // From 1e15 on and below 1e-5 labels may take the exponent form, and a
    // fixed label between the limits (500000000000000 under 1E15) can be
    // wider than theirs: then every major label is measured.
    const auto far = [&](double v) {
        const double shown = std::fabs(axis->GetLogScale() ? Antilog(base10, v) : v);
        return shown >= 1e15 || (axis->GetLogScale() && shown < 1e-5);
    };
    if (far(axis->GetMin()) || far(axis->GetMax()) || (!axis->GetLogScale() && axis->GetDecimals() > 14)) {
        for (int i = 0; i <= axis->GetMajorCount(); ++i)
            widest = std::max(widest, width(MajorLabel(i, QString())));
    }
    return widest;
}

QSizeF MxIntervalAxis::GetTickTextSize(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->GetShowAxis() || !ShowsTickText() || !axis->HasValidRange())
        return QSizeF(0, 0);
    double widest = GetMaxTickTextWidth(canvas);
    double height = TextHeight(canvas, kGeTickLabel, QStringLiteral("|"));
    // Planned names take no more than their room, and the height counts all their lines: a name of
    // 90 pixels in a room of 60, on two lines of 14, measures 60 by 28. The offsets of the second
    // line, the interval values and the title build on this height and move outwards with it.
    if (m_namesPlanned && WrapsNames()) {
        widest = std::min(widest, m_wrapRoom);
        height *= m_labelLines;
    }
    return IsTickTextAcross() ? QSizeF(height, widest) : QSizeF(widest, height);
}

bool MxIntervalAxis::WrapsNames() const
{
    MxChartAxis* axis = GetChartAxis();
    // The null check of the axis lies inside ShowsCategoryNames, so that call has to stay ahead of
    // the last term, which uses the axis directly.
    return m_mostLabelLines >= 1 && !IsVertical() && ShowsCategoryNames() && !IsTickTextAcross() && ShowsTickText()
        && axis->GetCategoryMxSeries();
}

QStringList MxIntervalAxis::NameLines(QPainter& canvas, const QString& name, double room, int most) const
{
    return LinesWithinWidth(name, room, most,
                            [&](const QString& t) { return double(TextWidth(canvas, kGeTickLabel, t)); });
}

double MxIntervalAxis::ScaledCategoryRoom(int index) const
{
    const MxSeries* categories = GetChartAxis()->GetCategoryMxSeries();
    if (!categories || index < 0 || index >= categories->GetCount())
        return 0;
    // The category's own width less the clear space of three scaled pixels. A very narrow category
    // therefore gets a negative room, in which no name is expected to fit; an index outside the
    // series gives 0. The chart axis must exist, which WrapsNames has established for the callers.
    return DeltaToLength(categories->GetValue(index, SeriesValue::Raw, nullptr, true)) - 3 * Scale();
}

// Tries label steps from every category upwards and keeps the first at which each name shown can
// still be told. The outcome is left in the four planning fields, which GetTickTextSize and
// DrawAxis read, so the planning has to come before the margins are asked for and before the axis
// is drawn.
void MxIntervalAxis::PlanLabelLines(QPainter& canvas, double length)
{
    // An earlier plan is cleared first: each early return below, and a search without success,
    // leaves one line, step 1 and no plan. GetMaxTickTextWidth does not look at the plan, so the
    // widest name is measured unwrapped.
    m_labelLines = 1;
    m_wrapStep = 1;
    m_wrapRoom = 0;
    m_namesPlanned = false;
    MxChartAxis* axis = GetChartAxis();
    const int majors = axis ? axis->GetMajorCount() : 0;
    if (!WrapsNames() || majors <= 0 || !axis->HasValidRange())
        return;
    // This really sets the axis' length and leaves it set. The length is read back afterwards
    // because fixed intervals may have rounded it down to whole pixels for each category.
    SetLength(length);
    const double f = GetLength() / majors;
    const double gap = 3 * Scale();
    const double widest = GetMaxTickTextWidth(canvas);
    // The lines of category I's name within Room; none where shortened so
    // far they no longer tell the category.
    const auto told = [&](int i, double room) {
        const QString name = MajorLabel(i, QString());
        const QStringList lines = NameLines(canvas, name, room, m_mostLabelLines);
        return BeginsEachWord(name, lines) ? lines : QStringList();
    };
    const MxSeries* categories = axis->GetCategoryMxSeries();
    if (axis->GetScaleCategories()) {
        // Each category's name within its own width: the widest category
        // takes most lines.
        int lines = 1;
        // The room kept is the largest of all categories and the line count the highest any of
        // them needs. A name that cannot be told in its bar adds no lines, and the plan stands all
        // the same: DrawAxis leaves that one bar unnamed.
        for (int i = 0; i < categories->GetCount(); ++i) {
            const double room = ScaledCategoryRoom(i);
            m_wrapRoom = std::max(m_wrapRoom, room);
            lines = std::max<int>(lines, told(i, room).size());
        }
        m_labelLines = lines;
        m_namesPlanned = true;
        return;
    }
    // Names are wrapped and shortened before any is left out: the fewest
    // categories a name whose names each still tell their category.
    for (int g = 1; g <= majors && f > 0 && g * f - gap < widest; g = LabelStep(g + 1)) {
        // With majors 20 apart, a gap of 3 and a widest name of 70, the rooms tried are 17 and
        // then 37. Step 5 would give 97, where the widest name fits unwrapped: the loop ends
        // without a plan, and DrawAxis thins the labels by their plain width instead.
        const double room = g * f - gap;
        int lines = 1;
        bool each = true;
        // Running past the end and cutting the index back to the last category makes sure that one
        // is tested too, since DrawAxis labels it whatever the step. With 12 categories and step 5
        // the names 0, 5, 10 and 11 are tried.
        for (int i = 0; each && i < majors + g; i += g) {
            const QStringList shown = told(std::min(i, majors - 1), room);
            each = !shown.isEmpty();
            lines = std::max<int>(lines, shown.size());
        }
        if (!each)
            continue;
        m_wrapRoom = room;
        m_labelLines = lines;
        m_wrapStep = g;
        m_namesPlanned = true;
        return;
    }
}

QSizeF MxIntervalAxis::GetSecondLineSize(QPainter& canvas)
{
    if (!HasSecondLine())
        return QSizeF(0, 0);
    // Room for a year of four digits; spanned date categories show a first and a last one with a
    // dash between them, as DrawAxis writes it.
    double w = TextWidth(canvas, kGeTickLabel, QStringLiteral("9999"));
    MxChartAxis* axis = GetChartAxis();
    MxSeries* categories = axis->GetCategoryMxSeries();
    if (axis->IsDateAxis() && !axis->IsContinuous() && categories && categories->GetSpansIntervals())
        w = 2 * w + TextWidth(canvas, kGeTickLabel, QStringLiteral(" - "));
    const double height = TextHeight(canvas, kGeTickLabel, QStringLiteral("|"));
    return IsTickTextAcross() ? QSizeF(height, w) : QSizeF(w, height);
}

double MxIntervalAxis::GetMaxIntervalValue() const
{
    MxChartAxis* axis = GetChartAxis();
    MxSeries* categories = axis ? axis->GetCategoryMxSeries() : nullptr;
    double largest = kNoDataMax;
    if (!categories)
        return largest;
    // Values that are not finite, such as those of empty categories, are passed over. When no
    // finite one is found, the result stays at the starting constant, and GetIntervalValueSize
    // formats that.
    for (int i = 0; i < categories->GetCount(); ++i) {
        const double v = categories->GetValue(i, SeriesValue::Text, nullptr, true);
        if (std::isfinite(v))
            largest = std::max(largest, v);
    }
    return largest;
}

QSizeF MxIntervalAxis::GetIntervalValueSize(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->GetShowIntervalValues())
        return QSizeF(0, 0);
    const double widest = TextWidth(canvas, kGeTickLabel, FormatValue(GetMaxIntervalValue()));
    const double height = TextHeight(canvas, kGeTickLabel, QStringLiteral("|"));
    return AreIntervalValuesAcross() ? QSizeF(height, widest) : QSizeF(widest, height);
}

double MxIntervalAxis::GetAxisOffset(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    double offset = GetAxisGap();
    // At position 0 the values stand between the plot box and the axis, so the axis moves out by
    // their row and a small gap on either side. With an axis gap of 15, small gaps of 5 and a row
    // of 14 the values start at 20 and the axis line at 39.
    if (axis && axis->GetShowIntervalValues() && axis->GetIntervalValuesPos() == 0)
        offset += 2 * GetSmallGap() + GetIntervalValueSize(canvas).height();
    return offset;
}

double MxIntervalAxis::GetTickTextOffset(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis)
        return 0;
    const double lw = AxisLineWidth();
    double offset = GetAxisOffset(canvas);
    if ((axis->IsContinuous() && !axis->GetTimeIntervals()) || axis->GetMinorTickAlign() != TickAlign::Outside)
        offset += GetMajorTickLength(false);
    else
        offset += GetMinorTickLength(true);
    // Ticks that point into the plot need no room under the axis: of a major tick of 10 with a
    // line of 2, the inside position takes back 8 and leaves the line alone, and the crossing
    // position takes back 4 and leaves 6.
    if (axis->GetMajorTickAlign() == TickAlign::Inside)
        offset -= GetMajorTickLength(false) - lw;
    else if (axis->GetMajorTickAlign() == TickAlign::Cross)
        offset -= (GetMajorTickLength(false) - lw) * 0.5;
    offset += GetTickTextGap();
    if (axis->GetLogScale() && axis->GetPow10Ticks()) {
        offset += TextWidth(canvas, kGeTickLabel, QStringLiteral("0"));
        if (axis->GetCrossAtMax())
            offset *= 0.7;
    }
    // The end labels of an upright scale stand centred on the box's edges
    // and reach past them by half their height: the labels along the foot
    // keep below, so that a first category name never runs under the
    // lowest value in the corner.
    if (!IsVertical() && ShowsTickText())
        offset = std::max(offset, CornerLabelReach(canvas) + GetTickTextGap());
    return offset;
}

// Reads only the label sizes of the other axes, never their offsets, so GetTickTextOffset can call
// it without the axes asking each other in a circle. Half of the size along the upright axis
// counts: unrotated labels 14 pixels high reach 7 past the corner. Category and time interval axes
// are skipped, as their labels stand in the middle of an interval.
double MxIntervalAxis::CornerLabelReach(QPainter& canvas)
{
    double reach = 0;
    for (MxIntervalAxis* other : m_plotAxes) {
        MxChartAxis* axis = other ? other->GetChartAxis() : nullptr;
        if (!axis || other == this || !other->IsVertical() || !axis->IsContinuous() || axis->GetTimeIntervals())
            continue;
        reach = std::max(reach, other->GetTickTextSize(canvas).width() / 2);
    }
    return reach;
}

double MxIntervalAxis::GetSecondLineOffset(QPainter& canvas)
{
    return GetTickTextOffset(canvas) + GetTickTextSize(canvas).height();
}

double MxIntervalAxis::GetSecondLineExtent(QPainter& canvas)
{
    return GetSecondLineOffset(canvas) + (HasSecondLine() ? GetSecondLineSize(canvas).height() : 0);
}

double MxIntervalAxis::GetIntervalValuesOffset(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    // Position 0 is next to the plot box, before the axis line. Position 2 is beyond the opposite
    // edge of the plot: y grows outwards, so the whole depth, the row and a gap are subtracted.
    // Otherwise the row follows the labels and their second line.
    switch (axis ? axis->GetIntervalValuesPos() : 1) {
    case 0: return GetAxisGap() + GetSmallGap();
    case 2: return -GetPlotDepth() - GetIntervalValueSize(canvas).height() - GetSmallGap();
    default: return GetSecondLineExtent(canvas) + GetSmallGap();
    }
}

double MxIntervalAxis::GetOuterExtent(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    double extent = GetSecondLineExtent(canvas);
    // Only at position 1 does the row of values add to the outermost extent. At position 0 it is
    // already within GetAxisOffset, and at position 2 it stands on the other side of the plot.
    if (axis && axis->GetShowIntervalValues() && axis->GetIntervalValuesPos() == 1)
        extent += GetIntervalValueSize(canvas).height() + GetSmallGap();
    if (axis && axis->GetLabelPos() == AxisLabelPos::Center && !TitleText().isEmpty() && axis->GetShowLabel())
        extent += GetTickTextGap();
    return extent;
}

double MxIntervalAxis::GetIntervalCaptionWidth(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !IsVertical() || !axis->GetShowIntervalValues() || axis->GetIntervalValuesPos() != 2)
        return 0;
    // The caption is drawn horizontally even on an upright axis, so beyond the far edge of the
    // plot it takes its full text width, or the row of values where that is wider.
    return std::max<double>(TextWidth(canvas, kGeAxisLabel, axis->GetIntervalSeriesCaption()),
                            GetIntervalValueSize(canvas).height());
}

QString MxIntervalAxis::FitText(QPainter& canvas, int element, const QString& text, double space, bool across)
{
    const QSize size = TextExtent(canvas, element, text);
    const double needed = across ? size.height() : size.width();
    if (needed < space - 3 * Scale())
        return text;
    // Dots of categories narrower than a dot would run together.
    const QString dot = QStringLiteral("\u00B7");
    const QSize dotSize = TextExtent(canvas, element, dot);
    // The dot has to fit the plain space, without the three scaled pixels asked of the text. Where
    // even that fails the result is empty, and DrawAxis then draws no label there.
    return (across ? dotSize.height() : dotSize.width()) < space ? dot : QString();
}

// The shift across the axis, from the place of the "10" to that of its exponent; Pow10ExpShift
// gives the one along the axis. DrawAxis adds both to the position of the "10" and may still flip
// or replace them according to where the axis stands.
double MxIntervalAxis::Pow10BaseShift(double expWidth, double textHeight) const
{
    MxChartAxis* axis = GetChartAxis();
    const bool rotated = axis && axis->GetRotateTickText();
    if (IsVertical() && rotated)
        return 0.6 * expWidth;
    if (IsVertical() || rotated)
        return -expWidth;
    return -0.4 * textHeight;
}

double MxIntervalAxis::Pow10ExpShift(int exponent, double expWidth, double textHeight) const
{
    MxChartAxis* axis = GetChartAxis();
    const bool rotated = axis && axis->GetRotateTickText();
    // The label reads along the axis here, so the shift follows the exponent's width, reduced for
    // a minus sign and for a second digit. An exponent of -12 that is 20 pixels wide gives 34,
    // then 27.2, then 13.6.
    if (IsVertical() == rotated) {
        double t = 1.7 * expWidth;
        if (exponent < 0)
            t *= 0.8;
        if (std::abs(exponent) > 9)
            t *= 0.5;
        return t;
    }
    return IsVertical() ? 0.4 * textHeight : -0.4 * textHeight;
}

// --- margins -----------------------------------------------------------------------------

QString MxIntervalAxis::TitleText() const
{
    // A title room of 0 makes the title empty here, so all the tests for an empty title drop its
    // margin and its drawing together.
    MxChartAxis* axis = GetChartAxis();
    return axis && m_titleRoom != 0 ? axis->GetLabelText() : QString();
}

QString MxIntervalAxis::ShownTitle(QPainter& canvas) const
{
    return m_titleRoom > 0 ? ShortenedText(canvas, kGeAxisLabel, TitleText(), m_titleRoom) : TitleText();
}

bool MxIntervalAxis::ShowsCategoryNames() const
{
    MxChartAxis* axis = GetChartAxis();
    return axis && !axis->IsContinuous() && !(axis->IsDateAxis() && axis->GetTimeIntervals())
        && !ShowsCategoryNumbers();
}

double MxIntervalAxis::TitleWidth(QPainter& canvas)
{
    return TextWidth(canvas, kGeAxisLabel, ShownTitle(canvas));
}

bool MxIntervalAxis::HasEndTitle() const
{
    MxChartAxis* axis = GetChartAxis();
    return axis && axis->GetShowLabel() && !TitleText().isEmpty() && axis->GetLabelPos() != AxisLabelPos::Center;
}

// The room depends on which side is asked for: the outward side takes ticks, labels and title, the
// inner side only the base distance, and the two ends of the axis take an end title, a caption or
// half a label. It must agree with what DrawAxis, DrawIntervalCaption and DrawTitle draw, so a
// change to an offset there needs the same change here.
double MxIntervalAxis::GetMargin(int side, QPainter& canvas, double& extra)
{
    MxChartAxis* axis = GetChartAxis();
    const double b = std::max(GetChartFrameWidth(), m_compact ? 2.0 : 5.0);
    if (!axis)
        return b;
    const bool titleShown = axis->GetShowLabel() && !TitleText().isEmpty();
    const int labelPos = axis->GetLabelPos();
    const QSizeF tick = GetTickTextSize(canvas);
    // GetOuterExtent covers everything up to the title. A centred title adds its height; on an
    // upright axis a title at an end is wider than high, so in a small picture its full width may
    // be what sets this margin.
    if (side == GetOutwardSide()) {
        double margin = b + GetOuterExtent(canvas);
        if (labelPos == AxisLabelPos::Center && titleShown)
            margin += TextHeight(canvas, kGeAxisLabel, TitleText()) + GetTickTextGap();
        if (IsVertical() && labelPos != AxisLabelPos::Center)
            margin = std::max(margin, GetTickTextGap() + GetTickTextOffset(canvas) + tick.height());
        if (IsVertical() && labelPos != AxisLabelPos::Center && titleShown && m_titleRoom > 0)
            margin = std::max(margin, b + GetAxisOffset(canvas) + AxisLineWidth() + TitleWidth(canvas));
        return margin;
    }
    const int own = Direction();
    if (side % 2 != own % 2)
        return b;  // the inner side, parallel to the axis
    // A title at the maximum stands on the side the axis points to, one at the minimum on the
    // opposite side. With a centred title neither end has one.
    const bool titleEnd = titleShown
        && ((side == own && labelPos == AxisLabelPos::Max) || (side == (own + 2) % 4 && labelPos == AxisLabelPos::Min));
    if (!titleEnd) {
        // The caption of the interval values stands beyond the last of
        // them at its end, with or without a title.
        const bool captionEnd = axis->GetShowIntervalValues() && !axis->GetIntervalSeriesCaption().isEmpty()
            && (labelPos == AxisLabelPos::Min ? side == (own + 2) % 4 : side == own);
        // Nothing stands beyond this end, but a label centred on it still reaches out by half its
        // size along the axis.
        if (!captionEnd)
            return b + tick.width() / 2;
        const double gap = IsVertical() ? GetLabelGap() : GetTickTextGap();
        return std::max(b + tick.width() / 2,
                        b + GetIntervalValueSize(canvas).width() / 2 + gap
                            + TextWidth(canvas, kGeAxisLabel, axis->GetIntervalSeriesCaption()));
    }
    // At the upper or lower end the title lies flat, so its height counts and not its width,
    // together with the raise that lifts it over a neighbouring title.
    if (side == AxisDirection::North || side == AxisDirection::South)
        return b + GetLabelGap() + TextHeight(canvas, kGeAxisLabel, TitleText()) + m_titleRaise
            + (m_titleRoom > 0 ? tick.width() / 2 : 0);
    double t = TitleWidth(canvas);
    if (axis->GetShowIntervalValues())
        t = std::max<double>(t, TextWidth(canvas, kGeAxisLabel, axis->GetIntervalSeriesCaption()));
    // The width asked for by the plot is taken by the first horizontal end title that reaches this
    // point and then set to 0 in the caller's variable, so the order in which sides and axes are
    // asked decides who gets it.
    if (extra > 0) {
        t = std::max(t, extra);
        extra = 0;
    }
    double base = b;
    // The last label reaches past the end half its width; a category's
    // label shortened to its room may reach past its category as well.
    if (axis->IsContinuous() || m_labelRoom > 0)
        base += tick.width() / 2;
    return base + GetTickTextGap() + t + 5 * Scale();
}

// --- drawing -----------------------------------------------------------------------------

void MxIntervalAxis::DrawMinorTicks(QPainter& canvas, double lw)
{
    // DrawAxis has checked the axis, its range and its length before; this method relies on that
    // and must not be called ahead of those checks.
    MxChartAxis* axis = GetChartAxis();
    const int tickCount = axis->GetTickCount();
    if (tickCount <= 0 || !axis->GetMinorTicks() || axis->GetScaleCategories())
        return;
    const double length = GetMinorTickLength(false);
    double y = GetAxisOffset(canvas);
    // y grows outwards from the plot, so an inside tick starts a whole length before the axis line
    // and ends at it, and a crossing one starts half of it before, not counting the line width.
    if (axis->GetMinorTickAlign() == TickAlign::Inside)
        y -= length;
    else if (axis->GetMinorTickAlign() == TickAlign::Cross)
        y -= (length - lw) * 0.5;
    // Despite the name this covers two steps, both taken from GetWeekStart: weeks up to three
    // years, and months from four to six. Beyond six years the ticks are spread evenly.
    const bool weekly = axis->IsDateAxis() && axis->GetDefaultIntervals() && GetMonthCount() <= 6;
    IChart* chart = axis->GetOwnerChart();
    const bool base10 = chart && chart->GetLog10();
    const int perMajor = std::max(1, axis->GetMinorPerMajor());
    // Evenly spaced ticks closer than a clear gap of two pixels run into a
    // bar over the axis: every Step-th is drawn, Step a divisor of the
    // ticks per major so that those drawn stay on the scale's divisions,
    // none where even a major's run together.
    int step = 1;
    const double spacing = GetLength() / tickCount;
    const double least = std::max(1.0, ScaledLineWidth(kGeMinorTick)) + 2;
    if (!axis->GetLogScale() && spacing < least) {
        // With 200 ticks on 300 pixels the spacing is 1.5 where 3 is needed: with ten ticks per
        // major the divisor 2 is enough, and every second tick is drawn. Weeks have no such
        // division to keep and simply take the rounded up quotient. Log axes are not thinned,
        // their ticks being unevenly spaced.
        step = weekly ? static_cast<int>(std::ceil(least / spacing)) : 0;
        for (int d = 2; !weekly && d < perMajor && step == 0; ++d)
            if (perMajor % d == 0 && d * spacing >= least)
                step = d;
        if (step == 0)
            return;
    }
    int major = 0;
    bool linear = false;
    for (int i = 0; i <= tickCount; ++i) {
        if (i % step != 0)
            continue;
        double p = i * GetLength() / tickCount;
        if (weekly) {
            p = ValueToPos(GetWeekStart(i));
            if (p < 0)
                continue;
        } else if (axis->GetLogScale()) {
            // Within a decade the ticks are computed downwards from its upper bound. With ten per
            // major and an upper bound of 100, k = 0 gives 100, k = 1 gives 90 and k = 9 gives 10.
            // The major is therefore advanced at k = 0, before its value is read.
            const int k = i % perMajor;
            if (k == 0)
                ++major;
            const double next = Antilog(base10, GetMajorValue(major));
            // Counting down by tenths only suits bounds that are decades. From the first bound
            // that is none, the ticks divide the stretch between the two antilogs evenly, and the
            // flag stays set for the rest of the axis.
            if (!linear && !IsMultipleOfTen(next))
                linear = true;
            double value = next - k * next / perMajor;
            if (linear) {
                const double current = Antilog(base10, GetMajorValue(major - 1));
                value = current + static_cast<double>(k) / perMajor * (next - current);
            }
            p = ValueToPos(LogOf(base10, value));
        }
        // Calendar steps and the decade begun by the last pass can lie past the end of the axis;
        // such ticks are dropped rather than moved to the end.
        if (p <= GetLength())
            DrawLine(canvas, kGeMinorTick, p, y, p, y + length);
    }
}

// The text for one major, used for measuring as well as for drawing. Time interval labels are
// worked out by DrawAxis and only handed through, so a caller that passes an empty first line gets
// an empty text on such an axis.
QString MxIntervalAxis::MajorLabel(int index, const QString& firstLine) const
{
    MxChartAxis* axis = GetChartAxis();
    MxSeries* categories = axis->GetCategoryMxSeries();
    if (axis->IsContinuous()) {
        const double value = GetMajorValue(index);
        if (axis->IsDateAxis()) {
            if (axis->GetTimeIntervals())
                return firstLine;
            const QDate date = DateOfDayNumber(GetTimeIntervalStart(index));
            return LocaleSettings::current().locale.toString(date, QLocale::ShortFormat);
        }
        if (axis->GetLogScale()) {
            IChart* chart = axis->GetOwnerChart();
            const double antilog = LabelAntilog(chart && chart->GetLog10(), value);
            // With power of ten ticks only the exponent is returned, 3 for 1000; DrawAxis writes
            // the "10" beside it.
            return FormatValue(axis->GetPow10Ticks() ? std::log10(antilog) : antilog);
        }
        // The time conversions raise at 24 hours: such values show as numbers.
        if (axis->IsTimeOfDayAxis() && axis->GetTimeOfDayType() == 4 && value >= 0 && value < 24 * 60)
            return ShortTimeText(MinutesToTime(static_cast<quint16>(value)));
        // Here the value counts seconds of the day, in the case above minutes, hence the different
        // limits of 86400 and 1440.
        if (axis->IsTimeOfDayAxis() && axis->GetTimeOfDayType() == 5 && value >= 0 && value < 24 * 3600)
            return LongTimeText(SecondsToTime(static_cast<unsigned int>(value)));
        return FormatValue(value);
    }
    if (axis->IsDateAxis() && axis->GetTimeIntervals())
        return firstLine;
    if (ShowsCategoryNumbers())
        return QString::number(index + 1);
    return categories ? categories->GetCategoryLabel(index + categories->GetFirstIndex()) : QString();
}

// Draws from the axis line through the ticks to the labels and values, major by major in ascending
// order. The caption and the title come last because they stand beyond the outermost value and
// label, which are known only after the loop. The margins have to be laid out with the same
// settings, or the texts leave their room.
void MxIntervalAxis::DrawAxis(QPainter& canvas, bool xAxisUp, bool xAxisLeft)
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->GetShowAxis() || !axis->HasValidRange() || GetLength() == 0 || !Layout())
        return;
    // A tick for every category: the ticks go to the painter in runs, each
    // text in its place between them.
    FigureBatchScope batch(*this, canvas);
    const double lw = AxisLineWidth();
    const double length = GetLength();
    const double axisOffset = GetAxisOffset(canvas);
    // A scale axis on the box edge reaches over the X axis' line.
    double reach = 0;
    if (axis->IsScaleAxis() && axisOffset == 0 && m_plotAxes[ChartAxisIndex::X])
        reach = m_plotAxes[ChartAxisIndex::X]->AxisLineWidth();
    // The line is moved outwards by half its width, cut to whole pixels: a line of 3 is centred 1
    // further out, so that it does not spread into the plot box.
    const double y0 = std::trunc(lw / 2) + axisOffset;
    if (axis->GetShowAxisLine())
        DrawLine(canvas, kGeAxis, -reach, y0, length, y0);

    MxSeries* categories = axis->GetCategoryMxSeries();
    DrawMinorTicks(canvas, lw);

    const int majorCount = axis->GetMajorCount();
    if (majorCount <= 0)
        return;
    const double f = length / majorCount;
    const bool scaled = axis->GetScaleCategories() && categories;
    const QSizeF tick = GetTickTextSize(canvas);
    const bool wrapped = m_namesPlanned && WrapsNames();
    // Scaled categories are each labelled and fitted to their own width, planned names follow the
    // planned step. Otherwise the label width decides: 50 pixels and a gap of 3 over majors 20
    // apart need 3 majors, which becomes a step of 5.
    const int g = scaled ? 1 : wrapped ? m_wrapStep : LabelStep(CeilCount(tick.width() + 3 * Scale(), f));
    const int a = CeilCount(GetIntervalValueSize(canvas).width() + 3 * Scale(), f);
    const bool timeIntervals = axis->GetTimeIntervals();
    // However thinned, the first and the last label stand: the last takes
    // the place of the label before it when the two would meet.
    const int lastLabel = axis->IsContinuous() && !timeIntervals ? majorCount : majorCount - 1;
    // The last multiple of the step before the last label. With 12 categories and step 5 the last
    // label is 11 and this is 10: only one major away, so 10 gives way and 0, 5 and 11 are
    // labelled. With a last label of 10 this is 5, a full step away, and it stays.
    const int beforeLast = lastLabel > 0 ? (lastLabel - 1) / g * g : 0;
    const auto labelledMajor = [&](int i) {
        if (i == lastLabel)
            return true;
        return i % g == 0 && !(i == beforeLast && i > 0 && lastLabel - i < g);
    };
    // Majors closer than a clear gap of two pixels run into a bar under the
    // axis, as a hundred samples do on a short one: they stand on every
    // Step-th major, Step a divisor of the label step so that every
    // labelled one keeps its tick, and at the last label, none within a
    // step of it.  Scaled categories keep every bound, for each is a bar's
    // edge.
    int tickStep = 1;
    const double tickLeast = std::max(1.0, ScaledLineWidth(kGeMajorTick)) + 2;
    // With majors one pixel apart, 3 pixels needed and a label step of 10, the divisor 2 is too
    // close and 5 is taken. Where no divisor will do, the label step itself is used if it is wide
    // enough, otherwise the next round step that clears the ticks.
    if (!scaled && f < tickLeast) {
        for (int d = 2; d < g && tickStep == 1; ++d)
            if (g % d == 0 && d * f >= tickLeast)
                tickStep = d;
        if (tickStep == 1)
            tickStep = g * f >= tickLeast ? g : LabelStep(CeilCount(tickLeast, f));
    }
    const auto tickedMajor = [&](int i) {
        if (tickStep == 1 || (i == lastLabel && g * f >= tickLeast))
            return true;
        return i % tickStep == 0 && std::abs(i - lastLabel) >= tickStep;
    };
    const bool spans = categories && categories->GetSpansIntervals() && axis->IsDateAxis() && !axis->IsContinuous();
    const double tickTextOffset = GetTickTextOffset(canvas);
    const double secondLineOffset = GetSecondLineOffset(canvas);
    const int secondEvery = CeilCount(GetSecondLineSize(canvas).width() + 3 * Scale(), f);
    const double valuesOffset = GetIntervalValuesOffset(canvas);
    // How far the interval values reach before the axis' start and past
    // its end: their caption stands beyond them.
    double valuesFrom = 0;
    double valuesTo = length;
    const double majorLength = GetMajorTickLength(false);
    double tickY = axisOffset;
    if (axis->GetMajorTickAlign() == TickAlign::Inside)
        tickY -= majorLength;
    else if (axis->GetMajorTickAlign() == TickAlign::Cross)
        tickY -= (majorLength + lw) * 0.5;
    const bool rotate = axis->GetRotateTickText();
    const double angle = rotate ? axis->GetAngle() : 0;
    const QLocale& locale = LocaleSettings::current().locale;
    const int monthCount = GetMonthCount();
    // Where the drawn labels begin and end along the axis: a title at an
    // end stands beyond them.
    double labelsFrom = 0;
    double labelsTo = length;
    bool labelSeen = false;
    // A label that would cover the one drawn before it is left out: it
    // never makes the chart unreadable, only thinner in labels.
    double lastLabelEnd = 0;
    const auto clearOfLast = [&](double centre, double along) {
        // An overlap of up to one pixel is let pass. The end is moved only when the label is
        // accepted, so this may be asked once per label, in ascending order, and only for one that
        // will then be drawn; labelSeen is set by spanLabel, which each drawing branch has to
        // call.
        if (labelSeen && centre - along / 2 < lastLabelEnd - 1)
            return false;
        lastLabelEnd = centre + along / 2;
        return true;
    };
    const bool shortenNames = m_labelRoom > 0 && ShowsCategoryNames();
    // Shortened names take no more than the room between the last label
    // and the one before it, so that both stand.
    double nameRoom = m_labelRoom;
    if (shortenNames && lastLabel > 0) {
        // With a last label of 11, step 5 and majors 20 apart, label 10 has given way, so the
        // neighbour is 5: six majors less the gap leave 117 pixels for a name, unless the label
        // room is smaller.
        const int before = lastLabel - beforeLast < g && beforeLast > 0 ? beforeLast - g : beforeLast;
        nameRoom = std::min(nameRoom, (lastLabel - std::max(0, before)) * f - 3 * Scale());
    }
    auto spanLabel = [&](double centre, double width) {
        // Labels come in ascending order, so the first one alone fixes how far they reach before
        // the start, and each later one replaces the reach past the end. Neither moves inside the
        // axis.
        if (!labelSeen)
            labelsFrom = std::min(0.0, centre - width / 2);
        labelsTo = std::max(length, centre + width / 2);
        labelSeen = true;
    };

    for (int i = 0; i <= majorCount; ++i) {
        double p = i * f;
        double w = f;
        QString firstLine;
        QString secondLine;
        if (scaled) {
            // Scaled categories are as wide as their values, so position and width come from the
            // series. The pass after the last category draws the closing bound, at the top of the
            // last one and with no width.
            const int last = categories->GetCount() - 1;
            if (i > last) {
                p = ValueToPos(categories->GetValue(last, SeriesValue::Top, nullptr, true));
                w = 0;
            } else {
                p = ValueToPos(categories->GetValue(i, SeriesValue::Base, nullptr, true));
                w = DeltaToLength(categories->GetValue(i, SeriesValue::Raw, nullptr, true));
            }
        } else if (timeIntervals) {
            p = ValueToPos(GetTimeIntervalStart(i));
            // The width runs to the end of this very interval, since months and years differ in
            // length and the first and last may be cut off by the limits. The final pass has no
            // interval of its own and gets 0.
            w = i < majorCount ? ValueToPos(GetTimeIntervalEnd(i)) - p : 0;
            const QDate start = DateOfDayNumber(GetTimeIntervalStart(i));
            if (start.isValid()) {
                firstLine = monthCount > 3 ? QString::number(start.year())
                                           : locale.monthName(start.month(), QLocale::ShortFormat);
                // The year stands under the first interval and then under each January, so it is
                // written once a year instead of under every month.
                if (monthCount <= 3 && (i == 0 || start.month() == 1) && i < majorCount)
                    secondLine = QString::number(start.year());
            }
        }
        if (spans && i == 0)
            secondLine = QString::number(categories->GetFirstStart()) + QStringLiteral(" - ")
                       + QString::number(categories->GetLastEnd());
        const bool labelled = labelledMajor(i);
        if (axis->GetMajorTicks() && tickedMajor(i)) {
            // A major without a label gets a tick of half the length, which keeps the labelled
            // ones recognisable when the labels are thinned.
            const double shown = labelled ? majorLength : majorLength / 2;
            DrawLine(canvas, kGeMajorTick, p, tickY, p, tickY + shown);
        }
        // Categories and time intervals are labelled in their middle, a continuous scale at the
        // bound itself. That scale therefore has one label more than it has intervals, and the
        // last pass draws it.
        const double c = (!axis->IsContinuous() || timeIntervals) ? p + w / 2 : p;
        const bool drawLabel = (axis->IsContinuous() && !timeIntervals) || i < majorCount;
        if (drawLabel && ShowsTickText() && labelled) {
            QString text = MajorLabel(i, firstLine);
            QStringList lines;
            // A name too wide for its room is wrapped, as wide as the
            // room allows; one whose scaled category is too narrow for
            // the name to be told is shortened on one line or stands as a
            // dot.
            if (wrapped)
                lines = NameLines(canvas, text, scaled ? ScaledCategoryRoom(i) : m_wrapRoom, m_labelLines);
            if (scaled && !BeginsEachWord(text, lines))
                lines.clear();
            if (!lines.isEmpty()) {
                text = lines.value(0);
            } else if (scaled && wrapped) {
                // Too narrow a bar for its name told, each word begun: that
                // bar alone stands unnamed, the room of its neighbours'
                // names is their own.
                text.clear();
            } else {
                if (shortenNames)
                    text = ShortenedText(canvas, kGeTickLabel, text, nameRoom);
                if (scaled)
                    text = FitText(canvas, kGeTickLabel, text, w, IsTickTextAcross());
            }
            const bool pow10 = axis->GetLogScale() && axis->GetPow10Ticks() && axis->IsContinuous();
            // The text holds just the exponent here, while "10" and exponent are drawn, so "100"
            // stands in for the pair when its room is measured.
            QSize extent = TextExtent(canvas, kGeTickLabel, pow10 ? QStringLiteral("100") : text);
            for (const QString& line : lines)
                extent.setWidth(std::max(extent.width(), TextExtent(canvas, kGeTickLabel, line).width()));
            const double along = IsTickTextAcross() ? extent.height() : extent.width();
            // The empty test has to come first: clearOfLast would otherwise record an end for a
            // label that is never drawn.
            if (text.isEmpty() || !clearOfLast(c, along)) {
                // left out: it would cover the label before it
            } else if (pow10) {
                const QString ten = QStringLiteral("10");
                DrawText(canvas, kGeTickLabel, angle, 0, false, GraphAlign::Top, GraphAlign::Center, rotate, ten, c,
                         tickTextOffset);
                // The exponent is read back from its own text; Pow10ExpShift uses no more of it
                // than the sign and whether it has a second digit.
                const int exponent = static_cast<int>(Round(text.toDouble()));
                const double expWidth = TextWidth(canvas, kGeTickLabel, text);
                const double h = TextHeight(canvas, kGeTickLabel, QStringLiteral("|"));
                double es = Pow10ExpShift(exponent, expWidth, h);
                double bs = Pow10BaseShift(expWidth, h);
                if (Direction() == AxisDirection::South)
                    es = -es;
                // What follows adapts the shifts to where the axis stands. For a scale axis the
                // shift across is flipped or replaced by the width of the "10", which puts the
                // exponent outwards by that whole width; for the other axes the shift along the
                // axis is flipped instead.
                const bool scaleAxis = axis->IsScaleAxis();
                if (scaleAxis && !IsVertical() && xAxisUp == axis->GetCrossAtMax())
                    bs = -bs;
                if (xAxisLeft) {
                    if (!scaleAxis)
                        es = -es;
                    else if (!axis->GetCrossAtMax())
                        bs = TextWidth(canvas, kGeTickLabel, ten);
                } else if (scaleAxis && IsVertical() && axis->GetCrossAtMax()) {
                    bs = TextWidth(canvas, kGeTickLabel, ten);
                }
                DrawText(canvas, kGeTickLabel, angle, 0, false, GraphAlign::Top, GraphAlign::Center, rotate, text,
                         c + es, tickTextOffset + bs);
                spanLabel(c, TextWidth(canvas, kGeTickLabel, QStringLiteral("100")));
            } else if (!lines.isEmpty()) {
                // A wrapped name's lines stand under each other, centred.
                const double h = TextHeight(canvas, kGeTickLabel, QStringLiteral("|"));
                // Angle and rotation are fixed here because WrapsNames admits only horizontal axes
                // whose labels are not turned.
                for (qsizetype k = 0; k < lines.size(); ++k)
                    DrawText(canvas, kGeTickLabel, 0, 0, false, GraphAlign::Top, GraphAlign::Center, false,
                             lines.at(k), c, tickTextOffset + k * h);
                spanLabel(c, along);
            } else {
                DrawText(canvas, kGeTickLabel, angle, 0, false, GraphAlign::Top, GraphAlign::Center, rotate, text, c,
                         tickTextOffset);
                spanLabel(c, IsVertical() ? (IsTickTextAcross() ? extent.height() : extent.width())
                                          : TextWidth(canvas, kGeTickLabel, text));
            }
        }
        if (!axis->IsContinuous() && categories && i < majorCount && !spans)
            secondLine = categories->GetPageLabel(i + static_cast<int>(Round(GetMin())));
        // The second line belongs to the labels: left out with them.
        if (!secondLine.isEmpty() && i < majorCount && ShowsTickText()) {
            m_secondLineSeen = true;
            // Years under month intervals are already few and are not thinned; page labels are
            // drawn on every major that leaves room for their width.
            if (i % secondEvery == 0 || timeIntervals)
                DrawText(canvas, kGeTickLabel, 0, 0, false, GraphAlign::Top, GraphAlign::Center, false, secondLine,
                         p + w / 2, secondLineOffset + 3);
        }
        if (axis->GetShowIntervalValues() && categories && i < majorCount && i < categories->GetCount()) {
            const double value = categories->GetValue(i, SeriesValue::Text, nullptr, true);
            // A value of zero is left out unless the axis asks for it. On scaled categories each
            // value is tried and fitted to its own width, while evenly spaced ones are thinned by
            // the width of the largest value.
            if ((value != 0 || axis->GetShowZeroIntervalValues()) && (scaled || i % a == 0)) {
                QString text = FormatValue(value);
                if (scaled)
                    text = FitText(canvas, kGeTickLabel, text, w, AreIntervalValuesAcross());
                DrawText(canvas, kGeTickLabel, angle, 0, false, GraphAlign::Top, GraphAlign::Center, rotate, text,
                         p + w / 2, valuesOffset);
                const QSize extent = TextExtent(canvas, kGeTickLabel, text);
                const double along = AreIntervalValuesAcross() ? extent.height() : extent.width();
                valuesFrom = std::min(valuesFrom, p + w / 2 - along / 2);
                valuesTo = std::max(valuesTo, p + w / 2 + along / 2);
            }
        }
    }
    // Both distances are zero or more, as the ranges start at the axis itself and are only
    // widened. Values count for the caption and labels for the title, since the two stand in
    // different rows.
    DrawIntervalCaption(canvas, -valuesFrom, valuesTo - length);
    DrawTitle(canvas, -labelsFrom, labelsTo - length);
}

void MxIntervalAxis::DrawIntervalCaption(QPainter& canvas, double before, double after)
{
    MxChartAxis* axis = GetChartAxis();
    const double length = GetLength();
    const QString caption = axis->GetIntervalSeriesCaption();
    if (axis->GetShowIntervalValues() && !caption.isEmpty()) {
        double y = GetIntervalValuesOffset(canvas);
        const QSizeF values = GetIntervalValueSize(canvas);
        if (!IsVertical() && axis->GetRotateTickText() && axis->GetIntervalValuesPos() == 1)
            y += values.height() / 2 - 3 * Scale();
        else if (!IsVertical() && !axis->GetRotateTickText())
            // Centred on the row of the values it names, not on the row's
            // top edge, where it would touch an axis title above it.
            y += values.height() / 2;
        const double gap = IsVertical() ? GetLabelGap() : GetTickTextGap();
        if (IsVertical()) {
            // A caption wider than the row is placed so that its outer edge meets the row's outer
            // edge and the excess runs towards the plot: 60 pixels over a row of 20 are centred at
            // -10 and reach from -40 to 20. A narrower one is centred on the row.
            const double width = TextWidth(canvas, kGeAxisLabel, caption);
            y += width > values.height() ? values.height() - width / 2 : values.height() / 2;
        }
        // Captions stand at the start only with a title position of Min; with a centred title they
        // go to the far end, as GetMargin assumes too.
        const bool atMin = axis->GetLabelPos() == AxisLabelPos::Min;
        DrawText(canvas, kGeAxisLabel, 0, 0, false, GraphAlign::Center,
                 atMin ? GraphAlign::Right : GraphAlign::Left, false, caption, atMin ? -gap - before : length + gap + after, y);
    }
}

void MxIntervalAxis::DrawTitle(QPainter& canvas, double before, double after)
{
    MxChartAxis* axis = GetChartAxis();
    const QString title = ShownTitle(canvas);
    if (title.isEmpty() || !axis->GetShowLabel())
        return;
    const QSizeF tick = GetTickTextSize(canvas);
    const double bar = TextHeight(canvas, kGeAxisLabel, QStringLiteral("|"));
    double y = GetTickTextOffset(canvas);
    switch (axis->GetLabelPos()) {
    case AxisLabelPos::Min: {
        // On a horizontal axis the title starts beyond the first label's overhang, on an upright
        // one only the gap and the raise count. Right alignment lets the text grow away from the
        // axis.
        const double x = IsVertical() ? -GetLabelGap() - m_titleRaise : -(GetTickTextGap() + before);
        y = ShowsTickText() ? y + tick.height() / 2 : y - bar / 2;
        DrawText(canvas, kGeAxisLabel, 0, 0, false, GraphAlign::Center, GraphAlign::Right, false, title, x, y);
        break;
    }
    case AxisLabelPos::Center:
        y = GetOuterExtent(canvas) + TextHeight(canvas, kGeTickLabel, QStringLiteral("|")) / 2.0;
        DrawText(canvas, kGeAxisLabel, -90, 0, false, GraphAlign::Center, GraphAlign::Center, IsVertical(), title,
                 GetLength() / 2, y);
        break;
    default: {
        double x = GetLength() + GetLabelGap();
        if (!IsVertical())
            x += after;
        else
            x += m_titleRaise + (m_titleRoom > 0 ? after : 0);
        // A title wider than the labels moves towards the plot, so that it does not reach further
        // out than they do. At 80 pixels over labels 50 wide this takes off 15 and the next step
        // adds 25: the title is centred at 10 and ends at 50, where the labels end.
        if (IsVertical())
            y -= std::max(TextWidth(canvas, kGeAxisLabel, title) - tick.height(), 0.0) / 2;
        if (ShowsTickText())
            y += tick.height() / 2;
        else if (IsVertical())
            y -= bar / 2;
        else
            y = GetAxisGap();
        // In a small picture a title wider than the labels under it keeps
        // outside the plot, over the texts at its edge (GetMargin keeps it
        // the room).
        if (IsVertical() && m_titleRoom > 0)
            y = std::max(y, GetAxisOffset(canvas) + AxisLineWidth() + TextWidth(canvas, kGeAxisLabel, title) / 2.0);
        DrawText(canvas, kGeAxisLabel, 0, 0, false, GraphAlign::Center, GraphAlign::Left, false, title, x, y);
        break;
    }
    }
}

void MxIntervalAxis::DrawGrid(QPainter& canvas)
{
    MxChartAxis* axis = GetChartAxis();
    if (!axis || !axis->HasValidRange() || !Layout())
        return;
    const double depth = GetPlotDepth();
    // Grid lines are drawn short of the frame by this much at both ends. A frame of 2 gives 1.4,
    // so over a depth of 200 a line runs from -1.4 to -198.6; negative y leads into the plot.
    const double h = 0.7 * GetPlotFrameWidth();
    const int step = axis->GetIntervalStep();
    if (axis->GetIntervalGrid() && axis->IsContinuous() && step > 0) {
        const double min = axis->GetMin();
        const double max = axis->GetMax();
        const int type = axis->GetTimeType();
        QDate date;
        // The first multiple of the step at or above the minimum: a minimum of 7 with step 5
        // starts at 10. A date axis whose time type has calendar steps replaces it below.
        double c = std::ceil(min / step) * step;
        if (axis->IsDateAxis()) {
            const QDate first = DateOfDayNumber(min);
            // Types 5 and 8 step by months from the first of the month, 6 by years from 1 January,
            // 4 and 7 by weeks from a Monday. Other types leave the date invalid and advance by
            // plain numbers. These starts may lie before the axis, which is why the loop tests
            // against the minimum before drawing.
            if (first.isValid() && (type == 5 || type == 8))
                date = QDate(first.year(), first.month(), 1);
            else if (first.isValid() && type == 6)
                date = QDate(first.year(), 1, 1);
            else if (type == 4 || type == 7) {
                MxSeries* categories = axis->GetCategoryMxSeries();
                const QDate start = categories ? DateOfDayNumber(categories->GetFirstStart()) : first;
                if (start.isValid())
                    date = start.addDays(1 - start.dayOfWeek());
            }
            if (date.isValid())
                c = DayNumberOf(date);
        }
        // The guard ends the loop after 100000 lines' worth of steps, also where a step is too
        // small to change a very large value.
        for (int guard = 0; c <= max && guard < 100000; ++guard) {
            if (c >= min) {
                const double p = ValueToPos(c);
                DrawLine(canvas, kGeIntervalGrid, p, 0, p, -depth);
            }
            if (date.isValid() && (type == 5 || type == 8))
                date = date.addMonths(step);
            else if (date.isValid() && type == 6)
                date = date.addYears(step);
            else if (date.isValid() && (type == 4 || type == 7))
                date = date.addDays(7 * step);
            // For calendar steps the position is taken anew from the date each time, because
            // months and years differ in length and a fixed number of days would drift.
            c = date.isValid() ? DayNumberOf(date) : c + step;
        }
    }
    if (!axis->GetMajorGrid())
        return;
    const int majorCount = axis->GetMajorCount();
    MxSeries* categories = axis->GetCategoryMxSeries();
    const bool scaled = axis->GetScaleCategories() && categories;
    // A continuous axis starts at major 1, as the line at its minimum would fall on the edge of
    // the plot. Categories start at 0, and where there is a frame the test on p below drops the
    // line that would touch it.
    for (int i = axis->IsContinuous() ? 1 : 0; i <= majorCount; ++i) {
        double p = majorCount > 0 ? i * GetLength() / majorCount : 0;
        // The closing bound has no category and keeps the evenly spaced position, which is the end
        // of the axis.
        if (scaled && i < categories->GetCount())
            p = ValueToPos(categories->GetValue(i, SeriesValue::Base, nullptr, true));
        else if (axis->IsDateAxis() && axis->GetTimeIntervals() && i < majorCount)
            p = ValueToPos(GetTimeIntervalStart(i));
        if (HasPlotFrame()) {
            if (p < GetLength() - h && (axis->IsContinuous() || p > h))
                DrawLine(canvas, kGeMajorGrid, p, -h, p, h - depth);
        } else {
            DrawLine(canvas, kGeMajorGrid, p, 0, p, -depth);
        }
    }
}
