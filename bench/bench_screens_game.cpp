// The gameplay screen of the running demo mission through the game application: one 1920 x 1080
// frame on Mesa's software rasteriser (map, column, minimap, tabs) against a bare clear-and-present
// frame of the same window, and a frame's CPU time over a GL layer that draws nothing (the goal is
// at most 2 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "TestSupport.h"
#include "Vyn_GL.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_RenderGL.h"
#include "Vyn_Screens.h"

namespace {

constexpr int32_t W = 1920, H = 1080;

// The program's screens, minimap and world frame; quiet dialogs.
class TPlayServices : public TVynGameScreenServices {
public:
    void ShowWarning(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

// A GL layer with textures and buffers that draws nothing: what remains is the CPU's share.
class TSilentGL : public TVynGL {
public:
    bool HasTextures() const override { return true; }
    bool HasBuffers() const override { return true; }
    int32_t Version() const override { return 45; }
    uint32_t GenTexture() override { return ++FNext; }

private:
    uint32_t FNext = 0;
};

struct TSilentContext : TVynGLContext {
    void MakeCurrent() override {}
    void SwapBuffers() override {}
    bool SetSwapInterval(int32_t) override { return false; }
};

// The renderer over the silent layer, whatever context the application gives.
class TSilentRenderer : public TVynAppRenderer {
public:
    TSilentRenderer() : FRender((SetGL(&FGL), &FContext), W, H, false) {}
    ~TSilentRenderer() override { SetGL(nullptr); }
    TRender& Textures() override { return FRender; }
    bool IsInert() const override { return false; }
    bool IsBelowGL14() const override { return false; }
    uint16_t ScreenX() const override { return W; }
    uint16_t ScreenY() const override { return H; }
    std::string VersionText() const override { return "silent"; }
    void SetViewportSize(int32_t Width, int32_t Height) override { FRender.SetViewportSize(Width, Height); }
    void StartFrame() override { FRender.StartFrame(); }
    void ApplyBrightness(uint8_t B) override { FRender.ApplyBrightness(B); }
    void PresentFrame() override { FRender.PresentFrame(); }
    void SaveScreenshot(const std::string&) override {}

private:
    TSilentGL FGL;
    TSilentContext FContext;
    TRenderGL FRender;
};

class TSilentServices : public TPlayServices {
public:
    std::unique_ptr<TVynAppRenderer> CreateRenderer(TVynGLContext*, uint16_t, uint16_t, bool) override {
        return std::make_unique<TSilentRenderer>();
    }
};

// The demo pack in its own folder as the program folder, with the application started on it and
// the demo building mission running.
struct TRunningMission {
    std::string Dir = bench::DemoDir("qor_bench_screens_game", true);
    std::string OldExeDir = ExeDir;
    std::unique_ptr<TVynWindow> Window;
    std::unique_ptr<TVynGameApp> App;

    TRunningMission(TVynAppServices& Services, bool WithWindow) {
        SetExeDir(Dir);
        if (WithWindow) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            setenv("LP_NUM_THREADS", "0", 0);
            Window = std::make_unique<TVynWindow>("bench", W, H, true);
        }
        App = std::make_unique<TVynGameApp>(Window.get(), W, H, false, nullptr, nullptr, nullptr, &Services);
        App->StartSingleMap(Dir + "Maps/Highlands/Highlands.dat", "Highlands");
        if (!gGame) throw std::runtime_error("The demo mission did not start");
        gGame->UpdateUI(10); // the minimap's first refresh
    }
    ~TRunningMission() {
        App.reset();
        Window.reset();
        SetExeDir(OldExeDir);
        std::filesystem::remove_all(Dir);
    }
    void Frame(bool World) {
        App->Renderer->StartFrame();
        if (World) gGame->Render();
        App->Renderer->PresentFrame();
    }
};

void BM_GamePlayFrame1080(benchmark::State& State) {
    TPlayServices services;
    TRunningMission run(services, true);
    // The bare frame of the same window, timed first: the ratio is the screen's cost.
    constexpr int bareFrames = 20;
    run.Frame(false);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < bareFrames; i++) run.Frame(false);
    const double bareMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / bareFrames;
    int64_t frames = 0;
    const auto t1 = std::chrono::steady_clock::now();
    for (auto _ : State) {
        run.Frame(true);
        frames++;
    }
    const double frameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count() / double(frames);
    State.counters["bare_ms"] = bareMs;
    State.counters["vs_bare"] = bareMs > 0 ? frameMs / bareMs : 0;
}
BENCHMARK(BM_GamePlayFrame1080)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFrame1080(benchmark::State& State) {
    TPlayServices services;
    TRunningMission run(services, true);
    for (auto _ : State) run.Frame(false);
}
BENCHMARK(BM_BareFrame1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goal is at most 2 ms of CPU per frame.
void BM_GamePlayFrameSilentGL(benchmark::State& State) {
    TSilentServices services;
    TRunningMission run(services, false);
    for (auto _ : State) run.Frame(true);
}
BENCHMARK(BM_GamePlayFrameSilentGL)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
