// Go to, find and insert record, offscreen on real tables, and the table
// commands that open them (and the data-entry form) through the table
// seam.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "project/ui/EntryDialogs.h"
#include "project/ui/FindFrame.h"
#include "project/ui/GotoFrame.h"
#include "project/ui/InsertRecordFrame.h"
#include "queries/RecordsSpooler.h"
#include "queries/ui/QueryConnectionFrame.h"
#include "queries/ui/RecordsFrame.h"
#include "core/ui/PropertyDialog.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// Data records whose Station is their record number.
MxDBTable* NumberedData(ProjectFixture& f, int count)
{
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    QList<QStringList> rows;
    // Number is i % 3 + 1, so that neighbouring records differ there as well: record 10 gets 2,
    // record 11 gets 3.
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i), "5", QString::number(i % 3 + 1), "GN", "F"});
    AppendRecords(*data, {"Station", "Species", "Number", "Gear", "Sex"}, rows);
    return data;
}

// The edit texts of one record without column 0. Fields count from 1 and columns from 0, so field
// f stands at index f - 2 of the result. The callers count records from 1, while ReadAsCurrent
// takes the index from 0.
QStringList RecordTexts(MxDBTable& table, int recNo)
{
    QStringList texts;
    table.GetDataset()->ReadAsCurrent(recNo - 1, [&] {
        for (int i = 1; i < table.GetColumnCount(); ++i)
            texts << table.ColumnAt(i)->GetEditText();
    });
    return texts;
}

// Station holds the number a record had when the table was filled, so this tells which of the old
// records now stands at recNo.
QString StationOf(MxDBTable& table, int recNo)
{
    return RecordTexts(table, recNo).at(dfStation - 2);
}

// A user table "Notes" whose integer N holds 1..count and whose text S
// holds "old".
MxDBTable* FindNotes(ProjectFixture& f, int count)
{
    return NotesTable(f, count, [](int) { return QStringLiteral("old"); });
}

// Chooses the query in the find page's connection list, as a user would.
void ChooseQuery(TfrmFind& page, IMxQuery* query)
{
    // The list is filled afresh, then each entry is made current in turn until the page reports
    // the wanted query. Entries passed on the way are selected too. If none fits, the failure is
    // recorded but the calling test runs on.
    QComboBox* list = page.QueryPage()->QueryList();
    page.QueryPage()->FillList();
    for (int i = 0; i < list->count(); ++i) {
        list->setCurrentIndex(i);
        if (page.QueryPage()->SelectedQuery() == query)
            return;
    }
    ADD_FAILURE() << "query not offered";
}

// Counts the page's reports of a changed record, so a test can tell one report per move from none
// or several.
struct CountingSink : IFindSink
{
    void RecordChanged() override { ++changes; }
    int changes = 0;
};

// The table dialogs as they were, put back when the test ends.
struct ScopedEntryDialogs
{
    // The copy in the initializer is taken before InstallEntryDialogs replaces the table's
    // dialogs; the other way round the destructor would put back the installed ones.
    ScopedEntryDialogs() : saved(MxDBTable::Dialogs()) { InstallEntryDialogs(); }
    ~ScopedEntryDialogs() { MxDBTable::Dialogs() = saved; }
    TTableDialogs saved;
};

}  // namespace

// The record field and the dataset move together: a key changes both at once, and a move past
// either end stays on the last or first record.
TEST(GotoRecord, KeysMoveWithinTheTable)
{
    ProjectFixture f;
    MxDBTable* data = NumberedData(f, 250);
    KIVBinaryDataSet& ds = *data->GetDataset();
    // The page opens on the dataset's current record, so the move has to come before it is built.
    ds.MoveTo(7);
    TfrmGoto page(nullptr, *data);
    QLineEdit* edit = page.RecNoEdit();
    EXPECT_EQ(edit->text(), "7");

    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "250");
    EXPECT_EQ(ds.RecNo(), 250);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "250");
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ds.RecNo(), 1);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "1");
    // Without Ctrl, Home and End move nothing; letters are dropped.
    edit->setText("40");
    // No Enter is pressed here: the 40 reaches the dataset without it.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "40");
    EXPECT_EQ(ds.RecNo(), 40);
    // A page is as many records as the dataset buffers. The table has 250 records so that 40 plus
    // one page still lies inside it, which holds for up to 210 buffered records.
    QTest::keyClick(edit, Qt::Key_PageDown);
    EXPECT_EQ(edit->text(), QString::number(40 + ds.GetBufferCount()));
}

// The Goto dialog is as small as its one line and its Close button need,
// not the least size of a dialog of pages around them.
TEST(GotoRecord, TheDialogFitsItsLine)
{
    // Without the installed dialogs the call through MxDBTable::Dialogs() below would not reach
    // the real Goto page.
    ScopedEntryDialogs dialogs;
    ProjectFixture f;
    MxDBTable* data = NumberedData(f, 3);
    Messages().expectDialog([&](QDialog& dialog) {
        // The dialog is shown and its events are handled first, because only then are the sizes
        // those of the finished layout and isVisible can be true.
        dialog.show();
        QApplication::processEvents();
        const auto* edit = dialog.findChild<QLineEdit*>("ebRecNo");
        const auto& properties = static_cast<TKIVPropFrame&>(dialog);
        EXPECT_TRUE(properties.OkButton()->isVisible());
        EXPECT_LT(dialog.height(), 3 * (edit->height() + properties.OkButton()->height()));
        EXPECT_LT(dialog.width(), TKIVPropFrame::kMinWidth);
        KeepPicture(dialog.grab(), QStringLiteral("goto_record.png"));
        return QDialog::Rejected;
    });
    // The handler above runs inside this call, while the dialog exists.
    MxDBTable::Dialogs().GotoRecord(*data);
}

// Copies of the record before the insert position are written with the grid's edits applied. With
// 20 records, position 10 and 3 repeats, the copies become records 11 to 13 and the old record 11
// moves to 14.
TEST(InsertRecord, InsertsEqualRecordsAfterTheGivenOne)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable* data = NumberedData(f, 20);
    KIVBinaryDataSet& ds = *data->GetDataset();
    ds.MoveTo(10);
    // Both records are read before Apply, which shifts everything behind record 10.
    const QStringList tenth = RecordTexts(*data, 10);
    const QStringList eleventh = RecordTexts(*data, 11);
    TfrmInsertRecord page(nullptr, *data);
    EXPECT_EQ(page.AfterEdit()->text(), "10");
    EXPECT_TRUE(page.PreviousButton()->isChecked());
    page.RepeatEdit()->setText("3");
    TInsertEntryStringGrid* grid = page.Grid();
    // The grid's row keys count like the indexes of RecordTexts, so the same dfNumber - 2 serves
    // for the edit and for the expected text.
    grid->SetCurrentRowKey(dfNumber - 2);
    // The blanks around the 9 do not get into the record.
    grid->EditLine()->setText(" 9 ");
    page.Apply();

    ASSERT_EQ(ds.RecordCount(), 23);
    QStringList expected = tenth;
    expected[dfNumber - 2] = "9";
    for (int recNo = 11; recNo <= 13; ++recNo)
        EXPECT_EQ(RecordTexts(*data, recNo), expected) << recNo;
    EXPECT_EQ(RecordTexts(*data, 14), eleventh);
    EXPECT_EQ(RecordTexts(*data, 10), tenth);
    // The last inserted record is current: 10 + 3 = 13. The texts read above with ReadAsCurrent
    // have not moved it.
    EXPECT_EQ(ds.RecNo(), 13);
    EXPECT_FALSE(ds.DirectMode());

    // Empty record: the columns' default texts, in front of the first.
    TfrmInsertRecord empty(nullptr, *data);
    // Position 0 puts the record in front of the first. Repeat is left as the page sets it, one
    // record, so the old record 1 is found at 2.
    empty.EmptyButton()->setChecked(true);
    empty.AfterEdit()->setText("0");
    empty.Apply();
    EXPECT_EQ(RecordTexts(*data, 1).at(dfNumber - 2), "0");
    EXPECT_EQ(RecordTexts(*data, 1).at(dfMesh - 2), "-99");
    EXPECT_EQ(StationOf(*data, 2), "1");
}

// Apply reports a bad position or repeat count by throwing, with the record count and the file's
// bytes unchanged.
TEST(InsertRecord, BadPositionsInsertNothing)
{
    ProjectFixture f;
    MxDBTable* data = NumberedData(f, 20);
    const QByteArray before = ReadAll(data->GetFileName());
    struct Case
    {
        const char* after;
        const char* repeat;
        const char* message;
    };
    // The upper bound in the message is the record count, 20. The lower one is 0, not 1, because 0
    // means in front of the first record.
    const Case cases[] = {
        {"25", "1", "'Insert After:' must lie between 0 and 20!"},
        {"-1", "1", "'Insert After:' must lie between 0 and 20!"},
        {"5", "0", "'Repeat:' must be at least 1!"},
        {"5", "abc", "'abc' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TfrmInsertRecord page(nullptr, *data);
        page.AfterEdit()->setText(c.after);
        page.RepeatEdit()->setText(c.repeat);
        // Caught by hand instead of with EXPECT_THROW, as the message text is compared too.
        try {
            page.Apply();
            ADD_FAILURE() << "no error";
        } catch (const MxException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
        EXPECT_EQ(data->GetDataset()->RecordCount(), 20);
    }
    EXPECT_EQ(ReadAll(data->GetFileName()), before);
}

// A value the table refuses while the records are written: the records
// inserted for it go again, and the table file is as it was.
TEST(InsertRecord, ARefusedValueLeavesTheTableAsItWas)
{
    ProjectFixture f;
    MxDBTable* data = NumberedData(f, 20);
    KIVBinaryDataSet& ds = *data->GetDataset();
    const QByteArray before = ReadAll(data->GetFileName());
    // The column's own handler stands for a field the store refuses "x" in.
    struct RefusingHandler : IFieldTextHandler
    {
        // The handler replaced by this one. Every text but "x" goes on to it, so the column
        // otherwise works as usual.
        IFieldTextHandler* column = nullptr;
        QString FieldGetText(int fieldNo) override { return column->FieldGetText(fieldNo); }
        void FieldSetText(int fieldNo, const QString& text) override
        {
            if (text == QLatin1String("x"))
                throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
            column->FieldSetText(fieldNo, text);
        }
    } refusing;
    // The column's handler is fetched before it is replaced: the new one forwards to it, and it
    // has to be put back below.
    refusing.column = ds.FieldTextHandler(dfNumber);
    ASSERT_NE(refusing.column, nullptr);
    ds.SetFieldTextHandler(dfNumber, &refusing);
    TfrmInsertRecord page(nullptr, *data);
    page.AfterEdit()->setText("5");
    page.RepeatEdit()->setText("3");
    page.Grid()->SetCurrentRowKey(dfNumber - 2);
    page.Grid()->EditLine()->setText("x");
    // EXPECT and not ASSERT: a failure here must not leave the test before the column's handler is
    // back in place.
    EXPECT_THROW(page.Apply(), EConvertError);
    // The local handler is destroyed before the fixture, so the dataset must not keep its address.
    ds.SetFieldTextHandler(dfNumber, refusing.column);
    // Three records were asked for, yet the count is 20 and not 23, and direct mode is off as
    // after a successful insert.
    EXPECT_EQ(ds.RecordCount(), 20);
    EXPECT_FALSE(ds.DirectMode());
    EXPECT_EQ(ReadAll(data->GetFileName()), before);
}

// Each command goes through the table's Update, which must enable it, and then through Execute,
// which must open the dialog with the caption listed.
TEST(EntryCommands, EachCommandOpensItsPage)
{
    ScopedEntryDialogs dialogs;
    ProjectFixture f;
    MxDBTable* data = NumberedData(f, 3);
    struct Case
    {
        int id;
        const char* caption;
    };
    const Case cases[] = {
        {CommandId::GotoRecord, "Goto record"},
        {CommandId::InsertRecord, "Insert record into Data"},
        {CommandId::AppendRecords, "Data entry"},
        {CommandId::FindRecords, "Find Data records"},
        {CommandId::FindAndDelete, "Find and Delete Data records"},
        {CommandId::FindAndReplace, "Find and Replace Data records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        MxDataAction action(nullptr, nullptr);
        action.SetId(c.id);
        bool handled = false;
        bool toChildren = false;
        data->Update(action, handled, toChildren);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(action.Enabled());
        // Filled while the dialog is open. If Execute opens none, it stays empty and the
        // comparison below fails.
        QString caption;
        Messages().expectDialog([&](QDialog& d) {
            caption = d.windowTitle();
            return QDialog::Rejected;
        });
        // Cleared so that Execute does not start with the result of Update.
        handled = false;
        data->Execute(action, handled, toChildren);
        EXPECT_EQ(caption, c.caption);
    }
}

// With the operation None the page only searches: it has no operation button, and its count and
// move actions wait for a query. The move actions used are 0 for the first hit, 2 for the next and
// 3 for the last.
TEST(FindRecords, CountsMovesAndTellsTheSink)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedWalkRecorder walks;
    ProjectFixture f;
    MxDBTable* notes = FindNotes(f, 20);
    CountingSink sink;
    TfrmFind page(nullptr, *notes, TFindOperation::None, *notes->Spooler(), &sink);
    EXPECT_FALSE(page.CountButton()->isEnabled());
    EXPECT_FALSE(page.MoveAction(2)->isEnabled());
    EXPECT_EQ(page.OperationButton(), nullptr);

    MxValidationQuery* query =
        MakeTextQuery(f, notes, "(Field('N') = 3) or (Field('N') = 5) or (Field('N') = 9)");
    ChooseQuery(page, query);
    // Choosing a query in the list connects it to the table itself, not just to the page.
    EXPECT_EQ(notes->GetQuery(), query);
    EXPECT_TRUE(page.CountButton()->isEnabled());
    page.CountButton()->click();
    // Hits 3..9 span 7 records: 100 x 3 / 7 = 42.9, rounded 43.
    EXPECT_EQ(page.SummaryLabel()->text(), "Searched from 1 to 20\r\nFound from 3 to 9\r\nMatch: 3 of 7 = 43.0%");

    KIVBinaryDataSet& ds = *notes->GetDataset();
    // Record 4 is no hit itself, so the next hit is 5. Neither this move nor the count before it
    // is reported to the sink, which stands at 1 after the trigger.
    ds.MoveTo(4);
    page.MoveAction(2)->trigger();  // F3
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(sink.changes, 1);
    EXPECT_EQ(page.MoveAction(2)->shortcut(), QKeySequence(Qt::Key_F3));
    page.MoveAction(3)->trigger();
    EXPECT_EQ(ds.RecNo(), 9);
    // Three triggered moves, to 5, 9 and 3, make three reports.
    page.MoveAction(0)->trigger();
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(sink.changes, 3);

    // 2 hits over 16 records: 12.5 % rounds to even, 12 (Python's
    // round(12.5) = 12).
    query->SetQueryText("(Field('N') = 3) or (Field('N') = 18)");
    // Each click counts anew with the query's present text. The hits 3 and 18 span 18 - 3 + 1 = 16
    // records.
    page.CountButton()->click();
    EXPECT_TRUE(page.SummaryLabel()->text().endsWith("Match: 2 of 16 = 12.0%"));

    // N ends at 20, so nothing matches: the page says so in a message and clears the summary of
    // the count before.
    query->SetQueryText("Field('N') = 100");
    Messages().expect(MsgAnswer::Ok);
    page.CountButton()->click();
    EXPECT_EQ(Messages().askedTexts(), QStringList({"No match found!"}));
    EXPECT_EQ(Messages().asked().first().kind, MsgKind::Information);
    EXPECT_EQ(page.SummaryLabel()->text(), "");
}

// "Insert new query" connects the new query (the page is live): the
// buttons follow at once, without choosing it again in the list.
TEST(FindRecords, InsertingANewQueryEnablesTheButtons)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable* notes = FindNotes(f, 5);
    TfrmFind page(nullptr, *notes, TFindOperation::Replace, *notes->Spooler());
    EXPECT_FALSE(page.CountButton()->isEnabled());
    EXPECT_FALSE(page.MoveAction(2)->isEnabled());
    QStringList opened;
    // Stands in for the properties dialog of a new node: it notes the caption and answers true, so
    // no real dialog opens.
    SetNodePropertiesDialog([&](AVisibleNodeComponentImpl& node, bool&) {
        opened << node.GetCaption();
        return true;
    });
    const QStringList entries = page.QueryPage()->InsertEntries();
    ASSERT_TRUE(entries.contains("Selection"));
    page.QueryPage()->RunInsertEntry(static_cast<int>(entries.indexOf("Selection")));
    // The hook holds a reference to the local list opened, so it is taken out before the test can
    // end.
    SetNodePropertiesDialog({});
    // The dialog came up once, for the new query alone.
    ASSERT_EQ(opened.size(), 1);
    ASSERT_NE(notes->GetQuery(), nullptr);
    EXPECT_EQ(page.QueryPage()->SelectedQuery(), notes->GetQuery());
    EXPECT_TRUE(page.CountButton()->isEnabled());
    EXPECT_TRUE(page.MoveAction(2)->isEnabled());
}

// Replace writes the S expression of the query into the records whose N lies in 3 to 5. All other
// records must stay the same byte for byte, not just in their texts.
TEST(FindRecords, ReplaceInTheSearchRangeWritesOnlyTheHits)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedWalkRecorder walks;
    ProjectFixture f;
    MxDBTable* notes = FindNotes(f, 20);
    MxValidationQuery* query = MakeQuery(f, notes);
    // Where entries count from 0 and fields from 1, hence the - 1.
    AMxWhereEntry* n = query->GetWhereEntry(notes->FindColumnByCaption("N")->GetField() - 1);
    n->SetMin("3");
    n->SetMax("5");
    n->SetEq(true);
    // The inner quotes belong to the value: it is an expression, here a text literal.
    query->GetWhereEntry(notes->FindColumnByCaption("S")->GetField() - 1)->SetExpr("'new'");
    query->SetQueryText(QString());
    IMxQueryManager* manager = notes->GetQueryManager();
    // Any flags would do as long as the page has to change them: it makes 8 into 8 | 1 | 2 = 11,
    // and 8 must be back once the page is gone.
    manager->SetPageFlags(8);
    // Read after the table is filled and the query set up, so that a difference found later comes
    // from the replace run.
    const QByteArray before = ReadAll(notes->GetFileName());
    const int recordSize = notes->GetDataset()->Layout().recordSize;
    const int offset0 = notes->GetDataset()->Layout().offset0;
    {
        // The page works on the walker by reference, so the walker is declared first and destroyed
        // last.
        FindAndReplaceSpooler walker(nullptr, notes);
        TfrmFind page(nullptr, *notes, TFindOperation::Replace, walker);
        // The query pages show "Replace" (1) beside the connection page's 2.
        EXPECT_EQ(manager->GetPageFlags(), 8 | 1 | 2);
        EXPECT_EQ(page.OperationButton()->text(), "&Replace");
        EXPECT_EQ(page.OperationButton()->toolTip(), "Press to Replace");
        ChooseQuery(page, query);
        QCheckBox* all = page.RecordsPage()->AllInTable();
        EXPECT_EQ(all->text(), "All in search range");
        // Emptied so that the texts checked below come from the search that ticking the box
        // starts.
        f.shell->owner.statusTexts.clear();
        // Ticking the box fills From and To with the whole table, locks To and runs a search,
        // which shows its status text, clears it again and stops at the first hit, record 3.
        all->setChecked(true);
        EXPECT_EQ(page.RecordsPage()->FromEdit()->text(), "1");
        EXPECT_EQ(page.RecordsPage()->ToEdit()->text(), "20");
        EXPECT_TRUE(page.RecordsPage()->ToEdit()->isReadOnly());
        EXPECT_TRUE(f.shell->owner.statusTexts.contains("..browsing.."));
        EXPECT_EQ(f.shell->owner.statusTexts.last(), "");
        EXPECT_EQ(notes->GetDataset()->RecNo(), 3);
        ASSERT_TRUE(page.OperationButton()->isEnabled());
        page.OperationButton()->click();
    }
    EXPECT_EQ(manager->GetPageFlags(), 8);
    // The list counts from 0, so indexes 2, 3 and 4 are records 3, 4 and 5.
    QStringList expected(20, "old");
    for (int i : {2, 3, 4})
        expected[i] = "new";
    EXPECT_EQ(ColumnTexts(*notes, "S"), expected);
    const QByteArray after = ReadAll(notes->GetFileName());
    // Record r starts at offset0 + (r - 1) * recordSize. The hits 3 to 5 are left out, as their
    // bytes have to differ.
    for (int record = 1; record <= 20; ++record) {
        if (record >= 3 && record <= 5)
            continue;
        EXPECT_EQ(after.mid(offset0 + (record - 1) * recordSize, recordSize),
                  before.mid(offset0 + (record - 1) * recordSize, recordSize))
            << "record " << record;
    }
}

// A hit is deleted only if it also lies between From and To. The query hits 5, 10, 15 and 20.
TEST(FindRecords, DeleteRemovesTheHitsWithinTheChosenRange)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedWalkRecorder walks;
    ProjectFixture f;
    MxDBTable* notes = FindNotes(f, 20);
    MxValidationQuery* query = MakeTextQuery(f, notes, "(Field('N') mod 5) = 0");
    FindAndDeleteSpooler walker(nullptr, notes);
    TfrmFind page(nullptr, *notes, TFindOperation::Delete, walker);
    ChooseQuery(page, query);
    // From = To = the record found; then a wider range typed by hand.
    page.MoveAction(0)->trigger();
    EXPECT_EQ(page.RecordsPage()->FromEdit()->text(), "5");
    EXPECT_EQ(page.RecordsPage()->ToEdit()->text(), "5");
    // The range is now 5 to 12, which takes in the hits 5 and 10 only.
    page.RecordsPage()->ToEdit()->setText("12");
    ASSERT_TRUE(page.OperationButton()->isEnabled());
    page.OperationButton()->click();
    // 5 and 10 are gone, 15 and 20 outside the range stay.
    const QStringList left = ColumnTexts(*notes, "N");
    // 20 records less the 2 deleted.
    EXPECT_EQ(left.size(), 18);
    EXPECT_FALSE(left.contains("5"));
    EXPECT_FALSE(left.contains("10"));
    EXPECT_TRUE(left.contains("15"));
    // A range beyond the table runs nothing.
    page.RecordsPage()->FromEdit()->setText("1");
    // With 18 records left, 99 is past the end; the message names the present count, not the 20 of
    // the start.
    page.RecordsPage()->ToEdit()->setText("99");
    Messages().expect(MsgAnswer::Ok);
    // A click on a disabled button does nothing, so it is enabled by hand to make sure the range
    // check itself is reached.
    page.OperationButton()->setEnabled(true);
    page.OperationButton()->click();
    EXPECT_EQ(ColumnTexts(*notes, "N").size(), 18);
    EXPECT_EQ(Messages().askedTexts(), QStringList({"'From' and 'To' must lie between 1 and 18!"}));
}
