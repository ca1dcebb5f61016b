/*
 * Builds, copies, tests and stores rectangular regions that pick chart points by their x and y.
 * Create starts from the axis ranges and lets Open overwrite them from XML, while CreateCopy takes
 * the settings of another region through Assign. Selects turns the stored x bounds into real x
 * values through XInterval on each call, so on a category axis the answer follows the axis as it
 * is at that moment.
 */
#include "charts/trends/SeriesRegion.h"

#include <cmath>
#include <limits>

#include "charts/base/ChartInterfaces.h"
#include "core/numerics/Round.h"
#include "core/text/StrUtils.h"

namespace {

constexpr int kBoundDecimals = 4;

// The bound of the given kind of the category at round(position); NaN when
// the position is no category index.
double CategoryBound(const IMxCategorySeries& categories, double position, int kind)
{
    // The range test keeps the cast to int defined, since converting an out-of-range double is
    // undefined behaviour. The NaN returned instead fails every comparison in Selects, so an
    // inside region then selects nothing and an outside region everything.
    if (!std::isfinite(position) || std::fabs(position) >= 2147483647.0)
        return std::numeric_limits<double>::quiet_NaN();
    return categories.GetValue(static_cast<int>(Round(position)), kind);
}

}  // namespace

std::unique_ptr<MxSeriesRegion> MxSeriesRegion::Create(IMxMetaSeriesPlane* metaSeries,
                                                       const XmlElement* node)
{
    auto region = std::make_unique<MxSeriesRegion>(metaSeries);
    region->SetSelectInside(true);
    if (const IMxAxisScale* xAxis = SeriesXAxis(metaSeries)) {
        region->SetXFrom(xAxis->GetMin());
        region->SetXTo(xAxis->GetMax());
    }
    if (const IMxAxisScale* yAxis = SeriesYAxis(metaSeries)) {
        region->SetYFrom(yAxis->GetMin());
        region->SetYTo(yAxis->GetMax());
    }
    // Open replaces the side and all four bounds, so the axis ranges set above do not fill in for
    // a missing attribute: it reads as 0, and a missing exi as an outside region.
    if (node)
        region->Open(*node);
    return region;
}

std::unique_ptr<MxSeriesRegion> MxSeriesRegion::CreateCopy(const AMxSeriesRegion& source,
                                                           IMxMetaSeriesPlane* metaSeries)
{
    auto region = std::make_unique<MxSeriesRegion>(metaSeries);
    region->Assign(source);
    return region;
}

void MxSeriesRegion::XInterval(double& lo, double& hi) const
{
    lo = m_xFrom;
    hi = m_xTo;
    const IMxAxisScale* xAxis = SeriesXAxis(m_metaSeries);
    if (!xAxis || xAxis->IsContinuous())
        return;
    const IMxCategorySeries* categories = xAxis->GetCategorySeries();
    if (!categories)
        return;
    // Category positions count from the axis minimum: with a minimum of 1, an XFrom of 3.2 gives
    // 2.2 and so category index 2.
    const double axisMin = xAxis->GetMin();
    lo = CategoryBound(*categories, m_xFrom - axisMin, kSeriesValueLowerBound);
    hi = CategoryBound(*categories, m_xTo - axisMin, kSeriesValueUpperBound);
}

bool MxSeriesRegion::Selects(double x, double y) const
{
    double lo, hi;
    XInterval(lo, hi);
    // If a lower bound exceeds its upper one, no point is inside.
    if (m_selectInside)
        return lo <= x && x <= hi && m_yFrom <= y && y <= m_yTo;
    // Written as the negation of each bound so that NaN (which fails every
    // comparison) counts as outside.
    return !(x >= lo) || !(x <= hi) || !(y >= m_yFrom) || !(y <= m_yTo);
}

void MxSeriesRegion::Assign(const AMxSeriesRegion& source)
{
    m_selectInside = source.GetSelectInside();
    m_xFrom = source.GetXFrom();
    m_xTo = source.GetXTo();
    m_yFrom = source.GetYFrom();
    m_yTo = source.GetYTo();
}

void MxSeriesRegion::Open(const XmlElement& node)
{
    m_selectInside = XmlReadBoolDef(node, QStringLiteral("exi"), false);
    m_xFrom = XmlReadFloatDef(node, QStringLiteral("mixv"), 0);
    m_xTo = XmlReadFloatDef(node, QStringLiteral("maxv"), 0);
    m_yFrom = XmlReadFloatDef(node, QStringLiteral("miyv"), 0);
    m_yTo = XmlReadFloatDef(node, QStringLiteral("mayv"), 0);
}

void MxSeriesRegion::Save(XmlElement& node)
{
    node.setBoolAttribute(QStringLiteral("exi"), m_selectInside);
    node.setAttribute(QStringLiteral("mixv"), FloatToFixedStr(kBoundDecimals, m_xFrom));
    node.setAttribute(QStringLiteral("maxv"), FloatToFixedStr(kBoundDecimals, m_xTo));
    node.setAttribute(QStringLiteral("miyv"), FloatToFixedStr(kBoundDecimals, m_yFrom));
    node.setAttribute(QStringLiteral("mayv"), FloatToFixedStr(kBoundDecimals, m_yTo));
}
