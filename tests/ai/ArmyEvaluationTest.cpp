/*
 * Checks the army evaluation kept for each player, the global WarriorStrength table and the saving
 * of the general. Worlds are built through TAIWorld, and making their players also fills the
 * strength table from the game's unit data. A test that wants other figures therefore swaps the
 * unit data after the world exists and builds the table again.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "AITestSupport.h"
#include "DataGen_Demo.h"
#include "DataGen_Tables.h"
#include "TestSupport.h"
#include "Vyn_AIGeneral.h"
#include "Vyn_ArmyEvaluation.h"

using aifix::TAIWorld;

namespace {
float Strength(TUnitKind A, TUnitKind B) {
    // Both kinds must lie in WARRIOR_MIN to WARRIOR_MAX, since the table's rows and columns start
    // at WARRIOR_MIN.
    return WarriorStrength[A - WARRIOR_MIN][B - WARRIOR_MIN];
}
} // namespace

TEST(ArmyEvaluation, EightPlayersRegisterSevenEnemiesEachAndEvaluationsAreByIndex) {
    TAIWorld w(8);
    w.World.Players->AfterMissionInit(false);
    for (int32_t i = 0; i < 8; i++) {
        TVynArmyEvaluation* e = w.AI(i).ArmyEvaluation();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Player, &w.Player(i));
        ASSERT_EQ(e->Enemies.size(), 7u);
        // Enemies stand in index order with the player itself left out, so only player 0 starts
        // with player 1.
        EXPECT_EQ(e->Enemies[0], &w.Player(i == 0 ? 1 : 0));
        for (int32_t k = 0; k < 8; k++) {
            EXPECT_EQ(e->GetEvaluationOf(k).PlayerIndex, k);
            EXPECT_EQ(e->GetEvaluationOf(k).Strength, 0.0f);
        }
        EXPECT_THROW(e->GetEvaluationOf(8), EAssertionFailed);
    }
    // An eighth enemy fits, a ninth does not; the animals' owner is no player.
    TVynArmyEvaluation& e = *w.AI(0).ArmyEvaluation();
    // The list does not refuse its own player, which serves here as the eighth entry.
    e.RegisterEnemy(&w.Player(0));
    EXPECT_THROW(e.RegisterEnemy(&w.Player(1)), EAssertionFailed);
    TVynPlayerAnimals animals;
    EXPECT_THROW(TVynArmyEvaluation{&animals}, EAssertionFailed);
}

TEST(WarriorStrengthTable, EvenAgainstItsOwnKindAndReciprocalBothWays) {
    // The table is global, so it is cleared first: values left by an earlier test could otherwise
    // pass for newly built ones.
    std::fill(&WarriorStrength[0][0], &WarriorStrength[0][0] + WARRIOR_KIND_COUNT * WARRIOR_KIND_COUNT, 0.0f);
    TAIWorld w; // making the game's players fills the table
    for (int a = WARRIOR_MIN; a <= WARRIOR_MAX; a++) {
        // Kinds without attack get 0 or FLT_MAX against armed ones, and those have no reciprocal.
        if (UnitDatOf(TUnitKind(a)).Stats.Attack == 0) continue;
        EXPECT_FLOAT_EQ(Strength(TUnitKind(a), TUnitKind(a)), 1.0f) << a;
        for (int b = WARRIOR_MIN; b <= WARRIOR_MAX; b++) {
            if (UnitDatOf(TUnitKind(b)).Stats.Attack == 0) continue;
            EXPECT_NEAR(Strength(TUnitKind(a), TUnitKind(b)) * Strength(TUnitKind(b), TUnitKind(a)), 1.0f, 1e-5)
                << a << " " << b;
        }
    }
}

TEST(WarriorStrengthTable, MountedBonusNoDefenceAndNoAttack) {
    TGenUnitDat dat = DemoUnitDat();
    const auto stats = [&](TUnitKind K, int16_t Hp, int16_t Att, int16_t Horse, int16_t Def) {
        TUnitDatStats& s = dat.OfKind(K).Stats;
        s.HitPoints = Hp;
        s.Attack = Att;
        s.AttackHorse = Horse;
        s.Defence = Def;
    };
    stats(uk_Pikeman, 2, 4, 6, 0);   // no defence: counts as 1
    stats(uk_Cavalry, 4, 3, 0, 2);   // mounted
    stats(uk_Militia, 1, 0, 0, 1);   // cannot strike
    stats(uk_Axeman, 3, 0, 0, 1);    // cannot strike either
    TTempDir dir;
    WriteFileBytes(dir.File("unit.dat"), UnitDatBytes(dat));
    const TVynUnitDatCollection units(dir.File("unit.dat"));
    TAIWorld w;
    // The world has already filled the table from its own data, so the swap must come before the
    // rebuild.
    w.World.Game.UnitData = &units;
    BuildWarriorStrengthTable();
    // (4 + 6) / 2 against 3 / 1, weighted 2 / 4.
    EXPECT_FLOAT_EQ(Strength(uk_Pikeman, uk_Cavalry), 5.0f * 0.5f / 3.0f);
    // The same fight from the other side: 3 / 1 against 10 / 2, weighted 4 / 2, gives 1.2, the
    // reciprocal of 0.8333.
    EXPECT_FLOAT_EQ(Strength(uk_Cavalry, uk_Pikeman), 3.0f * 2.0f / 5.0f);
    // A foe that cannot strike back would mean dividing by zero, so the result is FLT_MAX; two
    // such kinds count as even.
    EXPECT_EQ(Strength(uk_Pikeman, uk_Militia), FLT_MAX);
    EXPECT_EQ(Strength(uk_Militia, uk_Axeman), 1.0f);
    EXPECT_EQ(Strength(uk_Militia, uk_Pikeman), 0.0f);
}

TEST(AIGeneral, WritesNothing) {
    TVynPlayerAISetup setup;
    TVynGeneral g(3, setup);
    TVynMemoryStream s;
    g.Save(s);
    EXPECT_EQ(s.Size(), 0);
    g.Load(s);
}
