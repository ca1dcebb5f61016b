/*
 * Carries out one operation over the records a query selects. Run shows the query page if needed,
 * then makes one pass, or for a critical handler a counting pass, a question and a real pass. In a
 * pass, RunOverRecords puts the dataset in direct mode and ProcessOne tests each record, updates
 * the hit figures and calls ProcessRecord. Overrides of ProcessRecord do their work first and then
 * call the base, which alone moves the cursor on. The counting flag tells them which pass they are
 * in.
 */
#include "queries/QueryHandlers.h"

#include <exception>

#include "core/base/BusyCursor.h"
#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "core/store/KIVBinaryDataSet.h"
#include "queries/DataSpooler.h"
#include "queries/ExpressionNodes.h"
#include "queries/QueryManager.h"
#include "queries/RecordWrites.h"
#include "queries/WalkUi.h"
#include "core/base/ProcessHooks.h"

TQueryHandlerDialogs& QueryHandlerDialogs()
{
    static ProcessHook<TQueryHandlerDialogs> dialogs;
    return *dialogs;
}

namespace {

// Thrown on by a pass after the query showed its own box.
struct QueryTestFailed
{
};

}  // namespace

QueryHandler::QueryHandler(MxQueryManager* manager, IMxQuery* query)
    : QObject(manager), m_manager(manager), m_query(query), m_queryObject(dynamic_cast<QObject*>(query))
{
    KIVBinaryDataSet* dataset = Dataset();
    // Starts one past the last record so that std::min takes the first hit: with 50 records it is
    // 51, and a hit at 7 makes it 7.
    m_firstHitRecNo = dataset && dataset->Active() ? static_cast<int>(dataset->RecordCount()) + 1 : 1;
}

QueryHandler::~QueryHandler() = default;

IMxQuery* QueryHandler::Query() const
{
    // The guarded pointer turns null when the query is destroyed, so the raw pointer is given out
    // only while its object lives.
    return m_queryObject ? m_query : nullptr;
}

IMxDBTable* QueryHandler::Table() const
{
    IMxQuery* query = Query();
    return query ? query->GetTable() : nullptr;
}

KIVBinaryDataSet* QueryHandler::Dataset() const
{
    IMxDBTable* table = Table();
    return table ? table->GetDataset() : nullptr;
}

QString QueryHandler::RangeText() const
{
    QString text = QString::number(m_hitCount) + QStringLiteral(" records");
    if (m_hitCount > 0)
        text += QStringLiteral(" from rec. no. ") + QString::number(m_firstHitRecNo) +
                QStringLiteral(" to ") + QString::number(m_lastHitRecNo);
    return text;
}

bool QueryHandler::EditQuery(bool direct)
{
    Q_UNUSED(direct);
    IMxQuery* query = Query();
    IMxDBTable* table = Table();
    const auto& page = QueryHandlerDialogs().QueryPage;
    if (!query || !page)
        return false;
    // UpdateHandler, which needs the query page but no options page, gets 2 | 1 = 3.
    int flags = QueryPageBase;
    if (NeedsQueryPage())
        flags |= QueryPageReplace;
    if (NeedsOptionsPage())
        flags |= QueryPageOptions;
    // The query page reads its options from the manager while it is shown.
    const int saved = m_manager ? m_manager->GetPageFlags() : 0;
    if (m_manager)
        m_manager->SetPageFlags(flags);
    // The destructor puts the manager's flags back on return and also when the page throws.
    struct RestoreFlags
    {
        MxQueryManager* manager;
        int flags;
        ~RestoreFlags()
        {
            if (manager)
                manager->SetPageFlags(flags);
        }
    } restore{m_manager, saved};
    const QString caption = GetTitle() + QLatin1Char(' ') + (table ? table->GetCaption() : QString());
    return page(*query, caption);
}

void QueryHandler::ProcessOne()
{
    // Dereferenced without a test, because RunOverRecords starts no pass without a table and an
    // active dataset.
    KIVBinaryDataSet& dataset = *Dataset();
    BeforeRun();
    // The cursor counts from 0 and record numbers from 1; the number is taken before ProcessRecord
    // moves the cursor.
    const int recNo = static_cast<int>(dataset.DirectCursor()) + 1;
    try {
        // Filling is asked for only in the real pass of a handler with replacement values, so
        // counting leaves the records unfilled.
        m_lastHit = Query()->TestRecord(NeedsQueryPage() && !m_counting, AllColumnsMask, false);
    } catch (...) {
        throw QueryTestFailed{};
    }
    if (m_lastHit) {
        ++m_hitCount;
        m_firstHitRecNo = std::min(m_firstHitRecNo, recNo);
        m_lastHitRecNo = std::max(m_lastHitRecNo, recNo);
    }
    // Called for records that are no hit too, because the cursor has to move past them as well.
    ProcessRecord();
}

void QueryHandler::ProcessRecord()
{
    Dataset()->DirectNext();
}

bool QueryHandler::RunOverRecords()
{
    IMxDBTable* table = Table();
    KIVBinaryDataSet* dataset = Dataset();
    // Nothing to walk is not a failure: the run goes on with the hit figures it has.
    if (!table || !dataset || !dataset->Active())
        return true;
    // Each pass counts afresh, so the real pass does not add to the counting pass.
    m_hitCount = 0;
    m_firstHitRecNo = static_cast<int>(dataset->RecordCount()) + 1;
    m_lastHitRecNo = 0;
    const bool savedDirect = dataset->DirectMode();
    std::unique_ptr<IWalkUi> ui = CreateWalkUi(StatusDisplayOf(table));
    ui->BeginWalk(true, {});
    BusyCursor hourglass;
    std::exception_ptr fault;
    bool queryFailed = false;
    try {
        dataset->SetDirectMode(true);
        dataset->DirectGoto(0);
        BeginPass();
        while (!dataset->DirectEof()) {
            ProcessOne();
            // Read after the cursor has moved, so 100 means that 100 records are done.
            const qint64 position = dataset->DirectCursor();
            if (position % 100 == 0)
                ui->ShowStatus(QStringLiteral("Processing record: ") + QString::number(position));
        }
        // Inside the try block, so a fault in any record skips it and DeleteHandler removes
        // nothing.
        EndPass();
    } catch (const QueryTestFailed&) {
        queryFailed = true;
    } catch (...) {
        // Held back until direct mode and the walk display are put back, then rethrown below.
        fault = std::current_exception();
    }
    try {
        ui->ShowStatus(QString());
        // Records marked deleted go now, in one pack.
        if (!savedDirect)
            dataset->SetDirectMode(false);
    } catch (...) {
        // The first fault is kept, as it is the cause the user should see.
        if (!fault)
            fault = std::current_exception();
    }
    ui->EndWalk();
    if (fault)
        std::rethrow_exception(fault);
    return !queryFailed;
}

void QueryHandler::Run(bool direct)
{
    // Direct skips the page only for handlers that need neither page; UpdateHandler shows it even
    // then.
    if (!direct || NeedsQueryPage() || NeedsOptionsPage()) {
        if (!EditQuery(direct))
            return;
    }
    IMxQuery* query = Query();
    if (!query)
        return;
    if (query->HasCompileError())
        throw MxException(QueryErrorText());
    bool report = true;
    if (m_counting) {
        if (!RunOverRecords())
            return;
        // With no hits the counting flag stays on, so there is no second pass and the report says
        // "0 records affected!". With hits the question has already named the range, so the report
        // is left out; only Ok clears the flag and lets the real pass run.
        if (m_hitCount > 0) {
            report = false;
            if (AskQuestion(MsgKind::Confirmation,
                            QStringLiteral("This operation affects ") + RangeText() +
                                QStringLiteral(". Continue?"),
                            MsgButtons::OkCancel) == MsgAnswer::Ok)
                m_counting = false;
        }
    }
    if (!m_counting && !RunOverRecords())
        return;
    EndRun();
    if (report)
        ShowInformation(RangeText() + QStringLiteral(" affected!"));
}

// --- critical handlers ---------------------------------------------------------------

CriticalHandler::CriticalHandler(MxQueryManager* manager, IMxQuery* query) : QueryHandler(manager, query)
{
    SetCounting(true);
}

void DeleteHandler::ProcessRecord()
{
    // Noted before the base call, which moves the cursor off this record.
    if (!Counting() && LastHit())
        m_hits.append(Dataset()->DirectCursor());
    QueryHandler::ProcessRecord();
}

void DeleteHandler::EndPass()
{
    // The list is empty after the counting pass, so that pass deletes nothing.
    if (!m_hits.isEmpty())
        DeleteRecordsAt(*Dataset(), m_hits);
    m_hits.clear();
}

void UpdateHandler::ProcessRecord()
{
    KIVBinaryDataSet& dataset = *Dataset();
    if (Counting()) {
        if (LastHit()) {
            IMxQuery* query = Query();
            try {
                // Evaluates each replacement expression just to make it fail now, before the real
                // pass writes.
                for (int i = 0; i < query->GetWhereEntryCount(); ++i) {
                    AMxWhereEntry* entry = query->GetWhereEntry(i);
                    if (entry && !entry->GetExpr().isEmpty())
                        entry->GetValueText();
                }
            } catch (...) {
                // TestRecord had already succeeded here and shown no box, so the message is shown
                // before the exception that RunOverRecords ends quietly on.
                ShowError(QueryErrorText());
                throw QueryTestFailed{};
            }
        }
    } else {
        WriteBackRecord(dataset);
    }
    QueryHandler::ProcessRecord();
}
