// A small village run headless for a long stretch: every trade produces, the citizens eat, and the
// run is the same twice and when resumed from a save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vyn_Random.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitSerf.h"

using worldfix::P;
using worldfix::TPlayersWorld;

namespace {

constexpr uint16_t MAP_W = 36, MAP_H = 21;
constexpr uint16_t ROW_A = 8, ROW_B = 14; // the entrances of the two rows of houses

std::vector<std::string> VillageRows() {
    std::vector<std::string> rows = worldfix::OpenRows(MAP_W, MAP_H);
    for (int x = 1; x <= 10; x++) rows[1][size_t(x - 1)] = 'T';
    return rows;
}

// Trees along the top, stone beside them, ripe corn below the village; the houses in two rows
// with every tile between them paved; the citizens start on the road and find their homes.
struct TVillage {
    TPlayersWorld W{VillageRows(), 1};
    uint32_t Now = 0;

    TVillage() {
        worldfix::UseWalkableTrees(W.Terrain);
        for (uint16_t x = 14; x <= 17; x++) W.Terrain.Land(P(x, 2)).Terrain = 132; // five stones each
        for (uint16_t y = 18; y <= 19; y++)
            for (uint16_t x = 2; x <= 8; x++) {
                W.Terrain.SetField(P(x, y), 0, ft_Corn);
                W.Terrain.Land(P(x, y)).FieldAge = 255;
            }
        const TVynRect all = MakeRect(1, 1, int16_t(W.Terrain.MapX), int16_t(W.Terrain.MapY));
        W.Terrain.UpdatePassability(all);
        W.Terrain.UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, all, true);

        TVynPlayer& me = W.Player(0);
        me.PlayerType = pct_Human;
        const THouseKind a[] = {hk_Woodcutters, hk_Quarry, hk_Sawmill, hk_Store, hk_School};
        const THouseKind b[] = {hk_Farm, hk_Mill, hk_Bakery, hk_Inn};
        for (int i = 0; i < 5; i++) me.AddHouse(a[i], 4 + 7 * i, ROW_A, true);
        for (int i = 0; i < 4; i++) me.AddHouse(b[i], 4 + 7 * i, ROW_B, true);
        TVynPointList road;
        for (uint16_t y = 5; y <= ROW_B + 2; y++)
            for (uint16_t x = 1; x <= MAP_W; x++)
                if (!W.Players->HousesHitTest(x, y)) road.AddEntry(P(x, y));
        W.Terrain.SetRoads(road, 0, true);

        for (uint16_t x : {6, 13, 20}) me.AddUnit(uk_Serf, P(x, ROW_A + 1), false, false);
        me.AddUnit(uk_Worker, P(27, ROW_A + 1), false, false);
        const TUnitKind citizens[] = {uk_Woodcutter, uk_StoneCutter, uk_Carpenter,
                                      uk_Farmer,     uk_Baker,       uk_Baker};
        uint16_t x = 3;
        for (TUnitKind k : citizens) {
            me.AddUnit(k, P(x, ROW_B + 2), false, false);
            x = uint16_t(x + 5);
        }
        SetRandomSeed(11);
    }

    // Ticks as the game does: the terrain (growth, falling trees), then the players.
    void Run(uint32_t Ticks) {
        for (uint32_t i = 0; i < Ticks; i++) {
            W.Terrain.UpdateState();
            W.Players->UpdateState(++Now);
        }
    }
    const TWareStats& Ware(TWareKind K) { return W.Player(0).Stats.WareStats(K); }
    // What the houses hold and the serfs carry of the ware.
    int64_t Held(TWareKind K) {
        int64_t n = 0;
        const TVynHousesCollection& hs = W.Player(0).Houses;
        for (int32_t i = 0; i < hs.Count(); i++)
            n += hs.GetHouse(i)->GetInputCount(K) + hs.GetHouse(i)->GetOutputCount(K);
        const TVynUnitsCollection& us = W.Player(0).Units;
        for (int32_t i = 0; i < us.Count(); i++)
            if (const auto* s = dynamic_cast<const TVynUnitSerf*>(us.Items(i))) n += s->Carry == K;
        return n;
    }
    int32_t Running(TTaskKind Task) {
        const TVynUnitsCollection& us = W.Player(0).Units;
        int32_t n = 0;
        for (int32_t i = 0; i < us.Count(); i++)
            n += us.Items(i)->UnitTask && us.Items(i)->UnitTask->TaskName == Task;
        return n;
    }
    int32_t Living(TUnitKind Kind) {
        const TVynUnitsCollection& us = W.Player(0).Units;
        int32_t n = 0;
        for (int32_t i = 0; i < us.Count(); i++) n += us.Items(i)->UnitType == Kind && !us.Items(i)->IsDead;
        return n;
    }
};

constexpr uint32_t RUN = 20000;

} // namespace

TEST(VillageRun, EveryTradeProducesAndTheCitizensEat) {
    TVillage v;
    v.Run(RUN);
    for (TWareKind k : {wk_Trunk, wk_Timber, wk_Stone, wk_Corn, wk_Flour, wk_Bread})
        EXPECT_GT(v.Ware(k).Produced, 0u) << int(k);
    EXPECT_GT(v.Ware(wk_Trunk).Consumed, 0u) << "the sawmill";
    EXPECT_GT(v.Ware(wk_Corn).Consumed, 0u) << "the mill";
    EXPECT_GT(v.Ware(wk_Flour).Consumed, 0u) << "the bakery";
    EXPECT_GT(v.Ware(wk_Bread).Consumed, 0u) << "eaten at the inn";
    // Nothing lost on the way.
    for (TWareKind k : {wk_Trunk, wk_Timber, wk_Stone, wk_Corn, wk_Flour, wk_Bread})
        EXPECT_EQ(v.Held(k), int64_t(v.Ware(k).Produced) - int64_t(v.Ware(k).Consumed)) << int(k);
    // Nobody starved (nobody lasts the run unfed); each house kept its citizen.
    EXPECT_EQ(v.Living(uk_Serf), 3);
    EXPECT_EQ(v.Living(uk_Worker), 1);
    for (TUnitKind k : {uk_Woodcutter, uk_StoneCutter, uk_Carpenter, uk_Farmer})
        EXPECT_EQ(v.Living(k), 1) << int(k);
    EXPECT_EQ(v.Living(uk_Baker), 2);
    const TVynHousesCollection& hs = v.W.Player(0).Houses;
    for (int32_t i = 0; i < hs.Count(); i++) {
        const TVynHouse* h = hs.GetHouse(i);
        if (HouseDatOf(h->HouseKind).WorkerKind() != uk_None) {
            EXPECT_TRUE(h->HasWorker) << int(h->HouseKind);
        }
    }
}

TEST(VillageRun, TheSameRunTwiceAndARunResumedFromAHalfwaySaveEndAlike) {
    std::vector<uint8_t> end;
    {
        TVillage v;
        v.Run(RUN);
        end = v.W.State();
    }
    {
        TVillage v;
        v.Run(RUN);
        EXPECT_EQ(v.W.State(), end);
    }
    TVillage v;
    v.Run(RUN / 2);
    // Saved with wares on the way and citizens at work.
    ASSERT_GT(v.Running(utk_Deliver), 0);
    ASSERT_GT(v.Running(utk_Mining), 0);
    const std::vector<uint8_t> half = v.W.State();
    v.W.Restore(half);
    EXPECT_EQ(v.W.State(), half);
    v.Run(RUN - RUN / 2);
    EXPECT_EQ(v.W.State(), end);
}

// Loaded again and again (trees falling and growing, fields ripening, wares on the way between
// saves): the end is the same.
TEST(VillageRun, ARunReloadedEvery500TicksEndsAlike) {
    std::vector<uint8_t> end;
    {
        TVillage v;
        v.Run(RUN);
        end = v.W.State();
    }
    TVillage v;
    for (uint32_t n = 0; n < RUN; n += 500) {
        v.Run(500);
        v.W.Restore(v.W.State());
    }
    EXPECT_TRUE(v.W.State() == end);
}
