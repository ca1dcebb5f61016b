// Writing and reading numbers is on the hot path of saving and opening
// large projects.
#include <benchmark/benchmark.h>

#include "core/text/FloatText.h"

static void BM_FormatFloatSep(benchmark::State& state)
{
    double v = 0.123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloatSep(QLatin1Char('.'), -1, 4, v));
        v += 1.0;
    }
}
BENCHMARK(BM_FormatFloatSep);

static void BM_StrToFloatSep(benchmark::State& state)
{
    const QString text = QStringLiteral("12345.6789");
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToFloatSep(text, QLatin1Char('.'), 0));
}
BENCHMARK(BM_StrToFloatSep);

BENCHMARK_MAIN();
