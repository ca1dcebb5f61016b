// F5 on an analysis over the survey Data file (samples of 20 records):
// rows Species, columns Length in classes of 10, pages the number of fish
// and their mean weight by individuals; from the checks to the end of the
// recalculation.  Two yardsticks in the same run, on the same rows: the
// plain sample walk of the Data table over the same file, which counts the
// same samples and keys but accumulates nothing, and SQLite's GROUP BY of
// the same classes with the same sums, every result row read.  Before any
// timing the analysis' cells are checked against SQLite's rows.
//
// The sides are interleaved and repeated; the medians of their processor
// times and the ratios are printed at the end.  The run must take at most
// as long as SQLite's GROUP BY and at most 3 times the plain walk: the
// program names the target it misses and answers 1.
//
// --records=N sizes the file (a multiple of 20; 1,000,000 by default).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "bench/MedianRatios.h"
#include "bench/SqliteBench.h"
#include "bench/SurveyAnalysisBench.h"
#include "charts/table/GroupTable.h"
#include "queries/DataSpooler.h"
#include "queries/WalkUi.h"

namespace {

constexpr double kMaxRunPerSqlite = 1.0;
constexpr double kMaxRunPerPlainWalk = 3.0;

qint64 g_records = kDataBenchRecords;

// One class of SQLite's GROUP BY: the number of fish and their mean weight.
struct ClassSums
{
    double number = 0;
    double meanWeight = 0;
};
using ClassKey = std::pair<std::string, int>;  // species, length class

// The survey's species, length, number and weight in a SQLite table, and
// the GROUP BY that classes them as the analysis does.
class SqliteSurvey
{
public:
    explicit SqliteSurvey(const QString& path)
        : m_db(path, "CREATE TABLE data(species TEXT, number INTEGER, length REAL, weight REAL);",
               "INSERT INTO data VALUES(?, ?, ?, ?)")
    {
    }

    void Insert(const QByteArray& species, int number, double length, double weight)
    {
        sqlite3_stmt* insert = m_db.Insert();
        sqlite3_bind_text(insert, 1, species.constData(), static_cast<int>(species.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, number);
        sqlite3_bind_double(insert, 3, length);
        sqlite3_bind_double(insert, 4, weight);
        m_db.Inserted();
    }
    void Commit()
    {
        m_db.Commit();
        // Lengths are positive: the integer part and the integer division
        // floor them as the analysis' fixed intervals do.
        const std::string sql = "SELECT species, CAST(length AS INTEGER) / " + std::to_string(kSurveyLengthClass) +
                                " * " + std::to_string(kSurveyLengthClass) +
                                " AS class, sum(number), sum(weight) / sum(number)"
                                " FROM data GROUP BY species, class";
        m_groupBy = m_db.Prepare(sql.c_str());
    }
    // Steps through every row; Classes, when given, gets them.
    int GroupBy(std::map<ClassKey, ClassSums>* classes = nullptr)
    {
        int rows = 0;
        double sink = 0;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(m_groupBy)) == SQLITE_ROW) {
            ++rows;
            const double number = sqlite3_column_double(m_groupBy, 2);
            const double mean = sqlite3_column_double(m_groupBy, 3);
            sink += number + mean;
            if (classes) {
                const auto* species = reinterpret_cast<const char*>(sqlite3_column_text(m_groupBy, 0));
                (*classes)[{species ? species : "", sqlite3_column_int(m_groupBy, 1)}] = {number, mean};
            }
        }
        m_db.Check(rc);
        sqlite3_reset(m_groupBy);
        benchmark::DoNotOptimize(sink);
        return rows;
    }

private:
    TSqliteBench m_db;
    sqlite3_stmt* m_groupBy = nullptr;
};

struct SurveyBench : TSurveyAnalysisBench
{
    SurveyBench() : TSurveyAnalysisBench(g_records)
    {
        sqlite = std::make_unique<SqliteSurvey>(dir.filePath("survey.sqlite"));
        KIVBinaryDataSet& ds = *data->GetDataset();
        ds.SetDirectMode(true);
        for (qint64 i = 0; i < g_records; ++i) {
            ds.DirectGoto(i);
            sqlite->Insert(ds.GetEditText(species).toLatin1(), static_cast<int>(ds.GetAsFloat(number)),
                           ds.GetAsFloat(length), ds.GetAsFloat(weight));
        }
        ds.SetDirectMode(false);
        sqlite->Commit();
    }
    ~SurveyBench() override { sqlite.reset(); }

    // Empty when the analysis' cells are SQLite's rows; else what differs.
    std::string Disagreement()
    {
        std::map<ClassKey, ClassSums> classes;
        sqlite->GroupBy(&classes);
        analysis->RunAnalysis();
        const MxGroupTable& table = *analysis->GetGroupTable();
        int cells = 0;
        for (int r = 0; r < table.NumberOfGroups(0); ++r) {
            for (int c = 0; c < table.NumberOfGroups(1); ++c) {
                const double n = table.CellValue(2, c, r, -1, countKey);
                if (!(n > 0))
                    continue;
                ++cells;
                const ClassKey key{table.Axis(0).Key(r).toStdString(), table.Axis(1).Key(c).toInt()};
                const auto found = classes.find(key);
                if (found == classes.end())
                    return "the analysis has a class SQLite has not: " + key.first + " x " + std::to_string(key.second);
                const double mean = table.CellValue(2, c, r, -1, meanWeightKey);
                if (n != found->second.number || std::fabs(mean - found->second.meanWeight) > 1e-9 * mean)
                    return "the analysis and SQLite differ at " + key.first + " x " + std::to_string(key.second);
            }
        }
        if (cells != static_cast<int>(classes.size()))
            return "the analysis fills " + std::to_string(cells) + " cells, SQLite gives " +
                   std::to_string(classes.size()) + " rows";
        return {};
    }

    std::unique_ptr<SqliteSurvey> sqlite;
};

SurveyBench& Bench() { return SharedBenchProject<SurveyBench>(); }

qint64 Samples() { return g_records / kSurveySampleRecords; }

void BM_PlainSampleWalk(benchmark::State& state)
{
    SurveyBench& b = Bench();
    MxDataSpooler spooler(b.data, false);
    for (auto _ : state)
        spooler.Spool(true);
    if (spooler.SampleCount() != Samples())
        state.SkipWithError("the plain walk counts another number of samples");
    state.counters["samples"] = spooler.SampleCount();
}
BENCHMARK(BM_PlainSampleWalk)->Unit(benchmark::kMillisecond);

void BM_RunAnalysis(benchmark::State& state)
{
    SurveyBench& b = Bench();
    for (auto _ : state)
        b.analysis->RunAnalysis();
    if (b.analysis->GetSampleCount() != Samples())
        state.SkipWithError("the analysis counts another number of samples");
    state.counters["samples"] = b.analysis->GetSampleCount();
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(g_records),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RunAnalysis)->Unit(benchmark::kMillisecond);

void BM_SqliteGroupBy(benchmark::State& state)
{
    SurveyBench& b = Bench();
    b.sqlite->GroupBy();  // the pages in the page cache
    int rows = 0;
    for (auto _ : state)
        rows = b.sqlite->GroupBy();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    TakeSurveyRecordCount(argc, argv, g_records);
    TDataBenchRun run;
    run.interleavedRepetitions = 6;
    run.report = [](const MedianReporter& reporter) {
        const std::string disagreement = Bench().Disagreement();
        if (!disagreement.empty()) {
            std::printf("FAILED: %s\n", disagreement.c_str());
            return 1;
        }
        const auto median = [&](const char* name) { return reporter.Median(name); };
        const double run = median("BM_RunAnalysis");
        const double plain = median("BM_PlainSampleWalk");
        const double sqlite = median("BM_SqliteGroupBy");
        if (!(run > 0 && plain > 0 && sqlite > 0)) {
            std::printf("FAILED: a side has no median\n");
            return 1;
        }
        std::printf("medians over %lld records: RunAnalysis %.1f ms (%.0f records/s), plain sample walk %.1f ms, "
                    "SQLite GROUP BY %.1f ms; RunAnalysis / SQLite %.2f (target <= %.1f), "
                    "RunAnalysis / plain walk %.2f (target <= %.1f)\n",
                    static_cast<long long>(g_records), run, static_cast<double>(g_records) / (run / 1000.0), plain,
                    sqlite, run / sqlite, kMaxRunPerSqlite, run / plain, kMaxRunPerPlainWalk);
        int rc = 0;
        if (run / sqlite > kMaxRunPerSqlite) {
            std::printf("MISSED: the run takes %.2f times SQLite's GROUP BY (at most %.1f)\n", run / sqlite,
                        kMaxRunPerSqlite);
            rc = 1;
        }
        if (run / plain > kMaxRunPerPlainWalk) {
            std::printf("MISSED: the run takes %.2f times the plain walk (at most %.1f)\n", run / plain,
                        kMaxRunPerPlainWalk);
            rc = 1;
        }
        return rc;
    };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The walk display is set before the application runs the benchmarks.
    SetWalkUiFactory([](IStatusDisplay*) { return std::make_unique<TQuietWalkUi>(); });
    const int rc = RunDataBenchmarks(argc, argv, run);
    SetWalkUiFactory({});
    return rc;
}
