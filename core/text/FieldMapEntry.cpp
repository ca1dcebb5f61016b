/*
 * Carries one field mapping to and from its XML attributes; Open assigns all three members, with
 * the class's own defaults as fallbacks, so nothing from an earlier load remains.
 */
#include "core/text/FieldMapEntry.h"

void FieldMapEntry::Open(const XmlElement& node)
{
    MapCode = XmlReadInt32Def(node, QStringLiteral("mapcode"), 0);
    DefaultValue = XmlReadAttrDef(node, QStringLiteral("defval"), QString());
    Included = XmlReadBoolDef(node, QStringLiteral("included"), false);
}

void FieldMapEntry::Save(XmlElement& node)
{
    node.setIntAttribute(QStringLiteral("mapcode"), MapCode);
    node.setAttribute(QStringLiteral("defval"), DefaultValue);
    node.setBoolAttribute(QStringLiteral("included"), Included);
}
