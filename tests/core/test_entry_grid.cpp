#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/ui/EntryStringGrid.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// One row of the test grid: row key = index.
struct EntryTestRow
{
    QString name;
    QString value;
    bool visible = true;
    bool selectable = true;
    bool editable = true;
    bool checkBox = false;
    QString mask;
    bool dropList = false;
    bool freeText = false;
    QStringList codes;
    QStringList texts;
};

// Column keys: 0 "Field" (names), 1 "Value" (values, the edit column),
// 2 "Note" (hidden unless showNote).  Edits are stored back into the rows.
class EntryTestGrid : public TEntryStringGrid
{
public:
    explicit EntryTestGrid(QList<EntryTestRow> rows, const QFont& font = QApplication::font())
        : TEntryStringGrid(nullptr, font), rows(std::move(rows))
    {
    }

    QString GetValue(int colKey, int rowKey) override
    {
        static const char* titles[] = {"Field", "Value", "Note"};
        if (rowKey < 0)
            return QString::fromLatin1(titles[colKey]);
        return colKey == 0 ? rows[rowKey].name : colKey == 1 ? rows[rowKey].value : QString();
    }
    int GetColKeyCount() override { return 3; }
    int GetRowKeyCount() override { return static_cast<int>(rows.size()); }
    bool IsColVisible(int colKey) override { return colKey < 2 ? showColumns : showNote; }
    bool IsRowVisible(int rowKey) override { return rows[rowKey].visible; }
    bool CanSelectRow(int rowKey) override { return rowKey >= 0 && rows[rowKey].selectable; }
    bool IsRowEditable(int rowKey) override { return rowKey >= 0 && rows[rowKey].editable; }
    bool IsCheckBoxCell(int, int rowKey) override { return rows[rowKey].checkBox; }
    QString GetEditMask(int, int rowKey) override { return rows[rowKey].mask; }
    int GetMaxLength(int) override { return maxLength; }
    bool HasDropList(int, int rowKey, bool& allowFreeText) override
    {
        allowFreeText = rows[rowKey].freeText;
        return rows[rowKey].dropList;
    }
    void GetDropList(QStringList& codes, QStringList& texts) override
    {
        codes = rows[CurrentRowKey()].codes;
        texts = rows[CurrentRowKey()].texts;
    }
    void FilterKey(QChar& key) override
    {
        if (upperCase)
            key = key.toUpper();
        if (key == QLatin1Char('#'))
            key = QChar();
    }
    bool ApplyEdit() override
    {
        ++applyCalls;
        if (refuseEdits)
            return false;
        TEntryStringGrid::ApplyEdit();
        if (CurrentRowKey() >= 0 && CurrentColKey() == 1)
            rows[CurrentRowKey()].value = GetCellText(1, CurrentRowKey());
        return true;
    }

    QList<EntryTestRow> rows;
    bool showColumns = true;
    bool showNote = false;
    bool upperCase = false;
    bool refuseEdits = false;
    int maxLength = -1;
    int applyCalls = 0;
};

EntryTestRow EntryRow(const QString& name, const QString& value)
{
    EntryTestRow row;
    row.name = name;
    row.value = value;
    return row;
}

EntryTestRow EntryDropRow(const QString& value, bool freeText, const QStringList& codes,
                          const QStringList& texts)
{
    EntryTestRow row = EntryRow(QStringLiteral("drop"), value);
    row.dropList = true;
    row.freeText = freeText;
    row.codes = codes;
    row.texts = texts;
    return row;
}

EntryTestRow EntryMaskRow(const QString& mask)
{
    EntryTestRow row = EntryRow(QStringLiteral("masked"), QString());
    row.mask = mask;
    return row;
}

// Four plain rows a..d holding A..D.
QList<EntryTestRow> PlainEntryRows()
{
    QList<EntryTestRow> rows;
    for (const char* name : {"a", "b", "c", "d"})
        rows.append(EntryRow(name, QString(name).toUpper()));
    return rows;
}

std::unique_ptr<EntryTestGrid> MakeEntryGrid(QList<EntryTestRow> rows)
{
    auto grid = std::make_unique<EntryTestGrid>(std::move(rows));
    grid->resize(400, 300);
    grid->BuildColumns();
    grid->SetCurrentColKey(1);
    grid->SelectFirstRow(false);
    return grid;
}

void PressEntryKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void ClickEntryCell(EntryTestGrid& grid, int col, int row)
{
    const QPointF at = grid.CellRect(col, row).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
}

}  // namespace

TEST(EntryStringGrid, KeysPositionsAndSizes)
{
    QList<EntryTestRow> rows = PlainEntryRows();
    rows[1].visible = false;
    auto grid = MakeEntryGrid(rows);

    // Only visible keys get positions; row 0 is the title row.
    EXPECT_EQ(grid->GridColCount(), 2);
    EXPECT_EQ(grid->GridRowCount(), 4);
    EXPECT_EQ(grid->Cells(1, 0), "Value");
    EXPECT_EQ(grid->RowOfKey(2), 2);
    EXPECT_EQ(grid->RowOfKey(1), -1);
    EXPECT_EQ(grid->ColOfKey(2), -1);
    EXPECT_EQ(grid->RowKeyAt(3), 3);
    EXPECT_EQ(grid->GetCellText(1, 3), "D");
    EXPECT_EQ(grid->GetCellText(1, 1), "");
    grid->SetCellText(2, 0, "nowhere");  // no position: nothing happens
    EXPECT_EQ(grid->CurrentRowKey(), 0);
    EXPECT_EQ(grid->EditLine()->text(), "A");

    grid->showNote = true;
    grid->BuildColumns();
    EXPECT_EQ(grid->ColOfKey(2), 2);
    EXPECT_EQ(grid->ColWidth(2), 150);
    EXPECT_EQ(grid->TotalColWidth(), 450);
    EXPECT_EQ(grid->WidthForCols(), 450 + 3 + 24);

    // The default row height: font height + 8 at creation, the height of
    // "|" + 4 after Update.
    const QFontMetrics metrics(grid->font());
    EXPECT_EQ(grid->DefaultRowHeight(), metrics.height() + 8);
    grid->Update();
    EXPECT_EQ(grid->DefaultRowHeight(), metrics.size(Qt::TextSingleLine, "|").height() + 4);

    // 4 x 22 + 24 with ten rows; fewer rows than asked for count as they are.
    QList<EntryTestRow> ten;
    for (int i = 0; i < 9; ++i)
        ten.append(EntryRow(QString::number(i), QString()));
    auto tall = MakeEntryGrid(ten);
    tall->SetDefaultRowHeight(21);
    EXPECT_EQ(tall->GridRowCount(), 10);
    EXPECT_EQ(tall->HeightForRows(3), 112);
    EXPECT_EQ(tall->HeightForRows(20), 10 * 22 + 24);

    // Nothing visible: no columns; only the title row, and no row to select.
    QList<EntryTestRow> hidden = PlainEntryRows();
    for (EntryTestRow& row : hidden)
        row.visible = false;
    auto empty = MakeEntryGrid(hidden);
    EXPECT_EQ(empty->GridRowCount(), 1);
    EXPECT_EQ(empty->CurrentRowKey(), -1);
    empty->showColumns = false;
    empty->BuildColumns();
    EXPECT_EQ(empty->GridColCount(), 0);
}

TEST(EntryStringGrid, DropListsChooseTheEditor)
{
    QList<EntryTestRow> rows{EntryDropRow("", false, {"1", "2", "1"}, {"a", "b", "a"}),
                             EntryDropRow("", false, {"M"}, {}),
                             EntryDropRow("", false, {""}, {"none"}),
                             EntryDropRow("x", false, {}, {"lonely"}),
                             EntryRow("check", "V")};
    rows[4].checkBox = true;
    auto grid = MakeEntryGrid(rows);

    QComboBox* combo = grid->ComboBox();
    auto comboItems = [&] {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    };
    auto choose = [&](int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };

    ASSERT_EQ(grid->ActiveEditor(), combo);
    EXPECT_EQ(combo->geometry().topLeft(), grid->CellRect(1, 1).topLeft() - QPoint(0, 2));
    EXPECT_EQ(comboItems(), (QStringList{"1 - a", "2 - b"}));
    EXPECT_FALSE(combo->isEditable());
    choose(1);
    EXPECT_EQ(grid->rows[0].value, "2");  // the code is stored

    grid->SelectNextRow(false);
    EXPECT_EQ(comboItems(), (QStringList{"M"}));
    choose(0);
    EXPECT_EQ(grid->rows[1].value, "M");

    grid->SelectNextRow(false);
    EXPECT_EQ(comboItems(), (QStringList{" - none"}));
    choose(0);
    EXPECT_EQ(grid->rows[2].value, "none");

    // A drop list without codes: the edit line after all.
    grid->SelectNextRow(false);
    EXPECT_EQ(grid->ActiveEditor(), grid->EditLine());
    EXPECT_TRUE(grid->EditLine()->isVisibleTo(grid.get()));
    EXPECT_FALSE(combo->isVisibleTo(grid.get()));
    EXPECT_EQ(grid->EditLine()->text(), "x");

    // A "V" cell opens checked; a click on it toggles and Enter stores "".
    grid->SelectNextRow(false);
    ASSERT_EQ(grid->ActiveEditor(), grid->CheckBox());
    EXPECT_TRUE(grid->CheckBox()->isChecked());
    ClickEntryCell(*grid, 1, 5);
    EXPECT_FALSE(grid->CheckBox()->isChecked());
    EXPECT_EQ(grid->GetEditorText(), "");
    grid->SelectPriorRow(false);
    EXPECT_EQ(grid->rows[4].value, "");

    // Coming back to the first row: the fixed list selects the stored
    // code's item, and leaving without a choice keeps the value.
    grid->SetCurrentRowKey(0);
    EXPECT_EQ(combo->currentIndex(), 1);
    grid->SelectNextRow(false);
    EXPECT_EQ(grid->rows[0].value, "2");
}

TEST(EntryStringGrid, FreeTextComboFollowsTheCellAndTheKeyFilter)
{
    QList<EntryTestRow> rows{EntryDropRow("f", true, {"F", "M"}, {"female", "male"}),
                             EntryRow("plain", "")};
    auto grid = MakeEntryGrid(rows);
    grid->upperCase = true;
    grid->ShowEditor();

    QComboBox* combo = grid->ComboBox();
    ASSERT_TRUE(combo->isEditable());
    // 'a' comes back 'A': the combo shows upper case, its items too.
    EXPECT_EQ(combo->lineEdit()->text(), "F");
    EXPECT_EQ(combo->itemText(1), "M - MALE");

    // Moving through the dropped list only highlights; choosing applies.
    emit combo->highlighted(1);
    EXPECT_EQ(combo->lineEdit()->text(), "F");
    EXPECT_EQ(grid->rows[0].value, "f");
    emit combo->activated(1);
    EXPECT_EQ(grid->rows[0].value, "M");

    // Typed characters pass the filter: 'x' arrives as 'X', '#' is dropped.
    combo->lineEdit()->clear();
    PressEntryKey(combo, Qt::Key_X, Qt::NoModifier, "x");
    PressEntryKey(combo, Qt::Key_NumberSign, Qt::NoModifier, "#");
    EXPECT_EQ(combo->lineEdit()->text(), "X");

    // Down moves to the next row (the combo does not change its choice);
    // Up comes back and the release shows the cell's text again.
    PressEntryKey(combo, Qt::Key_Down);
    EXPECT_EQ(grid->CurrentRowKey(), 1);
    EXPECT_EQ(grid->rows[0].value, "X");
    PressEntryKey(grid->EditLine(), Qt::Key_Up);
    EXPECT_EQ(grid->CurrentRowKey(), 0);
    EXPECT_EQ(combo->lineEdit()->text(), "X");
}

// A list dropped down and closed with Escape chose nothing: leaving the
// cell keeps its value (an empty range bound must not become the item the
// list highlighted).  The list shows its items whole over a narrow cell.
TEST(EntryStringGrid, ADropListClosedWithEscapeStoresNothing)
{
    const QStringList codes{"PERCH", "PIKE", "ROACH"};
    const QStringList texts{"Perca fluviatilis", "Esox lucius", "Rutilus rutilus"};
    for (bool freeText : {true, false}) {
        SCOPED_TRACE(freeText ? "free text" : "fixed list");
        auto grid = MakeEntryGrid({EntryDropRow("", freeText, codes, texts), EntryRow("next", "")});
        grid->SetColWidth(1, 60);
        grid->show();
        QComboBox* combo = grid->ComboBox();
        ASSERT_EQ(grid->ActiveEditor(), combo);
        combo->showPopup();
        ASSERT_TRUE(combo->view()->isVisible());
        const int widest = combo->view()->fontMetrics().horizontalAdvance("PERCH - Perca fluviatilis");
        EXPECT_GE(combo->view()->viewport()->width(), widest) << "the descriptions are not cut";
        PressEntryKey(combo->view(), Qt::Key_Down);
        PressEntryKey(combo->view(), Qt::Key_Down);
        PressEntryKey(combo->view(), Qt::Key_Escape);
        EXPECT_FALSE(combo->view()->isVisible());
        grid->SelectNextRow(false);
        EXPECT_EQ(grid->CurrentRowKey(), 1);
        EXPECT_EQ(grid->rows[0].value, "") << "nothing was chosen";
    }
}

TEST(EntryStringGrid, EnterMovesAndRefusedEditsBlockEveryMove)
{
    QList<EntryTestRow> rows = PlainEntryRows();
    rows[0].selectable = false;  // like a record-number row
    rows[1].editable = false;
    auto grid = MakeEntryGrid(rows);
    grid->SelectFirstRow(true);
    ASSERT_EQ(grid->CurrentRowKey(), 2);
    QLineEdit* edit = grid->EditLine();

    // Shift+Enter on the first editable row: the row above is selectable
    // (not editable), so Prior(False) goes there; the unselectable row
    // above stops it.
    PressEntryKey(edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->CurrentRowKey(), 1);
    PressEntryKey(edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->CurrentRowKey(), 1);

    // Typing and Enter store the text and advance; Enter on the last row
    // stays there.
    PressEntryKey(edit, Qt::Key_Down);
    edit->setText("typed");
    PressEntryKey(edit, Qt::Key_Enter);
    EXPECT_EQ(grid->rows[2].value, "typed");
    EXPECT_EQ(grid->CurrentRowKey(), 3);
    PressEntryKey(edit, Qt::Key_Return);
    EXPECT_EQ(grid->CurrentRowKey(), 3);

    // Setting the current key again or an unselectable key asks nothing.
    grid->applyCalls = 0;
    grid->SetCurrentRowKey(3);
    grid->SetCurrentRowKey(0);
    EXPECT_EQ(grid->applyCalls, 0);

    // A refusal keeps cell and editor for keys, calls and clicks alike.
    grid->refuseEdits = true;
    edit->setText("bad");
    PressEntryKey(edit, Qt::Key_Up);
    PressEntryKey(edit, Qt::Key_Return, Qt::ShiftModifier);
    grid->SetCurrentRowKey(2);
    grid->SetCurrentColKey(0);
    grid->First(false);
    ClickEntryCell(*grid, 1, 2);
    EXPECT_EQ(grid->CurrentRowKey(), 3);
    EXPECT_EQ(grid->CurrentColKey(), 1);
    EXPECT_EQ(edit->text(), "bad");
    EXPECT_EQ(grid->rows[3].value, "D");
    EXPECT_GT(grid->applyCalls, 4);

    // Accepted again: a click on another row's edit cell selects it; a
    // click in another column selects nothing.
    grid->refuseEdits = false;
    ClickEntryCell(*grid, 1, 3);
    EXPECT_EQ(grid->CurrentRowKey(), 2);
    EXPECT_EQ(grid->rows[3].value, "bad");
    ClickEntryCell(*grid, 0, 2);
    EXPECT_EQ(grid->CurrentRowKey(), 2);
}

TEST(EntryStringGrid, MasksAndLengthLimits)
{
    QList<EntryTestRow> rows{EntryMaskRow("99/99/9999;1; "), EntryMaskRow("!99:99;0;_"),
                             EntryRow("text", "abcdef")};
    auto grid = MakeEntryGrid(rows);
    grid->maxLength = 4;
    QLineEdit* edit = grid->EditLine();
    grid->ShowEditor();

    // An empty date stays empty; a half-typed one keeps its gaps.
    EXPECT_EQ(grid->GetEditorText(), "");
    for (const char* digit : {"1", "2", "0"})
        PressEntryKey(edit, Qt::Key_0 + (digit[0] - '0'), Qt::NoModifier, digit);
    EXPECT_EQ(grid->GetEditorText(), "12/0 /    ");
    for (const char* digit : {"3", "2", "0", "0", "0"})
        PressEntryKey(edit, Qt::Key_0 + (digit[0] - '0'), Qt::NoModifier, digit);
    EXPECT_EQ(grid->GetEditorText(), "12/03/2000");
    // With a mask the length limit is off.
    EXPECT_GT(edit->maxLength(), 4);

    // Literals left out of the value when the mask does not save them.
    grid->SelectNextRow(false);
    edit->setText("0930");
    EXPECT_EQ(grid->GetEditorText(), "0930");
    edit->setText("");
    EXPECT_EQ(grid->GetEditorText(), "");

    // Without a mask the row's limit holds.
    grid->SelectNextRow(false);
    EXPECT_EQ(edit->maxLength(), 4);
    EXPECT_EQ(edit->inputMask(), "");
}

TEST(EntryStringGrid, CellsAreDrawnWithTheEditColourInTheEditColumn)
{
    QList<EntryTestRow> rows = PlainEntryRows();
    rows[1].editable = false;
    rows[2].selectable = false;
    auto grid = MakeEntryGrid(rows);
    const QImage image = grid->viewport()->grab().toImage();
    auto colourAt = [&](int col, int row) {
        const QRect cell = grid->CellRect(col, row);
        return QColor(image.pixel(cell.right() - 3, cell.bottom() - 3));
    };
    const QColor cellColour(0xEE, 0xEE, 0xEE);
    const QColor editColour = grid->palette().color(QPalette::Base);
    ASSERT_NE(cellColour, editColour);
    EXPECT_EQ(colourAt(0, 1), cellColour);
    EXPECT_EQ(colourAt(1, 2), cellColour);  // not editable
    EXPECT_EQ(colourAt(1, 3), cellColour);  // editable, not selectable
    EXPECT_EQ(colourAt(1, 4), editColour);
}

// A check-box cell keeps the look of its check box when the editor leaves
// it: the check mark (or the empty box), not the letter "V" it holds.
TEST(EntryStringGrid, CheckBoxCellsKeepTheirCheckMarkWhenLeft)
{
    QList<EntryTestRow> rows = {EntryRow(QStringLiteral("a"), QStringLiteral("V")),
                                EntryRow(QStringLiteral("b"), QString()), EntryRow(QStringLiteral("c"), QString())};
    for (EntryTestRow& row : rows)
        row.checkBox = true;
    auto grid = MakeEntryGrid(rows);
    grid->show();
    QApplication::processEvents();
    auto* check = grid->findChild<QCheckBox*>();
    ASSERT_NE(check, nullptr);
    for (int key : {0, 1}) {
        SCOPED_TRACE(key);
        grid->SetCurrentRowKey(key);
        QApplication::processEvents();
        ASSERT_FALSE(check->isHidden());
        QStyleOptionButton option;
        option.initFrom(check);
        const QRect indicator = check->style()
                                    ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check)
                                    .translated(check->geometry().topLeft())
                                    .adjusted(2, 2, -2, -2);
        const QImage editing = grid->viewport()->grab().toImage().copy(indicator);
        grid->SetCurrentRowKey(2);
        QApplication::processEvents();
        const QImage left = grid->viewport()->grab().toImage().copy(indicator);
        EXPECT_EQ(left, editing);
    }
}

TEST(EntryStringGrid, ShownGridFocusesTheEditorAndKeepsItOverItsCell)
{
    QList<EntryTestRow> rows;
    for (int i = 0; i < 30; ++i)
        rows.append(EntryRow(QString::number(i), QString::number(i * 10)));
    rows[0].editable = false;
    auto grid = MakeEntryGrid(rows);
    grid->resize(300, 150);
    grid->show();
    QApplication::setActiveWindow(grid.get());

    // A key released on the grid itself selects the first editable row,
    // whose editor then has the focus.
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(grid.get(), &release);
    EXPECT_EQ(grid->CurrentRowKey(), 1);
    EXPECT_TRUE(grid->EditLine()->hasFocus());

    // Far down the grid scrolls; the editor sits on the current cell, one
    // default row high, and moves with the grid when it scrolls back.
    grid->SetCurrentRowKey(25);
    const QRect cell = grid->CellRect(1, 26);
    EXPECT_TRUE(grid->viewport()->rect().contains(cell));
    EXPECT_EQ(grid->EditLine()->geometry(), QRect(cell.topLeft(), QSize(150, grid->DefaultRowHeight())));
    grid->verticalScrollBar()->setValue(0);
    EXPECT_EQ(grid->EditLine()->geometry().topLeft(), grid->CellRect(1, 26).topLeft());
    EXPECT_EQ(grid->EditLine()->text(), "250");
}

// A project's grid font may be of another family and size than the
// application's: the grid opens with it, its editors take typed values and
// it closes.
TEST(EntryStringGrid, OpensWithAnyFontAndTakesTypedValues)
{
    for (const QFont& font : {QApplication::font(), QFont(QStringLiteral("DejaVu Serif"), 14)}) {
        SCOPED_TRACE(font.toString().toStdString());
        QList<EntryTestRow> rows = PlainEntryRows();
        rows.append(EntryDropRow("", true, {"1", "2"}, {"one", "two"}));
        auto grid = std::make_unique<EntryTestGrid>(rows, font);
        grid->resize(400, 250);
        grid->BuildColumns();
        grid->SetCurrentColKey(1);
        grid->SelectFirstRow(false);
        grid->show();
        EXPECT_EQ(grid->font().family(), font.family());
        EXPECT_EQ(grid->EditLine()->font().pointSizeF(), font.pointSizeF());
        EXPECT_GE(grid->DefaultRowHeight(), QFontMetrics(font).height());
        grid->EditLine()->selectAll();
        QTest::keyClicks(grid->EditLine(), QStringLiteral("typed"));
        QTest::keyClick(grid->EditLine(), Qt::Key_Return);
        EXPECT_EQ(grid->rows[0].value, "typed");
        grid->SetCurrentRowKey(4);
        ASSERT_EQ(grid->ActiveEditor(), static_cast<QWidget*>(grid->ComboBox()));
        grid->ComboBox()->lineEdit()->clear();
        QTest::keyClicks(grid->ComboBox()->lineEdit(), QStringLiteral("2"));
        EXPECT_TRUE(grid->ApplyEdit());
        EXPECT_EQ(grid->rows[4].value, "2");
        grid->close();
    }
}
