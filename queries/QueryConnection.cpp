/*
 * Ties a node to one query by two fields: the caption, which is what the XML holds, and a guarded
 * pointer to the query object. Lookups prefer the held object, fall back to the caption, and hold
 * what they find for the next call. Choosing a query, its deletion, its table change and its
 * rename all end in an update of both fields. The menu commands carry query objects from Update to
 * Execute, which connects the chosen one.
 */
#include "queries/QueryConnection.h"

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/View.h"

namespace {

// A cross-cast, since IMxQuery is a separate interface; the QVariant of a menu item carries the
// QObject, and Execute casts it back.
QObject* ConnectionQueryObject(IMxQuery* query)
{
    return dynamic_cast<QObject*>(query);
}

int ConnectionQueryImage(IMxQuery* query)
{
    auto* node = dynamic_cast<IVisibleNodeComponent*>(query);
    return node ? node->GetImageIndex() : -1;
}

}  // namespace

QList<IMxQuery*> ConnectableQueries(const IMxQueryConnection& connection)
{
    QList<IMxQuery*> queries;
    IMxQueryManager* manager = connection.GetQueryManager();
    if (!manager)
        return queries;
    for (int i = 0; i < manager->GetQueryCount(); ++i) {
        IMxQuery* query = manager->GetQueryAt(i);
        if (query && connection.CanConnectQuery(query))
            queries.append(query);
    }
    return queries;
}

MxQueryConnection::MxQueryConnection()
{
    AddPages({{QStringLiteral("Query"), PageKey::QueryConnection}});
}

// The held object wins over the caption, even when the caption matches earlier in the list. With
// "A" stored, the held query at index 2 and another query captioned "A" at index 0, the loop only
// notes index 0 and still returns index 2.
IMxQuery* MxQueryConnection::ConnectedQuery() const
{
    IMxQueryManager* manager = GetQueryManager();
    if (m_queryName.isEmpty() || !manager)
        return nullptr;
    IMxQuery* named = nullptr;
    for (int i = 0; i < manager->GetQueryCount(); ++i) {
        IMxQuery* query = manager->GetQueryAt(i);
        // The test of m_query keeps a null pointer from matching a query that is no QObject, whose
        // cast is null too.
        if (query && m_query && dynamic_cast<QObject*>(query) == m_query.data())
            return query;
        if (query && !named && NodeCaptionOf(query) == m_queryName)
            named = query;
    }
    // Reached only when the held object is not in the manager's list, so the old pointer is
    // replaced, by null if the caption finds nothing either.
    m_query = dynamic_cast<QObject*>(named);
    return named;
}

IMxQuery* MxQueryConnection::GetQuery() const
{
    IMxQueryManager* manager = GetQueryManager();
    if (!m_queryName.isEmpty() && manager)
        return ConnectedQuery();  // a query that is gone has no stand-in
    if (manager && manager->GetActiveQueryEnabled())
        return manager->GetActiveQuery();
    return nullptr;
}

QString MxQueryConnection::MissingQueryName() const
{
    // Without a manager nothing can be looked up, so no name is reported as missing.
    if (m_queryName.isEmpty() || !GetQueryManager() || ConnectedQuery())
        return QString();
    return m_queryName;
}

bool MxQueryConnection::CanConnectQuery(IMxQuery* query) const
{
    IMxDBTable* table = query ? query->GetTable() : nullptr;
    return table && dynamic_cast<TDataSourceTable*>(table) != nullptr;
}

void MxQueryConnection::SetQuery(IMxQuery* query)
{
    // A null query clears name and pointer together, after which GetQuery works on the enabled
    // active query again.
    m_queryName = query ? NodeCaptionOf(query) : QString();
    m_query = dynamic_cast<QObject*>(query);
    if (IVisibleNodeOwner* owner = GetNodeOwner())
        owner->NodeChanged(this);
    if (TView* view = GetView())
        view->Invalidate();
}

void MxQueryConnection::QueryDeleted(IMxQuery* query)
{
    // GetQuery searches the manager's list, so a named connection matches only while the query is
    // still in it. An unnamed connection matches through the active query; its name stays empty,
    // but the tree and view are still told.
    if (query && GetQuery() == query)
        SetQuery(nullptr);
}

void MxQueryConnection::QueryTableChanged(IMxQuery* query)
{
    if (query && GetQuery() == query)
        SetQuery(nullptr);
}

// ConnectedQuery runs first because it may bind m_query to a query that has the stored name now.
// Stored "A", renamed from "A" to "B": nothing is found, m_query stays null, the previous caption
// matches and the name becomes "B".
void MxQueryConnection::QueryRenamed(IMxQuery* query)
{
    if (!query || !GetQueryManager() || m_queryName.isEmpty())
        return;
    // A name read from the file and not looked up yet is this query's when
    // it was the query's caption before the rename and no query has it now.
    if (ConnectedQuery() == query ||
        (!m_query && query->PreviousCaption() == m_queryName)) {
        m_queryName = NodeCaptionOf(query);
        m_query = dynamic_cast<QObject*>(query);
    }
}

void MxQueryConnection::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::QueryConnectionList: {
        Handled = true;
        const int index = action.DynamicIndex();
        const auto& items = action.DynamicItems();
        // An index outside the items counts as handled but leaves the connection as it is.
        if (index < 0 || index >= static_cast<int>(items.size()))
            return;
        QObject* object = items[static_cast<size_t>(index)].Data.value<QObject*>();
        if (auto* query = dynamic_cast<IMxQuery*>(object))
            SetQuery(query);
        return;
    }
    case CommandId::DisconnectQuery:
        Handled = true;
        SetQuery(nullptr);
        return;
    default:
        MxDynamicCollectionImpl::Execute(action, Handled, ToChildren);
    }
}

void MxQueryConnection::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::QueryConnectionList:
        for (IMxQuery* query : ConnectableQueries(*this))
            action.AddDynamicItem(NodeCaptionOf(query), ConnectionQueryImage(query), false,
                                  QVariant::fromValue(ConnectionQueryObject(query)));
        action.SetEnabled(true);
        Handled = true;
        return;
    case CommandId::DisconnectQuery:
        action.SetCaption(QStringLiteral("&Disconnect ") + m_queryName);
        action.SetEnabled(true);
        Handled = true;
        return;
    default:
        MxDynamicCollectionImpl::Update(action, Handled, ToChildren);
    }
}

void MxQueryConnection::GetActionIds(QList<int>& ids)
{
    ids.prepend(CommandId::ConnectQueryPopup);
    if (GetQuery())
        ids.prepend(CommandId::DisconnectQuery);
    MxDynamicCollectionImpl::GetActionIds(ids);
}

void MxQueryConnection::Open(const XmlElement& node)
{
    m_queryName = XmlReadAttrDef(node, QStringLiteral("Query"), QString());
    // Drops the object held so far; otherwise ConnectedQuery would go on returning it instead of
    // looking up the name just read.
    m_query = nullptr;
    MxDynamicCollectionImpl::Open(node);
}

void MxQueryConnection::Save(XmlElement& node)
{
    node.setAttribute(QStringLiteral("Query"), m_queryName);
    MxDynamicCollectionImpl::Save(node);
}
