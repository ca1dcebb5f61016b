/*
 * Turns field values into the class keys of a report axis and keys into their labels, and compares
 * both with values worked out by hand. The tests fill an in-memory record, describe the grouping
 * and pass both to AxisClassKey through a small helper. AxisGroupLabel then goes the other way and
 * starts from the key text alone, with the record giving only field kinds, unknown texts and
 * aliases. Blocks of months or weeks also depend on a walk state that lives across records, so
 * there the order of the calls is part of the test. The locale is pinned in tests whose results
 * hold decimal separators or month and day names.
 */
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "analyses/AxisKeys.h"
#include "core/base/LocaleSettings.h"
#include "core/store/StdSchema.h"

namespace {

// Fields of the fake Data record: the standard numbering of the Data table
// (2 Date, 4 Species, 5 Gear, 6 Mesh, 11 Length, 13 Sex, 14 Gonadal stage),
// plus 20 a float length, 21 a time.
constexpr int kDate = 2, kSpecies = 4, kMesh = 6, kLength = 11, kSex = 13, kStage = 14;
// Both lie above 16, so StandardCode returns 0 for them and only their field kind tells how to
// treat them.
constexpr int kFloatLength = 20, kTime = 21;

// A record without a table behind it. Tests set its public members directly and may change them
// between calls to reuse one record for several cases.
class FakeRecord : public IMxAxisRecord
{
public:
    // Fields not listed are integers, among them the length, the mesh and the stage. The label
    // test relies on the length being an integer here and kFloatLength a float.
    MxAxisFieldKind FieldKind(int f) const override
    {
        switch (f) {
        case kDate: return MxAxisFieldKind::Date;
        case kTime: return MxAxisFieldKind::Time;
        case kFloatLength: return MxAxisFieldKind::Float;
        case kSex: return MxAxisFieldKind::Text;
        default: return MxAxisFieldKind::Integer;
        }
    }
    int StandardCode(int f) const override { return f <= 16 ? f : 0; }
    QString UnknownText(int f) const override
    {
        return f == kSex ? QStringLiteral("X") : QStringLiteral("-1");
    }
    // Has three outcomes: false for a field without aliases, true with an empty alias when the key
    // has no row, and true with the stored text. The label test needs the last two told apart from
    // the first, and also stores a blank name.
    bool LookupAlias(int f, const QString& key, QString& alias) const override
    {
        const auto it = aliases.find({f, key});
        if (f != kSpecies && f != kMesh)
            return false;
        alias = it == aliases.end() ? QString() : it->second;
        return true;
    }
    // A field that was never set reads as an empty text.
    QString EditText(int f) const override
    {
        const auto it = texts.find(f);
        return it == texts.end() ? QString() : it->second;
    }
    // The field number is ignored, so a record has one date for whichever date field is asked.
    DateTimeValue DateTime(int) const override { return date; }
    QString GearText() const override { return gear; }
    int SampleCounter() const override { return sample; }

    std::map<int, QString> texts;
    std::map<std::pair<int, QString>, QString> aliases;
    DateTimeValue date = 0;
    QString gear;
    // Counts from zero: a counter of 4 gives the class key "5".
    int sample = 0;
};

// Describes classes that are fi / 10^power wide, so 5 with power 1 means steps of 0.5.
// NameByLowInt is switched off because a new grouping has it on, and the label tests want both
// limits of a class.
MxAxisGrouping Fixed(int field, int fi, int power = 0)
{
    MxAxisGrouping g;
    g.GroupField = field;
    g.IntervalKind = MxIntervalKind::Fixed;
    g.FixedInterval = fi;
    g.IntervalPower = power;
    g.NameByLowInt = false;
    return g;
}

// Without a walk each call starts from a fresh state, as if the record were the first one. Pass
// the same walk to several calls to test what one record fixes for the next.
QString KeyOf(const MxAxisGrouping& g, FakeRecord& record, MxAxisWalkState* walk = nullptr)
{
    MxAxisWalkState fresh;
    return AxisClassKey(g, record, walk ? *walk : fresh);
}

TEST(AxisKeys, FixedIntervalsOfNumbers)
{
    ScopedLocaleSettings pin(QStringLiteral("en_US"));
    struct Case { const char* text; int fi; int power; bool ln; bool log10; const char* key; };
    // Hand-worked: class = FI * floor(floor(x) / FI), x scaled by 10^P after
    // the logarithm; log10(250) = 2.398 -> 23 -> "2.3"; ln(250) = 5.521 ->
    // 55 -> 55 -> "5.5"; SafeLn(0) = -103.21 -> -104.
    const Case cases[] = {
        {"12.7", 5, 0, false, false, "10"}, {"15", 5, 0, false, false, "15"},
        {"9.99", 5, 0, false, false, "5"},  {"-3", 5, 0, false, false, "-5"},
        {"abc", 5, 0, false, false, "0"},   {"1.57", 1, 1, false, false, "1.5"},
        {"250", 1, 1, true, true, "2.3"},   {"250", 5, 1, true, false, "5.5"},
        {"0", 1, 0, true, false, "-104"},
    };
    // Rounding goes down and not towards zero: -3 with step 5 gives floor(-3 / 5) = -1 and so
    // "-5". With power 1, 1.57 becomes 15.7, then 15, and is written back as "1.5". A text that is
    // no number, such as "abc", counts as 0.
    for (const Case& c : cases) {
        MxAxisGrouping g = Fixed(kLength, c.fi, c.power);
        g.LnBins = c.ln;
        g.UseLog10 = c.log10;
        FakeRecord record;
        record.texts[kLength] = QString::fromLatin1(c.text);
        EXPECT_EQ(KeyOf(g, record), QString::fromLatin1(c.key)) << c.text << " FI " << c.fi;
    }
}

TEST(AxisKeys, DecimalKeysUseTheLocaleSeparatorAndReadBack)
{
    ScopedLocaleSettings pin(QStringLiteral("de_DE"));
    FakeRecord record;
    record.texts[kLength] = QStringLiteral("1,57");
    const MxAxisGrouping g = Fixed(kLength, 5, 1);
    // The comma is read, and written again in the key: 1,57 is scaled to 15, which is 5 * 3, and
    // gives "1,5". The label reads that key back and ends one unit before the next class: 15 + 5 -
    // 1 = 19, so "1,9".
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("1,5"));
    EXPECT_EQ(AxisGroupLabel(g, record, QStringLiteral("1,5")), QStringLiteral("1,5-1,9"));
}

TEST(AxisKeys, ClassNumbersOutOfRangeGiveNoKey)
{
    FakeRecord record;
    record.texts[kLength] = QStringLiteral("1e300");
    // The class number of 1e300 fits no integer type, so the key stays empty. In the next check
    // the scaling by 10^20 even takes the value beyond the range of a double.
    EXPECT_EQ(KeyOf(Fixed(kLength, 5, 0), record), QString());
    EXPECT_EQ(KeyOf(Fixed(kLength, 1, 20), record), QString());
    // A step below 1 cannot number a class (and must not divide by zero).
    record.texts[kLength] = QStringLiteral("12");
    EXPECT_EQ(KeyOf(Fixed(kLength, 0, 0), record), QString());
    EXPECT_EQ(KeyOf(Fixed(kLength, -5, 0), record), QString());
}

TEST(AxisKeys, MeshKeysCarryTheGear)
{
    FakeRecord record;
    record.texts[kMesh] = QStringLiteral("50");
    record.gear = QStringLiteral("GN");
    MxAxisGrouping g;
    g.GroupField = kMesh;
    // The gear is part of the key, so the same mesh size in two gears makes two classes. With no
    // gear text the comma goes as well.
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("GN,50"));
    record.gear.clear();
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("50"));
    // With fixed intervals the mesh's own number forms the class.
    record.gear = QStringLiteral("GN");
    record.texts[kMesh] = QStringLiteral("55");
    EXPECT_EQ(KeyOf(Fixed(kMesh, 10), record), QStringLiteral("50"));
}

TEST(AxisKeys, DatesBySerialPartAndSteppedBlocks)
{
    ScopedLocaleSettings pin(QStringLiteral("en_US"));
    FakeRecord record;
    // Serials (days since 30.12.1899): 01.01.2004 = 37987 (R: as.numeric(
    // as.Date("2004-01-01") - as.Date("1899-12-30"))).
    const auto serial = [](int y, int m, int d) { return EncodeDate(y, m, d); };

    MxAxisGrouping g = Fixed(kDate, 7);
    g.TimeInterval = tiDayOfYear;
    record.date = serial(2004, 1, 10);
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("8"));  // 1 + 7 * floor(9 / 7)

    // Months in aligned blocks of 3 from January: 15.05.2004 -> 01.04.2004.
    g = Fixed(kDate, 3);
    // May is month 4 counted from zero, floor(4 / 3) = 1, and so the block starts in April. The
    // key is the serial of the first day of the block.
    g.TimeInterval = tiMonthAndYear;
    record.date = serial(2004, 5, 15);
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("38078"));

    // Blocks of 5 months: the first record (15.03.2004) fixes the origin at
    // the start of its aligned block, 01.01.2004; 20.07.2004 falls in the
    // block from 01.06.2004 (38139), 15.11.2003 in the one before the
    // origin, from 01.08.2003 (37834).
    g.FixedInterval = 5;
    // One state serves the next three records, because blocks of 5 months do not divide a year
    // evenly and need a common origin. Counted from January 2004, July is 6 months on, floor(6 /
    // 5) = 1, and November 2003 is 2 months back, floor(-2 / 5) = -1.
    MxAxisWalkState walk;
    record.date = serial(2004, 3, 15);
    EXPECT_EQ(KeyOf(g, record, &walk), QStringLiteral("37987"));
    record.date = serial(2004, 7, 20);
    EXPECT_EQ(KeyOf(g, record, &walk), QStringLiteral("38139"));
    record.date = serial(2003, 11, 15);
    EXPECT_EQ(KeyOf(g, record, &walk), QStringLiteral("37834"));

    // Weeks by two from the week of 03.03.2004 (Monday 01.03.2004, 38047).
    g = Fixed(kDate, 2);
    g.TimeInterval = tiWeekAndYear;
    // A new state, so that the origin of the month blocks does not carry over into the weeks.
    walk = MxAxisWalkState();
    record.date = serial(2004, 3, 3);
    EXPECT_EQ(KeyOf(g, record, &walk), QStringLiteral("38047"));
    record.date = serial(2004, 3, 17);
    EXPECT_EQ(KeyOf(g, record, &walk), QStringLiteral("38061"));
    // An earlier date after a later one: Sunday 14.03 ends the second week of the first block, so
    // it still belongs to 38047, while the 17th lies in the week 14 days after the origin and
    // opened the next block.
    record.date = serial(2004, 3, 14);
    EXPECT_EQ(KeyOf(g, record, &walk), QStringLiteral("38047"));

    // Without intervals: the part of the date, the day rounded first.
    g = MxAxisGrouping();
    g.GroupField = kDate;
    record.date = serial(2004, 3, 14) + 0.75;  // Monday 15.03 once rounded
    g.TimeInterval = tiDayOfWeek;
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("1"));
    g.TimeInterval = tiMonth;
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("3"));
    // A blank date (NaN) or one outside the calendar has no class.
    record.date = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(KeyOf(g, record), QString());
    record.date = 1e300;
    EXPECT_EQ(KeyOf(g, record), QString());
}

TEST(AxisKeys, SamplesUserIntervalsAndNoGrouping)
{
    FakeRecord record;
    record.sample = 4;
    MxAxisGrouping g;
    // A new grouping is not grouped at all and gives no key. Field 0 below means one class per
    // sample.
    EXPECT_EQ(KeyOf(g, record), QString());
    g.GroupField = 0;
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("5"));

    g.GroupField = kSex;
    g.IntervalKind = MxIntervalKind::User;
    MxUserInterval females, males;
    females.From = females.To = QStringLiteral("F");
    females.Label = QStringLiteral("Females");
    males.From = males.To = QStringLiteral("M");
    males.Label = QStringLiteral("Males");
    g.UserIntervals = {females, males};
    record.texts[kSex] = QStringLiteral("M");
    // The key of a user interval is its position in the list, counted from zero, so "M" gives 1.
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("1"));
    record.texts[kSex] = QStringLiteral("X");
    EXPECT_EQ(KeyOf(g, record), QString());
    g.MakeRestGroup = true;
    // The rest class takes the number after the last interval, here 2 because there are two.
    // Without MakeRestGroup the same value belongs to no class.
    EXPECT_EQ(KeyOf(g, record), QStringLiteral("2"));
    EXPECT_EQ(AxisGroupLabel(g, record, QStringLiteral("2")), QStringLiteral("Other"));
    EXPECT_EQ(AxisGroupLabel(g, record, QStringLiteral("0")), QStringLiteral("Females"));
}

TEST(AxisKeys, GroupLabels)
{
    ScopedLocaleSettings pin(QStringLiteral("en_US"));
    FakeRecord fields;
    // The alias is looked up with the whole mesh key, gear included.
    fields.aliases[{kMesh, QStringLiteral("GN,50")}] = QStringLiteral("50 mm");
    fields.aliases[{kSpecies, QStringLiteral("12")}] = QStringLiteral("Alpha alpha");
    // A Species row without a name; species 7 and gear TR have no row.
    fields.aliases[{kSpecies, QStringLiteral("13")}] = QStringLiteral(" ");

    struct Case { MxAxisGrouping g; const char* key; const char* label; };
    // An fi of 0 means no fixed intervals, so one helper covers single months and blocks. The
    // helper below does the same for the other parts of a date.
    auto monthly = [](int fi) {
        MxAxisGrouping g = fi ? Fixed(kDate, fi) : MxAxisGrouping();
        g.GroupField = kDate;
        g.TimeInterval = tiMonth;
        return g;
    };
    auto dated = [](int interval, int fi) {
        MxAxisGrouping g = fi ? Fixed(kDate, fi) : MxAxisGrouping();
        g.GroupField = kDate;
        g.TimeInterval = interval;
        // Set again because the branch without intervals starts from a new grouping, where the
        // flag is on.
        g.NameByLowInt = false;
        return g;
    };
    auto plain = [](int field) {
        MxAxisGrouping g;
        g.GroupField = field;
        return g;
    };
    MxAxisGrouping coded = plain(kSpecies);
    coded.ShowCode = true;
    MxAxisGrouping sample = plain(0);
    const Case cases[] = {
        {Fixed(kLength, 5), "10", "10-14"},
        {Fixed(kFloatLength, 5), "10", "10-15"},
        {Fixed(kLength, 5, 1), "1.5", "1.5-1.9"},
        {monthly(0), "3", "March"},
        {monthly(3), "3", "March-May"},
        {dated(tiMonthAndYear, 0), "38078", "April-2004"},
        {dated(tiMonthAndYear, 3), "38078", "April-June:2004"},
        {dated(tiMonthAndYear, 3), "38292", "November:2004-January:2005"},
        {dated(tiWeekAndYear, 0), "38061", "12-2004"},
        {dated(tiWeekAndYear, 2), "38061", "12-13:2004"},
        {dated(tiDayOfWeek, 0), "1", "Monday"},
        {plain(kStage), "-1", "U"},
        {plain(kSex), "X", "Unknown"},
        {plain(kMesh), "GN,50", "50 mm"},
        {coded, "12", "12 - Alpha alpha"},
        {plain(kSpecies), "7", "7"},
        {plain(kSpecies), "13", "13"},
        {plain(kMesh), "TR,30", "TR,30"},
        {coded, "7", "7"},
        {sample, "3", "Sample 3"},
    };
    // An integer class ends at its last whole number, "10-14", a float class at the next limit,
    // "10-15". A block within one year names the year once, but three months from 38292 (November
    // 2004) reach January 2005, so each end carries its own. A key without a row, or with a blank
    // name, is its own label, and ShowCode then adds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(AxisGroupLabel(c.g, fields, QString::fromLatin1(c.key)),
                  QString::fromLatin1(c.label))
            << c.key;
}

}  // namespace
