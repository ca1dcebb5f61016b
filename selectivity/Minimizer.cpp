/*
 * Minimises a negated objective by quasi-Newton steps. VariableMetricMinimize picks a direction
 * from the gradient and its inverse-Hessian approximation, and LineMinimize stores point and
 * direction in the members that LineObjective reads, so that the search becomes a function of one
 * abscissa. BracketMinimum then encloses a minimum on that line and BrentMinimize narrows it down.
 * The step taken and the change of gradient update the approximation for the next direction. An
 * objective must be installed first, and since the line state lives in the object, one Minimizer
 * can run only one search at a time.
 */
#include "selectivity/Minimizer.h"

#include <algorithm>
#include <utility>

namespace {

constexpr Extended kGold = 1.61803398874989L;
constexpr Extended kGrowLimit = 100.0L;
constexpr Extended kTiny = 1e-20L;
constexpr Extended kBracketLimit = 1.1e1000L;

constexpr int kBrentIterations = 100;
// The smaller golden-section share, 1 - 1 / 1.618.
constexpr Extended kCGold = 0.381966011250105L;
// Keeps the abscissa tolerance above zero when the best point lies at 0.
constexpr Extended kZeps = 1e-10L;
// Abscissas that differ by no more than this count as equal.
constexpr Extended kSameAbscissa = 3.4e-4932L;

// |value| carrying the sign of s; a zero s counts as negative.
Extended WithSignOf(Extended value, Extended s)
{
    return s > 0 ? std::fabs(value) : -std::fabs(value);
}

bool SameAbscissa(Extended a, Extended b)
{
    return std::fabs(a - b) <= kSameAbscissa;
}

}  // namespace

void BracketMinimum(const LineFunction& f, Extended& a, Extended& b, Extended& c, Extended& fa,
                    Extended& fb, Extended& fc)
{
    // Every abscissa and every value must be finite: a line that falls
    // without bound towards minus infinity ends here as an overflow.
    const auto eval = [&f](Extended x) { return CheckFinite(f(CheckFinite(x))); };

    fa = eval(a);
    fb = eval(b);
    // From here on the walk goes downhill from a to b. If f rises from 0 to 1, the ends swap and c
    // starts at -1.618, so a, b, c may run in descending order.
    if (fb > fa) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    c = CheckFinite(b + kGold * (b - a));
    fc = eval(c);
    // Equal values keep the search going, so a flat line grows the bracket instead of passing for
    // a minimum.
    while (fb >= fc) {
        if (c > kBracketLimit)
            throw ELineWithoutMinimum();
        // The next lines find the vertex u of the parabola through the three points. For f = (x -
        // 2)^2 at 0, 1 and 2.618, r is 0.618, q is 4.854 and u comes out as 2.
        const Extended r = CheckFinite((b - a) * (fb - fc));
        const Extended q = CheckFinite((b - c) * (fb - fa));
        const Extended qr = q - r;
        // Three points on a straight line make qr zero; the tiny floor keeps the divisor from
        // vanishing.
        const Extended d = WithSignOf(std::max(std::fabs(qr), kTiny), qr);
        const Extended num = CheckFinite(CheckFinite((b - c) * q) - CheckFinite((b - a) * r));
        Extended u = CheckFinite(b - CheckedDiv(num, 2 * d));
        const Extended ulim = CheckFinite(b + kGrowLimit * (c - b));
        Extended fu;
        // The vertex lies between b and c: a value below fc closes the bracket as b, u, c, and one
        // above fb as a, b, u. Otherwise the parabola was of no use and a golden step follows.
        if ((b - u) * (u - c) > 0) {
            fu = eval(u);
            if (fu < fc) {
                a = b;
                b = u;
                fa = fb;
                fb = fu;
                return;
            }
            if (fu > fb) {
                c = u;
                fc = fu;
                return;
            }
            u = c + kGold * (c - b);
            fu = eval(u);
        } else if ((c - u) * (u - ulim) > 0) {
            fu = eval(u);
            if (fu < fc) {
                // Order matters: the golden step must start from the shifted b and c.
                b = c;
                c = u;
                u = c + kGold * (c - b);
                fb = fc;
                fc = fu;
                fu = eval(u);
            }
        } else if ((u - ulim) * (ulim - c) >= 0) {
            u = ulim;
            fu = eval(u);
        } else {
            // The vertex points back behind b, so the parabola is ignored.
            u = c + kGold * (c - b);
            fu = eval(u);
        }
        a = b;
        b = c;
        c = u;
        fa = fb;
        fb = fc;
        fc = fu;
    }
}

// Keeps the minimum between lo and hi, with x the best point so far, w the second best and v the
// previous w. The parabola through these three proposes a step; golden section takes over when the
// proposal is refused.
Extended BrentMinimize(const LineFunction& f, Extended a, Extended b, Extended c, Extended tol,
                       Extended& xMin, bool& converged)
{
    converged = true;
    Extended lo = std::min(a, c);
    Extended hi = std::max(a, c);
    Extended x = b, w = b, v = b;
    Extended e = 0, d = 0;
    Extended fx = CheckFinite(f(x));
    Extended fv = fx, fw = fx;

    for (int iter = 1; iter <= kBrentIterations; ++iter) {
        const Extended xm = (lo + hi) / 2;
        const Extended tol1 = tol * std::fabs(x) + kZeps;
        const Extended tol2 = 2 * tol1;
        // Holds once neither end of the bracket is farther than tol2 from x.
        if (std::fabs(x - xm) <= tol2 - (hi - lo) / 2) {
            xMin = x;
            return fx;
        }
        bool parabolic = false;
        // e is the step before last. It starts at 0, so the first pass is a golden section.
        if (std::fabs(e) > tol1) {
            const Extended r = (x - w) * (fx - fv);
            Extended q = (x - v) * (fx - fw);
            Extended p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            q = std::fabs(q);
            const Extended etemp = e;
            e = d;
            // A zero q always refuses the step, so p / q never divides by 0.
            if (!(std::fabs(p) >= std::fabs(q * etemp / 2) || p <= q * (lo - x)
                  || p >= q * (hi - x))) {
                d = p / q;
                const Extended u = x + d;
                if (u - lo < tol2 || hi - u < tol2)
                    d = WithSignOf(tol1, xm - x);
                parabolic = true;
            }
        }
        if (!parabolic) {
            // Steps into the larger part: with the bracket 0 to 1 and x = 0.6, e is -0.6 and the
            // trial point about 0.37.
            e = x >= xm ? lo - x : hi - x;
            d = kCGold * e;
        }
        // A trial closer to x than tol1 would tell nothing new, so the step is lengthened to tol1.
        const Extended u = std::fabs(d) >= tol1 ? x + d : x + WithSignOf(tol1, d);
        const Extended fu = CheckFinite(f(u));
        if (fu <= fx) {
            if (u >= x)
                lo = x;
            else
                hi = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                lo = u;
            else
                hi = u;
            // A worse point still narrows the bracket and may replace w or v. The equality tests
            // replace the starting copies of x, which would make the parabola degenerate.
            if (fu <= fw || SameAbscissa(w, x)) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || SameAbscissa(v, x) || SameAbscissa(v, w)) {
                v = u;
                fv = fu;
            }
        }
    }
    converged = false;
    xMin = x;
    return fx;
}

void Minimizer::SetObjective(Objective objective, Gradient gradient)
{
    m_objective = std::move(objective);
    m_gradient = std::move(gradient);
}

Extended Minimizer::NegObjective(const ParamVector& p, int high) const
{
    if (!m_objective)
        throw MxException("No objective is installed in the minimizer.");
    return -CheckFinite(m_objective(p, high));
}

void Minimizer::NegGradient(const ParamVector& p, int high, ParamVector& g) const
{
    if (!m_gradient)
        throw MxException("No gradient is installed in the minimizer.");
    // Entries that the gradient callback leaves untouched read as zero.
    g.fill(0);
    m_gradient(p, high, g);
    for (int i = 0; i <= high; ++i)
        g[i] = -CheckFinite(g[i]);
}

Extended Minimizer::LineObjective(Extended x) const
{
    ParamVector t{};
    for (int i = 0; i < m_lineCount; ++i)
        t[i] = CheckFinite(m_linePoint[i] + x * m_lineDirection[i]);
    // The trial point goes out with five elements for the five-parameter
    // model and with two otherwise.
    return NegObjective(t, m_lineCount == kMaxParameters ? kMaxParameters - 1 : 1);
}

void Minimizer::LineMinimize(ParamVector& p, ParamVector& direction, int n, Extended& fRet,
                             bool& converged)
{
    m_lineCount = n;
    m_linePoint = p;
    m_lineDirection = direction;
    const LineFunction line = [this](Extended x) { return LineObjective(x); };
    Extended a = 0, b = 1, c = 2;
    Extended fa, fb, fc;
    BracketMinimum(line, a, b, c, fa, fb, fc);
    Extended xMin;
    fRet = BrentMinimize(line, a, b, c, kLineTolerance, xMin, converged);
    for (int i = 0; i < n; ++i) {
        // A direction of (2, -1) with xMin = 0.5 becomes the step (1, -0.5), which the caller
        // needs for its matrix update.
        direction[i] = CheckFinite(xMin * direction[i]);
        p[i] = CheckFinite(p[i] + direction[i]);
    }
}

bool Minimizer::VariableMetricMinimize(ParamVector& p, int n, Extended tol, int& iteration,
                                       Extended& fRet)
{
    if (n < 1 || n > kMaxParameters)
        throw MxException("The minimizer takes 1 to 5 parameters.");
    const int high = n - 1;
    Extended fp = NegObjective(p, high);
    ParamVector g{};
    NegGradient(p, high, g);
    ParamVector xi{}, dg{}, hdg{};
    for (auto& row : m_hessian)
        row.fill(0);
    for (int i = 0; i < n; ++i) {
        // Starting from the identity makes the first direction plain steepest descent.
        m_hessian[i][i] = 1;
        xi[i] = -g[i];
    }

    for (int its = 1; its <= kIterationCap; ++its) {
        if (m_listener)
            m_listener->ReportIteration(its);
        iteration = its;
        bool converged = false;
        LineMinimize(p, xi, n, fRet, converged);
        if (!converged)
            return false;
        // The small constant lets the test succeed when both values are near zero.
        if (2 * std::fabs(fRet - fp) <= tol * (std::fabs(fRet) + std::fabs(fp) + 1e-10L))
            return true;

        fp = fRet;
        // dg holds the old gradient until the new one is known, then their difference.
        dg = g;
        fRet = NegObjective(p, high);
        NegGradient(p, high, g);
        for (int i = 0; i < n; ++i)
            dg[i] = g[i] - dg[i];

        Extended dgXi = 0, fae = 0;
        for (int i = 0; i < n; ++i) {
            Extended sum = 0;
            for (int j = 0; j < n; ++j)
                sum += m_hessian[i][j] * dg[j];
            hdg[i] = CheckFinite(sum);
        }
        for (int i = 0; i < n; ++i) {
            dgXi += dg[i] * xi[i];
            fae += dg[i] * hdg[i];
        }
        // If the gradient did not change along the step, dgXi is zero and the division fault ends
        // the run.
        const Extended fac = CheckedDiv(1, CheckFinite(dgXi));
        const Extended fad = CheckedDiv(1, CheckFinite(fae));
        // dg is reused for the extra BFGS vector, so fae and hdg must be final by now. In one
        // dimension, a step of 2 with a gradient change of 8 turns the entry 1 into 0.25, the
        // inverse of the curvature 4.
        for (int i = 0; i < n; ++i)
            dg[i] = CheckFinite(fac * xi[i] - fad * hdg[i]);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                m_hessian[i][j] = CheckFinite(m_hessian[i][j] + fac * xi[i] * xi[j]
                                              - fad * hdg[i] * hdg[j] + fae * dg[i] * dg[j]);
            }
        }
        for (int i = 0; i < n; ++i) {
            Extended sum = 0;
            for (int j = 0; j < n; ++j)
                sum += m_hessian[i][j] * g[j];
            xi[i] = CheckFinite(-sum);
        }
    }
    return false;
}

// The iteration count goes in by reference, so IterationCount follows the run and stays valid
// after a fault.
bool Minimizer::MinimizeObjective(ParamVector& p, int high)
{
    Extended scratch = 0;
    return VariableMetricMinimize(p, high + 1, m_tolerance, m_iterationCount, scratch);
}
