#pragma once

// What a picture of a chart or diagram must show besides readable texts:
// every chart it holds drawn with its plot box, at least as large as the
// least plot a chart draws, and nowhere the request to enlarge the window.
// A picture that shows nothing has no colliding text; this says what is
// missing:
//
//   const QStringList faults = ChartsNotShown(canvas.Log(), ChartsOf(target));

#include <QList>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QStringList>

#include "charts/base/IGraphLayout.h"
#include "charts/diagrams/Chart.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/GraphCanvas.h"

// The charts a target draws: itself, or the charts of a diagram's
// members (of diagrams inside it as well).
inline int ChartsOf(IDiagramTarget* target)
{
    if (dynamic_cast<MxChart*>(target))
        return 1;
    auto* diagram = dynamic_cast<MxDiagram*>(target);
    int charts = 0;
    if (diagram)
        for (const auto& member : diagram->ResolvedMembers())
            charts += member.second ? ChartsOf(member.second) : 0;
    return charts;
}

// A plot smaller than this either way cannot show its data: the chart
// shows the notice instead.
constexpr int kLeastPlotSide = 40;

// One line per fault: the notice drawn, a plot box smaller than the least
// plot, fewer plot boxes than charts.
inline QStringList ChartsNotShown(const QList<DrawnPrimitive>& log, int charts)
{
    QStringList faults;
    const QString notice = MxChartPlot::EnlargeNotice();
    int plots = 0;
    for (const DrawnPrimitive& p : log) {
        // The notice may be broken into lines.
        if (p.kind == QLatin1String("text") && p.text.size() >= 8 && notice.contains(p.text.trimmed()))
            faults << QStringLiteral("the notice '%1' stands instead of a chart").arg(p.text);
        if (p.kind != QLatin1String("box") || p.element != kGePlotArea || p.points.size() != 4)
            continue;
        const QRect box = QPolygon(p.points).boundingRect();
        if (box.width() < kLeastPlotSide || box.height() < kLeastPlotSide)
            faults << QStringLiteral("a plot box of only %1 x %2").arg(box.width()).arg(box.height());
        ++plots;
    }
    if (plots < charts)
        faults << QStringLiteral("%1 of %2 charts drawn with their plot").arg(plots).arg(charts);
    return faults;
}
