#include <gtest/gtest.h>

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceHouse.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"

using worldfix::P;
using worldfix::TTestWorld;

namespace {

// The locks of the playable tiles as rows: '.' none, 'f' fenced, 'H' house.
std::vector<std::string> LockRows(const TTerrain& T) {
    std::vector<std::string> out;
    for (int32_t y = 1; y < T.MapY; y++) {
        std::string row;
        for (int32_t x = 1; x < T.MapX; x++) {
            const TTileLock l = T.Land(y, x).TileLock;
            row += l == tl_None ? '.' : l == tl_Fenced ? 'f' : l == tl_House ? 'H' : '?';
        }
        out.push_back(row);
    }
    return out;
}

std::string MarkAt(const TVynPointTagList& L, TVynPoint Pt) {
    std::string r;
    for (int32_t i = 0; i < L.Count; i++)
        if (L.Items[size_t(i)] == Pt) r += (r.empty() ? "" : ",") + std::to_string(L.Tag[size_t(i)]);
    return r;
}

} // namespace

TEST(TerrainHouses, FootprintStagesAndOwner) {
    TTestWorld w({"......", "......", "......", "......", "......"});
    // The sawmill covers its two bottom rows; the entrance is row 4, column 2.
    const TVynPoint pos = P(4, 4);
    w.Terrain.SetHouse(pos, hk_Sawmill, false, 1, hs_Fence);
    EXPECT_EQ(LockRows(w.Terrain),
              (std::vector<std::string>{"......", "......", ".ffff.", ".ffff.", "......"}));
    EXPECT_EQ(w.Terrain.Land(P(2, 3)).TileOwner, 1);
    EXPECT_EQ(w.Terrain.Land(P(1, 3)).TileOwner, -1);
    EXPECT_EQ(w.Terrain.Land(P(3, 4)).BorderKind, bk_HousePlan);

    w.Terrain.SetHouse(pos, hk_Sawmill, false, 1, hs_Built);
    EXPECT_EQ(LockRows(w.Terrain),
              (std::vector<std::string>{"......", "......", ".HHHH.", ".HHHH.", "......"}));
    EXPECT_EQ(w.Terrain.Land(P(3, 4)).TileOverlay, to_Road); // the entrance cell
    EXPECT_EQ(w.Terrain.Land(P(4, 4)).TileOverlay, to_None);
    EXPECT_FALSE(w.Terrain.CheckPassability(P(3, 4), CanWalk));

    w.Terrain.SetHouse(pos, hk_Sawmill, false, 1, hs_None);
    EXPECT_EQ(LockRows(w.Terrain),
              (std::vector<std::string>{"......", "......", "......", "......", "......"}));
    EXPECT_EQ(w.Terrain.Land(P(2, 3)).TileOwner, -1);

    w.Terrain.SetHouseAreaOwner(P(6, 5), hk_None, 3);
    EXPECT_EQ(w.Terrain.Land(P(6, 5)).TileOwner, 3);
    w.Terrain.SetHouseAreaOwner(P(6, 5), hk_Any, 4);
    EXPECT_EQ(w.Terrain.Land(P(6, 5)).TileOwner, 3);
}

TEST(TerrainHouses, SiteChecksAtTheMapRing) {
    TTestWorld w({".......", ".......", ".......", ".......", "......."});
    const int8_t door = HouseDatOf(hk_Sawmill).Dat.DoorOffsetX;
    auto entrance = [&](uint16_t X, uint16_t Y) { return P(uint16_t(X + door), Y); };
    EXPECT_TRUE(w.Terrain.CanPlaceHouse(entrance(4, 4), hk_Sawmill));
    EXPECT_TRUE(w.Terrain.HouseFitsForScript(hk_Sawmill, P(4, 4)));
    // Row 5 is the outermost ring of tiles.
    EXPECT_FALSE(w.Terrain.CanPlaceHouse(entrance(4, 5), hk_Sawmill));
    EXPECT_FALSE(w.Terrain.HouseFitsForScript(hk_Sawmill, P(4, 5)));
    TVynPointTagList marks;
    w.Terrain.GetHouseMarks(entrance(4, 5), hk_Sawmill, marks);
    EXPECT_EQ(MarkAt(marks, P(2, 5)), "479");
    EXPECT_EQ(MarkAt(marks, P(3, 4)), "0");
    EXPECT_EQ(MarkAt(marks, P(3, 5)), "479"); // the entrance on the ring is just blocked
    TVynPointTagList fit;
    w.Terrain.GetHouseMarks(entrance(4, 4), hk_Sawmill, fit);
    EXPECT_EQ(fit.Count, 9); // eight fit cells and the entrance mark
    EXPECT_EQ(MarkAt(fit, P(3, 4)), "0,481");
    EXPECT_THROW(w.Terrain.GetHouseMarks(entrance(4, 5), hk_Sawmill, marks), EAssertionFailed);

    // A unit on the site or a lock next to it stops a script's house.
    w.Add(uk_Serf, 3, 4);
    EXPECT_FALSE(w.Terrain.HouseFitsForScript(hk_Sawmill, P(4, 4)));
    EXPECT_TRUE(w.Terrain.HouseFitsForScript(hk_Sawmill, P(5, 3)));
    w.Terrain.SetTileLock(P(7, 4), tl_RoadWork);
    EXPECT_FALSE(w.Terrain.HouseFitsForScript(hk_Sawmill, P(5, 3)));
    EXPECT_TRUE(w.Terrain.UnitFitsOnTile(P(1, 1), uk_Serf));
    EXPECT_FALSE(w.Terrain.UnitFitsOnTile(P(3, 4), uk_Serf));
    EXPECT_FALSE(w.Terrain.UnitFitsOnTile(P(1, 1), uk_Fish));
}

TEST(TerrainHouses, MarksAroundAFencedSite) {
    TTestWorld w({"........", "........", "........", "........", "........", "........"});
    w.Terrain.SetHouse(P(4, 4), hk_Sawmill, false, 0, hs_Fence); // tiles (2..5, 3..4)
    const int8_t door = HouseDatOf(hk_Sawmill).Dat.DoorOffsetX;
    TVynPointTagList marks;
    // A sawmill three columns to the east, over the fence's east column: tiles (5..8, 3..4).
    w.Terrain.GetHouseMarks(P(uint16_t(7 + door), 4), hk_Sawmill, marks);
    EXPECT_EQ(MarkAt(marks, P(5, 3)), "479"); // fenced itself
    EXPECT_EQ(MarkAt(marks, P(4, 3)), "479"); // a fenced tile beside a blocked one
    EXPECT_EQ(MarkAt(marks, P(6, 3)), "479"); // next to the fence: not fit
    EXPECT_EQ(MarkAt(marks, P(6, 4)), "482"); // the entrance cell, not fit
    EXPECT_EQ(MarkAt(marks, P(7, 3)), "0");
    EXPECT_EQ(MarkAt(marks, P(8, 3)), "479"); // the ring
    EXPECT_FALSE(w.Terrain.CanPlaceHouse(P(uint16_t(7 + door), 4), hk_Sawmill));
}

TEST(TerrainHouses, RubbleOnFullyCoveredCells) {
    TTestWorld w({"......", "......", "......", "......", "......"});
    const TVynPoint pos = P(4, 5 - 1); // the barracks covers all 16 cells: (2..5, 1..4)
    w.Terrain.SetHouse(pos, hk_Barracks, false, 0, hs_Built);
    SetRandomSeed(42);
    for (int i = 0; i < 9; i++) SeededRandom(6);
    const int32_t after9 = GetRandomSeed();
    SetRandomSeed(42);
    w.Terrain.AddHouseRemainder(pos, hk_Barracks, hbs_Done);
    EXPECT_EQ(GetRandomSeed(), after9); // one draw per rubble tile
    int rubble = 0;
    for (uint16_t y = 1; y <= 4; y++)
        for (uint16_t x = 2; x <= 5; x++) {
            const TTerrainTile& t = w.Terrain.Land(P(x, y));
            const bool inner = x >= 3 && y >= 2;
            EXPECT_EQ(t.Obj >= 68 && t.Obj <= 73, inner) << x << "," << y;
            rubble += inner;
            EXPECT_EQ(t.TileOverlay, to_Dig3);
            EXPECT_EQ(t.TileLock, tl_None);
        }
    EXPECT_EQ(rubble, 9);

    // A house in the wood stage only gives its tiles back.
    TTestWorld v({"......", "......", "......", "......", "......"});
    v.Terrain.SetHouse(pos, hk_Barracks, false, 0, hs_Fence);
    SetRandomSeed(42);
    v.Terrain.AddHouseRemainder(pos, hk_Barracks, hbs_Wood);
    EXPECT_EQ(GetRandomSeed(), 42);
    EXPECT_EQ(v.Terrain.Land(P(3, 3)).Obj, TILE_NO_OBJ);
    EXPECT_EQ(v.Terrain.Land(P(3, 3)).TileOverlay, to_None);
    EXPECT_EQ(LockRows(v.Terrain)[0], "......");
}

TEST(TerrainHouses, LevellingMeanLeavesOutOffMapAndFixedVertices) {
    TTestWorld w({"....", "....", "...."}); // tiles 1..4 x 1..3, vertices up to 5 x 4
    TTerrain& t = w.Terrain;
    auto h = [&](uint16_t X, uint16_t Y) -> uint8_t& { return t.Land(P(X, Y)).Height; };
    h(4, 2) = 60;
    h(5, 2) = 100; // east of the last playable column: left out and kept
    h(5, 3) = 100;
    h(3, 2) = 90; // fixed by the house below
    h(3, 3) = 90;
    t.Land(P(2, 2)).TileLock = tl_House;
    t.UpdatePassability(MakeRect(1, 1, 5, 4));
    ASSERT_FALSE(t.CheckPassability(P(3, 2), CanElevate));
    t.FlattenTerrain(P(4, 2));
    // Mean of (4, 2) 60, (4, 3) 30 and (4, 1) 30: 40; each corner moves half way.
    EXPECT_EQ(h(4, 2), 50);
    EXPECT_EQ(h(4, 3), 35);
    EXPECT_EQ(h(5, 2), 100);
    EXPECT_EQ(h(5, 3), 100);
    EXPECT_EQ(h(3, 2), 90);
    EXPECT_THROW(t.FlattenTerrain(P(5, 2)), EAssertionFailed);
}

TEST(TerrainHouses, LevellingSpreadsOverSteepUnitsAndEnds) {
    TTestWorld w({".......", ".......", ".......", "......."});
    TTerrain& t = w.Terrain;
    // A ramp just walkable everywhere (24 per column) with a house at its foot; units on every
    // other tile. Levelling one tile makes its neighbours too steep, and those theirs.
    for (uint16_t y = 1; y <= 5; y++)
        for (uint16_t x = 1; x <= 8; x++) t.Land(P(x, y)).Height = uint8_t(24 * (8 - x));
    t.UpdatePassability(MakeRect(1, 1, 8, 5));
    t.SetHouse(P(7, 4), hk_Quarry, false, 0, hs_Built); // tiles (6..7, 3..4)
    for (uint16_t y = 1; y <= 4; y++)
        for (uint16_t x = 1; x <= 7; x++) {
            ASSERT_TRUE(t.Land(P(x, y)).TileLock == tl_House || t.CheckPassability(P(x, y), CanWalk));
            if (t.Land(P(x, y)).TileLock == tl_None) w.Add(uk_Serf, x, y);
        }
    const uint8_t before = t.Land(P(1, 1)).Height;
    t.FlattenTerrain(P(3, 2));
    // It ended, and the levelling reached the far side through the units' tiles.
    EXPECT_NE(t.Land(P(1, 1)).Height, before);
    EXPECT_NE(t.Land(P(5, 4)).Height, 24 * 3);
    EXPECT_EQ(t.Land(P(7, 3)).Height, 24); // under the house: not elevatable
}
