#pragma once

#include <QPointer>

#include "analyses/ReportSource.h"
#include "core/files/Xml.h"
#include "core/nodes/View.h"

#include <QSplitter>

#include "core/ui/KIVMemo.h"
#include "core/ui/KIVTreeView.h"

#include "core/ui/LayoutGrid.h"

class MxCatchAnalysis;

// The "Table" view of an analysis, the first page of its paged view: on the
// left a tree of the analysis' axes with their variables, on the right the
// summary lines above the report table.  The table's blocks come whole from
// BuildReportGrid; the grid only draws them.  The tree width and the memo
// height outlive the window and are kept as "vpw" and "sh".
class MxReportWindow : public TView, public IMxReportView, public IDataExchange
{
    Q_OBJECT
public:
    static constexpr int kTreeWidth = 125;
    static constexpr int kMemoHeight = 100;

    explicit MxReportWindow(MxCatchAnalysis& analysis);
    ~MxReportWindow() override;

    QString GetCaption() const override { return QStringLiteral("Table"); }
    bool CanPrint() override { return false; }
    void SetWindow(QWidget* window) override;
    void SetFont(const QFont& font) override;
    void Refresh() override;
    void SetFocus() override;
    // The selected tree node first while the tree has the focus.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;

    // IMxReportView
    void BuildTable() override;
    void ClearGrid() override;
    void NodeChanged(IVisibleNodeComponent* node) override;
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) override;
    // An axis or a report variable comes in expanded.
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) override;

    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    int TreeWidth() const;
    int MemoHeight() const;
    // The controls while the window is open; nullptr otherwise.
    KIVTreeView* Tree() const { return m_tree; }
    KIVMemo* Memo() const { return m_memo; }
    KIVLayoutStringGrid* Grid() const;

    // The grid zoomed: the memo's font follows it.
    void GridZoomed();

private:
    void FillTree();
    void FitMemoFont();
    // The memo's tab stop behind the widest label of its summary lines.
    void FitMemoTabs();
    MxCatchAnalysis* Analysis() const;

    int m_treeWidth = kTreeWidth;
    int m_memoHeight = kMemoHeight;
    QPointer<QSplitter> m_splitter;
    QPointer<KIVTreeView> m_tree;
    QPointer<KIVMemo> m_memo;
    QPointer<KIVLayoutStringGrid> m_grid;
};

// The analyses' views: a paged view with the report window on its first
// page, the picture of an analysis chart and the option page of the
// FiSAT export.  The program installs them with its pages.
void InstallAnalysisViews();
