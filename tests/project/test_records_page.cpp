/*
 * Runs the find-and-delete and find-and-replace spoolers on a real table file and checks which
 * records they touch. Each test fills a small table, gives it a query, runs a spooler over all
 * records and then compares column texts, record counts or the raw bytes of the file. The byte
 * comparisons also catch writes that the visible texts would not show. The table's query has to be
 * set before a spooler runs.
 */
#include <gtest/gtest.h>

#include "queries/RecordsSpooler.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// A user table "Notes" with an integer N (1..count) and a text S ("s1"...).
MxDBTable* NotesWithRecords(ProjectFixture& f, int count)
{
    // Creates the project itself, so a test calls this once on a fresh fixture. With a count of 2
    // the rows are "1", "s1" and "2", "s2".
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    AddStoredColumn(*notes, "N", ftInteger);
    AddStoredColumn(*notes, "S", ftString, 10);
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i), QStringLiteral("s%1").arg(i)});
    AppendRecords(*notes, {"N", "S"}, rows);
    return notes;
}

// Reads by record index, which counts from 0 here, while RecNo counts from 1. The caption must
// exist, since the column found is dereferenced unchecked.
QStringList Column(MxDBTable& table, const QString& caption)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    const int field = table.FindColumnByCaption(caption)->GetField();
    QStringList texts;
    for (qint64 i = 0; i < ds.RecordCount(); ++i)
        texts << ds.RecordEditText(i, field);
    return texts;
}

// The records (1-based) whose bytes differ between two versions of a table
// file of the same size.
QList<int> ChangedRecords(MxDBTable& table, const QByteArray& before, const QByteArray& after)
{
    const TableLayout& layout = table.GetDataset()->Layout();
    QList<int> changed;
    // Records can only be compared place by place when the sizes agree; otherwise the test fails
    // and the list stays empty.
    if (before.size() != after.size()) {
        ADD_FAILURE() << "the file changed its size";
        return changed;
    }
    // The bytes ahead of the first record must be equal too, so a change there is reported
    // although it belongs to no record.
    EXPECT_EQ(before.left(layout.offset0), after.left(layout.offset0));
    for (qint64 at = layout.offset0; at < before.size(); at += layout.recordSize) {
        // A difference at offset0 + 2 * recordSize gives 2 + 1, so record 3 is listed.
        if (before.mid(at, layout.recordSize) != after.mid(at, layout.recordSize))
            changed.append(static_cast<int>((at - layout.offset0) / layout.recordSize) + 1);
    }
    return changed;
}

}  // namespace

TEST(FindOperations, FindAndDeleteRemovesOnlyTheSelectedRecords)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, 6);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    notes->SetQuery(MakeTextQuery(f, notes, "(Field('N') = 2) or (Field('N') = 5)"));
    FindAndDeleteSpooler spooler(nullptr, notes);

    // The find modes only move.
    ds.SetRecNo(1);
    // Starting from record 1, the next match is record 2, and the count stays at 6 because finding
    // deletes nothing.
    EXPECT_TRUE(spooler.FindNext());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.RecordCount(), 6);

    spooler.SpoolInMode(MxTableWithQuerySpooler::AllMode);
    EXPECT_EQ(Column(*notes, "N"), QStringList({"1", "3", "4", "6"}));
    EXPECT_FALSE(ds.DirectMode());
}

TEST(FindOperations, AMarkRangeOutsideTheQueryRangeTouchesNothing)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, 30);
    MxValidationQuery* query = MakeTextQuery(f, notes, "Field('N') = 20");
    // The query starts at record 20 and the marks cover 5 to 10, so no record lies in both ranges,
    // although record 20 meets the condition.
    query->SetRecordFrom(20);
    notes->SetQuery(query);
    notes->SetMarkMode(2);
    notes->SetMarkFirst(5);
    notes->SetMarkLast(10);
    const QByteArray before = ReadAll(notes->GetFileName());

    FindAndDeleteSpooler remover(nullptr, notes);
    remover.SpoolInMode(MxTableWithQuerySpooler::AllMode);
    // Where entries count from 0 and fields from 1, hence the - 1. The expression gives the
    // replacer a text it would write if it selected a record.
    query->GetWhereEntry(notes->FindColumnByCaption("S")->GetField() - 1)->SetExpr("'gone'");
    FindAndReplaceSpooler replacer(nullptr, notes);
    replacer.SpoolInMode(MxTableWithQuerySpooler::AllMode);

    EXPECT_EQ(notes->GetDataset()->RecordCount(), 30);
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);
}

TEST(FindOperations, AQueryErrorHalfWayDeletesNothing)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, 6);
    AddStoredColumn(*notes, "Z", ftInteger);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    // Z is 1 in the first three records and 0 from record 4 on: the
    // division fails at record 4, after records 1-3 were selected.
    for (int recNo = 1; recNo <= 3; ++recNo) {
        ds.SetRecNo(recNo);
        ds.Edit();
        ds.SetFieldText(notes->FindColumnByCaption("Z")->GetField(), "1");
        ds.Post();
    }
    notes->SetQuery(MakeTextQuery(f, notes, "(Field('N') div Field('Z')) > 0"));
    // Taken after Z was filled in, so the comparison below sees only what the spooler does.
    const QByteArray before = ReadAll(notes->GetFileName());
    Messages().expect(MsgAnswer::Ok);  // the query's own error box

    FindAndDeleteSpooler spooler(nullptr, notes);
    // Records 1 to 3 give 1, 2 and 3, all above 0, and are already selected when record 4 divides
    // by zero. They must survive, so no deletion may reach the file before the query has passed
    // every record.
    EXPECT_ANY_THROW(spooler.SpoolInMode(MxTableWithQuerySpooler::AllMode));
    EXPECT_EQ(Messages().askedTexts(), QStringList({"There are errors in the query, please correct!"}));
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);
    // A failed run has to leave direct mode as well, or later work on the dataset would go on in
    // it.
    EXPECT_FALSE(ds.DirectMode());
}

TEST(FindOperations, FindAndReplaceWritesOnlyIntoSelectedRecords)
{
    ProjectFixture f;
    MxDBTable* notes = NotesWithRecords(f, 6);
    MxValidationQuery* query = MakeQuery(f, notes);
    AMxWhereEntry* n = query->GetWhereEntry(notes->FindColumnByCaption("N")->GetField() - 1);
    n->SetMin("2");
    n->SetMax("4");
    // With this set both limits belong to the range, so 2 and 4 are selected along with 3.
    n->SetEq(true);
    // The value is an expression, so the text needs its own quotes inside the string.
    query->GetWhereEntry(notes->FindColumnByCaption("S")->GetField() - 1)->SetExpr("'new'");
    query->SetQueryText(QString());
    notes->SetQuery(query);
    KIVBinaryDataSet& ds = *notes->GetDataset();
    const QByteArray before = ReadAll(notes->GetFileName());
    FindAndReplaceSpooler spooler(nullptr, notes);

    // A find writes the found record back unchanged.
    ds.SetRecNo(1);
    EXPECT_TRUE(spooler.FindNext());
    EXPECT_EQ(ReadAll(notes->GetFileName()), before);

    spooler.SpoolInMode(MxTableWithQuerySpooler::AllMode);
    EXPECT_EQ(Column(*notes, "S"), QStringList({"s1", "new", "new", "new", "s5", "s6"}));
    // Looks at the bytes of whole records, so a write into record 1, 5 or 6 would show up even if
    // its S text stayed the same.
    EXPECT_EQ(ChangedRecords(*notes, before, ReadAll(notes->GetFileName())), QList<int>({2, 3, 4}));
}
