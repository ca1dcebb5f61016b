/*
 * Forms the main window: project tree on the left, MDI workspace on the right, and the menus and
 * bars of the action manager. Execute() and Update() both pass through RouteCommand(), which
 * serves the window's own commands from a table, offers object commands to the focused tree node
 * and then to the current view, and leaves the rest to the default target. The project lives
 * behind m_session, which is never null. Closing runs through CloseProject(), which asks and
 * saves, and ReleaseProject(), which takes down windows, tree and project in that order;
 * m_releaseFailed keeps a failed release from being tried again.
 */
#include "project/ui/MorvexForm.h"

#include <algorithm>
#include <iterator>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStatusBar>

#include "core/base/BusyCursor.h"
#include "core/base/Guard.h"
#include "core/base/HelpLauncher.h"
#include "core/base/MessageService.h"
#include "core/files/RecentFiles.h"
#include "core/nodes/CommandIds.h"
#include "core/numerics/Round.h"
#include "core/base/StartProcess.h"
#include "core/base/WalkState.h"
#include "core/ui/ActionBinder.h"
#include "core/ui/KIVTreeView.h"
#include "core/ui/MDIWindow.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/Printing.h"
#include "core/ui/TargetProviders.h"
#include "core/ui/WidgetHelpers.h"
#include "project/ProgramIdentity.h"
#include "project/ui/AboutBox.h"
#include "queries/ui/StatusBarWalkUi.h"

namespace {

const int kMainHelpContext = 1000;
const int kRecentFileImage = 73;
const int kHelpTopicsImage = 77;

// The commands of the focused object: the tree's selected node or the view
// of the current window takes them, never the project.
constexpr int kObjectCommands[] = {
    CommandId::Properties,    CommandId::Print,         CommandId::Sort,
    CommandId::Delete,        CommandId::GotoRecord,    CommandId::NextMatch,
    CommandId::PreviousMatch, CommandId::FirstMatch,    CommandId::LastMatch,
    CommandId::FindRecords,   CommandId::FindAndDelete, CommandId::FindAndReplace,
    CommandId::FindAndExport, CommandId::RunAnalysis,   CommandId::OptimizeColumnWidths,
    CommandId::InsertRecord,  CommandId::AddVariable,   CommandId::AppendRecords,
    CommandId::HelpTopics,    CommandId::AddChart,      CommandId::AddDiagram,
    CommandId::TableInsertColumn,
};

// The subwindow itself may be the target, or else the widget inside it; the subwindow is asked
// first. Null if neither is one.
IMdiChildTarget* MdiChildTarget(QMdiSubWindow* sub)
{
    if (!sub)
        return nullptr;
    if (auto* target = dynamic_cast<IMdiChildTarget*>(sub))
        return target;
    return dynamic_cast<IMdiChildTarget*>(sub->widget());
}

// One of the window's own commands: how its menu entry shows (enabled, the
// entries of a list) and what choosing it does.
struct MainCommand
{
    // The key FindMainCommand() searches for. RouteCommand() then calls update to refresh the
    // entry or execute to run it.
    int id;
    void (*update)(TMorvexForm& form, MxDataAction& action);
    void (*execute)(TMorvexForm& form, MxDataAction& action);
};

void EnableAlways(TMorvexForm&, MxDataAction& action)
{
    action.SetEnabled(true);
}

void EnableWithProject(TMorvexForm& form, MxDataAction& action)
{
    action.SetEnabled(form.ProjectSession().IsOpen());
}

void EnableWithWindows(TMorvexForm& form, MxDataAction& action)
{
    action.SetEnabled(!form.MdiChildren().isEmpty());
}

void ListRecentFiles(TMorvexForm& form, MxDataAction& action)
{
    // The position in this list is the link to OpenRecentFile(): entry 0 shows as "1 name" and
    // comes back as DynamicIndex() 0.
    const QStringList files = form.RecentFiles();
    for (int i = 0; i < files.size(); ++i)
        action.AddDynamicItem(QStringLiteral("&%1 %2").arg(i + 1).arg(files.at(i)),
                              kRecentFileImage);
    action.SetEnabled(!files.isEmpty());
}

void OpenRecentFile(TMorvexForm& form, MxDataAction& action)
{
    const QStringList files = form.RecentFiles();
    // The list is fetched anew, so the index is checked against its present length. An index
    // outside it opens nothing.
    const int index = action.DynamicIndex();
    if (index >= 0 && index < files.size())
        form.ProjectSession().LoadProjectFile(files.at(index));
}

// Cascading and tiling size normal windows, so minimized and maximized ones are restored
// beforehand.
void ShowNormal(const QList<QMdiSubWindow*>& children)
{
    for (QMdiSubWindow* sub : children)
        sub->showNormal();
}

void CascadeWindows(TMorvexForm& form, MxDataAction&)
{
    const QList<QMdiSubWindow*> children = form.MdiChildren();
    ShowNormal(children);
    form.MdiArea()->cascadeSubWindows();
    // (ox, oy): minus the workspace's top-left in the main window.
    const QPoint workspace = form.MdiArea()->viewport()->mapTo(&form, QPoint(0, 0));
    // Each window gets 60 % of the space right of and below the workspace's corner. With a main
    // window of 1000 x 700 and the corner at (200, 100) that is 0.6 * 800 = 480 by 0.6 * 600 =
    // 360.
    const int width = static_cast<int>(Round(0.6 * (form.width() - workspace.x())));
    const int height = static_cast<int>(Round(0.6 * (form.height() - workspace.y())));
    // Overrides the positions Qt's cascade has just given: the third window (i = 2) goes to (30,
    // 60). The order is that of creation.
    for (int i = 0; i < children.size(); ++i)
        children[i]->setGeometry(15 * i, 30 * i, width, height);
}

void TileWindows(TMorvexForm& form, MxDataAction&)
{
    ShowNormal(form.MdiChildren());
    form.MdiArea()->tileSubWindows();
}

void MinimizeAllWindows(TMorvexForm& form, MxDataAction&)
{
    for (QMdiSubWindow* sub : form.MdiChildren())
        sub->showMinimized();
}

void CloseWindow(TMorvexForm& form, MxDataAction&)
{
    if (QMdiSubWindow* sub = form.MdiArea()->currentSubWindow())
        sub->close();
}

void CloseAllWindows(TMorvexForm& form, MxDataAction&)
{
    // Closes from the newest window back to the oldest.
    const QList<QMdiSubWindow*> children = form.MdiChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QMdiSubWindow> sub = *it;
        if (sub)
            sub->close();
    }
}

void ListWindows(TMorvexForm& form, MxDataAction& action)
{
    // Uses the same creation order as ActivateListedWindow(), so that an entry's index finds its
    // window again. A window without a target gets image index -1.
    const QList<QMdiSubWindow*> children = form.MdiChildren();
    for (QMdiSubWindow* sub : children) {
        IMdiChildTarget* child = MdiChildTarget(sub);
        action.AddDynamicItem(sub->windowTitle(), child ? child->NodeImageIndex() : -1);
    }
    action.SetEnabled(!children.isEmpty());
}

void ActivateListedWindow(TMorvexForm& form, MxDataAction& action)
{
    const QList<QMdiSubWindow*> children = form.MdiChildren();
    const int index = action.DynamicIndex();
    if (index >= 0 && index < children.size()) {
        QMdiSubWindow* sub = children.at(index);
        // Activating alone would leave a minimized window as an icon, so it is restored first.
        if (sub->isMinimized())
            sub->showNormal();
        form.MdiArea()->setActiveSubWindow(sub);
        sub->raise();
    }
}

void ListTools(TMorvexForm&, MxDataAction& action)
{
    // The order of these two entries is fixed by StartTool(), which tells them apart by index 0
    // and 1.
    action.AddDynamicItem(QStringLiteral("Estimate confidence intervals..."), 75);
    action.AddDynamicItem(QStringLiteral("Estimate gear selectivity..."), 74);
    action.SetEnabled(true);
}

void StartTool(TMorvexForm&, MxDataAction& action)
{
    if (action.DynamicIndex() == 0)
        StartProcess(QStringLiteral("Pavrel.exe"));
    else if (action.DynamicIndex() == 1)
        StartProcess(QStringLiteral("Trabex.exe"));
}

// The file, window, tools and about commands: the window claims them
// whatever has the focus.
const MainCommand kMainCommands[] = {
    {CommandId::FileNew, EnableAlways,
     [](TMorvexForm& form, MxDataAction&) { form.ProjectSession().NewProject(); }},
    {CommandId::FileOpen, EnableAlways,
     [](TMorvexForm& form, MxDataAction&) { form.ProjectSession().OpenProject(); }},
    {CommandId::FileSave, EnableWithProject,
     [](TMorvexForm& form, MxDataAction&) {
         // Lives until the lambda ends, so the busy cursor covers the whole save.
         BusyCursor busy;
         form.ProjectSession().SaveProject();
     }},
    {CommandId::FileSaveAs, EnableWithProject,
     [](TMorvexForm& form, MxDataAction&) { form.ProjectSession().SaveProjectAs(); }},
    {CommandId::FileClose, EnableWithProject,
     [](TMorvexForm& form, MxDataAction&) { form.CloseProject(); }},
    {CommandId::FilePrintSetup, EnableAlways,
     [](TMorvexForm& form, MxDataAction&) { ExecPrintSetupDialog(&form); }},
    {CommandId::FileExit, EnableAlways,
     [](TMorvexForm& form, MxDataAction&) { form.ExitProgram(); }},
    {CommandId::RecentFileList, ListRecentFiles, OpenRecentFile},
    {CommandId::WindowCascade, EnableWithWindows, CascadeWindows},
    {CommandId::WindowTile, EnableWithWindows, TileWindows},
    {CommandId::WindowMinimizeAll, EnableWithWindows, MinimizeAllWindows},
    {CommandId::WindowClose, EnableWithWindows, CloseWindow},
    {CommandId::WindowCloseAll, EnableWithWindows, CloseAllWindows},
    {CommandId::WindowList, ListWindows, ActivateListedWindow},
    {CommandId::HelpAbout, EnableAlways,
     [](TMorvexForm& form, MxDataAction&) {
         TAboutBox box(&form);
         ExecModal(box);
     }},
    {CommandId::ToolsList, ListTools, StartTool},
};

// Null means that the command is not the window's own. RouteCommand() then passes it on.
const MainCommand* FindMainCommand(int id)
{
    for (const MainCommand& command : kMainCommands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

}  // namespace

// The session starts as TNoProjectSession, so the methods can call m_session without a null test
// before a real one is set.
TMorvexForm::TMorvexForm(QWidget* parent)
    : QMainWindow(parent),
      m_StandardImages(TImageList::FromNamedResource(QStringLiteral("StandardImages"))),
      m_session(std::make_unique<TNoProjectSession>())
{
    setObjectName(QStringLiteral("MorvexForm"));
    setFont(QApplication::font("QMenu"));
    setWindowTitle(ProgramTitle());
    m_extentMapper = CreateExtentMapper(this, *this);
    // Morvex2 works on without its INI file: the list is then empty.
    m_recentFileList = new TRecentFileList(this, IniErrors::Ignore);
    // The source reads the list at each call, so the menu shows its present content.
    // SetRecentFileSource() can replace it later.
    SetRecentFileSource([list = m_recentFileList] { return list->GetFiles(); });

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setHandleWidth(6);
    m_splitter->setChildrenCollapsible(false);
    m_tree = new KIVTreeView(nullptr, &m_StandardImages, this);
    m_splitter->addWidget(m_tree);
    m_mdiArea = new QMdiArea;
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_workspace = new TMdiWorkspace(m_mdiArea);
    m_splitter->addWidget(m_mdiArea);
    m_splitter->setStretchFactor(1, 1);
    // 175 + 621 = 796, the width given to the window below. The stretch factor lets the workspace
    // take the space gained by maximizing.
    m_splitter->setSizes({175, 621});
    setCentralWidget(m_splitter);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setFixedHeight(23);
    setStatusBar(m_statusBar);

    // Created before the action manager, which receives it as a constructor argument.
    m_defaultTarget = new TActionTargetOwnerDelegation(this);
    m_actionManager = new TActionManager(this, &m_StandardImages, m_defaultTarget);
    m_binder = &InstallActionBinder(*m_actionManager);
    // Both setups are loaded before BuildBars() creates the bars.
    m_actionManager->LoadSetup(QStringLiteral("MxMorvexSetup"));
    m_actionManager->LoadSetup(QStringLiteral("StdCommandSetup"));
    m_actionManager->BuildBars(this);
    // Which commands are enabled depends on the current window, so their states are refreshed
    // whenever that changes.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this,
            [this] { Guarded([this] { m_actionManager->UpdateActions(); }); });

    // The size and position the window returns to when it is restored; they are set before it is
    // maximized.
    resize(796, 499);
    CentreOnScreen(*this);
    setWindowState(Qt::WindowMaximized);
}

TMorvexForm::~TMorvexForm()
{
    // After a failed release the project is left as it is. Otherwise it is released here, and an
    // exception must not leave the destructor, as that would terminate the program.
    if (!m_releaseFailed) {
        try {
            ReleaseProject();
        } catch (...) {
            // The program ends; nothing is left to tell.
        }
    }
    // The manager was given m_StandardImages and m_defaultTarget and therefore goes before both.
    // The base class deletes child objects only after this class's members are gone, which would
    // be too late for it.
    delete m_actionManager;
    m_actionManager = nullptr;
    m_binder = nullptr;
    delete m_defaultTarget;
    m_defaultTarget = nullptr;
}

// Targets -------------------------------------------------------------------

void TMorvexForm::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    // Shares its routing with Update(), so the target that enables an entry is looked for in the
    // same way as the one that runs it.
    RouteCommand(action, Handled, ToChildren, true);
}

void TMorvexForm::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    RouteCommand(action, Handled, ToChildren, false);
}

// The project's target is the one child, and only while a project is open. Child() applies the
// same conditions.
int TMorvexForm::ChildCount()
{
    return m_session->IsOpen() && m_session->Target() ? 1 : 0;
}

TActionTarget* TMorvexForm::Child(int index)
{
    return index == 0 && m_session->IsOpen() ? m_session->Target() : nullptr;
}

// Node owner ------------------------------------------------------------------

KIVTreeView* TMorvexForm::NodeTree() const
{
    // Null once SetProjectTree() has put in a widget of another type; the node notifications below
    // then do nothing.
    return qobject_cast<KIVTreeView*>(m_tree.data());
}

TExtentMapper* TMorvexForm::GetExtentMapper()
{
    return m_extentMapper;
}

void TMorvexForm::GetWorkspaceOrigin(QWidget* control, QRect& rect)
{
    // Offset from the control's parent to the MDI workspace (zero for the
    // MDI windows themselves).
    QWidget* parent = control ? control->parentWidget() : nullptr;
    // Stays (0, 0) for a null control or one without a parent.
    QPoint offset;
    // Both corners are taken in screen coordinates: a parent at (300, 200) and a workspace at
    // (250, 120) give the offset (50, 80).
    if (parent)
        offset = parent->mapToGlobal(QPoint(0, 0)) - m_mdiArea->viewport()->mapToGlobal(QPoint(0, 0));
    // Only the position carries information; the size is left invalid on purpose of the default
    // QSize().
    rect = QRect(offset, QSize());
}

IActionManager* TMorvexForm::GetActionManager()
{
    return m_actionManager;
}

const TImageList* TMorvexForm::GetImageList()
{
    return &m_StandardImages;
}

void TMorvexForm::NodeChanged(IVisibleNodeComponent* node)
{
    if (KIVTreeView* tree = NodeTree())
        tree->NodeChanged(node);
}

void TMorvexForm::NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
{
    if (KIVTreeView* tree = NodeTree())
        tree->NodeRemoved(node, parent);
}

void TMorvexForm::NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select)
{
    if (KIVTreeView* tree = NodeTree())
        tree->NodeAdded(node, parent, false, select);
}

ANodeWindowHost* TMorvexForm::GetWindowHost()
{
    return m_workspace;
}

void TMorvexForm::SetStatusText(const QString& text)
{
    if (text.isEmpty())
        m_statusBar->clearMessage();
    else
        m_statusBar->showMessage(text);
    // Paints at once, so the text also appears while a long operation keeps the event loop from
    // running.
    m_statusBar->repaint();
}

void TMorvexForm::ProcessEvents()
{
    QCoreApplication::processEvents();
}

QStatusBar* TMorvexForm::StatusBar()
{
    return m_statusBar;
}

bool TMorvexForm::IsObjectCommand(int id)
{
    return std::find(std::begin(kObjectCommands), std::end(kObjectCommands), id) !=
           std::end(kObjectCommands);
}

// The tree counts as focused if it or its viewport has the focus. With the focus in some other
// child of the tree, or in no widget, there is no target.
TActionTarget* TMorvexForm::FocusedTreeTarget() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_tree)
        return nullptr;
    auto* scroll = qobject_cast<QAbstractScrollArea*>(m_tree.data());
    if (focus != m_tree && !(scroll && focus == scroll->viewport()))
        return nullptr;
    auto* provider = dynamic_cast<ISelectedTargetProvider*>(m_tree.data());
    return provider ? provider->SelectedTarget() : nullptr;
}

TActionTarget* TMorvexForm::ActiveViewTarget() const
{
    QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    // A hidden window can still be the current one and must not receive commands.
    if (!sub || !sub->isVisible())
        return nullptr;
    IMdiChildTarget* child = MdiChildTarget(sub);
    return child ? child->ViewTarget() : nullptr;
}

void TMorvexForm::RouteToFocused(MxDataAction& action, bool& Handled, bool& ToChildren,
                                 bool execute)
{
    // Keeps the command from travelling on to the project, as RouteCommand() does again after an
    // unhandled offer.
    ToChildren = false;
    auto offer = [&](TActionTarget* target) {
        if (execute)
            target->Execute(action, Handled, ToChildren);
        else
            target->Update(action, Handled, ToChildren);
    };
    // The tree's node comes first; the view is asked only if the node left the command unhandled
    // or there is no such node.
    if (TActionTarget* node = FocusedTreeTarget())
        offer(node);
    if (!Handled) {
        if (TActionTarget* view = ActiveViewTarget())
            offer(view);
    }
}

void TMorvexForm::RouteCommand(MxDataAction& action, bool& Handled, bool& ToChildren,
                               bool execute)
{
    // A command that someone has already taken is not routed a second time.
    if (Handled)
        return;
    const int id = action.Id();
    if (IsObjectCommand(id)) {
        RouteToFocused(action, Handled, ToChildren, execute);
        if (!Handled) {
            // A target that declined may have set the flag, so it is cleared again: an object
            // command nobody takes ends here.
            ToChildren = false;
            // Help Topics with nobody focused opens the main help page.
            if (id == CommandId::HelpTopics) {
                if (execute) {
                    ShowHelpContext(HelpFileName(), kMainHelpContext);
                } else {
                    // No target has enabled the entry, so the window does it and marks the update
                    // as handled.
                    action.SetEnabled(true);
                    action.SetImageIndex(kHelpTopicsImage);
                    Handled = true;
                }
            }
        }
        return;
    }
    // Not the window's: the default target offers it to the project.
    const MainCommand* command = FindMainCommand(id);
    // Leaves Handled and ToChildren as they came, which lets the caller carry on.
    if (!command)
        return;
    (execute ? command->execute : command->update)(*this, action);
    Handled = true;
}

QList<QMdiSubWindow*> TMorvexForm::MdiChildren() const
{
    // The fixed order on which the window list's indexes and the closing from newest to oldest
    // rely.
    return m_mdiArea->subWindowList(QMdiArea::CreationOrder);
}

void TMorvexForm::ExecuteCommand(int id)
{
    // Runs a command by its id through the default target, the one the action manager was given.
    // An unknown id does nothing.
    if (MxDataAction* action = m_actionManager->FindAction(id)) {
        bool handled = false;
        bool toChildren = true;
        m_defaultTarget->Execute(*action, handled, toChildren);
    }
}

// Start, close and exit -----------------------------------------------------

void TMorvexForm::ProcessCommandLine(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return;
    // All arguments together form one path, so a name with spaces that was split is whole again:
    // "My" and "Data.mx2" become "My Data.mx2".
    const QString path = arguments.join(QLatin1Char(' '));
    const QFileInfo file(path);
    // The file must exist and end in mx2 in any case, so "a.MX2" passes. Anything else gets the
    // message below.
    if (file.isFile() && file.suffix().compare(QLatin1String("mx2"), Qt::CaseInsensitive) == 0) {
        // Called before the event loop runs: a file that cannot be read is
        // reported here, not left to end the program.
        Guarded([&] { m_session->LoadProjectFile(path); });
        return;
    }
    ShowInformation(QStringLiteral("The file '") + file.fileName() +
                    QStringLiteral("' is not a valid Morvex project file."));
}

// True means that no project is open afterwards. Cancel, a failed save and a failed release all
// return false.
bool TMorvexForm::CloseProject()
{
    if (!m_session->IsOpen())
        return true;
    // A project saved with nothing changed since is released without a
    // question.
    const MsgAnswer answer =
        !m_session->HasUnsavedChanges()
            ? MsgAnswer::No
            : AskQuestion(MsgKind::Confirmation, QStringLiteral("Do you want to save \r\n") + m_session->FileName(),
                          MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Yes) {
        bool saved = false;
        {
            // The inner block ends the busy cursor right after the save, before the release
            // begins.
            BusyCursor busy;
            saved = m_session->SaveProject();
        }
        // A project that could not be written stays open.
        if (!saved)
            return false;
    } else if (answer != MsgAnswer::No) {
        // Cancel: the project stays open and untouched.
        return false;
    }
    try {
        ReleaseProject();
    } catch (...) {
        ShowError(QStringLiteral("A closing exception occured - the program will shut down"));
        m_session->CloseDataSets();
        // Set before Terminate(), because the flag makes closeEvent() accept without asking, the
        // destructor skip the release and ExitProgram() leave the exit code 1 alone.
        m_releaseFailed = true;
        Terminate(1);
        return false;
    }
    return !m_session->IsOpen();
}

void TMorvexForm::ReleaseProject()
{
    const QList<QMdiSubWindow*> children = MdiChildren();
    // Windows go first, newest to oldest, since they show the project's data.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QMdiSubWindow> sub = *it;
        if (sub)
            sub->close();
        // Removes the window at once even if close() was refused or only hid it. If close() has
        // already destroyed it, the pointer is null and delete does nothing.
        delete sub.data();
    }
    // The nodes are cleared while the project behind them still exists; the session releases it
    // next.
    if (KIVTreeView* tree = NodeTree())
        tree->Clear();
    if (m_session->IsOpen())
        m_session->ReleaseProject();
    setWindowTitle(ProgramTitle());
}

void TMorvexForm::ExitProgram()
{
    if (m_session->IsOpen())
        CloseProject();
    // If the user cancelled, the project is still open and the program goes on. After a failed
    // release CloseProject() has already asked for the exit with code 1.
    if (!m_session->IsOpen() && !m_releaseFailed)
        Terminate(0);
}

void TMorvexForm::Terminate(int code)
{
    // A hook takes the place of the exit. Without one, exit() merely ends the event loop and
    // returns, so callers have to cope with Terminate() coming back.
    if (m_terminate)
        m_terminate(code);
    else
        QCoreApplication::exit(code);
}

void TMorvexForm::closeEvent(QCloseEvent* event)
{
    // A record walk reads the project until it ends.
    if (WalkInProgress()) {
        // Closing now would release the project under the running walk.
        event->ignore();
        return;
    }
    // Starts false unless a release has failed before. If CloseProject() throws, the assignment
    // never happens and the window stays open.
    bool canClose = m_releaseFailed;
    if (!canClose)
        Guarded([&] { canClose = CloseProject(); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TMorvexForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window shown in its normal state is maximized; one that is maximized, minimized or full
    // screen keeps its state. The other state flags are preserved.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Seams ---------------------------------------------------------------------

void TMorvexForm::SetProjectSession(std::unique_ptr<IProjectSession> session)
{
    // A null session is replaced by TNoProjectSession, which keeps m_session usable. The previous
    // session is destroyed by the assignment.
    m_session = session ? std::move(session) : std::make_unique<TNoProjectSession>();
}

void TMorvexForm::SetRecentFileSource(std::function<QStringList()> source)
{
    m_recentFiles = std::move(source);
}

QStringList TMorvexForm::RecentFiles() const
{
    // Without a source the list is empty, and ListRecentFiles() then disables its entry.
    return m_recentFiles ? m_recentFiles() : QStringList();
}

void TMorvexForm::SetProjectTree(QWidget* tree)
{
    if (!tree || tree == m_tree)
        return;
    // Qt hands back the replaced widget without a parent, so it has to be deleted here. m_tree
    // already points to the new tree by then.
    QWidget* old = m_splitter->replaceWidget(0, tree);
    m_tree = tree;
    delete old;
    // The tree keeps 175 and the workspace gets the rest: a width of 1000 with the handle of 6
    // leaves 819. qMax() keeps at least 1 in a very narrow window.
    m_splitter->setSizes({175, qMax(1, width() - 175 - m_splitter->handleWidth())});
}

void TMorvexForm::SetTerminateHook(std::function<void(int)> hook)
{
    // An empty hook brings the normal exit back.
    m_terminate = std::move(hook);
}
