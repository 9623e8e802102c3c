// The gameplay screen's frame, headless: its layout by screen size, the page switcher, the menu
// state by kind of game and its section in saved games.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "GamePlaySupport.h"
#include "Vyn_GameCommands.h"
#include "units/Vyn_Units_Warrior.h"
#include "Vyn_Errors.h"
#include "Vyn_MessageList.h"
#include "Vyn_Stream.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

TEST(GamePlayFrame, LayoutByScreenSize) {
    struct TCase {
        uint16_t W, H;
        bool Middle;
        int32_t ColumnTop;
    };
    for (const TCase c : {TCase{1024, 768, true, 368}, TCase{1280, 720, false, 190}, TCase{1920, 754, true, 368},
                          TCase{1920, 753, false, 190}}) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        TVynInterfaceGamePlay s(c.W, c.H, false, false, nullptr);
        EXPECT_EQ(s.Image_ColumnMiddle->Visible, c.Middle);
        EXPECT_EQ(s.Panel_Column->AbsTop(), c.ColumnTop);
        EXPECT_EQ(s.Label_Hint->AbsTop(), c.H - 16);
        EXPECT_EQ(s.Panel_Main->Width, c.W);
        EXPECT_EQ(s.ViewScreenSize().X, c.W);
        EXPECT_EQ(s.ViewScreenSize().Y, c.H);
        // The tabs in the column panel, the first page below them.
        EXPECT_EQ(s.Button_Tabs[3]->AbsLeft(), 8 + 46 * 3);
        EXPECT_EQ(s.Button_Tabs[3]->AbsTop(), c.ColumnTop + 4);
        EXPECT_EQ(s.Panel_Build->AbsTop(), c.ColumnTop + 44);
    }
    // A resize moves what is anchored to the bottom and flips the middle picture both ways.
    TVynInterfaceGamePlay s(1024, 768, false, false, nullptr);
    s.Resize(1280, 720);
    EXPECT_FALSE(s.Image_ColumnMiddle->Visible);
    EXPECT_EQ(s.Panel_Column->AbsTop(), 190);
    EXPECT_EQ(s.Label_Hint->AbsTop(), 720 - 16);
    EXPECT_EQ(s.MinimapView->AbsLeft(), 10);
    EXPECT_EQ(s.MinimapView->Width, 176);
    s.Resize(1024, 768);
    EXPECT_TRUE(s.Image_ColumnMiddle->Visible);
    EXPECT_EQ(s.Panel_Column->AbsTop(), 368);
    // The column is a control under the pointer (the wheel leaves the map alone), the map is not.
    EXPECT_TRUE(s.ControlUnderCursor(100, 600));
    EXPECT_FALSE(s.ControlUnderCursor(600, 400));
}

// The screen of a running demo mission in the application without a window.
class GamePlayFrameGame : public playfix::TDemoGame {
protected:
    // The visible page of the column, nullptr when none is.
    TVynPanel* ShownPage() const {
        TVynPanel* shown = nullptr;
        for (TVynControl* c : S->Panel_Column->Childs)
            if (auto* p = dynamic_cast<TVynPanel*>(c); p && p->Visible) {
                EXPECT_EQ(shown, nullptr) << "two pages at once";
                shown = p;
            }
        return shown;
    }
    bool TabsShown() const {
        for (TVynButton* b : S->Button_Tabs)
            if (!b->Visible) return false;
        return !S->Button_Return->Visible && !S->Label_PageCaption->Visible;
    }
};

TEST_F(GamePlayFrameGame, ShowPageRouting) {
    EXPECT_TRUE(TabsShown()) << "a new game shows the tabs";
    EXPECT_EQ(ShownPage(), nullptr);
    struct TStep {
        TVynControl* From; // the page open before the click, through its opener; nullptr: the tabs
        TVynControl* Sender;
        TVynPanel* Page; // nullptr: back at the tabs
        int32_t Caption; // 0: kept
    };
    const TStep steps[] = {
        {nullptr, S->Button_Tabs[0], S->Panel_Build, 152},
        {nullptr, S->Button_Tabs[1], S->Panel_Ratios, 153},
        {nullptr, S->Button_Tabs[2], S->Panel_Stats, 154},
        {nullptr, S->Button_Tabs[3], S->Panel_Menu, 155},
        {S->Button_Tabs[3], S->Button_Menu_Save, S->Panel_Save, 157},
        {S->Button_Tabs[3], S->Button_Menu_Load, S->Panel_Load, 156},
        {S->Button_Tabs[3], S->Button_Menu_Settings, S->Panel_Settings, 161},
        {S->Button_Tabs[3], S->Button_Menu_Quit, S->Panel_Quit, 155},
        {S->Button_Menu_Quit, S->Button_Quit_No, S->Panel_Menu, 155},
        // The return button leads from the settings, save and load pages to the menu page...
        {S->Button_Menu_Settings, S->Button_Return, S->Panel_Menu, 155},
        {S->Button_Menu_Save, S->Button_Return, S->Panel_Menu, 155},
        {S->Button_Menu_Load, S->Button_Return, S->Panel_Menu, 155},
        // ...and from every other page to the tabs.
        {S->Button_Tabs[3], S->Button_Return, nullptr, 0},
        {S->Button_Tabs[0], S->Button_Return, nullptr, 0},
        {S->Button_Menu_Quit, S->Button_Return, nullptr, 0},
        {S->Button_Tabs[2], nullptr, nullptr, 0},
    };
    for (const TStep& st : steps) {
        S->ShowPage(nullptr);
        if (st.From == S->Button_Menu_Save || st.From == S->Button_Menu_Load || st.From == S->Button_Menu_Settings ||
            st.From == S->Button_Menu_Quit)
            S->ShowPage(S->Button_Tabs[3]);
        if (st.From) S->ShowPage(st.From);
        SCOPED_TRACE(st.Caption);
        S->ShowPage(st.Sender);
        EXPECT_EQ(ShownPage(), st.Page);
        if (st.Page) {
            EXPECT_FALSE(S->Button_Tabs[0]->Visible);
            EXPECT_TRUE(S->Button_Return->Visible);
            EXPECT_EQ(S->Label_PageCaption->Caption, Text(st.Caption));
        } else {
            EXPECT_TRUE(TabsShown());
        }
    }
    EXPECT_NE(Text(152), Text(153)) << "the captions are told apart";

    // A tab clears the selection; a house or unit panel opened for the selection keeps it, with
    // its parents shown.
    TVynUnit* u = gLocalPlayer->Units.GetUnit(0);
    gPlayers->SelectedObj = u;
    S->ShowPage(S->Panel_Unit);
    EXPECT_EQ(gPlayers->Selected(), u);
    EXPECT_EQ(ShownPage(), S->Panel_Unit);
    S->ShowPage(S->Panel_HouseMarket);
    EXPECT_EQ(ShownPage(), S->Panel_House);
    EXPECT_TRUE(S->Panel_HouseMarket->IsVisible());
    EXPECT_FALSE(S->Panel_HouseStore->Visible);
    S->ShowPage(S->Button_Tabs[1]);
    EXPECT_EQ(gPlayers->Selected(), nullptr);

    // The selection drives the unit panel at each tick; when it goes, the tabs return.
    gPlayers->SelectedObj = u;
    S->UpdateState(1);
    EXPECT_EQ(ShownPage(), S->Panel_Unit);
    gPlayers->SelectedObj = nullptr;
    S->UpdateState(2);
    EXPECT_TRUE(TabsShown());
    EXPECT_EQ(ShownPage(), nullptr);
}

TEST_F(GamePlayFrameGame, TabClicksGoThroughTheMasterControl) {
    // A click on the first tab's place (column panel at 368 on this screen) opens the build page.
    const int32_t x = 8 + 21, y = 368 + 4 + 18;
    App->MouseMove(0, x, y);
    App->MouseDown(mbLeft, 0, x, y);
    App->MouseUp(mbLeft, 0, x, y);
    EXPECT_EQ(ShownPage(), S->Panel_Build);
    // The hint line shows the hint of the control under the pointer.
    EXPECT_EQ(S->Label_Hint->Caption, Text(147));
    App->MouseMove(0, 600, 400);
    EXPECT_EQ(S->Label_Hint->Caption, "");
}

// Without a main object that knows the desktop, the panel's edges stand for the screen's: the keys
// scroll before the pointer has ever moved, and the pointer at an edge scrolls that way.
TEST_F(GamePlayFrameGame, CameraScrollsWithoutADesktop) {
    S->SetViewPosition({40, 40});
    const float x0 = S->ViewPosition().X;
    App->KeyDown(VK_LEFT, 0);
    for (int i = 0; i < 5; i++) App->UpdateIdle(100);
    App->KeyUp(VK_LEFT, 0);
    EXPECT_LT(S->ViewPosition().X, x0);
    const float y0 = S->ViewPosition().Y;
    App->MouseMove(0, 600, 767);
    for (int i = 0; i < 5; i++) App->UpdateIdle(100);
    EXPECT_GT(S->ViewPosition().Y, y0);
    App->MouseMove(0, 600, 400);
    const TVynPointF still = S->ViewPosition();
    for (int i = 0; i < 5; i++) App->UpdateIdle(100);
    EXPECT_EQ(S->ViewPosition().Y, still.Y);
}

// Menu tab, quit, quit: the game ends from the quit page's own click, after the click has left
// the screen's controls (the sanitizer sees any touch of the freed screen).
TEST_F(GamePlayFrameGame, QuitButtonEndsTheGame) {
    auto click = [&](int32_t X, int32_t Y) {
        App->MouseMove(0, X, Y);
        App->MouseDown(mbLeft, 0, X, Y);
        App->MouseUp(mbLeft, 0, X, Y);
    };
    const int32_t page = 368 + 44;
    click(8 + 46 * 3 + 21, 368 + 4 + 18);
    ASSERT_EQ(ShownPage(), S->Panel_Menu);
    click(98, page + 170 + 15);
    ASSERT_EQ(ShownPage(), S->Panel_Quit);
    click(98, page + 100 + 15);
    EXPECT_EQ(gGame, nullptr);
    EXPECT_NE(Program.LogText().find("Gameplay ended - gr_Cancel"), std::string::npos);
}

// The minimap: the left button centres the view on the tile under it; the right button sends a
// selected warrior there.
TEST_F(GamePlayFrameGame, MinimapMovesTheViewAndSendsTheWarrior) {
    // The window's converter puts the held button into the shift state.
    auto press = [&](uint8_t Button, int32_t X, int32_t Y) {
        const TShiftState held{Button == mbLeft ? ssLeft : ssRight};
        App->MouseMove(0, X, Y);
        App->MouseDown(Button, held.Bits(), X, Y);
        App->MouseUp(Button, 0, X, Y);
    };
    press(mbLeft, 60, 98);
    const TVynPointF left = S->ViewPosition();
    press(mbLeft, 140, 98);
    EXPECT_GT(S->ViewPosition().X, left.X);

    TVynUnitWarrior* w = nullptr;
    for (int32_t i = 0; i < gLocalPlayer->Units.Count() && !w; i++)
        w = dynamic_cast<TVynUnitWarrior*>(gLocalPlayer->Units.GetUnit(i));
    ASSERT_NE(w, nullptr) << "the demo mission has warriors";
    const TGameInputProcess& q = *gGame->GameInputProcess;
    const int32_t before = q.Count();
    press(mbRight, 98, 98);
    EXPECT_EQ(q.Count(), before) << "nothing selected: no order";
    gPlayers->SelectedObj = w;
    press(mbRight, 98, 98);
    ASSERT_EQ(q.Count(), before + 1);
    EXPECT_EQ(q.Stored(q.Count()).Command.Kind, pc_ArmyWalk);
    EXPECT_EQ(q.Stored(q.Count()).Command.Params[3], int32_t(w->Direction)) << "the warrior keeps its facing";
    S->JoiningGroups = true;
    press(mbRight, 98, 98);
    EXPECT_EQ(q.Count(), before + 1) << "not while linking groups";
}

// The settings page's autosave box: a click flips the setting once, and leaving the page by the
// return button writes the settings file and opens the menu page.
TEST_F(GamePlayFrameGame, SettingsPageAutosaveIsWrittenOnReturn) {
    const std::string file = ExeDir + SETTINGS_FILE;
    std::remove(file.c_str());
    const bool before = App->GameSettings->Autosave();
    S->ShowPage(S->Button_Tabs[3]);
    S->ShowPage(S->Button_Menu_Settings);
    EXPECT_EQ(S->CheckBox_Autosave->Checked, before);
    const int32_t x = S->CheckBox_Autosave->AbsLeft() + 5, y = S->CheckBox_Autosave->AbsTop() + 5;
    App->MouseMove(0, x, y);
    App->MouseDown(mbLeft, TShiftState{ssLeft}.Bits(), x, y);
    App->MouseUp(mbLeft, 0, x, y);
    EXPECT_EQ(S->CheckBox_Autosave->Checked, !before);
    EXPECT_EQ(App->GameSettings->Autosave(), !before);
    EXPECT_FALSE(FileExists(file));
    S->ShowPage(S->Button_Return);
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(S->Panel_Menu->Visible);
}

TEST_F(GamePlayFrameGame, MenuStateByKindOfGame) {
    struct TCase {
        bool Multiplayer, Replay, Tactic, Beaten;
        bool Build, Stats, Load, Save, Chat, ReplayBar;
    };
    const TCase cases[] = {
        {false, false, false, false, true, true, true, true, false, false},
        {false, false, true, false, false, false, true, true, false, false},
        {true, false, false, false, true, true, false, true, true, false},
        {true, false, false, true, false, true, false, true, true, false},
        {false, true, false, false, false, true, false, false, false, true},
        {true, true, false, false, false, true, false, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("mp ") + appfix::Flag(c.Multiplayer) + " replay " + appfix::Flag(c.Replay) +
                     " tactic " + appfix::Flag(c.Tactic) + " beaten " + appfix::Flag(c.Beaten));
        gLocalPlayer->AI->WonOrLost = c.Beaten ? wol_Lost : wol_None;
        TVynInterfaceGamePlay s(1024, 768, c.Multiplayer, c.Replay, nullptr);
        s.SetMenuState(c.Tactic);
        EXPECT_EQ(s.Button_Tabs[0]->Enabled, c.Build);
        EXPECT_EQ(s.Button_Tabs[1]->Enabled, c.Build);
        EXPECT_EQ(s.Button_Tabs[2]->Enabled, c.Stats);
        EXPECT_TRUE(s.Button_Tabs[3]->Enabled);
        EXPECT_EQ(s.Button_Menu_Load->Enabled, c.Load);
        EXPECT_EQ(s.Button_Menu_Save->Enabled, c.Save);
        EXPECT_EQ(s.Button_Menu_Quit->Enabled, c.Save);
        EXPECT_EQ(s.CheckBox_Autosave->Enabled, c.Save);
        EXPECT_EQ(s.Image_Chat->Visible, c.Chat);
        EXPECT_EQ(s.Image_Allies->Visible, c.Chat);
        EXPECT_EQ(s.Label_ChatUnread->Visible, c.Chat);
        EXPECT_EQ(s.Panel_ReplayBar->Visible, c.ReplayBar);
    }
    gLocalPlayer->AI->WonOrLost = wol_None;
}

TEST_F(GamePlayFrameGame, ClockShowsOnlyAwayFromSpeedOne) {
    S->ShowClock(3);
    EXPECT_TRUE(S->Image_Clock->Visible);
    EXPECT_TRUE(S->Label_Clock->Visible);
    EXPECT_EQ(S->Label_ClockSpeed->Caption, "x3");
    // The picture steps through its 16 frames and wraps.
    S->Image_Clock->TexID = 571;
    S->UpdateState(1);
    EXPECT_EQ(S->Image_Clock->TexID, 556);
    S->UpdateState(2);
    EXPECT_EQ(S->Image_Clock->TexID, 557);
    S->ShowClock(1);
    EXPECT_FALSE(S->Image_Clock->Visible);
    EXPECT_FALSE(S->Label_Clock->Visible);
    EXPECT_FALSE(S->Label_ClockSpeed->Visible);
}

// The section as bytes: name, school and barracks choices, ten groups as one block, messages.
const uint8_t SECTION[] = {
    2, 0, 'a', 'b',                                      // LastSaveName
    3,                                                   // LastSchoolUnit
    5,                                                   // LastBarracksUnit
    0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0, 0, 0, 0,      // groups 0..2: -1, 7, 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // groups 3..6
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,                  // groups 7..9: 0, 0, 256
    1, 0, 0, 0,                                          // one message
    12, 0, 30, 0, 2, 0, 'h', 'i', 1,                     // at (12, 30), "hi", a house message
};

TEST_F(GamePlayFrameGame, SaveSectionBytesAndRoundTrip) {
    S->LastSaveName = "ab";
    S->LastSchoolUnit = 3;
    S->LastBarracksUnit = 5;
    S->SelectionGroups = {-1, 7, 0, 0, 0, 0, 0, 0, 0, 256};
    S->IssueMessage(gmk_House, "hi", {12, 30});
    TVynMemoryStream out;
    S->Save(out);
    ASSERT_EQ(size_t(out.Size()), sizeof(SECTION));
    EXPECT_EQ(std::memcmp(out.Memory(), SECTION, sizeof(SECTION)), 0);

    TVynInterfaceGamePlay fresh(1024, 768, false, false, nullptr);
    EXPECT_EQ(fresh.SelectionGroups[0], 0) << "a fresh game's groups are 0";
    TVynMemoryStream in;
    in.Write(SECTION, sizeof(SECTION));
    in.SetPosition(0);
    fresh.Load(in);
    EXPECT_EQ(in.Position(), int64_t(sizeof(SECTION)));
    EXPECT_EQ(fresh.SelectionGroups[0], -1);
    EXPECT_EQ(fresh.MessageList->Count(), 1);
    TVynMemoryStream again;
    fresh.Save(again);
    ASSERT_EQ(again.Size(), out.Size());
    EXPECT_EQ(std::memcmp(again.Memory(), SECTION, sizeof(SECTION)), 0);
    EXPECT_NE(Program.LogText().find("\tInterface loaded\r\n"), std::string::npos);
}

TEST_F(GamePlayFrameGame, DamagedSectionChangesNothing) {
    S->LastSaveName = "kept";
    S->SelectionGroups[4] = 99;
    S->IssueMessage(gmk_Text, "old", {1, 1});
    auto loadFails = [&](std::vector<uint8_t> Bytes) {
        TVynMemoryStream in;
        in.Write(Bytes.data(), Bytes.size());
        in.SetPosition(0);
        EXPECT_THROW(S->Load(in), EStreamError);
        EXPECT_EQ(S->LastSaveName, "kept");
        EXPECT_EQ(S->SelectionGroups[4], 99);
        ASSERT_EQ(S->MessageList->Count(), 1);
        EXPECT_EQ(S->MessageList->GetMessage(0)->Text, "old");
    };
    std::vector<uint8_t> bytes(SECTION, SECTION + sizeof(SECTION));
    // A message count far beyond the bytes left, then a negative one: refused before any message
    // is made.
    {
        SCOPED_TRACE("huge count");
        std::vector<uint8_t> b = bytes;
        b[46] = 0xFF, b[47] = 0xFF, b[48] = 0xFF, b[49] = 0x0F;
        loadFails(b);
    }
    {
        SCOPED_TRACE("negative count");
        std::vector<uint8_t> b = bytes;
        b[46] = 0xFF, b[47] = 0xFF, b[48] = 0xFF, b[49] = 0xFF;
        loadFails(b);
    }
    // Every cut-short copy fails cleanly.
    for (size_t n = 0; n < bytes.size(); n++) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        loadFails(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(n)));
    }
}

} // namespace
