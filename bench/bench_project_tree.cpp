// The project tree while a large project opens, is renamed and closes:
// 50 parents x 100 children added one by one, each caption changed once,
// all removed (children before their parents).  The target is at least
// 20,000 node operations per second.
#include <memory>
#include <vector>

#include <QApplication>
#include <QRect>

#include <benchmark/benchmark.h>

#include "bench/WidgetBenchmarkMain.h"
#include "core/nodes/DynamicCollection.h"
#include "core/ui/KIVTreeView.h"

namespace {

// Times KIVTreeView while many nodes come, change and go, in two ways. The first benchmark builds
// the nodes beforehand and calls the tree directly; the second creates, renames and frees real
// nodes inside the loop. In both, a BenchTreeOwner holds the tree and is the Owner of the parent
// nodes, so it must outlive them.
constexpr int kParents = 50;
constexpr int kChildren = 100;

// Passes the node notices to the tree, as the main window does.
class BenchTreeOwner : public QObject, public IVisibleNodeOwner
{
public:
    // The tree is a member, so both bases are already constructed when it receives this object.
    BenchTreeOwner() : tree(nullptr, nullptr, this) {}
    TExtentMapper* GetExtentMapper() override { return nullptr; }
    void GetWorkspaceOrigin(QWidget*, QRect& rect) override { rect = QRect(); }
    IActionManager* GetActionManager() override { return nullptr; }
    const TImageList* GetImageList() override { return nullptr; }
    void NodeChanged(IVisibleNodeComponent* node) override { tree.NodeChanged(node); }
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) override
    {
        tree.NodeRemoved(node, parent);
    }
    // The tree takes one flag more than the notice carries; it is false here, as in the direct
    // calls of the first benchmark.
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select) override
    {
        tree.NodeAdded(node, parent, false, select);
    }
    ANodeWindowHost* GetWindowHost() override { return nullptr; }

    KIVTreeView tree;
};

class BenchCollection : public MxDynamicCollectionImpl
{
};

class BenchLeaf : public AVisibleNodeComponentImpl
{
};

}  // namespace

// The tree alone: nodes exist, the tree is told.
static void BM_TreeAddRenameRemove(benchmark::State& state)
{
    BenchTreeOwner owner;
    owner.tree.resize(300, 600);
    std::vector<AVisibleNodeComponentImpl*> parents;
    // Flat list in creation order: child c of parent p is at p * kChildren + c, so child 5 of
    // parent 2 is at 205.
    std::vector<AVisibleNodeComponentImpl*> children;
    for (int p = 0; p < kParents; ++p) {
        auto* parent = CreateNode<BenchCollection>(
            {.Owner = &owner, .Caption = QStringLiteral("Table %1").arg(p), .AddToTree = false});
        parents.push_back(parent);
        for (int c = 0; c < kChildren; ++c)
            children.push_back(CreateNode<BenchLeaf>(
                {.Owner = parent, .Caption = QStringLiteral("Column %1").arg(c), .AddToTree = false}));
    }
    for (auto _ : state) {
        for (int p = 0; p < kParents; ++p) {
            owner.tree.NodeAdded(parents[p], nullptr, false, false);
            for (int c = 0; c < kChildren; ++c)
                owner.tree.NodeAdded(children[p * kChildren + c], parents[p], false, false);
        }
        // Sends one change notice per node without altering a caption, unlike the second
        // benchmark, which goes through SetCaption.
        for (auto* node : parents)
            owner.tree.NodeChanged(node);
        for (auto* node : children)
            owner.tree.NodeChanged(node);
        // Runs backwards, so parent 49 goes first, after its children 4999 down to 4900. Every add
        // is undone, since the next iteration adds the same nodes again.
        for (int p = kParents - 1; p >= 0; --p) {
            for (int c = kChildren - 1; c >= 0; --c)
                owner.tree.NodeRemoved(children[p * kChildren + c], nullptr);
            owner.tree.NodeRemoved(parents[p], nullptr);
        }
    }
    // 50 * 101 = 5,050 nodes, each added, changed and removed once, which makes 15,150 items per
    // iteration.
    const double nodes = kParents * (kChildren + 1);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nodes * 3));
    // Only the parents are freed here, as the children have them as Owner.
    for (auto* parent : parents)
        parent->Free();
}
BENCHMARK(BM_TreeAddRenameRemove)->Unit(benchmark::kMillisecond);

// The whole road: nodes created (ids and captions among siblings), renamed
// and freed, each telling the tree.
static void BM_NodesCreateRenameFree(benchmark::State& state)
{
    BenchTreeOwner owner;
    owner.tree.resize(300, 600);
    for (auto _ : state) {
        // Both lists are new in each iteration, because the nodes they point to are freed at its
        // end.
        std::vector<AVisibleNodeComponentImpl*> all;
        std::vector<AVisibleNodeComponentImpl*> parents;
        for (int p = 0; p < kParents; ++p) {
            auto* parent = CreateNode<BenchCollection>(
                {.Owner = &owner, .Caption = QStringLiteral("Table %1").arg(p)});
            parents.push_back(parent);
            all.push_back(parent);
            for (int c = 0; c < kChildren; ++c)
                all.push_back(CreateNode<BenchLeaf>(
                    {.Owner = parent, .Caption = QStringLiteral("Column %1").arg(c)}));
        }
        // Each parent stands before its own children in this list; "Table 0" becomes "Table 0 x".
        for (auto* node : all)
            node->SetCaption(node->GetCaption() + QStringLiteral(" x"));
        for (auto it = parents.rbegin(); it != parents.rend(); ++it)
            (*it)->Free();
    }
    const double nodes = kParents * (kChildren + 1);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nodes * 3));
}
BENCHMARK(BM_NodesCreateRenameFree)->Unit(benchmark::kMillisecond);

// Has its own main because Qt widgets need a QApplication, which BENCHMARK_MAIN does not create.
int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
