#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

class QFontMetrics;
class QPainter;

// Writes Text with its top-left corner at (X, Y) after moving the origin by
// (OffsetX, OffsetY) and turning by Angle degrees as QPainter::rotate does
// (positive angles turn clockwise on screen, so -90 reads bottom to top).
// The painter's state is restored afterwards, also when drawing raises.
void TextOutRotated(QPainter& canvas, int x, int y, int offsetX, int offsetY, double angle,
                    const QString& text);

// Writes Text on one line at the top of Rect, clipped to it, aligned
// 0 left, 1 right or 2 centred (any other code: left).
void TextRectAligned(QPainter& canvas, const QRect& rect, const QString& text, int alignment);

// The text a cell Width wide shows: the whole text when it fits; else a
// number or date becomes "###" (as many marks as fit), so that no cut value
// reads as another value, and any other text is cut at its end with "…".
QString FitCellText(const QFontMetrics& metrics, const QString& text, int width, bool numeric);

// Draws the chosen sides of Rect with the painter's pen (bit 1 left, 2 top,
// 8 bottom, 4 right, in this order), then the text with TextRectAligned in
// Rect shrunk by Margin on every side.  The right and bottom sides are drawn
// at x() + width() and y() + height(), so neighbouring cells share a side.
void DrawFramedText(QPainter& canvas, const QRect& rect, int margin, int sides, int alignment,
                    const QString& text);

// Left - DX, Top - DY, Right + DX, Bottom + DY.
QRect InflateRectBy(const QRect& rect, int dx, int dy);

// Directions: 0 East, 1 North, 2 West, 3 South.
QString CompassName(int direction);
int OppositeDirection(int direction);

// Float points and rectangles.  RoundFloatRect rounds each side with Round,
// so the result's x() + width() is the rounded right side.
QPointF FloatPoint(double x, double y);
QPoint RoundFloatPoint(const QPointF& p);
QRectF FloatRect(double left, double top, double right, double bottom);
QRect RoundFloatRect(const QRectF& r);
