#pragma once

#include <memory>
#include <vector>

#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "charts/series/SeriesId.h"

class IMxCatchAnalysis;
class ImxAnalysisChartAxis;
class MxGroupTable;

// The meta-series of an analysis chart: which variable and classes of the
// summary table it shows.
class IMxAnalysisMetaSeries
{
public:
    virtual ~IMxAnalysisMetaSeries() = default;
    virtual MxSeriesId* GetSeriesId() const = 0;
    // Takes Id over, freeing the current one.
    virtual void SetSeriesId(std::unique_ptr<MxSeriesId> id) = 0;
};

// A meta-series that owns a series id and keeps it with its other settings
// on the same element.
//
//   auto* meta = MxAnalysisMetaSeries::Create<MxAnalysisMetaSeries>(axis, 0, "Weight", nullptr,
//                                                                    std::move(id));
class MxAnalysisMetaSeries : public MxMetaSeries, public IMxAnalysisMetaSeries
{
    Q_OBJECT
public:
    // Id (may be null) is taken over for a new meta-series; one read from
    // an element takes its id from there.
    MxAnalysisMetaSeries(int seriesNumber, std::unique_ptr<MxSeriesId> id = nullptr);
    ~MxAnalysisMetaSeries() override;

    MxSeriesId* GetSeriesId() const override { return m_seriesId.get(); }
    void SetSeriesId(std::unique_ptr<MxSeriesId> id) override;

    // The id's variable is a mean, or else that of the scatter X values.
    bool IsMeanSeries() const override;
    // The id's variable has a sample size, or else that of the scatter X
    // values.
    bool HasSampleSize() const override;

    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

protected:
    void Initialize(const XmlElement* node) override;

private:
    // The "seid" id of the chart axis whose values this meta-series' points
    // stand on; none.
    MxSeriesId* ScaleAxisSeriesId() const;

    std::unique_ptr<MxSeriesId> m_seriesId;
    std::unique_ptr<MxSeriesId> m_givenId;
};

// A data series of an analysis chart: the values, category keys and labels
// and page labels come from the analysis' summary table and report axes.
class MxAnalysisSeries : public MxSeries
{
public:
    MxAnalysisSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex);
    ~MxAnalysisSeries() override;

    // The group key of category Index (the absolute index); empty beyond
    // the table's classes or without a table.
    QString GetCategoryKey(int index) const override;
    QString GetCategoryLabel(int index) const override;
    // The page's label at the first category of every page but the first
    // of a chart that shows all pages.
    QString GetPageLabel(int index) const override;
    // False when the report variable hides its zeros.
    bool IsPlotted() const override;
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
    // The kept table values of a kind are handed over whole.
    void GetDataValues(int kind, AMxMetaSeries* meta, int count, double* out) const override;
    bool GivesKindAsBase(int kind) const override;

    // Index of a chart that shows all pages split into the column class
    // (Index) and the page class (returned).
    int SplitIndex(int& index) const;
    // The first (or, with End, the last) day of the time interval of point
    // Index, as a day number; NaN when it has no date.
    double IntervalDate(int index, bool end) const;
    double IntervalLength(int index) const;

    // The meta-series' id, or for a category series the layout axis' own
    // id; none.
    MxSeriesId* GetSeriesId() const;
    IMxCatchAnalysis* GetAnalysis() const { return m_analysis; }

private:
    MxGroupTable* Table() const;
    ImxAnalysisChartAxis* LayoutAxis() const;
    int LayoutDimension() const;
    bool ShowsAllPages() const;
    // A category series on a continuous X axis (unless the chart centres
    // on Z) or on a continuous date Y axis: its plotted centres are its
    // own, not the base's.
    bool PlacesOwnCentres() const;
    // Where GetDataValue takes a kind from, the same at every point: the
    // base's working, the table, or the class's own start day, position
    // on a continuous axis or interval length.
    enum class DataRoute { Base, Table, StartDay, KeyPosition, IntervalLength };
    DataRoute RouteOf(int kind) const;
    double RoutedValue(DataRoute route, int index, int kind, AMxMetaSeries* meta) const;
    // The position a continuous axis gives class F (its key read as a
    // number), kept for the cache bracket or the build it is asked in.
    double KeyPosition(int f) const;
    // The value of a kind from the table, after the routing of
    // GetDataValue: the kept value while the chart's cache bracket is open,
    // else worked out afresh.
    double TableValue(int index, int kind, AMxMetaSeries* meta) const;
    // What TableValue reads that is the same at every point of the series
    // (the cell's address but the series' own dimension, the variable, the
    // table and its state), worked out once for a kind; the value of a
    // point is then one cell of the table.
    struct TablePlan;
    TablePlan PlanTableValue(int kind) const;
    double PlannedTableValue(const TablePlan& plan, int index, AMxMetaSeries* meta) const;
    // The value of Kind at point Index as the table gave it when the kind
    // was first asked for: the table is read once for all points, and
    // again only when what the plan reads has changed (a run, a
    // recalculation, another variable, page or layout of the chart).  None
    // outside the chart's cache brackets and beyond the points.
    const double* KeptTableValue(int index, int kind, AMxMetaSeries* meta) const;
    // The values KeptTableValue answers from, for every point at once;
    // none outside the chart's cache brackets.
    const std::vector<double>* KeptTableValues(int kind, AMxMetaSeries* meta) const;
    struct KeptValues;
    // While the chart builds its series, the values of a whole series
    // (Count, as its plan counts them) read as KeptTableValues reads them
    // and kept for the brackets after, which read them again only if the
    // plan has changed by then; none otherwise.
    const std::vector<double>* KeepBuiltValues(int kind, AMxMetaSeries* meta, int count) const;
    // The plan of Kind while the chart builds its series, worked out once
    // for the build and brought up to the series' own moving range at each
    // ask; none outside a build.
    const TablePlan* BuildPlan(int kind) const;
    struct BuildPlanned;

    IMxCatchAnalysis* m_analysis = nullptr;
    // By kind; the plans of the values held and the bracket they were last
    // checked in.
    mutable std::vector<KeptValues> m_kept;
    // By kind; the plans of the build numbered in each.
    mutable std::vector<BuildPlanned> m_buildPlans;
    // KeyPosition's answers by class, of the bracket or build numbered
    // m_positionsGeneration.
    mutable std::vector<double> m_positions;
    mutable std::vector<char> m_positionsKnown;
    mutable quint64 m_positionsGeneration = 0;
    // GetSeriesId as it was in the bracket numbered m_idGeneration.
    mutable quint64 m_idGeneration = 0;
    mutable MxSeriesId* m_keptId = nullptr;
};
