// Saving and loading a large game: a 256 x 256 map with heights, trees and water, eight players
// with 150 walking or standing units each and their fog revealed. Reports the time of one save to
// a file and of one load into a fresh game, with the file's size.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"

namespace {

// Times writing one running game to disk and reading it back into new ones. Both benchmarks build
// the same world through the globals gGame, gTerrain and gPlayers, so the one game must be deleted
// before the next is created.
constexpr int32_t MAP = 256;
constexpr int32_t UNITS_PER_PLAYER = 150;

// Built once and kept until exit, since games are handed raw pointers into it.
const bench::TKindTables& Tables() {
    static const bench::TKindTables tables;
    return tables;
}

TTerrainObjectData Objects() {
    TTerrainObjectData objects;
    for (int o = 0; o < 256; o++) objects.AnimCount[o] = 1;
    for (int o : {89, 90, 99, 100}) objects.Flags[o] = of_AllBlocked | of_DiagonalBlocked;
    return objects;
}

// The new game is reached through gGame, and the caller must delete it.
void NewGame() {
    new TVynGame(sm_Single, nullptr, nullptr);
    gGame->SetKindTables(Tables().Units.get(), Tables().Houses.get());
    gTerrain->SetDataTables(Tables().Tiles, Objects());
}

// The game is left running as gGame.
void BuildLargeGame() {
    NewGame();
    // The fixed seed makes each run save the same map.
    SetRandomSeed(7);
    gTerrain->CreateBlankMap(MAP, MAP, false);
    for (int y = 1; y <= MAP; y++)
        for (int x = 1; x <= MAP; x++) {
            TTerrainTile& t = gTerrain->Land(y, x);
            // Heights run from 20 to 34: tile (1, 1) gets 20 + 10 % 15 = 30.
            t.Height = uint8_t(20 + (x * 7 + y * 3) % 15);
            if ((x * 31 + y * 17) % 97 == 0) t.Obj = 89;
        }
    const TVynRect all = MakeRect(1, 1, MAP, MAP);
    // Tiles were written directly, so passability is refreshed before the unit loop tests it.
    gTerrain->UpdatePassability(all);
    gTerrain->UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
    gPlayers = new TVynPlayersCollection();
    SetPlayersContext(gPlayers);
    gPlayers->AddPlayers(8);
    gPlayers->GetPlayer(0).PlayerType = pct_Human;
    for (int32_t p = 0; p < 8; p++) {
        gPlayers->GetPlayer(p).FogOfWar.RevealWholeMap();
        // Players stand in two rows of four: player 5 starts at (68, 128). A block of units spans
        // 42 x 27 tiles, so neighbours never overlap.
        const uint16_t ox = uint16_t(8 + (p % 4) * 60), oy = uint16_t(8 + (p / 4) * 120);
        for (int32_t i = 0; i < UNITS_PER_PLAYER; i++) {
            const TVynPoint at = MakePoint(uint16_t(ox + (i % 15) * 3), uint16_t(oy + (i / 15) * 3));
            // Blocked spots are skipped, so a player may get fewer than 150 units.
            if (!gTerrain->CheckPassability(at, CanWalk)) continue;
            TVynUnit* u = gPlayers->GetPlayer(p).AddUnit(uk_Serf, at, false, false);
            // Targets reach at most (250, 165), inside the map.
            if (i % 2 == 0) u->SetActionWalk(MakePoint(uint16_t(at.X + 20), uint16_t(at.Y + 10)), ua_Walk);
        }
    }
    gGame->StartFromWorld("Bench", 0);
}

void BM_SaveLargeGame(benchmark::State& State) {
    bench::TTempExeDir exe("qor_bench_save");
    BuildLargeGame();
    const std::string file = TVynGame::SavePath("bench", "sav", false);
    for (auto _ : State) gGame->Save(file);
    State.counters["file_MiB"] = double(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    State.counters["units"] = double(gPlayers->GetUnitCount());
    delete gGame;
}
BENCHMARK(BM_SaveLargeGame)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LoadLargeGame(benchmark::State& State) {
    bench::TTempExeDir exe("qor_bench_save");
    BuildLargeGame();
    const std::string file = TVynGame::SavePath("bench", "sav", false);
    // The path computed above must name the file this call writes, as each pass loads it.
    gGame->SaveGame("bench");
    delete gGame;
    for (auto _ : State) {
        // Creating and deleting the game stay outside the measured time.
        State.PauseTiming();
        NewGame();
        State.ResumeTiming();
        gGame->Load(file);
        State.PauseTiming();
        delete gGame;
        State.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLargeGame)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
