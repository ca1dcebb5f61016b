/*
 * Holds the charts and diagrams of an analysis in two node collections and keeps the diagrams in
 * step with the tabs of the analysis window. The shared collection class passes the reading of
 * members to the analysis and the add command to its subclass. Diagrams find their analysis
 * through their parent collection and take title, layout and id scopes from it. A run works on the
 * same collections through an adapter that addresses members by index and does nothing, or returns
 * null or 0, where a manager is absent. Charts have to be read before diagrams, because reading
 * the diagrams ends with dropping links that do not resolve.
 */
#include "analyses/ChartCollections.h"

#include "analyses/ReportVariable.h"
#include "charts/diagrams/Chart.h"
#include "charts/base/DiagramTargetView.h"
#include "charts/diagrams/IPagedView.h"
#include "core/base/MessageService.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/NodeWidgets.h"
#include "core/nodes/View.h"

namespace {

const QString kChartsCaption = QStringLiteral("Charts");
const QString kDiagramsCaption = QStringLiteral("Diagrams");
constexpr int kChartsImage = 50;
constexpr int kDiagramsImage = 55;

// Runs the property dialog of a new member: false (and the member freed)
// unless it ends with OK.  A dialog that fails frees it too.
bool ConfirmNewMember(AVisibleNodeComponentImpl& member)
{
    bool anyApplied = false;
    bool ok = false;
    try {
        ok = ShowNodeProperties(member, anyApplied);
    } catch (...) {
        // The member already sits in its collection, so it has to be freed before the error goes
        // on; otherwise a half set up chart or diagram would stay there.
        member.Free();
        throw;
    }
    if (!ok) {
        member.Free();
        return false;
    }
    member.PropertiesChanged();
    return true;
}

}  // namespace

// The view is not asked for once the analysis is torn down. Diagrams freed during or after that
// get null here and skip their tab work, so every caller has to test the result.
IPagedView* AnalysisPagedView(const MxCatchAnalysis* analysis)
{
    return analysis && !analysis->IsTornDown() ? dynamic_cast<IPagedView*>(analysis->GetView()) : nullptr;
}

// --- the collections ---------------------------------------------------------

bool MxDiagramTargetManager::IsChildSaved(const AVisibleNodeComponentImpl* child) const
{
    // A persistent member is still left out when the base class refuses it, and a child that is no
    // diagram target is not saved at all.
    auto* target = dynamic_cast<const IDiagramTarget*>(child);
    return MxDynamicCollectionImpl::IsChildSaved(child) && target && target->GetPersistent();
}

void MxDiagramTargetManager::Add(AVisibleNodeComponentImpl* child)
{
    MxDynamicCollectionImpl::Add(child);
    if (!child || !child->GetView())
        return;
    // The index test keeps a view that is already a tab from being added a second time.
    if (IPagedView* paged = AnalysisPagedView(m_analysis); paged && paged->IndexOfView(child->GetView()) < 0)
        paged->AddView(child->GetView());
}

AVisibleNodeComponentImpl* MxDiagramTargetManager::CreateChild(const XmlElement& element)
{
    // The analysis chooses the class of the member, so both collections can share this method.
    return m_analysis ? m_analysis->CreateChartFromXml(this, element) : nullptr;
}

void MxDiagramTargetManager::Open(const XmlElement& node)
{
    // The caption is taken before the base class reads the element, which may overwrite it, and is
    // put back afterwards.
    const QString caption = GetCaption();
    MxDynamicCollectionImpl::Open(node);
    SetCaption(caption);
}

void MxDiagramTargetManager::GetActionIds(QList<int>& ids)
{
    ids.prepend(AddCommandId());
    MxDynamicCollectionImpl::GetActionIds(ids);
}

void MxDiagramTargetManager::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    // Returning here keeps the base class from judging the add command again; it is enabled
    // whatever the collection holds.
    if (!Handled && action.Id() == AddCommandId()) {
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    MxDynamicCollectionImpl::Update(action, Handled, ToChildren);
}

void MxDiagramTargetManager::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && action.Id() == AddCommandId()) {
        // Set before the dialog runs, so the command counts as handled even when the user cancels
        // or the dialog throws.
        Handled = true;
        AddMember();
        return;
    }
    MxDynamicCollectionImpl::Execute(action, Handled, ToChildren);
}

AMxDynamicCollection* MxDiagramTargetManager::GetChartCollection() const
{
    return m_analysis ? m_analysis->GetChartManager() : nullptr;
}

AMxDynamicCollection* MxDiagramTargetManager::GetDiagramCollection() const
{
    return m_analysis ? m_analysis->GetDiagramManager() : nullptr;
}

// Walks the diagrams of the analysis, whichever of the two collections is asked. Only links that
// are resolved count, and a null target gives an empty list.
QList<IDiagram*> MxDiagramTargetManager::GetLinkingDiagrams(const IDiagramTarget* target) const
{
    QList<IDiagram*> linking;
    const AMxDynamicCollection* diagrams = GetDiagramCollection();
    for (int i = 0; target && diagrams && i < diagrams->GetCount(); ++i) {
        auto* diagram = dynamic_cast<MxDiagram*>(diagrams->GetItem(i));
        if (!diagram)
            continue;
        for (const auto& [index, member] : diagram->ResolvedMembers()) {
            if (member == target) {
                linking << diagram;
                // One hit is enough: a diagram that links the target twice is listed once.
                break;
            }
        }
    }
    return linking;
}

MxChartManager* MxChartManager::Make(MxCatchAnalysis* analysis)
{
    return MakeManager<MxChartManager>(analysis, kChartsCaption, kChartsImage, QStringLiteral("chm"));
}

int MxChartManager::AddCommandId() const { return CommandId::AddChart; }

// The chart is created first and edited afterwards, so a cancelled dialog has to free it again,
// which ConfirmNewMember does. After a false result the pointer must not be used. The diagram
// offered afterwards is created without a dialog of its own, and declining it leaves the chart in
// place.
void MxChartManager::AddChart()
{
    MxCatchAnalysis* analysis = GetAnalysis();
    if (!analysis)
        return;
    MxChart* chart = analysis->CreateAnalysisChart(this, QString(), true);
    if (!chart || !ConfirmNewMember(*chart))
        return;
    // The caption is read after the dialog, so the question shows the name the user has just
    // given.
    const QString question = QStringLiteral("Do you want to add a new diagram with a link to '") +
                             chart->GetCaption() + QStringLiteral("'?");
    if (AskQuestion(MsgKind::Confirmation, question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    if (MxDiagramManager* diagrams = analysis->GetDiagramManager())
        MxAnalysisDiagram::Make(diagrams, QString(), true)->AddLink(chart, false);
}

MxDiagramManager* MxDiagramManager::Make(MxCatchAnalysis* analysis)
{
    return MakeManager<MxDiagramManager>(analysis, kDiagramsCaption, kDiagramsImage, QStringLiteral("dgm"));
}

int MxDiagramManager::AddCommandId() const { return CommandId::AddDiagram; }

void MxDiagramManager::Open(const XmlElement& node)
{
    MxDiagramTargetManager::Open(node);
    // A second pass, after all diagrams are read: a link to a diagram that comes later in the
    // element would not resolve if each one were checked as it was read.
    for (int i = 0; i < GetCount(); ++i)
        if (auto* diagram = dynamic_cast<MxDiagram*>(GetItem(i)))
            diagram->RemoveUnresolvedLinks();
}

void MxDiagramManager::AddDiagram()
{
    // The result can be ignored, since nothing follows and a cancelled diagram is already freed.
    ConfirmNewMember(*MxAnalysisDiagram::Make(this, QString(), true));
}

// --- the analysis diagram -------------------------------------------------------

MxAnalysisDiagram* MxAnalysisDiagram::Make(MxDiagramManager* owner, const QString& caption, bool persistent)
{
    return MxDiagram::Create<MxAnalysisDiagram>(owner, nullptr, caption, persistent);
}

MxAnalysisDiagram* MxAnalysisDiagram::Read(MxDiagramTargetManager* owner, const XmlElement& element)
{
    return MxDiagram::Create<MxAnalysisDiagram>(owner, &element);
}

void MxAnalysisDiagram::Create(const TNodeParams& params)
{
    // The base class sets the diagram up first. One read from XML then keeps the title setting it
    // has at this point; only a new one is switched to the default title.
    MxDiagram::Create(params);
    // A new diagram is titled by the species text, also while that is
    // still empty (before the first run).
    if (!params.Node)
        SetUseDefaultTitle(true);
}

// The tab goes before the base class tears the diagram down, while the view can still be looked
// up. A view that never became a tab has a negative index and is left alone.
void MxAnalysisDiagram::Teardown()
{
    if (IPagedView* paged = AnalysisPagedView(Analysis()); paged && GetView()) {
        const int index = paged->IndexOfView(GetView());
        if (index >= 0)
            paged->RemoveView(index);
    }
    MxDiagram::Teardown();
}

// The link to the analysis is not stored but follows from the QObject parent. A diagram outside
// such a collection has none, which is why the methods below test for null.
MxCatchAnalysis* MxAnalysisDiagram::Analysis() const
{
    auto* collection = dynamic_cast<MxDiagramTargetManager*>(parent());
    return collection ? collection->GetAnalysis() : nullptr;
}

IMxCatchAnalysis* MxAnalysisDiagram::GetAnalysis() const { return Analysis(); }

QString MxAnalysisDiagram::GetDefaultTitle() const
{
    MxCatchAnalysis* analysis = Analysis();
    return analysis ? analysis->GetSpeciesText() : QString();
}

// True only if the title shown comes from the species of the run: a title typed by the user, a
// kept diagram, an empty title and the text for all species are ruled out.
bool MxAnalysisDiagram::IsLatinSpeciesTitle()
{
    MxCatchAnalysis* analysis = Analysis();
    AMxProjectProperties* properties = analysis ? analysis->GetProjectProperties() : nullptr;
    if (!GetUseDefaultTitle() || GetPersistent() || !properties || !properties->GetSpecOrLatin())
        return false;
    const QString title = GetTitle();
    return !title.isEmpty() && title != MxCatchAnalysis::AllSpeciesText();
}

IGraphLayout* MxAnalysisDiagram::GetParentLayout() const
{
    MxCatchAnalysis* analysis = Analysis();
    AMxProjectProperties* properties = analysis ? analysis->GetProjectProperties() : nullptr;
    return properties ? properties->GetGraphLayout() : nullptr;
}

IDiagramParent* MxAnalysisDiagram::GetDiagramParent() const { return Analysis(); }

// Scope 0 is the charts and scope 1 the diagrams. Without an analysis only the owning collection
// is left, as scope 0, so scope 1 can be null although the count stays 2.
AMxDynamicCollection* MxAnalysisDiagram::GetIdScope(int index) const
{
    MxCatchAnalysis* analysis = Analysis();
    if (!analysis)
        return index == 0 ? OwnerCollection() : nullptr;
    if (index == 0)
        return analysis->GetChartManager();
    return index == 1 ? analysis->GetDiagramManager() : nullptr;
}

void MxAnalysisDiagram::SetCaption(const QString& text)
{
    // The text is changed first, then the tab is refreshed. A caption can be set before the view
    // has become a tab, hence the index test.
    MxDiagram::SetCaption(text);
    if (IPagedView* paged = AnalysisPagedView(Analysis()); paged && GetView() && paged->IndexOfView(GetView()) >= 0)
        paged->UpdateViewCaption(GetView());
}

bool MxAnalysisDiagram::CanView() const
{
    IPagedView* paged = AnalysisPagedView(Analysis());
    // Viewing is pointless only when this diagram is the active tab already. Without a window or a
    // view of its own the command stays available.
    return !paged || !GetView() || paged->GetActiveView() != GetView();
}

void MxAnalysisDiagram::GetActionIds(QList<int>& ids)
{
    if (IsAnalysisDiagram())
        ids = QList<int>{CommandId::DiagramAddLinkPopup, CommandId::DiagramRemoveLinkPopup} + ids;
    MxDiagram::GetActionIds(ids);
}

void MxAnalysisDiagram::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && IsAnalysisDiagram() &&
        (action.Id() == CommandId::DiagramAddLinkPopup || action.Id() == CommandId::DiagramRemoveLinkPopup)) {
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    MxDiagram::Update(action, Handled, ToChildren);
}

void MxAnalysisDiagram::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled && action.Id() == CommandId::View) {
        // Without a window or a view nothing is selected, yet the command still counts as handled.
        // The base class is called in either case and sees that in Handled.
        if (IPagedView* paged = AnalysisPagedView(Analysis()); paged && GetView())
            paged->SelectView(GetView());
        Handled = true;
    }
    MxDiagram::Execute(action, Handled, ToChildren);
}

// --- the collections behind a run -----------------------------------------------

MxDiagramTargetManager* TAnalysisChartCollections::Manager(Collection which) const
{
    // Any value other than Charts leads to the diagrams.
    if (which == Charts)
        return m_analysis.GetChartManager();
    return m_analysis.GetDiagramManager();
}

int TAnalysisChartCollections::Count(Collection which) const
{
    MxDiagramTargetManager* manager = Manager(which);
    return manager ? manager->GetCount() : 0;
}

IDiagramTarget* TAnalysisChartCollections::Item(Collection which, int index) const
{
    MxDiagramTargetManager* manager = Manager(which);
    // An index out of range gives null instead of reaching the collection, and so does a member
    // that is no diagram target.
    if (!manager || index < 0 || index >= manager->GetCount())
        return nullptr;
    return dynamic_cast<IDiagramTarget*>(manager->GetItem(index));
}

void TAnalysisChartCollections::Free(Collection which, int index)
{
    MxDiagramTargetManager* manager = Manager(which);
    if (manager && index >= 0 && index < manager->GetCount())
        manager->GetItem(index)->Free();
}

// Needs both a chart collection and a variable; the analysis itself then builds the chart in that
// collection.
IDiagramTarget* TAnalysisChartCollections::CreateDefaultAnalysisChart(int page, int dimension,
                                                                      const MxReportVariable* variable,
                                                                      bool fixMinZero, const QString& name)
{
    MxChartManager* charts = m_analysis.GetChartManager();
    if (!charts || !variable)
        return nullptr;
    return m_analysis.MakeDefaultAnalysisChart(charts, page, dimension, *variable, fixMinZero, name);
}

IDiagramTarget* TAnalysisChartCollections::CreateRunChart(const QString& caption, const QString& title)
{
    MxChartManager* charts = m_analysis.GetChartManager();
    // What a run makes stays temporary until the user keeps it.
    return charts ? MxAnalysisChart::Create(charts, nullptr, caption, false, title) : nullptr;
}

IDiagramTarget* TAnalysisChartCollections::CreateRunChartOfClass(const QString& caption, const QString& title,
                                                                 const RunChartMaker& make)
{
    MxChartManager* charts = m_analysis.GetChartManager();
    // Without a maker the plain analysis chart is made. If the chart collection is absent, the
    // fallback finds that too and returns null.
    return charts && make ? make(charts, caption, title) : CreateRunChart(caption, title);
}

IDiagramTarget* TAnalysisChartCollections::CreateDiagram(const QString& caption)
{
    MxDiagramManager* diagrams = m_analysis.GetDiagramManager();
    // Made as not persistent, so it is left out on saving unless it is kept later.
    return diagrams ? MxAnalysisDiagram::Make(diagrams, caption, false) : nullptr;
}

void TAnalysisChartCollections::LinkIntoDiagram(IDiagramTarget* diagram, IDiagramTarget* chart)
{
    // The run knows its members only by the interface, so the cast finds the real class; a target
    // of another class is passed over silently.
    if (auto* d = dynamic_cast<MxDiagram*>(diagram))
        d->AddLink(chart, true);
}

void TAnalysisChartCollections::ShowChartTitle(IDiagramTarget* chart)
{
    if (auto* c = dynamic_cast<MxChart*>(chart))
        c->SetShowTitle(true);
}

void TAnalysisChartCollections::InvalidateSeries(IDiagramTarget* chart)
{
    if (auto* c = dynamic_cast<MxChart*>(chart))
        c->InvalidateSeries();
}

void TAnalysisChartCollections::Open(Collection which, const XmlElement& element)
{
    // Open the charts before the diagrams, or the diagrams lose their links to charts that are not
    // there yet.
    if (MxDiagramTargetManager* manager = Manager(which))
        manager->Open(element);
}

void TAnalysisChartCollections::Save(Collection which, XmlElement& element)
{
    if (MxDiagramTargetManager* manager = Manager(which))
        manager->Save(element);
}
