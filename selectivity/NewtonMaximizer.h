#pragma once

// Newton's method with the exact Hessian: the engine's fast way to the
// maximum of a selection-model likelihood.
//
// Each iteration takes the objective, its gradient and its Hessian from one
// evaluation and steps to the top of the quadratic model they make.  Where
// the Hessian is not negative definite (far from a maximum) its eigenvalues
// of the wrong sign are turned round, so that every step goes uphill; a
// step that does not rise as the model says is shortened, and a full step
// away from a maximum is lengthened while the objective keeps rising.  Near the
// maximum the full step is taken and the number of correct digits doubles
// with each iteration, so a fit takes a few evaluations where a
// variable-metric method with a line search takes many.
//
// The fit stops by the rule of the variable-metric minimizer (an iteration
// changed the objective by no more than the relative tolerance) once the
// point it reached is a maximum: the Hessian there is negative definite
// and the next Newton step would gain no more than the tolerance either.
// A slow climb along a ridge that rises without end, or a saddle, is not
// reported as converged.

#include <functional>
#include <utility>

#include "selectivity/Minimizer.h"

// The objective at a point with its gradient and Hessian.
struct ObjectiveTerms
{
    Extended value = 0;
    ParamVector gradient{};
    ParamMatrix hessian{};
};

class NewtonMaximizer
{
public:
    // Fills the terms of the objective at p over p[0..high].
    using Evaluate = std::function<void(const ParamVector& p, int high, ObjectiveTerms& terms)>;
    // The objective alone at p over p[0..high]: the same value, and the
    // same faults of it, as Evaluate gives.
    using EvaluateValue = std::function<Extended(const ParamVector& p, int high)>;

    static constexpr int kIterationCap = Minimizer::kIterationCap;

    // Without value, every trial point takes its derivatives too.  With it,
    // a trial point takes its value first, and its derivatives only where
    // the climb goes to it.  The climb is the same, but where the
    // derivatives of a point it does not go to fault: on whole terms that
    // point has no value, and the step is shortened the more.
    void SetObjective(Evaluate evaluate, EvaluateValue value = {})
    {
        m_evaluate = std::move(evaluate);
        m_evaluateValue = std::move(value);
    }
    // Not owned; nullptr for none.
    void SetProgressListener(IIterationProgress* listener) { m_listener = listener; }
    // The number of the last iteration started.
    int IterationCount() const { return m_iterationCount; }

    // Maximises the objective from p in place over p[0..n-1] with the
    // relative tolerance tol, in at most iterationCap iterations; true when
    // converged.  A floating-point fault at the first point goes to the
    // caller; at a trial point it only shortens the step.
    bool Maximize(ParamVector& p, int n, Extended tol, int iterationCap = kIterationCap);
    // The same climb with the terms at p given (terms), so that a climb can
    // go on in parts without evaluating its point again; terms end as those
    // of the point reached.
    bool Maximize(ParamVector& p, int n, Extended tol, int iterationCap, ObjectiveTerms& terms);

private:
    void CheckCall(int n) const;
    // The uphill direction of the quadratic model at the current terms;
    // false when the Hessian had to be shifted.
    static bool Direction(const ObjectiveTerms& terms, int n, ParamVector& direction);
    // Evaluates the objective at from + step * direction into to and terms
    // (its value alone where that is installed); false when the point has
    // no finite value or (moved false) is from itself.
    bool TryStep(const ParamVector& from, const ParamVector& direction, int n, Extended step,
                 ParamVector& to, ObjectiveTerms& terms, bool& moved);
    // Completes the terms of a trial point that TryStep took the value of
    // alone; false when its derivatives fault, as the whole evaluation
    // would have.
    bool TakeStep(const ParamVector& to, int n, ObjectiveTerms& terms);

    Evaluate m_evaluate;
    EvaluateValue m_evaluateValue;
    IIterationProgress* m_listener = nullptr;
    int m_iterationCount = 0;
};
