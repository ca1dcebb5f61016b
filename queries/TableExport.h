#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/files/FileLock.h"
#include "queries/ExportProperties.h"
#include "queries/QueryHandlers.h"

class TFileReplacement;
class TBinaryDataSet;

// The fields an export writes: field n (from 1) when where entry n - 1 of
// the query is included.
QList<int> IncludedExportFields(IMxQuery& query, int fieldCount);

// One value of a text export: quoted or not (nothing inside is escaped),
// then the separator, or CR LF after the last field.
QString ExportValueText(const QString& text, bool quoted, bool lastField, QChar separator);
// The same value appended to Out (a record's line is built in one string).
void AppendExportValue(QString& out, const QString& text, bool quoted, bool lastField, QChar separator);

// Base of the exports: one pass, then Finish puts the file in place (only
// after a pass that ended without error; otherwise the old file stays as
// it was), then the report: the user reads it with the file in place, or
// reads why it is not instead.
class ExportHandler : public QueryHandler
{
    Q_OBJECT
public:
    ExportHandler(MxQueryManager* manager, IMxQuery* query, const QString& fileName);
    QString GetTitle() override { return QStringLiteral("Export from"); }
    QString FileName() const { return m_fileName; }
    // Puts the output in place; the handler is done then.  Raises, naming
    // the file and the system's reason, when it cannot.
    virtual void Finish() = 0;

protected:
    void EndPass() override { m_complete = true; }
    void EndRun() override { Finish(); }
    bool Complete() const { return m_complete; }

private:
    QString m_fileName;
    bool m_complete = false;
};

// Delimited text of the selected records, on the clipboard or in a text
// file (UTF-8).  The file is written beside the target and renamed over it
// before the report; the clipboard gets its text in Finish, which the
// export command calls after the report.
class ExportToAsciiHandler : public ExportHandler
{
    Q_OBJECT
public:
    // Shows "Text export properties"; whatever it answers, the export goes
    // on with the properties as they stand.
    ExportToAsciiHandler(MxQueryManager* manager, IMxQuery* query, const QString& fileName,
                         bool toClipboard);
    ~ExportToAsciiHandler() override;

    bool NeedsOptionsPage() override { return true; }
    void ProcessRecord() override;
    void Finish() override;
    TExportTableToAsciiProperties& Properties() { return *m_properties; }

protected:
    void BeginPass() override;
    void EndPass() override;
    void EndRun() override;

private:
    void Write(const QString& text);
    void Flush();

    bool m_toClipboard;
    TExportTableToAsciiProperties* m_properties;
    QList<int> m_fields;
    QString m_clipboardText;
    QByteArray m_pending;
    QString m_line;  // the record being written, kept for its capacity
    std::unique_ptr<TFileReplacement> m_file;
};

// Appends the selected records to a table file of the program's own
// format: a new file gets the source's definitions (its leading "Rec No"
// and the rest); an existing one must have exactly those and must not be a
// table of the open project.  The records go into a copy beside the target
// that replaces it in Finish.
class ExportToMorvexHandler : public ExportHandler
{
    Q_OBJECT
public:
    // Raises, with nothing written, when the target does not fit.
    ExportToMorvexHandler(MxQueryManager* manager, IMxQuery* query, const QString& fileName);
    ~ExportToMorvexHandler() override;

    void ProcessRecord() override;
    void Finish() override;

private:
    void Discard();

    // The target another program must not write meanwhile, and the new
    // table, built under its scratch name.
    TFileLock m_targetHold;
    std::unique_ptr<TFileReplacement> m_replacement;
    TBinaryDataSet* m_target = nullptr;
};

// The export command of a query: "Choose Format", the save prompt for a
// file, the text properties for a text, then the handler's run.
void RunTableExport(MxQueryManager& manager, IMxQuery& query, bool direct);
