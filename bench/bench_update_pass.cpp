// One update pass of Morvex2's main window without a project: every toolbar
// action and every action with a shortcut through the default target (what
// the 250 ms timer, each executed command and each focus change run).
#include <QApplication>

#include <benchmark/benchmark.h>

#include "bench/WidgetBenchmarkMain.h"
#include "core/base/MessageService.h"
#include "project/ui/MorvexForm.h"

static void BM_UpdatePass(benchmark::State& state)
{
    TMorvexForm form;
    TActionManager& manager = form.ActionManager();
    state.counters["actions"] = static_cast<double>(manager.UpdatedActions().size());
    for (auto _ : state)
        manager.UpdateActions();
}
BENCHMARK(BM_UpdatePass);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
