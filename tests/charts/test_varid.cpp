/*
 * Pins the behaviour of the table variable helpers and chart option helpers through expected
 * values. Most tests build a variable with full(), which fills the fields with distinctive values,
 * then change one field or pass it to a helper and check what comes back. The XML tests send
 * variables through an element and compare the result with equalFields(), or read handmade
 * attributes through readFrom(). The stored code lists are a file format contract: internal codes
 * may be renumbered, but the numbers written to a project must stay as listed. No state is shared
 * between tests, so they can run in any order.
 */
#include <vector>

#include <gtest/gtest.h>

#include "charts/base/ChartOptions.h"
#include "charts/table/VarId.h"
#include "core/store/Units.h"
#include "core/files/Xml.h"

namespace {

// Builds a variable whose other fields differ from what the reader supplies for missing
// attributes, so a field lost on the way shows up. The kind must not be 0: MakeVarId then leaves
// its output alone and v comes back without these values.
MxVarId full(int kind, int statistic, int calcBy)
{
    MxVarId v;
    MakeVarId(static_cast<MxVarKind>(kind), static_cast<MxStatistic>(statistic),
              static_cast<MxCalcBy>(calcBy), 12, 3, -30000, vkWeight, true, true, pbColumn, 7,
              nullptr, v);
    return v;
}

// Compares the eleven stored fields and leaves out Link. It is stricter than SameVarId, which
// ignores SumTotals and, for some kinds, Unit, so it can prove that a round trip or a copy lost
// nothing.
bool equalFields(const MxVarId& a, const MxVarId& b)
{
    return a.Kind == b.Kind && a.Statistic == b.Statistic && a.CalcBy == b.CalcBy
           && a.Restrictions == b.Restrictions && a.RankTest == b.RankTest
           && a.RankLevel == b.RankLevel && a.ExcludeKind == b.ExcludeKind
           && a.Cumulative == b.Cumulative && a.SumTotals == b.SumTotals
           && a.PercentBase == b.PercentBase && a.Unit == b.Unit;
}

using Attrs = std::vector<std::pair<const char*, const char*>>;

// Reads into a variable that is already filled, not a fresh one. A field expected to be 0 or false
// afterwards therefore proves that the reader resets what an absent attribute leaves open.
MxVarId readFrom(const Attrs& attrs)
{
    XmlElement node(QStringLiteral("var"));
    for (const auto& [name, value] : attrs)
        node.setAttribute(QString::fromLatin1(name), QString::fromLatin1(value));
    MxVarId v = full(1, 1, 1);
    ReadVarIdAttrs(node, QString(), v);
    return v;
}

TEST(VarIdXml, EveryCodeInsideTheTablesSurvivesWriteAndRead)
{
    // Starts at 1 because full() cannot build kind 0. Statistic and calcBy do start at 0, which is
    // a real code for both.
    for (int kind = 1; kind < VarKindCount; ++kind) {
        for (int statistic = 0; statistic < StatisticCount; ++statistic) {
            for (int calcBy = 0; calcBy < CalcByCount; ++calcBy) {
                const MxVarId written = full(kind, statistic, calcBy);
                XmlElement node(QStringLiteral("rv"));
                WriteVarIdAttrs(written, node, QStringLiteral("Y"));
                // Only the node can carry values into this variable, and the prefix must match the
                // one used for writing or no attribute is found.
                MxVarId read;
                ReadVarIdAttrs(node, QStringLiteral("Y"), read);
                // ASSERT ends the test at the first mismatch, so one broken table entry does not
                // flood the log; the streamed codes identify the combination.
                ASSERT_TRUE(equalFields(written, read)) << kind << " " << statistic << " " << calcBy;
            }
        }
    }
}

TEST(VarIdXml, StoredCodesAreThoseOfExistingProjects)
{
    // Weight, Mean, by individuals.
    XmlElement node(QStringLiteral("rv"));
    WriteVarIdAttrs(full(vkWeight, msMean, cbIndividuals), node, QStringLiteral("P"));
    // The prefix goes in front of each attribute name, P + BAS here. Weight has internal code 14
    // but is stored as 13.
    EXPECT_EQ(node.attribute(QStringLiteral("PBAS")), QStringLiteral("13"));
    EXPECT_EQ(node.attribute(QStringLiteral("PSTA")), QStringLiteral("8"));
    EXPECT_EQ(node.attribute(QStringLiteral("PCL")), QStringLiteral("1"));
    EXPECT_EQ(node.attribute(QStringLiteral("PCUM")), QStringLiteral("True"));
    // The excluded kind is stored as its internal code, without the translation used for the kind
    // itself: the same vkWeight is 13 in PBAS and 14 here.
    EXPECT_EQ(node.attribute(QStringLiteral("PVEZ")), QStringLiteral("14"));
    // One attribute for each field that equalFields() compares; the link is not written.
    EXPECT_EQ(node.attributes().size(), 11);

    // Every internal code against the stored code list.
    const int kinds[VarKindCount] = {0,  1,  2,  4,  36, 3,  5,  6,  7,  8,  9,  10, 11,
                                     12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 22, 24,
                                     25, 26, 27, 28, 35, 29, 30, 31, 32, 33, 34};
    // The position is the internal code and the value the stored one, so internal 4 is stored as
    // 36 and internal 30 as 35. Each stored code occurs once, which reading back depends on. If
    // the enum grows, C++ fills the missing tail with 0 and this loop fails until the new stored
    // code is added.
    for (int k = 0; k < VarKindCount; ++k)
        EXPECT_EQ(StoredVarKind(k), kinds[k]) << k;
    // Only internal code 6 is out of sequence, stored as 14; codes 7 to 14 therefore shift down by
    // one.
    const int statistics[StatisticCount] = {0, 1, 2, 3, 4, 5, 14, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16};
    for (int s = 0; s < StatisticCount; ++s)
        EXPECT_EQ(StoredStatistic(s), statistics[s]) << s;
    // Records and individuals swap places: internal 1 is stored as 2 and internal 2 as 1.
    const int calcBys[CalcByCount] = {0, 2, 1, 3, 4, 5};
    for (int c = 0; c < CalcByCount; ++c)
        EXPECT_EQ(StoredCalcBy(c), calcBys[c]) << c;

    // An internal code outside its table is written as -1.
    MxVarId odd = full(vkWeight, msSum, cbNone);
    // The tables hold 37 kinds, 17 statistics and 6 calcBy codes, so 40, 17 and 9 each fall
    // outside. 17 is the first statistic past the end.
    odd.Kind = static_cast<MxVarKind>(40);
    odd.Statistic = static_cast<MxStatistic>(17);
    odd.CalcBy = static_cast<MxCalcBy>(9);
    XmlElement oddNode(QStringLiteral("rv"));
    WriteVarIdAttrs(odd, oddNode, QString());
    EXPECT_EQ(oddNode.attribute(QStringLiteral("BAS")), QStringLiteral("-1"));
    EXPECT_EQ(oddNode.attribute(QStringLiteral("STA")), QStringLiteral("-1"));
    EXPECT_EQ(oddNode.attribute(QStringLiteral("CL")), QStringLiteral("-1"));
}

TEST(VarIdXml, ReadingUnknownAbsentAndUnreadableCodes)
{
    struct Case
    {
        Attrs attrs;
        int kind, statistic, calcBy;
    };
    // Two fallbacks must be kept apart. A readable number without a table entry, such as 99 or the
    // -1 written for odd codes, gives msSum as the statistic. An absent or unreadable one gives
    // msBasicSubtotal. Kind and calcBy fall back to their none values either way.
    const Case cases[] = {
        {{{"BAS", "36"}, {"STA", "6"}}, vkCountCells, msSum, cbNone},
        {{{"BAS", "35"}, {"STA", "14"}}, vkSpeciesCount, msHalfWidth95, cbNone},
        {{{"BAS", "22"}, {"CL", "2"}}, vkSampleRaising2, msBasicSubtotal, cbRecords},
        {{{"BAS", "99"}, {"STA", "99"}, {"CL", "7"}}, vkNone, msSum, cbNone},
        {{{"BAS", "-1"}, {"STA", "-1"}, {"CL", "-1"}}, vkNone, msSum, cbNone},
        {{}, vkNone, msBasicSubtotal, cbNone},
        {{{"BAS", "abc"}, {"STA", "x"}, {"CL", ""}}, vkNone, msBasicSubtotal, cbNone},
    };
    for (const Case& c : cases) {
        const MxVarId v = readFrom(c.attrs);
        EXPECT_EQ(v.Kind, c.kind);
        EXPECT_EQ(v.Statistic, c.statistic);
        EXPECT_EQ(v.CalcBy, c.calcBy);
    }

    const MxVarId none = readFrom({});
    EXPECT_EQ(none.Restrictions, 0);
    EXPECT_EQ(none.RankLevel, 0);
    EXPECT_FALSE(none.Cumulative);
    EXPECT_FALSE(none.SumTotals);
    EXPECT_EQ(none.PercentBase, pbTable);
    EXPECT_EQ(none.Unit, 0);

    // Unreadable numbers and booleans take the defaults; other booleans
    // and a percentage base outside the table are kept.
    const MxVarId bad = readFrom({{"RES", "x"}, {"CUM", "maybe"}, {"SUT", "1"}, {"PBA", "7"}});
    EXPECT_EQ(bad.Restrictions, 0);
    EXPECT_FALSE(bad.Cumulative);
    // The writer produces "True", but the reader accepts "1" as well.
    EXPECT_TRUE(bad.SumTotals);
    EXPECT_EQ(bad.PercentBase, 7);
}

TEST(VarId, Identity)
{
    const MxVarId weight = full(vkWeight, msSum, cbNone);
    MxVarId other = weight;
    // SumTotals is not part of a variable's identity.
    other.SumTotals = !other.SumTotals;
    EXPECT_TRUE(SameVarId(weight, other));
    other = weight;
    other.Unit = 2;
    EXPECT_TRUE(SameVarId(weight, other));  // Weight ignores its unit
    // For a count of individuals the unit does matter: 7 against 2 makes two different variables.
    const MxVarId number = full(vkIndividuals, msSum, cbNone);
    other = number;
    other.Unit = 2;
    EXPECT_FALSE(SameVarId(number, other));
    other = number;
    // The percentage base separates variables even when the statistic is a plain sum.
    other.PercentBase = pbRow;
    EXPECT_FALSE(SameVarId(number, other));

    // Links count for external data only.
    class Link : public IMxVarLink
    {
    } a, b;
    MxVarId external = full(vkExternal, msSum, cbNone);
    external.Link = &a;
    other = external;
    other.Link = &b;
    EXPECT_FALSE(SameVarId(external, other));
    MxVarId column = full(vkTableColumn, msSum, cbNone);
    column.Link = &a;
    other = column;
    other.Link = &b;
    EXPECT_TRUE(SameVarId(column, other));

    // Kind 0 leaves the output alone.
    MxVarId kept = number;
    // Nearly every argument differs from what number holds, so a partial write to the output would
    // be caught.
    MakeVarId(vkNone, msMean, cbSamples, 0, 0, 0, vkNone, false, false, pbTable, 0, nullptr, kept);
    EXPECT_TRUE(equalFields(kept, number));

    EXPECT_EQ(EmptyVarId().Kind, vkNone);
    // The empty variable carries msSum, not the msBasicSubtotal that reading an empty node gives.
    EXPECT_EQ(EmptyVarId().Statistic, msSum);
    EXPECT_EQ(SDVarId(number).Statistic, msStdDev);
    EXPECT_TRUE(IsMeanVarId(full(vkLength, msMean, cbIndividuals)));
}

TEST(VarId, Denominators)
{
    // A mean's count: the other fields are copied.
    MxVarId mean = full(vkWeight, msMean, cbIndividuals);
    // Statistic and calcBy must be reset along with the kind; otherwise the divisor would itself
    // be a mean.
    const MxVarId byCount = DenominatorVarId(mean);
    EXPECT_EQ(byCount.Kind, vkBioRecords);
    EXPECT_EQ(byCount.Statistic, msSum);
    EXPECT_EQ(byCount.CalcBy, cbNone);
    EXPECT_EQ(byCount.Restrictions, 12);
    EXPECT_EQ(byCount.RankLevel, -30000);
    EXPECT_EQ(byCount.ExcludeKind, vkWeight);
    EXPECT_TRUE(byCount.Cumulative);
    EXPECT_TRUE(byCount.SumTotals);
    EXPECT_EQ(byCount.PercentBase, pbColumn);
    EXPECT_EQ(byCount.Unit, 7);

    // A percentage: the page sum of the same kind.
    MxVarId percent = full(vkFrequency, msPercent, cbNone);
    percent.PercentBase = pbRow;
    const MxVarId sum = DenominatorVarId(percent);
    EXPECT_EQ(sum.Kind, vkFrequency);
    EXPECT_EQ(sum.Statistic, msSum);
    // The base becomes the page although the percentage was by row, and unit, cumulation and
    // totals are cleared. Restrictions stay, so both parts of the fraction cover the same data.
    EXPECT_EQ(sum.PercentBase, pbPage);
    EXPECT_EQ(sum.Unit, 0);
    EXPECT_FALSE(sum.Cumulative);
    EXPECT_FALSE(sum.SumTotals);
    EXPECT_EQ(sum.Restrictions, 12);

    const MxVarId staged = DenominatorVarId(full(vkMaturity, msSum, cbNone));
    EXPECT_EQ(staged.Kind, vkIndividuals);
    EXPECT_EQ(staged.Restrictions, 12 | vrStaged);
    MxVarId maturity = full(vkMaturity, msSum, cbNone);
    // The 12 used above already contains bit 8, so it comes out unchanged. Starting from 1 shows
    // the bit being added: 1 | 8 = 9.
    maturity.Restrictions = 1;
    EXPECT_EQ(DenominatorVarId(maturity).Restrictions, 9);
    // Also divides by individuals, but adds no restriction.
    const MxVarId all = DenominatorVarId(full(vkInvestigation, msSum, cbNone));
    EXPECT_EQ(all.Kind, vkIndividuals);
    EXPECT_EQ(all.Restrictions, 12);

    EXPECT_TRUE(HasDenominator(mean));
    EXPECT_TRUE(HasDenominator(percent));
    EXPECT_FALSE(HasDenominator(full(vkWeight, msSum, cbNone)));
}

TEST(VarId, CountsAndStatisticsOfTheBases)
{
    struct Case
    {
        int kind, calcBy;
        int meanBase, square, cross;
    };
    // A ratio of # Individuals or Weight counts records or samples.
    const Case cases[] = {
        {vkIndividuals, cbIndividuals, vkBioRecords, msSumOfSquares, msSumTimesIndividuals},
        {vkWeight, cbEffort, vkSamples, msSumOfSquares, msSumTimesEffort},
        {vkWeight, cbSamples, vkSamples, msSum, msSum},
        {vkLength, cbIndividuals, vkIndividuals, msSum, msSum},
        {vkLength, cbEffort, vkAbsoluteEffort, msSum, msSum},
        {vkIndividuals, cbRecords, vkBioRecords, msSum, msSum},
        {vkIndividuals, cbBasicSamples, vkBasicSamples, msSum, msSum},
        {vkIndividuals, cbNone, vkNone, msSum, msSum},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeanBaseKind(c.kind, c.calcBy), c.meanBase) << c.kind << " " << c.calcBy;
        EXPECT_EQ(DenominatorSquareStatistic(c.kind, c.calcBy), c.square);
        EXPECT_EQ(CrossProductStatistic(c.kind, c.calcBy), c.cross);
    }
    // Indexed by calcBy code. Individuals are gathered at record level and effort at sample level,
    // so neither has a level of its own.
    const MxWalkLevel levels[CalcByCount] = {
        MxWalkLevel::None,         // cbNone
        MxWalkLevel::Record,       // cbRecords
        MxWalkLevel::Record,       // cbIndividuals
        MxWalkLevel::Sample,       // cbEffort
        MxWalkLevel::BasicSample,  // cbBasicSamples
        MxWalkLevel::Sample,       // cbSamples
    };
    for (int c = 0; c < CalcByCount; ++c)
        EXPECT_EQ(CalcByLevel(c), levels[c]);
    EXPECT_EQ(CalcByVarKind(cbEffort), vkAbsoluteEffort);
    EXPECT_EQ(LevelSubtotalStatistic(MxWalkLevel::BasicSample), msBasicSubtotal);
    EXPECT_EQ(LevelSubtotalStatistic(MxWalkLevel::Sample), msSampleSubtotal);
    // Records have no subtotal statistic and use the plain sum.
    EXPECT_EQ(LevelSubtotalStatistic(MxWalkLevel::Record), msSum);
    // Frequency is the exception, taken as a share of the samples; Weight is a share of itself.
    EXPECT_EQ(PercentBaseKind(vkFrequency), vkSamples);
    EXPECT_EQ(PercentBaseKind(vkWeight), vkWeight);
    for (int s = 0; s < StatisticCount; ++s)
        EXPECT_EQ(IsDerivedStatistic(s), s == 6 || s == 8 || s == 9 || s >= 12) << s;
}

TEST(VarId, Texts)
{
    const QString unit = QStringLiteral("gillnet");
    EXPECT_EQ(VarKindName(vkBasicSamples, unit), QStringLiteral("# Basic gillnet samples"));
    EXPECT_EQ(VarKindName(vkSamples, unit), QStringLiteral("# gillnet samples"));
    EXPECT_EQ(VarKindName(vkFrequency, unit), QStringLiteral("Frequency of occurrance"));
    EXPECT_EQ(VarKindName(vkSampleRaising1, unit), QStringLiteral("Sample raising 1."));
    EXPECT_EQ(VarKindName(vkTableColumn, unit), QStringLiteral("Table column"));
    // 16 and 21 lie inside the table but have no name, while 37 and 255 lie beyond it. Callers get
    // an empty string in both situations.
    for (int k : {16, 21, 37, 255})
        EXPECT_TRUE(VarKindName(k, unit).isEmpty()) << k;

    const QString hours = QStringLiteral("hours");
    EXPECT_EQ(VarKindDescription(vkSamples, unit, hours),
              QStringLiteral("Returns the number of primary samples = the physical sample size = "
                             "# individual gillnet observations = # PSUs"));
    EXPECT_EQ(VarKindDescription(vkAbsoluteEffort, unit, hours),
              QStringLiteral("Returns the absolute effort (summed # hours or samples)."));
    EXPECT_EQ(VarKindDescription(vkRelativeBiomass, unit, hours),
              QStringLiteral("Returns the relative biomass = Biomass per hours"));
    EXPECT_EQ(VarKindDescription(vkFrequency, unit, hours),
              QStringLiteral("Returns the number of primary sample units (N) in which biological "
                             "occurrance (presence) by group element is observed."));
    EXPECT_EQ(VarKindDescription(vkExternal, unit, hours),
              QStringLiteral("Returns the data obtained from an external connected text file of "
                             "matching dimension. Connect by pressing [") + QString(3, QChar(0xB7))
                  + QStringLiteral("] on link."));
    // A kind without a text of its own yields just the shared opening, trailing space included.
    EXPECT_EQ(VarKindDescription(vkMesh, unit, hours), QStringLiteral("Returns the "));

    const int categories[VarKindCount] = {1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1,
                                          1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 1};
    for (int k = 0; k < VarKindCount; ++k)
        EXPECT_EQ(VarKindCategory(k), categories[k]) << k;

    // The label is an in-out argument: effort and unknown codes leave it alone, so the caller's
    // effort unit, "hours" here, survives as the label.
    QString label = QStringLiteral("hours");
    CalcByLabel(cbEffort, label);
    CalcByLabel(9, label);
    EXPECT_EQ(label, QStringLiteral("hours"));
    CalcByLabel(cbBasicSamples, label);
    EXPECT_EQ(label, QStringLiteral("N(b)"));
    CalcByLabel(cbIndividuals, label);
    EXPECT_EQ(label, QStringLiteral("NO"));

    QString base = QStringLiteral("x");
    // An unknown base also keeps the caller's text, unlike AxisName, which returns an empty
    // string.
    PercentBaseName(4, base);
    EXPECT_EQ(base, QStringLiteral("x"));
    PercentBaseName(pbColumn, base);
    EXPECT_EQ(base, QStringLiteral("Column"));

    EXPECT_EQ(AxisName(2), QStringLiteral("Pages"));
    EXPECT_TRUE(AxisName(3).isEmpty());
    EXPECT_EQ(AxisAttrName(1), QStringLiteral("Axis1"));
    EXPECT_EQ(OppositeAxis(0), 1);
    EXPECT_EQ(OppositeAxis(1), 0);
    // Rows and columns swap; pages have no opposite and map to themselves.
    EXPECT_EQ(OppositeAxis(2), 2);

    EXPECT_EQ(AnalysisKindName(3), QStringLiteral("Catch rates (CPUE) by sample"));
    EXPECT_EQ(AnalysisKindTag(3), QStringLiteral("CPUETimeAnl"));
    EXPECT_EQ(AnalysisKindTag(4), QStringLiteral("CPUESampAnl"));
    EXPECT_EQ(AnalysisKindTag(10), QStringLiteral("LeWeAnl"));
    EXPECT_TRUE(AnalysisKindTag(11).isEmpty());
}

TEST(VarId, UnitFactors)
{
    // TUnits holds unique pointers, which cannot be copied out of an initializer list, so the
    // units are created one by one.
    auto units = [](std::initializer_list<std::pair<const char*, double>> list) {
        TUnits u;
        for (const auto& [name, factor] : list)
            u.push_back(std::make_unique<TUnit>(nullptr, QString::fromLatin1(name), factor));
        return u;
    };
    // Without a cm entry the factor is derived from mm: 1 * 10 = 10. A cm entry is taken as it
    // stands, giving 0.1 in the next check, and with neither the factor is 1.
    EXPECT_DOUBLE_EQ(CmFactor(units({{"mm", 1}})), 10);
    EXPECT_DOUBLE_EQ(CmFactor(units({{"cm", 0.1}, {"mm", 1}})), 0.1);
    EXPECT_DOUBLE_EQ(CmFactor(units({})), 1);
    EXPECT_DOUBLE_EQ(GramFactor(units({{"kg", 1}})), 0.001);
    // The g entry wins although kg comes first; kg alone would give 1 / 1000 = 0.001.
    EXPECT_DOUBLE_EQ(GramFactor(units({{"kg", 1}, {"g", 1000}})), 1000);
    EXPECT_DOUBLE_EQ(GramFactor(units({{"lb", 2}})), 1);
}

TEST(ChartOptions, CaptionsAndSets)
{
    EXPECT_EQ(ChartOptionCaption(coShowAxis), QStringLiteral("Show axis"));
    EXPECT_EQ(ChartOptionCaption(coSplitSeries), QStringLiteral("Split series"));
    EXPECT_EQ(ChartOptionCaption(coLogTransformation), QStringLiteral("Log transformation"));
    EXPECT_EQ(ChartOptionCaption(coVerticalText), QStringLiteral("Vertical text"));
    EXPECT_EQ(ChartOptionCaption(coAllPages), QStringLiteral("All pages"));
    EXPECT_EQ(ChartOptionCaption(coShowHorizontalPercentileLine),
              QStringLiteral("Show horizontal percentile line"));
    // Codes 0 to 69 must each have a caption; a new option without one fails here.
    for (int o = 0; o < 70; ++o)
        EXPECT_FALSE(ChartOptionCaption(o).isEmpty()) << o;
    for (int o : {70, 71, 72, 73, -1})
        EXPECT_TRUE(ChartOptionCaption(o).isEmpty()) << o;

    const MxChartOptionSet set{coMajorGrid, coRotateTickText, coShowSeries};
    EXPECT_EQ(CountChartOptions(set), 3);
    // The index counts from 0 through the members in ascending code order, here 3, 7 and 20. An
    // index past the last member gives 255, as does an empty set.
    EXPECT_EQ(NthChartOption(0, set), 3);
    EXPECT_EQ(NthChartOption(1, set), 7);
    EXPECT_EQ(NthChartOption(2, set), 20);
    EXPECT_EQ(NthChartOption(3, set), 255);
    EXPECT_EQ(NthChartOption(0, MxChartOptionSet()), 255);
    // A code without a caption can still be a member and is found like the others.
    EXPECT_EQ(NthChartOption(0, MxChartOptionSet{coUnused72}), 72);
}

}  // namespace
