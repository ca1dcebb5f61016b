#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>

#include "charts/base/ChartInterfaces.h"
#include "charts/base/Diagram.h"
#include "charts/base/IGraphLayout.h"
#include "core/files/Xml.h"
#include "core/nodes/VisibleNode.h"

class MxGraphLayout;

// Where a subtitle stands beside the member area.
namespace SubtitlePos {
enum : int { Up = 0, Down = 1, Left = 2, Right = 3 };
}

// A diagram of the project tree: an ordered list of member charts and
// diagrams, kept as node ids and resolved in the id scopes each time, drawn
// in a grid under a title and two subtitles with a free legend text.  The
// analyses and the selectivity program derive their diagrams from it and
// answer the default texts.
//
//   auto* diagram = MxDiagram::Create(collection, nullptr);          // new, temporary
//   diagram->AddLink(chart, true);
//   auto* read = MxDiagram::Create(collection, &element);            // from a file, kept
class MxDiagram : public AVisibleNodeComponentImpl,
                  public IDiagram,
                  public IDiagramTarget,
                  public IMxChartSelection,
                  public IGraphLayoutOwner
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 9000;
    static constexpr int kKeptImage = 56;
    static constexpr int kTemporaryImage = 57;
    static constexpr int kKeptLinkImage = 58;
    static constexpr int kTemporaryLinkImage = 59;

    // A new diagram (Node none) or one read from Node.  A diagram read from
    // a file or a paste drops, once it has joined its collection, every link
    // that would close a cycle.
    template <class T = MxDiagram, class... Args>
    static T* Create(QObject* owner, const XmlElement* node, const QString& caption = QString(),
                     bool persistent = false, const QString& xmlTag = QString(), Args&&... args)
    {
        T* diagram = CreateNode<T>({.Owner = owner,
                                    .Node = node,
                                    .Caption = node ? caption : NewDiagramCaption(owner, caption),
                                    .XmlTag = xmlTag.isEmpty() ? QStringLiteral("Diagram") : xmlTag,
                                    .CreationFlag = true,
                                    .AddToTree = true,
                                    .HelpContext = kHelpContext},
                                   node == nullptr, persistent, std::forward<Args>(args)...);
        if (node)
            diagram->DropCyclicLinks();
        return diagram;
    }

    MxDiagram(bool isNew, bool persistent);
    ~MxDiagram() override;

    static QString NewDiagramCaption(QObject* owner, const QString& caption);
    // The view a diagram shows in its window (the ui library installs the
    // chart and diagram view); without one a diagram has no view.
    using ViewFactory = std::function<TView*(MxDiagram&)>;
    static void SetViewFactory(ViewFactory factory);
    // The default column count of N members: the square root rounded up for
    // up to 2 members, else rounded to the nearest (halves to even).  The
    // drawing and the property page use it both.
    static int DefaultColumns(int members);

    // --- defaults the subclasses answer ------------------------------------
    virtual QString GetDefaultTitle() const { return m_defaultTitle; }
    virtual QString GetDefaultSubtitle1() const { return m_defaultSubtitle1; }
    virtual QString GetDefaultSubtitle2() const { return m_defaultSubtitle2; }
    virtual QStringList GetDefaultLegendLines() const { return m_defaultLegendLines; }
    // The layout the diagram's layout inherits from; none for a plain one.
    virtual IGraphLayout* GetParentLayout() const { return nullptr; }
    virtual int GetAreaElement() const { return kGeDiagramArea; }
    // Empty hook after the links changed.
    virtual void LinksChanged() {}
    // The title names a species by its Latin name, which is written in
    // italics; a plain diagram names none.
    virtual bool IsLatinSpeciesTitle() { return false; }
    // The legend is a block read from top to bottom (a result block), not
    // a list that may continue in further columns.
    virtual bool KeepsLegendInOneColumn() const { return false; }

    // --- texts: a used default is copied into the stored text ----------------
    QString GetTitle();
    QString GetSubtitle1();
    QString GetSubtitle2();
    QStringList GetLegendLines();
    void SetTitle(const QString& text) { m_title = text; }
    void SetSubtitle1(const QString& text) { m_subtitle1 = text; }
    void SetSubtitle2(const QString& text) { m_subtitle2 = text; }
    void SetLegendLines(const QStringList& lines) { m_legendLines = lines; }
    // A non-empty default switches its UseDefault flag on, never off.
    void SetDefaultTitle(const QString& text);
    void SetDefaultSubtitle1(const QString& text);
    void SetDefaultSubtitle2(const QString& text);
    void SetDefaultLegendLines(const QStringList& lines) { m_defaultLegendLines = lines; }

    bool GetShowTitle() const { return m_showTitle; }
    bool GetShowSubtitle1() const { return m_showSubtitle1; }
    bool GetShowSubtitle2() const { return m_showSubtitle2; }
    bool GetShowLegend() const override { return m_showLegend; }
    bool GetUseDefaultTitle() const { return m_useDefaultTitle; }
    bool GetUseDefaultSubtitle1() const { return m_useDefaultSubtitle1; }
    bool GetUseDefaultSubtitle2() const { return m_useDefaultSubtitle2; }
    bool GetUseDefaultLegend() const { return m_useDefaultLegend; }
    int GetSubtitle1Pos() const { return m_subtitle1Pos; }
    int GetSubtitle2Pos() const { return m_subtitle2Pos; }
    double GetLeftMargin() const override { return m_margins[0]; }
    double GetTopMargin() const override { return m_margins[1]; }
    double GetRightMargin() const override { return m_margins[2]; }
    double GetBottomMargin() const override { return m_margins[3]; }
    QPointF GetLegendPos() const override { return m_legendPos; }
    bool GetUseDefaultColumns() const { return m_useDefaultColumns; }
    int GetColumns() const { return m_columns; }

    void SetShowTitle(bool v) { m_showTitle = v; }
    void SetShowSubtitle1(bool v) { m_showSubtitle1 = v; }
    void SetShowSubtitle2(bool v) { m_showSubtitle2 = v; }
    void SetShowLegend(bool v) { m_showLegend = v; }
    void SetUseDefaultTitle(bool v) { m_useDefaultTitle = v; }
    void SetUseDefaultSubtitle1(bool v) { m_useDefaultSubtitle1 = v; }
    void SetUseDefaultSubtitle2(bool v) { m_useDefaultSubtitle2 = v; }
    void SetUseDefaultLegend(bool v) { m_useDefaultLegend = v; }
    void SetSubtitle1Pos(int v) { m_subtitle1Pos = v; }
    void SetSubtitle2Pos(int v) { m_subtitle2Pos = v; }
    void SetLeftMargin(double v) override { m_margins[0] = v; }
    void SetTopMargin(double v) override { m_margins[1] = v; }
    void SetRightMargin(double v) override { m_margins[2] = v; }
    void SetBottomMargin(double v) override { m_margins[3] = v; }
    void SetLegendPos(const QPointF& pos) override { m_legendPos = pos; }
    void SetUseDefaultColumns(bool v) { m_useDefaultColumns = v; }
    void SetColumns(int v) { m_columns = v; }

    // --- links ---------------------------------------------------------------
    int GetLinkCount() const override { return static_cast<int>(m_links.size()); }
    int GetLinkId(int index) const { return m_links.at(index); }
    // The member of link Index: the id looked up in every id scope in order,
    // the first match of a scope, a later scope's match replacing an
    // earlier one; none when the id resolves to nothing.
    IDiagramTarget* GetLink(int index) const override;
    // The resolved members in link order with their link indexes: every
    // walk over the members goes through it, so unresolved links are
    // skipped alike everywhere.
    QList<std::pair<int, IDiagramTarget*>> ResolvedMembers() const;
    // Appends Target's id unless it is linked already, is this diagram or a
    // diagram that contains this one.  Unless Silent, the tree shows the
    // member and the diagram redraws.
    void AddLink(IDiagramTarget* target, bool silent);
    void RemoveLink(IDiagramTarget* target, bool silent) override;
    void RemoveUnresolvedLinks();
    void DeleteLink(int index);
    // Target is a member or a member of a member diagram (depth first).
    bool HasLinkTo(const IDiagramTarget* target) const;
    // Diagram has this diagram among its members, directly or nested.
    bool LinksTo(const MxDiagram* diagram) const;
    // Drops every link to this diagram itself or to a diagram that contains
    // it (a pasted or renumbered diagram may close a cycle).
    void DropCyclicLinks();
    // The tree shows Member under Parent, a member diagram with its own
    // members, recursively.
    void NotifyLinkAdded(IDiagramTarget* member, IVisibleNodeComponent* parent);
    // Asks once whether a temporary diagram is kept.
    void Refresh();

    // --- IDiagramTarget ------------------------------------------------------
    bool GetPersistent() const override { return m_persistent; }
    // Keeping a diagram keeps all its resolved members, recursively.
    void SetPersistent(bool value) override;
    IDiagramParent* GetDiagramParent() const override;

    // --- IMxChartSelection ---------------------------------------------------
    QString GetOptionCaption(int option) const override { return ChartOptionCaption(option); }
    MxChartOptionSet GetAvailableOptions() const override;
    void SetOption(int option, bool value) override;
    bool GetOption(int option) const override;
    IGraphLayout* GetLayout() const override;

    // --- IGraphLayoutOwner: the members' layouts ---------------------------------
    int GetLayoutSubObjectCount() const override { return GetLinkCount(); }
    IGraphLayout* GetLayoutSubObject(int index) const override;

    // The plot that draws the diagram once (MxDiagramPlot).
    std::unique_ptr<MxDiagramTargetPlot> CreatePlot(QObject* owner) override;

    // --- node ------------------------------------------------------------------
    int GetImageIndex() const override { return m_persistent ? kKeptImage : kTemporaryImage; }
    int GetLinkImageIndex() const override { return m_persistent ? kKeptLinkImage : kTemporaryLinkImage; }
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void PropertiesChanged() override;
    TView* CreateView() override;
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

protected:
    void Create(const TNodeParams& params) override;
    void Initialize(const XmlElement* node) override;
    void Teardown() override;

private:
    using Path = QSet<const MxDiagram*>;
    IDiagramTarget* Resolve(int id) const;
    bool HasLinkTo(const IDiagramTarget* target, Path& path) const;
    bool Contains(const MxDiagram* diagram, Path& path) const;
    void NotifyLinkAdded(IDiagramTarget* member, IVisibleNodeComponent* parent, Path& path);
    void SetPersistent(bool value, Path& path);
    // The candidate may become a member: not this diagram, not linked yet,
    // and no diagram that contains this one.
    bool CanLink(IDiagramTarget* target) const;

    QList<int> m_links;
    std::unique_ptr<MxGraphLayout> m_layout;
    bool m_isNew;
    bool m_persistent;
    bool m_askedToKeep = false;
    QString m_title;
    QString m_subtitle1;
    QString m_subtitle2;
    QString m_defaultTitle;
    QString m_defaultSubtitle1;
    QString m_defaultSubtitle2;
    KIVStringList m_legendLines;
    QStringList m_defaultLegendLines;
    bool m_showTitle = true;
    bool m_showSubtitle1 = false;
    bool m_showSubtitle2 = false;
    bool m_showLegend = false;
    bool m_useDefaultTitle = false;
    bool m_useDefaultSubtitle1 = false;
    bool m_useDefaultSubtitle2 = false;
    bool m_useDefaultLegend = false;
    int m_subtitle1Pos = SubtitlePos::Up;
    int m_subtitle2Pos = SubtitlePos::Up;
    double m_margins[4] = {0.03, 0.03, 0.03, 0.05};
    QPointF m_legendPos{0.05, 0.95};
    bool m_useDefaultColumns = true;
    int m_columns = 1;
};
