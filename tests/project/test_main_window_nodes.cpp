/*
 * Runs the main form with live nodes and checks that the tree, the MDI windows, the action manager
 * and the property dialog follow what happens to them. Each test constructs TMorvexServices before
 * TMorvexForm, so the services exist first and are destroyed last. A project collection is created
 * with the form as its owner, and the other nodes hang below it. The tests free the project
 * themselves, after ReleaseProject where the clearing of the tree and windows is checked.
 */
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/nodes/CommandIds.h"
#include "core/ui/KIVTreeView.h"
#include "core/ui/MDIWindow.h"
#include "core/ui/NameFrame.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexForm.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScriptedMessageService.h"
#include "project/ui/MorvexServices.h"

namespace {

// A node that serves as node owner of what it owns by forwarding to its
// own node owner (what an analysis does).
class ForwardingTestNode : public MxDynamicCollectionImpl, public TNodeOwnerForwarding
{
protected:
    // The qualified call asks for this node's own owner, so whatever its children request passes
    // one level up, here from the analysis to the project.
    IVisibleNodeOwner* ForwardTarget() const override
    {
        return AVisibleNodeComponentImpl::GetNodeOwner();
    }
};

}  // namespace

TEST(MainWindowNodes, NodesShowInTheTreeAlsoThroughAForwardingOwner)
{
    TMorvexServices services;
    TMorvexForm form;
    KIVTreeView* tree = form.NodeTree();
    ASSERT_NE(tree, nullptr);
    auto* project = CreateNode<TestCollection>({.Owner = &form, .Caption = "Project"});
    auto* analysis = CreateNode<ForwardingTestNode>({.Owner = project, .Caption = "Analysis"});
    auto* chart = CreateNode<TestNode>({.Owner = analysis, .Caption = "Chart"});
    EXPECT_EQ(chart->GetNodeOwner(), static_cast<IVisibleNodeOwner*>(analysis));
    EXPECT_EQ(analysis->GetActionManager(), &form.ActionManager());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // The item belongs to the analysis, which outlives the chart, so the pointer can still be used
    // after chart->Free() to count the children.
    QTreeWidgetItem* analysisItem = tree->topLevelItem(0)->child(0);
    EXPECT_EQ(ChildItemTexts(analysisItem), QStringList{"Chart"});
    chart->Free();
    EXPECT_EQ(analysisItem->childCount(), 0);

    // Closing the project empties the tree before the project goes.
    form.ReleaseProject();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    project->Free();
}

TEST(MainWindowNodes, ObjectCommandsGoToTheCurrentWindowsView)
{
    TMorvexServices services;
    TMorvexForm form;
    form.show();
    auto* project = CreateNode<TestCollection>({.Owner = &form, .Caption = "Project"});
    TestNode* a = ViewedTestNode(project, "A");
    TestNode* b = ViewedTestNode(project, "B");
    a->ShowView();
    b->ShowView();
    ASSERT_EQ(form.MdiChildren().size(), 2);
    // Starts away from zero, so that a top left of (0, 0) proves the call wrote the rectangle.
    QRect origin(1, 1, 1, 1);
    form.GetWorkspaceOrigin(form.MdiChildren().first(), origin);
    EXPECT_EQ(origin.topLeft(), QPoint(0, 0));

    form.MdiArea()->setActiveSubWindow(form.MdiChildren().first());
    // Going through the first window makes the last one current by a real change of activation,
    // which leaves A inactive and B active.
    form.MdiArea()->setActiveSubWindow(form.MdiChildren().last());
    EXPECT_FALSE(a->IsActiveWindow());
    EXPECT_TRUE(b->IsActiveWindow());
    auto* viewA = static_cast<TestView*>(a->GetView());
    auto* viewB = static_cast<TestView*>(b->GetView());
    viewA->updated.clear();  // the window's own update pass asked A while it was current
    viewB->updated.clear();
    MxDataAction& properties = *form.ActionManager().FindAction(CommandId::Properties);
    form.ActionManager().UpdateActionItem(properties, &form.DefaultTarget());
    EXPECT_TRUE(properties.Enabled());
    EXPECT_TRUE(viewB->updated.contains(CommandId::Properties));
    EXPECT_FALSE(viewA->updated.contains(CommandId::Properties));
    MxDataAction& view = *form.ActionManager().FindAction(CommandId::View);
    EXPECT_FALSE(b->CanView());
    // CanView() is false for B, and its view must carry that over to the action by disabling it.
    bool handled = false;
    bool toChildren = false;
    viewB->Update(view, handled, toChildren);
    EXPECT_FALSE(view.Enabled());

    // The window list shows the node's caption and image.
    EXPECT_EQ(form.MdiChildren().last()->windowTitle(), "B");
    form.ReleaseProject();
    EXPECT_TRUE(form.MdiChildren().isEmpty());
    // ReleaseProject closes the windows but leaves the nodes alive, so b can still be asked here;
    // project->Free() comes after.
    EXPECT_FALSE(b->HasWindow());
    project->Free();
}

TEST(MainWindowNodes, ANewNodeIsSelectedAndItsPropertiesOpen)
{
    TMorvexServices services;
    TMorvexForm form;
    auto* project = CreateNode<TestCollection>({.Owner = &form, .Caption = "Queries"});
    AddTestChild(project, "Catch");
    // The script must be in place before CreateNode, because SelectNew opens the dialog while the
    // node is being created.
    Messages().expectDialog([&](QDialog& d) {
        auto& dialog = static_cast<TKIVPropFrame&>(d);
        auto* page = dialog.findChild<TfrmName*>();
        EXPECT_NE(page, nullptr);
        page->CaptionEdit()->setText("catch");
        // "catch" collides with "Catch", so the comparison ignores case. After the answer No the
        // node keeps "Query 1".
        Messages().expect(MsgAnswer::No);  // the caption exists
        dialog.OkButton()->click();
        return dialog.result();
    });
    auto* fresh = CreateNode<TestNode>(
        {.Owner = project, .Caption = "Query 1", .SelectNew = true, .HelpContext = 6010});
    EXPECT_EQ(form.NodeTree()->GetSelected(), fresh);
    EXPECT_EQ(fresh->GetCaption(), "Query 1");
    EXPECT_EQ(project->GetCount(), 2);
    project->Free();
}
