// One frame of the main menu at 1920 x 1080 on the software rasteriser, against a bare frame
// (start and present only): the ratio is what the menu's controls cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "BenchSupport.h"
#include "Vyn_AppServices.h"
#include "Vyn_GameApp.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_Screens.h"

namespace {

constexpr int32_t W = 1920, H = 1080;

class TBenchServices : public TVynAppServices {
public:
    std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t Width, uint16_t Height) override {
        return CreateMainMenuScreen(Width, Height);
    }
};

struct TScene {
    TBenchServices Services;
    TVynWindow Window{"bench", W, H, true};
    std::unique_ptr<TVynGameApp> App;
    TScene() {
        App = std::make_unique<TVynGameApp>(&Window, W, H, false, nullptr, nullptr, nullptr, &Services);
        App->ShowStartPage(false);
        App->Resize(W, H);
    }
};

TScene& Scene() {
    static TScene* s = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        SetExeDir(bench::DemoDir("qor_bench_menu", true));
        return new TScene; // lives to the end of the program, with the GL context
    }();
    return *s;
}

double gBareSeconds = 0;

double PerFrame(const benchmark::State& State, std::chrono::steady_clock::time_point T0) {
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    return State.iterations() ? total / double(State.iterations()) : 0;
}

void BM_BareFrame(benchmark::State& State) {
    TScene& s = Scene();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : State) {
        s.App->Renderer->StartFrame();
        s.App->Renderer->PresentFrame();
    }
    gBareSeconds = PerFrame(State, t0);
}

void BM_MainMenuFrame(benchmark::State& State) {
    TScene& s = Scene();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : State) s.App->Render();
    const double per = PerFrame(State, t0);
    State.counters["vs_bare"] = gBareSeconds > 0 ? per / gBareSeconds : 0;
}

} // namespace

BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
