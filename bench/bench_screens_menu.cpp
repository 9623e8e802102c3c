// One frame of the main menu at 1920 x 1080 on the software rasteriser, against a bare frame
// (start and present only): the ratio is what the menu's controls cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "BenchMenuScene.h"

namespace {

constexpr int32_t W = 1920, H = 1080;

bench::TMenuScene& Scene() {
    return bench::MenuScene("qor_bench_menu", true, W, H);
}

double gBareSeconds = 0;

double PerFrame(const benchmark::State& State, std::chrono::steady_clock::time_point T0) {
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    return State.iterations() ? total / double(State.iterations()) : 0;
}

void BM_BareFrame(benchmark::State& State) {
    bench::TMenuScene& s = Scene();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : State) {
        s.App->Renderer->StartFrame();
        s.App->Renderer->PresentFrame();
    }
    gBareSeconds = PerFrame(State, t0);
}

void BM_MainMenuFrame(benchmark::State& State) {
    bench::TMenuScene& s = Scene();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : State) s.App->Render();
    const double per = PerFrame(State, t0);
    State.counters["vs_bare"] = gBareSeconds > 0 ? per / gBareSeconds : 0;
}

} // namespace

BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
