#include "analyses/ui/ReportWindow.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QLayout>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "analyses/Analysis.h"
#include "analyses/AnalysisChart.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "analyses/ui/FisatFrame.h"
#include "charts/table/GroupTable.h"
#include "analyses/ChartCollections.h"
#include "charts/ui/DiagramTargetView.h"
#include "charts/ui/PagedView.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/numerics/Round.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/KIVTreeView.h"
#include "core/ui/LayoutGrid.h"

namespace {

constexpr int kSplitterHandle = 7;

const QString kTreeWidthAttr = QStringLiteral("vpw");
const QString kMemoHeightAttr = QStringLiteral("sh");

// A summary line as the memo shows it: the label, one tab, then the
// separator and the value.  The lines count their tabs for a font whose
// characters are equally wide; with one tab each and the tab stop behind
// the widest label, the separators line up in any font.  A label too long
// for a tab has its ": " right behind it; lines without a label (rules,
// headings) stay as they are.
QString AlignedSummaryLine(const QString& line)
{
    qsizetype end = line.indexOf(QLatin1Char('\t'));
    qsizetype rest = end;
    if (end >= 0) {
        while (rest < line.size() && line.at(rest) == QLatin1Char('\t'))
            ++rest;
    } else {
        end = rest = line.indexOf(QStringLiteral(": "));
    }
    if (end <= 0)
        return line;
    return line.left(end) + QLatin1Char('\t') + line.mid(rest);
}

}  // namespace

// The report grid: its Ctrl+wheel zoom also zooms the summary lines.
class TReportGrid : public KIVLayoutStringGrid
{
public:
    TReportGrid(QWidget* parent, MxReportWindow& window, IActionManager* manager)
        : KIVLayoutStringGrid(parent, &window, manager), m_window(window)
    {
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const double before = Zoom();
        KIVLayoutStringGrid::wheelEvent(event);
        if (Zoom() != before)
            m_window.GridZoomed();
    }

private:
    MxReportWindow& m_window;
};

namespace {

// A chart or diagram of the analysis under ParentItem; a diagram with its
// linked charts and diagrams under it in link order, nested diagrams
// further in (a diagram already on the way down is not entered again).
void AddReportTreeMember(KIVTreeView& tree, IVisibleNodeComponent* member, QTreeWidgetItem* parentItem,
                         QSet<const MxDiagram*>& path)
{
    const qsizetype before = tree.ItemsOf(member).size();
    tree.AddNodeItem(member, parentItem, false, false);
    const QList<QTreeWidgetItem*> items = tree.ItemsOf(member);
    auto* diagram = dynamic_cast<MxDiagram*>(member);
    if (items.size() == before || !diagram || path.contains(diagram))
        return;
    path.insert(diagram);
    for (const auto& [index, linked] : diagram->ResolvedMembers())
        if (auto* node = dynamic_cast<IVisibleNodeComponent*>(linked))
            AddReportTreeMember(tree, node, items.last(), path);
    path.remove(diagram);
}

}  // namespace

MxReportWindow::MxReportWindow(MxCatchAnalysis& analysis) : TView(&analysis)
{
    connect(&analysis, &MxCatchAnalysis::variableRemoving, this,
            [this](IMxReportVariable* variable) {
                ClearGrid();
                if (m_tree)
                    m_tree->NodeRemoved(dynamic_cast<IVisibleNodeComponent*>(variable), nullptr);
            });
}

MxReportWindow::~MxReportWindow()
{
    delete m_splitter;
}

MxCatchAnalysis* MxReportWindow::Analysis() const
{
    return dynamic_cast<MxCatchAnalysis*>(OwnerTarget());
}

KIVLayoutStringGrid* MxReportWindow::Grid() const
{
    return m_grid;
}

int MxReportWindow::TreeWidth() const
{
    // A tree not shown (its tab never opened) has no width of its own: the
    // kept one holds.
    return m_tree && m_tree->isVisible() ? m_tree->width() : m_treeWidth;
}

int MxReportWindow::MemoHeight() const
{
    return m_memo && m_memo->isVisible() ? m_memo->height() : m_memoHeight;
}

void MxReportWindow::SetWindow(QWidget* window)
{
    if (!window) {
        if (m_splitter) {
            m_treeWidth = TreeWidth();
            m_memoHeight = MemoHeight();
            ClearGrid();
            // The window goes: the controls go with it, after the event
            // that closes it.
            m_splitter->hide();
            m_splitter->setParent(nullptr);
            m_splitter->deleteLater();
        }
        TView::SetWindow(nullptr);
        return;
    }
    TView::SetWindow(window);
    MxCatchAnalysis* analysis = Analysis();
    if (!analysis || m_splitter)
        return;
    IVisibleNodeOwner* owner = analysis->GetNodeOwner();
    auto* splitter = new QSplitter(Qt::Horizontal, window);
    m_splitter = splitter;
    splitter->setObjectName(QStringLiteral("splTree"));
    splitter->setHandleWidth(kSplitterHandle);
    splitter->setChildrenCollapsible(false);
    m_tree = new KIVTreeView(splitter, owner ? owner->GetImageList() : nullptr, owner);
    m_tree->setObjectName(QStringLiteral("tvAnalysis"));
    auto* right = new QSplitter(Qt::Vertical, splitter);
    right->setObjectName(QStringLiteral("splMemo"));
    right->setHandleWidth(kSplitterHandle);
    right->setChildrenCollapsible(false);
    m_memo = new KIVMemo(right);
    m_memo->setObjectName(QStringLiteral("mmSummary"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setPlainText(QStringLiteral("...NB: Run analysis by the run command (F5)!"));
    m_grid = new TReportGrid(right, *this, owner ? owner->GetActionManager() : nullptr);
    m_grid->setObjectName(QStringLiteral("sgReport"));
    right->addWidget(m_memo);
    right->addWidget(m_grid);
    // The memo keeps its height; the grid takes what the window gains.
    right->setStretchFactor(0, 0);
    right->setStretchFactor(1, 1);
    right->setSizes({m_memoHeight, std::max(1, window->height() - m_memoHeight)});
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({m_treeWidth, std::max(1, window->width() - m_treeWidth)});
    // The sizes the user drags to are kept, to be saved with the project.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_treeWidth = TreeWidth(); });
    connect(right, &QSplitter::splitterMoved, this, [this] { m_memoHeight = MemoHeight(); });
    if (window->layout())
        window->layout()->addWidget(splitter);
    FillTree();
    // Reopened after a run: the table of that run.
    if (analysis->GetGroupTable() && analysis->GetGroupTable()->HasData())
        BuildTable();
}

void MxReportWindow::FillTree()
{
    MxCatchAnalysis* analysis = Analysis();
    if (!m_tree || !analysis)
        return;
    m_tree->Clear();
    for (int i = 0; i < 3; ++i) {
        MxAxisInfo* axis = analysis->Axis(i);
        if (!axis)
            continue;
        m_tree->AddNodeItem(axis, nullptr, true, false);
        for (int v = 0; v < axis->GetVariableCount(); ++v)
            m_tree->NodeAdded(axis->Variable(v), axis, true, false);
    }
    for (MxDiagramTargetManager* collection :
         {static_cast<MxDiagramTargetManager*>(analysis->GetChartManager()),
          static_cast<MxDiagramTargetManager*>(analysis->GetDiagramManager())}) {
        if (!collection)
            continue;
        m_tree->AddNodeItem(collection, nullptr, false, false);
        QTreeWidgetItem* item = m_tree->ItemsOf(collection).value(0);
        for (int i = 0; item && i < collection->GetCount(); ++i) {
            QSet<const MxDiagram*> path;
            AddReportTreeMember(*m_tree, collection->GetItem(i), item, path);
        }
    }
}

void MxReportWindow::NodeChanged(IVisibleNodeComponent* node)
{
    if (m_tree)
        m_tree->NodeChanged(node);
}

void MxReportWindow::NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
{
    if (m_tree)
        m_tree->NodeRemoved(node, parent);
}

void MxReportWindow::NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
{
    if (!m_tree)
        return;
    QObject* object = dynamic_cast<QObject*>(node);
    const bool expand = qobject_cast<MxAxisInfo*>(object) || qobject_cast<MxReportVariable*>(object);
    m_tree->NodeAdded(node, parent, expand, false);
}

void MxReportWindow::BuildTable()
{
    MxCatchAnalysis* analysis = Analysis();
    if (!m_grid || !analysis)
        return;
    ClearGrid();
    if (analysis->GetGroupTable()) {
        TAnalysisReportSource source(*analysis);
        MxReportGrid grid = BuildReportGrid(source);
        m_grid->SetRowCount(grid.Geometry.RowCount);
        m_grid->SetColCount(grid.Geometry.ColCount);
        for (MxReportBlock& block : grid.Blocks)
            m_grid->AddLayout(std::make_unique<MxVariableListItemLayout>(std::move(block)));
    }
    if (AMxProjectProperties* properties = analysis->GetProjectProperties())
        SetFont(properties->GetGridFont());
    else
        m_grid->AutoSizeCells();
    QStringList shown;
    for (const QString& line : analysis->GetRangeTexts())
        shown << AlignedSummaryLine(line);
    m_memo->setPlainText(shown.join(QLatin1Char('\n')));
    FitMemoTabs();
}

void MxReportWindow::ClearGrid()
{
    if (!m_grid)
        return;
    m_grid->ClearLayouts();
    m_grid->SetRowCount(0);
    m_grid->SetColCount(0);
    m_grid->viewport()->update();
}

void MxReportWindow::SetFont(const QFont& font)
{
    if (!m_grid)
        return;
    m_grid->SetGridFont(KIVFont(font));
    FitMemoFont();
}

void MxReportWindow::GridZoomed()
{
    FitMemoFont();
}

void MxReportWindow::FitMemoFont()
{
    if (!m_grid || !m_memo)
        return;
    QFont font = m_grid->GridFont();
    const qint64 height = Round(FontPixelHeight(font) * m_grid->Zoom());
    font.setPixelSize(static_cast<int>(std::max<qint64>(1, height)));
    m_memo->setFont(font);
    FitMemoTabs();
}

void MxReportWindow::FitMemoTabs()
{
    if (!m_memo)
        return;
    // The one tab of each summary line stops two blanks behind the widest
    // label, in the memo's font.
    const QFontMetricsF metrics(m_memo->font());
    double widest = 0;
    for (const QString& line : m_memo->toPlainText().split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            widest = std::max(widest, metrics.horizontalAdvance(line.left(tab)));
    }
    m_memo->setTabStopDistance(widest > 0 ? widest + 2 * metrics.horizontalAdvance(QLatin1Char(' '))
                                          : metrics.averageCharWidth() * 8);
}

void MxReportWindow::Refresh()
{
    FillTree();
}

void MxReportWindow::SetFocus()
{
    if (m_grid)
        m_grid->setFocus();
}

void MxReportWindow::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (m_tree && m_tree->hasFocus())
        if (TActionTarget* target = m_tree->SelectedTarget())
            target->Execute(action, Handled, ToChildren);
    TView::Execute(action, Handled, ToChildren);
}

void MxReportWindow::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (m_tree && m_tree->hasFocus())
        if (TActionTarget* target = m_tree->SelectedTarget())
            target->Update(action, Handled, ToChildren);
    TView::Update(action, Handled, ToChildren);
}

void MxReportWindow::Open(const XmlElement& node)
{
    m_treeWidth = XmlReadInt32Def(node, kTreeWidthAttr, TreeWidth());
    m_memoHeight = XmlReadInt32Def(node, kMemoHeightAttr, MemoHeight());
}

void MxReportWindow::Save(XmlElement& node)
{
    node.setIntAttribute(kTreeWidthAttr, TreeWidth());
    node.setIntAttribute(kMemoHeightAttr, MemoHeight());
}

void InstallAnalysisViews()
{
    // The option page the FiSAT export of an analysis' page list opens.
    InstallFisatOptionPage();
    MxCatchAnalysis::SetViewFactory([](MxCatchAnalysis& analysis) -> TView* {
        auto* paged = new PagedView(&analysis);
        // A kind without charts of its own has no table either: its pages
        // are its own diagrams.
        if (analysis.GetChartsAllowed())
            paged->AddView(new MxReportWindow(analysis));
        return paged;
    });
    // A chart of an analysis is a picture on a page of the analysis window.
    MxAnalysisChart::SetViewFactory(
        [](MxAnalysisChart& chart) -> TView* { return new MxDiagramTargetView(&chart); });
}
