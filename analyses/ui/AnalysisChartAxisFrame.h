#pragma once

#include <memory>

#include "charts/ui/ChartAxisFrame.h"
#include "charts/ui/SeriesDialog.h"

class MxAnalysisChartAxis;
class MxSeriesId;

// The "Axis" page of an analysis chart axis: the chart axis page, whose
// "&Additional category series" here names a series of the summary table
// that the page edits in the series dialog.  The page works on its own
// copy of the axis' index series id until Apply.
class TfrmAnalysisChartAxis : public TfrmChartAxis
{
    Q_OBJECT
public:
    TfrmAnalysisChartAxis(QWidget* parent, MxAnalysisChartAxis& axis);
    ~TfrmAnalysisChartAxis() override;

    void Apply() override;

    // What the series dialog of the additional category series is told:
    // the category series of the axis' dimension, as on a single-Y
    // scatter chart without a second dimension.
    TfrmSeriesDlg::Choices IntervalSeriesChoices() const;

protected:
    void EditIntervalSeries() override;

private:
    MxAnalysisChartAxis& m_analysisAxis;
    std::unique_ptr<MxSeriesId> m_indexId;
};
