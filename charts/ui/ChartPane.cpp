/*
 * Shows a tree of diagrams, charts, axes and meta-series, the options of the selected node, and
 * bars with edits for margins, legend positions, axis length, object scale and zoom. A new
 * selection runs TreeChange, which reloads the bars and then the options; a bar moved by the user
 * writes to the node or the view. Two flags break the loops: m_updating marks bar changes made by
 * the code, and m_applying holds back rebuilds while an option is being set. The event filter
 * follows Shift, which switches a diagram's margin bars from left and bottom to right and top.
 */
#include "charts/ui/ChartPane.h"

#include <algorithm>
#include <functional>

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/base/Diagram.h"
#include "charts/base/DiagramTargetView.h"
#include "charts/series/MetaSeries.h"
#include "core/base/Guard.h"
#include "core/nodes/CommandIds.h"
#include "core/numerics/Round.h"
#include "core/text/StrUtils.h"
#include "core/ui/CheckListBox.h"
#include "core/ui/KIVTreeView.h"
#include "core/ui/WidgetHelpers.h"

namespace {

constexpr int kSplitterHandle = 7;
// Bars move in whole percent while nodes hold fractions, so 100 on a margin bar stands for 1.0.
constexpr int kPercentMax = 100;
// Object scale and zoom in percent: the bars end at a factor of 9.
constexpr int kScaleMax = 900;
constexpr int kScaleStep = 5;
// Axis 2 of a multiple-Y category chart: its length runs to 200 %.
constexpr int kEvenlySpacedMax = 200;

QScrollBar* Bar(QWidget* parent, const char* name, int maximum, int step, const char* hint = nullptr)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, maximum);
    bar->setSingleStep(step);
    // Paging moves a tenth of the range but never less than a single step: 90 for a range of 900,
    // 10 for a range of 100.
    bar->setPageStep(std::max(step, maximum / 10));
    if (hint)
        bar->setToolTip(QString::fromUtf8(hint));
    return bar;
}

QLineEdit* NumberEdit(QWidget* parent, const char* name, const char* hint = nullptr)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedWidth(44);
    if (hint)
        edit->setToolTip(QString::fromUtf8(hint));
    FilterFloatKey(edit);
    return edit;
}

// Gives null for a null node as well as for one that is no chart selection, so callers test the
// result alone.
IMxChartSelection* SelectionOf(IVisibleNodeComponent* node)
{
    return dynamic_cast<IMxChartSelection*>(node);
}

}  // namespace

TfrmChartPane::TfrmChartPane(QWidget* parent, IMxDiagramTargetView& view, IDiagramTarget* target)
    : QWidget(parent), m_view(view), m_target(target)
{
    setObjectName(QStringLiteral("frmChartPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    // The tree gets its images and owner by way of the target's node. A null target, or one that
    // is no node, leaves both null.
    auto* node = dynamic_cast<IVisibleNodeComponent*>(target);
    IVisibleNodeOwner* owner = node ? node->GetNodeOwner() : nullptr;
    m_upper = new QSplitter(Qt::Vertical, this);
    m_upper->setObjectName(QStringLiteral("splOptions"));
    m_upper->setHandleWidth(kSplitterHandle);
    // Dragging the handle can't shrink the tree or the option list to nothing.
    m_upper->setChildrenCollapsible(false);
    m_tree = new KIVTreeView(m_upper, owner ? owner->GetImageList() : nullptr, owner);
    m_tree->setObjectName(QStringLiteral("tvObjects"));
    // Four levels (diagram, chart, axis, series) in a narrow pane.
    m_tree->setIndentation(10);
    m_options = new KIVCheckListBox(m_upper);
    m_options->setObjectName(QStringLiteral("clbOptions"));
    // A caption longer than the pane is wide goes on in a second line: the
    // pane is as wide as its controls need, not as its longest option.
    m_options->setWordWrap(true);
    m_options->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_upper->addWidget(m_tree);
    m_upper->addWidget(m_options);
    layout->addWidget(m_upper, 1);

    auto* controls = new QGridLayout;
    controls->setContentsMargins(0, 4, 0, 0);
    controls->setVerticalSpacing(2);
    int row = 0;
    // A control takes two grid rows: caption and edit side by side, then the bar across both
    // columns. The row counter therefore moves on by two per call.
    auto addControl = [&](QWidget* caption, QLineEdit* edit, QScrollBar* bar) {
        controls->addWidget(caption, row, 0);
        controls->addWidget(edit, row++, 1, Qt::AlignRight);
        controls->addWidget(bar, row++, 0, 1, 2);
    };
    m_xLabel = new QLabel(this);
    m_xEdit = NumberEdit(this, "ebXMargin");
    m_xBar = Bar(this, "sbXMargin", kPercentMax, 1);
    addControl(m_xLabel, m_xEdit, m_xBar);
    m_yLabel = new QLabel(this);
    m_yEdit = NumberEdit(this, "ebYMargin");
    m_yBar = Bar(this, "sbYMargin", kPercentMax, 1);
    addControl(m_yLabel, m_yEdit, m_yBar);
    m_axisLabel = new QLabel(QStringLiteral("Axis length:"), this);
    m_axisEdit = NumberEdit(this, "ebAxisLength", "Resize axis");
    // The range is a first value; UpdateControls sets another maximum to suit the selected axis.
    m_axisBar = Bar(this, "sbAxisLength", kPercentMax, 1, "Resize axis");
    addControl(m_axisLabel, m_axisEdit, m_axisBar);
    const char* scaleHint = "Resize all object elements in diagram - default scale = 100";
    auto* scaleLabel = new QLabel(QStringLiteral("Obj. scale:"), this);
    scaleLabel->setToolTip(QString::fromUtf8(scaleHint));
    m_scaleEdit = NumberEdit(this, "ebObjectScale", scaleHint);
    m_scaleBar = Bar(this, "sbObjectScale", kScaleMax, kScaleStep, scaleHint);
    addControl(scaleLabel, m_scaleEdit, m_scaleBar);
    m_zoomCheck = new QCheckBox(QStringLiteral("&Zoom:"), this);
    m_zoomCheck->setObjectName(QStringLiteral("chkZoom"));
    m_zoomCheck->setToolTip(QStringLiteral("Check to zoom the diagram"));
    m_zoomEdit = NumberEdit(this, "ebZoom");
    m_zoomBar = Bar(this, "sbZoom", kScaleMax, kScaleStep);
    addControl(m_zoomCheck, m_zoomEdit, m_zoomBar);
    layout->addLayout(controls);

    // One above the other: side by side they do not fit the narrow pane.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    m_properties = new QPushButton(QStringLiteral("Properties..."), this);
    m_properties->setObjectName(QStringLiteral("btnProperties"));
    m_properties->setToolTip(QStringLiteral("Show properties of selected node"));
    m_hide = new QPushButton(QStringLiteral("Hide"), this);
    m_hide->setObjectName(QStringLiteral("btnHide"));
    m_hide->setToolTip(QStringLiteral("Hide the diagram control pane"));
    buttons->addWidget(m_properties);
    buttons->addWidget(m_hide);
    layout->addLayout(buttons);
    // UpdateControls returns before it sets captions when no node is selected, so the two labels
    // get their first texts here.
    ShowMarginCaptions();

    // Connected before RebuildTree runs below, so that selecting the first node already loads the
    // bars and options.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { Guarded([this] { TreeChange(true); }); });
    m_tree->installEventFilter(this);
    connect(m_options, &KIVCheckListBox::CheckToggled, this,
            [this](int optionRow) { Guarded([this, optionRow] { OptionClickCheck(optionRow); }); });
    // The current option decides whether the position bars stand for a legend or for margins, so a
    // click on an entry has to reload them.
    connect(m_options, &QListWidget::itemClicked, this, [this] { Guarded([this] { UpdateControls(); }); });
    connect(m_xBar, &QScrollBar::valueChanged, this, [this] { Guarded([this] { MarginBarChanged(true); }); });
    connect(m_yBar, &QScrollBar::valueChanged, this, [this] { Guarded([this] { MarginBarChanged(false); }); });
    connect(m_axisBar, &QScrollBar::valueChanged, this, [this] { Guarded([this] { AxisLengthChanged(); }); });
    connect(m_scaleBar, &QScrollBar::valueChanged, this, [this] { Guarded([this] { ObjectScaleChanged(); }); });
    connect(m_zoomBar, &QScrollBar::valueChanged, this, [this] { Guarded([this] { ZoomChanged(); }); });
    const std::pair<QLineEdit*, QScrollBar*> edits[] = {
        {m_xEdit, m_xBar}, {m_yEdit, m_yBar}, {m_axisEdit, m_axisBar}, {m_scaleEdit, m_scaleBar}, {m_zoomEdit, m_zoomBar}};
    for (const auto& [edit, bar] : edits) {
        // The init captures copy both pointers, since a C++17 lambda can't capture structured
        // bindings by name. Text takes effect on Return; leaving an edit applies nothing.
        connect(edit, &QLineEdit::returnPressed, this,
                [this, edit = edit, bar = bar] { Guarded([&] { EditEntered(edit, bar); }); });
    }
    // Key events go to the control that has the focus, so all four position controls are watched
    // for Shift.
    for (QWidget* control : {static_cast<QWidget*>(m_xEdit), static_cast<QWidget*>(m_yEdit),
                             static_cast<QWidget*>(m_xBar), static_cast<QWidget*>(m_yBar)})
        control->installEventFilter(this);
    connect(m_zoomCheck, &QCheckBox::toggled, this, [this](bool on) {
        Guarded([this, on] {
            m_view.SetFixedSize(on);
            UpdateZoomControls();
            m_view.Refresh();
        });
    });
    connect(m_properties, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            // The node is looked up at the time of the click; without a selection nothing happens.
            if (IVisibleNodeComponent* selected = SelectedNode())
                selected->ExecuteCommand(CommandId::Properties);
        });
    });
    connect(m_hide, &QPushButton::clicked, this, [this] { Guarded([this] { m_view.HideControlPane(); }); });

    RebuildTree();
    {
        // Without the blocker, loading the state would run the toggled handler, which writes the
        // value back and refreshes the view.
        const QSignalBlocker blocker(m_zoomCheck);
        m_zoomCheck->setChecked(m_view.GetFixedSize());
    }
    // TreeChange returns early while the view is rebuilding the pane, so the options and the zoom
    // controls are filled here in any case.
    FillOptionList();
    // SetBar keeps the bar's handler from acting, so the edit beside it has to be filled by hand.
    // An object scale of 1.5 shows as 150.
    SetBar(m_scaleBar, 100 * m_view.GetObjectScale());
    m_scaleEdit->setText(QString::number(m_scaleBar->value()));
}

// --- tree ---------------------------------------------------------------------------

IVisibleNodeComponent* TfrmChartPane::SelectedNode() const
{
    return m_tree->GetSelected();
}

void TfrmChartPane::RebuildTree()
{
    // OptionClickCheck may be walking over the selected items right now, and clearing the tree
    // would take them away. The request is dropped, not put off.
    if (m_applying)
        return;
    {
        // Signals are held back while the tree is cleared and filled, so TreeChange doesn't see a
        // half-built tree.
        const QSignalBlocker blocker(m_tree);
        m_tree->Clear();
        AddTargetToTree(m_target, nullptr, 0);
    }
    // Selecting the root emits the signal that leads to TreeChange(true). An empty tree has
    // nothing to select, so TreeChange is called directly to bring the controls and options up to
    // date.
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0))
        m_tree->setCurrentItem(first, 0, QItemSelectionModel::ClearAndSelect);
    else
        TreeChange(false);
}

int TfrmChartPane::AddTargetToTree(IDiagramTarget* target, QTreeWidgetItem* parent, int count)
{
    // The set of visited objects lives for one walk, so a later rebuild starts afresh.
    QSet<const void*> visited;
    return AddTarget(target, parent, count, visited);
}

// A node may stand in the tree at several places, so the item is found among all items of the node
// by its parent; a null parent means the top level. The result is null for a null node or when no
// such item exists, and callers then skip what would hang below it.
QTreeWidgetItem* TfrmChartPane::AddNode(IVisibleNodeComponent* node, QTreeWidgetItem* parent)
{
    if (!node)
        return nullptr;
    m_tree->AddNodeItem(node, parent, false, false);
    for (QTreeWidgetItem* item : m_tree->ItemsOf(node)) {
        if (item->parent() == parent)
            return item;
    }
    return nullptr;
}

int TfrmChartPane::AddTarget(IDiagramTarget* target, QTreeWidgetItem* parent, int count,
                             QSet<const void*>& visited)
{
    if (auto* chart = dynamic_cast<IChart*>(target)) {
        // A chart that stands for another shows that one, as the first
        // member only.
        if (IChart* plotObject = chart->GetPlotObject()) {
            if (count != 0)
                return count;
            chart = plotObject;
        }
        // Counted before the test for repeats: a chart linked twice counts as two members though
        // it is shown once.
        ++count;
        // A chart met before in this walk (linked twice) shows once.
        if (visited.contains(chart))
            return count;
        visited.insert(chart);
        QTreeWidgetItem* item = AddNode(dynamic_cast<IVisibleNodeComponent*>(chart), parent);
        if (!item)
            return count;
        item->setExpanded(true);
        for (int index : {ChartAxisIndex::X, ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
            if (index == ChartAxisIndex::SecondY && chart->IsSingleY())
                continue;
            AMxChartAxis* axis = chart->GetAxis(index);
            // A missing axis needs no test of its own: AddNode returns null for it and the loop
            // goes on.
            QTreeWidgetItem* axisItem = AddNode(axis, item);
            if (!axisItem)
                continue;
            for (AMxMetaSeries* series : axis->GetSeriesList())
                AddNode(series, axisItem);
        }
    } else if (auto* diagram = dynamic_cast<IDiagram*>(target)) {
        // A diagram that links itself, or one reached again, is walked once.
        if (visited.contains(diagram))
            return count;
        visited.insert(diagram);
        QTreeWidgetItem* item = AddNode(dynamic_cast<IVisibleNodeComponent*>(diagram), parent);
        if (!item)
            return count;
        item->setExpanded(true);
        // Members are counted from 0 again in each diagram. A nested diagram hands the count back
        // unchanged, so a chart linked after it can still be the first member.
        int members = 0;
        for (int i = 0; i < diagram->GetLinkCount(); ++i)
            members = AddTarget(diagram->GetLink(i), item, members, visited);
    }
    return count;
}

void TfrmChartPane::TreeChange(bool resizeList)
{
    if (m_view.IsRebuildingPane())
        return;
    // The controls come first: UpdateControls sets m_evenlySpaced, and FillOptionList takes the
    // caption of the coShowAxis entry from it.
    UpdateControls();
    FillOptionList();
    // Loss of focus passes false, so the splitter stays where the user dragged it.
    if (resizeList)
        FrameResize();
}

bool TfrmChartPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::FocusOut) {
        Guarded([this] { TreeChange(false); });
    } else if ((watched == m_xBar || watched == m_yBar) && event->type() == QEvent::MouseButtonPress) {
        // A bar dragged with Shift held moves the right or top margin.
        m_shift = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    } else if (watched != m_tree
               && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // The bars and edits of the positions share this branch; keys other than Shift are left
        // alone.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Shift) {
            // The event tells the state of Shift; the application's
            // modifiers follow synthetic events badly.
            m_shift = event->type() == QEvent::KeyPress;
            // Shift has a meaning for a diagram's margins alone; for other nodes the flag is just
            // stored. The bars are loaded through SetBar, so switching margins writes nothing to
            // the diagram.
            if (dynamic_cast<IDiagram*>(SelectedNode()))
                Guarded([this] { LoadMarginControls(m_shift); });
        }
    }
    // The filter only watches: events still reach the control they were meant for.
    return QWidget::eventFilter(watched, event);
}

// --- options ------------------------------------------------------------------------

int TfrmChartPane::CurrentOption() const
{
    // Entries carry their option code as user data because the row of an option depends on which
    // others are listed. No current entry gives -1, which matches no option.
    const QListWidgetItem* item = m_options->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TfrmChartPane::FillOptionList()
{
    if (m_applying)
        return;
    // Taken before the list is cleared, so the same option becomes current again if it is listed
    // for the new node too.
    const int remembered = CurrentOption();
    ClearCheckListBox(m_options);
    IVisibleNodeComponent* node = SelectedNode();
    IMxChartSelection* selection = SelectionOf(node);
    if (selection) {
        MxChartOptionSet options = selection->GetAvailableOptions();
        // The other selected nodes have a say only in which options are listed; captions and check
        // marks come from SelectedNode() alone.
        for (QTreeWidgetItem* item : m_tree->selectedItems()) {
            if (IMxChartSelection* other = SelectionOf(KIVTreeView::ItemNode(item)))
                options *= other->GetAvailableOptions();
        }
        for (int option = 0; option < ChartOptionCount; ++option) {
            if (!options.contains(static_cast<MxChartOption>(option)))
                continue;
            const QString caption = option == coShowAxis && m_evenlySpaced
                                        ? QStringLiteral("Evenly spaced intervals")
                                        : selection->GetOptionCaption(option);
            QListWidgetItem* item = m_options->AddCheckItem(caption, selection->GetOption(option), option);
            if (option == remembered) {
                // Putting back the current entry is no act of the user, so it is kept from sending
                // signals.
                const QSignalBlocker blocker(m_options);
                m_options->setCurrentItem(item);
            }
        }
    }
    // Done even when the node offers no options, so that refilling the list also brings the zoom
    // controls up to date.
    UpdateZoomControls();
}

void TfrmChartPane::OptionClickCheck(int row)
{
    // Entries without a selected node have nothing to act on, so they are removed.
    if (!SelectedNode()) {
        ClearCheckListBox(m_options);
        return;
    }
    QListWidgetItem* entry = m_options->item(row);
    if (!entry)
        return;
    // Code and check mark are read before any node changes, so the entry is not needed after that.
    const int option = entry->data(Qt::UserRole).toInt();
    const bool checked = entry->checkState() == Qt::Checked;
    {
        const QSignalBlocker blocker(m_options);
        m_options->setCurrentItem(entry);
    }
    // Setting an option may ask to rebuild the tree or the list: not while
    // the click is applied.
    m_applying = true;
    // Also lowers the flag when SetOption throws; if it stayed up, later calls of RebuildTree and
    // FillOptionList would be ignored.
    const auto restore = qScopeGuard([this] { m_applying = false; });
    // The new state goes to all selected chart nodes, whatever each of them had before, so they
    // agree afterwards.
    for (QTreeWidgetItem* item : m_tree->selectedItems()) {
        if (IMxChartSelection* selection = SelectionOf(KIVTreeView::ItemNode(item)))
            selection->SetOption(option, checked);
    }
    // Lowered before the refresh, so that a rebuild the refresh may ask for is carried out.
    m_applying = false;
    m_view.Refresh();
}

void TfrmChartPane::UpdateZoomControls()
{
    // Zoom can be edited only while the view has a fixed size, but its value is shown either way.
    const bool fixed = m_view.GetFixedSize();
    m_zoomBar->setEnabled(fixed);
    m_zoomEdit->setEnabled(fixed);
    SetBar(m_zoomBar, 100 * m_view.GetZoom());
    m_zoomEdit->setText(QString::number(m_zoomBar->value()));
}

// --- bars ---------------------------------------------------------------------------

void TfrmChartPane::SetBar(QScrollBar* bar, double position)
{
    // The former state is put back instead of false: UpdateControls calls this with the flag
    // already raised and needs it raised until it ends.
    const bool was = m_updating;
    m_updating = true;
    // The bar clamps to its own range, so a zoom of 12 shows as 900.
    bar->setValue(static_cast<int>(Round(position)));
    m_updating = was;
}

void TfrmChartPane::ShowMarginCaptions()
{
    m_xLabel->setText(QStringLiteral("X margin %"));
    m_yLabel->setText(QStringLiteral("Y margin %"));
    m_xLabel->setToolTip(QStringLiteral("Left margin in % of chart. Press Shift for Right margin"));
    m_yLabel->setToolTip(QStringLiteral("Bottom margin in % of chart. Press Shift for Top margin"));
    m_xBar->setToolTip(m_xLabel->toolTip());
    m_yBar->setToolTip(m_yLabel->toolTip());
}

void TfrmChartPane::ShowLegendCaptions()
{
    m_xLabel->setText(QStringLiteral("Left pos %"));
    m_yLabel->setText(QStringLiteral("Top pos %"));
    m_xLabel->setToolTip(QStringLiteral("Left position of legend in % of chart"));
    m_yLabel->setToolTip(QStringLiteral("Top position of legend in % of chart"));
    m_xBar->setToolTip(m_xLabel->toolTip());
    m_yBar->setToolTip(m_yLabel->toolTip());
}

void TfrmChartPane::ShowPosition(double x, double y)
{
    // Takes fractions: 0.25 puts a bar of 100 at 25. The texts are read back from the bars, so
    // they show the rounded and clamped position.
    SetBar(m_xBar, m_xBar->maximum() * x);
    SetBar(m_yBar, m_yBar->maximum() * y);
    m_xEdit->setText(QString::number(m_xBar->value()));
    m_yEdit->setText(QString::number(m_yBar->value()));
}

bool TfrmChartPane::ShiftHeld() const
{
    return m_shift;
}

void TfrmChartPane::LoadMarginControls(bool shift)
{
    auto* diagram = dynamic_cast<IDiagram*>(SelectedNode());
    if (!diagram)
        return;
    // The bars stand for the legend only while it is shown and its option is current, otherwise
    // for margins. MarginBarChanged must use the same condition, or a moved bar would write to
    // something other than what it shows.
    if (diagram->GetShowLegend() && CurrentOption() == coShowDiagramLegend) {
        ShowLegendCaptions();
        ShowPosition(diagram->GetLegendPos().x(), diagram->GetLegendPos().y());
    } else {
        ShowMarginCaptions();
        if (shift)
            ShowPosition(diagram->GetRightMargin(), diagram->GetTopMargin());
        else
            ShowPosition(diagram->GetLeftMargin(), diagram->GetBottomMargin());
    }
}

void TfrmChartPane::UpdateControls()
{
    // Raised for the whole method, since setMaximum can move a bar as well as SetBar can; the
    // handlers would then write the displayed values back into the node.
    m_updating = true;
    const auto done = qScopeGuard([this] { m_updating = false; });
    IVisibleNodeComponent* node = SelectedNode();
    m_properties->setEnabled(node != nullptr);
    // Reset ahead of the early return, so the special caption can't linger from an axis selected
    // before.
    m_evenlySpaced = false;
    if (!node)
        return;

    ShowMarginCaptions();
    m_xEdit->clear();
    m_yEdit->clear();
    bool positions = false;
    bool axisLength = false;
    const int option = CurrentOption();

    if (dynamic_cast<IDiagram*>(node)) {
        LoadMarginControls(ShiftHeld());
        positions = true;
    } else if (auto* chart = dynamic_cast<IChart*>(node)) {
        ShowLegendCaptions();
        // Two options lead to the same legend. Its position is displayed in either case but can be
        // changed only while the legend is shown and not at its default place.
        if (option == coShowSeriesLegend || option == coDefaultSeriesLegendPosition) {
            ShowPosition(chart->GetSeriesLegendPos().x(), chart->GetSeriesLegendPos().y());
            positions = chart->GetShowSeriesLegend() && !chart->GetDefaultSeriesLegendPos();
        } else if (option == coShowMeanLegend || option == coDefaultMeanLegendPosition) {
            ShowPosition(chart->GetMeanLegendPos().x(), chart->GetMeanLegendPos().y());
            positions = chart->GetShowMeanLegend() && !chart->GetDefaultMeanLegendPos();
        }
    } else if (auto* axis = dynamic_cast<AMxChartAxis*>(node)) {
        axisLength = true;
        const IChart* chart = axis->GetOwnerChart();
        int maximum = kPercentMax;
        if (axis->GetAxisIndex() == ChartAxisIndex::SecondY && chart
            && chart->GetPlotType() == PlotType::CategoryMultipleY) {
            // The bar runs past its divisor here, so the axis may be longer than its normal
            // length: a zoom of 1.5 shows as 150. In the other branch maximum and divisor are
            // equal and the bar ends at a zoom of 1.
            maximum = kEvenlySpacedMax;
            m_axisDivisor = 100;
            m_evenlySpaced = true;
        } else {
            // With fixed intervals the bar counts categories: for 12 of them a zoom of 0.5 puts it
            // at 6. The lower bound of 1 keeps AxisLengthChanged from dividing by zero.
            if (axis->HasFixedIntervals())
                maximum = std::max(1, axis->GetRangeCategoryCount());
            m_axisDivisor = maximum;
        }
        // The maximum must be set before the value, which is clamped to the current range: 150
        // would stop at 100 if the old maximum still held.
        m_axisBar->setMaximum(maximum);
        SetBar(m_axisBar, m_axisDivisor * axis->GetZoom());
        m_axisEdit->setText(QString::number(m_axisBar->value()));
    } else if (auto* series = dynamic_cast<AMxMetaSeries*>(node)) {
        ShowLegendCaptions();
        ShowPosition(series->GetTrendLegendPos().x(), series->GetTrendLegendPos().y());
        positions = series->GetShowTrendLegend() && !series->GetFixedTrendLegendPos();
    }

    for (QWidget* control : {static_cast<QWidget*>(m_xBar), static_cast<QWidget*>(m_xEdit),
                             static_cast<QWidget*>(m_yBar), static_cast<QWidget*>(m_yEdit),
                             static_cast<QWidget*>(m_xLabel), static_cast<QWidget*>(m_yLabel)})
        control->setEnabled(positions);
    for (QWidget* control : {static_cast<QWidget*>(m_axisBar), static_cast<QWidget*>(m_axisEdit),
                             static_cast<QWidget*>(m_axisLabel)})
        control->setEnabled(axisLength);
}

void TfrmChartPane::MarginBarChanged(bool xBar)
{
    IVisibleNodeComponent* node = SelectedNode();
    // Leaves bar moves made by UpdateControls or SetBar without effect on the node.
    if (m_updating || !node)
        return;
    QScrollBar* bar = xBar ? m_xBar : m_yBar;
    const double fraction = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0;
    // Replaces the coordinate of the moved bar and keeps the other one exact, instead of rounding
    // it to the other bar's percent.
    auto moved = [&](QPointF position) {
        (xBar ? position.rx() : position.ry()) = fraction;
        return position;
    };
    const int option = CurrentOption();
    if (auto* diagram = dynamic_cast<IDiagram*>(node)) {
        if (diagram->GetShowLegend() && option == coShowDiagramLegend)
            diagram->SetLegendPos(moved(diagram->GetLegendPos()));
        else if (xBar)
            ShiftHeld() ? diagram->SetRightMargin(fraction) : diagram->SetLeftMargin(fraction);
        else
            ShiftHeld() ? diagram->SetTopMargin(fraction) : diagram->SetBottomMargin(fraction);
    } else if (auto* chart = dynamic_cast<IChart*>(node)) {
        if (!chart->GetDefaultSeriesLegendPos()
            && (option == coShowSeriesLegend || option == coDefaultSeriesLegendPosition))
            chart->SetSeriesLegendPos(moved(chart->GetSeriesLegendPos()));
        else if (!chart->GetDefaultMeanLegendPos())
            chart->SetMeanLegendPos(moved(chart->GetMeanLegendPos()));
        else
            return;
    } else if (auto* series = dynamic_cast<AMxMetaSeries*>(node)) {
        // Leaves the method altogether, so neither the view nor the edit is touched.
        if (series->GetFixedTrendLegendPos())
            return;
        series->SetTrendLegendPos(moved(series->GetTrendLegendPos()));
    } else {
        return;
    }
    // Reached only after something has been written; the branches that change nothing have
    // returned by now.
    m_view.Refresh();
    (xBar ? m_xEdit : m_yEdit)->setText(QString::number(bar->value()));
}

void TfrmChartPane::AxisLengthChanged()
{
    auto* axis = dynamic_cast<AMxChartAxis*>(SelectedNode());
    if (m_updating || !axis)
        return;
    // Reverses the loading in UpdateControls and relies on the divisor set there for the selected
    // axis.
    axis->SetZoom(m_axisBar->value() / m_axisDivisor);
    m_view.Refresh();
    m_axisEdit->setText(QString::number(m_axisBar->value()));
}

void TfrmChartPane::ObjectScaleChanged()
{
    if (m_updating)
        return;
    // The view takes a factor, the bar shows percent: 250 becomes 2.5.
    m_view.SetObjectScale(m_scaleBar->value() * 0.01);
    m_scaleEdit->setText(QString::number(m_scaleBar->value()));
}

void TfrmChartPane::ZoomChanged()
{
    if (m_updating)
        return;
    // The reverse of UpdateZoomControls, which loads the bar with 100 times the view's zoom.
    m_view.SetZoom(m_zoomBar->value() * 0.01);
    m_zoomEdit->setText(QString::number(m_zoomBar->value()));
}

void TfrmChartPane::EditEntered(QLineEdit* edit, QScrollBar* bar)
{
    const double value = StrToFloatOrZero(edit->text());
    // The inner clamp keeps huge numbers within the range of int before the cast, the outer one
    // fits the result to the bar. An entry of 1e12 becomes 1e9 and then 900 on the zoom bar.
    const int position = std::clamp(static_cast<int>(Round(std::clamp(value, -1e9, 1e9))), bar->minimum(),
                                    bar->maximum());
    // The bar's handler runs also when the bar stays where it is.
    if (bar->value() != position) {
        // The change of value runs the bar's handler, which applies the number.
        bar->setValue(position);
        return;
    }
    // A bar that doesn't move emits no signal, yet the text may need correcting: 120 typed at a
    // margin bar standing at 100 is clamped to 100, and the handler writes that back into the
    // edit.
    if (bar == m_xBar || bar == m_yBar)
        MarginBarChanged(bar == m_xBar);
    else if (bar == m_axisBar)
        AxisLengthChanged();
    else if (bar == m_scaleBar)
        ObjectScaleChanged();
    else
        ZoomChanged();
}

// --- size ---------------------------------------------------------------------------

int TfrmChartPane::OpeningWidth() const
{
    // The design's width, or what the captions, edits and buttons need in
    // the platform's font when that is more.
    return std::max(kDesignWidth, minimumSizeHint().width());
}

void TfrmChartPane::FrameResize()
{
    const int upper = m_upper->height();
    const int entries = m_options->count();
    // Gives the list room for its entries, one text line each, and leaves the tree 50 pixels less
    // the handle at the least. With a font height of 16, 5 entries need 5 * 20 + 40 = 140; of 400
    // pixels the tree then keeps 400 - 140 - 7 = 253.
    const int height = std::min(upper - 50, entries * (m_options->fontMetrics().height() + 4) + 40);
    // A splitter of 50 pixels or less has nothing to share out, so its sizes are left alone.
    if (height <= 0)
        return;
    m_upper->setSizes({upper - height - m_upper->handleWidth(), height});
}

// The list is fitted again on each resize, which replaces a split the user has dragged.
void TfrmChartPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}
