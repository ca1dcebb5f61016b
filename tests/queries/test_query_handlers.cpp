/*
 * Runs the query manager's select, delete, update and export on small tables and checks the texts
 * asked, the stored values and the raw bytes of the table file. Each test builds its own project,
 * fills the "Notes" table, queues the answers for the coming boxes and dialogs in Messages(), and
 * only then starts the operation. Messages() and the registered dialogs and frames live outside
 * the fixture, so loops clear the asked texts and the tests that replace registrations reset them
 * at their end.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/base/Guard.h"
#include "project/ui/RecordOperations.h"
#include "core/ui/PropertyDialog.h"
#include "queries/QueryHandlers.h"
#include "queries/ui/ExportFrames.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// A user table "Notes" with an integer N holding the given values and an
// integer Z (1 everywhere but at the records listed in zeros).
MxDBTable* HandlerNotes(ProjectFixture& f, const QList<int>& values, const QList<int>& zeros = {})
{
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    AddStoredColumn(*notes, "N", ftInteger);
    AddStoredColumn(*notes, "Z", ftInteger);
    AddStoredColumn(*notes, "S", ftString, 10);
    QList<QStringList> rows;
    // The loop index counts from 0 and record numbers from 1, so zeros = {6} puts the "0" into the
    // row built at i = 5. S starts as "old" everywhere, which makes an update visible.
    for (int i = 0; i < values.size(); ++i)
        rows.append({QString::number(values.at(i)), zeros.contains(i + 1) ? "0" : "1", "old"});
    AppendRecords(*notes, {"N", "Z", "S"}, rows);
    return notes;
}

QList<int> Range(int from, int to)
{
    // Both ends are included: Range(1, 10) gives ten values, and from > to gives an empty list.
    // Starting at 1 makes N equal to the record number, so the tests can read one as the other.
    QList<int> values;
    for (int i = from; i <= to; ++i)
        values.append(i);
    return values;
}

// The update shows the query page even from the query's node: OK there.
void AcceptQueryPage()
{
    InstallNodeWidgets();
    InstallRecordHandlerDialogs();
    InstallBlankQueryPage();
    Messages().expectDialog(QDialog::Accepted);
}

AMxWhereEntry* EntryOf(MxQueryBase& query, MxDBTable& table, const QString& caption)
{
    // GetField counts from 1 and the where entries from 0, hence the - 1. The caption must exist
    // in the table, because the found column is dereferenced unchecked.
    return query.GetWhereEntry(table.FindColumnByCaption(caption)->GetField() - 1);
}

}  // namespace

TEST(QueryHandlers, DeleteCountsAsksAndRemovesExactlyTheSelection)
{
    for (const MsgAnswer answer : {MsgAnswer::Ok, MsgAnswer::Cancel}) {
        SCOPED_TRACE(answer == MsgAnswer::Ok ? "OK" : "Cancel");
        // Messages() outlives the fixture; without this the second round would also see the text
        // asked in the first.
        Messages().clearAsked();
        ProjectFixture f;
        MxDBTable* notes = HandlerNotes(f, Range(1, 10));
        // The hits 5, 6 and 9 leave a gap: the question names the span 5 to 9 but counts 3.
        // Records 7 and 8 lie inside the span and must survive, so deleting by range instead of by
        // hit would fail here.
        MxValidationQuery* query =
            MakeTextQuery(f, notes, "(Field('N') = 5) or (Field('N') = 6) or (Field('N') = 9)");
        const QByteArray before = ReadAll(notes->GetFileName());
        Messages().expect(answer);
        QueryManagerOf(f).DeleteRecords(query, true);
        EXPECT_EQ(Messages().askedTexts(),
                  QStringList({"This operation affects 3 records from rec. no. 5 to 9. Continue?"}));
        EXPECT_EQ(Messages().asked().first().buttons, MsgButtons::OkCancel);
        if (answer == MsgAnswer::Ok)
            EXPECT_EQ(ColumnTexts(*notes, "N"), QStringList({"1", "2", "3", "4", "7", "8", "10"}));
        else
            EXPECT_EQ(ReadAll(notes->GetFileName()), before);
        // Direct mode must be off again whether the question was confirmed or cancelled.
        EXPECT_FALSE(notes->GetDataset()->DirectMode());
    }
}

TEST(QueryHandlers, ReportsWhatASelectOrAnEmptySelectionAffected)
{
    ProjectFixture f;
    MxDBTable* notes = HandlerNotes(f, Range(1, 60));
    // Records 3, 10..19 and 57: twelve hits.
    MxValidationQuery* query = MakeTextQuery(
        f, notes, "(Field('N') = 3) or (Field('N') = 57) or ((Field('N') >= 10) and (Field('N') <= 19))");
    Messages().expect(MsgAnswer::Ok);
    QueryManagerOf(f).SelectRecords(query, true);
    EXPECT_EQ(Messages().askedTexts(), QStringList({"12 records from rec. no. 3 to 57 affected!"}));
    // A select does more than report: it leaves the table connected to the query.
    EXPECT_EQ(notes->GetQuery(), query);

    Messages().clearAsked();
    query->SetQueryText("Field('N') = 100");
    const QByteArray before = ReadAll(notes->GetFileName());
    Messages().expect(MsgAnswer::Ok);
    QueryManagerOf(f).DeleteRecords(query, true);
    // With no hit there is no span to name and nothing to confirm, so a plain report takes the
    // place of the "Continue?" question.
    EXPECT_EQ(Messages().askedTexts(), QStringList({"0 records affected!"}));
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);
}

TEST(QueryHandlers, UpdateWritesOnlyTheSelectedRecords)
{
    ProjectFixture f;
    // The values are unsorted on purpose: the bounds 10 to 20 hit 15 and 12, which are records 2
    // and 4, while record 3 with 25 lies between them and must stay as it is.
    MxDBTable* notes = HandlerNotes(f, {5, 15, 25, 12});
    MxValidationQuery* query = MakeQuery(f, notes);
    AMxWhereEntry* n = EntryOf(*query, *notes, "N");
    n->SetMin("10");
    n->SetMax("20");
    n->SetEq(true);
    // The inner quotes belong to the expression: the entry takes an expression, here a string
    // literal, as the new value for S.
    EntryOf(*query, *notes, "S")->SetExpr("'Tilapia'");
    query->SetQueryText(QString());
    const QByteArray before = ReadAll(notes->GetFileName());
    const int recordSize = notes->GetDataset()->Layout().recordSize;
    const int offset0 = notes->GetDataset()->Layout().offset0;

    AcceptQueryPage();
    Messages().expect(MsgAnswer::Ok);
    QueryManagerOf(f).UpdateRecords(query, true);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"This operation affects 2 records from rec. no. 2 to 4. Continue?"}));
    EXPECT_EQ(ColumnTexts(*notes, "S"), QStringList({"old", "Tilapia", "old", "Tilapia"}));
    const QByteArray after = ReadAll(notes->GetFileName());
    // Unselected records must keep every byte, not just the same S. Record 3, for example, is the
    // slice of recordSize bytes starting at offset0 + 2 * recordSize.
    for (int record : {1, 3})
        EXPECT_EQ(after.mid(offset0 + (record - 1) * recordSize, recordSize),
                  before.mid(offset0 + (record - 1) * recordSize, recordSize))
            << "record " << record;
}

TEST(QueryHandlers, AnErrorInTheCountingPassEndsTheOperation)
{
    struct ErrorCase
    {
        const char* name;
        bool update;
        QString text;     // the query text
        QString replace;  // the update's expression for S
    };
    // The first two cases fail in the selection itself. In the third the query holds for all ten
    // records and only the replacement fails, so the counting pass has to evaluate the
    // replacements too.
    const ErrorCase cases[] = {
        {"delete, the query divides by zero", false, "(Field('N') div Field('Z')) > 0", ""},
        {"update, the query divides by zero", true, "(Field('N') div Field('Z')) > 0", ""},
        {"update, the replacement divides by zero", true, "Field('N') > 0", "Field('N') div Field('Z')"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Messages().clearAsked();
        ProjectFixture f;
        // Z is 0 in record 6 only.
        MxDBTable* notes = HandlerNotes(f, Range(1, 10), {6});
        // Records 1 to 5 evaluate without error before record 6 fails. Had the operation written
        // or deleted while counting, the byte comparison below would show it.
        MxValidationQuery* query = MakeTextQuery(f, notes, c.text);
        if (!c.replace.isEmpty())
            EntryOf(*query, *notes, "S")->SetExpr(c.replace);
        const QByteArray before = ReadAll(notes->GetFileName());
        Messages().expect(MsgAnswer::Ok);
        if (c.update)
            AcceptQueryPage();
        if (c.update)
            QueryManagerOf(f).UpdateRecords(query, true);
        else
            QueryManagerOf(f).DeleteRecords(query, true);
        // The error box is the only one: no count is offered for confirmation after a failed pass.
        EXPECT_EQ(Messages().askedTexts(), QStringList({"There are errors in the query, please correct!"}));
        EXPECT_EQ(ReadAll(notes->GetFileName()), before);
        EXPECT_FALSE(notes->GetDataset()->DirectMode());
    }
}

TEST(QueryHandlers, APassShowsItsProgressEveryHundredRecords)
{
    ProjectFixture f;
    MxDBTable* notes = HandlerNotes(f, Range(1, 250));
    MxValidationQuery* query = MakeTextQuery(f, notes, "Field('N') = 1");
    // The recorder has to exist before the pass starts, or the progress texts would be missed.
    ScopedWalkRecorder recorder;
    Messages().expect(MsgAnswer::Ok);
    QueryManagerOf(f).SelectRecords(query, true);
    // 250 records give a text at 100 and at 200; the last 50 add none, and the closing empty text
    // clears the display.
    EXPECT_EQ(recorder.walks.texts,
              QStringList({"Processing record: 100", "Processing record: 200", ""}));
}

TEST(QueryHandlers, TheQueryPageGetsTheCaptionAndTheOperationsFlags)
{
    ProjectFixture f;
    MxDBTable* notes = HandlerNotes(f, Range(1, 3));
    InstallNodeWidgets();
    InstallRecordHandlerDialogs();
    InstallBlankQueryPage();
    MxQueryManager& manager = QueryManagerOf(f);
    // 16 differs from the flags of all four operations, so finding it again at the end proves that
    // each operation puts the former flags back.
    manager.SetPageFlags(16);
    QList<int> flagsSeen;
    // The factory runs while an operation is showing its page, so it reads the flags in force at
    // that moment. It holds references to locals of this test and must be unregistered before they
    // go.
    RegisterNodeFrame(PageKey::QuerySelect, [&](QWidget* parent, AVisibleNodeComponentImpl&) -> QWidget* {
        flagsSeen << manager.GetPageFlags();
        return new QWidget(parent);
    });
    MxValidationQuery* query = MakeTextQuery(f, notes, "Field('N') = 2");
    QStringList captions;
    auto page = [&](int result) {
        // The inner lambda runs only when the dialog opens, after page() has returned, so result
        // is captured by copy.
        Messages().expectDialog([&, result](QDialog& d) {
            captions << d.windowTitle();
            return result;
        });
    };

    // Cancel on the page of a delete from a table: no pass, no box.
    const QByteArray before = ReadAll(notes->GetFileName());
    page(QDialog::Rejected);
    manager.DeleteRecords(query, false);
    EXPECT_TRUE(Messages().askedTexts().isEmpty());
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);
    // The update shows its page also from the query's node.
    page(QDialog::Rejected);
    manager.UpdateRecords(query, true);
    // The text export: the properties first (Cancel), then the page.
    TChooseExternalFormatProperties& format = manager.ExportFormat();
    // With this destination the export opens two dialogs before the query page, so three answers
    // are queued in that order. Only the page's answer records a caption.
    format.Destination = 0;
    Messages().expectDialog(QDialog::Accepted);  // Choose Format
    Messages().expectDialog(QDialog::Rejected);  // Text export properties
    page(QDialog::Rejected);
    manager.ExportRecords(query, true);
    // A select from the node runs at once; from a table it shows the page.
    page(QDialog::Accepted);
    Messages().expect(MsgAnswer::Ok);
    manager.SelectRecords(query, false);

    EXPECT_EQ(captions, QStringList({"Delete from Notes", "Update Notes", "Export from Notes",
                                     "Select from Notes"}));
    // In order: delete 2, update 3, export 6, select 2.
    EXPECT_EQ(flagsSeen, QList<int>({2, 3, 6, 2}));
    EXPECT_EQ(manager.GetPageFlags(), 16);
    // Three of the four pages were cancelled, so only the accepted select reports anything.
    EXPECT_EQ(Messages().askedTexts(), QStringList({"1 records from rec. no. 2 to 2 affected!"}));
    RegisterNodeFrame(PageKey::QuerySelect, {});
}

// --- through the commands ----------------------------------------------------------------

namespace {

MxDataAction& HandlerAction(ProjectFixture& f, int id)
{
    return *f.shell->owner.manager.FindAction(id);
}

bool RunHandlerCommand(ProjectFixture& f, int id, TActionTarget* target, bool* enabled = nullptr)
{
    MxDataAction& action = HandlerAction(f, id);
    // The update comes first so that Enabled() reflects this target when it is read; the entry is
    // then executed under Guarded, whose result is returned.
    f.shell->owner.manager.UpdateActionItem(action, target);
    if (enabled)
        *enabled = action.Enabled();
    TActionControlInfo info{TargetRef(target), &action, 0};
    return Guarded([&] { f.shell->owner.manager.ExecuteEntry(info, false); });
}

}  // namespace

TEST(QueryHandlers, TableAndQueryCommandsReachTheirDialogs)
{
    ProjectFixture f;
    MxDBTable* notes = HandlerNotes(f, Range(1, 4));
    // A copy, taken before InstallRecordOperations changes the shared dialogs, so that the end of
    // the test can put them back.
    const TTableDialogs saved = MxDBTable::Dialogs();
    InstallNodeWidgets();
    InstallRecordOperations();
    QStringList titles;
    auto reject = [&] {
        Messages().expectDialog([&](QDialog& d) {
            titles << d.windowTitle();
            return int(QDialog::Rejected);
        });
    };
    bool enabled = false;
    reject();
    EXPECT_TRUE(RunHandlerCommand(f, CommandId::TableDeleteRecords, notes, &enabled));
    EXPECT_TRUE(enabled);
    reject();
    EXPECT_TRUE(RunHandlerCommand(f, CommandId::FindAndExport, notes, &enabled));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(titles, QStringList({"Delete Notes records", "Choose Format"}));

    // From the query's node the operations run at once.
    MxValidationQuery* query = MakeTextQuery(f, notes, "Field('N') = 2");
    Messages().expect(MsgAnswer::Ok);
    EXPECT_TRUE(RunHandlerCommand(f, CommandId::FindRecords, query));
    // Cancelling the delete keeps all four records, which the count below confirms.
    Messages().expect(MsgAnswer::Cancel);
    EXPECT_TRUE(RunHandlerCommand(f, CommandId::FindAndDelete, query));
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"1 records from rec. no. 2 to 2 affected!",
                           "This operation affects 1 records from rec. no. 2 to 2. Continue?"}));
    EXPECT_EQ(notes->GetDataset()->RecordCount(), 4);
    MxDBTable::Dialogs() = saved;
    // The export handler is static too and would otherwise stay set for later tests.
    MxQueryManager::SetRecordsExport({});
}
