#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class IMxDBTable;
class IMxQuery;
class IWalkUi;
class KIVBinaryDataSet;
class MxQueryManager;
class TChooseExternalFormatProperties;
class TExportTableToAsciiProperties;

// The record operations of the query manager run as handlers over the
// records a query selects.  A handler runs once:
//
//   DeleteHandler handler(&manager, query);
//   handler.Run(direct);      // page (unless direct), counting pass,
//                             // question, real pass, report
//
// A critical handler (delete, update) counts first and asks "This operation
// affects n records from rec. no. a to b. Continue?"; the others run one
// pass and report "n records ... affected!".  A pass walks the whole table
// in direct mode; a query error in any pass ends the whole operation (the
// query has shown its box) and leaves the table as it was.

// The dialogs the handlers show; the widget layer installs them.
struct TQueryHandlerDialogs
{
    // The query's property dialog (its "QuerySelect" page) with that
    // caption; true on OK.  The manager's page flags hold the page's
    // options meanwhile.
    std::function<bool(IMxQuery& query, const QString& caption)> QueryPage;
    // "Choose Format"; true on OK (the page stored the destination).
    std::function<bool(TChooseExternalFormatProperties& properties)> ChooseFormat;
    // "Text export properties"; its answer is not looked at.
    std::function<bool(TExportTableToAsciiProperties& properties)> TextExportProperties;
};
TQueryHandlerDialogs& QueryHandlerDialogs();

// Options of the query page: the "Replace" column and the options page
// (for a text export: "Included").
enum QueryPageFlag : int { QueryPageReplace = 1, QueryPageBase = 2, QueryPageOptions = 4 };

class QueryHandler : public QObject
{
    Q_OBJECT
public:
    QueryHandler(MxQueryManager* manager, IMxQuery* query);
    ~QueryHandler() override;

    // The query page in a dialog captioned GetTitle + " " + the table's
    // caption; true on OK.
    virtual bool EditQuery(bool direct);
    virtual bool NeedsQueryPage() { return false; }
    virtual bool NeedsOptionsPage() { return false; }
    virtual QString GetTitle() = 0;
    // One pass over every record; false when a query error ended it (the
    // query showed its box).  Other errors pass on.
    virtual bool RunOverRecords();
    virtual void BeforeRun() {}
    // Handles the record at the direct cursor, then moves the cursor on.
    virtual void ProcessRecord();
    // The whole operation.
    virtual void Run(bool direct);

    bool Counting() const { return m_counting; }
    bool LastHit() const { return m_lastHit; }
    int HitCount() const { return m_hitCount; }
    int FirstHitRecNo() const { return m_firstHitRecNo; }
    int LastHitRecNo() const { return m_lastHitRecNo; }
    // HitCount + " records", with " from rec. no. a to b" when there are
    // hits.
    QString RangeText() const;

    IMxQuery* Query() const;
    IMxDBTable* Table() const;
    KIVBinaryDataSet* Dataset() const;
    MxQueryManager* Manager() const { return m_manager; }

protected:
    void SetCounting(bool counting) { m_counting = counting; }
    // Before and after the records of a pass (direct mode is on); the
    // end only after a pass without error.
    virtual void BeginPass() {}
    virtual void EndPass() {}
    // After the last pass of a run that went through, before its report:
    // what the run made is put in its place here, so that the report
    // tells of what is there (an error raised here is shown instead).
    virtual void EndRun() {}

private:
    void ProcessOne();

    MxQueryManager* m_manager;
    IMxQuery* m_query;
    QPointer<QObject> m_queryObject;
    bool m_counting = false;
    bool m_lastHit = false;
    int m_hitCount = 0;
    int m_firstHitRecNo = 1;
    int m_lastHitRecNo = 0;
};

class SelectHandler : public QueryHandler
{
    Q_OBJECT
public:
    using QueryHandler::QueryHandler;
    QString GetTitle() override { return QStringLiteral("Select from"); }
};

// Counts first and asks before the real pass.
class CriticalHandler : public QueryHandler
{
    Q_OBJECT
public:
    CriticalHandler(MxQueryManager* manager, IMxQuery* query);
};

// Removes the selected records: they are noted in the real pass and marked
// after it (removed in one pack), so a pass that fails deletes nothing.
class DeleteHandler : public CriticalHandler
{
    Q_OBJECT
public:
    using CriticalHandler::CriticalHandler;
    QString GetTitle() override { return QStringLiteral("Delete from"); }
    void ProcessRecord() override;

protected:
    void BeginPass() override { m_hits.clear(); }
    void EndPass() override;

private:
    QList<qint64> m_hits;
};

// Writes the query's values into the selected records.  The counting pass
// also works out the values of every selected record (and throws the texts
// away), so that an expression that fails does so before anything is
// written.
class UpdateHandler : public CriticalHandler
{
    Q_OBJECT
public:
    using CriticalHandler::CriticalHandler;
    QString GetTitle() override { return QStringLiteral("Update"); }
    bool NeedsQueryPage() override { return true; }
    void ProcessRecord() override;
};
