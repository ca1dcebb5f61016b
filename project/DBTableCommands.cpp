// The commands of a table: what its popup offers, when each is enabled and
// what it does (sorting, inserting a column, the text import, exporting
// through a temporary query, building an Id table's keys, moving through
// the records the query selects).

#include <exception>
#include <memory>

#include <QSet>
#include <QTimer>

#include "core/base/BusyCursor.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/base/StatusDisplay.h"
#include "core/base/WalkState.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/View.h"
#include "core/text/Vocabulary.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/SortInfo.h"
#include "project/TableViewRules.h"
#include "queries/DataSpooler.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"
#include "queries/WalkUi.h"
#include "core/base/ProcessHooks.h"

namespace {

// The hook is a function-local static built on the first call, so SetViewFactory may run before
// anything has asked for a view. The function returns a reference: the setter assigns through it
// and CreateView reads the same object.
MxDBTable::ViewFactory& ViewFactoryHook()
{
    static ProcessHook<MxDBTable::ViewFactory> factory;
    return *factory;
}

// Shows a progress text on the window of the table's project, when there
// is one.
class TableStatus
{
public:
    explicit TableStatus(const IMxDBTable* table) : m_status(StatusDisplayOf(table)) {}
    void Show(const QString& text) const
    {
        if (m_status)
            m_status->SetStatusText(text);
    }

private:
    // Null when StatusDisplayOf finds no display, and Show then does nothing. The pointer is
    // borrowed: this class never deletes it.
    IStatusDisplay* m_status;
};

// Records need a table file with records.
bool HasRecords(KIVBinaryDataSet* dataset)
{
    // The order of the tests matters: a null or closed dataset is ruled out before its record
    // count is asked for.
    return dataset && dataset->Active() && dataset->RecordCount() > 0;
}

}  // namespace

// --- View and hooks ------------------------------------------------------------------

void MxDBTable::SetViewFactory(ViewFactory factory)
{
    ViewFactoryHook() = std::move(factory);
}

// Gives null until a factory has been set, so a table can exist without a view.
TView* MxDBTable::CreateView()
{
    return ViewFactoryHook() ? ViewFactoryHook()(*this) : nullptr;
}

// One set of page callbacks shared by the tables. An empty callback means that its page is not
// installed. Both the update and the execute side test for that, so a new command with a page
// needs the test in both places.
TTableDialogs& MxDBTable::Dialogs()
{
    static ProcessHook<TTableDialogs> dialogs;
    return *dialogs;
}

// A cast across interfaces: null without a view, and also when the view does not implement
// ITableView. Callers have to test the result.
ITableView* MxDBTable::TableView() const
{
    return dynamic_cast<ITableView*>(GetView());
}

void MxDBTable::ShowDataEntry()
{
    if (!Dialogs().DataEntry)
        return;
    // The guard is a named local so that it lasts for the whole DataEntry call; it ends when the
    // page returns or throws.
    ScopedMarkRedCodeOff markRedCode(ProjectPropertiesOf(this));
    Dialogs().DataEntry(*this);
}

// --- Popup -----------------------------------------------------------------------------

void MxDBTable::GetActionIds(QList<int>& ids)
{
    QList<int> own{CommandId::FindPopup,      CommandId::ImportPopup,    CommandId::Sort,
                   CommandId::TableDeleteRecords, CommandId::GotoRecord, CommandId::FirstMatch,
                   CommandId::PreviousMatch,  CommandId::NextMatch,      CommandId::LastMatch,
                   CommandId::AppendRecords,  CommandId::InsertRecord,   CommandId::TableInsertColumn,
                   CommandId::ResetFont};
    // The keys popup depends on the database reporting this table as referenced. Its list of
    // referencing tables is filled later, in UpdateTableCommand.
    MxDBManager* db = Database();
    if (db && db->IsTableReferenced(this))
        own.append(CommandId::BuildKeysFromTablePopup);
    // The table's own commands go in front of the ids already gathered, and the query connection
    // then receives the combined list.
    ids = own + ids;
    MxQueryConnection::GetActionIds(ids);
}

// --- Update ---------------------------------------------------------------------------

void MxDBTable::QueueResolveColumnLinks()
{
    // Several updates that arrive before the event loop runs again share one pending call.
    if (m_resolveQueued)
        return;
    m_resolveQueued = true;
    // A zero timer fires after the current work has returned to the event loop. With the table as
    // context object, Qt drops the call if the table is destroyed first. The flag is cleared ahead
    // of the early returns, otherwise no later resolve could be queued.
    QTimer::singleShot(0, this, [this] {
        m_resolveQueued = false;
        MxDBManager* db = Database();
        if (IsTornDown() || !db)
            return;
        // A column count is never -1, so storing it makes the comparison in Update find a
        // difference next time and queue another attempt.
        if (!db->LinksResolvable()) {
            // A project is being read: a later update asks again.
            if (AMxProjectProperties* properties = ProjectPropertiesOf(this))
                properties->SetChangedTableId(-1);
            return;
        }
        Guarded([this] { ResolveColumnLinks(); });
    });
}

void MxDBTable::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    MxDBManager* db = Database();
    AMxProjectProperties* properties = ProjectPropertiesOf(this);
    // The stored "changed table id" is compared with this table's column count, so a change in the
    // count triggers the resolve. With 5 stored and 6 columns, 6 is stored and a resolve is
    // queued; the next update finds 6 equal to 6 and queues nothing. Storing the count first is
    // what stops repeated updates from asking again.
    if (GetSampleUnitMask() != 0 && properties && db && db->LinksResolvable() &&
        properties->GetChangedTableId() != GetCount()) {
        properties->SetChangedTableId(GetCount());
        QueueResolveColumnLinks();
    }
    if (!Handled)
        UpdateTableCommand(action, Handled);
    MxQueryConnection::Update(action, Handled, ToChildren);
}

// Sets the enabled state of the table's commands and fills the two dynamic lists. For a command
// that is not listed here Handled stays false, and the query connection gets its turn with it in
// Update.
void MxDBTable::UpdateTableCommand(MxDataAction& action, bool& Handled)
{
    const TTableDialogs& dialogs = Dialogs();
    const bool records = HasRecords(m_dataset);
    // A command whose page is not installed stays unhandled (disabled).
    auto enable = [&](bool installed, bool enabled) {
        if (!installed)
            return;
        action.SetEnabled(enabled);
        Handled = true;
    };
    switch (action.Id()) {
    case CommandId::Print: enable(static_cast<bool>(dialogs.PrintRecords), records); return;
    case CommandId::Sort: enable(static_cast<bool>(dialogs.SortPage), records); return;
    case CommandId::Export: enable(true, records); return;
    case CommandId::FindRecords:
    case CommandId::FindAndDelete:
    case CommandId::FindAndReplace: enable(static_cast<bool>(dialogs.FindRecords), records); return;
    case CommandId::FindAndExport: enable(MxQueryManager::HasRecordsExport(), records); return;
    case CommandId::TableDeleteRecords:
        enable(static_cast<bool>(dialogs.DeleteTableRecords), records);
        return;
    case CommandId::GotoRecord: enable(static_cast<bool>(dialogs.GotoRecord), records); return;
    // Moving between matches depends on a query being attached, not on the table having records.
    case CommandId::NextMatch:
        action.SetCaption(QStringLiteral("&Next"));
        enable(true, GetQuery() != nullptr);
        return;
    case CommandId::PreviousMatch:
    case CommandId::FirstMatch:
    case CommandId::LastMatch: enable(true, GetQuery() != nullptr); return;
    case CommandId::InsertRecord: enable(static_cast<bool>(dialogs.InsertRecord), true); return;
    case CommandId::AppendRecords: enable(static_cast<bool>(dialogs.DataEntry), true); return;
    case CommandId::TableInsertColumn: enable(static_cast<bool>(dialogs.AddColumnPage), true); return;
    case CommandId::ResetFont: enable(true, true); return;
    case CommandId::ImportList:
        if (!dialogs.TextImport)
            return;
        // The single item gets index 0, the index that ImportText takes as the import itself.
        action.AddDynamicItem(ImportSourceName(0));
        enable(true, true);
        return;
    case CommandId::BuildKeysFromTableList:
        // Lists the other tables that reference this one. The item carries the table as a QObject
        // pointer in its data, and ExecuteTableCommand casts it back from there, so the two casts
        // must stay in step.
        if (MxDBManager* db = Database()) {
            for (int i = 0; i < db->GetTableCount(); ++i) {
                MxDBTable* other = db->TableAt(i);
                if (other != this && other->IsReferencing(this))
                    action.AddDynamicItem(other->GetCaption(), other->GetImageIndex(), false,
                                          QVariant::fromValue(static_cast<QObject*>(other)));
            }
        }
        // Enabled even when no table was listed; executing without a valid item then does nothing.
        enable(true, true);
        return;
    default: return;
    }
}

// --- Execute --------------------------------------------------------------------------

void MxDBTable::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    // The import is tried first, then the table's other commands, and the query connection comes
    // last. It sees Handled already set when one of the earlier steps took the command.
    if (!Handled && action.Id() == CommandId::ImportList && Dialogs().TextImport) {
        Handled = true;
        // Item 0 is the whole command: the query connection does not follow.
        if (!ImportText(action.DynamicIndex()))
            return;
    }
    if (!Handled)
        ExecuteTableCommand(action, Handled);
    MxQueryConnection::Execute(action, Handled, ToChildren);
}

// Handled is set before the command runs, so a command that throws, or that the user cancels in
// its page, still counts as taken. A command without its page leaves Handled as it was.
void MxDBTable::ExecuteTableCommand(MxDataAction& action, bool& Handled)
{
    const TTableDialogs& dialogs = Dialogs();
    // Runs the command when its page is installed, marking it handled.
    auto run = [&](bool installed, const auto& command) {
        if (!installed)
            return;
        Handled = true;
        command();
    };
    switch (action.Id()) {
    case CommandId::Sort: run(static_cast<bool>(dialogs.SortPage), [&] { SortTable(); }); return;
    // Export has no action of its own: only claimed.
    case CommandId::Export: Handled = true; return;
    case CommandId::GotoRecord:
        run(static_cast<bool>(dialogs.GotoRecord), [&] { dialogs.GotoRecord(*this); });
        return;
    case CommandId::NextMatch: run(true, [&] { m_spooler->FindNext(); }); return;
    case CommandId::PreviousMatch: run(true, [&] { m_spooler->FindPrior(); }); return;
    case CommandId::FirstMatch: run(true, [&] { m_spooler->FindFirst(); }); return;
    case CommandId::LastMatch: run(true, [&] { m_spooler->FindLast(); }); return;
    case CommandId::FindRecords:
        run(static_cast<bool>(dialogs.FindRecords), [&] { dialogs.FindRecords(*this, TFindOperation::None); });
        return;
    case CommandId::FindAndDelete:
        run(static_cast<bool>(dialogs.FindRecords), [&] { dialogs.FindRecords(*this, TFindOperation::Delete); });
        return;
    case CommandId::FindAndReplace:
        run(static_cast<bool>(dialogs.FindRecords), [&] { dialogs.FindRecords(*this, TFindOperation::Replace); });
        return;
    case CommandId::FindAndExport:
        run(MxQueryManager::HasRecordsExport(), [&] { ExportThroughTemporaryQuery(); });
        return;
    case CommandId::InsertRecord:
        run(static_cast<bool>(dialogs.InsertRecord), [&] { dialogs.InsertRecord(*this); });
        return;
    case CommandId::AppendRecords: run(static_cast<bool>(dialogs.DataEntry), [&] { ShowDataEntry(); }); return;
    case CommandId::ResetFont: run(true, [&] { ResetColumnFonts(); }); return;
    case CommandId::TableInsertColumn: run(static_cast<bool>(dialogs.AddColumnPage), [&] { InsertColumn(); }); return;
    case CommandId::BuildKeysFromTableList:
        run(true, [&] {
            const int index = action.DynamicIndex();
            const auto& items = action.DynamicItems();
            // The dynamic index is checked before it is used as a subscript: a negative or too
            // large one ends the command quietly.
            if (index < 0 || index >= static_cast<int>(items.size()))
                return;
            // The cast gives null when the item's data holds no table, which the next test catches
            // along with the table itself.
            auto* source = qobject_cast<MxDBTable*>(items[static_cast<size_t>(index)].Data.value<QObject*>());
            if (source && source != this)
                BuildPrimaryKeysFromTable(source);
        });
        return;
    case CommandId::TableDeleteRecords:
        run(static_cast<bool>(dialogs.DeleteTableRecords), [&] { dialogs.DeleteTableRecords(*this); });
        return;
    default: return;
    }
}

// --- Sort ------------------------------------------------------------------------------

void MxDBTable::SortTable()
{
    // The page edits this request in place. A false result means that the user did not confirm,
    // and the records stay untouched.
    TSortInfo request(*this);
    if (!Dialogs().SortPage ||
        !Dialogs().SortPage(*this, request, QStringLiteral("Sort records: ") + GetCaption()))
        return;
    SortRecords(request);
}

// Sorts the whole table or the requested range while the window keeps painting. Faults are held
// back until the walk display is closed and the column layout is restored, so those two steps must
// stay ahead of the rethrow.
void MxDBTable::SortRecords(const TSortInfo& request)
{
    CheckRecordsWritable();
    KIVBinaryDataSet* ds = m_dataset;
    ITableView* view = TableView();
    // Record numbers count from 1, so without a range a table of 50 records is sorted from 1 to
    // 50.
    const int from = request.Range ? request.Range->From() : 1;
    const int to = request.Range ? request.Range->To() : static_cast<int>(ds->RecordCount());
    if (view)
        view->SaveColumnLayout();
    // The sort shows its progress with a Cancel button, as a record walk
    // does: the window paints meanwhile and takes no other input, and
    // commands stay disabled.
    const TWalkInProgress inProgress;
    std::unique_ptr<IWalkUi> ui = CreateWalkUi(StatusDisplayOf(this));
    bool cancelled = false;
    // Cancel just sets a flag. The progress callback given to the sort turns it into an EAbort, so
    // the sort is left at a point where it reports progress and not from inside the button's
    // handler.
    ui->BeginWalk(false, [&cancelled] { cancelled = true; });
    std::exception_ptr fault;
    bool sorted = false;
    try {
        // "Sort with index" keeps records with equal keys in their former
        // order, ascending and descending: the store's sort does so on its
        // own, in one rewrite of the file, without a temporary index field.
        ui->ShowStatus(QStringLiteral("Sorting table..."));
        // ProcessEvents comes before the test because it is what lets a click on Cancel reach the
        // flag.
        ds->Sort(request.Fields, request.Ascending, from, to, [&] {
            ui->ProcessEvents();
            if (cancelled)
                throw EAbort();
        });
        sorted = true;
    } catch (const EAbort&) {
        // Cancel ends the sort as it ends a record walk, with no box: the
        // store's sort leaves the table as it was.
    } catch (...) {
        // Kept instead of rethrown here, since EndWalk and the layout restore still have to run.
        fault = std::current_exception();
    }
    ui->EndWalk();
    // After a cancel or a fault the record position is not changed here.
    if (sorted)
        ds->SetRecNo(from < 2 ? 1 : from - 1);
    if (view)
        view->RestoreColumnLayout();
    if (fault)
        std::rethrow_exception(fault);
}

// --- Insert column ---------------------------------------------------------------------

void MxDBTable::InsertColumn()
{
    if (!Dialogs().AddColumnPage)
        return;
    ITableView* view = TableView();
    if (view)
        view->SaveColumnLayout();
    TColumnDefinition definition;
    definition.Deletable = true;
    definition.SampleLevel = 1;
    definition.LevelChangeable = true;
    definition.Decimals = 0;
    // The column exists before the page opens, because the page edits it directly. From here on it
    // must be freed when the page throws and when the user declines.
    MxDBColumn* column = MxDBColumn::Make(this, nullptr, definition);
    bool ok = false;
    try {
        ok = Dialogs().AddColumnPage(*this, *column, QStringLiteral("Add column to ") + GetCaption());
    } catch (...) {
        column->Free();
        throw;
    }
    if (!ok) {
        column->Free();
        return;
    }
    // The name is read after the page has been confirmed, as the page may have changed it. It also
    // becomes the caption.
    const QString name = column->GetFieldName();
    SetStandardFieldFlag(ProjectPropertiesOf(this), name, true);
    RebuildColumnMasks();
    column->SetCaption(name);
    // Every query keeps one where entry per field of its table: the active
    // query (no child of the manager) and each query on this table.
    for (IMxQuery* query : QueriesOnTable(GetQueryManager(), this))
        query->AddWhereEntry();
    // Links and the visible mask follow once the column masks are rebuilt and the queries have
    // their extra where entry. The new field is added to the visible mask so that the column shows
    // at once.
    ResolveColumnLinks();
    SetVisibleColumnsMask(ShowFieldInMask(m_visibleColumnsMask, column->GetField()));
    if (view) {
        // The saved layout was taken before the column existed, so it is restored first and the
        // new column is fitted afterwards.
        view->RestoreColumnLayout();
        view->OptimizeColumnWidth(column);
    }
}

// --- Text import --------------------------------------------------------------------

bool MxDBTable::ImportText(int item)
{
    AMxProjectProperties* properties = ProjectPropertiesOf(this);
    // The destructor lowers the importing flag on each way out, including an exception from the
    // import page. The flag therefore covers the whole time the page is open.
    struct ImportingScope
    {
        AMxProjectProperties* properties;
        explicit ImportingScope(AMxProjectProperties* p) : properties(p)
        {
            if (properties)
                properties->SetImporting(true);
        }
        ~ImportingScope()
        {
            if (properties)
                properties->SetImporting(false);
        }
    } importing(properties);
    if (item != 0)
        return true;
    TTextImportStart start;
    start.SourceTo = -1;
    start.Mode = 1;
    // The import starts out at the current end of the table: 120 for an open table of 120 records,
    // 0 for a closed one.
    start.AtRecord = m_dataset->Active() ? static_cast<int>(m_dataset->RecordCount()) : 0;
    if (Dialogs().TextImport)
        Dialogs().TextImport(*this, start);
    return false;
}

// --- Export through a temporary query --------------------------------------------------

void MxDBTable::ExportThroughTemporaryQuery()
{
    // The temporary query belongs to this function: it is freed after the export and also when the
    // export throws. Without a query manager the command does nothing.
    MxDBManager* db = Database();
    MxQueryManager* manager = db ? db->QueryManager() : nullptr;
    if (!manager)
        return;
    MxValidationQuery* query = manager->MakeTemporaryQuery(QStringLiteral("Query"), this);
    try {
        manager->ExportRecords(query, false);
    } catch (...) {
        query->Free();
        throw;
    }
    query->Free();
}

// --- Keys from a table --------------------------------------------------------------

void MxDBTable::BuildPrimaryKeysFromTable(MxDBTable* source)
{
    if (!source || source == this)
        return;
    CheckRecordsWritable();
    ScopedMarkRedCodeOff markRedCode(ProjectPropertiesOf(this));
    BusyCursor hourglass;
    const TableStatus status(this);
    KIVBinaryDataSet* own = m_dataset;
    KIVBinaryDataSet* codes = source->GetDataset();
    const bool ownWasDirect = own->DirectMode();
    own->SetDirectMode(true);
    // Resync and the cleared lookup cache are needed because the records were added in direct
    // mode: lookups must not go on answering from the state before the build.
    auto restoreOwn = [&] {
        own->SetDirectMode(ownWasDirect);
        own->Resync();
        ClearLookupCache();
    };
    // The progress text goes when the build ends.
    struct ClearStatus
    {
        // Declared after the status object it refers to, so it is destroyed before it; the text is
        // cleared on an exception too.
        const TableStatus& status;
        ~ClearStatus() { status.Show(QString()); }
    } clearStatus{status};
    // The append block lives inside this try, so on an exception it is already destroyed,
    // uncommitted, when the handler runs restoreOwn. Moving it outside would turn that order
    // around.
    try {
        // The new keys go in as one block: written a block at a time, and
        // none of them stays when the build fails.
        TBulkAppend keysAdded(*own);
        const bool codesWereDirect = codes->DirectMode();
        codes->SetDirectMode(true);
        try {
            // Remembers the texts already dealt with, so repeated codes cost no second lookup. For
            // the texts "12,3", "12,3" and "7" AddKeyIfMissing is called twice. An empty text is
            // likewise reported for its first record and not again.
            QSet<QString> seen;
            for (codes->DirectFirst(); !codes->DirectEof(); codes->DirectNext()) {
                const QString key = source->ForeignKeyText(this);
                if (!seen.contains(key)) {
                    AddKeyIfMissing(source, key);
                    seen.insert(key);
                }
                const int recNo = codes->RecNo();
                if (recNo % 100 == 0)
                    status.Show(QStringLiteral("Processing Record #") + QString::number(recNo));
            }
        } catch (...) {
            codes->SetDirectMode(codesWereDirect);
            throw;
        }
        codes->SetDirectMode(codesWereDirect);
        // Reached after the complete walk; a fault on a single record leaves the block
        // uncommitted.
        keysAdded.Commit();
    } catch (...) {
        restoreOwn();
        throw;
    }
    restoreOwn();
}

// Adds one record for a key that this table lacks. The source must still stand on the record the
// key came from, since its number goes into the messages.
void MxDBTable::AddKeyIfMissing(MxDBTable* source, const QString& key)
{
    const QString code = key.trimmed();
    const int recNo = source ? source->GetDataset()->RecNo() : 0;
    // An empty code is reported and skipped without an exception, so the build carries on with the
    // next record.
    if (code.isEmpty()) {
        ShowInformation(QStringLiteral("Empty Foreign Code found at Record # ") + QString::number(recNo));
        return;
    }
    if (LookupRecNo(code) != -1)
        return;
    // The parts go to the key columns in column order; the other fields get
    // their defaults.
    const QStringList parts = code.split(QLatin1Char(','));
    // One text per column, empty unless a key part is placed there. With four columns of which the
    // second and fourth are keys, "12,3" gives "", "12", "", "3".
    QStringList values(GetCount());
    int part = 0;
    for (int j = 0; j < GetCount(); ++j) {
        if (!ColumnAt(j)->GetIsKey())
            continue;
        // Thrown before anything of this record is written; the exception ends the whole build.
        if (part >= parts.size())
            throw MxException(QStringLiteral("Key '") + code + QStringLiteral("' of record # ") +
                              QString::number(recNo) + QStringLiteral(" has fewer parts than table '") +
                              GetCaption() + QStringLiteral("' has key columns."));
        values[j] = parts.at(part++);
    }
    m_dataset->DirectGoto(m_dataset->RecordCount());
    // Field numbers count from 1 and the list from 0, so field 2 takes the text at index 1. Field
    // 1 is not written here. Beyond the end of the list value() gives an empty text.
    for (int fieldNo = 2; fieldNo <= m_dataset->FieldCount(); ++fieldNo)
        m_dataset->SetFieldText(fieldNo, values.value(fieldNo - 1));
    m_dataset->DirectPost();
}

// --- Fonts ------------------------------------------------------------------------------

void MxDBTable::ResetColumnFonts()
{
    // The fonts come from the project, so without one they stay as they are. The view is told
    // once, after the last column has its font.
    AMxProjectProperties* properties = ProjectPropertiesOf(this);
    if (!properties)
        return;
    for (int i = 0; i < GetCount(); ++i)
        ColumnAt(i)->GetFont() = properties->GetGridFont();
    if (ITableView* view = TableView())
        view->ApplyColumnFonts();
}
