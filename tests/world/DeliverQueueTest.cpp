/*
 * Checks how wares on offer are matched with demands and handed to serfs. Offers and demands fill
 * numbered slots in the queue. ValidDelivery decides whether a pair is allowed, ScoreDelivery
 * gives it a bid where lower is better, and AssignDelivery promises the ware and opens a delivery,
 * which then moves through TakenOffer, GaveDemand and AbandonDelivery. The job recorder notes who
 * was sent where. Bids draw from the shared random seed, so many tests set it first and compare it
 * afterwards to prove how many draws were made.
 */
#include <gtest/gtest.h>

#include <memory>

#include "JobRecorder.h"
#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_DeliverQueue.h"

using worldfix::P;
using worldfix::StreamOf;
using worldfix::TTestWorld;

namespace {

// A row of houses on row 5 with a road on row 6 in front of them; serfs walk anywhere.
struct TDeliveryWorld {
    TTestWorld W{{"..............................", "..............................",
                  "..............................", "..............................",
                  "..............................", "..............................",
                  "..............................", "..............................",
                  ".............................."}};
    TJobRecorder Jobs;
    TVynDeliveries Del;
    // A shorthand bound to the queue inside Del, so it has to be declared after it.
    TVynDeliverQueue& Q = Del.Queue;

    TDeliveryWorld() { W.Game.Game = true; }
    // Runs before the members are destroyed, so the references still held by the queue are given
    // up uncounted while the world is torn down.
    ~TDeliveryWorld() { W.Game.Exiting = true; }

    // A road under the entrances from X1 to X2 on row 6.
    void Road(uint16_t X1, uint16_t X2) {
        // Both ends are included, and nothing is built when X1 is greater than X2. Houses stand on
        // row 5, so a house is connected when its entrance lies above this stretch.
        TVynPointList road;
        for (uint16_t x = X1; x <= X2; x++) road.AddEntry(P(x, 6));
        W.Terrain.SetRoads(road, 0, true);
    }
    TVynHouse* House(THouseKind Kind, uint16_t X, bool Done = true) {
        TVynHouse* h =
            Done ? W.Houses().AddHouse(Kind, X, 5, 0, true) : W.Houses().AddHouseWIP(Kind, X, 5, 0);
        return h;
    }
    // The serf is also entered in the serf list of Del, since only listed serfs are handed work by
    // MatchSerfsToDeliveries. By default it stands just below the road.
    TVynUnit* Serf(uint16_t X, uint16_t Y = 7) {
        TVynUnit* s = W.Add(uk_Serf, X, Y);
        Del.AddSerf(s);
        return s;
    }
};

// The seed after N draws from Seed.
int32_t SeedAfter(int32_t Seed, int N) {
    // The caller's seed is put back at the end, so this can be used inside an expectation without
    // disturbing the test. The range 2 stands in for any range, which holds only while a draw
    // moves the seed alike whatever its range.
    const int32_t keep = GetRandomSeed();
    SetRandomSeed(Seed);
    for (int i = 0; i < N; i++) SeededRandom(2);
    const int32_t r = GetRandomSeed();
    SetRandomSeed(keep);
    return r;
}

// The value of draw Index (from 0) of SeededRandom(N) from Seed.
int32_t DrawAt(int32_t Seed, int Index, int32_t N) {
    // Unlike SeedAfter this leaves the generator one draw past Index, so a caller has to set the
    // seed again before it measures anything.
    SetRandomSeed(SeedAfter(Seed, Index));
    const int32_t r = SeededRandom(N);
    return r;
}

std::vector<uint8_t> Bytes(const TVynDeliveries& D) {
    TVynMemoryStream s;
    D.Save(s);
    return s.Bytes();
}

} // namespace

// The offered ware comes first and the wanted one second. The groups wk_All, wk_Warfare and
// wk_Food are tried only as the wanted side, where each takes several wares.
TEST(DeliverQueue, WareGroupsMatchTheirWares) {
    EXPECT_TRUE(WareFitsDemand(wk_Trunk, wk_Trunk));
    EXPECT_FALSE(WareFitsDemand(wk_Trunk, wk_Stone));
    EXPECT_TRUE(WareFitsDemand(wk_Fish, wk_All));
    EXPECT_TRUE(WareFitsDemand(wk_WoodenShield, wk_Warfare));
    EXPECT_TRUE(WareFitsDemand(wk_Horse, wk_Warfare));
    EXPECT_FALSE(WareFitsDemand(wk_Fish, wk_Warfare));
    for (TWareKind w : {wk_Wine, wk_Bread, wk_Sausages, wk_Fish}) EXPECT_TRUE(WareFitsDemand(w, wk_Food));
    EXPECT_FALSE(WareFitsDemand(wk_Corn, wk_Food));
}

// Each refusal is caused by changing one condition on a pair that was valid, and the condition is
// then restored, so a later refusal cannot come from an earlier change.
TEST(DeliverQueue, ValidDeliveryRules) {
    TDeliveryWorld d;
    TVynHouse* wood = d.House(hk_Woodcutters, 4);
    TVynHouse* saw = d.House(hk_Sawmill, 10);
    TVynHouse* store = d.House(hk_Store, 16);
    TVynHouse* siteStore = d.House(hk_Store, 22, false);
    TVynHouse* far = d.House(hk_Sawmill, 28); // off the road
    // The road stops at X 24, which leaves the sawmill at X 28 unconnected.
    d.Road(1, 24);
    d.Q.AddOffer(wood, wk_Trunk, 2);                                // offer 1
    d.Q.AddDemand(saw, nullptr, wk_Trunk, 1, dt_Once, di_Normal);   // demand 1
    d.Q.AddDemand(saw, nullptr, wk_Stone, 1, dt_Once, di_Normal);   // demand 2
    d.Q.AddDemand(far, nullptr, wk_Trunk, 1, dt_Once, di_Normal);   // demand 3
    d.Q.AddDemand(store, nullptr, wk_All, 1, dt_Always, di_Normal); // demand 4
    EXPECT_TRUE(d.Q.ValidDelivery(1, 1));
    EXPECT_FALSE(d.Q.ValidDelivery(1, 2)); // other ware
    EXPECT_FALSE(d.Q.ValidDelivery(1, 3)); // no road between the entrances
    EXPECT_TRUE(d.Q.ValidDelivery(1, 4));
    saw->SetWareDelivery(false);
    EXPECT_FALSE(d.Q.ValidDelivery(1, 1));
    saw->SetWareDelivery(true);
    // Promised wares are not offered twice.
    d.Q.Offers[1].BeingPerformed = 2;
    // The offer holds 2 wares and both are promised, so 2 - 2 leaves none for another serf.
    EXPECT_FALSE(d.Q.ValidDelivery(1, 1));
    d.Q.Offers[1].BeingPerformed = 0;
    d.Q.Demands[1].BeingPerformed = true;
    EXPECT_FALSE(d.Q.ValidDelivery(1, 1));
    d.Q.Demands[1].BeingPerformed = false;

    // Stores: a finished store supplies a store site, two finished stores never trade.
    d.Q.AddOffer(store, wk_Stone, 1);                                   // offer 2
    d.Q.AddDemand(siteStore, nullptr, wk_All, 1, dt_Always, di_Normal); // demand 5
    EXPECT_FALSE(d.Q.ValidDelivery(2, 4));
    EXPECT_TRUE(d.Q.ValidDelivery(2, 5));

    // Weapons go to a store only while there is no barracks.
    d.Q.AddOffer(wood, wk_Axe, 1); // offer 3
    EXPECT_TRUE(d.Q.ValidDelivery(3, 4));
    // Only the statistics learn of a barracks and none is placed, which shows that the rule asks
    // the player's house count and not the map.
    d.W.Players.Stats[0].CountHouseCreated(hk_Barracks, false);
    ASSERT_EQ(d.W.Players.Stats[0].GetHouseQty(hk_Barracks), 1);
    EXPECT_FALSE(d.Q.ValidDelivery(3, 4));
}

TEST(DeliverQueue, UnitDemandNeedsAWalkToTheUnit) {
    TDeliveryWorld d;
    TVynHouse* inn = d.House(hk_Inn, 4);
    TVynUnit* warrior = d.W.Add(uk_Militia, 20, 8);
    d.Q.AddOffer(inn, wk_Bread, 1);
    d.Q.AddDemand(nullptr, warrior, wk_Food, 1, dt_Once, di_High);
    EXPECT_TRUE(d.Q.ValidDelivery(1, 1)); // no road needed
    // The demand holds one counted reference to the unit. Removing the demand has to return it and
    // mark the slot free with wk_None.
    EXPECT_EQ(warrior->ReferenceCount, 1);
    d.Q.RemUnitDemand(warrior);
    EXPECT_EQ(warrior->ReferenceCount, 0);
    EXPECT_EQ(d.Q.Demands[1].Ware, wk_None);
}

TEST(DeliverQueue, ImportanceRaisedForSchoolGoldAndInnFood) {
    TDeliveryWorld d;
    TVynHouse* school = d.House(hk_School, 4);
    TVynHouse* inn = d.House(hk_Inn, 10);
    d.Q.AddDemand(school, nullptr, wk_Gold, 1, dt_Once, di_Normal);
    d.Q.AddDemand(school, nullptr, wk_Bread, 1, dt_Once, di_Normal);
    // An amount of 2 fills two slots, 3 and 4, with one ware each. The gold for the inn therefore
    // lands in slot 5.
    d.Q.AddDemand(inn, nullptr, wk_Sausages, 2, dt_Once, di_Normal);
    d.Q.AddDemand(inn, nullptr, wk_Gold, 1, dt_Once, di_Normal);
    EXPECT_EQ(d.Q.Demands[1].Importance, di_High);
    EXPECT_EQ(d.Q.Demands[2].Importance, di_Normal);
    EXPECT_EQ(d.Q.Demands[3].Importance, di_High);
    EXPECT_EQ(d.Q.Demands[4].Importance, di_High);
    EXPECT_EQ(d.Q.Demands[5].Importance, di_Normal);
    // A demand for wk_None is refused because that value marks a free slot.
    EXPECT_THROW(d.Q.AddDemand(inn, nullptr, wk_None, 1, dt_Once, di_Normal), EAssertionFailed);
}

TEST(DeliverQueue, SlotsGrowByThirtyTwoAndAreReused) {
    TDeliveryWorld d;
    TVynHouse* saw = d.House(hk_Sawmill, 10);
    // One more than a block of 32, so a second block is added and the count becomes 64. The vector
    // has 65 entries because slot 0 is not used.
    d.Q.AddDemand(saw, nullptr, wk_Trunk, 33, dt_Once, di_Normal);
    EXPECT_EQ(d.Q.DemandCount, 64);
    EXPECT_EQ(d.Q.Demands.size(), 65u);
    // Removal starts at the lowest matching slot and returns how many demands went. Slot 1 is then
    // free and the next demand takes it.
    EXPECT_EQ(d.Q.TryRemoveDemand(saw, wk_Trunk, 2), 2);
    EXPECT_EQ(d.Q.Demands[1].Ware, wk_None);
    d.Q.AddDemand(saw, nullptr, wk_Stone, 1, dt_Once, di_Normal);
    EXPECT_EQ(d.Q.Demands[1].Ware, wk_Stone);
    EXPECT_EQ(d.Q.TryRemoveDemand(saw, wk_Trunk, 0), 0);
    // Of the 33 demands 2 are gone, so asking for 100 removes the 31 that are left and returns
    // that number.
    EXPECT_EQ(d.Q.TryRemoveDemand(saw, wk_Trunk, 100), 31);
    EXPECT_THROW(d.Q.TryRemoveDemand(nullptr, wk_Trunk, 1), EAssertionFailed);
    // Offers of one house and ware add up.
    d.Q.AddOffer(saw, wk_Timber, 2);
    // The same house and ware as before, so slot 1 grows from 2 to 5 and slot 2 stays free.
    d.Q.AddOffer(saw, wk_Timber, 3);
    EXPECT_EQ(d.Q.OfferCount, 32);
    EXPECT_EQ(d.Q.Offers[1].Count, 5u);
    EXPECT_EQ(d.Q.Offers[2].Ware, wk_None);
}

// Each bid is worked out by hand from the same seed and compared with ScoreDelivery. The order of
// the draws is part of the result, because swapping two of them gives each a different random
// value.
TEST(DeliverQueue, BidsDrawInTheirOrder) {
    TDeliveryWorld d;
    TVynHouse* wood = d.House(hk_Woodcutters, 4);
    TVynHouse* saw = d.House(hk_Sawmill, 10);
    TVynHouse* store = d.House(hk_Store, 16);
    TVynHouse* armor = d.House(hk_ArmorWorkshop, 22);
    TVynUnit* warrior = d.W.Add(uk_Militia, 20, 8);
    TVynUnit* serf = d.Serf(2, 8);
    d.Road(1, 26);
    // Two trunks at 20 points each are the 40 in the first expected bid.
    saw->AddWareToInput(wk_Trunk, 2, false);
    d.Q.AddOffer(wood, wk_Trunk, 5);                                 // 1
    d.Q.AddOffer(store, wk_Timber, 2);                               // 2
    d.Q.AddOffer(store, wk_Bread, 4);                                // 3
    d.Q.AddDemand(saw, nullptr, wk_Trunk, 1, dt_Once, di_Normal);    // 1
    d.Q.AddDemand(armor, nullptr, wk_Timber, 1, dt_Once, di_Normal); // 2
    d.Q.AddDemand(nullptr, warrior, wk_Food, 1, dt_Once, di_High);   // 3
    d.Q.AddDemand(store, nullptr, wk_All, 1, dt_Always, di_Normal);  // 4
    const TVynPoint we = wood->GetEntrance(), se = saw->GetEntrance(), st = store->GetEntrance();
    const float ratio = float(d.W.Players.Stats[0].GetRatio(wk_Trunk, hk_Sawmill));
    const int32_t seed = 12345;

    struct TCase {
        int32_t O, D;
        bool WithSerf;
        int Draws;
        float Expected;
    };
    const TCase cases[] = {
        // ratio + distance + the serf's walk + draw(5) + 20 per trunk already in
        {1, 1, true, 1,
         ratio + PointDistance(we, se) + PointDistance(serf->CurrPosition, we) + float(DrawAt(seed, 0, 5)) +
             40},
        // short supply at a house that makes by order: draw(20) + 10 replaces the base, store + 1000
        {2, 2, false, 2, float(DrawAt(seed, 0, 20) + 10) + float(DrawAt(seed, 1, 5)) + 1000},
        // food for a warrior: distance, draw(5), store + 1000, draw(100 div 4 + 5)
        {3, 3, false, 2,
         PointDistance(st, warrior->CurrPosition) + float(DrawAt(seed, 0, 5)) + 1000 +
             float(DrawAt(seed, 1, 30))},
        // any ware from a store: + 1000 once
        {2, 4, false, 1,
         float(d.W.Players.Stats[0].GetRatio(wk_All, hk_Store)) + PointDistance(st, st) +
             float(DrawAt(seed, 0, 5)) + 1000},
    };
    for (const TCase& c : cases) {
        // Working out the expected values has moved the generator, and so has the case before, so
        // each case starts again from the same seed.
        SetRandomSeed(seed);
        const float bid = d.Q.ScoreDelivery(c.O, c.D, c.WithSerf ? serf : nullptr);
        EXPECT_FLOAT_EQ(bid, c.Expected) << c.O << "/" << c.D;
        // The seed shows a missing or additional draw even where the bid happens to come out
        // right.
        EXPECT_EQ(GetRandomSeed(), SeedAfter(seed, c.Draws)) << c.O << "/" << c.D;
    }
}

// A barracks holding a set number of every ware (the barracks' own stock is not the base's).
struct TStockedBarracks : TVynHouse {
    // Made directly and not through the world's houses, so the caller picks the ID and owns the
    // object. It stands finished on row 5 for player 0.
    TStockedBarracks(int32_t ID, int32_t X) : TVynHouse(ID, hk_Barracks, X, 5, 0, hbs_Done) {}
    uint16_t Stock = 0;
    // The ware asked for is ignored, so a single number sets the stock of whatever ware the bid
    // looks at.
    uint16_t GetInputCount(TWareKind) const override { return Stock; }
};

TEST(DeliverQueue, BarracksFullOfTheWareRefusesStoreWares) {
    TDeliveryWorld d;
    TVynHouse* store = d.House(hk_Store, 4);
    // This lives on the stack and is destroyed before the queue, which keeps a pointer to it
    // through the demand. The RemDemand at the end of the test must therefore stay.
    TStockedBarracks barracks(900, 10);
    d.Q.AddOffer(store, wk_Axe, 1);
    d.Q.AddDemand(&barracks, nullptr, wk_Warfare, 1, dt_Always, di_Normal);
    struct TCase {
        uint16_t Stock;
        float Extra;
    };
    SetRandomSeed(7);
    // Taken with a stock of 0. The later bids use the same seed, so the random part is equal and
    // any difference comes from the stock.
    const float base = d.Q.ScoreDelivery(1, 1, nullptr);
    // A stock of 50 is the last that costs nothing, and 51 adds 10000. The pair still gets a bid,
    // but one so high that other deliveries win.
    for (TCase c : {TCase{50, 0}, TCase{51, 10000}}) {
        barracks.Stock = c.Stock;
        SetRandomSeed(7);
        EXPECT_FLOAT_EQ(d.Q.ScoreDelivery(1, 1, nullptr), base + c.Extra) << c.Stock;
    }
    d.Q.RemDemand(&barracks);
}

TEST(DeliverQueue, SerfPrefersHighDemandsAndEndsAtABidOfOne) {
    TDeliveryWorld d;
    TVynHouse* wood = d.House(hk_Woodcutters, 4);
    TVynHouse* near = d.House(hk_Sawmill, 10);
    // The school is 24 tiles from the woodcutters and the sawmill only 6, so distance alone would
    // favour the sawmill. The high importance of the gold has to outweigh that.
    TVynHouse* school = d.House(hk_School, 28);
    d.Road(1, 29);
    TVynUnit* serf = d.Serf(4, 7);
    d.Q.AddOffer(wood, wk_Trunk, 1);
    d.Q.AddOffer(wood, wk_Gold, 1);
    d.Q.AddDemand(near, nullptr, wk_Trunk, 1, dt_Once, di_Normal);
    d.Q.AddDemand(school, nullptr, wk_Gold, 1, dt_Once, di_Normal); // raised to high
    SetRandomSeed(99);
    // No house is given, so offers from any house count.
    d.Q.FindJobForSerf(serf, nullptr);
    ASSERT_EQ(d.Jobs.Jobs.size(), 1u);
    EXPECT_EQ(d.Jobs.Jobs[0].To, school);
    EXPECT_EQ(d.Jobs.Jobs[0].What, wk_Gold);
    EXPECT_EQ(d.Q.Offers[2].BeingPerformed, 1u);
    EXPECT_TRUE(d.Q.Demands[2].BeingPerformed);
    // Each permitted pair drew once (two pairs fit).
    EXPECT_EQ(GetRandomSeed(), SeedAfter(99, 2));
    // With the house given only its offers count.
    TVynUnit* serf2 = d.Serf(5, 7);
    d.Q.FindJobForSerf(serf2, school);
    // The school has no offers, so the second serf gets nothing and the list keeps its single job.
    EXPECT_EQ(d.Jobs.Jobs.size(), 1u);
}

TEST(DeliverQueue, MatchingStrategyFollowsTheIdleSerfs) {
    // Two deliveries: one serf takes its own best (serf first), three serfs leave the choice to
    // the deliveries, each taken by the serf nearest its offer.
    for (int serfs : {1, 3}) {
        TDeliveryWorld d;
        TVynHouse* wood = d.House(hk_Woodcutters, 4);
        TVynHouse* saw1 = d.House(hk_Sawmill, 10);
        TVynHouse* saw2 = d.House(hk_Sawmill, 16);
        d.Road(1, 20);
        std::vector<TVynUnit*> list;
        const uint16_t xs[] = {18, 12, 5};
        // The index takes the last entries of xs. One serf starts at 3 - 1 + 0 = 2 and stands at X
        // 5, while three serfs start at 0 and stand at 18, 12 and 5.
        for (int i = 0; i < serfs; i++) list.push_back(d.Serf(xs[3 - serfs + i], 8));
        d.Q.AddOffer(wood, wk_Trunk, 2);
        d.Q.AddDemand(saw1, nullptr, wk_Trunk, 1, dt_Once, di_Normal);
        d.Q.AddDemand(saw2, nullptr, wk_Trunk, 1, dt_Once, di_Normal);
        EXPECT_EQ(d.Q.GetAvailableDeliveriesCount(), 2);
        SetRandomSeed(5);
        d.Del.MatchSerfsToDeliveries();
        if (serfs == 1) {
            ASSERT_EQ(d.Jobs.Jobs.size(), 1u);
            EXPECT_EQ(d.Jobs.Jobs[0].Unit, list[0]);
            EXPECT_EQ(GetRandomSeed(), SeedAfter(5, 2)); // two pairs scored once each
        } else {
            ASSERT_EQ(d.Jobs.Jobs.size(), 2u);
            // The serf at X 5 is nearest the woodcutters for both rounds, then the one at X 12.
            EXPECT_EQ(d.Jobs.Jobs[0].Unit, list[2]);
            EXPECT_EQ(d.Jobs.Jobs[1].Unit, list[1]);
            // Both trunks come from one offer, but the first round closes the demand it serves, so
            // the second must go to the other sawmill.
            EXPECT_NE(d.Jobs.Jobs[0].To, d.Jobs.Jobs[1].To);
            EXPECT_EQ(GetRandomSeed(), SeedAfter(5, 3)); // two pairs, then the one left
            EXPECT_EQ(d.Del.GetIdleSerfCount(), 1);
        }
    }
}

TEST(DeliverQueue, DeliveryLifecycle) {
    TDeliveryWorld d;
    TVynHouse* wood = d.House(hk_Woodcutters, 4);
    TVynHouse* store = d.House(hk_Store, 10);
    d.Road(1, 14);
    TVynUnit* s1 = d.Serf(3);
    TVynUnit* s2 = d.Serf(4);
    d.Q.AddOffer(wood, wk_Trunk, 2);
    d.Q.AddDemand(store, nullptr, wk_All, 1, dt_Always, di_Normal);
    d.Q.AssignDelivery(1, 1, s1);
    // The same offer and demand are given out twice. That works because the demand is of the
    // always kind, and the offer counts both promises.
    d.Q.AssignDelivery(1, 1, s2);
    EXPECT_FALSE(d.Q.Demands[1].BeingPerformed); // a store stays open
    EXPECT_EQ(d.Q.Offers[1].BeingPerformed, 2u);
    EXPECT_FALSE(d.Q.ValidDelivery(1, 1)); // both wares promised
    // Delivery numbers start at 1 while the recorder's list starts at 0, so the second job has ID
    // 2.
    EXPECT_EQ(d.Jobs.Jobs[1].ID, 2);
    d.Q.TakenOffer(1);
    EXPECT_EQ(d.Q.Offers[1].Count, 1u);
    // A finished delivery also ends with AbandonDelivery, which frees its slot. It comes last,
    // after the ware was taken and given.
    d.Q.GaveDemand(1);
    d.Q.AbandonDelivery(1);
    EXPECT_EQ(d.Q.Demands[1].Ware, wk_All); // always demands stay
    EXPECT_EQ(d.Q.Queue[1].JobStatus, js_Empty);
    // The house goes while the second serf is on its way: the offer waits for it.
    const int32_t refs = wood->ReferenceCount;
    d.Q.RemAllOffers(wood);
    EXPECT_TRUE(d.Q.Offers[1].IsDeleted);
    EXPECT_EQ(d.Q.Offers[1].Count, 0u);
    // The last delivery on the deleted offer is gone, so the slot is freed and only now the
    // offer's reference to the house is given back.
    d.Q.AbandonDelivery(2);
    EXPECT_EQ(d.Q.Offers[1].Ware, wk_None);
    EXPECT_EQ(wood->ReferenceCount, refs - 1);
    // An idle offer goes at once.
    d.Q.AddOffer(wood, wk_Trunk, 1);
    d.Q.RemAllOffers(wood);
    EXPECT_EQ(d.Q.Offers[1].Ware, wk_None);
}

TEST(DeliverQueue, TakenOfferWithNothingLeftAsserts) {
    TDeliveryWorld d;
    TVynHouse* wood = d.House(hk_Woodcutters, 4);
    TVynHouse* saw = d.House(hk_Sawmill, 10);
    d.Road(1, 14);
    TVynUnit* s = d.Serf(3);
    d.Q.AddOffer(wood, wk_Trunk, 1);
    d.Q.AddDemand(saw, nullptr, wk_Trunk, 1, dt_Once, di_Normal);
    d.Q.AssignDelivery(1, 1, s);
    // Sets by hand the state that RemAllOffers leaves when a serf is still on its way: deleted,
    // nothing left, yet one delivery running.
    d.Q.Offers[1].IsDeleted = true;
    d.Q.Offers[1].Count = 0;
    EXPECT_THROW(d.Q.TakenOffer(1), EAssertionFailed);
    // The assertion comes before any change, so the promise is still counted and AbandonDelivery
    // can clean up below.
    EXPECT_EQ(d.Q.Offers[1].BeingPerformed, 1u);
    // An offer or a demand cannot be closed while a delivery is using it.
    EXPECT_THROW(d.Q.CloseOffer(1), EAssertionFailed);
    EXPECT_THROW(d.Q.CloseDemand(1), EAssertionFailed);
    d.Q.AbandonDelivery(1);
    EXPECT_EQ(d.Q.Offers[1].Ware, wk_None);
    EXPECT_FALSE(d.Q.Demands[1].BeingPerformed);
}

TEST(DeliverQueue, SaveLoadSaveAndTheSameNextAssignment) {
    TDeliveryWorld d;
    TVynHouse* wood = d.House(hk_Woodcutters, 4);
    TVynHouse* saw = d.House(hk_Sawmill, 10);
    TVynHouse* store = d.House(hk_Store, 16);
    d.Road(1, 20);
    TVynUnit* s1 = d.Serf(3);
    d.Serf(12);
    d.Serf(17);
    TVynUnit* warrior = d.W.Add(uk_Militia, 20, 8);
    d.Q.AddOffer(wood, wk_Trunk, 3);
    d.Q.AddOffer(store, wk_Bread, 2);
    d.Q.AddDemand(saw, nullptr, wk_Trunk, 2, dt_Once, di_Normal);
    d.Q.AddDemand(store, nullptr, wk_All, 1, dt_Always, di_Normal);
    d.Q.AddDemand(nullptr, warrior, wk_Food, 1, dt_Once, di_High);
    // Assigned before saving, so the saved bytes hold a running delivery as well as open offers
    // and demands.
    d.Q.AssignDelivery(1, 1, s1);
    const std::vector<uint8_t> saved = Bytes(d.Del);
    const int32_t seed = 424242;

    // The queue that was saved goes on.
    SetRandomSeed(seed);
    d.Del.MatchSerfsToDeliveries();
    // A copy of the list, whose entry 0 is the job given before the save. The comparison below
    // therefore skips it and starts at entry 1.
    const auto firstJobs = d.Jobs.Jobs;
    const int32_t firstSeed = GetRandomSeed();

    // A copy loaded from the save: same bytes, same next assignment, same seed. Its serfs are
    // the same units, made idle again.
    TVynDeliveries copy;
    TVynMemoryStream s = StreamOf(saved, saved.size());
    copy.Load(s);
    // Load only reads the IDs of units and houses. This step turns them into pointers, so it must
    // come before the copy hands out work.
    copy.ResolveReferences();
    EXPECT_EQ(Bytes(copy), saved);
    // Both queues share these units, so the ones just sent off are made idle to give the copy the
    // same choice. The serf of entry 0 stays busy, as it was when saved.
    for (size_t i = 1; i < firstJobs.size(); i++) firstJobs[i].Unit->SetActionStay(0, ua_Walk);
    d.Jobs.Jobs.clear();
    // The loaded copy holds no references of its own (the save counts them), so it drops none.
    SetRandomSeed(seed);
    copy.MatchSerfsToDeliveries();
    EXPECT_EQ(GetRandomSeed(), firstSeed);
    ASSERT_EQ(d.Jobs.Jobs.size(), firstJobs.size() - 1);
    for (size_t i = 0; i < d.Jobs.Jobs.size(); i++) {
        EXPECT_EQ(d.Jobs.Jobs[i].Unit, firstJobs[i + 1].Unit);
        EXPECT_EQ(d.Jobs.Jobs[i].To, firstJobs[i + 1].To);
        EXPECT_EQ(d.Jobs.Jobs[i].ID, firstJobs[i + 1].ID);
    }
    // Give the copy's references up uncounted, as a game being torn down does.
    d.W.Game.Exiting = true;
}

TEST(DeliverQueue, DamagedSectionsFailAndChangeNothing) {
    TDeliveryWorld d;
    TVynHouse* wood = d.House(hk_Woodcutters, 4);
    TVynHouse* saw = d.House(hk_Sawmill, 10);
    d.Road(1, 14);
    TVynUnit* s1 = d.Serf(3);
    d.Q.AddOffer(wood, wk_Trunk, 3);
    d.Q.AddDemand(saw, nullptr, wk_Trunk, 1, dt_Once, di_Normal);
    d.Q.AssignDelivery(1, 1, s1);
    const std::vector<uint8_t> saved = Bytes(d.Del);

    // Layout: "SerfList" (2 + 8), count, 1 id, "Deliveries" (2 + 10), the offer count.
    const size_t offerCount = 2 + 8 + 4 + 4 + 2 + 10;
    const size_t firstOffer = offerCount + 4;
    // The first added offer already makes a block of 32 slots, and free slots are saved too, at 14
    // bytes each. With the first offer at byte 34 the demand count lies at 34 + 448 = 482.
    const size_t demandCount = firstOffer + 32 * 14;
    // Demands take 13 bytes each, so this is 482 + 4 + 416 = 902 and the first delivery begins at
    // 906.
    const size_t queueCount = demandCount + 4 + 32 * 13;
    const size_t firstJob = queueCount + 4;
    // Each entry gives an offset, the bytes written there and a label. A delivery starts with its
    // offer slot, demand slot and status at 0, 4 and 8. Slot 33 is one past the 32 saved, and slot
    // 2 exists but is free.
    const std::vector<worldfix::TBytePatch> patches = {
        {offerCount, {0xFF, 0xFF, 0xFF, 0xFF}, "negative offer count"},
        {firstOffer, {29}, "offered group"},
        {demandCount + 4 + 1, {2}, "demand type"},
        {demandCount + 4 + 2, {2}, "importance"},
        {queueCount, {0, 0, 0, 0x40}, "huge queue count"},
        {firstJob, {33, 0, 0, 0}, "offer slot past the count"},
        {firstJob, {2, 0, 0, 0}, "free offer slot"},
        {firstJob + 4, {0xFF, 0xFF, 0xFF, 0xFF}, "negative demand slot"},
        {firstJob + 8, {1}, "open delivery"},
        {14, {0, 0, 0, 0}, "serf ID 0"},
    };
    // The damaged bytes are loaded into the queue that made the save, and its own bytes are
    // compared, so a load that fails halfway must leave it as it was.
    worldfix::ExpectDamagedCopiesFail(
        saved, 7, patches, [&](TVynMemoryStream& S) { d.Del.Load(S); }, [&] { return Bytes(d.Del); });
}

TEST(DeliverQueue, ASerfListNamingANonSerfFailsTheLoad) {
    TDeliveryWorld d;
    TVynUnit* worker = d.W.Add(uk_Worker, 3, 7);
    TVynMemoryStream s;
    s.WriteString("SerfList");
    s.WriteInteger(1);
    s.WriteInteger(worker->ID);
    TVynDeliverQueue empty;
    // The serf list is written by hand and an empty queue follows it, so the section is complete
    // and only the kind of the unit is wrong.
    empty.Save(s);
    s.SetPosition(0);
    TVynDeliveries loaded;
    // This must succeed, as the list is well formed. What kind of unit the ID names is found out
    // when the references are resolved.
    loaded.Load(s);
    EXPECT_THROW(loaded.ResolveReferences(), EStreamError);
}

TEST(DeliverQueue, ExportListsDemandsOffersAndDeliveries) {
    TDeliveryWorld d;
    TVynHouse* wood = d.House(hk_Woodcutters, 4);
    TVynHouse* school = d.House(hk_School, 10);
    d.Road(1, 14);
    d.Q.AddOffer(wood, wk_Gold, 3);
    d.Q.AddDemand(school, nullptr, wk_Gold, 1, dt_Once, di_Normal);
    // Assigned but not yet picked up, so the offer still shows its full 3 while the delivery is
    // listed as running.
    d.Q.AssignDelivery(1, 1, d.Serf(3));
    TTempDir dir;
    d.Q.ExportToFile(dir.File("list.txt"));
    const std::string t = ReadFileText(dir.File("list.txt"));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this heading.
    EXPECT_EQ(t.rfind("Demand:\r\n" + std::string(33, '-') + "\r\n\t", 0), 0u);
    EXPECT_NE(t.find("^\r\n\r\nOffer:\r\n"), std::string::npos);
    EXPECT_NE(t.find("\t3\r\n\r\nRunning deliveries:\r\n"), std::string::npos);
    EXPECT_NE(t.find("id 1.\t"), std::string::npos);
    EXPECT_NE(t.find(" >>> "), std::string::npos);
}
