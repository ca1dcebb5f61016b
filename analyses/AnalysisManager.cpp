/*
 * Holds a project's analyses as child nodes and makes them through a program-wide table with one
 * maker per kind. When a project is read, Create opens the saved element and each child tag is
 * mapped to a kind and its maker; elements of a known kind without a maker are kept and written
 * back in place by Save. The menus work in two steps: Update fills the action's dynamic items, and
 * Execute reads the chosen item back. Query notices are passed on to the analyses.
 */
#include "analyses/AnalysisManager.h"

#include <array>
#include <utility>

#include "analyses/Analysis.h"
#include "charts/table/VarId.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "project/Project.h"
#include "core/base/ProcessHooks.h"

namespace {

constexpr int kAnalysisManagerImage = 27;

std::array<MxAnalysisManager::KindMaker, AnalysisKindCount>& AnalysisKindMakers()
{
    // Only slot 0 starts with a maker, the plain MxCatchAnalysis; the other slots stay empty until
    // RegisterKindMaker fills them.
    static ProcessHook<std::array<MxAnalysisManager::KindMaker, AnalysisKindCount>> makers{
        std::array<MxAnalysisManager::KindMaker, AnalysisKindCount>{
            [](MxAnalysisManager& manager, const XmlElement* element) -> MxCatchAnalysis* {
                return CreateNode<MxCatchAnalysis>({.Owner = &manager, .Node = element}, &manager);
            }}};
    return *makers;
}

bool IsAnalysisKind(int kind) { return kind >= 0 && kind < AnalysisKindCount; }

MxCatchAnalysis* AnalysisOfNode(AVisibleNodeComponentImpl* node)
{
    // Null for a child of another type, which the query notices then skip.
    return qobject_cast<MxCatchAnalysis*>(node);
}

}  // namespace

// The element is cloned because it is read only later, in Create; the caller's own need not live
// that long.
MxAnalysisManager::MxAnalysisManager(AMxProject* project, const XmlElement* element)
    : m_project(project), m_element(element ? element->clone() : nullptr)
{
}

MxAnalysisManager::~MxAnalysisManager() = default;

MxAnalysisManager* MxAnalysisManager::Make(AMxProject* project, const XmlElement* element)
{
    // Node stays null although there may be an element: that goes to the constructor instead, and
    // Create opens it after the caption has been set.
    return CreateNode<MxAnalysisManager>({.Owner = project,
                                          .Node = nullptr,
                                          .Caption = QStringLiteral("Analysis"),
                                          .ImageIndex = kAnalysisManagerImage,
                                          .IconResName = QStringLiteral("AnalysisManagerIcon"),
                                          .XmlTag = QString(),
                                          .HelpContext = NodeHelp::AnalysisCollection},
                                         project, element);
}

void MxAnalysisManager::Create(const TNodeParams& params)
{
    MxDynamicCollectionImpl::Create(params);
    // The analyses of the project file; the caption stays "Analysis" when
    // the element has none (a file written before analyses were kept).
    if (m_element) {
        const QString caption = GetCaption();
        Open(*m_element);
        if (GetCaption().isEmpty())
            SetCaption(caption);
        m_element.reset();
    }
}

MxAnalysisManager::KindMaker MxAnalysisManager::RegisterKindMaker(int kind, KindMaker maker)
{
    // Guards the array index; an unknown kind changes nothing and gives an empty maker.
    if (!IsAnalysisKind(kind))
        return {};
    // Hands back the previous maker, possibly empty, so that a caller can restore it later.
    return std::exchange(AnalysisKindMakers()[static_cast<size_t>(kind)], std::move(maker));
}

bool MxAnalysisManager::HasKindMaker(int kind)
{
    return IsAnalysisKind(kind) && static_cast<bool>(AnalysisKindMakers()[static_cast<size_t>(kind)]);
}

int MxAnalysisManager::AnalysisKindOfTag(const QString& tag)
{
    for (int kind = 0; kind < AnalysisKindCount; ++kind) {
        if (AnalysisKindTag(kind) == tag)
            return kind;
    }
    return -1;
}

MxCatchAnalysis* MxAnalysisManager::CreateAnalysisOfKind(int kind, const XmlElement* element)
{
    // A kind that is out of range or has no maker gives null. A null element asks the maker for a
    // new analysis.
    if (!HasKindMaker(kind))
        return nullptr;
    return AnalysisKindMakers()[static_cast<size_t>(kind)](*this, element);
}

AVisibleNodeComponentImpl* MxAnalysisManager::CreateChild(const XmlElement& element)
{
    const int kind = AnalysisKindOfTag(element.tag());
    // A tag that names no kind is skipped and not kept, unlike a known kind without a maker.
    if (kind < 0)
        return nullptr;
    if (!HasKindMaker(kind)) {
        // A kind this program does not make: written back as it was read,
        // after the analysis read before it.
        if (m_reading)
            m_kept.push_back({GetCount() > 0 ? GetItem(GetCount() - 1) : nullptr, element.clone()});
        return nullptr;
    }
    return CreateAnalysisOfKind(kind, &element);
}

void MxAnalysisManager::Remove(AVisibleNodeComponentImpl* child)
{
    const int index = IndexOf(child);
    if (index >= 0) {
        // Elements kept after the leaving child move to the one before it, or to the front if it
        // was the first. This must precede the base call, while the child still has its index;
        // otherwise they would hang on a removed node and not be saved. With A, B and kept X,
        // removing B leaves X after A.
        AVisibleNodeComponentImpl* before = index > 0 ? GetItem(index - 1) : nullptr;
        for (KeptElement& kept : m_kept) {
            if (kept.After == child)
                kept.After = before;
        }
    }
    MxDynamicCollectionImpl::Remove(child);
}

void MxAnalysisManager::Open(const XmlElement& node)
{
    m_reading = true;
    // The destructor clears the flag even if reading throws, so that children created later are
    // not recorded as kept.
    struct EndReading
    {
        bool& flag;
        ~EndReading() { flag = false; }
    } endReading{m_reading};
    MxDynamicCollectionImpl::Open(node);
}

void MxAnalysisManager::Save(XmlElement& node)
{
    // The node's own form, as the collection writes it.
    AMxDynamicCollection::Save(node);
    auto writeKeptAfter = [&](const AVisibleNodeComponentImpl* item) {
        // Clones are written, so the kept elements remain for the next save; the list's reading
        // order holds among those with the same anchor.
        for (const KeptElement& kept : m_kept) {
            if (kept.After == item)
                node.appendChild(kept.Element->clone());
        }
    };
    // A null anchor marks elements that came before the first analysis.
    writeKeptAfter(nullptr);
    // The children are listed first, so the loop does not depend on the collection staying
    // unchanged while they save.
    QList<AVisibleNodeComponentImpl*> items;
    for (int i = 0; i < GetCount(); ++i)
        items.append(GetItem(i));
    for (AVisibleNodeComponentImpl* child : items) {
        if (IsChildSaved(child))
            child->Save(node.appendChild(child->GetXmlTag()));
        // Outside the condition on purpose: elements kept after a child that is not saved must
        // still be written.
        writeKeptAfter(child);
    }
}

void MxAnalysisManager::QueryDeleted(IMxQuery* query)
{
    for (int i = 0; i < GetCount(); ++i) {
        // The notice goes to each analysis whatever query it uses; nothing is filtered here.
        if (MxCatchAnalysis* analysis = AnalysisOfNode(GetItem(i)))
            analysis->QueryDeleted(query);
    }
}

void MxAnalysisManager::QueryTableChanged(IMxQuery* query)
{
    for (int i = 0; i < GetCount(); ++i) {
        if (MxCatchAnalysis* analysis = AnalysisOfNode(GetItem(i)))
            analysis->QueryTableChanged(query);
    }
}

void MxAnalysisManager::QueryRenamed(IMxQuery* query)
{
    for (int i = 0; i < GetCount(); ++i) {
        if (MxCatchAnalysis* analysis = AnalysisOfNode(GetItem(i)))
            analysis->QueryRenamed(query);
    }
}

QList<int> MxAnalysisManager::InsertableKinds() const
{
    // Without a project or its properties the three flags are false, and the kinds that need them
    // are left out.
    AMxProjectProperties* properties = m_project ? m_project->GetProperties() : nullptr;
    const bool hasSex = properties && properties->GetHasSex();
    const bool hasStage = properties && properties->GetHasGonadalStage();
    const bool hasLength = properties && properties->GetHasLength();
    QList<int> kinds;
    for (int kind = 0; kind < AnalysisKindCount; ++kind) {
        if (!HasKindMaker(kind))
            continue;
        if (kind == 9 && !(hasSex && hasStage))
            continue;
        if ((kind == 7 || kind == 8) && !hasStage)
            continue;
        if ((kind == 5 || kind == 6 || kind == 7 || kind == 10) && !hasLength)
            continue;
        // -1 stands for a separator before the kind. It is added only after the checks above, so a
        // kind left out brings no separator. With makers for kinds 0 to 4, the list begins 0, -1,
        // 1, -1, 2, 3, 4.
        if (kind == 1 || kind == 2 || kind == 5 || kind == 7 || kind == 10)
            kinds.append(-1);
        kinds.append(kind);
    }
    return kinds;
}

void MxAnalysisManager::GetActionIds(QList<int>& ids)
{
    MxDynamicCollectionImpl::GetActionIds(ids);
    ids.prepend(CommandId::NewAnalysisPopup);
}

void MxAnalysisManager::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    if (action.Id() == CommandId::AnalysisList) {
        // Rebuilt on each update; without clearing, the entries would pile up.
        action.DynamicItems().clear();
        for (int kind : InsertableKinds()) {
            if (kind < 0)
                action.AddDynamicItem(QStringLiteral("-"), -1, false, -1);
            else
                action.AddDynamicItem(AnalysisKindName(kind), -1, false, kind);
        }
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    if (action.Id() == CommandId::ViewAnalysisList) {
        action.DynamicItems().clear();
        for (int i = 0; i < GetCount(); ++i) {
            AVisibleNodeComponentImpl* item = GetItem(i);
            action.AddDynamicItem(item->GetCaption(), item->GetImageIndex(), false, i);
        }
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    MxDynamicCollectionImpl::Update(action, Handled, ToChildren);
}

void MxAnalysisManager::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const int index = action.DynamicIndex();
    const auto& items = action.DynamicItems();
    // The index refers to the items filled in by Update and may lie outside them, as when no entry
    // was chosen.
    const bool inList = index >= 0 && index < static_cast<int>(items.size());
    if (action.Id() == CommandId::AnalysisList) {
        Handled = true;
        if (!inList)
            return;
        const int kind = items[static_cast<size_t>(index)].Data.toInt();
        // A separator carries -1 and creates nothing.
        if (kind >= 0)
            CreateAnalysisOfKind(kind, nullptr);
        return;
    }
    if (action.Id() == CommandId::ViewAnalysisList) {
        Handled = true;
        // The second test covers analyses removed since the list was filled.
        if (!inList || index >= GetCount())
            return;
        AVisibleNodeComponentImpl* analysis = GetItem(index);
        // The analysis takes the entry as its own View command.
        struct RestoreId
        {
            // Puts the list's id back on every way out, even if the analysis throws; otherwise the
            // action would go on as a View command.
            MxDataAction& action;
            ~RestoreId() { action.SetId(CommandId::ViewAnalysisList); }
        } restore{action};
        action.SetId(CommandId::View);
        // Separate flags keep the analysis' answer from changing the caller's: the entry counts as
        // handled either way.
        bool viewHandled = false;
        bool viewToChildren = ToChildren;
        analysis->Execute(action, viewHandled, viewToChildren);
        return;
    }
    MxDynamicCollectionImpl::Execute(action, Handled, ToChildren);
}

void InstallAnalysisManager()
{
    // The project calls this factory for its manager, so it must be installed before a project
    // needs one.
    MxProject::SetAnalysisManagerFactory([](MxProject& project, const XmlElement* element) -> QObject* {
        return MxAnalysisManager::Make(&project, element);
    });
}

void UninstallAnalysisManager()
{
    // An empty factory takes the place of the installed one.
    MxProject::SetAnalysisManagerFactory({});
}
