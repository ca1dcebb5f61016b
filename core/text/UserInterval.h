#pragma once

#include <QString>

#include "core/files/Xml.h"

// A user-defined interval of texts, ordered by NaturalCompare with ','.
// XML attributes "From", "To", "Label" (absent ones read as empty).
class MxUserInterval : public IDataExchange
{
public:
    MxUserInterval() = default;
    // Reads the attributes of node; empty texts without one.
    explicit MxUserInterval(const XmlElement* node);

    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    void Assign(const MxUserInterval& other);

    // From <= value <= To; when To is below From the interval wraps, and
    // value is inside when it is at or after From or at or before To.
    bool Contains(const QString& value) const;

    QString From;
    QString To;
    QString Label;
};
