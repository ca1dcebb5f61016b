#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include "charts/drawing/DiagramTargetPlot.h"

class IDiagramTarget;
class MxDiagram;
class QPainter;

// The grid of a diagram's members: the cell of each of Count members in
// Columns columns (rows as needed) over Area.  Inner edges are whole units,
// rounded up on the left and top except in the first column and row and
// down on the right and bottom except in the last, so neighbours never
// overlap; the outer edges are Area's.
QList<QRect> DiagramCells(const QRect& area, int count, int columns);

// The picture a view draws a diagram in, for an area of Area pixels of
// which the drawing leaves Inset free at the right and bottom: the area,
// or larger where the members' cells would be smaller than their charts
// need, and the view scrolls.  Any other target takes the area.  Charts
// made ready to be measured tell what their drawing would (a fit that
// failed): the notices come with the size.
struct ReadablePicture
{
    QSize size;
    MxDrawingNotices notices;
};
ReadablePicture ReadablePictureSize(IDiagramTarget* target, const QSize& area, int inset, double scale);

// Draws one diagram into a rectangle of a canvas: the area background, the
// title, the two subtitles on their sides, the resolved members in a grid
// and the legend text.  Each member draws through its own plot; what the
// members' drawings have to tell the user is collected with the diagram's
// own notices.  The analyses and the selectivity program override single
// steps.
//
//   MxDiagramPlot plot(diagram);
//   plot.Draw(painter, QRectF(0, 0, 999, 699), 1.0);
class MxDiagramPlot : public MxDiagramTargetPlot
{
public:
    explicit MxDiagramPlot(MxDiagram* diagram);
    ~MxDiagramPlot() override;

    void Draw(QPainter& canvas, const QRectF& rect, double scale) override;
    // Larger than Rect where a member's cell would be smaller than its
    // chart needs: every cell takes the least size the neediest member
    // asks, the bands of the titles and the legend as they are at that
    // size.
    QSizeF ReadableSize(QPainter& canvas, const QRectF& rect, double scale) override;
    bool ReadableAt(QPainter& canvas, const QRectF& rect, double scale) override;

    // The rectangle, member area and subtitle anchors of the last Draw.
    QRectF DrawnRect() const { return m_rect; }
    QRect MemberArea() const { return m_memberArea; }
    QPointF Subtitle1Anchor() const { return m_subtitle1; }
    QPointF Subtitle2Anchor() const { return m_subtitle2; }

protected:
    // Lays the resolved members out over Area and draws each in its cell;
    // the diagram's Columns is set to the default count while it is used.
    virtual void ArrangeMembers(QPainter& canvas, const QRect& area, double scale);
    virtual void DrawTitle(QPainter& canvas, double x, double y);
    virtual void DrawSubtitle1(QPainter& canvas, bool rotated, double x, double y);
    virtual void DrawSubtitle2(QPainter& canvas, bool rotated, double x, double y);
    virtual void DrawLegend(QPainter& canvas, QPointF topLeft, double bottom);
    // Where each legend line goes, column by column under the legend's
    // place; the lines past the picture's right edge get none.
    QList<QPointF> LegendPlaces(QPainter& canvas, QPointF topLeft, double bottom);
    void FitLegendLines(QPainter& canvas, const QStringList& entries, QPointF topLeft, double bottom);
    virtual void DrawBackground(QPainter& canvas, const QRectF& outer, const QRectF& inner);
    // The size of a text in an element's font; the tests fix the metrics.
    virtual QSize MeasureText(QPainter& canvas, int element, const QString& text);
    // Draws a text of an element with its top centred on (X, Y) or, turned
    // a quarter, its middle on X; tests record it.
    virtual void PlaceText(QPainter& canvas, int element, bool rotated, const QString& text, double x, double y);
    // Draws a legend line with its top-left corner at (X, Y).
    virtual void PlaceLegendLine(QPainter& canvas, const QString& text, double x, double y);
    // The room a subtitle (1 or 2) needs beside its text on its first line;
    // its lines break that much earlier.
    virtual double SubtitleLead(QPainter& canvas, int subtitle)
    {
        (void)canvas;
        (void)subtitle;
        return 0;
    }

    // The lines of a text broken at blanks so that each fits Room (a word
    // longer than that keeps a line of its own).
    QStringList BreakText(QPainter& canvas, int element, const QString& text, double room);
    double WidestLine(QPainter& canvas, int element, const QStringList& lines);
    // The lines one under the other from (X, Y) centred on X, or turned a
    // quarter side by side, as PlaceText places one.
    void PlaceLines(QPainter& canvas, int element, bool rotated, const QStringList& lines, double x, double y);
    // The lines of the title and subtitles of the current drawing.
    const QStringList& Subtitle2Lines() const { return m_subtitle2Lines; }

    MxDiagram* Diagram() const { return m_diagram; }

private:
    // The bands of the title, subtitles and legend in R, and the member
    // area they leave.
    void Place(QPainter& canvas, const QRectF& r, double scale);
    // How much wider and higher the member area laid out in R must be for
    // every member to be read; Measured: by as much as the neediest
    // member needs, else only whether it must grow.  Nothing is drawn.
    QSizeF Lacking(QPainter& canvas, const QRectF& r, double scale, bool measured);

    MxDiagram* m_diagram;
    QRectF m_rect;
    QPointF m_titleAt;
    QPointF m_legendAt;
    bool m_rotated1 = false;
    bool m_rotated2 = false;
    // While the members are measured instead of drawn: what the member
    // area lacks, and whether each member says how much.
    std::optional<QSizeF> m_lack;
    bool m_lackMeasured = false;
    QRect m_memberArea;
    QPointF m_subtitle1;
    QPointF m_subtitle2;
    QStringList m_titleLines;
    // The legend's lines, each broken to the room right of where it starts.
    QStringList m_legendLines;
    QStringList m_subtitle1Lines;
    QStringList m_subtitle2Lines;
};
