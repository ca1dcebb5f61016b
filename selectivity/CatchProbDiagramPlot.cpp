#include "selectivity/CatchProbDiagramPlot.h"

#include <algorithm>
#include <cmath>

#include <QList>
#include <QSize>
#include <QString>

#include "charts/diagrams/Chart.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/SelectivitySeries.h"
#include "selectivity/TBChart.h"
#include "selectivity/TBMetaSeries.h"

namespace {

// The mode of a data-set gear from the last run; NaN without one.
double ModeOfGear(MxSelPlotApp& app, int gear)
{
    return AskRun(app, gear, 1, [&app](int g, int) { return app.Engine.GearMode(g); });
}

// A gear's mode line and label are drawn only where its mode lies within
// the length classes.
bool ModeWithinClasses(const MxSelPlotApp& app, double mode)
{
    const int count = app.GetLengthClassCount();
    return count > 0 && std::isfinite(mode) && app.LengthClasses.At(count) > mode;
}

IGraphLayout* LayoutOf(const AMxMetaSeries* meta)
{
    auto* selection = dynamic_cast<const IMxChartSelection*>(meta);
    return selection ? selection->GetLayout() : nullptr;
}

TColor InvertedMarkerLineColor(const IGraphLayout* layout)
{
    return InvertColor(layout ? layout->GetPenColor(kGeMarkerLine) : clWindowText);
}

MxSelPlotApp* SelPlotAppOfChart(const MxChart* chart)
{
    auto* tb = dynamic_cast<const TBChart*>(chart);
    return tb ? tb->GetSelPlotApp() : nullptr;
}

// The plot draws in a meta-series' layout while it lives and has its own
// back afterwards, also when drawing raises.
class LayoutOfSeries
{
public:
    LayoutOfSeries(MxDirectedGraphObject& plot, const AMxMetaSeries* meta) : m_plot(plot), m_own(plot.Layout())
    {
        m_plot.SetLayout(LayoutOf(meta));
    }
    ~LayoutOfSeries() { m_plot.SetLayout(m_own); }
    LayoutOfSeries(const LayoutOfSeries&) = delete;
    LayoutOfSeries& operator=(const LayoutOfSeries&) = delete;

private:
    MxDirectedGraphObject& m_plot;
    IGraphLayout* m_own;
};

// The mode line's pen: red, dotted, one unit wide.
constexpr TColor kModeLineColor = 255;
constexpr int kDottedPen = 2;

}  // namespace

double LengthToClassPosition(const MxSelPlotApp& app, bool continuous, double length)
{
    if (continuous)
        return length;
    const int count = app.GetLengthClassCount();
    if (count < 2)
        return 0;
    const double first = app.LengthClasses.At(1);
    const double last = app.LengthClasses.At(count);
    if (last == first)
        return 0;
    return (length - first) * (count - 1) / (last - first);
}

ExcludedStyle ExcludedStyleOf(const AMxMetaSeries* meta)
{
    ExcludedStyle style;
    const IGraphLayout* layout = LayoutOf(meta);
    style.Color = ToQColor(InvertedMarkerLineColor(layout));
    style.Width = layout ? layout->GetLineWidth(kGeMarkerLine) : 1;
    style.PenStyle = kDottedPen;
    return style;
}

// --- the legend beside the plot -------------------------------------------------------

CatchProbDiagramPlot::CurveLegend CatchProbDiagramPlot::Legend() const
{
    CurveLegend legend;
    MxChart* chart = nullptr;
    for (const auto& [index, target] : Diagram()->ResolvedMembers())
        if ((chart = dynamic_cast<MxChart*>(target)))
            break;
    MxSelPlotApp* app = SelPlotAppOfChart(chart);
    // Without a fit no curve is drawn for the samples to stand for.
    if (!chart || !app || !app->RunHasFit())
        return legend;
    const QList<AMxMetaSeries*> curves = chart->GetAxis(ChartAxisIndex::Y)->GetSeriesList();
    if (curves.isEmpty() || !curves.first()->GetLinePlot())
        return legend;
    legend.combined = curves.first();
    legend.app = app;
    const QString gearSize = app->GearWord + QStringLiteral("-size");
    const QString first = app->FirstGear >= 1 && app->FirstGear <= app->GearCount
                              ? app->GearLabels.GetValue(app->FirstGear) : QString();
    const QString last = app->LastGear >= 1 && app->LastGear <= app->GearCount
                             ? app->GearLabels.GetValue(app->LastGear) : QString();
    legend.texts[0] = QStringLiteral(" = Combined estimated selectivity curve for ") + gearSize + QLatin1Char(' ')
                      + first + QStringLiteral(" to ") + last;
    legend.texts[1] = QStringLiteral(" = Part of the curve not used");
    return legend;
}

CatchProbDiagramPlot::LegendMetrics CatchProbDiagramPlot::Measure(QPainter& canvas, const CurveLegend& legend)
{
    const LayoutOfSeries combined(*this, legend.combined);
    LegendMetrics m;
    m.sample = 30 * Scale();
    m.gap = 5 * Scale();
    m.textHeight = TextHeight(canvas, kGePlotArea, legend.texts[0]);
    return m;
}

double CatchProbDiagramPlot::PieceLength(QPainter& canvas, const LegendMetrics& m, const Piece& piece)
{
    return m.sample + TextWidth(canvas, kGePlotArea, piece.text) + 2 * m.gap;
}

QList<QList<CatchProbDiagramPlot::Piece>> CatchProbDiagramPlot::LayOutLegend(QPainter& canvas,
                                                                             const CurveLegend& legend,
                                                                             const LegendMetrics& m, double height)
{
    QList<Piece> pieces;
    // The combined curve's text longer than the picture is high goes on in
    // a second line from where its first began, after " for "; a line
    // still too long (a large font, a low window) goes on at its blanks,
    // never cut.
    const QString before = QStringLiteral(" for ");
    const qsizetype at = legend.texts[0].lastIndexOf(before);
    if (PieceLength(canvas, m, {Sample::Curve, legend.texts[0]}) > height && at > 0) {
        AddPieces(canvas, m, Sample::Curve, legend.texts[0].left(at), height, pieces);
        AddPieces(canvas, m, Sample::Room, legend.texts[0].mid(at + 1), height, pieces);
    } else {
        AddPieces(canvas, m, Sample::Curve, legend.texts[0], height, pieces);
    }
    AddPieces(canvas, m, Sample::Unused, legend.texts[1], height, pieces);
    QList<QList<Piece>> columns;
    double used = 0;
    for (const Piece& piece : pieces) {
        const double length = PieceLength(canvas, m, piece);
        if (columns.isEmpty() || used + length > height) {
            columns.append(QList<Piece>());
            used = 0;
        }
        columns.last().append(piece);
        used += length;
    }
    return columns;
}

void CatchProbDiagramPlot::AddPieces(QPainter& canvas, const LegendMetrics& m, Sample sample, const QString& text,
                                     double height, QList<Piece>& pieces)
{
    const QStringList words = text.split(QLatin1Char(' '));
    QString line = words.first();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString longer = line + QLatin1Char(' ') + words.at(i);
        // Blanks before the first word stay with it; a word longer than
        // the height keeps a line of its own.
        if (line.trimmed().isEmpty() || PieceLength(canvas, m, {sample, longer}) <= height) {
            line = longer;
        } else {
            pieces.append({sample, line});
            sample = Sample::Room;
            line = words.at(i);
        }
    }
    pieces.append({sample, line});
}

void CatchProbDiagramPlot::ArrangeMembers(QPainter& canvas, const QRect& area, double scale)
{
    m_legendColumns.clear();
    m_bandRight = 0;
    const CurveLegend legend = Legend();
    if (!legend.combined) {
        MxDiagramPlot::ArrangeMembers(canvas, area, scale);
        return;
    }
    // From 2 gaps over the picture's bottom edge (the background's, 3 under
    // the rectangle) up to a gap under its top.
    const QRectF r = DrawnRect();
    const LegendMetrics m = Measure(canvas, legend);
    {
        const LayoutOfSeries combined(*this, legend.combined);
        m_legendColumns = LayOutLegend(canvas, legend, m, r.height() + 3 - 3 * m.gap);
    }
    QRect members = area;
    const int bandRight =
        static_cast<int>(std::ceil(r.left() + m.gap + m_legendColumns.size() * (m.textHeight + m.gap)));
    m_bandRight = bandRight;
    if (members.left() < bandRight)
        members.setLeft(std::min(bandRight, members.right()));
    MxDiagramPlot::ArrangeMembers(canvas, members, scale);
}

void CatchProbDiagramPlot::DrawLegend(QPainter& canvas, QPointF topLeft, double bottom)
{
    topLeft.setX(std::max(topLeft.x(), m_bandRight));
    MxDiagramPlot::DrawLegend(canvas, topLeft, bottom);
}

void CatchProbDiagramPlot::DrawBackground(QPainter& canvas, const QRectF& outer, const QRectF& inner)
{
    MxDiagramPlot::DrawBackground(canvas, outer, inner);
    const CurveLegend legend = Legend();
    if (!legend.combined)
        return;
    const LegendMetrics m = Measure(canvas, legend);
    const LayoutOfSeries combined(*this, legend.combined);

    const double s = Scale();
    const double bottom = outer.bottom() - 2 * m.gap;
    const ExcludedStyle excluded = ExcludedStyleOf(legend.combined);
    double x = outer.left() + m.gap + m.textHeight / 2;
    // Each text reads upwards from the top of its line sample, the next one
    // after it or beside it from the bottom again.
    for (const QList<Piece>& column : m_legendColumns) {
        double y = bottom;
        for (const Piece& piece : column) {
            if (piece.sample == Sample::Curve)
                DrawLine(canvas, kGeMarkerLine, x, y, x, y - m.sample);
            else if (piece.sample == Sample::Unused)
                DrawStyledLine(canvas, kGeMarkerLine, excluded.Width * s, excluded.PenStyle,
                               InvertedMarkerLineColor(LayoutOf(legend.combined)), x, y, x, y - m.sample);
            DrawTextRotated(canvas, kGePlotArea, GraphAlign::Bottom, GraphAlign::Center, piece.text, x,
                            y - m.sample);
            y -= PieceLength(canvas, m, piece);
        }
        x += m.textHeight + m.gap;
    }
}

// --- the curves -------------------------------------------------------------------------

int CatchProbCoordSystem::MetaSeriesPosition() const
{
    AMxMetaSeries* meta = GetMetaSeries();
    const AMxChartAxis* axis = meta ? meta->GetAxis() : nullptr;
    return axis ? static_cast<int>(axis->GetSeriesList().indexOf(meta)) : -1;
}

bool CatchProbCoordSystem::IsCombinedCurve() const
{
    return MetaSeriesPosition() == 0;
}

void CatchProbCoordSystem::DrawMarkerLine(QPainter& canvas, int index, double xValue, double yValue, double fromX,
                                          double fromY, double toX, double toY)
{
    MxSelPlotApp* app = SelPlotAppOfChart(GetChart());
    if (app && IsCombinedCurve() && app->CutLevel > 0
        && (yValue <= app->CutLevel || (index > app->MaximumClass - 1 && !app->IncludeDescendingLeg))) {
        const ExcludedStyle excluded = ExcludedStyleOf(GetMetaSeries());
        DrawStyledLine(canvas, kGeMarkerLine, excluded.Width * Scale(), excluded.PenStyle,
                       InvertedMarkerLineColor(Layout()), fromX, fromY, toX, toY);
        return;
    }
    MxCoordSystem::DrawMarkerLine(canvas, index, xValue, yValue, fromX, fromY, toX, toY);
}

void CatchProbCoordSystem::DrawPass(QPainter& canvas, int pass, int index)
{
    MxCoordSystem::DrawPass(canvas, pass, index);
    MxSelPlotApp* app = SelPlotAppOfChart(GetChart());
    AMxMetaSeries* meta = GetMetaSeries();
    MxValueAxis* xAxis = GetXAxis();
    MxValueAxis* yAxis = GetYAxis();
    if (pass != CoordPass::Lines || !app || !meta || !xAxis || !yAxis || !GetSeries() || !GetSeries()->IsShown())
        return;
    const bool continuous = xAxis->GetChartAxis()->IsContinuous();
    const int position = MetaSeriesPosition();
    if (position >= 1) {
        auto* curve = dynamic_cast<TBMetaSeries*>(meta);
        const double mode = curve ? ModeOfGear(*app, curve->GetTag()) : std::nan("");
        if (!ModeWithinClasses(*app, mode))
            return;
        const double x = xAxis->ValueToPos(LengthToClassPosition(*app, continuous, mode));
        DrawStyledLine(canvas, kGeMarkerLine, std::max(1.0, Scale()), kDottedPen, kModeLineColor, x,
                       yAxis->ValueToPos(0), x, yAxis->ValueToPos(1));
        return;
    }
    if (position != 0 || !(app->CutLevel > 0) || !meta->GetLinePlot() || !app->RunHasFit())
        return;
    const double cut = yAxis->ValueToPos(app->CutLevel);
    DrawStyledLine(canvas, kGeMarkerLine, std::max(1.0, Scale()), kDottedPen, InvertedMarkerLineColor(Layout()), 0,
                   cut, xAxis->GetLength(), cut);
    if (app->IncludeDescendingLeg || app->MaximumClass < 1 || app->MaximumClass > app->GetLengthClassCount())
        return;
    // The line stands where the curve has its maximum: at the plotted
    // position of the maximum class.
    MxSeries* categories = xAxis->GetChartAxis()->GetCategoryMxSeries();
    if (!categories)
        return;
    const int point = app->MaximumClass - 1 - categories->GetFirstIndex();
    const double at = categories->GetValue(point, SeriesValue::Plotted, meta, true);
    if (!std::isfinite(at))
        return;
    const double x = xAxis->ValueToPos(at);
    DrawLine(canvas, kGeMarkerLine, x, yAxis->ValueToPos(1), x, 0);
}

// --- the gear labels on the length axis ---------------------------------------------------

QList<CatchProbXAxis::ModeLabel> CatchProbXAxis::ModeLabels() const
{
    QList<ModeLabel> labels;
    MxChartAxis* axis = GetChartAxis();
    MxChart* chart = OwnerMxChart(axis);
    MxSelPlotApp* app = SelPlotAppOfChart(chart);
    if (!app || !chart->GetAxis(ChartAxisIndex::Y))
        return labels;
    const QList<AMxMetaSeries*> curves = chart->GetAxis(ChartAxisIndex::Y)->GetSeriesList();
    for (int p = 1; p < curves.size(); ++p) {
        auto* curve = dynamic_cast<TBMetaSeries*>(curves.at(p));
        if (!curve)
            continue;
        const double mode = ModeOfGear(*app, curve->GetTag());
        if (!ModeWithinClasses(*app, mode) || curve->GetTag() < 1 || curve->GetTag() > app->GearCount)
            continue;
        labels.append({mode, app->GearLabels.GetValue(curve->GetTag())});
    }
    return labels;
}

QSizeF CatchProbXAxis::GetIntervalValueSize(QPainter& canvas)
{
    QSizeF size = MxIntervalAxis::GetIntervalValueSize(canvas);
    if (size.isEmpty())
        return size;
    // Sizes run along the axis, then across it: a turned label reaches
    // across as far as it is long.
    for (const ModeLabel& label : ModeLabels())
        size.setHeight(std::max<double>(size.height(), TextWidth(canvas, kGeTickLabel, label.text)));
    return size;
}

void CatchProbXAxis::DrawAxis(QPainter& canvas, bool xAxisUp, bool xAxisLeft)
{
    MxIntervalAxis::DrawAxis(canvas, xAxisUp, xAxisLeft);
    MxChartAxis* axis = GetChartAxis();
    MxSelPlotApp* app = SelPlotAppOfChart(OwnerMxChart(axis));
    if (!app || !axis->GetShowAxis() || !axis->GetShowTickText() || !axis->HasValidRange() || GetLength() == 0)
        return;
    const bool continuous = axis->IsContinuous();
    // In the row of the interval values when the axis shows them (as deep
    // as the longest label), else just inside the plot.
    const bool inRow = axis->GetShowIntervalValues();
    const double y = inRow ? GetIntervalValuesOffset(canvas) : -GetSmallGap();
    QList<ModeLabel> labels = ModeLabels();
    for (ModeLabel& label : labels)
        label.mode = ValueToPos(LengthToClassPosition(*app, continuous, label.mode));
    // Gears whose modes lie closer than a label is thick: along the axis a
    // label that would cover the last one drawn is left out (its gear's
    // mode line still shows it), so that every label drawn can be read.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const ModeLabel& a, const ModeLabel& b) { return a.mode < b.mode; });
    double lastAt = 0;
    bool drawn = false;
    for (const ModeLabel& label : labels) {
        const QSize extent = TextExtent(canvas, kGeTickLabel, label.text);
        const double thickness = IsVertical() ? extent.width() : extent.height();
        if (drawn && label.mode - lastAt < thickness + Scale())
            continue;
        DrawText(canvas, kGeTickLabel, -90, 0, false, inRow ? GraphAlign::Top : GraphAlign::Bottom,
                 GraphAlign::Center, true, label.text, label.mode, y);
        lastAt = label.mode;
        drawn = true;
    }
}
