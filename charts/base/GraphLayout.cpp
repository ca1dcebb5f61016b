/*
 * Holds the look of one object's graph elements and answers for the elements of the objects below
 * it. A getter answers an owned element from this layout's arrays; otherwise it asks the first
 * sub-object its walk has not met and ends at a fixed value, or at the layout's own font.
 * Sub-objects exist only while m_recursive is set, so that flag must be on before a setter, a
 * getter or CopyFrom goes further down. Each walk carries a Visits list, which ends it among
 * layouts of this class that link back to each other. Open and Save exchange the values with XML
 * attributes named by element codes.
 */
#include "charts/base/GraphLayout.h"

#include <QGuiApplication>

namespace {

// Must equal the size of the font arrays in the header, which is written there as a plain 13:
// FontIn checks an element against this constant and then indexes m_fonts.
constexpr int kFontElementCount = 13;

// The values a layout answers for an element it neither owns nor can ask
// a sub-object about.
constexpr TColor kFixedPenColor = clWindowText;
// Also the default fill of a table row that names none, so an element without a fill looks the
// same whether it is owned or not.
constexpr TColor kFixedFillColor = clWindow;

// One row of the element table: the defaults of a new layout.  Elements
// without a fill, a pen style, a width or a radius take the fixed values.
struct ElementDefaults
{
    // Becomes part of the attribute names in saved files, so it must stay unique and must not
    // change; the row's position, not the code, is the element number.
    int code;
    TColor penColor;
    TColor fillColor = kFixedFillColor;
    int fillStyle = kFillStyleNone;
    int penStyle = kPenStyleNone;
    int width = 0;
    int radius = 0;
};

// Colours are written blue, green, red from the high byte down: 0x007FFF has blue 0, green 0x7F
// and red 0xFF, which is orange.
constexpr TColor kOrange = 0x007FFF;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kSilver = 0xC0C0C0;
constexpr TColor kGreen = 0x008000;
constexpr TColor kCyan = 0xFFFF00;
constexpr TColor kTextColor = clWindowText;
constexpr TColor kBase = clWindow;

// The codes follow an older numbering: element 14 came later and got 310.
constexpr std::array<ElementDefaults, kGraphElementCount> kElementTable{{
    {10, kTextColor},                             // Title
    {20, kTextColor},                             // Sub title
    {30, kTextColor},                             // Diagram legend
    {40, kTextColor},                             // Axis label
    {50, kTextColor},                             // Tick label
    {60, kTextColor, kBase, 1, 5, 1},             // Object text
    {65, kTextColor, kBase, 1, 5, 1},             // Chart title
    {70, kTextColor, kBase, 1, 5, 1},             // Series legend
    {80, kTextColor, kBase, 0, 5, 1},             // Trend legend
    {90, kTextColor, kBase, 1, 5, 1},             // Mean legend
    {100, kTextColor, kBase, 1, 5, 1},            // Category legend
    {110, kTextColor, kBase, 1, 5, 1},            // Z scale legend
    {120, kTextColor, kBase, 0, 5, 1},            // Plot area
    {130, kTextColor, kOrange, 0, 0, 1},          // Bar
    {310, kTextColor, kOrange, 0, 0, 1},          // Bar interpolated
    {140, kTextColor, kOrange, 0, 0, 1},          // Std error box
    {150, kTextColor, kRed, 0, 0, 1, 3},          // Marker
    {155, kTextColor, kBlue, 0, 0, 1, 3},         // Selected data
    {160, kTextColor, kBlue, 9, 0, 1, 3},         // Data excluded from trend
    {170, kTextColor, kBlue, 0, 0, 1, 3},         // Marker outlier
    {180, kTextColor, kRed, 13, 5, 1},            // Region excluded from trend
    {185, kTextColor, kYellow, 13, 5, 1},         // Confidence band
    {190, kTextColor, kBase, 0, 5, 1},            // Chart area
    {200, kTextColor, kBase, 0, 5, 1},            // Diagram area
    {210, kSilver, kBase, kFillStyleNone, 2, 1},  // Major grid
    {220, kBlue, kBase, kFillStyleNone, 2, 1},    // Interval grid
    {230, kTextColor, kBase, kFillStyleNone, 0, 1},  // Axis
    {240, kTextColor, kBase, kFillStyleNone, 0, 1},  // Major tick
    {250, kTextColor, kBase, kFillStyleNone, 0, 1},  // Minor tick
    {260, kTextColor, kBase, kFillStyleNone, 0, 1},  // Trend line
    {270, kBlue, kBase, kFillStyleNone, 0, 1},    // Marker line
    {280, kGreen, kBase, kFillStyleNone, 0, 1},   // Confidence limits
    {290, kCyan, kBase, kFillStyleNone, 0, 1},    // Standard dev limits
    {300, kRed, kBase, kFillStyleNone, 0, 3},     // Sum of curves
}};

// Equal parts of the three colours, a middle grey; one value per layout, not one per element.
constexpr TColor kDefaultShadowColor = 0x808080;

// The colours of the series by palette position.
constexpr std::array<TColor, 23> kFillPalette{
    0x007FFF, 0x00FF84, 0xFFFF00, 0x00FFFF, 0xEF864A, 0xD628D6, 0x00B600, 0x8400FF,
    0xFFCFCE, 0x408000, 0x63309C, 0xFF9A9C, 0xCEFFFF, 0xFFFFCE, 0x8482FF, 0xCE6500,
    0xFFCFCE, 0x840000, 0xA340A3, 0x840084, 0x000084, 0x848200, 0xFF0000};
// Paired with kFillPalette by position. SetPaletteColors wraps both with a literal 23, so a change
// of length must be made in both arrays and there.
constexpr std::array<TColor, 23> kLinePalette{
    0x000000, 0x00AA00, 0xD60000, 0x0000FF, 0xFFFF00, 0x8482FF, 0x00FF00, 0xC682FF,
    0x630063, 0xFF0000, 0x840000, 0xFF00FF, 0x00FFFF, 0x000000, 0x63309C, 0xCE6500,
    0xCE9AFF, 0xFF9A9C, 0xCEFFFF, 0xFFFFCE, 0x630063, 0x8482FF, 0xFFCFCE};

// Does no range check: a negative element would turn into a huge index. Callers test
// IsGraphElement first or loop inside the element range.
std::size_t At(int element)
{
    return static_cast<std::size_t>(element);
}

// Joins a prefix and the element's code, not its number: "PCL" with element 14 gives "PCL310".
QString AttrName(const char* prefix, int element)
{
    return QLatin1String(prefix) + QString::number(MxGraphLayout::GraphElementCode(element));
}

// Colours are stored signed or unsigned, system colours also in their old
// form ($FF000008 for the text colour).
void ReadColor(const XmlElement& node, const QString& name, const std::function<void(TColor)>& set)
{
    // Without the attribute the setter is not called at all, which is how Open keeps the current
    // value.
    if (node.hasAttribute(name))
        set(ConvertSystemColor(XmlTextToInt(node.attribute(name))));
}

void ReadInt(const XmlElement& node, const QString& name, const std::function<void(int)>& set)
{
    // Same rule as for colours, but the text is taken as a plain 32-bit integer with no system
    // colour conversion.
    if (node.hasAttribute(name))
        set(XmlTextToInt32(node.attribute(name)));
}

}  // namespace

MxGraphLayout::MxGraphLayout(QObject* owner, IGraphLayout* parent, int areaElement,
                             GraphElementSet elements, const KIVFont* defaultFont)
    : m_owner(owner), m_parent(parent), m_areaElement(areaElement), m_elements(elements)
{
    // The default font must be in place before SetDefaults, which fills all the fonts from it.
    if (defaultFont)
        m_defaultFont = *defaultFont;
    // m_recursive is still false here, so the copy from the parent inside SetDefaults stays in
    // this layout and asks the owner for no sub-objects.
    SetDefaults();
}

std::unique_ptr<MxGraphLayout> MxGraphLayout::Create(QObject* owner, IGraphLayout* parent,
                                                     int areaElement, GraphElementSet elements,
                                                     const KIVFont* defaultFont)
{
    return std::make_unique<MxGraphLayout>(owner, parent, areaElement, elements, defaultFont);
}

MxGraphLayout::~MxGraphLayout() = default;

int MxGraphLayout::GraphElementCode(int element)
{
    return IsGraphElement(element) ? kElementTable[At(element)].code : 0;
}

// --- Ownership and inheritance ---------------------------------------------

// While the page edits elements of several kinds together, only the
// properties all of them have stay with this layout.
bool MxGraphLayout::Owns(int element, GraphElementSet property) const
{
    // The area element is owned for every property, whatever the edit set holds.
    if (element == m_areaElement)
        return true;
    // An empty edit set is a subset of any set and so limits nothing. With a bar and a marker
    // edited together, the radius stays here only if the radius set contains both; otherwise the
    // getters treat it as not owned and look below.
    return (m_elements.Contains(element) || m_editSet.Contains(element)) &&
           m_editSet.IsSubsetOf(property);
}

// Brings all nine properties to int so that InheritedValue can handle them alike; a shadow becomes
// 0 or 1, and GetShadow turns it back.
int MxGraphLayout::OwnValue(Property property, int element) const
{
    const std::size_t e = At(element);
    switch (property) {
    case Property::PenColor: return m_penColor[e];
    case Property::PenStyle: return m_penStyle[e];
    case Property::FillColor: return m_fillColor[e];
    case Property::FillStyle: return m_fillStyle[e];
    case Property::LineWidth: return m_lineWidth[e];
    case Property::Radius: return m_radius[e];
    case Property::Symbol: return m_symbol[e];
    case Property::Shadow: return m_shadow[e];
    case Property::ColorShade: return m_colorShade[e];
    }
    return 0;
}

// Shared body of the value getters. The order is own value, then the first sub-object not yet met,
// then the fixed value. Siblings of that sub-object are never tried, even when it does not own the
// element either and the search below it ends at the fixed value.
int MxGraphLayout::InheritedValue(Property property, int element, Visits& seen) const
{
    struct Rule
    {
        GraphElementSet applicable;
        int fixed;
        int (*ask)(const IGraphLayout&, int);
    };
    // Indexed by the Property value, so the rows must keep the order of that enum; a new property
    // needs its row at the same position.
    static const std::array<Rule, 9> rules{{
        {GraphProperty::kPenColor, kFixedPenColor,
         [](const IGraphLayout& l, int e) { return static_cast<int>(l.GetPenColor(e)); }},
        {GraphProperty::kPenStyle, kPenStyleNone, [](const IGraphLayout& l, int e) { return l.GetPenStyle(e); }},
        {GraphProperty::kFillColor, kFixedFillColor,
         [](const IGraphLayout& l, int e) { return static_cast<int>(l.GetFillColor(e)); }},
        {GraphProperty::kFillStyle, kFillStyleNone, [](const IGraphLayout& l, int e) { return l.GetFillStyle(e); }},
        {GraphProperty::kLineWidth, 0, [](const IGraphLayout& l, int e) { return l.GetLineWidth(e); }},
        {GraphProperty::kRadius, 0, [](const IGraphLayout& l, int e) { return l.GetRadius(e); }},
        {GraphProperty::kSymbol, 0, [](const IGraphLayout& l, int e) { return l.GetSymbol(e); }},
        {GraphProperty::kShadow, 0, [](const IGraphLayout& l, int e) { return int(l.GetShadow(e)); }},
        {GraphProperty::kColorShade, 0, [](const IGraphLayout& l, int e) { return l.GetColorShade(e); }},
    }};
    const Rule& rule = rules[static_cast<std::size_t>(property)];
    // Must come before Owns and OwnValue, which would index the arrays with the number as it is.
    if (!IsGraphElement(element))
        return rule.fixed;
    // An element that cannot have a shadow answers false even when this layout owns it and
    // SetShadow has stored true for it.
    if (property == Property::Shadow && !GraphProperty::kShadow.Contains(element))
        return 0;
    if (Owns(element, rule.applicable))
        return OwnValue(property, element);
    // Marked before looking below, so a sub-object that links back here is not sent round again.
    seen.insert(this);
    if (const IGraphLayout* sub = FirstSubObject(seen)) {
        // A layout of this class gets the same visit list and continues the walk. Another kind can
        // only be asked through its public getter, which knows nothing of this list.
        if (const auto* layout = dynamic_cast<const MxGraphLayout*>(sub))
            return layout->InheritedValue(property, element, seen);
        return rule.ask(*sub, element);
    }
    return rule.fixed;
}

// Each public getter starts with an empty visit list, so one question never affects the next.
TColor MxGraphLayout::GetPenColor(int element) const
{
    Visits seen;
    return InheritedValue(Property::PenColor, element, seen);
}

int MxGraphLayout::GetPenStyle(int element) const
{
    Visits seen;
    return InheritedValue(Property::PenStyle, element, seen);
}

TColor MxGraphLayout::GetFillColor(int element) const
{
    Visits seen;
    return InheritedValue(Property::FillColor, element, seen);
}

int MxGraphLayout::GetFillStyle(int element) const
{
    Visits seen;
    return InheritedValue(Property::FillStyle, element, seen);
}

int MxGraphLayout::GetLineWidth(int element) const
{
    Visits seen;
    return InheritedValue(Property::LineWidth, element, seen);
}

int MxGraphLayout::GetRadius(int element) const
{
    Visits seen;
    return InheritedValue(Property::Radius, element, seen);
}

int MxGraphLayout::GetSymbol(int element) const
{
    Visits seen;
    return InheritedValue(Property::Symbol, element, seen);
}

bool MxGraphLayout::GetShadow(int element) const
{
    Visits seen;
    return InheritedValue(Property::Shadow, element, seen) != 0;
}

int MxGraphLayout::GetColorShade(int element) const
{
    Visits seen;
    return InheritedValue(Property::ColorShade, element, seen);
}

KIVFont* MxGraphLayout::GetFont(int element) const
{
    Visits seen;
    return FontIn(element, seen);
}

// Follows the same path as InheritedValue but hands out a pointer into the answering layout, so a
// change made through it alters that layout, which may be a sub-object. Null for an element
// outside 0 to 12.
KIVFont* MxGraphLayout::FontIn(int element, Visits& seen) const
{
    if (element < 0 || element >= kFontElementCount)
        return nullptr;
    seen.insert(this);
    if (!Owns(element, GraphProperty::kFont)) {
        if (const IGraphLayout* sub = FirstSubObject(seen)) {
            if (const auto* layout = dynamic_cast<const MxGraphLayout*>(sub))
                return layout->FontIn(element, seen);
            return sub->GetFont(element);
        }
    }
    // Reached for an owned element and also when there is no sub-object left to ask: there is no
    // fixed font, so this layout's own one serves.
    return &m_fonts[At(element)];
}

GraphElementSet MxGraphLayout::GetElements() const
{
    Visits seen;
    return ElementsIn(seen);
}

// Unites the elements of this layout with those of the layouts below. The edit set plays no part,
// and without Recursive the result is just m_elements.
GraphElementSet MxGraphLayout::ElementsIn(Visits& seen) const
{
    seen.insert(this);
    GraphElementSet elements = m_elements;
    for (IGraphLayout* sub : SubObjects()) {
        if (seen.contains(sub))
            continue;
        if (const auto* layout = dynamic_cast<const MxGraphLayout*>(sub))
            elements |= layout->ElementsIn(seen);
        else
            elements |= sub->GetElements();
    }
    return elements;
}

// The one gate to the objects below: with Recursive off, or an owner that is no IGraphLayoutOwner,
// the count is 0 and every walk stays in this layout.
int MxGraphLayout::GetSubObjectCount() const
{
    if (!m_recursive)
        return 0;
    const auto* owner = dynamic_cast<const IGraphLayoutOwner*>(m_owner);
    return owner ? owner->GetLayoutSubObjectCount() : 0;
}

IGraphLayout* MxGraphLayout::GetSubObjectLayout(int index) const
{
    if (index < 0 || index >= GetSubObjectCount())
        return nullptr;
    // The cast needs no test here: the index check above passes only for a count above 0, and that
    // requires the same cast to have succeeded.
    return dynamic_cast<const IGraphLayoutOwner*>(m_owner)->GetLayoutSubObject(index);
}

// Takes the list in the owner's order with positions equal to the owner's indexes; CopyFromIn
// relies on this when it asks for the palette of position i.
QList<IGraphLayout*> MxGraphLayout::SubObjects() const
{
    QList<IGraphLayout*> subs;
    const int count = GetSubObjectCount();
    for (int i = 0; i < count; ++i)
        subs << GetSubObjectLayout(i);
    return subs;
}

IGraphLayout* MxGraphLayout::FirstSubObject(const Visits& seen) const
{
    for (IGraphLayout* sub : SubObjects()) {
        if (sub && !seen.contains(sub))
            return sub;
    }
    return nullptr;
}

// --- Setters -----------------------------------------------------------------

void MxGraphLayout::SetPenColor(int element, TColor color)
{
    // This setter and those like it store in this layout only and do not check ownership. For an
    // element that is not owned the value is kept, but the getter goes on answering the inherited
    // or fixed one. A number that is no element is ignored.
    if (IsGraphElement(element))
        m_penColor[At(element)] = color;
}

void MxGraphLayout::SetPenStyle(int element, int style)
{
    if (IsGraphElement(element))
        m_penStyle[At(element)] = style;
}

void MxGraphLayout::SetFillColor(int element, TColor color)
{
    if (IsGraphElement(element))
        m_fillColor[At(element)] = color;
}

void MxGraphLayout::SetFillStyle(int element, int style)
{
    if (IsGraphElement(element))
        m_fillStyle[At(element)] = style;
}

void MxGraphLayout::SetLineWidth(int element, int width)
{
    if (IsGraphElement(element))
        m_lineWidth[At(element)] = width;
}

void MxGraphLayout::SetRadius(int element, int radius)
{
    if (IsGraphElement(element))
        m_radius[At(element)] = radius;
}

void MxGraphLayout::SetSymbol(int element, int symbol)
{
    if (IsGraphElement(element))
        m_symbol[At(element)] = symbol;
}

void MxGraphLayout::SetFont(int element, const KIVFont& font)
{
    // Goes through GetFont, so for an element not owned here the font of the answering sub-object
    // is overwritten; an element without a font is ignored.
    if (KIVFont* target = GetFont(element))
        *target = font;
}

// Stores here first, then goes down depth first. Layouts of this class are entered directly with
// the shared visit list; calling their public setter instead would start a new list each time and
// never end in a ring of layouts. A layout of another kind gets the public call and passes the
// value on in its own way.
void MxGraphLayout::Cascade(Visits& seen, const std::function<void(MxGraphLayout&)>& store,
                            const std::function<void(IGraphLayout&)>& publicCall)
{
    seen.insert(this);
    store(*this);
    for (IGraphLayout* sub : SubObjects()) {
        if (!sub || seen.contains(sub))
            continue;
        if (auto* layout = dynamic_cast<MxGraphLayout*>(sub))
            layout->Cascade(seen, store, publicCall);
        else
            publicCall(*sub);
    }
}

void MxGraphLayout::SetShadow(int element, bool shadow)
{
    Visits seen;
    Cascade(
        seen,
        [=](MxGraphLayout& l) {
            // The check is made in the callback because the element number is also passed
            // unchecked to layouts of other kinds.
            if (IsGraphElement(element))
                l.m_shadow[At(element)] = shadow;
        },
        [=](IGraphLayout& l) { l.SetShadow(element, shadow); });
}

void MxGraphLayout::SetColorShade(int element, int percent)
{
    Visits seen;
    Cascade(
        seen,
        [=](MxGraphLayout& l) {
            if (IsGraphElement(element))
                l.m_colorShade[At(element)] = percent;
        },
        [=](IGraphLayout& l) { l.SetColorShade(element, percent); });
}

void MxGraphLayout::SetShadowColor(TColor color)
{
    Visits seen;
    Cascade(
        seen, [=](MxGraphLayout& l) { l.m_shadowColor = color; },
        [=](IGraphLayout& l) { l.SetShadowColor(color); });
}

// The two member pointers must name the same flag: the first is written directly in layouts of
// this class, the second is the virtual setter for the others.
void MxGraphLayout::CascadeFlag(bool MxGraphLayout::*flag, void (IGraphLayout::*setter)(bool), bool value)
{
    Visits seen;
    Cascade(
        seen, [=](MxGraphLayout& l) { l.*flag = value; }, [=](IGraphLayout& l) { (l.*setter)(value); });
}

void MxGraphLayout::SetInvertSelected(bool value)
{
    CascadeFlag(&MxGraphLayout::m_invertSelected, &IGraphLayout::SetInvertSelected, value);
}

void MxGraphLayout::SetInvertAll(bool value)
{
    CascadeFlag(&MxGraphLayout::m_invertAll, &IGraphLayout::SetInvertAll, value);
}

void MxGraphLayout::SetGreyScale(bool value)
{
    CascadeFlag(&MxGraphLayout::m_greyScale, &IGraphLayout::SetGreyScale, value);
}

void MxGraphLayout::SetApplyColorShade(bool value)
{
    CascadeFlag(&MxGraphLayout::m_applyColorShade, &IGraphLayout::SetApplyColorShade, value);
}

void MxGraphLayout::SetAutoColors(bool value)
{
    CascadeFlag(&MxGraphLayout::m_autoColors, &IGraphLayout::SetAutoColors, value);
}

void MxGraphLayout::SetRecursive(bool value)
{
    Visits seen;
    RecursiveIn(value, seen);
}

// Switching off must reach the layouts that were sub-objects while the
// flag was on: they are collected before the flag goes, else they would
// keep a stale Recursive and answer (and save) their own sub-objects'
// values.
void MxGraphLayout::RecursiveIn(bool value, Visits& seen)
{
    seen.insert(this);
    QList<IGraphLayout*> subs;
    // Switching on needs the opposite order: SubObjects answers an empty list until the flag is
    // set, so the flag comes first.
    if (value) {
        m_recursive = true;
        subs = SubObjects();
    } else {
        subs = SubObjects();
        m_recursive = false;
    }
    for (IGraphLayout* sub : subs) {
        if (!sub || seen.contains(sub))
            continue;
        if (auto* layout = dynamic_cast<MxGraphLayout*>(sub))
            layout->RecursiveIn(value, seen);
        else
            sub->SetRecursive(value);
    }
}

// --- Defaults, palette and copies ---------------------------------------------

void MxGraphLayout::SetDefaults()
{
    // The shades must be cleared before the copy from the parent below, which would otherwise
    // darken the new colours by old percentages. The transient flags are not reset here and still
    // take part in that copy.
    m_colorShade.fill(0);
    m_shadowColor = kDefaultShadowColor;
    for (int e = 0; e < kGraphElementCount; ++e) {
        const ElementDefaults& row = kElementTable[At(e)];
        m_penColor[At(e)] = row.penColor;
        m_fillColor[At(e)] = row.fillColor;
        m_fillStyle[At(e)] = row.fillStyle;
        m_penStyle[At(e)] = row.penStyle;
        m_lineWidth[At(e)] = row.width;
        m_radius[At(e)] = row.radius;
        m_symbol[At(e)] = 0;
        m_shadow[At(e)] = false;
    }
    // A layout without a default font takes the application's font as it is at this moment; later
    // changes of that font do not reach it.
    for (KIVFont& font : m_fonts)
        font = m_defaultFont ? *m_defaultFont : KIVFont(QGuiApplication::font());
    // The table values only remain where this copy does not write. Palette index 0 makes it take
    // the parent's fills, not palette colours.
    if (m_parent)
        CopyFrom(m_parent, LayoutCopy::All, 0);
}

void MxGraphLayout::SetPaletteColors(int index)
{
    if (index < 0)
        return;
    const TColor fill = kFillPalette[At(index % 23)];
    const TColor line = kLinePalette[At(index % 23)];
    m_fillColor[kGeBar] = fill;
    m_fillColor[kGeBarInterpolated] = LightenColor(fill, 0.35);
    m_fillColor[kGeStdErrorBox] = fill;
    m_fillColor[kGeMarker] = LightenColor(fill, 0.25);
    // Derived from the marker fill, so it must follow the line that sets it.
    m_fillColor[kGeSelectedData] = InvertColor(m_fillColor[kGeMarker]);
    m_fillColor[kGeDataExcludedFromTrend] = m_fillColor[kGeSelectedData];
    for (int e = kGeTrendLine; e <= kGeStandardDevLimits; ++e)
        m_penColor[At(e)] = line;
    // The loop stops before the outlier marker, which keeps its symbol and its fill.
    for (int e = kGeMarker; e <= kGeDataExcludedFromTrend; ++e)
        m_symbol[At(e)] = index % 10;
    m_lineWidth[kGeTrendLine] = 2;
}

void MxGraphLayout::CopyFrom(const IGraphLayout* source, int mask, int paletteIndex)
{
    Visits seen;
    CopyFromIn(source, mask, paletteIndex, seen);
}

// Copies what the source's getters answer, so a source of this class passes on inherited values,
// or fixed ones for elements it neither owns nor finds below. Colours go through recolor with the
// flags of the receiving layout; each sub-object then repeats the copy from the same source with
// its own flags. A null source changes nothing.
void MxGraphLayout::CopyFromIn(const IGraphLayout* source, int mask, int paletteIndex, Visits& seen)
{
    seen.insert(this);
    if (!source)
        return;
    const bool copyPens = (mask & LayoutCopy::PenColors) != 0;
    const bool copyFills = (mask & LayoutCopy::FillColors) != 0;

    // Inversion takes the layout's own colour; a copy while the page
    // shades recursively would undo the shade of the layouts below.
    const auto recolor = [&](TColor own, bool copyBit, int element, TColor fromSource) {
        const bool data = GraphProperty::kDataElements.Contains(element);
        TColor c = own;
        if (m_invertAll)
            c = InvertColor(own);
        else if (copyBit && m_invertSelected && data)
            c = InvertColor(own);
        else if ((copyBit && !(m_recursive && m_applyColorShade)) || (m_invertSelected && !data))
            c = fromSource;
        // Grey comes before the shade, so the percentage darkens the grey value.
        if (m_greyScale)
            c = GrayOf(c);
        const int shade = m_colorShade[At(element)];
        if (m_applyColorShade && shade != 0)
            c = DarkenColor(c, shade / 100.0);
        return c;
    };

    // Must run before the palette and the fonts: the palette then replaces some of these pens, and
    // the fonts take their colour from them.
    for (int e = 0; e < kGraphElementCount; ++e)
        m_penColor[At(e)] = recolor(m_penColor[At(e)], copyPens, e, source->GetPenColor(e));

    // Index 0 means no palette here, unlike in SetPaletteColors, where it is the first entry. In
    // the palette branch the fills it does not set and all fill styles keep their values, whatever
    // the mask says.
    if (m_autoColors && paletteIndex > 0) {
        SetPaletteColors(paletteIndex);
    } else {
        for (int e = kGeObjectText; e <= kGeDiagramArea; ++e) {
            m_fillColor[At(e)] = recolor(m_fillColor[At(e)], copyFills, e, source->GetFillColor(e));
            if (mask & LayoutCopy::FillStyles)
                m_fillStyle[At(e)] = source->GetFillStyle(e);
        }
    }

    // Runs after the palette, so with the LineWidths bit the source's width replaces the trend
    // width of 2; the Symbols bit does the same to the palette's symbols below.
    for (int e = kGeObjectText; e <= kGeSumOfCurves; ++e) {
        if (mask & LayoutCopy::PenStyles)
            m_penStyle[At(e)] = source->GetPenStyle(e);
        if (mask & LayoutCopy::LineWidths)
            m_lineWidth[At(e)] = source->GetLineWidth(e);
    }
    if (mask & LayoutCopy::Symbols) {
        for (int e = kGeMarker; e <= kGeMarkerOutlier; ++e) {
            m_symbol[At(e)] = source->GetSymbol(e);
            // Radii need both bits: without Symbols the loop is not entered at all.
            if (mask & LayoutCopy::RadiiAndFontSizes)
                m_radius[At(e)] = source->GetRadius(e);
        }
    }
    // Shadows and the shadow colour are copied whatever the mask holds.
    for (int e = kGeObjectText; e <= kGeMarkerOutlier; ++e)
        m_shadow[At(e)] = source->GetShadow(e);
    m_shadowColor = source->GetShadowColor();

    for (int e = 0; e < kFontElementCount; ++e) {
        const KIVFont* sourceFont = source->GetFont(e);
        if (!sourceFont)
            continue;
        KIVFont& own = m_fonts[At(e)];
        // Size and colour are read before the whole font is replaced, so they can be put back. An
        // own size of 8 with a source of 12 gives the source's typeface at 8 when the font size
        // bit is missing.
        const double height = own.pointSizeF();
        const TColor color = own.Color();
        own = *sourceFont;
        // Qt answers -1 as the point size of a font set in pixels, and a size must be positive to
        // be set; such a font takes the source's size.
        if (!(mask & LayoutCopy::RadiiAndFontSizes) && height > 0)
            own.setPointSizeF(height);
        // Usually the text follows the pen of its element, already recoloured above. Only an
        // inversion without the pen bit starts from the font's own colour.
        if (!copyPens && m_invertAll)
            own.SetColor(InvertColor(color));
        else
            own.SetColor(m_penColor[At(e)]);
    }
    // The shades are used up by the colours above; left in place, the next copy would darken them
    // a second time.
    m_colorShade.fill(0);

    // Only the series of an axis take palette colours, by their position.
    const auto* owner = dynamic_cast<const IGraphLayoutOwner*>(m_owner);
    const QList<IGraphLayout*> subs = SubObjects();
    for (int i = 0; i < subs.size(); ++i) {
        IGraphLayout* sub = subs[i];
        if (!sub || seen.contains(sub))
            continue;
        const int palette = owner ? owner->GetLayoutSubObjectPalette(i) : 0;
        if (auto* layout = dynamic_cast<MxGraphLayout*>(sub))
            layout->CopyFromIn(source, mask, palette, seen);
        else
            sub->CopyFrom(source, mask, palette);
    }
}

// --- own values ------------------------------------------------------------------

MxGraphLayout::OwnValues MxGraphLayout::GetOwnValues() const
{
    // Reads the arrays, not the getters, so no inherited value is mistaken for an own one when
    // SetOwnValues puts them back.
    OwnValues v;
    v.PenColor = m_penColor;
    v.FillColor = m_fillColor;
    v.PenStyle = m_penStyle;
    v.FillStyle = m_fillStyle;
    v.LineWidth = m_lineWidth;
    v.Radius = m_radius;
    v.Symbol = m_symbol;
    v.Shadow = m_shadow;
    v.ColorShade = m_colorShade;
    v.ShadowColor = m_shadowColor;
    v.Fonts = m_fonts;
    return v;
}

void MxGraphLayout::SetOwnValues(const OwnValues& v)
{
    // Writes this layout only, shadows and shades included: the cascading setters would spread
    // them to the sub-objects while Recursive is on.
    m_penColor = v.PenColor;
    m_fillColor = v.FillColor;
    m_penStyle = v.PenStyle;
    m_fillStyle = v.FillStyle;
    m_lineWidth = v.LineWidth;
    m_radius = v.Radius;
    m_symbol = v.Symbol;
    m_shadow = v.Shadow;
    m_colorShade = v.ColorShade;
    m_shadowColor = v.ShadowColor;
    for (size_t i = 0; i < m_fonts.size(); ++i)
        m_fonts[i] = v.Fonts[i];
}

// --- XML -----------------------------------------------------------------------

void MxGraphLayout::Open(const XmlElement& node)
{
    // The shadow colour, like the shadows further down, goes through a cascading setter and
    // reaches the sub-objects if Recursive is on; the other values stay in this layout.
    ReadColor(node, QStringLiteral("shdcol"), [this](TColor c) { SetShadowColor(c); });
    for (int e = 0; e < kGraphElementCount; ++e)
        ReadColor(node, AttrName("PCL", e), [this, e](TColor c) { SetPenColor(e, c); });
    // The element ranges here must match those in Save; a wider range there would write attributes
    // that are never read back.
    for (int e = kGeObjectText; e <= kGeDiagramArea; ++e)
        ReadColor(node, AttrName("FCL", e), [this, e](TColor c) { SetFillColor(e, c); });
    for (int e = kGeObjectText; e <= kGeDiagramArea; ++e)
        ReadInt(node, AttrName("FST", e), [this, e](int v) { SetFillStyle(e, v); });
    for (int e = kGeObjectText; e <= kGeSumOfCurves; ++e)
        ReadInt(node, AttrName("PST", e), [this, e](int v) { SetPenStyle(e, v); });
    for (int e = kGeObjectText; e <= kGeSumOfCurves; ++e)
        ReadInt(node, AttrName("LWT", e), [this, e](int v) { SetLineWidth(e, v); });
    for (int e = kGeMarker; e <= kGeMarkerOutlier; ++e)
        ReadInt(node, AttrName("RAD", e), [this, e](int v) { SetRadius(e, v); });
    for (int e = kGeMarker; e <= kGeMarkerOutlier; ++e)
        ReadInt(node, AttrName("SYM", e), [this, e](int v) { SetSymbol(e, v); });
    for (int e = kGeObjectText; e <= kGeMarkerOutlier; ++e) {
        const QString name = AttrName("SHA", e);
        if (node.hasAttribute(name))
            SetShadow(e, XmlTextToBool(node.attribute(name)));
    }
    for (int e = 0; e < kFontElementCount; ++e) {
        // Reads into the own font directly, since SetFont could write into a sub-object; Save
        // writes the same own fonts.
        if (const XmlElement* font = node.firstChild(AttrName("FON", e)))
            m_fonts[At(e)].Open(*font);
    }
}

void MxGraphLayout::Save(XmlElement& node)
{
    node.setIntAttribute(QStringLiteral("shdcol"), GetShadowColor());
    // The getters make the file hold effective values: for an element that is not owned, the
    // inherited or fixed value is written, and reading it back stores it in the arrays. With
    // Recursive on, that can be a sub-object's value.
    for (int e = 0; e < kGraphElementCount; ++e)
        node.setIntAttribute(AttrName("PCL", e), GetPenColor(e));
    for (int e = kGeObjectText; e <= kGeDiagramArea; ++e)
        node.setIntAttribute(AttrName("FCL", e), GetFillColor(e));
    for (int e = kGeObjectText; e <= kGeDiagramArea; ++e)
        node.setIntAttribute(AttrName("FST", e), GetFillStyle(e));
    for (int e = kGeObjectText; e <= kGeSumOfCurves; ++e)
        node.setIntAttribute(AttrName("PST", e), GetPenStyle(e));
    for (int e = kGeObjectText; e <= kGeSumOfCurves; ++e)
        node.setIntAttribute(AttrName("LWT", e), GetLineWidth(e));
    for (int e = kGeMarker; e <= kGeMarkerOutlier; ++e)
        node.setIntAttribute(AttrName("RAD", e), GetRadius(e));
    for (int e = kGeMarker; e <= kGeMarkerOutlier; ++e)
        node.setIntAttribute(AttrName("SYM", e), GetSymbol(e));
    for (int e = kGeObjectText; e <= kGeMarkerOutlier; ++e)
        node.setBoolAttribute(AttrName("SHA", e), GetShadow(e));
    for (int e = 0; e < kFontElementCount; ++e)
        m_fonts[At(e)].Save(node.appendChild(AttrName("FON", e)));
}
