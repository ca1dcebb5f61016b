/*
 * Turns a typed entry of the plot window into changed settings, class layout or cut levels.
 * ApplyPlotInput checks the text according to its kind, then writes the engine's shared state
 * itself or hands a cut to SetDeltaCut (one slot, log units) or ApplyCommonCut (a range of slots,
 * data units). Both cut routes fill the slot's entries in the group statistics first and call
 * PenningtonEstimate last, because it works from those entries.
 */
#include "confidence/PlotInput.h"

#include <algorithm>
#include <cmath>

#include "confidence/Bootstrap.h"
#include "confidence/Estimators.h"
#include "confidence/GroupPlot.h"
#include "confidence/InputFields.h"
#include "confidence/PavrelEngine.h"
#include "confidence/PlotState.h"
#include "confidence/SampleTable.h"
#include "core/numerics/Round.h"

namespace pavrel {

// Takes Work1 and its count as they stand, so the slot's logarithms must already be loaded there,
// in step with the histogram's FirstPositive: a FirstPositive of 4 passes 3 as the start.
void SetDeltaCut(PavrelEngine& engine, int slot, double lnCut)
{
    GroupStatistics& st = engine.Statistics();
    WorkArrays& w = engine.Work();
    const int n = w.Work1.Count();
    const int start = engine.Histogram().FirstPositive - 1;
    const PenningtonSums sums =
        PenningtonStatistics(w.Work1.GetSpan(n), start, n, lnCut, false, false, true);
    st.BelowVar.Put(slot, sums.BelowVar);
    st.BelowMean.Put(slot, sums.BelowMean);
    st.LogVar.Put(slot, sums.LogVar);
    st.LogMean.Put(slot, sums.LogMean);
    st.NAboveCut.Put(slot, sums.NAboveCut);
    st.Cut.Put(slot, std::exp(lnCut));
    PenningtonEstimate(st, slot, true);
}

// Reloads Work1 for each slot, so whatever a view had prepared there is gone afterwards. Slots
// without values inside the limits keep their old cut.
void ApplyCommonCut(PavrelEngine& engine, int first, int last, bool rule, bool rule2, double cut)
{
    GroupStatistics& st = engine.Statistics();
    FloatGrowArray& values = engine.Work().Work1;
    for (int slot = first + 1; slot <= last; ++slot) {
        const int n = LoadInsideValues(engine.Sample(), slot, InsideItem::Value, values);
        if (n <= 0)
            continue;
        double chosen = cut == 0 ? kDefaultCut : cut;
        // The rule starts from kDefaultCut rather than the slot's present cut, so an earlier
        // choice does not influence it.
        if (rule)
            chosen = PenningtonStatistics(values.GetSpan(n), 0, n, kDefaultCut, rule2, true, false,
                                          engine.Settings().Rule2Percent)
                         .Cut;
        st.Cut.Put(slot, chosen);
        PenningtonSlotStatistics(engine, slot, values.GetSpan(n), n);
        PenningtonEstimate(st, slot, true);
    }
}

bool ApplyPlotInput(PavrelEngine& engine, PlotState& state, InputKind kind, const QString& entry)
{
    const int slot = state.ViewSlot;
    HistogramClasses& h = engine.Histogram();
    const QString upper = entry.trimmed().toUpper();
    double v = 0;
    switch (kind) {
    case InputKind::Confidence: {
        int c = 0;
        if (!ReadIntField(entry, 3, c).Ok || entry.trimmed().isEmpty())
            return false;
        // Zero is accepted without changing anything, while an empty entry was refused above.
        if (c == 0)
            return true;
        if (c < 1 || c > 99)
            return false;
        engine.Settings().Confidence = c;
        BootstrapResults& b = engine.Bootstrap();
        BootstrapPercentiles(engine, slot, b.BootEstimates, b.LastRunPennington, c);
        return true;
    }
    case InputKind::LnCut: {
        double lnCut = 0;
        BootstrapResults& b = engine.Bootstrap();
        if (upper.startsWith(QLatin1String("R1"))) {
            lnCut = RuleOneCut(h.LogValuesMean, b.ObsMax, b.ObsMin);
        } else if (upper.startsWith(QLatin1String("R2"))) {
            // The second rule's cut is in data units and needs the logarithm; the first rule's
            // result is used as a log value directly.
            lnCut = std::log(RuleTwoCut(engine.Statistics().Mean.Get(slot),
                                        engine.Settings().Rule2Percent, b.ObsMin));
        } else {
            if (!ParseUserNumber(entry, lnCut))
                return false;
            // A typed cut stops two class widths below the histogram: with ClassStart -1 and
            // ClassWidth 0.5, an entry of -10 becomes -2.
            lnCut = std::max(lnCut, h.ClassStart - 2 * h.ClassWidth);
        }
        SetDeltaCut(engine, slot, lnCut);
        return true;
    }
    case InputKind::ClassWidth:
        if (!ParseUserNumber(entry, v))
            return false;
        // An entry of 0.5 frees the width but leaves the old ClassInterval stored.
        h.FixedInterval = v >= 1;
        if (h.FixedInterval)
            h.ClassInterval = v;
        return true;
    case InputKind::Classes: {
        if (!ParseUserNumber(entry, v) || v < 1)
            return false;
        // Limiting before the cast keeps a huge entry within int range; 12.7 gives 12 classes.
        h.NClasses = static_cast<int>(std::min<double>(std::trunc(v), kMaxClasses));
        h.FixedInterval = false;
        return true;
    }
    case InputKind::CommonCut: {
        if (upper.startsWith(QLatin1Char('R'))) {
            // Here R alone, or R with anything but 2 after it, selects the first rule.
            ApplyCommonCut(engine, state.Group.First, state.Group.Last, true,
                           upper.size() > 1 && upper[1] == QLatin1Char('2'), 0);
            return true;
        }
        if (!ParseUserNumber(entry, v) || v < 0)
            return false;
        ApplyCommonCut(engine, state.Group.First, state.Group.Last, false, false, v);
        return true;
    }
    case InputKind::HighestY:
        if (!ParseUserNumber(entry, v))
            return false;
        if (v > 0)
            SetUserYMax(state.Group, v);
        return true;
    default:
        return true;
    }
}

}  // namespace pavrel
