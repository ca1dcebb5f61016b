/*
 * Checks how VariableCaption puts a caption together from a variable key and the names an
 * IMxCaptionSource supplies. FakeCaptions answers with fixed texts, so the expected captions
 * depend on no project. One test runs a table of keys through it; the other sets the fake's single
 * piece of state, lengthGone, before asking.
 */
#include <gtest/gtest.h>

#include "tests/analyses/VarIdSupport.h"

#include "analyses/VariableCaption.h"
#include "core/store/StdSchema.h"

namespace {

class FakeCaptions : public IMxCaptionSource
{
public:
    bool VariableFieldPresent(const MxVarId& key) const override
    {
        // The condition factor is calculated from length as well as weight, so it goes together
        // with the length field.
        return !(lengthGone && (key.Kind == vkLength || key.Kind == vkConditionFactor));
    }
    QString UnitName(int kind, int index) const override
    {
        const QStringList weight = {QStringLiteral("g"), QStringLiteral("kg")};
        const QStringList length = {QStringLiteral("mm"), QStringLiteral("cm")};
        // Every kind other than length gets the weight units. An index outside the list gives an
        // empty name.
        const QStringList& list = kind == vkLength ? length : weight;
        return index >= 0 && index < list.size() ? list[index] : QString();
    }
    QString StandardColumnCaption(int code) const override
    {
        return code == dfWeight ? QStringLiteral("Weight")
               : code == dfLength ? QStringLiteral("Length") : QStringLiteral("NA");
    }
    QString FieldLabel(int code) const override
    {
        // Only the station has a label of its own, the source of the caption "Stn".
        return code == dfStation ? QStringLiteral("Stn") : QString();
    }
    QString AbsEffortUnit() const override { return QStringLiteral("set"); }
    QString RelativeEffortName() const override { return QStringLiteral("Rel. eff."); }
    QString DurationName() const override { return QStringLiteral("Duration"); }
    QString ExternalDataName(const MxVarId&) const override { return QStringLiteral("catch"); }
    QString ColumnCaptionById(int) const override { return QStringLiteral("Depth"); }

    bool lengthGone = false;
};


TEST(VariableCaption, NamesPrefixesUnitsAndBases)
{
    FakeCaptions source;
    struct Case { MxVarId key; const char* caption; };
    // The fourth argument of TestVarId picks the unit: 1 with length gives "cm", 0 with weight
    // gives "g". So weight, standard deviation, individuals and 0 read "SD Weight (g)/NO": prefix,
    // name, unit, base.
    const Case cases[] = {
        {TestVarId(vkSamples, msSum), "# N"},
        {TestVarId(vkBasicSamples, msSum), "# N(b)"},
        // "#" goes only before the counts of samples, records and effort.
        {TestVarId(vkIndividuals, msSum), "No"},
        {TestVarId(vkIndividuals, msPercent), "% No"},
        {TestVarId(vkIndividuals, msPercent, cbNone, 0, true), "CUM% No"},
        {TestVarId(vkLength, msMean, cbSamples, 1), "Length (cm)/N"},
        {TestVarId(vkWeight, msStdDev, cbIndividuals, 0), "SD Weight (g)/NO"},
        {TestVarId(vkIndividuals, msMean, cbEffort), "No/set"},
        {TestVarId(vkAbsoluteEffort, msSum), "# set"},
        // No unit for percentages and coefficients of variation.
        {TestVarId(vkWeight, msPercent), "% Weight"},
        {TestVarId(vkWeight, msVariationCoef, cbRecords), "CV Weight/REC"},
        {TestVarId(vkWeight, msUpper95, cbRecords), "+95%CI Weight (g)/REC"},
        {TestVarId(vkSampleRaising2, msSum, cbNone, 5), "Duration"},
        {TestVarId(vkStation, msSum), "Stn"},
        {TestVarId(vkShannon, msSum), "H`"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariableCaption(c.key, source), QString::fromLatin1(c.caption))
            << c.caption;
}

TEST(VariableCaption, GoneFieldsLoseTheirUnitAndTakeTheStandardName)
{
    FakeCaptions source;
    source.lengthGone = true;
    // The same key gives "Length (cm)/N" in the table above. Without the field the unit goes, but
    // the base "/N" stays.
    EXPECT_EQ(VariableCaption(TestVarId(vkLength, msMean, cbSamples, 1), source),
              QStringLiteral("Length/N"));
}

}  // namespace
