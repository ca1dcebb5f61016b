/*
 * Lets the user type a new record for a table or edit an existing one in a grid with one row per
 * field, checking values as they are entered. The form owns the mode: every scroll of the data set
 * runs RefreshMode, which picks the edit column (new or current record) and rebuilds the grid. The
 * grid reads the form's shown-column bits, row map and kept values, and hands back cell texts.
 * ApplyEdit moves the open editor's text into its cell after validation, so it has to run before
 * cells are read for storing. Only btnAppendRecordClick writes to the data set.
 */
#include "project/ui/DataSourceEntryFrame.h"

#include <functional>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/drawing/Colors.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/numerics/Round.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/ui/PropertyDialog.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"
#include "project/DataEntryRules.h"
#include "project/DataSourceEntryOptions.h"
#include "project/ui/DataSourceEntryOptionsFrame.h"
#include "queries/Query.h"
#include "core/base/ProcessHooks.h"

namespace {

// The values serve both as column keys and as bit numbers in the form's shown-keys mask.
// AdjustFormSize also counts on 0 to 3 being the order of the first four columns, so renumbering
// breaks the button placement.
enum EntryKey { kField = 0, kFormat = 1, kRecord = 2, kNew = 3, kInfo = 4, kContext = 5 };
constexpr int kDataEntryHelpContext = 2050;
constexpr int kInfoColumnWidth = 250;
constexpr int kFormMargin = 16;
constexpr int kButtonRowHeight = 36;

// The function-local static is created on first use, so there is no dependence on the order in
// which globals are initialised.
std::function<void()>& BeepHook()
{
    static ProcessHook<std::function<void()>> beep;
    return *beep;
}

void Beep()
{
    // Calling an empty std::function throws, hence the test before the call; without a hook the
    // application's own beep sounds.
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}

QFont GridFontOf(MxDBTable& table)
{
    AMxProjectProperties* properties = ProjectPropertiesOf(&table);
    return properties ? QFont(properties->GetGridFont()) : QApplication::font();
}

QPushButton* FormButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // An auto-default button in a dialog would take the Enter key, which the grid needs for going
    // to the next row.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// --- The grid -------------------------------------------------------------------------

void TDBTableEntryStringGrid::SetBeep(std::function<void()> beep)
{
    BeepHook() = std::move(beep);
}

TDBTableEntryStringGrid::TDBTableEntryStringGrid(TfrmDataSourceEntry* form, MxDBTable& table,
                                                 const QFont& font)
    : TEntryStringGrid(form, font), m_form(form), m_table(table)
{
    setObjectName(QStringLiteral("grdEntry"));
}

int TDBTableEntryStringGrid::GetRowKeyCount()
{
    // Row keys are field indexes from 0, while the table and data set number fields from 1. That
    // is why key + 1 is passed wherever a field number is wanted. Without a data set there are no
    // rows.
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    return dataset ? dataset->FieldCount() : 0;
}

bool TDBTableEntryStringGrid::IsCalculatedRow(int rowKey)
{
    // A key beyond the table's columns counts as not calculated, so callers that need a real
    // column must check the range themselves.
    if (rowKey < 0 || rowKey >= m_table.GetColumnCount())
        return false;
    return m_table.ColumnAt(rowKey)->IsCalculated();
}

void TDBTableEntryStringGrid::BuildColumns()
{
    TEntryStringGrid::BuildColumns();
    // Widths grow in whole steps with the font: 9 points give 1, 12 points give 1.33 and so still
    // 1, 18 points give 2.
    const int scale = static_cast<int>(Round(font().pointSizeF() / 9.0));
    for (int col = 0; col < columnCount(); ++col) {
        switch (ColKeyAt(col)) {
        // The record column is 30 percent wider than the default: with a default of 100 and scale
        // 1 it gets 130.
        case kRecord: SetColWidth(col, static_cast<int>(DefaultColWidth() * 1.3 * scale)); break;
        case kInfo: SetColWidth(col, kInfoColumnWidth * scale); break;
        default: SetColWidth(col, DefaultColWidth() * scale); break;
        }
    }
}

void TDBTableEntryStringGrid::BuildRows()
{
    // What the record keeps: its edit texts (stored and checked) and what
    // the Previous/Current column shows.
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    const int count = GetRowKeyCount();
    // Both lists get one entry per field, blank where there is no record or column, so that they
    // can be indexed by row key even for fields that have no row.
    m_recordTexts.clear();
    m_shownTexts.clear();
    const bool hasRecord = dataset && dataset->Active() && !dataset->IsEmpty();
    for (int key = 0; key < count; ++key) {
        QString edit;
        QString shown;
        if (hasRecord && key < m_table.GetColumnCount()) {
            MxDBColumn* column = m_table.ColumnAt(key);
            edit = column->GetEditText();
            const TFieldDef* def = column->GetFieldDef();
            // Numeric fields show their formatted text, which can differ from the edit text.
            // Keeping both lets RowText pass the shown and the stored form along with what was
            // typed.
            shown = def && IsNumericFieldType(def->DataType) ? column->GetDisplayText() : edit;
        }
        m_recordTexts.append(edit);
        m_shownTexts.append(shown);
    }
    // Dropping all rows first discards the old items and whatever was typed in them; the new items
    // are filled from GetValue alone.
    setRowCount(0);
    QList<int> keys;
    // The row map decides the order, but negative, out-of-range and repeated keys are dropped, and
    // so are calculated fields except key 0. With three stored fields, a map of 2, -1, 0, 2, 5
    // gives the rows 2 and 0.
    for (int key : m_form->RowMap())
        if (key >= 0 && key < count && (key == 0 || !IsCalculatedRow(key)) && !keys.contains(key))
            keys.append(key);
    setRowCount(static_cast<int>(keys.size()));
    for (int i = 0; i < keys.size(); ++i) {
        // Two row counts meet here: the grid's own rows start at 1 below the header, while Qt's
        // setRowHeight and setItem count from 0. The key of Qt row 0 is therefore set at grid row
        // 1.
        SetRowKeyAt(i + 1, keys.at(i));
        setRowHeight(i, DefaultRowHeight() + 1);
        for (int col = 0; col < columnCount(); ++col)
            setItem(i, col, new QTableWidgetItem(GetValue(ColKeyAt(col), keys.at(i))));
    }
    MoveGridCursor();
    ShowEditor();
    // Validation comes last because it reads the cells and the open editor and writes its results
    // into the info column.
    ValidateRows();
}

void TDBTableEntryStringGrid::ColChanged()
{
    if (QPushButton* button = m_form->AppendButton())
        button->setText(CurrentColKey() == kNew ? QStringLiteral("Append record")
                                                : QStringLiteral("Apply record"));
}

QString TDBTableEntryStringGrid::GetValue(int colKey, int rowKey)
{
    // Row key -1 stands for the header row.
    if (rowKey == -1) {
        switch (colKey) {
        case kField: return QStringLiteral("Field");
        case kFormat: return QStringLiteral("Format");
        case kRecord:
            // The same column changes its heading with the mode: it is the one being edited when
            // it is the current column, and a reference beside the new record otherwise.
            return CurrentColKey() == kRecord ? QStringLiteral("Current record") : QStringLiteral("Previous record");
        case kNew: return QStringLiteral("New record");
        case kInfo: return QStringLiteral("Info/validation");
        default: return QString();
        }
    }
    if (rowKey < 0 || rowKey >= m_table.GetColumnCount())
        return QString();
    switch (colKey) {
    case kField: return m_table.ColumnAt(rowKey)->GetCaption();
    case kFormat: return m_table.GetFieldFormatText(rowKey + 1);
    case kRecord:
    case kContext: return m_shownTexts.value(rowKey);
    case kNew:
        // The new-record column has text only while it is the edit column. Its values come from
        // the form's kept list, which is filled only while the options dialog is handled; at other
        // times a rebuild leaves the cells blank.
        if (CurrentColKey() != kNew)
            return QString();
        // The number the new record will get (also in an empty table).
        if (rowKey == 0)
            return QString::number(m_table.GetDataset()->RecordCount() + 1);
        return m_form->KeptValues().value(rowKey);
    default: return QString();
    }
}

QString TDBTableEntryStringGrid::RowText(int rowKey)
{
    const bool appending = CurrentColKey() == kNew;
    QString typed;
    // The open editor goes before the cell, since the cell gets the text only when ApplyEdit
    // accepts it. Validation thus sees what is being typed now.
    if (rowKey == CurrentRowKey() && ActiveEditor())
        typed = GetEditorText();
    else
        typed = GetCellText(CurrentColKey(), rowKey);
    // The store uses the same rule in btnAppendRecordClick, so what is validated here matches what
    // would be written.
    return EntryValueToStore(appending, typed, m_shownTexts.value(rowKey), m_recordTexts.value(rowKey));
}

QStringList TDBTableEntryStringGrid::TypedTexts()
{
    QStringList texts;
    // Key 0 and fields without a row add a null string instead of being skipped, which keeps list
    // positions equal to row keys.
    for (int key = 0; key < GetRowKeyCount(); ++key)
        texts.append(RowOfKey(key) >= 1 && key > 0 ? RowText(key) : QString());
    return texts;
}

TDBTableEntryStringGrid::RowCheck TDBTableEntryStringGrid::ValidateRow(int rowKey, const QStringList& context)
{
    RowCheck check;
    const QString text = RowText(rowKey);
    QString info;
    // Empty values are not validated and leave the check at its defaults.
    if (!text.isEmpty() && !m_table.IsEmptyValue(rowKey + 1, text)) {
        check.Valid = m_table.ValidateFieldValue(rowKey + 1, text, context, info, check.Accepted);
        // The check keeps the bare text for the refusal message, while the cell's copy gets the
        // "Warning: " prefix that SetCellFont looks for to colour it red.
        check.Info = info;
        if (!check.Valid)
            info = QStringLiteral("Warning: ") + info;
    }
    // Written even when blank, which removes the message of an earlier bad value.
    SetCellText(kInfo, rowKey, info);
    return check;
}

TDBTableEntryStringGrid::RowCheck TDBTableEntryStringGrid::ValidateRows()
{
    // The context is built once from all stored and typed texts and shared by every row. All rows
    // are checked again after an edit, because a change in one field can alter the outcome for
    // another.
    const QStringList context = EntryValidationContext(m_table, m_recordTexts, TypedTexts());
    RowCheck current;
    for (int row = 1; row < GridRowCount(); ++row) {
        const int key = RowKeyAt(row);
        if (key <= 0 || IsCalculatedRow(key))
            continue;
        const RowCheck check = ValidateRow(key, context);
        // Only the current row's result is returned, as that is the one ApplyEdit must decide on;
        // the other rows just show theirs in the info column.
        if (key == CurrentRowKey())
            current = check;
    }
    viewport()->update();
    return current;
}

bool TDBTableEntryStringGrid::ApplyEdit()
{
    const int rowKey = CurrentRowKey();
    // With no editor open there is nothing to move or refuse, so the rows are only checked again.
    if (!ActiveEditor() || rowKey < 0) {
        ValidateRows();
        return true;
    }
    QString text = GetEditorText();
    // The editor has to be cleared before ValidateRows, because RowText reads the editor and not
    // this local copy.
    if (m_table.IsEmptyValue(rowKey + 1, text)) {
        text.clear();
        if (ActiveEditor() == static_cast<QWidget*>(EditLine()))
            EditLine()->clear();
    }
    const RowCheck check = ValidateRows();
    // Valid and Accepted are separate: an invalid but accepted value beeps and is still taken
    // over, while one that is not accepted stays in the editor and its cell keeps the old text.
    if (!check.Valid)
        Beep();
    if (!check.Accepted) {
        // The form shows this text through RefusalText, so it has to name the field itself.
        m_refusal = (rowKey < m_table.GetColumnCount() ? m_table.ColumnAt(rowKey)->GetCaption() + QStringLiteral(": ")
                                                        : QString()) +
                    check.Info;
        return false;
    }
    SetCellText(CurrentColKey(), rowKey, text);
    return true;
}

bool TDBTableEntryStringGrid::HasDropList(int colKey, int rowKey, bool& allowFreeText)
{
    // Values outside the list may still be typed. The list itself is offered only in the edit
    // column, with info/validation on and a relation set for the field.
    allowFreeText = true;
    return colKey == CurrentColKey() && InfoValidationOn(&m_table) && rowKey >= 0 &&
           m_table.GetRelationColumn(rowKey + 1) != nullptr;
}

void TDBTableEntryStringGrid::GetDropList(QStringList& codes, QStringList& texts)
{
    IMxDBColumn* relation = m_table.GetRelationColumn(CurrentRowKey() + 1);
    if (!relation)
        return;
    relation->AddColumnValues(codes);
    // The alias column supplies the readable texts beside the codes; without an alias the texts
    // list stays as it was passed in.
    if (IMxDBColumn* alias = relation->GetAliasColumn())
        alias->AddColumnValues(texts);
}

int TDBTableEntryStringGrid::GetColAlignment(int colKey)
{
    return colKey == kRecord ? 1 : TEntryStringGrid::GetColAlignment(colKey);
}

QString TDBTableEntryStringGrid::GetEditMask(int, int rowKey)
{
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    if (!dataset || rowKey < 0 || rowKey >= dataset->FieldCount())
        return QString();
    return dataset->FieldDef(rowKey + 1).EditMask;
}

QColor TDBTableEntryStringGrid::GetCellColor()
{
    AMxProjectProperties* properties = ProjectPropertiesOf(&m_table);
    return properties ? ToQColor(properties->GetSeparationColour()) : TEntryStringGrid::GetCellColor();
}

int TDBTableEntryStringGrid::GetMaxLength(int rowKey)
{
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    if (!dataset || rowKey < 0 || rowKey >= dataset->FieldCount())
        return -1;
    return FieldDisplayWidth(dataset->FieldDef(rowKey + 1));
}

bool TDBTableEntryStringGrid::IsColVisible(int colKey)
{
    // The range test keeps the shift valid. A mask of 13 (binary 1101) shows keys 0, 2 and 3.
    return colKey >= 0 && colKey <= 7 && (m_form->ShownKeys() >> colKey) & 1;
}

bool TDBTableEntryStringGrid::IsRowVisible(int rowKey)
{
    // Key 0 stays visible even when calculated, the same exception BuildRows makes.
    return rowKey == 0 || !IsCalculatedRow(rowKey);
}

bool TDBTableEntryStringGrid::IsRowEditable(int rowKey)
{
    const int fieldNo = rowKey + 1;
    // The entries mask is indexed by field number, not row key: row key 2 is field 3 and tests bit
    // 3, value 8. The limit of 64 bounds the shift, so fields from number 64 on are not editable.
    return rowKey >= 0 && !IsCalculatedRow(rowKey) && fieldNo < 64 && (m_table.GetEntriesMask() >> fieldNo) & 1;
}

bool TDBTableEntryStringGrid::CanSelectRow(int rowKey)
{
    // Looser than IsRowEditable: a stored field outside the entries mask can be selected but not
    // edited.
    return rowKey >= 0 && !IsCalculatedRow(rowKey);
}

void TDBTableEntryStringGrid::SetEditableFont(QFont& font, QColor&)
{
    font.setWeight(QFont::Bold);
}

void TDBTableEntryStringGrid::SetCellFont(int colKey, int rowKey, QFont&, QColor& textColor)
{
    if (colKey == kInfo && GetCellText(kInfo, rowKey).startsWith(QLatin1String("Warning")))
        textColor = Qt::red;
}

void TDBTableEntryStringGrid::FilterKey(QChar& key)
{
    if (CurrentRowKey() >= 0)
        m_table.IsValidFieldChar(CurrentRowKey() + 1, key);
}

void TDBTableEntryStringGrid::Advance()
{
    const int before = CurrentRowKey();
    // An unchanged row key afterwards means there was no further row to go to.
    SelectNextRow(true);
    if (CurrentRowKey() != before)
        return;
    // The last editable row: Enter goes on to storing the record.
    if (ApplyEdit()) {
        // Focus moves only when the last value was accepted; after a refusal the user stays in the
        // cell. A disabled button would not take the focus.
        QPushButton* button = m_form->AppendButton();
        if (button && button->isEnabled())
            button->setFocus();
    }
}

// --- The form -------------------------------------------------------------------------

TfrmDataSourceEntry::TfrmDataSourceEntry(QWidget* parent, MxDBTable& table) : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmDataSourceEntry"));
    SetFrameHelpContext(this, kDataEntryHelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* navigator = new QHBoxLayout;
    // The four arrays and m_navigator run in parallel by index, so a reordering must be made in
    // all of them.
    const char* names[] = {"btnFirst", "btnPrior", "btnNext", "btnLast"};
    const char* hints[] = {"First record", "Prior record", "Next record", "Last record (new record)"};
    const Qt::ArrowType arrows[] = {Qt::UpArrow, Qt::LeftArrow, Qt::RightArrow, Qt::DownArrow};
    const std::function<void()> moves[] = {[this] { First(); }, [this] { Prior(); }, [this] { Next(); },
                                           [this] { Last(); }};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setToolTip(QString::fromLatin1(hints[i]));
        button->setArrowType(arrows[i]);
        button->setAutoRaise(false);
        // The copy is captured by value because the moves array ends with the constructor, long
        // before a click.
        const std::function<void()> move = moves[i];
        connect(button, &QToolButton::clicked, this, [move] { Guarded([&] { move(); }); });
        navigator->addWidget(button);
        m_navigator[i] = button;
    }
    // First and Last draw as bars: the arrows above say up and down.
    m_navigator[0]->setArrowType(Qt::NoArrow);
    m_navigator[0]->setText(QStringLiteral("|<"));
    m_navigator[3]->setArrowType(Qt::NoArrow);
    m_navigator[3]->setText(QStringLiteral(">|"));
    navigator->addStretch();
    layout->addLayout(navigator);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("paEntry"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The grid's constructor takes one pointer as both its form and its parent, so it is moved
    // into the panel afterwards.
    m_grid = new TDBTableEntryStringGrid(this, table, GridFontOf(table));
    m_grid->setParent(m_panel);
    panelLayout->addWidget(m_grid);
    layout->addWidget(m_panel, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("paButtons"));
    // This row has no layout: AdjustFormSize places its buttons by hand, as they have to line up
    // with a grid column.
    buttons->setFixedHeight(kButtonRowHeight);
    m_options = FormButton(QStringLiteral("&Options..."), QStringLiteral("btnOptions"), buttons);
    m_append = FormButton(QStringLiteral("Append record"), QStringLiteral("btnAppendRecord"), buttons);
    m_goto = FormButton(QStringLiteral("&Goto..."), QStringLiteral("btnGotoRecord"), buttons);
    m_insert = FormButton(QStringLiteral("&Insert..."), QStringLiteral("btnInsert"), buttons);
    layout->addWidget(buttons);
    connect(m_options, &QPushButton::clicked, this, [this] { Guarded([&] { btnOptionsClick(); }); });
    connect(m_append, &QPushButton::clicked, this, [this] { Guarded([&] { btnAppendRecordClick(); }); });
    connect(m_goto, &QPushButton::clicked, this, [this] { Guarded([&] { btnGotoRecordClick(); }); });
    connect(m_insert, &QPushButton::clicked, this, [this] { Guarded([&] { btnInsertClick(); }); });

    // The mask and the row map have to be ready before the columns are built, since the grid reads
    // both from the form.
    ResetShownKeys();
    m_rowMap = EntryRowMap(table);
    m_grid->BuildColumns();
    m_grid->SetCurrentColKey(kNew);
    m_grid->SelectFirstRow(true);
    // The mode follows every move of the data set while the form lives.
    KIVBinaryDataSet* dataset = table.GetDataset();
    // With the form as context object, Qt drops the connection when the form is destroyed, so a
    // later scroll cannot reach a dead form.
    connect(dataset, &TBinaryDataSet::afterScroll, this, [this] { Guarded([&] { RefreshMode(); }); });
    // Last runs RefreshMode through the connection just made, which is why the connection comes
    // first. With no record to move to, the refresh is called directly.
    if (dataset->Active() && dataset->RecordCount() > 0)
        dataset->Last();
    else
        RefreshMode();
}

TfrmDataSourceEntry::~TfrmDataSourceEntry() = default;

void TfrmDataSourceEntry::ResetShownKeys()
{
    const DataSourceEntryOptions* options = EntryOptionsOf(&m_table);
    // These three bits make 13; format adds 2 and info/validation 16, so a table without options
    // gets 31. The new-record bit is set regardless of mode, and a caller that is not appending
    // has to clear it.
    m_shownKeys = (1 << kField) | (1 << kRecord) | (1 << kNew);
    if (!options || options->GetFormat())
        m_shownKeys |= 1 << kFormat;
    if (!options || options->GetInfoValidation())
        m_shownKeys |= 1 << kInfo;
}

void TfrmDataSourceEntry::RefreshMode()
{
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    // Standing past the last record means entering a new one, as does a closed or empty data set.
    m_appending = !dataset->Active() || dataset->IsEmpty() || dataset->Eof();
    const bool appending = m_appending;
    if (appending)
        m_shownKeys |= 1 << kNew;
    else
        m_shownKeys &= ~(1 << kNew);
    // A new mode starts from a fresh cell: what was typed belonged to the
    // record the form left.
    m_grid->ResetCurrentCell();
    // The current column has to be set before the rebuild, because GetValue takes headings and
    // new-record texts from it.
    m_grid->SetCurrentColKey(appending ? kNew : kRecord);
    m_grid->BuildColumns();
    m_grid->SelectFirstRow(true);
    m_grid->ColChanged();
    AdjustFormSize();
}

void TfrmDataSourceEntry::AdjustFormSize()
{
    const int rows = [&] {
        AMxProjectProperties* properties = ProjectPropertiesOf(&m_table);
        return properties ? properties->GetMGRows() : 10;
    }();
    const int width = std::max(390, m_grid->WidthForCols() + kFormMargin);
    const int height = m_grid->HeightForRows(rows) + kFormMargin;
    m_grid->setMinimumSize(width - kFormMargin, height - kFormMargin);
    // The Append/Apply button stands under the edit column.
    int edge = 0;
    // Adds up the shown columns and then takes off the edit column, which is the last of them,
    // leaving its left edge. When appending with widths 100, 100, 130 and 100 the sum is 430, the
    // edge 330 and the button's left side 350.
    for (int col = 0; col <= 3 && col < m_grid->columnCount(); ++col)
        if ((m_shownKeys >> col) & 1)
            edge += m_grid->ColWidth(col);
    const int editCol = Appending() ? 3 : 2;
    if (editCol < m_grid->columnCount())
        edge -= m_grid->ColWidth(editCol);
    const int left = std::max(200, edge + 20);
    const int top = (kButtonRowHeight - m_append->sizeHint().height()) / 2;
    m_options->move(4, top);
    // Resized before the others are placed, because their positions build on its width. The floor
    // of 110 leaves room for either caption.
    m_append->resize(std::max(m_append->sizeHint().width(), 110), m_append->sizeHint().height());
    m_append->move(left, top);
    m_goto->move(left + m_append->width() + 8, top);
    m_insert->move(m_goto->x() + m_goto->sizeHint().width() + 8, top);
    for (QPushButton* button : {m_options, m_goto, m_insert})
        button->resize(button->sizeHint());
    const int buttonsRight = m_insert->x() + m_insert->width() + kFormMargin;
    // At least what the layout needs for the navigator, the grid and the
    // button row with their spacing: a smaller least size cuts the grid's
    // last row.
    setMinimumSize(QSize(std::max(width, buttonsRight), height + kButtonRowHeight + m_navigator[0]->sizeHint().height())
                       .expandedTo(minimumSizeHint()));
}

void TfrmDataSourceEntry::showEvent(QShowEvent* event)
{
    // This waits for the show event because the form is created without a parent: only once it
    // sits in the dialog does window() reach the dialog's own buttons.
    QWidget::showEvent(event);
    // Enter works the grid: no button of the dialog takes it.
    for (QPushButton* button : window()->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_grid->setFocus();
    m_grid->ShowEditor();
}

void TfrmDataSourceEntry::First()
{
    // The four moves only scroll the data set; the afterScroll connection then refreshes the form.
    m_table.GetDataset()->First();
}

void TfrmDataSourceEntry::Prior()
{
    m_table.GetDataset()->Prior();
}

void TfrmDataSourceEntry::Next()
{
    m_table.GetDataset()->Next();
}

void TfrmDataSourceEntry::Last()
{
    m_table.GetDataset()->Last();
}

bool TfrmDataSourceEntry::btnAppendRecordClick()
{
    // A refused value is never replaced by the previous record's: the
    // store stops and the typed values stay.
    if (!m_grid->ApplyEdit()) {
        ShowError(m_grid->RefusalText());
        return false;
    }
    const bool appending = m_grid->CurrentColKey() == kNew;
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    const int count = dataset->FieldCount();
    QStringList values;
    // Every field gets a text, including those without a row, so position key belongs to field key
    // + 1 in the loop that writes them.
    for (int key = 0; key < count; ++key)
        values.append(EntryValueToStore(appending, m_grid->GetCellText(m_grid->CurrentColKey(), key),
                                        m_grid->GetValue(kRecord, key), m_grid->RecordTexts().value(key)));
    try {
        if (appending)
            dataset->Append();
        else
            dataset->Edit();
        for (int key = 0; key < count; ++key)
            dataset->SetFieldText(key + 1, values.at(key));
        dataset->Post();
    } catch (const std::exception& e) {
        // The typed values stay in the form: the user sees why and may
        // correct them.
        dataset->Cancel();
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    // Going to the next record after an edit lets the user work through the table; past the last
    // one the form changes to appending.
    if (!appending)
        dataset->Next();  // the mode refresh rebuilds the rows
    // When appending, this empties the typed cells and recounts the number shown for the next
    // record.
    m_grid->BuildRows();
    m_grid->SelectFirstRow(true);
    return true;
}

void TfrmDataSourceEntry::Check()
{
    // Only a new record is asked about; changes typed into an existing record pass without a
    // question.
    if (!Appending() || m_grid->CurrentColKey() != kNew)
        return;
    // A value still in the editor counts as typed.
    if (!m_grid->ApplyEdit())
        throw EControlError(m_grid->RefusalText());
    bool typed = false;
    // Starts at 1 because key 0 shows the generated record number and is filled even when nothing
    // was typed. Cells holding only blanks do not count as typed.
    for (int key = 1; key < m_grid->GetRowKeyCount() && !typed; ++key)
        typed = !m_grid->GetCellText(kNew, key).trimmed().isEmpty();
    if (!typed)
        return;
    switch (AskQuestion(MsgKind::Confirmation,
                        QStringLiteral("The values typed for the new record have not been appended.\r\n"
                                       "Append them now?"),
                        MsgButtons::YesNoCancel)) {
    case MsgAnswer::Yes:
        if (!btnAppendRecordClick())
            throw EAbort();  // its refusal was shown; the values stay
        return;
    // Returning normally gives up the typed values, while Cancel raises EAbort so that the caller
    // does not go on.
    case MsgAnswer::No: return;
    default: throw EAbort();
    }
}

void TfrmDataSourceEntry::btnOptionsClick()
{
    // Brings the text of an open editor into its cell, from where the loop below copies it.
    m_grid->ApplyEdit();
    m_kept.clear();
    // One entry per row key, blank for key 0 and outside append mode, so that GetValue can put the
    // typed texts back when the rows are rebuilt.
    for (int key = 0; key < m_grid->GetRowKeyCount(); ++key)
        m_kept.append(m_grid->CurrentColKey() == kNew && key > 0 ? m_grid->GetCellText(kNew, key) : QString());
    // The destructor runs on every way out, a cancelled dialog or an exception included. The kept
    // texts must outlast the rebuild below but not the function, or later new records would start
    // with them.
    struct KeptCleanup
    {
        TfrmDataSourceEntry* form;
        ~KeptCleanup()
        {
            form->m_kept.clear();
            form->setFocus();
            form->m_grid->SelectFirstRow(true);
        }
    } cleanup{this};
    if (!ShowDataSourceEntryOptions(this, m_table))
        return;
    ResetShownKeys();
    // ResetShownKeys has just set the new-record bit again, which does not belong in edit mode.
    if (!Appending())
        m_shownKeys &= ~(1 << kNew);
    // Read again before the rebuild, so that the rows follow the options just chosen.
    m_rowMap = EntryRowMap(m_table);
    m_grid->ResetCurrentCell();
    m_grid->SetCurrentColKey(Appending() ? kNew : kRecord);
    m_grid->BuildColumns();
    m_grid->ShowEditor();
    AdjustFormSize();
}

void TfrmDataSourceEntry::RunTableCommand(int id)
{
    // A temporary action that carries only the command id lets the buttons use the table's own
    // command handling. The two flags are required by Execute and their results are not used here.
    MxDataAction action(nullptr, nullptr);
    action.SetId(id);
    bool handled = false;
    bool toChildren = false;
    m_table.Execute(action, handled, toChildren);
}

void TfrmDataSourceEntry::btnGotoRecordClick()
{
    RunTableCommand(CommandId::GotoRecord);
    // Refreshed explicitly, so the form is up to date even when the command caused no scroll.
    RefreshMode();
}

void TfrmDataSourceEntry::btnInsertClick()
{
    RunTableCommand(CommandId::InsertRecord);
    RefreshMode();
}

void ShowDataSourceEntry(MxDBTable& table)
{
    // With records present, the constructor already moves the data set to its end, so the table's
    // current record changes before the dialog appears.
    auto* form = new TfrmDataSourceEntry(nullptr, table);
    ShowProperties(&table, false, form, QStringLiteral("Data entry"), false, false);
}
