/*
 * Checks the helpers that build, resolve, copy and write files, and the small text types beside
 * them, by their results on real files in temporary folders. The failure tests for copying and
 * writing share a pattern: put known bytes in the destination, list the folder, call the writer,
 * then compare both bytes and list, so that a leftover scratch file shows as well as a damaged
 * destination. A scripted message service answers questions in advance. Size limits, write faults,
 * the current folder and the locale are held by scoped objects, whose blocks mark where the
 * changed state ends. The later tests need no files and compare against fixed texts.
 */
#include <cerrno>
#include <functional>
#include <string>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/files/AtomicWrite.h"
#include "core/files/FileLayerFaults.h"
#include "core/files/FileUtils.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FieldMapEntry.h"
#include "core/text/UserInterval.h"
#include "core/text/Vocabulary.h"
#include "core/files/Xml.h"
#include "tests/support/FileJournal.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedCurrentFolder.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

QString L(const char* text)
{
    return QString::fromUtf8(text);
}

// Replaces whatever the file held, since opening for writing alone truncates it. The assertion
// leaves only this helper: after a failed open the test is marked as failed, but the caller runs
// on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text for a file that cannot be opened keeps it apart from an empty file, which reads
// as an empty array.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden entries are listed because the scratch files start with a dot, and the sort by name lets
// two listings be compared directly.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

}  // namespace

TEST(FileNames, PathsAndBaseNames)
{
    // An empty name becomes an underscore. "bds" gets a dot put before it, ".txt" does not get a
    // second one, and the one-letter "x" is joined without any, giving "ax".
    const struct { const char* folder; const char* name; const char* ext; const char* path; } cases[] = {
        {"/data", "", "bds", "/data/_.bds"},
        {"/data/", "a", ".txt", "/data/a.txt"},
        {"/", "a", "bds", "/a.bds"},
        {"/data", "a", "x", "/data/ax"},
        {"/data", "a b", "", "/data/a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeFilePath(L(c.folder), L(c.name), L(c.ext)), L(c.path)) << c.path;

    // One function cuts at the first dot, the other drops the folder and only the last extension:
    // "lake.v2.sel" gives "lake", while "/x.d/Lake.v2.mx2" gives "Lake.v2". The dot in the folder
    // "x.d" must not count.
    EXPECT_EQ(CutAtFirstDot(L("lake.v2.sel")), L("lake"));
    EXPECT_EQ(CutAtFirstDot(L("lake")), L("lake"));
    EXPECT_EQ(FileBaseName(L("/x.d/Lake.v2.mx2")), L("Lake.v2"));
    EXPECT_EQ(FileBaseName(L("/x.d/Lake")), L("Lake"));
    EXPECT_EQ(FileBaseName(L("Lake.")), L("Lake"));
}

// A name a project file gives is checked and used as one file: the one in
// the project's folder, never the one of that name in the folder the
// program was started in.
TEST(FileNames, RelativeNamesLieBesideTheFileThatNamesThem)
{
    QTemporaryDir project;
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    // From here a bare "own.log" handed to the system would open the one in home, which is the
    // mix-up the cases below must rule out.
    ScopedCurrentFolder current(home.path());
    ASSERT_TRUE(current.Changed());
    const QDir folder(project.path());
    const QString lake = folder.filePath(QStringLiteral("Lake.mx2"));
    // The two files share a name but not their content, so reading the resolved path at the end
    // tells which of them was reached.
    writeFile(folder.filePath(QStringLiteral("own.log")), "project's");
    writeFile(QDir(home.path()).filePath(QStringLiteral("own.log")), "home's");
    ASSERT_TRUE(folder.mkdir(QStringLiteral("sub")));
    // The link lies in the project folder but leads out of it, so a check that only compared path
    // texts would wrongly take "out/x.bds" for inside.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.filePath(QStringLiteral("out"))));
    const QString homeLog = QDir(home.path()).filePath(QStringLiteral("own.log"));
    const struct { QString name; QString used; bool inside; } cases[] = {
        {L("own.log"), folder.filePath(L("own.log")), true},
        {L("sub/new.bds"), folder.filePath(L("sub/new.bds")), true},
        {L("../x.bds"), folder.filePath(L("../x.bds")), false},
        {L("out/x.bds"), folder.filePath(L("out/x.bds")), false},
        {homeLog, homeLog, false},
        {QString(), QString(), false},
    };
    for (const auto& c : cases) {
        const QString used = ResolveNamedPath(c.name, lake);
        EXPECT_EQ(used, c.used) << c.name.toStdString();
        EXPECT_EQ(IsInsideFolder(used, folder.path()), c.inside) << c.name.toStdString();
        // The name as given must get the same verdict as its resolved path. "own.log" counts as
        // inside although the current folder is home, so a relative name is measured from the
        // folder passed in.
        EXPECT_EQ(IsInsideFolder(c.name, folder.path()), c.inside) << c.name.toStdString();
    }
    EXPECT_EQ(readFile(ResolveNamedPath(L("own.log"), lake)), "project's");
    // A project not saved yet has no folder of its own.
    EXPECT_EQ(ResolveNamedPath(L("own.log"), QString()), L("own.log"));
}

TEST(CopyFileWithPrompt, AsksOnlyBeforeReplacingAndNeverDestroysDest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath(QStringLiteral("a.bds"));
    const QString dest = dir.filePath(QStringLiteral("b.bds"));
    // The length is given because the content holds a zero byte at which a plain C string would
    // end: 6 + 1 + 5 = 12 bytes.
    const QByteArray content("source\0bytes", 12);
    writeFile(src, content);

    EXPECT_TRUE(CopyFileWithPrompt(src, dest, true));  // new file: no question
    EXPECT_EQ(readFile(dest), content);
    EXPECT_TRUE(Messages().asked().isEmpty());

    // Onto itself, also under another spelling: nothing happens.
    EXPECT_TRUE(CopyFileWithPrompt(src, dir.path() + QStringLiteral("/./a.bds"), true));
    EXPECT_EQ(readFile(src), content);
    EXPECT_TRUE(Messages().asked().isEmpty());

    writeFile(dest, "old");
    // Closing the question without an answer counts as a refusal, just like Cancel: the copy
    // returns false and the old bytes stay.
    for (MsgAnswer refusal : {MsgAnswer::Cancel, MsgAnswer::Dismissed}) {
        Messages().expect(refusal);
        EXPECT_FALSE(CopyFileWithPrompt(src, dest, true));
        EXPECT_EQ(readFile(dest), QByteArray("old"));
    }
    // The list of questions grows over the whole test, so a size of two also shows that the copies
    // before the loop asked nothing. It must hold before the entries are indexed.
    ASSERT_EQ(Messages().asked().size(), 2);
    EXPECT_EQ(Messages().asked()[0].text,
              QStringLiteral("The file ") + dest
                  + QStringLiteral(" allready exists. Do you want to replace it?"));
    EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Warning);
    EXPECT_EQ(Messages().asked()[0].buttons, MsgButtons::OkCancel);

    Messages().expect(MsgAnswer::Ok);
    EXPECT_TRUE(CopyFileWithPrompt(src, dest, true));
    EXPECT_EQ(readFile(dest), content);
    writeFile(dest, "old");
    // With the last argument false no answer is queued beforehand, and the existing file is
    // replaced all the same.
    EXPECT_TRUE(CopyFileWithPrompt(src, dest, false));
    EXPECT_EQ(readFile(dest), content);
}

TEST(CopyFileWithPrompt, FailuresLeaveDestAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dest = dir.filePath(QStringLiteral("b.bds"));
    writeFile(dest, "old");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Taken after the folder and the old destination exist, so any later difference comes from the
    // copy itself.
    const QStringList before = entries(dir.path());

    // A missing source and a folder given as source must both throw before the destination is
    // touched, even though replacing it was allowed.
    for (const QString& source : {dir.filePath(QStringLiteral("missing.bds")),
                                  dir.filePath(QStringLiteral("folder"))}) {
        EXPECT_THROW(CopyFileWithPrompt(source, dest, false), MxException) << source.toStdString();
        EXPECT_EQ(readFile(dest), QByteArray("old"));
        EXPECT_EQ(entries(dir.path()), before);
    }

    // A plain file where a folder must be.
    writeFile(dir.filePath(QStringLiteral("a.bds")), "new");
    // The destination's parent is b.bds itself, a plain file, so nothing can be created below it.
    EXPECT_THROW(CopyFileWithPrompt(dir.filePath(QStringLiteral("a.bds")),
                                    dest + QStringLiteral("/inner.bds"), false),
                 MxException);
    EXPECT_EQ(readFile(dest), QByteArray("old"));
}

TEST(CopyFileWithPrompt, AFailedWriteGivesTheSystemsReasonAndLeavesDest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dest = dir.filePath(QStringLiteral("b.bds"));
    writeFile(dest, "old");
    // A small file stays in the copy's write buffer to the end; a large one
    // is written a megabyte at a time, and fails after its first megabyte.
    const QString source = dir.filePath(QStringLiteral("a.bds"));
    // The size of the source and the largest file size the system then allows, both in bytes.
    struct Case
    {
        int size;
        rlim_t limit;
    };
    // In the first case 100 bytes meet a limit of 50. In the second, 2097252 bytes meet a limit of
    // 1048586: the first megabyte of 1048576 bytes fits and the next write has room for only 10
    // more.
    for (const Case c : {Case{100, 50}, Case{(2 << 20) + 100, (1 << 20) + 10}}) {
        SCOPED_TRACE(c.size);
        QByteArray content(c.size, 'n');
        // Marks the start of each 4096-byte block with a letter running from a to z and round
        // again, so blocks lost or swapped would show. A megabyte is 256 blocks, and 256 % 26 is
        // 22, so the second megabyte starts with 'w' where the first starts with 'a'.
        for (int i = 0; i < c.size; i += 4096)
            content[i] = static_cast<char>('a' + i / 4096 % 26);
        writeFile(source, content);
        const QStringList before = entries(dir.path());
        // Declared outside the block so that it can be checked once the limit is gone. A limit
        // still in force would also hit the next round's larger source file.
        QString error;
        {
            ScopedFileSizeLimit limit(c.limit);
            try {
                CopyFileWithPrompt(source, dest, false);
            } catch (const MxException& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        EXPECT_EQ(error, QStringLiteral("Cannot write the file ") + dest + QStringLiteral(": ") + SystemErrorReason(EFBIG));
        EXPECT_EQ(readFile(dest), QByteArray("old"));
        EXPECT_EQ(entries(dir.path()), before);
    }
    // Without the limit the large file arrives whole.
    EXPECT_TRUE(CopyFileWithPrompt(source, dest, false));
    // The source still holds the large content from the last round of the loop.
    EXPECT_EQ(readFile(dest), readFile(source));
}

// The writers of whole files share one routine: each goes through the
// file layer's steps in the one safe order, keeps the old file's
// permissions, and a full disk leaves the old file, no scratch file and the
// system's reason.
TEST(WholeFileWriters, ShareTheStepsAndLeaveTheOldFileOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("a.bds"));
    writeFile(source, QByteArray(5000, 'n'));
    const QString dest = dir.filePath(QStringLiteral("b.ini"));
    // The writers report failure in different ways, one by an optional text and one by an
    // exception. The lambdas turn both into a plain string, so one loop can check them alike.
    const struct
    {
        const char* name;
        std::function<QString()> write;  // the error, empty when none
    } writers[] = {
        {"WriteFileAtomically",
         [&] { return WriteFileAtomically(dest, QByteArray(5000, 'n')).value_or(QString()); }},
        {"CopyFileWithPrompt",
         [&] {
             try {
                 CopyFileWithPrompt(source, dest, false);
             } catch (const MxException& e) {
                 return e.message();
             }
             return QString();
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        writeFile(dest, "old");
        // Owner-only access is 0600, the mode compared at the end of the round. A new scratch file
        // would not have to carry it, so a match shows that the writer took it over from the old
        // file.
        ASSERT_TRUE(QFile::setPermissions(dest, QFile::ReadOwner | QFile::WriteOwner));
        const QStringList before = entries(dir.path());
        {
            // The fault ends with this block, because the same writer must succeed right after it.
            ScopedWriteFault fault(100);
            EXPECT_TRUE(writer.write().endsWith(SystemErrorReason(ENOSPC)));
        }
        EXPECT_EQ(readFile(dest), QByteArray("old"));
        EXPECT_EQ(entries(dir.path()), before);
        // The write, the flush of the scratch file's buffer, its flush to
        // the disk, the rename and the flush of the folder, in this order:
        // a power loss at any step leaves the old file or the new one and
        // no other, and once the writer returned, the new one.
        TFileJournal journal(dir.path());
        {
            ScopedFileStepWatcher watch(journal);
            EXPECT_EQ(writer.write(), QString());
        }
        // The scratch file lies in the destination's own folder, since a rename replaces a file in
        // one step only within one file system. Flushing the content to disk before the rename
        // keeps the new name from pointing at bytes that were never stored.
        EXPECT_EQ(journal.Steps(), (QStringList{"Write .~new.b.ini#", "Flush .~new.b.ini#", "SyncFile .~new.b.ini#",
                                                "Rename .~new.b.ini# b.ini", "SyncFolder ."}));
        // Five steps give six moments to look at: before each step, and with n = 6 after the last
        // one, when only the new content is accepted. The scratch file must not turn up at any of
        // them.
        for (qsizetype n = 1; n <= journal.Steps().size() + 1; ++n) {
            SCOPED_TRACE("power lost before step " + std::to_string(n));
            const QMap<QString, QByteArray> disk = journal.DiskBefore(n);
            EXPECT_EQ(disk.keys(), (QStringList{"a.bds", "b.ini"}));
            if (n <= journal.Steps().size())
                EXPECT_TRUE(disk.value("b.ini") == "old" || disk.value("b.ini") == QByteArray(5000, 'n'));
            else
                EXPECT_EQ(disk.value("b.ini"), QByteArray(5000, 'n'));
        }
        EXPECT_EQ(readFile(dest), QByteArray(5000, 'n'));
        EXPECT_EQ(entries(dir.path()), before);
        struct stat status = {};
        ASSERT_EQ(::stat(qPrintable(dest), &status), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    // A settings file kept behind a link is written where the link leads.
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    // Renaming over the link's own path would turn the link into a plain file and leave its target
    // old. Both are checked: the link is still a link, and the target has the new text.
    ASSERT_TRUE(QFile::link(dest, link));
    EXPECT_EQ(WriteFileAtomically(link, "through the link"), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(dest), QByteArray("through the link"));
}

TEST(Vocabularies, NamesAndFilters)
{
    // Codes without a name give an empty string. They are not one unbroken run: 34 has no name,
    // yet 131 has.
    EXPECT_EQ(GraphElementName(0), L("Title"));
    EXPECT_EQ(GraphElementName(131), L("Axis label"));
    EXPECT_EQ(GraphElementName(33), L("Sum of curves"));
    EXPECT_EQ(GraphElementName(34), QString());
    EXPECT_EQ(GraphElementName(-1), QString());
    EXPECT_EQ(ExportDestinationName(2), L("Morvex"));
    // Where a second argument is passed, it comes back unchanged for a code that has no name, as
    // with 1 here.
    EXPECT_EQ(ImportSourceName(128, L("kept")), L("Text"));
    EXPECT_EQ(ImportSourceName(1, L("kept")), L("kept"));
    EXPECT_EQ(DatePartName(7, L("kept")), L("Week and year"));
    EXPECT_EQ(DatePartName(9, L("kept")), L("kept"));
    EXPECT_EQ(TimePartName(5), L("Seconds of day"));
    EXPECT_EQ(TimePartName(6), QString());
    EXPECT_EQ(DateOrderName(3), L("MYD"));

    // Orders 0 to 5 cover the six ways to arrange day, month and year, with the separator set
    // twice. Order 6 lies outside and gives an empty format.
    const struct { int order; char sep; const char* format; } orders[] = {
        {0, '/', "MM/dd/YYYY"}, {1, '.', "dd.MM.YYYY"}, {2, '-', "YYYY-MM-dd"},
        {3, '.', "MM.YYYY.dd"}, {4, '.', "dd.YYYY.MM"}, {5, '-', "YYYY-dd-MM"}, {6, '.', ""},
    };
    for (const auto& c : orders)
        EXPECT_EQ(DateOrderFormat(c.order, QLatin1Char(c.sep)), L(c.format)) << c.order;

    EXPECT_EQ(ProjectFileFilter(), L("Morvex 2 project (*.mx2)|*.mx2"));
    EXPECT_EQ(FiSATFileFilter(), L("FiSAT length frequency file (*.lfq)|*.lfq"));
    // The stored filters are pairs of label and pattern split by bars. For Qt the pattern moves
    // into brackets after the label, replacing any already there, pairs are joined by two
    // semicolons, "*.*" becomes "*", and a semicolon between patterns becomes a space.
    EXPECT_EQ(ToQtFileFilter(ProjectFileFilter()), L("Morvex 2 project (*.mx2)"));
    EXPECT_EQ(ToQtFileFilter(TextFileFilter() + L("|All files (*.*)|*.*")),
              L("Text document (*.txt);;All files (*)"));
    EXPECT_EQ(ToQtFileFilter(L("Tables|*.bds;*.db")), L("Tables (*.bds *.db)"));
}

TEST(Vocabularies, EffortText)
{
    // The text is appended to what the string already holds, here the opening bracket. Each part
    // in use ends with a space, and a further one stands between them when both are used.
    const struct { bool use1, use2; const char* text; } cases[] = {
        {true, true, "(2 nets  12 hours )"},
        {true, false, "(2 nets )"},
        {false, true, "(12 hours )"},
        {false, false, "()"},
    };
    for (const auto& c : cases) {
        QString text = L("(");
        ComposeEffortText(text, 2, L("nets"), c.use1, 12, L("hours"), c.use2, L(")"));
        EXPECT_EQ(text, L(c.text));
    }
    // The amount is written with the locale's decimal sign, so 2.5 reads "2,5".
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    QString text;
    ComposeEffortText(text, 2.5, L("nets"), true, 0, QString(), false, QString());
    EXPECT_EQ(text, L("2,5 nets "));
}

TEST(UserIntervals, ContainAndPersist)
{
    const auto interval = [](const char* from, const char* to) {
        MxUserInterval i;
        i.From = L(from);
        i.To = L(to);
        return i;
    };
    // Both bounds belong to the interval. When From is greater than To it wraps round: "10" to "2"
    // holds 11 and 1 but not 5. Runs of digits compare as whole numbers, so "Net 9" lies before
    // "Net 10", and in "1,5" to "1,10" the 7 fits between 5 and 10 while 70 does not.
    const struct { const char* from; const char* to; const char* value; bool inside; } cases[] = {
        {"10", "2", "11", true}, {"10", "2", "1", true}, {"10", "2", "5", false},
        {"10", "2", "10", true}, {"10", "2", "2", true},
        {"2", "10", "5", true}, {"2", "10", "11", false}, {"2", "10", "10", true},
        {"Net 2", "Net 10", "Net 9", true}, {"1,5", "1,10", "1,7", true}, {"1,5", "1,10", "1,70", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(interval(c.from, c.to).Contains(L(c.value)), c.inside)
            << c.from << ".." << c.to << " " << c.value;
    {
        // Under a decimal comma the bounds are decimal numbers.
        ScopedLocaleSettings german(QStringLiteral("de_DE"));
        // As a decimal 10.25 is below 10.5 and so outside. Compared by digit runs, 25 would come
        // after 5 and the value would wrongly count as inside.
        EXPECT_FALSE(interval("10,5", "20,5").Contains(L("10,25")));
        EXPECT_TRUE(interval("10,5", "20,5").Contains(L("10,75")));
        EXPECT_FALSE(interval("10,5", "20,5").Contains(L("20,75")));
    }

    XmlElement node(QStringLiteral("UserInt"));
    MxUserInterval saved = interval("a", "b");
    saved.Label = L("A to B");
    saved.Save(node);
    MxUserInterval read(&node);
    EXPECT_EQ(read.From, L("a"));
    EXPECT_EQ(read.To, L("b"));
    EXPECT_EQ(read.Label, L("A to B"));
    MxUserInterval copy;
    copy.Assign(read);
    EXPECT_EQ(copy.Label, L("A to B"));

    // Opening an element without attributes must clear the values the object held before, here
    // those copied from the saved interval. A null element likewise gives empty fields.
    XmlElement empty(QStringLiteral("UserInt"));
    copy.Open(empty);
    EXPECT_EQ(copy.From, QString());
    EXPECT_EQ(copy.Label, QString());
    EXPECT_EQ(MxUserInterval(nullptr).To, QString());
}

TEST(FieldMapEntries, PersistAndStartExcluded)
{
    FieldMapEntry entry;
    EXPECT_FALSE(entry.Included);
    entry.MapCode = 3;
    entry.DefaultValue = L("X");
    entry.Included = true;
    XmlElement node(QStringLiteral("FieldMap0"));
    entry.Save(node);
    // The stored spelling is fixed as well as the round trip: the number as plain digits and the
    // flag as "True" with a capital letter.
    EXPECT_EQ(node.attribute(QStringLiteral("mapcode")), L("3"));
    EXPECT_EQ(node.attribute(QStringLiteral("included")), L("True"));
    FieldMapEntry read;
    read.Open(node);
    EXPECT_EQ(read.MapCode, 3);
    EXPECT_EQ(read.DefaultValue, L("X"));
    EXPECT_TRUE(read.Included);

    // A map code that is not a number is reported by an exception instead of passing as some
    // default.
    node.setAttribute(QStringLiteral("mapcode"), QStringLiteral("x"));
    EXPECT_THROW(read.Open(node), EConvertError);
}
