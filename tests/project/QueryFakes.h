/*
 * Stands in for the query side of a project so that a test can set by hand what a connection sees.
 * ConnectionFixture joins the parts: it creates the connection outside any tree, points it at the
 * fake manager and loads an action setup. A test then fills the manager through Add or its public
 * fields and looks up actions by id. Nothing is released automatically except the queries made by
 * Add and the connection itself.
 */
#pragma once

// A query, a query manager and a connection for the tests of query
// connections and their page.

#include "core/nodes/ActionManager.h"
#include "project/DBTable.h"
#include "queries/QueryConnection.h"
#include "tests/project/QueryStubs.h"

// A query: a node with a caption, on some table.
class FakeQuery : public AVisibleNodeComponentImpl, public TQueryStub
{
public:
    explicit FakeQuery(IMxDBTable* table) : table(table) {}
    IMxDBTable* GetTable() const override { return table; }
    IMxQueryManager* GetQueryManager() const override { return nullptr; }
    // Only referred to; whoever passes the table keeps it alive.
    IMxDBTable* table;
};

// With no owner given, the caller must Free the query; those made by ConnectionFixture::Add are
// freed by the fixture.
inline FakeQuery* MakeQuery(const QString& caption, IMxDBTable* table = nullptr)
{
    return CreateNode<FakeQuery>({.Owner = nullptr, .Node = nullptr, .Caption = caption,
                                  .ImageIndex = 31, .IconResName = QString(), .XmlTag = QString()},
                                 table);
}

// Apart from the enabled flag, its setters and notifications change nothing. QueryDeleted, for
// one, leaves the list as it is, so a test edits the fields itself.
class FakeQueryManager : public QObject, public IMxQueryManager
{
public:
    AMxDBManager* GetDBManager() const override { return nullptr; }
    int GetPageFlags() const override { return 0; }
    IMxDBTable* GetDefaultTable() const override { return nullptr; }
    IMxQuery* GetActiveQuery() const override { return active; }
    bool GetActiveQueryEnabled() const override { return activeEnabled; }
    void SetPageFlags(int) override {}
    void SetDefaultTable(IMxDBTable*) override {}
    void SetActiveQueryEnabled(bool enabled) override { activeEnabled = enabled; }
    void QueryDeleted(IMxQuery*) override {}
    void QueryTableChanged(IMxQuery*) override {}
    void QueryRenamed(IMxQuery*) override {}
    IMxQuery* NewQuery() override { return nullptr; }
    void SelectRecords(IMxQuery*, bool) override {}
    void DeleteRecords(IMxQuery*, bool) override {}
    void UpdateRecords(IMxQuery*, bool) override {}
    void ExportRecords(IMxQuery*, bool) override {}
    int GetQueryCount() const override { return queries.size(); }
    // An index outside the list gives null, because QList::value falls back to a default.
    IMxQuery* GetQueryAt(int index) const override { return queries.value(index); }

    QList<IMxQuery*> queries;
    IMxQuery* active = nullptr;
    bool activeEnabled = false;
};

class TestConnection : public MxQueryConnection
{
public:
    IMxQueryManager* GetQueryManager() const override { return manager; }
    // Null until the fixture assigns it, which happens after CreateNode has returned.
    IMxQueryManager* manager = nullptr;
};

// A table that is the Data table for the base rule.
class FakeDataTable : public TDataSourceStub
{
public:
    bool IsMeshKnown() override { return true; }
};

struct ConnectionFixture
{
    ConnectionFixture()
        : manager(nullptr, nullptr, nullptr),
          connection(CreateNode<TestConnection>({.Owner = nullptr, .Node = nullptr,
                                                 .Caption = QStringLiteral("Analysis")}))
    {
        manager.LoadSetup(QStringLiteral("MxMorvexSetup"));
        connection->manager = &queries;
    }
    ~ConnectionFixture()
    {
        // The connection goes first, while the queries it may refer to still exist.
        connection->Free();
        // IMxQuery and the node class meet only in FakeQuery, so the cast has to cross between its
        // bases at run time.
        for (IMxQuery* q : owned)
            dynamic_cast<AVisibleNodeComponentImpl*>(q)->Free();
    }
    // Enters the query in two lists: one is what the manager reports, the other what the
    // destructor frees. A test can therefore take a query out of the first without leaking it. The
    // active query stays unchanged.
    FakeQuery* Add(const QString& caption, IMxDBTable* table = nullptr)
    {
        FakeQuery* q = MakeQuery(caption, table);
        queries.queries.append(q);
        owned.append(q);
        return q;
    }
    // The id must be known to the manager, as the result is dereferenced directly.
    MxDataAction& Action(int id) { return *manager.FindAction(id); }

    TActionManager manager;
    FakeQueryManager queries;
    TestConnection* connection;
    QList<IMxQuery*> owned;
};

