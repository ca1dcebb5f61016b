// Bulk writes of the table store (append blocks, rebuilds and direct inserts
// through memory blocks) and the stable sort, each against the plain path
// on random data.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "core/files/BlockWriter.h"
#include "core/files/FileLayerFaults.h"
#include "core/files/FileUtils.h"

#include "core/text/StrUtils.h"
#include "tests/core/TableFileFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

// Records of 2024 bytes (status, a 2000-character text, an integer, a float
// and a date), so that a block of kBulkBlock bytes holds 518 of them and a
// thousand records cross several blocks.
constexpr int kWideText = 2000;
constexpr int kWideRecord = 4 + (kWideText + 4) + 4 + 8 + 4;
constexpr int kPerBlock = static_cast<int>(kBulkBlock / kWideRecord);

QVariantList RandomRow(QRandomGenerator& random)
{
    return {QStringLiteral("text %1").arg(random.bounded(100000)), random.bounded(-1000, 1000),
            random.bounded(1000.0), QDate(1990, 1, 1).addDays(random.bounded(10000))};
}

}  // namespace

class BulkTest : public TableFileTest
{
protected:
    std::unique_ptr<TBinaryDataSet> CreateWide(const QString& name = QStringLiteral("t.bds"))
    {
        return Create({{"T", ftString, kWideText}, {"N", ftInteger, 0}, {"F", ftFloat, 0}, {"D", ftDate, 0}},
                      false, path(name));
    }

    // Sets the fields of the direct buffer at the end of the table and posts it.
    static void DirectAppend(TBinaryDataSet& ds, const QVariantList& values)
    {
        ds.DirectGoto(ds.RecordCount());
        for (int field = 1; field <= values.size(); ++field)
            ds.SetValue(field, values[field - 1]);
        ds.DirectPost();
    }
};

TEST_F(BulkTest, AppendBlocksWriteWhatPostsOneByOneWrite)
{
    ASSERT_EQ(kPerBlock, 518);
    auto plain = CreateWide("plain.bds");
    auto bulk = CreateWide("bulk.bds");
    QRandomGenerator random(2024);
    for (int i = 0; i < 10; ++i) {
        const QVariantList row = RandomRow(random);
        AppendRecord(*plain, row);
        AppendRecord(*bulk, row);
    }
    {
        TBulkAppend block(*bulk);
        for (int i = 0; i < 2 * kPerBlock + 100; ++i) {
            const QVariantList row = RandomRow(random);
            AppendRecord(*plain, row);
            AppendRecord(*bulk, row);
        }
        // Counts and reads include the records still in memory, and they
        // can be edited there; a record from before the block is written
        // at once.
        EXPECT_LT(ReadBytes(path("bulk.bds")).size(), ReadBytes(path("plain.bds")).size());
        EXPECT_EQ(bulk->RecordCount(), plain->RecordCount());
        for (int recNo : {3, 2 * kPerBlock + 50}) {
            for (TBinaryDataSet* ds : {plain.get(), bulk.get()}) {
                ds->SetRecNo(recNo);
                ds->Edit();
                ds->SetValue(2, recNo);
                ds->Post();
            }
            EXPECT_EQ(bulk->GetValue(1), plain->GetValue(1));
        }
        EXPECT_EQ(ReadBytes(path("bulk.bds")).mid(12 + 4 * 45 + 2 * kWideRecord, kWideRecord),
                  ReadBytes(path("plain.bds")).mid(12 + 4 * 45 + 2 * kWideRecord, kWideRecord));
        // Direct mode appends go into the block as well.
        plain->SetDirectMode(true);
        bulk->SetDirectMode(true);
        for (int i = 0; i < kPerBlock; ++i) {
            const QVariantList row = RandomRow(random);
            DirectAppend(*plain, row);
            DirectAppend(*bulk, row);
        }
        bulk->DirectGoto(bulk->RecordCount() - 1);
        EXPECT_EQ(bulk->GetValue(1), plain->GetValue(1));
        plain->SetDirectMode(false);
        bulk->SetDirectMode(false);
        block.Commit();
    }
    EXPECT_EQ(bulk->RecordCount(), 10 + 3 * kPerBlock + 100);
    EXPECT_EQ(ReadBytes(path("bulk.bds")), ReadBytes(path("plain.bds")));
}

TEST_F(BulkTest, AFailedBlockLeavesTheTableAsItWasBeforeIt)
{
    struct Case
    {
        const char* name;
        int failingWrite;     // 0: none
        qint64 sizeLimit;     // beyond the table before the block; 0: none
        bool commit;
        int reason;           // the system error; 0: no error
    } cases[] = {
        {"disk full at the second block", 2, 0, true, ENOSPC},
        {"disk full at the commit", 3, 0, true, ENOSPC},
        {"file size limit at the second block", 0, static_cast<qint64>(kPerBlock + 100) * kWideRecord,
         true, EFBIG},
        {"block given up without a commit", 0, 0, false, 0},
    };
    const QVariantList next{"next", 6, 0.5, QDate(2001, 1, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = CreateWide();
        QRandomGenerator random(7);
        for (int i = 0; i < 5; ++i)
            AppendRecord(*ds, RandomRow(random));
        ds->SetRecNo(2);
        const QVariant second = ds->GetValue(1);
        const QByteArray before = ReadBytes(path());
        const QString expected = c.reason ? path() + ": " + SystemErrorReason(c.reason) : QStringLiteral("<no error>");
        {
            TBulkAppend block(*ds);
            std::optional<ScopedWriteFault> fault;
            std::optional<ScopedFileSizeLimit> limit;
            if (c.failingWrite)
                fault.emplace(ScopedWriteFault::FailingWrite{c.failingWrite});
            if (c.sizeLimit)
                limit.emplace(static_cast<rlim_t>(before.size() + c.sizeLimit));
            bool appended = false;
            EXPECT_EQ(ErrorOf([&] {
                          for (int i = 0; i < 2 * kPerBlock + 100; ++i)
                              AppendRecord(*ds, RandomRow(random));
                          appended = true;
                          if (c.commit)
                              block.Commit();
                      }),
                      expected);
            if (c.reason) {
                EXPECT_EQ(ReadBytes(path()), before);
                EXPECT_EQ(ds->RecordCount(), 5);
            }
            if (!appended) {
                // The block stays failed: nothing more goes into the table.
                ds->Cancel();
                EXPECT_EQ(ErrorOf([&] { AppendRecord(*ds, next); }), expected);
                ds->Cancel();
                EXPECT_EQ(ErrorOf([&] { block.Commit(); }), expected);
                EXPECT_EQ(ReadBytes(path()), before);
            }
        }
        // The cursor is on a record that exists, and the next record goes
        // after the last good one with nothing left over from the block.
        EXPECT_EQ(ds->RecordCount(), 5);
        EXPECT_EQ(ds->DataSetState(), TBinaryDataSet::State::Browse);
        ds->SetRecNo(2);
        EXPECT_EQ(ds->GetValue(1), second);
        AppendRecord(*ds, next);
        ds->Close();
        const QByteArray after = ReadBytes(path());
        ASSERT_EQ(after.size(), before.size() + kWideRecord);
        EXPECT_EQ(after.left(before.size()), before);
        ds->Open();
        ds->Last();
        EXPECT_EQ(ds->GetValue(1).toString(), "next");
        EXPECT_EQ(Files(), QStringList{"t.bds"});
        ds.reset();
        QFile::remove(path());
    }
}

TEST_F(BulkTest, RewritesWaitForTheBlockAndClosingDropsIt)
{
    auto ds = Create({{"N", ftInteger, 0}});
    for (int v : {3, 1, 2})
        AppendRecord(*ds, {v});
    const QByteArray before = ReadBytes(path());
    const QString refused = "Cannot rewrite the table while records are being appended";
    {
        TBulkAppend block(*ds);
        EXPECT_EQ(ErrorOf([&] { TBulkAppend second(*ds); }), "Records are already being appended");
        AppendRecord(*ds, {5});
        AppendRecord(*ds, {4});
        const std::function<void()> rewrites[] = {
            [&] { ds->SortRecords({1}, true, 1, 5); },
            [&] { ds->Shuffle(); },
            [&] { ds->AddColumn(1, "M", ftInteger, 0, false, false); },
            [&] { ds->DeleteColumn(0); },
            [&] {
                ds->SetDirectMode(true);
                ds->DirectInsertRecords(1);
            },
        };
        for (const auto& rewrite : rewrites) {
            EXPECT_EQ(ErrorOf(rewrite), refused);
            ds->SetDirectMode(false);
        }
        EXPECT_EQ(ds->RecordCount(), 5);
        EXPECT_EQ(ds->FieldCount(), 1);
        ds->Close();
        EXPECT_EQ(ReadBytes(path()), before);
        block.Commit();
    }
    EXPECT_EQ(ReadBytes(path()), before);
    EXPECT_EQ(Files(), QStringList{"t.bds"});

    ds->ReadOnly = true;
    ds->Open();
    EXPECT_EQ(ErrorOf([&] { TBulkAppend block(*ds); }), "Cannot modify a read-only dataset");
}

TEST_F(BulkTest, RebuildsAndDirectInsertsAcrossBlocksKeepEveryRecord)
{
    auto ds = CreateWide();
    QRandomGenerator random(99);
    std::vector<QVariantList> rows;
    for (int i = 0; i < 2 * kPerBlock + 300; ++i) {
        rows.push_back(RandomRow(random));
        AppendRecord(*ds, rows.back());
    }
    const int deleted[] = {7, kPerBlock + 3};
    for (int index : deleted) {
        ds->SetRecNo(index + 1);
        ds->Delete();
    }
    const QByteArray before = ReadBytes(path());
    const int offset0 = 12 + 4 * 45;
    QByteArray live = before.left(offset0);
    std::vector<int> kept;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (std::find(std::begin(deleted), std::end(deleted), i) != std::end(deleted))
            continue;
        kept.push_back(i);
        live += before.mid(offset0 + i * kWideRecord, kWideRecord);
    }

    // A column numbered by position goes in after the text; the deleted
    // records are dropped.
    ds->AddColumn(1, "Pos", ftInteger, 0, true, false);
    ASSERT_EQ(ds->RecordCount(), static_cast<qint64>(kept.size()));
    ds->SetDirectMode(true);
    for (size_t r = 0; r < kept.size(); ++r) {
        ds->DirectGoto(static_cast<qint64>(r));
        const QVariantList& row = rows[static_cast<size_t>(kept[r])];
        ASSERT_EQ(ds->GetValue(2).toInt(), kept[r] + 1) << r;
        ASSERT_EQ(ds->GetValue(1), row[0]) << r;
        ASSERT_EQ(ds->GetValue(5), row[3]) << r;
    }
    ds->SetDirectMode(false);
    ds->DeleteColumn(1);
    EXPECT_EQ(ReadBytes(path()), live);

    // Zero records inserted in the middle, more than a block of them.
    const int at = 100;
    const int inserted = kPerBlock + 20;
    ds->SetDirectMode(true);
    ds->DirectGoto(at);
    ds->DirectInsertRecords(inserted);
    ds->SetDirectMode(false);
    const qint64 split = offset0 + static_cast<qint64>(at) * kWideRecord;
    EXPECT_EQ(ReadBytes(path()),
              live.left(split) + QByteArray(inserted * kWideRecord, '\0') + live.mid(split));
    EXPECT_EQ(Files(), QStringList{"t.bds"});
}

namespace {

// A row of the sort test; position is its place in the table before.
struct SortRow
{
    int k;
    double f;
    QString s;
    int position;
};

// The order the sort must give: a stable sort by the fields (1 the
// integer, 2 the float, 3 the text), each compared as the store compares
// it: numbers as numbers with NaN as the smallest positive number and -0
// equal to 0, texts by NaturalCompare with ',' as delimiter.
std::vector<int> StableOrder(std::vector<SortRow> rows, const QList<int>& fields, bool ascending)
{
    auto number = [](double v) { return std::isnan(v) ? std::numeric_limits<double>::denorm_min() : v; };
    auto compare = [&](const SortRow& a, const SortRow& b) {
        for (int field : fields) {
            int c = 0;
            if (field == 1)
                c = (a.k > b.k) - (a.k < b.k);
            else if (field == 2)
                c = (number(a.f) > number(b.f)) - (number(a.f) < number(b.f));
            else
                c = NaturalCompare(a.s, b.s, QLatin1Char(','));
            if (c != 0)
                return ascending ? c < 0 : c > 0;
        }
        return false;
    };
    std::stable_sort(rows.begin(), rows.end(), compare);
    std::vector<int> order;
    for (const SortRow& row : rows)
        order.push_back(row.position);
    return order;
}

}  // namespace

TEST_F(BulkTest, SortIsStableAndOrdersAsTheFieldsCompare)
{
    // Few distinct values, so that most keys are equal: runs of equal keys
    // both above and below the size where the sort changes method.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double floats[] = {nan, -0.0, 0.0, 1.5, -2.0, 1e-300};
    const char* texts[] = {"Net 9", "Net 10", "a10", "b", ""};
    auto ds = Create({{"K", ftSmallint, 0}, {"F", ftFloat, 0}, {"S", ftString, 6}, {"P", ftInteger, 0}});
    QRandomGenerator random(5);
    std::vector<SortRow> rows;
    for (int i = 0; i < 3000; ++i) {
        rows.push_back({random.bounded(4), floats[random.bounded(6)], texts[random.bounded(5)], i});
        AppendRecord(*ds, {rows.back().k, rows.back().f, rows.back().s, i});
    }
    const QByteArray unsorted = ReadBytes(path());
    auto positions = [&] {
        std::vector<int> got;
        for (ds->First(); !ds->Eof(); ds->Next())
            got.push_back(ds->GetValue(4).toInt());
        return got;
    };
    const QList<int> fieldLists[] = {{1}, {2}, {3}, {1, 2}, {3, 1}, {2, 3, 1}};
    for (const QList<int>& fields : fieldLists) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(testing::Message() << "fields " << fields.size() << " first " << fields[0]
                                            << (ascending ? " ascending" : " descending"));
            ds->Close();
            WriteBytes(path(), unsorted);
            ds->Open();
            ds->SortRecords(fields, ascending, 1, 3000);
            EXPECT_EQ(positions(), StableOrder(rows, fields, ascending));
        }
    }

    // A range: the records outside it stay where they were.
    ds->Close();
    WriteBytes(path(), unsorted);
    ds->Open();
    ds->SortRecords({2, 1}, true, 101, 2500);
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    const std::vector<int> middle =
        StableOrder(std::vector<SortRow>(rows.begin() + 100, rows.begin() + 2500), {2, 1}, true);
    expected.insert(expected.end(), middle.begin(), middle.end());
    for (int i = 2500; i < 3000; ++i)
        expected.push_back(i);
    EXPECT_EQ(positions(), expected);
}

TEST_F(BulkTest, SortByManyFieldsOfEveryKindOrdersAsTheFieldsCompare)
{
    // Fields of every kind, sorted by up to eleven of them: few distinct
    // values in most (long runs of equal leading keys), values far apart in
    // the floats (keys that need all their bits), so that the keys together
    // need from a few bits to several hundred.  The order must be that of a
    // plain stable sort comparing the values the data set reads, numbers
    // as numbers (NaN as the smallest positive number, -0 as 0), texts by
    // NaturalCompare with ',' as delimiter.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double floats[] = {nan, -0.0, 0.0, 1.5, -2.0, 1e-300, 1e300};
    const char* texts[] = {"Net 9", "Net 10", "a10", "b", "", "Net 9 "};
    auto ds = Create({{"S", ftString, 6},
                      {"I", ftSmallint, 0},
                      {"N", ftInteger, 0},
                      {"W", ftWord, 0},
                      {"B", ftBoolean, 0},
                      {"F", ftFloat, 0},
                      {"C", ftCurrency, 0},
                      {"D", ftDate, 0},
                      {"T", ftTime, 0},
                      {"X", ftDateTime, 0},
                      {"P", ftInteger, 0}},
                     true);
    constexpr int kRecords = 3000;
    QRandomGenerator random(57);
    for (int i = 0; i < kRecords; ++i) {
        const bool wide = random.bounded(4) == 0;
        ds->Append();
        ds->SetValue(2, QString::fromUtf8(texts[random.bounded(6)]));
        ds->SetAsFloat(3, random.bounded(-2, 3));
        ds->SetAsFloat(4, wide ? static_cast<int>(random.generate()) : random.bounded(3));
        ds->SetAsFloat(5, random.bounded(wide ? 65536 : 2));
        ds->SetAsFloat(6, random.bounded(2));
        ds->SetAsFloat(7, floats[random.bounded(7)]);
        ds->SetAsFloat(8, wide ? (random.generateDouble() - 0.5) * 1e12 : random.bounded(3) * 0.25);
        ds->SetAsFloat(9, wide ? random.bounded(-690000, 2900000) : random.bounded(2));
        ds->SetAsFloat(10, random.bounded(3) * 0.125);
        ds->SetAsFloat(11, wide ? (random.generateDouble() - 0.5) * 1e6 : floats[random.bounded(1, 5)]);
        ds->SetAsFloat(12, i);
        ds->Post();
    }
    // What the data set reads, by field number (2 to 11), record by record.
    struct Row
    {
        QString text;
        std::vector<double> numbers;
        int position;
    };
    std::vector<Row> rows;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        Row row{ds->GetValue(2).toString(), std::vector<double>(12), static_cast<int>(ds->GetAsFloat(12))};
        for (int field = 3; field <= 11; ++field)
            row.numbers[static_cast<size_t>(field)] = ds->GetAsFloat(field);
        rows.push_back(row);
    }
    const QByteArray unsorted = ReadBytes(path());
    auto number = [](double v) { return std::isnan(v) ? std::numeric_limits<double>::denorm_min() : v; };
    const QList<int> fieldLists[] = {{2, 3, 5, 6},
                                     {7, 11},
                                     {2, 3, 6, 7, 10, 11, 4, 8, 9, 5},
                                     {6, 2, 7, 11, 8, 4, 9, 10, 3, 5, 1},
                                     {8, 7, 11, 4}};
    for (const QList<int>& fields : fieldLists) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(testing::Message() << "fields " << fields.size() << " first " << fields[0]
                                            << (ascending ? " ascending" : " descending"));
            std::vector<Row> expected = rows;
            std::stable_sort(expected.begin(), expected.end(), [&](const Row& a, const Row& b) {
                for (int field : fields) {
                    int c = 0;
                    if (field == 1) {
                        c = (a.position > b.position) - (a.position < b.position);
                    } else if (field == 2) {
                        c = NaturalCompare(a.text, b.text, QLatin1Char(','));
                    } else {
                        const double x = number(a.numbers[static_cast<size_t>(field)]);
                        const double y = number(b.numbers[static_cast<size_t>(field)]);
                        c = (x > y) - (x < y);
                    }
                    if (c != 0)
                        return ascending ? c < 0 : c > 0;
                }
                return false;
            });
            ds->Close();
            WriteBytes(path(), unsorted);
            ds->Open();
            ds->SortRecords(fields, ascending, 1, kRecords);
            int r = 0;
            for (ds->First(); !ds->Eof(); ds->Next(), ++r)
                ASSERT_EQ(ds->GetAsFloat(12), expected[static_cast<size_t>(r)].position) << r;
            EXPECT_EQ(r, kRecords);
        }
    }
}

TEST_F(BulkTest, SortStoppedAtAnyTickLeavesTheTable)
{
    // The sort ticks while it reads the keys and while it writes the
    // records in blocks; whatever a tick raises (a Cancel) ends it with
    // the table byte for byte as before, nothing left beside it, and the
    // table still open and sortable.
    auto ds = Create({{"K", ftSmallint, 0}, {"P", ftInteger, 0}});
    QRandomGenerator random(58);
    for (int i = 0; i < 3000; ++i)
        AppendRecord(*ds, {random.bounded(50), i});
    const QByteArray before = ReadBytes(path());
    const ScopedPermuteBlock small(4000);
    struct Stop
    {
    };
    int ticks = 0;
    {
        // Counting the ticks of a whole sort, on a copy.
        ds->SortRecords({1}, true, 1, 3000, [&] { ++ticks; });
        ds->Close();
        WriteBytes(path(), before);
        ds->Open();
    }
    ASSERT_GT(ticks, 4);
    for (int stopAt = 1; stopAt <= ticks; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int tick = 0;
        EXPECT_THROW(ds->SortRecords({1}, true, 1, 3000,
                                     [&] {
                                         if (++tick == stopAt)
                                             throw Stop();
                                     }),
                     Stop);
        EXPECT_EQ(ReadBytes(path()), before);
        EXPECT_EQ(Files(), QStringList{"t.bds"});
        EXPECT_EQ(ds->RecordCount(), 3000);
    }
    ds->SortRecords({1}, true, 1, 3000);
    EXPECT_NE(ReadBytes(path()), before);
}

TEST_F(BulkTest, ValuesSetInPlaceWriteWhatTheGeneralConversionsWrite)
{
    // Strings, integers, floats and dates given as such are stored without
    // the general conversions; the records must not differ from those the
    // conversions write.
    auto ds = Create({{"S", ftString, 8}, {"I", ftSmallint, 0}, {"N", ftInteger, 0}, {"W", ftWord, 0},
                      {"F", ftFloat, 0}, {"C", ftCurrency, 0}, {"D", ftDate, 0}, {"X", ftDateTime, 0}});
    QRandomGenerator random(31);
    const int rows = 200;
    for (int i = 0; i < rows; ++i) {
        QString text;
        for (int k = random.bounded(9); k > 0; --k)
            text += QChar(32 + random.bounded(224));
        const int small = random.bounded(-32768, 32768);
        const int whole = static_cast<int>(random.generate());
        const int word = random.bounded(65536);
        const double number = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-5, 15));
        const QDate date = QDate(1, 1, 1).addDays(random.bounded(3652058));
        const double dateValue = date.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
        AppendRecord(*ds, {text, small, whole, word, number, number, date, date});
        ds->Append();
        // Latin-1 throughout, so the bytes are the text's own.
        ds->SetEditText(1, QString::fromLatin1(text.toLatin1().left(8)));
        ds->SetAsFloat(2, small);
        ds->SetAsFloat(3, whole);
        ds->SetAsFloat(4, word);
        ds->SetAsFloat(5, number);
        ds->SetAsFloat(6, number);
        ds->SetAsFloat(7, dateValue);
        ds->SetAsFloat(8, dateValue);
        ds->Post();
    }
    const QByteArray bytes = ReadBytes(path());
    const int offset0 = 12 + 8 * 45;
    const int recordSize = ds->Layout().recordSize;
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(bytes.mid(offset0 + 2 * i * recordSize, recordSize).toHex(),
                  bytes.mid(offset0 + (2 * i + 1) * recordSize, recordSize).toHex())
            << i;

    // Characters beyond Latin-1 are one '?' each, a surrogate pair too; a
    // text longer than the field is refused whole, never cut.
    ds->Append();
    const QString wide = QString::fromUtf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") + QChar(0xd800) + "bcd";
    ds->SetValue(1, wide);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ds->GetValue(1).toString().toLatin1().constData())),
              QByteArray("a\xe9???bcd"));
    EXPECT_THROW(ds->SetValue(1, wide + "efg"), EConvertError);
    EXPECT_EQ(ds->GetValue(1).toString().size(), 8);
    // The calendar's ends go in place; beyond them is the conversion error.
    ds->SetValue(7, QDate(1, 1, 1));
    EXPECT_EQ(ds->GetAsFloat(7), -693593.0);
    ds->SetValue(7, QDate(9999, 12, 31));
    EXPECT_EQ(ds->GetAsFloat(7), 2958465.0);
    for (const QDate& outside : {QDate(10000, 1, 1), QDate(-1, 12, 31)})
        EXPECT_THROW(ds->SetValue(7, outside), EConvertError);
    EXPECT_EQ(ds->GetAsFloat(7), 2958465.0);
    ds->Cancel();
}
