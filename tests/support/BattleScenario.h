#pragma once
// A generated war on open land, shared by the determinism gate and the world benchmarks: players
// in pairs of enemies, one pair per stripe of the map, the first at the top and the second at the
// bottom. Each camp has a store with timber, stone and trunks, a quarry offering stone, a sawmill
// and a carpenter, more finished houses along roads, two house plans, serfs and workers, an outpost
// tower at the far side of the stripe, and three warrior groups below (above) the camp: swordmen
// and bowmen march to the middle of the stripe against the enemy's, and the top camp's raiders go
// for the bottom camp's outpost.
//
//   battle::TBattle b = battle::Build(*w.Players, w.Terrain, battle::TCampSize{});
//   for (uint32_t t = 1; t <= 100; t++) battle::Tick(*w.Players, w.Projectiles, t);
//
// No test framework here: the release benchmarks build it too.
#include <iterator>
#include <vector>

#include "Vyn_Projectiles.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

namespace battle {

struct TCampSize {
    int Cols = 3, Rows = 2; // house slots: a store, a quarry, a sawmill ..., the last two plans
    int Serfs = 4, Workers = 3, Carpenters = 1;
    int Swords = 6, Bows = 4, Raiders = 4;
};

struct TCamp {
    TVynHouse* Store = nullptr;
    TVynHouse* Outpost = nullptr; // a tower away from the camp, at the far side of the stripe
    TVynUnitWarrior* Swords = nullptr;
    TVynUnitWarrior* Bows = nullptr;
    TVynUnitWarrior* Raiders = nullptr;
};

struct TBattle {
    std::vector<TCamp> Camps; // one per player
};

// Slots take these kinds in turn after the store and the quarry.
inline constexpr THouseKind CAMP_HOUSES[] = {hk_Sawmill, hk_Tower,  hk_Woodcutters, hk_Inn,   hk_Mill,
                                             hk_Bakery,  hk_Farm,   hk_Tannery,     hk_School, hk_Butchery};

inline int CampWidth(const TCampSize& S) {
    return 6 + S.Cols * 6;
}
inline int CampHeight(const TCampSize& S) {
    return 2 + S.Rows * 6;
}

// One camp with its top-left corner at (OX, OY); its groups stand below it, or above it when Up,
// the raiders at column RaidersX.
inline TCamp AddCamp(TVynPlayer& Pl, TTerrain& T, int OX, int OY, bool Up, int RaidersX, const TCampSize& S) {
    TCamp c;
    TVynPointList road;
    const int owner = Pl.PlayerIndex;
    const auto pt = [](int X, int Y) { return MakePoint(uint16_t(X), uint16_t(Y)); };
    // Doors on the row above each road; a road down the left side links the rows.
    for (int r = 0; r < S.Rows; r++) {
        const int door = OY + 4 + r * 6;
        for (int x = OX + 1; x < OX + CampWidth(S); x++) road.AddEntry(pt(x, door + 1));
        if (r > 0)
            for (int y = door - 4; y <= door; y++) road.AddEntry(pt(OX + 1, y));
    }
    T.SetRoads(road, int8_t(owner), true);
    int slot = 0;
    const int slots = S.Cols * S.Rows;
    for (int r = 0; r < S.Rows; r++)
        for (int k = 0; k < S.Cols; k++, slot++) {
            const int x = OX + 5 + k * 6, y = OY + 4 + r * 6;
            if (slot >= slots - 2) {
                Pl.AddHousePlan(slot % 2 ? hk_Vineyard : hk_Quarry, pt(x, y));
            } else if (slot == 0) {
                c.Store = Pl.AddHouse(hk_Store, x, y, true);
                c.Store->AddWareToInput(wk_Timber, 20, false);
                c.Store->AddWareToInput(wk_Stone, 6, false);
                c.Store->AddWareToInput(wk_Trunk, 6, false); // for the sawmill
            } else if (slot == 1) {
                Pl.AddHouse(hk_Quarry, x, y, true)->AddWareToOutput(wk_Stone, 5);
            } else {
                Pl.AddHouse(CAMP_HOUSES[size_t(slot - 2) % std::size(CAMP_HOUSES)], x, y, true);
            }
        }
    const int roadY = OY + 5;
    for (int i = 0; i < S.Serfs; i++) Pl.AddUnit(uk_Serf, pt(OX + 2 + i % (CampWidth(S) - 3), roadY), true, false);
    for (int i = 0; i < S.Workers; i++)
        Pl.AddUnit(uk_Worker, pt(OX + 3 + i % (CampWidth(S) - 4), roadY + 1), true, false);
    for (int i = 0; i < S.Carpenters; i++) Pl.AddUnit(uk_Carpenter, pt(OX + 4 + i, roadY), true, false);
    const int gy = Up ? OY - 3 : OY + CampHeight(S) + 3;
    const TVynDirection face = Up ? dir_N : dir_S;
    const auto group = [&](TUnitKind Kind, int X, int Count) {
        return Count ? static_cast<TVynUnitWarrior*>(Pl.AddUnitGroup(Kind, pt(X, gy), face, 4, Count, false))
                     : nullptr;
    };
    c.Swords = group(uk_Swordman, OX + 8, S.Swords);
    c.Bows = group(uk_Bowman, OX + 3, S.Bows);
    c.Raiders = group(uk_Axeman, RaidersX, S.Raiders);
    return c;
}

// Open grass of Size x Size tiles at one height, with its passability and walk areas worked out.
inline void OpenGrass(TTerrain& T, const TTerrainTileData& Tiles, int Size) {
    T.SetDataTables(Tiles, TTerrainObjectData());
    SetRandomSeed(1);
    T.CreateBlankMap(Size + 1, Size + 1, false); // the largest map keeps to the vertex limit
    for (int y = 1; y <= T.MapY; y++)
        for (int x = 1; x <= T.MapX; x++) T.Land(y, x).Height = 30;
    const TVynRect all = MakeRect(1, 1, int16_t(T.MapX), int16_t(T.MapY));
    T.UpdatePassability(all);
    T.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
}

// Players in pairs over the map; each pair's field groups meet in the middle of its stripe and its
// raiders attack the other's store.
inline TBattle Build(TVynPlayersCollection& Ps, TTerrain& T, const TCampSize& S) {
    TBattle b;
    const int pairs = Ps.Count() / 2;
    const int stripe = (T.MapX - 1) / pairs;
    const int bottomY = T.MapY - 1 - CampHeight(S);
    for (int i = 0; i < Ps.Count(); i++) {
        const bool bottom = i % 2 == 1;
        const int left = 1 + (i / 2) * stripe;
        const int raidersX = bottom ? left + CampWidth(S) - 4 : left + stripe - 8;
        TCamp c = AddCamp(Ps.GetPlayer(i), T, left, bottom ? bottomY : 1, bottom, raidersX, S);
        c.Outpost = Ps.GetPlayer(i).AddHouse(hk_Tower, left + stripe - 6, bottom ? T.MapY - 6 : 7, true);
        b.Camps.push_back(c);
    }
    for (int i = 0; i < Ps.Count(); i++) {
        const TCamp& me = b.Camps[size_t(i)];
        const TCamp& foe = b.Camps[size_t(i ^ 1)];
        const bool bottom = i % 2 == 1;
        const int left = 1 + (i / 2) * stripe;
        const int mx = left + stripe / 2, my = (T.MapY - 1) / 2;
        const int side = bottom ? 1 : -1;
        const TVynDirection face = bottom ? dir_N : dir_S;
        const auto pt = [](int X, int Y) { return MakePoint(uint16_t(X), uint16_t(Y)); };
        // The swordmen march to the middle and charge the enemy's; the bowmen stay behind them.
        if (me.Swords && bottom && foe.Swords) me.Swords->OrderAttackUnit(foe.Swords, false);
        else if (me.Swords) me.Swords->OrderWalkTo(pt(mx, my + side), face);
        if (me.Bows) me.Bows->OrderWalkTo(pt(mx - 4, my + 5 * side), face);
        if (!me.Raiders) continue;
        // The top camp's raiders go down the far side against the bottom camp's outpost, clear of
        // the battle; the bottom camp's stand guard where they are.
        if (!bottom && foe.Outpost) me.Raiders->OrderAttackHouse(foe.Outpost);
    }
    return b;
}

inline void Tick(TVynPlayersCollection& Ps, TVynProjectiles& J, uint32_t T) {
    Ps.UpdateState(T);
    J.UpdateState();
}

// The whole state a headless war touches: players, terrain, projectiles and the random seed.
inline std::vector<uint8_t> State(const TVynPlayersCollection& Ps, const TTerrain& T, const TVynProjectiles& J) {
    TVynMemoryStream s;
    Ps.Save(s, false);
    T.Save(s);
    J.Save(s);
    s.WriteInteger(GetRandomSeed());
    return s.Bytes();
}

// Replaces the running world's state with one State gave.
inline void Restore(TVynPlayersCollection& Ps, TTerrain& T, TVynProjectiles& J, const std::vector<uint8_t>& Bytes) {
    TVynMemoryStream s;
    s.Write(Bytes.data(), Bytes.size());
    s.SetPosition(0);
    Ps.Load(s);
    T.Load(s);
    J.Load(s);
    T.ResolveReferences([&](int32_t ID) { return Ps.GetUnitByID(ID); });
    Ps.ResolveReferences();
    SetRandomSeed(s.ReadInteger());
}

} // namespace battle
