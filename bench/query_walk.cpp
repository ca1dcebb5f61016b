// Counting the records a query selects: the Data table's silent CountHits
// with a text query over 1,000,000 records, against three yardsticks on the
// same rows in the same run: a hand-written loop over the same file that
// reads the stored values through the store's direct mode and tests the
// same three conditions in C++, a raw loop that reads the file with plain
// read() calls and takes the values from the record bytes, and SQLite's
// count(*) with the same condition as its WHERE clause.  All must count
// the same hits.
//
// Each side runs several times, their repetitions interleaved in random
// order so that a change of load on the host touches all sides alike; the
// medians of their processor times (the host is shared) and the ratios are
// printed at the end.  One thread, warm caches: every side reads its file
// once before it is timed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include <sqlite3.h>

#include "bench/WalkBenchProject.h"
#include "bench/MedianRatios.h"
#include "queries/DataSpooler.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"

namespace {


const char* const kQueryText =
    "((100 <= Field('Length'))  and (Field('Length') <= 300)) and\r\n"
    "((20 <= Field('Mesh'))  and (Field('Mesh') <= 60)) and\r\n"
    "(Field('Weight') > 2 * Field('Number'))";

// The same condition for SQLite.
const char* const kSqlCount =
    "SELECT count(*) FROM data WHERE"
    " ((100 <= length) AND (length <= 300)) AND"
    " ((20 <= mesh) AND (mesh <= 60)) AND"
    " (weight > 2 * number)";

void Check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// A SQLite table of the Data table's 15 fields (as bench_table_store makes
// it), filled in one transaction through a prepared INSERT.  The fields the
// benchmark leaves empty in the store are 0 and '' here.
class SqliteTable
{
public:
    explicit SqliteTable(const QString& path)
    {
        Check(sqlite3_open(QFile::encodeName(path).constData(), &m_db), m_db);
        Check(sqlite3_exec(m_db,
                           "CREATE TABLE data(date INTEGER, station INTEGER, species TEXT,"
                           " gear TEXT, mesh INTEGER, releffort REAL, duration REAL,"
                           " settingtype INTEGER, number INTEGER, length REAL, weight REAL,"
                           " sex TEXT, gonadal INTEGER, stratum INTEGER, rank INTEGER);"
                           "BEGIN;",
                           nullptr, nullptr, nullptr),
              m_db);
        Check(sqlite3_prepare_v2(m_db,
                                 "INSERT INTO data VALUES(0, 0, '', '', ?, 0, 0, 0, ?, ?, ?, '',"
                                 " 0, 0, 0)",
                                 -1, &m_insert, nullptr),
              m_db);
    }
    ~SqliteTable()
    {
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_count);
        sqlite3_close(m_db);
    }

    void Insert(int mesh, int number, double length, double weight)
    {
        sqlite3_bind_int(m_insert, 1, mesh);
        sqlite3_bind_int(m_insert, 2, number);
        sqlite3_bind_double(m_insert, 3, length);
        sqlite3_bind_double(m_insert, 4, weight);
        Check(sqlite3_step(m_insert), m_db);
        sqlite3_reset(m_insert);
    }
    void Commit()
    {
        Check(sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr), m_db);
        Check(sqlite3_prepare_v2(m_db, kSqlCount, -1, &m_count, nullptr), m_db);
    }
    int Count()
    {
        Check(sqlite3_step(m_count), m_db);
        const int hits = sqlite3_column_int(m_count, 0);
        sqlite3_reset(m_count);
        return hits;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_count = nullptr;
};

// The shared Data file, as it is (no red codes), with the query connected,
// and the same rows in a SQLite table, copied from the store after it was
// written.
struct WalkBenchProject : TQueryBenchProject
{
    WalkBenchProject() : TQueryBenchProject(kQueryText)
    {
        sqlite = std::make_unique<SqliteTable>(dir.filePath("data.sqlite"));
        KIVBinaryDataSet& ds = *data->GetDataset();
        ds.SetDirectMode(true);
        for (qint64 i = 0; i < kDataBenchRecords; ++i) {
            ds.DirectGoto(i);
            sqlite->Insert(static_cast<int>(ds.GetAsFloat(mesh)), static_cast<int>(ds.GetAsFloat(number)),
                           ds.GetAsFloat(length), ds.GetAsFloat(weight));
        }
        ds.SetDirectMode(false);
        sqlite->Commit();
    }

    ~WalkBenchProject() override { sqlite.reset(); }

    std::unique_ptr<SqliteTable> sqlite;
};

WalkBenchProject& BenchProject()
{
    return SharedBenchProject<WalkBenchProject>();
}

int HandCount(WalkBenchProject& p)
{
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    ds.SetDirectMode(true);
    int hits = 0;
    for (qint64 i = 0; i < kDataBenchRecords; ++i) {
        ds.DirectGoto(i);
        const double l = ds.GetAsFloat(p.length);
        const double m = ds.GetAsFloat(p.mesh);
        if (100 <= l && l <= 300 && 20 <= m && m <= 60 && ds.GetAsFloat(p.weight) > 2 * ds.GetAsFloat(p.number))
            ++hits;
    }
    ds.SetDirectMode(false);
    return hits;
}

// The offsets of the four fields in a record of the Data file, and where
// its records begin; the loop below reads them as they are stored: Length
// and Weight as doubles, Mesh as a 16-bit and Number as a 32-bit integer.
struct RawLayout
{
    qint64 offset0 = 0;
    qint64 recordSize = 0;
    int length = 0;
    int mesh = 0;
    int weight = 0;
    int number = 0;
    bool asExpected = false;
};

RawLayout RawLayoutOf(WalkBenchProject& p)
{
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    const TableLayout& layout = ds.Layout();
    RawLayout raw;
    raw.offset0 = layout.offset0;
    raw.recordSize = layout.recordSize;
    raw.length = ds.FieldDef(p.length).Offset;
    raw.mesh = ds.FieldDef(p.mesh).Offset;
    raw.weight = ds.FieldDef(p.weight).Offset;
    raw.number = ds.FieldDef(p.number).Offset;
    raw.asExpected = ds.FieldDef(p.length).DataType == ftFloat && ds.FieldDef(p.weight).DataType == ftFloat &&
                     ds.FieldDef(p.mesh).DataType == ftSmallint && ds.FieldDef(p.number).DataType == ftInteger;
    return raw;
}

template <typename T>
T Stored(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The same conditions over the file read with plain read() calls of 1 MB,
// the values taken from the bytes where the layout puts them: what a walk
// over this file costs without the store in between.
int RawCount(const QString& fileName, const RawLayout& raw)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open the Data file");
    const qint64 perBlock = (1 << 20) / raw.recordSize;
    std::vector<char> block(static_cast<size_t>(perBlock * raw.recordSize));
    int hits = 0;
    ::lseek(fd, raw.offset0, SEEK_SET);
    for (;;) {
        // A regular file gives whole blocks up to its end.
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got <= 0)
            break;
        const qint64 records = got / raw.recordSize;
        for (qint64 r = 0; r < records; ++r) {
            const char* record = block.data() + r * raw.recordSize;
            const double l = Stored<double>(record + raw.length);
            const double m = Stored<std::int16_t>(record + raw.mesh);
            if (100 <= l && l <= 300 && 20 <= m && m <= 60 &&
                Stored<double>(record + raw.weight) > 2 * Stored<std::int32_t>(record + raw.number))
                ++hits;
        }
    }
    ::close(fd);
    return hits;
}

// The hits every side must count: the hand loop's.
int ExpectedHits()
{
    static const int hits = HandCount(BenchProject());
    return hits;
}

void BM_HandLoop(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    const int expected = ExpectedHits();
    int hits = 0;
    for (auto _ : state)
        hits = HandCount(p);
    if (hits != expected)
        state.SkipWithError("the hand loop counts differently from run to run");
    state.counters["hits"] = hits;
}
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);

void BM_RawReadLoop(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    const int expected = ExpectedHits();
    const RawLayout raw = RawLayoutOf(p);
    if (!raw.asExpected) {
        state.SkipWithError("the Data fields are not stored as the raw loop reads them");
        return;
    }
    const QString file = p.data->GetDataset()->FileName;
    int hits = 0;
    for (auto _ : state)
        hits = RawCount(file, raw);
    if (hits != expected)
        state.SkipWithError("the raw loop and the hand loop disagree");
    state.counters["hits"] = hits;
}
BENCHMARK(BM_RawReadLoop)->Unit(benchmark::kMillisecond);

void BM_CountHits(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    const int expected = ExpectedHits();
    int hits = 0;
    for (auto _ : state)
        hits = p.data->Spooler()->CountHits();
    if (hits != expected)
        state.SkipWithError("CountHits and the hand loop disagree");
    state.counters["hits"] = hits;
}
BENCHMARK(BM_CountHits)->Unit(benchmark::kMillisecond);

void BM_SqliteCount(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    const int expected = ExpectedHits();
    p.sqlite->Count();  // the pages in the page cache
    int hits = 0;
    for (auto _ : state)
        hits = p.sqlite->Count();
    if (hits != expected)
        state.SkipWithError("SQLite's count(*) and the hand loop disagree");
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SqliteCount)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunInterleavedDataBenchmarks(argc, argv, 12, [](MedianReporter& reporter) {
        const double walk = reporter.milliseconds["BM_CountHits"];
        const double sqlite = reporter.milliseconds["BM_SqliteCount"];
        const double hand = reporter.milliseconds["BM_HandLoop"];
        const double raw = reporter.milliseconds["BM_RawReadLoop"];
        if (walk > 0 && sqlite > 0 && hand > 0 && raw > 0)
            std::printf("medians: CountHits %.1f ms, SQLite count(*) %.1f ms, hand loop %.1f ms, "
                        "raw read() loop %.1f ms; CountHits / SQLite %.2f, CountHits / hand loop %.2f, "
                        "CountHits / raw read() loop %.2f; hits %d\n",
                        walk, sqlite, hand, raw, walk / sqlite, walk / hand, walk / raw, ExpectedHits());
    });
}
