#pragma once

#include <QString>

#include "core/files/Xml.h"

// What one destination field takes from a text import: the source column
// (flat: 1 = first, 0 none; cross table: 0 NA, 1 Row, 2 Column, 3 Data), a
// constant default value, and whether it is imported at all.  Kept as the
// XML attributes "mapcode" (integer), "defval" and "included".
class FieldMapEntry : public IDataExchange
{
public:
    FieldMapEntry() = default;
    FieldMapEntry(int mapCode, QString defaultValue, bool included)
        : MapCode(mapCode), DefaultValue(std::move(defaultValue)), Included(included)
    {
    }

    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    int MapCode = 0;
    QString DefaultValue;
    bool Included = false;
};
