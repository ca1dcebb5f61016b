#include <gtest/gtest.h>

#include "project/TableCellStyle.h"
#include "project/TableViewRules.h"

// The column list shows or hides field n through bit (n mod 32) of the low
// 32 bits; hiding clears the high 32 bits, showing keeps them.  Values
// worked by hand: 33 mod 32 = 1, so field 33 is bit 1 (0x2), the bit of
// field 1.
TEST(TableViewRules, ColumnListMasks)
{
    const struct
    {
        bool show;
        qint64 mask;
        int fieldNo;
        qint64 expected;
    } cases[] = {
        {false, qint64(-1), 33, qint64(0x00000000FFFFFFFDLL)},
        {false, qint64(-1), 1, qint64(0x00000000FFFFFFFDLL)},
        {true, 0, 33, 0x2},
        {true, qint64(0xFFFFFFFF00000000LL), 5, qint64(0xFFFFFFFF00000020LL)},
        {true, 0, 32, 0x1},  // field 32 is bit 0
        {false, 0x7, 2, 0x3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.show ? "show " : "hide ") << c.fieldNo);
        const qint64 mask = c.show ? ShowFieldInMask(c.mask, c.fieldNo) : HideFieldInMask(c.mask, c.fieldNo);
        EXPECT_EQ(mask, c.expected);
    }
}

// Enter moves to min(max((i + 1) mod n, 1), n - 1) and on to the next
// record from the last column.
TEST(TableViewRules, EnterSkipsRecNoAndWrapsToTheNextRecord)
{
    const struct
    {
        int selected;
        int count;
        int column;
        bool nextRecord;
    } cases[] = {
        {4, 5, 1, true},   // last column: column 1 of the next record
        {2, 5, 3, false},
        {0, 5, 1, false},  // from "Rec No" to the first field
        {0, 1, 0, true},   // one column: it stays, the record moves
        {1, 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " of " << c.count);
        const TEnterStep step = EnterStep(c.selected, c.count);
        EXPECT_EQ(step.Column, c.column);
        EXPECT_EQ(step.NextRecord, c.nextRecord);
    }
}

namespace {

TTableCellInput PlainCell()
{
    TTableCellInput cell;
    cell.RecNo = 5;
    cell.CellColor = MakeRGB(0xEE, 0xEE, 0xEE);
    cell.Font = QFont(QStringLiteral("DejaVu Sans"), 9);
    cell.FontColor = MakeRGB(0, 0, 0);
    cell.SelectionColor = 255;  // red, the new project's
    cell.Highlight = QColor(0x30, 0x8C, 0xC6);
    cell.HighlightedText = Qt::white;
    cell.DisplayText = QStringLiteral("12.5");
    return cell;
}

}  // namespace

TEST(TableCellStyle, CurrentRowMarkedRangeAndQueryRows)
{
    const QColor cellColour(0xEE, 0xEE, 0xEE);
    const QColor highlight(0x30, 0x8C, 0xC6);
    const struct
    {
        const char* name;
        int state;
        int markMode;
        int markFirst;
        int markLast;
        bool selects;
        QColor background;
        QColor text;
        bool black;
    } cases[] = {
        {"plain", 0, 0, -1, -1, false, cellColour, Qt::black, false},
        {"current row", CellCurrentRow, 0, -1, -1, false, highlight, Qt::white, false},
        {"current cell", CellCurrentRow | CellCurrentCell, 0, -1, -1, false, cellColour, Qt::black, false},
        {"mode 1 in range", 0, 1, 4, 6, false, highlight, Qt::white, false},
        {"mode 1 outside", 0, 1, 6, 9, false, cellColour, Qt::black, false},
        {"mode 2 drops the current row", CellCurrentRow, 2, -1, -1, false, cellColour, Qt::black, false},
        {"mode 2 query row in range", 0, 2, 1, 9, true, highlight, Qt::cyan, true},
        {"mode 2 other row in range", 0, 2, 1, 9, false, cellColour, Qt::black, false},
        // The query's rows: red, and cyan (red inverted) where highlighted.
        {"query row", 0, 0, -1, -1, true, cellColour, Qt::red, true},
        {"query row current", CellCurrentRow, 0, -1, -1, true, highlight, Qt::cyan, true},
        {"query cell current", CellCurrentRow | CellCurrentCell, 0, -1, -1, true, cellColour, Qt::red, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTableCellInput cell = PlainCell();
        cell.State = c.state;
        cell.MarkMode = c.markMode;
        cell.MarkFirst = c.markFirst;
        cell.MarkLast = c.markLast;
        cell.QuerySelects = c.selects;
        const TTableCellStyle style = TableCellStyle(cell);
        EXPECT_EQ(style.Background, c.background);
        EXPECT_EQ(style.TextColor, c.text);
        EXPECT_EQ(style.Font.weight(), c.black ? QFont::Black : QFont::Normal);
        EXPECT_EQ(style.Font.bold(), c.black);
        EXPECT_EQ(style.Text, "12.5");
    }
}

TEST(TableCellStyle, AlignmentAndSeparator)
{
    TTableCellInput cell = PlainCell();
    cell.FieldAlignment = TCellAlignment::Right;
    EXPECT_EQ(TableCellStyle(cell).Alignment, TCellAlignment::Right);
    cell.IsDate = true;
    EXPECT_EQ(TableCellStyle(cell).Alignment, TCellAlignment::Centre);
    cell = PlainCell();
    cell.IsCalculated = true;
    EXPECT_EQ(TableCellStyle(cell).Alignment, TCellAlignment::Left);
    cell.EditTextIsNumber = true;
    EXPECT_EQ(TableCellStyle(cell).Alignment, TCellAlignment::Right);

    // The separator tops the field where the sample changes, only while
    // sample rows are coloured, in the separation colour inverted.
    cell = PlainCell();
    cell.SampleChangesHere = true;
    cell.SeparationColor = 15658734;  // 0xEEEEEE, the new project's
    EXPECT_FALSE(TableCellStyle(cell).Separator);
    cell.ColourSampleRows = true;
    const TTableCellStyle style = TableCellStyle(cell);
    EXPECT_TRUE(style.Separator);
    EXPECT_EQ(style.SeparatorColor, QColor(0x11, 0x11, 0x11));
    cell.SampleChangesHere = false;
    EXPECT_FALSE(TableCellStyle(cell).Separator);
}
