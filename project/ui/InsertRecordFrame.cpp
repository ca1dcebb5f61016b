/*
 * Lets the user insert one or more equal records at a chosen position of a table, from a grid with
 * one row per field. The grid keeps the typed values in a list of its own and takes its defaults
 * either from the columns or from a copy of the current record's texts. The page moves the table's
 * cursor as the position is edited and switches the default source with two radio buttons. Apply
 * checks both numbers, closes the pending edit, collects the values, then inserts and fills the
 * records in the dataset's direct mode. If that fails after the insertion, it tries to delete the
 * new records before passing the error on.
 */
#include "project/ui/InsertRecordFrame.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/DebugOutput.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/drawing/KIVFont.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/StrUtils.h"
#include "core/ui/PropertyDialog.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"
#include "project/DataEntryRules.h"
#include "project/ui/GotoFrame.h"
#include "queries/Query.h"

namespace {

// Column keys of the grid. Row key -1 is the heading row; data rows count from 0.
enum InsertKey { kInsertField = 0, kInsertDefault = 1, kInsertNew = 2 };
constexpr int kInsertHelpContext = 5002;

QFont InsertGridFont(MxDBTable& table)
{
    // A table without project properties falls back to the application font.
    AMxProjectProperties* properties = ProjectPropertiesOf(&table);
    return properties ? QFont(properties->GetGridFont()) : QApplication::font();
}

}  // namespace

// --- The grid -------------------------------------------------------------------------

TInsertEntryStringGrid::TInsertEntryStringGrid(QWidget* parent, MxDBTable& table, const QFont& font)
    : TEntryStringGrid(parent, font), m_table(table)
{
    setObjectName(QStringLiteral("grdInsert"));
    // One empty entry per row, so that a row key serves directly as the index. Later writes only
    // replace entries and never lengthen the list.
    for (int i = 0; i < GetRowKeyCount(); ++i)
        m_new.append(QString());
}

int TInsertEntryStringGrid::GetRowKeyCount()
{
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    // Field 1 gets no row. With a FieldCount of 5 there are 4 rows, 0 to 3, which Apply writes to
    // fields 2 to 5. A missing dataset or one without fields gives 0 rows, never -1.
    return dataset ? std::max(0, dataset->FieldCount() - 1) : 0;
}

QString TInsertEntryStringGrid::DefaultText(int rowKey)
{
    // The snapshot, once switched on, replaces the column defaults completely: a field empty in
    // that record shows an empty default.
    if (m_showSnapshot)
        return m_snapshot.value(rowKey);
    IMxDBColumn* column = m_table.GetColumnByFieldNo(FieldOfRow(rowKey));
    return column ? column->GetDefaultValue() : QString();
}

QString TInsertEntryStringGrid::GetValue(int colKey, int rowKey)
{
    if (rowKey == -1) {
        switch (colKey) {
        case kInsertField: return QStringLiteral("Field");
        case kInsertDefault: return QStringLiteral("Default");
        default: return QStringLiteral("New");
        }
    }
    switch (colKey) {
    case kInsertField: {
        IMxDBColumn* column = m_table.GetColumnByFieldNo(FieldOfRow(rowKey));
        return column ? column->GetCaption() : QString();
    }
    case kInsertDefault: return DefaultText(rowKey);
    default: return m_new.value(rowKey);
    }
}

void TInsertEntryStringGrid::SetCellText(int colKey, int rowKey, const QString& text)
{
    const QString trimmed = text.trimmed();
    // The base grid and m_new must both get the trimmed text, because GetValue and ValuesToInsert
    // read m_new and not the cell.
    TEntryStringGrid::SetCellText(colKey, rowKey, trimmed);
    if (colKey == kInsertNew && rowKey >= 0 && rowKey < m_new.size())
        m_new[rowKey] = trimmed;
}

bool TInsertEntryStringGrid::ApplyEdit()
{
    // Without an open editor, or on the heading row, there is nothing to store and the call still
    // succeeds.
    if (!ActiveEditor() || CurrentRowKey() < 0)
        return true;
    QString text = GetEditorText();
    // Text that the table regards as empty for this field is stored as an empty string, the same
    // as an untouched row.
    if (m_table.IsEmptyValue(FieldOfRow(CurrentRowKey()), text))
        text.clear();
    SetCellText(CurrentColKey(), CurrentRowKey(), text);
    return true;
}

bool TInsertEntryStringGrid::CanEditCell(int colKey, int rowKey)
{
    return colKey == kInsertNew && IsRowEditable(rowKey);
}

bool TInsertEntryStringGrid::HasDropList(int colKey, int rowKey, bool& allowFreeText)
{
    allowFreeText = true;
    // A list is offered only in a data table, and only for fields that have a relation column.
    return (colKey == kInsertDefault || colKey == kInsertNew) && IsDataTable(&m_table) &&
           m_table.GetRelationColumn(FieldOfRow(rowKey)) != nullptr;
}

void TInsertEntryStringGrid::GetDropList(QStringList& codes, QStringList& texts)
{
    IMxDBColumn* relation = m_table.GetRelationColumn(FieldOfRow(CurrentRowKey()));
    if (!relation)
        return;
    relation->AddColumnValues(codes);
    // The relation column supplies the codes; its alias column, if it has one, the texts. Without
    // an alias, texts stays as it was passed in.
    if (IMxDBColumn* alias = relation->GetAliasColumn())
        alias->AddColumnValues(texts);
}

QString TInsertEntryStringGrid::GetEditMask(int colKey, int rowKey)
{
    // The range check also protects the dataset access below: without a dataset the row count is
    // 0, so every row key returns here.
    if (colKey != kInsertNew || rowKey < 0 || rowKey >= GetRowKeyCount())
        return QString();
    return m_table.GetDataset()->FieldDef(FieldOfRow(rowKey)).EditMask;
}

int TInsertEntryStringGrid::GetMaxLength(int rowKey)
{
    if (rowKey < 0 || rowKey >= GetRowKeyCount())
        return -1;
    return FieldDisplayWidth(m_table.GetDataset()->FieldDef(FieldOfRow(rowKey)));
}

bool TInsertEntryStringGrid::IsRowEditable(int rowKey)
{
    // Rows whose field has no column or a calculated one cannot be edited.
    IMxDBColumn* column = m_table.GetColumnByFieldNo(FieldOfRow(rowKey));
    return column && !column->IsCalculated();
}

void TInsertEntryStringGrid::FilterKey(QChar& key)
{
    if (CurrentRowKey() >= 0)
        m_table.IsValidFieldChar(FieldOfRow(CurrentRowKey()), key);
}

void TInsertEntryStringGrid::ShowPreviousRecord(bool previous)
{
    m_showSnapshot = previous;
    if (previous) {
        m_snapshot.clear();
        KIVBinaryDataSet* dataset = m_table.GetDataset();
        const bool hasRecord = dataset->Active() && !dataset->IsEmpty();
        for (int rowKey = 0; rowKey < GetRowKeyCount(); ++rowKey) {
            IMxDBColumn* column = m_table.GetColumnByFieldNo(FieldOfRow(rowKey));
            // Each row appends an entry, even an empty one when there is no record or column.
            // Skipping a row would shift the later values to the wrong fields.
            m_snapshot.append(hasRecord && column ? column->GetEditText() : QString());
        }
    }
    // Calls the base version directly, since only the displayed Default cells change and the typed
    // values must survive a switch of the default source.
    for (int rowKey = 0; rowKey < GetRowKeyCount(); ++rowKey)
        TEntryStringGrid::SetCellText(kInsertDefault, rowKey, DefaultText(rowKey));
    ShowEditor();
}

QStringList TInsertEntryStringGrid::ValuesToInsert()
{
    QStringList values;
    // Both sources go to InsertedValue row by row, so the result has one value per row in row
    // order, which Apply relies on to find the field.
    for (int rowKey = 0; rowKey < GetRowKeyCount(); ++rowKey)
        values.append(InsertedValue(m_new.value(rowKey), DefaultText(rowKey)));
    return values;
}

// --- The page -------------------------------------------------------------------------

TfrmInsertRecord::TfrmInsertRecord(QWidget* parent, MxDBTable& table) : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmInsertRecord"));
    SetFrameHelpContext(this, kInsertHelpContext);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* edits = new QFormLayout;
    m_after = new QLineEdit(this);
    m_after->setObjectName(QStringLiteral("ebAfter"));
    m_repeat = new QLineEdit(QStringLiteral("1"), this);
    m_repeat->setObjectName(QStringLiteral("ebRepeat"));
    edits->addRow(QStringLiteral("Insert After:"), m_after);
    edits->addRow(QStringLiteral("&Repeat:"), m_repeat);
    top->addLayout(edits);
    auto* translate = new QGroupBox(QStringLiteral("Empty values means:"), this);
    translate->setObjectName(QStringLiteral("rgTranslateEmptyValues"));
    auto* translateLayout = new QVBoxLayout(translate);
    m_empty = new QRadioButton(QStringLiteral("&Empty record"), translate);
    m_previous = new QRadioButton(QStringLiteral("&Previous record"), translate);
    translateLayout->addWidget(m_empty);
    translateLayout->addWidget(m_previous);
    top->addWidget(translate);
    layout->addLayout(top);
    m_grid = new TInsertEntryStringGrid(this, table, InsertGridFont(table));
    layout->addWidget(m_grid, 1);

    KIVBinaryDataSet* dataset = table.GetDataset();
    // An empty table has no record to insert after: in front of all.
    const int count = dataset->Active() ? static_cast<int>(dataset->RecordCount()) : 0;
    // The smaller of the two numbers also keeps the position inside the range that Apply accepts.
    // It is set before textChanged is connected, so this first text does not move the cursor.
    m_after->setText(QString::number(std::min(dataset->RecNo(), count)));
    InstallRecordNumberKeys(m_after, table);
    InstallRecordNumberKeys(m_repeat, table);
    connect(m_after, &QLineEdit::textChanged, this, [this](const QString& text) {
        Guarded([&] { m_table.GetDataset()->SetRecNo(StrToInt(text)); });
    });
    // Switching emits toggled for both buttons; reacting only to the one turned on refreshes the
    // defaults once.
    connect(m_empty, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Guarded([&] { m_grid->ShowPreviousRecord(false); });
    });
    connect(m_previous, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Guarded([&] { m_grid->ShowPreviousRecord(true); });
    });

    m_grid->BuildColumns();
    m_grid->SetCurrentColKey(kInsertNew);
    // Checked only after the connections and columns exist, because the toggled signal is what
    // fills the Default column for the first time.
    m_previous->setChecked(true);
    m_grid->SelectFirstRow(true);
    // Room for the vertical scroll bar beside the columns.
    m_grid->setMinimumSize(m_grid->WidthForCols() + 20, m_grid->HeightForRows(12));
}

void TfrmInsertRecord::Apply()
{
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    // The checks come before any change to the dataset, so a refused number leaves nothing to
    // undo.
    m_table.CheckRecordsWritable();
    const int count = static_cast<int>(dataset->RecordCount());
    const int after = StrToInt(m_after->text());
    const int repeat = StrToInt(m_repeat->text());
    // 0 inserts in front of all records and count appends at the end. With 10 records, 10 is
    // accepted and 11 refused.
    if (after < 0 || after > count) {
        m_after->setFocus();
        throw MxException(QStringLiteral("'Insert After:' must lie between 0 and ") + QString::number(count) +
                          QStringLiteral("!"));
    }
    if (repeat < 1) {
        m_repeat->setFocus();
        throw MxException(QStringLiteral("'Repeat:' must be at least 1!"));
    }
    // Stores the text still open in the editor; without this the last value typed could be missing
    // from the list taken next.
    m_grid->ApplyEdit();
    const QStringList values = m_grid->ValuesToInsert();
    // The earlier mode is remembered and restored on both the normal and the failing path.
    const bool wasDirect = dataset->DirectMode();
    dataset->SetDirectMode(true);
    // Tells the handler whether the new records exist. If the insertion itself throws, deleting at
    // this position would remove records that were there before.
    bool inserted = false;
    try {
        dataset->DirectGoto(after);
        dataset->DirectInsertRecords(repeat);
        inserted = true;
        for (int i = 0; i < repeat; ++i) {
            // With after 3 and repeat 2, positions 3 and 4 are filled, each posted before the
            // next, and record 5 is made current at the end.
            dataset->DirectGoto(after + i);
            for (int row = 0; row < values.size(); ++row)
                dataset->SetFieldText(row + 2, values.at(row));
            dataset->DirectPost();
        }
    } catch (...) {
        // A value the table refuses: the records inserted for it go again,
        // so the refused OK leaves the table as it was.
        if (inserted) {
            // A failure of the removal is only logged, so that the rethrow below still reports the
            // original error.
            try {
                dataset->DirectGoto(after);
                dataset->DirectDeleteRecords(repeat);
            } catch (const std::exception& e) {
                DebugOutput(QStringLiteral("Insert record: the records inserted could not be removed again: ") +
                            QString::fromUtf8(e.what()));
            }
        }
        dataset->SetDirectMode(wasDirect);
        throw;
    }
    dataset->SetDirectMode(wasDirect);
    dataset->SetRecNo(after + repeat);
}

void ShowInsertRecord(MxDBTable& table)
{
    auto* page = new TfrmInsertRecord(nullptr, table);
    ShowProperties(&table, false, page, QStringLiteral("Insert record into ") + table.GetCaption(), false,
                   false);
}
