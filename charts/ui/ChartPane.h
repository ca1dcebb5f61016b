#pragma once

#include <QSet>
#include <QWidget>

class AMxChartAxis;
class IDiagramTarget;
class IMxChartSelection;
class IMxDiagramTargetView;
class IVisibleNodeComponent;
class KIVCheckListBox;
class KIVTreeView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSplitter;
class QTreeWidgetItem;

// The control pane at the right of a chart or diagram picture: the
// picture's objects as a tree (diagrams, charts, their axes and series),
// the options of the selected objects as check boxes, scroll bars for the
// margins or legend positions, the axis length, the object scale and the
// zoom, and the "Properties..." and "Hide" buttons.
class TfrmChartPane : public QWidget
{
    Q_OBJECT
public:
    TfrmChartPane(QWidget* parent, IMxDiagramTargetView& view, IDiagramTarget* target);

    // The pane's width at the font the pane was laid out for.
    static constexpr int kDesignWidth = 125;
    // The width the pane opens at: kDesignWidth, wider where the captions,
    // edits and buttons need it at a larger font.  Its options' captions
    // wrap within it.
    int OpeningWidth() const;

    // The tree anew from the target, its first item selected (ignored while
    // an option click is being applied).
    void RebuildTree();
    // Adds a chart or diagram (and what it links) under Parent; Count is
    // the number of charts already added under that diagram.  Answers the
    // count after it.
    int AddTargetToTree(IDiagramTarget* target, QTreeWidgetItem* parent, int count);
    // The tree's selection changed (ResizeList: the event names an item).
    void TreeChange(bool resizeList);
    // The options of the selected objects.
    void FillOptionList();
    void UpdateZoomControls();
    // The bars and edits for the selected object.
    void UpdateControls();
    // The list takes the height its entries need, within the upper panel.
    void FrameResize();

    // The node of the most recently selected tree item; none.
    IVisibleNodeComponent* SelectedNode() const;
    KIVTreeView* Tree() const { return m_tree; }
    KIVCheckListBox* OptionList() const { return m_options; }
    // The option of the list's current entry; -1 without one.
    int CurrentOption() const;
    // Whether option 0 is shown as "Evenly spaced intervals" (set while
    // axis 2 of a multiple-Y category chart is selected).
    bool EvenlySpaced() const { return m_evenlySpaced; }
    double AxisDivisor() const { return m_axisDivisor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int AddTarget(IDiagramTarget* target, QTreeWidgetItem* parent, int count, QSet<const void*>& visited);
    QTreeWidgetItem* AddNode(IVisibleNodeComponent* node, QTreeWidgetItem* parent);
    void OptionClickCheck(int row);
    // The margins (Shift: right and top) or the legend of the diagram.
    void LoadMarginControls(bool shift);
    void ShowMarginCaptions();
    void ShowLegendCaptions();
    void ShowPosition(double x, double y);
    void SetBar(QScrollBar* bar, double position);
    void MarginBarChanged(bool xBar);
    void AxisLengthChanged();
    void ObjectScaleChanged();
    void ZoomChanged();
    void EditEntered(QLineEdit* edit, QScrollBar* bar);
    // Shift as the last key or mouse event in the margin controls had it.
    bool ShiftHeld() const;

    IMxDiagramTargetView& m_view;
    IDiagramTarget* m_target;
    QSplitter* m_upper = nullptr;
    KIVTreeView* m_tree = nullptr;
    KIVCheckListBox* m_options = nullptr;
    QLabel* m_xLabel = nullptr;
    QLabel* m_yLabel = nullptr;
    QLineEdit* m_xEdit = nullptr;
    QLineEdit* m_yEdit = nullptr;
    QScrollBar* m_xBar = nullptr;
    QScrollBar* m_yBar = nullptr;
    QLabel* m_axisLabel = nullptr;
    QLineEdit* m_axisEdit = nullptr;
    QScrollBar* m_axisBar = nullptr;
    QLineEdit* m_scaleEdit = nullptr;
    QScrollBar* m_scaleBar = nullptr;
    QCheckBox* m_zoomCheck = nullptr;
    QLineEdit* m_zoomEdit = nullptr;
    QScrollBar* m_zoomBar = nullptr;
    QPushButton* m_properties = nullptr;
    QPushButton* m_hide = nullptr;

    bool m_updating = false;
    bool m_applying = false;
    bool m_shift = false;
    double m_axisDivisor = 100;
    bool m_evenlySpaced = false;
};
