/*
 * Keeps a project's data-entry settings and moves them to and from the attributes of an XML
 * element. The weight unit is passed through to the Weight column instead of being held here. The
 * two free functions lead from a table through its database and project to these settings.
 */
#include "project/DataSourceEntryOptions.h"

#include "core/nodes/ModelInterfaces.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "queries/Query.h"

namespace {

IMxDBColumn* WeightColumn(AMxProject* project)
{
    IMxDBTable* data = project ? DataTableOf(project->GetDBManager()) : nullptr;
    return data ? data->GetPredefinedColumn(dfWeight) : nullptr;
}

}  // namespace

// The project becomes the QObject parent and so deletes the options with itself. Without a node
// the member initializers stand.
DataSourceEntryOptions::DataSourceEntryOptions(AMxProject* project, const XmlElement* node)
    : QObject(project), m_project(project)
{
    if (node)
        Open(*node);
}

TUnit* DataSourceEntryOptions::GetWeightUnit() const
{
    IMxDBColumn* weight = WeightColumn(m_project);
    return weight ? weight->GetCurrentUnit() : nullptr;
}

// Without a project, Data table or Weight column the unit is dropped silently.
void DataSourceEntryOptions::SetWeightUnit(const TUnit* unit)
{
    if (IMxDBColumn* weight = WeightColumn(m_project))
        weight->SetUnit(unit);
}

// Replaces all five settings, so nothing held before survives. The attribute names must match
// those in Save.
void DataSourceEntryOptions::Open(const XmlElement& node)
{
    m_format = XmlReadBoolDef(node, QStringLiteral("Format"), false);
    m_infoValidation = XmlReadBoolDef(node, QStringLiteral("InfoVal"), false);
    m_displaySpeciesWithLatin = XmlReadBoolDef(node, QStringLiteral("DispSpeciesLatin"), false);
    m_lengthWeightControl = XmlReadBoolDef(node, QStringLiteral("LWControl"), false);
    m_percentLimit = XmlReadInt32Def(node, QStringLiteral("OEPLimit"), 0);
}

void DataSourceEntryOptions::Save(XmlElement& node)
{
    node.setBoolAttribute(QStringLiteral("Format"), m_format);
    node.setBoolAttribute(QStringLiteral("InfoVal"), m_infoValidation);
    node.setBoolAttribute(QStringLiteral("DispSpeciesLatin"), m_displaySpeciesWithLatin);
    node.setBoolAttribute(QStringLiteral("LWControl"), m_lengthWeightControl);
    node.setIntAttribute(QStringLiteral("OEPLimit"), m_percentLimit);
}

DataSourceEntryOptions* EntryOptionsOf(const IMxDBTable* table)
{
    AMxDBManager* database = table ? table->GetDBManager() : nullptr;
    AMxProject* project = database ? database->GetProject() : nullptr;
    return project ? project->GetEntryOptions() : nullptr;
}

// Missing options count as on, so a table without a project is checked as well.
bool InfoValidationOn(const IMxDBTable* table)
{
    const DataSourceEntryOptions* options = EntryOptionsOf(table);
    return !options || options->GetInfoValidation();
}
