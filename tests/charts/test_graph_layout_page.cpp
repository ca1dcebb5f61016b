// The graph layout page in the property dialog, over real layouts of fake
// owners: the element list, the selection rules, what reaches the edited
// layout at once and what only on OK, reset, linked charts, failures and
// the preview.  Colour and font dialogs are scripted.

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "charts/ui/ColorPanel.h"
#include "charts/ui/GraphLayoutFrame.h"
#include "core/base/Error.h"
#include "core/text/Vocabulary.h"
#include "core/ui/PropertyDialog.h"
#include "tests/charts/LayoutOwnerFakes.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Each call builds a new layout, so a test can edit one and compare it with the untouched values
// of another, as the Cancel checks do.
std::unique_ptr<MxGraphLayout> ProjectDefaultLayout()
{
    return MxGraphLayout::Create(nullptr, nullptr, kGeDiagramArea, GraphLayoutElements::kProject);
}

// Shows the page on Layout (owned by Owner) in the property dialog, runs
// Drive on it and answers the dialog with what Drive returns.
bool RunPage(IGraphLayout* layout, QObject* owner, const std::function<int(QDialog&, TfrmGraphLayout&)>& drive)
{
    // The script is queued before ShowProperties, which returns only once the dialog has been
    // answered. That is also why it may capture the locals here by reference.
    Messages().expectDialog([&](QDialog& dialog) {
        auto* page = dialog.findChild<TfrmGraphLayout*>();
        // A fatal assertion cannot be used in a lambda that returns a value. The failure is
        // recorded and the dialog rejected, so the run ends without touching a null page.
        if (!page) {
            ADD_FAILURE() << "no layout page";
            return int(QDialog::Rejected);
        }
        return drive(dialog, *page);
    });
    return ShowProperties(nullptr, true, new TfrmGraphLayout(nullptr, layout, owner), QStringLiteral("Layout"),
                          false, false);
}

// OK as the user presses it: the pages apply, the dialog closes unless one
// refuses.
int PressOk(QDialog& dialog)
{
    // click() runs the connected handlers before it returns, so the result can be read at once. A
    // dialog that a page keeps open still has QDialog's initial result, 0, which equals Rejected.
    dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    return dialog.result();
}

void ChooseColor(TColorPanel* panel, const QColor& color)
{
    // Queued before Choose() opens the colour dialog. Accepting it even when the cast fails lets
    // the page carry on, and the failed expectation reports the wrong dialog.
    Messages().expectDialog([color](QDialog& dialog) {
        auto* colors = qobject_cast<QColorDialog*>(&dialog);
        EXPECT_NE(colors, nullptr);
        if (colors)
            colors->setCurrentColor(color);
        return int(QDialog::Accepted);
    });
    panel->Choose();
}

// Qt sends activated only for a choice made by the user, not for setCurrentIndex(). The helper
// emits it by hand so that a page listening for either signal sees the choice.
void Choose(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Turns element numbers into their names, so a failed comparison prints something readable.
QStringList Names(const QList<int>& elements)
{
    QStringList names;
    for (int e : elements)
        names << GraphElementName(e);
    return names;
}

}  // namespace

TEST(GraphLayoutPage, ListsTheElementsInThePagesOrderByCategory)
{
    auto layout = ProjectDefaultLayout();
    // Shown without a dialog, since nothing here needs OK or Cancel. The page is declared after
    // the layout it works on and is therefore destroyed before it.
    TfrmGraphLayout page(nullptr, layout.get(), nullptr);
    EXPECT_EQ(FrameHelpContext(&page), 9040);
    // Each number from 0 to 32 stands here once, but not in numeric order: 12 comes before 3, 5
    // after 11 and 20 before 19. The literal list holds the order, which a check of the count
    // would miss.
    EXPECT_EQ(page.ListedElements(), (QList<int>{23, 0, 1, 2, 22, 12, 3, 4, 6, 7, 8, 9, 10, 11, 5, 13, 14,
                                                 15, 16, 17, 18, 20, 19, 24, 25, 26, 27, 28, 30, 29, 31, 21, 32}));
    EXPECT_EQ(page.ElementList()->item(0)->text(), "Diagram area");
    EXPECT_EQ(page.SelectedElements(), QList<int>{23});
    Choose(page.CategoryList(), 1);
    // The category leaves elements out but does not sort the rest again: 0 to 12 keep the order of
    // the full list, with 12 before 3 and 5 at the end.
    EXPECT_EQ(page.ListedElements(), (QList<int>{0, 1, 2, 12, 3, 4, 6, 7, 8, 9, 10, 11, 5}));
    Choose(page.CategoryList(), 3);
    // Line elements are 5..33: the areas are among them.
    EXPECT_EQ(page.ListedElements().first(), 23);
    // The full list has 33 entries, 0 to 32. Taking away 0 to 4 leaves 28, so number 33 has no
    // entry.
    EXPECT_EQ(page.ListedElements().size(), 28);

    // A diagram's own fill element is its area.
    FakeLayoutOwner diagram;
    diagram.MakeLayout(nullptr, kGeDiagramArea, GraphLayoutElements::kDiagram);
    TfrmGraphLayout diagramPage(nullptr, diagram.layout.get(), &diagram);
    Choose(diagramPage.CategoryList(), 2);
    EXPECT_EQ(Names(diagramPage.ListedElements()), QStringList{"Diagram area"});
}

TEST(GraphLayoutPage, SelectionEnablesWhatEverySelectedElementHas)
{
    auto layout = ProjectDefaultLayout();
    TfrmGraphLayout page(nullptr, layout.get(), nullptr);
    page.ApplyColorBox()->setChecked(true);
    // A title has a font and a bar has line, fill and shadow settings, so colour is what the two
    // share. A control that only one of them can use must go off.
    page.SelectElements({kGeTitle, kGeBar});
    EXPECT_TRUE(page.ApplyColorBox()->isEnabled());
    EXPECT_TRUE(page.ColorPanel()->isEnabled());
    EXPECT_TRUE(page.ColorShadeBox()->isEnabled());
    // The shade spin belongs here although its box is enabled: the box is not ticked yet. The
    // object name in the message tells which control failed.
    for (QWidget* off : std::initializer_list<QWidget*>{
             page.FontButton(), page.ApplyLineStyleBox(), page.ApplyLineWidthBox(), page.ApplyRadiusBox(),
             page.ApplyFillStyleBox(), page.ApplyFillColorBox(), page.FillColorPanel(), page.ApplyMarkerBox(),
             page.MarkerList(), page.ShadowBox(), page.ShadowColorPanel(), page.ColorShadeSpin()})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // The mask follows the boxes that are ticked and enabled. Only the colour box is, so pen
    // colours are all that would be copied.
    EXPECT_EQ(page.ChangeMask(), LayoutCopy::PenColors);

    // A font element offers its size on the radius spin.
    page.SelectElements({kGeTitle});
    EXPECT_TRUE(page.FontButton()->isEnabled());
    EXPECT_EQ(page.ApplyRadiusBox()->text(), "Apply font size");
    EXPECT_EQ(page.RadiusSpin()->value(), layout->GetFont(kGeTitle)->SizeInPoints());
    EXPECT_TRUE(page.FontText()->text().startsWith(layout->GetFont(kGeTitle)->family() + ": "));
    // Going from a font element to a marker must undo what the title set up: the label speaks of a
    // radius again, the spin shows the marker's 3 and the font text is emptied.
    page.SelectElements({kGeMarker});
    EXPECT_EQ(page.ApplyRadiusBox()->text(), "&Apply radius:");
    EXPECT_EQ(page.RadiusSpin()->value(), 3);
    EXPECT_TRUE(page.ShadowBox()->isEnabled());
    EXPECT_TRUE(page.FontText()->text().isEmpty());
    // The limits of the spins.
    EXPECT_EQ(page.LineWidthSpin()->minimum(), 1);
    EXPECT_EQ(page.LineWidthSpin()->maximum(), 100);
    EXPECT_EQ(page.RadiusSpin()->maximum(), 100);
    EXPECT_EQ(page.ColorShadeSpin()->minimum(), -100);
}

TEST(GraphLayoutPage, ColoursReachTheLayoutAtOnceStylesOnlyOnOk)
{
    auto layout = ProjectDefaultLayout();
    const bool ok = RunPage(layout.get(), nullptr, [&](QDialog&, TfrmGraphLayout& page) {
        page.SelectElements({kGeBar});
        // click() sends the clicked signal as a user's press does; setChecked() would send only
        // toggled.
        page.ApplyColorBox()->click();
        ChooseColor(page.ColorPanel(), QColor(1, 2, 3));
        // $00BBGGRR: 3 * 65536 + 2 * 256 + 1.
        EXPECT_EQ(layout->GetPenColor(kGeBar), 197121);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ok);
    // Cancel takes the colour back: the chart must not show it at its next
    // redraw nor save it.
    EXPECT_EQ(layout->GetPenColor(kGeBar), ProjectDefaultLayout()->GetPenColor(kGeBar));

    RunPage(layout.get(), nullptr, [&](QDialog& dialog, TfrmGraphLayout& page) {
        page.SelectElements({kGeBar});
        page.ApplyLineStyleBox()->click();
        Choose(page.LineStyleList(), 2);
        // The style sits in the page's working layout, while the edited layout keeps 0 until OK
        // copies it over.
        EXPECT_EQ(page.WorkingLayout().GetPenStyle(kGeBar), 2);
        EXPECT_EQ(layout->GetPenStyle(kGeBar), 0);
        return PressOk(dialog);
    });
    EXPECT_EQ(layout->GetPenStyle(kGeBar), 2);
    EXPECT_FALSE(layout->GetRecursive());
}

// Ticking "Shadow" is an edit of its own: with nothing else changed, OK
// gives the element its shadow.
TEST(GraphLayoutPage, ShadowTickedAloneReachesTheLayoutOnOk)
{
    auto layout = ProjectDefaultLayout();
    RunPage(layout.get(), nullptr, [&](QDialog& dialog, TfrmGraphLayout& page) {
        page.SelectElements({kGeBar});
        page.ShadowBox()->click();
        EXPECT_TRUE(page.ShadowColorPanel()->isEnabled());
        return PressOk(dialog);
    });
    EXPECT_TRUE(layout->GetShadow(kGeBar));
    // A marker can have a shadow too, but it was not selected, so OK must leave it alone.
    EXPECT_FALSE(layout->GetShadow(kGeMarker));
}

TEST(GraphLayoutPage, FontChoiceReachesTheLayoutWithItsSize)
{
    auto layout = ProjectDefaultLayout();
    RunPage(layout.get(), nullptr, [&](QDialog& dialog, TfrmGraphLayout& page) {
        page.SelectElements({kGeTitle});
        // Queued from inside the running property dialog, because the font button opens a second
        // dialog on top of it. The inner parameter hides the outer dialog of the same name.
        Messages().expectDialog([](QDialog& dialog) {
            auto* fonts = qobject_cast<QFontDialog*>(&dialog);
            EXPECT_NE(fonts, nullptr);
            if (fonts)
                fonts->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 14));
            return int(QDialog::Accepted);
        });
        page.FontButton()->click();
        // The test ticks neither box: accepting a font does it, and the spin takes over the font's
        // 14 points.
        EXPECT_TRUE(page.ApplyRadiusBox()->isChecked());
        EXPECT_TRUE(page.ApplyColorBox()->isChecked());
        EXPECT_EQ(page.RadiusSpin()->value(), 14);
        EXPECT_EQ(layout->GetFont(kGeTitle)->family(), "DejaVu Serif");
        EXPECT_EQ(layout->GetFont(kGeTitle)->pointSize(), 14);
        return PressOk(dialog);
    });
    // Checked again after OK, since applying the page writes to the same element once more and
    // must not bring back the old family or size.
    EXPECT_EQ(layout->GetFont(kGeTitle)->family(), "DejaVu Serif");
    EXPECT_EQ(layout->GetFont(kGeTitle)->pointSize(), 14);
    EXPECT_EQ(layout->GetFont(kGeSubTitle)->pointSize(), ProjectDefaultLayout()->GetFont(kGeSubTitle)->pointSize());
}

// What the page showed in the layouts before OK (colours and fonts pushed
// at once, shadows and fonts that went down the objects below while
// Recursive) is taken back by Cancel, in every layout it reached.
TEST(GraphLayoutPage, CancelPutsBackEveryLayoutThePageReached)
{
    auto defaults = ProjectDefaultLayout();
    FakeLayoutChart chart(2, defaults.get());
    QStringList before;
    // Comparing the saved XML covers everything a layout saves, not just the settings edited
    // below. The two lists match up only if AllLayouts gives the same order both times.
    for (MxGraphLayout* layout : chart.AllLayouts())
        before << SavedXml(*layout);
    const bool ok = RunPage(&chart.Layout(), &chart.chart, [&](QDialog&, TfrmGraphLayout& page) {
        // Ticked before the edits, so that they go down to the layouts below and Cancel has more
        // than the chart's own layout to restore.
        page.RecursiveBox()->click();
        page.SelectElements({kGeTickLabel, kGeSeriesLegend});
        Messages().expectDialog([](QDialog& dialog) {
            qobject_cast<QFontDialog*>(&dialog)->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 15));
            return int(QDialog::Accepted);
        });
        page.FontButton()->click();
        EXPECT_EQ(chart.Layout().GetFont(kGeSeriesLegend)->pointSize(), 15) << "shown at once";
        page.SelectElements({kGeBar});
        page.ShadowBox()->click();
        EXPECT_TRUE(chart.Series(1, 1).GetShadow(kGeBar)) << "reached below at once";
        page.ApplyColorBox()->click();
        ChooseColor(page.ColorPanel(), QColor(1, 2, 3));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ok);
    QStringList after;
    for (MxGraphLayout* layout : chart.AllLayouts())
        after << SavedXml(*layout);
    EXPECT_EQ(after, before);
}

TEST(GraphLayoutPage, ResetGoingRecursivelyGivesSeriesTheirPalette)
{
    auto defaults = ProjectDefaultLayout();
    FakeLayoutChart chart(3, defaults.get());
    RunPage(&chart.Layout(), &chart.chart, [&](QDialog& dialog, TfrmGraphLayout& page) {
        page.RecursiveBox()->click();
        EXPECT_TRUE(page.ListedElements().contains(kGeBar));
        page.ResetButton()->click();
        // Reset selects every listed element and marks every kind of change, so OK carries the
        // whole layout and not just the first selection.
        EXPECT_EQ(page.SelectedElements(), page.ListedElements());
        EXPECT_EQ(page.ChangeMask(), LayoutCopy::All);
        return PressOk(dialog);
    });
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        // The colour depends on the series' place in its area, so each area starts the palette
        // again. In $00BBGGRR order 0x007FFF is red 255, green 127, blue 0.
        EXPECT_EQ(chart.Series(a, 0).GetFillColor(kGeBar), 0x007FFF);
        EXPECT_EQ(chart.Series(a, 1).GetFillColor(kGeBar), 0x00FF84);
        EXPECT_EQ(chart.Series(a, 2).GetFillColor(kGeBar), 0xFFFF00);
        // The trend line's pen has a colour of its own, here blue 214 with no red or green, and
        // does not follow the fill of the bars.
        EXPECT_EQ(chart.Series(a, 2).GetPenColor(kGeTrendLine), 0xD60000);
    }
    // Nothing below is left going recursively or recolouring.
    for (MxGraphLayout* layout : chart.AllLayouts()) {
        EXPECT_FALSE(layout->GetRecursive());
        EXPECT_FALSE(layout->GetAutoColors());
    }
}

TEST(GraphLayoutPage, OkUpdatesLinkedChartsUnlessGoingRecursively)
{
    FakeLayoutChart chart(1);
    FakeLayoutChart linked(1);
    chart.chart.linked = {&linked.Layout()};
    const auto changeChartArea = [&](bool recursive) {
        RunPage(&chart.Layout(), &chart.chart, [&](QDialog& dialog, TfrmGraphLayout& page) {
            if (recursive)
                page.RecursiveBox()->click();
            page.SelectElements({kGeChartArea});
            page.ApplyFillStyleBox()->click();
            // The two runs use different styles, so a linked chart that wrongly followed the
            // recursive run would show 3 instead of the 2 left by the first.
            Choose(page.FillStyleList(), recursive ? 3 : 2);
            return PressOk(dialog);
        });
    };
    changeChartArea(false);
    EXPECT_EQ(chart.Layout().GetFillStyle(kGeChartArea), 2);
    EXPECT_EQ(linked.Layout().GetFillStyle(kGeChartArea), 2);
    changeChartArea(true);
    EXPECT_EQ(chart.Layout().GetFillStyle(kGeChartArea), 3);
    EXPECT_EQ(linked.Layout().GetFillStyle(kGeChartArea), 2);
    for (MxGraphLayout* layout : chart.AllLayouts())
        EXPECT_FALSE(layout->GetRecursive());
}

namespace {

// A linked layout that cannot take a copy.
class RefusingLayout : public MxGraphLayout
{
public:
    RefusingLayout() : MxGraphLayout(nullptr, nullptr, kGeChartArea, GraphLayoutElements::kChart) {}
    // OK updates linked layouts through CopyFrom, so throwing here makes the apply fail after the
    // chart's own layout has been written.
    void CopyFrom(const IGraphLayout*, int, int) override { throw MxException("The chart is locked."); }
};

}  // namespace

TEST(GraphLayoutPage, FailingApplyShowsItsErrorAndLeavesTheFlagsOff)
{
    PinnedPalette palette;
    FakeLayoutChart chart(1);
    RefusingLayout refusing;
    chart.chart.linked = {&refusing};
    const TColor area = chart.Layout().GetFillColor(kGeChartArea);
    Messages().expect(MsgAnswer::Ok);
    const bool ok = RunPage(&chart.Layout(), &chart.chart, [&](QDialog& dialog, TfrmGraphLayout& page) {
        page.InvertAllBox()->click();
        EXPECT_EQ(page.SelectedElements(), page.ListedElements());
        // The refused OK leaves the dialog open with its result still Rejected, so the script has
        // to end it itself below.
        EXPECT_EQ(PressOk(dialog), QDialog::Rejected);
        // Checked while the dialog is still open: the failed apply itself must leave the flags
        // off, not the Cancel that follows.
        EXPECT_FALSE(chart.Layout().GetInvertAll());
        EXPECT_FALSE(refusing.GetInvertAll());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Messages().askedTexts(), QStringList{"The chart is locked."});
    // The chart took the inversion before the linked one refused; Cancel
    // after the refused OK takes it back.
    EXPECT_EQ(chart.Layout().GetFillColor(kGeChartArea), area);
}

TEST(GraphLayoutPage, GreyScaleTurnsColoursGreyAndBack)
{
    auto layout = ProjectDefaultLayout();
    TfrmGraphLayout page(nullptr, layout.get(), nullptr);
    page.GreyScaleBox()->click();
    EXPECT_EQ(page.SelectedElements(), page.ListedElements());
    // $007FFF: Round(0.212671 * 255 + 0.71516 * 127) = Round(145.06) = 145.
    EXPECT_EQ(page.WorkingLayout().GetFillColor(kGeBar), MakeRGB(145, 145, 145));
    page.GreyScaleBox()->click();
    // A grey of 145 no longer tells which colour it came from, so the page can only give back
    // 0x007FFF if it kept the original colours.
    EXPECT_EQ(page.WorkingLayout().GetFillColor(kGeBar), 0x007FFF);
}

TEST(GraphLayoutPage, PreviewShowsTheWorkingFill)
{
    auto layout = ProjectDefaultLayout();
    RunPage(layout.get(), nullptr, [&](QDialog& dialog, TfrmGraphLayout& page) {
        // Showing the dialog and handling the pending events gives the page its real size before
        // the preview is read.
        dialog.show();
        QCoreApplication::processEvents();
        page.SelectElements({kGeBar});
        // The bar's default fill 0x007FFF with its bytes in QColor's order: red 255, green 127,
        // blue 0.
        EXPECT_EQ(page.PreviewImage().pixelColor(page.PreviewImage().rect().center()), QColor(255, 127, 0));
        page.ApplyFillColorBox()->click();
        ChooseColor(page.FillColorPanel(), QColor(0, 200, 0));
        const QImage& preview = page.PreviewImage();
        // Guards the pixel check below: the centre of an empty or tiny image would prove nothing
        // about the fill.
        EXPECT_GT(preview.width(), 100);
        EXPECT_EQ(preview.pixelColor(preview.rect().center()), QColor(0, 200, 0));
        return int(QDialog::Rejected);
    });
}
