/*
 * Drives houses through their life in a small world: planned, built, damaged, supplied, saved,
 * moved and destroyed. The test world stands in for what a house reports to, so a test can check
 * both the house and what it leaves in the statistics, demands, offers, terrain or messages.
 * AddHouse gives a finished house, and AddHouseWIP gives a site whose BuildState the tests set by
 * hand to skip the digging. A destroyed house stays in the collection until an update pass finds
 * it without references, so a test that needs it longer holds a reference and gives it back later.
 */
#include <gtest/gtest.h>

#include "Vyn_Errors.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitActionStay.h"

using worldfix::P;
using worldfix::StreamOf;
using worldfix::TTestWorld;

namespace {

// The caller owns the world, and the tests put it in a unique_ptr at once. With 12 columns,
// sawmills at columns 5 and 10 cover 3 to 6 and 8 to 11 and do not touch.
TTestWorld* NewWorld() {
    return new TTestWorld({"............", "............", "............", "............", "............",
                           "............", "............", "............"});
}

// Moves the first fire flag to bit 0 and keeps eight flags, so 0x07 means that the first three
// fires burn. The house must be finished, because a site has no Action.
uint32_t FireBits(const TVynHouse& H) {
    return (H.Action->SubAction >> ha_Fire1) & 0xFF;
}

std::vector<uint8_t> SectionBytes(const TVynHousesCollection& C) {
    TVynMemoryStream s;
    C.Save(s);
    return s.Bytes();
}

// A stay that holds a house's doorway, as a unit passing it does.
class TDoorwayStay : public TUnitActionStay {
public:
    // The override of DoorwayHouse is what lets a unit with this action be counted at the house.
    TDoorwayStay(TVynUnit* U, TVynHouse* H) : TUnitActionStay(U, 5, ua_Walk, true, 0, true), House(H) {}
    TVynHouse* House;
    TVynHouse* DoorwayHouse() const override { return House; }
};

} // namespace

TEST(Houses, ConstructionStagesEndOnTheExactStep) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    const TVynHouseDatClass& dat = HouseDatOf(hk_Sawmill);
    // The numbers below rest on these costs: 3 + 3 wares at ten steps each make 60 steps, and 60
    // steps of 5 points make 300.
    ASSERT_EQ(dat.Dat.WoodCost, 3);
    ASSERT_EQ(dat.Dat.StoneCost, 3);
    TVynHouse* h = w->Houses().AddHouseWIP(hk_Sawmill, 5, 5, 0);
    EXPECT_EQ(w->Terrain.Land(P(4, 4)).TileLock, tl_Fenced);
    EXPECT_EQ(h->Action, nullptr);
    h->BuildState = hbs_Wood; // the site is dug
    EXPECT_FALSE(h->HasBuildMaterial());
    for (int i = 0; i < 3; i++) h->AddBuildMaterial(wk_Timber);
    for (int i = 0; i < 3; i++) h->AddBuildMaterial(wk_Stone);
    // Gold is no building material, so it is refused and does not count as stone or timber.
    EXPECT_THROW(h->AddBuildMaterial(wk_Gold), ELocError);
    // Ten steps per ware: 30 in the wood stage, 30 in the stone stage.
    for (int step = 1; step <= 60; step++) {
        ASSERT_TRUE(h->HasBuildMaterial()) << step;
        h->IncBuildProgress();
        EXPECT_EQ(h->BuildProgress, 5 * step);
        // The stage changes within the step that fills it: step 30 reaches 150 points and ends the
        // wood, and step 60 reaches 300 and ends the stone.
        const THouseBuildState want = step < 30 ? hbs_Wood : step < 60 ? hbs_Stone : hbs_Done;
        ASSERT_EQ(h->BuildState, want) << step;
    }
    // The last step used up the last stone, so nothing is left over.
    EXPECT_EQ(h->WoodDelivered + h->StoneDelivered, 0);
    EXPECT_FALSE(h->HasBuildMaterial());
    h->IncBuildProgress(); // complete: nothing more
    EXPECT_EQ(h->BuildProgress, 300);
    // Finishing closes the site (Ended) and adds a built house (Built). Initial counts houses that
    // were placed complete.
    EXPECT_EQ(w->Players.Stats[0].HouseStats(hk_Sawmill).Ended, 1);
    EXPECT_EQ(w->Players.Stats[0].HouseStats(hk_Sawmill).Built, 1);
    EXPECT_EQ(w->Players.Stats[0].HouseStats(hk_Sawmill).Initial, 0);
    // Activation: flags up and the input demanded up to its quota.
    ASSERT_NE(h->Action, nullptr);
    EXPECT_EQ(h->Action->State, hst_Empty);
    EXPECT_TRUE(h->Action->SubAction & HouseActivityBit(ha_FlagShtok));
    ASSERT_EQ(w->Players.Demands.size(), 1u);
    EXPECT_EQ(w->Players.Demands[0].Ware, wk_Trunk);
    EXPECT_EQ(w->Players.Demands[0].Type, dt_Once);
    EXPECT_EQ(w->Players.Demands[0].Count, h->GetInputQuota(1));
    // Requested follows the demand, so that the house does not ask again for trunks that are
    // already on order.
    EXPECT_EQ(h->Requested[0], h->GetInputQuota(1));

    // A house created complete has full health at once and counts as placed.
    TVynHouse* done = w->Houses().AddHouse(hk_Store, 10, 5, 0, false);
    EXPECT_EQ(done->GetHealth(), done->GetMaxHealth());
    EXPECT_EQ(w->Players.Stats[0].HouseStats(hk_Store).Initial, 1);
    EXPECT_EQ(w->Players.Demands.back().Type, dt_Always); // any ware
}

TEST(Houses, FireFollowsTheDamage) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHouse* h = w->Houses().AddHouse(hk_School, 5, 5, 0, false);
    ASSERT_EQ(h->GetMaxHealth(), 550); // an eighth is 68
    for (auto [damage, fires] :
         {std::pair{0, 0x00u}, {1, 0x01u}, {68, 0x01u}, {69, 0x03u}, {137, 0x07u}, {477, 0xFFu}}) {
        // 1000 is more than the full health, so each case starts from no damage. What is repaired
        // beyond that is dropped.
        h->AddRepair(1000);
        h->AddDamage(damage);
        // The number of fires is the damage divided by 68, rounded up: 69 gives 2 fires (0x03),
        // 137 gives 3 (0x07) and 477 gives 8 (0xFF).
        EXPECT_EQ(FireBits(*h), fires) << damage;
    }
    h->AddRepair(100);
    // 477 - 100 = 377, and 377 / 68 rounded up is 6 fires, which is 0x3F.
    EXPECT_EQ(h->Damage, 377);
    EXPECT_EQ(FireBits(*h), 0x3Fu);
    // Repair on: the damaged house goes on the repair list once.
    h->EnableRepair();
    // EnableRepair has already put the damaged house on the list, and further damage must not
    // enter it a second time.
    h->AddDamage(1);
    EXPECT_EQ(w->Players.Repairs, (std::vector<const TVynHouse*>{h}));
}

TEST(Houses, DamageDestroysSitesAtOnceButNothingInTheEditor) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHouse* site = w->Houses().AddHouseWIP(hk_Sawmill, 5, 5, 0);
    // A single point destroys a site that is not yet dug. The result is false all the same, while
    // a raised frame or a finished house reports true in the tests below.
    EXPECT_FALSE(site->AddDamage(1));
    EXPECT_TRUE(site->IsDestroyed);
    EXPECT_EQ(w->Players.Stats[0].HouseStats(hk_Sawmill).Ended, 1);
    EXPECT_EQ(w->Terrain.Land(P(4, 4)).TileLock, tl_None);
    EXPECT_EQ(w->Houses().HitTest(4, 4), nullptr);

    TVynHouse* h = w->Houses().AddHouse(hk_Sawmill, 10, 5, 0, false);
    // The second argument marks damage done in the editor. 5000 is far above the full health, yet
    // the health stops at 0 and the house stays.
    EXPECT_FALSE(h->AddDamage(5000, true));
    EXPECT_FALSE(h->IsDestroyed);
    EXPECT_EQ(h->GetHealth(), 0);
    EXPECT_FALSE(h->AddDamage(0, true));
}

TEST(Houses, DemolitionBooksWaresAndLeavesRuins) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHouse* h = w->Houses().AddHouse(hk_Sawmill, 5, 5, 0, false);
    h->AddWareToInput(wk_Trunk, 3, false);
    h->AddWareToOutput(wk_Timber, 2);
    EXPECT_EQ(w->Players.Offers.size(), 1u);
    // Selects the house to check that demolition drops the selection. A pointer left there would
    // outlive the house.
    w->Players.SelectedObj = h;
    EXPECT_TRUE(h->AddDamage(h->GetMaxHealth()));
    EXPECT_TRUE(h->IsDestroyed);
    EXPECT_EQ(w->Players.SelectedObj, nullptr);
    EXPECT_EQ(h->Action, nullptr);
    // Demands and offers of the house must go with it, or wares would still be carried to and from
    // a house that is gone.
    EXPECT_TRUE(w->Players.Demands.empty());
    EXPECT_TRUE(w->Players.Offers.empty());
    const TVynPlayerStats& st = w->Players.Stats[0];
    EXPECT_EQ(st.HouseStats(hk_Sawmill).Lost, 1);
    // Wares lost in the ruins are booked as consumed, both the stock waiting for work and the
    // finished goods.
    EXPECT_EQ(st.WareStats(wk_Trunk).Consumed, 3u);
    EXPECT_EQ(st.WareStats(wk_Timber).Consumed, 2u);
    // Ruins: rubble where 2 x 2 cells are covered, dug ground on every cell.
    for (uint16_t x = 3; x <= 6; x++) {
        EXPECT_EQ(w->Terrain.Land(P(x, 4)).TileOverlay, to_Dig3);
        EXPECT_EQ(w->Terrain.Land(P(x, 5)).TileLock, tl_None);
        EXPECT_EQ(w->Terrain.Land(P(x, 5)).Obj != TILE_NO_OBJ, x > 3);
    }
    // Destroyed and unreferenced: freed in the next update pass; a held one waits.
    TVynHouse* other = w->Houses().AddHouse(hk_Sawmill, 10, 5, 0, false);
    TVynHouse* held = other->GetHousePointer();
    other->DemolishHouse(true, false);
    w->Tick();
    // The first sawmill had no reference left and went in this pass. The held one can still be
    // found by its ID, but FindHouse passes over it.
    EXPECT_EQ(w->Houses().Count(), 1);
    EXPECT_EQ(w->Houses().GetHouseByID(held->ID), held);
    EXPECT_EQ(w->Houses().FindHouse(hk_Any, 0, 0, false, 1), nullptr);
    // Gives back the reference from GetHousePointer. Without this the house would stay in the
    // collection for good.
    CleanUpHousePointer(held);
    w->Tick();
    EXPECT_EQ(w->Houses().Count(), 0);
}

TEST(Houses, ASiteTakesItsOwnEntranceRoadAlong) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    // The iron mine's entrance cell is where its door offset says (the bottom row, column 3).
    TVynHouse* h = w->Houses().AddHouseWIP(hk_IronMine, 5, 5, 0);
    EXPECT_TRUE(h->LaidEntranceRoad);
    // The dug site becomes the standing frame, which lays the entrance road.
    w->Terrain.SetHouse(h->Position, hk_IronMine, false, 0, hs_Built);
    h->BuildState = hbs_Wood;
    const TVynPoint e = h->GetEntrance();
    ASSERT_EQ(w->Terrain.Land(e).TileOverlay, to_Road);
    EXPECT_TRUE(h->AddDamage(h->GetMaxHealth()));
    EXPECT_EQ(w->Terrain.Land(e).TileOverlay, to_Dig3);
    EXPECT_EQ(w->Terrain.Land(e).Obj, TILE_NO_OBJ); // no ruins before the stone stage
    EXPECT_EQ(w->Players.Stats[0].HouseStats(hk_IronMine).Ended, 1);

    // A house on a road that was there before keeps the road.
    TVynPointList road;
    // The road is laid before the site, on the cell that becomes the entrance. The site then finds
    // a road there, and LaidEntranceRoad stays false, which later spares the road.
    road.AddEntry(P(10, 5));
    w->Terrain.SetRoads(road, 0, true);
    TVynHouse* onRoad = w->Houses().AddHouseWIP(hk_IronMine, 10, 5, 0);
    EXPECT_FALSE(onRoad->LaidEntranceRoad);
    w->Terrain.SetHouse(onRoad->Position, hk_IronMine, false, 0, hs_Built);
    onRoad->BuildState = hbs_Wood;
    onRoad->AddDamage(onRoad->GetMaxHealth());
    EXPECT_TRUE(onRoad->IsDestroyed);
    EXPECT_EQ(w->Terrain.Land(P(10, 5)).TileOverlay, to_Road);
}

TEST(Houses, OrderedSlotsGoRoundRobin) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHouse* h = w->Houses().AddHouse(hk_ArmorSmithy, 5, 5, 0, false);
    // The calls number the slots from 1 and OrderCount from 0, so slot 2 is OrderCount[1]. An
    // order of 2000 is cut to 999.
    h->ChangeWareOrder(1, 3);
    h->ChangeWareOrder(2, 2000);
    EXPECT_EQ(h->OrderCount[1], 999);
    // A slot can be picked when it has an order and each ware it needs is in stock. Coal alone is
    // not enough, and 0 means that no slot is ready.
    EXPECT_EQ(h->PickOrderedSlot(), 0); // no coal, no steel
    h->AddWareToInput(wk_Coal, 1, false);
    EXPECT_EQ(h->PickOrderedSlot(), 0);
    h->AddWareToInput(wk_Steel, 1, false);
    EXPECT_EQ(h->PickOrderedSlot(), 1);
    // The search starts behind the ware made last. After the shield of slot 1 comes slot 2, and
    // after the armor of slot 2 it goes round, past slots without an order, back to slot 1.
    h->SetLastOrderedWare(wk_IronShield);
    EXPECT_EQ(h->PickOrderedSlot(), 2);
    h->SetLastOrderedWare(wk_IronArmor);
    EXPECT_EQ(h->PickOrderedSlot(), 1);
    // 3 - 10 stops at 0 and does not go negative, so slot 1 drops out of the round.
    h->ChangeWareOrder(1, -10);
    EXPECT_EQ(h->PickOrderedSlot(), 2);
    // A computer player's workshop orders every ware it can make.
    w->Players.Computers.insert(0);
    // Slot 1 has no order left, yet for a computer player it reports 1. Slot 3 still reports 0, as
    // nothing is made there.
    EXPECT_EQ(h->GetWareOrder(1), 1);
    EXPECT_EQ(h->GetWareOrder(3), 0);
    w->Players.Computers.clear();

    // An axe takes two timber.
    TVynHouse* ww = w->Houses().AddHouse(hk_WeaponWorkshop, 10, 5, 0, false);
    ww->ChangeWareOrder(1, 1);
    ww->AddWareToInput(wk_Timber, 1, false);
    EXPECT_EQ(ww->PickOrderedSlot(), 0);
    ww->AddWareToInput(wk_Timber, 1, false);
    EXPECT_EQ(ww->PickOrderedSlot(), 1);
    // wk_All asks for the stock of all input slots together, which here is the two timber.
    EXPECT_EQ(ww->GetInputCount(wk_All), 2);
    ww->TakeWareFromInput(wk_Timber, 2);
    EXPECT_EQ(ww->GetInputCount(wk_Timber), 0);
    // Taking more than is in stock is an error of the caller and asserts, so the count cannot wrap
    // below 0.
    EXPECT_THROW(ww->TakeWareFromInput(wk_Timber, 1), EAssertionFailed);
}

TEST(Houses, ScriptWaresWithdrawTheirDemands) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHouse* h = w->Houses().AddHouse(hk_Sawmill, 5, 5, 0, false);
    const uint8_t quota = h->GetInputQuota(1);
    ASSERT_GE(quota, 2);
    // The activation asked for quota trunks in one demand record; the test queue closes it.
    h->AddWareToInput(wk_Trunk, 9, true); // clamped to the room of 5
    EXPECT_EQ(h->fResourceIn[0], 5);
    EXPECT_TRUE(w->Players.Demands.empty());
    // The five trunks put in are added and the one closed record takes 1 off. With a quota of 3
    // the count would end at 3 + 5 - 1 = 7.
    EXPECT_EQ(h->Requested[0], quota + 5 - 1);
}

TEST(Houses, SearchesAndFootprint) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHousesCollection& c = w->Houses();
    TVynHouse* a = c.AddHouse(hk_Sawmill, 5, 5, 0, false);
    TVynHouse* site = c.AddHouseWIP(hk_Sawmill, 10, 5, 0);
    TVynHouse* b = c.AddHouse(hk_Sawmill, 10, 9 - 1, 0, false);
    // With coordinates 0, 0 the last argument picks the match by its order in the collection, from
    // 1. The second sawmill is the site. When just finished houses count, the site is passed over
    // and b is second, and there is no third.
    EXPECT_EQ(c.FindHouse(hk_Sawmill, 0, 0, false, 2), site);
    EXPECT_EQ(c.FindHouse(hk_Sawmill, 0, 0, true, 2), b);
    EXPECT_EQ(c.FindHouse(hk_Any, 0, 0, true, 3), nullptr);
    // With coordinates the nearest match wins. A position and an index above 1 cannot be combined,
    // which the third call shows.
    EXPECT_EQ(c.FindHouse(hk_Sawmill, 10, 7, true), b);
    EXPECT_EQ(c.FindHouse(hk_Sawmill, 10, 6, false), site);
    EXPECT_THROW(c.FindHouse(hk_Sawmill, 10, 6, false, 2), EAssertionFailed);

    // A house right at the point is the nearest; the other is not taken instead.
    EXPECT_EQ(c.FindEmptyHouse(uk_Carpenter, a->Position), a);
    // The search also reserves the house by setting HasWorker. The same call therefore gives b
    // next and then null, because the site is not finished. No house here employs a smith.
    EXPECT_TRUE(a->HasWorker);
    EXPECT_EQ(c.FindEmptyHouse(uk_Carpenter, a->Position), b);
    EXPECT_EQ(c.FindEmptyHouse(uk_Carpenter, a->Position), nullptr);
    EXPECT_EQ(c.FindEmptyHouse(uk_Smith, a->Position), nullptr);

    // Footprint: the sawmill covers (3..6, 4..5) of position (5, 5).
    EXPECT_TRUE(a->HitTest(3, 4));
    EXPECT_TRUE(a->HitTest(6, 5));
    EXPECT_FALSE(a->HitTest(7, 5));
    EXPECT_FALSE(a->HitTest(4, 3));
    EXPECT_EQ(c.HitTest(4, 4), a);
    TVynPointList cells;
    a->GetCellsWithin(cells);
    // 4 columns by 2 rows, listed from the upper left cell.
    EXPECT_EQ(cells.Count, 8);
    EXPECT_EQ(cells.Items[0], P(3, 4));
    EXPECT_EQ(a->GetClosestCell(P(1, 1)), P(3, 4));
    // (5, 5) is the covered cell nearest to (5, 7), two rows away. A reach of exactly 2 still
    // counts.
    EXPECT_FLOAT_EQ(a->GetDistance(P(5, 7)), 2);
    EXPECT_TRUE(a->InReach(P(5, 7), 2));
    EXPECT_FALSE(a->InReach(P(5, 7), 1.9f));
    TVynPointDirList around;
    a->GetCellsAround(around, CanWalk);
    ASSERT_GE(around.Count, 2);
    auto item = [&](int I) { // a packed record: read field by field
        const TVynPointDir& d = around.Items[size_t(I)];
        return std::to_string(d.Loc.X) + ":" + std::to_string(d.Loc.Y) + " " + std::to_string(int(d.Dir));
    };
    EXPECT_EQ(item(0), "3:3 5"); // above the first cell, facing south
    EXPECT_EQ(item(1), "2:4 3"); // left of it, facing east
}

TEST(Houses, SectionSaveLoadSave) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHousesCollection& c = w->Houses();
    TVynHouse* a = c.AddHouse(hk_ArmorSmithy, 5, 5, 0, false);
    // The changes up to the save give the records orders, stock, damage and a work phase, so that
    // fields lost in a load show up in the bytes.
    a->ChangeWareOrder(2, 7);
    a->AddWareToInput(wk_Coal, 2, false);
    a->AddDamage(30);
    a->Action->SetWorkPhase(ha_Work3);
    TVynHouse* site = c.AddHouseWIP(hk_Sawmill, 10, 5, 0);
    site->BuildState = hbs_Wood;
    site->AddBuildMaterial(wk_Timber);
    TVynHouse* gone = c.AddHouse(hk_Sawmill, 10, 8, 0, false);
    // The reference keeps the demolished house through the three ticks, so the section also holds
    // the record of a destroyed house.
    TVynHouse* held = gone->GetHousePointer();
    gone->DemolishHouse(true, false);
    w->Tick(3);
    const std::vector<uint8_t> bytes = SectionBytes(c);
    // The marker takes 2 + 6 bytes and a 4-byte zero follows. The count of 3 houses stands at
    // offset 12, and the kind comes twice, at 16 for the collection and at 17 as the start of the
    // record.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18),
              HexBytes("0600 486F75736573 00000000 03000000 02 02"));

    TVynHousesCollection loaded;
    TVynMemoryStream s = StreamOf(bytes, bytes.size());
    loaded.Load(s);
    EXPECT_EQ(s.BytesLeft(), 0);
    loaded.ResolveReferences();
    EXPECT_EQ(SectionBytes(loaded), bytes);
    // The action's link back must name the loaded house and not the one it was saved from.
    EXPECT_EQ(loaded.GetHouse(0)->Action->House, loaded.GetHouse(0));
    EXPECT_EQ(loaded.GetHouse(2)->ReferenceCount, 1);
    // A load leaves DoorwayUse at 0. The number is counted from the units afterwards, as the next
    // test shows.
    EXPECT_EQ(loaded.GetHouse(0)->DoorwayUse, 0);

    // Each cut is loaded into the same filled collection. A load that cleared the old houses
    // before it failed would show in the bytes compared after each try.
    for (size_t n = 0; n < bytes.size(); n++) {
        TVynMemoryStream cut = StreamOf(bytes, n);
        EXPECT_THROW(loaded.Load(cut), EStreamError) << n;
        EXPECT_EQ(SectionBytes(loaded), bytes) << n;
    }
    struct TCase {
        size_t At;
        uint8_t Value;
    };
    const size_t rec = 17;               // the first record's own kind byte, after the collection's at 16
    for (TCase bad : {TCase{16, 40},     // kind beyond the last
                      TCase{16, 1},      // kind "any"
                      TCase{rec, 3},     // the record's own kind differs
                      TCase{rec + 5, 4}, // build state
                      TCase{rec + 6, 9}, // owner
                      TCase{rec + 36, 0x04}}) { // second slot's order 7 + 1024, above 999
        std::vector<uint8_t> b = bytes;
        b.at(bad.At) = bad.Value;
        TVynMemoryStream d = StreamOf(b, b.size());
        EXPECT_THROW(loaded.Load(d), EStreamError) << bad.At;
        EXPECT_EQ(SectionBytes(loaded), bytes);
    }
    // The reference was taken in the first world and is given back before that world is destroyed.
    CleanUpHousePointer(held);
}

TEST(Houses, DoorwayUseIsCountedAgainFromTheUnits) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHouse* h = w->Houses().AddHouse(hk_Sawmill, 5, 5, 0, false);
    TVynUnit* a = w->Add(uk_Serf, 1, 1);
    TVynUnit* b = w->Add(uk_Serf, 2, 1);
    w->Add(uk_Serf, 3, 1);
    a->SetAction(new TDoorwayStay(a, h), 0);
    b->SetAction(new TDoorwayStay(b, h), 0);
    h->DoorwayUse = 0; // as a load leaves it
    // Asks the units' actions which doorway they hold. Two serfs name this house, and the third
    // has no such action and adds nothing.
    w->Units().CountDoorwayUse();
    EXPECT_EQ(h->DoorwayUse, 2);
}

TEST(Houses, WorkSoundsAndTheUnoccupiedNotice) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    worldfix::TSoundRecorder sounds;
    TVynHouse* h = w->Houses().AddHouse(hk_Sawmill, 5, 5, 0, false);
    h->Action->SetWorkPhase(ha_Work2); // phase 1: the saw at step 1 of 10
    // Twelve ticks in a cycle of 10 pass step 1 twice, so the saw is heard twice.
    w->Tick(12);
    EXPECT_EQ(sounds.Played, (std::vector<std::pair<TSoundFX, float>>{{sfx_saw, 1.0f}, {sfx_saw, 1.0f}}));
    // A sound needs the full visibility of 255. At 254 a whole cycle passes in silence and the
    // count stays at 2.
    w->Players.Visibility = 254;
    w->Tick(10);
    EXPECT_EQ(sounds.Played.size(), 2u);

    // A worker's digging stay sounds at the start of each cycle of 6, where it is seen fully.
    w->Players.Visibility = 255;
    TVynUnit* u = w->Add(uk_Worker, 1, 8);
    u->SetActionStay(12, ua_Work1, false, 0, 0);
    sounds.Played.clear();
    for (int i = 0; i < 12; i++) u->UpdateState();
    EXPECT_EQ(sounds.Played, (std::vector<std::pair<TSoundFX, float>>{{sfx_Dig, 1.0f}, {sfx_Dig, 1.0f}}));
    // A stay of 0 ticks ends without starting a digging cycle, so it adds no sound.
    u->SetActionStay(0, ua_Work1, false, 0, 0);
    u->UpdateState();
    EXPECT_EQ(sounds.Played.size(), 2u);

    // No worker: the notice comes after 2400 ticks and again after 2400 more.
    w->Game.Texts[220] = "No worker";
    // Set close to its end to avoid running the full time. The step from 2 to 1 is silent, and the
    // next one sends the message and starts the timer again.
    h->UnoccupiedTimer = 2;
    h->UpdateState();
    EXPECT_EQ(h->UnoccupiedTimer, 1);
    EXPECT_TRUE(w->Game.Messages.empty());
    h->UpdateState();
    EXPECT_EQ(h->UnoccupiedTimer, HOUSE_UNOCCUPIED_TIMER);
    EXPECT_EQ(w->Game.Messages, std::vector<std::string>{"1 No worker"});
    // A worker sets the timer back to its full value and does not just halt it at 7, so a later
    // absence is counted from the start.
    h->HasWorker = true;
    h->UnoccupiedTimer = 7;
    h->UpdateState();
    EXPECT_EQ(h->UnoccupiedTimer, HOUSE_UNOCCUPIED_TIMER);
}

namespace {
// Notes what the houses queue for drawing.
class TPoolRecorder : public TRenderPool {
public:
    // Drawing calls go to this object from here until the destructor clears the hook, so one
    // recorder at a time can listen.
    TPoolRecorder() { SetRenderPool(this); }
    ~TPoolRecorder() override { SetRenderPool(nullptr); }
    std::vector<std::string> Queued;
    void QueueHouseFrame(THouseKind, TVynPoint, float P) override {
        // std::to_string writes six decimals, which is why the expected texts say 0.500000.
        Queued.push_back("frame " + std::to_string(P));
    }
    void QueueHouseWalls(THouseKind, TVynPoint, float P) override {
        Queued.push_back("walls " + std::to_string(P));
    }
    void QueueBuildMaterials(THouseKind, TVynPoint, int32_t W, int32_t S) override {
        Queued.push_back("materials " + std::to_string(W) + " " + std::to_string(S));
    }
    void QueueHouseWares(THouseKind, TVynPoint, const uint8_t (&In)[4], const uint8_t (&)[4]) override {
        // Notes the first input slot alone, which is enough for a sawmill with its trunks.
        Queued.push_back("wares " + std::to_string(In[0]));
    }
    void QueueHouseAnimations(THouseKind, TVynPoint, uint32_t, uint32_t, uint32_t A) override {
        Queued.push_back("animations " + std::to_string(A));
    }
};
} // namespace

TEST(Houses, PaintingByStage) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TPoolRecorder pool;
    TVynHouse* h = w->Houses().AddHouseWIP(hk_Sawmill, 5, 5, 0); // 3 timber, 3 stone
    // A site that is still being dug has no frame or walls to draw.
    h->Paint();
    EXPECT_TRUE(pool.Queued.empty());
    h->BuildState = hbs_Wood;
    // The wood stage is worth 3 x 50 = 150 points, so 75 points are half of the frame.
    h->BuildProgress = 75;
    h->AddBuildMaterial(wk_Timber);
    h->Paint();
    EXPECT_EQ(pool.Queued, (std::vector<std::string>{"frame 0.500000", "materials 1 0"}));
    pool.Queued.clear();
    h->BuildState = hbs_Stone;
    // The walls start at 150, so 225 gives (225 - 150) / 150, again one half.
    h->BuildProgress = 225;
    h->Paint();
    EXPECT_EQ(pool.Queued, (std::vector<std::string>{"walls 0.500000", "materials 1 0"}));

    TVynHouse* done = w->Houses().AddHouse(hk_Sawmill, 10, 5, 0, false);
    done->AddWareToInput(wk_Trunk, 2, false);
    pool.Queued.clear();
    // Three tiles to the left of column 9 is column 6, so the stone stage site at column 5 is left
    // out.
    w->Houses().Paint(MakeRect(9, 5, 10, 6)); // only the finished house lies within 3 tiles
    EXPECT_EQ(pool.Queued,
              (std::vector<std::string>{"walls 1.000000", "wares 2",
                                        "animations " + std::to_string(done->Action->SubAction)}));
}

TEST(Houses, ComputerRepairAndEditorMoves) {
    std::unique_ptr<TTestWorld> w(NewWorld());
    TVynHouse* h = w->Houses().AddHouse(hk_Sawmill, 5, 5, 0, false);
    w->Players.Computers.insert(0);
    // For a computer player each update sets RepairOn to match the permission to build, so taking
    // the permission away switches it off again.
    h->UpdateState();
    EXPECT_TRUE(h->RepairOn); // a computer player repairs while it may build
    w->Players.BuildAllowed = false;
    h->UpdateState();
    EXPECT_FALSE(h->RepairOn);
    w->Players.Computers.clear();
    w->Players.BuildAllowed = true;
    h->UpdateState();
    EXPECT_FALSE(h->RepairOn); // human owners decide themselves

    // Moving a house asserts outside the map editor, so the flag has to be set first.
    EXPECT_THROW(h->SetPosition(P(9, 6)), EAssertionFailed);
    w->Game.MapEditor = true;
    const int8_t door = HouseDatOf(hk_Sawmill).Dat.DoorOffsetX;
    // The point given is the entrance cell. The door offset is taken off it, so column 9 + door
    // leads to position 9.
    h->SetPosition(P(uint16_t(9 + door), 6));
    EXPECT_EQ(h->Position, P(9, 6));
    // The old footprint is released and the new one, columns 7 to 10 in rows 5 and 6, is locked.
    // (4, 5) lies in the old one alone and (8, 6) in the new one alone.
    EXPECT_EQ(w->Terrain.Land(P(4, 5)).TileLock, tl_None);
    EXPECT_EQ(w->Terrain.Land(P(8, 6)).TileLock, tl_House);
    EXPECT_EQ(w->Terrain.Land(h->GetEntrance()).TileOverlay, to_Road);
    EXPECT_EQ(w->Houses().HitTest(8, 6), h);
}
