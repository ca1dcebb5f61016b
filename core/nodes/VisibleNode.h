#pragma once

// The visible node model: every object of a project that shows in the
// project tree (project, database, tables, columns, queries, analyses,
// charts, ...) is an AVisibleNodeComponentImpl.
//
// Writing a node
// --------------
//   class MxThing : public AVisibleNodeComponentImpl
//   {
//   public:
//       explicit MxThing(QString file) : m_file(std::move(file)) {}   // members only
//   protected:
//       void Create(const TNodeParams& params) override
//       {
//           // what must exist before the base steps (rare)
//           AVisibleNodeComponentImpl::Create(params);                  // the base's creation
//           // what the node does after its inherited creation
//       }
//       void Teardown() override { /* own clean-up */ AVisibleNodeComponentImpl::Teardown(); }
//   };
//   MxThing* t = CreateNode<MxThing>({.Owner = collection, .Node = element, .Caption = "Thing",
//                                     .ImageIndex = 23, .XmlTag = "Thing"}, fileName);
//   ...
//   t->Free();            // or FreeDeferred() inside the node's own command
//
// The plain constructor runs no virtual operation and tells nobody; the
// factory CreateNode runs Create on the complete object, so every virtual
// operation (Initialize, GetIdScopeCount, CaptionChanged, GetNodeOwner,
// CreateView, Open, ...) reaches the most derived class.  A node that fails
// to be created (its Open raises) is torn down and deleted, leaving no tree
// item, window or collection entry, and the exception passes on.  A child
// of a collection is added to the collection's list after its creation.
//
// Never delete a node with delete: Free() runs the destruction steps on the
// complete object (child nodes last to first, window closed, view freed,
// out of the collection, out of the tree, listeners told) and deletes it;
// FreeDeferred() does the same but deletes it on the next turn of the event
// loop, for a node that frees itself inside its own command (its view's
// widgets may be on the call stack).  A node deleted by its QObject owner
// without Free only frees what it owns and tells no owner.

#include <initializer_list>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/nodes/ActionTarget.h"
#include "core/nodes/PageKeys.h"
#include "core/files/Xml.h"

class AMxDynamicCollection;
class ANodeWindowHost;
class AVisibleNodeComponentImpl;
class IActionManager;
class INodeWindow;
class IVisibleNodeOwner;
class QRect;
class QWidget;
class TExtentMapper;
class TImageList;
class TView;

// Help contexts of nodes double as their kind codes: never renumber them.
namespace NodeHelp {
enum : int {
    Database = 1000,
    Project = 4000,
    GeneralPage = 4080,
    Table = 5000,
    DataTable = 5100,
    Column = 5010,
    QueryCollection = 6000,
    AnalysisCollection = 8000,
    ReportVariable = 8010,
    Axis = 8020,
    Charts = 9000,
};
}

// A node as views, windows, pages and the tree see it.
class IVisibleNodeComponent
{
public:
    virtual ~IVisibleNodeComponent() = default;

    virtual QString GetCaption() const = 0;
    virtual QString GetDisplayCaption() const = 0;
    virtual int GetId() const = 0;
    virtual KIVStringList& GetComments() = 0;
    virtual int GetImageIndex() const = 0;
    virtual int GetLinkImageIndex() const = 0;
    virtual QString GetIconResName() const = 0;
    virtual QString GetXmlTag() const = 0;
    virtual bool GetCreationFlag() const = 0;
    virtual TView* GetView() const = 0;
    virtual bool HasWindow() const = 0;
    virtual bool IsActiveWindow() const = 0;
    virtual int GetHelpContext() const = 0;
    virtual IVisibleNodeComponent* GetTreeParent() const = 0;
    virtual IVisibleNodeOwner* GetNodeOwner() const = 0;
    virtual void SetCaption(const QString& text) = 0;
    virtual void SetId(int id) = 0;
    virtual void ShowWindow(bool show) = 0;
    virtual void SetActiveWindow(bool active) = 0;
    virtual void ExecuteCommand(int id) = 0;
    virtual bool IsCaptionValid(const QString& text) const = 0;
    // Whether the General page refuses a caption that is not valid instead
    // of asking (tables and queries: their caption names a file or binds a
    // connection).
    virtual bool CaptionMustBeUnique() const = 0;
};

// The QObject of a node (every node is one); nullptr otherwise.
QObject* NodeObject(const IVisibleNodeComponent* node);

// A weak reference to a node: empty once the node's QObject is gone.
class NodeRef
{
public:
    NodeRef() = default;
    explicit NodeRef(IVisibleNodeComponent* node);
    IVisibleNodeComponent* get() const { return m_object ? m_node : nullptr; }
    QObject* object() const { return m_object.data(); }
    bool isNull() const { return get() == nullptr; }

private:
    QPointer<QObject> m_object;
    IVisibleNodeComponent* m_node = nullptr;
};

// A supplier of property pages (frames): the property dialog makes one tab
// per page.  CreateFrame makes page Index on Parent (a widget; nodes list
// their pages by key and the base class creates them through
// CreateRegisteredFrame, NodeWidgets.h).
class IKIVFrameProvider
{
public:
    virtual ~IKIVFrameProvider() = default;
    virtual int GetFrameCount() const = 0;
    virtual QString GetFrameCaption(int index) const = 0;
    virtual QString GetFrameTitle() const = 0;
    virtual QWidget* CreateFrame(QWidget* parent, int index) = 0;
};

// A property page or wizard step.  Apply stores the page's edits into its
// object and raises (with a message the user can read) on invalid input,
// having read and checked every field before it stores the first.  Check
// raises what Apply would refuse and stores nothing: the property dialog
// checks every page before it applies any, so that OK refused on one page
// leaves the objects of all pages as they were.
class IFrame
{
public:
    virtual ~IFrame() = default;
    virtual void Check() {}
    virtual void Apply() = 0;
};

// The tree side of nodes: the main window, or a node that forwards every
// method to its own node owner (TNodeOwnerForwarding).
class IVisibleNodeOwner
{
public:
    virtual ~IVisibleNodeOwner() = default;

    virtual TExtentMapper* GetExtentMapper() = 0;
    // Rect's top-left receives the offset that turns a position in
    // Control's parent (its geometry) into a position in the MDI workspace.
    virtual void GetWorkspaceOrigin(QWidget* control, QRect& rect) = 0;
    virtual IActionManager* GetActionManager() = 0;
    virtual const TImageList* GetImageList() = 0;
    // The caption or image of the node changed.
    virtual void NodeChanged(IVisibleNodeComponent* node) = 0;
    // Removes the node's entries (only those under Parent's entries when
    // Parent is given).
    virtual void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) = 0;
    // Adds an entry under every entry of Parent (at the top without one);
    // Select selects it and opens its property dialog.
    virtual void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent,
                           bool select) = 0;
    // The MDI workspace that holds the nodes' windows; nullptr when there is
    // none (no window then opens).
    virtual ANodeWindowHost* GetWindowHost() = 0;
};

// An IVisibleNodeOwner that forwards every method to another one (what an
// analysis is for the nodes it owns).  Without a target, nothing happens.
class TNodeOwnerForwarding : public IVisibleNodeOwner
{
public:
    TExtentMapper* GetExtentMapper() override;
    void GetWorkspaceOrigin(QWidget* control, QRect& rect) override;
    IActionManager* GetActionManager() override;
    const TImageList* GetImageList() override;
    void NodeChanged(IVisibleNodeComponent* node) override;
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) override;
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select) override;
    ANodeWindowHost* GetWindowHost() override;

protected:
    virtual IVisibleNodeOwner* ForwardTarget() const = 0;
};

// The arguments of a node's creation: its owner, the XML element to read
// (Node; nullptr makes a new node), its caption, icon and element name, and
// whether it shows in the project tree.
// Every member has a default, so designated initializers may leave any out:
//   {.Owner = this, .Node = &element, .ImageIndex = 32, .XmlTag = "Query"}
struct TNodeParams
{
    QObject* Owner = nullptr;
    const XmlElement* Node = nullptr;
    QString Caption{};
    int ImageIndex = -1;
    QString IconResName{};
    QString XmlTag{};
    bool CreationFlag = false;
    bool AddToTree = true;
    bool SelectNew = false;
    int HelpContext = 0;
};

// A property page of a node: the caption of its tab and the key under which
// a ui library registers its widget.
struct TNodePage
{
    QString Caption;
    PageKey Key;
};

class AVisibleNodeComponentImpl : public TActionTargetBase,
                                  public IDataExchange,
                                  public IKIVFrameProvider,
                                  public IVisibleNodeComponent
{
    Q_OBJECT
public:
    AVisibleNodeComponentImpl();
    ~AVisibleNodeComponentImpl() override;

    // Runs the creation steps on a node made by its plain constructor (what
    // CreateNode does).  On failure the node is torn down and deleted, and
    // the exception passes on.
    static void Construct(AVisibleNodeComponentImpl* node, const TNodeParams& params);

    // Tears the node down and deletes it now.
    void Free();
    // Tears the node down now and deletes it on the next event-loop turn.
    void FreeDeferred();
    // True from the start of the teardown.
    bool IsTornDown() const { return m_tornDown; }

    // --- Virtual operations ---------------------------------------------
    // Commands: Properties, View, Delete, Copy, Paste, Cut and Help Topics
    // (CommandId); other commands travel to Child(0...).
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // Works on what the subclass already put in: View, Paste, Copy, Cut,
    // Delete to the front as the node allows them, Properties at the end.
    void GetActionIds(QList<int>& ids) override;
    int ChildCount() override { return 0; }
    TActionTarget* Child(int) override { return nullptr; }
    // The View command: brings the window to the front, or opens one when
    // there is an MDI workspace.  Action may be nullptr.
    virtual void DoView(MxDataAction* action);
    // A new MDI window for the node now, placed from the "Window" element
    // when one is given.  Nothing without a view or a workspace, or while
    // the view's window is open.
    virtual void CreateWindow(const XmlElement* windowElement);
    virtual QString GetDetail() const { return QString(); }
    // Tells the tree and renames the open window.
    virtual void CaptionChanged();
    // "Cms" (comments), "Caption", "Id", "View", "Window".
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    // The node's pages in tab order: "General" (TfrmName) in the base, then
    // those each class from the base down lists (AddPages).  An index outside
    // them has no caption and no page.
    int GetFrameCount() const override { return static_cast<int>(m_pages.size()); }
    QString GetFrameCaption(int index) const override;
    // The key under which page Index is registered (General outside them).
    PageKey GetFrameKey(int index) const { return m_pages.value(index, {QString(), PageKey::General}).Key; }
    QString GetFrameTitle() const override { return GetCaption(); }
    QWidget* CreateFrame(QWidget* parent, int index) override;
    QString GetCaption() const override { return m_caption; }
    QString GetDisplayCaption() const override;
    int GetImageIndex() const override { return m_imageIndex; }
    int GetLinkImageIndex() const override { return GetImageIndex(); }
    QString GetIconResName() const override { return m_iconResName; }
    QString GetXmlTag() const override { return m_xmlTag; }
    bool GetCreationFlag() const override { return m_creationFlag; }
    TView* GetView() const override { return m_view; }
    bool HasWindow() const override { return FindWindow() != nullptr; }
    bool IsActiveWindow() const override { return m_activeWindow; }
    // The owner when it is a node owner, else the owner node's node owner.
    IVisibleNodeOwner* GetNodeOwner() const override;
    int GetHelpContext() const override { return m_helpContext; }
    IVisibleNodeComponent* GetTreeParent() const override { return nullptr; }
    // False for an empty text; under a collection, unique among the
    // siblings without regard to case (the node's own caption included).
    bool IsCaptionValid(const QString& text) const override;
    void SetId(int id) override { m_id = id; }
    void SetCaption(const QString& text) override;
    void SetActiveWindow(bool active) override { m_activeWindow = active; }
    virtual void BeforeDelete() {}
    virtual bool CanDelete() const;
    virtual bool CanCopy() const { return false; }
    virtual bool CanPaste() const { return false; }
    // A view exists and its window is not the active MDI child.
    virtual bool CanView() const { return m_view && !m_activeWindow; }
    // The owning collection copies this node.
    virtual void CopyToClipboard();
    // Collections paste a child; nothing in the base.
    virtual void PasteFromClipboard() {}
    // Runs the node's own Execute of that command (Handled and ToChildren
    // false), found through the node owner's action manager.
    void ExecuteCommand(int id) override;
    // The node's view (owned by the node); none in the base.
    virtual TView* CreateView() { return nullptr; }
    // The collections in which the node's id must be unique: the owning
    // collection in the base.
    virtual int GetIdScopeCount() const;
    virtual AMxDynamicCollection* GetIdScope(int index) const;
    // After the property dialog closed with OK, or after any of its pages
    // applied.
    virtual void PropertiesChanged() {}
    // Before the property dialog reads the node: what the node shows and
    // was left to be worked out when read (a chart's series after a run)
    // is worked out now.  The base asks the node it belongs to.
    virtual void BeforeProperties();
    virtual void ShowView() { DoView(nullptr); }
    // Creation hook: runs right after the node got its owner, before
    // anything else of the creation.
    virtual void Initialize(const XmlElement* node) { Q_UNUSED(node); }
    bool CaptionMustBeUnique() const override { return false; }

    // --- Non-virtual ----------------------------------------------------
    // The smallest n >= Start that no other child of any id scope has.
    int FirstFreeId(int start) const;
    int GetId() const override { return m_id; }
    KIVStringList& GetComments() override { return m_comments; }
    const KIVStringList& Comments() const { return m_comments; }
    // True opens the window when there is none; false closes it.
    void ShowWindow(bool show) override;
    // The open window that shows the node's view; nullptr when none.
    INodeWindow* FindWindow() const;
    // The owning collection, when the owner is one.
    AMxDynamicCollection* OwnerCollection() const;
    // The node owner's MDI workspace, or nullptr.
    ANodeWindowHost* WindowHost() const;

protected:
    // Lists a class's own pages after those its base classes listed; a node
    // class calls it once, in its constructor.
    void AddPages(std::initializer_list<TNodePage> pages) { m_pages.append(QList<TNodePage>(pages)); }
    // Lists the node's pages in place of all its base classes listed, the
    // "General" page included.
    void SetPages(std::initializer_list<TNodePage> pages) { m_pages = pages; }
    // The creation, in this order: help context; owner; Initialize; for a
    // new node the first free id and the caption; images, icon, tag; into
    // the tree (a new node under a collection with SelectNew is selected and
    // its Properties run at once, before its view exists); CreateView; Open
    // of the element; the id made free among the siblings.
    virtual void Create(const TNodeParams& params);
    // The destruction steps on the complete object: child nodes last to
    // first, window closed, view detached and freed, out of the collection,
    // out of the tree, listeners told.  Overrides do their own part first
    // and then call the base.  Also runs on a node whose Create stopped
    // half way.
    virtual void Teardown();
    // Frees a child node the way this node is being freed (deferred or not).
    void FreeChildNode(AVisibleNodeComponentImpl* child);
    bool FreeingDeferred() const { return m_freeDeferred; }

private:
    void FreeNode(bool deferred);
    void FreeChildNodes();
    void ReleaseView();
    void ExecuteDelete();
    void ExecuteProperties();

    int m_id = 0;
    TView* m_view = nullptr;
    QString m_caption;
    bool m_activeWindow = false;
    KIVStringList m_comments;
    int m_imageIndex = -1;
    QString m_iconResName;
    QString m_xmlTag;
    bool m_creationFlag = false;
    int m_helpContext = 0;
    bool m_tornDown = false;
    bool m_freeDeferred = false;
    QList<TNodePage> m_pages{{QStringLiteral("General"), PageKey::General}};
};

// Makes a node with its plain constructor and runs its creation; a child of
// a collection is then added to the collection.  Raises what the creation
// raised (the node is gone then).
template <class T, class... Args>
T* CreateNode(const TNodeParams& params, Args&&... args)
{
    static_assert(std::is_base_of_v<AVisibleNodeComponentImpl, T>,
                  "CreateNode makes visible nodes");
    T* node = new T(std::forward<Args>(args)...);
    AVisibleNodeComponentImpl::Construct(node, params);
    return node;
}

// Frees a node (nothing for nullptr); for owners that hold nodes.
void FreeNode(AVisibleNodeComponentImpl* node);
