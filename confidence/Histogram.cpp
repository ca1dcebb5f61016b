/*
 * Draws a histogram in one of six views, told apart by kind: bootstrap estimates (1), log values
 * (2), frequencies (3, 5) and class means (4, 6). CountView fills a ViewData with the class
 * figures; DrawHistogram derives the scales from it and draws axes, titles, bars, percentile or
 * cut lines and the statistics panel. The engine's HistogramClasses is shared working state whose
 * range each counting overwrites, so class start and width are read only afterwards. Options that
 * do not suit the view are switched off in the plot state itself.
 */
#include "confidence/Histogram.h"

#include <algorithm>
#include <cmath>

#include "confidence/Bootstrap.h"
#include "confidence/Estimators.h"
#include "confidence/Frequencies.h"
#include "confidence/Functions.h"
#include "confidence/GrafUtil.h"
#include "confidence/PavrelEngine.h"
#include "confidence/PlotState.h"
#include "core/numerics/Round.h"

namespace pavrel {

namespace {

QString Three(double x)
{
    return std::isfinite(x) ? FormatNumber(0, 3, x) : QStringLiteral("?");
}

// The values a view draws, counted into classes over its range.
struct ViewData
{
    std::array<double, kMaxClasses> Values{};  // class sum, mean or count
    std::array<double, kMaxClasses> Spread{};  // class SE (means), else row variable
    std::array<std::int32_t, kMaxClasses> Counts{};
    int N = 0;       // values shown
    bool Means = false;
    // Over the whole view, not per class; for bootstrap estimates SE holds BootSDValue.
    double Mean = 0, SE = 0;
};

// Besides its result it leaves the range, and outside kind 1 the class figures too, in the
// engine's histogram. Kind 1 ignores slot and reads the bootstrap estimates; the other kinds read
// the work arrays, which must already hold the values to show.
ViewData CountView(PavrelEngine& engine, int kind, int slot)
{
    HistogramClasses& h = engine.Histogram();
    BootstrapResults& b = engine.Bootstrap();
    WorkArrays& w = engine.Work();
    GroupStatistics& st = engine.Statistics();
    ViewData d;
    if (kind == 1) {
        d.N = static_cast<int>(b.BootEstimates.size());
        h.ClassStart = b.EstMin;
        h.ClassEnd = b.EstMax;
        d.Values = CountClassValues(h, 1, d.N, b.BootEstimates.data());
        // Values are whole counts here, and the copy lets the number and percent labels read
        // Counts in every view. Spread stays 0.
        for (int k = 0; k < kMaxClasses; ++k)
            d.Counts[k] = static_cast<std::int32_t>(d.Values[k]);
        d.Mean = b.BootMeanValue;
        d.SE = b.BootSDValue;
        return d;
    }
    const int n = w.Work1.Count();
    int first = 1;
    if (kind == 2) {
        // Values before FirstPositive have no part in the log view: of 50 values with
        // FirstPositive 11, the 40 from 11 to 50 are counted.
        first = h.FirstPositive;
        d.Mean = h.LogValuesMean;
        d.SE = h.LogValuesSE;
    } else {
        d.Mean = st.Mean.Get(slot);
        d.SE = st.SE.Get(slot);
    }
    d.N = n - first + 1;
    h.ClassStart = b.ObsMin;
    h.ClassEnd = b.ObsMax;
    d.Means = kind == 4 || kind == 6;
    const double* classBy = w.Work1.GetSpan(n);
    // For means Work1 chooses the class and Work2 gives the value averaged in it; otherwise Work1
    // serves as both.
    const double* values = d.Means ? w.Work2.GetSpan(n) : classBy;
    const double* rows = w.Work3.GetSpan(n);
    // Counting sets the group's Sum to the sum of the class means; keep the
    // group's own for everything else.
    const double sum = st.Sum.Get(slot);
    CountFrequencies(engine, slot, first, n, d.Means, !d.Means, rows, values, classBy);
    st.Sum.Put(slot, sum);
    for (int k = 0; k < kMaxClasses; ++k) {
        d.Values[k] = h.ClassSum[k];
        d.Spread[k] = h.ClassSE[k];
        d.Counts[k] = h.ClassCount[k];
    }
    return d;
}

}  // namespace

// Below 1 the width gets one decimal more than its first significant digit needs: 0.5 and 0.1 give
// 2, 0.05 gives 3. From 1 up a whole width needs none and 2.5 gets 1. The 1e-12 keeps a logarithm
// that lands a hair above a whole number from adding a decimal. Zero, negative and NaN widths give
// 0 before a logarithm is taken.
int ClassLabelDecimals(double width)
{
    if (width >= 1)
        return width == std::trunc(width) ? 0 : 1;
    if (!(width > 0))
        return 0;
    return static_cast<int>(std::ceil(-std::log10(width) - 1e-12)) + 1;
}

// Longer labels are set further apart: 20 classes without decimals are labelled at every third
// bound (2 + 1), with 3 decimals at every fifth (2 + 3). Below 16 classes each bound has its
// label.
int ClassLabelStep(int classes, int decimals)
{
    return classes < 16 ? 1 : classes / 10 + std::max(decimals, 1);
}

// The label comes from PendingYLabelCode, as in the axis titles of DrawHistogram, so they agree.
// For kind 1 the estimator named is that of the last bootstrap run.
QString HistogramViewTitle(PavrelEngine& engine, int kind, int slot)
{
    SampleStore& s = engine.Sample();
    const QString yLabel = YLabelText(s, engine.Settings().PendingYLabelCode);
    const QString group = s.GroupNames.Get(slot);
    switch (kind) {
    case 1:
        return QString::number(engine.Bootstrap().BootEstimates.size())
               + QStringLiteral(" Bootstrap runs of ")
               + (engine.Bootstrap().LastRunPennington ? QStringLiteral("Pennington's Estimator")
                                                       : QStringLiteral("Mean ") + yLabel)
               + QStringLiteral(" (") + group + QStringLiteral(")");
    case 2:
        return QStringLiteral("Log transformed ") + yLabel + QStringLiteral(" frequencies (")
               + group + QStringLiteral(") ");
    case 3: return yLabel + QStringLiteral(" frequencies (") + group + QStringLiteral(")");
    case 4: return s.XLabel2 + QStringLiteral(" distribution of ") + group;
    case 5: return s.XLabel2 + QStringLiteral(" distribution of ") + s.XLabel1;
    default:
        return QStringLiteral(" distribution of ") + group + QStringLiteral(" by ") + s.XLabel1;
    }
}

double MaxOfClassMeans(PavrelEngine& engine, const double* values, bool box, bool intervals)
{
    HistogramClasses& h = engine.Histogram();
    double max = 0;
    for (int k = 0; k < std::clamp(h.NClasses, 0, kMaxClasses); ++k) {
        double top = values[k];
        const double se = h.ClassSE[k];
        if (values[k] > 0 && se > 0) {
            if (intervals)
                top += TValue95(h.ClassCount[k] - 1) * se;
            else if (box)
                top += se;
        }
        max = std::max(max, top);
    }
    return max;
}

void DrawHistogram(TGrafUtil& g, PavrelEngine& engine, PlotState& state, int kind, int slot)
{
    SampleStore& s = engine.Sample();
    GroupStatistics& st = engine.Statistics();
    HistogramClasses& h = engine.Histogram();
    BootstrapResults& b = engine.Bootstrap();
    HistogramOptions& o = state.Histogram;
    const bool boot = kind == 1 && b.BootstrapRun;
    state.InfoText.clear();

    ViewData d = CountView(engine, kind, slot);
    // Too few values for a histogram: the old picture stays, with InfoText already emptied.
    if (d.N < 2)
        return;
    // In a count view Spread holds no SE to draw, and classes narrower than 1 get no box. The
    // options are changed in the plot state, so they stay off for later drawings.
    if (!d.Means)
        o.Intervals = false, o.Box = false;
    else if (h.ClassWidth < 1)
        o.Box = false;

    // Y maximum and the total the relative scale refers to.
    const int classes = std::clamp(h.NClasses, 1, kMaxClasses);
    // MaxOfClassMeans takes its SEs from ClassSE, so they are put there first.
    if (d.Means)
        for (int k = 0; k < classes; ++k)
            h.ClassSE[k] = d.Spread[k];
    double max = d.Means ? MaxOfClassMeans(engine, d.Values.data(), o.Box, o.Intervals) : 0;
    if (!d.Means)
        for (int k = 0; k < classes; ++k)
            max = std::max(max, d.Values[k]);
    double total = 0;
    if (d.Means)
        for (int k = 0; k < classes; ++k)
            total += d.Values[k];
    else
        total = d.N;
    // Keeps the percentages from dividing by zero when the class means add up to 0.
    if (total == 0)
        total = 1;
    if (o.Relative)
        max = max / total * 100;
    AxisTop top = AxisTopOf(max, true);
    // Rounding up can pass 100 percent. The cap has to come before ppu, which is taken from the
    // top.
    if (o.Relative && top.Top > 100)
        top.Top = 100;

    // Frame.
    g.ClearPlot();
    g.SetPlotFont(state.PlotFont, false);
    g.SetPenStyle(0, 0);
    g.SetDrawColour(4);
    const int lh = g.LineHeight();
    const int w = g.PlotWidth(), hgt = g.PlotHeight();
    const int left = 60;
    const int right = w - (180 + o.RightMargin);
    const int topY = (o.Relative ? 6 : 5) * lh;
    const int axisY = hgt - 100;
    const double width = h.ClassWidth;
    // One class width stays empty at either end. Classes from 10 to 50 of width 10 give an axis
    // from 0 to 60; over 600 pixels that is 10 per unit, and the value 20 lies at 60 + 200 = 260.
    const double axisStart = h.ClassStart - width;
    const double span = (h.ClassEnd + width) - axisStart;
    // Without a span every finite value falls on left, and nothing is divided by zero.
    const double xScale = span > 0 ? (right - left) / span : 0;
    auto xOf = [&](double v) { return left + RoundInt((v - axisStart) * xScale); };
    const double ppu = static_cast<double>(axisY - topY) / std::max(1, top.Top);

    g.DrawLine(left, axisY, right, axisY);
    const int decimals = ClassLabelDecimals(width);
    const int step = ClassLabelStep(classes, decimals);
    int lastLabelled = left;
    for (int c = 0; c <= classes; ++c) {
        const double bound = h.ClassStart + c * width;
        const int x = xOf(bound);
        if (c % step == 0) {
            g.DrawLine(x, axisY, x, axisY + 10);
            g.SetTextAlign(1, 3);
            g.DrawText(x, axisY + 12, FormatNumber(0, decimals, bound));
            lastLabelled = x;
        } else {
            g.DrawLine(x, axisY, x, axisY + 5);
        }
    }
    // The one upright grid line stands at the last labelled bound, not at each tick.
    if (o.Grid) {
        g.SetDrawColour(2);
        g.DrawLine(lastLabelled, axisY, lastLabelled, topY);
        g.SetDrawColour(4);
    }
    const QString yLabel = YLabelText(s, engine.Settings().PendingYLabelCode);
    QString xTitle;
    switch (kind) {
    case 1: xTitle = QStringLiteral("Mean ") + yLabel; break;
    case 2: xTitle = QStringLiteral("Ln(") + yLabel + QStringLiteral(")"); break;
    case 3: xTitle = yLabel; break;
    case 4:
    case 5: xTitle = s.XLabel2; break;
    default: xTitle = s.XLabel1; break;
    }
    g.SetTextAlign(0, 1);
    g.DrawText(right + 5, axisY, xTitle);
    g.SetTextAlign(1, 3);
    g.DrawText((left + right) / 2, axisY + 12 + lh,
               QStringLiteral("(") + (kind == 4 || kind == 5 ? s.XLabel2 : QStringLiteral("X-Class"))
                   + QStringLiteral(" Interval = ") + FormatNumber(0, decimals, width)
                   + QStringLiteral(", # = ") + QString::number(classes) + QStringLiteral(")"));
    g.DrawLine(left, axisY, left, topY);
    g.DrawAxisTicks(left, right, topY, false, o.Grid, 5, 1, top.Ticks, ppu, top.ValueStep, 0,
                    axisY);
    g.DrawYAxisTitle(s, left, topY, d.Means ? engine.Settings().PendingYLabelCode
                                            : QStringLiteral("F"),
                     o.Relative);

    // Titles.
    g.SetTextAlign(1, 3);
    const int centre = (left + right) / 2;
    g.DrawText(centre, lh, s.Header);
    g.DrawText(centre, 2 * lh, HistogramViewTitle(engine, kind, slot));
    if (kind != 1)
        g.DrawText(centre, 3 * lh, QStringLiteral("(# OBS. = %1)").arg(d.N));
    if (!o.MeanLabels && !o.Intervals && o.Relative)
        g.DrawText(centre, 4 * lh,
                   QStringLiteral("(highest ")
                       + (d.Means ? QStringLiteral("mean catch ") : QStringLiteral("frequency "))
                       + QStringLiteral(" = ") + QString::number(Round(max)) + QStringLiteral(")"));

    // Bars, intervals and labels.
    for (int k = 0; k < classes; ++k) {
        const int x1 = xOf(h.ClassStart + k * width);
        const int x2 = xOf(h.ClassStart + (k + 1) * width);
        double value = d.Values[k];
        if (o.Relative)
            value = value / total * 100;
        int y = axisY - RoundInt(std::max(0.0, value) * ppu);
        g.SetBrush(0, 3);
        g.SetDrawColour(4);
        if (value > 0) {
            if (o.Box) {
                y = axisY - RoundInt(value * ppu);
                const double se = d.Spread[k];
                g.DrawCentredBox(x1, x2, se, se, ppu, 1, x2 - x1, axisY, y);
            } else {
                g.DrawBox(x1, y, x2 - 1, axisY);
            }
        }
        // Set only after the box, because DrawCentredBox takes y by reference and may move it.
        int labelY = y - 2;
        const int mid = RoundInt((x1 + x2) / 2.0);
        if (o.Intervals && d.Spread[k] > 0 && std::isfinite(d.Spread[k])) {
            const double t = TValue95(d.Counts[k] - 1);
            const int upper = axisY - RoundInt((value + t * d.Spread[k]) * ppu);
            const int lower = std::min(axisY, axisY - RoundInt((value - t * d.Spread[k]) * ppu));
            const int half = RoundInt(0.2 * (x2 - x1));
            g.SetDrawColour(5);
            g.DrawLine(mid, upper, mid, lower);
            g.DrawLine(mid - half, upper, mid + half + 1, upper);
            g.DrawLine(mid - half, lower, mid + half + 1, lower);
            g.SetDrawColour(4);
            labelY = upper - 2;
        }
        g.SetTextAlign(1, 4);
        // One of the three at most: percent before number before outlier. The outlier label is the
        // row variable kept in Spread for a class that holds a single value. For bootstrap
        // estimates Spread is 0, and a label of 0 is not drawn.
        QString label;
        if (o.PercentLabels)
            label = FormatNumber(0, 1, PercentOf(d.Counts[k], d.Means ? d.N : total));
        else if (o.NumberLabels)
            label = QString::number(d.Counts[k]);
        else if (o.Outliers && d.Counts[k] == 1 && !d.Means)
            label = QString::number(Round(d.Spread[k]));
        if (!label.isEmpty() && label != QLatin1String("0")) {
            g.DrawText(mid, labelY, label, g.TextWidth(label) > x2 - x1);
            labelY -= lh;
        }
        // The labels stack upwards from the bar or interval: number or percent, then SE or CV,
        // then mean. A missing one leaves no gap, as labelY moves only after a text is drawn. The
        // means stay absolute on the relative scale.
        if (d.Means && d.Counts[k] > 0) {
            if (o.SpreadLabels) {
                g.DrawText(mid, labelY,
                           o.CVDisplay
                               ? FormatNumber(0, 2, CVFromSE(d.Counts[k], d.Values[k], d.Spread[k]))
                               : FormatNumber(0, 1, d.Spread[k]));
                labelY -= lh;
            }
            if (o.MeanLabels)
                g.DrawText(mid, labelY, FormatNumber(0, 1, d.Values[k]));
        }
    }

    // Bootstrap percentiles.
    if (boot) {
        g.SetPenStyle(1, 0);
        g.SetDrawColour(5);
        g.SetTextAlign(1, 4);
        // With BootP at 2.5 the three lines are labelled 2.5, 50 and 97.5 percent.
        const double p = b.BootP;
        const std::pair<double, QString> lines[] = {
            {b.BootLowerValue, FormatNumber(4, 1, p) + QStringLiteral("%")},
            {b.BootMedianValue, QStringLiteral("50%")},
            {b.BootUpperValue, FormatNumber(4, 1, 100 - p) + QStringLiteral("%")},
        };
        for (const auto& [value, text] : lines) {
            const int x = xOf(value);
            g.DrawLine(x, axisY, x, topY);
            g.DrawText(x, topY - 2, text);
        }
        g.SetPenStyle(0, 0);
        g.SetDrawColour(4);
    }

    // The delta view's rules of thumb and cut level.
    if (kind == 2 && h.LogCutControls) {
        const double lnCut = ClampedLn(st.Cut.Get(slot));
        // A cut at or left of the axis start drops the two thumb rules as well.
        if (lnCut > axisStart) {
            // Each line's labels on a row of their own, beside the line.
            auto rule = [&](double at, int colour, const QString& text, bool dotted, int row) {
                if (!(at > axisStart))
                    return;
                const int x = xOf(at);
                g.SetPenStyle(dotted ? 1 : 0, 0);
                g.SetDrawColour(colour);
                g.DrawLine(x, axisY, x, topY);
                g.SetTextAlign(0, 3);
                // Row 0 uses the first two text lines below topY, row 1 the next two and row 2 the
                // two after, so the labels of lines standing close together do not cover each
                // other.
                g.DrawText(x + 3, topY + 2 * row * lh, FormatNumber(5, 2, at));
                g.DrawText(x + 3, topY + (2 * row + 1) * lh, text);
            };
            rule(RuleOneCut(h.LogValuesMean, b.ObsMax, b.ObsMin), 5,
                 QStringLiteral("Thumb rule 1"), false, 0);
            // The logarithm brings the result of RuleTwoCut onto this axis, while RuleOneCut is
            // placed as it comes.
            if (state.DeltaCommand)
                rule(ClampedLn(RuleTwoCut(st.Mean.Get(slot), engine.Settings().Rule2Percent,
                                          b.ObsMin)),
                     7, QStringLiteral("Thumb rule 2"), false, 1);
            rule(lnCut, 5, QStringLiteral("Cut level"), true, 2);
            g.SetPenStyle(0, 0);
            g.SetDrawColour(4);
        }
    }

    // Statistics panel.
    if (o.Panel) {
        const int x = w - 175;
        int y = topY;
        // Moves y down a line per call, so the order of the calls is the order in the panel.
        auto entry = [&](const QString& label, const QString& value) {
            g.DrawLegendEntry(x, y, label, false, lh, 0, 110, QString(), value);
            y += lh;
        };
        if (kind == 2)
            entry(QStringLiteral("Delta distribution:"), QString());
        if (!d.Means) {
            const double lo = kind == 1 ? b.EstMin : b.ObsMin;
            const double hi = kind == 1 ? b.EstMax : b.ObsMax;
            entry(QStringLiteral("X-max"), Three(hi));
            entry(QStringLiteral("X-min"), Three(lo));
            entry(QStringLiteral("Range"), Three(hi - lo));
        }
        if (kind != 1) {
            if (d.Means)
                entry(QStringLiteral("Overall:"), QString());
            entry(QStringLiteral("Mean"), Three(d.Mean));
            // The SE of a mean is SD / sqrt(N), turned around here: an SE of 0.4 over 25 values
            // gives an SD of 2.
            entry(QStringLiteral("SD"), Three(std::sqrt(static_cast<double>(d.N)) * d.SE));
            entry(QStringLiteral("SE mean"), Three(d.SE));
        }
        if (kind == 2) {
            g.SetDrawColour(5);
            const int m = st.NAboveCut.Get(slot);
            const double cut = st.Cut.Get(slot);
            const int cutDecimals =
                std::clamp(2 - static_cast<int>(std::trunc(std::log10(cut))), 0, 2);
            entry(QStringLiteral("Pennington estimator:"), QString());
            entry(QStringLiteral("S\u00B2 (Ln(X))"), Three(st.LogVar.Get(slot)));
            entry(QStringLiteral("M (#X>") + FormatNumber(0, cutDecimals, cut)
                      + QStringLiteral(")"),
                  QString::number(m));
            // With fewer than two values above the cut Gm is not evaluated.
            entry(QStringLiteral("Gm(S\u00B2/2)"),
                  m < 2 ? QStringLiteral("?") : Three(PenningtonGm(m, st.LogVar.Get(slot) / 2)));
            entry(QStringLiteral("C (meanX)"), Three(st.PennMean.Get(slot)));
            entry(QStringLiteral("SE(C)"), Three(st.PennSE.Get(slot)));
            entry(QStringLiteral("Ln(cut)"), Three(ClampedLn(cut)));
            g.SetDrawColour(4);
        }
        if (boot) {
            const double p = b.BootP;
            entry(QStringLiteral("P ") + FormatNumber(0, 1, p) + QStringLiteral(" %"),
                  Three(b.BootLowerValue));
            entry(QStringLiteral("P 50.0 %"), Three(b.BootMedianValue));
            entry(QStringLiteral("P ") + FormatNumber(0, 1, 100 - p) + QStringLiteral(" %"),
                  Three(b.BootUpperValue));
            entry(QStringLiteral("Mean"), Three(b.BootMeanValue));
            entry(QStringLiteral("SE(mean)"), Three(b.BootSDValue));
            const double z = NormalQuantile(engine.Settings().Confidence);
            // The normal quantile stands in for t only with more than 120 estimates. With z =
            // 1.96, a mean of 10 and an SD of 2 the limits are 6.08 and 13.92.
            if (d.N > 120 && z > 0.5) {
                entry(QStringLiteral("t-value"), FormatNumber(0, 3, z));
                entry(QStringLiteral("mean-t\u00B7SE"), Three(b.BootMeanValue - z * b.BootSDValue));
                entry(QStringLiteral("mean+t\u00B7SE"), Three(b.BootMeanValue + z * b.BootSDValue));
            }
            // The group's own Pennington figures join the bootstrap ones only when the last run
            // was of that estimator.
            if (b.LastRunPennington) {
                g.SetDrawColour(5);
                entry(QStringLiteral("C(point)"), Three(st.PennMean.Get(slot)));
                entry(QStringLiteral("SE(C)"), Three(st.PennSE.Get(slot)));
                entry(QStringLiteral("Cut level"), FormatNumber(0, 2, st.Cut.Get(slot)));
                g.SetDrawColour(4);
            }
        }
    }

    if (d.Means)
        g.DrawLegendTexts(left + 20, axisY + 12 + 3 * lh, 3, false, false,
                          engine.Settings().Confidence, QStringLiteral("SE"),
                          QStringLiteral("Arithmetic mean"), QStringLiteral("number = sample size"));
    // The other kinds keep the empty text set at the start.
    if (kind == 1)
        state.InfoText = QStringLiteral("Press [C] to change confidence interval");
    else if (kind == 2 && h.LogCutControls)
        state.InfoText = QStringLiteral("Press [T] or scroll to set lower cut level");
    g.SetPixel(w - 1, hgt - 1, 6);
}

}  // namespace pavrel
