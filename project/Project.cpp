/*
 * Builds the root node of one survey from a "Project" element, or from nothing for a new one, and
 * writes it back. Make goes through CreateNode; Create lets the base class read its part, then
 * adds settings, entry options, database and analyses in that order. For a file, ReadProjectFile
 * has to run before Make, as Create consults the LVer it left in ProjectFormat. Query changes go
 * on to the analyses. The DOS import and the analysis factory are hooks shared by the whole
 * process.
 */
#include "project/Project.h"

#include <QFileInfo>
#include <QVariant>

#include "core/base/StatusDisplay.h"
#include "core/nodes/ActionManager.h"
#include "core/base/MessageService.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "project/DBManager.h"
#include "project/DataSourceEntryOptions.h"
#include "project/ProgramIdentity.h"
#include "project/ProjectProperties.h"
#include "queries/QueryConnection.h"
#include "core/base/ProcessHooks.h"

namespace ProjectFormat {

namespace {
// One pair for the whole process, not one per project: after a second file is read, both values
// describe that file, also for a project opened earlier.
QString g_loadedEVer;
int g_loadedLVer = 0;
}  // namespace

QString LoadedEVer()
{
    return g_loadedEVer;
}

int LoadedLVer()
{
    return g_loadedLVer;
}

void SetLoaded(const QString& ever, int lver)
{
    g_loadedEVer = ever;
    g_loadedLVer = lver;
}

}  // namespace ProjectFormat

namespace {

// A static inside a function is built at the first call, so code that installs an importer during
// start-up does not depend on the order in which source files are initialised.
MxProject::DosImport& ProjectDosImportHook()
{
    static ProcessHook<MxProject::DosImport> import;
    return *import;
}

MxProject::AnalysisManagerFactory& ProjectAnalysisManagerFactory()
{
    static ProcessHook<MxProject::AnalysisManagerFactory> factory;
    return *factory;
}

// The caption of a form owner (the main window); other owners have none.
void SetOwnerCaption(QObject* owner, const QString& caption)
{
    // A null owner is passed over as well. Going through the property needs no cast to QWidget.
    if (owner && owner->isWidgetType())
        owner->setProperty("windowTitle", caption);
}

}  // namespace

MxProject::MxProject(const QString& fileName, bool keepCaption, bool readOnly)
    : m_fileName(fileName), m_keepCaption(keepCaption), m_readOnly(readOnly)
{
    // The project's own settings pages, and no General page.
    SetPages({{QStringLiteral("Default chart layout"), PageKey::GraphLayout},
              {QStringLiteral("Table Layout"), PageKey::TableLayout},
              {QStringLiteral("Expressions"), PageKey::ExpressionLibrary},
              {QStringLiteral("Definitions"), PageKey::ProjectDefinitions},
              {QStringLiteral("Summary"), PageKey::ProjectSummary}});
}

MxProject::~MxProject() = default;

MxProject* MxProject::Make(QObject* owner, const XmlElement* node, const QString& fileName,
                           bool keepCaption, bool readOnly)
{
    try {
        return CreateNode<MxProject>({.Owner = owner,
                                      .Node = node,
                                      .Caption = QStringLiteral("Project"),
                                      .ImageIndex = 19,
                                      .IconResName = QStringLiteral("ProjectIcon"),
                                      .XmlTag = QString(),
                                      .CreationFlag = false,
                                      .AddToTree = true,
                                      .SelectNew = true,
                                      .HelpContext = NodeHelp::Project},
                                     fileName, keepCaption, readOnly);
    } catch (...) {
        // The file name reached the owner's caption before the reading
        // failed; no project is open under it.
        if (!keepCaption)
            SetOwnerCaption(owner, ProgramTitle());
        // Rethrown unchanged, so the caller sees the type and text that the reading raised.
        throw;
    }
}

void MxProject::Create(const TNodeParams& params)
{
    // Open appends to this list, so it has to be empty before the base class reads the node.
    m_expressions.clear();
    // The project has no file name while its own part is read; it gets it
    // once its settings exist.
    const QString fileName = m_fileName;
    m_fileName.clear();
    // Reads the node's part and the "expr" entries.
    AMxProject::Create(params);
    const XmlElement* node = params.Node;
    m_properties = new MxProjectPropertiesImpl(this, node);
    SetProjectFileName(fileName);
    const XmlElement* entryOptions = node ? node->firstChild(QStringLiteral("EntryOptions")) : nullptr;
    const XmlElement* database = node ? node->firstChild(QStringLiteral("DBManager")) : nullptr;
    const XmlElement* analysis = node ? node->firstChild(QStringLiteral("Analysis")) : nullptr;
    // New projects and files of the old format get the built-in library.
    if (!node || ProjectFormat::LoadedLVer() <= ProjectFormat::LastOldLibraryVersion)
        AddBuiltInExpressions();
    m_entryOptions = new DataSourceEntryOptions(this, entryOptions);
    // The database is made before the analyses, so the factory is handed a project whose
    // GetDBManager already answers.
    m_db = MxDBManager::Make(this, database);
    if (ProjectAnalysisManagerFactory()) {
        QObject* manager = ProjectAnalysisManagerFactory()(*this, analysis);
        m_analysisNode = manager;
        // The factory returns a plain QObject. One that does not implement IMxAnalysisManager
        // leaves nullptr here, and GetAnalysisManager then answers as if there were no analyses.
        m_analysisManager = dynamic_cast<IMxAnalysisManager*>(manager);
    } else if (analysis) {
        // A copy, because the element belongs to the caller's document, which need not outlive the
        // project. Save writes it back, so the analyses survive a session without a factory.
        m_keptAnalysis = analysis->clone();
    }
}

// The QPointer turns null by itself when the analysis node is deleted, the interface pointer does
// not. Testing the first keeps callers from getting a dangling second.
IMxAnalysisManager* MxProject::GetAnalysisManager() const
{
    return m_analysisNode ? m_analysisManager : nullptr;
}

AMxDBManager* MxProject::GetDBManager() const
{
    return m_db;
}

AMxProjectProperties* MxProject::GetProperties() const
{
    return m_properties;
}

// Gives nullptr when the parent does not implement IStatusDisplay or there is no parent, so
// callers have to test the result.
IStatusDisplay* MxProject::GetStatusDisplay() const
{
    return dynamic_cast<IStatusDisplay*>(parent());
}

void MxProject::SetProjectFileName(const QString& name)
{
    m_fileName = name;
    ShowCaption();
}

void MxProject::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    ShowCaption();
}

// For data/Lake.mx2 opened read-only the caption becomes "Morvex II clx - Lake.mx2 (read-only)".
void MxProject::ShowCaption()
{
    if (m_keepCaption)
        return;
    // A project only read here says so where the user always looks: what is
    // typed into it goes nowhere.
    SetOwnerCaption(parent(), ProgramTitle() + QStringLiteral(" - ") + QFileInfo(m_fileName).fileName() +
                                  (m_readOnly ? QStringLiteral(" (read-only)") : QString()));
}

// Create calls this for a file with LVer 20050523 but not for one with 20050524, which keeps the
// entries Open has read. A file without LVer counts as -1 and gets the library too. The leading ::
// is needed because the plain name would find this method, which takes no argument.
void MxProject::AddBuiltInExpressions()
{
    ::AddBuiltInExpressions(m_expressions);
}

// With no analysis manager the message ends here; the same holds for the two methods below.
void MxProject::QueryDeleted(IMxQuery* query)
{
    if (IMxAnalysisManager* analyses = GetAnalysisManager())
        analyses->QueryDeleted(query);
}

void MxProject::QueryTableChanged(IMxQuery* query)
{
    if (IMxAnalysisManager* analyses = GetAnalysisManager())
        analyses->QueryTableChanged(query);
}

void MxProject::QueryRenamed(IMxQuery* query)
{
    if (IMxAnalysisManager* analyses = GetAnalysisManager())
        analyses->QueryRenamed(query);
}

// --- XML ------------------------------------------------------------------------

void MxProject::Open(const XmlElement& node)
{
    AMxProject::Open(node);
    for (const XmlElement* element : node.childrenNamed(QStringLiteral("expr"))) {
        auto entry = std::make_unique<TExpression>();
        entry->Open(*element);
        m_expressions.push_back(std::move(entry));
    }
    UpgradeBuiltInExpressions(m_expressions);
}

// The settings go straight onto the node, the other parts into child elements that Create and Open
// look up by name. A name changed on one side alone would lose that part at the next load.
void MxProject::Save(XmlElement& node)
{
    AMxProject::Save(node);
    for (const auto& entry : m_expressions)
        entry->Save(node.appendChild(QStringLiteral("expr")));
    m_properties->Save(node);
    m_entryOptions->Save(node.appendChild(QStringLiteral("EntryOptions")));
    m_db->Save(node.appendChild(QStringLiteral("DBManager")));
    XmlElement& analysis = node.appendChild(QStringLiteral("Analysis"));
    // With neither an analysis node nor a kept copy the "Analysis" element stays empty, so the
    // next load hands the factory an element and not nullptr.
    if (auto* manager = qobject_cast<AVisibleNodeComponentImpl*>(m_analysisNode.data()))
        manager->Save(analysis);
    else if (m_keptAnalysis)
        XmlCopyContent(*m_keptAnalysis, analysis);
}

// --- Commands and pages -------------------------------------------------------------

void MxProject::SetDosImport(DosImport import)
{
    ProjectDosImportHook() = std::move(import);
}

// Affects projects made afterwards, since Create asks for the factory just once.
void MxProject::SetAnalysisManagerFactory(AnalysisManagerFactory factory)
{
    ProjectAnalysisManagerFactory() = std::move(factory);
}

void MxProject::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    if (action.Id() == CommandId::ImportList) {
        // Set before the index is tested, so an item other than 0 ends here and does not reach the
        // base class.
        Handled = true;
        if (action.DynamicIndex() != 0)
            return;
        if (ProjectDosImportHook())
            ProjectDosImportHook()(*this);
        else
            ShowInformation(QStringLiteral("The import of Morvex 1 (DOS) projects is not available "
                                           "in this version."));
        return;
    }
    if (action.Id() == CommandId::ProjectProperties) {
        Handled = true;
        bool anyApplied = false;
        const bool ok = ShowNodeProperties(*this, anyApplied);
        // Settings applied before the dialog was left without OK have changed the project too, so
        // they are announced as well.
        if (ok || anyApplied)
            PropertiesChanged();
        return;
    }
    AMxProject::Execute(action, Handled, ToChildren);
}

void MxProject::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    if (action.Id() == CommandId::ImportList) {
        // This first dynamic item has index 0, the one Execute acts on; a further item would need
        // its own case there.
        action.AddDynamicItem(QStringLiteral("Morvex 1 (DOS)"));
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    if (action.Id() == CommandId::ProjectProperties) {
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    AMxProject::Update(action, Handled, ToChildren);
}

void MxProject::GetActionIds(QList<int>& ids)
{
    ids.prepend(CommandId::ImportPopup);
    AMxProject::GetActionIds(ids);
}

// Has to agree with Child: 2 with analyses (indexes 0 and 1), otherwise 1 for the database alone.
// The count falls back to 1 when the analysis node is deleted.
int MxProject::ChildCount()
{
    return GetAnalysisManager() ? 2 : 1;
}

TActionTarget* MxProject::Child(int index)
{
    if (index == 0)
        return m_db;
    if (index == 1)
        return dynamic_cast<TActionTarget*>(GetAnalysisManager());
    return nullptr;
}
