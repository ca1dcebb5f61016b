#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "core/nodes/NodeWindows.h"
#include "core/nodes/View.h"
#include "core/nodes/VisibleNode.h"
#include "core/ui/TargetProviders.h"

class QMdiArea;

// The MDI child window that hosts a node's view.  It exists only while the
// user has it open: closing frees it (deferred) and the node keeps its
// view.  Its "Window" element holds State (0 normal, 1 minimized, 2
// maximized), Top, Left (positions in the MDI workspace), Width and Height
// (the outer size), in that order.
class TMDIWindow : public QMdiSubWindow,
                   public INodeWindow,
                   public IMdiChildTarget,
                   public IFontAware
{
    Q_OBJECT
public:
    // A window for the node, placed from Element when one is given (only
    // when its State is normal; absent attributes count as 0); without one
    // it is 400 x 250 where the workspace puts it.  It is added to Area
    // and shown by the workspace.
    TMDIWindow(AVisibleNodeComponentImpl& node, const XmlElement* element);
    ~TMDIWindow() override;

    // INodeWindow
    void Open(const XmlElement& element) override;
    void Save(XmlElement& element) override;
    TView* WindowView() const override;
    void SetWindowCaption(const QString& caption) override;
    void CloseWindow() override;
    void BringToFront() override;

    // IMdiChildTarget
    TActionTarget* ViewTarget() override { return WindowView(); }
    int NodeImageIndex() override;

    // IFontAware
    void SetFont(const QFont& font) override;

    IVisibleNodeComponent* Node() const { return m_node.get(); }
    // The widget the view puts its controls on (a QVBoxLayout without
    // margins).
    QWidget* Client() const { return m_client; }
    bool IsClosing() const { return m_closing; }
    bool IsPlaced() const { return m_placed; }
    int SavedState() const { return m_state; }
    // The saved outer geometry in MDI workspace coordinates.
    QRect SavedBounds() const { return QRect(m_left, m_top, m_width, m_height); }

    // Puts the view's controls on the client widget (the workspace does it
    // when the window opens).
    void AttachView();

    // Activation: every window's node loses its active flag, this node gets
    // it, the view is told.  Deactivation tells the view.
    void Activate();
    void Deactivate();

    static constexpr int kDefaultWidth = 400;
    static constexpr int kDefaultHeight = 250;
    // The largest position or size a "Window" element is read with.
    static constexpr int kMaxPlacement = 32767;

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DetachView();
    IVisibleNodeOwner* NodeOwner() const;

    NodeRef m_node;
    QPointer<TView> m_view;
    QWidget* m_client = nullptr;
    int m_state = 0;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_placed = false;
    bool m_closing = false;
    bool m_attached = false;
};

// The MDI workspace of the nodes' windows over an MDI area: it opens,
// finds and activates TMDIWindows.  Activation is tracked through the area's
// current window: an area that reports no active window (the application
// is inactive) changes nobody's flag.
class TMdiWorkspace : public QObject, public ANodeWindowHost
{
    Q_OBJECT
public:
    explicit TMdiWorkspace(QMdiArea* area);

    INodeWindow* CreateNodeWindow(AVisibleNodeComponentImpl& node,
                                  const XmlElement* element) override;
    INodeWindow* FindNodeWindow(const TView* view) const override;

    QMdiArea* Area() const { return m_area; }
    // The open node windows in creation order (closing ones left out).
    QList<TMDIWindow*> Windows() const;
    TMDIWindow* ActiveWindow() const { return m_active.data(); }

private:
    void SubWindowActivated(QMdiSubWindow* window);

    QMdiArea* m_area;
    QPointer<TMDIWindow> m_active;
};
