/*
 * Shows a table addressed by column and row keys, with one editor floating over the current cell.
 * BuildColumns and BuildRows fill it from GetValue and the visibility hooks. Changing the current
 * key first writes the editor's text back through ApplyEdit, then moves the cursor and lets
 * ShowEditor choose and load a line edit, combo box or check box. Grid rows count the title as row
 * 0, so table row 0 is grid row 1. The keys, not the view's own cursor, say which cell is current,
 * with -1 for none.
 */
#include "core/ui/EntryStringGrid.h"

#include <algorithm>
#include <exception>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include "core/base/DebugOutput.h"
#include "core/drawing/Drawing.h"
#include "core/base/Guard.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// The header items hold the key of their column or row under this role; ColKeyAt and RowKeyAt read
// it back.
constexpr int kEntryGridKeyRole = Qt::UserRole + 1;
constexpr int kEntryGridNoLimit = 32767;  // QLineEdit's own maximum length

}  // namespace

// Draws every cell of the table rows through the grid; the title row is the
// header's own drawing.
class EntryGridCellDelegate : public QStyledItemDelegate
{
public:
    explicit EntryGridCellDelegate(TEntryStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A subclass hook that raises must not cross the paint event; the
        // cell is then left as it is (a message box while painting would
        // only paint again).
        try {
            m_grid->DrawCell(*painter, option.rect, index.column(), index.row() + 1);
        } catch (const std::exception& e) {
            DebugOutput(QStringLiteral("Entry grid: drawing a cell failed: ") + QString::fromUtf8(e.what()));
        }
    }

private:
    TEntryStringGrid* m_grid;
};

TEntryStringGrid::TEntryStringGrid(QWidget* parent, const QFont& font) : QTableWidget(parent)
{
    setFont(font);
    // The view never opens editors of its own; the three widgets made below are placed over the
    // current cell instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setItemDelegate(new EntryGridCellDelegate(this));

    verticalHeader()->hide();
    // Lowers the style's minimum, which would otherwise override small row heights.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* titles = horizontalHeader();
    titles->setMinimumSectionSize(1);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    // A section is one pixel larger than the width it stands for, to leave room for the grid line;
    // ColWidth takes that pixel off again.
    titles->setDefaultSectionSize(m_defaultColWidth + 1);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetDefaultRowHeight(QFontMetrics(font).height() + 8);

    // The editors are children of the viewport, so the cell rectangles of the view serve as their
    // geometry unchanged.
    m_edit = new QLineEdit(viewport());
    m_edit->setFrame(false);
    m_edit->hide();
    m_edit->installEventFilter(this);

    m_combo = new QComboBox(viewport());
    m_combo->setFont(m_edit->font());
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->hide();
    m_combo->installEventFilter(this);
    // Only an item chosen (clicked, or Enter in the list) becomes the
    // cell's value.  Moving through the dropped-down list only highlights:
    // a list closed with Escape leaves the cell as it was.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        Guarded([&] { ChooseComboItem(index); });
    });

    m_check = new QCheckBox(viewport());
    m_check->setAutoFillBackground(true);
    m_check->hide();
    m_check->installEventFilter(this);

    connect(titles, &QHeaderView::sectionResized, this, [this] { UpdateEditorGeometry(); });
    connect(titles, &QHeaderView::sectionClicked, this, [this] { TitleClicked(); });
}

TEntryStringGrid::~TEntryStringGrid() = default;

// ---- virtual operations -------------------------------------------------

void TEntryStringGrid::Update()
{
    // Follows a changed font with a new row height. ShowEditor reloads the editor from the cell,
    // so text typed but not yet applied is lost.
    QWidget::update();
    SetDefaultRowHeight(QFontMetrics(font()).size(Qt::TextSingleLine, QStringLiteral("|")).height() + 4);
    ShowEditor();
}

int TEntryStringGrid::ColOfKey(int key)
{
    // Searches the keys stored in the titles; a key whose column was left out by BuildColumns
    // gives -1.
    for (int col = 0; col < columnCount(); ++col)
        if (ColKeyAt(col) == key)
            return col;
    return -1;
}

QString TEntryStringGrid::GetCellText(int colKey, int rowKey)
{
    const int col = ColOfKey(colKey);
    const int row = RowOfKey(rowKey);
    // A key without a visible column or row reads as empty text.
    if (col < 0 || row < 0)
        return QString();
    return Cells(col, row);
}

QString TEntryStringGrid::GetEditorText()
{
    // With a mask, the text is worked out from what the field displays, blanks included, together
    // with the mask.
    if (m_activeEditor == m_edit)
        return m_editMask.qtInputMask.isEmpty() ? m_edit->text()
                                                : MaskedEditText(m_edit->displayText(), m_editMask);
    if (m_activeEditor == m_combo) {
        if (m_combo->isEditable())
            return m_combo->lineEdit()->text();
        const int index = m_combo->currentIndex();
        // The cell's text matched no item of a fixed list: it is answered as it was loaded, so
        // that ApplyEdit does not wipe a value the list lacks.
        if (index < 0 || index >= m_dropItems.size())
            return m_comboLoadedText;
        // The cell stores the item's value text, not the longer text the list displays.
        const QString value = m_dropItems.at(index).GetValueText();
        return m_comboUpperCase ? value.toUpper() : value;
    }
    // A check box cell holds "V" when checked and nothing when not.
    if (m_activeEditor == m_check)
        return m_check->isChecked() ? QStringLiteral("V") : QString();
    return QString();
}

int TEntryStringGrid::RowOfKey(int key)
{
    // Starts below the title, which has no row key.
    for (int row = 1; row < GridRowCount(); ++row)
        if (RowKeyAt(row) == key)
            return row;
    return -1;
}

void TEntryStringGrid::SelectFirstRow(bool editableOnly)
{
    // The search begins at the row of key 0 and does nothing if that row is not shown.
    const int start = RowOfKey(0);
    if (start < 1)
        return;
    for (int row = start; row < GridRowCount(); ++row)
        if (TrySelectRow(row, editableOnly))
            return;
}

void TEntryStringGrid::SelectPriorRow(bool editableOnly)
{
    // Without a current row there is nothing to move from.
    const int current = RowOfKey(m_currentRowKey);
    if (current < 1)
        return;
    for (int row = current - 1; row >= 1; --row)
        if (TrySelectRow(row, editableOnly))
            return;
}

void TEntryStringGrid::SelectNextRow(bool editableOnly)
{
    const int current = RowOfKey(m_currentRowKey);
    if (current < 1)
        return;
    for (int row = current + 1; row < GridRowCount(); ++row)
        if (TrySelectRow(row, editableOnly))
            return;
}

bool TEntryStringGrid::TrySelectRow(int row, bool editableOnly)
{
    // Answers whether the row may be selected, not whether the move took place: if ApplyEdit
    // refuses, the search in the callers still ends here and tries no further rows.
    const int key = RowKeyAt(row);
    const bool selectable = CanSelectRow(key) && (!editableOnly || IsRowEditable(key));
    if (selectable)
        SetCurrentRowKey(key);
    return selectable;
}

void TEntryStringGrid::SetCurrentRowKey(int key)
{
    if (!CanSelectRow(key) || key == m_currentRowKey)
        return;
    // The edit is applied while the old keys are still current, as ApplyEdit writes to the cell
    // they name. If the old row can no longer be selected, its pending text is not written.
    if (CanSelectRow(m_currentRowKey) && !ApplyEdit())
        return;
    m_currentRowKey = key;
    MoveGridCursor();
    ShowEditor();
    viewport()->update();
}

void TEntryStringGrid::SetCurrentColKey(int key)
{
    // A refusal by ApplyEdit keeps the current column and its editor.
    if (key == m_currentColKey || !ApplyEdit())
        return;
    m_currentColKey = key;
    MoveGridCursor();
    // Called with the new key in place but before the editor is loaded, so what the hook changes
    // is already taken into account by ShowEditor.
    ColChanged();
    ShowEditor();
    viewport()->update();
}

void TEntryStringGrid::BuildColumns()
{
    // Dropping all columns first also drops the titles and their old keys.
    setColumnCount(0);
    QList<int> keys;
    const int keyCount = GetColKeyCount();
    for (int key = 0; key < keyCount; ++key)
        if (IsColVisible(key))
            keys.append(key);
    setColumnCount(static_cast<int>(keys.size()));
    for (int col = 0; col < keys.size(); ++col) {
        // Row key -1 asks GetValue for the title of the column.
        auto* title = new QTableWidgetItem(GetValue(keys.at(col), -1));
        title->setData(kEntryGridKeyRole, keys.at(col));
        setHorizontalHeaderItem(col, title);
        setColumnWidth(col, m_defaultColWidth + 1);
    }
    // Comes last, as filling the rows reads the column keys from the titles.
    BuildRows();
}

void TEntryStringGrid::BuildRows()
{
    // An open edit is not applied here; ShowEditor at the end loads the editor from the new
    // contents.
    setRowCount(0);
    QList<int> keys;
    const int keyCount = GetRowKeyCount();
    for (int key = 0; key < keyCount; ++key)
        if (IsRowVisible(key))
            keys.append(key);
    setRowCount(static_cast<int>(keys.size()));
    for (int i = 0; i < keys.size(); ++i) {
        const int key = keys.at(i);
        auto* slot = new QTableWidgetItem;
        slot->setData(kEntryGridKeyRole, key);
        setVerticalHeaderItem(i, slot);
        setRowHeight(i, m_defaultRowHeight + 1);
        for (int col = 0; col < columnCount(); ++col)
            setItem(i, col, new QTableWidgetItem(GetValue(ColKeyAt(col), key)));
    }
    // Emptying the table lost the view's current index; it is set again from the keys, which were
    // kept.
    MoveGridCursor();
    ShowEditor();
}

void TEntryStringGrid::ShowEditor()
{
    // Without a current cell the editors stay as they are; ResetCurrentCell is what hides them.
    if (m_currentColKey < 0 || m_currentRowKey < 0)
        return;
    QWidget* editor = m_edit;
    bool allowFreeText = false;
    // A drop list comes first and a check box is asked for only without one. A cell that announces
    // a drop list but delivers no items falls back to the line edit.
    if (HasDropList(m_currentColKey, m_currentRowKey, allowFreeText)) {
        QStringList codes;
        QStringList texts;
        GetDropList(codes, texts);
        m_dropItems = MakeDropListItems(codes, texts);
        // Must come before SetupComboEditor, since the positions in m_dropItems are also the
        // positions in the combo box.
        RemoveDuplicateDropItems(m_dropItems);
        if (!m_dropItems.isEmpty()) {
            editor = m_combo;
            // Tries the key filter on an 'a': if it comes back as 'A', the cell is upper case and
            // the items are shown and stored that way. FilterKey is therefore also called when
            // nothing was typed.
            QChar probe = QLatin1Char('a');
            FilterKey(probe);
            m_comboUpperCase = probe == QLatin1Char('A');
            SetupComboEditor(allowFreeText);
        }
    } else {
        m_dropItems.clear();
        if (IsCheckBoxCell(m_currentColKey, m_currentRowKey))
            editor = m_check;
    }
    // The other two are hidden before the chosen one appears, so editors never overlap.
    for (QWidget* other : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_combo),
                           static_cast<QWidget*>(m_check)})
        if (other != editor)
            other->hide();
    PlaceEditor(editor);
}

void TEntryStringGrid::PlaceEditor(QWidget* editor)
{
    // Set even if the editor cannot be shown, and used by GetEditorText to know which widget holds
    // the text.
    m_activeEditor = editor;
    if (!editor)
        return;
    const QRect rect = EditorRect(editor);
    if (rect.isEmpty()) {
        // The current cell has no position (its row or column is hidden).
        editor->hide();
        return;
    }
    editor->setGeometry(rect);
    const QString text = GetCellText(m_currentColKey, m_currentRowKey);
    if (editor == m_edit) {
        m_editMask = TranslateEditMask(GetEditMask(m_currentColKey, m_currentRowKey));
        // The old mask has to go first: QLineEdit ignores setMaxLength while a mask is set.
        m_edit->setInputMask(QString());
        const int limit = GetMaxLength(m_currentRowKey);
        // A negative limit means none, and a masked cell gets none either, as the mask fixes its
        // length. A limit of 5 gives 5 without a mask, -1 gives 32767.
        m_edit->setMaxLength(m_editMask.qtInputMask.isEmpty() && limit >= 0 ? limit : kEntryGridNoLimit);
        m_edit->setInputMask(m_editMask.qtInputMask);
        // Set after the mask, so that the text is fitted into it.
        m_edit->setText(text);
        m_edit->selectAll();  // typing replaces the value
    } else if (editor == m_combo) {
        if (m_combo->isEditable()) {
            const int limit = GetMaxLength(m_currentRowKey);
            m_combo->lineEdit()->setMaxLength(limit >= 0 ? limit : kEntryGridNoLimit);
        }
        // Also remembers the loaded text, which GetEditorText needs when no item matches.
        ShowComboCellText();
    } else if (editor == m_check) {
        m_check->setChecked(text == QLatin1String("V"));
    }
    editor->show();
    editor->raise();
    // Filling the grid of a hidden or disabled form leaves the focus alone.
    QWidget* form = window();
    if (form->isEnabled() && form->isVisible())
        editor->setFocus();
}

void TEntryStringGrid::SelectCell(int col, int row)
{
    if (col < 0 || col >= columnCount() || row < 1 || row >= GridRowCount())
        return;
    const int colKey = ColKeyAt(col);
    const int rowKey = RowKeyAt(row);
    // As CanEditCell stands here, it accepts cells of the current column only; moving to another
    // column by mouse needs an override.
    if (colKey < 0 || rowKey < 0 || !CanEditCell(colKey, rowKey))
        return;
    // Row before column; each setter applies the pending edit under the keys current at that
    // moment, and does nothing if its key is unchanged.
    SetCurrentRowKey(rowKey);
    SetCurrentColKey(colKey);
    // When neither key changed, ShowEditor did not run, so the editor gets the focus here.
    if (m_activeEditor && !m_activeEditor->isHidden() && window()->isVisible())
        m_activeEditor->setFocus();
}

void TEntryStringGrid::ColChanged() {}

void TEntryStringGrid::SetCellText(int colKey, int rowKey, const QString& text)
{
    const int col = ColOfKey(colKey);
    const int row = RowOfKey(rowKey);
    if (col < 0 || row < 0)
        return;
    SetCells(col, row, text);
}

bool TEntryStringGrid::ApplyEdit()
{
    // Without an active editor there is nothing to store, and the call still succeeds. An override
    // that answers false keeps the current cell from changing.
    if (m_activeEditor)
        SetCellText(m_currentColKey, m_currentRowKey, GetEditorText());
    return true;
}

bool TEntryStringGrid::CanEditCell(int colKey, int rowKey)
{
    return CanSelectRow(rowKey) && colKey == m_currentColKey;
}

QColor TEntryStringGrid::GetEditColor()
{
    return palette().color(QPalette::Base);
}

bool TEntryStringGrid::HasDropList(int, int, bool& allowFreeText)
{
    allowFreeText = false;
    return false;
}

bool TEntryStringGrid::IsCheckBoxCell(int, int)
{
    return false;
}

int TEntryStringGrid::GetColAlignment(int)
{
    return 0;
}

QString TEntryStringGrid::GetEditMask(int, int)
{
    return QString();
}

QColor TEntryStringGrid::GetCellColor()
{
    return QColor(0xEE, 0xEE, 0xEE);
}

int TEntryStringGrid::GetMaxLength(int)
{
    // Negative means no limit of its own; PlaceEditor then uses the line edit's maximum.
    return -1;
}

void TEntryStringGrid::First(bool editableOnly)
{
    SelectFirstRow(editableOnly);
}

void TEntryStringGrid::Prior(bool editableOnly)
{
    SelectPriorRow(editableOnly);
}

void TEntryStringGrid::Next(bool editableOnly)
{
    SelectNextRow(editableOnly);
}

bool TEntryStringGrid::IsColVisible(int)
{
    return true;
}

bool TEntryStringGrid::IsRowVisible(int)
{
    return true;
}

bool TEntryStringGrid::IsRowEditable(int)
{
    return true;
}

bool TEntryStringGrid::CanSelectRow(int)
{
    return true;
}

void TEntryStringGrid::GetDropList(QStringList&, QStringList&) {}

void TEntryStringGrid::SetEditableFont(QFont&, QColor&) {}

void TEntryStringGrid::SetCellFont(int, int, QFont&, QColor&) {}

// An override may convert the character or set it to null to refuse it; HandleEditorKeyPress acts
// on both.
void TEntryStringGrid::FilterKey(QChar&) {}

void TEntryStringGrid::Advance()
{
    // The move made by Enter, separate from Next so that an override changes the one without the
    // other.
    Next(false);
}

// ---- sizes and positions ------------------------------------------------

int TEntryStringGrid::TotalColWidth() const
{
    int total = 0;
    // Adds the widths without their grid lines and leaves out hidden columns.
    for (int col = 0; col < columnCount(); ++col)
        if (!isColumnHidden(col))
            total += ColWidth(col);
    return total;
}

int TEntryStringGrid::WidthForCols() const
{
    // Adds a grid line for each column and a fixed margin: three visible columns of 64 give 192 +
    // 3 + 24 = 219.
    return TotalColWidth() + columnCount() + 24;
}

int TEntryStringGrid::HeightForRows(int n) const
{
    // The title row is counted on top of the n rows, but never more rows than exist. With 10 grid
    // rows, a row height of 17 and n = 5 this gives 6 * 18 + 24 = 132.
    const int rows = std::min(GridRowCount(), n + 1);
    return rows * (m_defaultRowHeight + 1) + 24;
}

void TEntryStringGrid::ResetCurrentCell()
{
    // Leaves the cell without applying its edit. With both keys at -1, ShowEditor does nothing
    // until a cell is current again.
    m_currentColKey = -1;
    m_currentRowKey = -1;
    m_activeEditor = nullptr;
    m_edit->hide();
    m_combo->hide();
    m_check->hide();
    viewport()->update();
}

int TEntryStringGrid::ColKeyAt(int col) const
{
    const QTableWidgetItem* title = col >= 0 && col < columnCount() ? horizontalHeaderItem(col) : nullptr;
    return title ? title->data(kEntryGridKeyRole).toInt() : -1;
}

int TEntryStringGrid::RowKeyAt(int row) const
{
    const QTableWidgetItem* slot = row >= 1 && row <= rowCount() ? verticalHeaderItem(row - 1) : nullptr;
    // A row without a stored key must answer -1; toInt alone would give 0, which is a valid key.
    return slot && slot->data(kEntryGridKeyRole).isValid() ? slot->data(kEntryGridKeyRole).toInt() : -1;
}

void TEntryStringGrid::SetColKeyAt(int col, int key)
{
    if (col < 0 || col >= columnCount())
        return;
    QTableWidgetItem* title = horizontalHeaderItem(col);
    // A column may have no title item yet; it is made here because the key is stored in it.
    if (!title) {
        title = new QTableWidgetItem;
        setHorizontalHeaderItem(col, title);
    }
    title->setData(kEntryGridKeyRole, key);
}

void TEntryStringGrid::SetRowKeyAt(int row, int key)
{
    if (row < 1 || row > rowCount())
        return;
    // The vertical header is hidden but its items serve as the store of the row keys.
    QTableWidgetItem* slot = verticalHeaderItem(row - 1);
    if (!slot) {
        slot = new QTableWidgetItem;
        setVerticalHeaderItem(row - 1, slot);
    }
    slot->setData(kEntryGridKeyRole, key);
}

QString TEntryStringGrid::Cells(int col, int row) const
{
    if (col < 0 || col >= columnCount() || row < 0 || row > rowCount())
        return QString();
    // Row 0 reads the title; the rows below it lie one lower in the table.
    const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return cell ? cell->text() : QString();
}

void TEntryStringGrid::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || col >= columnCount() || row < 0 || row > rowCount())
        return;
    if (row == 0) {
        QTableWidgetItem* title = horizontalHeaderItem(col);
        if (!title) {
            title = new QTableWidgetItem;
            setHorizontalHeaderItem(col, title);
        }
        title->setText(text);
        return;
    }
    // Reuses the existing item, so whatever else it holds stays.
    if (QTableWidgetItem* cell = item(row - 1, col))
        cell->setText(text);
    else
        setItem(row - 1, col, new QTableWidgetItem(text));
}

QRect TEntryStringGrid::CellRect(int col, int row) const
{
    // Row 0 has no rectangle here, as the titles lie in the header, outside the viewport.
    if (col < 0 || col >= columnCount() || row < 1 || row > rowCount())
        return QRect();
    return visualRect(model()->index(row - 1, col));
}

void TEntryStringGrid::SetDefaultColWidth(int width)
{
    m_defaultColWidth = width;
    horizontalHeader()->setDefaultSectionSize(width + 1);
}

void TEntryStringGrid::SetDefaultRowHeight(int height)
{
    // At least 1, so that the sections never get an empty height.
    m_defaultRowHeight = std::max(1, height);
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight + 1);
    // Rows that already exist are resized one by one, and the title row follows, before the open
    // editor is fitted to the new height.
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, m_defaultRowHeight + 1);
    horizontalHeader()->setFixedHeight(m_defaultRowHeight + 1);
    UpdateEditorGeometry();
}

int TEntryStringGrid::ColWidth(int col) const
{
    return columnWidth(col) - 1;
}

void TEntryStringGrid::SetColWidth(int col, int width)
{
    setColumnWidth(col, width + 1);
}

// ---- drawing and placing ------------------------------------------------

void TEntryStringGrid::DrawCell(QPainter& painter, const QRect& rect, int col, int row)
{
    const int colKey = ColKeyAt(col);
    const int rowKey = RowKeyAt(row);
    QColor textColor = palette().color(QPalette::Text);
    QFont cellFont = font();
    const QString text = GetCellText(colKey, rowKey);
    // SetCellFont is asked for every cell, SetEditableFont afterwards for editable rows, so the
    // latter has the last word on font and colour.
    SetCellFont(colKey, rowKey, cellFont, textColor);
    QColor background = GetCellColor();
    if (IsRowEditable(rowKey)) {
        SetEditableFont(cellFont, textColor);
        // Only cells of the current column in rows that are editable and selectable get the edit
        // colour; the rest keep the cell colour.
        if (colKey == m_currentColKey)
            background = CanSelectRow(rowKey) ? GetEditColor() : GetCellColor();
    }
    painter.save();
    painter.fillRect(rect, background);
    // A check box cell holding anything but "" or "V" is drawn as text, so that an unexpected
    // value remains visible.
    if (IsCheckBoxCell(colKey, rowKey) && (text.isEmpty() || text == QLatin1String("V"))) {
        // The cell keeps the look of its check box editor when the editor
        // leaves it: a check mark, not the "V" it holds.
        QStyleOptionButton option;
        option.initFrom(m_check);
        // Uses the editor's height, so the mark does not jump when the check box takes over the
        // cell.
        option.rect = QRect(rect.x(), rect.y(), rect.width(), m_defaultRowHeight);
        // initFrom copied the state of the live check box; its focus and mark belong to the
        // current cell and are replaced by this cell's.
        option.state = (option.state & ~QStyle::State_HasFocus) | (text.isEmpty() ? QStyle::State_Off : QStyle::State_On);
        option.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, m_check);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, m_check);
    } else {
        painter.setFont(cellFont);
        painter.setPen(textColor);
        TextRectAligned(painter, rect.adjusted(2, 2, -2, -2), text, GetColAlignment(colKey));
    }
    painter.restore();
}

void TEntryStringGrid::MoveGridCursor()
{
    // Makes the view's cursor follow the keys; a current row that is not shown leaves it where it
    // was.
    const int row = RowOfKey(m_currentRowKey);
    if (row < 1 || columnCount() == 0)
        return;
    int col = ColOfKey(m_currentColKey);
    // With no current column, the cursor keeps the view's column, or takes the first.
    if (col < 0 || col >= columnCount())
        col = std::max(0, currentColumn());
    const QModelIndex target = model()->index(row - 1, col);
    // NoUpdate moves the current index without selecting anything.
    if (target != currentIndex())
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    scrollTo(target);
}

QRect TEntryStringGrid::EditorRect(QWidget* editor) const
{
    // The key lookups are not const, though this method changes nothing through them.
    TEntryStringGrid* self = const_cast<TEntryStringGrid*>(this);
    const int col = self->ColOfKey(m_currentColKey);
    const int row = self->RowOfKey(m_currentRowKey);
    const QRect cell = CellRect(col, row);
    if (cell.isEmpty())
        return QRect();
    // Leaves out the pixel of the grid line at the right and bottom of the cell.
    QRect rect(cell.x(), cell.y(), ColWidth(col), m_defaultRowHeight);
    // The combo box sits two pixels higher than the other editors.
    if (editor == m_combo)
        rect.translate(0, -2);
    return rect;
}

void TEntryStringGrid::UpdateEditorGeometry()
{
    // An editor that was hidden for want of a position is not brought back here; that is left to
    // ShowEditor.
    if (m_activeEditor && !m_activeEditor->isHidden()) {
        const QRect rect = EditorRect(m_activeEditor);
        if (!rect.isEmpty())
            m_activeEditor->setGeometry(rect);
    }
}

void TEntryStringGrid::scrollContentsBy(int dx, int dy)
{
    // The view scrolls first, so that EditorRect then measures the new position.
    QTableWidget::scrollContentsBy(dx, dy);
    UpdateEditorGeometry();
}

// ---- the combo box ------------------------------------------------------

void TEntryStringGrid::SetupComboEditor(bool allowFreeText)
{
    m_combo->clear();
    // Switched only on a change: becoming editable creates a new line edit, which needs the event
    // filter and the missing completer set up again.
    if (m_combo->isEditable() != allowFreeText) {
        m_combo->setEditable(allowFreeText);
        if (QLineEdit* line = m_combo->lineEdit()) {
            // Typed text stays as typed: no completion, no new items.
            m_combo->setCompleter(nullptr);
            line->installEventFilter(this);
        }
    }
    QStringList display;
    // One text per drop item in the same order, so an index of the combo box is also one of
    // m_dropItems.
    for (const MxDropListItem& item : std::as_const(m_dropItems))
        display.append(m_comboUpperCase ? item.GetDisplayText().toUpper() : item.GetDisplayText());
    m_combo->addItems(display);
    // The dropped-down list shows every "Code - Text" whole, however narrow
    // the cell: as wide as its widest item, with room for its scroll bar.
    QAbstractItemView* list = m_combo->view();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (const QString& text : std::as_const(display))
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // With a widest text of 120, an average character of 6, a scroll bar of 16 and a frame of 1
    // this gives 120 + 12 + 16 + 2 = 150.
    list->setMinimumWidth(widest + 2 * metrics.averageCharWidth() + scrollBar + 2 * list->frameWidth());
}

// Selects the item of the cell's text and, for a combo that allows free
// text, shows that text.  An item is found by its display text, or else by
// its value text, so that a fixed list shows the stored code's item.
void TEntryStringGrid::ShowComboCellText()
{
    const QString cellText = GetCellText(m_currentColKey, m_currentRowKey);
    const QString text = m_comboUpperCase ? cellText.toUpper() : cellText;
    // Kept in the same upper or given case as the items, for the comparison below and for
    // GetEditorText.
    m_comboLoadedText = text;
    int found = m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found < 0 && !text.isEmpty()) {
        for (int i = 0; i < m_dropItems.size(); ++i) {
            const QString value = m_dropItems.at(i).GetValueText();
            if ((m_comboUpperCase ? value.toUpper() : value) == text) {
                found = i;
                break;
            }
        }
    }
    // With nothing found this is -1: a fixed list shows no item, but GetEditorText still answers
    // the loaded text.
    m_combo->setCurrentIndex(found);
    // Set after the index, which would otherwise put the item's display text into the field.
    if (m_combo->isEditable())
        m_combo->lineEdit()->setText(text);
}

void TEntryStringGrid::ChooseComboItem(int index)
{
    if (index < 0 || index >= m_dropItems.size())
        return;
    if (m_combo->isEditable()) {
        // Choosing an item put its display text into the line edit; the cell is to get the value
        // text instead.
        const QString value = m_dropItems.at(index).GetValueText();
        m_combo->lineEdit()->setText(m_comboUpperCase ? value.toUpper() : value);
    }
    // Stored at once, while the editor stays on the cell.
    ApplyEdit();
}

// ---- keys and mouse -----------------------------------------------------

bool TEntryStringGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The editors are made after the grid takes its font: a font other
    // than the application's sends the line edit events before the combo
    // box exists.
    if (!m_edit || !m_combo || !m_check)
        return QTableWidget::eventFilter(watched, event);
    // In an editable combo box the keys arrive at its inner line edit, so that counts as an editor
    // too.
    const bool isEditor = watched == m_edit || watched == m_combo || watched == m_check ||
                          (m_combo->lineEdit() && watched == m_combo->lineEdit());
    // A character resent by HandleEditorKeyPress passes straight to the editor and is not filtered
    // a second time.
    if (isEditor && !m_resendingKey) {
        if (event->type() == QEvent::KeyPress)
            return HandleEditorKeyPress(watched, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease)
            return HandleEditorKeyRelease(static_cast<QKeyEvent*>(event));
    }
    return QTableWidget::eventFilter(watched, event);
}

bool TEntryStringGrid::HandleEditorKeyPress(QObject* watched, QKeyEvent* event)
{
    if (m_combo->view()->isVisible())
        return false;  // the list is dropped down: its keys are its own
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift with Enter goes back, Enter alone goes on. Both are consumed and so do not reach
        // the form's default button.
        if (event->modifiers() & Qt::ShiftModifier)
            Guarded([&] { Prior(false); });
        else
            Guarded([&] { Advance(); });
        return true;
    case Qt::Key_Up:
        // Consumed here, as an arrow would otherwise change the item of a closed combo box.
        Guarded([&] { SelectPriorRow(false); });
        return true;
    case Qt::Key_Down:
        Guarded([&] { SelectNextRow(false); });
        return true;
    default:
        break;
    }
    const QString typed = event->text();
    // Only a single printable character or a backspace goes through FilterKey; other keys reach
    // the editor unchanged.
    if (typed.size() != 1 || !(typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\b')))
        return false;
    const QChar original = typed.at(0);
    QChar key = original;
    // If the filter raises, the key is dropped, not passed on unfiltered.
    if (!Guarded([&] { FilterKey(key); }))
        return true;
    // A refused key is shown to the user and consumed.
    if (key.isNull()) {
        if (auto* editor = qobject_cast<QWidget*>(watched))
            ShowRefusedKey(editor, editor->rect(), original);
        return true;
    }
    // A click into the blank part of an empty masked cell leaves the cursor
    // after the mask, where digits go nowhere: what is typed fills the mask
    // from its start.
    if (watched == m_edit && !m_editMask.qtInputMask.isEmpty() && key != QLatin1Char('\b') &&
        MaskedEditText(m_edit->displayText(), m_editMask).isEmpty()) {
        m_edit->deselect();
        m_edit->setCursorPosition(0);
    }
    if (key == original)
        return false;
    // Converted: the editor receives the new character instead.
    const int code = key.isLetter() && key.unicode() < 128 ? int(key.toUpper().unicode()) : int(Qt::Key_unknown);
    // For ASCII letters Qt's key code equals the capital's character code, so 'a' turned into 'A'
    // is sent with 65. Other characters go as Key_unknown, where the text alone counts.
    QKeyEvent replaced(QEvent::KeyPress, code, event->modifiers(), QString(key));
    // Raised only around the synchronous sendEvent; without it, eventFilter would catch the resent
    // key and filter it again.
    m_resendingKey = true;
    QCoreApplication::sendEvent(watched, &replaced);
    m_resendingKey = false;
    return true;
}

bool TEntryStringGrid::HandleEditorKeyRelease(QKeyEvent* event)
{
    if (m_combo->view()->isVisible())
        return false;
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return false;
    // Reloads the combo box from the current cell, so that the arrow that moved the row leaves
    // that cell's own item showing.
    if (m_activeEditor == m_combo)
        Guarded([&] { ShowComboCellText(); });
    return true;
}

void TEntryStringGrid::TitleClicked()
{
    Guarded([&] {
        // Stores the edit and loads the editor again, so that it shows what the cell really took.
        if (m_activeEditor)
            ApplyEdit();
        ShowEditor();
    });
}

void TEntryStringGrid::mousePressEvent(QMouseEvent* event)
{
    // The grid's own current cell stays on the cell of the current keys.
    event->accept();
}

void TEntryStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with a button held is not passed on, so the view cannot start a selection or move
    // its cursor.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

void TEntryStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Cells are chosen on release, not on press.
    const QModelIndex index = indexAt(event->position().toPoint());
    Guarded([&] {
        // A click beside the cells also stores the edit, even though it selects nothing.
        if (m_activeEditor)
            ApplyEdit();
        if (!index.isValid())
            return;
        const int row = index.row() + 1;
        SelectCell(index.column(), row);
        // One click both moves to a check box cell and toggles it. The row is compared because
        // SelectCell may have refused the move; the new mark reaches the cell with the next
        // ApplyEdit.
        if (m_activeEditor == m_check && !m_check->isHidden() && row == RowOfKey(m_currentRowKey))
            m_check->toggle();
    });
}

void TEntryStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void TEntryStringGrid::keyPressEvent(QKeyEvent* event)
{
    // The grid itself does not move: its cell follows the keys.  Unused
    // keys go on to the form (Enter to its default button).
    QWidget::keyPressEvent(event);
}

void TEntryStringGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Happens when the grid itself has the focus, as after tabbing into it: the first editable row
    // is selected, and a move there passes the focus to its editor.
    if (hasFocus()) {
        event->accept();
        Guarded([&] { SelectFirstRow(true); });
        return;
    }
    QWidget::keyReleaseEvent(event);
}

QModelIndex TEntryStringGrid::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // The view's own navigation always stays put; the cursor is moved by MoveGridCursor.
    return currentIndex();
}
