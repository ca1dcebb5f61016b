#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include "core/drawing/Colors.h"
#include "core/numerics/Round.h"

class IGraphLayout;
class QPainter;

// Puts a painter's pen, brush and font back when it goes out of scope, also
// when drawing raises.
class LocalCanvasState
{
public:
    explicit LocalCanvasState(QPainter& canvas);
    ~LocalCanvasState();
    LocalCanvasState(const LocalCanvasState&) = delete;
    LocalCanvasState& operator=(const LocalCanvasState&) = delete;

private:
    QPainter& m_canvas;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
};

class MxDirectedGraphObject;

// Text no wider than Room by Width: itself, or shortened to what fits and
// an ellipsis; empty when not even one letter does.
QString ShortenedToWidth(QString text, double room, const std::function<double(const QString&)>& width);
// Text broken at blanks into at most Most lines no wider than Room: the
// last line takes what is left and, like a word wider than Room, is
// shortened with an ellipsis.
QStringList LinesWithinWidth(const QString& text, double room, int most,
                             const std::function<double(const QString&)>& width);
// Whether Lines, Text as LinesWithinWidth broke and shortened it, still
// begin each of its words, and show each word with a digit whole: a
// species shortened to its genus no longer tells which it is, nor a mesh
// of "1…" mm which of 10 to 19.
bool BeginsEachWord(const QString& text, const QStringList& lines);

// A batch of figures of the object (MxDirectedGraphObject::BeginBatch) for
// as long as it lives, ended also when drawing raises.
class FigureBatchScope
{
public:
    FigureBatchScope(MxDirectedGraphObject& object, QPainter& canvas);
    ~FigureBatchScope();
    FigureBatchScope(const FigureBatchScope&) = delete;
    FigureBatchScope& operator=(const FigureBatchScope&) = delete;

private:
    MxDirectedGraphObject& m_object;
};

// Text alignment codes of the drawing base (not TextRectAligned's).
namespace GraphAlign {
enum : int { Left = 0, Center = 1, Right = 2, Top = 3, Bottom = 4 };
}

// A horizontal and a vertical alignment code.
struct GraphAlignment
{
    int horizontal;
    int vertical;
    bool operator==(const GraphAlignment&) const = default;
};

// The base of everything that draws parts of a chart or diagram: axes,
// coordinate systems, plots and the layout page's preview.  It draws in
// logical coordinates that it maps onto the painter through an origin, a
// quarter turn and a vertical flip, so a horizontal chart and a vertical
// one are the same code with another direction:
//
//   MxDirectedGraphObject plot(scale, 1 /* up */, true, origin, layout);
//   plot.DrawBoxXY(painter, kGeBar, false, x, 0, x + width, value);
//   plot.DrawText(painter, kGeTickLabel, 0, clWindow, false, GraphAlign::Top,
//                 GraphAlign::Center, false, label, x, 0);
//
// Pens, brushes and fonts come from the layout for the element drawn,
// scaled by Scale (line widths, radii, font sizes, the shadow offset).
// Device points are rounded halves to even; each figure covers its right
// and bottom edges.  Every call leaves the painter as it found it.
class MxDirectedGraphObject
{
public:
    // Direction: quarter turns counter-clockwise (0 right, 1 up, 2 left,
    // 3 down).  Without YUp logical y grows downwards on the canvas.
    MxDirectedGraphObject(double scale, int direction, bool yUp, QPointF origin, IGraphLayout* layout);
    virtual ~MxDirectedGraphObject();
    MxDirectedGraphObject(const MxDirectedGraphObject&) = delete;
    MxDirectedGraphObject& operator=(const MxDirectedGraphObject&) = delete;

    IGraphLayout* Layout() const { return m_layout; }
    void SetLayout(IGraphLayout* layout);
    int Direction() const { return m_direction; }
    void SetDirection(int direction)
    {
        m_direction = direction;
        Place();
    }
    bool YUp() const { return m_yUp; }
    void SetYUp(bool yUp)
    {
        m_yUp = yUp;
        Place();
    }
    bool InShadow() const { return m_inShadow; }
    double Scale() const { return m_scale; }
    void SetScale(double scale);
    QPointF Origin() const { return m_origin; }
    void SetOrigin(QPointF origin)
    {
        m_origin = origin;
        Place();
    }

    // The canvas position of a logical point: y negated without YUp, then
    // turned by the direction, then taken from the origin (canvas y grows
    // downwards).
    QPointF TransformPoint(double x, double y) const;
    // The layout's line width of the element times Scale.
    double ScaledLineWidth(int element) const;
    // Brush from the fill colour and style for 5..23, pen from the pen
    // colour, style and ceiling(scaled width) for 5..33; other elements
    // leave that part of the painter as it is.  While a shadow is drawn
    // both take the shadow colour.
    void ApplyElementStyle(QPainter& canvas, int element) const;
    // The alignment codes turned with the direction (and flipped with YUp).
    GraphAlignment RotateAlignment(int horizontal, int vertical) const;

    // A run of figures drawn one after another, such as the points of a
    // series.  From BeginBatch to EndBatch the style of each element is
    // looked up once; lines of one style wait and reach the painter in one
    // call when the style changes, another figure is drawn or the batch
    // ends, and so do boxes without an outline of one fill on an aliased
    // image; on an image each marker is copied from a picture of it drawn
    // once.  The picture is the one the figures give drawn one by one.  A
    // canvas that records its figures, and elements with a shadow, are
    // drawn figure by figure as ever.  EndBatch gives the painter its pen
    // and brush back.  Layout changes within a batch go through this
    // object (DrawStyledLine, DrawSymbol, DrawBoxColored, SetLayout).
    void BeginBatch(QPainter& canvas);
    void EndBatch();

    // The quadrilateral of the rectangle's four transformed corners
    // (topLeft() and bottomRight() of Box are two opposite corners), with
    // a drop shadow first when the layout asks for one.  Inverted fills
    // with the inverse of the fill colour.
    void DrawBox(QPainter& canvas, int element, bool inverted, const QRectF& box);
    // Without Outlined the box is only filled (its pen left out).
    void DrawBoxXY(QPainter& canvas, int element, bool inverted, double x1, double y1, double x2, double y2,
                   bool outlined = true);
    // The closed polygon of the points.
    void DrawPolygon(QPainter& canvas, int element, bool inverted, const QList<QPointF>& points);
    // Fills between the two rectangles without outline, then outlines the
    // inner one.
    void DrawFrame(QPainter& canvas, int element, const QRectF& outer, const QRectF& inner);
    void DrawSegment(QPainter& canvas, int element, QPointF p1, QPointF p2);
    void DrawLine(QPainter& canvas, int element, double x1, double y1, double x2, double y2);
    // Several lines of one element, each as DrawLine draws it, with the
    // element's pen set once.
    void DrawLines(QPainter& canvas, int element, const QLineF* lines, int count);
    // A whisker as DrawLines draws its lines: the line at At from From to
    // To along logical y (along x without Vertical), with a cross bar Cap
    // to either side at From (CapFrom) and at To (CapTo) when Cap > 0.
    // Within a batch a whisker in a solid opaque pen that puts down the
    // same device lines as the whisker before it, nothing drawn between, is
    // left out: its pixels wait already.
    void DrawWhiskerLines(QPainter& canvas, int element, double at, double from, double to, double cap, bool capFrom,
                          bool capTo, bool vertical);
    // A line with this colour, pen style and width (rounded) in place of
    // the element's; the layout has its own values back afterwards.
    void DrawStyledLine(QPainter& canvas, int element, double width, int penStyle, TColor color,
                        double x1, double y1, double x2, double y2);
    // The arc of the ellipse in the rectangle (Corner1, Corner2), counter-
    // clockwise on the canvas from the radial through Start to the radial
    // through End (the same point: the whole ellipse).
    void DrawArc(QPainter& canvas, int element, QPointF corner1, QPointF corner2, QPointF start, QPointF end);
    // The element's marker symbol at the point: radius Size rounded with
    // UseSize, else ceiling(layout radius * Scale).  Symbols: 0 circle,
    // 1 diamond, 2 triangle up, 3 square, 4 triangle down, 5 filled square
    // with an x, 6 as 5 with a vertical line, 7 filled square with a +,
    // 8 small +, 9 star; any other symbol draws nothing.
    void DrawMarker(QPainter& canvas, int element, bool inverted, bool useSize, double size, double x,
                    double y);
    // The symbol of this radius (Size / Scale; 3 when Scale is not
    // positive) in place of the element's own for one marker.
    void DrawSymbol(QPainter& canvas, int element, QPointF point, double size, int symbol);
    // Text in the element's font (size times Scale) and colour, aligned at
    // the logical point by the turned codes.  Background fills the covered
    // rectangle with BackColour first.  A vertical text is turned by Angle
    // degrees (QPainter's sense: -90 reads upwards) within the rectangle
    // its alignment gives, whose width and height are exchanged.
    void DrawText(QPainter& canvas, int element, double angle, TColor backColour, bool background,
                  int vAlign, int hAlign, bool vertical, const QString& text, double x, double y);
    // Lines of text one under the other from the point (their top-left),
    // line i Heights[i] pixels high and aligned in it 0 top, 1 centre,
    // 2 bottom; with Boxed a box of the element around them first.
    void DrawTextLines(QPainter& canvas, int element, bool boxed, const QStringList& texts,
                       const QList<int>& heights, const QList<int>& aligns, double x, double y);
    // Paints the element's fill between the two rectangles, without an
    // outline (what lies outside a plot box is cut off this way).  Outlines
    // drawn on the rectangles with pens OuterPen and InnerPen pixels wide
    // are left standing.
    void FillBetween(QPainter& canvas, int element, const QRectF& outer, const QRectF& inner, int outerPen = 0,
                     int innerPen = 0);
    // The width in pixels of the outline the element's box is drawn with at
    // the current scale; 0 when its pen is clear.
    int OutlineWidth(int element) const;
    // A box with this pen and fill colour in place of the element's.
    void DrawBoxColored(QPainter& canvas, int element, TColor penColor, TColor fillColor, const QRectF& box);
    // DrawText turned by a quarter (reading upwards).
    void DrawTextRotated(QPainter& canvas, int element, int vAlign, int hAlign, const QString& text, double x,
                         double y);
    // One row of texts from (X, Y): column i is Widths[i] wide and its text
    // aligned in it 0 left, 1 centre, 2 right, top-aligned.
    void DrawTextTable(QPainter& canvas, int element, double x, double y, const QStringList& texts,
                       const QList<double>& widths, const QList<int>& aligns);
    // Only the box, in the element's pen and fill, around where the text
    // would stand aligned at (X, Y), widened by the extra width and height
    // on the side away from the anchor (split for centred texts) and by the
    // scaled line width E all round, plus the scale on the ends; with
    // right and bottom alignment: X - w - ExtraWidth - E - scale,
    // Y - h - ExtraHeight - E, X + E + scale, Y + E.
    void DrawTextBox(QPainter& canvas, int element, double x, double y, double extraWidth, double extraHeight,
                     const QString& text, bool rotated, int hAlign, int vAlign);
    // The size of the text in the element's scaled font; (0, 0) when the
    // element has no font.
    QSize TextExtent(QPainter& canvas, int element, const QString& text) const;
    int TextWidth(QPainter& canvas, int element, const QString& text) const;
    int TextHeight(QPainter& canvas, int element, const QString& text) const;
    // The text in the element's scaled font no wider than Room: itself, or
    // shortened to what fits and an ellipsis (empty when not even one
    // letter does).
    QString ShortenedText(QPainter& canvas, int element, const QString& text, double room) const;
    // The width of the widest of the texts Text(0) .. Text(Count - 1) in
    // the element's scaled font (a null text stands for none); 0 when the
    // element has no font.  Measured by the attached canvas, else through
    // the widths kept across drawings (TextWidthMemo).
    int WidestText(QPainter& canvas, int element, int count, const std::function<QString(int)>& text) const;

protected:
    // The transformed point, moved by the shadow offset while a shadow is
    // drawn, rounded.  Inline: every point of a series is placed so.
    QPoint DevicePoint(double x, double y) const
    {
        if (DeviceXOfX())
            return {DeviceOf(x, true), DeviceOf(y, false)};
        const int deviceX = DeviceOf(y, false);
        return {deviceX, DeviceOf(x, true)};
    }
    // Each device coordinate of a point follows one of its logical ones
    // (a quarter turn exchanges them): the device coordinate that logical
    // x (OfX) or y gives, as DevicePoint places and rounds it.
    int DeviceOf(double value, bool ofX) const
    {
        const Placing& placing = m_placing[ofX ? 0 : 1];
        double at = placing.origin + placing.sign * value;
        if (m_inShadow) {
            const double offset = 2.5 * m_scale;
            at += placing.onX ? offset : -offset;
        }
        return RoundInt(at);
    }
    // Logical x gives device x (no quarter turn).
    bool DeviceXOfX() const { return (m_direction & 1) == 0; }

private:
    struct FigureBatch;
    struct ElementStyle;
    // The pen and brush the element is drawn with (ApplyElementStyle's):
    // Pen and Brush as given for parts the element does not set.
    void StyleOf(int element, QPen& pen, QBrush& brush) const;
    // The batch's style of the element; null without a batch, on a
    // recording canvas, in a shadow, or for an element with a shadow.
    const ElementStyle* BatchStyle(QPainter& canvas, int element);
    // Looks up the batch's style of the element the first time.
    void LookUpBatchStyle(ElementStyle& style, int element);
    // Draws the lines that wait.
    void FlushBatch();
    // Puts down the fills of the rectangles of device pixels in the brush
    // straight into the batch's pixels; false when the brush is not one
    // opaque colour or the batch has no pixels of its own.
    bool FillPixels(const std::vector<QRect>& rects, const QBrush& brush);
    // The number of a new call of putting down pixels of one colour.
    std::uint32_t NextFillCall();
    // Puts down the rectangle of device pixels as Pixel within the
    // clipping, of a one-pixel column only the rows that Call did not.
    void PutPixels(const QRect& rect, quint32 pixel, std::uint32_t call);
    // The rectangle of logical device pixels moved onto the batch's
    // pixels and cut to its clipping (empty when nothing is left).
    QRect ClippedDeviceRect(const QRect& rect) const;
    // Puts down the whisker lines that wait straight into the pixels.
    void PutWaitingPixels();
    // The number of Pixel among the colours of the lines that wait; when
    // there is no room for another, what waits is drawn first.
    std::uint32_t WaitingColour(quint32 pixel);
    std::uint32_t NewWaitingColour(quint32 pixel);
    // Before a figure drawn as ever: the lines that wait drawn, and the
    // painter's pen and brush of the batch's beginning.
    void PauseBatch();
    // Sets the style on the painter for a figure of the batch.
    void UseBatchStyle(const QPen& pen, const QBrush& brush);
    // With Put a line whose pixels are a rectangle goes straight into the
    // batch's pixels where it can (the three lines of a whisker); else the
    // rectangles wait joined, as the segments of a series' line join best.
    void QueueLine(const ElementStyle& style, QPoint a, QPoint b, bool put = false);
    // A whisker in device pixels: its stem at At from From to To (along a
    // device column with Column, else along a row) and its cross bars from
    // Left to Right at From and at To, of the parts Parts names.
    struct DeviceWhisker
    {
        enum : unsigned { kStem = 1, kBarFrom = 2, kBarTo = 4 };
        unsigned parts = 0;
        bool column = false;
        int at = 0;
        int from = 0;
        int to = 0;
        int left = 0;
        int right = 0;
        bool operator==(const DeviceWhisker&) const = default;
    };
    // The lines of the whisker, as QueueLine queues each with Put.
    void QueueWhisker(const ElementStyle& style, const DeviceWhisker& whisker);
    // A whisker of a style whose lines are pixels, standing on a device
    // column with its stem or with one bar alone, put to wait as one behind
    // the lines that wait; false, and nothing done, when it does not lie
    // within the clipping.
    bool WaitAsOne(const ElementStyle& style, const DeviceWhisker& whisker);
    // QueueLine's start: what waits of other figures or another pen drawn.
    void StartLines(const ElementStyle& style);
    // The pixels of a line to put down straight: now, or waiting for the
    // flush.
    void PutLinePixels(const ElementStyle& style, const QRect& pixels);
    // The bounds of the lines that wait made to hold Device, which is to
    // wait too.
    void WidenPutBounds(const QRect& device);
    // The fill of the box between the device corners A and B, without an
    // outline, as the polygon of its corners fills it.
    void QueueFill(const QBrush& brush, QPoint a, QPoint b);
    // The marker of the batch's style; false when it must be drawn as ever.
    bool BatchMarker(QPainter& canvas, int element, bool inverted, bool useSize, double size, double x, double y);
    // Forgets the styles looked up (the layout or the scale changed).
    void ForgetBatchStyles();
    // The four device corners of a logical rectangle.
    QPolygon DeviceRect(const QRectF& r) const;
    // Reports a figure to the canvas attached to the painter, if any.
    void Note(QPainter& canvas, const QString& kind, int element, const QList<QPoint>& points) const;
    // Text extents through the attached canvas (one metrics cache per
    // drawing), else the painter's device.
    QSize MeasureText(QPainter& canvas, const QFont& font, const QString& text) const;
    int TextAscent(QPainter& canvas, const QFont& font) const;
    // The element's font scaled; false when it has none.
    bool ScaledFont(int element, QFont& font, TColor& color) const;
    // Draws Figure as a shadow first when the layout asks for one.
    template <class Figure>
    void WithShadow(QPainter& canvas, int element, Figure&& figure);
    void InvertBrush(QPainter& canvas, int element, bool inverted) const;
    void DrawMarkerFigure(QPainter& canvas, int element, bool inverted, bool useSize, double size,
                          double x, double y);
    // The marker radius: Size rounded with UseSize, else the layout's.
    int MarkerRadius(int element, bool useSize, double size) const;

    // How a logical coordinate (x, then y) becomes a device one: the sum
    // of TransformPoint, Origin + Sign x value, along device x (OnX) or y;
    // worked out again whenever the direction, the flip or the origin
    // changes.
    struct Placing
    {
        double origin;
        double sign;
        bool onX;
    };
    void Place();

    IGraphLayout* m_layout;
    int m_direction;
    bool m_yUp;
    bool m_inShadow = false;
    double m_scale;
    QPointF m_origin;
    std::unique_ptr<FigureBatch> m_batch;
    Placing m_placing[2];
};
