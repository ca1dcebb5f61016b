/*
 * Keeps units of measure, each a name with a factor, and reads, writes, copies and looks them up.
 * The list's Open and Save handle the "unit" elements and leave the attributes of each to TUnit.
 * The list owns its units, so a copy goes through Assign, which builds new ones, and a pointer
 * from FindUnit is good only while its unit stays in the list.
 */
#include "core/store/Units.h"

#include "core/text/FloatText.h"
#include "core/files/Xml.h"

namespace {
const QString kUnitTag = QStringLiteral("unit");
const QString kNameAttr = QStringLiteral("unn");
const QString kFactorAttr = QStringLiteral("con");
}  // namespace

TUnit::TUnit(const XmlElement* node, const QString& name, double factor)
    : Name(name), Factor(factor)
{
    if (node)
        Open(*node);
}

std::unique_ptr<TUnit> TUnit::CreateCopy(const TUnit& unit)
{
    return std::make_unique<TUnit>(nullptr, unit.Name, unit.Factor);
}

void TUnit::Open(const XmlElement& node)
{
    Name = node.attribute(kNameAttr);
    Factor = XmlTextToFloat(node.attribute(kFactorAttr), 0.0);
}

void TUnit::Save(XmlElement& node) const
{
    node.setAttribute(kNameAttr, Name);
    node.setAttribute(kFactorAttr, QString::number(Factor, 'f', 16));
}

TUnits TUnits::CreateCopy(const TUnits& list)
{
    TUnits copy;
    copy.Assign(list);
    return copy;
}

void TUnits::Assign(const TUnits& list)
{
    // Without this test, clear() would empty the very list about to be copied.
    if (&list == this)
        return;
    clear();
    for (const auto& unit : list)
        push_back(TUnit::CreateCopy(*unit));
}

void TUnits::Open(const XmlElement& node)
{
    // Units already in the list stay; the ones read are appended.
    for (const XmlElement* child : node.childrenNamed(kUnitTag))
        push_back(std::make_unique<TUnit>(child, QString(), 1.0));
}

void TUnits::Save(XmlElement& node) const
{
    for (const auto& unit : *this)
        unit->Save(node.appendChild(kUnitTag));
}

TUnit* FindUnit(const TUnits& list, const QString& name)
{
    for (const auto& unit : list)
        if (unit->Name == name)
            return unit.get();
    return nullptr;
}
