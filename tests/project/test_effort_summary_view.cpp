// The effort summary's window and "Display" page, offscreen, over the
// fixture of EffortSummaryTestSupport.h: the grid it shows, the commands
// of its popup, and what the page writes.

#include <QImage>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/LayoutGrid.h"
#include "project/ui/PeriodsAndEffortSummaryView.h"
#include "tests/project/EffortSummaryTestSupport.h"
#include "tests/support/TestPictures.h"

// The view of the summary in a window of its own.
class EffortViewTest : public ::testing::Test
{
protected:
    EffortViewTest()
    {
        // Installed ahead of the GetView call below, whose answer decides whether the tests have a
        // view to work on.
        InstallEffortSummaryViews();
        e = std::make_unique<EffortSummaryFixture>();
        // Null when the summary answers no view of this type. A constructor cannot use ASSERT, so
        // that case is left to the ASSERT_NE in the test bodies.
        view = dynamic_cast<MxPeriodsAndEffortSummaryView*>(e->summary->GetView());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(900, 500);
        if (view)
            view->SetWindow(&window);
        window.show();
    }
    ~EffortViewTest() override
    {
        // Teardown runs in this order: the view leaves the window, then the fixture goes, then the
        // factory is emptied so that it does not outlast this test. The window is a member, so it
        // still exists while this body runs.
        if (view)
            view->SetWindow(nullptr);
        e.reset();
        MxPeriodsAndEffortSummary::SetViewFactory({});
    }

    TActionManager& Manager() { return e->f.shell->owner.manager; }
    KIVLayoutStringGrid& Grid() { return *view->Grid(); }
    // Updates a command through the grid (the popup's target).
    MxDataAction& Updated(int id)
    {
        // The result is dereferenced unchecked, so the id must belong to a registered action.
        MxDataAction& action = *Manager().FindAction(id);
        Manager().UpdateActionItem(action, &Grid());
        return action;
    }
    // Runs a command on the grid directly, after the same update that sets its enabled state. A
    // failed ASSERT leaves this helper, not the calling test, which continues with its next line.
    void Run(int id)
    {
        MxDataAction& action = Updated(id);
        ASSERT_TRUE(action.Enabled()) << id;
        bool handled = false;
        bool toChildren = true;
        Grid().Execute(action, handled, toChildren);
        EXPECT_TRUE(handled) << id;
    }
    // Column comes first here and in Text, while the model and BlockAt take the row first.
    void Select(int col, int row)
    {
        Grid().setCurrentIndex(Grid().model()->index(row, col));
    }
    QString Text(int col, int row)
    {
        AMxListItemLayout* block = Grid().BlockAt(row, col);
        // The marker keeps a cell without a block distinct from one whose block has empty text.
        return block ? block->GetText() : QStringLiteral("<none>");
    }

    std::unique_ptr<EffortSummaryFixture> e;
    MxPeriodsAndEffortSummaryView* view = nullptr;
    QWidget window;
};

TEST_F(EffortViewTest, RunFillsTheGridAndFindsTheIrregularCells)
{
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Grid(), nullptr);
    EXPECT_FALSE(view->CanPrint());
    EXPECT_EQ(Grid().RowCount(), 0);
    Run(CommandId::RunAnalysis);
    ASSERT_EQ(Grid().RowCount(), 18);
    EXPECT_EQ(Grid().ColCount(), 22);
    EXPECT_EQ(Text(1, 0), "03.05.2021");
    EXPECT_EQ(Text(21, 1), "#1");  // the period number reaches down a row
    // The span starts at row 0 and covers rows 0 and 1, which is why row 1 above answers the
    // number too.
    EXPECT_EQ(Grid().rowSpan(0, 21), 2);
    EXPECT_EQ(Text(2, 10), "?");
    EXPECT_EQ(Grid().BlockAt(10, 2)->GetColor(), 255);
    const QImage image = window.grab().toImage();
    KeepPicture(image, QStringLiteral("effort_summary_view.png"));

    // From the first cell: period 1's shaded GN:20, then period 2's
    // irregular one; then none is left.
    Select(0, 0);
    // value(1) is the second popup entry; on a shorter list it yields 0 instead of reading out of
    // range.
    EXPECT_EQ(Manager().PopupActionIds(&Grid(), false).value(1), CommandId::NextMatch);
    EXPECT_EQ(Updated(CommandId::NextMatch).Caption(), "Find next irregular");
    // Each run searches on from the current cell and moves it, so the state has to be updated
    // again afterwards: (4, 2), then (10, 2), then disabled.
    Run(CommandId::NextMatch);
    EXPECT_EQ(Grid().currentIndex(), Grid().model()->index(4, 2));
    Run(CommandId::NextMatch);
    EXPECT_EQ(Grid().currentIndex(), Grid().model()->index(10, 2));
    EXPECT_FALSE(Updated(CommandId::NextMatch).Enabled());
    EXPECT_FALSE(Manager().PopupActionIds(&Grid(), false).contains(CommandId::NextMatch));
}

TEST_F(EffortViewTest, GotoAndInsertFromTheSelectedCell)
{
    ASSERT_NE(view, nullptr);
    Run(CommandId::RunAnalysis);
    KIVBinaryDataSet& ds = *e->data->GetDataset();

    // Header rows offer neither command.
    Select(1, 6);
    // The 18 rows are three periods of six, so row 6 heads period 2, and its GN:20 row is 6 + 4 =
    // 10.
    QList<int> ids = Manager().PopupActionIds(&Grid(), false);
    EXPECT_FALSE(ids.contains(CommandId::GotoFirstRecordInPeriod));
    EXPECT_FALSE(ids.contains(CommandId::InsertGear));

    // Period 2's irregular GN:20.
    Select(2, 10);
    ids = Manager().PopupActionIds(&Grid(), false);
    EXPECT_TRUE(ids.contains(CommandId::GotoFirstRecordInPeriod));
    EXPECT_TRUE(ids.contains(CommandId::InsertGear));
    EXPECT_EQ(Updated(CommandId::GotoFirstRecordInPeriod).Caption(), "Goto Record # 5 in data");
    // Moves off record 5 first, so that arriving there proves the command moved the dataset.
    ds.SetRecNo(1);
    Run(CommandId::GotoFirstRecordInPeriod);
    EXPECT_EQ(ds.RecNo(), 5);

    EXPECT_EQ(Updated(CommandId::InsertGear).Caption(), "Insert \"GN:20\" into data");
    Run(CommandId::InsertGear);
    EXPECT_EQ(ds.RecordCount(), 8);
    // The new record follows record 5 as number 6, which is index 5 in the zero-based column texts
    // below.
    EXPECT_EQ(ds.RecNo(), 6);
    EXPECT_EQ(ColumnTexts(*e->data, "Date").at(5), "04.05.2021");
    EXPECT_EQ(ColumnTexts(*e->data, "Gear").at(5), "GN");
    EXPECT_EQ(ColumnTexts(*e->data, "Mesh").at(5), "20");
    EXPECT_EQ(ColumnTexts(*e->data, "Species").at(5), "0");
    EXPECT_EQ(ColumnTexts(*e->data, "Number").at(5), "0");
    // The grid shows the repaired period and keeps the selected cell.
    EXPECT_EQ(Text(2, 10), "1");
    EXPECT_EQ(Text(1, 7), "5 - 6");
    // The insertion pushes the third period's records up by one, from 6 - 7 to 7 - 8.
    EXPECT_EQ(Text(1, 13), "7 - 8");
    EXPECT_EQ(Grid().currentIndex(), Grid().model()->index(10, 2));
    // No longer irregular: insert is not offered.
    EXPECT_FALSE(Manager().PopupActionIds(&Grid(), false).contains(CommandId::InsertGear));
    KeepPicture(window.grab().toImage(), QStringLiteral("effort_summary_inserted.png"));
}

TEST_F(EffortViewTest, DisplayPageWritesTheSettings)
{
    TfrmPeriodsAndEffortSummary page(nullptr, *e->summary);
    KIVCheckListBox& groups = *page.GroupsList();
    QStringList items;
    for (int i = 0; i < groups.count(); ++i)
        items << groups.item(i)->text();
    EXPECT_EQ(items, QStringList({"Date", "Station", "Setting type", "Stratum"}));
    EXPECT_TRUE(groups.IsChecked(0));
    // Date is checked and lacks the checkable flag, so the user cannot clear it; Station can be
    // toggled.
    EXPECT_FALSE(groups.item(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(groups.item(1)->flags() & Qt::ItemIsUserCheckable);
    KIVCheckListBox& variables = *page.VariablesList();
    ASSERT_EQ(variables.count(), 7);
    EXPECT_EQ(variables.item(0)->text(), "Absolute effort (set)");
    EXPECT_TRUE(variables.IsChecked(0));
    EXPECT_TRUE(page.IntervalButton(0)->isChecked());
    // expandedTo takes the larger value per dimension: a hint of 400 x 300 would give 520 x 300.
    page.resize(page.sizeHint().expandedTo(QSize(520, 240)));
    KeepPicture(page.grab(), QStringLiteral("effort_summary_page.png"));

    Run(CommandId::RunAnalysis);
    const int rows = Grid().RowCount();
    groups.SetChecked(1, true);
    variables.SetChecked(6, true);
    page.IntervalButton(2)->setChecked(true);
    page.Apply();
    // Bits are field numbers, not list positions: Date sets bit 2 and Station, item 1, sets bit 3,
    // giving 4 + 8 = 12.
    EXPECT_EQ(e->summary->GetGroupFieldsMask(), (1u << 2) | (1u << 3));
    EXPECT_TRUE(e->summary->GetVariableEnabled(6));
    // The stored interval is not the button's index: button 2 gives 8.
    EXPECT_EQ(e->summary->GetInterval(), 8);
    // Nothing is rebuilt until the next run.
    EXPECT_EQ(Grid().RowCount(), rows);
    EXPECT_EQ(Text(1, 0), "03.05.2021");
    // The second run picks up what Apply wrote: the date cell becomes a month, and Station gets a
    // caption in the header row.
    Run(CommandId::RunAnalysis);
    EXPECT_EQ(Text(0, 0), "Month and year");
    EXPECT_EQ(Text(1, 0), "May 2021");
    EXPECT_EQ(Text(4, 0), "Station:");
}
