#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include <gtest/gtest.h>

#include "charts/table/GroupTable.h"
#include "core/base/FastRoutes.h"
#include "core/base/LocaleSettings.h"
#include "tests/charts/FakeAnalysis.h"

namespace {

const MxVarId kNumber = VarOf(vkIndividuals, msSum);
const MxVarId kLengthMin = VarOf(vkLength, msMin);
const MxVarId kLengthMax = VarOf(vkLength, msMax);
const MxVarId kSamples = MxGroupTable::SamplesCountVarId();

QStringList keys(const MxGroupTable& table, int axis)
{
    QStringList list;
    for (int i = 0; i < table.Axis(axis).Count(); ++i)
        list << table.Axis(axis).Key(i);
    return list;
}

void addGroups(MxGroupTable& table, int axis, const QStringList& keys)
{
    for (const QString& key : keys)
        table.GroupIndex(axis, key, true, true, false);
}

using Address = std::tuple<int, int, int>;  // col, row, page

// Every cell of a pages-axis variable, totals included (-1).
std::map<Address, double> pageCells(const MxGroupTable& table, const MxVarId& v)
{
    std::map<Address, double> cells;
    for (int p = -1; p < table.NumberOfGroups(2); ++p)
        for (int r = -1; r < table.NumberOfGroups(0); ++r)
            for (int c = -1; c < table.NumberOfGroups(1); ++c)
                cells[{c, r, p}] = table.CellValue(2, c, r, p, v);
    return cells;
}

// A seeded change of the groups: What 0 to 2 puts a group in at a random
// place, 3 moves one.
void changeGroups(MxGroupTable& table, std::mt19937& random, unsigned what, int& made)
{
    if (what < 3) {
        // Pages are fewer, as in a survey.
        const unsigned pick = random() % 20;
        const int axis = pick < 9 ? 0 : pick < 18 ? 1 : 2;
        const int at = static_cast<int>(random() % static_cast<unsigned>(table.NumberOfGroups(axis) + 1));
        table.InsertGroup(axis, QStringLiteral("g%1").arg(++made), true, at);
    } else {
        const int axis = static_cast<int>(random() % 3);
        const int n = table.NumberOfGroups(axis);
        if (n >= 2)
            table.MoveGroup(static_cast<int>(random() % static_cast<unsigned>(n)),
                            static_cast<int>(random() % static_cast<unsigned>(n + 1)), axis);
    }
}

// A seeded cell of a random axis: axis, col, row, page, each index a group
// or -1 (the total), -1 along a dimension the axis' variables ignore.
std::tuple<int, int, int, int> randomCell(const MxGroupTable& table, std::mt19937& random)
{
    const auto randomIndex = [&](int axis) {
        const int n = table.NumberOfGroups(axis);
        return static_cast<int>(random() % static_cast<unsigned>(n + 1)) - 1;  // -1 the total
    };
    const int axis = static_cast<int>(random() % 3);
    const int c = axis == 1 ? -1 : randomIndex(1), r = axis == 0 ? -1 : randomIndex(0);
    const int p = randomIndex(2);
    return {axis, c, r, p};
}

TEST(GroupTable, ResetListsTheVariablesWithTheSamplesCount)
{
    FakeAnalysis analysis;
    analysis.list(0, {kNumber});
    analysis.list(2, {kSamples, kLengthMin});
    MxGroupTable table(&analysis);
    EXPECT_FALSE(table.HasData());
    ASSERT_EQ(table.Axis(0).Variables().size(), 2u);
    EXPECT_TRUE(SameVarId(table.Axis(0).Variables()[1].VarId, kSamples));
    EXPECT_TRUE(table.Axis(1).Variables().empty());  // no variables, no samples count
    EXPECT_EQ(table.Axis(2).Variables().size(), 2u);  // already there
    EXPECT_EQ(table.IndexOfVariable(2, kLengthMin), 1);
    EXPECT_EQ(table.IndexOfVariable(2, kNumber), -1);

    // A fresh table is its total page: cells read 0, unknown ones NaN.
    EXPECT_EQ(table.CellValue(0, -1, -1, -1, kNumber), 0);
    EXPECT_EQ(table.CellValue(0, 0, -1, 0, kNumber), 0);  // index = count is the total
    EXPECT_TRUE(std::isnan(table.CellValue(0, 1, -1, -1, kNumber)));
    EXPECT_TRUE(std::isnan(table.CellValue(1, -1, -1, -1, kNumber)));
    EXPECT_TRUE(std::isnan(table.CellValue(3, -1, -1, -1, kNumber)));

    table.GroupIndex(0, QStringLiteral("A"), true, true, false);
    table.Reset();
    EXPECT_TRUE(table.HasData());  // never cleared again
    EXPECT_EQ(table.NumberOfGroups(0), 0);
}

// The table remembers where it found a variable id; every answer must be
// the first place a search of the list finds, for ids in the list, ids
// that only SameVarId takes as one of them, and ids it has not, asked in
// a seeded order that makes remembered ids meet in their slots, and after
// a Reset that lists other variables.
TEST(GroupTable, RememberedVariablePlacesAreThoseASearchFinds)
{
    std::vector<MxVarId> pool;
    for (const int kind : {vkIndividuals, vkWeight, vkLength, vkBiomass, vkSamples, vkTableColumn, vkExternal})
        for (const int statistic : {msSum, msMean, msStdDev, msSumOfSquares, msPercent})
            for (const int calcBy : {cbNone, cbEffort, cbIndividuals})
                for (const int variant : {0, 1, 2, 3, 4, 5}) {
                    MxVarId v = VarOf(kind, statistic, calcBy);
                    // Fields SameVarId compares, one it does not (SumTotals)
                    // and one it compares for some kinds only (Unit).
                    v.SumTotals = variant == 1;
                    v.Unit = variant == 2 ? 3 : 0;
                    v.RankLevel = variant == 3 ? 2 : 0;
                    v.ExcludeKind = variant == 4 ? vkLength : vkNone;
                    v.Cumulative = variant == 5;
                    pool.push_back(v);
                }
    std::mt19937 random(58);
    FakeAnalysis analysis;
    MxGroupTable table(&analysis);
    for (int round = 0; round < 3; ++round) {
        analysis.variables[2].clear();
        for (const MxVarId& v : pool) {
            if (random() % 3 == 0)
                analysis.variables[2].push_back(MxVarIdObj{v});
        }
        table.Reset();
        const MxVarIdList& list = table.Axis(2).Variables();
        for (int ask = 0; ask < 20000; ++ask) {
            const MxVarId& v = pool[random() % pool.size()];
            int searched = -1;
            for (size_t i = 0; i < list.size() && searched < 0; ++i) {
                if (SameVarId(list[i].VarId, v))
                    searched = static_cast<int>(i);
            }
            ASSERT_EQ(table.IndexOfVariable(2, v), searched) << "round " << round << ", ask " << ask;
            ASSERT_EQ(table.IndexOfVariable(1, v), -1);
        }
    }
}

TEST(GroupTable, AddValueReachesEachTotalOnce)
{
    FakeAnalysis analysis;
    analysis.list(2, {kNumber});
    MxGroupTable table(&analysis);
    addGroups(table, 1, {"c0", "c1", "c2"});
    addGroups(table, 0, {"r0", "r1", "r2", "r3"});
    addGroups(table, 2, {"p0", "p1"});

    const std::map<Address, double> before = pageCells(table, kNumber);
    table.AddValue(2, 2, 3, 1, kNumber, 2.5, 7);
    const std::map<Address, double> after = pageCells(table, kNumber);
    std::map<Address, double> changed;
    for (const auto& [address, value] : after) {
        if (value != before.at(address))
            changed[address] = value;
    }
    const std::map<Address, double> expected = {
        {{2, 3, 1}, 2.5},   {{-1, 3, 1}, 2.5},  {{2, -1, 1}, 2.5},  {{-1, -1, 1}, 2.5},
        {{2, 3, -1}, 2.5},  {{-1, 3, -1}, 2.5}, {{2, -1, -1}, 2.5}, {{-1, -1, -1}, 2.5}};
    EXPECT_EQ(changed, expected);

    // Without flags only the cell; bit 4 alone the cell and the page total.
    table.AddValue(2, 0, 0, 0, kNumber, 1, 0);
    table.AddValue(2, 1, 1, 0, kNumber, 1, 4);
    EXPECT_EQ(table.CellValue(2, 0, 0, 0, kNumber), 1);
    EXPECT_EQ(table.CellValue(2, 0, 0, -1, kNumber), 0);
    EXPECT_EQ(table.CellValue(2, 1, 1, -1, kNumber), 1);
    EXPECT_EQ(table.CellValue(2, -1, -1, -1, kNumber), 2.5);
}

TEST(GroupTable, AddValueIgnoresNaNAndZeroExceptForMinAndMax)
{
    FakeAnalysis analysis;
    analysis.list(0, {kNumber, kLengthMin, kLengthMax});
    MxGroupTable table(&analysis);
    addGroups(table, 1, {"c0", "c1"});

    table.AddValue(0, 0, -1, -1, kNumber, 0.0, 7);
    table.AddValue(0, 0, -1, -1, kNumber, std::nan(""), 7);
    table.AddValue(0, 0, -1, -1, kSamples, 0.0, 7);
    for (int c : {0, -1}) {
        EXPECT_EQ(table.CellValue(0, c, -1, -1, kNumber), 0);
        EXPECT_FALSE(table.IsAvailable(0, c, -1, -1, kSamples));
    }
    // The other variables are available where the samples count is.
    table.SetCellValue(0, 0, -1, -1, kSamples, 1);
    EXPECT_TRUE(table.IsAvailable(0, 0, -1, -1, kNumber));
    EXPECT_FALSE(table.IsAvailable(0, -1, -1, -1, kNumber));
    EXPECT_FALSE(table.IsAvailable(0, 0, -1, -1, VarOf(vkWeight, msSum)));  // no such variable

    table.AddValue(0, 0, -1, -1, kLengthMin, 0.0, 2);
    EXPECT_EQ(table.CellValue(0, 0, -1, -1, kLengthMin), 0);
    table.AddValue(0, 1, -1, -1, kLengthMin, 7, 2);
    table.AddValue(0, 1, -1, -1, kLengthMin, 3, 2);
    table.AddValue(0, 1, -1, -1, kLengthMin, 5, 2);
    EXPECT_EQ(table.CellValue(0, 1, -1, -1, kLengthMin), 3);
    EXPECT_EQ(table.CellValue(0, -1, -1, -1, kLengthMin), 0);  // the 0 of column 0
    // A cell that holds no value yet takes the first one, however large.
    table.AddValue(0, 1, -1, -1, kLengthMax, -5, 2);
    table.AddValue(0, 1, -1, -1, kLengthMax, -2, 2);
    table.AddValue(0, 1, -1, -1, kLengthMax, -9, 2);
    EXPECT_EQ(table.CellValue(0, 1, -1, -1, kLengthMax), -2);
    EXPECT_EQ(table.CellValue(0, -1, -1, -1, kLengthMax), -2);

    // A NaN cell (set from outside) takes the next value.
    table.SetCellValue(0, 0, -1, -1, kNumber, std::nan(""));
    table.AddValue(0, 0, -1, -1, kNumber, 4, 0);
    EXPECT_EQ(table.CellValue(0, 0, -1, -1, kNumber), 4);
}

// The accumulation rules written out as they read, one recursive step per
// cell, over a shadow of every cell; the table must end with the same
// values for any mix of indexes (totals given as -1 or as the number of
// groups, indexes outside), flags, zeros, NaN and sample variables.
class ShadowTable
{
public:
    ShadowTable(const FakeAnalysis& analysis, int rows, int cols, int pages)
        : m_analysis(analysis), m_counts{rows, cols, pages}
    {
    }

    void add(int axis, int col, int row, int page, const MxVarId& v, double value, int flags)
    {
        if (!std::isnan(value))
            step(axis, col, row, page, v, value, flags);
    }

    // The value of a cell; NaN without one.
    double value(int axis, int col, int row, int page, const MxVarId& v) const
    {
        int c = col, r = row, p = page;
        adjust(v, c, r, p);
        const Key key = keyOf(axis, c, r, p, v);
        if (std::get<0>(key) < 0)
            return std::nan("");
        auto it = m_cells.find(key);
        return it == m_cells.end() ? 0.0 : it->second.first;
    }

private:
    using Key = std::tuple<int, int, int, int, int, int>;  // slots, axis, kind, statistic

    // -1 and the number of groups are the total; others outside give -1.
    int slotOf(int index, int count) const
    {
        if (index == -1 || index == count)
            return count;
        return index >= 0 && index < count ? index : -1;
    }
    Key keyOf(int axis, int col, int row, int page, const MxVarId& v) const
    {
        const int c = axis == 1 ? 0 : slotOf(col, m_counts[1]);
        const int r = axis == 0 ? 0 : slotOf(row, m_counts[0]);
        const int p = slotOf(page, m_counts[2]);
        if (c < 0 || r < 0 || p < 0)
            return {-1, 0, 0, 0, 0, 0};
        return {c, r, p, axis, v.Kind, v.Statistic};
    }
    void adjust(const MxVarId& v, int& col, int& row, int& page) const
    {
        if (!m_analysis.IsSampleVariable(v))
            return;
        if (col != -1 && m_analysis.axes[1].recordLevel)
            col = -1;
        if (row != -1 && m_analysis.axes[0].recordLevel)
            row = -1;
        if (page != -1 && m_analysis.axes[2].recordLevel)
            page = -1;
    }
    void step(int axis, int col, int row, int page, const MxVarId& v, double value, int flags)
    {
        int c = col, r = row, p = page;
        adjust(v, c, r, p);
        const Key key = keyOf(axis, c, r, p, v);
        if (std::get<0>(key) >= 0) {
            auto& [cell, available] = m_cells[key];
            if (v.Statistic == msMin) {
                if (!available || value < cell)
                    cell = value;
            } else if (v.Statistic == msMax) {
                if (!available || value > cell)
                    cell = value;
            } else {
                if (value == 0)
                    return;
                cell = std::isnan(cell) ? value : cell + value;
            }
            available = true;
        }
        if ((flags & 2) && c >= 0)
            step(axis, -1, r, p, v, value, flags);
        if ((flags & 1) && r >= 0 && !(axis == 2 && col == -1))
            step(axis, c, -1, p, v, value, flags);
        if ((flags & 4) && p >= 0 && p < m_counts[2]
            && ((axis == 2 && col >= 0 && row >= 0) || (axis == 1 && row >= 0) || (axis == 0 && col >= 0)))
            step(axis, col, row, -1, v, value, flags);
    }

    const FakeAnalysis& m_analysis;
    int m_counts[3];  // rows, columns, pages
    std::map<Key, std::pair<double, bool>> m_cells;
};

TEST(GroupTable, AccumulationAgreesWithTheRulesStepByStep)
{
    const MxVarId maxLength = VarOf(vkLength, msMax);
    const MxVarId weight = VarOf(vkWeight, msSum);
    const std::vector<std::pair<int, MxVarId>> variables = {
        {0, kNumber}, {0, kLengthMin}, {0, kSamples}, {1, weight}, {1, kSamples},
        {2, kNumber}, {2, maxLength}, {2, kSamples}};
    // Record-level axes: rows; columns; columns and pages; none.
    const bool recordLevel[4][3] = {{true, false, false}, {false, true, false},
                                    {false, true, true}, {false, false, false}};
    for (int config = 0; config < 4; ++config) {
        SCOPED_TRACE(config);
        FakeAnalysis analysis;
        for (int axis = 0; axis < 3; ++axis)
            analysis.axes[axis].recordLevel = recordLevel[config][axis];
        analysis.sampleVariables = {kSamples, maxLength};
        for (const auto& [axis, v] : variables)
            analysis.list(axis, {v});
        MxGroupTable table(&analysis);
        addGroups(table, 0, {"r0", "r1", "r2"});
        addGroups(table, 1, {"c0", "c1"});
        addGroups(table, 2, {"p0", "p1"});
        ShadowTable shadow(analysis, 3, 2, 2);

        std::mt19937 random(17 + config);
        const double values[] = {0, 1.5, -2, 3, std::nan(""), 7, -0.5};
        auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        for (int i = 0; i < 3000; ++i) {
            const auto& [axis, v] = variables[static_cast<size_t>(pick(0, 7))];
            // Mostly what the walk passes: groups, -1 for totals and ignored indexes.
            const bool walk = pick(0, 3) > 0;
            const int col = walk && axis == 1 ? -1 : pick(walk ? -1 : -2, 2);
            const int row = walk && axis == 0 ? -1 : pick(walk ? -1 : -2, walk ? 2 : 3);
            const int page = pick(walk ? -1 : -2, 2);
            const double value = values[pick(0, 6)];
            const int flags = walk ? 7 : pick(0, 7);
            table.AddValue(axis, col, row, page, v, value, flags);
            shadow.add(axis, col, row, page, v, value, flags);
        }
        for (const auto& [axis, v] : variables) {
            for (int p = -1; p < 2; ++p)
                for (int r = -1; r < 3; ++r)
                    for (int c = -1; c < 2; ++c) {
                        const double expected = shadow.value(axis, c, r, p, v);
                        const double got = table.CellValue(axis, c, r, p, v);
                        ASSERT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected)))
                            << axis << " " << v.Kind << " (" << c << "," << r << "," << p << ") "
                            << got << " != " << expected;
                    }
        }
    }
}

TEST(GroupTable, SampleVariablesLandInTheTotalsOfRecordLevelAxes)
{
    FakeAnalysis analysis;
    analysis.axes[0].recordLevel = true;  // rows are species
    analysis.sampleVariables = {kSamples};
    analysis.list(2, {kNumber});
    MxGroupTable table(&analysis);
    addGroups(table, 0, {"Tilapia", "Lates"});
    addGroups(table, 1, {"Jan", "Feb"});

    table.AddValue(2, 1, 0, -1, kSamples, 1, 7);
    table.AddValue(2, 1, 1, -1, kNumber, 3, 7);
    EXPECT_EQ(table.CellValue(2, 1, -1, -1, kSamples), 1);  // the total row
    EXPECT_EQ(table.CellValue(2, -1, -1, -1, kSamples), 1);  // once, not twice
    EXPECT_EQ(table.CellValue(2, 1, 0, -1, kSamples), 1);    // read back from the total
    EXPECT_EQ(table.CellValue(2, 1, 1, -1, kNumber), 3);
    EXPECT_EQ(table.CellValue(2, 1, 0, -1, kNumber), 0);
    // Every species cell is available when its sample was taken.
    EXPECT_TRUE(table.IsAvailable(2, 1, 0, -1, kNumber));
    EXPECT_FALSE(table.IsAvailable(2, 0, 1, -1, kNumber));

    EXPECT_EQ(table.SpoolCellCount(0, kSamples), 1);
    EXPECT_EQ(table.SpoolCellCount(1, kSamples), 2);
    EXPECT_EQ(table.SpoolCellCount(2, kNumber), 1);  // no page groups
}

// A table by sample (rows the samples, columns the species at record
// level, pages the gears at record level too): the samples count and the
// effort are sample variables, which keep their totals only along the
// columns and pages.  Every read gives what the table whose cells keep
// every column and page gives, through groups put in between and moved,
// on every axis; and each of those variables holds one cell per sample.
TEST(GroupTable, SampleVariablesKeepOnlyTheirTotalsAlongRecordLevelAxes)
{
    const MxVarId effort = VarOf(vkAbsoluteEffort, msSum);
    FakeAnalysis analysis;
    analysis.axes[1].recordLevel = true;
    analysis.axes[2].recordLevel = true;
    analysis.sampleVariables = {kSamples, effort};
    analysis.list(0, {kNumber, effort});
    analysis.list(1, {kNumber, effort});
    analysis.list(2, {kNumber, effort});
    MxGroupTable whole(&analysis), totals(&analysis);
    whole.SetRoutesOff(RouteBit(FastRoute::SampleTotalsOnly));
    whole.Reset();
    std::mt19937 random(70);
    for (MxGroupTable* table : {&whole, &totals}) {
        random.seed(70);
        for (int sample = 0; sample < 120; ++sample) {
            const int row = table->GroupIndex(0, QStringLiteral("S%1").arg(sample, 3, 10, QLatin1Char('0')), true,
                                              true, true);
            const int fish = 1 + static_cast<int>(random() % 6);
            for (int f = 0; f < fish; ++f) {
                // Species and gears in key order: many go in between.
                const int col =
                    table->GroupIndex(1, QStringLiteral("sp%1").arg(random() % 30, 2, 10, QLatin1Char('0')), true,
                                      true, true);
                const int page = table->GroupIndex(2, QStringLiteral("G%1").arg(random() % 4), true, true, true);
                const double number = 1 + static_cast<double>(random() % 9);
                for (int axis = 0; axis < 3; ++axis) {
                    const int c = axis == 1 ? -1 : col, r = axis == 0 ? -1 : row;
                    table->AddValue(axis, c, r, page, kNumber, number, trEveryTotal);
                    table->AddValue(axis, c, r, page, effort, 0.5 + sample % 3, trEveryTotal);
                    table->AddValue(axis, c, r, page, kSamples, 1, trEveryTotal);
                }
            }
            if (sample % 25 == 24) {
                table->MoveGroup(0, table->NumberOfGroups(0), 0);
                table->MoveGroup(1, 3, 1);
                table->MoveGroup(0, 2, 2);
            }
        }
    }
    ASSERT_EQ(keys(whole, 0), keys(totals, 0));
    ASSERT_EQ(keys(whole, 1), keys(totals, 1));
    ASSERT_EQ(keys(whole, 2), keys(totals, 2));
    ASSERT_EQ(totals.NumberOfGroups(1), 30);
    int reads = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (const MxVarId& v : {kNumber, effort, kSamples}) {
            for (int p = -1; p < totals.NumberOfGroups(2); ++p) {
                for (int r = -1; r < (axis == 0 ? 0 : totals.NumberOfGroups(0)); ++r) {
                    for (int c = -1; c < (axis == 1 ? 0 : totals.NumberOfGroups(1)); ++c) {
                        const double want = whole.CellValue(axis, c, r, p, v);
                        const double got = totals.CellValue(axis, c, r, p, v);
                        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0)
                            << "axis " << axis << " kind " << int(v.Kind) << " cell " << c << " " << r << " " << p
                            << ": " << want << " vs " << got;
                        ASSERT_EQ(whole.IsAvailable(axis, c, r, p, v), totals.IsAvailable(axis, c, r, p, v));
                        reads += want > 0 ? 1 : 0;
                    }
                }
            }
        }
    }
    EXPECT_GT(reads, 10000);
    // The effort of sample S005 (sample 5: 0.5 + 5 % 3) once for each fish
    // it took, read in any species and gear.
    const int s5 = totals.FindGroup(0, QStringLiteral("S005"), 0, false);
    ASSERT_GE(s5, 0);
    const double perFish = totals.CellValue(2, -1, s5, -1, effort) / totals.CellValue(2, -1, s5, -1, kSamples);
    EXPECT_EQ(perFish, 2.5);
    EXPECT_EQ(totals.CellValue(2, 7, s5, 1, effort), totals.CellValue(2, -1, s5, -1, effort));
    // One cell a sample and the total (and the room to grow), where the
    // species count gives each sample 31 in every gear and the total.
    const int effortVar = totals.IndexOfVariable(2, effort);
    const int numberVar = totals.IndexOfVariable(2, kNumber);
    const MxVariableCells& few = *totals.WalkCells(2, effortVar);
    EXPECT_FALSE(few.HasDimension(1));
    EXPECT_FALSE(few.HasDimension(2));
    EXPECT_LE(few.Size(), size_t(2 * 121));
    EXPECT_GE(totals.WalkCells(2, numberVar)->Size(), size_t(121 * 31 * 5));
    EXPECT_EQ(whole.WalkCells(2, effortVar)->Size(), whole.WalkCells(2, numberVar)->Size());
}

TEST(GroupTable, SpoolCellCountAddsTheTotalForSampleLevelAuxiliarySums)
{
    class LevelAnalysis : public FakeAnalysis
    {
    public:
        MxWalkLevel VariableAverageLevel(const MxVarId& v) const override
        {
            return v.Kind == vkWeight ? MxWalkLevel::Sample : MxWalkLevel::Record;
        }
    } analysis;
    analysis.list(0, {kNumber});
    MxGroupTable table(&analysis);
    addGroups(table, 0, {"a", "b", "c"});
    EXPECT_EQ(table.SpoolCellCount(0, VarOf(vkWeight, msSumOfSquares)), 4);
    EXPECT_EQ(table.SpoolCellCount(0, VarOf(vkWeight, msSumTimesEffort)), 4);
    EXPECT_EQ(table.SpoolCellCount(0, VarOf(vkWeight, msSum)), 3);
    EXPECT_EQ(table.SpoolCellCount(0, VarOf(vkIndividuals, msSumOfSquares)), 3);
}

TEST(GroupTable, InsertedGroupsShiftTheCellsOfEveryPage)
{
    FakeAnalysis analysis;
    analysis.list(0, {kNumber});
    analysis.list(2, {kNumber});
    MxGroupTable table(&analysis);
    addGroups(table, 0, {"r0", "r1"});
    addGroups(table, 1, {"c0", "c1", "c2"});
    addGroups(table, 2, {"p0"});
    for (int c = 0; c < 3; ++c) {
        table.AddValue(0, c, -1, 0, kNumber, c + 1, 7);
        for (int r = 0; r < 2; ++r)
            table.AddValue(2, c, r, 0, kNumber, 10 * (r + 1) + c, 7);
    }

    table.InsertGroup(1, QStringLiteral("new"), false, 1);
    EXPECT_EQ(keys(table, 1), QStringList({"c0", "new", "c1", "c2"}));
    EXPECT_FALSE(table.Axis(1).Info(1).IsFromData());
    EXPECT_TRUE(table.Axis(1).Info(0).IsFromData());
    for (int p : {0, -1}) {
        EXPECT_EQ(table.CellValue(0, 0, -1, p, kNumber), 1);
        EXPECT_EQ(table.CellValue(0, 1, -1, p, kNumber), 0);
        EXPECT_EQ(table.CellValue(0, 2, -1, p, kNumber), 2);
        EXPECT_EQ(table.CellValue(0, 3, -1, p, kNumber), 3);
        EXPECT_EQ(table.CellValue(0, 4, -1, p, kNumber), 6);  // count addresses the total
        const double oldLastColumn[] = {12, 22, 34, 34};  // rows 0, 1, 2 (= total), -1
        const double rowTotal[] = {33, 63, 96, 96};
        const int rows[] = {0, 1, 2, -1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(table.CellValue(2, 1, rows[i], p, kNumber), 0);
            EXPECT_EQ(table.CellValue(2, 3, rows[i], p, kNumber), oldLastColumn[i]);
            EXPECT_EQ(table.CellValue(2, 4, rows[i], p, kNumber), rowTotal[i]);
        }
    }

    // A new row in the middle has its cells and its total.
    table.InsertGroup(0, QStringLiteral("mid"), false, 1);
    EXPECT_EQ(table.CellValue(2, 1, 1, 0, kNumber), 0);
    EXPECT_EQ(table.CellValue(2, -1, 1, -1, kNumber), 0);
    EXPECT_EQ(table.CellValue(2, 0, 2, -1, kNumber), 20);
    EXPECT_TRUE(std::isnan(table.CellValue(2, 5, 1, 0, kNumber)));

    // A new page starts empty with every row and column.
    table.InsertGroup(2, QStringLiteral("p-1"), false, 0);
    EXPECT_EQ(table.CellValue(2, 3, 2, 0, kNumber), 0);
    EXPECT_EQ(table.CellValue(2, 3, 2, 1, kNumber), 22);
    EXPECT_EQ(table.CellValue(0, 3, -1, 0, kNumber), 0);
}

TEST(GroupTable, GroupIndexSearchesOrdersAndCaches)
{
    FakeAnalysis analysis;
    analysis.list(0, {kNumber});
    MxGroupTable table(&analysis);

    EXPECT_EQ(table.GroupIndex(0, QString(), true, true, true), -1);
    EXPECT_TRUE(table.HasData());
    EXPECT_EQ(table.NumberOfGroups(0), 0);

    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("10"), true, true, true), 0);
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("9"), true, true, true), 0);
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("Net 10"), true, true, true), 2);
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("Net 9"), true, true, true), 2);
    EXPECT_EQ(keys(table, 0), QStringList({"9", "10", "Net 9", "Net 10"}));
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("10"), true, true, true), 1);

    // Without Search a new lookup adds the key again; a repeated key is
    // answered from the cache and adds nothing.
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("x"), false, true, false), 4);
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("x"), false, true, false), 4);
    EXPECT_EQ(table.NumberOfGroups(0), 5);
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("9"), false, true, false), 5);
    EXPECT_EQ(table.NumberOfGroups(0), 6);

    // The cached group keeps its place when a group is inserted before it.
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("Net 10"), true, true, true), 3);
    table.InsertGroup(0, QStringLiteral("0"), false, 0);
    EXPECT_EQ(table.GroupIndex(0, QStringLiteral("Net 10"), false, true, true), 4);
    EXPECT_EQ(table.NumberOfGroups(0), 7);

    EXPECT_EQ(table.FindGroup(0, QStringLiteral("9"), 0, false), 6);  // the last equal key
    EXPECT_EQ(table.FindGroup(0, QStringLiteral("zz"), 1, false), -1);
    EXPECT_EQ(table.FindGroup(0, QStringLiteral("Net 95"), 1, false), 5);  // "x"
    EXPECT_EQ(table.FindGroup(0, QString(), 0, false), -1);
    analysis.axes[0].label = [](const QString& key) { return QStringLiteral("L") + key; };
    EXPECT_EQ(table.FindGroup(0, QStringLiteral("LNet 9"), 0, true), 3);
    EXPECT_EQ(table.FindGroup(0, QStringLiteral("Net 9"), 0, true), -1);
}

TEST(GroupTable, DecimalKeysFollowTheLocaleSeparator)
{
    FakeAnalysis analysis;
    analysis.list(0, {kNumber});
    {
        MxGroupTable table(&analysis);
        table.GroupIndex(0, QStringLiteral("12.5"), true, true, true);
        table.GroupIndex(0, QStringLiteral("12.25"), true, true, true);
        EXPECT_EQ(keys(table, 0), QStringList({"12.25", "12.5"}));
    }
    {
        // With a decimal comma both keys are decimal numbers too.
        ScopedLocaleSettings pin(QStringLiteral("de_DE"));
        MxGroupTable table(&analysis);
        table.GroupIndex(0, QStringLiteral("12,5"), true, true, true);
        table.GroupIndex(0, QStringLiteral("12,25"), true, true, true);
        EXPECT_EQ(keys(table, 0), QStringList({"12,25", "12,5"}));
    }
}

TEST(GroupTable, MovedGroupsTakeTheirCellsAlong)
{
    FakeAnalysis analysis;
    analysis.list(0, {kNumber});
    analysis.list(1, {kNumber});
    analysis.list(2, {kNumber});
    MxGroupTable table(&analysis);
    addGroups(table, 0, {"r0", "r1", "r2"});
    addGroups(table, 1, {"c0", "c1", "c2"});
    addGroups(table, 2, {"p0", "p1"});
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 3; ++i) {
            table.AddValue(0, i, -1, p, kNumber, 1 + i + 10 * p, 0);
            table.AddValue(1, -1, i, p, kNumber, 1 + i + 10 * p, 0);
            for (int j = 0; j < 3; ++j)
                table.AddValue(2, i, j, p, kNumber, 100 * p + 10 * j + i + 1, 0);
        }
    }

    table.MoveGroup(0, 2, 0);  // exchange rows 0 and 2
    EXPECT_EQ(keys(table, 0), QStringList({"r2", "r1", "r0"}));
    table.MoveGroup(0, 3, 1);  // column 0 to the end
    EXPECT_EQ(keys(table, 1), QStringList({"c1", "c2", "c0"}));
    table.MoveGroup(1, 0, 2);
    EXPECT_EQ(keys(table, 2), QStringList({"p1", "p0"}));
    for (int p = 0; p < 2; ++p) {
        const int old = 1 - p;
        EXPECT_EQ(table.CellValue(1, -1, 0, p, kNumber), 3 + 10 * old);
        EXPECT_EQ(table.CellValue(1, -1, 2, p, kNumber), 1 + 10 * old);
        EXPECT_EQ(table.CellValue(0, 0, -1, p, kNumber), 2 + 10 * old);
        EXPECT_EQ(table.CellValue(0, 2, -1, p, kNumber), 1 + 10 * old);
        EXPECT_EQ(table.CellValue(2, 0, 0, p, kNumber), 100 * old + 22);  // was (1, 2)
        EXPECT_EQ(table.CellValue(2, 2, 1, p, kNumber), 100 * old + 11);  // was (0, 1)
    }
    table.MoveGroup(1, 1, 0);
    table.MoveGroup(5, 0, 0);  // outside: nothing
    EXPECT_EQ(keys(table, 0), QStringList({"r2", "r1", "r0"}));
}

// Groups put in anywhere and in any order, and moved, keep every cell with
// its groups: held to a plain model that keeps each cell by its groups'
// keys, over a seeded run long enough that every dimension's capacity
// grows several times.  The squares kept about each cell's own shift move with it too.
TEST(GroupTable, CellsFollowTheirGroupsThroughInsertsAndMoves)
{
    const MxVarId squares = VarOf(vkWeight, msSumOfSquares, cbSamples);
    FakeAnalysis analysis;
    analysis.list(0, {kNumber});
    analysis.list(1, {kNumber});
    analysis.list(2, {kNumber, squares});
    MxGroupTable table(&analysis);
    const int squaresVar = table.IndexOfVariable(2, squares);
    ASSERT_GE(squaresVar, 0);
    // The model: each cell by the keys of its groups ("" the total or an
    // index the variable ignores), and the first value a cell's squares took.
    using Keys = std::tuple<QString, QString, QString>;  // col, row, page
    std::map<std::pair<int, Keys>, double> model;
    std::map<Keys, double> firstSquared;
    std::mt19937 random(54);
    int made = 0;
    const auto keyOf = [&](int axis, int index) {
        return index < 0 ? QString() : table.Axis(axis).Key(index);
    };
    for (int step = 0; step < 800; ++step) {
        const unsigned what = random() % 10;
        if (what <= 3) {
            changeGroups(table, random, what, made);
        } else {
            const auto [axis, c, r, p] = randomCell(table, random);
            const double value = 1 + static_cast<double>(random() % 1000);
            table.AddValue(axis, c, r, p, kNumber, value, 0);
            model[{axis, Keys{keyOf(1, c), keyOf(0, r), keyOf(2, p)}}] += value;
            if (axis == 2) {
                table.AddWalkShiftedSquare(2, squaresVar, false, c, r, p, value, 1, nullptr);
                firstSquared.try_emplace(Keys{keyOf(1, c), keyOf(0, r), keyOf(2, p)}, value);
            }
        }
    }
    ASSERT_GT(table.NumberOfGroups(0), 60);
    ASSERT_GT(table.NumberOfGroups(2), 10);
    for (int axis = 0; axis < 3; ++axis) {
        for (int p = -1; p < table.NumberOfGroups(2); ++p) {
            for (int r = -1; r < (axis == 0 ? 0 : table.NumberOfGroups(0)); ++r) {
                for (int c = -1; c < (axis == 1 ? 0 : table.NumberOfGroups(1)); ++c) {
                    const Keys keys{keyOf(1, c), keyOf(0, r), keyOf(2, p)};
                    const auto found = model.find({axis, keys});
                    ASSERT_EQ(table.CellValue(axis, c, r, p, kNumber), found == model.end() ? 0 : found->second)
                        << axis << " " << c << " " << r << " " << p;
                    if (axis != 2)
                        continue;
                    double sum = 0, shift = -1;
                    const auto first = firstSquared.find(keys);
                    ASSERT_EQ(table.CellShiftedSquares(2, c, r, p, squares, 0, 0, sum, shift),
                              first != firstSquared.end());
                    if (first != firstSquared.end()) {
                        ASSERT_EQ(shift, first->second);
                    }
                }
            }
        }
    }
}

// A group put in anywhere, moved, or the groups put in a new order leave
// the cells of every other group where they lie: each cell keeps its
// offset in the variable's arrays unless the room along a dimension grew,
// and the cells are still read by their groups' keys.
TEST(GroupTable, GroupsPutInOrMovedLeaveTheOtherGroupsCellsWhereTheyLie)
{
    FakeAnalysis analysis;
    analysis.list(2, {kNumber});
    MxGroupTable table(&analysis);
    const int var = table.IndexOfVariable(2, kNumber);
    // A group by the number in its key ("g7": 7), the total 0.
    const auto idOf = [&](int axis, int index) { return index < 0 ? 0 : table.Axis(axis).Key(index).mid(1).toInt(); };
    // Every cell's offset by its groups (column, row, page).
    const auto offsets = [&] {
        std::map<std::array<int, 3>, size_t> at;
        const MxVariableCells& cells = *table.WalkCells(2, var);
        for (int p = -1; p < table.NumberOfGroups(2); ++p)
            for (int r = -1; r < table.NumberOfGroups(0); ++r)
                for (int c = -1; c < table.NumberOfGroups(1); ++c)
                    at[{idOf(1, c), idOf(0, r), idOf(2, p)}] =
                        cells.Offset(cells.Slot(1, c), cells.Slot(0, r), cells.Slot(2, p));
        return at;
    };
    std::mt19937 random(81);
    int made = 0, kept = 0;
    for (int step = 0; step < 100; ++step) {
        const auto before = offsets();
        const MxCellLayout layout = table.WalkCells(2, var)->Layout();
        changeGroups(table, random, random() % 4, made);
        const auto [axis, c, r, p] = randomCell(table, random);
        if (axis == 2)
            table.AddValue(2, c, r, p, kNumber, 1 + step, 0);
        if (!table.WalkCells(2, var)->Layout().SameCaps(layout))
            continue;
        const auto after = offsets();
        for (const auto& [groups, at] : before) {
            const auto found = after.find(groups);
            ASSERT_TRUE(found != after.end());
            ASSERT_EQ(found->second, at) << "step " << step << ": the cell of groups (" << groups[0] << ", "
                                         << groups[1] << ", " << groups[2] << ") moved";
        }
        ++kept;
    }
    ASSERT_GT(table.NumberOfGroups(0), 12);
    EXPECT_GT(kept, 40);
}

// Whether the items laid out by the fast route are the plain route's, bit
// for bit; then every cell in use that holds nothing gets a value of its
// own in both.
template <class Items>
bool sameThenFilled(Items& fast, std::vector<double>& plain, const MxCellLayout& layout, size_t unit, double& next)
{
    if (fast.size() != plain.size() || std::memcmp(fast.data(), plain.data(), plain.size() * sizeof(double)) != 0)
        return false;
    for (int p = 0; p < layout.used[2]; ++p)
        for (int r = 0; r < layout.used[0]; ++r)
            for (int c = 0; c < layout.used[1]; ++c)
                for (size_t k = 0; k < unit; ++k) {
                    const size_t at = layout.Offset(c, r, p) * unit + k;
                    if (fast[at] == 0)
                        fast[at] = plain[at] = ++next;
                }
    return true;
}

// A slot put in along the outermost dimension grows the arrays at their
// end and leaves the cells where they are, or, when another dimension has
// spare slots, lays the cells out anew without them; along an inner one
// (columns, or rows in many pages) the cells move within the arrays
// grown.  Held to laying every cell out anew, bit for bit, over seeded
// runs whose capacities grow along every dimension, with one page and
// with many, two items to a cell, each way of growing met.
TEST(GroupTable, SlotsPutInGrowTheCellsAsLayingThemOutAnew)
{
    for (const unsigned seed : {5u, 6u, 7u, 8u}) {
        std::mt19937 random(seed);
        MxCellLayout layout;
        const size_t unit = 2;
        std::vector<double> fast(layout.Size() * unit, 0.0), plain = fast;
        double next = 0;
        // Gives each cell in use along Dim at Slot that holds nothing a
        // value of its own, in both arrays.
        const auto fillSlot = [&](int dim, int slot) {
            int from[3] = {0, 0, 0}, to[3] = {layout.used[0], layout.used[1], layout.used[2]};
            from[dim] = slot;
            to[dim] = slot + 1;
            for (int p = from[2]; p < to[2]; ++p)
                for (int r = from[0]; r < to[0]; ++r)
                    for (int c = from[1]; c < to[1]; ++c)
                        for (size_t k = 0; k < unit; ++k) {
                            const size_t at = layout.Offset(c, r, p) * unit + k;
                            if (fast[at] == 0)
                                fast[at] = plain[at] = ++next;
                        }
        };
        fillSlot(0, 0);
        // Slots put in within the capacity; the outermost capacity grown
        // at the end, or with the spare slots of another given up; another
        // capacity grown.
        int within = 0, atEnd = 0, givenUp = 0, inner[2] = {0, 0};
        for (int step = 0; step < 300; ++step) {
            // Rows mostly, as a walk meets samples; pages late, so that
            // rows grow both in one page and in many.
            const unsigned pick = random() % 20;
            const int dim = pick < 12 ? 0 : pick < 18 || step < 150 ? 1 : 2;
            const int index = static_cast<int>(random() % static_cast<unsigned>(layout.used[dim]));
            const MxCellLayout after = layout.Grown(dim);
            bool othersKept = true;
            for (int d = 0; d < 3; ++d) {
                if (d != dim) {
                    othersKept = othersKept && after.caps[d] == layout.caps[d];
                    // The outermost growth leaves no spare slot elsewhere.
                    if (after.caps[dim] != layout.caps[dim] && layout.Outermost(dim)) {
                        ASSERT_EQ(after.caps[d], after.used[d]) << seed << " " << step;
                    }
                }
            }
            if (after.caps[dim] == layout.caps[dim])
                ++within;
            else if (!layout.Outermost(dim))
                ++inner[dim];
            else
                ++(othersKept ? atEnd : givenUp);
            MxCellLayout::InsertSlot(fast, unit, layout, after, dim, index);
            MxCellLayout::Relay(plain, unit, layout, after, dim, index);
            layout = after;
            ASSERT_EQ(fast.size(), plain.size()) << seed << " " << step;
            ASSERT_TRUE(std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(double)) == 0)
                << seed << " " << step << " dim " << dim;
            // The new slot's cells get values of their own; every other
            // cell in use holds one already (the arrays were just found
            // equal, so the new slot is where laying out anew put it).
            fillSlot(dim, index);
        }
        ASSERT_GT(layout.caps[0], 100);
        ASSERT_GT(layout.caps[2], 4);
        EXPECT_GT(within, 0);
        EXPECT_GT(atEnd, 0);
        EXPECT_GT(givenUp, 0);
        EXPECT_GT(inner[0], 0);
        EXPECT_GT(inner[1], 0);
    }
}

// The cell arrays grow as vectors do, held to laying every cell out anew in
// a vector, bit for bit: slots put in along every dimension, arrays filled
// again in the room of a larger fill (their pages holding the old items),
// growing from the heap to pages of their own (from 4 KiB here), and
// copied.  Each route is met.
// The pages of a mapped cell array the system holds in memory, from the
// page that holds item From on.
template <class Array>
size_t residentPages(const Array& array, size_t from = 0)
{
    const size_t page = 4096;
    const size_t pages = (array.capacity() * sizeof(typename Array::value_type) + page - 1) / page;
    const size_t first = from * sizeof(typename Array::value_type) / page;
    std::vector<unsigned char> resident(pages);
    if (::mincore(const_cast<void*>(static_cast<const void*>(array.data())), pages * page, resident.data()) != 0)
        return pages;
    return static_cast<size_t>(std::count_if(resident.begin() + static_cast<std::ptrdiff_t>(first), resident.end(),
                                             [](unsigned char r) { return r & 1; }));
}

TEST(GroupTable, CellArraysGrowAsVectorsLaidOutAnew)
{
    using Fast = MxCellArray<double, 4096>;
    for (const unsigned seed : {11u, 12u}) {
        std::mt19937 random(seed);
        MxCellLayout layout;
        const size_t unit = 2;
        Fast fast;
        fast.assign(layout.Size() * unit);
        std::vector<double> plain(layout.Size() * unit, 0.0);
        double next = 0;
        // Laid out anew in the room the array has; a fill of stale items;
        // a growth to pages of its own, and one of those pages.
        int inRoom = 0, stale = 0, mapped = 0, remapped = 0;
        for (int step = 0; step < 600; ++step) {
            if (step % 200 == 199) {
                // Filled again: the room stays, and what it held.  A
                // table's arrays, cleared, keep the pages of the items up
                // to the last fill's last cell in use and give back those
                // after it: none of those is left in memory, and every
                // item reads as zero again as the fill grows.
                const size_t room = fast.capacity();
                const size_t used = layout.UsedEnd() * unit;
                layout = MxCellLayout();
                if (step == 399) {
                    ASSERT_TRUE(fast.Mapped());
                    const size_t page = 4096 / sizeof(double);
                    ASSERT_GT(fast.size(), used + 2 * page) << "the fill ends with room past a page after its cells";
                    fast.clear(used);
                    EXPECT_GE(residentPages(fast), used / page);
                    EXPECT_EQ(residentPages(fast, used + page), 0u);
                    fast.resize(layout.Size() * unit);
                } else {
                    fast.assign(layout.Size() * unit);
                }
                plain.assign(layout.Size() * unit, 0.0);
                ASSERT_EQ(fast.capacity(), room);
                continue;
            }
            const unsigned pick = random() % 20;
            const int dim = pick < 12 ? 0 : pick < 18 || step % 200 < 100 ? 1 : 2;
            const int index = static_cast<int>(random() % static_cast<unsigned>(layout.used[dim]));
            const MxCellLayout after = layout.Grown(dim);
            bool othersKept = true;
            for (int d = 0; d < 3; ++d)
                othersKept = othersKept && (d == dim || after.caps[d] == layout.caps[d]);
            const bool relaid = after.caps[dim] != layout.caps[dim] && (!layout.Outermost(dim) || !othersKept);
            inRoom += relaid && fast.capacity() >= after.Size() * unit ? 1 : 0;
            const bool wasMapped = fast.Mapped();
            const size_t sizeBefore = fast.size(), room = fast.capacity();
            MxCellLayout::InsertSlot(fast, unit, layout, after, dim, index);
            MxCellLayout::Relay(plain, unit, layout, after, dim, index);
            stale += step >= 200 && fast.size() > sizeBefore && fast.capacity() == room ? 1 : 0;
            mapped += !wasMapped && fast.Mapped() ? 1 : 0;
            remapped += wasMapped && fast.capacity() != room ? 1 : 0;
            layout = after;
            ASSERT_TRUE(sameThenFilled(fast, plain, layout, unit, next)) << seed << " " << step << " dim " << dim;
        }
        const Fast copy = fast;
        ASSERT_EQ(copy.size(), plain.size());
        EXPECT_TRUE(std::memcmp(copy.data(), plain.data(), plain.size() * sizeof(double)) == 0);
        EXPECT_GT(inRoom, 0);
        EXPECT_GT(stale, 0);
        EXPECT_GT(mapped, 0);
        EXPECT_GT(remapped, 0);
    }
}

// Runs of flags moved, exchanged, copied from another array, set and
// cleared, at every place a bit can have in its word and across words,
// runs that overlap either way included: held to the same operations bit
// by bit on a std::vector<bool>.  A large array takes pages of its own, so
// that it grows without copying.
TEST(GroupTable, FlagRunsMoveAsBitsMovedOneByOne)
{
    std::mt19937 random(21);
    const size_t size = 1000;
    MxCellFlags flags, other;
    flags.assign(size);
    other.assign(size);
    std::vector<bool> plain(size), plainOther(size);
    for (size_t i = 0; i < size; ++i) {
        if (random() % 2 == 0) {
            flags.Set(i);
            plain[i] = true;
        }
        plainOther[i] = random() % 3 == 0;
        other.SetTo(i, plainOther[i]);
    }
    for (int step = 0; step < 3000; ++step) {
        const size_t count = random() % (step % 10 == 0 ? 400 : 140);
        const size_t from = random() % (size - count + 1), to = random() % (size - count + 1);
        const unsigned what = random() % 5;
        if (what == 4) {
            // Two runs apart.
            const size_t n = count / 2, a = random() % (size - 2 * n + 1);
            const size_t b = a + n + random() % (size - a - 2 * n + 1);
            flags.Swap(a, b, n);
            std::swap_ranges(plain.begin() + static_cast<std::ptrdiff_t>(a),
                             plain.begin() + static_cast<std::ptrdiff_t>(a + n),
                             plain.begin() + static_cast<std::ptrdiff_t>(b));
        } else if (what == 0) {
            flags.Move(to, from, count);
            const std::vector<bool> run(plain.begin() + static_cast<std::ptrdiff_t>(from),
                                        plain.begin() + static_cast<std::ptrdiff_t>(from + count));
            std::copy(run.begin(), run.end(), plain.begin() + static_cast<std::ptrdiff_t>(to));
        } else if (what == 1) {
            flags.CopyFrom(other, from, to, count);
            for (size_t i = 0; i < count; ++i)
                plain[to + i] = plainOther[from + i];
        } else {
            flags.Fill(to, count, what == 2);
            std::fill_n(plain.begin() + static_cast<std::ptrdiff_t>(to), count, what == 2);
        }
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(flags.Test(i), plain[i]) << "step " << step << " kind " << what << " flag " << i;
    }

    // Grown and cut back at places within a word: the flags that come back
    // are clear.
    flags.resize(70);
    flags.resize(size);
    for (size_t i = 70; i < size; ++i)
        ASSERT_FALSE(flags.Test(i)) << i;
    MxCellFlags large;
    large.assign(size_t(3) << 20);
    large.Set(large.size() - 1);
    large.resize(large.size() * 2);
    EXPECT_TRUE(large.Mapped());
    EXPECT_TRUE(large.Test((size_t(3) << 20) - 1));
    EXPECT_FALSE(large.Test(size_t(3) << 20));
}

// Every flag follows its value through a variable's slots put in at the
// front, in the middle and at the end along each dimension, groups
// exchanged, moved to the end and put in a new order, over generated
// tables whose capacities grow each way: a value's oddness says whether
// its cell holds a flag, and a cell without a value holds none.
TEST(GroupTable, FlagsFollowTheirValuesThroughEveryMove)
{
    enum Move { kInsertFront, kInsertMiddle, kInsertEnd, kExchange, kToEnd, kReorder, kMoves };
    for (const unsigned seed : {31u, 32u, 33u}) {
        std::mt19937 random(seed);
        const int groups[3] = {3, 2, 0};
        MxVariableCells cells(2, groups);
        double next = 0;
        // Every cell in use without a value gets one, odd half the time
        // with its flag.
        const auto fill = [&] {
            const MxCellLayout& layout = cells.Layout();
            for (int p = 0; p < layout.used[2]; ++p)
                for (int r = 0; r < layout.used[0]; ++r)
                    for (int c = 0; c < layout.used[1]; ++c) {
                        const MxVariableItem cell = cells.At(MxCellSlot(c), MxCellSlot(r), MxCellSlot(p));
                        if (cell.Value() != 0)
                            continue;
                        const bool flag = random() % 2 == 0;
                        next += 2;
                        cell.Value() = next + (flag ? 1 : 0);
                        if (flag)
                            cell.SetAvailable();
                    }
        };
        fill();
        int met[kMoves] = {}, relaid = 0, atEnd = 0, within = 0;
        int dim = 0;
        for (int step = 0; step < 240; ++step) {
            // Rows mostly, as a walk meets samples, a few moves along one
            // dimension in a row; pages late, so that the rows grow both
            // as the outermost dimension and within pages.
            if (random() % 5 < 2) {
                const unsigned pick = random() % 10;
                dim = pick < 5 ? 0 : pick < 8 || step < 120 ? 1 : 2;
            }
            const int n = cells.Layout().used[dim] - 1;  // groups
            // A dimension without groups takes its first.
            const auto move = n == 0 ? kInsertEnd : static_cast<Move>(random() % kMoves);
            const MxCellLayout before = cells.Layout();
            switch (move) {
            case kInsertFront: cells.Insert(dim, 0); break;
            case kInsertMiddle: cells.Insert(dim, n / 2); break;
            case kInsertEnd: cells.Insert(dim, n); break;
            case kExchange: cells.Exchange(dim, static_cast<int>(random() % n), static_cast<int>(random() % n)); break;
            case kToEnd: cells.MoveToEnd(dim, static_cast<int>(random() % n)); break;
            case kReorder: {
                std::vector<int> order(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i)
                    order[static_cast<size_t>(i)] = i;
                std::shuffle(order.begin(), order.end(), random);
                cells.Reorder(dim, order);
                break;
            }
            case kMoves: break;
            }
            ++met[move];
            const MxCellLayout& after = cells.Layout();
            bool othersKept = true;
            for (int d = 0; d < 3; ++d)
                othersKept = othersKept && (d == dim || before.caps[d] == after.caps[d]);
            if (!before.SameCaps(after))
                ++(othersKept && before.Outermost(dim) ? atEnd : relaid);
            else if (before.used[dim] != after.used[dim])
                ++within;
            const double* values = cells.Values();
            const MxCellFlags& flags = cells.Flags();
            ASSERT_EQ(flags.size(), cells.Size());
            for (size_t i = 0; i < cells.Size(); ++i) {
                const bool odd = std::fmod(values[i], 2) == 1;
                ASSERT_EQ(flags.Test(i), odd) << "seed " << seed << " step " << step << " move " << move << " dim "
                                              << dim << " cell " << i << " value " << values[i];
            }
            fill();
        }
        EXPECT_GT(cells.Layout().used[0], 40);
        for (int move = 0; move < kMoves; ++move)
            EXPECT_GT(met[move], 0) << move;
        EXPECT_GT(relaid, 0);
        EXPECT_GT(atEnd, 0);
        EXPECT_GT(within, 0);
    }
}

// A table reset and filled again, in the room of its last fill, larger or
// smaller, holds what a new table filled the same way holds: every cell
// and flag of every axis, the squares' own shifts and reference ratios.
TEST(GroupTable, ATableFilledAgainHoldsWhatANewOneHolds)
{
    const MxVarId squares = VarOf(vkWeight, msSumOfSquares, cbSamples);
    const MxVarId referenced = VarOf(vkIndividuals, msSumOfSquares);
    FakeAnalysis analysis;
    analysis.list(0, {kNumber, referenced});
    analysis.list(1, {kNumber});
    analysis.list(2, {kNumber, squares});
    const auto fill = [&](MxGroupTable& table, unsigned seed, int steps) {
        std::mt19937 random(seed);
        const int squaresVar = table.IndexOfVariable(2, squares);
        int made = 0;
        for (int step = 0; step < steps; ++step) {
            const unsigned what = random() % 10;
            if (what <= 3) {
                changeGroups(table, random, what, made);
            } else {
                const auto [axis, c, r, p] = randomCell(table, random);
                const double value = 1 + static_cast<double>(random() % 1000) / 8;
                table.AddValue(axis, c, r, p, kNumber, value, 7);
                if (axis == 2)
                    table.AddWalkShiftedSquare(2, squaresVar, false, c, r, p, value, 1 + value / 16, nullptr);
                if (axis == 0)
                    table.AddSquare(0, c, -1, p, referenced, value, 2, 1, 7);
            }
        }
    };
    // Each fill after one larger, after one smaller, and after none.
    for (const auto& [first, second] : {std::pair{500, 300}, std::pair{200, 700}, std::pair{0, 400}}) {
        MxGroupTable again(&analysis), fresh(&analysis);
        fill(again, 71, first);
        again.Reset();
        fill(again, 72, second);
        fill(fresh, 72, second);
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_EQ(keys(again, axis), keys(fresh, axis));
        for (const MxVarId& v : {kNumber, referenced, squares, kSamples}) {
            for (int axis = 0; axis < 3; ++axis) {
                if (fresh.IndexOfVariable(axis, v) < 0)
                    continue;
                EXPECT_EQ(again.SquaresReference(axis, v), fresh.SquaresReference(axis, v));
                for (int p = -1; p <= fresh.NumberOfGroups(2); ++p)
                    for (int r = -1; r <= fresh.NumberOfGroups(0); ++r)
                        for (int c = -1; c <= fresh.NumberOfGroups(1); ++c) {
                            const double a = again.CellValue(axis, c, r, p, v), b = fresh.CellValue(axis, c, r, p, v);
                            ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0)
                                << first << " " << axis << " " << c << " " << r << " " << p;
                            ASSERT_EQ(again.IsAvailable(axis, c, r, p, v), fresh.IsAvailable(axis, c, r, p, v));
                            double againSum = 0, againShift = -1, freshSum = 0, freshShift = -1;
                            ASSERT_EQ(again.CellShiftedSquares(axis, c, r, p, v, 9, 9, againSum, againShift),
                                      fresh.CellShiftedSquares(axis, c, r, p, v, 9, 9, freshSum, freshShift));
                            ASSERT_EQ(againSum, freshSum);
                            ASSERT_EQ(againShift, freshShift);
                        }
            }
        }
    }
}

// A variable nobody wrote to takes no memory while the groups are put in
// and moved (a mean the calculation works out after the walk); written
// at last, it holds bit for bit what it holds when its cells went through
// every change of the groups from the start.
TEST(GroupTable, AVariableWrittenLateHoldsWhatOneHeldFromTheStartHolds)
{
    FakeAnalysis analysis;
    analysis.list(0, {kNumber});
    analysis.list(1, {kNumber});
    analysis.list(2, {kNumber, kLengthMax});
    const auto fill = [&](MxGroupTable& table, bool heldFromStart) {
        const int late = table.IndexOfVariable(2, kLengthMax);
        if (heldFromStart)
            table.WalkCells(2, late)->Values();
        std::mt19937 random(73);
        int made = 0;
        for (int step = 0; step < 300; ++step) {
            const unsigned what = random() % 10;
            if (what <= 3) {
                changeGroups(table, random, what, made);
            } else {
                const auto [axis, c, r, p] = randomCell(table, random);
                table.AddValue(axis, c, r, p, kNumber, 1 + static_cast<double>(random() % 1000) / 8, 7);
            }
        }
        EXPECT_EQ(table.WalkCells(2, late)->Held(), heldFromStart);
        for (int step = 0; step < 100; ++step) {
            const auto [axis, c, r, p] = randomCell(table, random);
            (void)axis;
            table.AddValue(2, c, r, p, kLengthMax, static_cast<double>(random() % 500) / 4 - 20, 7);
        }
    };
    MxGroupTable late(&analysis), early(&analysis);
    fill(late, false);
    fill(early, true);
    ASSERT_GT(late.NumberOfGroups(0), 10);
    for (const MxVarId& v : {kNumber, kLengthMax}) {
        const std::map<Address, double> a = pageCells(late, v), b = pageCells(early, v);
        ASSERT_EQ(a.size(), b.size());
        size_t written = 0;
        for (const auto& [at, value] : a) {
            const double other = b.at(at);
            ASSERT_TRUE(std::memcmp(&value, &other, sizeof value) == 0);
            const auto [c, r, p] = at;
            ASSERT_EQ(late.IsAvailable(2, c, r, p, v), early.IsAvailable(2, c, r, p, v));
            written += value != 0 && !std::isnan(value) ? 1 : 0;
        }
        EXPECT_GT(written, 50u);
    }
}

// Sorting puts the unused groups of every axis after the used ones at
// once; held to moving them one by one to the end, as groups are moved
// singly, on seeded tables where most groups are unused: the same keys in
// the same order and every cell (squares about their own shift too) bit
// for bit.
TEST(GroupTable, UnusedGroupsGoToTheEndAsWhenMovedOneByOne)
{
    const MxVarId squares = VarOf(vkWeight, msSumOfSquares, cbSamples);
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        FakeAnalysis analysis;
        analysis.list(0, {kNumber});
        analysis.list(1, {kNumber});
        analysis.list(2, {kNumber, squares});
        MxGroupTable fast(&analysis), plain(&analysis);
        const int squaresVar = fast.IndexOfVariable(2, squares);
        const int counts[3] = {90, 25, 6};
        for (MxGroupTable* table : {&fast, &plain}) {
            std::mt19937 fill(seed);
            for (int axis = 0; axis < 3; ++axis) {
                for (int i = 0; i < counts[axis]; ++i)
                    table->InsertGroup(axis, QStringLiteral("g%1").arg(i), true, i);
            }
            for (int k = 0; k < 3000; ++k) {
                const int c = static_cast<int>(fill() % 26) - 1, r = static_cast<int>(fill() % 91) - 1;
                const int p = static_cast<int>(fill() % 7) - 1;
                const double value = static_cast<double>(fill() % 4000) / 4;
                table->AddValue(2, c, r, p, kNumber, value, static_cast<int>(fill() % 8));
                table->AddValue(0, c, -1, p, kNumber, value, 4);
                table->AddValue(1, -1, r, p, kNumber, value, 4);
                table->AddWalkShiftedSquare(2, squaresVar, false, c, r, p, value, 1 + value / 8, nullptr);
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            for (int i = 0; i < counts[axis]; ++i) {
                if (random() % 3 != 0)
                    analysis.axes[axis].hidden.insert(QStringLiteral("g%1").arg(i));
            }
        }
        fast.SortGroups();
        plain.CalculateVariables(true);
        for (int axis = 0; axis < 3; ++axis) {
            const int n = plain.NumberOfGroups(axis);
            int i = 0;
            for (int k = 0; k < n; ++k) {
                if (plain.IsGroupUsed(axis, i))
                    ++i;
                else
                    plain.MoveGroup(i, n, axis);
            }
            ASSERT_EQ(keys(fast, axis), keys(plain, axis)) << seed;
        }
        for (int axis = 0; axis < 3; ++axis) {
            for (int p = -1; p < counts[2]; ++p) {
                for (int r = -1; r < (axis == 0 ? 0 : counts[0]); ++r) {
                    for (int c = -1; c < (axis == 1 ? 0 : counts[1]); ++c) {
                        const double got = fast.CellValue(axis, c, r, p, kNumber);
                        const double want = plain.CellValue(axis, c, r, p, kNumber);
                        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << seed << " " << axis << " " << c
                                                                           << " " << r << " " << p;
                        ASSERT_EQ(fast.IsAvailable(axis, c, r, p, kNumber), plain.IsAvailable(axis, c, r, p, kNumber));
                        if (axis != 2)
                            continue;
                        double fastSum = 0, fastShift = 0, plainSum = 0, plainShift = 0;
                        ASSERT_EQ(fast.CellShiftedSquares(2, c, r, p, squares, 9, 9, fastSum, fastShift),
                                  plain.CellShiftedSquares(2, c, r, p, squares, 9, 9, plainSum, plainShift));
                        ASSERT_EQ(std::memcmp(&fastSum, &plainSum, sizeof fastSum), 0);
                        ASSERT_EQ(std::memcmp(&fastShift, &plainShift, sizeof fastShift), 0);
                    }
                }
            }
        }
    }
}

TEST(GroupTable, UsedGroups)
{
    FakeAnalysis analysis;
    analysis.list(0, {kNumber});
    MxGroupTable table(&analysis);
    addGroups(table, 0, {"a", "b", "c", "d"});
    analysis.axes[0].hidden = {"b", "d"};
    EXPECT_TRUE(table.IsGroupUsed(0, 0));
    EXPECT_FALSE(table.IsGroupUsed(0, 1));
    EXPECT_TRUE(table.IsGroupUsed(0, -1));
    EXPECT_TRUE(table.IsGroupUsed(0, 4));
    EXPECT_EQ(table.GroupCount(0), 3);
    analysis.axes[0].hidden = {"a", "b", "c", "d"};
    EXPECT_EQ(table.GroupCount(0), 0);
    EXPECT_EQ(table.GroupCount(1), 0);

    EXPECT_FALSE(table.IsDateAxis(0));
    analysis.axes[0].groupField = dfDate;
    EXPECT_TRUE(table.IsDateAxis(0));
}

}  // namespace
