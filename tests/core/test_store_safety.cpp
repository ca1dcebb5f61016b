#include <cerrno>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include "core/files/FileLayer.h"
#include "core/files/FileLayerFaults.h"
#include "core/files/FileLock.h"
#include "core/files/LockHolder.h"
#include "core/files/FileUtils.h"
#include "core/store/ImportUndo.h"
#include "tests/core/TableFileFixture.h"
#include "tests/support/FileJournal.h"
#include "tests/support/ScriptedMessageService.h"

// What another program, a planted link or a crash may do to a table file,
// and what the store does about it.

class StoreSafetyTest : public TableFileTest
{
protected:
    // Eight records 8..1 of one integer field.
    std::unique_ptr<TBinaryDataSet> Table()
    {
        auto ds = Create({{"N", ftInteger, 0}});
        for (int v = 8; v >= 1; --v)
            AppendRecord(*ds, {v});
        return ds;
    }
    // What the open of the table clears beside it, holding it as a
    // project's table holds it.
    LeftoverFiles Recover()
    {
        TFileLock hold;
        EXPECT_TRUE(hold.Acquire(path()));
        return RecoverLeftovers(hold);
    }
    ScriptedMessageService m_messages;
};

TEST_F(StoreSafetyTest, ProtectedTableRefusesEveryRewrite)
{
    auto ds = Table();
    ds->Close();
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ds->Open();
    const QByteArray before = ReadBytes(path());
    // The system's reason, in the system's language.
    const QString refusal = "Cannot write file \"" + path() + "\". " + SystemErrorReason(EACCES);
    const std::pair<const char*, std::function<void()>> rewrites[] = {
        {"sort", [&] { ds->SortRecords({1}, true, 1, 8); }},
        {"shuffle", [&] { ds->Shuffle(); }},
        {"add column", [&] { ds->AddColumn(1, "X", ftInteger, 0, true, false); }},
        {"delete column", [&] { ds->DeleteColumn(0); }},
        {"pack",
         [&] {
             ds->SetDirectMode(true);
             ds->DirectGoto(1);
             ds->DirectMarkDeleted();
         }},
    };
    for (const auto& [name, run] : rewrites) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf(run), refusal);
        if (ds->DirectMode())
            ds->SetDirectMode(false);
        EXPECT_EQ(ReadBytes(path()), before);
        EXPECT_EQ(QFileInfo(path()).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        EXPECT_EQ(Files(), QStringList{"t.bds"});
    }
}

TEST_F(StoreSafetyTest, FileChangedByAnotherProgramIsNeverWritten)
{
    struct Change
    {
        const char* name;
        const char* says;
        std::function<void(const QString& file, const QByteArray& bytes)> apply;
    } changes[] = {
        // Cut back to five records: an append would have left a gap of zeros.
        {"truncated", "changed its size",
         [](const QString& file, const QByteArray& bytes) { ASSERT_EQ(::truncate(qPrintable(file), bytes.size() - 3 * 8), 0); }},
        // A new file of the same name, as an editor saves.
        {"replaced", "was replaced",
         [](const QString& file, const QByteArray& bytes) {
             WriteBytes(file + ".other", bytes);
             ASSERT_TRUE(QFile::rename(file + ".other", file) || (QFile::remove(file) && QFile::rename(file + ".other", file)));
         }},
        {"deleted", "was deleted or moved", [](const QString& file, const QByteArray&) { QFile::remove(file); }},
        // The header rewritten in place, the size kept.
        {"rewritten", "was rewritten",
         [](const QString& file, const QByteArray& bytes) {
             QByteArray other = bytes;
             other[8] = 0x7f;
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(other.left(12));
         }},
    };
    const std::pair<const char*, std::function<void(TBinaryDataSet&)>> writes[] = {
        {"append",
         [](TBinaryDataSet& ds) {
             ds.Append();
             ds.SetValue(1, 99);
             ds.Post();
         }},
        {"edit",
         [](TBinaryDataSet& ds) {
             ds.First();
             ds.Edit();
             ds.SetValue(1, 99);
             ds.Post();
         }},
        {"sort", [](TBinaryDataSet& ds) { ds.SortRecords({1}, true, 1, 8); }},
        {"add column", [](TBinaryDataSet& ds) { ds.AddColumn(1, "X", ftInteger, 0, false, false); }},
        {"save", [](TBinaryDataSet& ds) { ds.WriteHeader(); }},
    };
    for (const Change& change : changes) {
        for (const auto& [what, write] : writes) {
            SCOPED_TRACE(std::string(change.name) + ", then " + what);
            QFile::remove(path());
            auto ds = Table();
            const QByteArray bytes = ReadBytes(path());
            change.apply(path(), bytes);
            const QByteArray left = ReadBytes(path());
            const bool existed = QFileInfo::exists(path());
            const QString error = ErrorOf([&] { write(*ds); });
            EXPECT_EQ(error, "The table file " + path() + " " + change.says +
                                 " by another program while the project was open; nothing was written. "
                                 "Close the project and open it again.");
            EXPECT_EQ(QFileInfo::exists(path()), existed);
            EXPECT_EQ(ReadBytes(path()), left);
            if (ds->DataSetState() != TBinaryDataSet::State::Browse && ds->Active())
                ds->Cancel();
            ds.reset();
            QFile::remove(path());
        }
    }
}

TEST_F(StoreSafetyTest, ScratchNamesAreCreatedNeverFollowed)
{
    // A link at the sort's scratch name, and a leftover file at it: the sort
    // writes neither the link's target nor into the leftover.
    const QByteArray victim = "a file of somebody else\n";
    WriteBytes(path("victim.txt"), victim);
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "leftover");
        auto ds = Table();
        if (link)
            ASSERT_EQ(::symlink(qPrintable(path("victim.txt")), qPrintable(ScratchPath(path()))), 0);
        else
            WriteBytes(ScratchPath(path()), "half a table");
        ds->SortRecords({1}, true, 1, 8);
        EXPECT_EQ(ReadBytes(path("victim.txt")), victim);
        EXPECT_EQ(Files(), (QStringList{"t.bds", "victim.txt"}));
        ds->First();
        EXPECT_EQ(ds->GetValue(1).toInt(), 1);
        ds.reset();
        QFile::remove(path());
    }
}

// The undo copy or length mark an import leaves when it is killed: what
// TImportUndo writes for the table as it is now.
QByteArray UndoFileOf(const QString& table, TImportUndo::Kind kind)
{
    TImportUndo undo(table, kind);
    QFile file(TImportUndo::MarkPath(table, kind));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(StoreSafetyTest, LeftoversOfAnInterruptedRewriteAreCleared)
{
    auto ds = Table();
    ds.reset();
    // The table before the import, and as a killed import left it: its
    // last record changed and one appended.
    const QByteArray before = ReadBytes(path());
    const QByteArray copy = UndoFileOf(path(), TImportUndo::Kind::Copy);
    const QByteArray mark = UndoFileOf(path(), TImportUndo::Kind::LengthMark);
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_FALSE(mark.isEmpty());
    QByteArray changed = before;
    changed[changed.size() - 1] = 'X';
    changed += QByteArray(8, 'Y');
    QByteArray appended = before + QByteArray(8, 'Y');
    const QString scratch = QFileInfo(ScratchPath(path())).fileName();
    struct Case
    {
        const char* what;
        QByteArray table;
        QList<QPair<QString, QByteArray>> leftovers;
        QByteArray tableAfter;
        QStringList removed;
        bool rolledBack;
    } cases[] = {
        {"nothing", before, {}, before, {}, false},
        {"the rename never happened: the table is whole, the new file goes", before,
         {{scratch, "half a table"}}, before, {scratch}, false},
        {"the copy was never complete: the import had not begun", before,
         {{".~new.t.imp#", copy.left(20)}}, before, {".~new.t.imp#"}, false},
        {"an import had begun to change the table: it is made again from the copy", changed,
         {{"t.imp", copy}}, before, {}, true},
        {"an import had begun to append: the table is cut back", appended, {{"t.len", mark}}, before, {}, true},
        {"the copy is the table before the import; the mark goes with it", changed,
         {{"t.imp", copy}, {"t.len", mark}}, before, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path(), c.table);
        for (const auto& [name, bytes] : c.leftovers)
            WriteBytes(path(name), bytes);
        const LeftoverFiles found = Recover();
        QStringList removed;
        for (const QString& file : found.removed)
            removed << QFileInfo(file).fileName();
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(!found.rolledBackFrom.isEmpty(), c.rolledBack);
        EXPECT_EQ(found.strays, QStringList());
        EXPECT_EQ(ReadBytes(path()), c.tableAfter);
        EXPECT_EQ(Files(), QStringList{"t.bds"});
    }
}

// An import's length mark is on the disk before the table changes, and its
// removal once the import commits: a power loss at any step of an append
// leaves the table as it was or with the whole import, never with part of
// it, nor cut back after the import was reported complete.
TEST_F(StoreSafetyTest, PowerLossAtAnyStepOfAnAppendLeavesTheTableOldOrNew)
{
    auto ds = Table();
    const QByteArray before = ReadBytes(path());
    TFileJournal journal(m_dir.path());
    {
        ScopedFileStepWatcher watch(journal);
        TImportUndo undo(path(), TImportUndo::Kind::LengthMark);
        TBulkAppend bulk(*ds);
        for (int v = 9; v <= 11; ++v)
            AppendRecord(*ds, {v});
        bulk.Commit();
        ds->WriteHeader();
        undo.Commit();
    }
    const QByteArray after = ReadBytes(path());
    ASSERT_EQ(after.size(), before.size() + 3 * 8);
    ds.reset();
    for (qsizetype n = 1; n <= journal.Steps().size() + 1; ++n) {
        SCOPED_TRACE("power lost before step " + std::to_string(n) + " of " + journal.Steps().join(", ").toStdString());
        journal.Crash(n);
        const LeftoverFiles found = Recover();
        EXPECT_EQ(found.strays, QStringList());
        const QByteArray table = ReadBytes(path());
        if (n <= journal.Steps().size())
            EXPECT_TRUE(table == before || table == after) << table.size() << " bytes";
        else
            EXPECT_EQ(table, after);
        EXPECT_EQ(Files(), QStringList{"t.bds"});
    }
}

TEST_F(StoreSafetyTest, FilesAtTheUndoNamesThatBelongToNoImportAreLeftAndReported)
{
    auto ds = Table();
    ds.reset();
    const QByteArray table = ReadBytes(path());
    const QByteArray mark = UndoFileOf(path(), TImportUndo::Kind::LengthMark);
    // Undo files made for another table, and for this name when its file
    // had other fields.
    WriteBytes(path("u.bds"), table);
    const QByteArray otherTables = UndoFileOf(path("u.bds"), TImportUndo::Kind::Copy);
    QFile::remove(path("u.bds"));
    QFile::remove(path());
    auto other = Create({{"N", ftInteger, 0}, {"M", ftInteger, 0}});
    AppendRecord(*other, {1, 2});
    other.reset();
    const QByteArray otherLayouts = UndoFileOf(path(), TImportUndo::Kind::Copy);
    WriteBytes(path(), table);
    QByteArray longer = mark;
    qToLittleEndian<qint64>(table.size() + 8, longer.data() + longer.size() - 8);
    // The tag with a length the table never had: shorter than its header.
    QByteArray tooShort = mark;
    qToLittleEndian<qint64>(4, tooShort.data() + tooShort.size() - 8);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } strays[] = {
        {"t.imp", "a note of the user's own\n"},  // 26 bytes of text
        {"t.len", "12x\n"},
        {"t.len", QByteArray::number(table.size() - 8) + '\n'},  // an untagged length
        {"t.len", ""},
        {"t.imp", otherTables},
        {"t.imp", otherLayouts},
        {"t.imp", otherTables.left(otherTables.size() - 1)},
        {"t.len", longer},
        {"t.len", tooShort},
    };
    for (const auto& stray : strays) {
        SCOPED_TRACE(std::string(stray.name) + " " + stray.bytes.left(30).toStdString());
        WriteBytes(path(stray.name), stray.bytes);
        LeftoverFiles found;
        EXPECT_NO_THROW(found = Recover());
        EXPECT_EQ(found.strays, QStringList{path(stray.name)});
        EXPECT_TRUE(found.rolledBackFrom.isEmpty());
        EXPECT_EQ(ReadBytes(path()), table);
        EXPECT_EQ(ReadBytes(path(stray.name)), stray.bytes);
        QFile::remove(path(stray.name));
    }
    // The names the store no longer uses are somebody else's.
    WriteBytes(path("t.new"), "a user's file");
    WriteBytes(path("t.old"), "another");
    EXPECT_EQ(Recover().strays, QStringList());
    EXPECT_EQ(Files(), (QStringList{"t.bds", "t.new", "t.old"}));
    QFile::remove(path("t.new"));
    QFile::remove(path("t.old"));
    // A link at the import's copy or mark is none: left, never followed.
    WriteBytes(path("victim.txt"), "8\n");
    for (const char* name : {"t.imp", "t.len"}) {
        ASSERT_EQ(::symlink(qPrintable(path("victim.txt")), qPrintable(path(name))), 0);
        EXPECT_EQ(Recover().strays, QStringList{path(name)});
        EXPECT_EQ(ReadBytes(path()), table);
        EXPECT_EQ(ReadBytes(path("victim.txt")), "8\n");
        EXPECT_TRUE(QFileInfo(path(name)).isSymLink());
        QFile::remove(path(name));
    }
}

// A table is held once: a second hold, as another project of another
// program (or of this one) would take, is refused and names who holds it,
// and a second data set opens the table only to read it.  The hold stays
// on the table through a close and through each rewrite, a new file
// taking the table's name, and goes with the data set, its holder file
// with it.
TEST_F(StoreSafetyTest, ATableIsHeldOnceAndThroughItsRewrites)
{
    auto ds = Table();
    ds->Close();
    ds->HoldsFile = true;
    ds->Open();
    const QString holderFile = TFileLock::HolderPath(path());
    EXPECT_EQ(Files(), (QStringList{".~lock.t.bds#", "t.bds"}));
    const auto holder = [&] {
        TFileLock other;
        return other.Acquire(path()) ? QString() : other.Holder();
    };
    const QString me = holder();
    EXPECT_TRUE(me.contains(" (process " + QString::number(::getpid()) + ") since ")) << me.toStdString();
    {
        TBinaryDataSet second(nullptr, false);
        second.HoldsFile = true;
        second.FileName = path();
        EXPECT_EQ(ErrorOf([&] { second.Open(); }),
                  "The table file " + path() + " is open for writing by " + me + ".");
        EXPECT_FALSE(second.Active());
        second.ReadOnly = true;
        second.Open();
        EXPECT_EQ(second.RecordCount(), 8);
    }
    const std::pair<const char*, std::function<void()>> rewrites[] = {
        {"close", [&] {
             ds->Close();
             ds->Open();
         }},
        {"sort", [&] { ds->SortRecords({1}, true, 1, 8); }},
        {"add column", [&] { ds->AddColumn(1, "X", ftInteger, 0, false, false); }},
        {"pack", [&] {
             ds->SetDirectMode(true);
             ds->DirectGoto(1);
             ds->DirectMarkDeleted();
             ds->SetDirectMode(false);
         }},
    };
    for (const auto& [name, rewrite] : rewrites) {
        SCOPED_TRACE(name);
        rewrite();
        EXPECT_EQ(holder(), me);
    }
    ds.reset();
    EXPECT_EQ(Files(), QStringList{"t.bds"});
    EXPECT_EQ(holder(), QString());
}

// The hold of a program that ended without letting go never blocks, and
// its holder file says what it was doing.  On a file system without locks
// the holder file alone holds the table, as the project's lock holds a
// project: a holder that is gone from this computer holds nothing, one
// that runs keeps the table.
TEST_F(StoreSafetyTest, AHoldLeftBehindNeverBlocks)
{
    Table().reset();
    const QString holderFile = TFileLock::HolderPath(path());
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForFinished());
    const auto leftBy = [&](qint64 pid) {
        return "someone\n" + QByteArray(host) + "\n" + QByteArray::number(pid) + "\n2026-01-01T08:00:00\nimport\n";
    };
    const auto namesMe = [&] { return TLockHolder::Read(holderFile).pid == ::getpid(); };
    {
        // The lock decides: a holder file of a program that runs, but holds
        // no lock, is left behind.
        WriteBytes(holderFile, leftBy(1));
        TFileLock hold;
        EXPECT_TRUE(hold.Acquire(path()));
        EXPECT_EQ(hold.Interrupted(), "import");
        EXPECT_TRUE(namesMe());
    }
    EXPECT_EQ(Files(), QStringList{"t.bds"});
    ScopedNoFileLocks noLocks;
    {
        WriteBytes(holderFile, leftBy(gone.processId()));
        TFileLock hold;
        EXPECT_TRUE(hold.Acquire(path()));
        EXPECT_EQ(hold.Interrupted(), "import");
        EXPECT_TRUE(namesMe());
    }
    EXPECT_EQ(Files(), QStringList{"t.bds"});
    WriteBytes(holderFile, leftBy(1));
    TFileLock hold;
    EXPECT_FALSE(hold.Acquire(path()));
    EXPECT_EQ(hold.Holder(), "someone on " + QString::fromLocal8Bit(host) + " (process 1) since 2026-01-01T08:00:00");
    EXPECT_EQ(ReadBytes(holderFile), leftBy(1));
}

TEST_F(StoreSafetyTest, MoreRecordsThanARecordNumberCountsIsDamage)
{
    // 2^31 records of 8 bytes: a sparse file of 16 GB that takes no room.
    auto ds = Create({{"N", ftInteger, 0}});
    const qint64 offset0 = ds->Layout().offset0;
    ds->Close();
    for (const auto& [records, damaged] : {std::pair<qint64, bool>{(qint64(1) << 31) - 1, false},
                                           std::pair<qint64, bool>{qint64(1) << 31, true}}) {
        SCOPED_TRACE(records);
        ASSERT_EQ(::truncate(qPrintable(path()), offset0 + records * 8), 0);
        if (damaged) {
            EXPECT_EQ(ErrorOf([&] { ds->Open(); }), "Open: Table file is damaged: " + path());
            EXPECT_FALSE(ds->Active());
        } else {
            ds->Open();
            EXPECT_EQ(ds->RecordCount(), records);
            ds->Close();
        }
    }
}
