#pragma once

#include "charts/series/MetaSeries.h"

// A meta-series of a selectivity chart: made by the chart in code, so the
// user cannot delete it.
//
//   auto* n = TBMetaSeries::Create<TBMetaSeries>(chart->GetAxis(2), 0, "N", nullptr);
class TBMetaSeries : public MxMetaSeries
{
    Q_OBJECT
public:
    using MxMetaSeries::MxMetaSeries;

    bool CanDelete() const override { return false; }

    // What the series stands for where its chart needs to know: -1 for the
    // combined selection curve, else the gear's data-set index.  Not saved:
    // such series are made anew after every run.
    int GetTag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

private:
    int m_tag = 0;
};

// The mean length of each gear, with its SD as the interval.
class ObservedMeanLengthMetaSeries : public TBMetaSeries
{
    Q_OBJECT
public:
    using TBMetaSeries::TBMetaSeries;

    bool IsMeanSeries() const override { return true; }
    bool HasSampleSize() const override { return false; }
};
