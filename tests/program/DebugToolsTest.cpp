// The window's debug tools: F11, the debug gates by kind of game, and the open-file dialog.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "ProgramFixture.h"
#include "../screens/PageWalk.h"
#include "Vyn_DebugControls.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_InputTypes.h"
#include "Vyn_Main.h"
#include "Vyn_OpenDialog.h"
#include "Vyn_PlatformWindow.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

using progfix::ProgramTest;

TVynInputEvent KeyUp(uint16_t Key) {
    TVynInputEvent e;
    e.Kind = ik_KeyUp;
    e.Key = Key;
    return e;
}

// Builds a left-button event. Shift holds the buttons that are down, so it names the left one on a
// press or a move but stays empty on a release, when the button is already up.
TVynInputEvent Mouse(TVynInputKind Kind, int32_t X, int32_t Y) {
    TVynInputEvent e;
    e.Kind = Kind;
    e.X = X;
    e.Y = Y;
    e.Button = mbLeft;
    if (Kind != ik_MouseUp) e.Shift = {ssLeft};
    return e;
}

} // namespace

TEST_F(ProgramTest, F11TwiceRestoresTheLayout) {
    // Set before TVynMain is made, because the test counts on the tools being hidden at the start.
    TScopedSwitch<bool> sw(SW_SHOW_FORM_CONTROLS, false);
    TVynMain main(Hidden());
    main.Start();
    TFormMain& form = main.FormMain;
    // Taken before the tools appear, as the measure for the panel and the renderer both while they
    // are shown and after they are hidden.
    const int32_t w = form.Window()->Width(), h = form.Window()->Height();
    EXPECT_FALSE(form.ControlsVisible());
    // The function keys have consecutive codes, so F11 is ten after F1.
    const uint16_t F11 = VK_F1 + 10;
    form.HandleInput(KeyUp(F11));
    EXPECT_TRUE(form.ControlsVisible());
    EXPECT_TRUE(SW_SHOW_FORM_CONTROLS);
    EXPECT_TRUE(form.DebugControls()->Visible());
    EXPECT_TRUE(form.DebugControls()->GroupVisible());
    // The render area stays the whole client area; the tools lie over it and take their clicks.
    EXPECT_EQ(form.PanelWidth(), w);
    EXPECT_EQ(form.PanelHeight(), h);
    EXPECT_EQ(gGameApp->Renderer->ScreenX(), w);
    // HandleInput tells whether the tools took the event. At y 10 the click lands on the menu bar
    // and at h - 8 on the status bar; a point in the middle must be left for the game.
    EXPECT_TRUE(form.DebugControls()->HandleInput(Mouse(ik_MouseDown, 20, 10))) << "the menu bar";
    // Each press that is taken gets its release, so no click or open menu is carried into the next
    // check.
    EXPECT_TRUE(form.DebugControls()->HandleInput(Mouse(ik_MouseUp, 20, 10)));
    EXPECT_TRUE(form.DebugControls()->HandleInput(Mouse(ik_MouseDown, 40, h - 8))) << "the status bar";
    form.DebugControls()->HandleInput(Mouse(ik_MouseUp, 40, h - 8));
    EXPECT_FALSE(form.DebugControls()->HandleInput(Mouse(ik_MouseDown, w / 2 + 200, h / 2))) << "the render area";
    main.RunOnePass(); // a frame with the tools drawn
    form.HandleInput(KeyUp(F11));
    EXPECT_FALSE(form.ControlsVisible());
    EXPECT_FALSE(SW_SHOW_FORM_CONTROLS);
    EXPECT_FALSE(form.DebugControls()->Visible());
    // The point that hit the menu bar before now falls through, so hidden tools take no clicks.
    EXPECT_FALSE(form.DebugControls()->HandleInput(Mouse(ik_MouseDown, 20, 10)));
    EXPECT_EQ(form.PanelWidth(), w);
    EXPECT_EQ(form.PanelHeight(), h);
    EXPECT_EQ(gGameApp->Renderer->ScreenX(), w);
    EXPECT_EQ(gGameApp->Renderer->ScreenY(), h);
}

// Debug, Export MainMenu: the main menu's master control makes Export/MainMenu.txt (empty, as
// its writer leaves it).
TEST_F(ProgramTest, ExportMainMenuWritesTheMenusControls) {
    TVynMain main(Hidden());
    main.Start();
    TFormMain& form = main.FormMain;
    form.HandleInput(KeyUp(VK_F1 + 10));
    ASSERT_TRUE(form.ControlsVisible());
    const std::string file = ExeDir + "Export/MainMenu.txt";
    // The export is itself empty, so only old text that disappears can show that the file was
    // written again.
    WriteFileText(file, "an earlier export");
    // Only the press must be taken; the result of the release is not checked.
    auto click = [&](int32_t X, int32_t Y) {
        EXPECT_TRUE(form.DebugControls()->HandleInput(Mouse(ik_MouseDown, X, Y)));
        form.DebugControls()->HandleInput(Mouse(ik_MouseUp, X, Y));
    };
    click(95, 10);  // "Debug" on the menu bar
    // The five rows above take 110 pixels, so the click lies 33 below where they would start at
    // the window's top, which leaves room for the bar. An item added or removed above moves the
    // target by 22.
    click(60, 143); // its sixth item, below five of 22 pixels
    main.RunOnePass();
    ASSERT_TRUE(FileExists(file));
    EXPECT_EQ(ReadFileText(file), "");
    // The folder is removed so that no export is left for other tests in the same program folder.
    std::filesystem::remove_all(ExeDir + "Export");
}

// Checks the layout by measuring: the player rows must not overlap, and each text placed directly
// in the group must lie inside the group's box.
TEST_F(ProgramTest, TheDebugGroupHoldsItsControls) {
    TVynMain main(Hidden());
    main.Start();
    TFormMain& form = main.FormMain;
    form.HandleInput(KeyUp(VK_F1 + 10));
    ASSERT_TRUE(form.DebugControls()->GroupVisible());
    // The controls come as a flat list, and group points into it, so the list must live unchanged
    // to the end of the test.
    const std::vector<walkfix::TShown> shown = walkfix::Gather(*form.DebugControls()->Master(), "debug");
    // The group is the panel that holds the radio group of players.
    const walkfix::TShown* group = nullptr;
    for (const walkfix::TShown& s : shown)
        if (auto* r = dynamic_cast<const TVynRadioGroup*>(s.C)) {
            // The parent is looked up by its pointer, because the box needed for the comparison is
            // in the list and not in the control.
            for (const walkfix::TShown& p : shown)
                if (p.C == r->Parent) group = &p;
            // The height is shared evenly among the rows, and a row may be up to three pixels
            // shorter than a line of text. With lines of 16 pixels, rows of 13 still pass.
            EXPECT_GE(r->Height / r->ItemCount(), walkfix::LineHeight(r->Font) - 3) << "the player rows overlap";
            // The last row counts with the height of its text and not of its whole row. For 8 rows
            // in 160 pixels and lines of 18, that is 20 * 7 + 18 - 5 = 153.
            const walkfix::TRect rows{s.Box.L, s.Box.T, s.Text.W, (r->Height / r->ItemCount()) * (r->ItemCount() - 1) +
                                                                   walkfix::LineHeight(r->Font) - 5};
            ASSERT_NE(group, nullptr);
            EXPECT_TRUE(group->Box.Contains(rows)) << "the player rows end at " << rows.B() << ", the group at "
                                                   << group->Box.B();
        }
    // Also fails when no radio group was found at all, in which case the checks in the loop above
    // never ran.
    ASSERT_NE(group, nullptr);
    for (const walkfix::TShown& s : shown) {
        // Controls nested deeper have another parent and are skipped, as are those without text.
        if (s.C->Parent != group->C || s.Text.Empty()) continue;
        EXPECT_TRUE(group->Box.Contains(s.Text)) << s.Kind << " \"" << s.Captions.back() << "\" at " << s.Text.L
                                                 << "," << s.Text.T << " " << s.Text.W << "x" << s.Text.H;
    }
}

TEST(DebugTools, MenusHoldEveryItem) {
    EXPECT_EQ(TVynDebugControls::MenuCaptions(0), (std::vector<std::string>{"Open mission...", "Edit mission...", "", "Exit"}));
    EXPECT_EQ(TVynDebugControls::MenuCaptions(1).size(), 7u);
    EXPECT_EQ(TVynDebugControls::MenuCaptions(2).back(), "Houses Dat");
    EXPECT_EQ(TVynDebugControls::MenuCaptions(3).back(), "GUI MainH.rx");
}

// The debug views are allowed in single player, in multiplayer only with its cheat switch; the
// deliver lists and the computer players' attacks follow the same gate.
TEST_F(ProgramTest, DebugGatesByKindOfGame) {
    TVynMain main(Hidden());
    main.Start();
    TVynDebugControls& d = *main.FormMain.DebugControls();
    d.SetVisible(true);
    // One game serves all cases: the loop only changes its Mode, which is what the gate is tested
    // against.
    gGameApp->StartSingleMap(ExeDir + "Maps/Highlands/Highlands.dat", "Highlands");
    ASSERT_NE(gGame, nullptr);
    ASSERT_GT(gPlayers->Count(), 0);
    struct TCase {
        const char* Name;
        TSessionMode Mode;
        bool Cheats;
        bool Allowed;
    } cases[] = {{"single player", sm_Single, false, true},
                 {"multiplayer", sm_Multiplayer, false, false},
                 {"multiplayer with cheats", sm_Multiplayer, true, true},
                 {"replay", sm_SingleReplay, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made anew in each round, so a view turned on by one case does not count as allowed in
        // the next.
        TScopedSwitch<bool> cheats(SW_MULTIPLAYER_CHEATS, c.Cheats);
        TScopedSwitch<bool> wires(SW_SHOW_TERRAIN_WIRES, false);
        TScopedSwitch<bool> units(SW_SHOW_UNIT_OCCUPANCY, false);
        TScopedSwitch<uint8_t> pass(SW_SHOW_PASSABILITY, 0);
        gGame->Mode = c.Mode;
        // The call turns the mark over, so it starts from false each time. When the gate refuses,
        // both the mark and the switch must stay false.
        d.ShowWiresChecked = false;
        d.ShowWires();
        EXPECT_EQ(SW_SHOW_TERRAIN_WIRES, c.Allowed);
        EXPECT_EQ(d.ShowWiresChecked, c.Allowed);
        d.ShowUnitsChecked = false;
        d.ShowUnits();
        EXPECT_EQ(SW_SHOW_UNIT_OCCUPANCY, c.Allowed);
        // An allowed change stores the value as it is; a refused one leaves the 0 set above.
        d.PassabilityChange(3);
        EXPECT_EQ(SW_SHOW_PASSABILITY, c.Allowed ? 3 : 0);
        EXPECT_FALSE(d.PassabilityLabel().empty());

        const std::string list = ExeDir + "Player_0_Deliver_List.txt";
        // Removed first, or the file from an allowed case would look like an export in a refused
        // one.
        std::filesystem::remove(list);
        d.ExportDeliverLists();
        EXPECT_EQ(FileExists(list), c.Allowed);
        // The boxes are collected in one shared list, so it is emptied to make the count belong to
        // this call alone.
        progfix::Boxes().clear();
        d.ShowAIAttacks();
        ASSERT_EQ(progfix::Boxes().size(), c.Allowed ? 1u : 0u);
        if (c.Allowed) {
            EXPECT_EQ(progfix::Boxes()[0].Text.substr(0, 3), "0\r\n");
        }
    }
    // The last case left the game marked as a replay, so it is made a single player game again
    // before it is stopped.
    gGame->Mode = sm_Single;
    // Without a game nothing is allowed.
    gGameApp->StopGame(gr_Silent, "");
    // The switches in the loop ended with their rounds, so this one is needed for the check
    // without a game.
    TScopedSwitch<bool> wires(SW_SHOW_TERRAIN_WIRES, false);
    d.ShowWiresChecked = false;
    d.ShowWires();
    EXPECT_FALSE(SW_SHOW_TERRAIN_WIRES);
    progfix::Boxes().clear();
    d.ShowAIAttacks();
    EXPECT_TRUE(progfix::Boxes().empty());
}

// A filter alternates labels and patterns, parted by bars, and semicolons part the patterns of one
// entry. "Maps|*.map;*.dat|All|*" thus drops Maps and All and keeps three patterns.
TEST(OpenDialog, FilterPatterns) {
    EXPECT_EQ(TVynOpenDialog::FilterPatterns("Corvane Mission (*.dat)|*.dat"), (std::vector<std::string>{"*.dat"}));
    EXPECT_EQ(TVynOpenDialog::FilterPatterns("Maps|*.map;*.dat|All|*"),
              (std::vector<std::string>{"*.map", "*.dat", "*"}));
    const auto p = TVynOpenDialog::FilterPatterns("Missions|*.dat");
    EXPECT_TRUE(TVynOpenDialog::Matches("Highlands.dat", p));
    EXPECT_TRUE(TVynOpenDialog::Matches("OLD.DAT", p));
    EXPECT_FALSE(TVynOpenDialog::Matches("Highlands.map", p));
    // The pattern must cover the whole name, so ".dat" in the middle is not enough.
    EXPECT_FALSE(TVynOpenDialog::Matches("Highlands.dat.bak", p));
}

TEST(OpenDialog, ListsMatchingFilesChoosesAndRefusesMissingOnes) {
    TTempDir dir;
    WriteFileText(dir.File("Maps/A/A.dat"), "x");
    WriteFileText(dir.File("Maps/A/A.map"), "x");
    WriteFileText(dir.File("b.dat"), "x");
    TVynOpenDialog d("", dir.Path(), "Corvane Mission (*.dat)|*.dat", 1024, 768);
    // Subfolders are searched too, and the names are relative to the start folder. A.map is left
    // out by the filter.
    EXPECT_EQ(d.Files(), (std::vector<std::string>{"Maps/A/A.dat", "b.dat"}));

    d.SetPathText("Maps/A/missing.dat");
    d.Confirm();
    EXPECT_FALSE(d.Done()) << "a missing file is refused";
    EXPECT_NE(d.MessageText().find("missing.dat"), std::string::npos);

    // Choosing from the list replaces the typed path and clears the message about the missing
    // file.
    d.SelectFile(0);
    EXPECT_EQ(d.PathText(), "Maps/A/A.dat");
    EXPECT_EQ(d.MessageText(), "");
    d.Confirm();
    EXPECT_TRUE(d.Done());
    EXPECT_TRUE(d.Chosen());
    EXPECT_EQ(d.FileName(), dir.File("Maps/A/A.dat"));

    // A second dialog is needed because the first is already done.
    TVynOpenDialog c("", dir.Path(), "x|*.dat", 1024, 768);
    c.Cancel();
    EXPECT_TRUE(c.Done());
    EXPECT_FALSE(c.Chosen());
}

// The dialog's own pump takes the window's events: typed path and Return, or Escape.
TEST_F(ProgramTest, OpenDialogRunsAsANestedPump) {
    TVynMain main(Hidden());
    main.Start();
    auto push = [](const std::vector<SDL_Event>& Events) {
        // Events left over from start-up are dropped, so the dialog sees only the ones given here.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // SDL copies the event into its queue, so the address of the loop's own copy is good
        // enough.
        for (SDL_Event e : Events) SDL_PushEvent(&e);
    };
    auto text = [](const char* T) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds its text in a fixed buffer, and a longer string would be cut to fit.
        SDL_strlcpy(e.text.text, T, sizeof(e.text.text));
        return e;
    };
    auto key = [](SDL_Keycode K) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = K;
        return e;
    };
    std::string file;
    // Queued beforehand, because RunOpenDialog does not return until the dialog is done. The path
    // comes in two pieces to show that typed text is appended.
    push({text("Maps/Highlands/"), text("Highlands.dat"), key(SDLK_RETURN)});
    EXPECT_TRUE(RunOpenDialog(file, ExeDir, "Corvane Mission (*.dat)|*.dat"));
    EXPECT_EQ(file, ExeDir + "Maps/Highlands/Highlands.dat");

    file.clear();
    // Return on a missing file keeps the dialog open, so the Escape after it is what ends the
    // pump.
    push({text("nothere.dat"), key(SDLK_RETURN), key(SDLK_ESCAPE)});
    EXPECT_FALSE(RunOpenDialog(file, ExeDir, "Corvane Mission (*.dat)|*.dat"));
    EXPECT_EQ(file, "");
    EXPECT_EQ(ActiveOpenDialog(), nullptr);
    // The main loop must go on as usual after the nested one has ended.
    EXPECT_TRUE(main.RunOnePass());
}
