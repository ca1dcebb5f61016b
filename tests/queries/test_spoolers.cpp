#include <cmath>

#include <gtest/gtest.h>

#include "core/base/WalkState.h"
#include "core/nodes/CommandIds.h"
#include "project/DataSourceTable.h"
#include "queries/RecordsSpooler.h"
#include "tests/project/QueryFakes.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/FakeTargets.h"

namespace {

// Records the positions a walk visits.
class PositionSink : public ITableSpoolerSink
{
public:
    void RecordSpooled(MxTableSpooler& spooler) override
    {
        records.append(static_cast<int>(spooler.Position()) + 1);
    }
    QList<int> records;
};

// A data walk that logs the records it groups and whether they are in the
// query.
class LoggingDataSpooler : public MxDataSpooler
{
public:
    using MxDataSpooler::MxDataSpooler;
    void AddRecordToGroups(bool groupBreak, bool sampleBreak, bool inQuery) override
    {
        grouped.append(static_cast<int>(Position()) + 1);
        inQueryLog.append(inQuery);
        if (onRecord)
            onRecord(*this);
        MxDataSpooler::AddRecordToGroups(groupBreak, sampleBreak, inQuery);
    }
    QList<int> grouped;
    QList<bool> inQueryLog;
    std::function<void(LoggingDataSpooler&)> onRecord;
};

const QStringList kWalkFields = {"Station", "Mesh", "Relative effort", "Species", "Length"};

// The Data table of the walk tests: Station is the only key that changes.
//   Rec  Station  Mesh  Rel. effort  Species  Length
//   1    1        50    2            5        120
//   2    1        50    2            0        0
//   3    2        -99   3            5        130
//   4    2        50    3            0        0
//   5    3        50    4            7        80
void AppendWalkRecords(MxDBTable& data)
{
    AppendRecords(data, kWalkFields,
                  {{"1", "50", "2", "5", "120"},
                   {"1", "50", "2", "0", "0"},
                   {"2", "-99", "3", "5", "130"},
                   {"2", "50", "3", "0", "0"},
                   {"3", "50", "4", "7", "80"}});
}

struct Totals
{
    int groups;
    int samples;
    double effort;
    double empty;
};

void ExpectTotals(const MxDataSpooler& spooler, const Totals& expected)
{
    EXPECT_EQ(spooler.GroupCount(), expected.groups);
    EXPECT_EQ(spooler.SampleCount(), expected.samples);
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    EXPECT_TRUE(same(spooler.EffortTotal(), expected.effort)) << spooler.EffortTotal();
    EXPECT_TRUE(same(spooler.EmptyEffortTotal(), expected.empty)) << spooler.EmptyEffortTotal();
}

// A new project with a user table "Notes" of ten empty records.
MxDBTable* NotesWithTenRecords(ProjectFixture& f)
{
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    for (int i = 0; i < 10; ++i)
        AppendRecord(*notes, {});
    return notes;
}

// A database whose Data table is a plain table, without the Data table's
// rules.
class PlainDataDatabase : public AMxDBManager
{
public:
    explicit PlainDataDatabase(IMxDBTable* table) : m_table(table) {}
    AMxProject* GetProject() const override { return nullptr; }
    int GetTableCount() const override { return 1; }
    IMxDBTable* GetTable(int index) const override { return index == 0 ? m_table : nullptr; }
    IMxDBTable* FindTable(const QString&) const override { return nullptr; }
    TDataSourceTable* GetDataSourceTable() const override { return nullptr; }
    IMxQueryManager* GetQueryManager() const override { return nullptr; }
    QString GetLogFileName() const override { return QString(); }
    void SetLogFileName(const QString&) override {}
    QString TableFileName(const QString&) const override { return QString(); }
    int IndexOfTable(const IMxDBTable* table) const override { return table == m_table ? 0 : -1; }
    bool IsTableReferenced(const IMxDBTable*) const override { return false; }
    void QueryDeleted(IMxQuery*) override {}
    void QueryTableChanged(IMxQuery*) override {}
    void QueryRenamed(IMxQuery*) override {}
    void ResolveAllColumnLinks() override {}
    IMxDBTable* AddTable(const QString&, bool) override { return nullptr; }

private:
    IMxDBTable* m_table;
};

class PlainDataQueries : public FakeQueryManager
{
public:
    explicit PlainDataQueries(AMxDBManager* database) : m_database(database) {}
    AMxDBManager* GetDBManager() const override { return m_database; }

private:
    AMxDBManager* m_database;
};

}  // namespace

TEST(DataWalk, GroupsSamplesAndEffort)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AppendWalkRecords(*data);
    FieldDataSource rules(*data);
    auto spooler = std::make_unique<LoggingDataSpooler>(data, true);
    spooler->SetDataSource(&rules);
    AMxProjectProperties* properties = f.Project()->GetProperties();
    properties->SetMarkRedCode(true);
    // The walk reads values, not the red code; the user's setting stays.
    bool markRedCodeInWalk = true;
    spooler->onRecord = [&](LoggingDataSpooler&) {
        markRedCodeInWalk = markRedCodeInWalk && !properties->RedCodeMarksSuspended();
        EXPECT_TRUE(properties->GetMarkRedCode());
    };

    // No query: record 3 (unknown mesh) is skipped.
    spooler->Spool(true);
    EXPECT_EQ(spooler->grouped, QList<int>({1, 2, 4, 5}));
    ExpectTotals(*spooler, {3, 3, 9, 3});
    EXPECT_FALSE(markRedCodeInWalk);
    EXPECT_TRUE(properties->GetMarkRedCode());
    EXPECT_FALSE(properties->RedCodeMarksSuspended());
    EXPECT_EQ(spooler->KeyFields(), QList<int>({2, 3, 5, 6, 9, 15}));
    EXPECT_EQ(spooler->GetQuery(), nullptr);  // only while it walks

    // A record-level condition counts as met in the sample test: the same
    // samples, and only record 1 is in the query.
    MxValidationQuery* longFish = MakeTextQuery(f, data, "(Field('Length') > 100)");
    data->SetQuery(longFish);
    spooler->grouped.clear();
    spooler->Spool(true);
    EXPECT_EQ(spooler->grouped, QList<int>({1, 2, 4, 5}));
    EXPECT_EQ(spooler->inQueryLog.mid(4), QList<bool>({true, false, false, false}));
    ExpectTotals(*spooler, {3, 3, 9, 3});

    // A sample-level condition leaves station 2 out altogether.
    MxValidationQuery* notTwo = MakeTextQuery(f, data, "(Field('Station') <> 2)");
    data->SetQuery(notTwo);
    spooler->grouped.clear();
    spooler->Spool(true);
    EXPECT_EQ(spooler->grouped, QList<int>({1, 2, 5}));
    ExpectTotals(*spooler, {2, 2, 6, 0});
    data->SetQuery(nullptr);

    // A sample without effort stops the walk right after its record.
    KIVBinaryDataSet& ds = *data->GetDataset();
    ds.SetRecNo(4);
    ds.Edit();
    ds.SetAsFloat(data->FindColumnByCaption("Relative effort")->GetField(), kNaN);
    ds.Post();
    spooler->grouped.clear();
    Messages().expect(MsgAnswer::Ok);
    spooler->Spool(true);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"The walk stopped at record 4: its sample has no effort value."}));
    EXPECT_EQ(spooler->grouped, QList<int>({1, 2, 4}));
    EXPECT_EQ(spooler->StoppedAtRecord(), 4);
    ExpectTotals(*spooler, {2, 2, kNaN, kNaN});
}

TEST(DataWalk, EffortTakenOnceOrSummedPerSample)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AppendRecords(*data, kWalkFields,
                  {{"1", "50", "1", "5", "1"}, {"1", "50", "2", "5", "1"}, {"1", "50", "3", "5", "1"}});
    FieldDataSource rules(*data);
    auto spooler = std::make_unique<MxDataSpooler>(data, true);
    spooler->SetDataSource(&rules);
    spooler->Spool(true);
    ExpectTotals(*spooler, {1, 1, 1, 0});
    // The plain display writes through the window's status line: the
    // progress text, then nothing.  Only a walk that is not silent lets the
    // events run, through the status line too.
    EXPECT_EQ(f.shell->owner.statusTexts.mid(f.shell->owner.statusTexts.size() - 3),
              QStringList({"Processing record: 0        Sample: 0        Effort: 0 (Empty:0)", "", ""}));
    EXPECT_EQ(f.shell->owner.eventTurns, 0);
    MxDataSpooler shown(data, false);
    shown.SetDataSource(&rules);
    shown.Spool(true);
    ExpectTotals(shown, {1, 1, 1, 0});
    EXPECT_GT(f.shell->owner.eventTurns, 0);
    rules.sumPerSample = true;
    spooler->Spool(true);
    ExpectTotals(*spooler, {1, 1, 6, 0});
    // Samples break on consecutive changes of the keys: station 1 after
    // station 2 is a new sample (efforts 1, 5 and 7 taken once).
    rules.sumPerSample = false;
    AppendRecords(*data, kWalkFields, {{"2", "50", "5", "5", "1"}, {"1", "50", "7", "5", "1"}});
    spooler->Spool(true);
    ExpectTotals(*spooler, {3, 3, 13, 0});
    // The Data table has its rules now; a plain table in its place has
    // none to read, and the walk refuses to start.
    MxDBTable* plain = MxDBTable::Make(f.Db(), nullptr, "Catch2", "Data", f.Db()->TableFileName("Catch2"),
                                       std::nullopt);
    AppendRecords(*plain, {}, {{}});
    PlainDataDatabase database(plain);
    PlainDataQueries queries(&database);
    auto* connection = CreateNode<TestConnection>({.Owner = nullptr, .Caption = "Analysis"});
    connection->manager = &queries;
    {
        MxDataSpooler bare(connection, true);
        ASSERT_EQ(bare.Table(), plain);
        EXPECT_THROW(bare.Spool(true), MxException);
    }
    connection->Free();
}

TEST(DataWalk, TheDataTableSuppliesItsRules)
{
    // The walk table above on the Data table's own rules: the unknown mesh
    // "-99" and the empty catch "0" are its default marks.
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AppendWalkRecords(*data);
    auto& rules = dynamic_cast<MxDataSourceTable&>(*data);
    rules.SetEffortExpression(0, "Field('Relative effort')");
    MxDataSpooler spooler(data, true);
    spooler.Spool(true);
    ExpectTotals(spooler, {3, 3, 9, 3});
    // Summed over the samples' records: 2 + 2 + 3 + 4 (record 3 is skipped
    // for its mesh).
    rules.SetSumAbsEffortPerSample(true);
    spooler.Spool(true);
    ExpectTotals(spooler, {3, 3, 11, 3});
}

TEST(TableWalk, FindAndCount)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithTenRecords(f);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    MxTableWithQuerySpooler& spooler = *notes->Spooler();
    MxValidationQuery* query = MakeTextQuery(f, notes, "(AutoNumber = 3) or (AutoNumber = 7)");
    notes->SetQuery(query);

    struct FindCase
    {
        const char* name;
        int start;
        int mode;
        int current;  // the current record afterwards
    };
    const FindCase finds[] = {
        {"next", 5, MxTableWithQuerySpooler::FindNextMode, 7},
        {"prior", 5, MxTableWithQuerySpooler::FindPriorMode, 3},
        {"first", 5, MxTableWithQuerySpooler::FindFirstMode, 3},
        {"last", 5, MxTableWithQuerySpooler::FindLastMode, 7},
        {"next from the last hit", 7, MxTableWithQuerySpooler::FindNextMode, 7},
        {"count keeps the record", 5, MxTableWithQuerySpooler::CountMode, 5},
    };
    for (const FindCase& c : finds) {
        SCOPED_TRACE(c.name);
        ds.SetRecNo(c.start);
        spooler.SpoolInMode(c.mode);
        EXPECT_EQ(ds.RecNo(), c.current);
        EXPECT_EQ(spooler.Mode(), MxTableWithQuerySpooler::AllMode);
        EXPECT_FALSE(ds.DirectMode());
    }
    ds.SetRecNo(5);
    EXPECT_EQ(spooler.CountHits(), 2);
    EXPECT_EQ(spooler.LowestHit(), 2);
    EXPECT_EQ(spooler.HighestHit(), 6);

    // Nothing found: the current record stays.
    query->SetQueryText("AutoNumber = 11");
    ds.SetRecNo(5);
    EXPECT_FALSE(spooler.FindNext());
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(spooler.CountHits(), 0);
    EXPECT_EQ(spooler.LowestHit(), 9);
    EXPECT_EQ(spooler.HighestHit(), 0);
    // Find prior on record 1 tests record 1 itself.
    query->SetQueryText("AutoNumber = 1");
    ds.SetRecNo(1);
    EXPECT_TRUE(spooler.FindPrior());
    EXPECT_EQ(ds.RecNo(), 1);
    // Without a query every record is a hit.
    notes->SetQuery(nullptr);
    EXPECT_EQ(spooler.CountHits(), 10);
}

TEST(TableWalk, ProgressCancelAndBounds)
{
    ProjectFixture f;
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    for (int i = 0; i < 250; ++i)
        AppendRecord(*notes, {});
    ScopedWalkRecorder recorder;
    WalkRecorder& walks = recorder.walks;
    PositionSink sink;
    MxTableWithQuerySpooler spooler(nullptr, notes, false);
    spooler.SetRecordSink(&sink);

    spooler.Spool(true);
    EXPECT_EQ(walks.texts, QStringList({"Processing record: 0", "Processing record: 100",
                                        "Processing record: 200", ""}));
    EXPECT_EQ(walks.eventsProcessed, 3);
    EXPECT_FALSE(walks.silent);
    EXPECT_EQ(sink.records.size(), 250);

    // Cancel while the events run at position 100: the walk ends there.
    walks.onEvents = [](WalkRecorder& w) {
        if (w.LastText() == "Processing record: 100")
            w.Cancel();
    };
    sink.records.clear();
    spooler.Spool(true);
    EXPECT_EQ(sink.records.size(), 101);
    EXPECT_EQ(sink.records.last(), 101);
    walks.onEvents = nullptr;

    // While it runs every command is disabled; the main window's Close too.
    FakeTarget target({CommandId::FileClose, CommandId::Delete});
    TActionManager& actions = f.shell->owner.manager;
    QList<bool> enabledInWalk;
    walks.onEvents = [&](WalkRecorder&) {
        for (int id : {CommandId::FileClose, CommandId::Delete}) {
            MxDataAction& action = *actions.FindAction(id);
            actions.UpdateActionItem(action, &target);
            enabledInWalk.append(action.Enabled());
        }
    };
    spooler.Spool(true);
    EXPECT_EQ(enabledInWalk.size(), 6);
    EXPECT_FALSE(enabledInWalk.contains(true));
    EXPECT_FALSE(WalkInProgress());
    MxDataAction& close = *actions.FindAction(CommandId::FileClose);
    actions.UpdateActionItem(close, &target);
    EXPECT_TRUE(close.Enabled());
    walks.onEvents = nullptr;

    // Mode 0 walks the marked records, cut by the query's range; ranges
    // beyond the table are cut to it.
    MxValidationQuery* query = MakeQuery(f, notes);
    notes->SetQuery(query);
    notes->SetMarkMode(1);
    notes->SetMarkFirst(4);
    notes->SetMarkLast(8);
    query->SetRecordFrom(6);
    sink.records.clear();
    spooler.Spool(true);
    EXPECT_EQ(sink.records, QList<int>({6, 7, 8}));
    notes->SetMarkMode(0);
    query->SetRecordFrom(245);
    query->SetRecordTo(99999);
    sink.records.clear();
    spooler.Spool(true);
    EXPECT_EQ(sink.records, QList<int>({245, 246, 247, 248, 249, 250}));
    EXPECT_EQ(spooler.CountHits(), 6);
    // A range wholly beyond the table visits no record at all.
    query->SetRecordFrom(300);
    query->SetRecordTo(400);
    sink.records.clear();
    EXPECT_EQ(spooler.CountHits(), 0);
    EXPECT_TRUE(sink.records.isEmpty());
}

TEST(TableWalk, ARecordsSpoolerWalksAndMarksItsRange)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithTenRecords(f);
    notes->GetDataset()->SetRecNo(4);
    PositionSink sink;
    {
        MxRecordsSpooler range(nullptr, notes, 1);
        EXPECT_TRUE(range.Silent());
        EXPECT_EQ(range.From(), 4);
        EXPECT_EQ(range.To(), 4);
        EXPECT_EQ(notes->GetMarkMode(), 1);
        range.SetRecordSink(&sink);
        range.SetTo(7);
        range.Spool(true);
        EXPECT_EQ(sink.records, QList<int>({4, 5, 6, 7}));
        EXPECT_EQ(notes->GetDataset()->RecNo(), 4);
    }
    EXPECT_EQ(notes->GetMarkMode(), 0);
}

TEST(TableWalk, AThrowingStepRestoresEverything)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    QList<QStringList> rows;
    for (int i = 0; i < 10; ++i)
        rows.append({"1", "50", "1", "5", QString::number(i)});
    AppendRecords(*data, kWalkFields, rows);
    FieldDataSource rules(*data);
    ScopedWalkRecorder recorder;
    auto spooler = std::make_unique<LoggingDataSpooler>(data, false);
    spooler->SetDataSource(&rules);
    KIVBinaryDataSet& ds = *data->GetDataset();
    spooler->onRecord = [&](LoggingDataSpooler& s) {
        const qint64 position = s.Position();
        if (position == 1 || position == 3)
            ds.DirectMarkDeleted();
        if (position == 4)
            throw MxException("step failed");
    };
    AMxProjectProperties* properties = f.Project()->GetProperties();
    properties->SetMarkRedCode(true);
    spooler->SetMode(MxTableWithQuerySpooler::AllMode);
    EXPECT_THROW(spooler->SpoolInMode(MxTableWithQuerySpooler::CountMode), MxException);
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_FALSE(ds.DirectMode());
    EXPECT_EQ(recorder.walks.LastText(), "");
    EXPECT_EQ(recorder.walks.begun, 1);
    EXPECT_EQ(recorder.walks.ended, 1);
    EXPECT_FALSE(recorder.walks.active);
    EXPECT_TRUE(properties->GetMarkRedCode());
    EXPECT_EQ(spooler->Mode(), MxTableWithQuerySpooler::AllMode);
    EXPECT_EQ(spooler->GetQuery(), nullptr);
    EXPECT_FALSE(WalkInProgress());
    // The remaining records are the first, third and fifth on.
    EXPECT_EQ(ds.RecordEditText(1, data->FindColumnByCaption("Length")->GetField()), "2");

    // A query that fails while the walk runs: its box once, then the walk
    // ends with everything put back.
    spooler->onRecord = nullptr;
    MxValidationQuery* faulty = MakeTextQuery(f, data, "(Field('Length') div 0) > 1");
    data->SetQuery(faulty);
    Messages().expect(MsgAnswer::Ok);
    EXPECT_THROW(spooler->Spool(true), EMathError);
    EXPECT_EQ(Messages().askedTexts(), QStringList({"There are errors in the query, please correct!"}));
    EXPECT_FALSE(ds.DirectMode());
    EXPECT_EQ(recorder.walks.LastText(), "");
    EXPECT_FALSE(recorder.walks.active);
    EXPECT_TRUE(properties->GetMarkRedCode());
    EXPECT_EQ(spooler->GetQuery(), nullptr);
    EXPECT_FALSE(WalkInProgress());

    // A query that does not compile refuses the data walk before any record.
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);  // the syntax box
    MxValidationQuery* broken = MakeTextQuery(f, data, "Fild('Length') > 3");
    data->SetQuery(broken);
    spooler->grouped.clear();
    const int texts = recorder.walks.texts.size();
    try {
        spooler->Spool(true);
        ADD_FAILURE() << "the walk ran";
    } catch (const MxException& e) {
        EXPECT_EQ(e.message(), "There are errors in the query, please correct!");
    }
    EXPECT_TRUE(spooler->grouped.isEmpty());
    EXPECT_FALSE(recorder.walks.texts.mid(texts).contains("Processing record: 0        Sample: 0        "
                                                          "Effort: 0 (Empty:0)"));
    EXPECT_FALSE(ds.DirectMode());
    EXPECT_TRUE(properties->GetMarkRedCode());
    data->SetQuery(nullptr);

    // An empty table walks nothing.
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    PositionSink sink;
    notes->Spooler()->SetRecordSink(&sink);
    EXPECT_EQ(notes->Spooler()->CountHits(), 0);
    EXPECT_TRUE(sink.records.isEmpty());
}
