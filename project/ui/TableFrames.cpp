/*
 * Implements the pages on which the user sorts a table, picks its visible columns and sample
 * levels, and points it at another file. A page loads its widgets in the constructor, lets the
 * user edit them, and writes the result back in Apply. List rows carry their MxDBColumn as a raw
 * pointer in the item data, so the columns must outlive the page. The sort page also fills the
 * caller's TSortInfo and mutes its own click handling while it changes rows itself. The functions
 * at the end make the pages reachable by key and through the table's dialog hooks.
 */
#include "project/ui/TableFrames.h"

#include <algorithm>

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/LocaleSettings.h"
#include "core/files/FileDialog.h"
#include "core/nodes/ImageList.h"
#include "core/nodes/NodeWidgets.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/Vocabulary.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"
#include "project/DataSourceTable.h"
#include "project/SortInfo.h"
#include "project/TableDialogs.h"
#include "project/TablePageRules.h"
#include "project/ui/PageControls.h"
#include "queries/ui/RecordsFrame.h"

namespace {

// Rows made by AddCheckItem are read back through this role too, so it must stay the role under
// which that method stores its data argument.
constexpr int kColumnRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// Returns null for a null item and also for a row without column data, because an empty QVariant
// yields a null void pointer. Callers test the result instead of the item.
MxDBColumn* ItemColumn(const QListWidgetItem* item)
{
    return item ? static_cast<MxDBColumn*>(item->data(kColumnRole).value<void*>()) : nullptr;
}

// The pointer must go in as exactly MxDBColumn* before it becomes void*, since ItemColumn casts it
// straight back to that type. Storing a base class pointer here could give a wrong address there.
QVariant ColumnData(MxDBColumn* column)
{
    return QVariant::fromValue(static_cast<void*>(column));
}

// Field numbers count from 1. A field without a column falls back to the name in the dataset's
// field definitions, so field 3 reads defs.at(2), and a number out of range gives an empty string.
// The fallback needs an open dataset; the display page keeps to this because it asks for no field
// when there is none.
QString FieldDisplayName(MxDBTable& table, int fieldNo)
{
    if (IMxDBColumn* column = table.GetColumnByFieldNo(fieldNo))
        return column->GetCaption();
    const QList<TFieldDef> defs = table.GetDataset()->FieldDefs();
    return fieldNo >= 1 && fieldNo <= defs.size() ? defs.at(fieldNo - 1).Name : QString();
}

}  // namespace

// --- Sort ----------------------------------------------------------------------------

TfrmSort::TfrmSort(QWidget* parent, TSortInfo& request)
    : QWidget(parent), m_request(request), m_table(request.Table)
{
    setObjectName(QStringLiteral("frmSort"));
    SetFrameHelpContext(this, 5005);
    auto* layout = new QGridLayout(this);
    m_list = new KIVCheckListBox(this);
    m_list->setObjectName(QStringLiteral("lvSort"));
    m_list->setToolTip(QStringLiteral("Set sorting hierarchy (PSU fields should have preference over SSU fields). "
                                      "Check columns that needs sorting."));
    // Key events arrive at the list itself but mouse events at its viewport, so the filter has to
    // watch both to follow the Ctrl key.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    layout->addWidget(m_list, 0, 0, 4, 1);
    m_up = PageButton(QStringLiteral("&Up"), QStringLiteral("btnUp"), this);
    m_down = PageButton(QStringLiteral("&Down"), QStringLiteral("btnDown"), this);
    m_group = PageButton(QStringLiteral("&Group"), QStringLiteral("btnDefault"), this);
    m_group->setToolTip(QStringLiteral("Group according to default sample hierarchy."));
    layout->addWidget(m_up, 0, 1);
    layout->addWidget(m_down, 1, 1);
    layout->addWidget(m_group, 2, 1);
    auto* direction = new QGroupBox(QStringLiteral("&Direction"), this);
    direction->setObjectName(QStringLiteral("rgDirection"));
    auto* directions = new QHBoxLayout(direction);
    m_ascending = new QRadioButton(QStringLiteral("&Ascending"), direction);
    m_descending = new QRadioButton(QStringLiteral("De&scending"), direction);
    directions->addWidget(m_ascending);
    directions->addWidget(m_descending);
    layout->addWidget(direction, 4, 0, 1, 2);
    m_index = new QCheckBox(QStringLiteral("Sort with index"), this);
    m_index->setObjectName(QStringLiteral("chkIndex"));
    m_index->setToolTip(QStringLiteral("Check to preserve order of records that are not included in the sort "
                                       "criteria. This options slightly slows the process."));
    layout->addWidget(m_index, 5, 0, 1, 2);
    // The range of records, in the bottom panel.
    auto* range = new QWidget(this);
    range->setObjectName(QStringLiteral("peRecordsFrame"));
    auto* rangeLayout = new QVBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    // A range already in the request is kept, so its values show again. The request owns the
    // spooler and the range frame works on it by reference, so the request must live as long as
    // this page.
    if (!m_request.Range)
        m_request.Range = std::make_unique<MxRecordsSpooler>(nullptr, &m_table, 1);
    m_range = new TfrmRecords(range, *m_request.Range, m_table, false, false);
    rangeLayout->addWidget(m_range);
    layout->addWidget(range, 6, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(0, 1);
    const QSize rangeSize = m_range->minimumSizeHint().expandedTo(m_range->minimumSize());
    setMinimumSize(std::max(360, rangeSize.width()), 393 + rangeSize.height());

    // Grouping by sample hierarchy is offered only for tables without a key.
    m_group->setVisible(!m_table.HasKey());
    m_group->setEnabled(!m_table.HasKey());
    m_list->setIconSize(QSize(16, 16));
    // The hierarchy must be refreshed before its names are read below. A name that finds no
    // MxDBColumn becomes a null entry, which Fill skips.
    RefreshSortHierarchy(m_table);
    QList<MxDBColumn*> columns;
    for (const QString& name : m_table.GetSortHierarchy())
        columns.append(dynamic_cast<MxDBColumn*>(m_table.FindColumn(name)));
    Fill(columns);
    (m_request.Ascending ? m_ascending : m_descending)->setChecked(true);
    m_index->setChecked(m_request.WithIndex);
    // The signals are not connected yet, so the Up and Down buttons get their first state from
    // this direct call.
    ClickRule();

    connect(m_list, &KIVCheckListBox::CheckToggled, this, [this] { Guarded([this] { ClickRule(); }); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { Guarded([this] { ClickRule(); }); });
    connect(m_up, &QPushButton::clicked, this, [this] { Guarded([this] { MoveUp(); }); });
    connect(m_down, &QPushButton::clicked, this, [this] { Guarded([this] { MoveDown(); }); });
    connect(m_group, &QPushButton::clicked, this, [this] { Guarded([this] { Group(); }); });
}

// Replaces all rows with the given columns, in that order and unchecked. m_filling makes ClickRule
// return at once, so a signal sent while the list is half built changes nothing. Without a node
// owner or image list the rows simply have no icon.
void TfrmSort::Fill(const QList<MxDBColumn*>& columns)
{
    m_filling = true;
    ClearCheckListBox(m_list);
    IVisibleNodeOwner* owner = m_table.GetNodeOwner();
    const TImageList* images = owner ? owner->GetImageList() : nullptr;
    for (MxDBColumn* column : columns) {
        if (!column)
            continue;
        // The text stays empty here because Renumber writes it once all rows are in place.
        QListWidgetItem* item = m_list->AddCheckItem(QString(), false, ColumnData(column));
        item->setData(kImageRole, SortItemImage(*column));
        if (images)
            item->setIcon(images->Icon(SortItemImage(*column)));
    }
    m_filling = false;
    Renumber();
}

// Rebuilds the row texts from position and caption, so the column in row 0 reads "1. " and its
// caption. It has to run after each change of order, since the number is part of the text and is
// stored nowhere else.
void TfrmSort::Renumber()
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        MxDBColumn* column = ItemColumn(item);
        item->setText(QString::number(row + 1) + QStringLiteral(". ") + (column ? column->GetCaption() : QString()));
    }
}

// Keeps m_ctrlDown up to date for ClickRule. A filter sees an event before the watched widget
// does, so the flag is already right when the click it belongs to toggles a check box.
bool TfrmSort::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control)
            m_ctrlDown = event->type() == QEvent::KeyPress;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The modifiers of the mouse event overrule the key tracking, which misses a Ctrl pressed
        // or released while another widget had the focus.
        m_ctrlDown = (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier) != 0;
        break;
    default: break;
    }
    // The base class does not swallow the event, so the list still handles its keys and clicks as
    // usual.
    return QWidget::eventFilter(watched, event);
}

// Runs after a toggled check, a change of row and a regrouping. It sets the Up and Down buttons
// for any table, then, for an MxDataSourceTable and with Ctrl up, closes gaps among the checked
// rows. A gap made with Ctrl held therefore lasts only until the next run without Ctrl.
void TfrmSort::ClickRule()
{
    if (m_filling)
        return;
    const int row = m_list->currentRow();
    // Without a current row the index is -1 and both buttons go off; the first row cannot go up
    // and the last cannot go down.
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_list->count() - 1);
    if (!dynamic_cast<MxDataSourceTable*>(&m_table) || m_ctrlDown)
        return;
    // The checked items form the top of the hierarchy.
    int lowest = -1;
    // Searches from the bottom for the last checked row. If only row 3 is checked, lowest becomes
    // 3 and the loop below checks rows 2, 1 and 0. Unchecking row 1 while row 3 stays checked is
    // undone the same way. With nothing checked lowest stays -1 and the loop does not run.
    for (int r = m_list->count() - 1; r >= 0; --r) {
        if (m_list->IsChecked(r)) {
            lowest = r;
            break;
        }
    }
    // Keeps a CheckToggled raised by these changes from entering ClickRule again.
    m_filling = true;
    for (int r = lowest - 1; r >= 0; --r)
        m_list->SetChecked(r, true);
    m_filling = false;
}

// Swaps the contents of two rows and leaves the items where they are, then moves the selection
// along with the column. An index out of range makes it do nothing, which covers MoveUp on row 0
// (other is -1) and a list without a current row.
void TfrmSort::Exchange(int row, int other)
{
    if (row < 0 || other < 0 || row >= m_list->count() || other >= m_list->count())
        return;
    m_filling = true;
    QListWidgetItem* a = m_list->item(row);
    QListWidgetItem* b = m_list->item(other);
    const QVariant column = a->data(kColumnRole);
    const QVariant image = a->data(kImageRole);
    const QIcon icon = a->icon();
    // The check state travels with its column. The text is not swapped, because Renumber rewrites
    // it from the new positions.
    const Qt::CheckState state = a->checkState();
    a->setData(kColumnRole, b->data(kColumnRole));
    a->setData(kImageRole, b->data(kImageRole));
    a->setIcon(b->icon());
    a->setCheckState(b->checkState());
    b->setData(kColumnRole, column);
    b->setData(kImageRole, image);
    b->setIcon(icon);
    b->setCheckState(state);
    m_filling = false;
    Renumber();
    // m_filling is off again by now, so the change of row reaches ClickRule, which updates the
    // buttons. It may also check rows: in an MxDataSourceTable, moving a checked row 0 below an
    // unchecked row 1 leaves the unchecked one on top, and it gets checked too unless Ctrl is
    // down.
    m_list->setCurrentRow(other);
}

void TfrmSort::MoveUp()
{
    const int row = m_list->currentRow();
    Exchange(row, row - 1);
}

void TfrmSort::MoveDown()
{
    const int row = m_list->currentRow();
    Exchange(row, row + 1);
}

// Fill adds its rows unchecked, so regrouping drops the user's checks. ClickRule must follow
// because the signals during Fill were ignored. The table's own hierarchy stays as it is until
// Apply.
void TfrmSort::Group()
{
    Fill(GroupedSortHierarchy(m_table));
    ClickRule();
}

void TfrmSort::Apply()
{
    // Each Apply starts the field list afresh: one refused for its range
    // must not sort by its fields twice.
    m_request.Fields.clear();
    // Checked rows become sort fields in list order, while the hierarchy takes unchecked rows as
    // well. With A and C checked among A, B, C, the fields are A, C and the hierarchy is A, B, C,
    // so the order of unchecked columns is remembered for the next time the page opens.
    QStringList hierarchy;
    for (int row = 0; row < m_list->count(); ++row) {
        MxDBColumn* column = ItemColumn(m_list->item(row));
        if (!column)
            continue;
        if (m_list->IsChecked(row))
            m_request.Fields.append(column->GetField());
        hierarchy.append(column->GetFieldName());
    }
    m_request.Ascending = m_ascending->isChecked();
    m_request.WithIndex = m_index->isChecked();
    m_table.GetSortHierarchy() = KIVStringList(hierarchy);
    // The range frame checks the range and sets the request's From and To.
    m_range->Apply();
}

// --- Display ---------------------------------------------------------------------------

TfrmTableDisplayFrame::TfrmTableDisplayFrame(QWidget* parent, MxDBTable& table)
    : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmTableDisplay"));
    SetFrameHelpContext(this, 5300);
    setMinimumSize(404, 340);
    auto* layout = new QGridLayout(this);
    m_visible = new KIVCheckListBox(this);
    m_visible->setObjectName(QStringLiteral("clbColumnsDisplayed"));
    m_visible->setToolTip(QStringLiteral("Checked=columns viewed in table."));
    m_primary = new KIVCheckListBox(this);
    m_primary->setObjectName(QStringLiteral("clbPrimaryLevel"));
    m_primary->setToolTip(QStringLiteral(
        "Columns containing PSU data (physical data). If checked then used as primary sample separators."));
    m_secondary = new QListWidget(this);
    m_secondary->setObjectName(QStringLiteral("lbSecondaryLevel"));
    m_secondary->setToolTip(QStringLiteral("Biological data"));
    m_up = PageButton(QStringLiteral("Up"), QStringLiteral("btnUp"), this);
    m_up->setToolTip(QStringLiteral("Move from secondary to primary level."));
    m_down = PageButton(QStringLiteral("Down"), QStringLiteral("btnDown"), this);
    m_down->setToolTip(QStringLiteral("Move from primary to secondary level."));
    auto* primaryLabel = BuddyLabel(QStringLiteral("&Primary level (checked=PSU separator):"), m_primary, this);
    auto* secondaryLabel = BuddyLabel(QStringLiteral("&Secondary level:"), m_secondary, this);
    layout->addWidget(BuddyLabel(QStringLiteral("&Visible columns:"), m_visible, this), 0, 0);
    layout->addWidget(m_visible, 1, 0, 5, 1);
    layout->addWidget(primaryLabel, 0, 1);
    layout->addWidget(m_primary, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_up);
    buttons->addWidget(m_down);
    buttons->addStretch();
    layout->addLayout(buttons, 2, 1);
    layout->addWidget(secondaryLabel, 3, 1);
    layout->addWidget(m_secondary, 4, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    const qint64 mask = table.GetVisibleColumnsMask();
    // A table without a dataset has no fields to list, which also keeps FieldDisplayName away from
    // a null dataset.
    const int fields = table.GetDataset() ? table.GetDataset()->FieldCount() : 0;
    for (int n = 1; n <= fields; ++n) {
        // For fields below 32 the bit number is the field number, so field 3 is visible when the
        // mask contains 8. Row r of this list stands for field r + 1, and Apply relies on that
        // order.
        const bool visible = (mask & (qint64(1) << (n % 32))) != 0;
        QListWidgetItem* item = m_visible->AddCheckItem(FieldDisplayName(table, n), visible);
        // The first field's box is disabled, so the user cannot change whether it is shown.
        if (n == 1)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // A table with a key gets empty, disabled level lists, so the level loops in Apply have no
    // rows to work on and leave its columns alone.
    const bool idTable = table.HasKey();
    if (!idTable) {
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            MxDBColumn* column = table.ColumnAt(c);
            // Level 2 goes to the primary list and any other level to the secondary one. Column 0
            // is left out unless it has level 2, and Apply then does not touch its level.
            if (column->GetSampleLevel() == 2) {
                QListWidgetItem* item =
                    m_primary->AddCheckItem(column->GetCaption(), column->GetSampleSeparator(), ColumnData(column));
                // A column with a fixed level stays listed but its row is disabled, so its
                // separator check cannot be changed either.
                if (!column->GetLevelChangeable())
                    item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            } else if (c > 0) {
                auto* item = new QListWidgetItem(column->GetCaption(), m_secondary);
                item->setData(kColumnRole, ColumnData(column));
            }
        }
    }
    m_up->setEnabled(false);
    m_down->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(m_primary), static_cast<QWidget*>(m_secondary),
                       static_cast<QWidget*>(primaryLabel), static_cast<QWidget*>(secondaryLabel)})
        w->setEnabled(!idTable);

    connect(m_primary, &QListWidget::itemClicked, this, [this] { Guarded([this] { PrimaryClicked(); }); });
    connect(m_secondary, &QListWidget::itemClicked, this, [this] { Guarded([this] { SecondaryClicked(); }); });
    // A click among the visible columns ends any pending move: clearSelection leaves the current
    // item of the level lists set, so the buttons must be switched off as well.
    connect(m_visible, &QListWidget::itemClicked, this, [this] {
        m_up->setEnabled(false);
        m_down->setEnabled(false);
        m_primary->clearSelection();
        m_secondary->clearSelection();
    });
    connect(m_up, &QPushButton::clicked, this, [this] { Guarded([this] { MoveUp(); }); });
    connect(m_down, &QPushButton::clicked, this, [this] { Guarded([this] { MoveDown(); }); });
}

// Only one of the two level lists shows a selection at a time. Up is switched off here because the
// secondary list still has a current item after clearSelection, and MoveUp would act on it.
void TfrmTableDisplayFrame::PrimaryClicked()
{
    m_up->setEnabled(false);
    m_secondary->clearSelection();
    MxDBColumn* column = ItemColumn(m_primary->currentItem());
    m_down->setEnabled(column && column->GetLevelChangeable());
}

void TfrmTableDisplayFrame::SecondaryClicked()
{
    m_down->setEnabled(false);
    m_primary->clearSelection();
    MxDBColumn* column = ItemColumn(m_secondary->currentItem());
    m_up->setEnabled(column && column->GetLevelChangeable());
}

// Moves the current secondary column to the end of the primary list, unchecked. Just the lists
// change; the column gets its new level in Apply.
void TfrmTableDisplayFrame::MoveUp()
{
    QListWidgetItem* item = m_secondary->currentItem();
    MxDBColumn* column = ItemColumn(item);
    if (!column || !column->GetLevelChangeable())
        return;
    // takeItem gives up ownership, so the row must be deleted here. The column pointer was read
    // beforehand and stays valid, as the row does not own the column.
    delete m_secondary->takeItem(m_secondary->row(item));
    m_primary->AddCheckItem(column->GetFieldName(), false, ColumnData(column));
    m_primary->setFocus();
    m_primary->setCurrentRow(m_primary->count() - 1);
    // setCurrentRow does not emit itemClicked, so the handler is called directly. It enables Down,
    // and the move can be reversed at once.
    PrimaryClicked();
}

// The mirror of MoveUp. The secondary list has no check boxes, so the separator mark is lost: a
// checked column moved down and up again comes back unchecked.
void TfrmTableDisplayFrame::MoveDown()
{
    QListWidgetItem* item = m_primary->currentItem();
    MxDBColumn* column = ItemColumn(item);
    if (!column || !column->GetLevelChangeable())
        return;
    delete m_primary->takeItem(m_primary->row(item));
    auto* moved = new QListWidgetItem(column->GetFieldName(), m_secondary);
    moved->setData(kColumnRole, ColumnData(column));
    m_secondary->setFocus();
    m_secondary->setCurrentRow(m_secondary->count() - 1);
    SecondaryClicked();
}

// Writes the visible columns first and then the levels, taken from the list in which each column
// now stands.
void TfrmTableDisplayFrame::Apply()
{
    QList<bool> checked;
    for (int row = 0; row < m_visible->count(); ++row)
        checked.append(m_visible->IsChecked(row));
    m_table.SetVisibleColumnsMask(VisibleColumnsMaskOf(checked));
    for (int row = 0; row < m_primary->count(); ++row) {
        if (MxDBColumn* column = ItemColumn(m_primary->item(row))) {
            column->SetSampleLevel(2);
            column->SetSampleSeparator(m_primary->IsChecked(row));
        }
    }
    // Secondary rows get level 1 and no separator whether they were moved or not, so a column that
    // was loaded with some other level than 2 ends up with 1 too.
    for (int row = 0; row < m_secondary->count(); ++row) {
        if (MxDBColumn* column = ItemColumn(m_secondary->item(row))) {
            column->SetSampleLevel(1);
            column->SetSampleSeparator(false);
        }
    }
}

// --- File --------------------------------------------------------------------------------

TfrmTableFileInfoFrame::TfrmTableFileInfoFrame(QWidget* parent, MxDBTable& table)
    : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmTableFileInfo"));
    setMinimumSize(226, 106);
    auto* layout = new QFormLayout(this);
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("ebFileName"));
    // The name cannot be typed; it changes through the file dialog, which puts the chosen path
    // here.
    SetEditReadOnly(m_fileName, true);
    auto* change = PageButton(QStringLiteral("\u00B7\u00B7\u00B7"), QStringLiteral("btnChangeFile"), this);
    change->setFixedWidth(28);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(change);
    auto* fileLabel = BuddyLabel(QStringLiteral("&File:"), change, this);
    layout->addRow(fileLabel, fileRow);
    m_size = new QLabel(this);
    m_size->setObjectName(QStringLiteral("lblSizeValue"));
    m_modified = new QLabel(this);
    m_modified->setObjectName(QStringLiteral("lblModifiedValue"));
    m_records = new QLabel(this);
    m_records->setObjectName(QStringLiteral("lblNumRecordsValue"));
    layout->addRow(QStringLiteral("Size:"), m_size);
    layout->addRow(QStringLiteral("Modified:"), m_modified);
    layout->addRow(QStringLiteral("# Records:"), m_records);
    connect(m_fileName, &QLineEdit::textChanged, this, [this] { Guarded([this] { UpdateInfo(); }); });
    connect(change, &QPushButton::clicked, this, [this] { Guarded([this] { ChangeFile(); }); });
    m_fileName->setText(table.GetFileName());
    // Needed for a table without a file name: setting an empty text on an empty edit sends no
    // textChanged, and the labels would stay blank instead of showing <N/A>.
    UpdateInfo();
}

// Describes the file named in the edit, which may differ from the table's file until Apply. An
// empty name or a missing file shows <N/A> in all three labels.
void TfrmTableFileInfoFrame::UpdateInfo()
{
    const QFileInfo info(m_fileName->text());
    if (m_fileName->text().isEmpty() || !info.exists()) {
        const QString na = QStringLiteral("<N/A>");
        m_size->setText(na);
        m_modified->setText(na);
        m_records->setText(na);
        return;
    }
    const LocaleSettings& locale = LocaleSettings::current();
    m_modified->setText(info.lastModified().toString(locale.shortDateFormat + QLatin1Char(' ') +
                                                     locale.longTimeFormat));
    m_size->setText(FileSizeText(info.size()));
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    // The record count comes from the open dataset, so it is valid only for the table's own file.
    // Another chosen file shows its size and time but <closed> for the records.
    if (m_fileName->text() == m_table.GetFileName() && dataset)
        m_records->setText(QString::number(dataset->RecordCount()));
    else
        m_records->setText(QStringLiteral("<closed>"));
}

// The dialog starts from the current name and changes it in place. Cancelling leaves the edit
// alone; a new name triggers UpdateInfo through textChanged, and the table itself is untouched
// until Apply.
void TfrmTableFileInfoFrame::ChangeFile()
{
    QString name = m_fileName->text();
    if (OpenFileDialog(name, QStringLiteral("Select file for ") + m_table.GetCaption(), TableFileFilter(),
                       QStringLiteral("bds")))
        m_fileName->setText(name);
}

// An unchanged name passes without a search. Otherwise a file in use by another table is refused
// with an EControlError that names that table.
void TfrmTableFileInfoFrame::Check()
{
    const QString name = m_fileName->text();
    if (name == m_table.GetFileName())
        return;
    // Two tables on one file would rewrite each other's records.
    if (MxDBTable* other = TableUsingFile(m_table, name))
        throw EControlError(QStringLiteral("The file '") + name + QStringLiteral("' is already used by table '") +
                            other->GetCaption() + QStringLiteral("'."));
}

// Does nothing for an unchanged name, so the table's file is not set again needlessly.
void TfrmTableFileInfoFrame::Apply()
{
    const QString name = m_fileName->text();
    if (name == m_table.GetFileName())
        return;
    // Repeated here so that a file used by another table is refused even if Apply is called on its
    // own.
    Check();
    try {
        m_table.SetFileName(name);
    } catch (const MxException& e) {
        // Turns a failure to switch files into the same exception type that Check throws, with the
        // message kept. UpdateInfo is then skipped.
        throw EControlError(e.message());
    }
    // The edit's text did not change, so no signal refreshes the labels. The name now matches the
    // table's, and <closed> can give way to the record count.
    UpdateInfo();
}

// --- Registration ----------------------------------------------------------------------

bool ShowSortPage(MxDBTable& table, TSortInfo& request, const QString& caption)
{
    // The page sorts request.Table, while table goes only to ShowProperties, so both must be the
    // same table.
    return ShowProperties(&table, true, new TfrmSort(nullptr, request), caption, false, false);
}

void InstallTablePages()
{
    // The cast of the node is not checked at run time, so these two page keys may be used only for
    // nodes that are MxDBTable objects.
    RegisterNodeFrame(PageKey::TableDisplay, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmTableDisplayFrame(parent, static_cast<MxDBTable&>(node));
    });
    RegisterNodeFrame(PageKey::TableFileInfo, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmTableFileInfoFrame(parent, static_cast<MxDBTable&>(node));
    });
    // Lets table code open the sort page through the hook, with ShowSortPage's result handed back
    // to the caller.
    MxDBTable::Dialogs().SortPage = [](MxDBTable& table, TSortInfo& request, const QString& caption) {
        return ShowSortPage(table, request, caption);
    };
}
