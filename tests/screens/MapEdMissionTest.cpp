// The map editor's player and mission tabs and its menu: blocked and allowed houses, alliances,
// player types, colours, and saving, loading and quitting.
#include "MapEdSupport.h"

#include <fstream>

#include "MenuTestSupport.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Maps.h"
#include "Vyn_Paths.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"

using mapedfix::MapEdTest;

TEST_F(MapEdTest, BlockHousesCycleNoneBlockedAllowedNoneInFourClicks) {
    ClickOn(S->Button_Tabs[2]);
    ClickOn(S->Button_Player_Tabs[2]);
    EXPECT_EQ(S->Label_PageCaption->Caption, "Player - Block houses");
    TVynButtonFlat* b = S->Button_BlockHouse[3];
    // The buttons follow BuildHouseOrder, so the same index 3 has to be used for the button, its
    // mark and the house kind whose flags are checked.
    const THouseKind h = TVynInterfaceGamePlay::BuildHouseOrder[3];
    struct TStep {
        uint16_t Mark;
        bool Blocked, Allowed;
    };
    // The mark says which flag is set: 32 for blocked, 33 for allowed, 0 for neither. The cycle
    // has three states, and the fourth click must look like the first, which also leaves the house
    // blocked for the part below.
    for (const TStep& s :
         {TStep{32, true, false}, TStep{33, false, true}, TStep{0, false, false}, TStep{32, true, false}}) {
        ClickOn(b);
        EXPECT_EQ(S->Image_BlockHouse[3]->TexID, s.Mark);
        EXPECT_EQ(gLocalPlayer->Stats.HouseBlocked[h], s.Blocked);
        EXPECT_EQ(gLocalPlayer->Stats.HouseGranted[h], s.Allowed);
    }
    // Both flags (as a mission may set them) show their own mark, and the marks follow the player.
    gLocalPlayer->Stats.HouseGranted[h] = true;
    // The flag was written straight into the player's statistics, so the page has to be told to
    // redraw its marks. The house is still blocked from the fourth click, and both flags together
    // give 24.
    S->RefreshBlockHouses();
    EXPECT_EQ(S->Image_BlockHouse[3]->TexID, 24);
    ClickOn(S->Button_Player[2]);
    // Player 2 has neither flag for this house, so the mark must drop to 0 when the active player
    // changes, without another click on the page.
    EXPECT_EQ(S->Image_BlockHouse[3]->TexID, 0);
    EXPECT_EQ(gLocalPlayer->PlayerIndex, 2);
    EXPECT_TRUE(S->Button_Player[2]->Down);
    EXPECT_FALSE(S->Button_Player[0]->Down);
}

TEST_F(MapEdTest, AllianceBoxesAreSymmetrical) {
    ClickOn(S->Button_Tabs[3]);
    EXPECT_EQ(S->Label_PageCaption->Caption, "Mission - Alliances");
    // Each player is its own ally; the others start as enemies.
    EXPECT_TRUE(S->CheckBox_Alliances[4][4]->Checked);
    EXPECT_FALSE(S->CheckBox_Alliances[2][3]->Checked);
    // One click changes both directions of the pair, in the two boxes and in the two players' own
    // records. The second half clicks the mirrored box, to show that either of them can also end
    // the alliance.
    ClickOn(S->CheckBox_Alliances[2][3]);
    EXPECT_TRUE(S->CheckBox_Alliances[2][3]->Checked);
    EXPECT_TRUE(S->CheckBox_Alliances[3][2]->Checked);
    EXPECT_EQ(gPlayers->GetPlayer(2).GetAlliance(3), at_Ally);
    EXPECT_EQ(gPlayers->GetPlayer(3).GetAlliance(2), at_Ally);
    ClickOn(S->CheckBox_Alliances[3][2]);
    EXPECT_FALSE(S->CheckBox_Alliances[2][3]->Checked);
    EXPECT_EQ(gPlayers->GetPlayer(2).GetAlliance(3), at_Enemy);
    EXPECT_EQ(gPlayers->GetPlayer(3).GetAlliance(2), at_Enemy);
    // The symmetry box cannot be clicked, so the user has no way to set one direction alone.
    EXPECT_FALSE(S->CheckBox_AlliancesSym->Enabled);
}

TEST_F(MapEdTest, AtMostOnePlayerIsHuman) {
    ClickOn(S->Button_Tabs[3]);
    ClickOn(S->Button_Mission_Tabs[1]);
    EXPECT_TRUE(S->CheckBox_PlayerHuman[0]->Checked);
    EXPECT_FALSE(S->CheckBox_PlayerComputer[0]->Checked);
    EXPECT_TRUE(S->CheckBox_PlayerComputer[5]->Checked);

    // Player 0 is the human at the start. Making player 3 human must therefore also turn player 0
    // into a computer player, which the loop checks in the data and in both columns of boxes.
    ClickOn(S->CheckBox_PlayerHuman[3]);
    for (int32_t r = 0; r < 8; r++) {
        EXPECT_EQ(gPlayers->GetPlayer(r).PlayerType, r == 3 ? pct_Human : pct_Computer) << r;
        EXPECT_EQ(S->CheckBox_PlayerHuman[size_t(r)]->Checked, r == 3) << r;
        EXPECT_EQ(S->CheckBox_PlayerComputer[size_t(r)]->Checked, r != 3) << r;
    }
    // Any computer box makes every player a computer player.
    ClickOn(S->CheckBox_PlayerComputer[3]);
    for (int32_t r = 0; r < 8; r++) EXPECT_EQ(gPlayers->GetPlayer(r).PlayerType, pct_Computer) << r;
    EXPECT_TRUE(S->CheckBox_PlayerComputer[3]->Checked);
}

TEST_F(MapEdTest, AColourFromTheSwatchBecomesTheActivePlayersFlag) {
    // A player other than the default is chosen, so a colour that wrongly went to player 0 would
    // be noticed.
    ClickOn(S->Button_Player[1]);
    ClickOn(S->Button_Tabs[2]);
    ClickOn(S->Button_Player_Tabs[1]);
    TVynColorSwatch* sw = S->ColorSwatch_Color;
    Clock.Advance(1000);
    // The swatch cells are 11 pixels wide and high, and the extra 5 aims inside the cell. Column 5
    // of row 2 is cell 37, since a row holds 16 cells: 2 * 16 + 5.
    const int32_t x = sw->AbsLeft() + 11 * 5 + 5, y = sw->AbsTop() + 11 * 2 + 5; // cell 37
    App->MouseMove(0, x, y);
    App->MouseDown(mbLeft, Held(mbLeft), x, y);
    App->MouseUp(mbLeft, 0, x, y);
    EXPECT_EQ(sw->SelectedIndex, 37);
    // The colour has to reach the player's data, the player's own button and the flag on the
    // citizen button, so that what is already on the screen does not keep the old one.
    EXPECT_EQ(gPlayers->GetPlayer(1).FlagColor, sw->Colors[37]);
    EXPECT_EQ(S->Button_Player[1]->ShapeColor, sw->Colors[37]);
    EXPECT_EQ(S->Button_Citizen[0]->FlagColor, sw->Colors[37]);
}

// Shared steps for the save tests: reaching the save panel from whatever is open, and putting a
// name into its box.
class MapEdSave : public MapEdTest {
protected:
    void OpenSave() {
        // A click on a tab that is already open would close it, so the menu tab is clicked only
        // when its panel is not showing, as it is after a successful save.
        if (!S->Panel_Menu->Visible) ClickOn(S->Button_Tabs[4]);
        ClickOn(S->Button_Menu_Save);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(S->Panel_Save->Visible);
    }
    // The text as it stands, past the box's own filter (a name may come from a loaded mission).
    void TypeName(const std::string& Name) {
        S->Edit_SaveName->Text = Name;
        // The text was set in code, so the handler is called to judge the name again and update
        // the Save button and the warning.
        S->SaveChange(S->Edit_SaveName);
    }
};

TEST_F(MapEdSave, SaveIsOfferedOnlyForANameItCanWrite) {
    OpenSave();
    EXPECT_EQ(S->Edit_SaveName->Text, Text(1896));
    // The name becomes both a folder and a file name. Refused are empty and blank names, spaces at
    // either end, names made of dots or with two dots in a row, both slashes, and control
    // characters. A single space inside, as in "Fine map", is allowed.
    for (const char* bad : {"", "   ", " lead", "trail ", ".", "..", "a..b", "a/b", "a\\b", "tab\there"}) {
        TypeName(bad);
        EXPECT_FALSE(S->Button_SaveSave->Enabled) << "\"" << bad << "\"";
    }
    TypeName("Fine map");
    EXPECT_TRUE(S->Button_SaveSave->Enabled);
}

TEST_F(MapEdSave, SavingWritesTheMapAndMakesThePlayerOneActiveAgain) {
    // Player 4 is made active first, because the return to player 0 after the save could not be
    // seen otherwise.
    ClickOn(S->Button_Player[4]);
    ASSERT_EQ(gLocalPlayer->PlayerIndex, 4);
    OpenSave();
    TypeName("Made here");
    ClickOn(S->Button_SaveSave);
    // A save counts as done only when both files exist, the mission text and the terrain.
    EXPECT_TRUE(FileExists(MapFilePath("Made here", "dat", false)));
    EXPECT_TRUE(FileExists(MapFilePath("Made here", "map", false)));
    EXPECT_EQ(gLocalPlayer->PlayerIndex, 0);
    EXPECT_TRUE(S->Button_Player[0]->Down);
    EXPECT_FALSE(S->Button_Player[4]->Down);
    EXPECT_TRUE(S->Panel_Menu->Visible);
    EXPECT_FALSE(S->Panel_Save->Visible);
    EXPECT_EQ(S->Label_MapName->Caption, "Made here");
    EXPECT_EQ(gPlayers->Count(), 8);

    // The name now exists: Save waits for Overwrite; another folder has no such map.
    OpenSave();
    EXPECT_EQ(S->Edit_SaveName->Text, "Made here");
    EXPECT_TRUE(S->Label_SaveExists->Visible);
    EXPECT_TRUE(S->CheckBox_SaveExists->Visible);
    EXPECT_FALSE(S->Button_SaveSave->Enabled);
    ClickOn(S->CheckBox_SaveExists);
    EXPECT_TRUE(S->Button_SaveSave->Enabled);
    // Changing the name withdraws the consent to overwrite. Coming back to the old name therefore
    // needs the box to be ticked again, and a tick given for one map cannot carry over to another.
    TypeName("Made her");
    EXPECT_FALSE(S->Label_SaveExists->Visible);
    EXPECT_FALSE(S->CheckBox_SaveExists->Checked);
    TypeName("Made here");
    // Index 1 is the other map folder, where the same name is still free, so the warning must go
    // and Save must be offered without any tick.
    S->Radio_Save_MapType->ItemIndex = 1;
    S->SaveChange(S->Radio_Save_MapType);
    EXPECT_FALSE(S->Label_SaveExists->Visible);
    EXPECT_TRUE(S->Button_SaveSave->Enabled);
}

TEST_F(MapEdSave, ASaveThatWroteNothingIsNotReported) {
    // A file where the map's folder would go: the folder cannot be made.
    const std::string blocker = ExeDir + "Maps/Blocked";
    {
        // The stream lives in its own block so that the file is closed and on the disk before the
        // save runs.
        std::ofstream f(blocker);
        f << "not a folder";
    }
    OpenSave();
    TypeName("Blocked");
    // The name itself is valid and no such map exists, so Save is offered; the failure shows only
    // when the folder is to be made.
    ASSERT_TRUE(S->Button_SaveSave->Enabled);
    ClickOn(S->Button_SaveSave);
    EXPECT_TRUE(S->Panel_Save->Visible);
    EXPECT_FALSE(S->Panel_Menu->Visible);
    // The failure is reported in the label that otherwise warns of an existing map, hence the
    // check that its text is a different one. The panel stays open and the map keeps its old name.
    EXPECT_TRUE(S->Label_SaveExists->Visible);
    EXPECT_NE(S->Label_SaveExists->Caption, "Map already exists");
    EXPECT_EQ(S->Label_MapName->Caption, Text(1896));
}

TEST_F(MapEdTest, TheLoadPageListsTheMapsAndLoadsTheChosenOne) {
    ClickOn(S->Button_Tabs[4]);
    ClickOn(S->Button_Menu_Load);
    ASSERT_TRUE(S->Panel_Load->Visible);
    // The list is filled by a scan that has to be driven to its end first; the count and the
    // chosen item below depend on it.
    menufix::PumpMapScan(*S->MapsSP);
    ASSERT_GT(S->List_Load->Count(), 0);
    EXPECT_EQ(S->List_Load->ItemIndex, 0);
    // The name is copied before the load, because the list goes away with the old screen.
    const std::string name = S->List_Load->GetItem(0);
    EXPECT_EQ(gGame->MissionFile.find(name + ".dat"), std::string::npos) << "a new map before the load";
    ClickOn(S->Button_Load);
    // The old screen is gone with its game; the new game is the chosen map's.
    S = mapedfix::Editor();
    TVynMapEdInterface* loaded = S;
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(gGame->IsMapEditorMode());
    // A map lies in a folder of its own name. The earlier check that the mission file did not name
    // this map is what makes this one prove a load.
    EXPECT_NE(gGame->MissionFile.find(name + "/" + name + ".dat"), std::string::npos) << gGame->MissionFile;
    EXPECT_EQ(loaded->Label_MapName->Caption, name);
    EXPECT_EQ(loaded->Radio_Load_MapType->ItemIndex, 0);
}

TEST_F(MapEdTest, QuitEndsTheEditorGame) {
    ClickOn(S->Button_Tabs[4]);
    ClickOn(S->Button_Menu_Quit);
    EXPECT_TRUE(S->Panel_Quit->Visible);
    // No must return to the menu page with the game still running, so that Quit can be clicked a
    // second time. After Yes the game is gone, and the screen is not touched again.
    ClickOn(S->Button_Quit_No);
    EXPECT_TRUE(S->Panel_Menu->Visible);
    ClickOn(S->Button_Menu_Quit);
    ClickOn(S->Button_Quit_Yes);
    EXPECT_EQ(gGame, nullptr);
}
