#include <functional>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/files/FileLock.h"
#include "core/files/RecentFiles.h"
#include "core/text/DateTime.h"
#include "core/nodes/CommandIds.h"
#include "project/ui/MorvexForm.h"
#include "project/ui/MorvexShell.h"
#include "tests/project/ProjectTestSupport.h"
#include "project/ui/MorvexServices.h"

namespace {

// A project whose tables hold one record each.
MxProject* NewFilledProject(ProjectFixture& f)
{
    f.NewProject();
    // Field 2 of each table: the Data table's Date, the others' key.
    for (int i = 0; i < f.Db()->GetTableCount(); ++i)
        AppendRecord(*f.Db()->TableAt(i), {i == stData ? ShortDateText(EncodeDate(2020, 1, 2)) : QStringLiteral("1")});
    f.session->SaveProjectFile();
    return f.Project();
}

QStringList StoredTableFiles(const QString& projectFile)
{
    QStringList files;
    XmlDocument document = XmlDocument::parseFile(projectFile);
    for (const auto& table : document.root()->firstChild("Project")->firstChild("DBManager")->children()) {
        if (table->hasAttribute("File"))
            files << table->attribute("File");
    }
    return files;
}

QMap<QString, QByteArray> TableFileBytes(const QString& folder)
{
    QMap<QString, QByteArray> bytes;
    for (const QString& name : QDir(folder).entryList({"*.bds"}))
        bytes[name] = ReadAll(QDir(folder).filePath(name));
    return bytes;
}

}  // namespace

TEST(SaveAs, CopyOrLinkTheTableFiles)
{
    ProjectFixture f;
    NewFilledProject(f);
    const QString original = f.path("Lake.mx2");
    QDir(f.dir.path()).mkdir("copy");
    QDir(f.dir.path()).mkdir("link");

    // Copy: seven new files beside the new project file, named after it.
    Messages().expectSaveFile(f.path("copy/Survey.mx2"));
    EXPECT_TRUE(f.session->SaveAs());
    EXPECT_EQ(Messages().prompts().at(0).title, "Save Project 1 as");
    QStringList expected;
    for (int t = 0; t < StdTableCount; ++t)
        expected << f.path("copy/Survey - " + StdTableCaption(t) + ".bds");
    EXPECT_EQ(StoredTableFiles(f.path("copy/Survey.mx2")), expected);
    for (const QString& file : expected)
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    EXPECT_EQ(f.Table("Gear")->GetFileName(), f.path("copy/Survey - Gear.bds"));
    EXPECT_EQ(f.Table("Gear")->GetDataset()->RecordCount(), 1);
    EXPECT_EQ(f.shell->recent.value(0), f.path("copy/Survey.mx2"));
    EXPECT_TRUE(Messages().asked().isEmpty());

    // Link: the new project file names the files in use, after the warning.
    f.shell->saveAsCopy = false;
    Messages().expectSaveFile(f.path("link/Linked.mx2"));
    Messages().expect(MsgAnswer::Yes);
    EXPECT_TRUE(f.session->SaveAs());
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"You have choosed to link existing database files to your new project. "
                           "Be careful! Is this what you have intended?"}));
    EXPECT_EQ(StoredTableFiles(f.path("link/Linked.mx2")), expected);
    EXPECT_TRUE(QDir(f.path("link")).entryList({"*.bds"}).isEmpty());

    // No to the warning: nothing happens.
    Messages().clearAsked();
    Messages().expectSaveFile(f.path("link/Other.mx2"));
    Messages().expect(MsgAnswer::No);
    EXPECT_FALSE(f.session->SaveAs());
    EXPECT_FALSE(QFileInfo::exists(f.path("link/Other.mx2")));
    EXPECT_EQ(f.session->FileName(), f.path("link/Linked.mx2"));

    // A new project file that cannot be written: the error box, and the
    // project stays on its file, its tables on theirs.
    QDir(f.path("link")).mkdir(".~new.Failed.mx2#");
    const QStringList recent = f.shell->recent;
    f.shell->saveAsCopy = true;
    Messages().clearAsked();
    Messages().expectSaveFile(f.path("link/Failed.mx2"));
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(f.session->SaveAs());
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().at(0).kind, MsgKind::Error);
    EXPECT_EQ(f.session->FileName(), f.path("link/Linked.mx2"));
    EXPECT_EQ(f.shell->recent, recent);
    EXPECT_EQ(f.Table("Gear")->GetFileName(), f.path("copy/Survey - Gear.bds"));
    EXPECT_FALSE(QFileInfo::exists(f.path("link/Failed.mx2")));
    Q_UNUSED(original);
}

// What a killed Save As to the same names left in the target folder (the
// new project file and whole table copies under their scratch names, one
// of a table since removed) is cleared before the Save As writes.  The new
// file of a table that another program holds there (a project of its own
// names the table) is that program's work in progress: it stays, and the
// table is not replaced under it.
TEST(SaveAs, ClearsWhatAKilledSaveAsLeftButNoneOfAHeldTable)
{
    ProjectFixture f;
    NewFilledProject(f);
    const QByteArray data = ReadAll(f.Table("Data")->GetFileName());
    const auto scratchFiles = [&](const QString& folder) {
        return QDir(f.path(folder)).entryList({".~new.*"}, QDir::Files | QDir::Hidden | QDir::System);
    };
    QDir(f.dir.path()).mkdir("copy");
    WriteText(f.path("copy/.~new.Survey.mx2#"), "<Morvex2 ver");
    WriteText(f.path("copy/.~new.Survey - Data.bds#"), data);
    WriteText(f.path("copy/.~new.Survey - Removed.bds#"), data);
    Messages().expectSaveFile(f.path("copy/Survey.mx2"));
    EXPECT_TRUE(f.session->SaveAs());
    EXPECT_EQ(scratchFiles("copy"), QStringList());
    EXPECT_EQ(ReadAll(f.path("copy/Survey - Data.bds")), data);

    QDir(f.dir.path()).mkdir("held");
    const QString heldTable = f.path("held/Survey - Data.bds");
    WriteText(heldTable, data);
    TFileLock otherProgram;
    ASSERT_TRUE(otherProgram.Acquire(heldTable));
    const QString holder = [&] {
        TFileLock probe;
        return probe.Acquire(heldTable) ? QString() : probe.Holder();
    }();
    WriteText(f.path("held/.~new.Survey - Data.bds#"), "the other program's sort, half-way");
    WriteText(f.path("held/.~new.Survey - Gear.bds#"), data);
    Messages().expectSaveFile(f.path("held/Survey.mx2"));
    try {
        f.session->SaveAs();
        ADD_FAILURE() << "saved over a held table";
    } catch (const MxException& e) {
        EXPECT_EQ(e.message(),
                  "The table file " + heldTable + " is open for writing by " + holder + ". Nothing was saved.");
    }
    EXPECT_EQ(scratchFiles("held"), QStringList{".~new.Survey - Data.bds#"});
    EXPECT_EQ(ReadAll(f.path("held/.~new.Survey - Data.bds#")), "the other program's sort, half-way");
    EXPECT_EQ(ReadAll(heldTable), data);
    EXPECT_FALSE(QFileInfo::exists(f.path("held/Survey.mx2")));
    EXPECT_EQ(f.session->FileName(), f.path("copy/Survey.mx2"));
    EXPECT_EQ(f.Table("Data")->GetFileName(), f.path("copy/Survey - Data.bds"));
}

TEST(SaveAs, OntoItselfOrOntoExistingFiles)
{
    ProjectFixture f;
    NewFilledProject(f);
    const QMap<QString, QByteArray> before = TableFileBytes(f.dir.path());

    // The same name with Copy: only the prompt's own question, and not one
    // table file touched.
    Messages().expectSaveFile(f.path("Lake.mx2"));
    Messages().expect(MsgAnswer::Yes);
    EXPECT_TRUE(f.session->SaveAs());
    EXPECT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(TableFileBytes(f.dir.path()), before);
    EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 1);

    // An existing target: Cancel ends the Save As with nothing written,
    // every table on its own file and the target as it was.
    QDir(f.dir.path()).mkdir("other");
    WriteText(f.path("other/Copy - Species.bds"), "not a table");
    Messages().clearAsked();
    Messages().expectSaveFile(f.path("other/Copy.mx2"));
    Messages().expect(MsgAnswer::Cancel);
    EXPECT_FALSE(f.session->SaveAs());
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"The file " + f.path("other/Copy - Species.bds") +
                           " allready exists. Do you want to replace it?"}));
    EXPECT_EQ(f.session->FileName(), f.path("Lake.mx2"));
    EXPECT_EQ(f.Table("Species")->GetFileName(), f.path("Lake - Species.bds"));
    EXPECT_EQ(f.Table("Species")->GetDataset()->RecordCount(), 1);
    EXPECT_EQ(ReadAll(f.path("other/Copy - Species.bds")), "not a table");
    EXPECT_EQ(f.Table("Gear")->GetFileName(), f.path("Lake - Gear.bds"));
    EXPECT_EQ(QDir(f.path("other")).entryList(QDir::Files | QDir::Hidden), QStringList({"Copy - Species.bds"}));

    // A target that cannot be replaced: the error reaches the caller and
    // the table still reads its records from its old file.
    QDir(f.dir.path()).mkdir("third");
    QDir(f.path("third")).mkdir("Third - Gear.bds");
    Messages().clearAsked();
    Messages().expectSaveFile(f.path("third/Third.mx2"));
    Messages().expect(MsgAnswer::Ok);
    EXPECT_THROW(f.session->SaveAs(), MxException);
    MxDBTable* gear = f.Table("Gear");
    EXPECT_EQ(gear->GetFileName(), f.path("Lake - Gear.bds"));
    EXPECT_TRUE(gear->GetDataset()->Active());
    EXPECT_EQ(gear->GetDataset()->RecordCount(), 1);
    EXPECT_TRUE(QFileInfo(f.path("third/Third - Gear.bds")).isDir());
}

// A Save As killed after it had put some whole table copies in place left
// them without their project file.  The next Save As to the same name asks
// before replacing each; Cancel to any, even after OK to others, writes
// nothing: no project file, no copy, the project and the program on their
// own files.  OK to every one makes the new project's tables its own.
TEST(SaveAs, CancelOverLeftoverCopiesWritesNothing)
{
    ProjectFixture f;
    NewFilledProject(f);
    QDir(f.dir.path()).mkdir("copy");
    const auto target = [&](int t) { return f.path("copy/Survey - " + StdTableCaption(t) + ".bds"); };
    for (int t = 0; t < 3; ++t)
        ASSERT_TRUE(QFile::copy(f.path("Lake - " + StdTableCaption(t) + ".bds"), target(t)));
    // The program went on writing the old project's Data table since.
    AppendRecord(*f.Table("Data"), {ShortDateText(EncodeDate(2020, 1, 3))});
    const QMap<QString, QByteArray> leftovers = TableFileBytes(f.path("copy"));
    const QStringList recent = f.shell->recent;
    const auto question = [&](int t) {
        return "The file " + target(t) + " allready exists. Do you want to replace it?";
    };

    Messages().expectSaveFile(f.path("copy/Survey.mx2"));
    Messages().expect(MsgAnswer::Ok);
    Messages().expect(MsgAnswer::Cancel);
    EXPECT_FALSE(f.session->SaveAs());
    EXPECT_EQ(Messages().askedTexts(), QStringList({question(0), question(1)}));
    EXPECT_EQ(f.session->FileName(), f.path("Lake.mx2"));
    for (int t = 0; t < StdTableCount; ++t)
        EXPECT_EQ(f.Db()->TableAt(t)->GetFileName(), f.path("Lake - " + StdTableCaption(t) + ".bds"));
    EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 2);
    EXPECT_EQ(TableFileBytes(f.path("copy")), leftovers);
    EXPECT_EQ(QDir(f.path("copy")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    EXPECT_EQ(f.shell->recent, recent);

    Messages().clearAsked();
    Messages().expectSaveFile(f.path("copy/Survey.mx2"));
    for (int t = 0; t < 3; ++t)
        Messages().expect(MsgAnswer::Ok);
    EXPECT_TRUE(f.session->SaveAs());
    EXPECT_EQ(Messages().askedTexts(), QStringList({question(0), question(1), question(2)}));
    QStringList expected;
    for (int t = 0; t < StdTableCount; ++t)
        expected << target(t);
    EXPECT_EQ(StoredTableFiles(f.path("copy/Survey.mx2")), expected);
    EXPECT_EQ(ReadAll(target(stData)), ReadAll(f.path("Lake - Data.bds")));
    EXPECT_EQ(f.Table("Data")->GetFileName(), target(stData));
    EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 2);
}

// The project commands of the main window over the real session.
class SessionWindow : public ::testing::Test
{
protected:
    SessionWindow()
    {
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        form.SetTerminateHook([this](int code) { terminated << code; });
        session = &InstallProjectSession(form);
    }
    ~SessionWindow() override { QGuiApplication::setFont(savedFont); }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QFont savedFont = QGuiApplication::font();
    ScopedDataHome dataHome;
    QTemporaryDir dir;
    TMorvexServices services;
    TMorvexForm form;
    TMorvexSession* session = nullptr;
    QList<int> terminated;
};

TEST_F(SessionWindow, NewOpenSaveAndClose)
{
    Messages().expectSaveFile(path("Lake.mx2"));
    form.ExecuteCommand(CommandId::FileNew);
    ASSERT_TRUE(session->IsOpen());
    EXPECT_TRUE(QFileInfo(path("Lake.mx2")).isFile());
    EXPECT_EQ(form.windowTitle(), "Morvex II clx - Lake.mx2");
    EXPECT_EQ(form.RecentFiles().value(0), path("Lake.mx2"));
    EXPECT_EQ(Messages().prompts().at(0).title, "Create and save new project");
    // The tree: the project expanded, the database with its tables before
    // "Queries"; a table added later goes in front of "Queries" too.
    auto* tree = qobject_cast<QTreeWidget*>(form.ProjectTree());
    ASSERT_TRUE(tree);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->text(0), "Project 1");
    EXPECT_TRUE(top->isExpanded());
    session->Project()->Database()->AddTable("Nets", true);
    QTreeWidgetItem* database = top->child(0);
    ASSERT_TRUE(database);
    QStringList items;
    for (int i = 0; i < database->childCount(); ++i)
        items << database->child(i)->text(0);
    EXPECT_EQ(items, QStringList({"Data", "Species", "Gear", "Station", "Setting Type", "Stratum",
                                  "Rank", "Nets", "Queries", "Effort summary"}));

    // Close with No: nothing is written.  A change since the save (the new
    // table) would show in the file's bytes.
    const QByteArray written = ReadAll(path("Lake.mx2"));
    Messages().expect(MsgAnswer::No);
    form.ExecuteCommand(CommandId::FileClose);
    EXPECT_FALSE(session->IsOpen());
    EXPECT_EQ(Messages().askedTexts().value(0), "Do you want to save \r\n" + path("Lake.mx2"));
    EXPECT_EQ(ReadAll(path("Lake.mx2")), written);
    EXPECT_EQ(form.windowTitle(), "Morvex II clx");

    Messages().expectOpenFile(path("Lake.mx2"));
    form.ExecuteCommand(CommandId::FileOpen);
    ASSERT_TRUE(session->IsOpen());
    EXPECT_EQ(Messages().prompts().last().title, "Open project");
    EXPECT_EQ(session->Project()->Database()->GetTableCount(), 7);

    // A save that fails keeps the project open on Close with Yes.
    QDir(dir.path()).mkdir(".~new.Lake.mx2#");
    const QByteArray before = ReadAll(path("Lake.mx2"));
    Messages().expect(MsgAnswer::Yes);
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(form.CloseProject());
    EXPECT_TRUE(session->IsOpen());
    EXPECT_EQ(Messages().asked().last().kind, MsgKind::Error);
    EXPECT_EQ(ReadAll(path("Lake.mx2")), before);

    // Exit: Cancel keeps the program and the project.
    Messages().expect(MsgAnswer::Cancel);
    form.ExecuteCommand(CommandId::FileExit);
    EXPECT_TRUE(session->IsOpen());
    EXPECT_TRUE(terminated.isEmpty());
    QDir(dir.path()).rmdir(".~new.Lake.mx2#");
    Messages().expect(MsgAnswer::Yes);
    form.ExecuteCommand(CommandId::FileExit);
    EXPECT_FALSE(session->IsOpen());
    EXPECT_EQ(terminated, QList<int>({0}));
}

// Exit right after File > Save, with the Data table's window open, asks
// nothing and writes nothing more; a change after the save asks again, and
// Save as the answer writes it.
TEST_F(SessionWindow, ExitRightAfterSaveAsksNothing)
{
    form.show();
    Messages().expectSaveFile(path("Lake.mx2"));
    form.ExecuteCommand(CommandId::FileNew);
    ASSERT_TRUE(session->IsOpen());
    session->Project()->Database()->DataTable()->ShowView();
    QApplication::processEvents();
    session->Project()->Database()->AddTable("Nets", true);
    // Changed since the save: Exit asks, and Cancel keeps everything.
    Messages().expect(MsgAnswer::Cancel);
    form.ExecuteCommand(CommandId::FileExit);
    EXPECT_EQ(Messages().askedTexts(), QStringList({"Do you want to save \r\n" + path("Lake.mx2")}));
    ASSERT_TRUE(session->IsOpen());

    form.ExecuteCommand(CommandId::FileSave);
    const QByteArray saved = ReadAll(path("Lake.mx2"));
    EXPECT_TRUE(saved.contains("Nets"));
    QApplication::processEvents();
    form.ExecuteCommand(CommandId::FileExit);
    EXPECT_EQ(Messages().askedTexts().size(), 1);
    EXPECT_FALSE(session->IsOpen());
    EXPECT_EQ(terminated, QList<int>({0}));
    EXPECT_EQ(ReadAll(path("Lake.mx2")), saved);

    // Opened again and changed: Close asks, and Yes saves the change.
    form.ProcessCommandLine({path("Lake.mx2")});
    ASSERT_TRUE(session->IsOpen());
    form.ExecuteCommand(CommandId::FileSave);
    session->Project()->GetProperties()->SetTitle("Lake 2007");
    Messages().expect(MsgAnswer::Yes);
    form.ExecuteCommand(CommandId::FileClose);
    EXPECT_EQ(Messages().askedTexts().size(), 2);
    EXPECT_FALSE(session->IsOpen());
    EXPECT_TRUE(ReadAll(path("Lake.mx2")).contains("Lake 2007"));
}

TEST_F(SessionWindow, SaveAsPageAndOpenErrors)
{
    Messages().expectSaveFile(path("Lake.mx2"));
    form.ExecuteCommand(CommandId::FileNew);
    ASSERT_TRUE(session->IsOpen());
    QDir(dir.path()).mkdir("linked");

    Messages().expectSaveFile(path("linked/Lake.mx2"));
    Messages().expectDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Copy or link database (.dbs)");
        auto* link = dialog.findChild<QRadioButton*>("rbLink");
        auto* copy = dialog.findChild<QRadioButton*>("rbCopy");
        EXPECT_TRUE(copy->isChecked());
        EXPECT_EQ(copy->text(), "Copy also database files (.dbs)  (recommended)");
        EXPECT_EQ(link->text(), "Link to existing database files (.dbs) (be careful!)");
        link->setChecked(true);
        dialog.findChild<QPushButton*>("btnOK")->click();
        return dialog.result();
    });
    Messages().expect(MsgAnswer::Yes);
    form.ExecuteCommand(CommandId::FileSaveAs);
    EXPECT_EQ(session->FileName(), path("linked/Lake.mx2"));
    EXPECT_EQ(StoredTableFiles(path("linked/Lake.mx2")).value(0), path("Lake - Data.bds"));

    // An unreadable file through Open: the error box, then Close.
    WriteText(path("Broken.mx2"), "not xml");
    // The project was just saved: Close before reading asks nothing.
    Messages().expectOpenFile(path("Broken.mx2"));
    Messages().expect(MsgAnswer::Ok);   // the error
    form.ExecuteCommand(CommandId::FileOpen);
    EXPECT_FALSE(session->IsOpen());
    EXPECT_EQ(Messages().asked().last().kind, MsgKind::Error);

    // The command line opens a project file with its message on failure.
    Messages().expect(MsgAnswer::Ok);
    form.ProcessCommandLine({path("Broken.mx2")});
    EXPECT_FALSE(session->IsOpen());
    // Its tables lie in the folder it was linked to: the program asks once
    // before it uses files outside the project's folder.
    Messages().expect(MsgAnswer::Yes);
    form.ProcessCommandLine({path("linked/Lake.mx2")});
    EXPECT_TRUE(session->IsOpen());
    EXPECT_TRUE(Messages().asked().last().text.contains("names files outside its folder"));
    EXPECT_TRUE(session->Project()->Database()->DataTable()->GetDataset()->Active());
}

// A New or an Open that fails leaves no project behind: the caption names
// none, the recent files and the prompts' start folder stay as they were,
// and the message names the file the user chose.
TEST_F(SessionWindow, FailedNewAndOpenLeaveNoProject)
{
    const QString startFolder = TRecentFileList().GetInitialDir();
    const QString missing = path("gone/Lake.mx2");
    Messages().expectSaveFile(missing);
    Messages().expect(MsgAnswer::Ok);
    form.ExecuteCommand(CommandId::FileNew);
    EXPECT_FALSE(session->IsOpen());
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"The project " + missing + " cannot be created: the folder " +
                           path("gone") + " does not exist."}));
    EXPECT_EQ(Messages().asked().at(0).kind, MsgKind::Error);
    EXPECT_EQ(form.windowTitle(), "Morvex II clx");
    EXPECT_TRUE(form.RecentFiles().isEmpty());
    EXPECT_EQ(TRecentFileList().GetInitialDir(), startFolder);
    EXPECT_FALSE(QFileInfo::exists(path("gone")));

    // A project whose Rank table file is damaged, and a file that is no
    // project, through each of the three ways to open a file.
    Messages().expectSaveFile(path("Lake.mx2"));
    form.ExecuteCommand(CommandId::FileNew);
    ASSERT_TRUE(session->IsOpen());
    form.ExecuteCommand(CommandId::FileClose);  // saved as it was made: no question
    ASSERT_FALSE(session->IsOpen());
    WriteText(path("Lake - Rank.bds"), "short");
    WriteText(path("Notes.mx2"), "not xml");
    form.RecentFileList().SetFiles({path("Notes.mx2"), path("Lake.mx2")});
    const QStringList recent = form.RecentFiles();
    const struct
    {
        QString file;
        QString reason;
    } files[] = {
        {path("Lake.mx2"), "Open: Table file is damaged: " + path("Lake - Rank.bds")},
        {path("Notes.mx2"), "XML error in line 1, column 1: Start tag expected."},
    };
    const struct
    {
        const char* name;
        std::function<void(const QString&)> open;
    } routes[] = {
        {"dialog",
         [&](const QString& file) {
             Messages().expectOpenFile(file);
             form.ExecuteCommand(CommandId::FileOpen);
         }},
        {"recent files",
         [&](const QString& file) {
             form.ActionManager()
                 .FindAction(CommandId::RecentFileList)
                 ->SetDynamicIndex(form.RecentFiles().indexOf(file));
             form.ExecuteCommand(CommandId::RecentFileList);
         }},
        {"command line", [&](const QString& file) { form.ProcessCommandLine({file}); }},
    };
    for (const auto& f : files) {
        for (const auto& route : routes) {
            SCOPED_TRACE(route.name + (" " + f.file.toStdString()));
            Messages().clearAsked();
            Messages().expect(MsgAnswer::Ok);
            route.open(f.file);
            EXPECT_FALSE(session->IsOpen());
            EXPECT_EQ(Messages().askedTexts(), QStringList({f.file + ": " + f.reason}));
            EXPECT_EQ(form.windowTitle(), "Morvex II clx");
            EXPECT_EQ(form.RecentFiles(), recent);
        }
    }

    // A reason that names the file itself is shown as it is.
    const QString gone = path("Gone.mx2");
    form.RecentFileList().AddFile(gone);
    Messages().clearAsked();
    Messages().expect(MsgAnswer::Ok);
    form.ActionManager().FindAction(CommandId::RecentFileList)->SetDynamicIndex(0);
    form.ExecuteCommand(CommandId::RecentFileList);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"Cannot open file \"" + gone + "\": No such file or directory"}));
}
