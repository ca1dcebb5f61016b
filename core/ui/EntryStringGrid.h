#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QTableWidget>

#include "core/store/EntryGridItems.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// The editable grid under the form-like grids (data entry, insert record,
// query ranges, import mapping).  Cells are addressed by keys, not by
// positions: a subclass chooses column keys and row keys (0 .. count - 1)
// and only the visible ones get grid positions.  One cell at a time is
// edited in place through one of three editors the grid owns: a masked edit
// line, a drop-down list of "Code - Text" items, or a check box ("V" when
// checked).  Every change of the current cell first asks ApplyEdit; a
// refusal keeps the cell and its editor.
//
// Positions count as in a grid with a fixed title row: grid row 0 is the
// title row (the horizontal header), grid rows 1 .. GridRowCount() - 1 are
// the table's rows 0 .. rowCount() - 1.  Column keys sit in the header
// items, row keys in the (hidden) vertical header items.
//
// Widths and heights are those of a cell without its grid line: a column of
// width W takes W + 1 pixels, a row of the default height H takes H + 1.
class TEntryStringGrid : public QTableWidget
{
    Q_OBJECT

public:
    TEntryStringGrid(QWidget* parent, const QFont& font);
    ~TEntryStringGrid() override;

    // The virtual operations, in this order.
    virtual void Update();
    virtual int ColOfKey(int key);
    virtual QString GetCellText(int colKey, int rowKey);
    virtual QString GetEditorText();
    virtual int RowOfKey(int key);
    virtual void SelectFirstRow(bool editableOnly);
    virtual void SelectPriorRow(bool editableOnly);
    virtual void SelectNextRow(bool editableOnly);
    virtual bool TrySelectRow(int row, bool editableOnly);
    virtual void SetCurrentRowKey(int key);
    virtual void SetCurrentColKey(int key);
    virtual void BuildColumns();
    virtual void BuildRows();
    virtual void ShowEditor();
    virtual void PlaceEditor(QWidget* editor);
    virtual void SelectCell(int col, int row);
    virtual void ColChanged();
    virtual void SetCellText(int colKey, int rowKey, const QString& text);
    virtual QString GetValue(int colKey, int rowKey) = 0;
    virtual int GetColKeyCount() = 0;
    virtual int GetRowKeyCount() = 0;
    virtual bool ApplyEdit();
    virtual bool CanEditCell(int colKey, int rowKey);
    virtual QColor GetEditColor();
    virtual bool HasDropList(int colKey, int rowKey, bool& allowFreeText);
    virtual bool IsCheckBoxCell(int colKey, int rowKey);
    // 0 left, 1 right, 2 centred.
    virtual int GetColAlignment(int colKey);
    // In the form "99/99/9999;1; " (see TranslateEditMask).
    virtual QString GetEditMask(int colKey, int rowKey);
    virtual QColor GetCellColor();
    // -1: no limit.
    virtual int GetMaxLength(int rowKey);
    virtual void First(bool editableOnly);
    virtual void Prior(bool editableOnly);
    virtual void Next(bool editableOnly);
    virtual bool IsColVisible(int colKey);
    virtual bool IsRowVisible(int rowKey);
    virtual bool IsRowEditable(int rowKey);
    virtual bool CanSelectRow(int rowKey);
    // Texts[i] belongs to Codes[i].
    virtual void GetDropList(QStringList& codes, QStringList& texts);
    virtual void SetEditableFont(QFont& font, QColor& textColor);
    virtual void SetCellFont(int colKey, int rowKey, QFont& font, QColor& textColor);
    // Filters or converts a character typed into an editor; a null
    // character drops it.
    virtual void FilterKey(QChar& key);
    virtual void Advance();

    // The sum of all column widths; the width that shows all columns; the
    // height that shows N rows under the title row.
    int TotalColWidth() const;
    int WidthForCols() const;
    int HeightForRows(int n) const;

    int CurrentColKey() const { return m_currentColKey; }
    int CurrentRowKey() const { return m_currentRowKey; }
    // Forgets the current cell (both keys -1) and hides the editors.
    void ResetCurrentCell();

    // Grid positions (row 0 is the title row).
    int GridColCount() const { return columnCount(); }
    int GridRowCount() const { return rowCount() + 1; }
    int ColKeyAt(int col) const;
    int RowKeyAt(int row) const;
    void SetColKeyAt(int col, int key);
    void SetRowKeyAt(int row, int key);
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // The cell's rectangle in viewport coordinates (empty without position).
    QRect CellRect(int col, int row) const;

    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    QLineEdit* EditLine() const { return m_edit; }
    QComboBox* ComboBox() const { return m_combo; }
    QCheckBox* CheckBox() const { return m_check; }
    // The editor of the current cell (nullptr before the first one).
    QWidget* ActiveEditor() const { return m_activeEditor; }
    const QList<MxDropListItem>& DropItems() const { return m_dropItems; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;

    // Puts the grid's own cursor on the cell of the current keys (a
    // subclass that builds its rows itself calls it, as BuildRows does).
    void MoveGridCursor();

private:
    friend class EntryGridCellDelegate;

    void DrawCell(QPainter& painter, const QRect& rect, int col, int row);
    void UpdateEditorGeometry();
    QRect EditorRect(QWidget* editor) const;
    void SetupComboEditor(bool allowFreeText);
    void ShowComboCellText();
    // An item of the list chosen: its value text into the editor, then
    // ApplyEdit.
    void ChooseComboItem(int index);
    bool HandleEditorKeyPress(QObject* watched, QKeyEvent* event);
    bool HandleEditorKeyRelease(QKeyEvent* event);
    void TitleClicked();

    int m_currentColKey = -1;
    int m_currentRowKey = -1;
    int m_defaultColWidth = 150;
    int m_defaultRowHeight = 0;

    QLineEdit* m_edit = nullptr;
    QComboBox* m_combo = nullptr;
    QCheckBox* m_check = nullptr;
    QWidget* m_activeEditor = nullptr;
    QList<MxDropListItem> m_dropItems;
    EntryEditMask m_editMask;
    bool m_comboUpperCase = false;
    // The text the combo was loaded with: a fixed list whose value is not
    // among its items keeps it.
    QString m_comboLoadedText;
    bool m_resendingKey = false;
};
