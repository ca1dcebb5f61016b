#pragma once

// The gear-selectivity estimation engine.
//
// One engine object holds the catches of one run (numbers caught per gear
// and length class), the length-class midpoints, the gear sizes and the
// relative fishing intensities, and fits one of five selection curves by
// maximising the conditional (SELECT) log-likelihood.  Gears and length
// classes are numbered from 1 within the run; gear 1 is the first gear of
// the range the data set hands over.  All computation is in extended
// precision; stored data are doubles.
//
// A program keeps one engine; tests make fresh ones.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "selectivity/ExtendedMath.h"
#include "selectivity/Minimizer.h"
#include "selectivity/NewtonMaximizer.h"

// The selection-curve models, by model index.
struct SelectionModelInfo
{
    const char* name;
    int parameterCount;
    std::array<const char*, kMaxParameters> parameterNames;
};

inline constexpr int kSelectionModelCount = 5;
inline constexpr int kBimodalModel = 4;
inline constexpr int kGammaModel = 3;
inline constexpr int kDefaultModel = 1;

inline constexpr std::array<SelectionModelInfo, kSelectionModelCount> kSelectionModels = {{
    {"Normal Location", 2, {"k", "Sigma", nullptr, nullptr, nullptr}},
    {"Normal Scale", 2, {"k1", "k2", nullptr, nullptr, nullptr}},
    {"Log Normal", 2, {"mu1", "Sigma", nullptr, nullptr, nullptr}},
    {"Gamma", 2, {"k", "Alpha", nullptr, nullptr, nullptr}},
    {"Bi-modal", 5, {"k1", "k2", "k3", "k4", "w"}},
}};

// Run status values.
enum SelectivityRunStatus : std::uint8_t {
    kRunConverged = 0,
    kRunNotConverged = 2,
    kRunOutOfRange = 4,
};

// Why the end of a fit is no maximum likelihood estimate (run status 4).
// Where the catches leave the likelihood without an interior maximum
// (perfect separation, or no selectivity signal at all) it keeps rising as
// a spread goes to 0 or a mode runs off beyond the lengths caught, and the
// fit stops wherever the climb became too small to measure.
enum class FitRefusal : std::uint8_t {
    None,
    // A gamma alpha at or below 1: the curve has no mode.
    GammaAlphaAtOrBelowOne,
    // A mode or spread beyond ten times the range of lengths caught.
    FarBeyondTheCaughtLengths,
    // Every length class with a catch goes (all but a millionth of it) to
    // one gear: the curves separate the gears' catches.
    CurvesSeparateTheCatches,
    // Every gear's mode (for the bi-modal model: both components' modes)
    // lies more than three of its curve's spreads beyond the lengths
    // caught, that is below half a class under the smallest midpoint with
    // a catch or above half a class over the largest.
    ModesOutsideTheCaughtLengths,
    // Every gear's curve (for the bi-modal model: either component on every
    // gear) has a spread below a quarter of the class width.
    SpreadBelowTheClassWidth,
};

// How a run climbs to the maximum of the likelihood.  Both methods start
// from the same start values; the bi-modal likelihood can have several
// maxima, and the two, taking different paths, may then end on different
// ones.
enum class FitMethod : std::uint8_t {
    // Newton's method with the exact Hessian.  Where it does not reach a
    // maximum (or meets a floating-point fault) the run starts again from
    // the start values with the variable-metric minimizer, so that its
    // outcome is then the minimizer's own.
    Newton,
    // The variable-metric minimizer alone.
    VariableMetric,
};

// What the start-value search found, for display and checking.
struct StartSearchResult
{
    int referenceGear = 0;
    Extended referenceTotal = 0;
    Extended lengthLow = 0;   // L1
    Extended lengthHigh = 0;  // L2
    Extended k1 = 0;          // best grid point of the normal-scale curve
    Extended k2 = 0;
    Extended logLikelihood = 0;
};

class SelectivityEngine
{
public:
    // A cell takes part in likelihood, gradient and deviance only when its
    // catch is above this.
    static constexpr Extended kCatchThreshold = 1e-10L;
    static constexpr int kStartGridK1 = 7;
    static constexpr int kStartGridK2 = 18;

    SelectivityEngine();
    SelectivityEngine(const SelectivityEngine&) = delete;
    SelectivityEngine& operator=(const SelectivityEngine&) = delete;

    // --- data -------------------------------------------------------------
    // Frees the previous data, then allocates a zero-filled catch matrix of
    // gears x classes and the per-class and per-gear arrays.  False (and
    // nothing held) for counts <= 0, counts beyond 65535 or a failed
    // allocation.
    bool AllocateEstimation(int gears, int classes);
    void FreeEstimation();
    int GearCount() const { return m_gearCount; }
    int ClassCount() const { return m_classCount; }

    void SetLengthMidpoint(int lengthClass, double value);
    void SetGearSize(int gear, double value);
    void SetFishingIntensity(int gear, double value);
    void SetCatch(int gear, int lengthClass, double value);
    double LengthMidpoint(int lengthClass) const;
    double GearSize(int gear) const;
    double FishingIntensity(int gear) const;
    double Catch(int gear, int lengthClass) const;

    // --- model and run ----------------------------------------------------
    // The relative tolerance of both fit methods (1e-20 until first set).
    void SetTolerance(Extended tolerance) { m_minimizer.SetTolerance(tolerance); }
    Minimizer& minimizer() { return m_minimizer; }
    const Minimizer& minimizer() const { return m_minimizer; }
    // Newton until set otherwise.
    void SetFitMethod(FitMethod method) { m_fitMethod = method; }
    FitMethod GetFitMethod() const { return m_fitMethod; }
    // The iterations of the fit that gave the last run's estimates.
    int IterationCount() const { return m_iterations; }
    void SetProgressListener(IIterationProgress* listener)
    {
        m_minimizer.SetProgressListener(listener);
        m_newton.SetProgressListener(listener);
    }

    // 0..4 (see kSelectionModels); any byte is stored, and SelectModel
    // leaves the installed curves alone for an index above 4.
    int ModelIndex() const { return m_modelIndex; }
    void SetModelIndex(int index);
    // Installs the curves of the current model index.
    void SelectModel();
    // The model whose curves are installed.
    int InstalledCurve() const { return m_curve; }

    // Start estimates for the current model from a grid search over the
    // normal-scale curve.  Needs at least two length classes.
    void FindStartValues();
    const StartSearchResult& LastStartSearch() const { return m_startSearch; }

    // One complete run.  Does nothing (status untouched) when there are no
    // length classes or fewer than two gears; otherwise writes the status
    // when the run ends (0 converged, 2 not converged, 4 out of range).  A
    // floating-point fault throws EFloatingPointError and leaves the status
    // as the caller set it; a line search without a minimum is such a fault
    // only where the estimates it was left at are not refused
    // (RefusalOfEstimates): catches without a maximum end out of range.
    //
    // The bi-modal likelihood can have more than one maximum, and the fit
    // from the grid's start may stop at a lower one, above all where the
    // modes lie close or one is narrow.  So the bi-modal model is also
    // climbed from a systematic set of starts: one built from the
    // normal-scale fit (both modes on its curve, the second moved up by one
    // spread) and 100 of a seeded space-filling design over the caught
    // range.  Each is climbed coarsely, then every climb on to the run's
    // tolerance, the highest first; a climb is left where it comes to a
    // maximum already reached, to a point an earlier climb passed through
    // (it would go on that climb's way), or where it ends on, stays step
    // after step on, or dives deep into a component that fits the count of
    // a single length class.  A new maximum is settled by the run's method
    // and kept only when it converged to a clearly larger likelihood than
    // the one kept (a fit of the grid's start on a single class counts as
    // none, and one that overflows faults the run only where no other
    // start reaches a maximum).  The same data give the same run.
    void RunSelectivityEstimation(std::uint8_t& status);
    // The part of a run after the start search: fits the current model from
    // the current estimates, with the same status and faults.
    void FitFromEstimates(std::uint8_t& status);
    // Makes the estimates positive and the bi-modal curve's smaller mode
    // the first; status 4 (out of range) when the estimates are refused
    // (RefusalOfEstimates): a gamma alpha at or below 1 keeps its signs.
    void PostProcessEstimates(std::uint8_t& status);
    // What refuses the current estimates as a fit, checked in the order of
    // FitRefusal; None for a maximum among the lengths caught, and without
    // catches.
    FitRefusal RefusalOfEstimates() const;
    // The user's words for a refusal; empty for None.
    static QString FitRefusalText(FitRefusal refusal);

    // The bi-modal starts of a seeded space-filling design over the caught
    // range in units of gear size (2.5 % of the fish left out at each
    // end).  None without a range.
    std::vector<std::vector<Extended>> SpaceFillingBimodalStarts() const;

    // The current estimates (2, or 5 for the bi-modal model).
    const std::vector<Extended>& Estimates() const { return m_estimates; }
    void SetEstimates(const std::vector<Extended>& estimates);

    // --- likelihood -------------------------------------------------------
    Extended LogLikelihood(const ParamVector& p, int high) const;
    void LogLikelihoodGradient(const ParamVector& p, int high, ParamVector& g) const;
    // The log-likelihood, its gradient and its Hessian in one pass.
    void LogLikelihoodTerms(const ParamVector& p, int high, ObjectiveTerms& terms) const;
    // The log-likelihood at a trial point of a Newton step, keeping each
    // cell's curve: once the step is taken, the terms there take only the
    // derivatives.
    Extended TrialLogLikelihood(const ParamVector& p, int high) const;
    // r_j(l_i) of the installed curve.
    Extended SelectionValue(int gear, int lengthClass, const ParamVector& p) const;
    // S_i = sum over gears k of p_k r_k(l_i).
    Extended SumIntensitySelection(int lengthClass, const ParamVector& p) const;

    // --- goodness of fit (current estimates) ------------------------------
    Extended FittedCatch(int gear, int lengthClass) const;
    Extended PearsonResidual(int gear, int lengthClass) const;
    // Mode 0 the deviance residual, 1 the Pearson residual, other modes 0;
    // 0 for an observed catch below 1e-10.
    Extended GetResidual(int gear, int lengthClass, int mode) const;
    // Deviance over the length classes with a catch in any gear (every cell
    // of such a class counts, zero cells included), degrees of freedom
    // classes x (G - 1) - parameters, and the chi-square p-value, which is
    // NaN ("not available") when df <= 0.
    void DevianceStatistics(Extended& deviance, int& degreesOfFreedom, Extended& pValue) const;
    // The selection probability of a gear at a length; the bi-modal curve is
    // scaled so that its dominant component peaks near 1.
    Extended SelectivityAt(int gear, int lengthClass) const;
    Extended GearMode(int gear) const;
    Extended GearSpread(int gear) const;

    static QString GetStatisticName(int index);
    QString GetStatisticText(int index) const;

private:
    struct CellCurve
    {
        Extended logR = 0;
        Extended r = 0;
        // The two components of the bi-modal curve, r = r1 + |w| r2, and
        // their logarithms.
        Extended logR1 = 0, logR2 = 0, r1 = 0, r2 = 0;
        // ln(l m1 / m) - |mu1| of the log-normal curve, ln(l / (a k m)) of
        // the gamma curve: their derivatives take it again.
        Extended logTerm = 0;
    };
    // First and, when asked, second derivatives of ln r and of r.  Faults
    // of the second derivatives are found in their sums.
    struct CellDerivatives
    {
        ParamVector dLogR{};
        ParamVector dR{};
        ParamMatrix d2LogR{};
        ParamMatrix d2R{};
    };

    // Installs another model for a while; the model index and its curves
    // come back however the scope is left.
    class ModelSwitch
    {
    public:
        ModelSwitch(SelectivityEngine& engine, std::uint8_t model)
            : m_engine(engine), m_saved(engine.m_modelIndex)
        {
            m_engine.m_modelIndex = model;
            m_engine.SelectModel();
        }
        ~ModelSwitch()
        {
            m_engine.m_modelIndex = m_saved;
            m_engine.SelectModel();
        }
        ModelSwitch(const ModelSwitch&) = delete;
        ModelSwitch& operator=(const ModelSwitch&) = delete;

    private:
        SelectivityEngine& m_engine;
        std::uint8_t m_saved;
    };

    void CheckGear(int gear) const;
    void CheckClass(int lengthClass) const;
    void CheckStoredData() const;
    static bool IsCounted(double catchValue)
    {
        // Catches are doubles: compared with the threshold as a double, a
        // stored catch of 1e-10 does not count (the nearest double lies
        // above 1e-10L).
        return catchValue > static_cast<double>(kCatchThreshold);
    }
    double& CatchRef(int gear, int lengthClass)
    {
        return m_catches[std::size_t(gear - 1) * m_classCount + (lengthClass - 1)];
    }
    double CatchAt(int gear, int lengthClass) const
    {
        return m_catches[std::size_t(gear - 1) * m_classCount + (lengthClass - 1)];
    }
    ParamVector CurrentParams() const;
    // ln r of the bi-modal curve is worked out only when withLog is set.
    CellCurve Curve(int gear, int lengthClass, const ParamVector& p, bool withLog = true) const;
    // The factors of a normal-scale log curve's derivatives that depend on
    // the gear and the spread alone: 1 / (m k2^2), 1 / (m^2 k2^3) and
    // 1 / k2, taken once per gear and evaluation.  Not usable where a
    // divisor is 0 or a factor overflows: each cell then divides, with the
    // faults of its division.
    struct SpreadFactors
    {
        Extended overMK2Squared = 0, overM2K2Cubed = 0, overK2 = 0;
        bool usable = false;
        static SpreadFactors Of(Extended m, Extended k2);
    };
    // The gradient of the normal-scale log curve over (k1, k2) and, for
    // order 2, its Hessian.
    static void NormalScaleLogDerivatives(Extended l, Extended m, Extended k1, Extended k2,
                                          const SpreadFactors& factors, int order, Extended g[2],
                                          Extended h[2][2]);
    // Derivatives of a two-parameter curve's cell to the given order (1 or
    // 2); other entries are left as they were.  The bi-modal curve's go
    // straight into the sums of their class (AddBimodalCellTerms).  The
    // gears' spread factors are those of p.
    void CurveDerivatives(int gear, int lengthClass, const ParamVector& p, const CellCurve& value,
                          int order, CellDerivatives& out) const;
    // The sums of one length class: S's derivatives, each gear's weighted
    // by its intensity, and those of ln r over the counted cells, weighted
    // by their catch.  Second derivatives in the lower triangle only.
    struct ClassTerms
    {
        ParamVector dS{}, dLogRCaught{};
        ParamMatrix d2S{}, d2LogRCaught{};
    };
    // What a cell's derivatives are summed for: to the order (1 or 2), over
    // the first count parameters, with the gear's intensity and, where it
    // counts, the cell's catch.
    struct CellWeights
    {
        int order = 1;
        int count = 0;
        Extended intensity = 0;
        double caught = 0;
        bool counted = false;
    };
    // Adds the bi-modal curve's derivatives of one cell into the sums of
    // its class, those of ln r only where the catch counts: the entries
    // that are 0 whatever the point are left out, and a cell without a
    // catch takes only those of r.
    void AddBimodalCellTerms(int gear, int lengthClass, const ParamVector& p, const CellCurve& value,
                             const CellWeights& weights, ClassTerms& sums) const;
    // The log-likelihood (withValue) and its derivatives to the given order
    // (0 to 2), sharing one evaluation of each cell's curve.
    // Keep leaves each cell's curve at p for the next Reuse at the same p.
    enum class KeptCurves { None, Keep, Reuse };
    void EvaluateLikelihood(const ParamVector& p, int high, bool withValue, int order,
                            ObjectiveTerms& terms, KeptCurves kept = KeptCurves::None) const;
    // Maximises the likelihood from p with the chosen method.
    bool Fit(ParamVector& p, int high);
    // The bi-modal fits from the systematic starts; the best is kept in
    // place of the current one (status 0) when it reaches a larger
    // likelihood, or any likelihood where the current one does not count
    // (gridFitCounts false: its fit faulted).  True when one was kept.
    bool TryOtherBimodalStarts(std::uint8_t& status, bool gridFitCounts = true);
    // Climbs on from p (terms the likelihood's there) to the run's
    // tolerance; false when the climb comes to a maximum already reached,
    // to a point of an earlier climb's way (trodden), to no maximum, or
    // ends on, or stays kSingleClassSteps steps on, a component that fits
    // a single class, or comes to one half as wide.  The points it passes
    // through are added to trodden, each as the curve it stands for.
    bool ClimbToANewMaximum(ParamVector& p, ObjectiveTerms& terms,
                            const std::vector<ParamVector>& reached,
                            std::vector<ParamVector>& trodden);
    // The bi-modal curve of p with positive parameters, the smaller mode
    // first.
    static ParamVector AsBimodalCurve(const ParamVector& p);
    // Whether a bi-modal component of p is narrower than a quarter of a
    // length class at the smallest gear, or weighted beyond 1e4 either way.
    bool FitsASingleClass(const ParamVector& p) const;
    // Whether a bi-modal component of p is narrower than this share of a
    // length class at the smallest gear.
    bool HasComponentNarrowerThan(const ParamVector& p, Extended classShare) const;
    // The start of the second bi-modal fit; false when the normal-scale fit
    // it is built from does not converge.
    bool SecondBimodalStart(std::vector<Extended>& start);
    // The lengths caught: the smallest and largest midpoint of a class with
    // a catch in any gear, and the class width (the distance of the first
    // two midpoints).
    struct CaughtLengths
    {
        Extended low = 0, high = 0, classWidth = 0;
        bool any = false;
    };
    CaughtLengths CaughtRange() const;
    // What was kept was found with the data as they were.
    void ForgetKeptCurves();
    // The mode and spread, in length units, of each component of the curve
    // (one, two for the bi-modal model) on every gear: [component][gear].
    struct CurvePeak
    {
        Extended mode = 0, spread = 0;
    };
    std::vector<std::vector<CurvePeak>> CurvePeaks() const;
    // Every class with a catch is fitted (all but a millionth of it) to one
    // gear at the current estimates.
    bool CurvesSeparateTheCatches() const;
    // Fitted catches of every gear in one length class.
    void FitClass(int lengthClass, const ParamVector& p, std::vector<Extended>& fitted) const;

    Minimizer m_minimizer;
    NewtonMaximizer m_newton;
    FitMethod m_fitMethod = FitMethod::Newton;
    bool m_fittedByNewton = false;
    int m_iterations = 0;

    int m_gearCount = 0;
    int m_classCount = 0;
    std::vector<double> m_catches;  // gear-major, G x L
    std::vector<double> m_midpoints;
    std::vector<double> m_sizes;
    std::vector<double> m_intensities;

    std::uint8_t m_modelIndex = kDefaultModel;
    int m_curve = kDefaultModel;
    std::vector<Extended> m_estimates;
    StartSearchResult m_startSearch;

    // Per-gear work space of one length class.
    mutable std::vector<CellCurve> m_curveScratch;
    // Each gear's spread factors of the point evaluated (one per component).
    mutable std::vector<std::array<SpreadFactors, 2>> m_spreadScratch;
    // Each cell's curve (class-major) and the log-likelihood at the last
    // two trial points of Newton steps, for the installed curve and the
    // model they were found with (curve -1 when none is kept).  The
    // exponentials and logarithms cost most of an evaluation; a step that
    // is lengthened takes its derivatives at the last trial point that
    // rose, one before the last tried.
    struct KeptPoint
    {
        std::vector<CellCurve> curves;
        ParamVector at{};
        int curve = -1;
        std::uint8_t model = 0;
        Extended value = 0;
    };
    mutable std::array<KeptPoint, 2> m_kept;
    mutable int m_keptNewer = 0;
};

// The deviance residual of an observed y and a fitted mu (0 when mu = 0).
Extended DevianceResidual(Extended y, Extended mu);

// Chi-square upper-tail probability Q(nu, x).
Extended ChiSquareProbability(int degreesOfFreedom, Extended x);

// ln Gamma(n / 2).
Extended LnGammaHalf(int n);

// The observed catch of a data-set length class (1-based) and a data-set
// gear number.
using ObservedCatchFn = std::function<double(int lengthClass, int gear)>;

// Squared correlation of observed and fitted catches over gears
// firstGear..lastGear of the data set and classes 1..classCount, zero cells
// included; 0 when it is not defined.  The engine numbers the gears of the
// run from its first gear, rangeFirstGear (engine gear = gear -
// rangeFirstGear + 1), which the r² of a single gear of the range needs
// apart from the gears summed over.
double GetRSquared(const SelectivityEngine& engine, int classCount, int firstGear, int lastGear, int rangeFirstGear,
                   const ObservedCatchFn& observedCatch);
