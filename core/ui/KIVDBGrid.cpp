/*
 * Keeps a Qt table and a data set in step in both directions. SetDataset wraps the data set in a
 * model of the grid's own; a paint then tells the data set which rows are in view, and
 * currentChanged turns a newly chosen row into a move to that record. Rows count from 0 and record
 * numbers from 1, so row 4 is record 5. While a sort runs, a non-null m_sortingPicture diverts
 * paintEvent before it reaches the data set or the model.
 */
#include "core/ui/KIVDBGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeaderV2>

#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/drawing/Drawing.h"
#include "core/store/KIVDataSetModel.h"

KIVGridHeader::KIVGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void KIVGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || !painter)
        return;
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    painter->save();
    const QVariant font = model() ? model()->headerData(logicalIndex, orientation(), Qt::FontRole) : QVariant();
    if (font.canConvert<QFont>())
        painter->setFont(font.value<QFont>());
    // Taken after setFont, so that the label is measured and cut in the section's own font rather
    // than the header's.
    option.fontMetrics = painter->fontMetrics();
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    option.text = FitCellText(option.fontMetrics, option.text, label.width(), false);
    // The text is already cut to the label's width; the style must not shorten it a second time.
    option.textElideMode = Qt::ElideNone;
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

KIVDBGrid::KIVDBGrid(QWidget* parent) : QTableView(parent)
{
    // Clickable and highlighting its section as the table view's own.
    auto* header = new KIVGridHeader(this);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    setHorizontalHeader(header);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void KIVDBGrid::SetDataset(KIVBinaryDataSet* dataset)
{
    KIVDataSetModel* old = m_model;
    m_model = dataset ? new KIVDataSetModel(dataset, this) : nullptr;
    setModel(m_model);
    // The old model goes last, once the view has let go of it.
    delete old;
    m_paintedRecNo = -1;
    m_sortingPicture = QPixmap();
    // Setting the same data set again must not deliver its signal twice. The connection to an
    // earlier data set stays, which is why sortRunning checks its sender.
    if (dataset)
        connect(dataset, &KIVBinaryDataSet::sortRunning, this, &KIVDBGrid::sortRunning, Qt::UniqueConnection);
    if (m_model && m_model->TooManyRows())
        ShowInformation(QStringLiteral("The table %1 holds %2 records, more than its window can show (%3). "
                                       "The window shows none of them; the table is left as it is.")
                            .arg(dataset->FileName)
                            .arg(dataset->RecordCount())
                            .arg(KIVDataSetModel::kMaxRows));
}

KIVBinaryDataSet* KIVDBGrid::Dataset() const
{
    return m_model ? m_model->Dataset() : nullptr;
}

QRect KIVDBGrid::CellRect(int col, int row) const
{
    return model() ? visualRect(model()->index(row, col)) : QRect();
}

int KIVDBGrid::VisibleRowCount() const
{
    // Whole rows are counted: a viewport 100 px high with rows of 30 px gives 3. The inner maximum
    // prevents a division by zero.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / rowHeight);
}

void KIVDBGrid::sortRunning(bool running)
{
    if (sender() != Dataset())
        return;
    // Cleared before the grab, because grab renders through paintEvent, which would otherwise draw
    // the previous picture again. When the sort ends, the null picture brings back normal
    // painting.
    m_sortingPicture = QPixmap();
    // The picture is taken before the sort reads a record.
    if (running && isVisible())
        m_sortingPicture = viewport()->grab();
    viewport()->update();
}

void KIVDBGrid::paintEvent(QPaintEvent* event)
{
    if (!m_sortingPicture.isNull()) {
        QPainter painter(viewport());
        painter.drawPixmap(0, 0, m_sortingPicture);
        return;
    }
    KIVBinaryDataSet* ds = Dataset();
    if (!ds || !ds->Active())
        return;
    // With 10 records an append in progress is remembered as record 11.
    m_paintedRecNo = ds->Appending() ? static_cast<int>(ds->RecordCount()) + 1 : ds->RecNo();
    const int top = rowAt(0);
    ds->SetViewWindow(top, VisibleRowCount());
    QTableView::paintEvent(event);
}

void KIVDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void KIVDBGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Goes past QTableView to QWidget, which ignores the event, so the release travels on to the
    // parent widget.
    QWidget::keyReleaseEvent(event);
}

void KIVDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    KIVBinaryDataSet* ds = Dataset();
    if (!ds || !ds->Active() || !current.isValid() || ds->DirectMode())
        return;
    // Existing records fill rows 0 to RecordCount - 1, so the appended one sits at row
    // RecordCount.
    const qint64 appendedRow = ds->RecordCount();
    if (ds->Appending() && current.row() == appendedRow)
        return;
    Guarded([&] {
        // Leaving the appended row: untouched it goes, typed into it is
        // written (moving to the row posts it).
        if (ds->Appending() && !ds->Modified())
            ds->Cancel();
        // The move is skipped when the record is already current, except during an append, where
        // the move itself does the posting.
        if (current.row() + 1 != ds->RecNo() || ds->Appending())
            ds->SetRecNo(current.row() + 1);
    });
}
