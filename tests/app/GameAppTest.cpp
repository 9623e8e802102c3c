#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "Vyn_AI.h"
#include "Vyn_CursorState.h"
#include "Vyn_Defaults.h"
#include "Vyn_GameContext.h"
#include "players/Vyn_PlayersCollection.h"
#include "Vyn_InputTypes.h"
#include "Vyn_Saves.h"
#include "Vyn_Settings.h"

namespace {

using appfix::TFakeServices;

class GameAppTest : public ::testing::Test {
protected:
    appfix::TDemoProgram Program;
    TFakeClock Clock{1000};
    TFakeServices Services;
    std::vector<std::pair<int32_t, std::string>> Status;
    std::unique_ptr<TVynGameApp> App;

    void SetUp() override { NewApp(); }
    void TearDown() override { App.reset(); }
    void NewApp() {
        App = std::make_unique<TVynGameApp>(
            nullptr, 1024, 768, false, nullptr, nullptr,
            [this](int32_t Panel, const std::string& Text) { Status.emplace_back(Panel, Text); }, &Services);
    }
    std::string Mission(const std::string& Name) const {
        return Program.Exe.File("Maps/" + Name + "/" + Name + ".dat");
    }
    int Find(const std::string& Prefix) const { return Services.Find(Prefix); }
    bool LogHasLine(const std::string& Text) const {
        return Program.LogText().find("\t" + Text + "\r\n") != std::string::npos;
    }
    // Interface timer events, by the clock.
    void UITicks(int32_t N) {
        for (int32_t i = 0; i < N; i++) {
            Clock.Advance(100);
            App->UITimer.Poll();
        }
    }
    std::string StatusOf(int32_t Panel) const {
        for (auto it = Status.rbegin(); it != Status.rend(); ++it)
            if (it->first == Panel) return it->second;
        return "";
    }
    void StartHighlands() {
        App->StartSingleMap(Mission("Highlands"), "High");
        ASSERT_NE(gGame, nullptr);
    }
};

} // namespace

// The services come up in their order over one another, and go down in theirs.
TEST_F(GameAppTest, CreationAndDestructionOrder) {
    const std::vector<std::string> created = {"crash texts",      "renderer texts=1", "sound eng menu resources=1",
                                              "music sound=1",    "menu 1024x768 campaigns=1",
                                              "music menu track", "music shuffle 0"};
    for (const std::string& c : created) EXPECT_GE(Find(c), 0) << c;
    for (size_t i = 0; i + 1 < created.size(); i++) EXPECT_LT(Find(created[i]), Find(created[i + 1])) << created[i];
    EXPECT_EQ(Find("warning"), -1);
    EXPECT_EQ(gGameApp, App.get());
    EXPECT_EQ(&GameHost(), static_cast<TVynGameHost*>(App.get()));
    EXPECT_EQ(gSoundLib, Services.Sound);
    EXPECT_TRUE(App->UITimer.Enabled());

    StartHighlands();
    App->InitNetworking();
    Services.Clear();
    TVynGameApp* old = App.get();
    App.reset();
    const std::vector<std::string> freed = {
        "music stop",
        "screen freed",
        "menu freed locales=0 resource=1 settings saved=1 progress saved=1",
        "sound freed resource=0 texts=1",
        "music freed texts=1",
        "net freed texts=0",
        "renderer freed net=0"};
    for (const std::string& f : freed) EXPECT_GE(Find(f), 0) << f;
    for (size_t i = 0; i + 1 < freed.size(); i++) EXPECT_LT(Find(freed[i]), Find(freed[i + 1])) << freed[i];
    EXPECT_EQ(gGame, nullptr);
    EXPECT_EQ(gResource, nullptr);
    EXPECT_EQ(gTextLibrary, nullptr);
    EXPECT_EQ(gLocales, nullptr);
    EXPECT_EQ(gGameApp, nullptr);
    EXPECT_NE(gSoundLib, Services.Sound);
    EXPECT_NE(&GameHost(), static_cast<TVynGameHost*>(old));
    // A silent stop logs its result and an empty text.
    EXPECT_TRUE(LogHasLine("Gameplay ended - gr_Silent /"));
}

// Menu music waits for the setting; an old OpenGL only warns.
TEST_F(GameAppTest, MenuMusicSettingAndOldGLWarning) {
    App.reset();
    WriteFileText(ExeDir + SETTINGS_FILE, "[SFX]\r\nMusicDisabled=1\r\nShuffleEnabled=1\r\n");
    Services.Clear();
    Services.OldGL = true;
    NewApp();
    EXPECT_EQ(Find("music menu track"), -1);
    EXPECT_GE(Find("music shuffle 1"), 0);
    const std::string warning = "warning Warning: " + gTextLibrary->GetText(1748) + "\r\n\r\n" +
                                gTextLibrary->GetText(2705);
    EXPECT_TRUE(Services.Has(warning));
    EXPECT_LT(Find("warning"), Find("sound"));

    // With music disabled an ended track is not followed by the next.
    Services.Music->Ended = true;
    UITicks(10);
    EXPECT_EQ(Find("music next"), -1);
}

// Every kind of start makes its game in its mode, after the loading page.
TEST_F(GameAppTest, StartsEveryKindOfGame) {
    App->InitNetworking();
    StartHighlands();
    EXPECT_EQ(gGame->Mode, sm_Single);
    EXPECT_EQ(gGame->GameName, "High");
    EXPECT_EQ(gGame->MissionFile, "Maps/Highlands/Highlands.dat");
    for (int32_t i = 0; i < gPlayers->Count(); i++)
        EXPECT_NE(dynamic_cast<TVynPlayerAIFull*>(gPlayers->GetPlayer(i).AI.get()), nullptr)
            << "the application's games have the computer players";
    EXPECT_LT(Find("page msLoading gr_Silent"), Find("loading " + gTextLibrary->GetText(1904)));
    EXPECT_LT(Find("loading " + gTextLibrary->GetText(1893)), Find("loading " + gTextLibrary->GetText(1895)));
    EXPECT_EQ(StatusOf(0), "Map size: " + std::to_string(gGame->GetMapSizeX()) + " x " +
                               std::to_string(gGame->GetMapSizeY()));
    gGame->SaveGame("s1");

    struct TCase {
        const char* Name;
        std::function<void()> Start;
        TSessionMode Mode;
        std::function<void()> Check;
    };
    const std::vector<TCase> cases = {
        {"campaign map",
         [&] { App->StartCampaignMap(App->Campaigns->GetCampaign(0), 1); }, sm_Single,
         [&] {
             EXPECT_EQ(gGame->CampaignName, "DMO");
             EXPECT_EQ(gGame->CampaignMap, 1);
             EXPECT_EQ(gGame->GameName, App->Campaigns->GetCampaign(0)->GetMissionTitle(1));
         }},
        {"single save", [&] { App->LoadSingleSave("s1"); }, sm_Single,
         [&] { EXPECT_EQ(gGame->SaveFile, "Saves/s1.sav"); }},
        {"replay", [&] { App->StartReplay(TVynGameApp::SavePath("s1", "bas", false)); }, sm_SingleReplay,
         [&] { EXPECT_EQ(gGame->GameTick, 0u); }},
        {"multiplayer map", [&] { App->StartMultiplayerMap("Highlands"); }, sm_Multiplayer,
         [&] {
             EXPECT_GE(Find("chat text unsent line"), 0);
             EXPECT_GE(Find("chat messages old messages"), 0);
             gGame->SaveGame("m1");
         }},
        {"multiplayer save",
         [&] {
             Services.Net->SaveChosenFlag = true;
             App->LoadMultiplayerSave("m1");
         },
         sm_Multiplayer,
         [&] { EXPECT_GE(Find("chat text unsent line"), 0); }},
        {"multiplayer replay", [&] { App->StartReplay(TVynGameApp::SavePath("m1", "bas", true)); },
         sm_MultiplayerReplay, [] {}},
        {"map editor on a mission", [&] { App->StartMapEditor(Mission("Meadow"), 0, 0); }, sm_MapEditor,
         [&] { EXPECT_EQ(gGame->GameName, "Meadow"); }},
        {"map editor on a new map", [&] { App->StartMapEditor("", 64, 48); }, sm_MapEditor,
         [&] {
             EXPECT_EQ(gGame->GetMapSizeX(), 64);
             EXPECT_EQ(gGame->GetMapSizeY(), 48);
             EXPECT_EQ(StatusOf(0), "Map size: 64 x 48");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Services.Clear();
        c.Start();
        ASSERT_NE(gGame, nullptr);
        EXPECT_EQ(gGame->Mode, c.Mode);
        // The game before is ended silently first.
        EXPECT_LT(Find("screen freed"), Find("page msLoading"));
        EXPECT_EQ(Find("page msError"), -1);
        c.Check();
    }
}

// A game that fails to start ends on the error page with the composed text, and the menus go on.
TEST_F(GameAppTest, FailedStartEndsOnTheErrorPage) {
    const std::string missing = Mission("Nowhere");
    App->StartSingleMap(missing, "None");
    EXPECT_EQ(gGame, nullptr);
    const int page = Find("page msError gr_Error ");
    ASSERT_GE(page, 0);
    const std::string text = Services.Log[size_t(page)].substr(std::string("page msError gr_Error ").size());
    EXPECT_EQ(text.rfind(FormatText(gTextLibrary->GetText(1897), missing) + "||EGameError: ", 0), 0u) << text;
    EXPECT_TRUE(LogHasLine("Gameplay ended - gr_Error /" + text));
    EXPECT_TRUE(LogHasLine("Game creation Exception: " + text));
    EXPECT_LT(Program.LogText().find("Gameplay ended - gr_Error"),
              Program.LogText().find("Game creation Exception"));
    UITicks(1);
    EXPECT_GE(Find("menu tick 1"), 0);

    // A save that is not there, in multiplayer: the error page and no chat hand-over.
    Services.Clear();
    App->LoadMultiplayerSave("nosuch");
    EXPECT_EQ(gGame, nullptr);
    EXPECT_TRUE(Services.Has("page msError gr_Error " +
                             FormatText(gTextLibrary->GetText(1897), TVynGameApp::SavePath("nosuch", "sav", true)) +
                             "||EGameError: Savegame could not be found"));
    EXPECT_EQ(Find("chat"), -1);

    // A lobby's name that would leave the saves folder is refused before any file is read.
    for (const std::string name : {"../Saves/s1", "a/b"}) {
        Services.Clear();
        App->LoadMultiplayerSave(name);
        EXPECT_EQ(gGame, nullptr);
        EXPECT_GE(Find("page msError gr_Error"), 0) << name;
        EXPECT_EQ(Find("page msLoading"), -1) << name;
        Services.Clear();
        App->StartMultiplayerMap(name);
        EXPECT_GE(Find("page msError gr_Error"), 0) << name;
        EXPECT_EQ(Find("page msLoading"), -1) << name;
    }
}

// Each result leads to its page; only a single-player results page keeps the game to repeat.
TEST_F(GameAppTest, StopGameForEveryResult) {
    struct TCase {
        TGameResultMsg Result;
        std::string Page; // empty: no page change
        bool KeepsLastGame;
    };
    const std::vector<TCase> cases = {
        {gr_Win, "page msResults gr_Win why", true},
        {gr_Defeat, "page msResults gr_Defeat why", true},
        {gr_Cancel, "page msResults gr_Cancel why", true},
        {gr_ReplayEnd, "page msResults gr_ReplayEnd why", true},
        {gr_Error, "page msError gr_Error why", false},
        {gr_Disconnect, "page msError gr_Disconnect why", false},
        {gr_Silent, "", false},
        {gr_MapEdEnd, "page msMain gr_MapEdEnd why", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(GameResultName(c.Result));
        StartHighlands();
        Services.Clear();
        App->StopGame(c.Result, "why");
        EXPECT_EQ(gGame, nullptr);
        if (c.Page.empty())
            EXPECT_EQ(Find("page"), -1);
        else
            EXPECT_TRUE(Services.Has(c.Page));
        if (c.KeepsLastGame) {
            // The results page is filled while the game still exists.
            EXPECT_LT(Find(std::string("results ") + GameResultName(c.Result) + " game=1"), Find("page"));
            EXPECT_EQ(App->LastGameName, "High");
            EXPECT_EQ(App->LastMissionFile, "Maps/Highlands/Highlands.dat");
        } else {
            EXPECT_EQ(Find("results"), -1);
            EXPECT_EQ(App->LastGameName, "");
            EXPECT_EQ(App->LastMissionFile, "");
        }
        EXPECT_TRUE(LogHasLine(std::string("Gameplay ended - ") + GameResultName(c.Result) + " /why"));
    }
    // Nothing to stop: nothing happens.
    Services.Clear();
    App->StopGame(gr_Win, "");
    EXPECT_TRUE(Services.Log.empty());
}

// Only a won campaign map opens the next one.
TEST_F(GameAppTest, CampaignUnlocksOnWinOnly) {
    TVynCampaign* c = App->Campaigns->GetCampaign(0);
    ASSERT_EQ(c->UnlockedMaps, 0);
    for (TGameResultMsg r : {gr_Defeat, gr_Cancel, gr_ReplayEnd, gr_Error}) {
        App->StartCampaignMap(c, 0);
        App->StopGame(r, "");
        EXPECT_EQ(c->UnlockedMaps, 0) << GameResultName(r);
    }
    App->StartCampaignMap(c, 0);
    App->StopGame(gr_Win, "");
    EXPECT_EQ(c->UnlockedMaps, 1);
    EXPECT_EQ(App->Campaigns->ActiveCampaign, c);
    EXPECT_EQ(App->LastCampaignName, "DMO");

    // A won game outside the campaign unlocks nothing.
    StartHighlands();
    App->StopGame(gr_Win, "");
    EXPECT_EQ(App->Campaigns->ActiveCampaign, nullptr);
    EXPECT_EQ(c->UnlockedMaps, 1);
}

// A multiplayer game or its replay leaves the multiplayer results page and nothing to repeat.
TEST_F(GameAppTest, MultiplayerEndLeavesNothingToRepeat) {
    App->InitNetworking();
    ASSERT_NE(Services.Net, nullptr);
    StartHighlands();
    App->StopGame(gr_Win, "");
    ASSERT_EQ(App->LastGameName, "High");

    App->StartMultiplayerMap("Highlands");
    ASSERT_NE(gGame, nullptr);
    gGame->SaveGame("m1");
    Services.Clear();
    App->StopGame(gr_Win, "");
    EXPECT_LT(Find("net announce disconnect"), Find("net disconnect"));
    EXPECT_LT(Find("net disconnect"), Find("results mp gr_Win game=1"));
    EXPECT_LT(Find("results mp gr_Win game=1"), Find("page msResultsMP gr_Win"));
    EXPECT_EQ(App->LastGameName, "");
    EXPECT_EQ(App->LastMissionFile, "");
    EXPECT_EQ(App->LastSaveFile, "");
    Services.Clear();
    App->RepeatLastGame();
    EXPECT_EQ(gGame, nullptr);
    EXPECT_TRUE(Services.Has("page msError gr_Error Can not repeat last mission"));

    // Not connected: no leave message, but the session is left.
    App->StartReplay(TVynGameApp::SavePath("m1", "bas", true));
    ASSERT_NE(gGame, nullptr);
    ASSERT_EQ(gGame->Mode, sm_MultiplayerReplay);
    Services.Clear();
    App->StopGame(gr_ReplayEnd, "");
    EXPECT_EQ(Find("net"), -1); // a replay plays without the session
    EXPECT_GE(Find("page msResultsMP gr_ReplayEnd"), 0);
    EXPECT_EQ(App->LastSaveFile, "");

    App->StartMultiplayerMap("Highlands");
    Services.Net->Connected = false;
    Services.Clear();
    App->StopGame(gr_Defeat, "");
    EXPECT_EQ(Find("net announce disconnect"), -1);
    EXPECT_GE(Find("net disconnect"), 0);
}

// Repeating restarts the mission, or its base save when the mission is gone.
TEST_F(GameAppTest, RepeatLastGameFallsBackToTheBaseSave) {
    ASSERT_TRUE(ForceDirectories(Program.Exe.File("Maps/Copy")));
    std::filesystem::copy_file(Mission("Highlands"), Program.Exe.File("Maps/Copy/Copy.dat"));
    std::filesystem::copy_file(Program.Exe.File("Maps/Highlands/Highlands.map"), Program.Exe.File("Maps/Copy/Copy.map"));
    App->StartSingleMap(Mission("Copy"), "Copy");
    ASSERT_NE(gGame, nullptr);
    gGame->SaveGame("r1");
    App->StopGame(gr_Defeat, "");
    ASSERT_EQ(App->LastSaveFile, "Saves/r1.sav");

    App->RepeatLastGame();
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->MissionFile, "Maps/Copy/Copy.dat");
    EXPECT_EQ(gGame->GameName, "Copy");
    EXPECT_EQ(gGame->SaveFile, "");
    gGame->SaveGame("r1");
    App->StopGame(gr_Defeat, "");

    std::filesystem::remove(Mission("Copy"));
    App->RepeatLastGame();
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->Mode, sm_Single);
    EXPECT_EQ(gGame->SaveFile, "Saves/r1.sav"); // loaded from Saves/r1.bas
    EXPECT_EQ(gGame->GameTick, 0u);
    EXPECT_EQ(gGame->GameName, "Copy");
    App->StopGame(gr_Defeat, "");

    std::filesystem::remove(TVynGameApp::SavePath("r1", "bas", false));
    Services.Clear();
    App->RepeatLastGame();
    EXPECT_EQ(gGame, nullptr);
    EXPECT_TRUE(Services.Has("page msError gr_Error Can not repeat last mission"));
}

// The window may close in the menus and during a replay only.
TEST_F(GameAppTest, CanClose) {
    EXPECT_TRUE(App->CanClose());
    StartHighlands();
    EXPECT_FALSE(App->CanClose());
    gGame->SaveGame("c1");
    App->StartReplay(TVynGameApp::SavePath("c1", "bas", false));
    EXPECT_TRUE(App->CanClose());
    App->StartMultiplayerMap("Highlands");
    EXPECT_FALSE(App->CanClose());
    gGame->SaveGame("c2");
    App->StartReplay(TVynGameApp::SavePath("c2", "bas", true));
    EXPECT_TRUE(App->CanClose());
    App->StartMapEditor("", 32, 32);
    EXPECT_FALSE(App->CanClose());
    App->StopGame(gr_MapEdEnd, "");
    EXPECT_TRUE(App->CanClose());
}

// A move on the first pixel row or column, or outside the screen, reaches neither the game nor the
// menu; the last row and column inside the screen pass.
TEST_F(GameAppTest, MouseMoveBorderRule) {
    CursorState.Float = {12.3f, 4.6f};
    CursorState.Cell = {13, 5};
    struct TCase {
        int32_t X, Y;
        bool Passes;
    };
    const std::vector<TCase> cases = {{0, 5, false},      {5, 0, false},   {1, 1, true},   {1023, 767, true},
                                      {1024, 5, false},   {5, 768, false}, {-1, 5, false}, {512, 384, true}};
    for (bool inGame : {false, true}) {
        if (inGame) StartHighlands();
        const std::string who = inGame ? "screen move " : "menu move ";
        for (const TCase& c : cases) {
            Services.Clear();
            Status.clear();
            App->MouseMove(0, c.X, c.Y);
            const std::string move = who + std::to_string(c.X) + " " + std::to_string(c.Y);
            EXPECT_EQ(Services.Has(move), c.Passes) << move;
            EXPECT_EQ(StatusOf(1), c.Passes ? "Cursor: 12.3:4.6 [13:5]" : "") << move;
        }
    }
    // The border follows the size.
    App->Resize(800, 600);
    Services.Clear();
    App->MouseMove(0, 800, 300);
    App->MouseMove(0, 300, 600);
    EXPECT_EQ(Find("screen move"), -1);
    App->MouseMove(0, 799, 599);
    EXPECT_TRUE(Services.Has("screen move 799 599"));
}

// The interface timer: every event the screens, every 10th the music and the clock, every
// 100th the multiplayer game's announcement.
TEST_F(GameAppTest, InterfaceTimerSteps) {
    Clock.Advance(99);
    App->UITimer.Poll();
    EXPECT_EQ(App->GlobalTick, 0u);
    Clock.Advance(1);
    App->UITimer.Poll();
    EXPECT_EQ(App->GlobalTick, 1u);
    EXPECT_TRUE(Services.Has("menu tick 1"));

    Services.Music->Ended = true;
    UITicks(8);
    EXPECT_EQ(Find("music next"), -1);
    UITicks(1);
    EXPECT_EQ(App->GlobalTick, 10u);
    EXPECT_GE(Find("music next"), 0);
    EXPECT_EQ(StatusOf(2), ""); // no game, no clock

    App->InitNetworking();
    App->StartMultiplayerMap("Highlands");
    ASSERT_NE(gGame, nullptr);
    gGame->GameTick = 1234;
    Services.Clear();
    UITicks(89);
    EXPECT_EQ(App->GlobalTick, 99u);
    EXPECT_TRUE(Services.Has("net tick 99"));
    EXPECT_TRUE(Services.Has("screen tick 99"));
    EXPECT_EQ(Find("menu tick"), -1);
    EXPECT_EQ(Find("net game info"), -1);
    EXPECT_EQ(StatusOf(2), "Time: 00:02:03");
    UITicks(1);
    EXPECT_TRUE(Services.Has("net game info [Highlands] " + std::to_string(gGame->GetGameTime())));

    // A paused game keeps its clock text; a single-player game announces nothing.
    Status.clear();
    gGame->IsPaused = true;
    UITicks(10);
    EXPECT_EQ(StatusOf(2), "");
    StartHighlands();
    Services.Clear();
    UITicks(100);
    EXPECT_EQ(Find("net game info"), -1);

    // The main loop's timers run the game's ticks too.
    const uint32_t tick = gGame->GameTick;
    Clock.Advance(100);
    App->PollTimers();
    EXPECT_EQ(gGame->GameTick, tick + 1);

    // Once per frame: the music, the sound's unfade and the network.
    Services.Clear();
    App->UpdateIdle(16);
    EXPECT_LT(Find("music idle"), Find("music unfade"));
    EXPECT_LT(Find("music unfade"), Find("net idle"));
}

// A new language is refused during a game; in the menus it rebuilds the services that read
// texts, and an unlocked campaign map stays unlocked, as across a new display mode.
TEST_F(GameAppTest, ChangeLocaleKeepsUnlockedMaps) {
    StartHighlands();
    EXPECT_THROW(App->ChangeLocale("eng"), EAssertionFailed);
    ASSERT_NE(gGame, nullptr);
    App->StopGame(gr_Silent, "");

    App->StartCampaignMap(App->Campaigns->GetCampaign(0), 0);
    App->StopGame(gr_Win, "");
    ASSERT_EQ(App->Campaigns->GetCampaign(0)->UnlockedMaps, 1);
    App->InitNetworking();
    Services.Clear();
    App->ChangeLocale("xyz"); // unknown: English
    EXPECT_EQ(App->GameSettings->Locale(), "eng");
    const std::vector<std::string> steps = {"net freed",   "menu freed", "sound freed", "crash texts",
                                            "sound eng",   "menu 1024x768 campaigns=1",
                                            "page msOptions gr_Silent", "viewport 1024 768", "menu resize 1024 768"};
    for (size_t i = 0; i + 1 < steps.size(); i++) EXPECT_LT(Find(steps[i]), Find(steps[i + 1])) << steps[i];
    EXPECT_EQ(App->Networking, nullptr);
    EXPECT_TRUE(App->UITimer.Enabled());
    EXPECT_EQ(App->Campaigns->GetCampaign(0)->UnlockedMaps, 1);
    EXPECT_EQ(gSoundLib, Services.Sound);
    Services.Clear();
    Services.Sound->Fade();
    EXPECT_TRUE(Services.Has("music fade"));

    App.reset();
    NewApp();
    EXPECT_EQ(App->Campaigns->GetCampaign(0)->UnlockedMaps, 1);
}

TEST_F(GameAppTest, SavePathAndReplayAssertion) {
    EXPECT_EQ(TVynGameApp::SavePath("a", "sav", false), ExeDir + "Saves/a.sav");
    EXPECT_EQ(TVynGameApp::SavePath("a", "rpl", true), ExeDir + "SavesMP/a.rpl");
    EXPECT_EQ(TVynGameApp::SavePath("a", "rpl", true).find('\\'), std::string::npos);

    StartHighlands();
    gGame->SaveGame("x");
    TVynGame* running = gGame;
    for (const std::string f : {"x.sav", "x.BAS", "xbas", ""}) {
        try {
            App->StartReplay(ExeDir + "Saves/" + f);
            FAIL() << f;
        } catch (const EAssertionFailed& E) {
            EXPECT_EQ(E.Message(), "Assertion failure");
        }
        EXPECT_EQ(gGame, running) << f; // nothing was stopped
    }
}

// The data check: the shipped data pack, any other data refused unless the check is off.
TEST_F(GameAppTest, DataChecksumValid) {
    EXPECT_EQ(gResource->GetDATCRC(), DATA_FILES_CRC)
        << "the demo data pack changed: DATA_FILES_CRC must be 0x" << std::hex << gResource->GetDATCRC();
    EXPECT_TRUE(App->DataChecksumValid());

    App.reset();
    std::vector<uint8_t> bytes = ReadFileBytes(ExeDir + "data/defines/unit.dat");
    ASSERT_FALSE(bytes.empty());
    bytes.back() ^= 1;
    WriteFileBytes(ExeDir + "data/defines/unit.dat", bytes);
    NewApp();
    EXPECT_NE(gResource->GetDATCRC(), DATA_FILES_CRC);
    EXPECT_FALSE(App->DataChecksumValid());
    TScopedSwitch<bool> skip(SW_SKIP_DATA_CHECK, true);
    EXPECT_TRUE(App->DataChecksumValid());
}

// A frame: the menu or the game between the frame's start and end; none while the timer is off.
TEST_F(GameAppTest, RenderResizeAndInput) {
    Services.Clear();
    App->Render();
    EXPECT_EQ(Services.Log, (appfix::TCallLog{"frame", "menu paint", "brightness 1", "present"}));
    StartHighlands();
    Services.Clear();
    App->Render();
    EXPECT_EQ(Services.Log, (appfix::TCallLog{"frame", "screen paint", "brightness 1", "present"}));
    Services.Clear();
    App->UITimer.SetEnabled(false);
    App->Render();
    {
        TScopedSwitch<bool> off(SW_NO_GRAPHICS, true);
        App->UITimer.SetEnabled(true);
        App->Render();
    }
    EXPECT_TRUE(Services.Log.empty());

    App->Resize(800, 600);
    EXPECT_LT(Find("viewport 800 600"), Find("menu resize 800 600"));

    // F12 toggles the control overlay only with the debug cheats on; the key goes on to the menu.
    App->StopGame(gr_Silent, "");
    TScopedSwitch<bool> overlay(SW_SHOW_CONTROL_OVERLAY, false);
    App->KeyUp(VK_F12, 0);
    EXPECT_FALSE(SW_SHOW_CONTROL_OVERLAY);
    TScopedSwitch<bool> cheats(SW_DEBUG_CHEATS, true);
    Services.Clear();
    App->KeyUp(VK_F12, 0);
    EXPECT_TRUE(SW_SHOW_CONTROL_OVERLAY);
    EXPECT_TRUE(Services.Has("menu keyup 123"));
}

// Screenshots, briefing voices, the renderer's name and the debug views' gate.
TEST_F(GameAppTest, ScreenshotBriefingAndDebugViews) {
    App->TakeScreenshot("");
    const int shot = Find("screenshot ");
    ASSERT_GE(shot, 0);
    const std::string file = Services.Log[size_t(shot)].substr(11);
    EXPECT_EQ(file.rfind(ExeDir + "Qor ", 0), 0u);
    EXPECT_EQ(file.size(), (ExeDir + "Qor yyyy-mm-dd hh-nn-ss.jpg").size());
    Services.Renderer->FailScreenshot = true;
    EXPECT_NO_THROW(App->TakeScreenshot(ExeDir + "x.jpg"));
    EXPECT_EQ(App->RendererVersionText(), "OpenGL 2.1 Fake");

    Services.Clear();
    App->PlayBriefingAudio(ExeDir + "none.mp3");
    EXPECT_TRUE(Services.Log.empty());
    WriteFileText(ExeDir + "brief.mp3", "x");
    App->PlayBriefingAudio(ExeDir + "brief.mp3");
    EXPECT_LT(Find("sound stop fading"), Find("music voice " + ExeDir + "brief.mp3 0.5"));

    EXPECT_FALSE(App->DebugViewsAllowed());
    StartHighlands();
    EXPECT_TRUE(App->DebugViewsAllowed());
    App->StartMultiplayerMap("Highlands");
    EXPECT_FALSE(App->DebugViewsAllowed());
    TScopedSwitch<bool> cheats(SW_MULTIPLAYER_CHEATS, true);
    EXPECT_TRUE(App->DebugViewsAllowed());

    // Networking is made once, with the settings, and announces the menus without a game.
    App->StopGame(gr_Silent, "");
    App->InitNetworking();
    TVynNetworking* net = App->Networking.get();
    App->InitNetworking();
    EXPECT_EQ(App->Networking.get(), net);
    EXPECT_TRUE(Services.Has("net [] 20 1000 180 eng"));
    EXPECT_EQ(std::count_if(Services.Log.begin(), Services.Log.end(),
                            [](const std::string& L) { return L.rfind("net [", 0) == 0; }),
              1);
    Services.Clear();
    ASSERT_TRUE(Services.GameInfoChanged);
    Services.GameInfoChanged();
    EXPECT_TRUE(Services.Has("net game info [] -1.000000"));
}

// The running game's replay restart comes back through the application.
TEST_F(GameAppTest, ReplayRestartAndInconsistency) {
    StartHighlands();
    // Commands at two later ticks, so that the replay has moved on when it restarts.
    for (uint32_t t = 1; t <= 12; t++) {
        if (t == 3 || t == 8) gGame->GameInputProcess->IssueWareRatio(pc_WareDistribution, wk_Corn, hk_Mill, 2);
        gGame->GameTimerTick();
    }
    ASSERT_EQ(gGame->GameTick, 12u);
    gGame->SaveGame("p1");
    App->StartReplay(TVynGameApp::SavePath("p1", "bas", false));
    ASSERT_NE(gGame, nullptr);
    const int32_t recorded = gGame->GameInputProcess->Count();
    const int32_t start = gGame->GameInputProcess->ReplayCursor();
    ASSERT_EQ(recorded, 2);
    for (int i = 0; i < 5; i++) gGame->GameTimerTick();
    ASSERT_EQ(gGame->GameTick, 5u);
    ASSERT_GT(gGame->GameInputProcess->ReplayCursor(), start) << "the first command was replayed";

    gGame->RestartReplay();
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->Mode, sm_SingleReplay);
    EXPECT_EQ(gGame->GameTick, 0u);
    EXPECT_EQ(gGame->GameInputProcess->Count(), recorded) << "the recording is read afresh";
    EXPECT_EQ(gGame->GameInputProcess->ReplayCursor(), start) << "the replay starts from its first command";

    // Declining to watch on ends on the error page.
    Services.ContinueReplay = false;
    Services.Clear();
    gGame->ReplayInconsistent();
    EXPECT_EQ(gGame, nullptr);
    EXPECT_GE(Find("ask " + gTextLibrary->GetText(2709)), 0);
    EXPECT_GE(Find("page msError gr_Error"), 0);
}

// The resource loader reports to the loading window while the application comes up, and to the
// menu's loading page once a game is being loaded.
TEST_F(GameAppTest, LoadingTextsGoToTheWindowThenTheLoadingPage) {
    App.reset();
    std::vector<std::string> window;
    int32_t steps = 0;
    App = std::make_unique<TVynGameApp>(
        nullptr, 1024, 768, false, [&] { steps++; }, [&](const std::string& T) { window.push_back(T); },
        nullptr, &Services);
    EXPECT_GT(steps, 0);
    EXPECT_NE(std::find(window.begin(), window.end(), "Reading palettes ..."), window.end());
    const size_t before = window.size();
    Services.Clear();
    StartHighlands();
    EXPECT_EQ(window.size(), before);
    const int first = Find("loading " + gTextLibrary->GetText(1904));
    const int last = Find("loading " + gTextLibrary->GetText(1893));
    ASSERT_GE(first, 0);
    // The game sprite sets' own lines come in between.
    EXPECT_GT(last - first, 1);
}

// A mission opened from a folder outside the program's (as the debug menu's open dialog may): its
// save is offered as valid and loads again, and so does its replay.
TEST_F(GameAppTest, ASaveOfAMissionFromOutsideTheGameFolderLoads) {
    TTempDir outside;
    ASSERT_TRUE(ForceDirectories(outside.File("Far")));
    std::filesystem::copy_file(Mission("Highlands"), outside.File("Far/Far.dat"));
    std::filesystem::copy_file(Program.Exe.File("Maps/Highlands/Highlands.map"), outside.File("Far/Far.map"));
    App->StartSingleMap(outside.File("Far/Far.dat"), "Far");
    ASSERT_NE(gGame, nullptr);
    for (int i = 0; i < 5; i++) gGame->GameTimerTick();
    gGame->SaveGame("far");
    App->StopGame(gr_Silent, "");

    const TVynSaveInfo info(ExeDir + "Saves/", "far");
    EXPECT_TRUE(info.IsValid()) << info.SaveError;
    App->LoadSingleSave("far");
    ASSERT_NE(gGame, nullptr) << Program.LogText();
    EXPECT_EQ(gGame->GameName, "Far");
    EXPECT_EQ(gGame->GameTick, 5u);
    App->StartReplay(TVynGameApp::SavePath("far", "bas", false));
    ASSERT_NE(gGame, nullptr) << Program.LogText();
    EXPECT_EQ(gGame->Mode, sm_SingleReplay);
}

// A save that names a mission outside the game folder (as older saves of such missions do) is
// listed with its reason and not offered for loading, which would refuse it.
TEST_F(GameAppTest, ASaveNamingAMissionOutsideTheGameFolderIsNotOffered) {
    StartHighlands();
    gGame->SaveGame("far");
    App->StopGame(gr_Silent, "");
    const std::string sav = TVynGameApp::SavePath("far", "sav", false);
    std::vector<uint8_t> bytes = ReadFileBytes(sav);
    const std::string mission = "Maps/Highlands/Highlands.dat", far = "/elsewhere/Far/Far.dat";
    std::vector<uint8_t> from = {uint8_t(mission.size()), 0}, to = {uint8_t(far.size()), 0};
    from.insert(from.end(), mission.begin(), mission.end());
    to.insert(to.end(), far.begin(), far.end());
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    bytes.insert(bytes.erase(at, at + std::ptrdiff_t(from.size())), to.begin(), to.end());
    WriteFileBytes(sav, bytes);

    const TVynSaveInfo info(ExeDir + "Saves/", "far");
    EXPECT_FALSE(info.IsValid());
    EXPECT_FALSE(info.SaveError.empty());
    EXPECT_EQ(info.GameInfo->Title, info.SaveError);
    App->LoadSingleSave("far");
    EXPECT_EQ(gGame, nullptr) << "and the loader refuses it too";
}
