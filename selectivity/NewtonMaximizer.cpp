#include "selectivity/NewtonMaximizer.h"

#include <algorithm>
#include <cmath>

namespace {

// A step is accepted when it rises by at least this share of what the slope
// at the start promises.
constexpr Extended kSufficientRise = 1e-4L;
// An eigenvalue of the scaled matrix (whose diagonal entries are 1 in size)
// at or below this counts as zero.
constexpr Extended kSingular = 1e-14L;
// The smallest curvature a step is given, relative to the largest.
constexpr Extended kCurvatureFloor = 1e-8L;
constexpr int kJacobiSweeps = 50;
constexpr Extended kJacobiZero = 1e-38L;
constexpr int kStepTrials = 100;
// Away from a maximum a step that rises is tried this much longer while the
// objective keeps rising.
constexpr Extended kStepGrowth = 2;
constexpr Extended kLongestStep = 1 << 20;
// A full step doubled up to the longest: 2, 4, ..., 2^20.
constexpr int kMostLengthenings = 20;

// The eigenvalues (in values) and eigenvectors (the columns of vectors) of
// the symmetric n x n corner of a, by cyclic Jacobi rotations.
void SymmetricEigen(ParamMatrix a, int n, ParamVector& values, ParamMatrix& vectors)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            vectors[i][j] = i == j ? 1 : 0;
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep) {
        Extended off = 0, total = 0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                total += a[i][j] * a[i][j];
                if (i != j)
                    off += a[i][j] * a[i][j];
            }
        }
        if (!(off > kJacobiZero * total))
            break;
        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                if (a[p][q] == 0)
                    continue;
                // The rotation that zeroes a[p][q].
                const Extended theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const Extended t = (theta >= 0 ? 1 : -1)
                                   / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const Extended c = 1 / std::sqrt(t * t + 1);
                const Extended s = t * c;
                const auto rotate = [c, s](Extended& x, Extended& y) {
                    const Extended oldX = x;
                    x = c * oldX - s * y;
                    y = s * oldX + c * y;
                };
                for (int k = 0; k < n; ++k)
                    rotate(a[k][p], a[k][q]);
                for (int k = 0; k < n; ++k)
                    rotate(a[p][k], a[q][k]);
                for (int k = 0; k < n; ++k)
                    rotate(vectors[k][p], vectors[k][q]);
            }
        }
    }
    for (int i = 0; i < n; ++i)
        values[i] = a[i][i];
}

}  // namespace

bool NewtonMaximizer::Direction(const ObjectiveTerms& terms, int n, ParamVector& direction)
{
    // The step solves (-H) d = g.  -H is scaled to a diagonal of +-1, and
    // where it has eigenvalues that are not positive (the objective curves
    // up along their eigenvectors) their absolute values take their place,
    // so that the step still goes uphill by as much as the curvature allows.
    ParamVector scale{};
    for (int i = 0; i < n; ++i) {
        const Extended d = std::sqrt(std::fabs(terms.hessian[i][i]));
        scale[i] = d > 0 && std::isfinite(d) ? d : 1;
    }
    ParamMatrix a{};
    ParamVector b{};
    for (int i = 0; i < n; ++i) {
        b[i] = terms.gradient[i] / scale[i];
        for (int j = 0; j < n; ++j)
            a[i][j] = -terms.hessian[i][j] / (scale[i] * scale[j]);
    }
    ParamVector values{};
    ParamMatrix vectors{};
    SymmetricEigen(a, n, values, vectors);
    Extended largest = 0;
    bool plain = true;
    for (int i = 0; i < n; ++i) {
        largest = std::max(largest, std::fabs(values[i]));
        plain = plain && values[i] > kSingular;
    }
    const Extended floor = std::max(largest * kCurvatureFloor, kSingular);
    ParamVector x{};
    for (int k = 0; k < n; ++k) {
        Extended along = 0;
        for (int i = 0; i < n; ++i)
            along += vectors[i][k] * b[i];
        along /= std::max(std::fabs(values[k]), floor);
        for (int i = 0; i < n; ++i)
            x[i] += along * vectors[i][k];
    }
    for (int i = 0; i < n; ++i)
        direction[i] = x[i] / scale[i];
    return plain;
}

bool NewtonMaximizer::TryStep(const ParamVector& from, const ParamVector& direction, int n,
                              Extended step, ParamVector& to, ObjectiveTerms& terms, bool& moved)
{
    moved = false;
    for (int i = 0; i < n; ++i) {
        to[i] = from[i] + step * direction[i];
        moved = moved || to[i] != from[i];
    }
    if (!moved)
        return false;
    try {
        if (m_evaluateValue)
            terms.value = m_evaluateValue(to, n - 1);
        else
            m_evaluate(to, n - 1, terms);
        return std::isfinite(terms.value);
    } catch (const EFloatingPointError&) {
        return false;
    }
}

bool NewtonMaximizer::TakeStep(const ParamVector& to, int n, ObjectiveTerms& terms)
{
    if (!m_evaluateValue)
        return true;
    try {
        m_evaluate(to, n - 1, terms);
        return std::isfinite(terms.value);
    } catch (const EFloatingPointError&) {
        return false;
    }
}

void NewtonMaximizer::CheckCall(int n) const
{
    if (n < 1 || n > kMaxParameters)
        throw MxException("The minimizer takes 1 to 5 parameters.");
    if (!m_evaluate)
        throw MxException("No objective is installed in the minimizer.");
}

bool NewtonMaximizer::Maximize(ParamVector& p, int n, Extended tol, int iterationCap)
{
    CheckCall(n);
    m_iterationCount = 0;
    ObjectiveTerms current;
    m_evaluate(p, n - 1, current);
    CheckFinite(current.value);
    return Maximize(p, n, tol, iterationCap, current);
}

bool NewtonMaximizer::Maximize(ParamVector& p, int n, Extended tol, int iterationCap,
                               ObjectiveTerms& current)
{
    CheckCall(n);
    m_iterationCount = 0;
    ObjectiveTerms trialTerms;
    ParamVector direction{};
    bool plain = Direction(current, n, direction);

    for (int its = 1; its <= iterationCap; ++its) {
        if (m_listener)
            m_listener->ReportIteration(its);
        m_iterationCount = its;
        Extended slope = 0;
        for (int i = 0; i < n; ++i)
            slope += current.gradient[i] * direction[i];
        // A zero gradient is a stationary point already.
        if (!(slope > 0))
            return plain && slope == 0;

        // Shorten the step until it rises by a fair share of what the slope
        // promises.
        const ParamVector from = p;
        const Extended before = current.value;
        Extended step = 1;
        ParamVector trial{};
        bool accepted = false, moved = true;
        for (int attempt = 0; attempt < kStepTrials && !accepted && moved; ++attempt) {
            // The derivatives are taken only at the point the step goes
            // to; where they fault, it counts as one without a value.
            bool finite = TryStep(from, direction, n, step, trial, trialTerms, moved);
            const Extended rise = trialTerms.value - before;
            accepted = finite && rise >= kSufficientRise * step * slope;
            if (accepted && !TakeStep(trial, n, trialTerms))
                finite = accepted = false;
            if (!accepted) {
                // Towards the top of the parabola through the rise and the
                // slope, or a tenth when the trial point had no value.
                const Extended top =
                    finite ? slope * step * step / (2 * (slope * step - rise)) : step / 10;
                step = std::clamp(top, step / 10, step / 2);
            }
        }
        // Too short a step to move: nothing more is to be gained here.
        if (!accepted)
            return plain;
        p = trial;
        std::swap(current, trialTerms);
        // Away from a maximum the quadratic model says little about how far
        // to go: a full step is lengthened while the objective keeps rising.
        // A step that had to be shortened is not: the objective fell short
        // of the model before the full step already.  The longer steps are
        // tried on their value alone, and the climb goes to the longest that
        // rose whose derivatives do not fault.
        Extended rose[kMostLengthenings];
        int risen = 0;
        ObjectiveTerms longestTerms = current;
        while (!plain && step >= 1 && step < kLongestStep && risen < kMostLengthenings) {
            step *= kStepGrowth;
            if (!TryStep(from, direction, n, step, trial, trialTerms, moved)
                || !(trialTerms.value > longestTerms.value))
                break;
            rose[risen++] = step;
            std::swap(longestTerms, trialTerms);
        }
        for (; risen > 0; --risen) {
            ParamVector longest{};
            for (int i = 0; i < n; ++i)
                longest[i] = from[i] + rose[risen - 1] * direction[i];
            if (TakeStep(longest, n, longestTerms)) {
                p = longest;
                std::swap(current, longestTerms);
                break;
            }
        }

        plain = Direction(current, n, direction);
        const Extended scale = std::fabs(current.value) + std::fabs(before) + 1e-10L;
        if (2 * std::fabs(current.value - before) <= tol * scale) {
            // The objective has stopped changing.  That is the maximum when
            // the Hessian is negative definite and the next step promises
            // (g'd / 2) no more than the tolerance either; on a ridge that
            // rises without end it promises more, and the climb goes on.
            Extended promise = 0;
            for (int i = 0; i < n; ++i)
                promise += current.gradient[i] * direction[i];
            if (plain && promise <= tol * scale)
                return true;
        }
    }
    return false;
}
