#include <cerrno>

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include "core/files/FileLayerFaults.h"
#include "core/files/FileUtils.h"
#include "core/base/Guard.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/View.h"
#include "project/SortInfo.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// The table pages of the test, put back as they were when it ends.
class ScopedTableDialogs
{
public:
    ScopedTableDialogs() : m_saved(MxDBTable::Dialogs()) {}
    ~ScopedTableDialogs()
    {
        MxDBTable::Dialogs() = m_saved;
        MxQueryManager::SetRecordsExport({});
    }
    ScopedTableDialogs(const ScopedTableDialogs&) = delete;
    ScopedTableDialogs& operator=(const ScopedTableDialogs&) = delete;

    TTableDialogs& operator*() { return MxDBTable::Dialogs(); }
    TTableDialogs* operator->() { return &MxDBTable::Dialogs(); }

private:
    TTableDialogs m_saved;
};

MxDataAction& ActionOf(ProjectFixture& f, int id)
{
    MxDataAction* action = f.shell->owner.manager.FindAction(id);
    EXPECT_NE(action, nullptr) << id;
    return *action;
}

// Whether the command comes out enabled for the target (an unhandled one
// is disabled by the manager).
bool Enabled(ProjectFixture& f, int id, TActionTarget* target)
{
    MxDataAction& action = ActionOf(f, id);
    f.shell->owner.manager.UpdateActionItem(action, target);
    return action.Enabled();
}

// Runs a command on the target as its popup entry would (item Index of a
// dynamic list), with its error shown in a box.
bool RunCommand(ProjectFixture& f, int id, TActionTarget* target, int index = 0)
{
    MxDataAction& action = ActionOf(f, id);
    f.shell->owner.manager.UpdateActionItem(action, target);
    TActionControlInfo info{TargetRef(target), &action, index};
    return Guarded([&] { f.shell->owner.manager.ExecuteEntry(info, false); });
}

QStringList FieldNames(KIVBinaryDataSet& ds)
{
    QStringList names;
    for (int fieldNo = 1; fieldNo <= ds.FieldCount(); ++fieldNo)
        names << ds.FieldDef(fieldNo).Name;
    return names;
}

// The texts of one field in record order.
}  // namespace

TEST(TableCommands, PopupIdsAndEnabling)
{
    ProjectFixture f;
    f.NewProject();
    ScopedTableDialogs dialogs;
    // None registered yet, whatever tests ran before installed.
    *dialogs = {};
    MxDBTable* species = f.Table("Species");
    AppendRecords(*species, {"Species Id"}, {{"5"}});
    MxDBTable* catch2 = static_cast<MxDBTable*>(f.Db()->AddTable("Catch2", false));

    // The table's ids in their order; Build keys only on a table that
    // another refers to; the query connection's in front.
    QList<int> ids;
    species->GetActionIds(ids);
    const QList<int> own = {CommandId::FindPopup,          CommandId::ImportPopup,  CommandId::Sort,
                            CommandId::TableDeleteRecords, CommandId::GotoRecord,   CommandId::FirstMatch,
                            CommandId::PreviousMatch,      CommandId::NextMatch,    CommandId::LastMatch,
                            CommandId::AppendRecords,      CommandId::InsertRecord, CommandId::TableInsertColumn,
                            CommandId::ResetFont,          CommandId::BuildKeysFromTablePopup};
    const qsizetype at = ids.indexOf(CommandId::FindPopup);
    ASSERT_GE(at, 0);
    EXPECT_EQ(ids.mid(at, own.size()), own);
    EXPECT_LT(ids.indexOf(CommandId::ConnectQueryPopup), at);
    ids.clear();
    catch2->GetActionIds(ids);
    EXPECT_FALSE(ids.contains(CommandId::BuildKeysFromTablePopup));

    // Until their pages register, the commands that show them are disabled;
    // then those that need records wait for one.
    const int paged[] = {CommandId::Sort,         CommandId::GotoRecord,   CommandId::FindRecords,
                         CommandId::FindAndDelete, CommandId::FindAndReplace, CommandId::FindAndExport,
                         CommandId::TableDeleteRecords, CommandId::InsertRecord, CommandId::AppendRecords,
                         CommandId::TableInsertColumn, CommandId::ImportList,   CommandId::Print};
    for (int id : paged)
        EXPECT_FALSE(Enabled(f, id, catch2)) << id;
    EXPECT_TRUE(Enabled(f, CommandId::ResetFont, catch2));
    // Export has no action, but is offered for a table with records.
    EXPECT_FALSE(Enabled(f, CommandId::Export, catch2));
    EXPECT_TRUE(Enabled(f, CommandId::Export, species));
    dialogs->SortPage = [](MxDBTable&, TSortInfo&, const QString&) { return false; };
    dialogs->GotoRecord = [](MxDBTable&) {};
    dialogs->InsertRecord = [](MxDBTable&) {};
    dialogs->AddColumnPage = [](MxDBTable&, MxDBColumn&, const QString&) { return false; };
    dialogs->TextImport = [](MxDBTable&, const TTextImportStart&) {};
    EXPECT_FALSE(Enabled(f, CommandId::Sort, catch2));
    EXPECT_FALSE(Enabled(f, CommandId::GotoRecord, catch2));
    EXPECT_TRUE(Enabled(f, CommandId::InsertRecord, catch2));
    EXPECT_TRUE(Enabled(f, CommandId::TableInsertColumn, catch2));
    EXPECT_TRUE(Enabled(f, CommandId::ImportList, catch2));
    ASSERT_EQ(ActionOf(f, CommandId::ImportList).DynamicItems().size(), 1u);
    EXPECT_EQ(ActionOf(f, CommandId::ImportList).DynamicItems().front().Caption, "Text");
    EXPECT_TRUE(Enabled(f, CommandId::Sort, species));
    EXPECT_TRUE(Enabled(f, CommandId::GotoRecord, species));

    // The tables that refer to Species, with their captions.
    EXPECT_TRUE(Enabled(f, CommandId::BuildKeysFromTableList, species));
    const auto& items = ActionOf(f, CommandId::BuildKeysFromTableList).DynamicItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().Caption, "Data");
}

TEST(TableCommands, SortKeepsEqualKeysInOrderInOneRewrite)
{
    ProjectFixture f;
    f.NewProject();
    ScopedTableDialogs dialogs;
    MxDBTable* data = f.Table("Data");
    KIVBinaryDataSet& ds = *data->GetDataset();
    const QStringList stations = {"3", "1", "2", "1", "3", "2", "1", "3", "2", "1"};
    QList<QStringList> rows;
    for (int i = 0; i < stations.size(); ++i)
        rows.append({stations.at(i), QString::number(i + 1)});
    AppendRecords(*data, {"Station", "Number"}, rows);
    const QStringList fieldsBefore = FieldNames(ds);
    const int columnsBefore = data->GetCount();
    const int stationField = data->FindColumnByCaption("Station")->GetField();

    int shown = 0;
    QString caption;
    int from = 1;
    bool ascending = true;
    dialogs->SortPage = [&](MxDBTable&, TSortInfo& request, const QString& title) {
        ++shown;
        caption = title;
        // The range starts at the current record and is marked meanwhile.
        EXPECT_EQ(request.Range->From(), ds.RecNo());
        EXPECT_EQ(data->GetMarkMode(), 1);
        EXPECT_TRUE(request.Ascending);
        EXPECT_TRUE(request.WithIndex);
        request.Ascending = ascending;
        request.Fields = {stationField};
        request.Range->SetFrom(from);
        request.Range->SetTo(static_cast<int>(ds.RecordCount()));
        return true;
    };
    f.shell->owner.statusTexts.clear();
    // The file is rewritten once, without a column added and taken out
    // again: its structure never changes.
    int structureChanges = 0;
    QObject::connect(&ds, &TBinaryDataSet::structureChanged, [&] { ++structureChanges; });
    // Offered through a view, the command reaches the table once.
    TView view(data);
    ASSERT_TRUE(RunCommand(f, CommandId::Sort, &view));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, "Sort records: Data");
    EXPECT_EQ(data->GetMarkMode(), 0);
    // Each station's records in their former order (Number).
    EXPECT_EQ(ColumnTexts(*data, "Station"),
              QStringList({"1", "1", "1", "1", "2", "2", "2", "3", "3", "3"}));
    EXPECT_EQ(ColumnTexts(*data, "Number"),
              QStringList({"2", "4", "7", "10", "3", "6", "9", "1", "5", "8"}));
    EXPECT_EQ(FieldNames(ds), fieldsBefore);
    EXPECT_EQ(data->GetCount(), columnsBefore);
    EXPECT_EQ(data->FindColumn("__Index__SORT__"), nullptr);
    EXPECT_EQ(f.shell->owner.statusTexts, QStringList({"Sorting table...", ""}));
    EXPECT_EQ(structureChanges, 0);
    EXPECT_EQ(ds.RecNo(), 1);

    // Descending, equal keys keep their former order as well (Number as
    // it stands now).
    ascending = false;
    ASSERT_TRUE(RunCommand(f, CommandId::Sort, data));
    EXPECT_EQ(ColumnTexts(*data, "Station"),
              QStringList({"3", "3", "3", "2", "2", "2", "1", "1", "1", "1"}));
    EXPECT_EQ(ColumnTexts(*data, "Number"),
              QStringList({"1", "5", "8", "3", "6", "9", "2", "4", "7", "10"}));
    EXPECT_EQ(structureChanges, 0);
    ascending = true;

    // From 5: the record before the range becomes current.
    from = 5;
    ASSERT_TRUE(RunCommand(f, CommandId::Sort, data));
    EXPECT_EQ(ds.RecNo(), 4);

    // Cancel sorts nothing.
    dialogs->SortPage = [](MxDBTable&, TSortInfo&, const QString&) { return false; };
    const QByteArray file = ReadAll(data->GetFileName());
    ASSERT_TRUE(RunCommand(f, CommandId::Sort, data));
    EXPECT_EQ(ReadAll(data->GetFileName()), file);
}

TEST(TableCommands, FailedSortLeavesTheTableAsItWas)
{
    ProjectFixture f;
    f.NewProject();
    ScopedTableDialogs dialogs;
    MxDBTable* data = f.Table("Data");
    KIVBinaryDataSet& ds = *data->GetDataset();
    AppendRecords(*data, {"Station", "Number"}, {{"2", "1"}, {"1", "2"}, {"3", "3"}});
    const QStringList fieldsBefore = FieldNames(ds);
    const int columnsBefore = data->GetCount();
    ds.SetRecNo(2);
    // The store fails: no such sort field.
    dialogs->SortPage = [](MxDBTable&, TSortInfo& request, const QString&) {
        request.Fields = {99};
        request.Range->SetFrom(1);
        request.Range->SetTo(3);
        return true;
    };
    f.shell->owner.statusTexts.clear();
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(RunCommand(f, CommandId::Sort, data));
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().front().kind, MsgKind::Error);
    EXPECT_EQ(FieldNames(ds), fieldsBefore);
    EXPECT_EQ(data->GetCount(), columnsBefore);
    EXPECT_EQ(data->FindColumn("__Index__SORT__"), nullptr);
    EXPECT_EQ(ColumnTexts(*data, "Number"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(f.shell->owner.statusTexts, QStringList({"Sorting table...", ""}));
    EXPECT_EQ(data->GetMarkMode(), 0);
    EXPECT_FALSE(ds.DirectMode());
}

TEST(TableCommands, InsertColumnGivesEveryQueryItsEntry)
{
    ProjectFixture f;
    f.NewProject();
    ScopedTableDialogs dialogs;
    MxDBTable* data = f.Table("Data");
    MxQueryManager& queries = QueryManagerOf(f);
    MxValidationQuery* active = queries.ActiveQuery();
    ASSERT_EQ(active->GetTable(), static_cast<IMxDBTable*>(data));
    MxValidationQuery* first = MakeQuery(f, data);
    MxValidationQuery* second = MakeQuery(f, data);
    MxValidationQuery* onSpecies = MakeQuery(f, f.Table("Species"));
    const int dataEntries = first->GetWhereEntryCount();
    const int speciesEntries = onSpecies->GetWhereEntryCount();
    data->SetVisibleColumnsMask(0);

    // The page names the column and appends its field.
    QString name = "Catch";
    QString caption;
    dialogs->AddColumnPage = [&](MxDBTable& table, MxDBColumn& column, const QString& title) {
        caption = title;
        KIVBinaryDataSet& ds = *table.GetDataset();
        ds.AddColumn(ds.FieldCount(), name, ftFloat, 0, false, false);
        column.SetFieldName(name);
        return true;
    };
    ASSERT_TRUE(RunCommand(f, CommandId::TableInsertColumn, data));
    EXPECT_EQ(caption, "Add column to Data");
    MxDBColumn* added = static_cast<MxDBColumn*>(data->FindColumn("Catch"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetCaption(), "Catch");
    EXPECT_EQ(added->GetField(), 17);
    EXPECT_EQ(active->GetWhereEntryCount(), dataEntries + 1);
    EXPECT_EQ(first->GetWhereEntryCount(), dataEntries + 1);
    EXPECT_EQ(second->GetWhereEntryCount(), dataEntries + 1);
    EXPECT_EQ(onSpecies->GetWhereEntryCount(), speciesEntries);
    EXPECT_EQ(data->GetVisibleColumnsMask(), qint64(1) << 17);

    // A column named as a standard field that was deleted brings its flag
    // back.
    auto* length = static_cast<MxDBColumn*>(data->FindColumn("Length"));
    length->BeforeDelete();
    length->Free();
    EXPECT_FALSE(f.Project()->GetProperties()->GetHasLength());
    name = "Length";
    ASSERT_TRUE(RunCommand(f, CommandId::TableInsertColumn, data));
    EXPECT_TRUE(f.Project()->GetProperties()->GetHasLength());

    // Cancel: no column, no file change, no tree item left.
    dialogs->AddColumnPage = [](MxDBTable&, MxDBColumn&, const QString&) { return false; };
    const QByteArray file = ReadAll(data->GetFileName());
    const int columns = data->GetCount();
    f.shell->owner.log.clear();
    ASSERT_TRUE(RunCommand(f, CommandId::TableInsertColumn, data));
    EXPECT_EQ(data->GetCount(), columns);
    EXPECT_EQ(ReadAll(data->GetFileName()), file);
    EXPECT_EQ(f.shell->owner.take("added").size(), 1);
    EXPECT_EQ(data->FindColumnByCaption("Column 1"), nullptr);
}

TEST(TableCommands, KeysBuiltFromAReferringTable)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    MxDBTable* species = f.Table("Species");
    AppendRecords(*species, {"Species Id", "Latin name"}, {{"5", "Esox lucius"}});
    AppendRecords(*data, {"Species"}, {{"5"}, {"7"}, {"5"}, {"0"}, {"9"}});
    // An empty code, written past the column's default.
    KIVBinaryDataSet& codes = *data->GetDataset();
    codes.SetRecNo(4);
    codes.Edit();
    codes.SetEditText(data->FindColumnByCaption("Species")->GetField(), QString());
    codes.Post();
    f.Project()->GetProperties()->SetMarkRedCode(true);

    Messages().expect(MsgAnswer::Ok);
    ASSERT_TRUE(RunCommand(f, CommandId::BuildKeysFromTableList, species, 0));
    EXPECT_EQ(Messages().askedTexts(), QStringList({"Empty Foreign Code found at Record # 4"}));
    EXPECT_EQ(ColumnTexts(*species, "Species Id"), QStringList({"5", "7", "9"}));
    EXPECT_EQ(ColumnTexts(*species, "Latin name"), QStringList({"Esox lucius", "", ""}));
    EXPECT_EQ(ColumnTexts(*species, "a"), QStringList({"0", "0", "0"}));
    EXPECT_TRUE(f.Project()->GetProperties()->GetMarkRedCode());
    EXPECT_FALSE(species->GetDataset()->DirectMode());
    EXPECT_FALSE(codes.DirectMode());

    // A reference to one of Gear's two key columns cannot name a Gear
    // record: the build ends with the reason, and the key it added before
    // (from a text that holds both parts) goes with it.
    auto* catch2 = static_cast<MxDBTable*>(f.Db()->AddTable("Catch2", false));
    MxDBColumn* gear = AddStoredColumn(*catch2, "Gear", ftString, 3);
    gear->SetRelation("Gear.Gear Id");
    AppendRecords(*catch2, {"Gear"}, {{"A,7"}, {"G"}});
    MxDBTable* gearTable = f.Table("Gear");
    const qint64 gears = gearTable->GetDataset()->RecordCount();
    const QByteArray gearFile = ReadAll(gearTable->GetFileName());
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(Guarded([&] { gearTable->BuildPrimaryKeysFromTable(catch2); }));
    EXPECT_EQ(Messages().askedTexts().last(),
              "Key 'G' of record # 2 has fewer parts than table 'Gear' has key columns.");
    EXPECT_EQ(gearTable->GetDataset()->RecordCount(), gears);
    EXPECT_EQ(ReadAll(gearTable->GetFileName()), gearFile);
    EXPECT_FALSE(gearTable->GetDataset()->DirectMode());
    EXPECT_FALSE(catch2->GetDataset()->DirectMode());
}

TEST(TableCommands, KeysThatCannotBeWrittenLeaveTheTableAsItWas)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    MxDBTable* species = f.Table("Species");
    AppendRecords(*species, {"Species Id"}, {{"5"}});
    AppendRecords(*data, {"Species"}, {{"5"}, {"7"}, {"9"}});
    const QByteArray before = ReadAll(species->GetFileName());
    {
        // The disk is full: the new keys are written at the end of the
        // build, in one write, and that write fails.
        ScopedWriteFault full(0);
        Messages().expect(MsgAnswer::Ok);
        EXPECT_FALSE(RunCommand(f, CommandId::BuildKeysFromTableList, species, 0));
    }
    EXPECT_EQ(Messages().askedTexts().last(), species->GetFileName() + ": " + SystemErrorReason(ENOSPC));
    EXPECT_EQ(ReadAll(species->GetFileName()), before);
    EXPECT_EQ(ColumnTexts(*species, "Species Id"), QStringList({"5"}));
    EXPECT_FALSE(species->GetDataset()->DirectMode());

    // With room on the disk the same build adds the keys.
    ASSERT_TRUE(RunCommand(f, CommandId::BuildKeysFromTableList, species, 0));
    EXPECT_EQ(ColumnTexts(*species, "Species Id"), QStringList({"5", "7", "9"}));
}

TEST(TableCommands, NavigationThroughTheQueryAndExportThroughATemporaryQuery)
{
    ProjectFixture f;
    f.NewProject();
    ScopedTableDialogs dialogs;
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    KIVBinaryDataSet& ds = *notes->GetDataset();
    for (int i = 0; i < 9; ++i) {
        ds.Append();
        ds.Post();
    }
    // No query: the moves are disabled.
    for (int id : {CommandId::NextMatch, CommandId::PreviousMatch, CommandId::FirstMatch, CommandId::LastMatch})
        EXPECT_FALSE(Enabled(f, id, notes)) << id;
    EXPECT_EQ(ActionOf(f, CommandId::NextMatch).Caption(), "&Next");
    notes->SetQuery(MakeTextQuery(f, notes, "(AutoNumber = 3) or (AutoNumber = 7)"));
    const struct
    {
        int id;
        int current;
    } moves[] = {{CommandId::NextMatch, 7},
                 {CommandId::PreviousMatch, 3},
                 {CommandId::FirstMatch, 3},
                 {CommandId::LastMatch, 7}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.id);
        ds.SetRecNo(5);
        EXPECT_TRUE(Enabled(f, move.id, notes));
        ASSERT_TRUE(RunCommand(f, move.id, notes));
        EXPECT_EQ(ds.RecNo(), move.current);
    }

    // Find and export: a query of its own, on this table, gone afterwards.
    MxQueryManager& queries = QueryManagerOf(f);
    auto queriesXml = [&] {
        XmlDocument document(QStringLiteral("QryMng"));
        queries.Save(*document.root());
        return document.toByteArray();
    };
    const QByteArray before = queriesXml();
    const int count = queries.GetQueryCount();
    QPointer<QObject> exported;
    MxQueryManager::SetRecordsExport([&](MxQueryManager& manager, IMxQuery& query, bool direct) {
        exported = dynamic_cast<QObject*>(&query);
        EXPECT_EQ(NodeCaptionOf(&query), "Query");
        EXPECT_EQ(query.GetTable(), static_cast<IMxDBTable*>(notes));
        EXPECT_FALSE(direct);
        EXPECT_EQ(manager.GetQueryCount(), count);
    });
    ASSERT_TRUE(RunCommand(f, CommandId::FindAndExport, notes));
    EXPECT_EQ(exported, nullptr);
    EXPECT_EQ(queries.GetQueryCount(), count);
    EXPECT_EQ(queriesXml(), before);
    // Also when the export fails.
    MxQueryManager::SetRecordsExport([&](MxQueryManager&, IMxQuery& query, bool) {
        exported = dynamic_cast<QObject*>(&query);
        throw MxException("no room");
    });
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(RunCommand(f, CommandId::FindAndExport, notes));
    EXPECT_EQ(exported, nullptr);
    EXPECT_EQ(queriesXml(), before);
}

TEST(TableCommands, TextImportStartsAfterTheLastRecord)
{
    ProjectFixture f;
    f.NewProject();
    ScopedTableDialogs dialogs;
    auto* catch2 = static_cast<MxDBTable*>(f.Db()->AddTable("Catch2", false));
    AMxProjectProperties* properties = f.Project()->GetProperties();
    TTextImportStart seen{0, 0, -5};
    bool importing = false;
    dialogs->TextImport = [&](MxDBTable& table, const TTextImportStart& start) {
        EXPECT_EQ(&table, catch2);
        seen = start;
        importing = properties->GetImporting();
    };
    ASSERT_TRUE(RunCommand(f, CommandId::ImportList, catch2, 0));
    EXPECT_EQ(seen.AtRecord, 0);
    EXPECT_EQ(seen.SourceTo, -1);
    EXPECT_EQ(seen.Mode, 1);
    EXPECT_TRUE(importing);
    EXPECT_FALSE(properties->GetImporting());

    // A wizard that fails: one box, and the import flag off.
    dialogs->TextImport = [](MxDBTable&, const TTextImportStart&) { throw MxException("bad line"); };
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(RunCommand(f, CommandId::ImportList, catch2, 0));
    EXPECT_EQ(Messages().asked().size(), 1);
    EXPECT_FALSE(properties->GetImporting());
}

TEST(TableCommands, ColumnLinksResolvedAgainAfterAnUpdateNotDuringIt)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AMxProjectProperties* properties = f.Project()->GetProperties();
    properties->SetChangedTableId(3);
    data->GetPredefinedFieldMap().Clear();
    bool handled = false;
    bool toChildren = true;
    data->Update(ActionOf(f, CommandId::ResetFont), handled, toChildren);
    EXPECT_EQ(properties->GetChangedTableId(), data->GetCount());
    // Resolving builds the Data table's map of standard fields: not yet.
    EXPECT_EQ(data->GetPredefinedFieldMap().GetCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(data->PredefinedFieldNo(dfLength), 11);

    // Reset font: every column takes the project's table font.
    auto* length = static_cast<MxDBColumn*>(data->FindColumn("Length"));
    length->GetFont().setPointSize(20);
    ASSERT_TRUE(RunCommand(f, CommandId::ResetFont, data));
    EXPECT_EQ(length->GetFont().SizeInPoints(), properties->GetGridFont().SizeInPoints());
}
