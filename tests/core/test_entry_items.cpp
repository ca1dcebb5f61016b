#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"

#include "core/store/EntryGridItems.h"

TEST(EntryDropList, DisplayValueAndDuplicates)
{
    QList<MxDropListItem> items = MakeDropListItems({"1", "2", "1"}, {"a", "b", "a"});
    RemoveDuplicateDropItems(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].GetDisplayText(), "1 - a");
    EXPECT_EQ(items[1].GetDisplayText(), "2 - b");

    const MxDropListItem codeOnly{"M", ""};
    EXPECT_EQ(codeOnly.GetDisplayText(), "M");
    EXPECT_EQ(codeOnly.GetValueText(), "M");
    const MxDropListItem textOnly{"", "none"};
    EXPECT_EQ(textOnly.GetDisplayText(), " - none");
    EXPECT_EQ(textOnly.GetValueText(), "none");

    // Texts pair with codes by index; a shorter text list leaves texts empty.
    items = MakeDropListItems({"x", "y"}, {"first"});
    EXPECT_EQ(items[1].GetDisplayText(), "y");
    // Same code, different text: both stay (the display text decides).
    items = MakeDropListItems({"1", "1"}, {"a", "b"});
    RemoveDuplicateDropItems(items);
    EXPECT_EQ(items.size(), 2);
}

TEST(EntryEditMask, Translation)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    struct Case
    {
        const char* mask;
        const char* qt;
        bool saveLiterals;
    } cases[] = {
        {"99/99/9999;1; ", "00/00/0000; ", true},
        {"!99:99;0;_", "00:00;_", false},
        {"00.00", "99.99; ", true},
        {">LL<ll", ">AA<aa; ", true},
        {"\\9A", "\\9N; ", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        const EntryEditMask m = TranslateEditMask(c.mask);
        EXPECT_EQ(m.qtInputMask, c.qt) << c.mask;
        EXPECT_EQ(m.saveLiterals, c.saveLiterals) << c.mask;
    }
    EXPECT_EQ(TranslateEditMask("99;1;_").blank, QLatin1Char('_'));
    // '/' and ':' are the locale's separators: a date typed in de_DE reads
    // 15.06.2008, as the locale's date format does.
    ScopedLocaleSettings german{"de_DE"};
    EXPECT_EQ(TranslateEditMask("99/99/9999;1; ").qtInputMask, "00.00.0000; ");
    EXPECT_EQ(TranslateEditMask("99:99;1; ").qtInputMask, "00:00; ");
}
