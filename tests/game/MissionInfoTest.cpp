/*
 * Loads generated mission scripts with two light parsers and checks what they report.
 * TMissionParserInfo reads the facts for a map list: sizes, player count and goal texts.
 * TMissionParserPreview packs each tile into 32 bits, with terrain, height, owner and a revealed
 * flag from the lowest byte up, and keeps a colour and a start location for each player. The tests
 * write the script and its map side by side in a temporary folder, load the script, then read the
 * parser's fields; damaged input has to end in a false result and the expected error text.
 */
#include <gtest/gtest.h>

#include "DataGen_Maps.h"
#include "DataGen_Missions.h"
#include "TestSupport.h"
#include "Vyn_MissionScriptInfo.h"
#include "Vyn_ResourcePalettes.h"
#include "WorldFixture.h"

namespace {

// A map whose tile (X, Y) has the terrain X + 16 Y and the height X + Y.
TDataGenMap NumberedMap(int32_t X, int32_t Y) {
    // Tiles count from 1. The terrain keeps only its low byte: (32, 24) gives 32 + 384 = 416,
    // stored as 160. On the 12 x 8 map the largest value is 140, so the tile compared below does
    // not wrap.
    TDataGenMap m(X, Y);
    for (int32_t y = 1; y <= Y; y++)
        for (int32_t x = 1; x <= X; x++) {
            m.At(x, y).Terrain = uint8_t(x + 16 * y);
            m.At(x, y).Height = uint8_t(x + y);
        }
    return m;
}

// Short scripts are mostly letters, which the fifth rule would take for scrambled; a comment of
// digits, outside every command, makes them read like the long, number-heavy scripts of real maps.
TDataGenMission Script() {
    TDataGenMission m;
    m.Line("// 0000000000 0000000000 0000000000 0000000000 0000000000 0000000000");
    return m;
}

void WriteMission(const TTempDir& Dir, const TDataGenMission& M, const TDataGenMap& Map,
                  bool Scrambled = true) {
    // The map shares the script's folder and base name, which is where the parsers find it.
    DataGenWriteMission(Dir.File("m.dat"), M, Scrambled);
    DataGenWriteMap(Dir.File("m.map"), Map);
}

// Owners row by row ('.' none), then the revealed tiles ('#').
std::string Owners(const TMissionParserPreview& P) {
    std::string s;
    for (int32_t y = 1; y <= P.fMapY; y++) {
        for (int32_t x = 1; x <= P.fMapX; x++) {
            // The cast keeps bits 16 to 23 and drops the revealed flag above them. One digit for
            // each tile is enough for owners up to 9.
            const uint8_t owner = uint8_t(P.GetTileInfo(x, y) >> 16);
            s += owner ? char('0' + owner) : '.';
        }
        s += '\n';
    }
    return s;
}
std::string Revealed(const TMissionParserPreview& P) {
    std::string s;
    for (int32_t y = 1; y <= P.fMapY; y++) {
        // Byte 3 is nonzero on a revealed tile, whoever owns it.
        for (int32_t x = 1; x <= P.fMapX; x++) s += (P.GetTileInfo(x, y) >> 24) ? '#' : '.';
        s += '\n';
    }
    return s;
}

} // namespace

TEST(MissionInfo, ReadsWhatTheMapListShows) {
    TTempDir dir;
    TDataGenMission m = Script();
    m.SetMap("m").Cmd("SET_TACTIC").Cmd("SET_MAX_PLAYER", {3}).Cmd("SET_CURR_PLAYER", {0});
    m.Cmd("SET_HUMAN_PLAYER", {1}).Cmd("SET_UNIT", {0, 1, 1});
    // The first number is the goal's condition and the second its status: {4, 0} becomes "Troops
    // True, ", and the lost goal {3, 1} becomes "StoreSchoolBarracks False, ".
    m.Cmd("ADD_GOAL", {4, 0, 0, 1})
        .Cmd("ADD_GOAL", {2, 0, 0, 600})
        .Cmd("ADD_GOAL", {9, 0})
        .Cmd("ADD_GOAL", {1, 2});
    m.Cmd("ADD_LOST_GOAL", {3, 1, 0, 0});
    WriteMission(dir, m, NumberedMap(32, 24));
    TMissionParserInfo info(false);
    ASSERT_TRUE(info.LoadMission(dir.File("m.dat"))) << info.fFatalErrors;
    const TMissionInfo& i = info.fMissionInfo;
    EXPECT_EQ(i.MapPath, "data\\mission\\smaps\\m.map");
    EXPECT_EQ(i.MapSizeX, 32);
    EXPECT_EQ(i.MapSizeY, 24);
    EXPECT_EQ(i.MissionMode, 1);
    EXPECT_EQ(i.PlayerCount, 3);
    // The number is kept as the script has it, from 0; the preview parser counts its players from
    // 1 instead.
    EXPECT_EQ(i.HumanPlayerID, 1);
    EXPECT_EQ(i.VictoryCond, "Troops True, Time True, "); // goals outside the tables add nothing
    EXPECT_EQ(i.DefeatCond, "StoreSchoolBarracks False, ");
    EXPECT_EQ(info.fMinorErrors, "");
}

TEST(MissionInfo, DamagedMapsAndCountsFail) {
    // Eight bytes with the two sizes and no tiles. This is all the info parser needs, as the
    // "good" case loads from it.
    auto header = [](int32_t X, int32_t Y) {
        TVynMemoryStream s;
        s.WriteInteger(X);
        s.WriteInteger(Y);
        return s.Bytes();
    };
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Map; // empty: no map file
        int32_t Players;
        std::string Fatal;
    };
    const std::string tooBig = "MissionParser can't open the map because it's too big.|";
    const std::vector<TCase> cases = {
        {"good", header(256, 2), 8, ""},
        {"wide", header(257, 32), 2, tooBig},
        {"tall", header(32, 257), 2, tooBig},
        {"negative", header(32, -1), 2, "MissionParser can't open the map because its size is invalid.|"},
        {"short", {1, 0, 0, 0, 1}, 2, "MissionParser can't open the map because it's too short.|"},
        {"missing map", {}, 2, ""},
        {"nine players", header(32, 32), 9, "MissionParser can't read the player count 9.|"},
        {"no players", header(32, 32), 0, "MissionParser can't read the player count 0.|"},
        {"negative players", header(32, 32), -120, "MissionParser can't read the player count -120.|"},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        TDataGenMission m = Script();
        m.SetMap("m").Cmd("SET_MAX_PLAYER", {c.Players});
        DataGenWriteMission(dir.File("m.dat"), m);
        if (!c.Map.empty()) WriteFileBytes(dir.File("m.map"), c.Map);
        TMissionParserInfo info(false);
        const bool ok = info.LoadMission(dir.File("m.dat"));
        // A missing map fails the load without a fatal error text, so the result cannot be told
        // from fFatalErrors alone.
        EXPECT_EQ(ok, c.Fatal.empty() && !c.Map.empty()) << c.Name;
        EXPECT_EQ(info.fFatalErrors, c.Fatal) << c.Name;
        // The count has to stay within 0 to 8 after a failed load too, for instance when the
        // script asks for 9 or -120.
        EXPECT_GE(info.fMissionInfo.PlayerCount, 0) << c.Name;
        EXPECT_LE(info.fMissionInfo.PlayerCount, 8) << c.Name;
    }
}

TEST(MissionPreview, KnownScriptGivesTilesOwnersSightAndPlayers) {
    TTempDir dir;
    TDataGenMission m = Script();
    m.SetMap("m").Cmd("SET_MAX_PLAYER", {2});
    // Script coordinates and player numbers start at 0, map tiles and preview players at 1:
    // CENTER_SCREEN 3 2 becomes the tile (4, 3), and player 0 becomes player 1.
    m.Cmd("SET_CURR_PLAYER", {0})
        .Cmd("SET_HUMAN_PLAYER", {0})
        .Cmd("SET_MAP_COLOR", {5})
        .Cmd("CENTER_SCREEN", {3, 2});
    // CLEAR_UP 2 2 1 is a circle of radius 1 about (3, 3), so it reveals that tile and its four
    // direct neighbours.
    m.Cmd("SET_STREET", {0, 0})
        .Cmd("SET_FIELD", {1, 0})
        .Cmd("SET_WINEFIELD", {2, 0})
        .Cmd("CLEAR_UP", {2, 2, 1});
    m.Cmd("SET_STREET", {200, 3}); // off the map
    m.Cmd("SET_CURR_PLAYER", {1}).Cmd("SET_MAP_COLOR", {6}).Cmd("CLEAR_UP", {255});
    m.Cmd("SET_STOCK", {4, 3});                                // store at (5, 4), its roads at (3..5, 5)
    m.Cmd("SET_UNIT", {0, 9, 1}).Cmd("SET_UNIT", {24, 10, 1}); // a serf at (10, 2); a wolf paints nothing
    m.Cmd("SET_GROUP", {14, 9, 5, 0, 3, 3});                   // three militia about (10, 6) facing north
    WriteMission(dir, m, NumberedMap(12, 8));

    TVynPalData pal;
    // The first palette byte ends up lowest in the colour and the top byte is FF, so 1, 2, 3 gives
    // 0xFF030201.
    pal.Palette[5][0] = 1, pal.Palette[5][1] = 2, pal.Palette[5][2] = 3;
    pal.Palette[6][0] = 9;
    TMissionParserPreview prev(false, &worldfix::TestHouseDat(), &worldfix::TestUnitDat(), &pal);
    ASSERT_TRUE(prev.LoadMission(dir.File("m.dat"))) << prev.fFatalErrors;
    EXPECT_EQ(prev.fMapX, 12);
    EXPECT_EQ(prev.fMapY, 8);
    EXPECT_EQ(prev.fHumanPlayer, 1);
    // Stays at the last SET_CURR_PLAYER, 1 in the script and 2 here.
    EXPECT_EQ(prev.fCurrentPlayer, 2);
    // Terrain in byte 0, height in byte 1.
    EXPECT_EQ(prev.GetTileInfo(7, 8) & 0xFFFF, uint32_t(7 + 16 * 8) | uint32_t(15) << 8);
    // Columns run from 1 to 12, so 13 and 0 lie just off the map and give 0.
    EXPECT_EQ(prev.GetTileInfo(13, 1), 0u);
    EXPECT_EQ(prev.GetTileInfo(0, 1), 0u);

    // The store's footprint, its road row, the serf and a row of three militia.
    EXPECT_EQ(Owners(prev), "111.........\n"
                            "..222....2..\n"
                            "..222.......\n"
                            "..222.......\n"
                            "..222.......\n"
                            "........222.\n"
                            "............\n"
                            "............\n");
    // Only the human player's sight; the other player's CLEAR_UP 255 reveals nothing.
    EXPECT_EQ(Revealed(prev), "............\n"
                              "..#.........\n"
                              ".###........\n"
                              "..#.........\n"
                              "............\n"
                              "............\n"
                              "............\n"
                              "............\n");
    EXPECT_EQ(prev.GetPlayerCenter(1).Color, 0xFF030201u);
    EXPECT_EQ(prev.GetPlayerCenter(1).StartingLoc, MakePoint(4, 3));
    EXPECT_EQ(prev.GetPlayerCenter(2).Color, 0xFF000009u);
    // Player 2 has no CENTER_SCREEN and keeps the point (0, 0).
    EXPECT_EQ(prev.GetPlayerCenter(2).StartingLoc, MakePoint(0, 0));
    // A player number past the eighth gives an empty record.
    EXPECT_EQ(prev.GetPlayerCenter(9).Color, 0u);
}

TEST(MissionPreview, HumanSightAndClearUp) {
    TTempDir dir;
    TDataGenMission m = Script();
    m.SetMap("m").Cmd("SET_CURR_PLAYER", {1}).Cmd("SET_HUMAN_PLAYER", {1}).Cmd("CLEAR_UP", {255});
    // Written unscrambled, so the parser has to recognise a plain script as well.
    WriteMission(dir, m, NumberedMap(8, 8), false);
    TMissionParserPreview prev(false, &worldfix::TestHouseDat(), &worldfix::TestUnitDat());
    ASSERT_TRUE(prev.LoadMission(dir.File("m.dat")));
    for (int32_t y = 1; y <= 8; y++)
        for (int32_t x = 1; x <= 8; x++) EXPECT_EQ(prev.GetTileInfo(x, y) >> 24, 1u);

    // Without SET_HUMAN_PLAYER nothing is revealed, while owners are painted.
    TDataGenMission n = Script();
    n.SetMap("m")
        .Cmd("SET_CURR_PLAYER", {0})
        .Cmd("CLEAR_UP", {255})
        .Cmd("SET_UNIT", {0, 3, 3})
        .Cmd("CLEAR_UP", {3, 3, 5});
    // The same parser loads again, with the files overwritten. The sight of the first mission
    // covered the map and must not remain.
    WriteMission(dir, n, NumberedMap(8, 8));
    ASSERT_TRUE(prev.LoadMission(dir.File("m.dat")));
    for (int32_t y = 1; y <= 8; y++)
        for (int32_t x = 1; x <= 8; x++) EXPECT_EQ(prev.GetTileInfo(x, y) >> 24, 0u);
    // Only the owner byte is compared: SET_UNIT 0 3 3 puts a serf of player 1 on (4, 4).
    EXPECT_EQ(prev.GetTileInfo(4, 4) >> 16 & 0xFF, 1u);
}

TEST(MissionPreview, DamagedMapsAndHostileValuesFailCleanly) {
    auto header = [](int32_t X, int32_t Y, size_t Tiles) {
        TVynMemoryStream s;
        s.WriteInteger(X);
        s.WriteInteger(Y);
        std::vector<uint8_t> b = s.Bytes();
        // A tile takes 23 bytes in the map file. For a 4 x 4 map, 15 tiles make 8 + 345 bytes
        // where 8 + 368 are needed.
        b.resize(b.size() + Tiles * 23);
        return b;
    };
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Map;
        std::string Fatal;
    };
    const std::string bad = "Can't open the map cos it has too big dimensions|";
    const std::vector<TCase> cases = {
        {"wide", header(257, 4, 257 * 4), bad},
        {"negative", header(-4, 4, 0), bad},
        {"zero", header(0, 0, 0), bad},
        {"short header", {4, 0, 0}, "Map file %s is too short|"},
        {"short tiles", header(4, 4, 15), "Map file %s is too short|"},
        {"missing", {}, "Map file %s could not be found|"},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        TDataGenMission m = Script();
        m.SetMap("m").Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_STREET", {0, 0});
        DataGenWriteMission(dir.File("m.dat"), m);
        if (!c.Map.empty()) WriteFileBytes(dir.File("m.map"), c.Map);
        TMissionParserPreview prev(false);
        EXPECT_FALSE(prev.LoadMission(dir.File("m.dat"))) << c.Name;
        std::string fatal = c.Fatal;
        // The message holds the map's full path, which is known only once this case's temporary
        // folder exists.
        if (fatal.find("%s") != std::string::npos) fatal.replace(fatal.find("%s"), 2, dir.File("m.map"));
        EXPECT_EQ(prev.fFatalErrors, fatal) << c.Name;
        // The script lays a road on (1, 1), so 0 shows that nothing is painted when the map fails.
        EXPECT_EQ(prev.GetTileInfo(1, 1), 0u) << c.Name;
    }

    // Values at the edges of 32 bits, bad directions, no units per row, huge groups.
    TTempDir dir;
    TDataGenMission m = Script();
    m.SetMap("m").Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
    // Going from script to map coordinates adds 1, which would overflow 32 bits for 2147483647;
    // squaring that radius would overflow them too.
    m.Cmd("CLEAR_UP", {2147483647, -2147483647 - 1, 2147483647}).Cmd("CLEAR_UP", {3, 3, 2147483647});
    m.Cmd("SET_STREET", {2147483647, 2147483647}).Cmd("SET_HOUSE", {11, -2147483647 - 1, 5});
    m.Cmd("SET_GROUP", {14, 3, 3, 99, 3, 5})
        .Cmd("SET_GROUP", {14, 3, 3, 0, 0, 5})
        .Cmd("SET_GROUP", {14, 3, 3, 0, -4, 5});
    // A column one unit wide and 2147483647 long: only the part on the map can matter, and the
    // load has to come to an end. Facing north from (4, 4), its second unit stands on (4, 5).
    m.Cmd("SET_GROUP", {14, 3, 3, 0, 1, 2147483647})
        .Cmd("SET_UNIT", {2147483647, 1, 1})
        .Cmd("SET_MAP_COLOR", {256});
    // Script player 8 would be a ninth player, so the colour and centre after it have no player to
    // go to.
    m.Cmd("SET_CURR_PLAYER", {8}).Cmd("SET_MAP_COLOR", {3}).Cmd("CENTER_SCREEN", {1, 1});
    WriteMission(dir, m, NumberedMap(6, 6));
    TMissionParserPreview prev(false, &worldfix::TestHouseDat(), &worldfix::TestUnitDat());
    EXPECT_TRUE(prev.LoadMission(dir.File("m.dat")));
    EXPECT_EQ(prev.GetTileInfo(6, 6) >> 24, 1u);        // the huge circle about (4, 4) reveals the map
    EXPECT_EQ(prev.GetTileInfo(4, 5) >> 16 & 0xFF, 1u); // the one-per-row column behind the leader
}

TEST(MissionPreview, DemoMissionsPaintTheirPlayers) {
    TTempDir dir;
    DataGenWriteDemoMaps(dir.Path());
    TMissionParserPreview prev(false, &worldfix::TestHouseDat(), &worldfix::TestUnitDat());
    ASSERT_TRUE(prev.LoadMission(dir.File("Maps/Highlands/Highlands.dat"))) << prev.fFatalErrors;
    EXPECT_EQ(prev.fHumanPlayer, 1);
    EXPECT_EQ(prev.GetPlayerCenter(1).StartingLoc, MakePoint(81, 89));
    EXPECT_EQ(prev.GetPlayerCenter(3).StartingLoc, MakePoint(111, 63));
    // A store's road row lies one tile below it and runs from two columns to its left up to its
    // own: for (81, 89) that is (79..81, 90).
    EXPECT_EQ(prev.GetTileInfo(79, 90) >> 16 & 0xFF, 1u);   // a road below the human's store
    EXPECT_EQ(prev.GetTileInfo(111, 108) >> 16 & 0xFF, 2u); // a serf of the first computer player
    EXPECT_EQ(prev.GetTileInfo(81, 89) >> 24, 1u);          // the human sees its store
    EXPECT_EQ(prev.GetTileInfo(111, 105) >> 24, 0u);        // but not its neighbours
    ASSERT_TRUE(prev.LoadMission(dir.File("Maps/Meadow/Meadow.dat"))) << prev.fFatalErrors;
    EXPECT_EQ(prev.GetTileInfo(32, 32) >> 24, 1u); // CLEAR_UP 255
    // The parser is used for a third mission, so start locations left from the earlier loads must
    // not be taken for this one's.
    ASSERT_TRUE(prev.LoadMission(dir.File("MapsMP/Highlands/Highlands.dat"))) << prev.fFatalErrors;
    for (int p = 1; p <= 4; p++) EXPECT_NE(prev.GetPlayerCenter(p).StartingLoc, MakePoint(0, 0)) << p;
}
