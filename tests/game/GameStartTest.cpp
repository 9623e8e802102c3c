#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "DemoMenu.h"
#include "GameFixture.h"
#include "TestSupport.h"
#include "Vyn_Alerts.h"
#include "Vyn_Events.h"
#include "Vyn_GameReplay.h"
#include "Vyn_MissionLoad.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourceMapElements.h"
#include "houses/Vyn_Houses.h"

namespace {
using gamefix::TCallLog;

// The recording host with the game's own events and alerts behind it; notes the tick of every
// message the events issue.
class TStartHost : public gamefix::TRecordingHost {
public:
    std::vector<std::pair<uint32_t, std::string>> Messages;
    void HandleTime(uint32_t Tick) override {
        const size_t before = Log.size();
        gamefix::TRecordingHost::HandleTime(Tick);
        TVynGameHost::HandleTime(Tick);
        for (size_t i = before; i < Log.size(); i++)
            if (Log[i].rfind("message ", 0) == 0) Messages.emplace_back(Tick, Log[i]);
    }
    void UpdateAlerts() override {
        gamefix::TRecordingHost::UpdateAlerts();
        TVynGameHost::UpdateAlerts();
    }
};

// The demo pack in a program folder of its own, with its resources loaded.
class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDemoPack(Exe.Path());
        WriteDemoSprites(Exe.Path());
        WriteDemoFonts(Exe.Path());
        DataGenWriteDemoMaps(Exe.Path());
        Menu = std::make_unique<TDemoMenu>(Exe.Path());
    }
    void TearDown() override {
        delete gGame;
        Menu.reset();
        ResetMapElements();
    }
    TVynGame& NewGame(TSessionMode Mode, TVynNetworking* Net = nullptr) {
        new TVynGame(Mode, nullptr, Net);
        gGame->SetKindTables(&worldfix::TestUnitDat(), &worldfix::TestHouseDat());
        return *gGame;
    }
    void RunToTick(uint32_t Tick) {
        while (gGame && gGame->GameTick < Tick && !gGame->IsPaused) {
            Clock.Advance(gGame->Timer.Interval);
            gGame->Timer.Poll();
        }
    }
    static bool Warned(const TCallLog& Log) {
        for (const std::string& l : Log)
            if (l.rfind("message 3 ", 0) == 0) return true;
        return false;
    }
    static int32_t HouseCount() {
        int32_t n = 0;
        for (int32_t i = 0; i < gPlayers->Count(); i++) n += gPlayers->GetPlayer(i).Houses.Count();
        return n;
    }

    TTempExeDir Exe;
    std::unique_ptr<TDemoMenu> Menu;
    TStartHost Host;
    TFakeClock Clock;
};
} // namespace

// Every demo mission starts from its script without an error or a warning and runs.
TEST_F(GameStartTest, DemoMissionsStartAndRun) {
    for (const char* file : {"Maps/Highlands/Highlands.dat", "Maps/Meadow/Meadow.dat"}) {
        Host.Log.clear();
        TVynGame& g = NewGame(sm_Single);
        ASSERT_NO_THROW(g.GameStart(Exe.File(file), "Demo")) << file;
        EXPECT_FALSE(Warned(Host.Log)) << file;
        EXPECT_EQ(g.MissionFile, file);
        ASSERT_NE(gLocalPlayer, nullptr);
        EXPECT_EQ(gLocalPlayer->PlayerType, pct_Human);
        EXPECT_TRUE(FileExists(TVynGame::SavePath("basesave", "bas", false))) << file;
        RunToTick(2000);
        ASSERT_NE(gGame, nullptr) << file;
        EXPECT_EQ(gGame->GameTick, 2000u) << file;
        delete gGame;
    }

    // The lobby's two slots take script players 3 and 6 and become game players 0 and 1.
    gamefix::TFakeNetwork net;
    net.Lobby = {TVynNetSlot{"me", 3, 0, 0, 1, 0xFF0000FF}, TVynNetSlot{"ai", 6, 1, 0, 2, 0xFF00FF00}};
    Host.MultiQueue = [] { return std::make_unique<TGameInputProcess_Single>(rs_Recording); };
    Host.Log.clear();
    TVynGame& g = NewGame(sm_Multiplayer, &net);
    ASSERT_NO_THROW(g.GameStart(Exe.File("MapsMP/Highlands/Highlands.dat"), "Demo MP"));
    EXPECT_FALSE(Warned(Host.Log));
    EXPECT_EQ(gPlayers->Count(), 2);
    EXPECT_EQ(net.Lobby[0].StartLocation, 1);
    EXPECT_EQ(net.Lobby[1].StartLocation, 2);
    EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(0));
    EXPECT_EQ(gPlayers->GetPlayer(1).PlayerType, pct_Computer);
    EXPECT_TRUE(FileExists(TVynGame::SavePath("basesave", "bas", true)));
    RunToTick(2000);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->GameTick, 2000u);
}

// A script the parser rejects ends the start with its text; a damaged command only warns.
TEST_F(GameStartTest, FatalAndMinorErrors) {
    NewGame(sm_Single);
    try {
        gGame->GameStart(Exe.File("Maps/Nowhere/Nowhere.dat"), "None");
        FAIL() << "a missing script started";
    } catch (const EGameError& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
    delete gGame;

    // A house placed off the map is skipped with a warning.
    const std::string dat = Exe.File("Maps/Meadow/Meadow.dat");
    std::string text = TMissionParserCommon(false).ReadMissionFile(dat);
    ASSERT_FALSE(text.empty());
    text += " !SET_CURR_PLAYER 0 !SET_HOUSE 11 900 900";
    ASSERT_TRUE(ForceDirectories(Exe.File("Maps/Bad")));
    std::filesystem::copy_file(Exe.File("Maps/Meadow/Meadow.map"), Exe.File("Maps/Bad/Bad.map"));
    const std::string bad = Exe.File("Maps/Bad/Bad.dat");
    WriteFileAtomic(bad, text.data(), text.size());
    NewGame(sm_Single);
    ASSERT_NO_THROW(gGame->GameStart(bad, "Bad"));
    EXPECT_TRUE(Warned(Host.Log));
}

// The building mission's timed message comes at its tick, in one run and across a save and load.
TEST_F(GameStartTest, TimedEventFiresAtItsTickAcrossASave) {
    NewGame(sm_Single).GameStart(Exe.File("Maps/Highlands/Highlands.dat"), "Demo");
    ASSERT_EQ(gEvents->Count(), 3);
    RunToTick(650);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].first, 600u);
    const std::string fired = Host.Messages[0].second;
    delete gGame;

    Host.Messages.clear();
    NewGame(sm_Single).GameStart(Exe.File("Maps/Highlands/Highlands.dat"), "Demo");
    RunToTick(300);
    const std::string sav = Exe.File("mid.sav");
    gGame->Save(sav);
    delete gGame;
    EXPECT_TRUE(Host.Messages.empty());

    // A save cut short after its events leaves no event behind in the empty game.
    std::vector<uint8_t> bytes = ReadFileBytes(sav);
    bytes.pop_back();
    const std::string cut = Exe.File("cut.sav");
    WriteFileAtomic(cut, bytes.data(), bytes.size());
    EXPECT_THROW(NewGame(sm_Single).Load(cut), EGameError);
    EXPECT_EQ(gEvents->Count(), 0);
    delete gGame;

    NewGame(sm_Single).Load(sav);
    EXPECT_EQ(gEvents->Count(), 3);
    RunToTick(650);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].first, 600u);
    EXPECT_EQ(Host.Messages[0].second, fired);
}

// The editor opens a mission with eight players and writes a script that starts again.
TEST_F(GameStartTest, EditorStartAndSaveMapLoadsAgain) {
    NewGame(sm_MapEditor).GameStart(Exe.File("Maps/Highlands/Highlands.dat"), "Edit");
    EXPECT_NE(gGame->MapEditor, nullptr);
    EXPECT_EQ(gPlayers->Count(), 8);
    EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(0));
    const int32_t houses = HouseCount();
    EXPECT_EQ(houses, 7);
    gGame->SaveEditorMap("Copy", false);
    delete gGame;
    ASSERT_TRUE(FileExists(Exe.File("Maps/Copy/Copy.dat")));

    TMissionParserStandard parser(mpm_Single, false);
    new TVynGame(sm_Single, nullptr, nullptr);
    gGame->SetKindTables(&worldfix::TestUnitDat(), &worldfix::TestHouseDat());
    EXPECT_TRUE(parser.LoadMission(Exe.File("Maps/Copy/Copy.dat")));
    EXPECT_EQ(parser.fFatalErrors, "");
    EXPECT_EQ(parser.fMinorErrors, "");
    delete gGame;

    Host.Log.clear();
    NewGame(sm_Single).GameStart(Exe.File("Maps/Copy/Copy.dat"), "Copy");
    EXPECT_FALSE(Warned(Host.Log));
    EXPECT_EQ(gPlayers->Count(), 3);
    EXPECT_EQ(HouseCount(), houses);
    RunToTick(100);
    EXPECT_EQ(gGame->GameTick, 100u);
}

// A finished house reaches the mission's events through the game, and beacons live in its alerts.
TEST_F(GameStartTest, HouseBuiltEventAndBeaconsReachTheGame) {
    NewGame(sm_Single).GameStart(Exe.File("Maps/Highlands/Highlands.dat"), "Demo");
    RunToTick(10);
    gGame->HandleHouseBuilt(THouseKind(24), 1); // another player's: no message
    gGame->HandleHouseBuilt(THouseKind(24), 0);
    TVynGameHost().AddBeacon({20, 20}, 0);
    ASSERT_EQ(gGame->Alerts->GetCount(), 1);
    RunToTick(10 + BEACON_LIFETIME);
    EXPECT_EQ(gGame->Alerts->GetCount(), 0) << "the game's timer expires its alerts";
    RunToTick(200);
    ASSERT_FALSE(Host.Messages.empty());
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0].first, 110u);
}
