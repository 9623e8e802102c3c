/*
 * Runs the map editor's screen: a side panel of tabbed pages over a scrolling map view.
 * ShowEditorPage decides which page is open and resets the tool, and the page handlers then set
 * the mode in the shared CursorState. Mouse events go to the controls first; over the map,
 * UpdateCursor runs and the tool is applied to CursorState.Cell. ApplyTool changes terrain, houses
 * and units through gTerrain, gPlayers and gLocalPlayer, which may be missing and are tested
 * before use. Painting puts deposit and defence labels over the map before the controls are drawn.
 */
#include "Vyn_InterfaceMapEditor.h"

#include <algorithm>
#include <cstdio>

#include "Vyn_CursorState.h"
#include "Vyn_MapEdCommon.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_MapEditor.h"
#include "Vyn_Maps.h"
#include "Vyn_RenderPool.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_Terrain.h"
#include "Vyn_TextLibrary.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"
#include "units/Vyn_Units_Warrior.h"

using mapedit::Contains;
using mapedit::Txt;

// --- Creation ---

TVynMapEdInterface::TVynMapEdInterface(uint16_t ScreenX, uint16_t ScreenY, TRenderGL* Renderer)
    : TVynUserInterface(ScreenX, ScreenY), MapsSP(std::make_unique<TVynMapsCollection>(false, smByTitleAsc)),
      MapsMP(std::make_unique<TVynMapsCollection>(true, smByTitleAsc)), View(ScreenX, ScreenY, Renderer) {
    Panel_Main = new TVynPanel(MasterControl, 0, 0, ScreenX, ScreenY);

    // The labels and frames the paint step places over deposits and defence positions.
    Label_Deposit = new TVynLabel(Panel_Main, 0, 0, "", fnt_Metal, ta_Center);
    // One hidden set of controls serves all the deposits, and another all the defence positions:
    // painting moves it, draws it and hides it again.
    Label_Deposit->Hide();
    Shape_Deposit = new TVynShape(Panel_Main, 0, 0, 80, 20);
    Shape_Deposit->LineWidth = 2;
    Shape_Deposit->LineColor = 0xF000FF00;
    Shape_Deposit->FillColor = 0x80000000;
    Shape_Deposit->Hide();
    Label_DefenceNumber = new TVynLabel(Panel_Main, 0, 0, "", fnt_Metal, ta_Center);
    Label_DefenceNumber->Hide();
    Label_DefenceName = new TVynLabel(Panel_Main, 0, 0, "", fnt_Metal, ta_Center);
    Label_DefenceName->Hide();
    Shape_Defence = new TVynShape(Panel_Main, 0, 0, 80, 20);
    Shape_Defence->LineWidth = 2;
    Shape_Defence->LineColor = 0xF0FF8000;
    Shape_Defence->FillColor = 0x80000000;
    Shape_Defence->Hide();

    (new TVynImage(Panel_Main, 0, 0, 224, 200, 407))->ImageStretch();
    // Three strips of 400 continue the 200 high top image, so the background reaches down to 1400.
    for (int32_t y : {200, 600, 1000}) (new TVynImage(Panel_Main, 0, y, 224, 400, 404))->ImageStretch();

    MinimapView = new TVynMinimapView(Panel_Main, 10, 10, 176, 176);
    MinimapView->OnChange = [this](TVynControl*, int32_t X, int32_t Y) { MinimapClick(X, Y); };

    Label_Position = new TVynLabel(Panel_Main, 8, 192, 184, 20, "X: Y:", fnt_Outline, ta_Left);
    TrackBar_Passability = new TVynTrackBar(Panel_Main, 8, 210, 184, 0, 14);
    TrackBar_Passability->SetCaption("View passability");
    TrackBar_Passability->Position = 0;
    TrackBar_Passability->OnChange = [this](TVynControl*) { PassabilityChange(); };
    Label_Passability = new TVynLabel(Panel_Main, 8, 252, "Off", fnt_Metal, ta_Left);

    new TVynLabel(Panel_Main, 8, 270, "Player", fnt_Metal, ta_Left);
    for (int32_t i = 0; i < 8; i++) {
        auto* b = new TVynFlatButtonShape(Panel_Main, 8 + 23 * i, 290, 21, 32, std::to_string(i + 1),
                                          fnt_Grey, 0xFF0000FF);
        b->CapOffsetY = 3; // the number clear of the colour square
        // The tag is the player's index from 0, while the caption counts from 1; PlayerButtonClick
        // reads the tag.
        b->Tag = i;
        b->OnClick = [this](TVynControl* Sender) { PlayerButtonClick(Sender); };
        Button_Player[size_t(i)] = b;
    }

    Label_MapName = new TVynLabel(Panel_Main, 8, 340, 184, 10, "<<<LEER>>>", fnt_Metal, ta_Left);

    Label_Hint = new TVynLabel(Panel_Main, 232, ScreenY - 16, "", fnt_Outline, ta_Left);
    // Anchored to the bottom so that the hint keeps its distance from the lower edge when the
    // panel is resized.
    Label_Hint->Anchors = {akLeft, akBottom};

    Panel_Common = new TVynPanel(Panel_Main, 0, 300, 224, 768);
    static const std::array<uint16_t, 5> tabIcons{381, 368, 41, 441, 389};
    for (int32_t i = 0; i < 5; i++) {
        auto* b = new TVynButton(Panel_Common, 8 + 38 * i, 72, 36, 36, tabIcons[size_t(i)], rx_GUI, bb_Game);
        b->Hint = Txt(1761 + i);
        b->OnClick = [this](TVynControl* Sender) { ShowEditorPage(Sender); };
        Button_Tabs[size_t(i)] = b;
    }
    Label_PageCaption = new TVynLabel(Panel_Common, 8, 112, 208, 10, "", fnt_Game, ta_Left);

    CreateTerrainTab();
    CreateVillageTab();
    CreatePlayerTab();
    CreateMissionTab();
    CreateMenuPages();
    CreateUnitPanel();
    CreateHousePanel();
    CreateStorePanel();
    CreateBarracksPanel();

    MasterControl->OnHint = [this](TVynControl* Sender) { DisplayHint(Sender); };
    // Must follow the creation of the pages: the call walks their panels, and a null sender may
    // match no button if everything is to start closed.
    ShowEditorPage(nullptr);
    Resize(ScreenX, ScreenY);
}

TVynMapEdInterface::~TVynMapEdInterface() {
    // The scans post into the lists; they stop before the lists and this screen go.
    MapsSP->TerminateScan();
    MapsMP->TerminateScan();
    // These switches are globals and would outlast the screen, leaving the terrain overlays on
    // after the editor has closed.
    SW_SHOW_TERRAIN_WIRES = false;
    SW_SHOW_PASSABILITY = 0;
    // Done here in the destructor's body, while both the view and the minimap control still exist.
    View.DetachMinimap(*MinimapView);
}

// --- Pages ---

TMapEdShownPage TVynMapEdInterface::GetShownPage() const {
    // Terrain is tested by its tab panel, so its four pages count alike, while the village pages
    // are told apart. Pages not tested here give espNone, for which the eraser does nothing.
    if (Panel_Units->IsVisible()) return espUnits;
    if (Panel_Build->IsVisible()) return espBuildings;
    if (Panel_Terrain->IsVisible()) return espTerrain;
    return espNone;
}

void TVynMapEdInterface::ShowEditorPage(TVynControl* Sender) {
    // The tool is dropped before a page opens; handlers called further down, such as
    // HeightsChange, can then choose the page's own.
    CursorState.Mode = cm_Select;
    CursorState.Tag1 = 0;

    static_assert(std::tuple_size_v<decltype(Button_Tabs)> == 5);
    const std::array<TVynPanel*, 5> tabPanels{Panel_Terrain, Panel_Village, Panel_Player, Panel_Mission,
                                              Panel_Menu};
    // A second click on an open tab closes it: the sender becomes null, matches nothing below, and
    // the hiding loop leaves no page open.
    for (size_t i = 0; i < Button_Tabs.size(); i++)
        if (Sender == Button_Tabs[i] && tabPanels[i]->Visible) Sender = nullptr;
    // Changing the main tab or asking to quit drops the selection. Moving between the pages of one
    // tab keeps it, and so does closing a tab, since its sender is null by now.
    if (Contains(Button_Tabs, Sender) || Sender == Button_Menu_Quit) {
        if (gPlayers) gPlayers->ClearSelected();
    }

    Label_PageCaption->SetCaption("");
    // Two levels are hidden, the tab panels and the pages inside them; otherwise showing a tab
    // again would also bring back the page last open in it.
    for (TVynControl* c : Panel_Common->Childs)
        if (auto* p = dynamic_cast<TVynPanel*>(c)) {
            p->Hide();
            for (TVynControl* cc : p->Childs)
                if (dynamic_cast<TVynPanel*>(cc)) cc->Hide();
        }

    auto show = [this](TVynPanel* Tab, TVynPanel* Page, const std::string& Caption) {
        Tab->Show();
        if (Page) Page->Show();
        Label_PageCaption->SetCaption(Caption);
    };

    // A main tab shares its branch with the first of its pages, so opening the tab lands there.
    if (Sender == Button_Tabs[0] || Sender == Button_Terrain[0]) {
        show(Panel_Terrain, Panel_Brushes, "Terrain - Brushes");
    } else if (Sender == Button_Terrain[1]) {
        show(Panel_Terrain, Panel_Heights, "Terrain - Heights");
        HeightsChange(Button_HeightCircle);
    } else if (Sender == Button_Terrain[2]) {
        show(Panel_Terrain, Panel_Tiles, "Terrain - Tiles");
        SetTileRotation(TileRotation);
        TilesChange(GetSelectedTileButton());
    } else if (Sender == Button_Terrain[3]) {
        show(Panel_Terrain, Panel_Objects, "Terrain - Objects");
        ObjectsChange(GetSelectedObjectButton());
    } else if (Sender == Button_Tabs[1] || Sender == Button_Village[0]) {
        show(Panel_Village, Panel_Build, "Village - Buildings");
        BuildingsChange(Button_BuildRoad);
    } else if (Sender == Button_Village[1]) {
        show(Panel_Village, Panel_Units, "Village - Units");
        UnitsChange(GetSelectedUnitButton());
    } else if (Sender == Button_Village[2]) {
        show(Panel_Village, Panel_Script, "Village - Script");
    } else if (Sender == Button_Village[3]) {
        // The list is rebuilt before the page appears, so it reflects changes made while the page
        // was closed.
        RefreshDefencesList();
        show(Panel_Village, Panel_Defence, "Village - Defences");
    } else if (Sender == Button_Tabs[2] || Sender == Button_Player_Tabs[0]) {
        show(Panel_Player, Panel_Goals, "Player - Goals");
    } else if (Sender == Button_Player_Tabs[1]) {
        show(Panel_Player, Panel_Color, "Player - Color");
    } else if (Sender == Button_Player_Tabs[2]) {
        RefreshBlockHouses();
        show(Panel_Player, Panel_BlockHouse, "Player - Block houses");
    } else if (Sender == Button_Tabs[3] || Sender == Button_Mission_Tabs[0]) {
        show(Panel_Mission, Panel_Alliances, "Mission - Alliances");
        AlliancesChange(nullptr);
    } else if (Sender == Button_Mission_Tabs[1]) {
        show(Panel_Mission, Panel_PlayerTypes, "Mission - Player Types");
        PlayerTypesChange(nullptr);
    } else if (Sender == Button_Tabs[4] || Sender == Button_Quit_No || Sender == Button_LoadCancel ||
               Sender == Button_SaveCancel) {
        show(Panel_Menu, nullptr, Txt(155));
    } else if (Sender == Button_Menu_Quit) {
        Panel_Quit->Show();
    }

    // A separate chain for senders that the first one does not know: the save and load buttons,
    // and panels passed as their own sender to be opened.
    if (Sender == Button_Menu_Save) {
        Edit_SaveName->SetText(gGame ? gGame->GameName : std::string());
        // Called by hand so that the checks on the name also run for the text just filled in,
        // before the user types.
        SaveChange(Edit_SaveName);
        Panel_Save->Show();
    } else if (Sender == Button_Menu_Load) {
        RefreshMapsList();
        Panel_Load->Show();
    } else if (Sender == Panel_Unit || Sender == Panel_House) {
        Sender->Show();
    } else if (Sender == Panel_HouseStore || Sender == Panel_HouseBarracks) {
        // Store and barracks are shown together with the general house panel, which the loop above
        // may have hidden.
        Panel_House->Show();
        Sender->Show();
    }
}

void TVynMapEdInterface::DisplayHint(TVynControl* Sender) {
    // Repeated calls for one control cost nothing, but a hint changed while the pointer stays on
    // that control is not picked up until the source changes.
    if (Sender == HintSource) return;
    Label_Hint->SetCaption(Sender ? Sender->Hint : "");
    HintSource = Sender;
}

void TVynMapEdInterface::PassabilityChange() {
    // Position 0 turns the overlay off; another position is used directly as the passability
    // value, so 3 switches the wires on and shows passability 3.
    const uint16_t p = TrackBar_Passability->Position;
    SW_SHOW_TERRAIN_WIRES = p != 0;
    SW_SHOW_PASSABILITY = uint8_t(p);
    Label_Passability->SetCaption(p == 0 ? std::string("Off")
                                         : std::string(PassabilityName(TPassability(p))));
}

void TVynMapEdInterface::MinimapClick(int32_t X, int32_t Y) {
    View.Viewport->SetPosition({float(X), float(Y)});
}

// --- Players ---

void TVynMapEdInterface::SetActivePlayer(int32_t Index) {
    // 255 stands for no player and falls back to the first. Another index outside the list leaves
    // the local player as it was, though the buttons are still refreshed.
    if (Index == 255) Index = 0;
    if (gPlayers && Index >= 0 && Index < gPlayers->Count()) gPlayers->SetLocalPlayer(Index);
    UpdatePlayerColors();
}

void TVynMapEdInterface::PlayerButtonClick(TVynControl* Sender) {
    // These panels show details of the player being left, so they close before the switch.
    if (Panel_House->Visible || Panel_Unit->Visible || Panel_Defence->IsVisible()) ShowEditorPage(nullptr);
    if (gPlayers) gPlayers->ClearSelected();
    SetActivePlayer(Sender ? Sender->Tag : 255);
    RefreshBlockHouses();
}

void TVynMapEdInterface::UpdatePlayerColors() {
    if (!gPlayers) return;
    // Bounded by both the eight buttons and the players present, so with three players the other
    // five buttons keep their colour.
    for (int32_t i = 0; i < 8 && i < gPlayers->Count(); i++)
        Button_Player[size_t(i)]->ShapeColor = gPlayers->GetPlayer(i).FlagColor;
    // The active player's button is shown pressed from the start, not only after a click.
    for (int32_t i = 0; i < 8; i++)
        Button_Player[size_t(i)]->Down = gLocalPlayer && gLocalPlayer->PlayerIndex == i;
    // The unit buttons wear the local player's flag colour, with a fixed colour when there is no
    // such player.
    const uint32_t c = gLocalPlayer ? gLocalPlayer->FlagColor : 0xFFFF00FF;
    Button_Village[1]->FlagColor = c;
    for (TVynButtonFlat* b : Button_Citizen) b->FlagColor = c;
    for (TVynButtonFlat* b : Button_Warriors) b->FlagColor = c;
}

void TVynMapEdInterface::SetMapName(const std::string& Name) {
    Label_MapName->SetCaption(Name);
}

// --- The camera ---

void TVynMapEdInterface::SyncMinimap() {
    View.SyncMinimap(*MinimapView);
}

void TVynMapEdInterface::SetViewPosition(TVynPointF P) {
    View.Viewport->SetPosition(P);
}

TVynPointF TVynMapEdInterface::ViewPosition() const {
    return View.Viewport->Position;
}

float TVynMapEdInterface::ViewZoom() const {
    return View.Viewport->Zoom;
}

void TVynMapEdInterface::SetViewZoom(float Zoom) {
    View.Viewport->SetZoom(Zoom);
}

void TVynMapEdInterface::ClearScrollKeys() {
    View.Viewport->ClearScrollKeys();
}

TVynPointI TVynMapEdInterface::ViewScreenSize() const {
    return {View.Viewport->ScreenWidth, View.Viewport->ScreenHeight};
}

void TVynMapEdInterface::SetViewMapSize(int32_t X, int32_t Y) {
    View.Viewport->SetMapSize(X, Y);
}

void TVynMapEdInterface::ScrollByEdgeAndKeys(uint32_t FrameTimeMs) {
    View.Viewport->ScrollByEdgeAndKeys(FrameTimeMs);
}

void TVynMapEdInterface::SaveViewport(TVynMemoryStream& S) const {
    View.Viewport->Save(S);
}

void TVynMapEdInterface::LoadViewport(TVynMemoryStream& S) {
    View.Viewport->Load(S);
}

bool TVynMapEdInterface::ControlUnderCursor(int32_t X, int32_t Y) const {
    // Null from HitControl means that the point lies on the open map; the mouse handlers make the
    // same test.
    return MasterControl->HitControl(X, Y) != nullptr;
}

void TVynMapEdInterface::DrawWorld() {
    // Handed over before each world draw, because the page can change between frames. Without a
    // render pool only this step is skipped.
    if (TRenderPoolGL* pool = View.RenderPool()) pool->MapEdShownPage = uint8_t(GetShownPage());
    View.DrawWorld();
}

// --- Size and painting ---

void TVynMapEdInterface::Resize(uint16_t X, uint16_t Y) {
    // The panel covers the whole screen and the view gets the same size, so the map runs on
    // beneath the side panel.
    Panel_Main->SetWidth(X);
    Panel_Main->SetHeight(Y);
    View.Resize(X, Y);
}

void TVynMapEdInterface::Resize(int32_t Width, int32_t Height) {
    // Limited to 1 to 65535 before narrowing: 0 becomes 1, and 70000 becomes 65535 instead of
    // wrapping to 4464.
    Resize(uint16_t(std::clamp(Width, 1, 65535)), uint16_t(std::clamp(Height, 1, 65535)));
}

namespace {

// The screen point of a map point lifted by the terrain's height; false when it falls outside
// the panel.
bool LabelPoint(const TViewport& V, const TVynPanel& P, TVynPointF Map, TVynPointI& S) {
    // Without a terrain there is no height to lift the point by, so the caller skips the label.
    if (!gTerrain) return false;
    S = V.MapPointToScreen(gTerrain->RaisePointByHeight(Map));
    // S is written even when the test fails. Both edges count as inside, so an X equal to the
    // panel's width still passes.
    return S.X >= 0 && S.Y >= 0 && S.X <= P.Width && S.Y <= P.Height;
}

void PlaceFrame(TVynShape& Shape, const std::string& Text, TVynPointI S) {
    // Ten pixels a character plus ten to spare: "250" gives a width of 40, and at X 100 the frame
    // starts at 80.
    Shape.SetWidth(10 * int32_t(Text.size()) + 10);
    Shape.SetLeft(S.X - Shape.Width / 2);
    Shape.SetTop(S.Y - 10);
    Shape.Show();
    // Painted at once, because the same shape is moved on to the next label before the screen's
    // normal painting begins.
    Shape.Paint();
}

void PlaceLabel(TVynLabel& Label, int32_t X, int32_t Y) {
    Label.SetLeft(X);
    Label.SetTop(Y);
    Label.Show();
    Label.Paint();
}

} // namespace

void TVynMapEdInterface::PaintDeposits() {
    if (!gGame || !gGame->MapEditor || !gGame->MapEditor->ShowDeposits || !gGame->MapEditor->Deposits) return;
    const TVynDeposits& d = *gGame->MapEditor->Deposits;
    for (uint8_t k = 0; k < RAW_DEPOSIT_COUNT; k++)
        for (int32_t a = 0; a < d.GetAreaCount(TRawDeposit(k)); a++) {
            // The caption is set first because PlaceFrame takes the frame's width from it.
            Label_Deposit->SetCaption(std::to_string(d.GetAreaAmount(TRawDeposit(k), a)));
            TVynPointI s;
            // Areas whose point falls off the panel are left out, and the loop goes on with the
            // next.
            if (!LabelPoint(*View.Viewport, *Panel_Main, d.GetAreaLocation(TRawDeposit(k), a), s)) continue;
            PlaceFrame(*Shape_Deposit, Label_Deposit->Caption, s);
            PlaceLabel(*Label_Deposit, s.X, s.Y - 7);
        }
    // Hidden again so that the normal pass over the controls does not draw the last label a second
    // time.
    Shape_Deposit->Hide();
    Label_Deposit->Hide();
}

void TVynMapEdInterface::PaintDefences() {
    if (!gGame || !gGame->MapEditor || !gGame->MapEditor->ShowDefencePositions || !gPlayers) return;
    for (int32_t p = 0; p < gPlayers->Count(); p++) {
        const TVynPlayer& pl = gPlayers->GetPlayer(p);
        // The defence positions belong to a player's AI object, so a player without one has
        // nothing to show.
        if (!pl.AI) continue;
        const TAIDefencePositions& list = pl.AI->DefencePositions;
        for (int32_t k = 0; k < list.Count(); k++) {
            const TAIDefencePosition& pos = list.GetPositionAt(k);
            // The number is the position's index in the list, counted from 0 for each player
            // separately.
            Label_DefenceNumber->SetCaption(std::to_string(k));
            Label_DefenceName->SetCaption(pos.GetGroupTypeName());
            TVynPointI s;
            const TVynPointF map{float(pos.Position.Loc.X), float(pos.Position.Loc.Y)};
            if (!LabelPoint(*View.Viewport, *Panel_Main, map, s)) continue;
            PlaceFrame(*Shape_Defence, Label_DefenceName->Caption, s);
            // The frame's top edge lies 10 above the point: the name at 7 above sits inside it,
            // the number at 22 above starts over it.
            PlaceLabel(*Label_DefenceNumber, s.X, s.Y - 22);
            PlaceLabel(*Label_DefenceName, s.X, s.Y - 7);
        }
    }
    Shape_Defence->Hide();
    Label_DefenceNumber->Hide();
    Label_DefenceName->Hide();
}

void TVynMapEdInterface::Paint() {
    // Both sets of labels come before the base painting, so that the side panel and other controls
    // end up on top of them.
    PaintDeposits();
    PaintDefences();
    TVynUserInterface::Paint();
}

// --- Keys ---

void TVynMapEdInterface::KeyDown(uint16_t Key, uint8_t Shift) {
    // The raw shift bits are decoded here and the typed overload does the work; the other raw
    // handlers are built alike.
    KeyDown(Key, TShiftState::FromBits(Shift));
    RunDeferredActions(this); // last: it may free this screen
}

void TVynMapEdInterface::KeyUp(uint16_t Key, uint8_t Shift) {
    KeyUp(Key, TShiftState::FromBits(Shift));
    RunDeferredActions(this); // last: it may free this screen
}

void TVynMapEdInterface::KeyPress(char Key) {
    TVynUserInterface::KeyPress(Key);
    RunDeferredActions(this);
}

void TVynMapEdInterface::KeyDown(uint16_t Key, TShiftState Shift) {
    // The controls have first call on a key. One that takes the press may take the release too,
    // which would leave a scroll flag set and the map moving, so the flags are cleared.
    if (MasterControl->KeyDown(Key, Shift)) {
        View.Viewport->ClearScrollKeys();
        return;
    }
    TViewport& v = *View.Viewport;
    // The arrows only set flags here; the movement itself belongs to ScrollByEdgeAndKeys, which is
    // given the frame time.
    switch (Key) {
    case VK_LEFT:
        v.ScrollKeyLeft = true;
        break;
    case VK_RIGHT:
        v.ScrollKeyRight = true;
        break;
    case VK_UP:
        v.ScrollKeyUp = true;
        break;
    case VK_DOWN:
        v.ScrollKeyDown = true;
        break;
    default:
        break;
    }
}

void TVynMapEdInterface::KeyUp(uint16_t Key, TShiftState Shift) {
    if (MasterControl->KeyUp(Key, Shift)) return;
    TViewport& v = *View.Viewport;
    // The digits act on release and go through Click, so they behave like the mouse: '3' presses
    // the tab at index 2, and pressing it again closes that page.
    if (Key >= '1' && Key <= '5') {
        Button_Tabs[size_t(Key - '1')]->Click();
        return;
    }
    switch (Key) {
    case VK_LEFT:
        v.ScrollKeyLeft = false;
        break;
    case VK_RIGHT:
        v.ScrollKeyRight = false;
        break;
    case VK_UP:
        v.ScrollKeyUp = false;
        break;
    case VK_DOWN:
        v.ScrollKeyDown = false;
        break;
    case VK_BACK:
        v.ResetZoom();
        break;
    default:
        break;
    }
}

// --- Mouse ---

void TVynMapEdInterface::MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {
    // A button number beyond the middle one is dropped before the cast, so the typed handler sees
    // only the buttons it knows.
    if (Button > mbMiddle) return;
    MouseDown(TMouseButton(Button), TShiftState::FromBits(Shift), X, Y);
    RunDeferredActions(this);
}

void TVynMapEdInterface::MouseMove(uint8_t Shift, int32_t X, int32_t Y) {
    MouseMove(TShiftState::FromBits(Shift), X, Y);
}

void TVynMapEdInterface::MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {
    if (Button > mbMiddle) return;
    MouseUp(TMouseButton(Button), TShiftState::FromBits(Shift), X, Y);
    RunDeferredActions(this); // last: it may free this screen
}

void TVynMapEdInterface::MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
    TVynUserInterface::MouseWheel(TShiftState::FromBits(Shift), WheelDelta, X, Y);
}

void TVynMapEdInterface::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    View.SetPointer(X, Y);
    TVynUserInterface::MouseDown(Button, Shift, X, Y);
    // A press on the map only refreshes the cursor state. The tool acts on release, or while
    // moving with the left button held.
    if (!MasterControl->HitControl(X, Y) && gGame) gGame->UpdateCursor(X, Y, Shift.Bits());
}

void TVynMapEdInterface::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    View.SetPointer(X, Y);
    TVynUserInterface::MouseMove(Shift, X, Y);
    if (MasterControl->HitControl(X, Y)) {
        // Cleared over a control so that no button or modifier state is left from an earlier move
        // across the map.
        CursorState.Shift = 0;
        return;
    }
    // Over the map no control gives a hint.
    DisplayHint(nullptr);
    if (!gGame) return;
    gGame->UpdateCursor(X, Y, Shift.Bits());
    // Read after UpdateCursor, so that the cell belongs to this event's position and not to the
    // one before.
    const TVynPoint cell = CursorState.Cell;
    if (CursorState.Mode == cm_Select) {
        // The select cursor marks something that can be hit. The default one waits until scrolling
        // ends, so it does not replace the cursor used for that.
        if (gPlayers && gPlayers->HitTest(cell.X, cell.Y, false))
            View.ViewportHost.SetCursor(kc_Select);
        else if (!View.Viewport->Scrolling)
            View.ViewportHost.SetCursor(kc_Default);
    }
    char pos[40];
    // The longest text, two values of -2147483648, takes 30 characters and the closing zero, so 40
    // is enough.
    std::snprintf(pos, sizeof pos, "X: %d, Y: %d", int(cell.X), int(cell.Y));
    Label_Position->SetCaption(pos);
    // From here on it is a drag, which applies tools along the way only while the left button is
    // held.
    if (!Shift.Contains(ssLeft)) return;
    switch (CursorState.Mode) {
    case cm_Erase:
    case cm_Road:
    case cm_Field:
    case cm_Wine:
        ApplyTool(cell, true);
        break;
    case cm_Objects:
        // 255 removes objects, so it may sweep across cells; placing an object takes a click for
        // each.
        if (CursorState.Tag1 == 255) ApplyTool(cell, true);
        break;
    default:
        break;
    }
}

void TVynMapEdInterface::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    View.SetPointer(X, Y);
    TVynUserInterface::MouseUp(Button, Shift, X, Y);
    // A release over a control ends here, so the tool never touches the map hidden beneath the
    // panel.
    if (MasterControl->HitControl(X, Y)) {
        MasterControl->MouseUp(X, Y, Shift, Button);
        return;
    }
    // A press on a control released over the map: the control lets go without a click.
    if (MasterControl->CtrlDown) MasterControl->MouseUp(X, Y, Shift, Button);
    if (!gGame) return;
    gGame->UpdateCursor(X, Y, Shift.Bits());
    const TVynPoint cell = CursorState.Cell;
    // The left release passes false for Dragging, which lets the tools that act once per click,
    // such as houses and units, do their work.
    if (Button == mbRight)
        RightRelease(cell);
    else if (Button == mbLeft)
        ApplyTool(cell, false);
}

void TVynMapEdInterface::CancelToolUnlessTerrain() {
    // The terrain pages give the right button a meaning of its own, so their tool must survive it;
    // elsewhere a right click returns to selecting.
    if (GetShownPage() == espTerrain) return;
    CursorState.Mode = cm_Select;
    CursorState.Tag1 = 0;
}

void TVynMapEdInterface::RightRelease(TVynPoint P) {
    CancelToolUnlessTerrain();
    if (CursorState.Mode == cm_Tiles) {
        // Steps through the four rotations and wraps, so 3 is followed by 0. The random option
        // goes off because the rotation is now chosen by hand.
        SetTileRotation(uint8_t((CursorState.Tag2 + 1) & 3));
        CheckBox_TileRandom->Checked = false;
    } else if (CursorState.Mode == cm_Objects && gTerrain) {
        // Through the terrain, so passability and walk areas follow the removed object.
        gTerrain->PlaceTree(P, 255);
    }
    if (TVynHouse* h = SelectedHouse()) {
        h->SetPosition(P);
    } else if (TVynUnit* u = SelectedUnit()) {
        // A selected unit moves only to a tile that suits its kind; otherwise it stays where it
        // is.
        if (gTerrain && gTerrain->UnitFitsOnTile(P, u->UnitType)) u->SetPosition(P);
    }
}

void TVynMapEdInterface::ApplyTool(TVynPoint P, bool Dragging) {
    // The cases below use both objects without testing them again; only the local player is
    // checked where it is needed.
    if (!gTerrain || !gPlayers) return;
    switch (CursorState.Mode) {
    case cm_Select: {
        if (Dragging) return;
        // This only sets the selection; the two lookups then find out whether it is a house or a
        // unit, and so which details to open.
        gPlayers->SelectHitTest(P.X, P.Y, false);
        if (TVynHouse* h = SelectedHouse())
            ShowHouseInfo(h);
        else if (TVynUnit* u = SelectedUnit())
            ShowUnitInfo(u);
        return;
    }
    case cm_Erase:
        // What the eraser removes depends on the open page, so clearing trees cannot take a house
        // or unit with it.
        switch (GetShownPage()) {
        case espTerrain:
            // Through the terrain, so passability and walk areas follow the removed object.
            gTerrain->PlaceTree(P, 255);
            break;
        case espBuildings:
            // The selection is dropped before the house goes, or it would still point at the
            // removed one. A house selected elsewhere stays selected.
            if (gPlayers->Selected() && gPlayers->Selected() == gPlayers->HousesHitTest(P.X, P.Y))
                gPlayers->ClearSelected();
            gPlayers->RemoveAnyHouse(P);
            // Each kind is tested first, so only what lies on the tile is removed; one pass can
            // clear a house and then the road or field at that cell.
            if (gTerrain->Land(P).TileOverlay == to_Road) gTerrain->RemoveRoad(P);
            if (gTerrain->IsCornFieldAt(P) || gTerrain->IsWineFieldAt(P)) gTerrain->RemoveField(P);
            break;
        case espUnits:
            // Has to come before the removal, while the unit can still be found at the cell.
            ReleaseUnitAt(P);
            gPlayers->RemoveAnyUnit(P);
            break;
        case espNone:
            break;
        }
        return;
    case cm_Road:
    case cm_Field:
    case cm_Wine: {
        const TFieldKind kind = CursorState.Mode == cm_Road    ? ft_Road
                                : CursorState.Mode == cm_Field ? ft_Corn
                                                               : ft_Wine;
        // A drag calls this again for every move, even within one cell, so the player is asked
        // first whether the plan can be added.
        if (gLocalPlayer && gLocalPlayer->CanAddFieldPlan(P, uint8_t(kind))) gLocalPlayer->AddField(P, kind);
        return;
    }
    case cm_Houses: {
        if (Dragging) return;
        const THouseKind kind = THouseKind(CursorState.Tag1);
        if (gLocalPlayer && gLocalPlayer->CanAddHousePlan(P, kind)) {
            gLocalPlayer->AddHouse(kind, P.X, P.Y, true);
            // Presses the road button as opening the page does, so the next click does not place
            // another house of this kind.
            BuildingsChange(Button_BuildRoad);
        }
        return;
    }
    case cm_Objects:
        gTerrain->PlaceTree(P, CursorState.Tag1);
        return;
    case cm_Units: {
        if (Dragging) return;
        const TUnitKind kind = TUnitKind(CursorState.Tag1);
        if (!gTerrain->UnitFitsOnTile(P, kind)) return;
        // Kinds from uk_Serf to uk_Vagabond join the local player, and nothing is added if there
        // is none. The rest go to the animals, which have no owner among the players.
        if (kind >= uk_Serf && kind <= uk_Vagabond) {
            if (gLocalPlayer) gLocalPlayer->AddUnit(kind, P, false, false);
        } else {
            gPlayers->PlayerAnimals().AddUnit(kind, P, false);
        }
        return;
    }
    default:
        return;
    }
}

void TVynMapEdInterface::ReleaseUnitAt(TVynPoint P) {
    // The serfs' and workers' rosters hold their units counted; a unit still held may not go.
    for (int32_t i = 0; i < gPlayers->Count(); i++) {
        TVynPlayer& pl = gPlayers->GetPlayer(i);
        TVynUnit* u = pl.Units.HitTest(P.X, P.Y);
        if (!u) continue;
        if (gPlayers->Selected() == u) gPlayers->ClearSelected();
        // Counts down because removing an entry can shift those after it; counting up could then
        // skip the next one. The workers are treated the same way.
        for (int32_t k = pl.Deliveries.Serfs.Count - 1; k >= 0; k--)
            if (pl.Deliveries.Serfs[k] == u) pl.Deliveries.RemSerf(k);
        for (int32_t k = pl.BuildList.Workers.Count - 1; k >= 0; k--)
            if (pl.BuildList.Workers[k] == u) pl.BuildList.RemWorker(k);
    }
    // For an animal only the selection is let go; the serf and worker rosters belong to the
    // players handled above.
    if (TVynUnit* a = gPlayers->PlayerAnimals().Units.HitTest(P.X, P.Y); a && gPlayers->Selected() == a)
        gPlayers->ClearSelected();
}

// --- Selection ---

TVynHouse* TVynMapEdInterface::SelectedHouse() {
    // The selection is used only as an address to compare with the houses in the lists. A unit, or
    // something no longer listed, therefore gives null without being read.
    const void* sel = gPlayers ? gPlayers->Selected() : nullptr;
    if (!sel) return nullptr;
    for (int32_t p = 0; p < gPlayers->Count(); p++) {
        const TVynHousesCollection& houses = gPlayers->GetPlayer(p).Houses;
        for (int32_t i = 0; i < houses.Count(); i++)
            if (houses.GetHouse(i) == sel) return houses.GetHouse(i);
    }
    return nullptr;
}

TVynUnit* TVynMapEdInterface::SelectedUnit() {
    const void* sel = gPlayers ? gPlayers->Selected() : nullptr;
    if (!sel) return nullptr;
    for (int32_t p = 0; p < gPlayers->Count(); p++) {
        const TVynUnitsCollection& units = gPlayers->GetPlayer(p).Units;
        for (int32_t i = 0; i < units.Count(); i++)
            if (units.GetUnit(i) == sel) return units.GetUnit(i);
    }
    // The animals are kept apart from the numbered players, so a selected animal is found only by
    // this second search.
    const TVynUnitsCollection& animals = gPlayers->PlayerAnimals().Units;
    for (int32_t i = 0; i < animals.Count(); i++)
        if (animals.GetUnit(i) == sel) return animals.GetUnit(i);
    return nullptr;
}
