/*
 * Each lookup starts at the meta-series' y axis, and a null at any step becomes the result.
 */
#include "charts/base/ChartInterfaces.h"

IMxChartScale* SeriesChart(const IMxMetaSeriesPlane* series)
{
    IMxAxisScale* axis = SeriesYAxis(series);
    return axis ? axis->GetChart() : nullptr;
}

IMxAxisScale* SeriesXAxis(const IMxMetaSeriesPlane* series)
{
    IMxChartScale* chart = SeriesChart(series);
    // A chart was found through series, so series cannot be null here.
    return chart ? chart->GetAxis(series->UsesAxisScale() ? 1 : 0) : nullptr;
}

IMxAxisScale* SeriesYAxis(const IMxMetaSeriesPlane* series)
{
    return series ? series->GetAxis() : nullptr;
}
