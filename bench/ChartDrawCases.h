#pragma once

// The charts the chart-drawing benchmarks draw, 10 meta-series each, and
// their targets: a scatter chart whose every series has line, markers,
// standard-error whiskers and a linear trend; the same with the standard
// deviations' whiskers too (each point's boxes and whiskers then take
// turns); a line chart over categories (no bars); stacked bars (no lines).
// Each of 10^4 points within a frame of 16 ms, of 10^5 within 50 ms.
#include <cstdio>

#include "bench/MedianRatios.h"
#include "charts/series/MetaSeries.h"
#include "charts/trends/Trend.h"

inline constexpr int kChartDrawSeries = 10;

enum class ChartKind { Scatter, ScatterWithSpread, Line, StackedBars };

inline bool IsScatterChart(ChartKind kind)
{
    return kind == ChartKind::Scatter || kind == ChartKind::ScatterWithSpread;
}

// What a meta-series of the chart of Kind shows.
inline void ShowAsBenchChart(AMxMetaSeries* meta, ChartKind kind)
{
    switch (kind) {
    case ChartKind::Scatter:
    case ChartKind::ScatterWithSpread:
        meta->SetBarPlot(false);
        meta->SetLinePlot(true);
        meta->SetScatterPlot(true);
        meta->SetShowSEInterval(true);
        meta->SetShowSDInterval(kind == ChartKind::ScatterWithSpread);
        meta->SetShowTrend(true);
        meta->GetTrend()->SetFunctionType(kTrendLinear);
        break;
    case ChartKind::Line:
        meta->SetBarPlot(false);
        meta->SetLinePlot(true);
        meta->SetScatterPlot(false);
        break;
    case ChartKind::StackedBars:
        meta->SetBarPlot(true);
        meta->SetLinePlot(false);
        meta->SetScatterPlot(false);
        break;
    }
}

struct ChartDrawCase
{
    const char* name;
    ChartKind kind;
    int pointsPerSeries;
    double targetMs;
};

inline constexpr ChartDrawCase kChartDrawCases[] = {
    {"Scatter/10^4", ChartKind::Scatter, 1000, 16},
    {"Scatter/10^5", ChartKind::Scatter, 10000, 50},
    {"ScatterSpread/10^4", ChartKind::ScatterWithSpread, 1000, 16},
    {"ScatterSpread/10^5", ChartKind::ScatterWithSpread, 10000, 50},
    {"Line/10^4", ChartKind::Line, 1000, 16},
    {"Line/10^5", ChartKind::Line, 10000, 50},
    {"StackedBars/10^4", ChartKind::StackedBars, 1000, 16},
    {"StackedBars/10^5", ChartKind::StackedBars, 10000, 50},
};

// Prints the median processor time of every case run against its target;
// 1 when one is missed.
inline int ReportChartDrawTargets(const MedianReporter& reporter)
{
    int rc = 0;
    for (const ChartDrawCase& c : kChartDrawCases) {
        const auto median = reporter.milliseconds.find(c.name);
        if (median == reporter.milliseconds.end())
            continue;  // filtered out
        const bool met = median->second <= c.targetMs;
        std::printf("%-18s median %7.2f ms, target %4.0f ms, ratio %.2f%s\n", c.name, median->second, c.targetMs,
                    median->second / c.targetMs, met ? "" : "  MISSED");
        if (!met)
            rc = 1;
    }
    return rc;
}
