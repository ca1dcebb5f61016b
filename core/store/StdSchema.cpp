/*
 * Describes the standard tables and their fields, and translates between field codes, field names
 * and variable kinds. BuildSchema fills the descriptions through Builder, and Schema keeps the one
 * result that the lookups read. Lookups that take a table number from the caller pass it through
 * CheckTable, which throws for a bad one, whereas an unknown field code or kind gets a neutral
 * answer, "NA" or 0.
 */
#include "core/store/StdSchema.h"

#include <array>

#include "core/base/Error.h"

void InitFieldDefInfo(MxFieldDefInfo& info, int fieldType, const QString& name, int size,
                      bool canDelete, const QString& relation, bool isKey, const QString& alias,
                      int sampleLevel, bool sampleSeparator, bool levelChangeable,
                      bool internalCalc, const QString& expression, int decimals)
{
    info.FieldType = fieldType;
    info.Name = name;
    info.Size = size;
    info.CanDelete = canDelete;
    info.Relation = relation;
    info.IsKey = isKey;
    info.Alias = alias;
    info.SampleLevel = sampleLevel;
    info.SampleSeparator = sampleSeparator;
    info.LevelChangeable = levelChangeable;
    info.InternalCalc = internalCalc;
    info.Expression = expression;
    // Only type 6, the ftFloat below, keeps its decimals: type 3 given 2 decimals stores 0.
    info.Decimals = fieldType == 6 ? decimals : 0;
}

namespace {

// ftFloat must stay equal to the 6 tested in InitFieldDefInfo, or the decimals given in the schema
// would be dropped.
enum { ftString = 1, ftSmallint = 2, ftInteger = 3, ftFloat = 6, ftDate = 9 };

// Appends fields to one table, which it holds by reference and which must outlive it. The order of
// the calls is the order of the fields, and FieldNameOf finds a name by that position, so a field
// put in between shifts those after it.
struct Builder
{
    MxTableInfo& table;

    // A field with the defaults, then adjusted by the caller.
    MxFieldDefInfo& add(int type, const char* name, int size = 0, int decimals = 0)
    {
        MxFieldDefInfo info;
        InitFieldDefInfo(info, type, QString::fromUtf8(name), size, false, QString(), false,
                         QString(), 1, false, false, false, QString(), decimals);
        table.Fields.append(info);
        // The reference points into the list and holds only until the next field is added, so
        // callers adjust the field at once.
        return table.Fields.last();
    }

    // A Data field at sample level or individual level.
    MxFieldDefInfo& data(int type, const char* name, int size, int decimals, const char* relation,
                         int level, bool separator, bool changeable, bool canDelete)
    {
        MxFieldDefInfo& f = add(type, name, size, decimals);
        f.Relation = QString::fromUtf8(relation);
        f.SampleLevel = level;
        f.SampleSeparator = separator;
        f.LevelChangeable = changeable;
        f.CanDelete = canDelete;
        return f;
    }

    // A field that identifies a record. In the tables below, the alias is the name of another
    // field of the same table, such as "Latin name" for "Species Id".
    MxFieldDefInfo& key(int type, const char* name, int size, const char* alias)
    {
        MxFieldDefInfo& f = add(type, name, size);
        f.IsKey = true;
        f.Alias = QString::fromUtf8(alias);
        return f;
    }
};

std::array<MxTableInfo, StdTableCount> BuildSchema()
{
    std::array<MxTableInfo, StdTableCount> s;

    // A relation is written as table caption, dot, key field, as in "Setting Type.Setting Type
    // Id"; these texts match the captions and the key names given below, so renaming one of those
    // touches this list too. Separators occur only among the fields of level 2.
    Builder data{s[stData]};
    data.data(ftDate, "Date", 0, 0, "", 2, true, false, false);
    data.data(ftInteger, "Station", 0, 0, "Station.Station Id", 2, true, true, false);
    data.data(ftString, "Species", 7, 0, "Species.Species Id", 1, false, false, false);
    data.data(ftString, "Gear", 3, 0, "Gear.Gear Id", 2, true, false, false);
    data.data(ftSmallint, "Mesh", 0, 0, "Gear.Mesh Id", 2, true, false, false);
    data.data(ftFloat, "Relative effort", 0, 1, "", 2, false, false, false);
    data.data(ftFloat, "Duration", 0, 1, "", 2, false, false, true);
    data.data(ftSmallint, "Setting type", 0, 0, "Setting Type.Setting Type Id", 2, true, true, true);
    data.data(ftInteger, "Number", 0, 0, "", 1, false, false, false);
    data.data(ftFloat, "Length", 0, 1, "", 1, false, false, true);
    data.data(ftFloat, "Weight", 0, 1, "", 1, false, false, false);
    data.data(ftString, "Sex", 1, 0, "", 1, false, false, true);
    data.data(ftSmallint, "Gonadal stage", 0, 0, "", 1, false, false, true);
    data.data(ftSmallint, "Stratum", 0, 0, "Stratum.Stratum Id", 2, true, true, true);
    data.data(ftSmallint, "Rank", 0, 0, "Rank.Rank Id", 1, false, true, false);

    Builder species{s[stSpecies]};
    species.key(ftString, "Species Id", 7, "Latin name");
    species.add(ftString, "Latin name", 64);
    species.add(ftString, "Local name", 30).CanDelete = true;
    species.add(ftFloat, "a", 0, 3);
    species.add(ftFloat, "b", 0, 3);
    // The two escaped bytes are the UTF-8 form of the superscript two; add() decodes names as
    // UTF-8, so they become one character.
    species.add(ftFloat, "r\xc2\xb2", 0, 3);
    species.add(ftInteger, "N");

    Builder gear{s[stGear]};
    // Two key fields: Gear and Mesh of the Data table refer to one each.
    gear.key(ftString, "Gear Id", 3, "Gear name");
    gear.key(ftSmallint, "Mesh Id", 0, "Mesh label");
    gear.add(ftString, "Gear name", 64);
    gear.add(ftString, "Mesh label", 30);
    gear.add(ftFloat, "Mesh size", 0, 1);
    gear.add(ftString, "Abs effort unit", 20).CanDelete = true;
    gear.add(ftFloat, "Gear size", 0, 1).CanDelete = true;
    gear.add(ftString, "Size unit", 10).CanDelete = true;

    s[stStation].CanDelete = true;
    Builder station{s[stStation]};
    station.key(ftInteger, "Station Id", 0, "Name");
    station.add(ftString, "Name", 64);
    station.add(ftString, "Short name", 30);
    station.add(ftFloat, "Latitude", 0, 1);
    station.add(ftString, "N/S", 1);
    station.add(ftFloat, "Longitude", 0, 1);
    station.add(ftString, "E/W", 1);
    // Runs after the last add, so that it reaches the whole table, the key included.
    for (MxFieldDefInfo& f : s[stStation].Fields)
        f.CanDelete = true;

    const char* const idNames[] = {"Setting Type Id", "Stratum Id", "Rank Id"};
    // Relies on the three table numbers being consecutive and in the order of idNames:
    // stSettingType takes entry 0, stRank entry 2.
    for (int t = stSettingType; t <= stRank; ++t) {
        s[t].CanDelete = true;
        Builder b{s[t]};
        // The assignment applies to the field that key() returns: the ids of the first two tables
        // can be deleted, "Rank Id" cannot.
        b.key(ftSmallint, idNames[t - stSettingType], 0, "Name").CanDelete = t != stRank;
        b.add(ftString, "Name", 64).CanDelete = true;
        b.add(ftString, " Label", 30).CanDelete = true;
    }
    return s;
}

const std::array<MxTableInfo, StdTableCount>& Schema()
{
    // Built at the first call and kept until the program ends, so references into it stay valid
    // for callers of StdTableInfo.
    static const std::array<MxTableInfo, StdTableCount> schema = BuildSchema();
    return schema;
}

void CheckTable(int table)
{
    if (table < 0 || table >= StdTableCount)
        throw MxException(QStringLiteral("Invalid standard table index: %1").arg(table));
}

QString FieldNameOf(int table, int code)
{
    // Bit 0x80 of the code is ignored, so 0x83 names the same field as 0x03. The table number is
    // not tested here; both callers pass a constant.
    const int index = DataFieldIndex(code & 0x7F);
    const auto& fields = Schema()[static_cast<size_t>(table)].Fields;
    if (index < 0 || index >= fields.size())
        return QStringLiteral("NA");
    return fields.at(index).Name;
}

}  // namespace

const MxTableInfo& StdTableInfo(int table)
{
    // Must come before the indexing, which has no range check of its own.
    CheckTable(table);
    return Schema()[static_cast<size_t>(table)];
}

QString StdTableCaption(int table)
{
    CheckTable(table);
    // Listed in the order of the table numbers; a new table needs its entry here and in
    // StdTableOldTag.
    static const char* const captions[] = {"Data",         "Species", "Gear", "Station",
                                           "Setting Type", "Stratum", "Rank"};
    return QString::fromLatin1(captions[table]);
}

QString StdTableOldTag(int table)
{
    CheckTable(table);
    // Differs from the captions only in "SettingType", written without the space.
    static const char* const tags[] = {"Data",        "Species", "Gear", "Station",
                                       "SettingType", "Stratum", "Rank"};
    return QString::fromLatin1(tags[table]);
}

QString DataFieldName(int code)
{
    return FieldNameOf(stData, code);
}

QString SpeciesFieldName(int code)
{
    return FieldNameOf(stSpecies, code);
}

int VarKindToDataField(int kind)
{
    // As with field codes, bit 0x80 is dropped first: 0x8E becomes 14 and gives dfWeight.
    switch (kind & 0x7F) {
    case 6: return dfDate;
    case 13: return dfNumber;
    case 14:
    case 27:
    case 28: return dfWeight;
    case 15: return dfLength;
    case 16: return dfStratum;
    case 17: return dfStation;
    case 18: return dfSettingType;
    case 19: return dfMesh;
    case 20: return dfGonadalStage;
    case 21: return dfRank;
    case 23: return dfRelativeEffort;
    case 24: return dfDuration;
    default: return 0;
    }
}

// Kinds 14, 27 and 28 all lead to dfWeight, which comes back as 14, so a kind turned into a field
// and back may not be the one it started as. A code without a case gives 0.
int DataFieldToVarKind(int code)
{
    switch (code & 0x7F) {
    case dfDate: return 6;
    case dfStation: return 17;
    case dfMesh: return 19;
    case dfDuration: return 24;
    case dfSettingType: return 18;
    case dfNumber: return 13;
    case dfLength: return 15;
    case dfWeight: return 14;
    case dfGonadalStage: return 20;
    case dfStratum: return 16;
    case dfRank: return 21;
    default: return 0;
    }
}
