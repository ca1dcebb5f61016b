// The "Select" page of a query: ranges or text on a working copy, the
// table list, the cells' checks and Apply.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/drawing/KIVFont.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexShell.h"
#include "queries/QueryConnection.h"
#include "queries/ui/QueryPropPage.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

LocaleSettings PinnedLocale()
{
    LocaleSettings settings;
    settings.decimalSeparator = QLatin1Char('.');
    settings.dateSeparator = QLatin1Char('.');
    settings.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    return settings;
}

int Row(MxDBTable& table, const char* caption)
{
    return table.FindColumnByCaption(QString::fromLatin1(caption))->GetField() - 2;
}

AMxWhereEntry& WhereEntryOf(IMxQuery& query, MxDBTable& table, const char* caption)
{
    return *query.GetWhereEntry(Row(table, caption) + 1);
}

void ClickTextMode(TfrmQueryPropPage& page)
{
    page.TextModeButton()->setChecked(!page.TextModeButton()->isChecked());
    page.TextModeClicked();
}

QString Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const MxException& e) {
        return e.message();
    }
    return QString();
}


// The query as the project file gave it back: the project saved and opened
// again, the query found by its caption.
MxValidationQuery* SavedAndReopened(ProjectFixture& f, MxValidationQuery* query)
{
    const QString caption = query->GetCaption();
    f.session->SaveProjectFile();
    f.Reopen(f.Project()->GetProjectFileName());
    MxQueryManager& manager = QueryManagerOf(f);
    for (int i = 0; i < manager.GetQueryCount(); ++i) {
        auto* reopened = dynamic_cast<MxValidationQuery*>(manager.GetQueryAt(i));
        if (reopened && reopened->GetCaption() == caption)
            return reopened;
    }
    ADD_FAILURE() << "the query " << caption.toStdString() << " was not saved";
    return nullptr;
}

// The query's property dialog as the user opens it, shown on its "Select"
// page.
TfrmQueryPropPage* ShowSelectPage(TKIVPropFrame& dialog)
{
    dialog.show();
    for (int i = 0; i < dialog.Pages()->count(); ++i)
        if (dialog.Pages()->tabText(i) == "Select")
            dialog.Pages()->setCurrentIndex(i);
    QApplication::processEvents();
    return dialog.findChild<TfrmQueryPropPage*>();
}

// A new project, the locale pinned, and a Selection query on its Data table.
struct DataTableQuery
{
    DataTableQuery() : data(*(f.NewProject(), f.Table("Data"))), query(MakeQuery(f, &data)) {}

    ScopedLocaleSettings pin{PinnedLocale()};
    ProjectFixture f;
    MxDBTable& data;
    MxValidationQuery* query;
};

// The same with the pages of the query's property dialog installed.
struct DialogQuery : DataTableQuery
{
    DialogQuery()
    {
        InstallNodeWidgets();
        InstallQueryPage();
    }
};
}  // namespace

TEST(QueryPage, TextModeKeepsTheQuerysTextAndAsksBeforeDroppingEdits)
{
    ScopedLocaleSettings pin{PinnedLocale()};
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    {
        MxValidationQuery* text = MakeTextQuery(f, &data, "Field('Length')  >  5");
        TfrmQueryPropPage page(nullptr, 0, *text);
        EXPECT_EQ(page.Memo()->toPlainText(), "Field('Length')  >  5");
        EXPECT_EQ(page.WhereLabel()->text(), "&Where: (Advanced text mode)");
        EXPECT_FALSE(page.NegateBox()->isEnabled());
        EXPECT_FALSE(page.TableList()->isEnabled());
        EXPECT_FALSE(page.BuilderButton()->isHidden());
    }
    MxValidationQuery* query = MakeQuery(f, &data);
    TfrmQueryPropPage page(nullptr, 0, *query);
    EXPECT_EQ(page.WhereLabel()->text(), "&Where: (Simple range mode)");
    EXPECT_TRUE(page.BuilderButton()->isHidden());
    page.Grid()->SetCellText(TDBQueryEntryStringGrid::FromKey, Row(data, "Length"), "10");
    ClickTextMode(page);
    EXPECT_EQ(page.Memo()->toPlainText(), "(10 <= Field('Length'))");
    ClickTextMode(page);  // unchanged: no question
    EXPECT_FALSE(page.TextModeButton()->isChecked());
    ClickTextMode(page);
    page.Memo()->setPlainText("(12 <= Field('Length'))");
    Messages().expect(MsgAnswer::No);
    ClickTextMode(page);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"The query has changed!\r\nChanges will be lost if returning to simple range mode. "
                           "Continue?"}));
    EXPECT_TRUE(page.TextModeButton()->isChecked());
    EXPECT_EQ(page.Memo()->toPlainText(), "(12 <= Field('Length'))");
    // The edited query changes only on Apply.
    EXPECT_FALSE(query->GetTextMode());
    EXPECT_TRUE(WhereEntryOf(*query, data, "Length").GetMin().isEmpty());
    page.Apply();
    EXPECT_TRUE(query->GetTextMode());
    EXPECT_EQ(query->GetQueryText(), "(12 <= Field('Length'))");
}

TEST(QueryPage, CellsCheckDatesQuoteReplacementsAndClearKeepsThem)
{
    ScopedLocaleSettings pin{PinnedLocale()};
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    MxValidationQuery* query = MakeQuery(f, &data);
    TfrmQueryPropPage page(nullptr, 1, *query);
    TDBQueryEntryStringGrid& grid = *page.Grid();
    const int date = Row(data, "Date");
    grid.SetCellText(TDBQueryEntryStringGrid::FromKey, date, "03.05.2021");
    EXPECT_EQ(Message([&] { grid.SetCellText(TDBQueryEntryStringGrid::FromKey, date, "31.02.2020"); }),
              "Invalid date: 31.02.2020\r\nCheck format settings");
    EXPECT_EQ(grid.GetValue(TDBQueryEntryStringGrid::FromKey, date), "03.05.2021");
    grid.SetCellText(TDBQueryEntryStringGrid::ToKey, date, "");
    // A replacement of a text field is a string literal; a number is not.
    grid.SetCellText(TDBQueryEntryStringGrid::ReplaceKey, Row(data, "Species"), "Tilapia");
    grid.SetCellText(TDBQueryEntryStringGrid::ReplaceKey, Row(data, "Number"), "3");
    grid.SetCellText(TDBQueryEntryStringGrid::OpKey, Row(data, "Number"), "<>");
    EXPECT_EQ(WhereEntryOf(page.Copy(), data, "Species").GetExpr(), "\"Tilapia\"");
    EXPECT_EQ(WhereEntryOf(page.Copy(), data, "Number").GetExpr(), "3");
    page.Clear();
    EXPECT_TRUE(WhereEntryOf(page.Copy(), data, "Date").GetMin().isEmpty());
    EXPECT_TRUE(WhereEntryOf(page.Copy(), data, "Number").GetEq());
    EXPECT_EQ(WhereEntryOf(page.Copy(), data, "Species").GetExpr(), "\"Tilapia\"");
    // Replace shows its column and the builder; Included stays hidden.
    EXPECT_EQ(grid.GridColCount(), 5);
    page.resize(page.minimumSizeHint().expandedTo(page.minimumSize()));
    KeepPicture(page.grab(), QStringLiteral("query_page_ranges.png"));
    EXPECT_FALSE(page.BuilderButton()->isHidden());
}

// Under a decimal comma the grid shows bounds and replacements as the user
// types them ("10,5"); the query text holds numbers with '.', so the query
// compiles and selects.
TEST(QueryPage, BoundsAndReplacementsTypedWithTheLocalesCommaAreNumbers)
{
    ScopedLocaleSettings pin{QStringLiteral("de_DE")};
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    AppendRecords(data, {"Length"}, {{"11,5"}, {"10,25"}});
    MxValidationQuery* query = MakeQuery(f, &data);
    TfrmQueryPropPage page(nullptr, 1, *query);
    TDBQueryEntryStringGrid& grid = *page.Grid();
    const int length = Row(data, "Length");
    grid.SetCellText(TDBQueryEntryStringGrid::FromKey, length, "10,5");
    grid.SetCellText(TDBQueryEntryStringGrid::ReplaceKey, Row(data, "Weight"), "20,75");
    EXPECT_EQ(grid.GetValue(TDBQueryEntryStringGrid::FromKey, length), "10,5");
    EXPECT_EQ(grid.GetValue(TDBQueryEntryStringGrid::ReplaceKey, Row(data, "Weight")), "20,75");
    EXPECT_EQ(WhereEntryOf(page.Copy(), data, "Length").GetMin(), "10.5");
    EXPECT_EQ(WhereEntryOf(page.Copy(), data, "Weight").GetExpr(), "20.75");
    page.Apply();
    EXPECT_EQ(query->GetQueryText(), "(10.5 <= Field('Length'))");
    double selected[2] = {-1, -1};
    for (int rec = 0; rec < 2; ++rec)
        data.GetDataset()->ReadAsCurrent(rec, [&] { selected[rec] = EvaluateText(data, query->GetQueryText(), f); });
    EXPECT_EQ(selected[0], 1);
    EXPECT_EQ(selected[1], 0);
}

TEST(QueryPage, TheTableListFollowsFlagsModeAndRestoresTheRanges)
{
    ScopedLocaleSettings pin{PinnedLocale()};
    ProjectFixture f;
    f.NewProject();
    MxDBTable& data = *f.Table("Data");
    MxValidationQuery* query = MakeQuery(f, &data);
    WhereEntryOf(*query, data, "Length").SetMin("10");
    {
        TfrmQueryPropPage fixed(nullptr, 2, *query);
        EXPECT_FALSE(fixed.TableList()->isEnabled());
    }
    TfrmQueryPropPage page(nullptr, 0, *query);
    EXPECT_TRUE(page.TableList()->isEnabled());
    EXPECT_EQ(page.TableList()->currentText(), "Data");
    page.TableList()->setCurrentIndex(page.TableList()->findText("Species"));
    EXPECT_EQ(page.Copy().GetTable(), f.Table("Species"));
    EXPECT_EQ(page.Grid()->GetRowKeyCount(), f.Table("Species")->GetColumnCount() - 1);
    page.TableList()->setCurrentIndex(page.TableList()->findText("Data"));
    EXPECT_EQ(WhereEntryOf(page.Copy(), data, "Length").GetMin(), "10");
    ClickTextMode(page);
    EXPECT_FALSE(page.TableList()->isEnabled());
}

TEST(QueryPage, ApplyRefusesWhatCannotRun)
{
    ScopedLocaleSettings pin{PinnedLocale()};
    ProjectFixture f;
    f.NewProject();
    InstallNodeWidgets();
    InstallProjectPages();
    MxDBTable& data = *f.Table("Data");
    MxValidationQuery* query = MakeQuery(f, &data);
    TKIVPropFrame dialog(query, nullptr, false);
    TfrmQueryPropPage* page = nullptr;
    for (QWidget* frame : dialog.Frames())
        if (auto* p = dynamic_cast<TfrmQueryPropPage*>(frame))
            page = p;
    ASSERT_NE(page, nullptr);
    dialog.show();
    ClickTextMode(*page);
    page->Memo()->setPlainText("Field('Nope') > 1");
    EXPECT_NE(Message([&] { page->Apply(); }).indexOf("Column 'Nope' not found"), -1);
    EXPECT_FALSE(query->GetTextMode());
    page->Memo()->setPlainText("Field('Length') > 1");
    page->FromEdit()->setText("5");
    page->ToEdit()->setText("");
    KeepPicture(dialog.grab(), QStringLiteral("query_page_text.png"));
    dialog.ApplyAndClose();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(query->GetRecordFrom(), 5);
    EXPECT_EQ(query->GetRecordTo(), -1);
    EXPECT_EQ(query->GetQueryText(), "Field('Length') > 1");
}

// The working copy belongs to no collection and tells the manager nothing:
// a connection whose name finds no query keeps it.
TEST(QueryPage, TheWorkingCopyLeavesConnectionsAlone)
{
    ScopedLocaleSettings pin{PinnedLocale()};
    ProjectFixture f;
    f.NewProject();
    MxDBTable& species = *f.Table("Species");
    MxValidationQuery* query = MakeQuery(f, &species);
    query->SetCaption("Lost");
    species.SetQuery(query);
    query->AVisibleNodeComponentImpl::SetCaption("Other");
    ASSERT_EQ(species.QueryName(), "Lost");
    const int count = QueryManagerOf(f).GetQueryCount();
    {
        TfrmQueryPropPage page(nullptr, 0, *query);
        EXPECT_EQ(QueryManagerOf(f).GetQueryCount(), count);
        page.TableList()->setCurrentIndex(page.TableList()->findText("Data"));
    }
    EXPECT_EQ(species.QueryName(), "Lost");
    {
        TfrmQueryPropPage page(nullptr, 0, *query);
        page.Apply();
    }
    EXPECT_EQ(species.QueryName(), "Lost");
}

// Drop lists only for the Data table's related fields (codes of the
// related column, the alias column as descriptions), "=" / "<>" for the
// operator; the Replace cell takes long expressions, From and To the
// field's display width.
TEST(QueryPage, DropListsAndLengthsOfTheCells)
{
    DataTableQuery t;
    ProjectFixture& f = t.f;
    MxDBTable& data = t.data;
    MxDBTable& speciesTable = *f.Table("Species");
    AppendRecords(speciesTable, {"Species Id", "Latin name"}, {{"5", "Perca fluviatilis"}, {"7", "Rutilus rutilus"}});
    speciesTable.FindColumnByCaption("Species Id")->SetAlias("Latin name");
    TfrmQueryPropPage page(nullptr, 1, *t.query);
    TDBQueryEntryStringGrid& grid = *page.Grid();
    const int species = Row(data, "Species");
    bool freeText = false;
    EXPECT_TRUE(grid.HasDropList(TDBQueryEntryStringGrid::OpKey, species, freeText));
    EXPECT_FALSE(freeText);
    for (int key : {TDBQueryEntryStringGrid::FromKey, TDBQueryEntryStringGrid::ToKey,
                    TDBQueryEntryStringGrid::ReplaceKey}) {
        EXPECT_TRUE(grid.HasDropList(key, species, freeText)) << key;
        EXPECT_TRUE(freeText) << key;
        EXPECT_FALSE(grid.HasDropList(key, Row(data, "Number"), freeText)) << key;
    }
    grid.SetCurrentRowKey(species);
    grid.SetCurrentColKey(TDBQueryEntryStringGrid::FromKey);
    QStringList codes, texts;
    grid.GetDropList(codes, texts);
    EXPECT_EQ(codes, QStringList({"5", "7"}));
    EXPECT_EQ(texts, QStringList({"Perca fluviatilis", "Rutilus rutilus"}));
    // Species is a text of 7 characters.
    EXPECT_EQ(grid.GetMaxLength(species), 7);
    grid.SetCurrentColKey(TDBQueryEntryStringGrid::ReplaceKey);
    EXPECT_EQ(grid.GetMaxLength(species), 10000000);
    grid.SetCurrentColKey(TDBQueryEntryStringGrid::OpKey);
    grid.GetDropList(codes, texts);
    EXPECT_EQ(codes, QStringList({"=", "<>"}));

    // Another table's related fields offer no list.
    auto& fish = static_cast<MxDBTable&>(*f.Db()->AddTable("Fish", false));
    AddStoredColumn(fish, "Species", ftString, 7)->SetRelation("Species.Species Id");
    ASSERT_NE(fish.GetRelationColumn(2), nullptr);
    MxValidationQuery* onFish = MakeQuery(f, &fish);
    TfrmQueryPropPage fishPage(nullptr, 1, *onFish);
    EXPECT_FALSE(fishPage.Grid()->HasDropList(TDBQueryEntryStringGrid::FromKey, 0, freeText));
}

// Next and Prior walk the keys from the operator to the last visible one
// and wrap to the neighbouring row; the last cell stays.
TEST(QueryPage, NextAndPriorWrapBetweenRows)
{
    DataTableQuery t;
    for (const int flags : {0, 1}) {
        TfrmQueryPropPage page(nullptr, flags, *t.query);
        TDBQueryEntryStringGrid& grid = *page.Grid();
        const int last = flags == 1 ? TDBQueryEntryStringGrid::ReplaceKey : TDBQueryEntryStringGrid::ToKey;
        const auto at = [&grid] { return std::pair(grid.CurrentRowKey(), grid.CurrentColKey()); };
        grid.First(false);
        EXPECT_EQ(at(), std::pair(0, int(TDBQueryEntryStringGrid::OpKey)));
        grid.Prior(false);  // nothing before the first cell
        EXPECT_EQ(at(), std::pair(0, int(TDBQueryEntryStringGrid::OpKey)));
        for (int key = TDBQueryEntryStringGrid::OpKey; key < last; ++key)
            grid.Next(false);
        EXPECT_EQ(at(), std::pair(0, last)) << flags;
        grid.Next(false);
        EXPECT_EQ(at(), std::pair(1, int(TDBQueryEntryStringGrid::OpKey))) << flags;
        grid.Prior(false);
        EXPECT_EQ(at(), std::pair(0, last)) << flags;
        const int lastRow = grid.GetRowKeyCount() - 1;
        grid.SetCurrentRowKey(lastRow);
        grid.SetCurrentColKey(last);
        grid.Next(false);
        EXPECT_EQ(at(), std::pair(lastRow, last)) << flags;
    }
}

// In range mode the grid is as high as the project's MGRows rows (all the
// rows at most); text mode needs no such height.
TEST(QueryPage, TheGridShowsTheProjectsNumberOfRows)
{
    DataTableQuery t;
    AMxProjectProperties& properties = *t.f.Project()->GetProperties();
    const auto gridHeight = [&](int rows) {
        properties.SetMGRows(rows);
        TfrmQueryPropPage page(nullptr, 0, *t.query);
        return std::pair(page.Grid()->minimumHeight(), page.Grid()->DefaultRowHeight() + 1);
    };
    const auto [five, row] = gridHeight(5);
    EXPECT_EQ(gridHeight(8).first - five, 3 * row);
    const int rows = t.data.GetColumnCount() - 1;
    ASSERT_LT(rows, 100);
    EXPECT_EQ(gridHeight(100).first - five, (rows - 5) * row);
    properties.SetMGRows(5);
    TfrmQueryPropPage page(nullptr, 0, *t.query);
    EXPECT_GE(page.minimumSizeHint().height(), five);
    ClickTextMode(page);
    EXPECT_EQ(page.Grid()->minimumHeight(), 0);
}

// With the project's 40 grid rows the page is taller than a dialog on the
// screen: the grid keeps the height of its rows as the page is shown, and
// the dialog scrolls the page, so that the last fields' rows can be
// reached at the dialog's size and on a smaller screen.
TEST(QueryPage, EveryRowOfTheGridCanBeReachedAsShown)
{
    DialogQuery t;
    ASSERT_EQ(t.f.Project()->GetProperties()->GetMGRows(), 40);
    TKIVPropFrame dialog(t.query, nullptr, false);
    dialog.show();
    for (int i = 0; i < dialog.Pages()->count(); ++i)
        if (dialog.Pages()->tabText(i) == "Select")
            dialog.Pages()->setCurrentIndex(i);
    auto* page = dialog.findChild<TfrmQueryPropPage*>();
    ASSERT_NE(page, nullptr);
    auto* area = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    for (const int height : {dialog.height(), 500}) {
        dialog.resize(dialog.width(), height);
        QApplication::processEvents();
        SCOPED_TRACE(dialog.height());
        EXPECT_GE(page->Grid()->height(), page->Grid()->minimumHeight());
        EXPECT_GE(page->height(), page->Grid()->geometry().bottom());
        EXPECT_GE(area->verticalScrollBar()->maximum(), page->height() - area->viewport()->height());
        KeepPicture(dialog.grab(), QStringLiteral("query_page_%1.png").arg(height));
    }
}

// A range query saved with a bound opens as it was saved: no question (the
// page once took the stored range text for an edited text), the grid shows
// the bound, and OK keeps a range query with its text.
TEST(QueryPage, ASavedRangeQueryOpensWithoutAQuestionAndStaysARangeQuery)
{
    DialogQuery t;
    {
        TfrmQueryPropPage page(nullptr, 0, *t.query);
        page.Grid()->SetCellText(TDBQueryEntryStringGrid::FromKey, Row(t.data, "Length"), "10");
        page.Apply();
    }
    MxValidationQuery* saved = SavedAndReopened(t.f, t.query);
    ASSERT_NE(saved, nullptr);
    ASSERT_FALSE(saved->GetTextMode());
    ASSERT_EQ(saved->GetQueryText(), "(10 <= Field('Length'))");
    MxDBTable& data = *t.f.Table("Data");

    TKIVPropFrame dialog(saved, nullptr, false);
    TfrmQueryPropPage* page = ShowSelectPage(dialog);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Messages().askedTexts(), QStringList());
    EXPECT_FALSE(page->TextModeButton()->isChecked());
    EXPECT_EQ(page->WhereLabel()->text(), "&Where: (Simple range mode)");
    EXPECT_TRUE(page->Grid()->isVisible());
    EXPECT_EQ(page->Grid()->Cells(page->Grid()->ColOfKey(TDBQueryEntryStringGrid::FromKey),
                                  page->Grid()->RowOfKey(Row(data, "Length"))),
              "10");
    KeepPicture(dialog.grab(), QStringLiteral("query_dialog_saved_range.png"));
    dialog.ApplyAndClose();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(saved->GetTextMode());
    EXPECT_EQ(saved->GetQueryText(), "(10 <= Field('Length'))");
    EXPECT_EQ(WhereEntryOf(*saved, data, "Length").GetMin(), "10");
}

// The page's text of two ranges has two lines, ended "\r\n" as the query
// writes them, while the memo gives "\n": a text query made of it and
// opened again, in the same session or after the project was saved and
// opened, goes back to its ranges without a question.  A line edited
// still asks.
TEST(QueryPage, ATwoLineTextQueryOpenedAgainGoesBackToRangesWithoutAQuestion)
{
    DialogQuery t;
    {
        TfrmQueryPropPage page(nullptr, 0, *t.query);
        page.Grid()->SetCellText(TDBQueryEntryStringGrid::FromKey, Row(t.data, "Length"), "10");
        page.Grid()->SetCellText(TDBQueryEntryStringGrid::ToKey, Row(t.data, "Weight"), "500");
        ClickTextMode(page);
        ASSERT_EQ(page.Memo()->toPlainText().count(QLatin1Char('\n')), 1);
        page.Apply();
    }
    ASSERT_TRUE(t.query->GetTextMode());
    const int weight = Row(t.data, "Weight");
    const auto switchedBack = [&](MxValidationQuery& query, const char* editedLine) {
        TKIVPropFrame dialog(&query, nullptr, false);
        TfrmQueryPropPage* page = ShowSelectPage(dialog);
        if (!page)
            return QStringList({"no page"});
        if (editedLine) {
            QStringList lines = page->Memo()->toPlainText().split(QLatin1Char('\n'));
            lines.last() = QString::fromLatin1(editedLine);
            page->Memo()->setPlainText(lines.join(QLatin1Char('\n')));
            Messages().expect(MsgAnswer::Yes);
        }
        Messages().clearAsked();
        page->TextModeButton()->click();
        EXPECT_FALSE(page->TextModeButton()->isChecked());
        EXPECT_EQ(page->Grid()->GetValue(TDBQueryEntryStringGrid::ToKey, weight), "500");
        return Messages().askedTexts();
    };
    EXPECT_EQ(switchedBack(*t.query, nullptr), QStringList());
    MxValidationQuery* saved = SavedAndReopened(t.f, t.query);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->GetQueryText().contains(QStringLiteral("\r\n")));
    EXPECT_EQ(switchedBack(*saved, nullptr), QStringList());
    EXPECT_EQ(switchedBack(*saved, "(Field('Weight') <= 400)").size(), 1);
}

// A query saved in text mode, opened and switched back to range mode in
// the dialog as it opened (sized for the text): the arrow keys walk every
// field's row, down and up again at the dialog's least size, and the cell
// that takes the keys is in sight each time, the last fields' rows too.
// With a larger project font the rows outgrow the dialog, which scrolls.
TEST(QueryPage, SwitchedBackFromTextModeEveryRowTheKeysReachIsInSight)
{
    for (const int points : {9, 16}) {
        SCOPED_TRACE(points);
        Messages().clearAsked();
        DialogQuery t;
        t.f.Project()->GetProperties()->SetGridFont(KIVFont(QFont(QStringLiteral("DejaVu Sans"), points)));
        t.query->SetTextMode(true);
        t.query->SetQueryText("Field('Stratum') <= 7");
        MxValidationQuery* saved = SavedAndReopened(t.f, t.query);
        ASSERT_NE(saved, nullptr);
        ASSERT_TRUE(saved->GetTextMode());

        TKIVPropFrame dialog(saved, nullptr, false);
        TfrmQueryPropPage* page = ShowSelectPage(dialog);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Memo()->toPlainText(), "Field('Stratum') <= 7");
        const QSize opened = dialog.size();
        const QString name = QStringLiteral("query_dialog_%1pt_").arg(points);
        KeepPicture(dialog.grab(), name + QStringLiteral("text_mode.png"));
        Messages().expect(MsgAnswer::Yes);  // the text gives way to the ranges
        page->TextModeButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(Messages().askedTexts().size(), 1);
        ASSERT_FALSE(page->TextModeButton()->isChecked());
        EXPECT_GE(dialog.width(), opened.width());
        EXPECT_GE(dialog.height(), opened.height());

        TDBQueryEntryStringGrid& grid = *page->Grid();
        auto* area = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        const int rows = grid.GetRowKeyCount();
        ASSERT_GT(rows, 10);
        const auto inSight = [&] {
            const QRect cell = grid.visualRect(grid.currentIndex());
            const QRect shown(grid.viewport()->mapTo(area->viewport(), cell.topLeft()), cell.size());
            return !cell.isEmpty() && grid.viewport()->rect().contains(cell) &&
                   area->viewport()->rect().contains(shown);
        };
        grid.First(false);
        for (const int step : {1, -1}) {
            SCOPED_TRACE(dialog.height());
            for (int i = 0; i + 1 < rows; ++i) {
                ASSERT_NE(grid.ActiveEditor(), nullptr);
                QTest::keyClick(grid.ActiveEditor(), step > 0 ? Qt::Key_Down : Qt::Key_Up);
                const int row = step > 0 ? i + 1 : rows - 2 - i;
                ASSERT_EQ(grid.CurrentRowKey(), row);
                EXPECT_TRUE(inSight()) << NodeCaptionOf(t.data.GetColumnByFieldNo(row + 2)).toStdString();
                if (step < 0 && i == 0)
                    KeepPicture(dialog.grab(), name + QStringLiteral("range_mode_least_size.png"));
            }
            if (step > 0)
                KeepPicture(dialog.grab(), name + QStringLiteral("back_in_range_mode.png"));
            dialog.resize(dialog.minimumSize());
            QApplication::processEvents();
        }
        // The larger font's rows do not fit the screen's dialog: the page
        // scrolls, and walked the whole way.
        if (points == 16) {
            EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        }
    }
}
