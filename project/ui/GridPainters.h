#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

#include "project/TableCellStyle.h"

class KIVDBGrid;
class MxDBTable;

// The room between a cell's edges and its text, on each side.
inline constexpr int kCellTextInset = 2;

// What one cell shows: its text, font, colours and alignment, whether the
// text is a number or date (marked "###" when it does not fit) and whether
// its text could not be made (the cell shows its background only).
struct TTableGridCellLook
{
    TTableCellStyle Style;
    bool Numeric = false;
    bool TextFailed = false;
};

// Draws every data cell of a table's grid (never the style's own item
// look): the column's display text in its font on its cell colour, with
// the current row, a marked range, the rows the table's query selects and
// the sample separator as TableCellStyle decides.  Each painted row is
// read once as the current record, and the query tested once per row, in
// one paint of the grid.  Painting never raises: a cell whose text cannot
// be made shows its background only (noted once per column in the debug
// output).
//
// Its cell editors take only the characters the table accepts for the
// field (IsValidFieldChar); Return or Enter in an editor stores the value
// and then runs the grid's Enter.
class TableGridPainter : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TableGridPainter(MxDBTable& table, QObject* owner);

    // A new paint of the grid starts: rows are read afresh.
    void BeginPaint() { ++m_paintGeneration; }
    // What Return or Enter does after an editor stored its value.
    void SetEnterHandler(std::function<void()> handler) { m_enter = std::move(handler); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

    // One cell of record RecNo (from 1) and field FieldNo in Rect; State
    // bit 1 current row, bit 2 current cell.  The grid gives the
    // platform's highlight colours.
    void DrawDataCell(int recNo, QPainter& canvas, const QRect& rect, int fieldNo, int state,
                      const KIVDBGrid& grid) const;
    // What DrawDataCell draws in that cell, for measuring it; none while
    // the project is torn down or the table has no column for the field.
    std::optional<TTableGridCellLook> CellLook(int recNo, int fieldNo, int state, const KIVDBGrid& grid) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Whether the table's query selects the row (once per row and paint).
    bool RowSelected(int row) const;

    QPointer<MxDBTable> m_table;
    std::function<void()> m_enter;
    int m_paintGeneration = 0;
    mutable int m_cachedGeneration = -1;
    mutable int m_cachedRow = -1;
    mutable bool m_cachedSelected = false;
    mutable QSet<QString> m_failedColumns;
};

// The field's own alignment: numbers to the right, everything else left.
int FieldTextAlignment(int fieldType);
