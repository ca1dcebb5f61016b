#include <gtest/gtest.h>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/base/Error.h"
#include "core/ui/NameFrame.h"
#include "queries/QueryConnection.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/project/QueryFakes.h"



TEST(QueryConnection, HoldsItsQueryAndFollowsNotices)
{
    ConnectionFixture f;
    FakeQuery* first = f.Add("Q");
    FakeQuery* second = f.Add("Q");
    FakeQuery* other = f.Add("Other");
    f.queries.active = f.Add("Active");
    MxQueryConnection& c = *f.connection;

    // Held by identity: the second of two equal captions stays the second.
    c.SetQuery(second);
    EXPECT_EQ(c.QueryName(), "Q");
    EXPECT_EQ(c.GetQuery(), second);
    c.SetQuery(other);
    EXPECT_EQ(c.GetQuery(), other);

    // Renamed: the notice comes after the caption changed; the connection
    // follows its own query also while the active query is enabled.
    other->SetCaption("Renamed");
    c.QueryRenamed(other);
    EXPECT_EQ(c.QueryName(), "Renamed");
    EXPECT_EQ(c.GetQuery(), other);
    f.queries.activeEnabled = true;
    other->SetCaption("Again");
    c.QueryRenamed(other);
    EXPECT_EQ(c.QueryName(), "Again");
    EXPECT_EQ(c.GetQuery(), other);
    // Another query's rename never moves it.
    first->SetCaption("Q1");
    c.QueryRenamed(first);
    EXPECT_EQ(c.QueryName(), "Again");
    EXPECT_EQ(c.MissingQueryName(), "");

    // A name read from a file that finds no query: no stand-in (not the
    // active query, not the next renamed one), and it says which is gone.
    XmlElement stale("Thing");
    stale.setAttribute("Query", "Gone");
    c.Open(stale);
    EXPECT_EQ(c.GetQuery(), nullptr);
    EXPECT_EQ(c.MissingQueryName(), "Gone");
    second->SetCaption("Q2");
    c.QueryRenamed(second);
    EXPECT_EQ(c.QueryName(), "Gone");
    EXPECT_EQ(c.GetQuery(), nullptr);
    // With no name at all the enabled active query serves.
    c.SetQuery(nullptr);
    EXPECT_EQ(c.GetQuery(), f.queries.active);
    EXPECT_EQ(c.MissingQueryName(), "");
    f.queries.activeEnabled = false;
    EXPECT_EQ(c.GetQuery(), nullptr);

    // Deleted: disconnected, and the disconnect command says so.
    c.SetQuery(first);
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

TEST(QueryConnection, OnlyItsOwnQueryMovesItAndAGoneQueryIsNamed)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    MxQueryManager& manager = QueryManagerOf(f);
    MxValidationQuery* a = MakeTextQuery(f, data, "AutoNumber = 1");
    MxValidationQuery* b = MakeTextQuery(f, data, "AutoNumber = 2");
    a->SetCaption("A2");
    b->SetCaption("B");
    data->SetQuery(a);

    // Renamed while the active query is enabled, then another query renamed:
    // the table stays on its own query under its new caption.
    manager.SetActiveQueryEnabled(true);
    a->SetCaption("A3");
    manager.SetActiveQueryEnabled(false);
    b->SetCaption("B2");
    EXPECT_EQ(data->QueryName(), "A3");
    EXPECT_EQ(data->GetQuery(), a);

    // A second query may not take a caption a query has: the caption binds.
    TfrmName page(nullptr, b);
    page.CaptionEdit()->setText("a3");
    QString refusal;
    try {
        page.Apply();
    } catch (const EControlError& e) {
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(refusal, "The caption 'a3' already exists!");
    EXPECT_EQ(b->GetCaption(), "B2");

    // A file whose table names a query that is not there: walks refuse and
    // say which query is gone, also after another query is renamed.
    ASSERT_TRUE(f.session->SaveProjectFile());
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& root) {
        TableElement(root, "Data")->setAttribute("Query", "A2");
    });
    f.Reopen(f.path("Lake.mx2"));
    data = f.Table("Data");
    static_cast<MxValidationQuery*>(QueryManagerOf(f).GetQueryAt(1))->SetCaption("B3");
    EXPECT_EQ(data->QueryName(), "A2");
    EXPECT_EQ(data->GetQuery(), nullptr);
    const auto walkError = [](const std::function<void()>& walk) {
        try {
            walk();
        } catch (const MxException& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(walkError([&] { data->Spooler()->CountHits(); }), "The query 'A2' no longer exists");
    MxDataSpooler analysisWalk(data, true);
    EXPECT_EQ(walkError([&] { analysisWalk.Spool(true); }), "The query 'A2' no longer exists");
}
