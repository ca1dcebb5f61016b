#include <cerrno>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/files/FileUtils.h"
#include "tests/core/TableFileFixture.h"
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
            ASSERT_EQ(::symlink(qPrintable(path("victim.txt")), qPrintable(path("t.new"))), 0);
        else
            WriteBytes(path("t.new"), "half a table");
        ds->SortRecords({1}, true, 1, 8);
        EXPECT_EQ(ReadBytes(path("victim.txt")), victim);
        EXPECT_EQ(Files(), (QStringList{"t.bds", "victim.txt"}));
        ds->First();
        EXPECT_EQ(ds->GetValue(1).toInt(), 1);
        ds.reset();
        QFile::remove(path());
    }
}

TEST_F(StoreSafetyTest, LeftoversOfAnInterruptedRewriteAreCleared)
{
    auto ds = Table();
    ds.reset();
    const QByteArray table = ReadBytes(path());
    const QByteArray copy = table.left(table.size() - 8);
    struct Case
    {
        QStringList leftovers;
        QByteArray tableAfter;
        QStringList removed;
        bool rolledBack;
    } cases[] = {
        {{}, table, {}, false},
        // The rename never happened: the table is whole, the new file goes.
        {{"t.new"}, table, {"t.new"}, false},
        {{"t.new", "t.old"}, table, {"t.new", "t.old"}, false},
        // An import had begun to change the table: its copy goes back.
        {{"t.imp"}, copy, {}, true},
        // An import had begun to append: the table is cut back to the
        // length its mark names (the last record's 8 bytes).
        {{"t.len"}, copy, {}, true},
        // The copy is the table before the import; the mark goes with it.
        {{"t.imp", "t.len"}, copy, {"t.len"}, true},
    };
    const auto content = [&](const QString& name) {
        if (name == "t.imp")
            return copy;
        if (name == "t.len")
            return QByteArray::number(copy.size()) + '\n';
        return QByteArray("partial");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftovers.join(QLatin1Char(',')).toStdString());
        WriteBytes(path(), table);
        for (const QString& name : c.leftovers)
            WriteBytes(path(name), content(name));
        const LeftoverFiles found = RecoverLeftovers(path());
        QStringList removed;
        for (const QString& file : found.removed)
            removed << QFileInfo(file).fileName();
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(!found.rolledBackFrom.isEmpty(), c.rolledBack);
        EXPECT_EQ(ReadBytes(path()), c.tableAfter);
        EXPECT_EQ(Files(), QStringList{"t.bds"});
    }
    // A mark that names no length the table had (longer than the table,
    // unreadable) cuts nothing and says so; the open stops there.
    for (const QByteArray& mark : {QByteArray::number(table.size() + 8) + '\n', QByteArray("12x\n"), QByteArray()}) {
        SCOPED_TRACE(mark.toStdString());
        WriteBytes(path(), table);
        WriteBytes(path("t.len"), mark);
        EXPECT_THROW(RecoverLeftovers(path()), MxException);
        EXPECT_EQ(ReadBytes(path()), table);
        QFile::remove(path("t.len"));
    }
    // A link at the import's copy or mark is none: removed, never followed.
    WriteBytes(path(), copy);
    WriteBytes(path("victim.txt"), "8\n");
    for (const char* name : {"t.imp", "t.len"}) {
        ASSERT_EQ(::symlink(qPrintable(path("victim.txt")), qPrintable(path(name))), 0);
        EXPECT_TRUE(RecoverLeftovers(path()).rolledBackFrom.isEmpty());
        EXPECT_EQ(ReadBytes(path()), copy);
        EXPECT_EQ(ReadBytes(path("victim.txt")), "8\n");
        EXPECT_EQ(Files(), (QStringList{"t.bds", "victim.txt"}));
    }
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
