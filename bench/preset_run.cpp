// Every preset the Insert menu offers, made as the menu makes it and run as
// F5 runs it while Morvex2's main window (offscreen) shows its project,
// through the program's own walk display, over the survey Data file
// (samples of 20 records, 40 species, lengths 50 to 500 in classes of 1,
// 5 gears by 71 meshes).  The yardstick is SQLite's GROUP BYs giving the
// same cells, on the same rows, in the same run:
//   "Catch rates (CPUE) by sample": the catch of each species in each
//   sample (every sample's absolute effort is 1, its relative effort the
//   standard 100, so the rate is the catch);
//   "Length by gear": the fish of each length class at each gear and mesh;
//   the fish, weights, records and sums of squares and products of each
//   gear and mesh (giving its fish, mean weight and the standard deviation
//   of that mean); and the fish and weights of each length class (its fish
//   and mean weight).
// Before any timing the presets' cells are checked against SQLite's rows.
// The other presets are timed beside them, without a yardstick of their
// own yet.
//
// The sides are interleaved and repeated; the medians of their wall-clock
// times (the painting of the window is part of the wait) and the ratios
// are printed at the end.  Each preset with a yardstick must take at most
// as long as its GROUP BYs: the program names the one that misses and
// answers 1.
//
// --records=N sizes the file (a multiple of 20; 100,000 by default).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "analyses/Analysis.h"
#include "analyses/AnalysisManager.h"
#include "analyses/AxisInfo.h"
#include "analyses/CPUEAnalysis.h"
#include "analyses/IRIAnalysis.h"
#include "analyses/LengthByGroupAnalysis.h"
#include "analyses/MaturityAnalyses.h"
#include "analyses/ReportVariable.h"
#include "bench/DataBenchFile.h"
#include "bench/MedianRatios.h"
#include "bench/SqliteBench.h"
#include "charts/table/GroupTable.h"
#include "charts/table/VarId.h"
#include "project/Project.h"
#include "project/ui/MorvexForm.h"
#include "queries/WalkUi.h"
#include "queries/ui/StatusBarWalkUi.h"

namespace {

constexpr double kMaxRunPerSqlite = 1.0;
constexpr int kCpueBySample = 3;
constexpr int kLengthByGear = 5;

qint64 g_records = 100000;

// The statements of each yardstick, each stepped through to its last row.
class SqliteSurvey
{
public:
    explicit SqliteSurvey(const QString& path)
        : m_db(path,
               "CREATE TABLE data(sample INTEGER, species TEXT, gear TEXT, mesh INTEGER, number INTEGER,"
               " length REAL, weight REAL);",
               "INSERT INTO data VALUES(?, ?, ?, ?, ?, ?, ?)")
    {
    }

    void Insert(qint64 sample, const QByteArray& species, const QByteArray& gear, int mesh, int number,
                double length, double weight)
    {
        sqlite3_stmt* insert = m_db.Insert();
        sqlite3_bind_int64(insert, 1, sample);
        sqlite3_bind_text(insert, 2, species.constData(), static_cast<int>(species.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, gear.constData(), static_cast<int>(gear.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, mesh);
        sqlite3_bind_int(insert, 5, number);
        sqlite3_bind_double(insert, 6, length);
        sqlite3_bind_double(insert, 7, weight);
        m_db.Inserted();
    }
    void Commit()
    {
        m_db.Commit();
        m_statements[kCpueBySample].push_back(
            m_db.Prepare("SELECT sample, species, sum(weight) FROM data GROUP BY sample, species"));
        // Lengths are positive: the integer part floors them as the fixed
        // classes of 1 do.
        m_statements[kLengthByGear].push_back(
            m_db.Prepare("SELECT CAST(length AS INTEGER) AS class, gear, mesh, sum(number) FROM data"
                         " GROUP BY class, gear, mesh"));
        m_statements[kLengthByGear].push_back(
            m_db.Prepare("SELECT gear, mesh, sum(number), sum(weight), count(*), sum(weight * weight),"
                         " sum(weight * number), sum(number * number) FROM data GROUP BY gear, mesh"));
        m_statements[kLengthByGear].push_back(
            m_db.Prepare("SELECT CAST(length AS INTEGER) AS class, sum(number), sum(weight) FROM data"
                         " GROUP BY class"));
    }
    // Steps through every row of the kind's statements; Rows, when given,
    // gets those of each statement, each row as its columns.
    int Run(int kind, std::vector<std::vector<std::vector<std::string>>>* rows = nullptr)
    {
        int count = 0;
        double sink = 0;
        for (sqlite3_stmt* statement : m_statements.at(kind)) {
            if (rows)
                rows->emplace_back();
            int rc = SQLITE_OK;
            const int columns = sqlite3_column_count(statement);
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                ++count;
                sink += sqlite3_column_double(statement, columns - 1);
                if (rows) {
                    std::vector<std::string>& row = rows->back().emplace_back();
                    for (int c = 0; c < columns; ++c) {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                        row.emplace_back(text ? text : "");
                    }
                }
            }
            m_db.Check(rc);
            sqlite3_reset(statement);
        }
        benchmark::DoNotOptimize(sink);
        return count;
    }

private:
    TSqliteBench m_db;
    std::map<int, std::vector<sqlite3_stmt*>> m_statements;
};

// The kinds the Insert menu offers for the survey's project.
std::vector<int> OfferedKinds()
{
    std::vector<int> kinds;
    for (int kind = 0; kind < AnalysisKindCount; ++kind) {
        if (MxAnalysisManager::HasKindMaker(kind))
            kinds.push_back(kind);
    }
    return kinds;
}

struct PresetBench : TDataBenchProject
{
    PresetBench() : TDataBenchProject(TDataBenchMarks::Survey, g_records)
    {
        // Every sample at the standard relative effort: a raised catch is
        // the catch.
        KIVBinaryDataSet& ds = *data->GetDataset();
        const int relativeEffort = data->FindColumnByCaption("Relative effort")->GetField();
        const int gear = data->FindColumnByCaption("Gear")->GetField();
        sqlite = std::make_unique<SqliteSurvey>(dir.filePath("survey.sqlite"));
        ds.SetDirectMode(true);
        for (qint64 i = 0; i < g_records; ++i) {
            ds.DirectGoto(i);
            ds.SetAsFloat(relativeEffort, 100);
            ds.DirectPost();
            sqlite->Insert(i / kSurveySampleRecords, ds.GetEditText(species).toLatin1(),
                           ds.GetEditText(gear).toLatin1(), static_cast<int>(ds.GetAsFloat(mesh)),
                           static_cast<int>(ds.GetAsFloat(number)), ds.GetAsFloat(length), ds.GetAsFloat(weight));
        }
        ds.SetDirectMode(false);
        sqlite->Commit();
        auto* manager = dynamic_cast<MxAnalysisManager*>(project->GetAnalysisManager());
        if (!manager)
            throw std::runtime_error("the project has no analysis collection");
        for (const int kind : OfferedKinds())
            analyses[kind] = manager->CreateAnalysisOfKind(kind, nullptr);
        // The project's status display is the window that shows it, as when
        // Morvex2 opens the project.
        form = std::make_unique<TMorvexForm>();
        form->show();
        QCoreApplication::processEvents();
        project->setParent(form.get());
        // The cells are checked before anything is timed.
        for (const int kind : {kCpueBySample, kLengthByGear}) {
            if (analyses.count(kind) != 0)
                disagreements[kind] = Disagreement(kind);
        }
    }
    ~PresetBench() override
    {
        project->setParent(&owner);
        form.reset();
        sqlite.reset();
    }

    void Run(int kind)
    {
        SetWalkUiFactory([](IStatusDisplay* status) { return std::make_unique<TStatusBarWalkUi>(status); });
        analyses.at(kind)->RunAnalysis();
        SetWalkUiFactory({});
    }

    // Empty when the preset's cells are SQLite's rows; else what differs.
    // A sample's key is its text, which SQLite has not: the samples' cells
    // are held to SQLite's species by species, as their sorted values.
    std::string Disagreement(int kind)
    {
        std::vector<std::vector<std::vector<std::string>>> statements;
        sqlite->Run(kind, &statements);
        Run(kind);
        MxCatchAnalysis& a = *analyses.at(kind);
        const MxGroupTable& table = *a.GetGroupTable();
        const MxVarId key = a.Axis(2)->Variable(0)->GetVarId();
        const bool bySample = kind == kCpueBySample;
        // Values by their address (by species for the samples): SQLite's,
        // then the table's.
        Cells expected, got;
        for (const auto& row : statements.front()) {
            if (bySample)
                expected[{std::string(), row[1]}].push_back(std::stod(row[2]));
            else
                expected[{row[0], row[1] + "," + row[2]}].push_back(std::stod(row[3]));
        }
        for (int r = 0; r < table.NumberOfGroups(0); ++r) {
            for (int c = 0; c < table.NumberOfGroups(1); ++c) {
                const double value = table.CellValue(2, c, r, -1, key);
                if (!(value > 0))
                    continue;
                got[{bySample ? std::string() : ClassOf(table, r), table.Axis(1).Key(c).toStdString()}].push_back(
                    value);
            }
        }
        std::string differs = CompareCells("the cells", expected, got, 1e-9);
        if (!differs.empty() || bySample)
            return differs;
        return LengthByGearTotals(a, statements);
    }

    // Length by gear's other cells: each gear and mesh's fish (the totals
    // of Number), mean weight and its standard deviation by individuals,
    // and each class's fish and mean weight, against SQLite's sums.
    static std::string LengthByGearTotals(MxCatchAnalysis& a,
                                          const std::vector<std::vector<std::vector<std::string>>>& statements)
    {
        const MxGroupTable& table = *a.GetGroupTable();
        const MxVarId number = a.Axis(2)->Variable(0)->GetVarId();
        const MxVarId* columnMean = FindVariable(a, 0, vkWeight, msMean);
        const MxVarId* columnSd = FindVariable(a, 0, vkWeight, msStdDev);
        const MxVarId* classMean = FindVariable(a, 1, vkWeight, msMean);
        if (!columnMean || !columnSd || !classMean)
            return "the preset has not its weight variables";
        Cells expected, got;
        for (const auto& row : statements[1]) {
            const std::string column = row[0] + "," + row[1];
            const double n = std::stod(row[2]), w = std::stod(row[3]), records = std::stod(row[4]);
            const double ww = std::stod(row[5]), wn = std::stod(row[6]), nn = std::stod(row[7]);
            // The mean weight of a fish, and the standard deviation of that
            // ratio estimate over the records (x weight, y fish, r = mean):
            // sqrt(sum (x - r y)^2 / (records - 1)) / mean y.
            const double r = w / n;
            expected[{"fish", column}] = {n};
            expected[{"mean weight", column}] = {r};
            expected[{"weight sd", column}] = {std::sqrt((ww - 2 * r * wn + r * r * nn) / (records - 1)) /
                                               (n / records)};
        }
        for (const auto& row : statements[2]) {
            const double n = std::stod(row[1]), w = std::stod(row[2]);
            expected[{"class fish", row[0]}] = {n};
            expected[{"class mean weight", row[0]}] = {w / n};
        }
        for (int c = 0; c < table.NumberOfGroups(1); ++c) {
            const std::string column = table.Axis(1).Key(c).toStdString();
            got[{"fish", column}] = {table.CellValue(2, c, -1, -1, number)};
            got[{"mean weight", column}] = {a.ConvertToVariableUnit(table.CellValue(0, c, -1, -1, *columnMean), *columnMean)};
            got[{"weight sd", column}] = {a.ConvertToVariableUnit(table.CellValue(0, c, -1, -1, *columnSd), *columnSd)};
        }
        for (int r = 0; r < table.NumberOfGroups(0); ++r) {
            const double n = table.CellValue(2, -1, r, -1, number);
            if (!(n > 0))
                continue;
            got[{"class fish", ClassOf(table, r)}] = {n};
            got[{"class mean weight", ClassOf(table, r)}] = {
                a.ConvertToVariableUnit(table.CellValue(1, -1, r, -1, *classMean), *classMean)};
        }
        // A standard deviation loses digits to the difference of squares.
        return CompareCells("the totals", expected, got, 1e-7);
    }

    using Cells = std::map<std::pair<std::string, std::string>, std::vector<double>>;

    static std::string ClassOf(const MxGroupTable& table, int r)
    {
        return std::to_string(static_cast<int>(std::floor(table.Axis(0).Key(r).toDouble())));
    }

    static const MxVarId* FindVariable(MxCatchAnalysis& a, int axis, int kind, int statistic)
    {
        MxAxisInfo* info = a.Axis(axis);
        for (int i = 0; i < info->GetVariableCount(); ++i) {
            const MxVarId& v = info->Variable(i)->VarId();
            if (v.Kind == kind && v.Statistic == statistic)
                return &v;
        }
        return nullptr;
    }

    // Empty when Got holds Expected's values at the same addresses (in any
    // order at one address), each within Tolerance of its size.
    static std::string CompareCells(const char* what, Cells& expected, Cells& got, double tolerance)
    {
        if (got.size() != expected.size())
            return std::string(what) + ": the preset fills " + std::to_string(got.size()) + ", SQLite gives " +
                   std::to_string(expected.size());
        for (auto& [address, values] : expected) {
            const auto found = got.find(address);
            const std::string at = std::string(what) + " at " + address.first + " x " + address.second;
            if (found == got.end())
                return "SQLite has a cell the preset has not: " + at;
            std::vector<double>& mine = found->second;
            std::sort(values.begin(), values.end());
            std::sort(mine.begin(), mine.end());
            if (mine.size() != values.size())
                return "the preset and SQLite differ in number: " + at;
            for (size_t i = 0; i < values.size(); ++i) {
                if (!(std::fabs(mine[i] - values[i]) <= tolerance * std::fabs(values[i])))
                    return "the preset and SQLite differ: " + at + " (" + std::to_string(mine[i]) + " against " +
                           std::to_string(values[i]) + ")";
            }
        }
        return {};
    }

    std::unique_ptr<SqliteSurvey> sqlite;
    std::map<int, MxCatchAnalysis*> analyses;
    std::map<int, std::string> disagreements;
    std::unique_ptr<TMorvexForm> form;
};

PresetBench& Bench()
{
    std::unique_ptr<TDataBenchProject>& slot = DataBenchProjectSlot();
    if (!slot)
        slot = std::make_unique<PresetBench>();
    return static_cast<PresetBench&>(*slot);
}

void BM_Preset(benchmark::State& state)
{
    PresetBench& b = Bench();
    const int kind = static_cast<int>(state.range(0));
    if (!b.disagreements[kind].empty()) {
        state.SkipWithError(b.disagreements[kind].c_str());
        return;
    }
    for (auto _ : state)
        b.Run(kind);
    state.SetLabel(AnalysisKindName(kind).toStdString());
}

void BM_SqliteGroupBy(benchmark::State& state)
{
    PresetBench& b = Bench();
    const int kind = static_cast<int>(state.range(0));
    b.sqlite->Run(kind);  // the pages in the page cache
    int rows = 0;
    for (auto _ : state)
        rows = b.sqlite->Run(kind);
    state.counters["rows"] = rows;
}

std::string Name(const char* side, int kind) { return std::string(side) + "/" + std::to_string(kind); }

}  // namespace

int main(int argc, char** argv)
{
    TakeSurveyRecordCount(argc, argv, g_records);
    InstallAnalysisManager();
    RegisterCatchCompositionKinds();
    RegisterCatchRateKinds();
    RegisterMaturityKinds();
    RegisterLengthByGroupKinds();
    const std::vector<int> kinds = OfferedKinds();
    const std::vector<int> measured = {kCpueBySample, kLengthByGear};
    for (const int kind : kinds) {
        benchmark::RegisterBenchmark(Name("BM_Preset", kind).c_str(), BM_Preset)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const int kind : measured) {
        benchmark::RegisterBenchmark(Name("BM_SqliteGroupBy", kind).c_str(), BM_SqliteGroupBy)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    TDataBenchRun run;
    run.interleavedRepetitions = 5;
    run.report = [&](const MedianReporter& reporter) {
        const auto median = [&](const std::string& name) { return reporter.RealMedian(name); };
        int rc = 0;
        for (const int kind : kinds) {
            const std::string label = AnalysisKindName(kind).toStdString();
            const double preset = median(Name("BM_Preset", kind));
            if (std::find(measured.begin(), measured.end(), kind) == measured.end()) {
                std::printf("%s: %.1f ms over %lld records (no yardstick)\n", label.c_str(), preset,
                            static_cast<long long>(g_records));
                continue;
            }
            const std::string disagreement = Bench().disagreements[kind];
            if (!disagreement.empty()) {
                std::printf("FAILED: %s: %s\n", label.c_str(), disagreement.c_str());
                rc = 1;
                continue;
            }
            const double sqlite = median(Name("BM_SqliteGroupBy", kind));
            if (!(preset > 0 && sqlite > 0)) {
                std::printf("FAILED: %s: a side has no median\n", label.c_str());
                rc = 1;
                continue;
            }
            std::printf("%s: %.1f ms over %lld records, SQLite GROUP BY %.1f ms; preset / SQLite %.2f (target <= %.1f)\n",
                        label.c_str(), preset, static_cast<long long>(g_records), sqlite, preset / sqlite,
                        kMaxRunPerSqlite);
            if (preset / sqlite > kMaxRunPerSqlite) {
                std::printf("MISSED: %s takes %.2f times SQLite's GROUP BYs (at most %.1f)\n", label.c_str(),
                            preset / sqlite, kMaxRunPerSqlite);
                rc = 1;
            }
        }
        return rc;
    };
    const int rc = RunDataBenchmarks(argc, argv, run);
    UninstallAnalysisManager();
    return rc;
}
