#pragma once

#include <QStringList>
#include <QWidget>

#include "core/nodes/VisibleNode.h"
#include "core/ui/EntryStringGrid.h"

class MxDBTable;
class QLineEdit;
class QRadioButton;

// The grid of "Insert record": one row per field 2..n (row key r is field
// r + 2) with the columns 0 "Field", 1 "Default" (the previous record's
// values or the columns' default texts) and 2 "New" (typed).
class TInsertEntryStringGrid : public TEntryStringGrid
{
    Q_OBJECT
public:
    TInsertEntryStringGrid(QWidget* parent, MxDBTable& table, const QFont& font);

    QString GetValue(int colKey, int rowKey) override;
    int GetColKeyCount() override { return 3; }
    int GetRowKeyCount() override;
    void SetCellText(int colKey, int rowKey, const QString& text) override;
    bool ApplyEdit() override;
    bool CanEditCell(int colKey, int rowKey) override;
    bool HasDropList(int colKey, int rowKey, bool& allowFreeText) override;
    void GetDropList(QStringList& codes, QStringList& texts) override;
    QString GetEditMask(int colKey, int rowKey) override;
    int GetMaxLength(int rowKey) override;
    bool IsRowEditable(int rowKey) override;
    void FilterKey(QChar& key) override;

    // The Default column shows the current record's values (a snapshot
    // taken now) or, with false, the columns' default texts.
    void ShowPreviousRecord(bool previous);
    // The value each field 2..n gets: its New text, else its Default.
    QStringList ValuesToInsert();

private:
    int FieldOfRow(int rowKey) const { return rowKey + 2; }
    QString DefaultText(int rowKey);

    MxDBTable& m_table;
    QStringList m_new;
    QStringList m_snapshot;
    bool m_showSnapshot = false;
};

// "Insert record into <table>": Repeat records after record "Insert After:"
// (0 inserts in front of the first), each with the same values.  OK
// refuses a position outside 0..count or a repeat below 1; nothing is
// inserted then.
class TfrmInsertRecord : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmInsertRecord(QWidget* parent, MxDBTable& table);

    // OK.
    void Apply() override;

    TInsertEntryStringGrid* Grid() const { return m_grid; }
    QLineEdit* AfterEdit() const { return m_after; }
    QLineEdit* RepeatEdit() const { return m_repeat; }
    QRadioButton* EmptyButton() const { return m_empty; }
    QRadioButton* PreviousButton() const { return m_previous; }

private:
    MxDBTable& m_table;
    TInsertEntryStringGrid* m_grid;
    QLineEdit* m_after;
    QLineEdit* m_repeat;
    QRadioButton* m_empty;
    QRadioButton* m_previous;
};

// The page in the property dialog (OK and Cancel, help 5002).
void ShowInsertRecord(MxDBTable& table);
