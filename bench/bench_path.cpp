// Route search speed on a 256 x 256 map (255 x 255 playable tiles): a long route across an obstacle
// field, and a failed search that opens every tile of an open map. With the test support built, the
// failed search is also timed with the plain scan the tests check the search against.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Vyn_PathFinding.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"
#if __has_include("LiteralPathFinding.h")
#include "LiteralPathFinding.h"
#define QOR_BENCH_LITERAL 1
#endif

namespace {

constexpr uint8_t BOULDER = 8, BUSH = 20;

// Open grass, or grass with a quarter of its tiles blocked and a twentieth blocking diagonal steps.
void MakeMap(TTerrain& T, bool Obstacles) {
    TTerrainTileData tiles;
    tiles.Flags[0] = tf_Walkable | tf_Roadable | tf_Soil;
    TTerrainObjectData objects;
    objects.Flags[BOULDER] = of_AllBlocked;
    objects.Flags[BUSH] = of_DiagonalBlocked;
    T.SetDataTables(tiles, objects);
    SetRandomSeed(1); // the blank map draws heights and rotations
    T.CreateBlankMap(256, 256, false);
    uint32_t seed = 12345;
    for (int y = 1; y <= 256; y++)
        for (int x = 1; x <= 256; x++) {
            TTerrainTile& t = T.Land(y, x);
            t.Terrain = 0;
            t.Height = 30;
            t.Obj = TILE_NO_OBJ;
            seed = seed * 1664525u + 1013904223u;
            const uint32_t r = (seed >> 16) % 100;
            const bool corner = (x <= 3 && y <= 3) || (x >= 252 && y >= 252);
            if (Obstacles && !corner) t.Obj = r < 25 ? BOULDER : r < 30 ? BUSH : TILE_NO_OBJ;
        }
    const TVynRect all = MakeRect(1, 1, 256, 256);
    T.UpdatePassability(all);
    T.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
}

// Searches from (2, 2) to Target over and over; the result must be Found.
template <typename TSearch>
void RunSearch(benchmark::State& State, bool Obstacles, TVynPoint Target, bool Found) {
    TTerrain t;
    gTerrain = &t;
    MakeMap(t, Obstacles);
    TSearch pf;
    TVynPointList route;
    for (auto _ : State) {
        const bool found = pf.MakeRoute(MakePoint(2, 2), Target, PassBit(CanWalk), 0, nullptr, route, true);
        benchmark::DoNotOptimize(found);
        if (found != Found) State.SkipWithError("the search did not end as planned");
    }
    State.counters["nodes"] = pf.OpenCount();
    State.counters["route"] = route.Count;
    gTerrain = nullptr;
}

void BM_LongRoute(benchmark::State& State) {
    RunSearch<TPathFinding>(State, true, MakePoint(254, 254), true);
}
BENCHMARK(BM_LongRoute)->Unit(benchmark::kMillisecond);

// Column 256 is outside the playable tiles: the search opens all 255 x 255 of them and gives up.
void BM_FailedSearch(benchmark::State& State) {
    RunSearch<TPathFinding>(State, false, MakePoint(256, 128), false);
}
BENCHMARK(BM_FailedSearch)->Unit(benchmark::kMillisecond);

#ifdef QOR_BENCH_LITERAL
void BM_FailedSearchPlainScan(benchmark::State& State) {
    RunSearch<TLiteralPathFinding<TPathFinding>>(State, false, MakePoint(256, 128), false);
}
BENCHMARK(BM_FailedSearchPlainScan)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace
BENCHMARK_MAIN();
