#pragma once

// The "Charts" and "Diagrams" collections of an analysis and the analysis
// diagram.  The run makes its default charts and diagrams in them; the
// user adds charts and diagrams by command.  Only what is kept is saved.
// A member with a view is also a tab of the analysis' paged window.
//
//   analysis->GetChartManager()->AddChart();      // 13030
//   analysis->GetDiagramManager()->AddDiagram();  // 13040

#include "analyses/Analysis.h"
#include "analyses/AnalysisChart.h"
#include "charts/diagrams/DiagramNode.h"
#include "core/nodes/DynamicCollection.h"

class IPagedView;

// What the two collections share: the analysis, which cannot go without
// them (no Delete), and the members made from XML by the analysis.
class MxDiagramTargetManager : public MxDynamicCollectionImpl, public IMxAnalysisChartCollection
{
    Q_OBJECT
public:
    explicit MxDiagramTargetManager(MxCatchAnalysis* analysis) : m_analysis(analysis) {}

    MxCatchAnalysis* GetAnalysis() const { return m_analysis; }
    bool CanDelete() const override { return false; }
    // Only kept charts and diagrams.
    bool IsChildSaved(const AVisibleNodeComponentImpl* child) const override;
    // A member with a view becomes a tab of the analysis' window.
    void Add(AVisibleNodeComponentImpl* child) override;
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
    // The collection keeps its own caption whatever the element says.
    void Open(const XmlElement& node) override;
    bool CanPaste() const override { return ClipboardHoldsChild(); }
    // The add command of the collection first.
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;

    // IMxAnalysisChartCollection: what the analysis charts ask.
    MxCatchAnalysis* GetCollectionAnalysis() const override { return m_analysis; }
    QString GetCollectionCaption() const override { return GetCaption(); }
    AMxDynamicCollection* GetChartCollection() const override;
    AMxDynamicCollection* GetDiagramCollection() const override;
    QList<IDiagram*> GetLinkingDiagrams(const IDiagramTarget* target) const override;

protected:
    // The collection's add command and what it does.
    virtual int AddCommandId() const = 0;
    virtual void AddMember() = 0;
    // Made by Make in the subclasses: caption, image, tag and help.
    template <class T>
    static T* MakeManager(MxCatchAnalysis* analysis, const QString& caption, int image, const QString& tag)
    {
        return CreateNode<T>({.Owner = analysis,
                              .Caption = caption,
                              .ImageIndex = image,
                              .XmlTag = tag,
                              .HelpContext = NodeHelp::Charts},
                             analysis);
    }

private:
    MxCatchAnalysis* m_analysis;
};

class MxChartManager : public MxDiagramTargetManager
{
    Q_OBJECT
public:
    using MxDiagramTargetManager::MxDiagramTargetManager;
    static MxChartManager* Make(MxCatchAnalysis* analysis);

    QString GetClipboardFormatName() const override { return ClipboardFormat::ChartItem; }
    // A new kept chart in the property dialog; confirmed, a diagram that
    // links it on request.
    void AddChart();

protected:
    int AddCommandId() const override;
    void AddMember() override { AddChart(); }
};

class MxDiagramManager : public MxDiagramTargetManager
{
    Q_OBJECT
public:
    using MxDiagramTargetManager::MxDiagramTargetManager;
    static MxDiagramManager* Make(MxCatchAnalysis* analysis);

    QString GetClipboardFormatName() const override { return ClipboardFormat::DiagramItem; }
    // The diagrams drop the links that name nothing (a chart that was not
    // kept); the charts are read before.
    void Open(const XmlElement& node) override;
    // A new kept diagram in the property dialog.
    void AddDiagram();

protected:
    int AddCommandId() const override;
    void AddMember() override { AddDiagram(); }
};

// A diagram of an analysis: titled by the species text, laid out on the
// project's chart layout, with ids unique across both collections, shown
// as a tab of the analysis' window.
class MxAnalysisDiagram : public MxDiagram, public IAnalysisMember
{
    Q_OBJECT
public:
    // A new temporary diagram (caption empty: the collection gives one).
    static MxAnalysisDiagram* Make(MxDiagramManager* owner, const QString& caption, bool persistent);
    // One read from Element (kept).
    static MxAnalysisDiagram* Read(MxDiagramTargetManager* owner, const XmlElement& element);

    MxAnalysisDiagram(bool isNew, bool persistent) : MxDiagram(isNew, persistent) {}

    virtual bool IsAnalysisDiagram() const { return true; }
    MxCatchAnalysis* Analysis() const;
    // IAnalysisMember
    IMxCatchAnalysis* GetAnalysis() const override;

    QString GetDefaultTitle() const override;
    // A temporary diagram titled by the species of the run, where the
    // project shows species by their Latin names.
    bool IsLatinSpeciesTitle() override;
    IGraphLayout* GetParentLayout() const override;
    IDiagramParent* GetDiagramParent() const override;
    int GetIdScopeCount() const override { return 2; }
    AMxDynamicCollection* GetIdScope(int index) const override;
    void SetCaption(const QString& text) override;
    bool CanView() const override;
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;

protected:
    void Create(const TNodeParams& params) override;
    void Teardown() override;
};

// The analysis' paged view; none while it has no view.
IPagedView* AnalysisPagedView(const MxCatchAnalysis* analysis);

// The collections behind the chart steps of a run.
class TAnalysisChartCollections : public IMxAnalysisChartCollections
{
public:
    explicit TAnalysisChartCollections(MxCatchAnalysis& analysis) : m_analysis(analysis) {}
    int Count(Collection which) const override;
    IDiagramTarget* Item(Collection which, int index) const override;
    void Free(Collection which, int index) override;
    IDiagramTarget* CreateDefaultAnalysisChart(int page, int dimension, const MxReportVariable* variable,
                                               bool fixMinZero, const QString& name) override;
    IDiagramTarget* CreateRunChart(const QString& caption, const QString& title) override;
    IDiagramTarget* CreateRunChartOfClass(const QString& caption, const QString& title,
                                          const RunChartMaker& make) override;
    IDiagramTarget* CreateDiagram(const QString& caption) override;
    void LinkIntoDiagram(IDiagramTarget* diagram, IDiagramTarget* chart) override;
    void ShowChartTitle(IDiagramTarget* chart) override;
    void InvalidateSeries(IDiagramTarget* chart) override;
    void Open(Collection which, const XmlElement& element) override;
    void Save(Collection which, XmlElement& element) override;

private:
    MxDiagramTargetManager* Manager(Collection which) const;
    MxCatchAnalysis& m_analysis;
};
