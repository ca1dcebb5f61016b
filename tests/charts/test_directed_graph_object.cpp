// The rotated drawing base: where logical points and alignments land, and
// what its figures put on a white 96-dpi image, pixel by pixel, with the
// test palette (text RGB(10, 20, 30), base RGB(240, 250, 255)).

#include <functional>
#include <random>
#include <stdexcept>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "charts/drawing/DirectedGraphObject.h"
#include "charts/base/GraphLayout.h"
#include "charts/drawing/TextWidthMemo.h"
#include "core/base/MissingValue.h"
#include "core/numerics/Round.h"
#include "tests/charts/LayoutOwnerFakes.h"

namespace {

QImage WhiteCanvas(int width = 200, int height = 200)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

QColor Pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

QColor Rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// Whether a pixel of this colour lies within Distance of (x, y).
bool ColorNear(const QImage& image, int x, int y, const QColor& color, int distance = 1)
{
    for (int dy = -distance; dy <= distance; ++dy) {
        for (int dx = -distance; dx <= distance; ++dx) {
            if (image.rect().contains(x + dx, y + dy) && Pixel(image, x + dx, y + dy) == color)
                return true;
        }
    }
    return false;
}

bool InkNear(const QImage& image, int x, int y, int distance)
{
    for (int dy = -distance; dy <= distance; ++dy) {
        for (int dx = -distance; dx <= distance; ++dx) {
            if (Pixel(image, x + dx, y + dy) != QColor(Qt::white))
                return true;
        }
    }
    return false;
}

// The smallest rectangle holding every pixel that is not white.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Pixel(image, x, y) != QColor(Qt::white))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QSet<QRgb> ColorsIn(const QImage& image, const QRect& rect)
{
    QSet<QRgb> colors;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            colors.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return colors;
}

}  // namespace

// A white canvas, a parent-less series layout and the test palette.
class DrawingBase : public testing::Test
{
protected:
    PinnedPalette palette;
    std::unique_ptr<MxGraphLayout> layout = MakeSeriesLayout();
    QImage image = WhiteCanvas();

    // What Figures draw on a white canvas, within a batch or one by one.
    QImage DrawFigures(bool batched, const std::function<void(MxDirectedGraphObject&, QPainter&)>& figures)
    {
        QImage canvas = WhiteCanvas();
        MxDirectedGraphObject object(1, 0, false, QPointF(0, 0), layout.get());
        QPainter painter(&canvas);
        if (batched)
            object.BeginBatch(painter);
        figures(object, painter);
        object.EndBatch();
        painter.end();
        return canvas;
    }
};

TEST(DirectedGraphObject, TransformPointTurnsAndFlips)
{
    const QPointF o(50, 150);
    struct Case
    {
        int direction;
        bool yUp;
        QPointF logical;
        QPointF canvas;
    };
    const Case cases[] = {
        {0, false, {1, 0}, {51, 150}}, {0, false, {0, 1}, {50, 151}},  // identity plus origin
        {0, true, {1, 0}, {51, 150}},  {0, true, {0, 1}, {50, 149}},
        {1, true, {1, 0}, {50, 149}},  {1, true, {0, 1}, {49, 150}},  // up; y to the left
        {1, false, {1, 0}, {50, 149}}, {1, false, {0, 1}, {51, 150}},
        {2, true, {1, 0}, {49, 150}},  {2, true, {0, 1}, {50, 151}},
        {2, false, {1, 0}, {49, 150}}, {2, false, {0, 1}, {50, 149}},
        {3, true, {1, 0}, {50, 151}},  {3, true, {0, 1}, {51, 150}},
        {3, false, {1, 0}, {50, 151}}, {3, false, {0, 1}, {49, 150}},
    };
    for (const Case& c : cases) {
        MxDirectedGraphObject object(1, c.direction, c.yUp, o, nullptr);
        EXPECT_EQ(object.TransformPoint(c.logical.x(), c.logical.y()), c.canvas)
            << "direction " << c.direction << " yUp " << c.yUp << " (" << c.logical.x() << ", "
            << c.logical.y() << ")";
    }
}

TEST(DirectedGraphObject, DevicePointIsTheTurnedPointRoundedHalvesToEven)
{
    // The device point is placed one coordinate at a time; it must be the
    // turned point, rounded, in every direction (a negative one counts
    // quarter turns the other way).
    struct Exposed : MxDirectedGraphObject
    {
        using MxDirectedGraphObject::DevicePoint;
        using MxDirectedGraphObject::MxDirectedGraphObject;
    };
    const QPointF logical[] = {{2.5, 0.5}, {-3.5, 7.25}, {0.5, -1.5}, {10.75, 4.5}};
    for (int direction : {0, 1, 2, 3, -1, 5})
        for (bool yUp : {false, true}) {
            Exposed object(1, direction, yUp, QPointF(100.5, 49.5), nullptr);
            // The same frame set afterwards.
            Exposed moved(1, direction + 1, !yUp, QPointF(-7, 3), nullptr);
            moved.SetDirection(direction);
            moved.SetYUp(yUp);
            moved.SetOrigin(QPointF(100.5, 49.5));
            for (const QPointF& p : logical) {
                const QPointF turned = object.TransformPoint(p.x(), p.y());
                EXPECT_EQ(object.DevicePoint(p.x(), p.y()), QPoint(RoundInt(turned.x()), RoundInt(turned.y())))
                    << "direction " << direction << " yUp " << yUp << " (" << p.x() << ", " << p.y() << ")";
                EXPECT_EQ(moved.DevicePoint(p.x(), p.y()), object.DevicePoint(p.x(), p.y()))
                    << "set afterwards: direction " << direction << " yUp " << yUp;
            }
        }
}

TEST(DirectedGraphObject, RotateAlignmentTurnsTheCodes)
{
    using namespace GraphAlign;
    struct Case
    {
        int direction;
        bool yUp;
        GraphAlignment in;
        GraphAlignment out;
    };
    const Case cases[] = {
        {0, false, {Left, Top}, {Left, Top}},   {0, true, {Left, Top}, {Left, Bottom}},
        {1, false, {Left, Top}, {Left, Bottom}}, {2, false, {Left, Top}, {Right, Bottom}},
        {3, false, {Left, Top}, {Right, Top}},  {1, false, {Right, Bottom}, {Right, Top}},
        {1, true, {Left, Top}, {Right, Bottom}}, {2, false, {Center, Center}, {Center, Center}},
        {1, false, {Center, Top}, {Left, Center}},
    };
    for (const Case& c : cases) {
        MxDirectedGraphObject object(1, c.direction, c.yUp, QPointF(), nullptr);
        EXPECT_EQ(object.RotateAlignment(c.in.horizontal, c.in.vertical), c.out)
            << "direction " << c.direction << " yUp " << c.yUp << " in " << c.in.horizontal << "/"
            << c.in.vertical;
    }
}

TEST_F(DrawingBase, MarkerIsRedFromTheLayoutsBgrColour)
{
    MxDirectedGraphObject object(4, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&image);
    object.DrawMarker(painter, kGeMarker, false, false, 0, 100, 100);
    painter.end();
    // $0000FF is red; a swapped colour boundary would show blue.
    EXPECT_EQ(Pixel(image, 100, 100), Rgb(255, 0, 0));
    // Radius ceiling(3 * 4) = 12, outlined with the text colour.
    EXPECT_TRUE(ColorNear(image, 88, 100, Rgb(10, 20, 30)));
    EXPECT_EQ(Pixel(image, 80, 100), Rgb(255, 255, 255));
}

TEST_F(DrawingBase, BoxTurnsAndFlipsWithTheFrame)
{
    const QColor orange = Rgb(255, 127, 0);
    const QColor white = Rgb(255, 255, 255);
    struct Case
    {
        int direction;
        bool yUp;
        bool inverted;
        QPoint inside;
        QColor fill;
        QPoint outside;
    };
    const Case cases[] = {
        {0, true, false, {70, 140}, orange, {70, 160}},
        {0, true, true, {70, 140}, Rgb(0, 128, 255), {70, 160}},
        {1, true, false, {40, 130}, orange, {70, 140}},
        {0, false, false, {70, 160}, orange, {70, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.yUp << " " << c.inverted);
        QImage canvas = WhiteCanvas();
        MxDirectedGraphObject object(1, c.direction, c.yUp, QPointF(50, 150), layout.get());
        QPainter painter(&canvas);
        object.DrawBoxXY(painter, kGeBar, c.inverted, 0, 0, 40, 20);
        painter.end();
        EXPECT_EQ(Pixel(canvas, c.inside.x(), c.inside.y()), c.fill);
        EXPECT_EQ(Pixel(canvas, c.outside.x(), c.outside.y()), white);
    }
}

TEST_F(DrawingBase, ShadowIsDrawnFirstMovedRightAndUp)
{
    layout->SetShadow(kGeBar, true);
    MxDirectedGraphObject object(1, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&image);
    object.DrawBoxXY(painter, kGeBar, false, 20, 40, 60, 80);
    painter.end();
    // The shadow corners: 20 + 2.5 -> 22, 60 + 2.5 -> 62, 40 - 2.5 -> 38,
    // 80 - 2.5 -> 78 (halves to even).
    const QColor grey = Rgb(128, 128, 128);
    EXPECT_EQ(Pixel(image, 61, 60), grey);
    EXPECT_EQ(Pixel(image, 40, 39), grey);
    EXPECT_EQ(Pixel(image, 62, 60), grey);
    EXPECT_EQ(Pixel(image, 40, 60), Rgb(255, 127, 0));
    EXPECT_EQ(Pixel(image, 64, 60), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(image, 40, 36), Rgb(255, 255, 255));
    EXPECT_FALSE(object.InShadow());
}

TEST_F(DrawingBase, BatchedMarkersFollowTheLayoutWithinTheBatch)
{
    // One radius throughout: only the symbol tells the markers apart, and
    // the batch must not keep drawing the picture of the one before.
    layout->SetSymbol(kGeMarker, 0);
    layout->SetRadius(kGeMarker, 4);
    const auto figures = [](MxDirectedGraphObject& object, QPainter& painter) {
        object.DrawMarker(painter, kGeMarker, false, false, 0, 20, 20);
        object.DrawSymbol(painter, kGeMarker, QPointF(40, 20), 4, 3);
        object.DrawMarker(painter, kGeMarker, false, false, 0, 60, 20);
    };
    const QImage oneByOne = DrawFigures(false, figures);
    EXPECT_GT(ColorsIn(oneByOne, QRect(36, 16, 9, 9)).size(), 1);  // the square is there
    EXPECT_TRUE(DrawFigures(true, figures) == oneByOne);
}

TEST_F(DrawingBase, AWhiskerRepeatedAfterAnotherFigureIsDrawnAgainOverIt)
{
    // Within a batch a whisker that repeats the one before is left out
    // only while nothing was drawn between: here a box fills over the first
    // one, or a line of another colour crosses it, and the second must come
    // back on top.
    layout->SetPenColor(kGeStdErrorBox, MakeRGB(200, 0, 0));
    layout->SetPenStyle(kGeStdErrorBox, 0);
    layout->SetLineWidth(kGeStdErrorBox, 1);
    layout->SetFillColor(kGeBar, MakeRGB(0, 0, 200));
    layout->SetFillStyle(kGeBar, 0);
    layout->SetPenColor(kGeMarkerLine, MakeRGB(0, 0, 200));
    layout->SetPenStyle(kGeMarkerLine, 0);
    layout->SetLineWidth(kGeMarkerLine, 1);
    const std::function<void(MxDirectedGraphObject&, QPainter&)> between[] = {
        [](MxDirectedGraphObject& object, QPainter& painter) {
            object.DrawBoxXY(painter, kGeBar, false, 30, 30, 70, 90, false);
        },
        [](MxDirectedGraphObject& object, QPainter& painter) {
            object.DrawLine(painter, kGeMarkerLine, 40, 60, 60, 60);
            object.DrawLine(painter, kGeMarkerLine, 40, 40, 60, 80);
        },
    };
    for (const auto& figure : between) {
        const auto figures = [&](MxDirectedGraphObject& object, QPainter& painter) {
            object.DrawWhiskerLines(painter, kGeStdErrorBox, 50, 40, 80, 5, true, true, true);
            figure(object, painter);
            object.DrawWhiskerLines(painter, kGeStdErrorBox, 50, 40, 80, 5, true, true, true);
            object.DrawWhiskerLines(painter, kGeStdErrorBox, 50, 40, 80, 5, true, true, true);
        };
        const QImage oneByOne = DrawFigures(false, figures);
        for (const QPoint p : {QPoint(50, 60), QPoint(46, 40), QPoint(54, 80)})
            EXPECT_EQ(Pixel(oneByOne, p.x(), p.y()), Rgb(200, 0, 0)) << p.x() << "," << p.y();
        EXPECT_EQ(Pixel(oneByOne, 44, 60), Rgb(0, 0, 200));
        EXPECT_TRUE(DrawFigures(true, figures) == oneByOne);
    }
}

TEST_F(DrawingBase, WhiskersOfManyColoursTakingTurnsDrawAsOneByOne)
{
    // Within a batch whisker lines of other colours than the first wait
    // and are put down from the last to the first, each pixel once, row by
    // row: twelve colours in turn, more than wait together (the batch puts
    // down what waits on its way), standing and lying, crossing each other
    // and reaching beyond the canvas on every side, over words of 64 rows
    // and blocks of 64 columns, running up and down, of no length, and
    // with one end missing (a cross bar alone).  Those that wait anew
    // after the batch put down what waited lie beyond what waited before.
    const int elements[] = {kGeBar,        kGeBarInterpolated,       kGeStdErrorBox,      kGeMarker,
                            kGeSelectedData, kGeDataExcludedFromTrend, kGeMarkerOutlier,    kGeConfidenceBand,
                            kGeTrendLine,  kGeMarkerLine,            kGeConfidenceLimits, kGeStandardDevLimits};
    for (int k = 0; k < 12; ++k) {
        layout->SetPenColor(elements[k], MakeRGB(20 * k, 255 - 20 * k, 60 + 15 * k));
        layout->SetPenStyle(elements[k], 0);
        layout->SetLineWidth(elements[k], 1);
        layout->SetShadow(elements[k], false);
    }
    const std::function<void(MxDirectedGraphObject&, QPainter&)> figures[] = {
        [&](MxDirectedGraphObject& object, QPainter& painter) {
            std::mt19937 random(73);
            for (int i = 0; i < 600; ++i) {
                const int element = elements[(i / 3 + static_cast<int>(random() % 2)) % 12];
                // From left to right, as the points of a series.
                const double at = i * 216 / 600 + static_cast<double>(random() % 16) - 12;
                double from = static_cast<double>(random() % 260) - 30;
                double to = from + static_cast<double>(random() % 120) * (random() % 2 != 0 ? 1 : -1);
                if (i % 37 == 0)
                    (i % 2 != 0 ? from : to) = kNaN;
                object.DrawWhiskerLines(painter, element, at, from, to, 1 + random() % 6, random() % 4 != 0,
                                        random() % 4 != 0, random() % 5 != 0);
            }
        },
        // The whisker of a colour too many lies far from those that waited.
        [&](MxDirectedGraphObject& object, QPainter& painter) {
            for (int k = 0; k < 9; ++k)
                object.DrawWhiskerLines(painter, elements[k], 10 + k, 10, 30, 2, true, true, true);
            for (int k = 9; k < 12; ++k)
                object.DrawWhiskerLines(painter, elements[k], 141 + k, 150 - k, 190 - k, 3, true, true, true);
        },
    };
    for (const auto& figure : figures) {
        const QImage oneByOne = DrawFigures(false, figure);
        const QImage batched = DrawFigures(true, figure);
        EXPECT_TRUE(batched == oneByOne);
        // Every colour shows, and the white between.
        EXPECT_EQ(ColorsIn(batched, batched.rect()).size(), 13);
    }
}

TEST_F(DrawingBase, SquareMarkerCoversTwiceItsRadius)
{
    layout->SetSymbol(kGeMarker, 3);
    MxDirectedGraphObject object(2, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&image);
    object.DrawMarker(painter, kGeMarker, false, false, 0, 100, 100);
    painter.end();
    // Radius ceiling(3 * 2) = 6: the square (94, 94)-(106, 106).
    const QRect ink = InkBox(image);
    EXPECT_NEAR(ink.left(), 94, 1);
    EXPECT_NEAR(ink.top(), 94, 1);
    EXPECT_NEAR(ink.right(), 106, 1);
    EXPECT_NEAR(ink.bottom(), 106, 1);
    EXPECT_GT(ink.left(), 92);
    EXPECT_LT(ink.right(), 108);
}

TEST_F(DrawingBase, EverySymbolDrawsAroundItsCentre)
{
    for (int symbol = 0; symbol <= 9; ++symbol) {
        SCOPED_TRACE(symbol);
        QImage canvas = WhiteCanvas();
        layout->SetSymbol(kGeMarker, symbol);
        MxDirectedGraphObject object(2, 0, false, QPointF(0, 0), layout.get());
        QPainter painter(&canvas);
        object.DrawMarker(painter, kGeMarker, false, false, 0, 100, 100);
        painter.end();
        const QRect ink = InkBox(canvas);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 92);
        EXPECT_LE(ink.right(), 108);
        EXPECT_GE(ink.top(), 92);
        EXPECT_LE(ink.bottom(), 108);
    }
    // A symbol out of the table (from a hand-edited file) draws nothing.
    QImage canvas = WhiteCanvas();
    layout->SetSymbol(kGeMarker, 12);
    MxDirectedGraphObject object(2, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&canvas);
    object.DrawMarker(painter, kGeMarker, false, false, 0, 100, 100);
    painter.end();
    EXPECT_TRUE(InkBox(canvas).isEmpty());
}

TEST_F(DrawingBase, PatternsAndDottedPensLeaveTheBackground)
{
    MxDirectedGraphObject object(1, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&image);
    // Region excluded from trend: no pen, dense-6 red fill.
    object.DrawBoxXY(painter, kGeRegionExcludedFromTrend, false, 20, 20, 80, 80);
    // Major grid: a dotted silver line (the grid belongs to an axis).
    auto axis = MxGraphLayout::Create(nullptr, nullptr, kGeChartArea, GraphLayoutElements::kChartAxis);
    object.SetLayout(axis.get());
    object.DrawLine(painter, kGeMajorGrid, 20, 150, 60, 150);
    painter.end();
    const QSet<QRgb> box = ColorsIn(image, QRect(30, 30, 40, 40));
    EXPECT_TRUE(box.contains(0xFF0000));
    EXPECT_TRUE(box.contains(0xFFFFFF));
    EXPECT_FALSE(ColorsIn(image, QRect(18, 18, 65, 65)).contains(0x0A141E));
    const QSet<QRgb> line = ColorsIn(image, QRect(20, 150, 41, 1));
    EXPECT_TRUE(line.contains(0xC0C0C0));
    EXPECT_TRUE(line.contains(0xFFFFFF));
}

TEST_F(DrawingBase, ArcRunsCounterClockwise)
{
    MxDirectedGraphObject object(1, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&image);
    object.DrawArc(painter, kGeTrendLine, {20, 20}, {120, 120}, {120, 70}, {70, 20});
    painter.end();
    EXPECT_TRUE(InkNear(image, 105, 35, 3));
    EXPECT_FALSE(InkNear(image, 105, 105, 3));
    EXPECT_FALSE(InkNear(image, 35, 105, 3));
}

TEST_F(DrawingBase, TextStaysInItsAlignedExtent)
{
    layout->SetFont(kGeTitle, KIVFont(QFont(QStringLiteral("DejaVu Sans"), 12), MakeRGB(10, 20, 30)));
    MxDirectedGraphObject object(1, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&image);
    const QString text = QStringLiteral("Catch 2007");
    const QSize extent = object.TextExtent(painter, kGeTitle, text);
    EXPECT_EQ(object.TextExtent(painter, kGeBar, text), QSize(0, 0));
    object.DrawText(painter, kGeTitle, 0, clWindow, false, GraphAlign::Top, GraphAlign::Right, false, text, 100,
                    100);
    painter.end();
    ASSERT_GT(extent.width(), 40);
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 100 - extent.width());
    EXPECT_LE(ink.right(), 100);
    EXPECT_GE(ink.top(), 100);
    EXPECT_LE(ink.bottom(), 100 + extent.height());
    // Written in the font's colour, crisp: no pixel blends it with the
    // background.
    EXPECT_EQ(ColorsIn(image, ink), (QSet<QRgb>{0x0A141E, 0xFFFFFF}));
}

TEST_F(DrawingBase, VerticalTextFillsItsTurnedExtent)
{
    layout->SetFont(kGeAxisLabel, KIVFont(QFont(QStringLiteral("DejaVu Sans"), 12), MakeRGB(10, 20, 30)));
    MxDirectedGraphObject object(1, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&image);
    const QString text = QStringLiteral("Length (cm)");
    const QSize extent = object.TextExtent(painter, kGeAxisLabel, text);
    object.DrawText(painter, kGeAxisLabel, -90, clWindow, false, GraphAlign::Center, GraphAlign::Left, true,
                    text, 50, 100);
    painter.end();
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_GE(ink.left(), 50 - 1);
    EXPECT_LE(ink.right(), 50 + extent.height());
    EXPECT_GE(ink.top(), 100 - extent.width() / 2 - 1);
    EXPECT_LE(ink.bottom(), 100 + extent.width() / 2 + 1);
    EXPECT_EQ(ColorsIn(image, ink), (QSet<QRgb>{0x0A141E, 0xFFFFFF}));
}

namespace {

// A layout whose fill colour cannot be read.
class BrokenLayout : public MxGraphLayout
{
public:
    BrokenLayout() : MxGraphLayout(nullptr, nullptr, kGePlotArea, GraphLayoutElements::kMetaSeries) {}
    bool broken = false;
    TColor GetFillColor(int element) const override
    {
        if (broken)
            throw std::runtime_error("no colour");
        return MxGraphLayout::GetFillColor(element);
    }
};

struct PainterState
{
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;
    bool operator==(const PainterState&) const = default;
};

PainterState StateOf(const QPainter& painter)
{
    return {painter.pen(), painter.brush(), painter.font(), painter.transform()};
}

}  // namespace

TEST_F(DrawingBase, EveryPrimitiveLeavesThePainterAsItWas)
{
    BrokenLayout broken;
    broken.SetShadow(kGeMarker, true);
    MxDirectedGraphObject object(1.5, 1, true, QPointF(100, 100), &broken);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::green, 3, Qt::DashLine));
    painter.setBrush(QBrush(Qt::cyan, Qt::CrossPattern));
    painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 7));
    painter.translate(3, 4);
    const PainterState before = StateOf(painter);
    const std::function<void()> primitives[] = {
        [&] { object.DrawBoxXY(painter, kGeBar, true, 0, 0, 10, 10); },
        [&] { object.DrawPolygon(painter, kGeBar, false, {{0, 0}, {10, 0}, {5, 5}}); },
        [&] { object.DrawFrame(painter, kGePlotArea, QRectF(0, 0, 50, 50), QRectF(10, 10, 30, 30)); },
        [&] { object.DrawLine(painter, kGeTrendLine, 0, 0, 30, 30); },
        [&] { object.DrawStyledLine(painter, kGeTrendLine, 3, 1, 0x00FF00, 0, 0, 30, 30); },
        [&] { object.DrawArc(painter, kGeTrendLine, {0, 0}, {20, 20}, {20, 10}, {10, 0}); },
        [&] { object.DrawMarker(painter, kGeMarker, false, true, 4, 5, 5); },
        [&] { object.DrawSymbol(painter, kGeMarker, {5, 5}, 9, 7); },
        [&] { object.DrawText(painter, kGeTrendLegend, 0, 0xFFFFFF, true, 3, 0, false, "Trend", 0, 0); },
        [&] { object.DrawText(painter, kGeTrendLegend, -90, 0xFFFFFF, true, 3, 0, true, "Trend", 0, 0); },
        [&] { object.DrawTextLines(painter, kGeTrendLegend, true, {"a", "b"}, {20, 20}, {0, 2}, 0, 0); },
    };
    for (std::size_t i = 0; i < std::size(primitives); ++i) {
        primitives[i]();
        EXPECT_TRUE(StateOf(painter) == before) << "primitive " << i;
    }
    // A layout that raises half way: the painter and the marker's symbol and
    // radius are back, and no shadow is left switched on.
    broken.broken = true;
    EXPECT_THROW(object.DrawSymbol(painter, kGeMarker, {5, 5}, 9, 7), std::runtime_error);
    EXPECT_TRUE(StateOf(painter) == before);
    EXPECT_FALSE(object.InShadow());
    EXPECT_EQ(broken.GetSymbol(kGeMarker), 0);
    EXPECT_EQ(broken.GetRadius(kGeMarker), 3);
    EXPECT_EQ(broken.GetPenColor(kGeTrendLine), -7);
    EXPECT_EQ(broken.GetLineWidth(kGeTrendLine), 1);
    painter.end();
}

TEST_F(DrawingBase, SymbolRadiusComesFromTheSizeAndScale)
{
    // Size 9 at Scale 1.5: radius Round(6) = 6, drawn as ceiling(6 * 1.5) = 9.
    layout->SetPenStyle(kGeMarker, kPenStyleNone);
    MxDirectedGraphObject object(1.5, 0, false, QPointF(0, 0), layout.get());
    QPainter painter(&image);
    object.DrawSymbol(painter, kGeMarker, {100, 100}, 9, 3);
    painter.end();
    const QRect ink = InkBox(image);
    EXPECT_NEAR(ink.width(), 18, 1);
    EXPECT_EQ(layout->GetSymbol(kGeMarker), 0);
    EXPECT_EQ(layout->GetRadius(kGeMarker), 3);
}

// Category labels are measured through widths kept across drawings: each
// must still be what the font's metrics give on that device, whenever the
// text, the font or the resolution differs from one measured before, and
// after the kept widths were all forgotten.
TEST(TextWidthMemo, GivesTheMetricsWidthOfEachFontResolutionAndText)
{
    const auto image = [](int dotsPerMeter) {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    };
    const QImage dpi96 = image(3780);
    const QImage dpi192 = image(7560);
    QFont small(QStringLiteral("Sans"));
    small.setPointSize(10);
    QFont large = small;
    large.setPointSize(20);
    QFont bold = small;
    bold.setBold(true);
    const struct
    {
        const QFont& font;
        const QImage& device;
        QString text;
    } cases[] = {
        {small, dpi96, "8"},     {small, dpi96, "8888"}, {large, dpi96, "8"}, {small, dpi192, "8"},
        {bold, dpi96, "8888"},   {small, dpi96, "8"},    {large, dpi96, "8888"},
    };
    for (const auto& c : cases) {
        TextWidthMemo memo(c.font, &c.device);
        EXPECT_EQ(memo.Width(c.text), QFontMetrics(c.font, &c.device).horizontalAdvance(c.text))
            << c.text.toStdString() << " " << c.font.pointSize() << " pt " << c.device.logicalDpiY() << " dpi";
    }
    // The widths seen above differ, or the cases would show nothing.
    TextWidthMemo smallWidths(small, &dpi96);
    TextWidthMemo largeWidths(large, &dpi96);
    ASSERT_LT(smallWidths.Width("8"), smallWidths.Width("8888"));
    ASSERT_LT(smallWidths.Width("8"), largeWidths.Width("8"));
    ASSERT_LT(smallWidths.Width("8"), TextWidthMemo(small, &dpi192).Width("8"));

    // More texts than are kept, twice over: a memo made before a forgetting
    // measures its own font, not whichever font took its place in the
    // shared list.
    TextWidthMemo filler(bold, &dpi192);
    const auto overflow = [&filler](int first) {
        for (int i = 0; i <= TextWidthMemo::kMaxWidths; ++i)
            filler.Width(QString::number(first + i));
    };
    overflow(0);  // all forgotten
    TextWidthMemo smallAfter(small, &dpi96);
    smallAfter.Width("1");
    overflow(1000000);  // all forgotten again
    TextWidthMemo largeAfter(large, &dpi96);
    largeAfter.Width("88");  // may take the small font's former place
    EXPECT_EQ(smallAfter.Width("88"), QFontMetrics(small, &dpi96).horizontalAdvance("88"));
    EXPECT_EQ(smallWidths.Width("88"), QFontMetrics(small, &dpi96).horizontalAdvance("88"));
}
