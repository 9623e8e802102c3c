/*
 * These tests write campaign folders into a temporary program folder and run them through the
 * campaign list: scan, load, unlock, save and read back. A list takes a campaign's description and
 * texts from its folder, while unlocked maps come from a separate progress file that is matched by
 * short title, so a scan has to come before LoadProgress. Texts and background pictures are
 * appended to shared libraries, which makes the indexes a campaign gets depend on what was loaded
 * before it. Damaged input is expected to leave earlier values alone or count as no progress.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DataGen_Campaigns.h"
#include "DataGen_Demo.h"
#include "DataGen_Fonts.h"
#include "DataGen_Sprites.h"
#include "DataGen_Maps.h"
#include "DataGen_Texts.h"
#include "DemoMenu.h"
#include "TestSupport.h"
#include "Vyn_Campaigns.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_Render.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_TextLibrary.h"

namespace {

// A program folder with a text library of five texts installed, and a log.
class CampaignsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only texts 0 and 4 are given, yet the library spans indexes 0 to 4. The first campaign
        // added therefore gets its texts from index 5.
        WriteLibxFile(Exe.File("data/text/text.eng.libx"), {{0, "a"}, {4, "e"}});
        FOldTexts = gTextLibrary;
        gTextLibrary = new TTextLibrary(Exe.File("data/text/"), "eng");
        FOldLog = gLog;
        gLog = new TVynLog(Exe.File("Logs/test.log"));
    }
    // The objects made in SetUp are deleted before the earlier globals are put back. The library
    // goes first, while gLog still points to this test's log.
    void TearDown() override {
        delete gTextLibrary;
        gTextLibrary = FOldTexts;
        delete gLog;
        gLog = FOldLog;
    }
    std::string LogText() const { return ReadFileText(Exe.File("Logs/test.log")); }
    std::string Campaigns() const { return ExeDir + "Campaigns/"; }
    std::string Progress() const { return ExeDir + "Saves/Campaigns.dat"; }

    TTempExeDir Exe;

private:
    TTextLibrary* FOldTexts = nullptr;
    TVynLog* FOldLog = nullptr;
};

// Gives every map values of its own, so a mixed-up index shows: map i has its flag at (100 + i,
// 200 + i), i * 10 route nodes and text position i. Map 2 thus has 20 nodes, the most a
// description may hold.
TGenCampaign ThreeMaps(const std::string& Title = "ABC") {
    TGenCampaign c;
    c.ShortTitle = Title;
    c.Title = "The " + Title + " campaign";
    c.MapTitleFormat = "Map %d of three";
    for (uint16_t i = 0; i < 3; i++) {
        TGenCampaignMap m;
        m.FlagX = uint16_t(100 + i);
        m.FlagY = uint16_t(200 + i);
        // Node k is (k, k + 1), so the last node of map 2 is (19, 20).
        for (uint16_t k = 0; k < i * 10; k++) m.Nodes.push_back({uint16_t(k), uint16_t(k + 1)}); // 0, 10, 20
        m.TextPos = uint8_t(i);
        m.Briefing = "Briefing " + std::to_string(i);
        c.Maps.push_back(m);
    }
    return c;
}

} // namespace

TEST_F(CampaignsTest, ScanFindsGeneratedCampaignsWithTheirMapsAndTexts) {
    DataGenWriteCampaign(ExeDir, ThreeMaps());
    // Neither a folder without a description nor a loose file beside the campaign folders may
    // become an entry. The count of 1 below checks both.
    ForceDirectories(Campaigns() + "NotACampaign");
    WriteFileText(Campaigns() + "stray.cmp", "x");

    TVynCampaignsCollection list;
    list.ScanFolder(Campaigns());
    ASSERT_EQ(list.GetCount(), 1);
    const TVynCampaign& c = *list.GetCampaign(0);
    EXPECT_EQ(c.Path, Campaigns() + "ABC/");
    EXPECT_EQ(c.ShortTitle, "ABC");
    ASSERT_EQ(c.MapCount, 3);
    ASSERT_EQ(c.Maps.size(), 3u);
    EXPECT_EQ(c.Maps[1].Flag, MakePoint(101, 201));
    EXPECT_EQ(c.Maps[2].NodeCount, 20);
    EXPECT_EQ(c.Maps[2].Nodes[19], MakePoint(19, 20));
    EXPECT_EQ(c.Maps[0].NodeCount, 0);
    EXPECT_EQ(c.Maps[2].TextPos, 2);
    EXPECT_EQ(c.UnlockedMaps, 0);
    EXPECT_EQ(c.BackGroundPic, MakePic(rx_GUIMainH, 0)); // no images.rxx

    EXPECT_EQ(c.FirstTextIndex, 5); // after the five texts of the library
    EXPECT_EQ(c.GetCampaignTitle(), "The ABC campaign");
    // Map indexes start at 0 but the number put into the title format starts at 1, so index 1
    // reads "Map 2 of three".
    EXPECT_EQ(c.GetMissionTitle(1), "Map 2 of three");
    EXPECT_EQ(c.GetMissionBriefing(2), "Briefing 2");
    // Folder and file names join the short title with a two-digit number from 1: index 0 gives
    // ABC01. The path is built from title and index alone, so index 9 below gives ABC10 although
    // the campaign has three maps.
    EXPECT_EQ(c.GetMissionFile(0), Campaigns() + "ABC/ABC01/ABC01.dat");
    EXPECT_EQ(c.GetBriefingAudioFile(9, "ger"), Campaigns() + "ABC/ABC10/ABC10.ger.mp3");

    // An index equal to the count is already out of range and raises an assertion instead of
    // returning null.
    EXPECT_THROW(list.GetCampaign(1), EAssertionFailed);
    TVynCampaignsCollection none;
    // A missing folder gives an empty list and no exception.
    none.ScanFolder(ExeDir + "NoSuchFolder/");
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(CampaignsTest, DamagedDescriptionsAreRefusedAndLeftOutOfTheList) {
    TGenCampaign manyNodes = ThreeMaps("NOD");
    // Makes the description state 21 nodes, one more than the limit.
    manyNodes.NodeCountOverride = 21;
    const std::vector<uint8_t> good = CampaignInfoBytes(ThreeMaps());
    // The short title becomes part of the mission paths, so one with "../" in it would name files
    // outside the campaign's own folder.
    TGenCampaign unsafe = ThreeMaps("../up");
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"more than 20 nodes", CampaignInfoBytes(manyNodes)},
        {"cut in the last map", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"cut in the title", std::vector<uint8_t>(good.begin(), good.begin() + 3)},
        {"unsafe short title", CampaignInfoBytes(unsafe)},
    };
    for (const auto& k : cases) {
        WriteFileBytes(Exe.File("info.cmp"), k.Bytes);
        TVynCampaign c;
        // A value set beforehand shows whether a failed load changes anything. LoadFromFile has to
        // read and check the whole description before it touches the object, even when the fault
        // lies in the last byte.
        c.ShortTitle = "OLD";
        EXPECT_THROW(c.LoadFromFile(Exe.File("info.cmp")), EStreamError) << k.Name;
        EXPECT_EQ(c.ShortTitle, "OLD") << k.Name;
        EXPECT_EQ(c.MapCount, 0) << k.Name;
        EXPECT_TRUE(c.Maps.empty()) << k.Name;
    }

    // The same bad description now sits in a scanned folder. ScanFolder must not pass the
    // exception on: it logs the reason, drops that folder and still lists the good one.
    DataGenWriteCampaign(ExeDir, manyNodes);
    DataGenWriteCampaign(ExeDir, ThreeMaps());
    TVynCampaignsCollection list;
    list.ScanFolder(Campaigns());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCampaign(0)->ShortTitle, "ABC");
    EXPECT_NE(LogText().find("NOD/ skipped: Campaign map has 21 route nodes"), std::string::npos)
        << LogText();

    // A description missing when the campaign is loaded leaves it without maps.
    TVynCampaign bare;
    // Unlike LoadFromFile on damaged bytes, LoadFromPath does not throw here. With MapCount at 0,
    // the request for 3 unlocked maps is then cut to 0.
    bare.LoadFromPath(Campaigns() + "Gone/");
    EXPECT_EQ(bare.MapCount, 0);
    bare.SetUnlockedMaps(3);
    EXPECT_EQ(bare.UnlockedMaps, 0);
}

TEST_F(CampaignsTest, WinningMapZeroWritesTheProgressAndItReadsBack) {
    DataGenWriteCampaign(ExeDir, ThreeMaps());
    TVynCampaignsCollection list;
    list.ScanFolder(Campaigns());
    ASSERT_EQ(list.GetCount(), 1);
    // UnlockNextMap works on the campaign and map named here, so SetActive has to come first.
    // Winning map 0 raises UnlockedMaps from 0 to 1.
    list.SetActive(list.GetCampaign(0), 0);
    list.UnlockNextMap();
    list.SaveProgress(Progress()); // Saves/ does not exist yet

    const std::vector<uint8_t> bytes = ReadFileBytes(Progress());
    // All numbers are little-endian: a four-byte file mark (65261), a four-byte entry count of 1,
    // then for the entry a two-byte title length of 3, the letters "ABC" and one byte with the
    // unlocked maps.
    EXPECT_EQ(bytes, HexBytes("ED FE 00 00  01 00 00 00  03 00 41 42 43  01"));
    EXPECT_NE(LogText().find("Campaigns.dat saved"), std::string::npos);

    // Load and save again: the same bytes.
    TVynCampaignsCollection again;
    again.ScanFolder(Campaigns());
    again.LoadProgress(Progress());
    EXPECT_EQ(again.GetCampaign(0)->UnlockedMaps, 1);
    again.SaveProgress(Exe.File("copy.dat"));
    EXPECT_EQ(ReadFileBytes(Exe.File("copy.dat")), bytes);
    // Saving must leave no temporary file next to the finished one.
    EXPECT_FALSE(FileExists(Progress() + ".tmp"));
}

TEST_F(CampaignsTest, TruncatedOrForeignProgressReadsAsNoProgress) {
    DataGenWriteCampaign(ExeDir, ThreeMaps("ABC"));
    DataGenWriteCampaign(ExeDir, ThreeMaps("XYZ"));
    const std::vector<uint8_t> full = CampaignProgressBytes({{"ABC", 2}, {"XYZ", 1}});
    // Loads the bytes into a fresh list and packs both results into one number, ABC in the tens
    // and XYZ in the units: 2 and 1 give 21. A new list per call keeps the progress of one case
    // out of the next.
    auto unlocked = [&](const std::vector<uint8_t>& File) {
        WriteFileBytes(Progress(), File);
        TVynCampaignsCollection list;
        list.ScanFolder(Campaigns());
        list.LoadProgress(Progress());
        return list.CampaignByTitle("ABC")->UnlockedMaps * 10 + list.CampaignByTitle("XYZ")->UnlockedMaps;
    };
    EXPECT_EQ(unlocked(full), 21);
    // Tries every shorter length, from the empty file to one byte missing. Where the cut falls
    // behind the complete ABC entry, keeping that entry would give 20, so the expected 0 shows
    // that entries are applied only once the whole file has been read.
    for (size_t n = 0; n < full.size(); n++)
        EXPECT_EQ(unlocked(std::vector<uint8_t>(full.begin(), full.begin() + n)), 0) << n << " bytes";
    EXPECT_NE(LogText().find("Campaigns.dat is damaged, progress ignored"), std::string::npos);

    // The second argument replaces the file mark. 65262 is one more than the 65261 of a real file,
    // and it gets a log message different from the one for damage.
    EXPECT_EQ(unlocked(CampaignProgressBytes({{"ABC", 2}}, 65262)), 0);
    EXPECT_NE(LogText().find("Campaigns.dat is not a progress file"), std::string::npos);
    // A count beyond the bytes of the file is damage too, not a long loop.
    std::vector<uint8_t> huge = full;
    // Bytes 4 to 7 hold the entry count, lowest byte first. This makes it 0x7FFFFFFF, the largest
    // positive signed 32-bit number.
    huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F;
    EXPECT_EQ(unlocked(huge), 0);
    // Entries of campaigns that are gone are skipped; a missing file is no progress.
    EXPECT_EQ(unlocked(CampaignProgressBytes({{"Gone", 2}, {"XYZ", 2}})), 2);
    TVynCampaignsCollection list;
    list.LoadProgress(Exe.File("missing.dat"));
}

TEST_F(CampaignsTest, ProgressNeverGoesBackNorBeyondTheLastMap) {
    TVynCampaign c;
    c.MapCount = 8;
    // The result is the won map plus one, never below the old value and never above MapCount - 1,
    // here 7. Winning map 2 with 5 unlocked stays at 5, and winning map 7 stays at 7. For 255 the
    // sum is 256, which no longer fits a byte and would wrap to 0, so it has to be limited before
    // it is stored.
    const struct {
        uint8_t Before;
        int32_t Won; // the map won, from 0
        uint8_t After;
    } cases[] = {{5, 2, 5}, {0, 0, 1}, {3, 6, 7}, {7, 7, 7}, {0, 254, 7}, {0, 255, 7}};
    TVynCampaignsCollection list;
    for (const auto& k : cases) {
        c.UnlockedMaps = k.Before;
        // The list accepts a campaign it does not own. It works on this very object through the
        // pointer, so the object has to live until the unlock is done.
        list.SetActive(&c, uint8_t(k.Won));
        list.UnlockNextMap();
        EXPECT_EQ(c.UnlockedMaps, k.After) << int(k.Before) << " won " << k.Won;
    }
    list.SetActive(nullptr, 0);
    list.UnlockNextMap(); // no active campaign: nothing

    // The switch has to be on before the campaign is loaded, since loading applies it:
    // UnlockedMaps starts at the map count of 3 instead of 0.
    TScopedSwitch<bool> all(SW_UNLOCK_ALL_CAMPAIGN_MAPS, true);
    DataGenWriteCampaign(ExeDir, ThreeMaps());
    TVynCampaign open;
    open.LoadFromPath(Campaigns() + "ABC/");
    EXPECT_EQ(open.UnlockedMaps, 3);
}

TEST_F(CampaignsTest, ProgressOfTitlesDifferingInCaseGoesToTheLaterCampaign) {
    DataGenWriteCampaign(ExeDir, ThreeMaps("abc"));
    TGenCampaign upper = ThreeMaps("ABC");
    // A folder name of its own keeps the two campaigns apart on file systems that ignore case,
    // where "abc" and "ABC" would be one folder.
    upper.Folder = "Upper";
    DataGenWriteCampaign(ExeDir, upper);
    TVynCampaignsCollection list;
    // Adding by hand fixes the order, which a folder scan would not. The order matters because a
    // title lookup ignores case and gives the later match: "Abc" in the progress file fits both
    // campaigns and goes to index 1.
    list.AddCampaign(Campaigns() + "abc/");
    list.AddCampaign(Campaigns() + "Upper/");
    WriteFileBytes(Progress(), CampaignProgressBytes({{"Abc", 2}}));
    list.LoadProgress(Progress());
    EXPECT_EQ(list.GetCampaign(0)->UnlockedMaps, 0);
    EXPECT_EQ(list.GetCampaign(1)->UnlockedMaps, 2);
    EXPECT_EQ(list.CampaignByTitle("aBC"), list.GetCampaign(1));
    EXPECT_EQ(list.CampaignByTitle("AB"), nullptr);
    // Each campaign's texts follow the previous one's.
    EXPECT_EQ(list.GetCampaign(1)->FirstTextIndex, list.GetCampaign(0)->FirstTextIndex + 13);
    EXPECT_EQ(list.GetCampaign(1)->GetCampaignTitle(), "The ABC campaign");
}

TEST_F(CampaignsTest, DemoPackCampaignIsListedWithItsMissions) {
    WriteDemoPack(ExeDir);
    DataGenWriteDemoCampaign(ExeDir); // before its missions: listed all the same
    TVynCampaignsCollection list;
    list.ScanFolder(Campaigns());
    ASSERT_EQ(list.GetCount(), 1);
    const TVynCampaign& c = *list.GetCampaign(0);
    EXPECT_EQ(c.ShortTitle, "DMO");
    EXPECT_EQ(c.MapCount, 3);
    EXPECT_EQ(c.GetCampaignTitle(), "The Demo Valley");
    EXPECT_EQ(c.GetMissionTitle(2), "Mission 3");

    // Written after the demo missions, the campaign carries copies of them under its own names.
    DataGenWriteDemoMaps(ExeDir);
    // Each source file gets a text of its own, so reading a copy tells which mission it came from.
    // The .mi file is there to show that it is not copied.
    WriteFileText(ExeDir + "Maps/Highlands/Highlands.dat", "highlands mission");
    WriteFileText(ExeDir + "Maps/Highlands/Highlands.eng.libx", "highlands texts");
    WriteFileText(ExeDir + "Maps/Highlands/Highlands.mi", "cache");
    WriteFileText(ExeDir + "Maps/Meadow/Meadow.dat", "meadow mission");
    const std::vector<std::string> files = DataGenWriteDemoCampaign(ExeDir);
    const auto written = [&](const std::string& Rel) {
        return std::find(files.begin(), files.end(), "Campaigns/Demo/" + Rel) != files.end();
    };
    EXPECT_TRUE(written("DMO01/DMO01.eng.libx"));
    EXPECT_FALSE(written("DMO01/DMO01.mi"));
    // The list was scanned before these files existed, but GetMissionFile only builds a path, so
    // no new scan is needed. Missions 0 and 2 both come from Highlands.
    EXPECT_EQ(ReadFileText(c.GetMissionFile(0)), "highlands mission");
    EXPECT_EQ(ReadFileText(c.GetMissionFile(1)), "meadow mission");
    EXPECT_EQ(ReadFileText(c.GetMissionFile(2)), "highlands mission");
    // Cuts the four characters of ".dat" and puts ".map" in their place.
    EXPECT_EQ(ReadFileBytes(c.GetMissionFile(1).substr(0, c.GetMissionFile(1).size() - 4) + ".map"),
              ReadFileBytes(ExeDir + "Maps/Meadow/Meadow.map"));
    EXPECT_EQ(ReadFileText(Campaigns() + "Demo/DMO03/DMO03.eng.libx"), "highlands texts");
}

TEST_F(CampaignsTest, CampaignPictureIsAppendedToTheLoadedMenuSprites) {
    WriteDemoPack(ExeDir);
    DataGenWriteDemoCampaign(ExeDir);
    WriteDemoSprites(ExeDir);
    WriteDemoFonts(ExeDir);
    // The menu loads the sprites and fonts written above, so it comes after them. Without loaded
    // menu sprites a campaign keeps picture 0, as the scan test shows.
    TDemoMenu menu(ExeDir);

    DataGenWriteCampaign(ExeDir, ThreeMaps("PIC"));
    SaveRXX(Campaigns() + "PIC/images.rxx", {SolidSprite(64, 48, 0xFF336699), SolidSprite(8, 8, 0xFF0000FF)});
    DataGenWriteCampaign(ExeDir, ThreeMaps("BARE"));
    const TVynSpritePack& pack = menu.Res->Sprites()->GetSpritePack(rx_GUIMainH);
    // Appended sprites are numbered from this count, so the loads below depend on their order. PIC
    // takes before and before + 1, BARE takes none, and the demo campaign takes the three from
    // before + 2, ending at before + 5.
    const int32_t before = pack.RXData().Count;
    TVynCampaign pic, bare;
    pic.LoadFromPath(Campaigns() + "PIC/");
    bare.LoadFromPath(Campaigns() + "BARE/");
    EXPECT_EQ(pic.BackGroundPic, MakePic(rx_GUIMainH, uint16_t(before)));
    EXPECT_EQ(pack.RXData().Count, before + 2);
    // An appended sprite also needs a texture, not just an entry in the size and count data.
    EXPECT_NE(pack.SpriteTex()[size_t(before)].Tex.ID, 0);
    EXPECT_EQ(bare.BackGroundPic, MakePic(rx_GUIMainH, 0));
    TVynCampaign demo; // the demo pack's campaign brings its picture and two flags
    demo.LoadFromPath(Campaigns() + "Demo/");
    EXPECT_EQ(demo.BackGroundPic, MakePic(rx_GUIMainH, uint16_t(before + 2)));
    EXPECT_EQ(pack.RXData().Count, before + 5);
    EXPECT_EQ(pack.RXData().Size[size_t(before + 2)].X, 512);
}
