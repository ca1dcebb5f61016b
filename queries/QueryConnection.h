#pragma once

#include <QPointer>

#include "core/nodes/ModelInterfaces.h"

// A node bound to a query of the query manager (tables, the effort summary,
// analyses).  The file keeps the query's caption in the attribute "Query";
// once found, the connection holds the query itself and follows its
// renames, and no other query's rename moves it.  A stored name that finds
// no query is reported where the connection is used (MissingQueryName);
// with no name the connection works on the active query while that is
// enabled, else on none.
class MxQueryConnection : public MxDynamicCollectionImpl, public IMxQueryConnection
{
    Q_OBJECT
public:
    // Pages: the node's, then "Query".
    MxQueryConnection();

    const QString& QueryName() const { return m_queryName; }

    // IMxQueryConnection
    IMxQuery* GetQuery() const override;
    QString MissingQueryName() const override;
    // The base accepts queries on the Data table (a TDataSourceTable).
    bool CanConnectQuery(IMxQuery* query) const override;
    IMxQueryManager* GetQueryManager() const override = 0;
    // Stores the caption, tells the tree and redraws the view.
    void SetQuery(IMxQuery* query) override;
    void QueryDeleted(IMxQuery* query) override;
    void QueryTableChanged(IMxQuery* query) override;
    // Told after the query's caption changed: the connection follows a
    // rename of its own query only.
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
    // The connected query while it is one of the manager's; else it is
    // found by the stored name (after reading a file) and held from then on.
    IMxQuery* ConnectedQuery() const;

    QString m_queryName;
    mutable QPointer<QObject> m_query;
};

// The queries of a manager that a connection may bind to, in collection
// order.
QList<IMxQuery*> ConnectableQueries(const IMxQueryConnection& connection);

