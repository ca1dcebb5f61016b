/*
 * Scales screen lengths by an integer ratio of resolutions, each axis with its own pair, and
 * pictures by one floating factor for both axes.
 */
#include "core/drawing/ExtentMapper.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/numerics/Round.h"

namespace {

int mulDiv(int x, int numerator, int denominator)
{
    // From 96 to 600 dpi, 100 becomes 60000 / 96 = 625, and -1 becomes -6 as the division
    // truncates toward zero. A denominator below 1 counts as 1, so a zero dpi does not divide by
    // zero.
    const std::int64_t value = std::int64_t(x) * numerator / std::max(denominator, 1);
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

TExtentMapper::TExtentMapper(QObject* owner, int screenDpiX, int screenDpiY, int printerDpiX,
                             int printerDpiY)
    : QObject(owner),
      m_screenX(screenDpiX),
      m_screenY(screenDpiY),
      m_printerX(printerDpiX),
      m_printerY(printerDpiY)
{
}

int TExtentMapper::ToPrinterX(int x) const
{
    return mulDiv(x, m_printerX, m_screenX);
}

int TExtentMapper::ToPrinterY(int y) const
{
    return mulDiv(y, m_printerY, m_screenY);
}

QRect PrintPictureRect(const QSize& picture, const QSize& page)
{
    // This also keeps zero sides out of the divisions below.
    if (picture.isEmpty() || page.isEmpty())
        return QRect();
    const double w = picture.width();
    const double h = picture.height();
    const double pageW = page.width();
    const double pageH = page.height();
    // A 200 x 100 picture on a 1000 x 1000 page gets min(4.5, 9) = 4.5, so it fills 900 x 450 from
    // (50, 50).
    const double scale = std::min(0.9 * pageW / w, 0.9 * pageH / h);
    return QRect(RoundInt(0.05 * pageW), RoundInt(0.05 * pageH), RoundInt(w * scale), RoundInt(h * scale));
}
