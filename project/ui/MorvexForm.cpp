#include "project/ui/MorvexForm.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>

#include "core/base/BusyCursor.h"
#include "core/base/Guard.h"
#include "core/base/HelpLauncher.h"
#include "core/base/MessageService.h"
#include "core/files/RecentFiles.h"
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
#include "project/ProgramIdentity.h"
#include "project/ui/AboutBox.h"
#include "queries/ui/StatusBarWalkUi.h"

namespace {

enum CommandId {
    ID_HELP_TOPICS = 8020,
    ID_FILE_NEW = 1010,
    ID_FILE_OPEN = 1020,
    ID_FILE_SAVE = 1030,
    ID_FILE_SAVEAS = 1040,
    ID_FILE_CLOSE = 1050,
    ID_FILE_PRINT_SETUP = 1060,
    ID_FILE_EXIT = 1070,
    ID_RECENT_FILE_LIST = 1090,
    ID_WINDOW_CASCADE = 7010,
    ID_WINDOW_TILE = 7020,
    ID_WINDOW_MINIMIZEALL = 7030,
    ID_WINDOW_CLOSE = 7040,
    ID_WINDOW_CLOSE_ALL = 7045,
    ID_WINDOW_LIST = 7051,
    ID_HELP_ABOUT = 8010,
    ID_TOOLS_LIST = 11010,
};

const int kMainHelpContext = 1000;
const int kRecentFileImage = 73;
const int kHelpTopicsImage = 77;

IMdiChildTarget* MdiChildTarget(QMdiSubWindow* sub)
{
    if (!sub)
        return nullptr;
    if (auto* target = dynamic_cast<IMdiChildTarget*>(sub))
        return target;
    return dynamic_cast<IMdiChildTarget*>(sub->widget());
}

}  // namespace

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
    SetRecentFileSource([list = m_recentFileList] { return list->GetFiles(); });

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setHandleWidth(6);
    m_splitter->setChildrenCollapsible(false);
    InstallNodeWidgets();
    InstallWalkUi();
    m_tree = new KIVTreeView(nullptr, &m_StandardImages, this);
    m_splitter->addWidget(m_tree);
    m_mdiArea = new QMdiArea;
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_workspace = new TMdiWorkspace(m_mdiArea);
    m_splitter->addWidget(m_mdiArea);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({175, 621});
    setCentralWidget(m_splitter);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setFixedHeight(23);
    setStatusBar(m_statusBar);

    m_defaultTarget = new TActionTargetOwnerDelegation(this);
    m_actionManager = new TActionManager(this, &m_StandardImages, m_defaultTarget);
    m_binder = &InstallActionBinder(*m_actionManager);
    m_actionManager->LoadSetup(QStringLiteral("MxMorvexSetup"));
    m_actionManager->LoadSetup(QStringLiteral("StdCommandSetup"));
    m_actionManager->BuildBars(this);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this,
            [this] { Guarded([this] { m_actionManager->UpdateActions(); }); });

    resize(796, 499);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);
}

TMorvexForm::~TMorvexForm()
{
    if (!m_releaseFailed) {
        try {
            ReleaseProject();
        } catch (...) {
            // The program ends; nothing is left to tell.
        }
    }
    delete m_actionManager;
    m_actionManager = nullptr;
    m_binder = nullptr;
    delete m_defaultTarget;
    m_defaultTarget = nullptr;
}

// Targets -------------------------------------------------------------------

void TMorvexForm::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    ExecuteMainCommand(action, Handled, ToChildren);
}

void TMorvexForm::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    UpdateMainCommand(action, Handled, ToChildren);
}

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
    QPoint offset;
    if (parent)
        offset = parent->mapToGlobal(QPoint(0, 0)) - m_mdiArea->viewport()->mapToGlobal(QPoint(0, 0));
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

QStatusBar* TMorvexForm::GetStatusBar()
{
    return m_statusBar;
}

void TMorvexForm::SetStatusText(const QString& text)
{
    if (text.isEmpty())
        m_statusBar->clearMessage();
    else
        m_statusBar->showMessage(text);
    m_statusBar->repaint();
}

bool TMorvexForm::IsObjectCommand(int id)
{
    switch (id) {
    case 100: case 102: case 103: case 104:
    case 2009: case 2010: case 2020: case 2030: case 2040:
    case 2110: case 2120: case 2130: case 2140:
    case 3070: case 3090: case 4010: case 4060: case 6010: case 8020:
    case 13030: case 13040: case 14000:
        return true;
    default:
        return false;
    }
}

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
    if (!sub || !sub->isVisible())
        return nullptr;
    IMdiChildTarget* child = MdiChildTarget(sub);
    return child ? child->ViewTarget() : nullptr;
}

void TMorvexForm::RouteToFocused(MxDataAction& action, bool& Handled, bool& ToChildren,
                                 bool execute)
{
    ToChildren = false;
    auto offer = [&](TActionTarget* target) {
        if (execute)
            target->Execute(action, Handled, ToChildren);
        else
            target->Update(action, Handled, ToChildren);
    };
    if (TActionTarget* node = FocusedTreeTarget())
        offer(node);
    if (!Handled) {
        if (TActionTarget* view = ActiveViewTarget())
            offer(view);
    }
}

void TMorvexForm::ExecuteOnFocused(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    RouteToFocused(action, Handled, ToChildren, true);
}

void TMorvexForm::UpdateOnFocused(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    RouteToFocused(action, Handled, ToChildren, false);
}

void TMorvexForm::ExecuteMainCommand(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const int id = action.Id();
    if (IsObjectCommand(id)) {
        ExecuteOnFocused(action, Handled, ToChildren);
        if (!Handled) {
            ToChildren = false;
            if (id == ID_HELP_TOPICS)
                ShowHelpContext(HelpFileName(), kMainHelpContext);
        }
        return;
    }
    switch (id) {
    case ID_FILE_NEW:
        m_session->NewProject();
        break;
    case ID_FILE_OPEN:
        m_session->OpenProject();
        break;
    case ID_FILE_SAVE: {
        BusyCursor busy;
        m_session->SaveProject();
        break;
    }
    case ID_FILE_SAVEAS:
        m_session->SaveProjectAs();
        break;
    case ID_FILE_CLOSE:
        CloseProject();
        break;
    case ID_FILE_PRINT_SETUP:
        ExecPrintSetupDialog(this);
        break;
    case ID_FILE_EXIT:
        ExitProgram();
        break;
    case ID_RECENT_FILE_LIST: {
        const QStringList files = RecentFiles();
        const int index = action.DynamicIndex();
        if (index >= 0 && index < files.size())
            m_session->LoadProjectFile(files.at(index));
        break;
    }
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE:
    case ID_WINDOW_MINIMIZEALL:
    case ID_WINDOW_CLOSE:
    case ID_WINDOW_CLOSE_ALL:
    case ID_WINDOW_LIST:
        ExecuteWindowCommand(action, Handled);
        return;
    case ID_HELP_ABOUT:
        ShowAbout();
        break;
    case ID_TOOLS_LIST:
        if (action.DynamicIndex() == 0)
            StartProcess(QStringLiteral("Pavrel.exe"));
        else if (action.DynamicIndex() == 1)
            StartProcess(QStringLiteral("Trabex.exe"));
        break;
    default:
        // Not the window's: the default target offers it to the project.
        return;
    }
    Handled = true;
}

void TMorvexForm::UpdateMainCommand(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const int id = action.Id();
    if (IsObjectCommand(id)) {
        UpdateOnFocused(action, Handled, ToChildren);
        if (!Handled) {
            ToChildren = false;
            if (id == ID_HELP_TOPICS) {
                action.SetEnabled(true);
                action.SetImageIndex(kHelpTopicsImage);
                Handled = true;
            }
        }
        return;
    }
    switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_PRINT_SETUP:
    case ID_FILE_EXIT:
    case ID_HELP_ABOUT:
        action.SetEnabled(true);
        break;
    case ID_FILE_SAVE:
    case ID_FILE_SAVEAS:
    case ID_FILE_CLOSE:
        action.SetEnabled(m_session->IsOpen());
        break;
    case ID_RECENT_FILE_LIST: {
        const QStringList files = RecentFiles();
        for (int i = 0; i < files.size(); ++i)
            action.AddDynamicItem(QStringLiteral("&%1 %2").arg(i + 1).arg(files.at(i)),
                                  kRecentFileImage);
        action.SetEnabled(!files.isEmpty());
        break;
    }
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE:
    case ID_WINDOW_MINIMIZEALL:
    case ID_WINDOW_CLOSE:
    case ID_WINDOW_CLOSE_ALL:
        action.SetEnabled(!MdiChildren().isEmpty());
        break;
    case ID_WINDOW_LIST: {
        const QList<QMdiSubWindow*> children = MdiChildren();
        for (QMdiSubWindow* sub : children) {
            IMdiChildTarget* child = MdiChildTarget(sub);
            action.AddDynamicItem(sub->windowTitle(), child ? child->NodeImageIndex() : -1);
        }
        action.SetEnabled(!children.isEmpty());
        break;
    }
    case ID_TOOLS_LIST:
        action.AddDynamicItem(QStringLiteral("Estimate confidence intervals..."), 75);
        action.AddDynamicItem(QStringLiteral("Estimate gear selectivity..."), 74);
        action.SetEnabled(true);
        break;
    default:
        return;
    }
    Handled = true;
}

QList<QMdiSubWindow*> TMorvexForm::MdiChildren() const
{
    return m_mdiArea->subWindowList(QMdiArea::CreationOrder);
}

void TMorvexForm::ExecuteWindowCommand(MxDataAction& action, bool& Handled)
{
    const QList<QMdiSubWindow*> children = MdiChildren();
    switch (action.Id()) {
    case ID_WINDOW_CASCADE: {
        for (QMdiSubWindow* sub : children)
            sub->showNormal();
        m_mdiArea->cascadeSubWindows();
        // (ox, oy): minus the workspace's top-left in the main window.
        const QPoint workspace = m_mdiArea->viewport()->mapTo(this, QPoint(0, 0));
        const int width = static_cast<int>(Round(0.6 * (this->width() - workspace.x())));
        const int height = static_cast<int>(Round(0.6 * (this->height() - workspace.y())));
        for (int i = 0; i < children.size(); ++i)
            children[i]->setGeometry(15 * i, 30 * i, width, height);
        break;
    }
    case ID_WINDOW_TILE:
        for (QMdiSubWindow* sub : children)
            sub->showNormal();
        m_mdiArea->tileSubWindows();
        break;
    case ID_WINDOW_MINIMIZEALL:
        for (QMdiSubWindow* sub : children)
            sub->showMinimized();
        break;
    case ID_WINDOW_CLOSE:
        if (QMdiSubWindow* sub = m_mdiArea->currentSubWindow())
            sub->close();
        break;
    case ID_WINDOW_CLOSE_ALL:
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            QPointer<QMdiSubWindow> sub = *it;
            if (sub)
                sub->close();
        }
        break;
    case ID_WINDOW_LIST: {
        const int index = action.DynamicIndex();
        if (index >= 0 && index < children.size()) {
            QMdiSubWindow* sub = children.at(index);
            if (sub->isMinimized())
                sub->showNormal();
            m_mdiArea->setActiveSubWindow(sub);
            sub->raise();
        }
        break;
    }
    default:
        return;
    }
    Handled = true;
}

void TMorvexForm::ExecuteCommand(int id)
{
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
    const QString path = arguments.join(QLatin1Char(' '));
    const QFileInfo file(path);
    if (file.isFile() && file.suffix().compare(QLatin1String("mx2"), Qt::CaseInsensitive) == 0) {
        // Called before the event loop runs: a file that cannot be read is
        // reported here, not left to end the program.
        Guarded([&] { m_session->LoadProjectFile(path); });
        return;
    }
    ShowInformation(QStringLiteral("The file '") + file.fileName() +
                    QStringLiteral("' is not a valid Morvex project file."));
}

bool TMorvexForm::CloseProject()
{
    if (!m_session->IsOpen())
        return true;
    const MsgAnswer answer =
        AskQuestion(MsgKind::Confirmation,
                    QStringLiteral("Do you want to save \r\n") + m_session->FileName(),
                    MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Yes) {
        bool saved = false;
        {
            BusyCursor busy;
            saved = m_session->SaveProject();
        }
        // A project that could not be written stays open.
        if (!saved)
            return false;
    } else if (answer != MsgAnswer::No) {
        return false;
    }
    try {
        ReleaseProject();
    } catch (...) {
        ShowError(QStringLiteral("A closing exception occured - the program will shut down"));
        m_session->CloseDataSets();
        m_releaseFailed = true;
        Terminate(1);
        return false;
    }
    return !m_session->IsOpen();
}

void TMorvexForm::ReleaseProject()
{
    const QList<QMdiSubWindow*> children = MdiChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QPointer<QMdiSubWindow> sub = *it;
        if (sub)
            sub->close();
        delete sub.data();
    }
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
    if (!m_session->IsOpen() && !m_releaseFailed)
        Terminate(0);
}

void TMorvexForm::Terminate(int code)
{
    if (m_terminate)
        m_terminate(code);
    else
        QCoreApplication::exit(code);
}

void TMorvexForm::closeEvent(QCloseEvent* event)
{
    // A record walk reads the project until it ends.
    if (WalkInProgress()) {
        event->ignore();
        return;
    }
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
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMorvexForm::ShowAbout()
{
    TAboutBox box(this);
    ExecModal(box);
}

// Seams ---------------------------------------------------------------------

void TMorvexForm::SetProjectSession(std::unique_ptr<IProjectSession> session)
{
    m_session = session ? std::move(session) : std::make_unique<TNoProjectSession>();
}

void TMorvexForm::SetRecentFileSource(std::function<QStringList()> source)
{
    m_recentFiles = std::move(source);
}

QStringList TMorvexForm::RecentFiles() const
{
    return m_recentFiles ? m_recentFiles() : QStringList();
}

void TMorvexForm::SetProjectTree(QWidget* tree)
{
    if (!tree || tree == m_tree)
        return;
    QWidget* old = m_splitter->replaceWidget(0, tree);
    m_tree = tree;
    delete old;
    m_splitter->setSizes({175, qMax(1, width() - 175 - m_splitter->handleWidth())});
}

void TMorvexForm::SetTerminateHook(std::function<void(int)> hook)
{
    m_terminate = std::move(hook);
}
