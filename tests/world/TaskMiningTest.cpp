#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitTaskMining.h"

using worldfix::P;
using worldfix::TTestWorld;

namespace {

std::vector<std::string> Grass(int W, int H) {
    return std::vector<std::string>(size_t(H), std::string(size_t(W), '.'));
}

// A citizen of the kind living in the house and standing inside it, as after going in. It is a
// base unit: it starts no cycle of its own, the tests start each one.
TVynUnit* CitizenInside(TTestWorld& W, TUnitKind Kind, TVynHouse* Home) {
    const TVynPoint door = Home->GetEntrance();
    TVynUnit* u = new TVynUnit(W.Game.NextID(), 0, door.X, door.Y, Kind);
    W.Units().Add(u);
    W.Terrain.UnitRem(door);
    u->Home = Home->GetHousePointer();
    Home->HasWorker = true;
    u->SetInHouse(Home);
    u->Visible = false;
    return u;
}

TTaskMining* StartCycle(TVynUnit* U, TWareKind Product = wk_None) {
    auto* t = new TTaskMining(U, Product);
    U->SetUnitTask(t);
    return t;
}

// Whether the unit is on a mining task: what tells that a task ended, where its address could be
// the next task's.
bool Mining(const TVynUnit* U) {
    return U->UnitTask && U->UnitTask->TaskName == utk_Mining;
}

uint32_t WorkBits(const TVynHouse* H) {
    return H->Action->SubAction & 0x1F;
}

} // namespace

// Fourteen house animations, the last one tick shorter; one flour in, the bakery's bread out.
TEST(TaskMining, BakeryCycle) {
    TTestWorld w(Grass(10, 10));
    TVynHouse* bakery = w.Houses().AddHouse(hk_Bakery, 5, 6, 0, false);
    bakery->AddWareToInput(wk_Flour, 2, true);
    TVynUnit* baker = CitizenInside(w, uk_Baker, bakery);
    TTaskMining* task = StartCycle(baker);
    const TUnitWorkPlan plan = task->GetWorkPlan();
    ASSERT_TRUE(plan.IsIssued);
    ASSERT_EQ(plan.ActCount, 14);
    const int ticks = plan.HouseAct[0].Ticks;
    ASSERT_GT(ticks, 2);

    std::vector<int> starts;      // the tick each activity began
    std::vector<uint32_t> played; // its animation
    int productsAt = -1, tick = 0;
    uint8_t lastPhase2 = 0;
    for (; tick < 2000 && baker->UnitTask; tick++) {
        baker->UpdateState();
        bakery->UpdateState();
        if (baker->UnitTask != task) break;
        if (task->Phase2 != lastPhase2 && task->Phase < 31) {
            lastPhase2 = task->Phase2;
            starts.push_back(tick);
            played.push_back(WorkBits(bakery));
            EXPECT_EQ(bakery->GetActionState(), hst_Work);
            EXPECT_TRUE(bakery->Action->SubAction & HouseActivityBit(ha_Smoke));
        }
        if (task->Phase == 32 && productsAt < 0) productsAt = tick;
    }
    ASSERT_EQ(starts.size(), 14u);
    for (size_t i = 0; i < 14; i++) EXPECT_EQ(played[i], HouseActivityBit(i % 2 ? ha_Work3 : ha_Work2)) << i;
    for (size_t i = 1; i < 14; i++) EXPECT_EQ(starts[i] - starts[i - 1], ticks - 1) << i;
    // The last animation ends a tick early; then one tick to see that the house work is over.
    EXPECT_EQ(productsAt - starts[13], (ticks - 2) + 1);

    EXPECT_EQ(bakery->GetInputCount(wk_Flour), 1);
    EXPECT_EQ(bakery->GetOutputCount(wk_Bread), HouseDatOf(hk_Bakery).Dat.ResProductionX);
    EXPECT_EQ(w.Players.Stats[0].WareStats(wk_Flour).Consumed, 1);
    EXPECT_EQ(w.Players.Stats[0].WareStats(wk_Bread).Produced, HouseDatOf(hk_Bakery).Dat.ResProductionX);
    EXPECT_EQ(bakery->GetActionState(), hst_Idle);
    // The rest in the house finishes the task.
    EXPECT_EQ(baker->UnitTask, nullptr);
    EXPECT_EQ(tick - productsAt, HouseDatOf(hk_Bakery).Dat.RestTime * 10 - 1);
}

// The ore is taken by the last tick of the cycle; a deposit gone meanwhile gives nothing, and the
// next plan reports it.
TEST(TaskMining, MinerOnAnExhaustedDeposit) {
    TTestWorld w(Grass(12, 12));
    TVynHouse* mine = w.Houses().AddHouse(hk_CoalMine, 6, 8, 0, false);
    const TVynPoint below = PointBelow(mine->GetEntrance());
    const TVynPoint coal = P(below.X, uint16_t(below.Y - 2));
    w.Terrain.Land(coal).Terrain = 152; // the last coal
    TVynUnit* miner = CitizenInside(w, uk_Miner, mine);

    TTaskMining* task = StartCycle(miner);
    ASSERT_TRUE(task->GetWorkPlan().IsIssued);
    EXPECT_EQ(task->GetWorkPlan().Loc, coal);
    for (int t = 0; t < 3000 && miner->UnitTask; t++) miner->UpdateState();
    EXPECT_EQ(mine->GetOutputCount(wk_Coal), 1);
    EXPECT_TRUE(w.Terrain.Land(coal).Terrain == 35 || w.Terrain.Land(coal).Terrain == 36);

    w.Terrain.Land(coal).Terrain = 152;
    task = StartCycle(miner);
    ASSERT_TRUE(task->GetWorkPlan().IsIssued);
    w.Terrain.Land(coal).Terrain = 0; // another miner took it
    int ticks = 0;
    for (; ticks < 3000 && miner->UnitTask; ticks++) miner->UpdateState();
    EXPECT_LT(ticks, 3000) << "the cycle runs to its end";
    EXPECT_EQ(mine->GetOutputCount(wk_Coal), 1) << "no ore this time";
    EXPECT_EQ(w.Players.Stats[0].WareStats(wk_Coal).Produced, 1);

    task = StartCycle(miner);
    EXPECT_FALSE(task->GetWorkPlan().IsIssued);
    EXPECT_TRUE(task->GetWorkPlan().ResourceDepleted);
    EXPECT_FALSE(mine->DepletedNoticeShown) << "the citizen reports it, once";
}

// Outdoors: out of the quarry, to the stone, the work, one stone less, home and the house work.
TEST(TaskMining, StoneCutterCycle) {
    TTestWorld w(Grass(14, 12));
    TVynHouse* quarry = w.Houses().AddHouse(hk_Quarry, 5, 6, 0, false);
    w.Terrain.Land(P(10, 3)).Terrain = 132; // five stones
    w.Terrain.UpdatePassability(MakeRect(1, 1, 15, 13));
    TVynUnit* cutter = CitizenInside(w, uk_StoneCutter, quarry);
    TTaskMining* task = StartCycle(cutter);
    ASSERT_TRUE(task->GetWorkPlan().IsIssued);
    EXPECT_EQ(task->GetWorkPlan().Loc, P(10, 4));
    bool sawOutside = false, sawWorking = false;
    int t = 0;
    for (; t < 3000 && cutter->UnitTask; t++) {
        w.Tick();
        if (cutter->UnitTask != task) break;
        sawOutside = sawOutside || (cutter->Visible && quarry->GetActionState() == hst_Empty);
        if (task->Phase == 5 && cutter->CurrPosition == P(10, 4)) {
            sawWorking = true;
            EXPECT_EQ(cutter->Direction, dir_N);
            EXPECT_EQ(cutter->UnitAction->ActionType, ua_Work);
        }
        w.ExpectOneUnitPerTile();
        if (HasFailure()) break;
    }
    EXPECT_LT(t, 3000);
    EXPECT_TRUE(sawOutside);
    EXPECT_TRUE(sawWorking);
    EXPECT_EQ(w.Terrain.StoneAmountAt(10, 3), 4);
    EXPECT_EQ(quarry->GetOutputCount(wk_Stone), HouseDatOf(hk_Quarry).Dat.ResProductionX);
    EXPECT_EQ(cutter->InHouse, quarry);
    EXPECT_FALSE(cutter->Visible);
    EXPECT_EQ(cutter->Thought, tb_None);
}

// A stone gone while the cutter walks: the walk ends at the next tile and another stone is chosen;
// with none left the task ends.
TEST(TaskMining, StoneGoneOnTheWay) {
    TTestWorld w(Grass(14, 12));
    TVynHouse* quarry = w.Houses().AddHouse(hk_Quarry, 5, 6, 0, false);
    w.Terrain.Land(P(10, 3)).Terrain = 128;
    w.Terrain.Land(P(2, 2)).Terrain = 128;
    TVynUnit* cutter = CitizenInside(w, uk_StoneCutter, quarry);
    SetRandomSeed(3);
    TTaskMining* task = StartCycle(cutter);
    ASSERT_TRUE(task->GetWorkPlan().IsIssued);
    const TVynPoint first = task->GetWorkPlan().Loc;
    const TVynPoint other = SamePoint(first, P(10, 4)) ? P(2, 3) : P(10, 4);
    int t = 0;
    for (; t < 100 && task->Phase != 2; t++) w.Tick();
    ASSERT_EQ(task->Phase, 2);
    w.Terrain.Land(P(first.X, uint16_t(first.Y - 1))).Terrain = 0;
    EXPECT_TRUE(task->WalkShouldAbandon());
    for (t = 0; t < 500 && SamePoint(task->GetWorkPlan().Loc, first); t++) w.Tick();
    EXPECT_EQ(task->GetWorkPlan().Loc, other);
    // That one goes too: no stone is left, and the task gives up.
    w.Terrain.Land(P(other.X, uint16_t(other.Y - 1))).Terrain = 0;
    for (t = 0; t < 500 && Mining(cutter); t++) w.Tick();
    EXPECT_FALSE(Mining(cutter)) << "no stone left: the task ends";
}

TEST(TaskMining, ActivityText) {
    TTestWorld w(Grass(10, 10));
    TVynHouse* bakery = w.Houses().AddHouse(hk_Bakery, 5, 6, 0, false);
    TVynUnit* baker = CitizenInside(w, uk_Baker, bakery);
    TTaskMining* task = StartCycle(baker);
    EXPECT_EQ(task->GetActivityText(), "Unknown");
    task->WorkPlan->GatheringScript = ga_StoneCutter;
    EXPECT_EQ(task->GetActivityText(), w.Game.GetText(2778));
}

// The record through save, load and save keeps its bytes; every damaged copy fails cleanly.
TEST(TaskMining, RecordRoundTripAndDamagedCopies) {
    TTestWorld w(Grass(10, 10));
    TVynHouse* bakery = w.Houses().AddHouse(hk_Bakery, 5, 6, 0, false);
    bakery->AddWareToInput(wk_Flour, 1, true);
    TVynUnit* baker = CitizenInside(w, uk_Baker, bakery);
    TTaskMining* task = StartCycle(baker);
    for (int t = 0; t < 40; t++) baker->UpdateState();
    ASSERT_EQ(baker->UnitTask, task);
    ASSERT_GT(task->Phase, 9);
    task->BeastID = 3;
    task->WorkPlan->ResourceDepleted = true;

    auto saved = [&] {
        TVynMemoryStream s;
        task->Save(s);
        return s.Bytes();
    };
    const std::vector<uint8_t> bytes = saved();
    {
        TVynMemoryStream s = worldfix::StreamOf(bytes, bytes.size());
        std::unique_ptr<TUnitTask> loaded(LoadUnitTask(utk_Mining, s, baker));
        EXPECT_EQ(s.BytesLeft(), 0);
        TVynMemoryStream again;
        loaded->Save(again);
        EXPECT_EQ(again.Bytes(), bytes);
        auto* m = static_cast<TTaskMining*>(loaded.get());
        EXPECT_EQ(m->BeastID, 3);
        EXPECT_EQ(m->Phase, task->Phase);
        EXPECT_EQ(m->GetWorkPlan().ActCount, 14);
    }
    // Offsets: task base 0..6, "WorkPlan" 7..16, house kind 17, then the plan's fields in order.
    ASSERT_EQ(bytes.size(), 94u);
    const std::vector<worldfix::TBytePatch> patches = {
        {0, {utk_Die}, "another task's kind"},
        {9, {'X'}, "marker"},
        {17, {0}, "no house kind"},
        {17, {31}, "house kind"},
        {18, {2}, "IsIssued"},
        {24, {119}, "WalkToAnim"},
        {25, {134}, "WorkType"},
        {26, {0xFF, 0xFF, 0xFF, 0xFF}, "WorkCyc"},
        {30, {9}, "WorkDir"},
        {31, {13}, "GatheringScript"},
        {36, {0}, "WalkFromAnim"},
        {37, {29}, "Resource1"},
        {39, {31}, "Resource2"},
        {41, {23}, "more activities than phases"},
        {42, {19}, "house activity"},
        {84, {30}, "Product1"},
        {86, {29}, "Product2"},
        {91, {0x80}, "AfterWorkIdle"},
        {92, {7}, "ResourceDepleted"},
        {93, {6}, "BeastID"},
    };
    worldfix::ExpectDamagedCopiesFail(
        bytes, 1, patches,
        [&](TVynMemoryStream& S) { std::unique_ptr<TUnitTask> t(LoadUnitTask(utk_Mining, S, baker)); },
        saved);

    // The unit's record reads its task through the task's kind.
    TVynMemoryStream us;
    baker->Save(us);
    us.SetPosition(0);
    std::unique_ptr<TVynUnit> copy(new TVynUnit(us));
    ASSERT_NE(copy->UnitTask, nullptr);
    EXPECT_EQ(copy->UnitTask->TaskName, utk_Mining);
    TVynMemoryStream again;
    copy->UnitTask->Save(again);
    EXPECT_EQ(again.Bytes(), bytes);
}

// Freeing the task while the house works sets the house idle.
TEST(TaskMining, FreedTaskLeavesTheHouseIdle) {
    TTestWorld w(Grass(10, 10));
    TVynHouse* bakery = w.Houses().AddHouse(hk_Bakery, 5, 6, 0, false);
    bakery->AddWareToInput(wk_Flour, 1, true);
    TVynUnit* baker = CitizenInside(w, uk_Baker, bakery);
    StartCycle(baker);
    for (int t = 0; t < 5; t++) baker->UpdateState();
    ASSERT_EQ(bakery->GetActionState(), hst_Work);
    baker->FreeUnitTask();
    EXPECT_EQ(bakery->GetActionState(), hst_Idle);
    // A destroyed home ends the cycle at once.
    StartCycle(baker);
    bakery->IsDestroyed = true;
    baker->UpdateState();
    EXPECT_EQ(baker->UnitTask, nullptr);
    bakery->IsDestroyed = false;
}

namespace {

// A stable whose beasts the test decides; it notes what the breeder asks of it.
class TRecordingStable : public TVynHouse {
public:
    using TVynHouse::TVynHouse;
    uint8_t Grown = 0;
    std::vector<std::string> Calls;
    uint8_t FeedBeasts() override {
        Calls.push_back("feed");
        return Grown;
    }
    void TakeBeast(uint8_t Beast) override { Calls.push_back("take " + std::to_string(Beast)); }
};

TRecordingStable* AddStable(TTestWorld& W, THouseKind Kind) {
    auto* h = new TRecordingStable(W.Game.NextID(), Kind, 5, 6, 0, hbs_Done);
    W.Houses().Add(h);
    h->Place();
    return h;
}

void RunCycle(TVynUnit* U) {
    for (int t = 0; t < 3000 && U->UnitTask; t++) U->UpdateState();
    ASSERT_EQ(U->UnitTask, nullptr);
}

} // namespace

// The breeders get their beast only when a fed one has grown: the swine breeder feeds and takes at
// the start of the house work, the horse breeder feeds with the second animation and takes at the end.
TEST(TaskMining, BreedersNeedAGrownBeast) {
    TTestWorld w(Grass(10, 10));
    TRecordingStable* swine = AddStable(w, hk_SwineStable);
    swine->AddWareToInput(wk_Corn, 5, true);
    TVynUnit* breeder = CitizenInside(w, uk_AnimalBreeder, swine);
    StartCycle(breeder);
    RunCycle(breeder);
    EXPECT_EQ(swine->Calls, (std::vector<std::string>{"feed", "take 0"}));
    EXPECT_EQ(swine->GetOutputCount(wk_Pig) + swine->GetOutputCount(wk_Skin), 0);
    EXPECT_EQ(swine->GetInputCount(wk_Corn), 4) << "the corn is eaten anyway";
    swine->Grown = 4;
    swine->Calls.clear();
    StartCycle(breeder);
    RunCycle(breeder);
    EXPECT_EQ(swine->Calls, (std::vector<std::string>{"feed", "take 4"}));
    const int n = HouseDatOf(hk_SwineStable).Dat.ResProductionX;
    EXPECT_EQ(swine->GetOutputCount(wk_Pig), n);
    EXPECT_EQ(swine->GetOutputCount(wk_Skin), n);

    TTestWorld w2(Grass(10, 10));
    TRecordingStable* horses = AddStable(w2, hk_HorseStable);
    horses->AddWareToInput(wk_Corn, 5, true);
    TVynUnit* horseman = CitizenInside(w2, uk_AnimalBreeder, horses);
    horses->Grown = 2;
    TTaskMining* task = StartCycle(horseman);
    size_t fedAt = 0;
    for (int t = 0; t < 3000 && horseman->UnitTask == task; t++) {
        horseman->UpdateState();
        if (!fedAt && !horses->Calls.empty()) fedAt = task->Phase2;
    }
    EXPECT_EQ(fedAt, 2u);
    EXPECT_EQ(horses->Calls, (std::vector<std::string>{"feed", "take 2"}));
    EXPECT_EQ(horses->GetOutputCount(wk_Horse), HouseDatOf(hk_HorseStable).Dat.ResProductionX);
}

// The fisher's outdoor part: 13 ticks of Work1, the cycles of Work2, 15 ticks of Work, one fish
// caught, and home with the tool.
TEST(TaskMining, FisherOutdoors) {
    TTestWorld w({"............", "............", "............", "............", "............",
                  "............", "............", "............", "........~~~~", "........~~~~"});
    TVynHouse* hut = w.Houses().AddHouse(hk_FisherHut, 4, 6, 0, false);
    worldfix::TFishHooks fish({w.Terrain.GetConnectID(wc_Fish, P(10, 10))});
    TVynUnit* fisher = CitizenInside(w, uk_Fisher, hut);
    TTaskMining* task = StartCycle(fisher);
    ASSERT_TRUE(task->GetWorkPlan().IsIssued);
    const TVynDirection facing = task->GetWorkPlan().WorkDir;
    std::map<int, int> ticksIn;
    std::map<int, std::set<int>> anims;
    for (int t = 0; t < 3000 && fisher->UnitTask == task; t++) {
        w.Tick();
        if (fisher->UnitTask != task) break;
        ticksIn[task->Phase]++;
        anims[task->Phase].insert(fisher->UnitAction->ActionType);
        if (task->Phase == 5) {
            EXPECT_EQ(fisher->Direction, facing);
        }
    }
    const int work2 = UnitDatOf(uk_Fisher).ActionAnimation(ua_Work2, facing).Count;
    EXPECT_EQ(ticksIn[4], 13);
    EXPECT_EQ(anims[4], (std::set<int>{ua_Work1}));
    EXPECT_EQ(ticksIn[5], 12 * work2);
    EXPECT_EQ(anims[5], (std::set<int>{ua_Work2}));
    EXPECT_EQ(ticksIn[6], 15);
    EXPECT_EQ(anims[6], (std::set<int>{ua_Work}));
    EXPECT_EQ(anims[8], (std::set<int>{ua_WalkTool}));
    EXPECT_EQ(fish.Catches, 1);
    EXPECT_EQ(hut->GetOutputCount(wk_Fish), HouseDatOf(hk_FisherHut).Dat.ResProductionX);
}

// A field harvested by someone else while the farmer walks to cut it is sown instead.
TEST(TaskMining, FarmerSowsAFieldFoundHarvested) {
    TTestWorld w(Grass(12, 12));
    TVynHouse* farm = w.Houses().AddHouse(hk_Farm, 5, 6, 0, false);
    const TVynPoint field = P(9, 10);
    w.Terrain.SetField(field, 0, ft_Corn);
    w.Terrain.Land(field).FieldAge = 255;
    TVynUnit* farmer = CitizenInside(w, uk_Farmer, farm);
    TTaskMining* task = StartCycle(farmer);
    ASSERT_EQ(task->GetWorkPlan().GatheringScript, ga_FarmerCorn);
    int t = 0;
    for (; t < 100 && task->Phase != 2; t++) w.Tick();
    w.Terrain.CutCorn(field);
    for (; t < 3000 && farmer->UnitTask == task; t++) w.Tick();
    EXPECT_EQ(w.Terrain.Land(field).FieldAge, 1) << "sown";
    EXPECT_EQ(farm->GetOutputCount(wk_Corn), 0);
    EXPECT_EQ(w.Players.Stats[0].WareStats(wk_Corn).Produced, 0u);
}

namespace {

// A woodcutter's house below a row of nine grown trees (more than eight: the woodcutter fells).
TVynHouse* WoodcutterWorld(TTestWorld& W) {
    worldfix::UseWalkableTrees(W.Terrain);
    for (uint16_t x = 3; x <= 11; x++) {
        TTerrainTile& t = W.Terrain.Land(P(x, 3));
        t.Obj = 90;
        t.TreeAge = 50;
    }
    const TVynRect all = MakeRect(1, 1, int16_t(W.Terrain.MapX), int16_t(W.Terrain.MapY));
    W.Terrain.UpdatePassability(all);
    W.Terrain.UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, all, true);
    return W.Houses().AddHouse(hk_Woodcutters, 7, 10, 0, false);
}

TVynPoint TreeOf(const TUnitWorkPlan& Plan) {
    return TileCornerVertex(Plan.Loc, Plan.WorkDir);
}

} // namespace

TEST(TaskMining, WoodcutterFellsATree) {
    TTestWorld w(Grass(14, 12));
    TVynHouse* home = WoodcutterWorld(w);
    TVynUnit* cutter = CitizenInside(w, uk_Woodcutter, home);
    SetRandomSeed(21);
    TTaskMining* task = StartCycle(cutter);
    ASSERT_EQ(task->GetWorkPlan().GatheringScript, ga_WoodcutterCut);
    const TVynPoint tree = TreeOf(task->GetWorkPlan());
    ASSERT_TRUE(w.Terrain.ObjectIsTreeStage(tree, 4));
    int t = 0;
    for (; t < 3000 && cutter->UnitTask == task; t++) w.Tick();
    EXPECT_LT(t, 3000);
    EXPECT_FALSE(w.Terrain.ObjectIsTreeStage(tree, 4)) << "felled";
    EXPECT_EQ(home->GetOutputCount(wk_Trunk), HouseDatOf(hk_Woodcutters).Dat.ResProductionX);
    EXPECT_EQ(cutter->InHouse, home);
}

// The hut's flag is down exactly while its woodcutter is out felling, and up again once he is back.
TEST(TaskMining, WoodcutterHutFlagIsDownWhileHeIsOut) {
    TTestWorld w(Grass(14, 12));
    TVynHouse* home = WoodcutterWorld(w);
    TVynUnit* cutter = CitizenInside(w, uk_Woodcutter, home);
    SetRandomSeed(21);
    const uint32_t flag = HouseActivityBit(ha_FlagShtok);
    ASSERT_TRUE(home->Action->SubAction & flag);
    TTaskMining* task = StartCycle(cutter);
    int outside = 0;
    for (int t = 0; t < 3000 && cutter->UnitTask == task; t++) {
        w.Tick();
        if (!cutter->InHouse) {
            outside++;
            EXPECT_FALSE(home->Action->SubAction & flag) << t;
        }
    }
    EXPECT_GT(outside, 0);
    EXPECT_EQ(cutter->InHouse, home);
    EXPECT_TRUE(home->Action->SubAction & flag);
}

// A tree felled by someone else while the woodcutter walks: another tree; with none left the task ends.
TEST(TaskMining, WoodcutterTreeGoneOnTheWay) {
    TTestWorld w(Grass(14, 12));
    TVynHouse* home = WoodcutterWorld(w);
    TVynUnit* cutter = CitizenInside(w, uk_Woodcutter, home);
    SetRandomSeed(22);
    TTaskMining* task = StartCycle(cutter);
    const TVynPoint first = TreeOf(task->GetWorkPlan());
    int t = 0;
    for (; t < 100 && task->Phase != 2; t++) w.Tick();
    ASSERT_EQ(task->Phase, 2);
    w.Terrain.Land(first).Obj = 37; // a stump
    EXPECT_TRUE(task->WalkShouldAbandon());
    for (t = 0; t < 500 && TreeOf(task->GetWorkPlan()) == first; t++) w.Tick();
    const TVynPoint second = TreeOf(task->GetWorkPlan());
    EXPECT_NE(second, first);
    EXPECT_TRUE(w.Terrain.ObjectIsTreeStage(second, 4));
    for (uint16_t x = 3; x <= 11; x++) w.Terrain.Land(P(x, 3)).Obj = 37;
    for (t = 0; t < 500 && Mining(cutter); t++) w.Tick();
    EXPECT_FALSE(Mining(cutter)) << "no tree left: the task ends";
    EXPECT_EQ(home->GetOutputCount(wk_Trunk), 0);
}

namespace {

struct TRunResult {
    int Ticks = 0;
    int32_t Seed = 0;
    std::vector<uint8_t> Terrain;
    uint8_t Stone = 0;
};

// The stone cutter's whole cycle; with ReloadEvery the task is put back from its own record every
// that many ticks, as a save and load would.
TRunResult RunStoneCutter(int ReloadEvery) {
    TTestWorld w(Grass(14, 12));
    TVynHouse* quarry = w.Houses().AddHouse(hk_Quarry, 5, 6, 0, false);
    w.Terrain.Land(P(10, 3)).Terrain = 132;
    w.Terrain.Land(P(3, 2)).Terrain = 129;
    w.Terrain.UpdatePassability(MakeRect(1, 1, 15, 13));
    TVynUnit* cutter = CitizenInside(w, uk_StoneCutter, quarry);
    SetRandomSeed(1234);
    StartCycle(cutter);
    TRunResult r;
    for (; r.Ticks < 3000 && cutter->UnitTask; r.Ticks++) {
        w.Tick();
        if (ReloadEvery && cutter->UnitTask && r.Ticks % ReloadEvery == 0) {
            TVynMemoryStream s;
            cutter->UnitTask->Save(s);
            s.SetPosition(0);
            TUnitTask* loaded = LoadUnitTask(utk_Mining, s, cutter);
            // The loaded record takes over the counted reference the saved task held.
            delete cutter->UnitTask;
            cutter->UnitTask = loaded;
        }
    }
    TVynMemoryStream s;
    w.Terrain.Save(s);
    r.Terrain = s.Bytes();
    r.Seed = GetRandomSeed();
    r.Stone = quarry->GetOutputCount(wk_Stone);
    return r;
}

} // namespace

TEST(TaskMining, SameCycleThroughSavedRecords) {
    const TRunResult plain = RunStoneCutter(0);
    EXPECT_GT(plain.Stone, 0);
    for (int every : {1, 7, 50}) {
        const TRunResult reloaded = RunStoneCutter(every);
        EXPECT_EQ(reloaded.Ticks, plain.Ticks) << every;
        EXPECT_EQ(reloaded.Seed, plain.Seed) << every;
        EXPECT_EQ(reloaded.Stone, plain.Stone) << every;
        EXPECT_EQ(reloaded.Terrain, plain.Terrain) << every;
    }
}
