// The program's start: creating the game application on the demo pack up to its first drawn frame
// of the main menu (goal: at most 400 ms on llvmpipe).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_FormMain.h"
#include "Vyn_GameApp.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_ProgramServices.h"
#include "Vyn_ResourceMapElements.h"

static void BM_CreateAppToFirstMenuFrame(benchmark::State& State) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    SetExeDir(bench::DemoDir("qor_bench_program", true));
    TVynWindow window("bench", 1024, 768, true);
    TFormMain form; // no window of its own: the tools stay hidden
    TVynProgramServices services(form);
    for (auto _ : State) {
        auto* app = new TVynGameApp(&window, 1024, 768, false, nullptr, nullptr, nullptr, &services);
        app->ShowStartPage(false);
        app->Render();
        State.PauseTiming();
        delete app;
        ResetMapElements();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_CreateAppToFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK_MAIN();
