#pragma once

// What the table commands ask of a table's view, and the small rules of
// the view that need no widget: the visible-columns mask of the column
// list and the column that Enter moves to.  The view itself lives in
// project/ui (MxTableView); the table reaches it through ITableView.

#include <QtGlobal>

class IMxDBColumn;

// The view of a table as the table's commands see it.
class ITableView
{
public:
    virtual ~ITableView() = default;
    // Remembers the widths and order of the grid's columns (nothing
    // without a grid).
    virtual void SaveColumnLayout() = 0;
    // Gives the grid's columns the remembered widths and order; an empty
    // layout fits every column to its contents.
    virtual void RestoreColumnLayout() = 0;
    // Fits one column's width to the rows the grid shows.
    virtual void OptimizeColumnWidth(IMxDBColumn* column) = 0;
    // The grid takes the columns' fonts.
    virtual void ApplyColumnFonts() = 0;
};

// The visible-columns mask with field n shown: bit (n mod 32) added, the
// high 32 bits kept.
qint64 ShowFieldInMask(qint64 mask, int fieldNo);
// The mask with field n hidden: the low 32 bits without bit (n mod 32),
// the high 32 bits cleared.
qint64 HideFieldInMask(qint64 mask, int fieldNo);

// Where Enter goes from column Selected of a grid with Count columns that
// have a field (positions from 0, "Rec No" first): one column to the right,
// and from the last column to the next record at column 1, never back to
// "Rec No".  A grid of one column stays at column 0 and moves on a record.
struct TEnterStep
{
    int Column = 0;
    bool NextRecord = false;
};
TEnterStep EnterStep(int selected, int count);
