#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "core/files/FileLayerFaults.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/base/LocaleSettings.h"
#include "tests/core/TableFileFixture.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Marks the records whose field 2 is even; counts the opens.
class EvenValidator : public IDatasetValidator
{
public:
    bool IsRecordMarked() override
    {
        if (raise)
            throw MxException("validator failed");
        return ds->GetValue(2).toInt() % 2 == 0;
    }
    void DatasetOpened() override { ++opened; }

    KIVBinaryDataSet* ds = nullptr;
    int opened = 0;
    bool raise = false;
};

class KivTest : public TableFileTest
{
protected:
    // Keys A, A, B, B, C in field 1 and 0..4 in field 2.
    std::unique_ptr<KIVBinaryDataSet> Build(IDatasetValidator* validator)
    {
        auto ds = std::make_unique<KIVBinaryDataSet>(nullptr, validator, false);
        ds->FileName = path();
        ds->AddFieldDef("K", ftString, 5);
        ds->AddFieldDef("N", ftInteger);
        ds->AddFieldDef("G", ftString, 5);
        ds->CreateTable();
        const char* keys[] = {"A", "A", "B", "B", "C"};
        for (int i = 0; i < 5; ++i)
            AppendRecord(*ds, {keys[i], i, "g"});
        return ds;
    }
};


TEST(KivGroupDef, BitNumbersOfMask)
{
    KIVBinaryDataSet ds(nullptr, nullptr, false);
    // Bit n stands for field n, as in every field mask of the system.
    ds.SetGroupDef(12, 3);
    EXPECT_EQ(ds.GroupFields(), (QList<int>{2, 3}));
    ds.SetGroupDef(6, 3);
    EXPECT_EQ(ds.GroupFields(), (QList<int>{1, 2}));
    ds.SetGroupDef(0x80000000u, 34);
    EXPECT_EQ(ds.GroupFields(), (QList<int>{31, 32, 33, 34}));
    ds.SetGroupDef(0, 10);
    EXPECT_TRUE(ds.GroupFields().isEmpty());
}

TEST_F(KivTest, GroupShadingAndChangedField)
{
    auto ds = Build(nullptr);
    // No group fields: all rows alike, nothing changes.
    for (qint64 i = 1; i < 5; ++i) {
        EXPECT_EQ(ds->RecordChangedGroupField(i), -1);
        EXPECT_TRUE(ds->RecordInOddGroup(i));
    }
    EXPECT_EQ(ds->RecordChangedGroupField(0), -2);

    ds->SetGroupDef(0b1010, 3);  // fields 1 and 3
    ASSERT_EQ(ds->GroupFields(), (QList<int>{1, 3}));
    // Asked out of order, the values are those of a walk from the top.
    EXPECT_EQ(ds->RecordChangedGroupField(4), 1);
    const std::vector<int> changed = {-2, -1, 1, -1, 1};
    const std::vector<bool> odd = {true, true, false, false, true};
    for (qint64 i = 0; i < 5; ++i) {
        EXPECT_EQ(ds->RecordChangedGroupField(i), changed[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(ds->RecordInOddGroup(i), odd[static_cast<size_t>(i)]) << i;
    }
    ds->SetRecNo(3);
    EXPECT_EQ(ds->CurrentChangedGroupField(), 1);
    EXPECT_FALSE(ds->CurrentInOddGroup());

    // An edit that splits a group is seen at once.
    ds->SetRecNo(2);
    ds->Edit();
    ds->SetValue(1, "Z");
    ds->Post();
    EXPECT_EQ(ds->RecordChangedGroupField(1), 1);
    EXPECT_FALSE(ds->RecordInOddGroup(1));
    EXPECT_TRUE(ds->RecordInOddGroup(2));
    // So is one written in direct mode, once direct mode ends; the current
    // record is read again.
    ds->SetDirectMode(true);
    ds->DirectGoto(1);
    ds->SetValue(1, "A");
    ds->DirectPost();
    ds->SetDirectMode(false);
    EXPECT_EQ(ds->RecordChangedGroupField(1), -1);
    EXPECT_EQ(ds->GetValue(1).toString(), "A");
}

TEST_F(KivTest, GroupShadingComparesWhatTheGridShows)
{
    // Stored bytes that differ but show the same text: a text with other
    // bytes after its end, 0 and -0, 1.5 and the next double, a time a day
    // later.  Seeded runs of
    // equal values, each stored in one of its forms at random; the shading
    // must be that of the texts, read record by record, whatever the order
    // in which the rows are asked for (the last first, as a jump to the end
    // asks, then at random across several thousand records).
    KIVBinaryDataSet ds(nullptr, nullptr, false);
    ds.FileName = path();
    ds.AddFieldDef("K", ftString, 6);
    ds.AddFieldDef("F", ftFloat);
    ds.AddFieldDef("T", ftTime);
    ds.AddFieldDef("N", ftInteger);
    ds.CreateTable();
    constexpr int kRecords = 10000;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> form(0, 1);
    ds.SetDirectMode(true);
    ds.DirectInsertRecords(kRecords);
    ASSERT_EQ(ds.FieldDef(2).DataSize, int(sizeof(double)));
    ASSERT_EQ(ds.FieldDef(3).DataSize, int(sizeof(std::int32_t)));
    std::vector<char> text(static_cast<size_t>(ds.FieldDef(1).DataSize));
    double number = 0;
    std::int32_t time = 0;
    for (int i = 0; i < kRecords; ++i) {
        // A new value in a field about every tenth record.
        if (percent(random) < 10)
            text[0] = char('A' + percent(random) % 3);
        if (percent(random) < 10)
            number = percent(random) < 50 ? 0.0 : 1.5;
        if (percent(random) < 10)
            time = 3600000 * (percent(random) % 2);
        ds.DirectGoto(i);
        std::vector<char> stored = text;
        stored[1] = 'x';
        stored[4] = form(random) ? char('a' + percent(random) % 26) : 0;
        const double storedNumber = !form(random) ? number : number == 0.0 ? -0.0 : std::nextafter(number, 2.0);
        const std::int32_t storedTime = time + (form(random) ? 86400000 : 0);
        ds.SetFieldData(1, stored.data());
        ds.SetFieldData(2, &storedNumber);
        ds.SetFieldData(3, &storedTime);
        ds.SetValue(4, i / 40);
        ds.DirectPost();
    }
    ds.SetDirectMode(false);
    ds.SetGroupDef(0b11110, 4);  // K, F, T and N

    int changes = 0;
    bool odd = true;
    std::vector<int> changedOf(kRecords);
    std::vector<bool> oddOf(kRecords);
    for (qint64 i = 0; i < kRecords; ++i) {
        int changed = i == 0 ? -2 : -1;
        for (int field = 1; i > 0 && field <= 4 && changed < 0; ++field)
            if (ds.RecordEditText(i, field) != ds.RecordEditText(i - 1, field))
                changed = field;
        if (changed >= 0) {
            odd = !odd;
            ++changes;
        }
        changedOf[static_cast<size_t>(i)] = changed;
        oddOf[static_cast<size_t>(i)] = odd;
    }
    std::vector<qint64> asked(kRecords);
    std::iota(asked.begin(), asked.end(), qint64(0));
    std::shuffle(asked.begin(), asked.end(), random);
    asked.insert(asked.begin(), kRecords - 1);
    for (qint64 i : asked) {
        ASSERT_EQ(ds.RecordChangedGroupField(i), changedOf[static_cast<size_t>(i)]) << i;
        ASSERT_EQ(ds.RecordInOddGroup(i), oddOf[static_cast<size_t>(i)]) << i;
    }
    // The data reach every branch: changes in each field, and equal texts
    // from other bytes.
    EXPECT_GT(changes, 100);
    EXPECT_LT(changes, kRecords / 2);
}

TEST_F(KivTest, FarJumpShadesFromWhereItLandsAndScrollsOn)
{
    // A table of a few hundred thousand records in seeded key runs of 1 to
    // 30 records, written as stored bytes.  A jump to the end, then rows
    // asked upwards across many marks, then a jump to the top: wherever
    // the rows are asked, neighbouring rows shade alike exactly where the
    // key stays, rows once shaded keep their shading, and the top shades
    // as a walk from record 1.
    KIVBinaryDataSet ds(nullptr, nullptr, false);
    ds.FileName = path();
    ds.AddFieldDef("K", ftInteger);
    ds.AddFieldDef("N", ftInteger);
    ds.CreateTable();
    constexpr qint64 kRecords = 600000;
    const qint64 recordSize = ds.Layout().recordSize;
    const int keyOffset = ds.FieldDef(1).Offset;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> run(1, 30);
    std::vector<std::int32_t> keys(kRecords);
    QByteArray records(static_cast<qsizetype>(kRecords * recordSize), '\0');
    std::int32_t key = 0;
    for (qint64 i = 0, left = 0; i < kRecords; ++i, --left) {
        if (left == 0) {
            key = key == 5 ? 0 : key + 1;
            left = run(random);
        }
        keys[static_cast<size_t>(i)] = key;
        std::memcpy(records.data() + i * recordSize + keyOffset, &key, sizeof key);
    }
    ds.Close();
    AppendBytes(path(), records);
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), kRecords);
    ds.SetGroupDef(0b10, 2);
    auto changedOf = [&](qint64 i) { return i == 0 ? -2 : keys[size_t(i)] != keys[size_t(i - 1)] ? 1 : -1; };

    std::vector<int> shading(kRecords, -1);
    auto ask = [&](qint64 i) {
        const int odd = ds.RecordInOddGroup(i) ? 1 : 0;
        ASSERT_EQ(ds.RecordChangedGroupField(i), changedOf(i)) << i;
        int& seen = shading[static_cast<size_t>(i)];
        ASSERT_TRUE(seen < 0 || seen == odd) << "record " << i << " changed its shading";
        seen = odd;
    };
    // Each neighbour asked agrees with the key change between them.
    auto checkNeighbours = [&] {
        for (qint64 i = 1; i < kRecords; ++i) {
            const int a = shading[static_cast<size_t>(i - 1)];
            const int b = shading[static_cast<size_t>(i)];
            if (a >= 0 && b >= 0) {
                ASSERT_EQ(a != b, changedOf(i) >= 0) << i;
            }
        }
    };
    // The last page, as a jump to the end asks: the current row first.
    for (qint64 i : {kRecords - 1, kRecords - 40})
        ask(i);
    for (qint64 i = kRecords - 40; i < kRecords; ++i)
        ask(i);
    // Scrolling up page by page, then rows at random across a stretch of
    // two hundred thousand records, then a fresh start far above.
    for (qint64 top = kRecords - 80; top > kRecords - 20000; top -= 40)
        for (qint64 i = top; i < top + 40; ++i)
            ask(i);
    std::uniform_int_distribution<qint64> below(kRecords - 200000, kRecords - 1);
    for (int n = 0; n < 300; ++n)
        ask(below(random));
    for (qint64 i = kRecords - 200000; i < kRecords; ++i)
        ask(i);
    checkNeighbours();

    std::fill(shading.begin(), shading.end(), -1);
    for (qint64 i = 5000; i >= 0; --i)
        ask(i);
    bool odd = true;
    for (qint64 i = 1; i <= 5000; ++i) {
        odd ^= changedOf(i) >= 0;
        ASSERT_EQ(shading[static_cast<size_t>(i)], odd ? 1 : 0) << i;
    }
    EXPECT_EQ(shading[0], 1);
}

TEST_F(KivTest, ValidatorMarksAndIsToldOfOpens)
{
    EvenValidator validator;
    auto ds = Build(&validator);
    validator.ds = ds.get();
    EXPECT_GE(validator.opened, 1);
    const int opened = validator.opened;
    ds->SetRecNo(4);
    for (qint64 i = 0; i < 5; ++i)
        EXPECT_EQ(ds->RecordIsMarked(i), i % 2 == 0) << i;
    // The current record and its buffer are as before.
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(ds->GetValue(2).toInt(), 3);
    EXPECT_FALSE(ds->CurrentIsMarked());

    validator.raise = true;
    EXPECT_THROW(ds->RecordIsMarked(0), MxException);
    validator.raise = false;
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(ds->GetValue(2).toInt(), 3);

    // A rebuild reopens the data set and tells the validator.
    ds->AddColumn(3, "X", ftInteger, 0, false, false);
    EXPECT_EQ(validator.opened, opened + 1);
}

TEST_F(KivTest, MoveToTopRowsSortAndSave)
{
    auto ds = Build(nullptr);
    ds->SetRecNo(5);
    ds->MoveTo(2);
    EXPECT_EQ(ds->RecNo(), 2);
    ds->MoveTo(1);
    EXPECT_EQ(ds->RecNo(), 1);

    EXPECT_TRUE(ds->CurrentIsTop());  // no view yet
    EXPECT_EQ(ds->GetBufferCount(), 1);
    ds->SetViewWindow(2, 20);
    EXPECT_EQ(ds->GetBufferCount(), 20);
    EXPECT_FALSE(ds->CurrentIsTop());
    ds->SetRecNo(3);
    EXPECT_TRUE(ds->CurrentIsTop());
    EXPECT_TRUE(ds->RecordIsTop(2));
    EXPECT_FALSE(ds->RecordIsTop(3));

    ds->Sort({2}, false, 1, 5);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->GetValue(2).toInt(), 4);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A failing sort gives the cursor back too.
    ds->ReadOnly = true;
    EXPECT_THROW(ds->Sort({2}, true, 1, 5), EBinaryDataSetError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ds->ReadOnly = false;

    // Save writes the header from the layout (the records follow the
    // descriptors whatever the header's first-record offset says).
    ds->Close();
    QByteArray bytes = ReadBytes(path());
    bytes[8] = 0x7f;
    WriteBytes(path(), bytes);
    ds->Open();
    ds->Save();
    EXPECT_EQ(ReadBytes(path()).at(8), char(12 + 3 * 45));
}

TEST_F(KivTest, FailingResyncIsShownAndSwallowed)
{
    auto ds = Build(nullptr);
    ds->SetRecNo(5);
    Messages().expect(MsgAnswer::Ok);
    {
        ScopedReadFault fault;
        ds->Resync();
    }
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().front().kind, MsgKind::Information);
    EXPECT_TRUE(ds->Active());
}

TEST(FieldDisplayWidth, ByType)
{
    LocaleSettings settings = LocaleSettings::fromLocale(QLocale(QStringLiteral("en_GB")));
    settings.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    settings.longTimeFormat = QStringLiteral("HH:mm:ss");
    ScopedLocaleSettings pin(settings);
    auto def = [](int type, int size) {
        TFieldDef d;
        d.DataType = type;
        d.Size = size;
        d.DataSize = static_cast<int>(FieldDataSize(type, size, false));
        return d;
    };
    EXPECT_EQ(FieldDisplayWidth(def(ftSmallint, 0)), 5);
    EXPECT_EQ(FieldDisplayWidth(def(ftInteger, 0)), 9);
    EXPECT_EQ(FieldDisplayWidth(def(ftFloat, 0)), 22);
    EXPECT_EQ(FieldDisplayWidth(def(ftDate, 0)), 10);  // "99/99/9999"
    EXPECT_EQ(FieldDisplayWidth(def(ftTime, 0)), 8);   // "99:99:99"
    EXPECT_EQ(FieldDisplayWidth(def(ftString, 7)), 7);
}

}  // namespace
