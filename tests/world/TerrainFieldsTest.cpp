/*
 * Drives a terrain through ticks and edits, and checks how corn, vines and trees grow and fall and
 * how roads, fields and borders change a tile. Growth happens when UpdateState serves a tile, so
 * the growth tests let Visit run ticks until the schedule reaches their tile and then read its
 * age, ground and object. The edit tests build small ASCII maps, change tiles and read the
 * passability and area IDs that must follow. A test that writes a tile's fields directly
 * recomputes those areas itself. The random seed and the sound library are global, so tests set
 * them before use.
 */
#include <gtest/gtest.h>

#include "AsciiMap.h"
#include "Vyn_Random.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Terrain.h"

namespace {

// Takes the column first, whereas Land(y, x) takes the row first: P(3, 2) and Land(2, 3) are the
// same tile.
TVynPoint P(int X, int Y) {
    return MakePoint(uint16_t(X), uint16_t(Y));
}

// A map of grass with MapX x MapY vertices.
void Grass(TTerrain& t, int MapX, int MapY) {
    std::string row(size_t(MapX - 1), '.');
    std::vector<std::string> rows(size_t(MapY - 1), row);
    t.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
    // CreateBlankMap draws heights and rotations from the seeded generator, so a fixed seed gives
    // the same ground in each run.
    SetRandomSeed(1);
    t.CreateBlankMap(MapX, MapY, false);
}

TEST(TerrainGrowth, VisitScheduleCoversEveryTileOncePer200Ticks) {
    // mapY / 2 is 2 for both heights, so with five rows a tick still visits two tiles: on rows 1
    // and 3, or on rows 2 and 4.
    for (int mapY : {4, 5}) {
        TTerrain t;
        Grass(t, 100, mapY);
        // FieldAge counts visits on plain ground without changing anything else.
        for (int y = 1; y <= mapY; y++)
            for (int x = 1; x <= 100; x++) t.Land(y, x).FieldAge = 1;
        for (int tick = 1; tick <= 200; tick++) {
            t.UpdateState();
            // Each visit adds 1 to an age that began at 1, so the sum of FieldAge - 1 is the
            // number of visits so far, for example 6 after tick 3.
            int visited = 0;
            for (int y = 1; y <= mapY; y++)
                for (int x = 1; x <= 100; x++) visited += t.Land(y, x).FieldAge - 1;
            ASSERT_EQ(visited, (tick * (mapY / 2))) << "one tile of each served row per tick, tick " << tick;
        }
        // 200 ticks are 100 odd and 100 even ones. With 100 columns, a served row gets a different
        // column each time, so its tiles are visited once and end at 2. Row 5 is the last row of
        // an odd MapY and stays at 1.
        for (int y = 1; y <= mapY; y++)
            for (int x = 1; x <= 100; x++)
                EXPECT_EQ(t.Land(y, x).FieldAge, (y == 5 ? 1 : 2)) << x << ":" << y << " MapY " << mapY;
    }
}

TEST(TerrainGrowth, TilesOfOneTickAre100ColumnsApart) {
    TTerrain t;
    Grass(t, 256, 4);
    for (int x = 1; x <= 256; x++) t.Land(1, x).FieldAge = 1;
    t.AnimStep = 0; // the next tick is odd: it serves the odd rows
    t.UpdateState();
    std::vector<int> cols;
    for (int x = 1; x <= 256; x++)
        if (t.Land(1, x).FieldAge == 2) cols.push_back(x);
    // Columns 72 and 172 bring the sum to 200 and 300. The next match, 272, lies beyond MapX 256.
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0], 72); // (256 div 2 + 72 + 0) mod 100 = 0
    EXPECT_EQ(cols[1] - cols[0], 100);
}

// Visits the tile n times by moving the schedule straight to it.
void Visit(TTerrain& t, TVynPoint p, int n) {
    for (int i = 0; i < n; i++) {
        // At least one tick runs per pass, so a visit is never counted twice. AnimStep is tested
        // after UpdateState because it advances before the tiles are served. The condition repeats
        // the terrain's own schedule and must change with it. A pass can take up to 200 ticks, and
        // other tiles grow in that time too.
        do t.UpdateState();
        while (
            !(int(p.Y) % 2 == int(t.AnimStep % 2) && ((p.Y * t.MapX) / 2 + p.X + t.AnimStep / 2) % 100 == 0));
    }
}

TEST(TerrainGrowth, CornAndVineStages) {
    TTerrain t;
    Grass(t, 8, 8);
    const TVynPoint c = P(3, 3), v = P(5, 3), ripe = P(3, 5);
    t.SetField(c, 0, ft_Corn);
    EXPECT_EQ(t.Land(c).Terrain, 62);
    EXPECT_EQ(t.Land(c).BorderKind, bk_Field);
    EXPECT_EQ(t.Land(c).BorderSides, 15);
    t.SowCorn(c);
    // Sowing sets the age to 1, so nine visits give age 10 and the tenth gives 11, where the
    // ground turns from 61 to 59.
    Visit(t, c, 9);
    EXPECT_EQ(t.Land(c).Terrain, 61);
    Visit(t, c, 1); // age 11
    EXPECT_EQ(t.Land(c).Terrain, 59);
    Visit(t, c, 11); // age 22
    EXPECT_EQ(t.Land(c).Obj, 58);
    Visit(t, c, 9);
    EXPECT_EQ(t.Land(c).FieldAge, 31);
    // Age 31 is the last one counted. The next visit stores 255 instead of 32, which marks the
    // field as ripe, and puts object 59 on it.
    Visit(t, c, 1);
    EXPECT_EQ(t.Land(c).FieldAge, 255);
    EXPECT_EQ(t.Land(c).Obj, 59);

    // A map's corn object keeps its stage outside the editor: ripe one visit later.
    t.Land(ripe).Obj = 59;
    // The object must be on the tile before SetField, which derives the age from it: object 59
    // gives 31.
    t.SetField(ripe, 0, ft_Corn);
    EXPECT_EQ(t.Land(ripe).FieldAge, 31);
    Visit(t, ripe, 1);
    EXPECT_EQ(t.Land(ripe).FieldAge, 255);

    t.SetField(v, 1, ft_Wine);
    EXPECT_EQ(t.Land(v).Obj, 54);
    EXPECT_TRUE(t.IsWineFieldAt(v));
    Visit(t, v, 24);
    EXPECT_EQ(t.Land(v).Obj, 57);
    EXPECT_EQ(t.Land(v).FieldAge, 255);
    t.Land(v).Obj = TILE_NO_OBJ;
    EXPECT_FALSE(t.IsWineFieldAt(v)); // the ground is still a vineyard
}

TEST(TerrainGrowth, CornInTheEditorStartsBare) {
    TTerrain t;
    t.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
    SetRandomSeed(1);
    // The last argument makes this an editor map. There SetField ignores the stage of the object
    // it finds, so object 59, which gives age 31 in a game map, gives 0.
    t.CreateBlankMap(6, 6, true);
    t.Land(2, 2).Obj = 59;
    t.SetField(P(2, 2), 0, ft_Corn);
    EXPECT_EQ(t.Land(2, 2).FieldAge, 0);
    EXPECT_EQ(t.Land(2, 2).Terrain, 62);
}

// Keeps the effect and tile of each call in order, so a test can check what an action asked to
// play. The other two arguments are dropped.
struct TRecordingSound : TSoundLib {
    std::vector<std::pair<TSoundFX, TVynPoint>> Played;
    void PlayEffectAtTile(TSoundFX S, TVynPoint L, float, bool) override { Played.push_back({S, L}); }
};

TEST(TerrainGrowth, TreesGrowFallAndFinish) {
    TTerrain t;
    Grass(t, 8, 8);
    const TVynPoint p = P(4, 4);
    t.PlaceTree(p, 88);
    EXPECT_TRUE(t.ObjectIsTreeStage(p, 1));
    // The tree starts at age 1, so 11 visits bring it to 12, 13 more to 25 and 15 more to 40.
    Visit(t, p, 11);
    EXPECT_EQ(t.Land(p).Obj, 89);
    Visit(t, p, 13);
    EXPECT_EQ(t.Land(p).Obj, 90);
    Visit(t, p, 15);
    EXPECT_EQ(t.Land(p).TreeAge, 40);
    // Five visits add only one, because a full-grown tree stops counting at 41.
    Visit(t, p, 5);
    EXPECT_EQ(t.Land(p).TreeAge, 41);

    TRecordingSound sound;
    SetSoundLib(&sound);
    t.FallTree(p); // object 90 is stage 3 and stage 4 of kind 1
    // The hook is cleared before an ASSERT can leave the test, or the global would go on pointing
    // at a destroyed local.
    SetSoundLib(nullptr);
    EXPECT_EQ(t.Land(p).Obj, 37);
    ASSERT_EQ(t.FallingTrees.Count, 1);
    EXPECT_EQ(t.FallingTrees.Tag[0], 91u);
    ASSERT_EQ(sound.Played.size(), 1u);
    EXPECT_EQ(sound.Played[0].first, sfx_TreeDown);
    // The tile shows object 37 as soon as FallTree returns, but the entry with object 91 stays in
    // the list until the fourteenth tick.
    for (int i = 0; i < 13; i++) t.UpdateState();
    EXPECT_EQ(t.FallingTrees.Count, 1);
    t.UpdateState(); // AnimStep = start + 15 - 1
    EXPECT_EQ(t.FallingTrees.Count, 0);
    EXPECT_EQ(t.Land(p).TreeAge, 0);
    EXPECT_TRUE(t.CheckPassability(p, CanWalk));

    t.FallTree(P(2, 2)); // no tree: nothing
    EXPECT_EQ(t.FallingTrees.Count, 0);
}

// What a tile's neighbours may do follows every object growth and fall makes at once, so a game
// loaded from a save (which computes it afresh) goes on as the running game does.
TEST(TerrainGrowth, PassabilityFollowsGrowthAndFallsAsALoadComputesIt) {
    TTerrain t;
    Grass(t, 8, 8);
    // Leaves out column MapX and row MapY, which hold vertices but no tiles.
    auto derived = [&] {
        std::vector<uint32_t> d;
        for (int y = 1; y < t.MapY; y++)
            for (int x = 1; x < t.MapX; x++) {
                d.push_back(t.Passability(P(x, y)));
                for (TWalkConnect w : {wc_Walk, wc_Road, wc_Work}) d.push_back(t.GetConnectID(w, P(x, y)));
            }
        return d;
    };
    // The snapshot comes first because the recomputation overwrites the values in place. IDs are
    // compared by number, so a step-by-step update must number the areas just as a full one does.
    // Each check leaves the terrain freshly computed, so the next one tests only what changed
    // since.
    auto expectFresh = [&](const char* What) {
        const std::vector<uint32_t> now = derived();
        const TVynRect all = MakeRect(1, 1, int16_t(t.MapX), int16_t(t.MapY));
        t.UpdatePassability(all);
        t.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
        EXPECT_EQ(now, derived()) << What;
    };
    const TVynPoint p = P(4, 4), c = P(2, 6);
    t.PlaceTree(p, 88);
    t.SetField(c, 0, ft_Corn);
    t.SowCorn(c);
    Visit(t, p, 11);
    ASSERT_EQ(t.Land(p).Obj, 89);
    ASSERT_FALSE(t.CheckPassability(P(5, 4), CanPlantTrees)) << "a young tree blocks planting beside it";
    expectFresh("stage 2");
    Visit(t, p, 13);
    ASSERT_EQ(t.Land(p).Obj, 90);
    expectFresh("stage 3");
    t.FallTree(p);
    ASSERT_EQ(t.Land(p).Obj, 37);
    expectFresh("felled, still falling");
    // The last step is reached by the jump from 31 to 255, so the loop asks for an age of at least
    // 32 and not for 32 itself.
    for (int a : {11, 22, 32}) {
        while (t.Land(c).FieldAge < a) Visit(t, c, 1);
        expectFresh(("corn at " + std::to_string(a)).c_str());
    }
}

TEST(TerrainGrowth, ChooseTreeToPlantByGround) {
    TTerrain t;
    Grass(t, 4, 4);
    // first is an index into stage1 and n is how many entries from there the ground allows.
    // Terrain 26 starts at 6 and draws from 2, so it gives 92 or 121.
    struct Case {
        uint8_t terrain;
        int first, n;
    } cases[] = {{0, 0, 7}, {26, 6, 2}, {16, 8, 5}, {200, 0, 13}};
    const uint8_t stage1[13] = {88, 97, 102, 107, 112, 116, 92, 121, 149, 153, 157, 162, 167};
    for (const Case& c : cases) {
        t.Land(1, 1).Terrain = c.terrain;
        // Seeding twice with the same value lets the test make the method's single draw in
        // advance.
        SetRandomSeed(99);
        const int32_t draw = SeededRandom(c.n);
        SetRandomSeed(99);
        EXPECT_EQ(t.ChooseTreeToPlant(P(1, 1)), stage1[c.first + draw]) << int(c.terrain);
    }
}

TEST(TerrainRoads, LayingAndRemovingUpdateTheRightLayers) {
    TTerrain t;
    asciimap::Build(t, {"......", "......", "......", "......"});
    TVynPointList roads;
    for (int x = 2; x <= 4; x++) roads.AddEntry(P(x, 2));
    t.SetRoads(roads, 2, false);
    EXPECT_TRUE(t.CheckPassability(P(3, 2), CanWalkRoad));
    EXPECT_EQ(t.GetRoadConnectID(P(3, 2)), 0); // not asked to update
    t.SetRoads(roads, 2, true);
    EXPECT_EQ(t.GetRoadConnectID(P(2, 2)), 1);
    EXPECT_EQ(t.GetRoadConnectID(P(4, 2)), 1);
    EXPECT_EQ(t.Land(2, 3).TileOwner, 2);
    EXPECT_FALSE(t.CheckPassability(P(3, 2), CanMakeRoads));

    const uint16_t walkID = t.GetWalkConnectID(P(3, 2));
    // This splits the road into two single tiles, and an area of one tile gets ID 0. The walk area
    // keeps its ID because the bare grass is still walkable.
    t.RemoveRoad(P(3, 2));
    EXPECT_EQ(t.Land(2, 3).TileOwner, -1);
    EXPECT_EQ(t.GetRoadConnectID(P(3, 2)), 0);
    EXPECT_EQ(t.GetRoadConnectID(P(2, 2)), 0); // now single tiles
    EXPECT_EQ(t.GetWalkConnectID(P(3, 2)), walkID);

    // A wall keeps passability but is laid with its owner; a lock cuts the walk area.
    t.SetWall(P(5, 3), 1);
    EXPECT_EQ(t.Land(3, 5).TileOverlay, to_Wall);
    EXPECT_TRUE(t.CanAddField(2, 4, ft_Corn));
    EXPECT_TRUE(t.CanAddField(2, 4, ft_Wall));
    EXPECT_FALSE(t.CanAddField(2, 4, ft_InitWine));
    EXPECT_FALSE(t.CanAddField(7, 4, ft_Road)); // column MapX
    // The map has four tile rows, so locking column 4 in all of them leaves no way round. The two
    // sides become separate areas, and the locked tiles belong to none.
    for (int y = 1; y <= 4; y++) t.SetTileLock(P(4, y), tl_House);
    EXPECT_NE(t.GetWalkConnectID(P(1, 1)), t.GetWalkConnectID(P(5, 1)));
    EXPECT_EQ(t.GetWalkConnectID(P(4, 1)), 0);
    EXPECT_EQ(t.GetConnectID(wc_Work, P(4, 1)), 0);
}

TEST(TerrainRoads, FieldsRestoreTheGroundAndTheAreas) {
    TTerrain t;
    asciimap::Build(t, {"......", "......", "......"});
    const TVynPoint p = P(3, 2);
    t.Land(p).Terrain = 2;
    t.Land(p).Rotation = 3;
    // SetField keeps the old terrain 2 and rotation 3 before writing 55 and 0, so that RemoveField
    // can put them back.
    t.SetField(p, 0, ft_Wine);
    EXPECT_EQ(t.Land(p).Terrain, 55);
    EXPECT_EQ(t.Land(p).Rotation, 0);
    EXPECT_EQ(t.Land(p).BorderKind, bk_Wine);
    EXPECT_FALSE(t.CheckPassability(p, CanMakeFields));
    t.RemoveField(p);
    EXPECT_EQ(t.Land(p).Terrain, 2);
    EXPECT_EQ(t.Land(p).Rotation, 3);
    EXPECT_EQ(t.Land(p).Obj, TILE_NO_OBJ);
    EXPECT_EQ(t.Land(p).BorderKind, bk_None);

    t.Land(p).Obj = 20; // another object stays
    t.SetField(p, 0, ft_Corn);
    t.RemoveField(p);
    EXPECT_EQ(t.Land(p).Obj, 20);
}

TEST(TerrainRoads, VinesLaidAndRemovedSplitAndJoinADiagonalLink) {
    // (2,1) and (3,2) touch only across the north-west vertex of (3,2), where the vines go.
    TTerrain t;
    asciimap::Build(t, {"..##", "##..", "####"});
    // Both sides have two tiles, so each keeps a nonzero ID after the split. With single tiles the
    // split would read as 0.
    ASSERT_EQ(t.GetWalkConnectID(P(1, 1)), 1);
    ASSERT_EQ(t.GetWalkConnectID(P(4, 2)), 1);
    t.SetField(P(3, 2), 0, ft_Wine);
    ASSERT_TRUE(t.CheckPassability(P(3, 2), CanWalk));
    EXPECT_EQ(t.GetWalkConnectID(P(1, 1)), 1);
    EXPECT_EQ(t.GetWalkConnectID(P(4, 2)), 2);
    EXPECT_EQ(t.GetConnectID(wc_Work, P(4, 2)), 2);
    t.RemoveField(P(3, 2)); // the vines go with it
    EXPECT_EQ(t.GetWalkConnectID(P(4, 2)), 1);
    EXPECT_EQ(t.GetConnectID(wc_Work, P(4, 2)), 1);
    // Vineyard ground without vines blocks nothing.
    t.SetField(P(3, 2), 0, ft_InitWine);
    EXPECT_EQ(t.GetWalkConnectID(P(4, 2)), 1);
}

TEST(TerrainRoads, CutCornAndSetVinesFollowDiagonalBlocking) {
    // (3,1) and (2,2) touch only across the north-west vertex of tile (3,2).
    TTerrain t;
    asciimap::Build(t, {"##.", "#.#", "###"});
    t.Land(2, 3).Obj = 58; // corn stalks block diagonal steps
    // The object was written directly, so the areas have to be recomputed here. With the diagonal
    // blocked, each open tile stands alone and gets 0; CutCorn later updates the areas by itself.
    t.UpdateWalkConnect({wc_Walk}, MakeRect(1, 1, 4, 4), true);
    ASSERT_EQ(t.GetWalkConnectID(P(3, 1)), 0);
    t.CutCorn(P(3, 2));
    EXPECT_EQ(t.Land(2, 3).Terrain, 63);
    EXPECT_EQ(t.Land(2, 3).Obj, TILE_NO_OBJ);
    EXPECT_NE(t.GetWalkConnectID(P(3, 1)), 0);
    EXPECT_EQ(t.GetWalkConnectID(P(3, 1)), t.GetWalkConnectID(P(2, 2)));

    TTerrain w;
    asciimap::Build(w, {"##.", "#.#", "###"});
    const uint16_t a = w.GetWalkConnectID(P(3, 1)), b = w.GetWalkConnectID(P(2, 2));
    ASSERT_NE(a, 0);
    ASSERT_EQ(a, b);
    w.SetVines(P(3, 2)); // vines on the crossed vertex's tile split the pair
    EXPECT_EQ(w.GetWalkConnectID(P(3, 1)), 0);
    EXPECT_EQ(w.GetWalkConnectID(P(2, 2)), 0);
}

TEST(TerrainRoads, BordersOfHouseSites) {
    TTerrain t;
    asciimap::Build(t, {".....", ".....", "....."});
    t.SetTileLock(P(2, 2), tl_Fenced);
    t.SetTileLock(P(3, 2), tl_Digging);
    t.UpdateBorders(P(2, 2));
    t.UpdateBorders(P(3, 2));
    EXPECT_EQ(t.Land(2, 2).BorderKind, bk_HousePlan);
    // Two site tiles side by side have no border between them, even with different locks. The left
    // tile lacks side 4, which faces right, and the right tile lacks side 2, which faces left.
    EXPECT_EQ(t.Land(2, 2).BorderSides, 1 | 2 | 8);
    EXPECT_EQ(t.Land(2, 3).BorderSides, 1 | 4 | 8);
    t.IncDigState(P(2, 2));
    t.IncDigState(P(2, 2));
    EXPECT_EQ(t.Land(2, 2).TileOverlay, to_Dig2);
    t.ResetDigState(P(2, 2));
    EXPECT_EQ(t.Land(2, 2).TileOverlay, to_None);
}

} // namespace
