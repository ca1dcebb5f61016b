/*
 * Keeps an interval as two bounding texts and a label, carries them to and from XML attributes,
 * and tests membership with the same natural ordering for every comparison.
 */
#include "core/text/UserInterval.h"

#include "core/text/StrUtils.h"

namespace {

int compareTexts(const QString& a, const QString& b)
{
    return NaturalCompare(a, b, QLatin1Char(','));
}

}  // namespace

MxUserInterval::MxUserInterval(const XmlElement* node)
{
    if (node)
        Open(*node);
}

void MxUserInterval::Open(const XmlElement& node)
{
    From = XmlReadAttrDef(node, QStringLiteral("From"), QString());
    To = XmlReadAttrDef(node, QStringLiteral("To"), QString());
    Label = XmlReadAttrDef(node, QStringLiteral("Label"), QString());
}

void MxUserInterval::Save(XmlElement& node)
{
    node.setAttribute(QStringLiteral("From"), From);
    node.setAttribute(QStringLiteral("To"), To);
    node.setAttribute(QStringLiteral("Label"), Label);
}

void MxUserInterval::Assign(const MxUserInterval& other)
{
    From = other.From;
    To = other.To;
    Label = other.Label;
}

bool MxUserInterval::Contains(const QString& value) const
{
    // Bounds in falling order wrap, so one side is enough: From "10" and To "3" take in "12" and
    // "2" but not "5".
    if (compareTexts(To, From) < 0)
        return compareTexts(value, From) >= 0 || compareTexts(value, To) <= 0;
    return compareTexts(From, value) <= 0 && compareTexts(value, To) <= 0;
}
