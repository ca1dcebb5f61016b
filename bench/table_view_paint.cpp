// Paging through the Data table's window: an offscreen grid of 40 rows and
// 16 columns over the 1,000,000-record Data file with its red codes, a
// connected Length-range query, sample rows coloured and red codes marked.
// From record 500,000 each iteration is one Page Down and the repaint of
// the page; the first paint (which finds the sample groups above the page)
// is not timed.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "bench/DataBenchFile.h"
#include "bench/WidgetBenchmarkMain.h"
#include "core/base/MessageService.h"
#include "project/ProjectProperties.h"
#include "project/ui/TableView.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"

namespace {

constexpr int kRows = 40;
constexpr int kColumns = 16;
constexpr int kStartRecord = 500000;
constexpr int kColumnWidth = 64;

void PageDown(QWidget* grid)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
}

}  // namespace

static void BM_PageRepaint(benchmark::State& state)
{
    SilentMessageService messages;
    MessageService::install(&messages);
    {
        TDataBenchProject p(TDataBenchMarks::RedCodes);
        AMxProjectProperties* properties = p.project->GetProperties();
        properties->SetColourSampleRows(true);
        properties->SetMarkRedCode(true);
        MxValidationQuery* query =
            MxValidationQuery::Make(p.project->Database()->QueryManager(), QueryKind::Selection, nullptr);
        query->SetTable(p.data);
        query->SetTextMode(true);
        query->SetQueryText(QStringLiteral("(100 <= Field('Length')) and (Field('Length') <= 300)"));
        p.data->SetQuery(query);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new MxTableView(*p.data);
        view->SetWindow(&window);
        TTableGrid* grid = view->Grid();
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
        grid->setCurrentIndex(grid->model()->index(kStartRecord - 1, 1));
        grid->scrollTo(grid->currentIndex(), QAbstractItemView::PositionAtTop);
        QImage page(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        grid->viewport()->render(&page);

        state.counters["rows"] = grid->VisibleRowCount();
        state.counters["columns"] = grid->model()->columnCount();
        for (auto _ : state) {
            PageDown(grid);
            grid->viewport()->render(&page);
        }
        state.counters["record"] = p.data->GetDataset()->RecNo();
        state.SetItemsProcessed(state.iterations());
        delete view;
    }
    MessageService::install(nullptr);
}
BENCHMARK(BM_PageRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
