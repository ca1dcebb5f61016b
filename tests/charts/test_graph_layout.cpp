// Graph layouts: the element table, which layout answers for an element,
// the palette, copies with inversion, grey scale and shades, the recursive
// walks over the objects below a layout, and the XML of a layout.

#include <climits>

#include <gtest/gtest.h>

#include "charts/base/GraphLayout.h"
#include "core/base/Error.h"
#include "core/text/Vocabulary.h"
#include "tests/charts/LayoutOwnerFakes.h"

namespace {

// Table values include 0, -7 and -10, so the blank mark has to lie well away from small numbers of
// either sign.
constexpr int kBlank = INT_MIN;  // a column the element table leaves empty

// A layout owning every element, so each row of the table can be read.
std::unique_ptr<MxGraphLayout> WholeTableLayout()
{
    // Both ends of the range count. Element 33 has to be owned here, because a layout that does
    // not own it answers width 0 instead of the table's 3.
    return MxGraphLayout::Create(nullptr, nullptr, kGeDiagramArea, GraphElementSet::Range(0, 33));
}

// Unlike the whole-table layout this one does not own element 33, which the ownership checks below
// rely on.
std::unique_ptr<MxGraphLayout> ProjectLayout()
{
    return MxGraphLayout::Create(nullptr, nullptr, kGeDiagramArea, GraphLayoutElements::kProject);
}

}  // namespace

TEST(GraphLayout, DefaultsFollowTheElementTable)
{
    // Typed from the element table: element, name, code, pen colour, fill
    // colour, fill style, pen style, width, radius ($00BBGGRR colours).
    struct Row
    {
        int element;
        const char* name;
        int code;
        // Colours of 0 and above are plain $00BBGGRR values. Negative ones such as -7 are symbolic
        // and get RGB channels only when they are resolved, for example for inversion.
        TColor pen;
        TColor fill;
        int fillStyle;
        int penStyle;
        int width;
        int radius;
    };
    const Row rows[] = {
        {0, "Title", 10, -7, kBlank, kBlank, kBlank, kBlank, kBlank},
        {1, "Sub title", 20, -7, kBlank, kBlank, kBlank, kBlank, kBlank},
        {2, "Diagram legend", 30, -7, kBlank, kBlank, kBlank, kBlank, kBlank},
        {3, "Axis label", 40, -7, kBlank, kBlank, kBlank, kBlank, kBlank},
        {4, "Tick label", 50, -7, kBlank, kBlank, kBlank, kBlank, kBlank},
        {5, "Object text", 60, -7, -10, 1, 5, 1, kBlank},
        {6, "Chart title", 65, -7, -10, 1, 5, 1, kBlank},
        {7, "Series legend", 70, -7, -10, 1, 5, 1, kBlank},
        {8, "Trend legend", 80, -7, -10, 0, 5, 1, kBlank},
        {9, "Mean legend", 90, -7, -10, 1, 5, 1, kBlank},
        {10, "Category legend", 100, -7, -10, 1, 5, 1, kBlank},
        {11, "Z scale legend", 110, -7, -10, 1, 5, 1, kBlank},
        {12, "Plot area", 120, -7, -10, 0, 5, 1, kBlank},
        {13, "Bar", 130, -7, 0x007FFF, 0, 0, 1, kBlank},
        {14, "Bar interpolated", 310, -7, 0x007FFF, 0, 0, 1, kBlank},
        {15, "Std error box", 140, -7, 0x007FFF, 0, 0, 1, kBlank},
        {16, "Marker", 150, -7, 0x0000FF, 0, 0, 1, 3},
        {17, "Selected data", 155, -7, 0xFF0000, 0, 0, 1, 3},
        {18, "Data excluded from trend", 160, -7, 0xFF0000, 9, 0, 1, 3},
        {19, "Marker outlier", 170, -7, 0xFF0000, 0, 0, 1, 3},
        {20, "Region excluded from trend", 180, -7, 0x0000FF, 13, 5, 1, kBlank},
        {21, "Confidence band", 185, -7, 0x00FFFF, 13, 5, 1, kBlank},
        {22, "Chart area", 190, -7, -10, 0, 5, 1, kBlank},
        {23, "Diagram area", 200, -7, -10, 0, 5, 1, kBlank},
        {24, "Major grid", 210, 0xC0C0C0, kBlank, kBlank, 2, 1, kBlank},
        {25, "Interval grid", 220, 0xFF0000, kBlank, kBlank, 2, 1, kBlank},
        {26, "Axis", 230, -7, kBlank, kBlank, 0, 1, kBlank},
        {27, "Major tick", 240, -7, kBlank, kBlank, 0, 1, kBlank},
        {28, "Minor tick", 250, -7, kBlank, kBlank, 0, 1, kBlank},
        {29, "Trend line", 260, -7, kBlank, kBlank, 0, 1, kBlank},
        {30, "Marker line", 270, 0xFF0000, kBlank, kBlank, 0, 1, kBlank},
        {31, "Confidence limits", 280, 0x008000, kBlank, kBlank, 0, 1, kBlank},
        {32, "Standard dev limits", 290, 0xFFFF00, kBlank, kBlank, 0, 1, kBlank},
        {33, "Sum of curves", 300, 0x0000FF, kBlank, kBlank, 0, 3, kBlank},
    };
    auto layout = WholeTableLayout();
    // One layout serves all rows, since the loop only reads from it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GraphElementName(row.element), row.name);
        EXPECT_EQ(MxGraphLayout::GraphElementCode(row.element), row.code);
        EXPECT_EQ(layout->GetPenColor(row.element), row.pen);
        // The fill columns are blank together, so one test guards both. Elements 0 to 4 and 24 to
        // 33 have no fill and are skipped.
        if (row.fill != kBlank) {
            EXPECT_EQ(layout->GetFillColor(row.element), row.fill);
            EXPECT_EQ(layout->GetFillStyle(row.element), row.fillStyle);
        }
        // Pen style and width are likewise blank together. Only the text elements 0 to 4 lack
        // them.
        if (row.penStyle != kBlank) {
            EXPECT_EQ(layout->GetPenStyle(row.element), row.penStyle);
            EXPECT_EQ(layout->GetLineWidth(row.element), row.width);
        }
        // Radius marks the four marker elements 16 to 19, and their default symbol 0 is checked
        // along with it.
        if (row.radius != kBlank) {
            EXPECT_EQ(layout->GetRadius(row.element), row.radius);
            EXPECT_EQ(layout->GetSymbol(row.element), 0);
        }
        EXPECT_FALSE(layout->GetShadow(row.element));
        EXPECT_EQ(layout->GetColorShade(row.element), 0);
        // Fonts exist for elements 0 to 12 and must be null above that, so a caller has to check
        // before using the pointer.
        EXPECT_EQ(layout->GetFont(row.element) != nullptr, row.element <= 12);
    }
    EXPECT_EQ(layout->GetShadowColor(), 0x808080);
    EXPECT_EQ(MxGraphLayout::GraphElementCode(14), 310);
    // 34 is the first number past the table. It gets code 0, which no row uses.
    EXPECT_EQ(MxGraphLayout::GraphElementCode(34), 0);
}

TEST(GraphLayout, ElementsOutsideTheTableAreSafe)
{
    auto layout = WholeTableLayout();
    // The values just below the table, just past its end and far beyond it, so that an off-by-one
    // bound shows as well as a missing one.
    for (int e : {-1, 34, 1000}) {
        // The setters must drop the write. Had the 1 been stored anywhere these getters read, the
        // pen colour would come back as 1 and not -7.
        layout->SetPenColor(e, 1);
        layout->SetFillColor(e, 1);
        layout->SetSymbol(e, 1);
        layout->SetShadow(e, true);
        // From here on the answers are the fixed base values, the same ones a layout gives for an
        // element it does not own and cannot ask below for: pen -7, pen style 5, fill -10, width
        // 0.
        EXPECT_EQ(layout->GetPenColor(e), -7);
        EXPECT_EQ(layout->GetPenStyle(e), 5);
        EXPECT_EQ(layout->GetFillColor(e), -10);
        EXPECT_EQ(layout->GetFillStyle(e), 1);
        EXPECT_EQ(layout->GetLineWidth(e), 0);
        EXPECT_EQ(layout->GetSymbol(e), 0);
        EXPECT_FALSE(layout->GetShadow(e));
        EXPECT_EQ(layout->GetFont(e), nullptr);
    }
    // A chart layout keeps an entry for every element, also one it does
    // not own, and answers it for an element it owns.
    FakeLayoutChart chart(1);
    // The table gives a symbol to 16 to 19 only, yet the value set for 7 must come back. Storage
    // is per element and does not depend on whether the table has that property.
    chart.Layout().SetSymbol(7, 4);
    EXPECT_EQ(chart.Layout().GetSymbol(7), 4);
}

TEST(GraphLayout, OwnedElementsAnswerThemselvesOthersAskBelow)
{
    FakeLayoutChart chart(2);
    // Two different colours on the same axis, so the answer tells which series was asked.
    chart.Series(0, 0).SetFillColor(kGeBar, 0x123456);
    chart.Series(0, 1).SetFillColor(kGeBar, 0x654321);

    // Without Recursive a chart has no sub-objects: the fixed base colour.
    EXPECT_EQ(chart.Layout().GetSubObjectCount(), 0);
    // The table's colour for a bar is 0x007FFF. Getting -10 shows that a layout does not fall back
    // on the table for elements it does not own.
    EXPECT_EQ(chart.Layout().GetFillColor(kGeBar), -10);
    EXPECT_EQ(chart.Layout().GetPenStyle(kGeBar), 5);
    EXPECT_EQ(chart.Layout().GetElements(), GraphLayoutElements::kChart);
    // With it, the first axis' first series answers.
    chart.Layout().SetRecursive(true);
    // The three are the axes. The series hang below the axes and are not counted here, though
    // their elements do show up in the combined set that follows.
    EXPECT_EQ(chart.Layout().GetSubObjectCount(), 3);
    EXPECT_EQ(chart.Layout().GetFillColor(kGeBar), 0x123456);
    EXPECT_EQ(chart.Layout().GetElements(),
              GraphLayoutElements::kChart | GraphLayoutElements::kChartAxis | GraphLayoutElements::kMetaSeries);
    // The chart's font of element 5 (owned by series) comes from below too.
    EXPECT_EQ(chart.Layout().GetFont(kGeObjectText), chart.Series(0, 0).GetFont(kGeObjectText));
    chart.Layout().SetRecursive(false);

    // While elements are edited together, a property is owned only when all
    // of them have it: Title has no fill.
    auto project = ProjectLayout();
    project->SetEditSet({kGeTitle, kGeBar});
    // The project layout owns the bar, but Title is in the edit set and has no fill, so the bar's
    // own 0x007FFF is withheld and the base colour answers.
    EXPECT_EQ(project->GetFillColor(kGeBar), -10);
    EXPECT_EQ(project->GetPenColor(kGeBar), -7);
    project->SetEditSet({kGeBar});
    // With the bar alone in the edit set its stored colour shows again, so the edit set only hides
    // values and does not change them.
    EXPECT_EQ(project->GetFillColor(kGeBar), 0x007FFF);
    // The area element is always owned; 33 by no layout.
    project->SetEditSet({kGeTitle, kGeBar});
    // Title has no fill style either, so without the exception for the area element this would be
    // the base value 1 and not the table's 0.
    EXPECT_EQ(project->GetFillStyle(kGeDiagramArea), 0);
    // The table has width 3 and pen 0x0000FF for this element, so 0 and -7 can only be the base
    // values.
    EXPECT_EQ(project->GetLineWidth(kGeSumOfCurves), 0);
    EXPECT_EQ(project->GetPenColor(kGeSumOfCurves), -7);
    // Shadows exist for 5..19 only.
    project->SetEditSet({});
    // The chart area is element 22, outside the shadow range, so the setter has to ignore the call
    // even with an empty edit set.
    project->SetShadow(kGeChartArea, true);
    EXPECT_FALSE(project->GetShadow(kGeChartArea));
}

TEST(GraphLayout, PaletteColoursBySeriesPosition)
{
    // By hand from the palettes and ShadeChannel (lightening truncates):
    // fill palette 1 = $00FF84 (R 132, G 255, B 0), line palette 1 = $00AA00.
    //   0.35: R 132 + trunc(0.35 * 123) = 175, B trunc(0.35 * 255) = 89 -> $0059FFAF
    //   0.25: R 132 + trunc(0.25 * 123) = 162, B trunc(0.25 * 255) = 63 -> $003FFFA2
    //   its inverse: R 93, G 0, B 192 -> $00C0005D
    struct Case
    {
        // Position of the series. Colours repeat every 23 positions and symbols every 10.
        int index;
        TColor fill;
        // The palette fill lightened by 0.35, for interpolated bars.
        TColor fill14;
        // The palette fill lightened by 0.25, for markers.
        TColor fill16;
        // Each channel of the lightened marker fill taken from 255, so selected and excluded
        // points stand out from the normal markers.
        TColor inverse16;
        TColor line;
        int symbol;
    };
    // Position 24 wraps to colour 24 - 23 = 1 and so repeats the first row, but its symbol is 24
    // mod 10 = 4. Colours and symbols must therefore wrap separately.
    const Case cases[] = {
        {1, 0x00FF84, 0x59FFAF, 0x3FFFA2, 0xC0005D, 0x00AA00, 1},
        {24, 0x00FF84, 0x59FFAF, 0x3FFFA2, 0xC0005D, 0x00AA00, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A new layout for each case, so that colours left by the first cannot make the second
        // pass.
        auto layout = MakeSeriesLayout();
        layout->SetPaletteColors(c.index);
        EXPECT_EQ(layout->GetFillColor(13), c.fill);
        EXPECT_EQ(layout->GetFillColor(14), c.fill14);
        EXPECT_EQ(layout->GetFillColor(15), c.fill);
        EXPECT_EQ(layout->GetFillColor(16), c.fill16);
        EXPECT_EQ(layout->GetFillColor(17), c.inverse16);
        EXPECT_EQ(layout->GetFillColor(18), c.inverse16);
        EXPECT_EQ(layout->GetFillColor(19), 0xFF0000);  // untouched
        for (int e = 29; e <= 32; ++e)
            EXPECT_EQ(layout->GetPenColor(e), c.line);
        for (int e = 16; e <= 18; ++e)
            EXPECT_EQ(layout->GetSymbol(e), c.symbol);
        EXPECT_EQ(layout->GetSymbol(19), 0);
        // The palette also widens the trend line from its default 1 to 2, while the marker line
        // next to it stays at 1.
        EXPECT_EQ(layout->GetLineWidth(29), 2);
        EXPECT_EQ(layout->GetLineWidth(30), 1);
    }
    auto ten = MakeSeriesLayout();
    ten->SetPaletteColors(10);
    // 10 mod 10 = 0, the point where the symbols start over.
    EXPECT_EQ(ten->GetSymbol(16), 0);
    auto zero = MakeSeriesLayout();
    auto twentyThree = MakeSeriesLayout();
    zero->SetPaletteColors(0);
    twentyThree->SetPaletteColors(23);
    // Position 23 is the first to wrap, so it has to give the same fills as position 0 for all the
    // elements the palette colours.
    for (int e = 13; e <= 18; ++e)
        EXPECT_EQ(zero->GetFillColor(e), twentyThree->GetFillColor(e));
    EXPECT_EQ(zero->GetFillColor(13), 0x007FFF);
    // No caller passes a negative index: nothing changes.
    auto negative = MakeSeriesLayout();
    negative->SetPaletteColors(-1);
    EXPECT_EQ(negative->GetFillColor(13), 0x007FFF);
    // The fill check alone would not do, since palette colour 0 is also 0x007FFF. The trend line
    // staying at width 1 and not 2 shows that the call did nothing.
    EXPECT_EQ(negative->GetLineWidth(29), 1);
}

TEST(GraphLayout, CopyFromInvertsGreysAndShades)
{
    // Inverting the symbolic pen -7 means resolving it to RGB first. The numbers expected below
    // need the text colour to be RGB(10, 20, 30), so this must stay in place for the whole test.
    PinnedPalette palette;
    // A source with every colour changed.
    auto source = WholeTableLayout();
    for (int e = 0; e < 34; ++e) {
        // A grey per element that gives away where a copied colour came from: pen 5 is 0x060606
        // and fill 8 is 0x020202 * 9 = 0x121212. The largest channel is 68, so nothing carries
        // into the next one.
        source->SetPenColor(e, 0x010101 * (e + 1));
        source->SetFillColor(e, 0x020202 * (e + 1));
    }
    const auto fresh = [] { return MakeSeriesLayout(); };

    {
        SCOPED_TRACE("Mask 0 with InvertSelected copies the colours of non-data elements only");
        auto layout = fresh();
        layout->SetInvertSelected(true);
        // The two flags and the mask work together: mask 0 still copies text and legend colours
        // here, while bars and marker lines keep their own.
        layout->CopyFrom(source.get(), 0, 0);
        EXPECT_EQ(layout->GetPenColor(kGeObjectText), 0x060606);
        EXPECT_EQ(layout->GetFillColor(kGeTrendLegend), 0x121212);
        EXPECT_EQ(layout->GetPenColor(kGeBar), -7);
        EXPECT_EQ(layout->GetFillColor(kGeBar), 0x007FFF);
        EXPECT_EQ(layout->GetPenColor(kGeMarkerLine), 0xFF0000);
    }
    {
        SCOPED_TRACE("Mask 1 with InvertSelected inverts the data elements' own pens");
        auto layout = fresh();
        layout->SetInvertSelected(true);
        layout->CopyFrom(source.get(), LayoutCopy::PenColors, 0);
        // The layout's own 0xFF0000 is inverted. The source's pen 30 would be 0x1F1F1F, so neither
        // that nor its inverse may appear.
        EXPECT_EQ(layout->GetPenColor(kGeMarkerLine), 0x00FFFF);
        // The mask names pens only, so the fill is neither copied nor inverted.
        EXPECT_EQ(layout->GetFillColor(kGeBar), 0x007FFF);
    }
    {
        SCOPED_TRACE("InvertAll inverts the own colours whatever the mask");
        auto layout = fresh();
        layout->SetInvertAll(true);
        layout->CopyFrom(source.get(), 0, 0);
        // From 0x007FFF: red 255 becomes 0, green 127 becomes 128 and blue 0 becomes 255.
        EXPECT_EQ(layout->GetFillColor(kGeBar), 0xFF8000);
        // The text colour RGB(10, 20, 30) inverted: RGB(245, 235, 225).
        EXPECT_EQ(layout->GetPenColor(kGeBar), MakeRGB(245, 235, 225));
    }
    {
        SCOPED_TRACE("GreyScale");
        // Pen 30 = $FF0000 (blue 255): Round(0.072169 * 255) = Round(18.40) = 18.
        auto layout = fresh();
        layout->SetGreyScale(true);
        // The layout is its own source, so nothing comes in from outside and the only change is
        // the conversion to grey.
        layout->CopyFrom(layout.get(), LayoutCopy::PenColors, 0);
        EXPECT_EQ(layout->GetPenColor(kGeMarkerLine), 0x121212);
    }
    {
        SCOPED_TRACE("ApplyColorShade darkens by the element's shade, halves to even");
        // Fill 13 $007FFF (R 255, G 127) at 50 %: Round(127.5) = 128, Round(63.5) = 64.
        auto layout = fresh();
        layout->SetApplyColorShade(true);
        layout->SetColorShade(kGeBar, 50);
        layout->CopyFrom(layout.get(), LayoutCopy::FillColors, 0);
        EXPECT_EQ(layout->GetFillColor(kGeBar), 0x004080);
        // The shade is used up once it is part of the colour. If it stayed at 50, copying again
        // would darken the bar a second time.
        EXPECT_EQ(layout->GetColorShade(kGeBar), 0);
    }
}

TEST(GraphLayout, CopyFromFontsKeepTheirSizeUnlessAsked)
{
    auto source = WholeTableLayout();
    KIVFont big(QFont(QStringLiteral("DejaVu Serif"), 20), 0x0000FF);
    big.setBold(true);
    source->SetFont(kGeTitle, big);
    // Deliberately different from the font's own red, so that the check on the font colour can
    // tell the two apart.
    source->SetPenColor(kGeTitle, 0x00FF00);

    auto layout = ProjectLayout();
    layout->GetFont(kGeTitle)->setPointSize(11);
    // Fonts travel with the pen colours: this mask alone brings over family and bold, while the
    // size stays at the 11 points set above.
    layout->CopyFrom(source.get(), LayoutCopy::PenColors, 0);
    const KIVFont* font = layout->GetFont(kGeTitle);
    EXPECT_EQ(font->family(), "DejaVu Serif");
    EXPECT_TRUE(font->bold());
    EXPECT_EQ(font->pointSize(), 11);
    // The font takes the element's new pen colour, not the source font's.
    EXPECT_EQ(font->Color(), 0x00FF00);

    // The same copy with the size flag added now replaces 11 by the source's 20.
    layout->CopyFrom(source.get(), LayoutCopy::PenColors | LayoutCopy::RadiiAndFontSizes, 0);
    EXPECT_EQ(layout->GetFont(kGeTitle)->pointSize(), 20);
}

TEST(GraphLayout, RecursiveAutoColoursGiveSeriesTheirPalette)
{
    FakeLayoutChart chart(3);
    MxGraphLayout& top = chart.Layout();
    // Recursion has to be on before the copy. Without it the chart has no sub-objects, and the
    // series would never get their colours.
    top.SetRecursive(true);
    top.SetAutoColors(true);
    // Copying onto itself runs the recolouring over the whole tree without bringing in foreign
    // values.
    top.CopyFrom(&top, LayoutCopy::All, 0);
    // The position counts within each axis, so all three axes must show the same sequence and not
    // carry on where the previous axis stopped.
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        // Position 0 keeps the colours it had (those of a new series).
        EXPECT_EQ(chart.Series(a, 0).GetFillColor(kGeBar), 0x007FFF);
        EXPECT_EQ(chart.Series(a, 1).GetFillColor(kGeBar), 0x00FF84);
        EXPECT_EQ(chart.Series(a, 1).GetPenColor(kGeTrendLine), 0x00AA00);
        EXPECT_EQ(chart.Series(a, 2).GetFillColor(kGeBar), 0xFFFF00);
        EXPECT_EQ(chart.Series(a, 2).GetPenColor(kGeTrendLine), 0xD60000);
    }
    // Switched off while the layout is still recursive. After the next line a setter acts on the
    // top layout alone.
    top.SetAutoColors(false);
    top.SetRecursive(false);
}

TEST(GraphLayout, RecursiveOffReachesEveryLayoutItSwitchedOn)
{
    FakeLayoutChart chart(2);
    chart.Layout().SetRecursive(true);
    for (MxGraphLayout* layout : chart.AllLayouts())
        EXPECT_TRUE(layout->GetRecursive());
    chart.Layout().SetShadowColor(0x0000FF);
    // The last series of the last axis, two levels below the chart, so the setting must have
    // passed through the axis.
    EXPECT_EQ(chart.Series(2, 1).GetShadowColor(), 0x0000FF);
    // The walk down has to happen before the chart's own flag is cleared. A layout that is not
    // recursive reports no sub-objects, so the ones below would stay switched on.
    chart.Layout().SetRecursive(false);
    for (MxGraphLayout* layout : chart.AllLayouts())
        EXPECT_FALSE(layout->GetRecursive());
    // Without it, settings stay with the layout they are given to.
    chart.Layout().SetShadowColor(0x00FF00);
    EXPECT_EQ(chart.Series(2, 1).GetShadowColor(), 0x0000FF);
}

TEST(GraphLayout, XmlWritesWhatTheGettersAnswer)
{
    auto layout = MakeSeriesLayout();
    XmlElement element(QStringLiteral("gle"));
    layout->Save(element);
    // A series layout owns no title, yet writes its pen colour.
    EXPECT_EQ(element.attribute("PCL10"), "-7");
    EXPECT_EQ(element.attribute("PCL260"), "-7");
    // Attribute names end in the element's code and not its number: 310 is element 14. Colours are
    // written in decimal, so 0x007FFF becomes 32767.
    EXPECT_EQ(element.attribute("FCL310"), "32767");
    EXPECT_EQ(element.attribute("shdcol"), "8421504");
    QStringList radii;
    QStringList shadows;
    // The attributes come in the order they were written, which the list comparisons below depend
    // on: all radii before the symbols, and each group in element order.
    for (const auto& [name, value] : element.attributes()) {
        if (name.startsWith("RAD") || name.startsWith("SYM"))
            radii << name;
        if (name.startsWith("SHA"))
            shadows << name;
    }
    EXPECT_EQ(radii, QStringList({"RAD150", "RAD155", "RAD160", "RAD170", "SYM150", "SYM155", "SYM160",
                                  "SYM170"}));
    // Elements 5 to 19. In element order SHA60 comes first and SHA170 last; sorted by name, SHA100
    // would lead.
    EXPECT_EQ(shadows.size(), 15);
    EXPECT_EQ(shadows.first(), "SHA60");
    EXPECT_EQ(shadows.last(), "SHA170");
    QStringList fonts;
    // Fonts are child elements, not attributes, one for each of the elements 0 to 12.
    for (const auto& child : element.children())
        fonts << child->tag();
    EXPECT_EQ(fonts, QStringList({"FON10", "FON20", "FON30", "FON40", "FON50", "FON60", "FON65", "FON70",
                                  "FON80", "FON90", "FON100", "FON110", "FON120"}));
    // 1 + 34 + 2 * 19 + 2 * 29 + 2 * 4 + 15 attributes.
    EXPECT_EQ(element.attributes().size(), 1 + 34 + 38 + 58 + 8 + 15);
}

TEST(GraphLayout, XmlRoundTripGivesEveryValueBack)
{
    auto layout = MakeSeriesLayout();
    layout->SetShadowColor(0x112233);
    for (int e = 0; e < 34; ++e) {
        // Pen and fill vary in different bytes and end in 1 and 2, so a value read into the wrong
        // element or the wrong property cannot match by chance.
        layout->SetPenColor(e, 0x000100 * e + 1);
        layout->SetFillColor(e, 0x010000 * e + 2);
        // The remainders keep each value in a small range: fill styles 0 to 14, pen styles 0 to 5,
        // widths 1 to 7, radii 2 to 6 and symbols 0 to 9.
        layout->SetFillStyle(e, e % 15);
        layout->SetPenStyle(e, e % 6);
        layout->SetLineWidth(e, e % 7 + 1);
        layout->SetRadius(e, e % 5 + 2);
        layout->SetSymbol(e, e % 10);
        layout->SetShadow(e, e % 2 == 1);
    }
    KIVFont font(QFont(QStringLiteral("DejaVu Serif"), 14), 0x00FF00);
    font.setItalic(true);
    // Set after the loop, so the pen colour 0x000801 given to element 8 there cannot replace the
    // font's green.
    layout->SetFont(kGeTrendLegend, font);
    XmlElement element(QStringLiteral("gle"));
    layout->Save(element);

    // Starts from the defaults, so a value that Open fails to read shows up as a difference.
    auto reread = MakeSeriesLayout();
    reread->Open(element);
    EXPECT_EQ(reread->GetShadowColor(), 0x112233);
    // Every value the file holds: each property over its elements.
    for (int e = 0; e < 34; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(reread->GetPenColor(e), layout->GetPenColor(e));
        // Each property is compared only for the elements it is written for. A fill set on element
        // 30, say, is not in the XML and cannot come back.
        if (GraphProperty::kFillColor.Contains(e)) {
            EXPECT_EQ(reread->GetFillColor(e), layout->GetFillColor(e));
            EXPECT_EQ(reread->GetFillStyle(e), layout->GetFillStyle(e));
        }
        if (GraphProperty::kPenStyle.Contains(e)) {
            EXPECT_EQ(reread->GetPenStyle(e), layout->GetPenStyle(e));
            EXPECT_EQ(reread->GetLineWidth(e), layout->GetLineWidth(e));
        }
        if (GraphProperty::kSymbol.Contains(e)) {
            EXPECT_EQ(reread->GetRadius(e), layout->GetRadius(e));
            EXPECT_EQ(reread->GetSymbol(e), layout->GetSymbol(e));
        }
        // This needs no guard: outside 5 to 19 the setter ignored the call, so both layouts answer
        // false.
        EXPECT_EQ(reread->GetShadow(e), layout->GetShadow(e));
    }
    const KIVFont* back = reread->GetFont(kGeTrendLegend);
    EXPECT_EQ(back->family(), "DejaVu Serif");
    EXPECT_EQ(back->pointSize(), 14);
    EXPECT_TRUE(back->italic());
    EXPECT_EQ(back->Color(), 0x00FF00);
}

TEST(GraphLayout, XmlReadsOldColoursAndKeepsAbsentValues)
{
    auto layout = MakeSeriesLayout();
    // No PCL130 is given below, so this red has to survive the reading.
    layout->SetPenColor(kGeBar, 0x0000FF);
    XmlElement element(QStringLiteral("gle"));
    // This is 0xFF000008 written unsigned, and the next value is the same 32 bits written signed.
    // Both must be read as the symbolic pen -7.
    element.setAttribute("PCL10", "4278190088");
    element.setAttribute("PCL20", "-16777208");
    // 0xFF000005 unsigned, which is read as the symbolic fill -10.
    element.setAttribute("FCL200", "4278190085");
    element.setAttribute("FCL130", "255");
    // Out of the tables: kept as read (the drawing falls back).
    element.setAttribute("PST130", "9");
    element.setAttribute("SYM150", "12");
    layout->Open(element);
    EXPECT_EQ(layout->GetPenColor(kGeTitle), -7);
    EXPECT_EQ(layout->GetPenColor(kGeSubTitle), -7);
    EXPECT_EQ(layout->GetFillColor(kGeDiagramArea), -10);
    EXPECT_EQ(layout->GetFillColor(kGeBar), 255);
    EXPECT_EQ(layout->GetPenStyle(kGeBar), 9);
    EXPECT_EQ(layout->GetSymbol(kGeMarker), 12);
    EXPECT_EQ(layout->GetPenColor(kGeBar), 0x0000FF);
    // No FST160 was given, so element 18 keeps its default fill style.
    EXPECT_EQ(layout->GetFillStyle(kGeDataExcludedFromTrend), 9);

    for (const char* bad : {"PCL10", "FST130", "LWT130", "RAD150"}) {
        // A new element for each name, so that every throw comes from that one attribute. Text
        // that is not a number is an error, unlike a number outside the tables.
        XmlElement broken(QStringLiteral("gle"));
        broken.setAttribute(bad, "abc");
        EXPECT_THROW(layout->Open(broken), EConvertError) << bad;
    }
}

// A diagram A that links itself, diagram B and chart C, where B links C
// too: every walk meets each layout once.
TEST(GraphLayout, CyclicAndRepeatedLinksAreWalkedOnce)
{
    PinnedPalette palette;
    FakeLayoutOwner a;
    FakeLayoutOwner b;
    FakeLayoutChart c(1);
    a.MakeLayout(nullptr, kGeDiagramArea, GraphLayoutElements::kDiagram);
    b.MakeLayout(nullptr, kGeDiagramArea, GraphLayoutElements::kDiagram);
    // The link from A to itself would make a walk without a record of visited layouts run forever,
    // and C is reachable both directly and through B.
    a.below = {&a, &b, &c.chart};
    b.below = {&c.chart};
    // Read before the copy, which overwrites it.
    const TColor area = c.Layout().GetFillColor(kGeChartArea);

    a.layout->SetRecursive(true);
    EXPECT_TRUE(c.Series(0, 0).GetRecursive());
    EXPECT_EQ(a.layout->GetElements(), GraphLayoutElements::kDiagram | GraphLayoutElements::kChart |
                                           GraphLayoutElements::kChartAxis | GraphLayoutElements::kMetaSeries);
    // Neither diagram owns a bar, so the answer comes from the series below C.
    EXPECT_EQ(a.layout->GetFillColor(kGeBar), 0x007FFF);
    a.layout->SetInvertAll(true);
    a.layout->CopyFrom(a.layout.get(), LayoutCopy::All, 0);
    EXPECT_EQ(c.Layout().GetFillColor(kGeChartArea), InvertColor(area));
    // Inversion shows a repeated visit: done once, 0x007FFF gives 0xFF8000, but a second time
    // would turn it back to 0x007FFF.
    EXPECT_EQ(c.Series(0, 0).GetFillColor(kGeBar), 0xFF8000);
    a.layout->SetInvertAll(false);
    a.layout->SetRecursive(false);
    EXPECT_FALSE(c.Series(0, 0).GetRecursive());
    // B has to be checked as well, since it lies on the second path to C and must not be left
    // switched on.
    EXPECT_FALSE(b.layout->GetRecursive());
}

TEST(GraphLayout, DefaultsComeFromTheParent)
{
    auto parent = ProjectLayout();
    // The parent's values all differ from the table's (fill 0x007FFF, no shadow, shadow colour
    // 0x808080), so a match in the series can only come from the parent.
    parent->SetFillColor(kGeBar, 0x00FF00);
    parent->SetShadow(kGeBar, true);
    parent->SetShadowColor(0x111111);
    parent->GetFont(kGeTrendLegend)->setPointSize(15);
    auto series = MakeSeriesLayout(parent.get());
    EXPECT_EQ(series->GetParentLayout(), parent.get());
    EXPECT_EQ(series->GetFillColor(kGeBar), 0x00FF00);
    EXPECT_TRUE(series->GetShadow(kGeBar));
    EXPECT_EQ(series->GetShadowColor(), 0x111111);
    EXPECT_EQ(series->GetFont(kGeTrendLegend)->pointSize(), 15);
    // A default font is what every font starts as.
    KIVFont serif(QFont(QStringLiteral("DejaVu Serif"), 13), 0x00FF00);
    // There is no parent here, so the fonts come from the one passed in.
    auto withFont = MxGraphLayout::Create(nullptr, nullptr, kGePlotArea, GraphLayoutElements::kMetaSeries, &serif);
    EXPECT_EQ(withFont->GetFont(kGeChartTitle)->family(), "DejaVu Serif");
    EXPECT_EQ(withFont->GetDefaultFont()->pointSize(), 13);
}
