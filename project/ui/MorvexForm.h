#pragma once

#include <functional>
#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "core/nodes/ActionManager.h"
#include "core/nodes/ImageList.h"
#include "core/nodes/VisibleNode.h"
#include "core/ui/StatusBarDisplay.h"
#include "project/ProjectSession.h"

class QMdiArea;
class QMdiSubWindow;
class QSplitter;
class QStatusBar;
class KIVTreeView;
class TActionBinder;
class TMdiWorkspace;
class TExtentMapper;
class TRecentFileList;

// Morvex2's main window: the project tree at the left, the MDI workspace,
// a one-line status bar, and the menu bar and toolbars of the command
// set-ups.  It handles the file, window, tools and help commands, routes the
// object commands to the focused object and lets every other command go to
// the open project.  It is the node owner of every node of the project:
// their tree items live in the project tree, their windows in the MDI
// workspace.
class TMorvexForm : public QMainWindow,
                    public TActionTarget,
                    public IVisibleNodeOwner,
                    public IStatusBarDisplay
{
    Q_OBJECT
public:
    // Raises MxException when a command set-up or the image strip cannot be
    // loaded.
    explicit TMorvexForm(QWidget* parent = nullptr);
    ~TMorvexForm() override;

    // TActionTarget
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>&) override {}
    int ChildCount() override;
    TActionTarget* Child(int index) override;

    // IVisibleNodeOwner
    TExtentMapper* GetExtentMapper() override;
    void GetWorkspaceOrigin(QWidget* control, QRect& rect) override;
    IActionManager* GetActionManager() override;
    const TImageList* GetImageList() override;
    void NodeChanged(IVisibleNodeComponent* node) override;
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) override;
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select) override;
    ANodeWindowHost* GetWindowHost() override;

    // IStatusBarDisplay
    void SetStatusText(const QString& text) override;
    void ProcessEvents() override;
    QStatusBar* StatusBar() override;

    // The commands of the focused object (Properties, Delete, the record
    // moves and operations, ...): routed as RouteToFocused says.
    static bool IsObjectCommand(int id);
    // The tree's selected node when the tree (or its viewport) has the
    // focus and the node is a command target.
    TActionTarget* FocusedTreeTarget() const;
    // The view of the current, visible MDI child when it is a target.
    TActionTarget* ActiveViewTarget() const;

    // All arguments joined with blanks are one path; an existing ".mx2"
    // file is opened, anything else is refused with a message.
    void ProcessCommandLine(const QStringList& arguments);
    // Asks whether to save the open project, unless nothing changed since
    // its last Save, and releases it; true when no project remains open.
    bool CloseProject();
    // Closes the project, then ends the program when none remains.
    void ExitProgram();
    // Frees the MDI windows (the last first) and the project.
    void ReleaseProject();

    // Runs a command through the default target, as its menu entry would.
    void ExecuteCommand(int id);

    // The open project.  The window starts with TNoProjectSession.
    void SetProjectSession(std::unique_ptr<IProjectSession> session);
    IProjectSession& ProjectSession() const { return *m_session; }
    // The paths of the recent-file list, newest first (RecentFileList's by
    // default).
    void SetRecentFileSource(std::function<QStringList()> source);
    QStringList RecentFiles() const;
    // Puts a tree widget at the left in place of the current one (deleted).
    // When it implements ISelectedTargetProvider and it or its viewport has
    // the focus, the object commands go to its selected node.
    void SetProjectTree(QWidget* tree);
    QWidget* ProjectTree() const { return m_tree; }
    // The project tree of nodes (nullptr after SetProjectTree replaced it).
    KIVTreeView* NodeTree() const;
    // The MDI workspace of the nodes' windows.
    TMdiWorkspace& Workspace() const { return *m_workspace; }
    // What ends the program (exit code); the application's event loop by
    // default.
    void SetTerminateHook(std::function<void(int)> hook);

    TActionManager& ActionManager() const { return *m_actionManager; }
    TActionBinder& ActionBinder() const { return *m_binder; }
    TActionTargetOwnerDelegation& DefaultTarget() const { return *m_defaultTarget; }
    QMdiArea* MdiArea() const { return m_mdiArea; }
    const TImageList& StandardImages() const { return m_StandardImages; }
    // The MDI children in creation order.
    QList<QMdiSubWindow*> MdiChildren() const;
    // Screen to printer units, from this window's screen and the
    // application's printer.
    TExtentMapper& ExtentMapper() const { return *m_extentMapper; }
    // The recent projects in the program's INI file; the window's recent-file
    // source reads it.
    TRecentFileList& RecentFileList() const { return *m_recentFileList; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Execute and Update alike: an object command goes to the focused
    // object (Help Topics opens the main help page when nobody takes it)
    // and never to the project; the window's own commands (one table) are
    // claimed here; any other command is left to the project.
    void RouteCommand(MxDataAction& action, bool& Handled, bool& ToChildren, bool execute);
    // The tree's selected node when the tree has the focus, then (still
    // unhandled) the view of the current MDI child.
    void RouteToFocused(MxDataAction& action, bool& Handled, bool& ToChildren, bool execute);
    void Terminate(int code);

    TImageList m_StandardImages;
    std::unique_ptr<IProjectSession> m_session;
    std::function<QStringList()> m_recentFiles;
    std::function<void(int)> m_terminate;
    QSplitter* m_splitter = nullptr;
    QPointer<QWidget> m_tree;
    QMdiArea* m_mdiArea = nullptr;
    QStatusBar* m_statusBar = nullptr;
    TActionTargetOwnerDelegation* m_defaultTarget = nullptr;
    TActionManager* m_actionManager = nullptr;
    TActionBinder* m_binder = nullptr;
    TExtentMapper* m_extentMapper = nullptr;
    TRecentFileList* m_recentFileList = nullptr;
    TMdiWorkspace* m_workspace = nullptr;
    bool m_releaseFailed = false;
};
