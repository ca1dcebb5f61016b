#include "charts/drawing/DiagramPlot.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScopeGuard>
#include <QSet>

#include "charts/diagrams/DiagramNode.h"
#include "charts/base/IGraphLayout.h"
#include "core/drawing/KIVFont.h"
#include "core/numerics/Round.h"

namespace {

constexpr int kGeTitleElement = 0;
constexpr int kGeSubtitleElement = 1;
constexpr int kGeLegendElement = 2;
// The height a member needs for its title, its axes and a plot of the
// least size.
constexpr double kMemberRoom = 110;

// The diagrams being drawn now: a diagram met again inside itself (a cycle
// a file forced) draws nothing there.
QSet<const MxDiagram*>& DiagramsInDrawing()
{
    static QSet<const MxDiagram*> drawing;
    return drawing;
}

class DrawingMark
{
public:
    explicit DrawingMark(const MxDiagram* diagram) : m_diagram(diagram), m_first(!DiagramsInDrawing().contains(diagram))
    {
        if (m_first)
            DiagramsInDrawing().insert(diagram);
    }
    ~DrawingMark()
    {
        if (m_first)
            DiagramsInDrawing().remove(m_diagram);
    }
    DrawingMark(const DrawingMark&) = delete;
    DrawingMark& operator=(const DrawingMark&) = delete;
    bool First() const { return m_first; }

private:
    const MxDiagram* m_diagram;
    bool m_first;
};

}  // namespace

QList<QRect> DiagramCells(const QRect& area, int count, int columns)
{
    QList<QRect> cells;
    if (count <= 0 || area.width() <= 0 || area.height() <= 0)
        return cells;
    columns = std::max(1, columns);
    const int rows = (count + columns - 1) / columns;
    // The area's edges are inclusive points: (30, 21)-(969, 664) spans 939 units.
    const double cellWidth = static_cast<double>(area.right() - area.left()) / columns;
    const double cellHeight = static_cast<double>(area.bottom() - area.top()) / rows;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const double left = area.left() + column * cellWidth;
        const double right = area.left() + (column + 1) * cellWidth;
        const double top = area.top() + row * cellHeight;
        const double bottom = area.top() + (row + 1) * cellHeight;
        const int l = column == 0 ? area.left() : static_cast<int>(std::ceil(left));
        const int r = column == columns - 1 ? area.right() : static_cast<int>(std::floor(right));
        const int t = row == 0 ? area.top() : static_cast<int>(std::ceil(top));
        const int b = row == rows - 1 ? area.bottom() : static_cast<int>(std::floor(bottom));
        cells << QRect(QPoint(l, t), QPoint(r, b));
    }
    return cells;
}

MxDiagramPlot::MxDiagramPlot(MxDiagram* diagram)
    : MxDiagramTargetPlot(diagram ? diagram->GetLayout() : nullptr), m_diagram(diagram)
{
}

MxDiagramPlot::~MxDiagramPlot() = default;

void MxDiagramPlot::Draw(QPainter& canvas, const QRectF& r, double scale)
{
    MxDiagram* d = m_diagram;
    const DrawingMark mark(d);
    if (!d || !mark.First())
        return;
    // The background keeps the plot's scale from before, so frames do not
    // grow with the object scale.
    const QRectF outer = r.adjusted(0, 0, 3, 3);
    {
        LocalCanvasState state(canvas);
        const QColor base = QGuiApplication::palette().color(QPalette::Base);
        canvas.setPen(base);
        canvas.setBrush(base);
        canvas.drawRect(outer.toRect());
    }
    DrawBox(canvas, kGeDiagramArea, false, r);

    SetScale(scale);
    m_rect = r;
    const double m5 = 5 * scale;
    const double w = r.right() - r.left();
    const double hh = r.bottom() - r.top();
    const double lm = d->GetLeftMargin() * w;
    const double tm = d->GetTopMargin() * hh;
    const double rm = d->GetRightMargin() * w;
    double bm = d->GetBottomMargin() * hh;
    const int pos1 = d->GetSubtitle1Pos();
    const int pos2 = d->GetSubtitle2Pos();
    const bool rotated1 = pos1 > SubtitlePos::Down;
    const bool rotated2 = pos2 > SubtitlePos::Down;
    // A text longer than its side breaks into lines at blanks, and its band
    // takes them all: cut at the picture's edges it could not be read.
    const double textHeight = MeasureText(canvas, kGeSubtitleElement, "|").height();
    m_subtitle1Lines.clear();
    m_subtitle2Lines.clear();
    const double across = w - 2 * m5;
    m_titleLines = BreakText(canvas, kGeTitleElement, d->GetTitle(), across);
    const double titleH =
        d->GetShowTitle() ? m_titleLines.size() * MeasureText(canvas, kGeTitleElement, "|").height() + m5 : 0;
    // Turned subtitles run along the member area's height, which the bands
    // at the top and bottom leave.
    double along = hh - tm - bm - titleH;
    if (d->GetShowSubtitle1() && !rotated1)
        m_subtitle1Lines = BreakText(canvas, kGeSubtitleElement, d->GetSubtitle1(), across - SubtitleLead(canvas, 1));
    if (d->GetShowSubtitle2() && !rotated2)
        m_subtitle2Lines = BreakText(canvas, kGeSubtitleElement, d->GetSubtitle2(), across - SubtitleLead(canvas, 2));
    // In a picture too low for all their lines the members keep the room
    // of a readable chart: the subtitle of more lines gives up lines
    // first, down to one each, its last line shortened with an ellipsis.
    const auto width = [&](const QString& t) { return double(MeasureText(canvas, kGeSubtitleElement, t).width()); };
    while (along - (m_subtitle1Lines.size() + m_subtitle2Lines.size()) * textHeight < kMemberRoom * scale) {
        const bool first = m_subtitle1Lines.size() >= m_subtitle2Lines.size();
        QStringList& lines = first ? m_subtitle1Lines : m_subtitle2Lines;
        if (lines.size() <= 1)
            break;
        const int index = first ? 1 : 2;
        lines = LinesWithinWidth(first ? d->GetSubtitle1() : d->GetSubtitle2(), across - SubtitleLead(canvas, index),
                                 int(lines.size()) - 1, width);
    }
    along -= m_subtitle1Lines.size() * textHeight + m_subtitle2Lines.size() * textHeight;
    if (d->GetShowSubtitle1() && rotated1)
        m_subtitle1Lines = BreakText(canvas, kGeSubtitleElement, d->GetSubtitle1(), along - SubtitleLead(canvas, 1));
    if (d->GetShowSubtitle2() && rotated2)
        m_subtitle2Lines = BreakText(canvas, kGeSubtitleElement, d->GetSubtitle2(), along - SubtitleLead(canvas, 2));
    const double s1h = d->GetShowSubtitle1() ? m_subtitle1Lines.size() * textHeight + m5 : 0;
    const double s2h = d->GetShowSubtitle2() ? m_subtitle2Lines.size() * textHeight + m5 : 0;
    const double sw1 = WidestLine(canvas, kGeSubtitleElement, m_subtitle1Lines);
    const double sw2 = WidestLine(canvas, kGeSubtitleElement, m_subtitle2Lines);

    // A legend kept in one column that starts in the band under the
    // members gets the room for all its lines, up to half the diagram's
    // height: the band grows and the legend moves up with it.
    QPointF legendAt(r.left() + d->GetLegendPos().x() * w, r.top() + d->GetLegendPos().y() * hh);
    // A legend line longer than the room right of the legend's place breaks
    // like the titles: cut at the picture's edge it could not be read.
    m_legendLines.clear();
    if (d->GetShowLegend())
        for (const QString& line : d->GetLegendLines())
            m_legendLines << BreakText(canvas, kGeLegendElement, line, r.right() - legendAt.x() - m5);
    // (Within a unit: 0.85 of the height is where a band of 0.15 begins.)
    if (d->GetShowLegend() && d->KeepsLegendInOneColumn() && legendAt.y() > r.bottom() - bm - 1) {
        const double lineHeight = MeasureText(canvas, kGeLegendElement, "|").height() + 2;
        const double all = r.bottom() - m_legendLines.size() * lineHeight;
        double top = std::max(all, r.top() + 0.5 * hh);
        // Lines that do not fit under the half go on in further columns;
        // where those would run past the right edge the band takes every
        // line and the members keep what is left.
        const int perColumn = std::max(1, static_cast<int>((r.bottom() - top) / lineHeight) - 1);
        const auto columns = (m_legendLines.size() + perColumn - 1) / perColumn;
        const double widest = WidestLine(canvas, kGeLegendElement, m_legendLines);
        if (legendAt.x() + columns * widest + (columns - 1) * 20 * scale > r.right())
            top = std::max(all, r.top() + tm + titleH);
        // The members keep the room of a readable chart; the lines beyond
        // the band go on in further columns as far as the picture reaches.
        const double bands = (rotated1 ? 0 : s1h) + (rotated2 ? 0 : s2h);
        top = std::max(top, std::min(legendAt.y(), r.top() + tm + titleH + bands + kMemberRoom * scale));
        // Never up over the title and the subtitles above the members.
        top = std::max(top, r.top() + tm + titleH + bands);
        if (top < legendAt.y()) {
            bm += legendAt.y() - top;
            legendAt.setY(top);
        }
    }

    const double cx = r.left() + 0.5 * w;
    const double titleY = r.top() + 0.5 * tm;
    double maLeft = r.left() + lm;
    double maTop = r.top() + tm + titleH;
    double maRight = r.right() - rm;
    double maBottom = r.bottom() - bm;
    const double topBand = maTop;
    double downY = r.bottom() - 0.5 * bm;
    if (pos1 == SubtitlePos::Down)
        downY -= s1h;
    if (pos2 == SubtitlePos::Down)
        downY -= s2h;
    double midY = maTop + 0.5 * (maBottom - maTop);
    double x1 = cx;
    double y1 = midY - 0.5 * sw1;
    double x2 = cx;
    switch (pos1) {
    case SubtitlePos::Up: maTop += s1h; y1 = topBand; break;
    case SubtitlePos::Down: maBottom -= s1h; y1 = downY; break;
    case SubtitlePos::Left: x1 = 0.5 * s1h + maLeft - m5; maLeft += s1h; break;
    case SubtitlePos::Right: x1 = m5 + maRight - 0.5 * s1h; maRight -= s1h; break;
    default: break;
    }
    if (!rotated1)
        midY = maTop + 0.5 * (maBottom - maTop);
    double y2 = midY - 0.5 * sw2;
    switch (pos2) {
    case SubtitlePos::Up: maTop += s2h; y2 = topBand; break;
    case SubtitlePos::Down: maBottom -= s2h; y2 = downY; break;
    case SubtitlePos::Left: x2 = 0.5 * s2h + maLeft - m5; maLeft += s2h; break;
    case SubtitlePos::Right: x2 = m5 + maRight - 0.5 * s2h; maRight -= s2h; break;
    default: break;
    }
    // With both at the top or both at the bottom subtitle 2 goes one band
    // under subtitle 1.  A turned subtitle stays in the band it took at its
    // side (both on one side: subtitle 1 outside, subtitle 2 inside it);
    // moved by the other's band it would stand over the members.
    if (pos1 == pos2 && (pos1 == SubtitlePos::Up || pos1 == SubtitlePos::Down))
        y2 = y1 + s1h;
    m_memberArea = QRect(QPoint(static_cast<int>(Round(maLeft)), static_cast<int>(Round(maTop))),
                         QPoint(static_cast<int>(Round(maRight)), static_cast<int>(Round(maBottom))));
    m_subtitle1 = QPointF(x1, y1);
    m_subtitle2 = QPointF(x2, y2);

    ArrangeMembers(canvas, m_memberArea, scale);
    // The area's fill over everything outside the member area cuts off what
    // a member drew beyond its cell's edge.
    DrawBackground(canvas, outer, QRectF(m_memberArea));
    if (d->GetShowTitle())
        DrawTitle(canvas, cx, titleY);
    if (d->GetShowSubtitle1())
        DrawSubtitle1(canvas, rotated1, x1, y1);
    if (d->GetShowSubtitle2())
        DrawSubtitle2(canvas, rotated2, x2, y2);
    if (d->GetShowLegend())
        DrawLegend(canvas, legendAt, r.bottom());
}

void MxDiagramPlot::ArrangeMembers(QPainter& canvas, const QRect& area, double scale)
{
    // Unresolved links take no cell: the diagram looks as it will once the
    // next read drops them.
    const auto members = m_diagram->ResolvedMembers();
    const int count = static_cast<int>(members.size());
    if (count == 0 || area.width() <= 1 || area.height() <= 1)
        return;
    int columns = 0;
    if (m_diagram->GetUseDefaultColumns()) {
        columns = MxDiagram::DefaultColumns(count);
        m_diagram->SetColumns(columns);
    } else {
        columns = std::max(1, m_diagram->GetColumns());
    }
    const QList<QRect> cells = DiagramCells(area, count, columns);
    for (int i = 0; i < count; ++i) {
        IDiagramTarget* member = members.at(i).second;
        if (!member)
            continue;
        // The plot is freed also when its drawing raises; the exception
        // then ends the diagram's drawing.
        std::unique_ptr<MxDiagramTargetPlot> plot = member->CreatePlot(nullptr);
        if (!plot)
            continue;
        plot->Draw(canvas, QRectF(cells.at(i).topLeft(), cells.at(i).bottomRight()), scale);
        // A member's notice (growth parameters missing, say) reaches the
        // user through the diagram's drawing, once however many members
        // give it.
        for (const MxDrawingNotice& notice : plot->TakeNotices())
            AddDrawingNotice(notice.Text, notice.Kind);
    }
}

void MxDiagramPlot::DrawTitle(QPainter& canvas, double x, double y)
{
    // Italic for this drawing only: the layout keeps its own font, so a
    // later title of all species, or the diagram kept with fonts of the
    // user's own, is not turned italic by it.
    KIVFont* font = Layout() && m_diagram->IsLatinSpeciesTitle() ? Layout()->GetFont(kGeTitleElement) : nullptr;
    const bool wasItalic = font && font->italic();
    if (font)
        font->setItalic(true);
    const auto restore = qScopeGuard([&] {
        if (font)
            font->setItalic(wasItalic);
    });
    PlaceLines(canvas, kGeTitleElement, false, m_titleLines, x, y);
}

void MxDiagramPlot::DrawSubtitle1(QPainter& canvas, bool rotated, double x, double y)
{
    PlaceLines(canvas, kGeSubtitleElement, rotated, m_subtitle1Lines, x, y);
}

void MxDiagramPlot::DrawSubtitle2(QPainter& canvas, bool rotated, double x, double y)
{
    PlaceLines(canvas, kGeSubtitleElement, rotated, m_subtitle2Lines, x, y);
}

QStringList MxDiagramPlot::BreakText(QPainter& canvas, int element, const QString& text, double room)
{
    const QStringList words = text.split(QLatin1Char(' '));
    QStringList lines;
    QString line = words.first();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString longer = line + QLatin1Char(' ') + words.at(i);
        // Blanks before the first word stay with it.
        if (line.trimmed().isEmpty() || MeasureText(canvas, element, longer).width() <= room) {
            line = longer;
        } else {
            lines << line;
            line = words.at(i);
        }
    }
    lines << line;
    return lines;
}

double MxDiagramPlot::WidestLine(QPainter& canvas, int element, const QStringList& lines)
{
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max<double>(widest, MeasureText(canvas, element, line).width());
    return widest;
}

void MxDiagramPlot::PlaceLines(QPainter& canvas, int element, bool rotated, const QStringList& lines, double x,
                               double y)
{
    // Horizontal lines stand under each other, centred on X.  Turned ones
    // (reading upwards) stand side by side, the first at the left, the
    // group centred on X, each line centred along the width of the widest.
    const double height = MeasureText(canvas, element, "|").height();
    const double widest = rotated ? WidestLine(canvas, element, lines) : 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (rotated)
            PlaceText(canvas, element, true, lines.at(i), x + (i - 0.5 * (lines.size() - 1)) * height,
                      y + 0.5 * (widest - MeasureText(canvas, element, lines.at(i)).width()));
        else
            PlaceText(canvas, element, false, lines.at(i), x, y + i * height);
    }
}

QList<QPointF> MxDiagramPlot::LegendPlaces(QPainter& canvas, QPointF topLeft, double bottom)
{
    // The 2 is not scaled.
    const double h = MeasureText(canvas, kGeLegendElement, "|").height() + 2;
    double x = topLeft.x();
    double y = topLeft.y();
    int widest = 0;
    QList<QPointF> places;
    for (const QString& line : m_legendLines) {
        // A column that would run past the picture's edge is left out.
        const int width = MeasureText(canvas, kGeLegendElement, line).width();
        if (x + width > m_rect.right() + 3)
            break;
        places << QPointF(x, y);
        widest = std::max(widest, width);
        y += h;
        if (y + h > bottom) {
            x += widest + 20 * Scale();
            y = topLeft.y();
            widest = 0;
        }
    }
    return places;
}

void MxDiagramPlot::FitLegendLines(QPainter& canvas, const QStringList& entries, QPointF topLeft, double bottom)
{
    if (LegendPlaces(canvas, topLeft, bottom).size() == m_legendLines.size())
        return;
    // Broken lines that run past the picture leave a result unread: each
    // entry then takes one line, shortened with an ellipsis to the width
    // its column has, so every entry shows at least its beginning.
    const double h = MeasureText(canvas, kGeLegendElement, "|").height() + 2;
    const auto rows = std::max<qsizetype>(1, static_cast<qsizetype>((bottom - topLeft.y()) / h));
    const auto columns = (entries.size() + rows - 1) / rows;
    const double gap = 20 * Scale();
    const double room = (m_rect.right() + 3 - topLeft.x() - (columns - 1) * gap) / double(columns) - 1;
    const auto width = [&](const QString& t) { return double(MeasureText(canvas, kGeLegendElement, t).width()); };
    m_legendLines.clear();
    for (const QString& entry : entries)
        m_legendLines << LinesWithinWidth(entry, room, 1, width);
    // What even that leaves out is said, not dropped in silence.
    // A column too narrow for even an ellipsis holds no line of its entry.
    if (const auto shown = LegendPlaces(canvas, topLeft, bottom).size(); shown < entries.size())
        AddDrawingNotice(QStringLiteral("%1 of %2 legend lines shown: enlarge the window to read them all")
                             .arg(shown)
                             .arg(entries.size()));
}

void MxDiagramPlot::DrawLegend(QPainter& canvas, QPointF topLeft, double bottom)
{
    FitLegendLines(canvas, m_diagram->GetLegendLines(), topLeft, bottom);
    const QList<QPointF> places = LegendPlaces(canvas, topLeft, bottom);
    for (qsizetype i = 0; i < places.size(); ++i)
        PlaceLegendLine(canvas, m_legendLines.at(i), places.at(i).x(), places.at(i).y());
}

void MxDiagramPlot::DrawBackground(QPainter& canvas, const QRectF& outer, const QRectF& inner)
{
    DrawFrame(canvas, kGeDiagramArea, outer, inner);
}

QSize MxDiagramPlot::MeasureText(QPainter& canvas, int element, const QString& text)
{
    return TextExtent(canvas, element, text);
}

void MxDiagramPlot::PlaceText(QPainter& canvas, int element, bool rotated, const QString& text, double x, double y)
{
    DrawText(canvas, element, rotated ? -90 : 0, clWindow, false, GraphAlign::Top, GraphAlign::Center, rotated,
             text, x, y);
}

void MxDiagramPlot::PlaceLegendLine(QPainter& canvas, const QString& text, double x, double y)
{
    DrawText(canvas, kGeLegendElement, 0, clWindow, false, GraphAlign::Top, GraphAlign::Left, false, text, x, y);
}
