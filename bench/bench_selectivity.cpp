// One complete selectivity run (start search included) per selection model
// on an eight-mesh data set of 40 length classes.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "selectivity/SelectivityEngine.h"
#include "tests/selectivity/SelectivityData.h"

static void BM_RunSelectivityEstimation(benchmark::State& state)
{
    SelectivityEngine engine;
    LoadEngine(engine, EightMeshData());
    engine.SetModelIndex(int(state.range(0)));
    std::uint8_t status = 255;
    for (auto _ : state) {
        status = 255;
        engine.RunSelectivityEstimation(status);
        benchmark::DoNotOptimize(engine.Estimates().data());
    }
    if (status != kRunConverged)
        state.SkipWithError("the run did not converge");
    state.SetLabel(kSelectionModels[std::size_t(state.range(0))].name);
    state.counters["iterations"] = engine.IterationCount();
}
BENCHMARK(BM_RunSelectivityEstimation)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
