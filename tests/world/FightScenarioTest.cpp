// Two armies meet headless: the same seed gives the same world, byte for byte.
#include <gtest/gtest.h>

#include <random>

#include "Vyn_OrderHooks.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_Units_Warrior.h"

using worldfix::P;
using worldfix::TPlayersWorld;

namespace {

// Equal bytes alone could also come from two armies that never met, so the kills and shots are
// kept beside them to show that the battle took place.
struct TBattle {
    std::vector<uint8_t> Bytes;
    int32_t Kills = 0;
    int32_t Shots = 0;
};

// Builds the whole battle from nothing on each call, so two calls share no world, only the global
// random generator, which is set again first.
TBattle RunBattle() {
    // Seeding comes before the world is built, so a draw taken while the groups are set up already
    // belongs to the fixed sequence.
    SetRandomSeed(424242);
    TPlayersWorld w({"..............................", "..............................",
                     "..............................", "..............................",
                     "..............................", "..............................",
                     "..............................", "..............................",
                     "..............................", ".............................."},
                    2);
    auto* swords =
        static_cast<TVynUnitWarrior*>(w.Player(0).AddUnitGroup(uk_Swordman, P(6, 5), dir_E, 3, 6, false));
    auto* bows =
        static_cast<TVynUnitWarrior*>(w.Player(0).AddUnitGroup(uk_Bowman, P(3, 5), dir_E, 3, 3, false));
    auto* axes =
        static_cast<TVynUnitWarrior*>(w.Player(1).AddUnitGroup(uk_Militia, P(24, 5), dir_W, 3, 6, false));
    // The two front groups are sent to neighbouring columns of row 5, 14 and 15, so they must run
    // into each other; the bowmen halt at column 9, five columns behind the swordmen.
    swords->OrderWalkTo(P(14, 5), dir_E);
    bows->OrderWalkTo(P(9, 5), dir_E);
    axes->OrderWalkTo(P(15, 5), dir_W);
    TBattle b;
    for (uint32_t t = 1; t <= 2000; t++) {
        // The count is taken around the players' update alone, before the projectiles move on, so
        // a rise means that a unit has just shot. Two arrows leaving on one tick count as one
        // shot.
        const int32_t before = w.Projectiles.CountInFlight();
        w.Players->UpdateState(t);
        if (w.Projectiles.CountInFlight() > before) b.Shots++;
        w.Projectiles.UpdateState();
    }
    b.Kills = w.Player(0).Stats.GetWarriorsKilled() + w.Player(1).Stats.GetWarriorsKilled();
    // Players and projectiles are written one after the other into one stream, so a single
    // comparison covers both. The terrain is not part of these bytes.
    TVynMemoryStream s;
    w.Players->Save(s, false);
    w.Projectiles.Save(s);
    b.Bytes = s.Bytes();
    return b;
}

} // namespace

TEST(FightScenario, TwoArmiesMeetTheSameWayTwice) {
    const TBattle a = RunBattle();
    const TBattle b = RunBattle();
    EXPECT_GT(a.Kills, 0);
    EXPECT_GT(a.Shots, 0);
    EXPECT_EQ(a.Kills, b.Kills);
    EXPECT_EQ(a.Bytes, b.Bytes);
}

// Plays ticks 1 to 140, saves, plays on to 400, then loads the save over the same world and plays
// 141 to 400 again. Both endings must match in all three sections.
TEST(FightScenario, ABattleSavedMidwayGoesOnAsBefore) {
    SetRandomSeed(97531);
    TPlayersWorld w({"........................", "........................", "........................",
                     "........................", "........................", "........................",
                     "........................", "........................"},
                    2);
    auto* swords =
        static_cast<TVynUnitWarrior*>(w.Player(0).AddUnitGroup(uk_Swordman, P(5, 4), dir_E, 2, 4, false));
    auto* bows =
        static_cast<TVynUnitWarrior*>(w.Player(0).AddUnitGroup(uk_Crossbowman, P(3, 4), dir_E, 2, 2, false));
    auto* militia =
        static_cast<TVynUnitWarrior*>(w.Player(1).AddUnitGroup(uk_Militia, P(20, 4), dir_W, 2, 4, false));
    swords->OrderWalkTo(P(11, 4), dir_E);
    bows->OrderWalkTo(P(6, 4), dir_E);
    militia->OrderWalkTo(P(12, 4), dir_W);
    auto tick = [&](uint32_t From, uint32_t To) {
        for (uint32_t t = From; t <= To; t++) {
            w.Players->UpdateState(t);
            w.Projectiles.UpdateState();
        }
    };
    // One stream for each part, because each part is loaded by its own Load. The order players,
    // terrain, projectiles is what the indexes into midway rely on below.
    auto sections = [&] {
        TVynMemoryStream p, t, j;
        w.Players->Save(p, false);
        w.Terrain.Save(t);
        w.Projectiles.Save(j);
        return std::vector<std::vector<uint8_t>>{p.Bytes(), t.Bytes(), j.Bytes()};
    };
    tick(1, 140);
    // More than one unit must be fighting at tick 140, or the save would hold no running fight and
    // the test would prove little.
    int fighting = 0;
    for (int i = 0; i < 2; i++)
        for (int32_t k = 0; k < w.Player(i).Units.Count(); k++)
            if (auto* u = dynamic_cast<TVynUnitWarrior*>(w.Player(i).Units.GetUnit(k)); u && u->IsFighting())
                fighting++;
    EXPECT_GT(fighting, 1) << "saved in the middle of the fight";
    const auto midway = sections();
    // The seed is carried by hand beside the sections: the run to tick 400 moves the generator on,
    // and the second run must draw the same numbers from tick 141.
    const int32_t seed = GetRandomSeed();
    tick(141, 400);
    const auto end = sections();

    TVynMemoryStream p = worldfix::StreamOf(midway[0], midway[0].size());
    TVynMemoryStream t = worldfix::StreamOf(midway[1], midway[1].size());
    TVynMemoryStream j = worldfix::StreamOf(midway[2], midway[2].size());
    w.Players->Load(p);
    w.Terrain.Load(t);
    w.Projectiles.Load(j);
    // The terrain's unit IDs are looked up among the players' units, so this has to wait until the
    // players are loaded; earlier it would search the units left from tick 400.
    w.Terrain.ResolveReferences([&](int32_t ID) { return w.Players->GetUnitByID(ID); });
    w.Players->ResolveReferences();
    // Saving again before any tick tells a fault in loading apart from one that only shows as the
    // run goes on.
    EXPECT_EQ(sections(), midway);
    SetRandomSeed(seed);
    tick(141, 400);
    EXPECT_EQ(sections(), end);
}

// The body states no expectations: a run passes by getting through its ticks without an exception,
// a failed assertion or a crash.
TEST(FightScenario, RandomArmyOrdersNeverFailOrAssert) {
    // Every order any time, to groups of every type, round obstacles, houses and a tower.
    const TUnitKind kinds[] = {uk_Militia, uk_Swordman, uk_Bowman,  uk_Crossbowman,
                               uk_Rogue,   uk_Pikeman,  uk_Cavalry, uk_Axeman};
    for (int seed = 1; seed <= 6; seed++) {
        SetRandomSeed(seed * 1000 + 7);
        // The test picks its orders with a generator of its own, so choosing them takes no draws
        // from the game's sequence.
        std::mt19937 rng{uint32_t(seed)};
        std::vector<std::string> rows(30, std::string(40, '.'));
        // Tiles count from one and the strings from zero, so rows[10][20] is tile 21, 11.
        rows[10][20] = 'o';
        rows[11][21] = 'b';
        rows[15][5] = rows[16][5] = '#';
        TPlayersWorld w(rows, 2);
        std::vector<TVynHouse*> houses = {w.Player(0).AddHouse(hk_Sawmill, 6, 6, false),
                                          w.Player(1).AddHouse(hk_Sawmill, 34, 24, false),
                                          w.Player(1).AddHouse(hk_Tower, 30, 8, false)};
        // The houses list outlives any house that falls during the run, and IsDestroyed is still
        // read through it.
        for (TVynHouse* h : houses) h->GetHousePointer(); // the test's own hold
        for (int g = 0; g < 8; g++) {
            const int owner = g % 2;
            // Player 0 starts in columns 4 to 9 and player 1 in columns 30 to 35, both in rows 4
            // to 25.
            const TVynPoint at =
                P(uint16_t(owner ? 30 + rng() % 6 : 4 + rng() % 6), uint16_t(4 + rng() % 22));
            w.Player(owner).AddUnitGroup(kinds[rng() % 8], at, owner ? dir_W : dir_E, int32_t(1 + rng() % 4),
                                         int32_t(1 + rng() % 8), false);
        }
        TVynOrderHooks& o = OrderHooks();
        for (uint32_t t = 1; t <= 1500; t++) {
            w.Players->UpdateState(t);
            w.Projectiles.UpdateState();
            if (t % 3 != 0) continue;
            // Gathered afresh each time, since units die between orders and a kept pointer could
            // go stale. Ordinary members are in it as well as commanders.
            std::vector<TVynUnitWarrior*> all;
            for (int i = 0; i < 2; i++)
                for (int32_t k = 0; k < w.Player(i).Units.Count(); k++)
                    if (auto* u = dynamic_cast<TVynUnitWarrior*>(w.Player(i).Units.GetUnit(k));
                        u && !u->IsDeadOrDying())
                        all.push_back(u);
            // Without this the picks below would take a remainder by zero.
            if (all.empty()) break;
            TVynUnitWarrior* u = all[rng() % all.size()];
            TVynUnitWarrior* v = all[rng() % all.size()];
            TVynHouse* h = houses[rng() % houses.size()];
            switch (rng() % 10) {
            case 0:
                o.OrderFood(u);
                break;
            case 1:
                o.OrderSplit(u);
                break;
            case 2:
                if (u->Owner == v->Owner) o.OrderLinkTo(u, v);
                break;
            case 3:
                // Nothing is checked here on purpose of the test: v may be a friend, or even u
                // itself.
                o.OrderAttackUnit(o.GetCommander(u), v);
                break;
            case 4:
                if (!h->IsDestroyed) o.OrderAttackHouse(o.GetCommander(u), h);
                break;
            case 5:
                // The remainder is made an int before 2 is taken off, as the generator's numbers
                // are unsigned and 0 - 2 would wrap; the result runs from -2 to 2.
                o.OrderHalt(u, uint8_t(rng() % 3), int8_t(int(rng() % 5) - 2));
                break;
            case 6:
                // The target may be a tile nobody can enter, such as the 'o' at 21, 11.
                o.OrderWalkTo(o.GetCommander(u), P(uint16_t(1 + rng() % 39), uint16_t(1 + rng() % 29)),
                              TVynDirection(rng() % 9));
                break;
            case 7:
                o.OrderStorm(u);
                break;
            case 8:
                // This order goes straight to the unit and not through the hooks, so the test
                // itself sees to two different commanders of one owner and group type.
                if (u->IsCommander() && u->GetMemberCount() > 1 && v->IsCommander() && v != u &&
                    v->Owner == u->Owner && v->GroupType() == u->GroupType())
                    u->OrderSplitLinkTo(v, 1);
                break;
            default:
                // One pick in forty takes this path, 1/10 times 1/4, so a unit can be struck down
                // in the middle of whatever it was ordered to do.
                if (rng() % 4 == 0) u->HitPointsDecrease(1000);
            }
        }
    }
}
