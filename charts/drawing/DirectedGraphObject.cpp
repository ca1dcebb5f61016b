/*
 * Turns chart figures given in logical coordinates into painter calls, with the pen, brush, symbol
 * and font the layout holds for an element number. A point is turned by quarter steps, placed at
 * the origin and rounded to device pixels; the scale acts on line widths, radii and fonts, not on
 * positions. Segments, boxes and markers first try the batch, which remembers styles; otherwise
 * the batch is paused, the painter's state saved, the style applied, the figure drawn and noted
 * for a recording canvas. Calls that borrow the layout for one figure put its values back and
 * forget the batch styles before and after drawing.
 */
#include "charts/drawing/DirectedGraphObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "charts/drawing/FigureBatch.h"
#include "charts/drawing/GraphCanvas.h"
#include "charts/base/IGraphLayout.h"
#include "charts/drawing/TextWidthMemo.h"
#include "core/drawing/Drawing.h"
#include "core/drawing/KIVFont.h"
#include "core/numerics/Round.h"

namespace {

// Casting NaN or infinity to a device integer is undefined: such figures
// are dropped whole.
bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Layout styles outside the tables (from a hand-edited file) draw with a
// solid pen and no brush.
Qt::PenStyle QtPenStyle(int style)
{
    // The index is the style number kept in the layout, so the order of the entries is fixed; the
    // bound 6 below repeats the table's length and has to change with it.
    static constexpr Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                              Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    return style >= 0 && style < 6 ? styles[style] : Qt::SolidLine;
}

Qt::BrushStyle QtBrushStyle(int style)
{
    // Indexed by the layout's fill number, as the pen table is by its own. Entry 1 means no fill,
    // the same result an unknown number gets; the bound 15 below must match the entries.
    static constexpr Qt::BrushStyle styles[] = {
        Qt::SolidPattern,  Qt::NoBrush,       Qt::HorPattern,    Qt::VerPattern,    Qt::FDiagPattern,
        Qt::BDiagPattern,  Qt::CrossPattern,  Qt::DiagCrossPattern, Qt::Dense1Pattern, Qt::Dense2Pattern,
        Qt::Dense3Pattern, Qt::Dense4Pattern, Qt::Dense5Pattern, Qt::Dense6Pattern, Qt::Dense7Pattern};
    return style >= 0 && style < 15 ? styles[style] : Qt::NoBrush;
}

bool HasPen(int element)
{
    // The test is a range, so it relies on the element constants being numbered in one run: an
    // element added outside it gets no pen and keeps the one the painter has.
    return element >= kGeObjectText && element <= kGeSumOfCurves;
}

// Alignment codes as quarter positions counter-clockwise from the right
// (right 0, top 1, left 2, bottom 3); centre and unknown codes have none.
int QuarterOf(int code)
{
    // Counting counter-clockwise lets TurnCode rotate an alignment by adding the direction. The -1
    // marks codes that a turn leaves as they are.
    switch (code) {
    case GraphAlign::Right: return 0;
    case GraphAlign::Top: return 1;
    case GraphAlign::Left: return 2;
    case GraphAlign::Bottom: return 3;
    default: return -1;
    }
}

int CodeOfQuarter(int quarter)
{
    // The order must mirror QuarterOf. The quarter is used as an index unchecked, so callers pass
    // 0 to 3.
    static constexpr int codes[] = {GraphAlign::Right, GraphAlign::Top, GraphAlign::Left, GraphAlign::Bottom};
    return codes[quarter];
}

int TurnCode(int code, int direction)
{
    // Top is quarter 1, so with direction 1 it becomes quarter 2, Left; Right with direction 3
    // becomes Bottom. The direction must already be reduced to 0 to 3, since a negative sum would
    // give a negative index.
    const int quarter = QuarterOf(code);
    return quarter < 0 ? code : CodeOfQuarter((quarter + direction) % 4);
}

// Puts values of the layout back when a call that changed them for one
// figure ends, also by an exception.
class LayoutRestore
{
public:
    // Takes any callable and runs it once, in the destructor. Create the object before the first
    // change to the layout, so that a setter that throws is undone as well.
    template <class Restore>
    explicit LayoutRestore(Restore&& restore) : m_restore(std::forward<Restore>(restore))
    {
    }
    ~LayoutRestore() { m_restore(); }
    // Not copyable: a copy would run the restoring call a second time, possibly after someone else
    // has changed the values.
    LayoutRestore(const LayoutRestore&) = delete;
    LayoutRestore& operator=(const LayoutRestore&) = delete;

private:
    std::function<void()> m_restore;
};

}  // namespace

bool HasElementFill(int element)
{
    // As with HasPen, a range over consecutive element numbers. DrawText and others still style
    // elements outside it; those keep the brush the painter has.
    return element >= kGeObjectText && element <= kGeDiagramArea;
}

// Symbol (0..9) of radius R at (Cx, Cy) in the painter's pen and brush
// (DrawMarker tells the symbols).
void PaintMarker(QPainter& canvas, int symbol, int cx, int cy, int r)
{
    // 0.866 is half the square root of 3, so a triangle with base 2r and height 2h is equilateral
    // up to rounding. Symbol 9 uses the same h to shorten its diagonals.
    const int h = RoundInt(0.866 * r);
    const auto polygon = [&](std::initializer_list<QPoint> points) {
        canvas.drawPolygon(points.begin(), static_cast<int>(points.size()));
    };
    // Fills the square without an outline, then gives back the pen, because the crossing lines
    // drawn next need it. Without that the lines of symbols 5 to 7 would vanish.
    const auto fillSquare = [&] {
        const QPen pen = canvas.pen();
        canvas.setPen(Qt::NoPen);
        polygon({{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}});
        canvas.setPen(pen);
    };
    switch (symbol) {
    case 0: canvas.drawEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r)); break;
    case 1: polygon({{cx - r, cy}, {cx, cy - r}, {cx + r, cy}, {cx, cy + r}}); break;
    case 2: polygon({{cx - r, cy + h}, {cx, cy - h}, {cx + r, cy + h}}); break;
    case 3: polygon({{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}}); break;
    case 4: polygon({{cx - r, cy - h}, {cx, cy + h}, {cx + r, cy - h}}); break;
    // Symbols 5 and 6 share the filled square and its two diagonals; 6 adds the upright line
    // through the centre.
    case 5:
    case 6:
        fillSquare();
        canvas.drawLine(cx - r, cy - r, cx + r, cy + r);
        canvas.drawLine(cx - r, cy + r, cx + r, cy - r);
        if (symbol == 6)
            canvas.drawLine(cx, cy - r, cx, cy + r);
        break;
    case 7:
        fillSquare();
        canvas.drawLine(cx - r, cy, cx + r, cy);
        canvas.drawLine(cx, cy - r, cx, cy + r);
        break;
    case 8: {
        // Integer division: r = 5 gives arms of 2 pixels, and r = 1 gives 0, which leaves just the
        // centre point.
        const int half = r / 2;
        canvas.drawLine(cx - half, cy, cx + half, cy);
        canvas.drawLine(cx, cy - half, cx, cy + half);
        break;
    }
    case 9:
        canvas.drawLine(cx - r, cy, cx + r, cy);
        canvas.drawLine(cx - h, cy - h, cx + h, cy + h);
        canvas.drawLine(cx - h, cy + h, cx + h, cy - h);
        break;
    default: break;
    }
}

// --- LocalCanvasState ------------------------------------------------------------

LocalCanvasState::LocalCanvasState(QPainter& canvas)
    : m_canvas(canvas), m_pen(canvas.pen()), m_brush(canvas.brush()), m_font(canvas.font())
{
}

// Pen, brush and font come back, nothing else: a transform, clip or render hint changed within the
// scope stays changed and has to be restored by whoever set it.
LocalCanvasState::~LocalCanvasState()
{
    m_canvas.setPen(m_pen);
    m_canvas.setBrush(m_brush);
    // Setting a font makes the painter resolve it again: only when it changed.
    if (m_canvas.font() != m_font)
        m_canvas.setFont(m_font);
}

// --- Geometry -----------------------------------------------------------------------

MxDirectedGraphObject::MxDirectedGraphObject(double scale, int direction, bool yUp, QPointF origin,
                                             IGraphLayout* layout)
    : m_layout(layout), m_direction(direction), m_yUp(yUp), m_scale(scale), m_origin(origin)
{
    // Place works from the direction, the y sense and the origin, so it has to run after they are
    // initialised, and again whenever one of them changes.
    Place();
}

MxDirectedGraphObject::~MxDirectedGraphObject() = default;

void MxDirectedGraphObject::SetLayout(IGraphLayout* layout)
{
    // The styles the batch remembers were read from the former layout; kept, they would go on
    // painting figures with its pens and brushes.
    m_layout = layout;
    ForgetBatchStyles();
}

void MxDirectedGraphObject::SetScale(double scale)
{
    // Pen widths are remembered already scaled, so they are worked out anew. The placing is left
    // alone because positions do not depend on the scale.
    m_scale = scale;
    ForgetBatchStyles();
}

// Turns the point counter-clockwise by direction times 90 degrees and subtracts y, since device y
// grows downwards. With origin (100, 200), y up and direction 1, the point (10, 5) gives dx = -5
// and dy = 10, so (95, 190). Without y up the 5 is negated first and the result is (105, 190).
QPointF MxDirectedGraphObject::TransformPoint(double x, double y) const
{
    if (!m_yUp)
        y = -y;
    double dx = x;
    double dy = y;
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: direction -1 becomes 3.
    switch (((m_direction % 4) + 4) % 4) {
    case 1: dx = -y; dy = x; break;
    case 2: dx = -x; dy = -y; break;
    case 3: dx = y; dy = -x; break;
    default: break;
    }
    return QPointF(m_origin.x() + dx, m_origin.y() - dy);
}

// Stores, for logical x and for logical y, which device axis it lands on, the origin along that
// axis and a sign, so one coordinate can be placed without the other. Any change to TransformPoint
// has to be repeated here, or figures placed one way would no longer meet those placed the other.
void MxDirectedGraphObject::Place()
{
    // TransformPoint's sums one coordinate at a time: Origin - v is
    // Origin + (-v) to the last bit.
    const int direction = m_direction & 3;
    for (const bool ofX : {true, false}) {
        // Logical x is negated for directions 2 and 3, logical y for 1 and 2, and y once more when
        // it does not point up.
        const bool negated = (ofX ? direction >= 2 : direction == 1 || direction == 2) != (!ofX && !m_yUp);
        // An even direction keeps logical x on device x and y on device y; an odd one exchanges
        // them. Direction 1 with y up puts logical x on device y with sign -1: 200 - 10 = 190, as
        // TransformPoint gives.
        const bool onX = ofX == (direction % 2 == 0);
        // Along device y the sum subtracts.
        m_placing[ofX ? 0 : 1] = {onX ? m_origin.x() : m_origin.y(), negated == onX ? -1.0 : 1.0, onX};
    }
}

double MxDirectedGraphObject::ScaledLineWidth(int element) const
{
    // Needs a layout. The result is not rounded: StyleOf and OutlineWidth round it up to whole
    // pixels, while DrawTextBox uses the fraction as it is.
    return m_layout->GetLineWidth(element) * m_scale;
}

// Gives the alignment to use on the device for one stated in logical terms. Without y up and with
// direction 1, Left and Top turn into Bottom and Left; after the swap the text is aligned Left
// horizontally and Bottom vertically. Centre stays centre but changes axis with an odd turn.
GraphAlignment MxDirectedGraphObject::RotateAlignment(int horizontal, int vertical) const
{
    // Exchanging top and bottom comes before the turn: done afterwards it would act on the wrong
    // axis for odd directions.
    if (m_yUp) {
        if (vertical == GraphAlign::Top)
            vertical = GraphAlign::Bottom;
        else if (vertical == GraphAlign::Bottom)
            vertical = GraphAlign::Top;
    }
    const int direction = ((m_direction % 4) + 4) % 4;
    GraphAlignment turned{TurnCode(horizontal, direction), TurnCode(vertical, direction)};
    // A quarter turn makes the horizontal alignment the vertical one.
    if (direction % 2 == 1)
        std::swap(turned.horizontal, turned.vertical);
    return turned;
}

// --- Styles ------------------------------------------------------------------------

void MxDirectedGraphObject::StyleOf(int element, QPen& pen, QBrush& brush) const
{
    // An element without a fill or a pen leaves the brush or pen argument as the caller passed it,
    // so both must hold something usable on entry. In the shadow pass fill and line both take the
    // shadow colour but keep their pattern, style and width.
    const TColor shadow = m_inShadow ? m_layout->GetShadowColor() : 0;
    if (HasElementFill(element)) {
        const Qt::BrushStyle style = QtBrushStyle(m_layout->GetFillStyle(element));
        if (style == Qt::NoBrush)
            brush = QBrush(Qt::NoBrush);
        else
            brush = QBrush(ToQColor(m_inShadow ? shadow : m_layout->GetFillColor(element)), style);
    }
    if (HasPen(element)) {
        const Qt::PenStyle style = QtPenStyle(m_layout->GetPenStyle(element));
        if (style == Qt::NoPen) {
            pen = QPen(Qt::NoPen);
        } else {
            // Width 0 is Qt's one-pixel cosmetic pen.
            const int width = static_cast<int>(std::ceil(ScaledLineWidth(element)));
            // Rounding up keeps a thin line visible at small scales: width 1 at scale 0.3 becomes
            // 1, and width 2 at 0.6 becomes 2. A negative width from the layout ends as 0.
            pen = QPen(ToQColor(m_inShadow ? shadow : m_layout->GetPenColor(element)), std::max(width, 0), style);
        }
    }
}

void MxDirectedGraphObject::ApplyElementStyle(QPainter& canvas, int element) const
{
    // Starts from the painter's own pen and brush, and sets back just the parts the element owns,
    // so a pen or brush set before the call survives for the others.
    QPen pen = canvas.pen();
    QBrush brush = canvas.brush();
    StyleOf(element, pen, brush);
    if (HasElementFill(element))
        canvas.setBrush(brush);
    if (HasPen(element))
        canvas.setPen(pen);
}

void MxDirectedGraphObject::InvertBrush(QPainter& canvas, int element, bool inverted) const
{
    // Has to follow ApplyElementStyle: it takes the brush set there, with its pattern, and changes
    // the colour alone. The shadow pass is left out so a shadow looks the same for inverted and
    // plain figures, and an empty brush stays empty.
    if (!inverted || m_inShadow || !HasElementFill(element) || canvas.brush().style() == Qt::NoBrush)
        return;
    QBrush brush = canvas.brush();
    brush.setColor(ToQColor(InvertColor(m_layout->GetFillColor(element))));
    canvas.setBrush(brush);
}

// Runs the figure twice when the element casts a shadow, first in shadow style and then normally
// over it. The callable must therefore give the same figure each time and set its own style, since
// the first run leaves the shadow's pen and brush on the painter.
template <class Figure>
void MxDirectedGraphObject::WithShadow(QPainter& canvas, int element, Figure&& figure)
{
    if (!m_inShadow && m_layout->GetShadow(element)) {
        m_inShadow = true;
        // Cleared at the end of this block, before the real figure is drawn, and also when the
        // shadow's drawing throws; otherwise later figures would come out in the shadow colour.
        LayoutRestore shadowOff([this] { m_inShadow = false; });
        figure();
    }
    figure();
}

// --- Figures ------------------------------------------------------------------------

void MxDirectedGraphObject::Note(QPainter& canvas, const QString& kind, int element,
                                 const QList<QPoint>& points) const
{
    // Copies the pen and brush the painter has at this moment, so it is called after styling and
    // before the saved state returns. The shadow pass is skipped, which leaves one record for a
    // figure painted twice.
    MxGraphCanvas* attached = MxGraphCanvas::Of(canvas);
    if (!attached || !attached->Records() || m_inShadow)
        return;
    DrawnPrimitive figure;
    figure.kind = kind;
    figure.element = element;
    figure.points = points;
    // A missing pen and a one-pixel cosmetic pen are both recorded with width 0; the recorded pen
    // style tells them apart.
    figure.penWidth = canvas.pen().style() == Qt::NoPen ? 0 : canvas.pen().width();
    figure.pen = canvas.pen().color();
    figure.penStyle = canvas.pen().style();
    if (canvas.brush().style() != Qt::NoBrush)
        figure.fill = canvas.brush().color();
    attached->Record(figure);
}

QSize MxDirectedGraphObject::MeasureText(QPainter& canvas, const QFont& font, const QString& text) const
{
    // An attached canvas answers first. Otherwise the metrics are made for the painter's device,
    // so its resolution counts. There the width is the text's advance and the height the font's,
    // so an empty text is 0 wide but still a line high.
    if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas))
        return attached->TextSize(font, text);
    const QFontMetrics metrics(font, canvas.device());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

int MxDirectedGraphObject::TextAscent(QPainter& canvas, const QFont& font) const
{
    // Chooses its source as MeasureText does, so the baseline fits the height measured for the
    // same text.
    if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas))
        return attached->Ascent(font);
    return QFontMetrics(font, canvas.device()).ascent();
}

void MxDirectedGraphObject::DrawBox(QPainter& canvas, int element, bool inverted, const QRectF& box)
{
    // The right and bottom of a QRectF are its true edges, left + width and top + height, without
    // the one-pixel difference a QRect has.
    DrawBoxXY(canvas, element, inverted, box.left(), box.top(), box.right(), box.bottom());
}

void MxDirectedGraphObject::DrawBoxXY(QPainter& canvas, int element, bool inverted, double x1, double y1,
                                      double x2, double y2, bool outlined)
{
    if (!AllFinite({x1, y1, x2, y2}))
        return;
    // Boxes with a shadow need two passes in different styles, so they take the slower way below
    // even when a batch style is at hand.
    if (const ElementStyle* style = BatchStyle(canvas, element); style && !style->shadow) {
        const QBrush& brush = inverted ? style->inverted : style->brush;
        // A plain rectangle fill will do only when no outline is to be drawn, because the caller
        // asked for none or the element's pen is empty.
        if (m_batch->rectFills && (!outlined || style->pen.style() == Qt::NoPen)) {
            // Opposite corners of the box stay opposite after any quarter turn.
            QueueFill(brush, DevicePoint(x1, y1), DevicePoint(x2, y2));
            return;
        }
        // Figures queued earlier go to the painter first; otherwise this polygon, which is drawn
        // at once, would end up beneath them.
        FlushBatch();
        static const QPen noPen(Qt::NoPen);
        UseBatchStyle(outlined ? style->pen : noPen, brush);
        const QPoint corners[] = {DevicePoint(x1, y1), DevicePoint(x2, y1), DevicePoint(x2, y2), DevicePoint(x1, y2)};
        canvas.drawPolygon(corners, 4);
        return;
    }
    // The batch is paused before the state is saved, here and in the other direct paths. Keep that
    // order, so that what is saved and later restored is the painter's state after the batch has
    // stopped.
    PauseBatch();
    LocalCanvasState state(canvas);
    WithShadow(canvas, element, [&] {
        ApplyElementStyle(canvas, element);
        InvertBrush(canvas, element, inverted);
        // After ApplyElementStyle, which would put the element's pen back.
        if (!outlined)
            canvas.setPen(Qt::NoPen);
        const QPoint corners[] = {DevicePoint(x1, y1), DevicePoint(x2, y1), DevicePoint(x2, y2),
                                  DevicePoint(x1, y2)};
        canvas.drawPolygon(corners, 4);
        Note(canvas, QStringLiteral("box"), element, QList<QPoint>(std::begin(corners), std::end(corners)));
    });
}

void MxDirectedGraphObject::DrawPolygon(QPainter& canvas, int element, bool inverted,
                                        const QList<QPointF>& points)
{
    // One point that is not finite drops the whole polygon; leaving out just that point would draw
    // a different shape. Unlike a box, a polygon is drawn without a shadow.
    for (const QPointF& p : points)
        if (!AllFinite({p.x(), p.y()}))
            return;
    PauseBatch();
    LocalCanvasState state(canvas);
    ApplyElementStyle(canvas, element);
    InvertBrush(canvas, element, inverted);
    QPolygon polygon;
    polygon.reserve(points.size());
    for (const QPointF& p : points)
        polygon << DevicePoint(p.x(), p.y());
    canvas.drawPolygon(polygon);
    Note(canvas, QStringLiteral("polygon"), element, QList<QPoint>(polygon.begin(), polygon.end()));
}

void MxDirectedGraphObject::DrawFrame(QPainter& canvas, int element, const QRectF& outer, const QRectF& inner)
{
    if (!AllFinite({outer.left(), outer.top(), outer.right(), outer.bottom(), inner.left(), inner.top(),
                    inner.right(), inner.bottom()}))
        return;
    PauseBatch();
    // The ring between the rectangles is filled first and the inner outline drawn over its edge.
    // The outer edge gets no line, and MxDiagramPlot relies on the ring covering what members drew
    // outside the member area.
    FillBetween(canvas, element, outer, inner);
    LocalCanvasState state(canvas);
    ApplyElementStyle(canvas, element);
    // Without this the outline's polygon would be filled too and hide everything already drawn
    // inside the inner rectangle.
    canvas.setBrush(Qt::NoBrush);
    const QPolygon innerPolygon = DeviceRect(inner);
    canvas.drawPolygon(innerPolygon);
    Note(canvas, QStringLiteral("frame"), element, QList<QPoint>(innerPolygon.begin(), innerPolygon.end()));
}

QPolygon MxDirectedGraphObject::DeviceRect(const QRectF& r) const
{
    // The corners keep their order around the rectangle, but after a turn the first one need not
    // be the top left on the device. Callers that need sides take the bounding rectangle.
    QPolygon polygon;
    polygon << DevicePoint(r.left(), r.top()) << DevicePoint(r.right(), r.top()) << DevicePoint(r.right(), r.bottom())
            << DevicePoint(r.left(), r.bottom());
    return polygon;
}

void MxDirectedGraphObject::DrawSegment(QPainter& canvas, int element, QPointF p1, QPointF p2)
{
    if (!AllFinite({p1.x(), p1.y(), p2.x(), p2.y()}))
        return;
    // Lines are drawn without a shadow on both paths, so the style's shadow flag is not asked as
    // it is for boxes.
    if (const ElementStyle* style = BatchStyle(canvas, element)) {
        QueueLine(*style, DevicePoint(p1.x(), p1.y()), DevicePoint(p2.x(), p2.y()));
        return;
    }
    PauseBatch();
    LocalCanvasState state(canvas);
    ApplyElementStyle(canvas, element);
    const QPoint a = DevicePoint(p1.x(), p1.y());
    const QPoint b = DevicePoint(p2.x(), p2.y());
    canvas.drawLine(a, b);
    Note(canvas, QStringLiteral("line"), element, {a, b});
}

void MxDirectedGraphObject::DrawLine(QPainter& canvas, int element, double x1, double y1, double x2, double y2)
{
    DrawSegment(canvas, element, QPointF(x1, y1), QPointF(x2, y2));
}

void MxDirectedGraphObject::DrawLines(QPainter& canvas, int element, const QLineF* lines, int count)
{
    if (const ElementStyle* style = BatchStyle(canvas, element)) {
        // The lines of a whisker share their coordinates: each logical
        // value is placed and rounded once.
        struct Placed
        {
            // Six values for each axis are enough for three lines with two ends each. With more
            // lines further values are still placed correctly, just not remembered.
            std::array<double, 6> value;
            std::array<int, 6> device;
            std::size_t count = 0;
        };
        Placed placed[2];
        const auto device = [&](double value, bool ofX) {
            Placed& known = placed[ofX ? 0 : 1];
            for (std::size_t k = 0; k < known.count; ++k)
                if (known.value[k] == value)
                    return known.device[k];
            const int at = DeviceOf(value, ofX);
            if (known.count < known.value.size()) {
                known.value[known.count] = value;
                known.device[known.count++] = at;
            }
            return at;
        };
        const bool xOfX = DeviceXOfX();
        const auto point = [&](double x, double y) {
            // With an odd direction device x comes from logical y, so the two results change
            // places. The flag handed to the helper names the logical axis, not the device one.
            if (xOfX)
                return QPoint(device(x, true), device(y, false));
            const int deviceX = device(y, false);
            return QPoint(deviceX, device(x, true));
        };
        for (int i = 0; i < count; ++i) {
            const QLineF& line = lines[i];
            // A line with a coordinate that is not finite is left out alone; the others are still
            // drawn, as in the unbatched loop below.
            if (AllFinite({line.x1(), line.y1(), line.x2(), line.y2()})) {
                const QPoint a = point(line.x1(), line.y1());
                QueueLine(*style, a, point(line.x2(), line.y2()));
            }
        }
        return;
    }
    PauseBatch();
    // Saved and styled at the first line that can be drawn and kept for the rest, so a call whose
    // lines are all dropped leaves the painter's state untouched.
    std::optional<LocalCanvasState> state;
    for (int i = 0; i < count; ++i) {
        const QLineF& line = lines[i];
        if (!AllFinite({line.x1(), line.y1(), line.x2(), line.y2()}))
            continue;
        if (!state) {
            state.emplace(canvas);
            ApplyElementStyle(canvas, element);
        }
        const QPoint a = DevicePoint(line.x1(), line.y1());
        const QPoint b = DevicePoint(line.x2(), line.y2());
        canvas.drawLine(a, b);
        Note(canvas, QStringLiteral("line"), element, {a, b});
    }
}

void MxDirectedGraphObject::DrawWhiskerLines(QPainter& canvas, int element, double at, double from, double to,
                                             double cap, bool capFrom, bool capTo, bool vertical)
{
    // Draws a stem between From and To at position At, with a bar reaching Cap to each side at the
    // chosen ends. A cap of zero or less, or NaN, means no bars.
    const bool caps = cap > 0;
    capFrom = capFrom && caps;
    capTo = capTo && caps;
    const ElementStyle* style = BatchStyle(canvas, element);
    // Without a batch style that allows repeats to be skipped, the whisker is made of ordinary
    // lines: at most a stem and two bars, which is what the array holds.
    if (!style || !style->repeatsIdle) {
        QLineF lines[3];
        int count = 0;
        auto line = [&](double a1, double v1, double a2, double v2) {
            // The first coordinate runs across the whisker and the second along its values, so a
            // horizontal whisker exchanges them.
            lines[count++] = vertical ? QLineF(a1, v1, a2, v2) : QLineF(v1, a1, v2, a2);
        };
        line(at, from, at, to);
        if (capFrom)
            line(at - cap, from, at + cap, from);
        if (capTo)
            line(at - cap, to, at + cap, to);
        DrawLines(canvas, element, lines, count);
        return;
    }
    // Each logical coordinate placed once: At and its bars' ends along
    // logical x (y without Vertical), the ends along the other.
    const double left = at - cap;
    const double right = at + cap;
    const bool atFinite = std::isfinite(at);
    const bool fromFinite = std::isfinite(from);
    const bool toFinite = std::isfinite(to);
    const bool barsFinite = std::isfinite(left) && std::isfinite(right);
    // Logical x is At with Vertical, else the value: the stem runs along
    // a device column when logical x is device x with Vertical.
    DeviceWhisker whisker;
    whisker.column = vertical == DeviceXOfX();
    // The values run along logical y when Vertical is set, hence the negated flag. The 0 for an
    // end that is not finite is a filler: the parts set below leave out whatever would use it.
    whisker.from = fromFinite ? DeviceOf(from, !vertical) : 0;
    whisker.to = toFinite ? DeviceOf(to, !vertical) : 0;
    if (atFinite && fromFinite && toFinite) {
        whisker.parts |= DeviceWhisker::kStem;
        whisker.at = DeviceOf(at, vertical);
    }
    // The bars do not depend on the stem. With From not a number, To = 8 and both bars asked for,
    // the stem and the bar at From drop out and the bar at To remains, just as DrawLines would
    // drop single lines.
    if (((capFrom && fromFinite) || (capTo && toFinite)) && barsFinite) {
        whisker.left = DeviceOf(left, vertical);
        whisker.right = DeviceOf(right, vertical);
        if (capFrom && fromFinite)
            whisker.parts |= DeviceWhisker::kBarFrom;
        if (capTo && toFinite)
            whisker.parts |= DeviceWhisker::kBarTo;
    }
    // The same whisker again, with nothing drawn between, puts down the
    // same pixels.
    FigureBatch::Whisker& last = m_batch->lastWhisker;
    // The style is compared by address and the flush count shows whether the batch was put out in
    // between; a changed count forces the whisker to be queued again.
    if (last.style == style && last.flushes == m_batch->flushes && last.whisker == whisker)
        return;
    last.style = style;
    last.whisker = whisker;
    QueueWhisker(*style, whisker);
    // Read after queueing, because that may itself flush: with the earlier count the next
    // identical whisker would look new and be drawn again.
    last.flushes = m_batch->flushes;
}

void MxDirectedGraphObject::DrawStyledLine(QPainter& canvas, int element, double width, int penStyle,
                                           TColor color, double x1, double y1, double x2, double y2)
{
    IGraphLayout* layout = m_layout;
    const TColor oldColor = layout->GetPenColor(element);
    const int oldStyle = layout->GetPenStyle(element);
    const int oldWidth = layout->GetLineWidth(element);
    // The layout is shared with whatever else draws from it, so its three values are put back on
    // every way out. The batch styles are dropped again then, as the line's own style may have
    // been remembered meanwhile.
    LayoutRestore restore([=, this] {
        layout->SetPenColor(element, oldColor);
        layout->SetPenStyle(element, oldStyle);
        layout->SetLineWidth(element, oldWidth);
        ForgetBatchStyles();
    });
    layout->SetPenColor(element, color);
    layout->SetPenStyle(element, penStyle);
    // The layout holds whole widths and the scale is applied when the pen is made: a width of 2 at
    // scale 1.5 is drawn 3 pixels wide.
    layout->SetLineWidth(element, RoundInt(width));
    // Needed between the setters and the drawing, or a remembered style would paint the line in
    // the element's usual pen.
    ForgetBatchStyles();
    DrawLine(canvas, element, x1, y1, x2, y2);
}

void MxDirectedGraphObject::DrawArc(QPainter& canvas, int element, QPointF corner1, QPointF corner2,
                                    QPointF start, QPointF end)
{
    if (!AllFinite({corner1.x(), corner1.y(), corner2.x(), corner2.y(), start.x(), start.y(), end.x(), end.y()}))
        return;
    PauseBatch();
    LocalCanvasState state(canvas);
    ApplyElementStyle(canvas, element);
    // A turn may exchange the corners, so the box is normalized. A QRect built from two points
    // includes both: corners at 10 and 20 give a width of 11 and a centre at 15.5.
    const QRect box = QRect(DevicePoint(corner1.x(), corner1.y()), DevicePoint(corner2.x(), corner2.y()))
                          .normalized();
    const QPointF centre(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
    // Qt counts angles counter-clockwise with y pointing up, in 1/16 degree.
    const auto angleOf = [&](QPointF p) {
        // The points are transformed but not rounded. Only their direction from the centre counts,
        // so Start and End need not lie on the ellipse.
        const QPointF q = TransformPoint(p.x(), p.y());
        return std::atan2(centre.y() - q.y(), q.x() - centre.x()) * 180.0 / std::numbers::pi;
    };
    const double from = angleOf(start);
    double span = angleOf(end) - from;
    // The arc runs counter-clockwise from Start to End on the device. From 90 to 0 degrees the
    // difference is -90 and the span becomes 270; equal angles give the full ellipse.
    while (span <= 0)
        span += 360.0;
    const QRectF rect(box.left(), box.top(), box.width(), box.height());
    canvas.drawArc(rect, RoundInt(from * 16), RoundInt(span * 16));
    Note(canvas, QStringLiteral("arc"), element, {box.topLeft(), box.bottomRight()});
}

void MxDirectedGraphObject::DrawMarker(QPainter& canvas, int element, bool inverted, bool useSize,
                                       double size, double x, double y)
{
    // Size is checked just when it is used, so a caller going by the layout's radius may pass
    // anything there.
    if (!AllFinite({x, y, useSize ? size : 0.0}))
        return;
    if (BatchMarker(canvas, element, inverted, useSize, size, x, y))
        return;
    PauseBatch();
    LocalCanvasState state(canvas);
    WithShadow(canvas, element, [&] { DrawMarkerFigure(canvas, element, inverted, useSize, size, x, y); });
}

int MxDirectedGraphObject::MarkerRadius(int element, bool useSize, double size) const
{
    // A size given by the caller is taken as device pixels and not scaled. The layout's radius is
    // scaled and rounded up: 3 at scale 1.5 is 4.5 and becomes 5.
    return useSize ? RoundInt(size) : static_cast<int>(std::ceil(m_layout->GetRadius(element) * m_scale));
}

void MxDirectedGraphObject::DrawMarkerFigure(QPainter& canvas, int element, bool inverted, bool useSize,
                                             double size, double x, double y)
{
    // An unknown symbol ends the call before anything is styled or recorded, so a recording canvas
    // does not report a marker that was not painted.
    const int symbol = m_layout->GetSymbol(element);
    if (symbol < 0 || symbol > 9)
        return;
    const int r = MarkerRadius(element, useSize, size);
    const QPoint c = DevicePoint(x, y);
    ApplyElementStyle(canvas, element);
    InvertBrush(canvas, element, inverted);
    // The second point is no position: it carries the radius in both coordinates.
    Note(canvas, QStringLiteral("marker"), element, {c, QPoint(r, r)});
    PaintMarker(canvas, symbol, c.x(), c.y(), r);
}

void MxDirectedGraphObject::DrawSymbol(QPainter& canvas, int element, QPointF point, double size, int symbol)
{
    IGraphLayout* layout = m_layout;
    const int oldSymbol = layout->GetSymbol(element);
    const int oldRadius = layout->GetRadius(element);
    LayoutRestore restore([=, this] {
        layout->SetSymbol(element, oldSymbol);
        layout->SetRadius(element, oldRadius);
        ForgetBatchStyles();
    });
    layout->SetSymbol(element, symbol);
    // Divided by the scale because MarkerRadius multiplies by it again. Both steps give whole
    // numbers, so the result can differ a little: 7 at scale 1.5 is stored as 5 and drawn as 8.
    // Without a positive scale a radius of 3 avoids the division.
    layout->SetRadius(element, m_scale > 0 ? RoundInt(size / m_scale) : 3);
    ForgetBatchStyles();
    DrawMarker(canvas, element, false, false, 0, point.x(), point.y());
}

// --- Text ------------------------------------------------------------------------------

int MxDirectedGraphObject::OutlineWidth(int element) const
{
    // Gives the pixels an outline really covers: 0 without a pen, otherwise at least 1. Having no
    // layout is allowed here and counts as no outline.
    if (!m_layout || !HasPen(element))
        return 0;
    // The bars of a series ask for each bar: the batch knows the pen.
    if (m_batch && !m_inShadow && IsGraphElement(element)) {
        // IsGraphElement is tested before the index is used. The remembered pen was already scaled
        // and rounded up, so this answer agrees with the one worked out below.
        const ElementStyle& style = m_batch->styles[static_cast<std::size_t>(element)];
        if (style.known)
            return style.pen.style() == Qt::NoPen ? 0 : std::max(style.pen.width(), 1);
    }
    if (QtPenStyle(m_layout->GetPenStyle(element)) == Qt::NoPen)
        return 0;
    // Width 0 is Qt's one-pixel cosmetic pen.
    return std::max(static_cast<int>(std::ceil(ScaledLineWidth(element))), 1);
}

void MxDirectedGraphObject::FillBetween(QPainter& canvas, int element, const QRectF& outer, const QRectF& inner,
                                        int outerPen, int innerPen)
{
    if (!AllFinite({outer.left(), outer.top(), outer.right(), outer.bottom(), inner.left(), inner.top(),
                    inner.right(), inner.bottom()}))
        return;
    PauseBatch();
    LocalCanvasState state(canvas);
    ApplyElementStyle(canvas, element);
    canvas.setPen(Qt::NoPen);
    QPainterPath between;
    // Under this rule the area inside both rectangles stays empty, which makes the hole. Inner
    // should lie within Outer, since a part sticking out would be filled.
    between.setFillRule(Qt::OddEvenFill);
    // A filled polygon takes the pixels from its left edge to the one
    // before its right edge; an aliased outline of width W on a line takes
    // W / 2 pixels (rounded down) before the line and the rest from it on.
    // The fill keeps inside the outer outline and off the inner one.
    const auto edges = [this](const QRectF& r, int before, int after) {
        // The bounding rectangle of the device corners undoes any turn, so left and top are the
        // smaller values. Its width counts both end points, hence the - 1 below to reach the far
        // corner itself.
        const QRect device = DeviceRect(r).boundingRect();
        const int left = device.left() - before;
        const int top = device.top() - before;
        const int right = device.left() + device.width() - 1 + after;
        const int bottom = device.top() + device.height() - 1 + after;
        return QPolygon({QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(left, bottom)});
    };
    // With corners at 10 and 20 and a pen of 3, the outline covers 9 to 11 and 19 to 21. The edges
    // become 12 and 19, so the fill takes 12 to 18.
    const QPolygon outerPolygon = edges(outer, -(outerPen - outerPen / 2), -(outerPen / 2));
    // Here the hole grows instead: for the same corners and pen its edges are 9 and 22, which
    // spares the pixels 9 to 21 the inner outline covers.
    const QPolygon innerPolygon = edges(inner, innerPen / 2, innerPen - innerPen / 2);
    between.addPolygon(outerPolygon);
    between.closeSubpath();
    between.addPolygon(innerPolygon);
    between.closeSubpath();
    canvas.drawPath(between);
    Note(canvas, QStringLiteral("fill-between"), element,
         QList<QPoint>(outerPolygon.begin(), outerPolygon.end()) + QList<QPoint>(innerPolygon.begin(), innerPolygon.end()));
}

void MxDirectedGraphObject::DrawBoxColored(QPainter& canvas, int element, TColor penColor, TColor fillColor,
                                           const QRectF& box)
{
    IGraphLayout* layout = m_layout;
    const TColor oldPen = layout->GetPenColor(element);
    const TColor oldFill = layout->GetFillColor(element);
    // Same pattern as DrawStyledLine: restore first, then change, and forget the batch styles on
    // both sides of the drawing.
    LayoutRestore restore([=, this] {
        layout->SetPenColor(element, oldPen);
        layout->SetFillColor(element, oldFill);
        ForgetBatchStyles();
    });
    layout->SetPenColor(element, penColor);
    layout->SetFillColor(element, fillColor);
    ForgetBatchStyles();
    DrawBox(canvas, element, false, box);
}

void MxDirectedGraphObject::DrawTextRotated(QPainter& canvas, int element, int vAlign, int hAlign,
                                            const QString& text, double x, double y)
{
    // No background is asked for, so the colour 0 is never painted. Reading upwards is the -90;
    // the flag after the alignments makes DrawText exchange width and height.
    DrawText(canvas, element, -90, 0, false, vAlign, hAlign, true, text, x, y);
}

void MxDirectedGraphObject::DrawTextTable(QPainter& canvas, int element, double x, double y,
                                          const QStringList& texts, const QList<double>& widths,
                                          const QList<int>& aligns)
{
    double left = x;
    for (int i = 0; i < texts.size(); ++i) {
        // Missing entries count as width 0 and align 0. The align numbers are the table's own, 0
        // left, 1 centre, 2 right. From x = 10 with widths 40 and 60 and aligns 0 and 2, the texts
        // are anchored at 10 and 110. Texts wider than their column are not cut.
        const double width = widths.value(i, 0);
        const int align = aligns.value(i, 0);
        const double at = align == 1 ? left + width / 2 : align == 2 ? left + width : left;
        const int hAlign = align == 1 ? GraphAlign::Center : align == 2 ? GraphAlign::Right : GraphAlign::Left;
        DrawText(canvas, element, 0, 0, false, GraphAlign::Top, hAlign, false, texts[i], at, y);
        left += width;
    }
}

void MxDirectedGraphObject::DrawTextBox(QPainter& canvas, int element, double x, double y, double extraWidth,
                                        double extraHeight, const QString& text, bool rotated, int hAlign,
                                        int vAlign)
{
    // Draws just the box a text with the same anchor and alignment would need; the text is left to
    // the caller. An element without a font measures 0 by 0, so the extras and the margin remain.
    const QSize extent = TextExtent(canvas, element, text);
    const double w = rotated ? extent.height() : extent.width();
    const double h = rotated ? extent.width() : extent.height();
    const double e = ScaledLineWidth(element);
    double left = x;
    double right = x;
    // The box extends from the anchor away from the aligned side, extra room included. With x =
    // 100, a text 40 wide and 4 extra, Right gives 56 to 100 and Center 78 to 122.
    if (hAlign == GraphAlign::Right) {
        left = x - w - extraWidth;
    } else if (hAlign == GraphAlign::Center) {
        left = x - (w + extraWidth) / 2;
        right = x + (w + extraWidth) / 2;
    } else {
        right = x + w + extraWidth;
    }
    double top = y;
    double bottom = y;
    if (vAlign == GraphAlign::Bottom) {
        top = y - h - extraHeight;
    } else if (vAlign == GraphAlign::Center) {
        top = y - (h + extraHeight) / 2;
        bottom = y + (h + extraHeight) / 2;
    } else {
        bottom = y + h + extraHeight;
    }
    // The margin is one line width all round, and one more scaled unit at the sides so the letters
    // do not touch the outline.
    DrawBoxXY(canvas, element, false, left - e - m_scale, top - e, right + e + m_scale, bottom + e);
}

bool MxDirectedGraphObject::ScaledFont(int element, QFont& font, TColor& color) const
{
    // On false neither the font nor the colour is written, so callers must not use them. On true
    // the font is a copy, and scaling it leaves the layout's own alone.
    const KIVFont* own = m_layout->GetFont(element);
    if (!own)
        return false;
    font = *own;
    // Charts are drawn crisp, texts as well as lines.
    font.setStyleStrategy(QFont::NoAntialias);
    color = own->Color();
    // Qt reports -1 for the unit a font was not set in, so one of the branches applies. Sizes are
    // rounded up: 8 points at scale 1.2 is 9.6 and becomes 10.
    if (own->pointSizeF() > 0)
        font.setPointSize(static_cast<int>(std::ceil(own->pointSizeF() * m_scale)));
    else if (own->pixelSize() > 0)
        font.setPixelSize(static_cast<int>(std::ceil(own->pixelSize() * m_scale)));
    return true;
}

QSize MxDirectedGraphObject::TextExtent(QPainter& canvas, int element, const QString& text) const
{
    QFont font;
    TColor color = 0;
    // Without a font the height is 0 as well, so anything stacked by this height would fall on one
    // line.
    if (!ScaledFont(element, font, color))
        return QSize(0, 0);
    return MeasureText(canvas, font, text);
}

int MxDirectedGraphObject::TextWidth(QPainter& canvas, int element, const QString& text) const
{
    return TextExtent(canvas, element, text).width();
}

QString ShortenedToWidth(QString text, double room, const std::function<double(const QString&)>& width)
{
    // A text that fits comes back as it is, blanks included. Otherwise characters go from the end
    // until the rest fits together with the ellipsis: at 10 units a character and a room of 35,
    // ABCDE becomes AB and the ellipsis.
    if (width(text) <= room)
        return text;
    const QString ellipsis(QChar(0x2026));
    while (!text.isEmpty() && width(text + ellipsis) > room)
        text.chop(1);
    text = text.trimmed();
    // When not even one character fits beside the ellipsis the result is empty, not a lone
    // ellipsis. LinesWithinWidth depends on this to find lines it must drop.
    return text.isEmpty() ? QString() : text + ellipsis;
}

QStringList LinesWithinWidth(const QString& text, double room, int most,
                             const std::function<double(const QString&)>& width)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    qsizetype first = 0;
    // Fills lines greedily: word i joins the current line while the result fits. The loop runs one
    // step past the last word so that the final line is closed too. A text without words gives no
    // lines.
    for (qsizetype i = 1; i <= words.size(); ++i) {
        if (i < words.size() && width(words.mid(first, i - first + 1).join(QLatin1Char(' '))) <= room)
            continue;
        // The words from First up to I make a line; the last allowed line
        // takes every word left.
        if (lines.size() + 1 >= std::max(1, most)) {
            lines << words.mid(first).join(QLatin1Char(' '));
            break;
        }
        lines << words.mid(first, i - first).join(QLatin1Char(' '));
        first = i;
    }
    for (QString& line : lines)
        line = ShortenedToWidth(line, room, width);
    // A room too narrow for any character empties a line, so fewer lines than expected, or none,
    // may come back; callers have to count them.
    lines.removeAll(QString());
    return lines;
}

bool BeginsEachWord(const QString& text, const QStringList& lines)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList shown;
    for (const QString& line : lines)
        shown << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Tells whether the lines still show at least the start of every word, in order. "alpha beta"
    // shown as "alpha" and "be" with an ellipsis passes; a last line cut before beta does not, as
    // a word is then missing.
    if (shown.size() != words.size())
        return false;
    const QChar ellipsis(0x2026);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        const QString start = shown.at(i).endsWith(ellipsis) ? shown.at(i).chopped(1) : shown.at(i);
        // A piece that is nothing but an ellipsis shows no part of its word and fails.
        if (start.isEmpty() || !word.startsWith(start))
            return false;
        // "1…" may be 10 as well as 19: a number stands whole or not at all.
        if (start.size() < word.size() && std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); }))
            return false;
    }
    return true;
}

QString MxDirectedGraphObject::ShortenedText(QPainter& canvas, int element, const QString& text, double room) const
{
    // Measured in the element's scaled font. Without a font the widths are 0, so the text comes
    // back whole for any room that is not negative.
    return ShortenedToWidth(text, room, [&](const QString& t) { return double(TextWidth(canvas, element, t)); });
}

int MxDirectedGraphObject::WidestText(QPainter& canvas, int element, int count,
                                      const std::function<QString(int)>& text) const
{
    // The font is scaled once for the whole series of texts, and an element without one gives 0
    // without asking for a single text.
    QFont font;
    TColor color = 0;
    if (!ScaledFont(element, font, color))
        return 0;
    if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas))
        return attached->WidestText(font, count, text);
    return WidestTextOnDevice(font, canvas.device(), count, text);
}

int MxDirectedGraphObject::TextHeight(QPainter& canvas, int element, const QString& text) const
{
    return TextExtent(canvas, element, text).height();
}

void MxDirectedGraphObject::DrawText(QPainter& canvas, int element, double angle, TColor backColour,
                                     bool background, int vAlign, int hAlign, bool vertical,
                                     const QString& text, double x, double y)
{
    if (!AllFinite({x, y}))
        return;
    // The alignment is turned with the coordinates but the letters are not: text stays level on
    // the device whatever the direction, unless Vertical is set.
    const GraphAlignment align = RotateAlignment(hAlign, vAlign);
    const QPoint p = DevicePoint(x, y);
    PauseBatch();
    LocalCanvasState state(canvas);
    ApplyElementStyle(canvas, element);
    canvas.setBrush(ToQColor(backColour));
    QFont font;
    TColor color = 0;
    if (!ScaledFont(element, font, color))
        return;
    canvas.setFont(font);
    // ApplyElementStyle gave the element's pen; text takes its font's colour.
    canvas.setPen(ToQColor(color));
    const QSize extent = MeasureText(canvas, font, text);
    const int textWidth = extent.width();
    const int textHeight = extent.height();
    // A quarter turn exchanges width and height. The covered rectangle is therefore right for
    // angles of 90 and -90, which are what Vertical stands for here.
    const int w = vertical ? textHeight : textWidth;
    const int h = vertical ? textWidth : textHeight;
    int dx = 0;
    if (align.horizontal == GraphAlign::Center)
        dx = w / 2;
    else if (align.horizontal == GraphAlign::Right)
        dx = w;
    int dy = 0;
    if (align.vertical == GraphAlign::Center)
        dy = h / 2;
    else if (align.vertical == GraphAlign::Bottom)
        dy = h;
    // The rectangle is shifted back from the anchor by the alignment. A text of 40 by 12, centred
    // horizontally and hanging from (100, 50), covers the one starting at (80, 50).
    const QRect covered(p.x() - dx, p.y() - dy, w, h);
    if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas); attached && attached->Records()) {
        DrawnPrimitive figure;
        figure.kind = QStringLiteral("text");
        figure.element = element;
        // The anchor comes first, then the covered corners; a QRect's bottom right is its last
        // pixel, so that example ends at (119, 61).
        figure.points = {p, covered.topLeft(), covered.bottomRight()};
        figure.text = text;
        figure.hAlign = align.horizontal;
        figure.vAlign = align.vertical;
        // Level text ignores the angle when it is drawn, so the record holds 0 and not the value
        // passed.
        figure.angle = vertical ? angle : 0;
        figure.italic = font.italic();
        if (background)
            figure.fill = ToQColor(backColour);
        attached->Record(figure);
    }
    if (background)
        canvas.fillRect(covered, ToQColor(backColour));
    if (vertical) {
        // Turned about the middle of the covered rectangle, the text fills
        // it whichever way it reads.
        const QPoint middle(covered.left() + w / 2, covered.top() + h / 2);
        // The offsets put the middle of the unturned text on the point it turns about, which needs
        // the text's own width and height, not the exchanged ones.
        TextOutRotated(canvas, -textWidth / 2, -textHeight / 2, middle.x(), middle.y(), angle, text);
    } else {
        // Qt places text by its baseline, so the ascent is added to the top of the rectangle.
        canvas.drawText(QPoint(covered.left(), covered.top() + TextAscent(canvas, font)), text);
    }
}

void MxDirectedGraphObject::DrawTextLines(QPainter& canvas, int element, bool boxed, const QStringList& texts,
                                          const QList<int>& heights, const QList<int>& aligns, double x,
                                          double y)
{
    QFont font;
    TColor color = 0;
    if (!ScaledFont(element, font, color))
        return;
    if (!AllFinite({x, y}))
        return;
    const QPoint p = DevicePoint(x, y);
    PauseBatch();
    LocalCanvasState state(canvas);
    // An empty text is measured for the height of one line; it stands in for heights the list does
    // not give and is the base for placing text in taller lines.
    const int lineHeight0 = MeasureText(canvas, font, QString()).height();
    const int ascent = TextAscent(canvas, font);
    int width = 0;
    int total = 0;
    for (int i = 0; i < texts.size(); ++i) {
        // The first pass gathers the widest text and the sum of the heights, because the box has
        // to be drawn before the texts or its fill would cover them.
        width = std::max(width, MeasureText(canvas, font, texts[i]).width());
        total += heights.value(i, lineHeight0);
    }
    if (boxed) {
        ApplyElementStyle(canvas, element);
        const QPoint corners[] = {p, QPoint(p.x() + width, p.y()), QPoint(p.x() + width, p.y() + total),
                                  QPoint(p.x(), p.y() + total)};
        canvas.drawPolygon(corners, 4);
        Note(canvas, QStringLiteral("box"), element, QList<QPoint>(std::begin(corners), std::end(corners)));
    }
    // Font and pen are set after the box, since ApplyElementStyle would replace the text's colour
    // with the element's line colour.
    canvas.setFont(font);
    canvas.setPen(ToQColor(color));
    // Only the anchor is turned with the object. From there the lines go down the device in whole
    // pixels, so the heights passed in are device pixels.
    int top = p.y();
    for (int i = 0; i < texts.size(); ++i) {
        const int lineHeight = heights.value(i, lineHeight0);
        int offset = 0;
        // Align 1 centres the text in its line and 2 sets it at the bottom; anything else or a
        // missing entry keeps it at the top. With a line of 20 and a font height of 12 the offsets
        // are 4 and 8.
        if (aligns.value(i) == 1)
            offset = (lineHeight - lineHeight0) / 2;
        else if (aligns.value(i) == 2)
            offset = lineHeight - lineHeight0;
        if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas); attached && attached->Records()) {
            DrawnPrimitive figure;
            figure.kind = QStringLiteral("text");
            figure.element = element;
            figure.points = {QPoint(p.x(), top + offset)};
            figure.text = texts[i];
            figure.hAlign = GraphAlign::Left;
            figure.vAlign = GraphAlign::Top;
            attached->Record(figure);
        }
        canvas.drawText(QPoint(p.x(), top + offset + ascent), texts[i]);
        top += lineHeight;
    }
}
