// The files of the DOS version: the 6-byte real, the record readers and
// their rules for counts, stages and texts, and the settings of the
// Constant record.  Bytes are worked by hand from the record layouts.

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "project/DataSourceTable.h"
#include "project/Morvex1Files.h"
#include "project/Morvex1Import.h"
#include "project/ui/ImportFrames.h"
#include "queries/TableExpression.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/ui/IntervalFrame.h"
#include "core/ui/PropertyDialog.h"
#include "tests/project/ImportTestSupport.h"
#include "tests/project/Morvex1FixtureWriter.h"
#include "tests/support/TestPictures.h"

namespace {

// Takes bytes in either case with spaces between them, so that layouts can be written in readable
// groups.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Reads one record from the start of its own buffer. The kinds used below are 0 for DataFile, 1
// for species, 2 for gear, 3 for stations and 4 for setting types. The tests compare the values
// from index 1 on. A refused record leaves by ERecordImportError, so no half-filled values are
// returned.
TImportValues ReadRecord(int kind, const QByteArray& bytes, bool individual = false)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TImportValues values(16);
    ReadMorvex1Record(kind, values, buffer, individual);
    return values;
}

// The DataFile record of the layout's worked example: 4 perch of 21 cm.
mx1::DataRecord PerchRecord()
{
    mx1::DataRecord r;
    r.species = "PERCH";
    // Year, month and day as the digits of one number, which the file holds as a 6-byte real:
    // 20080328 reads back as 28 March 2008.
    r.date = 20080328;
    r.station = 12;
    r.gear = 'G';
    r.relativeEffort = 1.0;
    r.mesh = 40;
    r.stratum = 3;
    r.settingType = 2;
    r.length = 21;
    r.weight = 12.34;
    r.sex = 'F';
    r.stage = 3;
    r.freq = 4;
    r.duration = 12;
    // 100 plus the rank: with freq 4 this reads as number 4 and rank 4, just as freq 3 with 103
    // gives number 3 and rank 3.
    r.div2 = 104;
    return r;
}

}  // namespace

// Values worked by hand (and the weight by exact rational arithmetic in
// Python's fractions module): (1 + f / 2^39) * 2^(b0 - 129).
TEST(Morvex1Files, Real6ReadsAndWritesTheHandWorkedBytes)
{
    // The top bit of the last byte is the sign and the rest of the last five bytes, lowest first,
    // is f. For "82 00 00 00 00 A0" the exponent is 130 - 129 = 1, A0 is the sign bit plus 20, and
    // 20 hex over 80 hex is 0.25, which gives -(1.25 * 2) = -2.5. An exponent byte of 0 stands for
    // zero, whatever the formula would give.
    struct Case
    {
        const char* bytes;
        double value;
    } cases[] = {
        {"81 00 00 00 00 00", 1.0},          {"82 00 00 00 00 20", 2.5},
        {"82 00 00 00 00 A0", -2.5},         {"87 00 00 00 00 48", 100.0},
        {"99 00 00 64 33 19", 20080328.0},   {"7E 00 00 00 00 00", 0.125},
        {"84 0A D7 A3 70 45", 12.339999999996508},
        {"00 00 00 00 00 00", 0.0},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Hex(c.bytes);
        EXPECT_DOUBLE_EQ(Real6ToDouble(reinterpret_cast<const unsigned char*>(bytes.constData())), c.value)
            << c.bytes;
        // Zero and the weight are checked on reading only; the remaining values must also give
        // back exactly the bytes they were read from.
        if (c.value != 0 && c.value != 12.339999999996508) {
            EXPECT_EQ(mx1::Real6(c.value).toHex(' ').toUpper(), QByteArray(c.bytes)) << c.bytes;
        }
    }
}

TEST(Morvex1Files, DataFileRecordOfTheLayout)
{
    ScopedLocaleSettings pin{"en_GB"};
    // 49 bytes, numbers with the low byte first. The species has its length at offset 4 and seven
    // characters from 5, the date is a real6 at 12, the station is at 18, the gear at 20, the
    // relative effort at 21, the mesh at 27, the length at 31, the weight at 33, freq at 41 and
    // div2 at 47.
    const QByteArray record = Hex("00 00 00 00 05 50 45 52 43 48 00 00 99 00 00 64"
                                  "33 19 0c 00 47 81 00 00 00 00 00 28 03 00 02 15"
                                  "00 84 0a d7 a3 70 45 46 03 04 00 00 00 0c 00 68"
                                  "00");
    mx1::DataRecord r = PerchRecord();
    r.weight = 0;
    // The writer gives the hand bytes except the weight, whose real6 came
    // from the DOS program's own rounding.
    QByteArray written = mx1::Write(r);
    // The six bytes at offset 33 are the weight. Replacing them in place keeps the size, so the
    // comparison still covers the other 43 bytes.
    written.replace(33, 6, Hex("84 0a d7 a3 70 45"));
    EXPECT_EQ(written, record);

    const TImportValues v = ReadRecord(0, record);
    // The values come in the order of the import, not of the file: date, station, species, gear,
    // mesh, effort, duration, setting type, number, length, weight, sex, stage, stratum and rank.
    // The date is at index 1 and the rank at 15.
    EXPECT_EQ(v.mid(1, 15), (TImportValues{QDate(2008, 3, 28), 12, "PERCH", "G", 40, 1.0, 12, 2, 4, 21, 12.34, "F", 3, 3, 4}));
}

// Pairs freq and div2 with the number and rank they must give. A div2 below 100 is a rank alone
// and needs a freq of 0 or 1, read as number 1: freq 0 with 5 gives 1 and 5, while freq 3 with 3
// is refused. With individual set, freq 7 with 5 is taken as one fish. Sex 'X' or a stage of 99
// (0x63) gives stage -1, and the species "nocat00" becomes "0".
TEST(Morvex1Files, DataFileCountsStagesAndTexts)
{
    ScopedLocaleSettings pin{"en_GB"};
    struct Case
    {
        QString species;
        qint32 freq;
        int div2;
        bool individual;
        char sex;
        int stage;
        QVariant number, rank, outSpecies, outStage;
        QString error;
    } cases[] = {
        {"nocat00", 0, 5, false, 'F', 2, 1, 5, "0", 2, {}},
        {"PERCH", 3, 103, false, 'F', 2, 3, 3, "PERCH", 2, {}},
        {"PERCH", 3, 3, false, 'F', 2, {}, {}, {}, {}, "Invalid mx1 freq/div2 combination: freq=3, div2=3"},
        {"PERCH", 7, 5, true, 'F', 2, 1, 5, "PERCH", 2, {}},
        {"PERCH", -2, 5, false, 'F', 2, {}, {}, {}, {}, "Invalid mx1 freq/div2 combination: freq=-2, div2=5"},
        {"PERCH", 100000001, 150, false, 'F', 2, {}, {}, {}, {}, "Freq 100000001 exceeded 100000000"},
        {"PERCH", 1, 5, false, 'X', 4, 1, 5, "PERCH", -1, {}},
        {"PERCH", 1, 5, false, 'F', 0x63, 1, 5, "PERCH", -1, {}},
    };
    for (const Case& c : cases) {
        mx1::DataRecord r;
        r.species = c.species;
        r.date = 20080328;
        r.freq = c.freq;
        r.div2 = c.div2;
        r.sex = c.sex;
        r.stage = c.stage;
        try {
            const TImportValues v = ReadRecord(0, mx1::Write(r), c.individual);
            // Reached only when nothing was thrown, so a case that expects an error fails here.
            // The opposite case fails in the handler, where the message is compared with an empty
            // text.
            EXPECT_TRUE(c.error.isEmpty()) << c.error.toStdString();
            EXPECT_EQ(v.at(9), c.number) << c.species.toStdString() << c.freq;
            EXPECT_EQ(v.at(15), c.rank) << c.freq;
            EXPECT_EQ(v.at(3), c.outSpecies);
            EXPECT_EQ(v.at(13), c.outStage);
        } catch (const ERecordImportError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.error);
        }
    }
    // A date of 0 is no date.
    mx1::DataRecord zero;
    // A freq of 1 passes the rule for counts, which leaves the date as the only reason for
    // refusal.
    zero.freq = 1;
    try {
        ReadRecord(0, mx1::Write(zero));
        ADD_FAILURE() << "a zero date was taken";
    } catch (const ERecordImportError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Invalid date: 0/0/0");
    }
    // A length byte beyond its field counts the field's characters only.
    mx1::DataRecord longName;
    longName.species = "ABCDEFG";
    // The length byte claims 9 characters where the field has room for 7. The date and station
    // checked below show that the reader still steps over exactly the field and the values after
    // it are not shifted.
    longName.speciesLength = 9;
    longName.date = 20080328;
    longName.station = 12;
    const TImportValues v = ReadRecord(0, mx1::Write(longName));
    EXPECT_EQ(v.at(3), "ABCDEFG");
    EXPECT_EQ(v.at(1), QDate(2008, 3, 28));
    EXPECT_EQ(v.at(2), 12);
}

TEST(Morvex1Files, ListRecordsAndMeshSizes)
{
    // The record holds single precision numbers, and 3.05f widened to double is about 3.04999995,
    // which would not match 3.05. The reader therefore has to round, which also turns 0.0123 into
    // 0.012.
    const TImportValues species = ReadRecord(1, mx1::Write(mx1::SpeciesRecord{"PERCH", "Perca", "Abbor", 0.0123f, 3.05f}));
    EXPECT_EQ(species.mid(1, 7), (TImportValues{"PERCH", "Perca", "Abbor", 0.012, 3.05, 0.0, 0}));
    // The mesh size is worked out from the label text. A label that is no number gives 0, and
    // under de_DE both "12.5" and "12,5" give 12.5, so a point is accepted beside the locale's
    // comma.
    struct Case
    {
        const char* locale;
        QString label;
        double size;
    } cases[] = {{"en_GB", "40", 40.0}, {"en_GB", "a", 0.0}, {"de_DE", "12.5", 12.5}, {"de_DE", "12,5", 12.5}};
    for (const Case& c : cases) {
        ScopedLocaleSettings pin{c.locale};
        const TImportValues gear = ReadRecord(2, mx1::Write(mx1::GearRecord{7, 'G', 30.0, c.label, "Nordic", "net"}));
        EXPECT_EQ(gear.mid(1, 7), (TImportValues{"G", 7, "Nordic", c.label, c.size, "net", 30.0})) << c.label.toStdString();
    }
    // The ø checks that a letter outside ASCII survives writing and reading. Both coordinates are
    // exact in single precision, so rounding plays no part here.
    const TImportValues station = ReadRecord(3, mx1::Write(mx1::StationRecord{12, "Bjørnevatn", "BJ", 69.5f, 29.75f, 'N', 'E'}));
    EXPECT_EQ(station.mid(1, 7), (TImportValues{12, QString::fromUtf8("Bjørnevatn"), "BJ", 69.5, "N", 29.75, "E"}));
    const TImportValues sets = ReadRecord(4, mx1::Write(mx1::SettingTypeRecord{2, "Bottom", "B"}));
    EXPECT_EQ(sets.mid(1, 3), (TImportValues{2, "Bottom", "B"}));
}

// Two whole records are followed by two 0x1A bytes, too few for a third record. The third read
// must throw and also use up the rest, so that a loop testing for the end of the file stops there.
TEST(Morvex1Files, ShortFilesEndTheRead)
{
    mx1::DataRecord r;
    r.date = 20080328;
    r.freq = 1;
    const QByteArray two = mx1::Write(r) + mx1::Write(r);
    QBuffer buffer;
    buffer.setData(two + QByteArray(2, '\x1a'));
    buffer.open(QIODevice::ReadOnly);
    TImportValues values(16);
    ReadDataFileRecord(values, buffer, false);
    ReadDataFileRecord(values, buffer, false);
    // Two records of 49 bytes each; the 0x1A bytes are still unread.
    EXPECT_EQ(buffer.pos(), 98);
    EXPECT_THROW(ReadDataFileRecord(values, buffer, false), ERecordImportError);
    EXPECT_TRUE(buffer.atEnd());
}

TEST(Morvex1Files, ConstantSettingsOfTheProject)
{
    ProjectFixture f;
    f.NewProject();
    mx1::ConstantRecord c;
    c.duration = 12;
    c.stages = 6;
    c.cm = true;
    c.nets = 30.0;
    c.gearKind = 'F';
    c.effortKind = 'B';
    c.latin = 'O';
    QBuffer buffer;
    buffer.setData(mx1::Write(c));
    buffer.open(QIODevice::ReadOnly);
    // Guards the fixture: a record of another size would put the settings at other offsets, and
    // the checks below would fail for a misleading reason.
    ASSERT_EQ(buffer.size(), kConstantSize);
    ImportConstantSettings(*f.Project(), buffer);
    // Casting to a reference throws when the table is of another class, so no null check is
    // needed.
    auto& data = dynamic_cast<MxDataSourceTable&>(*f.Table("Data"));
    EXPECT_EQ(data.GetPredefinedColumn(dfLength)->GetUnitName(), "cm");
    QStringList expressions;
    for (int i = 0; i < 4; ++i)
        expressions << data.GetEffortExpression(i);
    // The expression names its column by caption, so it holds only together with the next check,
    // that field 7 is captioned "Absolute effort".
    EXPECT_EQ(expressions.mid(0, 1), QStringList{"Field('Absolute effort')"});
    EXPECT_EQ(NodeCaptionOf(data.GetColumnByFieldNo(7)), "Absolute effort");
    EXPECT_EQ(NodeCaptionOf(data.GetColumnByFieldNo(8)), "Duration");
    IMxDBColumn* gearSize = f.Table("Gear")->GetColumnByFieldNo(6);
    EXPECT_EQ(NodeCaptionOf(gearSize), "Mesh");
    EXPECT_EQ(gearSize->GetUnitName(), "mm");
    // The record's nets become the standard value of effort 1 and its duration that of effort 2.
    EXPECT_DOUBLE_EQ(data.GetEffortStdValue(1), 30.0);
    EXPECT_DOUBLE_EQ(data.GetEffortStdValue(2), 12.0);
    EXPECT_EQ(f.Project()->GetProperties()->GetGonadalStages(), 6);
    EXPECT_EQ(f.Project()->GetProperties()->GetDefaultMatureStage(), 3);
}

namespace {

// A DOS survey "Lake Test 1999" in upper-case file names: counted data, three
// records of which the third has freq 3 with div2 3; a trailing 0x1A.
void WriteDosSurvey(const QString& folder)
{
    // The good record must agree with the lists written below: species PERCH, gear G with mesh 40,
    // station 12 and setting type 2 each have their entry. A changed key has to be changed on both
    // sides.
    const mx1::DataRecord r = PerchRecord();
    mx1::DataRecord bad = r;
    bad.freq = 3;
    bad.div2 = 3;
    auto write = [&](const char* name, const QByteArray& bytes) { WriteText(folder + "/" + name, bytes); };
    write("DATAFILE.ABC", mx1::Write(r) + mx1::Write(r) + mx1::Write(bad) + QByteArray(1, '\x1a'));
    // The 3 is the number of records in DATAFILE.ABC, the faulty one included. The import takes
    // the end of its default range from it, so it must follow any change in the number of records.
    write("INFOFILE.ABC", mx1::Write(mx1::InfoHeader{"Lake Test 1999", 'B', 3}));
    mx1::ConstantRecord c;
    c.duration = 12;
    c.stages = 6;
    c.cm = true;
    c.nets = 30.0;
    c.effortKind = 'B';
    c.latin = 'O';
    write("CONSTANT.ABC", mx1::Write(c));
    write("SPECLIST.ABC", mx1::Write(mx1::SpeciesRecord{"PERCH", "Perca fluviatilis", "Abbor", 0.012f, 3.05f}));
    write("GEARLIST.ABC", mx1::Write(mx1::GearRecord{40, 'G', 30.0, "40", "Nordic", "net"}));
    write("STATLIST.ABC", mx1::Write(mx1::StationRecord{12, "Lake", "LK", 69.5f, 29.75f, 'N', 'E'}));
    write("SETSLIST.ABC", mx1::Write(mx1::SettingTypeRecord{2, "Bottom", "B"}));
}

// The same seven names that WriteDosSurvey writes. The tests that compare or copy the survey go by
// this list, so a new file has to be added in both places.
const char* const kDosSurveyFiles[] = {"DATAFILE.ABC", "INFOFILE.ABC", "CONSTANT.ABC", "SPECLIST.ABC",
                                       "GEARLIST.ABC", "STATLIST.ABC", "SETSLIST.ABC"};

}  // namespace

// The DOS fixture set kept in tests/data/dos1 is the writer's output byte
// for byte.  MORVEX_WRITE_DOS1=1 writes it there anew (after a change of
// the survey above).
TEST(Morvex1Files, FixtureSetIsTheWritersOutput)
{
    QTemporaryDir dir;
    WriteDosSurvey(dir.path());
    const QString committed = QStringLiteral(MORVEX_TEST_DATA_DIR "/dos1/");
    // Writing comes before the comparison, so a run with the variable set checks the files it has
    // just renewed.
    if (qEnvironmentVariableIsSet("MORVEX_WRITE_DOS1")) {
        QDir().mkpath(committed);
        WriteDosSurvey(committed);
    }
    for (const char* name : kDosSurveyFiles) {
        SCOPED_TRACE(name);
        const QByteArray written = ReadAll(dir.filePath(name));
        // Without this, two empty results would compare as equal and the test would pass on
        // nothing.
        EXPECT_FALSE(written.isEmpty());
        EXPECT_EQ(written, ReadAll(committed + name));
    }
    EXPECT_EQ(ReadAll(dir.filePath("DATAFILE.ABC")).right(1), QByteArray(1, '\x1a'));
    // The loop looks only at the listed names; the count also catches a stray file in the folder.
    EXPECT_EQ(QDir(committed).entryList(QDir::Files).size(), 7);
}

// Import > Morvex 1 (DOS) of the project's popup: the DataFile prompt, the
// settings page, and the import on OK, without the box that stood in for it.
TEST(Morvex1Import, ImportListItemRunsTheImport)
{
    ScopedLocaleSettings pin{"en_GB"};
    InstallImportPages();
    ProjectFixture f;
    f.NewProject();
    WriteDosSurvey(f.dir.path());
    TActionManager actions(nullptr, nullptr, nullptr);
    actions.LoadSetup("MxMorvexSetup");
    // Item 0 of the list, "Morvex 1 (DOS)".
    MxDataAction& list = *actions.FindAction(CommandId::ImportList);
    list.SetDynamicIndex(0);
    // The answers are scripted in the order the import asks for them: the file, the settings page,
    // then the message about the refused record. They must be in place before Execute, which runs
    // the whole import.
    Messages().expectOpenFile(f.path("DATAFILE.ABC"));
    Messages().expectDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Import project from Morvex 1 (DOS)");
        static_cast<TKIVPropFrame&>(d).OkButton()->click();
        return QDialog::Accepted;
    });
    Messages().expect(MsgAnswer::Ok);
    // Both flags start opposite to a handled command, so a true in handled can only come from
    // Execute.
    bool handled = false;
    bool toChildren = true;
    f.Project()->Execute(list, handled, toChildren);
    // Set on the class and not on this fixture's project, so it would outlast the test if it were
    // left in place.
    MxProject::SetDosImport(nullptr);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"1 records with errors were not imported.\nPlease check the log file."});
    // Three records less the third, whose freq 3 with div2 3 is refused.
    EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 2);
    EXPECT_EQ(f.Project()->GetProperties()->GetSubject(), "Lake Test 1999");
}

TEST(Morvex1Import, WholeSurveyIntoANewProject)
{
    ScopedLocaleSettings pin{"en_GB"};
    ProjectFixture f;
    f.NewProject();
    WriteDosSurvey(f.dir.path());
    const QString dataFile = f.path("DATAFILE.ABC");
    // The lower-case name finds the upper-case file on disk: the base name is exchanged, the
    // extension kept and the case ignored.
    EXPECT_EQ(Morvex1FilePath(f.path("datafile.abc"), "SpecList"), f.path("SPECLIST.ABC"));

    Messages().expectOpenFile(dataFile);
    Messages().expect(MsgAnswer::Ok);
    // The callback sees the settings after the file is chosen and before anything is imported;
    // returning true lets the import go on.
    ImportMorvex1Project(*f.Project(), [](Morvex1ProjectImportHelper& helper) {
        EXPECT_EQ(helper.DataSettings().Mode, TTableImport::Insert);
        // Taken from the record count in the InfoFile, so it includes the record that will fail.
        EXPECT_EQ(helper.DataSettings().SourceRange.To, 3);
        EXPECT_EQ(helper.DataSettings().SourceRange.From, 1);
        EXPECT_EQ(helper.DataSettings().SourceCaption, "Mx1: datafile.abc");
        // Merging with kept keys is what lets the second import below leave the lists at one
        // record, while the inserted Data records grow from 2 to 4.
        EXPECT_EQ(helper.SupportSettings().Mode, TTableImport::MergePreserveKeys);
        return true;
    });
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"1 records with errors were not imported.\nPlease check the log file."});
    EXPECT_TRUE(QString::fromUtf8(ReadAll(f.path("Log.txt")))
                    .contains("Record 3 failed. Reason: Invalid mx1 freq/div2 combination: freq=3, div2=3\n"));
    MxDBTable& data = *f.Table("Data");
    ASSERT_EQ(data.GetDataset()->RecordCount(), 2);
    EXPECT_EQ(f.Project()->GetProperties()->GetSubject(), "Lake Test 1999");
    data.GetDataset()->SetRecNo(1);
    // The file has 21 and the Constant record says cm. The table stores the length tenfold, as
    // 210, and the column's unit stays cm.
    EXPECT_DOUBLE_EQ(data.GetDataset()->GetAsFloat(data.PredefinedFieldNo(dfLength)), 210.0);
    EXPECT_EQ(data.GetPredefinedColumn(dfLength)->GetUnitName(), "cm");
    EXPECT_EQ(RecordFieldText(data, 1, "Weight"), "12.34");
    EXPECT_EQ(RecordFieldText(data, 2, "Number"), "4");
    EXPECT_EQ(RecordFieldText(data, 2, "Date"), "28/03/2008");
    // The key of a gear is its kind and mesh joined by a comma, the same pair that the Data record
    // carries.
    EXPECT_EQ(f.Table("Gear")->LookupRecNo("G,40"), 1);
    EXPECT_EQ(f.Table("Species")->LookupRecNo("PERCH"), 1);

    // Again with the same settings: the Data records once more, the lists
    // unchanged.
    Messages().expectOpenFile(dataFile);
    Messages().expect(MsgAnswer::Ok);
    // Without a callback the import runs straight on with its default settings.
    ImportMorvex1Project(*f.Project(), nullptr);
    EXPECT_EQ(data.GetDataset()->RecordCount(), 4);
    EXPECT_EQ(f.Table("Species")->GetDataset()->RecordCount(), 1);
    EXPECT_EQ(f.Table("Gear")->GetDataset()->RecordCount(), 1);
}

// Every effort kind of the DOS version gives four expressions that compile
// and evaluate on the committed survey (tests/data/dos1, effort kind 'B'; the
// other kinds by its Constant record's effort byte).  Expected values from
// the survey's first record, by hand: relative effort 1.0, duration 12, and
// the gear G 40 of its GearList with gear size 30.
TEST(Morvex1Import, EffortExpressionsOfEveryKindCompileAndEvaluate)
{
    ScopedLocaleSettings pin{"en_GB"};
    const QString committed = QStringLiteral(MORVEX_TEST_DATA_DIR "/dos1/");
    // The four results per kind, in the order of the effort index. Kind 'B' has the gear size 30
    // at index 1 and the duration 12 at index 2, while 'C' has the duration at index 0.
    struct Case
    {
        char kind;
        double values[4];
    } cases[] = {
        {'A', {1.0, 1.0, 12.0, 1.0}},
        {'B', {1.0, 30.0, 12.0, 1.0}},
        {'C', {12.0, 1.0, 1.0, 1.0}},
        {'D', {1.0, 1.0, 12.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new project for each kind: Data records are inserted, so a shared project would hold 4
        // after the second round and not the 2 asserted below.
        ProjectFixture f;
        f.NewProject();
        for (const char* name : kDosSurveyFiles)
            QFile::copy(committed + name, f.path(name));
        QByteArray constant = ReadAll(f.path("CONSTANT.ABC"));
        ASSERT_EQ(constant.size(), kConstantSize);
        // The byte is changed in place, third from the end, which leaves the size and the other
        // settings as they were.
        constant[kConstantSize - 3] = c.kind;  // the effort kind's byte
        WriteText(f.path("CONSTANT.ABC"), constant);
        Messages().expect(MsgAnswer::Ok);  // record 3 of the survey is refused
        Morvex1ProjectImportHelper helper(f.path("DATAFILE.ABC"), *f.Project());
        // Running the helper directly passes over the file prompt and the settings page, so the
        // message about record 3 is the only one to script.
        helper.RunImport(false);
        auto& data = dynamic_cast<MxDataSourceTable&>(*f.Table("Data"));
        ASSERT_EQ(data.GetDataset()->RecordCount(), 2);
        // The efforts are evaluated on the current record, so it has to be set before
        // GetEffortValue is called.
        data.GetDataset()->SetRecNo(1);
        for (int i = 0; i < 4; ++i) {
            std::unique_ptr<TMathExpression> tree;
            const QString error = CompileExpression(&f.Project()->GetExpressions(), data.GetEffortExpression(i), tree, {}, &data,
                                      true);
            EXPECT_EQ(error, "") << data.GetEffortExpression(i).toStdString();
            EXPECT_DOUBLE_EQ(data.GetEffortValue(i), c.values[i]) << data.GetEffortExpression(i).toStdString();
        }
    }
    // One message for each of the four kinds, as the refused record is the same in each copy of
    // the survey.
    EXPECT_EQ(Messages().askedTexts().size(), 4);
}

// A Data range that starts at record 2 skips the first whole record.
TEST(Morvex1Import, DataFromSkipsWholeRecords)
{
    ScopedLocaleSettings pin{"en_GB"};
    ProjectFixture f;
    f.NewProject();
    WriteDosSurvey(f.dir.path());
    Messages().expectOpenFile(f.path("DATAFILE.ABC"));
    Messages().expect(MsgAnswer::Ok);
    ImportMorvex1Project(*f.Project(), [](Morvex1ProjectImportHelper& helper) {
        // The range is now 2 to 3. The skip has to cover the 49 bytes of record 1 exactly, or the
        // fields of record 2 would be read from shifted offsets.
        helper.DataSettings().SourceRange.From = 2;
        return true;
    });
    MxDBTable& data = *f.Table("Data");
    ASSERT_EQ(data.GetDataset()->RecordCount(), 1);  // record 2; record 3 fails as before
    EXPECT_EQ(RecordFieldText(data, 1, "Number"), "4");
}

TEST(Morvex1Import, MissingFilesAndOtherTables)
{
    ScopedLocaleSettings pin{"en_GB"};
    ProjectFixture f;
    f.NewProject();
    WriteDosSurvey(f.dir.path());
    // Without InfoFile nothing changes.
    QFile::remove(f.path("INFOFILE.ABC"));
    Morvex1ProjectImportHelper noInfo(f.path("DATAFILE.ABC"), *f.Project());
    // The range is already set when the helper is constructed; -1 means that no count could be
    // read.
    EXPECT_EQ(noInfo.DataSettings().SourceRange.To, -1);
    EXPECT_THROW(noInfo.RunImport(false), MxException);
    EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 0);
    EXPECT_EQ(f.Project()->GetProperties()->GetSubject(), "");
    // Without GearList: Data and Species in, the error at Gear's turn.
    WriteDosSurvey(f.dir.path());
    // The survey was written anew just before, which brought the InfoFile back, so the GearList is
    // the only file missing.
    QFile::remove(f.path("GEARLIST.ABC"));
    Morvex1ProjectImportHelper noGear(f.path("DATAFILE.ABC"), *f.Project());
    Messages().expect(MsgAnswer::Ok);
    EXPECT_THROW(noGear.RunImport(false), MxException);
    // What was imported before the error stays: the tables are filled one after another, and a
    // failure at Gear does not undo Data and Species.
    EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 2);
    EXPECT_EQ(f.Table("Species")->GetDataset()->RecordCount(), 1);
    // A Data table without Duration is refused before anything is read.
    f.Table("Data")->GetPredefinedColumn(dfDuration);
    // Removes the column from the table itself, so the helper constructed next meets a Data table
    // without it.
    dynamic_cast<MxDBColumn*>(f.Table("Data")->GetPredefinedColumn(dfDuration))->Free();
    Morvex1ProjectImportHelper noDuration(f.path("DATAFILE.ABC"), *f.Project());
    try {
        noDuration.RunImport(false);
        ADD_FAILURE() << "imported into a Data table without Duration";
    } catch (const MxException& e) {
        // GEARLIST.ABC is still missing at this point, so the text has to name Duration to show
        // which check refused the import.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Duration")) << e.what();
    }
    EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 2);
}

// A text of the DOS files with a NUL among its counted characters: the
// record is refused and logged with the text whole, the NUL as "\0", never
// stored cut short ("RO" for "RO\0ACH"); in the InfoFile's title the
// import is refused, naming the file, before anything changes.
TEST(Morvex1Import, ATextHoldingANulRefusesItsRecord)
{
    ScopedLocaleSettings pin{"en_GB"};
    ProjectFixture f;
    f.NewProject();
    WriteDosSurvey(f.dir.path());
    // Six characters with the NUL counted, so the text fits the seven of the species field and
    // nothing is cut off by the writer.
    const QString roach = QStringLiteral("RO") + QChar(0) + QStringLiteral("ACH");
    const QString refused = "The text 'RO\\0ACH' holds a NUL character (shown as \\0)";
    mx1::DataRecord r = PerchRecord();
    r.species = roach;
    // The closing 0x1A is taken off first so that the new record starts at 3 * 49 = 147, directly
    // after the third; the end byte is then put back.
    WriteText(f.path("DATAFILE.ABC"), ReadAll(f.path("DATAFILE.ABC")).chopped(1) + mx1::Write(r) + "\x1a");
    // The count goes up to 4 as well; with 3 the default range would end before the new record and
    // it would never be read.
    WriteText(f.path("INFOFILE.ABC"), mx1::Write(mx1::InfoHeader{"Lake Test 1999", 'B', 4}));
    WriteText(f.path("SPECLIST.ABC"),
              mx1::Write(mx1::SpeciesRecord{"PERCH", "Perca fluviatilis", "Abbor", 0.012f, 3.05f}) +
                  mx1::Write(mx1::SpeciesRecord{roach, "Rutilus rutilus", "Mort", 0.01f, 3.1f}));

    Messages().expect(MsgAnswer::Ok);
    Morvex1ProjectImportHelper(f.path("DATAFILE.ABC"), *f.Project()).RunImport(false);
    // One message sums up the tables: Data record 3 for its count, Data record 4 and Species
    // record 2 for the NUL.
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"3 records with errors were not imported.\nPlease check the log file."});
    EXPECT_EQ(TableRows(*f.Table("Data"), {"Species"}), (QStringList{"PERCH", "PERCH"}));
    EXPECT_EQ(TableRows(*f.Table("Species"), {"Species Id"}), QStringList{"PERCH"});
    const QString log = QString::fromUtf8(ReadAll(f.path("Log.txt")));
    // The log is divided at this heading. Data is imported before Species, so its errors stand to
    // the left and those of Species to the right, each numbered within its own file.
    const qsizetype species = log.indexOf("**** Target: Species table\n");
    // A missing heading gives -1, and the two halves below would then mean nothing.
    ASSERT_GT(species, 0) << log.toStdString();
    EXPECT_TRUE(log.left(species).contains("Record 4 failed. Reason: " + refused + "\n")) << log.toStdString();
    EXPECT_TRUE(log.mid(species).contains("Record 2 failed. Reason: " + refused + "\n")) << log.toStdString();

    WriteText(f.path("INFOFILE.ABC"), mx1::Write(mx1::InfoHeader{"Lake" + QString(QChar(0)) + " 1999", 'B', 4}));
    // The bytes of the table's file are kept, so that any change is seen and not only one in the
    // number of records.
    const QByteArray dataBefore = ReadAll(f.Table("Data")->GetFileName());
    try {
        Morvex1ProjectImportHelper(f.path("DATAFILE.ABC"), *f.Project()).RunImport(false);
        ADD_FAILURE() << "imported with a title holding a NUL";
    } catch (const MxException& e) {
        EXPECT_EQ(e.message(), "Cannot read file \"" + f.path("INFOFILE.ABC") +
                                   "\". The text 'Lake\\0 1999' holds a NUL character (shown as \\0)");
    }
    // Still the title of the first import, which succeeded.
    EXPECT_EQ(f.Project()->GetProperties()->GetSubject(), "Lake Test 1999");
    EXPECT_EQ(ReadAll(f.Table("Data")->GetFileName()), dataBefore);
}

// The settings page of the DOS import, offscreen: the Data table's frame
// inserts after its last record over the DataFile's records, the lists'
// frame merges keeping existing keys over every record; OK runs the import
// with what the page shows.
TEST(Morvex1Import, SettingsPageShowsAndAppliesBothTables)
{
    ScopedLocaleSettings pin{"en_GB"};
    ProjectFixture f;
    f.NewProject();
    WriteDosSurvey(f.dir.path());
    Messages().expectOpenFile(f.path("DATAFILE.ABC"));
    Messages().expect(MsgAnswer::Ok);
    ImportMorvex1Project(*f.Project(), [&](Morvex1ProjectImportHelper& helper) {
        // The page works on the helper that the import will use, so what Apply puts there is in
        // force once the callback returns true.
        TfrmImportProjectFrame page(nullptr, helper);
        page.resize(520, 560);
        page.show();
        TfrmImportTable& data = *page.DataFrame();
        TfrmImportTable& lists = *page.SupportFrame();
        EXPECT_TRUE(data.rbInsert->isChecked());
        // The table of a new project is empty, so the place after its last record is 0.
        EXPECT_EQ(data.ebAt->text(), "0");
        EXPECT_EQ(data.Interval()->FromEdit()->text(), "1");
        EXPECT_EQ(data.Interval()->ToEdit()->text(), "3");
        EXPECT_FALSE(data.rbAppendPreserveKey->isEnabled());
        EXPECT_TRUE(lists.rbAppendPreserveKey->isChecked());
        EXPECT_TRUE(lists.rbAppendPreserveKey->isEnabled());
        // The Data records from the start: the merge choices open.
        data.Interval()->FromEdit()->setText("-1");
        EXPECT_TRUE(data.rbAppendPreserveKey->isEnabled());
        // Put back to 1 before Apply, so the run inserts records 1 to 3 and the -1 tried above has
        // no effect on it.
        data.Interval()->FromEdit()->setText("1");
        EXPECT_FALSE(data.rbAppendPreserveKey->isEnabled());
        KeepPicture(page.grab(), QStringLiteral("import_project_frame.png"));
        page.Apply();
        return true;
    });
    EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 2);
    EXPECT_EQ(f.Table("Species")->GetDataset()->RecordCount(), 1);
}
