// The diagram plot: the member grid, the bands of titles and subtitles, the
// legend's columns, and what a rendered diagram shows in each cell.
#include <stdexcept>

#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/DiagramPlot.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "tests/charts/StubChart.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// A member that records the cell it was given and fills it, optionally
// spilling Spill pixels past its right edge, or raises.
class StubMember : public AVisibleNodeComponentImpl, public IDiagramTarget
{
public:
    class Plot : public MxDiagramTargetPlot
    {
    public:
        explicit Plot(StubMember* member) : MxDiagramTargetPlot(nullptr), member(member) { ++member->plotsAlive; }
        ~Plot() override { --member->plotsAlive; }
        void Draw(QPainter& canvas, const QRectF& rect, double) override
        {
            member->cells << rect;
            if (member->raises)
                throw std::runtime_error("member fails");
            if (!member->notice.isEmpty())
                AddDrawingNotice(member->notice);
            canvas.fillRect(QRectF(rect.topLeft(), rect.bottomRight() + QPointF(member->spill + 1, 1)),
                            member->colour);
        }
        StubMember* member;
    };

    bool GetPersistent() const override { return true; }
    void SetPersistent(bool) override {}
    IDiagramParent* GetDiagramParent() const override { return nullptr; }
    std::unique_ptr<MxDiagramTargetPlot> CreatePlot(QObject*) override { return std::make_unique<Plot>(this); }

    QList<QRectF> cells;
    QColor colour = Qt::red;
    int spill = 0;
    bool raises = false;
    QString notice;
    int plotsAlive = 0;
};

// Every character 6 x 10; texts and legend lines are recorded, not drawn.
class RecordingPlot : public MxDiagramPlot
{
public:
    using MxDiagramPlot::MxDiagramPlot;
    QStringList placed;

protected:
    QSize MeasureText(QPainter&, int, const QString& text) override { return {6 * static_cast<int>(text.size()), 10}; }
    void PlaceText(QPainter&, int element, bool rotated, const QString& text, double x, double y) override
    {
        placed << QStringLiteral("%1 %2 %3 (%4, %5)").arg(element).arg(rotated).arg(text).arg(x).arg(y);
    }
    void PlaceLegendLine(QPainter&, const QString& text, double x, double y) override
    {
        placed << QStringLiteral("legend %1 (%2, %3)").arg(text).arg(x).arg(y);
    }
};

class DiagramPlotTest : public testing::Test
{
protected:
    DiagramPlotTest() { items = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Items"}); }
    ~DiagramPlotTest() override { items->Free(); }

    StubMember* NewMember(QColor colour)
    {
        auto* member = CreateNode<StubMember>({.Owner = items, .Caption = "Member", .XmlTag = "Item"});
        member->colour = colour;
        return member;
    }
    MxDiagram* NewDiagram(const QList<StubMember*>& members)
    {
        MxDiagram* diagram = MxDiagram::Create(items, nullptr, QString(), true);
        for (StubMember* member : members)
            diagram->AddLink(member, true);
        return diagram;
    }
    // Draws into a 1000 x 700 picture over R (0, 0, 999, 699).
    QImage Render(MxDiagram* diagram, RecordingPlot* plot = nullptr)
    {
        QImage image(1000, 700, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        RecordingPlot own(diagram);
        (plot ? *plot : own).Draw(painter, QRectF(0, 0, 999, 699), 1.0);
        return image;
    }

    FakeNodeOwner owner;
    TestCollection* items = nullptr;
};

TEST(DiagramGrid, ColumnsAndRowsFollowTheDrawingRule)
{
    // sqrt(N) up for N <= 2, else to the nearest: worked by hand.
    const struct { int members, columns, rows; } cases[] = {
        {1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {5, 2, 3}, {6, 2, 3}, {7, 3, 3},
        {12, 3, 4}, {13, 4, 4}, {20, 4, 5}, {21, 5, 5},
    };
    for (const auto& c : cases) {
        const int columns = MxDiagram::DefaultColumns(c.members);
        EXPECT_EQ(columns, c.columns) << c.members;
        EXPECT_EQ((c.members + columns - 1) / columns, c.rows) << c.members;
    }
}

TEST(DiagramGrid, InnerEdgesAreWholeUnitsThatNeverOverlap)
{
    // x 0..1000 in 3 columns: 333.33 and 666.67 rounded inwards.
    const QList<QRect> cells = DiagramCells(QRect(QPoint(0, 0), QPoint(1000, 100)), 3, 3);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0], QRect(QPoint(0, 0), QPoint(333, 100)));
    EXPECT_EQ(cells[1], QRect(QPoint(334, 0), QPoint(666, 100)));
    EXPECT_EQ(cells[2], QRect(QPoint(667, 0), QPoint(1000, 100)));
    // Fixed columns 0 draw one column.
    EXPECT_EQ(DiagramCells(QRect(QPoint(0, 0), QPoint(10, 10)), 2, 0).size(), 2);
    EXPECT_EQ(DiagramCells(QRect(QPoint(0, 0), QPoint(10, 10)), 2, 0)[1].top(), 5);
}

TEST_F(DiagramPlotTest, ThreeMembersFillTheirCellsInsideTheMargins)
{
    StubMember* a = NewMember(Qt::red);
    StubMember* b = NewMember(Qt::green);
    StubMember* c = NewMember(Qt::blue);
    b->spill = 50;
    MxDiagram* diagram = NewDiagram({a, b, c});
    RecordingPlot plot(diagram);
    const QImage image = Render(diagram, &plot);

    // Margins 0.03, 0.03, 0.03, 0.05 of 999 x 699: 29.97, 20.97, 969.03, 664.05.
    EXPECT_EQ(plot.MemberArea(), QRect(QPoint(30, 21), QPoint(969, 664)));
    // CW 469.5, CH 321.5.
    EXPECT_EQ(a->cells, QList<QRectF>({QRectF(QPointF(30, 21), QPointF(499, 342))}));
    EXPECT_EQ(b->cells, QList<QRectF>({QRectF(QPointF(500, 21), QPointF(969, 342))}));
    EXPECT_EQ(c->cells, QList<QRectF>({QRectF(QPointF(30, 343), QPointF(499, 664))}));
    EXPECT_EQ(diagram->GetColumns(), 2);

    EXPECT_EQ(image.pixelColor(264, 180), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(499, 342), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(969, 21), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(30, 664), QColor(Qt::blue));
    // The spill past the member area, the margins and the empty fourth cell
    // show the area's fill, not a member's colour.
    const QColor area = image.pixelColor(10, 10);
    EXPECT_EQ(image.pixelColor(990, 100), area);
    EXPECT_EQ(image.pixelColor(700, 500), area);
    EXPECT_EQ(image.pixelColor(500, 690), area);
    KeepPicture(image, QStringLiteral("diagram_plot_three.png"));
}

TEST_F(DiagramPlotTest, AMemberChartsGrowthNoticeComesBackOnceFromTheDiagram)
{
    // Two charts plotting growth curves without growth parameters: the
    // diagram's drawing hands the notice back once, after painting.
    static StubChartAnalysis noGrowth;
    MxDiagram* diagram = NewDiagram({});
    for (int c = 0; c < 2; ++c) {
        auto* chart = StubChart::Create<StubChart>(items, nullptr, QStringLiteral("Chart"));
        chart->SetPlotType(PlotType::ScatterSingleY);
        chart->analysis = &noGrowth;
        chart->starts = {2000, 2001, 2002};
        chart->widths = {0, 0, 0};
        chart->AddValues(ChartAxisIndex::Y, "Length", {10, 20, 30})->SetPlotVBGF(true);
        diagram->AddLink(chart, true);
    }
    QImage image(1000, 700, QImage::Format_RGB32);
    EXPECT_EQ(RenderDiagramTarget(diagram, image, QRectF(0, 0, 999, 699), 1.0),
              (MxDrawingNotices{{MsgKind::Information, QStringLiteral("von Bertalanffy growth parameters are missing "
                                                                      "or inncorrect in the analysis properties")}}));
}

TEST_F(DiagramPlotTest, UnresolvedLinksTakeNoCell)
{
    StubMember* a = NewMember(Qt::red);
    StubMember* b = NewMember(Qt::green);
    XmlElement element("Diagram");
    element.setAttribute("Caption", "D");
    element.setIntAttribute("Id", 50);
    for (int id : {a->GetId(), 99, b->GetId()})
        element.appendChild("DgrRef").setIntAttribute("Id", id);
    MxDiagram* diagram = MxDiagram::Create(items, &element);
    Render(diagram);
    ASSERT_EQ(a->cells.size(), 1);
    ASSERT_EQ(b->cells.size(), 1);
    EXPECT_EQ(a->cells[0].top(), b->cells[0].top());  // side by side
    EXPECT_LT(a->cells[0].right(), b->cells[0].left());
    EXPECT_EQ(diagram->GetColumns(), 2);
}

TEST_F(DiagramPlotTest, AFailingMemberIsFreedAndEndsTheDrawing)
{
    StubMember* a = NewMember(Qt::red);
    StubMember* b = NewMember(Qt::green);
    a->raises = true;
    MxDiagram* diagram = NewDiagram({a, b});
    EXPECT_THROW(Render(diagram), std::runtime_error);
    EXPECT_EQ(a->plotsAlive, 0);
    EXPECT_TRUE(b->cells.isEmpty());
}

TEST_F(DiagramPlotTest, BothSubtitlesUpStackUnderEachOther)
{
    MxDiagram* diagram = NewDiagram({NewMember(Qt::red)});
    diagram->SetSubtitle1("One");
    diagram->SetSubtitle2("Two");
    diagram->SetShowSubtitle1(true);
    diagram->SetShowSubtitle2(true);
    RecordingPlot plot(diagram);
    Render(diagram, &plot);
    // Band 10 + 5 each: top 20.97 + 15 + 15 = 50.97, rounded 51;
    // subtitle 2 one band under subtitle 1: 20.97 + 15.
    EXPECT_EQ(plot.MemberArea().top(), 51);
    EXPECT_DOUBLE_EQ(plot.Subtitle1Anchor().y(), 20.97);
    EXPECT_DOUBLE_EQ(plot.Subtitle2Anchor().y(), 35.97);
    EXPECT_TRUE(plot.placed.contains("1 0 Two (499.5, 35.97)")) << qPrintable(plot.placed.join('\n'));
}

TEST_F(DiagramPlotTest, TurnedSubtitlesKeepTheirBandsBesideTheMembers)
{
    // Left margin 29.97, band 10 + 5 each.  Subtitle 1 left and subtitle 2
    // right: each stays in the band it took, subtitle 1 centred at
    // 0.5 x 15 + 29.97 - 5 = 32.47 (moved by subtitle 2's band it stood at
    // 52.47, over the members from 45 on).  Both left: subtitle 1 outside,
    // subtitle 2 inside it at 32.47 + 15.
    struct Case
    {
        int pos2;
        double x1;
        double x2;
        int memberLeft;
    };
    for (const Case& c : {Case{SubtitlePos::Right, 32.47, 966.53, 45}, Case{SubtitlePos::Left, 32.47, 47.47, 60}}) {
        MxDiagram* diagram = NewDiagram({NewMember(Qt::red)});
        diagram->SetSubtitle1("One");
        diagram->SetSubtitle2("Two");
        diagram->SetShowSubtitle1(true);
        diagram->SetShowSubtitle2(true);
        diagram->SetSubtitle1Pos(SubtitlePos::Left);
        diagram->SetSubtitle2Pos(c.pos2);
        RecordingPlot plot(diagram);
        Render(diagram, &plot);
        EXPECT_DOUBLE_EQ(plot.Subtitle1Anchor().x(), c.x1) << c.pos2;
        EXPECT_DOUBLE_EQ(plot.Subtitle2Anchor().x(), c.x2) << c.pos2;
        EXPECT_EQ(plot.MemberArea().left(), c.memberLeft) << c.pos2;
        // The turned text is 10 wide around its anchor.
        EXPECT_LE(plot.Subtitle1Anchor().x() + 5, plot.MemberArea().left()) << c.pos2;
    }
}

TEST_F(DiagramPlotTest, ALongSubtitleBreaksIntoLinesThatItsBandHolds)
{
    // 6 units a character: 999 - 2 x 5 = 989 hold 164 characters.  Three
    // words of 100 characters take three lines; the band under the members
    // holds them: 3 x 10 + 5 more than the margin.
    const QString word(100, QLatin1Char('w'));
    MxDiagram* diagram = NewDiagram({NewMember(Qt::red)});
    diagram->SetSubtitle2(word + " " + word + " " + word);
    diagram->SetShowSubtitle2(true);
    diagram->SetSubtitle2Pos(SubtitlePos::Down);
    RecordingPlot plot(diagram);
    Render(diagram, &plot);
    // Down: 699 - 0.5 x 34.95 - 35.
    const double y = 699 - 0.5 * 34.95 - 35;
    EXPECT_EQ(plot.placed.filter(word), QStringList({QStringLiteral("1 0 %1 (499.5, %2)").arg(word).arg(y),
                                                     QStringLiteral("1 0 %1 (499.5, %2)").arg(word).arg(y + 10),
                                                     QStringLiteral("1 0 %1 (499.5, %2)").arg(word).arg(y + 20)}));
    EXPECT_EQ(plot.MemberArea().bottom(), 629);  // 664.05 - 35, rounded
    // A text that fits stays one line.
    diagram->SetSubtitle2("Gillnets of 10 to 60 mm");
    RecordingPlot fitting(diagram);
    Render(diagram, &fitting);
    EXPECT_EQ(fitting.placed.filter("Gillnets").size(), 1);
}

TEST_F(DiagramPlotTest, TheLegendContinuesInASecondColumn)
{
    MxDiagram* diagram = NewDiagram({});
    diagram->SetShowLegend(true);
    diagram->SetLegendLines({"ab", "abcd", "abc"});
    RecordingPlot plot(diagram);
    Render(diagram, &plot);
    // From (0.05 x 999, 0.95 x 699), lines 12 high, bottom 699: the third
    // would end at 700.05, so it starts a column 24 + 20 to the right.
    EXPECT_EQ(plot.placed, QStringList({"legend ab (49.95, 664.05)", "legend abcd (49.95, 676.05)",
                                        "legend abc (93.95, 664.05)"}));
}

// Legend entries whose broken lines run past the picture each take one
// line, shortened with an ellipsis to their column's width; what even
// that cannot show is told in a notice, never left out in silence.
TEST_F(DiagramPlotTest, ALegendTooLongForThePictureShortensItsEntriesOrSaysWhatItLeftOut)
{
    // From (49.95, 664.05) to the bottom at 699: two lines 12 high per column.
    const QString words = QStringLiteral("L50% = 23.40 cm").repeated(20);
    struct Case
    {
        int entries;
        int shown;
        QString notice;
    };
    for (const Case& c : {Case{3, 3, QString()},
                          Case{100, 0, QStringLiteral("legend lines shown: enlarge the window to read them all")}}) {
        MxDiagram* diagram = NewDiagram({});
        QStringList entries;
        for (int i = 0; i < c.entries; ++i)
            entries << QStringLiteral("Gear%1: ").arg(i) + words;
        diagram->SetLegendLines(entries);
        diagram->SetShowLegend(true);
        RecordingPlot plot(diagram);
        Render(diagram, &plot);
        const QStringList legend = plot.placed.filter(QStringLiteral("legend "));
        const QStringList notices = NoticeTexts(plot.TakeNotices());
        if (c.notice.isEmpty()) {
            ASSERT_EQ(legend.size(), c.shown);
            for (int i = 0; i < c.shown; ++i) {
                EXPECT_TRUE(legend.at(i).startsWith(QStringLiteral("legend Gear%1: L50%").arg(i))) << legend.at(i).toStdString();
                EXPECT_TRUE(legend.at(i).section(QStringLiteral(" ("), 0, 0).endsWith(QChar(0x2026))) << legend.at(i).toStdString();
            }
            EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices.first().startsWith(QStringLiteral("%1 of %2 ").arg(legend.size()).arg(c.entries)))
                << notices.first().toStdString();
            EXPECT_TRUE(notices.first().endsWith(c.notice)) << notices.first().toStdString();
            EXPECT_LT(legend.size(), c.entries);
        }
    }
}

namespace {

// A diagram whose legend is a block that reads in one column.
class BlockDiagram : public MxDiagram
{
public:
    using MxDiagram::MxDiagram;
    bool KeepsLegendInOneColumn() const override { return true; }
};

}  // namespace

TEST_F(DiagramPlotTest, ALegendBlockInTheBandUnderTheMembersKeepsOneColumn)
{
    // From (0.1 x 999, 0.85 x 699) in a band of 0.15 x 699 = 104.85: ten
    // lines 12 high need 120, so the band grows by 15.15 and the block
    // starts at 699 - 120 = 579, the member area ending there.  With 40
    // lines the band stops at half the height and the block continues in a
    // second column.
    struct Case
    {
        int lines;
        double top;
        int memberBottom;
        int columns;
    };
    for (const Case& c : {Case{10, 579, 579, 1}, Case{40, 349.5, 350, 2}}) {
        auto* diagram = MxDiagram::Create<BlockDiagram>(items, nullptr, QString(), true);
        diagram->AddLink(NewMember(Qt::red), true);
        QStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines << QStringLiteral("line %1").arg(i);
        diagram->SetLegendLines(lines);
        diagram->SetShowLegend(true);
        diagram->SetBottomMargin(0.15);
        diagram->SetLegendPos({0.1, 0.85});
        RecordingPlot plot(diagram);
        Render(diagram, &plot);
        EXPECT_EQ(plot.placed.value(0), QStringLiteral("legend line 0 (99.9, %1)").arg(c.top)) << c.lines;
        EXPECT_EQ(plot.MemberArea().bottom(), c.memberBottom) << c.lines;
        QSet<QString> columns;
        for (const QString& placed : plot.placed)
            columns << placed.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0);
        EXPECT_EQ(columns.size(), c.columns) << c.lines;
    }
}

TEST_F(DiagramPlotTest, NestedDiagramsDrawAndACycleStops)
{
    StubMember* a = NewMember(Qt::red);
    MxDiagram* inner = NewDiagram({a});
    MxDiagram* outer = NewDiagram({});
    outer->AddLink(inner, true);
    const QImage image = Render(outer);
    ASSERT_EQ(a->cells.size(), 1);
    EXPECT_EQ(image.pixelColor(a->cells[0].center().toPoint()), QColor(Qt::red));

    // A cycle forced past every check draws each diagram once.
    XmlElement element("Diagram");
    inner->Save(element);
    element.appendChild("DgrRef").setIntAttribute("Id", outer->GetId());
    inner->Open(element);
    a->cells.clear();
    Render(outer);
    EXPECT_EQ(a->cells.size(), 1);
}

}  // namespace

namespace {

TEST_F(DiagramPlotTest, RealTextsDrawInTheirBands)
{
    MxDiagram* diagram = NewDiagram({NewMember(Qt::red), NewMember(Qt::green)});
    diagram->SetTitle("Catch by gear");
    diagram->SetShowTitle(true);
    diagram->SetSubtitle1("Left side");
    diagram->SetShowSubtitle1(true);
    diagram->SetSubtitle1Pos(SubtitlePos::Left);
    diagram->SetShowLegend(true);
    diagram->SetLegendLines({"Gillnet 2019", "Trap 2020"});
    diagram->SetLegendPos({0.05, 0.9});
    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        MxDiagramPlot plot(diagram);
        plot.Draw(painter, QRectF(0, 0, 999, 699), 1.0);
        // The member area starts under the title band and right of the turned subtitle.
        EXPECT_GT(plot.MemberArea().top(), 21);
        EXPECT_GT(plot.MemberArea().left(), 30);
    }
    KeepPicture(image, QStringLiteral("diagram_plot_texts.png"));
    auto inked = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(400, 10, 600, 30));   // the title around the centre at the top
    EXPECT_TRUE(inked(0, 200, 35, 500));    // the turned subtitle at the left
    EXPECT_TRUE(inked(40, 625, 200, 660));  // the legend near the bottom left
}

}  // namespace
