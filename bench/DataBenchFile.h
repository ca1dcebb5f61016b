#pragma once

// The Data file of the benchmarks that walk, test or paint Data records: a
// project in a temporary folder whose Data table holds 1,000,000 records
// from a fixed seed.  Length 50.0-500.0 and Weight 0.1-20.0 with one
// decimal, Mesh 10-80, Number 1-5.  With the red-code marks, 10 % of the
// records get Species "0" (an empty catch) and 2 % Mesh "-99" (an unknown
// mesh), drawn from a second generator of the same seed, so that the
// other values are those of the file without them.  The survey file holds
// samples of 20 records (50,000 in the file of 1,000,000 records) in Date
// order over one year (Station 1-50, Gear G1-G5, Mesh 10-80), 40 species
// codes, Number 1-5, Length 50.0-500.0 and Weight 1.0-2000.0.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/MedianRatios.h"
#include "core/base/MessageService.h"
#include "core/store/KIVBinaryDataSet.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "queries/WalkUi.h"

inline constexpr qint64 kDataBenchRecords = 1000000;

enum class TDataBenchMarks { None, RedCodes, Survey };

inline constexpr int kSurveySamples = 50000;
inline constexpr int kSurveySampleRecords = 20;

// The walk display of a run nobody watches.
class TQuietWalkUi : public IWalkUi
{
public:
    void BeginWalk(bool, std::function<void()>) override {}
    void ShowStatus(const QString&) override {}
    void ProcessEvents() override {}
    void EndWalk() override {}
};

// What the event loop does when a command returns to it: the events posted
// meanwhile are delivered and what was left for deletion (deleteLater) is
// deleted.  A benchmark that repeats a command in a window never returns to
// the event loop, so without this the window's walk display leaves its
// objects for deletion after every run; they pile up over the repetitions,
// and every later run that looks through the window's objects slows down.
// Each side of a comparison calls it after each run alike.
inline void ReturnToEventLoop()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes --records=N out of the arguments: the size of a survey file, a
// multiple of its samples' 20 records (Records as it was without the flag).
inline void TakeSurveyRecordCount(int& argc, char** argv, qint64& records)
{
    const char* flag = "--records=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
            const long long n = std::atoll(argv[i] + std::strlen(flag));
            if (n >= kSurveySampleRecords)
                records = n / kSurveySampleRecords * kSurveySampleRecords;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

struct TDataBenchProject
{
    // Records: the size of the file (the survey's a multiple of 20).
    explicit TDataBenchProject(TDataBenchMarks marks, qint64 records = kDataBenchRecords)
    {
        project = MxProject::Make(&owner, nullptr, dir.filePath("Bench.mx2"));
        data = project->Database()->DataTable();
        KIVBinaryDataSet& ds = *data->GetDataset();
        length = data->FindColumnByCaption("Length")->GetField();
        mesh = data->FindColumnByCaption("Mesh")->GetField();
        weight = data->FindColumnByCaption("Weight")->GetField();
        number = data->FindColumnByCaption("Number")->GetField();
        species = data->FindColumnByCaption("Species")->GetField();
        constexpr unsigned kSeed = 20240601;
        std::mt19937 random(kSeed);
        std::uniform_real_distribution<double> lengths(50.0, 500.0);
        std::uniform_real_distribution<double> weights(0.1, 20.0);
        std::uniform_int_distribution<int> meshes(10, 80);
        std::uniform_int_distribution<int> numbers(1, 5);
        std::mt19937 markRandom(kSeed);
        std::uniform_int_distribution<int> percent(0, 99);
        ds.SetDirectMode(true);
        ds.DirectInsertRecords(records);
        if (marks == TDataBenchMarks::Survey) {
            WriteSurvey(ds, random, records / kSurveySampleRecords);
            ds.SetDirectMode(false);
            return;
        }
        for (qint64 i = 0; i < records; ++i) {
            ds.DirectGoto(i);
            ds.SetAsFloat(length, std::round(lengths(random) * 10) / 10);
            ds.SetAsFloat(mesh, meshes(random));
            ds.SetAsFloat(weight, std::round(weights(random) * 10) / 10);
            ds.SetAsFloat(number, numbers(random));
            if (marks == TDataBenchMarks::RedCodes) {
                if (percent(markRandom) < 10)
                    ds.SetEditText(species, QStringLiteral("0"));
                if (percent(markRandom) < 2)
                    ds.SetAsFloat(mesh, -99);
            }
            ds.DirectPost();
        }
        ds.SetDirectMode(false);
    }

    // The survey layout over the records inserted (see the file's head).
    void WriteSurvey(KIVBinaryDataSet& ds, std::mt19937& random, qint64 samples)
    {
        const int date = data->FindColumnByCaption("Date")->GetField();
        const int station = data->FindColumnByCaption("Station")->GetField();
        const int gear = data->FindColumnByCaption("Gear")->GetField();
        std::uniform_real_distribution<double> lengths(50.0, 500.0);
        std::uniform_real_distribution<double> weights(1.0, 2000.0);
        std::uniform_int_distribution<int> numbers(1, 5);
        std::uniform_int_distribution<int> speciesCodes(1, 40);
        const QString gears[] = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"),
                                 QStringLiteral("G4"), QStringLiteral("G5")};
        constexpr double kFirstDay = 44927;  // 1 January 2023
        qint64 i = 0;
        for (qint64 s = 0; s < samples; ++s) {
            for (int r = 0; r < kSurveySampleRecords; ++r, ++i) {
                ds.DirectGoto(i);
                ds.SetAsFloat(date, kFirstDay + std::floor(static_cast<double>(s) * 365.0 / static_cast<double>(samples)));
                ds.SetAsFloat(station, static_cast<double>(1 + s % 50));
                ds.SetEditText(gear, gears[(s / 50) % 5]);
                ds.SetAsFloat(mesh, static_cast<double>(10 + (s * 7) % 71));
                ds.SetEditText(species, QString::number(100 + speciesCodes(random)));
                ds.SetAsFloat(number, numbers(random));
                ds.SetAsFloat(length, std::round(lengths(random) * 10) / 10);
                ds.SetAsFloat(weight, std::round(weights(random) * 10) / 10);
                ds.DirectPost();
            }
        }
    }

    virtual ~TDataBenchProject()
    {
        if (project)
            project->Free();
    }

    TDataBenchProject(const TDataBenchProject&) = delete;
    TDataBenchProject& operator=(const TDataBenchProject&) = delete;

    QTemporaryDir dir;
    QObject owner;
    MxProject* project = nullptr;
    MxDBTable* data = nullptr;
    int length = 0;
    int mesh = 0;
    int weight = 0;
    int number = 0;
    int species = 0;
};

// The file a benchmark program builds on first use (one per program: the
// file takes a while to write); RunDataBenchmarks frees it.
inline std::unique_ptr<TDataBenchProject>& DataBenchProjectSlot()
{
    static std::unique_ptr<TDataBenchProject> project;
    return project;
}

// The program's file of type T (a TDataBenchProject), built on first use.
template <typename T>
T& SharedBenchProject()
{
    std::unique_ptr<TDataBenchProject>& slot = DataBenchProjectSlot();
    if (!slot)
        slot = std::make_unique<T>();
    return static_cast<T&>(*slot);
}

// What a benchmark program adds to the common main: the boxes' answers
// (none shown without them), interleaved repetitions whose medians the
// report reads (0: the plain run), the report printed afterwards (it
// answers the exit code), and the files of its own to free while the
// application still runs.
struct TDataBenchRun
{
    MessageService* messages = nullptr;
    int interleavedRepetitions = 0;
    std::function<int(const MedianReporter&)> report;
    std::function<void()> freeFiles;
};

// The main of a benchmark over the Data file: an offscreen application
// (unless a platform is chosen), every registered benchmark, then the file
// is freed while the application still runs.
inline int RunDataBenchmarks(int argc, char** argv, const TDataBenchRun& run)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentMessageService silent;
    MessageService::install(run.messages ? run.messages : &silent);
    int rc = 0;
    if (run.interleavedRepetitions > 0) {
        InitializeInterleaved(argc, argv, run.interleavedRepetitions);
        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        rc = reporter.failed ? 1 : 0;
        if (run.report)
            rc = std::max(rc, run.report(reporter));
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    if (run.freeFiles)
        run.freeFiles();
    DataBenchProjectSlot().reset();
    MessageService::install(nullptr);
    return rc;
}

inline int RunDataBenchmarks(int argc, char** argv, MessageService* messages = nullptr)
{
    TDataBenchRun run;
    run.messages = messages;
    return RunDataBenchmarks(argc, argv, run);
}

// RunDataBenchmarks with the repetitions of every benchmark interleaved
// (MedianRatios.h): Report gets the medians while the file still exists.
// Answers 1 when a benchmark failed.
inline int RunInterleavedDataBenchmarks(int argc, char** argv, int repetitions,
                                        const std::function<void(MedianReporter&)>& report)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentMessageService messages;
    MessageService::install(&messages);
    InitializeInterleaved(argc, argv, repetitions);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    DataBenchProjectSlot().reset();
    MessageService::install(nullptr);
    return reporter.failed ? 1 : 0;
}
