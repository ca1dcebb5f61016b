/*
 * Builds the local drawing frame for one series of a plot: it takes the plot's two axes, copies
 * the growth parameters of the chart's analysis, turns the frame along X and sets its origin and
 * layout. Chart and meta-series are reached through the series, so without a series both are null
 * and the steps that need them are skipped. The drawing methods have empty bodies here, and the
 * point query gives one fixed answer.
 */
#include "charts/CoordSystem.h"

#include <cmath>

#include <QPainter>

#include "charts/AnalysisServices.h"
#include "charts/Chart.h"
#include "charts/ChartAxis.h"
#include "charts/MetaSeries.h"
#include "charts/Series.h"
#include "charts/Trend.h"
#include "charts/TrendInstance.h"
#include "charts/ValueAxis.h"
#include "core/base/MissingValue.h"
#include "core/numerics/Growth.h"

MxCoordSystem::MxCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex, int yAxisIndex, MxSeries* series,
                             double extraValue)
    : MxDirectedGraphObject(plot ? plot->GetPlotScale() : 1.0, 0, true, QPointF(0, 0), nullptr),
      m_plot(plot),
      m_series(series),
      m_extraValue(extraValue)
{
    if (plot) {
        m_xAxis = plot->GetPlotAxis(xAxisIndex);
        m_yAxis = plot->GetPlotAxis(yAxisIndex);
    }
    if (MxChart* chart = GetChart()) {
        IMxChartAnalysis* analysis = chart->GetChartAnalysis();
        if (analysis && analysis->HasGrowthParameters()) {
            const MxGrowthParameters p = analysis->GetGrowthParameters();
            m_growth.Linf = p.Linf;
            m_growth.K = p.K;
            m_growth.StartLength = p.StartLength;
            m_growth.C = p.C;
            m_growth.WP = p.WP;
            m_growth.T0 = p.T0;
            m_growth.StartSample = static_cast<int>(std::lround(p.StartSample));
            m_growth.Seasonal = p.Seasonal;
            m_growth.UseT0 = p.UseT0;
            m_growth.LifeSpan = VBGFLifeSpan(p.Linf, p.K);
        }
    }
    // With an axis missing, the growth values are already copied, but direction, origin and layout
    // keep what the base constructor gave them.
    if (!m_xAxis || !m_yAxis)
        return;
    // The local frame runs along X with +y along Y; axes that are not
    // perpendicular fall back to an upright frame.
    const int dx = ((m_xAxis->GetChartAxis()->GetDirection() % 4) + 4) % 4;
    const int dy = ((m_yAxis->GetChartAxis()->GetDirection() % 4) + 4) % 4;
    // Directions count quarter turns, 0 East to 3 South. X East (0) with Y North (1) gives dy = dx
    // + 1, so y points up; X North (1) with Y East (0) gives dy = (1 + 3) % 4 = 0, the mirrored
    // frame.
    if (dy == (dx + 1) % 4) {
        SetDirection(dx);
        SetYUp(true);
    } else if (dy == (dx + 3) % 4) {
        SetDirection(dx);
        SetYUp(false);
    } else {
        SetDirection(0);
        SetYUp(true);
    }
    SetOrigin(m_xAxis->Origin());
    if (auto* selection = dynamic_cast<IMxChartSelection*>(GetMetaSeries()))
        SetLayout(selection->GetLayout());
}

AMxMetaSeries* MxCoordSystem::GetMetaSeries() const
{
    return m_series ? m_series->GetMetaSeries() : nullptr;
}

MxChart* MxCoordSystem::GetChart() const
{
    return m_series && m_series->GetAxis() ? m_series->GetAxis()->GetMxChart() : nullptr;
}

void MxCoordSystem::DrawPass(QPainter&, int, int) {}
void MxCoordSystem::DrawRegions(QPainter&) {}
void MxCoordSystem::DrawZeroLine(QPainter&, MxValueAxis*, bool, double) {}
void MxCoordSystem::DrawSeries(QPainter&, int, int, bool&) {}
void MxCoordSystem::DrawTrends(QPainter&, bool) {}
void MxCoordSystem::DrawMarkerLine(QPainter&, int, double, double, double, double, double, double) {}
int MxCoordSystem::GetPointElement(double, double, double) const { return kGeMarker; }
