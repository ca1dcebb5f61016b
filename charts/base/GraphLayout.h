#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QVarLengthArray>

#include "charts/base/IGraphLayout.h"
#include "core/drawing/KIVFont.h"
#include "core/files/Xml.h"

// The look of the graph elements of one object (IGraphLayout.h tells the
// whole story).  A layout is made by its owner with the elements it owns,
// its area element and the layout it starts from:
//
//   auto layout = MxGraphLayout::Create(chart, parentLayout, kGeChartArea,
//                                       GraphLayoutElements::kChart);
//   layout->Open(*element);          // when the owner is read from a file
//   layout->Save(element);           // into the owner's own element
//
// Every per-element value is kept for all 34 elements, so any element
// number is safe to ask and to set; which elements a file stores, the page
// edits and the defaults fill follows the applicability sets.  The walks
// over the objects below a layout (the recursive setters, CopyFrom,
// GetElements, the inherited getters) meet each layout once, so a diagram
// that links itself, or a chart linked twice, is reached once.
class MxGraphLayout : public IGraphLayout, public IDataExchange
{
public:
    // Stores the arguments and sets the defaults (from Parent when given).
    // Owner is the object the layout belongs to (not owned); when it is an
    // IGraphLayoutOwner its objects below are the layout's sub-objects
    // while Recursive.  The default font is copied.
    MxGraphLayout(QObject* owner, IGraphLayout* parent, int areaElement, GraphElementSet elements,
                  const KIVFont* defaultFont = nullptr);
    static std::unique_ptr<MxGraphLayout> Create(QObject* owner, IGraphLayout* parent, int areaElement,
                                                 GraphElementSet elements,
                                                 const KIVFont* defaultFont = nullptr);
    ~MxGraphLayout() override;

    MxGraphLayout(const MxGraphLayout&) = delete;
    MxGraphLayout& operator=(const MxGraphLayout&) = delete;

    TColor GetPenColor(int element) const override;
    int GetPenStyle(int element) const override;
    TColor GetFillColor(int element) const override;
    int GetFillStyle(int element) const override;
    int GetLineWidth(int element) const override;
    KIVFont* GetFont(int element) const override;
    int GetRadius(int element) const override;
    int GetSymbol(int element) const override;
    bool GetShadow(int element) const override;
    int GetColorShade(int element) const override;
    TColor GetShadowColor() const override { return m_shadowColor; }
    GraphElementSet GetElements() const override;
    int GetAreaElement() const override { return m_areaElement; }
    IGraphLayout* GetParentLayout() const override { return m_parent; }
    const KIVFont* GetDefaultFont() const override { return m_defaultFont ? &*m_defaultFont : nullptr; }
    int GetSubObjectCount() const override;
    IGraphLayout* GetSubObjectLayout(int index) const override;
    bool GetRecursive() const override { return m_recursive; }
    bool GetInvertSelected() const override { return m_invertSelected; }
    bool GetInvertAll() const override { return m_invertAll; }
    bool GetGreyScale() const override { return m_greyScale; }
    bool GetApplyColorShade() const override { return m_applyColorShade; }
    bool GetAutoColors() const override { return m_autoColors; }

    void SetPenColor(int element, TColor color) override;
    void SetPenStyle(int element, int style) override;
    void SetFillColor(int element, TColor color) override;
    void SetFillStyle(int element, int style) override;
    void SetLineWidth(int element, int width) override;
    void SetRadius(int element, int radius) override;
    void SetFont(int element, const KIVFont& font) override;
    void SetSymbol(int element, int symbol) override;
    void SetShadow(int element, bool shadow) override;
    void SetColorShade(int element, int percent) override;
    void SetShadowColor(TColor color) override;
    void SetRecursive(bool value) override;
    void SetInvertSelected(bool value) override;
    void SetInvertAll(bool value) override;
    void SetGreyScale(bool value) override;
    void SetApplyColorShade(bool value) override;
    void SetAutoColors(bool value) override;
    void CopyFrom(const IGraphLayout* source, int mask, int paletteIndex) override;
    void SetDefaults() override;
    QObject* GetLayoutOwner() const override { return m_owner; }

    // The colours, symbols and trend width of the series at palette
    // position Index (0 for the first series); a negative index changes
    // nothing.
    void SetPaletteColors(int index);

    // The values a layout holds of its own (colours, styles, widths,
    // radii, symbols, shadows, shades and fonts; not the transient flags
    // nor the edit set).  The layout page keeps them while it shows its
    // edits in the layouts and puts them back when it is cancelled.  Fonts
    // are assigned in place: a font handed out by GetFont stays valid.
    struct OwnValues
    {
        std::array<TColor, kGraphElementCount> PenColor{};
        std::array<TColor, kGraphElementCount> FillColor{};
        std::array<int, kGraphElementCount> PenStyle{};
        std::array<int, kGraphElementCount> FillStyle{};
        std::array<int, kGraphElementCount> LineWidth{};
        std::array<int, kGraphElementCount> Radius{};
        std::array<int, kGraphElementCount> Symbol{};
        std::array<bool, kGraphElementCount> Shadow{};
        std::array<int, kGraphElementCount> ColorShade{};
        TColor ShadowColor = 0;
        std::array<KIVFont, 13> Fonts;
    };
    OwnValues GetOwnValues() const;
    void SetOwnValues(const OwnValues& values);

    // The elements the layout page edits together: while it is not empty,
    // a property is owned only when every edited element has it.
    GraphElementSet GetEditSet() const { return m_editSet; }
    void SetEditSet(GraphElementSet elements) { m_editSet = elements; }

    // The attribute "shdcol", then per element "PCL", "FCL", "FST", "PST",
    // "LWT", "RAD", "SYM", "SHA" + code, then a child "FON" + code per font.
    // Open keeps the current value of every absent attribute; a colour,
    // style, width or radius that is no integer raises EConvertError.
    void Open(const XmlElement& node) override;
    // Writes what the getters answer (inherited values included) and the
    // own fonts; never the shades, the edit set or the transient flags.
    void Save(XmlElement& node) override;

    // The number that names an element in attribute names (element 14 is
    // 310); 0 for a number that is no element.
    static int GraphElementCode(int element);

private:
    // The layouts one walk has met (few: a diagram's charts, their axes
    // and series).
    class Visits
    {
    public:
        bool contains(const IGraphLayout* layout) const { return m_layouts.contains(layout); }
        void insert(const IGraphLayout* layout)
        {
            if (!contains(layout))
                m_layouts.append(layout);
        }

    private:
        QVarLengthArray<const IGraphLayout*, 16> m_layouts;
    };
    enum class Property { PenColor, PenStyle, FillColor, FillStyle, LineWidth, Radius, Symbol, Shadow, ColorShade };

    bool Owns(int element, GraphElementSet property) const;
    int OwnValue(Property property, int element) const;
    int InheritedValue(Property property, int element, Visits& seen) const;
    KIVFont* FontIn(int element, Visits& seen) const;
    GraphElementSet ElementsIn(Visits& seen) const;
    // The first sub-object this walk has not met.
    IGraphLayout* FirstSubObject(const Visits& seen) const;
    // Stores through Store here and, while Recursive, in every sub-object
    // not met before (Public is how a layout of another kind is reached).
    void Cascade(Visits& seen, const std::function<void(MxGraphLayout&)>& store,
                 const std::function<void(IGraphLayout&)>& publicCall);
    // A transient flag stored here and passed on while Recursive.
    void CascadeFlag(bool MxGraphLayout::*flag, void (IGraphLayout::*setter)(bool), bool value);
    void RecursiveIn(bool value, Visits& seen);
    void CopyFromIn(const IGraphLayout* source, int mask, int paletteIndex, Visits& seen);
    QList<IGraphLayout*> SubObjects() const;

    QObject* m_owner;
    IGraphLayout* m_parent;
    int m_areaElement;
    GraphElementSet m_elements;
    GraphElementSet m_editSet;
    std::optional<KIVFont> m_defaultFont;

    std::array<TColor, kGraphElementCount> m_penColor{};
    std::array<TColor, kGraphElementCount> m_fillColor{};
    std::array<int, kGraphElementCount> m_penStyle{};
    std::array<int, kGraphElementCount> m_fillStyle{};
    std::array<int, kGraphElementCount> m_lineWidth{};
    std::array<int, kGraphElementCount> m_radius{};
    std::array<int, kGraphElementCount> m_symbol{};
    std::array<bool, kGraphElementCount> m_shadow{};
    std::array<int, kGraphElementCount> m_colorShade{};
    TColor m_shadowColor = 0;
    // One font per font element 0..12; kept in place, so a font handed out
    // by GetFont stays valid for the layout's life.
    mutable std::array<KIVFont, 13> m_fonts;

    bool m_recursive = false;
    bool m_invertSelected = false;
    bool m_invertAll = false;
    bool m_greyScale = false;
    bool m_applyColorShade = false;
    bool m_autoColors = false;
};
