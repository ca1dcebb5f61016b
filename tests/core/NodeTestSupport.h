#pragma once

// Fakes for node tests: a node owner that logs what the tree would be told,
// a window host whose windows are plain records, a node and a collection
// that log the virtual operations they are asked.

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTreeWidgetItem>

#include "core/base/Error.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/DynamicCollection.h"
#include "core/nodes/NodeWidgets.h"
#include "core/nodes/NodeWindows.h"
#include "core/nodes/View.h"
#include "core/nodes/VisibleNode.h"

// A popup binder that only records what it is asked to show.
class SpyPopupBinder : public IActionBinder
{
public:
    void BuildBars(QWidget*) override {}
    void ShowPopup(const QPoint& point, TActionTarget* target, const QList<int>& ids) override
    {
        lastPoint = point;
        lastTarget = target;
        lastIds = ids;
        ++popups;
    }
    void UpdateMenu(QAction*) override {}

    QPoint lastPoint;
    TActionTarget* lastTarget = nullptr;
    QList<int> lastIds;
    int popups = 0;
};

// The text of a node in the logs: its caption.
inline QString NodeLogName(IVisibleNodeComponent* node)
{
    return node ? node->GetCaption() : QStringLiteral("-");
}

// The tree side of nodes, logging "added X under P (select)", "changed X",
// "removed X".
class FakeNodeOwner : public QObject, public IVisibleNodeOwner
{
public:
    FakeNodeOwner() : manager(nullptr, nullptr, nullptr)
    {
        auto spy = std::make_unique<SpyPopupBinder>();
        binder = spy.get();
        manager.SetBinder(std::move(spy));
        manager.LoadSetup(QStringLiteral("MxMorvexSetup"));
        manager.LoadSetup(QStringLiteral("StdCommandSetup"));
    }

    TExtentMapper* GetExtentMapper() override { return nullptr; }
    void GetWorkspaceOrigin(QWidget*, QRect& rect) override { rect = QRect(); }
    IActionManager* GetActionManager() override { return &manager; }
    const TImageList* GetImageList() override { return nullptr; }
    void NodeChanged(IVisibleNodeComponent* node) override
    {
        log << QStringLiteral("changed ") + NodeLogName(node);
    }
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent*) override
    {
        log << QStringLiteral("removed ") + NodeLogName(node);
    }
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select) override
    {
        log << QStringLiteral("added ") + NodeLogName(node) + QStringLiteral(" under ") +
                   NodeLogName(parent) + (select ? QStringLiteral(" (select)") : QString());
        // What the tree does for a selected new item.
        if (select)
            node->ExecuteCommand(CommandId::Properties);
    }
    ANodeWindowHost* GetWindowHost() override { return host; }

    QStringList take(const QString& prefix)
    {
        QStringList out;
        for (const QString& line : log)
            if (line.startsWith(prefix))
                out << line;
        log.clear();
        return out;
    }

    TActionManager manager;
    SpyPopupBinder* binder = nullptr;
    ANodeWindowHost* host = nullptr;
    QStringList log;
};

// A window as a record: it saves the attributes it was placed with.
class FakeNodeWindow : public INodeWindow
{
public:
    FakeNodeWindow(AVisibleNodeComponentImpl& node, const XmlElement* element)
        : node(&node), view(node.GetView()), caption(node.GetDisplayCaption())
    {
        if (element)
            placement = element->attributes();
    }
    void Open(const XmlElement&) override {}
    void Save(XmlElement& element) override
    {
        for (const auto& [name, value] : placement)
            element.setAttribute(name, value);
    }
    TView* WindowView() const override { return view; }
    void SetWindowCaption(const QString& text) override { caption = text; }
    void CloseWindow() override { closed = true; }
    void BringToFront() override { ++broughtToFront; }

    QPointer<AVisibleNodeComponentImpl> node;
    TView* view;
    QString caption;
    QList<std::pair<QString, QString>> placement;
    bool closed = false;
    int broughtToFront = 0;
};

class FakeWindowHost : public ANodeWindowHost
{
public:
    INodeWindow* CreateNodeWindow(AVisibleNodeComponentImpl& node, const XmlElement* element) override
    {
        windows.push_back(std::make_unique<FakeNodeWindow>(node, element));
        return windows.back().get();
    }
    INodeWindow* FindNodeWindow(const TView* view) const override
    {
        for (const auto& window : windows)
            if (!window->closed && window->view == view)
                return window.get();
        return nullptr;
    }
    int openCount() const
    {
        int n = 0;
        for (const auto& window : windows)
            n += window->closed ? 0 : 1;
        return n;
    }
    std::vector<std::unique_ptr<FakeNodeWindow>> windows;
};

class TestView : public TView
{
public:
    using TView::TView;
    bool CanPrint() override { return printable; }
    void Print() override { ++printed; }
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override
    {
        updated << action.Id();
        TView::Update(action, Handled, ToChildren);
    }
    void Activated() override
    {
        events << "activated";
        Fail();
    }
    void Deactivated() override { events << "deactivated"; }
    void Resize() override { Fail(); }
    void SetFocus() override { Fail(); }
    bool printable = false;
    int printed = 0;
    QList<int> updated;
    QStringList events;
    // What resizing, focusing and activating the view raise (as a drawing
    // may); nothing when empty.
    QString failure;

private:
    void Fail()
    {
        if (!failure.isEmpty())
            throw MxException(failure);
    }
};

// A node that logs its virtual operations and lets the test choose what it
// offers.
class TestNode : public AVisibleNodeComponentImpl
{
public:
    TestNode() = default;
    explicit TestNode(QStringList* calls) : calls(calls) {}

    void Initialize(const XmlElement*) override { record("Initialize"); }
    int GetIdScopeCount() const override
    {
        record("GetIdScopeCount");
        return AVisibleNodeComponentImpl::GetIdScopeCount();
    }
    void CaptionChanged() override
    {
        record("CaptionChanged");
        AVisibleNodeComponentImpl::CaptionChanged();
    }
    TView* CreateView() override
    {
        record("CreateView");
        return withView ? new TestView(this) : nullptr;
    }
    void Open(const XmlElement& node) override
    {
        AVisibleNodeComponentImpl::Open(node);
        // An attribute of the subclass, read after the inherited part.
        if (node.hasAttribute(QStringLiteral("Count")))
            count = XmlTextToInt32(node.attribute(QStringLiteral("Count")));
    }
    QString GetDetail() const override { return detail; }
    IVisibleNodeComponent* GetTreeParent() const override { return treeParent; }
    int GetLinkImageIndex() const override
    {
        return linkImage >= 0 ? linkImage : AVisibleNodeComponentImpl::GetLinkImageIndex();
    }
    bool CanCopy() const override { return copyable; }
    void GetActionIds(QList<int>& ids) override
    {
        ids.append(ownIds);
        AVisibleNodeComponentImpl::GetActionIds(ids);
    }
    void BeforeDelete() override { record("BeforeDelete"); }
    void PropertiesChanged() override { ++propertiesChanged; }
    bool CaptionMustBeUnique() const override { return mustBeUnique; }

    void record(const char* what) const
    {
        if (calls)
            *calls << QString::fromLatin1(what);
    }

    QStringList* calls = nullptr;
    bool withView = false;
    bool copyable = false;
    bool mustBeUnique = false;
    QString detail;
    IVisibleNodeComponent* treeParent = nullptr;
    int linkImage = -1;
    QList<int> ownIds;
    int count = 0;
    int propertiesChanged = 0;
};

// A collection whose factory makes a TestNode for every "Item" element.
class TestCollection : public MxDynamicCollectionImpl
{
public:
    TestCollection() = default;
    explicit TestCollection(QString format) : format(std::move(format)) {}

    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override
    {
        if (element.tag() != QLatin1String("Item"))
            return nullptr;
        return CreateNode<TestNode>({.Owner = this, .Node = &element, .XmlTag = "Item"});
    }
    QString GetClipboardFormatName() const override
    {
        return format.isEmpty() ? MxDynamicCollectionImpl::GetClipboardFormatName() : format;
    }
    bool CanPaste() const override { return ClipboardHoldsChild(); }

    QString format;
};

// A new child of a collection, with a caption.
inline TestNode* AddTestChild(AVisibleNodeComponentImpl* owner, const QString& caption,
                              bool copyable = false)
{
    auto* node = CreateNode<TestNode>({.Owner = owner, .Caption = caption, .XmlTag = "Item"});
    node->copyable = copyable;
    return node;
}

// A new child with a view (TestView).
inline TestNode* ViewedTestNode(QObject* owner, const QString& caption)
{
    auto* node = new TestNode;
    node->withView = true;
    AVisibleNodeComponentImpl::Construct(node, {.Owner = owner, .Caption = caption, .XmlTag = "Item"});
    return node;
}

// The element as compact XML text: attributes in order, children inside.
inline QString CompactXml(const XmlElement& element)
{
    QString text = QLatin1Char('<') + element.tag();
    for (const auto& [name, value] : element.attributes())
        text += QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
    if (element.children().empty())
        return text + QStringLiteral("/>");
    text += QLatin1Char('>');
    for (const auto& child : element.children())
        text += CompactXml(*child);
    return text + QStringLiteral("</") + element.tag() + QLatin1Char('>');
}

// An object's whole persistent state as compact text: equal exactly when
// the object would be saved the same (a refused or cancelled dialog must
// leave it so).
inline QString SavedXml(IDataExchange& object)
{
    XmlElement element(QStringLiteral("Saved"));
    object.Save(element);
    return CompactXml(element);
}

// Installs a property dialog for the running test and removes it after.
class ScopedPropertiesDialog
{
public:
    explicit ScopedPropertiesDialog(NodePropertiesDialog dialog)
    {
        SetNodePropertiesDialog(std::move(dialog));
    }
    ~ScopedPropertiesDialog() { SetNodePropertiesDialog({}); }
};

// The texts of a tree item's children, in order.
inline QStringList ChildItemTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}
