// Text import against what it must not fall behind.
//
// Append: 1,000,000 TAB lines of the Data table's fields (MORVEX_IMPORT_LINES
// sets another count) appended to an empty Data table by the import; the
// same file through the `sqlite3` program's .import into a table of as many
// columns, run as a child of this benchmark; and a hand loop that reads the
// same bytes, converts each field once by its type and appends the values
// through the data set.
//
// Insert: 10,000 lines, 100 of them failing, inserted after record 1 of a
// 100,000-record Data table, against one copy of that table file.
//
// The other modes against Replace all of the same table: a Data table of
// 100,000 records (MORVEX_IMPORT_TABLE sets another count) whose Number is
// a key, one per record.  Replace all reads as many lines as the table
// holds; Overwrite as many from the first record on; the merges 2,000 lines
// (MORVEX_MERGE_LINES), keys the table holds, keys it does not, keys that
// repeat, out of order, one line in a hundred refused.
//
// Targets, each checked on the medians of the interleaved repetitions; the
// program exits 1 and names the target it missed:
//   - import time / sqlite3 .import time (wall clock) at most 1.0;
//   - the import's peak memory above what the process held when it started
//     at most 32 MB, whatever the size of the file (a window of the file is
//     read at a time, never the file);
//   - import speed / hand loop speed (processor time) at least 0.33;
//   - insert time / one table file copy at most 4 (a fixed number of file
//     rewrites, never one per record);
//   - overwrite time / replace all time (wall clock) at most 2, and each
//     merge's at most 1.5 (one pass over the table, never one per line);
//     each printed with the range of the rounds' ratios;
//   - the peak memory above the start of an overwrite or a merge at most
//     32 MB plus 16 bytes per record of the table (the merge's key index).
// The peak memory of sqlite3 (its whole process) is printed beside the
// import's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/DataBenchFile.h"
#include "bench/PeakMemory.h"
#include "core/base/MessageService.h"
#include "core/store/BinaryDataSet.h"
#include "core/store/KIVBinaryDataSet.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "project/TableImport.h"
#include "project/TextImport.h"
#include "project/TextImportWizardProvider.h"

namespace {

constexpr int kTableRecords = 100000;
constexpr int kInsertLines = 10000;
constexpr int kFailingLines = 100;
constexpr double kMaxImportOverSqlite = 1.0;
constexpr double kMaxPeakGrowthMB = 32.0;
constexpr double kMinImportOverHand = 0.33;
constexpr double kMaxInsertOverCopy = 4.0;
constexpr double kMaxOverwriteOverReplace = 2.0;
constexpr double kMaxMergeOverReplace = 1.5;
constexpr double kMaxIndexBytesPerRecord = 16.0;

// A count from the environment, else the default.
int CountFromEnvironment(const char* name, int otherwise)
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue(name, &ok);
    return ok && count > 0 ? count : otherwise;
}

int AppendLines()
{
    return CountFromEnvironment("MORVEX_IMPORT_LINES", 1000000);
}

int ModesTableRecords()
{
    return CountFromEnvironment("MORVEX_IMPORT_TABLE", 100000);
}

int MergeLines()
{
    return CountFromEnvironment("MORVEX_MERGE_LINES", 2000);
}

// The largest growth of the import's peak memory over the repetitions, and
// sqlite3's largest peak.
double g_importPeakGrowthKB = 0;
double g_sqlitePeakKB = 0;
qint64 g_sourceBytes = 0;

// A new project in a folder of its own; its Data table maps source column
// c to the field of values index c (every field but Rec No).
struct TImportProject
{
    TImportProject()
    {
        project = MxProject::Make(&owner, nullptr, dir.filePath("Bench.mx2"));
        data = project->Database()->DataTable();
        KIVBinaryDataSet& ds = *data->GetDataset();
        fields = ds.FieldCount() - 1;
        MxTextImportWizardProvider& p = data->TextImport();
        p.SetTable(data);
        for (int i = 0; i < p.GetFieldMap().size(); ++i) {
            p.GetFieldMap()[i] = FieldMapEntry{};
            p.GetFieldMap()[i].Included = true;
            p.GetFieldMap()[i].MapCode = i + 1;
        }
        p.SetUseClipboard(false);
        p.SetDelimiter('\t');
        p.SetDecimalSep('.');
        p.SetDateSep('/');
        p.SetDateFormat(0);  // month, day, year
        p.SetFileName(dir.filePath("source.txt"));
    }

    // One TAB line of every field, by its type; Failing gives Weight a text
    // that is no number; a key above 0 goes to Number.
    QByteArray Line(int r, bool failing, int key = 0) const
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        const int weight = data->FindColumnByCaption("Weight")->GetField();
        const int number = data->FindColumnByCaption("Number")->GetField();
        QByteArray line;
        for (int f = 2; f <= ds.FieldCount(); ++f) {
            if (f > 2)
                line += '\t';
            const TFieldDef& def = ds.FieldDef(f);
            if (failing && f == weight)
                line += "x";
            else if (key > 0 && f == number)
                line += QByteArray::number(key);
            else if (def.DataType == ftDate)
                line += "3/28/2008";
            else if (def.DataType == ftFloat)
                line += QByteArray::number(10 + r % 400) + ".5";
            else if (def.DataType == ftString)
                line += def.Size >= 5 ? "PERCH" : "F";
            else if (def.DataType == ftBoolean)
                line += "True";
            else
                line += QByteArray::number(1 + r % 90);
        }
        return line + '\n';
    }

    // The source file of Lines lines, written a block at a time; Key gives
    // line r its key (none when it answers 0).
    void WriteSource(int lines, int failingEvery, const std::function<int(int)>& key = {}) const
    {
        WriteSourceTo(data->TextImport().GetFileName(), lines, failingEvery, key);
    }
    void WriteSourceTo(const QString& path, int lines, int failingEvery, const std::function<int(int)>& key = {}) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        QByteArray block;
        for (int r = 0; r < lines; ++r) {
            block += Line(r, failingEvery > 0 && r % failingEvery == failingEvery - 1, key ? key(r) : 0);
            if (block.size() > (1 << 20) || r == lines - 1) {
                if (file.write(block) != block.size())
                    qFatal("cannot write %s", qPrintable(file.fileName()));
                block.clear();
            }
        }
    }

    void Import(int mode, int atRecord, const QString& source = QString())
    {
        if (!source.isEmpty())
            data->TextImport().SetFileName(source);
        TTableImport& t = data->TextImport().GetTableImport();
        t.Mode = mode;
        t.AtRecord = atRecord;
        t.InitialAtRecord = atRecord;
        t.SourceRange.From = 1;
        t.SourceRange.To = -1;
        TextToTableImportHelper helper(data->TextImport());
        helper.RunImport(false);
    }

    // The table as the copy named master holds it.
    void Restore()
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        ds.Close();
        QFile::remove(ds.FileName);
        QFile::copy(master, ds.FileName);
        ds.Open();
    }

    QTemporaryDir dir;
    QObject owner;
    MxProject* project = nullptr;
    MxDBTable* data = nullptr;
    int fields = 0;
    QString master;
};

void EmptyData(TImportProject& p)
{
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    ds.SetDirectMode(true);
    ds.DirectGoto(0);
    ds.DirectDeleteRecords(ds.RecordCount());
    ds.SetDirectMode(false);
}

// A benchmark's project, made at its first use and freed by main while the
// application still runs.
template <class Project>
std::unique_ptr<Project>& ProjectSlot()
{
    static std::unique_ptr<Project> project;
    return project;
}

template <class Project>
Project& SharedProject()
{
    if (!ProjectSlot<Project>())
        ProjectSlot<Project>() = std::make_unique<Project>();
    return *ProjectSlot<Project>();
}

// The project and source file of the append cases, written once.
TImportProject& AppendProject()
{
    if (!ProjectSlot<TImportProject>()) {
        ProjectSlot<TImportProject>() = std::make_unique<TImportProject>();
        ProjectSlot<TImportProject>()->WriteSource(AppendLines(), 0);
        g_sourceBytes = QFileInfo(ProjectSlot<TImportProject>()->data->TextImport().GetFileName()).size();
    }
    return *ProjectSlot<TImportProject>();
}

void BM_ImportAppend(benchmark::State& state)
{
    TImportProject& p = AppendProject();
    const double growth =
        TimedRunsPeakGrowthKB(state, [&] { EmptyData(p); }, [&] { p.Import(TTableImport::Append, 0); });
    g_importPeakGrowthKB = std::max(g_importPeakGrowthKB, growth);
    if (p.data->GetDataset()->RecordCount() != AppendLines())
        state.SkipWithError("the import did not append every line");
    state.SetItemsProcessed(state.iterations() * AppendLines());
}

// The same file through the sqlite3 program: a table of as many columns,
// then .import in TAB mode.  The time is the child's wall clock.
void BM_SqliteImport(benchmark::State& state)
{
    TImportProject& p = AppendProject();
    const QString db = p.dir.filePath("data.sqlite");
    QStringList columns;
    for (int c = 1; c <= p.fields; ++c)
        columns << QStringLiteral("c%1").arg(c);
    const QByteArray create = ("CREATE TABLE data(" + columns.join(',') + ");").toUtf8();
    const QByteArray import = (".import '" + p.data->TextImport().GetFileName() + "' data").toUtf8();
    const QByteArray dbPath = QFile::encodeName(db);
    for (auto _ : state) {
        QFile::remove(db);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execlp("sqlite3", "sqlite3", "-batch", dbPath.constData(), create.constData(), ".mode tabs",
                   import.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage = {};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("sqlite3 .import failed (is the sqlite3 program installed?)");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        g_sqlitePeakKB = std::max(g_sqlitePeakKB, static_cast<double>(usage.ru_maxrss));
    }
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {db, QStringLiteral("SELECT count(*) FROM data;")});
    count.waitForFinished(-1);
    if (count.readAllStandardOutput().trimmed().toInt() != AppendLines())
        state.SkipWithError("sqlite3 did not import every line");
    state.SetItemsProcessed(state.iterations() * AppendLines());
}

// The same bytes read from the file, split at TAB and line feed, each field
// converted once by its type into its value and appended through the data
// set.
void BM_HandAppend(benchmark::State& state)
{
    TImportProject& p = AppendProject();
    const QString source = p.data->TextImport().GetFileName();
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    std::vector<int> types;
    for (int f = 2; f <= ds.FieldCount(); ++f)
        types.push_back(ds.FieldDef(f).DataType);
    for (auto _ : state) {
        state.PauseTiming();
        EmptyData(p);
        state.ResumeTiming();
        QFile file(source);
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        TBulkAppend block(ds);
        for (QByteArrayView rest(text); !rest.isEmpty();) {
            const qsizetype end = rest.indexOf('\n');
            const QByteArrayView line = rest.first(end < 0 ? rest.size() : end);
            rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
            ds.Append();
            qsizetype from = 0;
            for (size_t i = 0; i < types.size() && from <= line.size(); ++i) {
                qsizetype to = line.indexOf('\t', from);
                if (to < 0)
                    to = line.size();
                const QByteArrayView token = line.sliced(from, to - from);
                from = to + 1;
                const int f = static_cast<int>(i) + 2;
                switch (types[i]) {
                case ftDate: ds.SetValue(f, QDate::fromString(QString::fromLatin1(token), u"M/d/yyyy")); break;
                case ftFloat:
                case ftSmallint:
                case ftInteger: ds.SetAsFloat(f, token.toDouble()); break;
                case ftBoolean: ds.SetValue(f, token == "True"); break;
                default: ds.SetValue(f, QString::fromLatin1(token)); break;
                }
            }
            ds.Post();
        }
        block.Commit();
    }
    if (ds.RecordCount() != AppendLines())
        state.SkipWithError("the hand loop did not append every line");
    state.SetItemsProcessed(state.iterations() * AppendLines());
}

// The 100,000-record table of the insert, built once; every run starts
// from a copy of it.
struct TInsertProject : TImportProject
{
    TInsertProject()
    {
        WriteSource(kTableRecords, 0);
        Import(TTableImport::Append, 0);
        master = dir.filePath("master.bds");
        QFile::copy(data->GetDataset()->FileName, master);
        WriteSource(kInsertLines, kInsertLines / kFailingLines);
    }
};

void BM_ImportInsert(benchmark::State& state)
{
    TInsertProject& p = SharedProject<TInsertProject>();
    for (auto _ : state) {
        state.PauseTiming();
        p.Restore();
        state.ResumeTiming();
        p.Import(TTableImport::Insert, 1);
    }
    if (p.data->GetDataset()->RecordCount() != kTableRecords + kInsertLines - kFailingLines)
        state.SkipWithError("the insert did not keep exactly the good lines");
}

void BM_CopyTableFile(benchmark::State& state)
{
    TInsertProject& p = SharedProject<TInsertProject>();
    p.Restore();
    const QString copy = p.dir.filePath("copy.bds");
    for (auto _ : state) {
        QFile::remove(copy);
        if (!QFile::copy(p.master, copy))
            state.SkipWithError("cannot copy the table file");
    }
}

// The keyed table of the other modes, built once, and their sources; every
// run starts from a copy of the table.
struct TModesProject : TImportProject
{
    TModesProject()
    {
        data->FindColumnByCaption("Number")->SetIsKey(true);
        const int records = ModesTableRecords();
        const auto own = [](int r) { return r + 1; };
        replaceSource = dir.filePath("replace.txt");
        WriteSourceTo(replaceSource, records, 0, own);
        Import(TTableImport::ReplaceAll, 0, replaceSource);
        master = dir.filePath("master.bds");
        QFile::copy(data->GetDataset()->FileName, master);
        overwriteSource = dir.filePath("overwrite.txt");
        WriteSourceTo(overwriteSource, records, 0, own);
        // Six lines in ten name a record of the table, the others keys it
        // does not hold, each of those about twice; one line in a hundred
        // is refused.
        std::mt19937 random(70);
        const int lines = MergeLines();
        std::vector<int> keys(static_cast<size_t>(lines));
        for (int& key : keys)
            key = random() % 10 < 6 ? 1 + static_cast<int>(random() % static_cast<unsigned>(records))
                                    : records + 1 + static_cast<int>(random() % static_cast<unsigned>(lines / 2 + 1));
        mergeSource = dir.filePath("merge.txt");
        WriteSourceTo(mergeSource, lines, 100, [&](int r) { return keys[static_cast<size_t>(r)]; });
        std::vector<int> added;
        for (int r = 0; r < lines; ++r) {
            if (r % 100 != 99 && keys[static_cast<size_t>(r)] > records)
                added.push_back(keys[static_cast<size_t>(r)]);
        }
        std::sort(added.begin(), added.end());
        mergedCount = records + static_cast<qint64>(std::unique(added.begin(), added.end()) - added.begin());
    }
    QString replaceSource;
    QString overwriteSource;
    QString mergeSource;
    qint64 mergedCount = 0;
};


// The peak memory of each mode above what the process held when it began.
std::map<int, double> g_modePeakGrowthKB;

// One import of the mode into a fresh copy of the keyed table per
// repetition; the table must then hold Records records.
void RunMode(benchmark::State& state, int mode, QString TModesProject::*source, qint64 TModesProject::*records)
{
    TModesProject& p = SharedProject<TModesProject>();
    const double growth = TimedRunsPeakGrowthKB(state, [&] { p.Restore(); }, [&] { p.Import(mode, 0, p.*source); });
    g_modePeakGrowthKB[mode] = std::max(g_modePeakGrowthKB[mode], growth);
    if (p.data->GetDataset()->RecordCount() != (records ? p.*records : ModesTableRecords()))
        state.SkipWithError("the import left another number of records");
}

void BM_ImportReplaceAll(benchmark::State& state)
{
    RunMode(state, TTableImport::ReplaceAll, &TModesProject::replaceSource, nullptr);
}

void BM_ImportOverwrite(benchmark::State& state)
{
    RunMode(state, TTableImport::Overwrite, &TModesProject::overwriteSource, nullptr);
}

void BM_ImportMergeKeep(benchmark::State& state)
{
    RunMode(state, TTableImport::MergePreserveKeys, &TModesProject::mergeSource, &TModesProject::mergedCount);
}

void BM_ImportMergeReplace(benchmark::State& state)
{
    RunMode(state, TTableImport::MergeOverwriteKeys, &TModesProject::mergeSource, &TModesProject::mergedCount);
}

// Prints a ratio against its target; false when it is missed.
bool Check(const char* what, double value, const char* relation, double target)
{
    const bool met = std::string(relation) == "at most" ? value <= target : value >= target;
    std::printf("%s = %.2f (%s %.2f)%s\n", what, value, relation, target, met ? "" : "  MISSED");
    return met;
}

// A mode's rounds against Replace all, and its peak memory.
bool CheckMode(const MedianReporter& reporter, const char* what, const std::string& name, int mode, double target)
{
    const std::optional<TRoundRatios> ratios = RoundRatios(reporter, name, "BM_ImportReplaceAll");
    if (!ratios)
        return true;
    std::printf("  %s: %.0f ms, replace all %.0f ms\n", what, reporter.RealMedian(name),
                reporter.RealMedian("BM_ImportReplaceAll"));
    char line[160];
    std::snprintf(line, sizeof line, "    time / replace all time, median of rounds (range %.2f-%.2f)", ratios->low,
                  ratios->high);
    bool met = Check(line, ratios->median, "at most", target);
    const double bound = 32.0 + kMaxIndexBytesPerRecord * ModesTableRecords() / 1048576.0;
    met = Check("    peak memory above its start, MB", g_modePeakGrowthKB[mode] / 1024.0, "at most", bound) && met;
    return met;
}

}  // namespace

BENCHMARK(BM_ImportAppend)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SqliteImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_HandAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportInsert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyTableFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportOverwrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportMergeKeep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportMergeReplace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    TDataBenchRun run;
    run.interleavedRepetitions = 5;
    run.report = [](const MedianReporter& reporter) {
        const auto& cpu = reporter.milliseconds;
        const auto& real = reporter.realMilliseconds;
        bool met = true;
        if (real.count("BM_ImportAppend"))
            std::printf("append of %d lines (%.1f MB):\n", AppendLines(), g_sourceBytes / 1048576.0);
        if (real.count("BM_ImportAppend") && real.count("BM_SqliteImport"))
            met = Check("  import time / sqlite3 .import time", real.at("BM_ImportAppend") / real.at("BM_SqliteImport"),
                        "at most", kMaxImportOverSqlite) &&
                  met;
        if (real.count("BM_ImportAppend"))
            met = Check("  import peak memory above its start, MB", g_importPeakGrowthKB / 1024.0, "at most",
                        kMaxPeakGrowthMB) &&
                  met;
        if (real.count("BM_SqliteImport"))
            std::printf("  sqlite3 .import peak memory (whole process), MB = %.1f\n", g_sqlitePeakKB / 1024.0);
        if (cpu.count("BM_ImportAppend") && cpu.count("BM_HandAppend"))
            met = Check("  import speed / hand loop speed", cpu.at("BM_HandAppend") / cpu.at("BM_ImportAppend"),
                        "at least", kMinImportOverHand) &&
                  met;
        if (cpu.count("BM_ImportInsert") && cpu.count("BM_CopyTableFile"))
            met = Check("insert: import time / one table file copy", cpu.at("BM_ImportInsert") / cpu.at("BM_CopyTableFile"),
                        "at most", kMaxInsertOverCopy) &&
                  met;
        if (real.count("BM_ImportReplaceAll")) {
            std::printf("the other modes into a keyed table of %d records (merges: %d lines):\n", ModesTableRecords(),
                        MergeLines());
            met = CheckMode(reporter, "overwrite of every record", "BM_ImportOverwrite", TTableImport::Overwrite,
                            kMaxOverwriteOverReplace) &&
                  met;
            met = CheckMode(reporter, "merge keeping the keys found", "BM_ImportMergeKeep",
                            TTableImport::MergePreserveKeys, kMaxMergeOverReplace) &&
                  met;
            met = CheckMode(reporter, "merge writing over the keys found", "BM_ImportMergeReplace",
                            TTableImport::MergeOverwriteKeys, kMaxMergeOverReplace) &&
                  met;
        }
        if (!met)
            std::printf("A target was missed.\n");
        return met ? 0 : 1;
    };
    run.freeFiles = [] {
        ProjectSlot<TModesProject>().reset();
        ProjectSlot<TInsertProject>().reset();
        ProjectSlot<TImportProject>().reset();
    };
    return RunDataBenchmarks(argc, argv, run);
}
