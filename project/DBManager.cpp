/*
 * Builds and holds the database node of a project: its tables, the query collection and the effort
 * summary. Create makes the tables first, from the project element or from the standard schemas,
 * and then CreateSubNodes adds the two other nodes, lets column relations resolve and shows the
 * warnings gathered on the way. Tables from an element, standard tables and tables added by the
 * user all pass through CreateTable, which also remembers the Data table that the query collection
 * takes as its default. Later, query notices are passed on to the project, the tables and the
 * summary, and commands are handled here or handed to a table.
 */
#include "project/DBManager.h"

#include <QDir>
#include <QFileInfo>

#include "core/nodes/ActionManager.h"
#include "core/base/Error.h"
#include "core/files/FileUtils.h"
#include "core/base/MessageService.h"
#include "core/nodes/CommandIds.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/StdSchema.h"
#include "project/DBColumn.h"
#include "project/DBTable.h"
#include "project/DataSourceTable.h"
#include "project/PeriodsAndEffortSummary.h"
#include "queries/QueryManager.h"
#include "core/base/ProcessHooks.h"

namespace {

MxDBManager::AddTableDialog& AddTableDialogHook()
{
    // Being a local static, the hook is built on the first call, so it can be set or read at any
    // time, whatever the order in which other statics are initialised.
    static ProcessHook<MxDBManager::AddTableDialog> dialog;
    return *dialog;
}

// An Id table's key field is its caption followed by this.
constexpr QLatin1StringView kIdFieldSuffix(" Id");

// The standard table that an element name of the project file stands for;
// -1 for "Table" and anything else.
int StandardTableOfTag(const QString& tag)
{
    // The index found also selects the caption and the schema of the same table (StdTableCaption,
    // StdTableInfo), so the three must keep one order. 0 is a valid result, which is why the
    // caller tests for >= 0.
    for (int t = 0; t < StdTableCount; ++t) {
        if (tag == StdTableOldTag(t))
            return t;
    }
    return -1;
}

}  // namespace

MxDBManager::MxDBManager(AMxProject* project) : m_project(project)
{
    AddPages({{QStringLiteral("Database"), PageKey::Database}});
}

MxDBManager::~MxDBManager() = default;

MxDBManager* MxDBManager::Make(AMxProject* project, const XmlElement* node)
{
    return CreateNode<MxDBManager>({.Owner = project,
                                    .Node = node,
                                    .Caption = QStringLiteral("Database"),
                                    .ImageIndex = 20,
                                    .IconResName = QStringLiteral("DatabaseIcon"),
                                    .XmlTag = QString(),
                                    .SelectNew = true,
                                    .HelpContext = NodeHelp::Database},
                                   project);
}

void MxDBManager::SetAddTableDialog(AddTableDialog dialog)
{
    AddTableDialogHook() = std::move(dialog);
}

void MxDBManager::Create(const TNodeParams& params)
{
    // Stays false until CreateSubNodes ends: a column read now may name a table that comes later
    // in the element.
    m_linksResolvable = false;
    // The collection reads the tables of the element.
    AMxDBManager::Create(params);
    // A new database: its log file beside the project file, and the
    // standard tables.
    if (!params.Node) {
        // A new database takes this fixed name; one read from a file gets its log name in Open.
        m_logFileName = QDir(QFileInfo(m_project->GetProjectFileName()).absolutePath())
                            .filePath(QStringLiteral("Log.txt"));
        // Each name passed is the table's element name, and CreateTable recognises the Data table
        // by it, so this loop also sets m_dataTable.
        for (int t = 0; t < StdTableCount; ++t)
            CreateTable(nullptr, StdTableCaption(t), StdTableOldTag(t), &StdTableInfo(t));
    }
    CreateSubNodes(params.Node);
}

// Needs the tables to be in place already, since it hands m_dataTable on and resolves the
// relations between tables. With a null node, or an element that lacks the sub-elements, both
// nodes start without stored content.
void MxDBManager::CreateSubNodes(const XmlElement* node)
{
    const XmlElement* queries = node ? node->firstChild(QStringLiteral("QryMng")) : nullptr;
    const XmlElement* effort = node ? node->firstChild(QStringLiteral("perEff")) : nullptr;
    m_queryManager = CreateNode<MxQueryManager>({.Owner = this,
                                                 .Node = nullptr,
                                                 .Caption = QStringLiteral("Queries"),
                                                 .ImageIndex = 32,
                                                 .IconResName = QString(),
                                                 .XmlTag = QString(),
                                                 .HelpContext = NodeHelp::QueryCollection},
                                                this, queries);
    // Must follow the creation of the tables. The default is null when the element held no Data
    // table.
    m_queryManager->SetDefaultTable(m_dataTable);
    m_effortSummary = MxPeriodsAndEffortSummary::Make(this, effort);
    if (IVisibleNodeOwner* owner = GetNodeOwner()) {
        for (int i = 0; i < GetTableCount(); ++i)
            owner->NodeChanged(TableAt(i));
        owner->NodeChanged(m_effortSummary);
    }
    // Last: only now does every table a relation may name exist.
    m_linksResolvable = true;
    // The flag has to be set before this call, and the warnings come last, when the whole database
    // is built.
    ResolveAllColumnLinks();
    ShowUnopenedTables();
}

void MxDBManager::ReportUnopenedTable(const QString& text)
{
    // Collected instead of shown at once, so that opening a project with many missing files ends
    // in one box from ShowUnopenedTables.
    m_unopenedTables << text;
}

bool MxDBManager::AllowOutsideFile(const QString& path)
{
    // The optional is empty until the question has been asked. Either answer is then kept for the
    // life of this manager, so a project with ten outside files asks once and names the first of
    // them; a No refuses the other nine as well.
    if (!m_outsideAllowed) {
        const QString project = m_project ? m_project->GetProjectFileName() : QString();
        m_outsideAllowed =
            AskQuestion(MsgKind::Warning,
                        QStringLiteral("The project ") + project +
                            QStringLiteral(" names files outside its folder, such as\r\n") + path +
                            QStringLiteral("\r\nA project received from somebody else may name files that "
                                           "are not its own. Use the files outside the project's folder?"),
                        MsgButtons::YesNo) == MsgAnswer::Yes;
    }
    return *m_outsideAllowed;
}

void MxDBManager::ShowUnopenedTables()
{
    if (m_unopenedTables.isEmpty())
        return;
    // A project moved without its files may miss thousands: one box, its
    // list cut to what a screen shows.
    constexpr qsizetype kListed = 20;
    // With 25 entries the box lists the first 20 and adds "... and 5 more tables."
    QString text = m_unopenedTables.mid(0, kListed).join(QStringLiteral("\n"));
    if (m_unopenedTables.size() > kListed)
        text += QStringLiteral("\n... and %1 more tables.").arg(m_unopenedTables.size() - kListed);
    // Emptied before the box opens, so a call made while it is showing finds nothing to repeat.
    m_unopenedTables.clear();
    ShowWarning(text);
}

// With a node, caption and file name are passed on empty and the table takes its data from the
// element. Without one, an empty caption is replaced by a unique one made from the name, and the
// file name follows from the caption. The name itself decides whether this becomes the Data table.
MxDBTable* MxDBManager::CreateTable(const XmlElement* node, QString caption, const QString& name,
                                    const MxTableInfo* schema)
{
    QString fileName;
    if (!node) {
        if (caption.isEmpty())
            caption = MakeUniqueCaption(name);
        fileName = TableFileName(caption);
    }
    std::optional<MxTableInfo> record;
    // Copied, so the caller's schema may be a local variable, as it is in AddTable.
    if (schema)
        record = *schema;
    const bool isData = name == QLatin1String("Data");
    const QString tableCaption = node ? QString() : caption;
    MxDBTable* table = isData ? MxDataSourceTable::Make(this, node, tableCaption, fileName, std::move(record))
                              : MxDBTable::Make(this, node, tableCaption, QStringLiteral("Table"),
                                                fileName, std::move(record));
    // Kept here for GetDataSourceTable and for the query collection's default table.
    if (isData)
        m_dataTable = table;
    return table;
}

void MxDBManager::Add(AVisibleNodeComponentImpl* child)
{
    // Keeps the collection to tables. TableAt casts its items without a check and relies on this;
    // the query collection and the effort summary, which this node also owns, are held in their
    // own members.
    if (qobject_cast<MxDBTable*>(child))
        AMxDBManager::Add(child);
}

// Elements that are no table give nullptr; QryMng and perEff are read by CreateSubNodes instead.
AVisibleNodeComponentImpl* MxDBManager::CreateChild(const XmlElement& element)
{
    const QString tag = element.tag();
    const int standard = StandardTableOfTag(tag);
    if (standard >= 0)
        return CreateTable(&element, QString(), tag, &StdTableInfo(standard));
    if (tag == QLatin1String("Table"))
        return CreateTable(&element, QString(), tag, nullptr);
    return nullptr;
}

// --- Tables --------------------------------------------------------------------

MxDBTable* MxDBManager::TableAt(int index) const
{
    // Makes no range check: callers pass 0 to GetCount() - 1. GetTable is the variant for an index
    // that may be out of range.
    return static_cast<MxDBTable*>(GetItem(index));
}

IMxDBTable* MxDBManager::GetTable(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return TableAt(index);
}

IMxDBTable* MxDBManager::FindTable(const QString& caption) const
{
    for (int i = 0; i < GetCount(); ++i) {
        // Case is ignored, so with a table "Hauls" present AddTable refuses "hauls" too; their
        // file names would differ in case alone.
        if (TableAt(i)->GetCaption().compare(caption, Qt::CaseInsensitive) == 0)
            return TableAt(i);
    }
    return nullptr;
}

TDataSourceTable* MxDBManager::GetDataSourceTable() const
{
    // Gives nullptr when there is no Data table.
    return dynamic_cast<TDataSourceTable*>(m_dataTable);
}

IMxQueryManager* MxDBManager::GetQueryManager() const
{
    return m_queryManager;
}

QString MxDBManager::TableFileName(const QString& caption) const
{
    // For a project /work/Cod.2.xyz and the caption Hauls this gives "/work/Cod.2 - Hauls.bds":
    // completeBaseName cuts at the last dot.
    const QFileInfo project(m_project ? m_project->GetProjectFileName() : QString());
    return QDir(project.absolutePath())
        .filePath(project.completeBaseName() + QStringLiteral(" - ") + caption + QStringLiteral(".bds"));
}

int MxDBManager::IndexOfTable(const IMxDBTable* table) const
{
    for (int i = 0; i < GetCount(); ++i) {
        // The cast to the interface makes both sides the same pointer type before they are
        // compared.
        if (static_cast<const IMxDBTable*>(TableAt(i)) == table)
            return i;
    }
    return -1;
}

bool MxDBManager::IsTableReferenced(const IMxDBTable* table) const
{
    for (int i = 0; i < GetCount(); ++i) {
        MxDBTable* other = TableAt(i);
        // A table's references to itself do not count.
        if (static_cast<const IMxDBTable*>(other) != table &&
            other->IsReferencing(const_cast<IMxDBTable*>(table)))
            return true;
    }
    return false;
}

void MxDBManager::ResolveAllColumnLinks()
{
    for (int i = 0; i < GetCount(); ++i)
        TableAt(i)->ResolveColumnLinks();
}

// All checks come before anything is created, so a refused caption leaves the database as it was.
// The caller gets the reason as an MxException.
IMxDBTable* MxDBManager::AddTable(const QString& caption, bool isIdTable)
{
    const QString text = caption.isEmpty() ? MakeUniqueCaption(QStringLiteral("Table")) : caption;
    if (FindTable(text))
        throw MxException(QStringLiteral("Table '") + text +
                          QStringLiteral("' already exists in the database."));
    // The caption becomes part of a file name, where a separator would lead into another folder.
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')))
        throw MxException(QStringLiteral("The table caption '") + text +
                          QStringLiteral("' must not contain '/' or '\\'."));
    // The key field of an Id table is named after the caption, and a table
    // file holds field names of limited length.
    const QString keyField = text + kIdFieldSuffix;
    // The length is measured after conversion to single bytes, the form the limit applies to, and
    // includes the suffix: " Id" takes 3 of the characters, so the message gives the limit less 3.
    if (isIdTable && ToSingleByte(keyField).size() > kMaxFieldNameLength)
        throw MxException(QStringLiteral("The caption '") + text +
                          QStringLiteral("' is too long: the caption of an Id table may have at "
                                         "most %1 characters.")
                              .arg(kMaxFieldNameLength - kIdFieldSuffix.size()));
    const QString file = TableFileName(text);
    // Without this check a file left by an earlier table or another project could be taken for the
    // new table's own.
    if (QFileInfo::exists(file))
        throw MxException(QStringLiteral("The file ") + file + QStringLiteral(" already exists."));
    MxTableInfo schema;
    schema.CanDelete = true;
    // Stays null for an ordinary table, which is then created without a schema.
    const MxTableInfo* record = nullptr;
    if (isIdTable) {
        MxFieldDefInfo key;
        // For the caption Gear the key field is "Gear Id". Its alias is the field "Name" defined
        // next, whose text stands as the label for the code, so the two names must match.
        InitFieldDefInfo(key, ftSmallint, keyField, 0, false, QString(), true,
                         QStringLiteral("Name"), 1, false, false, false, QString(), 0);
        MxFieldDefInfo name;
        InitFieldDefInfo(name, ftString, QStringLiteral("Name"), 64, true, QString(), false,
                         QString(), 1, false, false, false, QString(), 0);
        schema.Fields = {key, name};
        record = &schema;
    }
    return CreateTable(nullptr, text, QStringLiteral("Table"), record);
}

// --- Query notices ------------------------------------------------------------------

void MxDBManager::QueryDeleted(IMxQuery* query)
{
    if (m_project)
        m_project->QueryDeleted(query);
    for (int i = 0; i < GetCount(); ++i)
        TableAt(i)->QueryDeleted(query);
    // The summary is made after the tables, so a notice may arrive before it exists.
    if (m_effortSummary)
        m_effortSummary->QueryDeleted(query);
}

void MxDBManager::QueryTableChanged(IMxQuery* query)
{
    if (m_project)
        m_project->QueryDeleted(query);
    for (int i = 0; i < GetCount(); ++i)
        TableAt(i)->QueryTableChanged(query);
    if (m_effortSummary)
        m_effortSummary->QueryTableChanged(query);
}

void MxDBManager::QueryRenamed(IMxQuery* query)
{
    if (m_project)
        m_project->QueryRenamed(query);
    for (int i = 0; i < GetCount(); ++i)
        TableAt(i)->QueryRenamed(query);
    if (m_effortSummary)
        m_effortSummary->QueryRenamed(query);
}

// --- XML -----------------------------------------------------------------------------

void MxDBManager::Open(const XmlElement& node)
{
    AMxDBManager::Open(node);
    // A project file received from somebody else must not make the program
    // write anywhere but in the project's folder; a relative name lies
    // there, whatever folder the program was started in.
    const QString projectFile = m_project ? m_project->GetProjectFileName() : QString();
    // Resolved against the project file, so that the folder test below works on the file that
    // would really be written.
    m_logFileName = ResolveNamedPath(XmlReadAttrDef(node, QStringLiteral("Log"), QString()), projectFile);
    if (m_logFileName.isEmpty() || projectFile.isEmpty())
        return;
    const QString folder = QFileInfo(projectFile).absolutePath();
    // The question comes up only for a log outside the folder. After a No the log falls back to
    // the name a new database uses.
    if (IsInsideFolder(m_logFileName, folder) || AllowOutsideFile(m_logFileName))
        return;
    m_logFileName = QDir(folder).filePath(QStringLiteral("Log.txt"));
}

void MxDBManager::Save(XmlElement& node)
{
    AMxDBManager::Save(node);
    // This element is written even without a query collection, perEff only when there is a
    // summary; CreateSubNodes copes with either one missing.
    XmlElement& queries = node.appendChild(QStringLiteral("QryMng"));
    if (m_queryManager)
        m_queryManager->Save(queries);
    if (m_effortSummary)
        m_effortSummary->Save(node.appendChild(QStringLiteral("perEff")));
    node.setAttribute(QStringLiteral("Log"), m_logFileName);
}

// --- Commands and pages --------------------------------------------------------------

void MxDBManager::GetActionIds(QList<int>& ids)
{
    ids.prepend(CommandId::AddTable);
    AMxDBManager::GetActionIds(ids);
}

void MxDBManager::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::ViewTableList:
        // Items are added in table order, because Execute uses the chosen item's index directly as
        // the table index.
        for (int i = 0; i < GetCount(); ++i)
            action.AddDynamicItem(TableAt(i)->GetCaption(), TableAt(i)->GetImageIndex());
        action.SetEnabled(true);
        Handled = true;
        return;
    case CommandId::AddTable:
        action.SetEnabled(true);
        Handled = true;
        return;
    default:
        AMxDBManager::Update(action, Handled, ToChildren);
    }
}

void MxDBManager::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::ViewTableList: {
        // Set before the index is checked, so a choice outside the list is still consumed here.
        Handled = true;
        const int index = action.DynamicIndex();
        if (index < 0 || index >= GetCount())
            return;
        // The action belongs to the caller and is borrowed under another id. The destructor puts
        // the id back on every way out, also when the table's Execute throws.
        struct RestoreId
        {
            MxDataAction& action;
            ~RestoreId() { action.SetId(CommandId::ViewTableList); }
        } restore{action};
        action.SetId(CommandId::View);
        // Handled is already true at this point, and a handler such as this one returns at once
        // when it is, so the table gets a fresh flag. ToChildren is copied to keep the table's
        // changes from the caller.
        bool handled = false;
        bool toChildren = ToChildren;
        TableAt(index)->Execute(action, handled, toChildren);
        return;
    }
    case CommandId::AddTable:
        Handled = true;
        // Without a registered dialog the command counts as handled and does nothing.
        if (AddTableDialogHook())
            AddTableDialogHook()(*this);
        return;
    default:
        AMxDBManager::Execute(action, Handled, ToChildren);
    }
}

int MxDBManager::ChildCount()
{
    // The extra child is the query collection. With 3 tables, indexes 0 to 2 are the tables and 3
    // is the collection; Child must keep to the same numbering.
    return GetCount() + 1;
}

TActionTarget* MxDBManager::Child(int index)
{
    if (index >= 0 && index < GetCount())
        return TableAt(index);
    // May be nullptr while the database is still being built, before CreateSubNodes has made the
    // collection.
    if (index == GetCount())
        return m_queryManager;
    return nullptr;
}
