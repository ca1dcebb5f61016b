#pragma once

#include <array>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include "charts/base/Diagram.h"
#include "core/nodes/DynamicCollection.h"
#include "selectivity/ISelPlotAppParent.h"
#include "selectivity/TBChart.h"
#include "selectivity/TBDiagram.h"

class MxSelPlotApp;
class TView;

// What the collection of Trabex's charts and diagrams asks of the main
// window.
class ITbMainWindow
{
public:
    virtual ~ITbMainWindow() = default;
    virtual MxSelPlotApp& GetSelPlotApp() = 0;
    virtual void RefreshPhase(bool keepResults) = 0;
    // The view the window shows; none while the window is being destroyed.
    virtual TView* GetCurrentView() const = 0;
};

// The program's charts and diagrams in one collection: the 19 objects of
// the configuration file, the hidden chart of the explore model and the
// catch-curve charts and diagrams of the explored gears.  Saved as the
// configuration file's "Diagrams" element: one child element per object of
// the table, in table order.
//
//   auto* diagrams = CreateNode<TbDiagrams>({.Owner = window, .AddToTree = false}, window);
//   diagrams->CreateObjects();          // the table, with its links
//   diagrams->BeginRefresh();           // then one of the phases' refreshes
class TbDiagrams : public MxDynamicCollectionImpl, public ISelPlotAppParent, public IDiagramParent
{
    Q_OBJECT
public:
    static constexpr int kConfigurationObjectCount = 19;
    // The objects of the configuration file, in table order.
    enum Object {
        LFQChartObject, LFQDiagramObject, ExploreMeanChart, ExploreSDChart, ExploreSkewnessChart,
        ExploreDiagramObject, CatchProbChartObject, CatchProbDiagramObject, LFQFittedChartObject,
        LFQFittedDiagramObject, LFQResidualChartObject, LFQResidualDiagramObject, ResultMeanChart,
        ResultSDChart, ResultMeanSDDiagramObject, CorrectedAllChart, CorrectedAllDiagram,
        CorrectedRangeChart, CorrectedRangeDiagram,
    };
    // The element names of the configuration file, in table order.
    static const std::array<QString, kConfigurationObjectCount>& ConfigurationNames();

    explicit TbDiagrams(ITbMainWindow* window);

    // The window is gone (or going): nothing reaches it any more.
    void ClearMainWindow() { m_window = nullptr; }

    // Makes the objects of the table in order, with their links.
    void CreateObjects();

    // The object saved under that name; none when not made.
    AVisibleNodeComponentImpl* ConfigurationObject(int index) const;
    template <class T>
    T* Get(Object index) const
    {
        return qobject_cast<T*>(ConfigurationObject(index));
    }
    // The shown diagrams: the gear-range phase's, the first page of the
    // explore phase and the six pages of the results.
    MxDiagram* LFQDiagramNode() const;
    MxDiagram* ExploreDiagram() const;
    QList<MxDiagram*> ResultDiagrams() const;
    // The hidden chart that fits the explore model, and that model's trend
    // (the options page edits it).
    LFQChart* ExploreModelChart() const { return m_exploreModelChart.data(); }
    AMxTrend* ExploreTrend() const;
    // The catch-curve charts and diagrams of the explored gears.
    int GearObjectCount() const { return static_cast<int>(m_gearObjects.size()); }

    // What every refresh of a phase does first: the catch-curve charts and
    // diagrams of the explored gears are freed and the gear-range chart
    // rebuilds its series.
    void BeginRefresh();
    // The explore model fitted to every gear of the range, as the explore
    // charts and the mean and SD of the results read it.  The fits take
    // longer than most runs of the engine, so they are made only where what
    // they are fitted to changed since the last ones (the range's gears,
    // their catches, classes, labels and intensities, the explore model's
    // chart and curve settings); else the last ones are kept.  The charts
    // of the curves' mean, SD and skewness ask for it as they build their
    // series.
    void UpdateExploreModel() override;
    // The explore phase: the explore charts rebuilt (and so the explore
    // model brought up to date), the skewness chart linked while the
    // explore model is the skewed normal, and a catch-curve chart and
    // diagram made for every gear of the range.  Answers the new diagrams
    // in gear order.
    QList<MxDiagram*> RefreshExplore();
    // The estimate phase after a run (or with its results kept): the
    // selection curves first (the parameter dialog follows them), then the
    // other five result diagrams.  The charts of the mean and SD are
    // rebuilt, and the explore model fitted for them, only where they are
    // first read (their page shown, printed, copied or saved), as the fits
    // take longer than most runs.
    void RefreshSelectionCurve();
    void RefreshResults();
    // How often the explore model was fitted; with keeping off it is fitted
    // afresh every time it is brought up to date (the plain way, which the
    // kept fits are held to).
    int ExploreModelFits() const { return m_exploreModelFits; }
    void SetKeepExploreFits(bool keep) { m_keepExploreFits = keep; }

    // The 19 objects as child elements named after the table, in its order.
    void Save(XmlElement& node) override;
    // Each object that finds its element reads itself from it; an object
    // without an element is left as it is.
    void Open(const XmlElement& node) override;

    // ISelPlotAppParent
    MxSelPlotApp* GetSelPlotApp() const override;
    void RefreshViews(bool keepResults) override;
    // IDiagramParent: the window's view when it shows a chart or diagram,
    // else the view on the current page of its paged view.
    IMxDiagramTargetView* GetDiagramTargetView() const override;

private:
    void SetObject(Object index, AVisibleNodeComponentImpl* object);
    void LinkSkewnessChart();
    void FreeGearObjects();
    // What the explore model's fits depend on, as one value to compare.
    QByteArray ExploreModelInputs() const;

    ITbMainWindow* m_window;
    std::array<QPointer<AVisibleNodeComponentImpl>, kConfigurationObjectCount> m_objects;
    QPointer<LFQChart> m_exploreModelChart;
    QList<QPointer<AVisibleNodeComponentImpl>> m_gearObjects;
    // The inputs of the explore model's fits that its chart holds; empty
    // before the first.
    QByteArray m_exploreModelInputs;
    int m_exploreModelFits = 0;
    bool m_keepExploreFits = true;
};
