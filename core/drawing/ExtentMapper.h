#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

// Maps lengths on the screen to printer units: X * printer dpi div screen
// dpi, multiplied in 64 bits and truncated.  The screen's resolution is the
// logical dpi of a paint device, the printer's its resolution
// (CreateExtentMapper in core/ui/Printing.h reads both).
class TExtentMapper : public QObject
{
    Q_OBJECT

public:
    TExtentMapper(QObject* owner, int screenDpiX, int screenDpiY, int printerDpiX, int printerDpiY);

    int ToPrinterX(int x) const;
    int ToPrinterY(int y) const;

    int ScreenDpiX() const { return m_screenX; }
    int ScreenDpiY() const { return m_screenY; }
    int PrinterDpiX() const { return m_printerX; }
    int PrinterDpiY() const { return m_printerY; }

private:
    int m_screenX;
    int m_screenY;
    int m_printerX;
    int m_printerY;
};

// Where a picture goes on a page: scaled by one factor
// S = min(0.9 * page width / picture width, 0.9 * page height / picture height)
// (enlarged or shrunk to fill 90 % of the page, aspect kept), placed at
// (0.05 * page width, 0.05 * page height), every figure rounded.  An empty
// picture or page gives an empty rectangle.
QRect PrintPictureRect(const QSize& picture, const QSize& page);
