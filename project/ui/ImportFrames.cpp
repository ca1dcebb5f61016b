/*
 * Builds the pages of the text import wizard and of the DOS project import, and hooks them into
 * the classes that open them. The four wizard steps share one settings provider: source, format
 * and destination, field map, and a trial import. Choice controls mostly write to the provider in
 * Apply, but the field map, the column units, the header row's effect on the source range and the
 * clearing of source columns change at once. A later page reads the provider when it is
 * constructed, so the earlier steps must have been applied by then. TfrmImportTable, the choice of
 * destination and source range, serves both the second wizard step and the DOS import, where it
 * works without a table.
 */
#include "project/ui/ImportFrames.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/files/FileDialog.h"
#include "core/text/Vocabulary.h"
#include "core/ui/IntervalFrame.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/Wizard.h"
#include "core/ui/WidgetHelpers.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"
#include "project/Morvex1Import.h"
#include "project/Project.h"
#include "project/TableImport.h"
#include "project/TextImport.h"
#include "project/TextImportWizardProvider.h"
#include "queries/Query.h"

namespace {

constexpr int kTextImportHelpContext = 2020;
// Limit given to the trial import of step 4; the source previews of steps 2 and 3 do not use it.
constexpr int kPreviewLines = 100;

void SetStep(QWidget* frame, const QString& hint)
{
    frame->setToolTip(hint);
    SetFrameHelpContext(frame, kTextImportHelpContext);
}

// The Qt headers are hidden because ShowTextGrid marks the text's own first rows and first column
// as headings.
QTableWidget* NewPreviewGrid(QWidget* parent, const QString& name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setMinimumSize(420, 160);
    return grid;
}

}  // namespace

// Replaces the whole content of the view with the text grid. Rows below fixedRows and column 0
// look like headings, yet they are ordinary cells and scroll with the rest.
void ShowTextGrid(QTableWidget& view, const TTextGrid& grid, int fixedRows)
{
    view.clear();
    view.setColumnCount(grid.ColCount());
    view.setRowCount(grid.RowCount());
    const QFontMetrics metrics(view.font());
    QFont bold = view.font();
    bold.setBold(true);
    for (int c = 0; c < grid.ColCount(); ++c) {
        // Each text is measured in the font of its own item, since bold headings run wider than
        // plain cells. The widest one plus 8 pixels gives the width: 60 pixels of text make a
        // column of 68.
        int widest = 0;
        for (int r = 0; r < grid.RowCount(); ++r) {
            const QString text = grid.Cell(c, r);
            auto* item = new QTableWidgetItem(text);
            if (r < fixedRows || c == 0) {
                item->setFont(bold);
                item->setBackground(view.palette().button());
            }
            // The view takes ownership of the item, and the clear() of the next call deletes it.
            view.setItem(r, c, item);
            widest = std::max(widest, QFontMetrics(item->font()).horizontalAdvance(text));
        }
        view.setColumnWidth(c, widest + 8);
    }
    for (int r = 0; r < grid.RowCount(); ++r)
        view.setRowHeight(r, metrics.height() + 4);
}

// --- TfrmImportTable --------------------------------------------------------------------------

TfrmImportTable::TfrmImportTable(QWidget* parent, MxDBTable* table, TTableImport& settings)
    : QWidget(parent), m_table(table), m_settings(settings)
{
    setObjectName(QStringLiteral("frmImportTable"));
    m_destination = new QGroupBox(settings.DestinationCaption + QLatin1Char(':'), this);
    rbReplaceAll = new QRadioButton(QStringLiteral("&Replace all\u00A8"), m_destination);
    rbInsert = new QRadioButton(QStringLiteral("&Insert..."), m_destination);
    rbOverwrite = new QRadioButton(QStringLiteral("&Overwrite..."), m_destination);
    lblat = new QLabel(QStringLiteral("...after rec no:"), m_destination);
    ebAt = new QLineEdit(m_destination);
    ebAt->setObjectName(QStringLiteral("ebAt"));
    ebAt->setMaximumWidth(80);
    FilterIntegerKey(ebAt);
    lblat->setBuddy(ebAt);
    lblAppend = new QLabel(QStringLiteral("Merge and..."), m_destination);
    rbAppendPreserveKey = new QRadioButton(QStringLiteral("Preserve existing keys"), m_destination);
    rbAppendOverwriteKey = new QRadioButton(QStringLiteral("Overwrite existing keys"), m_destination);
    auto* dest = new QGridLayout(m_destination);
    dest->addWidget(rbReplaceAll, 0, 0);
    dest->addWidget(rbInsert, 1, 0);
    dest->addWidget(rbOverwrite, 2, 0);
    dest->addWidget(lblat, 1, 1);
    dest->addWidget(ebAt, 2, 1);
    dest->addWidget(lblAppend, 3, 0);
    dest->addWidget(rbAppendPreserveKey, 4, 0, 1, 2);
    dest->addWidget(rbAppendOverwriteKey, 5, 0, 1, 2);

    m_source = new QGroupBox(settings.SourceCaption + QLatin1Char(':'), this);
    // The interval edits the source range inside the caller's settings through this pointer, so
    // the settings must outlive the page.
    m_interval = new TfrmInterval(m_source, &m_settings.SourceRange);
    auto* source = new QVBoxLayout(m_source);
    source->addWidget(m_interval);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_destination);
    layout->addWidget(m_source);
    layout->addStretch();

    // The at-record as it stands now: an Insert that keeps it appends.
    m_settings.InitialAtRecord = m_settings.AtRecord;
    ebAt->setText(QString::number(m_settings.AtRecord));
    // Append has no button of its own and falls to the default: it shows as Insert, and Apply
    // turns it into Append again if the record number is left alone.
    switch (m_settings.Mode) {
    case TTableImport::ReplaceAll: rbReplaceAll->setChecked(true); break;
    case TTableImport::Overwrite: rbOverwrite->setChecked(true); break;
    case TTableImport::MergePreserveKeys: rbAppendPreserveKey->setChecked(true); break;
    case TTableImport::MergeOverwriteKeys: rbAppendOverwriteKey->setChecked(true); break;
    default: rbInsert->setChecked(true); break;
    }
    // Connected after the stored mode was checked, hence the explicit UpdateControls at the end. A
    // change of choice fires twice, for the button going off and the one going on, which is
    // harmless because the method only derives enabled states.
    for (QRadioButton* button : {rbReplaceAll, rbInsert, rbOverwrite, rbAppendPreserveKey, rbAppendOverwriteKey})
        connect(button, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(m_interval->FromEdit(), &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    UpdateControls();
}

// Derives which controls are enabled from the table, the source range and the checked button; it
// changes no setting and no choice, so it can run at any time after construction.
void TfrmImportTable::UpdateControls()
{
    // Without a table the merge choices follow the source range as it is
    // edited: a From typed as -1 stands for the start.
    const bool fromStart = m_settings.SourceRange.FromIsStart() ||
                           m_interval->FromEdit()->text().trimmed() == QLatin1String("-1");
    // Merging goes by record keys, so with a table the source range does not matter: a table
    // without a key gets no merge choices even when From is the start.
    const bool merge = m_table ? m_table->HasKey() : fromStart;
    lblAppend->setEnabled(merge);
    rbAppendPreserveKey->setEnabled(merge);
    rbAppendOverwriteKey->setEnabled(merge);
    const bool at = rbInsert->isChecked() || rbOverwrite->isChecked();
    ebAt->setEnabled(at);
    lblat->setEnabled(at);
}

// Writes the page into the settings. The interval goes first, then the mode, then the record
// number, because the last test compares the number just stored with the one the page opened with.
void TfrmImportTable::Apply()
{
    m_interval->Apply();
    // Replace all is also the result when none of the other buttons is checked.
    int mode = TTableImport::ReplaceAll;
    if (rbInsert->isChecked())
        mode = TTableImport::Insert;
    else if (rbOverwrite->isChecked())
        mode = TTableImport::Overwrite;
    else if (rbAppendPreserveKey->isChecked())
        mode = TTableImport::MergePreserveKeys;
    else if (rbAppendOverwriteKey->isChecked())
        mode = TTableImport::MergeOverwriteKeys;
    m_settings.Mode = mode;
    // For a mode that needs no record number the edit is disabled and the stored number stays as
    // it was. Text that is not a number becomes 0.
    if (ebAt->isEnabled()) {
        bool ok = false;
        const int at = ebAt->text().trimmed().toInt(&ok);
        m_settings.AtRecord = ok ? at : 0;
    }
    // An untouched number means adding at the end. If the page opened with 120, Insert with 120
    // still there becomes Append, while 50 typed over it stays Insert after record 50. A number of
    // 0 stays Insert too.
    if (mode == TTableImport::Insert && m_settings.AtRecord > 0 &&
        m_settings.AtRecord == m_settings.InitialAtRecord)
        m_settings.Mode = TTableImport::Append;
}

// --- TAsciiEntryStringGrid -------------------------------------------------------------------------

namespace {

// The values index the title array in GetValue and the width array in step 3, so a new or moved
// column must be changed in all three places.
enum MapKey { kDestination, kInclude, kSourceColumn, kDefault, kUnit };

}  // namespace

TAsciiEntryStringGrid::TAsciiEntryStringGrid(QWidget* parent, MxTextImportWizardProvider& settings)
    : TEntryStringGrid(parent, parent ? parent->font() : QFont()), m_settings(settings)
{
    setObjectName(QStringLiteral("sgMap"));
}

bool TAsciiEntryStringGrid::Aggregated() const
{
    return m_settings.GetSourceFormat() == TTextSourceFormat::Aggregated;
}

// Row keys are positions in the field map, and the map starts at field 2: row 0 is field 2, row 3
// is field 5. Returns null without a table, which the callers test for.
IMxDBColumn* TAsciiEntryStringGrid::Column(int rowKey) const
{
    MxDBTable* table = m_settings.GetTable();
    return table ? table->GetColumnByFieldNo(rowKey + 2) : nullptr;
}

int TAsciiEntryStringGrid::GetRowKeyCount()
{
    return static_cast<int>(m_settings.GetFieldMap().size());
}

// Supplies every text of the grid from the provider, nothing being kept here. A negative row key
// asks for the column's title, which step 3 also uses for measuring.
QString TAsciiEntryStringGrid::GetValue(int colKey, int rowKey)
{
    if (rowKey < 0) {
        static const char* const titles[] = {"Destination:", "Include", "Source column", "Default value",
                                             "Unit"};
        return QString::fromLatin1(titles[colKey]);
    }
    const FieldMapEntry& entry = m_settings.GetFieldMap().at(rowKey);
    switch (colKey) {
    case kDestination: return NodeCaptionOf(Column(rowKey));
    // "V" stands for a checked box; SetCellText compares with the same letter.
    case kInclude: return entry.Included ? QStringLiteral("V") : QString();
    case kSourceColumn: return m_settings.EntryMapText(rowKey);
    case kDefault: return entry.DefaultValue;
    default: {
        // The unit what is imported is read in, named or not.
        IMxDBColumn* column = Column(rowKey);
        return column ? ValuesUnitName(*column) : QString();
    }
    }
}

// Stores the text in the provider or the column and then shows what GetValue reads back. Input
// that was changed or ignored on the way is thus replaced in the cell by the value really held.
void TAsciiEntryStringGrid::SetCellText(int colKey, int rowKey, const QString& text)
{
    if (rowKey < 0 || rowKey >= GetRowKeyCount())
        return;
    const QString t = text.trimmed();
    switch (colKey) {
    case kInclude: m_settings.GetFieldMap()[rowKey].Included = t == QStringLiteral("V"); break;
    case kSourceColumn: m_settings.SetEntryMapText(rowKey, t); break;
    case kDefault: m_settings.SetEntryDefault(rowKey, t); break;
    case kUnit:
        if (IMxDBColumn* column = Column(rowKey)) {
            // The unit is set on the table's column itself, not in the import settings, so it
            // takes effect without waiting for the page's Apply. A name that fits none of the
            // column's units leaves the unit as it was.
            if (TUnit* unit = FindUnit(column->GetUnits(), t))
                column->SetUnit(unit);
        }
        break;
    default: break;
    }
    TEntryStringGrid::SetCellText(colKey, rowKey, GetValue(colKey, rowKey));
}

// Stores the text of an open editor if it differs from the cell. The step's Apply calls this, as
// otherwise an entry still being typed would be lost.
bool TAsciiEntryStringGrid::ApplyEdit()
{
    if (ActiveEditor() && CurrentColKey() >= 0 && CurrentRowKey() >= 0 &&
        GetEditorText() != GetCellText(CurrentColKey(), CurrentRowKey())) {
        SetCellText(CurrentColKey(), CurrentRowKey(), GetEditorText());
        // One entry can change what other cells of the row show or allow, so the rows are rebuilt;
        // the current cell is noted before that and set again after it.
        const int col = CurrentColKey();
        const int row = CurrentRowKey();
        BuildRows();
        SetCurrentRowKey(row);
        SetCurrentColKey(col);
    }
    return true;
}

// Decides by the state of the row. A field must be included before it can have a source column or
// a default value, while the unit depends only on the column having units.
bool TAsciiEntryStringGrid::CanEditCell(int colKey, int rowKey)
{
    if (rowKey < 0 || rowKey >= GetRowKeyCount())
        return false;
    const FieldMapEntry& entry = m_settings.GetFieldMap().at(rowKey);
    const QString source = m_settings.EntryMapText(rowKey);
    switch (colKey) {
    case kInclude: return true;
    case kSourceColumn: return entry.Included;
    // A default is for fields that get nothing from the source: with source column "3" the cell is
    // locked, with an empty one or "NA" it is open.
    case kDefault: return entry.Included && (source.isEmpty() || source == QStringLiteral("NA"));
    case kUnit: {
        IMxDBColumn* column = Column(rowKey);
        return column && !column->GetUnits().empty();
    }
    default: return false;
    }
}

bool TAsciiEntryStringGrid::HasDropList(int colKey, int rowKey, bool& allowFreeText)
{
    allowFreeText = false;
    // In an aggregated source the column holds one of a fixed set of codes, picked from a list; in
    // a flat source it is a typed column number.
    if (colKey == kSourceColumn)
        return Aggregated();
    if (colKey == kUnit) {
        IMxDBColumn* column = Column(rowKey);
        return column && !column->GetUnits().empty();
    }
    if (colKey == kDefault) {
        IMxDBColumn* column = Column(rowKey);
        // Set even when there is no list, since a default may be any value the field accepts; a
        // related column's values are only offered.
        allowFreeText = true;
        // A column exists only when the provider has a table, so the table is read after the
        // column was tested.
        return column && m_settings.GetTable()->GetXmlTag() == QLatin1String("Data") &&
               column->GetRelationColumn();
    }
    return false;
}

bool TAsciiEntryStringGrid::IsCheckBoxCell(int colKey, int)
{
    return colKey == kInclude;
}

QString TAsciiEntryStringGrid::GetEditMask(int colKey, int rowKey)
{
    // The field's mask applies only to a default value whose field has no source column mapped.
    // The row key must lie within the map here, as it is not tested.
    if (colKey != kDefault || m_settings.GetFieldMap().at(rowKey).MapCode != 0)
        return QString();
    IMxDBColumn* column = Column(rowKey);
    const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
    return def ? def->EditMask : QString();
}

int TAsciiEntryStringGrid::GetMaxLength(int rowKey)
{
    IMxDBColumn* column = Column(rowKey);
    const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
    // The length limit belongs to the default value alone. The method gets no column, so it goes
    // by the current one, and -1 is returned for the others.
    return CurrentColKey() == kDefault && def ? FieldDisplayWidth(*def) : -1;
}

// Calculated columns get their values from other fields and cannot be imported. Their map entries
// stay, so a row key is not the position of a row on the screen.
bool TAsciiEntryStringGrid::IsRowVisible(int rowKey)
{
    IMxDBColumn* column = Column(rowKey);
    return column && !column->IsCalculated();
}

bool TAsciiEntryStringGrid::IsRowEditable(int rowKey)
{
    if (!IsRowVisible(rowKey))
        return false;
    // Before a column is current the Include column stands in, which makes every visible row
    // reachable.
    return CanEditCell(CurrentColKey() < 0 ? kInclude : CurrentColKey(), rowKey);
}

// Fills two parallel lists for the current cell: the codes and the text shown beside each. Both
// must end up with the same length, since entries belong together by index.
void TAsciiEntryStringGrid::GetDropList(QStringList& codes, QStringList& texts)
{
    codes.clear();
    texts.clear();
    const int rowKey = CurrentRowKey();
    if (CurrentColKey() == kSourceColumn) {
        codes = MxTextImportWizardProvider::AggregatedCodeNames();
        texts = codes;
    } else if (CurrentColKey() == kUnit) {
        if (IMxDBColumn* column = Column(rowKey)) {
            for (const auto& unit : column->GetUnits())
                codes << unit->Name;
        }
        texts = codes;
    } else if (CurrentColKey() == kDefault) {
        IMxDBColumn* column = Column(rowKey);
        // A default in a related field offers the values of the related column, with its alias
        // column, if there is one, giving the readable texts.
        IMxDBColumn* relation = column ? column->GetRelationColumn() : nullptr;
        if (relation) {
            QStringList values;
            relation->AddColumnValues(values);
            codes = values;
            IMxDBColumn* alias = relation->GetAliasColumn();
            if (alias) {
                QStringList aliases;
                alias->AddColumnValues(aliases);
                texts = aliases;
            }
            // Missing texts are filled with empty ones: 5 values with 3 aliases get 2 empty texts,
            // and without an alias column all 5 are empty.
            while (texts.size() < codes.size())
                texts << QString();
        }
    }
}

void TAsciiEntryStringGrid::SetCellFont(int colKey, int rowKey, QFont& font, QColor& textColor)
{
    if (rowKey < 0 || rowKey >= GetRowKeyCount())
        return;
    const FieldMapEntry& entry = m_settings.GetFieldMap().at(rowKey);
    if (colKey == kDestination) {
        MxDBTable* table = m_settings.GetTable();
        // Fields 2, 5 and 6 make a valid record of a table without keys
        // (in the Data table: Date, Gear, Mesh).
        const int field = rowKey + 2;
        // The three fields are rows 0, 3 and 4 of the map. Only the text colour is set, so a
        // required field that is included shows red and bold together.
        if (table && !table->HasKey() && (field == 2 || field == 5 || field == 6))
            textColor = Qt::red;
        font.setBold(entry.Included);
    } else if (colKey == kSourceColumn && Aggregated() && entry.MapCode != 0) {
        font.setBold(true);
    }
}

void TAsciiEntryStringGrid::FilterKey(QChar& key)
{
    // A flat source column takes a column number and is held to integer keys; for an aggregated
    // one the key passes, as the text comes from the list of codes.
    if (CurrentColKey() == kSourceColumn) {
        if (!Aggregated())
            FilterIntegerKey(key);
    } else if (CurrentColKey() == kDefault && m_settings.GetTable()) {
        // The table judges the key as it would in its own grid and changes it through the
        // reference.
        m_settings.GetTable()->IsValidFieldChar(CurrentRowKey() + 2, key);
    }
}

// --- Step 1 -------------------------------------------------------------------------------------

TfrmSourceDef::TfrmSourceDef(QWidget* parent, MxTextImportWizardProvider& settings)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmSourceDef"));
    SetStep(this, QStringLiteral("Define the source location and format for import. See Help 'Get started' for details"));
    auto* from = new QGroupBox(QStringLiteral("&Import from:"), this);
    rbClipboard = new QRadioButton(QStringLiteral("&Clipboard"), from);
    rbFIle = new QRadioButton(QStringLiteral("&File"), from);
    ebFile = new QLineEdit(from);
    ebFile->setObjectName(QStringLiteral("ebFile"));
    ebFile->setMinimumWidth(300);
    btnOpenFile = new QPushButton(QStringLiteral("..."), from);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->setMaximumWidth(30);
    auto* fromLayout = new QGridLayout(from);
    fromLayout->addWidget(rbClipboard, 0, 0);
    fromLayout->addWidget(rbFIle, 1, 0);
    fromLayout->addWidget(ebFile, 1, 1);
    fromLayout->addWidget(btnOpenFile, 1, 2);

    auto* format = new QGroupBox(QStringLiteral("Format:"), this);
    format->setObjectName(QStringLiteral("rgFormat"));
    rbFlat = new QRadioButton(QStringLiteral("Flat (single record per line)"), format);
    rbAggregated = new QRadioButton(QStringLiteral("Aggregated (multiple records per line)"), format);
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(rbFlat);
    formatLayout->addWidget(rbAggregated);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(from);
    layout->addWidget(format);
    layout->addStretch();

    (settings.GetUseClipboard() ? rbClipboard : rbFIle)->setChecked(true);
    // The controls take the stored settings before the signals are connected. Otherwise opening
    // the page on an aggregated source would already clear its source columns.
    ebFile->setText(settings.GetFileName());
    (settings.GetSourceFormat() == TTextSourceFormat::Aggregated ? rbAggregated : rbFlat)->setChecked(true);
    auto fileEnabled = [this] {
        ebFile->setEnabled(rbFIle->isChecked());
        btnOpenFile->setEnabled(rbFIle->isChecked());
    };
    // Called once by hand, because the button was set before the signal was connected.
    fileEnabled();
    connect(rbFIle, &QRadioButton::toggled, this, fileEnabled);
    connect(btnOpenFile, &QPushButton::clicked, this, [this] { Guarded([this] { OpenFile(); }); });
    // Another format reads other columns: every source column is cleared.
    connect(rbAggregated, &QRadioButton::toggled, this, [this] { m_settings.ClearMapCodes(); });
}

void TfrmSourceDef::OpenFile()
{
    FilePrompt prompt;
    prompt.title = QStringLiteral("Import from file");
    prompt.defaultExt = QStringLiteral("txt");
    prompt.filter = QStringLiteral("All files (*.*)|*.*");
    prompt.name = ebFile->text();
    // A cancelled prompt returns no path and leaves the edit alone. A chosen one goes only into
    // the edit and reaches the settings in Apply.
    if (std::optional<QString> path = MessageService::instance().openFile(prompt))
        ebFile->setText(*path);
}

// The file name is stored even when the clipboard is the source, so it is there again when the
// user goes back to File.
void TfrmSourceDef::Apply()
{
    m_settings.SetUseClipboard(rbClipboard->isChecked());
    m_settings.SetFileName(ebFile->text().trimmed());
    m_settings.SetSourceFormat(rbAggregated->isChecked() ? TTextSourceFormat::Aggregated
                                                         : TTextSourceFormat::Flat);
}

// --- Step 2 -------------------------------------------------------------------------------------

TfrmImportSourcePreview::TfrmImportSourcePreview(QWidget* parent, MxTextImportWizardProvider& settings)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmImportSourcePreview"));
    SetStep(this, QStringLiteral("Preview of the source and destination specifications. Define "
                                 "delimiters, date format, start line, end line, etc."));
    // The embedded page works directly on the provider's import settings, the same object whose
    // source range RefreshPreview adjusts.
    m_importTable = new TfrmImportTable(this, settings.GetTable(), settings.GetTableImport());

    auto* delimiter = new QGroupBox(QStringLiteral("Delimiter:"), this);
    rbTab = new QRadioButton(QStringLiteral("&Tab"), delimiter);
    rbComma = new QRadioButton(QStringLiteral("Co&mma"), delimiter);
    rbOther = new QRadioButton(QStringLiteral("Ot&her:"), delimiter);
    ebDelimiter = new QLineEdit(delimiter);
    ebDelimiter->setObjectName(QStringLiteral("ebDelimiter"));
    ebDelimiter->setMaxLength(1);
    ebDelimiter->setMaximumWidth(30);
    auto* delimiterLayout = new QGridLayout(delimiter);
    delimiterLayout->addWidget(rbTab, 0, 0);
    delimiterLayout->addWidget(rbComma, 1, 0);
    delimiterLayout->addWidget(rbOther, 2, 0);
    delimiterLayout->addWidget(ebDelimiter, 2, 1);

    ChkHeaderRow = new QCheckBox(QStringLiteral("H&as header row"), this);
    auto* dateLabel = new QLabel(QStringLiteral("Date &format:"), this);
    cbDateMask = new QComboBox(this);
    cbDateMask->setObjectName(QStringLiteral("cbDateMask"));
    // The position in this list is the stored date format, so the order must match DateOrderName
    // and the 0 to 5 range used below.
    for (int order = 0; order < 6; ++order)
        cbDateMask->addItem(DateOrderName(order));
    dateLabel->setBuddy(cbDateMask);
    cbDateDelimiter = new QComboBox(this);
    cbDateDelimiter->setObjectName(QStringLiteral("cbDateDelimiter"));
    cbDateDelimiter->setEditable(true);
    cbDateDelimiter->addItems({QStringLiteral("."), QStringLiteral("/"), QStringLiteral("-")});
    cbDateDelimiter->lineEdit()->setMaxLength(1);
    auto* decimal = new QGroupBox(QStringLiteral("&Decimal separator:"), this);
    rbDot = new QRadioButton(QStringLiteral("D&ot"), decimal);
    rbKomma = new QRadioButton(QStringLiteral("&Comma"), decimal);
    auto* decimalLayout = new QHBoxLayout(decimal);
    decimalLayout->addWidget(rbDot);
    decimalLayout->addWidget(rbKomma);

    auto* options = new QVBoxLayout;
    options->addWidget(delimiter);
    options->addWidget(ChkHeaderRow);
    auto* date = new QHBoxLayout;
    date->addWidget(dateLabel);
    date->addWidget(cbDateMask);
    date->addWidget(cbDateDelimiter);
    options->addLayout(date);
    options->addWidget(decimal);
    options->addStretch();

    SourceGrid = NewPreviewGrid(this, QStringLiteral("SourceGrid"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_importTable);
    top->addLayout(options);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SourceGrid, 1);

    // A delimiter that is neither tab nor comma shows under Other; a null one leaves that edit
    // empty, which Apply refuses.
    const QChar d = settings.GetDelimiter();
    if (d == QLatin1Char('\t')) {
        rbTab->setChecked(true);
    } else if (d == QLatin1Char(',')) {
        rbComma->setChecked(true);
    } else {
        rbOther->setChecked(true);
        if (!d.isNull())
            ebDelimiter->setText(QString(d));
    }
    ChkHeaderRow->setChecked(settings.GetHasHeaderRow());
    // A stored value outside the list is pulled to its nearest end: 7 shows as entry 5, and Apply
    // then stores 5.
    cbDateMask->setCurrentIndex(std::clamp(settings.GetDateFormat(), 0, 5));
    cbDateDelimiter->setCurrentText(settings.GetDateSep().isNull() ? QString() : QString(settings.GetDateSep()));
    (settings.GetDecimalSep() == QLatin1Char('.') ? rbDot : rbKomma)->setChecked(true);

    ebDelimiter->setEnabled(rbOther->isChecked());
    connect(rbOther, &QRadioButton::toggled, ebDelimiter, &QLineEdit::setEnabled);
    // Guarded because it runs from signal handlers, where an exception must not pass through Qt.
    auto refresh = [this] { Guarded([this] { RefreshPreview(); }); };
    for (QRadioButton* button : {rbTab, rbComma, rbOther})
        connect(button, &QRadioButton::toggled, this, [refresh](bool on) {
            // Switching the choice toggles two buttons; only the one going on refreshes, so the
            // source is read once.
            if (on)
                refresh();
        });
    connect(ebDelimiter, &QLineEdit::textChanged, this, refresh);
    connect(ChkHeaderRow, &QCheckBox::toggled, this, refresh);
    // The connections came after the controls were filled, so the first preview has to be asked
    // for.
    RefreshPreview();
}

// The delimiter as chosen on the page, not the stored one. Null means Other with an empty edit.
QChar TfrmImportSourcePreview::ShownDelimiter() const
{
    if (rbTab->isChecked())
        return QLatin1Char('\t');
    if (rbComma->isChecked())
        return QLatin1Char(',');
    return ebDelimiter->text().isEmpty() ? QChar() : ebDelimiter->text().at(0);
}

// Runs on every change of the delimiter or the header box: fits the source range to the header
// row, then shows the source split with the delimiter on the page.
void TfrmImportSourcePreview::RefreshPreview()
{
    // A reference to the live settings, so the change of From holds at once, before Apply.
    TInterval& range = m_settings.GetTableImport().SourceRange;
    // A header line is never a record.
    if (ChkHeaderRow->isChecked()) {
        // With a header a From of 1 becomes 2, while 5 stays 5. Without one a From of 2 goes back
        // to 1 and other values stay.
        if (range.From < 2)
            range.From = 2;
    } else if (range.From == 2) {
        range.From = 1;
    }
    m_importTable->Interval()->Update();
    // A copy takes the delimiter being tried, so the stored one changes only in Apply. The
    // remaining settings in the copy are the stored ones, not those shown on the page.
    MxTextImportWizardProvider shown = m_settings;
    shown.SetDelimiter(ShownDelimiter());
    TTextGrid grid;
    FillSourcePreview(shown, grid);
    // Two heading rows with a header line, but only if a data row is left below them: a grid of 3
    // rows gets 2, one of 2 rows gets 1 and an empty one 0.
    const int fixed = ChkHeaderRow->isChecked() && grid.RowCount() > 2 ? 2 : std::min(1, grid.RowCount());
    ShowTextGrid(*SourceGrid, grid, fixed);
}

void TfrmImportSourcePreview::Apply()
{
    // Character 0 has no place in the settings (nor in the project file):
    // a missing character is refused before anything is stored.
    const QChar delimiter = ShownDelimiter();
    if (delimiter.isNull())
        throw MxException(QStringLiteral("Please enter the delimiter character."));
    const QString dateSep = cbDateDelimiter->currentText();
    if (dateSep.isEmpty())
        throw MxException(QStringLiteral("Please enter the date separator character."));
    // Comes after both checks, as it already writes the mode, the range and the record number.
    m_importTable->Apply();
    m_settings.SetDelimiter(delimiter);
    m_settings.SetHasHeaderRow(ChkHeaderRow->isChecked());
    m_settings.SetDateFormat(cbDateMask->currentIndex());
    // The combo box can be typed in but takes one character at most, and an empty text was refused
    // above.
    m_settings.SetDateSep(dateSep.at(0));
    m_settings.SetDecimalSep(rbDot->isChecked() ? QLatin1Char('.') : QLatin1Char(','));
}

// --- Step 3 -------------------------------------------------------------------------------------

TfrmImportSourceDestMap::TfrmImportSourceDestMap(QWidget* parent, MxTextImportWizardProvider& settings)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmImportSourceDestMap"));
    SetStep(this, QStringLiteral("Map the source data to the destination table fields. Mark Include on "
                                 "fields to be imported and map them from the preview"));
    MxDBTable* table = settings.GetTable();
    Grid = new TAsciiEntryStringGrid(this, settings);
    if (table) {
        if (AMxProjectProperties* properties = ProjectPropertiesOf(table))
            Grid->setFont(properties->GetGridFont());
    }
    Grid->SetDefaultColWidth(90);
    // The rows and columns are built before the widths are set, because the loop below asks the
    // grid which column stands where.
    Grid->Update();
    Grid->BuildColumns();
    // The widths follow the grid's font: each column is its width at the
    // 9-point font scaled to the font's size, and at least as wide as its
    // title and the texts it shows (the field names), so that a larger
    // project font cuts none of them.  The Include column's cells are check
    // boxes: its title is the only word of it.
    const QFontMetrics metrics(Grid->font());
    const int margin = 4 + 2 * Grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Grid);
    // At 12 points the scale is 1.33 and the 115 pixels of the first column become 153. A font
    // sized in pixels reports a point size of -1 and keeps the scale at 1.
    const double scale = Grid->font().pointSizeF() > 0 ? Grid->font().pointSizeF() / 9.0 : 1.0;
    // Indexed by column key, not by position on the screen, which is why the loop goes through
    // ColKeyAt.
    const int widths[] = {115, 22, 105, 90, 60};
    for (int c = 0; c < Grid->GridColCount(); ++c) {
        const int key = Grid->ColKeyAt(c);
        int width = key == kInclude ? widths[key] : static_cast<int>(std::lround(widths[key] * scale));
        width = std::max(width, metrics.horizontalAdvance(Grid->GetValue(key, -1)) + margin);
        // Only these two columns show names that are known beforehand; the others hold what the
        // user enters and are measured by their title alone.
        if (key == kDestination || key == kUnit) {
            for (int row = 0; row < Grid->GetRowKeyCount(); ++row)
                width = std::max(width, metrics.horizontalAdvance(Grid->GetValue(key, row)) + margin);
        }
        Grid->SetColWidth(c, width);
    }
    const bool aggregated = settings.GetSourceFormat() == TTextSourceFormat::Aggregated;
    QString hint = aggregated ? QStringLiteral("Map row, column and data from source to destination.")
                              : QStringLiteral("Enter the column index (1=first) of the source data from "
                                               "the preview below.");
    if (table && !table->HasKey())
        hint += QStringLiteral(" Fields written in red are needed for a valid Morvex 2 record. If you have "
                               "no data to import then give constant default values.");
    Grid->setToolTip(hint);
    // The height is set for 10 rows unless the project says otherwise, and never for fewer than
    // one.
    int rows = 10;
    if (table) {
        if (AMxProjectProperties* properties = ProjectPropertiesOf(table))
            rows = std::max(1, properties->GetMGRows());
    }
    Grid->setMinimumHeight(Grid->HeightForRows(rows));
    Grid->setMinimumWidth(Grid->WidthForCols() + 4);

    btnMarkAll = new QPushButton(QStringLiteral("&Mark all"), this);
    btnMarkAll->setObjectName(QStringLiteral("btnMarkAll"));
    btnClear = new QPushButton(QStringLiteral("Clear all"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    chkImportZeros = new QCheckBox(QStringLiteral("Import data with value = 0 "), this);
    chkImportZeros->setChecked(settings.GetIncludeZeros());
    // Mark all fits a flat source, where a field is a column of its own; the choice about zeros
    // counts only for aggregated data.
    btnMarkAll->setVisible(!aggregated);
    chkImportZeros->setVisible(aggregated);
    chkImportZeros->setEnabled(aggregated);

    // The line number is read once, while the page is built, and does not follow later changes of
    // the range.
    lblPreview = new QLabel(QStringLiteral("Source &preview:") + QStringLiteral(" Import starts at row (line) ") +
                                QString::number(settings.GetTableImport().SourceRange.From),
                            this);
    SourceGrid = NewPreviewGrid(this, QStringLiteral("SourceGrid"));
    lblPreview->setBuddy(SourceGrid);
    TTextGrid grid;
    // Unlike in step 2 the provider itself is used, since the delimiter was stored when that step
    // was applied.
    FillSourcePreview(settings, grid);
    ShowTextGrid(*SourceGrid, grid,
                 settings.GetHasHeaderRow() && grid.RowCount() > 2 ? 2 : std::min(1, grid.RowCount()));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnMarkAll);
    buttons->addWidget(btnClear);
    buttons->addWidget(chkImportZeros);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    layout->addWidget(lblPreview);
    layout->addWidget(SourceGrid, 1);

    connect(btnMarkAll, &QPushButton::clicked, this, [this] {
        // Changes the map directly, so the rows have to be rebuilt for the boxes to show it.
        for (FieldMapEntry& entry : m_settings.GetFieldMap())
            entry.Included = true;
        Grid->BuildRows();
    });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        // A fresh entry drops the Include mark, the source column and the default value together.
        // The unit stays, because it belongs to the table's column and not to the map.
        for (FieldMapEntry& entry : m_settings.GetFieldMap())
            entry = FieldMapEntry{};
        Grid->BuildRows();
    });
}

// The map entries were stored cell by cell, so only an editor still open and the choice about
// zeros are left to store.
void TfrmImportSourceDestMap::Apply()
{
    Grid->ApplyEdit();
    m_settings.SetIncludeZeros(chkImportZeros->isChecked());
}

// --- Step 4 -------------------------------------------------------------------------------------

TfrmImportDestPreview::TfrmImportDestPreview(QWidget* parent, MxTextImportWizardProvider& settings)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmImportDestPreview"));
    SetStep(this, QStringLiteral("Preview of the imported data in Morvex before accepting the import. Go "
                                 "back to previuos steps if not OK."));
    lblRefused = new QLabel(this);
    lblRefused->setObjectName(QStringLiteral("lblRefused"));
    lblRefused->setWordWrap(true);
    // Plain text, so that characters such as < in the message are shown as they are and not taken
    // for markup.
    lblRefused->setTextFormat(Qt::PlainText);
    DestSource = NewPreviewGrid(this, QStringLiteral("DestSource"));
    DestSource->setMinimumSize(420, 260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblRefused);
    layout->addWidget(DestSource);
    TTextGrid grid;
    TextToGridImportHelper preview(settings, kPreviewLines, grid);
    // The run fills both the grid and the refusal text, so it comes before either is shown. It
    // happens once, in the constructor: after a change in an earlier step only a newly built page
    // shows the new result.
    preview.RunImport(false);
    ShowTextGrid(*DestSource, grid, 1);
    // Refused lines are said before Import, not only in the log after it.
    lblRefused->setText(preview.RefusalText());
    // With nothing refused the label is hidden and leaves its room to the grid.
    lblRefused->setVisible(!lblRefused->text().isEmpty());
}

// --- DOS project import ---------------------------------------------------------------------

TfrmImportProjectFrame::TfrmImportProjectFrame(QWidget* parent, Morvex1ProjectImportHelper& helper)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmImportProject"));
    SetFrameHelpContext(this, 2000);
    // Both parts are given no table, so their merge choices follow the source range instead of a
    // key. Their settings belong to the helper, which must outlive the page.
    m_data = new TfrmImportTable(this, nullptr, helper.DataSettings());
    m_support = new TfrmImportTable(this, nullptr, helper.SupportSettings());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_data);
    layout->addWidget(m_support);
    // A From edited to Start offers the merges.
    connect(m_data->Interval()->FromEdit(), &QLineEdit::textChanged, this, [this] { m_data->UpdateControls(); });
}

// Stores both parts in the helper's settings; each TfrmImportTable writes only its own.
void TfrmImportProjectFrame::Apply()
{
    m_support->Apply();
    m_data->Apply();
}

// --- installation ------------------------------------------------------------------------------

void InstallImportPages()
{
    // Registers the three hooks through which unrelated classes open these pages without knowing
    // them. It must run before the first import is started.
    MxTextImportWizardProvider::SetFrameFactory(
        [](MxTextImportWizardProvider& provider, QWidget* parent, int index) -> QWidget* {
            // The index is the step counted from 0; one outside the four steps gets no page.
            switch (index) {
            case 0: return new TfrmSourceDef(parent, provider);
            case 1: return new TfrmImportSourcePreview(parent, provider);
            case 2: return new TfrmImportSourceDestMap(parent, provider);
            case 3: return new TfrmImportDestPreview(parent, provider);
            default: return nullptr;
            }
        });
    MxProject::SetDosImport([](MxProject& project) {
        ImportMorvex1Project(project, [&project](Morvex1ProjectImportHelper& helper) {
            auto* page = new TfrmImportProjectFrame(nullptr, helper);
            // What the dialog returns is handed on to ImportMorvex1Project as the answer of this
            // callback.
            return ShowProperties(&project, true, page, QStringLiteral("Import project from Morvex 1 (DOS)"),
                                  true, false);
        });
    });
    // Puts the caller's end line, mode and record number into the table's provider before the
    // wizard runs, so that step 2 opens with them. From is not among them and keeps the value the
    // provider holds.
    MxDBTable::Dialogs().TextImport = [](MxDBTable& table, const TTextImportStart& start) {
        MxTextImportWizardProvider& provider = table.TextImport();
        TTableImport& import = provider.GetTableImport();
        import.SourceRange.To = start.SourceTo;
        import.Mode = start.Mode;
        import.AtRecord = start.AtRecord;
        // Set before the wizard starts, because the pages ask the provider for the table while
        // they are built.
        provider.SetTable(&table);
        RunWizard(provider, provider);
    };
}
