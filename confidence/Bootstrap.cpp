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

void RefuseRuns(int runs)
{
    if (runs < 1)
        throw MxException("The number of bootstrap runs must be at least 1.");
}

// a / b rounded to the nearest whole number, a half to the even one (b > 0).
std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b)
{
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
    PenningtonState(GlobVar& g, int slot) : m_nAboveCut(g.NAboveCut.Get(slot))
    {
        for (std::size_t i = 0; i < kFields.size(); ++i)
            m_values[i] = (g.*kFields[i]).Get(slot);
    }
    void Restore(GlobVar& g, int slot) const
    {
        for (std::size_t i = 0; i < kFields.size(); ++i)
            (g.*kFields[i]).Put(slot, m_values[i]);
        g.NAboveCut.Put(slot, m_nAboveCut);
    }

private:
    static constexpr std::array<FloatGrowArray GlobVar::*, 7> kFields = {
        &GlobVar::LogMean, &GlobVar::LogVar,   &GlobVar::BelowMean, &GlobVar::BelowVar,
        &GlobVar::Cut,     &GlobVar::PennMean, &GlobVar::PennSE};
    std::array<double, 7> m_values{};
    std::int32_t m_nAboveCut;
};

void StoreBootstrapLimits(GlobVar& g, int slot, bool pennington, double lower, double median,
                          double upper)
{
    g.BootLowerValue = lower;
    g.BootMedianValue = median;
    g.BootUpperValue = upper;
    (pennington ? g.PennBootMean : g.BootMean).Put(slot, median);
    (pennington ? g.PennBootLower : g.BootLower).Put(slot, lower);
    (pennington ? g.PennBootUpper : g.BootUpper).Put(slot, upper);
}

}  // namespace

void SortObservations(GlobVar& g, int n, FloatGrowArray& values, FloatGrowArray& companion1,
                      bool tracing, FloatGrowArray& companion2)
{
    if (tracing) {
        g.Trace(QStringLiteral("Group = ") + g.GroupNames.Get(g.SelectedGroup));
        g.Trace(QStringLiteral("SORTING OBS ARRAYS:"));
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
    std::stable_sort(order.begin(), order.end(), [v](std::uint32_t a, std::uint32_t b) {
        return v[a] < v[b] || (std::isnan(v[b]) && !std::isnan(v[a]));
    });
    std::vector<double> scratch(static_cast<std::size_t>(n));
    for (double* column : {v, c1, c2}) {
        for (std::size_t i = 0; i < order.size(); ++i)
            scratch[i] = column[order[i]];
        std::copy(scratch.begin(), scratch.end(), column);
    }
}

void SortBootstrapEstimates(GlobVar& g, int b, std::vector<double>& estimates)
{
    g.Trace(QStringLiteral("SORTING BOOT ARRAYS:"));
    g.Trace(QString());
    b = std::clamp(b, 0, static_cast<int>(estimates.size()));
    std::sort(estimates.begin(), estimates.begin() + b);
}

void ObservationRange(GlobVar& g, int first, int n, FloatGrowArray& values, double& max,
                      double& min)
{
    if (n <= 0)
        return;
    min = values.Get(first - 1);
    max = values.Get(n - 1);
    g.ObsMin = min;
    g.ObsMax = max;
    g.ClassStart = min;
    g.ClassEnd = max;
    g.Trace(QStringLiteral("Min-Max:"));
    g.Trace(QStringLiteral("START= %1 NOBS= %2 Xmin= ").arg(first).arg(n) + FormatNumber(7, 2, min)
            + QStringLiteral(" Xmax= ") + FormatNumber(7, 2, max));
}

void EstimateRange(GlobVar& g, int first, int b, const std::vector<double>& estimates,
                   double& max, double& min)
{
    if (b <= 0 || first < 1 || b > static_cast<int>(estimates.size()))
        return;
    min = estimates[static_cast<std::size_t>(first - 1)];
    max = estimates[static_cast<std::size_t>(b - 1)];
    g.EstMin = min;
    g.EstMax = max;
    g.ClassStart = min;
    g.ClassEnd = max;
}

void BootstrapMeanAndSD(GlobVar& g, int slot, const std::vector<double>& estimates, int b,
                        bool pennington, double& sd, double& mean)
{
    b = std::clamp(b, 0, static_cast<int>(estimates.size()));
    if (b < 1)
        return;
    double sum = 0;
    for (int i = 0; i < b; ++i)
        sum += estimates[static_cast<std::size_t>(i)];
    mean = sum / b;
    // One estimate has no spread: not available.
    sd = std::numeric_limits<double>::quiet_NaN();
    if (b >= 2) {
        double squares = 0;
        for (int i = 0; i < b; ++i) {
            const double d = estimates[static_cast<std::size_t>(i)] - mean;
            squares += d * d;
        }
        sd = std::sqrt(squares / (b - 1));
    }
    g.BootMeanValue = mean;
    g.BootSDValue = sd;
    (pennington ? g.PennBootSE : g.BootSE).Put(slot, sd);
}

void BootstrapPercentiles(GlobVar& g, int slot, const std::vector<double>& estimates,
                          bool pennington, int confidence)
{
    const std::int64_t b = static_cast<std::int64_t>(estimates.size());
    if (b < 1)
        return;
    const double p = (100 - confidence) * 0.5;
    g.BootP = p;
    // Indexes in whole numbers so that halves are exact: B x p / 100 is
    // B (100 - C) / 200.
    const std::int64_t i = RoundedQuotient(b * (100 - confidence), 200);
    const std::int64_t j = RoundedQuotient(b * (100 + confidence), 200);
    const std::int64_t k = RoundedQuotient(b, 2);
    auto threePoint = [&](std::int64_t x) {
        auto at = [&](std::int64_t y) {
            return estimates[static_cast<std::size_t>(std::clamp<std::int64_t>(y, 0, b - 1))];
        };
        return (at(x - 1) + at(x) + at(x + 1)) / 3;
    };
    const double lower = threePoint(i);
    const double upper = threePoint(j);
    const double median = threePoint(k);
    g.Trace(QLatin1Char(' ') + FormatNumber(4, 1, p) + QStringLiteral(" % percentile = ")
            + FormatNumber(5, 2, lower));
    g.Trace(QLatin1Char(' ') + FormatNumber(4, 1, 50) + QStringLiteral(" % percentile = ")
            + FormatNumber(5, 2, median));
    g.Trace(QLatin1Char(' ') + FormatNumber(4, 1, 100 - p) + QStringLiteral(" % percentile = ")
            + FormatNumber(5, 2, upper));
    StoreBootstrapLimits(g, slot, pennington, lower, median, upper);
}

void RunBootstrap(GlobVar& g, int slot, FloatGrowArray& values, int runs,
                  const ProgressLabel& progress, bool pennington, int draws, int n)
{
    RefuseRuns(runs);
    g.BootMeanValue = 0;
    g.BootSDValue = 0;
    const double* group = values.GetSpan(n);
    double* copy = g.Work2.GetSpan(n);
    if (n > 0)
        std::copy(group, group + n, copy);
    const std::uint32_t seed = g.SeedSource ? g.SeedSource() : ClockSeed();
    g.Trace(QStringLiteral("RANDOM GENERATOR SEED = ") + FormatNumber(10, 2, seed));
    if (n <= 0 || draws <= 0)
        return;

    g.BootEstimates.assign(static_cast<std::size_t>(runs), 0.0);
    double* estimates = g.BootEstimates.data();
    RunTimeRandom random(seed);
    const auto range = static_cast<std::uint32_t>(n);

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
        const PenningtonState own(g, slot);
        double* sample = values.GetSpan(std::max(n, draws));
        copy = g.Work2.GetSpan(n);
        try {
            for (int run = 0; run < runs; ++run) {
                if (progress)
                    progress(QStringLiteral("%1").arg(run + 1, 6));
                for (int d = 0; d < draws; ++d)
                    sample[d] = copy[random.Next(range)];
                PenningtonSlotStatistics(g, slot, sample, n);
                PenningtonEstimate(g, slot, false);
                estimates[run] = g.PennMean.Get(slot);
            }
        } catch (...) {
            std::copy(copy, copy + n, sample);
            own.Restore(g, slot);
            throw;
        }
        // The group's own values and statistics come back.
        std::copy(copy, copy + n, sample);
        own.Restore(g, slot);
    }
    double sd = 0;
    double mean = 0;
    BootstrapMeanAndSD(g, slot, g.BootEstimates, runs, pennington, sd, mean);
}

void BootstrapGroup(GlobVar& g, int slot, bool run, bool pennington,
                    const ProgressLabel& progress)
{
    if (run)
        RefuseRuns(g.BootRuns);
    // Every view starts with the default classes.
    g.NClasses = 30;
    g.FixedInterval = false;

    g.Trace(QStringLiteral("Loading temp-array: ") + g.GroupNames.Get(slot));
    const int n = LoadInsideValues(g, slot, InsideItem::Value, g.Work1);
    LoadInsideValues(g, slot, InsideItem::RowVar1, g.Work3);
    SortObservations(g, n, g.Work1, g.Work2, true, g.Work3);

    double max = 0;
    double min = 0;
    ObservationRange(g, 1, n, g.Work1, max, min);
    if (n < 2 || min == max) {
        g.Trace(QStringLiteral(" PROCEDURE ABORTED - NUMBER OF OBSERVATIONS <= 1"));
        return;
    }

    if (run) {
        const int runs = g.BootRuns;
        g.BootP = (100 - g.Confidence) * 0.5;
        RunBootstrap(g, slot, g.Work1, runs, progress, pennington, n, n);
        g.Trace(QStringLiteral("Run = %1 Nobs = %2 PEN = ").arg(runs).arg(n)
                + BoolToText(pennington));
        SortBootstrapEstimates(g, runs, g.BootEstimates);
        if (pennington)
            ObservationRange(g, 1, n, g.Work1, max, min);

        double estMax = 0;
        double estMin = 0;
        EstimateRange(g, 1, runs, g.BootEstimates, estMax, estMin);
        if (estMax > estMin) {
            BootstrapPercentiles(g, slot, g.BootEstimates, pennington, g.Confidence);
        } else {
            // All estimates equal: that value is every percentile.
            g.BootP = (100 - g.Confidence) * 0.5;
            StoreBootstrapLimits(g, slot, pennington, estMin, estMin, estMin);
        }
        (pennington ? g.PennBootDone : g.AritBootDone).Put(slot, true);
        g.BootstrapRun = true;
        g.LastRunPennington = pennington;
    }
    if (g.DrawHistogram)
        g.DrawHistogram(g.PlotKind, slot);
}

}  // namespace pavrel
