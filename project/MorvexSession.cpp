#include "project/MorvexSession.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>

#include "core/base/BusyCursor.h"
#include "core/base/Error.h"
#include "core/files/FileDialog.h"
#include "core/files/FileUtils.h"
#include "core/base/Guard.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/base/MessageService.h"
#include "core/nodes/NodeWindows.h"
#include "core/text/Vocabulary.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectProperties.h"

namespace {

const QString kProjectExt = QStringLiteral("mx2");

// Every node under (and including) root, in creation order.
void CollectNodes(QObject* root, QList<AVisibleNodeComponentImpl*>& nodes)
{
    if (auto* node = qobject_cast<AVisibleNodeComponentImpl*>(root))
        nodes.append(node);
    for (QObject* child : root->children())
        CollectNodes(child, nodes);
}

// What went wrong while opening a project file, naming the file: the form
// "<file>: <reason>", or the reason as it is when it names the file itself.
QString OpenErrorText(const QString& path, const QString& reason)
{
    return reason.contains(path) ? reason : path + QStringLiteral(": ") + reason;
}

// The path that names the same file: the canonical one of an existing
// file, else the cleaned absolute one.
QString SessionFileIdentity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

void ActiveNodeWindow(MxProject& project, int& state, QString& caption)
{
    state = 0;
    caption.clear();
    QList<AVisibleNodeComponentImpl*> nodes;
    CollectNodes(&project, nodes);
    for (AVisibleNodeComponentImpl* node : nodes) {
        INodeWindow* window = node->IsActiveWindow() ? node->FindWindow() : nullptr;
        if (!window)
            continue;
        XmlElement element(QStringLiteral("Window"));
        window->Save(element);
        state = XmlReadInt32Def(element, QStringLiteral("State"), 0);
        caption = node->GetCaption();
        return;
    }
}

TMorvexSession::TMorvexSession(std::unique_ptr<IProjectShell> shell) : m_shell(std::move(shell)) {}

TMorvexSession::~TMorvexSession() = default;

MxProject* TMorvexSession::Project() const
{
    return m_project.data();
}

bool TMorvexSession::IsOpen() const
{
    return !m_project.isNull();
}

QString TMorvexSession::FileName() const
{
    return m_project ? m_project->GetProjectFileName() : QString();
}

TActionTarget* TMorvexSession::Target()
{
    return m_project.data();
}

// --- Creating and reading -------------------------------------------------------

MxProject* TMorvexSession::CreateProject(const QString& fileName, const XmlElement* node)
{
    MxProject* project = nullptr;
    {
        BusyCursor busy;
        QObject* owner = m_shell->ProjectOwner();
        TNodeReadScope scope(dynamic_cast<IVisibleNodeOwner*>(owner));
        project = MxProject::Make(owner, node, fileName);
        m_project = project;
        IProjectShell* shell = m_shell.get();
        connect(project->GetProperties(), &AMxProjectProperties::gridFontChanged, this,
                [shell](const QFont& font) { shell->SetGridFont(font); });
        scope.Complete();
    }
    // Only a project that exists is offered again.
    m_shell->AddRecentFile(fileName);
    m_shell->ProjectCreated();
    return project;
}

void TMorvexSession::LoadFile(const QString& path)
{
    if (!m_shell->CloseProject() || IsOpen())
        return;
    std::optional<XmlDocument> document = ReadProjectFile(path);
    if (!document)
        return;
    const XmlElement* element = document->root()->firstChild(QStringLiteral("Project"));
    const int state = element ? XmlReadInt32Def(*element, QStringLiteral("WST"), 0) : 0;
    const QString active = element ? XmlReadAttrDef(*element, QStringLiteral("AMC"), QString()) : QString();
    CreateProject(path, element);
    RestoreActiveWindow(active, state);
}

void TMorvexSession::RestoreActiveWindow(const QString& caption, int state)
{
    if (!m_project)
        return;
    QList<AVisibleNodeComponentImpl*> nodes;
    CollectNodes(m_project.data(), nodes);
    for (AVisibleNodeComponentImpl* node : nodes) {
        if (node->GetCaption() != caption)
            continue;
        if (INodeWindow* window = node->FindWindow()) {
            window->BringToFront();
            break;
        }
    }
    m_shell->SetActiveWindowState(state);
}

void TMorvexSession::NewProject()
{
    if (!m_shell->CloseProject() || IsOpen())
        return;
    QString fileName;
    if (!ExecuteFileDialog(fileName, QStringLiteral("Create and save new project"), ProjectFileFilter(),
                           kProjectExt, false))
        return;
    // The table files are made beside the project file at once.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        ShowError(QStringLiteral("The project ") + fileName +
                  QStringLiteral(" cannot be created: the folder ") + folder +
                  QStringLiteral(" does not exist."));
        return;
    }
    CreateProject(fileName, nullptr);
    if (SaveProject())
        RememberFileFolder(fileName);
}

void TMorvexSession::OpenProject()
{
    QString fileName = FileName();
    if (!OpenFileDialog(fileName, QStringLiteral("Open project"), ProjectFileFilter(), kProjectExt))
        return;
    if (!OpenFile(fileName))
        m_shell->CloseProject();
}

void TMorvexSession::LoadProjectFile(const QString& path)
{
    OpenFile(path);
}

bool TMorvexSession::OpenFile(const QString& path)
{
    return Guarded([&] {
        try {
            LoadFile(path);
        } catch (const std::exception& e) {
            throw MxException(OpenErrorText(path, QString::fromUtf8(e.what())));
        } catch (...) {
            throw MxException(OpenErrorText(path, UnknownErrorText()));
        }
    });
}

// --- Saving ------------------------------------------------------------------------

bool TMorvexSession::SaveProject()
{
    if (!m_project)
        return false;
    if (m_project->GetProjectFileName().isEmpty())
        return SaveAs();
    return SaveProjectFile();
}

bool TMorvexSession::SaveProjectFile()
{
    if (!m_project)
        return false;
    try {
        int state = 0;
        QString active;
        ActiveNodeWindow(*m_project, state, active);
        WriteProjectFile(ProjectDocument(*m_project, state, active), m_project->GetProjectFileName());
        return true;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TMorvexSession::SaveProjectAs()
{
    SaveAs();
}

bool TMorvexSession::SaveAs()
{
    if (!m_project)
        return false;
    const QString oldName = m_project->GetProjectFileName();
    QString fileName = oldName;
    const QString title = QStringLiteral("Save ") + m_project->GetProperties()->GetTitle() +
                          QStringLiteral(" as");
    if (!ExecuteFileDialog(fileName, title, ProjectFileFilter(), kProjectExt, false))
        return false;
    bool copy = true;
    if (!m_shell->AskSaveAsOptions(copy))
        return false;
    if (!copy &&
        AskQuestion(MsgKind::Warning,
                    QStringLiteral("You have choosed to link existing database files to your new "
                                   "project. Be careful! Is this what you have intended?"),
                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return false;
    m_project->SetProjectFileName(fileName);
    if (!SaveProject()) {
        // Nothing was written: the project stays what it was, and the
        // recent files do not name a file that was never made.
        m_project->SetProjectFileName(oldName);
        return false;
    }
    m_shell->AddRecentFile(fileName);
    RememberFileFolder(fileName);
    if (copy)
        CopyTableFiles();
    return SaveProjectFile();
}

void TMorvexSession::CopyTableFiles()
{
    MxDBManager* db = m_project->Database();
    for (int i = 0; i < db->GetTableCount(); ++i) {
        MxDBTable* table = db->TableAt(i);
        if (table->IsFileMissing())
            continue;
        const QString source = table->GetFileName();
        const QString target = db->TableFileName(table->GetCaption());
        // Copying a file onto itself would empty it.
        if (SessionFileIdentity(source) == SessionFileIdentity(target))
            continue;
        KIVBinaryDataSet* dataset = table->GetDataset();
        dataset->Close();
        bool copied = false;
        try {
            copied = CopyFileWithPrompt(source, target, true);
        } catch (...) {
            dataset->Open();
            throw;
        }
        // A refused replacement keeps the table on its own file.
        if (copied)
            table->SetFileName(target);
        dataset->Open();
    }
}

// --- Releasing -----------------------------------------------------------------------

void TMorvexSession::ReleaseProject()
{
    if (!m_project)
        return;
    m_project->Free();
    m_project = nullptr;
}

void TMorvexSession::CloseDataSets() noexcept
{
    if (!m_project)
        return;
    try {
        MxDBManager* db = m_project->Database();
        for (int i = 0; db && i < db->GetTableCount(); ++i)
            db->TableAt(i)->GetDataset()->Close();
    } catch (...) {
        // The program ends; nothing is left to tell.
    }
}
