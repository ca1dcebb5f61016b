// Paints the pictures of the trend types that the trend page shows beside
// its type list: LINEAR, LOGARITHMIC, POWER, EXPONENTIAL, POLYNOMIAL,
// SPLINE, LOGISTIC, STDNORMAL, SKEWEDNORMAL and RUNNINGAVERAGE, each
// 121 x 69 pixels: a few observations and the curve of the type through
// them.
//
//   make_trend_pictures <folder>
//
// The pictures it writes are committed in resources/named.
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Each picture is one table entry: a function over x from 0 to 1, a list of offsets and a flag for
// steps. main makes a fresh image and painter per entry and saves it under the entry's name; Paint
// turns the entry into axes, curve and points. Everything but the axes passes through the same
// unit-to-pixel scaling, so a new entry needs only a curve that stays in about 0 to 1.
const int kWidth = 121;
const int kHeight = 69;
const QRectF kPlot(14, 6, 101, 53);  // the curve's box inside the axes

const QColor kPaper(255, 255, 255);
const QColor kAxis(90, 90, 90);
const QColor kCurve(30, 90, 200);
const QColor kPoint(220, 80, 40);

// A curve on x in [0, 1] with y in about [0, 1].
using Curve = std::function<double(double)>;

// The table in Pictures() fills these fields by position, so their order matters; an entry that
// leaves out the last one gets a smooth curve.
struct Picture
{
    const char* name;
    Curve curve;
    // Offsets of the observations from the curve, one per point.
    std::vector<double> scatter;
    bool stepped = false;  // a running average: a line of steps
};

// Flips y, since pixels count downwards: (0, 0) lands at (14, 59), the box's lower left corner,
// and (1, 1) at (115, 6), its upper right.
QPointF ToPlot(double x, double y)
{
    return QPointF(kPlot.left() + x * kPlot.width(), kPlot.bottom() - y * kPlot.height());
}

void PaintAxes(QPainter& p)
{
    p.setPen(QPen(kAxis, 1));
    const double left = kPlot.left() - 5;
    const double bottom = kPlot.bottom() + 4;
    p.drawLine(QPointF(left, kPlot.top() - 3), QPointF(left, bottom));
    p.drawLine(QPointF(left, bottom), QPointF(kPlot.right() + 3, bottom));
    for (int i = 1; i <= 4; ++i) {
        // Dividing by 4.5 leaves half an interval free after the fourth tick: the axis runs from 9
        // to 118, so ticks stand about 24.2 pixels apart and the last is near 105.9.
        const double x = left + i * (kPlot.right() + 3 - left) / 4.5;
        p.drawLine(QPointF(x, bottom), QPointF(x, bottom + 2));
        const double y = bottom - i * (bottom - kPlot.top() + 3) / 4.5;
        p.drawLine(QPointF(left - 2, y), QPointF(left, y));
    }
}

void Paint(QPainter& p, const Picture& picture)
{
    PaintAxes(p);
    const int points = static_cast<int>(picture.scatter.size());
    std::vector<QPointF> observed;
    for (int i = 0; i < points; ++i) {
        // Points sit in the middle of equal slices, so none touches the box's sides: eight points
        // run from 0.0625 to 0.9375.
        const double x = (i + 0.5) / points;
        observed.push_back(ToPlot(x, picture.curve(x) + picture.scatter[static_cast<size_t>(i)]));
    }

    p.setPen(QPen(kCurve, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (picture.stepped) {
        // The mean of each point and its neighbours, held over the point.
        for (int i = 0; i < points; ++i) {
            double sum = 0;
            int n = 0;
            // The window shrinks at both ends, so the first and last means are of two points, the
            // others of three. It always holds point i itself, so n is never 0.
            for (int k = std::max(0, i - 1); k <= std::min(points - 1, i + 1); ++k, ++n)
                sum += observed[static_cast<size_t>(k)].y();
            const double y = sum / n;
            // Each step spans its point's whole slice, and lineTo at the next step's start draws
            // the vertical riser between two levels.
            const double x0 = kPlot.left() + i * kPlot.width() / points;
            const double x1 = kPlot.left() + (i + 1) * kPlot.width() / points;
            if (i == 0)
                path.moveTo(x0, y);
            else
                path.lineTo(x0, y);
            path.lineTo(x1, y);
        }
    } else {
        for (int i = 0; i <= 100; ++i) {
            const double x = i / 100.0;
            const QPointF point = ToPlot(x, picture.curve(x));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
    }
    p.drawPath(path);

    p.setPen(QPen(kPoint.darker(130), 1));
    p.setBrush(kPoint);
    // Drawn after the curve so that the points lie on top of it.
    for (const QPointF& point : observed)
        p.drawEllipse(point, 2.2, 2.2);
}

// Scaled to a peak of 1 at the mean, not to unit area, so a curve of 0.05 + 0.88 * Normal tops out
// at 0.93.
double Normal(double x, double mean, double sd)
{
    const double z = (x - mean) / sd;
    return std::exp(-0.5 * z * z);
}

std::vector<Picture> Pictures()
{
    const std::vector<double> eight{0.06, -0.05, 0.04, -0.07, 0.05, -0.03, 0.06, -0.04};
    const std::vector<double> ten{0.05, -0.06, 0.03, -0.04, 0.07, -0.05, 0.04, -0.06, 0.05, -0.03};
    return {
        {"LINEAR", [](double x) { return 0.1 + 0.8 * x; }, eight},
        {"LOGARITHMIC", [](double x) { return 0.05 + 0.9 * std::log(1 + 9 * x) / std::log(10.0); }, eight},
        {"POWER", [](double x) { return 0.05 + 0.9 * std::pow(x, 2.4); }, eight},
        {"EXPONENTIAL", [](double x) { return 0.05 + 0.9 * std::exp(-3.2 * x); }, eight},
        {"POLYNOMIAL",
         [](double x) { return 0.5 + 0.42 * std::sin(5.2 * x - 0.9) * (1.1 - 0.4 * x); }, eight},
        {"SPLINE",
         [](double x) { return 0.5 + 0.3 * std::sin(9 * x) + 0.12 * std::cos(17 * x); },
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        {"LOGISTIC", [](double x) { return 0.05 + 0.88 / (1 + std::exp(-12 * (x - 0.5))); }, eight},
        {"STDNORMAL", [](double x) { return 0.05 + 0.88 * Normal(x, 0.5, 0.16); }, ten},
        {"SKEWEDNORMAL",
         [](double x) {
             // Wide on the right, steep on the left.
             return 0.05 + 0.88 * Normal(x, 0.33, x < 0.33 ? 0.1 : 0.25);
         },
         ten},
        {"RUNNINGAVERAGE", [](double x) { return 0.25 + 0.5 * x + 0.1 * std::sin(14 * x); },
         {0.12, -0.1, 0.15, -0.12, 0.08, -0.14, 0.1, -0.08, 0.13, -0.1}, true},
    };
}

}  // namespace

int main(int argc, char* argv[])
{
    // Must come before the application object, which picks its platform plugin when constructed; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication has taken its own options out of argc and argv.
    if (argc != 2) {
        fprintf(stderr, "usage: make_trend_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const Picture& picture : Pictures()) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        // A new QImage holds uninitialized pixels, so it has to be filled before painting.
        image.fill(kPaper);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            Paint(p, picture);
        }
        const QString path = folder + QLatin1Char('/') + QLatin1String(picture.name) + QStringLiteral(".png");
        // A folder that does not exist fails here, as save creates none; pictures already written
        // stay.
        if (!image.save(path, "PNG")) {
            fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
