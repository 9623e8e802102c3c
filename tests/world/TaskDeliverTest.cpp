/*
 * Runs serf deliveries in a small simulated world and checks the state they leave behind. Most
 * tests place houses and units, add a demand or let the world find the job, then step with
 * RunUntil until a condition holds or the step limit is reached. A callback given to RunUntil
 * watches conditions that must hold along the way. The closing checks cover the carried ware, the
 * offers and demands in the shared queue, the consumed count and the houses' reference counts, so
 * a delivery that ends early must tidy up as fully as one that arrives.
 */
#include <gtest/gtest.h>

#include "LogisticsWorld.h"
#include "Vyn_Errors.h"
#include "units/Vyn_UnitTaskBuild.h"
#include "units/Vyn_UnitTaskDelivery.h"
#include "units/Vyn_UnitTaskDie.h"
#include "units/Vyn_Units_Warrior.h"

using worldfix::P;
using worldfix::TLogisticsWorld;

namespace {

// Returns null when the unit has no task or a task of another kind. The name check is what makes
// the downcast valid, so it has to come first.
TTaskDeliver* Delivery(const TVynUnit* U) {
    return U->UnitTask && U->UnitTask->TaskName == utk_Deliver ? static_cast<TTaskDeliver*>(U->UnitTask)
                                                               : nullptr;
}

// A quarry at 10 with one stone and a vineyard site at 17 that asks for it; a serf on the road.
struct TStoneRun {
    // Members are built in the order they are declared, so the world must stay first: the houses
    // and the serf are created through it.
    TLogisticsWorld L;
    TVynHouse* Quarry = L.Stocked(hk_Quarry, 10, wk_Stone, 1);
    TVynHouse* Site = L.Site(hk_Vineyard, 17);
    TVynUnitSerf* S = L.Serf(13);

    // The demand is queued in the constructor body because it needs the finished Site.
    TStoneRun() { L.Queue().AddDemand(Site, nullptr, wk_Stone, 1, dt_Once, di_High); }
};

} // namespace

TEST(TaskDeliver, StoneToASiteFromPickUpToTheSiteCount) {
    TStoneRun r;
    std::vector<uint8_t> phases;
    bool wentIn = false;
    // Waits for the task to end as well as for the count, since the checks below expect the
    // delivery to have released everything.
    ASSERT_TRUE(r.L.RunUntil([&] { return r.Site->StoneDelivered == 1 && !r.S->UnitTask; }, 600,
                             [&] {
                                 if (TTaskDeliver* t = Delivery(r.S)) {
                                     // Records a phase only when it changes, so steps in 0, 0, 1,
                                     // 1, 1 are kept as 0, 1.
                                     if (phases.empty() || phases.back() != t->Phase)
                                         phases.push_back(t->Phase);
                                     EXPECT_EQ(t->DeliverKind, dk_ToConstruction);
                                 }
                                 // Stays true once set, because the serf is visible again by the
                                 // end of the run.
                                 wentIn = wentIn || !r.S->Visible;
                             }));
    // Compares the whole sequence, so a skipped, repeated or reordered phase fails here.
    EXPECT_EQ(phases, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(wentIn);
    EXPECT_EQ(r.S->Carry, wk_None);
    EXPECT_EQ(r.Quarry->GetOutputCount(wk_Stone), 0);
    EXPECT_EQ(r.L.Consumed(wk_Stone), 1u); // booked when the site counts it
    EXPECT_EQ(r.L.LiveOffers(), 0);
    EXPECT_EQ(r.L.LiveDemands(), 0);
    EXPECT_EQ(r.L.RunningDeliveries(), 0);
    EXPECT_EQ(r.Quarry->ReferenceCount, 0);
    EXPECT_EQ(r.Site->ReferenceCount, 0);
}

TEST(TaskDeliver, SourceBurnsOnTheWay) {
    TStoneRun r;
    ASSERT_TRUE(r.L.RunUntil([&] { return Delivery(r.S) && Delivery(r.S)->Phase == 1; }, 100));
    // A few steps into phase 1 put the serf in mid-walk; the assertion on the walk action confirms
    // it before the house is removed.
    r.L.Run(3); // walking towards the quarry
    ASSERT_TRUE(r.S->UnitAction && r.S->UnitAction->ActName() == uak_WalkTo);
    r.L.Owner().RemoveHouse(r.Quarry->GetEntrance(), true, false);
    // It stops at its next tile, outside, and the offer's promise goes with the delivery.
    ASSERT_TRUE(r.L.RunUntil([&] { return !r.S->UnitTask; }, 20, [&] { EXPECT_TRUE(r.S->Visible); }));
    EXPECT_EQ(r.S->Carry, wk_None);
    EXPECT_EQ(r.L.LiveOffers(), 0);
    EXPECT_EQ(r.L.RunningDeliveries(), 0);
    ASSERT_EQ(r.L.LiveDemands(), 1);
    // Slot 1 holds the only demand the fixture queued. It must survive the loss of the source and
    // lose just its mark of being served.
    EXPECT_FALSE(r.L.Queue().Demands[1].BeingPerformed); // open for another source
    // The pointer serves only as a search key here, as the house behind it is gone.
    EXPECT_EQ(r.L.Owner().Houses.IndexOf(r.Quarry), -1); // nothing held it: freed
}

TEST(TaskDeliver, DestinationBurnsAfterPickUpAndTheWareIsLost) {
    TStoneRun r;
    // Requiring Visible as well means the serf is back outside with the stone, so the loss happens
    // on the way to the site.
    ASSERT_TRUE(r.L.RunUntil([&] { return r.S->Carry == wk_Stone && r.S->Visible; }, 300));
    // Read before the site goes, so the later check measures the lost stone alone: a count of 0
    // must become 1.
    const uint32_t before = r.L.Consumed(wk_Stone);
    r.L.Owner().RemoveHouse(r.Site->GetEntrance(), true, false);
    ASSERT_TRUE(r.L.RunUntil([&] { return !r.S->UnitTask; }, 30));
    EXPECT_EQ(r.S->Carry, wk_None);
    EXPECT_EQ(r.L.Consumed(wk_Stone), before + 1);
    // Unlike a burnt source, a burnt destination takes its demand with it.
    EXPECT_EQ(r.L.LiveDemands(), 0);
    EXPECT_EQ(r.L.LiveOffers(), 0);
    EXPECT_EQ(r.L.RunningDeliveries(), 0);
    EXPECT_EQ(r.L.Owner().Houses.IndexOf(r.Site), -1);
}

TEST(TaskDeliver, AStoreChainGoesOnInsideTheStore) {
    TLogisticsWorld L;
    TVynHouse* cutters = L.Stocked(hk_Woodcutters, 4, wk_Trunk, 1);
    TVynHouse* store = L.House(hk_Store, 11);
    TVynUnitSerf* s = L.Serf(7);
    ASSERT_TRUE(L.RunUntil([&] { return s->Carry == wk_Trunk; }, 300));
    EXPECT_EQ(Delivery(s)->DeliverKind, dk_ToHouse);
    EXPECT_EQ(Delivery(s)->ToHouse, store);
    // Meanwhile the store got timber and a site wants it.
    TVynHouse* site = L.Site(hk_Vineyard, 18);
    L.Queue().AddDemand(site, nullptr, wk_Timber, 1, dt_Once, di_High);
    // A store keeps its stock as input, so timber added here can be fetched from it for the site.
    store->AddWareToInput(wk_Timber, 1, false);
    // Kept only to notice when the serf has moved on to another task; it is not read through,
    // since the first task may be freed by then.
    const TUnitTask* first = s->UnitTask;
    bool seenInside = false;
    ASSERT_TRUE(L.RunUntil([&] { return s->Carry == wk_Timber; }, 400,
                           [&] {
                               if (s->UnitTask != first) {
                                   EXPECT_FALSE(s->Visible); // never out between the two jobs
                               }
                               seenInside = seenInside || !s->Visible;
                           }));
    EXPECT_TRUE(seenInside);
    // The trunk was put down before the timber was taken, so the second job did not cut the first
    // one short.
    EXPECT_EQ(store->GetInputCount(wk_Trunk), 1);
    ASSERT_NE(Delivery(s), nullptr);
    EXPECT_EQ(Delivery(s)->FromHouse, store);
    EXPECT_EQ(Delivery(s)->ToHouse, site);
    ASSERT_TRUE(L.RunUntil([&] { return site->WoodDelivered == 1 && !s->UnitTask; }, 400));
    EXPECT_EQ(cutters->ReferenceCount, 0);
    EXPECT_EQ(L.RunningDeliveries(), 0);
}

TEST(TaskDeliver, AWithdrawnDemandEndsTheDeliveryAndNoOtherTaskIsMoved) {
    TLogisticsWorld L;
    TVynHouse* quarry = L.Stocked(hk_Quarry, 10, wk_Stone, 1);
    TVynUnitWorker* w = L.Worker(20, 7);
    w->SetActionLockedStay(100000, ua_Walk); // not idle: the build list leaves it be
    // With no house given, the worker is the receiver, which makes this a delivery to a unit.
    L.Queue().AddDemand(nullptr, w, wk_Stone, 1, dt_Once, di_High);
    TVynUnitSerf* s = L.Serf(12);
    ASSERT_TRUE(L.RunUntil([&] { return s->Carry == wk_Stone && s->Visible; }, 300));
    EXPECT_EQ(Delivery(s)->DeliverKind, dk_ToUnit);
    // The worker now waits for stone in a task that never asked for this ware.
    auto* road = new TTaskBuildRoad(w, P(20, 7), -1);
    w->SetUnitTask(road);
    // Phase 4 is where this task waits for stone. DemandSet is left alone, so the task has no
    // claim on the stone the serf carries.
    road->Phase = 4;
    L.Queue().RemUnitDemand(w); // the demand the serf serves is withdrawn
    const uint32_t lost = L.Consumed(wk_Stone);
    ASSERT_TRUE(L.RunUntil([&] { return !s->UnitTask; }, 30));
    // Accepting the stone would have moved the task on to phase 5.
    EXPECT_EQ(road->Phase, 4);
    EXPECT_EQ(s->Carry, wk_None);
    EXPECT_EQ(L.Consumed(wk_Stone), lost + 1);
    EXPECT_EQ(L.LiveDemands(), 0);
    EXPECT_EQ(L.RunningDeliveries(), 0);
    EXPECT_EQ(quarry->GetOutputCount(wk_Stone), 0);
    w->FreeUnitTask();
}

TEST(TaskDeliver, OnlyTheTaskThatAskedTakesTheWare) {
    TLogisticsWorld L;
    TVynUnitWorker* w = L.Worker(20, 7);
    EXPECT_FALSE(w->TakeDeliveredWare(wk_Stone)); // no task
    auto* road = new TTaskBuildRoad(w, P(20, 7), -1);
    w->SetUnitTask(road);
    road->Phase = 4;
    EXPECT_FALSE(w->TakeDeliveredWare(wk_Stone)); // waiting, but it made no demand
    // Taking a ware needs all three: the waiting phase, a demand made by this task and the
    // matching ware. Timber fails only the last.
    road->DemandSet = true;
    EXPECT_FALSE(w->TakeDeliveredWare(wk_Timber));
    EXPECT_TRUE(w->TakeDeliveredWare(wk_Stone));
    EXPECT_EQ(road->Phase, 5);
    EXPECT_TRUE(w->UnitAction->Locked);
    EXPECT_EQ(w->UnitAction->ActionType, ua_Work1);
    EXPECT_FALSE(w->TakeDeliveredWare(wk_Stone)); // no longer waiting
    // The flag was set by hand with no demand in the queue, so it is cleared before the task is
    // replaced.
    road->DemandSet = false;
    w->SetUnitTask(new TTaskDie(w));
    EXPECT_FALSE(w->TakeDeliveredWare(wk_Stone));
    TVynUnitSerf* s = L.Serf(12);
    EXPECT_FALSE(s->TakeDeliveredWare(wk_Stone)); // serfs ask for nothing
}

TEST(TaskDeliver, CarryAndCreationRules) {
    TLogisticsWorld L;
    TVynHouse* q = L.House(hk_Quarry, 10);
    TVynUnitSerf* s = L.Serf(12);
    // A serf carries one ware at a time: giving a second throws, and so does taking from empty
    // hands.
    s->GiveWare(wk_Stone);
    EXPECT_THROW(s->GiveWare(wk_Stone), EAssertionFailed);
    s->TakeWare();
    EXPECT_THROW(s->TakeWare(), EAssertionFailed);
    // The cast picks the constructor for a house; a bare nullptr would fit the one for a unit too.
    EXPECT_THROW(TTaskDeliver(s, q, static_cast<TVynHouse*>(nullptr), wk_Stone, 1), EAssertionFailed);
    EXPECT_THROW(TTaskDeliver(s, q, q, wk_None, 1), EAssertionFailed);
    TVynUnitSerf* other = L.Serf(14);
    EXPECT_THROW(TTaskDeliver(s, q, other, wk_Stone, 1), EAssertionFailed); // a serf is not served
    // A constructor that throws never reaches its own destructor, so a reference taken before the
    // refusal would still show in these counts.
    EXPECT_EQ(s->ReferenceCount, 1); // the deliveries' own: a refused task holds nothing
    EXPECT_EQ(q->ReferenceCount, 0);
}

TEST(TaskDeliver, AHungryWarriorIsFedAndTheSerfGoesBackTowardsTheStore) {
    TLogisticsWorld L;
    TVynHouse* store = L.Store(4, wk_Bread, 1);
    TVynUnitSerf* s = L.Serf(6);
    auto* m = static_cast<TVynUnitWarrior*>(L.Owner().AddUnit(uk_Militia, P(16, 7), false, false));
    m->Satiety = 5000;
    m->OrderFood();
    // Checked here so that finding the flag down after the meal proves it was cleared.
    ASSERT_TRUE(m->RequestedFood);
    ASSERT_TRUE(L.RunUntil([&] { return s->Carry == wk_Bread && s->Visible; }, 300));
    EXPECT_EQ(Delivery(s)->DeliverKind, dk_ToUnit);
    EXPECT_EQ(s->GetDesiredPassability(), CanWalk); // off the roads to the unit
    // The bread is handed over before the task ends; the walk back still belongs to the same
    // delivery.
    ASSERT_TRUE(L.RunUntil([&] { return s->Carry == wk_None; }, 300));
    EXPECT_EQ(m->Satiety, UNIT_SATIETY_FULL);
    EXPECT_FALSE(m->RequestedFood); // it may ask again
    // Neighbouring tiles are 1 apart in a straight line and about 1.41 diagonally, so 1.5 accepts
    // both and rejects a gap of 2.
    EXPECT_LE(OctileDistance(s->CurrPosition, m->CurrPosition), 1.5f);
    EXPECT_EQ(L.Consumed(wk_Bread), 1u);
    ASSERT_TRUE(L.RunUntil([&] { return !s->UnitTask; }, 300));
    EXPECT_LE(store->GetDistance(s->CurrPosition), 5); // walked back, stopping within 5
    EXPECT_EQ(L.UnitDemands(), 0);
    EXPECT_EQ(L.RunningDeliveries(), 0);
}

TEST(TaskDeliver, AWarriorThatWalkedOnIsFollowed) {
    TLogisticsWorld L;
    L.Store(4, wk_Bread, 1);
    TVynUnitSerf* s = L.Serf(6);
    auto* m = static_cast<TVynUnitWarrior*>(L.Owner().AddUnit(uk_Militia, P(12, 7), false, false));
    m->Satiety = 5000;
    m->OrderFood();
    ASSERT_TRUE(L.RunUntil([&] { return s->Carry == wk_Bread && s->Visible; }, 300));
    // Ordered only after the bread is picked up, so the serf set out for x 12 while the warrior
    // heads for x 21.
    m->OrderWalkTo(P(21, 7), dir_S);
    const TVynPoint from = m->CurrPosition;
    ASSERT_TRUE(L.RunUntil([&] { return s->Carry == wk_None; }, 600));
    // Shows that the warrior really moved; otherwise the distance check would pass without any
    // following.
    EXPECT_NE(m->CurrPosition, from);
    EXPECT_EQ(m->Satiety, UNIT_SATIETY_FULL);
    EXPECT_LE(OctileDistance(s->CurrPosition, m->CurrPosition), 1.5f);
}
