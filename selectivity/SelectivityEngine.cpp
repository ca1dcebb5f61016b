#include "selectivity/SelectivityEngine.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr int kMaxCount = 65535;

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

void NormalScaleLogGradient(Extended l, Extended m, Extended k1, Extended k2, Extended& dk1,
                            Extended& dk2)
{
    const Extended d = l - std::fabs(k1) * m;
    dk1 = CheckedDiv(d, m * k2 * k2);
    if (k1 < 0)
        dk1 = -dk1;
    dk2 = CheckedDiv(d * d, m * m * k2 * k2 * k2);
}

// Catches are doubles: compared with the threshold as a double, a stored
// catch of 1e-10 does not count (the nearest double lies above 1e-10L).
constexpr double kCatchThresholdDouble = static_cast<double>(SelectivityEngine::kCatchThreshold);

}  // namespace

SelectivityEngine::SelectivityEngine()
{
    m_minimizer.SetObjective(
        [this](const ParamVector& p, int high) { return LogLikelihood(p, high); },
        [this](const ParamVector& p, int high, ParamVector& g) {
            LogLikelihoodGradient(p, high, g);
        });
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
        m_gradientScratch.assign(std::size_t(gears), CellGradient());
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
    m_gradientScratch = {};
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
}

void SelectivityEngine::SetGearSize(int gear, double value)
{
    CheckGear(gear);
    m_sizes[gear - 1] = value;
}

void SelectivityEngine::SetFishingIntensity(int gear, double value)
{
    CheckGear(gear);
    m_intensities[gear - 1] = value;
}

void SelectivityEngine::SetCatch(int gear, int lengthClass, double value)
{
    CheckGear(gear);
    CheckClass(lengthClass);
    CatchRef(gear, lengthClass) = value;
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

bool SelectivityEngine::IsCounted(double catchValue) const
{
    return catchValue > kCatchThresholdDouble;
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
    ParamVector p{};
    std::copy(m_estimates.begin(), m_estimates.end(), p.begin());
    return p;
}

// --- curves -----------------------------------------------------------------

SelectivityEngine::CellCurve SelectivityEngine::Curve(int gear, int lengthClass,
                                                      const ParamVector& p) const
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
        c.logR = mu + SafeLnExt(CheckedDiv(m, m1)) - s * s / 2 - CheckedDiv(e * e, 2 * s * s)
                 - SafeLnExt(l);
        break;
    }
    case 3: {  // gamma
        const Extended a = std::fabs(p[1] - 1);
        const Extended k = std::fabs(p[0]);
        c.logR = a * SafeLnExt(CheckedDiv(l, a * k * m)) + a - CheckedDiv(l, k * m);
        break;
    }
    default: {  // bi-modal
        const Extended r1 = SafeExpExt(NormalScaleLog(l, m, p[0], p[1]));
        const Extended r2 = SafeExpExt(NormalScaleLog(l, m, p[2], p[3]));
        c.r = CheckFinite(r1 + std::fabs(p[4]) * r2);
        c.logR = SafeLnExt(c.r);
        return c;
    }
    }
    CheckFinite(c.logR);
    c.r = SafeExpExt(c.logR);
    return c;
}

void SelectivityEngine::CurveGradient(int gear, int lengthClass, const ParamVector& p,
                                      const CellCurve& value, CellGradient& out) const
{
    const Extended l = m_midpoints[lengthClass - 1];
    const Extended m = m_sizes[gear - 1];
    out.dLogR.fill(0);
    out.dR.fill(0);
    auto& g = out.dLogR;
    switch (m_curve) {
    case 0: {
        const Extended d = l - std::fabs(p[0]) * m;
        g[0] = CheckedDiv(m * d, p[1] * p[1]);
        if (p[0] < 0)
            g[0] = -g[0];
        g[1] = CheckedDiv(d * d, p[1] * p[1] * p[1]);
        break;
    }
    case 1:
        NormalScaleLogGradient(l, m, p[0], p[1], g[0], g[1]);
        break;
    case 2: {
        const Extended m1 = m_sizes[0];
        const Extended s = p[1];
        const Extended e = SafeLnExt(CheckedDiv(l * m1, m)) - std::fabs(p[0]);
        g[0] = CheckedDiv(e, s * s) + 1;
        if (p[0] < 0)
            g[0] = -g[0];
        g[1] = CheckedDiv(e * e, s * s * s) - s;
        break;
    }
    case 3: {
        const Extended a = std::fabs(p[1] - 1);
        const Extended k = std::fabs(p[0]);
        g[0] = -CheckedDiv(a, k) + CheckedDiv(l, k * k * m);
        if (p[0] < 0)
            g[0] = -g[0];
        g[1] = SafeLnExt(CheckedDiv(l, m * k * a));
        if (p[1] < 1)
            g[1] = -g[1];
        break;
    }
    default: {
        // r = r1 + |w| r2.  The log gradient divides the r gradient by r,
        // written through D = r1 / r2 so that neither part overflows.
        const Extended lr1 = NormalScaleLog(l, m, p[0], p[1]);
        const Extended lr2 = NormalScaleLog(l, m, p[2], p[3]);
        const Extended r1 = SafeExpExt(lr1);
        const Extended r2 = SafeExpExt(lr2);
        const Extended w = std::fabs(p[4]);
        const Extended s = p[4] >= 0 ? 1 : -1;
        Extended g1[2], g2[2];
        NormalScaleLogGradient(l, m, p[0], p[1], g1[0], g1[1]);
        NormalScaleLogGradient(l, m, p[2], p[3], g2[0], g2[1]);
        out.dR = {r1 * g1[0], r1 * g1[1], w * r2 * g2[0], w * r2 * g2[1], s * r2};
        const Extended d = SafeExpExt(lr1 - lr2);
        const Extended e = 1 + CheckedDiv(w, d);
        const Extended f = w + d;
        g = {CheckedDiv(g1[0], e), CheckedDiv(g1[1], e), CheckedDiv(w * g2[0], f),
             CheckedDiv(w * g2[1], f), CheckedDiv(s, f)};
        for (Extended& v : out.dR)
            CheckFinite(v);
        for (Extended& v : g)
            CheckFinite(v);
        return;
    }
    }
    for (int q = 0; q < 2; ++q) {
        CheckFinite(g[q]);
        out.dR[q] = CheckFinite(value.r * g[q]);
    }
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

Extended SelectivityEngine::LogLikelihood(const ParamVector& p, int high) const
{
    const bool bimodal = m_modelIndex == kBimodalModel;
    Extended ll = 0;
    for (int i = 1; i <= m_classCount; ++i) {
        Extended s = 0;
        for (int k = 1; k <= m_gearCount; ++k) {
            m_curveScratch[k - 1] = Curve(k, i, p);
            s += Extended(m_intensities[k - 1]) * m_curveScratch[k - 1].r;
        }
        CheckFinite(s);
        const Extended lnS = SafeLnExt(s);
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
    return CheckFinite(ll);
}

void SelectivityEngine::LogLikelihoodGradient(const ParamVector& p, int high, ParamVector& g) const
{
    const int count = std::min(high + 1, kMaxParameters);
    g.fill(0);
    for (int i = 1; i <= m_classCount; ++i) {
        Extended s = 0;
        ParamVector u{};
        for (int k = 1; k <= m_gearCount; ++k) {
            const CellCurve c = Curve(k, i, p);
            CellGradient& cg = m_gradientScratch[k - 1];
            CurveGradient(k, i, p, c, cg);
            const Extended pk = m_intensities[k - 1];
            s += pk * c.r;
            for (int q = 0; q < count; ++q)
                u[q] += pk * cg.dR[q];
        }
        CheckFinite(s);
        bool anyCounted = false;
        for (int j = 1; j <= m_gearCount && !anyCounted; ++j)
            anyCounted = IsCounted(CatchAt(j, i));
        if (!anyCounted)
            continue;
        ParamVector uOverS{};
        for (int q = 0; q < count; ++q)
            uOverS[q] = CheckedDiv(u[q], s);
        for (int j = 1; j <= m_gearCount; ++j) {
            const double n = CatchAt(j, i);
            if (!IsCounted(n))
                continue;
            const CellGradient& cg = m_gradientScratch[j - 1];
            for (int q = 0; q < count; ++q)
                g[q] += n * (cg.dLogR[q] - uOverS[q]);
        }
    }
    for (int q = 0; q < count; ++q)
        CheckFinite(g[q]);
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

    // The grid is searched with the normal-scale curve; the model index is
    // restored (and its curves installed again) however the search ends.
    struct RestoreModel
    {
        SelectivityEngine& engine;
        std::uint8_t index;
        ~RestoreModel()
        {
            engine.m_modelIndex = index;
            engine.SelectModel();
        }
    } restore{*this, m_modelIndex};
    m_modelIndex = kDefaultModel;
    SelectModel();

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

    const std::uint8_t model = restore.index;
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
        m_estimates = {0.95L * k1, 0.4L * k2, 1.1L * k1, 1.5L * k2, 0.2L};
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
    SelectModel();
    ParamVector p = CurrentParams();
    const int high = int(m_estimates.size()) - 1;
    std::uint8_t result = kRunConverged;
    bool converged = false;
    try {
        converged = m_minimizer.MinimizeObjective(p, high);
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
}
