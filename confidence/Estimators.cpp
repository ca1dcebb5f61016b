/*
 * Computes a group's arithmetic and Pennington statistics, the cut-level rules and the cells of
 * the statistics table. For Pennington's estimator the order matters: PenningtonSlotStatistics
 * first stores the sums gathered by PenningtonStatistics, and PenningtonEstimate then combines
 * them with the slot's N through PenningtonMean, PenningtonSE and the series PenningtonGm. The
 * slot entries in GroupStatistics are the shared state, so an estimate is only as current as the
 * sums last stored. The SE of a single value travels as NaN until GetGroupStatistic turns it into
 * a missing cell.
 */
#include "confidence/Estimators.h"

#include <cmath>
#include <limits>

#include "confidence/Functions.h"
#include "confidence/PavrelEngine.h"

namespace pavrel {

double TValue95(int df)
{
    // The table holds single-precision values; they are widened as they are.
    struct Row
    {
        int from, through;
        float t;
    };
    static constexpr Row kTable[] = {
        {1, 1, 12.71f}, {2, 2, 4.3f},   {3, 3, 3.18f},   {4, 4, 2.78f},   {5, 5, 2.57f},
        {6, 6, 2.45f},  {7, 7, 2.37f},  {8, 8, 2.31f},   {9, 9, 2.26f},   {10, 10, 2.23f},
        {11, 11, 2.2f}, {12, 12, 2.18f}, {13, 13, 2.16f}, {14, 14, 2.15f}, {15, 15, 2.13f},
        {16, 16, 2.12f}, {17, 17, 2.11f}, {18, 18, 2.1f},  {19, 24, 2.09f}, {25, 30, 2.06f},
        {31, 39, 2.04f}, {40, 49, 2.02f}, {50, 59, 2.01f}, {60, 79, 2.0f},  {80, 99, 1.99f},
        {100, 100, 1.98f},
    };
    // The rows run from 1 to 100 without gaps or overlap, so a df in that range matches exactly
    // one row: 24 finds the row 19 to 24 and gives 2.09. Everything else falls through to the
    // normal value.
    for (const Row& row : kTable) {
        if (df >= row.from && df <= row.through)
            return static_cast<double>(row.t);
    }
    return static_cast<double>(1.96f);
}

double NormalQuantile(int percent)
{
    float z = 0.0f;
    switch (percent) {
    case 50: z = 0.674f; break;
    case 80: z = 1.282f; break;
    case 90: z = 1.645f; break;
    case 95: z = 1.96f; break;
    case 98: z = 2.326f; break;
    case 99: z = 2.576f; break;
    default: break;
    }
    return static_cast<double>(z);
}

ArithmeticSummary ArithmeticStatistics(const double* values, int count, int df)
{
    ArithmeticSummary result;
    if (count <= 0 || df <= 0)
        return result;
    for (int i = 0; i < count; ++i)
        result.Sum += values[i];
    result.Mean = result.Sum / count;
    // One value has no standard error (n - 1 = 0): not available, never a
    // spread of 0 that would read as a perfectly known mean.
    result.SE = std::numeric_limits<double>::quiet_NaN();
    // Values 2, 4, 6 with df = 3 have mean 4 and squares 8, so SE = sqrt(8 / 2) / sqrt(3), about
    // 1.155. The subtraction of 1 happens here, so df is the count and not the degrees of freedom.
    if (count >= 2 && df >= 2) {
        double squares = 0;
        for (int i = 0; i < count; ++i) {
            const double d = values[i] - result.Mean;
            squares += d * d;
        }
        result.SE = std::sqrt(squares / (df - 1)) / std::sqrt(static_cast<double>(count));
    }
    return result;
}

PenningtonSums PenningtonStatistics(const double* values, int start, int end, double cut,
                                    bool rule2, bool autoCut, bool valuesAreLogs,
                                    double rule2Percent)
{
    PenningtonSums sums;
    sums.Cut = cut;
    // A single value still has a mean (x itself); only its SE is 0.
    if (end < 1)
        return sums;
    if (start < 0)
        start = 0;

    // Only values above this threshold have a usable log. For data that is 0; for values that are
    // logs already it is the log of the default cut, as a log may well be negative.
    const double positive = valuesAreLogs ? ClampedLn(kDefaultCut) : 0.0;
    auto logOf = [valuesAreLogs](double x) { return valuesAreLogs ? x : CheckedLn(x); };
    auto dataOf = [valuesAreLogs](double x) {
        return valuesAreLogs ? CheckedFinite(std::exp(x)) : x;
    };

    double totalLogs = 0;   // logs of every value above the positivity threshold
    int k = 0;
    double belowSum = 0;
    double logSum = 0;
    // The log of a finite double stays below 710, so the first data value at or above the cut
    // replaces this start.
    double minLog = 100000;
    // The largest log starts from the first value at or above the cut: for
    // values all below 1 every log is negative, and a start at 0 would make
    // the automatic cut depend on the unit of measure.
    double maxLog = -std::numeric_limits<double>::infinity();
    int m = 0;
    // The first pass finds the counts and means, and the second needs those means for the squared
    // deviations. The cut does not move between them, so both passes split the values alike.
    for (int i = start; i < end; ++i) {
        const double x = values[i];
        if (x > positive) {
            totalLogs += logOf(x);
            ++k;
            if (x < sums.Cut)
                belowSum += dataOf(x);
        }
        if (sums.Cut == 0)
            sums.Cut = kDefaultCut;
        if (x >= sums.Cut) {
            ++m;
            const double l = logOf(x);
            logSum += l;
            if (l > maxLog)
                maxLog = l;
            if (l < minLog)
                minLog = l;
        }
    }
    sums.NAboveCut = m;
    // Zeros add nothing to belowSum but count in end - m, so they pull the mean down. Values 0, 0,
    // 3, 8 with cut 5 give m = 1 and BelowMean = 3 / 3 = 1.
    if (end - m > 0)
        sums.BelowMean = belowSum / (end - m);
    if (m > 0)
        sums.LogMean = logSum / m;

    double belowSquares = 0;
    double logSquares = 0;
    for (int i = start; i < end; ++i) {
        const double x = values[i];
        if (x > positive && x < sums.Cut) {
            const double d = dataOf(x) - sums.BelowMean;
            belowSquares += d * d;
        }
        if (x >= sums.Cut) {
            const double d = logOf(x) - sums.LogMean;
            logSquares += d * d;
        }
    }
    if (end - m > 1)
        sums.BelowVar = belowSquares / (end - m - 1);
    if (m > 1)
        sums.LogVar = logSquares / (m - 1);

    // Without a value at or above the cut no rule defines a cut.
    if (!autoCut || m == 0)
        return sums;
    if (rule2) {
        // Zeros skipped before start would add nothing to the total, yet they count in end, so the
        // quotient is still the mean over all n values.
        double total = 0;
        for (int i = start; i < end; ++i)
            total += values[i];
        const double r2 = RuleTwoCut(total / end, rule2Percent, minLog);
        // When rule 2 does not apply, control goes on to rule 1 instead of leaving the cut as it
        // is.
        if (RuleTwoApplies(r2)) {
            sums.Cut = r2;
            return sums;
        }
    }
    // Rule 1 uses the mean log of all values above the positivity threshold, not just those above
    // the cut. With mean log 2, largest 3 and smallest 0.5 it answers 1, and the cut becomes e,
    // about 2.718. An answer not above minLog leaves the cut alone.
    const double r1 = RuleOneCut(k < 1 ? totalLogs : totalLogs / k, maxLog, minLog);
    if (minLog < r1)
        sums.Cut = std::exp(r1);
    return sums;
}

void PenningtonSlotStatistics(PavrelEngine& engine, int slot, const double* values, int n)
{
    GroupStatistics& st = engine.Statistics();
    // With autoCut off no rule runs, so the percentage passed has no effect. The cut is still
    // written back below, because a stored 0 may have become the default cut.
    const PenningtonSums sums = PenningtonStatistics(values, 0, n, st.Cut.Get(slot), false, false,
                                                     false, engine.Settings().Rule2Percent);
    st.BelowVar.Put(slot, sums.BelowVar);
    st.BelowMean.Put(slot, sums.BelowMean);
    st.LogVar.Put(slot, sums.LogVar);
    st.LogMean.Put(slot, sums.LogMean);
    st.Cut.Put(slot, sums.Cut);
    st.NAboveCut.Put(slot, sums.NAboveCut);
}

double PenningtonGm(int m, double t)
{
    if (m <= 0)
        RaiseFloatingPointFault(kFloatDivisionByZero);
    const double md = m;
    const double m1 = md - 1;
    // This is the term for j = 2; the loop derives each later term from the one before. For m = 2
    // and t = 1 the terms are 1, 0.5, 0.041667, 0.001389 and so on, adding up to about 1.54308.
    // For m = 1 all terms after the first are 0 and the result is 1.
    double term = m1 * m1 * m1 * t * t / (2 * md * md * (md + 1));
    double result = 1 + m1 * t / md + term;
    for (int j = 3; std::fabs(term) > 1e-6; ++j) {
        term = term * m1 * m1 * t / (md * (md + 2.0 * j - 3) * j);
        result += term;
        // The check sits inside the loop because an infinite term would keep the loop condition
        // true for ever.
        CheckedFinite(result);
    }
    return CheckedFinite(result);
}

double PenningtonMean(int m, int n, double logMean, double logVar, double belowMean)
{
    if (n <= 0)
        return 0;
    const double nd = n;
    // The two parts are weighted by their share of the n values. With n = 4, m = 1, belowMean = 1
    // and a single value 8 above the cut, c is 0.75 + 8 x 0.25 = 2.75, the plain mean of 0, 0, 3,
    // 8. With m = 0 the result is belowMean alone.
    double c = (nd - m) / nd * belowMean;
    if (m > 0) {
        const double t = m == 1 ? 0.0 : logVar / 2;
        c += CheckedFinite(std::exp(logMean)) * (m / nd) * PenningtonGm(m, t);
    }
    return CheckedFinite(c);
}

namespace {

// The root of a variance written as a difference of terms whose magnitudes
// add up to scale.  For nearly equal values the terms cancel, and rounding
// can leave the difference a few units of the last place below 0: that is
// a variance of 0, not a fault.  A clearly negative value still faults.
double RootOfDifference(double variance, double scale)
{
    // The tolerance grows with the size of the terms: at scale 100 it is about 3.6E-13, so -1E-13
    // counts as 0 while -1E-10 goes on to CheckedSqrt.
    if (variance < 0 && variance >= -16 * std::numeric_limits<double>::epsilon() * scale)
        return 0;
    return CheckedSqrt(variance);
}

}  // namespace

double PenningtonSE(int m, int n, double logMean, double logVar, double belowMean,
                    double belowVar)
{
    // A single value has no standard error (n - 1 = 0): not available.
    if (n <= 1)
        return std::numeric_limits<double>::quiet_NaN();
    const double nd = n;
    const double md = m;
    if (m <= 0)
        return CheckedSqrt(belowVar) / std::sqrt(nd);
    const double a = md * (nd - md) / (nd * nd * (nd - 1)) * belowMean * belowMean;
    const double b = belowVar * (nd - md - 1) / (nd * (nd - 1));
    const double d = 2 * belowMean * (nd - md) / (nd * (nd - 1));
    // A belowMean of 0 leaves just the share of the mean that comes from the values above the cut.
    // The mixed term d * w below needs that share alone.
    const double w = PenningtonMean(m, n, logMean, logVar, 0);
    // A single value above the cut is handled apart because (md - 2) / (md - 1) would divide by
    // zero. For m = 1 the general v reduces to w * w: g1 is 1 and the second term has the factor m
    // - 1 = 0.
    if (m == 1)
        return RootOfDifference(a + b + w * w - d * w,
                                std::fabs(a) + std::fabs(b) + w * w + std::fabs(d * w));
    const double g1 = PenningtonGm(m, logVar / 2);
    const double g2 = PenningtonGm(m, logVar * (md - 2) / (md - 1));
    // The scale is factored out of both terms of v, and the magnitudes passed to RootOfDifference
    // must use the same factor, or its tolerance would not match the rounding error.
    const double scale = (md / nd) * CheckedFinite(std::exp(2 * logMean));
    const double first = g1 * g1 * md / nd;
    const double second = g2 * (md - 1) / (nd - 1);
    const double v = (first - second) * scale;
    return RootOfDifference(a + b + v - d * w, std::fabs(a) + std::fabs(b)
                                                   + (first + second) * scale
                                                   + std::fabs(d * w));
}

void PenningtonEstimate(GroupStatistics& statistics, int slot, bool withSE)
{
    // The result is cleared first, so that a calculation that raises leaves 0 in the slot and not
    // the estimate of earlier sums.
    statistics.PennMean.Put(slot, 0);
    if (withSE)
        statistics.PennSE.Put(slot, 0);
    const int m = statistics.NAboveCut.Get(slot);
    const int n = statistics.N.Get(slot);
    const double logMean = statistics.LogMean.Get(slot);
    const double logVar = statistics.LogVar.Get(slot);
    const double belowMean = statistics.BelowMean.Get(slot);
    statistics.PennMean.Put(slot, PenningtonMean(m, n, logMean, logVar, belowMean));
    if (withSE)
        statistics.PennSE.Put(slot, PenningtonSE(m, n, logMean, logVar, belowMean,
                                                 statistics.BelowVar.Get(slot)));
}

double RuleOneCut(double meanLog, double maxLog, double minLog)
{
    // The answer mirrors the largest log about the mean log, so a mean of 2 and a maximum of 3
    // give 1.
    const double r = 2 * meanLog - maxLog;
    return r > minLog ? r : ClampedLn(kDefaultCut);
}

double RuleTwoCut(double mean, double percent, double minLog)
{
    // Like with like: the smallest value (not its log) against the share of
    // the mean, so the answer does not depend on the unit of measure.
    const double r = percent * 0.01 * mean;
    return std::exp(minLog) < r ? r : kDefaultCut;
}

bool RuleTwoApplies(double ruleTwoCut)
{
    // The exact comparison works because RuleTwoCut returns this very constant when the rule does
    // not apply.
    return ruleTwoCut != kDefaultCut;
}

double PercentOf(double part, double whole)
{
    return whole > 0 ? part / whole * 100 : 0;
}

double StdErrorOfMean(int n, double squaredDeviations)
{
    if (n < 2)
        return 0;
    // Squares of 8 from 3 values give sqrt(8 / 2 / 3), about 1.155, the same as
    // ArithmeticStatistics finds for 2, 4, 6.
    return std::sqrt(squaredDeviations / (n - 1) / n);
}

double CVFromSE(int n, double mean, double se)
{
    // The root of n turns the SE back into an SD: n = 4, SE 1 and mean 10 give 0.2.
    if (n > 0 && mean > 0)
        return std::sqrt(static_cast<double>(n)) * se / mean;
    return 0;
}

namespace {

// The value of one cell of the statistics table, or false when missing.
bool StatisticOf(PavrelEngine& engine, int slot, int estimator, int kind, bool bootstrap,
                 double& value)
{
    SampleStore& s = engine.Sample();
    GroupStatistics& st = engine.Statistics();
    const bool pennington = estimator == EstimatorPennington;
    if (estimator != EstimatorArithmetic && !pennington)
        return false;
    // Minimum and maximum belong to the data and not to an estimator, so they are answered before
    // the test for a finished bootstrap.
    if (kind == KindMin) {
        value = s.GroupMin.Get(slot);
        return true;
    }
    if (kind == KindMax) {
        value = s.GroupMax.Get(slot);
        return true;
    }
    if (bootstrap && !(pennington ? st.PennBootDone.Get(slot) : st.AritBootDone.Get(slot)))
        return false;

    // The limits built with t are always 95 percent limits, whereas stored bootstrap limits follow
    // the confidence setting used in their run. For one value df is 0, and the NaN SE makes both
    // limits NaN as well.
    const double t = TValue95(st.N.Get(slot) - 1);
    if (bootstrap) {
        switch (kind) {
        case KindMean: value = pennington ? st.PennBootMean.Get(slot) : st.BootMean.Get(slot); return true;
        case KindSE: value = pennington ? st.PennBootSE.Get(slot) : st.BootSE.Get(slot); return true;
        case KindLower: value = pennington ? st.PennBootLower.Get(slot) : st.BootLower.Get(slot); return true;
        case KindUpper: value = pennington ? st.PennBootUpper.Get(slot) : st.BootUpper.Get(slot); return true;
        case KindCut:
            if (!pennington)
                return false;
            // The bootstrap shares the slot's own cut, which RunBootstrap puts back after its
            // resamples.
            value = st.Cut.Get(slot);
            return true;
        default: return false;
        }
    }
    if (pennington) {
        switch (kind) {
        case KindMean: value = st.PennMean.Get(slot); return true;
        case KindSE: value = st.PennSE.Get(slot); return true;
        case KindLower: value = st.PennMean.Get(slot) - t * st.PennSE.Get(slot); return true;
        case KindUpper: value = st.PennMean.Get(slot) + t * st.PennSE.Get(slot); return true;
        case KindNAboveCut: value = st.NAboveCut.Get(slot); return true;
        case KindCut: value = st.Cut.Get(slot); return true;
        default: return false;
        }
    }
    switch (kind) {
    case KindMean: value = st.Mean.Get(slot); return true;
    // Only the SE is stored, so the SD is recovered by undoing the division by the root of N in
    // ArithmeticStatistics.
    case KindSD: value = st.SE.Get(slot) * std::sqrt(static_cast<double>(st.N.Get(slot))); return true;
    case KindSE: value = st.SE.Get(slot); return true;
    case KindN: value = st.N.Get(slot); return true;
    case KindLower: value = st.Mean.Get(slot) - t * st.SE.Get(slot); return true;
    case KindUpper: value = st.Mean.Get(slot) + t * st.SE.Get(slot); return true;
    default: return false;
    }
}

}  // namespace

StatisticCell GetGroupStatistic(PavrelEngine& engine, int listIndex, int estimator, int kind,
                                bool bootstrap)
{
    double value = 0;
    // A NaN (the SE and limits of a single value) is not available either.
    const bool valid = StatisticOf(engine, listIndex + 1, estimator, kind, bootstrap, value)
                       && !std::isnan(value);
    // Value is reset to 0 for a missing cell, so a NaN never reaches a caller that overlooks
    // Valid.
    return {valid ? value : 0, valid};
}

QString GetGroupStatisticText(PavrelEngine& engine, int listIndex, int estimator, int kind,
                              bool bootstrap)
{
    const StatisticCell cell = GetGroupStatistic(engine, listIndex, estimator, kind, bootstrap);
    if (!cell.Valid)
        return QStringLiteral("-");
    const bool whole = (kind == KindN && estimator == EstimatorArithmetic)
                       || (kind == KindNAboveCut && estimator == EstimatorPennington);
    return FormatNumber(0, whole ? 0 : 2, cell.Value);
}

QString BootstrapMarker(GroupStatistics& statistics, int listIndex)
{
    // List rows count from 0 and slots from 1. The two flags are those BootstrapGroup sets at the
    // end of a completed run.
    const int slot = listIndex + 1;
    const bool arithmetic = statistics.AritBootDone.Get(slot);
    const bool pennington = statistics.PennBootDone.Get(slot);
    if (arithmetic && pennington)
        return QStringLiteral("AB/PB");
    if (arithmetic)
        return QStringLiteral("AB");
    if (pennington)
        return QStringLiteral("PB");
    return QString();
}

}  // namespace pavrel
