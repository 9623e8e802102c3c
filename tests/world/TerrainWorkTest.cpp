#include <gtest/gtest.h>

#include <map>

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "WorldFixture.h"

using worldfix::P;
using worldfix::TFishHooks;
using worldfix::TTestWorld;

namespace {

std::vector<std::string> Grass(int W, int H) {
    return std::vector<std::string>(size_t(H), std::string(size_t(W), '.'));
}

} // namespace

// A mine digs in a box round it; poorer ore counts only one or two tiles inside the box's edge.
TEST(TerrainWork, OreSearchRichnessRings) {
    TTestWorld w(Grass(16, 16));
    const TVynPoint mine = P(9, 13);
    struct TCase {
        TWareKind Ware;
        uint8_t Id;
        int DX, DY;
        bool Found;
    };
    const TCase cases[] = {
        // iron: west 7, east 5, north 11, south 2
        {wk_IronOre, 148, -6, 0, false}, // richness 1 needs two tiles inside the western edge
        {wk_IronOre, 148, -5, 0, true},
        {wk_IronOre, 149, -6, 0, true}, // richness 2 needs one
        {wk_IronOre, 149, -7, 0, false},
        {wk_IronOre, 150, -7, 0, true}, // richness 3 and 4 anywhere in the box
        {wk_IronOre, 151, -7, 0, true},
        {wk_IronOre, 151, -8, 0, false}, // outside the box
        {wk_IronOre, 148, 3, 0, true},
        {wk_IronOre, 148, 4, 0, false},
        {wk_IronOre, 148, 0, -9, true},
        {wk_IronOre, 148, 0, -10, false},
        {wk_IronOre, 148, 0, 1, false}, // two rows south: only the rich ore on the box's last row
        {wk_IronOre, 149, 0, 1, true},
        {wk_IronOre, 149, 0, 2, false},
        {wk_IronOre, 151, 0, 2, true},
        {wk_IronOre, 151, 0, 3, false},
        // gold: one column more to the east; the ids are the ware's own
        {wk_GoldOre, 144, 4, 0, true},
        {wk_GoldOre, 144, 5, 0, false},
        {wk_GoldOre, 148, 0, 0, false},
        // coal: west 4, east 5, north 5
        {wk_Coal, 152, -2, 0, true},
        {wk_Coal, 152, -3, 0, false},
        {wk_Coal, 155, -4, 0, true},
        {wk_Coal, 155, -5, 0, false},
        {wk_Coal, 152, 0, -3, true},
        {wk_Coal, 152, 0, -4, false},
        {wk_Coal, 155, 0, -5, true},
    };
    for (const TCase& c : cases) {
        const TVynPoint at = P(uint16_t(mine.X + c.DX), uint16_t(mine.Y + c.DY));
        w.Terrain.Land(at).Terrain = c.Id;
        TVynPoint found{};
        EXPECT_EQ(w.Terrain.FindOre(mine, c.Ware, found), c.Found)
            << int(c.Id) << " at " << c.DX << "," << c.DY;
        if (c.Found) {
            EXPECT_EQ(found, at);
        }
        w.Terrain.Land(at).Terrain = 0;
    }

    // The richest ore first, wherever it lies.
    w.Terrain.Land(mine).Terrain = 148;
    w.Terrain.Land(P(10, 12)).Terrain = 149;
    w.Terrain.Land(P(2, 4)).Terrain = 150;
    TVynPoint found{};
    ASSERT_TRUE(w.Terrain.FindOre(mine, wk_IronOre, found));
    EXPECT_EQ(found, P(2, 4));
    w.Terrain.Land(P(2, 4)).Terrain = 0;
    ASSERT_TRUE(w.Terrain.FindOre(mine, wk_IronOre, found));
    EXPECT_EQ(found, P(10, 12));

    try {
        w.Terrain.FindOre(mine, wk_Stone, found);
        FAIL() << "stone is no ore";
    } catch (const ELocError& e) {
        EXPECT_EQ(e.Message(), "Wrong resource as Ore");
    }
}

// The last stone of a tile: the tile and its neighbours without stone take edge tiles by the mask of
// their neighbours that still hold stone; a plain tile draws a random rotation.
TEST(TerrainWork, LastStoneReedgesWithItsDraws) {
    static constexpr uint8_t TERRAIN[15] = {0,   139, 139, 138, 139, 140, 138, 141,
                                            139, 138, 140, 141, 138, 141, 141};
    static constexpr uint8_t ROTATION[15] = {0, 0, 1, 0, 2, 0, 1, 3, 3, 3, 1, 2, 2, 1, 0};
    const TVynPoint p = P(4, 4);
    const TVynPoint sides[4] = {P(4, 3), P(5, 4), P(4, 5), P(3, 4)}; // N, E, S, W
    for (int mask = 0; mask < 16; mask++) {
        TTestWorld w(Grass(7, 7));
        w.Terrain.Land(p).Terrain = mask % 2 ? 128 : 133; // either family's last stone
        for (int k = 0; k < 4; k++)
            if (mask >> k & 1) w.Terrain.Land(sides[k]).Terrain = 130;
        SetRandomSeed(500 + mask);
        EXPECT_NO_THROW(w.Terrain.DecStoneDeposit(p)) << mask;
        const TTerrainTile& t = w.Terrain.Land(p);
        SetRandomSeed(500 + mask);
        const uint8_t first = uint8_t(SeededRandom(4));
        if (mask == 0) {
            EXPECT_EQ(t.Terrain, 0);
            EXPECT_EQ(t.Rotation, SeededRandom(4)) << "the re-edge draws again";
        } else if (mask == 15) {
            // No edge fits a tile walled in by stone: it keeps the plain ground and first rotation.
            EXPECT_EQ(t.Terrain, 0);
            EXPECT_EQ(t.Rotation, first);
        } else {
            EXPECT_EQ(t.Terrain, TERRAIN[mask]) << mask;
            EXPECT_EQ(t.Rotation, ROTATION[mask]) << mask;
        }
        for (int k = 0; k < 4; k++) {
            if (mask >> k & 1) {
                EXPECT_EQ(w.Terrain.Land(sides[k]).Terrain, 130) << "stone stays";
            }
        }
    }

    // Every draw in its order: the tile, then the re-edges of it, north, east, south and west.
    TTestWorld w(Grass(7, 7));
    w.Terrain.Land(p).Terrain = 128;
    w.Terrain.Land(P(4, 3)).Terrain = 130; // north: stone
    w.Terrain.Land(P(3, 4)).Terrain = 135; // west: stone
    w.Terrain.Land(P(5, 3)).Terrain = 131; // north of the east neighbour
    w.Terrain.Land(P(5, 4)).Terrain = 141; // an old edge tile, re-edged whatever it was
    SetRandomSeed(4242);
    w.Terrain.DecStoneDeposit(p);
    const int32_t after = GetRandomSeed();
    SetRandomSeed(4242);
    SeededRandom(4);                                // the tile's own rotation, then mask 9: no draw
    const uint8_t south = uint8_t(SeededRandom(4)); // east: mask 1, no draw; south: mask 0
    EXPECT_EQ(after, GetRandomSeed());
    EXPECT_EQ(w.Terrain.Land(p).Terrain, 138);
    EXPECT_EQ(w.Terrain.Land(p).Rotation, 3);
    EXPECT_EQ(w.Terrain.Land(P(5, 4)).Terrain, 139);
    EXPECT_EQ(w.Terrain.Land(P(5, 4)).Rotation, 0);
    EXPECT_EQ(w.Terrain.Land(P(4, 5)).Terrain, 0);
    EXPECT_EQ(w.Terrain.Land(P(4, 5)).Rotation, south);
    EXPECT_EQ(w.Terrain.Land(P(4, 3)).Terrain, 130);
    EXPECT_TRUE(w.Terrain.CheckPassability(p, CanWalk));
}

TEST(TerrainWork, StoneTakenDrawsTheFamilyAnew) {
    TTestWorld w(Grass(5, 5));
    const TVynPoint p = P(3, 3);
    std::set<uint8_t> seen;
    for (int seed = 1; seed <= 40; seed++) {
        w.Terrain.Land(p).Terrain = seed % 2 ? 137 : 132; // five stones
        SetRandomSeed(seed * 48271);
        w.Terrain.DecStoneDeposit(p);
        const int32_t after = GetRandomSeed();
        SetRandomSeed(seed * 48271);
        EXPECT_EQ(w.Terrain.Land(p).Terrain, 131 + 5 * SeededRandom(2));
        EXPECT_EQ(after, GetRandomSeed()) << "one draw";
        EXPECT_EQ(w.Terrain.StoneAmountAt(3, 3), 4);
        seen.insert(w.Terrain.Land(p).Terrain);
    }
    EXPECT_EQ(seen, (std::set<uint8_t>{131, 136}));
    // Not a stone tile: nothing changes and nothing is drawn.
    w.Terrain.Land(p).Terrain = 138;
    SetRandomSeed(9);
    w.Terrain.DecStoneDeposit(p);
    EXPECT_EQ(GetRandomSeed(), 9);
    EXPECT_EQ(w.Terrain.Land(p).Terrain, 138);
}

TEST(TerrainWork, OreDepletionDraws) {
    TTestWorld w(Grass(5, 5));
    const TVynPoint p = P(3, 3);
    struct TCase {
        uint8_t Before;
        TWareKind Ware;
        bool Reduced;
        uint8_t After;   // the id, or the first of the ids the last piece turns to
        int32_t Choices; // > 0: After + SeededRandom(Choices), drawn before the rotation
    };
    const TCase cases[] = {
        {147, wk_GoldOre, true, 146, 0}, {146, wk_GoldOre, true, 145, 0}, {145, wk_GoldOre, true, 144, 0},
        {144, wk_GoldOre, true, 157, 3}, {151, wk_IronOre, true, 150, 0}, {149, wk_IronOre, true, 148, 0},
        {148, wk_IronOre, true, 160, 4}, {155, wk_Coal, true, 154, 0},    {153, wk_Coal, true, 152, 0},
        {152, wk_Coal, true, 35, 2},     {150, wk_Coal, true, 149, 0}, // the id decides, not the ware
        {0, wk_IronOre, false, 0, 0}, // no deposit: only the rotation changes
    };
    for (const TCase& c : cases) {
        w.Terrain.Land(p).Terrain = c.Before;
        SetRandomSeed(1000 + c.Before);
        EXPECT_EQ(w.Terrain.DecOreDeposit(p, c.Ware), c.Reduced) << int(c.Before);
        const TTerrainTile t = w.Terrain.Land(p);
        const int32_t after = GetRandomSeed();
        SetRandomSeed(1000 + c.Before);
        const int32_t id = c.Choices ? c.After + SeededRandom(c.Choices) : c.After;
        const int32_t rotation = SeededRandom(4);
        EXPECT_EQ(t.Terrain, id) << int(c.Before);
        EXPECT_EQ(t.Rotation, rotation) << int(c.Before);
        EXPECT_EQ(after, GetRandomSeed()) << int(c.Before) << ": draws";
    }
    w.Terrain.Land(p).Terrain = 150;
    SetRandomSeed(3);
    EXPECT_THROW(w.Terrain.DecOreDeposit(p, wk_Stone), ELocError);
    EXPECT_EQ(w.Terrain.Land(p).Terrain, 150);
    EXPECT_EQ(GetRandomSeed(), 3);
}

// The woodcutter stands on one of the four tiles round the tree's vertex: the one whose centre lies
// nearest the vertex's height, avoiding the row below the tree when it lies lower.
TEST(TerrainWork, CuttingSpotChoice) {
    {
        TTestWorld w(Grass(7, 7));
        worldfix::UseWalkableTrees(w.Terrain);
        TVynPointDir spot{};
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(6, 6), P(4, 4), spot));
        EXPECT_EQ(spot, MakePointDir(P(3, 3), dir_SE)) << "level ground: the first candidate";
    }
    {
        TTestWorld w({".......", ".......", "..#....", ".......", ".......", ".......", "......."});
        TVynPointDir spot{};
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(6, 6), P(4, 4), spot));
        EXPECT_EQ(spot, MakePointDir(P(4, 3), dir_SW)) << "an unreachable tile is skipped";
        // The tile north-east of the vertex lies 5 higher (D = 5); the row of the tree 4 lower
        // (D = -4, which counts as -104).
        w.Terrain.Land(P(5, 3)).Height = 50;
        for (uint16_t x = 3; x <= 5; x++) w.Terrain.Land(P(x, 5)).Height = 22;
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(6, 6), P(4, 4), spot));
        EXPECT_EQ(spot, MakePointDir(P(4, 3), dir_SW));
        w.Terrain.Land(P(5, 3)).Height = 30;
        for (uint16_t x = 3; x <= 5; x++) w.Terrain.Land(P(x, 5)).Height = 38; // row below: D = +4
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(6, 6), P(4, 4), spot));
        EXPECT_EQ(spot, MakePointDir(P(4, 3), dir_SW)) << "D = 0 beats +4";
        w.Terrain.Land(P(5, 3)).Height = 46; // D = +4 too: the first of the ties
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(6, 6), P(4, 4), spot));
        EXPECT_EQ(spot, MakePointDir(P(4, 3), dir_SW));
        w.Terrain.Land(P(5, 3)).Height = 50; // D = +5 against +4 below
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(6, 6), P(4, 4), spot));
        EXPECT_EQ(spot, MakePointDir(P(3, 4), dir_NE));
    }
    {
        // On the map's first row and column only the tiles that exist are candidates.
        TTestWorld w(Grass(5, 5));
        TVynPointDir spot{};
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(4, 4), P(1, 1), spot));
        EXPECT_EQ(spot, MakePointDir(P(1, 1), dir_NW));
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(4, 4), P(1, 3), spot));
        EXPECT_EQ(spot, MakePointDir(P(1, 2), dir_SW));
        ASSERT_TRUE(w.Terrain.ChooseCuttingSpot(P(4, 4), P(3, 1), spot));
        EXPECT_EQ(spot, MakePointDir(P(2, 1), dir_NE));
    }
}

TEST(TerrainWork, TreesToFellAndSpotsToPlant) {
    TTestWorld w({"........", "........", "...T....", "........", ".....T..", "........", "........"});
    worldfix::UseWalkableTrees(w.Terrain);
    w.Terrain.Land(P(6, 5)).TreeAge = 39; // not grown enough
    w.Terrain.Land(P(2, 6)).Obj = 37;     // a stump (stage 6)
    w.Terrain.UpdatePassability(MakeRect(1, 1, 9, 8));
    TVynPointDirList trees;
    TVynPointList free, stumps;
    w.Terrain.FindTree(P(6, 7), 10, P(0, 0), ta_Cut, trees, free, stumps);
    ASSERT_EQ(trees.Count, 1);
    EXPECT_EQ(trees.GetItem(0), MakePointDir(P(3, 2), dir_SE));
    EXPECT_EQ(free.Count + stumps.Count, 0) << "cutting only";

    w.Terrain.FindTree(P(6, 7), 10, P(0, 0), ta_Plant, trees, free, stumps);
    EXPECT_EQ(trees.Count, 1) << "planting only";
    ASSERT_EQ(stumps.Count, 1);
    EXPECT_EQ(stumps.GetItem(0), P(2, 6));
    EXPECT_GT(free.Count, 0);
    EXPECT_FALSE(free.Contains(P(4, 3))) << "a tree's tile is no place to plant";
    EXPECT_FALSE(free.Contains(P(1, 4))) << "not on the first column";

    // A unit standing locked beside the tree keeps woodcutters away from it.
    TVynUnit* u = w.Add(uk_Serf, 3, 3);
    u->SetActionLockedStay(50, ua_Walk, true);
    TVynPointDirList none;
    w.Terrain.FindTree(P(6, 7), 10, P(0, 0), ta_Cut, none, free, stumps);
    EXPECT_EQ(none.Count, 0);
}

// Every water tile with fish beside a shore tile is one entry, so a shore beside more fishing water
// is drawn more often; the entry faces the water.
TEST(TerrainWork, FishingSpotWeighting) {
    TTestWorld w({"~~#~", "....", "####"});
    const uint16_t fishArea = w.Terrain.GetConnectID(wc_Fish, P(1, 1));
    ASSERT_NE(fishArea, w.Terrain.GetConnectID(wc_Fish, P(4, 1)));
    TFishHooks fish({fishArea});
    SetRandomSeed(77);
    std::map<uint16_t, int> picks;
    const int n = 2000;
    for (int i = 0; i < n; i++) {
        TVynPointDir spot{};
        ASSERT_TRUE(w.Terrain.FindFishWater(P(2, 2), 5, P(0, 0), spot));
        const TVynPoint water = StepInDirection(spot.Loc, spot.Dir).Loc;
        ASSERT_TRUE(w.Terrain.TileIsWater(water)) << PointToStr(spot.Loc);
        EXPECT_EQ(w.Terrain.GetConnectID(wc_Fish, water), fishArea);
        picks[spot.Loc.X]++;
    }
    // Entries: (1,2) twice, (2,2) twice, (3,2) once, (4,2) none (its water has no fish).
    EXPECT_NEAR(picks[1] / double(n), 0.4, 0.04);
    EXPECT_NEAR(picks[2] / double(n), 0.4, 0.04);
    EXPECT_NEAR(picks[3] / double(n), 0.2, 0.04);
    EXPECT_EQ(picks[4], 0);

    TVynPointDir spot{};
    fish.Areas.clear();
    EXPECT_FALSE(w.Terrain.FindFishWater(P(2, 2), 5, P(0, 0), spot)) << "no fish anywhere";

    // Catching asks for the area's richest fish and takes it; a test asks for any and takes none.
    fish.Areas = {fishArea};
    fish.Asked.clear();
    EXPECT_TRUE(w.Terrain.CatchFish(MakePointDir(P(1, 2), dir_N), true));
    EXPECT_EQ(fish.Catches, 0);
    EXPECT_TRUE(w.Terrain.CatchFish(MakePointDir(P(1, 2), dir_N), false));
    EXPECT_EQ(fish.Catches, 1);
    EXPECT_EQ(fish.Asked, (std::vector<std::pair<uint16_t, bool>>{{fishArea, false}, {fishArea, true}}));
    EXPECT_FALSE(w.Terrain.CatchFish(MakePointDir(P(4, 2), dir_N), false)) << "water without fish";
    EXPECT_FALSE(w.Terrain.CatchFish(MakePointDir(P(2, 2), dir_S), false)) << "no water ahead";
    EXPECT_EQ(fish.Catches, 1);
}

TEST(TerrainWork, CanFindFishingWater) {
    TTestWorld w({"~.......", "........", "........", "........", "....~...", "........", "........"});
    // (5,5) lies 2.83 away from (3,3); the water on the first row never counts.
    EXPECT_FALSE(w.Terrain.CanFindFishingWater(P(3, 3), 2));
    EXPECT_TRUE(w.Terrain.CanFindFishingWater(P(3, 3), 3));
    EXPECT_FALSE(w.Terrain.CanFindFishingWater(P(2, 2), 1));
    w.Terrain.Land(P(5, 5)).Terrain = 0;
    EXPECT_FALSE(w.Terrain.CanFindFishingWater(P(3, 3), 20));
}

TEST(TerrainWork, SearchesWithoutCandidates) {
    TTestWorld w(Grass(6, 6));
    TVynPointDir place{};
    TPlantAct act = ta_Cut;
    EXPECT_FALSE(w.Terrain.FindCornField(P(3, 3), 5, P(0, 0), ta_Any, place, act));
    EXPECT_EQ(act, ta_Any);
    EXPECT_FALSE(w.Terrain.FindGrapes(P(3, 3), 5, P(0, 0), place));
    EXPECT_FALSE(w.Terrain.FindStone(P(3, 3), 5, P(0, 0), place));
    // A stone north of a tile; the tile below it is the place, unless avoided.
    w.Terrain.Land(P(4, 2)).Terrain = 130;
    w.Terrain.UpdatePassability(MakeRect(1, 1, 7, 7));
    ASSERT_TRUE(w.Terrain.FindStone(P(3, 5), 5, P(0, 0), place));
    EXPECT_EQ(place, MakePointDir(P(4, 3), dir_N));
    EXPECT_FALSE(w.Terrain.FindStone(P(3, 5), 5, P(4, 3), place));
    // Corn: the act follows the chosen field's age.
    w.Terrain.SetField(P(2, 5), 0, ft_Corn);
    ASSERT_TRUE(w.Terrain.FindCornField(P(3, 3), 5, P(0, 0), ta_Any, place, act));
    EXPECT_EQ(act, ta_Plant);
    EXPECT_FALSE(w.Terrain.FindCornField(P(3, 3), 5, P(0, 0), ta_Cut, place, act));
    w.Terrain.Land(P(2, 5)).FieldAge = 255;
    ASSERT_TRUE(w.Terrain.FindCornField(P(3, 3), 5, P(0, 0), ta_Cut, place, act));
    EXPECT_EQ(act, ta_Cut);
    EXPECT_EQ(place, MakePointDir(P(2, 5), dir_NA));
}
