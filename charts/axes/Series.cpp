/*
 * Works out what a chart series shows for each point: raw values, stack bases and tops, whiskers,
 * extremes and the points of its trends. GetValue takes the answer of GetDataValue, puts
 * categories in their split places, blanks hidden series and then transforms; DrawnValues gives
 * the same results as whole arrays. Both routes share two stores tied to numbers the chart hands
 * out, a memo of answers and a table of drawn arrays, and start afresh when the number changes.
 * CalcTotalsAndRange must run before values are read that rest on the first index, the category
 * starts or the stacked total. NaN means missing throughout.
 */
#include "charts/axes/Series.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/base/MissingValue.h"

#include "charts/table/AnalysisServices.h"
#include "charts/axes/ChartAxis.h"
#include "charts/axes/ChartSettings.h"
#include "charts/series/MetaSeries.h"
#include "charts/trends/Trend.h"
#include "charts/trends/TrendInstance.h"
#include "core/numerics/Growth.h"
#include "core/numerics/KivMath.h"
#include "core/numerics/Round.h"
#include "core/numerics/Statistics.h"
#include "core/text/DateTime.h"

namespace {


// Varieties of the variables the analysis axes hold, by their kind number.
constexpr int kVarKindIndividuals = 13;
constexpr int kVarKindLength = 15;
// The trend function type of the moving average, which the ELEFAN
// restructure computes its residuals against.
constexpr int kMovingAverageType = 9;

// Null when there is no meta-series or its axis is of another class. Callers take null as an axis
// without settings: no stacking, no percentage, no log and no Y limits.
MxChartAxis* MetaAxis(const AMxMetaSeries* meta)
{
    return meta ? dynamic_cast<MxChartAxis*>(meta->GetAxis()) : nullptr;
}

// A negative index asks for the first series in the list, any other for the series that carries
// that same index. Null when nothing matches, and also when the first series is not an MxSeries,
// since the search does not go on to the second.
MxSeries* FirstOrSameIndex(const AMxMetaSeries* meta, int seriesIndex)
{
    if (!meta)
        return nullptr;
    const QList<AMxSeries*> list = meta->GetSeriesList();
    if (seriesIndex < 0)
        return list.isEmpty() ? nullptr : dynamic_cast<MxSeries*>(list.first());
    for (AMxSeries* s : list)
        if (auto* series = dynamic_cast<MxSeries*>(s); series && series->GetSeriesIndex() == seriesIndex)
            return series;
    return nullptr;
}

}  // namespace

MxSeries::MxSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex)
    : AMxSeries(owner), m_axis(axis), m_metaSeries(metaSeries), m_seriesIndex(seriesIndex)
{
    // NaN marks both extremes as not yet calculated, so the first GetMinValue or GetMaxValue works
    // them out.
    ResetMinMax();
}

// --- drawn values ---------------------------------------------------------------
//
// A drawing reads the same few values of every point in several passes, and
// each category position once for every meta-series.  While the chart's
// drawn-values bracket is open they are worked out once, kind by kind over
// all points, into arrays: each array element is exactly what GetValue gives
// (the sweep takes GetValue's own steps, asking the subclass' GetDataValue
// for every point), and untransformed values already kept answer GetValue at
// once, so the sweep of a plotted value or of a stacked top reads its base
// and raw values from their arrays.  A kind the subclass leaves to the base
// (GivesKindAsBase) is worked out straight over the arrays it is made of.

namespace {

// The kinds of values a point keeps arrays of (Raw up to IntervalEnd).
constexpr int kDrawnKinds = SeriesValue::IntervalEnd + 1;

// GetValue keeps no infinite value.
double Finite(double v)
{
    // With infinities turned into NaN, every reader of the arrays can test for a missing value
    // with isnan alone.
    return std::isfinite(v) ? v : kNaN;
}

// A category's width and start for a meta-series in split place Slot of
// Count, with the gap G (a fraction of the category) left free around the
// slots; W is the whole category's width.
double PlacedWidth(double v, double g, int count)
{
    // Dividing by one changes no bit: a category without split places
    // (the usual one) is spared the division.
    return count == 1 ? (1 - g) * v : (1 - g) * v / count;
}

// For a category that starts at 3 and is 1 wide, with a gap of 0.2 and two places, slot 0 starts
// at 3 + 0.1 = 3.1 and slot 1 at 3 + (0.1 + 0.5 * 0.8) = 3.5. Each place is 0.4 wide, so they
// touch each other and half the gap stays free on either side.
double PlacedStart(double v, double g, int slot, int count, double w)
{
    const double share = count == 1 ? static_cast<double>(slot) : static_cast<double>(slot) / count;
    return v + (g / 2 + share * (1 - g)) * w;
}

}  // namespace

// The arrays for one meta-series and one series index, one array per kind. The index belongs to
// the key because a category series in a multiple-Y plot changes its index while the table stays
// open, and its values may differ with it.
struct MxSeries::DrawnEntry
{
    // The meta-series that read these values: the one asked for on a data
    // series; on a category series all those at the same split place.
    std::vector<const AMxMetaSeries*> metas;
    // A category series' values for a meta-series depend on it only through
    // the gap and the split place.
    bool placed = false;
    double gap = 0;
    int slot = 0;
    int splitCount = 0;
    int seriesIndex = 0;
    // An empty array means that the kind has not been asked for yet. An array can be longer than
    // the number of points a later caller asks for, so readers go by their own count and not by
    // its size.
    std::array<std::vector<double>, kDrawnKinds> plain;
    std::array<std::vector<double>, kDrawnKinds> transformed;
    // The transform leaves the kind's values as they are: the plain
    // array answers for it.
    std::array<bool, kDrawnKinds> untransformed{};
};

// Holds for one drawn generation of the chart. The number is kept beside the chart so that a table
// left over from a closed bracket can be told from a current one.
struct MxSeries::DrawnTable
{
    const AMxChartSettings* chart = nullptr;
    quint64 generation = 0;
    // Entries live on the heap so that references to them, and the last pointer below, stay good
    // when the list grows. Working out one array can add an entry for another meta-series while
    // the first entry is still in use.
    std::vector<std::unique_ptr<DrawnEntry>> entries;
    // The entry of the last question: the passes ask for one meta-series
    // point after point.
    const AMxMetaSeries* lastMeta = nullptr;
    DrawnEntry* last = nullptr;

    // Once the bracket closes the chart answers 0, which never equals a stored generation, because
    // a table is made only for a number other than 0.
    bool IsCurrent() const { return chart && chart->GetDrawnGeneration() == generation; }
    // The meta-series may be null: a category series asked for its whole categories keeps an entry
    // under null like any other.
    DrawnEntry* Find(const AMxMetaSeries* meta, int seriesIndex)
    {
        if (last && lastMeta == meta && last->seriesIndex == seriesIndex)
            return last;
        for (const auto& entry : entries)
            if (entry->seriesIndex == seriesIndex
                && std::find(entry->metas.begin(), entry->metas.end(), meta) != entry->metas.end()) {
                lastMeta = meta;
                last = entry.get();
                return last;
            }
        return nullptr;
    }
};

// Defined here because DrawnTable is complete only in this source, and the owning pointer to it
// needs the full type to delete it.
MxSeries::~MxSeries() = default;

// The base of a plain category is its index plus this first index, so arrays swept with the old
// one would put the categories in the wrong place.
void MxSeries::SetFirstIndex(int index)
{
    m_firstIndex = index;
    ReleaseDrawn();
}

void MxSeries::DropDrawnValues() const
{
    ReleaseDrawn();
}

// Ends the table but keeps the memory of its arrays for the next one. Pointers that DrawnValues
// gave out earlier are invalid after this call.
void MxSeries::ReleaseDrawn() const
{
    if (!m_drawn)
        return;
    for (const auto& entry : m_drawn->entries) {
        for (std::vector<double>& array : entry->plain)
            KeepSpare(std::move(array));
        for (std::vector<double>& array : entry->transformed)
            KeepSpare(std::move(array));
    }
    m_drawn.reset();
}

void MxSeries::KeepSpare(std::vector<double>&& array) const
{
    // An array that never had memory would only lengthen the list that SpareArray searches.
    if (array.capacity() == 0)
        return;
    // Every taker writes each element it asks for: the old values stay, so
    // that the array taken back for as many points sets none to zero first.
    m_spareArrays.push_back(std::move(array));
}

std::vector<double> MxSeries::SpareArray(int count) const
{
    // A negative count is taken as 0, so the conversion to an unsigned size cannot turn it into a
    // huge one.
    const auto size = static_cast<std::size_t>(std::max(count, 0));
    // The last spare large enough; else the last of all, grown.
    auto found = std::find_if(m_spareArrays.rbegin(), m_spareArrays.rend(),
                              [&](const std::vector<double>& array) { return array.capacity() >= size; });
    if (found == m_spareArrays.rend() && !m_spareArrays.empty())
        found = m_spareArrays.rbegin();
    std::vector<double> array;
    if (found != m_spareArrays.rend()) {
        array = std::move(*found);
        // The search ran backwards, and the base of the next reverse iterator is the forward
        // iterator to the same element, which erase needs.
        m_spareArrays.erase(std::next(found).base());
    }
    array.resize(size);
#ifndef NDEBUG
    // The old values stay for speed; the checked builds hand out NaN, so a
    // taker that leaves an element unwritten reads apart from the plain route
    // in the kept-values tests instead of passing on a stale value.
    std::fill(array.begin(), array.end(), kNaN);
#endif
    return array;
}

// Needs m_drawn to be set, which GetValue checks first. Null means "not kept": unknown
// meta-series, kind or index out of range, or a closed bracket. GetValue then works the value out.
// An array is stored only when it is complete, so a value asked for during its own sweep also
// takes that way and never reads a half-filled array.
const double* MxSeries::KeptValue(int index, int kind, const AMxMetaSeries* meta) const
{
    DrawnTable& table = *m_drawn;
    const DrawnEntry* entry = table.Find(meta, m_seriesIndex);
    if (!entry || kind < 0 || kind >= kDrawnKinds || index < 0 || !table.IsCurrent())
        return nullptr;
    const std::vector<double>& values = entry->plain[static_cast<std::size_t>(kind)];
    return static_cast<std::size_t>(index) < values.size() ? &values[static_cast<std::size_t>(index)] : nullptr;
}

// Finds or makes the entry for a meta-series under the present series index. On a category series,
// meta-series with the same gap and the same split place share one entry, because nothing else of
// theirs enters the placed values.
MxSeries::DrawnEntry& MxSeries::DrawnEntryFor(DrawnTable& table, AMxMetaSeries* meta) const
{
    if (DrawnEntry* entry = table.Find(meta, m_seriesIndex))
        return *entry;
    auto entry = std::make_unique<DrawnEntry>();
    entry->seriesIndex = m_seriesIndex;
    entry->metas.push_back(meta);
    if (IsCategorySeries() && meta) {
        entry->placed = true;
        // The two gaps are percentages and are added before the division: 20 and 10 give 0.3.
        // GetValue and PlainDrawnValues use the same sum, and the three have to agree for the
        // arrays to match the single values.
        entry->gap = (meta->GetGapWidth() + (m_axis ? m_axis->GetGap() : 0)) / 100.0;
        entry->splitCount = GetSplitCount(meta);
        entry->slot = GetSplitSlot(meta);
        // With splitting off on the axis each meta-series has place 0 of 1, so those with equal
        // gaps all join one entry and the categories are swept once. The entry just made is then
        // dropped.
        for (const auto& other : table.entries)
            if (other->placed && other->seriesIndex == entry->seriesIndex && other->gap == entry->gap
                && other->slot == entry->slot && other->splitCount == entry->splitCount) {
                other->metas.push_back(meta);
                return *other;
            }
    }
    table.entries.push_back(std::move(entry));
    return *table.entries.back();
}

// Gives an array of at least count untransformed values, working it out on the first request. It
// sweeps the kinds this one rests on, tries to derive the array from them, and otherwise asks
// GetDataValues and repeats GetValue's steps. The reference points into the entry, so it lasts as
// long as the table.
const std::vector<double>& MxSeries::PlainDrawnValues(DrawnEntry& entry, int kind, AMxMetaSeries* meta,
                                                       int count) const
{
    std::vector<double>& kept = entry.plain[static_cast<std::size_t>(kind)];
    if (static_cast<int>(kept.size()) >= count)
        return kept;
    // The values a kind is made of are swept first; GetValue then finds
    // them kept.
    switch (kind) {
    // The start of a placed category needs the width of the whole category, which is kept under a
    // null meta-series; a data series needs the tops of the series it stands on.
    case SeriesValue::Base:
        if (IsCategorySeries()) {
            if (meta)
                DrawnValues(SeriesValue::Raw, nullptr, false, count);
        } else if (MxSeries* neighbour = StackNeighbour()) {
            neighbour->DrawnValues(SeriesValue::Top, neighbour->GetMetaSeries(), false, count);
        }
        break;
    // Both are the base plus the raw value or a share of it, so these two arrays come first. For
    // the base of a stacked series the request passes on to the neighbour's tops, and so down the
    // stack.
    case SeriesValue::Top:
    case SeriesValue::Plotted:
        PlainDrawnValues(entry, SeriesValue::Raw, meta, count);
        PlainDrawnValues(entry, SeriesValue::Base, meta, count);
        break;
    // Both standard errors are taken from the upper standard deviation and the count, as in
    // GetDataValue.
    case SeriesValue::SELow:
    case SeriesValue::SEHigh:
        PlainDrawnValues(entry, SeriesValue::Count, meta, count);
        PlainDrawnValues(entry, SeriesValue::SDHigh, meta, count);
        break;
    case SeriesValue::CILow:
    case SeriesValue::CIHigh:
        PlainDrawnValues(entry, SeriesValue::Count, meta, count);
        PlainDrawnValues(entry, SeriesValue::SEHigh, meta, count);
        break;
    default:
        break;
    }
    // The array taken from the spares goes back to them when the kind cannot be derived; on
    // success the old, shorter array takes its place there. No memory is lost on either path.
    if (std::vector<double> derived = SpareArray(count); DerivedDrawnValues(entry, kind, count, derived)) {
        KeepSpare(std::move(kept));
        kept = std::move(derived);
        return kept;
    } else {
        KeepSpare(std::move(derived));
    }
    // GetValue's own steps, with what they ask of the series, its
    // meta-series and axes answered once for all points.
    const bool placed = IsCategorySeries() && meta && (kind == SeriesValue::Raw || kind == SeriesValue::Base);
    // Placing applies to the raw value and the base only, since the other kinds of a category,
    // such as its top and its centre, are built from these two and are placed through them.
    const double g = placed ? (meta->GetGapWidth() + (m_axis ? m_axis->GetGap() : 0)) / 100.0 : 0;
    const int splitCount = placed ? GetSplitCount(meta) : 0;
    const int slot = placed && kind == SeriesValue::Base && splitCount > 0 ? GetSplitSlot(meta) : 0;
    // Null widths do not stop the sweep: the loop below then asks GetValue for each width.
    const std::vector<double>* widths = placed && kind == SeriesValue::Base && splitCount > 0
                                            ? DrawnValues(SeriesValue::Raw, nullptr, false, count)
                                            : nullptr;
    const bool hidden = !IsCategorySeries() && kind == SeriesValue::Raw && !IsShown();
    std::vector<double> values = SpareArray(count);
    double* out = values.data();
    // The subclass' answers arrive here as they are. Infinite values, split places and hidden
    // series are dealt with in the branches that follow, in the order GetValue uses.
    GetDataValues(kind, meta, count, out);
    if (hidden) {
        // GetValue still asks the subclass, but keeps none of its answers.
        std::fill_n(out, count, kNaN);
    } else if (placed && splitCount > 0) {
        for (int i = 0; i < count; ++i) {
            double v = out[i];
            if (!std::isfinite(v))
                v = kNaN;
            if (kind == SeriesValue::Raw)
                v = PlacedWidth(v, g, splitCount);
            else
                v = PlacedStart(v, g, slot, splitCount,
                                widths ? (*widths)[static_cast<std::size_t>(i)]
                                       : GetValue(i, SeriesValue::Raw, nullptr, false));
            out[i] = v;
        }
    } else {
        for (int i = 0; i < count; ++i)
            out[i] = std::isfinite(out[i]) ? out[i] : kNaN;
    }
    // The finished array is stored as the last step. Until then lookups of this kind find the old
    // array or none.
    KeepSpare(std::move(kept));
    kept = std::move(values);
    return kept;
}

// Fills values from arrays already in the entry, without asking for single points. It gives false
// when the kind is not a derived one, when the subclass answers it in its own way, or when an
// array it needs is too short. What values holds is then of no use, and the caller sweeps point by
// point.
bool MxSeries::DerivedDrawnValues(const DrawnEntry& entry, int kind, int count, std::vector<double>& values) const
{
    const bool derived = kind == SeriesValue::Plotted || (kind == SeriesValue::Base && !IsCategorySeries())
                         || (kind >= SeriesValue::SELow && kind <= SeriesValue::SEHigh)
                         || (kind >= SeriesValue::CILow && kind <= SeriesValue::CIHigh);
    if (!derived || !GivesKindAsBase(kind))
        return false;
    const auto size = static_cast<std::size_t>(count);
    // Null for an array with fewer than count values, so a shorter sweep from an earlier request
    // is not read past its end.
    const auto kept = [&](int of) {
        const std::vector<double>& array = entry.plain[static_cast<std::size_t>(of)];
        return array.size() >= size ? array.data() : nullptr;
    };
    values.resize(size);
    switch (kind) {
    case SeriesValue::Base:
        // The stacked neighbour's tops, or 0 at the bottom of a stack.
        if (MxSeries* neighbour = StackNeighbour()) {
            // The tops are taken untransformed. Percentage, log and scale are applied later to the
            // finished sum, not to each layer of the stack.
            const std::vector<double>* tops =
                neighbour->DrawnValues(SeriesValue::Top, neighbour->GetMetaSeries(), false, count);
            if (!tops || tops->size() < size)
                return false;
            std::copy_n(tops->begin(), size, values.begin());
        } else {
            std::fill(values.begin(), values.end(), 0.0);
        }
        break;
    case SeriesValue::Plotted: {
        const double* bases = kept(SeriesValue::Base);
        const double* widths = kept(SeriesValue::Raw);
        if (!bases || !widths)
            return false;
        // The share is the same for all points, so it is asked once: 1 gives base plus value for
        // data, 0.5 the middle of a category.
        const double h = CentreShare();
        for (std::size_t i = 0; i < size; ++i)
            values[i] = Finite(std::isnan(bases[i]) || std::isnan(widths[i]) ? kNaN : bases[i] + widths[i] * h);
        break;
    }
    case SeriesValue::SELow:
    case SeriesValue::SEHigh: {
        // Both whiskers are the one standard error.
        const int other = kind == SeriesValue::SELow ? SeriesValue::SEHigh : SeriesValue::SELow;
        // Copying the other whisker is right only if the subclass leaves that one to the base too;
        // otherwise the kept array holds its own answer and the error is worked out anew.
        if (const double* same = kept(other); same && GivesKindAsBase(other)) {
            std::copy_n(same, size, values.begin());
            break;
        }
        const double* ns = kept(SeriesValue::Count);
        const double* sds = kept(SeriesValue::SDHigh);
        if (!ns || !sds)
            return false;
        // A missing count is read as 0 and falls under the limit of two observations, so it gives
        // NaN just like a count of 1.
        for (std::size_t i = 0; i < size; ++i) {
            const std::int64_t n = std::isnan(ns[i]) ? 0 : Round(ns[i]);
            values[i] = n < 2 ? kNaN : Finite(StandardError(static_cast<double>(n), sds[i]));
        }
        break;
    }
    // Only the two confidence kinds can come here, since the test at the top turns the other kinds
    // away. Both use the upper standard error and give one half-width for either side.
    default: {
        const double* ns = kept(SeriesValue::Count);
        const double* ses = kept(SeriesValue::SEHigh);
        if (!ns || !ses)
            return false;
        for (std::size_t i = 0; i < size; ++i) {
            const std::int64_t n = std::isnan(ns[i]) ? 0 : Round(ns[i]);
            values[i] = n < 2 || std::isnan(ses[i]) ? kNaN
                                                    : Finite(ConfidenceHalfWidth95(ses[i], static_cast<double>(n)));
        }
        break;
    }
    }
    // The arrays read above and the neighbour's tops hold finite values or
    // NaN already.
    return true;
}

// The array form of GetValue for one kind, over count points. Null means that no table can be
// used, and every caller needs GetValue as its other route. The pointer lasts until the table is
// released, which a new generation, a new first index or CalcTotalsAndRange does.
const std::vector<double>* MxSeries::DrawnValues(int kind, AMxMetaSeries* meta, bool transform, int count) const
{
    AMxChartSettings* chart = GetChart();
    const quint64 generation = chart ? chart->GetDrawnGeneration() : 0;
    // While a whisker's log is taken the log is off: such values are not
    // those of the drawing.
    if (generation == 0 || kind < 0 || kind >= kDrawnKinds || count < 0 || (transform && !m_logEnabled))
        return nullptr;
    // A table of an earlier generation is released whole, because stacks, limits or data may have
    // changed between two brackets.
    if (!m_drawn || m_drawn->generation != generation) {
        ReleaseDrawn();
        m_drawn = std::make_unique<DrawnTable>();
        m_drawn->chart = chart;
        m_drawn->generation = generation;
    }
    DrawnEntry& entry = DrawnEntryFor(*m_drawn, meta);
    const std::vector<double>& plain = PlainDrawnValues(entry, kind, meta, count);
    // Kinds below 1 and from 14 to 17 are never transformed, so the plain array answers.
    // TransformAll and TransformValue make the same test, and the three have to stay alike.
    if (!transform || kind < 1 || (kind > 13 && kind < 18))
        return &plain;
    const auto at = static_cast<std::size_t>(kind);
    std::vector<double>& kept = entry.transformed[at];
    // The flag remembers that the transform changes nothing for this kind, so the question is not
    // asked again and no copy of the plain array is made.
    if (!entry.untransformed[at] && static_cast<int>(kept.size()) < count) {
        std::vector<double> values = SpareArray(count);
        if (TransformAll(kind, plain, count, values)) {
            KeepSpare(std::move(kept));
            kept = std::move(values);
        } else {
            KeepSpare(std::move(values));
            entry.untransformed[at] = true;
        }
    }
    return entry.untransformed[at] ? &plain : &kept;
}

// Transforms a whole array with the settings read once. False means that no age, percentage, log
// or scale applies, and values is left alone. The steps and their order are those of
// TransformValue, because both must give the same number for a point.
bool MxSeries::TransformAll(int kind, const std::vector<double>& plain, int count, std::vector<double>& values) const
{
    if (kind < 1 || (kind > 13 && kind < 18))
        return false;
    AMxChartSettings* chart = GetChart();
    IMxChartAnalysis* analysis = chart ? chart->GetChartAnalysis() : nullptr;
    // Ages and the whiskers' logs depend on the point: TransformValue
    // answers those point by point.
    const bool byPoint = chart && chart->GetConvertToAge() && analysis && analysis->HasGrowthParameters();
    MxChartAxis* metaAxis = OwnMetaAxis();
    const bool percentage =
        ((metaAxis && metaAxis->GetPercentage()) || (m_axis && m_axis->GetPercentage())) && m_stackedTotal > 0;
    // A category series follows the log setting of its own axis, a data series that of the axis
    // its meta-series is on.
    MxChartAxis* logAxis = IsCategorySeries() ? m_axis : metaAxis;
    const bool log = m_logEnabled && logAxis && logAxis->GetLogTransform();
    // The kinds between NeighbourRight and 18 are lengths hanging on the plotted value, so their
    // log depends on that point's value and cannot be taken from the array alone.
    const bool whisker = log && kind > SeriesValue::NeighbourRight && kind < 18;
    const bool log10 = chart && chart->GetLog10();
    const bool scaled = m_metaSeries && m_metaSeries->GetApplyScale();
    const double factor = scaled ? m_metaSeries->GetScaleFactor() : 1;
    if (!byPoint && !percentage && !log && !scaled)
        return false;
    // Only a kind the chart transforms is copied.
    values.assign(plain.begin(), plain.begin() + count);
    for (int i = 0; i < count; ++i) {
        double& v = values[static_cast<std::size_t>(i)];
        if (std::isnan(v))
            continue;
        if (byPoint || whisker) {
            v = TransformValue(i, kind, true, v);
            continue;
        }
        // The order matters. With a stacked total of 200 and a scale factor of 2, a value of 50
        // becomes 25 percent and then 50; a log, if set, is taken of the 25 before the factor is
        // applied. A value of 0 skips the log and stays 0, while a negative one becomes NaN.
        if (percentage)
            v = v / m_stackedTotal * 100;
        if (log && v != 0)
            v = v > 0 ? SafeLn(log10, v) : kNaN;
        if (scaled)
            v *= factor;
    }
    return true;
}

// Null without an axis or when the chart is of another kind. The memo and the drawn table then
// stay unused and each value is worked out directly.
AMxChartSettings* MxSeries::GetChart() const
{
    return m_axis ? m_axis->GetChartSettings() : nullptr;
}

// Null outside a cache bracket, where nothing may be kept. When the generation has changed the
// whole memo is emptied before it is handed out, so an answer from an earlier bracket cannot come
// back.
MxSeries::DrawingMemo* MxSeries::Memo() const
{
    AMxChartSettings* chart = GetChart();
    const quint64 generation = chart ? chart->GetCacheGeneration() : 0;
    if (generation == 0)
        return nullptr;
    if (m_memo.generation != generation) {
        m_memo = DrawingMemo();
        m_memo.generation = generation;
    }
    return &m_memo;
}

MxChartAxis* MxSeries::OwnMetaAxis() const
{
    DrawingMemo* memo = Memo();
    if (!memo)
        return MetaAxis(m_metaSeries);
    // Null is a valid answer for the axis, so a flag of its own says whether the question has been
    // asked.
    if (!memo->metaAxisKnown) {
        memo->metaAxis = MetaAxis(m_metaSeries);
        memo->metaAxisKnown = true;
    }
    return memo->metaAxis;
}

// A series without a meta-series counts as not shown, so code that runs after a true answer may
// use m_metaSeries without a test. A caption of "NA" hides the series as well.
bool MxSeries::IsShownUncached() const
{
    return m_metaSeries && m_metaSeries->GetShowSeries() && m_metaSeries->GetCaption() != QLatin1String("NA");
}

bool MxSeries::IsShown() const
{
    DrawingMemo* memo = Memo();
    if (!memo)
        return IsShownUncached();
    // Three states: below 0 not asked yet, 0 hidden, 1 shown.
    if (memo->shown < 0)
        memo->shown = IsShownUncached() ? 1 : 0;
    return memo->shown == 1;
}

void MxSeries::ResetMinMax()
{
    m_minValue = kNaN;
    m_maxValue = kNaN;
}

bool MxSeries::IsMultipleYCategorySeries() const
{
    AMxChartSettings* chart = GetChart();
    return chart && chart->GetPlotType() == PlotType::ScatterMultipleY && m_axis
           && m_axis->GetCategoryMxSeries() == this;
}

// Calculated on the first request and kept until ResetMinMax. A series without points gives 0. One
// whose points are all missing gives NaN, which is also the mark for "not calculated", so it is
// searched again on each request.
double MxSeries::GetMinValue()
{
    if (std::isnan(m_minValue))
        m_minValue = IsMultipleYCategorySeries() ? CalcMultipleYMinMax(false) : CalcMinMax(false);
    return m_minValue;
}

double MxSeries::GetMaxValue()
{
    if (std::isnan(m_maxValue))
        m_maxValue = IsMultipleYCategorySeries() ? CalcMultipleYMinMax(true) : CalcMinMax(true);
    return m_maxValue;
}

// --- split slots --------------------------------------------------------------

bool MxSeries::TakesSplitSlot(const AMxMetaSeries* meta, const AMxMetaSeries* other)
{
    // Asks whether the first meta-series needs a place in the category it shares with the other.
    // The other one gives only its direction; what is shown comes from the first alone. A null
    // argument yields a null axis and ends here.
    const MxChartAxis* axis = MetaAxis(meta);
    const MxChartAxis* otherAxis = MetaAxis(other);
    if (!axis || !otherAxis || axis->GetDirection() != otherAxis->GetDirection() || !meta->GetShowSeries())
        return false;
    // Bars, whiskers and sample sizes take up room and need a place. A meta-series that shows none
    // of them, such as a plain line, takes none.
    return meta->GetBarPlot() || meta->GetShowSEInterval() || meta->GetShowSDInterval() || meta->GetShowCI()
           || meta->GetShowSampleSize();
}

namespace {

// The meta-series of Y axes 0 and 2 that share the split category with
// Meta, in that order.
QList<const AMxMetaSeries*> SplitNeighbours(const AMxChartSettings* chart, const AMxMetaSeries* meta)
{
    QList<const AMxMetaSeries*> list;
    if (!chart)
        return list;
    // This order numbers the places: those of the first Y axis come first, then those of the
    // second, each in the order of its axis' list.
    for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY})
        if (AMxChartAxis* axis = chart->GetAxis(index))
            for (AMxMetaSeries* other : axis->GetSeriesList())
                if (MxSeries::TakesSplitSlot(other, meta))
                    list << other;
    return list;
}

}  // namespace

// Looks up the place of a meta-series and works it out once per cache generation. The reference
// points into a list that grows with the next unknown meta-series, so callers read the field they
// need at once.
const MxSeries::SplitPlace& MxSeries::SplitPlaceOf(DrawingMemo& memo, const AMxMetaSeries* meta) const
{
    for (const SplitPlace& place : memo.splits)
        if (place.meta == meta)
            return place;
    const QList<const AMxMetaSeries*> neighbours = SplitNeighbours(GetChart(), meta);
    // A meta-series that takes no place itself is not found in the list. Its index of -1 becomes
    // slot 0, so it is drawn at the first place.
    memo.splits.push_back({meta, std::max(0, static_cast<int>(neighbours.indexOf(meta))),
                           static_cast<int>(neighbours.size())});
    return memo.splits.back();
}

// 1 when the axis does not split its categories. With splitting on it can be 0, when no
// meta-series needs a place, and callers leave width and start unplaced in that case.
int MxSeries::GetSplitCount(const AMxMetaSeries* meta) const
{
    if (!m_axis || !m_axis->GetSplitSeries())
        return 1;
    if (DrawingMemo* memo = Memo())
        return SplitPlaceOf(*memo, meta).count;
    return static_cast<int>(SplitNeighbours(GetChart(), meta).size());
}

int MxSeries::GetSplitSlot(const AMxMetaSeries* meta) const
{
    if (!m_axis || !m_axis->GetSplitSeries())
        return 0;
    if (DrawingMemo* memo = Memo())
        return SplitPlaceOf(*memo, meta).slot;
    return std::max(0, static_cast<int>(SplitNeighbours(GetChart(), meta).indexOf(meta)));
}

template <class Predicate>
bool MxSeries::AnyMetaSeriesShows(Predicate shows) const
{
    // A data series answers for its own meta-series. A category series has none and asks those of
    // all three axes, since a whisker on any of them can matter to it.
    if (m_metaSeries)
        return shows(m_metaSeries);
    AMxChartSettings* chart = GetChart();
    if (!chart)
        return false;
    for (int index = 0; index < 3; ++index)
        if (AMxChartAxis* axis = chart->GetAxis(index))
            for (AMxMetaSeries* meta : axis->GetSeriesList())
                if (shows(meta))
                    return true;
    return false;
}

bool MxSeries::ShowsSE() const
{
    return AnyMetaSeriesShows([](const AMxMetaSeries* m) { return m->GetShowSEInterval(); });
}

bool MxSeries::ShowsSD() const
{
    return AnyMetaSeriesShows([](const AMxMetaSeries* m) { return m->GetShowSDInterval(); });
}

bool MxSeries::ShowsCI() const
{
    // A confidence band needs the same half-widths as the whiskers, so it counts even when the
    // whiskers are off.
    return AnyMetaSeriesShows([](const AMxMetaSeries* m) { return m->GetShowCI() || m->GetShowCIBand(); });
}

// --- values -------------------------------------------------------------------

MxSeries* MxSeries::StackNeighbour() const
{
    DrawingMemo* memo = Memo();
    if (!memo)
        return FindStackNeighbour();
    // No neighbour is the usual answer at the bottom of a stack, so the flag and not the pointer
    // tells whether it is known.
    if (!memo->neighbourKnown) {
        memo->neighbour = FindStackNeighbour();
        memo->neighbourKnown = true;
    }
    return memo->neighbour;
}

// Finds the series this one stands on: the one with the same series index in the meta-series next
// to its own. Null when the axis does not stack, at the bottom of the stack, or when that
// meta-series has no such series; the base is then 0.
MxSeries* MxSeries::FindStackNeighbour() const
{
    MxChartAxis* axis = OwnMetaAxis();
    if (!axis || !axis->GetStackSeries())
        return nullptr;
    const QList<AMxMetaSeries*> list = axis->GetSeriesList();
    const int f = static_cast<int>(list.indexOf(m_metaSeries));
    if (f < 0)
        return nullptr;
    // With the list A, B, C, series A stands on B and B on C, so C is at the bottom. Reversed, C
    // stands on B and B on A.
    const int neighbour = axis->GetReverseStack() ? f - 1 : f + 1;
    if (neighbour < 0 || neighbour >= list.size())
        return nullptr;
    return FirstOrSameIndex(list.at(neighbour), m_seriesIndex);
}

// Gives the bare answers of GetDataValue, without the clean-up, placing and hiding that GetValue
// adds. The buffer must have room for count values.
void MxSeries::GetDataValues(int kind, AMxMetaSeries* meta, int count, double* out) const
{
    for (int i = 0; i < count; ++i)
        out[i] = GetDataValue(i, kind, meta);
}

// The base answer for each kind, before split places, hiding and transforms. Raw data, standard
// deviations, counts and interval ends are 0 here, so a subclass with a table has to supply them;
// bases, tops, centres, edges and errors are built from other kinds through GetValue and so pick
// up the subclass' answers.
double MxSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    switch (kind) {
    case SeriesValue::Raw:
        if (IsCategorySeries())
            return m_axis ? FixedPointToFloat(m_axis->GetIntervalStep(), m_axis->GetIntervalPower()) : kNaN;
        return 0;
    case SeriesValue::Base:
        if (IsCategorySeries()) {
            if (!m_axis || m_axis->IsContinuous())
                return 0;
            // Scaled categories start where the widths before them end. The starts are filled by
            // CalcTotalsAndRange, and an index outside them is missing.
            if (m_axis->GetScaleCategories())
                return index >= 0 && index < static_cast<int>(m_categoryStarts.size())
                           ? m_categoryStarts[static_cast<std::size_t>(index)]
                           : kNaN;
            // With a first index of 3, the point with index 2 stands at 5.
            return index + m_firstIndex;
        }
        // Asks the neighbour for its own meta-series and without a transform, so the layers of a
        // stack add up in plain data units.
        if (MxSeries* neighbour = StackNeighbour())
            return neighbour->GetValue(index, SeriesValue::Top, neighbour->GetMetaSeries(), false);
        return 0;
    case SeriesValue::Top: {
        // A stack's top is its neighbour's top plus the value, the
        // neighbour's the next one's, and so on down the stack: within a
        // drawing each is worked out once.
        DrawingMemo* memo = !IsCategorySeries() && meta == m_metaSeries && index >= 0 ? Memo() : nullptr;
        if (memo) {
            const auto at = static_cast<std::size_t>(index);
            if (at < memo->topKnown.size() && memo->topKnown[at])
                return memo->tops[at];
            // The lists grow to the full number of points at once, so a pass over the series does
            // not resize them at each point.
            if (at >= memo->tops.size()) {
                const std::size_t size = std::max<std::size_t>(at + 1, static_cast<std::size_t>(std::max(0, GetCount())));
                memo->tops.resize(size, 0.0);
                memo->topKnown.resize(size, false);
            }
            const double top = TopValue(index, meta);
            memo->tops[at] = top;
            memo->topKnown[at] = true;
            return top;
        }
        return TopValue(index, meta);
    }
    case SeriesValue::Plotted: {
        const double b = GetValue(index, SeriesValue::Base, meta, false);
        const double w = GetValue(index, SeriesValue::Raw, meta, false);
        if (std::isnan(b) || std::isnan(w))
            return kNaN;
        return b + w * CentreShare();
    }
    case SeriesValue::LeftEdge:
    case SeriesValue::RightEdge: {
        const bool left = kind == SeriesValue::LeftEdge;
        const bool interpolates = m_metaSeries && IsShown() && m_metaSeries->GetInterpolateAreaBars()
                                  && m_metaSeries->GetSmoothedAreaBars();
        // A missing point has no edge of its own. Unless gaps are interpolated, the edge of the
        // series below is used, so the outline follows the stack underneath.
        if (std::isnan(GetValue(index, SeriesValue::Plotted, meta, false)) && !interpolates)
            return GetValue(index, left ? SeriesValue::NeighbourLeft : SeriesValue::NeighbourRight, meta, false);
        // A smoothed area is cut at the category's edges, where the height lies on the line
        // between two points. With a single point there is no such line and the top is used.
        if (m_metaSeries && m_metaSeries->GetSmoothedAreaBars() && GetCount() > 1)
            return InterpolateValue(index, left ? 1 : 2);
        return GetValue(index, SeriesValue::Top, meta, false);
    }
    case SeriesValue::NeighbourLeft:
    case SeriesValue::NeighbourRight:
        // Passes the question down the stack: the neighbour's edge may itself fall back to the one
        // below, until a series without a neighbour answers 0.
        if (MxSeries* neighbour = StackNeighbour())
            return neighbour->GetValue(index,
                                       kind == SeriesValue::NeighbourLeft ? SeriesValue::LeftEdge
                                                                          : SeriesValue::RightEdge,
                                       neighbour->GetMetaSeries(), false);
        return 0;
    case SeriesValue::SELow:
    case SeriesValue::SEHigh: {
        const double n = GetValue(index, SeriesValue::Count, meta, false);
        // An error needs at least two observations. Fewer, or an unknown number, give no whisker.
        if (std::isnan(n) || Round(n) < 2)
            return kNaN;
        return StandardError(static_cast<double>(Round(n)), GetValue(index, SeriesValue::SDHigh, meta, false));
    }
    case SeriesValue::CILow:
    case SeriesValue::CIHigh: {
        const double n = GetValue(index, SeriesValue::Count, meta, false);
        if (std::isnan(n) || Round(n) < 2)
            return kNaN;
        const double se = GetValue(index, SeriesValue::SEHigh, meta, false);
        if (std::isnan(se))
            return kNaN;
        return ConfidenceHalfWidth95(se, static_cast<double>(Round(n)));
    }
    case SeriesValue::SDLow:
    case SeriesValue::SDHigh:
    case SeriesValue::Count:
    case SeriesValue::Text:
    case SeriesValue::IntervalStart:
    case SeriesValue::IntervalEnd:
        return 0;
    default:
        return kNaN;
    }
}

// Says which share of the raw value is added to the base to reach the plotted position. A data
// series gets 1, a category usually 0.5: with base 4 and width 1 its centre is 4.5. In a
// multiple-Y plot that is not Z-centred, the X category is plotted on one of its edges, 4 or 5,
// depending on whether the second Y axis runs the same way.
double MxSeries::CentreShare() const
{
    if (!IsCategorySeries())
        return 1;
    AMxChartSettings* chart = GetChart();
    // m_axis needs no test of its own here, because GetChart gives null without an axis.
    if (chart && m_axis->GetAxisIndex() == ChartAxisIndex::X && !chart->GetZCentered() && !m_axis->IsContinuous()
        && chart->IsMultipleY()) {
        AMxChartAxis* z = chart->GetAxis(ChartAxisIndex::SecondY);
        return z && z->GetDirection() == m_axis->GetDirection() ? 0 : 1;
    }
    return 0.5;
}

double MxSeries::TopValue(int index, AMxMetaSeries* meta) const
{
    double v = GetValue(index, SeriesValue::Raw, meta, false);
    if (!IsCategorySeries()) {
        MxChartAxis* axis = OwnMetaAxis();
        const bool stacks = axis && axis->GetStackSeries();
        // In a stack a hidden series or a gap counts as 0, so that the series standing on it still
        // find a base. Unstacked, the value stays NaN and the top is missing.
        if (!IsShown()) {
            if (stacks)
                v = 0;
        } else if (std::isnan(v)) {
            // The interpolated height already contains the base, so it is returned at once and not
            // added to it. m_metaSeries is set here because the series is shown.
            if (m_metaSeries->GetSmoothedAreaBars() && m_metaSeries->GetInterpolateAreaBars())
                return InterpolateValue(index, 3);
            if (stacks)
                v = 0;
        }
    }
    return GetValue(index, SeriesValue::Base, meta, false) + v;
}

// The one way to a single value. A kept value is used if there is one; otherwise the subclass'
// answer is cleaned of infinities, placed within its category and blanked for a hidden series, and
// the transform comes last. PlainDrawnValues repeats these steps for arrays, so a change in one
// belongs in the other too.
double MxSeries::GetValue(int index, int kind, AMxMetaSeries* meta, bool transform) const
{
    if (m_drawn)
        if (const double* kept = KeptValue(index, kind, meta))
            return transform ? TransformValue(index, kind, true, *kept) : *kept;
    double v = GetDataValue(index, kind, meta);
    if (!std::isfinite(v))
        v = kNaN;
    // A null meta-series asks for the whole category, without gap or split place. The placed start
    // needs exactly that width, which is why the width is requested with null below; the width of
    // the slot would shrink the offset twice.
    if (IsCategorySeries() && meta && (kind == SeriesValue::Raw || kind == SeriesValue::Base)) {
        const double g = (meta->GetGapWidth() + (m_axis ? m_axis->GetGap() : 0)) / 100.0;
        const int count = GetSplitCount(meta);
        if (kind == SeriesValue::Raw) {
            if (count > 0)
                v = PlacedWidth(v, g, count);
        } else if (count > 0) {
            v = PlacedStart(v, g, GetSplitSlot(meta), count, GetValue(index, SeriesValue::Raw, nullptr, false));
        }
    }
    if (!IsCategorySeries() && kind == SeriesValue::Raw && !IsShown())
        v = kNaN;
    return transform ? TransformValue(index, kind, true, v) : v;
}

double MxSeries::LogOf(double value) const
{
    AMxChartSettings* chart = GetChart();
    return SafeLn(chart && chart->GetLog10(), value);
}

// Turns a length into an age, or a number of individuals into a number per unit of growth time.
// The value comes back unchanged when the chart does not convert, growth parameters are absent, or
// a category series is on a date axis.
double MxSeries::AgeOf(int index, double value) const
{
    AMxChartSettings* chart = GetChart();
    IMxChartAnalysis* analysis = chart ? chart->GetChartAnalysis() : nullptr;
    if (!chart || !chart->GetConvertToAge() || !analysis || !analysis->HasGrowthParameters())
        return value;
    if (IsCategorySeries() && m_axis && m_axis->IsDateAxis())
        return value;
    const double linf = analysis->GetLinf();
    const double k = analysis->GetK();
    MxChartAxis* metaAxis = OwnMetaAxis();
    if (!IsCategorySeries() && !m_metaSeries->HasSampleSize()) {
        if (!metaAxis || !metaAxis->IsScaleAxis()
            || !analysis->AxisHoldsVarKind(metaAxis->GetAxisIndex(), kVarKindIndividuals))
            return value;
        MxSeries* categories = chart->IsMultipleY() ? chart->GetYCategorySeries() : chart->GetXCategorySeries();
        if (!categories)
            return value;
        // The bounds of the length class are its start and its start plus its width. If growing
        // through it takes 0.5, a count of 30 becomes 60. A time that is not above 0 leaves the
        // count as it is, which also avoids a division by zero.
        const double s = categories->GetValue(index, SeriesValue::Base, nullptr, false);
        const double w = categories->GetValue(index, SeriesValue::Raw, nullptr, false);
        const double t = VBGFGrowthTime(s, s + w, linf, k);
        return t > 0 ? value / t : value;
    }
    // The age is capped at the life span, since under the growth curve it would rise without limit
    // as the length nears the asymptotic length.
    if (IsCategorySeries() || (metaAxis && analysis->AxisHoldsVarKind(metaAxis->GetAxisIndex(), kVarKindLength)))
        return std::min(VBGFLifeSpan(linf, k), -VBGFT0(value, 0, linf, k, 0, 0));
    return value;
}

// Applies age, percentage, log and scale factor, in that order; each step works on the result of
// the one before. Missing values and the untransformed kinds pass through.
double MxSeries::TransformValue(int index, int kind, bool transform, double value) const
{
    if (!transform || std::isnan(value) || kind < 1 || (kind > 13 && kind < 18))
        return value;
    double v = AgeOf(index, value);

    MxChartAxis* metaAxis = OwnMetaAxis();
    // Either axis can ask for percentages. A total of 0 or less leaves the value as it is, so
    // there is no division by zero.
    if (((metaAxis && metaAxis->GetPercentage()) || (m_axis && m_axis->GetPercentage())) && m_stackedTotal > 0)
        v = v / m_stackedTotal * 100;

    MxChartAxis* logAxis = IsCategorySeries() ? m_axis : metaAxis;
    if (m_logEnabled && logAxis && logAxis->GetLogTransform() && v != 0) {
        // Positions are logged directly, and one that is not positive has no log and becomes
        // missing. The remaining kinds are whisker lengths and go the other way.
        if (kind <= SeriesValue::NeighbourRight || kind >= 18) {
            v = v > 0 ? LogOf(v) : kNaN;
        } else {
            // The whisker hangs on the plotted value, taken before its log.
            struct LogGuard {
                bool& flag;
                ~LogGuard() { flag = true; }
            } guard{m_logEnabled};
            // With the log off, GetValue returns the plotted value before its log, and DrawnValues
            // refuses transformed arrays so that no such value is kept. The guard turns the log on
            // again on every way out.
            m_logEnabled = false;
            const double y = GetValue(index, SeriesValue::Plotted, nullptr, true);
            const bool below = kind == SeriesValue::SELow || kind == SeriesValue::SDLow || kind == SeriesValue::CILow;
            // On a log axis a whisker has a different length on each side. For base-10 logs, y =
            // 100 and v = 90 give 2 - 1 = 1 below, but only about 2.28 - 2 = 0.28 above. If the
            // plotted value or the whisker's end is not positive, the length is 0.
            if (below)
                v = y > 0 && y - v > 0 ? LogOf(y) - LogOf(y - v) : 0;
            else
                v = y > 0 && y + v > 0 ? LogOf(y + v) - LogOf(y) : 0;
        }
    }
    if (m_metaSeries && m_metaSeries->GetApplyScale())
        v *= m_metaSeries->GetScaleFactor();
    return v;
}

// Gives the untransformed height of the line between two points with values: at the category's
// left edge for side 1, at its right edge for side 2, and at its centre otherwise.
double MxSeries::InterpolateValue(int index, int side) const
{
    const int count = GetCount();
    if (count <= 0)
        return kNaN;
    // When no point with a value is found, the search falls back to its start index, held within
    // the series, so that the reads below stay in range even at the first and last category.
    auto clampIndex = [&](int i) { return std::clamp(i, 0, count - 1); };
    const bool search = m_metaSeries && m_metaSeries->GetSmoothedAreaBars();
    auto hasValue = [&](int i) { return !std::isnan(GetValue(i, SeriesValue::Raw, m_metaSeries, false)); };
    auto findDown = [&](int from) {
        if (search)
            for (int i = from; i >= 0; --i)
                if (hasValue(i))
                    return i;
        return clampIndex(from);
    };
    auto findUp = [&](int from) {
        if (search)
            for (int i = from; i < count; ++i)
                if (hasValue(i))
                    return i;
        return clampIndex(from);
    };
    int left = 0;
    int right = 0;
    // For the left edge the line comes from before the category, for the right edge it leads
    // beyond it. With values at 1 and 4 only, both edges of category 3 lie on the line from 1 to
    // 4: side 1 finds 1 going down from 2, then 4 going up; side 2 finds 4 first, then 1.
    if (side == 1) {
        left = findDown(index - 1);
        right = findUp(left + 1);
    } else if (side == 2) {
        right = findUp(index + 1);
        left = findDown(right - 1);
    } else {
        left = findDown(index);
        right = findUp(index);
    }
    MxSeries* categories = m_axis ? m_axis->GetCategoryMxSeries() : nullptr;
    if (!categories)
        return kNaN;
    const int xKind = side == 1 ? SeriesValue::Base : side == 2 ? SeriesValue::Top : SeriesValue::Plotted;
    const double x = categories->GetValue(index, xKind, m_metaSeries, false);
    const double xl = categories->GetValue(left, SeriesValue::Plotted, m_metaSeries, false);
    const double xr = categories->GetValue(right, SeriesValue::Plotted, m_metaSeries, false);
    // A point without a plotted value lends its base, so the line runs down to the series below
    // instead of turning missing.
    auto plotted = [&](int i) {
        const double y = GetValue(i, SeriesValue::Plotted, m_metaSeries, false);
        return std::isnan(y) ? GetValue(i, SeriesValue::Base, m_metaSeries, false) : y;
    };
    const double yl = plotted(left);
    const double yr = plotted(right);
    // Both searches can end at the same point, for instance where it has a value itself. The slope
    // would then divide by zero.
    if (xr == xl)
        return yl;
    // Between (1, 10) and (3, 20) the height at x = 2 is 10 + 10 / 2 * 1 = 15.
    return yl + (yr - yl) / (xr - xl) * (x - xl);
}

bool MxSeries::IsOutsideAxes(int index) const
{
    // The NaN passed without a meta-series does not make the point count as outside, because the Y
    // test finds no axis then and answers false.
    return IsOutsideAxes(index, m_metaSeries ? GetValue(index, SeriesValue::Plotted, m_metaSeries, true) : kNaN);
}

bool MxSeries::IsOutsideXAxis(int index) const
{
    // Categories in their plain order have no position that could miss the range; the first and
    // last index limit them instead.
    if (!m_axis || !m_axis->IsContinuous())
        return false;
    MxSeries* categories = m_axis->GetCategoryMxSeries();
    return IsOutsideXRange(categories ? categories->GetValue(index, SeriesValue::Plotted, nullptr, true) : kNaN);
}

bool MxSeries::IsOutsideXRange(double centre) const
{
    // A missing centre counts as outside. It has to be tested by itself, because comparisons with
    // NaN are false and would let it through.
    return m_axis && m_axis->IsContinuous()
           && (std::isnan(centre) || centre < m_axis->GetMin() || centre > m_axis->GetMax());
}

bool MxSeries::IsOutsideAxes(int index, double plotted) const
{
    return IsOutsideXAxis(index) || IsOutsideYRange(plotted);
}

bool MxSeries::IsOutsideAxes(double centre, double plotted) const
{
    return IsOutsideXRange(centre) || IsOutsideYRange(plotted);
}

// Copies the limits once for a caller that tests many points. The two flags say which limits
// count: without continuousX or metaAxis the matching numbers are not set here.
MxSeries::AxesLimits MxSeries::GetAxesLimits() const
{
    AxesLimits limits;
    if (m_axis && m_axis->IsContinuous()) {
        limits.continuousX = true;
        limits.xMin = m_axis->GetMin();
        limits.xMax = m_axis->GetMax();
    }
    if (MxChartAxis* axis = OwnMetaAxis()) {
        limits.metaAxis = true;
        limits.yMin = axis->GetMin();
        limits.yMax = axis->GetMax();
    }
    return limits;
}

// Tests only limits that the user has fixed; an automatic one excludes nothing, since it is itself
// drawn from the points. NaN is not outside here, unlike in the range tests, because both
// comparisons with it are false.
bool MxSeries::IsOutsideFixedLimits(double centre, double plotted) const
{
    auto outside = [](const MxChartAxis* axis, double v) {
        return (!axis->GetDefaultMin() && v < axis->GetMin()) || (!axis->GetDefaultMax() && v > axis->GetMax());
    };
    if (m_axis && m_axis->IsContinuous() && outside(m_axis, centre))
        return true;
    const MxChartAxis* axis = OwnMetaAxis();
    return axis && outside(axis, plotted);
}

bool MxSeries::IsOutsideYRange(double plotted) const
{
    MxChartAxis* axis = OwnMetaAxis();
    return axis && (std::isnan(plotted) || plotted < axis->GetMin() || plotted > axis->GetMax());
}

// --- totals and extremes --------------------------------------------------------

void MxSeries::CalcTotalsAndRange()
{
    // First index, totals and category starts move: no value kept holds.
    ReleaseDrawn();
    // The interval ends begin crossed, first above last, so that the first finite start and end
    // replace them.
    m_firstStart = 9999;
    m_lastEnd = 0;
    m_spansIntervals = false;
    m_firstIndex = 0;
    m_lastIndex = (m_axis ? m_axis->GetCategoryCount() : 0) - 1;
    m_stackedTotal = 0;
    m_total = 0;
    // The own values of a series on 0 (below), for its plotted values.
    std::vector<double>* plottedRaw = nullptr;
    std::vector<double> raw;

    if (!IsCategorySeries()) {
        MxChartAxis* metaAxis = OwnMetaAxis();
        MxSeries* first = nullptr;
        if (metaAxis && metaAxis->GetStackSeries()) {
            const QList<AMxMetaSeries*> list = metaAxis->GetSeriesList();
            // All but the first meta-series take over the stacked total of the first, so the first
            // has to be calculated before the others.
            if (!list.isEmpty() && list.first() != m_metaSeries)
                first = FirstOrSameIndex(list.first(), m_seriesIndex);
        }
        // A series at the bottom of its stack, or unstacked, stands on 0:
        // its tops and plotted values are its own values, read once here.
        const bool ownValues = !first && !StackNeighbour() && GivesKindAsBase(SeriesValue::Base)
                               && GivesKindAsBase(SeriesValue::Top) && GivesKindAsBase(SeriesValue::Plotted);
        if (ownValues)
            OwnRawValues(GetCount(), raw);
        if (first) {
            m_stackedTotal = first->GetStackedTotal();
        } else if (ownValues) {
            const bool shown = IsShown();
            const bool interpolates = m_metaSeries->GetSmoothedAreaBars() && m_metaSeries->GetInterpolateAreaBars();
            for (int i = 0; i < GetCount(); ++i) {
                // TopValue's steps over the base of 0.  A gap a stack fills
                // with 0 adds nothing: the total, from +0, stays as it is.
                double v = raw[static_cast<std::size_t>(i)];
                if (!std::isnan(v))
                    v = 0.0 + v;
                else if (shown && interpolates)
                    v = GetValue(i, SeriesValue::Top, m_metaSeries, false);
                if (!std::isnan(v))
                    m_stackedTotal += v;
            }
        } else {
            for (int i = 0; i < GetCount(); ++i)
                if (const double v = GetValue(i, SeriesValue::Top, m_metaSeries, false); !std::isnan(v))
                    m_stackedTotal += v;
        }
        if (ownValues) {
            for (const double v : raw)
                if (!std::isnan(v))
                    m_total += v;
        } else {
            for (int i = 0; i < GetCount(); ++i)
                if (const double v = GetValue(i, SeriesValue::Raw, m_metaSeries, false); !std::isnan(v))
                    m_total += v;
        }
        // A data series follows the index range of its category series, which therefore has to be
        // calculated earlier.
        if (MxSeries* categories = m_axis ? m_axis->GetCategoryMxSeries() : nullptr) {
            const bool moved = categories->GetFirstIndex() != m_firstIndex;
            m_firstIndex = categories->GetFirstIndex();
            m_lastIndex = categories->GetLastIndex();
            // Raw values may depend on the first index, so the ones read above are dropped and
            // read again further down.
            if (moved)
                raw.clear();
        }
        plottedRaw = ownValues ? &raw : nullptr;
    } else if (m_axis && m_axis->IsContinuous()) {
        const int count = GetCount();
        // A fixed minimum moves the first index to the first point at or above it, and a fixed
        // maximum moves the last index to the last point at or below it. If no point qualifies,
        // the index keeps its value.
        if (!m_axis->GetDefaultMin()) {
            for (int i = 0; i < count; ++i)
                if (GetValue(i, SeriesValue::Plotted, nullptr, true) >= m_axis->GetMin()) {
                    m_firstIndex = i;
                    break;
                }
        }
        if (!m_axis->GetDefaultMax()) {
            for (int i = count - 1; i >= 0; --i)
                if (GetValue(i, SeriesValue::Plotted, nullptr, true) <= m_axis->GetMax()) {
                    m_lastIndex = i;
                    break;
                }
        }
        // Extremes are kept once calculated, so they are cleared before the automatic limits are
        // taken from them.
        ResetMinMax();
        if (m_axis->GetDefaultMin())
            m_axis->SetMin(GetMinValue());
        if (m_axis->GetDefaultMax())
            m_axis->SetMax(GetMaxValue());
    } else if (m_axis) {
        // Here the limits are category indexes. An automatic limit is set from the index range, a
        // fixed one sets the range; a limit that is not finite is passed over, as it cannot be
        // rounded to an index.
        if (m_axis->GetDefaultMin())
            m_axis->SetMin(m_firstIndex);
        else if (std::isfinite(m_axis->GetMin()))
            m_firstIndex = static_cast<int>(Round(m_axis->GetMin()));
        if (m_axis->GetDefaultMax())
            m_axis->SetMax(m_lastIndex);
        else if (std::isfinite(m_axis->GetMax()))
            m_lastIndex = static_cast<int>(Round(m_axis->GetMax()));
    }

    if (m_axis && m_axis->IsCategoryAxis() && m_axis->IsDateAxis()) {
        const int type = m_axis->GetTimeType();
        if (type != 0 && type != 6 && type != 7 && type != 8) {
            for (int i = 0; i < GetCount(); ++i) {
                const double start = GetValue(i, SeriesValue::IntervalStart, m_metaSeries, false);
                const double end = GetValue(i, SeriesValue::IntervalEnd, m_metaSeries, false);
                m_spansIntervals = end != start;
                if (std::isfinite(start))
                    m_firstStart = std::min(m_firstStart, static_cast<int>(Round(start)));
                if (std::isfinite(end))
                    m_lastEnd = std::max(m_lastEnd, static_cast<int>(Round(end)));
            }
        }
    }

    m_categoryStarts.clear();
    if (m_axis && m_axis->GetScaleCategories()) {
        const int count = std::max(0, GetCount());
        m_categoryStarts.assign(static_cast<std::size_t>(count), 0.0);
        // Each start is the sum of the widths before it: widths 2, 3 and 4 give the starts 0, 2
        // and 5. The widths are taken absolute, so a negative one cannot move a category back over
        // its neighbour.
        for (int i = 1; i < count; ++i)
            m_categoryStarts[static_cast<std::size_t>(i)] =
                std::abs(GetValue(i - 1, SeriesValue::Raw, nullptr, false)) + m_categoryStarts[static_cast<std::size_t>(i - 1)];
    }

    m_hasMissingPoints = false;
    m_hasUnplottedPoints = false;
    if (plottedRaw) {
        // The plotted value of a series on 0 is its own value: a gap where
        // that is missing, a point left out where it is 0 and zeros are
        // not plotted.
        const int count = GetCount();
        // The values are read again if they were dropped because the first index moved, or if they
        // no longer cover all the points.
        if (static_cast<int>(plottedRaw->size()) < count)
            OwnRawValues(count, *plottedRaw);
        for (int i = 0; i < count; ++i) {
            const double v = (*plottedRaw)[static_cast<std::size_t>(i)];
            if (std::isnan(v) || (v == 0 && !IsPlotted())) {
                m_hasMissingPoints = true;
                m_hasUnplottedPoints = true;
                break;
            }
        }
    } else if (!IsCategorySeries()) {
        // A stacked series needs its real plotted values here, base included. One point that is
        // missing, or is 0 while zeros are not plotted, settles both flags, so the loop can stop.
        for (int i = 0; i < GetCount(); ++i) {
            const double v = GetValue(i, SeriesValue::Plotted, m_metaSeries, false);
            if (std::isnan(v) || (v == 0 && !IsPlotted())) {
                m_hasMissingPoints = true;
                m_hasUnplottedPoints = true;
                break;
            }
        }
    }
}

// The same numbers as GetValue gives for the own meta-series' raw values without a transform, read
// in one sweep and without the drawn table.
void MxSeries::OwnRawValues(int count, std::vector<double>& values) const
{
    values.resize(static_cast<std::size_t>(std::max(count, 0)));
    GetDataValues(SeriesValue::Raw, m_metaSeries, static_cast<int>(values.size()), values.data());
    // GetValue's steps: no infinite value, and none of a hidden series.
    const bool hidden = !IsShown();
    for (double& v : values)
        if (hidden || !std::isfinite(v))
            v = kNaN;
}

// Finds the largest or smallest transformed value with its whiskers included. An empty series
// gives 0; a series with points but no valid value gives NaN.
double MxSeries::CalcMinMax(bool max)
{
    const int count = GetCount();
    if (count <= 0)
        return 0;
    double result = max ? kNoDataMax : kNoDataMin;
    bool any = false;
    const bool restructured = m_metaSeries && m_metaSeries->GetRestructured();
    MxSeries* categories = m_axis ? m_axis->GetCategoryMxSeries() : nullptr;
    const bool se = ShowsSE();
    const bool sd = ShowsSD();
    const bool ci = ShowsCI();
    // While the drawn values are open each kind is read as one array; the
    // arrays hold what GetValue gives.
    const int pointKind = IsCategorySeries() ? (max ? SeriesValue::Top : SeriesValue::Base) : SeriesValue::Plotted;
    // A category reaches from its base to its top, so its extremes are taken at the edges:
    // categories 0 to 4, each 1 wide, give 0 and 5. These are whole categories, hence no
    // meta-series.
    AMxMetaSeries* pointMeta = IsCategorySeries() ? nullptr : m_metaSeries;
    const std::vector<double>* points = DrawnValues(pointKind, pointMeta, true, count);
    const auto value = [&](const std::vector<double>* kept, int i, int kind, AMxMetaSeries* meta) {
        return kept ? (*kept)[static_cast<std::size_t>(i)] : GetValue(i, kind, meta, true);
    };
    const auto whiskers = [&](bool shows, int kind) {
        return shows ? DrawnValues(kind, m_metaSeries, true, count) : nullptr;
    };
    const int seKind = max ? SeriesValue::SEHigh : SeriesValue::SELow;
    const int sdKind = max ? SeriesValue::SDHigh : SeriesValue::SDLow;
    const int ciKind = max ? SeriesValue::CIHigh : SeriesValue::CILow;
    const std::vector<double>* seValues = whiskers(se, seKind);
    const std::vector<double>* sdValues = whiskers(sd, sdKind);
    const std::vector<double>* ciValues = whiskers(ci, ciKind);
    for (int i = 0; i < count; ++i) {
        double p = value(points, i, pointKind, pointMeta);
        if (!IsCategorySeries()) {
            if (restructured) {
                // The trend instances are made once, at the first point, and without a fit: the
                // points are enough for the moving average below.
                if (i == 0)
                    CalculateTrends(false);
                p = kNaN;
                if (!m_trendInstances.empty()) {
                    MxTrendInstance* instance = m_trendInstances.front().get();
                    AMxTrend* trend = instance->GetTrend();
                    const double x = categories ? categories->GetValue(i, SeriesValue::Plotted, nullptr, true) : kNaN;
                    const double y = GetValue(i, SeriesValue::Plotted, m_metaSeries, true);
                    // The residual is taken against the moving average; the
                    // user's trend type comes back on every path.
                    struct TypeGuard {
                        AMxTrend* trend;
                        int type;
                        ~TypeGuard()
                        {
                            if (trend)
                                trend->SetFunctionType(type);
                        }
                    } guard{trend, trend ? trend->GetFunctionType() : 0};
                    if (trend)
                        trend->SetFunctionType(kMovingAverageType);
                    const double e = instance->EvaluateScaled(x);
                    // A restructured value is the relative distance from the moving average: 12
                    // against an average of 10 gives 0.2. An average of 0 gives no residual, and
                    // the point is skipped.
                    p = e != 0 ? y / e - 1 : kNaN;
                }
            }
        }
        if (std::isnan(p))
            continue;
        // The longest of the whiskers shown counts. A point at 10 with a standard error of 2 and a
        // confidence half-width of 4 reaches up to 14 and down to 6. Missing whiskers add nothing.
        double h = 0;
        auto reach = [&](const std::vector<double>* kept, int kind) {
            const double v = value(kept, i, kind, m_metaSeries);
            if (!std::isnan(v))
                h = std::max(h, v);
        };
        if (se)
            reach(seValues, seKind);
        if (sd)
            reach(sdValues, sdKind);
        if (ci)
            reach(ciValues, ciKind);
        any = true;
        result = max ? std::max(result, p + h) : std::min(result, p - h);
    }
    // Without a single valid point the result is still the starting limit, which must not leave
    // this method as if it were data.
    return any ? result : kNaN;
}

// In a multiple-Y scatter the category series holds other values for each series index. It takes
// the index of each series on the second Y axis in turn, and the widest result counts.
double MxSeries::CalcMultipleYMinMax(bool max)
{
    AMxChartSettings* chart = GetChart();
    double result = max ? kNoDataMax : kNoDataMin;
    bool any = false;
    struct IndexGuard {
        MxSeries* series;
        // Leaves the series with index -1, which stands for no particular series, on every way
        // out.
        ~IndexGuard() { series->SetSeriesIndex(-1); }
    } guard{this};
    if (AMxChartAxis* z = chart ? chart->GetAxis(ChartAxisIndex::SecondY) : nullptr) {
        for (AMxMetaSeries* meta : z->GetSeriesList())
            for (AMxSeries* s : meta->GetSeriesList()) {
                auto* series = dynamic_cast<MxSeries*>(s);
                if (!series)
                    continue;
                SetSeriesIndex(series->GetSeriesIndex());
                const double v = CalcMinMax(max);
                if (std::isnan(v))
                    continue;
                any = true;
                result = max ? std::max(result, v) : std::min(result, v);
            }
    }
    return any ? result : kNaN;
}

// --- trends and legend ------------------------------------------------------------

std::unique_ptr<MxTrendInstance> MxSeries::CreateTrendInstance(AMxMetaSeries* meta, int weightPower)
{
    return std::make_unique<MxTrendInstance>(meta ? meta->GetTrend() : nullptr, weightPower);
}

// Rebuilds the trend instances from the series' present points, one for each weight power, and
// fits them when asked. Earlier instances are destroyed, even if none are made afterwards, so
// pointers to them must not be held across this call.
void MxSeries::CalculateTrends(bool fit)
{
    m_trendInstances.clear();
    if (IsCategorySeries() || !m_metaSeries)
        return;
    MxTrend* trend = m_metaSeries->GetTrend();
    if (!trend)
        return;
    const bool band = m_metaSeries->GetShowCIBand();
    // A confidence band needs three curves, and the power then only tells them apart: 0 runs
    // through the plotted values, 1 through the lower and 2 through the upper ends. The weight
    // powers set on the trend are not used in that case.
    const int minPower = band ? 0 : trend->GetMinWeightPower();
    const int maxPower = band ? 2 : trend->GetMaxWeightPower();
    AMxChartSettings* chart = GetChart();
    MxSeries* categories = m_axis ? m_axis->GetCategoryMxSeries() : nullptr;
    const bool restructured = m_metaSeries->GetRestructured();
    const bool dates = m_axis && m_axis->IsDateAxis();
    const int type = trend->GetFunctionType();
    const bool analytic = trend->GetAnalytic();
    for (int power = minPower; power <= maxPower; ++power) {
        std::unique_ptr<MxTrendInstance> instance = CreateTrendInstance(m_metaSeries, power);
        struct IndexGuard {
            MxSeries* series;
            int index;
            ~IndexGuard()
            {
                if (series)
                    series->SetSeriesIndex(index);
            }
        } guard{nullptr, -1};
        if (chart && chart->GetPlotType() == PlotType::ScatterMultipleY && categories) {
            // The guard has to take the present index before the category series is switched. The
            // temporary on the right is destroyed at the end of this statement and sets that same
            // index, which changes nothing at this point but would undo a switch made earlier.
            guard = {categories, categories->GetSeriesIndex()};
            categories->SetSeriesIndex(m_seriesIndex);
        }
        instance->Clear();
        // While the drawn values are open each kind is read as one array
        // (after the category series took this series' index); the arrays
        // hold what GetValue gives.
        const int count = GetCount();
        const std::vector<double>* xs =
            categories ? categories->DrawnValues(SeriesValue::Plotted, m_metaSeries, true, count) : nullptr;
        const std::vector<double>* ys = DrawnValues(SeriesValue::Plotted, m_metaSeries, true, count);
        const int bandKind = power == 1 ? SeriesValue::CILow : SeriesValue::CIHigh;
        const std::vector<double>* bands =
            band && power != 0 ? DrawnValues(bandKind, m_metaSeries, true, count) : nullptr;
        // Counts are read without a transform, since they serve as weights and are compared with
        // the least number of observations.
        const std::vector<double>* ns = DrawnValues(SeriesValue::Count, m_metaSeries, false, count);
        const auto at = [](const std::vector<double>* kept, int i) { return (*kept)[static_cast<std::size_t>(i)]; };
        int next = 0;
        for (int i = 0; i < count; ++i) {
            double x = !categories ? kNaN
                       : xs        ? at(xs, i)
                                   : categories->GetValue(i, SeriesValue::Plotted, m_metaSeries, true);
            double y = ys ? at(ys, i) : GetValue(i, SeriesValue::Plotted, m_metaSeries, true);
            // Tested before the band shifts y, so that all three curves of a band leave out the
            // same points.
            const bool outside = IsOutsideFixedLimits(x, y);
            if (band && power == 1)
                y -= bands ? at(bands, i) : GetValue(i, SeriesValue::CILow, m_metaSeries, true);
            else if (band && power == 2)
                y += bands ? at(bands, i) : GetValue(i, SeriesValue::CIHigh, m_metaSeries, true);
            // A missing count does not fail the comparison with the minimum below, so series
            // without counts keep their points.
            const double n = ns ? at(ns, i) : GetValue(i, SeriesValue::Count, m_metaSeries, false);
            if (trend->IsExcludedPoint(x, y) || n < trend->GetMinObservations()
                || (!restructured && outside))
                continue;
            // Done after the limit test, because the axis limits are day numbers while the fit
            // works in decimal years.
            if (dates && std::isfinite(x))
                x = DecimalYear(DayNumberToDate(x));
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            // For an analytic trend, type 1 needs a positive x, type 3 a positive y and type 2
            // both; other points are left out of the fit.
            if (analytic && ((type == 1 && x <= 0) || (type == 2 && (x <= 0 || y <= 0)) || (type == 3 && y <= 0)))
                continue;
            // The count is the weight. Where it is missing, types 7 and 8 weigh a point by its y
            // and the others give each point 1.
            double weight = n;
            if (std::isnan(n))
                weight = (type == 7 || type == 8) ? y : 1;
            // The instance's values are numbered from 1 and without gaps, so points left out do
            // not leave holes. The first accepted point also sets both ends of the x range.
            ++next;
            instance->GetXValues().SetValue(next, x);
            instance->GetYValues().SetValue(next, y);
            instance->GetNValues().SetValue(next, weight);
            if (next == 1 || x < instance->GetMinX())
                instance->SetMinX(x);
            if (next == 1 || x > instance->GetMaxX())
                instance->SetMaxX(x);
        }
        // Without a fit the instance still has its points and its x range, which is what
        // CalcMinMax needs.
        if (fit) {
            instance->CalculateFit();
            trend->AfterCalculateFit(*instance);
        }
        m_trendInstances.push_back(std::move(instance));
    }
}

// Appends one numbered line for each category. A page label stands only where it changes, so the
// last one is carried on: pages "A" and "" with labels "x" and "y" give " 1: A - x" and " 2: A -
// y". Before the first page label the lines have the category alone.
void MxSeries::GetLegendText(QStringList& lines) const
{
    QString lastPage;
    const int count = m_axis ? m_axis->GetCategoryCount() : 0;
    for (int i = 0; i < count; ++i) {
        QString page = GetPageLabel(i);
        if (page.isEmpty())
            page = lastPage;
        else
            lastPage = page;
        QString line = QStringLiteral("%1: ").arg(i + 1, 2);
        if (!page.isEmpty())
            line += page + QStringLiteral(" - ");
        lines << line + GetCategoryLabel(i);
    }
}
