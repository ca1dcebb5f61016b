#include "project/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "core/base/Guard.h"
#include "core/base/StatusDisplay.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/store/BinaryFieldValues.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/store/KIVDataSetModel.h"
#include "core/ui/WidgetHelpers.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/TableCellStyle.h"
#include "project/ui/GridPainters.h"
#include "queries/Query.h"

namespace {

// The look of widths laid out from a file or kept over a rebuild, fitted to
// nothing known.
const QString kLaidOutLook = QStringLiteral("as laid out");

// One notch of a mouse wheel in the units of QWheelEvent::angleDelta.
constexpr int kWheelNotch = 120;
// Room around a cell's text: its inset on each side, the grid line and a
// pixel to spare.
constexpr int kTextMargin = 2 * kCellTextInset + 2;

// The widest text a stored date field gives in the years given: its
// two-digit days and months and, where its format names them, every month
// and weekday (the seven days from the 22nd fall on each of them).
int WidestDateAdvance(const TFieldDef& def, const QSet<int>& years, const QFontMetrics& metrics)
{
    std::vector<std::uint8_t> slot(static_cast<size_t>(std::max(def.DataSize, 0)));
    int widest = 0;
    for (int year : years) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 22; day <= 28; ++day) {
                SetSlotValue(def, slot.data(), QDate(year, month, day));
                widest = std::max(widest, metrics.horizontalAdvance(SlotEditText(def, slot.data())));
            }
        }
    }
    return widest;
}

bool IsPlainDelete(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Delete &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

// --- TTableGrid ---------------------------------------------------------------------

TTableGrid::TTableGrid(MxTableView& view, QWidget* parent) : KIVDBGrid(parent), m_view(&view)
{
    setObjectName(QStringLiteral("TableGrid"));
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setVisible(false);
    setMouseTracking(false);
}

bool TTableGrid::ClaimsKey(const QKeyEvent& key) const
{
    // Del clears a cell in the grid and deletes a character in its editor:
    // never the table.
    return IsPlainDelete(key);
}

bool TTableGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && ClaimsKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return KIVDBGrid::event(event);
}

bool TTableGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease &&
        m_view) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int logical = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
        const int column = logical >= 0 ? static_cast<int>(m_view->ShownFields().indexOf(logical + 1)) + 1 : 0;
        m_view->SetMouseCell(column, 0);
        if (mouse->button() == Qt::RightButton)
            m_view->ShowPopup(mouse->globalPosition().toPoint());
    }
    return KIVDBGrid::eventFilter(watched, event);
}

bool TTableGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_view) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = m_view->HintAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Moving to another cell asks again.
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(indexAt(help->pos())));
        }
        return true;
    }
    return KIVDBGrid::viewportEvent(event);
}

void TTableGrid::paintEvent(QPaintEvent* event)
{
    if (m_view)
        m_view->Painter().BeginPaint();
    KIVDBGrid::paintEvent(event);
}

namespace {

// A table of a project opened read-only opens no editor: the status line
// says why the typed key changed nothing.
bool RefusedAsReadOnly(const TTableGrid& grid, bool editing, MxDBTable* table, const QKeyEvent& key)
{
    KIVBinaryDataSet* dataset = grid.Dataset();
    const QString text = key.text();
    if (!table || !dataset || !dataset->ReadOnly || editing || text.size() != 1 || !text.at(0).isPrint() ||
        !grid.currentIndex().isValid())
        return false;
    AMxProject* project = table->Database() ? table->Database()->GetProject() : nullptr;
    if (IStatusDisplay* status = project ? project->GetStatusDisplay() : nullptr) {
        // Only this table is read here when another project of another
        // program holds its file.
        if (!table->HeldBy().isEmpty())
            status->SetStatusText(QStringLiteral("The table is read-only here, as ") + table->HeldBy() +
                                  QStringLiteral(" has its file open for writing."));
        else
            status->SetStatusText(QStringLiteral("The project is read-only here, as another program has it open "
                                                 "for writing. Save As makes a copy to change."));
    }
    return true;
}

}  // namespace

void TTableGrid::keyPressEvent(QKeyEvent* event)
{
    if (!m_view) {
        KIVDBGrid::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        m_view->EnterKey();
        return;
    case Qt::Key_Menu:
        event->accept();
        m_view->ShowPopup(mapToGlobal(QPoint(0, 0)));
        return;
    default: break;
    }
    if (IsPlainDelete(*event)) {
        event->accept();
        m_view->DeleteKey();
        return;
    }
    MxDBTable* table = m_view->Table();
    if (RefusedAsReadOnly(*this, state() == EditingState, table, *event)) {
        event->accept();
        return;
    }
    // The key that opens the editor passes the table's character test too.
    const QString text = event->text();
    if (table && state() != EditingState && text.size() == 1 && text.at(0).isPrint() &&
        (editTriggers() & AnyKeyPressed) && currentIndex().isValid()) {
        QChar c = text.at(0);
        try {
            table->IsValidFieldChar(currentIndex().column() + 1, c);
        } catch (const std::exception&) {
            // A field the table has no column for takes what its editor takes.
            c = text.at(0);
        }
        if (c.isNull()) {
            // The word stands at the cell, which the grid shows first when
            // it was scrolled out of sight.
            scrollTo(currentIndex());
            ShowRefusedKey(viewport(), visualRect(currentIndex()), text.at(0));
            event->accept();
            return;
        }
        if (c != text.at(0)) {
            QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QString(c));
            KIVDBGrid::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    KIVDBGrid::keyPressEvent(event);
}

void TTableGrid::mousePressEvent(QMouseEvent* event)
{
    viewport()->update();
    KIVDBGrid::mousePressEvent(event);
}

void TTableGrid::mouseReleaseEvent(QMouseEvent* event)
{
    KIVDBGrid::mouseReleaseEvent(event);
    if (!m_view)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    int column = 0;
    int row = 0;
    if (index.isValid()) {
        column = static_cast<int>(m_view->ShownFields().indexOf(index.column() + 1)) + 1;
        row = index.row() - std::max(0, rowAt(0)) + 1;
    }
    m_view->SetMouseCell(column, row);
    if (event->button() == Qt::RightButton)
        m_view->ShowPopup(event->globalPosition().toPoint());
}

void TTableGrid::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!m_view)
        return;
    m_wheelDelta += event->angleDelta().y();
    const bool control = event->modifiers() & Qt::ControlModifier;
    while (std::abs(m_wheelDelta) >= kWheelNotch) {
        const bool up = m_wheelDelta > 0;
        m_wheelDelta -= up ? kWheelNotch : -kWheelNotch;
        m_view->WheelNotch(up, control);
    }
}

// --- MxTableView ----------------------------------------------------------------------

MxTableView::MxTableView(MxDBTable& table)
    : TView(&table), m_tableObject(&table), m_painter(new TableGridPainter(table, this))
{
    m_painter->SetEnterHandler([this] { EnterKey(); });
}

MxTableView::~MxTableView()
{
    if (m_grid) {
        m_grid->setItemDelegate(nullptr);
        delete m_grid.data();
    }
}

MxDBTable* MxTableView::Table() const
{
    return m_tableObject.data();
}

KIVBinaryDataSet* MxTableView::GridDataset() const
{
    MxDBTable* table = Table();
    KIVBinaryDataSet* ds = table ? table->GetDataset() : nullptr;
    return m_grid && m_grid->model() && ds && ds->Active() ? ds : nullptr;
}

IMxDBColumn* MxTableView::ColumnOfField(int fieldNo) const
{
    MxDBTable* table = Table();
    KIVBinaryDataSet* ds = table ? table->GetDataset() : nullptr;
    if (!ds || !ds->Active() || fieldNo < 1 || fieldNo > ds->FieldCount())
        return nullptr;
    return table->FindColumn(ds->FieldDef(fieldNo).Name);
}

QList<int> MxTableView::ShownFields() const
{
    QList<int> fields;
    if (!m_grid || !m_grid->model())
        return fields;
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            fields.append(logical + 1);
    }
    return fields;
}

// --- Window ---------------------------------------------------------------------------

void MxTableView::SetWindow(QWidget* window)
{
    if (!window) {
        SaveColumnLayout();
        if (m_grid) {
            // The window goes: the grid goes with it, after the event that
            // closes it.
            m_grid->setItemDelegate(nullptr);
            ReleaseWindowControl(m_grid);
            m_grid = nullptr;
        }
        TView::SetWindow(nullptr);
        return;
    }
    TView::SetWindow(window);
    MxDBTable* table = Table();
    if (!table || m_grid)
        return;
    auto* grid = new TTableGrid(*this, window);
    m_grid = grid;
    if (window->layout())
        window->layout()->addWidget(grid);
    grid->setFont(QApplication::font());
    grid->setItemDelegate(m_painter);
    KIVBinaryDataSet* ds = table->GetDataset();
    grid->SetDataset(ds);
    KeepLayoutAcrossResets();
    connect(ds, &TBinaryDataSet::recordsChanged, grid, [this] { FollowCurrentRecord(); });
    QHeaderView* header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionMoved, grid, [this] { LayoutChangedByUser(); });
    connect(header, &QHeaderView::sectionResized, grid, [this](int logical, int, int width) {
        if (!m_applyingLayout)
            ColumnSizedByUser(logical + 1, width);
        LayoutChangedByUser();
    });
    SetFocus();
    ds->Resync();
    grid->viewport()->update();
    if (m_layout.isEmpty()) {
        // Fitting the columns measures the rows the grid shows: once the
        // window is shown and laid out.
        QPointer<MxTableView> self(this);
        QTimer::singleShot(0, grid, [self, grid] {
            if (self && self->m_grid == grid)
                self->RestoreColumnLayout();
        });
    } else {
        // The widths saved may be narrower than what is drawn now (a query
        // connected since, larger fonts): they grow to it once the window
        // is shown and laid out.
        RestoreColumnLayout();
        QPointer<MxTableView> self(this);
        QTimer::singleShot(0, grid, [self, grid] {
            if (self && self->m_grid == grid)
                self->FitColumnsToDrawn();
        });
    }
    Refresh();
}

void MxTableView::Refresh()
{
    MxDBTable* table = Table();
    if (!m_grid || !table)
        return;
    KIVBinaryDataSet* ds = table->GetDataset();
    if (m_grid->Dataset() != ds) {
        m_grid->SetDataset(ds);
        KeepLayoutAcrossResets();
    }
    if (!ds->Active())
        return;
    const bool applying = m_applyingLayout;
    m_applyingLayout = true;
    KIVDataSetModel* model = m_grid->DatasetModel();
    for (int fieldNo = 1; fieldNo <= ds->FieldCount(); ++fieldNo) {
        m_grid->setColumnHidden(fieldNo - 1, !table->IsFieldVisible(fieldNo));
        // The title is the column's caption, as the entry form and the
        // exports name it, not the field's stored name.
        if (model) {
            IMxDBColumn* column = ColumnOfField(fieldNo);
            // A new title is shown whole: its column grows when narrower.
            if (column && model->SetTitle(fieldNo, NodeCaptionOf(column))) {
                QHeaderView* header = m_grid->horizontalHeader();
                const int wanted = TitleWidth(fieldNo);
                if (header->sectionSize(fieldNo - 1) < wanted)
                    header->resizeSection(fieldNo - 1, wanted);
            }
        }
        if (model)
            model->SetTitleAlignment(fieldNo, FieldTextAlignment(ds->FieldDef(fieldNo).DataType) ==
                                                      static_cast<int>(TCellAlignment::Right)
                                                  ? Qt::AlignRight
                                                  : Qt::AlignLeft);
    }
    m_applyingLayout = applying;
    if (m_layout.size() > 1)
        ApplyLayoutPositions();
    ApplyColumnFonts();
    FitColumnsToDrawn();
    m_grid->viewport()->update();
    FollowCurrentRecord();
}

void MxTableView::Invalidate()
{
    if (!m_grid)
        return;
    FitColumnsToDrawn();
    m_grid->viewport()->update();
}

bool MxTableView::CanPrint()
{
    return m_grid && MxDBTable::Dialogs().PrintRecords;
}

void MxTableView::Print()
{
    MxDBTable* table = Table();
    if (table && m_grid && MxDBTable::Dialogs().PrintRecords)
        MxDBTable::Dialogs().PrintRecords(*this, *table, m_grid);
}

void MxTableView::SetFocus()
{
    if (!m_grid || m_grid->hasFocus())
        return;
    if (QWidget* main = m_grid->window())
        main->activateWindow();
    m_grid->setFocus();
}

void MxTableView::FollowCurrentRecord()
{
    KIVBinaryDataSet* ds = GridDataset();
    if (!ds || ds->DirectMode() || ds->Appending() || ds->RecordCount() == 0)
        return;
    const int row = ds->RecNo() - 1;
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    int column = current.isValid() ? current.column() : -1;
    if (column < 0) {
        const QList<int> shown = ShownFields();
        column = shown.isEmpty() ? 0 : shown.first() - 1;
    }
    const QModelIndex index = m_grid->model()->index(row, column);
    if (index.isValid())
        m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// --- Layout --------------------------------------------------------------------------

const MxTableView::TColumnLayout* MxTableView::EntryFor(int columnIndex) const
{
    MxDBTable* table = Table();
    if (!table || columnIndex < 0 || columnIndex >= table->GetCount())
        return nullptr;
    const bool byName = std::any_of(m_layout.begin(), m_layout.end(),
                                    [](const TColumnLayout& e) { return !e.FieldName.isEmpty(); });
    if (!byName)
        return columnIndex < m_layout.size() ? &m_layout.at(columnIndex) : nullptr;
    const QString name = table->ColumnAt(columnIndex)->GetFieldName();
    for (const TColumnLayout& entry : m_layout) {
        if (entry.FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

void MxTableView::KeepLayoutAcrossResets()
{
    QAbstractItemModel* model = m_grid ? m_grid->model() : nullptr;
    if (!model)
        return;
    // The grid's model is reset when the data set closes and opens again
    // (Save As puts each table on its copy so) or its fields change
    // wholesale: every column comes back 100 pixels wide and in the fields'
    // order, and the next save would write that.  The layout the user left
    // (kept as each change was made) is given back to the new columns.
    connect(model, &QAbstractItemModel::modelReset, m_grid, [this] {
        if (!GridDataset() || m_grid->horizontalHeader()->count() == 0)
            return;
        if (!m_layout.isEmpty())
            RestoreColumnLayout();
    });
}

void MxTableView::SaveColumnLayout()
{
    MxDBTable* table = Table();
    if (!GridDataset())
        return;
    const QList<int> shown = ShownFields();
    const QHeaderView* header = m_grid->horizontalHeader();
    QList<TColumnLayout> layout;
    int hidden = 0;
    for (int i = 0; i < table->GetCount(); ++i) {
        MxDBColumn* column = table->ColumnAt(i);
        TColumnLayout entry;
        entry.FieldName = column->GetFieldName();
        const int fieldNo = column->GetField();
        const int g = fieldNo > 0 ? static_cast<int>(shown.indexOf(fieldNo)) : -1;
        if (g >= 0) {
            entry.Index = g;
            entry.Width = header->sectionSize(fieldNo - 1);
        } else {
            // A hidden field goes after the shown ones and keeps its width.
            entry.Index = static_cast<int>(shown.size()) + hidden++;
            const TColumnLayout* old = EntryFor(i);
            entry.Width = old ? old->Width : 0;
        }
        layout.append(entry);
    }
    m_layout = layout;
}

void MxTableView::ApplyLayoutPositions()
{
    MxDBTable* table = Table();
    if (!m_grid || !table || !m_grid->model())
        return;
    const bool applying = m_applyingLayout;
    m_applyingLayout = true;
    QHeaderView* header = m_grid->horizontalHeader();
    // One column after the other, as the layout says; an index read from a
    // file is kept within the grid.
    for (int i = 0; i < table->GetCount(); ++i) {
        const TColumnLayout* entry = EntryFor(i);
        const int fieldNo = table->ColumnAt(i)->GetField();
        if (!entry || fieldNo < 1 || fieldNo > header->count())
            continue;
        const int from = header->visualIndex(fieldNo - 1);
        const int to = std::clamp(entry->Index, 0, header->count() - 1);
        if (from >= 0 && from != to)
            header->moveSection(from, to);
    }
    m_applyingLayout = applying;
}

void MxTableView::RestoreColumnLayout()
{
    MxDBTable* table = Table();
    if (!m_grid || !table)
        return;
    if (m_layout.isEmpty()) {
        OptimizeAllColumns();
        return;
    }
    m_grid->setUpdatesEnabled(false);
    const bool applying = m_applyingLayout;
    m_applyingLayout = true;
    ApplyLayoutPositions();
    for (int i = 0; i < table->GetCount(); ++i) {
        if (const TColumnLayout* entry = EntryFor(i))
            SetColumnWidth(table->ColumnAt(i), entry->Width);
    }
    // Widths read or kept were fitted to nothing known: the next fit
    // measures what is drawn.
    m_fittedLook = kLaidOutLook;
    m_applyingLayout = applying;
    m_grid->setUpdatesEnabled(true);
}

void MxTableView::ColumnSizedByUser(int fieldNo, int width)
{
    IMxDBColumn* column = ColumnOfField(fieldNo);
    if (!column || !GridDataset())
        return;
    if (width < DrawnWidth(column, true))
        m_narrowedByUser.insert(column->GetFieldName());
    else
        m_narrowedByUser.remove(column->GetFieldName());
}

void MxTableView::LayoutChangedByUser()
{
    // The user moved or sized a column: a later Refresh keeps it so.
    if (!m_applyingLayout)
        SaveColumnLayout();
}

void MxTableView::SetColumnWidth(IMxDBColumn* column, int width)
{
    const int fieldNo = column ? column->GetField() : 0;
    // A width of 0 (none in the file) leaves the column as it is rather
    // than hiding it behind its neighbours.
    if (!m_grid || fieldNo < 1 || fieldNo > m_grid->horizontalHeader()->count() || width < 1)
        return;
    m_grid->horizontalHeader()->resizeSection(fieldNo - 1, width);
}

void MxTableView::OptimizeColumnWidth(IMxDBColumn* column)
{
    const int fieldNo = column ? column->GetField() : 0;
    if (!GridDataset() || fieldNo < 1)
        return;
    SetColumnWidth(column, std::max(TitleWidth(fieldNo), DrawnWidth(column, true)));
}

int MxTableView::DrawnWidth(IMxDBColumn* column, bool selectedRowsToo)
{
    MxDBTable* table = Table();
    KIVBinaryDataSet* ds = GridDataset();
    const int fieldNo = column ? column->GetField() : 0;
    if (!ds || fieldNo < 1)
        return 0;
    // Each value is measured as it is drawn: its row's font and text.  Any
    // row may be one the query selects, drawn in its heaviest bold, so with
    // a query every value is measured in that font too: the user scrolling
    // to a selected row reads its value.
    const bool query = selectedRowsToo && table->GetQuery() != nullptr;
    QWidget* canvas = m_grid->viewport();
    const TFieldDef& def = ds->FieldDef(fieldNo);
    const bool storedDate = def.DataType == ftDate && !def.InternalCalc && !column->IsCalculated();
    QSet<int> years;
    // The column's own font, as the rows draw it (TableCellStyle).
    QFont font = column->GetFont();
    font.setResolveMask(QFont::AllPropertiesResolved);
    int width = 0;
    // A row that cannot be read is not measured, as it shows no text.
    auto measure = [&](qint64 row) {
        try {
            const std::optional<TTableGridCellLook> look =
                m_painter->CellLook(static_cast<int>(row) + 1, fieldNo, 0, *m_grid);
            if (!look || look->TextFailed)
                return;
            const TTableCellStyle& style = look->Style;
            int advance = QFontMetrics(style.Font, canvas).horizontalAdvance(style.Text);
            if (query)
                advance = std::max(
                    advance, QFontMetrics(QuerySelectedFont(style.Font), canvas).horizontalAdvance(style.Text));
            width = std::max(width, advance + kTextMargin);
            if (storedDate) {
                ds->ReadAsCurrent(row, [&] {
                    const QDate date = ds->GetValue(fieldNo).toDate();
                    if (date.isValid())
                        years.insert(date.year());
                });
            }
        } catch (const std::exception&) {
        }
    };
    const qint64 count = ds->RecordCount();
    if (count > 0) {
        // Every row the grid shows, the last one too (also when only part
        // of it is in view): a one-record table measures its record.
        const int top = std::max(0, m_grid->rowAt(0));
        const int bottom = m_grid->rowAt(m_grid->viewport()->height() - 1);
        const qint64 end = bottom >= top ? std::min<qint64>(bottom + 1, count)
                                         : std::min<qint64>(top + m_grid->VisibleRowCount(), count);
        for (qint64 row = top; row < end; ++row)
            measure(row);
        // Field 1 of every table is "Rec No": the numbers grow down the
        // table, so the last record's is the widest, read alone instead of
        // walking the records.
        if (fieldNo == 1)
            measure(count - 1);
    }
    // The dates in view may all be narrower than those below them ("4/3/2007"
    // above "12/12/2007"): a date column takes the widest date of the years
    // it shows.
    for (const QFont& drawn : query ? QList<QFont>{font, QuerySelectedFont(font)} : QList<QFont>{font})
        width = std::max(width, WidestDateAdvance(def, years, QFontMetrics(drawn, canvas)) + kTextMargin);
    return width;
}

QString MxTableView::DrawnLook() const
{
    MxDBTable* table = Table();
    if (!table)
        return QString();
    QStringList look{table->GetQuery() ? QStringLiteral("query") : QStringLiteral("no query")};
    // Redundant data are drawn as the red code while it marks them.
    if (const AMxProjectProperties* properties = ProjectPropertiesOf(table))
        look << (properties->GetMarkRedCode() ? properties->GetRedCode() : QStringLiteral("values"));
    for (int i = 0; i < table->GetCount(); ++i) {
        MxDBColumn* column = table->ColumnAt(i);
        look << column->GetFont().key() + QLatin1Char('|') + QString::number(column->GetDecimals()) +
                    QLatin1Char('|') + QString::number(column->GetConversion(), 'g', 17);
    }
    return look.join(QLatin1Char('\n'));
}

void MxTableView::FitColumnsToDrawn()
{
    MxDBTable* table = Table();
    // Before the window first fits or lays out its columns, and while it is
    // not shown (no rows in view to measure), there is nothing to follow.
    if (!GridDataset() || m_fittedLook.isEmpty() || !m_grid->isVisible())
        return;
    const QString look = DrawnLook();
    if (look == m_fittedLook)
        return;
    const bool laidOut = m_fittedLook == kLaidOutLook;
    m_fittedLook = look;
    const bool applying = m_applyingLayout;
    m_applyingLayout = true;
    const QHeaderView* header = m_grid->horizontalHeader();
    bool grown = false;
    for (int i = 0; i < table->GetCount(); ++i) {
        MxDBColumn* column = table->ColumnAt(i);
        const int fieldNo = column->GetField();
        if (fieldNo < 1 || fieldNo > header->count() || header->isSectionHidden(fieldNo - 1))
            continue;
        const int width = header->sectionSize(fieldNo - 1);
        // A width read from the file narrower than its title was made so
        // by the user (the program lays no column out narrower): it stays,
        // as one the user narrows here does.
        if (laidOut && width < TitleWidth(fieldNo))
            m_narrowedByUser.insert(column->GetFieldName());
        if (m_narrowedByUser.contains(column->GetFieldName()))
            continue;
        const int drawn = std::max(TitleWidth(fieldNo), DrawnWidth(column, true));
        if (width < drawn) {
            SetColumnWidth(column, drawn);
            grown = true;
        }
    }
    m_applyingLayout = applying;
    if (grown)
        SaveColumnLayout();
}

int MxTableView::TitleWidth(int fieldNo) const
{
    // What the title row needs for the title in its font, with the
    // style's margins around it.
    return m_grid ? m_grid->horizontalHeader()->sectionSizeHint(fieldNo - 1) : 0;
}

void MxTableView::OptimizeAllColumns()
{
    MxDBTable* table = Table();
    if (!m_grid || !table)
        return;
    m_grid->setUpdatesEnabled(false);
    const bool applying = m_applyingLayout;
    m_applyingLayout = true;
    ApplyColumnFonts();
    for (int i = 0; i < table->GetCount(); ++i)
        OptimizeColumnWidth(table->ColumnAt(i));
    m_narrowedByUser.clear();
    m_fittedLook = DrawnLook();
    m_applyingLayout = applying;
    m_grid->setUpdatesEnabled(true);
    SaveColumnLayout();
    Refresh();
}

void MxTableView::ApplyColumnFonts()
{
    if (!m_grid || !m_grid->DatasetModel())
        return;
    KIVDataSetModel* model = m_grid->DatasetModel();
    const KIVFont* largest = nullptr;
    for (int fieldNo : ShownFields()) {
        IMxDBColumn* column = ColumnOfField(fieldNo);
        if (!column)
            continue;
        const KIVFont& font = column->GetFont();
        model->SetTitleFont(fieldNo, font);
        if (!largest || font.SizeInPoints() > largest->SizeInPoints())
            largest = &font;
    }
    if (!largest)
        return;
    m_grid->setFont(*largest);
    // The rows grow with the largest font: its text and 2 pixels around.
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(*largest).height() + 5);
}

// --- Grid events -----------------------------------------------------------------------

void MxTableView::EnterKey()
{
    KIVBinaryDataSet* ds = GridDataset();
    if (!ds)
        return;
    const QList<int> shown = ShownFields();
    if (shown.isEmpty())
        return;
    const QModelIndex current = m_grid->currentIndex();
    const int selected = current.isValid() ? std::max(0, static_cast<int>(shown.indexOf(current.column() + 1))) : 0;
    const TEnterStep step = EnterStep(selected, static_cast<int>(shown.size()));
    Guarded([&] {
        int row = current.isValid() ? current.row() : ds->RecNo() - 1;
        if (step.NextRecord) {
            const qint64 count = ds->RecordCount();
            if (ds->Appending()) {
                // A record typed into is written and the next one appended;
                // an untouched one stays the row to type into.
                if (ds->Modified()) {
                    ds->Post();
                    ds->Append();
                }
            } else if (count == 0 || ds->RecNo() == count) {
                ds->Append();
            } else {
                ds->SetRecNo(ds->RecNo() + 1);
            }
            row = ds->Appending() ? static_cast<int>(ds->RecordCount()) : ds->RecNo() - 1;
        }
        const QModelIndex next = m_grid->model()->index(row, shown.at(step.Column) - 1);
        if (next.isValid())
            m_grid->setCurrentIndex(next);
    });
}

void MxTableView::DeleteKey()
{
    KIVBinaryDataSet* ds = GridDataset();
    if (!ds || ds->DataSetState() != TBinaryDataSet::State::Browse)
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || current.row() >= ds->RecordCount())
        return;
    const int fieldNo = current.column() + 1;
    Guarded([&] {
        if (ds->RecNo() != current.row() + 1)
            ds->SetRecNo(current.row() + 1);
        // A number becomes 0; anything else its column's default (a date
        // keeps its value).
        const bool numeric = IsNumericFieldType(ds->FieldDef(fieldNo).DataType);
        ds->Edit();
        try {
            ds->SetFieldText(fieldNo, numeric ? QStringLiteral("0") : QString());
            ds->Post();
        } catch (...) {
            ds->Cancel();
            throw;
        }
    });
}

void MxTableView::WheelNotch(bool up, bool control)
{
    MxDBTable* table = Table();
    KIVBinaryDataSet* ds = GridDataset();
    if (!ds)
        return;
    if (control) {
        // Whole points, never below 1.
        for (int i = 0; i < table->GetCount(); ++i) {
            KIVFont& font = table->ColumnAt(i)->GetFont();
            font.setPointSize(std::max(1, font.SizeInPoints() + (up ? 1 : -1)));
        }
        ApplyColumnFonts();
        FitColumnsToDrawn();
        m_grid->viewport()->update();
        return;
    }
    const qint64 count = ds->RecordCount();
    if (count == 0)
        return;
    const int step = std::max(1, ds->GetBufferCount() / 12);
    const QModelIndex current = m_grid->currentIndex();
    const int row = current.isValid() ? current.row() : ds->RecNo() - 1;
    const int target = static_cast<int>(std::clamp<qint64>(row + (up ? -step : step), 0, count - 1));
    const int column = current.isValid() ? current.column() : std::max(0, ShownFields().value(0, 1) - 1);
    m_grid->setCurrentIndex(m_grid->model()->index(target, column));
}

QString MxTableView::CodeHintText(int row, int fieldNo)
{
    MxDBTable* table = Table();
    KIVBinaryDataSet* ds = table ? table->GetDataset() : nullptr;
    QString hint;
    if (!ds || !ds->Active())
        return hint;
    ds->ReadAsCurrent(row, [&] {
        QString label;
        table->GetRelationText(fieldNo, label);
        if (!label.isEmpty())
            hint = ds->GetFieldText(fieldNo) + QStringLiteral(" = ") + label;
    });
    return hint;
}

QString MxTableView::HintAt(const QPoint& viewportPoint)
{
    MxDBTable* table = Table();
    KIVBinaryDataSet* ds = GridDataset();
    AMxProjectProperties* properties = ProjectPropertiesOf(table);
    if (!ds || !properties || !properties->GetShowCodeTips() ||
        !m_grid->hasFocus() || !dynamic_cast<TDataSourceTable*>(table))
        return QString();
    const QModelIndex index = m_grid->indexAt(viewportPoint);
    if (!index.isValid() || index.row() >= ds->RecordCount())
        return QString();
    try {
        return CodeHintText(index.row(), index.column() + 1);
    } catch (...) {
        return QString();
    }
}

// --- Commands --------------------------------------------------------------------------

void MxTableView::GetActionIds(QList<int>& ids)
{
    if (m_mouseRow == 0) {
        ids = {CommandId::ViewColumnList, CommandId::OptimizeColumnWidths, CommandId::Properties};
        return;
    }
    TView::GetActionIds(ids);
}

void MxTableView::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled) {
        switch (action.Id()) {
        case CommandId::Properties:
        case CommandId::OptimizeColumnWidths:
            action.SetEnabled(true);
            Handled = true;
            break;
        case CommandId::ViewColumnList:
            if (MxDBTable* table = Table(); table && table->GetDataset()->Active()) {
                KIVBinaryDataSet* ds = table->GetDataset();
                for (int fieldNo = 1; fieldNo <= ds->FieldCount(); ++fieldNo)
                    action.AddDynamicItem(ds->FieldDef(fieldNo).Name, -1, table->IsFieldVisible(fieldNo));
            }
            action.SetEnabled(true);
            Handled = true;
            break;
        default: break;
        }
    }
    TView::Update(action, Handled, ToChildren);
}

void MxTableView::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    MxDBTable* table = Table();
    if (!Handled && table) {
        switch (action.Id()) {
        case CommandId::Properties: {
            Handled = true;
            // After a click on a column title: that column's pages.
            IMxDBColumn* column = nullptr;
            if (m_mouseColumn >= 1 && m_mouseRow == 0)
                column = ColumnOfField(ShownFields().value(m_mouseColumn - 1, 0));
            if (auto* node = dynamic_cast<IVisibleNodeComponent*>(column))
                node->ExecuteCommand(CommandId::Properties);
            else
                table->ExecuteCommand(CommandId::Properties);
            break;
        }
        case CommandId::ViewColumnList: {
            Handled = true;
            const int index = action.DynamicIndex();
            const auto& items = action.DynamicItems();
            if (index < 0 || index >= static_cast<int>(items.size()))
                break;
            const int fieldNo = index + 1;
            const bool show = items[static_cast<size_t>(index)].Checked;
            const qint64 mask = table->GetVisibleColumnsMask();
            table->SetVisibleColumnsMask(show ? ShowFieldInMask(mask, fieldNo) : HideFieldInMask(mask, fieldNo));
            break;
        }
        case CommandId::OptimizeColumnWidths:
            Handled = true;
            OptimizeAllColumns();
            break;
        default: break;
        }
    }
    TView::Execute(action, Handled, ToChildren);
}

// --- XML ---------------------------------------------------------------------------------

void MxTableView::Open(const XmlElement& node)
{
    const XmlElement* general = node.firstChild(QStringLiteral("GEN"));
    const XmlElement* columns = general ? general->firstChild(QStringLiteral("GCSE")) : nullptr;
    if (!columns)
        return;
    m_layout.clear();
    for (const auto& child : columns->children()) {
        TColumnLayout entry;
        if (child->tag() == QLatin1String("GCE")) {
            entry.Width = XmlReadInt32Def(*child, QStringLiteral("GCW"), 0);
            entry.Index = XmlReadInt32Def(*child, QStringLiteral("GCI"), 0);
        }
        m_layout.append(entry);
    }
}

void MxTableView::Save(XmlElement& node)
{
    SaveColumnLayout();
    // Only while the window is open.
    if (!m_grid)
        return;
    XmlElement& columns = node.appendChild(QStringLiteral("GEN")).appendChild(QStringLiteral("GCSE"));
    for (const TColumnLayout& entry : m_layout) {
        XmlElement& element = columns.appendChild(QStringLiteral("GCE"));
        element.setIntAttribute(QStringLiteral("GCW"), entry.Width);
        element.setIntAttribute(QStringLiteral("GCI"), entry.Index);
    }
}

void InstallTableViews()
{
    MxDBTable::SetViewFactory([](MxDBTable& table) -> TView* { return new MxTableView(table); });
}
