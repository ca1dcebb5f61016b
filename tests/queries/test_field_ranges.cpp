#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/LocaleSettings.h"
#include "queries/ExpressionNodes.h"
#include "queries/FieldRanges.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// Appends records whose fields are named by their stored names.
void AppendByFieldName(MxDBTable& table, const QStringList& fields, const QList<QStringList>& rows)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    for (const QStringList& row : rows) {
        ds.Append();
        for (int i = 0; i < fields.size(); ++i)
            ds.SetFieldText(table.FindColumn(fields.at(i))->GetField(), row.at(i));
        ds.Post();
    }
}

// The ranges of every record of the table, over all fields.
std::unique_ptr<AMxFieldRanges> RangesOfAll(MxDBTable& table, IMxQuery* query = nullptr)
{
    std::unique_ptr<AMxFieldRanges> ranges = CreateFieldRanges(&table);
    ranges->SetQuery(query);
    KIVBinaryDataSet& ds = *table.GetDataset();
    ds.SetDirectMode(true);
    for (ds.DirectFirst(); !ds.DirectEof(); ds.DirectNext())
        ranges->AddRecord(static_cast<std::int32_t>(0xFFFFFFFE));
    ds.SetDirectMode(false);
    return ranges;
}

AMxFieldRangeEntry* EntryOfField(AMxFieldRanges& ranges, MxDBTable& table, const QString& field)
{
    return ranges.GetEntry(table.FindColumn(field)->GetField() - 1);
}

}  // namespace

TEST(FieldRanges, RangesOfTheDataTable)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AppendByFieldName(*f.Table("Species"), {"Species Id", "Latin name"},
                      {{"12", "Tilapia zillii"}, {"45", "Lates niloticus"}});
    AppendByFieldName(*f.Table("Gear"), {"Gear Id", "Mesh Id", "Gear name", "Mesh label"},
                      {{"GN", "50", "Gill net", "50 mm"}, {"GN", "70", "Gill net", "70 mm"}});
    // Dates as the pinned locale writes them (M/d/yyyy): 15 January and
    // 2 March 2004; as texts "3/2/2004" would sort first.
    AppendByFieldName(*data, {"Length", "Species", "Gear", "Mesh", "Date"},
                      {{"9", "45", "GN", "70", "1/15/2004"}, {"10", "12", "GN", "50", "3/2/2004"}});
    std::unique_ptr<AMxFieldRanges> ranges = RangesOfAll(*data);

    struct RangeCase
    {
        const char* field;
        QString display;
    };
    const RangeCase cases[] = {
        {"Length", "9 to 10"},
        {"Date", "1/15/2004 to 3/2/2004"},
        {"Species", "Tilapia zillii to Lates niloticus"},
        {"Mesh", "50 mm to 70 mm"},
        {"Gear", "Gill net"},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(EntryOfField(*ranges, *data, c.field)->GetDisplayText(false), c.display);
    }
    EXPECT_EQ(EntryOfField(*ranges, *data, "Length")->GetRangeText(), "9_10");
}

TEST(FieldRanges, UnknownValuesAndTheQuerysBounds)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    MxDBColumn* mesh = static_cast<MxDBColumn*>(data->FindColumn("Mesh"));
    ASSERT_EQ(mesh->GetDefaultValue(), "-99");
    AppendByFieldName(*data, {"Mesh"}, {{"-99"}});
    MxValidationQuery* query = MakeQuery(f, data);

    std::unique_ptr<AMxFieldRanges> ranges = RangesOfAll(*data);
    EXPECT_EQ(EntryOfField(*ranges, *data, "Mesh")->GetDisplayText(true), "");
    ranges->SetQuery(query);
    query->GetWhereEntry(mesh->GetField() - 1)->SetMin("10");
    EXPECT_TRUE(EntryOfField(*ranges, *data, "Mesh")->IsRestricted());
    EXPECT_EQ(EntryOfField(*ranges, *data, "Mesh")->GetDisplayText(true), " (restricted in query)");

    // Without a record: the query's bounds, else none.
    std::unique_ptr<AMxFieldRanges> empty = CreateFieldRanges(data);
    AMxFieldRangeEntry* length = EntryOfField(*empty, *data, "Length");
    EXPECT_EQ(length->GetRangeText(), "*_*");
    empty->SetQuery(query);
    query->GetWhereEntry(data->FindColumn("Length")->GetField() - 1)->SetMin("10");
    EXPECT_EQ(length->GetRangeText(), "10_*");
    EXPECT_FALSE(EntryOfField(*empty, *data, "Species")->IsRestricted());
}

TEST(FieldRanges, OtherTablesShowTheRangeText)
{
    ProjectFixture f;
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    AddStoredColumn(*notes, "N", ftInteger);
    AppendRecords(*notes, {"N"}, {{"10"}, {"9"}});
    std::unique_ptr<AMxFieldRanges> ranges = RangesOfAll(*notes);
    EXPECT_EQ(EntryOfField(*ranges, *notes, "N")->GetDisplayText(true), "9_10");
}

namespace {

class RangeReportingSpooler : public MxDataSpooler
{
public:
    using MxDataSpooler::MxDataSpooler;
    bool GetReportRanges() override { return true; }
};

}  // namespace

TEST(FieldRanges, ADataWalkFillsTheSpoolersRanges)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AppendRecords(*data, {"Station", "Mesh", "Relative effort", "Species"},
                  {{"3", "50", "1", "5"}, {"12", "60", "1", "5"}, {"7", "-99", "1", "5"}});
    FieldDataSource rules(*data);
    RangeReportingSpooler spooler(data, true);
    spooler.SetDataSource(&rules);
    ASSERT_NE(spooler.Ranges(), nullptr);
    spooler.Spool(true);
    // The record of unknown mesh is skipped.
    EXPECT_EQ(EntryOfField(*spooler.Ranges(), *data, "Station")->GetRangeText(), "3_12");
}

// The record-number range of a Data walk is taken before the walk ends, so
// records dropped afterwards leave it as walked; it shows the column's texts
// in its unit in every locale, and leaves out a record number that is the
// column's unknown value.
TEST(FieldRanges, RecordNumberRangeOfADataWalk)
{
    struct RecNoCase
    {
        const char* locale;  // "" the C locale
        double conversion;
        const char* unknown;
        int low, high;  // the records whose texts bound the range
    };
    const RecNoCase cases[] = {
        {"", 1, "0", 1, 6},
        {"en_US", 0.5, "0", 1, 6},
        {"de_DE", 0.5, "0", 1, 6},
        {"", 1, "6", 1, 5},
        {"de_DE", 1, "", 1, 6},
    };
    for (const RecNoCase& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " x" + std::to_string(c.conversion) + " unknown " + c.unknown);
        std::unique_ptr<ScopedLocaleSettings> pin =
            *c.locale ? std::make_unique<ScopedLocaleSettings>(QString::fromLatin1(c.locale))
                      : std::make_unique<ScopedLocaleSettings>(LocaleSettings{});
        ProjectFixture f;
        f.NewProject();
        MxDBTable* data = f.Table("Data");
        QList<QStringList> rows;
        for (int i = 1; i <= 6; ++i)
            rows << QStringList{QString::number(i), "50", "1", "5"};
        AppendRecords(*data, {"Station", "Mesh", "Relative effort", "Species"}, rows);
        IMxDBColumn* recNo = data->FindColumn("Rec No");
        ASSERT_NE(recNo, nullptr);
        recNo->SetConversion(c.conversion);
        recNo->SetDefaultValue(QString::fromLatin1(c.unknown));
        KIVBinaryDataSet& ds = *data->GetDataset();
        auto shownAt = [&](int recNumber) {
            ds.SetRecNo(recNumber);
            return recNo->GetEditText();
        };
        const QString expected = shownAt(c.low) + "_" + shownAt(c.high);

        FieldDataSource rules(*data);
        RangeReportingSpooler spooler(data, true);
        spooler.SetDataSource(&rules);
        spooler.Spool(true);
        ds.SetDirectMode(true);
        ds.DirectGoto(3);
        ds.DirectDeleteRecords(3);
        ds.SetDirectMode(false);
        ASSERT_EQ(ds.RecordCount(), 3);
        EXPECT_EQ(spooler.Ranges()->GetEntry(0)->GetRangeText(), expected);
    }
}

// A walk skips a value whose stored bytes it has met before; a column that
// computes its text from other fields must not be judged by its bytes.
TEST(FieldRanges, AComputedColumnWidensByItsTextNotItsStoredBytes)
{
    ProjectFixture f;
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    AddStoredColumn(*notes, "N", ftInteger);
    MxDBColumn* twice = AddStoredColumn(*notes, "Twice", ftFloat);
    twice->SetExpression("Field('N') * 2");
    // Twice's own bytes stay 0 in every record.
    AppendRecords(*notes, {"N"}, {{"3"}, {"1"}, {"2"}, {"1"}});
    std::unique_ptr<AMxFieldRanges> ranges = RangesOfAll(*notes);
    EXPECT_EQ(EntryOfField(*ranges, *notes, "Twice")->GetRangeText(), "2_6");
    EXPECT_EQ(EntryOfField(*ranges, *notes, "N")->GetRangeText(), "1_3");
}

TEST(FieldRanges, ARangeSetFromOutsideTakesKnownValuesAgain)
{
    ProjectFixture f;
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    AddStoredColumn(*notes, "N", ftInteger);
    AppendRecords(*notes, {"N"}, {{"4"}, {"9"}, {"4"}});
    std::unique_ptr<AMxFieldRanges> ranges = CreateFieldRanges(notes);
    AMxFieldRangeEntry* n = EntryOfField(*ranges, *notes, "N");
    KIVBinaryDataSet& ds = *notes->GetDataset();
    ds.SetDirectMode(true);
    auto add = [&](qint64 position) {
        ds.DirectGoto(position);
        ranges->AddRecord(static_cast<std::int32_t>(0xFFFFFFFE));
    };
    add(0);
    add(1);
    ASSERT_EQ(n->GetRangeText(), "4_9");
    // Bounds narrowed from outside: the values met before widen them again,
    // the one of the record added last as well as an earlier one.
    n->SetMin("5");
    n->SetMax("5");
    add(1);
    add(2);
    EXPECT_EQ(n->GetRangeText(), "4_9");
    ds.SetDirectMode(false);
}

// Values met again and again among many others (the remembered values
// outgrow their first table) still leave the true bounds.
TEST(FieldRanges, ManyRepeatedValuesKeepTheirBounds)
{
    ProjectFixture f;
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    AddStoredColumn(*notes, "N", ftInteger);
    QList<QStringList> rows;
    for (int i = 1; i <= 600; ++i)
        rows << QStringList{QString::number((i * 37) % 203 + 5)};
    AppendRecords(*notes, {"N"}, rows);
    std::unique_ptr<AMxFieldRanges> ranges = RangesOfAll(*notes);
    EXPECT_EQ(EntryOfField(*ranges, *notes, "N")->GetRangeText(), "5_207");
}

// Texts that agree in their first 8 stored bytes and differ after them are
// different values: each widens the range.
TEST(FieldRanges, TextsAlikeInTheirFirstBytesAreToldApart)
{
    ProjectFixture f;
    f.NewProject();
    auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
    AddStoredColumn(*notes, "Code", ftString, 12);
    AppendRecords(*notes, {"Code"}, {{"Tilapia zB"}, {"Tilapia zA"}, {"Tilapia zC"}, {"Tilapia zB"}});
    std::unique_ptr<AMxFieldRanges> ranges = RangesOfAll(*notes);
    EXPECT_EQ(EntryOfField(*ranges, *notes, "Code")->GetRangeText(), "Tilapia zA_Tilapia zC");
}

// Weights of 12.5, 12.25 and 3 range from 3 to 12.5 in every locale: where
// the decimal separator is a comma a number is no list of two.
TEST(FieldRanges, NumbersRangeByTheirValueInEveryLocale)
{
    struct LocaleCase
    {
        const char* locale;  // "" the C locale
        QStringList weights;
        const char* display;
    };
    const LocaleCase cases[] = {
        {"", {"12.5", "12.25", "3"}, "3 to 12.5"},
        {"en_US", {"12.5", "12.25", "3"}, "3 to 12.5"},
        {"de_DE", {"12,5", "12,25", "3"}, "3 to 12,5"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.locale);
        std::unique_ptr<ScopedLocaleSettings> pin =
            *c.locale ? std::make_unique<ScopedLocaleSettings>(QString::fromLatin1(c.locale))
                      : std::make_unique<ScopedLocaleSettings>(LocaleSettings{});
        ProjectFixture f;
        f.NewProject();
        MxDBTable* data = f.Table("Data");
        AppendByFieldName(*data, {"Weight"}, {{c.weights[0]}, {c.weights[1]}, {c.weights[2]}});
        std::unique_ptr<AMxFieldRanges> ranges = RangesOfAll(*data);
        EXPECT_EQ(EntryOfField(*ranges, *data, "Weight")->GetDisplayText(false), c.display);
    }
}

// The record number's range follows the records a walk takes, in any
// order and taken more than once, and a bound set from outside takes the
// records met before again.
TEST(FieldRanges, RecordNumbersRangeOverTheRecordsTaken)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    QList<QStringList> rows;
    for (int i = 1; i <= 11; ++i)
        rows << QStringList{QString::number(i)};
    AppendByFieldName(*data, {"Length"}, rows);
    std::unique_ptr<AMxFieldRanges> ranges = CreateFieldRanges(data);
    AMxFieldRangeEntry* recNo = ranges->GetEntry(0);
    ASSERT_NE(recNo, nullptr);
    KIVBinaryDataSet& ds = *data->GetDataset();
    ds.SetDirectMode(true);
    auto add = [&](qint64 position) {
        ds.DirectGoto(position);
        ranges->AddRecord(static_cast<std::int32_t>(0xFFFFFFFE));
    };
    for (const qint64 position : {4, 4, 1, 9, 6, 1})
        add(position);
    // 10 after 9 as numbers, not as texts.
    EXPECT_EQ(recNo->GetRangeText(), "2_10");
    // The record added last, again after the bounds were narrowed.
    recNo->SetMin("5");
    recNo->SetMax("5");
    add(1);
    EXPECT_EQ(recNo->GetRangeText(), "2_5");
    add(6);
    add(9);
    EXPECT_EQ(recNo->GetRangeText(), "2_10");
    ds.SetDirectMode(false);
}

// A walk looks closer only at the fields whose stored bytes changed since
// the record before, and after a while no more at the bytes that change in
// every record.  A field beside one that changes in every record, a text
// that differs only past its first 8 bytes, and values met again after a
// bound was set from outside still widen the ranges.
TEST(FieldRanges, FieldsBesideOnesThatChangeInEveryRecordKeepTheirRange)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    constexpr int kRecords = 40;
    struct Narrow
    {
        const char* field;
        const char* bound;  // both bounds
    };
    struct WalkCase
    {
        const char* name;
        // The texts of A, C, B and D of record I.
        std::function<QStringList(int)> row;
        // The first Walked records once, with the fields' masks: all
        // fields at once, or A and C, then B and D, as a walk adds a
        // sample's fields and a record's.
        int walked;
        bool twoMasks;
        // Then these bounds are set and these records added again.
        std::vector<Narrow> narrows;
        std::vector<int> again;
        QStringList ranges;  // of A, C, B and D
    };
    // C is 7 but in records 4 and 29, before and after A changed in 16
    // records in a row.
    const auto cBesideA = [](int i) {
        return QStringList{QString::number(i + 1), i == 4 ? "3" : i == 29 ? "9" : "7", "Tilapia ziB", "1.5"};
    };
    // B differs only in its 11th letter, in records 2 and 24; D changes in
    // every record.
    const auto bPastItsFirstBytes = [](int i) {
        return QStringList{"5", "7", i == 2 ? "Tilapia ziA" : i == 24 ? "Tilapia ziC" : "Tilapia ziB",
                           QString::number(i) + ".5"};
    };
    const QStringList cRanges{"1_40", "3_9", "Tilapia ziB_Tilapia ziB", "1.5_1.5"};
    const QStringList bRanges{"5_5", "7_7", "Tilapia ziA_Tilapia ziC", "0.5_39.5"};
    const WalkCase cases[] = {
        {"C beside A", cBesideA, kRecords, false, {}, {}, cRanges},
        {"C beside A, two masks", cBesideA, kRecords, true, {}, {}, cRanges},
        {"B past its first bytes", bPastItsFirstBytes, kRecords, false, {}, {}, bRanges},
        {"B past its first bytes, two masks", bPastItsFirstBytes, kRecords, true, {}, {}, bRanges},
        // The record added last, then an earlier one: A takes 40 and 5, C 7
        // and 3, D 1.5 again.
        {"bounds set from outside", cBesideA, kRecords, false, {{"A", "20"}, {"C", "7"}, {"D", "2"}}, {39, 4},
         {"5_40", "3_7", "Tilapia ziB_Tilapia ziB", "1.5_2"}},
        {"bounds set from outside, two masks", cBesideA, kRecords, true, {{"A", "20"}, {"C", "7"}, {"D", "2"}},
         {39, 4}, {"5_40", "3_7", "Tilapia ziB_Tilapia ziB", "1.5_2"}},
        // A record unlike the one added last, then that one: B takes ziB
        // again.
        {"bounds set from outside, then another record", bPastItsFirstBytes, kRecords, false,
         {{"B", "Tilapia ziC"}}, {24, 39}, {"5_5", "7_7", "Tilapia ziB_Tilapia ziC", "0.5_39.5"}},
        {"bounds set from outside, then another record, two masks", bPastItsFirstBytes, kRecords, true,
         {{"B", "Tilapia ziC"}}, {24, 39}, {"5_5", "7_7", "Tilapia ziB_Tilapia ziC", "0.5_39.5"}},
        // Record 19 again after 15 others: A takes 20 again, though the
        // record's bytes are those of one met before the bound was set.
        {"bounds set from outside, a record met long before", cBesideA, 20, false, {{"A", "5"}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19}, {"1_20", "3_7", "Tilapia ziB_Tilapia ziB", "1.5_1.5"}},
    };
    const QStringList fields{"A", "C", "B", "D"};
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFixture f;
        f.NewProject();
        auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
        AddStoredColumn(*notes, "A", ftInteger);
        AddStoredColumn(*notes, "C", ftSmallint);
        AddStoredColumn(*notes, "B", ftString, 12);
        AddStoredColumn(*notes, "D", ftFloat);
        QList<QStringList> rows;
        for (int i = 0; i < kRecords; ++i)
            rows << c.row(i);
        AppendRecords(*notes, fields, rows);
        auto bit = [&](const char* field) { return std::int32_t{1} << notes->FindColumn(field)->GetField(); };
        const std::int32_t sample = bit("A") | bit("C");
        const std::int32_t fish = bit("B") | bit("D");
        std::unique_ptr<AMxFieldRanges> ranges = CreateFieldRanges(notes);
        KIVBinaryDataSet& ds = *notes->GetDataset();
        ds.SetDirectMode(true);
        auto add = [&](qint64 position) {
            ds.DirectGoto(position);
            if (c.twoMasks) {
                ranges->AddRecord(sample);
                ranges->AddRecord(fish);
            } else {
                ranges->AddRecord(sample | fish);
            }
        };
        {
            // The columns stay as they are through the walk.
            ScopedFixedColumns fixed;
            for (int i = 0; i < c.walked; ++i)
                add(i);
            for (const Narrow& n : c.narrows) {
                EntryOfField(*ranges, *notes, n.field)->SetMin(n.bound);
                EntryOfField(*ranges, *notes, n.field)->SetMax(n.bound);
            }
            for (const int position : c.again)
                add(position);
        }
        ds.SetDirectMode(false);
        for (int i = 0; i < fields.size(); ++i)
            EXPECT_EQ(EntryOfField(*ranges, *notes, fields[i])->GetRangeText(), c.ranges[i]) << fields[i].toStdString();
    }
}

// Fields that change in most records of a walk, though not in all, are
// looked at in every record after the first runs; a value outside their
// range late in the walk, after many records within it, still widens it,
// in every stored form, and so does a rare change of a field beside them.
TEST(FieldRanges, FieldsThatChangeInMostRecordsTakeALateValueOutsideTheirRange)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    constexpr int kRecords = 200;
    // The record's text of each field; the walk's first 128 records are
    // watched, and every late value comes after them.
    struct Field
    {
        const char* caption;
        int type;
        int size;
        std::function<QString(int)> text;
        const char* range;  // the bounds met: the cycle's and the late values
    };
    const auto late = [](int i, std::initializer_list<std::pair<int, const char*>> values, const QString& usual) {
        for (const auto& [at, text] : values) {
            if (i == at)
                return QString::fromLatin1(text);
        }
        return usual;
    };
    const auto alternate = [](int i, const char* even, const char* odd) {
        return QString::fromLatin1(i % 2 == 0 ? even : odd);
    };
    const Field fields[] = {
        // 1, 2, 3, 3, 1, ...: changes in 3 records of 4.  Its late low is
        // -1: 0 is an integer column's unknown value.
        {"A", ftInteger, 0,
         [&](int i) { return late(i, {{140, "-1"}, {150, "4"}}, QString::number(std::min(i % 4, 2) + 1)); }, "-1_4"},
        {"C", ftSmallint, 0, [&](int i) { return late(i, {{170, "5"}, {180, "30"}}, alternate(i, "10", "20")); },
         "5_30"},
        {"W", ftWord, 0, [&](int i) { return late(i, {{160, "50"}, {185, "400"}}, alternate(i, "100", "200")); },
         "50_400"},
        // Beside them, changed twice only.
        {"K", ftInteger, 0, [&](int i) { return late(i, {{120, "3"}, {198, "9"}}, "7"); }, "3_9"},
        {"S", ftString, 5, [&](int i) { return late(i, {{165, "aa"}, {175, "dd"}}, alternate(i, "bb", "cc")); },
         "aa_dd"},
        {"L", ftString, 12,
         [&](int i) {
             return late(i, {{155, "Tilapia zA"}, {190, "Tilapia zD"}}, alternate(i, "Tilapia zB", "Tilapia zC"));
         },
         "Tilapia zA_Tilapia zD"},
        {"D", ftFloat, 0, [&](int i) { return late(i, {{145, "0.5"}, {195, "3.5"}}, alternate(i, "1.5", "2.5")); },
         "0.5_3.5"},
    };
    for (const bool twoMasks : {false, true}) {
        SCOPED_TRACE(twoMasks ? "two masks" : "one mask");
        ProjectFixture f;
        f.NewProject();
        auto* notes = static_cast<MxDBTable*>(f.Db()->AddTable("Notes", false));
        QStringList captions;
        for (const Field& field : fields) {
            AddStoredColumn(*notes, field.caption, field.type, field.size);
            captions << field.caption;
        }
        QList<QStringList> rows;
        for (int i = 0; i < kRecords; ++i) {
            QStringList row;
            for (const Field& field : fields)
                row << field.text(i);
            rows << row;
        }
        AppendRecords(*notes, captions, rows);
        // As a walk adds a sample's fields and a record's: the numbers but
        // D, then the texts and D.
        std::int32_t sample = 0;
        std::int32_t fish = 0;
        for (const Field& field : fields) {
            const std::int32_t bit = std::int32_t{1} << notes->FindColumn(field.caption)->GetField();
            (field.type == ftString || field.type == ftFloat ? fish : sample) |= bit;
        }
        std::unique_ptr<AMxFieldRanges> ranges = CreateFieldRanges(notes);
        KIVBinaryDataSet& ds = *notes->GetDataset();
        ds.SetDirectMode(true);
        {
            ScopedFixedColumns fixed;
            for (int i = 0; i < kRecords; ++i) {
                ds.DirectGoto(i);
                if (twoMasks) {
                    ranges->AddRecord(sample);
                    ranges->AddRecord(fish);
                } else {
                    ranges->AddRecord(sample | fish);
                }
            }
        }
        ds.SetDirectMode(false);
        for (const Field& field : fields)
            EXPECT_EQ(EntryOfField(*ranges, *notes, field.caption)->GetRangeText(), field.range) << field.caption;
    }
}
