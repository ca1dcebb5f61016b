#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "charts/table/GroupTable.h"
#include "core/base/Error.h"
#include "tests/charts/FakeAnalysis.h"

namespace {

using Seeds = std::vector<std::pair<MxVarId, double>>;

MxVarId with(MxVarId v, qint32 restrictions, qint32 rankLevel = 0)
{
    v.Restrictions = restrictions;
    v.RankLevel = rankLevel;
    return v;
}

MxVarId percentOf(MxVarId v, int base)
{
    v.PercentBase = static_cast<MxPercentBase>(base);
    return v;
}

MxVarId cumulative(MxVarId v)
{
    v.Cumulative = true;
    return v;
}

// Every cell of a route's table, value and flag, variable by variable as
// they lie in their arrays.
struct RouteCells
{
    std::vector<double> values;
    std::vector<unsigned char> flags;

    void Add(MxGroupTable& table, int axis)
    {
        for (int var = 0; var < static_cast<int>(table.Axis(axis).Variables().size()); ++var) {
            MxVariableCells* cells = table.WalkCells(axis, var);
            ASSERT_NE(cells, nullptr);
            values.insert(values.end(), cells->Values(), cells->Values() + cells->Size());
            for (size_t i = 0; i < cells->Size(); ++i)
                flags.push_back(cells->Flags().Test(i) ? 1 : 0);
        }
    }
};

// The fast route's cells are the plain route's bit for bit; the first
// that is not is named.
void ExpectSameCells(const RouteCells& plain, const RouteCells& fast)
{
    ASSERT_EQ(plain.values.size(), fast.values.size());
    for (size_t i = 0; i < plain.values.size(); ++i) {
        ASSERT_EQ(0, std::memcmp(&plain.values[i], &fast.values[i], sizeof(double)))
            << "item " << i << ": plain " << plain.values[i] << ", fast " << fast.values[i];
        ASSERT_EQ(plain.flags[i], fast.flags[i]) << "item " << i;
    }
}

// Puts in the groups R<i> of the rows (in the order given), C0 .. of the
// columns and P0 .. of the pages, and seeds the cells of Ids on Axis at
// every pair of indexes from -1: a draw of 0 to 40 above 4, times 1.25;
// the rest stay as the walk left them.
void GroupAndSeed(MxGroupTable& table, int axis, std::initializer_list<int> rows, int cols, int pages,
                  const std::vector<MxVarId>& ids, std::mt19937& random)
{
    for (const int i : rows)
        table.GroupIndex(0, QStringLiteral("R%1").arg(i), true, true, false);
    // Columns and pages come last first, each put in before those already
    // there, so that their cells lie in no key order, as classes met in no
    // order.
    for (int i = cols - 1; i >= 0; --i)
        table.GroupIndex(1, QStringLiteral("C%1").arg(i), true, true, true);
    for (int i = pages - 1; i >= 0; --i)
        table.GroupIndex(2, QStringLiteral("P%1").arg(i), true, true, true);
    std::uniform_int_distribution<int> draw(0, 40);
    for (const MxVarId& id : ids) {
        for (int p = -1; p < pages; ++p) {
            for (int r = -1; r < static_cast<int>(rows.size()); ++r) {
                for (int c = -1; c < cols; ++c) {
                    const int value = draw(random);
                    if (value > 4)
                        table.SetCellValue(axis, c, r, p, id, value * 1.25);
                }
            }
        }
    }
}

// Variables of the rows axis of a table without groups (every cell is a
// total), seeded and derived.
void deriveWithoutGroups(FakeAnalysis& analysis, MxGroupTable& table, const Seeds& seeds)
{
    table.Reset();
    table.GroupIndex(0, QString(), true, true, false);  // the walk has begun
    for (const auto& [id, value] : seeds)
        table.SetCellValue(0, -1, -1, -1, id, value);
    table.CalculateVariables(false);
}

// Means and spreads of a ratio, worked through by hand and checked with
// python3 from the textbook ratio estimator
// r = sum(x)/sum(y), sd = sqrt(sum((x - r*y)^2)/(n - 1)) / mean(y),
// se = sd/sqrt(n), half-width = t(95 %, n - 1) * se with t from the table
// (4.3 for two degrees of freedom; the exact quantile would give 8.9566859
// in case a), cv = 100 sd/mean.
TEST(GroupTableCalc, MeansAndSpreadsOfRatios)
{
    struct Case
    {
        const char* what;
        int kind, calcBy;
        Seeds seeds;
        double mean, sd, se, halfWidth, cv;
    };
    const Case cases[] = {
        // Per sample: 2, 4, 9 in three samples (sd(c(2,4,9)) = sqrt(13)).
        {"per sample", vkIndividuals, cbSamples,
         {{VarOf(13, 7, 5), 15}, {VarOf(2, 7, 0), 3}, {VarOf(13, 2, 5), 101}},
         5, 3.6055513, 2.0816660, 8.9511638, 72.1110255},
        // Per unit of effort: catches 10, 20, 30 with efforts 1, 2, 2.
        {"per effort", vkIndividuals, cbEffort,
         {{VarOf(13, 7, 3), 60}, {VarOf(22, 7, 0), 5}, {VarOf(13, 2, 3), 1400}, {VarOf(22, 2, 0), 9},
          {VarOf(13, 4, 3), 110}, {VarOf(2, 7, 0), 3}},
         12, 3.1749016, 1.8330303, 7.8820302, 26.4575131},
        // Weight per individual: records (1, 100), (2, 250), (3, 330).
        {"per individual", vkWeight, cbIndividuals,
         {{VarOf(3, 7, 0), 3}, {VarOf(13, 7, 0), 6}, {VarOf(13, 2, 0), 14}, {VarOf(14, 7, 2), 680},
          {VarOf(14, 2, 2), 181400}, {VarOf(14, 5, 2), 1590}},
         113.3333333, 10.1379376, 5.8531410, 25.1685062, 8.9452390},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAnalysis analysis;
        for (const auto& [id, value] : c.seeds) {
            analysis.list(1, {id});
            analysis.seeded({id});
        }
        auto v = [&c](int statistic) { return VarOf(c.kind, statistic, c.calcBy); };
        analysis.list(1, {v(msMean), v(msStdDev), v(msStdError), v(msHalfWidth95), v(msLower95),
                          v(msUpper95), v(msVariationCoef)});
        MxGroupTable table(&analysis);
        const int row = table.GroupIndex(0, QStringLiteral("Station 1"), true, true, false);
        for (const auto& [id, value] : c.seeds)
            table.SetCellValue(1, -1, row, -1, id, value);
        table.CalculateVariables(false);

        auto at = [&](int statistic) { return table.CellValue(1, -1, row, -1, v(statistic)); };
        EXPECT_NEAR(at(msMean), c.mean, 1e-7);
        EXPECT_NEAR(at(msStdDev), c.sd, 1e-7);
        EXPECT_NEAR(at(msStdError), c.se, 1e-7);
        EXPECT_NEAR(at(msHalfWidth95), c.halfWidth, 1e-7);
        EXPECT_NEAR(at(msLower95), c.mean - c.halfWidth, 1e-7);
        EXPECT_NEAR(at(msUpper95), c.mean + c.halfWidth, 1e-7);
        EXPECT_NEAR(at(msVariationCoef), c.cv, 1e-7);
    }
}

// The pages-axis cells worked out with each variable's related places
// found once, and read at offsets from each row's first cell, are those of
// the plain route, which looks every read up, bit for bit, every value and
// flag: ratios of each calculation basis over a seeded table of rows,
// columns and pages, with sample variables on a record-level axis (their
// reads and stores go to the total along it), cells the walk left empty, squares
// kept about each cell's own shift (some cells without one), a kind the
// table has no sums of (its reads find no cell, its spreads fail), and rows
// of fewer than two samples.
TEST(GroupTableCalc, PlacesFoundOncePerVariableGiveThePlainRoutesCells)
{
    const MxVarId seeds[] = {VarOf(13, 7, 5), VarOf(13, 2, 5), VarOf(2, 7, 0),  VarOf(13, 7, 3),
                             VarOf(22, 7, 0), VarOf(13, 2, 3), VarOf(22, 2, 0), VarOf(13, 4, 3),
                             VarOf(13, 7, 0), VarOf(13, 2, 0), VarOf(14, 7, 2), VarOf(14, 2, 2),
                             VarOf(14, 5, 2)};
    const MxVarId shiftedSquares[] = {VarOf(13, 2, 5), VarOf(13, 2, 3), VarOf(14, 2, 2)};
    const int derived[][2] = {{vkIndividuals, cbSamples},
                              {vkIndividuals, cbEffort},
                              {vkWeight, cbIndividuals},
                              {vkLength, cbIndividuals}};
    const int statistics[] = {msMean, msStdDev, msStdError, msHalfWidth95, msLower95, msUpper95, msVariationCoef};
    const char* const levels[] = {"sample variable on record-level rows", "sample variable on record-level columns",
                                  "sample variable on record-level pages"};
    for (const int recordLevel : {-1, 0, 1, 2}) {
        SCOPED_TRACE(recordLevel < 0 ? "no record-level axis" : levels[recordLevel]);
        RouteCells routes[2];
        for (const bool plain : {true, false}) {
            FakeAnalysis analysis;
            for (const MxVarId& id : seeds) {
                analysis.list(2, {id});
                analysis.seeded({id});
            }
            for (const auto& [kind, calcBy] : derived) {
                for (const int statistic : statistics)
                    analysis.list(2, {VarOf(kind, statistic, calcBy)});
            }
            if (recordLevel >= 0)
                analysis.axes[recordLevel].recordLevel = true;
            // A calculated sample variable on a record-level axis stores
            // every cell along it into the total.
            analysis.sampleVariables = {VarOf(2, 7, 0), VarOf(vkIndividuals, msMean, cbSamples)};
            MxGroupTable table(&analysis);
            table.Reset();
            table.SetRoutesOff(plain ? kEveryRouteOff : kNoRouteOff);
            std::mt19937 random(58);
            GroupAndSeed(table, 2, {0, 1, 2, 3, 4, 5, 6}, 5, 2, {std::begin(seeds), std::end(seeds)}, random);
            std::uniform_int_distribution<int> draw(0, 40);
            // Rows of few samples, whose spreads a count that is one cell
            // for the row answers at once: one sample (as each row of a
            // table by sample), halves that round to even (0.5 to 0, 1.5
            // and 2.5 to 2), and a count Round cannot take.
            const double fewSamples[] = {1, 0.5, 1.5, 2.5, std::nan("")};
            for (int r = 0; r < 5; ++r) {
                for (int c = -1; c < 5; ++c)
                    table.SetCellValue(2, c, r, 1, VarOf(2, 7, 0), fewSamples[r]);
            }
            // A sample's squares about the cell's own shift, in part of the
            // cells; a first sample of denominator 0 fixes no shift.
            for (const MxVarId& id : shiftedSquares) {
                const int var = table.IndexOfVariable(2, id);
                for (int p = -1; p < 2; ++p) {
                    for (int r = -1; r < 7; ++r) {
                        for (int c = -1; c < 5; ++c) {
                            const int x = draw(random), y = draw(random) % 4;
                            if (x > 12)
                                table.AddWalkShiftedSquare(2, var, false, c, r, p, x * 0.5, y, nullptr);
                        }
                    }
                }
            }
            table.CalculateVariables(false);
            routes[plain ? 0 : 1].Add(table, 2);
        }
        ExpectSameCells(routes[0], routes[1]);
    }
}

// A calculated variable's cells are cleared before they are worked out:
// by boxes of slots on the fast route, one pair of indexes at a time on
// the plain one.  Every cell of every variable, value and flag, is the
// plain route's, bit for bit: variables on each axis (whose cells lack
// the rows or the columns), with and without page groups, a calculated
// sample variable whose indexes on a record-level axis go to the total,
// percentages whose totals sum their cells, axes without groups, and
// calculated cells holding stale values that a cell the clear misses
// keeps (or a total adds to).
TEST(GroupTableCalc, CalculatedCellsAreClearedAsOnThePlainRoute)
{
    const MxVarId seeds[] = {VarOf(13, 7, 5), VarOf(13, 2, 5), VarOf(2, 7, 0), VarOf(22, 7, 0), VarOf(13, 7, 0)};
    const MxVarId calculated[] = {VarOf(13, msMean, cbSamples), VarOf(13, msStdDev, cbSamples),
                                  VarOf(13, msMean, cbEffort), VarOf(13, msPercent),
                                  VarOf(vkRelativeBiomass, msSum)};
    struct Case
    {
        const char* what;
        int groups[3];
        int recordLevel;  // the record-level axis; -1 none
    };
    const Case cases[] = {
        {"rows, columns and pages", {6, 4, 2}, -1},   {"no page groups", {6, 4, 0}, -1},
        {"record-level rows", {6, 4, 2}, 0},          {"record-level columns", {5, 3, 0}, 1},
        {"record-level pages", {3, 4, 3}, 2},         {"no row groups", {0, 4, 2}, 1},
        {"no groups at all", {0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteCells routes[2];
        for (const bool plain : {true, false}) {
            FakeAnalysis analysis;
            for (int axis = 0; axis < 3; ++axis) {
                for (const MxVarId& id : seeds)
                    analysis.list(axis, {id});
                for (const MxVarId& id : calculated)
                    analysis.list(axis, {id});
            }
            analysis.accumulated.assign(std::begin(seeds), std::end(seeds));
            analysis.sampleVariables = {VarOf(2, 7, 0), VarOf(vkRelativeBiomass, msSum)};
            if (c.recordLevel >= 0)
                analysis.axes[c.recordLevel].recordLevel = true;
            MxGroupTable table(&analysis);
            table.Reset();
            table.SetRoutesOff(plain ? kEveryRouteOff : kNoRouteOff);
            table.GroupIndex(0, QString(), true, true, false);  // the walk has begun
            for (int axis = 0; axis < 3; ++axis) {
                for (int i = 0; i < c.groups[axis]; ++i)
                    table.GroupIndex(axis, QStringLiteral("G%1").arg(i), true, true, false);
            }
            std::mt19937 random(61);
            std::uniform_int_distribution<int> draw(0, 40);
            std::vector<MxVarId> filled(std::begin(seeds), std::end(seeds));
            filled.insert(filled.end(), std::begin(calculated), std::end(calculated));
            for (int axis = 0; axis < 3; ++axis) {
                for (const MxVarId& id : filled) {
                    for (int p = -1; p < c.groups[2]; ++p) {
                        for (int r = -1; r < c.groups[0]; ++r) {
                            for (int col = -1; col < c.groups[1]; ++col) {
                                const int value = draw(random);
                                if (value > 6)  // the rest as the walk left them
                                    table.SetCellValue(axis, col, r, p, id, value * 0.75);
                            }
                        }
                    }
                }
            }
            table.CalculateVariables(false);
            for (int axis = 0; axis < 3; ++axis)
                routes[plain ? 0 : 1].Add(table, axis);
        }
        ExpectSameCells(routes[0], routes[1]);
    }
}

// Every cell of the variables of an axis as the table's reads find it
// (ReadCell, CellValue and IsAvailable), at every pair of indexes from -1,
// without laying out the cells of a variable worked out when read.
std::vector<double> ReadEveryCell(const MxGroupTable& table, int axis)
{
    std::vector<double> read;
    const MxVarIdList& variables = table.Axis(axis).Variables();
    for (int var = 0; var < static_cast<int>(variables.size()); ++var) {
        const MxVarId& id = variables[static_cast<size_t>(var)].VarId;
        for (int p = -1; p < table.NumberOfGroups(2); ++p) {
            for (int r = -1; r < (axis == 0 ? 0 : table.NumberOfGroups(0)); ++r) {
                for (int c = -1; c < (axis == 1 ? 0 : table.NumberOfGroups(1)); ++c) {
                    const MxCellRead cell = table.ReadCell(axis, var, c, r, p);
                    read.insert(read.end(), {cell.exists ? 1.0 : 0.0, cell.value, cell.available ? 1.0 : 0.0,
                                             table.CellValue(axis, c, r, p, id),
                                             table.IsAvailable(axis, c, r, p, id) ? 1.0 : 0.0});
                }
            }
        }
    }
    return read;
}

void ExpectSameReads(const std::vector<double>& plain, const std::vector<double>& fast)
{
    ASSERT_EQ(plain.size(), fast.size());
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(0, std::memcmp(&plain[i], &fast[i], sizeof(double)))
            << "read " << i << ": plain " << plain[i] << ", fast " << fast[i];
}

// Means and spreads whose cells stand alone keep none after the
// calculation: each read works its cell out from the cells the walk
// filled, the same bit for bit as the plain route's stored cell, value
// and flag, and so do the cells laid out before anything changes what
// they read.  Seeded tables of rows, columns and pages with the variables
// on the pages axis or on the columns axis, a sample variable on a
// record-level axis (its reads go to the total), squares about each
// cell's own shift, a standard error read from a standard deviation that
// is itself worked out when read, and rows of one sample.  After the
// calculation comes a change: none, groups moved (the cells follow what
// they read, but a record-level axis' first group moving lays them out), a sum the mean reads set anew, a value added to the mean, a
// group put in (whose cells hold no value, as the calculation left them)
// and a sort that calculates again.
TEST(GroupTableCalc, CellsWorkedOutWhenReadAreTheStoredOnesBeforeAndAfterAChange)
{
    const MxVarId seeds[] = {VarOf(13, 7, 5), VarOf(13, 2, 5), VarOf(2, 7, 0),  VarOf(13, 7, 3),
                             VarOf(22, 7, 0), VarOf(13, 2, 3), VarOf(22, 2, 0), VarOf(13, 4, 3)};
    const MxVarId mean = VarOf(13, msMean, cbSamples);
    const MxVarId calculated[] = {mean, VarOf(13, msStdDev, cbSamples), VarOf(13, msStdError, cbSamples),
                                  VarOf(13, msUpper95, cbSamples), VarOf(13, msMean, cbEffort),
                                  VarOf(13, msStdDev, cbEffort), VarOf(13, msVariationCoef, cbEffort)};
    enum Change { kNone, kMoved, kSumSet, kMeanAdded, kGroupPut, kSorted, kSumSetSorted };
    struct Case
    {
        const char* what;
        int axis;         // of the variables
        int recordLevel;  // -1 none
        Change change;
        bool laidOut;  // whether the change lays the cells out
    };
    const Case cases[] = {
        {"pages axis, read only", 2, -1, kNone, false},
        {"pages axis, record-level rows, read only", 2, 0, kNone, false},
        {"columns axis, record-level pages, read only", 1, 2, kNone, false},
        {"groups moved", 2, -1, kMoved, false},
        // A sample variable's total along record-level columns is worked
        // out from the first column's cells of what it reads.
        {"groups moved along record-level columns", 2, 1, kMoved, true},
        {"a sum the mean reads set anew", 2, -1, kSumSet, true},
        {"columns axis, a value added to the mean", 1, -1, kMeanAdded, true},
        {"a group put in", 2, 0, kGroupPut, true},
        {"sorted by key and calculated again", 2, -1, kSorted, false},
        // The sort works the table out again when a value was set since the
        // last time: the percentage follows the new sum.
        {"a sum set anew, then sorted by key", 2, -1, kSumSetSorted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> reads[2];
        RouteCells routes[2];
        for (const bool plain : {true, false}) {
            FakeAnalysis analysis;
            for (const MxVarId& id : seeds) {
                analysis.list(c.axis, {id});
                analysis.seeded({id});
            }
            for (const MxVarId& id : calculated)
                analysis.list(c.axis, {id});
            // A percentage the calculation stores, of the sum set anew.
            if (c.change == kSumSetSorted)
                analysis.list(c.axis, {VarOf(13, msPercent)});
            if (c.recordLevel >= 0)
                analysis.axes[c.recordLevel].recordLevel = true;
            analysis.sampleVariables = {VarOf(2, 7, 0), VarOf(2, 2, 0), VarOf(13, msMean, cbEffort)};
            analysis.sortLoc = c.change == kSorted || c.change == kSumSetSorted ? MxRowSort::ByKey : MxRowSort::None;
            MxGroupTable table(&analysis);
            table.Reset();
            table.SetRoutesOff(plain ? kEveryRouteOff : kNoRouteOff);
            // Rows out of key order, for the sort to move.
            std::mt19937 random(70);
            GroupAndSeed(table, c.axis, {3, 0, 5, 1, 4, 2}, 4, 2, {std::begin(seeds), std::end(seeds)}, random);
            std::uniform_int_distribution<int> draw(0, 40);
            // Rows of one sample, whose spreads are not available.
            for (int col = -1; col < 4; ++col)
                table.SetCellValue(c.axis, col, 2, 1, VarOf(2, 7, 0), 1);
            const int squares = table.IndexOfVariable(c.axis, VarOf(13, 2, 5));
            for (int p = -1; p < 2; ++p) {
                for (int r = -1; r < 6; ++r) {
                    for (int col = -1; col < 4; ++col) {
                        const int x = draw(random), y = draw(random) % 4;
                        if (x > 12)
                            table.AddWalkShiftedSquare(c.axis, squares, false, col, r, p, x * 0.5, y, nullptr);
                    }
                }
            }
            table.CalculateVariables(false);
            const int meanVar = table.IndexOfVariable(c.axis, mean);
            EXPECT_EQ(table.IsWorkedOutWhenRead(c.axis, meanVar), !plain);
            switch (c.change) {
            case kNone:
                break;
            case kMoved:
                table.MoveGroup(1, 4, 0);
                table.MoveGroup(0, 4, 1);
                table.MoveGroup(0, 2, 2);
                break;
            case kSumSet:
                table.SetCellValue(c.axis, 1, 3, 0, VarOf(13, 7, 5), 17.5);
                break;
            case kMeanAdded:
                table.AddValue(c.axis, -1, 3, 0, mean, 2.5, 0);
                break;
            case kGroupPut:
                table.GroupIndex(1, QStringLiteral("C10"), true, true, true);
                break;
            case kSorted:
                table.SortGroups();
                break;
            case kSumSetSorted:
                // Sorted once, the rows keep their places at the second
                // sort, which only the new sum tells to work out again.
                table.SortGroups();
                table.SetCellValue(c.axis, 1, 3, 0, VarOf(13, 7, 5), 17.5);
                table.SortGroups();
                break;
            }
            EXPECT_EQ(table.IsWorkedOutWhenRead(c.axis, meanVar), !plain && !c.laidOut);
            reads[plain ? 0 : 1] = ReadEveryCell(table, c.axis);
            routes[plain ? 0 : 1].Add(table, c.axis);
        }
        ExpectSameReads(reads[0], reads[1]);
        ExpectSameCells(routes[0], routes[1]);
    }
}

// Values far from 0 against their spread, fed as the record walk feeds
// them: sums and counts by AddValue, the squares about the variable's
// reference ratio by AddSquare.  Plain sums of squares kept nothing of the
// spread: 0 for A, 2 for B, 5.29 for the total and 2.94 for the ratio.
// R (tests/charts/reference/trend_reference.R): sd(1e8 + c(0, 1, 2)),
// sd(1e8 + c(10, 12)), sd(1e8 + c(0, 1, 2, 10, 12)); for the ratio r =
// sum(x) / sum(y), sqrt(sum((x - r y)^2) / 2) / mean(y) (the catches 10,
// 20, 30 of MeansAndSpreadsOfRatios plus 1e8 per unit of effort, which
// leaves the spread as it was).
TEST(GroupTableCalc, SpreadOfValuesFarFromZero)
{
    FakeAnalysis analysis;
    const MxVarId sum = VarOf(vkLength, msSum, cbRecords);
    const MxVarId records = VarOf(vkBioRecords, msSum);
    const MxVarId squares = VarOf(vkLength, msSumOfSquares, cbRecords);
    const MxVarId sd = VarOf(vkLength, msStdDev, cbRecords);
    const MxVarId catches = VarOf(vkIndividuals, msSum, cbEffort);
    const MxVarId effort = VarOf(vkAbsoluteEffort, msSum);
    const MxVarId samples = VarOf(vkSamples, msSum);
    const MxVarId catchSquares = VarOf(vkIndividuals, msSumOfSquares, cbEffort);
    const MxVarId effortSquares = VarOf(vkAbsoluteEffort, msSumOfSquares);
    const MxVarId products = VarOf(vkIndividuals, msSumTimesEffort, cbEffort);
    const MxVarId perEffort = VarOf(vkIndividuals, msStdDev, cbEffort);
    analysis.list(1, {sum, records, squares, sd, catches, effort, samples, catchSquares,
                      effortSquares, products, perEffort});
    analysis.seeded({sum, records, squares, catches, effort, samples, catchSquares,
                     effortSquares, products});
    MxGroupTable table(&analysis);
    const int a = table.GroupIndex(0, QStringLiteral("A"), true, true, false);
    const int b = table.GroupIndex(0, QStringLiteral("B"), true, true, false);
    const auto record = [&](int row, double length) {
        table.AddValue(1, -1, row, -1, sum, length, 7);
        table.AddValue(1, -1, row, -1, records, 1, 7);
        table.AddSquare(1, -1, row, -1, squares, length, 1, 1, 7);
    };
    for (double d : {0.0, 1.0, 2.0})
        record(a, 1e8 + d);
    for (double d : {10.0, 12.0})
        record(b, 1e8 + d);
    const double sampleCatch[] = {1e8 + 10, 2e8 + 20, 2e8 + 30};
    const double sampleEffort[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i) {
        const double x = sampleCatch[i], y = sampleEffort[i];
        table.AddValue(1, -1, a, -1, catches, x, 7);
        table.AddValue(1, -1, a, -1, effort, y, 7);
        table.AddValue(1, -1, a, -1, samples, 1, 7);
        table.AddSquare(1, -1, a, -1, catchSquares, x, y, 1, 7);
        table.AddValue(1, -1, a, -1, effortSquares, y * y, 7);
        table.AddValue(1, -1, a, -1, products, x * y, 7);
    }
    table.CalculateVariables(false);

    EXPECT_NEAR(table.CellValue(1, -1, a, -1, sd), 1, 1e-9);
    EXPECT_NEAR(table.CellValue(1, -1, b, -1, sd), 1.41421356237310, 1e-9);
    EXPECT_NEAR(table.CellValue(1, -1, -1, -1, sd), 5.56776436283002, 1e-9);
    EXPECT_NEAR(table.CellValue(1, -1, a, -1, perEffort), 3.17490157327751, 1e-9);
    // Squares added plainly (or stored) are about 0, as before.
    EXPECT_EQ(table.SquaresReference(1, effortSquares), 0);
}

// # Individuals in rows A, B, columns G1, G2, pages P1 (30, 10, 20, 40) and
// P2 (5, 15, 0, 20); the percentages worked by hand (each cell over the
// sum of its area: 140 for the table, 100 and 40 for the pages ...).
class GroupTablePercentages : public testing::Test
{
protected:
    const MxVarId number = VarOf(vkIndividuals, msSum);
    const MxVarId table0 = percentOf(VarOf(vkIndividuals, msPercent), pbTable);
    const MxVarId page = percentOf(VarOf(vkIndividuals, msPercent), pbPage);
    const MxVarId row = percentOf(VarOf(vkIndividuals, msPercent), pbRow);
    const MxVarId column = percentOf(VarOf(vkIndividuals, msPercent), pbColumn);
    FakeAnalysis analysis;

    void fill(MxGroupTable& t, bool pages)
    {
        const int a = t.GroupIndex(0, QStringLiteral("A"), true, true, false);
        const int b = t.GroupIndex(0, QStringLiteral("B"), true, true, false);
        const int g1 = t.GroupIndex(1, QStringLiteral("G1"), true, true, false);
        const int g2 = t.GroupIndex(1, QStringLiteral("G2"), true, true, false);
        const int p1 = pages ? t.GroupIndex(2, QStringLiteral("P1"), true, true, false) : -1;
        t.AddValue(2, g1, a, p1, number, 30, 7);
        t.AddValue(2, g2, a, p1, number, 10, 7);
        t.AddValue(2, g1, b, p1, number, 20, 7);
        t.AddValue(2, g2, b, p1, number, 40, 7);
        if (!pages)
            return;
        const int p2 = t.GroupIndex(2, QStringLiteral("P2"), true, true, false);
        t.AddValue(2, g1, a, p2, number, 5, 7);
        t.AddValue(2, g2, a, p2, number, 15, 7);
        t.AddValue(2, g1, b, p2, number, 0, 7);
        t.AddValue(2, g2, b, p2, number, 20, 7);
    }

    // A/G1, A/G2, B/G1, B/G2 of a page.
    static void expectCells(const MxGroupTable& t, const MxVarId& v, int p, std::vector<double> values)
    {
        const double got[] = {t.CellValue(2, 0, 0, p, v), t.CellValue(2, 1, 0, p, v),
                              t.CellValue(2, 0, 1, p, v), t.CellValue(2, 1, 1, p, v)};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], values[static_cast<size_t>(i)], 1e-6) << "page " << p << " cell " << i;
    }
};

TEST_F(GroupTablePercentages, OfTablePageRowAndColumn)
{
    analysis.list(2, {number, table0, page, row, column});
    analysis.seeded({number});
    MxGroupTable t(&analysis);
    fill(t, true);
    t.CalculateVariables(false);

    expectCells(t, table0, 0, {21.428571, 7.142857, 14.285714, 28.571429});
    expectCells(t, table0, 1, {3.571429, 10.714286, 0, 14.285714});
    expectCells(t, table0, -1, {25, 17.857143, 14.285714, 42.857143});
    EXPECT_NEAR(t.CellValue(2, -1, -1, -1, table0), 100, 1e-9);

    expectCells(t, page, 0, {30, 10, 20, 40});
    expectCells(t, page, 1, {12.5, 37.5, 0, 50});
    expectCells(t, page, -1, {25, 17.857143, 14.285714, 42.857143});  // computed directly
    for (int p : {0, 1, -1})
        EXPECT_NEAR(t.CellValue(2, -1, -1, p, page), 100, 1e-9);

    expectCells(t, row, 0, {75, 25, 33.333333, 66.666667});
    EXPECT_NEAR(t.CellValue(2, -1, 0, 0, row), 100, 1e-9);
    EXPECT_NEAR(t.CellValue(2, -1, 1, 0, row), 100, 1e-9);
    EXPECT_NEAR(t.CellValue(2, 0, -1, 0, row), 50, 1e-9);
    EXPECT_NEAR(t.CellValue(2, 1, -1, 0, row), 50, 1e-9);

    expectCells(t, column, 0, {60, 20, 40, 80});
    EXPECT_NEAR(t.CellValue(2, 0, -1, 0, column), 100, 1e-9);
    EXPECT_NEAR(t.CellValue(2, 1, -1, 0, column), 100, 1e-9);
    EXPECT_NEAR(t.CellValue(2, -1, 0, 0, column), 40, 1e-9);
    EXPECT_NEAR(t.CellValue(2, -1, 1, 0, column), 60, 1e-9);
}

TEST_F(GroupTablePercentages, OfTheTableWithSummedValuesAndNoPageGroups)
{
    // The only page is the total page: it is computed all the same.
    MxVarId summed = table0;
    summed.SumTotals = true;
    analysis.list(2, {number, summed});
    analysis.seeded({number});
    MxGroupTable t(&analysis);
    fill(t, false);
    t.CalculateVariables(false);
    expectCells(t, summed, -1, {30, 10, 20, 40});
    EXPECT_NEAR(t.CellValue(2, -1, -1, -1, summed), 100, 1e-9);
}

// Index of relative importance (40 + 25) * 80; maturity 100 * round(12.4)
// / 30; investigation 100 * 30 / 40; biomass 40 fish of 12.5 g: by hand.
TEST(GroupTableCalc, DerivedKinds)
{
    FakeAnalysis analysis;
    const MxVarId iri = VarOf(vkRelativeImportance, msSum);
    const MxVarId biomass = with(VarOf(vkBiomass, msSum), vrSingleIndividual);
    const MxVarId relative = with(VarOf(vkRelativeBiomass, msSum), vrSingleIndividual);
    const MxVarId maturity = VarOf(vkMaturity, msSum);
    const MxVarId noneStaged = with(VarOf(vkMaturity, msSum), vrRankTest);
    const MxVarId onlyMature = percentOf(with(VarOf(vkMaturity, msSum), 0, 3), pbTable);
    const MxVarId investigation = VarOf(vkInvestigation, msSum);
    const Seeds seeds = {
        {VarOf(13, 8), 40}, {VarOf(14, 8), 25}, {VarOf(5, 8), 80},
        {VarOf(13, 7), 40}, {with(VarOf(14, 9, cbIndividuals), vrSingleIndividual), 12.5},
        {VarOf(22, 7), 0},
        {with(VarOf(13, 7), 12), 12.4}, {with(VarOf(13, 7), 8), 30},
        {with(VarOf(13, 7), 13), 0}, {with(VarOf(13, 7), 9), 0},
        {with(VarOf(13, 7), 12, 3), 3}, {with(VarOf(13, 7), 8, 3), 0},
        {with(VarOf(vkMaturity, msSum), 0, 3), 55},  // the starting value of onlyMature
    };
    for (const auto& [id, value] : seeds) {
        analysis.list(0, {id});
        analysis.seeded({id});
    }
    analysis.list(0, {iri, biomass, relative, maturity, noneStaged, onlyMature, investigation});
    MxGroupTable table(&analysis);
    deriveWithoutGroups(analysis, table, seeds);

    auto at = [&](const MxVarId& v) { return table.CellValue(0, -1, -1, -1, v); };
    EXPECT_DOUBLE_EQ(at(iri), 5200);
    EXPECT_DOUBLE_EQ(at(biomass), 500);
    EXPECT_TRUE(std::isnan(at(relative)));  // no effort
    EXPECT_DOUBLE_EQ(at(maturity), 40);
    EXPECT_TRUE(std::isnan(at(noneStaged)));
    EXPECT_DOUBLE_EQ(at(onlyMature), 55);  // mature fish but none staged
    EXPECT_DOUBLE_EQ(at(investigation), 75);
}

// A samples count is kept in the totals of a record-level axis, so a mean
// by samples of a class there divides by the samples of its total: by
// hand, 6 / 3 and 9 / 3 (the samples count set at a class lands in the
// total too).
TEST(GroupTableCalc, AMeanBySamplesOfARecordLevelClassTakesTheSamplesOfItsTotal)
{
    FakeAnalysis analysis;
    analysis.axes[0].recordLevel = true;  // rows are length classes
    const MxVarId weight = VarOf(vkWeight, msSum, cbSamples);
    const MxVarId samples = MxGroupTable::SamplesCountVarId();
    const MxVarId mean = VarOf(vkWeight, msMean, cbSamples);
    analysis.list(2, {weight, samples, mean});
    analysis.seeded({weight, samples});
    analysis.sampleVariables = {samples};
    MxGroupTable table(&analysis);
    const int col = table.GroupIndex(1, QStringLiteral("GN"), true, true, false);
    for (const auto& [key, value] : {std::pair{"10", 6.0}, std::pair{"20", 9.0}}) {
        const int row = table.GroupIndex(0, QString::fromLatin1(key), true, true, false);
        table.SetCellValue(2, col, row, -1, weight, value);
    }
    table.SetCellValue(2, col, 0, -1, samples, 3);
    table.CalculateVariables(false);
    EXPECT_DOUBLE_EQ(table.CellValue(2, col, -1, -1, samples), 3);
    EXPECT_DOUBLE_EQ(table.CellValue(2, col, 0, -1, mean), 2);
    EXPECT_DOUBLE_EQ(table.CellValue(2, col, 1, -1, mean), 3);
}

// Shannon terms -p ln p of the # Individuals percentages and the evenness
// H / ln S, checked with python3 (-sum(p*log(p)), / log(S)).
TEST(GroupTableCalc, DiversityOfSpeciesRows)
{
    struct Case
    {
        std::vector<double> percents;
        std::vector<double> terms;
        double shannon, evenness;
    };
    const Case cases[] = {
        {{40, 60}, {0.36651629, 0.30649537}, 0.67301167, 0.97095059},
        {{50, 30, 20}, {0.34657359, 0.36119184, 0.32188758}, 1.02965301, 0.93723056},
    };
    const MxVarId percent = VarOf(vkIndividuals, msPercent);
    const MxVarId shannon = VarOf(vkShannon, msSum);
    const MxVarId species = VarOf(vkSpeciesCount, msSum);
    const MxVarId evenness = VarOf(vkEvenness, msSum);
    for (const Case& c : cases) {
        FakeAnalysis analysis;
        analysis.axes[0].recordLevel = true;  // rows are species
        analysis.list(1, {percent, shannon, species, evenness});
        analysis.seeded({percent, species});
        MxGroupTable table(&analysis);
        const int n = static_cast<int>(c.percents.size());
        for (int i = 0; i < n; ++i) {
            const int r = table.GroupIndex(0, QStringLiteral("S%1").arg(i), true, true, false);
            table.SetCellValue(1, -1, r, -1, percent, c.percents[static_cast<size_t>(i)]);
        }
        table.SetCellValue(1, -1, -1, -1, species, n);
        table.CalculateVariables(false);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(table.CellValue(1, -1, i, -1, shannon), c.terms[static_cast<size_t>(i)], 1e-8);
        EXPECT_NEAR(table.CellValue(1, -1, -1, -1, shannon), c.shannon, 1e-8);
        EXPECT_NEAR(table.CellValue(1, -1, -1, -1, evenness), c.evenness, 1e-8);
    }
}

// A pages-axis Shannon term reads the percentage of the row when the
// columns are species, else of the column (terms of 40 % and 60 %).
TEST(GroupTableCalc, ShannonOfAPagesAxisVariableTakesTheSpeciesPercentage)
{
    const MxVarId ofRow = percentOf(VarOf(vkIndividuals, msPercent), pbRow);
    const MxVarId ofColumn = percentOf(VarOf(vkIndividuals, msPercent), pbColumn);
    const MxVarId shannon = VarOf(vkShannon, msSum);
    for (bool speciesColumns : {true, false}) {
        FakeAnalysis analysis;
        analysis.axes[1].groupField = speciesColumns ? dfSpecies : dfGear;
        analysis.list(2, {ofRow, ofColumn, shannon});
        analysis.seeded({ofRow, ofColumn});
        MxGroupTable table(&analysis);
        const int row = table.GroupIndex(0, QStringLiteral("Station"), true, true, false);
        const int col = table.GroupIndex(1, QStringLiteral("G"), true, true, false);
        table.SetCellValue(2, col, row, -1, ofRow, 40);
        table.SetCellValue(2, col, row, -1, ofColumn, 60);
        table.CalculateVariables(false);
        EXPECT_NEAR(table.CellValue(2, col, row, -1, shannon), speciesColumns ? 0.36651629 : 0.30649537,
                    1e-8);
    }
}

// Worked by hand: mean 10/0, CV 0/0; n = 1 has no SD, SE, CV, half-width
// or limits (its cleared starting value of SE 9 must not show through); n = 2
// with values 4 and 6 (sd sqrt(2), se 1, half-width 12.71 from the t table).
TEST(GroupTableCalc, StatisticsOfEmptyAndSmallCells)
{
    FakeAnalysis analysis;
    const MxVarId mean = VarOf(13, 9, 5);
    const MxVarId cv = VarOf(15, 14, 5);
    const MxVarId sd1 = with(VarOf(14, 12, 5), 2);
    const MxVarId se1 = percentOf(with(VarOf(14, 13, 5), 2), pbTable);
    const MxVarId hw1 = with(VarOf(14, 6, 5), 2);
    const MxVarId cv1 = with(VarOf(14, 14, 5), 2);
    const MxVarId lower1 = with(VarOf(14, 15, 5), 2);
    const MxVarId upper1 = with(VarOf(14, 16, 5), 2);
    const MxVarId sd2 = with(VarOf(14, 12, 5), 4);
    const MxVarId se2 = with(VarOf(14, 13, 5), 4);
    const MxVarId hw2 = with(VarOf(14, 6, 5), 4);
    const Seeds seeds = {
        {VarOf(13, 7, 5), 10}, {VarOf(2, 7), 0},
        {VarOf(15, 12, 5), 0}, {VarOf(15, 9, 5), 0},
        {with(VarOf(14, 7, 5), 2), 7}, {with(VarOf(2, 7), 2), 1}, {with(VarOf(14, 2, 5), 2), 49},
        {with(VarOf(14, 13, 5), 2), 9},  // the starting value of se1
        {with(VarOf(14, 7, 5), 4), 10}, {with(VarOf(2, 7), 4), 2}, {with(VarOf(14, 2, 5), 4), 52},
    };
    for (const auto& [id, value] : seeds) {
        analysis.list(0, {id});
        analysis.seeded({id});
    }
    analysis.list(0, {mean, cv, sd1, se1, hw1, cv1, lower1, upper1, sd2, se2, hw2});
    MxGroupTable table(&analysis);
    deriveWithoutGroups(analysis, table, seeds);

    auto at = [&](const MxVarId& v) { return table.CellValue(0, -1, -1, -1, v); };
    EXPECT_TRUE(std::isnan(at(mean)));
    EXPECT_TRUE(std::isnan(at(cv)));
    EXPECT_TRUE(std::isnan(at(sd1)));
    for (const MxVarId& v : {se1, hw1, cv1, lower1, upper1})
        EXPECT_TRUE(std::isnan(at(v))) << v.Statistic;
    EXPECT_NEAR(at(sd2), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(at(se2), 1, 1e-12);
    EXPECT_NEAR(at(hw2), 12.71, 1e-12);
}

// A mean over a class whose count is 0 is not available also when the
// totals are summed: the summing store used to leave an available 0 there,
// which the charts then drew as a 0 bar.  A class with samples keeps its
// mean (10 / 2 by hand).
TEST(GroupTableCalc, AMeanOverNoCountStaysMissingUnderSummedTotals)
{
    FakeAnalysis analysis;
    MxVarId mean = VarOf(13, 9, 5);
    mean.SumTotals = true;
    const MxVarId sum = VarOf(13, 7, 5);
    const MxVarId samples = VarOf(2, 7);
    analysis.list(1, {sum, samples, mean});
    analysis.seeded({sum, samples});
    MxGroupTable table(&analysis);
    table.Reset();
    const int empty = table.GroupIndex(0, QStringLiteral("A"), true, true, false);
    const int full = table.GroupIndex(0, QStringLiteral("B"), true, true, false);
    table.SetCellValue(1, -1, empty, -1, sum, 0);
    table.SetCellValue(1, -1, empty, -1, samples, 0);
    table.SetCellValue(1, -1, full, -1, sum, 10);
    table.SetCellValue(1, -1, full, -1, samples, 2);
    table.CalculateVariables(false);

    EXPECT_TRUE(std::isnan(table.CellValue(1, -1, empty, -1, mean)));
    EXPECT_EQ(table.CellValue(1, -1, full, -1, mean), 5);
}

// Relative biomass is a rate per unit of effort: the Total page takes the
// total biomass over the total effort, never the sum of the pages' rates.
// By hand: 600 g / 2 sets = 300, 900 g / 6 sets = 150, total 1500 g / 8
// sets = 187.5 (the sum of the rates, 450, is no biomass per set).
TEST(GroupTableCalc, RelativeBiomassOfTheTotalIsTotalBiomassOverTotalEffort)
{
    FakeAnalysis analysis;
    const MxVarId biomass = VarOf(vkBiomass, msSum);
    const MxVarId effort = VarOf(vkAbsoluteEffort, msSum);
    const MxVarId relative = VarOf(vkRelativeBiomass, msSum);
    analysis.list(1, {biomass, effort, relative});
    analysis.seeded({biomass, effort});
    MxGroupTable table(&analysis);
    table.Reset();
    const int row = table.GroupIndex(0, QStringLiteral("12"), true, true, false);
    const int p1 = table.GroupIndex(2, QStringLiteral("P1"), true, true, false);
    const int p2 = table.GroupIndex(2, QStringLiteral("P2"), true, true, false);
    for (const auto& [page, grams, sets] : {std::tuple{p1, 600.0, 2.0}, std::tuple{p2, 900.0, 6.0}}) {
        table.AddValue(1, -1, row, page, biomass, grams, 7);
        table.AddValue(1, -1, row, page, effort, sets, 7);
    }
    table.CalculateVariables(false);

    EXPECT_DOUBLE_EQ(table.CellValue(1, -1, row, p1, relative), 300);
    EXPECT_DOUBLE_EQ(table.CellValue(1, -1, row, p2, relative), 150);
    EXPECT_DOUBLE_EQ(table.CellValue(1, -1, row, -1, relative), 187.5);
    EXPECT_DOUBLE_EQ(table.CellValue(1, -1, -1, -1, relative), 187.5);
}

TEST(GroupTableCalc, CumulativeSumAlongTheColumns)
{
    FakeAnalysis analysis;
    const MxVarId twin = VarOf(vkIndividuals, msSum);
    const MxVarId running = cumulative(twin);
    analysis.list(0, {twin, running});
    MxGroupTable table(&analysis);
    const double values[] = {5, 3, 0, 2};
    for (int c = 0; c < 4; ++c) {
        const int g = table.GroupIndex(1, QStringLiteral("Week %1").arg(c + 1), true, true, false);
        table.AddValue(0, g, -1, -1, twin, values[c], 7);
    }
    table.CalculateVariables(false);
    const double expected[] = {5, 8, 8, 10, 10};  // the total column last
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(table.CellValue(0, c, -1, -1, running), expected[c]) << c;
    EXPECT_EQ(table.CellValue(0, -1, -1, -1, twin), 10);
}

TEST(GroupTableCalc, CumulativeValuesWithoutGroupsToRunAlong)
{
    // A rows-axis variable cumulates along the columns, a body variable
    // along the pages; without such groups each keeps its own value.
    FakeAnalysis analysis;
    const MxVarId twin = VarOf(vkIndividuals, msSum);
    const MxVarId running = cumulative(twin);
    analysis.list(0, {twin, running});
    analysis.list(2, {twin, running});
    MxGroupTable table(&analysis);
    const int row = table.GroupIndex(0, QStringLiteral("A"), true, true, false);
    table.AddValue(0, -1, -1, -1, twin, 3, 7);
    table.AddValue(2, -1, row, -1, twin, 6, 7);
    table.CalculateVariables(false);
    EXPECT_EQ(table.CellValue(0, -1, -1, -1, running), 3);
    EXPECT_EQ(table.CellValue(2, -1, row, -1, running), 6);
}

// Stations A, B, C by species G1, G2 on one page, # Individuals
// A/G1 5, B/G2 3, C/G1 2, C/G2 4: counts by hand.
TEST(GroupTableCalc, CountsOfCellsAndSpecies)
{
    FakeAnalysis analysis;
    const MxVarId number = VarOf(vkIndividuals, msSum);
    const MxVarId cells = VarOf(vkCountCells, msSum);
    const MxVarId perStation = VarOf(vkSpeciesCount, msSum);
    analysis.axes[1].groupField = dfSpecies;
    analysis.axes[2].shown.emplace_back(number);
    analysis.list(0, {perStation});
    analysis.list(1, {perStation});
    analysis.list(2, {number, cells});
    MxGroupTable table(&analysis);
    for (const char* station : {"A", "B", "C"})
        table.GroupIndex(0, QString::fromLatin1(station), true, true, false);
    table.GroupIndex(1, QStringLiteral("G1"), true, true, false);
    table.GroupIndex(1, QStringLiteral("G2"), true, true, false);
    table.GroupIndex(2, QStringLiteral("2021"), true, true, false);
    table.AddValue(2, 0, 0, 0, number, 5, 7);
    table.AddValue(2, 1, 1, 0, number, 3, 7);
    table.AddValue(2, 0, 2, 0, number, 2, 7);
    table.AddValue(2, 1, 2, 0, number, 4, 7);
    table.CalculateVariables(false);

    // Count cells on the pages axis: 1 where fish were caught, and in the
    // total column the number of such cells of every row, the third row
    // and the total row included.
    const double presence[3][2] = {{1, 0}, {0, 1}, {1, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(table.CellValue(2, c, r, 0, cells), presence[r][c]) << r << " " << c;
    const double perRow[] = {1, 1, 2, 2};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(table.CellValue(2, -1, r, 0, cells), perRow[r]) << r;

    // Count of species per station (columns axis) and in all (rows axis).
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(table.CellValue(1, -1, r, 0, perStation), perRow[r]) << r;
    EXPECT_EQ(table.CellValue(0, 0, -1, 0, perStation), 1);
    EXPECT_EQ(table.CellValue(0, 1, -1, 0, perStation), 1);
    EXPECT_EQ(table.CellValue(0, -1, -1, 0, perStation), 2);
}

// An external data set linked to its variable, loaded by the calculation.
class ExternalData : public IMxVarLink, public IMxExternalDataSet
{
public:
    MxVarId id;
    int loads = 0;
    bool fail = false;

    IMxExternalDataSet* ExternalDataSet() override { return this; }
    void LoadExternalData(MxGroupTable& table) override
    {
        ++loads;
        if (fail)
            throw MxException("Invalid format: abc\r\nCheck format settings");
        table.SetCellValue(1, -1, 0, -1, id, 0);
        table.AddValue(1, -1, 0, -1, id, 4.5, 7);
    }
};

TEST(GroupTableCalc, ExternalDataAreLoadedWhenTheRowsKeepTheirOrder)
{
    FakeAnalysis analysis;
    ExternalData data;
    data.id = VarOf(vkExternal, msSum);
    data.id.Link = &data;
    analysis.list(1, {data.id});
    MxGroupTable table(&analysis);
    table.GroupIndex(0, QStringLiteral("R"), true, true, false);

    table.CalculateVariables(false);
    EXPECT_EQ(data.loads, 1);
    EXPECT_EQ(table.CellValue(1, -1, 0, -1, data.id), 4.5);
    EXPECT_EQ(table.CellValue(1, -1, -1, -1, data.id), 4.5);
    EXPECT_TRUE(table.IsAvailable(1, -1, 0, -1, data.id));  // its own flag

    // Rows to be sorted: loaded only after the sorting.
    analysis.sortLoc = MxRowSort::ByKey;
    table.CalculateVariables(false);
    EXPECT_EQ(data.loads, 1);
    EXPECT_EQ(table.CellValue(1, -1, 0, -1, data.id), 0);
    table.SortGroups();
    EXPECT_EQ(data.loads, 2);
    EXPECT_EQ(table.CellValue(1, -1, 0, -1, data.id), 4.5);

    // A file in a wrong format ends the calculation with its message.
    data.fail = true;
    EXPECT_THROW(table.CalculateVariables(true), MxException);
}

class GroupTableSorting : public testing::Test
{
protected:
    const MxVarId number = VarOf(vkIndividuals, msSum);
    FakeAnalysis analysis;

    QStringList rows(const MxGroupTable& t) const
    {
        QStringList list;
        for (int i = 0; i < t.NumberOfGroups(0); ++i)
            list << t.Axis(0).Key(i);
        return list;
    }
};

TEST_F(GroupTableSorting, ByKeyThenUnshownGroupsLast)
{
    const MxVarId running = cumulative(number);
    analysis.list(1, {number, running});
    analysis.sortLoc = MxRowSort::ByKey;
    analysis.axes[0].hidden = {"Net 2", "Net 10"};
    analysis.axes[1].hidden = {"x"};
    MxGroupTable table(&analysis);
    const char* keys[] = {"Net 10", "Net 9", "Net 1", "Net 2"};
    const double values[] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        const int r = table.GroupIndex(0, QString::fromLatin1(keys[i]), true, true, false);
        table.AddValue(1, -1, r, -1, number, values[i], 7);
    }
    table.GroupIndex(1, QStringLiteral("x"), true, true, false);
    table.GroupIndex(1, QStringLiteral("y"), true, true, false);
    table.SortGroups();

    EXPECT_EQ(rows(table), QStringList({"Net 1", "Net 9", "Net 2", "Net 10"}));
    EXPECT_EQ(table.Axis(1).Key(0), QStringLiteral("y"));
    // The running sum follows the sorted order Net 1, 2, 9, 10; the cells
    // then moved with their rows.
    const double sums[] = {4, 14, 12, 15};
    const double own[] = {4, 2, 8, 1};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(table.CellValue(1, -1, r, -1, running), sums[r]) << r;
        EXPECT_EQ(table.CellValue(1, -1, r, -1, number), own[r]) << r;
    }
}

TEST_F(GroupTableSorting, DescendingByAColumnVariable)
{
    analysis.list(1, {number});
    analysis.axes[1].nodeIds[7] = number;
    analysis.sortLoc = MxRowSort::ByColumnVariable;
    analysis.sortPar = 7;
    analysis.sortAsc = false;
    MxGroupTable table(&analysis);
    const double pageTotal[] = {5, std::nan(""), 9, 0, 7};
    const int p = table.GroupIndex(2, QStringLiteral("P"), true, true, false);
    for (int i = 0; i < 5; ++i) {
        const int r = table.GroupIndex(0, QStringLiteral("R%1").arg(i + 1), true, true, false);
        table.SetCellValue(1, -1, r, -1, number, pageTotal[i]);
        table.SetCellValue(1, -1, r, p, number, 10 - i);  // not what is compared
    }
    table.SortGroups();
    // NaN counts as the smallest positive number.
    EXPECT_EQ(rows(table), QStringList({"R3", "R5", "R1", "R2", "R4"}));
    EXPECT_EQ(table.CellValue(1, -1, 0, p, number), 8);

    // A sort variable that is not on the columns axis sorts nothing.
    analysis.axes[1].nodeIds[7] = VarOf(vkWeight, msSum);
    analysis.sortAsc = true;
    table.SortGroups();
    EXPECT_EQ(rows(table), QStringList({"R3", "R5", "R1", "R2", "R4"}));
    analysis.axes[1].nodeIds[7] = number;
    table.SortGroups();
    EXPECT_EQ(rows(table), QStringList({"R4", "R2", "R1", "R5", "R3"}));
}

}  // namespace
