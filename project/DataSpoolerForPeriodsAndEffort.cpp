/*
 * Builds the periods of the effort summary during a walk over the Data records. The start of the
 * walk lists the gear codes the query can select and indexes them by gear text and mesh. Each
 * record's group values are then turned into keys, a new period opens when these differ from the
 * last period's, and the record's effort and catch go to that period's entry for its gear code. A
 * code's position in the summary's list is also its index in a period's Entries, so the list must
 * be complete before the first record and stay unchanged during the walk. The end of the walk
 * marks the periods.
 */
#include "project/DataSpoolerForPeriodsAndEffort.h"

#include <cmath>
#include <limits>

#include "core/store/KIVBinaryDataSet.h"
#include "core/store/StdSchema.h"
#include "core/text/NaturalSort.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "queries/Query.h"

namespace {

// Where a value lies against a range bound of a where entry, as the query
// text compares it: texts in the system's order, numbers as numbers.
struct TGearBounds
{
    // A null entry leaves its field without influence on the list. Nothing here frees these
    // pointers.
    AMxWhereEntry* gear = nullptr;
    AMxWhereEntry* mesh = nullptr;
};

// An entry with neither bound must not reach the range tests: every value counts as inside it, so
// with GetEq false it would drop all gear codes instead of none.
bool EntryHasRange(const AMxWhereEntry* entry)
{
    return entry && (!entry->GetMin().isEmpty() || !entry->GetMax().isEmpty());
}

bool TextInEntry(const QString& value, const AMxWhereEntry& entry)
{
    // An empty bound passes its half of the test, and a value equal to a bound is inside.
    const QString min = entry.GetMin();
    const QString max = entry.GetMax();
    const bool inside = (min.isEmpty() || NaturalCompare(min, value, QLatin1Char(',')) <= 0) &&
                        (max.isEmpty() || NaturalCompare(value, max, QLatin1Char(',')) <= 0);
    return entry.GetEq() ? inside : !inside;
}

// A bound that is no number sets no limit.
bool NumberBound(const QString& text, double& bound)
{
    if (text.isEmpty())
        return false;
    // The point is tried before the locale's separator, so a bound may be written either way. On
    // failure bound keeps its old value.
    double value = 0;
    if (!TryStrToFloatSep(text, value, QLatin1Char('.')) &&
        !TryStrToFloatSep(text, value, LocaleSettings::current().decimalSeparator))
        return false;
    if (std::isnan(value))
        return false;
    bound = value;
    return true;
}

bool NumberInEntry(double value, const AMxWhereEntry& entry)
{
    // With bounds 50 and 70 a mesh of 60 is inside and 80 is outside; with GetEq false it is 80
    // that stays. A NaN mesh fails the comparison with any numeric bound and so counts as outside.
    double min = 0;
    double max = 0;
    const bool inside = (!NumberBound(entry.GetMin(), min) || min <= value) &&
                        (!NumberBound(entry.GetMax(), max) || value <= max);
    return entry.GetEq() ? inside : !inside;
}

// The query's Gear and Mesh entries of the Data table; none where the
// ranges do not decide what the query selects (a text-mode or negated
// query).
TGearBounds GearBoundsOf(IMxQuery* query, IMxDBTable* data)
{
    TGearBounds bounds;
    if (!query || !data || query->GetTextMode() || query->GetNegate())
        return bounds;
    // Field numbers start at 1 but the query's where entries at 0, hence the minus 1 below. A
    // column the table lacks leaves its entry null.
    const int gearField = data->PredefinedFieldNo(dfGear);
    const int meshField = data->PredefinedFieldNo(dfMesh);
    if (gearField > 0)
        bounds.gear = query->GetWhereEntry(gearField - 1);
    if (meshField > 0)
        bounds.mesh = query->GetWhereEntry(meshField - 1);
    if (!EntryHasRange(bounds.gear))
        bounds.gear = nullptr;
    if (!EntryHasRange(bounds.mesh))
        bounds.mesh = nullptr;
    return bounds;
}

// Keys of periods; a missing date equals a missing date.
bool KeysEqual(const std::vector<MxPeriodsAndEffortSummaryPeriod::Key>& a,
               const std::vector<MxPeriodsAndEffortSummaryPeriod::Key>& b)
{
    // Two empty lists are equal, so without group fields the whole walk falls into one period.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool sameValue = a[i].Value == b[i].Value || (std::isnan(a[i].Value) && std::isnan(b[i].Value));
        if (!sameValue || a[i].Text != b[i].Text)
            return false;
    }
    return true;
}

}  // namespace

void AddRecordToEntry(TDataSourceTable& source, bool hasLength, bool sampleBreak, bool inQuery,
                      MxGearCodeAccountEntry& entry)
{
    // Sums 0 to 2 take absolute effort, relative effort and duration, whether or not the record is
    // in the query. One NaN effort keeps the sum NaN from then on, which EffortSumText shows as
    // "?".
    if (sampleBreak) {
        for (int i = 0; i < 3; ++i)
            entry.Sums[static_cast<size_t>(i)] += source.GetEffortValue(i);
    }
    if (inQuery) {
        constexpr int kByCatchFraction = 8;
        // Sum 3 is the whole number, and sums 4 and 5 split it into records without and with a
        // length. A raised number of 12 with a length of 30 adds 12 to sums 3 and 5.
        const double n = source.GetRaisedValue(dfNumber, kByCatchFraction);
        entry.Sums[3] += n;
        // The Length read as the raised value reads numbers (no raising).
        if (hasLength && source.GetRaisedValue(dfLength, 0) != 0.0)
            entry.Sums[5] += n;
        else
            entry.Sums[4] += n;
        entry.Sums[6] += source.GetRaisedValue(dfWeight, kByCatchFraction);
    }
}

MxDataSpoolerForPeriodsAndEffort::MxDataSpoolerForPeriodsAndEffort(MxPeriodsAndEffortSummary& summary,
                                                                   bool silent)
    : MxDataSpooler(&summary, silent), m_summary(summary)
{
}

std::vector<MxGearCodeId> MxDataSpoolerForPeriodsAndEffort::ListGearCodes(MxPeriodsAndEffortSummary& summary)
{
    // The list stays empty when the Gear table is not open or lacks one of the two columns;
    // GearIndexOfRecord then gives -1 for every record.
    std::vector<MxGearCodeId> codes;
    AMxDBManager* database = summary.GetDBManager();
    IMxDBTable* gearTable = database ? database->GetTable(stGear) : nullptr;
    KIVBinaryDataSet* dataset = gearTable ? gearTable->GetDataset() : nullptr;
    if (!dataset || !dataset->Active())
        return codes;
    IMxDBColumn* idColumn = gearTable->FindColumn(QStringLiteral("Gear Id"));
    IMxDBColumn* meshColumn = gearTable->FindColumn(QStringLiteral("Mesh Id"));
    const int idField = idColumn ? idColumn->GetField() : 0;
    const int meshField = meshColumn ? meshColumn->GetField() : 0;
    if (idField <= 0 || meshField <= 0)
        return codes;
    const TGearBounds bounds = GearBoundsOf(summary.GetQuery(), DataTableOf(database));
    const bool wasDirect = dataset->DirectMode();
    dataset->SetDirectMode(true);
    // Puts the data set's previous direct mode back however the function is left, also by an
    // exception.
    struct DirectOff
    {
        KIVBinaryDataSet* dataset;
        bool was;
        ~DirectOff() { dataset->SetDirectMode(was); }
    } directOff{dataset, wasDirect};
    const qint64 count = dataset->RecordCount();
    for (qint64 i = 0; i < count; ++i) {
        dataset->DirectGoto(i);
        const QString id = dataset->GetEditText(idField);
        const double mesh = dataset->GetAsFloat(meshField);
        if (bounds.gear && !TextInEntry(id, *bounds.gear))
            continue;
        if (bounds.mesh && !NumberInEntry(mesh, *bounds.mesh))
            continue;
        // The mesh loses its fraction, 70.9 becoming 70, just as in GearIndexOfRecord, so that
        // both sides compare equal integers. Gear records that give the same code are all listed.
        codes.push_back({id, std::isfinite(mesh) ? static_cast<int>(mesh) : 0});
    }
    return codes;
}

void MxDataSpoolerForPeriodsAndEffort::BeginSpool(bool keepPosition)
{
    MxDataSpooler::BeginSpool(keepPosition);
    std::vector<MxGearCodeId>& codes = m_summary.GearCodes();
    codes = ListGearCodes(m_summary);
    m_gearIndex.clear();
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
        // Of equal codes the first keeps the index, so their records all count for the first one
        // and none for the later ones.
        QHash<int, int>& meshes = m_gearIndex[codes[static_cast<size_t>(i)].GearId];
        if (!meshes.contains(codes[static_cast<size_t>(i)].MeshId))
            meshes.insert(codes[static_cast<size_t>(i)].MeshId, i);
    }
    m_summary.GetPeriods().clear();
    IMxDBTable* table = Table();
    m_groupFields.clear();
    for (int i = 0; i < m_summary.GetGroupFieldCount(); ++i) {
        // A group field without a column is stored as 0 rather than skipped, to keep the positions
        // in step with m_keys and m_rawValues.
        IMxDBColumn* column = m_summary.GetGroupField(i);
        m_groupFields.push_back(column ? column->GetField() : 0);
    }
    m_groupFieldCount = static_cast<int>(m_groupFields.size());
    m_dateField = table ? table->PredefinedFieldNo(dfDate) : -1;
    m_gearField = table ? table->PredefinedFieldNo(dfGear) : -1;
    m_meshField = table ? table->PredefinedFieldNo(dfMesh) : -1;
    m_hasLength = ProjectHasLength(table);
    m_keys.assign(static_cast<size_t>(m_groupFieldCount), {});
    m_rawValues.assign(static_cast<size_t>(m_groupFieldCount), 0.0);
    m_outOfOrder = false;
}

void MxDataSpoolerForPeriodsAndEffort::EndSpool(bool keepPosition)
{
    MxDataSpooler::EndSpool(keepPosition);
    // Comes after the inherited end, when the walk adds nothing more to the sums.
    MarkPeriods(m_summary.GetPeriods());
}

int MxDataSpoolerForPeriodsAndEffort::GearIndexOfRecord()
{
    if (m_gearField <= 0 || m_meshField <= 0)
        return -1;
    KIVBinaryDataSet* dataset = Dataset();
    // The gear is matched by its edit text, which is also how ListGearCodes read it from the Gear
    // table.
    const auto meshes = m_gearIndex.constFind(dataset->GetEditText(m_gearField));
    if (meshes == m_gearIndex.cend())
        return -1;
    const double mesh = dataset->GetAsFloat(m_meshField);
    if (!std::isfinite(mesh))
        return -1;
    return meshes->value(static_cast<int>(mesh), -1);
}

void MxDataSpoolerForPeriodsAndEffort::StartPeriod()
{
    TEffortPeriods& periods = m_summary.GetPeriods();
    auto period = std::make_unique<MxPeriodsAndEffortSummaryPeriod>();
    period->Keys = m_keys;
    period->RawValues = m_rawValues;
    period->Position = static_cast<int>(periods.size());
    // Position counts from 0, record numbers from 1.
    period->FirstRecNo = static_cast<int>(Position()) + 1;
    period->OutOfOrder = m_outOfOrder;
    period->Entries.resize(m_summary.GetGearCodes().size());
    // The flag now belongs to this period; left set, it would mark the following one as well.
    m_outOfOrder = false;
    periods.push_back(std::move(period));
}

void MxDataSpoolerForPeriodsAndEffort::AddRecordToGroups(bool groupBreak, bool sampleBreak, bool inQuery)
{
    KIVBinaryDataSet* dataset = Dataset();
    IMxDBTable* table = Table();
    const int interval = m_summary.GetInterval();
    for (int i = 0; i < m_groupFieldCount; ++i) {
        const int field = m_groupFields[static_cast<size_t>(i)];
        MxPeriodsAndEffortSummaryPeriod::Key& key = m_keys[static_cast<size_t>(i)];
        // A field of 0 gives NaN here and an empty text below, so it never separates two periods.
        const double raw = field > 0 ? dataset->GetAsFloat(field) : std::numeric_limits<double>::quiet_NaN();
        m_rawValues[static_cast<size_t>(i)] = raw;
        if (field > 0 && field == m_dateField) {
            key.Value = CutDateToInterval(raw, interval);
        } else {
            // Cleared first, so that the previous record's text cannot remain if GetRelationText
            // sets none.
            key.Text.clear();
            if (field > 0)
                table->GetRelationText(field, key.Text);
        }
    }
    TEffortPeriods& periods = m_summary.GetPeriods();
    // RawValues holds the values of the period's first record. If a weekly period opened on the
    // 10th, a record of the 9th in the same week opens no period but sets the flag for the next
    // one, while the 12th followed by the 11th does not. A NaN never sets it.
    MxPeriodsAndEffortSummaryPeriod* last = periods.empty() ? nullptr : periods.back().get();
    // Records that go back in time mark the next period that starts.
    if (last && m_groupFieldCount > 0 && m_rawValues[0] < last->RawValues[0])
        m_outOfOrder = true;
    // Only the last period is compared, so keys that come back later open another period: A, A, B,
    // A gives three.
    if (!last || !KeysEqual(last->Keys, m_keys)) {
        StartPeriod();
        last = periods.back().get();
    }
    // Moves on with each record, even one outside the query or with an unlisted gear code, so the
    // record range has no gaps.
    last->LastRecNo = static_cast<int>(Position()) + 1;
    const int gear = GearIndexOfRecord();
    if (gear >= 0)
        AddRecordToEntry(*DataSource(), m_hasLength, sampleBreak, inQuery,
                         last->Entries[static_cast<size_t>(gear)]);
    MxDataSpooler::AddRecordToGroups(groupBreak, sampleBreak, inQuery);
}
