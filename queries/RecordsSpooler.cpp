/*
 * Runs range operations and find-page operations as walks over a table's records, and computes the
 * layout of the printed table. The inherited walk calls BeginSpool, then SpoolRecord for the
 * records it visits, then EndSpool, and the classes here hang their work on those steps. Printing
 * collects the texts of one page of records and draws them once per band of columns. Deleting by
 * query notes positions during the walk and removes them at its end, while deleting a range does
 * everything at its first record. The free functions for keys, ranges, widths and bands keep no
 * state.
 */
#include "queries/RecordsSpooler.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "core/base/MessageService.h"
#include "core/drawing/Drawing.h"
#include "core/drawing/ExtentMapper.h"
#include "core/nodes/View.h"
#include "core/store/KIVBinaryDataSet.h"
#include "queries/RecordWrites.h"

int RecordAfterKey(int current, TRecordKey key, int count, int rows)
{
    int recNo = current;
    switch (key) {
    case TRecordKey::Up: recNo = current - 1; break;
    case TRecordKey::Down: recNo = current + 1; break;
    case TRecordKey::PageUp: recNo = current - rows; break;
    case TRecordKey::PageDown: recNo = current + rows; break;
    case TRecordKey::First: recNo = 1; break;
    case TRecordKey::Last: recNo = count; break;
    }
    // The upper limit is applied first and the lower one last, so an empty table (count 0) gives
    // 1. Page Up from record 3 with 10 rows gives -7 and ends at 1.
    return std::max(1, std::min(recNo, count));
}

QString RecordRangeCountText(int from, int to)
{
    // The subtraction is done in 64 bits, so the ends of the int range cannot overflow it. 5 to 5
    // counts as 1.
    return to < from ? QStringLiteral("error") : QString::number(qint64(to) - from + 1);
}

TRangeCheck CheckRecordRange(int from, int to, int count)
{
    // The inverted range is tested first, so 9 to 4 points at 'To' whatever the count is. In an
    // empty table 1 to 1 passes the first two tests and is refused by the last.
    if (to < from)
        return {2, QStringLiteral("'To' must be larger than or equal to 'from'!")};
    const QString outside = QStringLiteral("'From' and 'To' must lie between 1 and ") +
                            QString::number(count) + QLatin1Char('!');
    if (from < 1)
        return {1, outside};
    if (to > count)
        return {2, outside};
    return {};
}

// --- MxRecordsSpooler --------------------------------------------------------------

MxRecordsSpooler::MxRecordsSpooler(QObject* owner, IMxDBTable* table, int markMode)
    : MxTableSpooler(owner, table, true)
{
    KIVBinaryDataSet* dataset = Dataset();
    // Without an active data set there is no current record, and both ends start at 1.
    m_from = dataset && dataset->Active() ? dataset->RecNo() : 1;
    m_to = m_from;
    if (table)
        table->SetMarkMode(markMode);
}

MxRecordsSpooler::~MxRecordsSpooler()
{
    if (IMxDBTable* table = Table())
        table->SetMarkMode(0);
}

// --- MxDeleteSpooler ---------------------------------------------------------------

MxDeleteSpooler::MxDeleteSpooler(QObject* owner, IMxDBTable* table)
    : MxRecordsSpooler(owner, table, 1)
{
}

namespace {

// The rows the table's view shows; 0 when no view shows the table.
int ShownRows(IMxDBTable* table)
{
    auto* node = dynamic_cast<IVisibleNodeComponent*>(table);
    if (!node || !node->GetView() || !table->GetDataset())
        return 0;
    return table->GetDataset()->GetBufferCount();
}

}  // namespace

bool MxDeleteSpooler::Confirm()
{
    const int count = To() - From() + 1;
    // Records 10 to 14 count as 5: a view of 20 rows deletes them without asking, one of 4 rows
    // asks. ShownRows answers 0 without a view, so a range of even one record is asked for.
    if (count <= ShownRows(Table()))
        return true;
    return AskQuestion(MsgKind::Warning,
                       QString::number(count) +
                           QStringLiteral(" records will be permanently deleted. Continue?"),
                       MsgButtons::YesCancel) == MsgAnswer::Yes;
}

void MxDeleteSpooler::Spool(bool keepPosition)
{
    if (Confirm())
        MxRecordsSpooler::Spool(keepPosition);
}

bool MxDeleteSpooler::SpoolRecord()
{
    // To() still gives the real end of the range here, although GetLastRecord is narrowed to From
    // so that the walk stops after one record. For 10 to 14 the count passed is 5.
    if (KIVBinaryDataSet* dataset = Dataset())
        dataset->DirectDeleteRecords(qint64(To()) - From() + 1);
    return MxRecordsSpooler::SpoolRecord();
}

// --- MxPrintSpooler ----------------------------------------------------------------

QList<TPrintCell> PrintRowCells(const QList<int>& screenWidths, const TExtentMapper& mapper, int top,
                                int fontHeight, bool header)
{
    QList<int> widths;
    for (int width : screenWidths)
        widths.append(mapper.ToPrinterX(width));
    return PrintRowCellsOfWidths(widths, top, fontHeight, header);
}

QList<TPrintCell> PrintRowCellsOfWidths(const QList<int>& printerWidths, int top, int fontHeight, bool header)
{
    QList<TPrintCell> cells;
    // DrawRow passes the row height less 4, so this sum gives the row height back. The two must
    // change together, or the rows would overlap or leave gaps.
    const int height = fontHeight + 4;
    int left = kPrintOrigin;
    for (int i = 0; i < printerWidths.size(); ++i) {
        const int width = printerWidths.at(i);
        // The sides are bits that add up: a header cell has 14 and a record cell 12, and the first
        // column adds 1 to make 15 or 13.
        int sides = header ? 2 | 4 | 8 : 4 | 8;
        if (i == 0)
            sides |= 1;
        cells.append({QRect(left, top, width, height), sides});
        left += width;
    }
    return cells;
}

int PrintCellPadding(int fontHeight)
{
    // A font height of 40 gives 10; a height of 6 gives 1, which the least margin raises to 2.
    return std::max(kPrintCellMargin, fontHeight / 4);
}

QList<int> PrintColumnWidths(const QList<TPrintColumn>& columns, const TExtentMapper& mapper,
                             const std::function<int(const QString&)>& titleWidth, int pageWidth, int padding)
{
    QList<int> widths;
    for (const TPrintColumn& column : columns) {
        // The title is read whole: a column is never narrower than its
        // title inside its frame.
        const int title = titleWidth(column.Title) + 2 * padding + 2;
        widths.append(std::min(std::max(mapper.ToPrinterX(column.Width), title), std::max(1, pageWidth)));
    }
    return widths;
}

// Fills a band until the next column would pass the page width, then starts another. Widths 30,
// 50, 40, 60 on a page of 100 give columns 0 and 1 (80), then column 2 with the key (70), then
// column 3 with the key (90). A column too wide to stand beside the key gets its band without it,
// and one wider than the page still gets a band.
QList<TPrintBand> PrintColumnBands(const QList<int>& widths, int pageWidth)
{
    QList<TPrintBand> bands;
    int used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        if (bands.isEmpty() || used + widths.at(i) > pageWidth) {
            const bool withKey = !bands.isEmpty() && widths.at(0) + widths.at(i) <= pageWidth;
            bands.append({i, 0, withKey});
            used = withKey ? widths.at(0) : 0;
        }
        ++bands.last().Count;
        used += widths.at(i);
    }
    return bands;
}

MxPrintSpooler::MxPrintSpooler(QObject* owner, IMxDBTable* table, IRecordPrintJob& job,
                               QList<TPrintColumn> columns)
    : MxRecordsSpooler(owner, table, 1), m_job(job), m_columns(std::move(columns))
{
}

// Needs the fonts, the padding and the row height, so BeginSpool calls it last. With a bottom of
// 3200 and rows of 44, the 3000 units below the origin hold 68 rows, which leaves 67 records under
// the header.
void MxPrintSpooler::LayOutColumns()
{
    const int pageWidth = std::max(1, m_job.PageRight() - kPrintOrigin);
    const QFontMetrics metrics(m_titleFont, m_painter->device());
    m_widths = PrintColumnWidths(
        m_columns, m_job.Mapper(), [&metrics](const QString& title) { return metrics.horizontalAdvance(title); },
        pageWidth, m_padding);
    m_bands = PrintColumnBands(m_widths, pageWidth);
    // Without columns one empty band remains, so PrintPage still goes through its page steps.
    if (m_bands.isEmpty())
        m_bands.append({0, 0});
    // A page takes the header row and at least one record.
    m_rowsPerPage = std::max(1, (m_job.PageBottom() - kPrintOrigin) / std::max(1, m_rowHeight) - 1);
}

// Widths only grow, and they stay grown for the pages that follow, so a later page can be laid out
// wider than an earlier one but never narrower. The bands are worked out again only when a width
// changed.
void MxPrintSpooler::FitPageValues()
{
    const int pageWidth = std::max(1, m_job.PageRight() - kPrintOrigin);
    const QFontMetrics metrics(m_valueFont, m_painter->device());
    bool widened = false;
    for (const QStringList& row : std::as_const(m_rows)) {
        for (int column = 0; column < m_widths.size() && column < row.size(); ++column) {
            const int need = std::min(metrics.horizontalAdvance(row.at(column)) + 2 * m_padding + 2, pageWidth);
            if (need > m_widths.at(column)) {
                m_widths[column] = need;
                widened = true;
            }
        }
    }
    if (widened)
        m_bands = PrintColumnBands(m_widths, pageWidth);
}

void MxPrintSpooler::DrawRow(const TPrintBand& band, int top, const QStringList& texts, bool header)
{
    QList<int> columns;
    // The repeated key goes first, and the cells are made from this same list, so cell i belongs
    // to the column at position i.
    if (band.WithKey)
        columns.append(0);
    for (int column = band.First; column < band.First + band.Count; ++column)
        columns.append(column);
    QList<int> widths;
    for (int column : columns)
        widths.append(m_widths.at(column));
    const QList<TPrintCell> cells = PrintRowCellsOfWidths(widths, top, m_rowHeight - 4, header);
    m_painter->setFont(header ? m_titleFont : m_valueFont);
    const QFontMetrics metrics = m_painter->fontMetrics();
    for (int i = 0; i < cells.size(); ++i) {
        const int column = columns.at(i);
        const QRect& rect = cells.at(i).Rect;
        // Only the frame is drawn here, with an empty text. The text follows in a smaller
        // rectangle, which keeps it off the rules.
        DrawFramedText(*m_painter, rect, 0, cells.at(i).Sides, 0, QString());
        const QRect textRect = rect.adjusted(m_padding, kPrintCellMargin, -m_padding, -kPrintCellMargin);
        TextRectAligned(*m_painter, textRect,
                        FitCellText(metrics, texts.value(column), textRect.width(), false),
                        m_columns.at(column).Alignment);
    }
}

void MxPrintSpooler::PrintPage()
{
    QStringList titles;
    for (const TPrintColumn& column : m_columns)
        titles.append(column.Title);
    // Must come before the loop, since it can replace the bands the loop runs over.
    FitPageValues();
    for (const TPrintBand& band : m_bands) {
        // BeginJob has already opened the first page, so a new one is asked for only once
        // something was printed. Two bands on the first set of records take one NewPage call and
        // give a page count of 2.
        if (m_printedAny) {
            m_job.NewPage();
            ++m_pages;
        }
        m_printedAny = true;
        int top = kPrintOrigin;
        DrawRow(band, top, titles, true);
        for (const QStringList& row : std::as_const(m_rows)) {
            top += m_rowHeight;
            DrawRow(band, top, row, false);
        }
    }
    // The records have been printed for every band by now, and the next page starts filling from
    // empty.
    m_rows.clear();
}

void MxPrintSpooler::BeginSpool(bool keepPosition)
{
    MxRecordsSpooler::BeginSpool(keepPosition);
    // Assigned only when BeginJob returns. EndSpool tests this pointer and leaves the job alone
    // while it is null.
    m_painter = &m_job.BeginJob();
    m_pages = 1;
    m_printedAny = false;
    m_rows.clear();
    m_valueFont = m_painter->font();
    m_valueFont.setBold(false);
    m_titleFont = m_valueFont;
    m_titleFont.setBold(true);
    // Measured with the bold title font, and the height is then used for header and record rows
    // alike, so all rows are equally high.
    const int fontHeight = QFontMetrics(m_titleFont, m_painter->device()).height();
    m_padding = PrintCellPadding(fontHeight);
    m_rowHeight = fontHeight + 2 * kPrintCellMargin;
    // Rules of about half a point: seen on paper, not a hairline of one
    // printer dot.
    const int dpi = m_painter->device() ? m_painter->device()->logicalDpiY() : 96;
    // 600 dpi gives a rule of 4 dots; 96 dpi divides to 0 and is raised to 1.
    m_painter->setPen(QPen(Qt::black, std::max(1, dpi / 150)));
    LayOutColumns();
}

void MxPrintSpooler::EndSpool(bool keepPosition)
{
    MxRecordsSpooler::EndSpool(keepPosition);
    if (m_painter) {
        // The last page's records; a printout without records still
        // shows its header.
        if (!m_rows.isEmpty() || !m_printedAny)
            PrintPage();
        // Cleared before the job ends, so another EndSpool cannot end the same job twice.
        m_painter = nullptr;
        m_job.EndJob();
    }
}

bool MxPrintSpooler::SpoolRecord()
{
    IMxDBTable* table = Table();
    // A full page is printed only when a further record arrives. If the records end exactly at a
    // full page, EndSpool prints it and no page with a bare header follows.
    if (m_rows.size() >= m_rowsPerPage)
        PrintPage();
    QStringList texts;
    for (const TPrintColumn& column : m_columns)
        texts.append(FieldEditText(*table, column.FieldNo));
    m_rows.append(texts);
    return MxRecordsSpooler::SpoolRecord();
}

// --- FindAndDeleteSpooler ----------------------------------------------------------

FindAndDeleteSpooler::FindAndDeleteSpooler(QObject* owner, IMxDBTable* table)
    : MxTableWithQuerySpooler(owner, table, false)
{
}

// Starts each walk clean, so neither hits nor a failure of an earlier run carry over.
void FindAndDeleteSpooler::BeginSpool(bool keepPosition)
{
    m_hits.clear();
    m_failed = false;
    MxTableWithQuerySpooler::BeginSpool(keepPosition);
}

bool FindAndDeleteSpooler::SpoolRecord()
{
    bool result = false;
    try {
        result = MxTableWithQuerySpooler::SpoolRecord();
    } catch (...) {
        // Noted for EndSpool, which then removes nothing; the error itself goes on to the caller.
        m_failed = true;
        throw;
    }
    // The last hit equals the position only when the record just visited was selected. Nothing is
    // removed during the walk, so the noted positions stay valid until its end.
    if (Mode() == AllMode && LastHit() == Position())
        m_hits.append(Position());
    return result;
}

void FindAndDeleteSpooler::EndSpool(bool keepPosition)
{
    KIVBinaryDataSet* dataset = Dataset();
    // Removal needs a walk without error, at least one hit and a data set still in direct mode, so
    // it is done before the inherited EndSpool.
    if (!m_failed && !m_hits.isEmpty() && dataset && dataset->DirectMode()) {
        // The cursor moves with its record over the removed ones.
        DeleteRecordsAt(*dataset, m_hits);
        dataset->DirectGoto(dataset->DirectCursor());
    }
    m_hits.clear();
    MxTableWithQuerySpooler::EndSpool(keepPosition);
}

// --- FindAndReplaceSpooler ---------------------------------------------------------

FindAndReplaceSpooler::FindAndReplaceSpooler(QObject* owner, IMxDBTable* table)
    : MxTableWithQuerySpooler(owner, table, false)
{
}

bool FindAndReplaceSpooler::SpoolRecord()
{
    // The inherited step runs first because it is there that the query fills in its values; the
    // write after it stores them. If it throws, this record is not written back.
    const bool result = MxTableWithQuerySpooler::SpoolRecord();
    if (KIVBinaryDataSet* dataset = Dataset())
        WriteBackRecord(*dataset);
    return result;
}
