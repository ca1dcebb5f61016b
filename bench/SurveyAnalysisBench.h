/*
 * Sets up a survey project with a catch analysis that is configured but not run; callers start
 * RunAnalysis themselves and read cells back with the keys the constructor put on axis 2.
 */
#pragma once

// The survey Data file (DataBenchFile.h) with the analysis the analysis
// benchmarks run: rows Species, columns Length in fixed classes of 10, pages
// the number of fish and their mean weight by individuals.
#include <stdexcept>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/StandaloneAnalysisOwner.h"
#include "bench/DataBenchFile.h"
#include "core/store/StdSchema.h"

// The GROUP BY in analysis_run.cpp builds its classes from this constant too, so both sides change
// together; a length of 27 falls in class 20.
inline constexpr int kSurveyLengthClass = 10;

inline MxVarId SurveyBenchKey(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy = cbNone)
{
    MxVarId v;
    MakeVarId(kind, statistic, calcBy, 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr, v);
    return v;
}

struct TSurveyAnalysisBench : TDataBenchProject
{
    explicit TSurveyAnalysisBench(qint64 records)
        : TDataBenchProject(TDataBenchMarks::Survey, records), analysisOwner(project)
    {
        // Checked before the analysis node exists: a throwing constructor skips this struct's
        // destructor, which frees the node.
        if (data->GetPredefinedColumn(dfLength)->GetConversion() != 1.0)
            throw std::runtime_error("the Length column shows another unit than it stores");
        analysis = CreateNode<MxCatchAnalysis>({.Owner = &analysisOwner}, &analysisOwner);
        analysis->Axis(0)->SetGroupField(species);
        MxAxisInfo* lengths = analysis->Axis(1);
        lengths->SetGroupField(length);
        lengths->SetIntervalKind(MxIntervalKind::Fixed);
        lengths->SetFixedInterval(kSurveyLengthClass);
        analysis->Axis(2)->AddVariable(countKey, QString(), false);
        analysis->Axis(2)->AddVariable(meanWeightKey, QString(), false);
    }
    ~TSurveyAnalysisBench() override
    {
        // Freed while analysisOwner and the base's project still exist; they are destroyed after
        // this body.
        if (analysis)
            analysis->Free();
    }

    TStandaloneAnalysisOwner analysisOwner;
    MxCatchAnalysis* analysis = nullptr;
    // Default initializers run before the constructor body, so both keys are ready for
    // AddVariable.
    const MxVarId countKey = SurveyBenchKey(vkIndividuals, msSum);
    const MxVarId meanWeightKey = SurveyBenchKey(vkWeight, msMean, cbIndividuals);
};
