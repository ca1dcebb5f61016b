#include "project/MorvexSession.h"

#include <memory>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>

#include "core/base/BusyCursor.h"
#include "core/base/Error.h"
#include "core/files/BlockWriter.h"
#include "core/files/FileDialog.h"
#include "core/files/FileLayer.h"
#include "core/files/FileLock.h"
#include "core/files/FileReplacement.h"
#include "core/files/FileUtils.h"
#include "core/base/Guard.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/base/MessageService.h"
#include "core/nodes/NodeWindows.h"
#include "core/text/Vocabulary.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectLock.h"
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

// Copies a table file to the scratch name beside target, complete and on
// the disk; it takes target's name when the replacement is committed.
std::unique_ptr<TFileReplacement> CopyTableFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw MxException(QStringLiteral("Cannot open the file ") + source + QStringLiteral(": ") +
                          FileErrorReason(in));
    auto copy = std::make_unique<TFileReplacement>(target);
    TBlockWriter writer(copy->file());
    CopyRange(in, 0, in.size(), writer);
    writer.flush();
    copy->Finish();
    return copy;
}

// Removes what a Save As to projectFile killed half-way left beside it:
// the scratch files of the project file and of the table files named after
// it ("<project> - <table>.bds"), which nothing else would ever take, as
// no project file names them yet.  Called while this program holds the
// project's lock, so no other program is writing them, unless another
// project of another program names such a table and holds it: the new
// file of that table is that program's work in progress, and stays.
void ClearScratchFiles(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    const QDir folder(info.absolutePath());
    const QString own = QFileInfo(ScratchPath(info.fileName())).fileName();
    const QString tables = QStringLiteral(".~new.") + info.completeBaseName() + QStringLiteral(" - ");
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool table = name.startsWith(tables) && name.endsWith(QLatin1String(".bds#"));
        // ".~new.<table file>#"
        if (table && TFileLock::IsHeld(folder.filePath(name.mid(6, name.size() - 7))))
            continue;
        if (name == own || table)
            ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

// A table of a project opened read-only that Save As made the program's
// own is written from now on.  One that another program still holds stays
// open to be read, and the error says who holds it.
void ReopenWritable(KIVBinaryDataSet& dataset, bool writable)
{
    if (!writable || !dataset.ReadOnly)
        return;
    dataset.Close();
    dataset.ReadOnly = false;
    try {
        dataset.Open();
    } catch (...) {
        dataset.ReadOnly = true;
        dataset.Open();
        throw;
    }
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

// The project file as Save would write it now.
XmlDocument CurrentProjectDocument(MxProject& project)
{
    int state = 0;
    QString active;
    ActiveNodeWindow(project, state, active);
    return ProjectDocument(project, state, active);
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

void TMorvexSession::LockProjectFile(const QString& fileName)
{
    if (m_lock && TProjectLock::LockPath(fileName) == TProjectLock::LockPath(m_lockFile))
        return;
    auto lock = std::make_unique<TProjectLock>(fileName);
    if (!lock->Acquire())
        throw MxException(QStringLiteral("The project ") + fileName +
                          QStringLiteral(" is open for writing by ") + lock->Holder() + QLatin1Char('.'));
    m_lock = std::move(lock);
    m_lockFile = fileName;
}

MxProject* TMorvexSession::Project() const
{
    return m_project.data();
}

bool TMorvexSession::IsOpen() const
{
    return !m_project.isNull();
}

bool TMorvexSession::HasUnsavedChanges() const
{
    // A project opened read-only is another program's to write: Save
    // refuses it, so Close has nothing to offer (Save As makes it ours).
    if (!m_project || m_readOnly)
        return false;
    if (m_savedDocument.isEmpty())
        return true;
    // Save writes the whole project file from the objects, and records go
    // to their table files as they are typed: a document that reads as the
    // one last written has nothing left to save.
    try {
        return CurrentProjectDocument(*m_project).toByteArray() != m_savedDocument;
    } catch (...) {
        return true;
    }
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

MxProject* TMorvexSession::CreateProject(const QString& fileName, const XmlElement* node, bool readOnly)
{
    MxProject* project = nullptr;
    if (!readOnly && !fileName.isEmpty())
        LockProjectFile(fileName);
    else
        m_lock.reset();
    m_readOnly = readOnly;
    m_savedDocument.clear();
    try {
        BusyCursor busy;
        QObject* owner = m_shell->ProjectOwner();
        TNodeReadScope scope(dynamic_cast<IVisibleNodeOwner*>(owner));
        project = MxProject::Make(owner, node, fileName, false, readOnly);
        m_project = project;
        IProjectShell* shell = m_shell.get();
        connect(project->GetProperties(), &AMxProjectProperties::gridFontChanged, this,
                [shell](const QFont& font) { shell->SetGridFont(font); });
        scope.Complete();
    } catch (...) {
        m_lock.reset();
        m_readOnly = false;
        throw;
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
    // One program at a time writes a project; another may read it.
    bool readOnly = false;
    try {
        LockProjectFile(path);
    } catch (const MxException& e) {
        if (AskQuestion(MsgKind::Warning, QString::fromUtf8(e.what()) + QStringLiteral("\r\nOpen it read-only?"),
                        MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        readOnly = true;
    }
    // A save killed before its rename left the project file whole (the
    // tables' own scratch files go as each table opens).
    if (!readOnly)
        ::unlink(QFile::encodeName(ScratchPath(path)).constData());
    CreateProject(path, element, readOnly);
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
    if (m_readOnly) {
        ShowError(QStringLiteral("The project ") + m_project->GetProjectFileName() +
                  QStringLiteral(" was opened read-only, as another program has it open for writing. "
                                 "Save it under another name with Save As."));
        return false;
    }
    try {
        const XmlDocument document = CurrentProjectDocument(*m_project);
        WriteProjectFile(document, m_project->GetProjectFileName());
        m_savedDocument = document.toByteArray();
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
    // The new project is this program's to write from now on.
    const bool sameLock = m_lock && TProjectLock::LockPath(fileName) == TProjectLock::LockPath(m_lockFile);
    std::unique_ptr<TProjectLock> oldLock;
    const QString oldLockFile = m_lockFile;
    const bool wasReadOnly = m_readOnly;
    const auto restoreLock = [&] {
        if (!sameLock) {
            m_lock = std::move(oldLock);
            m_lockFile = oldLockFile;
        }
        m_readOnly = wasReadOnly;
        m_project->SetReadOnly(wasReadOnly);
    };
    if (!sameLock) {
        oldLock = std::move(m_lock);
        try {
            LockProjectFile(fileName);
        } catch (const std::exception& e) {
            restoreLock();
            ShowError(QString::fromUtf8(e.what()));
            return false;
        }
    }
    m_readOnly = false;
    m_project->SetReadOnly(false);
    // What an earlier Save As to these names left when it was killed.
    ClearScratchFiles(fileName);
    m_project->SetProjectFileName(fileName);
    // A copied project keeps its log beside it, as it keeps its tables.
    MxDBManager* db = m_project->Database();
    const QString oldLog = db->GetLogFileName();
    const QString oldFolder = QFileInfo(oldName).absolutePath();
    if (copy && !oldName.isEmpty() && !oldLog.isEmpty() && IsInsideFolder(oldLog, oldFolder))
        db->SetLogFileName(QDir(QFileInfo(fileName).absolutePath()).filePath(QFileInfo(oldLog).fileName()));
    const auto restoreLog = [&] { db->SetLogFileName(oldLog); };
    // The table files first, the project file that names them last: a
    // crash in between leaves no new project, or one whose tables are all
    // its own and complete.
    QList<QPair<MxDBTable*, QString>> moved;
    // Nothing was written: the project stays what it was, and the recent
    // files do not name a file that was never made.
    const auto rollBack = [&] {
        RestoreTableFiles(moved);
        restoreLog();
        m_project->SetProjectFileName(oldName);
        if (!sameLock)
            m_lock.reset();
        restoreLock();
    };
    bool saved = false;
    try {
        if (copy)
            moved = CopyTableFiles();
        saved = SaveProjectFile();
    } catch (const EAbort&) {
        rollBack();
        return false;
    } catch (...) {
        rollBack();
        throw;
    }
    if (!saved) {
        rollBack();
        return false;
    }
    oldLock.reset();
    m_shell->AddRecentFile(fileName);
    RememberFileFolder(fileName);
    return true;
}

QList<QPair<MxDBTable*, QString>> TMorvexSession::CopyTableFiles()
{
    // Every copy is made complete under its scratch name before any takes
    // a table's name: a Save As killed on the way leaves no table file of
    // the new project without its project file, only scratch files, which
    // the next Save As to those names clears.
    struct TableCopy
    {
        MxDBTable* table;
        QString target;
        std::unique_ptr<TFileReplacement> file;
        // The file the copy replaces, which no other program may be writing.
        std::unique_ptr<TFileLock> replaced;
    };
    std::vector<TableCopy> copies;
    std::vector<MxDBTable*> inPlace;
    MxDBManager* db = m_project->Database();
    // Every question comes before a byte is copied, and Cancel to any ends
    // the Save As with nothing written (EAbort).  A table kept on its old
    // file would leave the new project naming the old folder's tables, and
    // the program working in them, without a word (the files met at these
    // names are often whole copies a Save As killed after its renames
    // left).
    for (int i = 0; i < db->GetTableCount(); ++i) {
        MxDBTable* table = db->TableAt(i);
        if (table->IsFileMissing())
            continue;
        const QString target = db->TableFileName(table->GetCaption());
        // Copying a file onto itself would empty it.
        if (SessionFileIdentity(table->GetFileName()) == SessionFileIdentity(target)) {
            inPlace.push_back(table);
            continue;
        }
        // A table file of another program's project is never replaced
        // under it.
        auto replaced = std::make_unique<TFileLock>();
        if (QFileInfo::exists(target) && !replaced->Acquire(target))
            throw MxException(QStringLiteral("The table file ") + target + QStringLiteral(" is open for writing by ") +
                              replaced->Holder() + QStringLiteral(". Nothing was saved."));
        if (QFileInfo::exists(target) &&
            AskQuestion(MsgKind::Warning,
                        QStringLiteral("The file ") + target +
                            QStringLiteral(" allready exists. Do you want to replace it?"),
                        MsgButtons::OkCancel) != MsgAnswer::Ok)
            throw EAbort();
        copies.push_back({table, target, nullptr, std::move(replaced)});
    }
    for (MxDBTable* table : inPlace)
        ReopenWritable(*table->GetDataset(), !m_readOnly);
    for (TableCopy& copy : copies) {
        KIVBinaryDataSet* dataset = copy.table->GetDataset();
        // Closed, so that the copy holds all the table wrote.
        dataset->Close();
        try {
            copy.file = CopyTableFile(copy.table->GetFileName(), copy.target);
        } catch (...) {
            dataset->Open();
            throw;
        }
        dataset->Open();
    }
    QList<QPair<MxDBTable*, QString>> moved;
    try {
        // The project file, saved next in the same folder, puts their
        // names on the disk with its own.
        for (TableCopy& copy : copies) {
            copy.file->Rename();
            copy.replaced.reset();
            const QString source = copy.table->GetFileName();
            KIVBinaryDataSet* dataset = copy.table->GetDataset();
            dataset->Close();
            dataset->ReadOnly = false;
            moved.append({copy.table, source});
            copy.table->SetFileName(copy.target);
            dataset->Open();
        }
    } catch (...) {
        RestoreTableFiles(moved);
        throw;
    }
    return moved;
}

void TMorvexSession::RestoreTableFiles(const QList<QPair<MxDBTable*, QString>>& moved) noexcept
{
    for (const auto& [table, source] : moved) {
        try {
            const QString copied = table->GetFileName();
            table->GetDataset()->ReadOnly = m_readOnly;
            table->SetFileName(source);
            table->GetDataset()->Open();
            QFile::remove(copied);
        } catch (...) {
            // The table stays on its copy, which is complete.
        }
    }
}

// --- Releasing -----------------------------------------------------------------------

void TMorvexSession::ReleaseProject()
{
    if (!m_project)
        return;
    m_project->Free();
    m_project = nullptr;
    m_lock.reset();
    m_readOnly = false;
    m_savedDocument.clear();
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
