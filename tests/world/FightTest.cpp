/*
 * Puts a few warriors on small open maps and checks how fights and storm runs start, proceed, end
 * and survive saving. A test places its units, declares the owners enemies where that matters, and
 * starts an action directly or by an order. It then advances either one unit with UpdateState,
 * which leaves the opponent passive, or the whole world with Tick. Timing and damage depend on the
 * global random generator, so tests that check draws or delays set its seed first. Several checks
 * also follow the opponent's reference count and the terrain vertex that a diagonal fight holds.
 */
#include <gtest/gtest.h>

#include <set>

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "units/Vyn_UnitActionFight.h"
#include "units/Vyn_UnitActionStormAttack.h"
#include "units/Vyn_UnitTaskAttackHouse.h"
#include "units/Vyn_Units_Warrior.h"

using worldfix::CheckActionRecord;
using worldfix::DrawsSince;
using worldfix::OpenRows;
using worldfix::P;
using worldfix::TTestWorld;

namespace {

// Kind must be a warrior kind, since the cast gives null for anything else; serfs are therefore
// added through W.Add directly.
TVynUnitWarrior* Warrior(TTestWorld& W, TUnitKind Kind, int X, int Y, int8_t Owner, TVynDirection Dir) {
    auto* u = dynamic_cast<TVynUnitWarrior*>(W.Add(Kind, X, Y, Owner));
    EXPECT_NE(u, nullptr);
    u->SetDirection(Dir);
    return u;
}

// The reference is good only while this action lasts, so callers fetch it anew after an update and
// don't keep it.
TUnitActionFight& FightOf(TVynUnit* U) {
    auto* f = dynamic_cast<TUnitActionFight*>(U->UnitAction);
    EXPECT_NE(f, nullptr);
    return *f;
}

} // namespace

TEST(Fight, MeleeDamageByFacingAndHorseBonus) {
    struct TCase {
        TUnitKind Attacker;
        TVynDirection AttackerDir;
        TUnitKind Opponent;
        TVynDirection OpponentDir;
        // Attack plus any horse bonus, times a facing factor, divided by defence and cut to a
        // whole number. The rows give factor 1 head-on, 2 one step off, 3 from the side and 5 from
        // behind. Lanceman on cavalry: (30 + 50) / 3 = 26.67, so 26.
        int32_t Damage;
    };
    // Swordman attack 60, lanceman 30 (+50 against horses), pikeman 40 (+70); defence: militia 1,
    // swordman 5, cavalry 3, heavy cavalry 5, vagabond 1.
    const TCase cases[] = {
        {uk_Swordman, dir_N, uk_Militia, dir_S, 60},   // head-on
        {uk_Swordman, dir_S, uk_Militia, dir_S, 300},  // from behind
        {uk_Swordman, dir_E, uk_Militia, dir_S, 180},  // from the side
        {uk_Swordman, dir_NE, uk_Militia, dir_S, 120}, // one step off
        {uk_Lanceman, dir_N, uk_Cavalry, dir_S, 26},     {uk_Lanceman, dir_N, uk_Swordman, dir_S, 6},
        {uk_Lanceman, dir_N, uk_Militia, dir_S, 30},     {uk_Pikeman, dir_N, uk_Vagabond, dir_S, 110},
        {uk_Pikeman, dir_N, uk_HeavyCavalry, dir_S, 22}, {uk_Pikeman, dir_N, uk_Serf, dir_S, 40},
    };
    TTestWorld w(OpenRows(10, 10));
    for (const TCase& c : cases) {
        // The units stand on the same two tiles in every case, and only their directions vary. An
        // attacker facing north has this opponent at its back, yet counts as head-on: the
        // directions are compared, not the positions.
        TVynUnit* a = w.Add(c.Attacker, 2, 2);
        TVynUnit* o = w.Add(c.Opponent, 2, 3);
        a->SetDirection(c.AttackerDir);
        o->SetDirection(c.OpponentDir);
        EXPECT_EQ(TUnitActionFight::MeleeDamage(*a, *o), c.Damage) << UnitKindName(c.Attacker);
        // Both tiles must be free again for the next pair.
        w.Units().RemoveUnit(a);
        w.Units().RemoveUnit(o);
    }
}

TEST(Fight, MeleeDrawsPerFrameAndHitsTheOpponent) {
    TTestWorld w(OpenRows(10, 10));
    w.SetEnemies(0, 1);
    SetRandomSeed(4321);
    TVynUnitWarrior* a = Warrior(w, uk_Swordman, 4, 4, 0, dir_E);
    TVynUnitWarrior* b = Warrior(w, uk_Militia, 5, 4, 1, dir_W);
    a->SetActionFight(ua_Work, b);
    EXPECT_TRUE(FightOf(a).Locked);
    EXPECT_FALSE(a->CanInterruptAction());
    int holds = 0, strikes = 0, lastFrame = -1;
    // Only the attacker is updated, so the militia never strikes back and loses health through
    // these strikes alone.
    for (int tick = 0; tick < 60 && !b->IsDeadOrDying(); tick++) {
        // Frame, delay and seed are read before the update, because the update changes them and
        // the checks ask what this frame did.
        const int frame = a->AnimStep % 8;
        const int32_t delayBefore = FightOf(a).FightDelay;
        const int32_t seed = QorSeed;
        a->UpdateState();
        const int draws = DrawsSince(seed);
        const bool held = a->AnimStep % 8 == frame;
        if (frame == 5) {
            EXPECT_EQ(draws, 2) << "the hit, then the sound";
            // On these three frames a delay of -1 means none has been drawn yet, which costs one
            // draw; while a drawn delay runs down there are none.
            strikes++;
        } else if (frame == 0 || frame == 3 || frame == 6)
            EXPECT_EQ(draws, delayBefore == -1 ? 1 : 0) << "frame " << frame;
        else
            EXPECT_EQ(draws, 0) << "frame " << frame;
        if (held) {
            EXPECT_TRUE(frame == 0 || frame == 3 || frame == 6);
            // Fails if a frame already held on the tick before is held again although its delay
            // had come down to 0.
            EXPECT_EQ(lastFrame == frame && holds > 0 && delayBefore == 0, false)
                << "a frame holds at most once";
            holds++;
        }
        lastFrame = frame;
    }
    EXPECT_GT(holds, 0);
    EXPECT_GT(strikes, 3);
    // Head-on 60 against a draw of 0..100: most strikes hit.
    EXPECT_LT(b->HitPoints, b->HitPointsMax());
}

TEST(Fight, BowmansFirstShotLeavesNineToSixteenTicksAfterTheStart) {
    std::set<int> seen;
    // Each seed yields one waiting time. Sixty of them are enough here to reach both ends of the
    // range, which is what the last two checks need.
    for (int32_t seed = 1; seed <= 60; seed++) {
        TTestWorld w(OpenRows(20, 10));
        w.SetEnemies(0, 1);
        SetRandomSeed(seed * 7919);
        TVynUnitWarrior* bow = Warrior(w, uk_Bowman, 3, 5, 0, dir_E);
        TVynUnitWarrior* target = Warrior(w, uk_Militia, 10, 5, 1, dir_W);
        bow->SetActionFight(ua_Work, target);
        int tick = 0;
        // The projectiles are never updated, so an arrow stays in flight once shot and ends the
        // loop. Without a shot the cap gives 40, which fails the check for 16.
        while (w.Projectiles.CountInFlight() == 0 && tick < 40) {
            bow->UpdateState();
            tick++;
        }
        seen.insert(tick);
        // The wait is spent on frame 0; the step moves on to 1 in the same update that shoots.
        EXPECT_EQ(bow->AnimStep, 1) << "the shot is frame 0's";
    }
    // The set is sorted, so its first entry is the shortest wait and its last the longest.
    EXPECT_EQ(*seen.begin(), 9);
    EXPECT_EQ(*seen.rbegin(), 16);
}

TEST(Fight, AFightEndsWhenItsOpponentIsGoneAndTheCommanderReforms) {
    TTestWorld w(OpenRows(10, 10));
    w.SetEnemies(0, 1);
    TVynUnitWarrior* a = Warrior(w, uk_Swordman, 4, 4, 0, dir_E);
    TVynUnitWarrior* b = Warrior(w, uk_Militia, 5, 5, 1, dir_W);
    a->SetActionFight(ua_Work, b);
    // P(0, 0) stands for no vertex. Going from 4, 4 to 5, 5 crosses vertex 5, 5, which must be
    // free again once the fight is over.
    EXPECT_NE(FightOf(a).VertexOccupied, P(0, 0)) << "a diagonal melee holds the crossed vertex";
    // The running fight holds this one reference to its opponent.
    EXPECT_EQ(b->ReferenceCount, 1);
    b->KillUnit();
    w.Tick(1);
    EXPECT_FALSE(a->IsFighting());
    EXPECT_EQ(b->ReferenceCount, 1) << "only its death task's";
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(5, 5)));
    // The commander's order is now its own tile, so the group forms up where the fight ended.
    EXPECT_EQ(a->OrderLoc.Loc, P(4, 4));
}

TEST(Fight, DiagonalMeleeAcrossAVertexInUseEndsAtOnce) {
    TTestWorld w(OpenRows(10, 10));
    w.SetEnemies(0, 1);
    TVynUnitWarrior* a = Warrior(w, uk_Swordman, 4, 4, 0, dir_SE);
    TVynUnitWarrior* b = Warrior(w, uk_Militia, 5, 5, 1, dir_NW);
    // Another crossing of the same vertex, the other diagonal.
    w.Terrain.VertexAddStep(P(5, 4), P(4, 5));
    a->SetActionFight(ua_Work, b);
    // The vertex is asked for when the fight starts. As it is taken, none is held, and the first
    // update ends the fight.
    EXPECT_EQ(FightOf(a).VertexOccupied, P(0, 0));
    a->UpdateState();
    EXPECT_FALSE(a->IsFighting());
}

TEST(Fight, StormRowsStartLaterAndRunsAreCapped) {
    TTestWorld w(OpenRows(40, 12));
    SetRandomSeed(99);
    TVynUnitWarrior* first = Warrior(w, uk_Militia, 2, 3, 0, dir_E);
    TVynUnitWarrior* third = Warrior(w, uk_Militia, 2, 7, 0, dir_E);
    first->SetActionStorm(1);
    third->SetActionStorm(3);
    // Read while the storm is sure to be running; by the end of the loop the action is gone.
    const int32_t distance = static_cast<TUnitActionStormAttack*>(first->UnitAction)->StormDistance;
    EXPECT_GE(distance, 8);
    EXPECT_LE(distance, 13);
    int startFirst = -1, startThird = -1;
    for (int tick = 1; tick <= 300; tick++) {
        w.Tick(1);
        // A run starts on the first tick that moves the unit off column 2; -1 means it has not
        // started.
        if (startFirst < 0 && first->PositionF.X != 2) startFirst = tick;
        if (startThird < 0 && third->PositionF.X != 2) startThird = tick;
    }
    // Row 3 is two rows behind row 1 and starts ten ticks later.
    EXPECT_EQ(startThird - startFirst, 10);
    EXPECT_FALSE(first->IsStorming());
    // The longest run, 13, ends at column 15 of 40, so the map's edge cannot cut it short.
    EXPECT_EQ(first->CurrPosition, P(uint16_t(2 + distance), 3));
    EXPECT_EQ(first->OrderLoc.Loc, first->CurrPosition);

    // A run stops in front of a blocked tile and of an occupied one.
    TTestWorld b({"......o.........", "................", "................"});
    TVynUnitWarrior* blocked = Warrior(b, uk_Militia, 2, 1, 0, dir_E);
    TVynUnitWarrior* held = Warrior(b, uk_Militia, 2, 3, 0, dir_E);
    // This one has the same owner, so it only blocks the way and starts no fight.
    Warrior(b, uk_Militia, 5, 3, 0, dir_W);
    blocked->SetActionStorm(1);
    held->SetActionStorm(1);
    b.Tick(200);
    // The 'o' at string index 6 is column 7, so the run ends at 6; the other stops at 4, before
    // the warrior on 5. Even the shortest free run, 8 tiles, would have reached column 10.
    EXPECT_EQ(blocked->CurrPosition, P(6, 1));
    EXPECT_EQ(held->CurrPosition, P(4, 3));
    b.ExpectOneUnitPerTile();
}

TEST(Fight, StormedWarriorMeetsAnEnemyAndFights) {
    TTestWorld w(OpenRows(30, 5));
    w.SetEnemies(0, 1);
    TVynUnitWarrior* a = Warrior(w, uk_Militia, 2, 3, 0, dir_E);
    Warrior(w, uk_Militia, 8, 3, 1, dir_W);
    a->OrderStorm();
    // Stops at the first tick of fighting, so the position checked is where the two met: column 7,
    // next to the enemy on 8, though a free run would go to 10 at least.
    for (int i = 0; i < 200 && !a->IsFighting(); i++) w.Tick(1);
    EXPECT_TRUE(a->IsFighting());
    EXPECT_EQ(a->CurrPosition, P(7, 3));
}

TEST(Fight, RecordsSurviveSaveLoadSave) {
    TTestWorld w(OpenRows(20, 10));
    w.SetEnemies(0, 1);
    TVynUnitWarrior* a = Warrior(w, uk_Swordman, 4, 4, 0, dir_E);
    TVynUnitWarrior* b = Warrior(w, uk_Militia, 5, 5, 1, dir_W);
    a->SetActionFight(ua_Work, b);
    a->UpdateState();
    const std::vector<uint8_t> fight = CheckActionRecord(*a->UnitAction, a);
    // The fight's own fields follow the 7 bytes of the base: opponent, delay, vertex.
    for (const auto& [at, bytes] : std::vector<std::pair<size_t, std::vector<uint8_t>>>{
             {7, {0xFF, 0xFF, 0xFF, 0xFF}}, {11, {0xFE, 0xFF, 0xFF, 0xFF}}, {15, {0x10, 0x27}}}) {
        // Each copy spoils one field, so the error can only come from that one. The bytes are
        // little-endian: FE FF FF FF is -2, just below the -1 a delay may have, and 10 27 is
        // 10000, far off this 20 by 10 map.
        std::vector<uint8_t> bad = fight;
        std::copy(bytes.begin(), bytes.end(), bad.begin() + long(at));
        EXPECT_THROW(worldfix::LoadActionBytes(uak_Fight, bad, a), EStreamError) << at;
    }
    EXPECT_EQ(b->ReferenceCount, 1) << "resolving takes no reference";
    TVynUnitWarrior* s = Warrior(w, uk_Militia, 2, 8, 0, dir_E);
    s->SetActionStorm(2);
    for (int i = 0; i < 14; i++) s->UpdateState();
    // An assertion that stops the test, because the record below must be that of a storm still
    // under way.
    ASSERT_TRUE(s->IsStorming());
    const std::vector<uint8_t> storm = CheckActionRecord(*s->UnitAction, s);
    for (const auto& [at, bytes] : std::vector<std::pair<size_t, std::vector<uint8_t>>>{
             {7, {0xFF, 0xFF, 0xFF, 0xFF}}, {11, {0xFE, 0xFF, 0xFF, 0xFF}}, {19, {0x10, 0x27}}}) {
        std::vector<uint8_t> bad = storm;
        std::copy(bytes.begin(), bytes.end(), bad.begin() + long(at));
        EXPECT_THROW(worldfix::LoadActionBytes(uak_StormAttack, bad, s), EStreamError) << at;
    }
}

TEST(Fight, EnemySearchByRangeAndFacing) {
    struct TCase {
        const char* What;
        TUnitKind Kind;
        TVynDirection Facing;
        // Offset from the attacker at 15, 6: -6, 0 puts the enemy on 9, 6, behind a bowman facing
        // east.
        int DX, DY;
        TUnitKind EnemyKind;
        bool Found;
    };
    const TCase cases[] = {
        {"melee, diagonal neighbour", uk_Militia, dir_N, 1, 1, uk_Militia, true},
        {"melee, two tiles off", uk_Militia, dir_E, 2, 0, uk_Militia, false},
        {"ranged, ahead in range", uk_Bowman, dir_E, 6, 0, uk_Militia, true},
        {"ranged, behind in range", uk_Bowman, dir_E, -6, 0, uk_Militia, false},
        {"ranged, too close", uk_Bowman, dir_E, 3, 0, uk_Militia, false},
        {"ranged, too far", uk_Bowman, dir_E, 12, 0, uk_Militia, false},
        {"melee, a serf is an enemy too", uk_Militia, dir_N, 0, 1, uk_Serf, true},
    };
    for (const TCase& c : cases) {
        TTestWorld w(OpenRows(30, 12));
        w.SetEnemies(0, 1);
        TVynUnitWarrior* a = Warrior(w, c.Kind, 15, 6, 0, c.Facing);
        a->SetActionStay(0, ua_Walk, true);
        w.Add(c.EnemyKind, 15 + c.DX, 6 + c.DY, 1);
        EXPECT_EQ(a->FindEnemy() != nullptr, c.Found) << c.What;
        // Allies are never enemies.
        w.Players.Enemy.clear();
        // Nothing has moved since the search above, so only the cleared enmity can make this one
        // come back empty.
        EXPECT_EQ(a->FindEnemy(), nullptr) << c.What;
    }
    // A house attacker standing still leaves non-warriors alone.
    TTestWorld w(OpenRows(30, 30));
    w.SetEnemies(0, 1);
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 20, 20, 1, false);
    TVynUnitWarrior* a = Warrior(w, uk_Militia, 5, 5, 0, dir_S);
    a->SetUnitTask(new TTaskAttackHouse(a, h));
    // The serf stands where the table's last case finds one, directly south; the attack task makes
    // the difference.
    w.Add(uk_Serf, 5, 6, 1);
    EXPECT_EQ(a->FindEnemy(), nullptr);
    // A warrior in reach is still found, so the empty result before was a choice of target and not
    // a search switched off.
    w.Add(uk_Militia, 6, 6, 1);
    EXPECT_NE(a->FindEnemy(), nullptr);
}
