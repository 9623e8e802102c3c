// The index of occupied tiles that the searches for units within a radius read instead of every
// tile: it must agree with the tiles whatever the units do, and across the 64-tile words of a row.
#include <gtest/gtest.h>

#include "BattleScenario.h"
#include "WorldFixture.h"

using worldfix::P;

TEST(TerrainUnitIndex, AgreesWithTheTilesThroughAWarAndItsLoad) {
    worldfix::TPlayersWorld w(worldfix::OpenRows(64, 64), 2);
    battle::Build(*w.Players, w.Terrain, battle::TCampSize{});
    SetRandomSeed(20260);
    ASSERT_TRUE(w.Terrain.UnitIndexMatchesTiles());
    std::vector<uint8_t> half;
    for (uint32_t t = 1; t <= 2000; t++) {
        battle::Tick(*w.Players, w.Projectiles, t);
        if (t % 20 == 0) {
            ASSERT_TRUE(w.Terrain.UnitIndexMatchesTiles()) << "tick " << t;
        }
        if (t == 1000) half = battle::State(*w.Players, w.Terrain, w.Projectiles);
    }
    battle::Restore(*w.Players, w.Terrain, w.Projectiles, half);
    EXPECT_TRUE(w.Terrain.UnitIndexMatchesTiles());
}

// Enemies on both sides of the first word boundary (tiles 64 and 65) and at the right end of the
// second word (128, 129): searches whose rows start, end or cross there find the nearest one.
TEST(TerrainUnitIndex, SearchesAcrossTheWordsOfARow) {
    worldfix::TTestWorld w(worldfix::OpenRows(140, 12));
    w.Players.Enemy[0 * 256 + 1] = at_Enemy;
    for (int32_t x : {63, 64, 65, 128, 129}) w.Add(uk_Militia, x, 6, 1);
    ASSERT_TRUE(w.Terrain.UnitIndexMatchesTiles());
    struct TCase {
        uint16_t X;
        float Radius;
        int32_t Found; // X of the unit found, 0 for none
    } cases[] = {
        {58, 5.5f, 63}, {70, 5.5f, 65}, {66, 1.0f, 65}, {62, 1.0f, 63}, {124, 4.5f, 128},
        {133, 4.5f, 129}, {96, 10.0f, 0}, {140, 11.5f, 129}, {1, 40.0f, 0},
    };
    for (const TCase& c : cases) {
        const TVynUnit* u = w.Terrain.UnitsHitTestWithinRad(P(c.X, 6), 0, c.Radius, 0, at_Enemy, dir_NA, true);
        EXPECT_EQ(u ? u->CurrPosition.X : 0, c.Found) << "from " << c.X << " within " << c.Radius;
    }
    // Walked, swapped and removed units leave the index as the tiles are.
    TVynUnit* a = w.Terrain.Land(6, 64).IsUnit;
    w.Terrain.UnitWalk(P(64, 6), P(64, 7), a);
    w.Terrain.UnitSwap(P(64, 7), P(65, 6), a);
    TVynUnit* b = w.Terrain.Land(6, 128).IsUnit;
    w.Terrain.UnitRem(P(128, 6));
    EXPECT_TRUE(w.Terrain.UnitIndexMatchesTiles());
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(124, 6), 0, 4.5f, 0, at_Enemy, dir_NA, true), nullptr);
    w.Terrain.UnitAdd(P(128, 6), b);
    EXPECT_TRUE(w.Terrain.UnitIndexMatchesTiles());
}
