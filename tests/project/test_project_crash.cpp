#include <algorithm>
#include <functional>
#include <iostream>
#include <string>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QStatusBar>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/files/FileLayer.h"
#include "core/files/FileLock.h"
#include "core/store/BinaryDataSet.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/ImportUndo.h"
#include "project/ProjectLock.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/support/TestPictures.h"

// A second program on the same project, and a program killed in the middle
// of a rewrite: the project opens afterwards with its tables as they were
// or as the rewrite made them, never anything in between.

namespace {

const QString kChild = QStringLiteral(MORVEX_PROJECT_CHILD);

// The record count and a checksum of every record in order (FNV-1a over
// the records' bytes) of a table file.
struct TableState
{
    qint64 count = -1;
    quint64 checksum = 0;
    bool operator==(const TableState&) const = default;
};

TableState StateOf(TBinaryDataSet& ds)
{
    TableState state;
    state.count = ds.RecordCount();
    QFile file(ds.FileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(ds.Layout().offset0);
    const QByteArray bytes = file.read(state.count * ds.Layout().recordSize);
    quint64 h = 1469598103934665603ULL;
    for (const char c : bytes)
        h = (h ^ static_cast<quint8>(c)) * 1099511628211ULL;
    state.checksum = h;
    return state;
}

void CopyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::copy(file.filePath(), QDir(to).filePath(file.fileName()));
}

// The scratch, copy and lock files in a folder.
QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList({"*.new", "*.old", "*.imp", "*.len", "*.bak", ".~lock.*", ".~new.*"},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// Every file in a folder, hidden ones too.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Records appended to a table through one bulk append, their key field
// (KeyField) seeded below 30,000.
void FillData(MxDBTable& table, int records, quint32 seed)
{
    KIVBinaryDataSet& data = *table.GetDataset();
    const int key = KeyField(data);
    ASSERT_GT(key, 0);
    QRandomGenerator random(seed);
    TBulkAppend bulk(data);
    for (int i = 0; i < records; ++i) {
        data.Append();
        data.SetValue(key, static_cast<int>(random.bounded(30000)));
        data.Post();
    }
    bulk.Commit();
}

// The child's import source: one value a line, seeded below 30,000; with
// refusals every thousandth line is "x".
QByteArray SourceLines(int lines, quint32 seed, bool refusals)
{
    QRandomGenerator random(seed);
    QByteArray source;
    for (int i = 1; i <= lines; ++i)
        source += refusals && i % 1000 == 0 ? QByteArray("x\n") : QByteArray::number(random.bounded(30000)) + '\n';
    return source;
}

struct ChildRun
{
    bool killed = false;
    int exitCode = 0;
    QString output;
};

ChildRun RunChild(const QStringList& args)
{
    QProcess child;
    child.start(kChild, args);
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(120000));
    return {child.exitStatus() == QProcess::CrashExit, child.exitCode(), QString::fromUtf8(child.readAllStandardOutput())};
}

}  // namespace

TEST(SecondProgram, FindsTheProjectHeldAndOffersItReadOnly)
{
    ProjectFixture f;
    f.NewProject();
    AppendRecord(*f.Table("Data"), {});
    const QString lake = f.path("Lake.mx2");
    f.session->ReleaseProject();
    EXPECT_EQ(Leftovers(f.dir.path()), QStringList());

    QProcess holder;
    holder.start(kChild, {"hold", lake});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), "open");
    const QByteArray dataBefore = ReadAll(f.path("Lake - Data.bds"));

    // No: the project stays closed.
    Messages().expect(MsgAnswer::No);
    f.session->LoadFile(lake);
    EXPECT_FALSE(f.session->IsOpen());
    const QString question = Messages().askedTexts().value(0);
    EXPECT_TRUE(question.startsWith("The project " + lake + " is open for writing by ")) << question.toStdString();
    EXPECT_TRUE(question.contains("(process " + QString::number(holder.processId()) + ")"));
    EXPECT_TRUE(question.endsWith("\r\nOpen it read-only?"));

    // Yes: read-only; records and the project file are refused.
    Messages().expect(MsgAnswer::Yes);
    f.session->LoadFile(lake);
    ASSERT_TRUE(f.session->IsOpen());
    EXPECT_TRUE(f.session->IsReadOnly());
    KIVBinaryDataSet& data = *f.Table("Data")->GetDataset();
    EXPECT_EQ(data.RecordCount(), 1);
    EXPECT_TRUE(data.ReadOnly);
    EXPECT_THROW(data.Edit(), MxException);
    Messages().expect(MsgAnswer::Ok);
    EXPECT_FALSE(f.session->SaveProjectFile());
    EXPECT_TRUE(Messages().askedTexts().last().contains("was opened read-only"));
    f.session->ReleaseProject();
    EXPECT_EQ(ReadAll(f.path("Lake - Data.bds")), dataBefore);

    // Once the other program closes it, the project opens for writing and
    // the lock is this program's, as is the hold of each of its tables.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_EQ(Leftovers(f.dir.path()), QStringList());
    f.session->LoadFile(lake);
    ASSERT_TRUE(f.session->IsOpen());
    EXPECT_FALSE(f.session->IsReadOnly());
    QStringList locks{".~lock.Lake.mx2#"};
    for (int i = 0; i < f.Db()->GetTableCount(); ++i)
        locks << ".~lock." + QFileInfo(f.Db()->TableAt(i)->GetFileName()).fileName() + "#";
    locks.sort();
    EXPECT_EQ(Leftovers(f.dir.path()), locks);
    f.session->ReleaseProject();

    // A lock left by a program that crashed is taken over without a word.
    {
        QProcess gone;
        gone.start("true");
        ASSERT_TRUE(gone.waitForFinished());
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        WriteText(TProjectLock::LockPath(lake),
                  QByteArray("someone\n") + host + "\n" + QByteArray::number(gone.processId()) + "\n2026-01-01\n");
    }
    f.session->LoadFile(lake);
    EXPECT_TRUE(f.session->IsOpen());
    EXPECT_FALSE(f.session->IsReadOnly());
}

namespace {

// Whether the process has stopped (SIGSTOP), as the system reports it.
bool Stopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && (line[close + 2] == 'T' || line[close + 2] == 't');
}

// The undo and scratch files of an import beside the tables.
QStringList ImportLeftovers(const QString& folder)
{
    return QDir(folder).entryList({"*.imp", "*.len", ".~new.*"}, QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

// Two projects that name the same table files (a Save As that links them,
// or the user's own copy of the project file): while one program imports
// into the Data table, a second that opens the copy at any step of the
// append or of the replace takes none of its tables.  It opens each
// read-only, says which program holds it, and leaves the import's length
// mark and new table alone: the import ends as it would have alone.
TEST(SecondProgram, OpensTheTablesAnotherProgramWritesReadOnlyAndLeavesTheirLeftovers)
{
    ProjectFixture f;
    f.NewProject();
    FillData(*f.Table("Data"), 20000, 77);
    const QString dataFile = f.Table("Data")->GetFileName();
    f.session->ReleaseProject();
    WriteText(f.path("source.txt"), SourceLines(5000, 78, false));
    const QString lake = f.path("Lake.mx2");
    const QString copy = f.path("Copy.mx2");
    ASSERT_TRUE(QFile::copy(lake, copy));
    const QTemporaryDir scratch;
    const QString pristine = QDir(scratch.path()).filePath("Pristine");
    CopyFolder(f.dir.path(), pristine);
    const auto dataState = [&] {
        f.session->LoadFile(lake);
        EXPECT_TRUE(f.session->IsOpen());
        const TableState state = f.session->IsOpen() ? StateOf(*f.Table("Data")->GetDataset()) : TableState{};
        f.session->ReleaseProject();
        return state;
    };
    for (const char* op : {"import-append", "import-replace"}) {
        SCOPED_TRACE(op);
        CopyFolder(pristine, f.dir.path());
        const ChildRun alone = RunChild({op, lake, "0"});
        ASSERT_EQ(alone.exitCode, 0);
        const qint64 steps = alone.output.mid(6).trimmed().toLongLong();
        ASSERT_GT(steps, 2);
        const TableState made = dataState();
        int whole = 0;
        for (qint64 point = 1; point <= steps; ++point) {
            SCOPED_TRACE("opened at step " + std::to_string(point) + " of " + std::to_string(steps));
            CopyFolder(pristine, f.dir.path());
            QProcess child;
            child.start(kChild, {op, lake, "p" + QString::number(point)});
            ASSERT_TRUE(child.waitForStarted());
            const qint64 pid = child.processId();
            while (!Stopped(pid) && child.state() == QProcess::Running)
                QThread::msleep(10);
            ASSERT_TRUE(Stopped(pid));
            const QStringList leftovers = ImportLeftovers(f.dir.path());

            Messages().clearAsked();
            Messages().expect(MsgAnswer::Ok);
            f.session->LoadFile(copy);
            ASSERT_TRUE(f.session->IsOpen());
            EXPECT_FALSE(f.session->IsReadOnly());
            MxDBTable& data = *f.Table("Data");
            EXPECT_TRUE(data.GetDataset()->ReadOnly);
            EXPECT_TRUE(data.HeldBy().contains("(process " + QString::number(pid) + ")"))
                << data.HeldBy().toStdString();
            const QStringList told = Messages().askedTexts().value(0).split('\n');
            EXPECT_TRUE(told.contains("The table file " + dataFile + " of table 'Data' is open for writing by " +
                                      data.HeldBy() +
                                      ". The table was opened read-only: nothing typed into it is stored."))
                << Messages().askedTexts().value(0).toStdString();
            f.session->ReleaseProject();
            EXPECT_EQ(ImportLeftovers(f.dir.path()), leftovers);

            ::kill(static_cast<pid_t>(pid), SIGCONT);
            ASSERT_TRUE(child.waitForFinished(120000));
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0);
            const TableState now = dataState();
            EXPECT_EQ(now, made) << now.count << " records";
            EXPECT_EQ(Leftovers(f.dir.path()), QStringList());
            whole += child.exitCode() == 0 && now == made;
        }
        std::cout << "[ two programs ] " << op << ": opened at each of " << steps << " steps; the import ended whole "
                  << whole << " times, otherwise " << steps - whole << std::endl;
    }
}

// The main window over a project another program holds.
class ReadOnlyProject : public TableWindowTest
{
protected:
    // Types a digit into the Length of the Data table's second record in
    // its window: the value stays; the answer is what the status line says.
    QString TypeIntoData()
    {
        MxTableView* view = OpenWindow(Table("Data"));
        if (!view || !view->Grid()) {
            ADD_FAILURE() << "no grid";
            return {};
        }
        TTableGrid& grid = *view->Grid();
        const QModelIndex length = Cell(&grid, 2, Table("Data")->FindColumnByCaption("Length")->GetField());
        grid.setCurrentIndex(length);
        const QString before = length.data().toString();
        EXPECT_FALSE(before.isEmpty());
        QTest::keyClick(&grid, Qt::Key_5);
        EXPECT_EQ(length.data().toString(), before);
        return form.statusBar()->currentMessage();
    }
};

namespace {

// The login name of the user running the tests, as the system's tools
// give it; the numeric id for a user the system has no name for.
QString LoginName()
{
    const auto ask = [](const QString& option) {
        QProcess id;
        id.start("id", {option});
        EXPECT_TRUE(id.waitForFinished(60000));
        return id.exitCode() == 0 ? QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed() : QString();
    };
    const QString name = ask("-un");
    return name.isEmpty() ? ask("-u") : name;
}

}  // namespace

// The question names the user who holds the project by name, not by
// number; after "Open read-only" the window's title says so, and a key
// typed into a grid cell says in the status line why it changes nothing.
// Save As makes the project this program's: the title drops the mark.
TEST_F(ReadOnlyProject, SaysWhoHoldsItAndThatItIsOnlyRead)
{
    MxDBTable* table = Table("Data");
    AppendSampleRecords(*table);
    const QString lake = path("Lake.mx2");
    session->SaveProjectFile();
    session->ReleaseProject();
    QProcess holder;
    holder.start(kChild, {"hold", lake});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), "open");

    const QString user = LoginName();
    ASSERT_FALSE(user.isEmpty());
    Messages().expect(MsgAnswer::Yes);
    session->LoadFile(lake);
    ASSERT_TRUE(session->IsOpen());
    const QString question = Messages().askedTexts().value(0);
    EXPECT_TRUE(question.contains(" is open for writing by " + user + " on ")) << question.toStdString();
    EXPECT_EQ(form.windowTitle(), "Morvex II clx - Lake.mx2 (read-only)");

    const QString status = TypeIntoData();
    EXPECT_TRUE(status.startsWith("The project is read-only here")) << status.toStdString();
    KeepPicture(form.grab(), QStringLiteral("read_only_project.png"));

    Messages().expectSaveFile(path("Own.mx2"));
    Messages().expectDialog([](QDialog& dialog) {
        dialog.findChild<QPushButton*>("btnOK")->click();
        return dialog.result();
    });
    form.ExecuteCommand(CommandId::FileSaveAs);
    EXPECT_FALSE(session->IsReadOnly());
    // The maximised table window adds its caption.
    EXPECT_EQ(form.windowTitle(), "Morvex II clx - Own.mx2 - [Data]");
    session->ReleaseProject();
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
}

// A table of a project that another program's project names too, while
// that program writes it: the project opens, the box names the program,
// and a key typed into the table's grid says in the status line why it
// changes nothing.  The holder here is a hold of this very program, as
// another project of it would take.
TEST_F(ReadOnlyProject, ATableAnotherProgramWritesSaysWhoHoldsIt)
{
    MxDBTable* table = Table("Data");
    AppendSampleRecords(*table);
    const QString dataFile = table->GetFileName();
    session->SaveProjectFile();
    session->ReleaseProject();
    ASSERT_TRUE(QFile::copy(path("Lake.mx2"), path("Copy.mx2")));
    TFileLock otherProgram;
    ASSERT_TRUE(otherProgram.Acquire(dataFile));

    Messages().expect(MsgAnswer::Ok);
    session->LoadFile(path("Copy.mx2"));
    ASSERT_TRUE(session->IsOpen());
    EXPECT_FALSE(session->IsReadOnly());
    const QString holder = Table("Data")->HeldBy();
    EXPECT_TRUE(holder.contains("(process " + QString::number(::getpid()) + ")")) << holder.toStdString();
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"The table file " + dataFile + " of table 'Data' is open for writing by " + holder +
                          ". The table was opened read-only: nothing typed into it is stored."});
    EXPECT_TRUE(Table("Species")->HeldBy().isEmpty());

    EXPECT_EQ(TypeIntoData(), "The table is read-only here, as " + holder + " has its file open for writing.");
    KeepPicture(form.grab(), QStringLiteral("held_table.png"));
    session->ReleaseProject();
}

// A project opened read-only has nothing this program may save: Close,
// Exit and the window's close box release it without asking whether to
// save it, with its window open and its title changed, and leave its
// files as they were.
TEST_F(ReadOnlyProject, ClosesWithoutAskingToSave)
{
    AppendSampleRecords(*Table("Data"));
    const QString lake = path("Lake.mx2");
    session->SaveProjectFile();
    session->ReleaseProject();
    const QByteArray projectBytes = ReadAll(lake);
    const QByteArray dataBytes = ReadAll(path("Lake - Data.bds"));
    QProcess holder;
    holder.start(kChild, {"hold", lake});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), "open");
    QList<int> terminated;
    form.SetTerminateHook([&](int code) { terminated << code; });

    const struct
    {
        const char* name;
        std::function<void()> close;
        bool ends;  // the program ends, with code 0
    } routes[] = {
        {"Close", [&] { form.ExecuteCommand(CommandId::FileClose); }, false},
        {"Exit", [&] { form.ExecuteCommand(CommandId::FileExit); }, true},
        {"close box", [&] { EXPECT_TRUE(form.close()); }, false},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        terminated.clear();
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Yes);  // open it read-only
        session->LoadFile(lake);
        ASSERT_TRUE(session->IsOpen());
        ASSERT_TRUE(session->IsReadOnly());
        OpenWindow(Table("Data"));
        Project()->GetProperties()->SetTitle("Lake 2007");
        route.close();
        EXPECT_EQ(Messages().askedTexts().size(), 1) << Messages().askedTexts().join("\n").toStdString();
        EXPECT_FALSE(session->IsOpen());
        EXPECT_EQ(terminated.size(), route.ends ? 1 : 0);
        EXPECT_EQ(terminated.value(0), 0);
        EXPECT_EQ(ReadAll(lake), projectBytes);
        EXPECT_EQ(ReadAll(path("Lake - Data.bds")), dataBytes);
    }
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
}

// Files at the names of an import's undo copy and length mark that belong
// to no import into the table (a note of the user's, a copy made for
// another project's table) replace no table: the project opens with every
// table as it was, the files stay as they are, and the user is told of them.
TEST(LeftoversAtOpen, FilesOfNoImportReplaceNoTable)
{
    ProjectFixture f;
    f.NewProject();
    AppendRecord(*f.Table("Data"), {});
    AppendRecord(*f.Table("Data"), {});
    const QString dataFile = f.Table("Data")->GetFileName();
    const QString lake = f.path("Lake.mx2");
    f.session->ReleaseProject();
    const auto tables = [&] {
        QMap<QString, QByteArray> bytes;
        for (const QString& name : QDir(f.dir.path()).entryList({"*.bds"}, QDir::Files))
            bytes[name] = ReadAll(f.path(name));
        return bytes;
    };
    const QMap<QString, QByteArray> before = tables();
    // The undo copy made for a table of the same fields in another project.
    QTemporaryDir elsewhere;
    const QString pond = QDir(elsewhere.path()).filePath("Pond - Data.bds");
    ASSERT_TRUE(QFile::copy(dataFile, pond));
    QByteArray pondCopy;
    {
        TImportUndo undo(pond, TImportUndo::Kind::Copy);
        pondCopy = ReadAll(TImportUndo::MarkPath(pond, TImportUndo::Kind::Copy));
    }
    ASSERT_FALSE(pondCopy.isEmpty());
    const QString copy = SiblingPath(dataFile, ".imp");
    const QString mark = SiblingPath(dataFile, ".len");
    const auto told = [&](const QString& file) {
        return "The file '" + file +
               "' beside the table file of table 'Data' belongs to no import into this table and was left as "
               "it is.";
    };
    const struct
    {
        QList<QPair<QString, QByteArray>> files;
        QString box;
    } rounds[] = {
        {{{copy, "a note of the user's own\n"}, {mark, "12x\n"}, {SiblingPath(dataFile, ".new"), "mine"}},
         told(copy) + "\n" + told(mark)},
        {{{copy, pondCopy}}, told(copy)},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.box.toStdString());
        for (const auto& [file, bytes] : round.files)
            WriteText(file, bytes);
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        f.session->LoadFile(lake);
        ASSERT_TRUE(f.session->IsOpen());
        EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), 2);
        EXPECT_EQ(Messages().askedTexts(), QStringList{round.box});
        f.session->ReleaseProject();
        EXPECT_EQ(tables(), before);
        for (const auto& [file, bytes] : round.files) {
            EXPECT_EQ(ReadAll(file), bytes) << file.toStdString();
            QFile::remove(file);
        }
    }
}

namespace {

// The box that names a file beside the Data table as no undo of it.
QString NoImportOfData(const QString& file)
{
    return "The file '" + file +
           "' beside the table file of table 'Data' belongs to no import into this table and was left as it is.";
}

const QString kDataUndone = QStringLiteral(
    "The import into table 'Data' was interrupted and has been undone: the table is as it was before the import.");

// What an import into the table at path leaves beside it when it is killed.
QByteArray UndoFile(const QString& table, TImportUndo::Kind kind)
{
    TImportUndo undo(table, kind);
    return ReadAll(TImportUndo::MarkPath(table, kind));
}

}  // namespace

// Every new project's Data table has the same file name and fields: an
// import's copy or length mark carried from another project named Lake
// (whose Data table was empty or held 20 records when its import was
// killed) is no undo of this one.  It neither replaces nor cuts this
// project's 1,000 records, stays where it is and is named.
TEST(LeftoversAtOpen, UndoFilesOfAnotherProjectOfTheSameNameAreLeftAndNamed)
{
    ProjectFixture lake;
    lake.NewProject();
    const QString lakeData = lake.Table("Data")->GetFileName();
    {
        KIVBinaryDataSet& data = *lake.Table("Data")->GetDataset();
        TBulkAppend bulk(data);
        for (int i = 0; i < 1000; ++i) {
            data.Append();
            data.Post();
        }
        bulk.Commit();
    }
    lake.session->ReleaseProject();
    const QByteArray before = ReadAll(lakeData);
    for (const int records : {0, 20}) {
        ProjectFixture other;
        other.NewProject();
        for (int i = 0; i < records; ++i)
            AppendRecord(*other.Table("Data"), {});
        const QString otherData = other.Table("Data")->GetFileName();
        ASSERT_EQ(QFileInfo(otherData).fileName(), QFileInfo(lakeData).fileName());
        other.session->ReleaseProject();
        for (const TImportUndo::Kind kind : {TImportUndo::Kind::Copy, TImportUndo::Kind::LengthMark}) {
            const QString carried = TImportUndo::MarkPath(lakeData, kind);
            SCOPED_TRACE((QString::number(records) + " records, " + QFileInfo(carried).fileName()).toStdString());
            const QByteArray bytes = UndoFile(otherData, kind);
            ASSERT_FALSE(bytes.isEmpty());
            WriteText(carried, bytes);
            Messages().clearAsked();
            Messages().expect(MsgAnswer::Ok);
            lake.session->LoadFile(lake.path("Lake.mx2"));
            ASSERT_TRUE(lake.session->IsOpen());
            EXPECT_EQ(lake.Table("Data")->GetDataset()->RecordCount(), 1000);
            EXPECT_EQ(Messages().askedTexts(), QStringList{NoImportOfData(carried)});
            lake.session->ReleaseProject();
            EXPECT_EQ(ReadAll(lakeData), before);
            EXPECT_EQ(ReadAll(carried), bytes);
            QFile::remove(carried);
        }
    }
}

// The table's own undo copy one record short, or with one record too
// many, is no undo of the import either: the table opens as the import
// left it, and the copy stays and is named.  The copy as the import wrote
// it undoes the import.
TEST(LeftoversAtOpen, AnOwnUndoCopyOfAnotherLengthIsLeftAndNamed)
{
    ProjectFixture f;
    f.NewProject();
    KIVBinaryDataSet* data = f.Table("Data")->GetDataset();
    AppendRecord(*f.Table("Data"), {});
    AppendRecord(*f.Table("Data"), {});
    const QString dataFile = f.Table("Data")->GetFileName();
    const qint64 recordSize = data->Layout().recordSize;
    const QByteArray asBefore = ReadAll(dataFile);
    const QByteArray copy = UndoFile(dataFile, TImportUndo::Kind::Copy);
    // The import wrote one record before it was killed.
    AppendRecord(*f.Table("Data"), {});
    f.session->ReleaseProject();
    const QByteArray asLeft = ReadAll(dataFile);
    const QString copyFile = TImportUndo::MarkPath(dataFile, TImportUndo::Kind::Copy);
    const struct
    {
        const char* what;
        QByteArray bytes;
        qint64 records;
        QString box;
        QByteArray table;
    } rounds[] = {
        {"one record short", copy.left(copy.size() - recordSize), 3, NoImportOfData(copyFile), asLeft},
        {"one record long", copy + copy.right(recordSize), 3, NoImportOfData(copyFile), asLeft},
        {"as written", copy, 2, kDataUndone, asBefore},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.what);
        WriteText(copyFile, round.bytes);
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        f.session->LoadFile(f.path("Lake.mx2"));
        ASSERT_TRUE(f.session->IsOpen());
        EXPECT_EQ(f.Table("Data")->GetDataset()->RecordCount(), round.records);
        EXPECT_EQ(Messages().askedTexts(), QStringList{round.box});
        f.session->ReleaseProject();
        EXPECT_EQ(ReadAll(dataFile), round.table);
        EXPECT_EQ(QFileInfo::exists(copyFile), round.box != kDataUndone);
        QFile::remove(copyFile);
        WriteText(dataFile, asLeft);
    }
}

namespace {

// A rewrite the child is killed in, and how many of its steps are drawn.
// Each rewrite is a case of its own: a case starts its child a dozen times.
struct KilledOperation
{
    const char* name;
    int kills;

    friend void PrintTo(const KilledOperation& o, std::ostream* out) { *out << o.name; }
};

class KilledRewrite : public testing::TestWithParam<KilledOperation>
{
};

// Each rewrite runs in a child that kills itself (SIGKILL) at a step of the
// store's file layer drawn from a seeded list; the steps of a whole run
// are counted first.  After every kill the project opens, its Data table is
// exactly the old or the new one, an import or another change undone at
// the open (the table put back by an import's copy or length mark, or a new
// table that never took its name removed) is told once, saying which, and no
// scratch or lock file is left once it is closed again.  A killed
// export leaves the target file absent or whole, and a killed Save As no
// file of the new project; the next export or Save As to the same names
// leaves nothing beside what it made.  The imports read 10,000 lines, one in
// a thousand refused, of which the append and the overwrite add past the
// end.
TEST_P(KilledRewrite, LeavesTheOldOrTheNewTable)
{
    ProjectFixture f;
    f.NewProject();
    const QString base = f.dir.path();
    const QString lake = f.path("Lake.mx2");
    FillData(*f.Table("Data"), 100000, 57);
    // Every third record marked deleted, as a pack finds them.
    const QString dataFile = f.Table("Data")->GetDataset()->FileName;
    const TableLayout layout = f.Table("Data")->GetDataset()->Layout();
    f.session->ReleaseProject();
    {
        QFile file(dataFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (qint64 i = 0; i < 100000; i += 3) {
            file.seek(layout.offset0 + i * layout.recordSize);
            file.write(QByteArray::fromHex("ffffffff"));
        }
    }
    WriteText(f.path("source.txt"), SourceLines(10000, 58, true));
    f.session->LoadFile(lake);
    const TableState old = StateOf(*f.Table("Data")->GetDataset());
    f.session->ReleaseProject();

    // The project is put back in its own folder before each run, so that
    // the paths it names stay its own.
    const QTemporaryDir scratch;
    const QString work = base;
    const QString pristine = QDir(scratch.path()).filePath("Pristine");
    CopyFolder(base, pristine);
    const QString copyFolder = QDir(scratch.path()).filePath("Copy");
    const QString copyProject = QDir(copyFolder).filePath("Copy.mx2");
    const QString exported = QDir(copyFolder).filePath("Export.bds");
    // The project the child leaves: Save As makes its own, once complete.
    const auto reopen = [&](const QString& op) {
        const bool copied = op == "saveas" && QFileInfo::exists(copyProject);
        f.session->LoadFile(copied ? copyProject : QDir(work).filePath("Lake.mx2"));
        return copied;
    };
    // The exported table's state; count -1 when there is none.
    const auto exportState = [&] {
        if (!QFileInfo::exists(exported))
            return TableState{};
        TBinaryDataSet ds(nullptr, false);
        ds.FileName = exported;
        ds.Open();
        return StateOf(ds);
    };
    // The copy folder holds the copied project and the table files it
    // names, and nothing else.
    const auto expectOnlyTheCopy = [&] {
        f.session->LoadFile(copyProject);
        ASSERT_TRUE(f.session->IsOpen());
        QStringList expected{"Copy.mx2"};
        for (int i = 0; i < f.Db()->GetTableCount(); ++i) {
            const QFileInfo file(f.Db()->TableAt(i)->GetFileName());
            EXPECT_EQ(file.absolutePath(), copyFolder);
            expected << file.fileName();
        }
        EXPECT_EQ(StateOf(*f.Table("Data")->GetDataset()), old);
        f.session->ReleaseProject();
        expected.sort();
        EXPECT_EQ(FilesIn(copyFolder), expected);
    };
    const QString dataName = QFileInfo(dataFile).fileName();
    // An import's copy and length mark, the same under their scratch names,
    // and the new table under its scratch name.
    QStringList undoFiles{QDir(work).filePath(SiblingPath(dataName, ".imp")),
                          QDir(work).filePath(SiblingPath(dataName, ".len"))};
    undoFiles << ScratchPath(undoFiles[0]) << ScratchPath(undoFiles[1]) << ScratchPath(QDir(work).filePath(dataName));
    const KilledOperation& op = GetParam();
    SCOPED_TRACE(op.name);
    const QString opName = QString::fromLatin1(op.name);
    const QString target = opName == "export" ? exported : copyProject;
    const auto prepare = [&] {
        CopyFolder(pristine, work);
        QDir(copyFolder).removeRecursively();
        QDir().mkpath(copyFolder);
    };
    // The whole run: its steps, and the table it makes.
    prepare();
    const ChildRun whole = RunChild({opName, QDir(work).filePath("Lake.mx2"), "0", target});
    ASSERT_FALSE(whole.killed);
    ASSERT_EQ(whole.exitCode, 0);
    ASSERT_TRUE(whole.output.startsWith("steps ")) << whole.output.toStdString();
    const qint64 steps = whole.output.mid(6).trimmed().toLongLong();
    ASSERT_GT(steps, 2);
    reopen(opName);
    ASSERT_TRUE(f.session->IsOpen());
    const TableState made = StateOf(*f.Table("Data")->GetDataset());
    f.session->ReleaseProject();
    const TableState madeExport = exportState();
    if (opName == "export") {
        // Records reached the export (about one in ten).
        ASSERT_GT(madeExport.count, 5000);
    }

    // The first and last steps, and a seeded draw of the others, each
    // step once (a short run is killed at every step).
    QList<qint64> points{1, steps};
    QRandomGenerator draw(static_cast<quint32>(qHash(QByteArray(op.name))));
    while (points.size() < std::min<qint64>(op.kills, steps)) {
        const qint64 point = 1 + static_cast<qint64>(draw.bounded(static_cast<quint64>(steps)));
        if (!points.contains(point))
            points << point;
    }
    int asBefore = 0;
    int asAfter = 0;
    int undone = 0;
    int exportNone = 0;
    int exportWhole = 0;
    int projectsCopied = 0;
    int copiesWithoutProject = 0;
    for (const qint64 point : points) {
        SCOPED_TRACE("killed at step " + std::to_string(point) + " of " + std::to_string(steps));
        prepare();
        const ChildRun run = RunChild({opName, QDir(work).filePath("Lake.mx2"), QString::number(point), target});
        EXPECT_TRUE(run.killed);
        // What the killed program had begun is undone at the open, and
        // the user is told so once.
        const bool undo = std::any_of(undoFiles.begin(), undoFiles.end(),
                                      [](const QString& file) { return QFileInfo::exists(file); });
        Messages().clearAsked();
        if (undo)
            Messages().expect(MsgAnswer::Ok);
        const bool copied = reopen(opName);
        ASSERT_TRUE(f.session->IsOpen());
        KIVBinaryDataSet& data = *f.Table("Data")->GetDataset();
        if (copied) {
            EXPECT_EQ(QFileInfo(data.FileName).absolutePath(), copyFolder);
        }
        const TableState now = StateOf(data);
        EXPECT_TRUE(now == old || now == made) << now.count << " records";
        asBefore += now == old && !(old == made);
        asAfter += now == made;
        if (undo) {
            ++undone;
            EXPECT_EQ(now, old);
            EXPECT_EQ(Messages().askedTexts(),
                      QStringList{opName.startsWith("import-")
                                      ? kDataUndone
                                      : "A change to table 'Data' was interrupted and has been undone: the "
                                        "table is as it was before the change."});
            f.session->ReleaseProject();
            f.session->LoadFile(QDir(work).filePath("Lake.mx2"));  // no second word
        }
        f.session->ReleaseProject();
        // The killed program's lock on the old project is stale: the
        // next open takes it over.
        if (copied) {
            f.session->LoadFile(QDir(work).filePath("Lake.mx2"));
            EXPECT_FALSE(f.session->IsReadOnly());
            f.session->ReleaseProject();
        }
        EXPECT_EQ(Leftovers(work), QStringList());
        if (opName == "export") {
            const TableState left = exportState();
            EXPECT_TRUE(left == TableState{} || left == madeExport) << left.count << " records exported";
            exportNone += left == TableState{};
            exportWhole += left == madeExport;
        }
        projectsCopied += copied;
        if (opName == "export" || opName == "saveas") {
            // What the kill left in the target folder is no file of a
            // project: no table without its project file.
            // Only scratch and lock files, a whole export, and before
            // the project file only whole copies of the tables.
            bool wholeCopies = false;
            for (const QString& name : FilesIn(copyFolder)) {
                if (name.startsWith(".~") || name == "Export.bds" || copied)
                    continue;
                wholeCopies = true;
                ASSERT_TRUE(name.startsWith("Copy - ")) << name.toStdString();
                EXPECT_EQ(ReadAll(QDir(copyFolder).filePath(name)),
                          ReadAll(QDir(pristine).filePath("Lake - " + name.mid(7))))
                    << name.toStdString();
            }
            copiesWithoutProject += wholeCopies;
            // The next run to the same names (an export into a whole
            // one would add to it: that one is complete already).
            if (opName == "export" && exportState() == madeExport) {
                EXPECT_EQ(FilesIn(copyFolder), QStringList{"Export.bds"});
                continue;
            }
            // A scratch copy too of a table since removed from the project.
            if (opName == "saveas")
                WriteText(QDir(copyFolder).filePath(".~new.Copy - Removed.bds#"), "half a table");
            const ChildRun next = RunChild({opName, QDir(work).filePath("Lake.mx2"), "0", target});
            ASSERT_FALSE(next.killed);
            EXPECT_EQ(next.exitCode, 0);
            if (opName == "export") {
                EXPECT_EQ(exportState(), madeExport);
                EXPECT_EQ(FilesIn(copyFolder), QStringList{"Export.bds"});
            } else {
                expectOnlyTheCopy();
            }
        }
    }
    std::cout << "[   kills  ] " << op.name << ": " << points.size() << " of " << steps << " steps; Data "
              << asBefore << " as before, " << asAfter << " as made; " << undone << " undone and told at open; "
              << exportNone << " exports absent, " << exportWhole << " whole; " << projectsCopied
              << " copied projects complete, " << copiesWithoutProject
              << " with whole table copies but no project file" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Operations, KilledRewrite,
                         testing::Values(KilledOperation{"sort", 10}, KilledOperation{"pack", 10},
                                         KilledOperation{"save", 6}, KilledOperation{"saveas", 10},
                                         KilledOperation{"export", 10}, KilledOperation{"import-replace", 6},
                                         KilledOperation{"import-insert", 6}, KilledOperation{"import-append", 6},
                                         KilledOperation{"import-overwrite", 6}, KilledOperation{"import-merge", 6}),
                         [](const testing::TestParamInfo<KilledOperation>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
