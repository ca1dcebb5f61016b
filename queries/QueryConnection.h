#pragma once

#include "core/nodes/ModelInterfaces.h"

// A node bound by name to a query of the query manager (tables, the effort
// summary, analyses).  The binding is the query's caption, kept in the
// attribute "Query"; a name that finds no query is not an error: the
// connection then works on the active query while that is enabled, else on
// none.
class MxQueryConnection : public MxDynamicCollectionImpl, public IMxQueryConnection
{
    Q_OBJECT
public:
    // Pages: the node's, then "Query".
    MxQueryConnection();

    const QString& QueryName() const { return m_queryName; }

    // IMxQueryConnection
    IMxQuery* GetQuery() const override;
    // The base accepts queries on the Data table (a TDataSourceTable).
    bool CanConnectQuery(IMxQuery* query) const override;
    IMxQueryManager* GetQueryManager() const override = 0;
    // Stores the caption, tells the tree and redraws the view.
    void SetQuery(IMxQuery* query) override;
    void QueryDeleted(IMxQuery* query) override;
    void QueryTableChanged(IMxQuery* query) override;
    // Told after the query's caption changed: the connection follows it,
    // also when its stored (old) name no longer finds the query.
    void QueryRenamed(IMxQuery* query) override;

    // QueryConnectionList (connect the chosen query) and DisconnectQuery.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // ConnectQueryPopup in front, and DisconnectQuery in front of that while
    // a query is found.
    void GetActionIds(QList<int>& ids) override;
    // "Query", then the collection's own form.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
private:
    QString m_queryName;
};

// The queries of a manager that a connection may bind to, in collection
// order.
QList<IMxQuery*> ConnectableQueries(const IMxQueryConnection& connection);

