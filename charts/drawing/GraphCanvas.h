#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QSizeF>
#include <QString>

#include <functional>
#include <utility>

class QPainter;

// One figure as it reached the canvas: the graph element it was drawn
// with and its device points (rounded), for the tests' recording canvas.
struct DrawnPrimitive
{
    QString kind;  // "line", "box", "polygon", "frame", "arc", "marker", "text"
    int element = 0;
    QList<QPoint> points;
    int penWidth = 0;
    QColor pen;
    Qt::PenStyle penStyle = Qt::NoPen;
    QColor fill;  // invalid when nothing is filled
    QString text;
    int hAlign = -1;
    int vAlign = -1;
    double angle = 0;
    // A text drawn in an italic font.
    bool italic = false;
};

// What the drawing base draws on: a painter together with the text
// metrics of one drawing.  While a canvas lives it is attached to its
// painter, so every directed graph object that draws on that painter
// measures through it and reports its figures to it:
//
//   QPainter painter(&image);
//   PainterCanvas canvas(painter);
//   plot.Draw(painter);        // measures through the canvas' cache
//
// The metrics of each font are looked up once per drawing.
class MxGraphCanvas
{
public:
    explicit MxGraphCanvas(QPainter& painter);
    virtual ~MxGraphCanvas();
    MxGraphCanvas(const MxGraphCanvas&) = delete;
    MxGraphCanvas& operator=(const MxGraphCanvas&) = delete;

    QPainter& Painter() const { return m_painter; }
    // The canvas attached to this painter, or null.
    static MxGraphCanvas* Of(const QPainter& painter);

    // Width and line height of the text in the font.
    virtual QSize TextSize(const QFont& font, const QString& text);
    virtual int Ascent(const QFont& font);
    // The width of the widest of the texts Text(0) .. Text(Count - 1) in
    // the font, as TextSize gives them; a null text stands for none.
    virtual int WidestText(const QFont& font, int count, const std::function<QString(int)>& text);
    // Whether the canvas wants Record called: a real drawing does not, so
    // nothing is assembled for it.
    virtual bool Records() const { return false; }
    // Called with every figure drawn (shadows not included) when Records.
    virtual void Record(const DrawnPrimitive& primitive) { (void)primitive; }

private:
    const QFontMetrics& Metrics(const QFont& font);

    QPainter& m_painter;
    MxGraphCanvas* m_previous;
    // A drawing uses a handful of fonts: a short list compared by value
    // beats hashing each font's description at every measurement.
    QList<std::pair<QFont, QFontMetrics>> m_metrics;
};

// The canvas of real drawings: a painter on an image or a printer, text
// measured by the painter's device.
class PainterCanvas : public MxGraphCanvas
{
public:
    using MxGraphCanvas::MxGraphCanvas;
    // The widths the device gives, kept across drawings (TextWidthMemo):
    // an axis of many categories measures its labels at every paint.
    int WidestText(const QFont& font, int count, const std::function<QString(int)>& text) override;
};
