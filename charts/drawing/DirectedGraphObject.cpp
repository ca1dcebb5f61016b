#include "charts/drawing/DirectedGraphObject.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "charts/drawing/GraphCanvas.h"
#include "charts/base/IGraphLayout.h"
#include "charts/drawing/TextWidthMemo.h"
#include "core/drawing/Drawing.h"
#include "core/drawing/KIVFont.h"
#include "core/numerics/Round.h"

// Pixels Column .. Column + Length - 1 of a marker picture's row.
struct MarkerPixelRun
{
    int row;
    int column;
    int length;
};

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
    static constexpr Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                              Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    return style >= 0 && style < 6 ? styles[style] : Qt::SolidLine;
}

Qt::BrushStyle QtBrushStyle(int style)
{
    static constexpr Qt::BrushStyle styles[] = {
        Qt::SolidPattern,  Qt::NoBrush,       Qt::HorPattern,    Qt::VerPattern,    Qt::FDiagPattern,
        Qt::BDiagPattern,  Qt::CrossPattern,  Qt::DiagCrossPattern, Qt::Dense1Pattern, Qt::Dense2Pattern,
        Qt::Dense3Pattern, Qt::Dense4Pattern, Qt::Dense5Pattern, Qt::Dense6Pattern, Qt::Dense7Pattern};
    return style >= 0 && style < 15 ? styles[style] : Qt::NoBrush;
}

bool HasFill(int element)
{
    return element >= kGeObjectText && element <= kGeDiagramArea;
}

bool HasPen(int element)
{
    return element >= kGeObjectText && element <= kGeSumOfCurves;
}

// Alignment codes as quarter positions counter-clockwise from the right
// (right 0, top 1, left 2, bottom 3); centre and unknown codes have none.
int QuarterOf(int code)
{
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
    static constexpr int codes[] = {GraphAlign::Right, GraphAlign::Top, GraphAlign::Left, GraphAlign::Bottom};
    return codes[quarter];
}

int TurnCode(int code, int direction)
{
    const int quarter = QuarterOf(code);
    return quarter < 0 ? code : CodeOfQuarter((quarter + direction) % 4);
}

// Puts values of the layout back when a call that changed them for one
// figure ends, also by an exception.
class LayoutRestore
{
public:
    template <class Restore>
    explicit LayoutRestore(Restore&& restore) : m_restore(std::forward<Restore>(restore))
    {
    }
    ~LayoutRestore() { m_restore(); }
    LayoutRestore(const LayoutRestore&) = delete;
    LayoutRestore& operator=(const LayoutRestore&) = delete;

private:
    std::function<void()> m_restore;
};

// Symbol (0..9) of radius R at (Cx, Cy) in the painter's pen and brush
// (DrawMarker tells the symbols).
void PaintMarker(QPainter& canvas, int symbol, int cx, int cy, int r)
{
    const int h = RoundInt(0.866 * r);
    const auto polygon = [&](std::initializer_list<QPoint> points) {
        canvas.drawPolygon(points.begin(), static_cast<int>(points.size()));
    };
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

// The smallest rectangle holding two that are not empty (QRect's | with
// no check for empty ones).
inline QRect Union(const QRect& a, const QRect& b)
{
    return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                 QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

// The pixels of a line from A to B along a device axis.
inline QRect PixelsOfLine(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Makes one of the last rectangles that wait cover Pixels as well, when
// it holds them already or when the two together are a rectangle; false
// when none does.
bool JoinPixels(std::vector<QRect>& rects, const QRect& pixels)
{
    // Whiskers come in threes (the line and its two cross bars).
    constexpr std::size_t kLookBack = 6;
    const std::size_t stop = rects.size() > kLookBack ? rects.size() - kLookBack : 0;
    const int left = pixels.left();
    const int top = pixels.top();
    const int right = pixels.right();
    const int bottom = pixels.bottom();
    for (std::size_t k = rects.size(); k-- > stop;) {
        QRect& rect = rects[k];
        const bool columns = rect.left() == left && rect.right() == right && top <= rect.bottom() + 1
                             && rect.top() <= bottom + 1;
        const bool rows = rect.top() == top && rect.bottom() == bottom && left <= rect.right() + 1
                          && rect.left() <= right + 1;
        const bool holds = rect.left() <= left && right <= rect.right() && rect.top() <= top
                           && bottom <= rect.bottom();
        if (columns || rows || holds) {
            rect = Union(rect, pixels);
            return true;
        }
    }
    return false;
}

// Count pixels from From to To.  The runs of a marker's picture are a few
// pixels long: copied in blocks of a fixed size, without a call to copy
// memory for each.
inline void CopyPixels(const quint32* from, int count, quint32* to)
{
    for (; count >= 4; count -= 4, from += 4, to += 4)
        std::memcpy(to, from, 4 * sizeof(quint32));
    switch (count) {
    case 3: std::memcpy(to, from, 3 * sizeof(quint32)); break;
    case 2: std::memcpy(to, from, 2 * sizeof(quint32)); break;
    case 1: *to = *from; break;
    default: break;
    }
}

// The part of a premultiplied picture that holds its pixels that are not
// clear (stamping a clear pixel changes nothing), and whether each is
// fully opaque.
struct PictureCore
{
    QRect bounds;
    bool opaqueOrClear = true;
};

// The runs of opaque pixels of each row of a picture.
std::vector<MarkerPixelRun> OpaqueRuns(const QImage& image)
{
    std::vector<MarkerPixelRun> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < image.width() && qAlpha(line[x]) != 0)
                ++x;
            runs.push_back({y, first, x - first});
        }
    }
    return runs;
}

PictureCore CoreOf(const QImage& image)
{
    PictureCore core;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 0)
                continue;
            core.bounds |= QRect(x, y, 1, 1);
            core.opaqueOrClear = core.opaqueOrClear && alpha == 255;
        }
    }
    return core;
}

}  // namespace

// --- LocalCanvasState ------------------------------------------------------------

LocalCanvasState::LocalCanvasState(QPainter& canvas)
    : m_canvas(canvas), m_pen(canvas.pen()), m_brush(canvas.brush()), m_font(canvas.font())
{
}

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
    Place();
}

MxDirectedGraphObject::~MxDirectedGraphObject() = default;

void MxDirectedGraphObject::SetLayout(IGraphLayout* layout)
{
    m_layout = layout;
    ForgetBatchStyles();
}

void MxDirectedGraphObject::SetScale(double scale)
{
    m_scale = scale;
    ForgetBatchStyles();
}

QPointF MxDirectedGraphObject::TransformPoint(double x, double y) const
{
    if (!m_yUp)
        y = -y;
    double dx = x;
    double dy = y;
    switch (((m_direction % 4) + 4) % 4) {
    case 1: dx = -y; dy = x; break;
    case 2: dx = -x; dy = -y; break;
    case 3: dx = y; dy = -x; break;
    default: break;
    }
    return QPointF(m_origin.x() + dx, m_origin.y() - dy);
}

void MxDirectedGraphObject::Place()
{
    // TransformPoint's sums one coordinate at a time: Origin - v is
    // Origin + (-v) to the last bit.
    const int direction = m_direction & 3;
    for (const bool ofX : {true, false}) {
        const bool negated = (ofX ? direction >= 2 : direction == 1 || direction == 2) != (!ofX && !m_yUp);
        const bool onX = ofX == (direction % 2 == 0);
        // Along device y the sum subtracts.
        m_placing[ofX ? 0 : 1] = {onX ? m_origin.x() : m_origin.y(), negated == onX ? -1.0 : 1.0, onX};
    }
}

double MxDirectedGraphObject::ScaledLineWidth(int element) const
{
    return m_layout->GetLineWidth(element) * m_scale;
}

GraphAlignment MxDirectedGraphObject::RotateAlignment(int horizontal, int vertical) const
{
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
    const TColor shadow = m_inShadow ? m_layout->GetShadowColor() : 0;
    if (HasFill(element)) {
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
            pen = QPen(ToQColor(m_inShadow ? shadow : m_layout->GetPenColor(element)), std::max(width, 0), style);
        }
    }
}

void MxDirectedGraphObject::ApplyElementStyle(QPainter& canvas, int element) const
{
    QPen pen = canvas.pen();
    QBrush brush = canvas.brush();
    StyleOf(element, pen, brush);
    if (HasFill(element))
        canvas.setBrush(brush);
    if (HasPen(element))
        canvas.setPen(pen);
}

void MxDirectedGraphObject::InvertBrush(QPainter& canvas, int element, bool inverted) const
{
    if (!inverted || m_inShadow || !HasFill(element) || canvas.brush().style() == Qt::NoBrush)
        return;
    QBrush brush = canvas.brush();
    brush.setColor(ToQColor(InvertColor(m_layout->GetFillColor(element))));
    canvas.setBrush(brush);
}

template <class Figure>
void MxDirectedGraphObject::WithShadow(QPainter& canvas, int element, Figure&& figure)
{
    if (!m_inShadow && m_layout->GetShadow(element)) {
        m_inShadow = true;
        LayoutRestore shadowOff([this] { m_inShadow = false; });
        figure();
    }
    figure();
}

// --- Batches ------------------------------------------------------------------------

// What a batch knows of an element: its pen and brushes, its marker and
// whether it casts a shadow.
struct MxDirectedGraphObject::ElementStyle
{
    bool known = false;
    bool shadow = false;
    QPen pen;
    QBrush brush;
    QBrush inverted;  // InvertBrush's brush
    // A line drawn over itself in this pen on an aliased image puts down
    // the same pixels again: a solid pen of one opaque colour.
    bool repeatsIdle = false;
    // Moreover a line of it along a row or a column puts down the pixels
    // from end to end, whichever way it runs, and no others (a pen of at
    // most one pixel with square ends): the rectangle one pixel across
    // between its ends.
    bool linesArePixels = false;
    // Such lines go straight into the batch's pixels as Pixel, when it has
    // pixels of its own (FillPixels would put them down so at the flush).
    bool linesPutPixels = false;
    quint32 pixel = 0;
    int symbol = 0;
    int radius = 0;
};

struct MxDirectedGraphObject::FigureBatch
{
    explicit FigureBatch(QPainter& painter) : canvas(painter), pen(painter.pen()), brush(painter.brush())
    {
        puts.swap(SparePuts());
    }
    ~FigureBatch()
    {
        // The room of the lines that waited serves the next batch: up to
        // 2^18 lines, four series of 10^4 points with two whiskers each.
        constexpr std::size_t kKept = std::size_t{1} << 18;
        puts.clear();
        if (puts.capacity() <= kKept)
            puts.swap(SparePuts());
    }
    FigureBatch(const FigureBatch&) = delete;
    FigureBatch& operator=(const FigureBatch&) = delete;

    // A marker drawn once into a transparent picture, Extent pixels on
    // each side of its centre.
    struct MarkerPicture
    {
        int symbol;
        int radius;
        QPen pen;
        QBrush brush;
        // The picture's pixels that are not clear, from Offset to the
        // marker's centre on.
        QPoint offset;
        QImage image;
        // Every pixel opaque or clear: stamped twice at one place it gives
        // the pixels of one stamp.
        bool stampsIdle;
        // Of such a picture, the runs of opaque pixels of each row: a stamp
        // puts down just these.
        std::vector<MarkerPixelRun> runs;
        // The image's pixels and size, asked for once.
        const uchar* bits = nullptr;
        qsizetype stride = 0;
        QSize size;
    };

    QPainter& canvas;
    // The painter's pen and brush when the batch began.
    QPen pen;
    QBrush brush;
    // The pixels of the image the painter paints on, when the batch puts
    // down opaque fills and stamps itself (null: through the painter).  An
    // opaque pixel painted over another replaces it, so writing it gives
    // the painter's pixels; the painter's translation moves the figures by
    // Shift, and its clipping (never changed while a batch is open) keeps
    // them within Clip, both in device pixels.
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QPoint shift;
    QRect clip;
    // FillPixels' rows of each one-pixel column of Clip put down last
    // (top, bottom) and the call that put them down: a run of an earlier
    // call, of another colour maybe, is none of this call's.  Numbering
    // the calls spares clearing every column for each call, which points
    // whose boxes and whiskers take turns make once or twice a point.
    struct ColumnRun
    {
        int top = 0;
        int bottom = -1;
        std::uint32_t call = 0;
    };
    std::vector<ColumnRun> columnRuns;
    std::uint32_t fillCall = 0;
    // Whisker lines of PutPixel's colour put down straight since the last
    // flush, as call PutCall.
    bool linesPut = false;
    quint32 putPixel = 0;
    std::uint32_t putCall = 0;
    // Whisker lines of opaque colours waiting to be put down straight into
    // the pixels, moved and cut to the clipping, in the order drawn, each
    // of a colour of Palette; every flush puts them down before anything
    // else.  Points whose boxes and whiskers take turns in two colours on
    // one pixel column cover the same pixels over and over: gone through
    // from the last to the first, each pixel takes the colour of the last
    // line over it (PutBits holds, in words of 64 rows of a column, the
    // rows covered already, then the rows each colour takes), and the
    // pixels are written once, row by row.
    //
    // A put is a line's rectangle of pixels (Rect), or a whisker standing
    // on a device column: its stem (Rect, one column wide) and its cross
    // bars from BarLeft to BarRight on the stem's top and bottom rows.  A
    // whisker is one put: its lines are of one colour, so the order they
    // are gone through in does not matter.
    struct PixelPut
    {
        enum : std::uint8_t { kRect = 1, kBarTop = 2, kBarBottom = 4 };
        QRect rect;
        int barLeft;
        int barRight;
        std::uint8_t colour;
        std::uint8_t parts;
    };
    std::vector<PixelPut> puts;
    static std::vector<PixelPut>& SparePuts()
    {
        thread_local std::vector<PixelPut> spare;
        return spare;
    }
    QRect putBounds;
    // At most kPaletteSize colours wait: one more puts down what waits.
    static constexpr std::size_t kPaletteSize = 8;
    std::vector<quint32> palette;
    std::vector<std::uint64_t> putBits;
    // Of one band of 64 rows, each colour's rows of each block of 64
    // columns, and whether the block has any.
    std::vector<std::uint64_t> putRows;
    std::vector<char> putBlocks;
    // Markers are copied from pictures: a raster device that maps logical
    // onto device pixels one to one (so that a picture's pixels are the
    // ones the figure would give), painting over what is there.
    bool markerPictures = false;
    // Boxes without an outline are filled as rectangles: the same device
    // where the raster fill of an aliased polygon with whole-pixel corners
    // covers the pixels of the rectangle between them.
    bool rectFills = false;
    std::array<ElementStyle, kGraphElementCount> styles;
    // The figures that wait, lines or filled boxes (never both), and the
    // style of the batch they are drawn with; it stays valid until the
    // styles are forgotten, which draws what waits first.  Lines whose
    // pixels are a rectangle wait as the rectangles (Along) that they
    // cover together: of one colour, they fill the same pixels in any
    // order, and the raster fills a rectangle faster than it strokes a
    // line.
    std::vector<QLine> lines;
    std::vector<QRect> along;
    const QPen* linePen = nullptr;
    std::vector<QRect> rects;
    const QBrush* rectBrush = nullptr;
    std::vector<MarkerPicture> markers;
    // The picture found last (Index; -1: none) for the style, brush and
    // radius of a marker; forgotten with the styles.
    struct PictureFound
    {
        int index = -1;
        const ElementStyle* style = nullptr;
        const QBrush* brush = nullptr;
        int radius = 0;
    };
    PictureFound found;
    // The picture last stamped and where, while nothing else was drawn
    // since (-1: something was).
    int lastStamp = -1;
    QPoint lastStampAt;
    // How often what waits was drawn (or asked to be): the figures queued
    // before the last count are still waiting while it stays.
    quint64 flushes = 0;
    // The device whisker queued last, in Style, at Flushes.
    struct Whisker
    {
        const ElementStyle* style = nullptr;
        quint64 flushes = 0;
        DeviceWhisker whisker;
    };
    Whisker lastWhisker;
};

FigureBatchScope::FigureBatchScope(MxDirectedGraphObject& object, QPainter& canvas) : m_object(object)
{
    m_object.BeginBatch(canvas);
}

FigureBatchScope::~FigureBatchScope()
{
    m_object.EndBatch();
}

void MxDirectedGraphObject::BeginBatch(QPainter& canvas)
{
    EndBatch();
    if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas); attached && attached->Records())
        return;
    m_batch = std::make_unique<FigureBatch>(canvas);
    const QTransform transform = canvas.combinedTransform();
    const bool wholePixels = transform.type() == QTransform::TxNone
                             || (transform.type() == QTransform::TxTranslate && transform.dx() == std::round(transform.dx())
                                 && transform.dy() == std::round(transform.dy()));
    m_batch->markerPictures = canvas.paintEngine() && canvas.paintEngine()->type() == QPaintEngine::Raster
                              && wholePixels && canvas.compositionMode() == QPainter::CompositionMode_SourceOver
                              && canvas.opacity() == 1.0;
    m_batch->rectFills = m_batch->markerPictures && !canvas.testRenderHint(QPainter::Antialiasing);
    // Pixels of 32 bits that take an opaque colour as it is, within at most
    // one clipping rectangle.
    QPaintDevice* device = canvas.device();
    if (!m_batch->rectFills || !device || device->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return;
    const QPoint shift(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    QRect clip = image->rect();
    if (canvas.hasClipping()) {
        const QRegion region = canvas.clipRegion().translated(shift);
        if (region.rectCount() > 1)
            return;
        clip &= region.boundingRect();
    }
    // The painter writes on the same pixels: taking them does not detach
    // the image.
    m_batch->bits = const_cast<uchar*>(image->constBits());
    m_batch->stride = image->bytesPerLine();
    m_batch->shift = shift;
    m_batch->clip = clip;
}

std::uint32_t MxDirectedGraphObject::NextFillCall()
{
    // Every rectangle of a call takes the one colour, so a pixel put down
    // twice looks as put down once: of a one-pixel column (the whiskers of
    // dense points stand on one) only the rows not put down already by the
    // column's run before are written.
    std::vector<FigureBatch::ColumnRun>& runs = m_batch->columnRuns;
    const auto columns = static_cast<std::size_t>(std::max(0, m_batch->clip.width()));
    if (++m_batch->fillCall == 0 || runs.size() != columns) {
        runs.assign(columns, FigureBatch::ColumnRun{});
        m_batch->fillCall = 1;
    }
    return m_batch->fillCall;
}

inline QRect MxDirectedGraphObject::ClippedDeviceRect(const QRect& rect) const
{
    // The rectangle moved and cut to the clipping, as QRect's & gives it.
    const QRect& clip = m_batch->clip;
    const QPoint shift = m_batch->shift;
    return QRect(QPoint(std::max(rect.left() + shift.x(), clip.left()), std::max(rect.top() + shift.y(), clip.top())),
                 QPoint(std::min(rect.right() + shift.x(), clip.right()),
                        std::min(rect.bottom() + shift.y(), clip.bottom())));
}

namespace {

// Exchanges the rows and columns of 64 x 64 bits: bit k of word r becomes
// bit r of word k (blocks of half the size exchanged across the diagonal,
// then each block's quarters, down to single bits).
void TransposeBits(std::uint64_t* words)
{
    std::uint64_t low = 0x00000000ffffffffu;
    for (int half = 32; half != 0; half >>= 1, low ^= low << half)
        for (int k = 0; k < 64; k = ((k | half) + 1) & ~half) {
            const std::uint64_t swap = ((words[k] >> half) ^ words[k | half]) & low;
            words[k | half] ^= swap;
            words[k] ^= swap << half;
        }
}

}  // namespace

void MxDirectedGraphObject::PutWaitingPixels()
{
    FigureBatch& batch = *m_batch;
    const QRect bounds = batch.putBounds;
    const auto width = static_cast<std::size_t>(bounds.width());
    const auto words = static_cast<std::size_t>((bounds.height() + 63) / 64);
    const std::size_t plane = width * words;
    const std::size_t colours = batch.palette.size();
    // The rows covered, then the rows of each colour: words of 64 rows of
    // a column, the words of one band of 64 rows of every column side by
    // side (a cross bar's words are neighbours).
    batch.putBits.assign(plane * (1 + colours), 0);
    std::uint64_t* const covered = batch.putBits.data();
    // From the last line to the first: a row covered already has the
    // colour of a later line.  Whether a row is new is a coin toss: the
    // words are worked out without a branch.
    for (auto put = batch.puts.rbegin(); put != batch.puts.rend(); ++put) {
        const QRect& rect = put->rect;
        const int from = rect.top() - bounds.top();
        std::uint64_t* const taken = covered + plane * (1 + put->colour);
        // A cross bar: one row across columns.
        const auto bar = [&](int row, int left, int right) {
            const std::uint64_t bit = std::uint64_t{1} << (row % 64);
            const std::size_t at = static_cast<std::size_t>(row / 64) * width
                                   + static_cast<std::size_t>(left - bounds.left());
            std::uint64_t* const barCovered = covered + at;
            std::uint64_t* const barTaken = taken + at;
            const auto length = static_cast<std::size_t>(right - left + 1);
            for (std::size_t k = 0; k < length; ++k) {
                barTaken[k] |= bit & ~barCovered[k];
                barCovered[k] |= bit;
            }
        };
        const int to = rect.bottom() - bounds.top();
        if ((put->parts & FigureBatch::PixelPut::kBarTop) != 0)
            bar(from, put->barLeft, put->barRight);
        if ((put->parts & FigureBatch::PixelPut::kBarBottom) != 0)
            bar(to, put->barLeft, put->barRight);
        if ((put->parts & FigureBatch::PixelPut::kRect) == 0)
            continue;
        if (from == to) {
            bar(from, rect.left(), rect.right());
            continue;
        }
        const auto left = static_cast<std::size_t>(rect.left() - bounds.left());
        for (std::size_t x = left; x < left + static_cast<std::size_t>(rect.width()); ++x)
            for (int w = from / 64; w <= to / 64; ++w) {
                std::uint64_t span = ~std::uint64_t{0};
                if (w == from / 64)
                    span &= ~std::uint64_t{0} << (from % 64);
                if (w == to / 64)
                    span &= ~std::uint64_t{0} >> (63 - to % 64);
                const std::size_t at = static_cast<std::size_t>(w) * width + x;
                taken[at] |= span & ~covered[at];
                covered[at] |= span;
            }
    }
    // Band by band of 64 rows, each colour's words of 64 columns at a time
    // turned into its columns of each row: the pixels are written row by
    // row along the image.
    uchar* const bits = batch.bits;
    const qsizetype stride = batch.stride;
    const std::size_t blocks = (width + 63) / 64;
    std::vector<std::uint64_t>& rows = batch.putRows;
    rows.resize(colours * blocks * 64);
    std::vector<char>& inBlock = batch.putBlocks;
    inBlock.resize(colours * blocks);
    for (std::size_t w = 0; w < words; ++w) {
        for (std::size_t c = 0; c < colours; ++c)
            for (std::size_t b = 0; b < blocks; ++b) {
                const std::size_t columns = std::min<std::size_t>(64, width - b * 64);
                const std::uint64_t* const source = covered + plane * (1 + c) + w * width + b * 64;
                std::uint64_t any = 0;
                for (std::size_t k = 0; k < columns; ++k)
                    any |= source[k];
                inBlock[c * blocks + b] = any != 0;
                if (any == 0)
                    continue;
                std::uint64_t* const block = rows.data() + (c * blocks + b) * 64;
                std::copy_n(source, columns, block);
                std::fill(block + columns, block + 64, 0);
                TransposeBits(block);
            }
        const int band = std::min(64, bounds.height() - static_cast<int>(w) * 64);
        for (int r = 0; r < band; ++r) {
            const int y = bounds.top() + static_cast<int>(w) * 64 + r;
            quint32* const line = reinterpret_cast<quint32*>(bits + y * stride) + bounds.left();
            for (std::size_t b = 0; b < blocks; ++b)
                for (std::size_t c = 0; c < colours; ++c) {
                    if (!inBlock[c * blocks + b])
                        continue;
                    std::uint64_t row = rows[(c * blocks + b) * 64 + static_cast<std::size_t>(r)];
                    quint32* const at = line + b * 64;
                    const quint32 pixel = batch.palette[c];
                    // Runs of a colour along a row are short where colours
                    // take turns: pixel by pixel, unless all 64 are new.
                    if (row == ~std::uint64_t{0}) {
                        std::fill_n(at, 64, pixel);
                        continue;
                    }
                    for (; row != 0; row &= row - 1)
                        at[std::countr_zero(row)] = pixel;
                }
        }
    }
    batch.puts.clear();
    batch.palette.clear();
    batch.lastStamp = -1;
}

inline std::uint32_t MxDirectedGraphObject::WaitingColour(quint32 pixel)
{
    const std::vector<quint32>& palette = m_batch->palette;
    // Lines of two colours or more take turns: each colour looked at, so
    // that how far the search goes is the same each time.
    std::size_t found = palette.size();
    for (std::size_t c = 0; c < palette.size(); ++c)
        found = palette[c] == pixel ? c : found;
    return found < palette.size() ? static_cast<std::uint32_t>(found) : NewWaitingColour(pixel);
}

std::uint32_t MxDirectedGraphObject::NewWaitingColour(quint32 pixel)
{
    if (m_batch->palette.size() == FigureBatch::kPaletteSize)
        // What waits is put down as a flush puts it, and lines wait anew.
        FlushBatch();
    m_batch->palette.push_back(pixel);
    return static_cast<std::uint32_t>(m_batch->palette.size() - 1);
}

void MxDirectedGraphObject::PutPixels(const QRect& rect, quint32 pixel, std::uint32_t call)
{
    const QRect device = ClippedDeviceRect(rect);
    const int left = device.left();
    const int right = device.right();
    const int top = device.top();
    const int bottom = device.bottom();
    if (left > right || top > bottom)
        return;
    const QRect& clip = m_batch->clip;
    uchar* const bits = m_batch->bits;
    const qsizetype stride = m_batch->stride;
    if (left < right) {
        for (int y = top; y <= bottom; ++y)
            std::fill_n(reinterpret_cast<quint32*>(bits + y * stride) + left, right - left + 1, pixel);
        return;
    }
    const auto column = [&](int from, int to) {
        quint32* at = reinterpret_cast<quint32*>(bits + from * stride) + left;
        for (int y = from; y <= to; ++y, at = reinterpret_cast<quint32*>(reinterpret_cast<uchar*>(at) + stride))
            *at = pixel;
    };
    FigureBatch::ColumnRun& run = m_batch->columnRuns[static_cast<std::size_t>(left - clip.left())];
    if (run.call == call && top <= run.bottom + 1 && run.top <= bottom + 1) {
        // Joins the run: only what lies beyond it is new.
        column(top, run.top - 1);
        column(run.bottom + 1, bottom);
        run.top = std::min(run.top, top);
        run.bottom = std::max(run.bottom, bottom);
    } else {
        column(top, bottom);
        run = {top, bottom, call};
    }
}

bool MxDirectedGraphObject::FillPixels(const std::vector<QRect>& rects, const QBrush& brush)
{
    const QColor colour = brush.color();
    if (!m_batch->bits || brush.style() != Qt::SolidPattern || colour.spec() != QColor::Rgb || colour.alpha() != 255)
        return false;
    const quint32 pixel = 0xff000000u | (colour.rgba() & 0xffffffu);
    const std::uint32_t call = NextFillCall();
    for (const QRect& r : rects)
        PutPixels(r, pixel, call);
    return true;
}

void MxDirectedGraphObject::EndBatch()
{
    if (!m_batch)
        return;
    FlushBatch();
    m_batch->canvas.setPen(m_batch->pen);
    m_batch->canvas.setBrush(m_batch->brush);
    m_batch.reset();
}

void MxDirectedGraphObject::ForgetBatchStyles()
{
    FlushBatch();
    if (!m_batch)
        return;
    for (ElementStyle& style : m_batch->styles)
        style.known = false;
    m_batch->found = {};
}

inline const MxDirectedGraphObject::ElementStyle* MxDirectedGraphObject::BatchStyle(QPainter& canvas, int element)
{
    if (!m_batch || &canvas != &m_batch->canvas || m_inShadow || !m_layout || !IsGraphElement(element))
        return nullptr;
    ElementStyle& style = m_batch->styles[static_cast<std::size_t>(element)];
    if (!style.known)
        LookUpBatchStyle(style, element);
    return &style;
}

void MxDirectedGraphObject::LookUpBatchStyle(ElementStyle& style, int element)
{
    style.pen = m_batch->pen;
    style.brush = m_batch->brush;
    StyleOf(element, style.pen, style.brush);
    style.inverted = style.brush;
    if (HasFill(element) && style.brush.style() != Qt::NoBrush)
        style.inverted.setColor(ToQColor(InvertColor(m_layout->GetFillColor(element))));
    style.shadow = m_layout->GetShadow(element);
    style.symbol = m_layout->GetSymbol(element);
    style.radius = m_layout->GetRadius(element);
    style.repeatsIdle = m_batch->rectFills && style.pen.style() == Qt::SolidLine
                        && style.pen.brush().style() == Qt::SolidPattern && style.pen.color().alpha() == 255;
    style.linesArePixels = style.repeatsIdle && style.pen.width() <= 1
                           && style.pen.capStyle() == Qt::SquareCap;
    // FillPixels' terms for the brush of the pen's colour.
    const QColor colour = style.pen.color();
    style.linesPutPixels = style.linesArePixels && m_batch->bits && colour.spec() == QColor::Rgb;
    style.pixel = 0xff000000u | (colour.rgba() & 0xffffffu);
    style.known = true;
}

void MxDirectedGraphObject::FlushBatch()
{
    if (!m_batch)
        return;
    ++m_batch->flushes;
    m_batch->linesPut = false;
    if (!m_batch->puts.empty())
        PutWaitingPixels();
    if (!m_batch->lines.empty() || !m_batch->along.empty()) {
        const QPen& pen = *m_batch->linePen;
        if (!m_batch->lines.empty()) {
            UseBatchStyle(pen, m_batch->canvas.brush());
            m_batch->canvas.drawLines(m_batch->lines.data(), static_cast<int>(m_batch->lines.size()));
            m_batch->lines.clear();
        }
        if (!m_batch->along.empty()) {
            if (FillPixels(m_batch->along, QBrush(pen.color()))) {
                m_batch->lastStamp = -1;
            } else {
                UseBatchStyle(QPen(Qt::NoPen), QBrush(pen.color()));
                m_batch->canvas.drawRects(m_batch->along.data(), static_cast<int>(m_batch->along.size()));
            }
            m_batch->along.clear();
        }
    } else if (!m_batch->rects.empty()) {
        if (FillPixels(m_batch->rects, *m_batch->rectBrush)) {
            // What was put down may cover the last marker.
            m_batch->lastStamp = -1;
        } else {
            UseBatchStyle(QPen(Qt::NoPen), *m_batch->rectBrush);
            m_batch->canvas.drawRects(m_batch->rects.data(), static_cast<int>(m_batch->rects.size()));
        }
        m_batch->rects.clear();
    }
}

void MxDirectedGraphObject::PauseBatch()
{
    if (!m_batch)
        return;
    FlushBatch();
    UseBatchStyle(m_batch->pen, m_batch->brush);
}

void MxDirectedGraphObject::UseBatchStyle(const QPen& pen, const QBrush& brush)
{
    // Whatever is drawn next may cover the last marker.
    m_batch->lastStamp = -1;
    m_batch->canvas.setPen(pen);
    m_batch->canvas.setBrush(brush);
}

inline void MxDirectedGraphObject::StartLines(const ElementStyle& style)
{
    FigureBatch& batch = *m_batch;
    if (!batch.rects.empty()
        || ((!batch.lines.empty() || !batch.along.empty()) && batch.linePen != &style.pen
            && *batch.linePen != style.pen)) [[unlikely]]
        FlushBatch();
    batch.linePen = &style.pen;
    batch.lastStamp = -1;
}

inline void MxDirectedGraphObject::WidenPutBounds(const QRect& device)
{
    FigureBatch& batch = *m_batch;
    batch.putBounds = batch.puts.empty() ? device : Union(batch.putBounds, device);
}

inline void MxDirectedGraphObject::PutLinePixels(const ElementStyle& style, const QRect& pixels)
{
    // Nothing else is drawn before the flush these lines would wait for,
    // but lines of the same colour: while the lines since the flush are of
    // one colour they are put down now, and give the pixels they would give
    // then.  A line of another colour waits with all that follow it until
    // the flush, which puts them down before the lines that wait (of their
    // last colour: the same pixels in any order).
    FigureBatch& batch = *m_batch;
    if (batch.puts.empty() && (!batch.linesPut || batch.putPixel == style.pixel)) {
        if (!batch.linesPut) {
            batch.putCall = NextFillCall();
            batch.linesPut = true;
            batch.putPixel = style.pixel;
        }
        PutPixels(pixels, style.pixel, batch.putCall);
        return;
    }
    const QRect device = ClippedDeviceRect(pixels);
    if (device.isEmpty())
        return;
    const std::uint32_t colour = WaitingColour(style.pixel);
    WidenPutBounds(device);
    batch.puts.push_back({device, 0, 0, static_cast<std::uint8_t>(colour), FigureBatch::PixelPut::kRect});
}

void MxDirectedGraphObject::QueueLine(const ElementStyle& style, QPoint a, QPoint b, bool put)
{
    StartLines(style);
    FigureBatch& batch = *m_batch;
    // A line that is no whisker's may lie over the whisker before it.
    if (!put)
        batch.lastWhisker.style = nullptr;
    // Whiskers of neighbouring points overlap on one column, and dense
    // points give runs of the same device line (often of no length).
    if (style.linesArePixels && (a.x() == b.x() || a.y() == b.y())) {
        const QRect pixels = PixelsOfLine(a, b);
        if (put && style.linesPutPixels) {
            PutLinePixels(style, pixels);
            return;
        }
        if (!JoinPixels(batch.along, pixels))
            batch.along.push_back(pixels);
        return;
    }
    if (style.repeatsIdle && !batch.lines.empty() && batch.lines.back() == QLine(a, b))
        return;
    batch.lines.emplace_back(a, b);
}

void MxDirectedGraphObject::QueueWhisker(const ElementStyle& style, const DeviceWhisker& whisker)
{
    const bool stem = (whisker.parts & DeviceWhisker::kStem) != 0;
    const bool barFrom = (whisker.parts & DeviceWhisker::kBarFrom) != 0;
    const bool barTo = (whisker.parts & DeviceWhisker::kBarTo) != 0;
    // The device point of a place across the stem (where it stands, or a
    // bar's end) and a value along it.
    const auto point = [&](int place, int value) {
        return whisker.column ? QPoint(place, value) : QPoint(value, place);
    };
    if (!style.linesPutPixels) {
        // Its lines from end to end, in the order drawn: the stem, the bar
        // at From, the bar at To.
        if (stem)
            QueueLine(style, point(whisker.at, whisker.from), point(whisker.at, whisker.to), true);
        if (barFrom)
            QueueLine(style, point(whisker.left, whisker.from), point(whisker.right, whisker.from), true);
        if (barTo)
            QueueLine(style, point(whisker.left, whisker.to), point(whisker.right, whisker.to), true);
        return;
    }
    // Each line runs along a device axis: QueueLine's way for each, begun
    // once.
    StartLines(style);
    if (whisker.column && (stem || barFrom != barTo) && !m_batch->puts.empty() && WaitAsOne(style, whisker))
        return;
    std::array<QRect, 3> lines;
    std::size_t count = 0;
    if (stem)
        lines[count++] = PixelsOfLine(point(whisker.at, whisker.from), point(whisker.at, whisker.to));
    if (barFrom)
        lines[count++] = PixelsOfLine(point(whisker.left, whisker.from), point(whisker.right, whisker.from));
    if (barTo)
        lines[count++] = PixelsOfLine(point(whisker.left, whisker.to), point(whisker.right, whisker.to));
    FigureBatch& batch = *m_batch;
    if (count > 0 && !batch.puts.empty()) {
        // Each line waits; a whisker within the clipping (dense points
        // give one after another) is moved, not cut, and widens the bounds
        // of what waits once.
        QRect whole = lines[0];
        for (std::size_t i = 1; i < count; ++i)
            whole = Union(whole, lines[i]);
        const QPoint shift = batch.shift;
        whole.translate(shift);
        const QRect& clip = batch.clip;
        if (whole.left() >= clip.left() && whole.top() >= clip.top() && whole.right() <= clip.right()
            && whole.bottom() <= clip.bottom()) {
            const auto colour = static_cast<std::uint8_t>(WaitingColour(style.pixel));
            WidenPutBounds(whole);
            for (std::size_t i = 0; i < count; ++i)
                batch.puts.push_back({lines[i].translated(shift), 0, 0, colour, FigureBatch::PixelPut::kRect});
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        PutLinePixels(style, lines[i]);
}

inline bool MxDirectedGraphObject::WaitAsOne(const ElementStyle& style, const DeviceWhisker& whisker)
{
    using PixelPut = FigureBatch::PixelPut;
    FigureBatch& batch = *m_batch;
    const QPoint shift = batch.shift;
    const bool barFrom = (whisker.parts & DeviceWhisker::kBarFrom) != 0;
    const bool barTo = (whisker.parts & DeviceWhisker::kBarTo) != 0;
    const int barLeft = std::min(whisker.left, whisker.right) + shift.x();
    const int barRight = std::max(whisker.left, whisker.right) + shift.x();
    PixelPut put{QRect(), barLeft, barRight, 0, PixelPut::kRect};
    QRect whole;
    if ((whisker.parts & DeviceWhisker::kStem) != 0) {
        // The bar at the lesser row of From and To lies on the stem's top.
        const bool fromOnTop = whisker.from <= whisker.to;
        const int at = whisker.at + shift.x();
        put.rect = QRect(QPoint(at, std::min(whisker.from, whisker.to) + shift.y()),
                         QPoint(at, std::max(whisker.from, whisker.to) + shift.y()));
        if (barFrom)
            put.parts |= fromOnTop ? PixelPut::kBarTop : PixelPut::kBarBottom;
        if (barTo)
            put.parts |= fromOnTop ? PixelPut::kBarBottom : PixelPut::kBarTop;
        whole = barFrom || barTo ? QRect(QPoint(std::min(at, barLeft), put.rect.top()),
                                         QPoint(std::max(at, barRight), put.rect.bottom()))
                                 : put.rect;
    } else {
        // A bar alone is its row's rectangle.
        const int row = (barFrom ? whisker.from : whisker.to) + shift.y();
        put.rect = QRect(QPoint(barLeft, row), QPoint(barRight, row));
        whole = put.rect;
    }
    const QRect& clip = batch.clip;
    if (whole.left() < clip.left() || whole.top() < clip.top() || whole.right() > clip.right()
        || whole.bottom() > clip.bottom())
        return false;
    put.colour = static_cast<std::uint8_t>(WaitingColour(style.pixel));
    WidenPutBounds(whole);
    batch.puts.push_back(put);
    return true;
}

void MxDirectedGraphObject::QueueFill(const QBrush& brush, QPoint a, QPoint b)
{
    const int left = std::min(a.x(), b.x());
    const int right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int bottom = std::max(a.y(), b.y());
    // A polygon without area fills no pixel.
    if (left == right || top == bottom)
        return;
    if (!m_batch->lines.empty() || !m_batch->along.empty()
        || (!m_batch->rects.empty() && m_batch->rectBrush != &brush && *m_batch->rectBrush != brush))
        FlushBatch();
    m_batch->rectBrush = &brush;
    m_batch->rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
    m_batch->lastStamp = -1;
    // The box covers the whisker before it until it is drawn again.
    m_batch->lastWhisker.style = nullptr;
}

bool MxDirectedGraphObject::BatchMarker(QPainter& canvas, int element, bool inverted, bool useSize, double size,
                                        double x, double y)
{
    const ElementStyle* style = BatchStyle(canvas, element);
    if (!style || style->shadow)
        return false;
    if (style->symbol < 0 || style->symbol > 9)
        return true;
    const int r = useSize ? RoundInt(size) : static_cast<int>(std::ceil(style->radius * m_scale));
    const QPoint c = DevicePoint(x, y);
    const QBrush& brush = inverted ? style->inverted : style->brush;
    FlushBatch();
    const bool plainBrush = brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
    if (!m_batch->markerPictures || !plainBrush) {
        UseBatchStyle(style->pen, brush);
        PaintMarker(canvas, style->symbol, c.x(), c.y(), r);
        return true;
    }
    using Picture = FigureBatch::MarkerPicture;
    std::vector<Picture>& pictures = m_batch->markers;
    FigureBatch::PictureFound& found = m_batch->found;
    if (found.index < 0 || found.style != style || found.brush != &brush || found.radius != r) {
        auto known = std::find_if(pictures.begin(), pictures.end(), [&](const Picture& p) {
            return p.symbol == style->symbol && p.radius == r && p.pen == style->pen && p.brush == brush;
        });
        if (known == pictures.end()) {
            const int extent = std::abs(r) + style->pen.width() + 2;
            QImage image(2 * extent + 1, 2 * extent + 1, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHints(canvas.renderHints());
            painter.setPen(style->pen);
            painter.setBrush(brush);
            PaintMarker(painter, style->symbol, extent, extent, r);
            painter.end();
            const PictureCore core = CoreOf(image);
            pictures.push_back({style->symbol, r, style->pen, brush, core.bounds.topLeft() - QPoint(extent, extent),
                                image.copy(core.bounds), core.opaqueOrClear, {}, nullptr, 0, QSize()});
            Picture& made = pictures.back();
            if (core.opaqueOrClear)
                made.runs = OpaqueRuns(made.image);
            made.bits = made.image.constBits();
            made.stride = made.image.bytesPerLine();
            made.size = made.image.size();
            known = pictures.end() - 1;
        }
        found = {static_cast<int>(known - pictures.begin()), style, &brush, r};
    }
    const int stamp = found.index;
    const Picture* picture = &pictures[static_cast<std::size_t>(stamp)];
    // Dense points put runs of markers on one device point.
    if (picture->image.isNull() || (picture->stampsIdle && m_batch->lastStamp == stamp && m_batch->lastStampAt == c))
        return true;
    if (m_batch->bits && picture->stampsIdle) {
        // Its opaque pixels as they are, within the clipping.
        const QPoint origin = c + picture->offset + m_batch->shift;
        const QRect& clip = m_batch->clip;
        const auto source = [&](const MarkerPixelRun& run) {
            return reinterpret_cast<const quint32*>(picture->bits + run.row * picture->stride) + run.column;
        };
        const auto target = [&](int y, int x) {
            return reinterpret_cast<quint32*>(m_batch->bits + y * m_batch->stride) + x;
        };
        if (origin.x() >= clip.left() && origin.y() >= clip.top()
            && origin.x() + picture->size.width() <= clip.right() + 1
            && origin.y() + picture->size.height() <= clip.bottom() + 1) {
            // Wholly within: no run is cut.
            for (const MarkerPixelRun& run : picture->runs)
                CopyPixels(source(run), run.length, target(origin.y() + run.row, origin.x() + run.column));
        } else {
            for (const MarkerPixelRun& run : picture->runs) {
                const int y = origin.y() + run.row;
                const int from = origin.x() + run.column;
                const int first = std::max(from, clip.left());
                const int end = std::min(from + run.length, clip.right() + 1);
                if (y < clip.top() || y > clip.bottom() || first >= end)
                    continue;
                CopyPixels(source(run) + (first - from), end - first, target(y, first));
            }
        }
    } else {
        canvas.drawImage(c + picture->offset, picture->image);
    }
    m_batch->lastStamp = stamp;
    m_batch->lastStampAt = c;
    return true;
}

// --- Figures ------------------------------------------------------------------------

void MxDirectedGraphObject::Note(QPainter& canvas, const QString& kind, int element,
                                 const QList<QPoint>& points) const
{
    MxGraphCanvas* attached = MxGraphCanvas::Of(canvas);
    if (!attached || !attached->Records() || m_inShadow)
        return;
    DrawnPrimitive figure;
    figure.kind = kind;
    figure.element = element;
    figure.points = points;
    figure.penWidth = canvas.pen().style() == Qt::NoPen ? 0 : canvas.pen().width();
    figure.pen = canvas.pen().color();
    figure.penStyle = canvas.pen().style();
    if (canvas.brush().style() != Qt::NoBrush)
        figure.fill = canvas.brush().color();
    attached->Record(figure);
}

QSize MxDirectedGraphObject::MeasureText(QPainter& canvas, const QFont& font, const QString& text) const
{
    if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas))
        return attached->TextSize(font, text);
    const QFontMetrics metrics(font, canvas.device());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

int MxDirectedGraphObject::TextAscent(QPainter& canvas, const QFont& font) const
{
    if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas))
        return attached->Ascent(font);
    return QFontMetrics(font, canvas.device()).ascent();
}

void MxDirectedGraphObject::DrawBox(QPainter& canvas, int element, bool inverted, const QRectF& box)
{
    DrawBoxXY(canvas, element, inverted, box.left(), box.top(), box.right(), box.bottom());
}

void MxDirectedGraphObject::DrawBoxXY(QPainter& canvas, int element, bool inverted, double x1, double y1,
                                      double x2, double y2, bool outlined)
{
    if (!AllFinite({x1, y1, x2, y2}))
        return;
    if (const ElementStyle* style = BatchStyle(canvas, element); style && !style->shadow) {
        const QBrush& brush = inverted ? style->inverted : style->brush;
        if (m_batch->rectFills && (!outlined || style->pen.style() == Qt::NoPen)) {
            // Opposite corners of the box stay opposite after any quarter turn.
            QueueFill(brush, DevicePoint(x1, y1), DevicePoint(x2, y2));
            return;
        }
        FlushBatch();
        static const QPen noPen(Qt::NoPen);
        UseBatchStyle(outlined ? style->pen : noPen, brush);
        const QPoint corners[] = {DevicePoint(x1, y1), DevicePoint(x2, y1), DevicePoint(x2, y2), DevicePoint(x1, y2)};
        canvas.drawPolygon(corners, 4);
        return;
    }
    PauseBatch();
    LocalCanvasState state(canvas);
    WithShadow(canvas, element, [&] {
        ApplyElementStyle(canvas, element);
        InvertBrush(canvas, element, inverted);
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
    FillBetween(canvas, element, outer, inner);
    LocalCanvasState state(canvas);
    ApplyElementStyle(canvas, element);
    canvas.setBrush(Qt::NoBrush);
    const QPolygon innerPolygon = DeviceRect(inner);
    canvas.drawPolygon(innerPolygon);
    Note(canvas, QStringLiteral("frame"), element, QList<QPoint>(innerPolygon.begin(), innerPolygon.end()));
}

QPolygon MxDirectedGraphObject::DeviceRect(const QRectF& r) const
{
    QPolygon polygon;
    polygon << DevicePoint(r.left(), r.top()) << DevicePoint(r.right(), r.top()) << DevicePoint(r.right(), r.bottom())
            << DevicePoint(r.left(), r.bottom());
    return polygon;
}

void MxDirectedGraphObject::DrawSegment(QPainter& canvas, int element, QPointF p1, QPointF p2)
{
    if (!AllFinite({p1.x(), p1.y(), p2.x(), p2.y()}))
        return;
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
            if (xOfX)
                return QPoint(device(x, true), device(y, false));
            const int deviceX = device(y, false);
            return QPoint(deviceX, device(x, true));
        };
        for (int i = 0; i < count; ++i) {
            const QLineF& line = lines[i];
            if (AllFinite({line.x1(), line.y1(), line.x2(), line.y2()})) {
                const QPoint a = point(line.x1(), line.y1());
                QueueLine(*style, a, point(line.x2(), line.y2()));
            }
        }
        return;
    }
    PauseBatch();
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
    const bool caps = cap > 0;
    capFrom = capFrom && caps;
    capTo = capTo && caps;
    const ElementStyle* style = BatchStyle(canvas, element);
    if (!style || !style->repeatsIdle) {
        QLineF lines[3];
        int count = 0;
        auto line = [&](double a1, double v1, double a2, double v2) {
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
    whisker.from = fromFinite ? DeviceOf(from, !vertical) : 0;
    whisker.to = toFinite ? DeviceOf(to, !vertical) : 0;
    if (atFinite && fromFinite && toFinite) {
        whisker.parts |= DeviceWhisker::kStem;
        whisker.at = DeviceOf(at, vertical);
    }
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
    if (last.style == style && last.flushes == m_batch->flushes && last.whisker == whisker)
        return;
    last.style = style;
    last.whisker = whisker;
    QueueWhisker(*style, whisker);
    last.flushes = m_batch->flushes;
}

void MxDirectedGraphObject::DrawStyledLine(QPainter& canvas, int element, double width, int penStyle,
                                           TColor color, double x1, double y1, double x2, double y2)
{
    IGraphLayout* layout = m_layout;
    const TColor oldColor = layout->GetPenColor(element);
    const int oldStyle = layout->GetPenStyle(element);
    const int oldWidth = layout->GetLineWidth(element);
    LayoutRestore restore([=, this] {
        layout->SetPenColor(element, oldColor);
        layout->SetPenStyle(element, oldStyle);
        layout->SetLineWidth(element, oldWidth);
        ForgetBatchStyles();
    });
    layout->SetPenColor(element, color);
    layout->SetPenStyle(element, penStyle);
    layout->SetLineWidth(element, RoundInt(width));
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
    const QRect box = QRect(DevicePoint(corner1.x(), corner1.y()), DevicePoint(corner2.x(), corner2.y()))
                          .normalized();
    const QPointF centre(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
    // Qt counts angles counter-clockwise with y pointing up, in 1/16 degree.
    const auto angleOf = [&](QPointF p) {
        const QPointF q = TransformPoint(p.x(), p.y());
        return std::atan2(centre.y() - q.y(), q.x() - centre.x()) * 180.0 / std::numbers::pi;
    };
    const double from = angleOf(start);
    double span = angleOf(end) - from;
    while (span <= 0)
        span += 360.0;
    const QRectF rect(box.left(), box.top(), box.width(), box.height());
    canvas.drawArc(rect, RoundInt(from * 16), RoundInt(span * 16));
    Note(canvas, QStringLiteral("arc"), element, {box.topLeft(), box.bottomRight()});
}

void MxDirectedGraphObject::DrawMarker(QPainter& canvas, int element, bool inverted, bool useSize,
                                       double size, double x, double y)
{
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
    return useSize ? RoundInt(size) : static_cast<int>(std::ceil(m_layout->GetRadius(element) * m_scale));
}

void MxDirectedGraphObject::DrawMarkerFigure(QPainter& canvas, int element, bool inverted, bool useSize,
                                             double size, double x, double y)
{
    const int symbol = m_layout->GetSymbol(element);
    if (symbol < 0 || symbol > 9)
        return;
    const int r = MarkerRadius(element, useSize, size);
    const QPoint c = DevicePoint(x, y);
    ApplyElementStyle(canvas, element);
    InvertBrush(canvas, element, inverted);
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
    layout->SetRadius(element, m_scale > 0 ? RoundInt(size / m_scale) : 3);
    ForgetBatchStyles();
    DrawMarker(canvas, element, false, false, 0, point.x(), point.y());
}

// --- Text ------------------------------------------------------------------------------

int MxDirectedGraphObject::OutlineWidth(int element) const
{
    if (!m_layout || !HasPen(element))
        return 0;
    // The bars of a series ask for each bar: the batch knows the pen.
    if (m_batch && !m_inShadow && IsGraphElement(element)) {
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
    between.setFillRule(Qt::OddEvenFill);
    // A filled polygon takes the pixels from its left edge to the one
    // before its right edge; an aliased outline of width W on a line takes
    // W / 2 pixels (rounded down) before the line and the rest from it on.
    // The fill keeps inside the outer outline and off the inner one.
    const auto edges = [this](const QRectF& r, int before, int after) {
        const QRect device = DeviceRect(r).boundingRect();
        const int left = device.left() - before;
        const int top = device.top() - before;
        const int right = device.left() + device.width() - 1 + after;
        const int bottom = device.top() + device.height() - 1 + after;
        return QPolygon({QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(left, bottom)});
    };
    const QPolygon outerPolygon = edges(outer, -(outerPen - outerPen / 2), -(outerPen / 2));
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
    DrawText(canvas, element, -90, 0, false, vAlign, hAlign, true, text, x, y);
}

void MxDirectedGraphObject::DrawTextTable(QPainter& canvas, int element, double x, double y,
                                          const QStringList& texts, const QList<double>& widths,
                                          const QList<int>& aligns)
{
    double left = x;
    for (int i = 0; i < texts.size(); ++i) {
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
    const QSize extent = TextExtent(canvas, element, text);
    const double w = rotated ? extent.height() : extent.width();
    const double h = rotated ? extent.width() : extent.height();
    const double e = ScaledLineWidth(element);
    double left = x;
    double right = x;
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
    DrawBoxXY(canvas, element, false, left - e - m_scale, top - e, right + e + m_scale, bottom + e);
}

bool MxDirectedGraphObject::ScaledFont(int element, QFont& font, TColor& color) const
{
    const KIVFont* own = m_layout->GetFont(element);
    if (!own)
        return false;
    font = *own;
    // Charts are drawn crisp, texts as well as lines.
    font.setStyleStrategy(QFont::NoAntialias);
    color = own->Color();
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
    if (width(text) <= room)
        return text;
    const QString ellipsis(QChar(0x2026));
    while (!text.isEmpty() && width(text + ellipsis) > room)
        text.chop(1);
    text = text.trimmed();
    return text.isEmpty() ? QString() : text + ellipsis;
}

QString MxDirectedGraphObject::ShortenedText(QPainter& canvas, int element, const QString& text, double room) const
{
    return ShortenedToWidth(text, room, [&](const QString& t) { return double(TextWidth(canvas, element, t)); });
}

int MxDirectedGraphObject::WidestText(QPainter& canvas, int element, int count,
                                      const std::function<QString(int)>& text) const
{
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
    const QRect covered(p.x() - dx, p.y() - dy, w, h);
    if (MxGraphCanvas* attached = MxGraphCanvas::Of(canvas); attached && attached->Records()) {
        DrawnPrimitive figure;
        figure.kind = QStringLiteral("text");
        figure.element = element;
        figure.points = {p, covered.topLeft(), covered.bottomRight()};
        figure.text = text;
        figure.hAlign = align.horizontal;
        figure.vAlign = align.vertical;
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
        TextOutRotated(canvas, -textWidth / 2, -textHeight / 2, middle.x(), middle.y(), angle, text);
    } else {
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
    const int lineHeight0 = MeasureText(canvas, font, QString()).height();
    const int ascent = TextAscent(canvas, font);
    int width = 0;
    int total = 0;
    for (int i = 0; i < texts.size(); ++i) {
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
    canvas.setFont(font);
    canvas.setPen(ToQColor(color));
    int top = p.y();
    for (int i = 0; i < texts.size(); ++i) {
        const int lineHeight = heights.value(i, lineHeight0);
        int offset = 0;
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
