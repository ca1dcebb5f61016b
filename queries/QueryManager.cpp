/*
 * Holds the project's queries as a collection node, keeps one active validation query outside the
 * list, and hands record operations to their handlers. Create runs the inherited setup, loads the
 * saved children, sets the default table and then makes the active query; Teardown drops those
 * references again. Making the active query or a temporary one raises a shared flag, and Add
 * ignores children while it is up. Notices from queries go on to the database manager. Update
 * fills the list of new-query commands and Execute answers it by entry index, so the two must
 * agree on the order.
 */
#include "queries/QueryManager.h"

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "queries/QueryHandlers.h"
#include "core/base/ProcessHooks.h"

// The element is cloned because it is read only later, in Create; the caller's element need not
// live that long.
MxQueryManager::MxQueryManager(AMxDBManager* dbManager, const XmlElement* element)
    : m_dbManager(dbManager), m_element(element ? element->clone() : nullptr)
{
}

MxQueryManager::~MxQueryManager() = default;

void MxQueryManager::Create(const TNodeParams& params)
{
    MxDynamicCollectionImpl::Create(params);
    // The queries of the project file; the caption stays "Queries".
    if (m_element) {
        // Opening the element can leave the caption empty, so the one the inherited Create set is
        // kept and put back in that case.
        const QString caption = GetCaption();
        MxDynamicCollectionImpl::Open(*m_element);
        if (GetCaption().isEmpty())
            SetCaption(caption);
        // The clone has served its purpose once the children are loaded.
        m_element.reset();
    }
    SetDefaultTable(DataTableOf(m_dbManager));
    m_pageFlags = 0;
    m_makingActiveQuery = true;
    // Lowers the flag on every way out, an exception from Make included. If it stayed up, Add
    // would drop every later query. The saved queries are opened before it is raised for the same
    // reason.
    struct EndMaking
    {
        bool& flag;
        ~EndMaking() { flag = false; }
    } endMaking{m_makingActiveQuery};
    m_activeQuery = MxValidationQuery::Make(this, QueryKind::Validation, nullptr, nullptr, false, false);
    m_activeQueryEnabled = false;
}

// The inherited teardown runs while the references are still set. Clearing them afterwards deletes
// nothing; they are only forgotten.
void MxQueryManager::Teardown()
{
    m_activeQueryEnabled = false;
    MxDynamicCollectionImpl::Teardown();
    m_activeQuery = nullptr;
    m_defaultTable = nullptr;
    m_defaultTableInterface = nullptr;
}

IMxDBTable* MxQueryManager::GetDefaultTable() const
{
    // The QPointer turns null when the table object is destroyed, which the plain interface
    // pointer cannot do. Testing one before returning the other keeps a dead table from being
    // handed out.
    return m_defaultTable ? m_defaultTableInterface : nullptr;
}

void MxQueryManager::SetDefaultTable(IMxDBTable* table)
{
    // The interface is tracked through its QObject. A table that is not a QObject leaves this
    // null, and GetDefaultTable then answers nullptr.
    m_defaultTable = dynamic_cast<QObject*>(table);
    m_defaultTableInterface = table;
}

IMxQuery* MxQueryManager::GetActiveQuery() const
{
    return m_activeQuery.data();
}

MxValidationQuery* MxQueryManager::ActiveQuery() const
{
    return m_activeQuery.data();
}

IMxQuery* MxQueryManager::GetQueryAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // An item that is no query gives nullptr too, so callers must test the result even for an
    // index in range.
    return dynamic_cast<IMxQuery*>(GetItem(index));
}

void MxQueryManager::QueryDeleted(IMxQuery* query)
{
    if (m_dbManager)
        m_dbManager->QueryDeleted(query);
}

void MxQueryManager::QueryTableChanged(IMxQuery* query)
{
    if (m_dbManager)
        m_dbManager->QueryTableChanged(query);
}

void MxQueryManager::QueryRenamed(IMxQuery* query)
{
    if (m_dbManager)
        m_dbManager->QueryRenamed(query);
}

IMxQuery* MxQueryManager::NewQuery()
{
    return MxValidationQuery::Make(this, QueryKind::Selection, nullptr, nullptr, true);
}

MxValidationQuery* MxQueryManager::MakeTemporaryQuery(const QString& caption, IMxDBTable* table)
{
    // The flag makes Add ignore the query and AddToTree keeps it out of the tree; both are needed
    // for a query that belongs to one operation. It stays up until the function returns, so
    // SetTable runs under it as well.
    m_makingActiveQuery = true;
    struct EndMaking
    {
        bool& flag;
        ~EndMaking() { flag = false; }
    } endMaking{m_makingActiveQuery};
    auto* query = CreateNode<MxValidationQuery>({.Owner = this,
                                                 .Caption = caption,
                                                 .ImageIndex = 31,
                                                 .IconResName = QStringLiteral("QueryIcon"),
                                                 .XmlTag = MxValidationQuery::KindName(QueryKind::Selection),
                                                 .AddToTree = false,
                                                 .HelpContext = NodeHelp::QueryCollection},
                                                QueryKind::Selection, nullptr);
    query->SetTable(table);
    return query;
}

namespace {

// One exporter serves all managers. It is created at the first call, whether that call sets or
// reads it, and returned by reference so that SetRecordsExport can replace it.
MxQueryManager::RecordsExport& RecordsExportHook()
{
    static ProcessHook<MxQueryManager::RecordsExport> exporter;
    return *exporter;
}

}  // namespace

void MxQueryManager::SetRecordsExport(RecordsExport exporter)
{
    RecordsExportHook() = std::move(exporter);
}

bool MxQueryManager::HasRecordsExport()
{
    return static_cast<bool>(RecordsExportHook());
}

void MxQueryManager::ExportRecords(IMxQuery* query, bool direct)
{
    // An empty std::function throws when called, so the command does nothing until an exporter is
    // installed.
    if (query && RecordsExportHook())
        RecordsExportHook()(*this, *query, direct);
}

void MxQueryManager::SelectRecords(IMxQuery* query, bool direct)
{
    if (!query)
        return;
    // Whatever the user does in the dialogs, the query ends up connected.
    auto connect = [query] {
        // A table that is no query connection, or a query without a table, is passed over.
        if (auto* connection = dynamic_cast<IMxQueryConnection*>(query->GetTable()))
            connection->SetQuery(query);
    };
    try {
        SelectHandler(this, query).Run(direct);
    } catch (...) {
        // An exception leaving this block would replace the one from Run. Catching it here lets
        // the rethrow below carry the first one.
        try {
            connect();
        } catch (...) {
            // The fault of the select is the one to report.
        }
        throw;
    }
    connect();
}

void MxQueryManager::DeleteRecords(IMxQuery* query, bool direct)
{
    if (query)
        DeleteHandler(this, query).Run(direct);
}

void MxQueryManager::UpdateRecords(IMxQuery* query, bool direct)
{
    if (query)
        UpdateHandler(this, query).Run(direct);
}

TChooseExternalFormatProperties& MxQueryManager::ExportFormat()
{
    // Made at the first request with the manager as owner. Being a QPointer, it is null again if
    // the object was deleted meanwhile, and a fresh one is made.
    if (!m_exportFormat)
        m_exportFormat = new TChooseExternalFormatProperties(this);
    return *m_exportFormat;
}

IMxQuery* MxQueryManager::NewValidationQuery()
{
    return MxValidationQuery::Make(this, QueryKind::Validation, nullptr, nullptr, true);
}

AVisibleNodeComponentImpl* MxQueryManager::CreateChild(const XmlElement& element)
{
    // The kind names serve as element tags here and as menu texts in Update, so changing one also
    // changes which saved elements are recognised.
    if (element.tag() == MxValidationQuery::KindName(QueryKind::Selection))
        return MxValidationQuery::Make(this, QueryKind::Selection, &element);
    if (element.tag() == MxValidationQuery::KindName(QueryKind::Validation))
        return MxValidationQuery::Make(this, QueryKind::Validation, &element);
    return nullptr;
}

void MxQueryManager::Add(AVisibleNodeComponentImpl* child)
{
    if (m_makingActiveQuery)
        return;
    MxDynamicCollectionImpl::Add(child);
}

void MxQueryManager::GetActionIds(QList<int>& ids)
{
    ids.prepend(CommandId::NewQueryPopup);
    MxDynamicCollectionImpl::GetActionIds(ids);
    // Comes after the inherited call, which may itself have added Delete.
    ids.removeAll(CommandId::Delete);
}

void MxQueryManager::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    // The order of the entries is what Execute relies on: Selection is index 0 and Validation
    // index 1. The optional entry comes last, so leaving it out moves no other index.
    if (action.Id() == CommandId::QueryList) {
        action.AddDynamicItem(MxValidationQuery::KindName(QueryKind::Selection), 31);
        if (IsDataTable(GetDefaultTable()))
            action.AddDynamicItem(MxValidationQuery::KindName(QueryKind::Validation), 34);
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    MxDynamicCollectionImpl::Update(action, Handled, ToChildren);
}

void MxQueryManager::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    if (action.Id() == CommandId::QueryList) {
        // Set before the index is looked at, so an index that matches no entry still ends the
        // command here.
        Handled = true;
        if (action.DynamicIndex() == 0)
            NewQuery();
        else if (action.DynamicIndex() == 1)
            NewValidationQuery();
        return;
    }
    MxDynamicCollectionImpl::Execute(action, Handled, ToChildren);
}
