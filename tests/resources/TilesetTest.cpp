/*
 * Checks how a tileset is read from pattern.dat and what it answers about the 256 tile ids. The
 * tests build the file's bytes in memory, write them to a temporary directory and construct a
 * TVynTileset from the path, which does the reading. Answers that depend on the file, such as
 * walkable and roadable, are compared with bytes the test placed, while terrain kinds and deposit
 * amounts are checked on a tileset whose file is absent. Other tests cover damaged input, a round
 * trip, the check before a game starts and the CSV export.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <set>

#include "DataGen_Common.h"
#include "DataGen_Demo.h"
#include "DataGen_Tileset.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_ResourceCheck.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

namespace {

// Both ends of a range are included, so {31, 33} adds 31, 32 and 33, and a single id is written as
// a range with equal ends.
std::set<int> Ids(std::initializer_list<std::pair<int, int>> Ranges) {
    std::set<int> s;
    for (auto [a, b] : Ranges)
        for (int i = a; i <= b; i++) s.insert(i);
    return s;
}

} // namespace

TEST(Tileset, ReadsRecordsAndTileTableAtTheirOffsets) {
    TTempDir dir;
    std::vector<uint8_t> bytes = PatternDatBytes(TGenPattern());
    // The size is asserted before the markers go in because the indexing below is unchecked and
    // reaches almost to the end of the buffer.
    ASSERT_EQ(bytes.size(), size_t(PATTERN_DAT_SIZE));
    // Markers written straight into the bytes prove the reader's offsets.
    bytes[6 * 7 + 1] = 1;                      // tile 7 walkable
    // Records are 6 bytes per tile, so 256 of them fill the first 1536 bytes and this marker lands
    // at 6 * 200 + 2 = 1202.
    bytes[6 * 200 + 2] = 5;                    // tile 200 roadable
    bytes[6 * 255 + 3] = 77;                   // debug byte of tile 255
    bytes[1536 + 0] = 11;                      // row 0, column 0, byte 0
    // A table row takes 301 bytes: 30 entries of 10 bytes and one byte that is skipped. Row 2
    // starts at 1536 + 602 = 2138, and byte 9 of column 29 is 299 further on, at 2437.
    bytes[1536 + 2 * 301 + 29 * 10 + 9] = 99;  // row 2, column 29, byte 9
    bytes[1536 + 3 * 301 + 300] = 0xEE;        // the skipped byte after row 3
    bytes[1536 + 29 * 301 + 29 * 10 + 9] = 42; // the last entry's last byte
    WriteFileBytes(dir.File("pattern.dat"), bytes);

    TVynTileset t(dir.File("pattern.dat"));
    EXPECT_TRUE(t.Loaded());
    EXPECT_TRUE(t.IsWalkable(7));
    EXPECT_FALSE(t.IsRoadable(7));
    EXPECT_TRUE(t.IsRoadable(200));
    EXPECT_FALSE(t.IsWalkable(200));
    EXPECT_EQ(t.PatternDAT[255][3], 77);
    EXPECT_EQ(t.TileTable[0][0][0], 11);
    EXPECT_EQ(t.TileTable[2][29][9], 99);
    // Row 3's extra byte is at 2739 and row 4 begins at 2740. A reader that forgot to skip would
    // put 0xEE here and shift every later row.
    EXPECT_EQ(t.TileTable[4][0][0], 0); // the skipped byte went nowhere
    EXPECT_EQ(t.TileTable[29][29][9], 42);
    EXPECT_EQ(t.CRC, Adler32OfFile(dir.File("pattern.dat")));
}

TEST(Tileset, FixedIdSets) {
    // With no file to read, the sets below can only come from tables built into the code.
    TVynTileset t("/nonexistent/pattern.dat");
    const std::set<int> water = {48,  114, 115, 119, 192, 193, 194, 196, 200,
                                 208, 209, 210, 211, 235, 236, 240, 244};
    const std::set<int> sand = Ids({{31, 33},
                                    {70, 71},
                                    {99, 100},
                                    {102, 103},
                                    {108, 109},
                                    {112, 113},
                                    {116, 117},
                                    {169, 169},
                                    {173, 173},
                                    {181, 181},
                                    {189, 189}});
    const std::set<int> soil =
        Ids({{0, 3},   {5, 6},     {8, 9},     {11, 11},   {13, 14},   {16, 21},   {26, 28},
             {34, 39}, {47, 47},   {49, 49},   {55, 58},   {64, 69},   {72, 80},   {84, 89},
             {93, 98}, {180, 180}, {182, 183}, {188, 188}, {190, 191}, {220, 220}, {247, 247}});
    // These are the ids for which AllowsFactor is false, so the comparison in the loop is against
    // a count of 0, not 1.
    const std::set<int> noFactor = Ids({{7, 7},
                                        {15, 15},
                                        {24, 24},
                                        {50, 50},
                                        {53, 53},
                                        {144, 151},
                                        {156, 165},
                                        {198, 199},
                                        {202, 202},
                                        {206, 206}});
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    // Going through all ids also proves that nothing outside a set is accepted.
    for (int id = 0; id < 256; id++) {
        SCOPED_TRACE(id);
        uint8_t i = uint8_t(id);
        EXPECT_EQ(t.IsWater(i), water.count(id) == 1);
        EXPECT_EQ(t.IsSand(i), sand.count(id) == 1);
        EXPECT_EQ(t.IsSoil(i), soil.count(id) == 1);
        EXPECT_EQ(t.AllowsFactor(i), noFactor.count(id) == 0);
        EXPECT_EQ(t.IsCornField(i), id >= 59 && id <= 63);
        // Tile 55 is in the soil set as well, so the terrain kinds are not mutually exclusive.
        EXPECT_EQ(t.IsWineField(i), id == 55);
    }
}

TEST(Tileset, DepositTables) {
    TVynTileset t("/nonexistent/pattern.dat");
    int stone[256] = {}, coal[256] = {}, iron[256] = {}, gold[256] = {};
    // Stone has two runs of five tiles, 128 to 132 and 133 to 137, each rising from 1 to 5. The
    // other deposits have one run of four.
    for (int i = 0; i < 5; i++) stone[128 + i] = stone[133 + i] = i + 1;
    for (int i = 0; i < 4; i++) {
        coal[152 + i] = i + 1;
        iron[148 + i] = i + 1;
        gold[144 + i] = i + 1;
    }
    for (int id = 0; id < 256; id++) {
        SCOPED_TRACE(id);
        EXPECT_EQ(t.StoneAmount(uint8_t(id)), stone[id]);
        EXPECT_EQ(t.CoalAmount(uint8_t(id)), coal[id]);
        EXPECT_EQ(t.IronAmount(uint8_t(id)), iron[id]);
        EXPECT_EQ(t.GoldAmount(uint8_t(id)), gold[id]);
    }
    // Literal values at the edges of the second run, independent of the arithmetic that filled the
    // arrays: the amount restarts at 1, ends at 5 and is 0 on the next tile.
    EXPECT_EQ(t.StoneAmount(133), 1);
    EXPECT_EQ(t.StoneAmount(137), 5);
    EXPECT_EQ(t.StoneAmount(138), 0);
}

// An absent file is not an error at this stage: construction succeeds with a zero checksum. A file
// that exists but is too short throws instead.
TEST(Tileset, MissingFileLeavesEverythingEmpty) {
    TTempDir dir;
    TVynTileset t(dir.File("pattern.dat"));
    EXPECT_FALSE(t.Loaded());
    EXPECT_EQ(t.CRC, 0u);
    for (int id = 0; id < 256; id++) {
        EXPECT_FALSE(t.IsWalkable(uint8_t(id)));
        EXPECT_FALSE(t.IsRoadable(uint8_t(id)));
    }
}

TEST(Tileset, ShortFileIsAnErrorNamingTheFile) {
    TTempDir dir;
    std::vector<uint8_t> bytes = PatternDatBytes(DemoPattern());
    // The cuts fall at an empty file, inside the records, exactly between records and tile table,
    // and one byte before the end.
    for (size_t len : {size_t(0), size_t(100), size_t(1536), size_t(PATTERN_DAT_SIZE - 1)}) {
        SCOPED_TRACE(len);
        WriteFileBytes(dir.File("pattern.dat"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + len));
        try {
            TVynTileset t(dir.File("pattern.dat"));
            FAIL() << "a short pattern.dat loaded";
        } catch (const EStreamError& e) {
            EXPECT_NE(std::string(e.what()).find("pattern.dat"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("too short"), std::string::npos) << e.what();
        }
    }
}

TEST(Tileset, FindsTheFileIgnoringCaseAndIgnoresExtraBytes) {
    TTempDir dir;
    std::vector<uint8_t> bytes = PatternDatBytes(DemoPattern());
    bytes.push_back(1); // beyond the format: not read, but part of the checksum
    // The name on disk differs in case from the one requested, which matters on file systems that
    // distinguish case.
    WriteFileBytes(dir.File("PATTERN.DAT"), bytes);
    TVynTileset t(dir.File("pattern.dat"));
    EXPECT_TRUE(t.Loaded());
    EXPECT_EQ(t.CRC, Adler32OfBytes(bytes.data(), bytes.size()));
}

TEST(Tileset, DemoTilesetSaveLoadSaveIsIdentical) {
    TTempDir dir;
    TGenPattern demo = DemoPattern();
    SavePatternDat(dir.File("pattern.dat"), demo);
    TVynTileset t(dir.File("pattern.dat"));
    ASSERT_TRUE(t.Loaded());

    TGenPattern again;
    // Only the records and the tile table are copied back. Bytes the tileset does not keep come
    // from a fresh TGenPattern, so they must equal the demo's for the files to match.
    std::memcpy(again.Records, t.PatternDAT, sizeof(again.Records));
    std::memcpy(again.TileTable, t.TileTable, sizeof(again.TileTable));
    EXPECT_EQ(PatternDatBytes(again), ReadFileBytes(dir.File("pattern.dat")));

    // The demo has open ground, water and rock that can be walked but not built on.
    EXPECT_TRUE(t.IsWalkable(0) && t.IsRoadable(0));
    EXPECT_TRUE(t.IsWater(48) && !t.IsWalkable(48) && !t.IsRoadable(48));
    EXPECT_TRUE(t.IsWalkable(130) && !t.IsRoadable(130));
    EXPECT_TRUE(t.IsSoil(0) && t.IsSand(31) && t.IsWalkable(31));
}

TEST(Tileset, GameStartRefusesMissingTilesetOrMapElements) {
    TTempDir dir;
    SavePatternDat(dir.File("pattern.dat"), DemoPattern());
    TVynTileset good(dir.File("pattern.dat"));
    TVynTileset missing(dir.File("none/pattern.dat"));
    TVynMapElements noElems;
    EXPECT_FALSE(noElems.LoadFromFile(dir.File("mapelem.dat")));
    try {
        // Both arguments are unusable here, and the error must name the tileset's path, so the
        // tileset is checked before the map elements.
        CheckDataForGameStart(missing, noElems);
        FAIL() << "a game started without a tileset";
    } catch (const EGameError& e) {
        EXPECT_NE(std::string(e.what()).find("none/pattern.dat"), std::string::npos) << e.what();
    }
    try {
        CheckDataForGameStart(good, noElems);
        FAIL() << "a game started without map elements";
    } catch (const EGameError& e) {
        EXPECT_NE(std::string(e.what()).find("mapelem.dat"), std::string::npos) << e.what();
    }
    // Reset before the load and again at the end, so this test neither starts from nor leaves
    // behind loaded map elements.
    ResetMapElements();
    TVynMapElements elems;
    SaveDataBytes(dir.File("mapelem.dat"), MapElemDatBytes(DemoMapElements()));
    ASSERT_TRUE(elems.LoadFromFile(dir.File("mapelem.dat")));
    EXPECT_NO_THROW(CheckDataForGameStart(good, elems));
    ResetMapElements();
}

TEST(Tileset, PatternExport) {
    TTempExeDir exe;
    TGenPattern g;
    g.Records[0][3] = 7;
    g.TileTable[0][0][0] = 1, g.TileTable[0][0][1] = 2, g.TileTable[0][0][2] = 3, g.TileTable[0][0][3] = 4;
    SavePatternDat(exe.File("pattern.dat"), g);
    // The switch has to be on before the tileset is constructed, since nothing else in the test
    // triggers the export.
    TScopedSwitch exportOn(SW_EXPORT_PATTERN, true);
    TVynTileset t(exe.File("pattern.dat"));
    std::string csv = ReadFileText(exe.File("Pattern.csv"));
    // Tiles are numbered from 1 and followed by byte 3 of their record, so tile 0 with value 7
    // gives "1 7". Searching backwards from position 0 makes this a prefix test.
    EXPECT_EQ(csv.rfind("PatternDAT\r\n1 7;2 0;", 0), 0u);
    // The first three bytes of an entry are joined by underscores and the other seven follow as
    // digits: 1, 2, 3, then 4 and six zeros.
    EXPECT_NE(csv.find("\r\nTileTable\r\n1_2_3 4000000;0_0_0 0000000;"), std::string::npos);
    size_t lines = 0;
    for (size_t p = 0; (p = csv.find("\r\n", p)) != std::string::npos; p += 2) lines++;
    // Two heading lines, 256 tiles at 16 to a line, and one line for each of the 30 table rows.
    EXPECT_EQ(lines, 1u + 16u + 1u + 30u);
}
