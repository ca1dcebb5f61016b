// The project's expression library page and the page of one entry.

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/ui/KIVMemo.h"
#include "core/ui/PropertyDialog.h"
#include "queries/ui/ExpressionPages.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Gives the entry names in list order, so one comparison checks content and order alike. It takes
// the project's library as well as the page's own entries.
QStringList Names(const TExpressionList& list)
{
    QStringList names;
    for (const auto& entry : list)
        names << entry->Name();
    return names;
}

// Answers the next entry page with Name and Body, then OK.
void ExpectEntryPage(const QString& name, const QString& body)
{
    // The lambda copies name and body, because it runs only when the page opens, after this helper
    // has returned. A missing page is reported with EXPECT_NE, as an ASSERT cannot be used in a
    // lambda that returns a value.
    Messages().expectDialog([=](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* page = dialog.findChild<TfrmAddExpression*>();
        EXPECT_NE(page, nullptr);
        if (page) {
            page->NameEdit()->setText(name);
            page->BodyMemo()->setPlainText(body);
        }
        dialog.ApplyAndClose();
        return dialog.result();
    });
}

}  // namespace

TEST(ExpressionPages, TheLibraryPageEditsACopy)
{
    ProjectFixture f;
    f.NewProject();
    const QStringList builtIns = Names(f.Project()->GetExpressions());
    // Rows 0 to 9 are the built-in entries, so an added entry starts at row 10; the row numbers
    // below rest on this.
    ASSERT_EQ(builtIns.size(), 10);
    TfrmExpressionLibrary page(nullptr, *f.Project());
    EXPECT_EQ(page.List()->topLevelItemCount(), 10);
    EXPECT_EQ(page.List()->topLevelItem(0)->text(0), "ShiftUnit(Col, Val, U1, U2)");
    EXPECT_FALSE(page.EditButton()->isEnabled());
    // A built-in entry can be viewed but neither edited nor removed.
    page.List()->setCurrentItem(page.List()->topLevelItem(3));
    EXPECT_EQ(page.EditButton()->text(), "&View...");
    EXPECT_TRUE(page.EditButton()->isEnabled());
    EXPECT_FALSE(page.RemoveButton()->isEnabled());

    // The answer is queued before Add, since Add opens the entry page and needs its answer there
    // and then.
    ExpectEntryPage("Double(x)", "x * 2");
    page.Add();
    ExpectEntryPage("", "1");
    page.Add();  // an empty name appends nothing
    ExpectEntryPage("Triple(x)", "x * 3");
    page.Add();
    ExpectEntryPage("Four", "4");
    page.Add();
    // Four pages were answered, but only three entries follow the ten built-in ones.
    EXPECT_EQ(Names(page.Entries()).mid(10), QStringList({"Double(x)", "Triple(x)", "Four"}));
    // Row 12 is 10 built-in entries + 2, which is "Four", an entry of the user's own.
    page.List()->setCurrentItem(page.List()->topLevelItem(12));
    EXPECT_EQ(page.EditButton()->text(), "Edi&t...");
    EXPECT_TRUE(page.RemoveButton()->isEnabled());
    // Removing the last of 13 rows moves the selection to the new last row, 11.
    page.Remove();
    EXPECT_EQ(page.List()->topLevelItemCount(), 12);
    EXPECT_EQ(page.List()->currentItem(), page.List()->topLevelItem(11));
    // Nothing reaches the project before Apply.
    EXPECT_EQ(Names(f.Project()->GetExpressions()), builtIns);
    page.grab().save("/tmp/expression_library.png");
    page.Apply();
    EXPECT_EQ(Names(f.Project()->GetExpressions()), builtIns + QStringList({"Double(x)", "Triple(x)"}));
}

TEST(ExpressionPages, TheEntryPageCompilesOnlyWithATableHandedIn)
{
    ProjectFixture f;
    f.NewProject();
    TExpressionList& library = f.Project()->GetExpressions();
    // The library gets an entry of the same name and body as the one edited, so the name Loop in
    // the body is found there and leads back to itself until the depth limit stops it.
    library.push_back(std::make_unique<TExpression>("Loop", "Loop + 1"));
    TExpression entry("Loop", "Loop + 1");
    {
        TfrmAddExpression page(nullptr, entry, *f.Project(), nullptr);
        Messages().expect(MsgAnswer::Ok);
        EXPECT_FALSE(page.Compile());
        EXPECT_EQ(Messages().askedTexts(),
                  QStringList({"Syntax error in expression: Loop\r\nError:\r\nLibrary expression 'Loop' is "
                               "nested more than 64 deep (does it call itself?)"}));
        // Without a table the body is taken as it is.
        page.Apply();
        EXPECT_TRUE(page.Changed());
    }
    Messages().clearAsked();
    // Data has no column "Nope", so with the table handed in Apply compiles, shows the error and
    // keeps the new name out of the entry.
    TExpression bad("Bad", "Field('Nope')");
    {
        TfrmAddExpression page(nullptr, bad, *f.Project(), f.Table("Data"));
        page.NameEdit()->setText("Worse");
        Messages().expect(MsgAnswer::Ok);
        page.Apply();
        EXPECT_FALSE(page.Changed());
        EXPECT_EQ(bad.Name(), "Bad");
    }
    // A read-only entry is only shown.
    TExpression& builtIn = *library.front();
    // Loop was appended at the end, so the front entry is still a built-in one.
    TfrmAddExpression page(nullptr, builtIn, *f.Project(), nullptr);
    EXPECT_TRUE(page.NameEdit()->isReadOnly());
    EXPECT_TRUE(page.BodyMemo()->isReadOnly());
    // isHidden tells that the button was hidden on purpose; isVisible would be false anyway on a
    // page that is never shown.
    EXPECT_TRUE(page.CompileButton()->isHidden());
    // setText works on a read-only field too, so this checks that Apply itself leaves the entry
    // alone.
    page.NameEdit()->setText("Changed");
    page.Apply();
    EXPECT_EQ(builtIn.Name(), "ShiftUnit(Col, Val, U1, U2)");
    page.resize(502, 325);
    page.grab().save("/tmp/expression_entry.png");
}

// Compiled trees keep the body they were compiled from: the library page's
// Apply frees every entry while queries stay compiled.
TEST(ExpressionPages, CompiledQueriesOutliveTheLibrarysEntries)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    AppendRecord(data, {});
    f.Project()->GetExpressions().push_back(std::make_unique<TExpression>("Double(x)", "x * 2"));
    // Double(3) gives 3 * 2 = 6, and 6 > 5 holds for whichever record is tested.
    MxValidationQuery* query = MakeTextQuery(f, &data, "Double(3) > 5");
    {
        TfrmExpressionLibrary page(nullptr, *f.Project());
        // Row 10 is the first one after the ten built-in entries: Double(x).
        page.List()->setCurrentItem(page.List()->topLevelItem(10));
        page.Remove();
        page.Apply();
    }
    data.GetDataset()->SetRecNo(1);
    EXPECT_TRUE(query->TestRecord(false, AllColumnsMask, false));
    Messages().expect(MsgAnswer::Ok);
    // Compiling again looks the name up in the library, where it no longer exists.
    query->Compile();
    // value(0) gives an empty text when no message was shown, so the check fails instead of
    // reading past the list.
    EXPECT_NE(Messages().askedTexts().value(0).indexOf("Unknown expression: 'Double'"), -1);
}
