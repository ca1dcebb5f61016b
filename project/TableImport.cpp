#include "project/TableImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include "core/base/BusyCursor.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/base/StatusDisplay.h"
#include "core/files/BlockWriter.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryFieldValues.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/ImportUndo.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "queries/DataSpooler.h"
#include "queries/Query.h"
#include "core/base/ProcessHooks.h"

namespace {

const QString kStars = QString(57, QLatin1Char('*'));

std::function<QDateTime()>& ImportClock()
{
    static ProcessHook<std::function<QDateTime()>> clock;
    return *clock;
}

QDateTime Now()
{
    return ImportClock() ? ImportClock()() : QDateTime::currentDateTime();
}

QString BoxText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void ShowStatus(MxDBTable& table, const QString& text)
{
    if (IStatusDisplay* status = StatusDisplayOf(&table))
        status->SetStatusText(text);
}

}  // namespace

QString ImportedSummaryText(const TImportCounts& counts, int mode)
{
    QString text = QString::number(counts.Stored()) + QStringLiteral(" records were successfully imported.\r\n");
    if (mode == TTableImport::Overwrite || mode == TTableImport::MergePreserveKeys ||
        mode == TTableImport::MergeOverwriteKeys)
        text += QStringLiteral("%1 records were added, %2 existing records were replaced.\r\n")
                    .arg(counts.Added)
                    .arg(counts.Replaced);
    if (counts.KeptKeys > 0)
        text += QString::number(counts.KeptKeys) +
                QStringLiteral(" records were not imported because their key exists; the existing records "
                               "were kept.\r\n");
    if (counts.EmptyLines > 0)
        text += QString::number(counts.EmptyLines) + QStringLiteral(" empty lines were skipped\r\n");
    return text + QStringLiteral("Go [<Back] to continue,\r\nor press [Cancel] to exit Import Wizard.");
}

QString NotImportedSummaryText(int errors)
{
    return QString::number(errors) +
           QStringLiteral(" records with errors were not imported.\r\nPlease check the log file.");
}

void SetImportClock(std::function<QDateTime()> clock)
{
    ImportClock() = std::move(clock);
}

// --- TImportLog -----------------------------------------------------------------------

namespace {

// The bytes of a log's start that are looked at: a table file or an undo
// copy holds NUL bytes in its header, a text never.
constexpr ssize_t kLogTextProbe = 1 << 16;

constexpr QLatin1StringView kChooseAnotherLog(": choose another error log file for the database.");

bool SameFile(const struct stat& file, const QString& other)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(other).constData(), &status) == 0 && status.st_dev == file.st_dev &&
           status.st_ino == file.st_ino;
}

// Which of the project's own files the log is, by its name or (once open)
// by the file itself; empty when none.
QString OwnFileRole(const TImportLogBounds& bounds, const QString& path, const struct stat* file)
{
    const QString name = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto same = [&](const QString& other) {
        return !other.isEmpty() &&
               (name == QDir::cleanPath(QFileInfo(other).absoluteFilePath()) || (file && SameFile(*file, other)));
    };
    if (same(bounds.projectFile))
        return QStringLiteral("It is the project file");
    for (const TImportLogBounds::Table& table : bounds.tables) {
        if (!same(table.file))
            continue;
        return table.imported ? QStringLiteral("It is the table file of table '%1', which the import writes into")
                                    .arg(table.caption)
                              : QStringLiteral("It is the table file of table '%1'").arg(table.caption);
    }
    return QString();
}

// Whether the name is of a kind a project keeps its data in: a project or
// table file, an undo copy or length mark, or a working file of the
// program (a scratch or lock file, whose names begin with ".~").
bool IsProjectDataName(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    return info.fileName().startsWith(QLatin1String(".~")) || suffix == QLatin1String("mx2") ||
           suffix == QLatin1String("bds") || suffix == QLatin1String("imp") || suffix == QLatin1String("len");
}

}  // namespace

TImportLogBounds ImportLogBounds(MxDBTable& table)
{
    TImportLogBounds bounds;
    MxDBManager* db = table.Database();
    AMxProject* project = db ? db->GetProject() : nullptr;
    if (!project || project->GetProjectFileName().isEmpty())
        return bounds;
    bounds.projectFile = project->GetProjectFileName();
    bounds.folder = QFileInfo(bounds.projectFile).absolutePath();
    for (int i = 0; i < db->GetTableCount(); ++i) {
        MxDBTable* other = db->TableAt(i);
        bounds.tables.append({other->GetCaption(), other->GetFileName(), other == &table});
    }
    return bounds;
}

TImportLog::TImportLog(const QString& path, const QString& sourceName, const QString& targetCaption,
                       const TImportLogBounds& bounds)
    : m_path(path), m_source(sourceName), m_target(targetCaption)
{
    // Opened for appending at the start, so a run without failures still
    // leaves a (new, empty) log behind and never empties an old one.  It
    // stays open for the run: a source with many refused lines does not
    // open the file once for each.
    // A log name is typed on the database's page or read from a received
    // project file: it may name the project's own files ("Lake.mx2" would
    // no longer open, "Lake - Species.bds" would gain records of log text),
    // or lead out of the project's folder, through a link to a file of the
    // user's elsewhere (a shell start-up file) or a second name of one.
    // Every such name is refused, naming it, before a byte is written.  Nor
    // is anything but a plain file taken (a pipe would hold the import up).
    const QString shown = QDir::toNativeSeparators(m_path);
    const auto refuse = [&shown](const QString& reason) {
        throw MxException(QStringLiteral("Cannot open file \"%1\". %2").arg(shown, reason));
    };
    if (const QString role = OwnFileRole(bounds, m_path, nullptr); !role.isEmpty())
        refuse(role + kChooseAnotherLog);
    if (!bounds.folder.isEmpty() && IsProjectDataName(m_path))
        refuse(QStringLiteral("It is a file of the kind a project keeps its data in, not a text file") +
               kChooseAnotherLog);
    const QFileInfo info(m_path);
    if (!bounds.folder.isEmpty() && !info.isSymLink() && !IsInsideFolder(m_path, bounds.folder))
        refuse(QStringLiteral("It lies outside the project's folder \"%1\", and the import log is written "
                              "only there")
                   .arg(QDir::toNativeSeparators(bounds.folder)) +
               kChooseAnotherLog);
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    const int openError = errno;
    if (fd < 0 && openError == ELOOP)
        refuse(QStringLiteral("It is a link, and the import log is never written through a link: remove the "
                              "link or choose another error log file for the database."));
    if (fd < 0)
        refuse(SystemErrorReason(openError));
    const auto closeAndRefuse = [&](const QString& reason) {
        ::close(fd);
        refuse(reason);
    };
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        closeAndRefuse(QStringLiteral("It is not a plain file."));
    if (const QString role = OwnFileRole(bounds, m_path, &status); !role.isEmpty())
        closeAndRefuse(role + kChooseAnotherLog);
    if (status.st_nlink > 1)
        closeAndRefuse(QStringLiteral("It has %1 names (hard links), and the import log is never written into a "
                                      "file that other names lead to: remove the other names or choose another "
                                      "error log file for the database.")
                           .arg(status.st_nlink));
    std::vector<char> start(kLogTextProbe);
    const ssize_t read = ::pread(fd, start.data(), start.size(), 0);
    if (read > 0 && std::memchr(start.data(), 0, static_cast<size_t>(read)) != nullptr)
        closeAndRefuse(QStringLiteral("It is not a text file (it holds NUL bytes)") + kChooseAnotherLog);
    if (!m_file.open(fd, QIODevice::Append, QFileDevice::AutoCloseHandle))
        closeAndRefuse(FileErrorReason(m_file));
}

TImportLog::~TImportLog() = default;

void TImportLog::Write(const QString& text)
{
    // Each failure reaches the file as it is logged.
    const QByteArray bytes = text.toUtf8();
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        throw MxException(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(m_path), FileErrorReason(m_file)));
}

void TImportLog::Failure(int recordNo, const QString& reason)
{
    QString text;
    if (m_errors == 0) {
        const DateTimeValue now = ToDateTimeValue(Now());
        text += kStars + QLatin1Char('\n');
        text += QStringLiteral("**** Operation: Import\n");
        // Texts from the source and the project go on one line each: a
        // caption with a line break must not write a line of its own.
        text += QStringLiteral("**** Source: ") + OneLineText(m_source) + QLatin1Char('\n');
        text += QStringLiteral("**** Target: ") + OneLineText(m_target) + QStringLiteral(" table\n");
        text += QStringLiteral("**** Time: ") + ShortDateText(now) + QLatin1Char(' ') +
                LongTimeText(now) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    ++m_errors;
    text += QStringLiteral("Record ") + QString::number(recordNo) + QStringLiteral(" failed. Reason: ") +
            OneLineText(reason) + QLatin1Char('\n');
    Write(text);
}

void TImportLog::Finish()
{
    if (m_finished || m_errors == 0)
        return;
    m_finished = true;
    Write(QString::number(m_errors) + QStringLiteral(" records was not successfully imported.\n") +
          kStars + QStringLiteral("\n\n\n\n"));
}

QString ImportLogPath(MxDBTable& table)
{
    if (MxDBManager* db = table.Database()) {
        AMxProject* project = db->GetProject();
        const QString projectFile = project ? project->GetProjectFileName() : QString();
        // A name typed on the database's page may be relative too.
        const QString configured = ResolveNamedPath(db->GetLogFileName(), projectFile);
        if (!configured.isEmpty() && QFileInfo::exists(configured))
            return configured;
        if (!projectFile.isEmpty())
            return QFileInfo(projectFile).dir().filePath(QStringLiteral("Log.txt"));
    }
    return QFileInfo(table.GetDataset()->FileName).dir().filePath(QStringLiteral("Log.txt"));
}

// --- TImportWriter ----------------------------------------------------------------------

// The one place where an import changes a table file, all or nothing
// across a crash: killed at any moment, the program leaves the table as it
// was before the import or as the import made it, never in between.
//   - Replace all, and Insert or Append before the last record, write the
//     table anew in one pass (the records before the place, the imported
//     ones, the rest) and rename the new file over the table when complete.
//   - Overwrite from a record the table holds writes the table anew in the
//     same pass: the records before the place, the records written over
//     (each read from the table, the source's fields set), those of the
//     table it passes by (a refused line) and the rest, then those added
//     past the end.
//   - Adding after the last record only (Insert or Append there, Overwrite
//     from there, a merge that keeps the keys it finds) leaves a length
//     mark beside the table first; records go through a TBulkAppend, one
//     write per block of records.
//   - A merge that overwrites keys keeps the records it writes aside (a
//     later line may find one again) and writes the table anew with them
//     when the source ends.
//   - Writing over records in place (the plain routes of Overwrite and of
//     that merge) keeps a copy of the table beside it first.
// The mark or copy goes once the table is on the disk (TImportUndo); the
// next open undoes an import that never got there.
class TImportWriter
{
public:
    // Records a run that keeps what it wrote (every mode but Replace all)
    // commits at a time.
    static constexpr int kCommitEvery = 10000;

    explicit TImportWriter(KIVBinaryDataSet& dataset) : m_ds(dataset) {}
    ~TImportWriter() { m_bulk.reset(); }

    void Begin()
    {
        m_wasDirect = m_ds.DirectMode();
        m_ds.SetDirectMode(true);
    }
    void End() { m_ds.SetDirectMode(m_wasDirect); }

    // The records of the table as the run has made it so far.
    qint64 Count() const
    {
        if (m_rewrite == Rewrite::Merge)
            return m_oldCount + m_appended;
        return m_rewrite == Rewrite::Overwrite ? std::max(m_oldCount, m_written) : m_ds.RecordCount();
    }
    qint64 Cursor() const { return m_cursor; }
    void SetCursor(qint64 index) { m_cursor = std::clamp<qint64>(index, 0, Count()); }

    // Runs body, which reads the source and places every record, in the way
    // of the mode (see the head of this class).  A record error is body's
    // own affair; any other error it raises stops the run: Replace all then
    // leaves the table as it was, the other modes keep what was written.
    // Overwrite in place, record by record, when overwriteInOnePass is
    // false, and a merge that writes over keys when mergeInOnePass is (the
    // plain routes the tests hold the one pass to).
    void Run(int mode, qint64 atRecord, bool overwriteInOnePass, bool mergeInOnePass,
             const std::function<void()>& body)
    {
        // Should the program end half-way, the next open says that an
        // import was undone, whatever its route left beside the table.
        struct Noted
        {
            KIVBinaryDataSet& ds;
            explicit Noted(KIVBinaryDataSet& dataset) : ds(dataset) { ds.NoteActivity(QLatin1String(kImportActivity)); }
            ~Noted() { ds.NoteActivity(QString()); }
        } noted(m_ds);
        switch (mode) {
        case TTableImport::ReplaceAll: RunRewrite(0, Rewrite::Replace, body); return;
        case TTableImport::Insert:
        case TTableImport::Append:
            SetCursor(atRecord);
            if (m_cursor < Count())
                RunRewrite(m_cursor, Rewrite::Insert, body);
            else
                RunInPlace(TImportUndo::Kind::LengthMark, body);
            return;
        case TTableImport::Overwrite:
            SetCursor(atRecord);
            if (m_cursor < Count() && overwriteInOnePass)
                RunRewrite(m_cursor, Rewrite::Overwrite, body);
            else
                RunInPlace(m_cursor < Count() ? TImportUndo::Kind::Copy : TImportUndo::Kind::LengthMark, body);
            return;
        case TTableImport::MergePreserveKeys:
            SetCursor(Count());
            RunInPlace(TImportUndo::Kind::LengthMark, body);
            return;
        default:
            SetCursor(Count());
            if (mergeInOnePass)
                RunRewrite(Count(), Rewrite::Merge, body);
            else
                RunInPlace(TImportUndo::Kind::Copy, body);
            return;
        }
    }

    bool IsNew(qint64 index) const
    {
        return (m_out != nullptr && m_rewrite != Rewrite::Overwrite && m_rewrite != Rewrite::Merge) ||
               index >= Count();
    }

    // Makes record index the direct buffer, as the table stands in the run.
    void Read(qint64 index)
    {
        if (m_rewrite == Rewrite::Merge) {
            if (const auto written = m_merged.find(index); written != m_merged.end()) {
                std::memcpy(m_ds.DirectRecordBytes(), written->second.data(), written->second.size());
                return;
            }
        }
        m_ds.DirectGoto(index);
    }
    // Whether the table is being written anew in one pass.
    bool Rewriting() const { return m_out != nullptr; }

    // Makes the record at the cursor the direct buffer.  A record that the
    // table already holds is read; an appended one starts from the last
    // buffer (every field is written anyway), an inserted one empty.
    void Load()
    {
        if (m_out && m_rewrite == Rewrite::Merge) {
            if (m_cursor < Count())
                Read(m_cursor);
            return;
        }
        if (m_out && m_rewrite == Rewrite::Overwrite) {
            // The table itself stays as it was until the new one replaces
            // it: the record written over is read from there.
            if (m_cursor < m_oldCount)
                m_ds.DirectGoto(m_cursor);
            return;
        }
        if (m_out) {
            if (m_emptyEach) {
                std::uint8_t* record = m_ds.DirectRecordBytes();
                for (const auto& [offset, size] : m_fieldSlots)
                    std::memset(record + offset, 0, size);
            }
            return;
        }
        m_ds.DirectGoto(m_cursor);
    }

    void Post()
    {
        if (m_out && m_rewrite == Rewrite::Merge) {
            // Kept aside until the run ends: later lines may find and write
            // over them again.
            std::uint8_t* record = m_ds.DirectRecordBytes();
            qToLittleEndian<std::int32_t>(kStatusLive, record);
            m_merged[m_cursor].assign(record, record + m_record.size());
            if (m_cursor == Count())
                ++m_appended;
            ++m_cursor;
            return;
        }
        if (m_out) {
            // Every record written is live, as DirectPost marks it.
            std::memcpy(m_record.data(), m_ds.CurrentRecordBytes(), m_record.size());
            qToLittleEndian<std::int32_t>(kStatusLive, m_record.data());
            try {
                // Records a refused line passed by stay as they were.
                if (m_rewrite == Rewrite::Overwrite)
                    CopyOldRecords(m_cursor);
                m_out->append(m_record.data(), static_cast<qint64>(m_record.size()));
            } catch (...) {
                m_outFailed = true;
                throw;
            }
            if (m_rewrite == Rewrite::Overwrite) {
                qToLittleEndian<std::int32_t>(kStatusLive, m_ds.DirectRecordBytes());
                m_written = m_cursor + 1;
            }
            ++m_cursor;
            return;
        }
        m_ds.SetDirectCursor(m_cursor);
        const bool appending = m_cursor >= Count();
        m_ds.DirectPost();
        ++m_cursor;
        if (appending && m_bulk && ++m_inBlock >= kCommitEvery) {
            CommitBlock();
            OpenBlock();
        }
    }

private:
    enum class Rewrite { None, Replace, Insert, Overwrite, Merge };

    // A merge in one pass: the table with the records the run wrote over
    // in their places, then those it added.
    void WriteMerged(QFile& in, TBlockWriter& out)
    {
        std::vector<qint64> indexes;
        indexes.reserve(m_merged.size());
        for (const auto& entry : m_merged)
            indexes.push_back(entry.first);
        std::sort(indexes.begin(), indexes.end());
        const qint64 size = m_ds.Layout().recordSize;
        const qint64 offset0 = m_ds.Layout().offset0;
        qint64 next = 0;
        for (const qint64 index : indexes) {
            if (index > next && next < m_oldCount)
                CopyRange(in, offset0 + next * size, (std::min(index, m_oldCount) - next) * size, out);
            const std::vector<std::uint8_t>& record = m_merged[index];
            out.append(record.data(), static_cast<qint64>(record.size()));
            next = index + 1;
        }
        if (next < m_oldCount)
            CopyRange(in, offset0 + next * size, (m_oldCount - next) * size, out);
    }

    // Copies the records of the table from the first not yet in the new
    // file up to end (exclusive) into it.
    void CopyOldRecords(qint64 end)
    {
        if (end <= m_written)
            return;
        const qint64 size = m_ds.Layout().recordSize;
        CopyRange(*m_in, m_ds.Layout().offset0 + m_written * size, (end - m_written) * size, *m_out);
        m_written = end;
    }

    // Writes the table anew: the records before index, those body places,
    // then the records from index on.  Replace all keeps none of the old
    // records; Overwrite keeps those body does not write over.  An insert
    // or an overwrite that stops on an error still writes the rest,
    // keeping what was placed.
    void RunRewrite(qint64 index, Rewrite rewrite, const std::function<void()>& body)
    {
        const bool insert = rewrite == Rewrite::Insert;
        const bool keepRest = rewrite != Rewrite::Replace;
        m_merged.clear();
        m_appended = 0;
        const TableLayout layout = m_ds.Layout();
        const qint64 count = Count();
        const qint64 size = layout.recordSize;
        const qint64 split = layout.offset0 + index * size;
        m_record.assign(static_cast<size_t>(size), 0);
        // The bytes of every field's slot (Rec No has none), which
        // SetFieldData would write one by one, as runs of adjoining slots.
        m_fieldSlots.clear();
        for (int f = m_ds.WithRecNo() ? 2 : 1; f <= m_ds.FieldCount(); ++f) {
            const TFieldDef& def = m_ds.FieldDef(f);
            const auto offset = static_cast<size_t>(def.Offset);
            const auto bytes = static_cast<size_t>(def.DataSize);
            if (bytes == 0)
                continue;
            if (!m_fieldSlots.empty() && m_fieldSlots.back().first + m_fieldSlots.back().second == offset)
                m_fieldSlots.back().second += bytes;
            else
                m_fieldSlots.emplace_back(offset, bytes);
        }
        m_emptyEach = insert;
        m_outFailed = false;
        m_cursor = rewrite == Rewrite::Replace ? 0 : index;
        m_oldCount = count;
        m_written = index;
        // Replace all's first record starts from the table's first, as the
        // records appended to an emptied table did.
        if (rewrite == Rewrite::Replace && count > 0)
            m_ds.DirectGoto(0);
        std::exception_ptr stopped;
        struct EndRewrite
        {
            TImportWriter& writer;
            ~EndRewrite()
            {
                writer.m_out = nullptr;
                writer.m_in = nullptr;
                writer.m_rewrite = Rewrite::None;
            }
        } end{*this};
        m_ds.DirectRewrite([&](TBlockWriter& out, QFile& in) {
            if (rewrite == Rewrite::Overwrite || rewrite == Rewrite::Merge) {
                // The header as the table's own layout writes it, as the
                // in-place route saves it.
                out.append(EncodeHeader(layout.recordSize, layout.fieldCount, layout.offset0));
                CopyRange(in, kHeaderSize, (rewrite == Rewrite::Merge ? layout.offset0 : split) - kHeaderSize, out);
            } else {
                CopyRange(in, 0, insert ? split : layout.offset0, out);
            }
            m_out = &out;
            m_in = &in;
            m_rewrite = rewrite;
            try {
                body();
            } catch (...) {
                if (!keepRest || m_outFailed)
                    throw;
                stopped = std::current_exception();
            }
            if (rewrite == Rewrite::Overwrite)
                CopyOldRecords(count);
            if (rewrite == Rewrite::Merge)
                WriteMerged(in, out);
            m_out = nullptr;
            m_in = nullptr;
            m_rewrite = Rewrite::None;
            if (insert)
                CopyRange(in, split, (count - index) * size, out);
        });
        if (stopped)
            std::rethrow_exception(stopped);
    }

    // Appends, and writes over records, in the table itself, with what
    // undoes it beside it until the table is on the disk.
    void RunInPlace(TImportUndo::Kind kind, const std::function<void()>& body)
    {
        TImportUndo undo(m_ds.FileName, kind);
        OpenBlock();
        try {
            body();
        } catch (...) {
            // What was read before the failure is kept; a block whose write
            // fails goes as a whole.
            try {
                CommitBlock();
                m_ds.Save();
                undo.Commit();
            } catch (...) {
            }
            throw;
        }
        CommitBlock();
        m_ds.Save();
        undo.Commit();
    }

    // Starts gathering appended records in memory; a block is written every
    // kCommitEvery records.
    void OpenBlock()
    {
        m_bulk = std::make_unique<TBulkAppend>(m_ds);
        m_inBlock = 0;
    }

    // Writes the records gathered so far (raises the error of a failed
    // write, the block's records gone).
    void CommitBlock()
    {
        if (!m_bulk)
            return;
        const std::unique_ptr<TBulkAppend> bulk = std::move(m_bulk);
        bulk->Commit();
    }

    KIVBinaryDataSet& m_ds;
    bool m_wasDirect = false;
    qint64 m_cursor = 0;
    std::unique_ptr<TBulkAppend> m_bulk;
    int m_inBlock = 0;
    // The new table file while the table is written anew, the record being
    // written to it, and whether each inserted record starts empty.
    TBlockWriter* m_out = nullptr;
    QFile* m_in = nullptr;
    Rewrite m_rewrite = Rewrite::None;
    // An overwrite in one pass: the records the table held, and how many
    // records of the new table are in the new file.
    qint64 m_oldCount = 0;
    qint64 m_written = 0;
    // A merge in one pass: the records it wrote, by index, and how many
    // of them it added past the end.
    std::unordered_map<qint64, std::vector<std::uint8_t>> m_merged;
    qint64 m_appended = 0;
    bool m_outFailed = false;
    bool m_emptyEach = false;
    std::vector<std::uint8_t> m_record;
    // Where the fields' bytes lie in a record (offset, size of each run).
    std::vector<std::pair<size_t, size_t>> m_fieldSlots;
};

// --- TKeyIndex ---------------------------------------------------------------------------

// The records of a table by their key text, for a merge: one pass over the
// table when the first line asks gathers the hash of every record's key
// text beside its index, and each record the run writes adds its own.  A
// hash only points the way: the records it points to are read, the lowest
// index first, and their key texts compared, so the answer is the first
// record whose key text is the one asked, as the look-up down the table
// gives it.  A record written over may leave a hash that no longer fits
// it; the comparison passes it by.  The index holds a number and an index
// per record, never the records.
class TKeyIndex
{
public:
    TKeyIndex(MxDBTable& table, TImportWriter& writer) : m_table(table), m_writer(writer) {}

    // The key text of the record in the direct buffer, as MxDBTable::KeyText
    // gives it, without a list per record.
    QString RecordKeyText()
    {
        QString text;
        for (size_t k = 0; k < m_keyColumns.size(); ++k) {
            if (k > 0)
                text += QLatin1Char(',');
            text += m_keyColumns[k]->GetEditText();
        }
        return text;
    }

    // Whether the look-up down the table compares every key column: it
    // compares the first only for a key without a comma, which the key
    // texts of a merge have only when there is at most one key column,
    // unless the first column (which a merge's key leaves out) is one.
    static bool Applies(MxDBTable& table)
    {
        return table.GetColumnCount() == 0 || !table.ColumnAt(0)->GetIsKey();
    }

    // The index of the first record whose key text is key, -1 when none.
    // The direct buffer is left as the look-up down the table leaves it:
    // the record found, else the last record.
    qint64 Find(const QString& key)
    {
        if (!m_built)
            Build();
        const std::uint64_t hash = HashOf(key);
        // The records of the hash in the order of the table: those of the
        // pass and those the run wrote, each in order already, taken in
        // turn, so that a key most records share costs one comparison.
        auto gathered = std::lower_bound(m_sorted.begin(), m_sorted.end(), Entry{hash, 0});
        const auto added = m_added.find(hash);
        const std::set<qint64>* written = added == m_added.end() ? nullptr : &added->second;
        auto writtenAt = written ? written->begin() : std::set<qint64>::const_iterator();
        const qint64 count = m_writer.Count();
        qint64 last = -1;
        for (;;) {
            const bool fromPass = gathered != m_sorted.end() && gathered->hash == hash;
            const bool fromRun = written && writtenAt != written->end();
            if (!fromPass && !fromRun)
                break;
            const qint64 index = fromPass && (!fromRun || gathered->index <= *writtenAt) ? (gathered++)->index
                                                                                       : *writtenAt++;
            if (index == last || index >= count)
                continue;
            last = index;
            m_writer.Read(index);
            if (RecordKeyText() == key)
                return index;
        }
        if (count > 0)
            m_writer.Read(count - 1);
        return -1;
    }

    // The record at index, as the direct buffer holds it, was written.
    void Written(qint64 index)
    {
        if (!m_built)
            return;
        const std::uint64_t hash = HashOf(RecordKeyText());
        if (!std::binary_search(m_sorted.begin(), m_sorted.end(), Entry{hash, index}))
            m_added[hash].insert(index);
    }

private:
    struct Entry
    {
        std::uint64_t hash;
        qint64 index;
        bool operator<(const Entry& other) const
        {
            return hash != other.hash ? hash < other.hash : index < other.index;
        }
    };

    static std::uint64_t HashOf(const QString& key) { return qHash(key, 0x70u); }

    void Build()
    {
        m_built = true;
        for (int i = 0; i < m_table.GetCount(); ++i) {
            if (MxDBColumn* column = m_table.ColumnAt(i); column->GetIsKey())
                m_keyColumns.push_back(column);
        }
        const qint64 count = m_writer.Count();
        m_sorted.reserve(static_cast<size_t>(count));
        for (qint64 i = 0; i < count; ++i) {
            m_writer.Read(i);
            m_sorted.push_back(Entry{HashOf(RecordKeyText()), i});
        }
        std::sort(m_sorted.begin(), m_sorted.end());
    }

    MxDBTable& m_table;
    TImportWriter& m_writer;
    std::vector<MxDBColumn*> m_keyColumns;
    bool m_built = false;
    std::vector<Entry> m_sorted;
    std::unordered_map<std::uint64_t, std::set<qint64>> m_added;
};

// --- TableImportHelper --------------------------------------------------------------------

TableImportHelper::TableImportHelper(const QString& fileName, TTableImport& settings, MxDBTable& table)
    : FileImportHelper(fileName), m_table(table), m_settings(settings),
      m_writer(std::make_unique<TImportWriter>(*table.GetDataset())), m_keys(std::make_unique<TKeyIndex>(table, *m_writer))
{
    m_signalsWereBlocked = Dataset().blockSignals(true);
}

TableImportHelper::~TableImportHelper()
{
    RefreshViews();
}

void TableImportHelper::RefreshViews()
{
    if (m_viewsRefreshed)
        return;
    m_viewsRefreshed = true;
    KIVBinaryDataSet& ds = Dataset();
    ds.blockSignals(m_signalsWereBlocked);
    m_table.ClearLookupCache();
    if (ds.Active() && !ds.DirectMode()) {
        try {
            ds.Resync();
        } catch (...) {
        }
    }
    emit ds.structureChanged();
    emit ds.recordsChanged();
}

KIVBinaryDataSet& TableImportHelper::Dataset() const
{
    return *m_table.GetDataset();
}

bool TableImportHelper::AtSourceEnd()
{
    return !m_settings.SourceRange.ToIsEnd() && m_recordCount >= m_settings.SourceRange.To;
}

int TableImportHelper::GetSourceCount()
{
    const int from = std::max(1, m_settings.SourceRange.From);
    return m_settings.SourceRange.To - from + 1;
}

void TableImportHelper::ImportRecord(TImportValues& values)
{
    PlaceRecord(values);
}

namespace {

// A column's default (unknown) value text as its field stores it, read as
// the table reads a value typed into the field; a time field's default
// that is a date (the year-one date a table's reset gives its date and
// time fields) is that date's time of day, midnight.  Raises EConvertError
// for a text that is no value of the field.
QVariant ColumnDefaultValue(const TFieldDef& def, const QString& text)
{
    if (def.DataType == ftTime && !IsValidTimeText(text) && IsValidDateText(text))
        return QTime(0, 0);
    std::vector<std::uint8_t> slot(static_cast<size_t>(std::max(def.DataSize, 0)));
    SetSlotEditText(def, slot.data(), text);
    return SlotValue(def, slot.data());
}

}  // namespace

const TableImportHelper::FieldStore& TableImportHelper::StoreOf(int fieldNo) const
{
    if (m_stores.empty()) {
        const int fields = Dataset().FieldCount();
        m_stores.resize(static_cast<size_t>(fields) + 1);
        for (int f = 1; f <= fields; ++f) {
            FieldStore& store = m_stores[static_cast<size_t>(f)];
            store.Column = m_table.GetColumnByFieldNo(f);
            if (auto* column = dynamic_cast<MxDBColumn*>(store.Column)) {
                store.Conversion = column->GetConversion();
                store.Calculated = column->CompiledExpression() != nullptr;
            }
        }
    }
    return m_stores[static_cast<size_t>(std::clamp(fieldNo, 0, static_cast<int>(m_stores.size()) - 1))];
}

void TableImportHelper::SetFieldValue(int fieldIndex, const QVariant& value)
{
    const int fieldNo = fieldIndex + 1;
    const FieldStore& store = StoreOf(fieldNo);
    if (store.Calculated)
        return;
    KIVBinaryDataSet& ds = Dataset();
    const int type = ds.FieldDef(fieldNo).DataType;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        // No value: the column's default, as the preview shows it.
        ds.SetValue(fieldNo, DefaultOf(fieldNo));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        if (IsNumericFieldType(type)) {
            // Shown in the column's unit, stored in the field's own.
            ds.SetAsFloat(fieldNo, store.Conversion == 0.0 ? 0.0 : value.toDouble() / store.Conversion);
            return;
        }
        break;
    case QMetaType::QString:
        if (type != ftString)
            break;
        [[fallthrough]];
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::Bool:
        ds.SetValue(fieldNo, value);
        return;
    default: break;
    }
    // What has no value of the field's kind goes through the column's text.
    ds.SetFieldText(fieldNo, value.toString());
}

QStringList TableImportHelper::ExistingRecordTexts()
{
    QStringList texts;
    if (!CursorOnExistingRecord())
        return texts;
    m_writer->Load();
    const int fields = Dataset().FieldCount();
    for (int f = 1; f <= fields; ++f)
        texts << Dataset().GetFieldText(f);
    return texts;
}

void TableImportHelper::BeginWalk(qint64 index)
{
    m_writer->Begin();
    m_writer->SetCursor(index);
}

void TableImportHelper::EndWalk()
{
    m_writer->End();
}

bool TableImportHelper::CursorOnExistingRecord() const
{
    return !m_writer->IsNew(m_writer->Cursor());
}

const QVariant& TableImportHelper::DefaultOf(int fieldNo) const
{
    const FieldStore& store = StoreOf(fieldNo);
    if (!store.Default) {
        store.Default = QVariant();
        if (store.Column) {
            const TFieldDef& def = Dataset().FieldDef(fieldNo);
            store.Column->GetFieldDef();  // fills in the default of the field's kind
            const QString text = store.Column->GetDefaultValue();
            try {
                store.Default = ColumnDefaultValue(def, text);
            } catch (const EConvertError& e) {
                store.DefaultRefusal = QStringLiteral("The default value of %1: %2")
                                           .arg(NodeCaptionOf(store.Column), QString::fromUtf8(e.what()));
            }
        }
    }
    if (!store.DefaultRefusal.isEmpty())
        throw EConvertError(store.DefaultRefusal);
    return *store.Default;
}

QString TableImportHelper::ValueText(int fieldNo, const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: {
        const QVariant& stored = DefaultOf(fieldNo);
        // Stored in the field's own unit, shown in the column's.
        if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Int ||
            stored.typeId() == QMetaType::UInt)
            return ValueText(fieldNo, stored.toDouble() * StoreOf(fieldNo).Conversion);
        return stored.isValid() ? ValueText(fieldNo, stored) : QString();
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return GeneralFloatText(value.toDouble(), LocaleSettings::current().decimalSeparator);
    case QMetaType::QDate:
        // A date and time field stores a date at midnight and shows both.
        if (Dataset().FieldDef(fieldNo).DataType == ftDateTime)
            return ValueText(fieldNo, QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
        return ShortDateText(ToDateTimeValue(value.toDate()));
    case QMetaType::QTime: return LongTimeText(ToDateTimeValue(value.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return ShortDateText(ToDateTimeValue(moment.date())) + QLatin1Char(' ') +
               LongTimeText(ToDateTimeValue(moment.time()));
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

QString TableImportHelper::KeyTextOf(const TImportValues& values) const
{
    QStringList parts;
    for (int i = 1; i < m_table.GetColumnCount(); ++i) {
        if (m_table.ColumnAt(i)->GetIsKey())
            parts << (i < values.size() ? ValueText(i + 1, values.at(i)) : QString());
    }
    return parts.join(QLatin1Char(','));
}

bool TableImportHelper::KeyIndexUsed() const
{
    return On(FastRoute::ImportKeyIndex) && TKeyIndex::Applies(m_table);
}

int TableImportHelper::FindKey(const QString& key)
{
    if (KeyIndexUsed()) {
        CountRoute(FastRoute::ImportKeyIndex);
        const qint64 found = m_keys->Find(key);
        return found < 0 ? -1 : static_cast<int>(found) + 1;
    }
    // A key earlier lines of this run appended must be found too, so the
    // look-up never answers from its cache.
    m_table.ClearLookupCache();
    return m_table.LookupRecNo(key);
}

void TableImportHelper::PlaceRecord(const TImportValues& values)
{
    const int mode = m_settings.Mode;
    const bool merge = mode == TTableImport::MergePreserveKeys || mode == TTableImport::MergeOverwriteKeys;
    if (merge) {
        const int found = FindKey(KeyTextOf(values));
        if (found < 0)
            m_writer->SetCursor(m_writer->Count());
        else if (mode == TTableImport::MergePreserveKeys) {
            ++m_counts.KeptKeys;
            return;
        } else
            m_writer->SetCursor(found - 1);
    }
    m_writer->Load();
    m_writingNewRecord = m_writer->IsNew(m_writer->Cursor());
    const int fields = Dataset().FieldCount();
    for (int i = 1; i < fields && i < values.size(); ++i) {
        if (Dataset().FieldDef(i + 1).InternalCalc)
            continue;
        SetFieldValue(i, values.at(i));
    }
    m_writer->Post();
    if (merge)
        m_keys->Written(m_writer->Cursor() - 1);
    ++(m_writingNewRecord ? m_counts.Added : m_counts.Replaced);
    m_writingNewRecord = false;
}

void TableImportHelper::BeginRecord()
{
    m_writer->Load();
    m_writingNewRecord = m_writer->IsNew(m_writer->Cursor());
}

std::uint8_t* TableImportHelper::RecordBytes() const
{
    return Dataset().DirectRecordBytes();
}

void TableImportHelper::EndRecord()
{
    m_writer->Post();
    ++(m_writingNewRecord ? m_counts.Added : m_counts.Replaced);
    m_writingNewRecord = false;
}

std::optional<QString> TableImportHelper::ImportNextRecord()
{
    ++m_recordCount;
    // One array for the run, emptied for each record.
    m_values.resize(Dataset().FieldCount());
    for (QVariant& value : m_values) {
        if (value.typeId() != QMetaType::UnknownType)
            value = QVariant();
    }
    const qint64 at = m_writer->Cursor();
    const int emptyLines = m_counts.EmptyLines;
    std::optional<QString> failure;
    try {
        ImportRecord(m_values);
    } catch (const EConvertError& e) {
        failure = QString::fromUtf8(e.what());
    } catch (const ERecordImportError& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (m_settings.Mode == TTableImport::Overwrite && m_writer->Rewriting())
        CountRoute(FastRoute::ImportOverwriteRewrite);
    if (m_settings.Mode == TTableImport::MergeOverwriteKeys && m_writer->Rewriting())
        CountRoute(FastRoute::ImportMergeRewrite);
    // A refused or empty line leaves its record as it was, and the next
    // line still goes to the record after it.
    if (m_settings.Mode == TTableImport::Overwrite && (failure || m_counts.EmptyLines != emptyLines) &&
        m_writer->Cursor() <= at)
        m_writer->SetCursor(at + 1);
    return failure;
}

void TableImportHelper::RunImport(bool showSummary)
{
    BusyCursor hourglass;
    const QString prefix = QStringLiteral("Importing into ") + m_table.GetCaption() +
                           QStringLiteral(" table, current rec.no: ");
    m_table.CheckRecordsWritable();
    // A table file the user protected stays as it is, with its mode: the
    // import would write it in place or replace it by a new file.  Its
    // folder too must take the new file and the copy kept meanwhile.
    const QString tableFile = Dataset().FileName;
    if (const QString reason = WriteProtectionReason(tableFile); !reason.isEmpty())
        throw MxException(QStringLiteral("Cannot write file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(tableFile), reason));
    const QString folder = QFileInfo(tableFile).absolutePath();
    if (const QString reason = WriteProtectionReason(folder); !reason.isEmpty())
        throw MxException(QStringLiteral("Cannot write into folder \"%1\". %2")
                              .arg(QDir::toNativeSeparators(folder), reason));
    AMxProjectProperties* properties = ProjectPropertiesOf(&m_table);
    struct ClearImporting
    {
        AMxProjectProperties* properties;
        void Clear()
        {
            if (properties)
                properties->SetImporting(false);
            properties = nullptr;
        }
        ~ClearImporting() { Clear(); }
    } importing{properties};

    m_writer->Begin();
    const int mode = m_settings.Mode;
    m_recordCount = 0;
    m_errorCount = 0;
    m_counts = TImportCounts{};
    std::unique_ptr<TImportLog> log;
    try {
        // A log that cannot be opened refuses the import before the table
        // is touched.
        log = std::make_unique<TImportLog>(ImportLogPath(m_table), m_fileName, m_table.GetCaption(),
                                           ImportLogBounds(m_table));
        // The records a merge in one pass keeps aside are found through the
        // key index only, never by the look-up down the table file.
        const bool mergeInOnePass = On(FastRoute::ImportMergeRewrite) && KeyIndexUsed();
        m_writer->Run(mode, m_settings.AtRecord, On(FastRoute::ImportOverwriteRewrite), mergeInOnePass, [&] {
            while (!AtSourceEnd()) {
                if (const std::optional<QString> failure = ImportNextRecord()) {
                    log->Failure(m_recordCount, *failure);
                    ShowStatus(m_table, QStringLiteral("Error on rec.no: ") + QString::number(m_recordCount));
                }
                if (m_recordCount % 100 == 0)
                    ShowStatus(m_table, prefix + QString::number(m_recordCount));
            }
            m_errorCount = log->Errors();
            importing.Clear();
            log->Finish();
        });
        m_writer->End();
    } catch (...) {
        importing.Clear();
        if (log) {
            m_errorCount = log->Errors();
            try {
                log->Finish();
            } catch (...) {
            }
        }
        m_writer->End();
        ShowStatus(m_table, QString());
        throw;
    }

    // The closing box stands over the table's windows: they show the stored
    // records by then.
    RefreshViews();
    KIVBinaryDataSet& ds = Dataset();
    const int count = static_cast<int>(ds.RecordCount());
    if (mode == TTableImport::Insert || mode == TTableImport::Overwrite) {
        if (count > 0)
            ds.SetRecNo(std::min(count, m_settings.AtRecord + 1));
    } else if (mode == TTableImport::Append) {
        if (count > 0)
            ds.SetRecNo(count);
        m_settings.AtRecord = count;
    }
    ShowStatus(m_table, QString());

    if (showSummary) {
        ShowInformation(BoxText(ImportedSummaryText(m_counts, mode)));
        if (m_errorCount > 0)
            ShowInformation(BoxText(NotImportedSummaryText(m_errorCount)));
    }
}
