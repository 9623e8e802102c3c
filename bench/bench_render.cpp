// The GL renderer on Mesa's software rasteriser: a 1920 x 1080 frame of the 128 x 128 demo map's
// terrain zoomed in and fully out against a bare clear-and-present frame, the whole map frame
// (terrain and depth-sorted map objects) at both zooms, and loading the whole
// demo pack into the GL renderer (time and peak resident memory).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "BenchSupport.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_GL.h"
#include "Vyn_Locales.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderPool.h"
#include "Vyn_RenderTerrain.h"
#include "Vyn_Resource.h"
#include "Vyn_Terrain.h"
#include "Vyn_Viewport.h"

namespace {

constexpr int32_t W = 1920, H = 1080;

std::string DemoDir() {
    static const std::string dir = bench::DemoDir("qor_bench_render", true);
    return dir;
}
using bench::PeakRssMiB;
using bench::ResetPeakRss;

// One window, renderer and loaded demo pack for the frame benchmarks. The map frames draw the whole
// render pool frame: terrain, overlays, map objects depth-sorted and the cursor.
struct TScene {
    TVynLocales Locales;
    TVynWindow Window;
    TVynGLDriver Driver;
    std::unique_ptr<TRenderGL> Render;
    std::unique_ptr<TResource> Res;
    std::unique_ptr<TTerrain> Terrain;
    std::unique_ptr<TRenderPoolGL> Pool;
    TViewport View{W, H};

    TScene() : Locales(DemoDir() + "data/locales.txt"), Window("bench", W, H, true) {
        gLocales = &Locales;
        SetGL(&Driver);
        Render = std::make_unique<TRenderGL>(&Window, W, H, false);
        Res = std::make_unique<TResource>(Render.get(), nullptr, nullptr);
        gResource = Res.get();
        Res->LoadMenuResources(DemoLocale().Code);
        Res->LoadGameResources(false);
        Terrain = std::make_unique<TTerrain>();
        gTerrain = Terrain.get();
        const TDataGenMap large = DataGenDemoMapLarge();
        DataGenWriteMap(ExeDir + "bench.map", large);
        Terrain->LoadMapFile(ExeDir + "bench.map", false);
        Pool = std::make_unique<TRenderPoolGL>(Render.get());
        View.SetMapSize(Terrain->MapX, Terrain->MapY);
    }
    void MapFrame() {
        Render->StartFrame();
        Pool->DrawFrame(View);
        Render->PresentFrame();
    }
    void Frame(bool WithTerrain) {
        Render->StartFrame();
        if (WithTerrain) {
            TRenderPoolGL::ApplyMapCamera(View);
            Pool->RenderTerrain->Render(View.GetVisibleTiles(), Terrain->AnimStep, nullptr);
        }
        Render->PresentFrame();
    }
};

TScene& Scene() {
    static TScene* s = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "0", 0);
        SetExeDir(DemoDir());
        return new TScene; // lives to the end of the program, with the GL context
    }();
    return *s;
}

double gBareSeconds = 0;

double SecondsPerFrame(const benchmark::State& State, double Total) {
    return State.iterations() ? Total / double(State.iterations()) : 0;
}

void BM_BareFrame(benchmark::State& State) {
    TScene& s = Scene();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : State) s.Frame(false);
    gBareSeconds =
        SecondsPerFrame(State, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

void TerrainFrame(benchmark::State& State, float Zoom) {
    TScene& s = Scene();
    s.View.SetZoom(Zoom);
    s.View.SetPosition({64, 64});
    const TVynRect r = s.View.GetVisibleTiles();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : State) s.Frame(true);
    const double per =
        SecondsPerFrame(State, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    State.counters["tiles"] = double((r.Right - r.Left + 1) * (r.Bottom - r.Top + 1));
    State.counters["zoom"] = s.View.Zoom;
    if (gBareSeconds > 0) State.counters["x_bare_frame"] = per / gBareSeconds;
}

void BM_TerrainZoomedIn(benchmark::State& State) {
    TerrainFrame(State, 1);
}

void BM_TerrainZoomedOut(benchmark::State& State) {
    TerrainFrame(State, 0.01f); // the zoom rules raise it to the whole map's width
}

void MapFrame(benchmark::State& State, float Zoom) {
    TScene& s = Scene();
    s.View.SetZoom(Zoom);
    s.View.SetPosition({64, 64});
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : State) s.MapFrame();
    const double per =
        SecondsPerFrame(State, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    State.counters["sprites"] = s.Pool->RenderList->StatRendered;
    State.counters["zoom"] = s.View.Zoom;
    if (gBareSeconds > 0) State.counters["x_bare_frame"] = per / gBareSeconds;
}

void BM_MapFrameZoomedIn(benchmark::State& State) {
    MapFrame(State, 1);
}

void BM_MapFrameZoomedOut(benchmark::State& State) {
    MapFrame(State, 0.01f);
}

void BM_LoadDemoPackIntoGL(benchmark::State& State) {
    const std::string dir = DemoDir();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    SetExeDir(dir);
    TVynLocales locales(dir + "data/locales.txt");
    gLocales = &locales;
    ResetPeakRss();
    const double before = PeakRssMiB();
    int64_t textures = 0;
    double contextMs = 0, menuMs = 0, gameMs = 0, contextMiB = 0, firstPassMiB = 0;
    using TClock = std::chrono::steady_clock;
    auto ms = [](TClock::time_point A, TClock::time_point B) {
        return std::chrono::duration<double, std::milli>(B - A).count();
    };
    for (auto _ : State) {
        const auto t0 = TClock::now();
        TVynWindow window("bench", 800, 600, true);
        TVynGLDriver driver;
        SetGL(&driver);
        TRenderGL render(&window, 800, 600, false);
        const auto t1 = TClock::now();
        if (contextMiB == 0) contextMiB = PeakRssMiB(); // the first pass: nothing loaded yet
        TResource res(&render, nullptr, nullptr);
        res.LoadMenuResources(DemoLocale().Code);
        const auto t2 = TClock::now();
        res.LoadGameResources(false);
        const auto t3 = TClock::now();
        // A program loads once; later passes also carry what the allocator kept from earlier ones.
        if (firstPassMiB == 0) firstPassMiB = PeakRssMiB();
        contextMs += ms(t0, t1);
        menuMs += ms(t1, t2);
        gameMs += ms(t2, t3);
        textures = res.GetDATCRC() != 0;
        SetGL(nullptr);
    }
    const double n = double(State.iterations());
    State.counters["context_ms"] = contextMs / n;
    State.counters["menu_ms"] = menuMs / n;
    State.counters["game_ms"] = gameMs / n;
    State.counters["rss_with_context_MiB"] = contextMiB;
    State.counters["first_pass_peak_MiB"] = firstPassMiB;
    gLocales = nullptr;
    State.counters["peak_rss_MiB"] = PeakRssMiB();
    State.counters["rss_before_MiB"] = before;
    benchmark::DoNotOptimize(textures);
}

} // namespace

// Loading first, so that its peak is not the frame benchmarks' scene.
BENCHMARK(BM_LoadDemoPackIntoGL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainZoomedOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFrameZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFrameZoomedOut)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
