#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "DataGen_Maps.h"
#include "DataGen_Missions.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_MainLoopQueue.h"
#include "Vyn_Maps.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

namespace {

// Writes Maps/<Name>/<Name>.dat and .map below ExeDir.
void WriteMap(const std::string& Name, int32_t Size, int32_t Players, bool Tactic = false,
              bool Multiplayer = false) {
    const std::string base = ExeDir + (Multiplayer ? "MapsMP/" : "Maps/") + Name + "/" + Name;
    TDataGenMission m;
    m.Line("// 0000000000 0000000000 0000000000 0000000000 0000000000");
    m.SetMap(Name);
    if (Tactic) m.Cmd("SET_TACTIC");
    m.Cmd("SET_MAX_PLAYER", {Players}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
    m.Cmd("ADD_GOAL", {4, 1, 0, 1});
    DataGenWriteMission(base + ".dat", m);
    DataGenWriteMap(base + ".map", TDataGenMap(Size, Size));
}

// Runs the main loop until the scan has ended (bounded).
void PumpUntilFinished(TVynMapsCollection& C) {
    for (int i = 0; i < 2000 && !C.ScanFinished; i++) {
        gMainLoopQueue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gMainLoopQueue.Drain();
    ASSERT_TRUE(C.ScanFinished);
}

std::vector<std::string> Titles(const TVynMapsCollection& C) {
    std::vector<std::string> t;
    for (int32_t i = 0; i < C.Count(); i++) t.push_back(C.GetMap(i).GameInfo.Title);
    return t;
}

int Rebuilt(const TVynMapsCollection& C) {
    int n = 0;
    for (int32_t i = 0; i < C.Count(); i++) n += C.GetMap(i).CacheRebuilt;
    return n;
}

} // namespace

TEST(MapList, BackgroundScanSortsAndKeepsItsCache) {
    TTempExeDir exe;
    WriteMap("b", 32, 2);
    WriteMap("A", 64, 4, true);
    WriteMap("c", 48, 3);
    TVynMapsCollection maps(false, smByTitleAsc);
    int refreshes = 0;
    maps.Refresh([&](TVynMapsCollection& Sender) {
        refreshes++;
        EXPECT_FALSE(Sender.Scanning); // the handler may read the list
        Sender.GetMapNamesText();
    });
    EXPECT_FALSE(maps.ScanFinished);
    PumpUntilFinished(maps);
    EXPECT_FALSE(maps.Scanning);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(Titles(maps), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(maps.GetMapNamesText(), "A\r\nb\r\nc\r\n");
    EXPECT_EQ(Rebuilt(maps), 3);
    const TVynMapInfo& a = maps.GetMap(0);
    EXPECT_EQ(a.GameInfo.MapSizeX, 64);
    EXPECT_EQ(a.GameInfo.PlayerCount, 4);
    EXPECT_EQ(a.GameInfo.MissionMode, 1);
    EXPECT_EQ(a.GameInfo.VictoryCondition, "Troops False, ");
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.Folder, ExeDir + "Maps/A/");

    // The other orders.
    auto sorted = [&](TMapsSortMethod M) {
        bool called = false;
        maps.Sort(M, [&](TVynMapsCollection&) { called = true; });
        EXPECT_TRUE(called);
        return Titles(maps);
    };
    EXPECT_EQ(sorted(smByTitleDesc), (std::vector<std::string>{"c", "b", "A"}));
    EXPECT_EQ(sorted(smBySizeAsc), (std::vector<std::string>{"b", "c", "A"}));
    EXPECT_EQ(sorted(smByPlayersDesc), (std::vector<std::string>{"A", "c", "b"}));
    EXPECT_EQ(sorted(smByModeDesc)[0], "A");

    // A second scan reads every cache; a script grown by one byte is parsed again, alone.
    maps.Sort(smByTitleAsc, nullptr);
    maps.Refresh(nullptr);
    PumpUntilFinished(maps);
    EXPECT_EQ(Titles(maps), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(Rebuilt(maps), 0);
    std::vector<uint8_t> dat = ReadFileBytes(ExeDir + "Maps/c/c.dat");
    dat.push_back(' ' ^ DATAGEN_MISSION_SCRAMBLE_KEY);
    WriteFileBytes(ExeDir + "Maps/c/c.dat", dat);
    maps.Refresh(nullptr);
    PumpUntilFinished(maps);
    EXPECT_EQ(Rebuilt(maps), 1);
    EXPECT_TRUE(maps.GetMap(2).CacheRebuilt);
    EXPECT_EQ(maps.GetMap(2).DatSize, int32_t(dat.size()));

    // A deleted cache is simply built again.
    std::remove((ExeDir + "Maps/b/b.mi").c_str());
    maps.Refresh(nullptr);
    PumpUntilFinished(maps);
    EXPECT_EQ(Rebuilt(maps), 1);
    EXPECT_TRUE(FileExists(ExeDir + "Maps/b/b.mi"));
}

TEST(MapList, DamagedMapsAndUnsafeNamesAreSkipped) {
    TTempExeDir exe;
    WriteMap("good1", 32, 2);
    WriteMap("good2", 32, 2);
    WriteMap("huge", 32, 2);
    TVynMemoryStream s;
    s.WriteInteger(257);
    s.WriteInteger(16);
    WriteFileBytes(ExeDir + "Maps/huge/huge.map", s.Bytes()); // too big: the parser refuses it
    WriteMap("nine", 32, 9);                                  // more players than a game has
    WriteMap("nomap", 32, 2);
    std::remove((ExeDir + "Maps/nomap/nomap.map").c_str());
    WriteMap("bad\\name", 32, 2); // a folder name no map may have
    WriteMap("tab\tname", 32, 2);
    WriteFileText(ExeDir + "Maps/loose.dat", "!SET_MAX_PLAYER 2"); // files beside the folders
    TVynMapsCollection maps(false);
    maps.Refresh(nullptr);
    PumpUntilFinished(maps);
    EXPECT_EQ(Titles(maps), (std::vector<std::string>{"good1", "good2"}));
    EXPECT_FALSE(FileExists(ExeDir + "Maps/huge/huge.mi"));

    // No folder at all: an empty list and a scan that ends at once.
    TVynMapsCollection mp(true);
    mp.Refresh(nullptr);
    PumpUntilFinished(mp);
    EXPECT_EQ(mp.Count(), 0);
}

TEST(MapList, StoppingAScanNeverDeadlocksAndDropsItsPostedCalls) {
    TTempExeDir exe;
    for (int i = 0; i < 6; i++) WriteMap("m" + std::to_string(i), 32, 2);
    TScopedSwitch<bool> slow(SW_SLOW_MAP_SCAN, true);
    int refreshes = 0;
    {
        TVynMapsCollection maps(false);
        maps.Refresh([&](TVynMapsCollection&) { refreshes++; });
        // Let the scanner post a call or two that the main thread has not run yet.
        for (int i = 0; i < 200 && gMainLoopQueue.Pending() == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(maps.Scanning);
        EXPECT_THROW(maps.GetMapNamesText(), EAssertionFailed); // not while scanning
        maps.TerminateScan();                                   // joins without pumping
        EXPECT_FALSE(maps.Scanning);
        EXPECT_TRUE(maps.ScanFinished);
        EXPECT_LT(maps.Count(), 6);
        // Stopped while the main thread holds the list's lock and the scanner waits for it.
        maps.Refresh(nullptr);
        maps.Lock();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        maps.TerminateScan();
        maps.Unlock();
        EXPECT_FALSE(maps.Scanning);
        // And from a handler the collection calls under its lock.
        maps.Refresh(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        maps.Sort(smByTitleDesc, [](TVynMapsCollection& C) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            C.TerminateScan();
        });
        EXPECT_FALSE(maps.Scanning);
        maps.Refresh(nullptr); // and the collection goes away with a scan running
    }
    gMainLoopQueue.Drain(); // the calls of the stopped scans find nothing to touch
    EXPECT_EQ(refreshes, 0);
}

TEST(MapInfo, CacheStreamAndDescription) {
    TTempExeDir exe;
    WriteMap("m", 32, 3);
    WriteFileText(ExeDir + "Maps/m/m.txt",
                  "author\r\nMe\r\nBigDesc\nLong text\r\nSetCoop\r\nignored\r\nSmallDesc");
    TVynMapInfo info;
    ASSERT_TRUE(info.Load("m", true, false));
    EXPECT_TRUE(info.CacheRebuilt);
    EXPECT_EQ(info.Author, "Me");
    EXPECT_EQ(info.BigDesc, "Long text");
    EXPECT_EQ(info.SmallDesc, ""); // "SmallDesc" as the last line
    EXPECT_TRUE(info.IsCoop);

    // save -> load -> save gives the same bytes; a cut copy is refused and changes nothing.
    const std::vector<uint8_t> bytes = ReadFileBytes(ExeDir + "Maps/m/m.mi");
    TVynMapInfo back;
    ASSERT_TRUE(back.LoadFromFile(ExeDir + "Maps/m/m.mi"));
    TVynMemoryStream again;
    back.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), bytes);
    EXPECT_EQ(back.CRC, info.CRC);
    for (size_t cut : {size_t(0), size_t(10), bytes.size() - 1}) {
        WriteFileBytes(ExeDir + "cut.mi", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
        TVynMapInfo damaged;
        EXPECT_FALSE(damaged.LoadFromFile(ExeDir + "cut.mi")) << cut;
        EXPECT_EQ(damaged.DatSize, 0);
        EXPECT_EQ(damaged.GameInfo.Title, "");
    }

    // Unchanged: read from the cache; with the strict check a changed map file is parsed again.
    TVynMapInfo cached;
    ASSERT_TRUE(cached.Load("m", true, false));
    EXPECT_FALSE(cached.CacheRebuilt);
    DataGenWriteMap(ExeDir + "Maps/m/m.map", TDataGenMap(40, 40));
    TVynMapInfo lax, strict;
    ASSERT_TRUE(lax.Load("m", false, false));
    EXPECT_FALSE(lax.CacheRebuilt);
    ASSERT_TRUE(strict.Load("m", true, false));
    EXPECT_TRUE(strict.CacheRebuilt);
    EXPECT_EQ(strict.GameInfo.MapSizeX, 40);

    EXPECT_THROW(info.Load("../m", false, false), EGameError);
}

TEST(MapList, DemoMissionsAreListed) {
    TTempExeDir exe;
    DataGenWriteDemoMaps(ExeDir);
    TVynMapsCollection sp(false), mp(true);
    sp.Refresh(nullptr);
    mp.Refresh(nullptr);
    PumpUntilFinished(sp);
    PumpUntilFinished(mp);
    ASSERT_EQ(Titles(sp), (std::vector<std::string>{"Highlands", "Meadow"}));
    ASSERT_EQ(Titles(mp), (std::vector<std::string>{"Highlands"}));
    struct TExpect {
        const TVynMapInfo& Map;
        int32_t Size, Players;
        uint8_t Mode;
    };
    for (const TExpect& e : {TExpect{sp.GetMap(0), 128, 3, 0}, TExpect{sp.GetMap(1), 32, 2, 1},
                             TExpect{mp.GetMap(0), 128, 4, 0}}) {
        EXPECT_EQ(e.Map.GameInfo.MapSizeX, e.Size) << e.Map.FileName;
        EXPECT_EQ(e.Map.GameInfo.MapSizeY, e.Size) << e.Map.FileName;
        EXPECT_EQ(e.Map.GameInfo.PlayerCount, e.Players) << e.Map.FileName;
        EXPECT_EQ(e.Map.GameInfo.MissionMode, e.Mode) << e.Map.FileName;
        EXPECT_TRUE(e.Map.IsValid()) << e.Map.FileName;
        EXPECT_EQ(e.Map.Author, "Qor Vantor demo");
    }
    EXPECT_EQ(sp.GetMap(0).GameInfo.VictoryCondition,
              "StoreSchoolBarracks False, StoreSchoolBarracks False, ");
    EXPECT_EQ(sp.GetMap(1).GameInfo.DefeatCondition, "Troops True, Troops True, "); // every player's goals
}

TEST(MapInfo, ReadOnlyFolderStillLists) {
    TTempExeDir exe;
    WriteMap("m", 32, 2);
    // A folder entry where the cache file would go makes the write fail, as a read-only folder does.
    std::filesystem::create_directories(ExeDir + "Maps/m/m.mi/x");
    TVynMapInfo info;
    ASSERT_TRUE(info.Load("m", false, false));
    EXPECT_EQ(info.GameInfo.PlayerCount, 2);
    EXPECT_TRUE(info.IsValid());
}

// A map folder copied with its cache under a new name is listed under its own name, not the one
// the cache was made for.
TEST(MapList, ACopiedCacheNamesTheMapItLiesIn) {
    TTempExeDir exe;
    WriteMap("old", 32, 2);
    TVynMapInfo first;
    ASSERT_TRUE(first.Load("old", false, false));
    ForceDirectories(ExeDir + "Maps/new");
    for (const char* ext : {".dat", ".map", ".mi"})
        WriteFileBytes(ExeDir + "Maps/new/new" + ext, ReadFileBytes(ExeDir + "Maps/old/old" + ext));
    TVynMapInfo copy;
    ASSERT_TRUE(copy.Load("new", false, false));
    EXPECT_FALSE(copy.CacheRebuilt);
    EXPECT_EQ(copy.GameInfo.Title, "new");
}
