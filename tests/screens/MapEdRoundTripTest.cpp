// A map made in the editor through its screen, saved from its menu, found by the map list and
// played: what the mission reader and the map loader read back is what the editor held.
#include "MapEdSupport.h"

#include <vector>

#include "MenuTestSupport.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Maps.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_Units.h"

using mapedfix::MapEdTest;

namespace {

// Makes a small map with clicks on the editor's controls and tiles, saves it, then reads it back
// in two ways: the map file through a terrain of its own, and the mission file by starting a
// single-player game. SnapTerrain and SnapPlayer copy values out of the live globals, because the
// same globals are read again for the started game. The first copies must be taken after the last
// edit, and the later ones are compared with them.
struct TTileSnap {
    uint8_t Terrain, Rotation, Height, Obj;
    bool operator==(const TTileSnap&) const = default;
};

// What has to survive of one player. The lists keep the order of the game's own lists, so the same
// units read back in another order would fail the comparison.
struct TPlayerSnap {
    std::vector<std::pair<THouseKind, TVynPoint>> Houses;
    std::vector<std::pair<TUnitKind, TVynPoint>> Units;
    std::vector<TAlliance> Alliances;
    std::vector<std::tuple<uint8_t, uint8_t, uint32_t>> Goals;
    TPlayerControl Type;
    uint32_t Flag;
};

// Tiles count from 1 and go row by row, so tile (x, y) lands at index (y - 1) * MapX + x - 1.
std::vector<TTileSnap> SnapTerrain(const TTerrain& T) {
    std::vector<TTileSnap> t;
    for (int32_t y = 1; y <= T.MapY; y++)
        for (int32_t x = 1; x <= T.MapX; x++) {
            const TTerrainTile& l = T.Land(y, x);
            t.push_back({l.Terrain, l.Rotation, l.Height, l.Obj});
        }
    return t;
}

// Alliances are read towards the first Players players only, so snapshots from the editor and from
// the game have lists of the same length. Destroyed houses are passed over, because the list may
// still hold them.
TPlayerSnap SnapPlayer(int32_t I, int32_t Players) {
    const TVynPlayer& p = gPlayers->GetPlayer(I);
    TPlayerSnap s;
    for (int32_t i = 0; i < p.Houses.Count(); i++)
        if (!p.Houses.GetHouse(i)->IsDestroyed)
            s.Houses.push_back({p.Houses.GetHouse(i)->HouseKind, p.Houses.GetHouse(i)->GetEntrance()});
    for (int32_t i = 0; i < p.Units.Count(); i++)
        s.Units.push_back({p.Units.GetUnit(i)->UnitType, p.Units.GetUnit(i)->CurrPosition});
    for (int32_t j = 0; j < Players; j++) s.Alliances.push_back(p.GetAlliance(j));
    for (int32_t g = 0; g < p.Goals.Count(); g++) {
        const TGoalEntry e = p.Goals.GetGoal(g);
        s.Goals.push_back({uint8_t(e.GoalType), uint8_t(e.GoalCondition), e.GoalTime});
    }
    s.Type = p.PlayerType;
    s.Flag = p.FlagColor;
    return s;
}

} // namespace

TEST_F(MapEdTest, AMapMadeInTheEditorIsFoundPlayedAndReadBackAsItWasMade) {
    // Terrain: a row of tiles painted with the tile tool, turned once.
    ClickOn(S->Button_Tabs[0]);
    ClickOn(S->Button_Terrain[2]);
    ClickOn(S->CheckBox_TileRandom);
    ClickOn(S->Button_Tile[4]);
    ASSERT_EQ(CursorState.Tag2, 0);
    // The right click turns the tile: Tag2 goes from 0 to 1, and the same 1 is expected as
    // Rotation in the started game.
    ClickTile({30, 30}, mbRight);
    ASSERT_EQ(CursorState.Tag2, 1);
    // Kept in a local because the unit tool later puts its own value in Tag1.
    const uint8_t tile = CursorState.Tag1;
    for (uint16_t x = 28; x <= 34; x++) {
        // Centring moves the view, so the pixel has to be worked out afterwards, anew for each
        // tile.
        Centre({x, 34});
        const TVynPointI p = PixelOf({x, 34});
        App->MouseMove(0, p.X, p.Y);
        App->MouseDown(mbLeft, Held(mbLeft), p.X, p.Y);
        App->UpdateIdle(16);
        App->MouseUp(mbLeft, 0, p.X, p.Y);
        ASSERT_EQ(gTerrain->Land(34, x).Terrain, tile);
    }

    // Two players, each with a store and two serfs.
    const std::array<TVynPoint, 2> stores{TVynPoint{12, 14}, TVynPoint{36, 14}};
    for (int32_t pl = 0; pl < 2; pl++) {
        ClickOn(S->Button_Player[size_t(pl)]);
        if (!S->Panel_Village->Visible) ClickOn(S->Button_Tabs[1]);
        ClickOn(S->Button_Village[0]);
        TVynButtonFlat* store = nullptr;
        for (TVynButtonFlat* b : S->Button_Build)
            if (b->Tag == hk_Store) store = b;
        ASSERT_NE(store, nullptr);
        ClickOn(store);
        ClickTile(stores[size_t(pl)]);
        ClickOn(S->Button_Village[1]);
        ASSERT_EQ(CursorState.Tag1, uk_Serf);
        // The serfs stand side by side three rows below the store's entrance, at (12, 17) and (13,
        // 17) for the first player, because a tile takes only one unit.
        ClickTile({stores[size_t(pl)].X, uint16_t(stores[size_t(pl)].Y + 3)});
        ClickTile({uint16_t(stores[size_t(pl)].X + 1), uint16_t(stores[size_t(pl)].Y + 3)});
        ASSERT_EQ(gPlayers->GetPlayer(pl).Houses.Count(), 1) << pl;
        ASSERT_EQ(gPlayers->GetPlayer(pl).Units.Count(), 2) << pl;
    }
    // Flag colours from the colour page.
    for (int32_t pl = 0; pl < 2; pl++) {
        ClickOn(S->Button_Player[size_t(pl)]);
        if (!S->Panel_Player->Visible) ClickOn(S->Button_Tabs[2]);
        ClickOn(S->Button_Player_Tabs[1]);
        // Indexes 40 and 100 differ, so flags swapped between the players would show.
        S->ColorSwatch_Color->SelectedIndex = uint8_t(40 + 60 * pl);
        S->ColorClick();
    }
    // An alliance, a goal (the goals page has no controls yet) and player 1 the human.
    ClickOn(S->Button_Tabs[3]);
    ClickOn(S->CheckBox_Alliances[0][1]);
    ClickOn(S->Button_Mission_Tabs[1]);
    ClickOn(S->CheckBox_PlayerHuman[0]);
    gPlayers->GetPlayer(0).Goals.AddGoal(glt_Victory, gc_SerfsAndSchools, gs_False, 0, 0, 1);

    const std::vector<TTileSnap> terrain = SnapTerrain(*gTerrain);
    const std::array<TPlayerSnap, 2> players{SnapPlayer(0, 2), SnapPlayer(1, 2)};

    // Saved from the menu.
    ClickOn(S->Button_Tabs[4]);
    ClickOn(S->Button_Menu_Save);
    S->Edit_SaveName->SetText("Round trip");
    S->SaveChange(S->Edit_SaveName);
    ClickOn(S->Button_SaveSave);
    ASSERT_TRUE(S->Panel_Menu->Visible);

    // Found by the single-player map list.
    TVynMapsCollection maps(false);
    maps.Refresh([](TVynMapsCollection&) {});
    menufix::PumpMapScan(maps);
    bool found = false;
    // Count and GetMap are read under one lock, so the index stays good for the whole loop.
    maps.Lock();
    for (int32_t i = 0; i < maps.Count(); i++) found = found || maps.GetMap(i).FileName == "Round trip";
    maps.Unlock();
    ASSERT_TRUE(found) << maps.GetMapNamesText();

    // The map loader reads back the tiles as the editor held them.
    {
        TTerrain read;
        read.LoadMapFile(MapFilePath("Round trip", "map", false), false);
        EXPECT_EQ(read.MapX, 48);
        EXPECT_EQ(read.MapY, 48);
        const std::vector<TTileSnap> loaded = SnapTerrain(read);
        ASSERT_EQ(loaded.size(), terrain.size());
        // Mismatches are counted, so a bad load gives one failure with a number and not up to 2304
        // of them.
        int32_t differ = 0;
        for (size_t i = 0; i < terrain.size(); i++) differ += loaded[i] == terrain[i] ? 0 : 1;
        EXPECT_EQ(differ, 0);
    }

    // Started as a single-player game, the mission reader gives back the players as they were made.
    App->StartSingleMap(MapFilePath("Round trip", "dat", false), "Round trip");
    ASSERT_NE(gGame, nullptr);
    ASSERT_EQ(gGame->Mode, sm_Single);
    ASSERT_EQ(gPlayers->Count(), 2);
    EXPECT_EQ(gLocalPlayer->PlayerIndex, 0);
    const std::vector<TTileSnap> started = SnapTerrain(*gTerrain);
    for (uint16_t x = 28; x <= 34; x++) {
        // Tile (28, 34) is at 33 * 48 + 27 = 1611 in the row-by-row snapshot.
        EXPECT_EQ(started[size_t(33 * 48 + x - 1)].Terrain, tile);
        EXPECT_EQ(started[size_t(33 * 48 + x - 1)].Rotation, 1);
    }
    for (int32_t pl = 0; pl < 2; pl++) {
        const TPlayerSnap s = SnapPlayer(pl, 2);
        EXPECT_EQ(s.Houses, players[size_t(pl)].Houses) << pl;
        EXPECT_EQ(s.Units, players[size_t(pl)].Units) << pl;
        EXPECT_EQ(s.Alliances, players[size_t(pl)].Alliances) << pl;
        EXPECT_EQ(s.Goals, players[size_t(pl)].Goals) << pl;
        EXPECT_EQ(s.Type, players[size_t(pl)].Type) << pl;
        EXPECT_EQ(s.Flag, players[size_t(pl)].Flag) << pl;
    }
    // The comparison above would also hold if the click had changed nothing, so the editor's own
    // value is checked too.
    EXPECT_EQ(players[0].Alliances[1], at_Ally);
    EXPECT_EQ(gLocalPlayer->PlayerIndex, 0);

    // The loop ends early if gGame becomes null, which is asserted before GameTick is read. A
    // count of exactly 1000 shows that no tick was lost to a pause or a hold.
    for (int32_t i = 0; i < 1000 && gGame; i++) gGame->GameTimerTick();
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->GameTick, 1000u) << "paused " << gGame->IsPaused << " hold " << gGame->HoldRequested
                                      << " result " << int(gGame->GameResult);
}
