// The fixture survey (tests/data/survey, written by make_survey.py) read
// into a new project through the text import: the three lists merged, then
// the catch appended, as the wizard's Import runs it.  The totals are the
// ones make_survey.py printed (tests/data/survey/totals.txt).

#include <map>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/Wizard.h"
#include "project/ui/ImportFrames.h"
#include "project/ui/MorvexShell.h"
#include "queries/DataSpooler.h"
#include "tests/project/ImportTestSupport.h"

namespace {

QString SurveyFile(const char* name)
{
    // The macro has to expand to a string literal, because the compiler joins it to "/survey/"
    // before QStringLiteral sees it.
    return QStringLiteral(MORVEX_TEST_DATA_DIR "/survey/") + QString::fromLatin1(name);
}

// The order is that of the columns in catch.txt: position c here is file column c + 1 in both
// tests. The captions also name the fields that the second test compares.
const QStringList kCatchFields = {"Date",    "Station", "Species",      "Gear",          "Mesh",
                                  "Relative effort",    "Duration",     "Setting type",  "Number",
                                  "Length",  "Weight",  "Sex",          "Gonadal stage", "Stratum",
                                  "Rank"};

// The settings of a TAB file with a header row, as steps 1 and 2 leave
// them (the new settings' day-month-year dates with '/' and '.').
void ReadFileWithHeader(MxTextImportWizardProvider& p, const QString& file)
{
    p.SetUseClipboard(false);
    p.SetFileName(file);
    p.SetDelimiter(QChar('\t'));
    p.SetHasHeaderRow(true);
    p.SetDateFormat(1);
    p.SetDateSep(QChar('/'));
    p.SetDecimalSep(QChar('.'));
}

// One file into a table, its columns mapped in order, as the wizard's
// Import runs it; the summary box answered.
void ImportSurveyFile(ProjectFixture& f, const QString& caption, const char* file, const QStringList& columns,
                      int mode)
{
    MxDBTable& table = *f.Table(caption);
    MxTextImportWizardProvider& p = MapColumns(table, columns);
    ReadFileWithHeader(p, SurveyFile(file));
    PrepareRun(p, mode, static_cast<int>(table.GetDataset()->RecordCount()));
    // Row 1 holds the column captions, so the records start at row 2.
    p.GetTableImport().SourceRange.From = 2;
    // The answer is queued first because Execute shows its summary box before it returns.
    Messages().expect(MsgAnswer::Ok);
    p.Execute();
}

// Each of the four imports leaves one summary box in the message log, the catch's last. Callers
// that count boxes must allow for these or clear them.
void ImportSurvey(ProjectFixture& f)
{
    f.NewProject();
    ImportSurveyFile(f, "Species", "species.txt", {"Species Id", "Latin name", "Local name", "a", "b"},
                     TTableImport::MergePreserveKeys);
    ImportSurveyFile(f, "Gear", "gear.txt", {"Gear Id", "Mesh Id", "Gear name", "Mesh label", "Mesh size"},
                     TTableImport::MergePreserveKeys);
    ImportSurveyFile(f, "Station", "station.txt",
                     {"Station Id", "Name", "Short name", "Latitude", "N/S", "Longitude", "E/W"},
                     TTableImport::MergePreserveKeys);
    ImportSurveyFile(f, "Data", "catch.txt", kCatchFields, TTableImport::Append);
}

}  // namespace

TEST(SurveyImport, ListsAndCatchArriveWithTheScriptsTotals)
{
    // The dates and decimals below are compared as text, so the locale settings are fixed for the
    // whole test.
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedImportClock clock;
    ProjectFixture f;
    ImportSurvey(f);
    const QStringList boxes = Messages().askedTexts();
    // One box per file; the check must stop the test here, since at(3) needs all four.
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes.at(3).startsWith("331 records were successfully imported."));
    // Nothing refused.
    EXPECT_EQ(ReadAll(f.path("Log.txt")), QByteArray());

    EXPECT_EQ(f.Table("Species")->GetDataset()->RecordCount(), 5);
    // Gear has two key columns, so this counts key pairs and not different gears.
    EXPECT_EQ(f.Table("Gear")->GetDataset()->RecordCount(), 8);
    EXPECT_EQ(RecordFieldText(*f.Table("Gear"), 2, "Mesh label"), "12.5");
    EXPECT_EQ(ColumnTexts(*f.Table("Station"), "Name"),
              QStringList({"North Bay", QString::fromUtf8("Sjøvik"), "Deep Point", "South Reed"}));

    // make_survey.py: records 331, number sum 337, records per species
    // 0 9 BREAM 46 PERCH 110 PIKE 19 ROACH 107 RUFFE 40, empty weights 38,
    // samples 64.
    MxDBTable& data = *f.Table("Data");
    EXPECT_EQ(data.GetDataset()->RecordCount(), 331);
    // toInt gives 0 for text that is no number, so a spoiled cell would lower the sum.
    int numberSum = 0;
    for (const QString& n : ColumnTexts(data, "Number"))
        numberSum += n.toInt();
    EXPECT_EQ(numberSum, 337);
    std::map<QString, int> perSpecies;
    for (const QString& s : ColumnTexts(data, "Species"))
        ++perSpecies[s];
    // The counts add up to 331, so every record is accounted for; comparing whole maps also
    // catches a code that is not listed.
    const std::map<QString, int> expected = {{"0", 9},    {"BREAM", 46}, {"PERCH", 110},
                                             {"PIKE", 19}, {"ROACH", 107}, {"RUFFE", 40}};
    EXPECT_EQ(perSpecies, expected);
    // An empty weight stores the column's default (record 5 was not
    // weighed).
    const QString unweighed = RecordFieldText(data, 5, "Weight");
    EXPECT_EQ(unweighed, "0");
    // A weight of 0 read from the file would be counted here as well, so the match with 38 also
    // shows that there is none.
    EXPECT_EQ(ColumnTexts(data, "Weight").count(unweighed), 38);
    EXPECT_EQ(RecordFieldText(data, 1, "Date"), "6/12/1999");
    EXPECT_EQ(RecordFieldText(data, 1, "Length"), "276.5");
    EXPECT_EQ(RecordFieldText(data, 1, "Weight"), "361.6");

    MxDataSpooler walk(&data, true);
    walk.Spool(true);
    EXPECT_EQ(walk.SampleCount(), 64);
}

// Imports the catch twice, by direct calls and through the wizard's pages, and compares the Data
// rows as text. The second project gets no species, gear or station lists, so the records must
// come out the same without them.
TEST(SurveyImport, TheWizardGivesTheSameRecords)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedImportClock clock;
    ProjectFixture direct;
    ImportSurvey(direct);
    const QStringList expected = TableRows(*direct.Table("Data"), kCatchFields);
    // Drops the four boxes of the direct import, so that the count at the end covers the wizard
    // alone.
    Messages().clearAsked();

    InstallNodeWidgets();
    InstallProjectPages();
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    MxTextImportWizardProvider& p = data.TextImport();
    p.SetTable(&data);
    // The direct run appended; this one inserts at 0 into an empty table, which must give the same
    // record order.
    PrepareRun(p, TTableImport::Insert, 0);
    TfrmWizard w(p, p);
    ASSERT_TRUE(w.GoToStep(0));
    // The page is fetched again after every step, and the cast checks that the expected one is
    // showing before its controls are used.
    auto* source = dynamic_cast<TfrmSourceDef*>(w.Page());
    ASSERT_NE(source, nullptr);
    source->rbFIle->setChecked(true);
    source->ebFile->setText(SurveyFile("catch.txt"));
    w.Next();
    auto* reading = dynamic_cast<TfrmImportSourcePreview*>(w.Page());
    ASSERT_NE(reading, nullptr);
    // Only the header box is set here. Delimiter, date order and separators stay as the provider
    // has them, and must read the file as ReadFileWithHeader's settings do.
    reading->ChkHeaderRow->setChecked(true);
    w.Next();
    auto* map = dynamic_cast<TfrmImportSourceDestMap*>(w.Page());
    ASSERT_NE(map, nullptr);
    for (int c = 0; c < kCatchFields.size(); ++c) {
        // The catch fields start at field 2, so grid entries are the field number less 2. Length
        // is field 11 and goes to entry 9; it stands at index 9 in the list, so its file column is
        // "10".
        const int entry = data.FindColumnByCaption(kCatchFields.at(c))->GetField() - 2;
        map->Grid->SetCellText(1, entry, "V");
        map->Grid->SetCellText(2, entry, QString::number(c + 1));
    }
    w.Next();
    // Three Next calls from step 0 lead to step 3; a page that refused to advance would show here.
    ASSERT_EQ(w.Step(), 3);
    Messages().expect(MsgAnswer::Ok);
    w.Import();
    EXPECT_EQ(Messages().askedTexts().size(), 1);
    EXPECT_EQ(TableRows(data, kCatchFields), expected);
}
