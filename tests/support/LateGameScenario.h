#pragma once
// A generated late game on the largest map: eight players in the war of BattleScenario.h with
// towns of nearly a hundred houses each and about 380 units each (serfs, workers, carpenters and
// three warrior groups), some 3,000 units and 800 houses in all. Built as computer players, who
// get the full AI when it is installed before the players are made.
//
//   late::TLateWorld w(Tables, true);
//   for (uint32_t t = 1; t <= 100; t++) w.Tick(t);
//
// No test framework here: the release benchmarks build it too.
#include <memory>

#include "BattleScenario.h"
#include "Vyn_GameContext.h"
#include "Vyn_GameSession.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"

namespace late {

// Eleven rows of nine house slots, 97 houses and 2 plans, and the outpost tower.
inline battle::TCampSize CampSize() {
    return battle::TCampSize{.Cols = 9, .Rows = 11, .Serfs = 56, .Workers = 40, .Carpenters = 4, .Swords = 100,
                             .Bows = 80, .Raiders = 60};
}
// Serfs on each further road row beside the first.
inline constexpr int EXTRA_SERFS_PER_ROW = 4;

// The running game as the world and the computer players see it: kind tables and the tick.
class TLateSession : public TVynGameSession {
public:
    TLateSession() { SetGameSession(this); }
    ~TLateSession() override { SetGameSession(nullptr); }
    uint32_t GameTick() const override { return Tick; }
    int32_t LocalPlayerIndex() const override { return -1; }
    uint32_t Tick = 0;
};

class TLateContext : public TVynGameContext {
public:
    TLateContext(const TVynUnitDatCollection* U, const TVynHouseDatCollection* H) : FUnits(U), FHouses(H) {
        SetGameContext(this);
    }
    ~TLateContext() override { SetGameContext(nullptr); }
    bool HasGame() const override { return true; }
    bool IsExiting() const override { return Exiting; }
    const TVynUnitDatCollection* UnitDat() const override { return FUnits; }
    const TVynHouseDatCollection* HouseDat() const override { return FHouses; }
    bool Exiting = false;

private:
    const TVynUnitDatCollection* FUnits;
    const TVynHouseDatCollection* FHouses;
};

// Open grass of 256 x 256 tiles with the eight towns at war.
struct TLateWorld {
    TLateWorld(const TVynUnitDatCollection* Units, const TVynHouseDatCollection* Houses,
               const TTerrainTileData& Tiles, bool Computers)
        : Context(Units, Houses) {
        battle::OpenGrass(Terrain, Tiles, 256);
        gTerrain = &Terrain;
        gProjectiles = &Projectiles;
        Players = std::make_unique<TVynPlayersCollection>();
        gPlayers = Players.get();
        SetPlayersContext(gPlayers);
        Players->AddPlayers(8);
        const battle::TCampSize s = CampSize();
        battle::Build(*Players, Terrain, s);
        const int stripe = (Terrain.MapX - 1) / 4, bottomY = Terrain.MapY - 1 - battle::CampHeight(s);
        for (int i = 0; i < 8; i++) {
            TVynPlayer& p = Players->GetPlayer(i);
            p.PlayerType = Computers ? pct_Computer : pct_Human;
            p.Stats.HouseGranted.fill(true);
            const int left = 1 + (i / 2) * stripe, top = i % 2 ? bottomY : 1;
            for (int r = 1; r < s.Rows; r++)
                for (int k = 0; k < EXTRA_SERFS_PER_ROW; k++)
                    p.AddUnit(uk_Serf, MakePoint(uint16_t(left + 3 + k * 12), uint16_t(top + 5 + r * 6)), true, false);
        }
        Players->AfterMissionInit(false);
        SetRandomSeed(20260);
    }
    ~TLateWorld() {
        Context.Exiting = true; // references go without counting, as in a game torn down
        SetPlayersContext(nullptr);
        gPlayers = nullptr;
        Players.reset();
        gTerrain = nullptr;
        gProjectiles = nullptr;
    }
    void Tick(uint32_t T) {
        Session.Tick = T;
        battle::Tick(*Players, Projectiles, T);
    }
    int32_t CountUnits() const {
        int32_t n = 0;
        for (int i = 0; i < Players->Count(); i++) n += Players->GetPlayer(i).Units.Count();
        return n;
    }
    int32_t CountHouses() const {
        int32_t n = 0;
        for (int i = 0; i < Players->Count(); i++) n += Players->GetPlayer(i).Houses.Count();
        return n;
    }

    TLateContext Context;
    TLateSession Session;
    TTerrain Terrain;
    TVynProjectiles Projectiles;
    std::unique_ptr<TVynPlayersCollection> Players;
};

} // namespace late
