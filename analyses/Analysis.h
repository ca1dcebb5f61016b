#pragma once

// An analysis: one summary of the Data table.  It is a query connection
// (the records it counts are those the connected query selects), arranges
// its results along three report axes (0 rows, 1 columns, 2 pages) that
// carry report variables, fills its summary table by a walk over the Data
// table (F5), recalculates the table and lists its summary lines.
//
// Making one in a test (the analysis collection makes them in the program):
//   TStandaloneAnalysisOwner owner(project);  // or the analysis collection
//   auto* a = CreateNode<MxCatchAnalysis>({.Owner = &owner, .Node = nullptr}, &owner);
//   a->Axis(0)->SetGroupField(speciesField);
//   a->Axis(1)->SetGroupField(meshField);
//   a->Axis(2)->AddVariable(key, QString(), false);
//   a->RunAnalysis();                         // fills a->GetGroupTable()
//   a->Free();
//
// The kinds of analysis derive from MxCatchAnalysis and override the hooks
// (presets, default charts, extra charts, catch-rate flag, charts allowed).

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QStringList>

#include "charts/table/AnalysisServices.h"
#include "charts/base/Diagram.h"
#include "queries/QueryConnection.h"

class IDiagramTarget;
class IMxDBTable;
class MxChart;
class MxChartManager;
class MxDiagramManager;
class MxDiagramTargetManager;
class TAnalysisChartCollections;
class KIVFont;
class MxAxisInfo;
class MxCatchAnalysis;
class MxDataSampleSpoolerForCatch;
class MxGroupTable;
class MxReportVariable;
class TDataSourceTable;
class AMxFieldRanges;
struct MxXmlAttribute;
struct MxClosureSettings;

// The chart and diagram collections of an analysis as its run sees them.
// The collections put their charts and diagrams behind it; tests record the
// calls.  Charts and diagrams are handed over as diagram targets.
class IMxAnalysisChartCollections
{
public:
    enum Collection { Charts = 0, Diagrams = 1 };
    virtual ~IMxAnalysisChartCollections() = default;
    virtual int Count(Collection which) const = 0;
    virtual IDiagramTarget* Item(Collection which, int index) const = 0;
    // The member whose caption is the text, compared without regard to
    // case as the collections compare their captions; none when no member
    // has it.
    IDiagramTarget* Find(Collection which, const QString& caption) const;
    // Frees the member at index (a chart or diagram the run made before).
    virtual void Free(Collection which, int index) = 0;
    // A default chart of the analysis: page (-1 the total), the table
    // dimension charted along the X axis, the variable; none when the
    // chart cannot be made.
    virtual IDiagramTarget* CreateDefaultAnalysisChart(int page, int dimension,
                                                       const MxReportVariable* variable, bool fixMinZero,
                                                       const QString& name) = 0;
    // A new chart of the run (temporary) with the caption and default
    // title, for a kind that shapes the chart itself; none by default.
    virtual IDiagramTarget* CreateRunChart(const QString& caption, const QString& title);
    // The same for a chart of a class of the kind's own, which Make creates
    // in the chart collection (Charts) with the caption and default title;
    // by default what CreateRunChart makes.
    using RunChartMaker =
        std::function<IDiagramTarget*(QObject* charts, const QString& caption, const QString& title)>;
    virtual IDiagramTarget* CreateRunChartOfClass(const QString& caption, const QString& title,
                                                  const RunChartMaker& make);
    // A new diagram with the caption.
    virtual IDiagramTarget* CreateDiagram(const QString& caption) = 0;
    // Links the chart into the diagram without asking anything.
    virtual void LinkIntoDiagram(IDiagramTarget* diagram, IDiagramTarget* chart) = 0;
    // The chart shows its title.
    virtual void ShowChartTitle(IDiagramTarget* chart) = 0;
    // The summary table changed: the chart reads its series from it again
    // where they are first read (its tab shown, printed, ...).
    virtual void InvalidateSeries(IDiagramTarget* chart) = 0;
    // The chart's caption (a chart that is a node takes it as its own).
    virtual void SetChartCaption(IDiagramTarget* chart, const QString& caption);
    // Reads "chm" (Charts) or "dgm" (Diagrams) of a saved analysis.
    virtual void Open(Collection which, const XmlElement& element) = 0;
    // Writes the collection into its element.
    virtual void Save(Collection which, XmlElement& element) = 0;
};

// Where the export commands of an analysis go: the confidence-limits sample
// table (then Pavrel starts), the gear-selectivity work file and the
// length-frequency export.  Page -1 is the total.
class IMxAnalysisExports
{
public:
    virtual ~IMxAnalysisExports() = default;
    // True when the sample table is ready for Pavrel.
    virtual bool ExportConfidenceSample(MxCatchAnalysis& analysis, int page, int variable) = 0;
    virtual void ExportSelectivity(MxCatchAnalysis& analysis, int page) = 0;
    virtual void ExportLengthFrequency(MxCatchAnalysis& analysis, int page) = 0;
};

// One entry of the page list of an export command: its caption and data.
struct MxPageListEntry
{
    QString Caption;
    int Data = 0;
};

// The page and pages-variable index packed in an entry of the Pavrel list.
inline int PackPageEntry(int page, int variable)
{
    return static_cast<int>((static_cast<unsigned>(page) << 16) | (static_cast<unsigned>(variable) & 0xFFFFu));
}
inline int PageOfEntry(int data) { return data >> 16; }
inline int VariableOfEntry(int data) { return data & 0xFFFF; }

class MxCatchAnalysis : public MxQueryConnection,
                        public IMxCatchAnalysis,
                        public IDiagramParent,
                        public TNodeOwnerForwarding
{
    Q_OBJECT
public:
    // The standardisation bits of Std.
    enum StdFlags : int
    {
        StdRelativeEffort = rsRelativeEffort,
        StdDuration = rsDuration,
        StdCatchFraction = rsCatchFraction
    };

    explicit MxCatchAnalysis(IMxAnalysisManager* manager);
    ~MxCatchAnalysis() override;

    // --- settings ---------------------------------------------------------
    int GetStd() const { return m_std; }
    bool GetAbsEff() const { return m_absEff; }
    int GetSortPar() const override { return m_sortPar; }
    MxRowSort GetSortLoc() const override { return m_sortLoc; }
    bool GetSortAsc() const override { return m_sortAsc; }
    bool GetUao() const { return m_uao; }
    bool GetMakeDefaultCharts() const { return m_mdc; }
    bool GetBuildRangeInfo() const override { return m_bri; }
    int GetLowestMatureStage() const { return m_mas; }
    void SetStd(int value) { m_std = value; }
    void SetAbsEff(bool value) { m_absEff = value; }
    // Also sorts by the variable (SortLoc 2).
    void SetSortPar(int value);
    void SetSortLoc(MxRowSort value) { m_sortLoc = value; }
    void SetSortAsc(bool value) { m_sortAsc = value; }
    void SetUao(bool value) { m_uao = value; }
    void SetMakeDefaultCharts(bool value) { m_mdc = value; }
    void SetBuildRangeInfo(bool value) { m_bri = value; }
    void SetLowestMatureStage(int value) { m_mas = value; }

    // --- parts ------------------------------------------------------------
    IMxAxisInfo* GetAxis(int index) const override;
    MxAxisInfo* Axis(int index) const;
    IMxAnalysisManager* GetAnalysisManager() const { return m_manager; }
    AMxProject* GetProject() const;
    AMxProjectProperties* GetProjectProperties() const;
    // The Data table; nullptr when the project has none.
    IMxDBTable* GetDataTable() const;
    TDataSourceTable* GetDataSource() const;
    MxGroupTable* GetGroupTable() const override { return m_table.get(); }
    MxDataSampleSpoolerForCatch* GetSpooler() const { return m_spooler.get(); }
    // The spooler's observed field ranges; nullptr without them.
    AMxFieldRanges* GetFieldRanges() const;
    // The summary lines.
    const QStringList& GetRangeTexts() const { return m_rangeTexts; }
    QStringList& RangeTexts() { return m_rangeTexts; }
    int GetSampleCount() const;
    double GetTotalEffort() const;
    double GetEmptyEffortTotal() const;
    // "Primary".
    QString GetPrimaryCaption() const { return QStringLiteral("Primary"); }
    int PredefinedFieldNo(int code) const;
    IStatusDisplay* GetStatusDisplay() const override;
    // Through the project parent's status line.
    void SetStatusText(const QString& text) const;

    // --- variables and levels --------------------------------------------
    MxWalkLevel VariableAverageLevel(const MxVarId& varId) const override;
    bool IsSampleVariable(const MxVarId& varId) const override;
    bool IsSampleVariableOrCount(const MxVarId& varId) const;
    void CollectRequiredVariables(int axisIndex, MxVarIdList& list) override;
    void AddVariableWithDependencies(int axisIndex, const MxVarId& varId,
                                     MxVarIdList& list) override;
    // True when the Data field the key needs is gone (Length for 15 and 26,
    // Gonadal stage for 20, 33, 34, Duration for 24); unless quiet a warning
    // says so.
    bool CheckVariableField(int axisIndex, const MxVarId& key, bool quiet) const;
    // Value from the column's unit into the key's unit (Weight, Length,
    // Duration kinds); nothing for percents and CVs.
    void ConvertValueToVariableUnit(double& value, const MxVarId& key) const;
    double ConvertToVariableUnit(double value, const MxVarId& key) const override
    {
        ConvertValueToVariableUnit(value, key);
        return value;
    }
    // The column's unit to the key's: value / Divisor * Factor (1 and 1
    // when nothing converts); always true.
    bool VariableUnitScale(const MxVarId& key, double& divisor, double& factor) const override;
    // The display text of every field range the last run observed.
    QStringList GetFieldRangeTexts() const override;
    // The Data table's sample unit mask, without Mesh when AbsEff; the
    // mask cached at the start of a run while it runs.
    quint64 GetSampleUnitMask() const;
    // Every axis and variable takes the font; then the view.
    void SetTableFont(const KIVFont& font);
    // A variable is being removed: the report window and charts drop it,
    // and a row sort on it ends.
    void VariableRemoved(IMxReportVariable* variable);

    // --- growth parameters: none for the general analysis -----------------
    virtual double GetLinf() const { return 0; }
    virtual double GetGrowthK() const { return 0; }
    virtual double GetGrowthSS() const { return 0; }
    virtual double GetGrowthSL() const { return 0; }
    virtual double GetGrowthC() const { return 0; }
    virtual double GetGrowthWP() const { return 0; }
    virtual double GetGrowthT0() const { return 0; }
    virtual bool GetGrowthUseT0() const { return false; }
    virtual bool GetGrowthSeasonal() const { return false; }
    bool HasGrowthParameters() const;

    // --- the hooks of the kinds -------------------------------------------
    // Checks the axes, walks the Data table and recalculates (F5).
    virtual void RunAnalysis();
    // Derives, sorts and summarises the table after a walk.
    virtual void RecalculateAnalysis();
    // Resets the table, then recalculates.
    virtual void ClearAndRecalculate();
    virtual bool IsCatchRateKind() const { return false; }
    virtual bool IsMacroAnalysis() const { return false; }
    // The default chart number index - offset for the page; none when it
    // cannot be made.
    virtual IDiagramTarget* CreateDefaultChart(int index, int offset, int page);
    virtual int GetDefaultChartCount() const;
    virtual QString GetDefaultChartName(int index, int offset) const;
    // "Total" for page -1, else the pages axis' label of the page's key.
    virtual QString GetPageCaption(int page) const;
    virtual void CreateExtraCharts() {}
    // The walk ended: recalculates (kinds may do more first).
    virtual void AfterSpool();
    virtual void ApplyPreset() {}
    virtual int GetAnalysisKind() const { return 0; }
    virtual int GetDefaultStd() const { return 0; }
    virtual bool GetChartsAllowed() const { return true; }
    // The analysed species, or AllSpeciesText.
    QString GetSpeciesText() const;
    static const QString& AllSpeciesText();
    // Adds the classes fixed intervals leave empty on axes that show them.
    void FillMissingAxisClasses();
    // The summary lines of the last walk.
    void BuildAnalysisSummary();

    // True from the checks of a run to its end.
    bool IsRunning() const { return m_running; }
    // The default charts and diagrams a run ends with.
    virtual void CreateRunCharts();

    // --- charts and exports ----------------------------------------------
    // The "Charts" and "Diagrams" collections; none for a kind without
    // charts.
    MxChartManager* GetChartManager() const;
    MxDiagramManager* GetDiagramManager() const;
    // The chart or diagram an element of "chm" or "dgm" (or a paste)
    // describes, made under Owner; none for other elements.
    virtual AVisibleNodeComponentImpl* CreateChartFromXml(MxDiagramTargetManager* owner,
                                                          const XmlElement& element);
    // A new analysis chart in the collection (caption empty: a unique one).
    MxChart* CreateAnalysisChart(MxChartManager* owner, const QString& caption, bool persistent);
    // The default chart of a variable for one page (-1 the total).
    MxChart* MakeDefaultAnalysisChart(MxChartManager* owner, int page, int dimension,
                                      const MxReportVariable& variable, bool fixMinZero,
                                      const QString& name);
    // The chart steps go to Collections in place of the analysis' own
    // collections (tests record them); nullptr leaves them out.  Not owned.
    void SetChartCollections(IMxAnalysisChartCollections* collections) { m_collections = collections; }
    IMxAnalysisChartCollections* ChartCollections() const { return m_collections; }
    // Puts another implementation (not owned) in place of the program's
    // own export commands; nullptr restores them.
    static void SetExports(IMxAnalysisExports* exports);
    // The page list of an export command (9060, 9080 or 9100); empty while
    // the rows axis has no class or the table holds no run.
    QList<MxPageListEntry> PageList(int command) const;

    // The view an analysis shows: a paged view with the report window on
    // its first tab, made by the ui library.
    using ViewFactory = std::function<TView*(MxCatchAnalysis&)>;
    static void SetViewFactory(ViewFactory factory);

    // IDiagramParent
    IMxDiagramTargetView* GetDiagramTargetView() const override;

    // The tree side of the analysis' own nodes: the program's tree, then,
    // while the analysis has a view, the report window's tree and the
    // picture shown.
    void NodeChanged(IVisibleNodeComponent* node) override;
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) override;
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select) override;

    // --- node -------------------------------------------------------------
    IMxQueryManager* GetQueryManager() const override;
    void SetQuery(IMxQuery* query) override;
    void QueryDeleted(IMxQuery* query) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    void Initialize(const XmlElement* node) override;
    TView* CreateView() override;
    int GetFrameCount() const override;
    void PropertiesChanged() override;
    int GetImageIndex() const override;
    bool CanCopy() const override { return true; }
    int ChildCount() override;
    TActionTarget* Child(int index) override;

signals:
    // A variable of an axis is being removed: views that show it drop it.
    void variableRemoving(IMxReportVariable* variable);

protected:
    void Create(const TNodeParams& params) override;
    void Teardown() override;
    // True while a run is under way and the call does not come from the
    // run itself: a recalculation, a reset or a new run then does nothing.
    bool IsBlockedByRun() const { return m_running && !m_runOwnCall; }
    bool IsChildSaved(const AVisibleNodeComponentImpl* child) const override;
    IVisibleNodeOwner* ForwardTarget() const override { return GetNodeOwner(); }

private:
    friend class MxDataSampleSpoolerForCatch;
    friend class TAnalysisRunScope;
    bool checkRun();
    // The analysis' own attributes in their stored order.
    std::vector<MxXmlAttribute> storedAttributes();
    void freeTemporaryCharts();

    IMxAnalysisManager* m_manager;
    int m_std = 0;
    bool m_absEff = false;
    int m_sortPar = -1;
    MxRowSort m_sortLoc = MxRowSort::ByKey;
    bool m_sortAsc = true;
    bool m_uao = false;
    bool m_mdc = true;
    bool m_bri = true;
    int m_mas = 0;
    MxAxisInfo* m_axes[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<MxGroupTable> m_table;
    std::unique_ptr<MxDataSampleSpoolerForCatch> m_spooler;
    QStringList m_rangeTexts;
    IMxAnalysisChartCollections* m_collections = nullptr;
    // The two collections are children of the analysis; the run reaches
    // them through m_ownCollections unless a test put its own in.
    QPointer<MxChartManager> m_chartManager;
    QPointer<MxDiagramManager> m_diagramManager;
    std::unique_ptr<TAnalysisChartCollections> m_ownCollections;
    bool m_running = false;
    bool m_runOwnCall = false;
    bool m_maskCached = false;
    quint64 m_cachedMask = 0;
    // The rules' settings, taken once for a run's walk.
    std::shared_ptr<const MxClosureSettings> m_runClosure;
};
