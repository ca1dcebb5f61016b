/*
 * Holds the settings of a fitted curve, moves them to and from XML, and derives from them the
 * parameter count, the legend captions and the points left out of the fit. A trend is completed by
 * Initialize, which either reads a node or applies the settings of a new trend; both ways go
 * through the setters, so their side effects and limits apply. The filter list only refers to
 * regions, which belong to the meta-series or, without one, to the trend. Captions and the default
 * filter are not refreshed by the setters, so they change only when their update methods are
 * called.
 */
#include "charts/trends/Trend.h"

#include "charts/base/ChartInterfaces.h"
#include "core/text/StrUtils.h"

namespace {

constexpr int kRealDecimals = 4;
// Precision and convergence need more decimals than the other reals: the default precision 5e-6 is
// 0.000005 at six decimals but would round to zero at four.
constexpr int kStepDecimals = 6;

// Open looks children up by this tag and Save writes them under it, so changing it would leave the
// regions of stored trends unread.
const QString kFilterRegionTag = QStringLiteral("trefi");

}  // namespace

QString TrendTypeName(int type)
{
    switch (type) {
    case kTrendLinear: return QStringLiteral("Linear");
    case kTrendLogarithmic: return QStringLiteral("Logarithmic");
    case kTrendPower: return QStringLiteral("Power");
    case kTrendExponential: return QStringLiteral("Exponential");
    case kTrendPolynomial: return QStringLiteral("Polynomial");
    case kTrendSpline: return QStringLiteral("Spline");
    case kTrendLogistic: return QStringLiteral("Logistic");
    case kTrendStandardNormal: return QStringLiteral("Standard normal");
    case kTrendSkewedNormal: return QStringLiteral("Skewed normal");
    case kTrendMovingAverage: return QStringLiteral("Moving average");
    case kTrendEmpty: return QStringLiteral("Empty - not used");
    case kTrendSteinhartHart1: return QStringLiteral("Steinhart-Hart temperature 1");
    case kTrendSteinhartHart2: return QStringLiteral("Steinhart-Hart temperature 2");
    default: return QString();
    }
}

// SetFunctionType relies on this list to turn the analytic method off. A new type without an
// analytic fit must be added here, and its parameter count to GetParameterCount.
bool IsIterativeOnlyTrendType(int type)
{
    switch (type) {
    case kTrendLogistic:
    case kTrendStandardNormal:
    case kTrendSkewedNormal:
    case kTrendSteinhartHart1:
    case kTrendSteinhartHart2:
        return true;
    default:
        return false;
    }
}

MxTrend::~MxTrend() = default;

// The two branches are alternatives: with a node, the new-trend settings are not applied first, so
// a missing attribute takes the fallback given in Open. A new trend shows p, for example, but a
// node without dpv hides it. This runs after construction because a virtual call made in the base
// constructor would not reach the subclass's HasDefaultTrendFilter.
void MxTrend::Initialize(const XmlElement* node)
{
    if (node)
        Open(*node);
    else
        SetNewTrendValues();
}

void MxTrend::SetNewTrendValues()
{
    using namespace TrendDefaults;
    // Set before the function type, which may switch it off again; the linear type leaves it on.
    SetAnalytic(true);
    SetFunctionType(kTrendLinear);
    SetPolynomialOrder(kPolynomialOrder);
    SetFixedAsymptote(0);
    SetHasFixedAsymptote(false);
    SetFixedIntercept(0);
    SetHasFixedIntercept(false);
    SetTestSlope(0);
    SetHasTestSlope(false);
    SetCenterMovingAverage(false);
    SetExcludeZeroY(false);
    SetDrawSteps(kDrawSteps);
    SetMaxIterations(kMaxIterations);
    SetPrecision(kPrecision);
    SetConvergence(kConvergence);
    SetLnSSQ(false);
    SetMinWeightPower(0);
    SetMaxWeightPower(0);
    SetShowCoefficients(false);
    SetShowSEb(false);
    SetShowR2(true);
    SetShowN(true);
    SetShowOutlierCount(false);
    SetScientificFormat(false);
    SetShowFunctionType(true);
    SetShowCaption(false);
    SetShowPValue(true);
    SetShowIterations(false);
    SetDefaultDecimals(true);
    SetDecimals(kDecimals);
    SetDefaultLegendPos(true);
    SetFreeLegendPos(false);
    SetLegendLeft(true);
    SetLegendTop(true);
    SetMinObservations(0);
    // The virtual call decides both flags: a plain MxTrend starts with the filter off, so regions
    // in its list exclude nothing until SetUseTrendFilter(true), while an MxDefaultTrend starts
    // with both flags on.
    SetUseTrendFilter(HasDefaultTrendFilter());
    SetDefaultTrendFilter(HasDefaultTrendFilter());
    SetOutlierDirection(true);
    SetExtrapolate(true);
    SetOutlierDeviation(kOutlierDeviation);
}

// The count follows the current type and settings, so it must be asked again after they change.
// UpdateLegendCaptions uses it as the number of coefficient captions.
int MxTrend::GetParameterCount() const
{
    switch (m_functionType) {
    case kTrendLinear:
    case kTrendLogarithmic:
    case kTrendPower:
    case kTrendExponential:
    case kTrendStandardNormal:
    case kTrendEmpty:
        return 2;
    case kTrendPolynomial:
        // One coefficient per power plus the constant term: the default order 2 gives 3.
        return m_polynomialOrder + 1;
    case kTrendLogistic:
        // A fixed asymptote is given rather than fitted, which leaves one parameter fewer.
        return m_hasFixedAsymptote ? 2 : 3;
    case kTrendSkewedNormal:
    case kTrendSteinhartHart1:
        return 3;
    case kTrendSteinhartHart2:
        return 4;
    default:  // spline, moving average, no type
        return 0;
    }
}

// The switch works one way: going from logistic back to linear leaves the method iterative until
// SetAnalytic(true) is called. Calling SetAnalytic(true) after choosing an iterative-only type
// would undo the switch, so callers set the method first and the type second.
void MxTrend::SetFunctionType(int value)
{
    m_functionType = value;
    if (IsIterativeOnlyTrendType(value))
        m_analytic = false;
}

// One selecting region is enough to exclude a point, so several inside regions add up. With two
// outside regions, only points inside both stay in the fit.
bool MxTrend::IsExcludedPoint(double x, double y) const
{
    if (m_useTrendFilter) {
        for (const QPointer<MxSeriesRegion>& region : m_filterRegions) {
            // The QPointer turns null when its region is destroyed elsewhere, so it is tested
            // before use.
            if (region && region->Selects(x, y))
                return true;
        }
    }
    // This test applies even with the filter off. It compares exactly, so a y of 1e-12 stays in,
    // and a NaN y is not excluded here.
    return y == 0 && m_excludeZeroY;
}

// Both flags must be on, so a list chosen by the user, with the default filter off, survives the
// call.
void MxTrend::UpdateDefaultFilter()
{
    if (m_useTrendFilter && m_defaultTrendFilter)
        m_filterRegions.clear();
}

// The list is rebuilt from empty on each call, in a fixed order whatever order the flags were set
// in.
void MxTrend::UpdateLegendCaptions()
{
    m_legendCaptions.clear();
    const int k = GetParameterCount();
    if (m_showCoefficients) {
        // Two parameters give a and b; three give a, b1 and b2; a spline or moving average has
        // none and adds no caption here.
        for (int i = 0; i < k; ++i) {
            if (i == 0)
                m_legendCaptions << QStringLiteral("a");
            else if (k > 2)
                m_legendCaptions << QStringLiteral("b%1").arg(i);
            else
                m_legendCaptions << QStringLiteral("b");
        }
    }
    if (m_showSEb) {
        const bool slope = m_functionType == kTrendLinear || m_functionType == kTrendLogarithmic
                           || (m_functionType == kTrendPolynomial && k == 1);
        m_legendCaptions << (slope ? QStringLiteral("SE b") : QStringLiteral("SE trend"));
    }
    // Code point 0x00B2 is the superscript two, so the caption reads as r squared.
    if (m_showR2)
        m_legendCaptions << QStringLiteral("r") + QChar(0x00B2);
    if (m_showPValue)
        m_legendCaptions << QStringLiteral("p");
    if (m_showN)
        m_legendCaptions << QStringLiteral("N");
    if (m_showOutlierCount)
        m_legendCaptions << QStringLiteral("Out");
    // This one flag adds two captions, so the number of captions is not the number of flags that
    // are on.
    if (m_showIterations)
        m_legendCaptions << QStringLiteral("Iterations") << QStringLiteral("OLS");
}

void MxTrend::Open(const XmlElement& node)
{
    using namespace TrendDefaults;
    // Without an explicit fallback, a missing attribute reads as false or, in the two readers
    // below, as 0.
    auto readBool = [&](const char* name, bool def = false) {
        return XmlReadBoolDef(node, QLatin1String(name), def);
    };
    auto readInt = [&](const char* name, int def = 0) {
        return XmlReadInt32Def(node, QLatin1String(name), def);
    };
    auto readReal = [&](const char* name, double def = 0) {
        return XmlReadFloatDef(node, QLatin1String(name), def);
    };

    // The method before the type, so that a type without an analytic fit
    // stays iterative; the slope before its flag.  Projects written before
    // the iteration settings existed read the settings of a new trend for
    // them, so their fits still run.
    SetAnalytic(readBool("anl"));
    SetFunctionType(readInt("tft"));
    SetPolynomialOrder(readInt("pol"));
    SetFixedAsymptote(readReal("fasy"));
    SetHasFixedAsymptote(readBool("hfasy"));
    SetTestSlope(readReal("slope"));
    SetHasTestSlope(readBool("hslope"));
    SetFixedIntercept(readReal("fint"));
    SetHasFixedIntercept(readBool("hfint"));
    SetCenterMovingAverage(readBool("cema"));
    SetExcludeZeroY(readBool("ezv"));
    SetDrawSteps(readInt("dres", kDrawSteps));
    SetMaxIterations(readInt("nui", kMaxIterations));
    SetPrecision(readReal("pre", kPrecision));
    SetConvergence(readReal("con", kConvergence));
    SetLnSSQ(readBool("lnt"));
    SetMinWeightPower(readInt("minwpo"));
    SetMaxWeightPower(readInt("maxwpo"));
    SetShowCoefficients(readBool("dco"));
    SetShowSEb(readBool("dseb"));
    SetShowR2(readBool("dr2"));
    SetShowN(readBool("din"));
    SetShowOutlierCount(readBool("dino"));
    SetScientificFormat(readBool("ffEx"));
    SetShowFunctionType(readBool("dfu"));
    SetShowCaption(readBool("dca"));
    SetShowPValue(readBool("dpv"));
    SetDefaultDecimals(readBool("defdec", true));
    // The setter clamps the number into 0 to kMaxShownDecimals, so an out-of-range stored value is
    // not kept.
    SetDecimals(readInt("numdec", kDecimals));
    SetDefaultLegendPos(readBool("dlp"));
    SetFreeLegendPos(readBool("flp"));
    SetLegendLeft(readBool("ltl"));
    SetLegendTop(readBool("lat"));
    SetMinObservations(readReal("miob"));
    // Defaults to on, so that the regions of a node without this attribute still exclude points.
    SetUseTrendFilter(readBool("utrfi", true));
    SetDefaultTrendFilter(readBool("dtrfi"));
    SetOutlierDirection(readBool("outbyd"));
    SetExtrapolate(readBool("extpt"));
    // A trend written before the outlier deviation existed judges outliers
    // as a new trend does: with a deviation of 0 every point off the curve
    // would be one.
    SetOutlierDeviation(readReal("outldev", kOutlierDeviation));

    for (const XmlElement* child : node.childrenNamed(kFilterRegionTag)) {
        std::unique_ptr<MxSeriesRegion> region = MxSeriesRegion::Create(m_metaSeries, child);
        // The raw pointer is taken before the move, which leaves the unique_ptr empty.
        MxSeriesRegion* kept = region.get();
        if (m_metaSeries) {
            kept = m_metaSeries->AdoptRegion(std::move(region));
        } else {
            // Without a meta-series the trend has to keep the region alive itself; otherwise it
            // would be destroyed at the end of this pass and its list entry would turn null.
            m_ownRegions.push_back(std::move(region));
        }
        m_filterRegions.append(kept);
    }
}

// Attribute names and value kinds must match those in Open, since a name it does not find silently
// becomes the fallback there.
void MxTrend::Save(XmlElement& node)
{
    auto writeBool = [&](const char* name, bool value) {
        node.setBoolAttribute(QLatin1String(name), value);
    };
    auto writeInt = [&](const char* name, int value) {
        node.setIntAttribute(QLatin1String(name), value);
    };
    // Fixed decimals as ever, unless they would lose the value (a fixed
    // intercept of 0.00004 or a step of 1e-7 would read back as 0).
    auto writeReal = [&](const char* name, double value, int decimals = kRealDecimals) {
        node.setAttribute(QLatin1String(name), FloatToExactFixedStr(decimals, value));
    };

    writeBool("anl", m_analytic);
    writeInt("tft", m_functionType);
    writeInt("pol", m_polynomialOrder);
    writeReal("fasy", m_fixedAsymptote);
    writeBool("hfasy", m_hasFixedAsymptote);
    writeBool("hslope", m_hasTestSlope);
    writeReal("slope", m_testSlope);
    writeReal("fint", m_fixedIntercept);
    writeBool("hfint", m_hasFixedIntercept);
    writeBool("cema", m_centerMovingAverage);
    writeBool("ezv", m_excludeZeroY);
    writeInt("dres", m_drawSteps);
    writeInt("nui", m_maxIterations);
    writeReal("pre", m_precision, kStepDecimals);
    writeReal("con", m_convergence, kStepDecimals);
    writeBool("lnt", m_lnSSQ);
    writeInt("minwpo", m_minWeightPower);
    writeInt("maxwpo", m_maxWeightPower);
    writeBool("dco", m_showCoefficients);
    writeBool("dseb", m_showSEb);
    writeBool("dr2", m_showR2);
    writeBool("din", m_showN);
    writeBool("dino", m_showOutlierCount);
    writeBool("ffEx", m_scientificFormat);
    writeBool("dfu", m_showFunctionType);
    writeBool("dca", m_showCaption);
    writeBool("dpv", m_showPValue);
    writeBool("defdec", m_defaultDecimals);
    writeInt("numdec", m_decimals);
    writeBool("dlp", m_defaultLegendPos);
    writeBool("flp", m_freeLegendPos);
    writeBool("ltl", m_legendLeft);
    writeBool("lat", m_legendTop);
    writeReal("miob", m_minObservations);
    writeBool("utrfi", m_useTrendFilter);
    writeBool("dtrfi", m_defaultTrendFilter);
    writeBool("outbyd", m_outlierDirection);
    writeBool("extpt", m_extrapolate);
    writeReal("outldev", m_outlierDeviation);

    // Only regions still in the list are written, in list order. One that UpdateDefaultFilter
    // dropped is not stored even though its owner still holds it, and entries whose region was
    // destroyed are skipped.
    for (const QPointer<MxSeriesRegion>& region : m_filterRegions) {
        if (region)
            region->Save(node.appendChild(kFilterRegionTag));
    }
}
