/*
 * Paints plots onto a QImage in colours chosen by code, and works out the axis scales they need.
 * Begin ties the painter to a picture and End releases it; between them the colour, pen, brush,
 * font and alignment set by one call stay in force for later ones. NiceScale feeds AxisTopOf, and
 * AxisTickLayout computes the positions and labels that DrawAxisTicks paints. DrawText and DrawBox
 * also log what they place in m_texts and m_boxes.
 */
#include "confidence/GrafUtil.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QFontMetrics>
#include <QImage>

#include "confidence/Functions.h"
#include "confidence/PavrelEngine.h"
#include "core/numerics/Round.h"

namespace pavrel {

namespace {

constexpr TColor kOlive = 32896;  // RGB(128, 128, 0) as $00BBGGRR

}  // namespace

// The flag switches some codes so that they stand out from the background: code 4 is black on
// white and white otherwise.
TColor ColourByCode(int code, bool white)
{
    const TColor black = MakeRGB(0, 0, 0), whiteColour = MakeRGB(255, 255, 255);
    switch (code) {
    case 0: return white ? whiteColour : black;
    case 1: return white ? MakeRGB(255, 255, 0) : MakeRGB(128, 0, 0);
    case 2:
    case 3: return MakeRGB(255, 0, 0);
    case 4: return white ? black : whiteColour;
    case 5: return white ? black : MakeRGB(255, 255, 0);
    case 6: return MakeRGB(0, 255, 255);
    case 7: return MakeRGB(0, 128, 0);
    case 8: return MakeRGB(0, 255, 0);
    case 9: return MakeRGB(0, 0, 255);
    case 10: return MakeRGB(128, 128, 128);
    case 11: return white ? whiteColour : kOlive;
    default: return -1;
    }
}

NiceAxis NiceScale(double max)
{
    NiceAxis axis;
    axis.Max = max;
    // Every maximum below 10 keeps its value with ten ticks: between 9.9
    // and 10 the half step would round to 0 and divide by it.
    if (max < 10) {
        axis.Ticks = 10;
        axis.Step = max / axis.Ticks;
        return axis;
    }
    // The number of digits; log10 is exact at the powers of ten.
    const int d = static_cast<int>(std::trunc(std::log10(max))) + 1;
    // r is the power of ten at or below max, at least 10 here, so half of it is never 0 as a
    // divisor. For max 230, r is 100 and base 200; the fraction 0.3 gives 250 in 5 ticks of 50,
    // doubled to 10 of 25. For 270 the fraction 0.7 gives 300 in 6 ticks.
    const auto r = static_cast<std::int64_t>(std::trunc(std::pow(10.0, d - 1)));
    const double e = std::trunc(max / static_cast<double>(r));
    const std::int64_t base = Round(max) / r * r;
    axis.Max = static_cast<double>(max / static_cast<double>(r) - e > 0.5 ? base + r
                                                                           : base + r / 2);
    axis.Ticks = static_cast<int>(Round(axis.Max) / Round(static_cast<double>(r) / 2));
    if (axis.Max > 30 && axis.Ticks <= 5)
        axis.Ticks *= 2;
    axis.Step = axis.Max / axis.Ticks;
    return axis;
}

AxisTop AxisTopOf(double max, bool histogramTop)
{
    const NiceAxis nice = NiceScale(max);
    AxisTop top;
    top.Ticks = nice.Ticks;
    // Steps that round to 0 are lifted to 1 to keep the labels whole. Max 8 has step 0.8, so the
    // top becomes 9 with 9 ticks; max 230 keeps 10 ticks of 25 and top 250.
    top.ValueStep = std::max<int>(1, static_cast<int>(Round(nice.Max / nice.Ticks)));
    if (top.ValueStep == 1) {
        top.Top = static_cast<int>(std::trunc(nice.Max + 1));
        top.Ticks = top.Top;
    } else {
        top.Top = histogramTop ? static_cast<int>(Round(nice.Max)) : top.ValueStep * top.Ticks;
    }
    return top;
}

TickLayout AxisTickLayout(int topY, int lineHeight, int labelStep, int ticks,
                          double pixelsPerUnit, double valueStep, double minimum, int bottomY)
{
    TickLayout t;
    // Few ticks get more subdivisions. Four ticks of 25 give 8 steps of 12.5; at 2 pixels per unit
    // and bottomY 300 they lie at 300, 275 and so on up to 100.
    t.Subdivisions = ticks <= 1 ? 10 : ticks <= 3 ? 5 : ticks <= 8 ? 2 : 1;
    const int majors = std::max(ticks, 1);
    t.Steps = majors * t.Subdivisions;
    const double step = valueStep / t.Subdivisions;
    const int axisHeight = std::max(1, bottomY - topY);
    const bool overlap = ticks > 14 || axisHeight < lineHeight * t.Steps;
    // Up to 14 ticks the factor follows the crowding: 8 steps of 30 pixels on an axis of 200 give
    // 240 / 200 + 1 = 2. From 15 ticks on labelStep decides, held to at least 1 because it becomes
    // a divisor below.
    if (overlap)
        t.SkipFactor = ticks < 15 ? lineHeight * t.Steps / axisHeight + 1 : std::max(labelStep, 1);
    for (int i = 0; i <= t.Steps; ++i) {
        const int y = static_cast<int>(Round(bottomY - step * pixelsPerUnit * i));
        t.StepY << y;
        if (t.Subdivisions == 10 && ticks <= 1 && i >= 1 && i <= 9)
            t.Labels << TickLayout::Label{FormatNumber(3, 1, i * 0.1), y};
        if (i % t.Subdivisions == 0) {
            // minimum shifts the label but not y. The skip test looks at the value, not the tick
            // number: with factor 2 the label 50 stays while 25 and 75 go.
            const std::int64_t value = Round(valueStep * (i / t.Subdivisions) + minimum);
            if (value % t.SkipFactor == 0)
                t.Labels << TickLayout::Label{QString::number(value), y};
        }
    }
    return t;
}

// Starting the painter resets its font and pen, so the stored ones are applied again, and m_clip
// is emptied to match. The picture is held by pointer and must live at least until End.
void TGrafUtil::Begin(QImage& picture)
{
    m_picture = &picture;
    m_painter.begin(&picture);
    // Exact colours: no blending at edges.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setFont(m_font);
    ApplyPen();
    m_clip = QRect();
    ClearLog();
}

void TGrafUtil::End()
{
    if (m_painter.isActive())
        m_painter.end();
}

void TGrafUtil::ClearLog()
{
    m_texts.clear();
    m_boxes.clear();
}

void TGrafUtil::ClearPlot()
{
    m_painter.fillRect(QRect(0, 0, PlotWidth(), PlotHeight()),
                       ToQColor(m_settings.WhiteBackground ? MakeRGB(255, 255, 255) : kOlive));
}

int TGrafUtil::PlotWidth() const
{
    return m_picture ? m_picture->width() : 0;
}

int TGrafUtil::PlotHeight() const
{
    return m_picture ? m_picture->height() : 0;
}

void TGrafUtil::ApplyPen()
{
    QPen pen(ToQColor(m_colour));
    pen.setStyle(m_penStyle);
    pen.setWidth(m_penWidth);
    m_painter.setPen(pen);
}

void TGrafUtil::SetDrawColour(int code)
{
    const TColor c = ColourByCode(code, m_settings.WhiteBackground);
    if (c < 0)
        return;
    m_colour = c;
    ApplyPen();
}

void TGrafUtil::SetPlotFont(const QFont& font, bool vertical)
{
    m_font = font;
    if (m_painter.isActive())
        m_painter.setFont(font);
    m_lineHeight = QFontMetrics(font).height();
    m_verticalText = vertical;
}

void TGrafUtil::SetPenStyle(int style, int widthCode)
{
    m_penStyle = style == 1 ? Qt::DotLine : Qt::SolidLine;
    if (widthCode == 0)
        m_penWidth = 1;
    else if (widthCode == 2)
        m_penWidth = 2;
    ApplyPen();
}

void TGrafUtil::SetBrush(int style, int code)
{
    m_brushStyle = style;
    const TColor c = ColourByCode(code, m_settings.WhiteBackground);
    if (c >= 0)
        m_brushColour = c;
}

// Horizontal codes are 0 left, 1 centre, 2 right; vertical ones 1 middle, 3 top, 4 bottom. Another
// code, such as -1, keeps that direction as it is.
void TGrafUtil::SetTextAlign(int horizontal, int vertical)
{
    if (horizontal >= 0 && horizontal <= 2)
        m_hAlign = horizontal;
    if (vertical == 1 || vertical == 3 || vertical == 4)
        m_vAlign = vertical;
}

int TGrafUtil::TextWidth(const QString& text) const
{
    return QFontMetrics(m_font).horizontalAdvance(text);
}

int TGrafUtil::TextHeight(const QString&) const
{
    return QFontMetrics(m_font).height();
}

// angle counts tenths of a degree anticlockwise, while QPainter turns clockwise, hence the minus:
// 900 becomes -90. Without save and restore the shift and turn would apply to what is drawn next.
void TGrafUtil::TextOutRotated(int x, int y, int angle, const QString& text)
{
    m_painter.save();
    m_painter.setPen(ToQColor(m_colour));
    m_painter.translate(x, y);
    m_painter.rotate(-angle / 10.0);
    // The anchor is the top-left of the text cell, the painter's the
    // baseline.
    m_painter.drawText(QPoint(0, QFontMetrics(m_font).ascent()), text);
    m_painter.restore();
}

void TGrafUtil::DrawText(int x, int y, const QString& text, bool vertical)
{
    const int w = TextWidth(text);
    const int h = TextHeight(text);
    // For a text 40 wide and 12 high, centred both ways at (100, 50), the offsets are 20 and 6.
    // Level, the box starts at (80, 44); turned, it starts at (94, 30) and is 40 tall, and the
    // drawing begins at its foot, y = 70.
    const int wOffset = m_hAlign == 2 ? w : m_hAlign == 1 ? w / 2 : 0;
    const int hOffset = m_vAlign == 4 ? h : m_vAlign == 1 ? h / 2 : 0;
    const bool turned = vertical || m_verticalText;
    // A turned text reads bottom to top: its cell stands up from the anchor.
    const QRect box = turned ? QRect(x - hOffset, y + wOffset - w, h, w) : QRect(x - wOffset, y - hOffset, w, h);
    m_texts << DrawnText{text, x, y, m_hAlign, m_vAlign, m_colour, turned, box};
    if (turned)
        TextOutRotated(x - hOffset, y + wOffset, 900, text);
    else
        TextOutRotated(x - wOffset, y - hOffset, 0, text);
}

void TGrafUtil::DrawLine(int x1, int y1, int x2, int y2)
{
    m_painter.drawLine(x1, y1, x2, y2);
}

// The rectangle is kept as well, because DrawBox cuts its logged boxes by it.
void TGrafUtil::SetClip(const QRect& rect)
{
    m_clip = rect;
    if (rect.isNull())
        m_painter.setClipping(false);
    else
        m_painter.setClipRect(rect);
}

void TGrafUtil::DrawBox(int x1, int y1, int x2, int y2)
{
    // The old rectangle covers x1..x2 and y1 up to the row before y2.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    const QRect box(QPoint(left, top), QPoint(right + 1, bottom));
    if (m_clip.isNull())
        m_boxes << box;
    else if (box.intersects(m_clip))
        m_boxes << (box & m_clip);
    // A box without height is logged above but not painted.
    if (bottom - 1 < top)
        return;
    const QRect cells(QPoint(left, top), QPoint(right, bottom - 1));
    if (m_brushStyle == 0)
        m_painter.fillRect(cells, ToQColor(m_brushColour));
    // The outline must not fill the cells again. drawRect paints one pixel further right and down
    // than the size given, hence the -1.
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(cells.adjusted(0, 0, -1, -1));
}

void TGrafUtil::DrawCentredBox(int x1, int x2, double value, double sign, double scale,
                               double factor1, double factor2, int bottom, int& y)
{
    const int centre = static_cast<int>(Round((x1 + x2) / 2.0));
    const int half = static_cast<int>(Round(0.2 * factor1 * factor2));
    // With y = 200, value 10, scale 3 and bottom 210, m is 30: the box runs from 170 to 210, cut
    // at bottom, the line lies at 200 and y returns as 170. A sign of 0 or less, or a value that
    // is not finite, gives m = 0: the line is still drawn and y stays.
    const int m = sign > 0 && std::isfinite(value) ? static_cast<int>(Round(value * scale)) : 0;
    DrawBox(centre - half, y - m, centre + half, std::min(y + m, bottom));
    DrawLine(centre - half, y, centre + half + 1, y);
    y -= m;
}

void TGrafUtil::DrawAxisTicks(int x, int rightX, int topY, bool topLine, bool grid,
                              int tickLength, int labelStep, int ticks, double pixelsPerUnit,
                              double valueStep, double minimum, int bottomY)
{
    SetTextAlign(2, 1);
    const TickLayout t = AxisTickLayout(topY, m_lineHeight, labelStep, ticks, pixelsPerUnit,
                                        valueStep, minimum, bottomY);
    const int colour = 4;
    for (int i = 0; i < t.StepY.size(); ++i) {
        const int y = t.StepY[i];
        const bool major = i % t.Subdivisions == 0;
        DrawLine(x - (major ? 2 * tickLength : tickLength), y, x, y);
        // The grid leaves out the bottom position and puts colour 4 back, as the next tick is
        // drawn with the current colour.
        if (grid && i > 0) {
            SetDrawColour(2);
            DrawLine(x, y, rightX, y);
            SetDrawColour(colour);
        }
    }
    for (const TickLayout::Label& label : t.Labels) {
        // A point in the text marks the tenths labels, which stand at short ticks: with x = 60 and
        // tickLength 4 they end at 51, whole numbers at 47.
        const bool minor = label.Text.contains(QLatin1Char('.'));
        DrawText(x - (minor ? tickLength : 2 * tickLength) - 5, label.Y, label.Text);
    }
    if (topLine && !t.StepY.isEmpty()) {
        SetDrawColour(2);
        DrawLine(x, t.StepY.last(), rightX, t.StepY.last());
        SetDrawColour(colour);
    }
}

void TGrafUtil::DrawYAxisTitle(const SampleStore& sample, int x, int y, const QString& code,
                               bool percent)
{
    m_axisTitle = (percent ? QStringLiteral("% ") : QString()) + YLabelText(sample, code);
    SetTextAlign(0, 1);
    DrawText(x - 30, y - static_cast<int>(Round(1.5 * m_lineHeight)), m_axisTitle);
    SetTextAlign(1, -1);
}

void TGrafUtil::DrawLegendEntry(int x, int y, const QString& text1, bool wide, int height,
                                int gap, int offset, const QString& text2, const QString& text3)
{
    const int saved = m_hAlign;
    SetTextAlign(0, 3);
    const int text3X = x + offset;
    // text3 stands before text2: with x 100, offset 40, text3 30 wide and a gap of 20 they start
    // at 140 and 195 when wide is set. The background is filled before the texts, which it would
    // otherwise cover.
    const int text2X = text3X + TextWidth(text3) + 5 + (wide ? gap : 0);
    const int right = std::max(text3X + TextWidth(text3), text2X + TextWidth(text2));
    const TColor brush = m_brushColour;
    const int style = m_brushStyle;
    SetBrush(0, 11);
    m_painter.fillRect(QRect(QPoint(x - 2, y), QPoint(right + 2, y + height - 1)),
                       ToQColor(m_brushColour));
    m_brushColour = brush;
    m_brushStyle = style;
    DrawText(x, y, text1);
    if (!text3.isEmpty())
        DrawText(text3X, y, text3);
    if (!text2.isEmpty())
        DrawText(text2X, y, text2);
    // Horizontal alignment and brush are restored; the vertical alignment stays at top.
    m_hAlign = saved;
}

void TGrafUtil::DrawLegendTexts(int x, int y, int colour, bool percentiles, bool extra,
                                int confidence, const QString& se, const QString& text,
                                const QString& extraText)
{
    const int half = static_cast<int>(std::trunc(0.4 * m_lineHeight));
    const int mid = y + m_lineHeight / 2;
    SetBrush(0, colour);
    SetDrawColour(4);
    DrawBox(x - half, mid - half, x + half, mid + half);
    SetTextAlign(0, 3);
    // cursor is the left end of the next piece and moves on by the measured widths, so without an
    // SE the error bar closes up to the text.
    int cursor = x + half + 5;
    const QString equals = QStringLiteral("= ");
    DrawText(cursor, y, equals);
    cursor += TextWidth(equals);
    DrawText(cursor, y, text);
    cursor += TextWidth(text) + 10;
    if (!se.isEmpty()) {
        DrawLine(cursor, mid, cursor + 10, mid);
        const QString seText = QStringLiteral("\u00B1 ") + se + QStringLiteral(",");
        DrawText(cursor + 14, y, seText);
        cursor += 14 + TextWidth(seText) + 10;
    }
    // An error bar with its caps, then what it spans.
    DrawLine(cursor + 4, y + 1, cursor + 4, y + m_lineHeight - 1);
    DrawLine(cursor, y + 1, cursor + 9, y + 1);
    DrawLine(cursor, y + m_lineHeight - 1, cursor + 9, y + m_lineHeight - 1);
    const QString spans = percentiles
                              ? QStringLiteral("= %1% percentiles").arg(confidence)
                              : QStringLiteral("= mean \u00B1 t(95%)\u00B7SE");
    DrawText(cursor + 14, y, spans);
    cursor += 14 + TextWidth(spans) + 10;
    if (extra && !extraText.isEmpty())
        DrawText(cursor, y, extraText);
}

void TGrafUtil::SetPixel(int x, int y, int code)
{
    const TColor c = ColourByCode(code, m_settings.WhiteBackground);
    // A filled cell of 1 by 1 does not depend on pen width or style, as a drawn point would;
    // points outside the picture are dropped.
    if (c >= 0 && m_picture && m_picture->rect().contains(x, y))
        m_painter.fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

}  // namespace pavrel
