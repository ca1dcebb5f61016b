/*
 * Works out which keys must be accumulated before a requested one can be calculated.
 * AddKeyWithDependencies goes depth first: ClosureAverageLevel tells it whether the key is
 * gathered during the walk or computed from others, it calls itself for the inputs that the kind
 * and statistic need, and it appends the key last. The caller's list is both result and memory, so
 * several requests can share it and their common inputs are listed once.
 */
#include "analyses/RequiredVariables.h"

#include "core/nodes/ModelInterfaces.h"
#include "core/store/StdSchema.h"

namespace {

int LinkLevel(const MxVarId& key, const MxClosureSettings& s)
{
    // A key with no link or no callback counts as level 1, which the rules below treat as measured
    // per record.
    return key.Link && s.LinkSampleLevel ? s.LinkSampleLevel(key) : 1;
}

bool Contains(const MxVarIdList& list, const MxVarId& key)
{
    for (const MxVarIdObj& entry : list) {
        if (SameVarId(entry.VarId, key))
            return true;
    }
    return false;
}

// A key derived from V for its statistic or level: V's other fields kept.
MxVarId ForStatistic(const MxVarId& v, MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy)
{
    MxVarId r;
    MakeVarId(kind, statistic, calcBy, v.Restrictions, v.RankTest, v.RankLevel, v.ExcludeKind,
              false, v.SumTotals, pbPage, v.Unit, v.Link, r);
    return r;
}

// A key V needs for its kind: V's exclusion and restrictions only.
MxVarId ForKind(const MxVarId& v, MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy,
                qint32 extraRestrictions = 0)
{
    MxVarId r;
    MakeVarId(kind, statistic, calcBy, v.Restrictions | extraRestrictions, v.RankTest,
              v.RankLevel, v.ExcludeKind, false, false, pbPage, 0, nullptr, r);
    return r;
}

MxVarId Plain(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy = cbNone)
{
    MxVarId r;
    MakeVarId(kind, statistic, calcBy, 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr, r);
    return r;
}

}  // namespace

MxWalkLevel ClosureAverageLevel(const MxVarId& v, const MxClosureSettings& s)
{
    // The order of these tests matters: a cumulative or derived key is computed, not gathered; a
    // subtotal is gathered per record even when it has a base; only after that does CalcBy win
    // over the kind.
    if (v.Cumulative || IsDerivedStatistic(v.Statistic))
        return MxWalkLevel::None;
    if (v.Statistic == msBasicSubtotal || v.Statistic == msSampleSubtotal)
        return MxWalkLevel::Record;
    if (v.CalcBy != cbNone)
        return CalcByLevel(v.CalcBy);
    const int kind = v.Kind;
    // The range tests lean on the order of the enum: a kind inserted between two bounds takes
    // their level.
    if (kind == vkNone || kind == vkCountCells || (kind >= vkBiomass && kind <= vkExternal))
        return MxWalkLevel::None;
    if (kind >= vkStratum && kind <= vkSettingType)
        return ClosureIsSampleVariable(v, s) ? MxWalkLevel::Sample : MxWalkLevel::Record;
    if (kind == vkSamples || (kind >= vkFrequency && kind <= vkYear) || kind == vkSampleRaising2)
        return MxWalkLevel::Sample;
    if (kind == vkAbsoluteEffort)
        return s.SumsEffortPerRecord ? MxWalkLevel::Record : MxWalkLevel::BasicSample;
    if (kind == vkBasicSamples || kind == vkMesh || kind == vkSampleRaising1)
        return MxWalkLevel::BasicSample;
    // ClosureIsSampleVariable tests the same bit: with rsCatchFraction set the factor is per
    // record and no sample variable, so the two must change together.
    if (kind == vkConversionFactor)
        return (s.Std & rsCatchFraction) != 0 ? MxWalkLevel::Record : MxWalkLevel::BasicSample;
    if (kind == vkTableColumn)
        return LinkLevel(v, s) != 1 && v.Link ? MxWalkLevel::Sample : MxWalkLevel::Record;
    return MxWalkLevel::Record;
}

bool ClosureIsSampleVariable(const MxVarId& v, const MxClosureSettings& s)
{
    if (v.CalcBy == cbRecords || v.CalcBy == cbIndividuals)
        return false;
    const int kind = v.Kind;
    switch (kind) {
    case vkBasicSamples:
    case vkSamples:
    case vkMesh:
    case vkAbsoluteEffort:
    case vkSampleRaising1:
    case vkSampleRaising2:
        return true;
    case vkStratum:
    case vkStation:
    case vkSettingType: {
        const int field = VarKindToDataField(kind);
        // With mask 8, field 3 gives 8 >> 3 = 1, so true; field 2 gives 2, whose lowest bit is 0,
        // so false. The bound of 64 keeps the shift defined for a 64-bit mask.
        return field > 0 && field < 64 && (s.SampleUnitMask >> field & 1U) != 0;
    }
    case vkConversionFactor:
        return (s.Std & rsCatchFraction) == 0;
    case vkTableColumn:
        return v.Link && LinkLevel(v, s) != 1;
    default:
        return kind >= vkDate && kind <= vkYear;
    }
}

bool ClosureIsSampleVariableOrCount(const MxVarId& v, const MxClosureSettings& s)
{
    return v.Kind == vkFrequency || ClosureIsSampleVariable(v, s);
}

void AddKeyWithDependencies(const MxVarId& v, const MxClosureSettings& s, MxVarIdList& list)
{
    // V is listed only at the end, so this test does not see a key still being worked on; a new
    // rule that led back to V would recurse without end.
    if (Contains(list, v))
        return;
    // Neither V nor its inputs are added, and the caller is not told: a key that depends on V
    // still goes into the list.
    if (s.FieldPresent && !s.FieldPresent(v))
        return;
    const auto add = [&](const MxVarId& key) { AddKeyWithDependencies(key, s, list); };
    if (v.Cumulative) {
        MxVarId plain = v;
        plain.Cumulative = false;
        add(plain);
    }
    const MxWalkLevel level = ClosureAverageLevel(v, s);
    const MxVarKind kind = v.Kind;
    const MxCalcBy base = v.CalcBy;
    // The level's subtotal must come before V. A basic or sample subtotal is itself gathered per
    // record, so the chain stops there.
    if (level == MxWalkLevel::BasicSample || level == MxWalkLevel::Sample) {
        add(ForStatistic(v, kind, LevelSubtotalStatistic(level), base));
    } else if (level == MxWalkLevel::None) {
        switch (kind) {
        case vkBiomass:
            add(ForKind(v, vkWeight, msMean, cbIndividuals));
            add(Plain(vkIndividuals, msSum));
            break;
        case vkRelativeBiomass:
            add(ForKind(v, vkBiomass, msSum, cbNone));
            add(Plain(vkAbsoluteEffort, msSum));
            break;
        case vkRelativeImportance:
            add(ForKind(v, vkIndividuals, msPercent, cbNone));
            add(ForKind(v, vkWeight, msPercent, cbNone));
            add(ForKind(v, vkFrequency, msPercent, cbNone));
            break;
        case vkShannon: {
            // ForKind fixes the percentage base at pbPage and drops SumTotals, so both are set on
            // the copy afterwards.
            MxVarId percent = ForKind(v, vkIndividuals, msPercent, cbNone);
            percent.PercentBase = s.ShannonPercentBase;
            percent.SumTotals = v.SumTotals;
            add(percent);
            break;
        }
        case vkEvenness:
            add(ForKind(v, vkShannon, msSum, cbNone));
            add(ForKind(v, vkSpeciesCount, msSum, cbNone));
            break;
        case vkMaturity:
            add(ForKind(v, vkIndividuals, msSum, cbNone, vrMature | vrStaged));
            add(ForKind(v, vkIndividuals, msSum, cbNone, vrStaged));
            break;
        case vkInvestigation:
            // If V is already restricted to vrStaged, both keys come out the same and the entry
            // test drops the second.
            add(ForKind(v, vkIndividuals, msSum, cbNone, vrStaged));
            add(ForKind(v, vkIndividuals, msSum, cbNone));
            break;
        default:
            break;
        }
        // Keys of another kind than V carry no base: the table reads them
        // as plain sums.
        const MxVarKind meanBase = MeanBaseKind(kind, base);
        const MxVarKind baseKind = CalcByVarKind(base);
        // Runs after the kind switch, not instead of it: an msMean of vkBiomass needs the inputs
        // of biomass and those of a mean.
        switch (v.Statistic) {
        case msHalfWidth95:
            add(ForStatistic(v, kind, msStdError, base));
            add(ForKind(v, meanBase, msSum, cbNone));
            break;
        case msPercent:
            add(ForStatistic(v, kind, msSum, cbNone));
            add(ForKind(v, PercentBaseKind(kind), msSum, cbNone));
            break;
        case msMean:
            add(ForStatistic(v, kind, msSum, base));
            add(ForKind(v, baseKind, msSum, cbNone));
            break;
        case msStdDev:
            add(ForKind(v, meanBase, msSum, cbNone));
            add(ForStatistic(v, kind, msSum, base));
            add(ForKind(v, baseKind, msSum, cbNone));
            add(ForStatistic(v, kind, msSumOfSquares, base));
            add(ForKind(v, baseKind, DenominatorSquareStatistic(kind, base), cbNone));
            add(ForStatistic(v, kind, CrossProductStatistic(kind, base), base));
            break;
        case msStdError:
            add(ForStatistic(v, kind, msStdDev, base));
            add(ForKind(v, meanBase, msSum, cbNone));
            break;
        case msVariationCoef:
            add(ForStatistic(v, kind, msStdDev, base));
            add(ForStatistic(v, kind, msMean, base));
            break;
        // From an empty list, msUpper95 first brings msMean with its sums, then goes through
        // msHalfWidth95 and msStdError down to msStdDev. Each is appended after its own inputs, so
        // the list ends msStdDev, msStdError, msHalfWidth95, msUpper95.
        case msLower95:
        case msUpper95:
            add(ForStatistic(v, kind, msMean, base));
            add(ForStatistic(v, kind, msHalfWidth95, base));
            break;
        default:
            break;
        }
    }
    if (!Contains(list, v))
        list.push_back(MxVarIdObj{v});
}
