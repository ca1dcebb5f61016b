// The binary table store on a standard Data table of 1,000,000 records,
// each side measured against its yardstick in the same run:
// - writing: records posted one by one (each written at once, as the entry
//   grid posts them), and the same rows appended in bulk (TBulkAppend)
//   against SQLite inserting them through a prepared INSERT in one
//   transaction;
// - reading in direct mode, decoding all 15 stored fields, against the
//   same rows read from SQLite through a prepared SELECT and decoded the
//   same way;
// - SortRecords by Date then Length against std::sort of the (Date,
//   Length, index) keys in memory, and against the whole sort written by
//   hand: the file read, its keys std::sorted, the records written in the
//   new order to a new file, flushed to the disk and renamed.
// The paired benchmarks run both sides in each iteration, so that both
// meet the same load of the machine, and print the medians of each side,
// the median ratio and the range of the ratio over the iterations: for
// writing the store's rate over SQLite's (at least 1 is the goal), for
// sorting SortRecords' time over std::sort's (at most 3) and over the hand
// sort's (ratio_hand).  Each sort gets a fresh copy of the table that is on
// the disk before the clock starts, and rewrites it once through a
// temporary copy that it flushes to the disk; both must write the same
// bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "core/store/BinaryDataSet.h"
#include "core/store/StdSchema.h"

namespace {

constexpr int kRecords = 1'000'000;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString TablePath()
{
    return Folder().filePath(QStringLiteral("Data.bds"));
}

// A data set over a new standard Data table: "Rec No" (internal-calc) and
// the 15 standard fields; 81-byte records from offset 732.
std::unique_ptr<TBinaryDataSet> NewDataTable(const QString& path)
{
    QFile::remove(path);
    auto ds = std::make_unique<TBinaryDataSet>(nullptr, false);
    ds->FileName = path;
    ds->AddFieldDef(QStringLiteral("Rec No"), ftInteger, 0, -1, true);
    for (const MxFieldDefInfo& f : StdTableInfo(stData).Fields)
        ds->AddFieldDef(f.Name, f.FieldType, f.Size, f.Decimals);
    ds->CreateTable();
    return ds;
}

// Field values of record i from a fixed-seed generator.
struct Row
{
    QDate date;
    int station, mesh, settingType, number, gonadal, stratum, rank;
    QString species, gear, sex;
    double relEffort, duration, length, weight;
};

Row MakeRow(QRandomGenerator& g)
{
    // Shared texts, so that making a row allocates nothing on either side.
    static const QString species[] = {"CLU", "ENG", "SAR", "TIL", "LAT", "HYD"};
    static const QString gears[] = {"GN", "TR", "LL"};
    static const QString sexes[] = {"F", "M"};
    Row r;
    r.date = QDate(1995, 1, 1).addDays(g.bounded(5000));
    r.station = g.bounded(200);
    r.species = species[g.bounded(6)];
    r.gear = gears[g.bounded(3)];
    r.mesh = 10 + g.bounded(90);
    r.relEffort = g.bounded(10.0);
    r.duration = g.bounded(24.0);
    r.settingType = g.bounded(4);
    r.number = 1 + g.bounded(20);
    r.length = 5 + g.bounded(60.0);
    r.weight = g.bounded(3000.0);
    r.sex = sexes[g.bounded(2)];
    r.gonadal = g.bounded(6);
    r.stratum = g.bounded(5);
    r.rank = g.bounded(3);
    return r;
}

void PostRow(TBinaryDataSet& ds, const Row& r)
{
    ds.Append();
    ds.SetValue(2, r.date);
    ds.SetValue(3, r.station);
    ds.SetValue(4, r.species);
    ds.SetValue(5, r.gear);
    ds.SetValue(6, r.mesh);
    ds.SetValue(7, r.relEffort);
    ds.SetValue(8, r.duration);
    ds.SetValue(9, r.settingType);
    ds.SetValue(10, r.number);
    ds.SetValue(11, r.length);
    ds.SetValue(12, r.weight);
    ds.SetValue(13, r.sex);
    ds.SetValue(14, r.gonadal);
    ds.SetValue(15, r.stratum);
    ds.SetValue(16, r.rank);
    ds.Post();
}

// The rows posted one by one, each written at once.
void WriteTable(const QString& path)
{
    auto ds = NewDataTable(path);
    QRandomGenerator g(12345);
    for (int i = 0; i < kRecords; ++i)
        PostRow(*ds, MakeRow(g));
}

// The same rows appended in bulk.
void WriteTableInBulk(const QString& path)
{
    auto ds = NewDataTable(path);
    QRandomGenerator g(12345);
    TBulkAppend bulk(*ds);
    for (int i = 0; i < kRecords; ++i)
        PostRow(*ds, MakeRow(g));
    bulk.Commit();
}

void EnsureTable()
{
    if (!QFile::exists(TablePath()))
        WriteTableInBulk(TablePath());
}

double MillisecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The medians of both sides, the median of their ratio (mine over the
// yardstick's, iteration by iteration) and its range.
void ReportPair(benchmark::State& state, const std::string& mine, const std::vector<double>& mineValues,
                const std::string& yardstick, const std::vector<double>& yardstickValues,
                const std::string& ratio = "ratio")
{
    std::vector<double> ratios;
    for (size_t i = 0; i < mineValues.size(); ++i)
        ratios.push_back(mineValues[i] / yardstickValues[i]);
    state.counters[mine] = Median(mineValues);
    state.counters[yardstick] = Median(yardstickValues);
    state.counters[ratio] = Median(ratios);
    state.counters[ratio + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[ratio + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

void BM_SequentialWrite(benchmark::State& state)
{
    const QString path = Folder().filePath(QStringLiteral("Posted.bds"));
    for (auto _ : state)
        WriteTable(path);
    QFile::remove(path);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// A sink for decoded values so that nothing is optimised away.
struct Decoded
{
    qint64 ints = 0;
    double floats = 0;
    qint64 days = 0;
    qint64 chars = 0;
};

void BM_SequentialReadDirect(benchmark::State& state)
{
    EnsureTable();
    TBinaryDataSet ds(nullptr, false);
    ds.FileName = TablePath();
    ds.Open();
    Decoded sink;
    for (auto _ : state) {
        ds.SetDirectMode(true);
        for (ds.DirectFirst(); !ds.DirectEof(); ds.DirectNext()) {
            sink.days += ds.GetValue(2).toDate().toJulianDay();
            sink.ints += ds.GetValue(3).toInt() + ds.GetValue(6).toInt() + ds.GetValue(9).toInt() +
                         ds.GetValue(10).toInt() + ds.GetValue(14).toInt() + ds.GetValue(15).toInt() +
                         ds.GetValue(16).toInt();
            sink.chars += ds.GetValue(4).toString().size() + ds.GetValue(5).toString().size() +
                          ds.GetValue(13).toString().size();
            sink.floats += ds.GetValue(7).toDouble() + ds.GetValue(8).toDouble() +
                           ds.GetValue(11).toDouble() + ds.GetValue(12).toDouble();
        }
        ds.SetDirectMode(false);
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

QString SqlitePath()
{
    return Folder().filePath(QStringLiteral("data.sqlite"));
}

void Check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The rows inserted through a prepared INSERT in one transaction, with
// SQLite's own settings, or without its waits for the disk (synchronous
// OFF), as the store's commit does not wait for it.
void WriteSqlite(const QString& path, bool waitForDisk = true)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    Check(sqlite3_open(QFile::encodeName(path).constData(), &db), db);
    if (!waitForDisk)
        Check(sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr), db);
    Check(sqlite3_exec(db,
                       "CREATE TABLE data(date INTEGER, station INTEGER, species TEXT, gear TEXT,"
                       " mesh INTEGER, releffort REAL, duration REAL, settingtype INTEGER,"
                       " number INTEGER, length REAL, weight REAL, sex TEXT, gonadal INTEGER,"
                       " stratum INTEGER, rank INTEGER);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO data VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1,
                             &insert, nullptr),
          db);
    QRandomGenerator g(12345);
    for (int i = 0; i < kRecords; ++i) {
        const Row r = MakeRow(g);
        const QByteArray species = r.species.toUtf8(), gear = r.gear.toUtf8(), sex = r.sex.toUtf8();
        sqlite3_bind_int64(insert, 1, r.date.toJulianDay());
        sqlite3_bind_int(insert, 2, r.station);
        sqlite3_bind_text(insert, 3, species.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, gear.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, r.mesh);
        sqlite3_bind_double(insert, 6, r.relEffort);
        sqlite3_bind_double(insert, 7, r.duration);
        sqlite3_bind_int(insert, 8, r.settingType);
        sqlite3_bind_int(insert, 9, r.number);
        sqlite3_bind_double(insert, 10, r.length);
        sqlite3_bind_double(insert, 11, r.weight);
        sqlite3_bind_text(insert, 12, sex.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 13, r.gonadal);
        sqlite3_bind_int(insert, 14, r.stratum);
        sqlite3_bind_int(insert, 15, r.rank);
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

void EnsureSqlite()
{
    if (!QFile::exists(SqlitePath()))
        WriteSqlite(SqlitePath());
}

// Each iteration writes the rows into a new SQLite database, with and
// without its waits for the disk, and then into a new table in bulk; the
// rates are records per second from creating the table to the end of the
// commit.  ratio is the store's rate over SQLite's with its own settings,
// ratio_nosync over SQLite's without the waits.
void BM_BulkWriteVsSqlite(benchmark::State& state)
{
    const QString table = Folder().filePath(QStringLiteral("Bulk.bds"));
    const QString database = Folder().filePath(QStringLiteral("bulk.sqlite"));
    std::vector<double> store, sqlite, sqliteNoSync;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        WriteSqlite(database);
        sqlite.push_back(kRecords / MillisecondsSince(start) * 1000);
        start = std::chrono::steady_clock::now();
        WriteSqlite(database, false);
        sqliteNoSync.push_back(kRecords / MillisecondsSince(start) * 1000);
        start = std::chrono::steady_clock::now();
        WriteTableInBulk(table);
        store.push_back(kRecords / MillisecondsSince(start) * 1000);
    }
    QFile::remove(table);
    QFile::remove(database);
    ReportPair(state, "store_rec_per_s", store, "sqlite_rec_per_s", sqlite);
    ReportPair(state, "store_rec_per_s", store, "sqlite_nosync_rec_per_s", sqliteNoSync, "ratio_nosync");
}

QString Text(sqlite3_stmt* s, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                             sqlite3_column_bytes(s, col));
}

void BM_SqliteRead(benchmark::State& state)
{
    EnsureSqlite();
    sqlite3* db = nullptr;
    Check(sqlite3_open(QFile::encodeName(SqlitePath()).constData(), &db), db);
    sqlite3_stmt* select = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT * FROM data", -1, &select, nullptr), db);
    Decoded sink;
    for (auto _ : state) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            sink.days += QDate::fromJulianDay(sqlite3_column_int64(select, 0)).toJulianDay();
            sink.ints += sqlite3_column_int(select, 1) + sqlite3_column_int(select, 4) +
                         sqlite3_column_int(select, 7) + sqlite3_column_int(select, 8) +
                         sqlite3_column_int(select, 12) + sqlite3_column_int(select, 13) +
                         sqlite3_column_int(select, 14);
            sink.chars += Text(select, 2).size() + Text(select, 3).size() + Text(select, 11).size();
            sink.floats += sqlite3_column_double(select, 5) + sqlite3_column_double(select, 6) +
                           sqlite3_column_double(select, 9) + sqlite3_column_double(select, 10);
        }
        sqlite3_reset(select);
    }
    benchmark::DoNotOptimize(sink);
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

struct Key
{
    std::int32_t date;
    double length;
    std::int32_t index;
};

// Waits until the file is on the disk, so that a sort does not share the
// disk with writing back what was written before it.
void WaitForDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies the table for the next sort through plain reads and writes, as
// the store writes its files (a copy the system makes on its own, with
// copy_file_range, leaves the copy's pages in a state that is slower to
// read at random than anything the store writes).
void CopyForSort(const QString& copy)
{
    QFile::remove(copy);
    QFile in(TablePath());
    QFile out(copy);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot copy the table");
    for (QByteArray chunk; !(chunk = in.read(1 << 20)).isEmpty();)
        out.write(chunk);
    out.close();
    WaitForDisk(copy);
}

// The whole sort written by hand over the same file, as a program would
// that knows this one table: the file read into memory with read(), the
// (Date, Length, index) keys taken from the record bytes and std::sorted,
// the header and the records in the new order written to a new file beside
// it in blocks of 1 MB, flushed to the disk and renamed over the table.
void HandSort(const QString& path, const TableLayout& layout, int dateOffset, int lengthOffset)
{
    const QByteArray name = QFile::encodeName(path);
    const int in = ::open(name.constData(), O_RDONLY);
    if (in < 0)
        throw std::runtime_error("cannot open the table");
    std::vector<char> file(static_cast<size_t>(::lseek(in, 0, SEEK_END)));
    ::lseek(in, 0, SEEK_SET);
    for (size_t done = 0; done < file.size();) {
        const ssize_t got = ::read(in, file.data() + done, file.size() - done);
        if (got <= 0)
            throw std::runtime_error("cannot read the table");
        done += static_cast<size_t>(got);
    }
    ::close(in);
    const size_t recordSize = static_cast<size_t>(layout.recordSize);
    const size_t n = (file.size() - static_cast<size_t>(layout.offset0)) / recordSize;
    const char* records = file.data() + layout.offset0;
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const char* record = records + i * recordSize;
        std::memcpy(&keys[i].date, record + dateOffset, sizeof keys[i].date);
        std::memcpy(&keys[i].length, record + lengthOffset, sizeof keys[i].length);
        keys[i].index = static_cast<std::int32_t>(i);
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.length != b.length)
            return a.length < b.length;
        return a.index < b.index;
    });
    const QByteArray scratch = name + ".new";
    const int out = ::open(scratch.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        throw std::runtime_error("cannot write the sorted table");
    std::vector<char> block(1 << 20);
    size_t used = static_cast<size_t>(layout.offset0);
    std::memcpy(block.data(), file.data(), used);
    const auto writeOut = [&] {
        if (::write(out, block.data(), used) != static_cast<ssize_t>(used))
            throw std::runtime_error("cannot write the sorted table");
        used = 0;
    };
    for (const Key& key : keys) {
        if (used + recordSize > block.size())
            writeOut();
        std::memcpy(block.data() + used, records + static_cast<size_t>(key.index) * recordSize, recordSize);
        used += recordSize;
    }
    writeOut();
    if (::fsync(out) != 0 || ::close(out) != 0 || std::rename(scratch.constData(), name.constData()) != 0)
        throw std::runtime_error("cannot complete the sorted table");
}

// Each iteration sorts a fresh copy of the table by Date then Length, sorts
// another fresh copy by hand (HandSort), and then std::sorts the same keys
// in memory.
void BM_SortRecordsVsStdSort(benchmark::State& state)
{
    EnsureTable();
    WaitForDisk(TablePath());
    std::vector<Key> keys;
    {
        TBinaryDataSet ds(nullptr, false);
        ds.FileName = TablePath();
        ds.Open();
        ds.SetDirectMode(true);
        std::int32_t i = 0;
        for (ds.DirectFirst(); !ds.DirectEof(); ds.DirectNext())
            keys.push_back({static_cast<std::int32_t>(ds.GetAsFloat(dfDate)), ds.GetAsFloat(dfLength), i++});
    }
    const QString copy = Folder().filePath(QStringLiteral("Sort.bds"));
    TableLayout layout;
    int dateOffset = 0;
    int lengthOffset = 0;
    std::vector<double> sortMs, handMs, stdSortMs;
    for (auto _ : state) {
        CopyForSort(copy);
        {
            TBinaryDataSet ds(nullptr, false);
            ds.FileName = copy;
            ds.Open();
            layout = ds.Layout();
            dateOffset = ds.FieldDef(dfDate).Offset;
            lengthOffset = ds.FieldDef(dfLength).Offset;
            const auto start = std::chrono::steady_clock::now();
            ds.SortRecords({dfDate, dfLength}, true, 1, kRecords);
            sortMs.push_back(MillisecondsSince(start));
        }
        const QByteArray sorted = ReadFile(copy);
        CopyForSort(copy);
        {
            const auto start = std::chrono::steady_clock::now();
            HandSort(copy, layout, dateOffset, lengthOffset);
            handMs.push_back(MillisecondsSince(start));
        }
        if (ReadFile(copy) != sorted) {
            state.SkipWithError("SortRecords and the hand-written sort disagree");
            break;
        }
        std::vector<Key> work = keys;
        const auto start = std::chrono::steady_clock::now();
        std::sort(work.begin(), work.end(), [](const Key& a, const Key& b) {
            if (a.date != b.date)
                return a.date < b.date;
            if (a.length != b.length)
                return a.length < b.length;
            return a.index < b.index;
        });
        stdSortMs.push_back(MillisecondsSince(start));
        benchmark::DoNotOptimize(work.data());
    }
    QFile::remove(copy);
    if (state.error_occurred())
        return;
    ReportPair(state, "sort_ms", sortMs, "std_sort_ms", stdSortMs);
    ReportPair(state, "sort_ms", sortMs, "hand_sort_ms", handMs, "ratio_hand");
}

}  // namespace

BENCHMARK(BM_SequentialWrite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkWriteVsSqlite)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialReadDirect)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteRead)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRecordsVsStdSort)->Iterations(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
