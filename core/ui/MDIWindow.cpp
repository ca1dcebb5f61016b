/*
 * Hosts node views in MDI child windows and restores, shows and activates those windows within a
 * workspace. CreateNodeWindow builds a window, whose constructor reads any saved placement, then
 * sets its geometry, attaches the view and only then shows it. Activation arrives through the
 * area's subWindowActivated signal: the old window's view is told first, then the active flag
 * moves between the nodes. Closing detaches the view before the window is deleted, and m_attached
 * and m_closing decide which later events still reach it.
 */
#include "core/ui/MDIWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QMdiArea>
#include <QVBoxLayout>

#include "core/base/Guard.h"
#include "core/nodes/NamedIcons.h"

TMDIWindow::TMDIWindow(AVisibleNodeComponentImpl& node, const XmlElement* element)
    : m_node(&node), m_view(node.GetView())
{
    // An accepted close deletes the window later, from the event loop, so a plain pointer to it
    // must not be kept past that point. The workspace's m_active is a QPointer and turns null by
    // itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MDIWindow"));
    m_client = new QWidget;
    auto* layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setWidget(m_client);
    resize(kDefaultWidth, kDefaultHeight);
    setWindowTitle(node.GetDisplayCaption());
    if (element) {
        m_placed = true;
        Open(*element);
    }
    const QIcon icon = LoadNamedIcon(node.GetIconResName());
    if (!icon.isNull())
        setWindowIcon(icon);
}

TMDIWindow::~TMDIWindow()
{
    DetachView();
}

IVisibleNodeOwner* TMDIWindow::NodeOwner() const
{
    IVisibleNodeComponent* node = m_node.get();
    return node ? node->GetNodeOwner() : nullptr;
}

void TMDIWindow::Open(const XmlElement& element)
{
    // Window systems place windows within 16-bit coordinates; a damaged
    // file's larger numbers would overflow the window's rectangle.
    auto read = [&](const char* name, int low) {
        return std::clamp(XmlReadInt32Def(element, QLatin1String(name), 0), low, kMaxPlacement);
    };
    // State is not clamped. CreateNodeWindow shows a normal window for anything but 1 and 2, yet
    // restores the saved bounds only for 0.
    m_state = XmlReadInt32Def(element, QStringLiteral("State"), 0);
    m_left = read("Left", -kMaxPlacement);
    m_top = read("Top", -kMaxPlacement);
    m_width = read("Width", 0);
    m_height = read("Height", 0);
}

void TMDIWindow::Save(XmlElement& element)
{
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    QRect origin;
    if (IVisibleNodeOwner* owner = NodeOwner())
        owner->GetWorkspaceOrigin(this, origin);
    // CreateNodeWindow subtracts the same origin when it restores the window. With an origin of
    // (10, 20), a window at (30, 40) is stored as Left 40, Top 60. Without an owner the origin
    // stays at (0, 0).
    const QRect bounds = geometry().translated(origin.topLeft());
    element.setIntAttribute(QStringLiteral("State"), state);
    element.setIntAttribute(QStringLiteral("Top"), bounds.top());
    element.setIntAttribute(QStringLiteral("Left"), bounds.left());
    element.setIntAttribute(QStringLiteral("Width"), bounds.width());
    element.setIntAttribute(QStringLiteral("Height"), bounds.height());
}

TView* TMDIWindow::WindowView() const
{
    return m_view.data();
}

void TMDIWindow::SetWindowCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TMDIWindow::DetachView()
{
    if (!m_attached)
        return;
    // Cleared before the calls below, so that a second call returns at once: closeEvent and the
    // destructor both come here for the same window. Node and view can each be gone by now, hence
    // the separate tests.
    m_attached = false;
    IVisibleNodeComponent* node = m_node.get();
    if (node && node->GetView())
        node->SetActiveWindow(false);
    if (m_view)
        m_view->SetWindow(nullptr);
}

void TMDIWindow::AttachView()
{
    if (m_attached || m_closing || !m_view)
        return;
    m_attached = true;
    m_view->SetWindow(m_client);
}

void TMDIWindow::CloseWindow()
{
    // Set first, so that Windows() and FindNodeWindow already skip this window while its view is
    // being detached. The closeEvent that follows finds nothing left to detach.
    m_closing = true;
    DetachView();
    close();
}

void TMDIWindow::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    raise();
    setFocus();
}

int TMDIWindow::NodeImageIndex()
{
    IVisibleNodeComponent* node = m_node.get();
    return node ? node->GetImageIndex() : -1;
}

void TMDIWindow::SetFont(const QFont& font)
{
    if (m_view)
        m_view->SetFont(font);
}

void TMDIWindow::Activate()
{
    IVisibleNodeComponent* node = m_node.get();
    if (!node || !m_view || !mdiArea())
        return;
    // The loop clears this window's own node too, so the flag has to be set after it; the other
    // way round the node would end up inactive.
    for (QMdiSubWindow* sub : mdiArea()->subWindowList()) {
        auto* window = qobject_cast<TMDIWindow*>(sub);
        if (IVisibleNodeComponent* other = window ? window->Node() : nullptr)
            other->SetActiveWindow(false);
    }
    node->SetActiveWindow(true);
    m_view->Activated();
}

void TMDIWindow::Deactivate()
{
    if (m_view && m_attached)
        m_view->Deactivated();
}

void TMDIWindow::closeEvent(QCloseEvent* event)
{
    QMdiSubWindow::closeEvent(event);
    // A refused close leaves the window open, so its view must stay attached.
    if (event->isAccepted()) {
        m_closing = true;
        DetachView();
    }
}

void TMDIWindow::focusInEvent(QFocusEvent* event)
{
    QMdiSubWindow::focusInEvent(event);
    // The view draws again: nothing it raises may leave the event.
    if (m_view && m_attached)
        Guarded([this] { m_view->SetFocus(); });
}

void TMDIWindow::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    if (m_view && m_attached)
        Guarded([this] { m_view->Resize(); });
}

// Workspace -------------------------------------------------------------------

TMdiWorkspace::TMdiWorkspace(QMdiArea* area) : QObject(area), m_area(area)
{
    connect(m_area, &QMdiArea::subWindowActivated, this, &TMdiWorkspace::SubWindowActivated);
}

INodeWindow* TMdiWorkspace::CreateNodeWindow(AVisibleNodeComponentImpl& node,
                                             const XmlElement* element)
{
    auto* window = new TMDIWindow(node, element);
    m_area->addSubWindow(window);
    if (window->IsPlaced() && window->SavedState() == 0) {
        QRect origin;
        if (IVisibleNodeOwner* owner = node.GetNodeOwner())
            owner->GetWorkspaceOrigin(window, origin);
        QRect bounds = window->SavedBounds().translated(-origin.topLeft());
        bounds.setSize(bounds.size().expandedTo(window->minimumSizeHint()));
        // Places saved on a larger screen may lie partly or wholly outside
        // this workspace: the window comes back into it, as small as it
        // must be but no smaller than it can be.
        const QRect room = m_area->viewport()->rect();
        if (!room.isEmpty()) {
            bounds.setSize(bounds.size().boundedTo(room.size()).expandedTo(window->minimumSizeHint()));
            // QRect::right() is left + width - 1, hence the + 1. In a room 800 wide starting at 0,
            // a window 400 wide saved at 1000 moves to min(1000, 800 - 400) = 400. The outer max
            // wins when the minimum size is wider than the room, which keeps the left edge
            // visible.
            bounds.moveLeft(std::max(room.left(), std::min(bounds.left(), room.right() + 1 - bounds.width())));
            bounds.moveTop(std::max(room.top(), std::min(bounds.top(), room.bottom() + 1 - bounds.height())));
        }
        window->setGeometry(bounds);
    }
    window->AttachView();
    switch (window->IsPlaced() ? window->SavedState() : 0) {
    case 2:
        window->showMaximized();
        break;
    case 1:
        window->showMinimized();
        break;
    default:
        window->show();
        break;
    }
    if (!window->isMinimized())
        m_area->setActiveSubWindow(window);
    return window;
}

INodeWindow* TMdiWorkspace::FindNodeWindow(const TView* view) const
{
    if (!view)
        return nullptr;
    for (TMDIWindow* window : Windows()) {
        if (window->WindowView() == view)
            return window;
    }
    return nullptr;
}

QList<TMDIWindow*> TMdiWorkspace::Windows() const
{
    QList<TMDIWindow*> windows;
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder)) {
        auto* window = qobject_cast<TMDIWindow*>(sub);
        if (window && !window->IsClosing())
            windows.append(window);
    }
    return windows;
}

void TMdiWorkspace::SubWindowActivated(QMdiSubWindow* sub)
{
    // No window: the application went inactive; the flags stay.
    if (!sub)
        return;
    auto* window = qobject_cast<TMDIWindow*>(sub);
    if (window == m_active.data())
        return;
    if (TMDIWindow* old = m_active.data())
        old->Deactivate();
    // Stored before Activate runs, so that a repeated signal for the same window returns above. A
    // subwindow of another class gives null here: the old view is told, and no node window counts
    // as active.
    m_active = window;
    if (window && !window->IsClosing())
        Guarded([window] { window->Activate(); });
}
