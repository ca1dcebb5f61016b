// The FiSAT length-frequency file, written from the FiSAT survey of
// ExportFixture.h and from tables changed by hand after its run.  The
// golden files under tests/data/exports were written by hand:
//   January: 22 x3, 24 x5, 26 none, 28 x2, mean date 15 Jan 2004;
//   February: 24 x1, 26 x4, 28 x6, 30 x2, mean date 14 Feb 2004;
//   First 22, Last 30, W 2: midpoints 23 and 31, January starts at 23,
//   February at 25.

#include <cmath>
#include <limits>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "analyses/FisatExport.h"
#include "analyses/ui/FisatFrame.h"
#include "core/nodes/ActionTarget.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "tests/analyses/ExportFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestPictures.h"

namespace {

// The adjoining literals join with nothing between them, so the space before each break is part of
// the expected question. The tests compare the whole text, character by character.
const QString kNotByDate = QStringLiteral(
    "Columns are not grouped by date intervals. A mean date of observation will be assigned to "
    "each column group if found. Press [Yes] if you want to continue.");
const QString kTooManyLengths = QStringLiteral(
    "The number of length groups is bigger than 50 (The FiSAT I limit). Press [Yes] if you want "
    "to use the first 50 length groups only ?");

// The option page answered without a window: the chosen options, or
// Cancel; records what it was shown.
class ScriptedFisatOptions
{
public:
    // The installed function keeps a pointer to this object, so the object must outlive every
    // export of its test and must not be copied or moved. The destructor puts an empty function
    // back, which keeps a later test from calling into a dead object.
    ScriptedFisatOptions()
    {
        SetFisatOptionsDialog([this](MxCatchAnalysis&, TFisatInfo& info, MxAxisInfo& pages) {
            // Counted before the answer is looked at, so a cancelled page counts as shown too, and
            // a count of 0 proves that the export stopped before the page.
            ++shown;
            if (!accept)
                return false;
            info.TotalOnly = totalOnly;
            // The script names the variable by its position on the pages axis, while the export is
            // told the variable's id. The axis must have a variable at that position, because the
            // result is used unchecked.
            info.VariableId = pages.Variable(variable)->GetId();
            return true;
        });
    }
    ~ScriptedFisatOptions() { SetFisatOptionsDialog({}); }

    // By default the page is confirmed with all groups and the first pages variable. A test
    // changes these after construction and before the export, since they are read only when the
    // page is asked for.
    bool accept = true;
    bool totalOnly = false;
    int variable = 0;
    int shown = 0;
};

// The FiSAT survey run, in a temporary folder for the file.
class FisatRun
{
public:
    explicit FisatRun(const QString& locale = QStringLiteral("en_US")) : f(locale)
    {
        // The records must be there before the run, because the run fills the group table from
        // them. Tests that change table cells do so after this constructor, and the export then
        // works on the changed table without a new run.
        f.AddFisatSurvey();
        f.FisatAnalysis()->RunAnalysis();
    }
    MxCatchAnalysis& Analysis() { return *f.analysis; }
    MxGroupTable& Table() { return f.GroupTable(); }
    QString Path(const char* name = "FiSAT1.lfq") const
    {
        return QDir(folder.path()).filePath(QString::fromLatin1(name));
    }
    // Exports page -1 into Path(); the save dialog is answered with it.
    QByteArray Export()
    {
        // The answer to the save dialog is queued first, since the export asks for it while it
        // runs. Any other question a test expects must also be queued before this call. The return
        // value is the file read back, not what the export reports.
        Messages().expectSaveFile(Path());
        ExportFiSATFile(Analysis(), -1);
        return ReadAll(Path());
    }
    QStringList Lines()
    {
        // Each line of the file ends with CR LF, so the split leaves one empty string after the
        // last line. That is the "+ 1" in the line counts of the tests. Each call exports again
        // and so uses up another save dialog.
        return QString::fromLatin1(Export()).split(QStringLiteral("\r\n"));
    }
    // The key under which the table holds the number of fish. The tests write their own catches
    // under it, so it has to match the first pages variable that the scripted options choose.
    MxVarId Catches() const { return ExportKey(vkIndividuals, msSum); }

    ExportSurveyFixture f;
    QTemporaryDir folder;
};

// Lengths from..to by step as row classes with page-total catches, and
// columns each with a positive catch at its own lengths and a mean date
// (day number of 1 March 2004): the table as a run over such data fills it.
void FillLengths(FisatRun& run, int from, int to, int step,
                 const std::vector<std::pair<int, int>>& columnRanges)
{
    // The rows are made before the columns, so that each length of a column finds its class below.
    // A range must therefore start on the step grid and stay within from..to; a length without a
    // class would give no valid row. In the cell calls, -1 stands for the total along that axis.
    MxGroupTable& t = run.Table();
    t.Reset();
    for (int length = from; length <= to; length += step)
        t.GroupIndex(0, QString::number(length), true, true, false);
    const MxVarId no = run.Catches();
    const double march = DateToDayNumber(EncodeDate(2004, 3, 1));
    for (size_t c = 0; c < columnRanges.size(); ++c) {
        // The column keys start at "3" and follow the order of the ranges, so three ranges become
        // the columns "3", "4" and "5".
        const int col = t.GroupIndex(1, QString::number(c + 3), true, true, false);
        double total = 0;
        for (int length = columnRanges[c].first; length <= columnRanges[c].second; length += step) {
            const int row = t.FindGroup(0, QString::number(length), 0, false);
            t.SetCellValue(2, col, row, -1, no, 1);
            // The row total grows by 1 for each column that covers the length. With the ranges
            // 110..130 and 120..140, length 110 ends at 1 and length 120 at 2.
            t.SetCellValue(2, -1, row, -1, no, t.CellValue(2, -1, row, -1, no) + 1);
            total += 1;
        }
        // The column total is the number of its lengths, for example 3 for 20..24 by 2. It has to
        // be set by hand like the mean date below, because no run follows that would work them
        // out.
        t.SetCellValue(2, col, -1, -1, no, total);
        t.SetCellValue(0, col, -1, -1, FisatMeanDateVarId(), march);
    }
}

}  // namespace

TEST(FisatExport, TheSurveyGivesTheGoldenFileAfterThePageAndTheSaveDialog)
{
    const struct
    {
        const char* locale;
        const char* golden;
    } cases[] = {{"en_US", "fisat.lfq"}, {"de_DE", "fisat_comma.lfq"}};
    InstallNodeWidgets();
    // This test goes through the real option page, so it installs that page instead of a scripted
    // one. The hook outlives the test body unless it is emptied, which the last statement does.
    InstallFisatOptionPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        FisatRun run(QString::fromLatin1(c.locale));
        Messages().clearAsked();
        // The dialog is confirmed as it opens, so the golden files also pin down the default
        // choices of the page. The two expectations are queued in the order in which the command
        // asks: first the page, then the file name.
        Messages().expectDialog([](QDialog& dialog) {
            static_cast<TKIVPropFrame&>(dialog).ApplyAndClose();
            return dialog.result();
        });
        Messages().expectSaveFile(run.Path());
        RunPageListEntry(run.Analysis(), CommandId::FisatExportList, QStringLiteral("Total"));
        // Both sides become std::string so that a failure prints readable text. The comparison
        // still covers every byte, line ends included.
        EXPECT_EQ(ReadAll(run.Path()).toStdString(), GoldenExport(c.golden).toStdString());
        // Columns by month: no question; no box at all.
        EXPECT_TRUE(Messages().asked().isEmpty());
        ASSERT_EQ(Messages().prompts().size(), 1);
        EXPECT_EQ(Messages().prompts()[0].title, QStringLiteral("Save as FiSAT file"));
        EXPECT_EQ(Messages().prompts()[0].name, QStringLiteral("FiSAT1.lfq"));
        EXPECT_EQ(Messages().prompts()[0].defaultExt, QStringLiteral("lfq"));
    }
    SetFisatOptionsDialog({});
}

TEST(FisatExport, TheTotalColumnIsOneSample)
{
    // Every record's date: 3 on 15 January, 4 on 14 February (by records),
    // mean 15 January + 4 x 30 / 7 = 15 January + 17.1 days: 1 February.
    FisatRun run;
    ScriptedFisatOptions options;
    options.totalOnly = true;
    // The catches are the sums of both months by length: 22 has 3, 24 has 5 + 1 = 6, 26 has 4, 28
    // has 2 + 6 = 8 and 30 has 2. The head of the sample reads 5 classes from midpoint 23, then
    // month 2, day 1, year 4. The 1 that ends the first line is the number of samples.
    EXPECT_EQ(run.Lines().join(QLatin1Char('|')).toStdString(),
              "\"0123\" \"Imported from Morvex 2\" \"CENTIMETER\" 1|2 23.00 31.00|"
              "5 23.00 2 1 4|3.00|6.00|4.00|8.00|2.00|");
}

TEST(FisatExport, MoreThanFiftyLengthsAreCutWhenTheUserAgrees)
{
    // Lengths 20..140 by 2: (140 - 20 + 1) / 2 = 60.5 classes.  Yes keeps
    // 20..118; the third column, positive only at 120..140, is no sample.
    for (const bool agree : {true, false}) {
        SCOPED_TRACE(agree);
        FisatRun run;
        ScriptedFisatOptions options;
        // The steps give 61 classes, and the first 50 end at 20 + 49 x 2 = 118. The third column
        // has a positive total but no catch up to 118, so it shows that samples are chosen after
        // the cut.
        FillLengths(run, 20, 140, 2, {{20, 24}, {110, 130}, {120, 140}});
        Messages().clearAsked();
        Messages().expect(agree ? MsgAnswer::Yes : MsgAnswer::No);
        // With No the export ends before the save dialog, so there is neither a prompt nor a file
        // to read, and the checks on the lines are skipped.
        if (!agree) {
            ExportFiSATFile(run.Analysis(), -1);
            EXPECT_TRUE(Messages().prompts().isEmpty());
            EXPECT_FALSE(QFile::exists(run.Path()));
            EXPECT_EQ(Messages().askedTexts().join('|'), kTooManyLengths);
            continue;
        }
        const QStringList lines = run.Lines();
        EXPECT_EQ(Messages().askedTexts().join('|'), kTooManyLengths);
        EXPECT_EQ(Messages().asked().value(0).buttons, MsgButtons::YesNo);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], "\"0123\" \"Imported from Morvex 2\" \"CENTIMETER\" 2");
        // Midpoints of the first and last kept class: 20 + 1 and 118 + 1, with the class width 2
        // in front.
        EXPECT_EQ(lines[1], "2 21.00 119.00");
        EXPECT_EQ(lines[2], "3 21.00 3 1 4");
        // Column 2 is positive from 110 to 130: written from 110 to 118.
        EXPECT_EQ(lines[6], "5 111.00 3 1 4");
        EXPECT_EQ(lines.size(), 2 + 4 + 6 + 1);
    }
}

TEST(FisatExport, OnlyColumnsWithAPositiveCatchAreSamples)
{
    // January's catch made negative: neither written nor counted.
    FisatRun run;
    ScriptedFisatOptions options;
    MxGroupTable& t = run.Table();
    // Only January's column total is changed, from 10 to -10; its cells keep their positive
    // catches. So it is the total that decides whether a column is a sample.
    t.SetCellValue(2, run.f.IndexOf(1, "1"), -1, -1, run.Catches(), -10);
    const QStringList lines = run.Lines();
    EXPECT_EQ(lines[0], "\"0123\" \"Imported from Morvex 2\" \"CENTIMETER\" 1");
    // February begins at class 24, its first with a catch, hence midpoint 25, and runs over 4
    // classes to 30. The date is month 2, day 14, year 4.
    EXPECT_EQ(lines[2], "4 25.00 2 14 4");
    EXPECT_EQ(lines.size(), 2 + 5 + 1);
}

TEST(FisatExport, RefusalsBeforeTheSaveDialogLeaveNoFile)
{
    const QString noDate = QStringLiteral("No mean date of observation found for column 'February'.");
    const QString nothing =
        QStringLiteral("Nothing to export: no column has a positive value of the page variable.");
    const struct
    {
        const char* name;
        std::function<void(FisatRun&)> spoil;
        QString message;
        MsgKind kind;
    } cases[] = {
        {"a column without a mean date",
         [](FisatRun& run) {
             // NaN is how the table holds a missing value. The column is found by its key "2",
             // while the message names it by its caption, February.
             run.Table().SetCellValue(0, run.f.IndexOf(1, "2"), -1, -1, FisatMeanDateVarId(),
                                      std::numeric_limits<double>::quiet_NaN());
         },
         noDate, MsgKind::Error},
        {"no positive column",
         [](FisatRun& run) {
             // Both months have to be set to 0, since one column left positive would still make a
             // file. Zero counts as not positive.
             for (const char* month : {"1", "2"})
                 run.Table().SetCellValue(2, run.f.IndexOf(1, month), -1, -1, run.Catches(), 0);
         },
         nothing, MsgKind::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FisatRun run;
        ScriptedFisatOptions options;
        c.spoil(run);
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        ExportFiSATFile(run.Analysis(), -1);
        EXPECT_EQ(Messages().askedTexts().join('|'), c.message);
        EXPECT_EQ(Messages().asked().value(0).kind, c.kind);
        EXPECT_TRUE(Messages().prompts().isEmpty());
        // The whole folder is checked and not just the expected name, so a file left under another
        // name would fail the test as well.
        EXPECT_TRUE(QDir(run.folder.path()).isEmpty());
    }
}

TEST(FisatExport, ChecksAndTheDateQuestionComeBeforeTheOptionPage)
{
    const struct
    {
        const char* name;
        // Each change is made to the analysis after its run and without a new one, so the export
        // has to look at the present settings of the axes and cannot rely on the table that the
        // run left.
        std::function<void(MxCatchAnalysis&, ExportSurveyFixture&)> spoil;
        QStringList asked;
        QList<MsgAnswer> answers;
    } cases[] = {
        {"rows by species",
         [](MxCatchAnalysis& a, ExportSurveyFixture& f) { a.Axis(0)->SetGroupField(f.Field("Species")); },
         {"Rows must be grouped by length."}, {MsgAnswer::Ok}},
        {"rows not in fixed intervals",
         [](MxCatchAnalysis& a, ExportSurveyFixture&) { a.Axis(0)->SetIntervalKind(MxIntervalKind::None); },
         {"Rows must be grouped by fixed length intervals."}, {MsgAnswer::Ok}},
        {"columns not grouped",
         [](MxCatchAnalysis& a, ExportSurveyFixture&) { a.Axis(1)->SetGroupField(-1); },
         {"Columns must be grouped."}, {MsgAnswer::Ok}},
        {"columns by station, No",
         [](MxCatchAnalysis& a, ExportSurveyFixture& f) { a.Axis(1)->SetGroupField(f.Field("Station")); },
         {kNotByDate}, {MsgAnswer::No}},
        {"columns by station, Yes, no mean date on the rows",
         [](MxCatchAnalysis& a, ExportSurveyFixture& f) {
             a.Axis(1)->SetGroupField(f.Field("Station"));
             // The table is emptied together with freeing the rows variable, so that no mean date
             // from the earlier run is left for the export to find. Answering Yes only passes the
             // first question; the missing date still ends the export.
             a.Axis(0)->Variable(0)->Free();
             a.GetGroupTable()->Reset();
         },
         {kNotByDate, "No Row variable with 'Mean date per record'."}, {MsgAnswer::Yes, MsgAnswer::Ok}},
        {"no pages variable",
         [](MxCatchAnalysis& a, ExportSurveyFixture&) { a.Axis(2)->Variable(0)->Free(); },
         {"Z axis must contain at least one variable on export."}, {MsgAnswer::Ok}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FisatRun run;
        ScriptedFisatOptions options;
        c.spoil(run.Analysis(), run.f);
        Messages().clearAsked();
        // Answers are used up in the order in which the questions come. The case of stations with
        // Yes needs two: one for the question on dates and one for the message after it.
        for (MsgAnswer answer : c.answers)
            Messages().expect(answer);
        ExportFiSATFile(run.Analysis(), -1);
        EXPECT_EQ(Messages().askedTexts().join('|').toStdString(), c.asked.join('|').toStdString());
        EXPECT_EQ(options.shown, 0);
        EXPECT_TRUE(Messages().prompts().isEmpty());
    }
}

TEST(FisatExport, CancelOnThePageOrInTheSaveDialogEndsSilently)
{
    {
        // The block ends before the second run is made, so the first options object has emptied
        // the hook by the time the next one installs its own.
        FisatRun run;
        ScriptedFisatOptions options;
        options.accept = false;
        ExportFiSATFile(run.Analysis(), -1);
        EXPECT_EQ(options.shown, 1);
        EXPECT_TRUE(Messages().prompts().isEmpty());
    }
    FisatRun run;
    ScriptedFisatOptions options;
    Messages().expectSaveFile(std::nullopt);
    ExportFiSATFile(run.Analysis(), -1);
    EXPECT_TRUE(Messages().asked().isEmpty());
    EXPECT_TRUE(QDir(run.folder.path()).isEmpty());
}

TEST(FisatExport, TitleAndUnitWord)
{
    const struct
    {
        const char* unit;
        const char* word;
    } words[] = {{"cm", "CENTIMETER"}, {"mm", "MILLIMETER"}, {"in", ""}, {"CM", ""}};
    // The unit must match exactly, in lower case: "CM" gets an empty word just as a unit without a
    // word of its own does.
    for (const auto& w : words)
        EXPECT_EQ(FiSATUnitWord(QString::fromLatin1(w.unit)).toStdString(), w.word) << w.unit;

    // A species shown by a 60-character name: its first 50 characters, one
    // byte each ('?' for a character outside Latin-1); the unit "in" an
    // empty quoted word.
    const QString name =
        QStringLiteral("Abcd\u00e9fghij klmnopqrst uvwxyzabcd efghijklmn opq\u03a9stuvwx yzabcdefghij");
    FisatRun run;
    // The other tests see the code 0123 as the title because the species has no name there. With
    // this record the name takes its place, and the new run below brings the name and the unit
    // into the result.
    AppendRecord(*run.f.Table(QStringLiteral("Species")), {"0123", name.left(60)});
    run.f.data->FindColumnByCaption(QStringLiteral("Length"))->SetUnitName(QStringLiteral("in"));
    run.Analysis().RunAnalysis();
    ScriptedFisatOptions options;
    // The literal is split after \xe9 because f is a hexadecimal digit and would be read as part
    // of the escape. The character outside Latin-1 is the 48th, so its '?' falls inside the 50
    // that are kept.
    const QByteArray title = QByteArray("Abcd\xe9" "fghij klmnopqrst uvwxyzabcd efghijklmn opq?st");
    ASSERT_EQ(title.size(), 50);
    EXPECT_EQ(run.Export().split('\r').value(0).toStdString(),
              ('"' + title + "\" \"Imported from Morvex 2\" \"\" 2").toStdString());
}

TEST(FisatExport, AFailedWriteKeepsTheOldFile)
{
    FisatRun run;
    ScriptedFisatOptions options;
    const QByteArray old("an earlier FiSAT file\r\n");
    WriteText(run.Path(), old);
    Messages().expect(MsgAnswer::Yes);  // write over the existing file
    Messages().expect(MsgAnswer::Ok);
    {
        // The limit of 16 bytes is less than the first line needs, so the write has to fail. It
        // holds only inside the block, so the checks after it run without it.
        ScopedFileSizeLimit limit(16);
        run.Export();
    }
    ASSERT_EQ(Messages().asked().size(), 2);
    EXPECT_EQ(Messages().asked()[1].kind, MsgKind::Error);
    EXPECT_TRUE(Messages().asked()[1].text.startsWith(run.Path() + QStringLiteral(": ")));
    // The old content can survive only if the export does not empty the existing file before the
    // new one is completely written.
    EXPECT_EQ(ReadAll(run.Path()), old);
}

TEST(FisatOptionPage, ShowsTheChoicesAndStoresThemOnOk)
{
    InstallNodeWidgets();
    FisatRun run;
    MxAxisInfo& pages = *run.Analysis().Axis(2);
    pages.AddVariable(ExportKey(vkWeight, msSum), QString(), false)->SetCaption(QStringLiteral("Catch weight"));
    // The id is read from the axis and not assumed, because the page stores and finds variables by
    // id, while the list box works with positions.
    const int secondId = pages.Variable(1)->GetId();

    // VariableId 1 (before the first export) selects the first entry, as
    // does an id no entry carries.
    for (const int id : {1, 999}) {
        TFisatInfo info;
        info.VariableId = id;
        TfrmfiSAT page(nullptr, run.Analysis(), info, pages);
        EXPECT_EQ(page.VariableBox()->currentIndex(), 0);
        EXPECT_EQ(page.VariableBox()->count(), 2);
        EXPECT_EQ(page.VariableBox()->itemText(1), QStringLiteral("Catch weight"));
        EXPECT_EQ(page.VariableBox()->itemData(1).toInt(), secondId);
        EXPECT_TRUE(page.DosFormatButton()->isChecked());
        EXPECT_TRUE(page.GroupsButton()->isChecked());
        EXPECT_FALSE(page.TotalButton()->isChecked());
        EXPECT_EQ(FrameHelpContext(&page), 8500);
        const auto* format = page.findChild<QGroupBox*>(QStringLiteral("rgFormat"));
        const auto* columns = page.findChild<QGroupBox*>(QStringLiteral("rgColumns"));
        ASSERT_TRUE(format && columns);
        EXPECT_EQ(format->title(), QStringLiteral("File format:"));
        EXPECT_EQ(format->toolTip(),
                  QStringLiteral("Only export to FiSAT 1 (DOS) format is supported as the FiSAT II "
                                 "file format is unknown - but you can import FiSAT 1 files into "
                                 "FiSAT II"));
        EXPECT_EQ(page.DosFormatButton()->text(), QStringLiteral("FiSAT (DOS)"));
        EXPECT_EQ(columns->title(), QStringLiteral("Columns to export:"));
        EXPECT_EQ(columns->toolTip(),
                  QStringLiteral("Choose whether to export all groups or only the Total column"));
        EXPECT_EQ(page.GroupsButton()->text(), QStringLiteral("Groups"));
        EXPECT_EQ(page.TotalButton()->text(), QStringLiteral("Total"));
        EXPECT_EQ(page.VariableBox()->toolTip(), QStringLiteral("Choose the page variable to export"));
        bool labelled = false;
        for (const QLabel* label : page.findChildren<QLabel*>())
            labelled = labelled || (label->text() == QStringLiteral("&Page variable:") &&
                                    label->buddy() == page.VariableBox());
        EXPECT_TRUE(labelled);
    }
    // The last chosen variable is selected again.
    {
        TFisatInfo info;
        info.VariableId = secondId;
        TfrmfiSAT page(nullptr, run.Analysis(), info, pages);
        EXPECT_EQ(page.VariableBox()->currentIndex(), 1);
    }

    // In the property dialog: "Total" and the second variable, then OK.
    TFisatInfo info;
    // Set to the opposite of what the page stores for the DOS format, so that the check for false
    // after OK proves that the page wrote it.
    info.Format = true;
    QString caption;
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        caption = dialog.windowTitle();
        auto* page = dialog.findChild<TfrmfiSAT*>();
        EXPECT_NE(page, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the missing page is
        // reported by EXPECT_NE and the dialog is then left with 0, which is the result of a
        // rejected dialog.
        if (!page)
            return 0;
        page->TotalButton()->setChecked(true);
        page->VariableBox()->setCurrentIndex(1);
        dialog.resize(dialog.sizeHint());
        KeepPicture(dialog.grab(), QStringLiteral("fisat_option_page.png"));
        dialog.ApplyAndClose();
        return dialog.result();
    });
    EXPECT_TRUE(ShowFisatOptions(run.Analysis(), info, pages));
    EXPECT_EQ(caption, QStringLiteral("FiSAT export"));
    EXPECT_TRUE(info.TotalOnly);
    EXPECT_EQ(info.VariableId, secondId);
    EXPECT_FALSE(info.Format);

    // Cancel: the command writes nothing.
    InstallFisatOptionPage();
    // Here the real page is cancelled through the export command, not through ShowFisatOptions, so
    // this also covers the way from the installed hook back to the command.
    Messages().expectDialog(QDialog::Rejected);
    ExportFiSATFile(run.Analysis(), -1);
    EXPECT_TRUE(Messages().prompts().isEmpty());
    EXPECT_TRUE(QDir(run.folder.path()).isEmpty());
    SetFisatOptionsDialog({});
}
