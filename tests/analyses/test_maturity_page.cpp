// The "Maturity ogive" page of an ogive series, built offscreen and driven
// through its fields.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "analyses/MaturityTrend.h"
#include "analyses/ui/MaturityFrame.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "tests/support/TestPictures.h"

namespace {

// Both tests lean on the values a new trend starts with: an exclusion limit of 25, with the
// exclusion switched on.
std::unique_ptr<MxMaturityTrend> NewMaturityTrend()
{
    return MxTrend::Create<MxMaturityTrend>(nullptr);
}

// With MORVEX_PICTURE_DIR set the page is written there to look at.
void SaveMaturityPagePicture(QWidget& page)
{
    if (PicturesAreKept()) {
        page.resize(433, 300);
        KeepPicture(page.grab(), QStringLiteral("maturity_page.png"));
    }
}

}  // namespace

TEST(MaturityPage, CheckedTheOutliersLimitFollowsTheExclusionLimit)
{
    ScopedLocaleSettings locale(QStringLiteral("en_US"));
    std::unique_ptr<MxMaturityTrend> trend = NewMaturityTrend();
    TfrmMaturity page(nullptr, *trend);
    // Taken before any field is touched, so the picture shows the page in its starting state.
    SaveMaturityPagePicture(page);
    EXPECT_TRUE(page.ExclusionBox()->isChecked());
    EXPECT_EQ(page.ExclusionEdit()->text(), "25");
    EXPECT_FALSE(page.OutliersEdit()->isEnabled());

    // Typed keys are inserted into the text already there, so the 25 has to go first.
    page.ExclusionEdit()->clear();
    QTest::keyClicks(page.ExclusionEdit(), QStringLiteral("30"));
    EXPECT_EQ(page.OutliersEdit()->text(), "30");
    page.Apply();
    EXPECT_EQ(trend->GetLowerExclusionMature(), 30);
    EXPECT_EQ(trend->GetLowerAscentMature(), 30);
    EXPECT_TRUE(trend->GetUseExclusion());

    // Unchecked, each limit keeps its own value.
    page.ExclusionBox()->click();
    EXPECT_TRUE(page.OutliersEdit()->isEnabled());
    // The order matters: 12.5 goes in first, so a link still active would overwrite it with 40 on
    // the next line.
    page.OutliersEdit()->setText(QStringLiteral("12.5"));
    page.ExclusionEdit()->setText(QStringLiteral("40"));
    EXPECT_EQ(page.OutliersEdit()->text(), "12.5");
    page.Apply();
    EXPECT_EQ(trend->GetLowerExclusionMature(), 40);
    EXPECT_EQ(trend->GetLowerAscentMature(), 12.5);
    EXPECT_FALSE(trend->GetUseExclusion());
}

TEST(MaturityPage, ATextThatIsNoNumberStoresNothing)
{
    ScopedLocaleSettings locale(QStringLiteral("de_DE"));
    std::unique_ptr<MxMaturityTrend> trend = NewMaturityTrend();
    // Set before the page is built, so that the outliers field opens with its own 20.5 and not
    // with the exclusion limit of 25.
    trend->SetUseExclusion(false);
    trend->SetLowerAscentMature(20.5);
    TfrmMaturity page(nullptr, *trend);
    EXPECT_EQ(page.OutliersEdit()->text(), "20,5");
    // Letters do not get in by typing.
    page.ExclusionEdit()->clear();
    QTest::keyClicks(page.ExclusionEdit(), QStringLiteral("3a5"));
    EXPECT_EQ(page.ExclusionEdit()->text(), "35");
    // Unlike typing, setText bypasses a line edit's validator, so the letters stay in the field
    // until Apply converts them.
    page.OutliersEdit()->setText(QStringLiteral("abc"));
    EXPECT_THROW(page.Apply(), EConvertError);
    // The exclusion field holds a valid 35, yet the trend keeps 25: one unreadable field must stop
    // both limits from being stored.
    EXPECT_EQ(trend->GetLowerExclusionMature(), 25);
    EXPECT_EQ(trend->GetLowerAscentMature(), 20.5);
}
