#include <gtest/gtest.h>

#include "analyses/VariableCaption.h"
#include "core/store/StdSchema.h"

namespace {

class FakeCaptions : public IMxCaptionSource
{
public:
    bool VariableFieldPresent(const MxVarId& key) const override
    {
        return !(lengthGone && (key.Kind == vkLength || key.Kind == vkConditionFactor));
    }
    QString UnitName(int kind, int index) const override
    {
        const QStringList weight = {QStringLiteral("g"), QStringLiteral("kg")};
        const QStringList length = {QStringLiteral("mm"), QStringLiteral("cm")};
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
        return code == dfStation ? QStringLiteral("Stn") : QString();
    }
    QString AbsEffortUnit() const override { return QStringLiteral("set"); }
    QString RelativeEffortName() const override { return QStringLiteral("Rel. eff."); }
    QString DurationName() const override { return QStringLiteral("Duration"); }
    QString ExternalDataName(const MxVarId&) const override { return QStringLiteral("catch"); }
    QString ColumnCaptionById(int) const override { return QStringLiteral("Depth"); }

    bool lengthGone = false;
};

MxVarId Key(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy = cbNone, int unit = 0,
            bool cumulative = false)
{
    MxVarId id;
    MakeVarId(kind, statistic, calcBy, 0, 0, 0, vkNone, cumulative, false, pbTable, unit,
              nullptr, id);
    return id;
}

TEST(VariableCaption, NamesPrefixesUnitsAndBases)
{
    FakeCaptions source;
    struct Case { MxVarId key; const char* caption; };
    const Case cases[] = {
        {Key(vkSamples, msSum), "# N"},
        {Key(vkBasicSamples, msSum), "# N(b)"},
        // "#" goes only before the counts of samples, records and effort.
        {Key(vkIndividuals, msSum), "No"},
        {Key(vkIndividuals, msPercent), "% No"},
        {Key(vkIndividuals, msPercent, cbNone, 0, true), "CUM% No"},
        {Key(vkLength, msMean, cbSamples, 1), "Length (cm)/N"},
        {Key(vkWeight, msStdDev, cbIndividuals, 0), "SD Weight (g)/NO"},
        {Key(vkIndividuals, msMean, cbEffort), "No/set"},
        {Key(vkAbsoluteEffort, msSum), "# set"},
        // No unit for percentages and coefficients of variation.
        {Key(vkWeight, msPercent), "% Weight"},
        {Key(vkWeight, msVariationCoef, cbRecords), "CV Weight/REC"},
        {Key(vkWeight, msUpper95, cbRecords), "+95%CI Weight (g)/REC"},
        {Key(vkSampleRaising2, msSum, cbNone, 5), "Duration"},
        {Key(vkStation, msSum), "Stn"},
        {Key(vkShannon, msSum), "H`"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariableCaption(c.key, source), QString::fromLatin1(c.caption))
            << c.caption;
}

TEST(VariableCaption, GoneFieldsLoseTheirUnitAndTakeTheStandardName)
{
    FakeCaptions source;
    source.lengthGone = true;
    EXPECT_EQ(VariableCaption(Key(vkLength, msMean, cbSamples, 1), source),
              QStringLiteral("Length/N"));
}

}  // namespace
