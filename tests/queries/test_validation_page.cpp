// The "Validate" page of a Validation query, driven through its property
// dialog.

#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexShell.h"
#include "queries/ui/ValidationFrame.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// Clicks the check mark of a row of the list.
void ClickCheck(KIVCheckListBox& list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QStyleOptionViewItem option;
    // The option carries the list's own font, palette and state, and the row's rectangle in
    // viewport coordinates, so the style can work out where the mark lies.
    option.initFrom(&list);
    option.rect = list.visualItemRect(list.item(row));
    // Without this feature flag the style reserves no room for a check mark, and the click would
    // have no proper target.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, check.center());
}

QStringList Items(const KIVCheckListBox& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

// Gives the first frame of the page's type, or null if the dialog has none, so callers test the
// result before using it.
TfrmValidation* ValidationPage(TKIVPropFrame& dialog)
{
    for (QWidget* frame : dialog.Frames()) {
        if (auto* page = dynamic_cast<TfrmValidation*>(frame))
            return page;
    }
    return nullptr;
}

}  // namespace

TEST(ValidationPage, ChecksGearAndMeshTogetherAndApplies)
{
    // Pinned for the whole test, because the limit is typed and compared as text ("20", "12.5")
    // and the decimal separator must not depend on the machine.
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    InstallNodeWidgets();
    InstallProjectPages();
    MxValidationQuery* query = MxValidationQuery::Make(&QueryManagerOf(f), QueryKind::Validation, nullptr);
    {
        // The dialog lives in its own block, so it is destroyed before the query's values are
        // checked below.
        TKIVPropFrame dialog(query, nullptr, false);
        TfrmValidation* page = ValidationPage(dialog);
        ASSERT_NE(page, nullptr);
        dialog.show();
        KIVCheckListBox& list = *page->FieldList();
        EXPECT_EQ(Items(list),
                  QStringList({"Station", "Species", "Gear", "Mesh", "Setting type", "Stratum", "Rank"}));
        EXPECT_FALSE(list.isEnabled());
        EXPECT_FALSE(page->LengthLimitEdit()->isEnabled());
        EXPECT_EQ(page->LengthLimitEdit()->text(), "20");
        page->CodesBox()->setChecked(true);
        page->LengthBox()->setChecked(true);
        EXPECT_TRUE(list.isEnabled());
        EXPECT_TRUE(page->LengthLimitEdit()->isEnabled());

        // Rows follow the order checked above: 2 is Gear, 3 is Mesh. A plain click on either one
        // sets or clears both.
        ClickCheck(list, 2);
        EXPECT_TRUE(list.IsChecked(2));
        EXPECT_TRUE(list.IsChecked(3));
        ClickCheck(list, 3);
        EXPECT_FALSE(list.IsChecked(2));
        EXPECT_FALSE(list.IsChecked(3));
        // With Ctrl held the click changes Gear alone, which leaves the pair split.
        ClickCheck(list, 2, Qt::ControlModifier);
        EXPECT_TRUE(list.IsChecked(2));
        EXPECT_FALSE(list.IsChecked(3));
        // Setting type joins Gear, so rows 2 and 4 are the ones expected in the code fields after
        // applying.
        ClickCheck(list, 4);
        EXPECT_TRUE(list.IsChecked(4));
        page->LengthLimitEdit()->setText("12.5");
        page->NegateBox()->setChecked(true);
        KeepPicture(dialog.grab(), QStringLiteral("validation_page.png"));
        dialog.ApplyAndClose();
    }
    EXPECT_EQ(query->GetValType(), ValidationCheck::Length | ValidationCheck::Codes);
    MxDBTable& data = *f.Table("Data");
    // Field n stands for bit n, so field 5 would give 32. Taking the number from the column keeps
    // the test independent of the table's field order.
    const auto bit = [&](const char* caption) {
        return std::uint32_t(1) << data.FindColumnByCaption(QString::fromLatin1(caption))->GetField();
    };
    EXPECT_EQ(static_cast<std::uint32_t>(query->GetCodeFields()), bit("Gear") | bit("Setting type"));
    EXPECT_EQ(query->GetLengthDev(), 12.5);
    EXPECT_TRUE(query->GetNev());

    // Without a Length column the length check cannot be chosen.
    f.Project()->GetProperties()->SetHasLength(false);
    // A new page is built after the property changed, directly on the query and without a dialog.
    TfrmValidation page(nullptr, *query);
    EXPECT_FALSE(page.LengthBox()->isEnabled());
}
