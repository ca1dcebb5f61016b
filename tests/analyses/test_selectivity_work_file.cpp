// The work file of the gear-selectivity program, written from the
// selectivity survey of ExportFixture.h.  The golden files under
// tests/data/exports were written by hand; the statistics in them come from
// R:
//   x <- rep(c(20, 21, 22), c(3, 5, 2)); mean(x); sd(x)   # 20.9, 0.7378648
//   y <- rep(c(21, 22, 23), c(1, 4, 3)); mean(y); sd(y)   # 22.25, 0.7071068
//   mean(c(90, 101, 90, 101, 90, 101, 90, 101, 90, 101))  # 95.5

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "analyses/ISelProbFile.h"
#include "analyses/SelectivityWorkFile.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ActionTarget.h"
#include "tests/analyses/ExportFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

// A length analysis that may have a selectivity file connected.
class TFakeSelectivityAnalysis : public MxCatchAnalysis, public ISelProbFile
{
public:
    using MxCatchAnalysis::MxCatchAnalysis;
    // The connection is only a stored path: the fake opens nothing, so the name the cases use
    // needs no file behind it.
    QString GetSelectivityFile() const override { return m_file; }
    void SetSelectivityFile(const QString& path) override { m_file = path; }

private:
    // Empty until a case sets it. Cases that leave it alone count as unconnected and so reach the
    // later checks they are about.
    QString m_file;
};

// Absolute path of the file which the command itself names relative to the current folder. Tests
// look it up through their own temporary folder and so do not depend on what is current.
QString WorkFilePath(const QTemporaryDir& dir)
{
    return QDir(dir.path()).filePath(QStringLiteral("workfile.tbe"));
}

// The command refused with the one error box Message: no work file in the
// current folder, nothing started.
void ExpectRefused(const MxCatchAnalysis& analysis, const QString& message)
{
    // Declared before the scoped current folder and so destroyed after it: the directory is
    // removed only once that guard has ended.
    QTemporaryDir folder;
    ScopedCurrentFolder current(folder.path());
    RecordedStarts starts;
    // This helper runs once per case, and the texts below are joined over all recorded boxes, so a
    // box left from an earlier case would spoil the comparison.
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    ExportSelectivityWorkFile(analysis, -1);
    // Joining with '|' checks the number of boxes as well: a second message would lengthen the
    // text, and no message would leave it empty.
    EXPECT_EQ(Messages().askedTexts().join('|').toStdString(), message.toStdString());
    // value(0) gives a default entry when no box was shown, so the check fails in an ordinary way
    // where indexing an empty list would stop the run.
    EXPECT_EQ(Messages().asked().value(0).kind, MsgKind::Error);
    EXPECT_EQ(Messages().asked().value(0).buttons, MsgButtons::Ok);
    EXPECT_FALSE(QFile::exists(WorkFilePath(folder)));
    EXPECT_TRUE(starts.programs.isEmpty());
}

}  // namespace

TEST(SelectivityWorkFile, TheSurveyGivesTheGoldenFileAndStartsTrabexOnIt)
{
    // Each locale has a golden file of its own, since the decimal separator in the numbers follows
    // the locale.
    const struct
    {
        const char* locale;
        const char* golden;
    } cases[] = {{"en_US", "workfile.tbe"}, {"de_DE", "workfile_comma.tbe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ExportSurveyFixture f(QString::fromLatin1(c.locale));
        f.AddSelectivitySurvey();
        f.SelectivityAnalysis()->RunAnalysis();
        QTemporaryDir folder;
        ScopedCurrentFolder current(folder.path());
        // Has to exist before the command runs, because it collects the program, its arguments and
        // the file's content at the moment of the start.
        RecordedStarts starts;

        RunPageListEntry(*f.analysis, CommandId::TrabexExportList, QStringLiteral("Total"));

        EXPECT_EQ(ReadAll(WorkFilePath(folder)), GoldenExport(c.golden));
        // An assertion, not an expectation: the lines below index entry 0 of the recorded lists.
        ASSERT_EQ(starts.programs.size(), 1);
        EXPECT_EQ(starts.programs[0], QCoreApplication::applicationDirPath() + QStringLiteral("/trabex"));
        // The argument is the bare file name, which resolves only against the folder the file was
        // written to.
        EXPECT_EQ(starts.argumentLists[0], QStringList{QStringLiteral("workfile.tbe")});
        // Trabex reads the file as soon as it starts: it is complete by then.
        EXPECT_EQ(starts.fileAtStart[0], GoldenExport(c.golden));
    }
}

TEST(SelectivityWorkFile, APageWritesOnlyItsOwnCatches)
{
    // Pages by station; page 1 is station 2: mesh 50 21 x3, 22 x2 (weights
    // 101 90 101 90 101), mesh 60 22 x2, 23 x3.  R: mean(c(21,21,21,22,22))
    // 21.4, sd 0.5477226; mean(c(22,22,23,23,23)) 22.6, sd 0.5477226;
    // mean(c(101,90,101,90,101)) 96.6.
    ExportSurveyFixture f;
    f.AddSelectivitySurvey();
    MxCatchAnalysis* a = f.SelectivityAnalysis();
    // Grouping the pages comes before the run, which sorts the records into pages. The assertion
    // after it ties page index 1 to station 2, on which the numbers worked above depend.
    a->Axis(2)->SetGroupField(f.Field("Station"));
    a->RunAnalysis();
    ASSERT_EQ(f.IndexOf(2, QStringLiteral("2")), 1);
    const QString text = SelectivityWorkFileText(*a, 1, LocaleSettings::current());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[9], "10.000");
    // Five fish of mesh 50: mean (3*21 + 2*22)/5 = 21.4, standard deviation sqrt(1.2/4) = 0.548
    // with divisor n - 1, and last the mean weight 483/5 = 96.6.
    EXPECT_EQ(lines[12], "5.000\t21.400\t0.548\t1.000\t1.000\t96.600");
    EXPECT_EQ(lines[13], "5.000\t22.600\t0.548\t1.000\t1.000\t0.000");
    // Class key, then the count in mesh 50 and in mesh 60. Class 20 has no fish at station 2 but
    // keeps its line with zeros: the classes are those of the whole analysis, not of the page.
    EXPECT_EQ(lines.mid(14).join(QLatin1Char('|')),
              "20\t0.000\t0.000|21\t3.000\t0.000|22\t2.000\t2.000|23\t0.000\t3.000|");
}

TEST(SelectivityWorkFile, TheFirstFailingCheckAloneIsShownAndNothingIsWrittenOrStarted)
{
    const QString connected = QStringLiteral("Selectivity file already connected! Estimation not possible.");
    const QString byLength = QStringLiteral("Rows must be grouped by length.");
    const QString byMesh = QStringLiteral("Columns must be grouped byMesh");
    const QString noCatches = QStringLiteral("No page variable with 'Number of individuals'.");
    const struct
    {
        const char* name;
        // Applied after the run, so the refusal has to come from the settings as they stand when
        // the command is given.
        std::function<void(TFakeSelectivityAnalysis&, ExportSurveyFixture&)> spoil;
        QString message;
    } cases[] = {
        {"selectivity file connected",
         [](TFakeSelectivityAnalysis& a, ExportSurveyFixture&) { a.SetSelectivityFile("S_1.sel"); },
         connected},
        {"connected and rows not by length",
         [](TFakeSelectivityAnalysis& a, ExportSurveyFixture& f) {
             // Two faults at once: the expected text is that of the connection, which shows that
             // it is checked before the rows.
             a.SetSelectivityFile("S_1.sel");
             a.Axis(0)->SetGroupField(f.Field("Species"));
         },
         connected},
        {"rows by species",
         [](TFakeSelectivityAnalysis& a, ExportSurveyFixture& f) { a.Axis(0)->SetGroupField(f.Field("Species")); },
         byLength},
        {"rows not grouped",
         [](TFakeSelectivityAnalysis& a, ExportSurveyFixture&) { a.Axis(0)->SetGroupField(-1); },
         byLength},
        {"columns by station, a field before Mesh",
         [](TFakeSelectivityAnalysis& a, ExportSurveyFixture& f) { a.Axis(1)->SetGroupField(f.Field("Station")); },
         byMesh},
        {"columns by sample",
         [](TFakeSelectivityAnalysis& a, ExportSurveyFixture&) { a.Axis(1)->SetGroupField(0); },
         byMesh},
        {"no number of individuals on the pages",
         [](TFakeSelectivityAnalysis& a, ExportSurveyFixture&) { a.Axis(2)->Variable(0)->Free(); },
         noCatches},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSurveyFixture f;
        f.AddSelectivitySurvey();
        // The fake type is needed because the first two cases call SetSelectivityFile. With
        // columns by mesh the analysis starts out acceptable, and the spoiling step alone causes
        // the refusal.
        auto* a = f.LengthAnalysis<TFakeSelectivityAnalysis>(1);
        a->Axis(1)->SetGroupField(f.Field("Mesh"));
        a->RunAnalysis();
        c.spoil(*a, f);
        ExpectRefused(*a, c.message);
    }

    // ">=": columns by a field numbered after Mesh pass the check.
    ExportSurveyFixture f;
    MxCatchAnalysis* a = f.LengthAnalysis(1);
    a->Axis(1)->SetGroupField(f.Field("Sex"));
    // Guards the premise: if Sex were numbered before Mesh, this would be a refused case like that
    // of Station.
    ASSERT_GT(f.Field("Sex"), f.Field("Mesh"));
    EXPECT_EQ(CheckSelectivityWorkFile(*a), std::nullopt);
}

TEST(SelectivityWorkFile, RowsMustBeFixedLengthIntervals)
{
    const QString refused = QStringLiteral("Rows must be grouped by fixed length intervals.");
    const struct
    {
        const char* name;
        // Changes one property of the row axis and leaves the rest as the fixture set it, so a
        // refusal can be traced to that property.
        std::function<void(MxAxisInfo&)> set;
        bool passes;
    } cases[] = {
        {"IntervalKind 0", [](MxAxisInfo& rows) { rows.SetIntervalKind(MxIntervalKind::None); }, false},
        {"IntervalKind 2", [](MxAxisInfo& rows) { rows.SetIntervalKind(MxIntervalKind::User); }, false},
        {"IntervalPower 1", [](MxAxisInfo& rows) { rows.SetIntervalPower(1); }, false},
        {"LnBins", [](MxAxisInfo& rows) { rows.SetLnBins(true); }, false},
        {"FixedInterval 0", [](MxAxisInfo& rows) { rows.SetFixedInterval(0); }, false},
        {"FixedInterval 1", [](MxAxisInfo& rows) { rows.SetFixedInterval(1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSurveyFixture f;
        MxCatchAnalysis* a = f.LengthAnalysis(1);
        // Columns by mesh satisfy the column check, leaving the rows as the only ground for
        // refusal.
        a->Axis(1)->SetGroupField(f.Field("Mesh"));
        c.set(*a->Axis(0));
        if (c.passes) {
            EXPECT_EQ(CheckSelectivityWorkFile(*a), std::nullopt);
            // The accepted case stops here, as giving the command would go on to write a file and
            // start the program.
            continue;
        }
        EXPECT_EQ(CheckSelectivityWorkFile(*a), refused);
        // The same text must come through the command. The analysis has not been run, so the
        // refusal needs no results.
        ExpectRefused(*a, refused);
    }
}

TEST(SelectivityWorkFile, GearLabelsGiveTrabexTheMeshSize)
{
    // The Gear table's column with node id 6 is "Mesh size": a recorded
    // gear gives its size (47.5, not the key's 45); without a record the
    // mesh part of the key.
    ExportSurveyFixture f;
    AppendRecord(*f.Table(QStringLiteral("Gear")), {"GN", "45", "Gillnet", "45 mm", "47.5"});
    MxCatchAnalysis* a = f.LengthAnalysis(1);
    ASSERT_EQ(f.Table(QStringLiteral("Gear"))->GetColumnById(6)->GetCaption(), "Mesh size");
    // The last two keys have no comma and no gear record: the whole key is returned, even when it
    // is no number, as with "G1".
    const struct
    {
        const char* key;
        const char* label;
    } cases[] = {{"GN,45", "47.5"}, {"G1,50", "50"}, {"60", "60"}, {"G1", "G1"}};
    for (const auto& c : cases)
        EXPECT_EQ(SelectivityGearLabel(*a, QString::fromLatin1(c.key)).toStdString(), c.label) << c.key;
}

TEST(SelectivityWorkFile, CatchLinesCarryTheClassKeyWhateverTheLabel)
{
    ExportSurveyFixture f;
    f.AddSelectivitySurvey();
    MxCatchAnalysis* a = f.SelectivityAnalysis();
    // These two settings make the label of a row differ from its key. The assertion after the run
    // confirms it; with equal texts the test would prove nothing.
    a->Axis(0)->SetNameByLowInt(false);
    a->Axis(0)->SetShowCode(true);
    a->RunAnalysis();
    ASSERT_NE(a->Axis(0)->GroupLabel(QStringLiteral("20")), QStringLiteral("20"));
    const QStringList lines =
        SelectivityWorkFileText(*a, -1, LocaleSettings::current()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 19);
    // Page -1 takes all pages together: the three fish of class 20 appear here, while page 1 of
    // the station test has none.
    EXPECT_EQ(lines[14], "20\t3.000\t0.000");
    EXPECT_EQ(lines[17], "23\t0.000\t3.000");
}

TEST(SelectivityWorkFile, AFailedWriteKeepsTheOldFileAndStartsNothing)
{
    ExportSurveyFixture f;
    f.AddSelectivitySurvey();
    f.SelectivityAnalysis()->RunAnalysis();
    QTemporaryDir folder;
    ScopedCurrentFolder current(folder.path());
    const QByteArray old("an earlier work file\r\n");
    // Written before the limit applies, since its 22 bytes are themselves more than the 16 allowed
    // later.
    WriteText(WorkFilePath(folder), old);
    RecordedStarts starts;
    Messages().expect(MsgAnswer::Ok);
    {
        // A full disk: writes past 16 bytes fail.
        ScopedFileSizeLimit limit(16);
        ExportSelectivityWorkFile(*f.analysis, -1);
    }
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Error);
    // Only the path and the colon are compared; the reason that follows is left open.
    EXPECT_TRUE(Messages().asked()[0].text.startsWith(WorkFilePath(folder) + QStringLiteral(": ")))
        << Messages().asked()[0].text.toStdString();
    // The old bytes survive only if the new text is not written straight over them. The folder
    // listing below adds that no partial or temporary file stays behind.
    EXPECT_EQ(ReadAll(WorkFilePath(folder)), old);
    EXPECT_TRUE(starts.programs.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("workfile.tbe")});
}
