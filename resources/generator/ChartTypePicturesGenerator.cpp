// Paints the pictures of the analysis chart types that the chart type page
// shows beside its type combo: catvar, catvar2, catcatvar, varvar, varvar2
// and catvarvar, each 121 x 69 pixels: a small schematic chart of the type
// (bars over categories, points over values, a second Y axis on the right,
// bubbles in rows for the multiple-Y types).
//
//   make_chart_type_pictures <folder>
//
// The pictures it writes are committed in resources/named.
#include <cstdio>
#include <functional>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

const int kWidth = 121;
const int kHeight = 69;
// The edges are left 16, right 106, top 6 and bottom 56. Axes and ticks are drawn in the margin
// outside them, so the data marks keep clear of the axis lines.
const QRectF kPlot(16, 6, 90, 50);  // inside the axes

const QColor kPaper(255, 255, 255);
const QColor kAxis(90, 90, 90);
const QColor kFirst(30, 90, 200);
const QColor kSecond(220, 80, 40);

// Turns chart fractions into pixels: 0 to 1 runs rightwards in x and upwards in y, so y is
// subtracted from the bottom edge. At(0.5, 0.5) gives (61, 31).
QPointF At(double x, double y)
{
    return QPointF(kPlot.left() + x * kPlot.width(), kPlot.bottom() - y * kPlot.height());
}

// A yCategories of 0 means a value axis on the left with 4 ticks; a positive number gives one tick
// per category row. The axis lines stand 4 pixels outside the plot, at x 12 and 110 and at y 60.
void PaintAxes(QPainter& p, bool rightAxis, int yCategories)
{
    p.setPen(QPen(kAxis, 1));
    const double left = kPlot.left() - 4;
    const double right = kPlot.right() + 4;
    const double bottom = kPlot.bottom() + 4;
    p.drawLine(QPointF(left, kPlot.top() - 3), QPointF(left, bottom));
    p.drawLine(QPointF(left, bottom), QPointF(right, bottom));
    if (rightAxis) {
        p.setPen(QPen(kSecond.darker(120), 1));
        p.drawLine(QPointF(right, kPlot.top() - 3), QPointF(right, bottom));
        for (int i = 1; i <= 3; ++i) {
            // Dividing by 3.5 leaves the third tick half a step below the plot's top: the ticks
            // fall near y 44.6, 29.1 and 13.7.
            const double y = bottom - i * (bottom - kPlot.top()) / 3.5;
            p.drawLine(QPointF(right, y), QPointF(right + 2, y));
        }
        // Back to the axis colour, or the left ticks would take the colour of the right axis.
        p.setPen(QPen(kAxis, 1));
    }
    // Ticks on the left: values, or the category rows of a multiple-Y chart.
    const int ticks = yCategories > 0 ? yCategories : 4;
    for (int i = 1; i <= ticks; ++i) {
        // Category ticks sit in the middle of their rows, where PaintBubbles also centres its
        // bubbles: with 3 rows, y is about 47.7, 31 and 14.3. Value ticks are 12 pixels apart,
        // from 48 up to 12.
        const double y = yCategories > 0 ? kPlot.bottom() - (i - 0.5) * kPlot.height() / yCategories
                                         : bottom - i * (bottom - kPlot.top()) / 4.5;
        p.drawLine(QPointF(left - 2, y), QPointF(left, y));
    }
}

void PaintBars(QPainter& p, const double* heights, int count)
{
    p.setPen(QPen(kFirst.darker(130), 1));
    p.setBrush(kFirst);
    const double slot = 1.0 / count;
    for (int i = 0; i < count; ++i) {
        // A bar fills the middle 60% of its slot. With 5 bars the first runs from 0.04 to 0.16,
        // which is x 19.6 to 30.4.
        const QPointF top = At(i * slot + slot * 0.2, heights[i]);
        const QPointF base = At(i * slot + slot * 0.8, 0);
        p.drawRect(QRectF(top, base));
    }
    // The category ticks under the bars.
    p.setPen(QPen(kAxis, 1));
    // One tick more than there are bars, since the ticks mark the slot borders.
    for (int i = 0; i <= count; ++i) {
        const double x = kPlot.left() + i * slot * kPlot.width();
        p.drawLine(QPointF(x, kPlot.bottom() + 4), QPointF(x, kPlot.bottom() + 6));
    }
}

void PaintLine(QPainter& p, const double* heights, int count, const QColor& color)
{
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    const double slot = 1.0 / count;
    QPointF previous;
    for (int i = 0; i < count; ++i) {
        // These are the slot centres of PaintBars, so with equal counts each dot stands over the
        // middle of its bar.
        const QPointF point = At((i + 0.5) * slot, heights[i]);
        if (i > 0)
            p.drawLine(previous, point);
        previous = point;
    }
    for (int i = 0; i < count; ++i)
        p.drawEllipse(At((i + 0.5) * slot, heights[i]), 2, 2);
}

// The pointer carries no length, so count must not exceed the number of pairs behind it.
void PaintPoints(QPainter& p, const double (*points)[2], int count, const QColor& color)
{
    p.setPen(QPen(color.darker(130), 1));
    p.setBrush(color);
    for (int i = 0; i < count; ++i)
        p.drawEllipse(At(points[i][0], points[i][1]), 2.2, 2.2);
}

// Bubbles in rows, one row per Y category, sized by the value.
void PaintBubbles(QPainter& p, const double (*bubbles)[3], int count, int rows)
{
    p.setPen(QPen(kFirst.darker(130), 1));
    p.setBrush(QColor(kFirst.red(), kFirst.green(), kFirst.blue(), 170));
    for (int i = 0; i < count; ++i) {
        // Row 0 is the lowest, and the 0.5 moves the bubble to the middle of its row. The third
        // value is a radius in pixels, not a fraction of the plot.
        const double y = (bubbles[i][1] + 0.5) / rows;
        p.drawEllipse(At(bubbles[i][0], y), bubbles[i][2], bubbles[i][2]);
    }
}

void CatVar(QPainter& p)
{
    PaintAxes(p, false, 0);
    const double heights[] = {0.45, 0.8, 0.6, 0.3, 0.7};
    PaintBars(p, heights, 5);
}

void CatVar2(QPainter& p)
{
    PaintAxes(p, true, 0);
    const double heights[] = {0.45, 0.8, 0.6, 0.3, 0.7};
    PaintBars(p, heights, 5);
    const double second[] = {0.9, 0.65, 0.5, 0.55, 0.25};
    // Painted after the bars so that the line stays visible across them.
    PaintLine(p, second, 5, kSecond);
}

void CatCatVar(QPainter& p)
{
    PaintAxes(p, false, 3);
    // x takes just five evenly spaced values, because X is a category here as well. The row
    // numbers must stay below the 3 passed to PaintAxes and PaintBubbles.
    const double bubbles[][3] = {{0.1, 0, 3}, {0.3, 0, 5}, {0.5, 0, 2.5}, {0.7, 0, 4}, {0.9, 0, 2},
                                 {0.1, 1, 5}, {0.3, 1, 2.5}, {0.5, 1, 6}, {0.7, 1, 3}, {0.9, 1, 4},
                                 {0.1, 2, 2}, {0.3, 2, 4}, {0.5, 2, 3}, {0.7, 2, 5.5}, {0.9, 2, 3}};
    PaintBubbles(p, bubbles, 15, 3);
}

void VarVar(QPainter& p)
{
    PaintAxes(p, false, 0);
    const double points[][2] = {{0.05, 0.12}, {0.15, 0.2},  {0.22, 0.3},  {0.35, 0.33}, {0.42, 0.5},
                                {0.55, 0.52}, {0.63, 0.68}, {0.74, 0.7},  {0.85, 0.86}, {0.95, 0.9}};
    PaintPoints(p, points, 10, kFirst);
}

void VarVar2(QPainter& p)
{
    PaintAxes(p, true, 0);
    const double first[][2] = {{0.05, 0.12}, {0.2, 0.25}, {0.35, 0.33}, {0.5, 0.5},
                               {0.65, 0.6},  {0.8, 0.78}, {0.95, 0.9}};
    PaintPoints(p, first, 7, kFirst);
    const double second[][2] = {{0.1, 0.85}, {0.25, 0.75}, {0.4, 0.7}, {0.55, 0.5},
                                {0.7, 0.42}, {0.85, 0.3},  {0.97, 0.2}};
    PaintPoints(p, second, 7, kSecond);
}

void CatVarVar(QPainter& p)
{
    PaintAxes(p, false, 3);
    // Unlike in CatCatVar the x positions are uneven, as X is a value axis here.
    const double bubbles[][3] = {{0.08, 0, 2.5}, {0.27, 0, 4},  {0.61, 0, 3},   {0.88, 0, 5},
                                 {0.15, 1, 5},   {0.44, 1, 2},  {0.52, 1, 4.5}, {0.8, 1, 3},
                                 {0.05, 2, 3.5}, {0.33, 2, 6},  {0.7, 2, 2.5},  {0.93, 2, 4}};
    PaintBubbles(p, bubbles, 12, 3);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_chart_type_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::pair<const char*, std::function<void(QPainter&)>> pictures[] = {
        {"catvar", CatVar}, {"catvar2", CatVar2}, {"catcatvar", CatCatVar},
        {"varvar", VarVar}, {"varvar2", VarVar2}, {"catvarvar", CatVarVar},
    };
    for (const auto& [name, paint] : pictures) {
        // A new QImage holds undefined pixels, so it has to be filled before anything is painted.
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(kPaper);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        // The painter must finish with the image before the image is saved and destroyed.
        p.end();
        const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
        // Saving does not create the folder. The first failure ends the run, and pictures already
        // written stay.
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
