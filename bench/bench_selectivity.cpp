// One complete selectivity run per selection model on an eight-mesh data set
// of 40 length classes, side by side with a quasi-Newton reference on the
// same likelihood.
//
// The reference is the textbook variable-metric (BFGS) method with
// backtracking steps and an inverse-Hessian update, stopping when the
// log-likelihood changes by no more than the engine's relative tolerance
// (the rule of R's optim "BFGS" with reltol).  It calls the engine's own
// LogLikelihood and LogLikelihoodGradient (the analytic gradient) and starts
// from the engine's own start values, so that both sides do the same work
// apart from the method.
//
// Each benchmark iteration runs the start search once (both sides share it:
// same code, same start values), then the engine's fit and then the
// reference's, so that both meet the same load of the machine; everything
// runs on one thread.  Printed are medians over the iterations:
//   engine_ms, bfgs_ms, ratio            whole runs: start search plus fit
//   engine_fit_ms, bfgs_fit_ms, fit_ratio   the fits alone
//   start_ms                             the start search
// and the iterations of each and the difference of the log-likelihoods they
// reach, which must not exceed 1e-6.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "selectivity/SelectivityEngine.h"
#include "tests/selectivity/SelectivityData.h"

namespace {

struct ReferenceFit
{
    ParamVector p{};
    Extended logLikelihood = 0;
    int gradients = 0;
    bool converged = false;
};

// Maximises the engine's log-likelihood over p[0..n-1] from p.  A trial
// point where the likelihood raises a floating-point fault counts as a
// failed step.
ReferenceFit BfgsReference(const SelectivityEngine& engine, ParamVector p, int n, Extended reltol)
{
    constexpr int kIterationCap = 200;
    constexpr Extended kStepShrink = 0.2L;
    constexpr Extended kAcceptance = 1e-4L;
    // A step that moves no parameter beyond this relative test is no step.
    constexpr Extended kRelTest = 10;

    const int high = n - 1;
    // The minimised function is the negative log-likelihood.
    const auto value = [&](const ParamVector& x, Extended& f) {
        try {
            f = -engine.LogLikelihood(x, high);
            return std::isfinite(f);
        } catch (const EFloatingPointError&) {
            return false;
        }
    };
    const auto gradient = [&](const ParamVector& x, ParamVector& g) {
        engine.LogLikelihoodGradient(x, high, g);
        for (int i = 0; i < n; ++i)
            g[i] = -g[i];
    };

    ReferenceFit fit;
    Extended fMin = 0;
    if (!value(p, fMin))
        return fit;
    ParamVector g{};
    gradient(p, g);
    fit.gradients = 1;
    Extended h[kMaxParameters][kMaxParameters];
    int lastReset = 0;  // gradient count at the last reset of h
    bool resetNow = true;
    for (int iteration = 1; iteration <= kIterationCap; ++iteration) {
        if (resetNow) {
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    h[i][j] = i == j ? 1 : 0;
            lastReset = fit.gradients;
            resetNow = false;
        }
        ParamVector t{};
        Extended slope = 0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                t[i] -= h[i][j] * g[j];
            slope += t[i] * g[i];
        }
        if (slope >= 0) {
            // Not a descent direction: start again from the gradient, or
            // stop when that was the gradient already.
            if (lastReset == fit.gradients)
                break;
            resetNow = true;
            continue;
        }
        Extended step = 1, f = fMin;
        ParamVector trial{};
        bool accepted = false, moved = true;
        while (!accepted) {
            int unchanged = 0;
            for (int i = 0; i < n; ++i) {
                trial[i] = p[i] + step * t[i];
                unchanged += kRelTest + p[i] == kRelTest + trial[i];
            }
            if (unchanged == n) {
                moved = false;
                break;
            }
            accepted = value(trial, f) && f <= fMin + kAcceptance * step * slope;
            if (!accepted)
                step *= kStepShrink;
        }
        // A step that changes the log-likelihood by no more than the
        // tolerance ends the fit when it went down the gradient; otherwise
        // the method starts again from the gradient.
        const bool small = !moved || std::fabs(f - fMin) <= reltol * (std::fabs(fMin) + reltol);
        if (small) {
            const bool fromGradient = lastReset == fit.gradients;
            if (moved) {
                p = trial;
                fMin = f;
            }
            if (fromGradient) {
                fit.converged = true;
                break;
            }
            if (moved) {
                gradient(p, g);
                ++fit.gradients;
            }
            resetNow = true;
            continue;
        }
        ParamVector gNew{};
        gradient(trial, gNew);
        ++fit.gradients;
        ParamVector s{}, y{}, hy{};
        Extended sy = 0;
        for (int i = 0; i < n; ++i) {
            s[i] = trial[i] - p[i];
            y[i] = gNew[i] - g[i];
            sy += s[i] * y[i];
        }
        p = trial;
        fMin = f;
        g = gNew;
        if (sy > 0) {
            Extended yhy = 0;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j)
                    hy[i] += h[i][j] * y[j];
                yhy += y[i] * hy[i];
            }
            const Extended scale = 1 + yhy / sy;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    h[i][j] += (scale * s[i] * s[j] - hy[i] * s[j] - s[i] * hy[j]) / sy;
        } else {
            resetNow = true;
        }
        // Restart from the gradient now and then, as the textbook method does.
        if (fit.gradients - lastReset > 2 * n)
            resetNow = true;
    }
    fit.p = p;
    fit.logLikelihood = -fMin;
    return fit;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double MillisecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// One iteration is one run of each side: the start search, which both
// share, then the engine's fit and the reference's from the start values it
// found.  A run of either side is the start search plus its fit.  The
// engine's variable-metric minimizer, which a run can still choose, is
// timed from the same start values for comparison (vm_fit_ms, vm_ratio),
// and a whole run of the engine last (run_ms).
void BM_SelectivityFit(benchmark::State& state)
{
    const int model = int(state.range(0));
    const int n = kSelectionModels[std::size_t(model)].parameterCount;
    SelectivityEngine engine, variableMetric;
    for (SelectivityEngine* e : {&engine, &variableMetric}) {
        LoadEngine(*e, EightMeshData());
        e->SetModelIndex(model);
    }
    variableMetric.SetFitMethod(FitMethod::VariableMetric);
    std::vector<double> startMs, engineFitMs, referenceFitMs, engineMs, referenceMs;
    std::vector<double> variableMetricFitMs, variableMetricMs, runMs;
    std::uint8_t status = 255;
    ReferenceFit reference;
    for (auto _ : state) {
        auto since = std::chrono::steady_clock::now();
        engine.FindStartValues();
        const double start = MillisecondsSince(since);
        ParamVector p{};
        std::copy(engine.Estimates().begin(), engine.Estimates().end(), p.begin());

        since = std::chrono::steady_clock::now();
        status = 255;
        engine.FitFromEstimates(status);
        const double engineFit = MillisecondsSince(since);
        benchmark::DoNotOptimize(engine.Estimates().data());

        since = std::chrono::steady_clock::now();
        reference = BfgsReference(engine, p, n, 1e-10L);
        const double referenceFit = MillisecondsSince(since);
        benchmark::DoNotOptimize(reference.p.data());

        variableMetric.SetEstimates({p.begin(), p.begin() + n});
        since = std::chrono::steady_clock::now();
        std::uint8_t variableMetricStatus = 255;
        variableMetric.FitFromEstimates(variableMetricStatus);
        const double variableMetricFit = MillisecondsSince(since);
        benchmark::DoNotOptimize(variableMetric.Estimates().data());

        startMs.push_back(start);
        engineFitMs.push_back(engineFit);
        referenceFitMs.push_back(referenceFit);
        engineMs.push_back(start + engineFit);
        referenceMs.push_back(start + referenceFit);
        variableMetricFitMs.push_back(variableMetricFit);
        variableMetricMs.push_back(start + variableMetricFit);

        // A whole run: for the bi-modal model it also fits from its second
        // start.
        since = std::chrono::steady_clock::now();
        std::uint8_t wholeRunStatus = 255;
        engine.RunSelectivityEstimation(wholeRunStatus);
        runMs.push_back(MillisecondsSince(since));
    }
    ParamVector p{};
    std::copy(engine.Estimates().begin(), engine.Estimates().end(), p.begin());
    const Extended engineLogLikelihood = engine.LogLikelihood(p, n - 1);
    const double difference = double(std::fabs(engineLogLikelihood - reference.logLikelihood));
    // A whole run gives the same estimates as its two parts.
    const std::vector<Extended> fitted = engine.Estimates();
    std::uint8_t runStatus = 255;
    engine.RunSelectivityEstimation(runStatus);

    state.SetLabel(kSelectionModels[std::size_t(model)].name);
    state.counters["engine_ms"] = Median(engineMs);
    state.counters["bfgs_ms"] = Median(referenceMs);
    state.counters["ratio"] = Median(engineMs) / Median(referenceMs);
    state.counters["start_ms"] = Median(startMs);
    state.counters["engine_fit_ms"] = Median(engineFitMs);
    state.counters["bfgs_fit_ms"] = Median(referenceFitMs);
    state.counters["fit_ratio"] = Median(engineFitMs) / Median(referenceFitMs);
    state.counters["engine_its"] = engine.IterationCount();
    state.counters["run_ms"] = Median(runMs);
    state.counters["bfgs_grads"] = reference.gradients;
    state.counters["ll_diff"] = difference;
    state.counters["vm_fit_ms"] = Median(variableMetricFitMs);
    state.counters["vm_ratio"] = Median(variableMetricMs) / Median(referenceMs);
    if (status != kRunConverged || runStatus != status || engine.Estimates() != fitted)
        state.SkipWithError("the engine did not converge, or not as in a whole run");
    else if (!reference.converged)
        state.SkipWithError("the reference did not converge");
    else if (difference > 1e-6)
        state.SkipWithError("the engine and the reference end at different optima");
}
BENCHMARK(BM_SelectivityFit)->DenseRange(0, 4)->Iterations(21)->Unit(benchmark::kMillisecond);

// A survey of ten meshes 4.0, 4.5, ..., 8.5 and forty 1-cm classes from
// 10.5 whose catches follow a bi-modal curve with two close modes (k1 4.6,
// k2 0.45, k3 5.4, k4 0.4, w 0.6) times a normal length distribution
// around 28, rounded.
CatchData TenMeshSurvey()
{
    CatchData d;
    for (int i = 1; i <= 40; ++i)
        d.midpoints.push_back(10.5 + (i - 1));
    for (int j = 1; j <= 10; ++j) {
        const double m = 4.0 + 0.5 * (j - 1);
        d.sizes.push_back(m);
        d.intensities.push_back(1);
        std::vector<double> row;
        for (double l : d.midpoints) {
            const double r = std::exp(-(l - 4.6 * m) * (l - 4.6 * m) / (2 * (0.45 * m) * (0.45 * m)))
                             + 0.6 * std::exp(-(l - 5.4 * m) * (l - 5.4 * m) / (2 * (0.4 * m) * (0.4 * m)));
            row.push_back(std::floor(300 * std::exp(-(l - 28) * (l - 28) / 98) * r + 0.5));
        }
        d.catches.push_back(row);
    }
    return d;
}

bool g_bimodalTargetMissed = false;

// The whole bi-modal run of the ten-mesh survey as the user waits for it,
// against its peer: the quasi-Newton reference (the rule of R's optim
// "BFGS") run to the run's tolerance from the same number of starts, the
// grid's and the engine's own space-filling design.  Rounds alternate the
// two sides.  The run must take no longer than its peer and under 1 s, and
// must reach at least the best maximum the peer finds.
void BM_BimodalSurvey(benchmark::State& state)
{
    SelectivityEngine engine;
    LoadEngine(engine, TenMeshSurvey());
    engine.SetModelIndex(kBimodalModel);
    engine.FindStartValues();
    std::vector<std::vector<Extended>> starts = engine.SpaceFillingBimodalStarts();
    starts.insert(starts.begin(), engine.Estimates());
    std::vector<double> runMs, peerMs;
    std::uint8_t status = 255;
    Extended peerBest = -std::numeric_limits<Extended>::infinity();
    for (auto _ : state) {
        auto since = std::chrono::steady_clock::now();
        status = 255;
        engine.RunSelectivityEstimation(status);
        runMs.push_back(MillisecondsSince(since));
        benchmark::DoNotOptimize(engine.Estimates().data());

        since = std::chrono::steady_clock::now();
        engine.FindStartValues();
        peerBest = -std::numeric_limits<Extended>::infinity();
        for (const std::vector<Extended>& start : starts) {
            ParamVector p{};
            std::copy(start.begin(), start.end(), p.begin());
            // A start whose gradient overflows ends there, as optim stops.
            try {
                const ReferenceFit fit = BfgsReference(engine, p, 5, 1e-10L);
                if (fit.converged && fit.logLikelihood > peerBest)
                    peerBest = fit.logLikelihood;
            } catch (const MxException&) {
            }
        }
        peerMs.push_back(MillisecondsSince(since));
    }
    engine.RunSelectivityEstimation(status);
    ParamVector p{};
    std::copy(engine.Estimates().begin(), engine.Estimates().end(), p.begin());
    const Extended runLogLikelihood = engine.LogLikelihood(p, 4);
    const double ratio = Median(runMs) / Median(peerMs);
    state.SetLabel("Bi-modal, 10 meshes, " + std::to_string(starts.size()) + " starts");
    state.counters["run_ms"] = Median(runMs);
    state.counters["run_min_ms"] = *std::min_element(runMs.begin(), runMs.end());
    state.counters["run_max_ms"] = *std::max_element(runMs.begin(), runMs.end());
    state.counters["peer_ms"] = Median(peerMs);
    state.counters["peer_min_ms"] = *std::min_element(peerMs.begin(), peerMs.end());
    state.counters["peer_max_ms"] = *std::max_element(peerMs.begin(), peerMs.end());
    state.counters["ratio"] = ratio;
    state.counters["ll_below_peer"] = double(peerBest - runLogLikelihood);
    std::printf("bi-modal survey: run %.1f ms (%.1f .. %.1f), peer %.1f ms (%.1f .. %.1f), ratio %.3f\n",
                Median(runMs), state.counters["run_min_ms"].value, state.counters["run_max_ms"].value,
                Median(peerMs), state.counters["peer_min_ms"].value, state.counters["peer_max_ms"].value, ratio);
    if (status != kRunConverged) {
        g_bimodalTargetMissed = true;
        state.SkipWithError("the bi-modal run did not converge");
    } else if (runLogLikelihood < peerBest - 1e-6L) {
        g_bimodalTargetMissed = true;
        state.SkipWithError("the bi-modal run ends below the peer's best maximum");
    } else if (ratio > 1 || Median(runMs) >= 1000) {
        g_bimodalTargetMissed = true;
        state.SkipWithError("the bi-modal run is slower than its peer or takes 1 s or more");
    }
}
BENCHMARK(BM_BimodalSurvey)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_bimodalTargetMissed ? 1 : 0;
}
