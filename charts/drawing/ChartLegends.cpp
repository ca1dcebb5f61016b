// The legends of a drawn chart: series, mean, trend, Z scale and
// categories legends, measured and drawn by the chart plot.  Symbols that
// stand for a meta-series are drawn in that meta-series' own layout.
#include <algorithm>
#include <cmath>

#include <QPainter>

#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/drawing/ChartPlot.h"
#include "charts/base/IGraphLayout.h"
#include "charts/drawing/IntervalAxis.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "charts/trends/Trend.h"
#include "charts/trends/TrendInstance.h"
#include "core/numerics/KivMath.h"
#include "core/text/FloatText.h"

namespace {

// Measured wherever a legend needs the height of one text line, so that rows keep the same height
// whatever their captions hold.
const QString kBar = QStringLiteral("|");
// A meta-series with exactly this caption, case included, gets no row in the series legend.
const QString kNotAvailable = QStringLiteral("NA");
constexpr int kWhite = 0xFFFFFF;

// The meta-series of the chart axes in the order the legends list them.
QList<AMxMetaSeries*> MetaSeriesOf(MxChart* chart, std::initializer_list<int> axes)
{
    QList<AMxMetaSeries*> list;
    // An axis the chart does not have adds nothing, so callers need no null check; the order in
    // which the axes are passed is the order of the list.
    for (int a : axes)
        if (MxChartAxis* axis = chart->GetAxis(a))
            list << axis->GetSeriesList();
    return list;
}

// The caption is left out of this test on purpose of its callers: counting and listing add the
// "NA" test themselves, measuring the width does not.
bool IsSeriesLegendEntry(const AMxMetaSeries* meta)
{
    return meta->GetShowSeries() && meta->GetShowLegend();
}

// Turns a point into fractions of r, the form in which legend positions are stored: with r from
// 100 to 300, x = 150 gives 0.25. A side without length gives 0 instead of a division by zero.
// Nothing is clamped, so a point outside r gives a value below 0 or above 1.
QPointF FractionsOf(const QRectF& r, double x, double y)
{
    return QPointF(r.width() > 0 ? (x - r.left()) / r.width() : 0, r.height() > 0 ? (y - r.top()) / r.height() : 0);
}

}  // namespace

// Switches the plot to a meta-series' layout and back, also when drawing
// raises.
class MxChartPlot::LayoutSwitch
{
public:
    // The current layout is saved before the change. A null meta, one that is no chart selection,
    // or one without a layout keeps the plot's current layout, so callers may pass whatever they
    // have.
    LayoutSwitch(MxChartPlot& plot, const AMxMetaSeries* meta) : m_plot(plot), m_saved(plot.Layout())
    {
        auto* selection = dynamic_cast<const IMxChartSelection*>(meta);
        if (IGraphLayout* layout = selection ? selection->GetLayout() : nullptr)
            m_plot.SetLayout(layout);
    }
    ~LayoutSwitch() { m_plot.SetLayout(m_saved); }
    // A copy would put the saved layout back a second time, at the end of its own life, possibly
    // in the middle of another switch.
    LayoutSwitch(const LayoutSwitch&) = delete;
    LayoutSwitch& operator=(const LayoutSwitch&) = delete;

private:
    MxChartPlot& m_plot;
    // Borrowed, not owned; it may be null, as Layout() may be.
    IGraphLayout* m_saved;
};

// --- series legend ----------------------------------------------------------------

int MxChartPlot::SeriesLegendCount() const
{
    if (!m_chart->GetShowSeriesLegend())
        return 0;
    int count = 0;
    // The filter has to stay the same as in SeriesLegendEntries, or the count and the rows drawn
    // would differ. The order does not matter here.
    for (AMxMetaSeries* meta : MetaSeriesOf(m_chart, {ChartAxisIndex::Y, ChartAxisIndex::SecondY}))
        if (IsSeriesLegendEntry(meta) && meta->GetCaption() != kNotAvailable)
            ++count;
    return count;
}

double MxChartPlot::SeriesLegendWidth(QPainter& canvas)
{
    if (!m_chart->GetShowSeriesLegend())
        return 0;
    // "NA" captions are not drawn but still widen the legend.
    double widest = 0;
    for (AMxMetaSeries* meta : MetaSeriesOf(m_chart, {ChartAxisIndex::Y, ChartAxisIndex::SecondY}))
        if (IsSeriesLegendEntry(meta))
            widest = std::max<double>(widest, TextWidth(canvas, kGeSeriesLegend, meta->GetCaption()));
    // Besides the caption a row needs the symbol, two line heights wide, and a gap of 4 scaled
    // units, just as DrawSeriesLegendEntry places the text when it is not compact. With a widest
    // caption of 50, a line height of 12 and scale 1 that is 50 + 24 + 4 = 78.
    return widest + 2 * TextHeight(canvas, kGeSeriesLegend, kBar) + 4 * Scale();
}

QList<AMxMetaSeries*> MxChartPlot::SeriesLegendEntries() const
{
    QList<AMxMetaSeries*> entries;
    if (!m_chart->GetShowSeriesLegend())
        return entries;
    const int xDirection = m_chart->GetAxis(ChartAxisIndex::X) ? m_chart->GetAxis(ChartAxisIndex::X)->GetDirection() : 0;
    for (int a : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        MxChartAxis* axis = m_chart->GetAxis(a);
        if (!axis)
            continue;
        QList<AMxMetaSeries*> list = axis->GetSeriesList();
        // Only the local copy is turned round, and each axis by itself: the entries of the Y axis
        // still come before those of the second Y axis.
        if (axis->GetReverseStack() || xDirection == AxisDirection::North || xDirection == AxisDirection::West)
            std::reverse(list.begin(), list.end());
        for (AMxMetaSeries* meta : list)
            if (IsSeriesLegendEntry(meta) && meta->GetCaption() != kNotAvailable)
                entries << meta;
    }
    return entries;
}

// The point x, y is the top left of the first row, not of the box, which reaches 5 scaled units
// further out. The width is taken as given and not measured here, so it has to cover the symbol
// and the gap as well as the caption.
void MxChartPlot::DrawSeriesLegend(QPainter& canvas, double x, double y, double width)
{
    const QList<AMxMetaSeries*> entries = SeriesLegendEntries();
    if (entries.isEmpty())
        return;
    const double h = TextHeight(canvas, kGeSeriesLegend, kBar);
    const double f = Layout() ? Layout()->GetLineWidth(kGeSeriesLegend) : 0;
    const double s = Scale();
    // Moves the box and the rows together by one line width; the left edge of the box then goes
    // out by one more.
    x -= f;
    // Three entries of height 12 from y = 100 at scale 1 give a box from 95 to 141.
    DrawBoxXY(canvas, kGeSeriesLegend, false, x - f - 5 * s, y - 5 * s, x + width + 5 * s,
              y + entries.size() * h + 5 * s);
    for (AMxMetaSeries* meta : entries) {
        DrawSeriesLegendEntry(canvas, meta, x, y, meta->GetCaption());
        y += h;
    }
}

void MxChartPlot::DrawSeriesLegendEntry(QPainter& canvas, AMxMetaSeries* meta, double x, double y, const QString& text,
                                        bool compact)
{
    const double h = TextHeight(canvas, kGeSeriesLegend, kBar);
    const double s = Scale();
    // The symbol's line reaches this far either side of its centre.
    const double reach = compact ? kCompactSymbolReach * h : h;
    const double cx = x + reach;
    const double cy = y + 0.5 * h;
    // Half the side of the symbol: a bar is drawn as a square of 0.7 line heights around the
    // centre.
    double q = 0.35 * h;
    double markerFactor = 0.7;
    {
        // The inner block ends the switch before the caption is drawn, so the symbol takes the
        // meta-series' layout and the text the plot's. Line height and scale are read before the
        // switch, which keeps all rows on the same grid.
        LayoutSwitch own(*this, meta);
        IGraphLayout* layout = Layout();
        const bool bars = meta->GetBarPlot() || meta->GetShowSEInterval();
        if (bars && layout) {
            // The layout is the meta-series' own object, used for the chart itself too. The switch
            // only restores which layout is current, so a changed property has to be put back by
            // hand.
            const int penStyle = layout->GetPenStyle(kGeBar);
            layout->SetPenStyle(kGeBar, 0);
            DrawBoxXY(canvas, kGeBar, false, cx - q, cy - q, cx + q, cy + q);
            layout->SetPenStyle(kGeBar, penStyle);
            // A marker on top of a bar is made smaller, so that the bar remains visible around it.
            markerFactor = 0.5;
        }
        // A meta-series with neither bars, line nor markers also gets the line, so that its row
        // does not stand without a symbol.
        if ((meta->GetLinePlot() || (!bars && !meta->GetScatterPlot())) && layout) {
            const int lineWidth = layout->GetLineWidth(kGeMarkerLine);
            // The line is drawn at twice its width in the legend; the stored width comes back
            // right after the call.
            layout->SetLineWidth(kGeMarkerLine, 2 * lineWidth);
            DrawLine(canvas, kGeMarkerLine, cx - reach, cy, cx + reach, cy);
            layout->SetLineWidth(kGeMarkerLine, lineWidth);
        }
        if (meta->GetScatterPlot() && layout) {
            const TColor pen = layout->GetPenColor(kGeMarker);
            // A marker outline in the colour of the legend's background cannot be seen and makes
            // the marker look smaller, so q grows by 1.4 pen widths. A white pen counts as such
            // when the fill style is 1, whatever the fill colour.
            if ((pen == kWhite && layout->GetFillStyle(kGeSeriesLegend) == 1)
                || pen == layout->GetFillColor(kGeSeriesLegend))
                q += 1.4 * layout->GetLineWidth(kGeMarker);
            if (layout->GetSymbol(kGeMarker) == 0)
                q *= 0.9;
            DrawMarker(canvas, kGeMarker, false, true, q * markerFactor, cx, cy);
        }
    }
    // The text starts behind the full reach of the symbol plus 4 scaled units; SeriesLegendWidth
    // and MeasureCompactKey reckon with the same offset and have to change with it.
    DrawText(canvas, kGeSeriesLegend, 0, 0, false, GraphAlign::Top, GraphAlign::Left, false, text,
             x + 2 * reach + 4 * s, y);
}

QStringList MxChartPlot::KeyNames(QPainter& canvas, const QStringList& names, double room) const
{
    // Names are measured in the font of the series legend, the one DrawSeriesLegendEntry writes
    // them in.
    const auto width = [&](const QString& t) { return double(TextWidth(canvas, kGeSeriesLegend, t)); };
    QStringList shown;
    for (const QString& name : names)
        shown << ShortenedToWidth(name, room, width);
    // Names that share their beginning ("CPUE-N", "CPUE-W") shortened at
    // the end would read alike: they keep their first letter and what
    // tells them apart.
    const bool alike = std::any_of(shown.cbegin(), shown.cend(), [&](const QString& t) {
        // Tells whether shortening has made two different names equal. The first condition finds a
        // text shown twice, the second asks whether the name behind it was unique before. Two
        // series that really share a caption do not count by themselves, since no way of
        // shortening could tell them apart.
        return shown.count(t) > 1 && names.count(names.at(shown.indexOf(t))) == 1;
    });
    if (!alike)
        return shown;
    // There is at least one name here, because an empty list cannot read alike. The common
    // beginning is sought over all names, not just over those that collide: "CPUE-N" and "CPUE-W"
    // share 5 letters, but a third name "Yield" brings it down to 0.
    qsizetype common = names.first().size();
    for (const QString& name : names) {
        qsizetype i = 0;
        while (i < common && i < name.size() && name.at(i) == names.first().at(i))
            ++i;
        common = i;
    }
    // The first letter stays and an ellipsis takes the place of the rest, so cutting fewer than
    // two common letters would save nothing. The names shortened at the end are kept then, even
    // though some read alike.
    if (common < 2)
        return shown;
    const QString ellipsis(QChar(0x2026));
    shown.clear();
    for (const QString& name : names) {
        const QString head = name.left(1) + ellipsis;
        // The head takes its part of the room first. "CPUE-N" and "CPUE-W" become "C…N" and "C…W"
        // when the room allows it.
        const QString rest = ShortenedToWidth(name.mid(common), room - width(head), width);
        // If nothing is left of the part that differs, the whole name becomes empty instead of a
        // bare head. MeasureCompactKey reads an empty name as one that did not fit.
        shown << (rest.isEmpty() ? QString() : head + rest);
    }
    return shown;
}

MxChartPlot::CompactKey MxChartPlot::MeasureCompactKey(QPainter& canvas, double room, bool tight)
{
    CompactKey key;
    const QList<AMxMetaSeries*> entries = SeriesLegendEntries();
    const auto count = static_cast<int>(entries.size());
    // Without entries the key stays as it is constructed, and DrawCompactKey draws nothing since
    // it finds no entries either.
    if (count == 0)
        return key;
    const double h = TextHeight(canvas, kGeSeriesLegend, kBar);
    const double s = Scale();
    // An entry: its symbol, its name and a gap to the next one.
    const double symbol = 2 * kCompactSymbolReach * h + 4 * s;
    // Every entry carries this gap, also the last of a row; DrawCompactKey takes that last one off
    // again with the same 8 scaled units.
    const double gap = 8 * s;
    // The smallest room in which a shortened name is still accepted, unless the key is tight.
    const double least = TextWidth(canvas, kGeSeriesLegend, QStringLiteral("Mmm\u2026"));
    QStringList names;
    double widest = 0;
    for (AMxMetaSeries* meta : entries) {
        names << meta->GetCaption();
        widest = std::max<double>(widest, TextWidth(canvas, kGeSeriesLegend, meta->GetCaption()));
    }
    // As many entries a row as leave each name its whole width, or at
    // least a few letters and the ellipsis; tight, in one row as long as
    // every name is still there and told from the others.
    for (int perRow = count; perRow >= 1; --perRow) {
        // The room is shared evenly and rounded down: 400 for 3 entries, with a symbol of 20 and a
        // gap of 8, leaves 105 for each name. The result can be negative when the room is narrow.
        const double nameRoom = std::floor(room / perRow - symbol - gap);
        // Names that are all shorter than the least width only need their own widest. One entry a
        // row is accepted however little room there is, so the loop always ends with a filled key.
        if (perRow > 1 && !tight && nameRoom < std::min(widest, least))
            continue;
        const QStringList shown = KeyNames(canvas, names, std::min(nameRoom, widest));
        // Every name must be there and differ from the others. Two series with the same caption
        // fail this at any number above one, so their key ends up with one entry a row even when
        // there is plenty of room.
        const bool told = std::none_of(shown.cbegin(), shown.cend(), [&](const QString& t) {
            return t.isEmpty() || shown.count(t) > 1;
        });
        if (perRow > 1 && !told)
            continue;
        key.perRow = perRow;
        // Division rounded up: 7 entries at 3 a row take (7 + 2) / 3 = 3 rows.
        key.rows = (count + perRow - 1) / perRow;
        // Never wider than the widest name, so that short names stand close together, and never
        // negative when even a single entry does not fit.
        key.nameRoom = std::max(0.0, std::min(nameRoom, widest));
        key.entryWidth = symbol + key.nameRoom + gap;
        key.names = shown;
        break;
    }
    return key;
}

void MxChartPlot::DrawCompactKey(QPainter& canvas, const CompactKey& key, double x, double y)
{
    // The entries are fetched anew and matched with the measured names by index, so the key has to
    // be measured for the same state of the chart. An index beyond the names gives an empty text.
    const QList<AMxMetaSeries*> entries = SeriesLegendEntries();
    if (entries.isEmpty() || key.perRow <= 0)
        return;
    const double h = TextHeight(canvas, kGeSeriesLegend, kBar);
    const double f = Layout() ? Layout()->GetLineWidth(kGeSeriesLegend) : 0;
    const double s = Scale();
    // A row is never counted longer than there are entries, or the box would reach beyond the last
    // one.
    const int columns = std::min<int>(key.perRow, static_cast<int>(entries.size()));
    // The gap behind the last column is taken off: three columns of 100 at scale 1 make 292.
    const double width = columns * key.entryWidth - 8 * s;
    const double pad = kCompactKeyPad * s;
    x -= f;
    DrawBoxXY(canvas, kGeSeriesLegend, false, x - f - pad, y - pad, x + width + pad, y + key.rows * h + pad);
    for (int i = 0; i < entries.size(); ++i) {
        // The entries fill row after row: with 3 a row, entry 4 stands in the second column of the
        // second row.
        const double ex = x + (i % key.perRow) * key.entryWidth;
        const double ey = y + (i / key.perRow) * h;
        DrawSeriesLegendEntry(canvas, entries.at(i), ex, ey, key.names.value(i), true);
    }
}

// --- mean legend --------------------------------------------------------------------

void MxChartPlot::DrawWhiskerSymbol(QPainter& canvas, int element, double left, double centreY, double size,
                                    bool horizontal, bool crossBars)
{
    // The whisker is 2 g long and its cross bars are w long. With size 10 and a line width of 1, g
    // is 8 and w is 10.6, so a horizontal whisker runs from left to left + 16. Without cross bars
    // only the whisker itself is drawn.
    const double g = 0.8 * size;
    const double w = ScaledLineWidth(element) + 1.2 * g;
    const double m = crossBars ? w : 0;
    if (horizontal) {
        DrawLine(canvas, element, left, centreY, left + 2 * g, centreY);
        if (m > 0)
            for (double end : {left, left + 2 * g})
                DrawLine(canvas, element, end, centreY - m / 2, end, centreY + m / 2);
    } else {
        // The upright line stands at x + w / 2, which works out as left + g plus half a line
        // width; the cross bars run from x to x + m and so are centred on it.
        const double x = left + 0.4 * g;
        DrawLine(canvas, element, x + w / 2, centreY - g, x + w / 2, centreY + g);
        if (m > 0)
            for (double end : {centreY - g, centreY + g})
                DrawLine(canvas, element, x, end, x + m, end);
    }
}

void MxChartPlot::DrawMeanLegend(QPainter& canvas, double x, double y)
{
    // The chart's own count decides the height of the box, so it has to agree with the number of
    // rows MeanLegendRun writes, one for each shown mean series.
    const int count = m_chart->GetMeanSeriesCount();
    if (count <= 0)
        return;
    const double fw9 = Layout() ? Layout()->GetLineWidth(kGeMeanLegend) : 0;
    const double h = TextHeight(canvas, kGeMeanLegend, kBar) + 2 * Scale();
    // Laid out twice: the first run finds the box, the second draws over it.
    const double maxX = std::max(MeanLegendRun(canvas, x, y, false), x - fw9);
    const double s = Scale();
    // The box has to come between the two runs: it needs the width found by the first, and drawn
    // after the second it would cover the symbols and texts.
    DrawBoxXY(canvas, kGeMeanLegend, false, x - 5 * s, y + fw9 - 5 * s, maxX + 5 * s, y + fw9 + count * h + 5 * s);
    MeanLegendRun(canvas, x, y, true);
}

// Returns the right end of the longest row, or x0 when there is no row. Drawing depends on the
// flag, but each step of x is made in both runs; a step placed inside a drawing block would make
// the measured box too narrow.
double MxChartPlot::MeanLegendRun(QPainter& canvas, double x0, double y, bool draw)
{
    const double s = Scale();
    const double fw9 = Layout() ? Layout()->GetLineWidth(kGeMeanLegend) : 0;
    const double h = TextHeight(canvas, kGeMeanLegend, kBar) + 2 * s;
    // Half the extent of a symbol, at least 2, so that symbols can still be made out in a very
    // small picture.
    const double size = std::max(0.4 * h, 2.0);
    const double half = 0.5 * h;
    // The first row starts one line width below y, the same shift that DrawMeanLegend gives the
    // top of its box.
    double ly = y + fw9;
    double maxX = x0;

    QList<AMxMetaSeries*> all;
    // An axis counts only when both the chart has it and the plot has built its drawn counterpart.
    for (int a = 0; a < 3; ++a)
        if (m_axes[a] && m_chart->GetAxis(a))
            all << m_chart->GetAxis(a)->GetSeriesList();
    // Counts all shown series, with or without means; it decides below whether a row has to name
    // its series.
    int shown = 0;
    for (AMxMetaSeries* meta : all)
        shown += meta->GetShowSeries() ? 1 : 0;

    // The position runs over hidden series and those without means too, because it is compared
    // with m_categoryTextSeries below. Filtering the list beforehand would shift the numbers.
    for (int position = 0; position < all.size(); ++position) {
        AMxMetaSeries* meta = all.at(position);
        if (!meta->GetShowSeries() || !meta->IsMeanSeries())
            continue;
        double x = x0;
        const QString sign = meta->GetUpperLimitOnly() ? QStringLiteral("+") : QStringLiteral("\u00B1");
        const int direction = meta->GetAxis() ? meta->GetAxis()->GetDirection() : 0;
        // Whiskers lie in the direction of the series' own axis, as the intervals in the plot do;
        // a series without an axis gets upright ones.
        const bool horizontal = direction == AxisDirection::East || direction == AxisDirection::West;
        const double cy = ly + half;
        bool written = false;
        // Every text goes through here: it draws only in the second run, moves x in both and notes
        // that the row has begun, so that the next part puts a comma before itself.
        auto text = [&](const QString& t) {
            if (draw)
                DrawText(canvas, kGeMeanLegend, 0, 0, false, GraphAlign::Top, GraphAlign::Left, false, t, x, ly);
            x += TextWidth(canvas, kGeMeanLegend, t);
            written = true;
        };
        if (draw) {
            // The switch covers the symbols only; the texts that follow are written in the plot's
            // layout, in which they were also measured.
            LayoutSwitch own(*this, meta);
            if (meta->GetShowSEInterval()) {
                if (meta->GetBarPlot())
                    DrawWhiskerSymbol(canvas, kGeStdErrorBox, x, cy, size, horizontal, true);
                else
                    DrawBoxXY(canvas, kGeStdErrorBox, false, x, cy - size, x + 2 * size, cy + size);
                if (horizontal) {
                    const double at = meta->GetUpperLimitOnly() ? x : x + size;
                    DrawLine(canvas, kGeStdErrorBox, at, cy - size, at, cy + size);
                } else {
                    DrawLine(canvas, kGeStdErrorBox, x, cy, meta->GetUpperLimitOnly() ? x : x + 2 * size, cy);
                }
                if (meta->GetScatterPlot())
                    DrawMarker(canvas, kGeMarker, false, true, 0.5 * size, x + size, cy);
            } else if (meta->GetScatterPlot()) {
                DrawMarker(canvas, kGeMarker, false, true, 0.5 * size, x + size, cy);
            } else if (meta->GetBarPlot()) {
                DrawBoxXY(canvas, kGeBar, false, x, cy - size, x + 2 * size, cy + size);
            }
        }
        // The place of the first symbol is used up even if none was drawn, so that a row with only
        // a confidence or deviation part is indented alike.
        x += 2 * size;
        if (meta->GetBarPlot() || meta->GetShowSEInterval() || meta->GetScatterPlot()) {
            const QString caption = meta->GetCaption();
            // The caption is written when the series legend does not show it or when several
            // series have to be told apart. A single series with a series legend just reads "=
            // mean", as does one with an empty caption.
            if (!caption.isEmpty() && (!m_chart->GetShowSeriesLegend() || shown > 1))
                text(QStringLiteral(" = ") + caption);
            else
                text(QStringLiteral(" = mean"));
        }
        if (meta->GetShowSEInterval())
            text(QStringLiteral(" ") + sign + QStringLiteral(" SE"));
        if (meta->GetShowCI() || meta->GetShowCIBand()) {
            if (written)
                text(QStringLiteral(",  "));
            if (draw) {
                LayoutSwitch own(*this, meta);
                if (meta->GetShowCIBand()) {
                    // The box of the trend line lies underneath and the band is drawn over it, in
                    // the same rectangle.
                    DrawBoxXY(canvas, kGeTrendLine, false, x, cy - size, x + 2 * size, cy + size);
                    DrawBoxXY(canvas, kGeConfidenceBand, false, x, cy - size, x + 2 * size, cy + size);
                } else {
                    DrawWhiskerSymbol(canvas, kGeConfidenceLimits, x, cy, size, horizontal,
                                      meta->GetIntervalCrossBars());
                }
            }
            // This line width is read outside the switch, hence from the plot's layout, and so is
            // the same whether or not the run draws.
            x += ScaledLineWidth(kGeConfidenceLimits) + h;
            text(QStringLiteral(" = mean ") + sign + QStringLiteral(" t(95%) \u00B7 SE"));
        }
        if (meta->GetShowSDInterval()) {
            if (written)
                text(QStringLiteral(",  "));
            if (draw) {
                LayoutSwitch own(*this, meta);
                DrawWhiskerSymbol(canvas, kGeStandardDevLimits, x, cy, size, horizontal, meta->GetIntervalCrossBars());
            }
            x += ScaledLineWidth(kGeStandardDevLimits) + h;
            text(QStringLiteral(" = mean ") + sign + QStringLiteral(" SD"));
        }
        // The series whose point texts show the categories has no sample
        // sizes to explain.
        const bool textsShowCategories = position == m_categoryTextSeries && m_chart->GetShowCategoriesLegend()
            && (m_chart->GetCategoryAsObjectText() || m_chart->GetPlotType() == PlotType::ScatterSingleY);
        if (meta->GetShowSampleSize() && !textsShowCategories) {
            if (written)
                text(QStringLiteral(",  "));
            text(QStringLiteral("number = sample size"));
        }
        maxX = std::max(maxX, x);
        ly += h;
    }
    return maxX;
}

// --- trend legends ------------------------------------------------------------------

QString MxChartPlot::TrendLegendTitle(const AMxMetaSeries* meta, const MxTrendInstance* instance) const
{
    const MxTrend* trend = meta ? meta->GetTrend() : nullptr;
    if (!trend)
        return QString();
    // The parts are joined in a fixed order: function type, weight power, order of the polynomial,
    // caption. A polynomial of order 3 with weight power 2 and the caption "Males" reads as the
    // type name followed by "(^2) (3. order): Males". Without an instance the weight is left out.
    // With neither type nor caption shown the title is empty.
    QString title;
    if (trend->GetShowFunctionType()) {
        title = TrendTypeName(trend->GetFunctionType());
        if (instance && instance->GetWeightPower() > 0)
            title += QStringLiteral("(^%1)").arg(instance->GetWeightPower());
        if (trend->GetFunctionType() == kTrendPolynomial)
            title += QStringLiteral(" (%1. order)").arg(trend->GetPolynomialOrder());
        if (trend->GetShowCaption())
            title += QStringLiteral(": ") + meta->GetCaption();
    } else if (trend->GetShowCaption()) {
        title = meta->GetCaption();
    }
    return title;
}

int MxChartPlot::TrendLegendLineCount(AMxTrend* trend, bool withTitle) const
{
    if (!trend)
        return 0;
    // The condition for the title row is repeated in MeasureTrendLegend and DrawTrendLegend; all
    // three have to agree, or the box would not fit its rows.
    const int titled = withTitle && (trend->GetShowFunctionType() || trend->GetShowCaption()) ? 1 : 0;
    return static_cast<int>(trend->GetLegendCaptions().size()) + titled;
}

std::pair<double, double> MxChartPlot::TrendLegendColumns(QPainter& canvas, const QStringList& captions,
                                                         const QList<MxTrendValue>& values)
{
    double captionWidth = 0;
    double valueWidth = 0;
    // The loop follows the values: a caption without a value does not widen its column, and a
    // value without a caption still counts for the second one.
    for (int i = 0; i < values.size(); ++i) {
        if (i < captions.size())
            captionWidth = std::max<double>(captionWidth, TextWidth(canvas, kGeTrendLegend, captions.at(i)));
        valueWidth = std::max<double>(valueWidth, TextWidth(canvas, kGeTrendLegend, values.at(i).Text));
    }
    return {captionWidth, valueWidth};
}

QSizeF MxChartPlot::MeasureTrendLegend(QPainter& canvas, AMxMetaSeries* meta, MxTrendInstance* instance)
{
    MxTrend* trend = meta ? meta->GetTrend() : nullptr;
    if (!trend || !meta->GetShowTrendLegend() || !instance)
        return QSizeF(0, 0);
    // The legend is measured in the meta-series' own layout because DrawTrendLegend writes it in
    // that layout.
    LayoutSwitch own(*this, meta);
    const QStringList& captions = trend->GetLegendCaptions();
    const QList<MxTrendValue>& values = instance->GetLegendValues();
    const auto [captionWidth, valueWidth] = TrendLegendColumns(canvas, captions, values);
    // The sum of the three columns that DrawTrendLegend hands to DrawTextTable; the relation sign
    // has 5 scaled units of air.
    double width = captionWidth + TextWidth(canvas, kGeTrendLegend, QStringLiteral("=")) + 5 * Scale() + valueWidth;
    const QString title = TrendLegendTitle(meta, instance);
    // The title stands behind a symbol two line heights wide and a gap of 4 scaled units. A title
    // of 80 at line height 12 and scale 1 needs 80 + 28 = 108, and the legend takes the larger of
    // this and the columns.
    if (trend->GetShowFunctionType() || trend->GetShowCaption())
        width = std::max(width, TextWidth(canvas, kGeTrendLegend, title)
                                    + 2 * (2 * Scale() + TextHeight(canvas, kGeTrendLegend, kBar)));
    return QSizeF(width, TrendLegendLineCount(trend, true) * TextHeight(canvas, kGeTrendLegend, kBar));
}

void MxChartPlot::DrawTrendLegends(QPainter& canvas, const QRectF& r, double columnX, double& columnY,
                                   double freeWidth, double spacing)
{
    const double s = Scale();
    // These variables run through all series, so legends of different meta-series stack in the
    // same corner. The first one sits in its corner; accum holds the height used up there, and
    // later ones for that corner move on by it.
    int cornerCount = 0;
    double accum = 0;
    bool leftSeen = false;
    bool topSeen = false;
    bool stack = false;
    MxChartAxis* xChartAxis = m_chart->GetAxis(ChartAxisIndex::X);
    MxIntervalAxis* xAxis = GetIntervalAxis(ChartAxisIndex::X);
    // With several Y panels above a southward X axis, the vertical place of a legend follows the
    // position of its series on the X axis.
    const bool southMY = m_chart->IsMultipleY() && xChartAxis && xChartAxis->GetDirection() == AxisDirection::South;
    for (AMxMetaSeries* meta : MetaSeriesOf(m_chart, {ChartAxisIndex::Y, ChartAxisIndex::SecondY})) {
        MxTrend* trend = meta->GetTrend();
        if (!trend || !meta->GetShowSeries() || !meta->GetShowTrendLegend())
            continue;
        // A picture with no room for the legends beside the plot leaves
        // those of the column out.
        const bool inColumn = TrendLegendInColumn(trend);
        if (inColumn && !DefaultLegendsShown())
            continue;
        const QList<AMxSeries*> seriesList = meta->GetSeriesList();
        for (int si = 0; si < seriesList.size(); ++si) {
            // An entry of another type is passed over, but si still counts it, because si also
            // serves as the position on the X axis below.
            auto* series = dynamic_cast<MxSeries*>(seriesList.at(si));
            if (!series)
                continue;
            const auto& instances = series->GetTrendInstances();
            for (std::size_t j = 0; j < instances.size(); ++j) {
                MxTrendInstance* instance = instances[j].get();
                if (!instance->HasEnoughPoints())
                    continue;
                const QSizeF size = MeasureTrendLegend(canvas, meta, instance);
                const double ht = size.height();
                const bool isFree = trend->GetFreeLegendPos();
                const bool left = trend->GetLegendLeft();
                const bool top = trend->GetLegendTop();
                int corner = -1;
                double x = columnX;
                double y = columnY;
                if (!inColumn) {
                    // Compared before the flags are updated, so it asks whether this legend
                    // belongs where earlier ones went. After a legend at the top left, the next at
                    // the top left stacks, while one at the bottom right starts at its own corner.
                    stack = cornerCount != 0 && left == leftSeen && top == topSeen;
                    // On the right the common freeWidth is used, not the width of this legend, so
                    // that the left edges of stacked legends line up.
                    x = left ? m_plotBox.left() + 7 * s : m_plotBox.right() - freeWidth - 7 * s;
                    y = top ? m_plotBox.top() + 7 * s : m_plotBox.bottom() - ht - 7 * s;
                    if (!isFree) {
                        // The flags only ever switch on: after one legend on the left leftSeen
                        // stays true, whatever follows. Freely placed legends do not touch them.
                        leftSeen = leftSeen || left;
                        topSeen = topSeen || top;
                    }
                    // Stacks grow away from their corner, downwards at the top and upwards at the
                    // bottom. After a first legend 40 high and a spacing of 6, the second stands
                    // 46 further on.
                    if (stack || (isFree && j > 0))
                        y += top ? accum : -accum;
                    ++cornerCount;
                    // The value 1 stands for left and 2 for top, so top left is 3 and bottom right
                    // 0. The -1 set above means a legend in the column beside the plot.
                    corner = (left ? 1 : 0) | (top ? 2 : 0);
                }
                // A free position replaces the corner worked out above. The stored point holds for
                // the first instance; later ones follow below it.
                if (isFree) {
                    const QPointF at = RelativePoint(meta->GetTrendLegendPos(), r);
                    x = at.x();
                    y = at.y() + (j > 0 ? accum : 0);
                } else if (j == 0) {
                    // Drawing writes to the chart here: the place found for the first instance is
                    // kept as fractions of r. A switch to free placement therefore starts from
                    // where the legend was last drawn.
                    meta->SetTrendLegendPos(FractionsOf(r, x, y));
                }
                // This comes last and replaces y whichever way it was found, free positions
                // included; x stays. On a continuous axis the place is the category value of the
                // series, otherwise its index.
                if (southMY && xAxis) {
                    if (xChartAxis->IsContinuous()) {
                        MxSeries* categories = m_chart->GetXCategorySeries();
                        const double v = categories ? categories->GetValue(si, SeriesValue::Base, meta, true) : 0;
                        y = m_plotArea.top() + xAxis->ValueToPos(v);
                    } else {
                        y = m_plotArea.top() + xAxis->ValueToPos(si) + spacing;
                    }
                }
                // The band's edge fits are placed but not drawn.
                if (!(meta->GetShowCIBand() && j > 0))
                    DrawTrendLegend(canvas, meta, instance, x, y, size.width(), corner);
                // The space is also used up by fits that were not drawn. columnY belongs to the
                // caller, who finds it below the last legend afterwards.
                if (inColumn)
                    columnY += ht + spacing;
                else if (cornerCount == 1 || stack)
                    accum += ht + spacing;
            }
        }
    }
}

void MxChartPlot::DrawTrendLegend(QPainter& canvas, AMxMetaSeries* meta, MxTrendInstance* instance, double x,
                                  double y, double width, int corner)
{
    MxTrend* trend = meta ? meta->GetTrend() : nullptr;
    if (!trend || !instance)
        return;
    LayoutSwitch own(*this, meta);
    const double s = Scale();
    const double f = ScaledLineWidth(kGeTrendLegend);
    const double t = TextHeight(canvas, kGeTrendLegend, kBar);
    MxIntervalAxis* xAxis = GetIntervalAxis(ChartAxisIndex::X);
    const double hf = 0.5 * (xAxis ? xAxis->GetPlotFrameWidth() : 0);
    double x1 = x - f;
    double y1 = y - f;
    if (corner >= 0) {
        // In a corner the box moves inwards, away from the plot frame, by its own line width and
        // half the frame's: with a line of 1 and a frame of 2 that is 2 units to the right at the
        // left edge and to the left at the right edge.
        x1 = corner & 1 ? x + f + hf : x - f - hf;
        y1 = corner & 2 ? y + f + hf : y - f - hf;
    }
    // The width comes from MeasureTrendLegend, while the height is worked out from the same line
    // count that measuring used.
    DrawBoxXY(canvas, kGeTrendLegend, false, x1 - f / 2 - 5 * s, y1 - f / 2 - 5 * s, x1 + f / 2 + width + 5 * s,
              y1 + f / 2 + TrendLegendLineCount(trend, true) * t + 5 * s);
    double rowY = y1;
    if (trend->GetShowFunctionType() || trend->GetShowCaption()) {
        const double c = y1 + 0.5 * t;
        // The trend line is preferred as the symbol; the line that joins the points only stands in
        // when no trend is drawn.
        if (meta->GetShowTrend())
            DrawLine(canvas, kGeTrendLine, x1, c, x1 + 2 * t, c);
        else if (meta->GetLinePlot())
            DrawLine(canvas, kGeMarkerLine, x1, c, x1 + 2 * t, c);
        if (meta->GetBarPlot()) {
            DrawBoxXY(canvas, kGeBar, false, x1 + t - 0.35 * t, c - 0.35 * t, x1 + t + 0.35 * t, c + 0.35 * t);
            // The bar has just covered the middle of the trend line, so the line is drawn once
            // more on top of it.
            if (meta->GetShowTrend())
                DrawLine(canvas, kGeTrendLine, x1, c, x1 + 2 * t, c);
        } else if (meta->GetScatterPlot()) {
            DrawMarker(canvas, kGeMarker, false, true, 0.35 * t, x1 + t, c);
        }
        DrawText(canvas, kGeTrendLegend, 0, 0, false, GraphAlign::Top, GraphAlign::Left, false,
                 TrendLegendTitle(meta, instance), x1 + 2 * t + 4 * s, y1);
        // Without a title the first value row takes its place at the top.
        rowY += t;
    }
    const QStringList& captions = trend->GetLegendCaptions();
    const QList<MxTrendValue>& values = instance->GetLegendValues();
    const auto [captionWidth, valueWidth] = TrendLegendColumns(canvas, captions, values);
    // The middle column is sized for "=" and holds the relation of each value.
    const QList<double> widths{captionWidth, TextWidth(canvas, kGeTrendLegend, QStringLiteral("=")) + 5 * s,
                               valueWidth};
    // The captions decide the number of rows: with 4 captions and 3 values the last row shows its
    // caption and a default value, while values beyond the captions are not written.
    const int lines = TrendLegendLineCount(trend, false);
    for (int i = 0; i < lines; ++i, rowY += t) {
        const QString caption = i < captions.size() ? captions.at(i) : QString();
        const MxTrendValue value = i < values.size() ? values.at(i) : MxTrendValue();
        DrawTextTable(canvas, kGeTrendLegend, x1, rowY, {caption, value.Relation, value.Text}, widths,
                      {GraphAlign::Left, GraphAlign::Center, GraphAlign::Right});
    }
}

// --- Z scale legend -------------------------------------------------------------------

double MxChartPlot::ZScaleLegendHeight(QPainter& canvas)
{
    // A run without drawing gives the size, so the measured and the drawn legend cannot drift
    // apart.
    return m_chart->GetShowZScaleLegend() ? DrawZScaleLegend(canvas, 0, 0, false).height() : 0;
}

double MxChartPlot::ZScaleLegendWidth(QPainter& canvas)
{
    return m_chart->GetShowZScaleLegend() ? DrawZScaleLegend(canvas, 0, 0, false).width() : 0;
}

// The point x, y is the lower right corner: the legend is built from right to left, first the
// value, then the sample symbol, then the prefix. The size returned is the same whether or not it
// draws.
QSizeF MxChartPlot::DrawZScaleLegend(QPainter& canvas, double x, double y, bool draw)
{
    MxSeries* categories = m_chart->GetXCategorySeries();
    MxChartAxis* zAxis = m_chart->GetAxis(ChartAxisIndex::SecondY);
    MxChartAxis* yAxis = m_chart->GetAxis(ChartAxisIndex::Y);
    // A chart without a category series passes this test; only a series that is there but empty
    // leaves the legend out.
    if ((categories && categories->GetCount() == 0) || !zAxis || !zAxis->HasValidRange())
        return QSizeF(0, 0);
    const double s = Scale();
    double height = TextHeight(canvas, kGeZScaleLegend, QStringLiteral("10")) + 5 * s;
    MxValueAxis* yDrawn = m_axes[ChartAxisIndex::Y].get();
    MxIntervalAxis* xDrawn = GetIntervalAxis(ChartAxisIndex::X);
    MxValueAxis* zDrawn = m_axes[ChartAxisIndex::SecondY].get();
    // While the plot's axes are not built, the length of the sample is unknown; the height of one
    // text line is returned with no width.
    if (!yDrawn || !xDrawn || !zDrawn || !yAxis)
        return QSizeF(0, height);

    // The amount the sample symbol stands for. The text shows it and the length zl is worked out
    // from it, so symbol and number belong together.
    const double m = PowerOf10Floor(zAxis->GetMax() - zAxis->GetMin());
    const QString valueText = QStringLiteral(" = ") + FormatFloatWidth(0, DisplayDecimals(m), m);
    QString prefix = QStringLiteral("scale: ");
    // The words are put in front one after the other: a percentage axis with natural logarithms
    // reads "ln percentage scale: ", followed by the sample and " = " with the value.
    if (zAxis->GetPercentage())
        prefix = QStringLiteral("percentage ") + prefix;
    if (zAxis->GetLogTransform())
        prefix = (m_chart->GetLog10() ? QStringLiteral("log10 ") : QStringLiteral("ln ")) + prefix;
    const double tv = TextHeight(canvas, kGeZScaleLegend, valueText);
    MxSeries* first = FirstShownSeries(true);
    AMxMetaSeries* sampleMeta = first ? first->GetMetaSeries() : nullptr;
    // A bubble reaches zl to either side of its centre and so needs twice the length; a bar or a
    // line needs it once.
    const int kind = sampleMeta && sampleMeta->GetScatterPlot() && sampleMeta->GetBubblePlot() ? 2 : 1;
    // Half the thickness of the sample bar: one Y interval, but at least 4 and at most 0.8 text
    // heights, halved. An interval of 30 with a text height of 15 gives min(30, 12) / 2 = 6. For
    // very small text the upper bound wins.
    const double u = 0.5 * std::min(std::max(yDrawn->DeltaToLength(yAxis->GetIntervalStep()), 4.0), 0.8 * tv);
    // The gap is a percentage of the bar's width: a gap of 20 leaves 0.8 of it.
    const double xf = 1 - yAxis->GetGap() / 100.0;
    const double zl = zDrawn->DeltaToLength(m);
    const bool vertical = xDrawn->IsVertical();
    double c = 0;
    double d = 0;
    // c is the width the sample adds to the text and d the height it needs beyond one text line.
    // An upright bar with zl = 30 at text height 12 and scale 1 gives d = 30 + 5 - 12 = 23; a
    // sample that fits the line adds no height.
    if (vertical) {
        c = kind == 2 ? 2 * zl : 2 * u;
        d = std::max(kind * zl + 5 * s - tv, 0.0);
        if (kind == 2)
            c = std::max(c, d);
    } else {
        c = kind * zl + 5;
        d = std::max(2 * u + 5 * s - tv, 0.0);
        if (kind == 2)
            d = std::max(c, d);
    }
    height = tv + d;
    const QString whole = prefix + valueText;
    const double width = TextWidth(canvas, kGeZScaleLegend, whole) + 5 * s + c;
    // Measuring ends here, before the first drawing call, with everything that decides the size
    // already worked out.
    if (!draw)
        return QSizeF(width, height);

    const double e = ScaledLineWidth(kGeZScaleLegend);
    x -= 2 * e;
    y -= e;
    // The box allows for the whole text plus the sample's share. A bubble extends below the text
    // line as well as above it, so its box is lowered by half the extra height.
    DrawTextBox(canvas, kGeZScaleLegend, x, kind == 2 ? y + 0.5 * d : y, c, d, whole, false, GraphAlign::Right,
                GraphAlign::Bottom);
    DrawText(canvas, kGeZScaleLegend, 0, 0, false, GraphAlign::Bottom, GraphAlign::Right, false, valueText, x, y);
    // The sample ends where the value text begins; sx marks its left end, and each branch below
    // leaves it where the prefix has to end.
    const double g = x - TextWidth(canvas, kGeZScaleLegend, valueText);
    const double cy = y - 0.5 * tv;
    double sx = g - zl;
    const QList<AMxMetaSeries*> zSeries = zAxis->GetSeriesList();
    // Without a shown meta-series the texts stand without a sample.
    LayoutSwitch own(*this, sampleMeta && !zSeries.isEmpty() ? zSeries.first() : nullptr);
    if (sampleMeta) {
        // In this plot type the sample is a bare line of length zl instead of a bar.
        const bool lines = m_chart->GetPlotType() == PlotType::ScatterMultipleY;
        if (kind == 2) {
            DrawMarker(canvas, kGeMarker, false, true, zDrawn->DeltaToLengthByAxis(m), sx, cy);
            sx -= zl;
        } else if (vertical && lines) {
            DrawLine(canvas, kGeBar, g, y, g, y - zl);
            sx = g - 2 * u * xf;
        } else if (vertical) {
            // An upright bar starts 0.2 text heights above the lower edge and grows by zl; its
            // width is narrowed by the gap, as is the space it takes from the prefix.
            DrawBoxXY(canvas, kGeBar, false, g - 2 * u * xf, y - 0.2 * tv, g, y - 0.2 * tv - zl);
            if (sampleMeta->GetScatterPlot())
                DrawMarker(canvas, kGeMarker, false, false, 0, g - u * xf, y - zl);
            sx = g - 2 * u * xf;
        } else if (lines) {
            DrawLine(canvas, kGeBar, sx, cy, g, cy);
        } else {
            DrawBoxXY(canvas, kGeBar, false, sx, cy - u * xf, g, cy + u * xf);
            if (sampleMeta->GetScatterPlot())
                DrawMarker(canvas, kGeMarker, false, false, 0, sx, cy);
            sx -= 5;
        }
    }
    DrawText(canvas, kGeZScaleLegend, 0, 0, false, GraphAlign::Bottom, GraphAlign::Right, false, prefix, sx, y);
    return QSizeF(width, height);
}

// --- categories legend ------------------------------------------------------------------

MxSeries* MxChartPlot::FirstShownSeries(bool axisTwoOnly) const
{
    // Finds the first series of the first shown meta-series of an axis. The second Y axis is
    // visited last and replaces what the Y axis gave, so its series wins when both have one. The
    // result is null when no axis has a shown meta-series with series.
    MxSeries* found = nullptr;
    for (int a : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        if (axisTwoOnly && a == ChartAxisIndex::Y)
            continue;
        MxChartAxis* axis = m_chart->GetAxis(a);
        if (!axis)
            continue;
        for (AMxMetaSeries* meta : axis->GetSeriesList()) {
            if (!meta->GetShowSeries())
                continue;
            const QList<AMxSeries*> list = meta->GetSeriesList();
            if (auto* series = list.isEmpty() ? nullptr : dynamic_cast<MxSeries*>(list.first()))
                found = series;
            // Only the first shown meta-series of an axis is asked; if it has no series, the next
            // one is not tried and an earlier find stays.
            break;
        }
    }
    return found;
}

int MxChartPlot::CategoryLegendCount() const
{
    MxChartAxis* x = m_chart->GetAxis(ChartAxisIndex::X);
    MxSeries* categories = m_chart->GetXCategorySeries();
    if (!x)
        return 0;
    // A continuous axis has no category for each major step, so the count comes from the category
    // series; a chart without that series then lists nothing.
    if (x->IsContinuous())
        return categories ? categories->GetCount() : 0;
    return x->GetMajorCount();
}

bool MxChartPlot::IsListedCategory(int index) const
{
    // Without a shown meta-series every category is listed.
    MxSeries* first = FirstShownSeries(false);
    // The series FirstShownSeries finds decides for the whole chart whether a category is listed.
    return !first || !first->IsOutsideAxes(index);
}

QString MxChartPlot::CategoryLegendText(int index)
{
    MxSeries* categories = m_chart->GetXCategorySeries();
    if (!categories)
        return QString();
    // The index counts from the first category in view: with a first index of 10, index 2 reads
    // category 12.
    const int i = index + categories->GetFirstIndex();
    const QString page = categories->GetPageLabel(i);
    // A category with a page label reads "page - category"; without one the dash is left out too.
    return (page.isEmpty() ? QString() : page + QStringLiteral(" - ")) + categories->GetCategoryLabel(i);
}

double MxChartPlot::CategoriesLegendWidth(QPainter& canvas)
{
    // When the categories are written at the points themselves, the legend takes no room.
    if (!m_chart->GetShowCategoriesLegend() || m_chart->GetCategoryAsObjectText())
        return 0;
    MxIntervalAxis* x = GetIntervalAxis(ChartAxisIndex::X);
    const double labels = x ? MaxCategoryLabelWidth(x->GetChartAxis(), *x, canvas, kGeCategoryLegend) : 0;
    // The number column is sized for three digits, the same "100" that DrawCategoriesLegend uses
    // for its first column.
    return std::max<double>(TextWidth(canvas, kGeCategoryLegend, QString()), labels)
        + TextWidth(canvas, kGeCategoryLegend, QStringLiteral("100")) + 10 + 5 * Scale();
}

void MxChartPlot::DrawCategoriesLegend(QPainter& canvas, double left, double top, double width)
{
    MxChartAxis* x = m_chart->GetAxis(ChartAxisIndex::X);
    if (!x)
        return;
    const double s = Scale();
    const double lw = Layout() ? Layout()->GetLineWidth(kGeCategoryLegend) : 0;
    const double t = TextHeight(canvas, kGeCategoryLegend, kBar);
    const double l = left - lw;
    // One line more than the axis has major steps: the rows begin at k = 1, so the first line
    // under the top edge stays free. Five steps at a line height of 12 give 72 before the padding.
    DrawBoxXY(canvas, kGeCategoryLegend, false, l - lw - 5 * s, top - 5 * s, l + width + 5 * s,
              top + (x->GetMajorCount() + 1) * t + 5 * s);
    // The label column gets the full width passed in, with a floor of 0 against a negative one.
    const QList<double> widths{double(TextWidth(canvas, kGeCategoryLegend, QStringLiteral("100"))),
                               double(TextWidth(canvas, kGeCategoryLegend, QStringLiteral("="))),
                               std::max(0.0, width)};
    const QList<int> aligns{GraphAlign::Right, GraphAlign::Center, GraphAlign::Left};
    const int count = CategoryLegendCount();
    int k = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsListedCategory(i))
            continue;
        // The numbers close up over categories that are not listed: if 0, 1 and 3 are listed they
        // are numbered 1, 2 and 3, and no row stays empty between them.
        ++k;
        DrawTextTable(canvas, kGeCategoryLegend, l, top + k * t,
                      {QString::number(k), QStringLiteral("="), CategoryLegendText(i)}, widths, aligns);
    }
}
