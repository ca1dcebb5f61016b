#include "charts/ui/DiagramTargetView.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPalette>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidgetItem>

#include "charts/diagrams/AnalysisChart.h"
#include "charts/diagrams/Chart.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/DiagramPlot.h"
#include "charts/diagrams/PictureClipboard.h"
#include "charts/ui/ChartPane.h"
#include "core/base/BusyCursor.h"
#include "core/base/Error.h"
#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/base/StatusDisplay.h"
#include "core/files/FileDialog.h"
#include "core/files/PictureFile.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/VisibleNode.h"
#include "core/numerics/Round.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"
#include "core/text/Vocabulary.h"
#include "core/ui/KIVTreeView.h"
#include "core/ui/Printing.h"
#include "core/ui/ViewImage.h"
#include "core/base/ProcessHooks.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// The least width the splitter leaves the pane: it scrolls to its
// controls.
constexpr int kLeastPaneWidth = 40;
constexpr double kPaperWidthInches = 11.67;
constexpr double kPaperHeightInches = 8.25;
constexpr int kViewStateDecimals = 4;
const QString kPreparingChart = QStringLiteral(" Preparing chart...");

MxDiagramTargetView::PixelsPerInchSource& PixelsPerInchHook()
{
    static ProcessHook<MxDiagramTargetView::PixelsPerInchSource> source;
    return *source;
}

// The status line of the analysis a member belongs to; none for a plain
// chart or diagram.
IStatusDisplay* AnalysisStatus(QObject* target)
{
    auto* member = dynamic_cast<IAnalysisMember*>(target);
    IMxCatchAnalysis* analysis = member ? member->GetAnalysis() : nullptr;
    return analysis ? analysis->GetStatusDisplay() : nullptr;
}

// A view-state number: absent keeps the current value, a text that is no
// number reads 0.
double ViewStateNumber(const XmlElement& node, const char* name, double current)
{
    const QString key = QLatin1String(name);
    if (!node.hasAttribute(key))
        return current;
    return XmlTextToFloat(node.attribute(key), 0);
}

}  // namespace

MxDiagramTargetView::MxDiagramTargetView(AVisibleNodeComponentImpl* target) : TView(target), m_target(target) {}

MxDiagramTargetView::~MxDiagramTargetView()
{
    FreeControls();
}

void MxDiagramTargetView::SetPixelsPerInchSource(PixelsPerInchSource source)
{
    PixelsPerInchHook() = std::move(source);
}

double MxDiagramTargetView::PixelsPerInch()
{
    if (PixelsPerInchHook())
        return PixelsPerInchHook()();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

QSize MxDiagramTargetView::FixedPictureSize(double zoom, double pixelsPerInch)
{
    const double w = zoom * pixelsPerInch * kPaperWidthInches;
    const double h = zoom * pixelsPerInch * kPaperHeightInches;
    if (!(w > 0) || !(h > 0) || w > 1e5 || h > 1e5)
        return QSize(0, 0);
    return QSize(static_cast<int>(Round(w)), static_cast<int>(Round(h)));
}

IDiagramTarget* MxDiagramTargetView::Target() const
{
    return dynamic_cast<IDiagramTarget*>(m_target);
}

bool MxDiagramTargetView::IsPaneShown() const
{
    return m_paneArea && !m_paneArea->isHidden();
}

QImage MxDiagramTargetView::Picture() const
{
    return m_picture ? m_picture->Picture() : QImage();
}

// --- settings ---------------------------------------------------------------------

void MxDiagramTargetView::SetObjectScale(double factor)
{
    m_objectScale = factor;
    Refresh();
}

void MxDiagramTargetView::SetZoom(double factor)
{
    // The scroll positions as parts of their ranges, so the same place
    // stays in sight at the new size.
    double relative[2] = {0, 0};
    QScrollBar* bars[2] = {nullptr, nullptr};
    if (m_scrollBox) {
        bars[0] = m_scrollBox->horizontalScrollBar();
        bars[1] = m_scrollBox->verticalScrollBar();
        for (int i = 0; i < 2; ++i)
            if (bars[i]->maximum() > 0)
                relative[i] = static_cast<double>(bars[i]->value()) / bars[i]->maximum();
    }
    m_zoom = factor;
    DropPicture();
    Refresh();
    if ((relative[0] > 0 || relative[1] > 0) && m_scrollBox)
        for (int i = 0; i < 2; ++i)
            bars[i]->setValue(static_cast<int>(Round(relative[i] * bars[i]->maximum())));
}

void MxDiagramTargetView::SetFixedSize(bool value)
{
    m_fixedSize = value;
    DropPicture();
}

void MxDiagramTargetView::HideControlPane()
{
    SetPaneShown(false);
}

void MxDiagramTargetView::ShowControlPane()
{
    SetPaneShown(true);
}

void MxDiagramTargetView::SetPaneShown(bool shown)
{
    if (m_paneArea)
        m_paneArea->setVisible(shown);
    // The splitter lays its widgets out again now, not on a later event.
    if (m_splitter)
        m_splitter->refresh();
    DropPicture();
    Refresh();
}

void MxDiagramTargetView::RefreshPaneTree()
{
    if (!m_pane)
        return;
    // The pane ignores its tree's selection changes meanwhile, and shows
    // the object selected in the new tree once it is built.
    {
        m_rebuildingPane = true;
        const auto done = qScopeGuard([this] { m_rebuildingPane = false; });
        m_pane->RebuildTree();
    }
    m_pane->TreeChange(false);
}

void MxDiagramTargetView::UpdatePaneOptions()
{
    if (m_pane)
        m_pane->FillOptionList();
}

// --- controls and drawing ----------------------------------------------------------

void MxDiagramTargetView::BuildControls()
{
    QWidget* window = Window();
    if (!m_splitter) {
        m_splitter = new QSplitter(Qt::Horizontal, window);
        m_splitter->setObjectName(QStringLiteral("DiagramSplitter"));
        m_splitter->setChildrenCollapsible(false);
        if (window->layout())
            window->layout()->addWidget(m_splitter);
        connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
            m_paneMoved = true;
            Guarded([this] {
                DropPicture();
                Refresh();
            });
        });
    }
    if (!m_scrollBox) {
        m_scrollBox = new QScrollArea;
        m_scrollBox->setObjectName(QStringLiteral("DiagramScrollBox"));
        m_scrollBox->setWidgetResizable(false);
        m_splitter->insertWidget(0, m_scrollBox);
        m_splitter->setStretchFactor(0, 1);
        m_scrollBox->viewport()->installEventFilter(this);
    }
    if (!m_pane) {
        {
            m_building = true;
            const auto built = qScopeGuard([this] { m_building = false; });
            m_pane = new TfrmChartPane(nullptr, *this, Target());
            m_paneArea = NewPageScrollArea(nullptr, m_pane);
            m_paneArea->setObjectName(QStringLiteral("DiagramPaneBox"));
            m_paneArea->setMinimumWidth(kLeastPaneWidth);
            m_splitter->addWidget(m_paneArea);
            m_splitter->setStretchFactor(1, 0);
            m_paneMoved = false;
            FitPaneWidth(window->width());
            m_lastClient = window->rect();
            m_pane->show();
            m_paneArea->show();
        }
        // The pane ignored its first selection while it was being built:
        // its fields show the selected object now.
        m_pane->TreeChange(false);
    }
    if (!m_picture) {
        m_picture = new TViewImage(m_scrollBox, this);
        m_picture->OnMouseWheelUp = [this](Qt::KeyboardModifiers m, bool& handled) { WheelUp(m, handled); };
        m_picture->OnMouseWheelDown = [this](Qt::KeyboardModifiers m, bool& handled) { WheelDown(m, handled); };
        m_picture->show();
    }
    // Controls made inside a window that shows already are shown by hand.
    m_scrollBox->show();
    m_splitter->show();
    // A window just shown (the page of a tab switched to) gets its size
    // from a layout request still waiting: it is laid out now, so that the
    // picture is drawn once, at that size, not again when the request comes.
    if (QWidget* holder = window->parentWidget())
        QCoreApplication::sendPostedEvents(holder, QEvent::LayoutRequest);
    if (window->layout())
        window->layout()->activate();
}

void MxDiagramTargetView::DropPicture()
{
    if (m_picture)
        m_picture->SetPicture(QImage());
}

void MxDiagramTargetView::Draw()
{
    const QSize size = m_fixedSize ? FixedPictureSize(m_zoom, PixelsPerInch()) : m_scrollBox->viewport()->size();
    if (size.isEmpty()) {
        m_picture->SetPicture(QImage());
        return;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(QGuiApplication::palette().color(QPalette::Base));
    const int w = size.width();
    const int h = size.height();
    // A window picture keeps a frame of two pixels free at the right and
    // bottom.
    const int inset = m_fixedSize ? 1 : 3;
    MxDrawingNotices notices;
    QString failure;
    if (m_target && w > inset - 1 && h > inset - 1) {
        const BusyCursor hourglass;
        // " Preparing chart..." while an analysis member is drawn.
        const ScopedStatusText status(AnalysisStatus(m_target), kPreparingChart);
        ++m_drawCount;
        // A drawing runs from many events (a resize, the focus coming
        // back, a splitter moved): whatever it raises ends here, and the
        // picture stays empty.
        try {
            notices = RenderDiagramTarget(dynamic_cast<IDiagramTarget*>(m_target), image,
                                          QRectF(0, 0, w - inset, h - inset), m_objectScale);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = UnknownErrorText();
        }
        if (!failure.isEmpty())
            image.fill(QGuiApplication::palette().color(QPalette::Base));
    }
    m_picture->SetPicture(image);
    // The painter has ended: what the drawing had to tell is shown now.
    ShowDrawingNotices(notices);
    // A failure is told once: the focus coming back after its box draws
    // again, which would fail and tell it again without end.
    const bool told = failure == m_drawingFailure;
    m_drawingFailure = failure;
    if (!failure.isEmpty() && !told)
        ShowError(failure);
}

void MxDiagramTargetView::Refresh()
{
    if (m_building || !Window())
        return;
    // A Refresh asked for while one draws (the focus coming back after a
    // message box of the drawing) runs once afterwards, never nested.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    const auto done = qScopeGuard([this] { m_refreshing = false; });
    do {
        m_refreshAgain = false;
        BuildControls();
        if (m_picture)
            Draw();
    } while (m_refreshAgain && Window());
}

void MxDiagramTargetView::WheelUp(Qt::KeyboardModifiers modifiers, bool& handled)
{
    if (!(modifiers & Qt::ControlModifier) || !m_pane)
        return;
    if (auto* bar = m_pane->findChild<QScrollBar*>(QStringLiteral("sbObjectScale")))
        bar->setValue(static_cast<int>(Round(m_objectScale * 98)));
    handled = true;
}

void MxDiagramTargetView::WheelDown(Qt::KeyboardModifiers modifiers, bool& handled)
{
    // Not consumed: the area scrolls as well.
    if (!(modifiers & Qt::ControlModifier) || !m_pane)
        return;
    if (auto* bar = m_pane->findChild<QScrollBar*>(QStringLiteral("sbObjectScale")))
        bar->setValue(static_cast<int>(Round(m_objectScale * 102)));
    handled = false;
}

void MxDiagramTargetView::FreeControls()
{
    delete m_picture.data();
    delete m_pane.data();
    delete m_paneArea.data();
    delete m_scrollBox.data();
    delete m_splitter.data();
}

void MxDiagramTargetView::SetWindow(QWidget* window)
{
    if (!window)
        FreeControls();
    TView::SetWindow(window);
    m_lastClient = QRect();
}

void MxDiagramTargetView::Resize()
{
    QWidget* window = Window();
    if (!window || window->rect() == m_lastClient)
        return;
    m_lastClient = window->rect();
    // The area's own resize has drawn the picture at its size already.
    if (!m_fixedSize && m_scrollBox && Picture().size() == m_scrollBox->viewport()->size())
        return;
    DropPicture();
    Refresh();
}

void MxDiagramTargetView::FitPaneWidth(int total)
{
    // Until the user moves the splitter the pane has its opening width
    // beside the room of a scroll bar, whether the bar shows or not: a bar
    // that comes with the first layout draws the picture only once.
    if (m_paneMoved)
        return;
    const int beside = m_paneArea->verticalScrollBar()->sizeHint().width();
    const int frame = 2 * m_paneArea->frameWidth();
    const int pane = m_pane->OpeningWidth() + beside + frame;
    total = std::max(total, 2 * pane);
    m_splitter->setSizes({total - pane - m_splitter->handleWidth(), pane});
}

bool MxDiagramTargetView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_scrollBox && watched == m_scrollBox->viewport() && !PictureFits()) {
        // A size kept back while the area was hidden comes as it is being
        // shown (the page of a tab switched to), before the switch draws
        // the page itself: the picture is drawn afterwards, if it still
        // does not fit.
        if (!m_scrollBox->viewport()->isVisible()) {
            QTimer::singleShot(0, this, [this] {
                if (!PictureFits())
                    Guarded([this] {
                        DropPicture();
                        Refresh();
                    });
            });
        } else {
            Guarded([this] {
                DropPicture();
                Refresh();
            });
        }
    }
    return TView::eventFilter(watched, event);
}

bool MxDiagramTargetView::PictureFits() const
{
    return !m_scrollBox || !Window() || m_fixedSize || !m_picture || m_building || m_refreshing ||
           Picture().size() == m_scrollBox->viewport()->size();
}

void MxDiagramTargetView::SetFocus()
{
    DropPicture();
    RefreshPaneTree();
    UpdatePaneOptions();
    Refresh();
}

void MxDiagramTargetView::SavePicture(const QString& fileName)
{
    const QImage picture = Picture();
    if (!picture.isNull())
        WritePictureFile(picture, fileName);
}

void MxDiagramTargetView::Print()
{
    const QImage picture = Picture();
    if (!picture.isNull())
        PrintPicture(picture);
}

// --- tree notices ---------------------------------------------------------------------

void MxDiagramTargetView::NodeChanged(IVisibleNodeComponent* node)
{
    if (m_pane && m_pane->Tree())
        m_pane->Tree()->NodeChanged(node);
}

void MxDiagramTargetView::NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
{
    if (!m_pane || !m_pane->Tree())
        return;
    m_rebuildingPane = true;
    const auto done = qScopeGuard([this] { m_rebuildingPane = false; });
    m_pane->Tree()->NodeRemoved(node, parent);
}

void MxDiagramTargetView::NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select)
{
    if (!m_pane || !m_pane->Tree())
        return;
    auto* chart = dynamic_cast<IChart*>(node);
    if (!chart) {
        m_pane->Tree()->NodeAdded(node, parent, true, select);
        return;
    }
    // A chart comes with its axes and series.
    m_rebuildingPane = true;
    const auto done = qScopeGuard([this] { m_rebuildingPane = false; });
    for (QTreeWidgetItem* item : m_pane->Tree()->ItemsOf(parent))
        m_pane->AddTargetToTree(dynamic_cast<IDiagramTarget*>(node), item, item->childCount());
}

// --- commands -------------------------------------------------------------------------

void MxDiagramTargetView::GetActionIds(QList<int>& ids)
{
    const int paneId = IsPaneShown() ? CommandId::DiagramHideControlPane : CommandId::DiagramShowControlPane;
    QList<int> inherited;
    TView::GetActionIds(inherited);
    ids = QList<int>{CommandId::DiagramCopyPicture, CommandId::DiagramSavePicture, paneId} + inherited;
    // Properties of the pane's selection stands just before the pane's switch.
    ids.removeAll(CommandId::Properties);
    ids.insert(ids.indexOf(paneId), CommandId::Properties);
}

void MxDiagramTargetView::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::Properties: {
        auto* button = m_pane ? m_pane->findChild<QWidget*>(QStringLiteral("btnProperties")) : nullptr;
        action.SetEnabled(IsPaneShown() && button && button->isEnabled());
        Handled = true;
        return;
    }
    case CommandId::DiagramSavePicture:
    case CommandId::DiagramCopyPicture:
    case CommandId::DiagramShowControlPane:
    case CommandId::DiagramHideControlPane:
        action.SetEnabled(true);
        Handled = true;
        return;
    default:
        TView::Update(action, Handled, ToChildren);
    }
}

void MxDiagramTargetView::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::Properties:
        Handled = true;
        if (IsPaneShown())
            if (IVisibleNodeComponent* selected = m_pane->SelectedNode())
                selected->ExecuteCommand(CommandId::Properties);
        return;
    case CommandId::DiagramSavePicture: {
        Handled = true;
        QString fileName;
        if (ExecuteFileDialog(fileName, QStringLiteral("Save picture as"), PictureFileFilter(), QStringLiteral("bmp"),
                              false)) {
            SavePicture(fileName);
            RememberFileFolder(fileName);
        }
        return;
    }
    case CommandId::DiagramCopyPicture:
        Handled = true;
        CopyPictureToClipboard(Picture());
        return;
    case CommandId::DiagramShowControlPane:
        Handled = true;
        ShowControlPane();
        return;
    case CommandId::DiagramHideControlPane:
        Handled = true;
        HideControlPane();
        return;
    default:
        TView::Execute(action, Handled, ToChildren);
    }
}

// --- view state -------------------------------------------------------------------------

void MxDiagramTargetView::Open(const XmlElement& node)
{
    const double scale = ViewStateNumber(node, "tzo", m_objectScale);
    const double zoom = ViewStateNumber(node, "czo", m_zoom);
    const bool fixed = XmlReadBoolDef(node, QStringLiteral("hass"), m_fixedSize);
    SetObjectScale(scale);
    SetZoom(zoom);
    SetFixedSize(fixed);
}

void MxDiagramTargetView::Save(XmlElement& node)
{
    node.setAttribute(QStringLiteral("tzo"), FloatToFixedStr(kViewStateDecimals, m_objectScale));
    node.setAttribute(QStringLiteral("czo"), FloatToFixedStr(kViewStateDecimals, m_zoom));
    node.setBoolAttribute(QStringLiteral("hass"), m_fixedSize);
}

void InstallDiagramTargetView()
{
    MxDiagram::SetViewFactory([](MxDiagram& diagram) { return new MxDiagramTargetView(&diagram); });
}
