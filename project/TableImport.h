#pragma once

// The one engine of every import into a table.  A source delivers one
// record at a time as values (index i is field i + 1; index 0, "Rec No",
// is never written); the engine places each record by the import mode,
// logs the records that fail and tells the user the outcome.
//
// A value is what the source gave, converted once with the source's own
// formats: a QString for a text, a number (double or int) in the unit the
// column shows, a QDate, a QTime or a bool; an invalid QVariant stands for
// no value (an empty cell, a field left out of the source), which takes
// the column's default (unknown) value, dates and times too, as the
// preview shows it.  It is stored as that value, never as a text read back
// through the locale.
//
//     TTableImport settings;                 // mode, at-record, source range
//     settings.Mode = TTableImport::Append;
//     MySourceHelper helper(fileName, settings, table);   // a TableImportHelper
//     helper.RunImport(true);                // loop, log, summary boxes
//
// A source overrides AtSourceEnd, GetSourceCount and ImportRecord (which
// reads its record and hands the values to PlaceRecord).  Record errors
// (EConvertError, ERecordImportError) are logged and the run goes on; any
// other error stops it: Replace all then puts the table back as it was,
// the other modes keep what was written.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/base/FastRoutes.h"

#include "core/base/Error.h"
#include "core/base/Interval.h"

class IMxDBColumn;
class KIVBinaryDataSet;
class MxDBTable;

// One import's settings.
struct TTableImport
{
    enum Mode : int {
        ReplaceAll = 0,
        Insert = 1,
        Overwrite = 2,
        MergePreserveKeys = 3,
        MergeOverwriteKeys = 4,
        Append = 5,  // Insert at the unchanged initial position
    };
    int Mode = ReplaceAll;
    int AtRecord = 1;
    int InitialAtRecord = 1;
    TInterval SourceRange;
    QString SourceCaption = QStringLiteral("Source");
    QString DestinationCaption = QStringLiteral("Destination");
};

// A record of the source that cannot be imported; the run logs it and goes
// on.
class ERecordImportError : public MxException
{
public:
    using MxException::MxException;
};

// One record's values: index i belongs to field i + 1.
using TImportValues = QVariantList;

// What a run did with the records it read: the records it added and those
// it wrote over, the source records a merge left out because their key is
// in the table, and the empty lines it skipped.  Refused records are the
// log's errors.
struct TImportCounts
{
    int Added = 0;
    int Replaced = 0;
    int KeptKeys = 0;
    int EmptyLines = 0;
    int Stored() const { return Added + Replaced; }
};

// The texts of the summary boxes and the log.  The closing box names the
// added and replaced records apart in the modes that can write over a
// record (Overwrite and the merges).
QString ImportedSummaryText(const TImportCounts& counts, int mode);
QString NotImportedSummaryText(int errors);

// The clock of the log's "Time:" line (tests pin it); nullptr restores the
// system clock.
void SetImportClock(std::function<QDateTime()> clock);

// The project's own files, which its import log is never written into,
// and its folder, outside which the log is never written.  Empty for a
// table of no saved project: then only the log's own checks hold.
struct TImportLogBounds
{
    struct Table
    {
        QString caption;
        QString file;
        bool imported = false;  // the table the import writes into
    };
    QString folder;
    QString projectFile;
    QList<Table> tables;
};
TImportLogBounds ImportLogBounds(MxDBTable& table);

// Where an import's refused records go: the database's log file when it
// exists, else "Log.txt" beside the project file (appended to, created
// when missing).  The header comes before the first failure of a run only,
// so a clean run leaves the file as it was.  Anything but a plain text
// file of its own is refused (MxException, naming it) before a byte is
// written: a link (never written through), a file with other names (hard
// links), no plain file, a file holding a NUL byte; and, within bounds,
// the project file, a table file of the project, a file of the kinds a
// project keeps its data in and a file outside the project's folder.
class TImportLog
{
public:
    TImportLog(const QString& path, const QString& sourceName, const QString& targetCaption,
               const TImportLogBounds& bounds = {});
    ~TImportLog();
    void Failure(int recordNo, const QString& reason);
    // The closing lines, only when there were failures.
    void Finish();
    int Errors() const { return m_errors; }
    QString Path() const { return m_path; }

private:
    void Write(const QString& text);

    QString m_path;
    QFile m_file;
    QString m_source;
    QString m_target;
    int m_errors = 0;
    bool m_finished = false;
};

// The log file of the table's database (see TImportLog); a relative name
// lies in the project's folder.
QString ImportLogPath(MxDBTable& table);

// Holds a source file name; RunImport runs the whole import.
class FileImportHelper
{
public:
    explicit FileImportHelper(const QString& fileName) : m_fileName(fileName) {}
    virtual ~FileImportHelper() = default;
    FileImportHelper(const FileImportHelper&) = delete;
    FileImportHelper& operator=(const FileImportHelper&) = delete;

    virtual void RunImport(bool showSummary) = 0;
    QString FileName() const { return m_fileName; }

protected:
    QString m_fileName;
};

class TImportWriter;
class TKeyIndex;

// The record-by-record import into one table.  The table's views do not
// follow while it runs (its data set's notices are held back) and are
// refreshed once: when a run has stored its records, before its closing
// box, or else when the helper ends.
class TableImportHelper : public FileImportHelper
{
public:
    TableImportHelper(const QString& fileName, TTableImport& settings, MxDBTable& table);
    ~TableImportHelper() override;

    void RunImport(bool showSummary) override;
    // True when the source range has an end and the record count reached it.
    virtual bool AtSourceEnd();
    // To - From + 1 of the source range.
    virtual int GetSourceCount();
    // Places and writes one record (PlaceRecord).
    virtual void ImportRecord(TImportValues& values);
    // Stores the value of field FieldIndex + 1 of the record being written
    // (see the head of this file); a calculated column takes nothing.
    virtual void SetFieldValue(int fieldIndex, const QVariant& value);

    // The records read so far in this run (the loop count).
    int RecordCount() const { return m_recordCount; }
    int ErrorCount() const { return m_errorCount; }
    const TImportCounts& Counts() const { return m_counts; }
    MxDBTable& Table() const { return m_table; }
    TTableImport& Settings() const { return m_settings; }
    // The import's fast routes switched off (core/base/FastRoutes.h), for
    // the tests that hold each to its plain route: each stores what the
    // plain route stores, bit for bit.  Not a setting: nothing stores or
    // shows it.
    void SetRoutesOff(FastRoutesOff off) { m_routesOff = off; }

protected:
    // Counts and imports the next record; a record error answers its reason.
    // In Overwrite the record after the one source record k went to (or
    // would have gone to) takes source record k + 1, whatever became of k.
    std::optional<QString> ImportNextRecord();
    // A source record that is an empty line: no record, counted apart.
    void SkipEmptyLine() { ++m_counts.EmptyLines; }
    // Merge by key, then every field 2..n through SetFieldValue (a record
    // that did not exist before gets every field, see WritesAllFields) and
    // the record is written at the cursor, which moves on.
    void PlaceRecord(const TImportValues& values);
    // Whether the cursor stands on a record that existed before the run.
    bool CursorOnExistingRecord() const;
    // The record at the cursor written by the source itself, field by
    // field (its stored bytes in RecordBytes, or SetFieldValue), without a
    // values array: Begin makes the record ready as PlaceRecord does (a
    // record the table holds is read, WritingNewRecord tells which), End
    // writes it and moves the cursor on, Drop leaves it unwritten (a refused
    // line).  Outside a merge only.
    void BeginRecord();
    void EndRecord();
    void DropRecord() { m_writingNewRecord = false; }
    // The record's bytes: a field's stored bytes go at its
    // TFieldDef::Offset, as SetFieldData stores them.
    std::uint8_t* RecordBytes() const;
    // Whether SetFieldValue is called for every field of the record being
    // written rather than only for what the source fills.
    bool WritingNewRecord() const { return m_writingNewRecord; }
    // The text of field FieldNo's value as its column will show it once
    // stored (no value shows the column's default, DefaultOf).
    QString ValueText(int fieldNo, const QVariant& value) const;
    KIVBinaryDataSet& Dataset() const;
    // The key text of values for a merge: the texts of the key columns
    // joined with ",".
    QString KeyTextOf(const TImportValues& values) const;
    // The record number of the first record whose key text is key, -1 when
    // none, as MxDBTable::LookupRecNo answers it.
    int FindKey(const QString& key);
    bool KeyIndexUsed() const;
    bool On(FastRoute route) const { return RouteOn(m_routesOff, route); }
    // A walk that writes nothing (the preview): direct mode and the cursor
    // at Index.
    void BeginWalk(qint64 index);
    void EndWalk();
    // The texts of fields 1..n of the record at the cursor when it existed
    // before the run (empty otherwise).
    QStringList ExistingRecordTexts();

    MxDBTable& m_table;
    TTableImport& m_settings;
    int m_recordCount = 0;
    int m_errorCount = 0;
    TImportCounts m_counts;
    std::unique_ptr<TImportWriter> m_writer;
    std::unique_ptr<TKeyIndex> m_keys;
    FastRoutesOff m_routesOff = kNoRouteOff;

    // How a field takes a value: its column, the column's unit and whether
    // the column calculates it (read once per run).
    struct FieldStore
    {
        IMxDBColumn* Column = nullptr;
        double Conversion = 1.0;
        bool Calculated = false;
        // The column's default as the field stores it, read when first
        // asked; the refusal when the default is no value of the field.
        mutable std::optional<QVariant> Default;
        mutable QString DefaultRefusal;
    };
    const FieldStore& StoreOf(int fieldNo) const;
    // What field FieldNo stores when its record gives it no value: its
    // column's default (unknown) value, read as the table reads a typed
    // value, in the field's own unit.  Raises EConvertError when the
    // default is no value of the field, so that every record that needs it
    // is refused and logged (the preview refuses it too).
    const QVariant& DefaultOf(int fieldNo) const;

private:
    // Lets the table's views follow again and shows them the records as
    // stored (once).
    void RefreshViews();

    bool m_viewsRefreshed = false;
    bool m_writingNewRecord = false;
    bool m_signalsWereBlocked = false;
    mutable std::vector<FieldStore> m_stores;
    TImportValues m_values;
};
