/*
 * Edits a From/To record range of a table and, on Apply, runs a spooler over it; printing and
 * deleting both use the same page. Typing or scrolling changes an edit's text, and that text
 * change updates the count label, the table's marks and its current record. Apply validates the
 * two numbers, stores them in the spooler and runs it if asked. The page keeps only references to
 * the spooler and table, so the functions that open it must keep the spooler alive while it shows.
 */
#include "queries/ui/RecordsFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/drawing/ExtentMapper.h"
#include "core/nodes/View.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/ui/AppPrinter.h"
#include "core/ui/Printing.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "queries/RecordsSpooler.h"

namespace {

constexpr int kDeleteRecordsHelpContext = 5003;

const char* const kScrollHint = "You can use Up/Down arrow keys, <Ctrlr+End/Home> to scroll.";

// A text that is no integer counts 0.
int RecordNumberOf(const QString& text)
{
    // A number too large for an int also fails here and so counts as 0.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

// The edits receive their texts before the signals are connected, so building the page neither
// marks records nor moves the table; that starts with the first change. The table is held twice:
// by reference for calls and through a QPointer that turns null when the table object is
// destroyed, which several methods test before they use the reference.
TfrmRecords::TfrmRecords(QWidget* parent, MxRecordsSpooler& spooler, IMxDBTable& table, bool runOnApply,
                         bool keepPosition)
    : QWidget(parent),
      m_spooler(spooler),
      m_table(table),
      m_tableObject(dynamic_cast<QObject*>(&table)),
      m_runOnApply(runOnApply),
      m_keepPosition(keepPosition)
{
    setObjectName(QStringLiteral("frmRecords"));
    auto* layout = new QGridLayout(this);
    m_from = new QLineEdit(QString::number(spooler.From()), this);
    m_from->setObjectName(QStringLiteral("ebFrom"));
    m_to = new QLineEdit(QString::number(spooler.To()), this);
    m_to->setObjectName(QStringLiteral("ebTo"));
    auto* fromLabel = new QLabel(QStringLiteral("From:"), this);
    auto* toLabel = new QLabel(QStringLiteral("To:"), this);
    fromLabel->setBuddy(m_from);
    toLabel->setBuddy(m_to);
    m_count = new QLabel(RecordRangeCountText(spooler.From(), spooler.To()), this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_all = new QCheckBox(QStringLiteral("All i&n table"), this);
    m_all->setToolTip(QStringLiteral("Check to select all"));
    for (QLineEdit* edit : {m_from, m_to}) {
        edit->setToolTip(QString::fromLatin1(kScrollHint));
        FilterIntegerKey(edit);
        edit->installEventFilter(this);
    }
    layout->addWidget(fromLabel, 0, 0);
    layout->addWidget(m_from, 0, 1);
    layout->addWidget(toLabel, 1, 0);
    layout->addWidget(m_to, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("="), this), 1, 2);
    layout->addWidget(m_count, 1, 3);
    layout->addWidget(m_all, 2, 0, 1, 4);
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(3, 1);
    connect(m_from, &QLineEdit::textChanged, this, [this] { Guarded([this] { EditChanged(true); }); });
    connect(m_to, &QLineEdit::textChanged, this, [this] { Guarded([this] { EditChanged(false); }); });
    connect(m_all, &QCheckBox::toggled, this, [this](bool checked) { AllToggled(checked); });
}

TfrmRecords::~TfrmRecords()
{
    // The table may be destroyed while the page is open; its mark mode is then left alone.
    if (m_tableObject)
        m_table.SetMarkMode(0);
}

// Answers 0 when the table is gone or its dataset is missing or not active, so callers need no
// separate test.
int TfrmRecords::RecordCount() const
{
    KIVBinaryDataSet* dataset = m_tableObject ? m_table.GetDataset() : nullptr;
    return dataset && dataset->Active() ? static_cast<int>(dataset->RecordCount()) : 0;
}

void TfrmRecords::EditChanged(bool fromChanged)
{
    // An edit is briefly empty while a number is retyped; the marks and the position then stay as
    // they were.
    if (m_from->text().isEmpty() || m_to->text().isEmpty() || !m_tableObject)
        return;
    const int from = RecordNumberOf(m_from->text());
    const int to = RecordNumberOf(m_to->text());
    m_count->setText(RecordRangeCountText(from, to));
    // The count label already shows the new numbers, but a reversed range never reaches the
    // table's marks.
    if (to < from)
        return;
    m_table.SetMarkFirst(from);
    m_table.SetMarkLast(to);
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    const int count = RecordCount();
    // The table moves to the end that was edited, held within 1 and the record count: with 100
    // records, 250 goes to record 100 and 0 goes to record 1.
    const int target = fromChanged ? from : to;
    if (dataset && count > 0)
        dataset->SetRecNo(std::max(1, std::min(target, count)));
    if (auto* node = dynamic_cast<IVisibleNodeComponent*>(&m_table)) {
        if (TView* view = node->GetView())
            view->Refresh();
    }
}

// Each text that really changes runs EditChanged, which marks the table. Read-only edits also make
// eventFilter pass the scroll keys on, so the range stays put while the box is checked. In an
// empty table To becomes 0, and EditChanged stops at the reversed range 1 to 0. Unchecking unlocks
// the edits but keeps their numbers.
void TfrmRecords::AllToggled(bool checked)
{
    m_from->setReadOnly(checked);
    m_to->setReadOnly(checked);
    if (checked) {
        m_from->setText(QStringLiteral("1"));
        m_to->setText(QString::number(RecordCount()));
    }
}

bool TfrmRecords::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || event->type() != QEvent::KeyPress || edit->isReadOnly())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    std::optional<TRecordKey> move;
    switch (key->key()) {
    case Qt::Key_Up: move = TRecordKey::Up; break;
    case Qt::Key_Down: move = TRecordKey::Down; break;
    case Qt::Key_PageUp: move = TRecordKey::PageUp; break;
    case Qt::Key_PageDown: move = TRecordKey::PageDown; break;
    // Without Ctrl, Home and End stay with the line edit, where they move the text cursor.
    case Qt::Key_Home:
        if (control)
            move = TRecordKey::First;
        break;
    case Qt::Key_End:
        if (control)
            move = TRecordKey::Last;
        break;
    default: break;
    }
    if (!move)
        return QWidget::eventFilter(watched, event);
    KIVBinaryDataSet* dataset = m_tableObject ? m_table.GetDataset() : nullptr;
    // The dataset's buffer count is passed as the number of rows, or 1 when there is no dataset.
    const int rows = dataset ? dataset->GetBufferCount() : 1;
    const int recNo = RecordAfterKey(RecordNumberOf(edit->text()), *move, RecordCount(), rows);
    // This runs EditChanged at once, before the other end is adjusted. If From goes from 10 to 11
    // while To is 10, that first call sees 11 to 10 and marks nothing; setting To to 11 then runs
    // it again and marks 11 to 11.
    edit->setText(QString::number(recNo));
    // The other end follows when the range would turn over.
    if (edit == m_from && recNo > RecordNumberOf(m_to->text()))
        m_to->setText(m_from->text());
    else if (edit == m_to && recNo < RecordNumberOf(m_from->text()))
        m_from->setText(m_to->text());
    // The key is used up here and does not reach the line edit.
    return true;
}

void TfrmRecords::Apply()
{
    const int from = RecordNumberOf(m_from->text());
    const int to = RecordNumberOf(m_to->text());
    // Edit is 0 for a usable range, 1 when From is at fault and another value for To. The focus
    // goes to that edit and the exception leaves before the spooler is changed.
    const TRangeCheck check = CheckRecordRange(from, to, RecordCount());
    if (check.Edit != 0) {
        (check.Edit == 1 ? m_from : m_to)->setFocus();
        throw EControlError(check.Message);
    }
    m_spooler.SetFrom(from);
    m_spooler.SetTo(to);
    // Without RunOnApply the range is only stored, and running the spooler is left to its owner.
    if (!m_runOnApply)
        return;
    if (KIVBinaryDataSet* dataset = m_table.GetDataset())
        dataset->Prior();
    m_spooler.Spool(m_keepPosition);
}

// --- printing and deleting -------------------------------------------------------------

namespace {

// The print job on the application's printer.
class TPrinterJob : public IRecordPrintJob
{
public:
    TPrinterJob(QPrinter& printer, const QFont& font, TExtentMapper& mapper)
        : m_printer(printer), m_font(font), m_mapper(mapper)
    {
    }
    QPainter& BeginJob() override
    {
        if (!m_painter.begin(&m_printer))
            throw MxException(QStringLiteral("The print job could not be started."));
        QFont font = m_font;
        // The font is rebuilt for the printer, so that its point size is resolved at the printer's
        // resolution instead of the screen's.
        m_painter.setFont(QFont(font, &m_printer));
        return m_painter;
    }
    void NewPage() override
    {
        if (!m_printer.newPage())
            throw MxException(QStringLiteral("The printer could not start a new page."));
    }
    void EndJob() override { m_painter.end(); }
    int PageBottom() const override { return m_printer.height(); }
    int PageRight() const override { return m_printer.width(); }
    const TExtentMapper& Mapper() const override { return m_mapper; }

private:
    QPrinter& m_printer;
    QFont m_font;
    TExtentMapper& m_mapper;
    QPainter m_painter;
};

// Walks the header in visual order, so columns the user has moved print as they appear. Field
// numbers come from the logical index plus 1: if logical column 2 was dragged to the front, visual
// 0 yields field 3. Hidden sections and columns beyond the dataset's fields are left out.
QList<TPrintColumn> GridColumns(IMxDBTable& table, QTableView& grid)
{
    QList<TPrintColumn> columns;
    KIVBinaryDataSet* dataset = table.GetDataset();
    QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        TPrintColumn column;
        column.FieldNo = logical + 1;
        if (column.FieldNo > dataset->FieldCount())
            continue;
        column.Width = grid.columnWidth(logical);
        column.Alignment = IsNumericFieldType(dataset->FieldDef(column.FieldNo).DataType) ? 1 : 0;
        IMxDBColumn* own = table.GetColumnByFieldNo(column.FieldNo);
        // A field without a column of its own is titled with its field name.
        column.Title = own ? own->GetCaption() : dataset->FieldDef(column.FieldNo).Name;
        columns.append(column);
    }
    return columns;
}

}  // namespace

bool PrintTableRecords(TView* view, IMxDBTable& table, QWidget* grid)
{
    Q_UNUSED(view);
    auto* tableGrid = qobject_cast<QTableView*>(grid);
    // Cancelling the print dialog ends here, before a job or page exists.
    if (!tableGrid || !ExecutePrintDialog())
        return false;
    QPrinter& printer = ApplicationPrinter();
    TExtentMapper* mapper = CreateExtentMapper(nullptr, *tableGrid);
    // Mapper, job and spooler are locals that refer to one another and are used by the page, so
    // they must outlive the dialog. Declared in this order, they are destroyed in reverse, users
    // first.
    std::unique_ptr<TExtentMapper> ownMapper(mapper);
    TPrinterJob job(printer, tableGrid->font(), *mapper);
    MxPrintSpooler spooler(nullptr, &table, job, GridColumns(table, *tableGrid));
    return ShowProperties(nullptr, true, new TfrmRecords(nullptr, spooler, table, true, true),
                          QStringLiteral("Print ") + table.GetCaption() + QStringLiteral(" records"), true,
                          false);
}

void DeleteTableRecords(IMxDBTable& table)
{
    MxDeleteSpooler spooler(nullptr, &table);
    auto* page = new TfrmRecords(nullptr, spooler, table, true, true);
    SetFrameHelpContext(page, kDeleteRecordsHelpContext);
    ShowProperties(nullptr, true, page, QStringLiteral("Delete ") + table.GetCaption() + QStringLiteral(" records"),
                   true, false);
}
