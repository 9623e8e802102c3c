/*
 * Tests the builder for mission scripts and the demo missions made with it. The first test chains
 * builder calls and compares the collected text, then its plain and scrambled bytes. The second
 * writes the demo maps into two folders, compares them, and reads one mission's script, events and
 * texts back.
 */
#include <gtest/gtest.h>

#include "DataGen_Demo.h"
#include "DataGen_Maps.h"
#include "DataGen_Missions.h"
#include "TestSupport.h"
#include "Vyn_TextLibrary.h"

TEST(DataGenMission, WritesCommandsAndScrambles) {
    TDataGenMission m;
    // SetMap wraps the bare name in a fixed folder and extension. The calls can be chained, and
    // each command ends with CR LF.
    m.SetMap("m")
        .Cmd("SET_MAX_PLAYER", {2})
        .Line()
        .Cmd("SET_TACTIC")
        .CmdKey("SET_AI_ATTACK", "TYPE", {1, -1});
    // Line adds a CR LF but Raw does not, so the script ends right after the last word.
    m.Line("//end").Raw("!!SET_TACTIC");
    const std::string text =
        "!SET_MAP \"data\\mission\\smaps\\m.map\"\r\n!SET_MAX_PLAYER 2\r\n\r\n!SET_TACTIC\r\n"
        "!SET_AI_ATTACK TYPE 1 -1\r\n//end\r\n!!SET_TACTIC";
    EXPECT_EQ(m.Text(), text);
    EXPECT_EQ(m.Bytes(false), std::vector<uint8_t>(text.begin(), text.end()));
    const std::vector<uint8_t> scrambled = m.Bytes(true, 0x5A);
    ASSERT_EQ(scrambled.size(), text.size());
    // Scrambling XORs each byte with the same key: the length stays the same, and a second pass
    // with that key restores the text.
    for (size_t i = 0; i < text.size(); i++) EXPECT_EQ(scrambled[i], uint8_t(text[i]) ^ 0x5A);
    // With no key given, the default key is used.
    EXPECT_EQ(m.Bytes(true)[0], uint8_t('!') ^ DATAGEN_MISSION_SCRAMBLE_KEY);
}

TEST(DataGenMission, DemoWritesEachMissionBesideItsMap) {
    TTempDir a, b;
    const std::vector<std::string> files = DataGenWriteDemoMaps(a.Path());
    // The returned names are relative to the target folder, so the lists of two different folders
    // can be compared, and so can the files they name.
    EXPECT_EQ(DataGenWriteDemoMaps(b.Path()), files);
    for (const std::string& f : files) EXPECT_EQ(ReadFileBytes(a.File(f)), ReadFileBytes(b.File(f))) << f;
    for (const char* f :
         {"Maps/Highlands/Highlands.dat", "Maps/Highlands/Highlands.evt", "Maps/Highlands/Highlands.eng.libx",
          "Maps/Highlands/Highlands.txt", "Maps/Meadow/Meadow.dat", "Maps/Meadow/Meadow.eng.libx",
          "MapsMP/Highlands/Highlands.map", "MapsMP/Highlands/Highlands.dat",
          "Tutorials/Town Tutorial/Town Tutorial.map", "Tutorials/Town Tutorial/Town Tutorial.dat",
          "Tutorials/Town Tutorial/Town Tutorial.evt", "Tutorials/Town Tutorial/Town Tutorial.eng.libx",
          "Tutorials/Battle Tutorial/Battle Tutorial.map", "Tutorials/Battle Tutorial/Battle Tutorial.dat",
          "Tutorials/Battle Tutorial/Battle Tutorial.evt", "Tutorials/Battle Tutorial/Battle Tutorial.eng.libx"})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
    // The multiplayer map is the same file, byte for byte, as the single-player one.
    EXPECT_EQ(ReadFileBytes(a.File("MapsMP/Highlands/Highlands.map")),
              ReadFileBytes(a.File("Maps/Highlands/Highlands.map")));

    // The .dat is the scrambled script; the events hold the timed and the delayed message.
    const TDataGenDemoMission building = DataGenDemoMissionBuilding();
    // The mission is built anew here, so this match also depends on the builder giving the same
    // script on each run.
    EXPECT_EQ(ReadFileBytes(a.File("Maps/Highlands/Highlands.dat")), building.Script.Bytes(true));
    EXPECT_NE(ReadFileText(a.File("Maps/Highlands/Highlands.evt")).find("TIME -1 600 SHOW_MESSAGE 0 3\r\n"),
              std::string::npos);

    // The mission texts load through the text library under the mission's pattern.
    WriteDemoPack(a.Path());
    TTextLibrary lib(a.File("data/text/"), "eng");
    lib.LoadMissionStrings(a.File("Maps/Highlands/Highlands.%s.libx"));
    EXPECT_EQ(lib.GetMissionString(3), building.Texts.at(3));
}
