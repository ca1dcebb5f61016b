#include "selectivity/SelectivityEngine.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <random>

namespace {

constexpr int kMaxCount = 65535;

// The weight of the second component in the grid's bi-modal start and in
// the one from the normal-scale fit.
constexpr Extended kBimodalStartWeight = 0.2L;

// The share of the caught fish left out at either end of the range the
// bi-modal starts cover.
constexpr Extended kRangeTail = 0.025L;
// The bi-modal starts: a Latin hypercube over the five parameters, drawn
// with a fixed seed so that every run of the same data is the same run.
constexpr int kBimodalStartCount = 100;
constexpr std::uint32_t kBimodalStartSeed = 20261216;
// Each start is climbed coarsely (a few Newton steps to a loose tolerance)
// and the climbs then go on to the run's tolerance one step at a time, the
// highest first, so that a climb can be left as soon as it is seen to
// lead nowhere new: two steps do not yet tell which maximum a start lies
// below, and the largest one is often reached from a single start.
constexpr int kCoarseIterations = 2;
constexpr Extended kCoarseTolerance = 1e-6L;
// A climb whose point agrees with a maximum already reached to this share
// in every parameter ends at that maximum.
constexpr Extended kSameMaximum = 1e-3L;
// A climb that comes to a point an earlier climb passed through, within
// this share of that point's spreads in the modes and spreads and of its
// weight in the weight, goes on the way that climb went: it is left there.
// Most starts meet the way of an earlier one after a few steps, long
// before its end.
constexpr Extended kSamePath = 0.1L;
// A curve narrower than this share of the class width tells nothing the
// classes can show.  A bi-modal component that narrow at the smallest gear,
// or weighted beyond kWeightRatioLimit either way, fits the count of a
// single class rather than a gear's selection: the likelihood rises
// without end as it narrows or fades, so a climb that comes to one is
// left, and a fit whose curves are all that narrow is refused.
constexpr Extended kNarrowestSpread = 0.25L;
constexpr Extended kWeightRatioLimit = 1e4L;
// A climb to a maximum may pass through such a component; it is left there
// after this many steps in a row on one, or at once on one narrower than
// this share of the narrowest spread.
constexpr int kSingleClassSteps = 3;
constexpr Extended kDivingShare = 0.5L;

// Another bi-modal fit replaces the one kept only when its likelihood is
// larger by more than what two fits of one maximum differ by.
bool FitIsClearlyBetter(Extended candidate, Extended reference)
{
    if (!std::isfinite(reference))
        return true;
    return candidate - reference > 1e-8L * (1 + std::fabs(reference));
}

// Estimates as the parameter vector of the likelihood.
ParamVector EstimatesAsParamVector(const std::vector<Extended>& estimates)
{
    ParamVector p{};
    std::copy(estimates.begin(), estimates.end(), p.begin());
    return p;
}

// The normal-scale log curve -(l - |k1| m)^2 / (2 (k2 m)^2), 0 when the
// divisor is 0.  The bi-modal curve is built of two of them.
Extended NormalScaleLog(Extended l, Extended m, Extended k1, Extended k2)
{
    const Extended d = l - std::fabs(k1) * m;
    const Extended km = k2 * m;
    const Extended den = 2 * km * km;
    if (den == 0)
        return 0;
    return CheckedDiv(-(d * d), den);
}

}  // namespace

SelectivityEngine::SpreadFactors SelectivityEngine::SpreadFactors::Of(Extended m, Extended k2)
{
    SpreadFactors f;
    const Extended squared = m * k2 * k2;
    const Extended cubed = m * m * k2 * k2 * k2;
    if (squared == 0 || cubed == 0)
        return f;
    f.overMK2Squared = 1 / squared;
    f.overM2K2Cubed = 1 / cubed;
    f.overK2 = 1 / k2;
    f.usable = std::isfinite(f.overMK2Squared) && std::isfinite(f.overM2K2Cubed) && std::isfinite(f.overK2);
    return f;
}

void SelectivityEngine::NormalScaleLogDerivatives(Extended l, Extended m, Extended k1, Extended k2,
                                                  const SpreadFactors& factors, int order,
                                                  Extended g[2], Extended h[2][2])
{
    const Extended d = l - std::fabs(k1) * m;
    if (factors.usable) {
        g[0] = CheckFinite(d * factors.overMK2Squared);
        g[1] = CheckFinite(d * d * factors.overM2K2Cubed);
    } else {
        g[0] = CheckedDiv(d, m * k2 * k2);
        g[1] = CheckedDiv(d * d, m * m * k2 * k2 * k2);
    }
    if (k1 < 0)
        g[0] = -g[0];
    if (order < 2)
        return;
    // k2 is not 0 here, or the gradient would have failed; what overflows
    // is found in the sums.
    const Extended inverse = factors.usable ? factors.overK2 : 1 / k2;
    h[0][0] = -inverse * inverse;
    h[0][1] = h[1][0] = -2 * g[0] * inverse;
    h[1][1] = -3 * g[1] * inverse;
}

namespace {

// d2R = r (d2LogR + dLogR dLogR') of a two-parameter curve.
void SecondDerivativeOfCurve(Extended r, const ParamVector& dLogR, const ParamMatrix& d2LogR,
                             ParamMatrix& d2R)
{
    for (int q = 0; q < 2; ++q) {
        for (int t = 0; t < 2; ++t)
            d2R[q][t] = r * (d2LogR[q][t] + dLogR[q] * dLogR[t]);
    }
}

// A curve whose mode lies more than this many spreads beyond the lengths
// caught shows only its tail among them.
constexpr Extended kModeBeyondSpreads = 3;
// A length class goes to one gear when the others are fitted less than
// this share of its catch.
constexpr Extended kSeparatedShare = 1e-6L;
// The most cells whose curves a trial point keeps.
constexpr std::size_t kMostKeptCells = std::size_t(1) << 15;

}  // namespace

SelectivityEngine::SelectivityEngine()
{
    m_minimizer.SetObjective(
        [this](const ParamVector& p, int high) { return LogLikelihood(p, high); },
        [this](const ParamVector& p, int high, ParamVector& g) {
            LogLikelihoodGradient(p, high, g);
        });
    m_newton.SetObjective(
        [this](const ParamVector& p, int high, ObjectiveTerms& terms) {
            LogLikelihoodTerms(p, high, terms);
        },
        [this](const ParamVector& p, int high) { return TrialLogLikelihood(p, high); });
    m_estimates.assign(2, 0);
}

// --- data -------------------------------------------------------------------

bool SelectivityEngine::AllocateEstimation(int gears, int classes)
{
    FreeEstimation();
    if (gears <= 0 || classes <= 0 || gears > kMaxCount || classes > kMaxCount)
        return false;
    try {
        m_catches.assign(std::size_t(gears) * std::size_t(classes), 0.0);
        m_midpoints.assign(std::size_t(classes), 0.0);
        m_sizes.assign(std::size_t(gears), 0.0);
        m_intensities.assign(std::size_t(gears), 0.0);
        m_curveScratch.assign(std::size_t(gears), CellCurve());
        m_spreadScratch.assign(std::size_t(gears), {});
    } catch (const std::bad_alloc&) {
        FreeEstimation();
        return false;
    }
    m_gearCount = gears;
    m_classCount = classes;
    return true;
}

void SelectivityEngine::FreeEstimation()
{
    m_catches = {};
    m_midpoints = {};
    m_sizes = {};
    m_intensities = {};
    m_curveScratch = {};
    m_spreadScratch = {};
    m_kept = {};
    m_gearCount = 0;
    m_classCount = 0;
}

void SelectivityEngine::CheckGear(int gear) const
{
    if (gear < 1 || gear > m_gearCount)
        throw MxException(QStringLiteral("Gear %1 is outside the run (1..%2).").arg(gear).arg(m_gearCount));
}

void SelectivityEngine::CheckClass(int lengthClass) const
{
    if (lengthClass < 1 || lengthClass > m_classCount) {
        throw MxException(QStringLiteral("Length class %1 is outside the run (1..%2).")
                              .arg(lengthClass)
                              .arg(m_classCount));
    }
}

void SelectivityEngine::SetLengthMidpoint(int lengthClass, double value)
{
    CheckClass(lengthClass);
    m_midpoints[lengthClass - 1] = value;
    // What was kept was found with the old value.
    ForgetKeptCurves();
}

void SelectivityEngine::SetGearSize(int gear, double value)
{
    CheckGear(gear);
    m_sizes[gear - 1] = value;
    ForgetKeptCurves();
}

void SelectivityEngine::SetFishingIntensity(int gear, double value)
{
    CheckGear(gear);
    m_intensities[gear - 1] = value;
    ForgetKeptCurves();
}

void SelectivityEngine::SetCatch(int gear, int lengthClass, double value)
{
    CheckGear(gear);
    CheckClass(lengthClass);
    CatchRef(gear, lengthClass) = value;
    ForgetKeptCurves();
}

double SelectivityEngine::LengthMidpoint(int lengthClass) const
{
    CheckClass(lengthClass);
    return m_midpoints[lengthClass - 1];
}

double SelectivityEngine::GearSize(int gear) const
{
    CheckGear(gear);
    return m_sizes[gear - 1];
}

double SelectivityEngine::FishingIntensity(int gear) const
{
    CheckGear(gear);
    return m_intensities[gear - 1];
}

double SelectivityEngine::Catch(int gear, int lengthClass) const
{
    CheckGear(gear);
    CheckClass(lengthClass);
    return CatchAt(gear, lengthClass);
}

void SelectivityEngine::CheckStoredData() const
{
    for (const auto* values : {&m_catches, &m_midpoints, &m_sizes, &m_intensities}) {
        for (double v : *values)
            CheckFinite(v);
    }
}

// --- model ------------------------------------------------------------------

void SelectivityEngine::SetModelIndex(int index)
{
    if (index < 0 || index > 255)
        throw MxException(QStringLiteral("Model index %1 is out of range.").arg(index));
    m_modelIndex = std::uint8_t(index);
}

void SelectivityEngine::SelectModel()
{
    if (m_modelIndex < kSelectionModelCount)
        m_curve = m_modelIndex;
}

void SelectivityEngine::SetEstimates(const std::vector<Extended>& estimates)
{
    if (estimates.empty() || estimates.size() > std::size_t(kMaxParameters))
        throw MxException("The estimates hold 1 to 5 parameters.");
    m_estimates = estimates;
}

ParamVector SelectivityEngine::CurrentParams() const
{
    return EstimatesAsParamVector(m_estimates);
}

void SelectivityEngine::ForgetKeptCurves()
{
    for (KeptPoint& point : m_kept)
        point.curve = -1;
}

// --- curves -----------------------------------------------------------------

SelectivityEngine::CellCurve SelectivityEngine::Curve(int gear, int lengthClass,
                                                      const ParamVector& p, bool withLog) const
{
    const Extended l = m_midpoints[lengthClass - 1];
    const Extended m = m_sizes[gear - 1];
    CellCurve c;
    switch (m_curve) {
    case 0: {  // normal location
        const Extended d = l - std::fabs(p[0]) * m;
        c.logR = CheckedDiv(-(d * d), 2 * p[1] * p[1]);
        break;
    }
    case 1:  // normal scale
        c.logR = NormalScaleLog(l, m, p[0], p[1]);
        break;
    case 2: {  // log-normal, relative to the first gear of the run
        const Extended m1 = m_sizes[0];
        const Extended mu = std::fabs(p[0]);
        const Extended s = p[1];
        const Extended e = SafeLnExt(CheckedDiv(l * m1, m)) - mu;
        c.logTerm = e;
        c.logR = mu + SafeLnExt(CheckedDiv(m, m1)) - s * s / 2 - CheckedDiv(e * e, 2 * s * s)
                 - SafeLnExt(l);
        break;
    }
    case 3: {  // gamma
        const Extended a = std::fabs(p[1] - 1);
        const Extended k = std::fabs(p[0]);
        c.logTerm = SafeLnExt(CheckedDiv(l, a * k * m));
        c.logR = a * c.logTerm + a - CheckedDiv(l, k * m);
        break;
    }
    default: {  // bi-modal
        c.logR1 = NormalScaleLog(l, m, p[0], p[1]);
        c.logR2 = NormalScaleLog(l, m, p[2], p[3]);
        c.r1 = SafeExpExt(c.logR1);
        c.r2 = SafeExpExt(c.logR2);
        c.r = CheckFinite(c.r1 + std::fabs(p[4]) * c.r2);
        if (withLog)
            c.logR = SafeLnExt(c.r);
        return c;
    }
    }
    CheckFinite(c.logR);
    c.r = SafeExpExt(c.logR);
    return c;
}

void SelectivityEngine::CurveDerivatives(int gear, int lengthClass, const ParamVector& p,
                                         const CellCurve& value, int order,
                                         CellDerivatives& out) const
{
    const Extended l = m_midpoints[lengthClass - 1];
    const Extended m = m_sizes[gear - 1];
    auto& g = out.dLogR;
    auto& h = out.d2LogR;
    switch (m_curve) {
    case 0: {
        const Extended d = l - std::fabs(p[0]) * m;
        g[0] = CheckedDiv(m * d, p[1] * p[1]);
        if (p[0] < 0)
            g[0] = -g[0];
        g[1] = CheckedDiv(d * d, p[1] * p[1] * p[1]);
        if (order >= 2) {
            const Extended inverse = 1 / p[1];
            h[0][0] = -m * m * inverse * inverse;
            h[0][1] = h[1][0] = -2 * g[0] * inverse;
            h[1][1] = -3 * g[1] * inverse;
        }
        break;
    }
    case 1: {
        Extended g2[2], h2[2][2];
        NormalScaleLogDerivatives(l, m, p[0], p[1], m_spreadScratch[gear - 1][0], order, g2, h2);
        g[0] = g2[0];
        g[1] = g2[1];
        if (order >= 2) {
            for (int q = 0; q < 2; ++q)
                for (int t = 0; t < 2; ++t)
                    h[q][t] = h2[q][t];
        }
        break;
    }
    case 2: {
        const Extended s = p[1];
        const Extended e = value.logTerm;
        g[0] = CheckedDiv(e, s * s) + 1;
        if (p[0] < 0)
            g[0] = -g[0];
        g[1] = CheckedDiv(e * e, s * s * s) - s;
        if (order >= 2) {
            const Extended inverse = 1 / s;
            const Extended sign = p[0] < 0 ? -1 : 1;
            h[0][0] = -inverse * inverse;
            h[0][1] = h[1][0] = -2 * sign * e * inverse * inverse * inverse;
            h[1][1] = -3 * (g[1] + s) * inverse - 1;
        }
        break;
    }
    case 3: {
        const Extended a = std::fabs(p[1] - 1);
        const Extended k = std::fabs(p[0]);
        g[0] = -CheckedDiv(a, k) + CheckedDiv(l, k * k * m);
        if (p[0] < 0)
            g[0] = -g[0];
        g[1] = value.logTerm;
        if (p[1] < 1)
            g[1] = -g[1];
        if (order >= 2) {
            const Extended sign = (p[0] < 0) == (p[1] < 1) ? 1 : -1;
            const Extended inverse = 1 / k;
            h[0][0] = (a - 2 * l * inverse / m) * inverse * inverse;
            h[0][1] = h[1][0] = -sign * inverse;
            h[1][1] = -1 / a;
        }
        break;
    }
    default:
        // The bi-modal curve's derivatives go straight into the sums of
        // its class (AddBimodalCellTerms).
        throw MxException("The bi-modal curve takes its derivatives by its own way.");
    }
    for (int q = 0; q < 2; ++q) {
        CheckFinite(g[q]);
        out.dR[q] = CheckFinite(value.r * g[q]);
    }
    if (order >= 2)
        SecondDerivativeOfCurve(value.r, g, h, out.d2R);
}

void SelectivityEngine::AddBimodalCellTerms(int gear, int lengthClass, const ParamVector& p,
                                            const CellCurve& value, const CellWeights& weights,
                                            ClassTerms& sums) const
{
    // r = r1 + |w| r2.  The log gradient divides the r gradient by r,
    // written through D = r1 / r2 so that neither part overflows: the
    // shares of r are a = r1 / r = 1 / (1 + |w| / D) and
    // b = |w| r2 / r = |w| / (|w| + D).
    const Extended l = m_midpoints[lengthClass - 1];
    const Extended m = m_sizes[gear - 1];
    const int order = weights.order;
    const int count = weights.count;
    const Extended pk = weights.intensity;
    const double n = weights.caught;
    const bool counted = weights.counted;
    const Extended r1 = value.r1;
    const Extended r2 = value.r2;
    const Extended w = std::fabs(p[4]);
    const Extended s = p[4] >= 0 ? 1 : -1;
    Extended g1[2], g2[2], h1[2][2], h2[2][2];
    const std::array<SpreadFactors, 2>& factors = m_spreadScratch[gear - 1];
    NormalScaleLogDerivatives(l, m, p[0], p[1], factors[0], order, g1, h1);
    NormalScaleLogDerivatives(l, m, p[2], p[3], factors[1], order, g2, h2);
    const ParamVector dR = {r1 * g1[0], r1 * g1[1], w * r2 * g2[0], w * r2 * g2[1], s * r2};
    // Both components are at most 1; while neither is held at the lower
    // bound of the exponential their quotient is D itself.
    const bool inRange = value.logR1 >= kSafeExpLowArg && value.logR2 >= kSafeExpLowArg;
    const Extended d = inRange ? r1 / r2 : SafeExpExt(value.logR1 - value.logR2);
    // Neither divisor is 0: 1 + |w| / D >= 1 and |w| + D >= D > 0.  |w| / D
    // is taken in every cell, for the overflow it can meet.
    const Extended a = 1 / (1 + CheckedDiv(w, d));
    for (const Extended v : dR)
        CheckFinite(v);
    // A cell without a catch takes only the derivatives of r, for S.
    ParamVector g{};
    Extended inverseF = 0;
    if (counted) {
        inverseF = 1 / (w + d);
        g = {g1[0] * a, g1[1] * a, w * g2[0] * inverseF, w * g2[1] * inverseF, s * inverseF};
        for (const Extended v : g)
            CheckFinite(v);
    }
    for (int q = 0; q < count; ++q) {
        sums.dS[q] += pk * dR[q];
        if (counted)
            sums.dLogRCaught[q] += n * g[q];
    }
    if (order < 2)
        return;
    // Only the lower triangle is summed; the second derivatives of r across
    // the components, and across the first component and w, are 0.
    const auto addR = [&sums, pk, count](int q, int t, Extended v) {
        if (q < count)
            sums.d2S[q][t] += pk * v;
    };
    for (int q = 0; q < 2; ++q) {
        for (int t = 0; t <= q; ++t) {
            addR(q, t, r1 * (h1[q][t] + g1[q] * g1[t]));
            addR(q + 2, t + 2, w * r2 * (h2[q][t] + g2[q] * g2[t]));
        }
        addR(4, q + 2, s * r2 * g2[q]);
    }
    if (!counted)
        return;
    // ln r = ln(e^u1 + e^u2) with u1 = ln r1, u2 = ln r2 + ln |w|: its
    // Hessian is a u1'' + b u2'' + a b (u1' - u2')(u1' - u2')' with the
    // shares a and b; the terms in w are written without 1 / w.
    const Extended b = w * inverseF;
    const Extended dw = g[4];
    const auto addLog = [&sums, n, count](int q, int t, Extended v) {
        if (q < count)
            sums.d2LogRCaught[q][t] += n * v;
    };
    for (int q = 0; q < 2; ++q) {
        for (int t = 0; t <= q; ++t) {
            addLog(q, t, a * h1[q][t] + a * b * g1[q] * g1[t]);
            addLog(q + 2, t + 2, b * h2[q][t] + a * b * g2[q] * g2[t]);
        }
        for (int t = 0; t < 2; ++t)
            addLog(t + 2, q, -a * b * g1[q] * g2[t]);
        addLog(4, q, -a * g1[q] * dw);
        addLog(4, q + 2, a * g2[q] * dw);
    }
    addLog(4, 4, -dw * dw);
}

Extended SelectivityEngine::SelectionValue(int gear, int lengthClass, const ParamVector& p) const
{
    CheckGear(gear);
    CheckClass(lengthClass);
    return Curve(gear, lengthClass, p).r;
}

Extended SelectivityEngine::SumIntensitySelection(int lengthClass, const ParamVector& p) const
{
    CheckClass(lengthClass);
    Extended s = 0;
    for (int k = 1; k <= m_gearCount; ++k)
        s += Extended(m_intensities[k - 1]) * Curve(k, lengthClass, p).r;
    return CheckFinite(s);
}

// --- likelihood -------------------------------------------------------------

void SelectivityEngine::EvaluateLikelihood(const ParamVector& p, int high, bool withValue,
                                           int order, ObjectiveTerms& terms,
                                           KeptCurves kept) const
{
    // The bi-modal model takes ln(r / S) per cell; the others ln r - ln S.
    const bool bimodal = m_modelIndex == kBimodalModel;
    // The curves and the value are those of p alone (and of the model and
    // the data): kept ones at the same p are the ones found again.
    const std::size_t cells = std::size_t(m_gearCount) * std::size_t(m_classCount);
    const auto keptHere = [&](const KeptPoint& point) {
        return point.curve == m_curve && point.model == m_modelIndex && point.at == p
               && point.curves.size() == cells;
    };
    const KeptPoint* reused = nullptr;
    if (kept == KeptCurves::Reuse) {
        for (const KeptPoint& point : m_kept) {
            if (keptHere(point))
                reused = &point;
        }
    }
    const bool reuse = reused != nullptr;
    // A new trial point takes the place of the older one kept.
    KeptPoint* keeping = nullptr;
    if (kept == KeptCurves::Keep && withValue && cells <= kMostKeptCells) {
        m_keptNewer = 1 - m_keptNewer;
        keeping = &m_kept[std::size_t(m_keptNewer)];
        keeping->curve = -1;
        keeping->curves.resize(cells);
    }
    const bool keep = keeping != nullptr;
    // Derivatives beyond the installed curve's parameters are 0.
    const int count = std::min({high + 1, kMaxParameters, m_curve == kBimodalModel ? 5 : 2});
    Extended ll = 0;
    ParamVector& g = terms.gradient;
    ParamMatrix& h = terms.hessian;
    g.fill(0);
    if (order >= 2) {
        for (ParamVector& row : h)
            row.fill(0);
    }
    // Per length class: S and its derivatives, and the catch-weighted sums
    // of the derivatives of ln r over the counted cells.
    ClassTerms sums;
    ParamVector& dS = sums.dS;
    ParamVector& dLogRCaught = sums.dLogRCaught;
    ParamMatrix& d2S = sums.d2S;
    ParamMatrix& d2LogRCaught = sums.d2LogRCaught;
    CellDerivatives cell;
    if (order >= 1 && (m_curve == 1 || m_curve == kBimodalModel)) {
        for (int k = 1; k <= m_gearCount; ++k) {
            const Extended m = m_sizes[k - 1];
            m_spreadScratch[k - 1][0] = SpreadFactors::Of(m, p[1]);
            if (m_curve == kBimodalModel)
                m_spreadScratch[k - 1][1] = SpreadFactors::Of(m, p[3]);
        }
    }
    for (int i = 1; i <= m_classCount; ++i) {
        Extended s = 0;
        Extended caught = 0;
        dS.fill(0);
        dLogRCaught.fill(0);
        for (int q = 0; q < count && order >= 2; ++q) {
            d2S[q].fill(0);
            d2LogRCaught[q].fill(0);
        }
        for (int k = 1; k <= m_gearCount; ++k) {
            const std::size_t at = std::size_t(i - 1) * std::size_t(m_gearCount) + std::size_t(k - 1);
            const CellCurve c = reuse ? reused->curves[at] : Curve(k, i, p, withValue && !bimodal);
            if (keep)
                keeping->curves[at] = c;
            m_curveScratch[k - 1].r = c.r;
            m_curveScratch[k - 1].logR = c.logR;
            const Extended pk = m_intensities[k - 1];
            s += pk * c.r;
            if (order < 1)
                continue;
            const double n = CatchAt(k, i);
            const bool counted = IsCounted(n);
            if (counted)
                caught += n;
            if (m_curve == kBimodalModel) {
                AddBimodalCellTerms(k, i, p, c, {order, count, pk, n, counted}, sums);
                continue;
            }
            CurveDerivatives(k, i, p, c, order, cell);
            for (int q = 0; q < count; ++q) {
                dS[q] += pk * cell.dR[q];
                if (counted)
                    dLogRCaught[q] += n * cell.dLogR[q];
                for (int t = 0; t <= q && order >= 2; ++t) {
                    d2S[q][t] += pk * cell.d2R[q][t];
                    if (counted)
                        d2LogRCaught[q][t] += n * cell.d2LogR[q][t];
                }
            }
        }
        CheckFinite(s);
        if (withValue && !reuse) {
            const Extended lnS = bimodal ? 0 : SafeLnExt(s);
            for (int j = 1; j <= m_gearCount; ++j) {
                const double n = CatchAt(j, i);
                if (!IsCounted(n))
                    continue;
                const CellCurve& c = m_curveScratch[j - 1];
                if (bimodal)
                    ll += n * SafeLnExt(CheckedDiv(c.r, s));
                else
                    ll += n * (c.logR - lnS);
            }
        }
        if (order < 1 || caught == 0)
            continue;
        // d ln S = dS / S and d2 ln S = d2S / S - (dS / S)(dS / S)', taken
        // once per fish of the class.
        ParamVector dLnS{};
        for (int q = 0; q < count; ++q) {
            dLnS[q] = CheckedDiv(dS[q], s);
            g[q] += dLogRCaught[q] - caught * dLnS[q];
            for (int t = 0; t <= q && order >= 2; ++t) {
                h[q][t] += d2LogRCaught[q][t]
                           - caught * (CheckedDiv(d2S[q][t], s) - dLnS[q] * dLnS[t]);
            }
        }
    }
    if (withValue)
        terms.value = reuse ? reused->value : CheckFinite(ll);
    if (keep) {
        keeping->at = p;
        keeping->curve = m_curve;
        keeping->model = m_modelIndex;
        keeping->value = terms.value;
    }
    for (int q = 0; q < count; ++q) {
        CheckFinite(g[q]);
        for (int t = 0; t <= q && order >= 2; ++t)
            h[t][q] = CheckFinite(h[q][t]);
    }
}

Extended SelectivityEngine::LogLikelihood(const ParamVector& p, int high) const
{
    ObjectiveTerms terms;
    EvaluateLikelihood(p, high, true, 0, terms);
    return terms.value;
}

void SelectivityEngine::LogLikelihoodGradient(const ParamVector& p, int high, ParamVector& g) const
{
    ObjectiveTerms terms;
    EvaluateLikelihood(p, high, false, 1, terms);
    g = terms.gradient;
}

void SelectivityEngine::LogLikelihoodTerms(const ParamVector& p, int high,
                                           ObjectiveTerms& terms) const
{
    EvaluateLikelihood(p, high, true, 2, terms, KeptCurves::Reuse);
}

Extended SelectivityEngine::TrialLogLikelihood(const ParamVector& p, int high) const
{
    ObjectiveTerms terms;
    EvaluateLikelihood(p, high, true, 0, terms, KeptCurves::Keep);
    return terms.value;
}

// --- start values and run -----------------------------------------------------

void SelectivityEngine::FindStartValues()
{
    if (m_gearCount < 1 || m_classCount < 1)
        throw MxException("The estimation holds no catches.");
    if (m_classCount < 2)
        throw MxException("At least 2 length classes are required to run selectivity.");

    const int G = m_gearCount;
    const int L = m_classCount;
    std::vector<Extended> totals(std::size_t(G) + 1, 0);
    for (int j = 1; j <= G; ++j) {
        for (int i = 1; i <= L; ++i)
            totals[j] += CatchAt(j, i);
    }
    int ref = G;
    for (int j = G - 1; j >= 1; --j) {
        if (totals[j] > totals[ref])
            ref = j;
    }
    const Extended total = totals[ref];
    const Extended m = m_sizes[ref - 1];

    std::vector<Extended> cumulative(std::size_t(L) + 1, 0);
    for (int i = 1; i <= L; ++i)
        cumulative[i] = cumulative[i - 1] + CatchAt(ref, i);
    int i1 = L;
    for (int i = 1; i <= L; ++i) {
        if (cumulative[i] >= 0.025L * total) {
            i1 = i;
            break;
        }
    }
    int i2 = L;
    for (int i = i1; i <= L; ++i) {
        if (cumulative[i] >= 0.975L * total) {
            i2 = i;
            break;
        }
    }
    Extended lengthLow = m_midpoints[i1 - 1];
    Extended lengthHigh = m_midpoints[i2 - 1];
    if (lengthLow == lengthHigh) {
        const Extended half = (Extended(m_midpoints[1]) - m_midpoints[0]) / 2;
        lengthLow -= half;
        lengthHigh += half;
    }
    const Extended span = lengthHigh - lengthLow;
    const Extended k1Low = CheckedDiv(lengthLow + 0.2L * span, m);
    const Extended k1High = CheckedDiv(lengthLow + 0.8L * span, m);
    const Extended k2Low = CheckedDiv(span, 6 * m);
    const Extended k2High = CheckedDiv(span, m);
    const Extended k1Step = (k1High - k1Low) / (kStartGridK1 - 1);
    const Extended k2Step = (k2High - k2Low) / (kStartGridK2 - 1);

    // The grid is searched with the normal-scale curve.
    const std::uint8_t model = m_modelIndex;
    ModelSwitch normalScale(*this, kDefaultModel);

    Extended best = -1e80L;
    Extended bestK1 = k1Low, bestK2 = k2Low;
    for (int a = 0; a < kStartGridK1; ++a) {
        const Extended k1 = k1Low + a * k1Step;
        for (int b = 0; b < kStartGridK2; ++b) {
            const Extended k2 = k2Low + b * k2Step;
            const Extended ll = LogLikelihood(ParamVector{k1, k2, 0, 0, 0}, 1);
            if (ll > best) {
                best = ll;
                bestK1 = k1;
                bestK2 = k2;
            }
        }
    }
    m_startSearch = {ref, total, lengthLow, lengthHigh, bestK1, bestK2, best};

    m_estimates.resize(model == kBimodalModel ? 5 : 2, 0);
    const Extended k1 = bestK1, k2 = bestK2;
    switch (model) {
    case 0:
        m_estimates = {k1, CheckFinite(k2 * m)};
        break;
    case 1:
        m_estimates = {k1, k2};
        break;
    case 2: {
        const Extended km = k2 * m;
        const Extended t = 0.5L + std::sqrt(1 + 4 * km * km * SafeExpExt(-2 * k1 * m));
        const Extended sigma = std::sqrt(std::log(CheckFinite(t)));
        m_estimates = {CheckFinite(SafeLnExt(k1 * m) - sigma * sigma), sigma};
        break;
    }
    case 3: {
        const Extended k = CheckedDiv(k2 * k2, k1);
        m_estimates = {k, CheckedDiv(k1, k) + 1};
        break;
    }
    case kBimodalModel:
        m_estimates = {0.95L * k1, 0.4L * k2, 1.1L * k1, 1.5L * k2, kBimodalStartWeight};
        break;
    default:
        break;
    }
}

void SelectivityEngine::RunSelectivityEstimation(std::uint8_t& status)
{
    if (m_classCount == 0 || m_gearCount <= 1)
        return;
    if (m_classCount < 2)
        throw MxException("At least 2 length classes are required to run selectivity.");
    CheckStoredData();

    FindStartValues();
    if (m_modelIndex != kBimodalModel) {
        FitFromEstimates(status);
        return;
    }
    // The grid's start may climb towards a component on one class until
    // the line search overflows: the other starts may still reach a
    // maximum, and the fault stands only where none of them does.
    std::exception_ptr gridFault;
    std::uint8_t gridStatus = kRunNotConverged;
    try {
        FitFromEstimates(gridStatus);
    } catch (const EFloatingPointError&) {
        gridFault = std::current_exception();
    }
    if (!gridFault) {
        status = gridStatus;
        TryOtherBimodalStarts(status);
        return;
    }
    const bool replaced = TryOtherBimodalStarts(gridStatus, false);
    if (!replaced)
        std::rethrow_exception(gridFault);
    status = gridStatus;
}

bool SelectivityEngine::TryOtherBimodalStarts(std::uint8_t& status, bool gridFitCounts)
{
    struct KeptFit
    {
        std::vector<Extended> estimates;
        int iterations = 0;
        bool byNewton = false;
        Extended logLikelihood = -std::numeric_limits<Extended>::infinity();
    };
    const int high = int(m_estimates.size()) - 1;
    KeptFit kept{m_estimates, m_iterations, m_fittedByNewton};
    // The maxima reached so far, each as the curve it stands for.
    std::vector<ParamVector> reached;
    try {
        // A fit of the grid's start on one class's count, or one that
        // faulted, is no maximum to keep: any converged fit of the other
        // starts is better.
        if (gridFitCounts && !FitsASingleClass(CurrentParams())) {
            kept.logLikelihood = LogLikelihood(CurrentParams(), high);
            if (status == kRunConverged)
                reached.push_back(AsBimodalCurve(CurrentParams()));
        }
    } catch (const MxException&) {
        // Where the grid's fit ended has no likelihood: any converged fit
        // is better.
    }
    std::vector<std::vector<Extended>> starts;
    std::vector<Extended> fromNormalScale;
    try {
        if (SecondBimodalStart(fromNormalScale))
            starts.push_back(fromNormalScale);
    } catch (const MxException&) {
        // No normal-scale fit to start from: the design's starts remain.
    }
    for (std::vector<Extended>& start : SpaceFillingBimodalStarts())
        starts.push_back(std::move(start));

    // A coarse climb from every start.  A start without a likelihood drops
    // out.
    struct Climb
    {
        ParamVector p{};
        ObjectiveTerms terms;
    };
    std::vector<Climb> climbs;
    climbs.reserve(starts.size());
    SelectModel();
    for (const std::vector<Extended>& start : starts) {
        Climb c{EstimatesAsParamVector(start), {}};
        try {
            LogLikelihoodTerms(c.p, high, c.terms);
            CheckFinite(c.terms.value);
            m_newton.Maximize(c.p, high + 1, kCoarseTolerance, kCoarseIterations, c.terms);
        } catch (const MxException&) {
            continue;
        }
        if (std::isfinite(c.terms.value))
            climbs.push_back(c);
    }
    // The highest climbs first: their maxima, once reached, end the climbs
    // below them early.
    std::stable_sort(climbs.begin(), climbs.end(), [](const Climb& a, const Climb& b) {
        return a.terms.value > b.terms.value;
    });

    // The points every climb passed through, each as the curve it stands
    // for.
    std::vector<ParamVector> trodden;
    bool replaced = false;
    for (Climb& c : climbs) {
        if (!ClimbToANewMaximum(c.p, c.terms, reached, trodden))
            continue;
        reached.push_back(AsBimodalCurve(c.p));
        try {
            // The run's own method settles the maximum, as from any start.
            m_estimates.assign(c.p.begin(), c.p.begin() + high + 1);
            std::uint8_t result = kRunNotConverged;
            FitFromEstimates(result);
            if (result != kRunConverged || FitsASingleClass(CurrentParams()))
                continue;
            const Extended logLikelihood = LogLikelihood(CurrentParams(), high);
            if (FitIsClearlyBetter(logLikelihood, kept.logLikelihood)) {
                kept = {m_estimates, m_iterations, m_fittedByNewton, logLikelihood};
                replaced = true;
            }
        } catch (const MxException&) {
            // A fault on another way does not undo the fit kept.
        }
    }
    m_estimates = kept.estimates;
    m_iterations = kept.iterations;
    m_fittedByNewton = kept.byNewton;
    if (replaced)
        status = kRunConverged;
    return replaced;
}

bool SelectivityEngine::ClimbToANewMaximum(ParamVector& p, ObjectiveTerms& terms,
                                           const std::vector<ParamVector>& reached,
                                           std::vector<ParamVector>& trodden)
{
    const int n = int(m_estimates.size());
    const auto atAMaximumReached = [&reached](const ParamVector& curve) {
        return std::any_of(reached.begin(), reached.end(), [&curve](const ParamVector& m) {
            for (int q = 0; q < 5; ++q) {
                if (std::fabs(curve[q] - m[q]) > kSameMaximum * std::max(Extended(1), std::fabs(m[q])))
                    return false;
            }
            return true;
        });
    };
    // The points of the earlier climbs; this climb's own follow them.
    const auto earlier = std::ptrdiff_t(trodden.size());
    const auto onAnEarlierPath = [&trodden, earlier](const ParamVector& curve) {
        return std::any_of(trodden.begin(), trodden.begin() + earlier, [&curve](const ParamVector& x) {
            return std::fabs(curve[0] - x[0]) <= kSamePath * x[1] && std::fabs(curve[1] - x[1]) <= kSamePath * x[1]
                   && std::fabs(curve[2] - x[2]) <= kSamePath * x[3]
                   && std::fabs(curve[3] - x[3]) <= kSamePath * x[3]
                   && std::fabs(curve[4] - x[4]) <= kSamePath * x[4];
        });
    };
    try {
        trodden.push_back(AsBimodalCurve(p));
        int singleClassSteps = 0;
        for (int its = kCoarseIterations; its < NewtonMaximizer::kIterationCap; ++its) {
            const ParamVector before = p;
            const bool converged = m_newton.Maximize(p, n, m_minimizer.Tolerance(), 1, terms);
            const ParamVector curve = AsBimodalCurve(p);
            // A climb may pass through a component that fits a single class
            // on its way to a maximum just beyond one; it is left where it
            // ends on one, stays on one step after step, or dives to half
            // that width, on its way to a component narrowing without end.
            singleClassSteps = FitsASingleClass(p) ? singleClassSteps + 1 : 0;
            if (singleClassSteps >= kSingleClassSteps || (converged && singleClassSteps > 0)
                || HasComponentNarrowerThan(p, kNarrowestSpread * kDivingShare) || atAMaximumReached(curve))
                return false;
            if (converged)
                return true;
            if (onAnEarlierPath(curve))
                return false;
            trodden.push_back(curve);
            // Too short a step to move: the climb ends without a maximum.
            if (p == before)
                return false;
        }
    } catch (const MxException&) {
        // A climb into a fault ends there.
    }
    return false;
}

ParamVector SelectivityEngine::AsBimodalCurve(const ParamVector& p)
{
    // The curve keeps its shape when the components change places and the
    // weight turns over, and the signs are not part of it.
    ParamVector curve{};
    for (int q = 0; q < 5; ++q)
        curve[q] = std::fabs(p[q]);
    if (curve[0] > curve[2] && curve[4] != 0)
        curve = {curve[2], curve[3], curve[0], curve[1], 1 / curve[4]};
    return curve;
}

bool SelectivityEngine::FitsASingleClass(const ParamVector& p) const
{
    if (m_classCount < 2 || m_sizes.empty())
        return false;
    const Extended w = std::fabs(p[4]);
    return HasComponentNarrowerThan(p, kNarrowestSpread)
           || !(w >= 1 / kWeightRatioLimit && w <= kWeightRatioLimit);
}

bool SelectivityEngine::HasComponentNarrowerThan(const ParamVector& p, Extended classShare) const
{
    if (m_classCount < 2 || m_sizes.empty())
        return false;
    const Extended width = std::fabs(Extended(m_midpoints[1]) - m_midpoints[0]);
    const Extended smallest = *std::min_element(m_sizes.begin(), m_sizes.end());
    const Extended narrowest = classShare * width;
    return std::fabs(p[1]) * smallest < narrowest || std::fabs(p[3]) * smallest < narrowest;
}

std::vector<std::vector<Extended>> SelectivityEngine::SpaceFillingBimodalStarts() const
{
    // The caught fish by their length over the gear's size, the unit of the
    // modes k1 and k3 and of the spreads k2 and k4.
    std::vector<std::pair<Extended, Extended>> relative;
    Extended total = 0;
    for (int j = 1; j <= m_gearCount; ++j) {
        const Extended m = m_sizes[j - 1];
        for (int i = 1; i <= m_classCount; ++i) {
            const double n = CatchAt(j, i);
            if (IsCounted(n) && m > 0) {
                relative.emplace_back(m_midpoints[i - 1] / m, n);
                total += n;
            }
        }
    }
    if (relative.empty())
        return {};
    std::sort(relative.begin(), relative.end());
    Extended low = relative.front().first;
    Extended high = relative.back().first;
    Extended below = 0;
    bool lowSet = false;
    for (const auto& [k, n] : relative) {
        below += n;
        if (!lowSet && below >= kRangeTail * total) {
            low = k;
            lowSet = true;
        }
        if (below >= (1 - kRangeTail) * total) {
            high = k;
            break;
        }
    }
    if (!(high > low))
        return {};

    // Modes anywhere in the caught range; spreads from a fiftieth to half
    // of it and the second weight from 1/20 to 20, both evenly on a log
    // scale.  Every parameter's range is cut into as many strata as there
    // are starts, each stratum used once.  The generator's numbers are
    // mapped by hand: the standard distributions differ between libraries.
    std::mt19937 random(kBimodalStartSeed);
    const auto uniform = [&random] { return Extended(random()) / 4294967296.0L; };
    constexpr int kDimensions = 5;
    std::array<std::array<int, kBimodalStartCount>, kDimensions> strata{};
    for (auto& column : strata) {
        for (int i = 0; i < kBimodalStartCount; ++i)
            column[std::size_t(i)] = i;
        for (int i = kBimodalStartCount - 1; i > 0; --i)
            std::swap(column[std::size_t(i)], column[std::size_t(random() % std::uint32_t(i + 1))]);
    }
    const Extended range = high - low;
    const auto logScale = [](Extended from, Extended to, Extended u) { return from * std::pow(to / from, u); };
    std::vector<std::vector<Extended>> starts;
    starts.reserve(kBimodalStartCount);
    for (int i = 0; i < kBimodalStartCount; ++i) {
        std::array<Extended, kDimensions> u{};
        for (int d = 0; d < kDimensions; ++d)
            u[std::size_t(d)] = (strata[std::size_t(d)][std::size_t(i)] + uniform()) / kBimodalStartCount;
        starts.push_back({low + u[0] * range, logScale(range / 50, range / 2, u[1]), low + u[2] * range,
                          logScale(range / 50, range / 2, u[3]), logScale(0.05L, 20, u[4])});
    }
    return starts;
}

bool SelectivityEngine::SecondBimodalStart(std::vector<Extended>& start)
{
    ModelSwitch normalScale(*this, kDefaultModel);
    // The start search's best grid point is the normal-scale model's own
    // start (the grid is searched with its curve).
    ParamVector p{};
    p[0] = m_startSearch.k1;
    p[1] = m_startSearch.k2;
    if (!Fit(p, 1))
        return false;
    const Extended k1 = std::fabs(p[0]);
    const Extended k2 = std::fabs(p[1]);
    start = {k1, k2, k1 + k2, k2, kBimodalStartWeight};
    return true;
}

void SelectivityEngine::FitFromEstimates(std::uint8_t& status)
{
    if (m_classCount == 0 || m_gearCount <= 1)
        return;
    SelectModel();
    ParamVector p = CurrentParams();
    const int high = int(m_estimates.size()) - 1;
    std::uint8_t result = kRunConverged;
    bool converged = false;
    try {
        converged = Fit(p, high);
    } catch (const ELineWithoutMinimum&) {
        // The likelihood rises without end along the line the minimizer
        // searched, or stays flat on it.  Catches without a maximum lead
        // there, and where the climb had come to shows why: such an end is
        // refused like any other.  Where the rules find nothing wrong with
        // it the fault stands, with the estimates as the minimizer left them.
        std::copy(p.begin(), p.begin() + high + 1, m_estimates.begin());
        const std::vector<Extended> left = m_estimates;
        std::uint8_t refused = kRunConverged;
        PostProcessEstimates(refused);
        if (refused != kRunOutOfRange) {
            m_estimates = left;
            throw;
        }
        status = kRunOutOfRange;
        return;
    } catch (...) {
        // The estimates keep where the minimizer left them.
        std::copy(p.begin(), p.begin() + high + 1, m_estimates.begin());
        throw;
    }
    std::copy(p.begin(), p.begin() + high + 1, m_estimates.begin());
    if (!converged)
        result = kRunNotConverged;
    else
        PostProcessEstimates(result);
    status = result;
}

bool SelectivityEngine::Fit(ParamVector& p, int high)
{
    struct CountIterations
    {
        SelectivityEngine& engine;
        ~CountIterations()
        {
            engine.m_iterations = engine.m_fittedByNewton ? engine.m_newton.IterationCount()
                                                          : engine.m_minimizer.IterationCount();
        }
    } count{*this};
    m_fittedByNewton = false;
    if (m_fitMethod == FitMethod::Newton) {
        ParamVector q = p;
        bool converged = false;
        try {
            converged = m_newton.Maximize(q, high + 1, m_minimizer.Tolerance());
        } catch (const EFloatingPointError&) {
            // The variable-metric minimizer meets the same fault and reports
            // it, or finds its way around it.
        }
        if (converged) {
            m_fittedByNewton = true;
            p = q;
            return true;
        }
    }
    return m_minimizer.MinimizeObjective(p, high);
}

void SelectivityEngine::PostProcessEstimates(std::uint8_t& status)
{
    if (m_modelIndex == kGammaModel && m_estimates.size() >= 2 && m_estimates[1] <= 1) {
        status = kRunOutOfRange;
        return;
    }
    for (Extended& e : m_estimates)
        e = std::fabs(e);
    // The bi-modal curve is reported with the smaller mode first.  Without a
    // second component (w = 0) there is nothing to swap.
    if (m_modelIndex == kBimodalModel && m_estimates.size() == 5 && m_estimates[0] > m_estimates[2]
        && m_estimates[4] != 0) {
        const std::vector<Extended> e = m_estimates;
        m_estimates = {e[2], e[3], e[0], e[1], CheckedDiv(1, e[4])};
    }
    if (RefusalOfEstimates() != FitRefusal::None)
        status = kRunOutOfRange;
}

FitRefusal SelectivityEngine::RefusalOfEstimates() const
{
    if (m_modelIndex == kGammaModel && m_estimates.size() >= 2 && m_estimates[1] <= 1)
        return FitRefusal::GammaAlphaAtOrBelowOne;
    const CaughtLengths caught = CaughtRange();
    if (!caught.any || m_estimates.size() < 2)
        return FitRefusal::None;
    std::vector<std::vector<CurvePeak>> peaks;
    try {
        peaks = CurvePeaks();
    } catch (const MxException&) {
        return FitRefusal::FarBeyondTheCaughtLengths;
    }

    // Ten times the caught range either way: a likelihood that keeps rising
    // as a mode or a spread runs off (three meshes with one length
    // distribution, five parameters for two meshes) ends there, and such
    // a "maximum" describes no gear.
    const Extended reach = 10 * std::max(caught.high - caught.low, caught.classWidth);
    for (const std::vector<CurvePeak>& component : peaks) {
        for (const CurvePeak& peak : component) {
            if (!(std::isfinite(peak.mode) && std::isfinite(peak.spread) && peak.mode >= caught.low - reach
                  && peak.mode <= caught.high + reach && std::fabs(peak.spread) <= reach))
                return FitRefusal::FarBeyondTheCaughtLengths;
        }
    }
    if (CurvesSeparateTheCatches())
        return FitRefusal::CurvesSeparateTheCatches;

    // Nearer by, the likelihood without a maximum leaves every curve's top
    // beyond the lengths caught, so that they show only its tail, or a
    // curve narrower than the classes can tell from a step: a quarter class
    // width puts the next class's midpoint four spreads away, where the
    // curve is below e^-8 of its top.
    const Extended half = caught.classWidth / 2;
    bool topAmongCaught = false;
    for (const std::vector<CurvePeak>& component : peaks) {
        for (const CurvePeak& peak : component) {
            const Extended beyond = kModeBeyondSpreads * std::fabs(peak.spread);
            topAmongCaught = topAmongCaught
                             || (peak.mode >= caught.low - half - beyond && peak.mode <= caught.high + half + beyond);
        }
    }
    if (!topAmongCaught)
        return FitRefusal::ModesOutsideTheCaughtLengths;
    for (const std::vector<CurvePeak>& component : peaks) {
        if (std::all_of(component.begin(), component.end(), [&caught](const CurvePeak& peak) {
                return std::fabs(peak.spread) < kNarrowestSpread * caught.classWidth;
            }))
            return FitRefusal::SpreadBelowTheClassWidth;
    }
    return FitRefusal::None;
}

QString SelectivityEngine::FitRefusalText(FitRefusal refusal)
{
    switch (refusal) {
    case FitRefusal::None:
        break;
    case FitRefusal::GammaAlphaAtOrBelowOne:
        return QStringLiteral("The gamma curve's Alpha is at or below 1: the curve has no mode.");
    case FitRefusal::FarBeyondTheCaughtLengths:
        return QStringLiteral("A mode or spread lies beyond ten times the range of the lengths caught.");
    case FitRefusal::CurvesSeparateTheCatches:
        return QStringLiteral("The curves split the catch of every length class to one gear: "
                              "the likelihood has no maximum.");
    case FitRefusal::ModesOutsideTheCaughtLengths:
        return QStringLiteral("Every curve has its mode more than three spreads beyond the lengths caught.");
    case FitRefusal::SpreadBelowTheClassWidth:
        return QStringLiteral("The curves are narrower than a quarter of the length-class width.");
    }
    return QString();
}

SelectivityEngine::CaughtLengths SelectivityEngine::CaughtRange() const
{
    CaughtLengths caught;
    for (int i = 1; i <= m_classCount; ++i) {
        for (int j = 1; j <= m_gearCount; ++j) {
            if (IsCounted(CatchAt(j, i))) {
                const Extended l = m_midpoints[i - 1];
                caught.low = caught.any ? std::min(caught.low, l) : l;
                caught.high = caught.any ? std::max(caught.high, l) : l;
                caught.any = true;
            }
        }
    }
    if (m_classCount >= 2)
        caught.classWidth = std::fabs(Extended(m_midpoints[1]) - m_midpoints[0]);
    return caught;
}

std::vector<std::vector<SelectivityEngine::CurvePeak>> SelectivityEngine::CurvePeaks() const
{
    const bool bimodal = m_modelIndex == kBimodalModel && m_estimates.size() == 5;
    std::vector<std::vector<CurvePeak>> peaks(bimodal ? 2 : 1);
    for (int j = 1; j <= m_gearCount; ++j) {
        const Extended m = m_sizes[j - 1];
        if (bimodal) {
            peaks[0].push_back({std::fabs(m_estimates[0]) * m, m_estimates[1] * m});
            peaks[1].push_back({std::fabs(m_estimates[2]) * m, m_estimates[3] * m});
        } else {
            peaks[0].push_back({GearMode(j), GearSpread(j)});
        }
    }
    return peaks;
}

bool SelectivityEngine::CurvesSeparateTheCatches() const
{
    const ParamVector p = CurrentParams();
    std::vector<Extended> fitted;
    bool anyClass = false;
    try {
        for (int i = 1; i <= m_classCount; ++i) {
            bool counted = false;
            Extended caught = 0;
            for (int j = 1; j <= m_gearCount; ++j) {
                counted = counted || IsCounted(CatchAt(j, i));
                caught += CatchAt(j, i);
            }
            if (!counted)
                continue;
            FitClass(i, p, fitted);
            if (*std::max_element(fitted.begin(), fitted.end()) < (1 - kSeparatedShare) * caught)
                return false;
            anyClass = true;
        }
    } catch (const MxException&) {
        // Without fitted catches nothing shows the catches split.
        return false;
    }
    return anyClass;
}
