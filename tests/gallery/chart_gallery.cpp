// Writes the reference pictures of the chart drawing as PNG files into
// the build folder (chart_gallery/), for a person to judge: category bars
// with standard errors, stacked bars, a scatter chart with a linear trend
// and its band, a log axis with 10^x labels, date axes of 9 months and
// 10 years, a split double-Y chart, a multiple-Y chart with its Z scale
// legend and growth curves, and the category bars once more at object
// scale 2.  Each picture is drawn the way a view draws it:
// RenderDiagramTarget into an 800 x 600 image (times the scale).  The
// boxes of chart, plot, title and legends are given a pen so that they can
// be judged.  The scenes but the growth curves are those the chart texts'
// check draws (tests/support/ChartScenes.h).  With GALLERY_DEBUG set the
// axis limits and the plot's layout are printed as well.
#include <cstdio>
#include <functional>

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/base/IGraphLayout.h"
#include "charts/trends/Trend.h"
#include "core/drawing/Colors.h"
#include "core/base/LocaleSettings.h"
#include "tests/charts/StubChart.h"
#include "tests/support/ChartScenes.h"

namespace {

// Growth parameters with a start length at the first sample.
class GrowthAnalysis : public StubChartAnalysis
{
public:
    MxGrowthParameters GetGrowthParameters() const override
    {
        MxGrowthParameters p = StubChartAnalysis::GetGrowthParameters();
        p.StartLength = 12;
        p.StartSample = 0;
        return p;
    }
};

struct Picture
{
    const char* name;
    std::function<StubChart*()> make;
    double scale = 1.0;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ScopedLocaleSettings locale(QStringLiteral("en_US"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MORVEX_GALLERY_DIR);
    QDir().mkpath(folder);
    GrowthAnalysis growth;
    growth.linf = 50;
    growth.k = 0.5;

    const std::vector<Picture> pictures = {
        {"category_bars_se", [] { return CategoryBarsScene(nullptr); }},
        {"stacked_bars", [] { return StackedBarsScene(nullptr); }},
        {"scatter_trend_band", [] { return ScatterTrendScene(nullptr); }},
        {"log_axis_pow10", [] { return LogAxisScene(nullptr); }},
        {"date_axis_9_months", [] { return DateAxisMonthsScene(nullptr); }},
        {"date_axis_10_years", [] { return DateAxisYearsScene(nullptr); }},
        {"split_double_y", [] { return SplitDoubleYScene(nullptr); }},
        {"multiple_y_z_legend", [] { return MultipleYScene(nullptr); }},
        {"growth_curves",
         [&growth] {
             using namespace chart_scenes;
             StubChart* chart = NewChart(nullptr, {}, PlotType::ScatterSingleY, "Growth");
             Title(chart, ChartAxisIndex::Y, "Length (cm)");
             Title(chart, ChartAxisIndex::X, "Date");
             chart->analysis = &growth;
             chart->dateX = true;
             Scatter(chart, {DayNumberOf(QDate(2000, 4, 20)), DayNumberOf(QDate(2001, 3, 15)),
                             DayNumberOf(QDate(2002, 2, 5)), DayNumberOf(QDate(2003, 5, 25)),
                             DayNumberOf(QDate(2004, 3, 15)), DayNumberOf(QDate(2005, 1, 1))});
             MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, "Length", {12, 21, 28, 34, 38, 41});
             meta->SetScatterPlot(true);
             meta->SetPlotVBGF(true);
             Frames(chart);
             return chart;
         }},
        // The first picture again at object scale 2: everything doubles but
        // the chart frame.
        {"category_bars_scale_2", [] { return CategoryBarsScene(nullptr); }, 2.0},
    };

    int failures = 0;
    for (const Picture& picture : pictures) {
        StubChart* chart = picture.make();
        const int width = static_cast<int>(800 * picture.scale);
        const int height = static_cast<int>(600 * picture.scale);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (qEnvironmentVariableIsSet("GALLERY_DEBUG")) {
            chart->UpdateSeries();
            for (int a = 0; a < 3; ++a) {
                MxChartAxis* axis = chart->GetAxis(a);
                std::printf("  before %d: %g..%g majors %d minors %d\n", a, axis->GetMin(), axis->GetMax(),
                            axis->GetMajorCount(), axis->GetMinorPerMajor());
            }
            QImage scratch(width, height, QImage::Format_RGB32);
            QPainter painter(&scratch);
            MxChartPlot plot(chart);
            plot.Draw(painter, QRectF(0, 0, width - 1, height - 1), picture.scale);
            const QRectF area = plot.GetPlotArea();
            const QRectF box = plot.GetPlotBox();
            std::printf("  margins %g %g %g %g; area %g..%g x %g..%g; box %g..%g x %g..%g\n", plot.GetMargin(0),
                        plot.GetMargin(1), plot.GetMargin(2), plot.GetMargin(3), area.left(), area.right(),
                        area.top(), area.bottom(), box.left(), box.right(), box.top(), box.bottom());
        }
        const QStringList notices =
            NoticeTexts(RenderDiagramTarget(chart, image, QRectF(0, 0, width - 1, height - 1), picture.scale));
        if (qEnvironmentVariableIsSet("GALLERY_DEBUG"))
            for (int a = 0; a < 3; ++a) {
                MxChartAxis* axis = chart->GetAxis(a);
                std::printf("  axis %d: %g..%g majors %d minors %d\n", a, axis->GetMin(), axis->GetMax(),
                            axis->GetMajorCount(), axis->GetMinorPerMajor());
            }
        const QString path = folder + QLatin1Char('/') + QLatin1String(picture.name) + QStringLiteral(".png");
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        for (const QString& notice : notices)
            std::printf("  notice: %s\n", qPrintable(notice));
        chart->Free();
    }
    return failures == 0 ? 0 : 1;
}
