// The drawing primitives of Pavrel's plots: the rounded-up axis maximum,
// the tick layout, the colour codes, boxes and text anchors.  The NiceScale
// values are worked by hand from the rules: d digits of max, r = 10^(d-1),
// e = Trunc(max / r); max = (Round(max) div r) x r + r when max / r - e >
// 0.5, else + r / 2; ticks = Round(max) div Round(r / 2), doubled when max
// > 30 and ticks <= 5; below 10 the maximum stays with 10 ticks.
#include <QImage>

#include <gtest/gtest.h>

#include "confidence/Functions.h"
#include "confidence/GrafUtil.h"
#include "confidence/PavrelEngine.h"
#include "tests/confidence/PavrelWindowSupport.h"

using namespace pavrel;

TEST(PavrelPlotPrimitives, NiceScaleRoundsUpToDigits)
{
    const struct
    {
        double max;
        double top;
        int ticks;
    } cases[] = {
        {37, 40, 8},   {33, 35, 7},  {120, 150, 6}, {10, 15, 3}, {100, 150, 6},
        {1000, 1500, 6},  // log10 is exact at 1000 (4 digits), ln/ln10 is not
        {9.9, 9.9, 10},
        {9.95, 9.95, 10},  // between 9.9 and 10 the half step would be 0
    };
    for (const auto& c : cases) {
        const NiceAxis axis = NiceScale(c.max);
        EXPECT_DOUBLE_EQ(axis.Max, c.top) << c.max;
        EXPECT_EQ(axis.Ticks, c.ticks) << c.max;
    }
}

TEST(PavrelPlotPrimitives, ColourCodesOnBothBackgrounds)
{
    // $00BBGGRR values of the old colour names; olive is 32896 = (128, 128, 0).
    const struct
    {
        int code;
        QColor white, olive;
    } cases[] = {
        {0, Qt::white, Qt::black},          {1, QColor(255, 255, 0), QColor(128, 0, 0)},
        {2, Qt::red, Qt::red},              {3, Qt::red, Qt::red},
        {4, Qt::black, Qt::white},          {5, Qt::black, QColor(255, 255, 0)},
        {6, QColor(0, 255, 255), QColor(0, 255, 255)},
        {7, QColor(0, 128, 0), QColor(0, 128, 0)},
        {8, QColor(0, 255, 0), QColor(0, 255, 0)},
        {9, QColor(0, 0, 255), QColor(0, 0, 255)},
        {10, QColor(128, 128, 128), QColor(128, 128, 128)},
        {11, Qt::white, QColor(128, 128, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToQColor(ColourByCode(c.code, true)), c.white) << c.code;
        EXPECT_EQ(ToQColor(ColourByCode(c.code, false)), c.olive) << c.code;
    }
    EXPECT_EQ(ColourByCode(12, true), -1);  // leaves the colour

    SampleStore sample;
    sample.GroupUnit = QStringLiteral("kg/nm");
    EXPECT_EQ(YLabelText(sample, "S"), QString::fromUtf8("SA/nm\u00B2"));
    EXPECT_EQ(YLabelText(sample, "X"), "kg/nm");
    EXPECT_EQ(YLabelText(sample, "Q"), "");
}

TEST(PavrelPlotPrimitives, TickLayouts)
{
    auto labels = [](const TickLayout& t) {
        QStringList texts;
        for (const auto& label : t.Labels)
            texts << label.Text;
        return texts;
    };
    // 8 ticks of 5 on a tall axis: two steps per tick, every tick labelled.
    TickLayout t = AxisTickLayout(0, 16, 1, 8, 10, 5, 0, 400);
    EXPECT_EQ(t.Steps, 16);
    EXPECT_EQ(labels(t), (QStringList{"0", "5", "10", "15", "20", "25", "30", "35", "40"}));
    EXPECT_EQ(t.StepY.first(), 400);
    EXPECT_EQ(t.StepY.last(), 0);
    // A top of 1: ten steps labelled 0.1 .. 0.9 between 0 and 1.
    t = AxisTickLayout(0, 16, 1, 1, 400, 1, 0, 400);
    EXPECT_EQ(labels(t), (QStringList{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7",
                                      "0.8", "0.9", "1"}));
    // 10 ticks on a 100-pixel axis with 16-pixel lines: Trunc(160 / 100) +
    // 1 = every second label.
    t = AxisTickLayout(0, 16, 1, 10, 10, 1, 0, 100);
    EXPECT_EQ(t.SkipFactor, 2);
    EXPECT_EQ(labels(t), (QStringList{"0", "2", "4", "6", "8", "10"}));
}

TEST(PavrelPlotPrimitives, BoxesAndTextAnchors)
{
    PavrelSettings settings;
    QImage picture(400, 400, QImage::Format_RGB32);
    TGrafUtil g(settings);
    g.SetPlotFont(test::PinnedPlotFont(), false);
    g.Begin(picture);
    g.ClearPlot();
    g.SetBrush(0, 3);
    g.SetDrawColour(4);
    // Centre 150, half-width Round(0.2 x 1 x 50) = 10, m = Round(2 x 10) =
    // 20 above and below 300, the lower edge held at 310.
    int y = 300;
    g.DrawCentredBox(100, 200, 2, 1, 10, 1, 50, 310, y);
    EXPECT_EQ(g.Boxes().last(), QRect(QPoint(140, 280), QPoint(161, 310)));
    EXPECT_EQ(y, 280);
    EXPECT_EQ(picture.pixelColor(150, 290), QColor(Qt::red));

    // The rectangle of every pixel that is not white.
    auto ink = [&picture] {
        QRect bounds;
        for (int x = 0; x < picture.width(); ++x)
            for (int yy = 0; yy < picture.height(); ++yy)
                if (picture.pixelColor(x, yy) != QColor(Qt::white))
                    bounds |= QRect(x, yy, 1, 1);
        return bounds;
    };
    // Right-bottom aligned: the ink ends at the anchor.
    picture.fill(Qt::white);
    g.SetTextAlign(2, 4);
    g.DrawText(200, 100, "Haddock");
    QRect drawn = ink();
    EXPECT_LE(drawn.right(), 200);
    EXPECT_GE(drawn.right(), 195);
    EXPECT_LE(drawn.bottom(), 100);
    EXPECT_GE(drawn.top(), 100 - g.LineHeight());

    // Vertical, left-top aligned: the text reads upwards from its anchor.
    picture.fill(Qt::white);
    g.SetTextAlign(0, 3);
    g.DrawText(200, 300, "Haddock", true);
    drawn = ink();
    EXPECT_LE(drawn.bottom(), 300);
    EXPECT_LT(drawn.top(), 300 - g.TextWidth("Haddock") + 10);
    EXPECT_GE(drawn.left(), 200);
    EXPECT_TRUE(g.Texts().last().Vertical);
    g.End();
}
