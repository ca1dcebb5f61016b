/*
 * Converts a font to and from XML attributes. Open reads them into the font, and Save writes them
 * through SizeInPoints and StyleBits, so a font sized in pixels comes back sized in points. Both
 * directions share the attribute names and bit values defined here; changing one makes files
 * already stored read differently.
 */
#include "core/drawing/KIVFont.h"

#include <QFontInfo>

#include "core/numerics/Round.h"
#include "core/files/Xml.h"

namespace {

const QString kName = QStringLiteral("Name");
const QString kSize = QStringLiteral("Size");
const QString kStyle = QStringLiteral("Style");
const QString kColor = QStringLiteral("Color");

// Not Bold, Italic, ...: inside KIVFont those names are QFont's own.
constexpr int kBoldBit = 1;
constexpr int kItalicBit = 2;
constexpr int kUnderlineBit = 4;
constexpr int kStrikeOutBit = 8;

}  // namespace

int KIVFont::StyleBits() const
{
    // A bold, underlined font gives 1 | 4 = 5.
    int bits = 0;
    if (bold())
        bits |= kBoldBit;
    if (italic())
        bits |= kItalicBit;
    if (underline())
        bits |= kUnderlineBit;
    if (strikeOut())
        bits |= kStrikeOutBit;
    return bits;
}

int KIVFont::SizeInPoints() const
{
    // Qt answers -1 here for a font sized in pixels; 16 pixels then end as 16 * 72 / 96 = 12
    // points.
    if (pointSize() > 0)
        return pointSize();
    if (pointSizeF() > 0)
        return RoundInt(pointSizeF());
    // A size given in pixels: its points at the screen's 96 dpi.
    return RoundInt(QFontInfo(*this).pixelSize() * 72.0 / 96.0);
}

void KIVFont::Open(const XmlElement& node)
{
    if (node.hasAttribute(kName))
        setFamily(node.attribute(kName));
    if (node.hasAttribute(kSize)) {
        const int size = XmlTextToInt32(node.attribute(kSize));
        // Zero or a negative size keeps the current one, as QFont takes only sizes above zero.
        if (size > 0)
            setPointSize(size);
    }
    if (node.hasAttribute(kStyle)) {
        const int bits = XmlTextToInt32(node.attribute(kStyle));
        if (bits & kBoldBit)
            setBold(true);
        if (bits & kItalicBit)
            setItalic(true);
        if (bits & kUnderlineBit)
            setUnderline(true);
        if (bits & kStrikeOutBit)
            setStrikeOut(true);
    }
    if (node.hasAttribute(kColor))
        m_color = XmlTextToInt32(node.attribute(kColor));
}

void KIVFont::Save(XmlElement& node) const
{
    node.setAttribute(kName, family());
    node.setIntAttribute(kSize, SizeInPoints());
    node.setIntAttribute(kStyle, StyleBits());
    node.setIntAttribute(kColor, m_color);
}
