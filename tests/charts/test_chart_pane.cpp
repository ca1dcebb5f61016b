// The control pane beside a chart or diagram picture, on fake targets.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>

#include <gtest/gtest.h>

#include "charts/ui/ChartPane.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/CommandIds.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/KIVTreeView.h"
#include "tests/charts/ChartNodeFakes.h"
#include "tests/charts/ChartPageSupport.h"

namespace {

// The tree as indented captions.
void TreeLines(const QTreeWidgetItem* item, int depth, QStringList& lines)
{
    // Two spaces per level, with the root at depth 0: an axis of a chart inside a diagram is at
    // depth 2 and gets four.
    lines << QString(depth * 2, QLatin1Char(' ')) + KIVTreeView::ItemNode(item)->GetCaption();
    for (int i = 0; i < item->childCount(); ++i)
        TreeLines(item->child(i), depth + 1, lines);
}

QStringList TreeLines(const KIVTreeView* tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        TreeLines(tree->topLevelItem(i), 0, lines);
    return lines;
}

// The texts keep the row order, so an index found in the result can be used as a row of the list.
QStringList ListTexts(const KIVCheckListBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A key event as the platform sends it: a modifier key's release still
// carries its modifier.
void PressKey(QWidget* widget, int key, QEvent::Type type = QEvent::KeyPress)
{
    const bool releasingShift = key == Qt::Key_Shift && type == QEvent::KeyRelease;
    QKeyEvent event(type, key, releasingShift ? Qt::ShiftModifier : Qt::NoModifier);
    // sendEvent() delivers before it returns, so the effect of a key can be checked on the next
    // line.
    QApplication::sendEvent(widget, &event);
}

// Tests build their nodes first and the pane last, because the pane fills its tree when it is
// constructed. Later changes to the links need RebuildTree().
class ChartPaneTest : public testing::Test
{
protected:
    // The call log is shared between tests, so it is emptied before and after each one.
    ChartPaneTest() { ChartCallLog().clear(); }
    ~ChartPaneTest() override
    {
        // The pane goes first, while the nodes in its tree and the view it refers to still exist.
        pane.reset();
        // Nodes are held by QPointer, so one that has already been destroyed reads as null and is
        // not freed twice. Series and axes are not listed here.
        for (const QPointer<QObject>& node : nodes)
            if (node)
                static_cast<AVisibleNodeComponentImpl*>(node.data())->Free();
        ChartCallLog().clear();
    }

    FakeChartNode* Chart(const QString& caption, int plotType = PlotType::CategorySingleY)
    {
        auto* chart = CreateNode<FakeChartNode>({.Caption = caption});
        chart->plotType = plotType;
        chart->diagramParent = &view;
        nodes << chart;
        return chart;
    }
    FakeDiagram* Diagram(const QString& caption)
    {
        auto* diagram = CreateNode<FakeDiagram>({.Caption = caption});
        diagram->diagramParent = &view;
        nodes << diagram;
        return diagram;
    }
    TfrmChartPane& Pane(IDiagramTarget* target)
    {
        pane = std::make_unique<TfrmChartPane>(nullptr, view, target);
        pane->resize(126, 640);
        pane->show();
        return *pane;
    }
    // Selects the items of these nodes, the last one last.
    void Select(std::initializer_list<IVisibleNodeComponent*> selected)
    {
        // Starts from an empty selection, since the calls below add to it instead of replacing it.
        KIVTreeView* tree = pane->Tree();
        tree->clearSelection();
        for (IVisibleNodeComponent* node : selected) {
            // A node may have several items in the tree; the first is used. value(0) gives null
            // when there is none, and the ASSERT then leaves this helper, not the calling test.
            QTreeWidgetItem* item = tree->ItemsOf(node).value(0);
            ASSERT_NE(item, nullptr) << node->GetCaption().toStdString();
            // The Select flag keeps the items chosen before, and the last node becomes the current
            // item.
            tree->setCurrentItem(item, 0, QItemSelectionModel::Select);
        }
    }
    template <class T>
    T* C(const char* name)
    {
        return Control<T>(*pane, name);
    }

    // Declared before the pane, so it is destroyed after it.
    FakeDiagramView view;
    std::unique_ptr<TfrmChartPane> pane;
    QList<QPointer<QObject>> nodes;
};

TEST_F(ChartPaneTest, TheTreeShowsChartsAxesAndSeries)
{
    FakeDiagram* diagram = Diagram("Diagram");
    FakeChartNode* single = Chart("Single");
    // The first argument is the axis the series belongs to: 0 puts it under the Y axis, 2 under
    // the second Y axis.
    single->AddSeries(0, 1, "Catch");
    single->AddSeries(0, 2, "Effort");
    FakeChartNode* standIn = Chart("Stand-in");
    FakeChartNode* other = Chart("Other");
    standIn->plotObject = other;
    FakeChartNode* multiple = Chart("Multiple", PlotType::CategoryMultipleY);
    multiple->AddSeries(2, 1, "Z");
    diagram->links = {single, standIn, multiple};

    Pane(diagram);
    // A stand-in after the first member is left out; a single-Y chart has
    // no axis 2; axes in the order X, Y, second Y.
    EXPECT_EQ(TreeLines(pane->Tree()),
              (QStringList{"Diagram", "  Single", "    X axis", "    Y axis", "      Catch", "      Effort",
                           "  Multiple", "    X axis", "    Y axis", "    2nd Y axis", "      Z"}));
    // A new pane starts with its root selected.
    EXPECT_EQ(pane->SelectedNode(), diagram);

    // As the first member it stands for its chart.
    diagram->links = {standIn, single};
    pane->RebuildTree();
    EXPECT_EQ(TreeLines(pane->Tree()).mid(0, 2), (QStringList{"Diagram", "  Other"}));
}

// A diagram that reaches itself, or a chart twice, is walked once.
TEST_F(ChartPaneTest, CyclicLinksEndTheWalk)
{
    FakeDiagram* top = Diagram("Top");
    FakeDiagram* inner = Diagram("Inner");
    FakeChartNode* chart = Chart("Chart");
    // The walk goes depth first. The link to Top itself is skipped, Inner is entered and shows the
    // chart, and Inner's link back to Top is skipped. Top's own link to the chart is then left
    // out, as the chart has been reached already.
    top->links = {top, inner, chart};
    inner->links = {chart, top};
    Pane(top);
    EXPECT_EQ(TreeLines(pane->Tree()), (QStringList{"Top", "  Inner", "    Chart", "      X axis", "      Y axis"}));
}

TEST_F(ChartPaneTest, SelectedSeriesShareTheirCommonOptions)
{
    FakeChartNode* chart = Chart("Chart");
    chart->GetAxis(1)->continuous = false;
    MxMetaSeries* bars = chart->AddSeries(0, 1, "Bars");
    MxMetaSeries* trend = chart->AddSeries(0, 2, "Trend");
    // The extrapolation entry is offered for a series that shows its trend. Bars does not, so the
    // entry drops out once both series are selected.
    trend->SetShowTrend(true);
    Pane(chart);
    Select({trend});
    EXPECT_TRUE(ListTexts(pane->OptionList()).contains("Extrapolate trend"));
    Select({bars, trend});
    const QStringList common = ListTexts(pane->OptionList());
    EXPECT_FALSE(common.contains("Extrapolate trend"));
    EXPECT_EQ(common.first(), "Show series");

    const int row = common.indexOf("Trend curve");
    ASSERT_GE(row, 0);
    // One series has the trend curve and the other does not; such a mixed state shows as
    // unchecked.
    EXPECT_FALSE(pane->OptionList()->IsChecked(row));
    pane->OptionList()->item(row)->setCheckState(Qt::Checked);
    EXPECT_TRUE(bars->GetShowTrend());
    EXPECT_TRUE(trend->GetShowTrend());
    // Both series change, but the view is refreshed once for the whole edit.
    EXPECT_EQ(view.refreshes, 1);
}

// The two bars serve two pairs of margins. Holding Shift switches them to right and top, releasing
// it switches back. Values are percentages: a margin of 0.07 shows as 7, and a bar at 20 stores
// 0.2.
TEST_F(ChartPaneTest, ShiftShowsAndSetsTheRightAndTopMargins)
{
    FakeDiagram* diagram = Diagram("Diagram");
    diagram->margins[2] = 0.07;
    diagram->margins[1] = 0.08;
    Pane(diagram);
    auto* x = C<QScrollBar>("sbXMargin");
    auto* y = C<QScrollBar>("sbYMargin");
    EXPECT_TRUE(x->isEnabled());
    EXPECT_EQ(x->value(), 3);
    EXPECT_EQ(y->value(), 5);

    PressKey(C<QLineEdit>("ebXMargin"), Qt::Key_Shift);
    EXPECT_EQ(x->value(), 7);
    EXPECT_EQ(y->value(), 8);
    x->setValue(20);
    y->setValue(25);
    EXPECT_DOUBLE_EQ(diagram->GetRightMargin(), 0.2);
    EXPECT_DOUBLE_EQ(diagram->GetTopMargin(), 0.25);
    EXPECT_EQ(C<QLineEdit>("ebXMargin")->text(), "20");

    PressKey(C<QLineEdit>("ebXMargin"), Qt::Key_Shift, QEvent::KeyRelease);
    EXPECT_EQ(x->value(), 3);
    EXPECT_EQ(y->value(), 5);
    // After the release the same bar writes the left margin; the right one must keep the 0.2 set
    // under Shift.
    x->setValue(10);
    EXPECT_DOUBLE_EQ(diagram->GetLeftMargin(), 0.1);
    EXPECT_DOUBLE_EQ(diagram->GetRightMargin(), 0.2);
    // Three bar moves by the test give three refreshes. Loading the other margins when Shift
    // changes also moves the bars, but must not count as an edit.
    EXPECT_EQ(view.refreshes, 3);
}

TEST_F(ChartPaneTest, ZoomAndObjectScale)
{
    view.objectScale = 0.125;
    view.fixedSize = true;
    FakeChartNode* chart = Chart("Chart");
    Pane(chart);
    // 100 x 0.125 = 12.5, halves to even.
    EXPECT_EQ(C<QScrollBar>("sbObjectScale")->value(), 12);
    EXPECT_EQ(C<QLineEdit>("ebObjectScale")->text(), "12");
    EXPECT_TRUE(C<QCheckBox>("chkZoom")->isChecked());
    auto* zoom = C<QLineEdit>("ebZoom");
    EXPECT_TRUE(zoom->isEnabled());
    zoom->setText("150");
    // Return applies the typed percentage: 150 becomes a zoom of 1.5, and the bar follows the
    // edit.
    PressKey(zoom, Qt::Key_Return);
    EXPECT_EQ(view.zoom, 1.5);
    EXPECT_EQ(C<QScrollBar>("sbZoom")->value(), 150);

    // A text that is no number moves the bar to 0, and the view hears it
    // even when the bar was there already.
    auto* scale = C<QLineEdit>("ebObjectScale");
    scale->setText("abc");
    PressKey(scale, Qt::Key_Return);
    EXPECT_EQ(view.objectScale, 0);
    // The first Return has moved the bar to 0. A second one leaves it there, and a scroll bar
    // sends no change signal for an unchanged value, so the view has to be told directly. Clearing
    // the log isolates that second call.
    ChartCallLog().clear();
    PressKey(scale, Qt::Key_Return);
    EXPECT_EQ(ChartCallLog(), QStringList{"SetObjectScale 0"});

    C<QCheckBox>("chkZoom")->setChecked(false);
    // The check box stands for the fixed size of the view; without it a zoom cannot be typed.
    EXPECT_FALSE(view.fixedSize);
    EXPECT_FALSE(zoom->isEnabled());
}

// The pane's edits typed key by key on a German desktop: a '.' is the
// decimal mark, shown as ',' and read as typed; dropped, "125.4" read as
// 1254 and zoomed the diagram ninefold.
TEST_F(ChartPaneTest, AnEditTakesTheDecimalMarkTyped)
{
    ScopedLocaleSettings german{QStringLiteral("de_DE")};
    view.fixedSize = true;
    Pane(Chart("Chart"));
    for (const char* typed : {"125.4", "125,4"}) {
        auto* zoom = C<QLineEdit>("ebZoom");
        zoom->clear();
        for (const QChar key : QString::fromLatin1(typed)) {
            // Sends one press per character, because setText() would bypass the key handling that
            // replaces the decimal mark. The text of the event carries the character, so the key
            // code can stay unknown.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
            QApplication::sendEvent(zoom, &press);
        }
        EXPECT_EQ(zoom->text(), "125,4") << typed;
        PressKey(zoom, Qt::Key_Return);
        // The zoom passes through the whole percentages of the bar: 125.4 becomes 125, hence 1.25.
        EXPECT_EQ(view.zoom, 1.25) << typed;
    }
}

// The bar shows the zoom of an axis times a divisor. Normally this is 100, with a maximum of 200;
// an axis with fixed intervals counts categories instead. With 8 categories a zoom of 0.5 shows as
// 4, and moving the bar to 6 stores 6 / 8 = 0.75.
TEST_F(ChartPaneTest, AxisLength)
{
    FakeChartNode* multiple = Chart("Multiple", PlotType::CategoryMultipleY);
    // The three axes get the same options, so a different caption in the list comes from the axis
    // itself.
    for (int i = 0; i < 3; ++i)
        multiple->GetAxis(i)->options = {coShowAxis, coAxisLine};
    multiple->GetAxis(1)->fixedIntervals = true;
    multiple->GetAxis(1)->rangeCategoryCount = 8;
    multiple->GetAxis(1)->zoom = 0.5;
    Pane(multiple);

    Select({multiple->GetAxis(2)});
    auto* bar = C<QScrollBar>("sbAxisLength");
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), 200);
    EXPECT_EQ(pane->AxisDivisor(), 100);
    EXPECT_EQ(bar->value(), 100);
    // On axis 2 of a multiple-Y chart the first option is captioned "Evenly spaced intervals"; on
    // axis 1 the same option reads "Show axis".
    EXPECT_EQ(ListTexts(pane->OptionList()), (QStringList{"Evenly spaced intervals", "Axis line"}));

    // Another selection clears the flag.
    Select({multiple->GetAxis(1)});
    EXPECT_EQ(ListTexts(pane->OptionList()), (QStringList{"Show axis", "Axis line"}));
    EXPECT_EQ(bar->maximum(), 8);
    EXPECT_EQ(bar->value(), 4);
    bar->setValue(6);
    EXPECT_EQ(multiple->GetAxis(1)->zoom, 0.75);

    Select({multiple});
    // A chart has no axis length of its own, so the bar closes when the chart is selected.
    EXPECT_FALSE(bar->isEnabled());
}

TEST_F(ChartPaneTest, TheListTakesTheHeightOfItsEntries)
{
    FakeChartNode* chart = Chart("Chart");
    Pane(chart);
    pane->resize(125, 640);
    EXPECT_GE(pane->width(), TfrmChartPane::kDesignWidth);
    // Lets pending layout events run, so that FrameResize() measures the final size of the
    // splitter.
    QApplication::processEvents();
    pane->FrameResize();
    auto* splitter = C<QSplitter>("splOptions");
    const int entries = pane->OptionList()->count();
    ASSERT_EQ(entries, 5);
    // Each entry takes the font height plus 4, and 40 is added for the list; with a font height of
    // 16, five entries need 5 * 20 + 40 = 140. The result is capped so that 50 pixels of the
    // splitter remain. The font is measured at run time, as it differs between platforms.
    const int expected = std::min(splitter->height() - 50,
                                  entries * (pane->OptionList()->fontMetrics().height() + 4) + 40);
    EXPECT_EQ(pane->OptionList()->height(), expected);
}

TEST_F(ChartPaneTest, ButtonsAndTheRebuildingMark)
{
    FakeChartNode* chart = Chart("Chart");
    MxMetaSeries* series = chart->AddSeries(0, 1, "S");
    Pane(chart);
    // Drops whatever building the pane has logged, so the log below holds the two clicks in their
    // order.
    ChartCallLog().clear();
    C<QPushButton>("btnProperties")->click();
    C<QPushButton>("btnHide")->click();
    EXPECT_EQ(ChartCallLog(), (QStringList{QStringLiteral("ExecuteCommand Chart %1").arg(CommandId::Properties),
                                           "HideControlPane"}));

    // While the view rebuilds the tree the pane does not follow it.
    const QStringList chartOptions = ListTexts(pane->OptionList());
    view.rebuilding = true;
    // The selection in the tree does change here, yet the option list must keep showing the
    // entries of the chart.
    Select({series});
    EXPECT_EQ(ListTexts(pane->OptionList()), chartOptions);
    view.rebuilding = false;

    // A series freed while selected leaves the tree.
    Select({series});
    EXPECT_EQ(pane->SelectedNode(), series);
    // Freeing the series takes its item out of the tree and leaves nothing selected. The two calls
    // below must cope with that: Properties is disabled and the option list is empty.
    series->Free();
    EXPECT_EQ(pane->SelectedNode(), nullptr);
    pane->UpdateControls();
    pane->FillOptionList();
    EXPECT_FALSE(C<QPushButton>("btnProperties")->isEnabled());
    EXPECT_EQ(pane->OptionList()->count(), 0);
}

}  // namespace
