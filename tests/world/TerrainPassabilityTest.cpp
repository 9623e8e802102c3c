#include <gtest/gtest.h>

#include "AsciiMap.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"

namespace {

TVynPoint P(int X, int Y) {
    return MakePoint(uint16_t(X), uint16_t(Y));
}

void SetCorners(TTerrain& t, int X, int Y, int NW, int NE, int SW, int SE) {
    t.Land(Y, X).Height = uint8_t(NW);
    t.Land(Y, X + 1).Height = uint8_t(NE);
    t.Land(Y + 1, X).Height = uint8_t(SW);
    t.Land(Y + 1, X + 1).Height = uint8_t(SE);
}

TEST(TerrainPassability, HeightTestEdgesAndLimits) {
    TTerrain t;
    asciimap::Build(t, {".....", ".....", ".....", "....."});
    struct Case {
        int nw, ne, sw, se;
        TPassability kind;
        bool pass;
    } cases[] = {
        {20, 35, 20, 5, CanWalk, true},   // east edge 30 < 2 x 25
        {35, 20, 5, 20, CanWalk, false},  // west edge 30 >= 25
        {30, 54, 30, 30, CanWalk, true},  // north edge 24 < 25
        {30, 55, 30, 30, CanWalk, false}, // north edge 25
        {30, 47, 30, 30, CanBuild, true}, // build limit 18
        {30, 48, 30, 30, CanBuild, false},
        {0, 100, 0, 100, CanFish, true}, // no height test
        {0, 100, 0, 100, CanWorker, true},
        {0, 100, 0, 100, CanElevate, true},
        {30, 30, 30, 79, CanWalk, false}, // north-west to south-east diagonal uses the single limit
        {30, 79, 30, 30, CanWalk, false},
        {30, 30, 79, 30, CanWalk, false},
        {30, 45, 45, 55, CanWalk, false}, // only the north-west to south-east diagonal fails (25)
        {30, 45, 45, 54, CanWalk, true},
        {30, 6, 54, 30, CanWalk, true},   // south-west to north-east 48: twice the limit
        {30, 13, 47, 30, CanBuild, true}, // the same with the build limit: 34 < 36
    };
    for (const Case& c : cases) {
        SetCorners(t, 2, 2, c.nw, c.ne, c.sw, c.se);
        EXPECT_EQ(t.CheckHeightPass(P(2, 2), c.kind), c.pass)
            << c.nw << " " << c.ne << " " << c.sw << " " << c.se << " kind " << int(c.kind);
    }
    // Corners beyond the playable tiles count with the tile's own height.
    t.Land(1, 5).Height = 30;
    t.Land(1, 6).Height = 100;
    t.Land(2, 6).Height = 100;
    EXPECT_TRUE(t.CheckHeightPass(P(5, 1), CanWalk));
    EXPECT_TRUE(t.CheckHeightPass(P(0, 0), CanWalk));
}

TEST(TerrainPassability, SetPerLock) {
    TTerrain t;
    asciimap::Build(t, {"......", "......", "......", "......", "......"});
    const TVynPoint c = P(3, 3);
    const TPassabilitySet walkRoad = PassBit(CanWalk) | PassBit(CanWorker);
    struct Case {
        TTileLock lock;
        TPassabilitySet must, mustNot;
    } cases[] = {
        {tl_None,
         walkRoad | PassBit(CanBuild) | PassBit(CanMakeRoads) | PassBit(CanMakeFields) |
             PassBit(CanPlantTrees) | PassBit(CanWolf) | PassBit(CanElevate) | PassBit(CanFactor),
         PassBit(CanFish) | PassBit(CanCrab) | PassBit(CanUnused)},
        {tl_Fenced, walkRoad, PassBit(CanBuild) | PassBit(CanMakeRoads) | PassBit(CanPlantTrees)},
        {tl_RoadWork, walkRoad, PassBit(CanBuild) | PassBit(CanMakeRoads) | PassBit(CanMakeFields)},
        {tl_Digging, PassBit(CanWorker) | PassBit(CanFactor) | PassBit(CanElevate),
         TPassabilitySet(~(PassBit(CanWorker) | PassBit(CanFactor) | PassBit(CanElevate)))},
        {tl_House, PassBit(CanFactor), TPassabilitySet(~PassBit(CanFactor))},
    };
    for (const Case& k : cases) {
        t.SetTileLock(c, k.lock);
        const TPassabilitySet s = t.Passability(c);
        EXPECT_EQ(s & k.must, k.must) << "lock " << int(k.lock) << " set " << s;
        EXPECT_EQ(s & k.mustNot, 0) << "lock " << int(k.lock) << " set " << s;
    }
    // A house nearby stops building on the neighbours, a house at the vertex stops planting.
    EXPECT_FALSE(t.CheckPassability(P(4, 4), CanBuild));
    EXPECT_FALSE(t.CheckPassability(P(4, 4), CanPlantTrees));
    EXPECT_FALSE(t.CheckPassability(P(4, 4), CanElevate));
    EXPECT_TRUE(t.CheckPassability(P(5, 5), CanElevate));
    t.UnlockTile(c);
    EXPECT_TRUE(t.CheckPassability(c, CanBuild));
}

TEST(TerrainPassability, MapEdgesRoadsAndTerrainKinds) {
    TTerrain t;
    asciimap::Build(t, {"....~", "....s", "..o..", "....."});
    for (int i = 1; i <= 5; i++) {
        EXPECT_FALSE(t.CheckPassability(P(i, 1), CanPlantTrees)) << i;
        EXPECT_FALSE(t.CheckPassability(P(1, std::min(i, 4)), CanPlantTrees)) << i;
        EXPECT_FALSE(t.CheckPassability(P(i, 1), CanBuild)) << i;
        EXPECT_FALSE(t.CheckPassability(P(i, 4), CanBuild)) << i;
    }
    EXPECT_TRUE(t.CheckPassability(P(2, 2), CanBuild));
    EXPECT_TRUE(t.CheckPassability(P(5, 1), CanFish));
    EXPECT_FALSE(t.CheckPassability(P(5, 1), CanWalk));
    EXPECT_TRUE(t.CheckPassability(P(5, 2), CanCrab));
    EXPECT_FALSE(t.CheckPassability(P(3, 3), CanWalk)); // boulder
    EXPECT_FALSE(t.CheckPassability(P(3, 3), CanMakeRoads));
    EXPECT_FALSE(t.CheckPassability(P(6, 1), CanWalk)); // outside
    EXPECT_FALSE(t.CheckPassability(P(2, 2), TPassability(16)));

    TVynPointList road;
    road.AddEntry(P(2, 2));
    t.SetRoads(road, 0, true);
    EXPECT_TRUE(t.CheckPassability(P(2, 2), CanWalkRoad));
    EXPECT_FALSE(t.CheckPassability(P(2, 2), CanMakeRoads));
    // A road on a tile nobody can walk gives no road passability.
    road.Clear();
    road.AddEntry(P(3, 3));
    t.SetRoads(road, 0, true);
    EXPECT_FALSE(t.CheckPassability(P(3, 3), CanWalkRoad));
    EXPECT_THROW(t.UpdatePassabilityAt(P(5, 5)), EAssertionFailed);
}

TEST(TerrainPassability, WalkAreasInSeedOrderWithSingleTilesAtZero) {
    TTerrain t;
    asciimap::Build(t, {
                           "..#.#..",
                           "..#.#..",
                           "###.###",
                           "~~~#~~~",
                           ".#####.",
                           "###.###",
                       });
    const std::vector<std::string> expect = {
        "11#2#33", "11#2#33", "###2###", "...#...", ".#####.", "###.###",
    };
    std::vector<std::string> got = asciimap::ConnectRows(t, wc_Walk);
    for (size_t y = 0; y < expect.size(); y++)
        for (size_t x = 0; x < expect[y].size(); x++)
            if (expect[y][x] != '#') {
                EXPECT_EQ(got[y][x], expect[y][x]) << "at " << x + 1 << ":" << y + 1;
            }
    // Fish: one area; work follows walk here.
    EXPECT_EQ(t.GetConnectID(wc_Fish, P(1, 4)), 1);
    EXPECT_EQ(t.GetConnectID(wc_Fish, P(7, 4)), 2);
    EXPECT_EQ(t.GetConnectID(wc_Work, P(4, 3)), 2);
}

TEST(TerrainPassability, DiagonalStepPastABlockingObject) {
    TTerrain t;
    asciimap::Build(t, {"##.", "#b#", "..#"}); // (3,1) and (2,2): diagonal crossing the vertex of (3,2)
    t.Land(2, 3).Obj = 20;
    t.UpdateWalkConnect({wc_Walk}, MakeRect(1, 1, 4, 4), true);
    EXPECT_FALSE(t.CanWalkDiagonally(P(3, 1), P(2, 2)));
    EXPECT_NE(t.GetWalkConnectID(P(3, 1)), t.GetWalkConnectID(P(2, 2)));
    t.RemoveObject(P(3, 2));
    EXPECT_TRUE(t.CanWalkDiagonally(P(3, 1), P(2, 2)));
    EXPECT_EQ(t.GetWalkConnectID(P(3, 1)), t.GetWalkConnectID(P(2, 2)));
}

TEST(TerrainPassability, ChangedRectangleAbove100TilesAlwaysRebuilds) {
    TTerrain t;
    const std::string row(13, '.');
    asciimap::Build(t, {row.c_str(), row.c_str(), row.c_str(), row.c_str(), row.c_str(), row.c_str(),
                        row.c_str(), row.c_str(), row.c_str(), row.c_str(), row.c_str(), row.c_str(),
                        row.c_str()});
    TVynPointList road; // laid without its road areas: ids stay 0 until a rebuild
    road.AddEntry(P(12, 13));
    road.AddEntry(P(13, 13));
    t.SetRoads(road, 0, false);
    ASSERT_EQ(t.GetRoadConnectID(P(12, 13)), 0);
    // Area counts (Right - Left) x (Bottom - Top): 10 x 10 is kept when nothing in it changed ...
    t.UpdateWalkConnect({wc_Road}, MakeRect(1, 1, 11, 11), false);
    EXPECT_EQ(t.GetRoadConnectID(P(12, 13)), 0);
    // ... 11 x 10 is rebuilt even so.
    t.UpdateWalkConnect({wc_Road}, MakeRect(1, 1, 12, 11), false);
    EXPECT_EQ(t.GetRoadConnectID(P(12, 13)), 1);
    EXPECT_EQ(t.GetRoadConnectID(P(13, 13)), 1);
}

TEST(TerrainPassability, ManySeparateAreasRaiseNoError) {
    // 255 x 255 tiles of two-tile islands: more than 254 areas in one layer.
    TTerrain t;
    t.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
    SetRandomSeed(1);
    t.CreateBlankMap(256, 256, false);
    for (int y = 1; y <= 255; y++)
        for (int x = 1; x <= 255; x++) {
            t.Land(y, x).Height = 30;
            t.Land(y, x).Terrain = (y % 2 == 1 && x % 3 != 0) ? 0 : 48;
        }
    const TVynRect all = MakeRect(1, 1, 256, 256);
    t.UpdatePassability(all);
    EXPECT_NO_THROW(t.UpdateWalkConnect({wc_Walk}, all, true));
    EXPECT_EQ(t.GetWalkConnectID(P(1, 1)), 1);
    EXPECT_EQ(t.GetWalkConnectID(P(4, 1)), 2);
    EXPECT_EQ(t.GetWalkConnectID(P(254, 255)), 85 * 128);

    // Roads laid one by one, each apart, never stop the game.
    TVynPointList road;
    for (int x = 1; x <= 255; x += 3) {
        road.Clear();
        road.AddEntry(P(x, 1));
        road.AddEntry(P(x + 1, 1));
        ASSERT_NO_THROW(t.SetRoads(road, 0, true));
    }
    EXPECT_EQ(t.GetRoadConnectID(P(253, 1)), 85);
}

TEST(TerrainPassability, RouteCanBeMade) {
    TTerrain t;
    asciimap::Build(t, {
                           ".....#...",
                           ".....#...",
                           ".....#...",
                           "#########",
                           "###.###.#",
                           "#########",
                           ".........",
                       });
    EXPECT_TRUE(t.Route_CanBeMade(P(1, 1), P(4, 3), 0, CanWalk));
    EXPECT_FALSE(t.Route_CanBeMade(P(1, 1), P(8, 2), 1, CanWalk));
    EXPECT_TRUE(t.Route_CanBeMade(P(1, 1), P(7, 2), 2, CanWalk));  // (5,2) is within 2 of the goal
    EXPECT_FALSE(t.Route_CanBeMade(P(1, 1), P(6, 1), 0, CanWalk)); // the goal tile itself is blocked
    // (4,5) and (8,5) stand alone: id 0. A lone tile reaches only goals it is already within the
    // distance of, not every box that holds another tile of id 0.
    ASSERT_EQ(t.GetWalkConnectID(P(4, 5)), 0);
    ASSERT_EQ(t.GetWalkConnectID(P(8, 5)), 0);
    EXPECT_FALSE(t.Route_CanBeMade(P(4, 5), P(8, 5), 0, CanWalk));
    EXPECT_FALSE(t.Route_CanBeMade(P(4, 5), P(1, 7), 0, CanWalk));
    EXPECT_TRUE(t.Route_CanBeMade(P(4, 5), P(4, 6), 1, CanWalk));
    EXPECT_FALSE(t.Route_CanBeMade(P(4, 5), P(4, 6), 0.5f, CanWalk));
    // Kinds without a layer test start and goal only.
    EXPECT_TRUE(t.Route_CanBeMade(P(2, 2), P(8, 2), 0, CanMakeRoads));
}

} // namespace
