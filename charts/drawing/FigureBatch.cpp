// The batch of figures of the drawing base: lines and fills that wait
// for one call to the painter, markers stamped from pictures drawn once,
// and opaque lines and fills put down straight into an image's pixels.
#include "charts/drawing/FigureBatch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include <QPaintEngine>
#include <QRegion>
#include <QTransform>

#include "charts/drawing/GraphCanvas.h"
#include "core/numerics/Round.h"

namespace {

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


void MxDirectedGraphObject::LookUpBatchStyle(ElementStyle& style, int element)
{
    style.pen = m_batch->pen;
    style.brush = m_batch->brush;
    StyleOf(element, style.pen, style.brush);
    style.inverted = style.brush;
    if (HasElementFill(element) && style.brush.style() != Qt::NoBrush)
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
