#pragma once

// Variable-metric (BFGS) maximisation of the selection-model likelihood.
//
// The minimizer works on the negative of an objective that is installed
// once (the log-likelihood of the estimation engine).  Each quasi-Newton
// iteration minimises along its direction: a golden-ratio bracket with
// parabolic steps, refined by Brent's method.

#include <array>
#include <functional>

#include "selectivity/ExtendedMath.h"

inline constexpr int kMaxParameters = 5;

// A parameter vector; the high index (count - 1) travels with it.
using ParamVector = std::array<Extended, kMaxParameters>;
// A symmetric matrix over the parameters; the n x n corner is used.
using ParamMatrix = std::array<ParamVector, kMaxParameters>;

// Told the number of every minimizer iteration before it starts.  The
// listener runs synchronously on the caller's thread.
class IIterationProgress
{
public:
    virtual ~IIterationProgress() = default;
    virtual void ReportIteration(int iteration) = 0;
};

// A function of one abscissa, minimised by BracketMinimum and BrentMinimize.
using LineFunction = std::function<Extended(Extended)>;

// The bracket grown past its limit: the function falls without end along
// the line, or stays flat on it, so that the line holds no minimum.  To
// whoever shows it, the overflow it always was; the estimation engine tells
// it from the other faults, for it says the likelihood has no maximum there.
class ELineWithoutMinimum : public EFloatingPointError
{
public:
    ELineWithoutMinimum() : EFloatingPointError(fpmsg::kOverflow) {}
};

// Given two abscissas A and B, returns a triple A, B, C that brackets a
// minimum of f and the values at it.  Raises ELineWithoutMinimum ("Floating
// point overflow") when C grows past 1.1e1000.
void BracketMinimum(const LineFunction& f, Extended& a, Extended& b, Extended& c,
                    Extended& fa, Extended& fb, Extended& fc);

// Brent's one-dimensional minimisation inside the bracket (A, B, C) to the
// relative tolerance Tol.  Returns the smallest value found and its
// abscissa in xMin; converged is false when the 100 iterations ran out.
Extended BrentMinimize(const LineFunction& f, Extended a, Extended b, Extended c, Extended tol,
                       Extended& xMin, bool& converged);

class Minimizer
{
public:
    // The objective to be maximised and its gradient, over p[0..high].
    using Objective = std::function<Extended(const ParamVector& p, int high)>;
    using Gradient = std::function<void(const ParamVector& p, int high, ParamVector& g)>;

    static constexpr int kIterationCap = 200;
    static constexpr Extended kInitialTolerance = 1e-20L;
    static constexpr Extended kLineTolerance = 1e-4L;

    void SetObjective(Objective objective, Gradient gradient);

    void SetTolerance(Extended tolerance) { m_tolerance = tolerance; }
    Extended Tolerance() const { return m_tolerance; }
    // The number of the last iteration started.
    int IterationCount() const { return m_iterationCount; }
    // Not owned; nullptr for none.
    void SetProgressListener(IIterationProgress* listener) { m_listener = listener; }
    IIterationProgress* ProgressListener() const { return m_listener; }

    Extended NegObjective(const ParamVector& p, int high) const;
    void NegGradient(const ParamVector& p, int high, ParamVector& g) const;
    // NegObjective at saved point + x * saved direction.
    Extended LineObjective(Extended x) const;

    // Moves p to the minimum along direction and replaces direction by the
    // step actually taken.  converged is Brent's flag.
    void LineMinimize(ParamVector& p, ParamVector& direction, int n, Extended& fRet,
                      bool& converged);
    // True when the stopping rule was met within the iteration cap.
    bool VariableMetricMinimize(ParamVector& p, int n, Extended tol, int& iteration,
                                Extended& fRet);
    // The entry of the estimation engine: maximises the objective from p in
    // place with the current tolerance.
    bool MinimizeObjective(ParamVector& p, int high);

private:
    Objective m_objective;
    Gradient m_gradient;
    Extended m_tolerance = kInitialTolerance;
    int m_iterationCount = 0;
    IIterationProgress* m_listener = nullptr;

    // Line-search state, set by LineMinimize and read by LineObjective.
    ParamVector m_linePoint{};
    ParamVector m_lineDirection{};
    int m_lineCount = 0;

    // Inverse-Hessian approximation; the n x n corner is used.
    ParamMatrix m_hessian{};
};
