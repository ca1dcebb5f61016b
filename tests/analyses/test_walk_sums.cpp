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

// A subtotal whose values lie aside from the start, and one whose values
// go aside as a group put in makes its cells many, against one that keeps
// them all, the same steps on each: samples that add and are emptied, a
// sample that goes on while groups are put in and moved, a maximum into
// an emptied cell (NaN) and into one no sample reached (0).  Every cell
// reads the same, value bits and flag, after each step, and the values
// come back into their array as the other keeps them.
TEST(WalkSums, SubtotalValuesAsideReadAsTheCellsThatKeepThem)
{
    const int groups[3] = {3, 2, 2};
    MxVariableCells kept(2, groups), aside(2, groups), late(2, groups);
    aside.KeepValuesAside();
    ASSERT_TRUE(aside.ValuesAside());
    late.KeepValuesAside(kept.Size() + 1);
    ASSERT_FALSE(late.ValuesAside());
    auto offset = [](const MxVariableCells& cells, int col, int row, int page) {
        return cells.Offset(cells.Slot(1, col), cells.Slot(0, row), cells.Slot(2, page));
    };
    auto both = [&](auto step) {
        step(kept);
        step(aside);
        step(late);
    };
    auto expectSame = [&](const char* after) {
        SCOPED_TRACE(after);
        for (MxVariableCells* cells : {&aside, &late}) {
            ASSERT_EQ(kept.Size(), cells->Size());
            for (int page = -1; page < kept.Layout().used[2] - 1; ++page) {
                for (int row = -1; row < kept.Layout().used[0] - 1; ++row) {
                    for (int col = -1; col < kept.Layout().used[1] - 1; ++col) {
                        const MxVariableItem want = kept.Peek(col, row, page), got = cells->Peek(col, row, page);
                        ASSERT_TRUE(want && got);
                        EXPECT_TRUE(SameBits(want.Value(), got.Value()))
                            << "cell (" << col << ", " << row << ", " << page << "): " << want.Value() << " vs "
                            << got.Value();
                        EXPECT_EQ(want.Available(), got.Available())
                            << "cell (" << col << ", " << row << ", " << page << ")";
                    }
                }
            }
        }
    };
    // A sample adds to two cells and a total, and ends.
    both([&](MxVariableCells& c) {
        c.Accumulate(offset(c, 0, 0, 0), msSum, 2.5);
        c.Accumulate(offset(c, 1, 0, 0), msSum, 4);
        c.Accumulate(offset(c, -1, 0, 0), msSum, 6.5);
    });
    expectSame("a sample's adds");
    both([&](MxVariableCells& c) {
        for (const int col : {0, 1, -1})
            c.Empty(offset(c, col, 0, 0));
    });
    expectSame("the sample's end");
    // The next sample reaches an emptied cell and a new one, then a group
    // is put in before both along each dimension while it runs.
    both([&](MxVariableCells& c) {
        c.Accumulate(offset(c, 0, 0, 0), msSum, 1.25);
        c.Accumulate(offset(c, 2, 1, 1), msSum, 3);
    });
    for (const int dim : {1, 0, 2}) {
        both([dim](MxVariableCells& c) { c.Insert(dim, 0); });
        expectSame("a group put in");
    }
    EXPECT_TRUE(late.ValuesAside()) << "the cells grew past the number that lays the values aside";
    // Row 0 became 1, column 2 became 3, page 1 became 2.
    both([&](MxVariableCells& c) { c.Accumulate(offset(c, 3, 2, 2), msSum, 0.5); });
    both([](MxVariableCells& c) { c.Exchange(1, 0, 1); });
    expectSame("columns exchanged");
    both([](MxVariableCells& c) { c.MoveToEnd(0, 0); });
    expectSame("a row moved to the end");
    both([](MxVariableCells& c) { c.Reorder(2, {2, 0, 1}); });
    expectSame("pages in a new order");
    // A maximum of 0 into a cell the first sample emptied (its column 1,
    // now 2; its row 0, now 0 again; its page 0, now 2) and into one
    // nothing reached.
    const MxVariableItem emptied = kept.Peek(2, 0, 2), untouched = kept.Peek(0, 0, 0);
    ASSERT_TRUE(std::isnan(emptied.Value()) && emptied.Available());
    ASSERT_TRUE(untouched.Value() == 0 && !untouched.Available());
    both([&](MxVariableCells& c) {
        c.Accumulate(offset(c, 2, 0, 2), msMax, 0);
        c.Accumulate(offset(c, 0, 0, 0), msMax, 0);
    });
    expectSame("maxima of 0");
    EXPECT_TRUE(aside.ValuesAside()) << "the values stay aside through the steps";
    // Every value back in its array, bit for bit.
    const double* want = kept.Values();
    for (MxVariableCells* cells : {&aside, &late}) {
        const double* got = cells->Values();
        EXPECT_FALSE(cells->ValuesAside());
        for (size_t i = 0; i < kept.Size(); ++i)
            EXPECT_TRUE(SameBits(want[i], got[i])) << "cell " << i << ": " << want[i] << " vs " << got[i];
    }
}

}  // namespace
