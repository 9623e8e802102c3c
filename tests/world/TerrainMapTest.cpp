/*
 * Checks how a terrain is loaded from and saved to the binary map format, down to single bytes.
 * Sample maps are built in memory, turned into bytes, written to a temporary directory, loaded
 * into a TTerrain and compared with what it writes back. The layout used throughout is an 8-byte
 * size, 23 bytes per tile row by row, a 22-byte header, 17-byte extra records and a free tail.
 * Failed loads and saves are also run, to check that the terrain or file from before survives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "AsciiMap.h"
#include "DataGen_Maps.h"
#include "TestSupport.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"

namespace {

// Takes column first, then row. The cast wraps negative input, so -1 would become 65535.
TVynPoint P(int X, int Y) {
    return MakePoint(uint16_t(X), uint16_t(Y));
}

TDataGenMap SampleMap() {
    TDataGenMap m(6, 5);
    for (int y = 1; y <= 5; y++)
        for (int x = 1; x <= 6; x++) {
            // Values vary from tile to tile, so a misplaced record shows up. Tile (3, 3), for
            // example, gets terrain 2, height 34 and rotation 1, which reappear as 02, 22 and 01
            // in the pinned inner record of the round-trip test.
            TDataGenMapTile& t = m.At(x, y);
            t.Terrain = uint8_t((x + y) % 4);
            t.Height = uint8_t(28 + x + y);
            t.Rotation = uint8_t((x * y) % 4);
        }
    m.At(2, 2).Obj = 90;  // stage 3 and 4 of kind 1: starts grown
    m.At(3, 2).Obj = 104; // stage 3 of kind 3
    m.At(4, 3).Obj = 88;  // sapling
    m.At(2, 4).Terrain = 48;
    m.Tail = {1, 2, 3, 4, 5};
    DataGenMapComputeLight(m);
    return m;
}

void LoadTerrain(TTerrain& t, const std::string& File) {
    t.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
    t.LoadMapFile(File, false);
}

TEST(TerrainMap, RoundTripKeepsGroundAndTailAndWritesFixedFiller) {
    TTempDir dir;
    const TDataGenMap m = SampleMap();
    const std::vector<uint8_t> in = DataGenMapBytes(m);
    std::vector<uint8_t> odd = in;
    // Offset 11 of each record is overwritten in the loaded file only. The result is later
    // compared with the untouched bytes, so a writer that passed the 0x77 through would fail.
    for (int i = 0; i < 30; i++) odd[size_t(8 + i * 23 + 11)] = 0x77; // a skipped byte
    WriteFileBytes(dir.File("a.map"), odd);

    TTerrain t;
    LoadTerrain(t, dir.File("a.map"));
    EXPECT_EQ(t.MapX, 6);
    EXPECT_EQ(t.MapY, 5);
    EXPECT_EQ(t.MapTail, m.Tail);
    // Land takes the row first, unlike At and P: Land(2, 3) is the tree set with At(3, 2), and
    // Land(3, 4) the sapling from At(4, 3).
    EXPECT_EQ(t.Land(2, 2).TreeAge, 40);
    EXPECT_EQ(t.Land(2, 3).TreeAge, 25);
    EXPECT_EQ(t.Land(3, 4).TreeAge, 1);
    EXPECT_EQ(t.GetRoadConnectID(P(1, 1)), 0);
    EXPECT_NE(t.GetWalkConnectID(P(1, 1)), 0);

    t.SaveMapFile(dir.File("sub/b.map"));
    std::vector<uint8_t> out = ReadFileBytes(dir.File("sub/b.map"));
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); i++) {
        // Offset 1 of each record is the light, which the game recomputes for water, so it cannot
        // be compared with the input and is checked against Land below.
        const bool lightByte = i >= 8 && i < 8 + 30 * 23 && (i - 8) % 23 == 1;
        if (!lightByte) {
            ASSERT_EQ(out[i], in[i]) << "byte " << i;
        }
    }
    // Light byte: Round((Light + 1) x 16); the water tile is brightened by the game.
    for (int y = 1; y <= 5; y++)
        for (int x = 1; x <= 6; x++) {
            const uint8_t b = out[size_t(8 + ((y - 1) * 6 + (x - 1)) * 23 + 1)];
            EXPECT_EQ(b, uint8_t(std::nearbyint((t.Land(y, x).Light + 1) * 16))) << x << ":" << y;
            // Tiles on the border carry Light -1, and (-1 + 1) x 16 gives 0.
            if (x == 1 || y == 1 || x == 6 || y == 5) {
                EXPECT_EQ(b, 0);
            }
        }
    // Byte 14: 205 on the last row or column, else 0 on the first, else 255.
    auto b14 = [&](int x, int y) { return out[size_t(8 + ((y - 1) * 6 + (x - 1)) * 23 + 14)]; };
    // The last row or column wins over the first: (1, 5) lies on both kinds of edge and still gets
    // 205.
    EXPECT_EQ(b14(6, 1), 205);
    EXPECT_EQ(b14(1, 5), 205);
    EXPECT_EQ(b14(1, 1), 0);
    EXPECT_EQ(b14(3, 1), 0);
    EXPECT_EQ(b14(3, 3), 255);
    // The filler, pinned byte for byte: the size, one inner tile (light byte aside), the header
    // of the extra records and the first record.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), HexBytes("06 00 00 00 05 00 00 00"));
    // Skips two full rows and two tiles, which makes this the record of tile (3, 3).
    std::vector<uint8_t> inner(out.begin() + 8 + (2 * 6 + 2) * 23, out.begin() + 8 + (2 * 6 + 3) * 23);
    inner[1] = 0;
    EXPECT_EQ(inner, HexBytes("02 00 22 01 00 FF FF FF FF FF FF 00 00 00 FF FF CD 00 00 00 00 00 00"));
    const size_t extra = 8 + 30 * 23;
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + long(extra), out.begin() + long(extra) + 22 + 17),
              HexBytes("00 00 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 11 00 00 00"
                       " CD CD CD CD CD CD CD CD CD CD CD CD CD CD CD CD FF"));
}

// Guards against a writer that recognises fields by their terrain number alone and swaps in other
// ground where no field was laid.
TEST(TerrainMap, GroundThatLooksLikeAFieldIsWrittenBackAsItWasRead) {
    // Vineyard ground with a vine, corn-field ground with and without stalks, as a map may hold
    // them without any field laid.
    TTempDir dir;
    TDataGenMap m = SampleMap();
    m.At(2, 2) = {55, 31, 3, 56, 16};
    m.At(3, 3) = {60, 32, 2, 58, 16};
    m.At(4, 3) = {61, 33, 1, 255, 16};
    m.At(5, 4) = {55, 34, 2, 255, 16};
    const std::vector<uint8_t> in = DataGenMapBytes(m);
    WriteFileBytes(dir.File("a.map"), in);
    TTerrain t;
    LoadTerrain(t, dir.File("a.map"));
    const std::vector<uint8_t> out = t.MapFileBytes();
    ASSERT_EQ(out.size(), in.size());
    for (int k = 0; k < 30; k++)
        for (int b : {0, 2, 3, 5}) {
            const size_t i = size_t(8 + k * 23 + b);
            EXPECT_EQ(out[i], in[i]) << "tile " << k << " byte " << b;
        }
}

TEST(TerrainMap, FieldsAreWrittenWithTheGroundUnderThem) {
    TTempDir dir;
    TTerrain t;
    asciimap::Build(t, {"....", "....", "...."});
    // Ground is set before SetField, because the file must hold what lay there before the field,
    // not the field's own look.
    t.Land(2, 2).Terrain = 3;
    t.Land(2, 2).Rotation = 2;
    t.Land(2, 3).Terrain = 1;
    t.Land(2, 3).Rotation = 1;
    t.SetField(P(2, 2), 0, ft_Wine);
    t.SetField(P(3, 2), 0, ft_Corn);
    t.Land(2, 3).Obj = 58;
    // On the border too, the byte follows Light: (1 + 1) x 16 = 32.
    t.Land(1, 1).Light = 1;
    const std::vector<uint8_t> out = t.MapFileBytes();
    auto rec = [&](int x, int y) { return &out[size_t(8 + ((y - 1) * 5 + (x - 1)) * 23)]; };
    EXPECT_EQ(rec(2, 2)[0], 3);
    EXPECT_EQ(rec(2, 2)[3], 2);
    EXPECT_EQ(rec(2, 2)[5], 255);
    EXPECT_EQ(rec(3, 2)[0], 1);
    EXPECT_EQ(rec(3, 2)[3], 1);
    EXPECT_EQ(rec(3, 2)[5], 58);
    EXPECT_EQ(rec(1, 1)[1], 32);
    // Three rows of four playable tiles make a 5 x 4 map: 20 tile records, and 5 + 4 = 9 extra
    // records.
    EXPECT_EQ(out.size(), size_t(8 + 20 * 23 + 22 + 9 * 17));
}

TEST(TerrainMap, BadFilesAreClearErrorsAndLoadNothing) {
    TTempDir dir;
    const std::vector<uint8_t> good = DataGenMapBytes(SampleMap());
    TTerrain t;
    asciimap::Build(t, {"~~", "~~"});
    const std::vector<uint8_t> before = t.MapFileBytes();

    // The terrain's bytes are compared after each failure, so a loader that changes the map before
    // it has checked the whole file is caught.
    auto expectBad = [&](const std::vector<uint8_t>& Bytes, const std::string& Why) {
        WriteFileBytes(dir.File("bad.map"), Bytes);
        EXPECT_THROW(t.LoadMapFile(dir.File("bad.map"), false), EGameError) << Why;
        EXPECT_EQ(t.MapFileBytes(), before) << Why;
    };
    auto withInt = [&](size_t Offset, int32_t V) {
        std::vector<uint8_t> v = good;
        std::memcpy(&v[Offset], &V, 4);
        return v;
    };
    EXPECT_THROW(t.LoadMapFile(dir.File("missing.map"), false), EGameError);
    EXPECT_EQ(t.MapFileBytes(), before);
    // The cuts fall inside MapX and MapY, after four whole tile records (8 + 4 x 23 = 100), before
    // the extra header, one byte short of its end, and five bytes into the first extra record.
    for (size_t cut : {size_t(0), size_t(3), size_t(7), size_t(100), size_t(8 + 30 * 23),
                       size_t(8 + 30 * 23 + 21), size_t(8 + 30 * 23 + 22 + 5)})
        expectBad(std::vector<uint8_t>(good.begin(), good.begin() + long(cut)),
                  "cut at " + std::to_string(cut));
    // Offset 0 is MapX and offset 4 is MapY; 257 is one above the largest accepted size.
    for (size_t at : {size_t(0), size_t(4)}) {
        WriteFileBytes(dir.File("big.map"), withInt(at, 257));
        try {
            t.LoadMapFile(dir.File("big.map"), false);
            ADD_FAILURE() << "257 at " << at << " was accepted";
        } catch (const EAssertionFailed& E) {
            EXPECT_STREQ(E.what(), "Can't open the map cos it has too big dimensions");
        }
        EXPECT_EQ(t.MapFileBytes(), before);
    }
    expectBad(withInt(4, 1000000), "MapY huge");
    expectBad(withInt(0, 1), "MapX 1");
    expectBad(withInt(4, -5), "MapY negative");
    const size_t header = 8 + 30 * 23;
    // The record count starts two bytes into the extra header. The file has 11 records, and its 5
    // tail bytes are too few for a twelfth of 17.
    expectBad(withInt(header + 2, -1), "negative count");
    expectBad(withInt(header + 2, 12), "count beyond the file");

    // A longer tail than the map allows is cut to MapX x MapY + 16 bytes.
    TDataGenMap m = SampleMap();
    m.Tail.assign(100, 9);
    DataGenWriteMap(dir.File("long.map"), m);
    LoadTerrain(t, dir.File("long.map"));
    EXPECT_EQ(t.MapTail.size(), size_t(30 + 16));
}

TEST(TerrainMap, FailedWriteKeepsThePreviousMap) {
    TTempDir dir;
    TTerrain t;
    asciimap::Build(t, {"..", ".."});
    t.SaveMapFile(dir.File("m.map"));
    const std::vector<uint8_t> first = ReadFileBytes(dir.File("m.map"));
    // A wider map gives different bytes, so any overwriting of the first file would be noticed.
    asciimap::Build(t, {"...", "..."});
    std::filesystem::create_directory(dir.File("m.map.tmp")); // the temporary file cannot be made
    EXPECT_THROW(t.SaveMapFile(dir.File("m.map")), EGameError);
    EXPECT_EQ(ReadFileBytes(dir.File("m.map")), first);
}

TEST(TerrainMap, DemoMapsLoad) {
    TTempDir dir;
    DataGenWriteDemoMaps(dir.Path());
    TTerrain t;
    LoadTerrain(t, dir.File("Maps/Highlands/Highlands.map"));
    EXPECT_EQ(t.MapX, 128);
    EXPECT_TRUE(t.CheckPassability(P(96, 32), CanFish));
    EXPECT_GT(t.StoneAmountAt(30, 96), 0);
    EXPECT_EQ(t.Land(82, 72).Obj, 59); // corn stalks of a field
    EXPECT_EQ(t.Land(82, 73).Obj, 58);
    // Loading into the same terrain must replace the larger map, size included.
    LoadTerrain(t, dir.File("Maps/Meadow/Meadow.map"));
    EXPECT_EQ(t.MapX, 32);
}

} // namespace
