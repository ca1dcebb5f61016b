/*
 * Resamples one group's sorted values to find the spread and the limits of its arithmetic or
 * Pennington mean. BootstrapGroup drives the steps: it loads and sorts the values, RunBootstrap
 * fills BootEstimates, and the sorted estimates then give the percentiles. Each sort must come
 * before the range and percentile functions, which read by position. Work1 holds the group and
 * Work2 a copy of it; results go both to the engine's bootstrap results and to the slot's
 * statistics.
 */
#include "confidence/Bootstrap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "confidence/Estimators.h"
#include "confidence/Functions.h"
#include "confidence/SampleTable.h"
#include "core/base/Error.h"

namespace pavrel {

namespace {

// BootstrapGroup calls this before it changes anything, and RunBootstrap calls it again for direct
// callers, because a negative count would turn into a huge size when the estimates are allocated.
void RefuseRuns(int runs)
{
    if (runs < 1)
        throw MxException("The number of bootstrap runs must be at least 1.");
}

// a / b rounded to the nearest whole number, a half to the even one (b > 0).
std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b)
{
    // C++ division truncates towards zero, so a negative remainder is first moved to the floor;
    // the tie test then sees a remainder from 0 to b - 1. For 5 / 2, q = 2 and r = 1 are a tie and
    // the even 2 stays; for 7 / 2 the odd q = 3 becomes 4.
    std::int64_t q = a / b;
    std::int64_t r = a % b;
    if (r < 0) {
        --q;
        r += b;
    }
    if (2 * r > b || (2 * r == b && (q % 2 != 0)))
        ++q;
    return q;
}

// The Pennington statistics of a slot, saved across a resampling run.
class PenningtonState
{
public:
    PenningtonState(GroupStatistics& st, int slot) : m_nAboveCut(st.NAboveCut.Get(slot))
    {
        for (std::size_t i = 0; i < kFields.size(); ++i)
            m_values[i] = (st.*kFields[i]).Get(slot);
    }
    void Restore(GroupStatistics& st, int slot) const
    {
        for (std::size_t i = 0; i < kFields.size(); ++i)
            (st.*kFields[i]).Put(slot, m_values[i]);
        st.NAboveCut.Put(slot, m_nAboveCut);
    }

private:
    // These fields and NAboveCut cover what PenningtonSlotStatistics and PenningtonEstimate write
    // to a slot. A further statistic written there must be added here too, or the value of the
    // last resample would stay in the slot. NAboveCut is kept apart because it holds integers.
    static constexpr std::array<FloatGrowArray GroupStatistics::*, 7> kFields = {
        &GroupStatistics::LogMean,  &GroupStatistics::LogVar, &GroupStatistics::BelowMean,
        &GroupStatistics::BelowVar, &GroupStatistics::Cut,    &GroupStatistics::PennMean,
        &GroupStatistics::PennSE};
    std::array<double, 7> m_values{};
    std::int32_t m_nAboveCut;
};

// The engine's bootstrap results hold the last run only, while the slot has separate entries per
// estimator, so a group can keep an arithmetic and a Pennington bootstrap side by side.
void StoreBootstrapLimits(PavrelEngine& engine, int slot, bool pennington, double lower,
                          double median, double upper)
{
    BootstrapResults& b = engine.Bootstrap();
    GroupStatistics& st = engine.Statistics();
    b.BootLowerValue = lower;
    b.BootMedianValue = median;
    b.BootUpperValue = upper;
    (pennington ? st.PennBootMean : st.BootMean).Put(slot, median);
    (pennington ? st.PennBootLower : st.BootLower).Put(slot, lower);
    (pennington ? st.PennBootUpper : st.BootUpper).Put(slot, upper);
}

}  // namespace

void SortObservations(PavrelEngine& engine, int n, FloatGrowArray& values,
                      FloatGrowArray& companion1, bool tracing, FloatGrowArray& companion2)
{
    if (tracing) {
        engine.Trace(QStringLiteral("Group = ")
                     + engine.Sample().GroupNames.Get(engine.Settings().SelectedGroup));
        engine.Trace(QStringLiteral("SORTING OBS ARRAYS:"));
    }
    if (n < 2)
        return;
    double* v = values.GetSpan(n);
    double* c1 = companion1.GetSpan(n);
    double* c2 = companion2.GetSpan(n);

    // A stable sort of positions gives the order of a stable exchange sort,
    // ties included; the three arrays then follow the permutation.
    std::vector<std::uint32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0u);
    // NaN ranks above every number and equal to another NaN. With a plain < it would be equivalent
    // to every number, which breaks the strict weak ordering that std::stable_sort requires.
    std::stable_sort(order.begin(), order.end(), [v](std::uint32_t a, std::uint32_t b) {
        return v[a] < v[b] || (std::isnan(v[b]) && !std::isnan(v[a]));
    });
    std::vector<double> scratch(static_cast<std::size_t>(n));
    // Each column is gathered into scratch and copied back, since moving in place would overwrite
    // entries still to be read. Values 5, 2, 9 give the order 1, 0, 2 and become 2, 5, 9.
    for (double* column : {v, c1, c2}) {
        for (std::size_t i = 0; i < order.size(); ++i)
            scratch[i] = column[order[i]];
        std::copy(scratch.begin(), scratch.end(), column);
    }
}

void SortBootstrapEstimates(PavrelEngine& engine, int b, std::vector<double>& estimates)
{
    engine.Trace(QStringLiteral("SORTING BOOT ARRAYS:"));
    engine.Trace(QString());
    b = std::clamp(b, 0, static_cast<int>(estimates.size()));
    std::sort(estimates.begin(), estimates.begin() + b);
}

ValueRange ObservationRange(PavrelEngine& engine, int first, int n, FloatGrowArray& values)
{
    if (n <= 0)
        return {};
    // Here n is the last position, not a length counted from first: with first = 1 and n = 5 the
    // entries 0 and 4 are read. The values must already be sorted.
    const double min = values.Get(first - 1);
    const double max = values.Get(n - 1);
    engine.Bootstrap().ObsMin = min;
    engine.Bootstrap().ObsMax = max;
    engine.Histogram().ClassStart = min;
    engine.Histogram().ClassEnd = max;
    engine.Trace(QStringLiteral("Min-Max:"));
    engine.Trace(QStringLiteral("START= %1 NOBS= %2 Xmin= ").arg(first).arg(n)
                 + FormatNumber(7, 2, min) + QStringLiteral(" Xmax= ") + FormatNumber(7, 2, max));
    return {min, max};
}

ValueRange EstimateRange(PavrelEngine& engine, int first, int b,
                         const std::vector<double>& estimates)
{
    if (b <= 0 || first < 1 || b > static_cast<int>(estimates.size()))
        return {};
    const double min = estimates[static_cast<std::size_t>(first - 1)];
    const double max = estimates[static_cast<std::size_t>(b - 1)];
    engine.Bootstrap().EstMin = min;
    engine.Bootstrap().EstMax = max;
    // This replaces the class range left by ObservationRange, so after a run the histogram spans
    // the estimates, and without a run it still spans the observations.
    engine.Histogram().ClassStart = min;
    engine.Histogram().ClassEnd = max;
    return {min, max};
}

BootstrapSpread BootstrapMeanAndSD(PavrelEngine& engine, int slot,
                                   const std::vector<double>& estimates, int b, bool pennington)
{
    b = std::clamp(b, 0, static_cast<int>(estimates.size()));
    if (b < 1)
        return {};
    double sum = 0;
    for (int i = 0; i < b; ++i)
        sum += estimates[static_cast<std::size_t>(i)];
    const double mean = sum / b;
    // One estimate has no spread: not available.
    double sd = std::numeric_limits<double>::quiet_NaN();
    if (b >= 2) {
        double squares = 0;
        for (int i = 0; i < b; ++i) {
            const double d = estimates[static_cast<std::size_t>(i)] - mean;
            squares += d * d;
        }
        // The SD of the estimates is itself the standard error of the estimator, so it is not
        // divided by the root of b again. Estimates 1, 2, 3 have mean 2, squares 2 and SD 1.
        sd = std::sqrt(squares / (b - 1));
    }
    engine.Bootstrap().BootMeanValue = mean;
    engine.Bootstrap().BootSDValue = sd;
    GroupStatistics& st = engine.Statistics();
    (pennington ? st.PennBootSE : st.BootSE).Put(slot, sd);
    return {mean, sd};
}

void BootstrapPercentiles(PavrelEngine& engine, int slot, const std::vector<double>& estimates,
                          bool pennington, int confidence)
{
    const std::int64_t b = static_cast<std::int64_t>(estimates.size());
    if (b < 1)
        return;
    const double p = (100 - confidence) * 0.5;
    engine.Bootstrap().BootP = p;
    // Indexes in whole numbers so that halves are exact: B x p / 100 is
    // B (100 - C) / 200.
    const std::int64_t i = RoundedQuotient(b * (100 - confidence), 200);
    const std::int64_t j = RoundedQuotient(b * (100 + confidence), 200);
    const std::int64_t k = RoundedQuotient(b, 2);
    auto threePoint = [&](std::int64_t x) {
        // The index is clamped, so near an end the outermost estimate counts more than once. Ten
        // estimates at 95 percent give i = 0, where the smallest counts twice and the second once,
        // and j = 10, where the upper limit is the largest estimate itself.
        auto at = [&](std::int64_t y) {
            return estimates[static_cast<std::size_t>(std::clamp<std::int64_t>(y, 0, b - 1))];
        };
        return (at(x - 1) + at(x) + at(x + 1)) / 3;
    };
    const double lower = threePoint(i);
    const double upper = threePoint(j);
    const double median = threePoint(k);
    engine.Trace(QLatin1Char(' ') + FormatNumber(4, 1, p) + QStringLiteral(" % percentile = ")
                 + FormatNumber(5, 2, lower));
    engine.Trace(QLatin1Char(' ') + FormatNumber(4, 1, 50) + QStringLiteral(" % percentile = ")
                 + FormatNumber(5, 2, median));
    engine.Trace(QLatin1Char(' ') + FormatNumber(4, 1, 100 - p)
                 + QStringLiteral(" % percentile = ") + FormatNumber(5, 2, upper));
    StoreBootstrapLimits(engine, slot, pennington, lower, median, upper);
}

void RunBootstrap(PavrelEngine& engine, int slot, FloatGrowArray& values, int runs,
                  const ProgressLabel& progress, bool pennington, int draws, int n)
{
    RefuseRuns(runs);
    BootstrapResults& b = engine.Bootstrap();
    FloatGrowArray& work2 = engine.Work().Work2;
    b.BootMeanValue = 0;
    b.BootSDValue = 0;
    const double* group = values.GetSpan(n);
    double* copy = work2.GetSpan(n);
    if (n > 0)
        std::copy(group, group + n, copy);
    const std::uint32_t seed = engine.NextSeed();
    engine.Trace(QStringLiteral("RANDOM GENERATOR SEED = ") + FormatNumber(10, 2, seed));
    if (n <= 0 || draws <= 0)
        return;

    b.BootEstimates.assign(static_cast<std::size_t>(runs), 0.0);
    double* estimates = b.BootEstimates.data();
    // All draws of the run come from this one generator in order, so the same seed, values, runs
    // and draws give the same estimates again. An extra draw anywhere would change every later
    // one.
    RunTimeRandom random(seed);
    const auto range = static_cast<std::uint32_t>(n);

    // The arithmetic branch only reads the group, so it needs neither the copy nor anything
    // restored afterwards.
    if (!pennington) {
        for (int run = 0; run < runs; ++run) {
            if (progress)
                progress(QStringLiteral("%1").arg(run + 1, 6));
            double sum = 0;
            for (int d = 0; d < draws; ++d)
                sum += group[random.Next(range)];
            estimates[run] = sum / draws;
        }
    } else {
        GroupStatistics& st = engine.Statistics();
        const PenningtonState own(st, slot);
        // The resample is written into the storage of values, over the group itself. That is why
        // the draws come from the copy: drawing from values would pick from entries that earlier
        // draws had replaced.
        double* sample = values.GetSpan(std::max(n, draws));
        copy = work2.GetSpan(n);
        try {
            for (int run = 0; run < runs; ++run) {
                if (progress)
                    progress(QStringLiteral("%1").arg(run + 1, 6));
                for (int d = 0; d < draws; ++d)
                    sample[d] = copy[random.Next(range)];
                // Each resample uses the slot's cut level, without a rule moving it.
                // PenningtonEstimate takes its n from the slot's stored N, so N has to agree with
                // the n passed here. Only the mean is estimated, as the SE comes from the spread
                // of the estimates.
                PenningtonSlotStatistics(engine, slot, sample, n);
                PenningtonEstimate(st, slot, false);
                estimates[run] = st.PennMean.Get(slot);
            }
        } catch (...) {
            // An exception from the progress callback or from the estimators passes through here,
            // and the group must not be left holding a resample and its statistics.
            std::copy(copy, copy + n, sample);
            own.Restore(st, slot);
            throw;
        }
        // The group's own values and statistics come back.
        std::copy(copy, copy + n, sample);
        own.Restore(st, slot);
    }
    // Mean and SD do not depend on the order, so they are taken while the estimates are still
    // unsorted.
    BootstrapMeanAndSD(engine, slot, b.BootEstimates, runs, pennington);
}

void BootstrapGroup(PavrelEngine& engine, int slot, bool run, bool pennington,
                    const ProgressLabel& progress)
{
    const PavrelSettings& settings = engine.Settings();
    BootstrapResults& b = engine.Bootstrap();
    WorkArrays& w = engine.Work();
    if (run)
        RefuseRuns(settings.BootRuns);
    // Every view starts with the default classes.
    engine.Histogram().NClasses = 30;
    engine.Histogram().FixedInterval = false;

    engine.Trace(QStringLiteral("Loading temp-array: ") + engine.Sample().GroupNames.Get(slot));
    const int n = LoadInsideValues(engine.Sample(), slot, InsideItem::Value, w.Work1);
    // The companion is loaded before the sort so that it takes part in the same permutation;
    // loaded afterwards it would no longer line up with the sorted values.
    LoadInsideValues(engine.Sample(), slot, InsideItem::RowVar1, w.Work3);
    SortObservations(engine, n, w.Work1, w.Work2, true, w.Work3);

    const ValueRange observed = ObservationRange(engine, 1, n, w.Work1);
    // Equal values would give the same mean in every resample, hence no spread to measure. An
    // empty group arrives here with both ends 0 and is caught by either test. Returning here also
    // skips the drawing.
    if (n < 2 || observed.Min == observed.Max) {
        engine.Trace(QStringLiteral(" PROCEDURE ABORTED - NUMBER OF OBSERVATIONS <= 1"));
        return;
    }

    if (run) {
        const int runs = settings.BootRuns;
        b.BootP = (100 - settings.Confidence) * 0.5;
        RunBootstrap(engine, slot, w.Work1, runs, progress, pennington, n, n);
        engine.Trace(QStringLiteral("Run = %1 Nobs = %2 PEN = ").arg(runs).arg(n)
                     + BoolToText(pennington));
        SortBootstrapEstimates(engine, runs, b.BootEstimates);
        if (pennington)
            ObservationRange(engine, 1, n, w.Work1);

        const ValueRange estimated = EstimateRange(engine, 1, runs, b.BootEstimates);
        if (estimated.Max > estimated.Min) {
            BootstrapPercentiles(engine, slot, b.BootEstimates, pennington, settings.Confidence);
        } else {
            // All estimates equal: that value is every percentile.
            b.BootP = (100 - settings.Confidence) * 0.5;
            StoreBootstrapLimits(engine, slot, pennington, estimated.Min, estimated.Min,
                                 estimated.Min);
        }
        // The flag is set only after the limits are stored, since GetGroupStatistic shows
        // bootstrap entries as soon as it is true.
        GroupStatistics& st = engine.Statistics();
        (pennington ? st.PennBootDone : st.AritBootDone).Put(slot, true);
        b.BootstrapRun = true;
        b.LastRunPennington = pennington;
    }
    engine.DrawHistogram(settings.PlotKind, slot);
}

}  // namespace pavrel
