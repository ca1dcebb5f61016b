#pragma once

// The Data file of the benchmarks that walk, test or paint Data records: a
// project in a temporary folder whose Data table holds 1,000,000 records
// from a fixed seed.  Length 50.0-500.0 and Weight 0.1-20.0 with one
// decimal, Mesh 10-80, Number 1-5.  With the red-code marks, 10 % of the
// records get Species "0" (an empty catch) and 2 % Mesh "-99" (an unknown
// mesh), drawn from a second generator of the same seed, so that the
// other values are those of the file without them.  The survey file holds
// 50,000 samples of 20 records in Date order over one year (Station 1-50,
// Gear G1-G5, Mesh 10-80), 40 species codes, Number 1-5, Length 50.0-500.0
// and Weight 1.0-2000.0.

#include <cmath>
#include <memory>
#include <random>

#include <QApplication>
#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/base/MessageService.h"
#include "core/store/KIVBinaryDataSet.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"

inline constexpr qint64 kDataBenchRecords = 1000000;

enum class TDataBenchMarks { None, RedCodes, Survey };

inline constexpr int kSurveySamples = 50000;
inline constexpr int kSurveySampleRecords = 20;

struct TDataBenchProject
{
    explicit TDataBenchProject(TDataBenchMarks marks)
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
        ds.DirectInsertRecords(kDataBenchRecords);
        if (marks == TDataBenchMarks::Survey) {
            WriteSurvey(ds, random);
            ds.SetDirectMode(false);
            return;
        }
        for (qint64 i = 0; i < kDataBenchRecords; ++i) {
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
    void WriteSurvey(KIVBinaryDataSet& ds, std::mt19937& random)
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
        for (int s = 0; s < kSurveySamples; ++s) {
            for (int r = 0; r < kSurveySampleRecords; ++r, ++i) {
                ds.DirectGoto(i);
                ds.SetAsFloat(date, kFirstDay + std::floor(s * 365.0 / kSurveySamples));
                ds.SetAsFloat(station, 1 + s % 50);
                ds.SetEditText(gear, gears[(s / 50) % 5]);
                ds.SetAsFloat(mesh, 10 + (s * 7) % 71);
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

// The main of a benchmark over the Data file: an offscreen application
// (unless a platform is chosen) whose boxes Messages answers (none shown
// without it), every registered benchmark, then the file is freed while the
// application still runs.
inline int RunDataBenchmarks(int argc, char** argv, MessageService* messages = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentMessageService silent;
    MessageService::install(messages ? messages : &silent);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DataBenchProjectSlot().reset();
    MessageService::install(nullptr);
    return 0;
}
