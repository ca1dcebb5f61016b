/*
 * Turns a provider's rows of cells into positioned blocks and converts between a cell's number in
 * its row and its grid column, in each case by adding up column spans from the left.
 */
#include "core/nodes/LayoutTableProvider.h"

#include <algorithm>

int MxLayoutTableProviderBase::GetAlignment(int cell, int row) const
{
    Q_UNUSED(cell);
    return row == 0 ? 2 : 0;
}

TLayoutTableBlocks BuildLayoutTableBlocks(const AMxLayoutTableProvider& provider, int maxRows)
{
    TLayoutTableBlocks result;
    int row = 0;
    // The limit is tested first, so HasRow is not asked beyond it; the base provider answers true
    // for every row and stops only here.
    for (; row < maxRows && provider.HasRow(row); ++row) {
        const int count = provider.GetCellCount(row);
        int col = 0;
        for (int cell = 0; cell < count; ++cell) {
            const int colSpan = provider.GetColSpan(cell, row);
            const int rowSpan = provider.GetRowSpan(cell, row);
            result.Blocks.push_back(std::make_unique<MxStaticListItemLayout>(
                col, row, provider.GetText(cell, row), nullptr, provider.GetAlignment(cell, row),
                provider.GetBorders(cell, row), provider.GetColor(cell, row), colSpan, rowSpan,
                provider.GetData(cell, row)));
            col += colSpan;
        }
        // Here col is the row's full width: spans 2, 1 and 3 start at columns 0, 2 and 3 and give
        // 6.
        result.ColCount = std::max(result.ColCount, col);
    }
    result.RowCount = row;
    return result;
}

int LayoutTableCellAtColumn(const AMxLayoutTableProvider& provider, int row, int col)
{
    const int count = provider.GetCellCount(row);
    int start = 0;
    for (int cell = 0; cell < count; ++cell) {
        const int end = start + provider.GetColSpan(cell, row);
        // With spans 2 and 3, columns 0 to 1 give cell 0, columns 2 to 4 give cell 1, and column 5
        // falls through to -1.
        if (col >= start && col < end)
            return cell;
        start = end;
    }
    return -1;
}

int LayoutTableColumnOfCell(const AMxLayoutTableProvider& provider, int row, int cell)
{
    int col = 0;
    for (int i = 0; i < cell; ++i)
        col += provider.GetColSpan(i, row);
    return col;
}
