// The computer players at work, headless. Each reports world ticks per second and peak memory.
//   BM_DemoMissionAI:       the demo building mission started from its files, its two computer
//                           players building their towns, 12,000 ticks from the start.
//   BM_LateGameAI:          eight computer players at war on the largest map, about 3,000 units
//                           and 800 houses; the goal is 1,000 ticks per second on one core.
//   BM_LateGameNoAI:        the same game with the players' AI left out: the AI's share is the
//                           ratio of the two.
//   BM_AIFieldsLargestMap:  the influence maps of eight players and the navigation mesh of a
//                           256 x 256 map strewn with rocks.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BenchSupport.h"
#include "DemoMenu.h"
#include "LateGameScenario.h"
#include "Vyn_AI.h"
#include "Vyn_AIFieldsFull.h"
#include "Vyn_Game.h"
#include "Vyn_Locales.h"
#include "Vyn_Random.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceMapElements.h"

namespace {

const bench::TKindTables& Tables() {
    static const bench::TKindTables tables;
    return tables;
}

void BM_DemoMissionAI(benchmark::State& State) {
    constexpr uint32_t TICKS = 12000;
    const std::string dir = bench::DemoDir("qor_bench_demoai", true);
    const std::string old = ExeDir;
    SetExeDir(dir);
    InstallComputerPlayers();
    uint64_t ticks = 0;
    double peak = 0, houses = 0, units = 0;
    {
        const TDemoMenu menu(dir);
        for (auto _ : State) {
            State.PauseTiming();
            bench::ResetPeakRss();
            new TVynGame(sm_Single, nullptr, nullptr);
            gGame->SetKindTables(Tables().Units.get(), Tables().Houses.get());
            gGame->GameStart(dir + "Maps/Highlands/Highlands.dat", "Highlands");
            gGame->SetSpeed(300);
            State.ResumeTiming();
            const uint32_t from = gGame->GameTick;
            while (gGame->GameTick < from + TICKS) gGame->GameTimerTick();
            State.PauseTiming();
            ticks += gGame->GameTick - from;
            peak = std::max(peak, bench::PeakRssMiB());
            houses = units = 0;
            for (int32_t p = 0; p < gPlayers->Count(); p++) {
                houses += gPlayers->GetPlayer(p).Houses.Count();
                units += gPlayers->GetPlayer(p).Units.Count();
            }
            delete gGame;
            State.ResumeTiming();
        }
    }
    UninstallComputerPlayers();
    ResetMapElements();
    SetExeDir(old);
    std::filesystem::remove_all(dir);
    State.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    State.counters["houses_at_end"] = houses;
    State.counters["units_at_end"] = units;
    State.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_DemoMissionAI)->Iterations(2)->Unit(benchmark::kMillisecond);

// Ticks 1..TICKS of the late game; each iteration is one game.
void LateGame(benchmark::State& State, bool Computers) {
    constexpr uint32_t TICKS = 2000;
    if (Computers) InstallComputerPlayers();
    uint64_t ticks = 0;
    double peak = 0, units = 0, houses = 0, unitsEnd = 0, housesEnd = 0;
    for (auto _ : State) {
        State.PauseTiming();
        bench::ResetPeakRss();
        auto w = std::make_unique<late::TLateWorld>(Tables().Units.get(), Tables().Houses.get(), Tables().Tiles,
                                                    true);
        units = w->CountUnits();
        houses = w->CountHouses();
        State.ResumeTiming();
        for (uint32_t t = 1; t <= TICKS; t++) w->Tick(t);
        ticks += TICKS;
        State.PauseTiming();
        peak = std::max(peak, bench::PeakRssMiB());
        unitsEnd = w->CountUnits();
        housesEnd = w->CountHouses();
        w.reset();
        State.ResumeTiming();
    }
    if (Computers) UninstallComputerPlayers();
    State.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    State.counters["units_at_start"] = units;
    State.counters["houses_at_start"] = houses;
    State.counters["units_at_end"] = unitsEnd;
    State.counters["houses_at_end"] = housesEnd;
    State.counters["peak_rss_MiB"] = peak;
}
void BM_LateGameAI(benchmark::State& State) {
    LateGame(State, true);
}
void BM_LateGameNoAI(benchmark::State& State) {
    LateGame(State, false);
}
BENCHMARK(BM_LateGameAI)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LateGameNoAI)->Iterations(2)->Unit(benchmark::kMillisecond);

// 256 x 256 tiles of grass with cliffs of 1 to 8 tiles a side, and eight players' home grounds.
void BM_AIFieldsLargestMap(benchmark::State& State) {
    bench::TTempExeDir exe("qor_bench_aifields"); // the influence bitmaps go there
    const bool influence = SW_AI_INFLUENCE_MAPS, navmesh = SW_AI_NAVMESH;
    SW_AI_INFLUENCE_MAPS = SW_AI_NAVMESH = true;
    TTerrain terrain;
    terrain.SetDataTables(Tables().Tiles, TTerrainObjectData());
    SetRandomSeed(1);
    terrain.CreateBlankMap(257, 257, false);
    SetRandomSeed(7);
    for (int y = 1; y <= terrain.MapY; y++)
        for (int x = 1; x <= terrain.MapX; x++) terrain.Land(y, x).Height = 30;
    for (int rock = 0; rock < 160; rock++) {
        const int w = 1 + SeededRandom(8), h = 1 + SeededRandom(8);
        const int x0 = 2 + SeededRandom(terrain.MapX - 12), y0 = 2 + SeededRandom(terrain.MapY - 12);
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) terrain.Land(y, x).Terrain = 212;
    }
    const TVynRect all = MakeRect(1, 1, int16_t(terrain.MapX), int16_t(terrain.MapY));
    terrain.UpdatePassability(all);
    for (int p = 0; p < 8; p++)
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 30; x++)
                terrain.Land(10 + (p % 2) * 200 + y, 10 + (p / 2) * 60 + x).TileOwner = int8_t(p);
    gTerrain = &terrain;
    TVynPlayersCollection players;
    gPlayers = &players;
    players.AddPlayers(8);
    double vertices = 0, triangles = 0, outlines = 0, peak = 0;
    for (auto _ : State) {
        bench::ResetPeakRss();
        TVynAIFieldsFull f;
        f.RefreshNavMesh();
        f.SetupInfluenceArrays();
        f.ComputeInfluence();
        vertices = double(f.NavMesh.Nodes.size());
        triangles = double(f.NavMesh.Polygons.size());
        outlines = f.SimplifiedOutlines.Count;
        peak = std::max(peak, bench::PeakRssMiB());
    }
    gPlayers = nullptr;
    gTerrain = nullptr;
    SW_AI_INFLUENCE_MAPS = influence;
    SW_AI_NAVMESH = navmesh;
    State.counters["outlines"] = outlines;
    State.counters["vertices"] = vertices;
    State.counters["triangles"] = triangles;
    State.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_AIFieldsLargestMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
