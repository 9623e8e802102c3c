// Units on the map: the walking-distance flood that every work search starts from, and one tick of
// a units collection with many standing units.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "DataGen_Demo.h"
#include "Vyn_GameContext.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"
#include "units/Vyn_UnitsCollection.h"

namespace {

// A running game with the demo unit table.
class TBenchGame : public TVynGameContext {
public:
    // Writes the demo tables to a temporary directory, loads them through the ordinary file
    // readers and deletes the files. The object registers itself as the game context after its
    // unit table is ready.
    TBenchGame() {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qor_bench_units";
        std::filesystem::create_directories(dir);
        const std::vector<uint8_t> bytes = UnitDatBytes(DemoUnitDat());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading below.
        std::ofstream((dir / "unit.dat").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        FUnits = std::make_unique<TVynUnitDatCollection>((dir / "unit.dat").string());
        SavePatternDat((dir / "pattern.dat").string(), DemoPattern());
        Tiles = TerrainTileDataFromTileset(TVynTileset((dir / "pattern.dat").string()));
        std::filesystem::remove_all(dir);
        SetGameContext(this);
        // A fixed seed keeps the random draws the same from run to run.
        SetRandomSeed(1);
    }
    // Clears the global pointer so that it does not outlive the object.
    ~TBenchGame() override { SetGameContext(nullptr); }
    bool HasGame() const override { return true; }
    const TVynUnitDatCollection* UnitDat() const override { return FUnits.get(); }
    TTerrainTileData Tiles;

private:
    std::unique_ptr<TVynUnitDatCollection> FUnits;
};

// An open 64 x 64 map with a cliff across every eighth row to walk round.
void MakeTerrain(TTerrain& T, const TBenchGame& Game) {
    T.SetDataTables(Game.Tiles, TTerrainObjectData());
    T.CreateBlankMap(65, 65, false);
    for (int y = 1; y <= 65; y++)
        for (int x = 1; x <= 65; x++) {
            // Land takes the row first, unlike MakePoint, which takes x first.
            TTerrainTile& tile = T.Land(y, x);
            tile.Height = 30;
            // Cliffs fill x = 6 to 59 on rows 8, 16, up to 64. The gaps at x = 1 to 5 and 60 to 65
            // keep the strips connected, so a flood has to go round.
            tile.Terrain = (y % 8 == 0 && x > 5 && x < 60) ? 212 : 0; // 212: cliff
        }
    // The tiles were written through plain references, which update nothing else, so passability
    // and walk-connect are rebuilt here for the whole map.
    const TVynRect all = MakeRect(1, 1, 65, 65);
    T.UpdatePassability(all);
    T.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
}

void BM_TilesWithinDistance(benchmark::State& State) {
    TBenchGame game;
    TTerrain t;
    MakeTerrain(t, game);
    const uint8_t radius = uint8_t(State.range(0));
    TVynPointList l;
    for (auto _ : State) {
        // Without this the list would carry tiles over from earlier passes, and the tiles counter
        // below would not describe a single flood.
        l.Clear();
        t.GetTilesWithinDistance(MakePoint(32, 30), radius, CanWalk, l);
        benchmark::DoNotOptimize(l.Count);
    }
    State.counters["tiles"] = double(l.Count);
}
BENCHMARK(BM_TilesWithinDistance)->Arg(8)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_UnitsTick(benchmark::State& State) {
    TBenchGame game;
    TTerrain t;
    MakeTerrain(t, game);
    // Set before the units exist and cleared after the inner block has destroyed them, so the
    // units have a terrain for their whole life.
    gTerrain = &t;
    {
        TVynUnitsCollection units;
        // Odd columns on 64 rows give at most 2048 units; cliff tiles fail the check, so the units
        // counter reports how many were really placed. The long stay keeps them standing, which is
        // the case to be measured.
        for (uint16_t y = 1; y <= 64; y++)
            for (uint16_t x = 1; x <= 64; x += 2)
                if (t.CheckPassability(MakePoint(x, y), CanWalk))
                    units.AddUnit(0, uk_Serf, x, y, false)->SetActionStay(1000000, ua_Walk, true);
        for (auto _ : State) units.UpdateState();
        State.counters["units"] = double(units.Count());
    }
    gTerrain = nullptr;
}
BENCHMARK(BM_UnitsTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
