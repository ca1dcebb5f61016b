/*
 * Checks a connection that remembers its query by caption and looks it up again through the query
 * manager on each use. The fakes supply just enough of a query and a manager for that lookup: the
 * manager holds a plain list and an optional active query, which the tests set directly. The
 * manager's notice methods do nothing, so a test changes a query first and then calls the
 * connection's own notice itself. The second test adds real tables, the command list and a round
 * trip through XML.
 */
#include <gtest/gtest.h>

#include "core/ActionManager.h"
#include "queries/QueryConnection.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

// A query: a node with a caption, on some table.
class FakeQuery : public AVisibleNodeComponentImpl, public IMxQuery
{
public:
    explicit FakeQuery(IMxDBTable* table) : table(table) {}
    IMxDBTable* GetTable() const override { return table; }
    IMxQueryManager* GetQueryManager() const override { return nullptr; }
    IMxDBTable* table;
};

FakeQuery* MakeQuery(const QString& caption, IMxDBTable* table = nullptr)
{
    return CreateNode<FakeQuery>({.Owner = nullptr, .Node = nullptr, .Caption = caption,
                                  .ImageIndex = 31, .IconResName = QString(), .XmlTag = QString()},
                                 table);
}

class FakeQueryManager : public QObject, public IMxQueryManager
{
public:
    AMxDBManager* GetDBManager() const override { return nullptr; }
    int GetPageFlags() const override { return 0; }
    IMxDBTable* GetDefaultTable() const override { return nullptr; }
    // Returned whether or not it is enabled; the caller has to ask GetActiveQueryEnabled as well.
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
    // QList::value gives nullptr for an index outside the list instead of asserting.
    IMxQuery* GetQueryAt(int index) const override { return queries.value(index); }

    QList<IMxQuery*> queries;
    IMxQuery* active = nullptr;
    bool activeEnabled = false;
};

class TestConnection : public MxQueryConnection
{
public:
    IMxQueryManager* GetQueryManager() const override { return manager; }
    IMxQueryManager* manager = nullptr;
};

// A table that is the Data table for the base rule.
class FakeDataTable : public TDataSourceTable
{
public:
    bool IsMeshKnown() override { return true; }
};

// Joins the action manager, the fake query manager and one connection. Queries made through Add
// belong to the fixture, so a test that frees one itself must first take it out of both lists.
struct ConnectionFixture
{
    ConnectionFixture()
        : manager(nullptr, nullptr, nullptr),
          connection(CreateNode<TestConnection>({.Owner = nullptr, .Node = nullptr,
                                                 .Caption = QStringLiteral("Analysis")}))
    {
        // The actions come from this setup, and Action dereferences what FindAction returns, so it
        // has to be loaded before a test asks for a command.
        manager.LoadSetup(QStringLiteral("MxMorvexSetup"));
        connection->manager = &queries;
    }
    ~ConnectionFixture()
    {
        // The connection goes first, while the queries it can look up and the manager it points to
        // are still alive.
        connection->Free();
        // The interface and the node class are separate bases of FakeQuery, so only a dynamic_cast
        // gets from one to the other.
        for (IMxQuery* q : owned)
            dynamic_cast<AVisibleNodeComponentImpl*>(q)->Free();
    }
    FakeQuery* Add(const QString& caption, IMxDBTable* table = nullptr)
    {
        FakeQuery* q = MakeQuery(caption, table);
        queries.queries.append(q);
        owned.append(q);
        return q;
    }
    MxDataAction& Action(int id) { return *manager.FindAction(id); }

    TActionManager manager;
    FakeQueryManager queries;
    TestConnection* connection;
    QList<IMxQuery*> owned;
};

}  // namespace

TEST(QueryConnection, FindsByNameAndFollowsNotices)
{
    ConnectionFixture f;
    FakeQuery* first = f.Add("Q");
    FakeQuery* second = f.Add("Q");
    FakeQuery* other = f.Add("Other");
    f.queries.active = f.Add("Active");
    MxQueryConnection& c = *f.connection;

    c.SetQuery(second);
    EXPECT_EQ(c.QueryName(), "Q");
    // SetQuery was given the second "Q", but only the caption is kept, and the search from the
    // front of the list stops at the first one.
    EXPECT_EQ(c.GetQuery(), first);  // the first of that caption
    c.SetQuery(other);
    EXPECT_EQ(c.GetQuery(), other);

    // Renamed: the notice comes after the caption changed.
    other->SetCaption("Renamed");
    // By now the stored "Other" matches no caption, and that is how the connection can tell that
    // its own query was renamed.
    c.QueryRenamed(other);
    EXPECT_EQ(c.QueryName(), "Renamed");
    EXPECT_EQ(c.GetQuery(), other);

    // While the active query is enabled the old name finds it instead.
    f.queries.activeEnabled = true;
    other->SetCaption("Again");
    // The lookup still yields the active query, so the name counts as found and is not replaced.
    // Once the active query is disabled, "Renamed" matches nothing and the result is nullptr.
    c.QueryRenamed(other);
    EXPECT_EQ(c.QueryName(), "Renamed");
    EXPECT_EQ(c.GetQuery(), f.queries.active);
    f.queries.activeEnabled = false;
    EXPECT_EQ(c.GetQuery(), nullptr);

    // A name that finds nothing takes the next renamed query's caption.
    first->SetCaption("Q1");
    // This query was not the connected one before; its new caption is taken because the stored
    // name leads nowhere.
    c.QueryRenamed(first);
    EXPECT_EQ(c.QueryName(), "Q1");

    // Deleted: disconnected, and the disconnect command says so.
    c.QueryDeleted(first);
    EXPECT_EQ(c.QueryName(), "");
    bool handled = false;
    bool toChildren = true;
    c.Update(f.Action(QueryConnectionCommand::Disconnect), handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_EQ(f.Action(QueryConnectionCommand::Disconnect).Caption(), "&Disconnect ");
    c.SetQuery(other);
    // Only a notice about the connected query counts: the one for second leaves "Again" in place,
    // while the one for other, which sits on no table, disconnects.
    c.QueryTableChanged(second);
    EXPECT_EQ(c.QueryName(), "Again");
    c.QueryTableChanged(other);
    EXPECT_EQ(c.QueryName(), "");
}

TEST(QueryConnection, ConnectableQueriesCommandsAndXml)
{
    ProjectFixture project;
    project.NewProject();
    MxDBTable* data = project.Table("Data");
    MxDBTable* species = project.Table("Species");
    ConnectionFixture f;
    FakeDataTable dataSource;
    // The base rule wants the Data table; a table wants queries on itself.
    f.Add("On species", species);
    FakeQuery* onData = f.Add("On data", data);
    f.Add("No table");
    EXPECT_TRUE(data->CanConnectQuery(onData));
    EXPECT_FALSE(species->CanConnectQuery(onData));
    EXPECT_FALSE(f.connection->CanConnectQuery(onData));  // Data is no TDataSourceTable yet

    // Both a real project table and a data source, which is what the base rule asks for and the
    // plain Data table lacks.
    class DataSourceTable : public MxDBTable, public FakeDataTable
    {
    public:
        using MxDBTable::MxDBTable;
    };
    // No project owns this table, so the test deletes it at the end.
    auto* source = new DataSourceTable(QString(), std::nullopt);
    FakeQuery* onSource = f.Add("On source", source);
    EXPECT_TRUE(f.connection->CanConnectQuery(onSource));
    // Four queries are in the manager's list; the ones on Species, on Data and on no table are
    // filtered out.
    EXPECT_EQ(ConnectableQueries(*f.connection), QList<IMxQuery*>({onSource}));

    MxDataAction& list = f.Action(QueryConnectionCommand::ConnectionList);
    bool handled = false;
    bool toChildren = true;
    // Emptied first so that the size checked below counts only what Update puts in.
    list.DynamicItems().clear();
    f.connection->Update(list, handled, toChildren);
    ASSERT_EQ(list.DynamicItems().size(), 1u);
    EXPECT_EQ(list.DynamicItems()[0].Caption, "On source");
    // Stands for the user picking the first entry; Execute then connects the query listed there.
    list.SetDynamicIndex(0);
    handled = false;
    f.connection->Execute(list, handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_EQ(f.connection->GetQuery(), onSource);
    QList<int> ids;
    f.connection->GetActionIds(ids);
    EXPECT_EQ(ids.mid(0, 2), QList<int>({QueryConnectionCommand::Disconnect, QueryConnectionCommand::ConnectPopup}));

    XmlElement element("Thing");
    f.connection->Save(element);
    EXPECT_EQ(element.attributes().first(), std::make_pair(QString("Query"), QString("On source")));
    // Disconnects, so that the name checked after Open can only have come from the element.
    f.connection->SetQuery(nullptr);
    f.connection->Open(element);
    EXPECT_EQ(f.connection->QueryName(), "On source");
    // Out of both lists before it is freed, or the fixture's destructor would free it a second
    // time. The table goes last because the query points to it.
    f.queries.queries.removeAll(onSource);
    f.owned.removeAll(onSource);
    onSource->Free();
    delete source;
}
