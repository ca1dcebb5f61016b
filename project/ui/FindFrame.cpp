/*
 * Runs find, find and delete, and find and replace on a table through one page. The query page
 * chooses the query, the walker moves between matching records, and for delete and replace a
 * second page holds the range to work on. Each move ends in AfterMove, which narrows that range to
 * the record reached; "All in search range" widens it, and btnOpClick runs the walker over it. The
 * range lives in the edits and in the table's marks, and SetRange keeps the two together.
 * ShowFindRecords picks the walker and opens the dialog.
 */
#include "project/ui/FindFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/BusyCursor.h"
#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/base/StatusDisplay.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/ui/PropertyDialog.h"
#include "project/DBTable.h"
#include "project/DataEntryRules.h"
#include "queries/DataSpooler.h"
#include "queries/ExpressionNodes.h"
#include "queries/RecordsSpooler.h"
#include "queries/ui/QueryConnectionFrame.h"
#include "queries/ui/RecordsFrame.h"

namespace {

constexpr int kFindHelpContext = 5500;
constexpr int kFindAndDeleteHelpContext = 5003;
// Mark mode of the find page's range: the rows of the range are marked.
constexpr int kFindMarkMode = 2;
// The query pages show their "Replace" column.
constexpr int kReplacePageFlag = 1;

QString OperationName(TFindOperation operation)
{
    switch (operation) {
    case TFindOperation::Delete: return QStringLiteral("Delete");
    case TFindOperation::Replace: return QStringLiteral("Replace");
    // A plain find has no operation button and no range page, so its empty name is never shown.
    default: return QString();
    }
}

void ShowFindStatus(MxDBTable& table, const QString& text)
{
    if (IStatusDisplay* status = StatusDisplayOf(&table))
        status->SetStatusText(text);
}

}  // namespace

// The walker is kept by reference and used by every handler, so it must outlive the page. The sink
// may be null; AfterMove checks it.
TfrmFind::TfrmFind(QWidget* parent, MxDBTable& table, TFindOperation operation, MxTableWithQuerySpooler& walker,
                   IFindSink* sink)
    : QWidget(parent),
      m_table(table),
      m_operation(operation),
      m_walker(walker),
      m_sink(sink),
      m_operationName(OperationName(operation))
{
    setObjectName(QStringLiteral("frmFind"));
    // The Replace flag is set before the connection page sets its own, so
    // that each puts back what it found.
    IMxQueryManager* manager = table.GetQueryManager();
    if (operation == TFindOperation::Replace && manager) {
        m_savedPageFlags = manager->GetPageFlags();
        // Added with OR so that flags already set survive: 4 becomes 5, and the destructor writes
        // the saved 4 back. Without a query manager nothing is set and nothing is restored.
        manager->SetPageFlags(m_savedPageFlags | kReplacePageFlag);
        m_replaceFlagSet = true;
    }
    auto* layout = new QVBoxLayout(this);
    m_queryPage = new TfrmQueryConnection(this, true, table);
    m_queryPage->setObjectName(QStringLiteral("paQuery"));
    layout->addWidget(m_queryPage);

    auto* moves = new QHBoxLayout;
    m_count = new QPushButton(QStringLiteral("&Count matches"), this);
    m_count->setObjectName(QStringLiteral("btnCountMatches"));
    m_count->setAutoDefault(false);
    moves->addWidget(m_count);
    moves->addStretch();
    const char* names[] = {"aHome", "&Previous", "&Next", "aEnd"};
    const char* objects[] = {"btnFirst", "btnPrevious", "btnNext", "btnLast"};
    const QKeySequence keys[] = {QKeySequence(Qt::SHIFT | Qt::Key_Home), QKeySequence(Qt::SHIFT | Qt::Key_F3),
                                 QKeySequence(Qt::Key_F3), QKeySequence(Qt::SHIFT | Qt::Key_End)};
    const Qt::ArrowType arrows[] = {Qt::NoArrow, Qt::LeftArrow, Qt::RightArrow, Qt::NoArrow};
    // The four arrays run in parallel: 0 first, 1 previous, 2 next, 3 last. RefreshButtons, the
    // bar texts below and showEvent rely on this order.
    void (TfrmFind::*handlers[])() = {&TfrmFind::aFirstExecute, &TfrmFind::aPreviousExecute,
                                      &TfrmFind::aNextExecute, &TfrmFind::aLastExecute};
    for (int i = 0; i < 4; ++i) {
        auto* action = new QAction(QString::fromLatin1(names[i]), this);
        action->setShortcut(keys[i]);
        // The keys work while the focus is anywhere inside the page, not just on a button. This
        // needs the addAction call below, which ties the action to the page itself.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const auto handler = handlers[i];
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        addAction(action);
        m_moves[i] = action;
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(objects[i]));
        // The button follows its action's enabled state, so RefreshButtons switches the actions
        // only.
        button->setDefaultAction(action);
        button->setArrowType(arrows[i]);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        moves->addWidget(button);
        m_moveButtons[i] = button;
    }
    // First and Last draw as bars beside the arrows.
    m_moveButtons[0]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_moveButtons[3]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_moves[0]->setIconText(QStringLiteral("|<"));
    m_moves[3]->setIconText(QStringLiteral(">|"));
    layout->addLayout(moves);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblMatch"));
    m_summary->setMinimumHeight(m_summary->fontMetrics().height() * 3);
    layout->addWidget(m_summary);
    connect(m_count, &QPushButton::clicked, this, [this] { Guarded([&] { btnCountMatchesClick(); }); });

    if (operation != TFindOperation::None) {
        // Only delete and replace get the range page and the operation button. For a plain find
        // m_records, m_recordsPage and m_op stay null, which is why the other methods test them.
        m_records = std::make_unique<MxRecordsSpooler>(nullptr, &table, kFindMarkMode);
        m_recordsPage = new TfrmRecords(this, *m_records, table, false, true);
        m_recordsPage->setObjectName(QStringLiteral("paRecords"));
        m_recordsPage->setToolTip(QStringLiteral("Define range to ") + m_operationName);
        QCheckBox* all = m_recordsPage->AllInTable();
        all->setText(QStringLiteral("All in search range"));
        all->setToolTip(QStringLiteral("Select all matching records in search range"));
        connect(all, &QCheckBox::toggled, this, [this](bool checked) { Guarded([&] { AllInRangeToggled(checked); }); });
        auto* opRow = new QHBoxLayout;
        opRow->addWidget(m_recordsPage, 1);
        m_op = new QPushButton(QStringLiteral("&") + m_operationName, this);
        m_op->setObjectName(QStringLiteral("btnOp"));
        m_op->setToolTip(QStringLiteral("Press to ") + m_operationName);
        m_op->setAutoDefault(false);
        opRow->addWidget(m_op, 0, Qt::AlignTop);
        layout->addLayout(opRow);
        connect(m_op, &QPushButton::clicked, this, [this] { Guarded([&] { btnOpClick(); }); });
        SetRange(m_records->From(), m_records->To());
    }
    layout->addStretch();
    // Choosing a query connects it (the page's own handler runs first);
    // so does inserting a new one, which the page selects.
    connect(m_queryPage, &TfrmQueryConnection::QueryChosen, this, [this] { Guarded([&] { RefreshButtons(true); }); });
    RefreshButtons(true);
}

TfrmFind::~TfrmFind()
{
    // The connection page puts back its own flag first, then this page.
    delete m_queryPage;
    m_queryPage = nullptr;
    // The page works on *m_records, a member that is destroyed before QWidget's destructor would
    // delete the children. Deleting the page here keeps it from outliving its spooler.
    delete m_recordsPage;
    m_recordsPage = nullptr;
    if (m_replaceFlagSet) {
        if (IMxQueryManager* manager = m_table.GetQueryManager())
            manager->SetPageFlags(m_savedPageFlags);
    }
}

bool TfrmFind::CurrentRecordSelected()
{
    IMxQuery* query = m_walker.GetQuery();
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    // Without a query, or with a closed or empty dataset, there is no record to test.
    if (!query || !dataset || !dataset->Active() || dataset->IsEmpty())
        return false;
    try {
        return query->TestRecord(false, AllColumnsMask, m_walker.GetTestFlag());
    } catch (const std::exception&) {
        return false;  // a query that does not run selects nothing here
    }
}

void TfrmFind::RefreshButtons(bool resetRange)
{
    const bool hasQuery = m_walker.GetQuery() != nullptr;
    m_count->setEnabled(hasQuery);
    for (QAction* action : m_moves)
        action->setEnabled(hasQuery);
    if (m_op) {
        // With the whole search range chosen, having a query is enough. Otherwise the operation is
        // offered only when the query selects the current record.
        const bool inRange = m_recordsPage && m_recordsPage->AllInTable()->isChecked();
        m_op->setEnabled(inRange ? hasQuery : CurrentRecordSelected());
    }
    // The summary belongs to the query that was counted, which may have changed.
    m_summary->clear();
    // Unchecking calls AllInRangeToggled, which returns at once for false. That method itself
    // passes resetRange as false, or its own tick would be taken away again.
    if (resetRange && m_recordsPage && m_recordsPage->AllInTable()->isChecked())
        m_recordsPage->AllInTable()->setChecked(false);
}

void TfrmFind::SetRange(int from, int to)
{
    if (!m_recordsPage)
        return;
    // Both ends at once: the page marks the range when both are set.
    m_recordsPage->FromEdit()->blockSignals(true);
    m_recordsPage->FromEdit()->setText(QString::number(from));
    m_recordsPage->FromEdit()->blockSignals(false);
    m_recordsPage->ToEdit()->setText(QString::number(to));
    // The marks are set here too because setText signals only a real change: going from 5..9 to
    // 7..9 leaves the second edit's text as it was, and the first edit's signal is blocked.
    m_table.SetMarkFirst(from);
    m_table.SetMarkLast(to);
}

void TfrmFind::AfterMove()
{
    if (m_op)
        m_op->setEnabled(CurrentRecordSelected());
    if (m_sink)
        m_sink->RecordChanged();
    if (m_recordsPage) {
        // A move ends any "all" choice and narrows the range to the record reached: on record 12
        // it becomes 12..12, so the operation button then acts on that record alone.
        m_recordsPage->AllInTable()->setChecked(false);
        const int recNo = m_table.GetDataset()->RecNo();
        SetRange(recNo, recNo);
    }
}

void TfrmFind::aFirstExecute()
{
    m_walker.FindFirst();
    AfterMove();
}

void TfrmFind::aPreviousExecute()
{
    m_walker.FindPrior();
    AfterMove();
}

void TfrmFind::aNextExecute()
{
    m_walker.FindNext();
    AfterMove();
}

void TfrmFind::aLastExecute()
{
    m_walker.FindLast();
    AfterMove();
}

void TfrmFind::btnCountMatchesClick()
{
    // Counting comes first; the lowest and highest hit are read from the walker afterwards. With
    // no hits a message appears and the summary stays empty.
    const int hits = m_walker.CountHits();
    if (hits == 0) {
        m_summary->clear();
        ShowInformation(QStringLiteral("No match found!"));
        return;
    }
    const auto [first, last] = m_walker.SearchRange();
    m_summary->setText(MatchSummaryText(first, last, m_walker.LowestHit(), m_walker.HighestHit(), hits));
}

void TfrmFind::AllInRangeToggled(bool checked)
{
    // Only ticking the box does work. AfterMove and RefreshButtons untick it themselves and set
    // the range on their own.
    if (!checked || !m_recordsPage)
        return;
    // Off while the range is being set up; RefreshButtons at the end decides anew.
    m_op->setEnabled(false);
    BusyCursor busy;
    // Clears the status text in its destructor, so the text also goes when the walker raises an
    // exception.
    struct StatusCleared
    {
        MxDBTable& table;
        ~StatusCleared() { ShowFindStatus(table, QString()); }
    } status{m_table};
    ShowFindStatus(m_table, QStringLiteral("..browsing.."));
    const auto [first, last] = m_walker.SearchRange();
    SetRange(first, last);
    // Calls the walker directly, not aFirstExecute: AfterMove would untick the box and shrink the
    // range just set to one record.
    m_walker.FindFirst();
    RefreshButtons(false);
}

void TfrmFind::btnOpClick()
{
    if (!m_recordsPage)
        return;
    // The page checks the range (nothing runs for a wrong one) and hands it
    // to its spooler; the walker runs within the marks.
    m_recordsPage->Apply();
    // The marks are set again from the checked range in the spooler, since this is what limits the
    // run below.
    m_table.SetMarkMode(kFindMarkMode);
    m_table.SetMarkFirst(m_records->From());
    m_table.SetMarkLast(m_records->To());
    m_walker.SpoolInMode(MxTableWithQuerySpooler::AllMode);
    KIVBinaryDataSet* dataset = m_table.GetDataset();
    // Counted after the run, because a delete may have shortened the table. With To at 50 and 40
    // records left the position becomes 40; with 60 left it is 50. An empty table gets no position
    // at all.
    const int count = static_cast<int>(dataset->RecordCount());
    if (count > 0)
        dataset->SetRecNo(std::min(m_records->To(), count));
    // Continues from the end of the treated range, so the user is taken on to the next match and
    // the range follows it.
    m_walker.FindNext();
    AfterMove();
}

void TfrmFind::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Lets Enter or Space step on straight away. Without a query the button is disabled and cannot
    // take the focus.
    if (m_moves[2]->isEnabled())
        m_moveButtons[2]->setFocus();
}

void ShowFindRecords(MxDBTable& table, TFindOperation operation)
{
    // Holds the walker made for delete or replace until this function returns. The page keeps a
    // reference to it, so the page must be finished by then.
    std::unique_ptr<MxTableWithQuerySpooler> own;
    // A plain find borrows the table's own spooler, which may be null; in that case no dialog
    // opens.
    MxTableWithQuerySpooler* walker = table.Spooler();
    QString caption = QStringLiteral("Find ");
    int help = kFindHelpContext;
    switch (operation) {
    case TFindOperation::Delete:
        own = std::make_unique<FindAndDeleteSpooler>(nullptr, &table);
        caption += QStringLiteral("and Delete ");
        help = kFindAndDeleteHelpContext;
        break;
    case TFindOperation::Replace:
        own = std::make_unique<FindAndReplaceSpooler>(nullptr, &table);
        caption += QStringLiteral("and Replace ");
        break;
    default: break;
    }
    if (own)
        walker = own.get();
    if (!walker)
        return;
    auto* page = new TfrmFind(nullptr, table, operation, *walker);
    SetFrameHelpContext(page, help);
    // The caption is put together from parts: deleting in a table called "Catch" gives "Find and
    // Delete Catch records".
    ShowProperties(&table, false, page, caption + table.GetCaption() + QStringLiteral(" records"), false, true);
}
