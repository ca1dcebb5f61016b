// A compiled condition is evaluated once per record of every walk over a
// table.  This compares the evaluator with the same condition written by
// hand in C++, over the same records.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/MedianRatios.h"
#include "core/numerics/Round.h"
#include "queries/MathCompiler.h"

namespace {

constexpr int kFields = 5;
constexpr int kBlockRecords = 65536;
constexpr long kRecordsPerRun = 10000000;

const char* const kCondition =
    "((V(1) * 2.5 + V(2) ^ 2 / 4 - V(3)) > 10) and ((V(4) <= 50) or (V(5) = 3))";

// A block of records, 5 values each, with a few missing values.
std::vector<double> MakeRecords()
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values(static_cast<size_t>(kBlockRecords) * kFields);
    for (int r = 0; r < kBlockRecords; ++r) {
        double* v = &values[static_cast<size_t>(r) * kFields];
        v[0] = unit(random) * 10;
        v[1] = unit(random) * 10;
        v[2] = unit(random) * 20;
        v[3] = unit(random) * 100;
        v[4] = std::floor(unit(random) * 6);
        if (unit(random) < 0.02)
            v[static_cast<int>(unit(random) * kFields)] = std::nan("");
    }
    return values;
}

const std::vector<double>& Records()
{
    static const std::vector<double> records = MakeRecords();
    return records;
}

// The current record that V(k) reads.
const double* g_current = nullptr;

// V(k): value k of the current record, bound when compiled.
class ValueFunction : public TMathFunction
{
public:
    using TMathFunction::TMathFunction;

    bool FindFunction(TMathCompiler& compiler, const QString& name) override
    {
        if (name.compare(u"V", Qt::CaseInsensitive) == 0) {
            m_isValue = true;
            return true;
        }
        return TMathFunction::FindFunction(compiler, name);
    }
    int GetParamCount() const override
    {
        return m_isValue ? 1 : TMathFunction::GetParamCount();
    }
    void CompileLibraryBody(TMathCompiler& compiler) override
    {
        if (!m_isValue) {
            TMathFunction::CompileLibraryBody(compiler);
            return;
        }
        m_index = static_cast<int>(Round(Argument(0)->Evaluate(AllColumnsMask))) - 1;
        if (m_index < 0 || m_index >= kFields)
            compiler.SetError(QStringLiteral("No value %1").arg(m_index + 1));
    }
    double Evaluate(ColumnMask mask) override
    {
        return m_isValue ? g_current[m_index] : TMathFunction::Evaluate(mask);
    }

protected:
    bool CanBeString() const override { return !m_isValue && TMathFunction::CanBeString(); }

private:
    bool m_isValue = false;
    int m_index = 0;
};

std::unique_ptr<TMathExpression> CompileCondition()
{
    TMathCompiler compiler;
    compiler.SetFunctionMaker([](const QString& text, const QString& name, const QString& args) {
        return std::make_unique<ValueFunction>(text, name, args);
    });
    std::unique_ptr<TMathExpression> tree = compiler.Compile(QString::fromLatin1(kCondition));
    if (!tree) {
        std::fprintf(stderr, "compile failed: %s\n", qPrintable(compiler.Error()));
        std::exit(1);
    }
    return tree;
}

inline bool IsTrue(double x)
{
    return std::fabs(x) > 1e-12;
}

// The condition by hand, with the language's rules: "+" looser than "-"
// (a + (b - c)), a comparison with a NaN operand is 0, truth by magnitude.
inline bool HandWritten(const double* v)
{
    const double sum = v[0] * 2.5 + (v[1] * v[1] / 4 - v[2]);
    const double left = !std::isnan(sum) && sum > 10 ? 1.0 : 0.0;
    const double small = !std::isnan(v[3]) && v[3] <= 50 ? 1.0 : 0.0;
    const double three = !std::isnan(v[4]) && v[4] == 3 ? 1.0 : 0.0;
    const double right = IsTrue(small) || IsTrue(three) ? 1.0 : 0.0;
    return (IsTrue(left) && IsTrue(right) ? 1.0 : 0.0) == 1.0;
}

long CountWithEvaluator(TMathExpression& tree)
{
    const double* block = Records().data();
    long hits = 0;
    for (long n = 0; n < kRecordsPerRun; ++n) {
        g_current = block + (n % kBlockRecords) * kFields;
        hits += tree.Evaluate(AllColumnsMask) == 1.0;
    }
    return hits;
}

long CountByHand()
{
    const double* block = Records().data();
    long hits = 0;
    for (long n = 0; n < kRecordsPerRun; ++n)
        hits += HandWritten(block + (n % kBlockRecords) * kFields);
    return hits;
}

void BM_Evaluator(benchmark::State& state)
{
    std::unique_ptr<TMathExpression> tree = CompileCondition();
    for (auto _ : state)
        benchmark::DoNotOptimize(CountWithEvaluator(*tree));
    state.SetItemsProcessed(state.iterations() * kRecordsPerRun);
}
BENCHMARK(BM_Evaluator)->Unit(benchmark::kMillisecond);

void BM_HandWritten(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CountByHand());
    state.SetItemsProcessed(state.iterations() * kRecordsPerRun);
}
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond);

// A nested text as a received project may hold one: each level of
// "Abs(" around a number.  The compiler reads each text once, so the time
// per character stays the same at every depth (it grew with the depth
// when every level scanned the rest of the text).
QString NestedText(int levels)
{
    return QString(QStringLiteral("Abs(")).repeated(levels) + QStringLiteral("1") +
           QString(QLatin1Char(')')).repeated(levels);
}

void BM_CompileDeep(benchmark::State& state, int levels)
{
    const QString text = NestedText(levels);
    for (auto _ : state) {
        TMathCompiler compiler;
        benchmark::DoNotOptimize(compiler.Compile(text));
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK_CAPTURE(BM_CompileDeep, 100, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileDeep, 990, 990)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Both must select the same records before their speed means anything.
    std::unique_ptr<TMathExpression> tree = CompileCondition();
    const long evaluated = CountWithEvaluator(*tree);
    const long byHand = CountByHand();
    std::printf("hits per %ld records: evaluator %ld, by hand %ld\n", kRecordsPerRun, evaluated,
                byHand);
    if (evaluated != byHand) {
        std::fprintf(stderr, "the evaluator and the hand-written loop disagree\n");
        return 1;
    }

    InitializeInterleaved(argc, argv, 9);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double evaluator = reporter.milliseconds["BM_Evaluator"];
    const double hand = reporter.milliseconds["BM_HandWritten"];
    if (evaluator > 0 && hand > 0)
        std::printf("medians per %ld records: evaluator %.1f ms, by hand %.1f ms; "
                    "evaluator / by hand %.2f\n",
                    kRecordsPerRun, evaluator, hand, evaluator / hand);
    const double shallow = reporter.milliseconds["BM_CompileDeep/100"];
    const double deep = reporter.milliseconds["BM_CompileDeep/990"];
    if (shallow > 0 && deep > 0)
        std::printf("compiling 100 and 990 levels: %.3f ms and %.3f ms; per character %.2f times "
                    "as long at 990 levels (1 when linear)\n",
                    shallow, deep, (deep / NestedText(990).size()) / (shallow / NestedText(100).size()));
    benchmark::Shutdown();
    return 0;
}
