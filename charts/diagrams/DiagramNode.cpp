/*
 * Implements a diagram node that groups charts and other diagrams, holding its members as ids
 * instead of pointers. Resolve looks an id up in the id scopes at the moment of use, so a link may
 * stay unresolved and callers must accept null. Adding goes through CanLink, which refuses
 * duplicates and cycles, while the walks through nested diagrams carry a Path so that a cycle read
 * from a file still ends. Changes made by commands tell the node owner first and then run
 * PropertiesChanged, which refreshes the views. Open and Save use the same short attribute names,
 * so the two must be changed together.
 */
#include "charts/diagrams/DiagramNode.h"

#include <cmath>

#include "charts/base/DiagramTargetView.h"
#include "charts/base/GraphLayout.h"
#include "core/base/MessageService.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/DynamicCollection.h"
#include "core/nodes/View.h"
#include "core/numerics/Round.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/base/ProcessHooks.h"

namespace {

// Handed to the fixed-point writer in Save for the margins and the legend position, so it sets how
// finely these fractions are kept in the file.
constexpr int kDiagramFractionDecimals = 4;
const QString kDiagramKeepQuestion =
    QStringLiteral("This is a temporary ad-hoc diagram.\r\nDo you want to keep the diagram?");

// A cross-cast between two interfaces of the same object: null for a null target and for a target
// that is not a visible node.
IVisibleNodeComponent* MemberNode(IDiagramTarget* target)
{
    return dynamic_cast<IVisibleNodeComponent*>(target);
}

// Gives 0 for a null target or one that is not a node, so callers can ask for the id before they
// test the pointer.
int MemberId(const IDiagramTarget* target)
{
    auto* node = dynamic_cast<const IVisibleNodeComponent*>(target);
    return node ? node->GetId() : 0;
}

// The slot is created on first use, so setting a factory does not depend on the order in which
// static objects of other files are built. It is returned by reference because SetViewFactory
// assigns into it.
MxDiagram::ViewFactory& DiagramViewFactory()
{
    static ProcessHook<MxDiagram::ViewFactory> factory;
    return *factory;
}

}  // namespace

void MxDiagram::SetViewFactory(ViewFactory factory)
{
    DiagramViewFactory() = std::move(factory);
}

// Gives null as long as no factory has been set, so the caller must be ready for a diagram without
// a view.
TView* MxDiagram::CreateView()
{
    return DiagramViewFactory() ? DiagramViewFactory()(*this) : nullptr;
}

// A caption that was passed in is kept unchanged, even if another node has it already. Only an
// empty one is replaced, and only when the owner is a collection that can make it unique; with
// another owner it stays empty.
QString MxDiagram::NewDiagramCaption(QObject* owner, const QString& caption)
{
    if (!caption.isEmpty())
        return caption;
    if (auto* collection = dynamic_cast<AMxDynamicCollection*>(owner))
        return collection->MakeUniqueCaption(QStringLiteral("Diagram"));
    return caption;
}

// Aims at a roughly square grid. Two members are rounded up, from 1.41 to 2 columns, where plain
// rounding would stack them in one. Above that the root is rounded to the nearest: 3 members give
// 1.73 and so 2 columns, 6 give 2.45 and 2, 7 give 2.65 and 3. The root of a whole number never
// ends in exactly .5, so the rule for ties does not matter.
int MxDiagram::DefaultColumns(int members)
{
    if (members <= 0)
        return 1;
    const double root = std::sqrt(static_cast<double>(members));
    if (members <= 2)
        return static_cast<int>(std::ceil(root));
    return static_cast<int>(Round(root));
}

// The persistent argument counts only for a new diagram; one that is not new is kept whatever the
// caller passes.
MxDiagram::MxDiagram(bool isNew, bool persistent) : m_isNew(isNew), m_persistent(isNew ? persistent : true)
{
    AddPages({{QStringLiteral("Diagram layout"), PageKey::ChartObjectLayout}, {QStringLiteral("Diagram"), PageKey::Diagram}});
}

MxDiagram::~MxDiagram() = default;

void MxDiagram::Create(const TNodeParams& params)
{
    AVisibleNodeComponentImpl::Create(params);
    // The defaults are the subclass's, so they are asked of the whole object
    // here; a diagram read from a file keeps what it read.
    if (m_isNew) {
        // The use-default flags must be set before the show flags below: GetTitle and the subtitle
        // getters copy the default only when their flag is on, so in the other order a default
        // text would not switch its title on.
        m_useDefaultTitle = !GetDefaultTitle().isEmpty();
        m_useDefaultSubtitle1 = !GetDefaultSubtitle1().isEmpty();
        m_useDefaultSubtitle2 = !GetDefaultSubtitle2().isEmpty();
        m_showTitle = !GetTitle().isEmpty();
        m_showSubtitle1 = !GetSubtitle1().isEmpty();
        m_showSubtitle2 = !GetSubtitle2().isEmpty();
    }
}

void MxDiagram::Initialize(const XmlElement* node)
{
    AVisibleNodeComponentImpl::Initialize(node);
    m_layout = MxGraphLayout::Create(this, GetParentLayout(), GetAreaElement(), GraphLayoutElements::kDiagram);
}

void MxDiagram::Teardown()
{
    // Unlinking comes before the layout is released. GetLayout hands out a raw pointer to it, also
    // through the GetLayoutSubObject of a diagram that holds this one, and that pointer is dead
    // after the reset.
    RemoveFromAllDiagrams(this, this);
    m_layout.reset();
    AVisibleNodeComponentImpl::Teardown();
}

// --- texts -----------------------------------------------------------------------

QString MxDiagram::GetTitle()
{
    // Reading the title overwrites the stored text while the default is in use. When the flag is
    // later turned off, the last default read stays as the diagram's own title. The subtitles and
    // legend lines work the same way, which is why these getters are not const.
    if (m_useDefaultTitle)
        m_title = GetDefaultTitle();
    return m_title;
}

QString MxDiagram::GetSubtitle1()
{
    if (m_useDefaultSubtitle1)
        m_subtitle1 = GetDefaultSubtitle1();
    return m_subtitle1;
}

QString MxDiagram::GetSubtitle2()
{
    if (m_useDefaultSubtitle2)
        m_subtitle2 = GetDefaultSubtitle2();
    return m_subtitle2;
}

QStringList MxDiagram::GetLegendLines()
{
    if (m_useDefaultLegend)
        m_legendLines = GetDefaultLegendLines();
    return m_legendLines;
}

void MxDiagram::SetDefaultTitle(const QString& text)
{
    m_defaultTitle = text;
    // A non-empty default switches its own use on, replacing a title typed before at the next
    // GetTitle. An empty default leaves the flag as it was. The two subtitle setters follow the
    // same rule.
    if (!text.isEmpty())
        m_useDefaultTitle = true;
}

void MxDiagram::SetDefaultSubtitle1(const QString& text)
{
    m_defaultSubtitle1 = text;
    if (!text.isEmpty())
        m_useDefaultSubtitle1 = true;
}

void MxDiagram::SetDefaultSubtitle2(const QString& text)
{
    m_defaultSubtitle2 = text;
    if (!text.isEmpty())
        m_useDefaultSubtitle2 = true;
}

// --- links -----------------------------------------------------------------------

IDiagramTarget* MxDiagram::Resolve(int id) const
{
    // The break leaves only the inner loop, so the search goes on through the remaining scopes:
    // within one scope the first member with the id counts, across scopes the last one does. A
    // matching member that is not a diagram target gives null.
    IDiagramTarget* found = nullptr;
    const int scopes = GetIdScopeCount();
    for (int s = 0; s < scopes; ++s) {
        const AMxDynamicCollection* scope = GetIdScope(s);
        if (!scope)
            continue;
        for (int i = 0; i < scope->GetCount(); ++i) {
            AVisibleNodeComponentImpl* member = scope->GetItem(i);
            if (member->GetId() == id) {
                found = dynamic_cast<IDiagramTarget*>(member);
                break;
            }
        }
    }
    return found;
}

IDiagramTarget* MxDiagram::GetLink(int index) const
{
    return index >= 0 && index < m_links.size() ? Resolve(m_links.at(index)) : nullptr;
}

// The number in each pair is the position in m_links, not in the returned list. With links 5, 9, 7
// and no member for 9, the result holds positions 0 and 2. The remove menu needs this to name the
// right link.
QList<std::pair<int, IDiagramTarget*>> MxDiagram::ResolvedMembers() const
{
    QList<std::pair<int, IDiagramTarget*>> members;
    for (int i = 0; i < m_links.size(); ++i)
        if (IDiagramTarget* member = Resolve(m_links.at(i)))
            members.append({i, member});
    return members;
}

bool MxDiagram::HasLinkTo(const IDiagramTarget* target) const
{
    Path path;
    return HasLinkTo(target, path);
}

// Searches depth first through nested diagrams and compares by address. The diagram is taken off
// the path on the way back, so the path holds only the current branch, and a sub-diagram shared by
// two branches is searched in both. On a hit the path is left as it is, since the whole search
// ends there.
bool MxDiagram::HasLinkTo(const IDiagramTarget* target, Path& path) const
{
    // The path guards against cycles a file or a paste may hold.
    if (path.contains(this))
        return false;
    path.insert(this);
    for (const auto& [index, member] : ResolvedMembers()) {
        if (member == target)
            return true;
        if (auto* diagram = dynamic_cast<const MxDiagram*>(member); diagram && diagram->HasLinkTo(target, path))
            return true;
    }
    path.remove(this);
    return false;
}

// True when the given diagram already reaches this one through its own links, so that taking it as
// a member here would close a cycle. If A holds B and B holds C, then C.LinksTo(A) is true and C
// cannot take A.
bool MxDiagram::LinksTo(const MxDiagram* diagram) const
{
    Path path;
    return diagram && diagram->Contains(this, path);
}

bool MxDiagram::Contains(const MxDiagram* diagram, Path& path) const
{
    return HasLinkTo(diagram, path);
}

bool MxDiagram::CanLink(IDiagramTarget* target) const
{
    // The null test comes first because a null target has the id 0, which could also stand in the
    // list.
    if (!target || target == this || m_links.contains(MemberId(target)))
        return false;
    auto* diagram = dynamic_cast<MxDiagram*>(target);
    return !diagram || !LinksTo(diagram);
}

void MxDiagram::AddLink(IDiagramTarget* target, bool silent)
{
    // A target that cannot be linked is dropped without a message. The silent form still calls
    // LinksChanged and leaves out only the notice to the owner and the refresh.
    if (!CanLink(target))
        return;
    m_links.append(MemberId(target));
    LinksChanged();
    if (!silent) {
        NotifyLinkAdded(target, this);
        PropertiesChanged();
    }
}

void MxDiagram::RemoveLink(IDiagramTarget* target, bool silent)
{
    // The lookup may run on a null target, as its id is then 0. The test below still needs the
    // null check, because a file entry without an id puts a 0 in the list.
    const int index = m_links.indexOf(MemberId(target));
    if (!target || index < 0)
        return;
    DeleteLink(index);
    if (!silent) {
        if (IVisibleNodeOwner* owner = GetNodeOwner(); owner && MemberNode(target))
            owner->NodeRemoved(MemberNode(target), this);
        PropertiesChanged();
    }
}

void MxDiagram::RemoveUnresolvedLinks()
{
    // Runs from the end because DeleteLink moves the later links down by one; counting upwards
    // would skip the link after each deleted one.
    for (int i = static_cast<int>(m_links.size()) - 1; i >= 0; --i)
        if (!GetLink(i))
            DeleteLink(i);
}

void MxDiagram::DeleteLink(int index)
{
    if (index < 0 || index >= m_links.size())
        return;
    m_links.removeAt(index);
    LinksChanged();
}

// Repairs links that bypassed CanLink. If A and B hold each other, the diagram called first loses
// its link; the second then finds the cycle gone and keeps its own, so the result depends on the
// order of the calls.
void MxDiagram::DropCyclicLinks()
{
    for (int i = static_cast<int>(m_links.size()) - 1; i >= 0; --i) {
        IDiagramTarget* member = GetLink(i);
        auto* diagram = dynamic_cast<MxDiagram*>(member);
        if (member == this || (diagram && LinksTo(diagram)))
            DeleteLink(i);
    }
}

void MxDiagram::NotifyLinkAdded(IDiagramTarget* member, IVisibleNodeComponent* parent)
{
    // This diagram starts on the path, so a cycle that leads back to it is not walked a second
    // time.
    Path path{this};
    NotifyLinkAdded(member, parent, path);
}

void MxDiagram::NotifyLinkAdded(IDiagramTarget* member, IVisibleNodeComponent* parent, Path& path)
{
    IVisibleNodeOwner* owner = GetNodeOwner();
    IVisibleNodeComponent* node = MemberNode(member);
    if (!owner || !node)
        return;
    // The parent is announced before its members, so the owner knows a diagram by the time
    // something is added below it. A diagram already on the path is still announced here, but its
    // members are not. All notices go to the owner of the diagram that started the walk.
    owner->NodeAdded(node, parent, false);
    auto* diagram = dynamic_cast<MxDiagram*>(member);
    if (!diagram || path.contains(diagram))
        return;
    path.insert(diagram);
    for (const auto& [index, sub] : diagram->ResolvedMembers())
        NotifyLinkAdded(sub, diagram, path);
    path.remove(diagram);
}

void MxDiagram::Refresh()
{
    if (!m_persistent && !m_askedToKeep) {
        // Set before the question opens, so a Refresh that arrives while it is on screen does not
        // ask again. After a No the diagram stays temporary and the flag keeps the question from
        // returning.
        m_askedToKeep = true;
        if (AskQuestion(MsgKind::Confirmation, kDiagramKeepQuestion, MsgButtons::YesNo) == MsgAnswer::Yes)
            SetPersistent(true);
    }
    if (IMxDiagramTargetView* view = DiagramTargetViewOf(this))
        view->UpdatePaneOptions();
}

// --- IDiagramTarget -------------------------------------------------------------

void MxDiagram::SetPersistent(bool value)
{
    Path path;
    SetPersistent(value, path);
}

// Entries are not removed from this path, unlike in HasLinkTo, so a diagram reached by several
// routes is handled once.
void MxDiagram::SetPersistent(bool value, Path& path)
{
    if (path.contains(this))
        return;
    path.insert(this);
    m_persistent = value;
    if (IVisibleNodeOwner* owner = GetNodeOwner())
        owner->NodeChanged(this);
    // Only keeping is passed down, so that a kept diagram does not hold temporary members. Making
    // a diagram temporary leaves its members alone, as other diagrams may hold them too.
    if (!value)
        return;
    for (const auto& [index, member] : ResolvedMembers()) {
        if (auto* diagram = dynamic_cast<MxDiagram*>(member))
            diagram->SetPersistent(true, path);
        else
            member->SetPersistent(true);
    }
}

IDiagramParent* MxDiagram::GetDiagramParent() const
{
    return dynamic_cast<IDiagramParent*>(parent());
}

// --- IMxChartSelection ---------------------------------------------------------

MxChartOptionSet MxDiagram::GetAvailableOptions() const
{
    return {coShowTitle, coShowSubtitle1, coShowSubtitle2, coShowDiagramLegend};
}

bool MxDiagram::GetOption(int option) const
{
    switch (option) {
    case coShowTitle: return m_showTitle;
    case coShowSubtitle1: return m_showSubtitle1;
    case coShowSubtitle2: return m_showSubtitle2;
    case coShowDiagramLegend: return m_showLegend;
    default: return false;
    }
}

void MxDiagram::SetOption(int option, bool value)
{
    switch (option) {
    case coShowTitle: m_showTitle = value; break;
    case coShowSubtitle1: m_showSubtitle1 = value; break;
    case coShowSubtitle2: m_showSubtitle2 = value; break;
    case coShowDiagramLegend: m_showLegend = value; break;
    // An option the diagram does not offer returns here, without the Refresh below, which can
    // bring up the keep question on a temporary diagram.
    default: return;
    }
    Refresh();
}

IGraphLayout* MxDiagram::GetLayout() const
{
    return m_layout.get();
}

// The index counts links, including unresolved ones, so null can come back for a position in the
// middle of the list.
IGraphLayout* MxDiagram::GetLayoutSubObject(int index) const
{
    auto* selection = dynamic_cast<IMxChartSelection*>(GetLink(index));
    return selection ? selection->GetLayout() : nullptr;
}

// --- commands --------------------------------------------------------------------

void MxDiagram::GetActionIds(QList<int>& ids)
{
    // The keep command is offered only while the diagram is temporary, and stands ahead of the
    // commands the base class adds.
    if (!m_persistent)
        ids.prepend(CommandId::DiagramKeep);
    AVisibleNodeComponentImpl::GetActionIds(ids);
}

void MxDiagram::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::DiagramAddLinkList: {
        action.DynamicItems().clear();
        const int scopes = GetIdScopeCount();
        for (int s = 0; s < scopes; ++s) {
            const AMxDynamicCollection* scope = GetIdScope(s);
            for (int i = 0; scope && i < scope->GetCount(); ++i) {
                AVisibleNodeComponentImpl* member = scope->GetItem(i);
                // CanLink leaves out this diagram, present members, diagrams that would close a
                // cycle and nodes that are not diagram targets, for which the cast gives null. The
                // entry carries the node's id, not a pointer, so Execute can look it up afresh.
                if (CanLink(dynamic_cast<IDiagramTarget*>(member)))
                    action.AddDynamicItem(member->GetCaption(), member->GetImageIndex(), false, member->GetId());
            }
        }
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    case CommandId::DiagramRemoveLinkList:
        action.DynamicItems().clear();
        // The entry remembers its link, as unresolved links before it shift
        // the entry indexes.
        for (const auto& [index, member] : ResolvedMembers())
            if (IVisibleNodeComponent* node = MemberNode(member))
                action.AddDynamicItem(node->GetCaption(), node->GetImageIndex(), false,
                                      QPoint(index, node->GetId()));
        action.SetEnabled(true);
        Handled = true;
        return;
    case CommandId::DiagramKeep:
        action.SetEnabled(true);
        Handled = true;
        return;
    default:
        AVisibleNodeComponentImpl::Update(action, Handled, ToChildren);
    }
}

void MxDiagram::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const int entry = action.DynamicIndex();
    const auto& items = action.DynamicItems();
    // False when the command came without a list entry. Both list commands then count as handled
    // but change nothing.
    const bool chosen = entry >= 0 && entry < static_cast<int>(items.size());
    switch (action.Id()) {
    case CommandId::DiagramAddLinkList: {
        Handled = true;
        if (!chosen)
            return;
        // The list was made when the menu opened: the id is resolved and
        // checked again.
        IDiagramTarget* member = Resolve(items[static_cast<std::size_t>(entry)].Data.toInt());
        // Also covers a member deleted since the menu was built, as Resolve then gives null.
        if (!CanLink(member))
            return;
        AddLink(member, false);
        return;
    }
    case CommandId::DiagramRemoveLinkList: {
        Handled = true;
        if (!chosen)
            return;
        const QPoint link = items[static_cast<std::size_t>(entry)].Data.toPoint();
        // The entry's point holds the link position in x and the member id in y. An entry of (2,
        // 17) is valid only while m_links still has 17 at position 2; otherwise the list has
        // changed and the command does nothing.
        if (link.x() < 0 || link.x() >= m_links.size() || m_links.at(link.x()) != link.y())
            return;
        // Fetched before the deletion, since the position names another link, or none, afterwards.
        IDiagramTarget* member = GetLink(link.x());
        if (!member)
            return;
        // Deletes by position instead of calling RemoveLink, which takes the first link with the
        // id. A file may hold the same id twice, and the chosen entry is the one that must go.
        DeleteLink(link.x());
        if (IVisibleNodeOwner* owner = GetNodeOwner(); owner && MemberNode(member))
            owner->NodeRemoved(MemberNode(member), this);
        PropertiesChanged();
        return;
    }
    case CommandId::DiagramKeep:
        SetPersistent(true);
        Handled = true;
        return;
    default:
        AVisibleNodeComponentImpl::Execute(action, Handled, ToChildren);
    }
}

void MxDiagram::PropertiesChanged()
{
    Refresh();
    // The diagram's own window and the window of its parent's page.
    auto* own = dynamic_cast<IMxDiagramTargetView*>(GetView());
    if (own)
        own->Refresh();
    // The second view is refreshed only if it is a different one, so a diagram shown in a single
    // window is not redrawn twice.
    if (IMxDiagramTargetView* view = DiagramTargetViewOf(this); view && view != own)
        view->Refresh();
}

// --- XML ---------------------------------------------------------------------------

void MxDiagram::Open(const XmlElement& node)
{
    auto flag = [&](const char* name, bool absent) { return XmlReadBoolDef(node, QLatin1String(name), absent); };
    // An absent fraction keeps the new diagram's default; a damaged one reads 0.
    auto fraction = [&](const char* name, double current) {
        const QString key = QLatin1String(name);
        return node.hasAttribute(key) ? XmlTextToFloat(node.attribute(key), 0) : current;
    };
    AVisibleNodeComponentImpl::Open(node);
    // Everything is read into locals first: a damaged integer ends the read
    // with the conversion error and leaves no half-read diagram.
    QList<int> links;
    // Only ids are stored, so the members need not be loaded yet when the diagram is read. A
    // reference without an id is read as 0.
    for (const auto& child : node.children())
        if (child->tag() == QLatin1String("DgrRef"))
            links << XmlReadInt32Def(*child, QStringLiteral("Id"), 0);
    const int subtitle1Pos = XmlReadInt32Def(node, QStringLiteral("stit1b"), 0);
    const int subtitle2Pos = XmlReadInt32Def(node, QStringLiteral("stit2b"), 0);
    const int columns = XmlReadInt32Def(node, QStringLiteral("nudc"), 1);
    // What is in a file counts as kept, whatever the diagram was before.
    m_persistent = true;
    // A link to the diagram's own id would make it its own member.
    links.removeAll(GetId());
    m_links = links;
    m_title = XmlReadAttrDef(node, QStringLiteral("tit"), QString());
    m_subtitle1 = XmlReadAttrDef(node, QStringLiteral("stit1"), QString());
    m_subtitle2 = XmlReadAttrDef(node, QStringLiteral("stit2"), QString());
    // Without this element the legend lines stay as they were, unlike the titles, which become
    // empty when their attribute is absent.
    if (const XmlElement* lines = node.firstChild(QStringLiteral("dile")))
        m_legendLines.Open(*lines);
    m_showTitle = flag("shtit", false);
    m_showSubtitle1 = flag("sstit1", false);
    m_showSubtitle2 = flag("sstit2", false);
    m_showLegend = flag("sdile", false);
    m_useDefaultTitle = flag("udtit", false);
    m_useDefaultSubtitle1 = flag("udstit1", false);
    m_useDefaultSubtitle2 = flag("udstit2", false);
    m_useDefaultLegend = flag("uddile", false);
    m_subtitle1Pos = subtitle1Pos;
    m_subtitle2Pos = subtitle2Pos;
    m_margins[0] = fraction("lem", m_margins[0]);
    m_margins[1] = fraction("tom", m_margins[1]);
    m_margins[2] = fraction("rim", m_margins[2]);
    m_margins[3] = fraction("bom", m_margins[3]);
    m_legendPos = QPointF(fraction("dilpX", m_legendPos.x()), fraction("dilpY", m_legendPos.y()));
    // The one flag that defaults to true: a file without it gets the automatic column count, and
    // the stored number is not relied on.
    m_useDefaultColumns = flag("uddc", true);
    m_columns = columns;
    if (const XmlElement* layout = node.firstChild(QStringLiteral("gle")); layout && m_layout)
        m_layout->Open(*layout);
}

void MxDiagram::Save(XmlElement& node)
{
    auto flag = [&](const char* name, bool value) { node.setBoolAttribute(QLatin1String(name), value); };
    auto fraction = [&](const char* name, double value) {
        node.setAttribute(QLatin1String(name), FloatToExactFixedStr(kDiagramFractionDecimals, value));
    };
    AVisibleNodeComponentImpl::Save(node);
    // Unresolved links are written as well, so a member that cannot be found at the moment does
    // not lose its link by saving.
    for (int id : m_links)
        node.appendChild(QStringLiteral("DgrRef")).setIntAttribute(QStringLiteral("Id"), id);
    // Read through the getters, so a default text in use is brought up to date and the file holds
    // the title as shown.
    node.setAttribute(QStringLiteral("tit"), GetTitle());
    node.setAttribute(QStringLiteral("stit1"), GetSubtitle1());
    node.setAttribute(QStringLiteral("stit2"), GetSubtitle2());
    m_legendLines.Save(node.appendChild(QStringLiteral("dile")));
    flag("shtit", m_showTitle);
    flag("sstit1", m_showSubtitle1);
    flag("sstit2", m_showSubtitle2);
    flag("sdile", m_showLegend);
    flag("udtit", m_useDefaultTitle);
    flag("udstit1", m_useDefaultSubtitle1);
    flag("udstit2", m_useDefaultSubtitle2);
    flag("uddile", m_useDefaultLegend);
    node.setIntAttribute(QStringLiteral("stit1b"), m_subtitle1Pos);
    node.setIntAttribute(QStringLiteral("stit2b"), m_subtitle2Pos);
    fraction("lem", m_margins[0]);
    fraction("tom", m_margins[1]);
    fraction("rim", m_margins[2]);
    fraction("bom", m_margins[3]);
    fraction("dilpX", m_legendPos.x());
    fraction("dilpY", m_legendPos.y());
    flag("uddc", m_useDefaultColumns);
    // Written even while the default count is in use, so the user's own number is still there when
    // the flag is turned off.
    node.setIntAttribute(QStringLiteral("nudc"), m_columns);
    if (m_layout)
        m_layout->Save(node.appendChild(QStringLiteral("gle")));
}
