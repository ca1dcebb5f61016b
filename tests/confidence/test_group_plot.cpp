// The group plot of the survey fixture, drawn into a 911 x 600 picture with
// the pinned font.  Means and limits are those of the main window's test
// (R 4.x: mean, sd/sqrt(n), t from the program's table).
#include <QImage>

#include <gtest/gtest.h>

#include "confidence/Bootstrap.h"
#include "confidence/GrafUtil.h"
#include "confidence/GroupPlot.h"
#include "confidence/PlotInput.h"
#include "confidence/PlotState.h"
#include "tests/confidence/PavrelTestSupport.h"
#include "tests/confidence/PavrelWindowSupport.h"

using namespace pavrel;

namespace {

struct GroupPlotFixture
{
    PavrelEngine engine;
    PlotState state;
    QImage picture{911, 600, QImage::Format_RGB32};
    TGrafUtil g{engine.Settings()};

    GroupPlotFixture()
    {
        engine.SetTraceSink({});
        engine.SetSeedSource([] { return 7u; });
        QString loaded;
        LoadSampleTable(engine, loaded, true, test::SurveyTableText());
        state.PlotFont = test::PinnedPlotFont();
        state.Group.Last = engine.Sample().GroupCount;
    }
    void Draw()
    {
        g.Begin(picture);
        ShowGroupPlot(g, engine, state);
        g.End();
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const DrawnText& t : g.Texts())
            texts << t.Text;
        return texts;
    }
};

}  // namespace

TEST(PavrelGroupPlot, AxisTops)
{
    const struct
    {
        double max;
        int top, ticks;
    } cases[] = {{37, 40, 8}, {3.9198, 4, 4}, {5.9275, 6, 6}};
    for (const auto& c : cases) {
        const AxisTop top = AxisTopOf(c.max, false);
        EXPECT_EQ(top.Top, c.top) << c.max;
        EXPECT_EQ(top.Ticks, c.ticks) << c.max;
    }
    // A highest Y value entered by the user comes back as the top.
    for (double v : {1.0, 5.0, 50.0}) {
        GroupPlotOptions options;
        SetUserYMax(options, v);
        EXPECT_EQ(AxisTopOf(options.YMax, false).Top, v) << v;
    }
}

TEST(PavrelGroupPlot, BarsIntervalsAndTexts)
{
    GroupPlotFixture f;
    f.state.Group.Box = false;
    f.Draw();
    // Top 6 (Haddock's upper limit 5.9275); the layout of the plot.
    const int lh = f.g.LineHeight();
    const int axisY = 600 - 2 * lh - 2 * lh;  // legend of one series: (e + 1) lines
    const int topY = 2 * lh + 40;
    const double ppu = (axisY - topY) / 6.0;
    const int left = 80, share = (911 - 80 - left) / 2;
    const int codX = left + share / 2, haddockX = left + share + share / 2;
    for (const auto& [x, mean] : {std::pair{codX - 20, 2.01}, std::pair{haddockX - 20, 2.75}}) {
        int top = axisY;
        while (top > 0 && f.picture.pixelColor(x, top - 1) != QColor(Qt::white))
            --top;
        EXPECT_NEAR(axisY - top, mean * ppu, 1.5) << mean;
        EXPECT_EQ(f.picture.pixelColor(x, axisY - 5), QColor(Qt::red));
    }
    // Black interval lines up to the upper limits 3.92 and 5.93.
    auto blackNear = [&](int x, double value) {
        const int y = axisY - static_cast<int>(value * ppu);
        for (int dx = -2; dx <= 2; ++dx)
            if (f.picture.pixelColor(x + dx, y) == QColor(Qt::black))
                return true;
        return false;
    };
    EXPECT_TRUE(blackNear(codX, 3.9));
    EXPECT_TRUE(blackNear(haddockX, 5.9));
    EXPECT_FALSE(blackNear(codX, 4.0));
    const QStringList texts = f.Texts();
    for (const char* text : {"Survey 2019", "Cod", "Haddock", "Arithmetic mean", "Species"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(f.picture.pixelColor(910, 599), QColor(0, 255, 255));
}

TEST(PavrelGroupPlot, BootstrapSlotsZoomAndBackground)
{
    GroupPlotFixture f;
    f.engine.Settings().BootRuns = 200;
    BootstrapGroup(f.engine, 1, true, false);
    f.state.Group.AritBoot = true;
    f.state.Group.Box = false;
    f.Draw();
    // Cod's second slot is yellow; Haddock's stays empty.
    const int lh = f.g.LineHeight();
    const int axisY = 600 - 2 * lh - 3 * lh;
    const int share = (911 - 160) / 2;
    EXPECT_EQ(f.picture.pixelColor(80 + share * 3 / 4, axisY - 3), QColor(255, 255, 0));
    EXPECT_EQ(f.picture.pixelColor(80 + share + share * 3 / 4, axisY - 3), QColor(Qt::white));

    // Zoomed to Cod: top 4; Pennington on does not raise it until a
    // recompute, which gives Trunc(4.507 + 1) = 5.
    GroupPlotFixture z;
    z.state.Group.Last = 1;
    z.Draw();
    EXPECT_EQ(AxisTopOf(z.state.Group.YMax, false).Top, 4);
    z.state.Group.Pennington = true;
    z.Draw();
    EXPECT_EQ(AxisTopOf(z.state.Group.YMax, false).Top, 4);
    z.state.Group.RecomputeY = true;
    z.Draw();
    EXPECT_EQ(AxisTopOf(z.state.Group.YMax, false).Top, 5);

    // The olive background draws the axes white.
    z.engine.Settings().WhiteBackground = false;
    z.Draw();
    EXPECT_EQ(z.picture.pixelColor(5, 5), QColor(128, 128, 0));
    const int lhz = z.g.LineHeight();
    const int zAxis = 600 - 2 * lhz - 3 * lhz;
    EXPECT_EQ(z.picture.pixelColor(600, zAxis), QColor(Qt::white));
}

TEST(PavrelGroupPlot, CommonCutLevelForTheShownGroups)
{
    GroupPlotFixture f;
    f.state.Group.Last = 1;  // Cod only
    // Cut 1 for Cod: the five values >= 1 are above it; below it 0.4 of n -
    // m = 5 (the zeros count): mean 0.08, variance (0.4 - 0.08)^2 / 4 =
    // 0.0256.  Pennington with m 5, n 10: 2.002920, SE 0.837426 (R, with the
    // engine's formulas: see the engine's tests).
    ASSERT_TRUE(ApplyPlotInput(f.engine, f.state, InputKind::CommonCut, "1"));
    GroupStatistics& st = f.engine.Statistics();
    EXPECT_EQ(st.NAboveCut.Get(1), 5);
    EXPECT_NEAR(st.PennMean.Get(1), 2.002920, 1e-6);
    EXPECT_NEAR(st.PennSE.Get(1), 0.837426, 1e-6);
    EXPECT_EQ(st.Cut.Get(2), kDefaultCut);  // Haddock is not shown

    // Rule 2 does not apply for Cod (0.4 is not below 5 % of 2.01), so
    // rule 1: exp(2 x 0.845391 - ln 7.9) = 0.686547, M 5 and the same
    // estimate as the cut 1.
    ASSERT_TRUE(ApplyPlotInput(f.engine, f.state, InputKind::CommonCut, "r2"));
    EXPECT_NEAR(st.Cut.Get(1), 0.686547, 1e-6);
    EXPECT_EQ(st.NAboveCut.Get(1), 5);
    EXPECT_NEAR(st.PennMean.Get(1), 2.002920, 1e-6);
    EXPECT_EQ(st.Cut.Get(2), kDefaultCut);
    EXPECT_FALSE(ApplyPlotInput(f.engine, f.state, InputKind::CommonCut, "abc"));
}

// Eleven groups in 911 px: names that do not fit their slots stand on two
// alternate rows, or turned when they do not fit two slots either; no two
// names cover each other.
TEST(PavrelGroupPlot, NamesTooLongForTheirSlots)
{
    const struct
    {
        const char* stem;
        bool alternate, turned;
    } cases[] = {{"Cod", false, false}, {"Perca fluv", true, false}, {"Scardinius erythrophthalmus", false, true}};
    for (const auto& c : cases) {
        GroupPlotFixture f;
        QString table = QStringLiteral("Survey\r\nSpecies\tKg/hour\r\nStation\tDepth");
        for (int g = 1; g <= 11; ++g)
            table += QStringLiteral("\t%1 %2").arg(QLatin1String(c.stem)).arg(g);
        for (int u = 1; u <= 5; ++u) {
            table += QStringLiteral("\r\n%1\t%2").arg(u).arg(10 * u);
            for (int g = 1; g <= 11; ++g)
                table += QStringLiteral("\t%1").arg(u + g);
        }
        QString loaded;
        LoadSampleTable(f.engine, loaded, true, table + QStringLiteral("\r\n"));
        f.state.Group.Last = f.engine.Sample().GroupCount;
        f.Draw();
        QList<DrawnText> names;
        for (const DrawnText& t : f.g.Texts())
            if (t.Text.startsWith(QLatin1String(c.stem)))
                names << t;
        ASSERT_EQ(names.size(), 11) << c.stem;
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i].Vertical, c.turned) << c.stem;
            EXPECT_EQ(names[i].Y == names[0].Y, !c.alternate || i % 2 == 0) << c.stem << " " << i;
            if (i > 0) {
                EXPECT_FALSE(names[i].Box.intersects(names[i - 1].Box)) << c.stem << " " << i;
            }
            EXPECT_TRUE(f.picture.rect().contains(names[i].Box)) << c.stem << " " << i;
        }
    }
}

// A highest Y value under the means: the boxes and intervals end at the
// axis top, and nothing of them is drawn between it and the picture's top.
TEST(PavrelGroupPlot, BoxesAboveTheAxisTopEndThere)
{
    GroupPlotFixture f;
    f.state.Group.Pennington = true;
    SetUserYMax(f.state.Group, 2);  // top 2: Cod's boxes reach over it, Haddock's lie above
    f.Draw();
    const int topY = 2 * f.g.LineHeight() + 40;
    int reachTop = 0;
    for (const QRect& box : f.g.Boxes()) {
        EXPECT_GE(box.top(), topY) << box.top();
        reachTop += box.top() == topY;
    }
    EXPECT_EQ(reachTop, 2) << "Cod's two boxes end at the top";
    const int share = (911 - 160) / 2;
    for (const auto& [slot, colour] : {std::pair{0, QColor(Qt::red)}, std::pair{1, QColor(Qt::green)}}) {
        const int cod = 80 + (2 * slot + 1) * share / 4 - 3, haddock = cod + share;
        EXPECT_EQ(f.picture.pixelColor(cod, topY + 2), colour);
        for (int y = 0; y < topY; ++y) {
            ASSERT_NE(f.picture.pixelColor(cod, y), colour) << y;
            ASSERT_NE(f.picture.pixelColor(haddock, y), colour) << y;
        }
    }
}
