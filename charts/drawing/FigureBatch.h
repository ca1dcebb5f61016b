#pragma once

// The batch of figures of the drawing base: what it keeps of each
// element's style, the lines, fills and marker pictures that wait, and the
// pixels it puts down straight into an image (MxDirectedGraphObject's
// BeginBatch tells when figures are batched).  Only the drawing base and
// its batch include this header.
#include <array>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QLine>
#include <QPainter>

#include "charts/base/IGraphLayout.h"
#include "charts/drawing/DirectedGraphObject.h"

// Pixels Column .. Column + Length - 1 of a marker picture's row.
struct MarkerPixelRun
{
    int row;
    int column;
    int length;
};

// Whether the element has a fill colour and style of its own.
bool HasElementFill(int element);

// Symbol (0..9) of radius R at (Cx, Cy) in the painter's pen and brush
// (DrawMarker tells the symbols).
void PaintMarker(QPainter& canvas, int symbol, int cx, int cy, int r);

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

// Inline: every figure of a batch asks for its style.
inline const MxDirectedGraphObject::ElementStyle* MxDirectedGraphObject::BatchStyle(QPainter& canvas, int element)
{
    if (!m_batch || &canvas != &m_batch->canvas || m_inShadow || !m_layout || !IsGraphElement(element))
        return nullptr;
    ElementStyle& style = m_batch->styles[static_cast<std::size_t>(element)];
    if (!style.known)
        LookUpBatchStyle(style, element);
    return &style;
}
