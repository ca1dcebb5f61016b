#include "queries/RecordsSpooler.h"

#include <algorithm>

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
    return std::max(1, std::min(recNo, count));
}

QString RecordRangeCountText(int from, int to)
{
    return to < from ? QStringLiteral("error") : QString::number(qint64(to) - from + 1);
}

TRangeCheck CheckRecordRange(int from, int to, int count)
{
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
    if (KIVBinaryDataSet* dataset = Dataset())
        dataset->DirectDeleteRecords(qint64(To()) - From() + 1);
    return MxRecordsSpooler::SpoolRecord();
}

// --- MxPrintSpooler ----------------------------------------------------------------

QList<TPrintCell> PrintRowCells(const QList<int>& screenWidths, const TExtentMapper& mapper, int top,
                                int fontHeight, bool header)
{
    QList<TPrintCell> cells;
    const int height = fontHeight + 4;
    int left = kPrintOrigin;
    for (int i = 0; i < screenWidths.size(); ++i) {
        const int width = mapper.ToPrinterX(screenWidths.at(i));
        int sides = header ? 2 | 4 | 8 : 4 | 8;
        if (i == 0)
            sides |= 1;
        cells.append({QRect(left, top, width, height), sides});
        left += width;
    }
    return cells;
}

MxPrintSpooler::MxPrintSpooler(QObject* owner, IMxDBTable* table, IRecordPrintJob& job,
                               QList<TPrintColumn> columns)
    : MxRecordsSpooler(owner, table, 1), m_job(job), m_columns(std::move(columns))
{
}

QList<int> MxPrintSpooler::Widths() const
{
    QList<int> widths;
    for (const TPrintColumn& column : m_columns)
        widths.append(column.Width);
    return widths;
}

void MxPrintSpooler::DrawHeader()
{
    const QList<TPrintCell> cells =
        PrintRowCells(Widths(), m_job.Mapper(), m_top, m_painter->fontMetrics().height(), true);
    for (int i = 0; i < cells.size(); ++i)
        DrawFramedText(*m_painter, cells.at(i).Rect, 2, cells.at(i).Sides, m_columns.at(i).Alignment,
                       m_columns.at(i).Title);
    m_top += m_rowHeight;
}

void MxPrintSpooler::BeginSpool(bool keepPosition)
{
    MxRecordsSpooler::BeginSpool(keepPosition);
    m_painter = &m_job.BeginJob();
    m_pages = 1;
    m_rowHeight = m_painter->fontMetrics().height() + 4;
    m_top = kPrintOrigin;
    DrawHeader();
}

void MxPrintSpooler::EndSpool(bool keepPosition)
{
    MxRecordsSpooler::EndSpool(keepPosition);
    if (m_painter) {
        m_painter = nullptr;
        m_job.EndJob();
    }
}

bool MxPrintSpooler::SpoolRecord()
{
    IMxDBTable* table = Table();
    if (m_top + m_rowHeight > m_job.PageBottom() && m_top > kPrintOrigin + m_rowHeight) {
        m_job.NewPage();
        ++m_pages;
        m_top = kPrintOrigin;
        DrawHeader();
    }
    const QList<TPrintCell> cells =
        PrintRowCells(Widths(), m_job.Mapper(), m_top, m_rowHeight - 4, false);
    for (int i = 0; i < cells.size(); ++i)
        DrawFramedText(*m_painter, cells.at(i).Rect, 2, cells.at(i).Sides, m_columns.at(i).Alignment,
                       FieldEditText(*table, m_columns.at(i).FieldNo));
    m_top += m_rowHeight;
    return MxRecordsSpooler::SpoolRecord();
}

// --- FindAndDeleteSpooler ----------------------------------------------------------

FindAndDeleteSpooler::FindAndDeleteSpooler(QObject* owner, IMxDBTable* table)
    : MxTableWithQuerySpooler(owner, table, false)
{
}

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
        m_failed = true;
        throw;
    }
    if (Mode() == AllMode && LastHit() == Position())
        m_hits.append(Position());
    return result;
}

void FindAndDeleteSpooler::EndSpool(bool keepPosition)
{
    KIVBinaryDataSet* dataset = Dataset();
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
    const bool result = MxTableWithQuerySpooler::SpoolRecord();
    if (KIVBinaryDataSet* dataset = Dataset())
        WriteBackRecord(*dataset);
    return result;
}
