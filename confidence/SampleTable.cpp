/*
 * Reads a sample table into growing arrays and computes the statistics of its groups.
 * LoadSampleTable empties the store and lets the spooler pass the cells to HandleCell, which files
 * them by row and column; Finish then settles the group count, may append a Total and computes
 * each slot. Values are packed per slot, ValueRow leads from a value back to its sample unit, and
 * slot 0 holds the second row variable. ApplyRowLimits later repeats the computation for the units
 * inside new limits. Work1 is the shared input of ComputeGroupStatistics and must be filled just
 * before that call.
 */
#include "confidence/SampleTable.h"

#include <cmath>
#include <limits>

#include <QFile>

#include "confidence/Estimators.h"
#include "confidence/Functions.h"
#include "confidence/PavrelEngine.h"
#include "core/base/Error.h"
#include "core/text/FloatText.h"
#include "core/numerics/Round.h"

namespace pavrel {

namespace {

// Slots beyond this can never belong to a readable table (255 input
// columns at most); their cells are not stored.
constexpr int kLastStoredSlot = 254;

// "-12,5": an optional minus, digits, one comma, digits.
bool IsCommaDecimal(const QString& text)
{
    // For "-12,5" the scan starts at 1 and counts two digits before and one after the comma. ",5"
    // fails for want of a leading digit, and "1,2,3" fails at its second comma.
    int i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int before = 0;
    int after = 0;
    bool comma = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            ++(comma ? after : before);
        } else if (c == QLatin1Char(',') && !comma) {
            comma = true;
        } else {
            return false;
        }
    }
    return comma && before > 0 && after > 0;
}

// Prepares the search for the ranges in ApplyRowLimits. If no unit lies inside the limits these
// values remain, with each minimum above its maximum.
void ResetInsideRanges(SampleStore& s)
{
    s.Inside1Min = std::numeric_limits<std::int32_t>::max();
    s.Inside1Max = 0;
    s.Inside2Min = 2147483648.0f;
    s.Inside2Max = 0;
}

}  // namespace

// Leaves Sample().FileName alone, which LoadSampleTable still needs after this call. The group
// list is not rebuilt here; that is up to the caller.
void ClearSampleData(PavrelEngine& engine)
{
    SampleStore& s = engine.Sample();
    GroupStatistics& st = engine.Statistics();
    WorkArrays& w = engine.Work();
    s.GroupNames.Clear();
    s.Values.Clear();
    s.ValueRow.Clear();
    s.RowVar1.Clear();
    s.RowVar2.Clear();
    s.NRead.Clear();
    st.N.Clear();
    s.GroupMin.Clear();
    s.GroupMax.Clear();
    for (FloatGrowArray* a : {&st.Sum, &st.Mean, &st.SE, &st.BootMean, &st.BootSE, &st.BootLower,
                              &st.BootUpper, &st.PennBootMean, &st.PennBootSE,
                              &st.PennBootLower, &st.PennBootUpper, &st.LogMean, &st.LogVar,
                              &st.Cut, &st.BelowMean, &st.BelowVar, &st.PennMean, &st.PennSE,
                              &w.Work1, &w.Work2, &w.Work3})
        a->Clear();
    st.NAboveCut.Clear();
    st.PennBootDone.Clear();
    st.AritBootDone.Clear();
    engine.Bootstrap().BootEstimates.clear();

    s.RowCount = 0;
    s.GroupCount = 0;
    s.ConstantN = false;
    // The limits start reversed so that the first unit sets both ends: a first row variable of 5
    // is below From1 and above Through1, and both become 5.
    s.From1 = std::numeric_limits<std::int32_t>::max();
    s.Through1 = 0;
    s.From2 = 3.4e38f;
    s.Through2 = 0;
    s.ReadFrom2 = s.From2;
    s.ReadThrough2 = s.Through2;
    s.Inside1Min = s.Inside1Max = 0;
    s.Inside2Min = s.Inside2Max = 0;
    s.Header.clear();
    s.GroupLabel.clear();
    s.GroupUnit.clear();
    s.XLabel1.clear();
    s.XLabel2.clear();
}

// Both ends of each range count as inside. The first row variable is tested first, so a unit
// outside it is rejected whether or not it has a second one.
bool UnitInsideLimits(SampleStore& s, int unit)
{
    const std::int32_t r1 = s.RowVar1.Get(unit);
    if (r1 < s.From1 || r1 > s.Through1)
        return false;
    const double r2 = s.RowVar2.Get(unit);
    // A unit without a depth cannot be compared, so it drops out as soon as either limit is
    // narrowed. If reading gave 10 to 50, limits of 5 to 60 keep it and 12 to 50 exclude it.
    if (std::isnan(r2))
        return s.From2 <= s.ReadFrom2 && s.Through2 >= s.ReadThrough2;
    // The limits are single-precision numbers (as read, and as the limits
    // dialog gives them): compare the depth at that precision too, or the
    // unit at the smallest depth falls below its own limit (12.3 <
    // 12.3000002).
    const float depth = static_cast<float>(r2);
    return s.From2 <= depth && depth <= s.Through2;
}

int LoadInsideValues(SampleStore& s, int slot, InsideItem item, FloatGrowArray& dest)
{
    dest.Clear();
    int count = 0;
    const int nRead = s.NRead.Get(slot);
    for (int v = 0; v < nRead; ++v) {
        // The limits belong to the sample unit, not to the value, so each value is first traced to
        // its unit.
        const int unit = s.ValueRow.Get(v, slot);
        if (!UnitInsideLimits(s, unit))
            continue;
        double x = 0;
        switch (item) {
        case InsideItem::Value: x = s.Values.Get(v, slot); break;
        case InsideItem::RowVar1: x = s.RowVar1.Get(unit); break;
        case InsideItem::RowVar2: x = s.RowVar2.Get(unit); break;
        }
        // The result is packed: if only the values 0 and 2 are inside, they land at 0 and 1. An
        // index into dest is therefore not a value index for GetRowOfValue.
        dest.Put(count++, x);
    }
    return count;
}

// With rowVariable the slot serves only the trace text; the entries follow the selected group.
// They match a slot's loaded values one to one only when that slot is the selected group.
void LoadTempArray(PavrelEngine& engine, int slot, FloatGrowArray& dest, bool rowVariable)
{
    SampleStore& s = engine.Sample();
    engine.Trace(QStringLiteral("Loading temp-array: ") + s.GroupNames.Get(slot));
    if (slot > 0 && !rowVariable)
        LoadInsideValues(s, slot, InsideItem::Value, dest);
    else
        LoadInsideValues(s, engine.Settings().SelectedGroup,
                         rowVariable ? InsideItem::RowVar1 : InsideItem::RowVar2, dest);
}

// The index counts all values read for the slot, those outside the limits included.
int GetRowOfValue(SampleStore& s, int slot, int valueIndex)
{
    return s.ValueRow.Get(valueIndex, slot);
}

// The slot's cut must be stored before the call, since the Pennington step is not given one.
// ApplyRowLimits can pass n as 0 when the limits exclude all values of a slot.
void ComputeGroupStatistics(PavrelEngine& engine, int slot, int n)
{
    GroupStatistics& st = engine.Statistics();
    const double* values = engine.Work().Work1.GetSpan(n);
    const ArithmeticSummary summary = ArithmeticStatistics(values, n, n);
    st.Sum.Put(slot, summary.Sum);
    st.Mean.Put(slot, summary.Mean);
    st.SE.Put(slot, summary.SE);

    PenningtonSlotStatistics(engine, slot, values, n);
    PenningtonEstimate(st, slot, true);
}

void ApplyRowLimits(PavrelEngine& engine, int from1, int through1, float from2, float through2)
{
    SampleStore& s = engine.Sample();
    GroupStatistics& st = engine.Statistics();
    WorkArrays& w = engine.Work();
    // The limits must be stored before the loops below, because UnitInsideLimits and
    // LoadInsideValues read them from the store.
    s.From1 = from1;
    s.Through1 = through1;
    s.From2 = from2;
    s.Through2 = through2;

    ResetInsideRanges(s);
    for (int unit = 0; unit < s.RowCount; ++unit) {
        if (!UnitInsideLimits(s, unit))
            continue;
        const std::int32_t r1 = s.RowVar1.Get(unit);
        s.Inside1Min = std::min(s.Inside1Min, r1);
        s.Inside1Max = std::max(s.Inside1Max, r1);
        const double r2 = s.RowVar2.Get(unit);
        // A unit without a second row variable widens only the range of the first.
        if (!std::isnan(r2)) {
            s.Inside2Min = std::min(s.Inside2Min, static_cast<float>(r2));
            s.Inside2Max = std::max(s.Inside2Max, static_cast<float>(r2));
        }
    }

    // Slot 0 is included, so the second row variable gets statistics like any group.
    for (int slot = 0; slot <= s.GroupCount; ++slot) {
        if (s.NRead.Get(slot) <= 0)
            continue;
        // Cut and bootstrap flags were obtained from the former selection of units and do not
        // describe the new one. The cut has to be reset before ComputeGroupStatistics uses it.
        st.NAboveCut.Put(slot, 0);
        st.Cut.Put(slot, kDefaultCut);
        st.AritBootDone.Put(slot, false);
        st.PennBootDone.Put(slot, false);
        const int n = LoadInsideValues(s, slot, InsideItem::Value, w.Work1);
        // Work2 runs parallel to Work1, giving the second row variable of the unit behind each
        // value. After the loop both hold the last slot handled.
        LoadInsideValues(s, slot, InsideItem::RowVar2, w.Work2);
        st.N.Put(slot, n);
        ComputeGroupStatistics(engine, slot, n);
    }
    engine.RebuildGroupList();
}

// --- reader ------------------------------------------------------------------

MxSourceSpooler::MxSourceSpooler(PavrelEngine& engine, const QByteArray& text,
                                 bool tabSeparated)
    : MxTextSpooler(tabSeparated ? QByteArray("\t") : QByteArray("\t,"), text),
      m_engine(engine),
      m_tabSeparated(tabSeparated)
{
}

bool MxSourceSpooler::HandleToken()
{
    HandleCell(Col(), Row(), Text);
    return true;
}

// The point is tried first. The comma reading applies only to tab-separated text, where "1,234"
// then means 1.234 and not a thousand; elsewhere the comma is a delimiter.
bool MxSourceSpooler::ToNumber(const QString& text, double& value) const
{
    if (TryStrToFloatSep(text, value, QLatin1Char('.')))
        return true;
    // A table written under a comma locale: "1,5" is one cell of 1.5.
    return m_tabSeparated && IsCommaDecimal(text)
           && TryStrToFloatSep(text, value, QLatin1Char(','));
}

void MxSourceSpooler::HandleCell(int col, int row, const QString& token)
{
    SampleStore& s = m_engine.Sample();
    if (row == 0 && col == 0)
        m_loadedText.clear();
    // The joined text gets one break per change of row, however many rows were passed over. As
    // m_lastRow starts at 0, the first row gets no break in front.
    if (row != m_lastRow) {
        m_loadedText += QLatin1String("\r\n");
        m_lastRow = row;
    } else if (col > 0) {
        m_loadedText += QLatin1Char('\t');
    }
    m_loadedText += token;

    if (row == 0) {
        // Only the first cell is kept as the header, though the others still go into the loaded
        // text.
        if (col == 0)
            s.Header = token;
        return;
    }
    if (row == 1) {
        if (col == 0) {
            s.GroupLabel = token;
        } else if (col == 1) {
            s.GroupUnit = token;
            m_engine.Settings().PendingYLabelCode = QStringLiteral("X");
        }
        return;
    }

    const QString text = token.trimmed();
    if (row == 2) {
        // A Total caption is not counted, because Finish makes its own Total. With captions Year,
        // Depth, Cod, Total the count ends at 3 and Cod is slot 1.
        if (text == QLatin1String("Total"))
            return;
        ++m_captions;
        if (m_captions == 1)
            s.XLabel1 = text;
        else if (m_captions == 2)
            s.XLabel2 = text;
        else
            s.GroupNames.Put(m_captions - 2, text);
        if (m_captions <= 2)
            m_engine.Trace(QStringLiteral("COLUMN %1 = ").arg(m_captions) + text);
        return;
    }

    double x = 0;
    if (col == 0) {
        // When the first cell is no number, the flag makes the rest of the row be skipped and no
        // unit is added.
        m_unitValid = ToNumber(text, x);
        if (!m_unitValid)
            return;
        const int unit = s.RowCount;
        const std::int32_t rounded = RoundInt(x);
        s.RowVar1.Put(unit, rounded);
        // The unit counts as having no second row variable until a readable cell in column 1
        // replaces this NaN.
        s.RowVar2.Put(unit, std::numeric_limits<double>::quiet_NaN());
        ++s.RowCount;
        // The limit takes the rounded number, as UnitInsideLimits compares it with the rounded
        // RowVar1.
        if (x < s.From1)
            s.From1 = rounded;
        if (x > s.Through1)
            s.Through1 = rounded;
        return;
    }
    // Column 1 becomes slot 0 and column 2 the first group, slot 1.
    const int slot = col - 1;
    if (!m_unitValid || slot > kLastStoredSlot || !ToNumber(text, x))
        return;
    // An unreadable or empty cell leaves no gap: the cells 4, blank, 7 of units 0 to 2 are stored
    // as values 4 and 7 with ValueRow 0 and 2. RowCount already includes the current unit, hence
    // the minus one.
    const int count = s.NRead.Get(slot) + 1;
    s.NRead.Put(slot, count);
    s.Values.Put(count - 1, slot, x);
    s.ValueRow.Put(count - 1, slot, s.RowCount - 1);
    if (slot == 0) {
        s.RowVar2.Put(s.RowCount - 1, x);
        if (x < s.From2)
            s.From2 = static_cast<float>(x);
        if (x > s.Through2)
            s.Through2 = static_cast<float>(x);
    }
    // The first value sets both extremes, so they do not depend on a starting value.
    if (count == 1) {
        s.GroupMin.Put(slot, x);
        s.GroupMax.Put(slot, x);
    } else {
        if (x < s.GroupMin.Get(slot))
            s.GroupMin.Put(slot, x);
        if (x > s.GroupMax.Get(slot))
            s.GroupMax.Put(slot, x);
    }
}

// Must run after the last cell, as it needs the final caption and unit counts. The order matters:
// the size check comes before the group count is stored, and the Total is appended before the
// statistics are computed.
void MxSourceSpooler::Finish()
{
    SampleStore& s = m_engine.Sample();
    GroupStatistics& st = m_engine.Statistics();
    if (m_captions == 0) {
        // Nothing was read: the list must not show the groups of the
        // cleared store.
        m_engine.RebuildGroupList();
        return;
    }

    s.Inside1Min = s.From1;
    s.Inside1Max = s.Through1;
    s.Inside2Min = s.From2;
    s.Inside2Max = s.Through2;
    // Kept apart from the current limits so that UnitInsideLimits can later tell whether the depth
    // range has been narrowed.
    s.ReadFrom2 = s.From2;
    s.ReadThrough2 = s.Through2;

    // Without sample units there are no groups to show.
    const int groups = s.RowCount > 0 ? std::max(m_captions - 2, 0) : 0;
    // Constant N means that every group has a value in every unit. Only then does a value's index
    // equal its unit's index, which the sum for the Total relies on.
    bool constantN = groups >= 1;
    for (int slot = 1; slot <= groups && constantN; ++slot)
        constantN = s.NRead.Get(slot) == s.RowCount;
    // The Total takes a place too: 253 complete groups make 254 and are refused, while 253 groups
    // with a missing value get no Total and are accepted.
    const int total = groups + (constantN ? 1 : 0);
    if (total > kMaxGroups) {
        ClearSampleData(m_engine);
        throw MxException(QStringLiteral("The table has too many groups (%1); at most %2 groups, "
                                         "the Total included, can be read.")
                              .arg(total)
                              .arg(kMaxGroups));
    }

    s.GroupCount = groups;
    s.ConstantN = constantN;
    for (int slot = 0; slot <= s.GroupCount; ++slot) {
        st.N.Put(slot, s.NRead.Get(slot));
        m_engine.Trace(QStringLiteral("LABEL %1: ").arg(slot)
                       + PadText(s.GroupNames.Get(slot), 15, QLatin1Char('R'))
                       + QStringLiteral("  N = %1").arg(s.NRead.Get(slot)));
    }

    if (s.ConstantN) {
        const int slot = s.GroupCount + 1;
        for (int unit = 0; unit < s.RowCount; ++unit) {
            double sum = 0;
            for (int group = 1; group <= s.GroupCount; ++group)
                sum += s.Values.Get(unit, group);
            s.Values.Put(unit, slot, sum);
            s.ValueRow.Put(unit, slot, unit);
            // The first unit sets the extremes afresh, because a Total column in the table may
            // already have left its own cells and extremes in this slot.
            if (unit == 0 || sum < s.GroupMin.Get(slot))
                s.GroupMin.Put(slot, sum);
            if (unit == 0 || sum > s.GroupMax.Get(slot))
                s.GroupMax.Put(slot, sum);
        }
        s.GroupNames.Put(slot, QStringLiteral("Total"));
        s.NRead.Put(slot, s.RowCount);
        st.N.Put(slot, s.RowCount);
        ++s.GroupCount;
    }
    m_engine.Trace(QStringLiteral("Constant N = ") + BoolToText(s.ConstantN)
                   + QStringLiteral(" # Var = %1").arg(s.GroupCount));

    FloatGrowArray& work1 = m_engine.Work().Work1;
    // Now that the Total exists, all slots are computed alike. The values are copied without a
    // limits test, since the limits are those just read from these units.
    for (int slot = 0; slot <= s.GroupCount; ++slot) {
        const int n = st.N.Get(slot);
        if (n <= 0)
            continue;
        work1.Clear();
        for (int v = 0; v < n; ++v)
            work1.Put(v, s.Values.Get(v, slot));
        st.Cut.Put(slot, kDefaultCut);
        ComputeGroupStatistics(m_engine, slot, n);
    }

    if (s.RowCount == 0)
        m_engine.Trace(QStringLiteral("NO OBSERVATIONS DETECTED IN ") + s.FileName);
    m_engine.RebuildGroupList();
}

void LoadSampleTable(PavrelEngine& engine, QString& loadedText, bool fromClipboard,
                     const QString& clipboardText)
{
    // Comes before the file is opened, so a failed load does not keep the former table.
    ClearSampleData(engine);
    loadedText.clear();
    try {
        QByteArray text;
        if (fromClipboard) {
            text = clipboardText.toUtf8();
        } else {
            const QString& fileName = engine.Sample().FileName;
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                throw MxException(QStringLiteral("Cannot open ") + fileName
                                  + QStringLiteral(": ") + file.errorString());
            text = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw MxException(QStringLiteral("Cannot read ") + fileName
                                  + QStringLiteral(": ") + file.errorString());
        }
        // A single TAB anywhere in the text switches the whole table to TAB as its only delimiter.
        MxSourceSpooler reader(engine, text, text.contains('\t'));
        try {
            reader.Spool(-1, -1);
        } catch (...) {
            // The reader is destroyed when the exception leaves this block, so the text gathered
            // so far must be copied out first.
            loadedText = reader.LoadedText();
            throw;
        }
        // Taken before Finish, which may raise for too many groups; the caller then still receives
        // the text.
        loadedText = reader.LoadedText();
        reader.Finish();
    } catch (...) {
        // Removes whatever was partly stored and brings the group list in line with the empty
        // store before the error goes on to the caller.
        ClearSampleData(engine);
        engine.RebuildGroupList();
        throw;
    }
}

}  // namespace pavrel
