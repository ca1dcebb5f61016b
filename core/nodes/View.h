#pragma once

#include <QPointer>
#include <QString>

#include "core/nodes/ActionTarget.h"

class AVisibleNodeComponentImpl;
class IVisibleNodeComponent;
class QFont;
class QPoint;
class QWidget;

// Windows that follow the project's table font.
class IFontAware
{
public:
    virtual ~IFontAware() = default;
    virtual void SetFont(const QFont& font) = 0;
};

// The view of a node: the controls that show it, created by the node's
// CreateView with the node as owner and freed with it.  The view outlives
// its MDI windows: SetWindow(window) puts its controls on a window's client
// widget (which has a QVBoxLayout without margins), SetWindow(nullptr)
// takes them off again.  Commands go to the view first (Print), then to
// the node and the node's children.
//
// A view whose state is kept in the project file also derives from
// IDataExchange: the node then saves it as its "View" element.
//
// Writing a view (in a ui folder):
//   class TTableView : public TView
//   {
//   public:
//       explicit TTableView(MxDBTable* table) : TView(table) {}
//       void SetWindow(QWidget* window) override
//       {
//           TView::SetWindow(window);
//           if (window) { make or reuse m_grid; window->layout()->addWidget(m_grid); }
//           else if (m_grid) { m_grid->hide(); m_grid->setParent(nullptr); }
//       }
//       ~TTableView() override { delete m_grid; }   // parentless while detached
//   };
class TView : public TActionTargetOwnerDelegation
{
    Q_OBJECT
public:
    // Owner is the node (a command target).
    explicit TView(QObject* owner);

    // Print, then the node and its children.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // Print, then the node's ids without View and Delete.
    void GetActionIds(QList<int>& ids) override;
    virtual bool CanPrint() { return false; }
    virtual QString GetCaption() const;
    virtual bool IsActiveWindow() const;
    virtual void Print() {}
    virtual void SetActiveWindow(bool active);
    // Attaches the view's controls to a window's client widget, or detaches
    // them (nullptr).  Overrides call the base, which remembers the window.
    virtual void SetWindow(QWidget* window);
    // The project's table font changed.
    virtual void SetFont(const QFont& font);
    // The window was resized.
    virtual void Resize() {}
    // Re-read and redraw.
    virtual void Refresh() {}
    // Schedule a redraw.
    virtual void Invalidate() {}
    // The window itself got the focus: move it to the main control.
    virtual void SetFocus() {}
    // The window became, or stopped being, the active MDI child.
    virtual void Activated() {}
    virtual void Deactivated() {}

    // The owner as a node; nullptr when it is none.
    IVisibleNodeComponent* GetNode() const;
    // The popup of the view's commands at a screen point, without Copy and
    // Cut, through the node owner's action manager.
    void ShowPopup(const QPoint& globalPos);
    // The client widget of the window the view is attached to, or nullptr.
    QWidget* Window() const { return m_window; }

private:
    QWidget* m_window = nullptr;  // the window takes the view off before it dies
};
