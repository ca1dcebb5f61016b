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
    // The minimizer's relative tolerance (1e-20 until first set).
    void SetTolerance(Extended tolerance) { m_minimizer.SetTolerance(tolerance); }
    Minimizer& minimizer() { return m_minimizer; }
    const Minimizer& minimizer() const { return m_minimizer; }
    int IterationCount() const { return m_minimizer.IterationCount(); }
    void SetProgressListener(IIterationProgress* listener)
    {
        m_minimizer.SetProgressListener(listener);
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
    // as the caller set it.
    void RunSelectivityEstimation(std::uint8_t& status);
    void PostProcessEstimates(std::uint8_t& status);

    // The current estimates (2, or 5 for the bi-modal model).
    const std::vector<Extended>& Estimates() const { return m_estimates; }
    void SetEstimates(const std::vector<Extended>& estimates);

    // --- likelihood -------------------------------------------------------
    Extended LogLikelihood(const ParamVector& p, int high) const;
    void LogLikelihoodGradient(const ParamVector& p, int high, ParamVector& g) const;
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
    };
    struct CellGradient
    {
        ParamVector dLogR{};
        ParamVector dR{};
    };

    void CheckGear(int gear) const;
    void CheckClass(int lengthClass) const;
    void CheckStoredData() const;
    bool IsCounted(double catchValue) const;
    double& CatchRef(int gear, int lengthClass)
    {
        return m_catches[std::size_t(gear - 1) * m_classCount + (lengthClass - 1)];
    }
    double CatchAt(int gear, int lengthClass) const
    {
        return m_catches[std::size_t(gear - 1) * m_classCount + (lengthClass - 1)];
    }
    ParamVector CurrentParams() const;
    CellCurve Curve(int gear, int lengthClass, const ParamVector& p) const;
    void CurveGradient(int gear, int lengthClass, const ParamVector& p, const CellCurve& value,
                       CellGradient& out) const;
    // Fitted catches of every gear in one length class.
    void FitClass(int lengthClass, const ParamVector& p, std::vector<Extended>& fitted) const;

    Minimizer m_minimizer;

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
    mutable std::vector<CellGradient> m_gradientScratch;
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
// firstGear..lastGear of the data set (engine gear = gear - firstGear + 1)
// and classes 1..classCount, zero cells included; 0 when it is not defined.
double GetRSquared(const SelectivityEngine& engine, int classCount, int firstGear, int lastGear,
                   const ObservedCatchFn& observedCatch);
