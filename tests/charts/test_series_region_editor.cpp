// The region editor: bounds by the kind of the series' axes.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "charts/ui/SeriesRegionFrame.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "tests/charts/ChartPageSupport.h"

namespace {

using RegionEditor = ChartPageTest;

// The lists are filled from the bounds as they are, even when reversed. Only a later change of one
// list moves the other along to keep from <= to.
TEST_F(RegionEditor, CategoryListsStartClampAndStayOrdered)
{
    struct Case
    {
        double from, to;
        int shownFrom, shownTo;
    };
    // Four categories: positions outside 0..3 (rounded) show the ends.
    const Case cases[] = {{1, 2, 1, 2}, {-1, 7, 0, 3}, {2.4, 0.6, 2, 1}, {3.5, 2.5, 0, 2}};
    for (const Case& c : cases) {
        auto region = MxSeriesRegion::Create(series);
        region->SetXFrom(c.from);
        region->SetXTo(c.to);
        TfrmSeriesRegion editor(nullptr, false, *region);
        auto* from = Control<QComboBox>(editor, "cbXFrom");
        auto* to = Control<QComboBox>(editor, "cbXTo");
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        EXPECT_EQ(from->count(), 4);
        EXPECT_EQ(from->itemText(0), "A");
        EXPECT_EQ(from->maxVisibleItems(), 30);
        EXPECT_EQ(from->currentIndex(), c.shownFrom);
        EXPECT_EQ(to->currentIndex(), c.shownTo);
    }

    auto region = MxSeriesRegion::Create(series);
    TfrmSeriesRegion editor(nullptr, false, *region);
    auto* from = Control<QComboBox>(editor, "cbXFrom");
    auto* to = Control<QComboBox>(editor, "cbXTo");
    to->setCurrentIndex(1);
    // Raising From above To pulls To up to 3, and lowering To below From then pulls From down to
    // 0.
    from->setCurrentIndex(3);
    EXPECT_EQ(to->currentIndex(), 3);
    to->setCurrentIndex(0);
    EXPECT_EQ(from->currentIndex(), 0);
    from->setCurrentIndex(1);
    to->setCurrentIndex(2);
    // Apply writes the list indexes as the new positions, so From 1 and To 2 become the bounds 1
    // and 2.
    editor.Apply();
    EXPECT_EQ(region->GetXFrom(), 1);
    EXPECT_EQ(region->GetXTo(), 2);
}

TEST_F(RegionEditor, WithoutCategoriesTheListsAreDisabled)
{
    // With no categories there is nothing to choose from. Apply must then leave the bound alone,
    // which 1.5 shows because no list entry could produce it.
    chart->GetAxis(1)->categories = nullptr;
    auto region = MxSeriesRegion::Create(series);
    region->SetXFrom(1.5);
    TfrmSeriesRegion editor(nullptr, false, *region);
    EXPECT_FALSE(Control<QComboBox>(editor, "cbXFrom")->isEnabled());
    editor.Apply();
    EXPECT_EQ(region->GetXFrom(), 1.5);
}

TEST_F(RegionEditor, DatesAreEnteredInTheLocaleFormat)
{
    // Set before the editor is built, since the input mask and the reading of the text follow the
    // locale's day/month/year order.
    ScopedLocaleSettings british(QStringLiteral("en_GB"));
    chart->GetAxis(1)->continuous = true;
    chart->GetAxis(1)->dateAxis = true;
    auto region = MxSeriesRegion::Create(series);
    region->SetXFrom(730000);
    TfrmSeriesRegion editor(nullptr, false, *region);
    auto* from = Control<QLineEdit>(editor, "ebXFrom");
    EXPECT_FALSE(from->inputMask().isEmpty());
    from->setText("01/01/2000");
    editor.Apply();
    // Python: date(2000, 1, 1).toordinal() - 1 = 730119.
    EXPECT_EQ(region->GetXFrom(), 730119);

    // The text fits the day/month/year pattern, but February has no 31st, so the conversion throws
    // instead of moving on to March.
    from->setText("31/02/2000");
    EXPECT_THROW(editor.Apply(), EConvertError);
}

// Bounds are shown with one decimal; confirming without an edit must not
// turn 0.25 into 0.2, which would change the points the region selects.
TEST_F(RegionEditor, UntouchedBoundsKeepTheirValue)
{
    // A continuous axis is edited as text rather than through the category lists.
    chart->GetAxis(1)->continuous = true;
    auto region = MxSeriesRegion::Create(series);
    region->SetXFrom(0.25);
    region->SetXTo(7.75);
    region->SetYFrom(0.05);
    TfrmSeriesRegion editor(nullptr, false, *region);
    // Both values lie exactly halfway and go to the even digit: 0.25 is shown as 0.2 and 7.75 as
    // 7.8. Reading these texts back would move the bounds.
    EXPECT_EQ(Control<QLineEdit>(editor, "ebXFrom")->text(), "0.2");
    EXPECT_EQ(Control<QLineEdit>(editor, "ebXTo")->text(), "7.8");
    editor.Apply();
    EXPECT_EQ(region->GetXFrom(), 0.25);
    EXPECT_EQ(region->GetXTo(), 7.75);
    EXPECT_EQ(region->GetYFrom(), 0.05);

    // A changed bound that is no number is refused, and nothing changes.
    Control<QLineEdit>(editor, "ebXFrom")->setText("0.3");
    // The new lower x bound of 0.3 is valid, but this entry is not. Everything has to be read
    // before anything is written, or the region would end up half changed.
    Control<QLineEdit>(editor, "ebYFrom")->setText("none");
    Control<QRadioButton>(editor, "rbOutside")->setChecked(true);
    EXPECT_THROW(editor.Apply(), EConvertError);
    EXPECT_EQ(region->GetXFrom(), 0.25);
    EXPECT_EQ(region->GetYFrom(), 0.05);
    EXPECT_TRUE(region->GetSelectInside());
    // Only the bad entry is corrected. The editor still holds the 0.3 and the choice of outside
    // from the refused attempt, so this Apply stores all three changes.
    Control<QLineEdit>(editor, "ebYFrom")->setText("-1");
    editor.Apply();
    EXPECT_EQ(region->GetXFrom(), 0.3);
    EXPECT_EQ(region->GetYFrom(), -1);
    EXPECT_FALSE(region->GetSelectInside());
}

}  // namespace
