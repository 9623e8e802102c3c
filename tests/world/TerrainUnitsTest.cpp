#include <gtest/gtest.h>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "WorldFixture.h"
#include "units/Vyn_UnitActionStay.h"

using worldfix::P;
using worldfix::TTestWorld;

namespace {

// The message of the assertion Fn raises.
template <typename TFn> std::string AssertText(TFn Fn) {
    try {
        Fn();
    } catch (const EAssertionFailed& e) {
        return e.Message();
    }
    return "(no assertion)";
}

std::vector<TVynPoint> Points(const TVynPointList& L) {
    return std::vector<TVynPoint>(L.Items.begin(), L.Items.begin() + L.Count);
}

} // namespace

TEST(TerrainUnits, OccupancyAssertsWithThePoint) {
    TTestWorld w({"....", "....", "...."});
    TVynUnit* a = w.Add(uk_Serf, 1, 1);
    TVynUnit* b = w.Add(uk_Serf, 2, 1);
    TTerrain& t = w.Terrain;
    EXPECT_EQ(t.Land(1, 1).IsUnit, a);
    EXPECT_EQ(AssertText([&] { t.UnitAdd(P(1, 1), b); }), "Tile already occupied at (1;1)");
    EXPECT_EQ(AssertText([&] { t.UnitWalk(P(3, 1), P(3, 2), a); }), "Trying to remove wrong unit at (3;1)");
    EXPECT_EQ(AssertText([&] { t.UnitWalk(P(1, 1), P(2, 1), a); }), "Tile already occupied at (2;1)");
    EXPECT_EQ(AssertText([&] { t.UnitSwap(P(1, 1), P(2, 1), b); }), "Trying to swap wrong unit at (1;1)");
    EXPECT_EQ(AssertText([&] { t.HasUnit(P(6, 1)); }), "Assertion failure");

    t.Land(1, 1).IsUnit = a; // the failed walk had cleared the source already
    t.UnitWalk(P(1, 1), P(1, 2), a);
    EXPECT_FALSE(t.HasUnit(P(1, 1)));
    EXPECT_TRUE(t.HasUnit(P(1, 2)));
    t.UnitSwap(P(1, 2), P(2, 1), a);
    EXPECT_EQ(t.Land(P(2, 1)).IsUnit, a);
    EXPECT_EQ(t.Land(P(1, 2)).IsUnit, b);
    t.UnitRem(P(2, 1));
    EXPECT_FALSE(t.HasUnit(P(2, 1)));
    t.UnitAdd(P(2, 1), a);
}

TEST(TerrainUnits, VertexUsageByDiagonal) {
    TTestWorld w({"....", "....", "...."});
    TTerrain& t = w.Terrain;
    EXPECT_EQ(t.GetVertexUsageType(P(1, 1), P(2, 2)), vu_NWSE);
    EXPECT_EQ(t.GetVertexUsageType(P(2, 2), P(1, 1)), vu_NWSE);
    EXPECT_EQ(t.GetVertexUsageType(P(2, 1), P(1, 2)), vu_NESW);
    EXPECT_EQ(AssertText([&] { t.GetVertexUsageType(P(1, 1), P(2, 1)); }), "Assertion failure");
    EXPECT_EQ(AssertText([&] { t.VertexAddStep(P(1, 1), P(1, 2)); }), "Add non-diagonal vertex?");
    EXPECT_EQ(AssertText([&] { t.VertexAdd(P(2, 2), vu_None); }), "Invalid add vu_None at (2;2)");

    t.VertexAddStep(P(1, 1), P(2, 2)); // the crossed vertex is (2, 2)
    EXPECT_EQ(t.Land(2, 2).IsVertexUnit, vu_NWSE);
    EXPECT_TRUE(t.HasVertexUnit(P(2, 2)));
    t.VertexAddStep(P(2, 2), P(1, 1)); // the same diagonal again is fine
    EXPECT_TRUE(t.VertexUsageCompatible(P(1, 1), P(2, 2)));
    EXPECT_FALSE(t.VertexUsageCompatible(P(2, 1), P(1, 2)));
    EXPECT_EQ(AssertText([&] { t.VertexAddStep(P(2, 1), P(1, 2)); }), "Opposite vertex in use at (2;2)");
    t.VertexRem(P(2, 2));
    EXPECT_TRUE(t.VertexUsageCompatible(P(2, 1), P(1, 2)));
}

TEST(TerrainUnits, OccupancySwitchOffKeepsNoBook) {
    TTestWorld w({"...", "..."});
    TVynUnit* a = w.Add(uk_Serf, 1, 1);
    SW_UNIT_TILE_OCCUPANCY = false;
    w.Terrain.UnitAdd(P(2, 2), a);
    w.Terrain.UnitRem(P(1, 1));
    w.Terrain.VertexAdd(P(2, 2), vu_NWSE);
    SW_UNIT_TILE_OCCUPANCY = true;
    EXPECT_FALSE(w.Terrain.HasUnit(P(2, 2)));
    EXPECT_TRUE(w.Terrain.HasUnit(P(1, 1)));
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(2, 2)));
}

TEST(TerrainUnits, LockedTileAndUnitAt) {
    TTestWorld w({"....", "...."});
    TVynUnit* a = w.Add(uk_Serf, 2, 1);
    EXPECT_FALSE(w.Terrain.TileIsLocked(P(2, 1))); // the unlocked stay of creation
    a->SetActionLockedStay(5, ua_Walk);
    EXPECT_TRUE(w.Terrain.TileIsLocked(P(2, 1)));
    EXPECT_FALSE(w.Terrain.TileIsLocked(P(1, 1)));

    EXPECT_EQ(w.Terrain.FindUnitAt(P(2, 1)), a);
    EXPECT_EQ(w.Terrain.FindUnitAt(P(1, 1)), nullptr);
    // A unit recorded on its next tile is found where it still stands.
    w.Terrain.UnitWalk(P(2, 1), P(3, 2), a);
    EXPECT_EQ(w.Terrain.FindUnitAt(P(2, 1)), a);
    EXPECT_EQ(w.Terrain.FindUnitAt(P(3, 2)), nullptr);
}

TEST(TerrainUnits, GetOutOfTheWayPrefersFreeThenIdleTiles) {
    TTestWorld w({"###", "#.#", "###"});
    // No passable neighbour: the unit stays where it is, without a draw.
    SetRandomSeed(5);
    EXPECT_EQ(w.Terrain.GetOutOfTheWay(P(2, 2), P(0, 0), CanWalk), P(2, 2));
    EXPECT_EQ(GetRandomSeed(), 5);

    TTestWorld v({"...", "...", "..."});
    v.Place({"SSS", "S.S", "SS."});
    EXPECT_EQ(v.Terrain.GetOutOfTheWay(P(2, 2), P(1, 1), CanWalk), P(3, 3)); // the only free tile
    v.Add(uk_Serf, 3, 3)->SetActionLockedStay(5, ua_Walk);
    for (TVynUnit* u : v.Units()) u->SetActionLockedStay(5, ua_Walk);
    // All taken and locked: only the pusher's tile yields.
    EXPECT_EQ(v.Terrain.GetOutOfTheWay(P(2, 2), P(1, 2), CanWalk), P(1, 2));
}

TEST(TerrainUnits, SurroundedAndSideStep) {
    TTestWorld w({"~~~~", "~.~~", "~~.~", "~~~~"});
    EXPECT_FALSE(w.Terrain.IsSurrounded(P(2, 2), CanWalk, false)); // (3, 3) diagonally
    w.Add(uk_Serf, 3, 3);
    EXPECT_TRUE(w.Terrain.IsSurrounded(P(2, 2), CanWalk, true));
    EXPECT_FALSE(w.Terrain.IsSurrounded(P(2, 2), CanWalk, false));

    TTestWorld v({"....", "....", "...."});
    TVynPoint side;
    // From (1, 2) towards (2, 2): the neighbours orthogonally next to (2, 2) are (2, 1) and (2, 3).
    SetRandomSeed(1);
    ASSERT_TRUE(v.Terrain.FindSideStepPosition(P(1, 2), P(2, 2), false, CanWalk, P(0, 0), side));
    EXPECT_TRUE(side == P(2, 1) || side == P(2, 3));
    // Only the best: near the step after next.
    ASSERT_TRUE(v.Terrain.FindSideStepPosition(P(1, 2), P(2, 2), true, CanWalk, P(2, 4), side));
    EXPECT_EQ(side, P(2, 3));
    v.Add(uk_Serf, 2, 3);
    EXPECT_FALSE(v.Terrain.FindSideStepPosition(P(1, 2), P(2, 2), true, CanWalk, P(2, 4), side));
    EXPECT_FALSE(v.Terrain.FindSideStepPosition(P(1, 2), P(2, 2), true, CanWalk, P(0, 0), side));
}

TEST(TerrainUnits, ClosestTileStaysInTheOriginsArea) {
    // A left area of three tiles and a right one of two, apart by water.
    TTestWorld w({"~~~~~~", "...~..", "~~~~~~"});
    // The target is across the water: the first tile of the origin's area round it.
    EXPECT_EQ(w.Terrain.GetClosestTile(P(5, 2), P(1, 2), CanWalk, true), P(3, 2));
    w.Add(uk_Serf, 3, 2);
    EXPECT_EQ(w.Terrain.GetClosestTile(P(5, 2), P(1, 2), CanWalk, true), P(2, 2));
    w.Add(uk_Serf, 2, 2);
    EXPECT_EQ(w.Terrain.GetClosestTile(P(5, 2), P(1, 2), CanWalk, true),
              P(1, 2)); // the origin may hold a unit
    EXPECT_EQ(w.Terrain.GetClosestTile(P(5, 2), P(6, 2), CanWalk, true), P(5, 2));
    EXPECT_EQ(w.Terrain.GetClosestTile(P(5, 2), P(6, 2), CanWalk, false), P(5, 2));

    // Two dug sites: workers stand on them, walkers do not, so both lie in no walk area (0).
    // From one of them the other one is not reachable, although both are "area 0".
    TTestWorld v({"......", "......"});
    v.Terrain.SetTileLock(P(2, 1), tl_Digging);
    v.Terrain.SetTileLock(P(5, 1), tl_Digging);
    ASSERT_EQ(v.Terrain.GetWalkConnectID(P(2, 1)), 0);
    ASSERT_EQ(v.Terrain.GetWalkConnectID(P(5, 1)), 0);
    ASSERT_TRUE(v.Terrain.CheckPassability(P(5, 1), CanWorker));
    EXPECT_EQ(v.Terrain.GetClosestTile(P(5, 1), P(2, 1), CanWorker, true), P(2, 1));
    EXPECT_EQ(v.Terrain.GetClosestTile(P(6, 1), P(2, 1), CanWorker, false), P(2, 1));
}

TEST(TerrainUnits, TilesWithinDistanceInDepthFirstOrder) {
    TTestWorld w({"......", ".##...", "..#...", "......", "......"});
    TVynPointList l;
    w.Terrain.GetTilesWithinDistance(P(4, 3), 2, CanWalk, l);
    // (5, 2) is first reached round the north at 20 and later straight at 14: it keeps its place.
    const std::vector<TVynPoint> want = {P(4, 3), P(3, 4), P(4, 2), P(4, 1), P(5, 2),
                                         P(4, 4), P(4, 5), P(5, 4), P(5, 3), P(6, 3)};
    EXPECT_EQ(Points(l), want);

    TVynPointList zero;
    w.Terrain.GetTilesWithinDistance(P(4, 3), 0, CanWalk, zero);
    EXPECT_EQ(Points(zero), std::vector<TVynPoint>{P(4, 3)});
    TVynPointList none;
    w.Terrain.GetTilesWithinDistance(P(3, 3), 1, CanWalk, none); // a cliff: not even itself
    EXPECT_EQ(none.Count, 0);
    EXPECT_EQ(AssertText([&] { w.Terrain.GetTilesWithinDistance(P(4, 3), 25, CanWalk, l); }),
              "GetTilesWithinDistance can't handle radii > 24");

    // Without the flood: the square in row order, within octile distance (diagonals are 1.41 away).
    SW_RADIUS_BY_FLOOD_FILL = false;
    TVynPointList sq;
    w.Terrain.GetTilesWithinDistance(P(4, 3), 1, CanWalk, sq);
    SW_RADIUS_BY_FLOOD_FILL = true;
    EXPECT_EQ(Points(sq), (std::vector<TVynPoint>{P(4, 2), P(4, 3), P(5, 3), P(4, 4)}));
}

TEST(TerrainUnits, UnitsWithinRadius) {
    TTestWorld w({".....", ".....", "....."});
    TVynUnit* enemy = w.Add(uk_Militia, 5, 3, 1);
    TVynUnit* serf = w.Add(uk_Serf, 2, 2, 1);
    w.Players.Enemy[0 * 256 + 1] = at_Enemy;
    // A diagonal neighbour at 1.414 counts for a radius of exactly 1.
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 1, 0, at_Enemy, dir_NA, true), serf);
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 0.99f, 0, at_Enemy, dir_NA, true), nullptr);
    // Closest: warriors before others; random: warriors first too.
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 2, 0, at_Enemy, dir_NA, true), enemy);
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 2, 0, at_Enemy, dir_NA, false), enemy);
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 2, 0, at_Enemy, dir_E, true), enemy);
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 2, 0, at_Enemy, dir_S, true), nullptr);
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 1.5f, 2, 0, at_Enemy, dir_NW, true), nullptr);
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 2, 0, at_Enemy, dir_NW, true), serf);
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 2, 0, at_Ally, dir_NA, true), nullptr);
    w.Players.Visibility = 254;
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 2, 0, at_Enemy, dir_NA, true), nullptr);
    w.Players.Visibility = 255;
    // A bush at the crossed vertex hides the diagonal neighbour.
    w.Terrain.Land(3, 3).Obj = 20;
    EXPECT_EQ(w.Terrain.UnitsHitTestWithinRad(P(3, 3), 0, 1, 0, at_Enemy, dir_NA, true), nullptr);
}

TEST(TerrainUnits, UnitNearAFloatPoint) {
    TTestWorld w({".....", ".....", "....."});
    TVynUnit* a = w.Add(uk_Serf, 2, 2);
    TVynUnit* b = w.Add(uk_Serf, 3, 2);
    EXPECT_EQ(w.Terrain.FindUnitNearPointF(MakePointF(2.4f, 2)), a);
    EXPECT_EQ(w.Terrain.FindUnitNearPointF(MakePointF(2.6f, 2)), b);
    EXPECT_EQ(w.Terrain.FindUnitNearPointF(MakePointF(2.5f, 2)), a); // a tie: the first in row order
    EXPECT_EQ(w.Terrain.FindUnitNearPointF(MakePointF(5, 3.5f)), nullptr);
}
