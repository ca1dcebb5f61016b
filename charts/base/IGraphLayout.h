#pragma once

// The look of the drawn elements of charts and diagrams.
//
// Every drawn thing of a chart or diagram is one of 34 graph elements
// (titles, legends, areas, bars, markers, grid lines, axes, trend lines).
// A layout holds pen and fill colours and styles, line widths, marker
// symbols and radii, drop shadows, colour shades and fonts for the elements
// its object owns, and answers for the others through the objects below it:
//
//   project default layout      elements 0..32, area 23
//     diagram                   0, 1, 2, 23, area 23
//       chart                   6, 7, 9, 10, 11, 12, 22, area 22
//         chart axis (0, 1, 2)  3, 4, 24..28, area 22
//           meta-series         5, 8, 13..21, 29..32, area 12
//
// Each layout starts from its parent's values (MxGraphLayout::Create).  The
// objects below a layout (its sub-objects) exist only while Recursive is
// set: the owner of the layout names them through IGraphLayoutOwner.  The
// drawing base (DirectedGraphObject.h) reads a layout through this
// interface, the layout page (charts/ui/GraphLayoutFrame.h) edits it, and
// each owner saves it inside its own XML element.
//
// Colours are TColor values ($00BBGGRR, with the system colours -7, -10,
// -2): they stay numbers here and become QColors only when drawn.

#include <cstdint>
#include <initializer_list>

#include <QList>
#include <QtGlobal>

#include "core/drawing/Colors.h"

class KIVFont;
class QObject;

// The graph elements, numbered as layouts and their files number them.
enum MxGraphElement : int {
    kGeTitle = 0,
    kGeSubTitle = 1,
    kGeDiagramLegend = 2,
    kGeAxisLabel = 3,
    kGeTickLabel = 4,
    kGeObjectText = 5,
    kGeChartTitle = 6,
    kGeSeriesLegend = 7,
    kGeTrendLegend = 8,
    kGeMeanLegend = 9,
    kGeCategoryLegend = 10,
    kGeZScaleLegend = 11,
    kGePlotArea = 12,
    kGeBar = 13,
    kGeBarInterpolated = 14,
    kGeStdErrorBox = 15,
    kGeMarker = 16,
    kGeSelectedData = 17,
    kGeDataExcludedFromTrend = 18,
    kGeMarkerOutlier = 19,
    kGeRegionExcludedFromTrend = 20,
    kGeConfidenceBand = 21,
    kGeChartArea = 22,
    kGeDiagramArea = 23,
    kGeMajorGrid = 24,
    kGeIntervalGrid = 25,
    kGeAxis = 26,
    kGeMajorTick = 27,
    kGeMinorTick = 28,
    kGeTrendLine = 29,
    kGeMarkerLine = 30,
    kGeConfidenceLimits = 31,
    kGeStandardDevLimits = 32,
    kGeSumOfCurves = 33,
};

inline constexpr int kGraphElementCount = 34;

constexpr bool IsGraphElement(int element)
{
    return element >= 0 && element < kGraphElementCount;
}

// A set of graph elements.
class GraphElementSet
{
public:
    constexpr GraphElementSet() = default;
    constexpr GraphElementSet(std::initializer_list<int> elements)
    {
        for (int e : elements)
            Insert(e);
    }
    // First..Last, both included.
    static constexpr GraphElementSet Range(int first, int last)
    {
        GraphElementSet set;
        for (int e = first; e <= last; ++e)
            set.Insert(e);
        return set;
    }

    constexpr bool Contains(int element) const
    {
        return IsGraphElement(element) && (m_bits >> element & 1u) != 0;
    }
    // Numbers outside 0..33 are no elements and are left out.
    constexpr void Insert(int element)
    {
        if (IsGraphElement(element))
            m_bits |= std::uint64_t{1} << element;
    }
    constexpr void Remove(int element)
    {
        if (IsGraphElement(element))
            m_bits &= ~(std::uint64_t{1} << element);
    }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr bool IsSubsetOf(GraphElementSet other) const { return (m_bits & ~other.m_bits) == 0; }
    constexpr GraphElementSet operator|(GraphElementSet other) const
    {
        GraphElementSet set;
        set.m_bits = m_bits | other.m_bits;
        return set;
    }
    constexpr GraphElementSet& operator|=(GraphElementSet other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    constexpr bool operator==(const GraphElementSet&) const = default;
    // The elements in ascending order.
    QList<int> Elements() const
    {
        QList<int> list;
        for (int e = 0; e < kGraphElementCount; ++e) {
            if (Contains(e))
                list << e;
        }
        return list;
    }

private:
    std::uint64_t m_bits = 0;
};

// Which elements have which property (the applicability sets).
namespace GraphProperty {
inline constexpr GraphElementSet kPenColor = GraphElementSet::Range(0, 33);
inline constexpr GraphElementSet kPenStyle = GraphElementSet::Range(5, 33);
inline constexpr GraphElementSet kLineWidth = GraphElementSet::Range(5, 33);
inline constexpr GraphElementSet kFillColor = GraphElementSet::Range(5, 23);
inline constexpr GraphElementSet kFillStyle = GraphElementSet::Range(5, 23);
inline constexpr GraphElementSet kFont = GraphElementSet::Range(0, 12);
inline constexpr GraphElementSet kSymbol = GraphElementSet::Range(16, 19);
inline constexpr GraphElementSet kRadius = GraphElementSet::Range(16, 19);
inline constexpr GraphElementSet kShadow = GraphElementSet::Range(5, 19);
inline constexpr GraphElementSet kColorShade = GraphElementSet::Range(0, 33);
// The elements that show data values: bars, boxes and markers (13..19)
// and the curves (29..33).
inline constexpr GraphElementSet kDataElements =
    GraphElementSet::Range(13, 19) | GraphElementSet::Range(29, 33);
}  // namespace GraphProperty

// The elements each kind of owner owns (a chart axis takes its chart's
// area, 22).
namespace GraphLayoutElements {
inline constexpr GraphElementSet kProject = GraphElementSet::Range(0, 32);
inline constexpr GraphElementSet kDiagram{0, 1, 2, 23};
inline constexpr GraphElementSet kChart{6, 7, 9, 10, 11, 12, 22};
inline constexpr GraphElementSet kChartAxis =
    GraphElementSet{3, 4} | GraphElementSet::Range(24, 28);
inline constexpr GraphElementSet kMetaSeries = GraphElementSet{5, 8} | GraphElementSet::Range(13, 21) |
                                               GraphElementSet::Range(29, 32);
}  // namespace GraphLayoutElements

// Mask bits of CopyFrom: which properties are copied.
namespace LayoutCopy {
enum : int {
    PenColors = 1,
    FillColors = 2,
    FillStyles = 4,
    PenStyles = 8,
    LineWidths = 16,
    Symbols = 32,
    // Radii (together with Symbols) and font sizes.
    RadiiAndFontSizes = 64,
    All = 127,
};
}

// Pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none.
// Fill styles: 0 solid, 1 none, 2 horizontal, 3 vertical, 4 forward
// diagonal, 5 backward diagonal, 6 cross, 7 diagonal cross, 8..14 dense 1..7.
inline constexpr int kPenStyleNone = 5;
inline constexpr int kFillStyleNone = 1;

class IGraphLayout
{
public:
    virtual ~IGraphLayout() = default;

    // Getters answer the layout's own value for an element it owns, else
    // the first sub-object's, else a fixed value (pen colour -7, pen style
    // 5, fill colour -10, fill style 1, width, radius, symbol and shade 0,
    // no shadow).  Elements outside 0..33 always get the fixed value.
    virtual TColor GetPenColor(int element) const = 0;
    virtual int GetPenStyle(int element) const = 0;
    virtual TColor GetFillColor(int element) const = 0;
    virtual int GetFillStyle(int element) const = 0;
    virtual int GetLineWidth(int element) const = 0;
    // None outside the font elements 0..12.
    virtual KIVFont* GetFont(int element) const = 0;
    virtual int GetRadius(int element) const = 0;
    virtual int GetSymbol(int element) const = 0;
    // False outside 5..19.
    virtual bool GetShadow(int element) const = 0;
    virtual int GetColorShade(int element) const = 0;
    virtual TColor GetShadowColor() const = 0;
    // The owned elements, with the sub-objects' while Recursive.
    virtual GraphElementSet GetElements() const = 0;
    virtual int GetAreaElement() const = 0;
    // The layout this one starts from; may be none.
    virtual IGraphLayout* GetParentLayout() const = 0;
    // The font every font takes when the defaults are set; may be none.
    virtual const KIVFont* GetDefaultFont() const = 0;
    // The layouts of the objects below the owner, only while Recursive.
    virtual int GetSubObjectCount() const = 0;
    virtual IGraphLayout* GetSubObjectLayout(int index) const = 0;
    // The transient flags of the layout page; never saved.
    virtual bool GetRecursive() const = 0;
    virtual bool GetInvertSelected() const = 0;
    virtual bool GetInvertAll() const = 0;
    virtual bool GetGreyScale() const = 0;
    virtual bool GetApplyColorShade() const = 0;
    virtual bool GetAutoColors() const = 0;

    // Colour, style, width, radius and symbol setters store into the
    // layout's own entries; elements outside 0..33 are ignored.
    virtual void SetPenColor(int element, TColor color) = 0;
    virtual void SetPenStyle(int element, int style) = 0;
    virtual void SetFillColor(int element, TColor color) = 0;
    virtual void SetFillStyle(int element, int style) = 0;
    virtual void SetLineWidth(int element, int width) = 0;
    virtual void SetRadius(int element, int radius) = 0;
    // Assigns the font to the one GetFont answers.
    virtual void SetFont(int element, const KIVFont& font) = 0;
    virtual void SetSymbol(int element, int symbol) = 0;
    // These and the flag setters below pass the value on to the
    // sub-objects while Recursive.
    virtual void SetShadow(int element, bool shadow) = 0;
    virtual void SetColorShade(int element, int percent) = 0;
    virtual void SetShadowColor(TColor color) = 0;
    // Always passed on: switching it off reaches the layouts that were
    // sub-objects while it was on.
    virtual void SetRecursive(bool value) = 0;
    virtual void SetInvertSelected(bool value) = 0;
    virtual void SetInvertAll(bool value) = 0;
    virtual void SetGreyScale(bool value) = 0;
    virtual void SetApplyColorShade(bool value) = 0;
    virtual void SetAutoColors(bool value) = 0;
    // Copies the properties Mask names (LayoutCopy) from Source, with
    // inversion, grey scale, shading and (AutoColors, PaletteIndex > 0)
    // the palette colours of series PaletteIndex; then the sub-objects
    // while Recursive.
    virtual void CopyFrom(const IGraphLayout* source, int mask, int paletteIndex) = 0;
    // The element table, a plain shadow colour, fresh fonts, then the
    // parent's values.
    virtual void SetDefaults() = 0;

    // The object the layout belongs to (a chart, an axis, the project
    // settings, ...); may be none.
    virtual QObject* GetLayoutOwner() const = 0;
};

// What a layout asks of its owner.  Owners with objects below them (a
// diagram: its linked charts and diagrams; a chart: its axes 0..2; a chart
// axis: its series) implement it; a layout whose owner does not has no
// sub-objects.
class IGraphLayoutOwner
{
public:
    virtual ~IGraphLayoutOwner() = default;
    // The layouts of the objects below the owner, in order; an object
    // without a layout answers none.
    virtual int GetLayoutSubObjectCount() const = 0;
    virtual IGraphLayout* GetLayoutSubObject(int index) const = 0;
    // The palette position a sub-object is recoloured by when colours are
    // given automatically: a chart axis answers the series' position, other
    // owners 0 (no recolouring).
    virtual int GetLayoutSubObjectPalette(int index) const
    {
        Q_UNUSED(index);
        return 0;
    }
    // The layouts that stand for this object's layout in the charts its
    // chart is linked to: the same axis of each linked chart for an axis,
    // the series at the same position on that axis for a series, each
    // linked object's own layout for a chart.  The layout page updates
    // them with the edited layout.
    virtual QList<IGraphLayout*> GetLinkedLayouts() const { return {}; }
};
