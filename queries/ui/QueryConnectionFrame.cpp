/*
 * Lets the user connect a query connection to one of the queries it may use, open that query's
 * properties, or insert a new one. Each list entry carries its query as item data, SelectedQuery
 * reads it back, and QuerySelected (on a live page) or Apply hands it to the connection. Insert
 * commands go through QueryManagerExTarget to the query manager, then come back to the page as a
 * refill and a selection of the last entry. The constructor borrows the manager's page flags and
 * default table, and the destructor puts them back.
 */
#include "queries/ui/QueryConnectionFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "core/nodes/ActionManager.h"
#include "core/base/Guard.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ImageList.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "queries/QueryConnection.h"

namespace {

constexpr int kConnectionPageKeepTableFlag = 2;

// Null when the connection has no node owner, so callers test the result before they look for an
// action.
IActionManager* ConnectionActionManager(const MxQueryConnection& connection)
{
    IVisibleNodeOwner* owner = connection.GetNodeOwner();
    return owner ? owner->GetActionManager() : nullptr;
}

}  // namespace

// --- QueryManagerExTarget ----------------------------------------------------

QueryManagerExTarget::QueryManagerExTarget(TfrmQueryConnection* frame)
    : TActionTargetBase(frame), m_frame(frame)
{
}

// Asked anew on each call and not stored. The cast gives null both for a missing manager and for
// one that is no action target; the callers then leave their arguments untouched or report no
// children.
TActionTarget* QueryManagerExTarget::ManagerTarget() const
{
    return dynamic_cast<TActionTarget*>(m_frame->Connection().GetQueryManager());
}

void QueryManagerExTarget::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (TActionTarget* manager = ManagerTarget())
        manager->Execute(action, Handled, ToChildren);
    // The refill has to come first: SelectLast goes by the number of entries, and a query just
    // made is not among them until the list is rebuilt.
    m_frame->FillList();
    m_frame->SelectLast();
}

void QueryManagerExTarget::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (TActionTarget* manager = ManagerTarget())
        manager->Update(action, Handled, ToChildren);
}

void QueryManagerExTarget::GetActionIds(QList<int>& ids)
{
    if (TActionTarget* manager = ManagerTarget())
        manager->GetActionIds(ids);
}

int QueryManagerExTarget::ChildCount()
{
    TActionTarget* manager = ManagerTarget();
    return manager ? manager->ChildCount() : 0;
}

TActionTarget* QueryManagerExTarget::Child(int index)
{
    TActionTarget* manager = ManagerTarget();
    return manager ? manager->Child(index) : nullptr;
}

// --- TfrmQueryConnection -----------------------------------------------------

TfrmQueryConnection::TfrmQueryConnection(QWidget* parent, bool live, MxQueryConnection& connection)
    : QWidget(parent), m_connection(connection), m_live(live)
{
    setObjectName(QStringLiteral("frmQueryConnection"));
    SetFrameHelpContext(this, 6000);
    setToolTip(QStringLiteral("Connect available query, modify query or create a new"));
    setMinimumSize(280, 24);
    m_target = new QueryManagerExTarget(this);
    if (IMxQueryManager* manager = Manager()) {
        // Held as a QObject so that the QPointer turns null if the manager is destroyed before the
        // page.
        m_managerObject = dynamic_cast<QObject*>(manager);
        m_savedPageFlags = manager->GetPageFlags();
        m_savedDefaultTable = dynamic_cast<QObject*>(manager->GetDefaultTable());
        // Adds the flag to those already set: saved flags of 4 become 6 while the page lives, and
        // the destructor writes 4 again.
        manager->SetPageFlags(m_savedPageFlags | kConnectionPageKeepTableFlag);
        if (auto* table = dynamic_cast<IMxDBTable*>(&connection))
            manager->SetDefaultTable(table);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_queries = new QComboBox(this);
    m_queries->setObjectName(QStringLiteral("cbQuery"));
    m_queries->setToolTip(QStringLiteral("Connect available query"));
    layout->addWidget(m_queries, 1);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("QueryToolbar"));
    m_propButton = new QToolButton(toolbar);
    m_propButton->setObjectName(QStringLiteral("PropButton"));
    m_propButton->setToolTip(QStringLiteral("Open connected query"));
    m_insertButton = new QToolButton(toolbar);
    m_insertButton->setObjectName(QStringLiteral("InsertQueryButton"));
    m_insertButton->setToolTip(QStringLiteral("Insert new query"));
    m_insertButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(m_propButton);
    toolbar->addWidget(m_insertButton);
    layout->addWidget(toolbar);

    IVisibleNodeOwner* owner = connection.GetNodeOwner();
    const TImageList* images = owner ? owner->GetImageList() : nullptr;
    IActionManager* actions = ConnectionActionManager(connection);
    if (images && actions) {
        if (MxDataAction* properties = actions->FindAction(CommandId::Properties))
            m_propButton->setIcon(images->Icon(properties->ImageIndex()));
        if (MxDataAction* newQuery = actions->FindAction(CommandId::NewQueryPopup))
            m_insertButton->setIcon(images->Icon(newQuery->ImageIndex()));
    }
    auto* menu = new QMenu(m_insertButton);
    m_insertButton->setMenu(menu);
    // Rebuilt each time the menu opens, so the index captured by an action is the position of its
    // entry in the list just fetched.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const QStringList entries = InsertEntries();
        for (int i = 0; i < entries.size(); ++i)
            menu->addAction(entries.at(i), this, [this, i] { Guarded([&] { RunInsertEntry(i); }); });
    });
    connect(m_propButton, &QToolButton::clicked, this, [this] { Guarded([this] { OpenSelectedQuery(); }); });
    connect(m_queries, &QComboBox::currentIndexChanged, this, [this] {
        Guarded([this] { QuerySelected(); });
        emit QueryChosen();
    });
    FillList();
}

TfrmQueryConnection::~TfrmQueryConnection()
{
    if (!m_managerObject)
        return;
    // Reached when the manager still exists. The saved default table may have been deleted
    // meanwhile; its QPointer is then null and null is what gets set.
    if (IMxQueryManager* manager = dynamic_cast<IMxQueryManager*>(m_managerObject.data())) {
        manager->SetPageFlags(m_savedPageFlags);
        manager->SetDefaultTable(m_savedDefaultTable ? dynamic_cast<IMxDBTable*>(m_savedDefaultTable.data())
                                                     : nullptr);
    }
}

IMxQueryManager* TfrmQueryConnection::Manager() const
{
    return m_connection.GetQueryManager();
}

// The old position wins over the connection's own query when it was above 0, and is cut to the new
// length: position 3 in a list that now has 3 entries becomes 2. On the first call the position is
// -1, so the connected query decides. Signals are blocked while the list is rebuilt, and
// QuerySelected runs once at the end instead.
void TfrmQueryConnection::FillList()
{
    const int selected = m_queries->currentIndex();
    const QSignalBlocker block(m_queries);
    m_queries->clear();
    m_queries->addItem(QStringLiteral("No query connected"));
    m_queries->setCurrentIndex(0);
    IMxQuery* current = m_connection.GetQuery();
    for (IMxQuery* query : ConnectableQueries(m_connection)) {
        m_queries->addItem(NodeCaptionOf(query), QVariant::fromValue(dynamic_cast<QObject*>(query)));
        if (query == current)
            m_queries->setCurrentIndex(m_queries->count() - 1);
    }
    if (selected > 0)
        m_queries->setCurrentIndex(std::min(selected, m_queries->count() - 1));
    QuerySelected();
}

IMxQuery* TfrmQueryConnection::SelectedQuery() const
{
    // Covers both an empty combo box (-1) and the first entry, which has no query as its data.
    if (m_queries->currentIndex() <= 0)
        return nullptr;
    return dynamic_cast<IMxQuery*>(m_queries->currentData().value<QObject*>());
}

void TfrmQueryConnection::SelectLast()
{
    {
        // The blocker's scope ends before the handler runs. Doing both steps by hand gives one
        // QuerySelected and one QueryChosen, even if the last entry was current already and Qt
        // would have sent no signal.
        const QSignalBlocker block(m_queries);
        m_queries->setCurrentIndex(m_queries->count() - 1);
    }
    QuerySelected();
    emit QueryChosen();
}

void TfrmQueryConnection::QuerySelected()
{
    m_propButton->setEnabled(m_queries->count() >= 2 && m_queries->currentIndex() > 0);
    if (m_live)
        m_connection.SetQuery(SelectedQuery());
}

void TfrmQueryConnection::Apply()
{
    m_connection.SetQuery(SelectedQuery());
}

void TfrmQueryConnection::OpenSelectedQuery()
{
    if (auto* node = dynamic_cast<AVisibleNodeComponentImpl*>(SelectedQuery())) {
        bool anyApplied = false;
        // The dialog call stands first because it fills anyApplied; changes applied before the
        // dialog was cancelled count as well.
        if (ShowNodeProperties(*node, anyApplied) || anyApplied)
            node->PropertiesChanged();
    }
    FillList();
}

QStringList TfrmQueryConnection::InsertEntries()
{
    QStringList entries;
    IActionManager* actions = ConnectionActionManager(m_connection);
    MxDataAction* list = actions ? actions->FindAction(CommandId::QueryList) : nullptr;
    if (!list)
        return entries;
    // Cleared so that items from an earlier update cannot be returned as current ones.
    list->DynamicItems().clear();
    bool handled = false;
    bool toChildren = true;
    m_target->Update(*list, handled, toChildren);
    if (!handled)
        return entries;
    for (const TDynamicItem& item : list->DynamicItems())
        entries << item.Caption;
    return entries;
}

void TfrmQueryConnection::RunInsertEntry(int index)
{
    IActionManager* actions = ConnectionActionManager(m_connection);
    MxDataAction* list = actions ? actions->FindAction(CommandId::QueryList) : nullptr;
    if (!list)
        return;
    // Called for its effect on the shared QueryList action, whose dynamic items it fills again;
    // the index set next refers to those items.
    InsertEntries();
    list->SetDynamicIndex(index);
    bool handled = false;
    bool toChildren = true;
    m_target->Execute(*list, handled, toChildren);
}

void InstallQueryConnectionPage()
{
    // The cast is unchecked, so this page key may be used for MxQueryConnection nodes only.
    RegisterNodeFrame(PageKey::QueryConnection, [](QWidget* parent, AVisibleNodeComponentImpl& node) {
        return new TfrmQueryConnection(parent, false, static_cast<MxQueryConnection&>(node));
    });
}
