// The gameplay screen's map input: hotkeys, the mouse per button and cursor mode, selection,
// plans, army orders with the direction selector, beacons, selection groups and the cursor shape.
// Every change to the world goes through the command queue; the screen never waits for it.
#include "Vyn_InterfaceGamePlay.h"

#include <cmath>

#include "Vyn_CommonUtils.h"
#include "Vyn_CursorState.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_MainHost.h"
#include "Vyn_Math.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_Settings.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

using namespace playscreen;

namespace {

// Turns the untyped selection pointer into a unit by comparing it with the units of the players
// and then the animals. Sel itself is never dereferenced, so a pointer to a house, or to a unit no
// longer in these collections, gives nullptr instead of a bad cast.
TVynUnit* SelectedUnitOf(const void* Sel) {
    if (!Sel || !gPlayers) return nullptr;
    for (int32_t p = 0; p < gPlayers->Count(); p++) {
        const TVynUnitsCollection& units = gPlayers->GetPlayer(p).Units;
        for (int32_t i = 0; i < units.Count(); i++)
            if (units.GetUnit(i) == Sel) return units.GetUnit(i);
    }
    const TVynUnitsCollection& animals = gPlayers->PlayerAnimals().Units;
    for (int32_t i = 0; i < animals.Count(); i++)
        if (animals.GetUnit(i) == Sel) return animals.GetUnit(i);
    return nullptr;
}

// The house counterpart of SelectedUnitOf. Callers try one and then the other to learn what kind
// of object a selection is; both return nullptr for an empty selection.
TVynHouse* SelectedHouseOf(const void* Sel) {
    if (!Sel || !gPlayers) return nullptr;
    for (int32_t p = 0; p < gPlayers->Count(); p++) {
        const TVynHousesCollection& houses = gPlayers->GetPlayer(p).Houses;
        for (int32_t i = 0; i < houses.Count(); i++)
            if (houses.GetHouse(i) == Sel) return houses.GetHouse(i);
    }
    return nullptr;
}

// With no local player the result is -1, which the callers here avoid by testing gLocalPlayer
// first.
int32_t LocalIndex() {
    return gLocalPlayer ? gLocalPlayer->PlayerIndex : -1;
}

bool IsEnemyOfLocal(int32_t Owner) {
    return gPlayers && gLocalPlayer && gPlayers->CheckAlliance(LocalIndex(), Owner) == at_Enemy;
}

// U may be null, since dynamic_cast then gives null and the answer is false, but Selected must be
// valid. The join cursor and the join click both ask this function, so the cursor promises exactly
// what the click will do.
bool LinkableWarrior(const TVynUnitWarrior* Selected, const TVynUnit* U) {
    const auto* w = dynamic_cast<const TVynUnitWarrior*>(U);
    return w && gLocalPlayer && w->Owner == LocalIndex() && !w->IsDeadOrDying() &&
           !w->IsSameGroup(Selected) && w->GroupType() == Selected->GroupType();
}

// Units that are not warriors, animals included, take the citizen call.
void PlaySelectSpeech(const TVynUnit* U) {
    if (!gSoundLib) return;
    if (dynamic_cast<const TVynUnitWarrior*>(U))
        gSoundLib->PlayWarriorSpeechAt(U->UnitType, sp_Select, {0, 0});
    else
        gSoundLib->PlayCitizenSpeechAt(U->UnitType, sp_Select, {0, 0});
}

void CantPlace() {
    if (gSoundLib) gSoundLib->PlayEffectAtTile(sfx_CantPlace, CursorState.Cell, 4.0f, true);
}

// The button's or picture's click: acts only when it and its parents are visible and it is
// enabled.
bool ClickControl(TVynControl* C) {
    // A null control falls through both casts and returns false, so hotkeys may pass controls that
    // were never created. The result tells the Escape handling whether something really reacted.
    if (auto* b = dynamic_cast<TVynButton*>(C)) return b->Click();
    if (auto* i = dynamic_cast<TVynImage*>(C)) return i->Click();
    return false;
}

// Gives the field kind sent with a plan command. Zero marks a mode that cannot be painted by
// dragging. Walls are among those: LeftRelease passes their kind, 5, directly, so they are laid by
// single clicks.
uint8_t FieldKindOf(TCursorMode Mode) {
    switch (Mode) {
    case cm_Road:
        return 1;
    case cm_Field:
        return 2;
    case cm_Wine:
        return 4;
    default:
        return 0;
    }
}

} // namespace

int32_t TVynInterfaceGamePlay::ClickAmount(TMouseButton Button) {
    return Button == mbLeft ? 1 : Button == mbRight ? 10 : 0;
}

// Replay viewers and beaten multiplayer players can still select and look around, but they get no
// selection speech, no direction selector and no army orders.
bool TVynInterfaceGamePlay::MayOrder() const {
    return !ReplayGame && !IsBeatenInMultiplayer();
}

// A non-null result also proves that gPlayers and gLocalPlayer are set; ShowMapCursor relies on
// this when it uses gLocalPlayer in link mode.
TVynUnitWarrior* TVynInterfaceGamePlay::SelectedOwnWarrior() const {
    if (!gPlayers || !gLocalPlayer) return nullptr;
    auto* w = dynamic_cast<TVynUnitWarrior*>(SelectedUnitOf(gPlayers->Selected()));
    return w && w->Owner == LocalIndex() ? w : nullptr;
}

// Order and attack checks pass false; the left click passes true to apply the replay rule. Without
// a local player the tile counts as seen only when that rule is asked for and a replay is running.
bool TVynInterfaceGamePlay::CursorTileSeen(bool ReplayRule) const {
    if (!gLocalPlayer) return ReplayRule && ReplayGame;
    return gLocalPlayer->FogOfWar.TileVisibility(CursorState.Cell.X, CursorState.Cell.Y, ReplayRule) > 0;
}

void TVynInterfaceGamePlay::SetMapCursor(uint8_t Kind) {
    View.ViewportHost.SetCursor(Kind);
}

uint8_t TVynInterfaceGamePlay::MapCursor() const {
    return View.ViewportHost.GetCursor();
}

// Moves the system cursor, which needs screen coordinates, and then gives the view the same point
// in panel coordinates, so both agree at once without waiting for a mouse move.
void TVynInterfaceGamePlay::WarpPointer(TVynPointI PanelPoint) {
    MainHost().SetCursorPos(MainHost().PanelToScreen(PanelPoint));
    View.SetPointer(PanelPoint.X, PanelPoint.Y);
}

// --- Direction picture, selector, beacon, link mode ---

void TVynInterfaceGamePlay::ShowDirectionPicture(int32_t X, int32_t Y, TVynDirection Dir) {
    // The zero offset is the fallback when there are no cursor resources or the lookup throws, so
    // the picture can still be placed.
    TVynPointI offset{0, 0};
    if (gResource && gResource->Cursors()) {
        Image_DirectionCursor->TexID = uint16_t(gResource->Cursors()->GetCursorTexID(Dir));
        try {
            offset = gResource->Cursors()->GetCursorOffset(Dir);
        } catch (const EGameError&) {
            // No cursor sprites loaded: the picture stays at the start point.
        }
    }
    Image_DirectionCursor->SetLeft(X + offset.X);
    Image_DirectionCursor->SetTop(Y + offset.Y);
    Image_DirectionCursor->Show();
}

void TVynInterfaceGamePlay::HideDirectionPicture() {
    Image_DirectionCursor->Hide();
}

// Puts the pointer back where the press began and restores the normal cursor clip.
// SelectionDirection is deliberately left alone, because RightRelease calls this first and reads
// the chosen facing afterwards.
void TVynInterfaceGamePlay::ReleaseDirectionSelector() {
    if (!SelectingDirection) return;
    WarpPointer(SelectionStart);
    MainHost().ApplyCursorClip();
    SelectingDirection = false;
    SetMapCursor(kc_Default);
    HideDirectionPicture();
}

// Undoes what the B key set up. The cursor is reset only while it is still the beacon, so a shape
// set by something else survives.
void TVynInterfaceGamePlay::CancelBeacon() {
    PlacingBeacon = false;
    MinimapView->ClickableOnce = false;
    if (MapCursor() == kc_Beacon) SetMapCursor(kc_Default);
}

void TVynInterfaceGamePlay::CancelJoinMode() {
    CancelJoin(nullptr);
}

// --- Selection groups ---

void TVynInterfaceGamePlay::StoreSelectionGroup(uint16_t Key, const void* Object) {
    if (Key < '0' || Key > '9') return;
    // The slot keeps an ID and not a pointer, so it cannot dangle when the object is gone. An
    // object that is neither unit nor house leaves -1, which empties the slot: Ctrl+5 with nothing
    // selected clears slot 5.
    int32_t id = -1;
    if (const TVynUnit* u = SelectedUnitOf(Object))
        id = u->ID;
    else if (const TVynHouse* h = SelectedHouseOf(Object))
        id = h->ID;
    SelectionGroups[size_t(Key - '0')] = id;
}

// The first press of a digit selects the stored object and a second press, with it already
// selected, centres the view on it. An empty slot clears the selection.
void TVynInterfaceGamePlay::SelectGroup(uint16_t Key) {
    if (Key < '0' || Key > '9' || !gPlayers) return;
    const int32_t id = SelectionGroups[size_t(Key - '0')];
    if (id == -1) {
        gPlayers->ClearSelected();
        return;
    }
    // Remembered before the selection changes, because comparing with it is what tells a first
    // press from a repeated one.
    const void* old = gPlayers->Selected();
    TVynUnit* u = gPlayers->GetUnitByID(id);
    if (u && u->IsDeadOrDying()) u = nullptr;
    if (u) {
        gPlayers->SelectedObj = u;
        if (u != old && MayOrder()) PlaySelectSpeech(u);
        if (u == old) View.Viewport->SetPosition(u->PositionF);
        return;
    }
    // Reached when the ID belongs to no living unit. If no standing house has it either, the
    // selection becomes null, while the slot keeps its ID.
    TVynHouse* h = gPlayers->GetHouseByID(id);
    if (h && h->IsDestroyed) h = nullptr;
    gPlayers->SelectedObj = h;
    if (h && h == old) View.Viewport->SetPosition(PointToPointF(h->GetEntrance()));
}

void TVynInterfaceGamePlay::ReplaceSelectionGroupId(int32_t OldID, int32_t NewID) {
    // -1 marks an empty slot, so without this guard a negative OldID could write NewID into all
    // empty slots.
    if (OldID < 0) return;
    for (int32_t& g : SelectionGroups)
        if (g == OldID) g = NewID;
}

// --- Keys ---

void TVynInterfaceGamePlay::KeyDown(uint16_t Key, TShiftState Shift) {
    if (gGame && gGame->IsPaused && !ReplayGame) return;
    // Controls get the key before the map. When one takes it, the scroll flags are cleared, since
    // the release of a held arrow may then go to the control as well and the map would keep
    // scrolling.
    if (MasterControl->KeyDown(Key, Shift)) {
        View.Viewport->ClearScrollKeys();
        return;
    }
    switch (Key) {
    case VK_LEFT:
        View.Viewport->ScrollKeyLeft = true;
        break;
    case VK_UP:
        View.Viewport->ScrollKeyUp = true;
        break;
    case VK_RIGHT:
        View.Viewport->ScrollKeyRight = true;
        break;
    case VK_DOWN:
        View.Viewport->ScrollKeyDown = true;
        break;
    // Names show only while the key is held; MapKeyUp switches them off again.
    case 'T':
        if (gGame && (MultiplayerGame || gGame->Mode == sm_MultiplayerReplay)) {
            gGame->ShowTeamNames = true;
            CollectNameUnits();
        }
        break;
    default:
        break;
    }
}

void TVynInterfaceGamePlay::KeyUp(uint16_t Key, TShiftState Shift) {
    // During a single player pause the only key that works is P, which resumes. A multiplayer
    // pause or a replay does not stop key releases here.
    if (gGame && gGame->IsPaused && !MultiplayerGame && !ReplayGame) {
        if (Key == 'P' && OnSetPause) OnSetPause(false);
        return;
    }
    if (MasterControl->KeyUp(Key, Shift)) return;
    MapKeyUp(Key, Shift);
}

// Works in two stages. View and speed keys come first and return at once, so they also serve
// replays; keys that act for the player follow after the replay check. Keys of the second stage
// break instead of returning, so they go on to the cheat switch.
void TVynInterfaceGamePlay::MapKeyUp(uint16_t Key, TShiftState Shift) {
    const TGameSettings* settings = gGameApp ? gGameApp->GameSettings.get() : nullptr;
    switch (Key) {
    case VK_BACK:
        View.Viewport->ResetZoom();
        return;
    case VK_LEFT:
        View.Viewport->ScrollKeyLeft = false;
        return;
    case VK_UP:
        View.Viewport->ScrollKeyUp = false;
        return;
    case VK_RIGHT:
        View.Viewport->ScrollKeyRight = false;
        return;
    case VK_DOWN:
        View.Viewport->ScrollKeyDown = false;
        return;
    case 'T':
        if (gGame) gGame->ShowTeamNames = false;
        return;
    // F5 to F8 set the game speed. Without loaded settings the last three fall back to 3, 6 and
    // 10.
    case VK_F1 + 4:
        if (gGame) gGame->SetSpeed(1);
        return;
    case VK_F1 + 5:
        if (gGame) gGame->SetSpeed(settings ? settings->SpeedMedium() : 3);
        return;
    case VK_F1 + 6:
        if (gGame) gGame->SetSpeed(settings ? settings->SpeedFast() : 6);
        return;
    case VK_F1 + 7:
        if (gGame) gGame->SetSpeed(settings ? settings->SpeedVeryFast() : 10);
        return;
    default:
        break;
    }
    if (ReplayGame) return;

    // Army hotkeys need the army panel on screen, and they wait while the direction selector is
    // open so that a half-given order is not mixed with another.
    const bool armyKeys = Key_ArmyPanel && Key_ArmyPanel->IsVisible() && !SelectingDirection;
    switch (Key) {
    case VK_RETURN:
        if (MultiplayerGame && !Panel_Chat->Visible && OnOpenChat) OnOpenChat();
        break;
    // Targets are tried in list order until one accepts the click, so a single press closes one
    // thing only. The return button is the last resort.
    case VK_ESCAPE: {
        bool done = false;
        for (TVynControl* c : EscapeTargets)
            if (!done && c) done = ClickControl(c);
        if (!done) ClickControl(Button_Return);
        break;
    }
    case VK_SPACE:
        ClickControl(Key_MessageGoTo);
        break;
    case VK_DELETE:
        ClickControl(Key_MessageDelete);
        break;
    case 'B':
        // Beacon mode and the direction selector both take over the cursor, so one cannot start
        // during the other. Once armed, the beacon is placed by a left release on the map, and the
        // minimap is set to accept one click.
        if (!SelectingDirection) {
            PlacingBeacon = true;
            MinimapView->ClickableOnce = true;
            SetMapCursor(kc_Beacon);
        }
        break;
    case 'H':
        if (armyKeys) ClickControl(Key_ArmyHalt);
        break;
    case 'L':
        if (armyKeys) ClickControl(Key_ArmyLink);
        break;
    case 'S':
        if (armyKeys) ClickControl(Key_ArmySplit);
        break;
    case 'P':
        if (!MultiplayerGame && OnSetPause) OnSetPause(true);
        break;
    case VK_F1:
    case VK_F1 + 1:
    case VK_F1 + 2:
    case VK_F1 + 3:
        // The key offset is the tab index: F1 gives 0 and F4 gives 3, so the case labels and the
        // button array must stay in step.
        ClickControl(Button_Tabs[size_t(Key - VK_F1)]);
        break;
    default:
        if (Key >= '0' && Key <= '9') {
            if (Shift.Contains(ssCtrl))
                StoreSelectionGroup(Key, gPlayers ? gPlayers->Selected() : nullptr);
            else
                SelectGroup(Key);
        }
        break;
    }

    // Cheats. Winning or losing by key is for single player only: in multiplayer it would end
    // the game for this peer alone.
    if (!SW_DEBUG_CHEATS || !gGame) return;
    // C and M go through the command queue, so a multiplayer game may use them when its own cheat
    // switch is on. D and V call the game directly and stay barred there.
    const bool multi = gGame->IsMultiplayer();
    if (multi && !SW_MULTIPLAYER_CHEATS) return;
    switch (Key) {
    case 'C':
        if (Queue()) Queue()->IssueDebugUnit(pc_DebugAddUnit, CursorState.Cell);
        break;
    case 'D':
        if (!multi && gLocalPlayer) gGame->PlayerLost(LocalIndex());
        break;
    case 'M':
        if (Queue()) Queue()->IssueDebugCommand(pc_DebugRevealMap);
        break;
    case 'V':
        if (!multi && gLocalPlayer) gGame->PlayerWon(LocalIndex());
        break;
    default:
        break;
    }
}

// --- Mouse ---

void TVynInterfaceGamePlay::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    View.SetPointer(X, Y);
    TVynUserInterface::MouseDown(Button, Shift, X, Y);
    if (gGame && gGame->IsPaused && !ReplayGame) return;
    const TVynControl* hit = MasterControl->HitControl(X, Y);
    // The direction picture is drawn under the pointer while aiming, so a hit on it counts as the
    // map. Other controls keep the press for themselves.
    if (hit && hit != Image_DirectionCursor) return;
    // A new press while a selector is still open closes it without moving the pointer back, unlike
    // ReleaseDirectionSelector.
    if (SelectingDirection) {
        MainHost().ApplyCursorClip();
        SelectingDirection = false;
        HideDirectionPicture();
    }
    if (Button != mbRight || !MayOrder() || JoiningGroups || PlacingBeacon || !gTerrain || !gPlayers) return;
    TVynUnitWarrior* w = SelectedOwnWarrior();
    if (!w) return;
    // What the local player does not see is not there: the selector starts as over empty ground.
    const bool seen = CursorTileSeen(false);
    const TVynUnit* u = seen ? gTerrain->FindUnitAt(CursorState.Cell) : nullptr;
    // A press on a visible enemy is going to be an attack, which has no facing, so no selector
    // opens.
    if (u && !u->IsDeadOrDying() && IsEnemyOfLocal(u->Owner)) return;
    const TVynHouse* h = seen ? gPlayers->HousesHitTest(CursorState.Cell.X, CursorState.Cell.Y) : nullptr;
    if (h && IsEnemyOfLocal(h->Owner)) return;
    if (!w->CanWalkTo(CursorState.Cell, 0)) return;
    SelectingDirection = true;
    const TVynRect r = MainHost().GetPanelScreenRect();
    MainHost().ClipCursorTo(r);
    SelectionStart = {X, Y};
    // Until the pointer moves there is no facing, so a plain right click sends dir_NA with the
    // walk.
    SelectionDirection = dir_NA;
    ShowDirectionPicture(X, Y, dir_NA);
    SetMapCursor(kc_Invisible);
}

void TVynInterfaceGamePlay::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    View.SetPointer(X, Y);
    TVynUserInterface::MouseMove(Shift, X, Y);
    const TVynControl* hit = MasterControl->HitControl(X, Y);
    if (PlacingBeacon) {
        if (!hit && gGame) gGame->UpdateCursor(X, Y, Shift.Bits());
        SetMapCursor(kc_Beacon);
        return;
    }
    // The dragger that holds the press is checked too, because the pointer may leave it during the
    // drag. Its cursor and the map are then left untouched.
    if (dynamic_cast<const TVynDragger*>(hit) || dynamic_cast<const TVynDragger*>(MasterControl->CtrlDown))
        return;
    if (hit && hit != Image_DirectionCursor && !SelectingDirection) {
        const uint8_t c = MapCursor();
        if (!View.Viewport->Scrolling && c != kc_Edit && c != kc_Drag) SetMapCursor(kc_Default);
        return;
    }
    DisplayHint(nullptr);
    if (gGame && gGame->IsPaused && !ReplayGame) return;

    if (SelectingDirection) {
        TVynPointI d{SelectionStart.X - X, SelectionStart.Y - Y};
        // Keeps the pointer within 34 pixels of the start by pulling it back to 32. From a start
        // of (100, 100) with the pointer at (160, 180), d is (-60, -80) and its length 100; scaled
        // and rounded it becomes (-19, -26), and the pointer goes to (119, 126). The two pixels of
        // slack absorb the rounding, so the move caused by the warp does not trigger another.
        if (d.X * d.X + d.Y * d.Y > 1156) {
            const double len = std::sqrt(double(d.X) * d.X + double(d.Y) * d.Y);
            d = TVynPointI{Round(d.X / len * 32), Round(d.Y / len * 32)};
            WarpPointer({SelectionStart.X - d.X, SelectionStart.Y - d.Y});
        }
        SelectionDirection = CursorDirection(d.X, d.Y);
        ShowDirectionPicture(SelectionStart.X, SelectionStart.Y, SelectionDirection);
        SetMapCursor(kc_Invisible);
        // Leaving before UpdateCursor keeps CursorState on the tile that was pressed, so the walk
        // goes there however far the pointer was moved to choose the facing.
        return;
    }

    // Must come before painting and the cursor choice, as both read CursorState.
    if (gGame) gGame->UpdateCursor(X, Y, Shift.Bits());
    if (Shift.Contains(ssLeft) && CursorTileSeen(false)) DragPaint();
    ShowMapCursor();
}

// Sends at most one command for a tile while the pointer stays on it. Commands run later through
// the queue, so the lists may not show the change yet, and a second toggle on the same tile would
// undo the first. LastDragCell prevents that and also tells LeftRelease that the drag has done the
// work.
void TVynInterfaceGamePlay::DragPaint() {
    if (!gLocalPlayer || !Queue()) return;
    const TVynPoint cell = CursorState.Cell;
    if (CursorState.Mode == cm_Erase) {
        if (cell == LastDragCell) return;
        // Dragging removes plans only. Built houses are left to the single click in LeftRelease.
        if (gLocalPlayer->BuildList.HousePlanList.HasPlan(cell)) {
            Queue()->IssueRemoveAt(pc_RemoveHousePlan, cell);
            LastDragCell = cell;
        } else if (gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(cell) != 0) {
            Queue()->IssueRemoveAt(pc_RemoveFieldPlan, cell);
            LastDragCell = cell;
        }
        return;
    }
    const uint8_t kind = FieldKindOf(CursorState.Mode);
    if (kind == 0 || cell == LastDragCell || !gLocalPlayer->CanAddFakeFieldPlan(cell, kind)) return;
    Queue()->IssueFieldPlan(pc_ToggleFieldPlan, cell, kind);
    LastDragCell = cell;
}

void TVynInterfaceGamePlay::ShowMapCursor() {
    if (CursorState.Mode == cm_Select && gPlayers && gTerrain) {
        const TVynPoint cell = CursorState.Cell;
        TVynUnitWarrior* w = SelectedOwnWarrior();
        // Link mode answers before ordinary selection, otherwise every own warrior would show the
        // select cursor instead of whether it can be joined.
        if (JoiningGroups && w) {
            SetMapCursor(LinkableWarrior(w, gLocalPlayer->UnitsHitTest(cell.X, cell.Y)) ? kc_JoinYes
                                                                                        : kc_JoinNo);
            return;
        }
        if (gPlayers->HitTest(cell.X, cell.Y, !ReplayGame)) {
            SetMapCursor(kc_Select);
            return;
        }
        // Only seen tiles are examined, so the attack cursor does not give away an enemy hidden in
        // the fog.
        if (w && MayOrder() && CursorTileSeen(false)) {
            const TVynUnit* u = gTerrain->FindUnitAt(cell);
            const TVynHouse* h = gPlayers->HousesHitTest(cell.X, cell.Y);
            if ((u && !u->IsDeadOrDying() && IsEnemyOfLocal(u->Owner)) || (h && IsEnemyOfLocal(h->Owner))) {
                SetMapCursor(kc_Attack);
                return;
            }
        }
    }
    if (!View.Viewport->Scrolling) SetMapCursor(kc_Default);
}

void TVynInterfaceGamePlay::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    View.SetPointer(X, Y);
    TVynUserInterface::MouseUp(Button, Shift, X, Y);
    const TVynControl* hit = MasterControl->HitControl(X, Y);
    // The right button gives up the beacon. Over the map the release ends here, so it does not
    // also become an army order; over a control it still reaches that control.
    if (Button == mbRight && PlacingBeacon) {
        CancelBeacon();
        if (!hit) {
            LastDragCell = {0, 0};
            return;
        }
    }
    if (hit && hit != Image_DirectionCursor && !SelectingDirection) {
        MasterControl->MouseUp(X, Y, Shift, Button);
        LastDragCell = {0, 0};
        return;
    }
    // A press on a control released over the map: the control lets go without a click.
    if (MasterControl->CtrlDown) MasterControl->MouseUp(X, Y, Shift, Button);
    // While paused the map ignores the release, but the drag marker below is still reset.
    if (!(gGame && gGame->IsPaused && !ReplayGame)) {
        if (Button == mbLeft)
            LeftRelease();
        else if (Button == mbRight)
            RightRelease();
        else if (Button == mbMiddle && SW_DEBUG_CHEATS && Queue())
            Queue()->IssueDebugUnit(pc_DebugAddUnit, CursorState.Cell);
    }
    // Cell (0, 0) stands for nothing painted. It is reset only after LeftRelease has read it.
    LastDragCell = {0, 0};
}

void TVynInterfaceGamePlay::LeftRelease() {
    if (!gPlayers) return;
    const TVynPoint cell = CursorState.Cell;
    TVynUnitWarrior* w = SelectedOwnWarrior();
    // A click on something that cannot be joined does nothing and keeps link mode on, so the
    // player can try again.
    if (JoiningGroups && w) {
        TVynUnit* other = gLocalPlayer ? gLocalPlayer->UnitsHitTest(cell.X, cell.Y) : nullptr;
        if (LinkableWarrior(w, other)) {
            if (Queue()) Queue()->IssueGroupOnUnit(pc_ArmyLink, w, other);
            if (gSoundLib) gSoundLib->PlayWarriorSpeechAt(w->UnitType, sp_Join, {0, 0});
            CancelJoinMode();
        }
        return;
    }
    if (PlacingBeacon) {
        if (Queue()) Queue()->IssueBeacon(pc_MapBeacon, CursorState.Float);
        CancelBeacon();
        return;
    }
    const TCursorMode mode = CursorState.Mode;
    if (!CursorTileSeen(true)) {
        // The range test depends on the order of the cursor modes in their enum: those from
        // cm_Erase to cm_Houses give the refusal sound on an unseen tile, and the rest stay
        // silent.
        if (mode >= cm_Erase && mode <= cm_Houses) CantPlace();
        return;
    }
    // True when this press already sent a command from DragPaint. Repeating it on release would
    // toggle the last road or field tile back.
    const bool painted = !(LastDragCell == TVynPoint{0, 0});
    switch (mode) {
    case cm_Select: {
        const void* old = gPlayers->Selected();
        const void* hit = gPlayers->SelectHitTest(cell.X, cell.Y, !ReplayGame);
        // A click on empty ground keeps the current selection.
        if (!hit) break;
        TVynHouse* h = SelectedHouseOf(hit);
        TVynUnit* u = h ? nullptr : SelectedUnitOf(hit);
        // A replay viewer follows the player whose object was picked.
        if (ReplayGame && hit != old) {
            const int32_t owner = h ? h->Owner : u ? u->Owner : -1;
            // Owners that are not a player index leave the followed player unchanged.
            if (owner >= 0 && owner < gPlayers->Count()) gPlayers->SetLocalPlayer(owner);
        }
        if (h) {
            ShowHouseView(h, false);
        } else if (u) {
            ShowUnitView(u, false);
            if (hit != old && MayOrder()) PlaySelectSpeech(u);
        }
        break;
    }
    case cm_Erase:
        if (painted || !gLocalPlayer || !Queue()) break;
        // A house on the tile comes before plans. It is not removed here: it is selected and its
        // view opened with the flag set, whereas plans are removed by command straight away.
        if (TVynHouse* h = gLocalPlayer->HousesHitTest(cell.X, cell.Y)) {
            gPlayers->SelectedObj = h;
            ShowHouseView(h, true);
            if (gSoundLib) gSoundLib->PlayEffect(sfx_Click, 1.0f);
        } else if (gLocalPlayer->BuildList.HousePlanList.HasPlan(cell))
            Queue()->IssueRemoveAt(pc_RemoveHousePlan, cell);
        else if (gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(cell) != 0)
            Queue()->IssueRemoveAt(pc_RemoveFieldPlan, cell);
        else
            CantPlace();
        break;
    case cm_Road:
    case cm_Field:
    case cm_Wine:
        if (!painted && Queue()) Queue()->IssueFieldPlan(pc_ToggleFieldPlan, cell, FieldKindOf(mode));
        break;
    case cm_Wall:
        // No painted check is needed, as DragPaint never handles walls.
        if (Queue()) Queue()->IssueFieldPlan(pc_ToggleFieldPlan, cell, 5);
        break;
    case cm_Houses: {
        const THouseKind kind = THouseKind(CursorState.Tag1);
        if (gLocalPlayer && Queue() && gLocalPlayer->CanAddHousePlan(cell, kind)) {
            Queue()->IssueHousePlan(pc_AddHousePlan, kind, cell);
            // The road tool comes next, pressed on the page, so the following clicks lay the
            // house's road.
            BuildButtonClick(Button_BuildRoad);
        } else
            CantPlace();
        break;
    }
    default:
        break;
    }
}

void TVynInterfaceGamePlay::RightRelease() {
    // Comes first so that the clip and cursor are restored on every path below, including those
    // that give no order.
    ReleaseDirectionSelector();
    if (Panel_Build->IsVisible()) ShowPage(Button_Return);
    if (JoiningGroups) {
        CancelJoinMode();
        return;
    }
    TVynUnitWarrior* w = SelectedOwnWarrior();
    if (!w || !MayOrder() || PlacingBeacon || !gTerrain || !gPlayers || !Queue()) return;
    TVynUnitWarrior* commander = w->GetCommander();
    if (!commander->CanTakeOrders()) return;
    const TVynPoint cell = CursorState.Cell;
    // Hidden units and houses are not there for orders: a click on one is a walk.
    const bool seen = CursorTileSeen(false);
    // The order of the checks sets the priority: an enemy unit, then an enemy house, then a walk.
    // An enemy standing on the tile is attacked even if a house is there too.
    const TVynUnit* u = seen ? gTerrain->FindUnitAt(cell) : nullptr;
    if (u && !u->IsDeadOrDying() && IsEnemyOfLocal(u->Owner)) {
        Queue()->IssueGroupOnUnit(pc_ArmyAttackUnit, commander, u);
        if (gSoundLib) gSoundLib->PlayWarriorSpeechAt(w->UnitType, sp_Attack, {0, 0});
        return;
    }
    const TVynHouse* h = seen ? gPlayers->HousesHitTest(cell.X, cell.Y) : nullptr;
    if (h && !h->IsDestroyed && IsEnemyOfLocal(h->Owner)) {
        Queue()->IssueGroupOnHouse(pc_ArmyAttackHouse, commander, h);
        if (gSoundLib) gSoundLib->PlayWarriorSpeechAt(w->UnitType, sp_Attack, {0, 0});
        return;
    }
    // Own and allied objects fall through to here, so clicking them is a walk if the tile can be
    // reached. The order carries the facing chosen with the selector, or dir_NA if none was
    // chosen.
    if (w->CanWalkTo(cell, 0)) {
        Queue()->IssueGroupWalk(pc_ArmyWalk, w, cell, SelectionDirection);
        if (gSoundLib) gSoundLib->PlayWarriorSpeechAt(w->UnitType, sp_Send, {0, 0});
    }
    // The facing belongs to this order only; a later click without a selector keeps the facing.
    SelectionDirection = dir_NA;
}
