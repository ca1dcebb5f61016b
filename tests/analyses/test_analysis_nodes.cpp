// The analysis, its axes and variables as nodes: what a new one holds, the
// stored form read and written back, the required keys of a mean, and the
// variables a project without lengths refuses.

#include <gtest/gtest.h>

#include "analyses/ChartCollections.h"
#include "tests/analyses/AnalysisFixture.h"

namespace {

// Builds an analysis from a fresh SurveyFixture in each test, changes its axes and variables
// through the node's own methods, and compares getters, group-table entries or saved bytes with
// fixed expectations. NewAnalysis gives empty axes, while LayoutA comes with variables already in
// place. Project properties are set before the analysis is made or read, since the tests expect it
// to pick them up from there. Saving and rereading go through the fixture, and message answers are
// queued before the call that asks.
QByteArray Saved(MxCatchAnalysis& a) { return SurveyFixture::Saved(a); }

// The caller ends the returned analysis with Free(), as both tests that read successfully do. When
// reading throws there is no pointer to free.
MxCatchAnalysis* Reread(SurveyFixture& f, const QByteArray& xml) { return f.Reread(xml); }

}  // namespace

TEST(AnalysisNodes, ANewAnalysisAndItsAxes)
{
    SurveyFixture f;
    // Set before NewAnalysis, so the later check of GetLowestMatureStage shows that a new analysis
    // takes its stage from the project.
    f.Project()->GetProperties()->SetDefaultMatureStage(3);
    MxCatchAnalysis* a = f.NewAnalysis();
    EXPECT_EQ(a->GetCaption(), AnalysisKindName(0));
    EXPECT_EQ(a->GetSortPar(), -1);
    EXPECT_EQ(a->GetSortLoc(), MxRowSort::ByKey);
    EXPECT_TRUE(a->GetSortAsc());
    EXPECT_TRUE(a->GetMakeDefaultCharts());
    EXPECT_TRUE(a->GetBuildRangeInfo());
    EXPECT_EQ(a->GetLowestMatureStage(), 3);
    EXPECT_EQ(a->GetImageIndex(), 25);
    const char* captions[] = {"Rows", "Columns", "Pages"};
    for (int i = 0; i < 3; ++i) {
        MxAxisInfo* axis = a->Axis(i);
        EXPECT_EQ(axis->GetCaption(), captions[i]);
        EXPECT_EQ(axis->GetGroupField(), -1);
        EXPECT_EQ(axis->GetTimeInterval(), tiMonth);
        EXPECT_TRUE(axis->GetNameByLowInt());
        EXPECT_EQ(axis->GetVariableCount(), 0);
    }
    a->SetQuery(f.smallFish);
    EXPECT_EQ(a->GetImageIndex(), 26);
    // A new Sum of Weight in kg shows 3 decimals; means 1.
    MxVarId kg = Key(vkWeight, msSum);
    kg.Unit = 1;
    EXPECT_EQ(a->Axis(2)->AddVariable(kg, QString(), false)->GetDecimals(), 3);
    MxReportVariable* mean = a->Axis(2)->AddVariable(Key(vkIndividuals, msMean, cbSamples), QString(), false);
    EXPECT_EQ(mean->GetDecimals(), 1);
    EXPECT_EQ(mean->GetCaption(), "No/N");
    EXPECT_EQ(mean->GetColor(), -10);
    EXPECT_EQ(mean->GetAlignment(), 1);
    EXPECT_TRUE(mean->GetUseDefaultLabel());
}

TEST(AnalysisNodes, StoredFormRoundTripsInEveryLocale)
{
    for (const char* localeName : {"en_US", "de_DE"}) {
        SCOPED_TRACE(localeName);
        SurveyFixture f;
        // German settings write a decimal comma, so the limit 2.5 set below would come back
        // changed if the stored form followed the locale.
        ScopedLocaleSettings locale{QString::fromLatin1(localeName)};
        MxCatchAnalysis* a = f.LayoutA();
        a->SetStd(MxCatchAnalysis::StdRelativeEffort);
        a->SetUao(true);
        a->Axis(0)->SetGroupField(f.Field("Length"));
        a->Axis(0)->SetIntervalKind(MxIntervalKind::Fixed);
        a->Axis(0)->SetFixedInterval(25);
        a->Axis(0)->SetIntervalPower(1);
        MxReportVariable* v = a->Axis(2)->Variable(0);
        v->SetConditionalFormat(true);
        v->GetSelectRange().SetMinValue(2.5);
        a->SetSortPar(v->GetId());
        const QByteArray first = Saved(*a);
        MxCatchAnalysis* b = Reread(f, first);
        // Equal bytes cover the attributes not checked one by one. A value missing from both texts
        // would go unnoticed here, which is why the getters below are compared as well.
        EXPECT_EQ(Saved(*b), first);
        EXPECT_EQ(b->Axis(2)->GetVariableCount(), 3);
        EXPECT_EQ(b->GetSortPar(), v->GetId());
        EXPECT_DOUBLE_EQ(b->Axis(2)->Variable(0)->GetSelectRange().GetMinValue(), 2.5);
        b->Free();
    }
}

TEST(AnalysisNodes, AbsentAttributesAndKeptChartElements)
{
    SurveyFixture f;
    f.Project()->GetProperties()->SetDefaultMatureStage(4);
    const QByteArray bare =
        "<GenAnl SortPar=\"7\"><Axis0/><chm><Chart Name=\"a\"><Series X=\"1\"/></Chart></chm>"
        "<dgm><Diagram Name=\"d\"/></dgm></GenAnl>";
    MxCatchAnalysis* a = Reread(f, bare);
    EXPECT_EQ(a->GetSortPar(), 7);
    // Absent attributes do not give the state of a new analysis: a new one sorts by key and
    // ascending, while a stored one without these attributes reads as no sort and not ascending.
    // The two flags below read as true in both cases.
    EXPECT_EQ(a->GetSortLoc(), MxRowSort::None);
    EXPECT_FALSE(a->GetSortAsc());
    EXPECT_TRUE(a->GetMakeDefaultCharts());
    EXPECT_TRUE(a->GetBuildRangeInfo());
    EXPECT_EQ(a->GetLowestMatureStage(), 4);
    // An axis element without GrpFld groups by sample.
    EXPECT_EQ(a->Axis(0)->GetGroupField(), 0);
    // The text has no Axis1 element at all, so this axis stays ungrouped at -1, unlike Axis0,
    // whose element is present but empty.
    EXPECT_EQ(a->Axis(1)->GetGroupField(), -1);
    // The chart and the diagram of the file are members of the collections
    // (kept, as everything read is) and are written back.
    ASSERT_TRUE(a->GetChartManager() && a->GetDiagramManager());
    EXPECT_EQ(a->GetChartManager()->GetCount(), 1);
    EXPECT_EQ(a->GetDiagramManager()->GetCount(), 1);
    XmlDocument saved = XmlDocument::parse(Saved(*a));
    EXPECT_TRUE(saved.root()->firstChild(QStringLiteral("chm"))->firstChild(QStringLiteral("Chart")));
    EXPECT_TRUE(saved.root()->firstChild(QStringLiteral("dgm"))->firstChild(QStringLiteral("Diagram")));
    a->Free();

    // A number that is none ends the reading with nothing left.
    EXPECT_ANY_THROW(Reread(f, "<GenAnl Std=\"x\"/>"));
}

TEST(AnalysisNodes, AMeanOnPagesAccumulatesItsSumsSpreadAndSamples)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    // Free also takes the variable off its axis, which shrinks the count and ends the loop. Index
    // 0 is used each time because the remaining variables move up.
    while (a->Axis(2)->GetVariableCount() > 0)
        a->Axis(2)->Variable(0)->Free();
    a->Axis(2)->AddVariable(Key(vkWeight, msMean, cbIndividuals), QString(), false);
    a->GetGroupTable()->Reset();
    QList<QList<int>> keys;
    for (const MxVarIdObj& entry : a->GetGroupTable()->Axis(2).Variables()) {
        QList<int> k{entry.VarId.Kind, entry.VarId.Statistic};
        // An entry without a divisor becomes a pair and one with a divisor a triple, so the
        // expected list also shows which keys carry CalcBy.
        if (entry.VarId.CalcBy != cbNone)
            k << entry.VarId.CalcBy;
        keys << k;
    }
    // One mean on the axis yields ten entries. Lists compare element by element, so the order of
    // the entries is checked along with their content.
    const QList<QList<int>> expected = {{14, 7, 2}, {13, 7},    {14, 9, 2}, {3, 7},  {14, 2, 2},
                                        {13, 2},    {14, 5, 2}, {14, 12, 2}, {2, 1}, {2, 7}};
    EXPECT_EQ(keys, expected);
}

TEST(AnalysisNodes, LengthVariablesWithoutLengthsAreRefused)
{
    SurveyFixture f;
    f.Project()->GetProperties()->SetHasLength(false);
    MxCatchAnalysis* a = f.NewAnalysis();
    // The answer is queued first because AddVariable asks during the call. The refusal then shows
    // in three ways: the message, the null result and the unchanged count.
    Messages().expect(MsgAnswer::Ok);
    EXPECT_EQ(a->Axis(2)->AddVariable(Key(vkLength, msMean, cbIndividuals), QString(), false), nullptr);
    EXPECT_EQ(a->Axis(2)->GetVariableCount(), 0);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"Length data for variable 'Length/NO' no longer exist"});
}

TEST(AnalysisNodes, RemovingTheSortVariableEndsTheSort)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    MxReportVariable* sorter = a->Axis(1)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
    a->SetSortPar(sorter->GetId());
    // SetSortPar alone has moved the sort to the column variable. This is asserted because the
    // checks after Free would prove nothing without it.
    ASSERT_EQ(a->GetSortLoc(), MxRowSort::ByColumnVariable);
    sorter->Free();
    EXPECT_EQ(a->GetSortPar(), -1);
    EXPECT_EQ(a->GetSortLoc(), MxRowSort::None);
}

TEST(AnalysisNodes, SpeciesRowsByLatinNameAreItalic)
{
    SurveyFixture f;
    f.Project()->GetProperties()->SetSpecOrLatin(true);
    MxCatchAnalysis* a = f.NewAnalysis();
    a->Axis(1)->SetGroupField(f.Field("Species"));
    // The same field and Latin-name setting leave the columns axis upright; of the two axes tried,
    // the rows axis is the one that turns italic.
    EXPECT_FALSE(a->Axis(1)->GetFont().italic());
    a->Axis(0)->SetGroupField(f.Field("Species"));
    EXPECT_TRUE(a->Axis(0)->GetFont().italic());
    a->Axis(0)->SetGroupField(f.Field("Mesh"));
    // Leaving Species does not put the font back: the italic set on entering it stays when rows
    // are grouped by Mesh.
    EXPECT_TRUE(a->Axis(0)->GetFont().italic());
}
