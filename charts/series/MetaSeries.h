#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QList>
#include <QPointF>

#include "charts/base/ChartObjects.h"
#include "charts/base/IGraphLayout.h"
#include "charts/trends/SeriesRegion.h"
#include "charts/trends/Trend.h"
#include "core/nodes/VisibleNode.h"

class IChart;
class IGraphLayout;
class MxGraphLayout;


// The meta-series of charts: a node owned by its chart axis (tag "series",
// not shown in the project tree) that owns its graph layout, its trend,
// its selection region and its data series, and answers the chart-option
// protocol for options 20 to 50.
//
//   auto* series = MxMetaSeries::Create(axis, 1, "Catch", nullptr);   // new
//   auto* read = MxMetaSeries::Create(axis, -1, QString(), &element);  // from a file
//   ...
//   series->Free();
class MxMetaSeries : public AMxMetaSeries, public IMxChartSelection, public IGraphLayoutOwner
{
    Q_OBJECT
public:
    // A meta-series of the axis made by two-phase construction: a new one
    // (no element) takes the values of a new series, with the plot style
    // the chart suggests and, for a series number above 0, that series'
    // palette colours; one read from an element takes the file's values.
    template <class T = MxMetaSeries, class... Args>
    static T* Create(AMxChartAxis* axis, int seriesNumber, const QString& caption,
                     const XmlElement* node, Args&&... args)
    {
        return CreateNode<T>({.Owner = axis,
                              .Node = node,
                              .Caption = caption,
                              .ImageIndex = kImageIndex,
                              .XmlTag = QStringLiteral("series"),
                              .CreationFlag = true,
                              .AddToTree = false,
                              .HelpContext = kHelpContext},
                             seriesNumber, std::forward<Args>(args)...);
    }

    explicit MxMetaSeries(int seriesNumber);
    ~MxMetaSeries() override;

    static constexpr int kImageIndex = 49;
    static constexpr int kHelpContext = 9050;

    bool GetShowSeries() const override { return Flag(coShowSeries); }
    bool GetShowLegend() const override { return Flag(coShowLegend); }
    bool GetShowSEInterval() const override { return Flag(coStandardErrorInterval); }
    bool GetShowSDInterval() const override { return Flag(coStandardDeviationInterval); }
    bool GetShowCI() const override { return Flag(coConfidenceInterval95); }
    bool GetShowCIBand() const override { return Flag(coConfidenceBand95); }
    bool GetIntervalCrossBars() const override { return Flag(coIntervalCrossBars); }
    bool GetUpperLimitOnly() const override { return Flag(coUpperLimitOnly); }
    bool GetBarPlot() const override { return Flag(coBarPlot); }
    bool GetSmoothedAreaBars() const override { return Flag(coSmoothedAreaBars); }
    bool GetInterpolateAreaBars() const override { return Flag(coInterpolateAreaBars); }
    bool GetRestructured() const override { return Flag(coElefanRestructure); }
    bool GetPlotVBGF() const override { return Flag(coPlotVbgf); }
    bool GetLinePlot() const override { return Flag(coLinePlot); }
    bool GetScatterPlot() const override { return Flag(coScatterPlot); }
    bool GetBubblePlot() const override { return Flag(coBubblePlot); }
    bool GetInterpolateLines() const override { return Flag(coInterpolateLines); }
    bool GetShowSampleSize() const override { return Flag(coShowSampleSize); }
    bool GetVerticalText() const override { return Flag(coVerticalText); }
    bool GetShowXY() const override { return Flag(coShowXYValues); }
    bool GetShowTrend() const override { return Flag(coTrendCurve); }
    bool GetShowYDeviation() const override { return Flag(coShowYDeviation); }
    bool GetShowTrendLegend() const override { return Flag(coShowTrendLegend); }
    bool GetFixedTrendLegendPos() const override { return Flag(coFixedTrendLegendPosition); }
    QPointF GetTrendLegendPos() const override { return m_trendLegendPos; }
    bool GetShowTrendCI() const override { return Flag(coTrendConfidenceInterval); }
    bool GetLineBetweenExcluded() const override { return Flag(coLineBetweenExcludedDataPoints); }
    bool GetShowExcludedPoints() const override { return Flag(coShowExcludedDataPoints); }
    bool GetShowExcludedRegions() const override { return Flag(coShowExcludedRegions); }
    bool GetShowOutliers() const override { return Flag(coShowOutliers); }
    bool GetShowTotals() const override { return Flag(coShowTotals); }
    bool GetUseSelectionRegion() const override { return m_useSelectionRegion; }
    MxSeriesRegion* GetSelectionRegion() const override { return m_region.get(); }
    int GetGapWidth() const override { return m_gapWidth; }
    bool GetApplyScale() const override { return m_applyScale; }
    double GetScaleFactor() const override { return m_scaleFactor; }
    bool GetApplyInvert() const override { return m_applyInvert; }
    double GetInvertLimit() const override { return m_invertLimit; }

    AMxChartAxis* GetAxis() const override;
    QList<AMxSeries*> GetSeriesList() const override;
    MxTrend* GetTrend() const override { return m_trend.get(); }
    bool UsesAxisScale() const override;
    bool IsMeanSeries() const override { return false; }
    bool HasSampleSize() const override { return m_hasSampleSize; }
    bool IsValid() const override { return true; }
    // The palette position of a new series' colours.
    int GetSeriesNumber() const { return m_seriesNumber; }

    void SetShowSeries(bool value) override { SetFlag(coShowSeries, value); }
    void SetShowLegend(bool value) override { SetFlag(coShowLegend, value); }
    void SetShowSEInterval(bool value) override { SetFlag(coStandardErrorInterval, value); }
    void SetShowSDInterval(bool value) override { SetFlag(coStandardDeviationInterval, value); }
    void SetShowCI(bool value) override { SetFlag(coConfidenceInterval95, value); }
    void SetShowCIBand(bool value) override { SetFlag(coConfidenceBand95, value); }
    void SetIntervalCrossBars(bool value) override { SetFlag(coIntervalCrossBars, value); }
    void SetUpperLimitOnly(bool value) override { SetFlag(coUpperLimitOnly, value); }
    void SetBarPlot(bool value) override { SetFlag(coBarPlot, value); }
    void SetSmoothedAreaBars(bool value) override { SetFlag(coSmoothedAreaBars, value); }
    void SetInterpolateAreaBars(bool value) override { SetFlag(coInterpolateAreaBars, value); }
    void SetRestructured(bool value) override { SetFlag(coElefanRestructure, value); }
    void SetPlotVBGF(bool value) override { SetFlag(coPlotVbgf, value); }
    void SetLinePlot(bool value) override { SetFlag(coLinePlot, value); }
    void SetScatterPlot(bool value) override { SetFlag(coScatterPlot, value); }
    void SetBubblePlot(bool value) override { SetFlag(coBubblePlot, value); }
    void SetInterpolateLines(bool value) override { SetFlag(coInterpolateLines, value); }
    void SetShowSampleSize(bool value) override { SetFlag(coShowSampleSize, value); }
    void SetVerticalText(bool value) override { SetFlag(coVerticalText, value); }
    void SetShowXY(bool value) override { SetFlag(coShowXYValues, value); }
    void SetShowTrend(bool value) override { SetFlag(coTrendCurve, value); }
    void SetShowYDeviation(bool value) override { SetFlag(coShowYDeviation, value); }
    void SetShowTrendCI(bool value) override { SetFlag(coTrendConfidenceInterval, value); }
    void SetShowTrendLegend(bool value) override { SetFlag(coShowTrendLegend, value); }
    void SetFixedTrendLegendPos(bool value) override { SetFlag(coFixedTrendLegendPosition, value); }
    void SetTrendLegendPos(const QPointF& pos) override { m_trendLegendPos = pos; }
    void SetLineBetweenExcluded(bool value) override { SetFlag(coLineBetweenExcludedDataPoints, value); }
    void SetShowExcludedPoints(bool value) override { SetFlag(coShowExcludedDataPoints, value); }
    void SetShowExcludedRegions(bool value) override { SetFlag(coShowExcludedRegions, value); }
    void SetShowOutliers(bool value) override { SetFlag(coShowOutliers, value); }
    void SetShowTotals(bool value) override { SetFlag(coShowTotals, value); }
    void SetUseSelectionRegion(bool value) override { m_useSelectionRegion = value; }
    void SetGapWidth(int value) override { m_gapWidth = value; }
    void SetApplyScale(bool value) override { m_applyScale = value; }
    void SetScaleFactor(double value) override { m_scaleFactor = value; }
    void SetApplyInvert(bool value) override { m_applyInvert = value; }
    void SetInvertLimit(double value) override { m_invertLimit = value; }
    void SetHasSampleSize(bool value) override { m_hasSampleSize = value; }

    // Analytic: types 0..5 and 9; iterative: every type but 5 and 9.
    bool IsTrendTypeAllowed(bool analytic, int type) const override;

    // IMxChartSelection
    QString GetOptionCaption(int option) const override;
    // What the control pane and the option menus offer for the series now.
    MxChartOptionSet GetAvailableOptions() const override;
    // Sets the option on this series and on the series at the same place
    // of every linked chart, then updates, rescales, redraws and refits
    // each of them as the option needs.
    void SetOption(int option, bool value) override;
    // Options 20 to 50 (40 from the trend); false for any other.
    bool GetOption(int option) const override;
    IGraphLayout* GetLayout() const override;

    // IGraphLayoutOwner: no objects below; the linked layouts are those of
    // the series at the same place of the linked charts.
    int GetLayoutSubObjectCount() const override { return 0; }
    IGraphLayout* GetLayoutSubObject(int) const override { return nullptr; }
    QList<IGraphLayout*> GetLinkedLayouts() const override;

    // The elements the series' layout owns (5, 8, 13..21, 29..32) and its
    // area element (12 "Plot area").
    virtual GraphElementSet GetLayoutElements() const;
    virtual int GetAreaElement() const;

    // The data series (one per page), built by the chart.
    void AddSeries(std::unique_ptr<AMxSeries> series);
    void ClearSeries();
    // The series at the same position on the same-numbered axis of each
    // chart linked to this series' chart (linked charts with fewer series
    // are left out).
    QList<AMxMetaSeries*> LinkedSeries() const;

    // IMxMetaSeriesPlane: the regions of the trend's filter list live
    // until the series is freed.
    MxSeriesRegion* AdoptRegion(std::unique_ptr<MxSeriesRegion> region) override;

    // The 38 attributes, then "selreg", "gle", "trend", then the node's
    // own content; reading takes the first child of each name.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    // After the property dialog: the default filter, the fits, the
    // chart's series and picture, and the window that shows it.
    void PropertiesChanged() override;

protected:
    // Makes the layout, the trend and the selection region.
    void Initialize(const XmlElement* node) override;
    // The values of a new series when there is no element.
    void Create(const TNodeParams& params) override;
    // Frees the data series, the layout, the trend and the regions, then
    // the node.
    void Teardown() override;

    IChart* Chart() const;

private:
    bool Flag(int option) const { return m_flags[static_cast<size_t>(option)]; }
    void SetFlag(int option, bool value) { m_flags[static_cast<size_t>(option)] = value; }
    // The setter of a boolean option (a subclass may override it).
    void SetFlagThroughSetter(int option, bool value);
    void SetNewValues();
    void FreeOwned();

    int m_seriesNumber;
    std::array<bool, coPlotVbgf + 1> m_flags{};
    QPointF m_trendLegendPos;
    int m_gapWidth = 0;
    bool m_applyScale = false;
    double m_scaleFactor = 1;
    bool m_applyInvert = false;
    double m_invertLimit = 0;
    bool m_useSelectionRegion = false;
    bool m_hasSampleSize = false;

    // Freed in reverse order of declaration when the node is deleted
    // without Free: the data series first, the regions last.
    std::vector<std::unique_ptr<MxSeriesRegion>> m_adoptedRegions;
    std::unique_ptr<MxSeriesRegion> m_region;
    std::unique_ptr<MxTrend> m_trend;
    std::unique_ptr<MxGraphLayout> m_layout;
    std::vector<std::unique_ptr<AMxSeries>> m_series;
};
