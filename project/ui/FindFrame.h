#pragma once

#include <memory>

#include <QWidget>

#include "core/nodes/VisibleNode.h"
#include "project/TableDialogs.h"

class MxDBTable;
class MxRecordsSpooler;
class MxTableWithQuerySpooler;
class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class TfrmQueryConnection;
class TfrmRecords;

// Told after every move of the find page (a page that embeds it follows
// the current record).
class IFindSink
{
public:
    virtual ~IFindSink() = default;
    virtual void RecordChanged() = 0;
};

// The find page: the records a query selects, found one after the other
// with First, Previous, Next and Last (Shift+Home, Shift+F3, F3,
// Shift+End) and counted with Count matches.  The query comes from the
// live query-connection page on top: choosing one connects it to the table
// at once.
//
// With an operation ("Delete" or "Replace") the page also has a From/To
// range (marked in the table) and the operation button, which runs the
// operation walker over that range (deleting the selected records, or
// writing the query's replacement values into them).  While a Replace page
// is open the query pages show their "Replace" column (flag 1 of the query
// manager's page flags).
class TfrmFind : public QWidget, public IFrame
{
    Q_OBJECT
public:
    // Walker: the walk that finds (for an operation, the operation's walker
    // too); it outlives the page.  Sink may be nullptr.
    TfrmFind(QWidget* parent, MxDBTable& table, TFindOperation operation, MxTableWithQuerySpooler& walker,
             IFindSink* sink = nullptr);
    ~TfrmFind() override;

    void Apply() override {}

    void btnCountMatchesClick();
    void btnOpClick();
    void aFirstExecute();
    void aPreviousExecute();
    void aNextExecute();
    void aLastExecute();

    TfrmQueryConnection* QueryPage() const { return m_queryPage; }
    TfrmRecords* RecordsPage() const { return m_recordsPage; }
    QPushButton* CountButton() const { return m_count; }
    QPushButton* OperationButton() const { return m_op; }
    QLabel* SummaryLabel() const { return m_summary; }
    // First, Previous, Next, Last.
    QAction* MoveAction(int index) const { return m_moves[index]; }
    QToolButton* MoveButton(int index) const { return m_moveButtons[index]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The buttons after a change of the query (the summary is cleared).
    void RefreshButtons(bool resetRange);
    void AfterMove();
    void AllInRangeToggled(bool checked);
    bool CurrentRecordSelected();
    void SetRange(int from, int to);

    MxDBTable& m_table;
    TFindOperation m_operation;
    MxTableWithQuerySpooler& m_walker;
    IFindSink* m_sink;
    QString m_operationName;
    std::unique_ptr<MxRecordsSpooler> m_records;
    TfrmQueryConnection* m_queryPage = nullptr;
    TfrmRecords* m_recordsPage = nullptr;
    QPushButton* m_count = nullptr;
    QPushButton* m_op = nullptr;
    QLabel* m_summary = nullptr;
    QAction* m_moves[4] = {};
    QToolButton* m_moveButtons[4] = {};
    bool m_replaceFlagSet = false;
    int m_savedPageFlags = 0;
};

// The find page in the property dialog with a single Close button:
// "Find <table> records" (help 5500), "Find and Delete <table> records"
// (5003) or "Find and Replace <table> records" (5500).
void ShowFindRecords(MxDBTable& table, TFindOperation operation);
