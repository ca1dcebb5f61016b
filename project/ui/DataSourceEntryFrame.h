#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/nodes/VisibleNode.h"
#include "core/ui/EntryStringGrid.h"

class MxDBTable;
class QLabel;
class QPushButton;
class QToolButton;
class TfrmDataSourceEntry;

// The entry grid of the data-entry form: one row per field (row key =
// field index, 0 = field 1 "Rec No") in punch order, and the columns
//   0 "Field", 1 "Format", 2 "Previous record" / "Current record",
//   3 "New record" (while appending), 4 "Info/validation".
// The edit column is 3 while a record is appended and 2 while the current
// record is edited in place.  Every typed value is checked against the
// record being entered (ValidateFieldValue); a warning is written red in
// the Info/validation column and only a value the table does not accept
// (an invalid date or time) keeps the editor in its cell.
class TDBTableEntryStringGrid : public TEntryStringGrid
{
    Q_OBJECT
public:
    TDBTableEntryStringGrid(TfrmDataSourceEntry* form, MxDBTable& table, const QFont& font);

    void BuildColumns() override;
    void BuildRows() override;
    void ColChanged() override;
    QString GetValue(int colKey, int rowKey) override;
    int GetColKeyCount() override { return 6; }
    int GetRowKeyCount() override;
    bool ApplyEdit() override;
    bool HasDropList(int colKey, int rowKey, bool& allowFreeText) override;
    int GetColAlignment(int colKey) override;
    QString GetEditMask(int colKey, int rowKey) override;
    QColor GetCellColor() override;
    int GetMaxLength(int rowKey) override;
    bool IsColVisible(int colKey) override;
    bool IsRowVisible(int rowKey) override;
    bool IsRowEditable(int rowKey) override;
    bool CanSelectRow(int rowKey) override;
    void GetDropList(QStringList& codes, QStringList& texts) override;
    void SetEditableFont(QFont& font, QColor& textColor) override;
    void SetCellFont(int colKey, int rowKey, QFont& font, QColor& textColor) override;
    void FilterKey(QChar& key) override;
    void Advance() override;

    // The text of each field that the record keeps (its edit text), per
    // field index; taken when the rows are built.
    const QStringList& RecordTexts() const { return m_recordTexts; }
    // Checks every row; answers the current row's result and whether its
    // value is accepted.
    struct RowCheck
    {
        bool Valid = true;
        bool Accepted = true;
        QString Info;
    };
    RowCheck ValidateRows();
    // Why the last ApplyEdit refused the value: the field's caption and the
    // check's message ("Date: Invalid date").
    const QString& RefusalText() const { return m_refusal; }

    // The beep of a failed check of the current row (tests count it).
    static void SetBeep(std::function<void()> beep);

private:
    bool IsCalculatedRow(int rowKey);
    // The text a row is checked with: the editor's (current row), the edit
    // column's, else the one the record keeps.
    QString RowText(int rowKey);
    RowCheck ValidateRow(int rowKey, const QStringList& context);
    QStringList TypedTexts();

    TfrmDataSourceEntry* m_form;
    MxDBTable& m_table;
    QStringList m_recordTexts;
    QStringList m_shownTexts;
    QString m_refusal;
};

// The data-entry form "Data entry": records are typed into a table one
// field per row, either appended after the last record (the data set at
// its end) or edited in place (any other record).  The mode follows every
// move of the data set.  Append/Apply stores the record; OK with values
// typed for a new record asks whether to append them (Yes appends, No drops
// them, Cancel keeps the form open); Cancel only closes.  Empty New-record
// cells carry the previous record's values forward.  A value the table refuses stops Append/Apply with its message,
// and every typed value stays in the form.
class TfrmDataSourceEntry : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmDataSourceEntry(QWidget* parent, MxDBTable& table);
    ~TfrmDataSourceEntry() override;

    // Typed New-record values are appended or dropped as the user answers;
    // Cancel (or a refused value) keeps the form open.
    void Check() override;
    void Apply() override {}

    // The buttons' handlers.  Append/Apply answers whether it stored the
    // record (a refusal was shown).
    void btnOptionsClick();
    bool btnAppendRecordClick();
    void btnGotoRecordClick();
    void btnInsertClick();
    // The navigator.
    void First();
    void Prior();
    void Next();
    void Last();

    MxDBTable& Table() const { return m_table; }
    TDBTableEntryStringGrid* Grid() const { return m_grid; }
    QPushButton* AppendButton() const { return m_append; }
    QPushButton* OptionsButton() const { return m_options; }
    QToolButton* NavigatorButton(int index) const { return m_navigator[index]; }
    int ShownKeys() const { return m_shownKeys; }
    const QList<int>& RowMap() const { return m_rowMap; }
    // Whether the form appends: the data set was at its end (Eof) at its
    // last move; storing a record does not move it.
    bool Appending() const { return m_appending; }
    // The New-record values kept across the options dialog (per field
    // index; empty outside it).
    const QStringList& KeptValues() const { return m_kept; }

    // The mode refresh after each move of the data set.
    void RefreshMode();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ResetShownKeys();
    void AdjustFormSize();
    void RunTableCommand(int id);

    MxDBTable& m_table;
    int m_shownKeys = 0;
    // Appending (the data set was at its end at the last move).
    bool m_appending = true;
    QList<int> m_rowMap;
    QStringList m_kept;
    TDBTableEntryStringGrid* m_grid = nullptr;
    QWidget* m_panel = nullptr;
    QToolButton* m_navigator[4] = {};
    QPushButton* m_options = nullptr;
    QPushButton* m_append = nullptr;
    QPushButton* m_goto = nullptr;
    QPushButton* m_insert = nullptr;
};

// The form in the property dialog (caption "Data entry", help 2050).
void ShowDataSourceEntry(MxDBTable& table);
