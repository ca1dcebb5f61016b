// The project's expression library page and the page of one entry.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexShell.h"
#include "queries/ui/ExpressionBuilderFrame.h"
#include "queries/ui/ExpressionPages.h"
#include "queries/ui/QueryPropPage.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

// The names come in list order, so comparing two results also checks the order of the entries.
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
    // The handler runs later, when the page opens, so it captures by value: the strings passed in
    // are often temporaries that end with the call to ExpectEntryPage. Each call answers one page,
    // so it has to come before the Add or AddToLibrary that opens it.
    Messages().expectDialog([=](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* page = dialog.findChild<TfrmAddExpression*>();
        // An ASSERT cannot stand in a lambda that returns a value, so the pointer is expected and
        // then tested. The dialog is closed either way, which lets the caller's modal call return.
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

// The page works on its own list of entries, and only Apply carries that list into the project.
// The test adds three entries, removes one again, and compares the project's names before and
// after Apply.
TEST(ExpressionPages, TheLibraryPageEditsACopy)
{
    ProjectFixture f;
    f.NewProject();
    const QStringList builtIns = Names(f.Project()->GetExpressions());
    // The row numbers below rest on this count: built-in entries fill rows 0 to 9, and added ones
    // start at row 10.
    ASSERT_EQ(builtIns.size(), 10);
    TfrmExpressionLibrary page(nullptr, *f.Project());
    EXPECT_EQ(page.List()->topLevelItemCount(), 10);
    EXPECT_EQ(page.List()->topLevelItem(0)->text(0), "ShiftUnit(Col, Val, U1, U2)");
    EXPECT_FALSE(page.EditButton()->isEnabled());
    // Row 3 is a built-in entry, which can be viewed but neither edited nor removed.
    page.List()->setCurrentItem(page.List()->topLevelItem(3));
    EXPECT_EQ(page.EditButton()->text(), "&View...");
    EXPECT_TRUE(page.EditButton()->isEnabled());
    EXPECT_FALSE(page.RemoveButton()->isEnabled());

    ExpectEntryPage("Double(x)", "x * 2");
    page.Add();
    ExpectEntryPage("", "1");
    page.Add();  // an empty name appends nothing
    ExpectEntryPage("Triple(x)", "x * 3");
    page.Add();
    ExpectEntryPage("Four", "4");
    page.Add();
    // mid(10) drops the built-in names. Four pages were answered but only three entries follow,
    // since the one with the empty name was left out.
    EXPECT_EQ(Names(page.Entries()).mid(10), QStringList({"Double(x)", "Triple(x)", "Four"}));
    // Row 12 is "Four": ten built-in entries, then Double(x) at 10, Triple(x) at 11 and Four at
    // 12.
    page.List()->setCurrentItem(page.List()->topLevelItem(12));
    EXPECT_EQ(page.EditButton()->text(), "Edi&t...");
    EXPECT_TRUE(page.RemoveButton()->isEnabled());
    page.Remove();
    EXPECT_EQ(page.List()->topLevelItemCount(), 12);
    // With the last row gone the selection moves to the new last row, 11, rather than being lost.
    EXPECT_EQ(page.List()->currentItem(), page.List()->topLevelItem(11));
    // Nothing reaches the project before Apply.
    EXPECT_EQ(Names(f.Project()->GetExpressions()), builtIns);
    KeepPicture(page.grab(), QStringLiteral("expression_library.png"));
    page.Apply();
    // Four was added and removed on the page, so the project never gets it; the other two follow
    // the built-in entries in the order they were added.
    EXPECT_EQ(Names(f.Project()->GetExpressions()), builtIns + QStringList({"Double(x)", "Triple(x)"}));
}

TEST(ExpressionPages, TheEntryPageCompilesOnlyWithATableHandedIn)
{
    ProjectFixture f;
    f.NewProject();
    TExpressionList& library = f.Project()->GetExpressions();
    // The body names its own entry. Compiling "Loop + 1" finds Loop in the library, whose body
    // names Loop again, and so on until the depth limit ends it.
    library.push_back(std::make_unique<TExpression>("Loop", "Loop + 1"));
    TExpression entry("Loop", "Loop + 1");
    {
        TfrmAddExpression page(nullptr, entry, *f.Project(), nullptr);
        // The answer is queued first because Compile shows its message before it returns.
        Messages().expect(MsgAnswer::Ok);
        EXPECT_FALSE(page.Compile());
        // The whole list is compared, so a second message would fail the test as well as a wrong
        // text.
        EXPECT_EQ(Messages().askedTexts(),
                  QStringList({"Syntax error in expression: Loop\r\nError:\r\nLibrary expression 'Loop' is "
                               "nested more than 64 deep (does it call itself?)"}));
        // Without a table the body is taken as it is.
        page.Apply();
        EXPECT_TRUE(page.Changed());
    }
    Messages().clearAsked();
    TExpression bad("Bad", "Field('Nope')");
    {
        // With a table handed in, Apply compiles the body first. The unknown column makes it throw
        // before anything is stored, so the entry keeps its name although the edit already reads
        // "Worse".
        TfrmAddExpression page(nullptr, bad, *f.Project(), f.Table("Data"));
        page.NameEdit()->setText("Worse");
        EXPECT_THROW(page.Apply(), EControlError);
        EXPECT_FALSE(page.Changed());
        EXPECT_EQ(bad.Name(), "Bad");
    }
    // A read-only entry is only shown.
    TExpression& builtIn = *library.front();
    TfrmAddExpression page(nullptr, builtIn, *f.Project(), nullptr);
    EXPECT_TRUE(page.NameEdit()->isReadOnly());
    EXPECT_TRUE(page.BodyMemo()->isReadOnly());
    // The page has not been shown, so isVisible would be false for every button. isHidden is true
    // only for a widget that was hidden explicitly.
    EXPECT_TRUE(page.CompileButton()->isHidden());
    // Read-only stops typing but not setText, so the edit does hold "Changed" here, and it is
    // Apply that must leave the entry alone.
    page.NameEdit()->setText("Changed");
    page.Apply();
    EXPECT_EQ(builtIn.Name(), "ShiftUnit(Col, Val, U1, U2)");
    page.resize(502, 325);
    KeepPicture(page.grab(), QStringLiteral("expression_entry.png"));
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
    // Double(3) is 3 * 2 = 6, and 6 > 5, so the query accepts any record for as long as its
    // compiled tree works.
    MxValidationQuery* query = MakeTextQuery(f, &data, "Double(3) > 5");
    {
        // The page lives in its own block so that it and its copies are gone too before the query
        // is run.
        TfrmExpressionLibrary page(nullptr, *f.Project());
        // Row 10 is Double(x), the first entry after the ten built-in ones.
        page.List()->setCurrentItem(page.List()->topLevelItem(10));
        page.Remove();
        page.Apply();
    }
    data.GetDataset()->SetRecNo(1);
    EXPECT_TRUE(query->TestRecord(false, AllColumnsMask, false));
    Messages().expect(MsgAnswer::Ok);
    // A new compile looks the name up again and now fails, which shows that the test above passed
    // on the old tree and not on an entry still in the library.
    query->Compile();
    // value(0) gives an empty string when no message was shown, so the check fails instead of
    // reading past the list.
    EXPECT_NE(Messages().askedTexts().value(0).indexOf("Unknown expression: 'Double'"), -1);
}

// --- The expression builder ----------------------------------------------------

namespace {

QStringList ListTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The group is chosen first because it decides what the category list holds. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void SelectCategory(TfrmExpressionBuilder& page, const QString& group, const QString& category)
{
    page.Groups()->setCurrentItem(page.GroupItem(group));
    const QList<QListWidgetItem*> found = page.Categories()->findItems(category, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << category.toStdString();
    page.Categories()->setCurrentItem(found.first());
}

// Returns null when no element has this text, so a caller that uses the result must name one that
// is listed in the current category.
QListWidgetItem* ElementItem(TfrmExpressionBuilder& page, const QString& text)
{
    const QList<QListWidgetItem*> found = page.Elements()->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

TEST(ExpressionBuilder, InsertsWhatIsClickedAndShowsItsSyntax)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    TExpressionBuilderInfo info("Field('Length')");
    TfrmExpressionBuilder page(nullptr, info, f.Db(), &data);
    // The least size is the base for the width checks further down, and the page is shown so that
    // its layout gives the lists real positions.
    page.resize(TfrmExpressionBuilder::kLeastWidth, TfrmExpressionBuilder::kLeastHeight);
    page.show();
    // The caret starts at the end: a blank goes before the operator.
    page.OperatorButton(">")->click();
    EXPECT_EQ(page.Memo()->toPlainText(), "Field('Length') >");
    page.OperatorButton("In")->click();
    EXPECT_EQ(page.Memo()->toPlainText(), "Field('Length') > In [ ]");

    SelectCategory(page, "Operators", "Logical");
    EXPECT_EQ(ListTexts(page.Elements()), QStringList({"and", "or", "xor", "Not"}));
    SelectCategory(page, "Operators", "Comparison");
    page.Elements()->setCurrentItem(ElementItem(page, "in"));
    EXPECT_EQ(page.SyntaxLabel()->text(), "in [ ]");
    EXPECT_EQ(page.HelpLabel()->text(),
              "Membership operator. Used on a set of members, e.g. [A, D..F]. Returns True or False");
    SelectCategory(page, "Functions", "Database");
    page.Elements()->setCurrentItem(ElementItem(page, "Number_to_Date"));
    EXPECT_EQ(page.HelpLabel()->text(), "Returns the  Date format of of a number of type Tdate");
    // A double click inserts the syntax line, replacing a selection.
    QTextCursor cursor = page.Memo()->textCursor();
    cursor.setPosition(0);
    // "Field('Length')" is 15 characters long, so the selection covers just that call and leaves "
    // > In [ ]" standing.
    cursor.setPosition(15, QTextCursor::KeepAnchor);
    page.Memo()->setTextCursor(cursor);
    // The signal is emitted directly in place of a mouse double click.
    emit page.Elements()->itemDoubleClicked(ElementItem(page, "Number_to_Date"));
    EXPECT_EQ(page.Memo()->toPlainText(), "Number_to_Date('Number') > In [ ]");

    // Tables and their columns go in apostrophes; a table node changes the
    // hints.
    QTreeWidgetItem* species = page.GroupItem("Species");
    ASSERT_NE(species, nullptr);
    page.Groups()->setCurrentItem(species);
    EXPECT_EQ(page.Groups()->toolTip(), "Select and double click to insert");
    EXPECT_EQ(page.Categories()->toolTip(), "Select and double click to insert");
    EXPECT_TRUE(ListTexts(page.Categories()).contains("Latin name"));
    page.Memo()->clear();
    emit page.Groups()->itemDoubleClicked(species, 0);
    EXPECT_EQ(page.Memo()->toPlainText(), "'Species'");
    // The caret stands after 'Species', so the column name is set off by a blank, as the operators
    // were.
    emit page.Categories()->itemDoubleClicked(page.Categories()->findItems("Latin name", Qt::MatchExactly).first());
    EXPECT_EQ(page.Memo()->toPlainText(), "'Species' 'Latin name'");
    page.Groups()->setCurrentItem(page.GroupItem("Functions"));
    EXPECT_EQ(page.Groups()->toolTip(), "Select expression group");

    // The lists share the width beyond the least: a third each.
    const int treeWidth = page.Groups()->width();
    const int categoryLeft = page.Categories()->x();
    const int elementLeft = page.Elements()->x();
    page.resize(TfrmExpressionBuilder::kLeastWidth + 30, TfrmExpressionBuilder::kLeastHeight);
    // Of the 30 extra pixels each list gets 10. The second list therefore starts 10 further right,
    // and the third 20, pushed by the two before it.
    EXPECT_EQ(page.Groups()->width(), treeWidth + 10);
    EXPECT_EQ(page.Categories()->x(), categoryLeft + 10);
    EXPECT_EQ(page.Elements()->x(), elementLeft + 20);
    SelectCategory(page, "Functions", "Date/Time");
    page.Elements()->setCurrentItem(ElementItem(page, "Week"));
    KeepPicture(page.grab(), QStringLiteral("expression_builder.png"));

    page.Memo()->setPlainText("Field('Weight')");
    page.Apply();
    EXPECT_EQ(info.Text(), "Field('Weight')");
}

TEST(ExpressionBuilder, AddToLibraryCompilesAgainstTheTableAndKeepsTheEntry)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    TExpressionList& library = f.Project()->GetExpressions();
    const size_t count = library.size();
    TExpressionBuilderInfo info("Foo(1)");
    TfrmExpressionBuilder page(nullptr, info, f.Db(), &data);
    // Foo is no function: OK on the entry page shows the syntax error and
    // keeps the page open with what was typed; Cancel adds nothing.
    Messages().expectDialog([](QDialog& d) {
        // The error message appears while the entry page is still open, so its answer is queued
        // inside this handler, just before the click that causes it.
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* entry = dialog.findChild<TfrmAddExpression*>();
        entry->NameEdit()->setText("Bar");
        entry->BodyMemo()->setPlainText("Foo(1)");
        Messages().expect(MsgAnswer::Ok);
        dialog.OkButton()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(entry->BodyMemo()->toPlainText(), "Foo(1)");
        // Returning Rejected stands for Cancel, so AddToLibrary comes back without an entry.
        return int(QDialog::Rejected);
    });
    page.AddToLibrary();
    EXPECT_TRUE(Messages().askedTexts().value(0).startsWith("Syntax error in expression: Bar\r\nError:\r\n"));
    EXPECT_EQ(library.size(), count);

    page.Memo()->setPlainText("1 + 1");
    // The Library category is on show before the entry is added, so the check on the element list
    // below proves that AddToLibrary refreshes it in place.
    SelectCategory(page, "Functions", "Library");
    ExpectEntryPage("Two", "1 + 1");
    page.AddToLibrary();
    ASSERT_EQ(library.size(), count + 1);
    EXPECT_EQ(library.back()->Name(), "Two");
    EXPECT_EQ(library.back()->Body(), "1 + 1");
    EXPECT_EQ(ListTexts(page.Elements()).last(), "Two");
    page.Elements()->setCurrentRow(page.Elements()->count() - 1);
    // An entry without parameters has its bare name as its syntax line.
    EXPECT_EQ(page.SyntaxLabel()->text(), "Two");
}

// Opened from the query page's builder button and the property dialog's
// caption, the builder gives its text back on OK.
TEST(ExpressionBuilder, TheQueryPageOpensIt)
{
    ProjectFixture f;
    f.NewProject();
    InstallNodeWidgets();
    InstallProjectPages();
    MxDBTable& data = *f.Table("Data");
    MxValidationQuery* query = MakeTextQuery(f, &data, "Field('Length') > 5");
    TfrmQueryPropPage page(nullptr, 0, *query);
    Messages().expectDialog([](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        EXPECT_EQ(dialog.windowTitle(), "Expression builder");
        auto* builder = dialog.findChild<TfrmExpressionBuilder*>();
        EXPECT_NE(builder, nullptr);
        if (builder)
            builder->OperatorButton("And")->click();
        dialog.ApplyAndClose();
        return dialog.result();
    });
    // The click returns only after the scripted dialog has closed, so the memo can be read on the
    // next line.
    page.BuilderButton()->click();
    EXPECT_EQ(page.Memo()->toPlainText(), "Field('Length') > 5 And");
    // The cast asks whether the hook holds a function, without calling it.
    EXPECT_TRUE(static_cast<bool>(MxDBTable::Dialogs().ExpressionBuilder));
}
