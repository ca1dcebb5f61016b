#include <gtest/gtest.h>

#include <QStringList>

#include "analyses/RequiredVariables.h"
#include "tests/analyses/VarIdSupport.h"

namespace {

QString Describe(const MxVarIdList& list)
{
    QStringList parts;
    for (const MxVarIdObj& e : list)
        parts << QStringLiteral("(%1,%2,%3)").arg(int(e.VarId.Kind)).arg(int(e.VarId.Statistic))
                     .arg(int(e.VarId.CalcBy));
    return parts.join(QLatin1Char(' '));
}

// The closure the way the analysis forms it for a shown Mean: the key, then
// its SD (hand-worked from the dependency tables).
TEST(RequiredVariables, MeanOfWeightByIndividuals)
{
    MxClosureSettings settings;
    MxVarIdList list;
    const MxVarId mean = TestVarId(vkWeight, msMean, cbIndividuals);
    AddKeyWithDependencies(mean, settings, list);
    AddKeyWithDependencies(SDVarId(mean), settings, list);
    EXPECT_EQ(Describe(list).toStdString(),
              std::string("(14,7,2) (13,7,0) (14,9,2) (3,7,0) (14,2,2) (13,2,0) (14,5,2) "
                             "(14,12,2)"));
}

TEST(RequiredVariables, LevelsOfEffortAndCumulativeCopies)
{
    MxClosureSettings settings;
    const MxVarId effort = TestVarId(vkAbsoluteEffort, msSum);
    EXPECT_EQ(ClosureAverageLevel(effort, settings), MxWalkLevel::BasicSample);
    settings.SumsEffortPerRecord = true;
    EXPECT_EQ(ClosureAverageLevel(effort, settings), MxWalkLevel::Record);
    // Samples are counted per sample, through their sample subtotal.
    MxVarIdList list;
    AddKeyWithDependencies(TestVarId(vkSamples, msSum), settings, list);
    EXPECT_EQ(Describe(list), QStringLiteral("(2,1,0) (2,7,0)"));
    // A cumulative percentage needs the plain one first.
    list.clear();
    AddKeyWithDependencies(TestVarId(vkIndividuals, msPercent, cbNone, 0, true), settings, list);
    EXPECT_EQ(Describe(list), QStringLiteral("(13,7,0) (13,8,0) (13,8,0)"));
    EXPECT_FALSE(list[1].VarId.Cumulative);
    EXPECT_TRUE(list[2].VarId.Cumulative);
    // A base of records or individuals makes any key non-sample.
    EXPECT_TRUE(ClosureIsSampleVariable(TestVarId(vkSamples, msSum), settings));
    EXPECT_FALSE(ClosureIsSampleVariable(TestVarId(vkSamples, msMean, cbRecords), settings));
    EXPECT_TRUE(ClosureIsSampleVariableOrCount(TestVarId(vkFrequency, msSum), settings));
}

TEST(RequiredVariables, KeysWhoseFieldIsGoneAreLeftOut)
{
    MxClosureSettings settings;
    settings.FieldPresent = [](const MxVarId& key) { return key.Kind != vkLength; };
    MxVarIdList list;
    AddKeyWithDependencies(TestVarId(vkLength, msMean, cbIndividuals), settings, list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
