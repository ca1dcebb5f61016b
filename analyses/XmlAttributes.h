#pragma once

#include <functional>
#include <vector>

#include "core/files/Xml.h"

// One stored attribute of an analysis part: its name, how it is written,
// the value an absent attribute reads as, and how the part gives and takes
// it.  A part lists its attributes once, in their stored order, and reads
// and writes them through the same list.
struct MxXmlAttribute
{
    enum Kind { Int, Bool, Color };
    QString name;
    Kind kind = Int;
    int readDefault = 0;
    std::function<int()> get;
    std::function<void(int)> set;
};

// Reads every attribute first (a value that is no number raises and sets
// nothing), then hands the values over in list order.  Colours pass through
// ConvertSystemColor.
void ReadXmlAttributes(const XmlElement& node, const std::vector<MxXmlAttribute>& attributes);
// Writes the attributes in list order.
void WriteXmlAttributes(XmlElement& node, const std::vector<MxXmlAttribute>& attributes);

// An attribute over a plain member.
inline MxXmlAttribute IntAttribute(const char* name, int& member, int readDefault = 0)
{
    return {QString::fromLatin1(name), MxXmlAttribute::Int, readDefault, [&member] { return member; },
            [&member](int v) { member = v; }};
}
inline MxXmlAttribute BoolAttribute(const char* name, bool& member, bool readDefault = false)
{
    return {QString::fromLatin1(name), MxXmlAttribute::Bool, readDefault ? 1 : 0,
            [&member] { return member ? 1 : 0; }, [&member](int v) { member = v != 0; }};
}
inline MxXmlAttribute ColorAttribute(const char* name, int& member, int readDefault)
{
    return {QString::fromLatin1(name), MxXmlAttribute::Color, readDefault,
            [&member] { return member; }, [&member](int v) { member = v; }};
}
