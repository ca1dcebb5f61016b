#pragma once

// The MDI windows of nodes as the node model sees them.  The widgets
// (TMDIWindow, TMdiWorkspace) live in core/ui/MDIWindow.h.

#include <memory>
#include <vector>

#include <QPointer>
#include <QString>

#include "core/files/Xml.h"

class AVisibleNodeComponentImpl;
class IVisibleNodeOwner;
class TView;

// An open MDI window that hosts a node's view.  Its IDataExchange is the
// "Window" element: State, Top, Left, Width, Height.
class INodeWindow : public IDataExchange
{
public:
    virtual TView* WindowView() const = 0;
    virtual void SetWindowCaption(const QString& caption) = 0;
    // Takes the view off at once, closes the window and frees it on the
    // next event-loop turn.  The node keeps its view.
    virtual void CloseWindow() = 0;
    // Shows the window (restored when minimized), in front, with the focus.
    virtual void BringToFront() = 0;
};

// The MDI workspace of the nodes' windows.  While a project is read (a read
// scope is open) the "Window" elements the nodes meet are queued and the
// windows open in saved order when the read is complete, so no view ever
// looks at a half-read node.
class ANodeWindowHost
{
public:
    virtual ~ANodeWindowHost();

    // Opens a window for the node's view now, placed from Element when one
    // is given.
    virtual INodeWindow* CreateNodeWindow(AVisibleNodeComponentImpl& node,
                                          const XmlElement* element) = 0;
    // The first open (not closing) window that shows the view.
    virtual INodeWindow* FindNodeWindow(const TView* view) const = 0;

    bool IsReading() const { return m_readDepth > 0; }
    // Remembers the node (weakly) and a copy of its "Window" element.
    void QueueWindow(AVisibleNodeComponentImpl& node, const XmlElement& element);
    int QueuedWindowCount() const { return static_cast<int>(m_queued.size()); }

    // Read scopes nest; only the outermost one opens or drops the queue.
    void BeginRead();
    // Ends a scope; the outermost one opens the queued windows of the
    // nodes still alive in saved order (OpenQueued) or drops them.  The
    // first failure to open a window passes on after the queue is cleared.
    void EndRead(bool openQueued);

private:
    struct QueuedWindow
    {
        QPointer<AVisibleNodeComponentImpl> node;
        std::unique_ptr<XmlElement> element;
    };
    int m_readDepth = 0;
    std::vector<QueuedWindow> m_queued;
};

// The scope the project reader opens on the node owner while it builds the
// nodes: "Window" elements are queued until Complete opens them.  Leaving
// the scope without Complete (the read failed) drops them.
class TNodeReadScope
{
public:
    explicit TNodeReadScope(IVisibleNodeOwner* owner);
    ~TNodeReadScope();
    TNodeReadScope(const TNodeReadScope&) = delete;
    TNodeReadScope& operator=(const TNodeReadScope&) = delete;

    // Ends the scope and opens the queued windows (may raise).
    void Complete();

private:
    ANodeWindowHost* m_host = nullptr;
    bool m_done = false;
};
