#pragma once

// The catch curve of a length analysis: numbers by length class, which,
// with "Convert to age" and a log Y axis, become a length-converted catch
// curve.  Its trend fits only the descending limb: the default filter
// leaves out every point before the highest one and after the lowest one
// that follows it (or before the first empty class reached on the way).
//
//   auto* chart = MxCatchCurveChart::Create(charts, nullptr, "Catch curve", false, "Total");
//   ... Setup of the axes; then chart->UpdateSeries() fits the limb.

#include <memory>
#include <vector>

#include "analyses/AnalysisChart.h"
#include "charts/trends/Trend.h"

// The first category of the limb: the highest value, the first one of a
// tie.  A value that is no number also takes the place (the comparison is
// written so that it fails for NaN).
int CatchCurveStartIndex(const std::vector<double>& values);
// The last category of the limb: the lowest value after Start; a 0 or a
// value that is no number reached as a new lowest value ends the limb just
// before it.  The last category when nothing follows Start.
int CatchCurveEndIndex(const std::vector<double>& values, int start);

// The trend of a catch curve: with its filter and the default filter in
// use, one region that selects outside the limb (from the centre of its
// first category to the centre of its last, the whole Y range) keeps the
// fit to the descending limb.
class MxCatchCurveTrend : public MxDefaultTrend
{
public:
    using MxDefaultTrend::MxDefaultTrend;
    ~MxCatchCurveTrend() override;

    void UpdateDefaultFilter() override;

    // The plotted values (as drawn: ages, logs) of the meta-series' first
    // series, one per category of its X axis; empty without them.
    std::vector<double> LimbValues() const;

private:
    // The limb region; a refresh replaces it, so that refreshes do not pile
    // regions up in the meta-series.
    std::unique_ptr<MxSeriesRegion> m_limbRegion;
};

class MxCatchCurveChart : public MxAnalysisChart
{
    Q_OBJECT
public:
    static constexpr const char* kXmlTag = "Catcur";

    // A new chart (Node none) or one read from Node, in Collection; its
    // element is "Catcur".
    static MxCatchCurveChart* Create(QObject* collection, const XmlElement* node,
                                     const QString& caption = QString(), bool persistent = true,
                                     const QString& defaultTitle = QString());

    using MxAnalysisChart::MxAnalysisChart;

    std::unique_ptr<MxTrend> CreateTrend(AMxMetaSeries* metaSeries) override;
};
