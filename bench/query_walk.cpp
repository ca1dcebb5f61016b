// Counting the records a query selects: the Data table's silent CountHits
// with a text query over 1,000,000 records, against a hand-written loop over
// the same file that reads the stored values through the store's direct
// mode and tests the same three conditions in C++.  Both must count the
// same hits.
#include <cmath>
#include <memory>
#include <random>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/store/KIVBinaryDataSet.h"
#include "core/base/MessageService.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "queries/DataSpooler.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"

namespace {

constexpr qint64 kRecords = 1000000;

const char* const kQueryText =
    "((100 <= Field('Length'))  and (Field('Length') <= 300)) and\r\n"
    "((20 <= Field('Mesh'))  and (Field('Mesh') <= 60)) and\r\n"
    "(Field('Weight') > 2 * Field('Number'))";

// A project in a temporary folder whose Data table holds the records:
// Length 50.0-500.0 and Weight 0.1-20.0 with one decimal, Mesh 10-80,
// Number 1-5, from a fixed seed.
struct WalkBenchProject
{
    WalkBenchProject()
    {
        project = MxProject::Make(&owner, nullptr, dir.filePath("Bench.mx2"));
        data = project->Database()->DataTable();
        KIVBinaryDataSet& ds = *data->GetDataset();
        length = data->FindColumnByCaption("Length")->GetField();
        mesh = data->FindColumnByCaption("Mesh")->GetField();
        weight = data->FindColumnByCaption("Weight")->GetField();
        number = data->FindColumnByCaption("Number")->GetField();
        std::mt19937 random(20240601);
        std::uniform_real_distribution<double> lengths(50.0, 500.0);
        std::uniform_real_distribution<double> weights(0.1, 20.0);
        std::uniform_int_distribution<int> meshes(10, 80);
        std::uniform_int_distribution<int> numbers(1, 5);
        ds.SetDirectMode(true);
        ds.DirectInsertRecords(kRecords);
        for (qint64 i = 0; i < kRecords; ++i) {
            ds.DirectGoto(i);
            ds.SetAsFloat(length, std::round(lengths(random) * 10) / 10);
            ds.SetAsFloat(mesh, meshes(random));
            ds.SetAsFloat(weight, std::round(weights(random) * 10) / 10);
            ds.SetAsFloat(number, numbers(random));
            ds.DirectPost();
        }
        ds.SetDirectMode(false);
        query = MxValidationQuery::Make(project->Database()->QueryManager(), QueryKind::Selection,
                                        nullptr);
        query->SetTextMode(true);
        query->SetQueryText(QString::fromLatin1(kQueryText));
        data->SetQuery(query);
    }

    ~WalkBenchProject()
    {
        if (project)
            project->Free();
    }

    QTemporaryDir dir;
    QObject owner;
    MxProject* project = nullptr;
    MxDBTable* data = nullptr;
    MxValidationQuery* query = nullptr;
    int length = 0;
    int mesh = 0;
    int weight = 0;
    int number = 0;
};

std::unique_ptr<WalkBenchProject> g_walkBenchProject;

WalkBenchProject& BenchProject()
{
    if (!g_walkBenchProject)
        g_walkBenchProject = std::make_unique<WalkBenchProject>();
    return *g_walkBenchProject;
}

int HandCount(WalkBenchProject& p)
{
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    ds.SetDirectMode(true);
    int hits = 0;
    for (qint64 i = 0; i < kRecords; ++i) {
        ds.DirectGoto(i);
        const double l = ds.GetAsFloat(p.length);
        const double m = ds.GetAsFloat(p.mesh);
        if (100 <= l && l <= 300 && 20 <= m && m <= 60 && ds.GetAsFloat(p.weight) > 2 * ds.GetAsFloat(p.number))
            ++hits;
    }
    ds.SetDirectMode(false);
    return hits;
}

}  // namespace

static void BM_HandLoop(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    int hits = 0;
    for (auto _ : state)
        hits = HandCount(p);
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);

static void BM_CountHits(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    const int expected = HandCount(p);
    int hits = 0;
    for (auto _ : state)
        hits = p.data->Spooler()->CountHits();
    if (hits != expected)
        state.SkipWithError("CountHits and the hand loop disagree");
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CountHits)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentMessageService messages;
    MessageService::install(&messages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_walkBenchProject.reset();
    MessageService::install(nullptr);
    return 0;
}
