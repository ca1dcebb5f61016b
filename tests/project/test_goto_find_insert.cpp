// Go to, find and insert record, offscreen on real tables, and the table
// commands that open them (and the data-entry form) through the table
// seam.

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "project/ui/EntryDialogs.h"
#include "project/ui/GotoFrame.h"
#include "project/ui/InsertRecordFrame.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// Data records whose Station is their record number.
MxDBTable* NumberedData(ProjectFixture& f, int count)
{
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i), "5", QString::number(i % 3 + 1), "GN", "F"});
    AppendRecords(*data, {"Station", "Species", "Number", "Gear", "Sex"}, rows);
    return data;
}

QStringList RecordTexts(MxDBTable& table, int recNo)
{
    QStringList texts;
    table.GetDataset()->ReadAsCurrent(recNo - 1, [&] {
        for (int i = 1; i < table.GetColumnCount(); ++i)
            texts << table.ColumnAt(i)->GetEditText();
    });
    return texts;
}

QString StationOf(MxDBTable& table, int recNo)
{
    return RecordTexts(table, recNo).at(dfStation - 2);
}

// The table dialogs as they were, put back when the test ends.
struct ScopedEntryDialogs
{
    ScopedEntryDialogs() : saved(MxDBTable::Dialogs()) { InstallEntryDialogs(); }
    ~ScopedEntryDialogs() { MxDBTable::Dialogs() = saved; }
    TTableDialogs saved;
};

}  // namespace

TEST(GotoRecord, KeysMoveWithinTheTable)
{
    ProjectFixture f;
    MxDBTable* data = NumberedData(f, 250);
    KIVBinaryDataSet& ds = *data->GetDataset();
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
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "40");
    EXPECT_EQ(ds.RecNo(), 40);
    QTest::keyClick(edit, Qt::Key_PageDown);
    EXPECT_EQ(edit->text(), QString::number(40 + ds.GetBufferCount()));
}

TEST(InsertRecord, InsertsEqualRecordsAfterTheGivenOne)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable* data = NumberedData(f, 20);
    KIVBinaryDataSet& ds = *data->GetDataset();
    ds.MoveTo(10);
    const QStringList tenth = RecordTexts(*data, 10);
    const QStringList eleventh = RecordTexts(*data, 11);
    TfrmInsertRecord page(nullptr, *data);
    EXPECT_EQ(page.AfterEdit()->text(), "10");
    EXPECT_TRUE(page.PreviousButton()->isChecked());
    page.RepeatEdit()->setText("3");
    TInsertEntryStringGrid* grid = page.Grid();
    grid->SetCurrentRowKey(dfNumber - 2);
    grid->EditLine()->setText(" 9 ");
    page.Apply();

    ASSERT_EQ(ds.RecordCount(), 23);
    QStringList expected = tenth;
    expected[dfNumber - 2] = "9";
    for (int recNo = 11; recNo <= 13; ++recNo)
        EXPECT_EQ(RecordTexts(*data, recNo), expected) << recNo;
    EXPECT_EQ(RecordTexts(*data, 14), eleventh);
    EXPECT_EQ(RecordTexts(*data, 10), tenth);
    EXPECT_EQ(ds.RecNo(), 13);
    EXPECT_FALSE(ds.DirectMode());

    // Empty record: the columns' default texts, in front of the first.
    TfrmInsertRecord empty(nullptr, *data);
    empty.EmptyButton()->setChecked(true);
    empty.AfterEdit()->setText("0");
    empty.Apply();
    EXPECT_EQ(RecordTexts(*data, 1).at(dfNumber - 2), "0");
    EXPECT_EQ(RecordTexts(*data, 1).at(dfMesh - 2), "-99");
    EXPECT_EQ(StationOf(*data, 2), "1");
}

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
        QString caption;
        Messages().expectDialog([&](QDialog& d) {
            caption = d.windowTitle();
            return QDialog::Rejected;
        });
        handled = false;
        data->Execute(action, handled, toChildren);
        EXPECT_EQ(caption, c.caption);
    }
}
