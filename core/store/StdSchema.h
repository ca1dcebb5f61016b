#pragma once

#include <QList>
#include <QString>

// One field of the standard project schema.
struct MxFieldDefInfo
{
    int FieldType = 0;       // binary table field type code
    int Size = 0;            // length of a string field, 0 otherwise
    QString Name;            // field name and column caption
    bool CanDelete = false;  // "del"
    QString Relation;        // "Table.Field" looked up in ("rel")
    bool IsKey = false;      // "kfl"
    QString Alias;           // field shown in place of the key ("ali")
    int SampleLevel = 1;     // 2 sample (station) level, 1 individual ("sam")
    bool SampleSeparator = false;  // "psu"
    bool LevelChangeable = false;  // "ccl"
    bool InternalCalc = false;
    QString Expression;
    int Decimals = 0;        // float fields only
};

// One table of the schema.
struct MxTableInfo
{
    QList<MxFieldDefInfo> Fields;
    bool CanDelete = false;
};

// Fills one record; decimals are kept for float fields (type 6) only.
void InitFieldDefInfo(MxFieldDefInfo& info, int fieldType, const QString& name, int size,
                      bool canDelete, const QString& relation, bool isKey, const QString& alias,
                      int sampleLevel, bool sampleSeparator, bool levelChangeable,
                      bool internalCalc, const QString& expression, int decimals);

// The seven predefined tables, in this order.
enum StdTableIndex {
    stData = 0,
    stSpecies,
    stGear,
    stStation,
    stSettingType,
    stStratum,
    stRank,
};
constexpr int StdTableCount = 7;

// The schema, built on first use and kept for the whole run.
const MxTableInfo& StdTableInfo(int table);
// "Data", "Species", "Gear", "Station", "Setting Type", "Stratum", "Rank".
QString StdTableCaption(int table);
// The tags of earlier project files ("SettingType" for table 4).
QString StdTableOldTag(int table);

// Codes of the standard fields of the Data table (code 1 is "Rec No").
enum DataFieldCode {
    dfDate = 2,
    dfStation,
    dfSpecies,
    dfGear,
    dfMesh,
    dfRelativeEffort,
    dfDuration,
    dfSettingType,
    dfNumber,
    dfLength,
    dfWeight,
    dfSex,
    dfGonadalStage,
    dfStratum,
    dfRank,
};

// Names of the Data fields 2..16 and of the Species fields 2..8; "NA" for
// other codes.  Only the low 7 bits of the code count.
QString DataFieldName(int code);
QString SpeciesFieldName(int code);
// The list index of the field with that code.
inline int DataFieldIndex(int code) { return code - 2; }

// Summary variable kind <-> Data field code (low 7 bits count; 0 = none).
// The two maps are not inverse to each other.
int VarKindToDataField(int kind);
int DataFieldToVarKind(int code);
