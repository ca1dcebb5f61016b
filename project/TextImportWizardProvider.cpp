/*
 * Keeps the choices for importing a text file or the clipboard into one table, and acts as both
 * the page provider and the process of the import wizard. SetTable comes first, because it sizes
 * the field map that Open then fills from XML and that the mapping edits change. Those edits keep
 * a source column and a default value from standing together in one entry. ValidateStep guards the
 * choice of source, Execute hands the whole object to the import helper, and Save writes the
 * attributes and children that Open reads.
 */
#include "project/TextImportWizardProvider.h"

#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/files/FileUtils.h"
#include "core/files/Xml.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/KIVBinaryDataSet.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/TextImport.h"
#include "core/base/ProcessHooks.h"

namespace {

// One factory serves the whole class: SetFrameFactory assigns through this reference and
// CreateFrame calls through it, so CreateFrame returns null until a factory is set.
MxTextImportWizardProvider::FrameFactory& Frames()
{
    static ProcessHook<MxTextImportWizardProvider::FrameFactory> factory;
    return *factory;
}

// A tab is written as the two characters backslash and t, since XML parsers turn a raw tab inside
// an attribute into a space. ReadChar undoes this.
QString CharText(QChar c)
{
    if (c == QLatin1Char('\t'))
        return QStringLiteral("\\t");
    // Character 0 has no place in an XML file; empty reads back as "keep".
    if (c.isNull())
        return QString();
    return QString(c);
}

// Changes c only when the attribute has text, so a missing one keeps the member's present value.
// Apart from the tab's two-character form, just the first character of a longer text counts.
void ReadChar(const XmlElement& node, const QString& name, QChar& c)
{
    const QString text = node.attribute(name);
    if (text.isEmpty())
        return;
    c = text == QStringLiteral("\\t") ? QLatin1Char('\t') : text.at(0);
}

}  // namespace

MxTextImportWizardProvider::MxTextImportWizardProvider()
{
    m_tableImport.SourceRange.From = 1;
    m_tableImport.SourceRange.Name = QStringLiteral("line");
}

// With map codes 0, 3, 1 in the entries, code 3 sits at index 1 and gives field 3, and code 1
// gives field 4.
int MxTextImportWizardProvider::FieldMapIndexOf(int mapCode) const
{
    for (int i = 0; i < m_fieldMap.size(); ++i) {
        if (m_fieldMap.at(i).MapCode == mapCode)
            return i + 2;
    }
    return -1;
}

// The first table given stays; a later call, whatever its argument, only refits the map to that
// table. Five columns give four entries, for fields 2 to 5.
void MxTextImportWizardProvider::SetTable(MxDBTable* table)
{
    if (!m_table)
        m_table = table;
    if (!m_table)
        return;
    // A table without columns would give -1, and the shrinking loop below would then remove from
    // an empty list.
    const int entries = std::max(0, m_table->GetColumnCount() - 1);
    while (m_fieldMap.size() < entries)
        m_fieldMap.append(FieldMapEntry{});
    while (m_fieldMap.size() > entries)
        m_fieldMap.removeLast();
}

void MxTextImportWizardProvider::ClearMapCodes()
{
    for (FieldMapEntry& entry : m_fieldMap)
        entry.MapCode = 0;
}

// The order matters: a name's position is the map code that SetEntryMapText stores and
// EntryMapText looks up, so Row is 1, Column 2 and Data 3.
const QStringList& MxTextImportWizardProvider::AggregatedCodeNames()
{
    static const QStringList names = {QStringLiteral("NA"), QStringLiteral("Row"),
                                      QStringLiteral("Column"), QStringLiteral("Data")};
    return names;
}

void MxTextImportWizardProvider::SetEntryMapText(int entry, const QString& text)
{
    if (entry < 0 || entry >= m_fieldMap.size())
        return;
    const QString t = text.trimmed();
    int code = 0;
    if (m_sourceFormat == TTextSourceFormat::Aggregated) {
        // An unknown name has index -1, which max turns into 0, the same code as NA.
        code = std::max(0, static_cast<int>(AggregatedCodeNames().indexOf(t)));
    } else {
        bool ok = false;
        code = t.toInt(&ok);
        if (!ok)
            code = 0;
    }
    m_fieldMap[entry].MapCode = code;
    if (code == 0)
        return;
    m_fieldMap[entry].DefaultValue.clear();
    // If entry 0 had code 3 and entry 2 is now given 3, entry 0 falls back to 0.
    for (int i = 0; i < m_fieldMap.size(); ++i) {
        if (i != entry && m_fieldMap.at(i).MapCode == code) {
            m_fieldMap[i].MapCode = 0;
            break;
        }
    }
}

void MxTextImportWizardProvider::SetEntryDefault(int entry, const QString& text)
{
    if (entry < 0 || entry >= m_fieldMap.size())
        return;
    m_fieldMap[entry].DefaultValue = text.trimmed();
    // An emptied default leaves the source column alone; only a real default replaces it.
    if (!m_fieldMap.at(entry).DefaultValue.isEmpty())
        m_fieldMap[entry].MapCode = 0;
}

QString MxTextImportWizardProvider::EntryMapText(int entry) const
{
    if (entry < 0 || entry >= m_fieldMap.size())
        return QString();
    const FieldMapEntry& e = m_fieldMap.at(entry);
    // value() gives an empty string for a code outside the list of names, where at() would fail.
    if (m_sourceFormat == TTextSourceFormat::Aggregated)
        return e.Included ? AggregatedCodeNames().value(e.MapCode) : QString();
    return e.MapCode == 0 ? QString() : QString::number(e.MapCode);
}

void MxTextImportWizardProvider::Save(XmlElement& node) const
{
    node.setAttribute(QStringLiteral("FileName"), m_fileName);
    node.setBoolAttribute(QStringLiteral("UseClipboard"), m_useClipboard);
    node.setIntAttribute(QStringLiteral("SourceFormat"), static_cast<int>(m_sourceFormat));
    node.setAttribute(QStringLiteral("Delimiter"), CharText(m_delimiter));
    node.setAttribute(QStringLiteral("DateSep"), CharText(m_dateSep));
    node.setAttribute(QStringLiteral("DecimalSep"), CharText(m_decimalSep));
    node.setIntAttribute(QStringLiteral("DateFormat"), m_dateFormat);
    node.setBoolAttribute(QStringLiteral("HasHeaderRow"), m_hasHeaderRow);
    node.setBoolAttribute(QStringLiteral("IncludeZeros"), m_includeZeros);
    // Without this, children of a formerly longer map would survive in a node that is saved again.
    node.clearChildren();
    for (int i = 0; i < m_fieldMap.size(); ++i) {
        // A default typed in the desktop's form is kept in the file's one.
        FieldMapEntry entry = m_fieldMap.at(i);
        // The conversion works on the copy, so the live entry keeps its text. With type 0 the
        // default is written as it stands.
        if (const int type = EntryFieldType(i))
            entry.DefaultValue = ValueTextForFile(type, entry.DefaultValue);
        entry.Save(node.appendChild(QStringLiteral("FieldMap") + QString::number(i)));
    }
}

// Entry 0 is field 2. In a data set of four fields entry 2 is the last with a type; entry 3 would
// mean field 5 and gets 0, which makes Save and Open skip the conversion.
int MxTextImportWizardProvider::EntryFieldType(int entry) const
{
    KIVBinaryDataSet* dataset = m_table ? m_table->GetDataset() : nullptr;
    const int fieldNo = entry + 2;
    if (!dataset || !dataset->Active() || fieldNo > dataset->FieldCount())
        return 0;
    return dataset->FieldDef(fieldNo).DataType;
}

void MxTextImportWizardProvider::Open(const XmlElement& node)
{
    if (!m_table)
        return;
    // A relative source lies beside the project file, as its tables do.
    MxDBManager* db = m_table->Database();
    AMxProject* project = db ? db->GetProject() : nullptr;
    m_fileName = ResolveNamedPath(XmlReadAttrDef(node, QStringLiteral("FileName"), QString()),
                                  project ? project->GetProjectFileName() : QString());
    m_useClipboard = XmlReadBoolDef(node, QStringLiteral("UseClipboard"), false);
    // Any number but 1 reads as Flat, so an unknown value in the file cannot become an undefined
    // enum value.
    m_sourceFormat = XmlReadIntDef(node, QStringLiteral("SourceFormat"), 0) == 1
                         ? TTextSourceFormat::Aggregated
                         : TTextSourceFormat::Flat;
    ReadChar(node, QStringLiteral("Delimiter"), m_delimiter);
    ReadChar(node, QStringLiteral("DateSep"), m_dateSep);
    ReadChar(node, QStringLiteral("DecimalSep"), m_decimalSep);
    m_dateFormat = static_cast<int>(XmlReadIntDef(node, QStringLiteral("DateFormat"), 0));
    m_hasHeaderRow = XmlReadBoolDef(node, QStringLiteral("HasHeaderRow"), false);
    m_includeZeros = XmlReadBoolDef(node, QStringLiteral("IncludeZeros"), false);
    for (int i = 0; i < m_fieldMap.size(); ++i) {
        const XmlElement* child = node.firstChild(QStringLiteral("FieldMap") + QString::number(i));
        // An entry without a saved child keeps what it has, and children beyond the map's size are
        // not read.
        if (!child)
            continue;
        m_fieldMap[i].Open(*child);
        if (const int type = EntryFieldType(i))
            m_fieldMap[i].DefaultValue = ValueTextFromFile(type, m_fieldMap[i].DefaultValue);
    }
}

QString MxTextImportWizardProvider::GetFrameTitle() const
{
    return QStringLiteral("Import text to ") + (m_table ? m_table->GetCaption() : QString()) +
           QStringLiteral(" wizard");
}

QWidget* MxTextImportWizardProvider::CreateFrame(QWidget* parent, int index)
{
    return Frames() ? Frames()(*this, parent, index) : nullptr;
}

void MxTextImportWizardProvider::SetFrameFactory(FrameFactory factory)
{
    Frames() = std::move(factory);
}

void MxTextImportWizardProvider::Execute()
{
    if (!m_table)
        return;
    TextToTableImportHelper helper(*this);
    helper.RunImport(true);
}

bool MxTextImportWizardProvider::ValidateStep(int step)
{
    // Only step 0 is checked, and only for a file source. isFile() also refuses the path of a
    // directory.
    if (step != 0 || m_useClipboard)
        return true;
    if (!m_fileName.isEmpty() && QFileInfo(m_fileName).isFile())
        return true;
    ShowError(QStringLiteral("Please enter a valid file"));
    return false;
}
