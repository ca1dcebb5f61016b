#include "analyses/DataSampleSpoolerForCatch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include <QtEndian>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/AxisSettings.h"
#include "analyses/DataRecord.h"
#include "charts/table/GroupTable.h"
#include "core/base/Error.h"
#include "core/base/FastRoutes.h"
#include "core/base/MessageService.h"
#include "core/base/MissingValue.h"
#include "core/numerics/Statistics.h"
#include "core/store/BinaryFieldValues.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "core/text/DateTime.h"
#include "core/text/StrUtils.h"
#include "project/DBColumn.h"
#include "project/DataSourceTable.h"
#include "queries/ExpressionNodes.h"
#include "queries/FieldRanges.h"
#include "queries/FieldSlotMemo.h"
#include "queries/TableFunction.h"

namespace {

// std::floor without a library call: below 2^52 the number's whole part
// fits a 64-bit integer, above it every double is whole.
inline double FloorOf(double x)
{
    constexpr double kAllWhole = 4503599627370496.0;  // 2^52
    if (!(std::fabs(x) < kAllWhole))
        return std::floor(x);
    const auto truncated = static_cast<double>(static_cast<std::int64_t>(x));
    return truncated > x ? truncated - 1 : truncated;
}

}  // namespace

// --- classes by bytes ---------------------------------------------------------

namespace {

// A step whose class is not worked out yet.
constexpr int kNoStepClass = -2;

}  // namespace

bool TClassMemo::Reset(IMxDBTable* table, int field, int gearField)
{
    TFieldSlotMemo fieldSlots;
    fieldSlots.Reset(table);
    m_dataset = table ? table->GetDataset() : nullptr;
    m_field = field;
    m_gearField = gearField;
    m_last = -1;
    m_lastKey.clear();
    m_entries.clear();
    m_short.Clear();
    m_long.clear();
    m_on = m_dataset && field > 0 && fieldSlots.Comparable(field) &&
           (gearField <= 0 || fieldSlots.Comparable(gearField));
    m_fieldSize = m_gearSize = 0;
    m_period = 0;
    m_defs = nullptr;
    if (m_on) {
        const TFieldDef& def = m_dataset->FieldDef(field);
        m_fieldSize = def.DataSize;
        m_fieldOffset = static_cast<size_t>(def.Offset);
        if (gearField > 0) {
            const TFieldDef& gear = m_dataset->FieldDef(gearField);
            m_gearSize = gear.DataSize;
            m_gearOffset = static_cast<size_t>(gear.Offset);
        }
    }
    return m_on;
}

inline bool TClassMemo::layoutHolds()
{
    // The columns stayed fixed since the last full check.
    const std::uint64_t period = ScopedFixedColumns::Period();
    return (period != 0 && period == m_period && m_dataset->FieldDefs().constData() == m_defs) || checkLayout();
}

bool TClassMemo::checkLayout()
{
    const std::uint64_t period = ScopedFixedColumns::Period();
    const TFieldDef* defs = m_dataset->FieldDefs().constData();
    m_period = 0;
    const int count = m_dataset->FieldCount();
    if (m_field > count || (m_gearField > 0 && m_gearField > count))
        return false;
    const TFieldDef& def = m_dataset->FieldDef(m_field);
    if (def.DataSize != m_fieldSize || static_cast<size_t>(def.Offset) != m_fieldOffset)
        return false;
    if (m_gearField > 0) {
        const TFieldDef& gear = m_dataset->FieldDef(m_gearField);
        if (gear.DataSize != m_gearSize || static_cast<size_t>(gear.Offset) != m_gearOffset)
            return false;
    }
    const size_t recordEnd = RecordBytesEnd(*m_dataset);
    m_fieldWords.Set(m_fieldOffset, m_fieldSize, recordEnd);
    m_gearWords.Set(m_gearOffset, m_gearSize, recordEnd);
    m_period = period;
    m_defs = defs;
    return true;
}

int TClassMemo::Current(bool& isNew)
{
    isNew = false;
    const std::uint8_t* record = m_dataset->CurrentRecordBytes();
    if (!record || !layoutHolds()) {
        // The key is then made from the texts.
        m_last = -1;
        return -1;
    }
    const auto fieldSize = static_cast<size_t>(m_fieldSize);
    const auto gearSize = static_cast<size_t>(m_gearSize);
    if (fieldSize + gearSize <= 2 * sizeof(quint64)) {
        // Up to 16 bytes (as two numbers padded with zeros) are the usual
        // case, read and compared without a string.
        // The gear's bytes follow the field's.
        quint64 parts[2] = {0, 0};
        m_fieldWords.Read(record, parts[0], parts[1]);
        if (gearSize > 0) {
            quint64 gear[2] = {0, 0};
            m_gearWords.Read(record, gear[0], gear[1]);
            using Bits = unsigned __int128;
            const Bits key = (Bits(parts[1]) << 64 | parts[0]) | (Bits(gear[1]) << 64 | gear[0]) << (8 * fieldSize);
            parts[0] = static_cast<quint64>(key);
            parts[1] = static_cast<quint64>(key >> 64);
        }
        // Records of one sample mostly repeat the bytes of the record before.
        if (m_last >= 0 && parts[0] == m_lastParts[0] && parts[1] == m_lastParts[1])
            return m_last;
        m_last = find(parts[0], parts[1], isNew);
        m_lastParts[0] = parts[0];
        m_lastParts[1] = parts[1];
        return m_last;
    }
    m_key.assign(reinterpret_cast<const char*>(record) + m_fieldOffset, fieldSize);
    if (gearSize > 0)
        m_key.append(reinterpret_cast<const char*>(record) + m_gearOffset, gearSize);
    if (m_last >= 0 && m_key == m_lastKey)
        return m_last;
    const auto [it, inserted] = m_long.try_emplace(m_key, static_cast<int>(m_entries.size()));
    if (inserted) {
        m_entries.emplace_back();
        isNew = true;
    }
    m_last = it->second;
    m_lastKey = m_key;
    return m_last;
}

int TClassMemo::find(quint64 a, quint64 b, bool& isNew)
{
    const auto [entry, inserted] = m_short.Insert(a, b, static_cast<int>(m_entries.size()));
    if (inserted) {
        m_entries.emplace_back();
        isNew = true;
    }
    return *entry;
}

void TClassMemo::ClassInserted(int index)
{
    for (Entry& e : m_entries) {
        if (e.classKnown && e.index >= index)
            ++e.index;
    }
}

// --- sums by cell ------------------------------------------------------------

void TWalkSums::Clear()
{
    // The pages the last walk's cells lay in stay for this walk's.
    const size_t used = m_cellLayout.UsedEnd() * m_stride;
    m_vars.clear();
    m_statistics.clear();
    m_lines.clear(used);
    m_cells = nullptr;
    m_ownedLines.clear(used);
    m_owned = nullptr;
    m_stride = 0;
    m_cellCount = 0;
    m_loaded = false;
    m_minMax = 0;
}

int TWalkSums::AddKey(int var, MxStatistic statistic)
{
    m_vars.push_back(var);
    m_statistics.push_back(statistic);
    if (statistic == msMin || statistic == msMax)
        ++m_minMax;
    return static_cast<int>(m_vars.size()) - 1;
}

void TWalkSums::Load(MxGroupTable& table, int axis)
{
    const size_t keys = m_vars.size();
    const MxVariableCells* first = table.WalkCells(axis, m_vars.front());
    const size_t cells = first ? first->Size() : 0;
    m_stride = StrideOf(keys);
    m_lines.assign(cells * m_stride);
    m_ownedLines.assign(cells * m_stride);
    placeCells();
    m_plainSums = m_minMax == 0;
    // Cell by cell, so that each line is written once.
    std::vector<const double*> fromValues(keys);
    std::vector<const MxCellFlags*> fromFlags(keys);
    for (size_t k = 0; k < keys; ++k) {
        MxVariableCells* from = table.WalkCells(axis, m_vars[k]);
        fromValues[k] = from->Values();
        fromFlags[k] = &from->Flags();
    }
    m_cellCount = cells;
    for (size_t i = 0; i < cells; ++i) {
        double* values = cellValues(i);
        unsigned char* flags = cellFlags(i);
        for (size_t k = 0; k < keys; ++k) {
            const double value = fromValues[k][i];
            const unsigned char flag = fromFlags[k]->Test(i) ? 1 : 0;
            // A sum's first add into an empty (NaN) cell gives the value
            // itself, as 0 plus a finite value does.
            const bool empty = m_plainSums && std::isnan(value);
            values[k] = empty ? 0.0 : value;
            flags[k] = empty ? flag | kEmptyAtLoad : flag;
        }
    }
    m_layout = table.Layout();
    // The cells' slots, as OwnCell finds them without asking the table.
    m_places = &table.Places(0);
    m_cellLayout = first ? first->Layout() : MxCellLayout();
    checkOwnCells(table, first);
    m_loaded = true;
}

void TWalkSums::checkOwnCells(const MxGroupTable& table, const MxVariableCells* first)
{
    m_ownCells = first != nullptr;
    for (int d = 0; d < 3; ++d) {
        m_hasDim[d] = first && first->HasDimension(d);
        if (m_hasDim[d])
            m_ownCells = m_ownCells && m_cellLayout.used[d] == table.NumberOfGroups(d) + 1 &&
                         m_places[d].Count() == table.NumberOfGroups(d);
    }
}

void TWalkSums::placeCells()
{
    m_cells = m_lines.empty() ? nullptr : m_lines.data();
    m_owned = m_ownedLines.empty() ? nullptr : m_ownedLines.data();
}

void TWalkSums::GroupInserted(MxGroupTable& table, int axis, int dim)
{
    if (!m_loaded)
        return;
    const MxVariableCells* first = table.WalkCells(axis, m_vars.front());
    if (first && first->HasDimension(dim)) {
        const MxCellLayout after = first->Layout();
        const MxCellLayout expected = m_cellLayout.Grown(dim);
        if (!std::equal(after.used, after.used + 3, expected.used) ||
            !std::equal(after.caps, after.caps + 3, expected.caps))
            throw MxException(QStringLiteral("The summary table changed its groups during the record walk."));
        // New cells hold 0 and no flag, as Load finds the table's new
        // cells, at the slot after the last as there: no cell moves but
        // where the room grows.
        const int slot = m_cellLayout.used[dim];
        MxCellLayout::InsertSlot(m_lines, m_stride, m_cellLayout, after, dim, slot);
        MxCellLayout::InsertSlot(m_ownedLines, m_stride, m_cellLayout, after, dim, slot);
        placeCells();
        m_cellLayout = after;
        m_cellCount = after.Size();
        checkOwnCells(table, first);
    }
    m_layout = table.Layout();
}

void TWalkSums::AddRecord(const MxWalkSpot& spot, const int* keySlots, const double* values, int count,
                          bool inOrder)
{
    const size_t keys = m_vars.size();
    if (m_plainSums && inOrder && static_cast<size_t>(count) == keys) {
        // Every key a sum of finite values: a cell empty at Load holds 0
        // until its first add (see Load), so each add is a plain one.
        switch (keys) {
        case 1: addPlain<1>(m_cells, spot.at, spot.count, values); return;
        case 2: addPlain<2>(m_cells, spot.at, spot.count, values); return;
        case 3: addPlain<3>(m_cells, spot.at, spot.count, values); return;
        case 4: addPlain<4>(m_cells, spot.at, spot.count, values); return;
        case 5: addPlain<5>(m_cells, spot.at, spot.count, values); return;
        case 6: addPlain<6>(m_cells, spot.at, spot.count, values); return;
        case 7: addPlain<7>(m_cells, spot.at, spot.count, values); return;
        case 8: addPlain<8>(m_cells, spot.at, spot.count, values); return;
        default:
            for (int i = 0; i < spot.count; ++i) {
                double* cell = cellValues(spot.at[i]);
                for (size_t j = 0; j < keys; ++j)
                    cell[j] += values[j];
                std::memset(cellFlags(spot.at[i]), 1, keys);
            }
            return;
        }
    }
    for (int i = 0; i < spot.count; ++i) {
        double* cell = cellValues(spot.at[i]);
        unsigned char* flags = cellFlags(spot.at[i]);
        if (m_plainSums) {
            // No cell holds NaN then (see Load): AccumulateCell's sum.
            for (int j = 0; j < count; ++j) {
                const auto s = static_cast<size_t>(keySlots[j]);
                cell[s] += values[j];
                flags[s] = 1;
            }
            continue;
        }
        for (int j = 0; j < count; ++j) {
            const auto s = static_cast<size_t>(keySlots[j]);
            AccumulateCell(cell[s], flags[s], m_statistics[s], values[j]);
        }
    }
}

void TWalkSums::addOwned(const MxGroupTable& table, int axis)
{
    const size_t keys = m_vars.size();
    // Along each dimension the slots in key order, the total's last: the
    // totals take the cells' sums in that order whatever order the groups
    // came in.
    std::vector<int> inKeyOrder[3];
    for (int d = 0; d < 3; ++d) {
        if (m_hasDim[d]) {
            for (int i = 0; i < m_places[d].Count(); ++i)
                inKeyOrder[d].push_back(m_places[d].Slot(i).At());
        }
        inKeyOrder[d].push_back(0);
    }
    MxWalkSpot spot;
    for (const int p : inKeyOrder[2]) {
        for (const int r : inKeyOrder[0]) {
            for (const int c : inKeyOrder[1]) {
                const size_t at = m_cellLayout.Offset(c, r, p);
                double* owned = m_owned + at * m_stride;
                unsigned char* took = reinterpret_cast<unsigned char*>(owned + keys);
                if (took[0] == 0)
                    continue;
                table.WalkSpotOf(axis, at, spot);
                for (int k = 0; k < spot.count; ++k) {
                    double* values = cellValues(spot.at[k]);
                    unsigned char* flags = cellFlags(spot.at[k]);
                    // As the records' own adds would have left the cell:
                    // each add makes a sum of the value itself or the cell
                    // plus the value.
                    for (size_t j = 0; j < keys; ++j) {
                        values[j] += owned[j];
                        flags[j] = 1;
                    }
                }
                std::fill(owned, owned + keys, 0.0);
                std::memset(took, 0, keys);
            }
        }
    }
}

void TWalkSums::Store(MxGroupTable& table, int axis)
{
    if (!m_loaded)
        return;
    m_loaded = false;
    // Every group the walk puts in comes after the sums went back; cells
    // laid out otherwise cannot take them, and the run must not end as if
    // they were there.
    if (!Fits(table))
        throw MxException(QStringLiteral("The summary table changed its groups during the record walk."));
    addOwned(table, axis);
    const size_t keys = m_vars.size();
    std::vector<double*> toValues(keys);
    std::vector<MxCellFlags*> toFlags(keys);
    size_t cells = m_cellCount;
    for (size_t k = 0; k < keys; ++k) {
        MxVariableCells* to = table.WalkCells(axis, m_vars[k]);
        toValues[k] = to->Values();
        toFlags[k] = &to->Flags();
        cells = std::min(cells, to->Size());
    }
    for (size_t i = 0; i < cells; ++i) {
        const double* values = cellValues(i);
        const unsigned char* flags = cellFlags(i);
        for (size_t k = 0; k < keys; ++k) {
            const unsigned char flag = flags[k];
            const bool empty = (flag & kEmptyAtLoad) != 0;
            toValues[k][i] = empty ? kNaN : values[k];
            toFlags[k]->SetTo(i, (flag & ~kEmptyAtLoad) != 0);
        }
    }
}

namespace {

// The restrictions a record is tested for (see recordPasses).
constexpr qint32 kRecordTests = vrRankTest | vrSingleIndividual | vrMature | vrStaged;

bool IsSubtotalStatistic(int statistic)
{
    return statistic == msBasicSubtotal || statistic == msSampleSubtotal;
}

bool IsAuxiliaryStatistic(int statistic)
{
    return statistic == msSumOfSquares || statistic == msSumOfReciprocals ||
           statistic == msSumTimesEffort;
}

// Which of the three table dimensions (0 rows, 1 columns, 2 pages) the
// cells of a variable on an axis run along.
bool HasDimension(int axis, int dim)
{
    return dim == 2 || (axis == 0 && dim == 1) || (axis == 1 && dim == 0) || axis == 2;
}

MxVarId SumKeyOf(const MxVarId& v, MxVarKind kind)
{
    MxVarId r;
    MakeVarId(kind, msSum, cbNone, v.Restrictions, v.RankTest, v.RankLevel, v.ExcludeKind, false,
              false, pbPage, v.Unit, v.Link, r);
    return r;
}

}  // namespace

MxDataSampleSpoolerForCatch::MxDataSampleSpoolerForCatch(MxCatchAnalysis* analysis)
    : MxDataSpooler(analysis, false), m_analysis(analysis)
{
}

MxDataSampleSpoolerForCatch::~MxDataSampleSpoolerForCatch() = default;

IMxQuery* MxDataSampleSpoolerForCatch::GetQuery()
{
    if (DataSource())
        return MxDataSpooler::GetQuery();
    return m_analysis->GetQuery();
}

qint64 MxDataSampleSpoolerForCatch::GetSampleMask()
{
    return static_cast<qint64>(m_analysis->GetSampleUnitMask());
}

bool MxDataSampleSpoolerForCatch::GetZeroEffortAsOne() { return m_analysis->GetUao(); }

bool MxDataSampleSpoolerForCatch::GetReportRanges() { return m_analysis->GetBuildRangeInfo(); }

int MxDataSampleSpoolerForCatch::MeshKnownByField()
{
    // Only the project's own data table says; the plain route asks every
    // record.
    return m_dataSourceTable && on(FastRoute::MeshKnownByKeyBytes) ? m_dataSourceTable->MeshKnownByField() : 0;
}

bool MxDataSampleSpoolerForCatch::AbsoluteEffortFixed()
{
    return m_dataSourceTable && on(FastRoute::FixedAbsoluteEffort) && m_dataSourceTable->EffortValueIsFixed(0);
}

void MxDataSampleSpoolerForCatch::BeginSpool(bool keepPosition)
{
    MxDataSpooler::BeginSpool(keepPosition);
    m_table = m_analysis->GetGroupTable();
    // The routes first: the table's cells take their shape at the reset.
    m_table->SetRoutesOff(RoutesOff());
    m_table->Reset();
    m_zeroEffortWarned = false;
    m_stageQuestionAsked = false;
    m_recordsInQuery = m_recordsOnPages = 0;
    m_sampleRanges = 0;
    m_raisingFactor = 1;
    m_std = m_analysis->GetStd();
    m_dataSourceTable = dynamic_cast<MxDataSourceTable*>(DataSource());
    if (auto* ranges = dynamic_cast<MxFieldRanges*>(Ranges()))
        ranges->SetRoutesOff(RoutesOff());
    AMxProjectProperties* properties = m_analysis->GetProjectProperties();
    m_hasLength = properties && properties->GetHasLength();
    m_firstStage = properties ? properties->GetFirstGonadalStage() : 0;
    m_stageCount = properties ? properties->GetGonadalStages() : 0;
    m_matureStage = m_analysis->GetLowestMatureStage();
    IMxDBTable* table = Table();
    m_record = std::make_unique<TDataRecordAccess>(table);
    m_dateField = m_record->StandardFieldNo(dfDate);
    m_lengthField = m_record->StandardFieldNo(dfLength);
    m_stageField = m_record->StandardFieldNo(dfGonadalStage);
    m_rankField = m_record->StandardFieldNo(dfRank);
    m_numberField = m_record->StandardFieldNo(dfNumber);
    m_lengthToCm = ShownNumberScale(table, dfLength, &CmFactor);
    m_weightToGram = ShownNumberScale(table, dfWeight, &GramFactor);

    bool condensed = false;
    for (int i = 0; i < 3; ++i)
        condensed = condensed || m_analysis->Axis(i)->Grouping().Condensed;
    m_condensed = condensed;
    const int gearField = m_record->StandardFieldNo(dfGear);
    for (int i = 0; i < 3; ++i)
        chooseClassRoute(i, gearField);
    m_readsNeedNumber = m_readsNeedWeight = false;
    std::fill(std::begin(m_shifts), std::end(m_shifts), 0.0);
    std::fill(std::begin(m_shiftKnown), std::end(m_shiftKnown), false);
    m_shiftsPending = false;
    m_keyAxisCount = 0;
    for (int x = 0; x < 3; ++x) {
        makeWalkKeys(x);
        chooseSummedKeys(x);
        chooseGatheredKeys(x);
        chooseOwnCellRoute(x);
        if (!m_recordKeys[x].empty())
            m_keyAxes[m_keyAxisCount++] = x;
        if (m_gatheredSlots.size() < m_recordKeys[x].size()) {
            m_gatheredSlots.resize(m_recordKeys[x].size());
            m_gatheredValues.resize(m_recordKeys[x].size());
        }
        linkSubtotals(x);
    }
    chooseRecordTests();
}

void MxDataSampleSpoolerForCatch::chooseClassRoute(int i, int gearField)
{
    IMxDBTable* table = Table();
    const bool condensed = m_condensed;
    MxAxisInfo* axis = m_analysis->Axis(i);
    AxisWalk& a = m_axes[i];
    a.grouping = axis->Grouping();
    a.state = MxAxisWalkState();
    m_recordLevels[i] = axis->IsRecordLevelAxis();
    a.unknown = false;
    a.key.clear();
    // A walk meets about as many classes as the last one: the hash takes
    // their room at once instead of growing to it, rehashing every class
    // met so far at each step, for one class per sample.
    const qsizetype met = a.groups.size();
    a.groups.clear();
    a.groups.reserve(met);
    a.natural.clear();
    a.naturalLayout = kNoLayout;
    a.counters.clear();
    a.sampleCounter = a.sampleClass = -1;
    // A condensed axis numbers the samples within the opposite class by
    // its key text.
    const MxAxisGrouping& g = a.grouping;
    const int field = condensed ? 0 : g.GroupField;
    const MxAxisFieldKind kind = m_record->FieldKind(field);
    const bool meshPair = kind != MxAxisFieldKind::Date && kind != MxAxisFieldKind::Time &&
                          m_record->StandardCode(field) == dfMesh && g.IntervalKind != MxIntervalKind::User;
    // The plain route keeps no memo (field 0 turns it off).
    a.memo.Reset(table, on(FastRoute::ClassMemo) ? field : 0, meshPair ? gearField : 0);
    // The project's data table tells an empty catch by the Species field's
    // text alone, which follows from its bytes wherever the memo is on.
    a.memoOfSpecies = a.memo.On() && !meshPair && m_dataSourceTable && field == m_record->StandardFieldNo(dfSpecies);
    a.recordEntry = -1;
    // The key of fixed classes follows from the number the field's text
    // shows: a stored number's general text read back, which
    // EditTextNumber gives without the text.
    a.stepClasses.clear();
    a.firstStep = 0;
    a.wholeClasses.clear();
    a.firstWhole = 0;
    const KIVBinaryDataSet* dataset = table ? table->GetDataset() : nullptr;
    const int type = a.memo.On() && dataset ? dataset->FieldDef(field).DataType : 0;
    a.byNumber = a.memo.On() && on(FastRoute::ClassByNumber) && !meshPair && g.IntervalKind == MxIntervalKind::Fixed && g.FixedInterval >= 1 &&
                 !g.LnBins && g.IntervalPower <= 0 && m_record->ShowsStoredNumber(field) &&
                 (type == ftFloat || type == ftSmallint || type == ftInteger || type == ftWord);
    // A float field's value is unknown when its text reads as the number
    // the unknown text reads as (IsUnknownGroupValue): the stored number's
    // text reads as EditTextNumber gives it, so the unknown text is read
    // once for the walk, not the value's text made for each record.
    // Other fields compare texts, and leave the route.
    a.unknownByNumber = false;
    a.unknownNumber = 0;
    if (a.byNumber && g.ExcludeUnknown) {
        a.unknownByNumber = on(FastRoute::UnknownByNumber) && type == ftFloat &&
                            m_record->FieldKind(field) == MxAxisFieldKind::Float;
        a.byNumber = a.unknownByNumber;
        if (a.unknownByNumber)
            a.unknownNumber = StrToFloatOrZero(m_record->UnknownText(field));
    }
    a.noClass = g.GroupField < 0 && !a.memo.On();
}

void MxDataSampleSpoolerForCatch::makeWalkKeys(int x)
{
    std::vector<WalkKey>& keys = m_keys[x];
    keys.clear();
    for (const MxVarIdObj& entry : m_table->Axis(x).Variables()) {
        WalkKey w;
        w.key = entry.VarId;
        w.axis = x;
        w.var = m_table->IndexOfVariable(x, w.key);
        w.level = m_analysis->VariableAverageLevel(w.key);
        w.sample = m_analysis->IsSampleVariable(w.key);
        w.sampleOrCount = m_analysis->IsSampleVariableOrCount(w.key);
        w.skipped = !m_hasLength &&
                    (w.key.Kind == vkLength || w.key.Kind == vkConditionFactor);
        w.subtotal = IsSubtotalStatistic(w.key.Statistic);
        // The axis' own index is -1; a sample key's cell lies in the total
        // along record-level axes, as the table moves it (the axes' levels
        // are taken at the walk's start).
        w.countedTotal[0] = x == 0 || (w.sample && m_recordLevels[0]);
        w.countedTotal[1] = x == 1 || (w.sample && m_recordLevels[1]);
        w.countedTotal[2] = w.sample && m_recordLevels[2];
        if (w.key.Statistic == msSum && w.key.CalcBy != cbNone) {
            w.baseCheck = true;
            w.baseKey = SumKeyOf(w.key, CalcByVarKind(w.key.CalcBy));
            w.baseRead = on(FastRoute::KeyReads) ? readOf(w.baseKey) : WalkRead::General;
        }
        // The squares about the walk's shifts are what the cells hold, on
        // the plain route too: only the route into the cells differs.
        const WalkRead read = readOf(w.key);
        w.read = !on(FastRoute::KeyReads) && !IsSpreadRead(read) ? WalkRead::General : read;
        w.spread = w.read == WalkRead::General && w.level == MxWalkLevel::Record &&
                   w.key.Statistic == msSumOfSquares &&
                   (w.key.CalcBy == cbRecords || w.key.CalcBy == cbIndividuals);
        m_shiftsPending = m_shiftsPending || (!w.skipped && IsSpreadRead(w.read));
        // By effort, only a number's or weight's spread divides by the
        // squares of the efforts: the others keep plain squares.
        const bool perSample = w.level == MxWalkLevel::Sample || w.level == MxWalkLevel::BasicSample;
        w.sampleSpread = perSample && w.key.Statistic == msSumOfSquares &&
                         (w.key.CalcBy == cbSamples || w.key.CalcBy == cbBasicSamples ||
                          (w.key.CalcBy == cbEffort && !IsNotIndividualsOrWeight(w.key.Kind)));
        if (w.key.ExcludeKind != vkNone) {
            w.hasExclusion = true;
            MxVarId exclusion = w.key;
            exclusion.Kind = w.key.ExcludeKind;
            w.exclusionUnknown = unknownValueOf(exclusion);
        }
        w.anyCatchPasses = (w.key.Restrictions & kRecordTests) == 0 && !w.hasExclusion;
        keys.push_back(std::move(w));
    }
}

void MxDataSampleSpoolerForCatch::chooseSummedKeys(int x)
{
    std::vector<WalkKey>& keys = m_keys[x];
    // The keys every record adds to, in the axis' order.
    m_recordKeys[x].clear();
    for (size_t k = 0; k < keys.size(); ++k) {
        if (!keys[k].skipped && keys[k].level == MxWalkLevel::Record)
            m_recordKeys[x].push_back(static_cast<int>(k));
    }
    // Keys no one reads during the walk are summed by cell: not the
    // subtotals (read and cleared per sample), the sample keys (added
    // at the samples' totals) or the samples count (its flags tell
    // which cells hold data).
    m_sums[x].Clear();
    const int samplesCount = m_table->IndexOfVariable(x, MxGroupTable::SamplesCountVarId());
    const int variables = static_cast<int>(m_table->Axis(x).Variables().size());
    for (const int k : m_recordKeys[x]) {
        WalkKey& w = keys[static_cast<size_t>(k)];
        w.sumSlot = -1;
        w.gathered = false;
        if (on(FastRoute::WalkSums) && !w.sample && !w.subtotal && w.var >= 0 && w.var < variables &&
            w.var != samplesCount) {
            w.sumSlot = m_sums[x].AddKey(w.var, w.key.Statistic);
            w.sumStatistic = w.key.Statistic;
            w.gathered = w.anyCatchPasses && w.read != WalkRead::General &&
                         (!w.baseCheck || w.baseRead != WalkRead::General);
        }
    }
}

void MxDataSampleSpoolerForCatch::chooseGatheredKeys(int x)
{
    std::vector<WalkKey>& keys = m_keys[x];
    m_gatheredKeys[x].clear();
    m_gatherSteps[x].clear();
    m_otherKeys[x].clear();
    m_gatheredFirst[x] = true;
    for (const int k : m_recordKeys[x]) {
        WalkKey& w = keys[static_cast<size_t>(k)];
        w.gatherStep = -1;
        if (w.gathered) {
            w.gatherStep = static_cast<int>(m_gatherSteps[x].size());
            m_gatherSteps[x].push_back({w.read, w.baseRead, w.baseCheck, w.sumStatistic, w.sumSlot});
            m_gatheredKeys[x].push_back(k);
            m_readsNeedNumber = m_readsNeedNumber || ReadsNumber(w.read) || (w.baseCheck && ReadsNumber(w.baseRead));
            m_readsNeedWeight = m_readsNeedWeight || ReadsWeight(w.read) || (w.baseCheck && ReadsWeight(w.baseRead));
            continue;
        }
        m_otherKeys[x].push_back(k);
        // A sample count, read as 1, asks no question and adds to the
        // table only: it cannot stop the walk before a gathered key.
        if (!(w.sample && w.read == WalkRead::One && !w.baseCheck))
            m_gatheredFirst[x] = false;
    }
    if (m_gatheredKeys[x].empty())
        m_gatheredFirst[x] = false;
}

void MxDataSampleSpoolerForCatch::chooseOwnCellRoute(int x)
{
    m_gatherPlain[x] = true;
    m_plainSlots[x].clear();
    m_stepReads[x] = 0;
    for (size_t j = 0; j < m_gatherSteps[x].size(); ++j) {
        m_plainSlots[x].push_back(static_cast<int>(j));
        const GatherStep& step = m_gatherSteps[x][j];
        m_stepReads[x] |= 1U << static_cast<unsigned>(step.read);
        if (step.baseCheck)
            m_stepReads[x] |= 1U << static_cast<unsigned>(step.baseRead);
        if (step.statistic == msMin || step.statistic == msMax || step.sumSlot != static_cast<int>(j))
            m_gatherPlain[x] = false;
    }
    // Every key of the sums among them, in the sums' order.
    m_ownCellFirst[x] = m_gatheredFirst[x] && m_gatherPlain[x] && !m_gatherSteps[x].empty() &&
                        m_gatherSteps[x].size() == m_sums[x].Keys() && m_gatherSteps[x].size() <= 7;
    m_ownReads[x] = {};
    if (m_ownCellFirst[x]) {
        for (const GatherStep& step : m_gatherSteps[x])
            m_ownReads[x].read[m_ownReads[x].count++] = static_cast<unsigned char>(step.read);
    }
}

void MxDataSampleSpoolerForCatch::chooseRecordTests()
{
    // Keys of the same record restrictions and exclusion test a record
    // alike: the first key that asks finds the answer for the others.  An
    // exclusion whose value depends on the key (a conversion factor's
    // level, a table column's link) or that may warn (the effort) keeps
    // the key's own test.
    auto alike = [](const WalkKey& a, const WalkKey& b) {
        const qint32 tests = a.key.Restrictions & kRecordTests;
        return tests == (b.key.Restrictions & kRecordTests) &&
               (!(tests & vrRankTest) || (a.key.RankTest == b.key.RankTest && a.key.RankLevel == b.key.RankLevel)) &&
               a.hasExclusion == b.hasExclusion &&
               (!a.hasExclusion || (a.key.ExcludeKind == b.key.ExcludeKind &&
                                    std::bit_cast<quint64>(a.exclusionUnknown) ==
                                        std::bit_cast<quint64>(b.exclusionUnknown)));
    };
    std::vector<const WalkKey*> tests;
    for (std::vector<WalkKey>& keys : m_keys) {
        for (WalkKey& w : keys) {
            w.test = -1;
            const MxVarKind excluded = w.hasExclusion ? w.key.ExcludeKind : vkNone;
            if (!on(FastRoute::SharedRecordTests) || w.anyCatchPasses || excluded == vkConversionFactor || excluded == vkTableColumn ||
                excluded == vkAbsoluteEffort)
                continue;
            const auto same = std::find_if(tests.begin(), tests.end(), [&](const WalkKey* t) { return alike(*t, w); });
            w.test = static_cast<int>(same - tests.begin());
            if (same == tests.end())
                tests.push_back(&w);
        }
    }
    m_testsPassed.assign(tests.size(), -1);
}

void MxDataSampleSpoolerForCatch::linkSubtotals(int x)
{
    std::vector<WalkKey>& keys = m_keys[x];
    // A key summed per basic sample or sample reads its subtotal.
    for (WalkKey& w : keys) {
        if (w.level != MxWalkLevel::BasicSample && w.level != MxWalkLevel::Sample)
            continue;
        MxVarId subtotal = w.key;
        subtotal.Statistic = LevelSubtotalStatistic(w.level);
        for (size_t k = 0; k < keys.size(); ++k) {
            if (SameVarId(keys[k].key, subtotal)) {
                w.subtotalOf = static_cast<int>(k);
                w.subtotalKey = keys[k].key;
                w.subtotalVar = keys[k].var;
                break;
            }
        }
    }
}

void MxDataSampleSpoolerForCatch::EndSpool(bool keepPosition)
{
    // Sums that cannot go back stop the run, but the table and the walk
    // are put back all the same.
    std::exception_ptr fault;
    try {
        storeSums();
    } catch (...) {
        fault = std::current_exception();
    }
    // The table works the spreads out about the shifts their squares took.
    for (int x = 0; x < 3; ++x) {
        for (const WalkKey& w : m_keys[x]) {
            MxVariableCells* cells = w.var >= 0 ? m_table->WalkCells(x, w.var) : nullptr;
            if (!cells)
                continue;
            if (w.spread)
                cells->SetReference(w.shift);
            else if (IsSpreadRead(w.read))
                cells->SetReference(m_shifts[static_cast<int>(w.read) - static_cast<int>(WalkRead::NumberSpread)]);
        }
    }
    MxDataSpooler::EndSpool(keepPosition);
    m_record.reset();
    m_analysis->AfterSpool();
    if (fault)
        std::rethrow_exception(fault);
}

// --- one record --------------------------------------------------------------

int MxDataSampleSpoolerForCatch::lookupGroup(int axis, const QString& key, bool search,
                                             bool sorted)
{
    AxisWalk& a = m_axes[axis];
    const bool searchRoute = on(FastRoute::ClassSearch);
    if (search && searchRoute) {
        const auto it = a.groups.constFind(key);
        if (it != a.groups.constEnd()) {
            CountRoute(FastRoute::ClassSearch);
            return it.value();
        }
    }
    // The table may put a group in: the sums put it in too.
    const int before = m_table->NumberOfGroups(axis);
    const quint64 layoutBefore = m_table->Layout();
    int index = -1;
    if (!searchRoute) {
        index = m_table->GroupIndex(axis, key, search, true, sorted);
    } else {
        // A new key is compared with every class: their keys are kept
        // ready for it, read once each.  The finder reaches the key and
        // its axis through one reference, small enough for the
        // std::function to hold without an allocation at every class put
        // in, most of which never call it.
        struct
        {
            int axis;
            const QString& key;
            std::optional<TNaturalKey> ready;
        } pending{axis, key, std::nullopt};
        index = m_table->GroupIndex(axis, key, search, true, sorted, [this, &pending](int mode) {
            if (!pending.ready)
                pending.ready.emplace(pending.key, QLatin1Char(','));
            return findClass(pending.axis, *pending.ready, mode);
        });
    }
    const bool inserted = m_table->NumberOfGroups(axis) != before;
    if (inserted) {
        for (int x = 0; x < 3; ++x)
            m_sums[x].GroupInserted(*m_table, x, axis);
    }
    // The keys kept ready follow the one put in; those of the other axes
    // did not change.
    for (AxisWalk& other : m_axes) {
        if (other.naturalLayout == layoutBefore)
            other.naturalLayout = m_table->Layout();
    }
    if (inserted && index >= 0 && a.naturalLayout == m_table->Layout() &&
        static_cast<size_t>(index) <= a.natural.size())
        naturalKeyInserted(a, index, key);
    if (index < 0)
        return index;
    if (inserted && index < before) {
        // A class put in between moves the classes after it.
        for (int& known : a.groups) {
            if (known >= index)
                ++known;
        }
        a.groups.insert(key, index);
        classInserted(axis, index);
    } else {
        a.groups.insert(key, index);
    }
    return index;
}

namespace {

// The number a class key compares by when the key is a plain number: two
// such keys compare as their numbers do, a blank number (NaN) as the
// smallest number above nought.
bool NumberOfKey(const TNaturalKey& key, double& number)
{
    // A list, unless its delimiter is the decimal comma, compares by its
    // elements.
    if (!key.Whole().Digits() || (key.HasDelimiter() && key.Separator() != QLatin1Char(',')))
        return false;
    if (!key.Whole().Float(number))
        return false;
    if (std::isnan(number))
        number = std::numeric_limits<double>::denorm_min();
    // Nought and minus nought are one number, also to the hash.
    number += 0.0;
    return true;
}

bool TryNumberOfKey(const TNaturalKey& key, double& number)
{
    try {
        return NumberOfKey(key, number);
    } catch (const std::exception&) {
        return false;
    }
}

// What a part of a class key is, as two such parts compare: a text
// without digits by its characters; a number as a number; a text without
// digits and a number after it ("G2") as its text, and as its number
// where the texts before the numbers are the same.  Unlike: any other
// part (a date, a text with digits within it).
enum class KeyPart : char { Unlike, Text, Number, TextAndNumber };

KeyPart KeyPartOf(const TNaturalKey::Element& element)
{
    if (!element.Digits())
        return KeyPart::Text;
    double value = 0;
    if (element.Float(value))
        return KeyPart::Number;
    const qsizetype start = element.TrailingStart();
    if (start == 0 || start == element.Text().size() || element.Date(value))
        return KeyPart::Unlike;
    for (qsizetype i = 0; i < start; ++i) {
        const QChar c = element.Text()[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return KeyPart::Unlike;
    }
    return KeyPart::TextAndNumber;
}

// Whether the key is a list whose parts are alike those of the other keys
// (Parts: by place, what it holds; empty before the first key): at each
// place a part of the same kind in every key.  Such keys compare place by
// place in an order without surprises.  A whole key that reads as a number
// compares so, not by its parts.
bool HasPartsOf(const TNaturalKey& key, const std::vector<char>& parts)
{
    try {
        const std::vector<TNaturalKey::Element>& elements = key.Elements();
        double number = 0;
        if (!key.HasDelimiter() || elements.size() < 2 || key.Whole().Float(number))
            return false;
        if (!parts.empty() && parts.size() != elements.size())
            return false;
        for (size_t i = 0; i < elements.size(); ++i) {
            const KeyPart part = KeyPartOf(elements[i]);
            if (part == KeyPart::Unlike || (!parts.empty() && static_cast<char>(part) != parts[i]))
                return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The same, the first key giving the parts of those that follow.
bool KeepsPartsAlike(const TNaturalKey& key, std::vector<char>& parts)
{
    if (!HasPartsOf(key, parts))
        return false;
    if (parts.empty())
        for (const TNaturalKey::Element& element : key.Elements())
            parts.push_back(static_cast<char>(KeyPartOf(element)));
    return true;
}

bool NotAfter(const TNaturalKey& a, const TNaturalKey& b)
{
    try {
        return TNaturalKey::Compare(a, b) <= 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void MxDataSampleSpoolerForCatch::naturalKeyInserted(AxisWalk& a, int index, const QString& key)
{
    const auto at = a.natural.emplace(a.natural.begin() + index, key, QLatin1Char(','));
    if (a.partsOnly && !KeepsPartsAlike(*at, a.partKinds))
        a.partsOnly = a.partsInOrder = false;
    if (a.partsInOrder) {
        a.partsInOrder = (at == a.natural.begin() || NotAfter(*(at - 1), *at)) &&
                         (at + 1 == a.natural.end() || NotAfter(*at, *(at + 1)));
    }
    if (!a.numbersOnly)
        return;
    double number = 0;
    if (!TryNumberOfKey(*at, number)) {
        a.numbersOnly = a.numbersInOrder = false;
        a.numbers.clear();
        a.lastOfNumber.clear();
        return;
    }
    const size_t i = static_cast<size_t>(index);
    a.numbersInOrder = a.numbersInOrder && (i == 0 || a.numbers[i - 1] <= number) &&
                       (i == a.numbers.size() || number <= a.numbers[i]);
    if (i < a.numbers.size()) {
        for (auto& [known, last] : a.lastOfNumber) {
            if (last >= index)
                ++last;
        }
    }
    a.numbers.insert(a.numbers.begin() + index, number);
    const auto [entry, added] = a.lastOfNumber.try_emplace(number, index);
    if (!added)
        entry->second = std::max(entry->second, index);
}

int MxDataSampleSpoolerForCatch::findClass(int axis, const TNaturalKey& key, int mode)
{
    AxisWalk& a = m_axes[axis];
    const MxAxis& groups = m_table->Axis(axis);
    if (a.naturalLayout != m_table->Layout() || a.natural.size() != static_cast<size_t>(groups.Count())) {
        a.natural.clear();
        a.numbers.clear();
        a.lastOfNumber.clear();
        a.numbersOnly = a.numbersInOrder = true;
        a.partsOnly = a.partsInOrder = true;
        a.partKinds.clear();
        for (int i = 0; i < groups.Count(); ++i) {
            a.natural.emplace_back(groups.Key(i), QLatin1Char(','));
            if (a.partsOnly && !KeepsPartsAlike(a.natural.back(), a.partKinds))
                a.partsOnly = a.partsInOrder = false;
            if (a.partsInOrder && i > 0)
                a.partsInOrder = NotAfter(a.natural[static_cast<size_t>(i) - 1], a.natural.back());
            double number = 0;
            if (a.numbersOnly && !TryNumberOfKey(a.natural.back(), number))
                a.numbersOnly = a.numbersInOrder = false;
            if (!a.numbersOnly)
                continue;
            a.numbersInOrder = a.numbersInOrder && (a.numbers.empty() || a.numbers.back() <= number);
            a.numbers.push_back(number);
            a.lastOfNumber[number] = i;
        }
        if (!a.numbersOnly) {
            a.numbers.clear();
            a.lastOfNumber.clear();
        }
        a.naturalLayout = m_table->Layout();
    }
    // As FindGroup compares them: the last equal key, or the first greater.
    if (key.Text().isEmpty())
        return -1;
    const int n = static_cast<int>(a.natural.size());
    double number = 0;
    const bool byNumber = on(FastRoute::ClassPlaceByNumber);
    if (a.numbersOnly && byNumber && TryNumberOfKey(key, number)) {
        if (mode == 0) {
            CountRoute(FastRoute::ClassPlaceByNumber);
            const auto equal = a.lastOfNumber.find(number);
            return equal == a.lastOfNumber.end() ? -1 : equal->second;
        }
        if (mode == 1 && a.numbersInOrder) {
            CountRoute(FastRoute::ClassPlaceByNumber);
            const int greater =
                static_cast<int>(std::upper_bound(a.numbers.begin(), a.numbers.end(), number) - a.numbers.begin());
            return greater < n ? greater : -1;
        }
    }
    // The walk's data left the route: a number among classes that are not
    // all numbers in order.
    if constexpr (kRoutesCounted) {
        if (byNumber && (mode == 0 || mode == 1) && TryNumberOfKey(key, number))
            CountPlainInstead(FastRoute::ClassPlaceByNumber);
    }
    if (a.partsInOrder && on(FastRoute::ClassPlaceByParts) && (mode == 0 || mode == 1) &&
        HasPartsOf(key, a.partKinds)) {
        CountRoute(FastRoute::ClassPlaceByParts);
        try {
            // The first class after the key, as the classes lie in order.
            int lo = 0, hi = n;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (TNaturalKey::Compare(a.natural[static_cast<size_t>(mid)], key) <= 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            if (mode == 1)
                return lo < n ? lo : -1;
            return lo > 0 && TNaturalKey::Compare(a.natural[static_cast<size_t>(lo) - 1], key) == 0 ? lo - 1 : -1;
        } catch (const std::exception&) {
            return -1;
        }
    }
    // The walk's data left the route: a list of parts among classes that
    // are not all lists alike in order.
    if constexpr (kRoutesCounted) {
        if (on(FastRoute::ClassPlaceByParts) && (mode == 0 || mode == 1) && HasPartsOf(key, {}))
            CountPlainInstead(FastRoute::ClassPlaceByParts);
    }
    try {
        if (mode == 0) {
            for (int i = n - 1; i >= 0; --i) {
                if (TNaturalKey::Compare(a.natural[static_cast<size_t>(i)], key) == 0)
                    return i;
            }
        } else if (mode == 1) {
            for (int i = 0; i < n; ++i) {
                if (TNaturalKey::Compare(a.natural[static_cast<size_t>(i)], key) > 0)
                    return i;
            }
        }
    } catch (const std::exception&) {
        return -1;
    }
    return -1;
}

void MxDataSampleSpoolerForCatch::storeSums()
{
    if (!m_table)
        return;
    for (int x = 0; x < 3; ++x)
        m_sums[x].Store(*m_table, x);
}

void MxDataSampleSpoolerForCatch::classInserted(int axis, int inserted)
{
    // The subtotal cells the running sample took, the classes remembered
    // by bytes and by sample keep naming their classes: those at or after
    // the new class now lie one place further on.
    auto shift = [inserted](int& index) {
        if (index >= inserted)
            ++index;
    };
    for (std::vector<WalkKey>& keys : m_keys) {
        for (WalkKey& w : keys) {
            for (Address& a : w.touched)
                shift(axis == 0 ? a.row : axis == 1 ? a.col : a.page);
        }
    }
    forgetCountedCells();
    AxisWalk& a = m_axes[axis];
    a.memo.ClassInserted(inserted);
    for (int& index : a.stepClasses)
        shift(index);
    for (int& index : a.wholeClasses)
        shift(index);
    shift(a.sampleClass);
}

bool MxDataSampleSpoolerForCatch::classByNumber(int axis, bool newSample, bool inQuery, int& index)
{
    AxisWalk& a = m_axes[axis];
    const KIVBinaryDataSet* dataset = Dataset();
    const std::uint8_t* record = dataset ? dataset->CurrentRecordBytes() : nullptr;
    if (!record)
        return false;
    const TFieldDef& def = dataset->FieldDef(a.grouping.GroupField);
    const std::uint8_t* slot = record + def.Offset;
    const double stored = def.DataType == ftFloat && def.DataSize == sizeof(double) && !def.InternalCalc
                              ? qFromLittleEndian<double>(slot)
                              : SlotAsFloat(def, slot);
    // A blank or endless number has a text of its own.
    if (!std::isfinite(stored))
        return false;
    if (a.unknownByNumber) {
        CountRoute(FastRoute::UnknownByNumber);
        if (EditTextNumber(stored) == a.unknownNumber) {
            a.unknown = true;
            index = -1;
            return true;
        }
    }
    // The class follows from the whole part of the number the text shows.
    // The text's 15 digits move the number by at most 5e-15 of itself, so
    // away from a whole number by more than that (or on one, which its text
    // shows as it is) the stored number has the same whole part.
    double whole = FloorOf(stored);
    const double fraction = stored - whole;
    const double margin = std::fabs(stored) * 1e-14;
    if (!(std::fabs(stored) < 1e15 && (fraction == 0 || (fraction > margin && 1 - fraction > margin))))
        whole = std::floor(EditTextNumber(stored));
    // Whole numbers met before give their class at once.
    std::vector<int>& wholes = a.wholeClasses;
    const qint64 wholeAt = std::isfinite(whole) && std::fabs(whole) < 4.6e18
                               ? static_cast<qint64>(whole) - a.firstWhole
                               : -1;
    if (!wholes.empty() && wholeAt >= 0 && wholeAt < static_cast<qint64>(wholes.size()) &&
        wholes[static_cast<size_t>(wholeAt)] != kNoStepClass) {
        a.unknown = false;
        if (m_recordLevels[axis] && !inQuery) {
            index = -1;
            return true;
        }
        index = wholes[static_cast<size_t>(wholeAt)];
        return true;
    }
    return classByStep(axis, newSample, inQuery, whole, index);
}

bool MxDataSampleSpoolerForCatch::classByStep(int axis, bool newSample, bool inQuery, double whole, int& index)
{
    AxisWalk& a = m_axes[axis];
    std::vector<int>& wholes = a.wholeClasses;
    constexpr qint64 kMaxWholes = 1 << 16;
    qint64 classNo = 0;
    if (!FixedIntervalClass(whole, 0, a.grouping.FixedInterval, classNo))
        return false;
    const qint64 step = classNo / a.grouping.FixedInterval;
    // Steps are kept in one array from the lowest met; a far one goes by
    // the memo.
    constexpr qint64 kMaxSteps = 1 << 16;
    std::vector<int>& classes = a.stepClasses;
    if (classes.empty()) {
        a.firstStep = step;
        classes.assign(1, kNoStepClass);
    } else if (step < a.firstStep) {
        if (a.firstStep - step + static_cast<qint64>(classes.size()) > kMaxSteps)
            return false;
        classes.insert(classes.begin(), static_cast<size_t>(a.firstStep - step), kNoStepClass);
        a.firstStep = step;
    } else if (step - a.firstStep >= static_cast<qint64>(classes.size())) {
        if (step - a.firstStep >= kMaxSteps)
            return false;
        classes.resize(static_cast<size_t>(step - a.firstStep) + 1, kNoStepClass);
    }
    a.unknown = false;
    if (m_recordLevels[axis] && !inQuery) {
        index = -1;
        return true;
    }
    const int known = classes[static_cast<size_t>(step - a.firstStep)];
    if (known == kNoStepClass) {
        // Made once for the class; a class it puts in between moves the
        // classes known, not this one.
        const int made = classOfText(axis, newSample);
        classes[static_cast<size_t>(step - a.firstStep)] = made;
        index = made;
    } else {
        index = known;
    }
    // Kept by whole number too, within a bounded span.
    const auto w = static_cast<qint64>(whole);
    if (wholes.empty()) {
        a.firstWhole = w;
        wholes.assign(1, kNoStepClass);
    } else if (w < a.firstWhole && a.firstWhole - w + static_cast<qint64>(wholes.size()) <= kMaxWholes) {
        wholes.insert(wholes.begin(), static_cast<size_t>(a.firstWhole - w), kNoStepClass);
        a.firstWhole = w;
    } else if (w >= a.firstWhole + static_cast<qint64>(wholes.size()) && w - a.firstWhole < kMaxWholes) {
        wholes.resize(static_cast<size_t>(w - a.firstWhole) + 1, kNoStepClass);
    }
    if (w >= a.firstWhole && w - a.firstWhole < static_cast<qint64>(wholes.size()))
        wholes[static_cast<size_t>(w - a.firstWhole)] = index;
    return true;
}

int MxDataSampleSpoolerForCatch::classKey(int axis, bool newSample, bool inQuery)
{
    AxisWalk& a = m_axes[axis];
    const MxAxisGrouping& g = a.grouping;
    // An axis without grouping has no class and no unknown value.
    if (a.noClass) {
        a.unknown = false;
        a.key.clear();
        return -1;
    }
    int byNumber = -1;
    if (a.byNumber && classByNumber(axis, newSample, inQuery, byNumber)) {
        CountRoute(FastRoute::ClassByNumber);
        return byNumber;
    }
    if (a.memo.On()) {
        bool isNew = false;
        const int entry = a.memo.Current(isNew);
        a.recordEntry = entry;
        if (entry >= 0) {
            if (isNew)
                a.memo.At(entry).unknown = IsUnknownGroupValue(g, *m_record);
            a.unknown = a.memo.At(entry).unknown;
            if ((m_recordLevels[axis] && !inQuery) || a.unknown)
                return -1;
            if (!a.memo.At(entry).classKnown) {
                // Made once for these bytes; a class it puts in between
                // moves the classes the memo knows, not this one.
                const int index = classOfText(axis, newSample);
                TClassMemo::Entry& e = a.memo.At(entry);
                e.index = index;
                e.classKnown = true;
            }
            CountRoute(FastRoute::ClassMemo);
            return a.memo.At(entry).index;
        }
    }
    return classOfRecord(axis, newSample, inQuery);
}

int MxDataSampleSpoolerForCatch::classOfRecord(int axis, bool newSample, bool inQuery)
{
    AxisWalk& a = m_axes[axis];
    const MxAxisGrouping& g = a.grouping;
    // One class per sample: its records find it (and keep its key text)
    // without making the text again.
    const bool bySample = g.GroupField == 0 && !g.Condensed && g.IntervalKind == MxIntervalKind::None;
    if (bySample && !newSample && on(FastRoute::SampleClassRepeat) && a.sampleCounter == SampleCount() &&
        a.sampleClass >= 0) {
        CountRoute(FastRoute::SampleClassRepeat);
        a.unknown = false;
        return a.sampleClass;
    }
    a.unknown = IsUnknownGroupValue(g, *m_record);
    a.key.clear();
    if (g.GroupField < 0)
        return -1;
    if (m_recordLevels[axis] && !inQuery)
        return -1;
    if (a.unknown)
        return -1;
    if (g.Condensed &&
        (g.GroupField == 1 || (g.GroupField == 0 && !m_recordLevels[OppositeAxis(axis)])))
        return -1;
    const int index = classOfText(axis, newSample);
    if (bySample) {
        a.sampleCounter = SampleCount();
        a.sampleClass = index;
    }
    return index;
}

int MxDataSampleSpoolerForCatch::classOfText(int axis, bool newSample)
{
    AxisWalk& a = m_axes[axis];
    const MxAxisGrouping& g = a.grouping;
    QString key = AxisClassKey(g, *m_record, a.state);
    if (key.isEmpty())
        return -1;
    a.key = key;
    bool lookUp = true;
    if (g.IntervalKind == MxIntervalKind::None &&
        ((g.GroupField == 0 && newSample) || g.GroupField == 1))
        lookUp = false;
    return lookupGroup(axis, key, lookUp, axis != 0);
}

void MxDataSampleSpoolerForCatch::AddSampleRanges(std::int32_t mask)
{
    // Never 0: the record number's bit is always in.
    m_sampleRanges = mask;
}

void MxDataSampleSpoolerForCatch::AddRecordToGroups(bool newBasicSample, bool newSample,
                                                    bool inQuery)
{
    MxDataSpooler::AddRecordToGroups(newBasicSample, newSample, inQuery);
    // The sample's fields wait for the record's (AddSampleRanges): one
    // widening of the ranges takes both.
    const std::int32_t sampleRanges = m_sampleRanges;
    m_sampleRanges = 0;
    // A sample without effort ends the walk before it adds anything.
    if (StoppedAtRecord() > 0) {
        if (sampleRanges != 0)
            Ranges()->AddRecord(sampleRanges);
        return;
    }
    TDataSourceTable* source = DataSource();
    if (newBasicSample)
        m_raisingFactor = source->EffortFactor(m_std);
    m_numberKnown = m_weightKnown = m_rankKnown = false;
    m_record->SetSampleCounter(SampleCount());

    int keys[3];
    bool recordAxisTook = false;
    for (int i = 0; i < 3; ++i) {
        AxisWalk& a = m_axes[i];
        a.recordEntry = -1;
        if (a.noClass) {
            a.unknown = false;
            keys[i] = -1;
        } else {
            keys[i] = classKey(i, newSample, inQuery);
        }
        recordAxisTook = recordAxisTook || (m_recordLevels[i] && inQuery && !a.unknown);
    }
    if (inQuery) {
        ++m_recordsInQuery;
        m_recordsOnPages += keys[2] >= 0 ? 1 : 0;
    }
    m_emptyCatch = emptyCatchOfRecord(*source);
    m_emptyCatchOfRecord = true;
    struct EndOfRecord
    {
        bool& ofRecord;
        ~EndOfRecord() { ofRecord = false; }
    } endOfRecord{m_emptyCatchOfRecord};

    // Condensed axes number the samples (or records) within the opposite
    // axis' class.
    for (int i = 0; i < 2 && m_condensed; ++i) {
        AxisWalk& a = m_axes[i];
        const int opposite = OppositeAxis(i);
        if (!a.grouping.Condensed || a.grouping.GroupField > 1 || m_recordLevels[opposite] ||
            keys[opposite] < 0)
            continue;
        int& counter = a.counters[m_axes[opposite].key];
        if (newSample || a.grouping.GroupField == 1)
            ++counter;
        keys[i] = lookupGroup(i, QString::number(counter), true, i != 0);
    }
    std::int32_t ranges = sampleRanges;
    if (recordAxisTook && m_analysis->GetBuildRangeInfo() && Ranges())
        ranges |= static_cast<std::int32_t>(Table()->GetRecordLevelMask());
    if (ranges != 0)
        Ranges()->AddRecord(ranges);

    if (m_shiftsPending && inQuery && !m_emptyCatch)
        fixShifts();
    accumulate(keys[1], keys[0], keys[2], inQuery);
}

bool MxDataSampleSpoolerForCatch::emptyCatchOfRecord(TDataSourceTable& source)
{
    for (AxisWalk& a : m_axes) {
        if (!a.memoOfSpecies || a.recordEntry < 0)
            continue;
        // Asked once for the bytes, as the source's own memo keeps it.
        TClassMemo::Entry& e = a.memo.At(a.recordEntry);
        if (e.emptyCatch < 0)
            e.emptyCatch = source.IsEmptyCatch() ? 1 : 0;
        return e.emptyCatch != 0;
    }
    return source.IsEmptyCatch();
}

// --- accumulation ------------------------------------------------------------

inline double MxDataSampleSpoolerForCatch::raisedCatch(int code)
{
    // A record known to hold a catch: the project's own data table reads
    // it without asking again whether the catch is empty.
    if (m_emptyCatchOfRecord && m_dataSourceTable && on(FastRoute::CatchReadOfRecord)) {
        CountRoute(FastRoute::CatchReadOfRecord);
        return m_dataSourceTable->GetCatchRaisedValue(code, m_std) * m_raisingFactor;
    }
    return DataSource()->GetRaisedValue(code, m_std) * m_raisingFactor;
}

inline double MxDataSampleSpoolerForCatch::recordNumber()
{
    if (!m_numberKnown) {
        m_recordNumber = m_emptyCatch ? 0 : raisedCatch(dfNumber);
        m_numberKnown = true;
    }
    return m_recordNumber;
}

inline double MxDataSampleSpoolerForCatch::recordWeight()
{
    if (!m_weightKnown) {
        m_recordWeight = m_emptyCatch ? 0 : raisedCatch(dfWeight);
        m_weightKnown = true;
    }
    return m_recordWeight;
}

inline double MxDataSampleSpoolerForCatch::walkValue(WalkRead read, const MxVarId& key)
{
    // As applyStatistic gives them: 0 for either zero, the factor of a
    // number or weight is 1.
    if (kRoutesCounted && read != WalkRead::General && !IsSpreadRead(read))
        CountRoute(FastRoute::KeyReads);
    double value = 0;
    switch (read) {
    case WalkRead::One:
        return 1;
    case WalkRead::NumberSpread:
    case WalkRead::NumberSpreadPerFish:
    case WalkRead::WeightSpread:
    case WalkRead::WeightSpreadPerFish:
        return spreadRead(read, ReadsNumber(read) ? recordNumber() : 0, ReadsWeight(read) ? recordWeight() : 0);
    case WalkRead::Number:
    case WalkRead::NumberSquared:
    case WalkRead::NumberTimesNumber:
        value = recordNumber();
        break;
    case WalkRead::Weight:
    case WalkRead::WeightSquared:
    case WalkRead::WeightTimesNumber:
        value = recordWeight();
        break;
    default:
        return recordValueOfType(key);
    }
    if (value == 0)
        return 0;
    switch (read) {
    case WalkRead::NumberSquared:
    case WalkRead::WeightSquared:
        return value * value;
    case WalkRead::NumberTimesNumber:
    case WalkRead::WeightTimesNumber:
        return value * recordNumber();
    default:
        return value;
    }
}

double MxDataSampleSpoolerForCatch::spreadRead(WalkRead read, double number, double weight) const
{
    // An observation x of y units (1, or the record's number): the square
    // of x - K y.  Every record counted adds its square, a 0 too.
    const int s = static_cast<int>(read) - static_cast<int>(WalkRead::NumberSpread);
    const bool perFish = read == WalkRead::NumberSpreadPerFish || read == WalkRead::WeightSpreadPerFish;
    const double x = ReadsWeight(read) ? weight : number;
    const double u = x - m_shifts[s] * (perFish ? number : 1.0);
    return u * u;
}

void MxDataSampleSpoolerForCatch::fixShifts()
{
    // Any shift gives the same spread; one near the values keeps its
    // digits.  Until a shift is fixed, only observations of 0 units (whose
    // square no shift changes) can add.
    const double number = recordNumber(), weight = recordWeight();
    m_shiftsPending = false;
    for (int s = 0; s < kSpreadReads; ++s) {
        if (m_shiftKnown[s])
            continue;
        const auto read = static_cast<WalkRead>(static_cast<int>(WalkRead::NumberSpread) + s);
        const bool perFish = read == WalkRead::NumberSpreadPerFish || read == WalkRead::WeightSpreadPerFish;
        const double y = perFish ? number : 1.0;
        const double k = (ReadsWeight(read) ? weight : number) / y;
        if (y != 0 && std::isfinite(k)) {
            m_shifts[s] = k;
            m_shiftKnown[s] = true;
        } else {
            m_shiftsPending = true;
        }
    }
}

double MxDataSampleSpoolerForCatch::spreadOf(WalkKey& w)
{
    // As recordValueOfType, about the key's first value: c (x - K)^2.
    const double x = rawValue(w.key.Kind, &w.key);
    if (!w.shiftKnown && std::isfinite(x)) {
        w.shift = x;
        w.shiftKnown = true;
    }
    const double c = w.key.CalcBy == cbIndividuals ? rawValue(vkIndividuals) : 1;
    const double u = x - w.shift;
    return c == 0 ? 0 : c * u * u;
}

void MxDataSampleSpoolerForCatch::fillReads()
{
    // Both read at once from the project's own data table.
    if (m_readsNeedNumber && m_readsNeedWeight && !m_numberKnown && !m_weightKnown && !m_emptyCatch &&
        m_dataSourceTable) {
        const MxDataSourceTable::RaisedNumberAndWeight raised = m_dataSourceTable->GetCatchNumberAndWeight(m_std);
        m_recordNumber = raised.number * m_raisingFactor;
        m_recordWeight = raised.weight * m_raisingFactor;
        m_numberKnown = m_weightKnown = true;
    }
    // As walkValue gives them, 0 for either zero.
    const double number = m_readsNeedNumber ? recordNumber() : 0;
    const double weight = m_readsNeedWeight ? recordWeight() : 0;
    auto at = [this](WalkRead read) -> double& { return m_reads[static_cast<size_t>(read)]; };
    at(WalkRead::General) = 0;
    at(WalkRead::One) = 1;
    at(WalkRead::Number) = number;
    at(WalkRead::NumberSquared) = number == 0 ? 0 : number * number;
    at(WalkRead::NumberTimesNumber) = number == 0 ? 0 : number * number;
    at(WalkRead::Weight) = weight;
    at(WalkRead::WeightSquared) = weight == 0 ? 0 : weight * weight;
    at(WalkRead::WeightTimesNumber) = weight == 0 ? 0 : weight * number;
    for (auto r = static_cast<int>(WalkRead::NumberSpread); r < static_cast<int>(kReads); ++r)
        m_reads[r] = spreadRead(static_cast<WalkRead>(r), number, weight);
    // Which reads are finite and not 0.  A number and a weight between
    // 1e-150 and 1e150 (of either sign) give products that are, as the
    // usual record does; the rest is checked read by read.
    // The squares about a shift are checked apart: a value at its shift
    // gives 0.
    constexpr double kLow = 1e-150, kHigh = 1e150;
    const double n = std::fabs(number), w = std::fabs(weight);
    size_t from = 0;
    unsigned plain = 0;
    if (n >= kLow && n <= kHigh && w >= kLow && w <= kHigh) {
        plain = ~(1U << static_cast<unsigned>(WalkRead::General)) &
                ((1U << static_cast<unsigned>(WalkRead::NumberSpread)) - 1);
        from = static_cast<size_t>(WalkRead::NumberSpread);
    }
    for (size_t r = from; r < std::size(m_reads); ++r) {
        // Finite and not 0 (of either sign): the bits without the sign lie
        // between those of 0 and of infinity.
        const std::uint64_t magnitude = std::bit_cast<std::uint64_t>(m_reads[r]) & ~(std::uint64_t(1) << 63);
        plain |= (magnitude - 1 < 0x7FF0000000000000ULL - 1 ? 1U : 0U) << r;
    }
    m_plainReads = plain;
}

bool MxDataSampleSpoolerForCatch::gatherPlain(int x, TWalkSums& sums, int& gathered, const int*& keySlots)
{
    // As gather takes them one by one, when every read the keys and their
    // bases take is a finite number other than 0 (no base check then
    // zeroes a value): all of them, at the slots of their order.
    const unsigned needed = m_stepReads[x];
    if ((m_plainReads & needed) != needed)
        return false;
    const std::vector<GatherStep>& steps = m_gatherSteps[x];
    const size_t count = steps.size();
    if (count == 0)
        return false;
    double* values = m_gatheredValues.data();
    for (size_t j = 0; j < count; ++j)
        values[j] = m_reads[static_cast<size_t>(steps[j].read)];
    if (!sums.Loaded())
        sums.Load(*m_table, x);
    gathered = static_cast<int>(count);
    keySlots = m_plainSlots[x].data();
    return true;
}

void MxDataSampleSpoolerForCatch::accumulate(int col, int row, int page, bool inQuery)
{
    bool readsFilled = false;
    std::fill(m_testsPassed.begin(), m_testsPassed.end(), -1);
    for (int i = 0; i < m_keyAxisCount; ++i) {
        const int x = m_keyAxes[i];
        bool eligible = inQuery;
        if (eligible && m_recordLevels[2])
            eligible = !m_axes[2].unknown;
        if (eligible)
            eligible = x == 2 ? !(m_axes[0].unknown || m_axes[1].unknown)
                              : !m_axes[x == 0 ? 1 : 0].unknown;  // the opposite axis
        const int c = x == 1 ? -1 : col;
        const int r = x == 0 ? -1 : row;
        // The usual record: its gathered keys go to its own cell, and the
        // other keys have nothing to add.
        const bool ownAdded =
            m_ownCellFirst[x] && eligible && !m_emptyCatch && addToOwnCell(x, c, r, page, readsFilled);
        if (ownAdded && otherKeysPass(x, col, row, page, inQuery))
            continue;
        if (!accumulateAxis(x, col, row, page, inQuery, eligible, ownAdded, readsFilled))
            return;
    }
}

inline bool MxDataSampleSpoolerForCatch::addToOwnCell(int x, int c, int r, int page, bool& readsFilled)
{
    TWalkSums& sums = m_sums[x];
    if (!sums.Loaded())
        sums.Load(*m_table, x);
    else if (!sums.Fits(*m_table))
        return false;  // the sums go back, or the walk stops, on the long way
    size_t own = 0;
    if (!sums.OwnCell(c, r, page, own))
        return false;
    if (!readsFilled) {
        fillReads();
        readsFilled = true;
    }
    // As gatherPlain takes them.
    const unsigned needed = m_stepReads[x];
    if ((m_plainReads & needed) != needed)
        return false;
    double values[8];
    const OwnReads& reads = m_ownReads[x];
    for (int j = 0; j < reads.count; ++j)
        values[j] = m_reads[reads.read[j]];
    return sums.AddToOwnCell(own, values);
}

inline bool MxDataSampleSpoolerForCatch::otherKeysPass(int x, int col, int row, int page, bool inQuery)
{
    // Sample counts that found their cell counted already (see
    // accumulateAxis); any other key takes the long way.
    for (const int k : m_otherKeys[x]) {
        const WalkKey& w = m_keys[x][static_cast<size_t>(k)];
        if (!(w.subtotal && w.sampleOrCount))
            return false;
        if (!inQuery && w.key.Kind == vkFrequency)
            continue;
        if (!(w.countedKnown && w.counted == countedAddress(w, col, row, page)))
            return false;
    }
    return true;
}

inline MxDataSampleSpoolerForCatch::Address MxDataSampleSpoolerForCatch::countedAddress(const WalkKey& w, int col,
                                                                                        int row, int page)
{
    return {w.countedTotal[1] ? -1 : col, w.countedTotal[0] ? -1 : row, w.countedTotal[2] ? -1 : page};
}

bool MxDataSampleSpoolerForCatch::accumulateAxis(int x, int col, int row, int page, bool inQuery, bool eligible,
                                                 bool ownAdded, bool& readsFilled)
{
    const int c = x == 1 ? -1 : col;
    const int r = x == 0 ? -1 : row;
    {
        // The record's cell and totals, found once for all the axis' keys.
        MxWalkSpot spot;
        bool spotFound = false, spotTaken = false;
        TWalkSums& sums = m_sums[x];
        if (sums.Loaded() && !sums.Fits(*m_table))
            sums.Store(*m_table, x);  // raises
        // A summed key's add waits until the record's last key on the
        // axis, or until the walk stops, when it goes in with the others:
        // each key has cells of its own, which still get the same adds in
        // the same order, and the record's cells are found once for all.
        int gathered = 0;
        bool inOrder = true;
        const int* gatheredSlots = m_gatheredSlots.data();
        auto addGathered = [&] {
            if (gathered > 0)
                sums.AddRecord(spot, gatheredSlots, m_gatheredValues.data(), gathered, inOrder);
            gathered = 0;
            gatheredSlots = m_gatheredSlots.data();
        };
        auto pend = [&](int sumSlot, MxStatistic statistic, double value) {
            if (!TWalkSums::Adds(statistic, value))
                return;
            if (!sums.Loaded())
                sums.Load(*m_table, x);
            sums.Takes(value);
            inOrder = inOrder && sumSlot == gathered;
            m_gatheredSlots[static_cast<size_t>(gathered)] = sumSlot;
            m_gatheredValues[static_cast<size_t>(gathered)] = value;
            ++gathered;
        };
        auto gather = [&](const GatherStep& w) {
            double value = m_reads[static_cast<size_t>(w.read)];
            if (w.baseCheck && value != 0 && m_reads[static_cast<size_t>(w.baseRead)] == 0)
                value = 0;
            pend(w.sumSlot, w.statistic, value);
        };
        auto findSpot = [&] {
            if (!spotTaken) {
                spotFound = m_table->WalkSpot(x, c, r, page, trEveryTotal, spot);
                spotTaken = true;
            }
            return spotFound;
        };
        auto readRecord = [&] {
            if (!readsFilled) {
                fillReads();
                readsFilled = true;
            }
        };
        // The keys the loop below goes through: all of them, or, when the
        // gathered keys went in first (to the own cell, or here), the others.
        const std::vector<int>* keys = ownAdded ? &m_otherKeys[x] : &m_recordKeys[x];
        if (!ownAdded && m_gatheredFirst[x] && eligible && !m_emptyCatch) {
            // The other keys cannot stop the walk, so the gathered ones may
            // go in before them.
            if (findSpot()) {
                readRecord();
                if (!(m_gatherPlain[x] && gatherPlain(x, sums, gathered, gatheredSlots)))
                    for (const GatherStep& step : m_gatherSteps[x])
                        gather(step);
                addGathered();
                keys = &m_otherKeys[x];
            }
        }
        for (const int k : *keys) {
            WalkKey& w = m_keys[x][static_cast<size_t>(k)];
            if (w.gathered) {
                if (!eligible || m_emptyCatch)
                    continue;
                if (findSpot()) {
                    readRecord();
                    gather(m_gatherSteps[x][static_cast<size_t>(w.gatherStep)]);
                    continue;
                }
            }
            if (w.subtotal && w.sampleOrCount) {
                // Each sample adds once to the cell of a sample count.
                if (!inQuery && w.key.Kind == vkFrequency)
                    continue;
                const Address counted = countedAddress(w, col, row, page);
                // A cell found counted stays so until its level ends or a
                // class put in between moves it.
                if (w.countedKnown && w.counted == counted && on(FastRoute::CountedKnown)) {
                    CountRoute(FastRoute::CountedKnown);
                    continue;
                }
                if (m_table->WalkCellValue(x, w.var, false, counted.col, counted.row, counted.page) > 0) {
                    w.countedKnown = true;
                    w.counted = counted;
                    continue;
                }
            } else if (!eligible) {
                continue;
            }
            if (!w.sample && (w.anyCatchPasses ? m_emptyCatch : !recordPasses(w)))
                continue;
            double value = w.spread ? spreadOf(w) : walkValue(w.read, w.key);
            if (w.baseCheck && value != 0 && walkValue(w.baseRead, w.baseKey) == 0)
                value = 0;
            if (w.sample) {
                m_table->AddWalkValue(x, w.var, true, c, r, page, value, trEveryTotal, m_recordLevels);
            } else if (!on(FastRoute::WalkSums)) {
                m_table->AddWalkValue(x, w.var, false, c, r, page, value, trEveryTotal);
            } else {
                CountRoute(FastRoute::WalkSums);
                findSpot();
                if (spotFound && w.sumSlot >= 0) {
                    pend(w.sumSlot, w.sumStatistic, value);
                } else if (spotFound) {
                    m_table->AddWalkValueAt(x, w.var, spot, value);
                } else {
                    // Indexes the sums do not take: the table adds them,
                    // after the sums it holds by then.
                    storeSums();
                    m_table->AddWalkValue(x, w.var, false, c, r, page, value, trEveryTotal);
                }
            }
            if (w.subtotal) {
                const Address address{c, r, page};
                if (w.touched.empty() || !(w.touched.back() == address))
                    w.touched.push_back(address);
            }
            if (!Running()) {
                addGathered();
                return false;
            }
        }
        addGathered();
    }
    return true;
}

void MxDataSampleSpoolerForCatch::GroupBreak(int level)
{
    MxDataSpooler::GroupBreak(level);
    forgetCountedCells();
    if (level != 2 && level != 3)
        return;
    const auto walkLevel = static_cast<MxWalkLevel>(level);
    m_subtotalCellsOf = nullptr;
    for (int x = 0; x < 3; ++x) {
        for (WalkKey& w : m_keys[x]) {
            if (!w.skipped && w.level == walkLevel && w.subtotalOf >= 0)
                addSubtotals(w);
        }
    }
    m_subtotalCellsOf = nullptr;
    // The next basic sample or sample starts from empty subtotals.
    const MxStatistic subtotal = LevelSubtotalStatistic(walkLevel);
    for (int x = 0; x < 3; ++x) {
        for (WalkKey& w : m_keys[x]) {
            if (w.key.Statistic != subtotal)
                continue;
            // Each cell at its offset in the key's cells, found without
            // the table's search of the variable for every cell.
            MxVariableCells* cells =
                !on(FastRoute::SubtotalOffsets) || w.touched.empty() ? nullptr : m_table->WalkCells(x, w.var);
            const Address* before = nullptr;
            for (const Address& a : w.touched) {
                // A total already in the address names the same cell twice.
                int twice = (a.col == -1 ? 1 : 0) | (a.row == -1 ? 2 : 0) | (a.page == -1 ? 4 : 0);
                // So do the column totals of an address in the row and page
                // of the one before, as a sample's species in its row are:
                // they were set to NaN with that one.
                if (cells && before && before->row == a.row && before->page == a.page)
                    twice |= 1;
                before = &a;
                for (int k = 0; k < 8; ++k) {
                    if ((k & twice) != 0)
                        continue;
                    const Address cell{(k & 1) ? -1 : a.col, (k & 2) ? -1 : a.row, (k & 4) ? -1 : a.page};
                    size_t at = 0;
                    if (!cells) {
                        m_table->SetWalkCellValue(x, w.var, w.sample, cell.col, cell.row, cell.page, kNaN,
                                                  m_recordLevels);
                    } else if (m_table->SubtotalCellOffset(*cells, w.sample, cell.col, cell.row, cell.page,
                                                           m_recordLevels, at)) {
                        cells->Empty(at);
                    }
                }
            }
            // Cells emptied by their indexes leave their values aside as
            // NaN, which their flags tell.
            if (!cells && !w.touched.empty()) {
                if (MxVariableCells* aside = m_table->WalkCells(x, w.var))
                    aside->SettleAside();
            }
            w.touched.clear();
        }
    }
}

void MxDataSampleSpoolerForCatch::forgetCountedCells()
{
    for (std::vector<WalkKey>& keys : m_keys) {
        for (WalkKey& w : keys)
            w.countedKnown = false;
    }
}

void MxDataSampleSpoolerForCatch::collectSubtotalCells(const WalkKey& w, const WalkKey& sub, bool auxiliary)
{
    int groups[3];
    for (int d = 0; d < 3; ++d)
        groups[d] = m_table->NumberOfGroups(d);
    // The index a walked cell index stands for along a dimension; false when
    // the visit of the cells leaves it out.  A record without a class adds
    // to the total directly, which only the sums of squares, reciprocals
    // and effort products visit as a cell of their own.
    auto canonical = [&](int dim, int index, int& out) {
        if (!HasDimension(w.axis, dim)) {
            out = -1;
            return true;
        }
        if (w.sample && m_recordLevels[dim]) {
            out = 0;
            return true;
        }
        if (index >= 0) {
            out = index;
            return true;
        }
        if (dim == 2 && groups[2] == 0) {
            out = 0;
            return true;
        }
        out = groups[dim];
        return auxiliary;
    };
    // Kept from sample to sample, so that a sample's end allocates nothing.
    std::vector<Address>& cells = m_subtotalCells;
    cells.clear();
    // The row and page of the address before, whose column totals are in.
    int rowBefore = -2, pageBefore = -2;
    for (const Address& a : sub.touched) {
        int c = 0, r = 0, p = 0;
        if (!canonical(1, a.col, c) || !canonical(0, a.row, r) || !canonical(2, a.page, p))
            continue;
        if (!auxiliary) {
            cells.push_back({c, r, p});
            continue;
        }
        const bool totalsIn = on(FastRoute::TotalsOnce) && r == rowBefore && p == pageBefore;
        rowBefore = r;
        pageBefore = p;
        // Sums of squares take each total as a cell of its own, so that a
        // total's square is the square of the total's subtotal.
        const int cs[2] = {c, HasDimension(w.axis, 1) && c >= 0 && !(w.sample && m_recordLevels[1]) ? groups[1] : c};
        const int rs[2] = {r, HasDimension(w.axis, 0) && r >= 0 && !(w.sample && m_recordLevels[0]) ? groups[0] : r};
        const int ps[2] = {p, !(w.sample && m_recordLevels[2]) && groups[2] > 0 ? groups[2] : p};
        // A cell that is its own total along a dimension is one cell: it
        // goes in once, as the sort would leave it once (the plain route
        // puts it in twice and lets the sort drop the second).
        const auto twice = [&](const int (&at)[2]) { return !on(FastRoute::TotalsOnce) || at[1] != at[0] ? 2 : 1; };
        // So do the column totals of a cell in the row and page of the
        // cell before (a sample's species in its row): they are in.
        const int nc = totalsIn ? 1 : twice(cs), nr = twice(rs), np = twice(ps);
        if (totalsIn || nc * nr * np < 8)
            CountRoute(FastRoute::TotalsOnce);
        for (int kp = 0; kp < np; ++kp)
            for (int kr = 0; kr < nr; ++kr)
                for (int kc = 0; kc < nc; ++kc)
                    cells.push_back({cs[kc], rs[kr], ps[kp]});
    }
}

void MxDataSampleSpoolerForCatch::addSubtotals(const WalkKey& w)
{
    // Only the cells whose subtotal took a value in this basic sample or
    // sample can add anything: the others hold no value.
    const WalkKey& sub = m_keys[w.axis][static_cast<size_t>(w.subtotalOf)];
    if (sub.touched.empty())
        return;
    const bool auxiliary = IsAuxiliaryStatistic(w.key.Statistic);
    // The keys of one subtotal that visit the cells alike find them once
    // for all in a break.
    if (!on(FastRoute::SubtotalCellsShared) || m_subtotalCellsOf != &sub || m_subtotalCellsAuxiliary != auxiliary ||
        m_subtotalCellsSample != w.sample) {
        collectSubtotalCells(w, sub, auxiliary);
        m_subtotalCellsOf = &sub;
        m_subtotalCellsAuxiliary = auxiliary;
        m_subtotalCellsSample = w.sample;
        m_subtotalOffsetsKnown = false;
    } else {
        CountRoute(FastRoute::SubtotalCellsShared);
    }
    std::vector<Address>& cells = m_subtotalCells;
    if (cells.empty())
        return;
    const int flags = auxiliary ? trNoTotal : trEveryTotal;
    // The subtotals are read and the sums added at the cells' offsets,
    // worked out once for both variables; the plain route and an address
    // without a cell go through the table's own reads and adds.
    MxVariableCells* target = on(FastRoute::SubtotalOffsets) ? m_table->WalkCells(w.axis, w.var) : nullptr;
    MxVariableCells* source = target ? m_table->WalkCells(w.axis, w.subtotalVar) : nullptr;
    if (source && !source->Layout().SameSlots(target->Layout()))
        target = nullptr;
    if (target)
        CountRoute(FastRoute::SubtotalOffsets);
    const MxStatistic statistic =
        target ? m_table->Axis(w.axis).Variables()[static_cast<size_t>(w.var)].VarId.Statistic : msSum;
    auto addCell = [&](const Address& a, bool direct, size_t at) {
        const double subtotal =
            direct ? source->ValueAt(at)
                   : m_table->WalkCellValue(w.axis, w.subtotalVar, w.sample, a.col, a.row, a.page, m_recordLevels);
        // A sum takes its subtotal as applyStatistic gives it, a 0 of
        // either sign as 0, without the call for every cell.
        double value = w.key.Statistic == msSum ? (subtotal == 0 ? 0.0 : subtotal)
                                                : applyStatistic(w.key.Statistic, 1, subtotal);
        if (value == 0 && (w.key.Statistic == msMin || w.key.Statistic == msMax) &&
            !m_table->IsAvailable(w.axis, a.col, a.row, a.page, w.subtotalKey))
            value = kNaN;
        if (w.hasExclusion && value == w.exclusionUnknown)
            value = kNaN;
        if (w.sampleSpread) {
            if (std::isnan(value))
                return;
            const double y = w.key.CalcBy == cbEffort ? Effort() : 1.0;
            if (!direct)
                m_table->AddWalkShiftedSquare(w.axis, w.var, w.sample, a.col, a.row, a.page, subtotal, y,
                                              m_recordLevels);
            else if (!std::isnan(subtotal) && !std::isnan(y))
                target->AddShifted(at, subtotal, y);
            return;
        }
        if (!(direct && addSubtotalAt(w, *target, statistic, a, at, value, flags)))
            m_table->AddWalkValue(w.axis, w.var, w.sample, a.col, a.row, a.page, value, flags, m_recordLevels);
    };
    // Sums of squares, reciprocals and effort products add to each cell
    // alone, once, from the subtotal of that cell only: the cells may go
    // in any order, each found once by its offset instead of by a sort of
    // the addresses.
    if (auxiliary && target && (m_subtotalOffsetsKnown || subtotalOffsets(*target, w.sample))) {
        m_subtotalOffsetsKnown = true;
        m_offsetsSeen.Forget();
        for (size_t i = 0; i < cells.size(); ++i) {
            const size_t at = m_subtotalOffsets[i];
            if (m_offsetsSeen.Insert(at, 0, TNoValue{}).second)
                addCell(cells[i], true, at);
        }
        return;
    }
    // The other sums reach the totals too, which take them in the order of
    // the addresses.
    sortSubtotalCells();
    m_subtotalOffsetsKnown = false;
    for (const Address& a : cells) {
        size_t at = 0;
        const bool direct =
            target && m_table->SubtotalCellOffset(*target, w.sample, a.col, a.row, a.page, m_recordLevels, at);
        addCell(a, direct, at);
    }
}

bool MxDataSampleSpoolerForCatch::subtotalOffsets(const MxVariableCells& cells, bool sample)
{
    m_subtotalOffsets.resize(m_subtotalCells.size());
    for (size_t i = 0; i < m_subtotalCells.size(); ++i) {
        const Address& a = m_subtotalCells[i];
        if (!m_table->SubtotalCellOffset(cells, sample, a.col, a.row, a.page, m_recordLevels, m_subtotalOffsets[i]))
            return false;
    }
    return true;
}

void MxDataSampleSpoolerForCatch::sortSubtotalCells()
{
    std::vector<Address>& cells = m_subtotalCells;
    // Indexes from -1 up to 2^21 - 3 sort as one number, in the order of
    // the addresses: columns, then rows, then pages.
    constexpr int kBits = 21;
    constexpr int kLimit = (1 << kBits) - 2;
    if (on(FastRoute::SubtotalColumnBits) && sortSubtotalColumns()) {
        CountRoute(FastRoute::SubtotalColumnBits);
        return;
    }
    bool packs = on(FastRoute::PackedSubtotalSort);
    for (const Address& a : cells)
        packs = packs && a.col < kLimit && a.row < kLimit && a.page < kLimit;
    if (!packs) {
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        return;
    }
    CountRoute(FastRoute::PackedSubtotalSort);
    std::vector<quint64>& packed = m_packedCells;
    packed.clear();
    for (const Address& a : cells)
        packed.push_back(quint64(a.col + 1) << (2 * kBits) | quint64(a.row + 1) << kBits | quint64(a.page + 1));
    std::sort(packed.begin(), packed.end());
    packed.erase(std::unique(packed.begin(), packed.end()), packed.end());
    constexpr quint64 kMask = (quint64(1) << kBits) - 1;
    cells.clear();
    for (const quint64 k : packed)
        cells.push_back({static_cast<int>(k >> (2 * kBits)) - 1, static_cast<int>(k >> kBits & kMask) - 1,
                         static_cast<int>(k & kMask) - 1});
}

bool MxDataSampleSpoolerForCatch::sortSubtotalColumns()
{
    std::vector<Address>& cells = m_subtotalCells;
    if (cells.empty())
        return true;
    const int row = cells.front().row, page = cells.front().page;
    int last = -1;
    for (const Address& a : cells) {
        if (a.row != row || a.page != page || a.col < -1)
            return false;
        last = std::max(last, a.col);
    }
    // A bit for each column from the total on (index -1): at most a word
    // for each cell, so that the words are read in no more time than the
    // cells are.
    const auto bits = static_cast<size_t>(static_cast<long long>(last) + 2);
    const size_t words = (bits + 63) / 64;
    if (words > cells.size())
        return false;
    std::vector<quint64>& columns = m_subtotalColumns;
    columns.assign(words, 0);
    for (const Address& a : cells) {
        const auto bit = static_cast<size_t>(a.col + 1);
        columns[bit / 64] |= quint64(1) << (bit % 64);
    }
    cells.clear();
    for (size_t i = 0; i < words; ++i) {
        for (quint64 word = columns[i]; word != 0; word &= word - 1)
            cells.push_back({static_cast<int>(i * 64) + std::countr_zero(word) - 1, row, page});
    }
    return true;
}

bool MxDataSampleSpoolerForCatch::addSubtotalAt(const WalkKey& w, MxVariableCells& cells, MxStatistic statistic,
                                                const Address& a, size_t at, double value, int flags)
{
    // As MxGroupTable::AddWalkValue leaves them out.
    if (std::isnan(value) || (value == 0.0 && statistic != msMin && statistic != msMax))
        return true;
    if (flags == 0) {
        // The cell alone, whichever way the table would have found it.
        AccumulateCell(cells.Values(), cells.Flags(), at, statistic, value);
        return true;
    }
    if (w.sample)
        return false;
    // Without classes of pages a page's index 0 is the page total, which
    // the table's add reaches as -1: both add to the cell and its row and
    // column totals only.
    const int page = a.page == 0 && m_table->NumberOfGroups(2) == 0 ? -1 : a.page;
    MxWalkSpot spot;
    if (!m_table->WalkSpot(w.axis, a.col, a.row, page, flags, spot))
        return false;
    m_table->AddWalkValueAt(w.axis, w.var, spot, value);
    return true;
}

// --- record values -----------------------------------------------------------

double MxDataSampleSpoolerForCatch::fieldNumber(int fieldNo) const
{
    return fieldNo > 0 ? m_record->Number(fieldNo) : 0;
}

double MxDataSampleSpoolerForCatch::applyStatistic(int statistic, double c, double value)
{
    if (value == 0)
        return 0;
    switch (statistic) {
    case msSumOfSquares: return c * value * value;
    case msSumOfReciprocals: return 1 / value;
    case msSumTimesEffort: return value * Effort();
    case msSumTimesIndividuals: return value * rawValue(vkIndividuals);
    default: return value * c;
    }
}

MxDataSampleSpoolerForCatch::WalkRead MxDataSampleSpoolerForCatch::readOf(const MxVarId& key)
{
    // The statistics applyStatistic gives as the value times its factor,
    // the factor 1 unless by individuals.
    const bool plain = key.Statistic != msSumOfSquares && key.Statistic != msSumOfReciprocals &&
                       key.Statistic != msSumTimesEffort && key.Statistic != msSumTimesIndividuals;
    switch (key.Kind) {
    case vkBasicSamples:
    case vkSamples:
    case vkBioRecords:
    case vkFrequency:
        return plain && key.CalcBy != cbIndividuals ? WalkRead::One : WalkRead::General;
    case vkIndividuals:
    case vkWeight: {
        // A number or weight is never taken by individuals.
        const bool number = key.Kind == vkIndividuals;
        if (plain)
            return number ? WalkRead::Number : WalkRead::Weight;
        if (key.Statistic == msSumOfSquares) {
            if (key.CalcBy == cbRecords)
                return number ? WalkRead::NumberSpread : WalkRead::WeightSpread;
            if (key.CalcBy == cbIndividuals)
                return number ? WalkRead::NumberSpreadPerFish : WalkRead::WeightSpreadPerFish;
            return number ? WalkRead::NumberSquared : WalkRead::WeightSquared;
        }
        if (key.Statistic == msSumTimesIndividuals)
            return number ? WalkRead::NumberTimesNumber : WalkRead::WeightTimesNumber;
        return WalkRead::General;
    }
    default:
        return WalkRead::General;
    }
}

double MxDataSampleSpoolerForCatch::recordValueOfType(const MxVarId& key)
{
    const double value = rawValue(key.Kind, &key);
    double c = 1;
    if (key.CalcBy == cbIndividuals && key.Kind != vkIndividuals && key.Kind != vkWeight)
        c = rawValue(vkIndividuals);
    return applyStatistic(key.Statistic, c, value);
}

double MxDataSampleSpoolerForCatch::rawValue(int kind, const MxVarId* key)
{
    TDataSourceTable* source = DataSource();
    switch (kind) {
    case vkBasicSamples:
    case vkSamples:
    case vkBioRecords:
    case vkFrequency:
        return 1;
    case vkDate:
    case vkDayOfYear:
    case vkDayOfMonth:
    case vkDayOfWeek:
    case vkWeek:
    case vkMonth:
    case vkYear: {
        // Read only here, not for the numbers every record adds.
        const DateTimeValue date = m_dateField > 0 ? m_record->DateTime(m_dateField) : 0;
        const QDate day = DateOfValue(date);
        if (!day.isValid())
            return 0;
        switch (kind) {
        case vkDate: return DateToDayNumber(date);
        case vkDayOfYear: return day.dayOfYear();
        case vkDayOfMonth: return day.day();
        case vkDayOfWeek: return day.dayOfWeek();
        case vkWeek: return CalendarWeekOf(date);
        case vkMonth: return day.month();
        default: return day.year();
        }
    }
    case vkIndividuals:
        return recordNumber();
    case vkWeight:
        return recordWeight();
    case vkLength:
        return m_emptyCatch ? 0 : fieldNumber(m_lengthField);
    case vkStratum:
    case vkStation:
    case vkSettingType:
    case vkMesh:
    case vkGonadalStage:
    case vkRank: {
        const int field = Table()->PredefinedFieldNo(VarKindToDataField(kind));
        return field > 0 ? fieldNumber(field) : 0;
    }
    case vkAbsoluteEffort: {
        const double effort = Effort();
        if (effort == 0 && !m_zeroEffortWarned) {
            m_zeroEffortWarned = true;
            ShowWarning(QStringLiteral("Value of absolute effort found is zero at record # ") +
                        QString::number(Position() + 1) +
                        QStringLiteral(". Calculations may be corrupted. You should correct this "
                                       "or optionally force zero-values to 1 in properties of the "
                                       "analysis."));
        }
        return effort;
    }
    case vkSampleRaising1: return source->GetEffortValue(1);
    case vkSampleRaising2: return source->GetEffortValue(2);
    case vkConversionFactor: {
        const bool recordLevel =
            key && m_analysis->VariableAverageLevel(*key) == MxWalkLevel::Record;
        return recordLevel ? m_raisingFactor * source->CatchFractionFactor(m_std) : m_raisingFactor;
    }
    case vkConditionFactor: {
        if (m_emptyCatch)
            return 0;
        const double lengthCm = fieldNumber(m_lengthField) * m_lengthToCm;
        if (!(lengthCm > 0))
            return 0;
        const double n = std::max(rawValue(vkIndividuals), 1.0);
        const double weight = rawValue(vkWeight) / n * m_weightToGram;
        return ConditionFactor(lengthCm, weight, 3);
    }
    case vkTableColumn: {
        auto* column = key ? dynamic_cast<IMxDBColumn*>(key->Link) : nullptr;
        if (!column)
            return 0;
        const TFieldDef* def = column->GetFieldDef();
        const int field = column->GetField();
        double value = 0;
        if (def && (def->DataType == ftDate || def->DataType == ftTime) && field > 0)
            value = m_record->DateTime(field);
        else
            value = StrToFloatOrZero(column->GetEditText());
        if (column->GetSampleLevel() == 1)
            value *= source->CatchFractionFactor(m_std) * m_raisingFactor;
        return value;
    }
    default:
        return 0;
    }
}

bool MxDataSampleSpoolerForCatch::stageInRange(bool mature)
{
    if (m_stageCount == 0 && !m_stageQuestionAsked) {
        m_stageQuestionAsked = true;
        const MsgAnswer answer = AskQuestion(
            MsgKind::Warning,
            QStringLiteral("Number of defined Gonadal stages = 0!\r\nCheck maturity definitions "
                           "in Project properties.\r\nDo you want to continue?"),
            MsgButtons::YesNo);
        if (answer != MsgAnswer::Yes)
            CancelSpool();
    }
    const int stage = static_cast<int>(fieldNumber(m_stageField));
    const bool inRange = stage >= m_firstStage && stage <= m_firstStage + m_stageCount;
    return inRange && (!mature || stage >= m_matureStage);
}

bool MxDataSampleSpoolerForCatch::recordPasses(const WalkKey& w)
{
    if (w.test < 0)
        return testRecord(w);
    signed char& passed = m_testsPassed[static_cast<size_t>(w.test)];
    if (passed < 0)
        passed = testRecord(w) ? 1 : 0;
    else
        CountRoute(FastRoute::SharedRecordTests);
    return passed != 0;
}

bool MxDataSampleSpoolerForCatch::testRecord(const WalkKey& w)
{
    const MxVarId& key = w.key;
    if (m_emptyCatch)
        return false;
    if (key.Restrictions & vrRankTest) {
        if (!m_rankKnown) {
            m_recordRank = static_cast<int>(fieldNumber(m_rankField));
            m_rankKnown = true;
        }
        const int rank = m_recordRank;
        switch (key.RankTest) {
        case 0: if (rank != key.RankLevel) return false; break;
        case 1: if (!(rank < key.RankLevel)) return false; break;
        case 2: if (!(rank > key.RankLevel)) return false; break;
        case 3: if (rank == key.RankLevel) return false; break;
        default: break;
        }
    }
    if ((key.Restrictions & vrSingleIndividual) && rawValue(vkIndividuals) != 1)
        return false;
    if ((key.Restrictions & vrStaged) && !stageInRange(false))
        return false;
    if ((key.Restrictions & vrMature) && !stageInRange(true))
        return false;
    if (w.hasExclusion) {
        MxVarId exclusion = key;
        exclusion.Kind = key.ExcludeKind;
        exclusion.Statistic = msSum;
        exclusion.CalcBy = cbNone;
        if (rawValue(exclusion.Kind, &exclusion) == w.exclusionUnknown)
            return false;
    }
    return true;
}

double MxDataSampleSpoolerForCatch::unknownValueOf(const MxVarId& key) const
{
    IMxDBTable* table = Table();
    if (!table)
        return 0;
    IMxDBColumn* column = table->GetPredefinedColumn(VarKindToDataField(key.Kind));
    if (!column && key.Kind == vkTableColumn)
        column = table->GetColumnById(key.Unit);
    return column ? UnknownValueNumber(*column) : 0;
}
