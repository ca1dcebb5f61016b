#pragma once

#include <QString>

namespace pavrel {

class PavrelEngine;
struct GroupStatistics;

// Two-sided 95 % Student t by degrees of freedom, from the program's
// single-precision table (19 to 24 df give 2.09; 0, negative and above 100
// give 1.96).  The single-precision values are used as they are: 2.06 is
// 2.0599999...
double TValue95(int degreesOfFreedom);
// Standard normal quantile of a two-sided confidence percent (50, 80, 90,
// 95, 98, 99); 0 for any other percent.  Single precision, like TValue95.
double NormalQuantile(int confidencePercent);

// Sum, mean and SE of the first count values.  All three are 0 when
// count <= 0 or df <= 0; the SE is NaN (not available) for one value and
// otherwise, when count >= 2 and df >= 2,
// SE = sqrt(sum of (x - mean)^2 / (df - 1)) / sqrt(count).  Callers pass
// df = count.
struct ArithmeticSummary
{
    double Sum = 0, Mean = 0, SE = 0;
};
ArithmeticSummary ArithmeticStatistics(const double* values, int count, int df);

// The sums of Pennington's delta-distribution estimator over the values at
// indexes start..end-1; end is also the n of the formulas, so values before
// start (zeros skipped by the caller) count in n - m but add nothing.  With
// valuesAreLogs the values are logarithms already.  The result carries the
// cut level used: cut itself, except that a cut of exactly 0 becomes 1E-10
// and that with autoCut the cut is moved by rule 2 (rule2 set) or rule 1;
// the sums are not recomputed then.
struct PenningtonSums
{
    double BelowVar = 0, BelowMean = 0, LogVar = 0, LogMean = 0;
    double Cut = 0;
    int NAboveCut = 0;
};
PenningtonSums PenningtonStatistics(const double* values, int start, int end, double cut,
                                    bool rule2, bool autoCut, bool valuesAreLogs,
                                    double rule2Percent = 5.0);

// The Pennington sums of the first n values of a slot's data with the
// slot's cut level (no rule), stored in the slot's statistics.
void PenningtonSlotStatistics(PavrelEngine& engine, int slot, const double* values, int n);

// Pennington's series Gm(t): terms are added until the first whose absolute
// value is 1E-6 or less (that one included).
double PenningtonGm(int m, double t);
// Pennington's estimator of the mean from m values above the cut out of n.
double PenningtonMean(int m, int n, double logMean, double logVar, double belowMean);
// Its standard error (NaN, not available, for a single value).
double PenningtonSE(int m, int n, double logMean, double logVar, double belowMean,
                    double belowVar);
// PennMean (and with withSE PennSE) of a slot from its stored sums and N.
void PenningtonEstimate(GroupStatistics& statistics, int slot, bool withSE);

// Rules of thumb for the cut level.  Rule 1 answers in log units:
// 2 x meanLog - maxLog when above minLog, else ln(1E-10).  Rule 2 answers in
// data units: percent % of the mean when the smallest value exp(minLog) lies
// below it, else 1E-10 (the rule does not apply; RuleTwoApplies is false).
double RuleOneCut(double meanLog, double maxLog, double minLog);
double RuleTwoCut(double mean, double percent, double minLog);
bool RuleTwoApplies(double ruleTwoCut);

// part / whole x 100, or 0 when whole <= 0.
double PercentOf(double part, double whole);
// The SE of the mean of n values from the sum of their squared deviations
// about that mean, sqrt(squares / (n - 1) / n); 0 for fewer than 2 values.
double StdErrorOfMean(int n, double squaredDeviations);
// Coefficient of variation (a fraction) from an SE: sqrt(n) x SE / mean,
// 0 unless n > 0 and mean > 0.
double CVFromSE(int n, double mean, double se);

// Statistic kinds of a group.
enum StatisticKind {
    KindMean = 0,
    KindSD = 1,
    KindSE = 2,
    KindN = 3,
    KindLower = 4,
    KindUpper = 5,
    KindMin = 6,
    KindMax = 7,
    KindNAboveCut = 8,
    KindCut = 9
};
// Estimators: 0 arithmetic, 1 Pennington.
enum Estimator { EstimatorArithmetic = 0, EstimatorPennington = 1 };

// One cell of the statistics table: Valid is false (Value 0) for a missing
// entry.
struct StatisticCell
{
    double Value = 0;
    bool Valid = false;
};
// One statistic of the group in list row listIndex (slot listIndex + 1).
// A bootstrap entry is missing while the bootstrap of that estimator has
// not run for the group (minimum and maximum excepted); a NaN entry (the SE
// and limits of a single value) is missing too.
StatisticCell GetGroupStatistic(PavrelEngine& engine, int listIndex, int estimator, int kind,
                                bool bootstrap);
// The same as text: "-" when missing; 0 decimals for N (arithmetic) and
// the number above the cut (Pennington), else 2; always '.'.
QString GetGroupStatisticText(PavrelEngine& engine, int listIndex, int estimator, int kind,
                              bool bootstrap);
// "AB", "PB", "AB/PB" or empty: which bootstraps have run for the group.
QString BootstrapMarker(GroupStatistics& statistics, int listIndex);

}  // namespace pavrel
