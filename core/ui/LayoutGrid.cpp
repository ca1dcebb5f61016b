/*
 * Displays text blocks that may span several rows and columns, each with its own font, colours and
 * borders. The grid hands blocks to TLayoutGridModel, which owns them and keeps a table of the
 * block covering each cell; painting, sizing and copying all look blocks up there. Row and column
 * counts have to be set before blocks are added, because cells created later are not filled from
 * existing blocks. Qt's own spans are set separately, after the model has taken the blocks. Zoom
 * is a factor on the font height, and changing it measures the cells again. Commands other than
 * the list export are left to the owner target.
 */
#include "core/ui/LayoutGrid.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "core/nodes/ActionManager.h"
#include "core/drawing/Drawing.h"
#include "core/base/Guard.h"
#include "core/nodes/CommandIds.h"
#include "core/numerics/Round.h"

// The cells of the grid: which block covers each.
class TLayoutGridModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_cols;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the cell where the block starts has text; the other cells it covers stay empty, so
        // the text is not reported twice.
        const AMxListItemLayout* block = BlockAt(index.row(), index.column());
        if (role == Qt::DisplayRole && block && block->GetRow() == index.row() &&
            block->GetCol() == index.column())
            return block->GetText();
        return {};
    }
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void Resize(int rows, int cols)
    {
        beginResetModel();
        std::vector<AMxListItemLayout*> cells(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        // BlockAt still reads the old table with the old width here, so the size fields change
        // only after the swap. Growing from 3 to 4 columns moves cell (1, 2) from index 5 to index
        // 6. Cells without a predecessor are null, and blocks cut off by shrinking remain owned.
        for (int r = 0; r < std::min(rows, m_rows); ++r)
            for (int c = 0; c < std::min(cols, m_cols); ++c)
                cells[static_cast<size_t>(r) * cols + c] = BlockAt(r, c);
        m_cells.swap(cells);
        m_rows = rows;
        m_cols = cols;
        endResetModel();
    }
    AMxListItemLayout* BlockAt(int row, int col) const
    {
        if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
            return nullptr;
        return m_cells[static_cast<size_t>(row) * m_cols + col];
    }
    void Add(std::unique_ptr<AMxListItemLayout> block)
    {
        Place(std::move(block));
        // One block can cover many cells, so the whole grid is announced as changed; an empty grid
        // has no corner cells to name.
        if (m_rows > 0 && m_cols > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    }
    // Many blocks with one notice.
    template <class Block>
    void AddMany(std::vector<std::unique_ptr<Block>>& blocks)
    {
        // A reset replaces a change signal per block, which matters when there are thousands.
        beginResetModel();
        m_blocks.reserve(m_blocks.size() + blocks.size());
        for (auto& block : blocks)
            Place(std::move(block));
        blocks.clear();
        endResetModel();
    }
    void Place(std::unique_ptr<AMxListItemLayout> block)
    {
        const int r0 = block->GetRow();
        const int c0 = block->GetCol();
        // Spans reaching outside the grid are clipped, and a later block takes over the cells it
        // shares with an earlier one. In a grid of 5 columns a 2 by 2 block at (1, 2) fills
        // indexes 7, 8, 12 and 13.
        for (int r = r0; r < r0 + block->GetRowSpan(); ++r)
            for (int c = c0; c < c0 + block->GetColSpan(); ++c)
                if (r >= 0 && c >= 0 && r < m_rows && c < m_cols)
                    m_cells[static_cast<size_t>(r) * m_cols + c] = block.get();
        // Ownership moves last; the block itself stays where it is in memory, so the pointers just
        // stored remain valid.
        m_blocks.push_back(std::move(block));
    }
    void Clear()
    {
        beginResetModel();
        // The size is kept, and the cells are emptied before the blocks they point to are freed.
        std::fill(m_cells.begin(), m_cells.end(), nullptr);
        m_blocks.clear();
        endResetModel();
    }
    const std::vector<std::unique_ptr<AMxListItemLayout>>& Blocks() const { return m_blocks; }

private:
    int m_rows = 0;
    int m_cols = 0;
    // Row by row, index row * m_cols + col; not owning, null where no block lies.
    std::vector<AMxListItemLayout*> m_cells;
    std::vector<std::unique_ptr<AMxListItemLayout>> m_blocks;
};

namespace {

// Draws every cell from its block: the text over the block's whole span.
class TLayoutGridDelegate : public QStyledItemDelegate
{
public:
    explicit TLayoutGridDelegate(KIVLayoutStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const AMxListItemLayout* block = m_grid->BlockAt(index.row(), index.column());
        if (!block)
            return;
        // Compares blocks rather than indexes, so a spanning block is highlighted as a whole
        // whichever of its cells is current.
        const QModelIndex current = m_grid->currentIndex();
        const bool focused =
            current.isValid() && m_grid->BlockAt(current.row(), current.column()) == block;
        const QPalette& palette = option.palette;
        painter->save();
        QRect rect = option.rect;
        painter->fillRect(rect, focused ? palette.color(QPalette::Highlight)
                                        : ToQColor(block->GetColor()));
        rect.adjust(0, 0, -1, -1);
        painter->setPen(QColor(192, 192, 192));
        const int borders = block->GetBorders();
        if (borders & LayoutBorder::Right)
            painter->drawLine(rect.topRight(), rect.bottomRight());
        if (borders & LayoutBorder::Bottom)
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (borders & LayoutBorder::Left)
            painter->drawLine(rect.topLeft(), rect.bottomLeft());
        if (borders & LayoutBorder::Top)
            painter->drawLine(rect.topLeft(), rect.topRight());
        painter->setFont(m_grid->ZoomedFont(block));
        painter->setPen(focused ? palette.color(QPalette::HighlightedText)
                                : ToQColor(block->GetTextColor()));
        // Leaves 2 px free on the left and right, so that the text does not touch the border
        // lines.
        TextRectAligned(*painter, rect.adjusted(2, 0, -2, 0), block->GetText(),
                        block->GetAlignment());
        painter->restore();
    }

private:
    KIVLayoutStringGrid* m_grid;
};

}  // namespace

// A size in points is converted through the screen's resolution: 9 points at 96 dpi are 12 px.
// Without a screen 96 dpi is assumed.
int FontPixelHeight(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    double dpi = 96.0;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return static_cast<int>(Round(font.pointSizeF() * dpi / 72.0));
}

KIVLayoutStringGrid::KIVLayoutStringGrid(QWidget* parent, TActionTarget* owner,
                                         IActionManager* manager)
    : QTableView(parent), m_model(new TLayoutGridModel), m_owner(owner), m_manager(manager)
{
    setObjectName(QStringLiteral("LayoutGrid"));
    // The model was created without a parent; from here the grid deletes it.
    m_model->setParent(this);
    setModel(m_model);
    setItemDelegate(new TLayoutGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setFocusPolicy(Qt::ClickFocus);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum would stop the rows from shrinking with a small zoom.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(19);
    // A thin strip above the columns to size them by; no labels.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // AutoSizeCells gives a column without text the width 0, which needs this minimum.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setFixedHeight(6);
    m_font = KIVFont(font());
    // Cells are drawn whole from their blocks: repaint the viewport when
    // the current cell moves.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, viewport(),
            qOverload<>(&QWidget::update));
}

KIVLayoutStringGrid::~KIVLayoutStringGrid() = default;

void KIVLayoutStringGrid::SetColCount(int count)
{
    m_model->Resize(m_model->rowCount(), std::max(0, count));
}

void KIVLayoutStringGrid::SetRowCount(int count)
{
    m_model->Resize(std::max(0, count), m_model->columnCount());
}

int KIVLayoutStringGrid::ColCount() const
{
    return m_model->columnCount();
}

int KIVLayoutStringGrid::RowCount() const
{
    return m_model->rowCount();
}

// Takes ownership of the block; the caller must not delete it.
void KIVLayoutStringGrid::AddLayout(AMxListItemLayout* block)
{
    AddLayout(std::unique_ptr<AMxListItemLayout>(block));
}

void KIVLayoutStringGrid::AddLayout(std::unique_ptr<AMxListItemLayout> block)
{
    if (!block)
        return;
    // Read before the move, which leaves block null.
    const int rowSpan = block->GetRowSpan();
    const int colSpan = block->GetColSpan();
    const int row = block->GetRow();
    const int col = block->GetCol();
    m_model->Add(std::move(block));
    // Blocks of a single cell need no span. Larger ones are clipped to the grid: 4 rows starting
    // at row 3 of 5 become 2.
    if ((rowSpan > 1 || colSpan > 1) && row >= 0 && col >= 0 && row < RowCount() &&
        col < ColCount())
        setSpan(row, col, std::min(rowSpan, RowCount() - row), std::min(colSpan, ColCount() - col));
}

void KIVLayoutStringGrid::AddLayouts(std::vector<std::unique_ptr<MxStaticListItemLayout>> blocks)
{
    struct Span
    {
        int row, col, rows, cols;
    };
    // Collected beforehand, because AddMany empties the vector. Unlike in AddLayout, the entries
    // must not be null.
    std::vector<Span> spans;
    for (const auto& block : blocks) {
        if (block->GetRowSpan() > 1 || block->GetColSpan() > 1)
            spans.push_back({block->GetRow(), block->GetCol(), block->GetRowSpan(), block->GetColSpan()});
    }
    m_model->AddMany(blocks);
    for (const Span& span : spans) {
        if (span.row >= 0 && span.col >= 0 && span.row < RowCount() && span.col < ColCount())
            setSpan(span.row, span.col, std::min(span.rows, RowCount() - span.row),
                    std::min(span.cols, ColCount() - span.col));
    }
}

void KIVLayoutStringGrid::ClearLayouts()
{
    clearSpans();
    m_model->Clear();
}

AMxListItemLayout* KIVLayoutStringGrid::BlockAt(int row, int col) const
{
    return m_model->BlockAt(row, col);
}

void KIVLayoutStringGrid::SetGridFont(const KIVFont& font)
{
    m_font = font;
    AutoSizeCells();
}

void KIVLayoutStringGrid::SetZoom(double zoom)
{
    m_zoom = zoom;
    AutoSizeCells();
    viewport()->update();
}

// Moves the font height by whole pixels and stores the result as a factor. From 12 px at zoom 1,
// one notch up gives 13 / 12 and the next 14 / 12; going down stops at 1 px. The cells are
// measured once, after the last notch.
void KIVLayoutStringGrid::ZoomBy(int notches)
{
    const int height = FontPixelHeight(m_font);
    const double divisor = std::max(1, height);
    for (; notches > 0; --notches)
        m_zoom = (Round(height * m_zoom) + 1) / divisor;
    for (; notches < 0; ++notches)
        m_zoom = std::max<qint64>(1, Round(height * m_zoom) - 1) / divisor;
    AutoSizeCells();
    viewport()->update();
}

void KIVLayoutStringGrid::SetTextMeasure(TextMeasure measure)
{
    m_measure = std::move(measure);
}

QSize KIVLayoutStringGrid::Measure(const QFont& font, const QString& text) const
{
    // A measure that has been set replaces the font metrics completely, for widths and heights
    // alike.
    if (m_measure)
        return m_measure(font, text);
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QFont KIVLayoutStringGrid::ZoomedFont(const AMxListItemLayout* block) const
{
    // A block without a font of its own, or a null block, takes the grid's font. The result is at
    // least 1 px, since QFont accepts no pixel size of 0.
    QFont font = block && block->GetFont() ? QFont(*block->GetFont()) : QFont(m_font);
    const qint64 height = Round(FontPixelHeight(font) * m_zoom);
    font.setPixelSize(static_cast<int>(std::max<qint64>(1, height)));
    return font;
}

// Sizes columns and rows from a sample, so that the cost stays bounded for long lists. With 1000
// rows, rows 0 to 50 and 950 to 999 are measured for the widths; with 80 rows the two ranges
// overlap and the check for duplicates adds just 51 to 79. Columns from the 101st on keep their
// width.
void KIVLayoutStringGrid::AutoSizeCells()
{
    const int rows = RowCount();
    const int cols = ColCount();
    // Rows 0..min(50, RowCount - 1) and the last 50.
    QList<int> sampleRows;
    for (int r = 0; r <= std::min(50, rows - 1); ++r)
        sampleRows.append(r);
    for (int r = std::max(0, rows - 50); r < rows; ++r)
        if (!sampleRows.contains(r))
            sampleRows.append(r);
    for (int c = 0; c < std::min(100, cols); ++c) {
        int width = 0;
        for (int r : sampleRows) {
            const AMxListItemLayout* block = BlockAt(r, c);
            if (!block || block->GetColSpan() <= 0 || block->GetText().isEmpty())
                continue;
            const QFont font = ZoomedFont(block);
            const int zeros = Measure(font, QStringLiteral("000")).width();
            // A spanning block shares its width evenly: text of 92 px plus 8 px of margin over 2
            // columns asks 50 px of each. Spans of 0 or less were skipped above, so the division
            // holds.
            const int share = (Measure(font, block->GetText()).width() + 8) / block->GetColSpan();
            width = std::max(width, std::max(zeros, share));
        }
        setColumnWidth(c, width);
    }
    int height = 0;
    for (int r = 0; r < std::min(101, rows); ++r) {
        for (int c = 0; c < std::min(100, cols); ++c) {
            const AMxListItemLayout* block = BlockAt(r, c);
            // A block over several rows says nothing about the height of one, so it is left out.
            if (!block || block->GetRowSpan() != 1)
                continue;
            const QFont font = ZoomedFont(block);
            height = std::max({height, Measure(font, QStringLiteral("|")).height(),
                               Measure(font, block->GetText()).height() + 4});
        }
    }
    // All rows get the same height, that of the tallest sampled text plus 4 px. With nothing to
    // measure the old height stays.
    if (height > 0) {
        verticalHeader()->setDefaultSectionSize(height);
        for (int r = 0; r < rows; ++r)
            verticalHeader()->resizeSection(r, height);
    }
}

QString KIVLayoutStringGrid::CopyAsText() const
{
    QString text;
    const int rows = RowCount();
    const int cols = ColCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            const AMxListItemLayout* block = BlockAt(r, c);
            // A block's text is written once, at its first cell, while the tabs of the other cells
            // keep the columns aligned. "A" over two columns followed by "B" gives A, tab, tab, B.
            // The last row ends in a line break too.
            if (block && block->GetRow() == r && block->GetCol() == c)
                text += block->GetText();
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void KIVLayoutStringGrid::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && action.Id() == CommandId::ExportList) {
        // Index 0 is the entry that Update adds. Other indexes copy nothing but still count as
        // handled.
        if (action.DynamicIndex() == 0)
            QGuiApplication::clipboard()->setText(CopyAsText());
        Handled = true;
    }
    // The owner is called even after the export was handled, and can tell so from Handled.
    if (TActionTarget* owner = m_owner.get())
        owner->Execute(action, Handled, ToChildren);
}

void KIVLayoutStringGrid::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && action.Id() == CommandId::ExportList) {
        action.AddDynamicItem(QStringLiteral("Clipboard..."), -1);
        action.SetEnabled(true);
        Handled = true;
    }
    if (TActionTarget* owner = m_owner.get())
        owner->Update(action, Handled, ToChildren);
}

void KIVLayoutStringGrid::GetActionIds(QList<int>& ids)
{
    if (TActionTarget* owner = m_owner.get())
        owner->GetActionIds(ids);
    // Placed in front of the owner's own commands.
    ids.prepend(CommandId::ExportPopup);
}

void KIVLayoutStringGrid::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTableView::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    // A wheel notch is 120, so a delta of 240 zooms by 2. Smaller turns, as from a touchpad, would
    // divide to 0 and are raised to one step in their direction.
    if (delta != 0)
        ZoomBy(delta > 0 ? std::max(1, delta / 120) : std::min(-1, delta / 120));
    event->accept();
}

void KIVLayoutStringGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The grid itself is the target, so that its Update and Execute see the commands before the
    // owner does.
    if (m_manager)
        Guarded([&] { m_manager->ShowPopup(event->globalPos(), this, false); });
    event->accept();
}
