/*
 * Carries a project node through creation, reading and saving, commands, windows and orderly
 * destruction. Nodes hang together as QObject children, and a node finds its tree, action manager
 * and workspace by climbing that parent chain to the nearest node owner; without one, those steps
 * do nothing. Construct drives Create, which enters the tree and makes the view before it reads
 * the element. FreeNode marks the node as torn down before it runs Teardown, and the same mark
 * keeps the destructor from repeating the work.
 */
#include "core/nodes/VisibleNode.h"

#include <limits>

#include <QRect>
#include <QSet>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/DynamicCollection.h"
#include "core/base/HelpLauncher.h"
#include "core/base/MessageService.h"
#include "core/nodes/NodeWidgets.h"
#include "core/nodes/NodeWindows.h"
#include "core/nodes/View.h"

QObject* NodeObject(const IVisibleNodeComponent* node)
{
    return dynamic_cast<QObject*>(const_cast<IVisibleNodeComponent*>(node));
}

// m_object clears itself when the QObject dies, and get() then stops handing out the raw m_node. A
// node freed with FreeDeferred still counts as present until the event loop deletes it.
NodeRef::NodeRef(IVisibleNodeComponent* node) : m_object(NodeObject(node)), m_node(node) {}

// Forwarding owner -----------------------------------------------------------

TExtentMapper* TNodeOwnerForwarding::GetExtentMapper()
{
    IVisibleNodeOwner* target = ForwardTarget();
    return target ? target->GetExtentMapper() : nullptr;
}

void TNodeOwnerForwarding::GetWorkspaceOrigin(QWidget* control, QRect& rect)
{
    // Without a target, rect keeps the values the caller gave it.
    if (IVisibleNodeOwner* target = ForwardTarget())
        target->GetWorkspaceOrigin(control, rect);
}

IActionManager* TNodeOwnerForwarding::GetActionManager()
{
    IVisibleNodeOwner* target = ForwardTarget();
    return target ? target->GetActionManager() : nullptr;
}

const TImageList* TNodeOwnerForwarding::GetImageList()
{
    IVisibleNodeOwner* target = ForwardTarget();
    return target ? target->GetImageList() : nullptr;
}

void TNodeOwnerForwarding::NodeChanged(IVisibleNodeComponent* node)
{
    if (IVisibleNodeOwner* target = ForwardTarget())
        target->NodeChanged(node);
}

void TNodeOwnerForwarding::NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
{
    if (IVisibleNodeOwner* target = ForwardTarget())
        target->NodeRemoved(node, parent);
}

void TNodeOwnerForwarding::NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent,
                                     bool select)
{
    if (IVisibleNodeOwner* target = ForwardTarget())
        target->NodeAdded(node, parent, select);
}

ANodeWindowHost* TNodeOwnerForwarding::GetWindowHost()
{
    IVisibleNodeOwner* target = ForwardTarget();
    return target ? target->GetWindowHost() : nullptr;
}

// Creation and destruction ----------------------------------------------------

AVisibleNodeComponentImpl::AVisibleNodeComponentImpl() : TActionTargetBase(nullptr) {}

AVisibleNodeComponentImpl::~AVisibleNodeComponentImpl()
{
    if (m_tornDown)
        return;
    // Deleted without Free (its QObject owner died, or plain delete): the
    // derived parts are gone, so nobody is told; the QObject owner deletes
    // the child nodes and the view, each the same way.  A collection that is
    // still whole forgets the node.
    m_tornDown = true;
    // When the owner's own ~QObject is deleting this node, the owner no longer counts as a
    // collection: qobject_cast gives nullptr and Remove is skipped.
    if (AMxDynamicCollection* collection = OwnerCollection())
        collection->Remove(this);
}

void AVisibleNodeComponentImpl::Construct(AVisibleNodeComponentImpl* node,
                                          const TNodeParams& params)
{
    // A failure takes the same way out as Free, so whatever Create had already set up is undone.
    // Adding to the collection comes last, so a half-made node is not yet in its list.
    try {
        node->Create(params);
    } catch (...) {
        node->FreeNode(false);
        throw;
    }
    if (AMxDynamicCollection* collection = node->OwnerCollection())
        collection->Add(node);
}

void AVisibleNodeComponentImpl::Create(const TNodeParams& params)
{
    m_id = 0;
    m_helpContext = params.HelpContext;
    // The owner must be set this early: every search for a collection, node owner or workspace
    // starts from parent().
    setParent(params.Owner);
    Initialize(params.Node);
    // A new node gets its id and caption here; a read one from Open below.
    if (!params.Node) {
        // Id and caption have to be there before NodeAdded below, because the property dialog it
        // may open reads the node.
        m_id = FirstFreeId(1);
        SetCaption(params.Caption);
    }
    m_imageIndex = params.ImageIndex;
    m_iconResName = params.IconResName;
    m_xmlTag = params.XmlTag;
    m_creationFlag = params.CreationFlag;
    // Into the tree before the view exists: a new node under a collection
    // with SelectNew is selected and its Properties run at once.
    if (IVisibleNodeOwner* owner = GetNodeOwner(); owner && params.AddToTree) {
        const bool select = params.SelectNew && OwnerCollection() && !params.Node;
        auto* parentNode = dynamic_cast<IVisibleNodeComponent*>(params.Owner);
        owner->NodeAdded(this, parentNode, select);
    }
    // The view must exist before Open, which hands it the "View" element and may open a window for
    // it.
    m_view = CreateView();
    if (params.Node)
        Open(*params.Node);
    // The id, read or new, moves up to the first that no other node of its
    // id scopes has.
    m_id = FirstFreeId(m_id);
}

void AVisibleNodeComponentImpl::Free()
{
    FreeNode(false);
}

void AVisibleNodeComponentImpl::FreeDeferred()
{
    FreeNode(true);
}

void AVisibleNodeComponentImpl::FreeNode(bool deferred)
{
    // Makes a second Free from inside the teardown return at once. Both flags are set before
    // Teardown: FreeChildNode and ReleaseView read m_freeDeferred to choose how to delete, and the
    // destructor sees m_tornDown and does nothing more.
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_freeDeferred = deferred;
    Teardown();
    if (deferred)
        deleteLater();
    else
        delete this;
}

void AVisibleNodeComponentImpl::FreeChildNode(AVisibleNodeComponentImpl* child)
{
    if (child)
        child->FreeNode(m_freeDeferred);
}

void AVisibleNodeComponentImpl::FreeChildNodes()
{
    // Weakly: freeing one child may free another QObject of this node.
    QList<QPointer<AVisibleNodeComponentImpl>> nodes;
    for (QObject* child : children()) {
        if (auto* node = qobject_cast<AVisibleNodeComponentImpl*>(child))
            nodes.append(node);
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        // The pointer is null when freeing another child took this one along. A torn-down child is
        // only waiting for its deferred deletion and stays in children() until then.
        if (*it && !(*it)->IsTornDown())
            FreeChildNode(it->data());
    }
}

void AVisibleNodeComponentImpl::Teardown()
{
    // Children and the window reach the tree and workspace through this node's parent, so they go
    // while the node is still in place. Listeners are told last. The parent link stays: a deferred
    // node remains a QObject child of its owner until it is deleted.
    FreeChildNodes();
    ReleaseView();
    if (AMxDynamicCollection* collection = OwnerCollection())
        collection->Remove(this);
    if (IVisibleNodeOwner* owner = GetNodeOwner())
        owner->NodeRemoved(this, nullptr);
    TellListenersDestroyed();
}

void AVisibleNodeComponentImpl::ReleaseView()
{
    if (!m_view)
        return;
    // FindWindow looks the window up by m_view, so the window must be closed before the pointer is
    // cleared. With m_view cleared before SetWindow(nullptr), the node reports no view or window
    // while the controls come off.
    ShowWindow(false);
    TView* view = m_view;
    m_view = nullptr;
    view->SetWindow(nullptr);
    // Deferred: the view's widgets may be on the call stack of the command
    // that frees the node.
    if (m_freeDeferred)
        view->deleteLater();
    else
        delete view;
}

void FreeNode(AVisibleNodeComponentImpl* node)
{
    if (node)
        node->Free();
}

// Owners and scopes -----------------------------------------------------------

IVisibleNodeOwner* AVisibleNodeComponentImpl::GetNodeOwner() const
{
    QObject* owner = parent();
    if (!owner)
        return nullptr;
    // The owner itself is tried first, so a parent that is both node and node owner gets its
    // children's notices instead of being passed over. A parent that is only a node passes the
    // question on to its own GetNodeOwner.
    if (auto* nodeOwner = dynamic_cast<IVisibleNodeOwner*>(owner))
        return nodeOwner;
    if (auto* node = dynamic_cast<IVisibleNodeComponent*>(owner))
        return node->GetNodeOwner();
    return nullptr;
}

AMxDynamicCollection* AVisibleNodeComponentImpl::OwnerCollection() const
{
    return qobject_cast<AMxDynamicCollection*>(parent());
}

ANodeWindowHost* AVisibleNodeComponentImpl::WindowHost() const
{
    IVisibleNodeOwner* owner = GetNodeOwner();
    return owner ? owner->GetWindowHost() : nullptr;
}

int AVisibleNodeComponentImpl::GetIdScopeCount() const
{
    return OwnerCollection() ? 1 : 0;
}

AMxDynamicCollection* AVisibleNodeComponentImpl::GetIdScope(int index) const
{
    return index == 0 ? OwnerCollection() : nullptr;
}

int AVisibleNodeComponentImpl::FirstFreeId(int start) const
{
    // Gathers the ids of the other children in each scope, then takes the first gap: with 1, 2 and
    // 4 in use, start 1 gives 3 and start 4 gives 5. The node itself is left out, so a unique id
    // passed as start comes back unchanged.
    QSet<int> used;
    const int scopes = GetIdScopeCount();
    for (int s = 0; s < scopes; ++s) {
        const AMxDynamicCollection* scope = GetIdScope(s);
        if (!scope)
            continue;
        for (int i = 0; i < scope->GetCount(); ++i) {
            const AVisibleNodeComponentImpl* child = scope->GetItem(i);
            if (child != this)
                used.insert(child->GetId());
        }
    }
    // A file may hold ids up to the largest integer: above it nothing is
    // free, and the smallest free id from 1 is taken instead.
    for (qint64 id = start; id <= std::numeric_limits<int>::max(); ++id) {
        // The counter is 64 bits wide so that it can step past the largest int: with start
        // 2147483647 in use, 2147483648 ends the loop and the search from 1 follows.
        if (!used.contains(static_cast<int>(id)))
            return static_cast<int>(id);
    }
    for (int id = 1;; ++id) {
        if (!used.contains(id))
            return id;
    }
}

// Captions ---------------------------------------------------------------------

QString AVisibleNodeComponentImpl::GetDisplayCaption() const
{
    // Caption "Age" with detail "years" gives "Age (years)"; when one part is empty, the other
    // stands alone without brackets.
    const QString caption = GetCaption();
    const QString detail = GetDetail();
    if (detail.isEmpty())
        return caption;
    if (caption.isEmpty())
        return detail;
    return caption + QStringLiteral(" (") + detail + QLatin1Char(')');
}

void AVisibleNodeComponentImpl::SetCaption(const QString& text)
{
    m_caption = text;
    CaptionChanged();
}

void AVisibleNodeComponentImpl::CaptionChanged()
{
    if (IVisibleNodeOwner* owner = GetNodeOwner())
        owner->NodeChanged(this);
    if (INodeWindow* window = FindWindow())
        window->SetWindowCaption(GetDisplayCaption());
}

bool AVisibleNodeComponentImpl::IsCaptionValid(const QString& text) const
{
    // Blanks at the ends do not tell two captions apart: the tree shows
    // "Selection 1 " as "Selection 1".
    const QString caption = text.trimmed();
    if (caption.isEmpty())
        return false;
    if (const AMxDynamicCollection* collection = OwnerCollection())
        return collection->IsCaptionUnique(caption);
    return true;
}

// Pages ------------------------------------------------------------------------

QString AVisibleNodeComponentImpl::GetFrameCaption(int index) const
{
    if (index < 0 || index >= m_pages.size())
        return QString();
    return m_pages.at(index).Caption;
}

QWidget* AVisibleNodeComponentImpl::CreateFrame(QWidget* parent, int index)
{
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    return CreateRegisteredFrame(m_pages.at(index).Key, parent, *this);
}

// Windows ----------------------------------------------------------------------

INodeWindow* AVisibleNodeComponentImpl::FindWindow() const
{
    if (!m_view)
        return nullptr;
    // Looked up each time and not stored, so a closed window leaves no stale pointer in the node.
    ANodeWindowHost* host = WindowHost();
    return host ? host->FindNodeWindow(m_view) : nullptr;
}

void AVisibleNodeComponentImpl::ShowWindow(bool show)
{
    if (show) {
        // A window already open is left as it is, not raised; DoView is the call that brings it to
        // the front.
        if (!FindWindow())
            CreateWindow(nullptr);
    } else if (INodeWindow* window = FindWindow()) {
        window->CloseWindow();
    }
}

void AVisibleNodeComponentImpl::CreateWindow(const XmlElement* windowElement)
{
    // One window per view: a second one would take the view's controls.
    if (!m_view || FindWindow())
        return;
    if (ANodeWindowHost* host = WindowHost())
        host->CreateNodeWindow(*this, windowElement);
}

void AVisibleNodeComponentImpl::DoView(MxDataAction* action)
{
    Q_UNUSED(action);
    if (INodeWindow* window = FindWindow())
        window->BringToFront();
    else if (WindowHost())
        CreateWindow(nullptr);
}

// Clipboard --------------------------------------------------------------------

bool AVisibleNodeComponentImpl::CanDelete() const
{
    return OwnerCollection() != nullptr;
}

void AVisibleNodeComponentImpl::CopyToClipboard()
{
    if (AMxDynamicCollection* collection = OwnerCollection())
        collection->CopyToClipboard(this);
}

// Commands ---------------------------------------------------------------------

void AVisibleNodeComponentImpl::ExecuteCommand(int id)
{
    IVisibleNodeOwner* owner = GetNodeOwner();
    IActionManager* manager = owner ? owner->GetActionManager() : nullptr;
    MxDataAction* action = manager ? manager->FindAction(id) : nullptr;
    if (!action)
        return;
    bool handled = false;
    bool toChildren = false;
    Execute(*action, handled, toChildren);
}

void AVisibleNodeComponentImpl::BeforeProperties()
{
    // Climbs from node to node and stops at the first owner that is none, so an ancestor's
    // override also runs for a descendant, provided the overrides in between call the base.
    if (auto* owner = qobject_cast<AVisibleNodeComponentImpl*>(parent()))
        owner->BeforeProperties();
}

void AVisibleNodeComponentImpl::ExecuteProperties()
{
    bool anyApplied = false;
    const bool ok = ShowNodeProperties(*this, anyApplied);
    // Also after a refused OK: pages that applied changed the node.
    if (ok || anyApplied)
        PropertiesChanged();
}

void AVisibleNodeComponentImpl::ExecuteDelete()
{
    AMxDynamicCollection* collection = OwnerCollection();
    if (!CanDelete() || !collection)
        return;
    const int kind = collection->GetHelpContext();
    const QString how = kind == NodeHelp::Table || kind == NodeHelp::DataTable
                            ? QStringLiteral("permanently")
                            : QString();
    const QString text = QStringLiteral("'") + GetCaption() + QStringLiteral("' will be ") + how +
                         QStringLiteral(" deleted from ") + collection->GetCaption() +
                         QStringLiteral(".\r\nDo you want to continue?");
    if (AskQuestion(MsgKind::Warning, text, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // BeforeDelete runs while the node is still whole and in its collection and tree. Deletion is
    // deferred because the callers up the stack still return through this node and perhaps its
    // view.
    BeforeDelete();
    FreeDeferred();
}

void AVisibleNodeComponentImpl::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    // Handled is set before each command's work below, so a Copy or Cut that finds nothing to do
    // still counts as settled here.
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::Properties:
        Handled = true;
        ExecuteProperties();
        return;
    case CommandId::View:
        Handled = true;
        DoView(&action);
        return;
    case CommandId::Delete:
        Handled = true;
        ExecuteDelete();
        return;
    case CommandId::Copy:
        Handled = true;
        CopyToClipboard();
        return;
    case CommandId::Paste:
        Handled = true;
        PasteFromClipboard();
        return;
    case CommandId::Cut:
        Handled = true;
        // A node that cannot be copied is not cut: it would be lost.
        if (CanCopy() && OwnerCollection()) {
            CopyToClipboard();
            BeforeDelete();
            FreeDeferred();
        }
        return;
    case CommandId::HelpTopics:
        Handled = true;
        ShowHelpContext(HelpFileName(), GetHelpContext());
        return;
    default:
        TActionTargetBase::Execute(action, Handled, ToChildren);
    }
}

void AVisibleNodeComponentImpl::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    // The ids named here end at Handled = true below, enabled or not. The default branch returns
    // before that and leaves the verdict to the base.
    switch (action.Id()) {
    case CommandId::Properties:
        action.SetEnabled(GetFrameCount() > 0);
        break;
    case CommandId::View:
        action.SetEnabled(CanView());
        break;
    case CommandId::Delete:
        action.SetEnabled(CanDelete());
        break;
    case CommandId::Copy:
    case CommandId::Cut:
        action.SetEnabled(CanCopy());
        break;
    case CommandId::Paste:
        action.SetEnabled(CanPaste());
        break;
    case CommandId::HelpTopics:
        action.SetEnabled(true);
        break;
    default:
        TActionTargetBase::Update(action, Handled, ToChildren);
        return;
    }
    Handled = true;
}

void AVisibleNodeComponentImpl::GetActionIds(QList<int>& ids)
{
    // Prepending builds the front backwards: Delete goes in first and ends up last of the five,
    // View goes in last and leads. Cut and Copy both hang on CanCopy.
    if (CanDelete())
        ids.prepend(CommandId::Delete);
    if (CanCopy()) {
        ids.prepend(CommandId::Cut);
        ids.prepend(CommandId::Copy);
    }
    if (CanPaste())
        ids.prepend(CommandId::Paste);
    if (m_view)
        ids.prepend(CommandId::View);
    if (GetFrameCount() > 0)
        ids.append(CommandId::Properties);
}

// XML --------------------------------------------------------------------------

void AVisibleNodeComponentImpl::Open(const XmlElement& node)
{
    // A read node is put into the tree before its caption is known; the NodeChanged that follows
    // from SetCaption tells the tree of it.
    SetCaption(XmlReadAttrDef(node, QStringLiteral("Caption"), QString()));
    const QString idName = QStringLiteral("Id");
    // With siblings 1, 2 and 5, a node without an Id gets 3 here. One that says 5 keeps it for
    // now, and the last step of Create moves it to 6.
    SetId(node.hasAttribute(idName) ? XmlTextToInt32(node.attribute(idName)) : FirstFreeId(1));
    if (const XmlElement* comments = node.firstChild(QStringLiteral("Cms")))
        m_comments.Open(*comments);
    // The cast gives nullptr for a missing view or one that keeps no state in the file, and a
    // "View" element is then left unread. State is read before the window opens, so the window
    // starts with it.
    if (auto* viewData = dynamic_cast<IDataExchange*>(m_view)) {
        if (const XmlElement* view = node.firstChild(QStringLiteral("View")))
            viewData->Open(*view);
    }
    if (const XmlElement* window = node.firstChild(QStringLiteral("Window")); window && GetNodeOwner()) {
        ANodeWindowHost* host = WindowHost();
        // While the host is reading, the window goes into its queue instead of opening now.
        // Without a host the base CreateWindow runs and does nothing.
        if (host && host->IsReading())
            host->QueueWindow(*this, *window);
        else
            CreateWindow(window);
    }
}

void AVisibleNodeComponentImpl::Save(XmlElement& node)
{
    m_comments.Save(node.appendChild(QStringLiteral("Cms")));
    node.setAttribute(QStringLiteral("Caption"), m_caption);
    node.setIntAttribute(QStringLiteral("Id"), m_id);
    if (auto* viewData = dynamic_cast<IDataExchange*>(m_view))
        viewData->Save(node.appendChild(QStringLiteral("View")));
    // Only an open window leaves a "Window" element, and Open brings a window back only when it
    // finds one, so a node saved with its window closed returns without it.
    if (INodeWindow* window = FindWindow())
        window->Save(node.appendChild(QStringLiteral("Window")));
}
