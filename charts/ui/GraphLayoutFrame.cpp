/*
 * The page on which the user edits the colours, fonts, lines, fills and markers of one graph
 * layout. Edits go into a working copy, m_working, which also draws the preview; Apply copies it
 * to the edited layout, while font and colour choices are copied there at once. Control signals
 * pass through Handle, and most handlers end in SelectionRules, which enables the controls, shows
 * the topmost selected element's values and redraws the preview. Edit and ChangeMask then take a
 * control's enabled state as the sign that its property applies. The constructor notes the
 * layouts' own values in m_baseline, and the destructor writes them back, so only what Apply
 * stored stays.
 */
#include "charts/ui/GraphLayoutFrame.h"

#include <algorithm>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScopeGuard>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

#include "charts/drawing/DirectedGraphObject.h"
#include "charts/ui/ColorPanel.h"
#include "core/base/Guard.h"
#include "core/text/Vocabulary.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// The order in which the page lists the elements: areas first, then texts,
// data figures, grids and axes, curves.
constexpr int kListOrder[] = {23, 0,  1,  2,  22, 12, 3,  4,  6,  7,  8,  9,  10, 11, 5,  13, 14,
                              15, 16, 17, 18, 20, 19, 24, 25, 26, 27, 28, 30, 29, 31, 21, 32, 33};

// The categories of the list.
const GraphElementSet kCategorySets[] = {GraphElementSet::Range(0, 33), GraphProperty::kFont,
                                         GraphProperty::kFillColor, GraphProperty::kPenStyle};

// Decides what the radius box means for an element: ShowValues and Edit treat its number as the
// font's point size here and as the radius otherwise.
bool IsFontElement(int element)
{
    return GraphProperty::kFont.Contains(element);
}

// Whether every element of a non-empty selection is in the set.
bool AllIn(const QList<int>& elements, GraphElementSet set)
{
    // std::all_of is true for an empty range, so the first test is what keeps the controls
    // disabled when nothing is selected.
    return !elements.isEmpty() &&
           std::all_of(elements.begin(), elements.end(), [&](int e) { return set.Contains(e); });
}

// The text of the read-only font field. A bold italic font Sans of 10 points gives "Sans:
// /bold/italic Size: 10"; without styles the part between the colon and "Size" holds only blanks.
QString FontDescription(const KIVFont& font)
{
    QString styles;
    if (font.bold())
        styles += QStringLiteral("/bold");
    if (font.italic())
        styles += QStringLiteral("/italic");
    if (font.underline())
        styles += QStringLiteral("/underline");
    if (font.strikeOut())
        styles += QStringLiteral("/strikeout");
    return font.family() + QStringLiteral(": ") + styles + QStringLiteral(" Size: ") +
           QString::number(font.SizeInPoints());
}

// The picture of a symbol in the marker list.
QIcon SymbolIcon(int symbol)
{
    // A radius of 6 around the centre (9, 9) reaches from 3 to 15, which leaves 3 pixels free on
    // each side of the 18 pixel image.
    QImage image(18, 18, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // A throwaway layout without owner or parent, so the icon does not depend on the layout being
    // edited. The graph object below is handed its bare pointer, so the layout is declared first
    // and outlives it.
    auto layout = MxGraphLayout::Create(nullptr, nullptr, kGePlotArea, GraphLayoutElements::kMetaSeries);
    layout->SetSymbol(kGeMarker, symbol);
    layout->SetRadius(kGeMarker, 6);
    layout->SetPenColor(kGeMarker, 0);
    layout->SetFillColor(kGeMarker, MakeRGB(255, 0, 0));
    QPainter painter(&image);
    MxDirectedGraphObject object(1, 0, false, QPointF(0, 0), layout.get());
    object.DrawMarker(painter, kGeMarker, false, false, 0, 9, 9);
    // The painter has to let go of the image before the pixmap is made from it.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// The preview panel: it paints the page's picture and asks for a new one
// when its size changes.
class TLayoutPreview : public QFrame
{
public:
    // Made once by BuildControls, which also sets the resized callback; the page reaches it again
    // through PreviewOf.
    explicit TLayoutPreview(QWidget* parent) : QFrame(parent)
    {
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
        setMinimumSize(160, 120);
    }

    // Called after each resize. It is empty until BuildControls has set it, so resizeEvent tests
    // it first.
    std::function<void()> resized;
    // Written by RedrawPreview and only copied to the screen in paintEvent, so no element is drawn
    // inside a paint event. Null until the first redraw.
    QImage image;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        // Keeps the picture off the frame's border, also when the image still has the size from
        // before a resize.
        painter.setClipRect(contentsRect());
        painter.drawImage(contentsRect().topLeft(), image);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class goes first; the callback then reads the new contentsRect to size its
        // image.
        QFrame::resizeEvent(event);
        if (resized)
            resized();
    }
};

// Visit for the layout of each object below Owner (none when it owns no
// objects with layouts).
void VisitLayoutsBelow(QObject* owner, const std::function<void(IGraphLayout*)>& visit)
{
    // A null owner fails the cast just as an object without layouts does, and nothing is visited.
    // Only the direct sub-objects are handed out, null ones included; going deeper and skipping
    // nulls is the visitor's part, as in TakeBaseline.
    if (auto* objects = dynamic_cast<IGraphLayoutOwner*>(owner)) {
        for (int i = 0; i < objects->GetLayoutSubObjectCount(); ++i)
            visit(objects->GetLayoutSubObject(i));
    }
}

// The member is a plain QWidget because the preview class is local to this source. The unchecked
// cast holds as long as BuildControls puts nothing but a TLayoutPreview into m_preview.
TLayoutPreview* PreviewOf(QWidget* widget)
{
    return static_cast<TLayoutPreview*>(widget);
}

// Gives the control its object name and returns the same pointer with its own type, so a control
// can be made, named and stored in one expression.
template <class Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

}  // namespace

// The page keeps using editedLayout until its destructor has written the baseline back, so the
// layout has to outlive the page. layoutOwner may be null; the edited layout's own owner then
// serves the working copy.
TfrmGraphLayout::TfrmGraphLayout(QWidget* parent, IGraphLayout* editedLayout, QObject* layoutOwner)
    : QWidget(parent), m_edited(editedLayout), m_layoutOwner(layoutOwner)
{
    setObjectName(QStringLiteral("frmGraphLayout"));
    SetFrameHelpContext(this, kHelpContext);
    BuildControls();
    // Runs before the page changes anything in the edited layout, so the destructor can bring back
    // what was there when the page opened.
    TakeBaseline();
    // The page's own transforms start from a plain layout.
    m_edited->SetAutoColors(false);
    m_edited->SetGreyScale(false);
    m_edited->SetApplyColorShade(false);
    m_applyShade->setChecked(false);
    // The working copy has the parent, area and element set of the edited layout, so the two can
    // be copied to each other property by property. The CopyFrom below then fills in the values.
    m_working = MxGraphLayout::Create(layoutOwner ? layoutOwner : m_edited->GetLayoutOwner(),
                                      m_edited->GetParentLayout(), m_edited->GetAreaElement(),
                                      m_edited->GetElements());
    m_working->CopyFrom(m_edited, LayoutCopy::All, 0);
    // The preview object draws with the working layout through a bare pointer, so an edit shows at
    // the next redraw without any copying.
    m_previewObject = std::make_unique<MxDirectedGraphObject>(1, 0, false, QPointF(0, 0), m_working.get());
    // Comes last, because it reads the elements of m_working and, through SelectionRules, draws
    // with the preview object. Until now the list is empty, and RedrawPreview leaves both alone
    // when nothing is selected, so a resize during construction does no harm.
    FillElementList();
}

// Undoes the page in three steps: the flags of the working layout, then those of the edited one,
// then the noted values. It runs the same way after an Apply, when the noted values are the
// applied ones.
TfrmGraphLayout::~TfrmGraphLayout()
{
    // The working layout shares the objects below with the edited one: its
    // flags go off there too before it goes.  An Apply may have switched
    // Recursive off below it already: on again first, so the walk reaches
    // every layout the flags reached.
    if (m_working->GetRecursive())
        m_working->SetRecursive(true);
    // The flags go first and Recursive last: they are to be cleared below as well, which needs
    // Recursive still on.
    m_working->SetInvertSelected(false);
    m_working->SetInvertAll(false);
    m_working->SetGreyScale(false);
    m_working->SetApplyColorShade(false);
    m_working->SetAutoColors(false);
    m_working->SetRecursive(false);
    // The preview object points to the working layout, so it goes before it.
    m_previewObject.reset();
    m_working.reset();
    m_edited->SetInvertSelected(false);
    m_edited->SetInvertAll(false);
    m_edited->SetGreyScale(false);
    m_edited->SetApplyColorShade(false);
    m_edited->SetAutoColors(false);
    m_edited->SetRecursive(false);
    // What the page showed in the layouts since the last Apply (colours
    // and fonts pushed at once, edits that went down the objects below)
    // goes: a cancelled page leaves every layout as it found it.  After an
    // Apply the baseline is what Apply stored.
    for (const auto& [layout, values] : m_baseline)
        layout->SetOwnValues(values);
}

// Notes the own values of the edited layout and the layouts below it as the state to go back to.
// The constructor calls it at the start and Apply after a successful copy, which moves the point
// of return. The noted layouts are written in the destructor, so they have to live as long as the
// page.
void TfrmGraphLayout::TakeBaseline()
{
    m_baseline.clear();
    // A layout can be reached by more than one way, for instance from m_edited and again from
    // m_layoutOwner; each is noted once.
    QSet<const IGraphLayout*> seen;
    // The edited layout and every layout below its object, however deep:
    // the page reaches them through the working layout while Recursive.
    std::function<void(IGraphLayout*)> visit = [&](IGraphLayout* layout) {
        if (!layout || seen.contains(layout))
            return;
        // Marked before going deeper, so a layout that is met again among its own sub-objects ends
        // the recursion.
        seen.insert(layout);
        if (auto* own = dynamic_cast<MxGraphLayout*>(layout))
            m_baseline.emplace_back(own, own->GetOwnValues());
        // Also done for a layout that is no MxGraphLayout: its values cannot be noted, but the
        // layouts below it may still be.
        VisitLayoutsBelow(layout->GetLayoutOwner(), visit);
    };
    visit(m_edited);
    // The owner given to the constructor may differ from the edited layout's own owner, so its
    // objects are walked too. If both are the same, this pass finds only layouts already seen.
    VisitLayoutsBelow(m_layoutOwner, visit);
}

// The gate for the control signals. While m_updating is set the code itself is filling the
// controls, and a signal from that is dropped; otherwise merely showing a value would write it
// back through Edit.
template <class F>
void TfrmGraphLayout::Handle(F&& f)
{
    if (m_updating)
        return;
    Guarded(std::forward<F>(f));
}

void TfrmGraphLayout::BuildControls()
{
    auto* layout = new QGridLayout(this);

    // The element list and its category.
    auto* left = new QVBoxLayout;
    auto* categoryLabel = new QLabel(QStringLiteral("Ca&tegory:"), this);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cbCategory"));
    // The order matches kCategorySets: FillElementList uses the index of the chosen entry to pick
    // the set.
    m_category->addItems({QStringLiteral("All elements"), QStringLiteral("Font elements"),
                          QStringLiteral("Fill elements"), QStringLiteral("Line elements")});
    categoryLabel->setBuddy(m_category);
    left->addWidget(categoryLabel);
    left->addWidget(m_category);
    m_elements = new QListWidget(this);
    m_elements->setObjectName(QStringLiteral("lbElements"));
    m_elements->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Wide enough for the longest name.
    m_elements->setMinimumWidth(m_elements->fontMetrics().horizontalAdvance(GraphElementName(kGeRegionExcludedFromTrend)) +
                                m_elements->verticalScrollBar()->sizeHint().width() + 16);
    left->addWidget(m_elements, 1);
    auto* buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(QStringLiteral("&Select all"), this);
    m_selectAll->setObjectName(QStringLiteral("btnSelectAll"));
    m_reset = new QPushButton(QStringLiteral("&Reset"), this);
    m_reset->setObjectName(QStringLiteral("btnReset"));
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_reset);
    left->addLayout(buttons);
    layout->addLayout(left, 0, 0, 2, 1);

    // The properties, each with the box that says whether it applies.
    auto* properties = new QGridLayout;
    int rows = 0;
    // The counter moves on after the second widget, so the box and its control share a row.
    const auto addRow = [properties, &rows](QWidget* box, QWidget* control) {
        properties->addWidget(box, rows, 0);
        properties->addWidget(control, rows++, 1);
    };
    const auto spin = [this](const char* name, int minimum, int maximum) {
        auto* edit = Named(NewSpinBox(this), name);
        edit->setRange(minimum, maximum);
        return edit;
    };
    m_fontButton = Named(new QPushButton(QStringLiteral("&Font"), this), "btnFont");
    m_fontText = Named(new QLineEdit(this), "ebFont");
    m_fontText->setReadOnly(true);
    addRow(m_fontButton, m_fontText);

    m_applyLineStyle = Named(new QCheckBox(QStringLiteral("&Apply line style:"), this), "cbApplyLineStyle");
    m_lineStyle = Named(new QComboBox(this), "cbLineStyle");
    // The index of an entry is the pen style stored in the layout: Edit writes currentIndex and
    // ShowValues reads it back. Reordering the entries would change the meaning of stored styles.
    m_lineStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dashed"), QStringLiteral("Dotted"),
                           QStringLiteral("Dash/dot"), QStringLiteral("Dash/dot/dot"), QStringLiteral("No line")});
    addRow(m_applyLineStyle, m_lineStyle);

    m_applyLineWidth = Named(new QCheckBox(QStringLiteral("&Apply line width:"), this), "cbApplyLineWidth");
    m_lineWidth = spin("seLineWidth", 1, 100);
    addRow(m_applyLineWidth, m_lineWidth);

    m_applyRadius = Named(new QCheckBox(QStringLiteral("&Apply radius:"), this), "cbApplyRadius");
    m_radius = spin("seRadius", 0, 100);
    addRow(m_applyRadius, m_radius);

    m_applyColor = Named(new QCheckBox(QStringLiteral("&Apply color:"), this), "cbApplyColor");
    m_color = Named(new TColorPanel(this), "pnColor");
    addRow(m_applyColor, m_color);

    m_applyFillStyle = Named(new QCheckBox(QStringLiteral("&Apply fill style:"), this), "cbApplyFillStyle");
    m_fillStyle = Named(new QComboBox(this), "cbFillStyle");
    // Here too the index is the stored fill style. These eight entries take 0 to 7, and the loop
    // below adds "Dense 1" as 8 up to "Dense 7" as 14.
    m_fillStyle->addItems({QStringLiteral("Solid"), QStringLiteral("No fill"), QStringLiteral("Horizontal lines"),
                           QStringLiteral("Vertical lines"), QStringLiteral("Left diagonal"),
                           QStringLiteral("Right diagonal"), QStringLiteral("Ortogonal Cross"),
                           QStringLiteral("Diagonal Cross, ")});
    for (int i = 1; i <= 7; ++i)
        m_fillStyle->addItem(QStringLiteral("Dense %1").arg(i));
    addRow(m_applyFillStyle, m_fillStyle);

    m_applyFillColor = Named(new QCheckBox(QStringLiteral("&Apply fill color:"), this), "cbApplyFillColor");
    m_fillColor = Named(new TColorPanel(this), "pnFillColor");
    addRow(m_applyFillColor, m_fillColor);

    m_applyMarker = Named(new QCheckBox(QStringLiteral("&Apply marker:"), this), "cbApplyMarker");
    m_marker = Named(new QComboBox(this), "cbMarker");
    // The entries have only an icon; the index, 0 to 9, is the symbol number that Edit stores.
    for (int symbol = 0; symbol <= 9; ++symbol)
        m_marker->addItem(SymbolIcon(symbol), QString());
    addRow(m_applyMarker, m_marker);

    m_applyShade = Named(new QCheckBox(QStringLiteral("&Color shade:"), this), "cbColorShade");
    m_shade = spin("seColorShade", -100, 100);
    m_shade->setToolTip(QStringLiteral("Darken (+) or lighten (-) selected color(s)"));
    addRow(m_applyShade, m_shade);

    m_shadow = Named(new QCheckBox(QStringLiteral("Shadow"), this), "cbShadow");
    m_shadowColor = Named(new TColorPanel(this), "pnShadowColor");
    addRow(m_shadow, m_shadowColor);
    properties->setColumnStretch(1, 1);
    layout->addLayout(properties, 0, 1);

    m_preview = new TLayoutPreview(this);
    m_preview->setObjectName(QStringLiteral("pbPreview"));
    // Calls Guarded directly and not Handle: a resize has to redraw the picture even while
    // m_updating is set.
    PreviewOf(m_preview)->resized = [this] { Guarded([this] { RedrawPreview(); }); };
    layout->addWidget(m_preview, 1, 1);
    layout->setRowStretch(1, 1);

    auto* transforms = new QVBoxLayout;
    m_recursive = Named(new QCheckBox(QStringLiteral("&Apply recursively to all objects."), this), "cbRecursive");
    transforms->addWidget(m_recursive);
    auto* inverts = new QHBoxLayout;
    m_invertSelected = Named(new QCheckBox(QStringLiteral("I&nvert selected colors"), this), "cbInvertSelected");
    m_invertAll = Named(new QCheckBox(QStringLiteral("&Invert all colors"), this), "cbInvertAll");
    m_greyScale = Named(new QCheckBox(QStringLiteral("&Grey scale"), this), "cbGreyScale");
    inverts->addWidget(m_invertSelected);
    inverts->addWidget(m_invertAll);
    inverts->addWidget(m_greyScale);
    inverts->addStretch();
    transforms->addLayout(inverts);
    layout->addLayout(transforms, 2, 0, 1, 2);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);

    // The signals activated and clicked come only from the user, not from setCurrentIndex or
    // setChecked. Code that ticks a box therefore has to run SelectionRules itself. The spin boxes
    // below differ: valueChanged also comes from setValue.
    connect(m_category, &QComboBox::activated, this, [this] { Handle([this] { FillElementList(); }); });
    connect(m_elements, &QListWidget::itemSelectionChanged, this, [this] { Handle([this] { SelectionRules(); }); });
    for (QCheckBox* box : ApplyBoxes())
        connect(box, &QCheckBox::clicked, this, [this] { Handle([this] { SelectionRules(); }); });
    for (QComboBox* list : {m_lineStyle, m_fillStyle, m_marker})
        connect(list, &QComboBox::activated, this, [this] { Handle([this] { Edit(); }); });
    for (QSpinBox* spin : {m_lineWidth, m_radius, m_shade}) {
        connect(spin, &QSpinBox::valueChanged, this, [this, spin] {
            // A box whose text was just cleared holds no number to store, so the edit waits until
            // something is typed.
            if (!spin->text().isEmpty())
                Handle([this] { Edit(); });
        });
    }
    connect(m_fontButton, &QPushButton::clicked, this, [this] { Handle([this] { ChooseFont(); }); });
    for (TColorPanel* panel : {m_color, m_fillColor, m_shadowColor})
        connect(panel, &TColorPanel::colorChosen, this, [this, panel] { Handle([this, panel] { ColorChosen(panel); }); });
    // A shadow ticked or unticked is an edit of its own.
    connect(m_shadow, &QCheckBox::clicked, this, [this] { Handle([this] { Edit(); }); });
    connect(m_invertSelected, &QCheckBox::clicked, this, [this] { Handle([this] { InvertSelectedClicked(); }); });
    connect(m_invertAll, &QCheckBox::clicked, this, [this] { Handle([this] { InvertAllClicked(); }); });
    connect(m_greyScale, &QCheckBox::clicked, this, [this] { Handle([this] { GreyScaleClicked(); }); });
    connect(m_recursive, &QCheckBox::clicked, this, [this] { Handle([this] { RecursiveClicked(); }); });
    // This box is wired apart from the ApplyBoxes, since unticking it also has to put the shade
    // back to 0.
    connect(m_applyShade, &QCheckBox::clicked, this, [this] { Handle([this] { ColorShadeClicked(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { Handle([this] { Reset(); }); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { Handle([this] { SelectAll(); }); });
}

// The boxes that only decide whether a property applies; a click on one just runs the rules, and
// RecursiveClicked unticks them together. The shade and shadow boxes are left out because their
// clicks do more.
QList<QCheckBox*> TfrmGraphLayout::ApplyBoxes() const
{
    return {m_applyLineStyle, m_applyLineWidth, m_applyRadius,    m_applyColor,
            m_applyFillStyle, m_applyFillColor, m_applyMarker};
}

// --- The list and the selection rules -------------------------------------------

QList<int> TfrmGraphLayout::ListedElements() const
{
    // The element number is kept in the item's UserRole data. The row says nothing about it, as
    // the rows follow kListOrder and the category.
    QList<int> elements;
    for (int i = 0; i < m_elements->count(); ++i)
        elements << m_elements->item(i)->data(Qt::UserRole).toInt();
    return elements;
}

// The result is in list order, not in the order of clicking. Its first entry is therefore the
// topmost selected row, the one whose values and sample are shown.
QList<int> TfrmGraphLayout::SelectedElements() const
{
    QList<int> elements;
    for (int i = 0; i < m_elements->count(); ++i) {
        if (m_elements->item(i)->isSelected())
            elements << m_elements->item(i)->data(Qt::UserRole).toInt();
    }
    return elements;
}

// Makes the selection exactly the given elements. Those not in the list are passed over, and an
// empty argument clears the selection.
void TfrmGraphLayout::SelectElements(const QList<int>& elements)
{
    {
        // Without the blocker each row that changes would run the rules and redraw the preview;
        // this way both happen once, below.
        QSignalBlocker blocker(m_elements);
        for (int i = 0; i < m_elements->count(); ++i) {
            QListWidgetItem* item = m_elements->item(i);
            item->setSelected(elements.contains(item->data(Qt::UserRole).toInt()));
        }
    }
    SelectionRules();
}

// Lists the elements that the working layout has and the category allows, and selects the first
// one. The earlier selection is lost, so Reset selects its elements only after calling this.
void TfrmGraphLayout::FillElementList()
{
    const GraphElementSet owned = m_working->GetElements();
    // A combo box without a current entry gives -1, which the clamp turns into 0, the set of all
    // elements.
    const GraphElementSet category = kCategorySets[std::clamp(m_category->currentIndex(), 0, 3)];
    {
        QSignalBlocker blocker(m_elements);
        m_elements->clear();
        for (int e : kListOrder) {
            if (!owned.Contains(e) || !category.Contains(e))
                continue;
            auto* item = new QListWidgetItem(GraphElementName(e), m_elements);
            item->setData(Qt::UserRole, e);
        }
        if (m_elements->count() > 0) {
            m_elements->setCurrentRow(0);
            m_elements->item(0)->setSelected(true);
        }
    }
    SelectionRules();
}

// Brings the controls in line with the selection and the ticked boxes. It has to run after each
// change of either, because Edit and ChangeMask go by what it enabled.
void TfrmGraphLayout::SelectionRules()
{
    const QList<int> selected = SelectedElements();
    const bool fonts = AllIn(selected, GraphProperty::kFont);
    const bool lines = AllIn(selected, GraphProperty::kPenStyle);
    const bool fills = AllIn(selected, GraphProperty::kFillColor);
    const bool colors = AllIn(selected, GraphProperty::kPenColor);
    // The radius box serves two kinds of element, but not mixed: a selection of fonts only or of
    // radius elements only enables it, one of each leaves it off.
    const bool radii = AllIn(selected, GraphProperty::kRadius) || fonts;
    const bool markers = AllIn(selected, GraphProperty::kSymbol);
    const bool shadows = AllIn(selected, GraphProperty::kShadow);

    m_fontButton->setEnabled(fonts);
    m_fontText->setEnabled(fonts);
    m_applyLineStyle->setEnabled(lines);
    m_applyLineWidth->setEnabled(lines);
    m_applyFillStyle->setEnabled(fills);
    m_applyFillColor->setEnabled(fills);
    m_applyColor->setEnabled(colors);
    m_applyRadius->setEnabled(radii);
    m_applyRadius->setText(fonts ? QStringLiteral("Apply font size") : QStringLiteral("&Apply radius:"));
    m_applyMarker->setEnabled(markers);
    m_shadow->setEnabled(shadows);
    // A shade changes pen and fill colours, so it is offered only when one of the two colour boxes
    // is ticked.
    m_applyShade->setEnabled(colors && (m_applyColor->isChecked() || m_applyFillColor->isChecked()));

    // A value control is enabled only when its box can be used and is ticked. The boxes must have
    // their own state by now, which is why they are set above.
    const auto follows = [](QWidget* control, QCheckBox* box) {
        control->setEnabled(box->isEnabled() && box->isChecked());
    };
    follows(m_lineStyle, m_applyLineStyle);
    follows(m_lineWidth, m_applyLineWidth);
    follows(m_radius, m_applyRadius);
    follows(m_color, m_applyColor);
    follows(m_fillStyle, m_applyFillStyle);
    follows(m_fillColor, m_applyFillColor);
    follows(m_marker, m_applyMarker);
    follows(m_shade, m_applyShade);
    follows(m_shadowColor, m_shadow);
    // Markers going recursively take their symbol along.
    if (m_recursive->isChecked() && !m_marker->isEnabled()) {
        // Has to follow the calls above, which would disable the list again. With the list
        // enabled, ChangeMask includes the symbols whatever is selected.
        m_marker->setEnabled(true);
        m_applyMarker->setChecked(true);
    }

    // With several elements selected only the topmost one's values are shown, and a later Edit
    // gives them to the whole selection. With line widths 1 and 3 the box shows 1; if the width is
    // ticked, the next edit makes both 1.
    if (!selected.isEmpty())
        ShowValues(selected.first());
    RedrawPreview();
}

// Fills the controls from the working layout with m_updating set, so the spin boxes do not start
// an Edit. It clears the flag at its end, so a caller that needs the flag must not count on it
// after this or after SelectionRules.
void TfrmGraphLayout::ShowValues(int element)
{
    m_updating = true;
    QPalette palette = m_fontText->palette();
    // The field is enabled only when the whole selection consists of font elements, so the font is
    // asked for only there.
    if (m_fontText->isEnabled()) {
        m_fontText->setText(FontDescription(*m_working->GetFont(element)));
        palette.setColor(QPalette::Base, ToQColor(clWindow));
    } else {
        m_fontText->clear();
        palette.setColor(QPalette::Base, ToQColor(clButton));
    }
    m_fontText->setPalette(palette);
    // A value past the end of a list shows as no entry: with the six line styles 5 is "No line",
    // and 6 gives index -1.
    const auto show = [](QComboBox* list, int value) { list->setCurrentIndex(value < list->count() ? value : -1); };
    show(m_lineStyle, m_working->GetPenStyle(element));
    show(m_fillStyle, m_working->GetFillStyle(element));
    show(m_marker, m_working->GetSymbol(element));
    m_lineWidth->setValue(m_working->GetLineWidth(element));
    m_color->SetColor(m_working->GetPenColor(element));
    m_fillColor->SetColor(m_working->GetFillColor(element));
    m_shadow->setChecked(m_working->GetShadow(element));
    m_shadowColor->SetColor(m_working->GetShadowColor());
    m_shade->setValue(m_working->GetColorShade(element));
    m_radius->setValue(IsFontElement(element) ? m_working->GetFont(element)->SizeInPoints()
                                              : m_working->GetRadius(element));
    m_updating = false;
}

// Tells CopyFrom which properties to take over, one bit for each enabled control. With just the
// pen colour and line width enabled the mask is PenColors and LineWidths, and the other properties
// covered here are left out.
int TfrmGraphLayout::ChangeMask() const
{
    // Reset switches AutoColors on, and then the defaults have to arrive whole and not only where
    // a control is enabled.
    if (m_working->GetAutoColors())
        return LayoutCopy::All;
    int mask = 0;
    if (m_color->isEnabled())
        mask |= LayoutCopy::PenColors;
    if (m_fillColor->isEnabled())
        mask |= LayoutCopy::FillColors;
    if (m_fillStyle->isEnabled())
        mask |= LayoutCopy::FillStyles;
    if (m_lineStyle->isEnabled())
        mask |= LayoutCopy::PenStyles;
    if (m_lineWidth->isEnabled())
        mask |= LayoutCopy::LineWidths;
    if (m_marker->isEnabled())
        mask |= LayoutCopy::Symbols;
    if (m_radius->isEnabled())
        mask |= LayoutCopy::RadiiAndFontSizes;
    return mask;
}

// --- Edits ----------------------------------------------------------------------------

// Every enabled control writes its value to each selected element of the
// working layout, which owns what it edits while the elements are marked.
void TfrmGraphLayout::Edit()
{
    MxGraphLayout& working = *m_working;
    // Starts from an empty set, so elements marked by an earlier edit do not stay marked.
    working.SetEditSet({});
    GraphElementSet editing;
    for (int e : SelectedElements()) {
        editing.Insert(e);
        // The element is marked before the setters run. The set grows with the loop, and at the
        // end the whole selection is marked.
        working.SetEditSet(editing);
        if (m_color->isEnabled()) {
            // After a font choice each element takes the colour of its own font; otherwise they
            // all get the colour in the panel.
            const KIVFont* font = m_penFromFont ? working.GetFont(e) : nullptr;
            working.SetPenColor(e, font ? font->Color() : m_color->Color());
        }
        if (m_lineStyle->isEnabled())
            working.SetPenStyle(e, m_lineStyle->currentIndex());
        if (m_lineWidth->isEnabled())
            working.SetLineWidth(e, m_lineWidth->value());
        if (m_fillStyle->isEnabled())
            working.SetFillStyle(e, m_fillStyle->currentIndex());
        if (m_marker->isEnabled())
            working.SetSymbol(e, m_marker->currentIndex());
        if (m_shadow->isEnabled())
            working.SetShadow(e, m_shadow->isChecked());
        // The shadow colour belongs to the layout and not to an element, so each round of the loop
        // sets the same value.
        if (m_shadowColor->isEnabled())
            working.SetShadowColor(m_shadowColor->Color());
        if (m_fillColor->isEnabled())
            working.SetFillColor(e, m_fillColor->Color());
        if (m_radius->isEnabled()) {
            // The spin box goes down to 0, which a radius may be but a point size may not: 0
            // becomes 1 for a font.
            if (KIVFont* font = IsFontElement(e) ? working.GetFont(e) : nullptr)
                font->setPointSize(std::max(1, m_radius->value()));
            else
                working.SetRadius(e, m_radius->value());
        }
        // Stands after the colour setters, because a shade other than 0 replaces what they wrote.
        // At 0 their colours stay.
        if (m_shade->isEnabled()) {
            const int shade = m_shade->value();
            working.SetColorShade(e, shade);
            if (shade != 0) {
                // Starts from the edited layout's colour and not the working one, so shades do not
                // add up: going from 20 to 30 darkens the unshaded colour by 0.3, not the colour
                // already darkened by 0.2.
                working.SetPenColor(e, DarkenColor(m_edited->GetPenColor(e), shade / 100.0));
                working.SetFillColor(e, DarkenColor(m_edited->GetFillColor(e), shade / 100.0));
            }
        }
    }
    SelectionRules();
}

// Copies the enabled properties to the edited layout before an Apply. The baseline is not taken
// again here, so closing the page without Apply takes the change back. Linked layouts get nothing
// until Apply.
void TfrmGraphLayout::PushToEdited()
{
    m_edited->CopyFrom(m_working.get(), ChangeMask(), 0);
}

void TfrmGraphLayout::ChooseFont()
{
    const QList<int> selected = SelectedElements();
    if (selected.isEmpty())
        return;
    const KIVFont* current = m_working->GetFont(selected.first());
    // The dialog opens with the topmost element's font, or with the page's own font if that
    // element has none.
    QFontDialog dialog(current ? *current : font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    GraphElementSet editing = m_working->GetEditSet();
    for (int e : selected) {
        editing.Insert(e);
        m_working->SetEditSet(editing);
        // Only the typeface, style and size come from the dialog; each element keeps its font
        // colour.
        if (KIVFont* font = m_working->GetFont(e))
            *font = KIVFont(chosen, font->Color());
    }
    // Setting the radius box sends valueChanged, which would run Edit before the boxes below are
    // set.
    m_updating = true;
    m_radius->setValue(KIVFont(chosen).SizeInPoints());
    // Ticked so that the rules enable the size and colour controls; Edit then writes both and
    // ChangeMask lets them through to the edited layout.
    m_applyRadius->setChecked(true);
    m_applyColor->setChecked(true);
    m_applyShade->setChecked(false);
    m_updating = false;
    SelectionRules();
    // Each element's pen colour follows its font's.
    m_penFromFont = true;
    // The guard clears the flag also when Edit or the copy throws; left set, it would make later
    // colour choices take the font's colour.
    const auto done = qScopeGuard([this] { m_penFromFont = false; });
    Edit();
    PushToEdited();
}

void TfrmGraphLayout::ColorChosen(TColorPanel* panel)
{
    // Kept aside because SelectionRules fills the panels from the working layout, which does not
    // have the new colour yet.
    const TColor chosen = panel->Color();
    if (panel != m_shadowColor) {
        // With a shade still on, Edit would write the shaded old colour over the one just chosen.
        // The shadow colour is not shaded, so its panel skips this.
        m_applyShade->setChecked(false);
        // The rules show the first element's values again: the panel keeps
        // the colour just chosen.
        SelectionRules();
        panel->SetColor(chosen);
    }
    Edit();
    PushToEdited();
}

// --- The transform boxes and buttons ------------------------------------------------------

void TfrmGraphLayout::InvertSelectedClicked()
{
    MxGraphLayout& working = *m_working;
    // The state of the box is not looked at: ticking and unticking both invert the current working
    // colours once. Nothing reaches the edited layout before Apply, which also passes the flag on.
    for (int e : SelectedElements()) {
        if (m_applyColor->isChecked())
            working.SetPenColor(e, InvertColor(working.GetPenColor(e)));
        if (GraphProperty::kFillColor.Contains(e) && m_applyFillColor->isChecked())
            working.SetFillColor(e, InvertColor(working.GetFillColor(e)));
        // For a font element the font's colour leads: its inverse also becomes the pen colour,
        // replacing the one set above and not depending on the colour box.
        if (KIVFont* font = IsFontElement(e) ? working.GetFont(e) : nullptr) {
            font->SetColor(InvertColor(font->Color()));
            working.SetPenColor(e, font->Color());
        }
    }
    SelectionRules();
}

void TfrmGraphLayout::InvertAllClicked()
{
    MxGraphLayout& working = *m_working;
    SelectElements(ListedElements());
    // Goes through the full range of elements, so those that the category keeps out of the list
    // are inverted too.
    for (int e = 0; e < kGraphElementCount; ++e)
        working.SetPenColor(e, InvertColor(working.GetPenColor(e)));
    for (int e = kGeObjectText; e <= kGeDiagramArea; ++e)
        working.SetFillColor(e, InvertColor(working.GetFillColor(e)));
    // Runs after the pen loop, since the fonts take over the pen colours already inverted there.
    // The font of kGeObjectText is passed over and keeps its colour.
    for (int e = 0; e <= kGePlotArea; ++e) {
        if (e == kGeObjectText)
            continue;
        if (KIVFont* font = working.GetFont(e))
            font->SetColor(working.GetPenColor(e));
    }
    working.SetShadowColor(InvertColor(working.GetShadowColor()));
    SelectionRules();
}

void TfrmGraphLayout::GreyScaleClicked()
{
    MxGraphLayout& working = *m_working;
    m_applyShade->setChecked(false);
    if (m_greyScale->isChecked()) {
        // Set before the flags, so that they go down to the objects below when the user asked for
        // that.
        working.SetRecursive(m_recursive->isChecked());
        working.SetAutoColors(false);
        working.SetGreyScale(true);
        for (int e = 0; e < kGraphElementCount; ++e) {
            // Remembered from the edited layout before the working colours turn grey. Unticking
            // therefore returns to the edited layout's colours, not to working values that were
            // never copied there.
            m_rememberedPens[static_cast<std::size_t>(e)] = m_edited->GetPenColor(e);
            m_rememberedFills[static_cast<std::size_t>(e)] = m_edited->GetFillColor(e);
        }
        SelectElements(ListedElements());
        for (int e = 0; e < kGraphElementCount; ++e) {
            working.SetPenColor(e, GrayOf(working.GetPenColor(e)));
            if (GraphProperty::kFillColor.Contains(e))
                working.SetFillColor(e, GrayOf(working.GetFillColor(e)));
            // Uses the pen colour made grey just above, so text and pen get the same grey.
            if (KIVFont* font = IsFontElement(e) ? working.GetFont(e) : nullptr)
                font->SetColor(working.GetPenColor(e));
        }
    } else {
        working.SetGreyScale(false);
        for (int e = 0; e < kGraphElementCount; ++e) {
            working.SetPenColor(e, m_rememberedPens[static_cast<std::size_t>(e)]);
            if (GraphProperty::kFillColor.Contains(e))
                working.SetFillColor(e, m_rememberedFills[static_cast<std::size_t>(e)]);
        }
    }
    SelectionRules();
}

// Switches the working layout between the object alone and the objects below it as well, and
// starts the list afresh.
void TfrmGraphLayout::RecursiveClicked()
{
    const bool recursive = m_recursive->isChecked();
    m_working->SetRecursive(recursive);
    if (recursive) {
        // Unticked so that nothing spreads downwards unless the user chooses it after this click.
        // The marker is the exception: the rules run by FillElementList tick it again.
        for (QCheckBox* box : ApplyBoxes())
            box->setChecked(false);
        m_applyShade->setChecked(false);
    }
    FillElementList();
}

void TfrmGraphLayout::ColorShadeClicked()
{
    if (!m_applyShade->isChecked()) {
        // The flag keeps the change to 0 from running Edit, which would write the ticked
        // properties to the selection.
        m_updating = true;
        m_shade->setValue(0);
        m_updating = false;
    }
    SelectionRules();
}

// Puts the defaults into the working layout only; the edited one gets them with the next copy.
void TfrmGraphLayout::Reset()
{
    m_invertSelected->setChecked(false);
    m_invertAll->setChecked(false);
    MxGraphLayout& working = *m_working;
    working.SetInvertSelected(false);
    working.SetInvertAll(false);
    // Recursive follows the box before the other calls, so the defaults go as far down as the user
    // asked.
    working.SetRecursive(m_recursive->isChecked());
    working.SetGreyScale(false);
    // Besides its effect on the layout, this makes ChangeMask return All, so an Apply after a
    // Reset takes over everything.
    working.SetAutoColors(true);
    working.SetDefaults();
    FillElementList();
    // FillElementList leaves just the first row selected; this widens the selection to the whole
    // list.
    SelectAll();
}

// Selects what the current category lists, not the elements it leaves out.
void TfrmGraphLayout::SelectAll()
{
    SelectElements(ListedElements());
}

// --- Apply -----------------------------------------------------------------------------------

void TfrmGraphLayout::Apply()
{
    // The edited layout is always the first to be written; the linked ones follow it.
    QList<IGraphLayout*> layouts{m_edited};
    // Unless the change goes down the objects, the same object of every
    // linked chart takes it too.
    if (!m_recursive->isChecked()) {
        if (auto* owner = dynamic_cast<IGraphLayoutOwner*>(m_edited->GetLayoutOwner()))
            layouts << owner->GetLinkedLayouts();
    }
    // Worked out once from the controls and the working layout, so each target takes the same
    // properties.
    const int mask = ChangeMask();
    // The flags are only for this copy: off again also when it fails.
    const auto switchOff = [&] {
        // Covers the whole list, including layouts a failed copy never got to. Recursive goes
        // last, so the flags before it are still cleared in the objects below.
        for (IGraphLayout* layout : layouts) {
            if (!layout)
                continue;
            layout->SetInvertSelected(false);
            layout->SetInvertAll(false);
            layout->SetGreyScale(false);
            layout->SetApplyColorShade(false);
            layout->SetRecursive(false);
        }
    };
    try {
        for (IGraphLayout* layout : layouts) {
            if (!layout)
                continue;
            // Recursive comes first so that the flags reach the layouts below, and the copy comes
            // last because it is to run with the flags set.
            layout->SetRecursive(m_recursive->isChecked());
            layout->SetInvertSelected(m_invertSelected->isChecked());
            layout->SetInvertAll(m_invertAll->isChecked());
            layout->SetGreyScale(m_greyScale->isChecked());
            layout->SetApplyColorShade(m_applyShade->isChecked());
            layout->CopyFrom(m_working.get(), mask, 0);
        }
    } catch (...) {
        // The exception goes on to the caller and TakeBaseline is not reached, so closing the page
        // still returns the edited layout to its earlier values.
        switchOff();
        throw;
    }
    switchOff();
    // What is stored now is what a later Cancel goes back to.
    TakeBaseline();
}

// --- Preview -------------------------------------------------------------------------------

const QImage& TfrmGraphLayout::PreviewImage() const
{
    return PreviewOf(m_preview)->image;
}

void TfrmGraphLayout::showEvent(QShowEvent* event)
{
    // The picture is drawn anew each time the page appears, at the size the preview has by then.
    QWidget::showEvent(event);
    Guarded([this] { RedrawPreview(); });
}

void TfrmGraphLayout::RedrawPreview()
{
    TLayoutPreview* preview = PreviewOf(m_preview);
    // At least 1 by 1 pixel, since a painter cannot work on an empty image.
    const QSize size = preview->contentsRect().size().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(ToQColor(clWindow));
    // Without a selection the picture is just the background, and the preview object is not used.
    const QList<int> selected = SelectedElements();
    if (!selected.isEmpty()) {
        QPainter painter(&image);
        MxDirectedGraphObject& object = *m_previewObject;
        // One less than the size, so the right and bottom edges fall on the last pixel: an image
        // 201 wide is drawn from 0 to 200.
        const double w = size.width() - 1;
        const double h = size.height() - 1;
        // Margins grow with the picture but stay at 10 pixels or more. For w = 200 they are 15 and
        // 30; for w = 100 the outer one would be 7.5 and becomes 10, the inner one is 15.
        const double outerX = std::max(10.0, 0.075 * w);
        const double outerY = std::max(10.0, 0.075 * h);
        const double innerX = std::max(10.0, 0.15 * w);
        const double innerY = std::max(10.0, 0.15 * h);
        // Drawn from the outermost box inwards, as each one covers part of the one before.
        object.DrawBoxXY(painter, kGeDiagramArea, false, 0, 0, w, h);
        object.DrawBoxXY(painter, kGeChartArea, false, outerX, outerY, w - outerX, h - outerY);
        object.DrawBoxXY(painter, kGePlotArea, false, innerX, innerY, w - innerX, h - innerY);
        DrawSample(painter, object, selected.first(), QRectF(QPointF(innerX, innerY), QPointF(w - innerX, h - innerY)));
    }
    // The painter's block has ended, so the image is finished before it is handed over.
    preview->image = image;
    preview->update();
}

// A sample of the element in the plot area, drawn with the working layout.
void TfrmGraphLayout::DrawSample(QPainter& painter, MxDirectedGraphObject& object, int element,
                                 const QRectF& plot)
{
    // y grows downwards, so a smaller y is higher in the picture in the offsets below.
    const QPointF c = plot.center();
    const double w = plot.width();
    const double h = plot.height();
    // RedrawPreview has already drawn these three as boxes. The test stands before the font test,
    // so they get no sample text either.
    if (element == kGePlotArea || element == kGeChartArea || element == kGeDiagramArea)
        return;
    if (IsFontElement(element)) {
        const QString text = QStringLiteral("Text");
        // From kGeObjectText on the elements have a box behind their text, 6 pixels wider on each
        // side and 4 higher above and below: text of 30 by 12 gets a box of 42 by 20. It is drawn
        // first so the text lies on it.
        if (element >= kGeObjectText) {
            const QSize extent = object.TextExtent(painter, element, text);
            object.DrawBoxXY(painter, element, false, c.x() - extent.width() / 2.0 - 6,
                             c.y() - extent.height() / 2.0 - 4, c.x() + extent.width() / 2.0 + 6,
                             c.y() + extent.height() / 2.0 + 4);
        }
        object.DrawText(painter, element, 0, clWindow, false, GraphAlign::Center, GraphAlign::Center, false, text,
                        c.x(), c.y());
        return;
    }
    switch (element) {
    case kGeBar:
    case kGeBarInterpolated:
    case kGeStdErrorBox:
    case kGeRegionExcludedFromTrend:
    case kGeConfidenceBand:
        // A bar standing on the bottom of the plot, a third of its width and up to a sixth below
        // its top. In a plot of 150 by 120 it is 50 wide and 100 high.
        object.DrawBoxXY(painter, element, false, c.x() - w / 6, c.y() - h / 3, c.x() + w / 6, plot.bottom());
        break;
    case kGeMarker:
    case kGeSelectedData:
    case kGeDataExcludedFromTrend:
    case kGeMarkerOutlier:
        // Three markers rising to the right. In a plot of 200 by 120 they lie 50 left and 20 below
        // the centre, on it, and 50 right and 20 above it.
        for (int i = -1; i <= 1; ++i)
            object.DrawMarker(painter, element, false, false, 0, c.x() + i * w / 4, c.y() - i * h / 6);
        break;
    case kGeMajorGrid:
    case kGeIntervalGrid:
        for (double y : {plot.top() + h / 3, plot.top() + 2 * h / 3})
            object.DrawLine(painter, element, plot.left(), y, plot.right(), y);
        break;
    case kGeAxis:
    case kGeMajorTick:
    case kGeMinorTick: {
        // An axis and its ticks make sense only together, so the same picture serves whichever of
        // the three is selected.
        const double y = plot.bottom() - h / 4;
        object.DrawLine(painter, kGeAxis, plot.left() + 5, y, plot.right() - 5, y);
        const int steps = 8;
        // Eight steps make nine ticks, both ends included: the five even ones are major and 8
        // pixels long, the four odd ones minor and 4 long. In a plot 170 wide they stand 20 apart.
        for (int i = 0; i <= steps; ++i) {
            const double x = plot.left() + 5 + i * (w - 10) / steps;
            if (i % 2 == 0)
                object.DrawLine(painter, kGeMajorTick, x, y, x, y + 8);
            else
                object.DrawLine(painter, kGeMinorTick, x, y, x, y + 4);
        }
        break;
    }
    default: {
        // Curves: a rising line through the plot area.
        const QPointF points[] = {{plot.left() + 5, plot.bottom() - 5},
                                  {c.x() - w / 6, c.y()},
                                  {c.x() + w / 6, c.y() - h / 6},
                                  {plot.right() - 5, plot.top() + 5}};
        // Four points make three segments, so the loop stops one short of the last point.
        for (int i = 0; i + 1 < 4; ++i)
            object.DrawSegment(painter, element, points[i], points[i + 1]);
        break;
    }
    }
}
