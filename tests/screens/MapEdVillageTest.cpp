// The map editor's village tab: the tools its pages choose, placing houses and units, and what
// erasing removes on each page.
#include "MapEdSupport.h"

#include "houses/Vyn_Houses.h"
#include "units/Vyn_Units.h"

using mapedfix::MapEdTest;

namespace {

// Checks the village tab by clicking its buttons and map tiles, then reading the shared
// CursorState, the buttons' Down flags and the players' lists. A tool button sets the cursor mode
// and the next click on a tile acts by that mode, so a tool has to be chosen before a tile is
// clicked. The buildings page falls back to the road tool, while the units page returns to the
// unit chosen last. HouseButton finds a build button by the house kind in its Tag and returns null
// when there is none.
TVynButtonFlat* HouseButton(TVynMapEdInterface& S, THouseKind Kind) {
    for (TVynButtonFlat* b : S.Button_Build)
        if (b->Tag == Kind) return b;
    return nullptr;
}

} // namespace

TEST_F(MapEdTest, TheBuildingsPageAlwaysOpensWithTheRoadTool) {
    ClickOn(S->Button_Tabs[1]);
    EXPECT_EQ(S->Label_PageCaption->Caption, "Village - Buildings");
    EXPECT_EQ(CursorState.Mode, cm_Road);
    EXPECT_TRUE(S->Button_BuildRoad->Down);
    ClickOn(S->Button_BuildWine);
    EXPECT_EQ(CursorState.Mode, cm_Wine);
    EXPECT_FALSE(S->Button_BuildRoad->Down);
    // Going to another page and back drops the wine tool: this page doesn't remember its last
    // choice.
    ClickOn(S->Button_Village[1]);
    ClickOn(S->Button_Village[0]);
    EXPECT_EQ(CursorState.Mode, cm_Road);
    EXPECT_TRUE(S->Button_BuildRoad->Down);
    EXPECT_FALSE(S->Button_BuildWine->Down);
}

TEST_F(MapEdTest, PlacingAHouseAddsItFinishedAndSwitchesToRoads) {
    ClickOn(S->Button_Tabs[1]);
    TVynButtonFlat* school = HouseButton(*S, hk_School);
    ASSERT_NE(school, nullptr);
    ClickOn(school);
    EXPECT_EQ(CursorState.Mode, cm_Houses);
    EXPECT_EQ(CursorState.Tag1, hk_School);
    ClickTile({20, 20});
    ASSERT_EQ(gLocalPlayer->Houses.Count(), 1);
    const TVynHouse* h = gLocalPlayer->Houses.GetHouse(0);
    EXPECT_EQ(h->HouseKind, hk_School);
    EXPECT_EQ(h->GetEntrance(), (TVynPoint{20, 20}));
    EXPECT_TRUE(h->IsComplete());
    EXPECT_EQ(CursorState.Mode, cm_Road);
    EXPECT_TRUE(S->Button_BuildRoad->Down);
    EXPECT_FALSE(school->Down);
}

TEST_F(MapEdTest, RoadsAreLaidAlongADragButAHouseToolPlacesNothingWhileDragging) {
    ClickOn(S->Button_Tabs[1]);
    DragRow({10, 30}, {14, 30});
    // Land takes the row first, so this is y 30 with x from 10 to 14, both ends of the drag
    // included.
    for (uint16_t x = 10; x <= 14; x++) EXPECT_EQ(gTerrain->Land(30, x).TileOverlay, to_Road) << x;
    ClickOn(HouseButton(*S, hk_Inn));
    Centre({20, 20});
    // Both pixels are taken from one view position, and the view isn't centred again before the
    // release, so both stay over their tiles.
    const TVynPointI a = PixelOf({20, 20}), b = PixelOf({26, 20});
    App->MouseMove(0, a.X, a.Y);
    App->MouseDown(mbLeft, Held(mbLeft), a.X, a.Y);
    App->MouseMove(Held(mbLeft), (a.X + b.X) / 2, a.Y);
    // Still none with the button held halfway between the tiles; after the release there is a
    // single house.
    EXPECT_EQ(gLocalPlayer->Houses.Count(), 0);
    App->MouseMove(Held(mbLeft), b.X, b.Y);
    App->MouseUp(mbLeft, 0, b.X, b.Y);
    EXPECT_EQ(gLocalPlayer->Houses.Count(), 1);
}

TEST_F(MapEdTest, TheUnitsPageReChoosesTheSerfAndPlacesUnitsForTheirOwners) {
    ClickOn(S->Button_Tabs[1]);
    ClickOn(S->Button_Village[1]);
    EXPECT_EQ(S->Label_PageCaption->Caption, "Village - Units");
    EXPECT_EQ(CursorState.Mode, cm_Units);
    EXPECT_EQ(CursorState.Tag1, uk_Serf);
    EXPECT_TRUE(S->Button_Citizen[0]->Down);

    ClickTile({20, 20});
    ASSERT_EQ(gLocalPlayer->Units.Count(), 1);
    EXPECT_EQ(gLocalPlayer->Units.GetUnit(0)->UnitType, uk_Serf);
    // A tile that has a unit takes no other.
    ClickTile({20, 20});
    EXPECT_EQ(gLocalPlayer->Units.Count(), 1);

    ClickOn(S->Button_Warriors[2]);
    EXPECT_EQ(CursorState.Tag1, uk_Swordman);
    ClickOn(S->Button_Animals[0]);
    EXPECT_EQ(CursorState.Tag1, uk_Wolf);
    // Counted beforehand, so the check for one more animal doesn't depend on how many the map
    // began with.
    const int32_t animals = gPlayers->PlayerAnimals().Units.Count();
    ClickTile({24, 20});
    EXPECT_EQ(gPlayers->PlayerAnimals().Units.Count(), animals + 1);
    EXPECT_EQ(gLocalPlayer->Units.Count(), 1);

    // Leaving and coming back chooses the last pressed unit button again.
    ClickOn(S->Button_Village[0]);
    ClickOn(S->Button_Village[1]);
    EXPECT_EQ(CursorState.Tag1, uk_Wolf);
    ClickOn(S->Button_UnitCancel);
    EXPECT_EQ(CursorState.Mode, cm_Erase);
    ClickOn(S->Button_Village[0]);
    ClickOn(S->Button_Village[1]);
    // Cancel left no unit chosen, so the page has nothing to return to and goes to selecting.
    EXPECT_EQ(CursorState.Mode, cm_Select);
}

TEST_F(MapEdTest, ErasingOnAPageLeavesWhatTheOtherPagesPlace) {
    // One of each: an object, a house, a road, a corn field and a unit, on tiles of their own.
    const TVynPoint tree{12, 12}, house{20, 20}, road{12, 30}, corn{16, 30}, unit{30, 30};
    const uint8_t obj = gResource->MapElements()->ValidToObject[0];
    // A removed house may stay listed, destroyed, until the players' next tick.
    auto standing = [] {
        for (int32_t i = 0; i < gLocalPlayer->Houses.Count(); i++)
            if (!gLocalPlayer->Houses.GetHouse(i)->IsDestroyed) return gLocalPlayer->Houses.GetHouse(i);
        // The cast keeps both returns of one type, as the lambda's return type is deduced.
        return static_cast<TVynHouse*>(nullptr);
    };
    // Adds only what is missing, so it can run before each round: the second call puts back the
    // tree, the third the house, the road and the corn.
    auto setUp = [&] {
        if (gTerrain->Land(tree).Obj == 255) gTerrain->PlaceTree(tree, obj);
        if (!standing()) gLocalPlayer->AddHouse(hk_Inn, house.X, house.Y, true);
        if (gTerrain->Land(road).TileOverlay != to_Road) gLocalPlayer->AddField(road, ft_Road);
        if (!gTerrain->IsCornFieldAt(corn)) gLocalPlayer->AddField(corn, ft_Corn);
        if (gLocalPlayer->Units.Count() == 0) gLocalPlayer->AddUnit(uk_Serf, unit, false, false);
        ASSERT_NE(standing(), nullptr);
        ASSERT_EQ(gLocalPlayer->Units.Count(), 1);
        ASSERT_TRUE(gTerrain->IsCornFieldAt(corn));
    };
    struct TState {
        bool Tree, House, Road, Corn, Unit;
    };
    // A unit that is still listed but dead or dying counts as gone, just as a destroyed house
    // does.
    auto state = [&] {
        return TState{gTerrain->Land(tree).Obj != 255, standing() != nullptr,
                      gTerrain->Land(road).TileOverlay == to_Road, gTerrain->IsCornFieldAt(corn),
                      gLocalPlayer->Units.Count() > 0 && !gLocalPlayer->Units.GetUnit(0)->IsDeadOrDying()};
    };

    // Terrain: the object eraser on the object page, whose right click erases objects too.
    setUp();
    ClickOn(S->Button_Tabs[0]);
    ClickOn(S->Button_Terrain[3]);
    ClickOn(S->Button_ObjectErase);
    // Each round clicks all five tiles with one eraser, so the things left standing show where its
    // reach ends.
    for (TVynPoint p : {tree, house, road, corn, unit}) ClickTile(p);
    TState s = state();
    EXPECT_FALSE(s.Tree);
    EXPECT_TRUE(s.House && s.Road && s.Corn && s.Unit);

    // Buildings: houses, roads and fields go; objects and units stay.
    setUp();
    ClickOn(S->Button_Tabs[1]);
    ClickOn(S->Button_BuildCancel);
    for (TVynPoint p : {tree, house, road, corn, unit}) ClickTile(p);
    s = state();
    EXPECT_TRUE(s.Tree);
    EXPECT_FALSE(s.House);
    EXPECT_FALSE(s.Road);
    EXPECT_FALSE(s.Corn);
    EXPECT_TRUE(s.Unit);

    // Units: only the unit goes.
    setUp();
    // The village tab is still open from the round before, so its page button is enough.
    ClickOn(S->Button_Village[1]);
    ClickOn(S->Button_UnitCancel);
    for (TVynPoint p : {tree, house, road, corn, unit}) ClickTile(p);
    s = state();
    EXPECT_TRUE(s.Tree);
    EXPECT_TRUE(s.House);
    EXPECT_TRUE(s.Road);
    EXPECT_TRUE(s.Corn);
    EXPECT_FALSE(s.Unit);
}

TEST_F(MapEdTest, TheDefencesListShowsTheActivePlayersPositionsAndMovesTheViewOnly) {
    // The position goes straight into the second player's AI data. The page is first opened for
    // the player active at the start, whose list is empty.
    gPlayers->GetPlayer(1).AI->DefencePositions.AppendPosition({{30, 12}, dir_N}, TWarriorGroupType(2), 10,
                                                               dr_Hold);
    ClickOn(S->Button_Tabs[1]);
    ClickOn(S->Button_Village[3]);
    EXPECT_EQ(S->List_Defences->Count(), 0);
    // A player button closes the page, so the list never shows another player's posts.
    ClickOn(S->Button_Player[1]);
    EXPECT_FALSE(S->Panel_Defence->IsVisible());
    ClickOn(S->Button_Tabs[1]);
    ClickOn(S->Button_Village[3]);
    ASSERT_EQ(S->List_Defences->Count(), 1);
    EXPECT_EQ(S->List_Defences->GetItem(0), "Ranged");
    // The index is set from code and not by a click, so the handler is called by hand.
    S->List_Defences->ItemIndex = 0;
    S->DefencesListClick();
    // The view goes to the position's own numbers, without the half tile that Centre takes off.
    EXPECT_EQ(S->ViewPosition().X, 30.0f);
    EXPECT_EQ(S->ViewPosition().Y, 12.0f);
    EXPECT_EQ(gLocalPlayer->PlayerIndex, 1);
}
