/*
 * Walks the records of a table in direct mode, handing each to a chain of SpoolRecord overrides
 * that add up results as it passes. Spool fixes the order: BeginSpool saves the cursor and resets
 * counters, CheckWalk may refuse, Walk steps between the bounds, and EndSpool restores the state
 * even after an exception. On this base, one layer adds query hits and search modes, the next
 * binds the query of a connection and its field ranges, and the last splits the records into
 * groups and samples and totals their effort. The running flag is shared by all layers: clearing
 * it ends the walk after the current record.
 */
#include "queries/DataSpooler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "core/base/FastRoutes.h"
#include "core/base/Error.h"
#include "core/text/FloatText.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/text/StrUtils.h"
#include "core/nodes/View.h"
#include "core/base/WalkState.h"
#include "queries/ExpressionNodes.h"
#include "queries/FieldRanges.h"
#include "queries/FieldSlotMemo.h"
#include "queries/Query.h"
#include "queries/WalkUi.h"

IStatusDisplay* StatusDisplayOf(const IMxDBTable* table)
{
    AMxDBManager* database = table ? table->GetDBManager() : nullptr;
    AMxProject* project = database ? database->GetProject() : nullptr;
    return project ? project->GetStatusDisplay() : nullptr;
}

// --- MxTableSpooler -----------------------------------------------------------------

MxTableSpooler::MxTableSpooler(QObject* owner, IMxDBTable* table, bool silent)
    : QObject(owner), m_table(table), m_tableObject(dynamic_cast<QObject*>(table)), m_silent(silent)
{
}

MxTableSpooler::~MxTableSpooler() = default;

// Only clears the flag. The walk itself ends when SpoolRecord next returns it, so the record in
// progress is still finished and EndSpool still runs.
void MxTableSpooler::CancelSpool()
{
    m_running = false;
}

void MxTableSpooler::Spool(bool keepPosition)
{
    IMxDBTable* table = Table();
    if (!table)
        return;
    // While the events run, nothing the walk reads may go away.
    std::optional<TWalkInProgress> inProgress;
    if (!m_silent)
        inProgress.emplace();
    m_ui = CreateWalkUi(StatusDisplayOf(table));
    m_ui->BeginWalk(m_silent, [this] { CancelSpool(); });
    std::exception_ptr fault;
    try {
        m_running = true;
        BeginSpool(keepPosition);
        CheckWalk();
        // Opens the period that keyBytesRepeat asks for. It covers Walk but not BeginSpool, which
        // is why key positions are worked out at the first record and not during setup.
        ScopedFixedColumns fixedColumns;
        Walk();
    } catch (...) {
        // The fault is held back, not passed on at once, so that EndSpool can leave direct mode
        // and the walk UI can be closed before the caller sees it.
        fault = std::current_exception();
    }
    m_running = false;
    try {
        EndSpool(keepPosition);
    } catch (...) {
        // After a fault in the walk, that one is the one to report.
        if (!fault)
            fault = std::current_exception();
    }
    if (m_ui)
        m_ui->EndWalk();
    m_ui.reset();
    if (fault)
        std::rethrow_exception(fault);
}

void MxTableSpooler::Walk()
{
    KIVBinaryDataSet* dataset = Dataset();
    const qint64 count = dataset && dataset->Active() ? dataset->RecordCount() : 0;
    // An empty table walks nothing; bounds beyond the table are cut to its
    // records, and a range that lies wholly beyond it walks nothing.
    if (count <= 0 || WalksNothing())
        return;
    // Bounds are one-based record numbers and become zero-based positions here; a bound of 0 or
    // less counts as the first record. With 10 records, bounds 8 and 20 give positions 7 to 9,
    // while 15 and 20 give 14 and 19, whose smaller value exceeds 9, so nothing is walked.
    qint64 first = std::max<qint64>(0, qint64(GetFirstRecord()) - 1);
    qint64 last = std::max<qint64>(0, qint64(GetLastRecord()) - 1);
    if (std::min(first, last) > count - 1)
        return;
    first = std::min(first, count - 1);
    last = std::min(last, count - 1);
    // The order of the bounds sets the direction: first 3 and last 1 visit positions 2, 1, 0. The
    // end is tested after the record is spooled, so the last one is included and a range of one
    // record runs once.
    const qint64 step = last >= first ? 1 : -1;
    for (qint64 position = first;; position += step) {
        dataset->DirectGoto(position);
        if (!SpoolRecord() || position == last)
            break;
    }
}

void MxTableSpooler::BeginSpool(bool keepPosition)
{
    Q_UNUSED(keepPosition);
    KIVBinaryDataSet* dataset = Dataset();
    if (!dataset || !dataset->Active())
        return;
    // A walk may start while the data set is already in direct mode. The old mode is remembered so
    // that EndSpool leaves that mode to whoever turned it on, and m_begun tells EndSpool whether
    // there is anything to undo.
    m_savedRecNo = dataset->RecNo();
    m_savedDirect = dataset->DirectMode();
    m_begun = true;
    dataset->SetDirectMode(true);
    dataset->DirectGoto(m_savedRecNo - 1);
}

void MxTableSpooler::EndSpool(bool keepPosition)
{
    if (m_ui)
        m_ui->ShowStatus(QString());
    if (!m_begun)
        return;
    m_begun = false;
    KIVBinaryDataSet* dataset = Dataset();
    if (!dataset || !dataset->Active() || m_savedDirect)
        return;
    // The direct cursor must be read before direct mode is switched off, since the move below
    // depends on where the walk ended.
    const qint64 cursor = dataset->DirectCursor();
    // Records marked deleted during the walk go now.
    dataset->SetDirectMode(false);
    if (!keepPosition) {
        // The cursor is zero-based and RecNo one-based. With the cursor at 41 and RecNo at 10 the
        // move is 41 + 1 - 10 = 32, which ends on record 42.
        dataset->MoveBy(static_cast<int>(cursor + 1 - dataset->RecNo()));
        RefreshView();
    }
}

// The sink gets every record reached, before the query test of the derived classes. Progress is
// shown at positions 0, 100, 200 and so on; a walk that is not silent also handles events there,
// which is when a cancel can arrive, so the flag is read last.
bool MxTableSpooler::SpoolRecord()
{
    if (m_sink)
        m_sink->RecordSpooled(*this);
    if (Position() % 100 == 0 && m_ui) {
        m_ui->ShowStatus(GetProgressText());
        if (!m_silent)
            m_ui->ProcessEvents();
    }
    return m_running;
}

QString MxTableSpooler::GetProgressText()
{
    return QStringLiteral("Processing record: ") + QString::number(Position());
}

int MxTableSpooler::GetFirstRecord()
{
    return 1;
}

int MxTableSpooler::GetLastRecord()
{
    KIVBinaryDataSet* dataset = Dataset();
    return dataset ? static_cast<int>(dataset->RecordCount()) : 0;
}

void MxTableSpooler::RefreshView()
{
    if (auto* node = dynamic_cast<IVisibleNodeComponent*>(Table())) {
        if (TView* view = node->GetView())
            view->Refresh();
    }
}

// --- MxTableWithQuerySpooler ------------------------------------------------------------

MxTableWithQuerySpooler::MxTableWithQuerySpooler(QObject* owner, IMxDBTable* table, bool silent)
    : MxTableSpooler(owner, table, silent)
{
}

// The mode steers the bounds, the stop rule and the final cursor, so it must stay set until Spool
// has finished EndSpool. The guard then puts the former mode back, also after an exception. Only
// AllMode and CountMode ask to keep the position; the find modes let the cursor move to the hit.
void MxTableWithQuerySpooler::SpoolInMode(int mode)
{
    const int previous = m_mode;
    struct RestoreMode
    {
        int& mode;
        int previous;
        ~RestoreMode() { mode = previous; }
    } restore{m_mode, previous};
    m_mode = mode;
    Spool(mode == AllMode || mode == CountMode);
}

// BeginSpool sets m_lastHit to -1 and a hit overwrites it with a zero-based position, so 0 is a
// valid result and means the first record.
bool MxTableWithQuerySpooler::Find(int mode)
{
    SpoolInMode(mode);
    return m_lastHit >= 0;
}

bool MxTableWithQuerySpooler::FindFirst()
{
    return Find(FindFirstMode);
}

bool MxTableWithQuerySpooler::FindPrior()
{
    return Find(FindPriorMode);
}

bool MxTableWithQuerySpooler::FindNext()
{
    return Find(FindNextMode);
}

bool MxTableWithQuerySpooler::FindLast()
{
    return Find(FindLastMode);
}

int MxTableWithQuerySpooler::CountHits()
{
    SpoolInMode(CountMode);
    return m_hitCount;
}

// A table that is itself a query connection answers for itself, even if its answer is null. Only
// other tables fall back to the manager's active query, and only while that is enabled.
IMxQuery* MxTableWithQuerySpooler::ConnectedQuery() const
{
    IMxDBTable* table = Table();
    if (auto* connection = dynamic_cast<IMxQueryConnection*>(table))
        return connection->GetQuery();
    AMxDBManager* database = table ? table->GetDBManager() : nullptr;
    IMxQueryManager* manager = database ? database->GetQueryManager() : nullptr;
    return manager && manager->GetActiveQueryEnabled() ? manager->GetActiveQuery() : nullptr;
}

IMxQuery* MxTableWithQuerySpooler::GetQuery()
{
    // Found once per walk: nothing can change it while the walk runs.
    if (m_inWalk)
        return m_walkQueryObject ? m_walkQuery : nullptr;
    return ConnectedQuery();
}

QString MxTableWithQuerySpooler::MissingQueryName() const
{
    auto* connection = dynamic_cast<IMxQueryConnection*>(Table());
    return connection ? connection->MissingQueryName() : QString();
}

// Runs after BeginSpool, so GetQuery already gives the query of this walk. Throwing here skips
// Walk, but Spool still calls EndSpool.
void MxTableWithQuerySpooler::CheckWalk()
{
    const QString missing = MissingQueryName();
    if (!missing.isEmpty())
        throw MxException(QueryGoneText(missing));
    IMxQuery* query = GetQuery();
    if (query && query->HasCompileError())
        throw MxException(QueryErrorText());
}

void MxTableWithQuerySpooler::BeginSpool(bool keepPosition)
{
    m_walkQuery = ConnectedQuery();
    m_walkQueryObject = dynamic_cast<QObject*>(m_walkQuery);
    m_inWalk = true;
    if (m_walkQuery)
        m_walkQuery->WalkStarted();
    MxTableSpooler::BeginSpool(keepPosition);
    KIVBinaryDataSet* dataset = Dataset();
    const qint64 count = dataset && dataset->Active() ? dataset->RecordCount() : 0;
    m_hitCount = 0;
    m_lastHit = -1;
    // The extremes start crossed so that the first hit sets both: on 10 records they begin as 9
    // and 0. On a single record both begin as 0, so m_lastHit, not these two, tells whether there
    // was a hit.
    m_lowestHit = static_cast<int>(count - 1);
    m_highestHit = 0;
}

void MxTableWithQuerySpooler::EndSpool(bool keepPosition)
{
    m_inWalk = false;
    m_walkQuery = nullptr;
    m_walkQueryObject = nullptr;
    KIVBinaryDataSet* dataset = Dataset();
    // Must be worked out before the base EndSpool, which switches direct mode off. It is true only
    // if this walk was the one to turn direct mode on.
    const bool walked = dataset && dataset->Active() && dataset->DirectMode() && !SavedDirectMode();
    bool keep = keepPosition;
    // Without a hit the cursor stays on the starting record, whatever the caller asked. With one,
    // the direct cursor is set to the hit, and the base EndSpool takes it from there as the place
    // to move to.
    if (m_lastHit < 0)
        keep = true;
    else if (walked)
        dataset->DirectGoto(m_lastHit);
    MxTableSpooler::EndSpool(keep);
    // The hit near the middle of the grid's rows.
    int sign = 0;
    if (m_mode == FindFirstMode || m_mode == FindPriorMode)
        sign = -1;
    else if (m_mode == FindNextMode || m_mode == FindLastMode)
        sign = 1;
    if (!walked || keep || sign == 0)
        return;
    const int half = dataset->GetBufferCount() / 2;
    const qint64 count = dataset->RecordCount();
    // Going half a grid past the hit and back scrolls the rows but ends on the same record. With
    // 20 rows, a FindNext from record 5 that hits position 50 of 100 goes to record 61 and back to
    // 51. The conditions skip hits near the start and keep the detour inside the table.
    if (half < std::abs(m_lastHit - SavedRecNo()) && half < m_lastHit && m_lastHit < count - half) {
        dataset->SetRecNo(dataset->RecNo() + sign * half);
        dataset->MoveBy(-(sign * half));
        RefreshView();
    }
}

bool MxTableWithQuerySpooler::SpoolRecord()
{
    const bool result = MxTableSpooler::SpoolRecord();
    IMxQuery* query = GetQuery();
    // Without a query every record counts as a hit.
    const bool hit = query ? query->TestRecord(GetFillRecord(), AllColumnsMask, GetTestFlag()) : true;
    if (hit) {
        const int position = static_cast<int>(Position());
        m_lastHit = position;
        m_lowestHit = std::min(m_lowestHit, position);
        m_highestHit = std::max(m_highestHit, m_lastHit);
    }
    // A search ends at its first hit. The comparison relies on the find modes lying together in
    // the enumeration, from FindFirstMode to FindLastMode.
    if (m_mode >= FindFirstMode && m_mode <= FindLastMode)
        return !hit;
    if (m_mode == CountMode && hit)
        ++m_hitCount;
    return result;
}

// Here -1 stands for no limit. Marked records limit only AllMode, the query's record range limits
// every mode, and the narrower limit wins: marks 5 to 20 with a query range of 8 to 30 give 8 to
// 20.
int MxTableWithQuerySpooler::LowerBound()
{
    IMxDBTable* table = Table();
    int lower = -1;
    if (m_mode == AllMode && table && table->GetMarkMode() != 0)
        lower = table->GetMarkFirst();
    IMxQuery* query = GetQuery();
    if (query && query->GetTable() && query->GetRecordFrom() != -1)
        lower = std::max(lower, query->GetRecordFrom());
    return lower == -1 ? 1 : lower;
}

int MxTableWithQuerySpooler::UpperBound()
{
    IMxDBTable* table = Table();
    int upper = -1;
    if (m_mode == AllMode && table && table->GetMarkMode() != 0)
        upper = table->GetMarkLast();
    IMxQuery* query = GetQuery();
    // The unset case needs its own branch, because std::min would take -1 as the smallest limit.
    if (query && query->GetTable() && query->GetRecordTo() != -1)
        upper = upper == -1 ? query->GetRecordTo() : std::min(upper, query->GetRecordTo());
    return upper == -1 ? MxTableSpooler::GetLastRecord() : upper;
}

// Borrows CountMode while asking for the bounds so that marked records do not narrow the range.
// The result is cut to the table and can be empty with the first number above the second: an empty
// table without limits gives 1 and 0.
std::pair<int, int> MxTableWithQuerySpooler::SearchRange()
{
    const int saved = m_mode;
    m_mode = CountMode;
    const int lower = LowerBound();
    const int upper = UpperBound();
    m_mode = saved;
    KIVBinaryDataSet* dataset = Dataset();
    const int count = dataset && dataset->Active() ? static_cast<int>(dataset->RecordCount()) : 0;
    return {std::max(1, lower), std::min(count, upper)};
}

// Walk reads a first bound above the last as a request to go backwards. Marks 5 to 10 with a query
// starting at 20 give 20 and 10, which would walk records outside both limits, so this case is
// caught first.
bool MxTableWithQuerySpooler::WalksNothing()
{
    return m_mode == AllMode && LowerBound() > UpperBound();
}

// FindPrior and FindLast start high and end at LowerBound, which makes Walk go backwards. From
// record 7 within 1 to 20, FindPrior visits 6 down to 1 and FindNext 8 up to 20. SavedRecNo is the
// record stored by BeginSpool.
int MxTableWithQuerySpooler::GetFirstRecord()
{
    switch (m_mode) {
    case FindPriorMode: return SavedRecNo() - 1;
    case FindNextMode: return std::min(SavedRecNo() + 1, MxTableSpooler::GetLastRecord());
    case FindLastMode: return UpperBound();
    default: return LowerBound();
    }
}

int MxTableWithQuerySpooler::GetLastRecord()
{
    switch (m_mode) {
    case FindPriorMode:
    case FindLastMode: return LowerBound();
    default: return UpperBound();
    }
}

// --- MxDataSpoolerBase -------------------------------------------------------------------

namespace {

IMxDBTable* DataTableOfConnection(IMxQueryConnection* connection)
{
    IMxQueryManager* manager = connection ? connection->GetQueryManager() : nullptr;
    return DataTableOf(manager ? manager->GetDBManager() : nullptr);
}

}  // namespace

MxDataSpoolerBase::MxDataSpoolerBase(IMxQueryConnection* connection, bool silent)
    : MxTableWithQuerySpooler(dynamic_cast<QObject*>(connection), DataTableOfConnection(connection),
                              silent),
      m_connection(connection),
      m_ranges(CreateFieldRanges(Table()))
{
}

MxDataSpoolerBase::~MxDataSpoolerBase() = default;

// Replaces the base's lookup with the connection's query, which is held only from BeginSpool to
// EndSpool; outside a walk the answer is null.
IMxQuery* MxDataSpoolerBase::GetQuery()
{
    return m_runQueryObject ? m_runQuery : nullptr;
}

QString MxDataSpoolerBase::MissingQueryName() const
{
    return m_connection ? m_connection->MissingQueryName() : QString();
}

void MxDataSpoolerBase::BeginSpool(bool keepPosition)
{
    m_runQuery = m_connection ? m_connection->GetQuery() : nullptr;
    m_runQueryObject = dynamic_cast<QObject*>(m_runQuery);
    MxTableWithQuerySpooler::BeginSpool(keepPosition);
    if (m_ranges) {
        m_ranges->Reset();
        if (m_runQuery)
            m_ranges->SetQuery(m_runQuery);
    }
}

void MxDataSpoolerBase::EndSpool(bool keepPosition)
{
    // The ranges finish while the walk's records are current; the walk's
    // state is put back whatever they raise.
    std::exception_ptr fault;
    try {
        if (m_ranges)
            m_ranges->EndWalk();
    } catch (...) {
        fault = std::current_exception();
    }
    m_runQuery = nullptr;
    m_runQueryObject = nullptr;
    MxTableWithQuerySpooler::EndSpool(keepPosition);
    if (fault)
        std::rethrow_exception(fault);
}

// --- MxDataSpooler ----------------------------------------------------------------------

MxDataSpooler::MxDataSpooler(IMxQueryConnection* connection, bool silent)
    : MxDataSpoolerBase(connection, silent)
{
}

// The query is hidden while the base SpoolRecord runs. That layer then takes each record as a hit,
// so m_lastHit follows the records walked here, not those that match the query.
IMxQuery* MxDataSpooler::GetQuery()
{
    return m_queryVisible ? MxDataSpoolerBase::GetQuery() : nullptr;
}

// This is the same mask that fills m_keyFields, so with this body a changed key ends both the
// group and the sample.
qint64 MxDataSpooler::GetSampleMask()
{
    IMxDBTable* table = Table();
    return table ? table->GetSampleUnitMask() : 0;
}

void MxDataSpooler::Spool(bool keepPosition)
{
    IMxDBTable* table = Table();
    if (!table)
        return;
    TDataSourceTable* source =
        m_explicitSource ? m_explicitSource : dynamic_cast<TDataSourceTable*>(table);
    if (!source)
        throw MxException(QStringLiteral("The Data table's sample and effort rules are not available: "
                                         "its records cannot be walked by sample."));
    // Holds a one-based record number, so 0 can mean that the walk was not stopped. The warning is
    // shown after the inner block, when the guards have already put the walk's settings back.
    m_stoppedAtRecord = 0;
    {
        m_queryVisible = true;
        m_source = source;
        struct EndVisible
        {
            MxDataSpooler& spooler;
            ~EndVisible()
            {
                spooler.m_queryVisible = false;
                spooler.m_source = nullptr;
            }
        } endVisible{*this};
        ScopedMarkRedCodeOff markRedCode(ProjectPropertiesOf(table));
        // Nothing changes the columns while the walk runs.
        source->SetWalkMemo(true);
        struct EndWalkMemo
        {
            TDataSourceTable* source;
            ~EndWalkMemo() { source->SetWalkMemo(false); }
        } endWalkMemo{source};
        MxDataSpoolerBase::Spool(keepPosition);
    }
    if (m_stoppedAtRecord > 0)
        ShowWarning(QStringLiteral("The walk stopped at record %1: its sample has no effort value.")
                        .arg(m_stoppedAtRecord));
}

void MxDataSpooler::BeginSpool(bool keepPosition)
{
    MxDataSpoolerBase::BeginSpool(keepPosition);
    m_effort = 0;
    m_effortFixedAsked = m_effortFixed = false;
    m_effortTotal = 0;
    m_emptyEffortTotal = 0;
    m_hasRecord = false;
    m_sampleAllEmpty = true;
    m_groupCount = 0;
    m_sampleCount = 0;
    KIVBinaryDataSet* dataset = Dataset();
    const int fieldCount = dataset && dataset->Active() ? dataset->FieldCount() : 0;
    IMxDBTable* table = Table();
    m_keyFields = BitNumbers(static_cast<quint32>(table->GetSampleUnitMask() & 0xFFFFFFFF), 1, fieldCount);
    m_sampleFields = BitNumbers(static_cast<quint32>(GetSampleMask() & 0xFFFFFFFF), 1, fieldCount);
    // The texts start empty, so the first record usually reports breaks. SpoolRecord uses
    // m_hasRecord to keep these from closing a group that never existed.
    m_lastKeys = QStringList(m_keyFields.size(), QString());
    m_keySlots.Reset(table);
    // Placed at the first record, in the walk's period of the columns.
    m_keyWords.clear();
    m_keyWordsOn = m_keyWordsKnown = false;
    m_keyWordsColumns = TColumnsSeen();
}

// Finds where the key fields lie in the record so that they can be compared as raw bytes. It is
// all or nothing: one field that is not comparable, is longer than the 16 bytes two words hold, or
// disagrees with m_keySlots on size or offset leaves m_keyWordsOn false, and the texts are
// compared instead.
void MxDataSpooler::placeKeyWords(const KIVBinaryDataSet& dataset, std::uint64_t period)
{
    m_keyWords.clear();
    m_keyWordsOn = m_keyWordsKnown = m_keyWordsHoldMesh = false;
    m_keyWordsColumns.Take(dataset, period);
    const size_t recordEnd = RecordBytesEnd(dataset);
    for (const int fieldNo : m_keyFields) {
        if (!m_keySlots.Comparable(fieldNo) || fieldNo > dataset.FieldCount())
            return;
        const TFieldDef& def = dataset.FieldDef(fieldNo);
        if (def.DataSize > 16 || static_cast<size_t>(def.DataSize) != m_keySlots.Bytes(fieldNo).size() ||
            static_cast<size_t>(def.Offset) != m_keySlots.RecordOffset(fieldNo))
            return;
        KeyWords k;
        k.words.Set(static_cast<size_t>(def.Offset), def.DataSize, recordEnd);
        m_keyWords.push_back(k);
    }
    m_keyWordsOn = true;
    const int meshField = MeshKnownByField();
    // If the field that decides whether the mesh is known is one of the keys, repeated key bytes
    // also settle that question, and SpoolRecord need not ask the source.
    m_keyWordsHoldMesh = meshField > 0 && m_keyFields.contains(meshField);
}

// True only when all key fields hold the bytes last stored by takeKeyBytes. False also covers the
// cases where this cannot be told, and then costs no more than the comparison of texts. New
// columns or a new period place the words again, which forgets the stored bytes.
bool MxDataSpooler::keyBytesRepeat(const KIVBinaryDataSet& dataset, const std::uint8_t* record)
{
    const std::uint64_t period = ScopedFixedColumns::Period();
    if (!record || period == 0 || !RouteOn(m_routesOff, FastRoute::KeyBytesRepeat)) {
        m_keyWordsKnown = false;
        return false;
    }
    if (!m_keyWordsColumns.Holds(dataset, period))
        placeKeyWords(dataset, period);
    if (!m_keyWordsOn || !m_keyWordsKnown)
        return false;
    for (const KeyWords& k : m_keyWords) {
        quint64 a = 0, b = 0;
        k.words.Read(record, a, b);
        if (a != k.last[0] || b != k.last[1])
            return false;
    }
    CountRoute(FastRoute::KeyBytesRepeat);
    return true;
}

// Must be called only for a record that goes on to the key comparison. Records skipped for their
// mesh or sample never get here, so the stored bytes and m_lastKeys keep describing the same
// record.
void MxDataSpooler::takeKeyBytes(const std::uint8_t* record)
{
    // Only in the period the words were placed in (KeyBytesRepeat places
    // them for each record it looks at).
    const std::uint64_t period = ScopedFixedColumns::Period();
    if (!m_keyWordsOn || !record || period == 0 || period != m_keyWordsColumns.period ||
        !RouteOn(m_routesOff, FastRoute::KeyBytesRepeat)) {
        m_keyWordsKnown = false;
        return;
    }
    for (KeyWords& k : m_keyWords)
        k.words.Read(record, k.last[0], k.last[1]);
    m_keyWordsKnown = true;
}

void MxDataSpooler::EndSpool(bool keepPosition)
{
    MxDataSpoolerBase::EndSpool(keepPosition);
    // A break is otherwise noticed only when the next record differs, so the last group and sample
    // are closed here. By now the base has dropped the query and left the walk's position, so
    // these calls cannot count on a current record.
    if (m_hasRecord) {
        GroupBreak(2);
        GroupBreak(3);
    }
    m_hasRecord = false;
}

bool MxDataSpooler::SpoolRecord()
{
    // The base shows progress and answers Cancel only; the query is tested
    // below.
    bool result = false;
    {
        m_queryVisible = false;
        struct ShowQuery
        {
            bool& visible;
            ~ShowQuery() { visible = true; }
        } showQuery{m_queryVisible};
        result = MxDataSpoolerBase::SpoolRecord();
    }
    IMxDBTable* table = Table();
    // The table is told that the walk reads this record, until it is done.
    table->SetRecordCache(true);
    struct CacheOff
    {
        IMxDBTable* table;
        ~CacheOff() { table->SetRecordCache(false); }
    } cacheOff{table};
    KIVBinaryDataSet* dataset = Dataset();
    const std::uint8_t* record = dataset->CurrentRecordBytes();
    const bool keysRepeat = keyBytesRepeat(*dataset, record);
    // An unknown mesh, or a sample that fails the query, is skipped.  The
    // mesh of the last record that reached the key fields was known.
    if (keysRepeat && m_keyWordsHoldMesh)
        CountRoute(FastRoute::MeshKnownByKeyBytes);
    else if (!m_source->IsMeshKnown())
        return result && Running();
    IMxQuery* query = GetQuery();
    const auto sampleLevelMask = static_cast<std::int32_t>(table->GetSampleLevelMask());
    // Only the sample-level columns decide here, and a failing sample is left out entirely. The
    // later test of all columns merely sets inQuery: a record failing only that one still joins
    // its sample and counts for effort.
    if (query && !query->TestRecord(false, sampleLevelMask, GetTestFlag()))
        return result && Running();
    if (GetReportRanges() && Ranges())
        AddSampleRanges(sampleLevelMask | 2);
    // Group and sample breaks: consecutive changes of the key fields' texts.
    bool groupBreak = false;
    bool sampleBreak = false;
    if (!keysRepeat)
        takeKeyBytes(record);
    // With repeated bytes the loop is skipped and both break flags stay false.
    const int keyFields = keysRepeat ? 0 : static_cast<int>(m_keyFields.size());
    for (int i = 0; i < keyFields; ++i) {
        const int fieldNo = m_keyFields.at(i);
        if (m_keySlots.Unchanged(fieldNo, record))
            continue;
        const QString text = dataset->GetFieldText(fieldNo);
        if (text != m_lastKeys.at(i)) {
            groupBreak = true;
            // Only a key field in the sample mask ends the sample. With a mask of 32, field 5
            // would break group and sample, field 2 only the group. The limit of 64 keeps the
            // shift within the width of the mask.
            if (fieldNo < 64 && ((GetSampleMask() >> fieldNo) & 1) != 0)
                sampleBreak = true;
            m_lastKeys[i] = text;
        }
    }
    // Whether the whole record, not only its sample, passes the query.
    const bool inQuery = query ? query->TestRecord(false, AllColumnsMask, GetTestFlag()) : true;
    // The previous record's group and sample end before this record joins.
    if (m_hasRecord) {
        if (groupBreak)
            GroupBreak(2);
        if (sampleBreak)
            GroupBreak(3);
    }
    AddRecordToGroups(groupBreak, sampleBreak, inQuery);
    // A missing effort stops the walk right after this record.
    return result && Running();
}

void MxDataSpooler::AddSampleRanges(std::int32_t mask)
{
    Ranges()->AddRecord(mask);
}

void MxDataSpooler::AddRecordToGroups(bool groupBreak, bool sampleBreak, bool inQuery)
{
    Q_UNUSED(groupBreak);
    Q_UNUSED(inQuery);
    m_hasRecord = true;
    m_effort = absoluteEffort();
    // Effort is added once per sample, at its first record, or for each record when summed.
    // Records with efforts 2, 2, 2 in one sample and 3 in the next total 5 the first way and 9 the
    // second.
    const bool summed = m_source->GetSumAbsEffortPerSample();
    if (sampleBreak) {
        // Before any substitution: a missing effort makes the total missing.
        if (!summed)
            m_effortTotal += m_effort;
        if ((m_effort == 0.0 || std::isnan(m_effort)) && GetZeroEffortAsOne()) {
            m_effort = 1.0;
        } else if (std::isnan(m_effort)) {
            // Without substitution a missing effort clears the running flag, which SpoolRecord
            // checks again on return. Position 41 is reported as record 42.
            SetRunning(false);
            m_stoppedAtRecord = static_cast<int>(Position()) + 1;
        }
    }
    // Comes after the substitution, so a summed total includes the 1 put in for a zero or missing
    // effort, unlike the total per sample above.
    if (summed)
        m_effortTotal += m_effort;
    if (m_sampleAllEmpty && !m_source->IsEmptyCatch())
        m_sampleAllEmpty = false;
}

// The first call of a walk reads the effort and asks once whether it is fixed. If so, later calls
// return the stored value without going to the source; BeginSpool makes the question open again.
double MxDataSpooler::absoluteEffort()
{
    if (m_effortFixed) {
        CountRoute(FastRoute::FixedAbsoluteEffort);
        return m_fixedEffort;
    }
    const double effort = m_source->GetEffortValue(0);
    if (!m_effortFixedAsked) {
        m_effortFixedAsked = true;
        m_effortFixed = AbsoluteEffortFixed();
        m_fixedEffort = effort;
    }
    return effort;
}

// Runs before the next record joins, so m_effort and m_sampleAllEmpty still belong to the sample
// that ends. The flag goes back to true because a sample counts as empty until one of its records
// has a catch.
void MxDataSpooler::GroupBreak(int level)
{
    if (level == 2) {
        ++m_groupCount;
    } else if (level == 3) {
        ++m_sampleCount;
        if (m_sampleAllEmpty)
            m_emptyEffortTotal += m_effort;
        m_sampleAllEmpty = true;
    }
}

// The sample number counts finished samples, while the effort total may already include the one in
// progress.
QString MxDataSpooler::GetProgressText()
{
    const QChar separator = LocaleSettings::current().decimalSeparator;
    return MxDataSpoolerBase::GetProgressText() + QStringLiteral("        Sample: ") +
           QString::number(m_sampleCount) + QStringLiteral("        Effort: ") +
           GeneralFloatText(m_effortTotal, separator) + QStringLiteral(" (Empty:") +
           GeneralFloatText(m_emptyEffortTotal, separator) + QLatin1Char(')');
}
