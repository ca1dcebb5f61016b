#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QRectF>
#include <QSizeF>
#include <QList>
#include <QString>
#include <QStringList>

#include "charts/drawing/CoordSystem.h"
#include "charts/drawing/DiagramTargetPlot.h"

class AMxMetaSeries;
class IStatusDisplay;
class AMxTrend;
class MxChart;
class MxTrend;
class MxIntervalAxis;
class MxSeries;
class MxTrendInstance;
class MxTrendValue;
class MxValueAxis;

// Draws one chart into a rectangle: the chart area, the title, the plot
// box, the three drawn axes, every data series through one coordinate
// system each, and the legends (series, mean, trend, Z scale, categories)
// in the right-hand column and under the plot.  A plot lives for one
// drawing: the chart makes it (CreatePlot), the caller draws it once and
// frees it.
//
//   MxChartPlot plot(chart);
//   plot.Draw(painter, QRectF(0, 0, 800, 600), 1.0);
//
// Lengths are canvas units (pixels at scale 1, y down).  The drawn axes
// are Y (0), X (1) and the second Y or Z scale (2).
class MxChartPlot : public MxDiagramTargetPlot, public IMxCoordSystemPlot
{
public:
    explicit MxChartPlot(MxChart* chart);
    ~MxChartPlot() override;

    MxChart* GetChart() const { return m_chart; }

    void Draw(QPainter& canvas, const QRectF& rect, double scale) override;
    // The least size at which the layout keeps the plot, the key and the
    // tick labels of every axis along a side of kLeastLabelledSide or
    // more: the cell's height grows first, as a low cell is what leaves
    // out a row of labels or the key, then its width.
    QSizeF ReadableSize(QPainter& canvas, const QRectF& rect, double scale) override;
    bool ReadableAt(QPainter& canvas, const QRectF& rect, double scale) override;

    // --- layout of the last drawing ---------------------------------------
    // Inside the axis margins.
    QRectF GetPlotArea() const { return m_plotArea; }
    // The drawn "Plot area" box (X axis length by Y extent).
    QRectF GetPlotBox() const { return m_plotBox; }
    // The room of the axes on the right (0), top (1), left (2), bottom (3).
    double GetMargin(int side) const { return m_margins[side]; }
    // The plot rectangle under the title band and above the mean legend.
    QRectF GetPlotRect() const { return m_plotRect; }
    MxIntervalAxis* GetIntervalAxis(int index) const;

    // --- IMxCoordSystemPlot -----------------------------------------------
    MxValueAxis* GetPlotAxis(int index) const override;
    double GetPlotScale() const override { return Scale(); }
    int GetCategoryTextSeries() const override { return m_categoryTextSeries; }
    void SetCategoryTextSeries(int index) override { m_categoryTextSeries = index; }
    QString CategoryLegendText(int index) override;
    double GetViewZoom() const override;
    void AddNotice(const QString& text) override { AddDrawingNotice(text); }

    // --- series legend ------------------------------------------------------
    // Shown meta-series of axes 0 and 2 with a legend and a caption other
    // than "NA"; 0 with the legend off.
    int SeriesLegendCount() const;
    // The widest caption ("NA" counted) plus the symbol's room.
    double SeriesLegendWidth(QPainter& canvas);
    void DrawSeriesLegend(QPainter& canvas, double x, double y, double width);
    // The meta-series the legend names, in the order it names them.
    QList<AMxMetaSeries*> SeriesLegendEntries() const;
    // One entry of the legend: the series' symbol at (X, Y) and Text
    // beside it.
    // Compact: the narrower symbol of the compact key.
    void DrawSeriesLegendEntry(QPainter& canvas, AMxMetaSeries* meta, double x, double y, const QString& text,
                               bool compact = false);
    // The series legend a picture too small for the legends keeps, so that
    // two series stay told apart: its entries side by side in rows under
    // the plot, each name shortened with an ellipsis to an equal share of
    // the row.
    struct CompactKey
    {
        int perRow = 0;
        int rows = 0;
        double nameRoom = 0;
        double entryWidth = 0;
        // The names as the key shows them.
        QStringList names;
    };
    // The compact key's symbols reach this share of a text's height either
    // side of their centre (the legend's twice as far), and its box stands
    // this far around its entries.
    static constexpr double kCompactSymbolReach = 0.6;
    static constexpr double kCompactKeyPad = 3;
    // Names shortened to Room; names that would read alike shortened so
    // keep their first letter and what tells them apart.
    QStringList KeyNames(QPainter& canvas, const QStringList& names, double room) const;
    // Tight: all entries in one row.
    CompactKey MeasureCompactKey(QPainter& canvas, double room, bool tight);
    void DrawCompactKey(QPainter& canvas, const CompactKey& key, double x, double y);

    // --- mean legend --------------------------------------------------------
    void DrawMeanLegend(QPainter& canvas, double x, double y);
    // The symbol of an error interval of size S, left edge X.
    void DrawWhiskerSymbol(QPainter& canvas, int element, double left, double centreY, double size,
                           bool horizontal, bool crossBars);

    // --- trend legends ------------------------------------------------------
    QString TrendLegendTitle(const AMxMetaSeries* meta, const MxTrendInstance* instance) const;
    int TrendLegendLineCount(AMxTrend* trend, bool withTitle) const;
    QSizeF MeasureTrendLegend(QPainter& canvas, AMxMetaSeries* meta, MxTrendInstance* instance);
    // Places and draws the trend legends; ColumnY moves down past those at
    // the default place.
    void DrawTrendLegends(QPainter& canvas, const QRectF& r, double columnX, double& columnY, double freeWidth,
                          double spacing);
    // One legend at (X, Y): Corner is -1 at the default place, else bit 0
    // left and bit 1 top.
    void DrawTrendLegend(QPainter& canvas, AMxMetaSeries* meta, MxTrendInstance* instance, double x, double y,
                         double width, int corner);

    // --- Z scale legend -----------------------------------------------------
    // Width and height; with Draw its bottom-right corner is near (X, Y).
    QSizeF DrawZScaleLegend(QPainter& canvas, double x, double y, bool draw);
    double ZScaleLegendHeight(QPainter& canvas);
    double ZScaleLegendWidth(QPainter& canvas);

    // --- categories legend --------------------------------------------------
    // The first series of the first shown meta-series; axis 2 wins.
    MxSeries* FirstShownSeries(bool axisTwoOnly) const;
    double CategoriesLegendWidth(QPainter& canvas);
    void DrawCategoriesLegend(QPainter& canvas, double left, double top, double width);
    bool IsListedCategory(int index) const;
    // The number of categories the legend walks.
    int CategoryLegendCount() const;

    // How the chart is laid out, each step taking less room than the one
    // before: as its settings say (a picture as large as the layouts were
    // made for); the legends of the right column beside the plot, which
    // keeps clear of them; the series legend under the plot; the legends
    // at their default places left out and the axes' gaps narrowed; the
    // axis titles left out and the chart title on one line; the tick labels
    // left out as well; or, in a picture where even then the plot would be
    // smaller than kLeastPlotSide either way, only the title and a request
    // to enlarge the window.  Tick and category labels thin themselves at
    // every step.  The step is chosen from the measured
    // texts, axes and legends: the data are drawn once.
    enum class Fit
    {
        AsSet,
        LegendsBeside,
        LegendsBelow,
        LegendsLeftOut,
        Bare,
        NoTickLabels,
        Notice
    };
    // The layout of the last drawing.
    Fit GetFit() const { return m_fit; }
    // Draws in this layout, fitting or not (for the tests of the text
    // check, which must see what each layout alone would draw).
    void SetFixedFit(Fit fit) { m_fixedFit = fit; }
    // The request a chart too small to be read draws under its title.
    static QString EnlargeNotice();
    // The least width and height of a plot box worth drawing: a picture
    // with less room for the plot draws the notice.
    static constexpr int kLeastPlotSide = 40;
    // An axis along a plot side at least this long keeps its tick labels,
    // its first and last at least, in every layout that draws the plot.
    static constexpr int kLeastLabelledSide = 60;

protected:
    // The drawn axes, the plot area, the plot box and the coordinate
    // systems; draws the box and every series.
    virtual void LayoutChart(QPainter& canvas, const QRectF& p, const QRectF& r);
    virtual void DrawTitle(QPainter& canvas, double x, double y);

private:
    // The widths the legends of the right column need: the series legend,
    // the categories legend, the widest trend legend at the default place
    // and the widest at a place of its own.
    struct RightColumn
    {
        double series = 0;
        double categories = 0;
        double trends = 0;
        double freeTrends = 0;
        // The trend legends at the default place, one under the other.
        double trendsHeight = 0;
    };
    // The plot rectangle under the title band and above the bands of the
    // legends under it, and where the title stands.
    struct Frame
    {
        QRectF plot;
        double titleY = 0;
        double seriesBand = 0;
        double meanBand = 0;
    };
    struct SystemEntry
    {
        std::unique_ptr<MxCoordSystem> system;
        double position;
    };

    // The meta-series' own layout for the life of the guard.
    class LayoutSwitch;

    // The first layout, in the order of Fit, whose measured plot can show
    // the data; a picture roomy enough draws as set.
    Fit ChooseFit(QPainter& canvas, const QRectF& r);
    // Chooses the layout for R as a drawing would (the fixed one when
    // set), without drawing.
    Fit ChooseFitFor(QPainter& canvas, const QRectF& r);
    // Runs Step, a drawing or a measurement at Scale, with the series,
    // category names and ranges final and the frame's width at the scale
    // from before.
    void WithDrawnValues(double scale, const std::function<void()>& step);
    // The chosen layout shows the plot and the key, and leaves the tick
    // labels out only along sides shorter than kLeastLabelledSide.
    bool KeepsItsTexts() const;
    // In the layout without tick labels, the axes that keep theirs; Fits
    // lays the plot out and answers whether it can be drawn.
    void KeepTickTexts(QPainter& canvas, const std::function<bool()>& fits);
    // One pass over the axes without labels.
    void JudgeTickTexts(QPainter& canvas, const std::function<bool()>& fits);
    Frame FrameOf(QPainter& canvas, const QRectF& r);
    // The legends the layout moves stay inside the picture.
    bool LegendsFit(QPainter& canvas, const QRectF& r, const Frame& frame);
    // Whether the legends at their default places are drawn.
    bool DefaultLegendsShown() const;
    // The legends left out, a series legend of two entries or more stays
    // as a compact key under the plot.
    bool CompactKeyShown() const;
    // The width a compact key may take in the picture R.
    double CompactKeyRoom(const QRectF& r) const;
    // The title of drawn axis Index stays, shortened, in every layout: it
    // is what tells a chart's two value scales apart.
    bool TitlesAreKey(int index) const;
    // Both value scales of a chart of two hold series: their titles can
    // tell the series apart.
    bool ScalesTellSeriesApart() const;
    // The two value scales' titles as drawn name each its own scale.
    bool TitlesToldApart(QPainter& canvas) const;
    bool ZScaleLegendShown() const;
    // A trend legend stands in the right column.
    bool TrendLegendInColumn(const MxTrend* trend) const;
    // The title in lines no wider than the picture.
    QStringList TitleLines(QPainter& canvas, const QRectF& r);
    void DrawLaidOut(QPainter& canvas, const QRectF& r);
    void DrawNotice(QPainter& canvas, const QRectF& r);
    // The drawn axes' margins in P and the plot area inside them.
    void PlaceMargins(QPainter& canvas, const QRectF& p);
    // The height the series legend takes under the plot; 0 when it stands
    // elsewhere.
    double SeriesLegendBand(QPainter& canvas);
    bool SeriesLegendAtDefaultPlace() const;

    void MakeAxes();
    // Two parallel Y axes with their titles at the same end: titles that do
    // not fit side by side over the plot go in two rows, the second Y
    // axis' farther out.
    void RaiseSecondYTitle(QPainter& canvas, const QRectF& p);
    RightColumn MeasureRightColumn(QPainter& canvas);
    // The room the right column takes from the plot rectangle: none unless
    // a drawn axis has its labels at the right and a legend stands in the
    // column at its default place.
    double ReservedColumnWidth(QPainter& canvas);
    // Half the height of the title's box.
    double TitleHalfHeight(QPainter& canvas);
    // Whether a double-Y chart draws its Y axes back to back from the
    // middle, across (first) or up (second).
    std::pair<bool, bool> SplitAxes() const;
    void PlaceAxes(bool splitH, bool splitV);
    // The plot box the placed X axis spans.
    void PlaceBox();
    void MakeSystems(std::vector<SystemEntry>& systems, bool splitH, bool splitV, double unused);
    void RunPasses(QPainter& canvas, std::vector<SystemEntry>& systems, const QRectF& r);
    void PlaceMeanLegend(QPainter& canvas, const QRectF& r, double bottom);
    // The status line of the chart's analysis; none for a plain chart.
    IStatusDisplay* StatusDisplay() const;
    // The widths of the caption and value columns of a trend legend, over
    // the instance's values.
    std::pair<double, double> TrendLegendColumns(QPainter& canvas, const QStringList& captions,
                                                 const QList<MxTrendValue>& values);
    // One layout and draw run of the mean legend; answers the right end.
    double MeanLegendRun(QPainter& canvas, double x, double y, bool draw);

    MxChart* m_chart;
    std::unique_ptr<MxValueAxis> m_axes[3];
    QRectF m_plotArea;
    QRectF m_plotBox;
    QRectF m_plotRect;
    double m_margins[4] = {0, 0, 0, 0};
    int m_categoryTextSeries = 0;
    // The width of the chart box's outline as drawn (at the scale before
    // the drawing), and its frame's width in drawing units.
    int m_chartOutline = 0;
    double m_chartFrame = 0;
    QRectF m_picture;
    // The picture is as large as the layouts were made for.
    bool m_roomy = true;
    QStringList m_titleLines;
    Fit m_fit = Fit::AsSet;
    std::optional<Fit> m_fixedFit;
    bool m_tickTextKept[3] = {false, false, false};
    // The compact key stands in one row, or is left out in a picture that
    // has room for the plot alone.
    bool m_tightKey = false;
    bool m_keyLeftOut = false;
    // The titles of the two value scales stand for the compact key, which
    // left no room for a scale's labels.
    bool m_titlesKey = false;
};
