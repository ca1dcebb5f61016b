// Every preset the Insert menu offers, made as the menu makes it and run as
// F5 runs it while Morvex2's main window (offscreen) shows its project,
// through the program's own walk display, over the survey Data file
// (samples of 20 records, 40 species, lengths 50 to 500 in classes of 1,
// 5 gears by 71 meshes, one year), its fish here given a sex (M or F) and
// a gonadal stage (1 to 4 of the project's 4, mature from 3).  Every
// sample's absolute effort is 1 and its relative effort the standard 100,
// so a catch rate is the catch.  The yardstick is SQLite's GROUP BYs giving
// the same cells, on the same rows, in the same run:
//   "Catch composition and IRI": the fish and weight of each species and
//   the samples it was caught in, and the samples of the file (giving the
//   shares, the index of relative importance and the Shannon terms);
//   "Catch rates (CPUE) by species": each species' catch in each sample,
//   summed by species with its squares, and the same of the whole catch
//   (giving the mean catch of a sample, the samples without the species
//   at 0, and its standard deviation);
//   "Catch rates (CPUE) by sample": the catch of each species in each
//   sample;
//   "Catch rates (CPUE) by time": the fish and samples of each two months
//   at each gear and mesh; each sample's catch, summed by two months and
//   by gear and mesh with its squares; the fish, weights, records and sums
//   of squares and products of each two months, and the same with the
//   lengths of each gear and mesh;
//   "Length by gear" and "Length by time": the fish of each length class
//   in each column (gear and mesh, or month); the fish, weights, records
//   and sums of squares and products of each column (giving its fish,
//   mean weight and the standard deviation of that mean); and the fish
//   and weights of each length class (its fish and mean weight);
//   "Maturity by length": the fish of each class, stage and sex (giving
//   the share mature of each class and sex);
//   "Maturity by time": the fish of each month and stage with the sums
//   (once and squared, by the fish) of length and condition factor
//   (giving each month's shares, means and deviations);
//   "Stages by sex": those sums and the weight sums of each stage and sex
//   (summed over the sexes for both).
// "General analysis" fills no cells: it is timed without a yardstick.
// Before any timing the presets' cells are checked against SQLite's rows.
//
// What the user waits for is the first F5 after opening the project, and
// each later one.  So every preset runs in a process of its own, made
// afresh for each round: this program runs itself as a child
// (--child=KIND --side=morvex|sqlite --files=FOLDER) that opens the
// project as File > Open does, makes the preset as the Insert menu does
// and times F5 twice (the first run and a repeated one); the SQLite side's
// child opens the database and times the GROUP BYs twice, their first
// preparation in the first.  The survey's files are made once, by the
// parent, in a temporary folder.  Within a round the two sides' order
// alternates (5 rounds by default, --rounds=N); the times are wall-clock
// (the painting of the window is part of the wait).  For every preset the
// program prints the median and range of the first and the repeated runs
// of both sides, of the ratios of each round, the page faults each side's
// child took in its first and its repeated run (minor and major, as the
// system counts them for the process: memory the run touched afresh, which
// costs most on a busy machine), and the children's peak memory.  A preset with a yardstick must take at most as long as its
// GROUP BYs, the first time and again: the program names the one that
// misses and answers 1.
//
// --records=N sizes the file (a multiple of 20; 100,000 by default);
// --preset=NAME runs one preset (its name in the Insert menu);
// --keep-files leaves the survey's files and names their folder;
// --load=N keeps N other processors busy while the rounds run: N processes,
// each pinned to a processor the program itself may not run on (so run it
// under taskset), stream through memory of their own, as the other work on
// a shared machine takes the memory bus and the caches from both sides.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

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
#include "bench/PeakMemory.h"
#include "bench/SqliteBench.h"
#include "charts/table/GroupTable.h"
#include "charts/table/VarId.h"
#include "core/base/MessageService.h"
#include "core/files/Xml.h"
#include "core/nodes/ModelInterfaces.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ui/MorvexForm.h"
#include "queries/WalkUi.h"
#include "queries/ui/StatusBarWalkUi.h"

namespace {

constexpr double kMaxRunPerSqlite = 1.0;
constexpr int kIri = 1;
constexpr int kCpueBySpecies = 2;
constexpr int kCpueBySample = 3;
constexpr int kCpueByTime = 4;
constexpr int kLengthByGear = 5;
constexpr int kLengthByTime = 6;
constexpr int kMaturityByLength = 7;
constexpr int kMaturityByTime = 8;
constexpr int kStagesBySex = 9;
// The presets with a yardstick.
const std::vector<int> kMeasured = {kIri,          kCpueBySpecies,    kCpueBySample,   kCpueByTime, kLengthByGear,
                                    kLengthByTime, kMaturityByLength, kMaturityByTime, kStagesBySex};

qint64 g_records = 100000;

// The statements of each yardstick, each stepped through to its last row.
class SqliteSurvey
{
public:
    // Makes the file at Path: rows go in by Insert, then Commit.
    static std::unique_ptr<SqliteSurvey> Make(const QString& path)
    {
        return std::unique_ptr<SqliteSurvey>(new SqliteSurvey(std::make_unique<TSqliteBench>(
            path,
            "CREATE TABLE data(sample INTEGER, species TEXT, gear TEXT, mesh INTEGER, number INTEGER,"
            " length REAL, weight REAL, date TEXT, sex TEXT, stage INTEGER);",
            "INSERT INTO data VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    }
    // The file Make made, as a program that queries it opens it: nothing
    // read or prepared before the first Run.
    static std::unique_ptr<SqliteSurvey> Open(const QString& path)
    {
        return std::unique_ptr<SqliteSurvey>(new SqliteSurvey(std::make_unique<TSqliteBench>(path)));
    }

    // One Data record as SQLite holds it.
    struct Row
    {
        qint64 sample = 0;
        QByteArray species, gear;
        int mesh = 0, number = 0;
        double length = 0, weight = 0;
        QByteArray date, sex;  // the date as yyyy-MM-dd
        int stage = 0;
    };
    void Insert(const Row& row)
    {
        sqlite3_stmt* insert = m_db->Insert();
        const auto text = [insert](int column, const QByteArray& value) {
            sqlite3_bind_text(insert, column, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        };
        sqlite3_bind_int64(insert, 1, row.sample);
        text(2, row.species);
        text(3, row.gear);
        sqlite3_bind_int(insert, 4, row.mesh);
        sqlite3_bind_int(insert, 5, row.number);
        sqlite3_bind_double(insert, 6, row.length);
        sqlite3_bind_double(insert, 7, row.weight);
        text(8, row.date);
        text(9, row.sex);
        sqlite3_bind_int(insert, 10, row.stage);
        m_db->Inserted();
    }
    void Commit() { m_db->Commit(); }

    // Steps through every row of the kind's statements, preparing them on
    // their first run; Rows, when given, gets those of each statement, each
    // row as its columns.
    int Run(int kind, std::vector<std::vector<std::vector<std::string>>>* rows = nullptr)
    {
        std::vector<sqlite3_stmt*>& statements = m_statements[kind];
        if (statements.empty()) {
            for (const std::string& sql : Queries().at(kind))
                statements.push_back(m_db->Prepare(sql.c_str()));
        }
        int count = 0;
        double sink = 0;
        for (sqlite3_stmt* statement : statements) {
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
            m_db->Check(rc);
            sqlite3_reset(statement);
        }
        benchmark::DoNotOptimize(sink);
        return count;
    }

private:
    explicit SqliteSurvey(std::unique_ptr<TSqliteBench> db) : m_db(std::move(db)) {}

    // Every yardstick's statements by the kind they measure.
    static const std::map<int, std::vector<std::string>>& Queries()
    {
        static const std::map<int, std::vector<std::string>> queries = [] {
            std::map<int, std::vector<std::string>> q;
            // Lengths are positive: the integer part floors them as the
            // fixed classes of 1 do.  Months are those of the ISO dates.
            const std::string lengthClass = "CAST(length AS INTEGER)";
            const std::string month = "CAST(substr(date, 6, 2) AS INTEGER)";
            const std::string twoMonths = "((" + month + " - 1) / 2 * 2 + 1)";
            q[kIri].push_back("SELECT species, sum(number), sum(weight), count(DISTINCT sample) FROM data GROUP BY species");
            q[kIri].push_back("SELECT count(DISTINCT sample) FROM data");
            // A species' catch in each sample it was caught in; the samples
            // without it are its zeros.
            q[kCpueBySpecies].push_back(
                "SELECT species, count(*), sum(n), sum(n * n), sum(w), sum(w * w) FROM"
                " (SELECT species, sum(number) AS n, sum(weight) AS w FROM data GROUP BY sample, species)"
                " GROUP BY species");
            q[kCpueBySpecies].push_back("SELECT count(*), sum(n), sum(n * n), sum(w), sum(w * w) FROM"
                                        " (SELECT sum(number) AS n, sum(weight) AS w FROM data GROUP BY sample)");
            q[kCpueBySample].push_back("SELECT sample, species, sum(weight) FROM data GROUP BY sample, species");
            q[kCpueByTime].push_back("SELECT " + twoMonths +
                                     " AS period, gear || ',' || mesh, sum(number), count(DISTINCT sample)"
                                     " FROM data GROUP BY period, gear, mesh");
            q[kCpueByTime].push_back("SELECT period, count(*), sum(n), sum(n * n) FROM (SELECT " + twoMonths +
                                     " AS period, sum(number) AS n FROM data GROUP BY sample) GROUP BY period");
            q[kCpueByTime].push_back("SELECT " + twoMonths + " AS period, " + kWeightSums +
                                     " FROM data GROUP BY period");
            q[kCpueByTime].push_back("SELECT column, count(*), sum(n), sum(n * n) FROM (SELECT gear || ',' || mesh"
                                     " AS column, sum(number) AS n FROM data GROUP BY sample) GROUP BY column");
            q[kCpueByTime].push_back("SELECT gear || ',' || mesh, " + std::string(kWeightSums) +
                                     ", sum(length * number), sum(length * length * number) FROM data"
                                     " GROUP BY gear, mesh");
            for (const auto& [kind, column, grouping] :
                 {std::tuple<int, std::string, std::string>{kLengthByGear, "gear || ',' || mesh", "gear, mesh"},
                  {kLengthByTime, month, month}}) {
                q[kind].push_back("SELECT " + lengthClass + " AS class, " + column +
                                  ", sum(number) FROM data GROUP BY class, " + grouping);
                q[kind].push_back("SELECT " + column + ", " + kWeightSums + " FROM data GROUP BY " + grouping);
                q[kind].push_back("SELECT " + lengthClass +
                                  " AS class, sum(number), sum(weight) FROM data GROUP BY class");
            }
            // The pages of the sexes: males first.
            const std::string page = "(sex = 'F')";
            q[kMaturityByLength].push_back("SELECT " + lengthClass + " AS class, stage, " + page +
                                           " AS page, sum(number) FROM data GROUP BY class, stage, page");
            q[kMaturityByTime].push_back("SELECT " + month + " AS month, stage, sum(number), " + kLengthSums +
                                         kWithCondition + " GROUP BY month, stage");
            q[kStagesBySex].push_back("SELECT stage, " + page + " AS page, " + kLengthSums + ", " + kWeightSums +
                                      kWithCondition + " GROUP BY stage, page");
            return q;
        }();
        return queries;
    }

    // A group's fish, weight, records and the sums of squares and products
    // of weight and fish (its mean weight and the spread of that mean).
    static constexpr const char* kWeightSums =
        "sum(number), sum(weight), count(*), sum(weight * weight), sum(weight * number), sum(number * number)";

    // A group's sums of length and condition factor (100 g / cm^3 of one
    // fish), once and squared, each times the fish.
    // kWithCondition is the table with that factor as c.
    static constexpr const char* kLengthSums =
        "sum(length * number), sum(length * length * number), sum(number * c), sum(number * c * c)";
    static constexpr const char* kWithCondition =
        " FROM (SELECT *, 100.0 * weight / max(number, 1) / ((length / 10) * (length / 10) * (length / 10)) AS c"
        " FROM data)";

    std::unique_ptr<TSqliteBench> m_db;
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

// The survey's project file, table files and SQLite file, made once in a
// temporary folder for every run to open.
struct SurveyFiles : TDataBenchProject
{
    explicit SurveyFiles(qint64 records) : TDataBenchProject(TDataBenchMarks::Survey, records)
    {
        // Every sample at the standard relative effort: a raised catch is
        // the catch.
        KIVBinaryDataSet& ds = *data->GetDataset();
        const int relativeEffort = data->FindColumnByCaption("Relative effort")->GetField();
        const int gear = data->FindColumnByCaption("Gear")->GetField();
        const int date = data->FindColumnByCaption("Date")->GetField();
        const int sex = data->FindColumnByCaption("Sex")->GetField();
        const int stage = data->FindColumnByCaption("Gonadal stage")->GetField();
        const QDate dayZero(1899, 12, 30);
        // Fish of both sexes in gonadal stages 1 to 4, mature from 3, from
        // a generator of their own: the survey's other values stay.
        AMxProjectProperties* properties = project->GetProperties();
        properties->SetFirstGonadalStage(1);
        properties->SetGonadalStages(4);
        properties->SetDefaultMatureStage(3);
        std::mt19937 random(20240602);
        std::uniform_int_distribution<int> stages(1, 4);
        std::bernoulli_distribution female(0.5);
        std::unique_ptr<SqliteSurvey> sqlite = SqliteSurvey::Make(SqlitePath());
        ds.SetDirectMode(true);
        for (qint64 i = 0; i < records; ++i) {
            ds.DirectGoto(i);
            ds.SetAsFloat(relativeEffort, 100);
            ds.SetEditText(sex, female(random) ? QStringLiteral("F") : QStringLiteral("M"));
            ds.SetAsFloat(stage, stages(random));
            ds.DirectPost();
            sqlite->Insert({.sample = i / kSurveySampleRecords,
                            .species = ds.GetEditText(species).toLatin1(),
                            .gear = ds.GetEditText(gear).toLatin1(),
                            .mesh = static_cast<int>(ds.GetAsFloat(mesh)),
                            .number = static_cast<int>(ds.GetAsFloat(number)),
                            .length = ds.GetAsFloat(length),
                            .weight = ds.GetAsFloat(weight),
                            .date = dayZero.addDays(static_cast<qint64>(ds.GetAsFloat(date))).toString(Qt::ISODate).toLatin1(),
                            .sex = ds.GetEditText(sex).toLatin1(),
                            .stage = static_cast<int>(ds.GetAsFloat(stage))});
        }
        ds.SetDirectMode(false);
        sqlite->Commit();
        WriteProjectFile(ProjectDocument(*project, 0, QString()), ProjectPath());
        // Each run opens the files as Morvex2 opens a project.
        project->Free();
        project = nullptr;
        data = nullptr;
    }

    QString ProjectPath() const { return dir.filePath(QStringLiteral("Bench.mx2")); }
    QString SqlitePath() const { return dir.filePath(QStringLiteral("survey.sqlite")); }
};

// The survey's project as Morvex2 shows it after File > Open: its window
// (offscreen) is the project's status display and walk display, the
// presets are made as the Insert menu makes them and run as F5 runs them.
class OpenedSurvey
{
public:
    explicit OpenedSurvey(const QString& path)
    {
        const std::optional<XmlDocument> document = ReadProjectFile(path);
        const XmlElement* element = document ? document->root()->firstChild(QStringLiteral("Project")) : nullptr;
        if (!element)
            throw std::runtime_error("the survey's project file cannot be read");
        m_project = MxProject::Make(&m_owner, element, path);
        m_form = std::make_unique<TMorvexForm>();
        m_form->show();
        QCoreApplication::processEvents();
        m_project->setParent(m_form.get());
    }
    ~OpenedSurvey()
    {
        m_project->setParent(&m_owner);
        m_form.reset();
        m_project->Free();
    }
    OpenedSurvey(const OpenedSurvey&) = delete;
    OpenedSurvey& operator=(const OpenedSurvey&) = delete;

    MxCatchAnalysis& Insert(int kind)
    {
        auto* manager = dynamic_cast<MxAnalysisManager*>(m_project->GetAnalysisManager());
        if (!manager)
            throw std::runtime_error("the project has no analysis collection");
        MxCatchAnalysis* analysis = manager->CreateAnalysisOfKind(kind, nullptr);
        if (!analysis)
            throw std::runtime_error("the Insert menu makes no " + AnalysisKindName(kind).toStdString());
        return *analysis;
    }

    static void Run(MxCatchAnalysis& analysis)
    {
        SetWalkUiFactory([](IStatusDisplay* status) { return std::make_unique<TStatusBarWalkUi>(status); });
        analysis.RunAnalysis();
        SetWalkUiFactory({});
        // F5 returns to the event loop: what the window's walk display left
        // for deletion goes then.
        ReturnToEventLoop();
    }

private:
    QObject m_owner;
    MxProject* m_project = nullptr;
    std::unique_ptr<TMorvexForm> m_form;
};

// The presets' cells against SQLite's rows.
struct CellCheck
{
    // Empty when the preset's cells, on its first run, are SQLite's rows;
    // else what differs.
    static std::string Disagreement(int kind, OpenedSurvey& survey, SqliteSurvey& sqlite)
    {
        Statements statements;
        sqlite.Run(kind, &statements);
        MxCatchAnalysis& a = survey.Insert(kind);
        OpenedSurvey::Run(a);
        switch (kind) {
        case kIri: return IriCells(a, statements);
        case kCpueBySpecies: return CpueBySpeciesCells(a, statements);
        case kCpueByTime: return CpueByTimeCells(a, statements);
        case kMaturityByLength: return MaturityByLengthCells(a, statements);
        case kMaturityByTime: return MaturityByTimeCells(a, statements);
        case kStagesBySex: return StagesBySexCells(a, statements);
        default: break;
        }
        std::string differs = NumberCells(a, kind == kCpueBySample, statements.front());
        if (!differs.empty() || kind == kCpueBySample)
            return differs;
        return LengthByGroupTotals(a, statements);
    }

    using Rows = std::vector<std::vector<std::string>>;
    using Statements = std::vector<Rows>;
    using Cells = std::map<std::pair<std::string, std::string>, std::vector<double>>;

    // The pages' cells, class (or sample, or another row key) by column,
    // against the rows of (class, column, value).  A sample's key is its text, which SQLite has
    // not: the samples' cells are held to SQLite's species by species, as
    // their sorted values.
    static std::string NumberCells(MxCatchAnalysis& a, bool bySample, const Rows& rows, bool byClass = true)
    {
        const MxGroupTable& table = *a.GetGroupTable();
        const MxVarId key = a.Axis(2)->Variable(0)->GetVarId();
        Cells expected, got;
        for (const auto& row : rows)
            expected[{bySample ? std::string() : row[0], row[1]}].push_back(std::stod(row[2]));
        for (int r = 0; r < table.NumberOfGroups(0); ++r) {
            for (int c = 0; c < table.NumberOfGroups(1); ++c) {
                const double value = table.CellValue(2, c, r, -1, key);
                if (!(value > 0))
                    continue;
                const std::string row = bySample  ? std::string()
                                        : byClass ? ClassOf(table, r)
                                                  : table.Axis(0).Key(r).toStdString();
                got[{row, table.Axis(1).Key(c).toStdString()}].push_back(value);
            }
        }
        return CompareCells("the cells", expected, got, 1e-9);
    }

    // The standard deviation of a ratio estimate sum x / sum y over N
    // observations (records or samples), as the summary table gives it:
    // sqrt(sum (x - r y)^2 / (N - 1)) / mean y.
    static double RatioSd(double x, double y, double xx, double xy, double yy, double n)
    {
        const double r = x / y;
        return std::sqrt((xx - 2 * r * xy + r * r * yy) / (n - 1)) / (y / n);
    }

    // The cells of the variable on Axis (one per group of the other axis) on
    // a page (-1 their total) under Name, each group named by its key; in
    // the Data file's units, as SQLite has them.
    struct Read
    {
        int kind;
        int statistic;
        std::string name;
    };
    static void ReadTotals(MxCatchAnalysis& a, int axis, const std::vector<Read>& reads, Cells& got, int page = -1,
                           const std::string& suffix = std::string())
    {
        for (const Read& read : reads)
            ReadTotals(a, axis, read.kind, read.statistic, read.name + suffix, got, page);
    }
    static void ReadTotals(MxCatchAnalysis& a, int axis, int kind, int statistic, const std::string& name, Cells& got,
                           int page = -1)
    {
        const MxVarId* v = FindVariable(a, axis, kind, statistic);
        if (!v) {
            got[{"missing variable", name}] = {};
            return;
        }
        const MxGroupTable& table = *a.GetGroupTable();
        const int along = axis == 0 ? 1 : 0;
        for (int g = 0; g < table.NumberOfGroups(along); ++g) {
            const double value =
                axis == 0 ? table.CellValue(0, g, -1, page, *v) : table.CellValue(1, -1, g, page, *v);
            got[{name, table.Axis(along).Key(g).toStdString()}] = {value};
        }
    }

    // A species' fish and weight and their shares of the catch, as the two
    // species presets show them.
    static void ExpectCatch(const std::string& species, double n, double w, double fish, double weight,
                            Cells& expected)
    {
        expected[{"No", species}] = {n};
        expected[{"% N", species}] = {100 * n / fish};
        expected[{"W", species}] = {w};
        expected[{"% W", species}] = {100 * w / weight};
    }
    inline static const std::vector<Read> kCatchReads = {{vkIndividuals, msSum, "No"},
                                                          {vkIndividuals, msPercent, "% N"},
                                                          {vkWeight, msSum, "W"},
                                                          {vkWeight, msPercent, "% W"}};

    // Catch composition: each species' fish, weight, samples it was caught
    // in, their shares, the index of relative importance (%N + %W) %F and
    // its share, and the Shannon term -p ln p of its share of the fish.
    static std::string IriCells(MxCatchAnalysis& a, const Statements& statements)
    {
        const double samples = std::stod(statements[1].front()[0]);
        double fish = 0, weight = 0, importance = 0;
        for (const auto& row : statements[0]) {
            fish += std::stod(row[1]);
            weight += std::stod(row[2]);
        }
        Cells expected, got;
        for (const auto& row : statements[0]) {
            const double n = std::stod(row[1]), w = std::stod(row[2]), f = std::stod(row[3]);
            const double p = n / fish;
            ExpectCatch(row[0], n, w, fish, weight, expected);
            expected[{"FREQ", row[0]}] = {f};
            expected[{"% F", row[0]}] = {100 * f / samples};
            expected[{"IRI", row[0]}] = {(100 * p + 100 * w / weight) * 100 * f / samples};
            expected[{"H`", row[0]}] = {-p * std::log(p)};
            importance += expected[{"IRI", row[0]}].front();
        }
        for (const auto& row : statements[0])
            expected[{"% IRI", row[0]}] = {100 * expected[{"IRI", row[0]}].front() / importance};
        ReadTotals(a, 1, kCatchReads, got);
        ReadTotals(a, 1,
                   {{vkFrequency, msSum, "FREQ"},
                    {vkFrequency, msPercent, "% F"},
                    {vkRelativeImportance, msSum, "IRI"},
                    {vkRelativeImportance, msPercent, "% IRI"},
                    {vkShannon, msSum, "H`"}},
                   got);
        return CompareCells("the species", expected, got, 1e-9);
    }

    // Catch rates by species: each species' fish and weight, their shares,
    // and the mean catch of a sample (every sample's effort is 1), fish and
    // weight, with its standard deviation over all samples, those without
    // the species at 0; and the same of the whole catch.
    static std::string CpueBySpeciesCells(MxCatchAnalysis& a, const Statements& statements)
    {
        // The whole catch's row as a species' is, in the total row.
        Rows rows = statements[0];
        rows.push_back({"total"});
        rows.back().insert(rows.back().end(), statements[1].front().begin(), statements[1].front().end());
        const std::vector<std::string>& all = rows.back();
        const double samples = std::stod(all[1]), fish = std::stod(all[2]), weight = std::stod(all[4]);
        Cells expected, got;
        for (const auto& row : rows) {
            const double n = std::stod(row[2]), nn = std::stod(row[3]), w = std::stod(row[4]), ww = std::stod(row[5]);
            ExpectCatch(row[0], n, w, fish, weight, expected);
            expected[{"CPUE-N", row[0]}] = {n / samples};
            expected[{"SD N", row[0]}] = {RatioSd(n, samples, nn, n, samples, samples)};
            expected[{"CPUE-W", row[0]}] = {w / samples};
            expected[{"SD W", row[0]}] = {RatioSd(w, samples, ww, w, samples, samples)};
        }
        std::vector<Read> reads = kCatchReads;
        reads.insert(reads.end(), {{vkIndividuals, msMean, "CPUE-N"},
                                   {vkIndividuals, msStdDev, "SD N"},
                                   {vkWeight, msMean, "CPUE-W"},
                                   {vkWeight, msStdDev, "SD W"}});
        ReadTotals(a, 1, reads, got);
        for (const Read& read : reads) {
            if (const MxVarId* v = FindVariable(a, 1, read.kind, read.statistic))
                got[{read.name, "total"}] = {a.GetGroupTable()->CellValue(1, -1, -1, -1, *v)};
        }
        return CompareCells("the species", expected, got, 1e-7);
    }

    // Catch rates by time: in each two months and gear and mesh the mean
    // catch of a sample and the samples (the effort); in each two months
    // the fish, the standard deviation of a sample's catch, the mean weight
    // of a fish and its coefficient of variation; in each gear and mesh the
    // fish, their share, the standard deviation of a sample's catch, the
    // mean length and weight of a fish and their standard deviations.
    static std::string CpueByTimeCells(MxCatchAnalysis& a, const Statements& statements)
    {
        const MxGroupTable& table = *a.GetGroupTable();
        const MxVarId* rate = FindVariable(a, 2, vkIndividuals, msMean);
        const MxVarId* effort = FindVariable(a, 2, vkAbsoluteEffort, msSum);
        if (!rate || !effort)
            return "the preset has not its cell variables";
        Cells expected, got;
        for (const auto& row : statements[0]) {
            const double n = std::stod(row[2]), samples = std::stod(row[3]);
            expected[{"rate " + row[0], row[1]}] = {n / samples};
            expected[{"effort " + row[0], row[1]}] = {samples};
        }
        for (int r = 0; r < table.NumberOfGroups(0); ++r) {
            for (int c = 0; c < table.NumberOfGroups(1); ++c) {
                if (!(table.CellValue(2, c, r, -1, *effort) > 0))
                    continue;
                const std::string row = table.Axis(0).Key(r).toStdString(), column = table.Axis(1).Key(c).toStdString();
                got[{"rate " + row, column}] = {table.CellValue(2, c, r, -1, *rate)};
                got[{"effort " + row, column}] = {table.CellValue(2, c, r, -1, *effort)};
            }
        }
        for (const auto& row : statements[1]) {
            const double samples = std::stod(row[1]), n = std::stod(row[2]), nn = std::stod(row[3]);
            expected[{"SD N", row[0]}] = {RatioSd(n, samples, nn, n, samples, samples)};
        }
        for (const auto& row : statements[2]) {
            const WeightSums s(row, 1);
            expected[{"No", row[0]}] = {s.fish};
            expected[{"Mean-W", row[0]}] = {s.Mean()};
            expected[{"CV", row[0]}] = {100 * s.Sd() / s.Mean()};
        }
        ReadTotals(a, 1,
                   {{vkIndividuals, msSum, "No"},
                    {vkIndividuals, msStdDev, "SD N"},
                    {vkWeight, msMean, "Mean-W"},
                    {vkWeight, msVariationCoef, "CV"}},
                   got);
        for (const auto& row : statements[3]) {
            const double samples = std::stod(row[1]), n = std::stod(row[2]), nn = std::stod(row[3]);
            expected[{"column SD N", row[0]}] = {RatioSd(n, samples, nn, n, samples, samples)};
        }
        double fish = 0;
        for (const auto& row : statements[4])
            fish += std::stod(row[1]);
        for (const auto& row : statements[4]) {
            const WeightSums s(row, 1);
            const double ln = std::stod(row[7]), lln = std::stod(row[8]);
            expected[{"column No", row[0]}] = {s.fish};
            expected[{"column %", row[0]}] = {100 * s.fish / fish};
            expected[{"column Mean-L", row[0]}] = {ln / s.fish};
            expected[{"column SD L", row[0]}] = {RatioSd(ln, s.fish, lln, ln, s.fish, s.fish)};
            expected[{"column Mean-W", row[0]}] = {s.Mean()};
            expected[{"column SD W", row[0]}] = {s.Sd()};
        }
        ReadTotals(a, 0,
                   {{vkIndividuals, msSum, "column No"},
                    {vkIndividuals, msPercent, "column %"},
                    {vkIndividuals, msStdDev, "column SD N"},
                    {vkLength, msMean, "column Mean-L"},
                    {vkLength, msStdDev, "column SD L"},
                    {vkWeight, msMean, "column Mean-W"},
                    {vkWeight, msStdDev, "column SD W"}},
                   got);
        // A standard deviation loses digits to the difference of squares.
        return CompareCells("the periods and meshes", expected, got, 1e-7);
    }

    // The project's stages 3 and 4 are mature.
    static bool IsMature(const std::string& stage) { return std::stoi(stage) >= 3; }

    // The rows summed over what they differ in after their first Keys
    // columns: one row per key, its columns from From on the sums of the
    // rows'.
    static Rows SumRows(const Rows& rows, size_t keys, size_t from)
    {
        std::map<std::vector<std::string>, std::vector<double>> sums;
        for (const auto& row : rows) {
            std::vector<double>& sum = sums[{row.begin(), row.begin() + static_cast<std::ptrdiff_t>(keys)}];
            sum.resize(row.size() - from);
            for (size_t c = from; c < row.size(); ++c)
                sum[c - from] += std::stod(row[c]);
        }
        Rows summed;
        for (const auto& [key, sum] : sums) {
            std::vector<std::string>& row = summed.emplace_back(key);
            for (const double value : sum) {
                char text[32];
                std::snprintf(text, sizeof text, "%.17g", value);
                row.emplace_back(text);
            }
        }
        return summed;
    }

    // Maturity by length: the fish of each class, stage and sex, and the
    // share mature of the staged fish of each class and sex.
    static std::string MaturityByLengthCells(MxCatchAnalysis& a, const Statements& statements)
    {
        const MxGroupTable& table = *a.GetGroupTable();
        const MxVarId number = a.Axis(2)->Variable(0)->GetVarId();
        const MxVarId* mature = FindVariable(a, 1, vkMaturity, msSum);
        if (!mature)
            return "the preset has not its maturity variable";
        Cells expected, got;
        std::map<std::pair<std::string, std::string>, std::pair<double, double>> matureOfStaged;
        for (const auto& row : statements[0]) {
            const double fish = std::stod(row[3]);
            expected[{row[0] + " " + row[2], row[1]}] = {fish};
            auto& [mature, staged] = matureOfStaged[{"%MAT " + row[2], row[0]}];
            mature += IsMature(row[1]) ? fish : 0;
            staged += fish;
        }
        for (const auto& [address, counts] : matureOfStaged)
            expected[address] = {100 * counts.first / counts.second};
        for (int p = 0; p < table.NumberOfGroups(2); ++p) {
            const std::string page = table.Axis(2).Key(p).toStdString();
            for (int r = 0; r < table.NumberOfGroups(0); ++r) {
                bool fish = false;
                for (int c = 0; c < table.NumberOfGroups(1); ++c) {
                    const double value = table.CellValue(2, c, r, p, number);
                    if (!(value > 0))
                        continue;
                    got[{ClassOf(table, r) + " " + page, table.Axis(1).Key(c).toStdString()}] = {value};
                    fish = true;
                }
                if (fish)
                    got[{"%MAT " + page, ClassOf(table, r)}] = {table.CellValue(1, -1, r, p, *mature)};
            }
        }
        return CompareCells("the classes", expected, got, 1e-9);
    }

    // A group's sums of length and condition factor (SqliteSurvey's length
    // sums, from the row's column From on, with its fish): their means by
    // individuals and standard deviations.
    static void ExpectLengths(const std::vector<std::string>& row, size_t from, double fish, const std::string& name,
                              const std::string& group, Cells& expected)
    {
        const double ln = std::stod(row[from]), lln = std::stod(row[from + 1]);
        const double cn = std::stod(row[from + 2]), ccn = std::stod(row[from + 3]);
        expected[{"L-mean" + name, group}] = {ln / fish};
        expected[{"L-SD" + name, group}] = {RatioSd(ln, fish, lln, ln, fish, fish)};
        expected[{"K-mean" + name, group}] = {cn / fish};
        expected[{"K-SD" + name, group}] = {RatioSd(cn, fish, ccn, cn, fish, fish)};
    }
    static void ReadLengths(MxCatchAnalysis& a, const std::string& name, Cells& got, int page = -1)
    {
        ReadTotals(a, 1,
                   {{vkLength, msMean, "L-mean"},
                    {vkLength, msStdDev, "L-SD"},
                    {vkConditionFactor, msMean, "K-mean"},
                    {vkConditionFactor, msStdDev, "K-SD"}},
                   got, page, name);
    }

    // Maturity by time: the fish of each month and stage; in each month
    // the share staged (every fish is), the share mature of the staged,
    // and the mean length and condition factor with their deviations.
    static std::string MaturityByTimeCells(MxCatchAnalysis& a, const Statements& statements)
    {
        std::string differs = NumberCells(a, false, statements[0], false);
        if (!differs.empty())
            return differs;
        Cells expected, got;
        std::map<std::string, double> mature;
        for (const auto& row : statements[0])
            mature[row[0]] += IsMature(row[1]) ? std::stod(row[2]) : 0;
        for (const auto& row : SumRows(statements[0], 1, 2)) {
            const double fish = std::stod(row[1]);
            expected[{"INV", row[0]}] = {100};
            expected[{"%MAT", row[0]}] = {100 * mature[row[0]] / fish};
            ExpectLengths(row, 2, fish, "", row[0], expected);
        }
        ReadTotals(a, 1,
                   {{vkInvestigation, msSum, "INV"},
                    {vkMaturity, msSum, "%MAT"}},
                   got);
        ReadLengths(a, "", got);
        return CompareCells("the months", expected, got, 1e-7);
    }

    // Stages by sex: in each stage, for each sex and both, the share of
    // the fish, the mean length, condition factor and weight by
    // individuals with their deviations.
    static std::string StagesBySexCells(MxCatchAnalysis& a, const Statements& statements)
    {
        const MxGroupTable& table = *a.GetGroupTable();
        Cells expected, got;
        std::map<std::string, double> pageFish;
        for (const auto& row : statements[0])
            pageFish[row[1]] += std::stod(row[6]);
        const Rows bothSexes = SumRows(statements[0], 1, 2);
        for (const auto& row : bothSexes)
            pageFish["total"] += std::stod(row[5]);
        const auto expect = [&](const std::vector<std::string>& row, size_t lengths, const std::string& page) {
            const WeightSums s(row, lengths + 4);
            expected[{"% NO " + page, row[0]}] = {100 * s.fish / pageFish[page]};
            ExpectLengths(row, lengths, s.fish, " " + page, row[0], expected);
            expected[{"W-mean " + page, row[0]}] = {s.Mean()};
            expected[{"W-SD " + page, row[0]}] = {s.Sd()};
        };
        for (const auto& row : statements[0])
            expect(row, 2, row[1]);
        for (const auto& row : bothSexes)
            expect(row, 1, "total");
        for (int p = -1; p < table.NumberOfGroups(2); ++p) {
            const std::string page = p < 0 ? std::string("total") : table.Axis(2).Key(p).toStdString();
            ReadLengths(a, " " + page, got, p);
            ReadTotals(a, 1, {{vkIndividuals, msPercent, "% NO "}, {vkWeight, msMean, "W-mean "}, {vkWeight, msStdDev, "W-SD "}},
                       got, p, page);
        }
        return CompareCells("the stages", expected, got, 1e-7);
    }

    // A group's fish, weights, records and sums of squares and products
    // (SqliteSurvey's weight sums, from the row's column From on): the mean
    // weight of a fish and the standard deviation of that mean over the
    // records, weight x against fish y.
    struct WeightSums
    {
        WeightSums(const std::vector<std::string>& row, size_t from)
            : fish(std::stod(row[from])), weight(std::stod(row[from + 1])), records(std::stod(row[from + 2])),
              ww(std::stod(row[from + 3])), wn(std::stod(row[from + 4])), nn(std::stod(row[from + 5]))
        {
        }
        double Mean() const { return weight / fish; }
        double Sd() const { return RatioSd(weight, fish, ww, wn, nn, records); }
        double fish, weight, records, ww, wn, nn;
    };

    // The length presets' other cells: each column's fish (the totals of
    // Number), mean weight and its standard deviation by individuals, and
    // each class's fish and mean weight, against SQLite's sums.
    static std::string LengthByGroupTotals(MxCatchAnalysis& a, const Statements& statements)
    {
        const MxGroupTable& table = *a.GetGroupTable();
        const MxVarId number = a.Axis(2)->Variable(0)->GetVarId();
        const MxVarId* classMean = FindVariable(a, 1, vkWeight, msMean);
        if (!classMean)
            return "the preset has not its weight variables";
        Cells expected, got;
        for (const auto& row : statements[1]) {
            const WeightSums s(row, 1);
            expected[{"fish", row[0]}] = {s.fish};
            expected[{"mean weight", row[0]}] = {s.Mean()};
            expected[{"weight sd", row[0]}] = {s.Sd()};
        }
        for (const auto& row : statements[2]) {
            const double n = std::stod(row[1]), w = std::stod(row[2]);
            expected[{"class fish", row[0]}] = {n};
            expected[{"class mean weight", row[0]}] = {w / n};
        }
        for (int c = 0; c < table.NumberOfGroups(1); ++c)
            got[{"fish", table.Axis(1).Key(c).toStdString()}] = {table.CellValue(2, c, -1, -1, number)};
        ReadTotals(a, 0,
                   {{vkWeight, msMean, "mean weight"},
                    {vkWeight, msStdDev, "weight sd"}},
                   got);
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
    // order at one address), each within Tolerance of its size (a value
    // neither can give, as the spread of one sample, on both sides).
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
                if (!(std::fabs(mine[i] - values[i]) <= tolerance * std::fabs(values[i])) &&
                    !(std::isnan(mine[i]) && std::isnan(values[i])))
                    return "the preset and SQLite differ: " + at + " (" + std::to_string(mine[i]) + " against " +
                           std::to_string(values[i]) + ")";
            }
        }
        return {};
    }

};

// The side of a run in a fresh process: the preset in Morvex2's window, or
// its GROUP BYs in SQLite.
enum class Side { Morvex, Sqlite };

const char* SideName(Side side) { return side == Side::Morvex ? "morvex" : "sqlite"; }

struct Options
{
    std::vector<int> kinds;  // the presets to run
    int rounds = 5;
    // The survey's files kept after the run, to run a child by hand (under
    // a profiler).
    bool keepFiles = false;
    // A child's: the preset, the side and the folder of the survey files.
    int child = -1;
    Side side = Side::Morvex;
    QString files;
    // The processors kept busy with memory-bound work while the rounds run.
    int load = 0;
};

// The times of one run in a fresh process: the first run and the one
// after it, in seconds, the page faults each took, and the process's peak
// memory.
struct ChildTimes
{
    double first = 0;
    double repeated = 0;
    double firstFaults = 0;
    double repeatedFaults = 0;
    double peakKB = 0;
};

// The page faults the process took so far, minor and major.
double PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt) + static_cast<double>(usage.ru_majflt);
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The application of a run that shows Morvex2's window (offscreen unless
// a platform is chosen), its boxes answered by nobody.
class WindowedRun
{
public:
    WindowedRun(int& argc, char** argv) : m_app(argc, argv) { MessageService::install(&m_silent); }
    ~WindowedRun() { MessageService::install(nullptr); }
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

private:
    QApplication m_app;
    SilentMessageService m_silent;
};

// The child: runs the preset's side twice, the first time as the user's
// first F5 after opening the project (or the first GROUP BYs after opening
// the database), and prints both times.
int RunChildSide(const Options& options, int& argc, char** argv)
{
    const QDir dir(options.files);
    using Clock = std::chrono::steady_clock;
    Clock::time_point start, first, repeated;
    double faultsAtStart = 0, faultsAfterFirst = 0, faultsAfterRepeated = 0;
    if (options.side == Side::Sqlite) {
        std::unique_ptr<SqliteSurvey> sqlite = SqliteSurvey::Open(dir.filePath(QStringLiteral("survey.sqlite")));
        faultsAtStart = PageFaults();
        start = Clock::now();
        sqlite->Run(options.child);
        first = Clock::now();
        faultsAfterFirst = PageFaults();
        sqlite->Run(options.child);
        repeated = Clock::now();
        faultsAfterRepeated = PageFaults();
    } else {
        const WindowedRun windowed(argc, argv);
        OpenedSurvey survey(dir.filePath(QStringLiteral("Bench.mx2")));
        MxCatchAnalysis& analysis = survey.Insert(options.child);
        faultsAtStart = PageFaults();
        start = Clock::now();
        OpenedSurvey::Run(analysis);
        first = Clock::now();
        faultsAfterFirst = PageFaults();
        OpenedSurvey::Run(analysis);
        repeated = Clock::now();
        faultsAfterRepeated = PageFaults();
    }
    std::printf("first=%.9f repeated=%.9f faults=%.0f,%.0f peak=%.0f\n", Seconds(start, first), Seconds(first, repeated),
                faultsAfterFirst - faultsAtStart, faultsAfterRepeated - faultsAfterFirst, StatusKB("VmHWM"));
    return 0;
}

// Runs the side of the preset in a child process of this program and reads
// its times and peak memory.  Raises when the child fails.
ChildTimes RunChild(int kind, Side side, const QString& files)
{
    const std::vector<std::string> arguments = {"preset_run", "--child=" + std::to_string(kind),
                                                std::string("--side=") + SideName(side),
                                                "--files=" + files.toStdString()};
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("no pipe for a child");
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string printed;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        printed.append(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    close(out[0]);
    int status = 0;
    const std::string what = AnalysisKindName(kind).toStdString() + " (" + SideName(side) + ")";
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the run of " + what + " in a fresh process failed");
    ChildTimes times;
    const size_t at = printed.rfind("first=");
    if (at == std::string::npos ||
        std::sscanf(printed.c_str() + at, "first=%lf repeated=%lf faults=%lf,%lf peak=%lf", &times.first,
                    &times.repeated, &times.firstFaults, &times.repeatedFaults, &times.peakKB) != 5)
        throw std::runtime_error("the run of " + what + " printed no times");
    return times;
}

// Other work on the machine while the rounds run (--load=N): N processes,
// each pinned to a processor outside this program's own set, read and write
// memory of their own far beyond the caches, a line at a time, until the
// rounds end.  The children that are timed then share the memory bus and
// the last cache with them, as on a machine that other programs keep busy.
class MemoryLoad
{
public:
    explicit MemoryLoad(int processes)
    {
        if (processes <= 0)
            return;
        cpu_set_t own;
        CPU_ZERO(&own);
        if (sched_getaffinity(0, sizeof own, &own) != 0)
            throw std::runtime_error("the program's processors cannot be read");
        std::vector<int> others;
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        for (int cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &own))
                others.push_back(cpu);
        }
        if (static_cast<int>(others.size()) < processes)
            throw std::runtime_error("--load=" + std::to_string(processes) + " needs as many processors outside the " +
                                     std::to_string(CPU_COUNT(&own)) + " the program runs on (run it under taskset); " +
                                     std::to_string(others.size()) + " are left");
        for (int i = 0; i < processes; ++i) {
            std::fflush(stdout);
            const pid_t pid = fork();
            if (pid < 0) {
                stop();
                throw std::runtime_error("no process for the load");
            }
            if (pid == 0)
                work(others[static_cast<size_t>(i)]);
            m_workers.push_back(pid);
        }
        std::printf("Load: %d processes streaming through %zu MB each on processors", processes, kBytes >> 20);
        for (int i = 0; i < processes; ++i)
            std::printf(" %d", others[static_cast<size_t>(i)]);
        std::printf("\n");
    }
    ~MemoryLoad() { stop(); }
    MemoryLoad(const MemoryLoad&) = delete;
    MemoryLoad& operator=(const MemoryLoad&) = delete;

private:
    static constexpr size_t kBytes = size_t(256) << 20;

    [[noreturn]] static void work(int cpu)
    {
        // Ends with the program, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        std::vector<std::uint64_t> memory(kBytes / sizeof(std::uint64_t), 1);
        constexpr size_t kLine = 64 / sizeof(std::uint64_t);
        for (std::uint64_t pass = 0;; ++pass) {
            for (size_t i = 0; i < memory.size(); i += kLine)
                memory[i] += pass;
            benchmark::DoNotOptimize(memory.data());
        }
    }
    void stop()
    {
        for (const pid_t pid : m_workers)
            kill(pid, SIGTERM);
        for (const pid_t pid : m_workers) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
        m_workers.clear();
    }

    std::vector<pid_t> m_workers;
};

// The median and range of a side's rounds.
struct Spread
{
    explicit Spread(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        median = n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        low = n == 0 ? 0 : values.front();
        high = n == 0 ? 0 : values.back();
    }
    double median = 0, low = 0, high = 0;
};

struct PresetRounds
{
    std::vector<ChildTimes> morvex, sqlite;

    template <typename Field>
    std::vector<double> Of(const std::vector<ChildTimes>& side, Field field, double scale = 1) const
    {
        std::vector<double> values;
        for (const ChildTimes& t : side)
            values.push_back(t.*field * scale);
        return values;
    }
    // Each round's preset over that round's SQLite.
    template <typename Field>
    std::vector<double> Ratios(Field field) const
    {
        std::vector<double> values;
        for (size_t r = 0; r < morvex.size() && r < sqlite.size(); ++r)
            values.push_back(morvex[r].*field / sqlite[r].*field);
        return values;
    }
};

void PrintSpread(const char* what, const Spread& s, const char* unit)
{
    std::printf("%s %.1f %s [%.1f, %.1f]", what, s.median, unit, s.low, s.high);
}

// A side's run: its time and, beside it, the page faults it took.
void PrintRun(const char* what, const Spread& time, const Spread& faults)
{
    PrintSpread(what, time, "ms");
    std::printf(", %.0f page faults [%.0f, %.0f]", faults.median, faults.low, faults.high);
}

// The ratios of each round, and how many rounds took at most SQLite's time.
void PrintRatio(const std::vector<double>& ratios)
{
    const Spread ratio(ratios);
    const auto within = std::count_if(ratios.begin(), ratios.end(), [](double r) { return r <= kMaxRunPerSqlite; });
    std::printf(", ratio %.2f [%.2f, %.2f], %lld of %zu rounds within\n", ratio.median, ratio.low, ratio.high,
                static_cast<long long>(within), ratios.size());
}

// Prints the preset's rounds; answers whether it met its yardstick.
bool Report(int kind, const PresetRounds& rounds, bool measured)
{
    const std::string label = AnalysisKindName(kind).toStdString();
    const Spread first(rounds.Of(rounds.morvex, &ChildTimes::first, 1000));
    const Spread repeated(rounds.Of(rounds.morvex, &ChildTimes::repeated, 1000));
    const Spread peak(rounds.Of(rounds.morvex, &ChildTimes::peakKB, 1.0 / 1024));
    std::printf("%s, %lld records, %zu rounds (median [range]):\n", label.c_str(), static_cast<long long>(g_records),
                rounds.morvex.size());
    const Spread firstFaults(rounds.Of(rounds.morvex, &ChildTimes::firstFaults));
    const Spread repeatedFaults(rounds.Of(rounds.morvex, &ChildTimes::repeatedFaults));
    if (!measured) {
        PrintRun("  first run", first, firstFaults);
        PrintRun(", repeated run", repeated, repeatedFaults);
        PrintSpread(", peak memory", peak, "MB");
        std::printf(" (no yardstick)\n");
        return true;
    }
    const Spread firstRatio(rounds.Ratios(&ChildTimes::first));
    const Spread repeatedRatio(rounds.Ratios(&ChildTimes::repeated));
    PrintRun("  first run   ", first, firstFaults);
    PrintRun(", SQLite", Spread(rounds.Of(rounds.sqlite, &ChildTimes::first, 1000)),
             Spread(rounds.Of(rounds.sqlite, &ChildTimes::firstFaults)));
    PrintRatio(rounds.Ratios(&ChildTimes::first));
    PrintRun("  repeated run", repeated, repeatedFaults);
    PrintRun(", SQLite", Spread(rounds.Of(rounds.sqlite, &ChildTimes::repeated, 1000)),
             Spread(rounds.Of(rounds.sqlite, &ChildTimes::repeatedFaults)));
    PrintRatio(rounds.Ratios(&ChildTimes::repeated));
    PrintSpread("  peak memory ", peak, "MB");
    PrintSpread(", SQLite", Spread(rounds.Of(rounds.sqlite, &ChildTimes::peakKB, 1.0 / 1024)), "MB");
    std::printf("\n");
    bool met = true;
    for (const auto& [run, ratio] : {std::pair<const char*, double>{"first", firstRatio.median},
                                     {"repeated", repeatedRatio.median}}) {
        if (!(ratio <= kMaxRunPerSqlite)) {
            std::printf("MISSED: %s's %s run takes %.2f times SQLite's GROUP BYs (at most %.1f)\n", label.c_str(),
                        run, ratio, kMaxRunPerSqlite);
            met = false;
        }
    }
    return met;
}

bool IsMeasured(int kind) { return std::find(kMeasured.begin(), kMeasured.end(), kind) != kMeasured.end(); }

// Makes the survey files, checks the presets' cells, then times each
// preset and its GROUP BYs in fresh processes, the two sides' order
// alternating by round.
int RunParent(const Options& options, int& argc, char** argv)
{
    const WindowedRun windowed(argc, argv);
    int rc = 0;
    try {
        SurveyFiles files(g_records);
        if (options.keepFiles) {
            files.dir.setAutoRemove(false);
            std::printf("The survey's files stay in %s\n", qPrintable(files.dir.path()));
        }
        std::vector<int> timed;
        {
            // The cells are checked before anything is timed.
            OpenedSurvey survey(files.ProjectPath());
            std::unique_ptr<SqliteSurvey> sqlite = SqliteSurvey::Open(files.SqlitePath());
            for (const int kind : options.kinds) {
                const std::string differs =
                    IsMeasured(kind) ? CellCheck::Disagreement(kind, survey, *sqlite) : std::string();
                if (differs.empty()) {
                    timed.push_back(kind);
                    continue;
                }
                std::printf("FAILED: %s: %s\n", AnalysisKindName(kind).toStdString().c_str(), differs.c_str());
                rc = 1;
            }
        }
        const QString folder = QFileInfo(files.ProjectPath()).absolutePath();
        const MemoryLoad load(options.load);
        std::map<int, PresetRounds> rounds;
        for (int round = 0; round < options.rounds; ++round) {
            for (const int kind : timed) {
                PresetRounds& r = rounds[kind];
                const bool sqliteFirst = round % 2 == 1;
                if (sqliteFirst && IsMeasured(kind))
                    r.sqlite.push_back(RunChild(kind, Side::Sqlite, folder));
                r.morvex.push_back(RunChild(kind, Side::Morvex, folder));
                if (!sqliteFirst && IsMeasured(kind))
                    r.sqlite.push_back(RunChild(kind, Side::Sqlite, folder));
            }
        }
        for (const int kind : timed) {
            if (!Report(kind, rounds[kind], IsMeasured(kind)))
                rc = 1;
        }
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        rc = 1;
    }
    return rc;
}

// The preset a --preset= names: its menu name (any letter case) or its kind.
int FindPreset(const std::string& name, const std::vector<int>& offered)
{
    for (const int kind : offered) {
        if (AnalysisKindName(kind).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0 ||
            std::to_string(kind) == name)
            return kind;
    }
    return -1;
}

// Reads the flags after --records; false, with the reason printed, for one
// it does not know.
bool TakeOptions(int& argc, char** argv, Options& options)
{
    const std::vector<int> offered = OfferedKinds();
    options.kinds = offered;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* flag) -> const char* {
            return arg.rfind(flag, 0) == 0 ? argv[i] + std::strlen(flag) : nullptr;
        };
        if (const char* name = value("--preset=")) {
            const int kind = FindPreset(name, offered);
            if (kind < 0) {
                std::printf("No preset is called \"%s\"; the presets are:\n", name);
                for (const int k : offered)
                    std::printf("  %s\n", AnalysisKindName(k).toStdString().c_str());
                return false;
            }
            options.kinds = {kind};
        } else if (const char* n = value("--rounds=")) {
            options.rounds = std::max(1, std::atoi(n));
        } else if (const char* n = value("--load=")) {
            options.load = std::max(0, std::atoi(n));
        } else if (arg == "--keep-files") {
            options.keepFiles = true;
        } else if (const char* kind = value("--child=")) {
            options.child = std::atoi(kind);
        } else if (const char* side = value("--side=")) {
            options.side = std::strcmp(side, "sqlite") == 0 ? Side::Sqlite : Side::Morvex;
        } else if (const char* files = value("--files=")) {
            options.files = QString::fromLocal8Bit(files);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    TakeSurveyRecordCount(argc, argv, g_records);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InstallAnalysisManager();
    RegisterCatchCompositionKinds();
    RegisterCatchRateKinds();
    RegisterMaturityKinds();
    RegisterLengthByGroupKinds();
    Options options;
    int rc = 2;
    if (TakeOptions(argc, argv, options)) {
        try {
            rc = options.child >= 0 ? RunChildSide(options, argc, argv) : RunParent(options, argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            rc = 1;
        }
    }
    UninstallAnalysisManager();
    return rc;
}
