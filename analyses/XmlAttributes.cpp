/*
 * Moves the stored attributes of an analysis part between its XML element and its members, driven
 * in both directions by one attribute list. Numbers, booleans and colours all travel as int
 * through the get and set functions.
 */
#include "analyses/XmlAttributes.h"

#include "core/drawing/Colors.h"

void ReadXmlAttributes(const XmlElement& node, const std::vector<MxXmlAttribute>& attributes)
{
    std::vector<int> values;
    values.reserve(attributes.size());
    for (const MxXmlAttribute& a : attributes) {
        switch (a.kind) {
        case MxXmlAttribute::Int:
            values.push_back(XmlReadInt32Def(node, a.name, a.readDefault));
            break;
        case MxXmlAttribute::Bool:
            values.push_back(XmlReadBoolDef(node, a.name, a.readDefault != 0) ? 1 : 0);
            break;
        case MxXmlAttribute::Color:
            values.push_back(node.hasAttribute(a.name)
                                 ? static_cast<int>(ConvertSystemColor(XmlTextToInt(node.attribute(a.name))))
                                 : a.readDefault);
            break;
        }
    }
    // The first loop pushes one value per attribute, so values[i] belongs to attributes[i]; a new
    // kind needs its own case there or the indexes slip.
    for (size_t i = 0; i < attributes.size(); ++i)
        attributes[i].set(values[i]);
}

void WriteXmlAttributes(XmlElement& node, const std::vector<MxXmlAttribute>& attributes)
{
    for (const MxXmlAttribute& a : attributes) {
        if (a.kind == MxXmlAttribute::Bool)
            node.setBoolAttribute(a.name, a.get() != 0);
        else
            node.setIntAttribute(a.name, a.get());
    }
}
