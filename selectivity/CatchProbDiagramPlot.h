#pragma once

// The drawing of the selection curves: the diagram writes the legend of
// the combined curve beside its plot (CatchProbDiagramPlot), the chart's
// coordinate system draws the part of the combined curve that the catch
// correction does not use in the excluded style, the cut level, the line
// at the maximum and each gear's mode (CatchProbCoordSystem), and the
// length axis writes each gear's label at its mode (CatchProbXAxis).
//
// The excluded style is the complement of the marker line's colour
// (element 30), its width and pen style 2 (dashed).

#include <QColor>
#include <QList>
#include <QString>

#include "charts/drawing/CoordSystem.h"
#include "charts/drawing/DiagramPlot.h"
#include "charts/drawing/IntervalAxis.h"

class AMxMetaSeries;
class MxSelPlotApp;
class QPainter;

// The position of a length on the selection chart's length axis: the
// length itself on a continuous axis, else (length - first class) x
// (class count - 1) / (last class - first class), the category scale.
double LengthToClassPosition(const MxSelPlotApp& app, bool continuous, double length);

// The pen of the excluded part of the combined curve, from the layout of
// Meta's marker line.
struct ExcludedStyle
{
    QColor Color;
    double Width = 1;
    int PenStyle = 2;
};
ExcludedStyle ExcludedStyleOf(const AMxMetaSeries* meta);

class CatchProbDiagramPlot : public MxDiagramPlot
{
public:
    using MxDiagramPlot::MxDiagramPlot;

protected:
    // The members right of the legend's band at the left edge: one column
    // when both texts fit one after the other along the height, else side
    // by side, a text longer than the height in further lines (the first
    // one after " for ", then at blanks).
    void ArrangeMembers(QPainter& canvas, const QRect& area, double scale) override;
    // The diagram's legend lines (the result block) start right of the
    // band.
    void DrawLegend(QPainter& canvas, QPointF topLeft, double bottom) override;
    // The inherited background, then, when the first linked chart shows
    // its curves as lines, the two legend texts turned a quarter at the
    // left edge, each after a 30-unit line sample.
    void DrawBackground(QPainter& canvas, const QRectF& outer, const QRectF& inner) override;

private:
    // The combined curve the legend stands for and the data set; none when
    // the legend is not drawn.
    struct CurveLegend
    {
        AMxMetaSeries* combined = nullptr;
        MxSelPlotApp* app = nullptr;
        QString texts[2];
    };
    CurveLegend Legend() const;
    // The line samples' and texts' sizes, in the combined curve's layout.
    struct LegendMetrics
    {
        double sample = 0;
        double gap = 0;
        double textHeight = 0;
    };
    LegendMetrics Measure(QPainter& canvas, const CurveLegend& legend);
    // One stretch of a legend column: a line sample (of the combined
    // curve, of its unused part, or room as long as one) and a text.
    enum class Sample { Curve, Unused, Room };
    struct Piece
    {
        Sample sample = Sample::Curve;
        QString text;
    };
    // The pieces in columns side by side, each filled upwards from the
    // bottom while it has Height.
    QList<QList<Piece>> LayOutLegend(QPainter& canvas, const CurveLegend& legend, const LegendMetrics& m,
                                     double height);
    double PieceLength(QPainter& canvas, const LegendMetrics& m, const Piece& piece);
    // Text as one piece after a sample, or in further pieces after room as
    // long as one, each at most Height long, broken at blanks.
    void AddPieces(QPainter& canvas, const LegendMetrics& m, Sample sample, const QString& text, double height,
                   QList<Piece>& pieces);

    QList<QList<Piece>> m_legendColumns;
    // Where the band ends on the right; 0 without it.
    double m_bandRight = 0;
};

class CatchProbCoordSystem : public MxCoordSystem
{
public:
    using MxCoordSystem::MxCoordSystem;

    // After the library's Lines pass: a gear curve draws its mode line, the
    // combined curve the cut line and the line at the maximum.
    void DrawPass(QPainter& canvas, int pass, int index) override;
    // A segment of the combined curve below the cut level, or beyond the
    // maximum with the descending leg excluded, in the excluded style.
    void DrawMarkerLine(QPainter& canvas, int index, double xValue, double yValue, double fromX, double fromY,
                        double toX, double toY) override;

    // The series is the combined curve (first meta-series of its axis).
    bool IsCombinedCurve() const;
    // The meta-series' place in its axis' list (0 the combined curve).
    int MetaSeriesPosition() const;
};

class CatchProbXAxis : public MxIntervalAxis
{
public:
    using MxIntervalAxis::MxIntervalAxis;

    // The inherited axis; then, when the axis shows its labels, the label
    // of each gear whose mode lies below the last length class, turned a
    // quarter, at the mode.
    void DrawAxis(QPainter& canvas, bool xAxisUp, bool xAxisLeft) override;
    double GetMaxIntervalValue() const override { return 999; }
    // The row of the interval values holds the gears' labels turned a
    // quarter: it is as deep as the longest of them that is drawn.
    QSizeF GetIntervalValueSize(QPainter& canvas) override;

private:
    // A gear's label and the length of its mode, for each gear whose mode
    // lies below the last length class; none without a run.
    struct ModeLabel
    {
        double mode;
        QString text;
    };
    QList<ModeLabel> ModeLabels() const;
};
