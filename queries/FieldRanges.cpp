#include "queries/FieldRanges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include <QtEndian>

#include "core/base/FastRoutes.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "queries/ExpressionNodes.h"
#include "queries/Query.h"
#include "queries/RecordWrites.h"

namespace {

// The number NaturalCompare takes a text without list separator for: two
// such texts compare as these numbers (CompareFloats).
bool ElementNumber(const QString& text, QChar separator, double& value)
{
    const bool digits = std::any_of(text.begin(), text.end(),
                                    [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
    return digits && TryStrToFloatSep(text, value, separator);
}

}  // namespace

// --- MxFieldRangeEntry ---------------------------------------------------------------

MxFieldRangeEntry::MxFieldRangeEntry(MxFieldRanges& owner, IMxDBTable* table, int index)
    : m_owner(owner), m_table(table), m_index(index)
{
}

void MxFieldRangeEntry::Widen(const QString& text)
{
    // Lists such as "GN,50" compare element by element; a number in a
    // locale that writes a decimal comma is one element.
    const QChar list(QLatin1Char(','));
    if (m_numberTexts || !text.contains(list)) {
        // One element against each bound: the bound's number is taken
        // once, not at every text.
        const QChar separator = LocaleSettings::current().decimalSeparator;
        double number = 0;
        const bool isNumber = ElementNumber(text, separator, number);
        if (m_min.isEmpty() || compareWithBound(text, isNumber, number, separator, m_min, m_minNumber, false) < 0) {
            m_min = text;
            m_minNumber = {true, isNumber, separator, number};
        }
        if (m_max.isEmpty() || compareWithBound(text, isNumber, number, separator, m_max, m_maxNumber, true) > 0) {
            m_max = text;
            m_maxNumber = {true, isNumber, separator, number};
        }
        return;
    }
    if (m_min.isEmpty() || NaturalCompare(text, m_min, list) < 0) {
        m_min = text;
        m_minNumber.known = false;
    }
    if (m_max.isEmpty() || NaturalCompare(m_max, text, list) < 0) {
        m_max = text;
        m_maxNumber.known = false;
    }
}

int MxFieldRangeEntry::compareWithBound(const QString& text, bool textIsNumber, double number, QChar separator,
                                        const QString& bound, BoundNumber& boundNumber, bool boundFirst)
{
    if (!boundNumber.known || boundNumber.separator != separator) {
        boundNumber.separator = separator;
        boundNumber.isNumber = ElementNumber(bound, separator, boundNumber.value);
        boundNumber.known = true;
    }
    // Asked in the order the texts were always compared in.
    if (textIsNumber && boundNumber.isNumber)
        return boundFirst ? -CompareFloats(boundNumber.value, number) : CompareFloats(number, boundNumber.value);
    return boundFirst ? -NaturalCompare(bound, text) : NaturalCompare(text, bound);
}

QString MxFieldRangeEntry::GetMin() const
{
    m_owner.TakeRecordNumbers();
    return m_min;
}

QString MxFieldRangeEntry::GetMax() const
{
    m_owner.TakeRecordNumbers();
    return m_max;
}

void MxFieldRangeEntry::SetMin(const QString& text)
{
    // Record numbers met before the bound was set are taken first.
    m_owner.TakeRecordNumbers();
    m_min = text;
    m_minNumber.known = false;
    m_owner.ForgetValues(m_index);
}

void MxFieldRangeEntry::SetMax(const QString& text)
{
    m_owner.TakeRecordNumbers();
    m_max = text;
    m_maxNumber.known = false;
    m_owner.ForgetValues(m_index);
}

AMxWhereEntry* MxFieldRangeEntry::QueryEntry() const
{
    IMxQuery* query = m_owner.GetQuery();
    return query ? query->GetWhereEntry(m_index) : nullptr;
}

bool MxFieldRangeEntry::IsRestricted()
{
    AMxWhereEntry* entry = QueryEntry();
    return entry && (!entry->GetMin().isEmpty() || !entry->GetMax().isEmpty());
}

QString MxFieldRangeEntry::GetRangeText()
{
    m_owner.TakeRecordNumbers();
    if (!m_min.isEmpty())
        return m_min + QLatin1Char('_') + m_max;
    if (AMxWhereEntry* entry = QueryEntry()) {
        const QString min = entry->GetMin().isEmpty() ? QStringLiteral("*") : entry->GetMin();
        const QString max = entry->GetMax().isEmpty() ? QStringLiteral("*") : entry->GetMax();
        return min + QLatin1Char('_') + max;
    }
    return QStringLiteral("*_*");
}

QString MxFieldRangeEntry::RelatedText(bool max)
{
    const QString own = max ? m_max : m_min;
    IMxDBColumn* relation = m_table->GetRelationColumn(m_index + 1);
    IMxDBTable* related = relation ? relation->GetTable() : nullptr;
    if (!related || own.isEmpty())
        return own;
    // The key of a composite relation joins the values of every column of
    // this table related to the same table (Gear and Mesh give "GN,50").
    QStringList key;
    for (int i = 0; i < m_table->GetColumnCount(); ++i) {
        IMxDBColumn* column = m_table->GetColumnById(m_table->GetColumnIdAt(i));
        IMxDBColumn* columnRelation = column ? column->GetRelationColumn() : nullptr;
        if (!columnRelation || columnRelation->GetTable() != related)
            continue;
        const int field = column->GetField();
        AMxFieldRangeEntry* entry = m_owner.GetEntry(field - 1);
        key << (entry ? (max ? entry->GetMax() : entry->GetMin()) : QString());
    }
    IMxDBColumn* result = relation->GetAliasColumn() ? relation->GetAliasColumn() : relation;
    QString text;
    if (related->Lookup(key.join(QLatin1Char(',')), result, text) > 0)
        return text;
    return own;
}

QString MxFieldRangeEntry::GetDisplayText(bool withRestriction)
{
    m_owner.TakeRecordNumbers();
    if (!IsDataTable(m_table))
        return GetRangeText();
    const QString low = RelatedText(false);
    const QString high = RelatedText(true);
    QString text;
    if (low != high)
        text = low + QStringLiteral(" to ") + high;
    else if (!low.isEmpty())
        text = low;
    if (withRestriction && IsRestricted())
        text += QStringLiteral(" (restricted in query)");
    return text;
}

// --- MxFieldRanges -------------------------------------------------------------------

namespace {

// The column's text is the record number's and nothing else's: the
// standard "Rec No" column, shown in a unit that keeps the numbers' order.
bool ShowsRecordNumber(IMxDBColumn* column)
{
    return column && column->GetExpression() == QLatin1String("AutoNumber") && column->GetConversion() > 0;
}

// Whether Text could be the text of a record number, a number above 0,
// written with either decimal separator.
bool CouldShowRecordNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        double value = 0;
        if (TryStrToFloatSep(text, value, separator) && !(value <= 0))
            return true;
    }
    return false;
}

}  // namespace

MxFieldRanges::MxFieldRanges(IMxDBTable* table) : m_table(table)
{
    Reset();
}

AMxFieldRangeEntry* MxFieldRanges::GetEntry(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

void MxFieldRanges::Reset()
{
    m_entries.clear();
    m_lastTexts.clear();
    m_dataset = m_table ? m_table->GetDataset() : nullptr;
    KIVBinaryDataSet* dataset = m_dataset;
    const int count = dataset && dataset->Active() ? dataset->FieldCount() : 0;
    for (int i = 0; i < count; ++i)
        m_entries.push_back(std::make_unique<MxFieldRangeEntry>(*this, m_table, i));
    m_lastTexts.resize(m_entries.size());
    m_slots.Reset(m_table);
    m_recNoField = 0;
    m_lastRecNo = 0;
    m_seen.assign(m_entries.size(), {});
    m_numbers.assign(m_entries.size(), {});
    for (int i = 0; i < count; ++i) {
        const int fieldNo = i + 1;
        const TFieldDef& def = dataset->FieldDef(fieldNo);
        IMxDBColumn* column = m_table->GetColumnByFieldNo(fieldNo);
        // A stored number is shown as its number times the column's
        // conversion: a positive one keeps the order of the numbers.
        const bool number = m_slots.Comparable(fieldNo) && IsNumericFieldType(def.DataType) &&
                            def.DataType != ftBoolean && (!column || column->GetConversion() > 0);
        m_numbers[static_cast<size_t>(i)].on = number;
        m_entries[static_cast<size_t>(i)]->SetNumberTexts(number);
        if (!m_recNoField && ShowsRecordNumber(column))
            m_recNoField = fieldNo;
    }
    // Its text is the record number's, in the order of the numbers.
    if (m_recNoField)
        m_numbers[static_cast<size_t>(m_recNoField - 1)].on = true;
    // A record number the column shows as its unknown value is left out
    // of the range; a number shown for a record is above 0, so an unknown
    // value that is no such number leaves every record number in.
    IMxDBColumn* recNoColumn = m_recNoField ? m_table->GetColumnByFieldNo(m_recNoField) : nullptr;
    m_recNoLater = recNoColumn && !CouldShowRecordNumber(recNoColumn->GetDefaultValue());
    m_recNoPending = {};
    for (MaskEntries& m : m_maskEntries)
        m.known = false;
}

void MxFieldRanges::ForgetValues(int index)
{
    if (index < 0 || index >= GetEntryCount())
        return;
    m_lastTexts[static_cast<size_t>(index)].clear();
    m_seen[static_cast<size_t>(index)].Clear();
    m_numbers[static_cast<size_t>(index)].Forget();
    // The next record's bytes of the field count as new.
    m_slots.Reset(m_table);
    for (MaskEntries& m : m_maskEntries) {
        for (Step& step : m.steps)
            step.known = false;
        m.windowsKnown = false;
    }
    m_lastRecNo = 0;
}

void MxFieldRanges::SeenValues::Clear()
{
    small.Clear();
    wide.clear();
}

bool MxFieldRanges::SeenValues::SeenOrTake(std::string_view bytes, qsizetype limit)
{
    if (bytes.size() > 2 * sizeof(quint64)) {
        if (wide.contains(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))))
            return true;
        if (Size() < limit)
            wide.insert(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return false;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const size_t first = std::min(bytes.size(), sizeof(quint64));
    const quint64 a = PaddedSlotNumber(data, first);
    const quint64 b = bytes.size() > first ? PaddedSlotNumber(data + first, bytes.size() - first) : 0;
    return SeenOrTakeNumbers(a, b, limit);
}

bool MxFieldRanges::SeenValues::SeenOrTakeNumbers(quint64 a, quint64 b, qsizetype limit)
{
    if (Size() >= limit)
        return Seen(a, b);
    return !small.Insert(a, b, TNoValue{}).second;
}

namespace {

// Bit k for each step k from Begin to End (at most 32 steps).
Q_ALWAYS_INLINE quint32 StepBits(size_t begin, size_t end)
{
    return static_cast<quint32>((quint64(1) << end) - (quint64(1) << begin));
}

// A stored number as GetAsFloat reads it (the types IsNumericFieldType
// names).
template <typename T>
Q_ALWAYS_INLINE double StoredNumber(const std::uint8_t* bytes)
{
    return static_cast<double>(qFromLittleEndian<T>(bytes));
}

}  // namespace

double MxFieldRanges::StoredNumberOfForm(StepForm form, const std::uint8_t* bytes)
{
    switch (form) {
    case StepForm::Integer: return StoredNumber<std::int32_t>(bytes);
    case StepForm::Smallint: return StoredNumber<std::int16_t>(bytes);
    case StepForm::Word: return StoredNumber<std::uint16_t>(bytes);
    default: return StoredNumber<double>(bytes);
    }
}

Q_ALWAYS_INLINE bool MxFieldRanges::StepsHold(const MaskEntries& entries, const KIVBinaryDataSet& dataset)
{
    return entries.columns.Holds(dataset, ScopedFixedColumns::Period());
}

void MxFieldRanges::addRecordNumber(const NumberBounds& bounds, KIVBinaryDataSet& dataset, int recNo,
                                    const std::uint8_t* record)
{
    // Pending is known only while record numbers wait (m_recNoLater).
    if (!m_recNoPending.known) {
        addField(m_recNoField - 1, dataset, record);
        return;
    }
    m_lastRecNo = recNo;
    const double number = recNo;
    if (bounds.Within(number))
        return;
    // Pending's Low is at most its High; a walk mostly goes forward.
    if (number > m_recNoPending.high)
        m_recNoPending.high = number;
    else if (number < m_recNoPending.low)
        m_recNoPending.low = number;
}

bool MxFieldRanges::WindowsChanged(const MaskEntries& entries, const std::uint8_t* record)
{
    WindowBytes changed{};
    for (const MaskEntries::Window& window : entries.windows) {
        WindowBytes now;
        std::memcpy(&now, record + window.offset, sizeof now);
        changed |= (now & window.mask) ^ window.last;
    }
    return (changed[0] | changed[1]) != 0;
}

void MxFieldRanges::AddRecord(std::int32_t mask)
{
    KIVBinaryDataSet* dataset = m_dataset;
    if (!dataset)
        return;
    // Taken once: every field's bytes are read from it.
    const std::uint8_t* record = dataset->CurrentRecordBytes();
    // A walk passes the same two masks record after record.
    MaskEntries* found = &m_maskEntries[0];
    if (!found->known || found->mask != mask) {
        found = &m_maskEntries[1];
        if (!found->known || found->mask != mask)
            found = &entriesOf(mask);
    }
    MaskEntries& entries = *found;
    if (!RouteOn(m_routesOff, FastRoute::RangeSteps)) {
        for (const int i : entries.indexes) {
            const QString text = FieldEditText(*m_table, i + 1);
            IMxDBColumn* column = m_table->GetColumnByFieldNo(i + 1);
            if (!text.isEmpty() && !(column && text == column->GetDefaultValue()))
                m_entries[static_cast<size_t>(i)]->Widen(text);
        }
        return;
    }
    if (!record) {
        addFields(entries, *dataset);
        return;
    }
    CountRoute(FastRoute::RangeSteps);
    if (!StepsHold(entries, *dataset))
        makeSteps(entries, *dataset);
    // The record number changes from record to record and needs no bytes.
    if (entries.recordNumber) {
        const int recNo = dataset->RecNo();
        if (recNo != m_lastRecNo)
            addRecordNumber(*entries.recordNumber, *dataset, recNo, record);
    }
    // Within a sample most fields repeat the record before, and most new
    // numbers lie within those taken: both widen nothing.  The windows
    // tell which steps' bytes changed since the record added last; the
    // others hold values taken then, and pass.  The steps of LookAlways
    // are looked at in every record.
    quint32 look = 0;
    if (entries.windowsKnown && entries.watchedRecords <= 0) {
        if (WindowsChanged(entries, record))
            look = TakeWindows(entries, record);
    } else {
        look = LookWithoutKnownWindows(entries, record);
    }
    // Known again once every value of this record was taken.
    entries.windowsKnown = false;
    // A first look at the stored bytes finds the steps that need a closer
    // one; those read through their texts always do.
    quint32 closer = entries.textSteps;
    look &= ~entries.lookAlways;
    if (look != 0)
        closer |= OthersOutside(entries, look, record);
    closer |= ProbesOutside(entries, record);
    while (closer != 0) {
        const int k = std::countr_zero(closer);
        closer &= closer - 1;
        addStep(entries.steps[static_cast<size_t>(k)], *dataset, record);
    }
    entries.windowsKnown = entries.windowsOn;
}

void MxFieldRanges::addFields(const MaskEntries& entries, KIVBinaryDataSet& dataset)
{
    for (const int i : entries.indexes)
        addField(i, dataset, nullptr);
}

template <typename T>
quint32 MxFieldRanges::NumbersOutside(const std::vector<Step>& steps, quint32 look, const std::uint8_t* record)
{
    quint32 outside = 0;
    for (quint32 bits = look; bits != 0; bits &= bits - 1) {
        const auto k = static_cast<unsigned>(std::countr_zero(bits));
        const Step& step = steps[k];
        // Numbers mostly lie within those taken once a walk is under way.
        if (!step.bounds->Within(StoredNumber<T>(record + step.words.offset)))
            outside |= 1U << k;
    }
    return outside;
}

bool MxFieldRanges::BytesSeen(Step& step, const std::uint8_t* record)
{
    quint64 a = 0;
    quint64 b = 0;
    step.words.Read(record, a, b);
    if (step.known && a == step.last[0] && b == step.last[1])
        return true;
    if (!step.seen->Seen(a, b))
        return false;
    step.last[0] = a;
    step.last[1] = b;
    step.known = true;
    return true;
}

quint32 MxFieldRanges::BytesUnseen(std::vector<Step>& steps, quint32 look, const std::uint8_t* record)
{
    quint32 unseen = 0;
    for (quint32 bits = look; bits != 0; bits &= bits - 1) {
        const auto k = static_cast<unsigned>(std::countr_zero(bits));
        if (!BytesSeen(steps[k], record))
            unseen |= 1U << k;
    }
    return unseen;
}

namespace {

// The Count probes from Probe on of numbers stored as T whose value lies
// outside the numbers taken (their bits); Probe is left after them.
template <typename Probe, typename T>
Q_ALWAYS_INLINE quint32 ProbeNumbers(const Probe*& probe, size_t count, const std::uint8_t* record)
{
    quint32 outside = 0;
    for (; count != 0; --count, ++probe) {
        if (!probe->bounds->Within(StoredNumber<T>(record + probe->offset)))
            outside |= probe->bit;
    }
    return outside;
}

}  // namespace

quint32 MxFieldRanges::ProbesOutside(const MaskEntries& entries, const std::uint8_t* record)
{
    using Probe = MaskEntries::Probe;
    const auto& counts = entries.probeCounts;
    const Probe* probe = entries.probes.data();
    quint32 outside = ProbeNumbers<Probe, double>(probe, counts[0], record);
    outside |= ProbeNumbers<Probe, std::int32_t>(probe, counts[1], record);
    outside |= ProbeNumbers<Probe, std::int16_t>(probe, counts[2], record);
    outside |= ProbeNumbers<Probe, std::uint16_t>(probe, counts[3], record);
    for (size_t count = counts[4]; count != 0; --count, ++probe) {
        if (!BytesSeen(*probe->step, record))
            outside |= probe->bit;
    }
    return outside;
}

quint32 MxFieldRanges::OthersOutside(MaskEntries& entries, quint32 look, const std::uint8_t* record)
{
    const std::vector<Step>& steps = entries.steps;
    quint32 outside = NumbersOutside<double>(steps, look & entries.numberSteps[0], record);
    outside |= NumbersOutside<std::int32_t>(steps, look & entries.numberSteps[1], record);
    outside |= NumbersOutside<std::int16_t>(steps, look & entries.numberSteps[2], record);
    outside |= NumbersOutside<std::uint16_t>(steps, look & entries.numberSteps[3], record);
    return outside | BytesUnseen(entries.steps, look & entries.byteSteps, record);
}

void MxFieldRanges::SetLookAlways(MaskEntries& entries, quint32 lookAlways)
{
    // Made aside and taken whole: a step of LookAlways without its probe
    // would be looked at in no record.
    std::vector<MaskEntries::Probe> probes;
    std::array<size_t, 5> counts{};
    const std::array<quint32, 5> forms{entries.numberSteps[0], entries.numberSteps[1], entries.numberSteps[2],
                                       entries.numberSteps[3], entries.byteSteps};
    for (size_t f = 0; f < forms.size(); ++f) {
        for (quint32 bits = forms[f] & lookAlways; bits != 0; bits &= bits - 1) {
            const auto k = static_cast<unsigned>(std::countr_zero(bits));
            Step& step = entries.steps[k];
            MaskEntries::Probe probe;
            probe.offset = step.words.offset;
            probe.bit = 1U << k;
            if (f < entries.numberSteps.size())
                probe.bounds = step.bounds;
            else
                probe.step = &step;
            probes.push_back(probe);
            ++counts[f];
        }
    }
    entries.probes = std::move(probes);
    entries.probeCounts = counts;
    entries.lookAlways = lookAlways;
}

quint32 MxFieldRanges::TakeWindows(MaskEntries& entries, const std::uint8_t* record)
{
    quint32 changed = 0;
    for (MaskEntries::Window& window : entries.windows) {
        WindowBytes now;
        std::memcpy(&now, record + window.offset, sizeof now);
        now &= window.mask;
        const WindowBytes differ = now ^ window.last;
        if ((differ[0] | differ[1]) != 0)
            changed |= window.steps;
        window.last = now;
    }
    return changed;
}

quint32 MxFieldRanges::LookWithoutKnownWindows(MaskEntries& entries, const std::uint8_t* record)
{
    // The windows are read in every record, so that they always hold the
    // record before.
    if (!entries.windowsOn)
        return StepBits(0, entries.steps.size());
    const quint32 changed = TakeWindows(entries, record);
    if (!entries.windowsKnown)
        return StepBits(0, entries.steps.size());
    // A step that changes in most records (a length, a weight, a number)
    // mostly passes nothing: the first runs find such steps and take their
    // bytes out of the windows.
    for (quint32 bits = watchSteps(entries, record); bits != 0; bits &= bits - 1)
        ++entries.changesInRun[static_cast<size_t>(std::countr_zero(bits))];
    const quint32 look = changed | entries.lookAlways;
    if (--entries.watchedRecords % kChangingRun == 0)
        DropChangingWindows(entries);
    return look;
}

quint32 MxFieldRanges::watchSteps(MaskEntries& entries, const std::uint8_t* record)
{
    quint32 changed = 0;
    const size_t count = entries.ends[5];
    for (size_t k = 0; k < count; ++k) {
        const Step& step = entries.steps[k];
        const auto size = static_cast<size_t>(step.words.size);
        const size_t first = std::min(size, sizeof(quint64));
        const std::uint8_t* bytes = record + step.words.offset;
        const quint64 a = PaddedSlotNumber(bytes, first);
        const quint64 b = size > first ? PaddedSlotNumber(bytes + first, size - first) : 0;
        std::array<quint64, 2>& watched = entries.watched[k];
        changed |= a != watched[0] || b != watched[1] ? 1U << k : 0U;
        watched = {a, b};
    }
    return changed;
}

namespace {

constexpr size_t kWindowSize = 16;

// The bytes of a window of 16 at WindowOffset that hold bytes of the
// field of Size bytes at Offset, as the window's mask.
template <typename Bytes>
Bytes WindowBytesOf(size_t windowOffset, size_t offset, size_t size)
{
    static_assert(sizeof(Bytes) == kWindowSize);
    unsigned char bytes[kWindowSize] = {};
    const size_t from = std::max(offset, windowOffset);
    const size_t to = std::min(offset + size, windowOffset + kWindowSize);
    for (size_t at = from; at < to; ++at)
        bytes[at - windowOffset] = 0xFF;
    Bytes mask;
    std::memcpy(&mask, bytes, sizeof mask);
    return mask;
}

}  // namespace

void MxFieldRanges::DropChangingWindows(MaskEntries& entries)
{
    quint32 changing = 0;
    for (size_t k = 0; k < entries.changesInRun.size(); ++k) {
        if (2 * entries.changesInRun[k] >= kChangingRun)
            changing |= 1U << k;
    }
    changing &= ~entries.lookAlways;
    entries.changesInRun.fill(0);
    // Mostly no step changed in most records of the run.
    if (changing == 0)
        return;
    SetLookAlways(entries, entries.lookAlways | changing);
    for (MaskEntries::Window& window : entries.windows) {
        for (quint32 bits = window.steps & changing; bits != 0; bits &= bits - 1) {
            const Step& step = entries.steps[static_cast<size_t>(std::countr_zero(bits))];
            window.mask &=
                ~WindowBytesOf<WindowBytes>(window.offset, step.words.offset, static_cast<size_t>(step.words.size));
        }
        window.steps &= ~changing;
        window.last &= window.mask;
    }
    std::erase_if(entries.windows, [](const MaskEntries::Window& window) { return window.steps == 0; });
}

void MxFieldRanges::addStep(Step& step, KIVBinaryDataSet& dataset, const std::uint8_t* record)
{
    const std::uint8_t* bytes = record + step.words.offset;
    const auto at = static_cast<size_t>(step.index);
    const auto size = static_cast<size_t>(step.words.size);
    switch (step.form) {
    case StepForm::Text:
        addField(step.index, dataset, record);
        return;
    case StepForm::Bytes8:
    case StepForm::Bytes16: {
        quint64 a = 0;
        quint64 b = 0;
        step.words.Read(record, a, b);
        if (step.known && a == step.last[0] && b == step.last[1])
            return;
        step.last[0] = a;
        step.last[1] = b;
        step.known = true;
        if (m_seen[at].SeenOrTakeNumbers(a, b, kSeenLimit))
            return;
        takeText(step.index, FieldEditText(*m_table, step.index + 1), 0);
        return;
    }
    default: {
        const double number = StoredNumberOfForm(step.form, bytes);
        const NumberBounds& bounds = m_numbers[at];
        if (bounds.known && number >= bounds.low && number <= bounds.high)
            return;
        const quint64 now = PaddedSlotNumber(bytes, size);
        if (step.known && now == step.last[0])
            return;
        step.last[0] = now;
        step.known = true;
        if (m_seen[at].SeenOrTakeNumbers(now, 0, kSeenLimit))
            return;
        takeText(step.index, FieldEditText(*m_table, step.index + 1), number);
        return;
    }
    }
}

void MxFieldRanges::addField(int i, KIVBinaryDataSet& dataset, const std::uint8_t* record)
{
    const int fieldNo = i + 1;
    const auto at = static_cast<size_t>(i);
    NumberBounds& bounds = m_numbers[at];
    double number = 0;
    if (m_slots.Comparable(fieldNo)) {
        if (m_slots.Unchanged(fieldNo, record))
            return;
        if (bounds.on) {
            number = dataset.GetAsFloat(fieldNo);
            // Within the numbers taken: its text lies within the texts.
            if (bounds.known && number >= bounds.low && number <= bounds.high)
                return;
        }
        if (m_seen[at].SeenOrTake(m_slots.Bytes(fieldNo), kSeenLimit))
            return;
    } else if (fieldNo == m_recNoField) {
        // A walk asks for the same record more than once; records
        // within the numbers taken widen nothing.
        const int recNo = dataset.RecNo();
        if (recNo == m_lastRecNo)
            return;
        m_lastRecNo = recNo;
        number = recNo;
        if (bounds.known && number >= bounds.low && number <= bounds.high)
            return;
        if (m_recNoLater) {
            // Only the lowest and the highest can show: their texts
            // are made when the range is read or the walk ends.
            if (!m_recNoPending.known) {
                m_recNoPending = {true, true, number, number};
            } else {
                m_recNoPending.low = std::min(m_recNoPending.low, number);
                m_recNoPending.high = std::max(m_recNoPending.high, number);
            }
            return;
        }
    }
    takeText(i, FieldEditText(*m_table, fieldNo), number);
}

MxFieldRanges::MaskEntries& MxFieldRanges::entriesOf(std::int32_t mask)
{
    for (MaskEntries& m : m_maskEntries) {
        if (m.known && m.mask == mask)
            return m;
    }
    MaskEntries& m = m_maskEntries[m_nextMaskEntries];
    m_nextMaskEntries = (m_nextMaskEntries + 1) % m_maskEntries.size();
    m.known = true;
    m.mask = mask;
    m.indexes.clear();
    m.steps.clear();
    m.probes.clear();
    m.probeCounts = {};
    m.columns.Forget();
    m.windowsKnown = false;
    for (int i = 0; i < GetEntryCount() && i + 1 < 32; ++i) {
        if (((static_cast<quint32>(mask) >> (i + 1)) & 1U) != 0)
            m.indexes.push_back(i);
    }
    return m;
}

// The form a stored number of Type and Size is read in; Text for none.
MxFieldRanges::StepForm MxFieldRanges::NumberForm(int type, int size)
{
    switch (type) {
    case ftFloat:
    case ftCurrency: return size == 8 ? StepForm::Double : StepForm::Text;
    case ftInteger: return size == 4 ? StepForm::Integer : StepForm::Text;
    case ftSmallint: return size == 2 ? StepForm::Smallint : StepForm::Text;
    case ftWord: return size == 2 ? StepForm::Word : StepForm::Text;
    default: return StepForm::Text;
    }
}

void MxFieldRanges::makeSteps(MaskEntries& entries, const KIVBinaryDataSet& dataset)
{
    const std::uint64_t period = ScopedFixedColumns::Period();
    // Made again at the next record unless made in full (the probes read
    // the steps that are made anew here).
    entries.columns.Forget();
    entries.probes.clear();
    entries.probeCounts = {};
    // The fields as the slots know them (a field whose layout changed
    // since is read through its text); what a step met last holds while
    // the field keeps its bytes.
    std::vector<Step> before = std::move(entries.steps);
    std::vector<Step> steps;
    bool same = true;
    entries.recordNumber = nullptr;
    for (const int i : entries.indexes) {
        const int fieldNo = i + 1;
        if (fieldNo == m_recNoField && !m_slots.Comparable(fieldNo)) {
            entries.recordNumber = &m_numbers[static_cast<size_t>(i)];
            continue;
        }
        Step step;
        step.index = i;
        if (m_slots.Comparable(fieldNo) && fieldNo <= dataset.FieldCount()) {
            const TFieldDef& def = dataset.FieldDef(fieldNo);
            const bool holds = def.DataSize > 0 && static_cast<size_t>(def.DataSize) == m_slots.Bytes(fieldNo).size() &&
                               static_cast<size_t>(def.Offset) == m_slots.RecordOffset(fieldNo);
            StepForm form = m_numbers[static_cast<size_t>(i)].on ? NumberForm(def.DataType, def.DataSize) : StepForm::Text;
            if (form == StepForm::Text && def.DataSize <= static_cast<int>(2 * sizeof(quint64)))
                form = def.DataSize <= static_cast<int>(sizeof(quint64)) ? StepForm::Bytes8 : StepForm::Bytes16;
            if (holds) {
                step.form = form;
                step.words.size = def.DataSize;
                step.words.offset = static_cast<size_t>(def.Offset);
            }
        }
        const auto old = std::find_if(before.begin(), before.end(), [&step](const Step& o) {
            return o.index == step.index && o.form == step.form && o.words.size == step.words.size &&
                   o.words.offset == step.words.offset;
        });
        if (old != before.end()) {
            step.known = old->known;
            step.last[0] = old->last[0];
            step.last[1] = old->last[1];
        } else {
            same = false;
        }
        steps.push_back(step);
    }
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.form < b.form; });
    for (int f = 0; f < kStepForms; ++f) {
        entries.ends[static_cast<size_t>(f)] = static_cast<size_t>(
            std::partition_point(steps.begin(), steps.end(), [f](const Step& s) { return static_cast<int>(s.form) <= f; }) -
            steps.begin());
    }
    // Windows of 16 bytes over the bytes of the steps read straight from
    // the record, each within the fields' bytes (the record holds at
    // least those); none when the record is shorter.
    const size_t recordEnd = RecordBytesEnd(dataset);
    // Stored bytes read as whole words where the record holds them.
    for (size_t k = entries.ends[3]; k < entries.ends[5]; ++k)
        steps[k].words.Set(steps[k].words.offset, steps[k].words.size, recordEnd);
    // What the first look reads, from vectors that Reset alone makes anew.
    for (Step& step : steps) {
        const auto at = static_cast<size_t>(step.index);
        if (step.form < StepForm::Bytes8)
            step.bounds = &m_numbers[at];
        else if (step.form != StepForm::Text)
            step.seen = &m_seen[at];
    }
    for (size_t f = 0; f < entries.numberSteps.size(); ++f)
        entries.numberSteps[f] = StepBits(f == 0 ? 0 : entries.ends[f - 1], entries.ends[f]);
    entries.byteSteps = StepBits(entries.ends[3], entries.ends[5]);
    entries.textSteps = StepBits(entries.ends[5], steps.size());
    // Each byte with its step (the steps in their final order): a step's
    // bytes may lie in two windows, and it needs a look when either changed.
    std::vector<std::pair<size_t, size_t>> bytes;
    for (size_t k = 0; k < entries.ends[5]; ++k) {
        for (int b = 0; b < steps[k].words.size; ++b)
            bytes.emplace_back(steps[k].words.offset + static_cast<size_t>(b), k);
    }
    std::sort(bytes.begin(), bytes.end());
    std::vector<MaskEntries::Window> windows;
    bool windowsOn = true;
    for (const auto& [at, k] : bytes) {
        const quint32 step = 1U << k;
        if (windows.empty() || at >= windows.back().offset + kWindowSize) {
            if (recordEnd < kWindowSize) {
                windows.clear();
                windowsOn = false;
                break;
            }
            windows.push_back({});
            windows.back().offset = std::min(at, recordEnd - kWindowSize);
        }
        MaskEntries::Window& window = windows.back();
        window.mask |= WindowBytesOf<WindowBytes>(window.offset, at, 1);
        window.steps |= step;
    }
    entries.changesInRun.fill(0);
    entries.watched.assign(entries.ends[5], {});
    entries.watchedRecords = kChangingRun * kWatchedRuns;
    // The same windows over the same steps still know the record added last.
    const bool sameWindows = windows.size() == entries.windows.size() &&
                             std::equal(windows.begin(), windows.end(), entries.windows.begin(),
                                        [](const MaskEntries::Window& a, const MaskEntries::Window& b) {
                                            return a.offset == b.offset &&
                                                   std::memcmp(&a.mask, &b.mask, sizeof a.mask) == 0;
                                        });
    if (sameWindows) {
        for (size_t w = 0; w < windows.size(); ++w)
            windows[w].last = entries.windows[w].last;
    }
    entries.windowsKnown = entries.windowsKnown && sameWindows && same && steps.size() == before.size();
    entries.windowsOn = windowsOn;
    entries.windows = std::move(windows);
    entries.steps = std::move(steps);
    SetLookAlways(entries, entries.textSteps);
    entries.columns.Take(dataset, period);
}

void MxFieldRanges::takeText(int index, const QString& text, double number)
{
    const auto at = static_cast<size_t>(index);
    if (text.isEmpty())
        return;
    if (at < m_lastTexts.size()) {
        if (text == m_lastTexts[at])
            return;
        m_lastTexts[at] = text;
    }
    IMxDBColumn* column = m_table->GetColumnByFieldNo(index + 1);
    if (column && text == column->GetDefaultValue())
        return;
    m_entries[at]->Widen(text);
    NumberBounds& bounds = m_numbers[at];
    if (bounds.on && std::isfinite(number)) {
        bounds.low = bounds.known ? std::min(bounds.low, number) : number;
        bounds.high = bounds.known ? std::max(bounds.high, number) : number;
        bounds.known = true;
    }
}

void MxFieldRanges::TakeRecordNumbers()
{
    if (!m_recNoPending.known)
        return;
    const NumberBounds pending = m_recNoPending;
    m_recNoPending = {};
    KIVBinaryDataSet* dataset = m_table ? m_table->GetDataset() : nullptr;
    if (!dataset || !dataset->Active())
        return;
    const int index = m_recNoField - 1;
    // The record number's text as its column makes it for that record: in
    // direct mode from the cursor alone, else from the record read as the
    // current one.
    auto takeAt = [&](double recNo) {
        const qint64 position = static_cast<qint64>(recNo) - 1;
        QString text;
        if (dataset->DirectMode()) {
            struct RestoreCursor
            {
                KIVBinaryDataSet& dataset;
                qint64 cursor;
                ~RestoreCursor() { dataset.SetDirectCursor(cursor); }
            } restore{*dataset, dataset->DirectCursor()};
            if (position >= dataset->RecordCount())
                return;
            dataset->SetDirectCursor(position);
            text = FieldEditText(*m_table, m_recNoField);
        } else {
            dataset->ReadAsCurrent(position, [&] { text = FieldEditText(*m_table, m_recNoField); });
        }
        takeText(index, text, recNo);
    };
    takeAt(pending.low);
    if (pending.high != pending.low)
        takeAt(pending.high);
}

std::unique_ptr<AMxFieldRanges> CreateFieldRanges(IMxDBTable* table)
{
    return std::make_unique<MxFieldRanges>(table);
}

