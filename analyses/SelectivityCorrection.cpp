/*
 * Scales the counts of a finished length analysis up by the retention probability of each length
 * class. CorrectForSelectivity runs a chain of checks and returns at the first one that fails,
 * with the table untouched. Otherwise it hands the key of the first pages variable and the file's
 * probabilities to DivideBySelectivity. That function adds the differences to the table in place,
 * so a second call on the same table would correct the numbers twice.
 */
#include "analyses/SelectivityCorrection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFileInfo>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/LengthProb.h"
#include "analyses/ReportVariable.h"
#include "charts/table/GroupTable.h"
#include "core/base/MessageService.h"
#include "core/store/StdSchema.h"
#include "queries/FieldRanges.h"

QString RunSpeciesRangeText(const MxCatchAnalysis& analysis)
{
    if (!analysis.GetBuildRangeInfo())
        return QString();
    AMxFieldRanges* ranges = analysis.GetFieldRanges();
    // Field numbers count from 1 and range entries from 0, hence the - 1.
    AMxFieldRangeEntry* entry = ranges ? ranges->GetEntry(analysis.PredefinedFieldNo(dfSpecies) - 1) : nullptr;
    // Without a value met (no run yet) there is no species range.
    if (!entry || (entry->GetMin().isEmpty() && entry->GetMax().isEmpty()))
        return QString();
    return entry->GetRangeText();
}

void DivideBySelectivity(MxGroupTable& table, const LengthProbMap& map, const MxVarId& key)
{
    constexpr int kRowAndColumnTotals = 1 | 2;
    const int rows = table.NumberOfGroups(0);
    const int columns = table.NumberOfGroups(1);
    const int pages = table.NumberOfGroups(2);
    // The same count kept on the rows and columns axes (what their
    // percentages and rates are derived from) follows the pages' cells.
    const bool byRow = table.IndexOfVariable(1, key) >= 0;
    const bool byColumn = table.IndexOfVariable(0, key) >= 0;
    std::vector<double> columnIncrease(static_cast<size_t>(columns));
    // The page total is corrected by its own values, like each page.
    for (int page = -1; page < pages; ++page) {
        // Without this reset a page's columns would also receive the increases of the pages before
        // it.
        std::fill(columnIncrease.begin(), columnIncrease.end(), 0.0);
        for (int row = 0; row < rows; ++row) {
            const double p = SelectivityProbability(map, table.Axis(0).Key(row));
            // A probability of 1 would add nothing and a larger one would lower the count, so the
            // whole row is skipped.
            if (p >= 1)
                continue;
            for (int column = 0; column < columns; ++column) {
                const double v = table.Value(2, column, row, page, key);
                // With v = 30 and p = 0.25 the increase is 120 - 30 = 90, which brings the cell to
                // 120.
                const double increase = v / p - v;
                table.AddValue(2, column, row, page, key, increase, kRowAndColumnTotals);
                // With p = 0 the increase is infinite, or NaN for a zero cell, and one such term
                // would spoil the sum of the whole column.
                if (std::isfinite(increase))
                    columnIncrease[static_cast<size_t>(column)] += increase;
            }
            if (byRow) {
                const double v = table.Value(1, -1, row, page, key);
                table.AddValue(1, -1, row, page, key, v / p - v, kRowAndColumnTotals);
            }
        }
        // A column mixes classes of different probability, so it cannot be divided by one p and
        // takes the sum of its cells' increases instead. Cells of 10 at p = 0.5 and 20 at p = 0.8
        // grow by 10 and 5, the column by 15.
        for (int column = 0; byColumn && column < columns; ++column)
            table.AddValue(0, column, -1, page, key, columnIncrease[static_cast<size_t>(column)],
                           kRowAndColumnTotals);
    }
}

void CorrectForSelectivity(MxCatchAnalysis& analysis, const MxLengthProb& file)
{
    if (!analysis.GetSpooler() || file.FileName().isEmpty())
        return;
    if (!QFileInfo::exists(file.FileName())) {
        ShowWarning(QStringLiteral("NB! Selectivity file not found."));
        return;
    }
    if (analysis.GetBuildRangeInfo() && RunSpeciesRangeText(analysis) != file.Species()) {
        ShowWarning(QStringLiteral("NB! Species code found does not match species in selectivity file"));
        return;
    }
    MxAxisInfo* rows = analysis.Axis(0);
    // The probabilities are looked up by row key, so rows of another class width would pick values
    // meant for other lengths.
    if (!rows || rows->GetFixedInterval() != file.ClassWidth()) {
        ShowWarning(QStringLiteral("NB! Lenght interval in analysis does not match length interval in "
                                   "selectivity file"));
        return;
    }
    if (AnalysisLengthUnitName(analysis) != file.LengthUnit()) {
        ShowWarning(QStringLiteral("NB! Lenght unit in analysis does not match length unit in selectivity file"));
        return;
    }
    MxGroupTable* table = analysis.GetGroupTable();
    MxAxisInfo* pages = analysis.Axis(2);
    if (!table || table->NumberOfGroups(0) == 0 || !pages || pages->GetVariableCount() == 0)
        return;
    const MxVarId key = pages->Variable(0)->VarId();
    if (key.Kind != vkIndividuals &&
        AskQuestion(MsgKind::Warning,
                    QStringLiteral("NB! Selectivity file is connected. First variable type on Z-dimension "
                                   "(pages) is not # individuals. Do you want to continue?"),
                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    DivideBySelectivity(*table, file.Probabilities(), key);
}
