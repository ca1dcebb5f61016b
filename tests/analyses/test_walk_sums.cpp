// The run's per-cell sums against the summary table's own adds: the same
// adds in the same order must leave every cell, value and flag, as the
// table leaves it, also where a cell was emptied (NaN) before and where
// endless values make a NaN along the way.  Records added to their own
// cells alone must reach the same totals when the sums go back.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "analyses/DataSampleSpoolerForCatch.h"
#include "tests/charts/FakeAnalysis.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

struct Add
{
    int col, row;
    double number, weight;
};

// A pages-axis table of two sums over 2 x 2 classes, with the cell (0, 1)
// emptied as the end of a sample empties a subtotal.
struct SumsTable
{
    explicit SumsTable(bool minMax)
    {
        analysis.list(2, {VarOf(vkIndividuals, msSum), VarOf(vkWeight, minMax ? msMax : msSum)});
        table = std::make_unique<MxGroupTable>(&analysis);
        for (int axis = 0; axis < 2; ++axis) {
            table->GroupIndex(axis, QStringLiteral("A"), true, true, false);
            table->GroupIndex(axis, QStringLiteral("B"), true, true, false);
        }
        for (int var = 0; var < 2; ++var)
            table->SetWalkCellValue(2, var, false, 0, 1, -1, kNan);
    }
    FakeAnalysis analysis;
    std::unique_ptr<MxGroupTable> table;
};

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(WalkSums, RecordsAddWhatTheTableAddsCellByCell)
{
    const std::vector<Add> finite = {{0, 0, 2, 80.5}, {1, 0, 1, 0.1}, {0, 0, 3, 0.2}, {1, 1, 5, 1e300}};
    const std::vector<Add> emptied = {{0, 1, 1, 0.3}, {0, 1, 2, 0.7}};
    const std::vector<Add> endless = {{0, 0, 1, kInf}, {0, 0, 1, -kInf}, {0, 0, 2, 4.5}, {1, 0, 1, 2.0}};
    const std::vector<Add> skipped = {{1, 1, 0, kNan}, {1, 1, 0, 0}};
    // Records that add to one key of the two, the other's value 0 or NaN.
    const std::vector<Add> oneKey = {{0, 0, 0, 2.5}, {1, 0, 3, kNan}, {0, 1, 4, 0}, {1, 1, 0, 0.75}};
    const struct Case
    {
        const char* name;
        bool minMax;
        std::vector<std::vector<Add>> parts;
    } cases[] = {
        {"finite sums", false, {finite}},
        {"into an emptied cell", false, {emptied, finite}},
        {"endless values, then finite", false, {finite, endless, finite}},
        {"zeros and NaN left out", false, {skipped, finite}},
        {"one key of the two", false, {emptied, oneKey, finite}},
        {"one key of the two, then endless", false, {oneKey, endless, oneKey}},
        {"with a maximum", true, {emptied, finite, endless}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SumsTable expected(c.minMax), walked(c.minMax);
        TWalkSums sums;
        sums.AddKey(0, msSum);
        sums.AddKey(1, c.minMax ? msMax : msSum);
        sums.Load(*walked.table, 2);
        for (const std::vector<Add>& part : c.parts) {
            for (const Add& a : part) {
                MxWalkSpot spot;
                ASSERT_TRUE(expected.table->WalkSpot(2, a.col, a.row, -1, 7, spot));
                expected.table->AddWalkValueAt(2, 0, spot, a.number);
                expected.table->AddWalkValueAt(2, 1, spot, a.weight);
                // As the run gathers them: the values a key adds, in slot order.
                int keySlots[2], count = 0;
                double values[2];
                for (const auto& [slot, value] : {std::pair{0, a.number}, std::pair{1, a.weight}}) {
                    if (!TWalkSums::Adds(slot == 1 && c.minMax ? msMax : msSum, value))
                        continue;
                    sums.Takes(value);
                    keySlots[count] = slot;
                    values[count++] = value;
                }
                if (count > 0)
                    sums.AddRecord(spot, keySlots, values, count, keySlots[0] == 0);
            }
        }
        sums.Store(*walked.table, 2);
        for (int var = 0; var < 2; ++var) {
            MxVariableCells* want = expected.table->WalkCells(2, var);
            MxVariableCells* got = walked.table->WalkCells(2, var);
            ASSERT_EQ(want->Size(), got->Size());
            for (size_t i = 0; i < want->Size(); ++i) {
                EXPECT_TRUE(SameBits(want->Values()[i], got->Values()[i]))
                    << "variable " << var << " cell " << i << ": " << want->Values()[i] << " vs " << got->Values()[i];
                EXPECT_EQ(want->Flags()[i], got->Flags()[i]) << "variable " << var << " cell " << i;
            }
        }
    }
}

void ExpectSameCells(MxGroupTable& want, MxGroupTable& got, int axis, int vars)
{
    for (int var = 0; var < vars; ++var) {
        MxVariableCells* w = want.WalkCells(axis, var);
        MxVariableCells* g = got.WalkCells(axis, var);
        ASSERT_EQ(w->Size(), g->Size());
        for (size_t i = 0; i < w->Size(); ++i) {
            EXPECT_TRUE(SameBits(w->Values()[i], g->Values()[i]))
                << "variable " << var << " cell " << i << ": " << w->Values()[i] << " vs " << g->Values()[i];
            EXPECT_EQ(w->Flags()[i], g->Flags()[i]) << "variable " << var << " cell " << i;
        }
    }
}

// Records at group indexes or -1 (a total: no class along the axis), on
// the pages axis' variables (cells by column and row) and on the rows
// axis' variables with classes on the pages (cells by column and page).
// Their values are whole numbers and quarters, so that sums in any order
// are exact and the totals formed at Store must match the table's bit for
// bit.  A record the own cells do not take (an endless value ends the plain
// sums) goes to its cell and totals at once.
TEST(WalkSums, RecordsAddedToTheirOwnCellsReachTheirTotalsWhenTheSumsGoBack)
{
    struct Record
    {
        int col, other;  // other: the row (pages axis) or the page (rows axis)
        double number, weight;
    };
    const struct Case
    {
        const char* name;
        int axis;
        std::vector<Record> records;
    } cases[] = {
        {"pages axis", 2, {{0, 0, 2, 80.5}, {1, 0, 1, 0.25}, {0, 1, 3, 1.75}, {-1, 1, 4, 2.5}, {1, -1, 1, 9.0},
                           {-1, -1, 2, 0.5}, {0, 0, 1, 1.25}}},
        {"rows axis with pages", 0, {{0, 0, 2, 3.5}, {1, 1, 1, 0.75}, {-1, 0, 5, 6.25}, {0, -1, 2, 1.0},
                                     {1, 0, 3, 4.0}}},
        {"an endless value midway", 2, {{0, 0, 2, 80.5}, {1, 1, 1, kInf}, {0, 0, 3, 1.5}, {1, 0, 2, 2.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto makeTable = [&c](FakeAnalysis& analysis) {
            analysis.list(c.axis, {VarOf(vkIndividuals, msSum), VarOf(vkWeight, msSum)});
            auto table = std::make_unique<MxGroupTable>(&analysis);
            for (const int dim : {1, c.axis == 2 ? 0 : 2}) {
                table->GroupIndex(dim, QStringLiteral("A"), true, true, false);
                table->GroupIndex(dim, QStringLiteral("B"), true, true, false);
            }
            return table;
        };
        FakeAnalysis expectedAnalysis, walkedAnalysis;
        std::unique_ptr<MxGroupTable> expected = makeTable(expectedAnalysis), walked = makeTable(walkedAnalysis);
        TWalkSums sums;
        sums.AddKey(0, msSum);
        sums.AddKey(1, msSum);
        sums.Load(*walked, c.axis);
        int ownAdds = 0;
        for (const Record& r : c.records) {
            const int row = c.axis == 2 ? r.other : -1;
            const int page = c.axis == 2 ? -1 : r.other;
            MxWalkSpot spot;
            ASSERT_TRUE(expected->WalkSpot(c.axis, r.col, row, page, 7, spot));
            expected->AddWalkValueAt(c.axis, 0, spot, r.number);
            expected->AddWalkValueAt(c.axis, 1, spot, r.weight);
            size_t own = 0;
            ASSERT_TRUE(sums.OwnCell(r.col, row, page, own));
            EXPECT_EQ(own, spot.at[0]);
            const double values[2] = {r.number, r.weight};
            if (std::isfinite(r.weight) && sums.AddToOwnCell(own, values)) {
                ++ownAdds;
                continue;
            }
            sums.Takes(r.weight);
            const int keySlots[2] = {0, 1};
            sums.AddRecord(spot, keySlots, values, 2, true);
        }
        EXPECT_GE(ownAdds, 1);
        sums.Store(*walked, c.axis);
        ExpectSameCells(*expected, *walked, c.axis, 2);
    }
}

// Own cells name their indexes again only where an index along a dimension
// the cells do not have is -1, and only for groups or -1.
TEST(WalkSums, OwnCellsTakeGroupsAndTotalsOnly)
{
    FakeAnalysis analysis;
    analysis.list(0, {VarOf(vkIndividuals, msSum)});
    MxGroupTable table(&analysis);
    table.GroupIndex(1, QStringLiteral("A"), true, true, false);
    TWalkSums sums;
    sums.AddKey(0, msSum);
    sums.Load(table, 0);
    size_t own = 0;
    EXPECT_TRUE(sums.OwnCell(0, -1, -1, own));
    EXPECT_TRUE(sums.OwnCell(-1, -1, -1, own));
    EXPECT_FALSE(sums.OwnCell(0, 0, -1, own)) << "a row on the rows axis' own variables";
    EXPECT_FALSE(sums.OwnCell(1, -1, -1, own)) << "the total's slot by its number";
    EXPECT_FALSE(sums.OwnCell(-2, -1, -1, own));
    EXPECT_FALSE(sums.OwnCell(0, -1, 0, own)) << "a page the table does not have";
}

}  // namespace
