// The run's per-cell sums against the summary table's own adds: the same
// adds in the same order must leave every cell, value and flag, as the
// table leaves it, also where a cell was emptied (NaN) before and where
// endless values make a NaN along the way.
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

}  // namespace
