// The report and the saved table.  The golden report
// (tests/data/confidence/survey2019_report.txt) is written by hand from the
// report's layout and the fixture's values of the main window's test, not
// from the program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "confidence/Report.h"
#include "confidence/ui/EditForm.h"
#include "core/base/LocaleSettings.h"
#include "tests/confidence/PavrelWindowSupport.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"

using namespace pavrel;
using namespace pavrel::test;

namespace {

// A file that cannot be opened gives an empty array, so the caller comparing with the golden file
// first asserts that it is not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

class PavrelReport : public PavrelWindowTest
{
protected:
    // Writes fixed bootstrap results straight into the statistics, so the report does not depend
    // on random draws. Slot 1 gets only the arithmetic set and slot 2 only the Pennington one.
    // Call it after Start(), once the groups are loaded.
    void SetBootstraps()
    {
        GroupStatistics& st = engine.Statistics();
        engine.Settings().Confidence = 90;
        st.AritBootDone.Put(1, true);
        st.BootMean.Put(1, 2.05);
        st.BootSE.Put(1, 0.82);
        st.BootLower.Put(1, 0.61);
        st.BootUpper.Put(1, 3.77);
        st.PennBootDone.Put(2, true);
        st.PennBootMean.Put(2, 2.75);
        st.PennBootSE.Put(2, 0.25);
        st.PennBootLower.Put(2, 2.5);
        st.PennBootUpper.Put(2, 3);
    }
};

TEST_F(PavrelReport, MatchesTheGoldenFileInAnyLocale)
{
    Start();
    SetBootstraps();
    const QByteArray golden = ReadAll(MORVEX_TEST_DATA_DIR "/confidence/survey2019_report.txt");
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(ComposeReport(engine).toUtf8(), golden);
    // Stays in force to the end of the test, so the file saved below is also written under the
    // decimal comma and must still equal the golden bytes.
    ScopedLocaleSettings comma(LocaleSettings::fromLocale(QLocale(QLocale::German)));
    EXPECT_EQ(ComposeReport(engine).toUtf8(), golden);

    QTemporaryDir dir;
    const QString path = dir.filePath("results.txt");
    Messages().expectSaveFile(path);
    form->FileSaveResultsAction->trigger();
    EXPECT_EQ(ReadAll(path), golden);
    EXPECT_EQ(Messages().prompts().front().defaultExt, "txt");

    // Declining to replace keeps the file and the table's name.
    {
        // The block closes the file, which flushes "old" to disk before the action and ReadAll
        // look at it.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("old");
    }
    // Closing the question without an answer has to count as No. Each round scripts the file
    // prompt first, then the reply to the question.
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Dismissed}) {
        Messages().expectSaveFile(path);
        Messages().expect(answer);
        form->FileSaveResultsAction->trigger();
        EXPECT_EQ(ReadAll(path), "old");
        EXPECT_EQ(Messages().askedTexts().last(),
                  "The file allready exists. Do you want to replace it?");
    }
    // Still empty after the successful save above too: the report's path never becomes the table's
    // file name.
    EXPECT_EQ(engine.Sample().FileName, "");
}

TEST_F(PavrelReport, SaveFileAsFollowsTheNewFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.txt");
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        // Bare line feeds and a quoted caption make the source differ from the expected output,
        // which shows that the loaded table is written out and the file not merely copied.
        file.write("Survey\n\"Species\"\tKg\nStation\tDepth\tCod\n1\t50\t2\n2\t60\t4\n");
    }
    TMainForm& f = Start({source});
    const QString target = dir.filePath("copy.txt");
    Messages().expectSaveFile(target);
    f.FileSaveFileAsAction->trigger();
    EXPECT_EQ(ReadAll(target),
              "Survey\r\nSpecies\tKg\r\nStation\tDepth\tCod\r\n1\t50\t2\r\n2\t60\t4\r\n");
    EXPECT_EQ(engine.Sample().FileName, target);
    EXPECT_EQ(f.windowTitle(), "Morvex confidence limits [" + target + "]");
    f.CheckFileAgeTimerTimer();  // the new file's stamp is remembered
    {
        QFile file(target);
        file.open(QIODevice::ReadWrite);
        // Setting the time needs an open file, and ReadWrite keeps the contents. Five seconds make
        // the stamp differ clearly from the remembered one.
        file.setFileTime(QFileInfo(target).lastModified().addSecs(5),
                         QFileDevice::FileModificationTime);
    }
    Messages().expect(MsgAnswer::Cancel);
    f.CheckFileAgeTimerTimer();
    // One question after two timer calls: the first found the stamp unchanged and asked nothing.
    EXPECT_EQ(Messages().asked().size(), 1);

    // A folder that is a plain file: an error box, nothing changed.
    Messages().expectSaveFile(source + "/x.txt");
    Messages().expect(MsgAnswer::Ok);
    f.FileSaveFileAsAction->trigger();
    EXPECT_TRUE(Messages().askedTexts().last().startsWith(source + "/x.txt: "));
    EXPECT_EQ(engine.Sample().FileName, target);
    EXPECT_EQ(ReadAll(source).left(6), "Survey");
}

TEST_F(PavrelReport, SaveFileAsWithoutATableWritesNothing)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Makes the temporary folder current, so that a file written under a relative or empty name
    // would show up in the listing below.
    QDir::setCurrent(dir.path());
    TMainForm& f = Start(QStringList{});
    Messages().expect(MsgAnswer::Ok);
    f.FileSaveFileAsAction->trigger();
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"No sample table has been read. There is nothing to save."});
    // The refusal comes before the file prompt, so no name is ever asked for.
    EXPECT_TRUE(Messages().prompts().isEmpty());
    EXPECT_EQ(engine.Sample().FileName, "");
    EXPECT_EQ(f.windowTitle(), "Morvex confidence limits ");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QDir::setCurrent(previous);
}
