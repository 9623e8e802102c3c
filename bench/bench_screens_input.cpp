// One scripted input event on a busy gameplay screen (the demo mission with a few hundred more
// warriors, the militia selected): a pointer move that shapes the cursor, a step of a road drag,
// and a right click that orders the army. The goal is well under a millisecond per event.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "Vyn_CursorState.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_Paths.h"
#include "Vyn_Screens.h"
#include "Vyn_Terrain.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

namespace {

class TPlayServices : public TVynGameScreenServices {
public:
    void ShowWarning(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

struct TBusyGame {
    std::string Dir = bench::DemoDir("qor_bench_screens_input", true);
    std::string OldExeDir = ExeDir;
    TPlayServices Services;
    std::unique_ptr<TVynGameApp> App;
    TVynInterfaceGamePlay* Screen = nullptr;
    TVynUnitWarrior* Militia = nullptr;
    TVynPoint Start;

    TBusyGame() {
        SetExeDir(Dir);
        App = std::make_unique<TVynGameApp>(nullptr, 1024, 768, false, nullptr, nullptr, nullptr, &Services);
        App->StartSingleMap(Dir + "Maps/Highlands/Highlands.dat", "Highlands");
        if (!gGame || !gLocalPlayer) throw std::runtime_error("The demo mission did not start");
        Screen = dynamic_cast<TVynInterfaceGamePlay*>(gGame->ActiveInterface.get());
        for (int32_t i = 0; i < gLocalPlayer->Units.Count() && !Militia; i++)
            Militia = dynamic_cast<TVynUnitWarrior*>(gLocalPlayer->Units.GetUnit(i));
        if (!Screen || !Militia) throw std::runtime_error("No screen or no militia");
        Start = Militia->CurrPosition;
        // Groups of every player spread over the map.
        for (int32_t p = 0; p < gPlayers->Count(); p++)
            for (int32_t k = 0; k < 8; k++)
                gPlayers->GetPlayer(p).AddUnitGroup(
                    uk_Militia, {uint16_t(20 + 12 * k), uint16_t(20 + 30 * p)}, dir_S, 5, 20, false);
        gPlayers->SelectedObj = Militia;
        Screen->SetViewPosition({float(Start.X), float(Start.Y)});
    }
    ~TBusyGame() {
        App.reset();
        SetExeDir(OldExeDir);
        std::filesystem::remove_all(Dir);
    }
};

void BM_InputPointerMove(benchmark::State& State) {
    TBusyGame g;
    int32_t i = 0;
    for (auto _ : State) {
        const int32_t x = 400 + (i++ % 400);
        g.App->MouseMove(0, x, 380);
    }
}
BENCHMARK(BM_InputPointerMove)->Unit(benchmark::kMicrosecond);

void BM_InputRoadDragStep(benchmark::State& State) {
    TBusyGame g;
    CursorState.Mode = cm_Road;
    const uint8_t held = TShiftState{ssLeft}.Bits();
    g.App->MouseDown(mbLeft, held, 400, 300);
    int32_t i = 0;
    for (auto _ : State) {
        const int32_t x = 400 + 40 * (i++ % 10);
        g.App->MouseMove(held, x, 300);
    }
    g.App->MouseUp(mbLeft, 0, 400, 300);
    CursorState.Mode = cm_Select;
}
BENCHMARK(BM_InputRoadDragStep)->Unit(benchmark::kMicrosecond);

// A press and a release: two events per iteration.
void BM_InputRightClickOrder(benchmark::State& State) {
    TBusyGame g;
    const uint8_t held = TShiftState{ssRight}.Bits();
    for (auto _ : State) {
        g.App->MouseMove(0, 600, 400);
        g.App->MouseDown(mbRight, held, 600, 400);
        g.App->MouseUp(mbRight, 0, 600, 400);
    }
    State.counters["commands"] = double(gGame->GameInputProcess->Count());
}
BENCHMARK(BM_InputRightClickOrder)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
