// Sorting the Data table of a project as the sort page does it, at
// 10,000,000 records by Date then Length (5,000 days, lengths of one
// decimal from 5.0 to 65.0: many records with equal keys), or with
// --keys=N by the first N of Date, Length, Station, Species, Gear, Mesh,
// Number, Weight, Sex and Setting type (each filled with survey-like
// values: the sort page ticks ten fields by default):
// - the table's sort with the page's default request ("Sort with index"
//   ticked) against the store's SortRecords of the same file by the same
//   fields: the table's sort rewrites the file once as well, so the ratio
//   of their times is about 1 (target: at most 1.2);
// - the memory the table's sort adds at its peak (the high-water mark of
//   the program's resident set, reset before the sort, less the resident
//   set before it): at most the sort keys (two keys and the position, 20
//   bytes a record) plus a bounded block of 64 MB, and at most 300 MB.
// With --window the table is open in its window (an offscreen grid of 40
// rows, sample rows coloured) while the table's sort runs, as a sort from
// the menu: the sort lets the window paint at each tick, and the memory
// counted runs on until the grid has painted the sorted table.
// Each round sorts a fresh copy of the table with each side, the side that
// goes first alternating, each copy on the disk before the clock starts;
// times are wall-clock, from the request to the sorted file renamed over
// the table (flushed to the disk).  The medians of 5 rounds, their ranges
// and the ratio's are printed; the program exits with 1 and names the
// target it missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QDate>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench/PeakMemory.h"
#include "core/base/MessageService.h"
#include "core/store/BinaryFieldValues.h"
#include "core/store/KIVBinaryDataSet.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "project/ProjectProperties.h"
#include "project/SortInfo.h"
#include "project/ui/TableView.h"

namespace {

constexpr qint64 kRecords = 10'000'000;
constexpr int kRounds = 5;
constexpr double kMaxRatio = 1.2;
constexpr double kMaxPeakMB = 300;
constexpr double kBlockMB = 64;
constexpr double kKeyBytesPerRecord = 20;
int g_keys = 2;
bool g_window = false;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void WaitForDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

void CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot copy the table");
    for (QByteArray chunk; !(chunk = in.read(1 << 20)).isEmpty();)
        out.write(chunk);
    out.close();
    WaitForDisk(to);
}

// A new project whose Data table holds the records, written straight into
// its table file from the layout, and a copy of that file to sort from.
struct SortProject
{
    SortProject()
    {
        project = MxProject::Make(&owner, nullptr, dir.filePath("Sort.mx2"));
        data = project->Database()->DataTable();
        KIVBinaryDataSet& ds = *data->GetDataset();
        for (const char* caption : {"Date", "Length", "Station", "Species", "Gear", "Mesh", "Number", "Weight",
                                    "Sex", "Setting type"})
            fields.push_back(data->FindColumnByCaption(QString::fromUtf8(caption))->GetField());
        fields.resize(static_cast<size_t>(g_keys));
        date = data->FindColumnByCaption("Date")->GetField();
        length = data->FindColumnByCaption("Length")->GetField();
        const TableLayout layout = ds.Layout();
        const int dateOffset = ds.FieldDef(date).Offset;
        const int lengthOffset = ds.FieldDef(length).Offset;
        const auto offset = [&](const char* caption) {
            return ds.FieldDef(data->FindColumnByCaption(QString::fromUtf8(caption))->GetField()).Offset;
        };
        const int stationOffset = offset("Station");
        const int speciesOffset = offset("Species");
        const int gearOffset = offset("Gear");
        const int meshOffset = offset("Mesh");
        const int numberOffset = offset("Number");
        const int weightOffset = offset("Weight");
        const int sexOffset = offset("Sex");
        const int settingOffset = offset("Setting type");
        table = ds.FileName;
        ds.Close();
        QFile file(table);
        if (!file.open(QIODevice::Append))
            throw std::runtime_error("cannot write the table");
        QRandomGenerator random(20240601);
        const qint64 perBlock = (1 << 20) / layout.recordSize;
        QByteArray block;
        for (qint64 i = 0; i < kRecords;) {
            const qint64 n = std::min(perBlock, kRecords - i);
            block.fill('\0', static_cast<qsizetype>(n * layout.recordSize));
            for (qint64 r = 0; r < n; ++r, ++i) {
                char* record = block.data() + r * layout.recordSize;
                const std::int32_t day = QDateToStoredDate(QDate(2010, 1, 1).addDays(random.bounded(5000)));
                const double l = (50 + random.bounded(601)) / 10.0;
                std::memcpy(record + dateOffset, &day, sizeof day);
                std::memcpy(record + lengthOffset, &l, sizeof l);
                const std::int32_t station = 1 + static_cast<std::int32_t>(random.bounded(50));
                const QByteArray species = "SP" + QByteArray::number(10 + random.bounded(40));
                const QByteArray gear = "G" + QByteArray::number(1 + random.bounded(5));
                const std::int16_t mesh = static_cast<std::int16_t>(10 + random.bounded(71));
                const std::int32_t number = 1 + static_cast<std::int32_t>(random.bounded(5));
                const double weight = (1 + random.bounded(200)) / 10.0;
                const char sex = random.bounded(2) ? 'M' : 'F';
                const std::int16_t setting = static_cast<std::int16_t>(1 + random.bounded(3));
                std::memcpy(record + stationOffset, &station, sizeof station);
                std::memcpy(record + speciesOffset, species.constData(), static_cast<size_t>(species.size()));
                std::memcpy(record + gearOffset, gear.constData(), static_cast<size_t>(gear.size()));
                std::memcpy(record + meshOffset, &mesh, sizeof mesh);
                std::memcpy(record + numberOffset, &number, sizeof number);
                std::memcpy(record + weightOffset, &weight, sizeof weight);
                record[sexOffset] = sex;
                std::memcpy(record + settingOffset, &setting, sizeof setting);
            }
            file.write(block);
        }
        file.close();
        ds.Open();
        pristine = dir.filePath("Pristine.bds");
        CopyFile(table, pristine);
    }
    ~SortProject()
    {
        delete view;
        project->Free();
    }

    // The table's window, as the user has it open while sorting.
    void OpenWindow()
    {
        project->GetProperties()->SetColourSampleRows(true);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MxTableView(*data);
        view->SetWindow(window.get());
        grid = view->Grid();
        window->resize(1000, grid->horizontalHeader()->sizeHint().height() +
                                 40 * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
        window->show();
        QApplication::processEvents();
    }
    void Paint()
    {
        if (!grid)
            return;
        QApplication::processEvents();
        grid->viewport()->repaint();
    }

    // The table file as it was written, with the data set open on it.
    void Renew()
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        ds.Close();
        CopyFile(pristine, table);
        ds.Open();
    }

    QTemporaryDir dir;
    QObject owner;
    MxProject* project = nullptr;
    MxDBTable* data = nullptr;
    QString table;
    QString pristine;
    int date = 0;
    int length = 0;
    QList<int> fields;
    std::unique_ptr<QWidget> window;
    MxTableView* view = nullptr;
    TTableGrid* grid = nullptr;
};

double MillisecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

struct Figures
{
    std::vector<double> tableMs;
    std::vector<double> storeMs;
    std::vector<double> peakMB;
    int structureChanges = 0;
    bool sameFile = true;
};

void TableSort(SortProject& p, Figures& figures, QByteArray& sorted)
{
    p.Renew();
    p.Paint();
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    const QMetaObject::Connection counting =
        QObject::connect(&ds, &TBinaryDataSet::structureChanged, [&] { ++figures.structureChanges; });
    TSortInfo request(*p.data);
    request.Range.reset();
    request.Fields = p.fields;
    const double before = StatusKB("VmRSS") / 1024;
    ResetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    p.data->SortRecords(request);
    figures.tableMs.push_back(MillisecondsSince(start));
    p.Paint();
    figures.peakMB.push_back(StatusKB("VmHWM") / 1024 - before);
    QObject::disconnect(counting);
    QFile file(p.table);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.read(1 << 20);
    if (sorted.isEmpty())
        sorted = bytes;
    figures.sameFile = figures.sameFile && bytes == sorted;
}

void StoreSort(SortProject& p, Figures& figures, const QByteArray& sorted)
{
    p.Renew();
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    const auto start = std::chrono::steady_clock::now();
    ds.SortRecords(p.fields, true, 1, static_cast<int>(kRecords));
    figures.storeMs.push_back(MillisecondsSince(start));
    QFile file(p.table);
    file.open(QIODevice::ReadOnly);
    figures.sameFile = figures.sameFile && (sorted.isEmpty() || file.read(1 << 20) == sorted);
}

void Range(const char* name, const std::vector<double>& v, const char* unit)
{
    std::printf("%-28s median %8.1f %s  range %8.1f .. %8.1f\n", name, Median(v), unit,
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--keys=", 7) == 0)
            g_keys = std::clamp(std::atoi(argv[i] + 7), 1, 10);
        else if (std::strcmp(argv[i], "--window") == 0)
            g_window = true;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentMessageService messages;
    MessageService::install(&messages);
    int rc = 0;
    {
        SortProject p;
        if (g_window)
            p.OpenWindow();
        Figures figures;
        QByteArray sorted;
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                TableSort(p, figures, sorted);
                StoreSort(p, figures, sorted);
            } else {
                StoreSort(p, figures, sorted);
                TableSort(p, figures, sorted);
            }
        }
        std::vector<double> ratios;
        for (int i = 0; i < kRounds; ++i)
            ratios.push_back(figures.tableMs[i] / figures.storeMs[i]);
        const double keysMB = kRecords * kKeyBytesPerRecord / (1 << 20);
        const double peak = *std::max_element(figures.peakMB.begin(), figures.peakMB.end());
        std::printf("%lld records, %d rounds, %d sort fields%s\n", static_cast<long long>(kRecords), kRounds, g_keys,
                    g_window ? ", the table open in its window" : "");
        Range("table sort (default)", figures.tableMs, "ms");
        Range("store SortRecords", figures.storeMs, "ms");
        Range("ratio table / store", ratios, "  ");
        Range("peak memory added", figures.peakMB, "MB");
        std::printf("sort keys %.1f MB; peak allowed %.1f MB (keys + %.0f MB, at most %.0f MB)\n", keysMB,
                    std::min(keysMB + kBlockMB, kMaxPeakMB), kBlockMB, kMaxPeakMB);
        if (!figures.sameFile) {
            std::printf("MISSED: the two sorts wrote different files\n");
            rc = 1;
        }
        if (figures.structureChanges != 0) {
            std::printf("MISSED: the table's sort changed the table's structure %d times (rewrote it more than once)\n",
                        figures.structureChanges);
            rc = 1;
        }
        if (Median(ratios) > kMaxRatio) {
            std::printf("MISSED: table sort / store sort %.2f > %.2f\n", Median(ratios), kMaxRatio);
            rc = 1;
        }
        if (peak > std::min(keysMB + kBlockMB, kMaxPeakMB)) {
            std::printf("MISSED: peak memory %.1f MB > %.1f MB\n", peak, std::min(keysMB + kBlockMB, kMaxPeakMB));
            rc = 1;
        }
    }
    MessageService::install(nullptr);
    return rc;
}
