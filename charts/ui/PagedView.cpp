#include "charts/ui/PagedView.h"

#include <utility>

#include <QLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/Guard.h"
#include "core/nodes/VisibleNode.h"

MxPageControl::MxPageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabBarAutoHide(false);
    setDocumentMode(true);
}

PagedView::PagedView(QObject* owner) : TView(owner) {}

PagedView::~PagedView()
{
    DetachChildren();
    delete m_pages.data();
}

TView* PagedView::GetView(int index) const
{
    if (index < 0 || index >= m_views.size())
        return nullptr;
    TView* view = m_views.at(index).data();
    if (!view)
        return nullptr;
    // A view whose node is being torn down counts as gone already.
    auto* node = dynamic_cast<AVisibleNodeComponentImpl*>(view->parent());
    return node && node->IsTornDown() ? nullptr : view;
}

TView* PagedView::GetActiveView() const
{
    if (!m_pages || m_views.isEmpty())
        return nullptr;
    return GetView(m_pages->currentIndex());
}

int PagedView::IndexOfView(const TView* view) const
{
    for (int i = 0; i < m_views.size(); ++i) {
        if (view && m_views.at(i).data() == view)
            return i;
    }
    return -1;
}

QList<IDataExchange*> PagedView::OwnStates() const
{
    QList<IDataExchange*> states;
    for (int i = 0; i < GetViewCount(); ++i) {
        TView* view = GetView(i);
        if (view && view->parent() == parent())
            if (auto* state = dynamic_cast<IDataExchange*>(view))
                states << state;
    }
    return states;
}

void PagedView::Open(const XmlElement& node)
{
    for (IDataExchange* state : OwnStates())
        state->Open(node);
}

void PagedView::Save(XmlElement& node)
{
    for (IDataExchange* state : OwnStates())
        state->Save(node);
}

void PagedView::AddView(TView* view)
{
    m_views.append(view);
    if (m_pages)
        AddTab(view);
}

void PagedView::AddTab(TView* view)
{
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages->addTab(sheet, view ? view->GetCaption() : QString());
    if (view)
        view->SetWindow(sheet);
}

void PagedView::RemoveView(int index)
{
    if (index < 0 || index >= m_views.size())
        return;
    if (TView* view = GetView(index))
        view->SetWindow(nullptr);
    if (m_pages && index < m_pages->count()) {
        // Removing a tab moves the active index; nobody is told meanwhile.
        const QSignalBlocker blocker(m_pages.data());
        const int active = m_pages->currentIndex();
        QWidget* sheet = m_pages->widget(index);
        m_pages->removeTab(index);
        delete sheet;
        if (active != index)
            m_pages->setCurrentIndex(active > index ? active - 1 : active);
    }
    m_views.removeAt(index);
}

void PagedView::SelectView(const TView* view)
{
    const int index = IndexOfView(view);
    if (m_pages && index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void PagedView::UpdateViewCaption(const TView* view)
{
    const int index = IndexOfView(view);
    if (!m_pages || index < 0 || index >= m_pages->count())
        return;
    IVisibleNodeComponent* node = view->GetNode();
    m_pages->setTabText(index, node ? node->GetCaption() : QString());
}

void PagedView::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled) {
        if (TView* active = GetActiveView())
            active->Execute(action, Handled, ToChildren);
    }
    if (!Handled)
        TView::Execute(action, Handled, ToChildren);
}

void PagedView::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled) {
        if (TView* active = GetActiveView())
            active->Update(action, Handled, ToChildren);
    }
    if (!Handled)
        TView::Update(action, Handled, ToChildren);
}

void PagedView::SetWindow(QWidget* window)
{
    // The page control is forgotten before it is deleted: its destruction
    // moves the focus, and the command update that follows asks this view
    // for its active page.
    if (!window) {
        DetachChildren();
        delete std::exchange(m_pages, nullptr).data();
        TView::SetWindow(nullptr);
        return;
    }
    if (m_pages) {
        DetachChildren();
        delete std::exchange(m_pages, nullptr).data();
    }
    TView::SetWindow(window);
    m_pages = new MxPageControl(window);
    if (window->layout())
        window->layout()->addWidget(m_pages);
    for (int i = 0; i < m_views.size(); ++i)
        AddTab(GetView(i));
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { Guarded([this] { SetFocus(); }); });
    Refresh();
}

void PagedView::DetachChildren()
{
    for (int i = 0; i < m_views.size(); ++i) {
        if (TView* view = GetView(i))
            view->SetWindow(nullptr);
    }
}

void PagedView::SetFont(const QFont& font)
{
    for (int i = 0; i < m_views.size(); ++i) {
        if (TView* view = GetView(i))
            view->SetFont(font);
    }
    Refresh();
}

void PagedView::Resize()
{
    if (TView* active = GetActiveView())
        active->Resize();
}

void PagedView::Refresh()
{
    if (TView* active = GetActiveView())
        active->Refresh();
}

void PagedView::SetFocus()
{
    TView* active = GetActiveView();
    // The focus moves off the page left before the new page shows: the
    // switch draws that page once it is shown.
    QWidget* page = m_pages ? m_pages->currentWidget() : nullptr;
    if (!active || (page && !page->isVisible() && m_pages->isVisible()))
        return;
    // A tab switch brings the page and, when the focus was on the page
    // left, the focus into the window: both ask the page to draw in the
    // same event, and a large chart takes seconds a drawing.  The page
    // draws for the first; the second finds it drawn.  The focus coming
    // back in a later event draws it again.
    if (active == m_focusedThisEvent)
        return;
    active->SetFocus();
    if (!m_focusedThisEvent)
        QTimer::singleShot(0, this, [this] { m_focusedThisEvent = nullptr; });
    m_focusedThisEvent = active;
}
