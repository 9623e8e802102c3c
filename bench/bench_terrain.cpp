// Terrain speed on a 256 x 256 map: a full passability and walk-connect rebuild, the local update
// after laying one road tile, and the terrain's tick.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "DataGen_Demo.h"
#include "DataGen_Maps.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_Terrain.h"

namespace {

// A 256 x 256 map with water, hills, forests and a few roads, loaded like a mission's map.
void MakeBigTerrain(TTerrain& T) {
    // Repeats the 128 x 128 demo map twice along both axes. At counts from 1 while Tiles is a
    // row-major array from 0: x = 129 gives (129 - 1) % 128 = 0, the same column as x = 1.
    TDataGenMap m(256, 256);
    const TDataGenMap demo = DataGenDemoMapLarge();
    for (int y = 1; y <= 256; y++)
        for (int x = 1; x <= 256; x++)
            m.At(x, y) = demo.Tiles[size_t((y - 1) % 128) * 128 + size_t((x - 1) % 128)];
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qor_bench_terrain";
    std::filesystem::create_directories(dir);
    SavePatternDat((dir / "pattern.dat").string(), DemoPattern());
    TTerrainObjectData objects;
    for (int o : {88, 89, 90, 97, 98, 99, 100, 104, 105, 110, 114, 119, 95, 124})
        objects.Flags[o] = of_DiagonalBlocked | of_AllBlocked | of_BlocksPlantingNearby;
    for (int o : {54, 55, 56, 57, 58, 59}) objects.Flags[o] = of_DiagonalBlocked;
    // The tables are set before the map is loaded. The directory is removed once both pattern.dat
    // and big.map have been read.
    T.SetDataTables(TerrainTileDataFromTileset(TVynTileset((dir / "pattern.dat").string())), objects);
    DataGenWriteMap((dir / "big.map").string(), m);
    T.LoadMapFile((dir / "big.map").string(), false);
    std::filesystem::remove_all(dir);
    TVynPointList roads;
    // The road ends at x = 200 on row 140; BM_RoadLocalUpdate uses the next tile, 201, to extend
    // it.
    for (int x = 60; x <= 200; x++) roads.AddEntry(MakePoint(uint16_t(x), 140));
    T.SetRoads(roads, 0, true);
    // Rows 1, 6, up to 251 with 11 columns each, 561 tiles in total. BM_10000Ticks sows over the
    // same rows and columns, so the two loops must stay alike.
    for (int y = 1; y <= 255; y += 5)
        for (int x = 100; x <= 110; x++) T.SetField(MakePoint(uint16_t(x), uint16_t(y)), 0, ft_Corn);
}

void BM_FullRebuild(benchmark::State& State) {
    TTerrain t;
    MakeBigTerrain(t);
    const TVynRect all = MakeRect(1, 1, 256, 256);
    for (auto _ : State) {
        t.UpdatePassability(all);
        t.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
    }
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond);

// Times the laying of one tile. The tile is taken away again with the clock stopped, otherwise the
// second pass would lay a road where one already lies.
void BM_RoadLocalUpdate(benchmark::State& State) {
    TTerrain t;
    MakeBigTerrain(t);
    TVynPointList one;
    one.AddEntry(MakePoint(201, 140)); // extends the road
    for (auto _ : State) {
        t.SetRoads(one, 0, true);
        State.PauseTiming();
        t.RemoveRoad(MakePoint(201, 140));
        State.ResumeTiming();
    }
}
BENCHMARK(BM_RoadLocalUpdate)->Unit(benchmark::kMicrosecond);

// One iteration is 10000 ticks, so a reported 5 ms means 0.5 microseconds per tick. The corn is
// sown once before the loop, and later iterations carry on from the state the earlier ones left.
void BM_10000Ticks(benchmark::State& State) {
    TTerrain t;
    MakeBigTerrain(t);
    for (int y = 1; y <= 255; y += 5)
        for (int x = 100; x <= 110; x++) t.SowCorn(MakePoint(uint16_t(x), uint16_t(y)));
    for (auto _ : State)
        for (int i = 0; i < 10000; i++) t.UpdateState();
}
BENCHMARK(BM_10000Ticks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
