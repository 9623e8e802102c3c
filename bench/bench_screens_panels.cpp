// The gameplay screen of the running demo mission with its bottom strip in use (33 message icons,
// a long chat history, the chat, message or allies panel open) against the bare gameplay frame
// of the same window: the counter vs_bare is the ratio of the two frame times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "TestSupport.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_MessageList.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformWindow.h"
#include "Vyn_Screens.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"

namespace {

// Both bare and loaded frames are drawn in a window of this size, so their ratio does not mix two
// resolutions.
constexpr int32_t W = 1280, H = 800;

// Stands in for the dialogs of a real game: a warning is dropped and a question is answered yes at
// once, so a run without a user cannot stall on them.
class TPlayServices : public TVynGameScreenServices {
public:
    void ShowWarning(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

// Owns a started mission from setup to teardown. Services is declared before App, which is given
// its address.
struct TRunningMission {
    std::string Dir = bench::DemoDir("qor_bench_screens_panels", true);
    std::string OldExeDir = ExeDir;
    TPlayServices Services;
    std::unique_ptr<TVynWindow> Window;
    std::unique_ptr<TVynGameApp> App;
    TVynInterfaceGamePlay* Screen = nullptr;

    TRunningMission() {
        SetExeDir(Dir);
        // The last argument 0 keeps a value that is already in the environment, so a caller can
        // still pick another driver. It has to be set before the window is made, since SDL reads
        // it when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // For Mesa's llvmpipe, 0 turns the rasteriser threads off, which makes frame times less
        // dependent on the core count.
        setenv("LP_NUM_THREADS", "0", 0);
        Window = std::make_unique<TVynWindow>("bench", W, H, true);
        App = std::make_unique<TVynGameApp>(Window.get(), W, H, false, nullptr, nullptr, nullptr, &Services);
        App->StartSingleMap(Dir + "Maps/Highlands/Highlands.dat", "Highlands");
        // Null when there is no game or when another screen is active; both cases end in the
        // exception below.
        Screen = gGame ? dynamic_cast<TVynInterfaceGamePlay*>(gGame->ActiveInterface.get()) : nullptr;
        if (!Screen) throw std::runtime_error("The demo mission did not start");
        gGame->UpdateUI(10);
    }
    // App goes before Window because it was built on the window's raw pointer, and the directory
    // is deleted last, once ExeDir no longer points to it.
    ~TRunningMission() {
        App.reset();
        Window.reset();
        SetExeDir(OldExeDir);
        std::filesystem::remove_all(Dir);
    }
    void Frame() {
        App->Renderer->StartFrame();
        gGame->Render();
        App->Renderer->PresentFrame();
    }
    // Mean wall-clock milliseconds per frame, with ten untimed frames first. Frames is the
    // divisor, so it must be above 0.
    double FrameMs(int Frames) {
        // The first frames upload the textures.
        for (int i = 0; i < 10; i++) Frame();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < Frames; i++) Frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / Frames;
    }
    // Messages on every icon, a long chat history and the icons of a multiplayer game.
    void FillStrip() {
        for (int i = 0; i < 40; i++)
            Screen->IssueMessage(i % 4, "Message " + std::to_string(i) + "|with a second line", {20, 20});
        std::string history;
        // The separator precedes every line but the first, so 200 lines are joined by 199 bars
        // with none at the ends.
        for (int i = 0; i < 200; i++) history += (i ? "|" : "") + std::string("[$80FF80]Player[] (All): line ") + std::to_string(i);
        Screen->SetChatMessages(history);
        Screen->Image_Chat->Show();
        Screen->Image_Allies->Show();
    }
};

// The values travel through the benchmark's integer argument and are cast back in the switch.
enum TOpen { opChat, opMessage, opAllies };

void BM_GamePlayPanels(benchmark::State& State) {
    TRunningMission run;
    // Measured before FillStrip, or the filled strip would already be part of the bare time.
    const double bareMs = run.FrameMs(20);
    run.FillStrip();
    switch (TOpen(State.range(0))) {
    case opChat:
        run.Screen->OpenChat();
        break;
    case opMessage:
        run.Screen->ShowMessage(3);
        break;
    case opAllies:
        run.Screen->OpenAllies();
        break;
    }
    int64_t frames = 0;
    const auto t1 = std::chrono::steady_clock::now();
    for (auto _ : State) {
        run.Frame();
        frames++;
    }
    // For example, 60 frames in 300 ms give 5 ms; with a bareMs of 4, vs_bare is 1.25.
    const double frameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count() / double(frames);
    State.counters["bare_ms"] = bareMs;
    State.counters["vs_bare"] = bareMs > 0 ? frameMs / bareMs : 0;
}
// Real time makes the library judge the run by the wall clock, the same measure as bareMs and
// frameMs.
BENCHMARK(BM_GamePlayPanels)->Arg(opChat)->Arg(opMessage)->Arg(opAllies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
