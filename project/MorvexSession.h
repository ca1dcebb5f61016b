#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

#include "project/ProjectSession.h"

class MxDBTable;
class MxProject;
class QFont;
class TProjectLock;
class XmlElement;

// The main window as the project session needs it.  The widget layer
// implements it over TMorvexForm; tests use a fake.
class IProjectShell
{
public:
    virtual ~IProjectShell() = default;
    // The owner of the project: the node owner and project parent.
    virtual QObject* ProjectOwner() = 0;
    // The Close command: asks whether to save and releases the project;
    // true when no project remains open.
    virtual bool CloseProject() = 0;
    // Moves the path to the front of the recent-file list.
    virtual void AddRecentFile(const QString& path) = 0;
    // A project was made: the tree shows its top item expanded.
    virtual void ProjectCreated() = 0;
    // The "Copy or link database (.dbs)" page; false when cancelled.
    virtual bool AskSaveAsOptions(bool& copy) = 0;
    // The active MDI child's state (0 normal, 1 minimized, 2 maximized).
    virtual void SetActiveWindowState(int state) = 0;
    // The project's table font changed: every open window that follows it.
    virtual void SetGridFont(const QFont& font) = 0;
};

// The open project behind Morvex2's main window: New, Open, Save, Save As
// and the release on Close.
//
// Saving writes the project beside its file and puts it in the file's
// place only when complete (ReplaceFile); a failure leaves the file as it was, shows
// an error box and answers false, so Close keeps the project open.
class TMorvexSession : public QObject, public IProjectSession
{
    Q_OBJECT
public:
    explicit TMorvexSession(std::unique_ptr<IProjectShell> shell);
    ~TMorvexSession() override;

    bool IsOpen() const override;
    // The project as Save would write it now differs from what the last
    // Save of this session wrote; never for a project opened read-only.
    bool HasUnsavedChanges() const override;
    QString FileName() const override;
    TActionTarget* Target() override;
    // Close first; then a file for the new project, which is saved at once.
    // A folder that does not exist is refused with a message.
    void NewProject() override;
    // The open prompt; an error shows its message, then Close runs.
    void OpenProject() override;
    bool SaveProject() override;
    void SaveProjectAs() override;
    // The command line and the recent files: an error shows its message.
    // Every message of a failed open names the file.
    void LoadProjectFile(const QString& path) override;
    void ReleaseProject() override;
    void CloseDataSets() noexcept override;

    MxProject* Project() const;
    IProjectShell& Shell() const { return *m_shell; }

    // Makes the project (nullptr node: a new project) inside a read scope
    // of the owner, then puts the file first in the recent list; raises
    // what the reading raised, leaving nothing behind (nor in the list).
    // Unless ReadOnly the project's lock is taken first (see TProjectLock);
    // one held by another program raises, naming who holds it.
    MxProject* CreateProject(const QString& fileName, const XmlElement* node, bool readOnly = false);
    // Close, then read the file and make its project; raises on failure.
    // A project another program holds is offered read-only: "Yes" opens it
    // so, anything else leaves it closed.
    void LoadFile(const QString& path);
    // Opened read-only: Save is refused, Save As makes a project of its own.
    bool IsReadOnly() const { return m_readOnly; }
    // Writes the project file; false (after an error box) on failure.
    bool SaveProjectFile();
    // Save As; false when cancelled (Cancel to replacing a table file
    // too: nothing is written then) or when a save failed.  A failing
    // table copy raises (its table keeps its old file, open).
    bool SaveAs();

private:
    // LoadFile; an error shows its message naming the file, and gives false.
    bool OpenFile(const QString& path);
    // Copies every table file to the new project's name and puts the table
    // on its copy; answers the tables moved with their former files.  A
    // failure puts every table back on its own file and raises; Cancel to
    // replacing a file raises EAbort before anything is copied.
    QList<QPair<MxDBTable*, QString>> CopyTableFiles();
    void RestoreTableFiles(const QList<QPair<MxDBTable*, QString>>& moved) noexcept;
    void RestoreActiveWindow(const QString& caption, int state);

    // Takes the lock of a project file (kept in m_lock); raises, naming the
    // holder, when another program holds it.
    void LockProjectFile(const QString& fileName);

    std::unique_ptr<IProjectShell> m_shell;
    QPointer<MxProject> m_project;
    std::unique_ptr<TProjectLock> m_lock;
    QString m_lockFile;
    bool m_readOnly = false;
    // The project file's bytes as the last Save wrote them (empty before).
    QByteArray m_savedDocument;
};

// The state (the "State" of its window element) and the node caption of
// the node whose window is active; 0 and empty when none.
void ActiveNodeWindow(MxProject& project, int& state, QString& caption);
