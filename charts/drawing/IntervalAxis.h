#pragma once

#include <QSizeF>
#include <QString>

class MxSeries;
class QPainter;

#include "charts/drawing/ValueAxis.h"

// A drawn chart axis with its intervals: where ticks and labels go, their
// sizes and gaps, the texts of values and the time intervals of a date
// axis.  The local frame runs along the axis from 0 to the length; +y
// points to the outward side, where ticks, labels and the title go.
class MxIntervalAxis : public MxValueAxis
{
public:
    MxIntervalAxis(MxChartAxis* chartAxis, double scale);

    // With fixed intervals every category gets a whole number of pixels.
    void SetLength(double length) override;

    // The side (0..3) ticks and labels go to, and whether logical y is
    // mirrored so that +y points there.
    int GetOutwardSide() const { return m_outwardSide; }
    void Setup();

    bool IsVertical() const;
    // Line width of the axis element times the scale.
    double AxisLineWidth() const;
    double GetMajorTickLength(bool force) const;
    double GetMinorTickLength(bool force) const;
    double GetAxisGap() const;
    double GetTickTextGap() const;
    double GetLabelGap() const;
    double GetSmallGap() const;

    // Date axes: whole years the axis spans (Min to the day before Max),
    // rounded up; 0 on other axes.
    int GetMonthCount() const;
    double GetTimeIntervalStart(int index) const;
    double GetTimeIntervalEnd(int index) const;
    double GetWeekStart(int index) const;
    double GetMajorValue(int index) const;

    // The text of an axis value with the axis' decimals (a log axis: what
    // the value's magnitude needs), in the user's locale; "" for NaN.
    QString FormatValue(double value) const;
    // X or its reciprocal is 1 or a whole multiple of 10.
    static bool IsMultipleOfTen(double x);

    // The other drawn axes of the plot (Y, X and second Y; any may be
    // null), for the depth of the plot across this axis.
    void SetPlotAxes(MxIntervalAxis* y, MxIntervalAxis* x, MxIntervalAxis* y2);
    // The plot's extent across this axis: the X axis spans the Y lengths,
    // a Y axis the X length.
    double GetPlotDepth() const;
    // What a double-Y chart with perpendicular Y axes leaves unused.
    double GetUnusedLength() const;

    // Tick labels are category numbers (the chart lists the categories).
    bool ShowsCategoryNumbers() const;
    bool HasParallelYAxes() const;
    // The chart's layout (chart area and plot area).
    IGraphLayout* ChartLayout() const;
    double GetChartFrameWidth() const;
    bool HasPlotFrame() const;
    double GetPlotFrameWidth() const;
    // Tick labels read across the axis.
    bool IsTickTextAcross() const;
    bool AreIntervalValuesAcross() const;
    bool HasSecondLine() const;

    // Sizes are (along the axis, across it) in pixels.
    double GetMaxTickTextWidth(QPainter& canvas);
    QSizeF GetTickTextSize(QPainter& canvas);
    QSizeF GetSecondLineSize(QPainter& canvas);
    // The row of the interval values; an axis that writes texts of its own
    // there makes room for them.
    virtual QSizeF GetIntervalValueSize(QPainter& canvas);
    // The widest interval value the axis makes room for.
    virtual double GetMaxIntervalValue() const;
    // Distances from the plot box edge outwards.
    double GetAxisOffset(QPainter& canvas);
    double GetTickTextOffset(QPainter& canvas);
    // How far the end labels of the upright axes beside this one reach
    // past the plot box's edges.
    double CornerLabelReach(QPainter& canvas);
    double GetSecondLineOffset(QPainter& canvas);
    double GetSecondLineExtent(QPainter& canvas);
    double GetIntervalValuesOffset(QPainter& canvas);
    double GetOuterExtent(QPainter& canvas);
    double GetIntervalCaptionWidth(QPainter& canvas);
    // Text when it fits strictly inside Space - 3 x scale, else a middle dot.
    QString FitText(QPainter& canvas, int element, const QString& text, double space, bool across);
    // Where a 10^x exponent goes relative to its "10".
    double Pow10BaseShift(double expWidth, double textHeight) const;
    double Pow10ExpShift(int exponent, double expWidth, double textHeight) const;

    // A vertical axis' title at an end stands this much farther out along
    // the axis, over the title of the parallel axis beside it.
    void SetTitleRaise(double raise) { m_titleRaise = raise; }
    double GetTitleRaise() const { return m_titleRaise; }
    // In a small picture: category names wider than Room are shortened
    // (0, the default: they stand as they are); the title is shortened to
    // Room, left out with 0 (below 0, the default: as it is).
    void SetLabelRoom(double room) { m_labelRoom = room; }
    // The gaps between the plot box, the axis, its labels and its title
    // narrowed.
    void SetCompact(bool compact) { m_compact = compact; }
    // The widest category name as Other measured it, for the same chart
    // axis on the same canvas at the same scale.
    void TakeLabelWidth(const MxIntervalAxis& other);
    // Category names too wide for their share of the axis are wrapped
    // onto up to Most lines and shortened before they are thinned (1:
    // only shortened).
    void SetMostLabelLines(int most) { m_mostLabelLines = most; }
    // Chooses, for the axis drawn Length long, how its category names are
    // wrapped: the fewest categories a name, each name within that room on
    // up to the most lines, before names are left out.
    void PlanLabelLines(QPainter& canvas, double length);
    // The names stand wrapped or shortened within a planned room.
    bool HasPlannedNames() const { return m_namesPlanned; }
    // The tick labels left out, in a picture with no room for them.
    void SetTickTextLeftOut(bool out) { m_tickTextLeftOut = out; }
    // The axis shows its tick labels.
    bool ShowsTickText() const;
    void SetTitleRoom(double room) { m_titleRoom = room; }

    // The title's width and whether it stands at an end of the axis.
    double TitleWidth(QPainter& canvas);
    bool HasEndTitle() const;

    // The room the plot keeps free on Side (0..3) for this axis; Extra is a
    // width asked for by the plot, used once and reset.
    double GetMargin(int side, QPainter& canvas, double& extra);
    // Line, ticks, labels, second line, interval values and title.
    virtual void DrawAxis(QPainter& canvas, bool xAxisUp, bool xAxisLeft);
    void DrawGrid(QPainter& canvas);
    // The title, empty when the axis has no room for it, and as drawn:
    // shortened to its room.
    QString TitleText() const;
    QString ShownTitle(QPainter& canvas) const;

private:
    // Tick labels are the names of the categories.
    bool ShowsCategoryNames() const;
    QString MajorLabel(int index, const QString& firstLine) const;
    void DrawMinorTicks(QPainter& canvas, double lw);
    // Before and After: how far the first label reaches before the axis'
    // start and the last one past its end.
    void DrawTitle(QPainter& canvas, double before, double after);
    // The caption of the interval values at the end its title takes,
    // beyond the values reaching Before and After past the axis' ends.
    void DrawIntervalCaption(QPainter& canvas, double before, double after);

    // Category names that run along the axis and may be wrapped and
    // shortened to their room.
    bool WrapsNames() const;
    // A name as drawn in its lines.
    QStringList NameLines(QPainter& canvas, const QString& name, double room, int most) const;
    // The room of a category's name on an axis of scaled categories.
    double ScaledCategoryRoom(int index) const;

    int m_outwardSide = 0;
    int m_mostLabelLines = 3;
    // The planned wrapping: lines of the widest name, their room and every
    // how many categories a name stands.
    int m_labelLines = 1;
    double m_wrapRoom = 0;
    int m_wrapStep = 1;
    // The names are drawn within the planned room, every m_wrapStep-th.
    bool m_namesPlanned = false;
    bool m_secondLineSeen = false;
    double m_titleRaise = 0;
    double m_labelRoom = 0;
    bool m_compact = false;
    bool m_tickTextLeftOut = false;
    double m_titleRoom = -1;
    MxIntervalAxis* m_plotAxes[3] = {nullptr, nullptr, nullptr};
    // The widest category label, measured once for the categories it was
    // measured over (the layout asks for it many times per drawing).
    struct LabelWidth
    {
        const QPainter* canvas = nullptr;
        const MxSeries* categories = nullptr;
        int count = -1;
        int firstIndex = 0;
        double scale = 0;
        double width = 0;
    };
    LabelWidth m_labelWidth;
};

// The widest category label of the axis' category series over the points
// inside the axes, in the element's font of Drawer; 0 without categories.
double MaxCategoryLabelWidth(MxChartAxis* axis, MxDirectedGraphObject& drawer, QPainter& canvas, int element);
