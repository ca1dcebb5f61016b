#pragma once

#include <QList>
#include <QPointer>
#include <QTabWidget>

#include "charts/diagrams/IPagedView.h"
#include "core/files/Xml.h"
#include "core/nodes/View.h"

// The tabs of a paged view: a tab widget that always shows its tab bar,
// also with a single tab.
class MxPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit MxPageControl(QWidget* parent = nullptr);
};

// A view that shows child views on the tabs of its window and passes the
// window's commands to the view on the active tab before its own node.  It
// keeps no state of its own in the project; the state of the child views
// of its own node (an analysis' report window) goes into the node's "View"
// element through it.  Views of other nodes (charts) save with those.
//
//   auto* paged = new PagedView(analysis);       // the analysis' view
//   paged->AddView(report->GetView());           // the first tab
//   paged->AddView(chart->GetView());            // one tab per picture
class PagedView : public TView, public IPagedView, public IDataExchange
{
    Q_OBJECT
public:
    explicit PagedView(QObject* owner);
    ~PagedView() override;

    // IPagedView
    int GetViewCount() const override { return static_cast<int>(m_views.size()); }
    TView* GetView(int index) const override;
    TView* GetActiveView() const override;
    int IndexOfView(const TView* view) const override;
    QTabWidget* GetPageControl() const override { return m_pages.data(); }
    void AddView(TView* view) override;
    void RemoveView(int index) override;
    void SelectView(const TView* view) override;
    void UpdateViewCaption(const TView* view) override;

    // The active tab's view first (as a command target), then the node.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // With a window: the tabs, one per child view in list order, then
    // Refresh.  Without: every live child leaves its tab before the tabs
    // are freed (they would free whatever is still on them).
    void SetWindow(QWidget* window) override;
    // To every child, then Refresh.
    void SetFont(const QFont& font) override;
    // The state of the child views owned by this view's node.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    // To the active tab's view only.
    void Resize() override;
    void Refresh() override;
    // To the active tab's view, once an event: a tab switch and the focus
    // it moves into the window draw the page once.
    void SetFocus() override;

private:
    void AddTab(TView* view);
    void DetachChildren();
    // The child views of this view's node that keep a state.
    QList<IDataExchange*> OwnStates() const;

    // The views by weak reference: a view freed with its node drops out.
    QList<QPointer<TView>> m_views;
    QPointer<MxPageControl> m_pages;
    // The page given the focus in the event being handled; none once the
    // event loop has come round.
    QPointer<TView> m_focusedThisEvent;
};
