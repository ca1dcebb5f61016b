/*
 * Lets the user define the additional category series of an analysis chart axis in the series
 * dialog. The constructor copies the axis' series id, the dialog edits that copy, and Apply hands
 * the axis a fresh copy together with the shown caption, so the page keeps its own id and can be
 * edited and applied again.
 */
#include "analyses/ui/AnalysisChartAxisFrame.h"

#include <QLineEdit>

#include "analyses/Analysis.h"
#include "analyses/AnalysisChartAxis.h"
#include "charts/diagrams/Chart.h"
#include "charts/series/SeriesDialogRules.h"
#include "charts/series/SeriesId.h"

TfrmAnalysisChartAxis::TfrmAnalysisChartAxis(QWidget* parent, MxAnalysisChartAxis& axis)
    : TfrmChartAxis(parent, axis), m_analysisAxis(axis)
{
    if (const MxSeriesId* id = axis.GetIndexSeriesId()) {
        m_indexId = MxSeriesId::CreateCopy(axis.GetCatchAnalysis(), *id);
        const QString caption = axis.GetIndexSeriesCaption();
        IntervalSeriesEdit()->setText(caption.isEmpty() ? SeriesLegendName(m_indexId.get(), true) : caption);
    }
}

// The header only declares MxSeriesId, so the destructor has to be defined here, where the type is
// complete.
TfrmAnalysisChartAxis::~TfrmAnalysisChartAxis() = default;

TfrmSeriesDlg::Choices TfrmAnalysisChartAxis::IntervalSeriesChoices() const
{
    return {.PlotType = PlotType::ScatterSingleY,
            .XDim = m_analysisAxis.GetDimension(),
            .YDim = kNoDimension,
            .PlotAxis = 0,
            .AllowAllExceptTotal = false};
}

void TfrmAnalysisChartAxis::EditIntervalSeries()
{
    const bool isNew = !m_indexId;
    if (isNew)
        m_indexId = std::make_unique<MxSeriesId>(m_analysisAxis.GetCatchAnalysis());
    if (EditSeriesIdDialog(this, m_analysisAxis.GetCatchAnalysis(), *m_indexId, IntervalSeriesChoices(),
                           QStringLiteral("Category")))
        IntervalSeriesEdit()->setText(SeriesLegendName(m_indexId.get(), true));
    else if (isNew)
        m_indexId.reset();  // a cancelled new series is no choice
}

void TfrmAnalysisChartAxis::Apply()
{
    TfrmChartAxis::Apply();
    // With no series chosen the axis keeps the id and caption it had.
    if (m_indexId) {
        m_analysisAxis.SetIndexSeriesId(MxSeriesId::CreateCopy(m_analysisAxis.GetCatchAnalysis(), *m_indexId));
        m_analysisAxis.SetIndexSeriesCaption(IntervalSeriesEdit()->text());
    }
}
