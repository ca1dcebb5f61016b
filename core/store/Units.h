#pragma once

#include <memory>
#include <vector>

#include <QString>

class XmlElement;

// A unit of measure of a column: a shown value is the stored value times
// Factor.  XML: element "unit" with "unn" (name) and "con" (factor, '.' and
// exactly 16 decimals).
class TUnit
{
public:
    // With a node the unit is then read from it.
    TUnit(const XmlElement* node, const QString& name, double factor);
    static std::unique_ptr<TUnit> CreateCopy(const TUnit& unit);

    // "unn" (empty when absent) and "con" (0 when absent or no number).
    void Open(const XmlElement& node);
    void Save(XmlElement& node) const;

    QString Name;
    double Factor = 1.0;
};

// The units a column offers, in order (owning).
class TUnits : public std::vector<std::unique_ptr<TUnit>>
{
public:
    TUnits() = default;
    static TUnits CreateCopy(const TUnits& list);
    void Assign(const TUnits& list);

    // One unit per child "unit", created with factor 1 and then read;
    // other children are ignored.
    void Open(const XmlElement& node);
    // One child "unit" per unit, in order.
    void Save(XmlElement& node) const;
};

// The first unit whose name equals name exactly (case-sensitive); nullptr
// when none.
TUnit* FindUnit(const TUnits& list, const QString& name);
