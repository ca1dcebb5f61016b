#pragma once

#include <QColor>
#include <QFont>

#include "core/drawing/Colors.h"

class XmlElement;

// A font as projects store it: a QFont plus a colour, kept in the
// attributes "Name" (family), "Size" (whole points), "Style" (bits 0..3:
// bold, italic, underline, strike-out) and "Color".
class KIVFont : public QFont
{
public:
    KIVFont() = default;
    explicit KIVFont(const QFont& font, TColor color = clWindowText) : QFont(font), m_color(color) {}

    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }
    QColor QtColor() const { return ToQColor(m_color); }

    // The style bits of the font.
    int StyleBits() const;
    // The size in whole points.
    int SizeInPoints() const;

    void Assign(const KIVFont& other) { *this = other; }

    // Sets each attribute only when it is present.  "Style" only adds its
    // bits to the current styles, it never removes one.  A "Size", "Style"
    // or "Color" that is no integer raises EConvertError.
    void Open(const XmlElement& node);
    // Writes all four attributes.
    void Save(XmlElement& node) const;

private:
    TColor m_color = clWindowText;
};
