// The natural comparison sits inside every table sort and every grouping.
// Targets on one core: 1,000,000 comparisons per second for names and
// numbers, 100,000 for dates, and 1,000,000 date rejections per second for
// texts without digits.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "core/text/DateTime.h"
#include "core/base/LocaleSettings.h"
#include "core/text/StrUtils.h"

namespace {

// Measures how many NaturalCompare and TryParseDate calls one thread makes per second on small
// fixed texts. The benchmarks hand their texts to comparePairs or parseDates, which install the
// en_US settings before the timed loop and count one item per iteration.
void pinLocale()
{
    LocaleSettings::install(LocaleSettings::fromLocale(QLocale(QStringLiteral("en_US"))));
}

// Compares each text with its successor and the last with the first: five texts give the pairs
// 0-1, 1-2, 2-3, 3-4, 4-0, then start over. The list must not be empty, because the index is taken
// modulo its size.
void comparePairs(benchmark::State& state, const QStringList& texts, QChar delimiter)
{
    pinLocale();
    const qsizetype n = texts.size();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NaturalCompare(texts[i], texts[(i + 1) % n], delimiter));
        i = (i + 1) % n;
    }
    state.SetItemsProcessed(state.iterations());
}

const QStringList& speciesNames()
{
    // Static, so the returned reference outlives the call and later calls reuse the list.
    static const QStringList names{
        QStringLiteral("Oreochromis niloticus"), QStringLiteral("Oreochromis aureus"),
        QStringLiteral("Lates niloticus"), QStringLiteral("Hydrocynus forskahlii"),
        QStringLiteral("Alestes baremoze"), QStringLiteral("Synodontis schall"),
        QStringLiteral("Bagrus bajad"), QStringLiteral("Labeo niloticus")};
    return names;
}

}  // namespace

static void BM_NaturalCompareNames(benchmark::State& state)
{
    comparePairs(state, speciesNames(), QLatin1Char(','));
}
BENCHMARK(BM_NaturalCompareNames);

static void BM_NaturalCompareNumbers(benchmark::State& state)
{
    comparePairs(state, {QStringLiteral("12.5"), QStringLiteral("9"), QStringLiteral("103.25"),
                         QStringLiteral("7.75"), QStringLiteral("42")},
                 QLatin1Char(','));
}
BENCHMARK(BM_NaturalCompareNumbers);

static void BM_NaturalCompareDates(benchmark::State& state)
{
    // Date order and text order differ here: 31.12.2007 is the earlier date but the greater text
    // beside 01.01.2008.
    comparePairs(state, {QStringLiteral("31.12.2007"), QStringLiteral("01.01.2008"),
                         QStringLiteral("15.03.2007"), QStringLiteral("28.02.2006")},
                 QLatin1Char(','));
}
BENCHMARK(BM_NaturalCompareDates);

static void parseDates(benchmark::State& state, const QString& text)
{
    pinLocale();
    DateTimeValue date = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TryParseDate(text, date));
    state.SetItemsProcessed(state.iterations());
}

static void BM_TryParseDateWithoutDigits(benchmark::State& state)
{
    parseDates(state, QStringLiteral("Oreochromis niloticus"));
}
BENCHMARK(BM_TryParseDateWithoutDigits);

static void BM_TryParseDate(benchmark::State& state)
{
    parseDates(state, QStringLiteral("31.12.2007"));
}
BENCHMARK(BM_TryParseDate);

BENCHMARK_MAIN();
