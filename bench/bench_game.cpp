// A headless game at the fastest speed: timer events of 75 ticks each on a 64 x 64 map where two
// players' serfs walk and stay. Reports game ticks per second of wall time.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "DemoMenu.h"
#include "DataGen_Demo.h"
#include "Vyn_Game.h"
#include "Vyn_GameInputMulti.h"
#include "Vyn_GameReplay.h"
#include "Vyn_Locales.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"

namespace {

// Walks to a random tile, stays a while, for ever.
class TBusyTask : public TUnitTask {
public:
    explicit TBusyTask(TVynUnit* U) : TUnitTask(U, utk_BuildRoad) {}
    TTaskOutcome Execute() override {
        if (Phase++ % 2 == 0) {
            const TVynPoint to = MakePoint(uint16_t(2 + SeededRandom(gTerrain->MapX - 3)),
                                           uint16_t(2 + SeededRandom(gTerrain->MapY - 3)));
            if (gTerrain->Route_CanBeMade(Unit->CurrPosition, to, 0, CanWalk)) {
                Unit->SetActionWalk(to, ua_Walk);
                return tr_Running;
            }
        }
        Unit->SetActionStay(5 + SeededRandom(10), ua_Walk);
        return tr_Running;
    }
};

void BM_GameTicksFastest(benchmark::State& State) {
    static const bench::TKindTables tables;
    bench::TTempExeDir exe("qor_bench_game"); // the game writes its base save there
    new TVynGame(sm_Single, nullptr, nullptr);
    gGame->SetKindTables(tables.Units.get(), tables.Houses.get());
    TTerrainObjectData objects;
    for (int o = 0; o < 256; o++) objects.AnimCount[o] = 1;
    gTerrain->SetDataTables(tables.Tiles, objects);
    SetRandomSeed(1);
    gTerrain->CreateBlankMap(65, 65, false);
    for (int y = 1; y <= 65; y++)
        for (int x = 1; x <= 65; x++) gTerrain->Land(y, x).Height = 30;
    const TVynRect all = MakeRect(1, 1, 65, 65);
    gTerrain->UpdatePassability(all);
    gTerrain->UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
    gPlayers = new TVynPlayersCollection();
    SetPlayersContext(gPlayers);
    gPlayers->AddPlayers(2);
    gPlayers->GetPlayer(0).PlayerType = pct_Human;
    const int32_t perPlayer = int32_t(State.range(0));
    for (int32_t p = 0; p < 2; p++)
        for (int32_t i = 0; i < perPlayer; i++) {
            TVynUnit* u = gPlayers->GetPlayer(p).AddUnit(
                uk_Serf, MakePoint(uint16_t(4 + (i % 28) * 2), uint16_t(4 + p * 30 + i / 28 * 2)), false,
                false);
            u->SetUnitTask(new TBusyTask(u));
        }
    gGame->StartFromWorld("Bench", 0);
    gGame->SetSpeed(300);
    uint64_t ticks = 0;
    for (auto _ : State) {
        const uint32_t before = gGame->GameTick;
        gGame->GameTimerTick();
        ticks += gGame->GameTick - before;
    }
    State.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    State.counters["units"] = double(2 * perPlayer);
    int32_t walking = 0, dead = 0;
    for (int32_t p = 0; p < 2; p++)
        for (int32_t i = 0; i < gPlayers->GetPlayer(p).Units.Count(); i++) {
            const TVynUnit* u = gPlayers->GetPlayer(p).Units.Items(i);
            if (u->UnitAction && u->UnitAction->ActName() == uak_WalkTo) walking++;
            if (u->IsDeadOrDying()) dead++;
        }
    State.counters["walking_at_end"] = double(walking);
    State.counters["dead_at_end"] = double(dead);
    delete gGame;
}
// 200 events are 15,000 ticks: well before the serfs would starve.
BENCHMARK(BM_GameTicksFastest)->Arg(20)->Arg(100)->Iterations(200)->Unit(benchmark::kMillisecond);

// A single-player start of the 128 x 128 demo mission from its files: the script, the map, the
// players, the events, the base save and the view. The goal is at most 200 ms.
void BM_GameStartDemoMission(benchmark::State& State) {
    static const bench::TKindTables tables;
    const std::string dir = bench::DemoDir("qor_bench_gamestart", true);
    const std::string old = ExeDir;
    SetExeDir(dir);
    {
        const TDemoMenu menu(dir);
        const std::string mission = dir + "Maps/Highlands/Highlands.dat";
        int32_t houses = 0;
        for (auto _ : State) {
            new TVynGame(sm_Single, nullptr, nullptr);
            gGame->SetKindTables(tables.Units.get(), tables.Houses.get());
            gGame->GameStart(mission, "Highlands");
            State.PauseTiming();
            houses = 0;
            for (int32_t p = 0; p < gPlayers->Count(); p++) houses += gPlayers->GetPlayer(p).Houses.Count();
            delete gGame;
            State.ResumeTiming();
        }
        State.counters["houses"] = double(houses);
    }
    SetExeDir(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameStartDemoMission)->Unit(benchmark::kMillisecond);

// Two lobby slots bound to players 0 and 1; what is sent goes nowhere.
class TBenchNetwork : public TVynNetworking {
public:
    int32_t SlotCount() const override { return 2; }
    TVynNetSlot GetSlot(int32_t Slot) const override {
        TVynNetSlot s;
        s.Nickname = Slot == 1 ? "Ann" : "Bob";
        s.StartLocation = Slot;
        return s;
    }
    int32_t SlotOfPlayer(int32_t PlayerIndex) const override { return PlayerIndex + 1; }
    int32_t MyIndex() const override { return 1; }
    bool IsConnected() const override { return true; }
    bool IsInGame() const override { return true; }
};

// A peer's command pack of N field plans as it arrives: decoded, every command checked, taken into
// its tick's slot. Reports packs per second.
void BM_MultiplayerReceivePack(benchmark::State& State) {
    static const bench::TKindTables tables;
    bench::TTempExeDir exe("qor_bench_mppack");
    TBenchNetwork net;
    new TVynGame(sm_Multiplayer, nullptr, &net);
    gGame->SetKindTables(tables.Units.get(), tables.Houses.get());
    gTerrain->SetDataTables(tables.Tiles, TTerrainObjectData{});
    gTerrain->CreateBlankMap(65, 65, false);
    gPlayers = new TVynPlayersCollection();
    SetPlayersContext(gPlayers);
    gPlayers->AddPlayers(2);
    for (int32_t p = 0; p < 2; p++) gPlayers->GetPlayer(p).PlayerType = pct_Human;
    gGame->StartFromWorld("Bench", 0);
    auto& queue = dynamic_cast<TGameInputProcess_Multi&>(*gGame->GameInputProcess);

    TVynMemoryStream s;
    s.WriteByte(MP_MSG_COMMANDS);
    s.WriteCardinal(5);
    s.WriteSignedByte(1);
    TCommandsPack pack;
    for (int32_t i = 0; i < State.range(0); i++) {
        TGameInputCommand c = TGameInputProcess::MakeCommand(pc_ToggleFieldPlan, {3 + i % 60, 3 + i / 60, 1});
        c.PlayerIndex = 1;
        pack.Add(c);
    }
    pack.Save(s);
    const std::string text(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
    for (auto _ : State) queue.ReceivePacket(2, text);
    State.counters["packs_per_s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["taken"] = queue.Received(5, 1) ? double(queue.Pack(5, 1).Count()) : 0;
    delete gGame;
}
// 500 commands of 20 bytes fill the largest message payload.
BENCHMARK(BM_MultiplayerReceivePack)->Arg(1)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
