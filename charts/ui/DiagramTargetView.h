#pragma once

#include <functional>

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QSplitter>

#include "charts/base/DiagramTargetView.h"
#include "charts/drawing/DiagramPlot.h"
#include "charts/ui/ChartPane.h"
#include "core/files/Xml.h"
#include "core/nodes/View.h"
#include "core/ui/ViewImage.h"

class AVisibleNodeComponentImpl;
class IDiagramTarget;

// The window content of a chart or diagram: its picture in a scroll area
// with the control pane at the right, split by a splitter.  The picture
// fills the area; a diagram whose charts would be too small there to be
// read keeps their cells at the least readable size and the area scrolls.  The picture is
// drawn in Refresh into an image and only copied to the screen when the
// widget paints, so the drawing's message boxes never run inside a paint
// event; a Refresh asked for while one runs is run once afterwards.
//
//   auto* view = new MxDiagramTargetView(diagram);   // what CreateView makes
//   view->SetWindow(client);                          // the window shows it
//   view->Refresh();                                  // builds the controls, draws
class MxDiagramTargetView : public TView, public IMxDiagramTargetView, public IDataExchange
{
    Q_OBJECT
public:
    // Target is the node shown, a chart or diagram; it owns the view.
    explicit MxDiagramTargetView(AVisibleNodeComponentImpl* target);
    ~MxDiagramTargetView() override;

    // The screen's pixels per inch, which size a fixed-size picture; tests
    // pin it.  An empty source restores the screen's.
    using PixelsPerInchSource = std::function<double()>;
    static void SetPixelsPerInchSource(PixelsPerInchSource source);
    static double PixelsPerInch();
    // The size of a fixed-size picture: 11.67 by 8.25 inches at zoom 1.
    static QSize FixedPictureSize(double zoom, double pixelsPerInch);

    // --- IMxDiagramTargetView ---------------------------------------------
    double GetObjectScale() const override { return m_objectScale; }
    double GetZoom() const override { return m_zoom; }
    bool GetFixedSize() const override { return m_fixedSize; }
    void SetObjectScale(double factor) override;
    void SetZoom(double factor) override;
    void SetFixedSize(bool value) override;
    void HideControlPane() override;
    void ShowControlPane();
    void RefreshPaneTree() override;
    void UpdatePaneOptions() override;
    void Refresh() override;
    void SavePicture(const QString& fileName) override;
    void NodeChanged(IVisibleNodeComponent* node) override;
    void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent) override;
    void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select) override;
    bool IsRebuildingPane() const override { return m_building || m_rebuildingPane; }

    // --- TView --------------------------------------------------------------
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    bool CanPrint() override { return true; }
    void Print() override;
    void SetWindow(QWidget* window) override;
    void Resize() override;
    void SetFocus() override;

    // --- view state ("View" element) ----------------------------------------
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    // The controls while the view is on a window; none before the first
    // Refresh or after the picture was dropped.
    TViewImage* PictureControl() const { return m_picture.data(); }
    TfrmChartPane* Pane() const { return m_pane.data(); }
    QSplitter* Splitter() const { return m_splitter.data(); }
    QScrollArea* ScrollBox() const { return m_scrollBox.data(); }
    bool IsPaneShown() const;
    // The current picture (null without one).
    QImage Picture() const;
    // How often the target was drawn.
    int DrawCount() const { return m_drawCount; }

protected:
    // A window picture follows its area's size: when the area is laid out
    // anew (the window maximised, a page of a paged view shown at its size)
    // the picture is drawn again at the new size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IDiagramTarget* Target() const;
    void BuildControls();
    void DropPicture();
    void Draw();
    // The window picture: the area's size, or larger where a diagram's
    // charts need larger cells to be read (the area scrolls to them).
    ReadablePicture WindowPicture();
    // The picture needs no drawing for the area's size: it was drawn for it,
    // keeps a paper size, or is being drawn.
    bool PictureFits() const;
    void SetPaneShown(bool shown);
    void WheelUp(Qt::KeyboardModifiers modifiers, bool& handled);
    void WheelDown(Qt::KeyboardModifiers modifiers, bool& handled);
    void FreeControls();
    // The pane at its opening width in a splitter of Total pixels, until
    // the user moves the splitter.
    void FitPaneWidth(int total);

    AVisibleNodeComponentImpl* m_target;
    QPointer<TfrmChartPane> m_pane;
    // The pane scrolls up and down where its window is too low for it.
    QPointer<QScrollArea> m_paneArea;
    QPointer<QSplitter> m_splitter;
    QPointer<QScrollArea> m_scrollBox;
    QPointer<TViewImage> m_picture;
    double m_objectScale = 1.0;
    double m_zoom = 1.0;
    bool m_fixedSize = false;
    bool m_building = false;
    // The user moved the splitter: the pane keeps the width given it.
    bool m_paneMoved = false;
    bool m_rebuildingPane = false;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    QRect m_lastClient;
    // The area size the picture was drawn for; none after it was dropped.
    QSize m_drawnFor;
    int m_drawCount = 0;
    // What the last drawing failed with; empty after one that succeeded.
    QString m_drawingFailure;
};

// Makes every diagram show this view in its window; the program and the
// view tests install it.
void InstallDiagramTargetView();
