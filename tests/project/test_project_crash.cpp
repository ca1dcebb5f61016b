#include <algorithm>
#include <functional>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QProcess>
#include <QRandomGenerator>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/store/BinaryDataSet.h"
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
    return QDir(folder).entryList({"*.new", "*.old", "*.imp", "*.len", "*.bak", ".~lock.*"},
                                  QDir::Files | QDir::Hidden | QDir::System);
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
    // the lock is this program's.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_EQ(Leftovers(f.dir.path()), QStringList());
    f.session->LoadFile(lake);
    ASSERT_TRUE(f.session->IsOpen());
    EXPECT_FALSE(f.session->IsReadOnly());
    EXPECT_EQ(Leftovers(f.dir.path()), QStringList{".~lock.Lake.mx2#"});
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

// The main window over a project another program holds.
class ReadOnlyProject : public TableWindowTest
{
};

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

    MxTableView* view = OpenWindow(Table("Data"));
    ASSERT_TRUE(view && view->Grid());
    TTableGrid& grid = *view->Grid();
    const QModelIndex length = Cell(&grid, 2, Table("Data")->FindColumnByCaption("Length")->GetField());
    grid.setCurrentIndex(length);
    const QString before = length.data().toString();
    ASSERT_FALSE(before.isEmpty());
    QTest::keyClick(&grid, Qt::Key_5);
    EXPECT_EQ(length.data().toString(), before);
    EXPECT_TRUE(form.statusBar()->currentMessage().startsWith("The project is read-only here"))
        << form.statusBar()->currentMessage().toStdString();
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

// Each rewrite runs in a child that kills itself (SIGKILL) at a step of the
// store's file layer drawn from a seeded list; the steps of a whole run
// are counted first.  After every kill the project opens, its Data table is
// exactly the old or the new one, and no scratch or lock file is left once
// it is closed again.  The imports read 10,000 lines, one in a thousand
// refused, of which the append and the overwrite add past the end.
TEST(KilledRewrite, LeavesTheOldOrTheNewTable)
{
    ProjectFixture f;
    f.NewProject();
    const QString base = f.dir.path();
    const QString lake = f.path("Lake.mx2");
    {
        KIVBinaryDataSet& data = *f.Table("Data")->GetDataset();
        const int key = KeyField(data);
        ASSERT_GT(key, 0);
        QRandomGenerator random(57);
        TBulkAppend bulk(data);
        for (int i = 0; i < 100000; ++i) {
            data.Append();
            data.SetValue(key, static_cast<int>(random.bounded(30000)));
            data.Post();
        }
        bulk.Commit();
    }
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
    {
        QRandomGenerator random(58);
        QByteArray source;
        for (int i = 1; i <= 10000; ++i)
            source += i % 1000 == 0 ? QByteArray("x\n") : QByteArray::number(random.bounded(30000)) + '\n';
        WriteText(f.path("source.txt"), source);
    }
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
    // The project the child leaves: Save As makes its own, once complete.
    const auto reopen = [&](const QString& op) {
        const bool copied = op == "saveas" && QFileInfo::exists(copyProject);
        f.session->LoadFile(copied ? copyProject : QDir(work).filePath("Lake.mx2"));
        return copied;
    };
    struct Operation
    {
        const char* name;
        int kills;
    } operations[] = {{"sort", 10},          {"pack", 10},          {"save", 6},
                      {"saveas", 8},         {"import-replace", 6}, {"import-insert", 6},
                      {"import-append", 6},  {"import-overwrite", 6}, {"import-merge", 6}};

    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        const auto prepare = [&] {
            CopyFolder(pristine, work);
            QDir(copyFolder).removeRecursively();
            QDir().mkpath(copyFolder);
        };
        // The whole run: its steps, and the table it makes.
        prepare();
        const ChildRun whole = RunChild({op.name, QDir(work).filePath("Lake.mx2"), "0", copyProject});
        ASSERT_FALSE(whole.killed);
        ASSERT_EQ(whole.exitCode, 0);
        ASSERT_TRUE(whole.output.startsWith("steps ")) << whole.output.toStdString();
        const qint64 steps = whole.output.mid(6).trimmed().toLongLong();
        ASSERT_GT(steps, 2);
        reopen(op.name);
        ASSERT_TRUE(f.session->IsOpen());
        const TableState made = StateOf(*f.Table("Data")->GetDataset());
        f.session->ReleaseProject();

        // The first and last steps, and a seeded draw of the others, each
        // step once (a short run is killed at every step).
        QList<qint64> points{1, steps};
        QRandomGenerator draw(static_cast<quint32>(qHash(QByteArray(op.name))));
        while (points.size() < std::min<qint64>(op.kills, steps)) {
            const qint64 point = 1 + static_cast<qint64>(draw.bounded(static_cast<quint64>(steps)));
            if (!points.contains(point))
                points << point;
        }
        for (const qint64 point : points) {
            SCOPED_TRACE("killed at step " + std::to_string(point) + " of " + std::to_string(steps));
            prepare();
            const ChildRun run = RunChild({op.name, QDir(work).filePath("Lake.mx2"), QString::number(point), copyProject});
            EXPECT_TRUE(run.killed);
            const bool copied = reopen(op.name);
            ASSERT_TRUE(f.session->IsOpen());
            KIVBinaryDataSet& data = *f.Table("Data")->GetDataset();
            if (copied) {
                EXPECT_EQ(QFileInfo(data.FileName).absolutePath(), copyFolder);
            }
            const TableState now = StateOf(data);
            EXPECT_TRUE(now == old || now == made) << now.count << " records";
            f.session->ReleaseProject();
            // The killed program's lock on the old project is stale: the
            // next open takes it over.
            if (copied) {
                f.session->LoadFile(QDir(work).filePath("Lake.mx2"));
                EXPECT_FALSE(f.session->IsReadOnly());
                f.session->ReleaseProject();
            }
            EXPECT_EQ(Leftovers(work), QStringList());
            if (copied) {
                EXPECT_EQ(Leftovers(copyFolder), QStringList());
            }
        }
    }
}
