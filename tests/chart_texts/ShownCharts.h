#pragma once

// What a picture of a chart or diagram must show besides readable texts:
// every chart it holds drawn with its plot box, at least as large as the
// least plot a chart draws, and nowhere the request to enlarge the window.
// A picture that shows nothing has no colliding text; this says what is
// missing:
//
//   const QStringList faults = ChartsNotShown(canvas.Log(), ChartsOf(target));

#include <algorithm>

#include <QFontMetricsF>
#include <QList>
#include <QMap>
#include <QPolygon>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "charts/base/IGraphLayout.h"
#include "charts/diagrams/Chart.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/GraphCanvas.h"
#include "charts/drawing/IntervalAxis.h"
#include "charts/axes/ChartAxis.h"
#include "charts/axes/Series.h"
#include "core/drawing/KIVFont.h"

// The charts a target draws, in the order it draws them: itself, or the
// charts of a diagram's members (of diagrams inside it as well).
inline QList<MxChart*> ChartList(IDiagramTarget* target)
{
    if (auto* chart = dynamic_cast<MxChart*>(target))
        return {chart};
    auto* diagram = dynamic_cast<MxDiagram*>(target);
    QList<MxChart*> charts;
    if (diagram)
        for (const auto& member : diagram->ResolvedMembers())
            if (member.second)
                charts << ChartList(member.second);
    return charts;
}

inline int ChartsOf(IDiagramTarget* target)
{
    return static_cast<int>(ChartList(target).size());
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

// Along an axis whose plot side is at least this long the user reads at
// least its first and last label.
constexpr int kLeastLabelledSide = 60;

namespace shown_charts {

// A chart as drawn: its box and its plot box.
struct DrawnChart
{
    MxChart* chart;
    QRect area;
    QRect plot;
};

// A diagram's legend entries are results (an L50 per sex): each must show
// at least its beginning, whole or shortened with an ellipsis.
inline QStringList LegendLinesMissing(const QList<DrawnPrimitive>& log, IDiagramTarget* target)
{
    auto* diagram = dynamic_cast<MxDiagram*>(target);
    if (!diagram || !diagram->GetShowLegend())
        return {};
    QStringList faults;
    for (const QString& entry : diagram->GetLegendLines()) {
        const bool shown = std::any_of(log.cbegin(), log.cend(), [&](const DrawnPrimitive& p) {
            if (p.kind != QLatin1String("text") || p.element != kGeDiagramLegend)
                return false;
            const QString t = p.text.endsWith(QChar(0x2026)) ? p.text.chopped(1) : p.text;
            return !t.trimmed().isEmpty() && entry.startsWith(t);
        });
        if (!shown)
            faults << QStringLiteral("legend line \"%1\" not shown").arg(entry);
    }
    return faults;
}

inline QRect BoxOf(const DrawnPrimitive& p)
{
    return QPolygon(p.points).boundingRect();
}

inline QRect TextBoxOf(const DrawnPrimitive& p)
{
    return p.points.size() >= 3 ? QRect(p.points.at(1), p.points.at(2)) : QRect();
}

// The plot boxes in drawing order matched with the charts, each with the
// last chart box drawn before it that holds it (the picture without one).
inline QList<DrawnChart> DrawnCharts(const QList<DrawnPrimitive>& log, const QList<MxChart*>& charts,
                                     const QRect& picture)
{
    QList<DrawnChart> drawn;
    QRect area = picture;
    QList<QRect> areas;
    for (const DrawnPrimitive& p : log) {
        if (p.kind != QLatin1String("box") || p.points.size() != 4)
            continue;
        if (p.element == kGeChartArea) {
            areas << BoxOf(p);
            continue;
        }
        if (p.element != kGePlotArea || drawn.size() >= charts.size())
            continue;
        const QRect plot = BoxOf(p);
        area = picture;
        for (auto a = areas.crbegin(); a != areas.crend(); ++a)
            if (a->contains(plot)) {
                area = *a;
                break;
            }
        drawn << DrawnChart{charts.at(drawn.size()), area, plot};
    }
    return drawn;
}

// Whether a text box stands outside the plot on Side (0 right, 1 top,
// 2 left, 3 bottom), across from the plot's extent along that side.
inline bool OnSide(const QRect& text, const QRect& plot, int side)
{
    const QPoint c = text.center();
    const bool acrossY = c.y() >= plot.top() - text.height() && c.y() <= plot.bottom() + text.height();
    const bool acrossX = c.x() >= plot.left() - text.width() && c.x() <= plot.right() + text.width();
    switch (side) {
    case 0: return text.left() >= plot.right() - 1 && acrossY;
    case 1: return text.bottom() <= plot.top() + 1 && acrossX;
    case 2: return text.right() <= plot.left() + 1 && acrossY;
    default: return text.top() >= plot.bottom() - 1 && acrossX;
    }
}

// A drawn title tells its axis: the whole title, or the title shortened
// with an ellipsis.
inline bool ShowsTitle(const QString& drawn, const QString& title)
{
    if (title.isEmpty() || drawn.isEmpty())
        return false;
    if (drawn == title)
        return true;
    return drawn.endsWith(QChar(0x2026)) && drawn.size() > 1 && title.startsWith(drawn.chopped(1));
}

inline bool HoldsSeries(MxChart* chart, int index)
{
    MxChartAxis* axis = chart->GetAxis(index);
    return axis && !axis->GetSeriesList().isEmpty();
}

}  // namespace shown_charts

// The axes of scaled categories (bars as wide as their shares) of the
// drawn chart C that name none of their categories although one of them
// is wide enough for its name told: each word begun with an ellipsis on
// its own line ("E…" over "l…").  The numbers under the bars (the "% F")
// and the dots of values without room are no names.
inline QStringList CategoryNamesMissing(const QList<DrawnPrimitive>& log, MxChart* chart,
                                       const shown_charts::DrawnChart& c)
{
    using namespace shown_charts;
    QStringList missing;
    const QRegularExpression noName(QStringLiteral("^[0-9.,% \u00B7-]*$"));
    const QString ellipsis(QChar(0x2026));
    for (int index : {ChartAxisIndex::X, ChartAxisIndex::Y}) {
        MxChartAxis* axis = chart->GetAxis(index);
        MxSeries* categories = axis ? axis->GetCategoryMxSeries() : nullptr;
        IGraphLayout* layout = chart->GetLayout();
        const KIVFont* font = layout ? layout->GetFont(kGeTickLabel) : nullptr;
        if (!categories || !font || !axis->GetShowAxis() || !axis->GetShowTickText() || !axis->HasValidRange()
            || !axis->GetScaleCategories() || axis->GetRotateTickText())
            continue;
        const MxIntervalAxis drawn(axis, 1.0);
        if (drawn.ShowsCategoryNumbers())
            continue;
        QFont crisp = *font;
        crisp.setStyleStrategy(QFont::NoAntialias);
        const QFontMetricsF metrics(crisp);
        const int along = drawn.IsVertical() ? c.plot.height() : c.plot.width();
        double total = 0;
        for (int i = 0; i < categories->GetCount(); ++i)
            total += std::max(0.0, categories->GetValue(i, SeriesValue::Raw, nullptr, true));
        bool room = false;
        for (int i = 0; total > 0 && i < categories->GetCount(); ++i) {
            const double width = std::max(0.0, categories->GetValue(i, SeriesValue::Raw, nullptr, true)) / total * along;
            double told = 0;
            for (const QString& word : categories->GetCategoryLabel(i + categories->GetFirstIndex())
                                           .split(QLatin1Char(' '), Qt::SkipEmptyParts))
                told = std::max(told, metrics.horizontalAdvance(word.left(1) + ellipsis));
            room = room || (told > 0 && told < width - 3);
        }
        if (!room)
            continue;
        int names = 0;
        for (const DrawnPrimitive& p : log) {
            const QRect box = TextBoxOf(p);
            if (p.kind == QLatin1String("text") && p.element == kGeTickLabel && c.area.contains(box.center())
                && OnSide(box, c.plot, drawn.GetOutwardSide()) && !noName.match(p.text).hasMatch())
                ++names;
        }
        if (names == 0)
            missing << QStringLiteral("no category named on axis %1 of a plot of %2 x %3, though a category has room")
                           .arg(index)
                           .arg(c.plot.width() + 1)
                           .arg(c.plot.height() + 1);
    }
    return missing;
}

// One line per fault of a chart whose plot is drawn: an axis with a scale
// along a plot side of kLeastLabelledSide or more that shows fewer than
// two tick labels (its first and last at least; a category axis of one
// category one), and a chart of two or more series in its legend, or of
// two value scales, drawn without a key that tells them apart (a legend
// naming two of them, or the titles of both scales).
inline QStringList ScalesOrKeysMissing(const QList<DrawnPrimitive>& log, const QList<MxChart*>& charts,
                                       const QRect& picture)
{
    using namespace shown_charts;
    QStringList faults;
    for (const DrawnChart& c : DrawnCharts(log, charts, picture)) {
        MxChart* chart = c.chart;
        const QString name = chart->GetTitle().isEmpty() ? QStringLiteral("a chart") : chart->GetTitle();
        QMap<int, int> wanted;
        QMap<int, QStringList> axesOf;
        const bool doubleY = chart->GetPlotType() == PlotType::CategoryDoubleY
            || chart->GetPlotType() == PlotType::ScatterDoubleY;
        for (int index : {ChartAxisIndex::Y, ChartAxisIndex::X, ChartAxisIndex::SecondY}) {
            MxChartAxis* axis = chart->GetAxis(index);
            if (!axis || (index == ChartAxisIndex::SecondY && !doubleY) || !axis->GetShowAxis()
                || !axis->GetShowTickText() || !axis->HasValidRange())
                continue;
            const MxSeries* categories = axis->GetCategoryMxSeries();
            const int least = axis->IsContinuous() ? 2 : std::min(2, categories ? categories->GetCount() : 0);
            const MxIntervalAxis drawn(axis, 1.0);
            const int along = drawn.IsVertical() ? c.plot.height() : c.plot.width();
            if (along + 1 < kLeastLabelledSide || least == 0)
                continue;
            wanted[drawn.GetOutwardSide()] += least;
            axesOf[drawn.GetOutwardSide()] << QString::number(index);
        }
        QMap<int, int> shown;
        int legendTexts = 0;
        QStringList titles;
        for (const DrawnPrimitive& p : log) {
            if (p.kind != QLatin1String("text") || p.text.trimmed().isEmpty())
                continue;
            const QRect box = TextBoxOf(p);
            if (!c.area.contains(box.center()))
                continue;
            if (p.element == kGeTickLabel)
                for (int side = 0; side < 4; ++side)
                    shown[side] += OnSide(box, c.plot, side) ? 1 : 0;
            else if (p.element == kGeSeriesLegend)
                ++legendTexts;
            else if (p.element == kGeAxisLabel)
                titles << p.text;
        }
        for (auto w = wanted.cbegin(); w != wanted.cend(); ++w)
            if (shown.value(w.key()) < w.value())
                faults << QStringLiteral("%1: %2 tick labels of axes %3 on side %4 of a plot of %5 x %6, %7 wanted")
                              .arg(name)
                              .arg(shown.value(w.key()))
                              .arg(axesOf.value(w.key()).join(QLatin1Char(',')))
                              .arg(w.key())
                              .arg(c.plot.width() + 1)
                              .arg(c.plot.height() + 1)
                              .arg(w.value());

        for (const QString& missing : CategoryNamesMissing(log, chart, c))
            faults << QStringLiteral("%1: %2").arg(name, missing);

        MxChartPlot measure(chart);
        const int entries = measure.SeriesLegendCount();
        const bool twoScales = doubleY && HoldsSeries(chart, ChartAxisIndex::Y) && HoldsSeries(chart, ChartAxisIndex::SecondY);
        if (entries < 2 && !twoScales)
            continue;
        // A scale's title tells its series apart when it could not be the
        // other scale's: "CP…" over both CPUE-N and CPUE-W tells nothing.
        const auto titled = [&](int index, int other) {
            const QString title = chart->GetAxis(index)->GetLabelText();
            const QString otherTitle = chart->GetAxis(other)->GetLabelText();
            return std::any_of(titles.cbegin(), titles.cend(), [&](const QString& t) {
                return ShowsTitle(t, title) && !ShowsTitle(t, otherTitle);
            });
        };
        const bool byTitles = twoScales && entries <= 2 && titled(ChartAxisIndex::Y, ChartAxisIndex::SecondY)
            && titled(ChartAxisIndex::SecondY, ChartAxisIndex::Y);
        if (legendTexts < 2 && !byTitles)
            faults << QStringLiteral("%1: %2 series and %3 scales drawn without a key (%4 legend texts)")
                          .arg(name)
                          .arg(entries)
                          .arg(twoScales ? 2 : 1)
                          .arg(legendTexts);
    }
    return faults;
}
