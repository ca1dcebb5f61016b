/*
 * Holds the standard tables, the number mappings of their fields and the XML form of units against
 * values written out by hand. The rows of kSchema are matched to the real definitions by position:
 * the table number picks the table, and the order of rows within a table gives the field, so a
 * field that moves fails just as a changed one does. The mapping test goes through numbers with
 * and without 128 added. The units test saves a list, appends odd elements to the same parent and
 * reads everything back, so its later checks depend on the order in which elements were added.
 */
#include <gtest/gtest.h>

#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "core/files/Xml.h"

namespace {

struct FieldRow
{
    // Used unchecked as an index into counts and index, so it must lie from 0 to StdTableCount -
    // 1.
    int table;
    const char* name;
    // In the rows below size is non-zero only with type 1, and decimals only with type 6: "Species
    // Id" is 1, 7, 0 and "a" is 6, 0, 3.
    int type, size, decimals;
    // Caption of the target table, a dot and the field name there; empty when there is no lookup.
    // It uses the caption and not the tag, hence "Setting Type.Setting Type Id" with the space.
    const char* relation;
    bool key;
    // Filled in key rows only, with the name of another field of the same table.
    const char* alias;
    int level;
    // sep is true only in rows of level 2, but not in all of them: "Relative effort" and
    // "Duration" have level 2 without it.
    bool sep, chg, del;
};

// The seven standard tables, field by field as a new project makes them:
// type, size, lookup, key, alias, level and the column flags.
const FieldRow kSchema[] = {
    {0, "Date", 9, 0, 0, "", false, "", 2, true, false, false},
    {0, "Station", 3, 0, 0, "Station.Station Id", false, "", 2, true, true, false},
    {0, "Species", 1, 7, 0, "Species.Species Id", false, "", 1, false, false, false},
    {0, "Gear", 1, 3, 0, "Gear.Gear Id", false, "", 2, true, false, false},
    {0, "Mesh", 2, 0, 0, "Gear.Mesh Id", false, "", 2, true, false, false},
    {0, "Relative effort", 6, 0, 1, "", false, "", 2, false, false, false},
    {0, "Duration", 6, 0, 1, "", false, "", 2, false, false, true},
    {0, "Setting type", 2, 0, 0, "Setting Type.Setting Type Id", false, "", 2, true, true, true},
    {0, "Number", 3, 0, 0, "", false, "", 1, false, false, false},
    {0, "Length", 6, 0, 1, "", false, "", 1, false, false, true},
    {0, "Weight", 6, 0, 1, "", false, "", 1, false, false, false},
    {0, "Sex", 1, 1, 0, "", false, "", 1, false, false, true},
    {0, "Gonadal stage", 2, 0, 0, "", false, "", 1, false, false, true},
    {0, "Stratum", 2, 0, 0, "Stratum.Stratum Id", false, "", 2, true, true, true},
    {0, "Rank", 2, 0, 0, "Rank.Rank Id", false, "", 1, false, true, false},
    {1, "Species Id", 1, 7, 0, "", true, "Latin name", 1, false, false, false},
    {1, "Latin name", 1, 64, 0, "", false, "", 1, false, false, false},
    {1, "Local name", 1, 30, 0, "", false, "", 1, false, false, true},
    {1, "a", 6, 0, 3, "", false, "", 1, false, false, false},
    {1, "b", 6, 0, 3, "", false, "", 1, false, false, false},
    {1, "r\xc2\xb2", 6, 0, 3, "", false, "", 1, false, false, false},
    {1, "N", 3, 0, 0, "", false, "", 1, false, false, false},
    {2, "Gear Id", 1, 3, 0, "", true, "Gear name", 1, false, false, false},
    {2, "Mesh Id", 2, 0, 0, "", true, "Mesh label", 1, false, false, false},
    {2, "Gear name", 1, 64, 0, "", false, "", 1, false, false, false},
    {2, "Mesh label", 1, 30, 0, "", false, "", 1, false, false, false},
    {2, "Mesh size", 6, 0, 1, "", false, "", 1, false, false, false},
    {2, "Abs effort unit", 1, 20, 0, "", false, "", 1, false, false, true},
    {2, "Gear size", 6, 0, 1, "", false, "", 1, false, false, true},
    {2, "Size unit", 1, 10, 0, "", false, "", 1, false, false, true},
    {3, "Station Id", 3, 0, 0, "", true, "Name", 1, false, false, true},
    {3, "Name", 1, 64, 0, "", false, "", 1, false, false, true},
    {3, "Short name", 1, 30, 0, "", false, "", 1, false, false, true},
    {3, "Latitude", 6, 0, 1, "", false, "", 1, false, false, true},
    {3, "N/S", 1, 1, 0, "", false, "", 1, false, false, true},
    {3, "Longitude", 6, 0, 1, "", false, "", 1, false, false, true},
    {3, "E/W", 1, 1, 0, "", false, "", 1, false, false, true},
    {4, "Setting Type Id", 2, 0, 0, "", true, "Name", 1, false, false, true},
    {4, "Name", 1, 64, 0, "", false, "", 1, false, false, true},
    {4, " Label", 1, 30, 0, "", false, "", 1, false, false, true},
    {5, "Stratum Id", 2, 0, 0, "", true, "Name", 1, false, false, true},
    {5, "Name", 1, 64, 0, "", false, "", 1, false, false, true},
    {5, " Label", 1, 30, 0, "", false, "", 1, false, false, true},
    {6, "Rank Id", 2, 0, 0, "", true, "Name", 1, false, false, false},
    {6, "Name", 1, 64, 0, "", false, "", 1, false, false, true},
    {6, " Label", 1, 30, 0, "", false, "", 1, false, false, true},
};

}  // namespace

TEST(StdSchema, SevenTablesExactly)
{
    const char* captions[] = {"Data", "Species", "Gear", "Station", "Setting Type", "Stratum", "Rank"};
    const char* tags[] = {"Data", "Species", "Gear", "Station", "SettingType", "Stratum", "Rank"};
    const bool deletable[] = {false, false, false, true, true, true, true};
    // Counted from the rows, so that a field added to a definition without a row here shows up as
    // a wrong size; the row loop further down would not notice it.
    int counts[StdTableCount] = {};
    for (const FieldRow& row : kSchema)
        ++counts[row.table];
    for (int t = 0; t < StdTableCount; ++t) {
        EXPECT_EQ(StdTableCaption(t), captions[t]);
        EXPECT_EQ(StdTableOldTag(t), tags[t]);
        EXPECT_EQ(StdTableInfo(t).CanDelete, deletable[t]) << t;
        EXPECT_EQ(StdTableInfo(t).Fields.size(), counts[t]) << t;
    }
    // Next field position for each table, counted separately, so only the order of rows within one
    // table matters.
    int index[StdTableCount] = {};
    for (const FieldRow& row : kSchema) {
        const auto& fields = StdTableInfo(row.table).Fields;
        const int i = index[row.table]++;
        // Has to stop the test here, because at(i) below needs a valid position.
        ASSERT_LT(i, fields.size());
        const MxFieldDefInfo& f = fields.at(i);
        // Names the row in each failure message of this pass; "Name" occurs in several tables, so
        // the row's position may still be needed to find it.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(f.Name, QString::fromUtf8(row.name));
        EXPECT_EQ(f.FieldType, row.type);
        EXPECT_EQ(f.Size, row.size);
        EXPECT_EQ(f.Decimals, row.decimals);
        EXPECT_EQ(f.Relation, row.relation);
        EXPECT_EQ(f.IsKey, row.key);
        EXPECT_EQ(f.Alias, row.alias);
        EXPECT_EQ(f.SampleLevel, row.level);
        EXPECT_EQ(f.SampleSeparator, row.sep);
        EXPECT_EQ(f.LevelChangeable, row.chg);
        EXPECT_EQ(f.CanDelete, row.del);
        // These two have no column in FieldRow because the expected value is the same for every
        // standard field.
        EXPECT_FALSE(f.InternalCalc);
        EXPECT_TRUE(f.Expression.isEmpty());
    }
    // "r²" is stored as the single byte 178 after the r.
    EXPECT_EQ(SpeciesFieldName(7).toLatin1(), QByteArray("r\xb2"));
}

TEST(StdSchema, NamesAndKindMappings)
{
    // Field numbers start at 2, so number 2 is position 0, and 16 is position 14, "Rank". 130 is
    // 128 + 2 and gives the same name as 2. Numbers just outside the range, here 1 and 17, give
    // "NA".
    EXPECT_EQ(DataFieldName(130), "Date");
    EXPECT_EQ(DataFieldName(16), "Rank");
    EXPECT_EQ(DataFieldName(1), "NA");
    EXPECT_EQ(DataFieldName(17), "NA");
    EXPECT_EQ(SpeciesFieldName(8), "N");
    EXPECT_EQ(SpeciesFieldName(9), "NA");
    EXPECT_EQ(DataFieldIndex(2), 0);

    // kind -> field, from the mapping table; every other kind gives 0.
    const std::map<int, int> toField = {{6, 2},   {13, 10}, {14, 12}, {27, 12}, {28, 12},
                                        {15, 11}, {16, 15}, {17, 3},  {18, 9},  {19, 6},
                                        {20, 14}, {21, 16}, {23, 7},  {24, 8}};
    // Not the plain inverse of toField: kinds 14, 27 and 28 all give field 12, which goes back to
    // 14 only, and field 7 gives 0 although kind 23 leads to it.
    const std::map<int, int> toKind = {{2, 6},   {3, 17},  {6, 19},  {8, 24},  {9, 18}, {10, 13},
                                       {11, 15}, {12, 14}, {14, 20}, {15, 16}, {16, 21}};
    // k serves as a kind and as a field number in turn; 40 lies beyond the highest mapped kind,
    // 28, and field, 16.
    for (int k = 0; k <= 40; ++k) {
        const int field = toField.count(k) ? toField.at(k) : 0;
        const int kind = toKind.count(k) ? toKind.at(k) : 0;
        EXPECT_EQ(VarKindToDataField(k), field) << k;
        // Adding 128 must not change the answer: 134 gives field 2, as 6 does.
        EXPECT_EQ(VarKindToDataField(128 + k), field) << k;
        EXPECT_EQ(DataFieldToVarKind(k), kind) << k;
        EXPECT_EQ(DataFieldToVarKind(128 + k), kind) << k;
    }
}

TEST(Units, XmlAndLookup)
{
    XmlElement parent("uns");
    TUnits units;
    units.push_back(std::make_unique<TUnit>(nullptr, "kg", 0.001));
    units.push_back(std::make_unique<TUnit>(nullptr, "g", 1));
    units.Save(parent);
    ASSERT_EQ(parent.childCount(), 2);
    EXPECT_EQ(parent.child(0)->tag(), "unit");
    EXPECT_EQ(parent.child(0)->attribute("unn"), "kg");
    // Written with 16 decimals and a point.
    EXPECT_EQ(parent.child(0)->attribute("con"), "0.0010000000000000");
    EXPECT_EQ(parent.child(1)->attribute("con"), "1.0000000000000000");

    // A "unit" without "con" reads 0, one without "unn" an empty name, a
    // bad "con" 0, one with a decimal comma (as older versions wrote it on
    // such desktops) its value; other elements are ignored.
    parent.appendChild("foo").setAttribute("unn", "x");
    parent.appendChild("unit").setAttribute("unn", "lb");
    // Blanks around the number are accepted, so this reads 2.5.
    parent.appendChild("unit").setAttribute("con", " 2.5 ");
    XmlElement& bad = parent.appendChild("unit");
    bad.setAttribute("unn", "bad");
    // Text after the number spoils the whole value: the result is 0, not 1.5.
    bad.setAttribute("con", "1.5x");
    XmlElement& comma = parent.appendChild("unit");
    comma.setAttribute("unn", "comma");
    comma.setAttribute("con", "1,5");
    TUnits read;
    read.Open(parent);
    // Two saved units and four appended ones. "foo" takes no place in the list, so read[2] is "lb"
    // although it is the fourth child.
    ASSERT_EQ(read.size(), 6u);
    EXPECT_EQ(read[0]->Name, "kg");
    EXPECT_DOUBLE_EQ(read[0]->Factor, 0.001);
    EXPECT_EQ(read[2]->Name, "lb");
    EXPECT_EQ(read[2]->Factor, 0.0);
    EXPECT_EQ(read[3]->Name, "");
    EXPECT_EQ(read[3]->Factor, 2.5);
    EXPECT_EQ(read[4]->Factor, 0.0);
    EXPECT_EQ(read[5]->Factor, 1.5);

    // The lookup distinguishes case and gives null when no name matches.
    EXPECT_EQ(FindUnit(read, "KG"), nullptr);
    // The result points to the unit inside the list, which still owns it.
    EXPECT_EQ(FindUnit(read, "kg"), read[0].get());

    TUnits copy = TUnits::CreateCopy(read);
    ASSERT_EQ(copy.size(), 6u);
    // Different addresses show that the copy has units of its own.
    EXPECT_NE(copy[0].get(), read[0].get());
    EXPECT_EQ(copy[2]->Name, "lb");
}
