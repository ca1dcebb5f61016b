#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include <QDateTime>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include "core/files/FileLayerFaults.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryFieldValues.h"
#include "tests/core/TableFileFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScriptedMessageService.h"

// Golden files: the bytes below were worked out from the file layout with
// Python's struct module (little-endian int32 header, 45-byte descriptors,
// status word then slots), independently of the store.

TEST_F(TableFileTest, GoldenOneStringField)
{
    auto ds = Create({{"A", ftString, 10}});
    for (const char* text : {"x", "yy", "zzz"})
        AppendRecord(*ds, {text});
    EXPECT_EQ(ds->RecordCount(), 3);
    const QByteArray bytes = ReadBytes(path());
    ASSERT_EQ(bytes.size(), 111);
    EXPECT_EQ(bytes.left(12), Hex("12 00 00 00 01 00 00 00 39 00 00 00"));
    // Record 2 at 57 + 2 * 18: status 0, "zzz", zero byte, rest zero.
    EXPECT_EQ(bytes.mid(93, 18), Hex("00000000 7a7a7a00 00000000 00000000 0000"));
}

TEST_F(TableFileTest, GoldenStringAndInteger)
{
    auto ds = Create({{"A", ftString, 10}, {"N", ftInteger, 0}});
    AppendRecord(*ds, {"abc", -5});
    EXPECT_EQ(ReadBytes(path()),
              Hex("160000000200000066000000410000000000000000000000000000000000000000000000"
                  "00000000010e0000000a00000000000000000000004e0000000000000000000000000000"
                  "000000000000000000000000000304000000000000000000000000000000000000006162"
                  "630000000000000000000000fbffffff"));
}

TEST_F(TableFileTest, GoldenDateTimeBooleanFloatSmallint)
{
    auto ds = Create({{"D", ftDate, 0}, {"T", ftTime, 0}, {"B", ftBoolean, 0}, {"F", ftFloat, 0},
                      {"S", ftSmallint, 0}});
    AppendRecord(*ds, {QDate(2000, 1, 1), QTime(12, 30), true, 1.5, -2});
    const QByteArray bytes = ReadBytes(path());
    ASSERT_EQ(bytes.size(), 261);
    EXPECT_EQ(bytes.left(12), Hex("18 00 00 00 05 00 00 00 ed 00 00 00"));
    EXPECT_EQ(bytes.mid(237),
              Hex("00 00 00 00 08 24 0b 00 40 a5 ae 02 01 00 00 00 00 00 00 00 f8 3f fe ff"));
    // Read back through the data set.
    ds->First();
    EXPECT_EQ(ds->GetValue(1).toDate(), QDate(2000, 1, 1));
    EXPECT_EQ(ds->GetValue(2).toTime(), QTime(12, 30));
    EXPECT_EQ(ds->GetValue(3).toBool(), true);
    EXPECT_EQ(ds->GetValue(4).toDouble(), 1.5);
    EXPECT_EQ(ds->GetValue(5).toInt(), -2);
    // 1 January 2000 is the date-time value 36526.
    EXPECT_EQ(ds->GetAsFloat(1), 36526.0);

    // Date and time: 730120 days * 86,400,000 + 43,200,000 ms.
    auto dt = Create({{"X", ftDateTime, 0}}, false, path("dt.bds"));
    AppendRecord(*dt, {QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC)});
    EXPECT_EQ(ReadBytes(path("dt.bds")).right(8), Hex("00 00 07 5b c2 af cc 42"));
    dt->First();
    EXPECT_EQ(dt->GetAsFloat(1), 36526.5);
    // Times are rounded to the millisecond, not truncated.
    dt->Edit();
    dt->SetAsFloat(1, 36526.5 + 0.9 / 86400000.0);
    dt->Post();
    EXPECT_EQ(ReadBytes(path("dt.bds")).right(8), Hex("80 00 07 5b c2 af cc 42"));  // 63,082,411,200,001 ms
}

TEST_F(TableFileTest, OpenRecomputesLayoutAndReadsZeroSlots)
{
    auto ds = Create({{"A", ftString, 10}, {"D", ftDate, 0}, {"T", ftTime, 0}, {"X", ftDateTime, 0},
                      {QByteArray("r\xc2\xb2").constData(), ftFloat, 0}});
    ds->Close();
    // A never-written record, then a garbage first-record offset: the
    // records follow the descriptors.
    const int recordSize = 4 + 14 + 4 + 4 + 8 + 8;
    AppendBytes(path(), QByteArray(recordSize, '\0'));
    QByteArray bytes = ReadBytes(path());
    EXPECT_EQ(bytes.mid(12 + 4 * 45, 4), Hex("72 b2 00 00"));  // "r²" in one byte each
    qToLittleEndian<std::int32_t>(-7, bytes.data() + 8);
    WriteBytes(path(), bytes);
    ds->Open();
    EXPECT_EQ(ds->Layout().recordSize, recordSize);
    EXPECT_EQ(ds->Layout().offset0, 12 + 5 * 45);
    EXPECT_EQ(ds->FieldDef(5).Name, QString::fromUtf8("r\xc2\xb2"));
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->GetValue(1).toString(), "");
    EXPECT_EQ(ds->GetValue(2).toDate(), QDate(1, 1, 1));
    EXPECT_EQ(ds->GetValue(3).toTime(), QTime(0, 0, 0, 1));
    EXPECT_EQ(ds->GetValue(4).toDateTime(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));

    // A string that fills the field keeps its characters and a zero; one
    // longer than the field is refused whole (a cut text would be another
    // text) and the slot keeps its value.
    ds->Edit();
    ds->SetValue(1, "1234567890");
    EXPECT_THROW(ds->SetValue(1, "123456789012"), EConvertError);
    EXPECT_THROW(ds->SetEditText(1, "12345678901"), EConvertError);
    ds->Post();
    EXPECT_EQ(ReadBytes(path()).mid(12 + 5 * 45 + 4, 14), QByteArray("1234567890\0\0\0\0", 14));
    EXPECT_EQ(ds->GetValue(1).toString(), "1234567890");
    // The header is written back from the recomputed layout.
    ds->WriteHeader();
    EXPECT_EQ(ReadBytes(path()).left(12), Hex("2a000000 05000000 ed000000"));

    // Stray bytes after the last record are not counted; a rebuild drops
    // them.
    ds->Close();
    AppendBytes(path(), QByteArray(7, 'z'));
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 1);
    ds->AddColumn(5, "N", ftInteger, 0, false, false);
    ds->DeleteColumn(5);
    EXPECT_EQ(ReadBytes(path()).size(), 12 + 5 * 45 + recordSize);
}

TEST_F(TableFileTest, RecNoFieldAndInternalCalcDescriptor)
{
    auto ds = Create({{"A", ftString, 10}}, true);
    for (const char* text : {"x", "yy", "zzz"})
        AppendRecord(*ds, {text});
    ASSERT_EQ(ds->FieldCount(), 2);
    EXPECT_EQ(ds->FieldDef(1).Name, "Rec No");
    EXPECT_EQ(ds->FieldDef(2).Name, "A");
    ds->SetRecNo(2);
    EXPECT_EQ(ds->GetValue(1).toInt(), 2);
    EXPECT_EQ(ds->GetValue(2).toString(), "yy");
    ds->Edit();
    ds->SetValue(1, 77);
    ds->Post();
    EXPECT_EQ(ds->GetValue(1).toInt(), 2);
    // The file has only the stored field.
    EXPECT_EQ(ReadBytes(path()).left(12), Hex("12 00 00 00 01 00 00 00 39 00 00 00"));

    // A stored internal-calc "Rec No" has no slot: the next field's slot
    // starts at 4.
    auto calc = std::make_unique<TBinaryDataSet>(nullptr, false);
    calc->FileName = path("calc.bds");
    calc->AddFieldDef("Rec No", ftInteger, 0, -1, true);
    calc->AddFieldDef("A", ftString, 10);
    calc->CreateTable();
    const QByteArray bytes = ReadBytes(path("calc.bds"));
    EXPECT_EQ(bytes.left(12), Hex("12 00 00 00 02 00 00 00 66 00 00 00"));
    EXPECT_EQ(bytes.mid(12 + 28, 17), Hex("03 00000000 00000000 ffffffff 01 000000"));
    EXPECT_EQ(calc->FieldDef(2).Offset, 4);
    EXPECT_TRUE(calc->FieldDef(1).ReadOnly);
}

TEST_F(TableFileTest, CursorBoundariesBookmarksAndEditing)
{
    auto ds = Create({{"N", ftInteger, 0}});
    // Empty: First and Last find nothing, fetches answer end-of-file.
    EXPECT_TRUE(ds->Eof() && ds->Bof());
    ds->InternalLast();
    EXPECT_EQ(ds->CurrentIndex(), 0);
    EXPECT_EQ(ds->GetRecord(TBinaryDataSet::GetMode::Current, true), TBinaryDataSet::GetResult::Eof);
    for (int v : {10, 20, 30})
        AppendRecord(*ds, {v});

    ds->InternalFirst();
    EXPECT_EQ(ds->CurrentIndex(), -1);
    EXPECT_EQ(ds->GetRecord(TBinaryDataSet::GetMode::Current, false), TBinaryDataSet::GetResult::Error);
    EXPECT_THROW(
        try { ds->GetRecord(TBinaryDataSet::GetMode::Current, true); } catch (const EBinaryDataSetError& e) {
            EXPECT_STREQ(e.what(), "GetRecord: Invalid record");
            throw;
        },
        EBinaryDataSetError);
    EXPECT_EQ(ds->GetRecord(TBinaryDataSet::GetMode::Prior, false), TBinaryDataSet::GetResult::Bof);
    ds->InternalLast();
    EXPECT_EQ(ds->CurrentIndex(), 3);
    EXPECT_EQ(ds->GetRecord(TBinaryDataSet::GetMode::Prior, false), TBinaryDataSet::GetResult::Ok);
    EXPECT_EQ(ds->CurrentIndex(), 2);
    EXPECT_EQ(ds->GetRecord(TBinaryDataSet::GetMode::Next, false), TBinaryDataSet::GetResult::Eof);
    EXPECT_EQ(ds->CurrentIndex(), 2);

    ds->First();
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Next();
    ds->Next();
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->GetValue(1).toInt(), 30);
    ds->SetRecNo(9);  // outside 1..count: stays
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(ds->MoveBy(-5), -2);
    EXPECT_EQ(ds->GetValue(1).toInt(), 10);

    EXPECT_EQ(*ds->GetBookmark(), 0);
    ds->GotoBookmark(2);
    EXPECT_EQ(ds->GetValue(1).toInt(), 30);
    for (int bad : {-1, 3}) {
        try {
            ds->GotoBookmark(bad);
            ADD_FAILURE() << bad;
        } catch (const EBinaryDataSetError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Bookmark %1 not found").arg(bad));
        }
    }
    EXPECT_EQ(TBinaryDataSet::CompareBookmarks(1, std::nullopt), -1);
    EXPECT_EQ(TBinaryDataSet::CompareBookmarks(std::nullopt, 0), 1);
    EXPECT_EQ(TBinaryDataSet::CompareBookmarks(std::nullopt, std::nullopt), 0);
    EXPECT_EQ(TBinaryDataSet::CompareBookmarks(2, 1), 1);

    // An insert in the middle is appended after the last record.
    ds->SetRecNo(2);
    ds->Insert();
    ds->SetValue(1, 15);
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->RecNo(), 4);
    // Edit writes in place; Cancel restores the buffer.
    ds->SetRecNo(1);
    ds->Edit();
    ds->SetValue(1, 11);
    ds->Cancel();
    EXPECT_EQ(ds->GetValue(1).toInt(), 10);
    EXPECT_THROW(ds->SetValue(1, 12), EBinaryDataSetError);  // not editing

    // A deleted record is still counted and read, with status -1.
    ds->SetRecNo(2);
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(ds->CurrentStatus(), -1);
    EXPECT_EQ(ds->GetValue(1).toInt(), 20);
    // Direct mode on and off without marks keeps it; a rebuild drops it.
    ds->SetDirectMode(true);
    ds->SetDirectMode(false);
    EXPECT_EQ(ds->RecordCount(), 4);
    ds->AddColumn(1, "M", ftSmallint, 0, false, false);
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(TableFileTest, ReplacePrompt)
{
    auto ds = Create({{"A", ftString, 10}});
    AppendRecord(*ds, {"keep"});
    const QByteArray before = ReadBytes(path());
    ds->Close();
    ds->AddFieldDef("B", ftInteger);

    Messages().expect(MsgAnswer::No);
    ds->CreateTable();
    EXPECT_EQ(Messages().askedTexts(), QStringList{"File " + path() + " already exists. Replace?"});
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ReadBytes(path()), before);

    Messages().expect(MsgAnswer::Yes);
    ds->CreateTable();
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->FieldCount(), 1);
    EXPECT_EQ(ReadBytes(path()).size(), 12 + 45);
    EXPECT_EQ(Files(), QStringList{"t.bds"});
}

TEST_F(TableFileTest, ErrorMessagesLeaveFilesAsTheyWere)
{
    auto ds = Create({{"A", ftString, 10}, {"N", ftInteger, 0}});
    AppendRecord(*ds, {"a", 1});
    const QByteArray before = ReadBytes(path());
    const QString longName = "abcdefghijklmnopqrstuvwxyz12";  // 28 characters

    EXPECT_EQ(ErrorOf([&] { ds->AddColumn(2, longName, ftInteger, 0, false, false); }),
              "Field name is longer than 27 characters: " + longName);
    EXPECT_EQ(ErrorOf([&] { ds->AddColumn(2, "X", 12, 0, false, false); }),
              "InitFieldsDefs: Unsupported field type");
    ds->SetDirectMode(true);
    ds->DirectGoto(1);
    EXPECT_EQ(ErrorOf([&] { ds->DirectDeleteRecords(1); }), "DirectDeleteRecords: Invalid record count");
    ds->DirectDeleteRecords(0);
    ds->SetDirectMode(false);
    EXPECT_EQ(ReadBytes(path()), before);

    // Rebuild checks come before any file is touched.
    ds->FileName = path("missing.bds");
    EXPECT_EQ(ErrorOf([&] { ds->DeleteColumn(1); }), "Table " + path("missing.bds") + " does not exist.");
    ds->FileName.clear();
    EXPECT_EQ(ErrorOf([&] { ds->DeleteColumn(1); }), "Table name not specified.");
    EXPECT_FALSE(ds->DirectMode());
    ds->Close();

    TBinaryDataSet other(nullptr, false);
    other.FileName = path("missing.bds");
    EXPECT_EQ(ErrorOf([&] { other.Open(); }), "Open: Table file not found");
    other.FileName = path("new.bds");
    other.AddFieldDef(longName, ftInteger);
    EXPECT_EQ(ErrorOf([&] { other.CreateTable(); }), "Field name is longer than 27 characters: " + longName);
    other.ClearFieldDefs();
    other.AddFieldDef("X", 13);
    EXPECT_EQ(ErrorOf([&] { other.CreateTable(); }), "InitFieldsDefs: Unsupported field type");
    EXPECT_FALSE(QFile::exists(path("new.bds")));

    // A file with an unknown type, and damaged files.
    QByteArray unknown = before;
    unknown[12 + 45 + 28] = 12;
    WriteBytes(path("unknown.bds"), unknown);
    other.FileName = path("unknown.bds");
    EXPECT_EQ(ErrorOf([&] { other.Open(); }), "InitFieldsDefs: Unsupported field type");

    auto damaged = [&](const char* name, QByteArray bytes) {
        WriteBytes(path(name), bytes);
        other.FileName = path(name);
        EXPECT_EQ(ErrorOf([&] { other.Open(); }), "Open: Table file is damaged: " + path(name)) << name;
        EXPECT_EQ(ReadBytes(path(name)), bytes) << name;
        EXPECT_FALSE(other.Active());
    };
    QByteArray manyFields = before;
    qToLittleEndian<std::int32_t>(0x7fffffff, manyFields.data() + 4);
    damaged("count.bds", manyFields);
    QByteArray negativeSize = before;
    qToLittleEndian<std::int32_t>(-5, negativeSize.data() + 12 + 33);
    damaged("negative.bds", negativeSize);
    QByteArray hugeSize = before;
    qToLittleEndian<std::int32_t>(0x7ffffffe, hugeSize.data() + 12 + 33);
    damaged("overflow.bds", hugeSize);
    damaged("short.bds", before.left(7));

    // Sorting a read-only data set.
    other.FileName = path();
    other.ReadOnly = true;
    other.Open();
    EXPECT_EQ(ErrorOf([&] { other.SortRecords({1}, true, 1, 1); }),
              "Dataset must be opened for read/write to perform sort.");
    EXPECT_EQ(ReadBytes(path()), before);
}

TEST_F(TableFileTest, DirectModeMarksInsertsAndDeletes)
{
    auto ds = Create({{"N", ftInteger, 0}});
    for (int v = 0; v < 12; ++v)
        AppendRecord(*ds, {v});
    ds->SetRecNo(3);
    ds->Delete();  // record 2, framework delete
    const QByteArray before = ReadBytes(path());
    const int offset0 = 12 + 45;

    ds->SetDirectMode(true);
    for (int i : {5, 9}) {
        ds->DirectGoto(i);
        ds->DirectMarkDeleted();
    }
    EXPECT_EQ(ds->MarkLow(), 5);
    EXPECT_EQ(ds->MarkHigh(), 9);
    ds->SetDirectMode(false);
    EXPECT_FALSE(ds->DirectMode());
    ASSERT_EQ(ds->RecordCount(), 10);
    const QByteArray after = ReadBytes(path());
    EXPECT_EQ(after.left(offset0 + 5 * 8), before.left(offset0 + 5 * 8));  // record 2 still -1
    EXPECT_EQ(Files(), QStringList{"t.bds"});
    ds->SetRecNo(6);
    EXPECT_EQ(ds->GetValue(1).toInt(), 6);

    ds->SetDirectMode(true);
    ds->DirectGoto(3);
    ds->DirectInsertRecords(2);
    EXPECT_EQ(ds->RecordCount(), 12);
    ds->DirectGoto(3);
    EXPECT_EQ(ds->CurrentStatus(), 0);
    EXPECT_EQ(ds->GetValue(1).toInt(), 0);
    ds->DirectGoto(5);
    EXPECT_EQ(ds->GetValue(1).toInt(), 3);
    EXPECT_EQ(ds->RecNo(), 6);

    // Past the end: cursor at count, buffer unchanged.
    ds->DirectGoto(ds->RecordCount() + 5);
    EXPECT_EQ(ds->DirectCursor(), ds->RecordCount());
    EXPECT_TRUE(ds->DirectEof());
    EXPECT_EQ(ds->GetValue(1).toInt(), 3);

    const QByteArray full = ReadBytes(path());
    ds->DirectGoto(1);
    EXPECT_THROW(ds->DirectDeleteRecords(ds->RecordCount()), EBinaryDataSetError);
    EXPECT_EQ(ReadBytes(path()), full);
    ds->DirectDeleteRecords(2);
    EXPECT_EQ(ds->RecordCount(), 10);
    ds->DirectGoto(1);
    EXPECT_EQ(ds->GetValue(1).toInt(), 0);  // the first inserted record
    // DirectPost writes the buffer back as a live record.
    ds->SetValue(1, 42);
    ds->DirectPost();
    ds->SetDirectMode(false);
    ds->SetRecNo(2);
    EXPECT_EQ(ds->GetValue(1).toInt(), 42);
    EXPECT_EQ(Files(), QStringList{"t.bds"});
}

// The record operations remove what their walk hit in one rewrite: any
// order and repeats are taken, the cursor follows its record, and a bad
// position leaves the file byte for byte.
TEST_F(TableFileTest, DirectDeleteAtPositions)
{
    auto ds = Create({{"N", ftInteger, 0}});
    for (int v = 0; v < 10; ++v)
        AppendRecord(*ds, {v});
    ds->SetDirectMode(true);
    const QByteArray before = ReadBytes(path());
    ds->DirectGoto(4);
    EXPECT_THROW(ds->DirectDeleteRecordsAt({2, 10}), EBinaryDataSetError);
    EXPECT_THROW(ds->DirectDeleteRecordsAt({-1}), EBinaryDataSetError);
    EXPECT_EQ(ReadBytes(path()), before);

    ds->DirectDeleteRecordsAt({9, 0, 2, 2, 6});
    EXPECT_EQ(ds->RecordCount(), 6);
    EXPECT_EQ(ds->DirectCursor(), 2);  // record 4 after 0 and 2 went
    ds->DirectGoto(ds->DirectCursor());
    EXPECT_EQ(ds->GetValue(1).toInt(), 4);
    ds->SetDirectMode(false);
    QList<int> left;
    for (int recNo = 1; recNo <= ds->RecordCount(); ++recNo) {
        ds->SetRecNo(recNo);
        left.append(ds->GetValue(1).toInt());
    }
    EXPECT_EQ(left, (QList<int>{1, 3, 4, 5, 7, 8}));
    EXPECT_EQ(Files(), QStringList{"t.bds"});
}

// Marks on a generated table of several read-ahead blocks, made in random
// order: each marked record reads back deleted until the pack, one posted
// again after its mark is live, one changed in the buffer before its mark
// carries the change.  The expected files are cut from the original's bytes:
// packed, the table holds the records not marked, in their order; a rewrite
// meanwhile (records inserted at the end) moves the marks with their
// records; a pack whose new file cannot be written leaves the table as it
// was but for the changed records, which were written when marked.
TEST_F(TableFileTest, MarkedRecordsGoInOnePack)
{
    constexpr int kRecords = 6000;
    constexpr int kInserted = 3;
    constexpr qint64 kOffset0 = 12 + 3 * 45;
    constexpr qint64 kSize = 4 + 12 + 4 + 8;
    enum class Then { Pack, InsertThenPack, FailedPack };
    for (const Then then : {Then::Pack, Then::InsertThenPack, Then::FailedPack}) {
        SCOPED_TRACE(static_cast<int>(then));
        QFile::remove(path());
        auto ds = Create({{"S", ftString, 8}, {"N", ftInteger, 0}, {"F", ftFloat, 0}});
        std::mt19937 random(20261217);
        {
            TBulkAppend bulk(*ds);
            for (int i = 0; i < kRecords; ++i)
                AppendRecord(*ds, {QString::number(random() % 1000, 36), i, (random() % 10000) / 8.0});
            bulk.Commit();
        }
        const QByteArray original = ReadBytes(path());
        const auto record = [&](int i) { return original.mid(kOffset0 + i * kSize, kSize); };
        std::vector<int> order(kRecords);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        // The state each record ends in, and the record a failed pack leaves.
        std::vector<bool> marked(kRecords, false);
        std::vector<QByteArray> leftByFailure(kRecords);
        for (int i = 0; i < kRecords; ++i)
            leftByFailure[static_cast<size_t>(i)] = record(i);

        ds->SetDirectMode(true);
        for (int k = 0; k < kRecords * 4 / 10; ++k) {
            const int i = order[static_cast<size_t>(k)];
            ds->DirectGoto(i);
            if (k % 20 == 1) {
                ds->SetValue(2, -i);
                QByteArray changed = record(i);
                qToLittleEndian<std::int32_t>(-1, changed.data());
                qToLittleEndian<std::int32_t>(-i, changed.data() + 16);
                leftByFailure[static_cast<size_t>(i)] = changed;
            }
            ds->DirectMarkDeleted();
            marked[static_cast<size_t>(i)] = true;
        }
        for (int k = 0; k < kRecords * 4 / 10; k += 20) {
            const int i = order[static_cast<size_t>(k)];
            ds->DirectGoto(i);
            EXPECT_EQ(ds->CurrentStatus(), -1);
            ds->DirectPost();
            marked[static_cast<size_t>(i)] = false;
        }
        for (int i = 0; i < kRecords; i += 7) {
            ds->DirectGoto(i);
            ASSERT_EQ(ds->CurrentStatus(), marked[static_cast<size_t>(i)] ? -1 : 0) << "record " << i;
        }

        QByteArray expected = original.left(kOffset0);
        for (int i = 0; i < kRecords; ++i) {
            if (!marked[static_cast<size_t>(i)])
                expected += record(i);
        }
        qint64 live = kRecords - std::count(marked.begin(), marked.end(), true);
        if (then == Then::InsertThenPack) {
            ds->DirectGoto(kRecords);
            ds->DirectInsertRecords(kInserted);
            expected += QByteArray(kInserted * kSize, '\0');
            live += kInserted;
        }
        if (then == Then::FailedPack) {
            ScopedWriteFault fault(100);
            const QString error = ErrorOf([&] { ds->SetDirectMode(false); });
            EXPECT_TRUE(error.endsWith(".~new.t.bds#: " + SystemErrorReason(ENOSPC))) << error.toStdString();
            expected = original.left(kOffset0);
            for (const QByteArray& left : leftByFailure)
                expected += left;
            live = kRecords;
        } else {
            ds->SetDirectMode(false);
        }
        EXPECT_FALSE(ds->DirectMode());
        EXPECT_EQ(ds->RecordCount(), live);
        EXPECT_TRUE(ReadBytes(path()) == expected);
        EXPECT_EQ(Files(), QStringList{"t.bds"});
    }
}

TEST_F(TableFileTest, ColumnChanges)
{
    auto ds = Create({{"A", ftString, 3}, {"N", ftInteger, 0}});
    for (int v = 1; v <= 5; ++v)
        AppendRecord(*ds, {QString(QChar('a' + v - 1)), v * 10});
    ds->SetRecNo(3);
    ds->Delete();
    const int oldSize = ds->Layout().recordSize;

    ds->AddColumn(2, "Pos", ftInteger, 0, true, false);
    EXPECT_FALSE(ds->DirectMode());
    ASSERT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->Layout().recordSize, oldSize + 4);
    std::vector<int> pos, n;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        pos.push_back(ds->GetValue(3).toInt());
        n.push_back(ds->GetValue(2).toInt());
    }
    EXPECT_EQ(pos, (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(n, (std::vector<int>{10, 20, 40, 50}));
    const QByteArray bytes = ReadBytes(path());
    EXPECT_EQ(bytes.left(12), Hex("13000000 03000000 93000000"));
    // The new descriptor: type 3, no data size, size 0, precision -1.
    EXPECT_EQ(bytes.mid(12 + 2 * 45, 45),
              Hex("506f7300000000000000000000000000000000000000000000000000"
                  "03 00000000 00000000 ffffffff 00 000000"));

    ds->DeleteColumn(2);
    EXPECT_EQ(ds->Layout().recordSize, oldSize);
    EXPECT_EQ(ds->FieldCount(), 2);

    // Inserted in the middle, the later slot moves.
    ds->AddColumn(1, "S", ftSmallint, 0, false, false);
    ASSERT_EQ(ds->FieldCount(), 3);
    EXPECT_EQ(ds->FieldDef(2).Name, "S");
    EXPECT_EQ(ds->FieldDef(3).Offset, 4 + 7 + 2);
    ds->SetRecNo(4);
    EXPECT_EQ(ds->GetValue(1).toString(), "e");
    EXPECT_EQ(ds->GetValue(2).toInt(), 0);
    EXPECT_EQ(ds->GetValue(3).toInt(), 50);
    EXPECT_EQ(Files(), QStringList{"t.bds"});

    // WithRecNo counts "Rec No" in the index.
    auto rn = Create({{"A", ftString, 3}}, true, path("rn.bds"));
    AppendRecord(*rn, {"x"});
    rn->AddColumn(2, "B", ftInteger, 0, true, false);
    ASSERT_EQ(rn->FieldCount(), 3);
    EXPECT_EQ(rn->FieldDef(3).Name, "B");
    EXPECT_EQ(rn->GetValue(3).toInt(), 1);
    rn->DeleteColumn(1);
    EXPECT_EQ(rn->FieldCount(), 2);
    EXPECT_EQ(rn->FieldDef(2).Name, "B");
}

namespace {

struct SortCase
{
    const char* name;
    QList<int> fields;
    bool ascending;
    std::vector<int> expected;  // the position column after sorting
};

std::vector<int> Positions(TBinaryDataSet& ds, int field)
{
    std::vector<int> result;
    for (ds.First(); !ds.Eof(); ds.Next())
        result.push_back(ds.GetValue(field).toInt());
    return result;
}

}  // namespace

TEST_F(TableFileTest, SortRecordsByNumbersDatesAndFloats)
{
    const double nan = std::nan("");
    // Fields: 1 I, 2 D, 3 F, 4 P (position).
    auto build = [&](const QString& file) {
        auto ds = Create({{"I", ftInteger, 0}, {"D", ftDate, 0}, {"F", ftFloat, 0}, {"P", ftInteger, 0}},
                         false, file);
        const QVariantList rows[] = {
            {3, QDate(2001, 5, 1), 2.5, 1},  {1, QDate(1999, 12, 31), nan, 2},
            {3, QDate(2001, 5, 1), -1.0, 3}, {2, QDate(2000, 1, 1), 0.0, 4},
            {1, QDate(1999, 12, 31), 1e-300, 5}, {2, QDate(2000, 1, 1), nan, 6},
        };
        for (const QVariantList& row : rows)
            AppendRecord(*ds, row);
        return ds;
    };
    // Worked by hand; NaN sorts as the smallest positive number.
    const SortCase cases[] = {
        {"int with position", {1, 4}, true, {2, 5, 4, 6, 1, 3}},
        {"int descending with position", {1, 4}, false, {3, 1, 6, 4, 5, 2}},
        {"date with position", {2, 4}, true, {2, 5, 4, 6, 1, 3}},
        {"float with position", {3, 4}, true, {3, 4, 2, 6, 5, 1}},
        {"float descending", {3}, false, {1, 5, 2, 6, 4, 3}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = build(path(QString::fromLatin1(c.name).replace(' ', '_') + ".bds"));
        ds->SortRecords(c.fields, c.ascending, 1, 6);
        EXPECT_EQ(ds->RecNo(), 1);
        // Without the position column the two NaNs keep their order: the
        // sort is stable.
        EXPECT_EQ(Positions(*ds, 4), c.expected);
    }

    // A range leaves the records outside it byte for byte.
    auto ds = build(path("range.bds"));
    const QByteArray before = ReadBytes(path("range.bds"));
    const int offset0 = 12 + 4 * 45;
    const int recordSize = 4 + 4 + 4 + 8 + 4;
    ds->SortRecords({1, 4}, true, 2, 5);
    EXPECT_EQ(Positions(*ds, 4), (std::vector<int>{1, 2, 5, 4, 3, 6}));
    const QByteArray after = ReadBytes(path("range.bds"));
    EXPECT_EQ(after.left(offset0 + recordSize), before.left(offset0 + recordSize));
    EXPECT_EQ(after.right(recordSize), before.right(recordSize));
    // A range of one record changes nothing.
    ds->SortRecords({3}, false, 4, 4);
    EXPECT_EQ(ReadBytes(path("range.bds")), after);
}

TEST_F(TableFileTest, SortManyRecordsWithDuplicates)
{
    auto ds = Create({{"K", ftSmallint, 0}, {"P", ftInteger, 0}});
    QRandomGenerator random(7);
    std::vector<int> keys;
    for (int i = 0; i < 3000; ++i) {
        keys.push_back(random.bounded(40));
        AppendRecord(*ds, {keys.back(), i});
    }
    ds->SortRecords({1, 2}, true, 1, 3000);
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 3000; ++i)
        expected.push_back({keys[static_cast<size_t>(i)], i});
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<int, int>> got;
    for (ds->First(); !ds->Eof(); ds->Next())
        got.push_back({ds->GetValue(1).toInt(), ds->GetValue(2).toInt()});
    EXPECT_EQ(got, expected);
}

// Records with equal keys keep the order they had, ascending and
// descending, on one key and on two; and a range larger than the memory
// block through which the records move (two passes over the new file)
// comes out byte for byte as with one block.  The expected orders come
// from std::stable_sort of the records as appended.
TEST_F(TableFileTest, SortKeepsEqualKeysInOrderThroughBlocksOfAnySize)
{
    constexpr int kCount = 3000;
    constexpr int kRecordSize = 4 + 2 + 8 + 4;  // status, K, L, P
    auto ds = Create({{"K", ftSmallint, 0}, {"L", ftFloat, 0}, {"P", ftInteger, 0}});
    struct Rec
    {
        int k;
        double l;
        int p;
    };
    std::vector<Rec> records;
    QRandomGenerator random(11);
    for (int i = 0; i < kCount; ++i) {
        records.push_back({random.bounded(40), 0.5 * random.bounded(5), i});
        AppendRecord(*ds, {records.back().k, records.back().l, i});
    }
    const QByteArray original = ReadBytes(path());
    struct Case
    {
        const char* name;
        QList<int> fields;
        bool ascending;
        int first;
        int last;
    } cases[] = {
        {"K", {1}, true, 1, kCount},
        {"K descending", {1}, false, 1, kCount},
        {"K then L", {1, 2}, true, 1, kCount},
        {"L then K descending", {2, 1}, false, 1, kCount},
        {"L within 101..2900", {2}, true, 101, 2900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rec> expected = records;
        auto less = [&](const Rec& a, const Rec& b) {
            for (int field : c.fields) {
                const double va = field == 1 ? a.k : a.l;
                const double vb = field == 1 ? b.k : b.l;
                if (va != vb)
                    return c.ascending ? va < vb : va > vb;
            }
            return false;
        };
        std::stable_sort(expected.begin() + c.first - 1, expected.begin() + c.last, less);
        std::vector<int> positions;
        for (const Rec& r : expected)
            positions.push_back(r.p);
        QByteArray oneBlock;
        // 0: the default block (one for the whole range); 1000 bytes: one
        // record per bucket of the first pass; 5000 bytes: several.
        for (qint64 block : {0, 1000, 5000}) {
            SCOPED_TRACE(block);
            WriteBytes(path(), original);
            ds->Close();
            ds->Open();
            {
                std::optional<ScopedPermuteBlock> small;
                if (block > 0)
                    small.emplace(block);
                ds->SortRecords(c.fields, c.ascending, c.first, c.last);
            }
            EXPECT_EQ(Positions(*ds, 3), positions);
            const QByteArray sorted = ReadBytes(path());
            if (block == 0)
                oneBlock = sorted;
            EXPECT_EQ(sorted, oneBlock);
            const int head = 12 + 3 * 45 + (c.first - 1) * kRecordSize;
            const int tail = (kCount - c.last) * kRecordSize;
            EXPECT_EQ(sorted.left(head), original.left(head));
            EXPECT_EQ(sorted.right(tail), original.right(tail));
        }
    }
    EXPECT_EQ(Files(), QStringList{"t.bds"});
}

// Whichever write of a sort in two passes fails, the table stays as it
// was, byte for byte, and no scratch file is left.
TEST_F(TableFileTest, FailedSortInBlocksLeavesTheTable)
{
    auto ds = Create({{"K", ftSmallint, 0}, {"P", ftInteger, 0}});
    QRandomGenerator random(5);
    for (int i = 0; i < 1000; ++i)
        AppendRecord(*ds, {random.bounded(40), i});
    const QByteArray before = ReadBytes(path());
    const ScopedPermuteBlock small(2000);
    int failures = 0;
    for (int n = 1;; ++n) {
        QString error;
        {
            ScopedWriteFault fault(ScopedWriteFault::FailingWrite{n});
            error = ErrorOf([&] { ds->SortRecords({1}, true, 1, 1000); });
        }
        if (error == "<no error>")
            break;
        ++failures;
        SCOPED_TRACE(n);
        EXPECT_TRUE(error.endsWith(".~new.t.bds#: " + SystemErrorReason(ENOSPC))) << error.toStdString();
        EXPECT_EQ(ReadBytes(path()), before);
        EXPECT_EQ(Files(), QStringList{"t.bds"});
        EXPECT_EQ(ds->RecordCount(), 1000);
        ASSERT_LT(n, 1000);
    }
    // The head, the buckets of the first pass, the blocks of the second.
    EXPECT_GT(failures, 20);
    EXPECT_NE(ReadBytes(path()), before);
}

TEST_F(TableFileTest, Shuffle)
{
    auto empty = Create({{"N", ftInteger, 0}}, false, path("empty.bds"));
    const QByteArray emptyBytes = ReadBytes(path("empty.bds"));
    empty->Shuffle();
    EXPECT_EQ(ReadBytes(path("empty.bds")), emptyBytes);

    auto ds = Create({{"N", ftInteger, 0}});
    for (int v = 0; v < 50; ++v)
        AppendRecord(*ds, {v});
    QRandomGenerator seeded(42);
    ds->Shuffle(&seeded);
    EXPECT_EQ(ds->RecNo(), 1);
    std::vector<int> got = Positions(*ds, 1);
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(50);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    EXPECT_NE(got, all);
}

TEST_F(TableFileTest, FailedRewritesLeaveTheTable)
{
    auto ds = Create({{"A", ftString, 10}, {"N", ftInteger, 0}});
    for (int v = 0; v < 20; ++v)
        AppendRecord(*ds, {QString::number(19 - v), v % 7});
    ds->SetRecNo(4);
    ds->Delete();
    const QByteArray before = ReadBytes(path());

    struct Operation
    {
        const char* name;
        std::function<void()> run;
    } operations[] = {
        {"sort", [&] { ds->SortRecords({2}, true, 1, 20); }},
        {"shuffle", [&] { ds->Shuffle(); }},
        {"add column", [&] { ds->AddColumn(2, "X", ftInteger, 0, true, false); }},
        {"delete column", [&] { ds->DeleteColumn(1); }},
        {"pack",
         [&] {
             ds->SetDirectMode(true);
             ds->DirectGoto(1);
             ds->DirectMarkDeleted();
             ds->SetDirectMode(false);
         }},
        {"direct insert",
         [&] {
             ds->SetDirectMode(true);
             ds->DirectGoto(2);
             ds->DirectInsertRecords(3);
         }},
        {"direct delete",
         [&] {
             ds->SetDirectMode(true);
             ds->DirectGoto(2);
             ds->DirectDeleteRecords(3);
         }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        {
            // The disk fills up 100 bytes into the new file; no copy of the
            // old table is made that could be left half written.
            ScopedWriteFault fault(100);
            const QString error = ErrorOf(op.run);
            EXPECT_TRUE(error.endsWith(".~new.t.bds#: " + SystemErrorReason(ENOSPC))) << error.toStdString();
        }
        if (ds->DirectMode())
            ds->SetDirectMode(false);
        // The pack's marks go with the pack that failed.
        EXPECT_EQ(ReadBytes(path()), before);
        EXPECT_TRUE(ds->Active());
        EXPECT_EQ(ds->RecordCount(), 20);
        EXPECT_EQ(Files(), QStringList{"t.bds"});
        WriteBytes(path(), before);
        ds->Close();
        ds->Open();
    }

    // Creating over the existing file.
    ds->Close();
    ds->AddFieldDef("B", ftInteger);
    Messages().expect(MsgAnswer::Yes);
    {
        ScopedWriteFault fault(10);
        EXPECT_THROW(ds->CreateTable(), MxException);
    }
    EXPECT_EQ(ReadBytes(path()), before);
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(Files(), QStringList{"t.bds"});
}

TEST_F(TableFileTest, FailedPostsLeaveTheTableAndTheNextRecordFollowsTheLastGoodOne)
{
    auto ds = Create({{"A", ftString, 10}, {"N", ftInteger, 0}});
    const qint64 recordSize = 4 + 14 + 4;
    for (int v = 1; v <= 3; ++v)
        AppendRecord(*ds, {QString::number(v), v});
    const QByteArray before = ReadBytes(path());
    const QString full = path() + ": " + SystemErrorReason(ENOSPC);

    // The disk fills up at the second of two appends: half the record fits,
    // the post fails and the table ends with the last good record.
    {
        ScopedWriteFault fault(ScopedWriteFault::FailingWrite{2});
        AppendRecord(*ds, {"4", 4});
        const QByteArray withFour = ReadBytes(path());
        ds->Append();
        ds->SetValue(1, "lost");
        EXPECT_EQ(ErrorOf([&] { ds->Post(); }), full);
        EXPECT_EQ(ReadBytes(path()), withFour);
        EXPECT_EQ(ds->RecordCount(), 4);
        // While the disk stays full every retry fails the same way.
        EXPECT_EQ(ErrorOf([&] { ds->Post(); }), full);
        EXPECT_EQ(ReadBytes(path()), withFour);
        ds->Cancel();
    }

    // Space again: the next record goes after record 4, and closing writes
    // nothing left over from the failed posts.
    AppendRecord(*ds, {"5", 5});
    EXPECT_EQ(ds->RecordCount(), 5);
    ds->Close();
    const QByteArray after = ReadBytes(path());
    ASSERT_EQ(after.size(), before.size() + 2 * recordSize);
    EXPECT_EQ(after.left(before.size()), before);
    EXPECT_EQ(after.right(recordSize), Hex("00000000 35000000 00000000 00000000 0000 05000000"));
    ds->Open();
    ds->Last();
    EXPECT_EQ(ds->GetValue(1).toString(), "5");

    // A direct-mode append and a header write fail alike.
    ds->SetDirectMode(true);
    ds->DirectGoto(5);
    {
        ScopedWriteFault fault(ScopedWriteFault::FailingWrite{1});
        EXPECT_EQ(ErrorOf([&] { ds->DirectPost(); }), full);
        EXPECT_EQ(ErrorOf([&] { ds->WriteHeader(); }), full);
    }
    EXPECT_EQ(ds->RecordCount(), 5);
    ds->SetDirectMode(false);
    EXPECT_EQ(ReadBytes(path()), after);

    // The system itself cuts the record short; nothing of it is left,
    // on disk or waiting to be written.
    ds->Append();
    ds->SetValue(1, "cut");
    {
        ScopedFileSizeLimit limit(static_cast<rlim_t>(after.size() + recordSize / 2));
        EXPECT_EQ(ErrorOf([&] { ds->Post(); }), path() + ": " + SystemErrorReason(EFBIG));
    }
    EXPECT_EQ(ReadBytes(path()), after);
    ds->Cancel();
    AppendRecord(*ds, {"6", 6});
    ds->Close();
    const QByteArray last = ReadBytes(path());
    ASSERT_EQ(last.size(), after.size() + recordSize);
    EXPECT_EQ(last.left(after.size()), after);
    EXPECT_EQ(last.right(recordSize), Hex("00000000 36000000 00000000 00000000 0000 06000000"));
}

TEST_F(TableFileTest, DamagedHeadersAreRefusedBeforeAnythingIsAllocated)
{
    // Minimal files in tests/data/core; their headers as record size, field
    // count, first-record offset.
    const char* fixtures[] = {
        "damaged_record_size_0.bds",          // 0, 0, 12: the header alone
        "damaged_negative_record_size.bds",   // -4, 0, 12
        "damaged_record_size_2g.bds",         // 2^31 - 1, 0, 12
        "damaged_first_record_2g.bds",        // 4, 0, 2^31 - 16
        // 2^31 - 16, 1, 57: a string field of 2^31 - 24 characters, the
        // header agreeing with it.
        "damaged_string_field_2g.bds",
        // 8, 1, 57: an internal-calc field, so records of the status word
        // alone, then three 8-byte records that would read as six.
        "damaged_record_size_not_descriptors.bds",
    };
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        const QByteArray bytes = ReadBytes(QStringLiteral(MORVEX_TEST_DATA_DIR "/core/") + name);
        ASSERT_FALSE(bytes.isEmpty());
        const QString file = path(name);
        WriteBytes(file, bytes);
        TBinaryDataSet ds(nullptr, false);
        ds.FileName = file;
        EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "Open: Table file is damaged: " + file);
        EXPECT_FALSE(ds.Active());
        EXPECT_THROW(ds.AddColumn(0, "N", ftInteger, 0, false, false), EBinaryDataSetError);
        EXPECT_EQ(ReadBytes(file), bytes);
        EXPECT_EQ(Files(), QStringList{name});
        QFile::remove(file);
    }

    // What the store writes it reads back: a table without fields has
    // records of the status word alone ...
    auto noFields = Create({});
    EXPECT_EQ(ReadBytes(path()), Hex("04000000 00000000 0c000000"));
    AppendRecord(*noFields, {});
    noFields->Close();
    noFields->Open();
    EXPECT_EQ(noFields->RecordCount(), 1);
    // ... and no record is larger than the store reads.
    auto largest = Create({{"S", ftString, kMaxRecordSize - 8}}, false, path("largest.bds"));
    EXPECT_EQ(largest->Layout().recordSize, kMaxRecordSize);
    EXPECT_EQ(ErrorOf([&] { noFields->AddColumn(0, "S", ftString, kMaxRecordSize, false, false); }),
              "Invalid field size: S");
    TBinaryDataSet tooLarge(nullptr, false);
    tooLarge.FileName = path("large.bds");
    tooLarge.AddFieldDef("S", ftString, kMaxRecordSize - 7);
    EXPECT_EQ(ErrorOf([&] { tooLarge.CreateTable(); }), "Record too large");
    EXPECT_EQ(Files(), (QStringList{"largest.bds", "t.bds"}));
}

TEST_F(TableFileTest, DatesOutsideTheCalendarAreConversionErrors)
{
    auto ds = Create({{"D", ftDate, 0}, {"T", ftTime, 0}, {"X", ftDateTime, 0}});
    AppendRecord(*ds, {QDate(2000, 1, 1), QTime(12, 0), QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC)});
    const QByteArray before = ReadBytes(path());
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // 30 December 1899 is 0; 1 January 1 is -693593 and 31 December 9999 is
    // 2958465 (Python: (date(9999, 12, 31) - date(1899, 12, 30)).days).
    ds->Edit();
    for (double value : {1e300, 1e18, -3e9, inf, -inf, nan, -693594.0, 2958466.0}) {
        SCOPED_TRACE(value);
        for (int field : {1, 3}) {
            const QString error = ErrorOf([&] { ds->SetAsFloat(field, value); });
            EXPECT_TRUE(error.startsWith("Invalid date value: ")) << error.toStdString();
            EXPECT_THROW(ds->SetAsFloat(field, value), EConvertError);
        }
    }
    // A time keeps only the time of day; without one there is none.
    for (double value : {inf, -inf, nan})
        EXPECT_THROW(ds->SetAsFloat(2, value), EConvertError);
    ds->Post();
    EXPECT_EQ(ReadBytes(path()), before);

    // The calendar's ends are stored; the time of a value far beyond the
    // 32-bit range is its fraction.
    ds->Edit();
    ds->SetAsFloat(1, -693593.5);
    ds->SetAsFloat(2, -3e9 - 0.5);
    ds->SetAsFloat(3, 2958465.75);
    ds->Post();
    EXPECT_EQ(ds->GetValue(1).toDate(), QDate(1, 1, 1));
    EXPECT_EQ(ds->GetValue(2).toTime(), QTime(12, 0));
    EXPECT_EQ(ds->GetValue(3).toDateTime(), QDateTime(QDate(9999, 12, 31), QTime(18, 0), Qt::UTC));
}

TEST_F(TableFileTest, SortRecordsByTextsAndBooleans)
{
    auto ds = Create({{"S", ftString, 10}, {"B", ftBoolean, 0}, {"P", ftInteger, 0}});
    const QVariantList rows[] = {{"Net 10", true, 1}, {"Net 9", false, 2}, {"a10", true, 3},
                                 {"b", false, 4},     {"Net 9", true, 5},  {"a10", false, 6}};
    for (const QVariantList& row : rows)
        AppendRecord(*ds, row);
    // Natural order: "Net 9" < "Net 10" by their trailing numbers, "Net …"
    // < "a10" < "b" by character codes; "False" < "True".
    const SortCase cases[] = {
        {"text with position", {1, 3}, true, {2, 5, 1, 3, 6, 4}},
        {"text descending with position", {1, 3}, false, {4, 6, 3, 1, 5, 2}},
        {"boolean with position", {2, 3}, true, {2, 4, 6, 1, 3, 5}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        ds->SortRecords(c.fields, c.ascending, 1, 6);
        EXPECT_EQ(Positions(*ds, 3), c.expected);
    }

    // The natural order is no strict weak ordering ("10" > "9" > "1a" >
    // "10"); the sort still ends, stays in bounds and keeps every record.
    auto cycle = Create({{"S", ftString, 4}, {"P", ftInteger, 0}}, false, path("cycle.bds"));
    const char* texts[] = {"10", "9", "1a"};
    for (int i = 0; i < 300; ++i)
        AppendRecord(*cycle, {texts[i % 3], i});
    cycle->SortRecords({1}, true, 1, 300);
    std::vector<int> got = Positions(*cycle, 2);
    std::sort(got.begin(), got.end());
    std::vector<int> all(300);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(got, all);
}

TEST_F(TableFileTest, RawCodesAndNullBoolean)
{
    // Codes 8 and 29 are accepted: slots of size and size + 4 bytes whose
    // bytes are kept as they are and show empty.
    auto ds = Create({{"R", ftRawBytes, 5}, {"W", ftRawText, 3}, {"B", ftBoolean, 0}});
    EXPECT_EQ(ds->Layout().recordSize, 4 + 5 + 7 + 2);
    AppendRecord(*ds, {QVariant(), QVariant(), true});
    ds->Close();
    QByteArray bytes = ReadBytes(path());
    const int record = 12 + 3 * 45;
    bytes.replace(record + 4, 12, "rawbytes+txt");
    WriteBytes(path(), bytes);
    ds->Open();
    EXPECT_EQ(ds->GetEditText(1), "");
    EXPECT_FALSE(ds->GetValue(2).isValid());
    EXPECT_EQ(ds->GetValue(3).toBool(), true);
    // Setting a Boolean without a value makes it False.
    ds->Edit();
    ds->SetFieldData(3, nullptr);
    ds->Post();
    EXPECT_EQ(ds->GetValue(3).toBool(), false);
    // A rebuild copies the raw bytes unchanged.
    ds->AddColumn(3, "N", ftInteger, 0, false, false);
    EXPECT_EQ(ReadBytes(path()).mid(12 + 4 * 45 + 4, 12), QByteArray("rawbytes+txt"));
}
