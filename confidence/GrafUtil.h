#pragma once

// The drawing primitives of every Pavrel plot, on one picture (a QImage).
//
// Using it
// --------
//   QImage picture(911, 600, QImage::Format_RGB32);
//   TGrafUtil g(settings);              // the white-background flag lives there
//   g.Begin(picture);                   // a painter on the picture
//   g.ClearPlot();
//   g.SetPlotFont(font, false);         // line height from this font
//   g.SetDrawColour(4);                 // axes and texts
//   g.SetTextAlign(1, 4);               // centred, bottom
//   g.DrawText(100, 50, "Survey 2019");
//   g.End();
//
// Positions follow the old canvas: a text is anchored at the top-left of
// its cell (shifted by the alignment), angles are tenths of a degree
// counter-clockwise.  Every text drawn is logged with its anchor, alignment,
// colour, orientation and the cell it covers (Texts()), every box with its
// rectangle (Boxes()), so tests read what a plot says without reading
// pixels.

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QVector>

#include "core/drawing/Colors.h"

class QImage;

namespace pavrel {

struct PavrelSettings;
struct SampleStore;

// One text as drawn.
struct DrawnText
{
    QString Text;
    int X = 0, Y = 0;            // the anchor given to DrawText
    int HAlign = 0, VAlign = 3;  // 0 left, 1 centre, 2 right; 1 middle, 3 top, 4 bottom
    TColor Colour = 0;
    bool Vertical = false;
    QRect Box;  // the cell it covers on the picture, turned with the text
};

// The colour of a code (0..11) on the white or the olive background; -1 for
// a code above 11 (the colour stays).
TColor ColourByCode(int code, bool whiteBackground);

// The rounded-up axis maximum: max and the number of ticks (max below 10
// stays, with 10 ticks).  Step is max / ticks.
struct NiceAxis
{
    double Max = 0;
    int Ticks = 10;
    double Step = 0;
};
NiceAxis NiceScale(double max);

// The top of a value axis over max, and its tick count and value step c:
// c = Round(max' / ticks) (at least 1) from NiceScale; top c x ticks, or with
// histogramTop Round(max'); when c = 1 the top is Trunc(max + 1) and so are
// the ticks (a top of 1 gets the ten subdivisions of the tick rules).
struct AxisTop
{
    int Top = 1;
    int Ticks = 1;
    int ValueStep = 1;
};
AxisTop AxisTopOf(double max, bool histogramTop);

// The ticks of a value axis as DrawAxisTicks lays them out: every step's y
// and whether it is major, the labels with their y.
struct TickLayout
{
    struct Label
    {
        QString Text;
        int Y = 0;
    };
    int Subdivisions = 1;
    int Steps = 0;
    int SkipFactor = 1;
    QVector<int> StepY;
    QVector<Label> Labels;  // major labels and, with ten subdivisions, "0.1".."0.9"
};
TickLayout AxisTickLayout(int topY, int lineHeight, int labelStep, int ticks,
                          double pixelsPerUnit, double valueStep, double minimum, int bottomY);

class TGrafUtil
{
public:
    explicit TGrafUtil(const PavrelSettings& settings) : m_settings(settings) {}

    void Begin(QImage& picture);
    void End();
    bool Active() const { return m_painter.isActive(); }

    void ClearPlot();
    int PlotWidth() const;
    int PlotHeight() const;
    void SetDrawColour(int code);
    TColor DrawColour() const { return m_colour; }
    void SetPlotFont(const QFont& font, bool vertical);
    void SetPenStyle(int style, int widthCode);
    void SetBrush(int style, int code);  // style 0 solid, 1 clear
    void SetTextAlign(int horizontal, int vertical);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    int LineHeight() const { return m_lineHeight; }
    void TextOutRotated(int x, int y, int angle, const QString& text);
    void DrawText(int x, int y, const QString& text, bool vertical = false);
    void DrawLine(int x1, int y1, int x2, int y2);
    // Lines and boxes drawn from now on show only inside Rect (a null
    // rectangle: everywhere); a box is logged as the part that shows.
    void SetClip(const QRect& rect);
    void DrawBox(int x1, int y1, int x2, int y2);
    void DrawCentredBox(int x1, int x2, double value, double sign, double scale, double factor1,
                        double factor2, int bottom, int& y);
    void DrawAxisTicks(int x, int rightX, int topY, bool topLine, bool grid, int tickLength,
                       int labelStep, int ticks, double pixelsPerUnit, double valueStep,
                       double minimum, int bottomY);
    void DrawYAxisTitle(const SampleStore& sample, int x, int y, const QString& code,
                        bool percent);
    void DrawLegendEntry(int x, int y, const QString& text1, bool wide, int height, int gap,
                         int offset, const QString& text2, const QString& text3);
    void DrawLegendTexts(int x, int y, int colour, bool percentiles, bool extra,
                         int confidence, const QString& se, const QString& text,
                         const QString& extraText);
    void SetPixel(int x, int y, int code);

    const QString& AxisTitle() const { return m_axisTitle; }
    const QVector<DrawnText>& Texts() const { return m_texts; }
    const QVector<QRect>& Boxes() const { return m_boxes; }
    void ClearLog();

private:
    void ApplyPen();

    const PavrelSettings& m_settings;
    QImage* m_picture = nullptr;
    QPainter m_painter;
    QFont m_font;
    TColor m_colour = 0;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    int m_penWidth = 1;
    int m_brushStyle = 0;
    TColor m_brushColour = 0;
    int m_hAlign = 0, m_vAlign = 3;
    bool m_verticalText = false;
    int m_lineHeight = 0;
    QRect m_clip;
    QString m_axisTitle;
    QVector<DrawnText> m_texts;
    QVector<QRect> m_boxes;
};

}  // namespace pavrel
