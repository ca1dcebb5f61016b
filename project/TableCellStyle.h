#pragma once

// How the table grid draws one data cell: background, font, text colour,
// text, alignment and the sample separator.  A pure function of what the
// painter reads for the cell's row (the row made the current record), so
// it is tested without a grid.

#include <QColor>
#include <QFont>
#include <QString>

#include "core/drawing/Colors.h"

// The cell's state bits: the grid's current row, and its current cell.
enum TCellState : int {
    CellCurrentRow = 1,
    CellCurrentCell = 2,
};

// Where a cell's text goes (TextRectAligned's codes).
enum class TCellAlignment : int { Left = 0, Right = 1, Centre = 2 };

struct TTableCellInput
{
    int RecNo = 0;
    int State = 0;  // TCellState bits
    // The table's marked range: mode 0 none, 1 the range, 2 the rows of
    // the range that the query selects.
    int MarkMode = 0;
    int MarkFirst = -1;
    int MarkLast = -1;
    TColor CellColor = clWindow;  // the column's GetCellColor
    QFont Font;                   // the column's font ...
    TColor FontColor = clWindowText;  // ... and its colour
    bool QuerySelects = false;    // the table has a query and it selects the row
    TColor SelectionColor = 255;  // the project's ECol0
    QColor Highlight;             // the platform's colours of a selected row
    QColor HighlightedText;
    TCellAlignment FieldAlignment = TCellAlignment::Left;
    bool IsDate = false;
    bool IsCalculated = false;
    bool EditTextIsNumber = false;
    QString DisplayText;          // the column's GetDisplayText
    bool ColourSampleRows = false;
    bool SampleChangesHere = false;  // the row's first changed group field is this field
    TColor SeparationColor = 0;
};

struct TTableCellStyle
{
    QColor Background;
    QFont Font;
    QColor TextColor;
    QString Text;
    TCellAlignment Alignment = TCellAlignment::Left;
    // A dotted line along the cell's top in SeparatorColor.
    bool Separator = false;
    QColor SeparatorColor;
};

// The current row is highlighted except its current cell; a marked range
// (mode 1) is highlighted whole; rows the query selects are written in
// the selection colour in the heaviest bold (inverted where highlighted),
// and in mode 2 only they are highlighted within the range; dates are
// centred and numeric calculated values right-aligned; with sample rows
// coloured, the field where a sample changes gets the separator.
TTableCellStyle TableCellStyle(const TTableCellInput& cell);

// The font of a row the query selects, from the column's font: the
// heaviest weight, bold too.
QFont QuerySelectedFont(QFont font);
