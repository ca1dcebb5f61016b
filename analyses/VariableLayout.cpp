/*
 * Stores and restores the display settings of a variable through one attribute list that ties each
 * XML name to a field, so reading and writing share names and order. The label and the range are
 * handled beside that list. Reading works on a temporary layout and copies it over at the end.
 */
#include "analyses/VariableLayout.h"

#include "analyses/XmlAttributes.h"

namespace {

const QString kRangeTag = QStringLiteral("SelRan");

// The layout's attributes in their stored order, with their read defaults
// (ConF and MarkNew false, CONCOL the button colour -2, every other 0 or
// false); "LIN" and the range come apart.
std::vector<MxXmlAttribute> LayoutAttributes(MxVariableLayout& l)
{
    // The entries refer to the fields of l, since reading stores through them, so l must outlive
    // the list.
    return {IntAttribute("ND", l.Decimals),
            BoolAttribute("SZ", l.ShowZeros),
            ColorAttribute("COL", l.Color, 0),
            BoolAttribute("ConF", l.ConditionalFormat),
            BoolAttribute("MarkNew", l.MarkNew),
            ColorAttribute("CONCOL", l.ConditionalColor, -2),
            IntAttribute("ALG", l.Alignment),
            BoolAttribute("BOR", l.Border),
            BoolAttribute("UD", l.UseDefaultLabel),
            BoolAttribute("TSE", l.ThousandSeparator),
            BoolAttribute("ZIR", l.ZerosInRed),
            BoolAttribute("PLT", l.AdHocChart)};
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
    ReadXmlAttributes(node, LayoutAttributes(read));
    read.Label = XmlReadAttrDef(node, QStringLiteral("LIN"), QString());
    if (const XmlElement* range = node.firstChild(kRangeTag))
        read.SelectRange.Open(*range);
    // The owner has to be fetched before layout is overwritten. The range is then rebuilt with it,
    // so that it still belongs to the variable that held it before.
    IMxReportVariable* owner = layout.SelectRange.GetVariable();
    layout = read;
    layout.SelectRange = MxVariableRange::CreateCopy(read.SelectRange, owner);
}

void SaveVariableLayout(MxVariableLayout& layout, XmlElement& node)
{
    WriteXmlAttributes(node, LayoutAttributes(layout));
    node.setAttribute(QStringLiteral("LIN"), layout.Label);
    // A child left from an earlier save would stay in front of the new one, and reading takes the
    // first.
    if (XmlElement* old = node.firstChild(kRangeTag))
        node.removeChild(old);
    layout.SelectRange.Save(node.appendChild(kRangeTag));
}
