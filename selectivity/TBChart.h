#pragma once

// Trabex's charts: subclasses of the chart library's MxChart that bind its
// axes and series to the data set (MxSelPlotApp) of the main window.  Each
// chart lives in the window's diagram collection, reaches the data set
// through it (ISelPlotAppParent) and is made in code with fixed settings;
// the settings apply only to a chart made without an XML element, so a
// configuration read later keeps what the user set.
//
//   auto* lfq = LFQChart::Make(diagrams);                 // new: settings applied
//   auto* prob = CatchProbChart::Make(diagrams);
//   prob->BuildSeries();                                   // after a run
//   prob->UpdateSeries();
//   ...
//   lfq->Free();
//
// A subclass answers CreateAxis (which axis classes it has) and
// CreateSeries (which series answer the value requests of its categories
// and meta-series) and puts its settings in ApplySettings.

#include <cstdint>
#include <memory>

#include <QPointer>

#include "charts/diagrams/Chart.h"
#include "charts/series/MetaSeries.h"

class AMxTrend;
class MxSelPlotApp;

// The statistic a MeshVarChart shows by gear.
namespace MeshStatistic {
enum : std::uint8_t { Mean = 0, SD = 1, Skewness = 2 };
}

// The two uses of a MeshVarChart: the explore phase (categories by gear,
// the fitted normal or skewed-normal curve) and the results (gear sizes
// on a continuous axis, with the model's estimates).
enum class MeshVarKind { Explore, Results };

// The range kinds of a corrected-catch chart and of a NumberSeries: the
// class totals of all gears, those of the selected gears, or (0 and
// above) the catch of the series' own gear.
namespace CatchRangeKind {
enum : int { AllGears = -2, SelectedGears = -1, OwnGear = 0 };
}

// The base of Trabex's charts: kept, tagged "TB_CHART", without default
// title; never deleted, copied or pasted by the user.
class TBChart : public MxChart
{
    Q_OBJECT
public:
    static constexpr const char* kXmlTag = "TB_CHART";

    // A new kept chart of class T in Collection (settings applied) or one
    // read from Element.  Args follow the chart's own constructor
    // arguments.
    template <class T, class... Args>
    static T* MakeChart(QObject* collection, const XmlElement* element, const QString& caption, Args&&... args)
    {
        return MxChart::Create<T>(collection, element, caption.isEmpty() ? QStringLiteral("Chart") : caption, true,
                                  QString(), QString::fromLatin1(kXmlTag), std::forward<Args>(args)...);
    }

    TBChart(bool isNew, bool persistent, const QString& defaultTitle);

    // The data set of the owning collection; none outside one.
    MxSelPlotApp* GetSelPlotApp() const { return m_app; }
    // The data-set gear of category I of Axis: the first index of the
    // axis' category series + I + the range's first gear.
    int GetGearOfCategory(const MxChartAxis* axis, int category) const;

    bool CanDelete() const override { return false; }
    bool CanCopy() const override { return false; }
    bool CanPaste() const override { return false; }

protected:
    void Create(const TNodeParams& params) override;
    // The chart's fixed settings, for a chart made without an element.
    virtual void ApplySettings() {}

private:
    MxSelPlotApp* m_app = nullptr;
};

// Length frequencies by gear: categories of gears on axis 1, the catch by
// length class on axis 0, the gear totals on axis 2.  The hidden chart the
// window makes for the explore model fits the skewed normal to the same
// numbers (not saved).
class LFQChart : public TBChart
{
    Q_OBJECT
public:
    static LFQChart* Make(QObject* collection, const XmlElement* element = nullptr, bool forExploreModel = false);

    LFQChart(bool isNew, bool persistent, const QString& defaultTitle, bool forExploreModel);

    bool IsExploreModelChart() const { return m_forExploreModel; }
    // The "Explore model" meta-series of the hidden chart (axis 2, first);
    // none on the shown chart.
    AMxMetaSeries* GetExploreModelSeries() const;

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                           int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;

protected:
    void ApplySettings() override;

private:
    bool m_forExploreModel;
};

// Mean length, SD or skewness by gear: the observed values, the values of
// the fitted explore curve and, for the results, the model's estimates.
class MeshVarChart : public TBChart
{
    Q_OBJECT
public:
    static MeshVarChart* Make(QObject* collection, const QString& caption, MeshVarKind kind, std::uint8_t statistic,
                              AMxMetaSeries* exploreModel, const XmlElement* element = nullptr);

    MeshVarChart(bool isNew, bool persistent, const QString& defaultTitle, MeshVarKind kind,
                 std::uint8_t statistic, AMxMetaSeries* exploreModel);

    MeshVarKind GetKind() const { return m_kind; }
    std::uint8_t GetStatistic() const { return m_statistic; }
    // The hidden chart's "Explore model" meta-series, whose trend
    // instances hold the fitted curve of each gear.
    AMxMetaSeries* GetExploreModel() const { return m_exploreModel; }
    void SetExploreModel(AMxMetaSeries* metaSeries) { m_exploreModel = metaSeries; }
    // The explore model is fitted to the gears as they stand first, so that
    // the series read its curves' values.
    void UpdateSeries() override;

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                           int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;
    // The legend of the means names two series in long texts: inside the
    // plot of a chart a third of the window wide it would lie over the
    // means of some survey, whichever corner it took.
    bool SeriesLegendUnderPlot() const override { return m_statistic == MeshStatistic::Mean; }

protected:
    void ApplySettings() override;

private:
    MeshVarKind m_kind;
    std::uint8_t m_statistic;
    QPointer<AMxMetaSeries> m_exploreModel;
};

// The catch by length class of one gear, with the explore curve fitted to
// it.
class CatchCurveChart : public TBChart
{
    Q_OBJECT
public:
    // Gear: 1-based as in the file.  The trend settings of ExploreTrend
    // are copied into the chart's "Number" series.
    static CatchCurveChart* Make(QObject* collection, int gear, const AMxTrend* exploreTrend);

    CatchCurveChart(bool isNew, bool persistent, const QString& defaultTitle, int gear,
                    const AMxTrend* exploreTrend);

    int GetGear() const { return m_gear; }

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                           int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;

protected:
    void ApplySettings() override;

private:
    int m_gear;
    const AMxTrend* m_exploreTrend;
};

// The estimated selection curves: the combined curve of the range and one
// curve per gear, drawn with the excluded parts, the cut level, the
// maximum and the gear modes (CatchProbCoordSystem, CatchProbXAxis).
class CatchProbChart : public TBChart
{
    Q_OBJECT
public:
    static CatchProbChart* Make(QObject* collection, const XmlElement* element = nullptr);

    using TBChart::TBChart;

    // Frees the meta-series of axis 0 and, with more than one gear used,
    // adds the combined curve (tag -1) and one curve per gear (tag = the
    // gear's data-set index).
    void BuildSeries();

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                           int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;
    std::unique_ptr<MxCoordSystem> CreateCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex, int yAxisIndex,
                                                     MxSeries* series, double extraValue) override;
    std::unique_ptr<MxIntervalAxis> CreateIntervalAxis(MxChartPlot* plot, MxChartAxis* chartAxis) override;

protected:
    void ApplySettings() override;
};

// Observed and fitted catch by length class and gear, r² per gear.
class LFQFittedChart : public TBChart
{
    Q_OBJECT
public:
    static LFQFittedChart* Make(QObject* collection, const XmlElement* element = nullptr);

    using TBChart::TBChart;

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                           int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;

protected:
    void ApplySettings() override;
};

// The residuals of the fit by length class and gear.
class LFQResidualChart : public TBChart
{
    Q_OBJECT
public:
    static LFQResidualChart* Make(QObject* collection, const XmlElement* element = nullptr);

    using TBChart::TBChart;

    // The "Residuals" meta-series (axis 2, first); none.
    AMxMetaSeries* GetResidualSeries() const;

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                           int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;

protected:
    void ApplySettings() override;
};

// The catch the selection curve adds to the observed catch, stacked on it,
// for all gears or the selected range.
class CatchCurveCorrectedChart : public TBChart
{
    Q_OBJECT
public:
    // RangeKind: CatchRangeKind::AllGears or SelectedGears.
    static CatchCurveCorrectedChart* Make(QObject* collection, std::int32_t rangeKind,
                                          const XmlElement* element = nullptr);

    CatchCurveCorrectedChart(bool isNew, bool persistent, const QString& defaultTitle, std::int32_t rangeKind);

    std::int32_t GetRangeKind() const { return m_rangeKind; }

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                           int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;

protected:
    void ApplySettings() override;

private:
    std::int32_t m_rangeKind;
};
