#pragma once

#include <functional>
#include <utility>

#include <QWidget>

#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/VisibleNode.h"
#include "core/ui/EntryStringGrid.h"

class IMxQuery;
class KIVMemo;
class MxQueryBase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The field ranges of a query, one row per field after the record number:
// the field, whether it is included (export), the operator, the range and
// the replacement value (find and replace).  Row r edits the entry of field
// r + 2 (entry position r + 1).
class TDBQueryEntryStringGrid : public TEntryStringGrid
{
    Q_OBJECT
public:
    enum Key { FieldKey, IncludedKey, OpKey, FromKey, ToKey, ReplaceKey };

    // Flags: 1 shows Replace, 4 shows Included.
    TDBQueryEntryStringGrid(QWidget* parent, const QFont& font, MxQueryBase& query, int flags);

    // Writes into the entry; a date or time that does not read raises
    // "Invalid date: " (or time) + text + "\r\n" + "Check format settings".
    void SetCellText(int colKey, int rowKey, const QString& text) override;
    QString GetValue(int colKey, int rowKey) override;
    int GetColKeyCount() override;
    int GetRowKeyCount() override;
    // Shows a refused value in an error box and keeps the cell.
    bool ApplyEdit() override;
    // Raises what SetCellText raises.
    void ApplyPendingEdit();
    bool CanEditCell(int colKey, int rowKey) override;
    bool HasDropList(int colKey, int rowKey, bool& allowFreeText) override;
    bool IsCheckBoxCell(int colKey, int rowKey) override;
    QString GetEditMask(int colKey, int rowKey) override;
    int GetMaxLength(int rowKey) override;
    void First(bool editableOnly) override;
    void Prior(bool editableOnly) override;
    void Next(bool editableOnly) override;
    bool IsColVisible(int colKey) override;
    bool CanSelectRow(int rowKey) override;
    void GetDropList(QStringList& codes, QStringList& texts) override;
    void FilterKey(QChar& key) override;

    int LastKey() const { return (m_flags & 1) != 0 ? ReplaceKey : ToKey; }

private:
    int FieldNo(int rowKey) const { return rowKey + 2; }
    IMxDBColumn* Column(int rowKey) const;
    AMxWhereEntry* Entry(int rowKey) const;
    int FieldType(int rowKey) const;
    IMxDBColumn* RelationColumnOf(int rowKey) const;

    MxQueryBase& m_query;
    int m_flags;
};

// The "Select" page of a query and the page of the record operations: the
// table, the record range, and the field ranges or a free expression text,
// on a working copy of the query that Apply writes back.  Flags: 1 the
// Replace column, 2 the table fixed, 4 the Included column.
class TfrmQueryPropPage : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmQueryPropPage(QWidget* parent, int flags, IMxQuery& query);
    ~TfrmQueryPropPage() override;

    // An expression text that does not compile, or a record bound that is
    // no integer, is refused before the query changes.
    void Check() override;
    void Apply() override;

    // The text-mode button's click (its check state already toggled).
    void TextModeClicked();
    // The table list's change.
    void TableChanged();
    void Clear();
    void OpenExpressionBuilder();

    MxQueryBase& Copy() const { return *m_copy; }
    TDBQueryEntryStringGrid* Grid() const { return m_grid; }
    KIVMemo* Memo() const { return m_memo; }
    QComboBox* TableList() const { return m_tables; }
    QLineEdit* FromEdit() const { return m_from; }
    QLineEdit* ToEdit() const { return m_to; }
    QLabel* WhereLabel() const { return m_where; }
    QCheckBox* NegateBox() const { return m_negate; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* TextModeButton() const { return m_textMode; }
    QToolButton* BuilderButton() const { return m_builder; }

private:
    void UpdateVisibility();
    // Scrolls the grid's current cell into the sight of the scroll area
    // that holds the page.
    void KeepCurrentCellInView();
    bool InTextMode() const;
    // The record bounds From and To (-1 for an empty edit), after the
    // expression text is checked.
    std::pair<int, int> CheckedRecordBounds() const;

    IMxQuery& m_query;
    int m_flags;
    MxQueryBase* m_copy;
    bool m_openedInTextMode = false;
    QString m_generatedText;
    QComboBox* m_tables;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLabel* m_where;
    KIVMemo* m_memo;
    TDBQueryEntryStringGrid* m_grid;
    QCheckBox* m_negate;
    QPushButton* m_clear;
    QPushButton* m_textMode;
    QToolButton* m_builder;
};

// The builder the page's button opens (the expression builder, once
// installed) over the database's tables and the copy's table: answers true
// and changes Text on OK.
using QueryExpressionBuilder =
    std::function<bool(QWidget* owner, QString& text, AMxDBManager* database, IMxDBTable* table)>;
void SetQueryExpressionBuilder(QueryExpressionBuilder builder);

// Registers the page "QuerySelect" (with the query's page flags).
void InstallQueryPage();
