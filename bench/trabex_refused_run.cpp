// A refused run of Trabex as the user waits for it: the lake survey whose
// 47 net numbers stand in as mesh sizes (its catches carry no selectivity
// signal, and every model's run is refused), opened in Trabex's window
// (offscreen, shown), the model chosen, then "Estimate selectivity by
// model:" clicked, then clicked again (as when the user goes back to a
// model or a range already run).  Timed is the wall-clock time of opening
// the file, and of each click to the box that refuses the run and to the
// click's end, when the pages are ready; the yardstick is the estimation
// engine's run alone on the same catches (start search and fit), which
// each of the window's runs contains.  The rest is what the window adds.
//
// The two sides alternate within each round, the window first in odd
// rounds and the engine first in even ones, so that a change of load on
// the (shared) host touches both alike; each round makes a fresh window.
// For each model the program prints the median and range of each wait.
//
// --rounds=N (5 by default); --model=N runs one model (0 normal location
// .. 4 bi-modal; by default normal scale, log-normal and bi-modal).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include "core/base/MessageService.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/ui/TBMainForm.h"
#include "selectivity/ui/TrabexServices.h"
#include "tests/selectivity/SelectivityData.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Answers every box OK and keeps the time the first one came up.
class BoxClock : public MessageService
{
public:
    MsgAnswer ask(MsgKind, const QString& text, MsgButtons, const QString&) override
    {
        if (!shown)
            shown = Clock::now();
        texts << text;
        return MsgAnswer::Ok;
    }
    std::optional<QString> openFile(const FilePrompt&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FilePrompt&) override { return std::nullopt; }
    int execDialog(QObject&) override { return 1; }

    std::optional<Clock::time_point> shown;
    QStringList texts;
};

const char* const kModelNames[] = {"normal location", "normal scale", "log-normal", "gamma", "bi-modal"};

// The waits of one window: the opening of the work file (its gear range
// shown), the first click on the estimate phase after it, and a click on it again (as when the user goes back
// to a model or a range already run), each to its box and to the end of
// the click, when the pages are ready.
struct WindowWaits
{
    double open = 0, firstBox = 0, firstPages = 0, againBox = 0, againPages = 0;
};

// A fresh window showing the gear range of the work file, then the clicks.
WindowWaits WindowRun(const QString& fileName, int model)
{
    BoxClock box;
    MessageService::install(&box);
    WindowWaits waits;
    {
        trabex::TfrmTBMainForm form;
        const Clock::time_point opening = Clock::now();
        form.ProcessCommandLine({fileName});
        waits.open = MillisecondsSince(opening, Clock::now());
        form.show();
        form.ModelBox()->setCurrentIndex(model);
        QCoreApplication::processEvents();
        for (int click = 0; click < 2; ++click) {
            box.shown.reset();
            const Clock::time_point start = Clock::now();
            form.EstimateButton()->click();
            const Clock::time_point end = Clock::now();
            if (!box.shown)
                throw std::runtime_error("the window showed no box");
            (click == 0 ? waits.firstBox : waits.againBox) = MillisecondsSince(start, *box.shown);
            (click == 0 ? waits.firstPages : waits.againPages) = MillisecondsSince(start, end);
            QCoreApplication::processEvents();
            if (form.GetSelPlotApp().RunStatus != kRunOutOfRange && form.GetSelPlotApp().RunStatus != kRunNotConverged)
                throw std::runtime_error("the window's run was not refused");
        }
    }
    MessageService::install(nullptr);
    return waits;
}

double EngineRun(const CatchData& data, int model)
{
    SelectivityEngine engine;
    LoadEngine(engine, data);
    engine.SetModelIndex(model);
    std::uint8_t status = 99;
    const Clock::time_point start = Clock::now();
    engine.RunSelectivityEstimation(status);
    const double ms = MillisecondsSince(start, Clock::now());
    if (status != kRunOutOfRange && status != kRunNotConverged)
        throw std::runtime_error("the engine's run was not refused");
    return ms;
}

struct Spread
{
    double median = 0, low = 0, high = 0;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void Print(const char* wait, const Spread& s)
{
    std::printf("  %-22s median %9.1f ms   range %9.1f .. %9.1f ms\n", wait, s.median, s.low, s.high);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 5;
    std::vector<int> models = {1, 2, 4};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--model=", 8) == 0)
            models = {std::clamp(std::atoi(argv[i] + 8), 0, 4)};
    }
    QApplication app(argc, argv);
    trabex::TTrabexServices services;
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const CatchData lake = NetNumberSurveyData();
    {
        QFile file(QStringLiteral("lake.tbe"));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(WorkFileOf(lake, "Lake"));
    }
    std::printf("A refused run on the lake survey of %zu nets, %d rounds\n", lake.sizes.size(), rounds);
    int code = 0;
    try {
        for (int model : models) {
            std::vector<double> open, firstBox, firstPages, againBox, againPages, engine;
            for (int round = 0; round < rounds; ++round) {
                WindowWaits w;
                double e = 0;
                if (round % 2 == 0) {
                    w = WindowRun(QStringLiteral("lake.tbe"), model);
                    e = EngineRun(lake, model);
                } else {
                    e = EngineRun(lake, model);
                    w = WindowRun(QStringLiteral("lake.tbe"), model);
                }
                open.push_back(w.open);
                firstBox.push_back(w.firstBox);
                firstPages.push_back(w.firstPages);
                againBox.push_back(w.againBox);
                againPages.push_back(w.againPages);
                engine.push_back(e);
            }
            std::printf("%s:\n", kModelNames[model]);
            Print("engine alone", SpreadOf(engine));
            Print("opening the file", SpreadOf(open));
            Print("first click to box", SpreadOf(firstBox));
            Print("first click to pages", SpreadOf(firstPages));
            Print("again to box", SpreadOf(againBox));
            Print("again to pages", SpreadOf(againPages));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        code = 1;
    }
    QDir::setCurrent(previous);
    return code;
}
