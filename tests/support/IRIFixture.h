#pragma once

// The worked example of catch composition, shared by the analyses' tests
// and the chart texts' check.

#include "analyses/AnalysisChart.h"
#include "analyses/ChartCollections.h"
#include "tests/analyses/PresetFixture.h"

// Four samples (stations); weights in g.  Species 1: 20 fish of 1000 g in
// samples 1-3; species 2: 10, 10, 5, 5 fish of 1250 g in samples 1-4;
// species 3: 10 fish of 2000 g in sample 4.
class IRIFixture : public PresetFixture
{
public:
    IRIFixture()
    {
        AddCatch({{"1", "1", "20", "1000", "1"},
                  {"1", "2", "10", "1250", "1"},
                  {"2", "1", "20", "1000", "1"},
                  {"2", "2", "10", "1250", "1"},
                  {"3", "1", "20", "1000", "1"},
                  {"3", "2", "5", "1250", "1"},
                  {"4", "2", "5", "1250", "1"},
                  {"4", "3", "10", "2000", "1"}});
    }
    // The run's charts by caption.
    MxAnalysisChart* Chart(const QString& caption) const
    {
        MxChartManager* charts = analysis->GetChartManager();
        for (int i = 0; i < charts->GetCount(); ++i)
            if (charts->GetItem(i)->GetCaption() == caption)
                return dynamic_cast<MxAnalysisChart*>(charts->GetItem(i));
        return nullptr;
    }
    QStringList Captions(AMxDynamicCollection* collection) const
    {
        QStringList captions;
        for (int i = 0; i < collection->GetCount(); ++i)
            captions << collection->GetItem(i)->GetCaption();
        return captions;
    }
};
