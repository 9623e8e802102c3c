// The whole world simulation headless: players with their economy and armies at war, ticked as the
// game ticks them (players, then projectiles). Reports world ticks per second and peak memory.
//   BM_WorldTicks/2/64:  the determinism gate's war, 64 x 64, two players of 22 units and 5 houses.
//   BM_WorldTicks/8/256: the largest map, eight players of 60 units and 24 houses (and 2 plans) each.
#include <benchmark/benchmark.h>

#include <memory>

#include "BattleScenario.h"
#include "BenchSupport.h"
#include "Vyn_GameContext.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Random.h"

namespace {

class TWorldContext : public TVynGameContext {
public:
    explicit TWorldContext(const bench::TKindTables& T) : FTables(T) { SetGameContext(this); }
    ~TWorldContext() override { SetGameContext(nullptr); }
    bool HasGame() const override { return true; }
    bool IsExiting() const override { return Exiting; }
    const TVynUnitDatCollection* UnitDat() const override { return FTables.Units.get(); }
    const TVynHouseDatCollection* HouseDat() const override { return FTables.Houses.get(); }
    bool Exiting = false;

private:
    const bench::TKindTables& FTables;
};

// Open grass of Size x Size tiles with the war of Count players on it.
struct TWarWorld {
    TWarWorld(const bench::TKindTables& Tables, int Size, int Count, const battle::TCampSize& S)
        : Context(Tables) {
        battle::OpenGrass(Terrain, Tables.Tiles, Size);
        gTerrain = &Terrain;
        gProjectiles = &Projectiles;
        Players = std::make_unique<TVynPlayersCollection>();
        gPlayers = Players.get();
        SetPlayersContext(gPlayers);
        Players->AddPlayers(Count);
        battle::Build(*Players, Terrain, S);
        SetRandomSeed(20260);
    }
    ~TWarWorld() {
        Context.Exiting = true; // references go without counting, as in a game torn down
        SetPlayersContext(nullptr);
        gPlayers = nullptr;
        Players.reset();
        gTerrain = nullptr;
        gProjectiles = nullptr;
    }
    int32_t CountUnits() const {
        int32_t n = 0;
        for (int i = 0; i < Players->Count(); i++) n += Players->GetPlayer(i).Units.Count();
        return n;
    }
    // What the war did: warriors killed, houses destroyed, wares built into houses.
    void CountDeeds(double& Killed, double& Destroyed, double& Used) const {
        Killed = Destroyed = Used = 0;
        for (int i = 0; i < Players->Count(); i++) {
            const TVynPlayer& p = Players->GetPlayer(i);
            Killed += p.Stats.GetWarriorsKilled();
            Used += p.Stats.WareStats(wk_Timber).Consumed + p.Stats.WareStats(wk_Stone).Consumed;
            Destroyed += p.Stats.GetHousesDestroyed();
        }
    }
    int32_t CountHouses() const {
        int32_t n = 0;
        for (int i = 0; i < Players->Count(); i++) n += Players->GetPlayer(i).Houses.Count();
        return n;
    }

    TWorldContext Context;
    TTerrain Terrain;
    TVynProjectiles Projectiles;
    std::unique_ptr<TVynPlayersCollection> Players;
};

battle::TCampSize SizeFor(int Players) {
    if (Players == 2) return battle::TCampSize{};
    // 23 houses, 2 plans and the outpost; 10 serfs, 6 workers, a carpenter and 43 warriors.
    return battle::TCampSize{.Cols = 5, .Rows = 5, .Serfs = 10, .Workers = 6, .Carpenters = 1, .Swords = 17,
                             .Bows = 12, .Raiders = 14};
}

// Ticks 1..3000 of the war, the run the determinism gate checks; each iteration is one run.
void BM_WorldTicks(benchmark::State& State) {
    static const bench::TKindTables tables;
    const int players = int(State.range(0)), size = int(State.range(1));
    constexpr uint32_t TICKS = 3000;
    uint64_t ticks = 0;
    int32_t units = 0, houses = 0, alive = 0;
    double peak = 0, killed = 0, destroyed = 0, used = 0;
    for (auto _ : State) {
        State.PauseTiming();
        bench::ResetPeakRss();
        auto w = std::make_unique<TWarWorld>(tables, size, players, SizeFor(players));
        units = w->CountUnits();
        houses = w->CountHouses();
        State.ResumeTiming();
        for (uint32_t t = 1; t <= TICKS; t++) battle::Tick(*w->Players, w->Projectiles, t);
        ticks += TICKS;
        State.PauseTiming();
        peak = std::max(peak, bench::PeakRssMiB());
        alive = w->CountUnits();
        w->CountDeeds(killed, destroyed, used);
        w.reset();
        State.ResumeTiming();
    }
    State.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    State.counters["units_at_start"] = double(units);
    State.counters["units_at_end"] = double(alive);
    State.counters["houses_at_start"] = double(houses);
    State.counters["peak_rss_MiB"] = peak;
    State.counters["killed"] = killed;
    State.counters["houses_destroyed"] = destroyed;
    State.counters["wares_built_in"] = used;
}
BENCHMARK(BM_WorldTicks)->Args({2, 64})->Args({8, 256})->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
