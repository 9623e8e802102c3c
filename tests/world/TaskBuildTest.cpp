/*
 * Runs a small world tick by tick and checks the worker tasks that lay roads, fields and walls,
 * dig sites, build houses and repair them. Most tests set up a run struct with a world, a worker
 * and a job, then call RunUntil with a condition to stop at and often a second function that
 * watches the states on the way. What a task shares with the world is checked afterwards: tile
 * locks, its job in the build list, deliveries and references, both when it finishes and when it
 * is cut short. The last tests make tasks by hand, send them through a save and a load, and set
 * Exiting before they are freed, since those tasks never took what they name.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LogisticsWorld.h"
#include "Vyn_Errors.h"
#include "Vyn_ResourceHouse.h"
#include "units/Vyn_UnitTaskBuild.h"
#include "units/Vyn_UnitTaskDelivery.h"

using worldfix::P;
using worldfix::StreamOf;
using worldfix::TLogisticsWorld;

namespace {

// Two tiles from where the worker starts, so he has to walk there and a test can catch him on the
// way.
const TVynPoint FIELD = P(14, 7);

// Null stands for no task as well as for a task of another kind, so a watcher can ask at every
// tick. The cast relies on TaskName matching the class.
template <typename T> T* TaskOf(const TVynUnit* U, TTaskKind Kind) {
    return U->UnitTask && U->UnitTask->TaskName == Kind ? static_cast<T*>(U->UnitTask) : nullptr;
}

// A worker below the road, a serf on it, and the ware a field kind needs in a house up the road.
struct TFieldRun {
    // Members are built in the order they are declared, so the world has to come first: Supply, W
    // and S are all made from it.
    TLogisticsWorld L;
    TVynHouse* Supply;
    TVynUnitWorker* W = L.Worker(12, 7);
    TVynUnitSerf* S = L.Serf(9);

    // A road gets one stone and every other kind one timber, including corn, which takes no ware
    // and leaves it lying.
    explicit TFieldRun(uint8_t Kind)
        : Supply(Kind == ft_Road ? L.Stocked(hk_Quarry, 6, wk_Stone, 1)
                                 : L.Stocked(hk_Sawmill, 6, wk_Timber, 1)) {
        // The plan comes last, when the ware, the worker and the serf are already in place.
        L.Build().FieldworksList.AddField(FIELD, Kind);
    }
    TUnitTask* Task() const { return W->UnitTask; }
    // A finished or dropped job keeps its entry, marked js_Empty, so index 0 can still be read
    // after the task is gone.
    const TFieldWork& Job() { return L.Build().FieldworksList.Fields[0]; }
};

// What one kind of field is expected to do, so that the same test bodies can run over all four.
struct TFieldCase {
    uint8_t Kind;
    TTaskKind Task;
    TTileLock Lock;
    TWareKind Ware;
    uint8_t LastPhase; // the phase that returns finished
    // From this phase on the worker's death leaves the job closed; before it, the job opens again
    // for another worker.
    uint8_t JobClosedFrom;
    std::vector<TTileOverlay> Digs; // the dig stages shown, in order
};

// The wall goes back to the first dig stage after the second. Corn has no ware to wait for and the
// shortest run of phases.
const TFieldCase FieldCases[] = {
    {ft_Road, utk_BuildRoad, tl_RoadWork, wk_Stone, 9, 2, {to_Dig1, to_Dig2, to_Dig3, to_Dig4}},
    {ft_Corn, utk_BuildField, tl_FieldWork, wk_None, 4, 2, {to_Dig1, to_Dig2}},
    {ft_Wine, utk_BuildWine, tl_FieldWork, wk_Timber, 8, 2, {to_Dig1, to_Dig2}},
    {ft_Wall, utk_BuildWall, tl_FieldWork, wk_Timber, 10, 2, {to_Dig1, to_Dig2, to_Dig1}},
};

// Wine asks for its object as well as the ground, because the task lays the ground some phases
// before it is finished.
bool FieldLaid(const TTerrain& T, uint8_t Kind) {
    const TTerrainTile& t = T.Land(FIELD);
    switch (Kind) {
    case ft_Road:
        return t.TileOverlay == to_Road;
    case ft_Corn:
        return T.IsCornFieldAt(FIELD);
    case ft_Wine:
        return T.IsWineFieldAt(FIELD) && t.Obj == 54;
    default:
        return t.TileOverlay == to_Wall;
    }
}

} // namespace

TEST(TaskBuild, ARoadPlanEndsAsRoadWithItsStoneTaken) {
    TFieldRun r(ft_Road);
    std::vector<TTileOverlay> digs;
    bool locked = false, waited = false;
    // The condition asks for both the road and the end of the task, so the checks below also see
    // what the task releases at its close.
    ASSERT_TRUE(r.L.RunUntil([&] { return FieldLaid(r.L.W.Terrain, ft_Road) && !r.Task(); }, 1500,
                             [&] {
                                 const TTerrainTile& t = r.L.Tile(FIELD);
                                 // The flags collect over the ticks, because lock and thought are
                                 // gone again by the time the run ends.
                                 locked = locked || t.TileLock == tl_RoadWork;
                                 // A stage lasts many ticks, so it is noted when it differs from
                                 // the last one noted.
                                 if (t.TileOverlay >= to_Dig1 && t.TileOverlay <= to_Dig4 &&
                                     (digs.empty() || digs.back() != t.TileOverlay))
                                     digs.push_back(t.TileOverlay);
                                 waited = waited || r.W->Thought == tb_WaitStone;
                             }));
    EXPECT_TRUE(locked);
    EXPECT_TRUE(waited);
    EXPECT_EQ(digs, (std::vector<TTileOverlay>{to_Dig1, to_Dig2, to_Dig3, to_Dig4}));
    EXPECT_EQ(r.L.Tile(FIELD).TileLock, tl_None);
    // The finished road belongs to player 0, whose plan it was.
    EXPECT_EQ(r.L.Tile(FIELD).TileOwner, 0);
    EXPECT_EQ(r.Supply->GetOutputCount(wk_Stone), 0);
    // The stone has left the quarry and is counted as used once, so it was neither lost on the way
    // nor fetched twice.
    EXPECT_EQ(r.L.Consumed(wk_Stone), 1u);
    EXPECT_EQ(r.Job().JobStatus, js_Empty); // closed when the work began
    EXPECT_EQ(r.Job().Worker, nullptr);
    EXPECT_EQ(r.L.UnitDemands(), 0);
    EXPECT_EQ(r.L.RunningDeliveries(), 0);
    EXPECT_EQ(r.W->ReferenceCount, 1); // the build list's
    EXPECT_EQ(r.W->Thought, tb_None);
}

TEST(TaskBuild, EachFieldTaskLocksDigsAndLaysItsField) {
    for (const TFieldCase& c : FieldCases) {
        SCOPED_TRACE(int(c.Kind));
        TFieldRun r(c.Kind);
        // Corn needs no ware, so its flag starts out true; for the others it turns true when the
        // supply house has been emptied.
        bool locked = false, stayedLocked = true, tookWare = c.Ware == wk_None;
        std::vector<uint8_t> phases;
        std::vector<TTileOverlay> digs;
        TTileOverlay last = to_None;
        ASSERT_TRUE(r.L.RunUntil([&] { return FieldLaid(r.L.W.Terrain, c.Kind) && !r.Task(); }, 3000,
                                 [&] {
                                     const TTileLock l = r.L.Tile(FIELD).TileLock;
                                     if (TUnitTask* t = r.Task()) {
                                         // A failed ASSERT leaves this function for the current
                                         // tick, not the whole test.
                                         ASSERT_EQ(t->TaskName, c.Task);
                                         if (phases.empty() || phases.back() != t->Phase)
                                             phases.push_back(t->Phase);
                                         // Locked from the start of the work until the field is laid.
                                         if (t->Phase >= 2 && t->Phase < c.LastPhase)
                                             stayedLocked = stayedLocked && l == c.Lock;
                                     }
                                     locked = locked || l == c.Lock;
                                     // The ware lies in the supply house from the start, so a
                                     // count of 0 means a serf has fetched it.
                                     tookWare = tookWare || r.Supply->GetOutputCount(c.Ware) == 0;
                                     const TTileOverlay o = r.L.Tile(FIELD).TileOverlay;
                                     // Compared with the tick before, not with the last stage
                                     // noted, so a stage that goes and comes back counts twice.
                                     // The wall's run of Dig1, Dig2, Dig1 depends on the stages
                                     // being told apart this way.
                                     if (o != last && o >= to_Dig1 && o <= to_Dig4) digs.push_back(o);
                                     last = o;
                                 }));
        EXPECT_EQ(digs, c.Digs);
        EXPECT_TRUE(locked);
        EXPECT_TRUE(stayedLocked);
        EXPECT_TRUE(tookWare);
        EXPECT_EQ(phases.front(), 0);
        // The task must be seen in its last phase, which shows that the phase numbers in the table
        // match the task.
        EXPECT_EQ(phases.back(), c.LastPhase);
        EXPECT_EQ(r.L.Tile(FIELD).TileLock, tl_None);
        EXPECT_EQ(r.Job().JobStatus, js_Empty);
        EXPECT_EQ(r.L.UnitDemands(), 0);
        EXPECT_EQ(r.L.RunningDeliveries(), 0);
    }
}

TEST(TaskBuild, AFieldWorkerDyingAtAnyPhaseLeavesTheWorldClean) {
    // Every pair of kind and phase gets a fresh world: 9 + 4 + 8 + 10, 31 runs in all.
    for (const TFieldCase& c : FieldCases)
        for (uint8_t phase = 0; phase < c.LastPhase; phase++) {
            SCOPED_TRACE("field kind " + std::to_string(c.Kind) + " phase " + std::to_string(phase));
            TFieldRun r(c.Kind);
            // Some phases last no whole tick (a hand-over's 0-tick stay): the first tick at or past.
            ASSERT_TRUE(r.L.RunUntil([&] { return r.Task() && r.Task()->Phase >= phase; }, 3000));
            // The phase really reached may be later than the one asked for, so the expectations
            // below go by this one.
            const uint8_t at = r.Task()->Phase;
            bool initialField = false;
            // Read before the kill, because the task is gone afterwards and its fields with it.
            if (c.Kind == ft_Wine) initialField = static_cast<TTaskBuildWine*>(r.Task())->InitialFieldSet;
            // The stage at the moment of death is kept, to compare with the tile once the world
            // has settled.
            const TTileOverlay overlay = r.L.Tile(FIELD).TileOverlay;
            r.W->KillUnit();
            r.L.Run(60); // a serf on its way gives up too
            EXPECT_EQ(r.L.Tile(FIELD).TileLock, tl_None);
            EXPECT_EQ(r.L.UnitDemands(), 0);
            EXPECT_EQ(r.L.RunningDeliveries(), 0);
            // A serf whose customer died must not walk on with the ware in hand.
            EXPECT_EQ(r.S->Carry, wk_None);
            // Phases 0 and 1 come before the work on the tile, so nothing has been changed there
            // and the plan can be taken up again as it was.
            if (at < c.JobClosedFrom) {
                EXPECT_EQ(r.Job().JobStatus, js_Open); // given back for another worker
                EXPECT_EQ(r.Job().Worker, nullptr);
            } else
                EXPECT_EQ(r.Job().JobStatus, js_Empty);
            // Ground already laid for wine is put back to the base terrain and loses its owner.
            // The other kinds leave their dug ground behind, unless the field was already laid
            // when the worker died.
            if (initialField) {
                EXPECT_EQ(r.L.Tile(FIELD).Terrain,
                          r.L.Tile(FIELD).BaseTerrain); // the half-made vineyard goes
                EXPECT_EQ(r.L.Tile(FIELD).TileOwner, -1);
            } else if (!FieldLaid(r.L.W.Terrain, c.Kind)) {
                EXPECT_EQ(r.L.Tile(FIELD).TileOverlay, overlay); // the dig stage stays
            }
        }
}

TEST(TaskBuild, ARoadWhoseTileBecomesUnfitIsDroppedOnTheWayAndItsJobClosed) {
    TFieldRun r(ft_Road);
    // Phase 1 is the walk to the tile, when the job is still the worker's own and not yet closed.
    ASSERT_TRUE(r.L.RunUntil([&] { return r.Task() && r.Task()->Phase == 1; }, 100));
    ASSERT_EQ(r.W->UnitAction->ActName(), uak_WalkTo);
    r.L.Owner().AddHouse(hk_Quarry, FIELD.X + 1, FIELD.Y, true); // a house over the planned tile
    // The task has to notice the house while walking; the few ticks allowed are no time for the
    // road work itself.
    ASSERT_TRUE(r.L.RunUntil([&] { return !r.Task(); }, 40));
    // The job is closed, not opened again: no other worker could lay a road there either.
    EXPECT_EQ(r.Job().JobStatus, js_Empty);
    EXPECT_NE(r.W->CurrPosition, FIELD);
}

TEST(TaskBuild, APlanRemovedWhileTheWorkerWalksThereCancelsTheTask) {
    TFieldRun r(ft_Road);
    ASSERT_TRUE(r.L.RunUntil([&] { return r.Task() && r.Task()->Phase == 1; }, 100));
    // Two more ticks bring the worker into the walk, so the plan is removed in the middle of an
    // action.
    r.L.Run(2);
    ASSERT_EQ(r.W->UnitAction->ActName(), uak_WalkTo);
    r.L.Owner().RemoveFieldPlan(FIELD, false);
    // No tick has passed since the plan was removed, so the task must have ended within that call.
    EXPECT_EQ(r.Task(), nullptr);
    EXPECT_EQ(r.Job().JobStatus, js_Empty);
    EXPECT_EQ(r.Job().Worker, nullptr);
    // The step under way is finished, then the worker stands.
    ASSERT_TRUE(r.L.RunUntil([&] { return r.W->IsIdle(); }, 30));
    EXPECT_EQ(r.L.Tile(FIELD).TileLock, tl_None);
    // The count of 1 is the build list's hold on the worker; the job's own hold has been given
    // back.
    EXPECT_EQ(r.W->ReferenceCount, 1);
}

TEST(TaskBuild, TimberForAVineyardStillBeingDugIsNotWaitedForAgain) {
    TFieldRun r(ft_Wine);
    // Phase 4 still belongs to the digging, before the task would start to wait for its timber.
    ASSERT_TRUE(r.L.RunUntil([&] { return r.Task() && r.Task()->Phase == 4; }, 1000));
    auto* t = static_cast<TTaskBuildWine*>(r.Task());
    // Hands over the timber directly, in place of a serf. The task jumps from phase 4 to 6 and
    // does what lies between at once, so it never waits for a ware it already has.
    EXPECT_TRUE(r.W->TakeDeliveredWare(wk_Timber));
    EXPECT_EQ(t->Phase, 6);
    EXPECT_TRUE(t->InitialFieldSet);
    EXPECT_NE(r.L.Tile(FIELD).Terrain, r.L.Tile(FIELD).BaseTerrain); // the vineyard's ground is laid
    EXPECT_EQ(r.L.Tile(FIELD).TileOwner, 0);
}

// ft_InitWine is a field kind too, but not one a worker can be sent to build. The order raises
// before the worker is given a task.
TEST(TaskBuild, FieldKindsOtherThanTheFourRaise) {
    TLogisticsWorld L;
    TVynUnitWorker* w = L.Worker(12, 7);
    EXPECT_THROW(w->BuildField(ft_InitWine, FIELD, 0), EAssertionFailed);
    EXPECT_EQ(w->UnitTask, nullptr);
}

namespace {

// A vineyard planned with its entrance at 17 and a worker to dig it.
struct TSiteRun {
    // The world is declared first because the worker is made from it.
    TLogisticsWorld L;
    TVynUnitWorker* W = L.Worker(12, 7);
    const TVynPoint Entrance = P(17, 4);

    TSiteRun() { L.Owner().AddHousePlan(hk_Vineyard, Entrance); }
    TTaskBuildHouseArea* Task() const { return TaskOf<TTaskBuildHouseArea>(W, utk_BuildHouseArea); }
    // Null until a house stands. The run places none itself, so house 0 is the one the digging
    // task sets up.
    TVynHouse* House() { return L.W.Player(0).Houses.Count() ? L.W.Player(0).Houses.GetHouse(0) : nullptr; }
};

} // namespace

// A site task naming a plan the list does not hold raises when it is let go; it is freed all the
// same (the leak check sees it otherwise).
TEST(TaskBuild, ATaskIsFreedEvenWhenItsCleanUpRaises) {
    TSiteRun r;
    // The owner's list holds one plan, so index 40 has nothing behind it and letting the task go
    // must raise.
    r.W->SetUnitTask(new TTaskBuildHouseArea(r.W, hk_Vineyard, P(16, 4), 40));
    EXPECT_THROW(r.W->CancelTask(), EAssertionFailed);
    // The worker must not keep a pointer to the freed task, even though an exception passed
    // through on the way.
    EXPECT_EQ(r.W->UnitTask, nullptr);
}

TEST(TaskBuild, ASiteIsDugCellByCellFromTheLastAndBecomesAWoodStage) {
    TSiteRun r;
    std::vector<TVynPoint> dug;
    // The task outlives the placing of the house by far, so both conditions are needed to see the
    // finished site.
    ASSERT_TRUE(r.L.RunUntil([&] { return r.House() && !r.Task(); }, 2000,
                             [&] {
                                 // Scans the six cells of the site and notes each one when it is
                                 // first seen locked for digging. Two cells locked in the same
                                 // tick would be noted from left to right, so the expected order
                                 // also shows that they come one at a time.
                                 for (uint16_t y = 3; y <= 4; y++)
                                     for (uint16_t x = 15; x <= 17; x++)
                                         if (r.L.Tile(P(x, y)).TileLock == tl_Digging &&
                                             std::find(dug.begin(), dug.end(), P(x, y)) == dug.end())
                                             dug.push_back(P(x, y));
                             }));
    // The digging starts at the entrance in the lower row, goes to the left and then does the same
    // in the upper row.
    EXPECT_EQ(dug, (std::vector<TVynPoint>{P(17, 4), P(16, 4), P(15, 4), P(17, 3), P(16, 3), P(15, 3)}));
    TVynHouse* h = r.House();
    EXPECT_EQ(h->BuildState, hbs_Wood);
    // The entrance cell ends as road, which joins the house to the paths that serfs use.
    EXPECT_EQ(r.L.Tile(r.Entrance).TileOverlay, to_Road);
    EXPECT_EQ(r.L.Build().HousePlanList.Plans[0].JobStatus, js_Empty);
    EXPECT_EQ(r.L.Owner().Stats.HouseStats(hk_Vineyard).PlanRemoved, 1);
    // The site is now listed for the builders, who take over from the digger.
    EXPECT_TRUE(r.L.Build().HouseList.HasHouse(h));
    const auto& dat = HouseDatOf(hk_Vineyard).Dat;
    // One demand is open for each piece the house costs, so the material can be brought from the
    // moment the wood stage begins.
    EXPECT_EQ(r.L.LiveDemands([&](const TDeliveryDemand& D) { return D.House == h && D.Ware == wk_Timber; }),
              dat.WoodCost);
    EXPECT_EQ(r.L.LiveDemands([&](const TDeliveryDemand& D) { return D.House == h && D.Ware == wk_Stone; }),
              dat.StoneCost);
    EXPECT_FALSE(r.L.W.Terrain.Land(r.W->CurrPosition).TileLock == tl_Digging); // stepped off the site
}

// What the digger's death does depends on how far he came: no house placed yet, a site half dug,
// or a site ready to build on.
TEST(TaskBuild, ASiteWhoseDiggerDiesIsDemolishedAndAPlanNotStartedIsGivenBack) {
    {
        TSiteRun r;
        ASSERT_TRUE(r.L.RunUntil([&] { return r.Task() && r.Task()->Phase == 4; }, 1000));
        // The pointer is taken before the kill and read after it, so a destroyed house has to stay
        // allocated for a while.
        TVynHouse* h = r.House();
        ASSERT_NE(h, nullptr);
        r.W->KillUnit();
        EXPECT_TRUE(h->IsDestroyed);
        // Cells already dug and cells still waiting must all lose their locks, or nothing could be
        // built there again.
        for (uint16_t y = 3; y <= 4; y++)
            for (uint16_t x = 15; x <= 17; x++) EXPECT_EQ(r.L.Tile(P(x, y)).TileLock, tl_None);
        EXPECT_EQ(r.L.LiveDemands(), 0);
        // Once the site was set up the plan is used up, so it does not open again after the
        // demolition.
        EXPECT_EQ(r.L.Build().HousePlanList.Plans[0].JobStatus, js_Empty);
    }
    {
        TSiteRun r;
        ASSERT_TRUE(r.L.RunUntil([&] { return r.Task() && r.Task()->Phase == 1; }, 1000));
        r.W->KillUnit();
        // In phase 1 the worker is still walking, no house exists yet and the plan goes back to
        // the list without a worker.
        EXPECT_EQ(r.House(), nullptr);
        EXPECT_EQ(r.L.Build().HousePlanList.Plans[0].JobStatus, js_Open);
        EXPECT_EQ(r.L.Build().HousePlanList.Plans[0].Worker, nullptr);
    }
    {
        // Dug out and walking off: the site still gets its wood stage and its demands.
        TSiteRun r;
        // HouseReadyToBuild is set when the digging is over and the task has only its closing
        // steps left.
        ASSERT_TRUE(r.L.RunUntil([&] { return r.Task() && r.Task()->HouseReadyToBuild; }, 2000));
        TVynHouse* h = r.House();
        r.W->KillUnit();
        EXPECT_FALSE(h->IsDestroyed);
        EXPECT_EQ(h->BuildState, hbs_Wood);
        EXPECT_EQ(r.L.LiveDemands([&](const TDeliveryDemand& D) { return D.House == h; }),
                  HouseDatOf(hk_Vineyard).Dat.WoodCost + HouseDatOf(hk_Vineyard).Dat.StoneCost);
    }
}

namespace {

// A vineyard site in its wood stage with all its material, listed for the builders.
struct THouseRun {
    TLogisticsWorld L;
    // The site stands five tiles from the worker and is not yet in the builders' list.
    TVynHouse* H = L.Site(hk_Vineyard, 17);
    TVynUnitWorker* W = L.Worker(12, 7);

    THouseRun() {
        const auto& dat = HouseDatOf(hk_Vineyard).Dat;
        // All the material is put in by hand, so no serf and no delivery can hold up the blows.
        for (int i = 0; i < dat.WoodCost; i++) H->AddBuildMaterial(wk_Timber);
        for (int i = 0; i < dat.StoneCost; i++) H->AddBuildMaterial(wk_Stone);
        // Listed last, since from here on a builder can be sent to the house.
        L.Build().HouseList.AddHouse(H);
    }
};

} // namespace

TEST(TaskBuild, EveryFifthBlowTheBuilderMovesToANewSpot) {
    THouseRun r;
    std::vector<uint16_t> progressAtNewSpot;
    std::vector<TVynPoint> spots;
    // 255 is no phase of the task, so the first tick cannot pass for an arrival.
    uint8_t lastPhase = 255;
    bool stoneStageStands = false;
    ASSERT_TRUE(r.L.RunUntil([&] { return r.H->IsComplete() && !r.W->UnitTask; }, 3000,
                             [&] {
                                 if (auto* t = TaskOf<TTaskBuildHouse>(r.W, utk_BuildHouse)) {
                                     // Phase2 counts the blows at the present spot and must be
                                     // back at 0 before it reaches the period.
                                     EXPECT_LT(t->Phase2, BLOWS_PER_SPOT);
                                     // Phase 1 is the walk and phase 2 the work, so this change
                                     // marks an arrival, before the first blow there has added
                                     // anything.
                                     if (t->Phase == 2 && lastPhase == 1) { // arrived at a new spot
                                         progressAtNewSpot.push_back(r.H->BuildProgress);
                                         spots.push_back(r.W->CurrPosition);
                                         EXPECT_EQ(spots.back(), t->BuildFrom.Loc);
                                     }
                                     lastPhase = t->Phase;
                                 }
                                 if (r.H->IsStoneStage() && r.L.Tile(r.H->Position).TileLock == tl_House)
                                     stoneStageStands = true;
                             }));
    // A blow adds 5 to the progress. Five blows fill a spot, and adding 4 before the division
    // rounds up: 12 blows would need 3 spots.
    const int blows = HouseDatOf(hk_Vineyard).TotalBuildProgress() / 5;
    ASSERT_EQ(int(progressAtNewSpot.size()), (blows + 4) / 5);
    // Five blows of 5 lie between two arrivals, so the progress reads 0, 25, 50 and so on.
    for (size_t i = 0; i < progressAtNewSpot.size(); i++) EXPECT_EQ(progressAtNewSpot[i], 25 * i);
    // Only neighbours in the list are compared; a builder may return to a spot he used earlier.
    for (size_t i = 1; i < spots.size(); i++) EXPECT_NE(spots[i], spots[i - 1]);
    EXPECT_TRUE(stoneStageStands);
    // The entry remains in the list after completion, but the builder's place in it has been given
    // back.
    EXPECT_EQ(r.L.Build().HouseList.Houses[0].Assigned, 0);
    EXPECT_EQ(r.W->Thought, tb_None);
}

TEST(TaskBuild, ARepairEndsOnceTheHouseIsWhole) {
    TLogisticsWorld L;
    TVynHouse* h = L.House(hk_Quarry, 10);
    // Repair is switched on before the damage is done, so that the damage puts the house in the
    // repair list.
    h->RepairOn = true;
    h->AddDamage(41);
    ASSERT_TRUE(L.Build().RepairList.HasHouse(h));
    TVynUnitWorker* w = L.Worker(12, 7);
    int blows = 0;
    uint16_t damage = h->Damage;
    ASSERT_TRUE(L.RunUntil([&] { return h->Damage == 0 && !w->UnitTask; }, 3000,
                           [&] {
                               if (auto* t = TaskOf<TTaskBuildHouseRepair>(w, utk_BuildHouseRepair)) {
                                   EXPECT_LT(t->Phase2, BLOWS_PER_SPOT);
                               }
                               // A change of the damage between two ticks counts as one blow.
                               if (h->Damage != damage) {
                                   blows++;
                                   damage = h->Damage;
                               }
                           }));
    // Eight blows take 40, and the ninth meets a damage of 1, which must end at 0 and not pass
    // below it.
    EXPECT_EQ(blows, 9); // 41 in blows of 5
    // The list lets go of a whole house in a later tick, and its reference to the house goes with
    // it.
    L.Run(10);
    EXPECT_FALSE(L.Build().RepairList.HasHouse(h));
    EXPECT_EQ(h->ReferenceCount, 0);
}

TEST(TaskBuild, ARepairStopsWhenRepairIsSwitchedOffAndGivesItsPlaceBack) {
    TLogisticsWorld L;
    TVynHouse* h = L.House(hk_Quarry, 10);
    h->RepairOn = true;
    h->AddDamage(100);
    TVynUnitWorker* w = L.Worker(12, 7);
    // Stops after the first blow, while the builder is at work and most of the damage remains.
    ASSERT_TRUE(L.RunUntil([&] { return h->Damage < 100; }, 1000));
    EXPECT_EQ(L.Build().RepairList.Houses[0].Assigned, 1);
    h->DisableRepair();
    ASSERT_TRUE(L.RunUntil([&] { return !w->UnitTask; }, 20)); // at its next phase
    // Damage is left over, so it was the switch that ended the task and not a finished repair.
    EXPECT_GT(h->Damage, 0);
    // The house keeps its entry in the list for now, with nobody assigned to it.
    EXPECT_EQ(L.Build().RepairList.Houses[0].Assigned, 0);
}

namespace {

std::vector<uint8_t> TaskBytes(const TUnitTask& T) {
    TVynMemoryStream s;
    T.Save(s);
    return s.Bytes();
}

// The task's record loads and saves again to the same bytes, and every shorter copy fails cleanly.
void CheckTaskRecord(const TUnitTask& T, TVynUnit* Owner) {
    // Loading starts from bytes the task wrote itself, so the check needs no knowledge of the
    // fields.
    const std::vector<uint8_t> bytes = TaskBytes(T);
    TVynMemoryStream s = StreamOf(bytes, bytes.size());
    std::unique_ptr<TUnitTask> loaded(LoadUnitTask(T.TaskName, s, Owner));
    // The loader has to read exactly what was written, or the next record in a saved game would
    // start at the wrong byte.
    EXPECT_EQ(s.BytesLeft(), 0);
    loaded->ResolveReferences();
    EXPECT_EQ(TaskBytes(*loaded), bytes);
    // Every length from 0 to one short of the whole is tried. The unique_ptr frees a task that
    // loads against expectation.
    for (size_t n = 0; n < bytes.size(); n++) {
        TVynMemoryStream cut = StreamOf(bytes, n);
        EXPECT_THROW(std::unique_ptr<TUnitTask>(LoadUnitTask(T.TaskName, cut, Owner)), EStreamError) << n;
    }
}

} // namespace

TEST(TaskBuild, TaskRecordsRoundTripAndShortCopiesFail) {
    THouseRun r;
    TVynUnitWorker* w = r.W;
    TVynUnitSerf* s = r.L.Serf(9);
    TVynHouse* q = r.L.Stocked(hk_Quarry, 6, wk_Stone, 1);
    // The site and repair tasks name the owner's plan 0 and repair 0.
    r.L.Owner().AddHousePlan(hk_Vineyard, P(17, 4));
    r.L.Build().RepairList.AddHouseRepair(q);
    // Made by hand and never run: freed at the end without giving back what they hold.
    std::vector<std::unique_ptr<TUnitTask>> tasks;
    // Job -1 names no job, so the field tasks resolve without an entry in the fieldworks list.
    auto road = std::make_unique<TTaskBuildRoad>(w, FIELD, -1);
    // Values other than the starting ones, so that these fields would be missed if they were not
    // saved.
    road->DemandSet = true;
    road->Phase = 4;
    tasks.push_back(std::move(road));
    tasks.push_back(std::make_unique<TTaskBuildWine>(w, FIELD, -1));
    tasks.push_back(std::make_unique<TTaskBuildField>(w, FIELD, -1));
    tasks.push_back(std::make_unique<TTaskBuildWall>(w, FIELD, -1));
    tasks.push_back(std::make_unique<TTaskBuildHouseArea>(w, hk_Vineyard, P(16, 4), 0));
    tasks.push_back(std::make_unique<TTaskBuildHouse>(w, r.H, 0));
    tasks.push_back(std::make_unique<TTaskBuildHouseRepair>(w, q, 0));
    for (const auto& t : tasks) {
        SCOPED_TRACE(int(t->TaskName));
        CheckTaskRecord(*t, w);
    }
    // The delivery tasks name jobs 3 and 4 of their owner's queue.
    r.L.Queue().Queue.resize(5);
    // Jobs count up to QueueCount, so 4 is the last one that can be named, and five entries are
    // needed to reach index 4.
    r.L.Queue().QueueCount = 4;
    TTaskDeliver toHouse(s, q, r.H, wk_Stone, 3);
    CheckTaskRecord(toHouse, s);
    TTaskDeliver toUnit(s, q, w, wk_Stone, 4);
    CheckTaskRecord(toUnit, s);
    // A site record digging with no site or no cell left is damaged.
    auto area = std::make_unique<TTaskBuildHouseArea>(w, hk_Vineyard, P(16, 4), 0);
    // Phase 4 is digging, which needs a house on the site; this task was never run and has none.
    area->Phase = 4;
    std::vector<uint8_t> noSite = TaskBytes(*area);
    TVynMemoryStream noSiteIn = StreamOf(noSite, noSite.size());
    EXPECT_THROW(std::unique_ptr<TUnitTask>(LoadUnitTask(utk_BuildHouseArea, noSiteIn, w)), EStreamError);
    // Kept with the others so that it too is freed after Exiting is set.
    tasks.push_back(std::move(area));
    // A repair blow count at or past the spot period is a damaged record.
    TTaskBuildHouseRepair rep(w, q, 0);
    std::vector<uint8_t> bad = TaskBytes(rep);
    // The kind takes one byte, the unit ID four and Phase one, which puts Phase2 at index 6.
    bad[6] = BLOWS_PER_SPOT; // Phase2, after the kind, the unit ID and Phase
    TVynMemoryStream in = StreamOf(bad, bad.size());
    EXPECT_THROW(std::unique_ptr<TUnitTask>(LoadUnitTask(utk_BuildHouseRepair, in, w)), EStreamError);
    // Set before the tasks go out of scope. The world was declared first and is therefore
    // destroyed last, so they are freed while it still stands.
    r.L.W.Game.Exiting = true;
}

// A loaded task works on its owner's job by index: one past the owner's list fails when references
// resolve, not at its first tick.
TEST(TaskBuild, ALoadedTaskNamingAJobPastItsOwnersListFailsToResolve) {
    THouseRun r;
    TVynUnitWorker* w = r.W;
    TVynUnitSerf* s = r.L.Serf(9);
    TVynHouse* q = r.L.Stocked(hk_Quarry, 6, wk_Stone, 1);
    r.L.Owner().AddHousePlan(hk_Vineyard, P(17, 4));
    r.L.Build().FieldworksList.AddField(FIELD, ft_Road);
    r.L.Build().RepairList.AddHouseRepair(q);
    // Mirrors the lists above, which hold one entry each at index 0: with a count of 1, job 2 is
    // the first past the end.
    r.L.Queue().Queue.resize(2);
    r.L.Queue().QueueCount = 1;
    // Made by hand and never run: freed at the end without giving back what they hold.
    std::vector<std::unique_ptr<TUnitTask>> tasks;
    tasks.push_back(std::make_unique<TTaskBuildRoad>(w, FIELD, 1));
    tasks.push_back(std::make_unique<TTaskBuildHouseArea>(w, hk_Vineyard, P(16, 4), 1));
    tasks.push_back(std::make_unique<TTaskBuildHouse>(w, r.H, 1));
    tasks.push_back(std::make_unique<TTaskBuildHouseRepair>(w, q, 1));
    tasks.push_back(std::make_unique<TTaskDeliver>(s, q, r.H, wk_Stone, 2));
    for (const auto& t : tasks) {
        SCOPED_TRACE(int(t->TaskName));
        const std::vector<uint8_t> bytes = TaskBytes(*t);
        TVynMemoryStream in = StreamOf(bytes, bytes.size());
        // Loading stays outside the try block: the record itself is sound, and an exception here
        // must fail the test instead of passing for the expected one.
        std::unique_ptr<TUnitTask> loaded(LoadUnitTask(t->TaskName, in, t->Unit));
        try {
            loaded->ResolveReferences();
            ADD_FAILURE() << "resolved";
        } catch (const EStreamError& E) {
            // A missing unit or house raises the same type, so the text is checked to be sure it
            // was the job index.
            EXPECT_NE(std::string(E.what()).find("is not in its owner's"), std::string::npos) << E.what();
        }
    }
    r.L.W.Game.Exiting = true;
}
