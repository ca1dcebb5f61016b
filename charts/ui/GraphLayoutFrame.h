#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <QImage>
#include <QList>
#include <QWidget>

#include "charts/base/GraphLayout.h"
#include "core/nodes/VisibleNode.h"

class MxDirectedGraphObject;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TColorPanel;

// The page on which the user edits the graph layout of a diagram, chart,
// chart axis, meta-series or the project's default (help 9040).
//
// It edits a working copy of the layout, made with the edited layout's
// parent, area and elements and owned by LayoutOwner (so that, with
// "&Apply recursively to all objects." ticked, its sub-objects are the
// real objects below).  Colour and font choices reach the edited layout at
// once, so the chart shows them at its next redraw; style lists and spins
// only on Apply, which copies every enabled property into the edited
// layout and, unless the changes go recursively, into the same layouts of
// the charts the owner is linked to.  A page closed without Apply (Cancel)
// puts back the values of the edited layout and of every layout below its
// object as it found them.
class TfrmGraphLayout : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmGraphLayout(QWidget* parent, IGraphLayout* editedLayout, QObject* layoutOwner);
    // Frees the working layout, switches the edited layout's transient
    // flags off and puts back the layouts' values of the last Apply (of
    // the opening without one).
    ~TfrmGraphLayout() override;

    void Apply() override;

    MxGraphLayout& WorkingLayout() const { return *m_working; }
    // The elements listed and those selected, in list order.
    QList<int> ListedElements() const;
    QList<int> SelectedElements() const;
    // Selects these elements of the list (the others are unselected) and
    // runs the selection rules, as a click in the list does.
    void SelectElements(const QList<int>& elements);
    // Which properties a copy into the edited layout takes (LayoutCopy bits).
    int ChangeMask() const;
    // The preview as last drawn.
    const QImage& PreviewImage() const;

    QComboBox* CategoryList() const { return m_category; }
    QListWidget* ElementList() const { return m_elements; }
    QPushButton* FontButton() const { return m_fontButton; }
    QLineEdit* FontText() const { return m_fontText; }
    QCheckBox* ApplyLineStyleBox() const { return m_applyLineStyle; }
    QComboBox* LineStyleList() const { return m_lineStyle; }
    QCheckBox* ApplyLineWidthBox() const { return m_applyLineWidth; }
    QSpinBox* LineWidthSpin() const { return m_lineWidth; }
    QCheckBox* ApplyRadiusBox() const { return m_applyRadius; }
    QSpinBox* RadiusSpin() const { return m_radius; }
    QCheckBox* ApplyColorBox() const { return m_applyColor; }
    TColorPanel* ColorPanel() const { return m_color; }
    QCheckBox* ApplyFillStyleBox() const { return m_applyFillStyle; }
    QComboBox* FillStyleList() const { return m_fillStyle; }
    QCheckBox* ApplyFillColorBox() const { return m_applyFillColor; }
    TColorPanel* FillColorPanel() const { return m_fillColor; }
    QCheckBox* ApplyMarkerBox() const { return m_applyMarker; }
    QComboBox* MarkerList() const { return m_marker; }
    QCheckBox* ColorShadeBox() const { return m_applyShade; }
    QSpinBox* ColorShadeSpin() const { return m_shade; }
    QCheckBox* ShadowBox() const { return m_shadow; }
    TColorPanel* ShadowColorPanel() const { return m_shadowColor; }
    QCheckBox* RecursiveBox() const { return m_recursive; }
    QCheckBox* InvertSelectedBox() const { return m_invertSelected; }
    QCheckBox* InvertAllBox() const { return m_invertAll; }
    QCheckBox* GreyScaleBox() const { return m_greyScale; }
    QPushButton* SelectAllButton() const { return m_selectAll; }
    QPushButton* ResetButton() const { return m_reset; }

    static constexpr int kHelpContext = 9040;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Notes the values of every layout the page can reach.
    void TakeBaseline();
    void BuildControls();
    void FillElementList();
    void SelectionRules();
    void ShowValues(int element);
    void Edit();
    void PushToEdited();
    void ChooseFont();
    void ColorChosen(TColorPanel* panel);
    void InvertSelectedClicked();
    void InvertAllClicked();
    void GreyScaleClicked();
    void RecursiveClicked();
    void ColorShadeClicked();
    void Reset();
    void SelectAll();
    void RedrawPreview();
    void DrawSample(QPainter& painter, MxDirectedGraphObject& object, int element, const QRectF& plot);
    // The Apply boxes, in the order of the controls.
    QList<QCheckBox*> ApplyBoxes() const;
    // A handler of a control, run through the slot guard.
    template <class F>
    void Handle(F&& f);

    IGraphLayout* m_edited;
    QObject* m_layoutOwner;
    std::unique_ptr<MxGraphLayout> m_working;
    std::vector<std::pair<MxGraphLayout*, MxGraphLayout::OwnValues>> m_baseline;
    std::unique_ptr<MxDirectedGraphObject> m_previewObject;
    // The edited layout's colours while grey scale is ticked.
    std::array<TColor, kGraphElementCount> m_rememberedPens{};
    std::array<TColor, kGraphElementCount> m_rememberedFills{};
    // Values are being put on the controls: their handlers do nothing.
    bool m_updating = false;
    // The font dialog just closed: pen colours follow the fonts' colours.
    bool m_penFromFont = false;

    QComboBox* m_category = nullptr;
    QListWidget* m_elements = nullptr;
    QPushButton* m_fontButton = nullptr;
    QLineEdit* m_fontText = nullptr;
    QCheckBox* m_applyLineStyle = nullptr;
    QComboBox* m_lineStyle = nullptr;
    QCheckBox* m_applyLineWidth = nullptr;
    QSpinBox* m_lineWidth = nullptr;
    QCheckBox* m_applyRadius = nullptr;
    QSpinBox* m_radius = nullptr;
    QCheckBox* m_applyColor = nullptr;
    TColorPanel* m_color = nullptr;
    QCheckBox* m_applyFillStyle = nullptr;
    QComboBox* m_fillStyle = nullptr;
    QCheckBox* m_applyFillColor = nullptr;
    TColorPanel* m_fillColor = nullptr;
    QCheckBox* m_applyMarker = nullptr;
    QComboBox* m_marker = nullptr;
    QCheckBox* m_applyShade = nullptr;
    QSpinBox* m_shade = nullptr;
    QCheckBox* m_shadow = nullptr;
    TColorPanel* m_shadowColor = nullptr;
    QCheckBox* m_recursive = nullptr;
    QCheckBox* m_invertSelected = nullptr;
    QCheckBox* m_invertAll = nullptr;
    QCheckBox* m_greyScale = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_reset = nullptr;
    QWidget* m_preview = nullptr;
};
