#include <gtest/gtest.h>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "queries/QueryConnection.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/QueryFakes.h"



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
    EXPECT_EQ(c.GetQuery(), first);  // the first of that caption
    c.SetQuery(other);
    EXPECT_EQ(c.GetQuery(), other);

    // Renamed: the notice comes after the caption changed.
    other->SetCaption("Renamed");
    c.QueryRenamed(other);
    EXPECT_EQ(c.QueryName(), "Renamed");
    EXPECT_EQ(c.GetQuery(), other);

    // While the active query is enabled the old name finds it instead.
    f.queries.activeEnabled = true;
    other->SetCaption("Again");
    c.QueryRenamed(other);
    EXPECT_EQ(c.QueryName(), "Renamed");
    EXPECT_EQ(c.GetQuery(), f.queries.active);
    f.queries.activeEnabled = false;
    EXPECT_EQ(c.GetQuery(), nullptr);

    // A name that finds nothing takes the next renamed query's caption.
    first->SetCaption("Q1");
    c.QueryRenamed(first);
    EXPECT_EQ(c.QueryName(), "Q1");

    // Deleted: disconnected, and the disconnect command says so.
    c.QueryDeleted(first);
    EXPECT_EQ(c.QueryName(), "");
    bool handled = false;
    bool toChildren = true;
    c.Update(f.Action(CommandId::DisconnectQuery), handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_EQ(f.Action(CommandId::DisconnectQuery).Caption(), "&Disconnect ");
    c.SetQuery(other);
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
    EXPECT_TRUE(f.connection->CanConnectQuery(onData));  // the Data table is a TDataSourceTable

    class DataSourceTable : public MxDBTable, public FakeDataTable
    {
    public:
        using MxDBTable::MxDBTable;
    };
    auto* source = new DataSourceTable(QString(), std::nullopt);
    FakeQuery* onSource = f.Add("On source", source);
    EXPECT_TRUE(f.connection->CanConnectQuery(onSource));
    EXPECT_EQ(ConnectableQueries(*f.connection), QList<IMxQuery*>({onData, onSource}));

    MxDataAction& list = f.Action(CommandId::QueryConnectionList);
    bool handled = false;
    bool toChildren = true;
    list.DynamicItems().clear();
    f.connection->Update(list, handled, toChildren);
    ASSERT_EQ(list.DynamicItems().size(), 2u);
    EXPECT_EQ(list.DynamicItems()[1].Caption, "On source");
    list.SetDynamicIndex(1);
    handled = false;
    f.connection->Execute(list, handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_EQ(f.connection->GetQuery(), onSource);
    QList<int> ids;
    f.connection->GetActionIds(ids);
    EXPECT_EQ(ids.mid(0, 2),
              QList<int>({CommandId::DisconnectQuery, CommandId::ConnectQueryPopup}));

    XmlElement element("Thing");
    f.connection->Save(element);
    EXPECT_EQ(element.attributes().first(), std::make_pair(QString("Query"), QString("On source")));
    f.connection->SetQuery(nullptr);
    f.connection->Open(element);
    EXPECT_EQ(f.connection->QueryName(), "On source");
    f.queries.queries.removeAll(onSource);
    f.owned.removeAll(onSource);
    onSource->Free();
    delete source;
}
