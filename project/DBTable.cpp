/*
 * Binds one table node of the project to its binary record file and keeps the list of columns in
 * step with the fields stored there. Create makes the dataset first, because the base class then
 * reads the element through Open, which binds and opens the file; afterwards fields and columns
 * are reconciled and masks, spooler and import settings set up. ResolveColumnLinks builds the
 * relations later, and look-ups, validation and format texts depend on them. Look-ups share a
 * one-entry cache, which changes to the dataset clear. A missing or refused file leaves the
 * dataset closed while the columns and the stored path survive for saving.
 */
#include "project/DBTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/store/ImportUndo.h"
#include "core/text/DateTime.h"
#include "core/base/Error.h"
#include "core/files/FileUtils.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/nodes/View.h"
#include "core/text/StrUtils.h"
#include "project/DBColumn.h"
#include "project/DataSourceEntryOptions.h"
#include "project/DBManager.h"
#include "project/Project.h"
#include "project/TextImportWizardProvider.h"
#include "queries/DataSpooler.h"

namespace {

// Create compares field 1 with this exact text and puts a new field in front when it differs, so
// changing the text would add a field to the files that already exist.
const QString kRecNoName = QStringLiteral("Rec No");
// The temporary field through which sorts with an index once kept equal
// keys in order; a sort that failed half-way could leave it in the file.
const QString kLeftoverSortField = QStringLiteral("__Index__SORT__");
const QString kTextImportTag = QStringLiteral("TextImport");
constexpr DateTimeValue kYearOneDate = -693593.0;

// The file name part of a stored path, which older files hold with '\'.
QString StoredFileNamePart(const QString& path)
{
    // lastIndexOf answers -1 when a separator does not occur, so a bare name gives cut = -1 and is
    // returned whole. For "data\Soil.tbl" cut is 4 and the rest from position 5 is "Soil.tbl".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

}  // namespace

// Only keeps the arguments for Create, where the dataset is made; until then there is no file and
// there are no columns to ask for.
MxDBTable::MxDBTable(const QString& fileName, std::optional<MxTableInfo> schema)
    : m_initialFileName(fileName), m_schema(std::move(schema)),
      m_textImport(std::make_unique<MxTextImportWizardProvider>())
{
    AddPages({{QStringLiteral("File Information"), PageKey::TableFileInfo},
              {QStringLiteral("Display"), PageKey::TableDisplay}});
}

MxDBTable::~MxDBTable() = default;

// A null node makes a new table bound to fileName; with a node the path comes from the element's
// "File" attribute instead, and fileName is not used by Create.
MxDBTable* MxDBTable::Make(MxDBManager* database, const XmlElement* node, const QString& caption,
                           const QString& xmlTag, const QString& fileName,
                           std::optional<MxTableInfo> schema)
{
    return CreateNode<MxDBTable>(NodeParams(database, node, caption, xmlTag), fileName,
                                 std::move(schema));
}

TNodeParams MxDBTable::NodeParams(MxDBManager* database, const XmlElement* node,
                                  const QString& caption, const QString& xmlTag)
{
    return {.Owner = database,
            .Node = node,
            .Caption = caption,
            .ImageIndex = 21,
            .IconResName = QStringLiteral("TableIcon"),
            .XmlTag = xmlTag,
            .HelpContext = xmlTag == QLatin1String("Data") ? NodeHelp::Table : NodeHelp::DataTable};
}

// --- Construction ---------------------------------------------------------------

void MxDBTable::Create(const TNodeParams& params)
{
    m_markMode = 0;
    m_markFirst = -1;
    m_markLast = -1;
    m_dataset = new KIVBinaryDataSet(this, this, false);
    // A table this program writes is held: no other program writes it, nor
    // clears what lies beside it, meanwhile.
    m_dataset->HoldsFile = true;
    // Connected before the element is read, so that a change made while the table is still being
    // built already drops a cached look-up answer.
    connect(m_dataset, &TBinaryDataSet::recordsChanged, this, &MxDBTable::ClearLookupCache);
    connect(m_dataset, &TBinaryDataSet::structureChanged, this, &MxDBTable::ClearLookupCache);
    // Set before the base class reads the element, since Open takes this value as the default when
    // the "del" attribute is absent.
    m_deletable = m_schema ? m_schema->CanDelete : true;
    // Reads the element, columns included.
    MxQueryConnection::Create(params);
    if (AMxDynamicCollection* database = OwnerCollection())
        database->Add(this);
    const bool isNew = params.Node == nullptr;
    const int lver = ProjectFormat::LoadedLVer();
    const bool oldFormat = !isNew && lver <= ProjectFormat::LastOldLibraryVersion;
    // A new table shows every column and binds its file, made when it does
    // not exist yet.
    if (isNew) {
        SetVisibleColumnsMask(0xFFFFFFFFLL);
        if (!QFileInfo::exists(m_initialFileName)) {
            // The new file gets its "Rec No" field at once (what opening it
            // below would add by rewriting it), then the schema's fields.
            m_dataset->ClearFieldDefs();
            // Must be the first definition: the schema fields follow it, which is why schema field
            // i is file field i + 2.
            m_dataset->AddFieldDef(kRecNoName, ftInteger, 0, 0, true);
            if (m_schema) {
                for (const MxFieldDefInfo& field : m_schema->Fields)
                    m_dataset->AddFieldDef(field.Name, field.FieldType, field.Size, 0, field.InternalCalc);
            }
        }
        // The dataset is still closed here, so an absent file is created from the definitions just
        // added, while an existing file is only bound and is opened further down.
        SetFileName(m_initialFileName);
    }
    // A file of the old format: only tables with a schema record are rebuilt
    // from it; a table of the user keeps the columns it read.
    if (oldFormat && m_schema) {
        // Depends on Free taking the column out of the collection; otherwise the count would not
        // fall and the loop would not end.
        while (GetCount() > 0)
            ColumnAt(GetCount() - 1)->Free();
    }
    // Field 1 of every table file is "Rec No"; a file without it gets it.
    if (!m_fileMissing) {
        m_dataset->Open();
        // A read-only dataset is left without the field, because adding one rewrites the file. The
        // count is tested first so that field 1 is not asked for in a file without fields.
        // FieldDef counts from 1 and AddColumn from 0, so both calls mean the same place.
        if (!m_dataset->ReadOnly && (m_dataset->FieldCount() == 0 || m_dataset->FieldDef(1).Name != kRecNoName))
            m_dataset->AddColumn(0, kRecNoName, ftInteger, 0, false, true);
    }
    // And column 0 of every table shows it, in bold in a new table.
    if (GetCount() == 0 || ColumnAt(0)->GetFieldName() != kRecNoName)
        CreateRecNoColumn(isNew);
    if (isNew) {
        MxDBColumn* recNo = ColumnAt(0);
        recNo->GetFont().setBold(true);
        recNo->ResolveLinks();
    }
    // Runs after the "Rec No" column exists, so that the schema columns line up behind it in the
    // order of the file's fields.
    if (m_schema && (isNew || oldFormat))
        AddSchemaColumns();
    // A new table, and one from a file before FirstDefaultValueVersion, gets
    // its default values reset.
    if (isNew || lver < ProjectFormat::FirstDefaultValueVersion)
        ResetDefaultValues();
    // Columns and fields made to agree; a table whose file is missing keeps
    // every column as read.
    if (!m_fileMissing) {
        AddOrphanFieldColumns();
        RemoveColumnsWithoutField();
    }
    RefreshColumns();
    m_spooler = new MxTableWithQuerySpooler(this, this, true);
    // The import settings follow the columns as built.
    m_textImport->SetTable(this);
    // Open has already read these settings once, but against the columns as they stood then. The
    // kept clone is read again now that columns may have been rebuilt, added or removed, and is
    // then dropped.
    if (m_readTextImport) {
        m_textImport->Open(*m_readTextImport);
        m_readTextImport.reset();
    }
    // The tree shows the table as built.
    if (IVisibleNodeOwner* owner = GetNodeOwner())
        owner->NodeChanged(this);
    // The project notes the Data table's column count, as after a change
    // of its columns.
    if (GetXmlTag() == QLatin1String("Data")) {
        if (AMxProject* project = Database() ? Database()->GetProject() : nullptr)
            project->GetProperties()->SetChangedTableId(GetCount());
    }
}

void MxDBTable::AddSchemaColumns()
{
    // Schema entries count from 0 and file fields from 1, with "Rec No" as field 1. Entry 0 is
    // therefore compared with field 2, which exists only when the file has at least two fields.
    for (int i = 0; i < m_schema->Fields.size(); ++i) {
        const MxFieldDefInfo& field = m_schema->Fields.at(i);
        // A stored field in the schema field's place and of its type keeps
        // its own name.
        QString fieldName = field.Name;
        if (m_dataset->FieldCount() >= i + 2 && m_dataset->FieldDef(i + 2).DataType == field.FieldType)
            fieldName = m_dataset->FieldDef(i + 2).Name;
        TColumnDefinition definition;
        definition.FieldName = fieldName;
        // The caption comes from the schema even where the stored field keeps a different name, so
        // the file needs no rewrite to show the expected heading.
        definition.Caption = field.Name;
        definition.Deletable = field.CanDelete;
        definition.Relation = field.Relation;
        definition.IsKey = field.IsKey;
        definition.Alias = field.Alias;
        definition.SampleLevel = field.SampleLevel;
        definition.SampleSeparator = field.SampleSeparator;
        definition.LevelChangeable = field.LevelChangeable;
        definition.Expression = field.Expression;
        definition.Decimals = field.Decimals;
        NewColumn(definition);
    }
}

void MxDBTable::CreateRecNoColumn(bool asNew)
{
    Q_UNUSED(asNew);
    TColumnDefinition definition;
    definition.FieldName = kRecNoName;
    definition.Caption = kRecNoName;
    definition.Deletable = false;
    // RebuildColumnMasks treats only level 2 as sample level, so this column counts among the
    // record-level ones.
    definition.SampleLevel = 1;
    definition.Expression = QStringLiteral("AutoNumber");
    // Inserted first, so that the column list and the field numbers agree.
    NewColumn(definition, 0);
}

MxDBColumn* MxDBTable::NewColumn(const TColumnDefinition& definition, int index)
{
    // Make leaves the new column at the end of the list. With five columns including the new one,
    // index 4 or a negative index needs no move, while index 1 goes on to be moved.
    MxDBColumn* column = MxDBColumn::Make(this, nullptr, definition);
    if (index < 0 || index >= GetCount() - 1)
        return column;
    MoveItem(column, index);
    // The tree shows it in its place too.
    if (IVisibleNodeOwner* owner = GetNodeOwner()) {
        owner->NodeRemoved(column, nullptr);
        // The column now after the new one sits at index + 1, which exists because an insertion at
        // the last position has returned above. The neighbour serves this one insertion and is
        // cleared again afterwards.
        column->SetTreeNeighbour(ColumnAt(index + 1));
        owner->NodeAdded(column, this, false);
        column->SetTreeNeighbour(nullptr);
    }
    return column;
}

void MxDBTable::AddOrphanFieldColumns()
{
    // The program's own leftover sort field goes quietly, last first.
    for (int fieldNo = m_dataset->FieldCount(); fieldNo >= 1; --fieldNo) {
        // Going from the last field down keeps the numbers of the fields still to be visited
        // unchanged when one is deleted.
        const QString name = m_dataset->FieldDef(fieldNo).Name;
        // A field of this name that a column shows is kept. DeleteColumn counts from 0, hence
        // fieldNo - 1.
        if (name == kLeftoverSortField && !FindColumn(name))
            m_dataset->DeleteColumn(fieldNo - 1);
    }
    // Any other stored field without a column becomes a plain column at its
    // position: the user's data stays, and positions stay field numbers.
    QStringList added;
    for (int fieldNo = 1; fieldNo <= m_dataset->FieldCount(); ++fieldNo) {
        const QString name = m_dataset->FieldDef(fieldNo).Name;
        if (FindColumn(name))
            continue;
        TColumnDefinition definition;
        definition.FieldName = name;
        // FindColumn compared field names, not captions, so another column may already carry this
        // text as its caption. The new column then gets a unique caption while its field name
        // stays the stored one.
        definition.Caption = IsCaptionUnique(name) ? name : MakeUniqueCaption(name);
        definition.Deletable = true;
        definition.SampleLevel = 1;
        // Field 3 belongs at column index 2; CheckedColumn and GetColumnByFieldNo rely on this
        // match between positions and field numbers.
        NewColumn(definition, fieldNo - 1);
        added.append(name);
    }
    if (!added.isEmpty())
        ShowWarning(QStringLiteral("Table '") + GetCaption() + QStringLiteral("': field(s) ") +
                    added.join(QStringLiteral(", ")) +
                    QStringLiteral(" had no column and were added as columns."));
}

void MxDBTable::RemoveColumnsWithoutField()
{
    // Runs from the end because Free takes a column out and shifts those behind it. The dataset
    // must have its fields at this point: for a table whose file is missing Create skips this
    // step, or the columns would be lost.
    for (int i = GetCount() - 1; i >= 0; --i) {
        MxDBColumn* column = ColumnAt(i);
        if (!column->GetFieldDef())
            column->Free();
    }
}

// The cached column is let go before the base class tears the node down, so no look-up can answer
// through it meanwhile.
void MxDBTable::Teardown()
{
    m_lookupColumn = nullptr;
    m_lookupColumnInterface = nullptr;
    MxQueryConnection::Teardown();
}

// --- Access ---------------------------------------------------------------------

MxDBManager* MxDBTable::Database() const
{
    // Null when the parent is not a database manager, so callers test the result before using it.
    return qobject_cast<MxDBManager*>(parent());
}

AMxDBManager* MxDBTable::GetDBManager() const
{
    return Database();
}

// Takes an index from 0 and does not check it. The cast relies on the collection holding only
// columns, the one kind of child that CreateChild makes.
MxDBColumn* MxDBTable::ColumnAt(int index) const
{
    return static_cast<MxDBColumn*>(GetItem(index));
}

bool MxDBTable::IsFieldVisible(int fieldNo) const
{
    // The number is reduced to 0 to 31, and adding 32 before the second remainder keeps negative
    // numbers in that range too. Field 1 uses bit 1, field 32 uses bit 0 and field 33 uses bit 1
    // again.
    const qint64 bit = qint64(1) << (((fieldNo % 32) + 32) % 32);
    return (m_visibleColumnsMask & bit) != 0;
}

IMxDBColumn* MxDBTable::ColumnInterfaceAt(int index) const
{
    return ColumnAt(index);
}

// For callers that must have a column: a number outside 1 to the column count throws, where
// GetColumnByFieldNo answers null.
MxDBColumn* MxDBTable::CheckedColumn(int fieldNo) const
{
    if (fieldNo < 1 || fieldNo > GetCount())
        throw MxException(QStringLiteral("Field number %1 is out of range").arg(fieldNo));
    return ColumnAt(fieldNo - 1);
}

// Ignores case and returns the first match, so field names that differ only in case count as the
// same field.
IMxDBColumn* MxDBTable::FindColumn(const QString& fieldName) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (ColumnAt(i)->GetFieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return ColumnAt(i);
    }
    return nullptr;
}

IMxDBColumn* MxDBTable::FindColumnByCaption(const QString& caption) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (ColumnAt(i)->GetCaption().compare(caption, Qt::CaseInsensitive) == 0)
            return ColumnAt(i);
    }
    return nullptr;
}

bool MxDBTable::IsCaptionUnique(const QString& caption) const
{
    return FindColumnByCaption(caption) == nullptr;
}

// An id that belongs to something other than a column gives null through the cast, just as an
// unknown id does.
IMxDBColumn* MxDBTable::GetColumnById(int id) const
{
    return qobject_cast<MxDBColumn*>(FindById(id));
}

IMxDBColumn* MxDBTable::GetColumnByFieldNo(int fieldNo) const
{
    if (fieldNo < 1 || fieldNo > GetCount())
        return nullptr;
    return ColumnAt(fieldNo - 1);
}

int MxDBTable::GetColumnIdAt(int index) const
{
    return ColumnAt(index)->GetId();
}

// Answers the position counted from 1, so 0 is free to mean "no such column": a column at index 2
// gives 3.
int MxDBTable::FieldNoOfColumnId(int id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (ColumnAt(i)->GetId() == id)
            return i + 1;
    }
    return 0;
}

int MxDBTable::PredefinedFieldNo(int code)
{
    // The map is filled by ResolveColumnLinks, and only for the first table of the database. A
    // code outside the map answers -1, the same as a code whose field the table lacks.
    if (code < 0 || code >= m_predefinedFieldMap.GetCount())
        return -1;
    return m_predefinedFieldMap.GetValue(code);
}

IMxDBColumn* MxDBTable::GetPredefinedColumn(int code)
{
    // Relies on GetColumnByFieldNo turning the -1 of an unknown code into null.
    return GetColumnByFieldNo(PredefinedFieldNo(code));
}

bool MxDBTable::HasKey() const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (ColumnAt(i)->GetIsKey())
            return true;
    }
    return false;
}

IMxDBColumn* MxDBTable::GetLookupColumn() const
{
    // The object pointer tells whether the column still exists; the interface pointer alone could
    // outlast it, so it is handed out only while the other is set.
    return m_lookupColumn ? m_lookupColumnInterface : nullptr;
}

// Each of the three setters marks the whole cache valid, so text, key and column have to be set
// together, as Lookup does after a hit.
void MxDBTable::SetLookupKey(const QString& key)
{
    m_lookupKey = key;
    m_lookupValid = true;
}

void MxDBTable::SetLookupText(const QString& text)
{
    m_lookupText = text;
    m_lookupValid = true;
}

void MxDBTable::SetLookupColumn(IMxDBColumn* column)
{
    m_lookupColumn = dynamic_cast<QObject*>(column);
    m_lookupColumnInterface = column;
    m_lookupValid = true;
}

// Runs on both change signals of the dataset and whenever the table is bound to another file,
// since the text kept here may no longer match the records.
void MxDBTable::ClearLookupCache()
{
    m_lookupKey.clear();
    m_lookupText.clear();
    m_lookupColumn = nullptr;
    m_lookupColumnInterface = nullptr;
    m_lookupValid = false;
}

bool MxDBTable::IsNotApplicable(int fieldNo)
{
    Q_UNUSED(fieldNo);
    return false;
}

bool MxDBTable::IsEmptyValue(int fieldNo, const QVariant& value)
{
    Q_UNUSED(fieldNo);
    // Blanks alone count as empty, and so does a null value, whose text is empty.
    return value.toString().trimmed().isEmpty();
}

// A column that points back into its own table counts as well, so a table can be reported as
// referencing itself.
bool MxDBTable::IsReferencing(IMxDBTable* table) const
{
    for (int i = 0; i < GetCount(); ++i) {
        IMxDBColumn* relation = ColumnAt(i)->GetRelationColumn();
        if (relation && relation->GetTable() == table)
            return true;
    }
    return false;
}

// --- Files ------------------------------------------------------------------------

QString MxDBTable::MissingFileText() const
{
    // Both texts name the stored path and the current caption, so they are only complete once the
    // caption has been read; Open waits for that before using them.
    if (m_fileOutside)
        return QStringLiteral("The table file '") + m_fileName + QStringLiteral("' of table '") + GetCaption() +
               QStringLiteral("' lies outside the project's folder and is not opened. Its columns are "
                              "kept; the table has no records until its file is in the project's folder.");
    return QStringLiteral("The table file '") + m_fileName + QStringLiteral("' of table '") +
           GetCaption() +
           QStringLiteral("' was not found. Its columns are kept; the table has no records until "
                          "the file is found.");
}

void MxDBTable::CheckRecordsWritable() const
{
    if (m_fileMissing)
        throw MxException(MissingFileText());
}

void MxDBTable::SetFileName(const QString& name)
{
    // Binding the same name again does nothing at all: the file is neither closed nor reopened.
    if (name == m_fileName)
        return;
    const bool wasActive = m_dataset->Active();
    // Closing forgets the fields; a new file is made with them.
    const QList<TFieldDef> fields = m_dataset->FieldDefs();
    const QString oldName = m_fileName;
    const bool oldMissing = m_fileMissing;
    if (wasActive)
        m_dataset->Close();
    m_fileName = name;
    m_dataset->FileName = name;
    // Cleared before the attempt because the new name may well be good; the handler below puts the
    // old state back when it is not.
    m_fileMissing = false;
    m_heldBy.clear();
    m_dataset->SetClosedReason(QString());
    ClearLookupCache();
    try {
        if (!QFileInfo::exists(name)) {
            if (wasActive) {
                // The old table's fields are carried over, but not its records: the new file
                // starts with the same structure and no data. If the dataset was closed, the
                // definitions already set in it are used, as Create does for a new table.
                m_dataset->ClearFieldDefs();
                for (const TFieldDef& field : fields)
                    m_dataset->AddFieldDef(field.Name, field.DataType, field.Size, field.Precision,
                                           field.InternalCalc);
            }
            m_dataset->CreateTable();
        } else if (wasActive) {
            m_dataset->Open();
        }
    } catch (...) {
        // A file that cannot be opened or made leaves the table on its old
        // file, open as it was.
        if (m_dataset->Active())
            m_dataset->Close();
        // The old name has to be back in the dataset before it is reopened, or the reopening would
        // go to the file that has just failed.
        m_fileName = oldName;
        m_dataset->FileName = oldName;
        m_fileMissing = oldMissing;
        if (wasActive)
            m_dataset->Open();
        throw;
    }
}

void MxDBTable::SetVisibleColumnsMask(qint64 mask)
{
    // Only stored here; IsFieldVisible reads it for each field, so the view must be refreshed to
    // show the change.
    m_visibleColumnsMask = mask;
    if (TView* view = GetView())
        view->Refresh();
}

void MxDBTable::BeforeDelete()
{
    MxQueryConnection::BeforeDelete();
    // Closed first, since some platforms refuse to remove a file that is still open.
    m_dataset->Close();
    // A file that was not found, or lies outside the project's folder and was refused, has
    // m_fileMissing set and is left on disk even if it exists by now. The isFile test also keeps a
    // directory of that name from being touched.
    if (!m_fileMissing && QFileInfo(m_fileName).isFile())
        QFile::remove(m_fileName);
}

// --- Masks, links, columns ----------------------------------------------------------

void MxDBTable::RebuildColumnMasks()
{
    // Kept to see below whether any mask really changed, as only then is the dataset given a new
    // grouping.
    const qint64 oldUnit = m_sampleUnitMask;
    const qint64 oldLevel = m_sampleLevelMask;
    const qint64 oldRecord = m_recordLevelMask;
    m_sampleUnitMask = m_sampleLevelMask = m_recordLevelMask = 0;
    // Counting starts at 1, so bit 0 stays unused. With "Rec No" at record level, a second column
    // at level 2 with separator and a third at level 2 without, the record mask is 2, the level
    // mask 4 + 8 = 12 and the unit mask 4.
    int k = 1;
    for (int i = 0; i < GetCount(); ++i) {
        MxDBColumn* column = ColumnAt(i);
        // A column on its way out takes no bit, and those after it move down by one.
        if (column->IsTornDown())
            continue;
        // Stops short of the sign bit of the 64-bit mask; from k = 63 on a column gets no bit and
        // so appears in no mask.
        const qint64 bit = k < 63 ? (qint64(1) << k) : 0;
        if (column->GetSampleLevel() == 2) {
            m_sampleLevelMask |= bit;
            if (column->GetSampleSeparator())
                m_sampleUnitMask |= bit;
        } else {
            m_recordLevelMask |= bit;
        }
        ++k;
    }
    // The masks are up to date by now, and only the dataset's part is skipped: there may be no
    // open dataset yet, and in direct mode Lookup is walking the records and must not be disturbed
    // by a resync.
    if (!m_dataset || !m_dataset->Active() || m_dataset->DirectMode())
        return;
    if (oldUnit != m_sampleUnitMask || oldLevel != m_sampleLevelMask || oldRecord != m_recordLevelMask)
        m_dataset->SetGroupDef(static_cast<std::uint32_t>(m_sampleUnitMask & 0xFFFFFFFF), GetCount());
    // Remembered around Resync so that the current record is the same one afterwards.
    const int recNo = m_dataset->RecNo();
    m_dataset->Resync();
    m_dataset->SetRecNo(recNo);
}

void MxDBTable::ResolveColumnLinks()
{
    for (int i = 0; i < GetCount(); ++i)
        ColumnAt(i)->ResolveLinks();
    // Only the table at index 0 gets the map of predefined fields; it is built anew each time
    // because columns may have moved since.
    MxDBManager* db = Database();
    if (db && db->GetTableCount() > 0 && db->GetTable(0) == this)
        BuildPredefinedFieldMap();
    RebuildColumnMasks();
}

void MxDBTable::BuildPredefinedFieldMap()
{
    m_predefinedFieldMap.Clear();
    for (int code = 0; code <= dfRank; ++code) {
        const QString name = DataFieldName(code);
        // Stays -1 when no column has the field, so every code gets an entry and the index into
        // the map is the code itself. A field at column index 3 is entered as 4.
        int position = -1;
        for (int i = 0; i < GetCount(); ++i) {
            if (ColumnAt(i)->GetFieldName().compare(name, Qt::CaseInsensitive) == 0) {
                position = i + 1;
                break;
            }
        }
        m_predefinedFieldMap.SetValue(code, position);
    }
}

void MxDBTable::ResetDefaultValues()
{
    for (int i = 0; i < GetCount(); ++i) {
        MxDBColumn* column = ColumnAt(i);
        const TFieldDef* def = column->GetFieldDef();
        if (!def)
            continue;
        // Text fields and others that are neither numeric nor date or time keep the default they
        // have. Time is tested before the general date or time case so that it gets a time text
        // and not a date.
        if (IsNumericFieldType(def->DataType))
            column->SetDefaultValue(QStringLiteral("0"));
        else if (def->DataType == ftTime)
            // The time of that date-time value: a time field reads no date.
            column->SetDefaultValue(LongTimeText(kYearOneDate));
        else if (IsDateOrTimeFieldType(def->DataType))
            column->SetDefaultValue(ShortDateText(kYearOneDate));
    }
}

void MxDBTable::RefreshColumns()
{
    RebuildColumnMasks();
    if (TView* view = GetView())
        view->Refresh();
    // Event handlers are hooked only for columns that have a field; with the file closed or
    // missing there may be none.
    for (int i = 0; i < GetCount(); ++i) {
        MxDBColumn* column = ColumnAt(i);
        if (column->GetField())
            column->HookFieldEvents();
    }
}

void MxDBTable::DatasetOpened()
{
    for (int i = 0; i < GetCount(); ++i)
        ColumnAt(i)->SetField(0);
    RefreshColumns();
}

// --- Keys and look-ups ----------------------------------------------------------------

QString MxDBTable::KeyText(bool firstOnly)
{
    // Reads the record the dataset currently stands on. With key columns showing 12 and A the
    // result is "12,A", or just "12" when only the first is wanted; a table without keys gives an
    // empty text.
    QStringList texts;
    for (int i = 0; i < GetCount(); ++i) {
        MxDBColumn* column = ColumnAt(i);
        if (!column->GetIsKey())
            continue;
        texts.append(column->GetEditText());
        if (firstOnly)
            break;
    }
    return texts.join(QLatin1Char(','));
}

// Builds the other side of KeyText: the same comma-joined form, in this table's column order. The
// columns that refer to a table must therefore stand in the order of that table's key columns for
// the texts to be equal.
QString MxDBTable::ForeignKeyText(IMxDBTable* table)
{
    if (!table)
        return QString();
    QStringList texts;
    for (int i = 0; i < GetCount(); ++i) {
        MxDBColumn* column = ColumnAt(i);
        IMxDBColumn* relation = column->GetRelationColumn();
        if (relation && relation->GetTable() == table)
            texts.append(column->GetEditText());
    }
    return texts.join(QLatin1Char(','));
}

int MxDBTable::Lookup(const QString& key, IMxDBColumn* resultColumn, QString& text)
{
    // A cached column that was destroyed since answers nothing.
    const bool cachedColumnAlive = !m_lookupColumnInterface || m_lookupColumn;
    // The result column is part of the match, since the same key gives a different text for
    // another column.
    if (m_lookupValid && cachedColumnAlive && key == m_lookupKey &&
        resultColumn == m_lookupColumnInterface) {
        text = m_lookupText;
        return 1;
    }
    // A closed table, such as one whose file is missing, answers as if the key were not there.
    if (!m_dataset->Active())
        return -1;
    // A key without a comma is compared with the first key column alone: "7" finds the first
    // record whose first key is 7, whatever its other keys hold.
    const bool firstOnly = !key.contains(QLatin1Char(','));
    const bool wasDirect = m_dataset->DirectMode();
    int answer = -1;
    // Collected apart from the caller's text, which is thus left as it was when nothing is found.
    QString found = text;
    m_dataset->SetDirectMode(true);
    try {
        for (m_dataset->DirectFirst(); !m_dataset->DirectEof(); m_dataset->DirectNext()) {
            if (KeyText(firstOnly) != key)
                continue;
            // The cursor counts from 0 and the answer from 1, so a match at cursor 4 gives 5.
            answer = static_cast<int>(m_dataset->DirectCursor()) + 1;
            if (resultColumn)
                found = resultColumn->GetEditText();
            break;
        }
    } catch (...) {
        // The earlier mode is put back even on failure, and may itself have been direct when the
        // caller was already walking the records.
        m_dataset->SetDirectMode(wasDirect);
        throw;
    }
    m_dataset->SetDirectMode(wasDirect);
    // Only hits are remembered; a key that is not found is searched for again each time, through
    // all records.
    if (answer > 0) {
        text = found;
        SetLookupText(text);
        SetLookupKey(key);
        SetLookupColumn(resultColumn);
    }
    return answer;
}

int MxDBTable::LookupRecNo(const QString& key)
{
    QString text;
    return Lookup(key, nullptr, text);
}

int MxDBTable::LookupByField(const QString& ignored, IMxDBColumn* resultColumn,
                             IMxDBColumn* keyColumn, QString& text)
{
    Q_UNUSED(ignored);
    // The key is whatever keyColumn shows in its own current record; without a column the search
    // runs for an empty key.
    return Lookup(keyColumn ? keyColumn->GetEditText() : QString(), resultColumn, text);
}

int MxDBTable::LookupForeignKey(IMxDBTable* table, IMxDBColumn* resultColumn, QString& text)
{
    // Passing this table asks the other one for its columns that refer here, and their texts form
    // the key searched for in this table's own records.
    return Lookup(table ? table->ForeignKeyText(this) : QString(), resultColumn, text);
}

int MxDBTable::LookupForeignRecNo(IMxDBTable* table)
{
    return LookupRecNo(table ? table->ForeignKeyText(this) : QString());
}

IMxDBColumn* MxDBTable::GetRelationColumn(int fieldNo)
{
    // Numbers below 1 quietly have no relation, while a number past the last column throws in
    // CheckedColumn.
    if (fieldNo < 1)
        return nullptr;
    return CheckedColumn(fieldNo)->GetRelationColumn();
}

bool MxDBTable::IsForeignKeyDefined(int fieldNo)
{
    IMxDBColumn* relation = GetRelationColumn(fieldNo);
    if (!relation)
        return false;
    // Only -1 means that the code is absent from the related table; any other answer counts as
    // defined.
    return relation->GetTable()->LookupForeignRecNo(this) != -1;
}

void MxDBTable::GetRelationText(int fieldNo, QString& text)
{
    // Emptied first, so that no relation, no alias column or an unknown code all leave an empty
    // text and not the previous one.
    text.clear();
    IMxDBColumn* relation = GetRelationColumn(fieldNo);
    if (!relation)
        return;
    if (IMxDBColumn* alias = relation->GetAliasColumn())
        relation->GetTable()->LookupForeignKey(this, alias, text);
}

// --- Entry support ----------------------------------------------------------------------

QString MxDBTable::GetFieldFormatText(int fieldNo)
{
    MxDBColumn* column = CheckedColumn(fieldNo);
    const TFieldDef* def = column->GetFieldDef();
    if (!def)
        return QString();
    // The order decides the answer: a calculated field is reported as such whatever its type, and
    // date and time fields show the locale's pattern even when they refer to another table.
    if (def->InternalCalc)
        return QStringLiteral("Calculated");
    if (def->DataType == ftDate)
        return PaddedShortDateFormat();
    if (def->DataType == ftTime)
        return LocaleSettings::current().shortTimeFormat;
    QString type = column->FieldTypeName(def->DataType);
    if (def->DataType == ftString)
        type += QStringLiteral("->") + QString::number(def->Size);
    // For a related text field of size 24 the result is "Code (", the type name, "->24" and ")".
    if (GetRelationColumn(fieldNo))
        return QStringLiteral("Code (") + type + QLatin1Char(')');
    return type;
}

bool MxDBTable::ValidateFieldValue(int fieldNo, const QString& text, const QStringList& values,
                                   QString& info, bool& accept)
{
    Q_UNUSED(text);
    info.clear();
    accept = true;
    MxDBColumn* column = CheckedColumn(fieldNo);
    // With Info/validation off nothing is explained or checked.
    if (!InfoValidationOn(this))
        return true;
    if (column->IsCalculated()) {
        info = column->GetExpression();
        return true;
    }
    IMxDBColumn* relation = column->GetRelationColumn();
    if (!relation)
        return true;
    IMxDBTable* relatedTable = relation->GetTable();
    QStringList keys;
    // The list holds the "Rec No" value at 0 and then one value for each column that is not
    // calculated. For "Rec No", A, a calculated column and B, the value of A is at 1 and that of B
    // at 2.
    int valueIndex = 0;
    for (int i = 0; i < GetCount(); ++i) {
        MxDBColumn* c = ColumnAt(i);
        if (i >= 1 && !c->IsCalculated())
            ++valueIndex;
        const int index = i == 0 ? 0 : valueIndex;
        IMxDBColumn* r = c->GetRelationColumn();
        // All columns that refer to the same table are gathered, so a key of several parts is
        // looked up whole even though only one field is being checked. A list that is too short
        // yields empty texts.
        if (r && r->GetTable() == relatedTable)
            keys.append(values.value(index));
    }
    // Without an alias column the related key column itself supplies the text to show.
    IMxDBColumn* result = relation->GetAliasColumn();
    if (!result)
        result = relation;
    // On success the look-up has already written the related text into info. On failure the return
    // value alone carries the refusal, as accept stays true.
    if (relatedTable->Lookup(keys.join(QLatin1Char(',')), result, info) == -1) {
        info = QStringLiteral("Not defined");
        return false;
    }
    return true;
}

void MxDBTable::IsValidFieldChar(int fieldNo, QChar& key)
{
    // Backspace passes for every field type, before the column is even looked up.
    if (key == QChar(8))
        return;
    MxDBColumn* column = CheckedColumn(fieldNo);
    const TFieldDef* def = column->GetFieldDef();
    if (!def)
        return;
    const LocaleSettings& locale = LocaleSettings::current();
    bool accepted = true;
    switch (def->DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord: accepted = key.isDigit() || key == u'+' || key == u'-'; break;
    case ftFloat:
    case ftCurrency:
        // The key may be replaced here, so this has to come before the comparison with the
        // locale's decimal separator. The letter e is let through for numbers such as 1e5.
        key = DecimalKey(key);
        accepted = key.isDigit() || key == u'+' || key == u'-' || key == u'e' || key == u'E' ||
                   key == locale.decimalSeparator;
        break;
    case ftDate: accepted = key.isDigit() || key == locale.dateSeparator; break;
    case ftTime: {
        // A 12-hour time ends in its AM/PM marker ("10:45 PM").
        const QString marker = locale.locale.amText() + locale.locale.pmText() + QStringLiteral("AMPM");
        accepted = key.isDigit() || key == locale.timeSeparator || key == u' ' ||
                   (key.isLetter() && marker.contains(key, Qt::CaseInsensitive));
        break;
    }
    default: break;
    }
    // A null character tells the caller that the key was refused. Single keys are judged, not the
    // text they build up, so "+-" gets through.
    if (!accepted)
        key = QChar(0);
}

// --- Query connection ----------------------------------------------------------------

IMxQueryManager* MxDBTable::GetQueryManager() const
{
    MxDBManager* db = Database();
    return db ? db->GetQueryManager() : nullptr;
}

bool MxDBTable::CanConnectQuery(IMxQuery* query) const
{
    // The cast makes both sides pointers to the same base: a class with several bases has a
    // different address for each.
    return query && query->GetTable() == static_cast<const IMxDBTable*>(this);
}

// --- Node --------------------------------------------------------------------------

int MxDBTable::GetImageIndex() const
{
    const bool connected = GetQuery() != nullptr;
    // Four pictures: 21 and 22 for a table with a key, 23 and 24 for one without, the higher of
    // each pair while a query is connected.
    if (HasKey())
        return connected ? 22 : 21;
    return connected ? 24 : 23;
}

QString MxDBTable::GetIconResName() const
{
    if (!HasKey())
        return QStringLiteral("DataSourceIcon");
    return GetQuery() ? QStringLiteral("TableConIcon") : QStringLiteral("TableIcon");
}

IVisibleNodeComponent* MxDBTable::GetTreeParent() const
{
    MxDBManager* db = Database();
    return db ? dynamic_cast<IVisibleNodeComponent*>(db->GetQueryManager()) : nullptr;
}

void MxDBTable::PropertiesChanged()
{
    MxQueryConnection::PropertiesChanged();
    // A changed property may alter which columns belong to the masks, so they are rebuilt after
    // the base class has reacted.
    RebuildColumnMasks();
}

AVisibleNodeComponentImpl* MxDBTable::CreateChild(const XmlElement& element)
{
    // Other child elements, such as the sort order and the import settings, are read by Open
    // itself and make no node.
    if (element.tag() != QLatin1String("DBColumn"))
        return nullptr;
    return MxDBColumn::Make(this, &element, TColumnDefinition{});
}

// --- XML -------------------------------------------------------------------------

void MxDBTable::Open(const XmlElement& node)
{
    if (node.hasAttribute(QStringLiteral("VisibleColumnsMask")))
        SetVisibleColumnsMask(XmlTextToInt(node.attribute(QStringLiteral("VisibleColumnsMask"))));
    const QString stored = XmlReadAttrDef(node, QStringLiteral("File"), QString());
    m_deletable = XmlReadBoolDef(node, QStringLiteral("del"), m_deletable);
    // A project moved together with its table files finds them.  Only files
    // in the project's folder are opened: a received project naming a file
    // elsewhere (an absolute path, "..", a link out) must not make opening
    // rewrite it.
    AMxProject* project = Database() ? Database()->GetProject() : nullptr;
    // A project open for writing in another program is only read here.
    if (auto* own = dynamic_cast<MxProject*>(project))
        m_dataset->ReadOnly = own->IsReadOnly();
    const QString projectFile = project ? project->GetProjectFileName() : QString();
    // A relative name is the project's own file, whatever folder the
    // program was started in: checked and opened as the same file.
    QString name = ResolveNamedPath(stored, projectFile);
    // A project without a file name has no folder to compare with, and an empty folder makes the
    // check below accept any path.
    const QString folder = projectFile.isEmpty() ? QString() : QFileInfo(projectFile).absolutePath();
    const auto inside = [&](const QString& path) { return folder.isEmpty() || IsInsideFolder(path, folder); };
    m_fileOutside = false;
    if (!QFileInfo::exists(name) || !inside(name)) {
        // Tried when the stored path is absent or lies outside: "D:\old\Plots.dat" is looked for
        // as "Plots.dat" next to the project file. Only when that fails too, and the stored file
        // does exist, is the user asked about using it.
        const QString beside = QDir(folder).filePath(StoredFileNamePart(stored));
        if (!stored.isEmpty() && QFileInfo::exists(beside) && inside(beside))
            name = beside;
        else if (QFileInfo::exists(name))
            m_fileOutside = !(Database() && Database()->AllowOutsideFile(name));
    }
    LeftoverFiles leftovers;
    m_heldBy.clear();
    if (QFileInfo::exists(name) && !m_fileOutside) {
        SetFileName(name);
        // What a rewrite killed half-way left beside the table is cleared
        // by the program that holds the table, and by no other: a table
        // another program holds (another project naming its file) is that
        // program's to write, and only read here.
        if (m_dataset->HoldFile()) {
            // Must happen between taking hold of the file and opening the dataset: undoing an
            // interrupted change restores the table file, and records read earlier would be those
            // of the half-done state.
            leftovers = RecoverLeftovers(m_dataset->FileHold());
        } else {
            m_heldBy = m_dataset->FileHold().Holder();
            // Set before Open, so that the dataset never gets the file for writing while the other
            // program has it.
            m_dataset->ReadOnly = true;
        }
        m_dataset->Open();
    } else {
        // Found nowhere: the columns stay, no file is made, the stored path
        // is written back, and changes to records are refused.
        m_fileName = stored;
        // Assigned directly and not through SetFileName, which would create the absent file.
        m_dataset->FileName = stored;
        m_fileMissing = true;
    }
    // The record that was current is current again; the text is kept for
    // a save while the file stays closed.
    if (node.hasAttribute(QStringLiteral("RecNo"))) {
        m_storedRecNo = node.attribute(QStringLiteral("RecNo"));
        const qint64 recNo = XmlTextToInt(*m_storedRecNo);
        // A number outside 1 to the record count, as when the file has lost records since the
        // save, is ignored and the dataset stays where it opened.
        if (m_dataset->Active() && recNo >= 1 && recNo <= m_dataset->RecordCount())
            m_dataset->SetRecNo(static_cast<int>(recNo));
    }
    // The settings of the view and of data entry.
    if (const XmlElement* sort = node.firstChild(QStringLiteral("SortHierarchy")))
        m_sortHierarchy.Open(*sort);
    m_entriesMask = XmlReadIntDef(node, QStringLiteral("Entries"), 262142);
    if (const XmlElement* punch = node.firstChild(QStringLiteral("PunchOrder")))
        m_punchOrder.Open(*punch);
    if (const XmlElement* import = node.firstChild(kTextImportTag)) {
        m_textImport->SetTable(this);
        m_textImport->Open(*import);
        // Create needs the element again after the columns are final, so a copy is kept that does
        // not depend on the document being read.
        m_readTextImport = import->clone();
    }
    MxQueryConnection::Open(node);
    // Told once the caption is read, in one box for all tables: an import
    // undone is no less news than a table that did not open.
    QStringList told;
    if (!m_heldBy.isEmpty())
        told << QStringLiteral("The table file ") + m_fileName + QStringLiteral(" of table '") + GetCaption() +
                    QStringLiteral("' is open for writing by ") + m_heldBy +
                    QStringLiteral(". The table was opened read-only: nothing typed into it is stored.");
    // At most one of the two notices applies, while the stray files below are reported in
    // addition, one message each.
    if (leftovers.undone == LeftoverFiles::Undone::Import)
        told << QStringLiteral("The import into table '") + GetCaption() +
                    QStringLiteral("' was interrupted and has been undone: the table is as it was before "
                                   "the import.");
    else if (leftovers.undone == LeftoverFiles::Undone::Change)
        told << QStringLiteral("A change to table '") + GetCaption() +
                    QStringLiteral("' was interrupted and has been undone: the table is as it was before the "
                                   "change.");
    for (const QString& stray : leftovers.strays)
        told << QStringLiteral("The file '") + stray + QStringLiteral("' beside the table file of table '") +
                    GetCaption() +
                    QStringLiteral("' belongs to no import into this table and was left as it is.");
    for (const QString& text : told) {
        if (MxDBManager* database = Database())
            database->ReportUnopenedTable(text);
        else
            ShowWarning(text);
    }
    if (m_fileMissing) {
        // Set only now because the text contains the caption, which the base class has just read.
        // The dataset keeps it as the reason for being closed.
        m_dataset->SetClosedReason(MissingFileText());
        if (MxDBManager* database = Database())
            database->ReportUnopenedTable(MissingFileText());
        else
            ShowWarning(MissingFileText());
    }
}

void MxDBTable::Save(XmlElement& node)
{
    // Records are written before the element is filled in; a closed dataset has nothing to write,
    // and its file is not created by saving the project.
    if (m_dataset->Active())
        m_dataset->Save();
    node.setAttribute(QStringLiteral("File"), m_fileName);
    node.setBoolAttribute(QStringLiteral("del"), m_deletable);
    if (m_dataset->Active())
        node.setIntAttribute(QStringLiteral("RecNo"), m_dataset->RecNo());
    else if (m_storedRecNo)
        node.setAttribute(QStringLiteral("RecNo"), *m_storedRecNo);
    node.setIntAttribute(QStringLiteral("VisibleColumnsMask"), m_visibleColumnsMask);
    m_sortHierarchy.Save(node.appendChild(QStringLiteral("SortHierarchy")));
    node.setIntAttribute(QStringLiteral("Entries"), m_entriesMask);
    m_punchOrder.Save(node.appendChild(QStringLiteral("PunchOrder")));
    // The settings are tied to this table again before they are written, as is done before they
    // are read.
    m_textImport->SetTable(this);
    m_textImport->Save(node.appendChild(kTextImportTag));
    MxQueryConnection::Save(node);
}
