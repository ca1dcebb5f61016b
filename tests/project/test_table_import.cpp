// The table import engine over delimited text: placing records by mode,
// the log of refused records, the summary boxes, merges by key, cross
// tables, conversion by the source's formats, and the faults it must not
// leave behind (empty records, a half-replaced table, records that differ
// from the preview).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>

#include <functional>

#include <gtest/gtest.h>

#include "core/base/FastRoutes.h"
#include "core/files/FileLayerFaults.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/ImportUndo.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/ui/KIVDBGrid.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"
#include "tests/project/ImportTestSupport.h"
#include "tests/support/QtPrinting.h"

namespace {

// How often each fast route was taken while a step ran (the test build
// counts every route as it is taken).
struct RouteCounts
{
    std::uint64_t taken[kFastRouteCount] = {};
    std::uint64_t operator[](FastRoute route) const { return taken[static_cast<int>(route)]; }
};

template <class Step>
RouteCounts RoutesTakenBy(Step&& step)
{
    RouteCounts counts;
    for (int r = 0; r < kFastRouteCount; ++r)
        counts.taken[r] = RouteCount(static_cast<FastRoute>(r));
    step();
    for (int r = 0; r < kFastRouteCount; ++r)
        counts.taken[r] = RouteCount(static_cast<FastRoute>(r)) - counts.taken[r];
    return counts;
}

const QStringList kColumns = {"Date", "Station", "Species", "Length"};
const QString kSummary3 =
    "3 records were successfully imported.\nGo [<Back] to continue,\nor press [Cancel] to exit Import Wizard.";

// A new project whose Data table holds ten records: station r, length r.
class ImportFixture : public ProjectFixture
{
public:
    ImportFixture()
    {
        NewProject();
        QList<QStringList> rows;
        // The date in the locale's own format, as a user types it.
        const QString date = ShortDateText(EncodeDate(2020, 1, 2));
        for (int r = 1; r <= 10; ++r)
            rows << QStringList{date, QString::number(r), "PERCH", QString::number(r)};
        AppendRecords(Data(), kColumns, rows);
    }
    MxDBTable& Data() const { return *Table("Data"); }
    QString LogPath() const { return path("Log.txt"); }
    // Text into a file of the folder; the settings read it.
    MxTextImportWizardProvider& Source(const QByteArray& text, const QStringList& mapped,
                                       MxDBTable* table = nullptr)
    {
        MxDBTable& t = table ? *table : Data();
        WriteText(path("source.txt"), text);
        MxTextImportWizardProvider& p = MapColumns(t, mapped);
        p.SetUseClipboard(false);
        p.SetFileName(path("source.txt"));
        return p;
    }
    void Run(MxTextImportWizardProvider& p, bool summary = true)
    {
        TextToTableImportHelper helper(p);
        helper.RunImport(summary);
    }
};

// The import reading every record the plain way, as the preview does.
class PlainReading : public TextToTableImportHelper
{
public:
    explicit PlainReading(MxTextImportWizardProvider& settings) : TextToTableImportHelper(settings)
    {
        SetRoutesOff(RouteBit(FastRoute::ImportDirectReading));
    }
};

QString Header()
{
    return QString(57, '*') + "\n**** Operation: Import\n**** Source: %1\n**** Target: Data table\n"
                              "**** Time: 3/28/2026 2:05:09 PM\n\n";
}

}  // namespace

TEST(TableImport, AppendPlacesAfterTheLastRecordAndMovesTheAtRecord)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    MxTextImportWizardProvider& p = f.Source("1/2/2021\t21\tROACH\n1/2/2021\t22\tROACH\n1/2/2021\t23\tROACH\n",
                                             {"Date", "Station", "Species"});
    p.SetDateFormat(0);
    PrepareRun(p, TTableImport::Append, 10);
    Messages().expect(MsgAnswer::Ok);
    f.Run(p);
    KIVBinaryDataSet& ds = *f.Data().GetDataset();
    ASSERT_EQ(ds.RecordCount(), 13);
    EXPECT_EQ(ds.RecNo(), 13);
    EXPECT_EQ(p.GetTableImport().AtRecord, 13);
    EXPECT_EQ(Messages().askedTexts(), QStringList{kSummary3});
    EXPECT_EQ(RecordFieldText(f.Data(), 11, "Station"), "21");
    EXPECT_EQ(RecordFieldText(f.Data(), 13, "Species"), "ROACH");
    EXPECT_EQ(RecordFieldText(f.Data(), 10, "Station"), "10");
    // A clean run leaves a new, empty log.
    EXPECT_TRUE(QFileInfo::exists(f.LogPath()));
    EXPECT_EQ(ReadAll(f.LogPath()), QByteArray());
}

TEST(TableImport, RefusedRecordsGoToTheLogWithOneHeaderPerRun)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedImportClock clock;
    ImportFixture f;
    MxTextImportWizardProvider& p = f.Source("31\t3,5\n32\t3,x\n33\t4\n", {"Station", "Length"});
    p.SetDecimalSep(',');
    PrepareRun(p, TTableImport::Append, 10);
    const QString run = Header().arg(f.path("source.txt")) +
                        "Record 2 failed. Reason: Line 2: '3,x' is not a valid floating point value\n"
                        "1 records was not successfully imported.\n" +
                        QString(57, '*') + "\n\n\n\n";
    for (int i = 1; i <= 2; ++i) {
        Messages().expect(MsgAnswer::Ok);
        Messages().expect(MsgAnswer::Ok);
        f.Run(p);
        EXPECT_EQ(QString::fromUtf8(ReadAll(f.LogPath())), run.repeated(i));
    }
    EXPECT_EQ(Messages().askedTexts().mid(0, 2),
              (QStringList{"2 records were successfully imported.\nGo [<Back] to continue,\nor press [Cancel] "
                           "to exit Import Wizard.",
                           "1 records with errors were not imported.\nPlease check the log file."}));
    MxDBTable& data = f.Data();
    ASSERT_EQ(data.GetDataset()->RecordCount(), 14);
    EXPECT_DOUBLE_EQ(data.GetDataset()->GetAsFloat(data.FindColumnByCaption("Length")->GetField()), 4.0);
    data.GetDataset()->SetRecNo(11);
    EXPECT_DOUBLE_EQ(data.GetDataset()->GetAsFloat(data.FindColumnByCaption("Length")->GetField()), 3.5);
    EXPECT_EQ(RecordFieldText(data, 12, "Station"), "33");
}

TEST(TableImport, InsertLeavesNoEmptyRecordForFailuresAndNeverWritesOverTheRest)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    const QByteArray before = ReadAll(f.Data().GetDataset()->FileName);
    MxTextImportWizardProvider& p =
        f.Source("41\t1\n42\tx\n43\t3\n44\ty\n45\t5\n", {"Station", "Length"});
    PrepareRun(p, TTableImport::Insert, 4);
    Messages().setLenient(true);
    f.Run(p);
    EXPECT_EQ(f.Data().GetDataset()->RecNo(), 5);
    const QStringList stations = TableRows(f.Data(), {"Station"});
    EXPECT_EQ(stations, (QStringList{"1", "2", "3", "4", "41", "43", "45", "5", "6", "7", "8", "9", "10"}));
    // Records 8..13 are the old 5..10, byte for byte.
    const QByteArray after = ReadAll(f.Data().GetDataset()->FileName);
    const int size = f.Data().GetDataset()->Layout().recordSize;
    EXPECT_EQ(after.right(6 * size), before.right(6 * size));
}

// A source that gives more records than it counted (a DOS range open to the
// end does) inserts them all and still overwrites nothing after the block.
TEST(TableImport, InsertGrowsTheBlockWhenTheSourceGivesMoreThanCounted)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    class Undercounting : public TextToTableImportHelper
    {
    public:
        using TextToTableImportHelper::TextToTableImportHelper;
        int GetSourceCount() override { return 1; }
    };
    MxTextImportWizardProvider& p = f.Source("41\n42\n43\n", {"Station"});
    PrepareRun(p, TTableImport::Insert, 2);
    Undercounting helper(p);
    helper.RunImport(false);
    EXPECT_EQ(TableRows(f.Data(), {"Station"}),
              (QStringList{"1", "2", "41", "42", "43", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

TEST(TableImport, ReplaceAllThatFailsLeavesTheTableAsItWas)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    const QString file = f.Data().GetDataset()->FileName;
    const QByteArray before = ReadAll(file);
    class FailingAtThree : public TextToTableImportHelper
    {
    public:
        using TextToTableImportHelper::TextToTableImportHelper;
        void ImportRecord(TImportValues& values) override
        {
            if (RecordCount() == 3)
                throw MxException("No space left on device");
            TextToTableImportHelper::ImportRecord(values);
        }
    };
    MxTextImportWizardProvider& p = f.Source("41\n42\n43\n44\n", {"Station"});
    PrepareRun(p, TTableImport::ReplaceAll, 0);
    {
        FailingAtThree helper(p);
        EXPECT_THROW(helper.RunImport(true), MxException);
    }
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(f.Data().GetDataset()->RecordCount(), 10);
    EXPECT_EQ(RecordFieldText(f.Data(), 10, "Station"), "10");
    EXPECT_FALSE(QFileInfo::exists(SiblingPath(file, ".imp")));

    // An empty source empties the table.
    f.Source("", {"Station"});
    PrepareRun(p, TTableImport::ReplaceAll, 0);
    Messages().expect(MsgAnswer::Ok);
    f.Run(p);
    EXPECT_EQ(f.Data().GetDataset()->RecordCount(), 0);
    EXPECT_TRUE(Messages().askedTexts().at(0).startsWith("0 records were successfully imported."));
}

// A disk that fills during the run: the error carries the system's reason,
// Replace all puts every record back, and no mode leaves a half-written
// record: the appended block goes as a whole.
TEST(TableImport, FullDiskLeavesNoHalfWrittenRecord)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    for (const int mode : {TTableImport::ReplaceAll, TTableImport::Append}) {
        SCOPED_TRACE(mode);
        ImportFixture f;
        const QString file = f.Data().GetDataset()->FileName;
        const QByteArray before = ReadAll(file);
        QByteArray text;
        for (int r = 0; r < 300; ++r)
            text += QByteArray::number(100 + r) + "\n";
        MxTextImportWizardProvider& p = f.Source(text, {"Station"});
        PrepareRun(p, mode, mode == TTableImport::Append ? 10 : 0);
        {
            TextToTableImportHelper helper(p);
            ScopedWriteFault full(4096);  // the emptied table fits, the records do not
            try {
                helper.RunImport(false);
                ADD_FAILURE() << "no error";
            } catch (const MxException& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(SystemErrorReason(ENOSPC))) << e.what();
            }
        }
        EXPECT_EQ(ReadAll(file), before);
        EXPECT_EQ(f.Data().GetDataset()->RecordCount(), 10);
        EXPECT_EQ(RecordFieldText(f.Data(), 10, "Station"), "10");
    }
}

TEST(TableImport, MergeByKeyPreservesOrOverwritesAndAppendsNewKeysOnce)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    MxDBTable& gear = *f.Table("Gear");
    const QStringList columns = {"Gear Id", "Mesh Id", "Gear name"};
    const QByteArray text = "G\t40\tnew\nG\t60\tnew\nG\t60\tnew again\n";
    struct Case
    {
        int mode;
        QStringList rows;
    } cases[] = {
        {TTableImport::MergePreserveKeys, {"G|40|old", "G|50|old", "G|60|new"}},
        {TTableImport::MergeOverwriteKeys, {"G|40|new", "G|50|old", "G|60|new again"}},
    };
    for (const Case& c : cases) {
        MxTextImportWizardProvider& p = f.Source("G\t40\told\nG\t50\told\n", columns, &gear);
        PrepareRun(p, TTableImport::ReplaceAll, 0);
        f.Run(p, false);
        f.Source(text, columns, &gear);
        PrepareRun(p, c.mode, 0);
        f.Run(p, false);
        EXPECT_EQ(TableRows(gear, {"Gear Id", "Mesh Id", "Gear name"}), c.rows) << c.mode;
    }
    // Skipped keys are no failures.
    EXPECT_EQ(ReadAll(f.LogPath()), QByteArray());
}

TEST(TableImport, CrossTableGivesOneRecordPerDataCell)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    struct Case
    {
        bool zeros;
        QStringList rows;
    } cases[] = {
        {false, {"A|G1|5", "B|G2|7"}},
        {true, {"A|G1|5", "A|G2|0", "B|G2|7"}},
    };
    for (const Case& c : cases) {
        MxTextImportWizardProvider& p =
            f.Source("\tG1\tG2\nA\t5\t0\nB\t\t7", {"Species", "Gear", "Number"});
        p.SetSourceFormat(TTextSourceFormat::Aggregated);
        p.SetIncludeZeros(c.zeros);
        PrepareRun(p, TTableImport::ReplaceAll, 0);
        TextToTableImportHelper helper(p);
        EXPECT_EQ(helper.GetSourceCount(), c.rows.size());
        helper.RunImport(false);
        EXPECT_EQ(TableRows(f.Data(), {"Species", "Gear", "Number"}), c.rows) << c.zeros;
    }
}

// The same records from a file, from the clipboard and with CR LF; a new
// record stores the column defaults the preview shows for fields not
// imported; the first source column mapped to Date lands in Date.
TEST(TableImport, SourcesAgreeAndNewRecordsStoreWhatThePreviewShows)
{
    ScopedLocaleSettings pin{"en_US"};
    ImportFixture f;
    const QByteArray text = "05/06/1968\t7\n28/03/2008\t8\n";
    QStringList expected;
    {
        MxTextImportWizardProvider& p = f.Source(text, {"Date", "Station"});
        PrepareRun(p, TTableImport::ReplaceAll, 0);
        TTextGrid preview;
        TextToGridImportHelper grid(p, 100, preview);
        grid.RunImport(false);
        f.Run(p, false);
        expected = TableRows(f.Data(), {"Date", "Station", "Mesh", "Species"});
        EXPECT_EQ(expected, (QStringList{"6/5/1968|7|-99|0", "3/28/2008|8|-99|0"}));
        // The preview showed the same.
        const int mesh = f.Data().FindColumnByCaption("Mesh")->GetField() - 1;
        EXPECT_EQ(preview.Cell(0, 0), "Line");
        EXPECT_EQ(preview.Cell(mesh, 0), "Mesh");
        EXPECT_EQ(preview.Cell(mesh, 2), "-99");
        EXPECT_EQ(preview.Cell(1, 1), "6/5/1968");
    }
    {
        MxTextImportWizardProvider& p = f.Source(QByteArray(text).replace("\n", "\r\n"), {"Date", "Station"});
        PrepareRun(p, TTableImport::ReplaceAll, 0);
        f.Run(p, false);
        EXPECT_EQ(TableRows(f.Data(), {"Date", "Station", "Mesh", "Species"}), expected);
    }
    {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        MxTextImportWizardProvider& p = f.Source("", {"Date", "Station"});
        p.SetUseClipboard(true);
        PrepareRun(p, TTableImport::ReplaceAll, 0);
        f.Run(p, false);
        EXPECT_EQ(TableRows(f.Data(), {"Date", "Station", "Mesh", "Species"}), expected);
    }
}

// A field that gets no value (left out of the mapping, mapped but with an
// empty token or a short line) stores its column's default, the value
// step 4's preview shows, for every kind of field and in the column's unit:
// a Date column left out was stored as 1/1/0001 while the preview showed
// its default.  Under en_US and de_DE, read back as the table shows each
// record.
TEST(TableImport, FieldsWithoutAValueStoreTheDefaultThePreviewShows)
{
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        ScopedLocaleSettings pin{QString::fromLatin1(locale)};
        ImportFixture f;
        auto* t = static_cast<MxDBTable*>(f.Db()->AddTable("Catches", false));
        AddStoredColumn(*t, "Key", ftInteger);
        const struct
        {
            const char* caption;
            int type;
            QString defaultValue;  // empty: the default of the field's kind
            QString shown;
        } fields[] = {
            {"Date", ftDate, ShortDateText(EncodeDate(2008, 6, 15)), ShortDateText(EncodeDate(2008, 6, 15))},
            {"Plain date", ftDate, QString(), ShortDateText(EncodeDate(1, 1, 1))},
            {"Time", ftTime, LongTimeText(10.75 / 24), LongTimeText(10.75 / 24)},
            {"Plain time", ftTime, QString(), LongTimeText(0)},
            {"Text", ftString, "none", "none"},
            {"Count", ftSmallint, "-1", "-1"},
            {"Plain count", ftInteger, QString(), "0"},
            {"Tally", ftWord, "7", "7"},
            {"Price", ftCurrency, FloatToDecimalsStr(2, 2.25), GeneralFloatText(2.25, LocaleSettings::current().decimalSeparator)},
            {"Moment", ftDateTime, QString(), ShortDateText(EncodeDate(1, 1, 1)) + ' ' + LongTimeText(0)},
            // Stored in g, shown in kg.
            {"Weight", ftFloat, FloatToDecimalsStr(1, -9.5), GeneralFloatText(-0.0095, LocaleSettings::current().decimalSeparator)},
            {"Plain float", ftFloat, QString(), "0"},
            {"Flag", ftBoolean, "True", "True"},
        };
        QStringList captions{"Key"};
        for (const auto& field : fields) {
            MxDBColumn* column = AddStoredColumn(*t, field.caption, field.type, field.type == ftString ? 10 : 0);
            if (!field.defaultValue.isEmpty())
                column->SetDefaultValue(field.defaultValue);
            captions << field.caption;
        }
        t->FindColumnByCaption("Weight")->SetConversion(0.001);
        // The Data table's Date left out, as the user found it.
        f.Data().FindColumnByCaption("Date")->SetDefaultValue(ShortDateText(EncodeDate(2008, 6, 15)));

        // Step 4's preview of the source into Preview, then the import; the
        // records it refused.
        const auto previewAndImport = [](MxTextImportWizardProvider& p, TTextGrid& preview) {
            PrepareRun(p, TTableImport::ReplaceAll, 0);
            TextToGridImportHelper grid(p, 100, preview);
            grid.RunImport(false);
            TextToTableImportHelper helper(p);
            helper.RunImport(false);
            return helper.ErrorCount();
        };
        for (MxDBTable* table : {t, &f.Data()}) {
            const bool data = table == &f.Data();
            MxTextImportWizardProvider& p =
                f.Source("7\t\n8\n", data ? QStringList{"Station", "Species"} : QStringList{"Key", "Date"}, table);
            TTextGrid preview;
            EXPECT_EQ(previewAndImport(p, preview), 0);
            const QStringList shown = data ? QStringList{"Date", "Station", "Mesh", "Species"} : captions;
            const QStringList stored = TableRows(*table, shown);
            ASSERT_EQ(stored.size(), 2);
            for (int r = 1; r <= 2; ++r) {
                QStringList row;
                for (const QString& caption : shown)
                    row << preview.Cell(table->FindColumnByCaption(caption)->GetField() - 1, r);
                EXPECT_EQ(row.join('|'), stored.at(r - 1)) << "line " << r;
            }
            if (data) {
                EXPECT_EQ(stored.first().section('|', 0, 0), ShortDateText(EncodeDate(2008, 6, 15)));
                continue;
            }
            QStringList expected{"7"};
            for (const auto& field : fields)
                expected << field.shown;
            EXPECT_EQ(stored.first(), expected.join('|'));
        }

        // A date read into a date and time field: stored at midnight, and
        // the preview shows both.
        {
            const QString day = ShortDateText(EncodeDate(2008, 6, 15));
            MxTextImportWizardProvider& p = f.Source("7\t6/15/2008\n", {"Key", "Moment"}, t);
            p.SetDateFormat(0);
            p.SetDateSep(QLatin1Char('/'));
            TTextGrid preview;
            EXPECT_EQ(previewAndImport(p, preview), 0);
            const QString moment = day + ' ' + LongTimeText(0);
            EXPECT_EQ(TableRows(*t, {"Moment"}), QStringList{moment});
            EXPECT_EQ(preview.Cell(t->FindColumnByCaption("Moment")->GetField() - 1, 1), moment);
        }

        // A default that is no value of its field: every record that needs
        // it is refused and logged, never stored as the empty date, and the
        // preview refuses them too.
        t->FindColumnByCaption("Plain date")->SetDefaultValue("unknown");
        MxTextImportWizardProvider& p = f.Source("9\n10\n", {"Key", "Date"}, t);
        PrepareRun(p, TTableImport::ReplaceAll, 0);
        TTextGrid preview;
        TextToGridImportHelper grid(p, 100, preview);
        grid.RunImport(false);
        EXPECT_EQ(preview.RowCount(), 1);
        EXPECT_EQ(grid.RefusalText(), "2 of 2 records read are refused and will not be imported: Line 1: "
                                      "The default value of Plain date: 'unknown' is not a valid date");
        TextToTableImportHelper helper(p);
        helper.RunImport(false);
        EXPECT_EQ(helper.ErrorCount(), 2);
        EXPECT_TRUE(QString::fromUtf8(ReadAll(f.LogPath())).contains("'unknown' is not a valid date"));
    }
}

TEST(TableImport, FlatTextEdges)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    // A header line skipped, a short line, an empty line, no final line feed.
    MxTextImportWizardProvider& p = f.Source("St\tLen\n51\n\n53\t2.5", {"Station", "Length"});
    PrepareRun(p, TTableImport::ReplaceAll, 0);
    p.GetTableImport().SourceRange.From = 2;
    p.GetFieldMap()[f.Data().FindColumnByCaption("Length")->GetField() - 2].DefaultValue = "9";
    TextToTableImportHelper helper(p);
    EXPECT_EQ(helper.GetSourceCount(), 3);
    helper.RunImport(false);
    // The empty line is skipped: no record of station 0.
    EXPECT_EQ(TableRows(f.Data(), {"Station", "Length"}), (QStringList{"51|9", "53|2.5"}));
    EXPECT_EQ(helper.Counts().EmptyLines, 1);
}

TEST(TableImport, OverwriteKeepsTheFieldsNotImportedAndAppendsPastTheEnd)
{
    ScopedLocaleSettings pin{"de_DE"};
    ImportFixture f;
    MxTextImportWizardProvider& p = f.Source("3,5\n4,5\n", {"Length"});
    p.SetDecimalSep(',');
    PrepareRun(p, TTableImport::Overwrite, 9);
    f.Run(p, false);
    EXPECT_EQ(f.Data().GetDataset()->RecNo(), 10);
    EXPECT_EQ(TableRows(f.Data(), {"Station", "Length"}).mid(8),
              (QStringList{"9|9", "10|3,5", "0|4,5"}));
}

TEST(TextImportSettings, ReadAndWriteByTheirRules)
{
    ImportFixture f;
    MxTextImportWizardProvider p;
    XmlElement saved("TextImport");
    saved.setAttribute("Delimiter", ",");
    p.Open(saved);  // no table yet: nothing read
    EXPECT_EQ(p.GetDelimiter(), QChar('\t'));
    EXPECT_TRUE(p.GetUseClipboard());
    EXPECT_EQ(p.GetDateFormat(), 1);

    p.SetTable(&f.Data());
    ASSERT_EQ(p.GetFieldMap().size(), 15);
    p.GetFieldMap()[3] = FieldMapEntry{2, "", true};
    p.GetFieldMap()[7] = FieldMapEntry{2, "", true};
    EXPECT_EQ(p.FieldMapIndexOf(2), 5);
    EXPECT_EQ(p.FieldMapIndexOf(9), -1);
    // A separator left empty in step 2 (character 0) is never written.
    p.SetDateSep(QChar());
    XmlElement out("TextImport");
    p.Save(out);
    EXPECT_EQ(out.attribute("Delimiter"), "\\t");
    EXPECT_EQ(out.attribute("DateSep"), "");
    ASSERT_NE(out.firstChild("FieldMap7"), nullptr);
    EXPECT_EQ(out.firstChild("FieldMap7")->attribute("mapcode"), "2");

    MxTextImportWizardProvider q;
    q.SetTable(&f.Data());
    q.Open(out);
    EXPECT_EQ(q.GetDelimiter(), QChar('\t'));
    EXPECT_EQ(q.GetDateSep(), QChar('/'));  // empty keeps the current one
    EXPECT_TRUE(q.GetFieldMap().at(3).Included);
    // A missing child leaves its entry; the list follows the columns at its end.
    out.removeChild(out.firstChild("FieldMap3"));
    q.GetFieldMap()[3].DefaultValue = "kept";
    q.Open(out);
    EXPECT_EQ(q.GetFieldMap().at(3).DefaultValue, "kept");
    AddStoredColumn(f.Data(), "Extra", ftInteger);
    q.SetTable(&f.Data());
    EXPECT_EQ(q.GetFieldMap().size(), 16);
}

// The stored values of a source in every date order and separator, under
// the C locale (a fresh Debian root shell has no LANG), en_US and de_DE:
// each date is stored once as the date it reads, never as a text that the
// locale reads back.  Under C the old round trip stored 1 January of year
// 1 for every date and reported success.
TEST(TableImport, DatesAndNumbersAreStoredAsReadUnderEveryLocale)
{
    const struct
    {
        int order;  // 0 MDY, 1 DMY, 2 YMD
        const char* text;
    } dates[] = {{0, "06%115%12008"}, {1, "15%106%12008"}, {2, "2008%106%115"}};
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        ScopedLocaleSettings pin{QString::fromLatin1(locale)};
        for (const auto& d : dates) {
            for (const char sep : {'/', '.', '-'}) {
                SCOPED_TRACE(std::string(locale) + " order " + std::to_string(d.order) + " " + sep);
                ImportFixture f;
                const QByteArray date = QByteArray(d.text).replace("%1", QByteArray(1, sep));
                MxTextImportWizardProvider& p =
                    f.Source(date + "\t7\tPERCH\t12,5\n", {"Date", "Station", "Species", "Length"});
                p.SetDateFormat(d.order);
                p.SetDateSep(QLatin1Char(sep));
                p.SetDecimalSep(',');
                PrepareRun(p, TTableImport::ReplaceAll, 0);
                f.Run(p, false);
                KIVBinaryDataSet& ds = *f.Data().GetDataset();
                ASSERT_EQ(ds.RecordCount(), 1);
                ds.SetRecNo(1);
                EXPECT_EQ(ds.GetValue(f.Data().FindColumnByCaption("Date")->GetField()).toDate(), QDate(2008, 6, 15));
                EXPECT_EQ(ds.GetValue(f.Data().FindColumnByCaption("Station")->GetField()).toInt(), 7);
                EXPECT_DOUBLE_EQ(ds.GetAsFloat(f.Data().FindColumnByCaption("Length")->GetField()), 12.5);
                EXPECT_EQ(ReadAll(f.LogPath()), QByteArray());
            }
        }
    }
}

// A source without a date, read day-first with "/": the date typed as the
// Date field's default in the mapping step shows in the desktop's form
// (its edit mask), so it is read in that form, never in the source's
// order.  The old import stored the "06/01/2008" typed under en_US (1
// June) as 6 January and refused every line under de_DE ("01.06.2008").
// A number typed as a default takes the desktop's decimal separator too.
TEST(TableImport, DefaultsAreReadInTheFormTheirCellShowsUnderEveryLocale)
{
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        ScopedLocaleSettings pin{QString::fromLatin1(locale)};
        ImportFixture f;
        MxTextImportWizardProvider& p = f.Source("7\t12.5\n8\t13.0\n", {"Station", "Length"});
        p.SetDateFormat(1);
        p.SetDateSep(QLatin1Char('/'));
        p.SetDecimalSep('.');
        const auto entryOf = [&](const char* caption) {
            const int entry = f.Data().FindColumnByCaption(QString::fromLatin1(caption))->GetField() - 2;
            p.GetFieldMap()[entry].Included = true;
            return entry;
        };
        const QString typedDate = QDate(2008, 6, 1).toString(PaddedShortDateFormat());
        p.SetEntryDefault(entryOf("Date"), typedDate);
        const QString typedWeight = "20" + QString(LocaleSettings::current().decimalSeparator) + "3";
        p.SetEntryDefault(entryOf("Weight"), typedWeight);
        PrepareRun(p, TTableImport::ReplaceAll, 0);
        f.Run(p, false);
        EXPECT_EQ(ReadAll(f.LogPath()), QByteArray()) << typedDate.toStdString();
        KIVBinaryDataSet& ds = *f.Data().GetDataset();
        ASSERT_EQ(ds.RecordCount(), 2);
        for (int r = 1; r <= 2; ++r) {
            ds.SetRecNo(r);
            EXPECT_EQ(ds.GetValue(f.Data().FindColumnByCaption("Date")->GetField()).toDate(), QDate(2008, 6, 1))
                << typedDate.toStdString();
            EXPECT_DOUBLE_EQ(ds.GetAsFloat(f.Data().FindColumnByCaption("Weight")->GetField()), 20.3);
            EXPECT_DOUBLE_EQ(ds.GetAsFloat(f.Data().FindColumnByCaption("Length")->GetField()), 12.0 + 0.5 * r);
        }
        // A default no form reads refuses each record at its own line; the
        // import used to read the first line again without end.
        p.SetEntryDefault(entryOf("Date"), QStringLiteral("99/99/2008"));
        PrepareRun(p, TTableImport::Append, 2);
        f.Run(p, false);
        const QString log = QString::fromUtf8(ReadAll(f.LogPath()));
        EXPECT_TRUE(log.contains("Record 1 failed. Reason: Line 1: '99/99/2008' is not a valid date\n")) << log.toStdString();
        EXPECT_TRUE(log.contains("Record 2 failed. Reason: Line 2: '99/99/2008' is not a valid date\n")) << log.toStdString();
        EXPECT_EQ(ds.RecordCount(), 2);
    }
}

// Texts longer than their field, non-numbers and fractions in integer
// fields, and numbers out of an integer field's range: each refuses its
// record with a line of the log that names the source line, and the
// preview leaves the record out, as the import does.  The old import cut
// "Yellow perch" to "Yellow " and stored "xyz" as station 0.
TEST(TableImport, ValuesThatDoNotFitAreRefusedAndLogged)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedImportClock clock;
    ImportFixture f;
    const QByteArray text = "1\tPERCH\t1\n"
                            "2\tYellow perch\t1\n"
                            "3\tYellow bass\t1\n"
                            "xyz\tROACH\t1\n"
                            "5\tROACH\t2.5\n"
                            "6\tROACH\t3000000000\n"
                            "7\tBLUEGIL\t3\n";
    MxTextImportWizardProvider& p = f.Source(text, {"Station", "Species", "Number"});
    PrepareRun(p, TTableImport::ReplaceAll, 0);
    TTextGrid preview;
    {
        TextToGridImportHelper grid(p, 100, preview);
        grid.RunImport(false);
    }
    EXPECT_EQ(preview.RowCount(), 3);  // the title row and two records
    EXPECT_EQ(preview.Cell(f.Data().FindColumnByCaption("Station")->GetField() - 1, 2), "7");
    f.Run(p, false);
    EXPECT_EQ(TableRows(f.Data(), {"Station", "Species", "Number"}), (QStringList{"1|PERCH|1", "7|BLUEGIL|3"}));
    const QString log = QString::fromUtf8(ReadAll(f.LogPath()));
    for (const char* line : {
             "Record 2 failed. Reason: Line 2: 'Yellow perch' is longer than the 7 characters of field 'Species'\n",
             "Record 3 failed. Reason: Line 3: 'Yellow bass' is longer than the 7 characters of field 'Species'\n",
             "Record 4 failed. Reason: Line 4: 'xyz' is not a valid integer value\n",
             "Record 5 failed. Reason: Line 5: '2.5' is not a valid integer value\n",
             "Record 6 failed. Reason: Line 6: 3000000000 is not a valid value for field 'Number'. The allowed "
             "range is -2147483648 to 2147483647\n",
             "5 records was not successfully imported.\n"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();

    // A cross-table count that is no number: refused, never a record of 0.
    MxTextImportWizardProvider& cross = f.Source("\tG1\tG2\nA\t5\tx\n", {"Species", "Gear", "Number"});
    cross.SetSourceFormat(TTextSourceFormat::Aggregated);
    PrepareRun(cross, TTableImport::ReplaceAll, 0);
    f.Run(cross, false);
    EXPECT_EQ(TableRows(f.Data(), {"Species", "Gear", "Number"}), QStringList{"A|G1|5"});
    EXPECT_TRUE(QString::fromUtf8(ReadAll(f.LogPath()))
                    .contains("Record 2 failed. Reason: Line 2: 'x' is not a valid integer value\n"));
}

// A NUL byte in a source line ("RO\0ACH" was stored as "RO", and a reason
// quoting it was cut there): the line is refused, the log shows it whole
// with the NUL as "\0", and so does the preview, on every route a line is
// read by: the direct lane and the plain reading, a line across two of the
// blocks the import reads, a cross table's cells.
TEST(TableImport, ALineHoldingANulIsRefusedAndShownWhole)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedImportClock clock;
    ImportFixture f;
    const QByteArray nul("\0", 1);
    // Takes its line past the first block the import reads.
    const QByteArray longTail(1 << 20, 'y');
    const QString reason = "Line %1: the line holds a NUL character (shown as \\0): ";
    const struct
    {
        const char* name;
        bool cross;
        bool plain;
        QByteArray text;
        QStringList rows;  // what the run adds
        QStringList logged;
        QString shown;  // the source preview's cell of the NUL (column 2, line 2; column 1, line 3)
    } cases[] = {
        {"flat", false, false, "41\tROACH\n42\tRO" + nul + "ACH\t5\r\n43\tPERCH\n", {"41|ROACH", "43|PERCH"},
         {"Record 2 failed. Reason: " + reason.arg(2) + "42\tRO\\0ACH\t5"}, "RO\\0ACH"},
        {"flat, read the plain way", false, true, "41\tROACH\n42\tRO" + nul + "ACH\t5\r\n43\tPERCH\n",
         {"41|ROACH", "43|PERCH"}, {"Record 2 failed. Reason: " + reason.arg(2) + "42\tRO\\0ACH\t5"}, "RO\\0ACH"},
        {"a line across two blocks", false, false, "41\tROACH\n42\tRO" + nul + "ACH\t" + longTail + "\n43\tPERCH",
         {"41|ROACH", "43|PERCH"},
         {"Record 2 failed. Reason: " + reason.arg(2) + "42\tRO\\0ACH\t" + QString::fromLatin1(longTail)},
         "RO\\0ACH"},
        {"cross table", true, false, "\tG1\tG2\nA\t5\t0\nB" + nul + "\t3\t7\n", {"A|G1|5"},
         {"Record 2 failed. Reason: " + reason.arg(3) + "B\\0\t3\t7",
          "Record 4 failed. Reason: " + reason.arg(3) + "B\\0\t3\t7"},
         "B\\0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(f.LogPath());
        const QStringList mapped = c.cross ? QStringList{"Species", "Gear", "Number"}
                                           : QStringList{"Station", "Species"};
        MxTextImportWizardProvider& p = f.Source(c.text, mapped);
        p.SetSourceFormat(c.cross ? TTextSourceFormat::Aggregated : TTextSourceFormat::Flat);
        PrepareRun(p, TTableImport::Append, static_cast<int>(f.Data().GetDataset()->RecordCount()));

        TTextGrid source;
        FillSourcePreview(p, source);
        EXPECT_EQ(source.Cell(c.cross ? 1 : 2, c.cross ? 3 : 2), c.shown);
        TTextGrid preview;
        {
            TextToGridImportHelper grid(p, 100, preview);
            grid.RunImport(false);
            EXPECT_TRUE(grid.RefusalText().endsWith(c.logged.first().mid(25))) << grid.RefusalText().left(200).toStdString();
        }
        EXPECT_EQ(preview.RowCount(), 1 + c.rows.size());

        const qint64 before = f.Data().GetDataset()->RecordCount();
        if (c.plain)
            PlainReading(p).RunImport(false);
        else
            f.Run(p, false);
        EXPECT_EQ(TableRows(f.Data(), mapped).mid(before), c.rows);
        const QString log = QString::fromUtf8(ReadAll(f.LogPath()));
        for (const QString& line : c.logged)
            EXPECT_TRUE(log.contains(line + "\n")) << log.left(600).toStdString();
        EXPECT_TRUE(log.contains(QString::number(c.logged.size()) + " records was not successfully imported.\n"));
    }
}

// The owner, group and other bits of a mode (Qt adds the user's own).
constexpr QFileDevice::Permissions kModeBits(0x7077);

// The user's own protection of a table file (mode 0444) and of its folder
// holds even for root, who could write over it: the import refuses with
// the system's reason and leaves the file, its bytes and its mode.  The
// old import replaced the file and left it 0644.
TEST(TableImport, WriteProtectedTableFileIsLeftAsItWas)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    const QString file = f.Data().GetDataset()->FileName;
    const QByteArray before = ReadAll(file);
    MxTextImportWizardProvider& p = f.Source("41\n42\n", {"Station"});
    struct Case
    {
        QString path;
        QFileDevice::Permissions mode;
        QString message;
    } cases[] = {
        {file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
         "Cannot write file \"" + file + "\". " + SystemErrorReason(EACCES)},
        {f.dir.path(),
         QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup,
         "Cannot write into folder \"" + f.dir.path() + "\". " + SystemErrorReason(EACCES)},
    };
    for (const Case& c : cases) {
        for (const int mode : {TTableImport::ReplaceAll, TTableImport::Append}) {
            SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(mode));
            const QFileDevice::Permissions old = QFile::permissions(c.path);
            ASSERT_TRUE(QFile::setPermissions(c.path, c.mode));
            PrepareRun(p, mode, 10);
            try {
                f.Run(p, false);
                ADD_FAILURE() << "imported into a protected table";
            } catch (const MxException& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
            }
            EXPECT_EQ(QFile::permissions(c.path) & kModeBits, c.mode);
            QFile::setPermissions(c.path, old);
            EXPECT_EQ(ReadAll(file), before);
            EXPECT_EQ(f.Data().GetDataset()->RecordCount(), 10);
        }
    }
}

// Every mode over flat and cross sources with a refused line in the middle
// and empty lines between the records and at the end: every stored record,
// the log and the closing box's counts.  Source line k of Overwrite goes to
// record at-record + k whatever became of the lines before it (the old
// import put the line after a refused one a record too early); an empty
// line is no record (it was one of station 0); a merge that keeps an
// existing key counts it apart (it was counted as imported).
TEST(TableImport, EveryModePlacesEachSourceLineAndCountsWhatItStored)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedImportClock clock;
    const QString go = "Go [<Back] to continue,\nor press [Cancel] to exit Import Wizard.";
    const QString oneError = "1 records with errors were not imported.\nPlease check the log file.";
    const QString badStation = "Record 2 failed. Reason: Line 2: 'x' is not a valid integer value";
    // Line 2 refused, lines 3 and 5 empty (one of blanks and delimiters).
    const QByteArray flat = "31\tA\t1\n"
                            "x\tB\t2\n"
                            " \t \t\n"
                            "33\tC\t3\n"
                            "\n";
    const QStringList flatColumns = {"Station", "Species", "Length"};
    const QByteArray cross = "\tG1\tG2\n"
                             "A\t5\tx\n"
                             "\n"
                             "B\t\t7\n"
                             "\n";
    const QStringList crossColumns = {"Species", "Gear", "Number"};
    const QByteArray keys = "G\t40\tnew\n"
                            "G\tx\tbad\n"
                            "\n"
                            "G\t60\tnew\n"
                            "G\t60\tnew again\n";
    const QStringList keyColumns = {"Gear Id", "Mesh Id", "Gear name"};
    QStringList old;
    for (int r = 1; r <= 10; ++r)
        old << QString("%1|PERCH|%1").arg(r);
    const QStringList oldCross(10, "PERCH||0");
    const auto with = [](QStringList rows, int at, const QStringList& put) {
        for (int i = 0; i < put.size(); ++i) {
            if (!put.at(i).isEmpty())
                rows[at + i] = put.at(i);
        }
        return rows;
    };
    const auto inserted = [&old](int at, const QStringList& put) {
        return old.mid(0, at) + put + old.mid(at);
    };
    struct Case
    {
        const char* name;
        bool aggregated;
        bool gear;
        int mode;
        int at;
        QStringList rows;  // every record afterwards
        QString failure;   // the log's line, or none
        QStringList boxes;
    } cases[] = {
        {"replace all", false, false, TTableImport::ReplaceAll, 0, {"31|A|1", "33|C|3"}, badStation,
         {"2 records were successfully imported.\n2 empty lines were skipped\n" + go, oneError}},
        {"insert after 2", false, false, TTableImport::Insert, 2, inserted(2, {"31|A|1", "33|C|3"}), badStation,
         {"2 records were successfully imported.\n2 empty lines were skipped\n" + go, oneError}},
        {"append", false, false, TTableImport::Append, 10, old + QStringList{"31|A|1", "33|C|3"}, badStation,
         {"2 records were successfully imported.\n2 empty lines were skipped\n" + go, oneError}},
        // Lines 1..5 over records 3..7: 4, 5 and 7 stay as they were.
        {"overwrite after 2", false, false, TTableImport::Overwrite, 2,
         with(old, 2, {"31|A|1", "", "", "33|C|3"}), badStation,
         {"2 records were successfully imported.\n0 records were added, 2 existing records were replaced.\n"
          "2 empty lines were skipped\n" +
              go,
          oneError}},
        // Line 1 over record 9, refused line 2 leaves record 10, and past
        // the end line 4 is appended.
        {"overwrite after 8", false, false, TTableImport::Overwrite, 8,
         with(old, 8, {"31|A|1"}) + QStringList{"33|C|3"}, badStation,
         {"2 records were successfully imported.\n1 records were added, 1 existing records were replaced.\n"
          "2 empty lines were skipped\n" +
              go,
          oneError}},
        {"cross, replace all", true, false, TTableImport::ReplaceAll, 0, {"A|G1|5", "B|G2|7"},
         "Record 5 failed. Reason: Line 2: 'x' is not a valid integer value",
         {"2 records were successfully imported.\n2 empty lines were skipped\n" + go, oneError}},
        // Cells, not lines, are the records: the refused cell's record 3
        // stays as it was, empty cells take none.
        {"cross, overwrite after 1", true, false, TTableImport::Overwrite, 1,
         with(oldCross, 1, {"A|G1|5", "", "B|G2|7"}), "Record 5 failed. Reason: Line 2: 'x' is not a valid integer value",
         {"2 records were successfully imported.\n0 records were added, 2 existing records were replaced.\n"
          "2 empty lines were skipped\n" +
              go,
          oneError}},
        {"merge, preserve keys", false, true, TTableImport::MergePreserveKeys, 0,
         {"G|40|old", "G|50|old", "G|60|new"}, "Record 2 failed. Reason: Line 2: 'x' is not a valid integer value",
         {"1 records were successfully imported.\n1 records were added, 0 existing records were replaced.\n"
          "2 records were not imported because their key exists; the existing records were kept.\n"
          "1 empty lines were skipped\n" +
              go,
          oneError}},
        {"merge, replace keys", false, true, TTableImport::MergeOverwriteKeys, 0,
         {"G|40|new", "G|50|old", "G|60|new again"}, "Record 2 failed. Reason: Line 2: 'x' is not a valid integer value",
         {"3 records were successfully imported.\n1 records were added, 2 existing records were replaced.\n"
          "1 empty lines were skipped\n" +
              go,
          oneError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        MxDBTable& table = c.gear ? *f.Table("Gear") : f.Data();
        if (c.gear) {
            MxTextImportWizardProvider& p = f.Source("G\t40\told\nG\t50\told\n", keyColumns, &table);
            PrepareRun(p, TTableImport::ReplaceAll, 0);
            f.Run(p, false);
            QFile::remove(f.LogPath());
        }
        const QStringList columns = c.gear ? keyColumns : c.aggregated ? crossColumns : flatColumns;
        MxTextImportWizardProvider& p =
            f.Source(c.gear ? keys : c.aggregated ? cross : flat, columns, &table);
        if (c.aggregated)
            p.SetSourceFormat(TTextSourceFormat::Aggregated);
        PrepareRun(p, c.mode, c.at);
        Messages().clearAsked();
        for (int i = 0; i < c.boxes.size(); ++i)
            Messages().expect(MsgAnswer::Ok);
        f.Run(p, !c.boxes.isEmpty());
        const QStringList shown = c.gear || c.aggregated ? columns : QStringList{"Station", "Species", "Length"};
        EXPECT_EQ(TableRows(table, shown), c.rows);
        const QString log = QString::fromUtf8(ReadAll(f.LogPath()));
        if (c.failure.isEmpty())
            EXPECT_EQ(log, QString());
        else
            EXPECT_EQ(log, Header().arg(f.path("source.txt")).replace("Target: Data", "Target: " + table.GetCaption()) +
                               c.failure + "\n1 records was not successfully imported.\n" + QString(57, '*') +
                               "\n\n\n\n");
        EXPECT_EQ(Messages().askedTexts(), c.boxes);
    }
}

// A field whose Include box is cleared but which still names a source
// column is neither read nor checked nor written, in a flat source and a
// cross table: the old import refused every record of a lake survey whose
// species names are longer than the Species field.
TEST(TableImport, FieldLeftOutIsNeitherReadNorChecked)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    const struct
    {
        bool aggregated;
        QByteArray text;
        QStringList columns;
        QStringList rows;  // Station|Species|Gear|Number of records 1 and 2
    } cases[] = {
        {false, "41\tBluegill\t3\n42\tBluegill\t4\n", {"Station", "Species", "Number"}, {"41|PERCH||3", "42|PERCH||4"}},
        // The flat case wrote stations 41 and 42.
        {true, "\tBluegill\nG1\t5\nG2\t6\n", {"Gear", "Species", "Number"}, {"41|PERCH|G1|5", "42|PERCH|G2|6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aggregated);
        MxTextImportWizardProvider& p = f.Source(c.text, c.columns);
        if (c.aggregated)
            p.SetSourceFormat(TTextSourceFormat::Aggregated);
        p.GetFieldMap()[f.Data().FindColumnByCaption("Species")->GetField() - 2].Included = false;
        PrepareRun(p, TTableImport::Overwrite, 0);
        f.Run(p, false);
        EXPECT_EQ(TableRows(f.Data(), {"Station", "Species", "Gear", "Number"}).mid(0, 2), c.rows);
        EXPECT_EQ(ReadAll(f.LogPath()), QByteArray());
    }
}

namespace {

// Runs a check each time a box is shown, then answers as the test's
// scripted service does (whose answers are queued before this is made).
class CheckingMessages : public MessageService
{
public:
    explicit CheckingMessages(std::function<void()> check) : m_check(std::move(check))
    {
        MessageService::install(this);
    }
    ~CheckingMessages() override { MessageService::install(&m_scripted); }
    MsgAnswer ask(MsgKind kind, const QString& text, MsgButtons buttons, const QString& caption) override
    {
        m_check();
        return m_scripted.ask(kind, text, buttons, caption);
    }
    std::optional<QString> openFile(const FilePrompt& prompt) override { return m_scripted.openFile(prompt); }
    std::optional<QString> saveFile(const FilePrompt& prompt) override { return m_scripted.saveFile(prompt); }

private:
    ScriptedMessageService& m_scripted = Messages();
    std::function<void()> m_check;
};

}  // namespace

// While the closing box is open the table's grid already shows the stored
// records: as many rows, each with its own record number (every row showed
// the number of the record the import wrote last).
TEST(TableImport, GridShowsTheStoredRecordsWhileTheClosingBoxIsOpen)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ImportFixture f;
    KIVBinaryDataSet& ds = *f.Data().GetDataset();
    KIVDBGrid grid;
    grid.SetDataset(&ds);
    MxTextImportWizardProvider& p = f.Source("41\n42\n43\n", {"Station"});
    PrepareRun(p, TTableImport::Insert, 2);
    QStringList shown;
    Messages().expect(MsgAnswer::Ok);
    CheckingMessages check([&] {
        shown.clear();
        // The rows the grid has and what its painter reads for each.
        IMxDBColumn* recNo = f.Data().FindColumnByCaption("Rec No");
        const int station = f.Data().FindColumnByCaption("Station")->GetField();
        for (int row = 0; row < grid.verticalHeader()->count(); ++row)
            ds.ReadAsCurrent(row, [&] { shown << recNo->GetDisplayText() + "|" + ds.GetFieldText(station); });
    });
    f.Run(p);
    QStringList expected;
    for (const char* station : {"1", "2", "41", "42", "43", "3", "4", "5", "6", "7", "8", "9", "10"})
        expected << QString::number(expected.size() + 1) + "|" + station;
    EXPECT_EQ(shown, expected);
}

// A new record of a flat source is read straight into the table's record;
// the plain reading (the one the preview shows) must store the same bytes
// and log the same refusals.  Seeded lines of every kind of field give
// plain tokens and the others: blanks around numbers, fractions, numbers
// of 15 digits and more, and values out of range for whole-number fields,
// texts too long, not ASCII or quoted, empty tokens, short and blank
// lines; dates in each of the six orders with each separator, on days
// that do not exist (31 April, 29 February of 1900 and 2023), with years
// of one to ten digits and blanks or a separator too many; Booleans in
// every letter case, with blanks, and in other words; a source column
// that feeds nothing, a field left out and an included field whose
// default fills short lines.  The source's date order and separator change
// from run to run, so that every order is read.
TEST(TableImport, DirectReadingStoresWhatThePlainReadingStores)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedImportClock clock;
    const QStringList columns = {"Date", "Station", "Species", "", "Gear", "Mesh", "Relative effort",
                                 "Setting type", "Number", "Length", "Weight", "Sex", "Gonadal stage",
                                 "Stratum", "Rank", "Checked", "Twice"};
    // Numbers every whole-number and float field gets on odd lines: the
    // short decimals' limits and the integer fields' ranges.
    const std::vector<QByteArray> numbers = {"0012", "-0", "+0", "-0.0", "123456789012345", "1234567890123456",
                                             ".000000000000001", "99999999999999.9", "9452890286664.247",
                                             "32767", "32768", "-32769", "65536", "2147483647", "2147483648",
                                             "-2147483649", "5.5.5", "-", "+", "1.", "0.5"};
    std::vector<std::vector<QByteArray>> tokens = {
        {},  // Date: written for each line
        {"12", "-3", "+7", " 8", "8 ", "4.0", "4.5", "3000000000", "1e2", "", "x"},  // Station
        {"PERCH", "ROACH", "PERCHES", "PERCHES1", "\xC3\x84sche", "\xE4", "'R'", ""},  // Species
        {"ignored", "x"},  // feeds nothing
        {"G1", "G12", "G123", "", "\xC3\xA9"},  // Gear
        {"10", "-99", "40000", "2.5", "1e1", " 5 ", ""},  // Mesh
        {"1", "0.5", ".25", "5.", "1e-3", "-0", "1,5", "1.2.3", " 2.5", ""},  // Relative effort
        {"1", "2", "x", ""},  // Setting type
        {"1", "5", "0.999999999999", "70000", "1E3", ""},  // Number
        {"12.5", "500", "0.0001", "123456789012345678901234567890123456789012345678901234567890123456789.5",
         "abc", ""},  // Length
        {"0.1", "20", "-1", "x"},  // Weight
        {"F", "M", "FM", ""},  // Sex
        {"1", "9", ""},  // Gonadal stage
        {"2", "", "x"},  // Stratum
        {"1", "2", ""},  // Rank
        // Checked; "fal\u017Fe" is "false" to a comparison without case.
        {"True", "false", "TRUE", "fAlSe", " True", "False ", "yes", "1", "tru", "truee", "fal\xC5\xBF" "e", ""},
        {"3", "2.5", "x", ""},  // Twice, which the column calculates
    };
    for (const size_t c : {1, 5, 6, 8, 9, 10, 12, 13, 14})
        tokens[c].insert(tokens[c].end(), numbers.begin(), numbers.end());
    const char* const orders[] = {"MDY", "DMY", "YMD", "MYD", "DYM", "YDM"};
    // Day, month and year in the order, with the separator.
    const auto dateText = [&](int order, char separator, const QByteArray& d, const QByteArray& m,
                              const QByteArray& y) {
        QByteArray text;
        for (const char* part = orders[order]; *part; ++part) {
            if (!text.isEmpty())
                text += separator;
            text += *part == 'D' ? d : *part == 'M' ? m : y;
        }
        return text;
    };
    const auto pick = [](std::mt19937& random, const std::vector<QByteArray>& choice) {
        return choice[random() % choice.size()];
    };
    const std::vector<QByteArray> days = {"1", "07", "28", "29", "30", "31", "32", "0"};
    const std::vector<QByteArray> months = {"1", "02", "2", "4", "12", "13", "0"};
    const std::vector<QByteArray> years = {"1",    "0001", "7",    "07",   "99",   "100",   "1582",      "1600",
                                           "1900", "2000", "2023", "2024", "2100", "9999", "10000", "1234567890", "0"};
    const std::vector<QByteArray> oddDates = {"",          "x",         "3/28/2008/", " 3 / 28 / 2008 ", "3//2008",
                                              "3/28/2008x", "\xEF\xBC\x93/28/2008", "3/28", "3/28/2008/1"};
    const auto source = [&](int order, char separator) {
        std::mt19937 random(58 + order);
        QByteArray text;
        for (int line = 0; line < 600; ++line) {
            if (line % 97 == 0) {
                text += line % 2 ? "\n" : " \t \r\n";
                continue;
            }
            // Every token plain on a quarter of the lines, and on the others
            // all but one or two, so that the odd ones a field takes are
            // stored.
            const size_t none = tokens.size();
            const bool plainLine = random() % 4 == 0;
            const size_t oddColumns[] = {plainLine ? none : random() % tokens.size(),
                                         plainLine ? none : random() % 2 ? random() % tokens.size() : 0};
            const size_t width = random() % 10 == 0 ? random() % tokens.size() : tokens.size() + (random() % 5 == 0);
            for (size_t c = 0; c < width; ++c) {
                const bool odd = c == oddColumns[0] || c == oddColumns[1];
                if (c > 0)
                    text += '\t';
                if (c == 0 && !odd) {
                    text += dateText(order, separator, pick(random, {"1", "28", "09"}), pick(random, {"2", "12", "07"}),
                                     pick(random, {"2008", "1999"}));
                } else if (c == 0) {
                    const int kind = static_cast<int>(random() % 4);
                    text += kind == 0 ? pick(random, oddDates)
                                      : dateText(kind == 1 ? order : static_cast<int>(random() % 6),
                                                 kind == 1 ? separator : "/.- "[random() % 4], pick(random, days),
                                                 pick(random, months), pick(random, years));
                } else {
                    const std::vector<QByteArray>& choice = tokens[std::min(c, tokens.size() - 1)];
                    text += choice[odd ? random() % choice.size() : random() % 2];
                }
            }
            text += line % 5 == 0 ? "\r\n" : "\n";
        }
        return text;
    };
    // A Boolean field of the user's, and a stored field its column
    // calculates (the import converts its tokens but stores none).
    const auto addColumns = [](ImportFixture& f) {
        KIVBinaryDataSet& ds = *f.Data().GetDataset();
        ds.AddColumn(ds.FieldCount(), "Checked", ftBoolean, 0, false, false);
        ds.AddColumn(ds.FieldCount(), "Twice", ftFloat, 0, false, false);
        for (const QString& name : QStringList{"Checked", "Twice"}) {
            TColumnDefinition definition;
            definition.FieldName = name;
            definition.Caption = name;
            definition.Expression = name == "Twice" ? "Field('Length') * 2" : "";
            f.Data().NewColumn(definition);
        }
        f.Data().RefreshColumns();
        f.Data().ResolveColumnLinks();
    };
    ImportFixture direct;
    ImportFixture plain;
    addColumns(direct);
    addColumns(plain);
    const auto failures = [](const QString& log) {
        QStringList lines = QString(ReadAll(log)).split('\n');
        lines.removeIf([](const QString& l) { return !l.startsWith("Record "); });
        return lines;
    };
    for (int order = 0; order < 6; ++order) {
        const char separator = "/.-"[order % 3];
        SCOPED_TRACE(std::string(orders[order]) + separator);
        const QByteArray text = source(order, separator);
        const auto prepare = [&](ImportFixture& f) -> MxTextImportWizardProvider& {
            MxTextImportWizardProvider& p = f.Source(text, columns);
            p.SetDecimalSep('.');
            p.SetDateSep(QChar::fromLatin1(separator));
            p.SetDateFormat(order);
            p.GetFieldMap()[f.Data().FindColumnByCaption("Duration")->GetField() - 2].DefaultValue = "2.5";
            p.GetFieldMap()[f.Data().FindColumnByCaption("Duration")->GetField() - 2].Included = true;
            p.GetFieldMap()[f.Data().FindColumnByCaption("Sex")->GetField() - 2].Included = false;
            return p;
        };
        MxTextImportWizardProvider& pd = prepare(direct);
        MxTextImportWizardProvider& pp = prepare(plain);
        // Overwrite from record 3 of the table Replace all left writes over
        // every record but the first three and adds past the end; its
        // plain route writes record by record in place.
        for (const int mode : {int(TTableImport::Insert), int(TTableImport::Append), int(TTableImport::ReplaceAll),
                               int(TTableImport::Overwrite)}) {
            SCOPED_TRACE(mode);
            PrepareRun(pd, mode, 3);
            PrepareRun(pp, mode, 3);
            TextToTableImportHelper d(pd);
            const RouteCounts fast = RoutesTakenBy([&] { d.RunImport(false); });
            TextToTableImportHelper q(pp);
            q.SetRoutesOff(RouteBit(FastRoute::ImportDirectReading) | RouteBit(FastRoute::ImportOverwriteRewrite));
            const RouteCounts plainRoutes = RoutesTakenBy([&] { q.RunImport(false); });
            EXPECT_GT(fast[FastRoute::ImportDirectReading], 200);
            EXPECT_EQ(plainRoutes[FastRoute::ImportDirectReading], 0);
            if (mode == TTableImport::Overwrite) {
                EXPECT_GT(d.Counts().Replaced, 100);
                EXPECT_GT(d.Counts().Added, 0);
                EXPECT_GT(fast[FastRoute::ImportOverwriteRewrite], 200);
                EXPECT_EQ(plainRoutes[FastRoute::ImportOverwriteRewrite], 0);
            } else {
                EXPECT_GT(d.Counts().Added, 200);
            }
            EXPECT_GT(d.ErrorCount(), 200);
            EXPECT_EQ(d.Counts().Added, q.Counts().Added);
            EXPECT_EQ(d.Counts().Replaced, q.Counts().Replaced);
            EXPECT_EQ(d.Counts().EmptyLines, q.Counts().EmptyLines);
            EXPECT_EQ(d.ErrorCount(), q.ErrorCount());
            EXPECT_EQ(ReadAll(direct.Data().GetDataset()->FileName), ReadAll(plain.Data().GetDataset()->FileName));
            EXPECT_EQ(failures(direct.LogPath()), failures(plain.LogPath()));
        }
    }
}

// A merge finds each key through the table's keys gathered once, and one
// that writes over keys writes the table anew once; the look-up down the
// table for every line, and the writes in place, are their plain routes.  Generated
// tables and sources: keys the table holds more than once, keys it does not
// hold, keys out of order and repeated in the source, refused and empty
// lines, two key columns (Gear), one (Data by Station), and none (Data as
// it comes, where every line finds the first record).
TEST(TableImport, MergeThroughTheKeyIndexStoresWhatTheLookUpStores)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedImportClock clock;
    struct Case
    {
        const char* table;
        QStringList columns;
        bool stationKey;
    } cases[] = {
        {"Gear", {"Gear Id", "Mesh Id", "Gear name"}, false},
        {"Data", {"Station", "Length", "Species"}, true},
        {"Data", {"Station", "Length", "Species"}, false},
    };
    const auto failures = [](const QString& log) {
        QStringList lines = QString(ReadAll(log)).split('\n');
        lines.removeIf([](const QString& l) { return !l.startsWith("Record "); });
        return lines;
    };
    // Line r of a table (Table) or a source: a key of few values, so that
    // keys repeat, a source's also beyond the table's, and a value; one
    // source line in twelve refused, one in thirty empty.
    const auto text = [](std::mt19937& random, int lines, bool source) {
        QByteArray bytes;
        for (int r = 0; r < lines; ++r) {
            if (source && random() % 30 == 0) {
                bytes += "\n";
                continue;
            }
            const int spread = source ? 9 : 6;
            const QByteArray first = "G" + QByteArray::number(1 + random() % spread);
            QByteArray second = QByteArray::number(10 * (1 + random() % spread));
            if (source && random() % 12 == 0)
                second = random() % 2 ? "x" : "4.5";
            bytes += first + '\t' + second + '\t' + (source ? "new" : "old") + QByteArray::number(r) + '\n';
        }
        return bytes;
    };
    for (const Case& c : cases) {
        for (const int mode : {int(TTableImport::MergePreserveKeys), int(TTableImport::MergeOverwriteKeys)}) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(std::string(c.table) + (c.stationKey ? " by Station" : "") + ", mode " +
                             std::to_string(mode) + ", seed " + std::to_string(seed));
                std::mt19937 random(seed);
                const QByteArray table = text(random, 120, false);
                const QByteArray source = text(random, 150, true);
                ImportFixture fast;
                ImportFixture plain;
                const auto run = [&](ImportFixture& f, FastRoutesOff off, RouteCounts& taken) {
                    MxDBTable& t = *f.Table(c.table);
                    if (c.stationKey)
                        t.FindColumnByCaption("Station")->SetIsKey(true);
                    // The Data table's Station takes a number: the table's
                    // keys are the digits of the text's second column.
                    const auto numbers = [&](QByteArray bytes) {
                        return c.table == QLatin1String("Data") ? bytes.replace("\tG", "\t").replace("G", "") : bytes;
                    };
                    MxTextImportWizardProvider& p = f.Source(numbers(table), c.columns, &t);
                    PrepareRun(p, TTableImport::ReplaceAll, 0);
                    f.Run(p, false);
                    f.Source(numbers(source), c.columns, &t);
                    PrepareRun(p, mode, 0);
                    auto helper = std::make_unique<TextToTableImportHelper>(p);
                    helper->SetRoutesOff(off);
                    taken = RoutesTakenBy([&] { helper->RunImport(false); });
                    return helper;
                };
                RouteCounts fastRoutes, plainRoutes, inPlaceRoutes;
                const auto d = run(fast, kNoRouteOff, fastRoutes);
                // The index alone off takes the writes in place too: what
                // the one pass keeps aside only the index finds.
                const auto q = run(plain, RouteBit(FastRoute::ImportKeyIndex), plainRoutes);
                EXPECT_GT(fastRoutes[FastRoute::ImportKeyIndex], 100);
                EXPECT_EQ(plainRoutes[FastRoute::ImportKeyIndex], 0);
                EXPECT_EQ(fastRoutes[FastRoute::ImportMergeRewrite] > 100, mode == TTableImport::MergeOverwriteKeys);
                EXPECT_EQ(plainRoutes[FastRoute::ImportMergeRewrite], 0);
                EXPECT_GT(d->ErrorCount(), 0);
                // Without a key every line finds the first record.
                const bool keyed = c.stationKey || c.table == QLatin1String("Gear");
                if (mode == TTableImport::MergePreserveKeys) {
                    EXPECT_GT(d->Counts().KeptKeys, 0);
                } else {
                    EXPECT_GT(d->Counts().Replaced, 0);
                }
                if (keyed) {
                    EXPECT_GT(d->Counts().Added, 0);
                }
                EXPECT_EQ(d->Counts().Added, q->Counts().Added);
                EXPECT_EQ(d->Counts().Replaced, q->Counts().Replaced);
                EXPECT_EQ(d->Counts().KeptKeys, q->Counts().KeptKeys);
                EXPECT_EQ(d->Counts().EmptyLines, q->Counts().EmptyLines);
                EXPECT_EQ(d->ErrorCount(), q->ErrorCount());
                EXPECT_EQ(ReadAll(fast.Table(c.table)->GetDataset()->FileName),
                          ReadAll(plain.Table(c.table)->GetDataset()->FileName));
                EXPECT_EQ(failures(fast.LogPath()), failures(plain.LogPath()));
                // The index with the writes in place: a difference above
                // that this one shares lies in the one pass.
                ImportFixture inPlace;
                run(inPlace, RouteBit(FastRoute::ImportMergeRewrite), inPlaceRoutes);
                EXPECT_GT(inPlaceRoutes[FastRoute::ImportKeyIndex], 100);
                EXPECT_EQ(inPlaceRoutes[FastRoute::ImportMergeRewrite], 0);
                EXPECT_EQ(ReadAll(inPlace.Table(c.table)->GetDataset()->FileName),
                          ReadAll(plain.Table(c.table)->GetDataset()->FileName));
            }
        }
    }
}
