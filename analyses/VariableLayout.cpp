#include "analyses/VariableLayout.h"

#include "core/drawing/Colors.h"

namespace {

const QString kRangeTag = QStringLiteral("SelRan");

int ReadColor(const XmlElement& node, const QString& name, int def)
{
    if (!node.hasAttribute(name))
        return def;
    return static_cast<int>(ConvertSystemColor(XmlTextToInt(node.attribute(name))));
}

}  // namespace

int NewVariableDecimals(const MxVarId& key)
{
    if (key.Statistic != msSum)
        return 1;
    switch (key.Kind) {
    case vkWeight: return key.Unit * 3;
    case vkShannon: return 3;
    case vkEvenness: return 2;
    default: return 0;
    }
}

void OpenVariableLayout(const XmlElement& node, MxVariableLayout& layout)
{
    MxVariableLayout read;
    read.SelectRange.Assign(layout.SelectRange);
    read.UseDefaultLabel = XmlReadBoolDef(node, QStringLiteral("UD"), false);
    read.Label = XmlReadAttrDef(node, QStringLiteral("LIN"), QString());
    read.Decimals = XmlReadInt32Def(node, QStringLiteral("ND"), 0);
    read.ShowZeros = XmlReadBoolDef(node, QStringLiteral("SZ"), false);
    read.Color = ReadColor(node, QStringLiteral("COL"), 0);
    read.ConditionalFormat = XmlReadBoolDef(node, QStringLiteral("ConF"), false);
    read.MarkNew = XmlReadBoolDef(node, QStringLiteral("MarkNew"), false);
    read.ConditionalColor = ReadColor(node, QStringLiteral("CONCOL"), -2);
    if (const XmlElement* range = node.firstChild(kRangeTag))
        read.SelectRange.Open(*range);
    read.Alignment = XmlReadInt32Def(node, QStringLiteral("ALG"), 0);
    read.Border = XmlReadBoolDef(node, QStringLiteral("BOR"), false);
    read.ThousandSeparator = XmlReadBoolDef(node, QStringLiteral("TSE"), false);
    read.ZerosInRed = XmlReadBoolDef(node, QStringLiteral("ZIR"), false);
    read.AdHocChart = XmlReadBoolDef(node, QStringLiteral("PLT"), false);
    IMxReportVariable* owner = layout.SelectRange.GetVariable();
    layout = read;
    layout.SelectRange = MxVariableRange::CreateCopy(read.SelectRange, owner);
}

void SaveVariableLayout(MxVariableLayout& layout, XmlElement& node)
{
    node.setIntAttribute(QStringLiteral("ND"), layout.Decimals);
    node.setBoolAttribute(QStringLiteral("SZ"), layout.ShowZeros);
    node.setIntAttribute(QStringLiteral("COL"), layout.Color);
    node.setBoolAttribute(QStringLiteral("ConF"), layout.ConditionalFormat);
    node.setBoolAttribute(QStringLiteral("MarkNew"), layout.MarkNew);
    node.setIntAttribute(QStringLiteral("CONCOL"), layout.ConditionalColor);
    if (XmlElement* old = node.firstChild(kRangeTag))
        node.removeChild(old);
    layout.SelectRange.Save(node.appendChild(kRangeTag));
    node.setIntAttribute(QStringLiteral("ALG"), layout.Alignment);
    node.setBoolAttribute(QStringLiteral("BOR"), layout.Border);
    node.setBoolAttribute(QStringLiteral("UD"), layout.UseDefaultLabel);
    node.setBoolAttribute(QStringLiteral("TSE"), layout.ThousandSeparator);
    node.setBoolAttribute(QStringLiteral("ZIR"), layout.ZerosInRed);
    node.setBoolAttribute(QStringLiteral("PLT"), layout.AdHocChart);
    node.setAttribute(QStringLiteral("LIN"), layout.Label);
}
