/*
 * Turns one cell's input into its finished drawing style in steps whose order matters: the marked
 * range first adjusts the current-row bit, text colour and font follow from it, and the background
 * waits until that bit is final.
 */
#include "project/TableCellStyle.h"

TTableCellStyle TableCellStyle(const TTableCellInput& cell)
{
    TTableCellStyle style;
    QColor background = ToQColor(cell.CellColor);
    // Every property of the column's font counts: none comes from the
    // grid's font (the largest, which may be bold).
    style.Font = cell.Font;
    style.Font.setResolveMask(QFont::AllPropertiesResolved);
    style.TextColor = ToQColor(cell.FontColor);

    int state = cell.State;
    // Inclusive at both ends; the default marks of -1 hold no record numbered 0 or more.
    const bool inRange = cell.MarkFirst <= cell.RecNo && cell.RecNo <= cell.MarkLast;
    if (cell.MarkMode == 1 && inRange)
        state |= CellCurrentRow;
    else if (cell.MarkMode == 2)
        state &= ~CellCurrentRow;
    // Captures the state by reference, so each call sees the bit as it stands: in mode 2 it is
    // false before the query check and may be true after.
    auto highlighted = [&] { return (state & CellCurrentRow) && !(state & CellCurrentCell); };
    if (highlighted())
        style.TextColor = cell.HighlightedText;

    if (cell.QuerySelects) {
        if (cell.MarkMode == 2 && inRange)
            state |= CellCurrentRow;
        style.TextColor = ToQColor(highlighted() ? InvertColor(cell.SelectionColor) : cell.SelectionColor);
        style.Font = QuerySelectedFont(style.Font);
    }
    if (highlighted())
        background = cell.Highlight;
    style.Background = background;

    style.Text = cell.DisplayText;
    style.Alignment = cell.FieldAlignment;
    if (cell.IsDate)
        style.Alignment = TCellAlignment::Centre;
    else if (cell.IsCalculated && cell.EditTextIsNumber)
        style.Alignment = TCellAlignment::Right;

    style.Separator = cell.ColourSampleRows && cell.SampleChangesHere;
    if (style.Separator)
        style.SeparatorColor = ToQColor(InvertColor(cell.SeparationColor));
    return style;
}

QFont QuerySelectedFont(QFont font)
{
    font.setWeight(QFont::Black);
    return font;
}
