/*
 * Draws the group plot: for each shown group a bar per chosen series, side by side, with optional
 * intervals, labels and legend. ShowGroupPlot settles the group range and the axis top, measures
 * the names to find the margins, then draws frame, bars and legend on those numbers. Slots count
 * from 1, and the shown ones run from First + 1 to Last. The chosen series travel as a bit set,
 * which NextSeriesValue empties bit by bit for one group. The clamped range and the recomputed
 * YMax are written back to the plot state, so they outlast the drawing.
 */
#include "confidence/GroupPlot.h"

#include <algorithm>
#include <cmath>

#include <QRect>

#include "confidence/Estimators.h"
#include "confidence/Functions.h"
#include "confidence/GrafUtil.h"
#include "confidence/PavrelEngine.h"
#include "confidence/PlotState.h"
#include "core/numerics/Round.h"

namespace pavrel {

namespace {

struct SeriesName
{
    int Bit;
    const char* Name;
    const char* NumberText;
};
// In bit order, the order NextSeriesValue hands the series out, so the legend lists them as the
// bars stand from left to right.
constexpr SeriesName kSeriesNames[] = {
    {SeriesArithmetic, "Arithmetic mean", "number = sample size"},
    {SeriesPennington, "Pennington's estimator", "number= M (# Obs > 0 or cut)"},
    {SeriesAritBoot, "Arithmetic Bootstrap", "number= bootstrap runs"},
    {SeriesPennBoot, "Pennington Bootstrap", "number= bootstrap runs"},
};

// How the names of the shown groups stand under the axis: on one row, on
// two alternate rows, or turned to read upwards; every Step-th group named.
enum class NameRows { One, Two, Turned };
struct NameLayout
{
    NameRows Rows = NameRows::One;
    int Step = 1;
    int Widest = 0;
};

// Horizontal names stay on one row while each fits its slot, go to two
// alternate rows while each fits two slots, and are turned when they do not
// (or "Vertical X-Legend" asks for it); turned names never stand closer
// than a line's height.
NameLayout LayOutGroupNames(const TGrafUtil& g, SampleStore& s, const GroupPlotOptions& o, double share)
{
    constexpr int kGap = 6;
    const int groups = o.Last - o.First;
    NameLayout names;
    for (int slot = o.First + 1; slot <= o.Last; ++slot)
        names.Widest = std::max(names.Widest, g.TextWidth(s.GroupNames.Get(slot)));
    if (!o.VerticalNames) {
        // Up to 17 groups each is named, from 18 every second, from 36 every third. With 20 groups
        // of 35 pixels Step is 2 and the room 70: names up to 64 pixels wide stay on one row, up
        // to 134 go on two.
        names.Step = groups / 18 + 1;
        const double room = names.Step * share;
        if (names.Widest + kGap <= room)
            return names;
        if (names.Widest + kGap <= 2 * room) {
            names.Rows = NameRows::Two;
            return names;
        }
    }
    names.Rows = NameRows::Turned;
    // A turned name takes a line's height across. With 50 groups of 5 pixels and a line height of
    // 15 the group count asks for 2 and the width for ceil(17 / 5) = 4, so every fourth is named.
    // Share counts as at least 1, which keeps the divisor away from zero on a crowded plot.
    names.Step = std::max(groups / 36 + 1, static_cast<int>(std::ceil((g.LineHeight() + 2) / std::max(share, 1.0))));
    return names;
}

}  // namespace

int SetSeriesFlags(const GroupPlotOptions& o)
{
    return (o.Arithmetic ? SeriesArithmetic : 0) | (o.Pennington ? SeriesPennington : 0)
           | (o.AritBoot ? SeriesAritBoot : 0) | (o.PennBoot ? SeriesPennBoot : 0);
}

// Takes the lowest bit still set and clears it even when that bootstrap has not run, so an absent
// series still uses up its place beside the others. The caller learns which series it got by
// comparing flags before and after. With none of the four bits left the result is not Present.
SeriesValue NextSeriesValue(PavrelEngine& engine, int slot, int& flags)
{
    GroupStatistics& st = engine.Statistics();
    SeriesValue v;
    // The arithmetic and Pennington intervals share this t, taken from the group's full N and not
    // from NAboveCut. MaxOfMeans does the same, so the computed axis top fits both.
    const double t = TValue95(st.N.Get(slot) - 1);
    for (int bit : {SeriesArithmetic, SeriesPennington, SeriesAritBoot, SeriesPennBoot}) {
        if (!(flags & bit))
            continue;
        flags &= ~bit;
        switch (bit) {
        case SeriesArithmetic:
            v = {true, 3, st.Mean.Get(slot), st.SE.Get(slot),
                 st.Mean.Get(slot) - t * st.SE.Get(slot), st.Mean.Get(slot) + t * st.SE.Get(slot),
                 static_cast<double>(st.N.Get(slot))};
            break;
        case SeriesPennington:
            v = {true, 8, st.PennMean.Get(slot), st.PennSE.Get(slot),
                 st.PennMean.Get(slot) - t * st.PennSE.Get(slot),
                 st.PennMean.Get(slot) + t * st.PennSE.Get(slot),
                 static_cast<double>(st.NAboveCut.Get(slot))};
            break;
        case SeriesAritBoot:
            v = {st.AritBootDone.Get(slot), 1, st.BootMean.Get(slot), st.BootSE.Get(slot),
                 st.BootLower.Get(slot), st.BootUpper.Get(slot),
                 static_cast<double>(engine.Settings().BootRuns)};
            break;
        default:
            v = {st.PennBootDone.Get(slot), 6, st.PennBootMean.Get(slot), st.PennBootSE.Get(slot),
                 st.PennBootLower.Get(slot), st.PennBootUpper.Get(slot),
                 static_cast<double>(engine.Settings().BootRuns)};
            break;
        }
        return v;
    }
    return v;
}

// The result is never negative, as max starts at 0. A NaN mean is passed over, because std::max
// keeps its first argument when the comparison fails, and a NaN SE leaves the bare mean.
double MaxOfMeans(PavrelEngine& engine, bool pennington, bool intervals, int first, int last)
{
    GroupStatistics& st = engine.Statistics();
    double max = 0;
    for (int slot = first + 1; slot <= last; ++slot) {
        const double mean = pennington ? st.PennMean.Get(slot) : st.Mean.Get(slot);
        const double se = pennington ? st.PennSE.Get(slot) : st.SE.Get(slot);
        double top = mean;
        if (intervals && mean > 0 && se > 0)
            top += TValue95(st.N.Get(slot) - 1) * se;
        max = std::max(max, top);
    }
    return max;
}

// For small values AxisTopOf adds the one back: 8 is kept as 7 and Trunc(7 + 1) gives the top 8,
// while 0.5 stays and gives 1. Clearing RecomputeY keeps ShowGroupPlot from replacing the value
// with the computed maximum.
void SetUserYMax(GroupPlotOptions& options, double v)
{
    options.YMax = v >= 1 ? v - 1 : v;
    options.RecomputeY = false;
}

void ShowGroupPlot(TGrafUtil& g, PavrelEngine& engine, PlotState& state)
{
    SampleStore& s = engine.Sample();
    GroupPlotOptions& o = state.Group;
    // Leaves before ClearPlot, so without rows the picture stays as it was.
    if (s.RowCount < 1)
        return;
    // Last goes first, because First is held below it. At least one group is then shown and share
    // has no zero divisor. First 7 and Last 5 with 3 groups become 2 and 3, which shows slot 3.
    o.Last = std::clamp(o.Last, 1, std::max(1, s.GroupCount));
    o.First = std::clamp(o.First, 0, o.Last - 1);
    const int flags = SetSeriesFlags(o);
    const int e = CountEstimators(flags);

    // The arithmetic means count even when that series is off. The result stays in YMax, so later
    // drawings keep the axis until RecomputeY is set again.
    if (o.RecomputeY) {
        o.YMax = MaxOfMeans(engine, false, o.Intervals, o.First, o.Last);
        if (o.Pennington)
            o.YMax = std::max(o.YMax, MaxOfMeans(engine, true, o.Intervals, o.First, o.Last));
        o.RecomputeY = false;
    }
    const AxisTop top = AxisTopOf(o.YMax, false);

    // Frame and axes.
    g.ClearPlot();
    g.SetTextAlign(1, 3);
    // The font is set before measuring: line height, text widths and so the margins below depend
    // on it.
    g.SetPlotFont(state.PlotFont, false);
    g.SetPenStyle(0, 0);
    g.SetDrawColour(4);
    const int lh = g.LineHeight();
    const int w = g.PlotWidth(), h = g.PlotHeight();
    const int left = std::max(80, g.TextWidth(s.GroupLabel));
    const int axisEnd = w - (80 + o.RightMargin);
    const int topY = 2 * lh + 40;
    const int groups = o.Last - o.First;
    const double share = static_cast<double>(axisEnd - left) / groups;
    const NameLayout names = LayOutGroupNames(g, s, o, share);
    const int bottomMargin = names.Rows == NameRows::Turned ? std::max(40, names.Widest + 40)
                             : names.Rows == NameRows::Two  ? 3 * lh
                                                            : 2 * lh;
    // The legend takes a line per series and one spare. With a height of 600, a line height of 15,
    // two name rows and two series the axis lies at 600 - 45 - 45 = 510.
    const int axisY = h - bottomMargin - (o.PlotLegend ? (e + 1) * lh : lh);
    const double ppu = static_cast<double>(axisY - topY) / top.Top;

    g.DrawLine(left, axisY, axisEnd, axisY);
    for (int i = 0; i <= groups; ++i) {
        const int x = left + RoundInt(i * share);
        g.DrawLine(x, axisY, x, axisY + 5);
        if ((o.Grid || o.VerticalGrid) && i > 0) {
            g.SetDrawColour(2);
            g.DrawLine(x, axisY, x, topY);
            g.SetDrawColour(4);
        }
        if (i < groups && i % names.Step == 0) {
            g.DrawLine(x, axisY, x, axisY + 10);
            const int centre = left + RoundInt((i + 0.5) * share);
            const QString name = s.GroupNames.Get(o.First + 1 + i);
            if (names.Rows == NameRows::Turned) {
                g.SetTextAlign(2, 1);
                g.DrawText(centre, axisY + 12, name, true);
            } else {
                g.SetTextAlign(1, 3);
                // Rows alternate over the named groups, not over all: with Step 2, i = 0, 2, 4 go
                // to rows 0, 1, 0.
                const int row = names.Rows == NameRows::Two ? (i / names.Step) % 2 : 0;
                g.DrawText(centre, axisY + 12 + row * lh, name);
            }
        }
    }
    if (o.GroupLegend) {
        g.SetTextAlign(2, 3);
        g.DrawText(left - 10, axisY + 12, s.GroupLabel);
    }
    g.DrawLine(left, axisY, left, topY);
    g.DrawYAxisTitle(s, left, topY, engine.Settings().YLabelCode, false);
    g.DrawAxisTicks(left, axisEnd, topY, false, o.Grid, 5, 1, top.Ticks, ppu, top.ValueStep, 0,
                    axisY);

    // Title.
    g.SetTextAlign(1, 3);
    g.DrawText((w - o.RightMargin) / 2, g.TextHeight(s.Header) * 2, s.Header);

    // The series of every shown group, one slot each.
    if (e > 0) {
        const QRect plot(QPoint(left, topY), QPoint(axisEnd, axisY));
        const double slotWidth = share / e;
        // Set once a shown group has a value for that bootstrap; the legend leaves out a bootstrap
        // that has none.
        bool bootstrapDrawn[2] = {false, false};
        for (int slot = o.First + 1; slot <= o.Last; ++slot) {
            // A copy, since NextSeriesValue uses it up, while the next group and the legend need
            // flags whole.
            int work = flags;
            for (int k = 0; k < e; ++k) {
                const int before = work;
                const SeriesValue v = NextSeriesValue(engine, slot, work);
                const int bit = before & ~work;
                // k counts absent series too. With left 80, a share of 60 and two series, the
                // second slot of the first group runs from 110 to 140.
                const double x1d = left + (slot - o.First - 1) * share + k * slotWidth;
                const int x1 = RoundInt(x1d), x2 = RoundInt(x1d + slotWidth);
                if (!v.Present || !std::isfinite(v.Value))
                    continue;
                if (bit == SeriesAritBoot)
                    bootstrapDrawn[0] = true;
                if (bit == SeriesPennBoot)
                    bootstrapDrawn[1] = true;
                g.SetBrush(0, v.Colour);
                g.SetDrawColour(4);
                // A box or interval above the axis top (a Pennington mean the
                // top was not taken from, a lower highest Y value) ends there.
                g.SetClip(plot);
                int y = axisY - RoundInt(std::max(0.0, v.Value) * ppu);
                if (o.Box) {
                    const double spread = std::isfinite(v.Spread) ? v.Spread : 0;
                    g.DrawCentredBox(x1, x2, spread, spread, ppu, 1, slotWidth, axisY, y);
                } else {
                    g.DrawBox(x1, y, x2 - 1, axisY);
                }
                // Where no interval is drawn the labels are dropped too, as they stand on its
                // upper end. The clip has to go before leaving, or it would still hold for lines
                // and boxes drawn later.
                if (!(o.Intervals && v.NumberLabel > 0 && v.Value > 0)
                    || !std::isfinite(v.Lower) || !std::isfinite(v.Upper)) {
                    g.SetClip(QRect());
                    continue;
                }
                g.SetDrawColour(5);
                const int centre = RoundInt((x1 + x2) / 2.0);
                const int half = RoundInt(0.2 * slotWidth);
                const int upperY = axisY - RoundInt(v.Upper * ppu);
                const int lowerY = std::min(axisY, axisY - RoundInt(v.Lower * ppu));
                g.DrawLine(centre, upperY, centre, lowerY);
                g.DrawLine(centre - half, upperY, centre + half + 1, upperY);
                if (lowerY < axisY)
                    g.DrawLine(centre - half, lowerY, centre + half + 1, lowerY);
                g.SetClip(QRect());
                g.SetTextAlign(1, 4);
                if (o.NumberLabels) {
                    const QString label = QString::number(Round(v.NumberLabel));
                    g.DrawText(centre, upperY - 2, label, g.TextWidth(label) > slotWidth);
                }
                // Mean and SE stand above the number, a line each.
                if (o.StatLabels) {
                    // With a line height of 15 and the interval ending at 200, the number stands
                    // at 198, the SE at 183 and the mean at 168. Without numbers the other two
                    // move down a line.
                    const int decimals = v.Value >= 10 ? 0 : 1;
                    const int numberRow = o.NumberLabels ? lh : 0;
                    g.DrawText(centre, upperY - 2 - numberRow - lh, FormatNumber(0, decimals, v.Value));
                    g.DrawText(centre, upperY - 2 - numberRow,
                               FormatNumber(0, v.Spread >= 10 ? 0 : 1, v.Spread));
                }
                g.SetDrawColour(4);
            }
        }

        if (o.PlotLegend) {
            int line = 0;
            for (const SeriesName& series : kSeriesNames) {
                if (!(flags & series.Bit))
                    continue;
                const bool boot = series.Bit == SeriesAritBoot || series.Bit == SeriesPennBoot;
                if (boot && !bootstrapDrawn[series.Bit == SeriesPennBoot ? 1 : 0])
                    continue;
                // These repeat the colours NextSeriesValue gives the bars; change both together.
                const int colour = series.Bit == SeriesArithmetic   ? 3
                                   : series.Bit == SeriesPennington ? 8
                                   : series.Bit == SeriesAritBoot   ? 1
                                                                    : 6;
                QString number;
                if (o.NumberLabels)
                    number = (o.StatLabels ? QStringLiteral(" 3'rd ") : QString())
                             + QLatin1String(series.NumberText);
                g.DrawLegendTexts(left + 20, axisY + bottomMargin + line * lh, colour, boot,
                                  !number.isEmpty(), engine.Settings().Confidence,
                                  QStringLiteral("SE"), QLatin1String(series.Name), number);
                ++line;
            }
        }
        if (!o.VerticalNames && o.Intervals && o.StatLabels && o.NumberLabels) {
            g.SetTextAlign(0, 3);
            g.DrawText(left + 5, 70, QStringLiteral("Top number = mean, 2'nd = SE"));
        }
    }
    g.SetPixel(w - 1, h - 1, 6);
}

}  // namespace pavrel
