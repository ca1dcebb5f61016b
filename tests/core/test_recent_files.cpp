#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/Error.h"
#include "core/files/FileDialog.h"
#include "core/files/FileUtils.h"
#include "core/files/IniFile.h"
#include "core/files/RecentFiles.h"
#include "core/text/Vocabulary.h"
#include "tests/support/ScopedDataHome.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Points the per-user data folder at a fresh temporary folder.
class RecentFilesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QString home() const { return m_home.path(); }
    QString iniPath() const { return home() + "/test_core/test_core.ini"; }

    QByteArray iniText() const
    {
        QFile f(iniPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    void writeIni(const QByteArray& text) const
    {
        QDir().mkpath(QFileInfo(iniPath()).absolutePath());
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A file in the temporary folder with some content.
    QString makeFile(const QString& name) const
    {
        const QString path = home() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        return path;
    }

private:
    ScopedDataHome m_home;
};


TEST_F(RecentFilesTest, IniFileIsNamedAfterTheExecutableInTheUserDataFolder)
{
    EXPECT_EQ(ProgramBaseName(), "test_core");
    TRecentFileList list;
    EXPECT_EQ(list.IniFileName(), iniPath());
    EXPECT_TRUE(QFileInfo::exists(iniPath()));  // created empty at the first start
    EXPECT_TRUE(list.GetFiles().isEmpty());
    EXPECT_EQ(list.GetInitialDir(), home() + "/test_core");
}

TEST_F(RecentFilesTest, AddFileKeepsTheNewestFiveWithExactNames)
{
    TRecentFileList list;
    for (const char* name : {"A", "B", "C", "A"})
        list.AddFile(name);
    EXPECT_EQ(list.GetFiles(), QStringList({"A", "C", "B"}));

    list.SetFiles({});
    for (const char* name : {"1", "2", "3", "4", "5", "6"})
        list.AddFile(name);
    EXPECT_EQ(list.GetFiles(), QStringList({"6", "5", "4", "3", "2"}));
    EXPECT_EQ(list.GetFile(4), "2");
    EXPECT_THROW(list.GetFile(5), std::out_of_range);

    list.SetFiles({});
    list.AddFile("/x/Lake.mx2");
    list.AddFile("/x/lake.mx2");
    EXPECT_EQ(list.GetFiles(), QStringList({"/x/lake.mx2", "/x/Lake.mx2"}));
}

TEST_F(RecentFilesTest, WritesRawLinesAndKeepsOtherSections)
{
    // CR LF endings, a foreign section before and after, a junk line.
    writeIni("[Other]\r\nx=1\r\n[Recent file list]\r\nF0=/old.mx2\r\njunk\r\n[Last]\r\ny=2\r\n");
    TRecentFileList list;
    EXPECT_EQ(list.GetFiles(), QStringList({"/old.mx2"}));

    list.AddFile("/d/My Data/a, b.mx2");
    list.SetInitialDir("/d/My Data");
    // What the list did not change keeps its CR LF; its own lines are LF.
    EXPECT_EQ(iniText(),
              "[Other]\r\nx=1\r\n"
              "[Recent file list]\r\nF0=/d/My Data/a, b.mx2\nF1=/old.mx2\n"
              "[Last]\r\ny=2\r\n"
              "[Initial dir]\nI=/d/My Data\n");

    // Nothing is cached: a fresh object reads what the first one wrote.
    TRecentFileList later;
    EXPECT_EQ(later.GetInitialDir(), "/d/My Data");
    EXPECT_EQ(later.GetFile(0), "/d/My Data/a, b.mx2");
}

TEST_F(RecentFilesTest, LinesOfOtherProgramsAreWrittenBackByteForByte)
{
    // Latin-1 values, lines ending CR CR LF and a last line without an end.
    QFile fixture(QStringLiteral(MORVEX_TEST_DATA_DIR "/core/foreign_lines.ini"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    ASSERT_TRUE(original.contains("caf\xe9\r\r\n"));
    writeIni(original);

    TRecentFileList list;
    EXPECT_EQ(list.GetFiles(), QStringList({"/old.mx2"}));
    for (int round = 0; round < 3; ++round) {
        list.AddFile("/new.mx2");
        list.SetInitialDir("/d");
    }
    QByteArray expected = original;
    expected.replace("F0=/old.mx2\n", "F0=/new.mx2\nF1=/old.mx2\n");
    expected += "\n[Initial dir]\nI=/d\n";
    EXPECT_EQ(iniText(), expected);
    EXPECT_EQ(list.GetFiles(), QStringList({"/new.mx2", "/old.mx2"}));
}

TEST_F(RecentFilesTest, FailedSaveGivesTheSystemsReasonAndKeepsNoTemporary)
{
    // A folder where a file is, which stops root as well.
    makeFile("plain");
    IniFile ini;
    ini.setSection("Recent file list", {"F0=/a.mx2"});
    EXPECT_FALSE(ini.save(home() + "/plain/x.ini"));
    EXPECT_EQ(ini.errorText(), SystemErrorReason(ENOTDIR));

    // A good save replaces the file whole and leaves nothing beside it.
    EXPECT_TRUE(ini.save(home() + "/x.ini"));
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList({"plain", "x.ini"}));
}

TEST_F(RecentFilesTest, JunkFileGivesEmptyListAndFallbackFolder)
{
    writeIni("\x01\x02garbage\n[Recent file list\nnot=a file\n=\n[Initial dir]\nX=/y\n");
    TRecentFileList list;
    EXPECT_TRUE(list.GetFiles().isEmpty());
    EXPECT_EQ(list.GetInitialDir(), home() + "/test_core");
}

TEST_F(RecentFilesTest, FolderThatCannotBeMadeIsIgnoredByMorvexAndRaisedByTrabex)
{
    // A plain file where the settings folder must go.
    QFile blocker(home() + "/test_core");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TRecentFileList quiet(nullptr, IniErrors::Ignore);
    quiet.AddFile("/a.mx2");
    quiet.SetInitialDir("/d");
    EXPECT_TRUE(quiet.GetFiles().isEmpty());
    EXPECT_TRUE(Messages().asked().isEmpty());

    EXPECT_THROW(TRecentFileList(nullptr, IniErrors::Raise), MxException);
}

TEST_F(RecentFilesTest, SaveOntoExistingFileAsksAndOnlyYesAccepts)
{
    const QString existing = makeFile("a.mx2");
    TRecentFileList().SetInitialDir(home());
    const QString question = "The file " + existing + " allready exists. Do you want to continue?";

    // No shows the prompt again at the chosen file; Yes then accepts.
    QString name = "first.mx2";
    Messages().expectSaveFile(existing);
    Messages().expect(MsgAnswer::No);
    Messages().expectSaveFile(home() + "/a");  // the default extension is added before the check
    Messages().expect(MsgAnswer::Yes);
    EXPECT_TRUE(ExecuteFileDialog(name, "Save", ProjectFileFilter(), "mx2", false));
    EXPECT_EQ(name, existing);
    EXPECT_EQ(Messages().askedTexts(), QStringList({question, question}));
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Warning);
    EXPECT_EQ(Messages().asked()[0].buttons, MsgButtons::YesNoCancel);
    ASSERT_EQ(Messages().prompts().size(), 2);
    EXPECT_EQ(Messages().prompts()[0].folder, home());
    EXPECT_EQ(Messages().prompts()[0].name, "first.mx2");
    EXPECT_EQ(Messages().prompts()[0].filter, "Morvex 2 project (*.mx2)|*.mx2");
    EXPECT_EQ(Messages().prompts()[0].defaultExt, "mx2");
    EXPECT_EQ(Messages().prompts()[1].folder, home());
    EXPECT_EQ(Messages().prompts()[1].name, "a.mx2");

    // Cancel or a box closed without a button: nothing changes.
    TRecentFileList().SetInitialDir("/start");
    for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Dismissed}) {
        QString kept = "kept.mx2";
        Messages().expectSaveFile(existing);
        Messages().expect(answer);
        EXPECT_FALSE(ExecuteFileDialog(kept, "Save", "", "mx2", false));
        EXPECT_EQ(kept, "kept.mx2");
        EXPECT_EQ(TRecentFileList().GetInitialDir(), "/start");
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
}

// An open prompt sets the initial folder when it is accepted; a save
// prompt only once the file is written (RememberFileFolder): a save that
// fails must not become the starting point of later prompts.
TEST_F(RecentFilesTest, AcceptedPromptsSetTheInitialFolder)
{
    QDir(home()).mkpath("new/sub");
    const QString target = home() + "/new/sub/b.mx2";

    QString name;
    TRecentFileList().SetInitialDir(home());
    Messages().expectSaveFile(target);  // a new file: no question
    EXPECT_TRUE(ExecuteFileDialog(name, "Save", "", "mx2", false));
    EXPECT_EQ(name, target);
    EXPECT_EQ(TRecentFileList().GetInitialDir(), home()) << "nothing written yet";
    RememberFileFolder(name);
    EXPECT_EQ(TRecentFileList().GetInitialDir(), home() + "/new/sub");

    const QString other = makeFile("c.txt");
    Messages().expectOpenFile(other);
    EXPECT_TRUE(OpenFileDialog(name, "Open", "", "mx2"));
    EXPECT_EQ(name, other);
    EXPECT_EQ(Messages().prompts().last().folder, home() + "/new/sub");
    EXPECT_EQ(TRecentFileList().GetInitialDir(), home());

    // A cancelled prompt keeps both.
    Messages().expectOpenFile(std::nullopt);
    EXPECT_FALSE(OpenFileDialog(name, "Open", "", "mx2"));
    EXPECT_EQ(name, other);
    EXPECT_EQ(TRecentFileList().GetInitialDir(), home());

    // A name in a folder that does not exist is given to the caller, but
    // the next prompt does not start there.
    Messages().expectSaveFile(home() + "/gone/d.mx2");
    EXPECT_TRUE(ExecuteFileDialog(name, "Save", "", "mx2", false));
    EXPECT_EQ(name, home() + "/gone/d.mx2");
    RememberFileFolder(name);
    EXPECT_EQ(TRecentFileList().GetInitialDir(), home());
}

}  // namespace
