// The paged view: child views on the tabs of one MDI window.
#include <functional>
#include <memory>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "charts/ui/PagedView.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/VisibleNode.h"

namespace {

// A child view with one label as its control, counting what it is told.
class ChildView : public TView
{
public:
    using TView::TView;
    // The QPointer is null if Qt has already destroyed the label along with its parent, and
    // deleting null does nothing.
    ~ChildView() override { delete label.data(); }

    void SetWindow(QWidget* window) override
    {
        TView::SetWindow(window);
        if (window) {
            // The label is made once and used again for later windows, which lets a test recognise
            // the same control after a change of window.
            if (!label)
                label = new QLabel(GetCaption());
            // Adding the label to the layout also makes the window its parent. The window must
            // already have a layout, since the pointer is not checked.
            window->layout()->addWidget(label);
            label->show();
        } else if (label) {
            label->hide();
            // Without a parent the label survives the destruction of its old page; from here on
            // the destructor is what frees it.
            label->setParent(nullptr);
        }
    }
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override
    {
        // One chosen command is counted and reported as handled without reaching the base class;
        // the others take TView's normal path.
        if (action.Id() == handledCommand) {
            ++executed;
            Handled = true;
            return;
        }
        TView::Execute(action, Handled, ToChildren);
    }
    void Refresh() override { ++refreshed; }
    void Resize() override { ++resized; }
    void SetFocus() override { ++focused; }
    void SetFont(const QFont&) override { ++fonts; }

    QPointer<QLabel> label;
    int handledCommand = CommandId::Sort;
    int executed = 0, refreshed = 0, resized = 0, focused = 0, fonts = 0;
};

// A node with a view; OnTeardown runs at the start of its teardown.
class ViewedNode : public AVisibleNodeComponentImpl
{
public:
    TView* CreateView() override { return new ChildView(this); }
    void Teardown() override
    {
        // The callback runs before the base teardown, so it sees the paged view while this node is
        // still listed but already on its way out.
        if (onTeardown)
            onTeardown();
        AVisibleNodeComponentImpl::Teardown();
    }
    std::function<void()> onTeardown;
};

// The owner of the paged view (the analysis), counting the commands that
// reach it.
class OwnerNode : public AVisibleNodeComponentImpl
{
public:
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override
    {
        // Recorded before the base class decides anything, so the list shows each command that
        // arrives, handled or not.
        executed << action.Id();
        AVisibleNodeComponentImpl::Execute(action, Handled, ToChildren);
    }
    QList<int> executed;
};

class PagedViewTest : public testing::Test
{
protected:
    PagedViewTest()
    {
        owner = CreateNode<OwnerNode>({.Caption = "Analysis"});
        // The views are added while there is no window yet, so the tabs can only come with the
        // first SetWindow call in a test.
        paged = new PagedView(owner);
        for (const char* caption : {"Report", "Chart 1", "Diagram 1"}) {
            auto* node = CreateNode<ViewedNode>({.Caption = caption});
            nodes << node;
            paged->AddView(node->GetView());
        }
        area.resize(600, 400);
        area.show();
        window = area.addSubWindow(Client());
        window->show();
    }
    ~PagedViewTest() override
    {
        // Detaching from the window first takes the children's controls off their pages before the
        // paged view is deleted. The nodes, which own the child views, are freed after it, and the
        // owner last.
        paged->SetWindow(nullptr);
        delete paged;
        for (ViewedNode* node : nodes)
            if (node)
                node->Free();
        owner->Free();
    }

    static QWidget* Client()
    {
        auto* client = new QWidget;
        auto* layout = new QVBoxLayout(client);
        layout->setContentsMargins(0, 0, 0, 0);
        return client;
    }
    // The index counts in nodes, not among the tabs: after RemoveView(0), Child(1) is still "Chart
    // 1". The node must not have been freed.
    ChildView* Child(int i) const { return static_cast<ChildView*>(nodes.at(i)->GetView()); }
    QStringList Tabs() const
    {
        QStringList texts;
        for (int i = 0; i < paged->GetPageControl()->count(); ++i)
            texts << paged->GetPageControl()->tabText(i);
        return texts;
    }
    // Tests compare this sum before and after a call to see whether any child was given the focus;
    // freed nodes count as zero.
    int Focused() const
    {
        int n = 0;
        for (int i = 0; i < nodes.size(); ++i)
            n += nodes.at(i) ? Child(i)->focused : 0;
        return n;
    }
    // Runs a command on the paged view as the main window would.
    void Run(int id)
    {
        MxDataAction action(nullptr, nullptr);
        action.SetId(id);
        bool handled = false, toChildren = false;
        paged->Execute(action, handled, toChildren);
    }

    OwnerNode* owner = nullptr;
    PagedView* paged = nullptr;
    QList<QPointer<ViewedNode>> nodes;
    QMdiArea area;
    QMdiSubWindow* window = nullptr;
};

TEST_F(PagedViewTest, TabsFollowTheViewsInOrder)
{
    EXPECT_EQ(paged->GetPageControl(), nullptr);
    EXPECT_EQ(paged->GetActiveView(), nullptr);
    paged->SetWindow(window->widget());
    ASSERT_NE(paged->GetPageControl(), nullptr);
    EXPECT_EQ(Tabs(), (QStringList{"Report", "Chart 1", "Diagram 1"}));
    EXPECT_EQ(paged->GetActiveView(), Child(0));
    // Becoming the active view when the window is set refreshes the first child exactly once.
    EXPECT_EQ(Child(0)->refreshed, 1);
    // Its page is not the current tab, so isVisible would be false; isVisibleTo asks whether the
    // label would show once the page does.
    EXPECT_TRUE(Child(1)->label->isVisibleTo(paged->GetPageControl()->widget(1)));

    auto* later = CreateNode<ViewedNode>({.Caption = "Chart 2"});
    nodes << later;
    paged->AddView(later->GetView());
    EXPECT_EQ(Tabs().last(), "Chart 2");
    later->SetCaption("Renamed");
    paged->UpdateViewCaption(later->GetView());
    EXPECT_EQ(Tabs().last(), "Renamed");
    paged->SelectView(later->GetView());
    EXPECT_EQ(paged->GetActiveView(), later->GetView());
    EXPECT_EQ(paged->IndexOfView(later->GetView()), 3);
    // The paged view is a view itself but not among its own children, so the search gives -1.
    EXPECT_EQ(paged->IndexOfView(paged), -1);
}

TEST_F(PagedViewTest, TheActiveViewTakesCommandsBeforeTheOwner)
{
    paged->SetWindow(window->widget());
    paged->SelectView(Child(1));
    // Sort is the command the child views handle by default, so it stops at the active one. Export
    // is not, so it goes on to the owner, which gets it once.
    Run(CommandId::Sort);
    EXPECT_EQ(Child(1)->executed, 1);
    EXPECT_EQ(Child(0)->executed, 0);
    EXPECT_TRUE(owner->executed.isEmpty());

    Run(CommandId::Export);
    EXPECT_EQ(owner->executed, QList<int>{CommandId::Export});

    paged->Resize();
    paged->SetFocus();
    paged->SetFont(QFont());
    EXPECT_EQ(Child(1)->resized, 1);
    EXPECT_EQ(Child(0)->resized + Child(2)->resized, 0);
    // The font goes to all three children, one call each, whereas the resize reached just the
    // active one.
    EXPECT_EQ(Child(0)->fonts + Child(1)->fonts + Child(2)->fonts, 3);
}

TEST_F(PagedViewTest, RemovingTheActiveViewActivatesAnother)
{
    paged->SetWindow(window->widget());
    paged->SelectView(Child(2));
    const int focusedBefore = Focused();
    QPointer<QLabel> label = Child(2)->label;

    paged->RemoveView(2);
    // Another tab becomes active through the removal, but that must not pull the keyboard focus to
    // its view.
    EXPECT_EQ(Focused(), focusedBefore);
    EXPECT_EQ(paged->GetViewCount(), 2);
    EXPECT_EQ(Tabs(), (QStringList{"Report", "Chart 1"}));
    EXPECT_NE(paged->GetActiveView(), nullptr);
    ASSERT_TRUE(label);  // the removed view keeps its controls
    EXPECT_EQ(label->parent(), nullptr);

    // Removing another view keeps the active one.
    paged->SelectView(Child(1));
    const int before = Focused();
    paged->RemoveView(0);
    EXPECT_EQ(paged->GetActiveView(), Child(1));
    EXPECT_EQ(Tabs(), QStringList{"Chart 1"});
    EXPECT_EQ(Focused(), before);
}

TEST_F(PagedViewTest, ChildControlsSurviveAChangeOfWindow)
{
    paged->SetWindow(window->widget());
    QList<QPointer<QLabel>> labels;
    for (int i = 0; i < 3; ++i)
        labels << Child(i)->label;

    paged->SetWindow(nullptr);
    EXPECT_EQ(paged->GetPageControl(), nullptr);
    QMdiSubWindow* second = area.addSubWindow(Client());
    paged->SetWindow(second->widget());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(labels[i]) << i;
        EXPECT_EQ(Child(i)->label, labels[i]);
        // Each label has moved to the page with its own index in the new tab control, not merely
        // stayed alive.
        EXPECT_EQ(labels[i]->parentWidget(), paged->GetPageControl()->widget(i));
    }
}

TEST_F(PagedViewTest, AChildBeingTornDownCountsAsAbsent)
{
    paged->SetWindow(window->widget());
    paged->SelectView(Child(1));
    // Starts as a real view, so the null found later proves that the callback ran and that GetView
    // hid the dying child. The index was still valid at that moment, as RemoveView(1) takes away
    // the right tab.
    TView* seen = Child(1);
    nodes[1]->onTeardown = [&] {
        seen = paged->GetView(1);
        paged->RemoveView(1);
    };
    nodes[1]->Free();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(Tabs(), (QStringList{"Report", "Diagram 1"}));

    // A child freed without telling the paged view drops out too; the
    // owner then takes the commands of its tab.
    paged->SelectView(Child(2));
    nodes[2]->Free();
    // "Diagram 1" moved from index 2 to 1 when the chart was removed. Its entry now yields null,
    // and so does the active view, which sends the command to the owner.
    EXPECT_EQ(paged->GetView(1), nullptr);
    EXPECT_EQ(paged->GetActiveView(), nullptr);
    Run(CommandId::Export);
    EXPECT_EQ(owner->executed.size(), 1);
}

}  // namespace
