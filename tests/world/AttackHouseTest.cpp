/*
 * Runs attacks on houses and a tower's rock throw in a small test world, tick by tick, and checks
 * damage, tasks, action states and reference counts. The attacks start from OrderAttackHouse,
 * after HousesInReach has set the hook that the walk to the house asks. The throw test builds its
 * task by hand instead. Orders and tasks count a reference on what they point at, so a test that
 * lets a house fall takes a hold of its own, and the count left at the end shows whether the
 * others let go.
 */
#include <gtest/gtest.h>

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitTaskAttackHouse.h"
#include "units/Vyn_UnitTaskThrowRock.h"
#include "units/Vyn_Units_Warrior.h"

using worldfix::CheckTaskRecord;
using worldfix::OpenRows;
using worldfix::P;
using worldfix::TTestWorld;

namespace {

// EXPECT does not leave the function, so a unit of the wrong class is reported as a failure and
// null is still returned to the caller.
TVynUnitWarrior* Warrior(TTestWorld& W, TUnitKind Kind, int X, int Y, int8_t Owner = 0) {
    auto* u = dynamic_cast<TVynUnitWarrior*>(W.Add(Kind, X, Y, Owner));
    EXPECT_NE(u, nullptr);
    return u;
}

// Walks to houses ask the players whether a tile is within reach of the house.
void HousesInReach(TTestWorld& W) {
    W.Players.InReach = [](const TVynHouse* H, TVynPoint P, float D) { return H->InReach(P, D); };
}

// The world goes first in each round, so a shot loosed during a tick gets its first projectile
// update in that same round.
void TickAll(TTestWorld& W, int Count) {
    for (int i = 0; i < Count; i++) {
        W.Tick(1);
        W.Projectiles.UpdateState();
    }
}

} // namespace

TEST(AttackHouse, MeleeStrikesEveryTwelveTicksUntilTheHouseFalls) {
    TTestWorld w(OpenRows(20, 20));
    w.SetEnemies(0, 1);
    HousesInReach(w);
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 10, 10, 1, false);
    TVynUnitWarrior* u = Warrior(w, uk_Swordman, 12, 14);
    h->GetHousePointer(); // the test's own hold, so the fallen house is not freed under it
    u->OrderAttackHouse(h);
    std::vector<int> strikes;
    uint16_t damage = 0;
    for (int tick = 1; tick <= 120; tick++) {
        w.Tick(1);
        // Only ticks that change the damage are noted, and each change must be exactly 2 points.
        // The gaps between the noted ticks are the strike interval.
        if (h->Damage != damage) {
            EXPECT_EQ(h->Damage, damage + 2);
            damage = h->Damage;
            strikes.push_back(tick);
        }
    }
    // Part of the 120 ticks goes into the walk, so only four strikes are demanded. With fewer than
    // two the loop below would compare nothing and pass.
    ASSERT_GE(strikes.size(), 4u);
    for (size_t i = 1; i < strikes.size(); i++) EXPECT_EQ(strikes[i] - strikes[i - 1], 12);
    ASSERT_TRUE(u->HasHouseAttackTask());
    EXPECT_TRUE(static_cast<TTaskAttackHouse*>(u->UnitTask)->DestroyingHouse);
    EXPECT_LE(h->GetDistance(u->CurrPosition), 1);
    EXPECT_EQ(u->OrderLoc.Loc, u->CurrPosition);

    // Two points are left, which is one strike. The next strike comes at most 12 ticks on, and the
    // thirteenth tick lets the task notice the fall and end.
    h->Damage = uint16_t(h->GetMaxHealth() - 2);
    w.Tick(13);
    EXPECT_TRUE(h->IsDestroyed);
    EXPECT_EQ(w.Players.Stats[0].GetHousesDestroyed(), 1);
    EXPECT_FALSE(u->HasHouseAttackTask());
    // Only the test's own hold is left, so both the order and the task have given theirs back.
    EXPECT_EQ(h->ReferenceCount, 1);
}

TEST(AttackHouse, ABowmanTooCloseGivesUpAndOneInRangeShoots) {
    TTestWorld w(OpenRows(20, 24));
    w.SetEnemies(0, 1);
    HousesInReach(w);
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 10, 10, 1, false);
    TVynUnitWarrior* close = Warrior(w, uk_Bowman, 10, 13);
    close->OrderAttackHouse(h);
    w.Tick(3);
    EXPECT_FALSE(close->HasHouseAttackTask());
    EXPECT_EQ(w.Projectiles.CountInFlight(), 0);

    TVynUnitWarrior* far = Warrior(w, uk_Bowman, 10, 18);
    // The house lies at the smaller Y, so facing north the bowman already looks at it.
    far->SetDirection(dir_N);
    far->OrderAttackHouse(h);
    int shots = 0;
    for (int tick = 0; tick < 200; tick++) {
        const int before = w.Projectiles.CountInFlight();
        TickAll(w, 1);
        // A shot that leaves in the same round as another lands does not raise the count, so this
        // can count too few but never too many. The check below therefore asks for a minimum.
        if (w.Projectiles.CountInFlight() > before) shots++;
    }
    EXPECT_GE(shots, 5);
    EXPECT_TRUE(far->HasHouseAttackTask());
    EXPECT_GT(h->Damage, 0);
}

TEST(AttackHouse, AHouseDestroyedBySomeoneElseEndsTheAttackAndTheGroupReforms) {
    TTestWorld w(OpenRows(24, 24));
    w.SetEnemies(0, 1);
    HousesInReach(w);
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 10, 10, 1, false);
    auto* c = static_cast<TVynUnitWarrior*>(w.Units().AddGroup(0, uk_Militia, 10, 16, dir_N, 3, 3, false));
    h->GetHousePointer(); // the test's own hold
    c->OrderAttackHouse(h);
    w.Tick(40);
    ASSERT_TRUE(c->HasHouseAttackTask());
    h->DemolishHouse(false, false);
    w.Tick(8);
    EXPECT_FALSE(c->HasHouseAttackTask());
    for (TVynUnitWarrior* m : c->Members) EXPECT_FALSE(m->HasHouseAttackTask());
    // The commander's order now points at the tile it stands on, so the group gathers there and
    // does not walk on to the fallen house.
    EXPECT_EQ(c->OrderLoc.Loc, c->CurrPosition);
    EXPECT_EQ(h->ReferenceCount, 1);
}

TEST(AttackHouse, ATowerRockIsThrownOnceAndWaitedFor) {
    TTestWorld w(OpenRows(20, 20));
    w.SetEnemies(0, 1);
    TVynHouse* tower = w.Houses(0).AddHouse(hk_Tower, 10, 10, 0, false);
    ASSERT_EQ(tower->InputWare(1), wk_Stone);
    // Two stones, so that one throw leaves one and a second throw would show.
    tower->AddWareToInput(wk_Stone, 2, true);
    TVynUnit* recruit = w.Add(uk_Recruit, 10, 12);
    recruit->Home = tower->GetHousePointer();
    TVynUnit* enemy = w.Add(uk_Militia, 13, 14, 1);
    // The unit's own tick, so that only the task decides what the recruit does.
    auto* task = new TTaskThrowRock(recruit, enemy);
    recruit->SetUnitTask(task);
    EXPECT_EQ(enemy->ReferenceCount, 1);

    int tick = 0, thrownAt = -1, idleAt = -1;
    uint16_t flight = 0;
    while (recruit->UnitTask && tick < 200) {
        // The qualified name switches off virtual dispatch, so an override in the recruit's own
        // class does not run.
        recruit->TVynUnit::UpdateState();
        w.Projectiles.UpdateState();
        tick++;
        if (thrownAt < 0 && tower->GetInputCount(wk_Stone) == 1) {
            thrownAt = tick;
            // Read while the recruit still has the task. Once the loop ends UnitTask is null and
            // this pointer must not be used.
            flight = task->FlightTime;
            EXPECT_EQ(w.Projectiles.CountInFlight(), 1);
            EXPECT_EQ(enemy->ReferenceCount, 0) << "the target goes with the throw";
            EXPECT_EQ(tower->GetActionState(), hst_Work);
        }
        if (thrownAt > 0 && idleAt < 0 && tower->GetActionState() == hst_Idle) idleAt = tick;
    }
    // The task's first tick, a stay of 2, then the throw.
    EXPECT_EQ(thrownAt, 3);
    EXPECT_GT(flight, 0);
    // Held 1 tick after the throw, then the flight; then a rest of 20.
    EXPECT_EQ(idleAt - thrownAt, 1 + flight);
    // With a flight of F ticks the throw is at 3, the tower idles at 4 + F and the task ends at 24
    // + F.
    EXPECT_EQ(tick - idleAt, 20);
    EXPECT_EQ(w.Players.Stats[0].WareStats(wk_Stone).Consumed, 1u);
    EXPECT_EQ(w.Projectiles.CountInFlight(), 0);

    // A target dead before the throw: no stone goes.
    recruit->SetAction(nullptr, 0);
    recruit->SetActionStay(0, ua_Walk, true);
    TVynUnit* other = w.Add(uk_Militia, 12, 14, 1);
    recruit->SetUnitTask(new TTaskThrowRock(recruit, other));
    recruit->TVynUnit::UpdateState();
    // One update has run and the throw would come in the third, so the target dies during the stay
    // before it.
    other->KillUnit();
    for (int i = 0; i < 5 && recruit->UnitTask; i++) recruit->TVynUnit::UpdateState();
    EXPECT_EQ(recruit->UnitTask, nullptr);
    EXPECT_EQ(tower->GetInputCount(wk_Stone), 1);
    EXPECT_EQ(tower->GetActionState(), hst_Idle);
    EXPECT_EQ(other->ReferenceCount, 1) << "only its death task's";
}

TEST(AttackHouse, TaskRecordsSurviveSaveLoadSave) {
    TTestWorld w(OpenRows(20, 20));
    HousesInReach(w);
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 10, 10, 1, false);
    TVynUnitWarrior* u = Warrior(w, uk_Swordman, 12, 14);
    u->OrderAttackHouse(h);
    w.Tick(60);
    ASSERT_TRUE(u->HasHouseAttackTask());
    const std::vector<uint8_t> bytes = CheckTaskRecord(*u->UnitTask, u);
    // The record closes with a byte that must be zero. Setting it to 1 below has to make the load
    // fail.
    EXPECT_EQ(bytes.back(), 0);
    std::vector<uint8_t> bad = bytes;
    bad.back() = 1;
    EXPECT_THROW(worldfix::LoadTaskBytes(utk_AttackHouse, bad, u), EStreamError) << "the zero byte";
    EXPECT_EQ(bytes[bytes.size() - 2], 1) << "the owner was told";
    EXPECT_EQ(h->ReferenceCount, 2) << "the order and the task; resolving takes none";

    TVynUnit* recruit = w.Add(uk_Recruit, 3, 3);
    TVynUnit* target = w.Add(uk_Militia, 5, 5, 1);
    recruit->SetUnitTask(new TTaskThrowRock(recruit, target));
    CheckTaskRecord(*recruit->UnitTask, recruit);
    // Still only the task's own reference, so checking the record took none and dropped none.
    EXPECT_EQ(target->ReferenceCount, 1);
}
