// The gameplay screen's game menu pages and overlays on a running demo mission: saving and
// loading, the settings, quitting, the pause, the result panels, the network wait and the replay
// bar.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <thread>

#include "GamePlaySupport.h"
#include "MenuTestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GameContext.h"
#include "Vyn_MainLoopQueue.h"
#include "Vyn_Paths.h"
#include "Vyn_Saves.h"
#include "Vyn_Settings.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

class GamePlayMenus : public playfix::TDemoGame {
protected:
    void Click(const TVynControl* C) {
        const int32_t x = C->AbsLeft() + C->Width / 2, y = C->AbsTop() + C->Height / 2;
        App->MouseMove(0, x, y);
        App->MouseDown(mbLeft, TShiftState{ssLeft}.Bits(), x, y);
        App->MouseUp(mbLeft, 0, x, y);
    }
    // Keys as the window gives them: the character, then the key's release.
    void Type(const std::string& T) {
        for (char c : T) {
            const uint16_t key = uint16_t(std::toupper(uint8_t(c)));
            App->KeyDown(key, 0);
            App->KeyPress(c);
            App->KeyUp(key, 0);
        }
    }
    // Runs the main-loop queue until the screen's saves scan has ended (bounded, no fixed wait).
    void WaitForScan() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!S->SavesList->ScanFinished && std::chrono::steady_clock::now() < until) {
            gMainLoopQueue.Drain();
            std::this_thread::yield();
        }
        gMainLoopQueue.Drain();
        ASSERT_TRUE(S->SavesList->ScanFinished);
    }
    int32_t RowOf(const TVynListBox* L, const std::string& Name) const {
        for (int32_t i = 0; i < L->Count(); i++)
            if (L->GetItem(i) == Name) return i;
        return -1;
    }
};

// The save page's name: prefilled with the game's name, then with the name saved last; an
// existing name needs the overwrite box, a save chosen from the list does not, and names the game
// would refuse are never offered.
TEST_F(GamePlayMenus, SavePagePrefillAndOverwriteRules) {
    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Save);
    EXPECT_EQ(S->Edit_Save->Text, "Highlands") << "a fresh game offers its own name";
    EXPECT_EQ(S->MasterControl->CtrlFocus, S->Edit_Save);
    EXPECT_TRUE(S->Button_Save->Enabled);
    EXPECT_FALSE(S->Label_SaveExists->Visible);

    S->Edit_Save->SetText("");
    Type("mine");
    EXPECT_EQ(S->Edit_Save->Text, "mine");
    Click(S->Button_Save);
    EXPECT_TRUE(FileExists(TVynGame::SavePath("mine", "sav", false)));
    EXPECT_EQ(S->LastSaveName, "mine");
    EXPECT_FALSE(S->Panel_Save->Visible) << "saving goes back to the tabs";

    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Save);
    EXPECT_EQ(S->Edit_Save->Text, "mine") << "the name saved last";
    // The name of an existing save: the warning and an unticked box, and no saving until ticked.
    EXPECT_TRUE(S->Label_SaveExists->Visible);
    EXPECT_EQ(S->Label_SaveExists->Caption, Text(1742));
    EXPECT_TRUE(S->CheckBox_SaveExists->Enabled);
    EXPECT_FALSE(S->CheckBox_SaveExists->Checked);
    EXPECT_FALSE(S->Button_Save->Enabled);
    Click(S->CheckBox_SaveExists);
    EXPECT_TRUE(S->CheckBox_SaveExists->Checked);
    EXPECT_TRUE(S->Button_Save->Enabled);
    Click(S->CheckBox_SaveExists);
    EXPECT_FALSE(S->Button_Save->Enabled);

    // Each key checks the name again: "mines" is new, "mine" is not.
    S->MasterControl->SetCtrlFocus(S->Edit_Save);
    S->Edit_Save->SetText("");
    Type("mines");
    ASSERT_EQ(S->Edit_Save->Text, "mines");
    EXPECT_TRUE(S->Button_Save->Enabled);
    App->KeyDown(VK_BACK, 0);
    App->KeyUp(VK_BACK, 0);
    ASSERT_EQ(S->Edit_Save->Text, "mine");
    EXPECT_FALSE(S->Button_Save->Enabled);
    EXPECT_TRUE(S->Label_SaveExists->Visible);
    Click(S->Button_Save);
    EXPECT_TRUE(S->Panel_Save->Visible) << "no overwrite without consent";

    // Choosing the save in the list is the consent to overwrite it.
    WaitForScan();
    const int32_t row = RowOf(S->ListBox_Save, "mine");
    ASSERT_GE(row, 0);
    S->Edit_Save->SetText("other");
    S->SaveNameChange(S->Edit_Save);
    S->ListBox_Save->ItemIndex = int16_t(row);
    S->SaveListClick();
    EXPECT_EQ(S->Edit_Save->Text, "mine");
    EXPECT_EQ(S->LastSaveIndex, row);
    EXPECT_FALSE(S->CheckBox_SaveExists->Enabled);
    EXPECT_FALSE(S->Label_SaveExists->Visible);
    EXPECT_TRUE(S->Button_Save->Enabled);

    // Names that cannot be saved under.
    struct TCase {
        const char* Name;
        bool May;
    };
    for (const TCase c : {TCase{"", false}, TCase{" lead", false}, TCase{"trail ", false}, TCase{"in side", true},
                          TCase{".", false}, TCase{"..", false}, TCase{"autosave", false}, TCase{"basesave", false}, TCase{"fresh", true}}) {
        SCOPED_TRACE(c.Name);
        S->Edit_Save->SetText(c.Name);
        S->SaveNameChange(S->Edit_Save);
        EXPECT_EQ(S->Button_Save->Enabled, c.May);
        EXPECT_EQ(S->ListBox_Save->ItemIndex, -1) << "typing drops the chosen row";
    }
}

// Saving from the save page and loading that save from the load page: the game goes on from
// where it was saved, and the next save page offers the name again.
TEST_F(GamePlayMenus, SaveThenLoadFromTheMenuGoesOn) {
    for (int i = 0; i < 30; i++) gGame->GameTimerTick();
    const uint32_t tick = gGame->GameTick;
    const int32_t houses = gLocalPlayer->Houses.Count();
    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Save);
    S->Edit_Save->SetText("");
    Type("round");
    Click(S->Button_Save);
    ASSERT_TRUE(FileExists(TVynGame::SavePath("round", "sav", false)));
    for (int i = 0; i < 10; i++) gGame->GameTimerTick();

    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Load);
    EXPECT_FALSE(S->Button_Load->Enabled) << "no row chosen";
    WaitForScan();
    const int32_t row = RowOf(S->ListBox_Load, "round");
    ASSERT_GE(row, 0);
    S->ListBox_Load->ItemIndex = int16_t(row);
    S->LoadListClick();
    EXPECT_TRUE(S->Button_Load->Enabled);
    EXPECT_FALSE(S->Label_LoadDescription->Caption.empty());
    Click(S->Button_Load);

    S = playfix::Screen();
    ASSERT_NE(S, nullptr) << "the loaded game runs";
    EXPECT_EQ(gGame->GameTick, tick);
    EXPECT_EQ(gLocalPlayer->Houses.Count(), houses);
    for (int i = 0; i < 10; i++) gGame->GameTimerTick();
    EXPECT_EQ(gGame->GameTick, tick + 10) << "the game goes on";
    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Save);
    EXPECT_EQ(S->Edit_Save->Text, "round") << "a game loaded from the save offers its name";
}

// A scan puts a save before the shown ones while the rows still show the old order: the row
// chosen loads the save it names.
TEST_F(GamePlayMenus, ALoadRowLoadsTheSaveItShowsWhileAScanReordersTheList) {
    for (int i = 0; i < 20; i++) gGame->GameTimerTick();
    const uint32_t tick = gGame->GameTick;
    gGame->SaveGame("round");
    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Load);
    WaitForScan();
    const int32_t row = RowOf(S->ListBox_Load, "round");
    ASSERT_GE(row, 0);
    for (int i = 0; i < 10; i++) gGame->GameTimerTick();
    gGame->SaveGame("aaa");
    ASSERT_NO_FATAL_FAILURE(menufix::RescanUnheard(*S->SavesList, false));
    ASSERT_EQ(S->ListBox_Load->GetItem(row), "round") << "the rows still show the old order";
    S->ListBox_Load->ItemIndex = int16_t(row);
    S->LoadListClick();
    EXPECT_TRUE(S->Button_Load->Enabled);
    Click(S->Button_Load);
    S = playfix::Screen();
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(gGame->GameTick, tick) << "the save the row shows was loaded";
}

// A save of other data files is listed with its reason but cannot be loaded.
TEST_F(GamePlayMenus, SaveOfOtherDataIsListedButNotLoadable) {
    gGame->SaveGame("other");
    const std::string file = TVynGame::SavePath("other", "sav", false);
    std::string bytes = ReadFileText(file);
    const uint32_t crc = GameContext().GetDATCRC();
    const std::string mark(reinterpret_cast<const char*>(&crc), 4);
    const size_t at = bytes.find(mark);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = char(bytes[at] ^ 0x5A);
    WriteFileText(file, bytes);

    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Load);
    WaitForScan();
    const int32_t row = RowOf(S->ListBox_Load, "other");
    ASSERT_GE(row, 0) << "listed";
    S->ListBox_Load->ItemIndex = int16_t(row);
    S->LoadListClick();
    EXPECT_FALSE(S->Button_Load->Enabled);
    EXPECT_EQ(S->Label_LoadDescription->Caption.find(Text(2781)), 0u) << "the reason in the title's place";
    S->LoadClick();
    RunDeferredActions(S);
    EXPECT_EQ(playfix::Screen(), S) << "nothing was loaded";
}

// In a multiplayer game every player saves on the same tick: the save is a command.
TEST_F(GamePlayMenus, MultiplayerSaveIssuesTheCommand) {
    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    mp.SetMenuState(false);
    EXPECT_FALSE(mp.Button_Menu_Load->Enabled);
    mp.ShowPage(mp.Button_Tabs[3]);
    mp.ShowPage(mp.Button_Menu_Save);
    mp.Edit_Save->SetText("team");
    mp.SaveNameChange(mp.Edit_Save);
    const TGameInputProcess& q = *gGame->GameInputProcess;
    const int32_t before = q.Count();
    mp.SaveClick();
    ASSERT_EQ(q.Count(), before + 1);
    EXPECT_EQ(q.Stored(q.Count()).Command.Kind, pc_SaveGame);
    EXPECT_EQ(q.Stored(q.Count()).Command.Text, "team");
    EXPECT_FALSE(FileExists(TVynGame::SavePath("team", "sav", true))) << "not written at once";
    EXPECT_EQ(mp.LastSaveName, "team");
}

// The settings page shows the settings and writes what its controls say; switching the music off
// disables its volume, the shuffle box, the track label and buttons.
TEST_F(GamePlayMenus, SettingsPageFollowsTheMusicSwitch) {
    TGameSettings& set = *App->GameSettings;
    set.SetMusicDisabled(false);
    set.SetSoundFXVolume(0.45f);
    set.SetScrollSpeed(7);
    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Settings);
    EXPECT_EQ(S->TrackBar_SFX->Position, 9);
    EXPECT_EQ(S->TrackBar_ScrollSpeed->Position, 7);
    EXPECT_TRUE(S->TrackBar_Music->Enabled);

    Click(S->CheckBox_MusicOff);
    EXPECT_TRUE(set.MusicDisabled());
    EXPECT_FALSE(S->TrackBar_Music->Enabled);
    EXPECT_FALSE(S->CheckBox_Shuffle->Enabled);
    S->TrackBar_SFX->Position = 20;
    S->SettingsChange();
    EXPECT_FLOAT_EQ(set.SoundFXVolume(), 1.0f);
    EXPECT_EQ(set.ScrollSpeed(), 7) << "the other values stay";

    S->ShowPage(S->Button_Return);
    ASSERT_TRUE(S->Panel_Menu->Visible);
    EXPECT_EQ(S->Label_Track->Caption, "-");
    EXPECT_FALSE(S->Button_NextTrack->Enabled);
    EXPECT_FALSE(S->Button_PreviousTrack->Enabled);
    EXPECT_FALSE(S->Label_GameTime->Caption.empty());
    S->ShowPage(S->Button_Menu_Settings);
    Click(S->CheckBox_MusicOff);
    EXPECT_FALSE(set.MusicDisabled());
    EXPECT_TRUE(S->TrackBar_Music->Enabled);
    EXPECT_TRUE(S->CheckBox_Shuffle->Enabled);
}

// Quitting stops the game with the result it has reached.
TEST_F(GamePlayMenus, QuitAfterVictoryStopsWithTheWin) {
    gGame->HoldGame(true, gr_Win);
    S->PlayMoreClick(S->Button_PlayMore); // go on playing after the victory
    EXPECT_FALSE(gGame->IsPaused);
    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Quit);
    Click(S->Button_Quit_Yes);
    EXPECT_EQ(gGame, nullptr);
    EXPECT_NE(Program.LogText().find("Gameplay ended - gr_Win"), std::string::npos);
}

TEST_F(GamePlayMenus, PauseStopsTheTicksInSinglePlayerOnly) {
    S->SetPause(true);
    EXPECT_TRUE(S->Panel_Pause->Visible);
    const uint32_t tick = gGame->GameTick;
    gGame->GameTimerTick();
    EXPECT_EQ(gGame->GameTick, tick);
    S->SetPause(false);
    EXPECT_FALSE(S->Panel_Pause->Visible);
    gGame->GameTimerTick();
    EXPECT_EQ(gGame->GameTick, tick + 1);

    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    mp.SetPause(true);
    EXPECT_FALSE(mp.Panel_Pause->Visible);
    EXPECT_FALSE(gGame->IsPaused);
}

// The result panels' texts per result, and what their buttons do.
TEST_F(GamePlayMenus, ResultTextsPerResult) {
    struct TCase {
        TGameResultMsg Result;
        int32_t Label, First, Second;
    };
    for (const TCase c : {TCase{gr_Win, 1728, 1729, 1730}, TCase{gr_Defeat, 1731, 1732, 1733},
                          TCase{gr_ReplayEnd, 1734, 1735, 1736}}) {
        SCOPED_TRACE(GameResultName(c.Result));
        S->ShowPlayMore(true, c.Result);
        EXPECT_TRUE(S->Panel_PlayMore->Visible);
        EXPECT_EQ(S->Label_PlayMore->Caption, Text(c.Label));
        EXPECT_EQ(S->Button_PlayMore->Caption, Text(c.First));
        EXPECT_EQ(S->Button_PlayQuit->Caption, Text(c.Second));
        if (c.Result == gr_ReplayEnd) continue;
        S->ShowMPPlayMore(c.Result);
        EXPECT_TRUE(S->Panel_MPPlayMore->Visible);
        EXPECT_EQ(S->Label_MPPlayMore->Caption, Text(c.Label));
        EXPECT_EQ(S->Button_MPPlayMore->Caption, Text(c.First));
        EXPECT_EQ(S->Button_MPPlayQuit->Caption, Text(c.Second));
        S->MPPlayMoreClick(S->Button_MPPlayMore);
        EXPECT_FALSE(S->Panel_MPPlayMore->Visible);
    }
    EXPECT_THROW(S->ShowPlayMore(true, gr_Cancel), EAssertionFailed);
    EXPECT_NO_THROW(S->ShowPlayMore(false, gr_Cancel)) << "hiding needs no texts";
    EXPECT_THROW(S->ShowMPPlayMore(gr_ReplayEnd), EAssertionFailed);

    // Victory: going on resumes the game; leaving stops it with the win.
    gGame->HoldGame(true, gr_Win);
    EXPECT_TRUE(gGame->IsPaused);
    Click(S->Button_PlayMore);
    EXPECT_FALSE(gGame->IsPaused);
    EXPECT_FALSE(S->Panel_PlayMore->Visible);
    gGame->HoldGame(true, gr_Defeat);
    Click(S->Button_PlayQuit);
    EXPECT_EQ(gGame, nullptr);
    EXPECT_NE(Program.LogText().find("Gameplay ended - gr_Defeat"), std::string::npos);
}

// A network session that reports the reconnecting state on demand.
class TWaitNet : public TVynNetworking {
public:
    bool Reconnecting = false;
    std::string NetGameStateName() const override { return Reconnecting ? "lgs_Reconnecting" : "lgs_Game"; }
};

// The network wait: names after text 1816, the host's drop button held back for 30 seconds of
// the countdown, two clicks to quit, and no countdown while reconnecting.
TEST_F(GamePlayMenus, NetworkWaitCountdownAndButtons) {
    TWaitNet net;
    TVynNetworking* old = gGame->Networking;
    gGame->Networking = &net;
    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    mp.ShowNetWait(true, {"Ann", "Bob"}, true);
    EXPECT_TRUE(mp.Panel_NetWait->Visible);
    EXPECT_EQ(mp.Label_NetWait->Caption, Text(1816) + " Ann, Bob");
    EXPECT_TRUE(mp.Button_NetDropPlayers->Visible);
    EXPECT_FALSE(mp.Button_NetDropPlayers->Enabled);
    mp.UpdateState(1);
    // The demo text places the seconds left with "%d".
    EXPECT_EQ(mp.Label_NetDropPlayersDelay->Caption, "You can drop them in 30 s");
    Clock.Advance(29999);
    mp.ShowNetWait(true, {"Ann"}, true); // a repeated call keeps the wait's start
    mp.UpdateState(2);
    EXPECT_FALSE(mp.Button_NetDropPlayers->Enabled) << "29 s";
    Clock.Advance(1);
    mp.UpdateState(3);
    EXPECT_TRUE(mp.Button_NetDropPlayers->Enabled) << "30 s";
    EXPECT_EQ(mp.Label_NetDropPlayersDelay->Caption, Text(1853));

    // Quit takes two clicks; cancel brings the two buttons back.
    mp.NetWaitClick(mp.Button_NetQuit);
    EXPECT_FALSE(mp.Panel_NetWaitButtons->Visible);
    EXPECT_TRUE(mp.Panel_NetWaitConfirm->Visible);
    EXPECT_EQ(mp.Label_NetWaitConfirm->Caption, Text(1856));
    EXPECT_EQ(mp.Button_NetConfirm->Caption, Text(1736));
    mp.NetWaitClick(mp.Button_NetCancel);
    EXPECT_TRUE(mp.Panel_NetWaitButtons->Visible);
    EXPECT_FALSE(mp.Panel_NetWaitConfirm->Visible);
    mp.NetWaitClick(mp.Button_NetDropPlayers);
    EXPECT_EQ(mp.Label_NetWaitConfirm->Caption, Text(1857));
    EXPECT_EQ(mp.Button_NetConfirm->Caption, Text(1851));
    mp.NetWaitClick(mp.Button_NetCancel);
    EXPECT_THROW(mp.NetWaitClick(mp.Button_NetDropPlayers->Parent), EAssertionFailed);

    // The end of the wait; a new one starts its countdown again.
    mp.ShowNetWait(false, {}, true);
    EXPECT_FALSE(mp.Panel_NetWait->Visible);
    EXPECT_EQ(mp.NetWaitStart, 0u);
    mp.ShowNetWait(true, {"Ann"}, false);
    EXPECT_FALSE(mp.Button_NetDropPlayers->Visible) << "only the host may drop";

    net.Reconnecting = true;
    mp.ShowNetWait(true, {"Ann"}, true);
    EXPECT_EQ(mp.Label_NetWait->Caption, Text(1855));
    EXPECT_FALSE(mp.Button_NetDropPlayers->Visible);
    EXPECT_EQ(mp.NetWaitStart, 0u);
    mp.UpdateState(4);
    EXPECT_EQ(mp.Label_NetDropPlayersDelay->Caption, "");
    gGame->Networking = old;
}

// The replay bar: pause holds the replay, a step runs exactly one tick and holds it again,
// resume lets it run; the buttons follow.
TEST_F(GamePlayMenus, ReplayBarStepsExactlyOneTick) {
    for (int i = 0; i < 20; i++) gGame->GameTimerTick();
    gGame->SaveGame("watch");
    App->StartReplay(TVynGame::SavePath("watch", "bas", false));
    S = playfix::Screen();
    ASSERT_NE(S, nullptr);
    ASSERT_TRUE(S->ReplayGame);
    // The short replay would announce its end at once.
    gGame->SkipReplayEndCheck = true;
    S->SetMenuState(false);
    EXPECT_TRUE(S->Panel_ReplayBar->Visible);
    EXPECT_TRUE(S->Button_ReplayPause->Enabled);
    EXPECT_FALSE(S->Button_ReplayStep->Enabled);
    EXPECT_FALSE(S->Button_ReplayResume->Enabled);
    for (int i = 0; i < 3; i++) gGame->GameTimerTick();

    Click(S->Button_ReplayPause);
    EXPECT_TRUE(gGame->IsPaused);
    EXPECT_FALSE(S->Button_ReplayPause->Enabled);
    EXPECT_TRUE(S->Button_ReplayStep->Enabled);
    EXPECT_TRUE(S->Button_ReplayResume->Enabled);
    const uint32_t tick = gGame->GameTick;
    gGame->GameTimerTick();
    EXPECT_EQ(gGame->GameTick, tick);

    Click(S->Button_ReplayStep);
    for (int i = 0; i < 3; i++) gGame->GameTimerTick();
    EXPECT_EQ(gGame->GameTick, tick + 1) << "one tick, then held";
    EXPECT_TRUE(gGame->IsPaused);
    EXPECT_TRUE(S->Button_ReplayStep->Enabled);

    Click(S->Button_ReplayResume);
    EXPECT_FALSE(gGame->IsPaused);
    EXPECT_TRUE(S->Button_ReplayPause->Enabled);
    gGame->GameTimerTick();
    EXPECT_EQ(gGame->GameTick, tick + 2);

    // The bar shows where the replay stands.
    S->UpdateState(1);
    EXPECT_GT(S->PercentBar_Replay->Position, 0.0f);
    EXPECT_NE(S->Label_Replay->Caption.find(" / "), std::string::npos);

    // Leaving announces the end; going on keeps watching without announcing it again.
    gGame->SkipReplayEndCheck = false;
    Click(S->Button_ReplayExit);
    EXPECT_TRUE(S->Panel_PlayMore->Visible);
    EXPECT_EQ(S->Label_PlayMore->Caption, Text(1734));
    Click(S->Button_PlayMore);
    EXPECT_FALSE(gGame->IsPaused);
    EXPECT_TRUE(gGame->SkipReplayEndCheck);
}

} // namespace
