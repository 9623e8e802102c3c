#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitActionStay.h"
#include "units/Vyn_UnitTaskDie.h"

using worldfix::P;
using worldfix::TTestWorld;

namespace {

// A task whose phase i stands Stays[i] ticks (after OnPhase, when set); it
// fences a tile while it lives and opens it again when it is let go.
class TTestTask : public TUnitTask {
public:
    TTestTask(TVynUnit* AUnit, std::vector<int32_t> AStays, TVynPoint AFence = {})
        : TUnitTask(AUnit, utk_BuildRoad), Stays(std::move(AStays)), Fence(AFence) {
        if (Fence.X) gTerrain->SetTileLock(Fence, tl_RoadWork);
    }
    std::vector<int32_t> Stays;
    TVynPoint Fence;
    std::vector<uint8_t> Ran; // the phases run, in order
    std::function<void(TTestTask&)> OnPhase;
    int* RetiredCount = nullptr;

    TTaskOutcome Execute() override {
        if (Phase >= Stays.size()) return tr_Finished;
        Ran.push_back(Phase);
        if (OnPhase) OnPhase(*this);
        if (Retired()) return tr_Running;
        Unit->SetActionStay(Stays[Phase], ua_Walk, true);
        Phase++;
        return tr_Running;
    }
    void Retire() override {
        if (Fence.X) gTerrain->UnlockTile(Fence);
        if (RetiredCount) ++*RetiredCount;
        TUnitTask::Retire();
    }
};

// An action that runs a lambda each tick and answers what it returns.
class TTestAction : public TUnitAction {
public:
    TTestAction(TVynUnit* AUnit, std::function<TActionOutcome(TTestAction&)> AFn)
        : TUnitAction(AUnit, ua_Walk, false), Fn(std::move(AFn)) {}
    std::function<TActionOutcome(TTestAction&)> Fn;
    bool Exchange = false;
    int32_t Ticks = 0;

    TActionKind ActName() const override { return uak_WalkTo; }
    std::string GetExplanation() const override { return "Testing"; }
    TActionOutcome Execute() override {
        Ticks++;
        return Fn(*this);
    }
    bool ExchangePending() const override { return Exchange; }
};

std::vector<uint8_t> UnitBytes(const TVynUnit& U) {
    TVynMemoryStream s;
    U.Save(s);
    return s.Bytes();
}

} // namespace

TEST(Units, CreationDrawsSatietyOnceAndNoneInTheEditor) {
    TTestWorld w({"....", "...."});
    SetRandomSeed(77);
    TVynUnit* u = w.Add(uk_Serf, 2, 1);
    SetRandomSeed(77);
    const float r = SeededRandomSymmetric(0.1f);
    const int32_t after = GetRandomSeed();
    SetRandomSeed(77);
    w.Add(uk_Serf, 3, 1);
    EXPECT_EQ(GetRandomSeed(), after); // exactly one draw per unit
    EXPECT_EQ(u->Satiety, int32_t(std::nearbyint((0.6 + r) * 27000)));
    EXPECT_GE(u->Satiety, 13500);
    EXPECT_LE(u->Satiety, 18900);
    EXPECT_EQ(u->HitPoints, 30);
    EXPECT_EQ(u->Direction, dir_S);
    EXPECT_EQ(u->AnimStep, 6);
    ASSERT_NE(u->UnitAction, nullptr);
    EXPECT_TRUE(u->IsIdle());
    EXPECT_EQ(w.Players.Reveals.back().Amount, 255);
    EXPECT_EQ(w.Players.Reveals.back().Radius, 5);

    w.Game.MapEditor = true;
    SetRandomSeed(77);
    TVynUnit* e = w.Add(uk_Serf, 4, 1);
    EXPECT_EQ(GetRandomSeed(), 77);
    EXPECT_EQ(e->Satiety, 16200);
    // The animals' owner reveals nothing.
    const size_t reveals = w.Players.Reveals.size();
    w.Add(uk_Wolf, 1, 2);
    EXPECT_EQ(w.Players.Reveals.size(), reveals);

    EXPECT_THROW(TVynUnit(-1, 0, 1, 1, uk_Serf), ERangeError);
    EXPECT_THROW(TVynUnit(5, 0, 70000, 1, uk_Serf), ERangeError);
}

TEST(Units, TaskPhaseRunsOnlyInTheTickItsActionEnded) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.AddBase(uk_Serf, 1, 1);
    auto* task = new TTestTask(u, {2, 0, 3});
    u->SetUnitTask(task);
    int tick = 0;
    std::vector<int> phaseTicks;
    task->OnPhase = [&](TTestTask&) { phaseTicks.push_back(tick); };
    bool busy = true;
    while (busy && tick < 20) {
        tick++;
        busy = u->UpdateState();
    }
    // The task's 0-tick stay ends in tick 1; a stay of N ticks puts the next phase N ticks later,
    // a stay of 0 one tick later. After the last stay the task finishes and the unit asks for one.
    EXPECT_EQ(phaseTicks, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(tick, 7);
    EXPECT_EQ(u->UnitTask, nullptr);
    EXPECT_EQ(u->ReferenceCount, 0);
}

TEST(Units, AbortedActionDropsTheTaskAndItsHoldings) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.AddBase(uk_Serf, 1, 1);
    int retired = 0;
    auto* task = new TTestTask(u, {5}, P(3, 1));
    task->RetiredCount = &retired;
    u->SetUnitTask(task);
    u->Thought = tb_Building;
    EXPECT_EQ(w.Terrain.Land(P(3, 1)).TileLock, tl_RoadWork);
    EXPECT_EQ(u->ReferenceCount, 1); // the task's own reference
    u->SetAction(new TTestAction(u, [](TTestAction&) { return ao_Aborted; }), 0);
    EXPECT_FALSE(u->UpdateState());
    EXPECT_EQ(u->UnitTask, nullptr);
    EXPECT_EQ(u->UnitAction, nullptr);
    EXPECT_EQ(retired, 1);
    EXPECT_EQ(w.Terrain.Land(P(3, 1)).TileLock, tl_None);
    EXPECT_EQ(u->Thought, tb_None);
    EXPECT_EQ(u->ReferenceCount, 0);
}

TEST(Units, ReplacedTaskAndActionLiveUntilTheUpdateReturns) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.Add(uk_Serf, 1, 1);
    // A task that kills its own unit and still writes to itself afterwards: the death task has
    // taken its place, and its memory must stay valid until the update returns.
    auto* task = new TTestTask(u, {0, 0});
    task->OnPhase = [](TTestTask& t) {
        TVynUnit* unit = t.Unit;
        unit->KillUnit();
        t.Phase2 = 7; // sanitizers catch this if the task were freed already
        EXPECT_TRUE(t.Retired());
        EXPECT_EQ(t.Unit, nullptr);
        EXPECT_EQ(unit->UnitTask->TaskName, utk_Die);
    };
    u->SetUnitTask(task);
    EXPECT_TRUE(u->UpdateState());
    ASSERT_NE(u->UnitTask, nullptr);
    EXPECT_EQ(u->UnitTask->TaskName, utk_Die);

    // An action that replaces itself and reports it finished: the replacement stays.
    TTestWorld v({"....", "...."});
    TVynUnit* a = v.AddBase(uk_Serf, 1, 1);
    a->SetAction(new TTestAction(a,
                                 [](TTestAction& act) {
                                     act.Unit->SetActionStay(3, ua_Walk, true);
                                     act.Ticks += 100; // still its own memory
                                     return ao_Finished;
                                 }),
                 0);
    EXPECT_FALSE(a->UpdateState()); // no task: the unit asks for one
    ASSERT_NE(a->UnitAction, nullptr);
    EXPECT_TRUE(a->UnitAction->IsStay());
    EXPECT_EQ(static_cast<TUnitActionStay*>(a->UnitAction)->TimeToStay, 3);
}

TEST(Units, HungerToStarvingAndToDeath) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.Add(uk_Serf, 2, 1);
    w.Players.SelectedObj = u;
    u->Satiety = 3601;
    u->Thought = tb_Hungry;
    u->UpdateState();
    EXPECT_EQ(u->Thought, tb_Hungry); // 3600 is still hungry
    u->Satiety = 1201;
    u->UpdateState();
    EXPECT_EQ(u->Satiety, 1200);
    EXPECT_EQ(u->Thought, tb_Starving);
    u->Satiety = 5000;
    u->UpdateState();
    EXPECT_EQ(u->Thought, tb_None);

    u->Satiety = 2;
    worldfix::TSoundRecorder sounds;
    w.Tick(); // 1
    EXPECT_FALSE(u->IsDeadOrDying());
    w.Tick(); // 0: killed, the dying animation of 8 steps starts at once
    EXPECT_TRUE(u->IsDeadOrDying());
    EXPECT_EQ(sounds.Speech, (std::vector<std::pair<TUnitKind, TUnitSpeech>>{{uk_Serf, sp_Death}}));
    EXPECT_EQ(w.Players.SelectedObj, nullptr);
    EXPECT_EQ(u->UnitAction->ActionType, ua_Die);
    EXPECT_EQ(w.Players.Stats[0].UnitStats(uk_Serf).Lost, 1);
    for (int i = 0; i < 6; i++) w.Tick();
    EXPECT_FALSE(u->IsDead);
    w.Tick(); // the 8th tick of the animation closes the unit
    EXPECT_TRUE(u->IsDead);
    EXPECT_FALSE(w.Terrain.HasUnit(P(2, 1)));
    EXPECT_EQ(u->Owner, OWNER_NONE);
    EXPECT_EQ(u->UnitAction, nullptr);
    EXPECT_EQ(u->UnitTask, nullptr);
    EXPECT_EQ(w.Units().Count(), 1);
    w.Tick(); // nobody refers to it: freed
    EXPECT_EQ(w.Units().Count(), 0);

    // With hunger off a unit never drops below 3700.
    SW_UNIT_HUNGER = false;
    TVynUnit* s = w.Add(uk_Serf, 3, 1);
    s->Satiety = 3700;
    s->UpdateState();
    SW_UNIT_HUNGER = true;
    EXPECT_EQ(s->Satiety, 27000);
}

TEST(Units, HitPointRegainTiming) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.Add(uk_Serf, 2, 1);
    u->SetActionStay(10000, ua_Walk, true); // no kind logic picks new tasks here
    u->HitPointCounter = 57;
    EXPECT_FALSE(u->HitPointsDecrease(5)); // from full health: the regain starts afresh
    EXPECT_EQ(u->HitPointCounter, 1u);
    EXPECT_EQ(u->HitPoints, 25);
    for (int i = 1; i <= 99; i++) u->UpdateState();
    EXPECT_EQ(u->HitPoints, 25);
    u->UpdateState(); // the 100th update
    EXPECT_EQ(u->HitPoints, 26);
    EXPECT_FALSE(u->HitPointsDecrease(1)); // not at full health: the counter goes on
    EXPECT_EQ(u->HitPointCounter, 101u);
    for (int i = 1; i <= 100; i++) u->UpdateState();
    EXPECT_EQ(u->HitPoints, 26);
    EXPECT_FALSE(u->HitPointsDecrease(-100)); // healing is capped
    EXPECT_EQ(u->HitPoints, 30);

    // A pace of 0 turns the regain off.
    HitPointRestorePace = 0;
    u->HitPointsDecrease(10);
    for (int i = 0; i < 300; i++) u->UpdateState();
    HitPointRestorePace = 100;
    EXPECT_EQ(u->HitPoints, 20);
    u->HitPointCounter = 4294967295u;
    u->UpdateState();
    EXPECT_EQ(u->HitPointCounter, 1u); // never 0

    EXPECT_TRUE(u->HitPointsDecrease(200));
    EXPECT_EQ(u->HitPoints, 0);
    EXPECT_TRUE(u->IsDeadOrDying());
    EXPECT_FALSE(u->HitPointsDecrease(1)); // already dying
}

TEST(Units, KillDuringAnExchangeWaitsForIt) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.Add(uk_Serf, 2, 1);
    auto* act = new TTestAction(u, [](TTestAction&) { return ao_Running; });
    act->Exchange = true;
    u->SetAction(act, 0);
    u->KillUnit();
    EXPECT_TRUE(u->KillASAP);
    EXPECT_TRUE(u->IsDeadOrDying());
    EXPECT_EQ(u->UnitTask, nullptr);
    EXPECT_EQ(w.Players.Stats[0].UnitStats(uk_Serf).Lost, 0);
    u->UpdateState();
    u->UpdateState();
    EXPECT_EQ(act->Ticks, 2); // the walk goes on
    EXPECT_EQ(u->UnitTask, nullptr);
    act->Exchange = false;
    u->UpdateState();
    EXPECT_FALSE(u->KillASAP);
    ASSERT_NE(u->UnitTask, nullptr);
    EXPECT_EQ(u->UnitTask->TaskName, utk_Die);
    EXPECT_EQ(w.Players.Stats[0].UnitStats(uk_Serf).Lost, 1);
}

TEST(Units, LeavingADestroyedHouse) {
    TTestWorld w({"........", "........", "........", "........", "........", "........"});
    TVynHouse* house = w.Houses().AddHouse(hk_School, 4, 4, 0, false);
    const TVynPoint door = house->GetEntrance();
    // A unit inside: off the tiles, invisible.
    TVynUnit* u = w.AddBase(uk_Serf, door.X, uint16_t(door.Y + 1));
    w.Terrain.UnitRem(u->CurrPosition);
    u->CurrPosition = u->NextPosition = door;
    u->PositionF = PointToPointF(door);
    u->Visible = false;
    u->SetInHouse(house);
    EXPECT_EQ(house->ReferenceCount, 1);

    house->DemolishHouse(true, false);
    EXPECT_FALSE(u->UpdateState()); // out on the door tile, idle
    EXPECT_TRUE(u->Visible);
    EXPECT_EQ(u->InHouse, nullptr);
    EXPECT_EQ(house->ReferenceCount, 0);
    EXPECT_EQ(w.Terrain.Land(door).IsUnit, u);
    EXPECT_EQ(u->CurrPosition, door);

    // No free tile round the entrance: closed at once, without dying, and counted lost.
    TTestWorld v({"........", "........", "........", "........", "........", "........"});
    TVynHouse* h2 = v.Houses().AddHouse(hk_School, 4, 4, 0, false);
    TVynUnit* in = v.Add(uk_Serf, 1, 1);
    v.Terrain.UnitRem(P(1, 1));
    in->Visible = false;
    in->SetInHouse(h2);
    h2->DemolishHouse(true, false);
    for (uint16_t y = 1; y <= 6; y++)
        for (uint16_t x = 1; x <= 8; x++) v.Add(uk_Serf, x, y);
    EXPECT_TRUE(in->UpdateState());
    EXPECT_TRUE(in->IsDead);
    EXPECT_EQ(in->UnitTask, nullptr); // no death task ran
    EXPECT_EQ(v.Players.Stats[0].UnitStats(uk_Serf).Lost, 1);
    EXPECT_FALSE(v.Terrain.Land(P(1, 1)).IsUnit->IsDead); // the tile's own unit stays
}

TEST(Units, ReferencesAndClosing) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.Add(uk_Serf, 2, 1);
    EXPECT_EQ(u->GetUnitPointer(), u);
    EXPECT_EQ(u->ReferenceCount, 1);
    TVynUnit* held = u;
    CleanUpUnitPointer(held);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(u->ReferenceCount, 0);
    try {
        u->ReleaseUnitPointer();
        FAIL() << "no error";
    } catch (const ELocError& e) {
        EXPECT_EQ(e.Message(), "Unit remove pointer");
        EXPECT_EQ(e.Loc, P(2, 1));
    }
    EXPECT_EQ(u->ReferenceCount, 0);
    // While the game is torn down references are dropped uncounted.
    u->GetUnitPointer();
    held = u;
    w.Game.Exiting = true;
    CleanUpUnitPointer(held);
    w.Game.Exiting = false;
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(u->ReferenceCount, 1);

    // Closing a selected unit clears the selection itself.
    TVynHouse home(5, hk_School, 3, 2, 0, hbs_Done);
    u->Home = home.GetHousePointer();
    home.HasWorker = true;
    w.Players.SelectedObj = u;
    u->CloseUnit(true);
    EXPECT_EQ(w.Players.SelectedObj, nullptr);
    EXPECT_TRUE(u->IsDead);
    EXPECT_FALSE(home.HasWorker);
    EXPECT_EQ(home.ReferenceCount, 0);
    EXPECT_EQ(u->Home, nullptr);
    EXPECT_FALSE(w.Terrain.HasUnit(P(2, 1)));
    EXPECT_EQ(u->Direction, dir_NA);
}

TEST(Units, StepsAndSpots) {
    TTestWorld w({"..~.", "...."});
    TVynUnit* u = w.Add(uk_Militia, 2, 1); // walks off roads
    w.Add(uk_Serf, 1, 1);
    EXPECT_FALSE(u->CanStepTo(1, 1)); // taken
    EXPECT_FALSE(u->CanStepTo(3, 1)); // water
    EXPECT_FALSE(u->CanStepTo(5, 1)); // outside
    EXPECT_TRUE(u->CanStepTo(3, 2));
    w.Terrain.VertexAdd(P(3, 2), vu_NESW);
    EXPECT_FALSE(u->CanStepTo(3, 2)); // its vertex is in use
    EXPECT_TRUE(u->CanStepTo(2, 2));

    TVynPointDirList only;
    only.AddItem(MakePointDir(P(2, 1), dir_N));
    only.AddItem(MakePointDir(P(3, 1), dir_N)); // water: cannot be walked to
    TVynPointDir spot;
    SetRandomSeed(9);
    EXPECT_FALSE(u->PickRandomSpot(only, spot));
    EXPECT_EQ(GetRandomSeed(), 9);
    only.AddItem(MakePointDir(P(4, 2), dir_E));
    EXPECT_TRUE(u->PickRandomSpot(only, spot));
    EXPECT_EQ(spot.Loc, P(4, 2));
    EXPECT_NE(GetRandomSeed(), 9);

    w.Game.Texts[2771] = "Idle";
    EXPECT_EQ(u->GetActivityText(), "Idle");
    EXPECT_THROW(u->SetPosition(P(4, 2)), EAssertionFailed); // the map editor only
    w.Game.MapEditor = true;
    u->SetPosition(P(4, 2));
    EXPECT_EQ(w.Terrain.Land(P(4, 2)).IsUnit, u);
    EXPECT_FALSE(w.Terrain.HasUnit(P(2, 1)));
    EXPECT_THROW(u->SetAction(new TUnitActionStay(u, 1, ua_Unknown, false, 0, false), 0), EAssertionFailed);
}

TEST(Units, RecordBytes) {
    TTestWorld w({"....", "...."});
    w.Game.MapEditor = true; // no random satiety: 16200
    TVynUnit* u = w.Add(uk_Serf, 2, 3 - 2);
    u->Thought = tb_Idle;
    EXPECT_EQ(UnitBytes(*u), HexBytes("02"                   // kind
                                      "00"                   // no task
                                      "01 00"                // an action, a stay
                                      "78 01000000 00 00"    // walk animation, unit 1, not locked, no step
                                      "01 0A000000 06"       // still, 10 ticks, frame 6
                                      "07 483F0000 1E"       // thought, satiety 16200, hit points 30
                                      "01000000 00000000 00" // regain counter, in no house, owner 0
                                      "00000000"             // no home
                                      "00000040 0000803F"    // position 2.0, 1.0
                                      "01 00 00 00"          // visible, not dead, no kill, no exchange
                                      "00000000 01000000"    // references, ID 1
                                      "06000000 05"          // animation step, south
                                      "0200 0100 0200 0100 0200 0100"
                                      "00")); // the serf carries nothing
}

TEST(Units, RecordSaveLoadSaveAndDamage) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.Add(uk_Worker, 2, 1);
    u->GetUnitPointer();
    u->HitPointsDecrease(3);
    u->KillUnit(); // the death task with its stay
    ASSERT_NE(u->UnitTask, nullptr);
    const std::vector<uint8_t> bytes = UnitBytes(*u);
    // After the kind byte: the task flag, its kind twice, then the action flag and kind.
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], utk_Die);
    EXPECT_EQ(bytes[3], utk_Die);

    TVynMemoryStream s;
    s.Write(bytes.data(), bytes.size());
    s.SetPosition(0);
    TVynUnit loaded(s);
    EXPECT_EQ(s.BytesLeft(), 0);
    loaded.ResolveReferences();
    EXPECT_EQ(UnitBytes(loaded), bytes);
    EXPECT_EQ(loaded.ReferenceCount, u->ReferenceCount); // restored, not taken anew

    for (size_t n = 0; n < bytes.size(); n++) {
        TVynMemoryStream cut;
        cut.Write(bytes.data(), n);
        cut.SetPosition(0);
        EXPECT_THROW(TVynUnit x(cut), EStreamError) << n;
    }
    // Damaged fields, each at its offset: a clear error.
    struct TCase {
        size_t At;
        uint8_t Value;
    };
    const size_t task = 3 + 7, action = task + 2 + 7 + 6; // record offsets after the task and the action
    for (TCase c : {TCase{3, 17},                         // task kind beyond the last
                    TCase{3, 0},                          // no task kind
                    TCase{task + 1, 9},                   // action kind beyond the last
                    TCase{task + 2, 40},                  // action animation below 120
                    TCase{action, 8},                     // thought
                    TCase{action + 4, 0x80},              // satiety negative
                    TCase{action + 5, 200},               // hit points above the kind's 30
                    TCase{action + 14, 9},                // owner
                    TCase{action + 34, 0xFF}}) {          // reference count negative
        std::vector<uint8_t> bad = bytes;
        bad.at(c.At) = c.Value;
        TVynMemoryStream d;
        d.Write(bad.data(), bad.size());
        d.SetPosition(0);
        EXPECT_THROW(TVynUnit x(d), EStreamError) << c.At;
    }
}

TEST(Units, TickFailuresNameTheUnitAndTile) {
    TTestWorld w({"..~.", "...."});
    // The base unit's tick, whatever class the kind has.
    TVynUnit* u = w.Add(uk_Militia, 2, 1);
    u->SetAction(nullptr, 0);
    try {
        u->TVynUnit::UpdateState();
        FAIL() << "no error";
    } catch (const ELocError& e) {
        EXPECT_EQ(e.Message(), UnitKindName(uk_Militia) + " has no action at start of TVynUnit.UpdateState");
        EXPECT_EQ(e.Loc, P(2, 1));
    }
    // A walker whose next tile cannot be walked.
    u->SetAction(new TTestAction(u, [](TTestAction&) { return ao_Running; }), 0);
    u->NextPosition = P(3, 1);
    try {
        u->TVynUnit::UpdateState();
        FAIL() << "no error";
    } catch (const ELocError& e) {
        EXPECT_EQ(e.Message(), UnitKindName(uk_Militia) + " on unwalkable tile at (3;1) pass CanWalk");
        EXPECT_EQ(e.Loc, P(3, 1));
    }
    u->NextPosition = P(2, 1);
    EXPECT_TRUE(u->TVynUnit::UpdateState());
}

TEST(Units, HomeAndHouseComeBackByID) {
    TTestWorld w({"........", "........", "........", "........", "........"});
    TVynHouse* home = w.Houses().AddHouse(hk_Sawmill, 5, 4, 0, false);
    TVynUnit* u = w.Add(uk_Carpenter, 1, 5);
    u->Home = home->GetHousePointer();
    u->SetInHouse(home);
    EXPECT_EQ(home->ReferenceCount, 2);
    EXPECT_TRUE(u->HomeReachable());
    const std::vector<uint8_t> bytes = UnitBytes(*u);
    TVynMemoryStream s = worldfix::StreamOf(bytes, bytes.size());
    TVynUnit loaded(s);
    loaded.ResolveReferences();
    EXPECT_EQ(loaded.Home, home);
    EXPECT_EQ(loaded.InHouse, home);
    EXPECT_EQ(home->ReferenceCount, 2); // resolving takes no references
    EXPECT_EQ(UnitBytes(loaded), bytes);
    loaded.Home = loaded.InHouse = nullptr; // the copy gives nothing back
}

TEST(Units, KilledInsideItsHomeTheHouseGoesEmpty) {
    TTestWorld w({"........", "........", "........", "........", "........"});
    TVynHouse* home = w.Houses().AddHouse(hk_Sawmill, 5, 4, 0, false);
    home->SetActionState(hst_Work);
    home->Action->SetWorkPhase(ha_Work2);
    TVynUnit* u = w.Add(uk_Carpenter, 1, 5);
    u->Home = home->GetHousePointer();
    u->Visible = false;
    u->KillUnit();
    ASSERT_EQ(u->UnitTask->TaskName, utk_Die);
    EXPECT_EQ(u->UnitTask->Phase, 0); // inside: no dying animation yet
    u->UpdateState();
    EXPECT_EQ(home->GetActionState(), hst_Empty);
    EXPECT_EQ(home->Action->SubAction & 0x3F, 0u);
    EXPECT_EQ(u->UnitTask->Phase, 1);
}
