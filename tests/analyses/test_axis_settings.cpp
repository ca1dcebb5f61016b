/*
 * Checks the rules around an axis grouping: how it is written to XML and read back, which of its
 * classes are shown, when it counts as ordered, which values count as unknown and what its caption
 * is. Most tests change a few settings and call one free function, with a small stub answering
 * questions about the fields. A completely filled grouping serves as the source for the XML tests
 * and as a stand-by for the user interval cases. Reading is held to two rules: it replaces what
 * was there before, and it changes nothing when it fails.
 */
#include <gtest/gtest.h>

#include "analyses/AxisSettings.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/store/StdSchema.h"

namespace {

// Each field number is its own standard code here and no field has aliases. The length is the one
// float field, with "-1" for unknown; the others are integers with "0". The same text is returned
// for whichever field is asked.
class Fields : public IMxAxisRecord
{
public:
    MxAxisFieldKind FieldKind(int f) const override
    {
        return f == dfLength ? MxAxisFieldKind::Float : MxAxisFieldKind::Integer;
    }
    int StandardCode(int f) const override { return f; }
    QString UnknownText(int f) const override
    {
        return f == dfLength ? QStringLiteral("-1") : QStringLiteral("0");
    }
    bool LookupAlias(int, const QString&, QString&) const override { return false; }
    QString EditText(int) const override { return text; }
    DateTimeValue DateTime(int) const override { return 0; }
    QString GearText() const override { return QString(); }
    int SampleCounter() const override { return 0; }
    QString text;
};

// A grouping with user intervals and its flags set. Field, time interval and NameByLowInt differ
// from those of a new grouping, so a setting that is not written or not read cannot pass for a
// default.
MxAxisGrouping Sample()
{
    MxAxisGrouping g;
    g.GroupField = dfLength;
    g.GroupId = 17;
    g.TimeInterval = tiWeekAndYear;
    g.TimeType = ttMinutes;
    g.IntervalKind = MxIntervalKind::User;
    g.FixedInterval = 25;
    g.IntervalPower = 1;
    g.ShowCode = g.ShowEmptyIntervals = g.LnBins = g.UseLog10 = true;
    g.NameByLowInt = false;
    g.Condensed = g.MakeRestGroup = g.ExcludeUnknown = true;
    MxUserInterval small;
    small.From = QStringLiteral("0");
    small.To = QStringLiteral("12.5");
    small.Label = QStringLiteral("Small");
    g.UserIntervals = {small};
    return g;
}

TEST(AxisSettings, RoundTripIsIdenticalInEveryLocale)
{
    // Holds the XML from the first locale. The German pass must give the same bytes, so a decimal
    // comma must not get into the file.
    QByteArray first;
    for (const char* name : {"en_US", "de_DE"}) {
        ScopedLocaleSettings pin(QString::fromLatin1(name));
        XmlDocument doc(QStringLiteral("Axis0"));
        SaveAxisGrouping(Sample(), *doc.root());
        MxAxisGrouping back;
        OpenAxisGrouping(*doc.root(), back);
        XmlDocument again(QStringLiteral("Axis0"));
        SaveAxisGrouping(back, *again.root());
        // Comparing the second save with the first covers the attributes that no check names one
        // by one.
        EXPECT_EQ(again.toByteArray(), doc.toByteArray()) << name;
        if (first.isEmpty())
            first = doc.toByteArray();
        EXPECT_EQ(doc.toByteArray(), first) << name;
        ASSERT_EQ(back.UserIntervals.size(), 1U);
        EXPECT_EQ(back.UserIntervals[0].To, QStringLiteral("12.5"));
    }
}

TEST(AxisSettings, AbsentAttributesReadZeroExceptGroupId)
{
    XmlElement node(QStringLiteral("Axis1"));
    // Starts from filled settings on purpose: reading an empty node must overwrite them, not leave
    // old values or user intervals behind.
    MxAxisGrouping g = Sample();
    OpenAxisGrouping(node, g);
    EXPECT_EQ(g.GroupField, 0);  // by sample
    EXPECT_EQ(g.GroupId, -1);
    EXPECT_EQ(g.TimeInterval, 0);
    // An absent attribute reads as off, although a new grouping has this flag on, so reading an
    // empty node is not the same as making a new axis.
    EXPECT_FALSE(g.NameByLowInt);
    EXPECT_TRUE(g.UserIntervals.empty());
    // A new axis differs: not grouped, by month, named by the lower limit.
    const MxAxisGrouping fresh;
    EXPECT_EQ(fresh.GroupField, -1);
    EXPECT_EQ(fresh.TimeInterval, tiMonth);
    EXPECT_TRUE(fresh.NameByLowInt);
}

TEST(AxisSettings, ValueThatIsNoNumberLeavesTheSettingsAsTheyWere)
{
    XmlElement node(QStringLiteral("Axis1"));
    node.setAttribute(QStringLiteral("Int"), QStringLiteral("1"));
    // The node holds a good value next to the bad one. Assigning values while reading would leave
    // the grouping half changed after the exception, so both settings are checked.
    node.setAttribute(QStringLiteral("FixInt"), QStringLiteral("five"));
    MxAxisGrouping g = Sample();
    EXPECT_ANY_THROW(OpenAxisGrouping(node, g));
    EXPECT_EQ(g.FixedInterval, 25);
    EXPECT_EQ(g.IntervalKind, MxIntervalKind::User);
}

TEST(AxisSettings, ShownClasses)
{
    Fields fields;
    MxAxisGrouping species;
    species.GroupField = dfSpecies;
    // "0" is the unknown text of this field, so its class is hidden even with true as the last
    // argument, while "12" is shown even with false.
    EXPECT_FALSE(AxisGroupShown(species, fields, QStringLiteral("0"), true));
    EXPECT_TRUE(AxisGroupShown(species, fields, QStringLiteral("12"), false));

    MxAxisGrouping fixed;
    fixed.GroupField = dfLength;
    fixed.IntervalKind = MxIntervalKind::Fixed;
    // A fixed interval passed with false appears only once ShowEmptyIntervals is on.
    EXPECT_FALSE(AxisGroupShown(fixed, fields, QStringLiteral("10"), false));
    fixed.ShowEmptyIntervals = true;
    EXPECT_TRUE(AxisGroupShown(fixed, fields, QStringLiteral("10"), false));

    MxAxisGrouping user = Sample();
    user.MakeRestGroup = false;
    // With user intervals the key is a position, so "0" is the first interval and not the unknown
    // value. Key "1" lies past the only interval and is shown just when there is a rest class.
    EXPECT_TRUE(AxisGroupShown(user, fields, QStringLiteral("0"), true));
    EXPECT_FALSE(AxisGroupShown(user, fields, QStringLiteral("1"), true));
    user.MakeRestGroup = true;
    EXPECT_TRUE(AxisGroupShown(user, fields, QStringLiteral("1"), true));
}

// The summary table gives a grouping that asks the fields nothing none of
// the Data table's (a class per sample would read them for every sample).
TEST(AxisSettings, ShownClassesAskTheFieldsOnlyWhenTheySaySo)
{
    // Counts the questions AxisGroupShown asks about a field and passes them on, so the answers
    // stay those of the base class.
    class CountingFields : public Fields
    {
    public:
        int StandardCode(int f) const override
        {
            ++reads;
            return Fields::StandardCode(f);
        }
        QString UnknownText(int f) const override
        {
            ++reads;
            return Fields::UnknownText(f);
        }
        // Mutable because the counting happens in const methods.
        mutable int reads = 0;
    };
    MxAxisGrouping bySample;
    MxAxisGrouping species;
    species.GroupField = dfSpecies;
    MxAxisGrouping length;
    length.GroupField = dfLength;
    MxAxisGrouping fixed = length;
    fixed.IntervalKind = MxIntervalKind::Fixed;
    const struct
    {
        MxAxisGrouping grouping;
        bool reads;
    } cases[] = {{bySample, false}, {species, true}, {length, true}, {fixed, false}, {Sample(), false}};
    for (const auto& c : cases) {
        // A new counter for each case, so that reads of an earlier grouping do not count.
        CountingFields fields;
        AxisGroupShown(c.grouping, fields, QStringLiteral("0"), true);
        EXPECT_EQ(AxisGroupShownReadsFields(c.grouping), c.reads) << c.grouping.GroupField;
        // Checks the promise against what really happened. A grouping said to read nothing must
        // leave the counter at 0, since the caller then passes no fields of the Data table; one
        // said to read must do so.
        EXPECT_EQ(fields.reads > 0, c.reads) << c.grouping.GroupField;
    }
}

TEST(AxisSettings, RecordLevelTestUsesAllSixtyFourBits)
{
    // Bit 35 needs a 64-bit shift. Cut to 32 bits it would fall on bit 3 (35 - 32), which is why
    // field 3 is checked to be absent. Fields 0 and 64 are refused even with every bit set, so the
    // number is tested before the shift.
    const quint64 mask = quint64{1} << 35 | quint64{1} << 11;
    EXPECT_TRUE(IsRecordLevelField(35, mask));
    EXPECT_TRUE(IsRecordLevelField(11, mask));
    EXPECT_FALSE(IsRecordLevelField(3, mask));
    EXPECT_FALSE(IsRecordLevelField(0, ~quint64{0}));
    EXPECT_FALSE(IsRecordLevelField(64, ~quint64{0}));
}

TEST(AxisSettings, OrderedGroupings)
{
    MxAxisGrouping g;
    EXPECT_FALSE(IsOrderedGrouping(g, true, MxAxisFieldKind::Integer));
    // Grouping by sample is ordered whatever the other two arguments say.
    g.GroupField = 0;
    EXPECT_TRUE(IsOrderedGrouping(g, false, MxAxisFieldKind::Text));
    g.GroupField = dfDate;
    g.TimeInterval = tiYear;
    EXPECT_TRUE(IsOrderedGrouping(g, true, MxAxisFieldKind::Date));
    // The year alone counts as ordered, month and year does not, although both come from the same
    // date field.
    g.TimeInterval = tiMonthAndYear;
    EXPECT_FALSE(IsOrderedGrouping(g, true, MxAxisFieldKind::Date));
    g.GroupField = dfSex;
    EXPECT_FALSE(IsOrderedGrouping(g, true, MxAxisFieldKind::Text));
    EXPECT_FALSE(IsOrderedGrouping(g, false, MxAxisFieldKind::Integer));
}

TEST(AxisSettings, UnknownValuesCompareFloatsAsNumbers)
{
    ScopedLocaleSettings pin(QStringLiteral("en_US"));
    Fields record;
    MxAxisGrouping g;
    g.GroupField = dfLength;
    // "-1.0" and the unknown text "-1" differ as texts but are the same number, which is what
    // counts for a float field.
    record.text = QStringLiteral("-1.0");
    EXPECT_FALSE(IsUnknownGroupValue(g, record));  // only with ExcludeUnknown
    g.ExcludeUnknown = true;
    EXPECT_TRUE(IsUnknownGroupValue(g, record));
    g.GroupField = dfNumber;  // an integer field compares texts
    record.text = QStringLiteral("00");
    EXPECT_FALSE(IsUnknownGroupValue(g, record));
    record.text = QStringLiteral("0");
    EXPECT_TRUE(IsUnknownGroupValue(g, record));
}

}  // namespace

namespace {

TEST(AxisSettings, GroupCaptions)
{
    MxAxisGrouping g;
    // A grouping without a field has the caption "NA", whatever is passed for the column.
    EXPECT_EQ(AxisGroupCaption(g, 16, MxAxisFieldKind::Text, 0, QString()), QStringLiteral("NA"));
    g.GroupField = 0;
    EXPECT_EQ(AxisGroupCaption(g, 16, MxAxisFieldKind::Text, 0, QString()),
              QStringLiteral("Sample"));
    g.GroupField = dfDate;
    g.TimeInterval = tiMonthAndYear;
    EXPECT_EQ(AxisGroupCaption(g, 16, MxAxisFieldKind::Date, 2, QString()),
              QStringLiteral("Month and year"));
    g.GroupField = dfSex;
    g.GroupId = 113;
    // The column's own caption is used because the grouping's GroupId, 113, equals the id passed
    // in.
    EXPECT_EQ(AxisGroupCaption(g, 16, MxAxisFieldKind::Text, 113, QStringLiteral("Gender")),
              QStringLiteral("Gender"));
    // The column at that position is another one now: the standard name.
    g.GroupId = -1;
    EXPECT_EQ(AxisGroupCaption(g, 16, MxAxisFieldKind::Text, 113, QStringLiteral("Gender")),
              QStringLiteral("Sex"));
    // The same grouping with 12 in place of 16 has no caption at all.
    EXPECT_EQ(AxisGroupCaption(g, 12, MxAxisFieldKind::Text, 0, QString()), QString());
}

}  // namespace
