#pragma once

#include <QPointer>
#include <QWidget>

#include "core/nodes/ActionTarget.h"
#include "core/nodes/VisibleNode.h"

class IMxQuery;
class IMxQueryManager;
class MxQueryConnection;
class QComboBox;
class QToolButton;
class TfrmQueryConnection;

// The query manager as the page's command target: every operation goes to
// the manager; after a command the page refills its list and selects the
// last query (the one just made).
class QueryManagerExTarget : public TActionTargetBase
{
    Q_OBJECT
public:
    explicit QueryManagerExTarget(TfrmQueryConnection* frame);

    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    int ChildCount() override;
    TActionTarget* Child(int index) override;

private:
    TActionTarget* ManagerTarget() const;
    TfrmQueryConnection* m_frame;
};

// The "Query" page of a query connection: a list of the queries it may
// connect ("No query connected" first), a button that opens the chosen
// query's properties and one that inserts a new query.  A live page
// connects at once; otherwise Apply connects.  While the page lives the
// query manager's page flags have flag 2 (new query pages keep their table)
// and, for a table, the table is the manager's default table.
class TfrmQueryConnection : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmQueryConnection(QWidget* parent, bool live, MxQueryConnection& connection);
    ~TfrmQueryConnection() override;

    void Apply() override;
    // Refills the list, keeping the selected position where possible.
    void FillList();
    // Selects the last entry, runs the selection handler and tells
    // QueryChosen.
    void SelectLast();
    // The selected query (nullptr for "No query connected").
    IMxQuery* SelectedQuery() const;
    // The properties of the selected query, then the list again.
    void OpenSelectedQuery();
    // The insert menu's entries (QueryList through the manager) and
    // running entry i.
    QStringList InsertEntries();
    void RunInsertEntry(int index);

    MxQueryConnection& Connection() const { return m_connection; }
    QComboBox* QueryList() const { return m_queries; }
    QToolButton* PropButton() const { return m_propButton; }
    QToolButton* InsertQueryButton() const { return m_insertButton; }

signals:
    // The user chose a query in the list, or a new one was inserted and
    // selected (a live page has connected it already).
    void QueryChosen();

private:
    void QuerySelected();
    IMxQueryManager* Manager() const;

    MxQueryConnection& m_connection;
    bool m_live;
    QPointer<QObject> m_managerObject;
    int m_savedPageFlags = 0;
    QPointer<QObject> m_savedDefaultTable;
    QueryManagerExTarget* m_target;
    QComboBox* m_queries;
    QToolButton* m_propButton;
    QToolButton* m_insertButton;
};

// Registers the page "QueryConnection" (a page that is not live).
void InstallQueryConnectionPage();
