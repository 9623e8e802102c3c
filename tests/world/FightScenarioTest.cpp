// Two armies meet headless: the same seed gives the same world, byte for byte.
#include <gtest/gtest.h>

#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "units/Vyn_Units_Warrior.h"

using worldfix::P;
using worldfix::TPlayersWorld;

namespace {

struct TBattle {
    std::vector<uint8_t> Bytes;
    int32_t Kills = 0;
    int32_t Shots = 0;
};

TBattle RunBattle() {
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
    swords->OrderWalkTo(P(14, 5), dir_E);
    bows->OrderWalkTo(P(9, 5), dir_E);
    axes->OrderWalkTo(P(15, 5), dir_W);
    TBattle b;
    for (uint32_t t = 1; t <= 2000; t++) {
        const int32_t before = w.Projectiles.CountInFlight();
        w.Players->UpdateState(t);
        if (w.Projectiles.CountInFlight() > before) b.Shots++;
        w.Projectiles.UpdateState();
    }
    b.Kills = w.Player(0).Stats.GetWarriorsKilled() + w.Player(1).Stats.GetWarriorsKilled();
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
    auto sections = [&] {
        TVynMemoryStream p, t, j;
        w.Players->Save(p, false);
        w.Terrain.Save(t);
        w.Projectiles.Save(j);
        return std::vector<std::vector<uint8_t>>{p.Bytes(), t.Bytes(), j.Bytes()};
    };
    tick(1, 140);
    int fighting = 0;
    for (int i = 0; i < 2; i++)
        for (int32_t k = 0; k < w.Player(i).Units.Count(); k++)
            if (auto* u = dynamic_cast<TVynUnitWarrior*>(w.Player(i).Units.GetUnit(k)); u && u->IsFighting())
                fighting++;
    EXPECT_GT(fighting, 1) << "saved in the middle of the fight";
    const auto midway = sections();
    const int32_t seed = GetRandomSeed();
    tick(141, 400);
    const auto end = sections();

    TVynMemoryStream p = worldfix::StreamOf(midway[0], midway[0].size());
    TVynMemoryStream t = worldfix::StreamOf(midway[1], midway[1].size());
    TVynMemoryStream j = worldfix::StreamOf(midway[2], midway[2].size());
    w.Players->Load(p);
    w.Terrain.Load(t);
    w.Projectiles.Load(j);
    w.Terrain.ResolveReferences([&](int32_t ID) { return w.Players->GetUnitByID(ID); });
    w.Players->ResolveReferences();
    EXPECT_EQ(sections(), midway);
    SetRandomSeed(seed);
    tick(141, 400);
    EXPECT_EQ(sections(), end);
}
