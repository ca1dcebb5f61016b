#pragma once

// The binary files of a survey of the DOS version: "InfoFile" (title and
// record count), "Constant" (units and kinds), "DataFile" (the catch) and
// the lists "SpecList", "GearList", "StatList", "SetsList", all sharing one
// extension in one folder.  Records are read whole, little-endian, with
// exact byte counts; texts are single-byte Latin-1.
//
// A record reader fills values 1.. in the field order of the standard
// table of its kind (value i goes to field i + 1).  A record the file
// cannot give whole leaves the stream at its end and raises
// ERecordImportError, as do the DataFile's own record faults and a text
// that holds a NUL character.

#include <QString>

#include "project/TableImport.h"

class AMxProject;
class QIODevice;

// Record sizes.
constexpr int kInfoHeaderSize = 93;
constexpr int kConstantSize = 60;
constexpr int kDataFileRecordSize = 49;
constexpr int kSpecListRecordSize = 77;
constexpr int kGearListRecordSize = 53;
constexpr int kStatListRecordSize = 68;
constexpr int kSetsListRecordSize = 39;

// The record size of a file kind (0 DataFile .. 4 SetsList); 0 otherwise.
int Morvex1RecordSize(int kind);
// 0 "DataFile", 1 "SpecList", 2 "GearList", 3 "StatList", 4 "SetsList";
// empty for any other kind.
QString Morvex1ListFileName(int kind);

// The 6-byte real: exponent byte (bias 129, 0 = the value 0), a 39-bit
// fraction low byte first below an implicit 1, the sign in the top bit.
double Real6ToDouble(const unsigned char* bytes);

// True for an empty text, "0" or "NOCAT00", in any letter case.
bool IsEmptyCategory(const QString& text);

struct TInfoFileHeader
{
    QString Title;
    QChar DataKind;
    qint32 RecordCount = 0;
};

struct TConstantRecord
{
    double StandardDuration = 0;
    int GonadalStages = 0;
    bool LengthInCm = false;
    int TrapSize = 0;
    double NetFleetSize = 0;
    int LineSize = 0;
    QChar GearKind;
    QChar EffortKind;
    QChar SpeciesWithoutLatin;
};

// The header; IndividualData is false for the data-kind letters B, C, D and
// F (in upper case).
TInfoFileHeader ReadInfoFileHeader(QIODevice& stream, bool& individualData);
int ReadInfoRecordCount(QIODevice& stream);
TConstantRecord ReadConstantRecord(QIODevice& stream);

void ReadDataFileRecord(TImportValues& values, QIODevice& stream, bool individualData);
void ReadSpecListRecord(TImportValues& values, QIODevice& stream);
void ReadGearListRecord(TImportValues& values, QIODevice& stream);
void ReadStatListRecord(TImportValues& values, QIODevice& stream);
void ReadSetsListRecord(TImportValues& values, QIODevice& stream);
// The reader of the kind; other kinds read nothing.
void ReadMorvex1Record(int kind, TImportValues& values, QIODevice& stream, bool individualData);

// The title of the header becomes the project's subject; then
// ImportConstantSettings.
void ReadMorvex1Settings(AMxProject& project, QIODevice& infoStream, QIODevice& constantStream,
                         bool& individualData);
// The Constant record into the project's settings: units of Length and
// Weight, gonadal stages, the effort definitions of the Data table by the
// effort kind, the Gear table's gear-size column by the gear kind, the
// duration's standard value.
void ImportConstantSettings(AMxProject& project, QIODevice& stream);
void ApplyConstantSettings(AMxProject& project, const TConstantRecord& record);
