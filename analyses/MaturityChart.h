#pragma once

// The maturity ogive of a maturity-by-length analysis: % mature against
// length, one series per page group (males, females; never the total),
// each with a logistic through 100 %.  The lengths at which the curves
// reach 25, 50 and 75 % are marked on the chart and listed in the legend
// of its diagram (MxMaturityDiagram).
//
//   MxMaturityChart* chart = BuildOgiveChart(analysis->GetChartManager(), nullptr);
//   chart->UpdateSeries();   // the fits; a run leaves them to the first showing
//   double l50 = LengthAtMaturityPercent(*metaSeries->GetTrend(), 0, 50);

#include <limits>
#include <memory>

#include <QStringList>

#include "analyses/AnalysisChart.h"
#include "charts/diagrams/AnalysisSeries.h"
#include "charts/drawing/CoordSystem.h"

class MxTrend;

// A series of the ogive: one more page, "Maturity ogive", on its trend.
class MxMaturityMetaSeries : public MxAnalysisMetaSeries
{
    Q_OBJECT
public:
    MxMaturityMetaSeries(int seriesNumber, std::unique_ptr<MxSeriesId> id = nullptr);
};

// Draws the L<p> marks of the chart's flags over the series' trend curves.
class MxMaturityCoordSystem : public MxCoordSystem
{
public:
    using MxCoordSystem::MxCoordSystem;
    void DrawTrends(QPainter& canvas, bool bandsOnly) override;

private:
    void DrawMark(QPainter& canvas, const MxTrend& trend, int instance, double percent, bool horizontal);
};

class MxMaturityChart : public MxAnalysisChart
{
    Q_OBJECT
public:
    static constexpr const char* kXmlTag = "MatChart";
    // The caption a run gives the chart.
    static constexpr const char* kCaption = "Maturity ogive";

    // A new chart (Node none, temporary) or one read from Node (kept).
    static MxMaturityChart* Create(QObject* collection, const XmlElement* node);

    using MxAnalysisChart::MxAnalysisChart;

    bool GetShow50() const { return m_show50; }
    bool GetShow2575() const { return m_show2575; }
    bool GetShowHorizontal() const { return m_showHorizontal; }
    void SetShow50(bool value) { m_show50 = value; }
    void SetShow2575(bool value) { m_show2575 = value; }
    void SetShowHorizontal(bool value) { m_showHorizontal = value; }

    // 67, 68 and 69 besides the analysis chart's.
    MxChartOptionSet GetAvailableOptions() const override;
    void SetOption(int option, bool value) override;
    bool GetOption(int option) const override;

    MxAnalysisMetaSeries* CreateMetaSeries(AMxChartAxis* owner, const XmlElement* node, int number,
                                           std::unique_ptr<MxSeriesId> id, const QString& caption) override;
    std::unique_ptr<MxTrend> CreateTrend(AMxMetaSeries* metaSeries) override;
    std::unique_ptr<MxCoordSystem> CreateCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex, int yAxisIndex,
                                                     MxSeries* series, double extraValue) override;

    // "sh50", "sh2575" and "shor" before the chart's own attributes.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    // A run made the ogive anew: its fits are made where the series are
    // first built (the ogive or its diagram shown, printed, copied or
    // saved), and the first drawing after them warns of those that failed.
    void WarnOfFailedFitsWhenShown() { m_warnOfFailedFits = true; }
    // The run's one warning of failed fits, at the first drawing after
    // the run; nothing at later ones or when every fit holds.
    QStringList TakeSeriesWarnings() override;

private:
    bool m_show50 = true;
    bool m_show2575 = false;
    bool m_showHorizontal = false;
    bool m_warnOfFailedFits = false;
};

// The ogive chart in Owner (the analysis' chart collection): read from
// Element when one is given, else set up anew from the analysis' table.
MxMaturityChart* BuildOgiveChart(QObject* owner, const XmlElement* element);

// Why the ogive shows no length at a percentage.
enum class OgiveLengthGap {
    None,
    // No fit: the series has too few points (or no trend instance).
    TooFewPoints,
    // The logistic fit failed.
    FitFailed,
    // The curve reaches the percentage outside the lengths the series'
    // fish span (from the start of its first class with a percentage to
    // the end of its last), on any X axis.
    OutsideData,
};

struct MxOgiveLength
{
    // NaN unless Gap is None.
    double Length = std::numeric_limits<double>::quiet_NaN();
    OgiveLengthGap Gap = OgiveLengthGap::TooFewPoints;
};

// The length at which instance InstanceIndex of the trend's first series
// reaches Percent % mature, or why there is none.
MxOgiveLength OgiveLengthAtPercent(const MxTrend& trend, int instanceIndex, double percent);
// Its length alone: NaN where there is none.
double LengthAtMaturityPercent(const MxTrend& trend, int instanceIndex, double percent);

// The captions of the ogive's series whose logistic fit has no result
// (failed twice), in the order of the Y axis.
QStringList FailedOgiveSeries(const MxMaturityChart& chart);
// The warning that names those series; empty when every fit holds.
QString FailedOgiveFitsWarning(const MxMaturityChart& chart);
