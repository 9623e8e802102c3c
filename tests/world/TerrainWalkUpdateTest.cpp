/*
 * Checks that the connectivity ids a terrain keeps up to date in small steps equal the ids of a
 * rebuild over the whole map. The main test makes seeded random changes to roads, fields and house
 * locks on a drawn map, then recomputes passability and areas by a second route and compares. Two
 * smaller tests cover a road layer left behind by a call without updating, and a terrain that has
 * no map yet.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AsciiMap.h"

namespace {

// Flattens each layer in row order, so two snapshots match only when the id numbers themselves
// agree, not merely the grouping of tiles into areas.
std::vector<uint16_t> AllIDs(const TTerrain& T) {
    std::vector<uint16_t> ids;
    for (int l = 0; l < WC_COUNT; l++)
        for (int y = 1; y <= T.MapY; y++)
            for (int x = 1; x <= T.MapX; x++)
                ids.push_back(T.GetConnectID(TWalkConnect(l), MakePoint(uint16_t(x), uint16_t(y))));
    return ids;
}

} // namespace

// Local updates that skip the rebuild must give exactly the ids a whole rebuild gives.
TEST(TerrainWalkUpdate, LocalUpdatesMatchAFullRebuild) {
    TTerrain t;
    asciimap::Build(t, {
                           "..........~~~~..........",
                           "..........~~~~....b.....",
                           "....####..~~~~..........",
                           "....#..#........o.......",
                           "....####................",
                           "..............~~~.......",
                           "...b..........~~~.......",
                           "........................",
                           "........####............",
                           "........#..#............",
                           "........####......b.....",
                           "........................",
                       });
    const TVynRect all = MakeRect(1, 1, int16_t(t.MapX), int16_t(t.MapY));
    SetRandomSeed(77);
    int acts[5] = {}; // steps that changed the map, by kind of change
    for (int step = 0; step < 600; step++) {
        const TVynPoint p =
            MakePoint(uint16_t(1 + SeededRandom(t.MapX - 1)), uint16_t(1 + SeededRandom(t.MapY - 1)));
        // Only what the game itself would do there.
        bool acted = true;
        // Draws 4 to 7 all become kind 4, so about half of the steps try to lay a road. Kind 0
        // needs those roads to have something to remove, just as kind 3 needs the locks of kind 2;
        // areas are therefore both split and joined.
        const int kind = std::min(SeededRandom(8), 4);
        switch (kind) {
        case 0:
            if (t.Land(p.Y, p.X).TileOverlay == to_Road)
                t.RemoveRoad(p);
            else
                acted = false;
            break;
        case 1:
            if (t.CheckPassability(p, CanMakeFields))
                t.SetField(p, 0, ft_Corn);
            else
                acted = false;
            break;
        case 2:
            if (t.CheckPassability(p, CanBuild))
                t.SetTileLock(p, tl_House);
            else
                acted = false;
            break;
        case 3:
            if (t.Land(p.Y, p.X).TileLock == tl_House)
                t.UnlockTile(p);
            else
                acted = false;
            break;
        default:
            if (t.CheckPassability(p, CanMakeRoads)) {
                TVynPointList one;
                one.AddEntry(p);
                t.SetRoads(one, 0, true);
            } else
                acted = false;
        }
        // The rectangle update and the one-tile update give the same passability.
        std::vector<TPassabilitySet> rect;
        // Copied before the loop below, because UpdatePassabilityAt overwrites the stored sets.
        // Both loops must visit the tiles in the same order, since k alone pairs them.
        for (int y = 1; y < t.MapY; y++)
            for (int x = 1; x < t.MapX; x++)
                rect.push_back(t.Passability(MakePoint(uint16_t(x), uint16_t(y))));
        size_t k = 0;
        for (int y = 1; y < t.MapY; y++)
            for (int x = 1; x < t.MapX; x++) {
                const TVynPoint q = MakePoint(uint16_t(x), uint16_t(y));
                t.UpdatePassabilityAt(q);
                ASSERT_EQ(t.Passability(q), rect[k++]) << "step " << step << " at " << PointToStr(q);
            }
        // The snapshot has to come before the full update, which replaces the ids being tested.
        // Steps that changed nothing are compared too, but not counted in acts.
        const std::vector<uint16_t> local = AllIDs(t);
        t.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
        ASSERT_EQ(local, AllIDs(t)) << "after step " << step << " at " << PointToStr(p);
        if (acted) acts[kind]++;
    }
    // Every kind of change happened often enough for the comparison to mean something.
    for (int k = 0; k < 5; k++) EXPECT_GE(acts[k], 5) << "kind " << k;
}

// Roads laid without updating the areas leave the layer behind; the next update numbers them as a
// rebuild does, not only around its own tile.
TEST(TerrainWalkUpdate, StaleLayerIsRebuiltByTheNextUpdate) {
    TTerrain t;
    asciimap::Build(t, {".......", ".......", ".......", ".......", "......."});
    auto roads = [&](std::initializer_list<TVynPoint> Pts, bool Update) {
        TVynPointList l;
        for (TVynPoint p : Pts) l.AddEntry(p);
        t.SetRoads(l, 0, Update);
    };
    roads({MakePoint(2, 2), MakePoint(3, 2), MakePoint(4, 2)}, true);
    // Passing false leaves the new strip at id 0 although its roads exist.
    roads({MakePoint(2, 5), MakePoint(3, 5)}, false);
    EXPECT_EQ(t.GetRoadConnectID(MakePoint(2, 5)), 0);
    // This tile extends the first strip, three rows away from the stale one. Numbering only around
    // it would leave (2, 5) at 0; instead the upper strip gets 1 and the lower one 2.
    roads({MakePoint(5, 2)}, true);
    EXPECT_EQ(t.GetRoadConnectID(MakePoint(5, 2)), 1);
    EXPECT_EQ(t.GetRoadConnectID(MakePoint(2, 5)), 2);
}

TEST(TerrainWalkUpdate, NoMapYetUpdatesNothing) {
    TTerrain t;
    // The rectangle is not empty, so the calls must cope with the absence of tiles themselves.
    EXPECT_NO_THROW(t.UpdateWalkConnect({wc_Walk, wc_Road}, MakeRect(1, 1, 3, 3), false));
    EXPECT_NO_THROW(t.UpdatePassability(MakeRect(1, 1, 3, 3)));
}
