#pragma once

class QTabWidget;
class TView;

// A view that shows other views on the tabs of one window (an analysis:
// its report on the first tab, its charts and diagrams on the others).
// The child views are not owned: each belongs to its own node.
class IPagedView
{
public:
    virtual ~IPagedView() = default;
    virtual int GetViewCount() const = 0;
    // The child view; none while its node is being torn down.
    virtual TView* GetView(int index) const = 0;
    // The view of the active tab; none without a window, without views, or
    // when the active tab has no view.
    virtual TView* GetActiveView() const = 0;
    // -1 when the view is not a child.
    virtual int IndexOfView(const TView* view) const = 0;
    // The tabs; none while the view has no window.
    virtual QTabWidget* GetPageControl() const = 0;
    // Appends the view, with a tab when there is a window.
    virtual void AddView(TView* view) = 0;
    // Takes the view off its window and its tab (the active tab stays
    // active unless it was that one) and out of the list.
    virtual void RemoveView(int index) = 0;
    virtual void SelectView(const TView* view) = 0;
    // The view's tab takes the caption of the view's node.
    virtual void UpdateViewCaption(const TView* view) = 0;
};
