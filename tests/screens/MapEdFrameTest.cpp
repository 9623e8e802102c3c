// The map editor's frame and terrain tab: page switching, keys, the right click per page, and the
// tools the terrain pages choose.
#include "MapEdSupport.h"

#include "Vyn_Defaults.h"
#include "Vyn_InputTypes.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceMapElements.h"

using mapedfix::MapEdTest;

// No input is sent before these checks, so they pin what the editor shows on its own: no page, the
// select tool, and player 0's button pressed as the active player.
TEST_F(MapEdTest, TheGameGetsTheEditorScreenAndEveryPageStartsClosed) {
    EXPECT_EQ(S->GetShownPage(), espNone);
    EXPECT_EQ(CursorState.Mode, cm_Select);
    EXPECT_EQ(S->Label_MapName->Caption, Text(1896));
    EXPECT_TRUE(S->Button_Player[0]->Down);
    EXPECT_FALSE(S->Button_Player[1]->Down);
}

// The tab buttons act as toggles. The second click must undo what the first opened and also leave
// the select tool in hand, which other tests use to get back to a closed panel.
TEST_F(MapEdTest, ClickingAnOpenTabAgainClosesIt) {
    ClickOn(S->Button_Tabs[0]);
    EXPECT_EQ(S->GetShownPage(), espTerrain);
    EXPECT_EQ(S->Label_PageCaption->Caption, "Terrain - Brushes");
    ClickOn(S->Button_Tabs[0]);
    EXPECT_EQ(S->GetShownPage(), espNone);
    EXPECT_FALSE(S->Panel_Terrain->Visible);
    EXPECT_EQ(CursorState.Mode, cm_Select);
}

TEST_F(MapEdTest, DigitKeysClickTheTabsUnlessAnEditBoxTakesThem) {
    // The shortcut acts on key up, without a key down before it. The digit is one more than the
    // tab's index, so '2' gives tab 1 (buildings) and '5' gives tab 4 (menu).
    App->KeyUp('2', 0);
    EXPECT_EQ(S->GetShownPage(), espBuildings);
    App->KeyUp('5', 0);
    EXPECT_TRUE(S->Panel_Menu->Visible);
    ClickOn(S->Button_Menu_Save);
    ASSERT_TRUE(S->Panel_Save->Visible);
    ClickOn(S->Edit_SaveName);
    ASSERT_EQ(S->MasterControl->CtrlFocus, S->Edit_SaveName);
    const std::string before = S->Edit_SaveName->Text;
    // The whole down, press, up sequence is sent because a tab switch needs only the key up. If
    // the shortcut won over the focused box, '3' would open tab 2 and show Panel_Player; instead
    // the text must grow by exactly one character.
    App->KeyDown('3', 0);
    App->KeyPress('3');
    App->KeyUp('3', 0);
    EXPECT_TRUE(S->Panel_Save->Visible);
    EXPECT_FALSE(S->Panel_Player->Visible);
    EXPECT_EQ(S->Edit_SaveName->Text, before + "3");
}

TEST_F(MapEdTest, PassabilitySliderNamesTheKindAndSwitchesTheOverlays) {
    for (const auto& [pos, name] :
         std::vector<std::pair<uint16_t, std::string>>{{14, "CanFactor"}, {1, "CanWalk"}, {0, "Off"}}) {
        // The position is set in code, so the change handler is called by hand. The wires are
        // expected for any position but 0, while the passability overlay carries the position
        // itself: 14 gives 14 and wires on, 0 gives 0 and wires off.
        S->TrackBar_Passability->Position = pos;
        S->PassabilityChange();
        EXPECT_EQ(S->Label_Passability->Caption, name);
        EXPECT_EQ(SW_SHOW_PASSABILITY, pos);
        EXPECT_EQ(SW_SHOW_TERRAIN_WIRES, pos != 0);
    }
    // The loop above ends at position 0 with both overlays off, so one has to be switched on again
    // or the checks after StopGame would pass without anything being cleared.
    S->TrackBar_Passability->Position = 5;
    S->PassabilityChange();
    App->StopGame(gr_MapEdEnd, "");
    // The editor's overlays do not outlive it.
    EXPECT_EQ(SW_SHOW_PASSABILITY, 0);
    EXPECT_FALSE(SW_SHOW_TERRAIN_WIRES);
}

TEST_F(MapEdTest, TileFromTagReadsThePaletteAtTheScrollPosition) {
    // The 48 buttons show eight rows of six, so scroll 0 covers palette columns 0 to 5 and scroll
    // 26 covers 26 to 31, the last of the 32. The cases therefore reach both ends of the scroll
    // range. An entry of 0 is an empty cell.
    struct TCase {
        int32_t Scroll, Tag;
        uint8_t Entry;
    };
    // Tag 1 is the top left button, tag 48 the bottom right; the palette is 8 rows of 32.
    for (const TCase& c : {TCase{0, 1, 1}, TCase{0, 5, 37}, TCase{0, 6, 21}, TCase{0, 7, 27}, TCase{0, 48, 0},
                           TCase{0, 43, 17}, TCase{26, 1, 45}, TCase{26, 6, 224}, TCase{26, 12, 216},
                           TCase{26, 47, 0}, TCase{26, 43, 246}}) {
        S->ScrollBar_Tiles->SetPosition(c.Scroll);
        EXPECT_EQ(S->TileFromTag(c.Tag), c.Entry) << "scroll " << c.Scroll << " tag " << c.Tag;
    }
}

TEST_F(MapEdTest, TileButtonsOfEmptyCellsAreDisabled) {
    ClickOn(S->Button_Tabs[0]);
    ClickOn(S->Button_Terrain[2]);
    // This position has both kinds of cell, as the cases of the test before show: tag 1 gives
    // entry 45, so its button must be enabled, and tag 47 gives 0, so its button must be disabled.
    S->ScrollBar_Tiles->SetPosition(26);
    S->TilesChange(S->ScrollBar_Tiles);
    for (TVynButtonFlat* b : S->Button_Tile) {
        // The lookup goes by the button's Tag, which starts at 1, and not by its index in the
        // array.
        const uint8_t entry = S->TileFromTag(b->Tag);
        EXPECT_EQ(b->TexID, entry);
        EXPECT_EQ(b->Enabled, entry != 0) << "tag " << b->Tag;
    }
}

TEST_F(MapEdTest, RandomDirectionThenARightClickTurnsToRotationOne) {
    ClickOn(S->Button_Tabs[0]);
    ClickOn(S->Button_Terrain[2]);
    // The rest of the test starts from a random direction, so this default is a precondition and
    // not merely a check.
    ASSERT_TRUE(S->CheckBox_TileRandom->Checked);
    ClickOn(S->Button_Tile[1]);
    EXPECT_EQ(CursorState.Mode, cm_Tiles);
    // Palette entries are one higher than the terrain they stand for, because 0 is kept for empty
    // cells. An entry of 37 would put 36 into Tag1. Button index 1 has tag 2.
    EXPECT_EQ(CursorState.Tag1, S->TileFromTag(2) - 1);
    // A Tag2 of 4 stands for a random direction; the fixed rotations lie below it.
    EXPECT_EQ(CursorState.Tag2, 4);
    EXPECT_TRUE(S->Button_Tile[1]->Down);
    EXPECT_FALSE(S->Button_Tile[0]->Down);

    ClickTile({20, 20}, mbRight);
    EXPECT_EQ(CursorState.Mode, cm_Tiles); // a terrain page keeps its tool
    // The first right click leaves the random state and lands on rotation 1, neither 0 nor 5, and
    // it clears the check box so that the page agrees with the cursor. The next click simply goes
    // from 1 to 2.
    EXPECT_EQ(CursorState.Tag2, 1);
    EXPECT_FALSE(S->CheckBox_TileRandom->Checked);
    ClickTile({20, 20}, mbRight);
    EXPECT_EQ(CursorState.Tag2, 2);

    // The rotation is kept for the next visit of the page.
    ClickOn(S->Button_Terrain[0]);
    ClickOn(S->Button_Terrain[2]);
    EXPECT_EQ(CursorState.Tag2, 2);
    EXPECT_EQ(CursorState.Mode, cm_Tiles);
}

TEST_F(MapEdTest, TheTileToolPaintsWhileTheLeftButtonIsHeld) {
    ClickOn(S->Button_Tabs[0]);
    ClickOn(S->Button_Terrain[2]);
    // With random left on, the painted rotation could not be predicted and the check for 0 below
    // would mean nothing. The box is set in code, so TilesChange has to be called to carry the
    // change to the tool.
    S->CheckBox_TileRandom->Checked = false;
    S->TilesChange(S->CheckBox_TileRandom);
    ClickOn(S->Button_Tile[2]);
    const uint8_t tile = uint8_t(S->TileFromTag(3) - 1);
    const TVynPoint p{22, 21};
    // The view is moved first because the pixel of a tile depends on where the view stands; taken
    // earlier, the point would miss the tile.
    Centre(p);
    const TVynPointI px = PixelOf(p);
    App->MouseMove(0, px.X, px.Y);
    App->MouseDown(mbLeft, Held(mbLeft), px.X, px.Y);
    // The land is read after this idle update and before the button is released, so the paint has
    // to be applied while the button is down and cannot wait for the mouse up.
    App->UpdateIdle(16);
    EXPECT_EQ(gTerrain->Land(p).Terrain, tile);
    EXPECT_EQ(gTerrain->Land(p).Rotation, 0);
    App->MouseUp(mbLeft, 0, px.X, px.Y);
}

TEST_F(MapEdTest, TheHeightsPageKeepsTheSelectToolUntilElevateIsClicked) {
    ClickOn(S->Button_Tabs[0]);
    ClickOn(S->Button_Terrain[1]);
    EXPECT_EQ(S->Label_PageCaption->Caption, "Terrain - Heights");
    // Opening this page does not arm a tool, unlike the objects page. The pressed look of the
    // elevate button is therefore no sign of the cursor mode, and code that needs the tool must
    // look at CursorState.
    EXPECT_EQ(CursorState.Mode, cm_Select);
    EXPECT_TRUE(S->Button_HeightElevate->Down); // shown pressed all the same
    EXPECT_TRUE(S->Button_HeightCircle->Down);
    EXPECT_EQ(CursorState.BrushShape, 0);
    EXPECT_EQ(CursorState.BrushSize, S->TrackBar_HeightSize->Position);

    ClickOn(S->Button_HeightSquare);
    // Shape 0 is the circle and 1 the square. Choosing a shape changes only the brush; the mode
    // stays on select until one of the tool buttons is clicked.
    EXPECT_EQ(CursorState.BrushShape, 1);
    EXPECT_EQ(CursorState.Mode, cm_Select);
    ClickOn(S->Button_HeightUnequalize);
    EXPECT_EQ(CursorState.Mode, cm_Equalize);
    EXPECT_FALSE(S->Button_HeightElevate->Down);
    ClickOn(S->Button_HeightElevate);
    EXPECT_EQ(CursorState.Mode, cm_Elevate);
}

TEST_F(MapEdTest, ObjectButtonsPastTheListAreDisabledAndChooseNothing) {
    const int32_t valid = gResource->MapElements()->ValidCount;
    ASSERT_GE(valid, 9) << "the demo pack needs a few map objects";
    ClickOn(S->Button_Tabs[0]);
    ClickOn(S->Button_Terrain[3]);
    // Right after the start the page re-chooses object 0.
    EXPECT_EQ(CursorState.Mode, cm_Objects);
    // ValidToObject turns a place in the list of usable objects into the object's own number. The
    // cursor carries that number, while the captions on the buttons show the place in the list.
    EXPECT_EQ(CursorState.Tag1, gResource->MapElements()->ValidToObject[0]);
    EXPECT_TRUE(S->Button_Object[0]->Down);

    // Scrolling to the end is meant to push some buttons past the list. The count of disabled
    // buttons is checked after the loop, since otherwise the branch for them might never have run.
    S->ScrollBar_Objects->SetPosition(S->ScrollBar_Objects->MaxValue);
    S->ObjectsChange(S->ScrollBar_Objects);
    const int32_t scroll = S->ScrollBar_Objects->Position;
    int32_t disabled = 0;
    for (TVynButtonFlat* b : S->Button_Object) {
        // One scroll step moves the list by three objects. With 10 usable objects and scroll 2,
        // tag 3 gives 9 and stays enabled with the caption "9", while tag 4 gives 10 and is
        // disabled with no caption.
        const int32_t n = b->Tag + 3 * scroll;
        EXPECT_EQ(b->Enabled, n < valid) << "button " << b->Tag;
        EXPECT_EQ(b->Caption, n < valid ? std::to_string(n) : std::string());
        if (n >= valid) {
            disabled++;
            S->ObjectsChange(b); // as a click would, were it enabled
            EXPECT_FALSE(b->Down);
        }
    }
    EXPECT_GE(disabled, 1);

    ClickOn(S->Button_ObjectErase);
    // The eraser is the object tool with 255 in Tag1, the same value the land holds in Obj when no
    // object stands there.
    EXPECT_EQ(CursorState.Tag1, 255);
    EXPECT_TRUE(S->Button_ObjectErase->Down);
}

namespace {

// A placeable object that takes the walking away from its tile, and the tile's passability
// before and with it.
uint8_t BlockingObject(TVynPoint P) {
    const TVynMapElements& m = *gResource->MapElements();
    const TPassabilitySet before = gTerrain->Passability(P);
    // Each usable object is tried on the tile in turn, and the first one that changes the
    // passability set in any way is returned.
    for (int32_t v = 0; v < m.ValidCount; v++) {
        const uint8_t obj = m.ValidToObject[v];
        gTerrain->PlaceTree(P, obj);
        const bool blocks = gTerrain->Passability(P) != before;
        // The object is taken off before the result is used. The tile is thus bare again for the
        // caller, and the next candidate is compared under the same conditions as the first.
        gTerrain->PlaceTree(P, 255);
        if (blocks) return obj;
    }
    // 255 means that no object changed the tile; the caller stops on it, since placing it would
    // only clear the tile.
    return 255;
}

} // namespace

TEST_F(MapEdTest, RemovingAnObjectGivesThePassabilityBack) {
    const TVynPoint p{18, 18};
    // This is read while the tile is bare, before the search for a blocking object, so it is the
    // state that each way of removing must bring back.
    const TPassabilitySet free = gTerrain->Passability(p);
    const uint8_t obj = BlockingObject(p);
    ASSERT_NE(obj, 255) << "the demo pack has no object that blocks";
    ClickOn(S->Button_Tabs[0]);
    ClickOn(S->Button_Terrain[3]);

    struct TCase {
        const char* Name;
        std::function<void()> Remove;
    };
    // The order matters. The right click comes first because opening the page has just armed the
    // object tool, and the two other cases swap it for the eraser.
    const std::vector<TCase> cases{
        {"right click with the object tool", [&] { ClickTile(p, mbRight); }},
        {"left click with the object eraser",
         [&] {
             ClickOn(S->Button_ObjectErase);
             ClickTile(p);
         }},
        {"drag with the object eraser",
         [&] {
             ClickOn(S->Button_ObjectErase);
             // The drag runs from one tile left of the object to one tile right of it, here from
             // 17 to 19 in row 18, so the object is erased in passing and not at either end.
             DragRow({uint16_t(p.X - 1), p.Y}, {uint16_t(p.X + 1), p.Y});
         }},
    };
    for (const TCase& c : cases) {
        // The previous case removed the object, so it is put back for each one, and the assertion
        // confirms that there is a lost passability to restore.
        gTerrain->PlaceTree(p, obj);
        ASSERT_NE(gTerrain->Passability(p), free);
        c.Remove();
        EXPECT_EQ(gTerrain->Land(p).Obj, 255) << c.Name;
        EXPECT_EQ(gTerrain->Passability(p), free) << c.Name;
    }
}

TEST_F(MapEdTest, ARightClickDropsTheToolOutsideTheTerrainPagesAndMovesTheSelection) {
    ClickOn(S->Button_Tabs[1]);
    ASSERT_EQ(CursorState.Mode, cm_Road);
    // The road tool is dropped here, whereas on the tiles page a right click only turns the tile.
    // The select tool it leaves is what the click on the unit below relies on.
    ClickTile({20, 20}, mbRight);
    EXPECT_EQ(CursorState.Mode, cm_Select);

    // A unit placed and selected moves to the right-clicked tile, whatever the page.
    TVynUnit* u = gLocalPlayer->AddUnit(uk_Serf, {15, 15}, false, false);
    ASSERT_NE(u, nullptr);
    ClickTile({15, 15});
    ASSERT_EQ(TVynMapEdInterface::SelectedUnit(), u);
    EXPECT_TRUE(S->Panel_Unit->Visible);
    ClickTile({17, 16}, mbRight);
    EXPECT_EQ(u->CurrPosition, (TVynPoint{17, 16}));
}

TEST_F(MapEdTest, TheMinimapCentresTheViewAndTheTabsHintTheirPages) {
    // The view starts well outside the accepted range of 22 to 26, so a click on the minimap that
    // moved nothing would fail the check.
    S->SetViewPosition({10, 10});
    ClickOn(S->MinimapView);
    EXPECT_NEAR(S->ViewPosition().X, 24, 2);
    EXPECT_NEAR(S->ViewPosition().Y, 24, 2);

    const TVynControl* tab = S->Button_Tabs[3];
    App->MouseMove(0, tab->AbsLeft() + 5, tab->AbsTop() + 5);
    EXPECT_EQ(S->Label_Hint->Caption, Text(1764));
    // The pixel is worked out only now because the minimap click has moved the view. Moving from
    // the tab to the map must clear the old hint as well as report the tile.
    const TVynPointI map = PixelOf({30, 30});
    App->MouseMove(0, map.X, map.Y);
    EXPECT_EQ(S->Label_Hint->Caption, "");
    EXPECT_EQ(S->Label_Position->Caption, "X: 30, Y: 30");
}
