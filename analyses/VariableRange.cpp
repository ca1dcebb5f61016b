#include "analyses/VariableRange.h"

#include <cmath>
#include <limits>

#include <QLocale>

#include "core/text/FloatText.h"

namespace {

const QString kSelectInsideAttr = QStringLiteral("sein");
const QString kMinAttr = QStringLiteral("mixva");
const QString kMaxAttr = QStringLiteral("maxva");

// An absent lower limit stands for the smallest positive double (files of
// the first versions wrote no limit and meant "above zero").
constexpr double kAbsentMin = std::numeric_limits<double>::denorm_min();

}  // namespace

MxVariableRange::MxVariableRange(IMxReportVariable* variable, const XmlElement* node)
    : m_variable(variable)
{
    if (node)
        Open(*node);
}

MxVariableRange MxVariableRange::CreateCopy(const MxVariableRange& source,
                                            IMxReportVariable* variable)
{
    MxVariableRange copy(variable);
    copy.Assign(source);
    return copy;
}

bool MxVariableRange::Contains(double x) const
{
    if (std::isnan(x))
        return !m_selectInside;
    if (m_selectInside)
        return m_minValue <= x && x <= m_maxValue;
    return x < m_minValue || x > m_maxValue;
}

void MxVariableRange::Assign(const MxVariableRange& other)
{
    m_selectInside = other.m_selectInside;
    m_minValue = other.m_minValue;
    m_maxValue = other.m_maxValue;
}

void MxVariableRange::Open(const XmlElement& node)
{
    m_selectInside = XmlReadBoolDef(node, kSelectInsideAttr, false);
    m_minValue = node.hasAttribute(kMinAttr)
                     ? XmlTextToFloat(node.attribute(kMinAttr), 0.0)
                     : kAbsentMin;
    m_maxValue = node.hasAttribute(kMaxAttr)
                     ? XmlTextToFloat(node.attribute(kMaxAttr), 0.0)
                     : kDefaultMax;
}

QString MxVariableRange::LimitText(double value)
{
    // Four decimals as files always had them, unless they lose the value
    // (0.00005, or the smallest positive double that an absent lower limit
    // stands for): then the shortest text that reads back exactly.
    const QChar dot = QLatin1Char('.');
    const QString fixed = FormatFloatSep(dot, 0, 4, value);
    double back = 0;
    if (TryStrToFloatSep(fixed, back, dot) && back == value)
        return fixed;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void MxVariableRange::Save(XmlElement& node)
{
    node.setBoolAttribute(kSelectInsideAttr, m_selectInside);
    node.setAttribute(kMinAttr, LimitText(m_minValue));
    node.setAttribute(kMaxAttr, LimitText(m_maxValue));
}
