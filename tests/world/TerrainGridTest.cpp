/*
 * Checks the terrain as a grid: how a blank map is drawn, which coordinates are tiles or vertices,
 * how the map is saved and loaded, and where its data tables come from. The save tests share
 * BuildBusyTerrain, which fills a small map, and SaveBytes, whose result stands for the whole
 * saved state when two terrains are compared. Load computes derived values such as passability
 * afresh, so these are compared one by one. Unit pointers go out as IDs through UnitIDOf and come
 * back through ResolveReferences after Load.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AsciiMap.h"
#include "DemoMenu.h"
#include "DataGen_Fonts.h"
#include "DataGen_Sprites.h"
#include "Vyn_Locales.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_AIFields.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"

namespace {

TEST(TerrainGrid, BlankMapDrawsHeightThenRotationPerTile) {
    TTerrain t;
    SetRandomSeed(4321);
    // The width of 300 is cut to 256, the largest size a map can have.
    t.CreateBlankMap(300, 10, false);
    EXPECT_EQ(t.MapX, 256);
    EXPECT_EQ(t.MapY, 10);
    const int32_t after = GetRandomSeed();

    SetRandomSeed(4321);
    for (int y = 1; y <= 10; y++)
        for (int x = 1; x <= 256; x++) {
            // Both values come from one random stream, row by row, so the order of these two draws
            // matters: swapping them would change the whole map. Heights run from 30 to 36 and
            // rotations from 0 to 3.
            int32_t h = 30 + SeededRandom(7);
            int32_t r = SeededRandom(4);
            ASSERT_EQ(t.Land(y, x).Height, h) << x << ":" << y;
            ASSERT_EQ(t.Land(y, x).Rotation, r) << x << ":" << y;
            ASSERT_EQ(t.Land(y, x).Obj, TILE_NO_OBJ);
            ASSERT_EQ(t.Land(y, x).TileOwner, -1);
        }
    EXPECT_EQ(GetRandomSeed(), after); // exactly 2 draws per tile
    EXPECT_NE(gAIFields, nullptr);
    EXPECT_EQ(t.GetRoadConnectID(MakePoint(5, 5)), 0);
}

TEST(TerrainGrid, InsideMapCases) {
    TTerrain t;
    asciimap::Build(t, {"....", "....", "...."}); // MapX 5, MapY 4
    // Tiles run from 1 + inset to MapX - 1 - inset, and vertices one further; rows work the same
    // with MapY. For (4, 2) with inset 1 the last tile column is 3 and the last vertex column is
    // 4, so only the vertex is inside.
    struct Case {
        int x, y, inset;
        bool tile, vertex;
    } cases[] = {
        {1, 1, 0, true, true},  {4, 3, 0, true, true},   {5, 1, 0, false, true},  {1, 4, 0, false, true},
        {5, 4, 0, false, true}, {6, 1, 0, false, false}, {0, 1, 0, false, false}, {1, 1, 1, false, false},
        {2, 2, 1, true, true},  {4, 2, 1, false, true},  {3, 2, 1, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.TileInsideMap(c.x, c.y, uint8_t(c.inset)), c.tile)
            << c.x << ":" << c.y << " inset " << c.inset;
        EXPECT_EQ(t.VertexInsideMap(c.x, c.y, uint8_t(c.inset)), c.vertex) << c.x << ":" << c.y;
    }
    // Land and Passability check against the fixed 256 by 256 grid and not against this 5 by 4
    // map, so a cell outside the map can still be read without an exception.
    EXPECT_THROW(t.Land(0, 1), ERangeError);
    EXPECT_THROW(t.Land(1, 257), ERangeError);
    EXPECT_NO_THROW(t.Land(256, 256));
    EXPECT_THROW(t.Passability(MakePoint(0, 1)), ERangeError);
    EXPECT_THROW(t.Passability(MakePoint(1, 257)), ERangeError);
}

TEST(TerrainGrid, RemovePlayerOwnershipShiftsHigherOwners) {
    TTerrain t;
    asciimap::Build(t, {"...."});
    // Removing player 1 clears that player's tiles to -1 and moves owner 2 down to 1, while -1 and
    // 0 stay.
    const int8_t before[4] = {-1, 0, 1, 2};
    for (int x = 1; x <= 4; x++) t.Land(1, x).TileOwner = before[x - 1];
    t.RemovePlayerOwnership(1);
    const int8_t after[4] = {-1, 0, -1, 1};
    for (int x = 1; x <= 4; x++) EXPECT_EQ(t.Land(1, x).TileOwner, after[x - 1]);
}

// A terrain with something of every saved kind on it.
// With PendingFall the tree is still falling at the end (its tile's derived values are stale until then).
void BuildBusyTerrain(TTerrain& t, bool PendingFall = true) {
    asciimap::Build(t, {"..T...", "..~~..", ".....s", "......"});
    t.Land(2, 2).AvoidBuilding = 255;
    t.Land(3, 3).IsVertexUnit = vu_NESW;
    t.Land(4, 2).Height = 50;
    // The fields above were written directly, so light and passability are brought up to date
    // here. Otherwise they would differ from what a loaded copy computes.
    t.UpdateLighting(MakeRect(1, 1, 7, 5));
    t.UpdatePassability(MakeRect(1, 1, 7, 5));
    TVynPointList roads;
    roads.AddEntry(MakePoint(1, 3));
    roads.AddEntry(MakePoint(2, 3));
    t.SetRoads(roads, 0, true);
    // This ground must be set before SetField, which keeps it under the corn; the save test
    // removes the field later and expects it back.
    t.Land(4, 5).Terrain = 2;
    t.Land(4, 5).Rotation = 3;
    t.SetField(MakePoint(5, 4), 1, ft_Corn);
    t.SetTileLock(MakePoint(6, 1), tl_Fenced);
    t.UpdateBorders(MakePoint(6, 1));
    t.FallTree(MakePoint(3, 1));
    // A fall lasts 14 ticks, so 7 ticks leave it in the list and 20 see it finished.
    for (int i = 0; i < (PendingFall ? 7 : 20); i++) t.UpdateState();
}

std::vector<uint8_t> SaveBytes(const TTerrain& t) {
    TVynMemoryStream s;
    t.Save(s);
    return s.Bytes();
}

TEST(TerrainGrid, SaveLoadSaveGivesIdenticalBytesAndDerivedValues) {
    for (bool pending : {true, false}) {
        TTerrain a;
        BuildBusyTerrain(a, pending);
        const std::vector<uint8_t> first = SaveBytes(a);

        TTerrain b;
        // The tables must be set before Load, which derives passability from them.
        b.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
        TVynMemoryStream s;
        s.LoadFromBytes(first.data(), first.size());
        b.Load(s);
        EXPECT_EQ(SaveBytes(b), first);
        EXPECT_EQ(b.AnimStep, a.AnimStep);
        EXPECT_EQ(b.FallingTrees.Count, pending ? 1 : 0);
        if (pending) continue;
        for (int y = 1; y <= a.MapY; y++)
            for (int x = 1; x <= a.MapX; x++) {
                const TVynPoint p = MakePoint(uint16_t(x), uint16_t(y));
                ASSERT_EQ(a.Land(p).Light, b.Land(p).Light) << x << ":" << y;
                ASSERT_EQ(a.Land(p).BorderKind, b.Land(p).BorderKind) << x << ":" << y;
                ASSERT_EQ(a.Land(p).BorderSides, b.Land(p).BorderSides) << x << ":" << y;
                // Light and borders are compared on all 7 by 5 vertices, but passability and areas
                // only where there is a tile, which excludes column 7 and row 5.
                if (x < a.MapX && y < a.MapY) {
                    ASSERT_EQ(a.Passability(p), b.Passability(p)) << x << ":" << y;
                    for (TWalkConnect l : {wc_Walk, wc_Road, wc_Fish, wc_Work})
                        ASSERT_EQ(a.GetConnectID(l, p), b.GetConnectID(l, p)) << x << ":" << y;
                }
            }
        EXPECT_EQ(b.Land(2, 2).AvoidBuilding, 255);
        EXPECT_EQ(b.Land(3, 3).IsVertexUnit, vu_NESW);
        EXPECT_NE(b.GetRoadConnectID(MakePoint(1, 3)), 0);

        // The ground under the field survives the save.
        b.RemoveField(MakePoint(5, 4));
        EXPECT_EQ(b.Land(4, 5).Terrain, 2);
        EXPECT_EQ(b.Land(4, 5).Rotation, 3);
    }
}

TEST(TerrainGrid, UnitIDsAreSavedAndResolved) {
    TTerrain a;
    asciimap::Build(a, {"..", ".."});
    // A made-up address that serves only as an identity to compare; it must never be dereferenced.
    auto* unit = reinterpret_cast<TVynUnit*>(uintptr_t(0x1000));
    a.Land(1, 2).IsUnit = unit;
    TTerrain::UnitIDOf = [&](const TVynUnit* U) { return U == unit ? 77 : 0; };
    std::vector<uint8_t> bytes = SaveBytes(a);
    // The hook is static and its lambda refers to a local variable, so it is cleared before the
    // test ends.
    TTerrain::UnitIDOf = nullptr;

    TTerrain b;
    TVynMemoryStream s;
    s.LoadFromBytes(bytes.data(), bytes.size());
    b.Load(s);
    b.ResolveReferences([&](int32_t ID) { return ID == 77 ? unit : nullptr; });
    EXPECT_EQ(b.Land(1, 2).IsUnit, unit);
    EXPECT_EQ(b.Land(1, 1).IsUnit, nullptr);
}

TEST(TerrainGrid, DamagedSaveFailsCleanlyAndKeepsTheTerrain) {
    TTerrain a;
    BuildBusyTerrain(a);
    const std::vector<uint8_t> good = SaveBytes(a);

    TTerrain b;
    asciimap::Build(b, {"~~~", "~~~"});
    const std::vector<uint8_t> before = SaveBytes(b);
    // The same terrain takes every damaged stream in turn, so a load that changed part of it
    // before throwing would show up in the byte comparison.
    auto tryLoad = [&](const std::vector<uint8_t>& Bytes) {
        TVynMemoryStream s;
        s.LoadFromBytes(Bytes.data(), Bytes.size());
        EXPECT_THROW(b.Load(s), EStreamError);
        EXPECT_EQ(SaveBytes(b), before);
    };
    for (size_t cut : {size_t(0), size_t(5), size_t(12), size_t(20), good.size() / 2, good.size() - 1})
        tryLoad(std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));

    // Patches a fresh copy each time, so damage does not add up. Numbers are stored low byte
    // first: {0, 2} is 512.
    auto patched = [&](size_t Offset, std::vector<uint8_t> Bytes) {
        std::vector<uint8_t> v = good;
        std::copy(Bytes.begin(), Bytes.end(), v.begin() + long(Offset));
        return v;
    };
    // The marker has a two-byte length and seven characters, which puts MapX at offset 9 and MapY
    // at 11.
    const size_t sizeAt = 2 + 7;          // after the marker string
    tryLoad(patched(sizeAt, {1, 0}));     // MapX 1
    tryLoad(patched(sizeAt, {1, 1}));     // MapX 257
    tryLoad(patched(sizeAt + 2, {0, 2})); // MapY 512
    const size_t falling = sizeAt + 8;    // count, points, tags, start steps
    // The offsets below hold for a list with one entry: the count is at 17, the point's X at 21
    // and the object at 25.
    ASSERT_EQ(a.FallingTrees.Count, 1);
    tryLoad(patched(falling, {0xFF, 0xFF, 0xFF, 0xFF})); // count -1
    tryLoad(patched(falling + 4, {0, 0}));               // falling tree at X 0
    tryLoad(patched(falling + 4, {7, 0}));               // X = MapX: no tile
    tryLoad(patched(falling + 8, {0, 1}));               // object 256
    // Tile records come last, 17 bytes per vertex, here 17 * 7 * 5 = 595 bytes, so their start is
    // found by counting back from the end. Bytes 6 and 8 of the first record are its lock and
    // owner.
    const size_t tiles = good.size() - size_t(17 * a.MapX * a.MapY);
    tryLoad(patched(tiles + 6, {9}));    // no such lock
    tryLoad(patched(tiles + 8, {0x7F})); // owner 127
}

TEST(TerrainGrid, ObjectTableFollowsTheMapElements) {
    // gMapElem is global, so it is reset before the test fills it and again at the end.
    ResetMapElements();
    gMapElem[90].DiagonalBlocked = 1;
    // Any nonzero value sets the flag; the 7 itself is not carried over.
    gMapElem[90].AllBlocked = 7;
    gMapElem[91].Anim.Count = 15;
    gMapElem[88].CanBeRemoved = 1;
    const TTerrainObjectData d = TerrainObjectDataFromMapElements();
    EXPECT_EQ(d.Flags[90], of_DiagonalBlocked | of_AllBlocked);
    EXPECT_EQ(d.Flags[88], of_CanBeRemoved);
    EXPECT_EQ(d.AnimCount[91], 15);
    EXPECT_EQ(d.Flags[TILE_NO_OBJ], 0);
    ResetMapElements();
}

TEST(TerrainGrid, CreateTakesTheTablesOfTheLoadedGameData) {
    EXPECT_EQ(TTerrain().TileData().Flags[48], 0); // no resource loader: no tables
    TTempExeDir exe;
    WriteDemoPack(exe.Path());
    WriteDemoSprites(exe.Path());
    WriteDemoFonts(exe.Path());
    {
        TDemoMenu menu(exe.Path());
        // The terrain takes its tables when it is constructed, so the menu that loads the game
        // data must exist first.
        TTerrain t;
        const TTerrainTileData want = TerrainTileDataFromTileset(*menu.Res->Tileset());
        EXPECT_EQ(std::memcmp(&t.TileData(), &want, sizeof(want)), 0);
        EXPECT_TRUE(t.TileData().Flags[48] & tf_Water);
        EXPECT_EQ(t.ObjectData().Flags[90] & (of_AllBlocked | of_DiagonalBlocked), of_DiagonalBlocked);
        EXPECT_TRUE(t.ObjectData().Flags[1] & of_AllBlocked);
    }
    ResetMapElements();
}

TEST(TerrainGrid, SavingAnEditorMapIsRefused) {
    TTerrain t;
    t.CreateBlankMap(4, 4, true);
    TVynMemoryStream s;
    // The refusal comes before the first byte is written, so the stream stays empty.
    EXPECT_THROW(t.Save(s), EAssertionFailed);
    EXPECT_EQ(s.Size(), 0);
}

} // namespace
