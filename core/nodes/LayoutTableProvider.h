#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "core/drawing/Colors.h"
#include "core/nodes/ListItemLayout.h"

// The cells of a layout grid described row by row: a row holds a number of
// cells laid left to right, each starting where the previous one's span
// ends, so the grid has as many columns as its widest row.  A grid asks
// HasRow from row 0 on and stops at the first row that is not there.
//
// Writing a provider: derive from MxLayoutTableProviderBase and answer
// HasRow, GetCellCount and GetText; override the looks (alignment, colour,
// spans, borders) and the data a cell carries where they differ.
class AMxLayoutTableProvider
{
public:
    virtual ~AMxLayoutTableProvider() = default;

    virtual int GetDefaultSize() const = 0;
    virtual QString GetDefaultFontName() const = 0;
    virtual int GetCellCount(int row) const = 0;
    // 0 left, 1 right, 2 centre (as layout blocks take it).
    virtual int GetAlignment(int cell, int row) const = 0;
    virtual TColor GetColor(int cell, int row) const = 0;
    virtual TColor GetDefaultTextColor() const = 0;
    virtual QString GetText(int cell, int row) const = 0;
    virtual int GetColSpan(int cell, int row) const = 0;
    virtual int GetRowSpan(int cell, int row) const = 0;
    virtual bool HasRow(int row) const = 0;
    // The sides of the cell that get a line (LayoutBorder bits).
    virtual int GetBorders(int cell, int row) const = 0;
    // What the cell stands for, handed to the block it becomes.
    virtual QVariant GetData(int cell, int row) const = 0;
};

// Size 4, "Courier", one cell in row 0 and none elsewhere, centred in row
// 0 and left-aligned otherwise, the window colour, the window-text colour,
// no text, spans of 1, every row present, no borders, no data.
class MxLayoutTableProviderBase : public AMxLayoutTableProvider
{
public:
    int GetDefaultSize() const override { return 4; }
    QString GetDefaultFontName() const override { return QStringLiteral("Courier"); }
    int GetCellCount(int row) const override { return row == 0 ? 1 : 0; }
    int GetAlignment(int cell, int row) const override;
    TColor GetColor(int, int) const override { return clWindow; }
    TColor GetDefaultTextColor() const override { return clWindowText; }
    QString GetText(int, int) const override { return QString(); }
    int GetColSpan(int, int) const override { return 1; }
    int GetRowSpan(int, int) const override { return 1; }
    bool HasRow(int) const override { return true; }
    int GetBorders(int, int) const override { return 0; }
    QVariant GetData(int, int) const override { return {}; }
};

// The blocks of a provider's grid, ready for a layout grid, with the size
// they need.  A provider whose HasRow never ends is read up to MaxRows.
struct TLayoutTableBlocks
{
    std::vector<std::unique_ptr<MxStaticListItemLayout>> Blocks;
    int RowCount = 0;
    int ColCount = 0;
};
TLayoutTableBlocks BuildLayoutTableBlocks(const AMxLayoutTableProvider& provider, int maxRows = 1 << 24);

// The cell of a row that covers a grid column; -1 when none starts in that
// row at or before it (a cell of an earlier row may span over it).
int LayoutTableCellAtColumn(const AMxLayoutTableProvider& provider, int row, int col);
// The grid column where a cell of a row starts.
int LayoutTableColumnOfCell(const AMxLayoutTableProvider& provider, int row, int cell);
