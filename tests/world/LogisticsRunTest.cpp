#include <gtest/gtest.h>

#include <memory>

#include "LogisticsWorld.h"
#include "Vyn_ResourceHouse.h"

using worldfix::P;
using worldfix::TLogisticsWorld;

namespace {

TVynHouse* StoreWith(TLogisticsWorld& L) {
    TVynHouse* s = L.Store(4, wk_Timber, 5);
    s->AddWareToInput(wk_Stone, 1, false);
    return s;
}

// A store with five timber and one stone, a vineyard planned (it takes 5 timber and 1 stone), two
// serfs on the road and a worker: the plan becomes a finished house.
struct TBuildRun {
    TLogisticsWorld L;
    TVynHouse* Store = StoreWith(L);
    TVynUnitSerf* S1 = L.Serf(7);
    TVynUnitSerf* S2 = L.Serf(13);
    TVynUnitWorker* W = L.Worker(12, 7);

    TBuildRun() { L.Owner().AddHousePlan(hk_Vineyard, P(17, 4)); }

    TVynHouse* Vineyard() const {
        const TVynHousesCollection& hs = L.W.Players->GetPlayer(0).Houses;
        for (int32_t i = 0; i < hs.Count(); i++)
            if (hs.GetHouse(i)->HouseKind == hk_Vineyard) return hs.GetHouse(i);
        return nullptr;
    }
    bool Done() const {
        const TVynHouse* v = Vineyard();
        return v && v->IsComplete() && !W->UnitTask && !S1->UnitTask && !S2->UnitTask;
    }
};

constexpr uint32_t LIMIT = 8000;

} // namespace

TEST(LogisticsRun, APlanBecomesAHouseWithExactlyItsTimber) {
    TBuildRun r;
    ASSERT_TRUE(r.L.RunUntil([&] { return r.Done(); }, LIMIT));
    r.L.Run(20); // the lists drop what is done at their next pass
    TVynHouse* v = r.Vineyard();
    EXPECT_EQ(v->BuildProgress, HouseDatOf(hk_Vineyard).TotalBuildProgress());
    EXPECT_EQ(r.L.Consumed(wk_Timber), 5u);
    EXPECT_EQ(r.L.Consumed(wk_Stone), 1u);
    EXPECT_EQ(r.Store->GetInputCount(wk_Timber), 0);
    EXPECT_EQ(r.Store->GetInputCount(wk_Stone), 0);
    EXPECT_EQ(r.L.LiveOffers(), 0);
    // What is left is the store's standing demand for anything.
    EXPECT_EQ(r.L.LiveDemands([&](const TDeliveryDemand& D) { return D.House != r.Store; }), 0);
    EXPECT_EQ(r.L.RunningDeliveries(), 0);
    const TVynBuildList& b = r.L.Build();
    EXPECT_EQ(b.HousePlanList.GetAvailableCount(), 0);
    EXPECT_EQ(b.HousePlanList.Plans[0].HouseKind, hk_None);
    EXPECT_FALSE(b.HouseList.HasHouse(v));
    EXPECT_EQ(b.FieldworksList.GetAvailableCount(), 0);
    EXPECT_EQ(r.W->ReferenceCount, 1);  // the build list only
    EXPECT_EQ(r.S1->ReferenceCount, 1); // the deliveries only
    EXPECT_EQ(r.S2->ReferenceCount, 1);
    EXPECT_EQ(r.L.W.Terrain.Land(v->Position).TileLock, tl_House);
    EXPECT_EQ(r.L.Owner().Stats.HouseStats(hk_Vineyard).Built, 1);
}

TEST(LogisticsRun, TheSameRunTwiceAndARunResumedFromAHalfwaySaveEndAlike) {
    uint32_t ticks = 0;
    std::vector<uint8_t> end;
    {
        TBuildRun r;
        ASSERT_TRUE(r.L.RunUntil([&] { return r.Done(); }, LIMIT));
        ticks = r.L.Now;
        end = r.L.State();
    }
    {
        TBuildRun r;
        r.L.Run(ticks);
        EXPECT_EQ(r.L.State(), end);
    }
    // Saved half way (serfs carrying, the worker building), loaded over the running world and run on.
    TBuildRun r;
    r.L.Run(ticks / 2);
    ASSERT_GT(r.L.RunningDeliveries(), 0);
    ASSERT_TRUE(r.W->UnitTask && r.W->UnitTask->TaskName == utk_BuildHouse);
    ASSERT_TRUE(r.S1->Carry != wk_None || r.S2->Carry != wk_None);
    const std::vector<uint8_t> half = r.L.State();
    r.L.Restore(half);
    EXPECT_EQ(r.L.State(), half);
    r.L.Run(ticks - ticks / 2);
    EXPECT_EQ(r.L.State(), end);
}
