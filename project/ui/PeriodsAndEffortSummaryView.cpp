/*
 * Shows the effort summary in a grid, answers popup commands for the selected cell and offers the
 * page that edits the summary's settings. The summary holds the state: its signals make the view
 * refill the grid or move the current cell, and a cell picked in the grid goes back through
 * SetSelectedCell. The grid is made when SetWindow gets a window, and Rebuild and ShowSelection do
 * nothing without it. The settings page works apart from the view: it copies the settings into its
 * controls when built and writes them back in Apply. InstallEffortSummaryViews hooks up both.
 */
#include "project/ui/PeriodsAndEffortSummaryView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/Guard.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/store/StdSchema.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/LayoutGrid.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "project/LayoutTablePeriodsAndEffortProvider.h"
#include "project/PeriodsAndEffortSummary.h"
#include "queries/Query.h"

namespace {

// Counted in rows; ShowSelection cuts it off at the last row of the grid.
constexpr int kScrollAhead = 15;

// Gives nullptr when there is no summary or the summary has no node owner, and the grid is then
// built with a null manager.
IActionManager* TreeActionManager(MxPeriodsAndEffortSummary* summary)
{
    IVisibleNodeOwner* owner = summary ? summary->GetNodeOwner() : nullptr;
    return owner ? owner->GetActionManager() : nullptr;
}

}  // namespace

MxPeriodsAndEffortSummaryView::MxPeriodsAndEffortSummaryView(MxPeriodsAndEffortSummary& summary)
    : TView(&summary)
{
    // With this as the context object, both connections end when the view is destroyed, so a
    // summary that lives longer does not call into it.
    connect(&summary, &MxPeriodsAndEffortSummary::Rebuilt, this, [this] { Rebuild(); });
    connect(&summary, &MxPeriodsAndEffortSummary::SelectionMoved, this, [this] { ShowSelection(); });
}

MxPeriodsAndEffortSummaryView::~MxPeriodsAndEffortSummaryView()
{
    // The QPointer turns null by itself if the grid was destroyed first, for instance along with
    // its window, so the grid is not deleted twice.
    delete m_grid.data();
}

MxPeriodsAndEffortSummary* MxPeriodsAndEffortSummaryView::Summary() const
{
    // Relies on the constructor handing the summary to TView as parent. The result is null when
    // there is no such parent, so callers test it.
    return qobject_cast<MxPeriodsAndEffortSummary*>(parent());
}

void MxPeriodsAndEffortSummaryView::SetWindow(QWidget* window)
{
    // Closing lets go of the grid before the base class drops the window; a later call with a
    // window builds a new grid.
    if (!window) {
        ReleaseWindowControl(m_grid.data());
        m_grid = nullptr;
        TView::SetWindow(nullptr);
        return;
    }
    TView::SetWindow(window);
    // A second call with a window keeps the existing grid, so the connection below is not made
    // twice.
    if (m_grid)
        return;
    auto* grid = new KIVLayoutStringGrid(window, this, TreeActionManager(Summary()));
    grid->setObjectName(QStringLiteral("EffortSummaryGrid"));
    m_grid = grid;
    if (window->layout())
        window->layout()->addWidget(grid);
    // SetSelectedCell takes the column first, then the row. An invalid index is passed on as -1,
    // -1, which stands for no selected cell.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (MxPeriodsAndEffortSummary* summary = Summary())
                    summary->SetSelectedCell(current.isValid() ? current.column() : -1,
                                             current.isValid() ? current.row() : -1);
            });
    // A Rebuilt signal that came before there was a grid had no effect, so the new grid is filled
    // here.
    Rebuild();
}

void MxPeriodsAndEffortSummaryView::Invalidate()
{
    if (m_grid)
        m_grid->viewport()->update();
}

void MxPeriodsAndEffortSummaryView::SetFont(const QFont& font)
{
    if (m_grid)
        m_grid->SetGridFont(KIVFont(font));
}

void MxPeriodsAndEffortSummaryView::Rebuild()
{
    MxPeriodsAndEffortSummary* summary = Summary();
    KIVLayoutStringGrid* grid = m_grid.data();
    if (!summary || !grid)
        return;
    const int col = summary->SelectedCol();
    const int row = summary->SelectedRow();
    const MxLayoutTablePeriodsAndEffortProvider provider(*summary);
    TLayoutTableBlocks blocks = BuildLayoutTableBlocks(provider);
    {
        // Emptying the grid can move its current index. With the signals blocked that does not
        // reach SetSelectedCell, so the summary still holds the old cell when ShowSelection reads
        // it. The inner braces lift the block before that call.
        const QSignalBlocker blocker(grid->selectionModel());
        grid->ClearLayouts();
        grid->SetRowCount(blocks.RowCount);
        grid->SetColCount(blocks.ColCount);
        grid->AddLayouts(std::move(blocks.Blocks));
        grid->AutoSizeCells();
    }
    // The selected cell stays where it still exists.
    if (row >= 0 && col >= 0 && row < grid->RowCount() && col < grid->ColCount())
        ShowSelection();
    else
        summary->SetSelectedCell(-1, -1);
    grid->viewport()->update();
}

void MxPeriodsAndEffortSummaryView::ShowSelection()
{
    MxPeriodsAndEffortSummary* summary = Summary();
    KIVLayoutStringGrid* grid = m_grid.data();
    if (!summary || !grid)
        return;
    const int row = summary->SelectedRow();
    const int col = summary->SelectedCol();
    const QModelIndex index = grid->model()->index(row, col);
    // A selection of -1, -1 gives an invalid index, so without a selected cell the grid stays
    // where it is.
    if (!index.isValid())
        return;
    // A little ahead first, so that the rows after the cell show too.
    const QModelIndex ahead = grid->model()->index(std::min(row + kScrollAhead, grid->RowCount() - 1), col);
    // With row 40 selected out of 50 rows, this goes to row min(55, 49) = 49. The scroll to the
    // cell itself must come second, so that the cell wins when both rows do not fit.
    if (ahead.isValid())
        grid->scrollTo(ahead);
    // NoUpdate moves the current cell and leaves the selection alone. The move signals
    // currentChanged, which calls SetSelectedCell again; setting the cell that is already current
    // signals nothing, so the view and the summary do not call each other endlessly.
    grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    grid->scrollTo(index);
    grid->viewport()->update();
}

void MxPeriodsAndEffortSummaryView::GetActionIds(QList<int>& ids)
{
    TView::GetActionIds(ids);
    // "Find next irregular" leads while there is one.
    int at = 0;
    // removeAll returns how many it took out, so the command is put in front only if the base
    // class listed it. Then at becomes 1 and the later inserts go behind it.
    if (ids.removeAll(CommandId::NextMatch) > 0)
        ids.insert(at++, CommandId::NextMatch);
    MxPeriodsAndEffortSummary* summary = Summary();
    if (!summary || summary->SelectedRow() < 0)
        return;
    const MxLayoutTablePeriodsAndEffortProvider provider(*summary);
    // The first two rows of each block get no cell commands. If a block had 6 rows, rows 0, 1, 6
    // and 7 would stop here.
    if (summary->SelectedRow() % provider.BlockRows() <= 1)
        return;
    if (summary->SelectedData().Period >= 0)
        ids.insert(at, CommandId::GotoFirstRecordInPeriod);
    // Goes in at the same position as the period command, so it pushes that one back and stands
    // ahead of it.
    if (summary->CanOfferInsertGear())
        ids.insert(at, CommandId::InsertGear);
}

void MxPeriodsAndEffortSummaryView::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    MxPeriodsAndEffortSummary* summary = Summary();
    if (!Handled && summary) {
        if (action.Id() == CommandId::InsertGear) {
            action.SetCaption(summary->InsertGearCaption());
            // A negative Gear means the cell has none; the command is then shown disabled.
            action.SetEnabled(summary->SelectedData().Gear >= 0);
            Handled = true;
            return;
        }
        if (action.Id() == CommandId::GotoFirstRecordInPeriod) {
            // The node words the caption; here it is enabled only on a cell
            // with a period.
            summary->Update(action, Handled, ToChildren);
            // Must follow the summary's Update, which could set the enabled state too; the later
            // call wins.
            action.SetEnabled(summary->SelectedData().Period >= 0);
            return;
        }
    }
    TView::Update(action, Handled, ToChildren);
}

void MxPeriodsAndEffortSummaryView::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    MxPeriodsAndEffortSummary* summary = Summary();
    if (!Handled && summary && action.Id() == CommandId::InsertGear) {
        Handled = true;
        // The cell's data are copied first, so the arguments hold even if the insert changes the
        // selection. The period command is not caught here and goes on to TView::Execute.
        const MxPeriodsAndEffortSummary::CellData data = summary->SelectedData();
        summary->InsertGear(data.Period, data.Gear);
        return;
    }
    TView::Execute(action, Handled, ToChildren);
}

// --- The "Display" page --------------------------------------------------------------

TfrmPeriodsAndEffortSummary::TfrmPeriodsAndEffortSummary(QWidget* parent, MxPeriodsAndEffortSummary& summary)
    : QWidget(parent), m_summary(summary)
{
    setObjectName(QStringLiteral("frmPeriodsAndEffortSummary"));
    SetFrameHelpContext(this, MxPeriodsAndEffortSummary::kHelpContext);
    setToolTip(QStringLiteral("Configure the Effort summary table"));
    auto* layout = new QHBoxLayout(this);

    auto* groupsColumn = new QVBoxLayout;
    auto* groupsLabel = new QLabel(QStringLiteral("Groups:"), this);
    m_groups = new KIVCheckListBox(this);
    m_groups->setObjectName(QStringLiteral("clbGroups"));
    m_groups->setToolTip(QStringLiteral("Choose groups to separate by"));
    groupsLabel->setBuddy(m_groups);
    groupsColumn->addWidget(groupsLabel);
    groupsColumn->addWidget(m_groups);
    layout->addLayout(groupsColumn);

    auto* variablesColumn = new QVBoxLayout;
    auto* variablesLabel = new QLabel(QStringLiteral("&Variables:"), this);
    m_variables = new KIVCheckListBox(this);
    m_variables->setObjectName(QStringLiteral("clbVariables"));
    m_variables->setToolTip(QStringLiteral("Choose variables to display"));
    variablesLabel->setBuddy(m_variables);
    variablesColumn->addWidget(variablesLabel);
    variablesColumn->addWidget(m_variables);
    layout->addLayout(variablesColumn);

    auto* interval = new QGroupBox(QStringLiteral("&Time Interval:"), this);
    interval->setObjectName(QStringLiteral("rgInterval"));
    interval->setToolTip(QStringLiteral("Choose time intervals of groups"));
    auto* intervalLayout = new QVBoxLayout(interval);
    // The two lists run in parallel: button i shows captions[i] and carries codes[i] in its
    // "interval" property, which Apply reads back. Change them together.
    const char* const captions[] = {"D&ay", "&Week and year", "&Month and year", "&Year"};
    const int codes[] = {EffortInterval::Day, EffortInterval::Week, EffortInterval::Month, EffortInterval::Year};
    // If the normalized value matched none of the four codes, no button would be checked and Apply
    // would leave the interval alone.
    const int current = NormalizedEffortInterval(summary.GetInterval());
    for (int i = 0; i < 4; ++i) {
        m_intervals[i] = new QRadioButton(QString::fromLatin1(captions[i]), interval);
        m_intervals[i]->setProperty("interval", codes[i]);
        m_intervals[i]->setChecked(codes[i] == current);
        intervalLayout->addWidget(m_intervals[i]);
    }
    intervalLayout->addStretch();
    layout->addWidget(interval);

    // The primary-sample-unit fields but Gear and Mesh, which the gear
    // codes already separate.
    IMxDBTable* data = DataTableOf(summary.GetDBManager());
    if (data) {
        const qint64 units = data->GetSampleUnitMask();
        const int gear = data->PredefinedFieldNo(dfGear);
        const int mesh = data->PredefinedFieldNo(dfMesh);
        // Bit f of a mask stands for field number f, so a mask of 10 (binary 1010) means fields 1
        // and 3. The loop ends at 31, the highest bit of the 32-bit mask that Apply builds.
        for (int f = 1; f <= std::min(data->GetColumnCount(), 31); ++f) {
            if (((units >> f) & 1) == 0 || f == gear || f == mesh)
                continue;
            IMxDBColumn* column = data->GetColumnByFieldNo(f);
            if (!column)
                continue;
            QListWidgetItem* item = m_groups->AddCheckItem(
                column->GetCaption(), ((summary.GetGroupFieldsMask() >> f) & 1u) != 0, f);
            // The first group listed is greyed and cannot be switched by the user. It keeps the
            // check state its bit gave it, and Apply still reads it.
            if (m_groups->count() == 1)
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable & ~Qt::ItemIsEnabled);
        }
    }
    for (int i = 0; i < MxGearCodeAccountEntry::kSumCount; ++i) {
        const QString caption = summary.GetVariableCaption(i);
        // Sums without a caption are skipped, so a list row can differ from its sum's index; the
        // index therefore travels with the item.
        if (!caption.isEmpty())
            m_variables->AddCheckItem(caption, summary.GetVariableEnabled(i), i);
    }
    m_groups->FitWidthToItems();
    m_variables->FitWidthToItems();
}

void TfrmPeriodsAndEffortSummary::Apply()
{
    // Builds the mask anew from the checked items: fields 1 and 3 give 2 | 8 = 10.
    quint32 fields = 0;
    for (int i = 0; i < m_groups->count(); ++i) {
        if (m_groups->IsChecked(i))
            fields |= 1u << m_groups->item(i)->data(Qt::UserRole).toInt();
    }
    m_summary.SetGroupFieldsMask(fields);
    for (int i = 0; i < m_variables->count(); ++i)
        m_summary.SetVariableEnabled(m_variables->item(i)->data(Qt::UserRole).toInt(), m_variables->IsChecked(i));
    for (QRadioButton* button : m_intervals) {
        if (button->isChecked())
            m_summary.SetInterval(button->property("interval").toInt());
    }
}

void InstallEffortSummaryViews()
{
    // The cast in the frame registration below is not checked at run time, so its page key must be
    // used for effort summary nodes alone.
    MxPeriodsAndEffortSummary::SetViewFactory(
        [](MxPeriodsAndEffortSummary& summary) -> TView* { return new MxPeriodsAndEffortSummaryView(summary); });
    RegisterNodeFrame(PageKey::EffortSummaryDisplay, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmPeriodsAndEffortSummary(parent, static_cast<MxPeriodsAndEffortSummary&>(node));
    });
}
