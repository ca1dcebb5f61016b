// Moving through the Data table's window: an offscreen grid of 40 rows and
// 16 columns over the Data file with its red codes (1,000,000 records;
// --records=N for another size), a connected Length-range query, sample
// rows coloured and red codes marked.
// - Page Down: from the middle record each iteration is one Page Down and
//   the repaint of the page; the first paint (which finds the sample groups
//   above the page) is not timed.  Target: at most 16 ms.
// - The first Ctrl+End: from the top, with the sample groups not yet known
//   (as after opening the table), the jump to the last record and the
//   repaint of its page.  Target: at most 100 ms.
// The program names a missed target and answers 1.
#include <cstdio>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "bench/DataBenchFile.h"
#include "bench/MedianRatios.h"
#include "core/base/MessageService.h"
#include "project/ProjectProperties.h"
#include "project/ui/TableView.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"

namespace {

constexpr int kRows = 40;
constexpr int kColumns = 16;
constexpr int kColumnWidth = 64;
constexpr double kMaxPageDownMs = 16;
constexpr double kMaxFirstCtrlEndMs = 100;

qint64 g_records = kDataBenchRecords;

// The Data file with its red codes, written once for all the rounds (at
// 10,000,000 records writing it takes minutes).
struct TRedCodesFile : TDataBenchProject
{
    TRedCodesFile() : TDataBenchProject(TDataBenchMarks::RedCodes, g_records) {}
};

void PressKey(QWidget* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(grid, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(grid, &release);
}

// The Data table's window as the benchmarks page through it.
struct DataWindow
{
    DataWindow() : p(SharedBenchProject<TRedCodesFile>())
    {
        MessageService::install(&messages);
        AMxProjectProperties* properties = p.project->GetProperties();
        properties->SetColourSampleRows(true);
        properties->SetMarkRedCode(true);
        MxValidationQuery* query =
            MxValidationQuery::Make(p.project->Database()->QueryManager(), QueryKind::Selection, nullptr);
        query->SetTable(p.data);
        query->SetTextMode(true);
        query->SetQueryText(QStringLiteral("(100 <= Field('Length')) and (Field('Length') <= 300)"));
        p.data->SetQuery(query);

        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MxTableView(*p.data);
        view->SetWindow(&window);
        grid = view->Grid();
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            grid->horizontalHeader()->resizeSection(column, kColumnWidth);
        const int frame = 2 * grid->frameWidth();
        window.resize(kColumns * kColumnWidth + grid->verticalScrollBar()->sizeHint().width() + frame,
                      grid->horizontalHeader()->sizeHint().height() +
                          kRows * grid->verticalHeader()->defaultSectionSize() + frame);
        window.show();
        QApplication::processEvents();
        page = QImage(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~DataWindow()
    {
        delete view;
        MessageService::install(nullptr);
    }
    void Paint() { grid->viewport()->render(&page); }
    // The sample groups become unknown again, as after opening the table.
    void ForgetGroups()
    {
        KIVBinaryDataSet& ds = *p.data->GetDataset();
        std::uint32_t mask = 0;
        for (int field : ds.GroupFields())
            mask |= 1u << field;
        ds.SetGroupDef(mask, ds.FieldCount());
    }

    SilentMessageService messages;
    TDataBenchProject& p;
    QWidget window;
    MxTableView* view = nullptr;
    TTableGrid* grid = nullptr;
    QImage page;
};

}  // namespace

static void BM_PageDown(benchmark::State& state)
{
    DataWindow w;
    w.grid->setCurrentIndex(w.grid->model()->index(static_cast<int>(g_records / 2) - 1, 1));
    w.grid->scrollTo(w.grid->currentIndex(), QAbstractItemView::PositionAtTop);
    w.Paint();
    state.counters["rows"] = w.grid->VisibleRowCount();
    state.counters["columns"] = w.grid->model()->columnCount();
    for (auto _ : state) {
        PressKey(w.grid, Qt::Key_PageDown);
        w.Paint();
    }
    state.counters["record"] = w.p.data->GetDataset()->RecNo();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

static void BM_FirstCtrlEnd(benchmark::State& state)
{
    DataWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        PressKey(w.grid, Qt::Key_Home, Qt::ControlModifier);
        w.Paint();
        w.ForgetGroups();
        state.ResumeTiming();
        PressKey(w.grid, Qt::Key_End, Qt::ControlModifier);
        w.Paint();
    }
    if (w.p.data->GetDataset()->RecNo() != g_records)
        state.SkipWithError("Ctrl+End did not reach the last record");
}
BENCHMARK(BM_FirstCtrlEnd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    TakeSurveyRecordCount(argc, argv, g_records);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeInterleaved(argc, argv, 5);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    DataBenchProjectSlot().reset();
    int rc = reporter.failed ? 1 : 0;
    const auto median = [&](const char* name) {
        const auto found = reporter.realMilliseconds.find(name);
        return found == reporter.realMilliseconds.end() ? -1.0 : found->second;
    };
    const double pageDown = median("BM_PageDown");
    const double ctrlEnd = median("BM_FirstCtrlEnd");
    std::printf("medians over %lld records: Page Down %.1f ms (target <= %.0f), first Ctrl+End %.1f ms "
                "(target <= %.0f)\n",
                static_cast<long long>(g_records), pageDown, kMaxPageDownMs, ctrlEnd, kMaxFirstCtrlEndMs);
    if (pageDown > kMaxPageDownMs) {
        std::printf("MISSED: Page Down takes more than %.0f ms\n", kMaxPageDownMs);
        rc = 1;
    }
    if (ctrlEnd > kMaxFirstCtrlEndMs) {
        std::printf("MISSED: the first Ctrl+End takes more than %.0f ms\n", kMaxFirstCtrlEndMs);
        rc = 1;
    }
    return rc;
}
