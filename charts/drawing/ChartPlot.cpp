// The chart plot's layout and drawing order: chart box, plot rectangle
// under the title band, axes and their margins, one coordinate system per
// data series run through the drawing passes, then axes, title and the
// legends of the right column.  The legends live in ChartLegends.cpp.
#include "charts/drawing/ChartPlot.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <utility>

#include <QPainter>
#include <QRegion>

#include "charts/table/AnalysisServices.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/base/DiagramTargetView.h"
#include "charts/drawing/IntervalAxis.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "charts/trends/Trend.h"
#include "charts/trends/TrendInstance.h"
#include "core/base/MessageService.h"
#include "core/base/StatusDisplay.h"
#include "core/numerics/Round.h"

namespace {

constexpr double kNoRatio = 1.7e308;

// A bracket of the chart (its cache of axis values, its drawn values)
// that a drawing opens and closes, also when it raises.
class ChartBracket
{
public:
    using Step = void (MxChart::*)();
    ChartBracket(MxChart* chart, Step begin, Step end) : m_chart(chart), m_end(end) { (m_chart->*begin)(); }
    ~ChartBracket() { (m_chart->*m_end)(); }
    ChartBracket(const ChartBracket&) = delete;
    ChartBracket& operator=(const ChartBracket&) = delete;

private:
    MxChart* m_chart;
    Step m_end;
};

// The pixels a box drawn on R covers inside its outline of Pen pixels (its
// whole fill without one): an aliased outline of width W takes W / 2
// pixels (rounded down) before its line and the rest from the line on.
QRect InsidePixels(const QRectF& r, int pen)
{
    const int before = pen / 2;
    const int from = pen - before;
    return QRect(QPoint(RoundInt(r.left()) + from, RoundInt(r.top()) + from),
                 QPoint(RoundInt(r.right()) - before - 1, RoundInt(r.bottom()) - before - 1));
}

// Clips the painter to a rectangle of whole pixels within any clipping it
// had; puts the old clipping back, also when drawing raises.
class ChartClip
{
public:
    ChartClip(QPainter& canvas, const QRect& pixels)
        : m_canvas(canvas), m_hadClipping(canvas.hasClipping()), m_old(canvas.clipRegion())
    {
        m_canvas.setClipRect(pixels, m_hadClipping ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    ~ChartClip()
    {
        if (m_hadClipping)
            m_canvas.setClipRegion(m_old);
        else
            m_canvas.setClipping(false);
    }
    ChartClip(const ChartClip&) = delete;
    ChartClip& operator=(const ChartClip&) = delete;

private:
    QPainter& m_canvas;
    bool m_hadClipping;
    QRegion m_old;
};

bool IsDoubleYType(int type)
{
    return type == PlotType::CategoryDoubleY || type == PlotType::ScatterDoubleY;
}

int DirectionOf(MxChart* chart, int index)
{
    MxChartAxis* axis = chart->GetAxis(index);
    return axis ? axis->GetDirection() : AxisDirection::East;
}

// Pictures at least this large (times the object scale) are those the
// chart layouts were made for: they draw as set, without a trial.
constexpr double kRoomyWidth = 700;
constexpr double kRoomyHeight = 500;

}  // namespace

MxChartPlot::MxChartPlot(MxChart* chart) : MxDiagramTargetPlot(chart ? chart->GetLayout() : nullptr), m_chart(chart)
{
}

MxChartPlot::~MxChartPlot() = default;

MxIntervalAxis* MxChartPlot::GetIntervalAxis(int index) const
{
    return index >= 0 && index < 3 ? dynamic_cast<MxIntervalAxis*>(m_axes[index].get()) : nullptr;
}

MxValueAxis* MxChartPlot::GetPlotAxis(int index) const
{
    return index >= 0 && index < 3 ? m_axes[index].get() : nullptr;
}

double MxChartPlot::GetViewZoom() const
{
    IMxDiagramTargetView* view = m_chart ? DiagramTargetViewOf(m_chart) : nullptr;
    return view ? view->GetZoom() : 1.0;
}

QString MxChartPlot::EnlargeNotice()
{
    return QStringLiteral("enlarge the window to see the chart");
}

void MxChartPlot::Draw(QPainter& canvas, const QRectF& r, double scale)
{
    if (!m_chart)
        return;
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // The chart box and its frame width use the scale the plot had before
    // this drawing: the chart frame never thickens with the object scale.
    DrawBox(canvas, m_chart->GetAreaElement(), false, r);
    WithDrawnValues(scale, [&] {
        m_fit = ChooseFitFor(canvas, r);
        if (m_fit == Fit::Notice)
            DrawNotice(canvas, r);
        else
            DrawLaidOut(canvas, r);
    });
}

MxChartPlot::Fit MxChartPlot::ChooseFitFor(QPainter& canvas, const QRectF& r)
{
    m_picture = r;
    m_roomy = r.width() >= kRoomyWidth * Scale() && r.height() >= kRoomyHeight * Scale();
    // Each drawing judges the key afresh: a picture too small for it once
    // does not keep it off at a larger size.
    m_keyLeftOut = false;
    return m_fixedFit ? *m_fixedFit : ChooseFit(canvas, r);
}

void MxChartPlot::WithDrawnValues(double scale, const std::function<void()>& step)
{
    const ChartBracket cache(m_chart, &MxChart::BeginCache, &MxChart::EndCache);
    const int area = m_chart->GetAreaElement();
    m_chartFrame = ScaledLineWidth(area);
    m_chartOutline = OutlineWidth(area);
    if (m_chart->GetConvertToAge())
        m_chart->UpdateSeries();
    else
        m_chart->EnsureSeries();
    for (const QString& warning : m_chart->TakeSeriesWarnings())
        AddDrawingNotice(warning, MsgKind::Warning);
    if (m_chart->GetUpdateCategoryNames())
        m_chart->UpdateCategoryNames();
    // The series keep the values the passes read from here on: series,
    // category names and axis ranges are final.
    const ChartBracket drawn(m_chart, &MxChart::BeginDrawnValues, &MxChart::EndDrawnValues);
    SetScale(scale);
    step();
}

bool MxChartPlot::ReadableAt(QPainter& canvas, const QRectF& rect, double scale)
{
    if (!m_chart)
        return true;
    bool readable = false;
    WithDrawnValues(scale, [&] {
        m_fit = ChooseFitFor(canvas, rect);
        readable = KeepsItsTexts();
    });
    return readable;
}

QSizeF MxChartPlot::ReadableSize(QPainter& canvas, const QRectF& rect, double scale)
{
    if (!m_chart)
        return rect.size();
    QSizeF size = rect.size();
    WithDrawnValues(scale, [&] {
        const auto readable = [&](double width, double height) {
            m_fit = ChooseFitFor(canvas, QRectF(rect.topLeft(), QSizeF(width, height)));
            return KeepsItsTexts();
        };
        // The least length between Short (too short) and Long (long
        // enough), in whole units.
        const auto least = [](double shortLength, double longLength, const std::function<bool(double)>& enough) {
            while (longLength - shortLength > 1) {
                const double middle = std::floor(0.5 * (shortLength + longLength));
                (enough(middle) ? longLength : shortLength) = middle;
            }
            return longLength;
        };
        double width = size.width();
        double height = size.height();
        if (readable(width, height))
            return;
        // A picture as large as the layouts were made for draws as set,
        // with every text.
        const double tallest = std::max(height, std::ceil(kRoomyHeight * scale));
        if (!readable(width, tallest)) {
            const double widest = std::max(width, std::ceil(kRoomyWidth * scale));
            width = least(width, widest, [&](double w) { return readable(w, tallest); });
        }
        height = least(height, tallest, [&](double h) { return readable(width, h); });
        size = QSizeF(width, height);
    });
    return size;
}

bool MxChartPlot::KeepsItsTexts() const
{
    if (m_fit == Fit::Notice || m_keyLeftOut)
        return false;
    if (m_fit != Fit::NoTickLabels)
        return true;
    for (int i = 0; i < 3; ++i) {
        const MxIntervalAxis* axis = GetIntervalAxis(i);
        if (!axis || m_tickTextKept[i])
            continue;
        const double side = axis->IsVertical() ? m_plotBox.height() : m_plotBox.width();
        if (side + 1 >= kLeastLabelledSide * Scale())
            return false;
    }
    return true;
}

MxChartPlot::Fit MxChartPlot::ChooseFit(QPainter& canvas, const QRectF& r)
{
    if (m_roomy)
        return Fit::AsSet;
    // Each step takes less room than the one before; the first whose plot,
    // measured with its axes, can show the data is drawn.  Moving the
    // legends must leave the plot a fair share of the picture.
    std::fill(std::begin(m_tickTextKept), std::end(m_tickTextKept), false);
    m_tightKey = false;
    m_titlesKey = false;
    for (Fit fit : {Fit::LegendsBeside, Fit::LegendsBelow, Fit::LegendsLeftOut, Fit::Bare, Fit::NoTickLabels}) {
        m_fit = fit;
        m_tightKey = false;
        m_titlesKey = false;
        Frame frame = FrameOf(canvas, r);
        const bool movesLegends = fit == Fit::LegendsBeside || fit == Fit::LegendsBelow;
        if (movesLegends && !LegendsFit(canvas, r, frame))
            continue;
        const double leastWidth = movesLegends ? std::max<double>(kLeastPlotSide, 0.5 * r.width()) : kLeastPlotSide;
        const double leastHeight = movesLegends ? std::max<double>(kLeastPlotSide, r.height() / 3) : kLeastPlotSide;
        // The box as drawn: its outline's last pixel counts.
        // The key's form the frame was measured for.
        auto frameKey = std::pair(m_tightKey, m_titlesKey);
        const auto fits = [&] {
            if (std::pair(m_tightKey, m_titlesKey) != frameKey) {
                frame = FrameOf(canvas, r);
                frameKey = std::pair(m_tightKey, m_titlesKey);
            }
            MakeAxes();
            PlaceMargins(canvas, frame.plot);
            const auto [splitH, splitV] = SplitAxes();
            PlaceAxes(splitH, splitV);
            PlaceBox();
            return m_plotBox.width() + 1 >= leastWidth && m_plotBox.height() + 1 >= leastHeight;
        };
        if (!fits()) {
            // The key in one row, its names shortened harder, before the
            // next step takes texts away.
            if (!CompactKeyShown())
                continue;
            m_tightKey = true;
            if (!fits())
                continue;
        }
        if (fit == Fit::NoTickLabels)
            KeepTickTexts(canvas, fits);
        return fit;
    }
    // A plot that can be drawn is drawn: without the key, when no room is
    // left for it.
    if (CompactKeyShown() && !m_keyLeftOut) {
        m_keyLeftOut = true;
        return ChooseFit(canvas, r);
    }
    return Fit::Notice;
}

void MxChartPlot::KeepTickTexts(QPainter& canvas, const std::function<bool()>& fits)
{
    // Each axis is judged on its own length: it keeps its tick labels when
    // the plot can be drawn with them and its side along the axis is long
    // enough to be read by its first and last label at least.
    // A compact key that takes a second row gives it up for one row of
    // shorter names before an axis loses its labels; where even that row
    // leaves no room for them, a chart of two value scales is told apart
    // by the titles of its scales over the plot instead.
    // A key that changed its form changed the plot's sides: the axes
    // without labels are judged again on theirs.
    const auto keyForm = [&] { return std::pair(m_tightKey, m_titlesKey); };
    for (auto judged = std::pair(!m_tightKey, m_titlesKey); judged != keyForm();) {
        judged = keyForm();
        JudgeTickTexts(canvas, fits);
    }
    fits();
}

void MxChartPlot::JudgeTickTexts(QPainter& canvas, const std::function<bool()>& fits)
{
    for (int i = 0; i < 3; ++i) {
        if (!GetIntervalAxis(i) || m_tickTextKept[i])
            continue;
        // The side as it is without the axis' labels: labels that
        // shorten it under the least labelled side still stand.
        fits();
        MxIntervalAxis* before = GetIntervalAxis(i);
        const double side = before && before->IsVertical() ? m_plotBox.height() : m_plotBox.width();
        m_tickTextKept[i] = true;
        const bool wasTight = m_tightKey;
        const bool wereTitles = m_titlesKey;
        bool drawn = fits();
        if (!drawn && CompactKeyShown() && !m_tightKey) {
            m_tightKey = true;
            drawn = fits();
        }
        if (!drawn && CompactKeyShown() && ScalesTellSeriesApart()) {
            m_titlesKey = true;
            drawn = fits() && TitlesToldApart(canvas);
        }
        if (!drawn || side + 1 < kLeastLabelledSide * Scale()) {
            m_tickTextKept[i] = false;
            m_tightKey = wasTight;
            m_titlesKey = wereTitles;
        }
    }
}

MxChartPlot::Frame MxChartPlot::FrameOf(QPainter& canvas, const QRectF& r)
{
    const double scale = Scale();
    const double fw = m_chartFrame;
    Frame frame;
    if (m_chart->GetShowMeanLegend() && m_chart->GetDefaultMeanLegendPos() && m_chart->GetMeanSeriesCount() >= 1
        && DefaultLegendsShown())
        frame.meanBand = m_chart->GetMeanSeriesCount()
                * (TextHeight(canvas, kGeMeanLegend, QStringLiteral("|")) + 2 * scale)
            + 5 * scale + 2 * fw + 3;
    // The title band stays whenever there is a title, shown or not.  A
    // shown title has it whole, over the plot rectangle: the titles of
    // axes at the top and the legends of the right column start under its
    // box, not beside or over it.  A title wider than the picture is
    // broken into lines.
    const QString title = m_chart->GetTitle();
    m_titleLines = TitleLines(canvas, r);
    const double titleBand = title.isEmpty() ? 0 : TextHeight(canvas, kGeChartTitle, QStringLiteral("|")) + 5;
    const double titleHalfHeight = TitleHalfHeight(canvas);
    frame.titleY = r.top() + fw + 2.5 * scale + titleHalfHeight;
    double top = 0.5 * titleBand;
    if (m_chart->GetShowTitle() && !title.isEmpty())
        top = frame.titleY + titleHalfHeight - r.top();
    QRectF p = r;
    p.setTop(r.top() + std::max(top, ZScaleLegendShown() ? ZScaleLegendHeight(canvas) : 0.0));
    frame.seriesBand = SeriesLegendBand(canvas);
    // The layouts that leave the legends out keep a narrower gap at the
    // foot.
    p.setBottom(r.bottom() - (DefaultLegendsShown() ? 5 : 2) * scale - frame.meanBand - frame.seriesBand);
    // Axes drawn at the right of the plot (the second Y axis), and in a
    // picture smaller than the layouts were made for every plot, keep
    // clear of the legends' column there.
    if (const double column = ReservedColumnWidth(canvas); column > 0)
        p.setRight(std::max(p.left(), r.right() - column));
    frame.plot = p;
    return frame;
}

bool MxChartPlot::LegendsFit(QPainter& canvas, const QRectF& r, const Frame& frame)
{
    const double s = Scale();
    const double fw = m_chartFrame;
    const double outline = Layout() ? Layout()->GetLineWidth(kGeSeriesLegend) : 0;
    const RightColumn column = MeasureRightColumn(canvas);
    const bool seriesShown = SeriesLegendAtDefaultPlace();
    // Under the plot the series legend must fit the picture's width.
    if (frame.seriesBand > 0 && fw + 10 * s + 2 * outline + column.series + 5 * s > r.width())
        return false;
    if (frame.meanBand > 0 && MeanLegendRun(canvas, r.left() + fw + 10 * s, r.top(), false) > r.right())
        return false;
    // The column must reach no lower than the picture.
    double columnY = fw + 5 * s + frame.plot.top();
    if (seriesShown && frame.seriesBand == 0)
        columnY += SeriesLegendCount() * TextHeight(canvas, kGeSeriesLegend, QStringLiteral("|")) + 20 * s;
    const double categoriesY = columnY;
    columnY += column.trendsHeight;
    double bottom = columnY;
    if (m_chart->GetShowCategoriesLegend() && !m_chart->GetCategoryAsObjectText())
        if (MxChartAxis* x = m_chart->GetAxis(ChartAxisIndex::X))
            bottom = std::max(bottom, categoriesY
                                          + (x->GetMajorCount() + 1) * TextHeight(canvas, kGeCategoryLegend,
                                                                                  QStringLiteral("|"))
                                          + 5 * s);
    return bottom <= r.bottom();
}

bool MxChartPlot::DefaultLegendsShown() const
{
    return m_fit < Fit::LegendsLeftOut;
}

bool MxChartPlot::CompactKeyShown() const
{
    return !m_keyLeftOut && !m_titlesKey && !DefaultLegendsShown() && SeriesLegendAtDefaultPlace()
        && SeriesLegendCount() >= 2;
}

bool MxChartPlot::TitlesAreKey(int index) const
{
    // A chart of two value scales without a legend that names its series
    // tells them apart by the titles of its Y axes.
    return index != ChartAxisIndex::X && !CompactKeyShown() && !m_keyLeftOut && ScalesTellSeriesApart();
}

bool MxChartPlot::TitlesToldApart(QPainter& canvas) const
{
    // A title shortened to a beginning both share ("CP…" over CPUE-N and
    // CPUE-W) names neither scale.
    const MxIntervalAxis* first = GetIntervalAxis(ChartAxisIndex::Y);
    const MxIntervalAxis* second = GetIntervalAxis(ChartAxisIndex::SecondY);
    if (!first || !second)
        return false;
    const auto names = [](const QString& shown, const QString& title) {
        return shown == title || (shown.endsWith(QChar(0x2026)) && title.startsWith(shown.chopped(1)));
    };
    const QString a = first->ShownTitle(canvas);
    const QString b = second->ShownTitle(canvas);
    return !a.isEmpty() && !b.isEmpty() && !names(a, second->TitleText()) && !names(b, first->TitleText());
}

bool MxChartPlot::ScalesTellSeriesApart() const
{
    if (!IsDoubleYType(m_chart->GetPlotType()))
        return false;
    for (int a : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        MxChartAxis* axis = m_chart->GetAxis(a);
        if (!axis || axis->GetSeriesList().isEmpty())
            return false;
    }
    return true;
}

double MxChartPlot::CompactKeyRoom(const QRectF& r) const
{
    const double outline = Layout() ? Layout()->GetLineWidth(kGeSeriesLegend) : 0;
    return r.width() - 2 * m_chartFrame - 10 * Scale() - 4 * outline;
}

bool MxChartPlot::TrendLegendInColumn(const MxTrend* trend) const
{
    // A legend in a corner of a plot too small for it would cover the
    // data: it joins the column.
    return trend->GetDefaultLegendPos() || (!m_roomy && !trend->GetFreeLegendPos());
}

bool MxChartPlot::ZScaleLegendShown() const
{
    return m_chart->GetShowZScaleLegend() && DefaultLegendsShown();
}

QStringList MxChartPlot::TitleLines(QPainter& canvas, const QRectF& r)
{
    const QString title = m_chart->GetTitle();
    if (title.isEmpty())
        return {};
    const double lineWidth = Layout() ? Layout()->GetLineWidth(kGeChartTitle) : 0;
    // The title's box with its outline inside the chart's frame.
    const double room = r.width() - 2 * (lineWidth + 5 * Scale()) - 2 * m_chartFrame - 4;
    const auto width = [&](const QString& t) { return double(TextWidth(canvas, kGeChartTitle, t)); };
    if (width(title) <= room)
        return {title};
    return LinesWithinWidth(title, room, m_fit >= Fit::Bare ? 1 : 2, width);
}

void MxChartPlot::DrawNotice(QPainter& canvas, const QRectF& r)
{
    const double s = Scale();
    const double room = r.width() - 10 * s;
    double y = r.top() + 5 * s;
    const double x = r.left() + 0.5 * r.width();
    const auto place = [&](int element, const QString& text) {
        const auto width = [&](const QString& t) { return double(TextWidth(canvas, element, t)); };
        const double h = TextHeight(canvas, element, QStringLiteral("|"));
        for (const QString& line : LinesWithinWidth(text, room, std::numeric_limits<int>::max(), width)) {
            // A line that would run past the foot is left out, not cut.
            if (y + h > r.bottom())
                return;
            DrawText(canvas, element, 0, 0, false, GraphAlign::Top, GraphAlign::Center, false, line, x, y);
            y += h;
        }
        y += 5 * s;
    };
    if (m_chart->GetShowTitle() && !m_chart->GetTitle().isEmpty())
        place(kGeChartTitle, m_chart->GetTitle());
    place(kGeAxisLabel, EnlargeNotice());
}

void MxChartPlot::DrawLaidOut(QPainter& canvas, const QRectF& r)
{
    const double scale = Scale();
    const double fw = m_chartFrame;
    const Frame frame = FrameOf(canvas, r);
    const QRectF p = frame.plot;
    m_plotRect = p;

    LayoutChart(canvas, p, r);

    MxChartAxis* xAxis = m_chart->GetAxis(ChartAxisIndex::X);
    const bool xNorth = xAxis && xAxis->GetDirection() == AxisDirection::North;
    const bool xWest = xAxis && xAxis->GetDirection() == AxisDirection::West;
    for (int i = 0; i < 3; ++i)
        if (MxIntervalAxis* axis = GetIntervalAxis(i))
            axis->DrawAxis(canvas, xNorth, xWest);

    if (m_chart->GetShowTitle())
        DrawTitle(canvas, p.left() + 0.5 * (p.right() - p.left()), frame.titleY);

    if (ZScaleLegendShown() && m_chart->IsMultipleY()) {
        MxChartAxis* z = m_chart->GetAxis(ChartAxisIndex::SecondY);
        MxIntervalAxis* x = GetIntervalAxis(ChartAxisIndex::X);
        if (z && !z->GetSeriesList().isEmpty()) {
            double zx = m_plotBox.right();
            double zy = m_plotBox.top() - 5 * scale;
            if (x && x->IsVertical()) {
                zx = ZScaleLegendWidth(canvas) + m_plotBox.right() + 5 * scale;
                zy = m_plotBox.bottom();
            }
            DrawZScaleLegend(canvas, zx, zy, true);
        }
    }

    if (m_chart->GetShowMeanLegend())
        PlaceMeanLegend(canvas, r, p.bottom() + frame.seriesBand);

    // The right column: series legend, then trend legends, with the
    // categories legend from the same height as the trend legends.
    const RightColumn measured = MeasureRightColumn(canvas);
    const double sw = measured.series;
    const double cw = measured.categories;
    const double freeWidth = measured.freeTrends;
    const double columnWidth = std::max({cw, frame.seriesBand > 0 ? 0.0 : sw, measured.trends});
    const double columnX = r.right() - 5 * scale - columnWidth - fw;
    double columnY = fw + 5 * scale + p.top();
    const double gap = 20 * scale;
    auto fractions = [&r](double x, double y) {
        return QPointF(r.width() > 0 ? (x - r.left()) / r.width() : 0, r.height() > 0 ? (y - r.top()) / r.height() : 0);
    };

    if (m_chart->GetShowSeriesLegend()) {
        const QPointF stored = m_chart->GetSeriesLegendPos();
        if (!m_chart->GetDefaultSeriesLegendPos() && stored != QPointF(0, 0)) {
            const QPointF at = RelativePoint(stored, r);
            DrawSeriesLegend(canvas, at.x(), at.y(), sw);
        } else if (CompactKeyShown()) {
            // The series stay told apart, under the plot, clear of the X
            // axis' labels and title.
            const double outline = Layout() ? Layout()->GetLineWidth(kGeSeriesLegend) : 0;
            DrawCompactKey(canvas, MeasureCompactKey(canvas, CompactKeyRoom(r), m_tightKey),
                           r.left() + fw + 5 * scale + 2 * outline, p.bottom() + (3 + kCompactKeyPad) * scale + outline);
        } else if (!DefaultLegendsShown()) {
            // No room for it: the plot comes first.
        } else if (frame.seriesBand > 0) {
            // Under the plot, clear of the X axis' labels and title.
            const double outline = Layout() ? Layout()->GetLineWidth(kGeSeriesLegend) : 0;
            const double x = r.left() + fw + 10 * scale + 2 * outline;
            const double y = p.bottom() + 10 * scale + outline;
            DrawSeriesLegend(canvas, x, y, sw);
            m_chart->SetSeriesLegendPos(fractions(x, y));
        } else {
            DrawSeriesLegend(canvas, columnX, columnY, sw);
            m_chart->SetSeriesLegendPos(fractions(columnX, columnY));
            columnY += SeriesLegendCount() * TextHeight(canvas, kGeSeriesLegend, QStringLiteral("|")) + gap;
        }
    }
    const double categoriesY = columnY;
    DrawTrendLegends(canvas, r, columnX, columnY, freeWidth, 0.6 * gap);
    if (m_chart->GetShowCategoriesLegend() && !m_chart->GetCategoryAsObjectText() && DefaultLegendsShown())
        DrawCategoriesLegend(canvas, columnX, categoriesY, cw);
}

MxChartPlot::RightColumn MxChartPlot::MeasureRightColumn(QPainter& canvas)
{
    RightColumn column;
    column.series = SeriesLegendWidth(canvas);
    column.categories = CategoriesLegendWidth(canvas);
    for (int a : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        MxChartAxis* axis = m_chart->GetAxis(a);
        if (!axis)
            continue;
        for (AMxMetaSeries* meta : axis->GetSeriesList()) {
            MxTrend* trend = meta->GetTrend();
            if (!meta->GetShowTrendLegend() || !trend)
                continue;
            for (AMxSeries* s : meta->GetSeriesList()) {
                auto* series = dynamic_cast<MxSeries*>(s);
                if (!series)
                    continue;
                for (const auto& instance : series->GetTrendInstances()) {
                    trend->UpdateLegendCaptions();
                    instance->TrendLegendValues();
                    const QSizeF size = MeasureTrendLegend(canvas, meta, instance.get());
                    const double width = size.width();
                    if (TrendLegendInColumn(trend)) {
                        column.trends = std::max(column.trends, width);
                        if (instance->HasEnoughPoints() && meta->GetShowSeries())
                            column.trendsHeight += size.height() + 12 * Scale();
                    } else
                        column.freeTrends = std::max(column.freeTrends, width);
                }
            }
        }
    }
    return column;
}

bool MxChartPlot::SeriesLegendAtDefaultPlace() const
{
    const QPointF stored = m_chart->GetSeriesLegendPos();
    return m_chart->GetShowSeriesLegend() && SeriesLegendCount() > 0
        && (m_chart->GetDefaultSeriesLegendPos() || stored == QPointF(0, 0));
}

double MxChartPlot::SeriesLegendBand(QPainter& canvas)
{
    const double s = Scale();
    const double outline = Layout() ? Layout()->GetLineWidth(kGeSeriesLegend) : 0;
    if (CompactKeyShown()) {
        const CompactKey key = MeasureCompactKey(canvas, CompactKeyRoom(m_picture), m_tightKey);
        return key.rows * TextHeight(canvas, kGeSeriesLegend, QStringLiteral("|")) + (3 + 2 * kCompactKeyPad) * s
            + 2 * outline;
    }
    if ((m_fit != Fit::LegendsBelow && !m_chart->SeriesLegendUnderPlot()) || !SeriesLegendAtDefaultPlace()
        || !DefaultLegendsShown())
        return 0;
    return SeriesLegendCount() * TextHeight(canvas, kGeSeriesLegend, QStringLiteral("|")) + 15 * s + 2 * outline;
}

double MxChartPlot::ReservedColumnWidth(QPainter& canvas)
{
    MakeAxes();
    // In a picture as large as the layouts were made for the legends may
    // stand over the plot's free right end; in a smaller one they would
    // cover the data.
    bool rightSide = m_fit == Fit::LegendsBeside || m_fit == Fit::LegendsBelow;
    for (int i = 0; i < 3; ++i)
        if (MxIntervalAxis* axis = GetIntervalAxis(i))
            rightSide = rightSide || axis->GetOutwardSide() == 0;
    if (!rightSide || !DefaultLegendsShown())
        return 0;
    const RightColumn column = MeasureRightColumn(canvas);
    const bool series = SeriesLegendAtDefaultPlace() && m_fit != Fit::LegendsBelow && !m_chart->SeriesLegendUnderPlot();
    const bool categories = m_chart->GetShowCategoriesLegend() && !m_chart->GetCategoryAsObjectText();
    const double width = std::max({series ? column.series : 0.0, categories ? column.categories : 0.0, column.trends});
    if (width <= 0)
        return 0;
    // The column as Draw places it (its boxes reach 5 units and their
    // outline out of it), and a gap before it.
    const double s = Scale();
    const double outline = Layout() ? Layout()->GetLineWidth(kGeSeriesLegend) : 0;
    return width + 20 * s + ScaledLineWidth(m_chart->GetAreaElement()) + 2 * outline;
}

double MxChartPlot::TitleHalfHeight(QPainter& canvas)
{
    // The layouts that give up texts draw the title's box closer round it.
    const auto lines = std::max<qsizetype>(1, m_titleLines.size());
    return (m_fit >= Fit::Bare ? 2 : 5) * Scale() + 0.5 * lines * TextHeight(canvas, kGeChartTitle, QStringLiteral("|"));
}

void MxChartPlot::PlaceMeanLegend(QPainter& canvas, const QRectF& r, double bottom)
{
    const QPointF stored = m_chart->GetMeanLegendPos();
    if (!m_chart->GetDefaultMeanLegendPos() && stored != QPointF(0, 0)) {
        const QPointF at = RelativePoint(stored, r);
        DrawMeanLegend(canvas, at.x(), at.y());
        return;
    }
    if (!DefaultLegendsShown())
        return;
    const double x = m_plotArea.left();
    const double y = bottom + 5 * Scale();
    DrawMeanLegend(canvas, x, y);
    m_chart->SetMeanLegendPos(QPointF(r.width() > 0 ? (x - r.left()) / r.width() : 0,
                                      r.height() > 0 ? (y - r.top()) / r.height() : 0));
}

void MxChartPlot::DrawTitle(QPainter& canvas, double x, double y)
{
    if (m_titleLines.isEmpty())
        return;
    const double halfHeight = TitleHalfHeight(canvas);
    const double lineWidth = Layout() ? Layout()->GetLineWidth(kGeChartTitle) : 0;
    double widest = 0;
    for (const QString& line : m_titleLines)
        widest = std::max<double>(widest, TextWidth(canvas, kGeChartTitle, line));
    const double halfWidth = 0.5 * widest + lineWidth + 5 * Scale();
    // Over the plot, but never past the chart's frame (the plot stands
    // left of the legends' column).
    const double frame = m_chartFrame + 2;
    if (m_picture.width() >= 2 * (halfWidth + frame))
        x = std::clamp(x, m_picture.left() + frame + halfWidth, m_picture.right() - frame - halfWidth);
    DrawBoxXY(canvas, kGeChartTitle, false, x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight);
    const double h = TextHeight(canvas, kGeChartTitle, QStringLiteral("|"));
    const double first = y - 0.5 * (m_titleLines.size() - 1) * h;
    for (qsizetype i = 0; i < m_titleLines.size(); ++i)
        DrawText(canvas, kGeChartTitle, 0, 0, false, GraphAlign::Center, GraphAlign::Center, false,
                 m_titleLines.at(i), x, first + i * h);
}

// --- layout -------------------------------------------------------------------

void MxChartPlot::MakeAxes()
{
    std::unique_ptr<MxValueAxis> before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = std::move(m_axes[i]);
    m_axes[ChartAxisIndex::Y] = m_chart->CreateIntervalAxis(this, m_chart->GetAxis(ChartAxisIndex::Y));
    m_axes[ChartAxisIndex::X] = m_chart->CreateIntervalAxis(this, m_chart->GetAxis(ChartAxisIndex::X));
    const int type = m_chart->GetPlotType();
    if (IsDoubleYType(type))
        m_axes[ChartAxisIndex::SecondY] = m_chart->CreateIntervalAxis(this, m_chart->GetAxis(ChartAxisIndex::SecondY));
    else if (m_chart->IsMultipleY())
        m_axes[ChartAxisIndex::SecondY] = std::make_unique<MxValueAxis>(m_chart->GetAxis(ChartAxisIndex::SecondY), Scale());
    // The layouts a small picture measures make the axes anew each time:
    // the widest of thousands of category names is measured once.
    for (int i = 0; i < 3; ++i) {
        auto* made = GetIntervalAxis(i);
        auto* old = dynamic_cast<MxIntervalAxis*>(before[i].get());
        if (made && old)
            made->TakeLabelWidth(*old);
    }
    MxIntervalAxis* y = GetIntervalAxis(ChartAxisIndex::Y);
    MxIntervalAxis* x = GetIntervalAxis(ChartAxisIndex::X);
    MxIntervalAxis* y2 = GetIntervalAxis(ChartAxisIndex::SecondY);
    for (int i = 0; i < 3; ++i)
        if (MxIntervalAxis* axis = GetIntervalAxis(i)) {
            axis->SetPlotAxes(y, x, y2);
            if (m_roomy)
                continue;
            // In a small picture long category names and axis titles are
            // shortened, so that their margins leave the plot its room; at
            // the last step the axis titles give theirs up as well.
            const double width = m_picture.width();
            axis->SetLabelRoom(axis->IsVertical() ? 0.3 * width : 0.25 * width);
            axis->SetTitleRoom(m_fit >= Fit::Bare && !TitlesAreKey(i) ? 0 : 0.3 * width);
            axis->SetCompact(m_fit >= Fit::LegendsLeftOut);
            // Names are wrapped before any is left out, also where the
            // legends are; the bare layouts keep them on one line.
            axis->SetMostLabelLines(m_fit >= Fit::Bare ? 1 : 3);
            axis->SetTickTextLeftOut(m_fit == Fit::NoTickLabels && !m_tickTextKept[i]);
        }
}

void MxChartPlot::LayoutChart(QPainter& canvas, const QRectF& p, const QRectF& r)
{
    m_categoryTextSeries = 0;
    const auto [splitH, splitV] = SplitAxes();
    MakeAxes();
    PlaceMargins(canvas, p);
    PlaceAxes(splitH, splitV);
    PlaceBox();
    DrawBox(canvas, kGePlotArea, false, m_plotBox);
    MxIntervalAxis* x = GetIntervalAxis(ChartAxisIndex::X);

    std::vector<SystemEntry> systems;
    MakeSystems(systems, splitH, splitV, x ? x->GetUnusedLength() : 0);
    RunPasses(canvas, systems, r);
}

std::pair<bool, bool> MxChartPlot::SplitAxes() const
{
    if (!IsDoubleYType(m_chart->GetPlotType()))
        return {false, false};
    const int d0 = DirectionOf(m_chart, ChartAxisIndex::Y);
    const int d2 = DirectionOf(m_chart, ChartAxisIndex::SecondY);
    return {d0 % 2 == 0 && d2 != d0, d0 % 2 == 1 && d2 != d0};
}

void MxChartPlot::PlaceBox()
{
    MxIntervalAxis* x = GetIntervalAxis(ChartAxisIndex::X);
    if (x) {
        const QPointF a = x->TransformPoint(0, -x->GetPlotDepth());
        const QPointF b = x->TransformPoint(x->GetLength(), 0);
        m_plotBox = QRectF(a, b).normalized();
    } else {
        m_plotBox = m_plotArea;
    }
}

void MxChartPlot::PlaceMargins(QPainter& canvas, const QRectF& p)
{
    RaiseSecondYTitle(canvas, p);
    // The interval captions' width is asked once, by the first side that
    // takes it.
    const auto place = [&] {
        double extra = 0;
        for (int i = 0; i < 3; ++i)
            if (MxIntervalAxis* axis = GetIntervalAxis(i))
                extra = std::max(extra, axis->GetIntervalCaptionWidth(canvas));
        for (int side = 0; side < 4; ++side) {
            m_margins[side] = 0;
            for (int i = 0; i < 3; ++i)
                if (MxIntervalAxis* axis = GetIntervalAxis(i))
                    m_margins[side] = std::max(m_margins[side], axis->GetMargin(side, canvas, extra));
        }
    };
    place();
    // Category names wrapped onto more lines or shortened take more room
    // under the plot and less at its ends: the axes' length as placed
    // chooses the wrapping, and the margins follow it.
    bool planned = false;
    for (int i = 0; i < 3; ++i)
        if (MxIntervalAxis* axis = GetIntervalAxis(i)) {
            axis->PlanLabelLines(canvas, p.width() - m_margins[0] - m_margins[2]);
            planned = planned || axis->HasPlannedNames();
        }
    if (planned) {
        place();
        // Names shortened to their room no longer reach past the axis'
        // ends: the axis grew, and its names are planned again for the
        // length it is drawn at.
        planned = false;
        for (int i = 0; i < 3; ++i)
            if (MxIntervalAxis* axis = GetIntervalAxis(i)) {
                axis->PlanLabelLines(canvas, p.width() - m_margins[0] - m_margins[2]);
                planned = planned || axis->HasPlannedNames();
            }
        if (planned)
            place();
    }
    m_plotArea = QRectF(QPointF(p.left() + m_margins[2], p.top() + m_margins[1]),
                        QPointF(p.right() - m_margins[0], p.bottom() - m_margins[3]));
    if (m_plotArea.bottom() < m_plotArea.top())
        m_plotArea.setBottom(m_plotArea.top());
    if (m_plotArea.right() < m_plotArea.left())
        m_plotArea.setRight(m_plotArea.left());
}

void MxChartPlot::RaiseSecondYTitle(QPainter& canvas, const QRectF& p)
{
    MxIntervalAxis* y = GetIntervalAxis(ChartAxisIndex::Y);
    MxIntervalAxis* y2 = GetIntervalAxis(ChartAxisIndex::SecondY);
    if (!y || !y2 || !y->IsVertical() || !y2->IsVertical() || !y->HasEndTitle() || !y2->HasEndTitle())
        return;
    const MxChartAxis* a = y->GetChartAxis();
    const MxChartAxis* b = y2->GetChartAxis();
    if (a->GetDirection() != b->GetDirection() || a->GetLabelPos() != b->GetLabelPos())
        return;
    // Each title runs from its axis' outer edge towards the other's.
    const double s = Scale();
    if (y->TitleWidth(canvas) + y2->TitleWidth(canvas) + 20 * s <= p.width())
        return;
    y2->SetTitleRaise(y2->TextHeight(canvas, kGeAxisLabel, QStringLiteral("|")) + 2 * s);
}

void MxChartPlot::PlaceAxes(bool splitH, bool splitV)
{
    static constexpr int kOrder[] = {ChartAxisIndex::X, ChartAxisIndex::Y, ChartAxisIndex::SecondY};
    double half = 0;
    for (int i : kOrder) {
        MxIntervalAxis* axis = GetIntervalAxis(i);
        if (!axis)
            continue;
        const int side = axis->GetOutwardSide();
        if (side % 2 == 0) {
            half = (m_plotArea.bottom() - m_plotArea.top()) * (splitV ? 0.5 : 1.0);
        } else {
            half = (m_plotArea.right() - m_plotArea.left()) * (splitH ? 0.5 : 1.0);
        }
        axis->SetLength(half);
    }
    MxIntervalAxis* x = GetIntervalAxis(ChartAxisIndex::X);
    const double unused = x ? x->GetUnusedLength() : 0;
    for (int i : kOrder) {
        MxIntervalAxis* axis = GetIntervalAxis(i);
        if (!axis)
            continue;
        const int side = axis->GetOutwardSide();
        const int direction = axis->GetChartAxis() ? axis->GetChartAxis()->GetDirection() : 0;
        QPointF origin;
        if (side % 2 == 0) {
            origin.setX(side == 0 ? m_plotArea.right() : m_plotArea.left());
            // The plot area shrinks to the zoomed X axis.
            if (i == ChartAxisIndex::X)
                m_plotArea.setTop(m_plotArea.bottom() - axis->GetLength());
            if (direction == AxisDirection::South)
                origin.setY(m_plotArea.top() + (splitV ? half + unused : 0));
            else
                origin.setY(m_plotArea.bottom() - (splitV ? half - unused : 0));
        } else {
            origin.setY(side == 3 ? m_plotArea.bottom() : m_plotArea.top());
            if (i == ChartAxisIndex::X)
                m_plotArea.setRight(m_plotArea.left() + axis->GetLength());
            if (direction == AxisDirection::West)
                origin.setX(m_plotArea.right() - (splitH ? half + unused : 0));
            else
                origin.setX(m_plotArea.left() + (splitH ? half - unused : 0));
        }
        axis->SetOrigin(origin);
    }
}

void MxChartPlot::MakeSystems(std::vector<SystemEntry>& systems, bool splitH, bool splitV, double unused)
{
    MxIntervalAxis* x = GetIntervalAxis(ChartAxisIndex::X);
    MxSeries* categories = m_chart->GetXCategorySeries();
    if (!x)
        return;
    double minRatio = kNoRatio;
    double maxW = 0;
    MxChartAxis* z = m_chart->GetAxis(ChartAxisIndex::SecondY);
    const bool zSpansZero = z && z->GetMin() < 0 && z->GetMax() >= 0;
    const bool sameWay = z && DirectionOf(m_chart, ChartAxisIndex::X) == z->GetDirection();
    for (int a : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        MxChartAxis* axis = m_chart->GetAxis(a);
        if (!axis)
            continue;
        const bool isMY = a == ChartAxisIndex::SecondY && m_chart->IsMultipleY();
        for (AMxMetaSeries* meta : axis->GetSeriesList()) {
            std::vector<SystemEntry> own;
            for (AMxSeries* s : meta->GetSeriesList()) {
                auto* series = dynamic_cast<MxSeries*>(s);
                if (!series)
                    continue;
                if (isMY) {
                    const int i = series->GetSeriesIndex();
                    const double position = categories ? categories->GetValue(i, SeriesValue::Plotted, nullptr, true)
                                                       : std::numeric_limits<double>::quiet_NaN();
                    if (std::isnan(position))
                        continue;
                    auto system = m_chart->CreateCoordSystem(this, ChartAxisIndex::Y, ChartAxisIndex::SecondY, series,
                                                             position);
                    if (!system)
                        continue;
                    system->SetOrigin(x->TransformPoint(x->ValueToPos(position), 0));
                    auto at = std::find_if(own.begin(), own.end(),
                                           [&](const SystemEntry& e) { return e.position > position; });
                    own.insert(at, SystemEntry{std::move(system), position});
                } else {
                    auto system = m_chart->CreateCoordSystem(this, ChartAxisIndex::X, a, series,
                                                             std::numeric_limits<double>::quiet_NaN());
                    if (!system)
                        continue;
                    QPointF origin = x->Origin();
                    if (splitH)
                        origin.rx() += 0.5 * (m_plotArea.right() - m_plotArea.left()) - unused;
                    if (splitV)
                        origin.ry() -= 0.5 * (m_plotArea.bottom() - m_plotArea.top()) - unused;
                    system->SetOrigin(origin);
                    own.push_back(SystemEntry{std::move(system), std::numeric_limits<double>::quiet_NaN()});
                }
            }
            if (isMY) {
                // The tallest sub-chart fills the narrowest category span.
                const int n = static_cast<int>(own.size());
                for (int k = 0; k < n; ++k) {
                    MxSeries* sk = own[k].system->GetSeries();
                    double w = 0;
                    if (zSpansZero) {
                        const int other = sameWay ? k + 1 : k - 1;
                        const double below = other >= 0 && other < n
                            ? std::abs(std::min(own[other].system->GetSeries()->GetMinValue(), 0.0))
                            : 0.0;
                        w = std::max(sk->GetMaxValue(), 0.0) + below;
                    } else {
                        w = sk->GetMaxValue() - sk->GetMinValue();
                    }
                    if (w == 0)
                        continue;
                    double lo = 0;
                    double hi = 0;
                    const auto centre = [&](int j) {
                        return categories->GetValue(own[j].system->GetSeries()->GetSeriesIndex(), SeriesValue::Plotted,
                                                    nullptr, true);
                    };
                    if (!sameWay) {
                        hi = own[k].position;
                        if (k > 0)
                            lo = centre(k - 1);
                        else
                            lo = x->GetChartAxis()->IsContinuous()
                                ? x->GetChartAxis()->GetMin()
                                : categories->GetValue(sk->GetSeriesIndex(), SeriesValue::Base, nullptr, true);
                    } else {
                        lo = own[k].position;
                        if (k + 1 < n)
                            hi = centre(k + 1);
                        else
                            hi = x->GetChartAxis()->IsContinuous()
                                ? x->GetChartAxis()->GetMax()
                                : categories->GetValue(sk->GetSeriesIndex(), SeriesValue::Top, nullptr, true);
                    }
                    const double ratio = !std::isnan(hi) && !std::isnan(lo) && hi != lo ? (hi - lo) / w : w;
                    minRatio = minRatio <= 0 ? ratio : std::min(minRatio, ratio);
                    if (!std::isnan(w))
                        maxW = std::max(maxW, w);
                }
            }
            for (SystemEntry& e : own)
                systems.push_back(std::move(e));
        }
    }
    if (m_chart->IsMultipleY() && m_axes[ChartAxisIndex::SecondY]) {
        MxValueAxis* zAxis = m_axes[ChartAxisIndex::SecondY].get();
        const double extent = minRatio * maxW;
        zAxis->SetLength(std::isfinite(extent) ? x->DeltaToLength(extent) : 0);
        if (zSpansZero) {
            const double d = zAxis->DeltaToLength(std::abs(std::min(z->GetMin(), 0.0)));
            if (d > 0)
                for (SystemEntry& e : systems) {
                    if (std::isnan(e.position))
                        continue;
                    const double pos = x->ValueToPos(e.position) + (sameWay ? -d : d);
                    e.system->SetOrigin(x->TransformPoint(pos, 0));
                }
        }
    }
}

IStatusDisplay* MxChartPlot::StatusDisplay() const
{
    IMxChartAnalysis* analysis = m_chart->GetChartAnalysis();
    return analysis ? analysis->GetChartStatusDisplay() : nullptr;
}

void MxChartPlot::RunPasses(QPainter& canvas, std::vector<SystemEntry>& systems, const QRectF& r)
{
    // The series being drawn shows on the status line until the passes end.
    const ScopedStatusText status(StatusDisplay());
    const int n = static_cast<int>(systems.size());
    const int boxOutline = OutlineWidth(kGePlotArea);
    {
        // The chart area painted over below cuts off what these passes
        // draw beyond the plot box.  They are clipped to the inside of the
        // box as well: a bar rising from far below a raised minimum would
        // reach past the chart (into the next cell of a diagram), and one
        // crossing the box edge would paint over the frames of the box and
        // of the chart, which the painting over leaves standing.
        const ChartClip clip(canvas, InsidePixels(r, m_chartOutline) & InsidePixels(m_plotBox, boxOutline));
        for (int pass : {CoordPass::Regions, CoordPass::Bands})
            for (int i = 0; i < n; ++i)
                systems[i].system->DrawPass(canvas, pass, i);
        for (int i = 0; i < 3; ++i)
            if (MxIntervalAxis* axis = GetIntervalAxis(i))
                axis->DrawGrid(canvas);
        for (int pass : {CoordPass::Bars, CoordPass::Intervals, CoordPass::Lines})
            for (int i = 0; i < n; ++i) {
                systems[i].system->DrawPass(canvas, pass, i);
                status.Show(QStringLiteral(" Preparing chart... Series #: ") + QString::number(i));
            }
    }
    // What the first passes drew beyond the plot box is cut off; markers
    // and texts stand over the box edge.  The frames of the chart and of
    // the plot box stay.
    FillBetween(canvas, m_chart->GetAreaElement(), r, m_plotBox, m_chartOutline, boxOutline);
    for (int pass : {CoordPass::Markers, CoordPass::Texts})
        for (int i = 0; i < n; ++i)
            systems[i].system->DrawPass(canvas, pass, i);
    systems.clear();
}

