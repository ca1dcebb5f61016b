#include "confidence/SampleTable.h"

#include <cmath>
#include <limits>

#include <QFile>

#include "confidence/Estimators.h"
#include "confidence/Functions.h"
#include "confidence/GlobVar.h"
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

void ResetInsideRanges(GlobVar& g)
{
    g.Inside1Min = std::numeric_limits<std::int32_t>::max();
    g.Inside1Max = 0;
    g.Inside2Min = 2147483648.0f;
    g.Inside2Max = 0;
}

}  // namespace

void ClearSampleData(GlobVar& g)
{
    g.GroupNames.Clear();
    g.Values.Clear();
    g.ValueRow.Clear();
    g.RowVar1.Clear();
    g.RowVar2.Clear();
    g.NRead.Clear();
    g.N.Clear();
    g.GroupMin.Clear();
    g.GroupMax.Clear();
    for (FloatGrowArray* a : {&g.Sum, &g.Mean, &g.SE, &g.BootMean, &g.BootSE, &g.BootLower,
                          &g.BootUpper, &g.PennBootMean, &g.PennBootSE, &g.PennBootLower,
                          &g.PennBootUpper, &g.LogMean, &g.LogVar, &g.Cut, &g.BelowMean,
                          &g.BelowVar, &g.PennMean, &g.PennSE, &g.Work1, &g.Work2, &g.Work3})
        a->Clear();
    g.NAboveCut.Clear();
    g.PennBootDone.Clear();
    g.AritBootDone.Clear();
    g.BootEstimates.clear();

    g.RowCount = 0;
    g.GroupCount = 0;
    g.ConstantN = false;
    g.From1 = std::numeric_limits<std::int32_t>::max();
    g.Through1 = 0;
    g.From2 = 3.4e38f;
    g.Through2 = 0;
    g.ReadFrom2 = g.From2;
    g.ReadThrough2 = g.Through2;
    g.Inside1Min = g.Inside1Max = 0;
    g.Inside2Min = g.Inside2Max = 0;
    g.Header.clear();
    g.GroupLabel.clear();
    g.GroupUnit.clear();
    g.XLabel1.clear();
    g.XLabel2.clear();
}

bool UnitInsideLimits(GlobVar& g, int unit)
{
    const std::int32_t r1 = g.RowVar1.Get(unit);
    if (r1 < g.From1 || r1 > g.Through1)
        return false;
    const double r2 = g.RowVar2.Get(unit);
    if (std::isnan(r2))
        return g.From2 <= g.ReadFrom2 && g.Through2 >= g.ReadThrough2;
    return static_cast<double>(g.From2) <= r2 && r2 <= static_cast<double>(g.Through2);
}

int LoadInsideValues(GlobVar& g, int slot, InsideItem item, FloatGrowArray& dest)
{
    dest.Clear();
    int count = 0;
    const int nRead = g.NRead.Get(slot);
    for (int v = 0; v < nRead; ++v) {
        const int unit = g.ValueRow.Get(v, slot);
        if (!UnitInsideLimits(g, unit))
            continue;
        double x = 0;
        switch (item) {
        case InsideItem::Value: x = g.Values.Get(v, slot); break;
        case InsideItem::RowVar1: x = g.RowVar1.Get(unit); break;
        case InsideItem::RowVar2: x = g.RowVar2.Get(unit); break;
        }
        dest.Put(count++, x);
    }
    return count;
}

void LoadTempArray(GlobVar& g, int slot, FloatGrowArray& dest, bool rowVariable)
{
    g.Trace(QStringLiteral("Loading temp-array: ") + g.GroupNames.Get(slot));
    if (slot > 0 && !rowVariable)
        LoadInsideValues(g, slot, InsideItem::Value, dest);
    else
        LoadInsideValues(g, g.SelectedGroup,
                         rowVariable ? InsideItem::RowVar1 : InsideItem::RowVar2, dest);
}

int GetRowOfValue(GlobVar& g, int slot, int valueIndex)
{
    return g.ValueRow.Get(valueIndex, slot);
}

void ComputeGroupStatistics(GlobVar& g, int slot, int n)
{
    const double* values = g.Work1.GetSpan(n);
    double sum = 0;
    double mean = 0;
    double se = 0;
    ArithmeticStatistics(values, n, n, sum, mean, se);
    g.Sum.Put(slot, sum);
    g.Mean.Put(slot, mean);
    g.SE.Put(slot, se);

    PenningtonSlotStatistics(g, slot, values, n);
    PenningtonEstimate(g, slot, true);
}

void ApplyRowLimits(GlobVar& g, int from1, int through1, float from2, float through2)
{
    g.From1 = from1;
    g.Through1 = through1;
    g.From2 = from2;
    g.Through2 = through2;

    ResetInsideRanges(g);
    for (int unit = 0; unit < g.RowCount; ++unit) {
        if (!UnitInsideLimits(g, unit))
            continue;
        const std::int32_t r1 = g.RowVar1.Get(unit);
        g.Inside1Min = std::min(g.Inside1Min, r1);
        g.Inside1Max = std::max(g.Inside1Max, r1);
        const double r2 = g.RowVar2.Get(unit);
        if (!std::isnan(r2)) {
            g.Inside2Min = std::min(g.Inside2Min, static_cast<float>(r2));
            g.Inside2Max = std::max(g.Inside2Max, static_cast<float>(r2));
        }
    }

    for (int slot = 0; slot <= g.GroupCount; ++slot) {
        if (g.NRead.Get(slot) <= 0)
            continue;
        g.NAboveCut.Put(slot, 0);
        g.Cut.Put(slot, kDefaultCut);
        g.AritBootDone.Put(slot, false);
        g.PennBootDone.Put(slot, false);
        const int n = LoadInsideValues(g, slot, InsideItem::Value, g.Work1);
        LoadInsideValues(g, slot, InsideItem::RowVar2, g.Work2);
        g.N.Put(slot, n);
        ComputeGroupStatistics(g, slot, n);
    }
    if (g.RebuildGroupList)
        g.RebuildGroupList();
}

// --- reader ------------------------------------------------------------------

MxSourceSpooler::MxSourceSpooler(GlobVar& store, const QByteArray& text, bool tabSeparated)
    : MxTextSpooler(tabSeparated ? QByteArray("\t") : QByteArray("\t,"), text),
      m_store(store),
      m_tabSeparated(tabSeparated)
{
}

bool MxSourceSpooler::HandleToken()
{
    HandleCell(Col(), Row(), Text);
    return true;
}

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
    GlobVar& g = m_store;
    if (row == 0 && col == 0)
        m_loadedText.clear();
    if (row != m_lastRow) {
        m_loadedText += QLatin1String("\r\n");
        m_lastRow = row;
    } else if (col > 0) {
        m_loadedText += QLatin1Char('\t');
    }
    m_loadedText += token;

    if (row == 0) {
        if (col == 0)
            g.Header = token;
        return;
    }
    if (row == 1) {
        if (col == 0) {
            g.GroupLabel = token;
        } else if (col == 1) {
            g.GroupUnit = token;
            g.PendingYLabelCode = QStringLiteral("X");
        }
        return;
    }

    const QString text = token.trimmed();
    if (row == 2) {
        if (text == QLatin1String("Total"))
            return;
        ++m_captions;
        if (m_captions == 1)
            g.XLabel1 = text;
        else if (m_captions == 2)
            g.XLabel2 = text;
        else
            g.GroupNames.Put(m_captions - 2, text);
        if (m_captions <= 2)
            g.Trace(QStringLiteral("COLUMN %1 = ").arg(m_captions) + text);
        return;
    }

    double x = 0;
    if (col == 0) {
        m_unitValid = ToNumber(text, x);
        if (!m_unitValid)
            return;
        const int unit = g.RowCount;
        const std::int32_t rounded = RoundInt(x);
        g.RowVar1.Put(unit, rounded);
        g.RowVar2.Put(unit, std::numeric_limits<double>::quiet_NaN());
        ++g.RowCount;
        if (x < g.From1)
            g.From1 = rounded;
        if (x > g.Through1)
            g.Through1 = rounded;
        return;
    }
    const int slot = col - 1;
    if (!m_unitValid || slot > kLastStoredSlot || !ToNumber(text, x))
        return;
    const int count = g.NRead.Get(slot) + 1;
    g.NRead.Put(slot, count);
    g.Values.Put(count - 1, slot, x);
    g.ValueRow.Put(count - 1, slot, g.RowCount - 1);
    if (slot == 0) {
        g.RowVar2.Put(g.RowCount - 1, x);
        if (x < g.From2)
            g.From2 = static_cast<float>(x);
        if (x > g.Through2)
            g.Through2 = static_cast<float>(x);
    }
    if (count == 1) {
        g.GroupMin.Put(slot, x);
        g.GroupMax.Put(slot, x);
    } else {
        if (x < g.GroupMin.Get(slot))
            g.GroupMin.Put(slot, x);
        if (x > g.GroupMax.Get(slot))
            g.GroupMax.Put(slot, x);
    }
}

void MxSourceSpooler::Finish()
{
    GlobVar& g = m_store;
    if (m_captions == 0) {
        // Nothing was read: the list must not show the groups of the
        // cleared store.
        if (g.RebuildGroupList)
            g.RebuildGroupList();
        return;
    }

    g.Inside1Min = g.From1;
    g.Inside1Max = g.Through1;
    g.Inside2Min = g.From2;
    g.Inside2Max = g.Through2;
    g.ReadFrom2 = g.From2;
    g.ReadThrough2 = g.Through2;

    // Without sample units there are no groups to show.
    const int groups = g.RowCount > 0 ? std::max(m_captions - 2, 0) : 0;
    bool constantN = groups >= 1;
    for (int slot = 1; slot <= groups && constantN; ++slot)
        constantN = g.NRead.Get(slot) == g.RowCount;
    const int total = groups + (constantN ? 1 : 0);
    if (total > kMaxGroups) {
        ClearSampleData(g);
        throw MxException(QStringLiteral("The table has too many groups (%1); at most %2 groups, "
                                         "the Total included, can be read.")
                              .arg(total)
                              .arg(kMaxGroups));
    }

    g.GroupCount = groups;
    g.ConstantN = constantN;
    for (int slot = 0; slot <= g.GroupCount; ++slot) {
        g.N.Put(slot, g.NRead.Get(slot));
        g.Trace(QStringLiteral("LABEL %1: ").arg(slot)
                + PadText(g.GroupNames.Get(slot), 15, QLatin1Char('R'))
                + QStringLiteral("  N = %1").arg(g.NRead.Get(slot)));
    }

    if (g.ConstantN) {
        const int slot = g.GroupCount + 1;
        for (int unit = 0; unit < g.RowCount; ++unit) {
            double sum = 0;
            for (int s = 1; s <= g.GroupCount; ++s)
                sum += g.Values.Get(unit, s);
            g.Values.Put(unit, slot, sum);
            g.ValueRow.Put(unit, slot, unit);
            if (unit == 0 || sum < g.GroupMin.Get(slot))
                g.GroupMin.Put(slot, sum);
            if (unit == 0 || sum > g.GroupMax.Get(slot))
                g.GroupMax.Put(slot, sum);
        }
        g.GroupNames.Put(slot, QStringLiteral("Total"));
        g.NRead.Put(slot, g.RowCount);
        g.N.Put(slot, g.RowCount);
        ++g.GroupCount;
    }
    g.Trace(QStringLiteral("Constant N = ") + BoolToText(g.ConstantN)
            + QStringLiteral(" # Var = %1").arg(g.GroupCount));

    for (int slot = 0; slot <= g.GroupCount; ++slot) {
        const int n = g.N.Get(slot);
        if (n <= 0)
            continue;
        g.Work1.Clear();
        for (int v = 0; v < n; ++v)
            g.Work1.Put(v, g.Values.Get(v, slot));
        g.Cut.Put(slot, kDefaultCut);
        ComputeGroupStatistics(g, slot, n);
    }

    if (g.RowCount == 0)
        g.Trace(QStringLiteral("NO OBSERVATIONS DETECTED IN ") + g.FileName);
    if (g.RebuildGroupList)
        g.RebuildGroupList();
}

void LoadSampleTable(GlobVar& g, QString& loadedText, bool fromClipboard,
                     const QString& clipboardText)
{
    ClearSampleData(g);
    loadedText.clear();
    try {
        QByteArray text;
        if (fromClipboard) {
            text = clipboardText.toUtf8();
        } else {
            QFile file(g.FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw MxException(QStringLiteral("Cannot open ") + g.FileName
                                  + QStringLiteral(": ") + file.errorString());
            text = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw MxException(QStringLiteral("Cannot read ") + g.FileName
                                  + QStringLiteral(": ") + file.errorString());
        }
        MxSourceSpooler reader(g, text, text.contains('\t'));
        try {
            reader.Spool(-1, -1);
        } catch (...) {
            loadedText = reader.LoadedText();
            throw;
        }
        loadedText = reader.LoadedText();
        reader.Finish();
    } catch (...) {
        ClearSampleData(g);
        if (g.RebuildGroupList)
            g.RebuildGroupList();
        throw;
    }
}

}  // namespace pavrel
