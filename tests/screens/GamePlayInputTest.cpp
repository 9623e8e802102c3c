// The gameplay screen's map input on a running demo mission: selection, plans by click and
// drag, army orders with the direction selector, groups, keys by kind of game, and what the
// local player does not see.
#include "GamePlayInputSupport.h"

#include <cmath>

#include "Vyn_Defaults.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"

namespace {

using inputfix::GamePlayInput;

// A seen entrance below the house where a sawmill plan may go.
TVynPoint PlanSpot(TVynPoint Near) {
    for (int32_t r = 3; r < 14; r++)
        for (int32_t dx = -r; dx <= r; dx++) {
            const TVynPoint p{uint16_t(Near.X + dx), uint16_t(Near.Y + r)};
            if (gLocalPlayer->FogOfWar.TileVisibility(p.X, p.Y, false) > 0 &&
                gLocalPlayer->CanAddHousePlan(p, hk_Sawmill))
                return p;
        }
    ADD_FAILURE() << "no place for a house plan";
    return Near;
}

TEST_F(GamePlayInput, LeftClickSelectsOwnUnitsAndHousesOnly) {
    TVynUnitWarrior* w = Militia();
    ASSERT_NE(w, nullptr);
    Centre(w->CurrPosition);
    Click(mbLeft, w->CurrPosition);
    EXPECT_EQ(gPlayers->Selected(), w);
    S->UpdateState(1);
    EXPECT_TRUE(S->Panel_Unit->Visible);

    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(store, nullptr);
    Centre(store->GetEntrance());
    Click(mbLeft, store->GetEntrance());
    EXPECT_EQ(gPlayers->Selected(), store);
    EXPECT_FALSE(S->AskDemolish);
    EXPECT_TRUE(S->Panel_House->Visible);

    // Empty ground keeps the selection; a neighbour's house is not taken.
    const TVynPoint free = FreeTile(store->GetEntrance());
    Click(mbLeft, free);
    EXPECT_EQ(gPlayers->Selected(), store);
    TVynHouse* theirs = gPlayers->GetPlayer(1).AddHouse(hk_Sawmill, free.X, free.Y, true);
    ASSERT_NE(theirs, nullptr);
    Click(mbLeft, theirs->GetEntrance());
    EXPECT_EQ(gPlayers->Selected(), store);
}

TEST_F(GamePlayInput, HousePlanByClickThenTheRoadTool) {
    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(store, nullptr);
    const TVynPoint spot = PlanSpot(store->GetEntrance());
    Centre(spot);
    CursorState.Mode = cm_Houses;
    CursorState.Tag1 = hk_Sawmill;
    const int32_t before = Count();
    Click(mbLeft, spot);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_AddHousePlan});
    EXPECT_EQ(Last().Params[0], int32_t(hk_Sawmill));
    EXPECT_TRUE(gLocalPlayer->BuildList.HousePlanList.HasPlan(spot));
    EXPECT_EQ(CursorState.Mode, cm_Road) << "the road tool comes next";

    // The next click lays a road plan; the same plan tile again as a house is refused.
    const TVynPoint road{spot.X, uint16_t(spot.Y + 1)};
    if (gLocalPlayer->CanAddFakeFieldPlan(road, 1)) {
        Click(mbLeft, road);
        EXPECT_EQ(Last().Kind, pc_ToggleFieldPlan);
        EXPECT_EQ(Last().Params[2], 1);
    }
    CursorState.Mode = cm_Houses;
    const int32_t mid = Count();
    Click(mbLeft, spot);
    EXPECT_EQ(Count(), mid) << "no plan on a plan";
}

// One command per newly entered tile where a plan may go; the release adds nothing, and a click
// without movement toggles the tile once.
TEST_F(GamePlayInput, RoadDragOneCommandPerNewAllowedTile) {
    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(store, nullptr);
    // A row of ten seen tiles with some where a road may not go (the town's houses and roads).
    TVynPoint first{};
    std::vector<TVynPoint> allowed;
    for (int32_t y = store->GetEntrance().Y - 8; y <= store->GetEntrance().Y + 8 && allowed.empty(); y++) {
        std::vector<TVynPoint> a;
        bool seen = true;
        const TVynPoint f{uint16_t(store->GetEntrance().X - 5), uint16_t(y)};
        for (int32_t i = 0; i < 10; i++) {
            const TVynPoint p{uint16_t(f.X + i), f.Y};
            seen = seen && Seen(p);
            if (gLocalPlayer->CanAddFakeFieldPlan(p, 1)) a.push_back(p);
        }
        if (seen && a.size() >= 4 && a.size() <= 8) first = f, allowed = a;
    }
    ASSERT_FALSE(allowed.empty());
    Centre({uint16_t(first.X + 5), first.Y});
    std::vector<TVynPointI> pixels;
    for (int32_t i = 0; i < 10; i++) pixels.push_back(PixelOf({uint16_t(first.X + i), first.Y}));

    CursorState.Mode = cm_Road;
    const int32_t before = Count();
    Press(mbLeft, pixels[0]);
    for (const TVynPointI& p : pixels) {
        Move(p, Held(mbLeft));
        Move({p.X + 3, p.Y}, Held(mbLeft)); // still the same tile
    }
    const int32_t dragged = Count();
    Release(mbLeft, pixels.back());
    EXPECT_EQ(Count(), dragged) << "the release issues nothing more";
    ASSERT_EQ(Count() - before, int32_t(allowed.size()));
    for (size_t i = 0; i < allowed.size(); i++) {
        const TGameInputCommand& c = Queue().Stored(before + 1 + int32_t(i)).Command;
        EXPECT_EQ(c.Kind, pc_ToggleFieldPlan);
        EXPECT_EQ(c.Params[0], allowed[i].X);
        EXPECT_EQ(c.Params[1], allowed[i].Y);
        EXPECT_EQ(c.Params[2], 1);
    }
    EXPECT_EQ(S->LastDragCell, (TVynPoint{0, 0})) << "the drag ends with the release";

    // A click without movement toggles once: the plan goes, a second click puts it back.
    const TVynPoint t = allowed[0];
    ASSERT_NE(gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(t), 0);
    Click(mbLeft, t);
    EXPECT_EQ(gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(t), 0);
    Click(mbLeft, t);
    EXPECT_NE(gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(t), 0);
    EXPECT_EQ(Count(), dragged + 2);
}

TEST_F(GamePlayInput, EraseDragNeverDemolishesAHouse) {
    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(store, nullptr);
    const TVynPoint e = store->GetEntrance();
    Centre(e);
    // A field plan and a house plan near the store.
    const TVynPoint field = FreeTile(e);
    const TVynPoint plan = PlanSpot(e);
    gGame->GameInputProcess->IssueFieldPlan(pc_ToggleFieldPlan, field, 1);
    gGame->GameInputProcess->IssueHousePlan(pc_AddHousePlan, hk_Sawmill, plan);
    ASSERT_NE(gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(field), 0);
    ASSERT_TRUE(gLocalPlayer->BuildList.HousePlanList.HasPlan(plan));

    CursorState.Mode = cm_Erase;
    int32_t before = Count();
    // Across the store, the field plan, the house plan and back onto the store.
    Press(mbLeft, PixelOf(e));
    for (TVynPoint t : {e, field, field, plan, e}) Move(PixelOf(t), Held(mbLeft));
    Release(mbLeft, PixelOf(e));
    EXPECT_EQ(KindsSince(before), (std::vector<uint8_t>{pc_RemoveFieldPlan, pc_RemoveHousePlan}));
    EXPECT_FALSE(gLocalPlayer->BuildList.HousePlanList.HasPlan(plan));
    EXPECT_FALSE(store->IsDestroyed);
    EXPECT_EQ(gPlayers->Selected(), nullptr) << "a drag asks nothing";

    // A click on the own house asks the demolish question and issues nothing.
    before = Count();
    Click(mbLeft, e);
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(gPlayers->Selected(), store);
    EXPECT_TRUE(S->AskDemolish);
    EXPECT_TRUE(S->Panel_House->Visible);
}

} // namespace

// The militia selected, an enemy axeman and an enemy house in sight, another enemy axeman where
// the town does not see.
class GamePlayOrders : public GamePlayInput {
protected:
    TVynUnitWarrior* W = nullptr;
    TVynUnit* SeenEnemy = nullptr;
    TVynUnit* HiddenEnemy = nullptr;
    TVynHouse* EnemyHouse = nullptr;
    TVynPoint Ground, Hidden;

    void SetUp() override {
        GamePlayInput::SetUp();
        W = Militia();
        ASSERT_NE(W, nullptr);
        ASSERT_EQ(gPlayers->CheckAlliance(0, 1), at_Enemy);
        gPlayers->SelectedObj = W;
        const TVynPoint at = W->CurrPosition;
        Ground = FreeTile(at, 0);
        SeenEnemy = gPlayers->GetPlayer(1).AddUnit(uk_Axeman, FreeTile(at, 3), false, false);
        ASSERT_NE(SeenEnemy, nullptr);
        EnemyHouse = gPlayers->GetPlayer(1).AddHouse(hk_Sawmill, PlanSpot(at).X, PlanSpot(at).Y, true);
        ASSERT_NE(EnemyHouse, nullptr);
        // The nearest tile out of sight that the militia can walk to.
        bool found = false;
        for (int32_t r = 1; r < 60 && !found; r++)
            for (int32_t dx = -r; dx <= r && !found; dx++) {
                const TVynPoint p{uint16_t(at.X + dx), uint16_t(at.Y - r)};
                if (p.X > 2 && p.Y > 2 && !Seen(p) && !gTerrain->FindUnitAt(p) && W->CanWalkTo(p, 0))
                    Hidden = p, found = true;
            }
        ASSERT_TRUE(found);
        HiddenEnemy = gPlayers->GetPlayer(1).AddUnit(uk_Axeman, Hidden, false, false);
        ASSERT_NE(HiddenEnemy, nullptr);
        ASSERT_EQ(gTerrain->FindUnitAt(Hidden), HiddenEnemy);
        ASSERT_TRUE(Seen(SeenEnemy->CurrPosition));
    }
};

// Dragging with the right button points the facing: 15 px and less is none, farther the compass
// sector with screen up as north, and past 34 px the pointer is held 32 px from the start.
TEST_F(GamePlayOrders, RightDragFacingTable) {
    struct TCase {
        int32_t DX, DY;
        TVynDirection Dir;
        bool Warp;
        int32_t WX, WY; // the pointer held here, relative to the start
    };
    const TCase cases[] = {
        {0, 0, dir_NA, false, 0, 0},    {15, 0, dir_NA, false, 0, 0},   {0, -15, dir_NA, false, 0, 0},
        {16, 0, dir_E, false, 0, 0},    {0, -16, dir_N, false, 0, 0},   {-20, 0, dir_W, false, 0, 0},
        {0, 20, dir_S, false, 0, 0},    {12, 12, dir_SE, false, 0, 0},  {-12, -12, dir_NW, false, 0, 0},
        {34, 0, dir_E, false, 0, 0},    {35, 0, dir_E, true, 32, 0},    {0, -100, dir_N, true, 0, -32},
        {30, 40, dir_SE, true, 19, 26}, {-24, 24, dir_SW, false, 0, 0}, {-25, 25, dir_SW, true, -23, 23},
    };
    Centre(Ground);
    const TVynPointI start = PixelOf(Ground);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.DX) + "," + std::to_string(c.DY));
        Host.Calls.clear();
        const int32_t before = Count();
        Press(mbRight, start);
        ASSERT_TRUE(S->SelectingDirection);
        EXPECT_EQ(Host.Calls, std::vector<std::string>{"clip 100 50 1124 818"});
        EXPECT_TRUE(S->Image_DirectionCursor->Visible);
        Host.Calls.clear();
        Move({start.X + c.DX, start.Y + c.DY}, Held(mbRight));
        EXPECT_EQ(S->SelectionDirection, c.Dir);
        std::vector<std::string> calls;
        if (c.Warp)
            calls.push_back("warp " + std::to_string(100 + start.X + c.WX) + " " +
                            std::to_string(50 + start.Y + c.WY));
        EXPECT_EQ(Host.Calls, calls);
        EXPECT_EQ(TVynCursor(S->View.ViewportHost.GetCursor()), kc_Invisible);
        Host.Calls.clear();
        Release(mbRight, {start.X + c.DX, start.Y + c.DY});
        // The pointer goes back to the start and the normal clip returns.
        EXPECT_EQ(Host.Calls, (std::vector<std::string>{"warp " + std::to_string(100 + start.X) + " " +
                                                            std::to_string(50 + start.Y),
                                                        "clip normal"}));
        EXPECT_FALSE(S->SelectingDirection);
        EXPECT_FALSE(S->Image_DirectionCursor->Visible);
        ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyWalk});
        EXPECT_EQ(Last().Params[1], Ground.X);
        EXPECT_EQ(Last().Params[2], Ground.Y);
        EXPECT_EQ(Last().Params[3], int32_t(c.Dir));
    }
}

// A right click takes an enemy unit before an enemy house before a walk; what the town does not
// see is not there, so a hidden enemy is walked to, not attacked.
TEST_F(GamePlayOrders, RightClickUnitBeforeHouseBeforeWalk) {
    const TVynPoint houseTile = EnemyHouse->GetEntrance();
    // An enemy standing in the house's doorway.
    TVynPoint doorway = houseTile;
    Centre(SeenEnemy->CurrPosition);
    int32_t before = Count();
    Click(mbRight, SeenEnemy->CurrPosition);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyAttackUnit});
    EXPECT_EQ(Last().Params[0], W->GetCommander()->ID);
    EXPECT_EQ(Last().Params[1], SeenEnemy->ID);
    EXPECT_TRUE(Host.Calls.empty()) << "no direction selector over an enemy";

    Centre(houseTile);
    before = Count();
    Click(mbRight, houseTile);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyAttackHouse});
    EXPECT_EQ(Last().Params[1], EnemyHouse->ID);

    TVynUnit* guard = gPlayers->GetPlayer(1).AddUnit(uk_Axeman, doorway, false, false);
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(gTerrain->FindUnitAt(doorway), guard);
    before = Count();
    Click(mbRight, doorway);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyAttackUnit});
    EXPECT_EQ(Last().Params[1], guard->ID);

    Centre(Ground);
    before = Count();
    Click(mbRight, Ground);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyWalk});
    EXPECT_EQ(Last().Params[3], int32_t(dir_NA)) << "a short click keeps the facing";

    // The hidden enemy: the selector starts as over empty ground and the release walks there.
    Centre(Hidden);
    Host.Calls.clear();
    before = Count();
    Press(mbRight, PixelOf(Hidden));
    EXPECT_TRUE(S->SelectingDirection);
    Release(mbRight, PixelOf(Hidden));
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyWalk});
    EXPECT_EQ(Last().Params[1], Hidden.X);
    EXPECT_EQ(Last().Params[2], Hidden.Y);
}

// The cursor over the map: an own object is selectable, a seen enemy is attackable, a hidden
// enemy looks like empty ground.
TEST_F(GamePlayOrders, CursorShapeGivesNothingAway) {
    auto cursorOver = [&](TVynPoint C) {
        Centre(C);
        Move(PixelOf(C));
        return TVynCursor(S->View.ViewportHost.GetCursor());
    };
    EXPECT_EQ(cursorOver(W->CurrPosition), kc_Select);
    EXPECT_EQ(cursorOver(SeenEnemy->CurrPosition), kc_Attack);
    EXPECT_EQ(cursorOver(EnemyHouse->GetEntrance()), kc_Attack);
    EXPECT_EQ(cursorOver(Ground), kc_Default);
    EXPECT_EQ(cursorOver(Hidden), kc_Default);
    // Nothing to attack with: an enemy is just ground.
    gPlayers->SelectedObj = nullptr;
    EXPECT_EQ(cursorOver(SeenEnemy->CurrPosition), kc_Default);
}

TEST_F(GamePlayInput, SelectionGroupsWithCtrlDigits) {
    for (int32_t g : S->SelectionGroups) EXPECT_EQ(g, 0) << "a fresh game's groups are 0, which no ID uses";
    TVynUnitWarrior* w = Militia();
    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(store, nullptr);
    const TShiftState ctrl{ssCtrl};

    gPlayers->SelectedObj = w;
    KeyUp('3', ctrl);
    gPlayers->SelectedObj = store;
    KeyUp('7', ctrl);
    EXPECT_EQ(S->SelectionGroups[3], w->ID);
    EXPECT_EQ(S->SelectionGroups[7], store->ID);

    // The first press selects, the second centres the view (on a house, its entrance).
    S->SetViewPosition({20, 20});
    KeyUp('3');
    EXPECT_EQ(gPlayers->Selected(), w);
    EXPECT_EQ(S->ViewPosition().X, 20);
    KeyUp('3');
    EXPECT_EQ(S->ViewPosition().X, w->PositionF.X);
    EXPECT_EQ(S->ViewPosition().Y, w->PositionF.Y);
    KeyUp('7');
    EXPECT_EQ(gPlayers->Selected(), store);
    KeyUp('7');
    EXPECT_EQ(S->ViewPosition().X, float(store->GetEntrance().X));
    EXPECT_EQ(S->ViewPosition().Y, float(store->GetEntrance().Y));

    // Ctrl+3 with nothing selected empties the group; 3 then clears the selection.
    gPlayers->SelectedObj = nullptr;
    KeyUp('3', ctrl);
    EXPECT_EQ(S->SelectionGroups[3], -1);
    gPlayers->SelectedObj = store;
    KeyUp('3');
    EXPECT_EQ(gPlayers->Selected(), nullptr);
    // A group of a dead unit selects nothing.
    S->SelectionGroups[5] = w->ID;
    w->IsDead = true;
    gPlayers->SelectedObj = store;
    KeyUp('5');
    EXPECT_EQ(gPlayers->Selected(), nullptr);
    w->IsDead = false;
}

// When a commander dies, the groups that held it follow the new commander.
TEST_F(GamePlayInput, GroupsFollowTheNewCommander) {
    TVynUnitWarrior* w = Militia();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->Members.empty());
    const int32_t oldId = w->ID;
    S->SelectionGroups = {oldId, 0, oldId, -1, 0, 0, 0, 0, 0, 4};
    w->KillUnit();
    TVynUnitWarrior* next = Militia();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->ID, oldId);
    EXPECT_EQ(S->SelectionGroups, (std::array<int32_t, 10>{next->ID, 0, next->ID, -1, 0, 0, 0, 0, 0, 4}));
    S->ReplaceSelectionGroupId(-1, 9);
    EXPECT_EQ(S->SelectionGroups[3], -1) << "an emptied group stays empty";
}

// Keys by kind of game: the panel keys act in a game, never in a replay, where the speed, zoom,
// scroll and team-name keys still work.
TEST_F(GamePlayInput, ReplayKeyWhitelist) {
    struct TKey {
        uint16_t Key;
        bool Ctrl;
        bool InSingle, InMulti; // acts in a game of that kind that is not a replay
    };
    const TKey keys[] = {
        {'4', false, true, true},       {'4', true, true, true},         {'B', false, true, true},
        {'H', false, true, true},       {'L', false, true, true},        {'S', false, true, true},
        {'P', false, true, false},      {VK_RETURN, false, false, true}, {VK_ESCAPE, false, true, true},
        {VK_SPACE, false, true, true},  {VK_DELETE, false, true, true},  {VK_F1, false, true, true},
        {VK_F1 + 1, false, true, true}, {VK_F1 + 2, false, true, true},  {VK_F1 + 3, false, true, true},
    };
    TVynUnitWarrior* w = Militia();
    ASSERT_NE(w, nullptr);
    for (const bool multi : {false, true})
        for (const bool replay : {false, true}) {
            TVynInterfaceGamePlay r(1024, 768, multi, replay, nullptr);
            int32_t clicks = 0, pauses = 0, chats = 0;
            auto counter = [&](TVynPanel* Parent) {
                auto* b = new TVynButton(Parent, 300, 300, 10, 10, 0, rx_GUI, bb_Game);
                b->OnClick = [&](TVynControl*) { clicks++; };
                return b;
            };
            r.Key_ArmyPanel = new TVynPanel(r.Panel_Main, 300, 300, 50, 50);
            r.Key_ArmyHalt = counter(r.Key_ArmyPanel);
            r.Key_ArmyLink = counter(r.Key_ArmyPanel);
            r.Key_ArmySplit = counter(r.Key_ArmyPanel);
            r.Key_MessageGoTo = counter(r.Panel_Main);
            r.Key_MessageDelete = counter(r.Panel_Main);
            r.EscapeTargets[1] = counter(r.Panel_Main);
            r.OnSetPause = [&](bool) { pauses++; };
            r.OnOpenChat = [&] { chats++; };
            for (const TKey& k : keys) {
                SCOPED_TRACE("mp " + appfix::Flag(multi) + " replay " + appfix::Flag(replay) + " key " +
                             std::to_string(k.Key) + (k.Ctrl ? " ctrl" : ""));
                r.ShowPage(nullptr);
                r.PlacingBeacon = false;
                r.SelectionGroups = {};
                r.SelectionGroups[4] = -1;
                gPlayers->SelectedObj = w;
                clicks = pauses = chats = 0;
                r.KeyUp(k.Key, k.Ctrl ? TShiftState{ssCtrl} : TShiftState{});
                const bool acted = clicks + pauses + chats > 0 || r.PlacingBeacon ||
                                   r.SelectionGroups[4] != -1 || gPlayers->Selected() != w ||
                                   !r.Button_Tabs[0]->Visible;
                EXPECT_EQ(acted, !replay && (multi ? k.InMulti : k.InSingle));
            }
            // What every game has, replays included.
            gGame->GameSpeed = 1;
            r.KeyUp(VK_F1 + 5, TShiftState{});
            EXPECT_EQ(gGame->GameSpeed, 3);
            r.KeyUp(VK_F1 + 4, TShiftState{});
            EXPECT_EQ(gGame->GameSpeed, 1);
            r.SetViewZoom(2);
            r.KeyUp(VK_BACK, TShiftState{});
            EXPECT_EQ(r.ViewZoom(), 1);
            r.KeyDown(VK_LEFT, TShiftState{});
            EXPECT_TRUE(r.View.Viewport->ScrollKeyLeft);
            r.KeyUp(VK_LEFT, TShiftState{});
            EXPECT_FALSE(r.View.Viewport->ScrollKeyLeft);
            gGame->ShowTeamNames = true;
            r.KeyUp('T', TShiftState{});
            EXPECT_FALSE(gGame->ShowTeamNames);
        }
}

// In a replay a click on another player's unit makes the viewer follow that player.
TEST_F(GamePlayInput, ReplaySelectionSwitchesTheViewedPlayer) {
    TVynUnit* theirs =
        gPlayers->GetPlayer(1).AddUnit(uk_Axeman, FreeTile(Militia()->CurrPosition, 2), false, false);
    ASSERT_NE(theirs, nullptr);
    TVynInterfaceGamePlay r(1024, 768, false, true, nullptr);
    Centre(theirs->CurrPosition);
    r.SetViewPosition(S->ViewPosition());
    const TVynPointI p = PixelOf(theirs->CurrPosition);
    r.MouseMove(TShiftState{}, p.X, p.Y);
    r.MouseDown(mbLeft, TShiftState{ssLeft}, p.X, p.Y);
    r.MouseUp(mbLeft, TShiftState{}, p.X, p.Y);
    EXPECT_EQ(gPlayers->Selected(), theirs);
    EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(1));
    gPlayers->SetLocalPlayer(0);
    // A game that is no replay neither selects nor follows another player.
    gPlayers->SelectedObj = nullptr;
    App->MouseMove(0, p.X, p.Y);
    App->MouseDown(mbLeft, TShiftState{ssLeft}.Bits(), p.X, p.Y);
    App->MouseUp(mbLeft, 0, p.X, p.Y);
    EXPECT_EQ(gPlayers->Selected(), nullptr);
    EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(0));
}

// The cheat keys act under the cheat switch, in multiplayer only with the second switch too;
// winning or losing by key never acts in multiplayer.
TEST_F(GamePlayInput, DebugKeysBySwitchesAndKindOfGame) {
    struct TCase {
        bool Cheats, MPCheats, Multi;
        bool Commands, WinLose;
    };
    const TCase cases[] = {
        {false, false, false, false, false}, {false, true, false, false, false},
        {true, false, false, true, true},    {true, false, true, false, false},
        {true, true, true, true, false},     {false, true, true, false, false},
    };
    const bool cheatsWere = SW_DEBUG_CHEATS, mpCheatsWere = SW_MULTIPLAYER_CHEATS;
    const TSessionMode mode = gGame->Mode;
    for (const TCase& c : cases) {
        SCOPED_TRACE("cheats " + appfix::Flag(c.Cheats) + " mp cheats " + appfix::Flag(c.MPCheats) + " mp " +
                     appfix::Flag(c.Multi));
        SW_DEBUG_CHEATS = c.Cheats;
        SW_MULTIPLAYER_CHEATS = c.MPCheats;
        gGame->Mode = c.Multi ? sm_Multiplayer : sm_Single;
        TVynInterfaceGamePlay r(1024, 768, c.Multi, false, nullptr);
        const int32_t before = Count();
        r.KeyUp('C', TShiftState{});
        r.KeyUp('M', TShiftState{});
        const std::vector<uint8_t> cheats{pc_DebugAddUnit, pc_DebugRevealMap};
        EXPECT_EQ(KindsSince(before), c.Commands ? cheats : std::vector<uint8_t>());
        for (const uint16_t key : {uint16_t('V'), uint16_t('D')}) {
            gGame->HoldRequested = false;
            gGame->GameResult = gr_Cancel;
            r.KeyUp(key, TShiftState{});
            const bool acted = gGame->HoldRequested || gGame->GameResult != gr_Cancel;
            EXPECT_EQ(acted, c.WinLose) << char(key);
            if (acted && !c.Multi) {
                EXPECT_EQ(gGame->HoldResult, key == 'V' ? gr_Win : gr_Defeat);
            }
        }
        gGame->HoldRequested = false;
    }
    gGame->Mode = mode;
    SW_DEBUG_CHEATS = cheatsWere;
    SW_MULTIPLAYER_CHEATS = mpCheatsWere;
}

TEST_F(GamePlayInput, BeaconByKeyAndClick) {
    const TVynPoint t = FreeTile(Militia()->CurrPosition);
    Centre(t);
    const TVynPointI p = PixelOf(t);
    KeyUp('B');
    EXPECT_TRUE(S->PlacingBeacon);
    EXPECT_TRUE(S->MinimapView->ClickableOnce);
    Move(p);
    EXPECT_EQ(TVynCursor(S->View.ViewportHost.GetCursor()), kc_Beacon);
    // A right click ends it without a beacon.
    int32_t before = Count();
    Press(mbRight, p);
    Release(mbRight, p);
    EXPECT_EQ(Count(), before);
    EXPECT_FALSE(S->PlacingBeacon);
    EXPECT_FALSE(S->MinimapView->ClickableOnce);
    EXPECT_EQ(TVynCursor(S->View.ViewportHost.GetCursor()), kc_Default);
    // A left click places it at the pointer's map point.
    KeyUp('B');
    Move(p);
    const TVynPointF at = CursorState.Float;
    Press(mbLeft, p);
    Release(mbLeft, p);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_MapBeacon});
    EXPECT_FALSE(S->PlacingBeacon);
    EXPECT_EQ(TVynCursor(S->View.ViewportHost.GetCursor()), kc_Default);
    EXPECT_EQ(Last().Params[0], int32_t(std::nearbyint(at.X * 10)));
    EXPECT_EQ(Last().Params[1], int32_t(std::nearbyint(at.Y * 10)));
    EXPECT_EQ(Last().Params[2], 0) << "the local player's beacon";
    // Not while an army's facing is being pointed.
    S->SelectingDirection = true;
    KeyUp('B');
    EXPECT_FALSE(S->PlacingBeacon);
    S->SelectingDirection = false;
}

// P pauses a single-player game; while it is paused, only P does anything.
TEST_F(GamePlayInput, PausedGameTakesOnlyP) {
    std::vector<bool> calls;
    S->OnSetPause = [&](bool On) {
        calls.push_back(On);
        gGame->IsPaused = On;
    };
    KeyUp('P');
    ASSERT_EQ(calls, std::vector<bool>{true});
    TVynUnitWarrior* w = Militia();
    Centre(w->CurrPosition);
    const int32_t before = Count();
    Click(mbLeft, w->CurrPosition);
    EXPECT_EQ(gPlayers->Selected(), nullptr);
    KeyUp('B');
    EXPECT_FALSE(S->PlacingBeacon);
    S->SetViewZoom(2);
    KeyUp(VK_BACK);
    EXPECT_EQ(S->ViewZoom(), 2);
    EXPECT_EQ(Count(), before);
    KeyUp('P');
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    Click(mbLeft, w->CurrPosition);
    EXPECT_EQ(gPlayers->Selected(), w);
}

// Link mode: the cursor says yes only over an own living warrior of another group of the same
// class, and a click there links the two groups.
TEST_F(GamePlayInput, LinkModeCursorAndClick) {
    TVynUnitWarrior* w = Militia();
    ASSERT_NE(w, nullptr);
    TVynUnitWarrior* member = w->Members.at(0);
    auto* other = dynamic_cast<TVynUnitWarrior*>(
        gLocalPlayer->AddUnitGroup(uk_Militia, FreeTile(w->CurrPosition, 4), dir_S, 2, 2, false));
    auto* bowmen = dynamic_cast<TVynUnitWarrior*>(
        gLocalPlayer->AddUnitGroup(uk_Bowman, FreeTile(w->CurrPosition, 12), dir_S, 1, 1, false));
    ASSERT_NE(other, nullptr);
    ASSERT_NE(bowmen, nullptr);
    const TVynPoint ground = FreeTile(w->CurrPosition, 20);
    gPlayers->SelectedObj = w;
    S->JoiningGroups = true;
    auto cursorOver = [&](TVynPoint C) {
        Centre(C);
        Move(PixelOf(C));
        return TVynCursor(S->View.ViewportHost.GetCursor());
    };
    EXPECT_EQ(cursorOver(other->CurrPosition), kc_JoinYes);
    EXPECT_EQ(cursorOver(bowmen->CurrPosition), kc_JoinNo) << "another class";
    EXPECT_EQ(cursorOver(member->CurrPosition), kc_JoinNo) << "the same group";
    EXPECT_EQ(cursorOver(ground), kc_JoinNo);

    int32_t before = Count();
    Click(mbLeft, bowmen->CurrPosition);
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(S->JoiningGroups) << "a wrong click keeps link mode";
    Centre(other->CurrPosition);
    Click(mbLeft, other->CurrPosition);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyLink});
    EXPECT_EQ(Last().Params[0], w->ID);
    EXPECT_FALSE(S->JoiningGroups);

    // A right click in link mode only ends it.
    S->JoiningGroups = true;
    before = Count();
    Click(mbRight, ground);
    EXPECT_EQ(Count(), before);
    EXPECT_FALSE(S->JoiningGroups);
}

// The sounds the map input plays, by name.
class TRecordingSound : public TSoundLibNull {
public:
    void PlayEffectAtTile(TSoundFX Sound, TVynPoint, float Volume, bool) override {
        Played.push_back((Sound == sfx_CantPlace ? "cant place " : "effect ") +
                         std::to_string(int32_t(Volume)));
    }
    void PlayEffect(TSoundFX Sound, float) override {
        Played.push_back(Sound == sfx_Click ? "click" : "effect");
    }
    void PlayWarriorSpeechAt(TUnitKind, TUnitSpeech Speech, TVynPointF) override {
        Played.push_back("speech " + std::to_string(int32_t(Speech)));
    }
    std::vector<std::string> Played;
    // Installed for its lifetime.
    TRecordingSound() : FWas(gSoundLib) { SetSoundLib(this); }
    ~TRecordingSound() override { SetSoundLib(FWas); }

private:
    TSoundLib* FWas;
};

// Plans go on seen tiles only; building or erasing where the town does not see, or on nothing,
// says so with a sound and issues nothing.
TEST_F(GamePlayOrders, PlansNeedASeenTile) {
    TRecordingSound sound;
    TVynPoint dark{};
    bool found = false;
    for (int32_t r = 1; r < 60 && !found; r++)
        for (int32_t dx = -r; dx <= r && !found; dx++) {
            const TVynPoint p{uint16_t(W->CurrPosition.X + dx), uint16_t(W->CurrPosition.Y - r)};
            if (p.X > 2 && p.Y > 2 && !Seen(p) && gLocalPlayer->CanAddFakeFieldPlan(p, 1))
                dark = p, found = true;
        }
    ASSERT_TRUE(found);
    Centre(dark);
    const int32_t before = Count();
    for (TCursorMode m : {cm_Road, cm_Erase, cm_Houses}) {
        CursorState.Mode = m;
        CursorState.Tag1 = hk_Sawmill;
        Click(mbLeft, dark);
    }
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(sound.Played, (std::vector<std::string>(3, "cant place 4")));
    // Erasing nothing on a seen tile.
    sound.Played.clear();
    CursorState.Mode = cm_Erase;
    Centre(Ground);
    Click(mbLeft, Ground);
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(sound.Played, std::vector<std::string>{"cant place 4"});
}

// Speech: a newly selected unit answers, the same unit again does not; orders answer by kind.
TEST_F(GamePlayOrders, SpeechOnSelectionAndOrders) {
    TRecordingSound sound;
    gPlayers->SelectedObj = nullptr;
    Centre(W->CurrPosition);
    Click(mbLeft, W->CurrPosition);
    Click(mbLeft, W->CurrPosition);
    Centre(Ground);
    Click(mbRight, Ground);
    Centre(SeenEnemy->CurrPosition);
    Click(mbRight, SeenEnemy->CurrPosition);
    auto speech = [](TUnitSpeech S) { return "speech " + std::to_string(int32_t(S)); };
    EXPECT_EQ(sound.Played,
              (std::vector<std::string>{speech(sp_Select), speech(sp_Send), speech(sp_Attack)}));
}
