/*
 * Builds the control tree of the game screen and keeps it in step with the running game. Page
 * buttons lead to ShowPage, which closes the open page and shows the next one or the four tabs. On
 * each tick UpdateState looks up the selected object, opens or closes the unit and house panels,
 * and gathers the units whose names Paint then draws under the controls. Camera calls pass to the
 * viewport inside View, and orders from the minimap go into the game's command queue. Key and
 * button events are converted, handled, and followed last by the deferred actions, which may free
 * the screen.
 */
#include "Vyn_InterfaceGamePlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vyn_AI.h"
#include "Vyn_ArmyEvaluation.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_CursorState.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GameInputMulti.h"
#include "Vyn_GameMinimapLive.h"
#include "Vyn_GL.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_Log.h"
#include "Vyn_MainHost.h"
#include "Vyn_MessageList.h"
#include "Vyn_MinimapSources.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderPool.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_Saves.h"
#include "Vyn_Settings.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_TextLibrary.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

using namespace playscreen;

namespace {

TVynPlayersCollection* Players() {
    return gPlayers;
}

} // namespace

// --- Creation ---

TVynInterfaceGamePlay::TVynInterfaceGamePlay(uint16_t ScreenX, uint16_t ScreenY, bool Multiplayer, bool Replay,
                                             TRenderGL* Renderer)
    : TVynUserInterface(ScreenX, ScreenY), MultiplayerGame(Multiplayer), ReplayGame(Replay),
      View(ScreenX, ScreenY, Renderer) {

    Panel_Main = new TVynPanel(MasterControl, 0, 0, ScreenX, ScreenY);
    Label_TeamName = new TVynLabel(Panel_Main, 0, 0, "", fnt_Grey, ta_Center);
    Image_ColumnTop = new TVynImage(Panel_Main, 0, 0, 224, 200, 407);
    Image_ColumnMiddle = new TVynImage(Panel_Main, 0, 200, 224, 168, 554);
    // The column's pictures fill their places whatever size a data pack gives them.
    Image_ColumnTop->ImageStretch();
    Image_ColumnMiddle->ImageStretch();
    MinimapView = new TVynMinimapView(Panel_Main, 10, 10, 176, 176);
    // The minimap reports map tiles, not pixels. OnChange moves the camera, a right click sends
    // the selected warrior's group, and a click matters only while a beacon is being placed.
    MinimapView->OnChange = [this](TVynControl*, int32_t X, int32_t Y) { Minimap_Update(X, Y); };
    MinimapView->OnClickRight = [this](TVynControl*, int32_t X, int32_t Y) { Minimap_RightClick(X, Y); };
    MinimapView->OnMinimapClick = [this](TVynControl*, int32_t X, int32_t Y) { Minimap_Click(X, Y); };

    Image_Clock = new TVynImage(Panel_Main, 232, 8, 67, 65, 556);
    // The clock's three controls stay hidden until ShowClock is called with a speed other than 1.
    Image_Clock->Hide();
    Label_Clock = new TVynLabel(Panel_Main, 265, 80, "mm:ss", fnt_Outline, ta_Center);
    Label_Clock->Hide();
    Label_ClockSpeed = new TVynLabel(Panel_Main, 265, 48, "x1", fnt_Metal, ta_Center);
    Label_ClockSpeed->Hide();
    Image_DirectionCursor = new TVynImage(Panel_Main, 0, 0, 35, 36, 519);
    Image_DirectionCursor->Hide();
    const int32_t debugTops[5] = {16, 80, 110, 140, 140};
    for (size_t i = 0; i < Label_Debug.size(); i++) {
        Label_Debug[i] = new TVynLabel(Panel_Main, 304, debugTops[i], "", fnt_Outline, ta_Left);
        Label_Debug[i]->Hide();
    }
    Label_Evaluation = new TVynLabel(Panel_Main, ScreenX - 150, 20, "", fnt_Outline, ta_Left);
    Label_Evaluation->Anchors = {akRight, akTop};
    Label_Evaluation->Hide();

    CreateColumn();
    CreateScreenPanels();
    CreateMenuPages();
    CreateOverlays();
    CreateMessagesChatAllies();
    // The map keys that click the panels.
    EscapeTargets = {Button_JoinCancel, Button_MessageClose, Image_ChatClose, Image_AlliesClose};
    // These copy pointers, so they must follow the Create calls above. The header starts the
    // buttons as null, and a copy taken before they are built would stay null.
    Key_ArmyPanel = Panel_Army;
    Key_ArmyHalt = Button_ArmyHalt;
    Key_ArmyLink = Button_ArmyLink;
    Key_ArmySplit = Button_ArmySplit;
    Key_MessageGoTo = Button_MessageGoTo;
    Key_MessageDelete = Button_MessageDelete;
    OnOpenChat = [this] { OpenChat(); };
    OnSetPause = [this](bool On) { SetPause(On); };

    Label_Hint = new TVynLabel(Panel_Main, 256, ScreenY - 16, "", fnt_Outline, ta_Left);
    Label_Hint->Anchors = {akLeft, akBottom};

    // ShowPage can reach SavesList when a save or load page is visible, so both lists are made
    // before the first call to it below.
    MessageList = std::make_unique<TVynMessageList>();
    SavesList = std::make_unique<TVynSavesCollection>(ssByFileNameAsc);
    MasterControl->OnHint = [this](TVynControl* Sender) { DisplayHint(Sender); };

    if (SW_SHOW_SCREEN_FRAMES) {
        // The 16:9 and 4:3 design areas, for laying out the screen.
        const struct {
            // The first frame is 1024 by 576, centred in a height of 768: (768 - 576) / 2 gives
            // the top of 96.
            int32_t Top, Height;
            uint32_t Color;
        } frames[2] = {{96, 576, 0xFF00FFFFu}, {0, 768, 0xFF00FF00u}};
        for (const auto& f : frames) {
            auto* shape = new TVynShape(Panel_Main, 0, f.Top, 1024, f.Height);
            shape->LineColor = f.Color;
            // The outlines cover the whole design area, so they must not count as the control
            // under the pointer.
            shape->Hitable = false;
        }
    }

    // CreateColumn leaves its pages as they were made, one over the other. This first switch hides
    // them and leaves the four tabs.
    ShowPage(nullptr);
    // The casts pick the overload that clamps. It runs last because the layout moves the column
    // and resizes the view, which must exist by then.
    Resize(int32_t(ScreenX), int32_t(ScreenY));
}

// Makes the lower column. Every page is a direct child of Panel_Column, because ShowPage finds the
// pages to hide by walking that panel's children; a page placed deeper would not be closed.
void TVynInterfaceGamePlay::CreateColumn() {
    Panel_Column = new TVynPanel(Panel_Main, 0, 368, 224, 400);
    // Six copies of a 400 pixel picture reach 2400 pixels below the panel's top, so the column
    // stays filled in windows much taller than the pages.
    for (int32_t k = 0; k < 6; k++) (new TVynImage(Panel_Column, 0, 400 * k, 224, 400, 404))->ImageStretch();
    for (int32_t i = 0; i < 4; i++) {
        // The index sets place, picture and hint together: tab 2 sits at 8 + 46 * 2 = 100, with
        // picture 441 and text 149. ShowPage also tells the tabs apart by their index here.
        Button_Tabs[size_t(i)] =
            new TVynButton(Panel_Column, 8 + 46 * i, 4, 42, 36, uint16_t(439 + i), rx_GUI, bb_Game);
        Button_Tabs[size_t(i)]->Hint = Txt(147 + i);
        Button_Tabs[size_t(i)]->OnClick = [this](TVynControl* Sender) { ShowPage(Sender); };
    }
    // The return button lies exactly where the first tab is; ShowPage shows either the tabs or
    // this button.
    Button_Return = new TVynButton(Panel_Column, 8, 4, 42, 36, 443, rx_GUI, bb_Game);
    Button_Return->Hint = Txt(151);
    Button_Return->OnClick = [this](TVynControl* Sender) { ShowPage(Sender); };
    Label_PageCaption = new TVynLabel(Panel_Column, 54, 4, 138, 36, "", fnt_Metal, ta_Left);
    Label_PageCaption->SetAutoWrap(true);

    // Pages start at 44, just below the button row, which ends at 4 + 36 = 40. Resize relies on
    // the page's lower edge, 44 + 342 = 386, for its height limit.
    auto page = [this] { return new TVynPanel(Panel_Column, 0, 44, 196, 342); };
    // Such a button passes itself to ShowPage as the sender, so each new one needs its own branch
    // there; without it the click falls through to the tabs.
    auto pageButton = [this](TVynPanel* P, int32_t Top, int32_t Text) {
        auto* b = new TVynButton(P, 8, Top, 180, 30, Txt(Text), bb_Game);
        b->Hint = Txt(Text);
        b->OnClick = [this](TVynControl* Sender) { ShowPage(Sender); };
        return b;
    };
    Panel_Build = page();
    CreateBuildPage();
    Panel_Ratios = page();
    CreateRatiosPage();
    Panel_Stats = page();
    CreateStatsPage();
    Panel_Menu = page();
    Button_Menu_Load = pageButton(Panel_Menu, 20, 156);
    Button_Menu_Save = pageButton(Panel_Menu, 60, 157);
    Button_Menu_Settings = pageButton(Panel_Menu, 100, 161);
    Button_Menu_Quit = pageButton(Panel_Menu, 170, 159);
    Panel_Save = page();
    Panel_Load = page();
    Panel_Settings = page();
    CheckBox_Autosave = new TVynCheckBox(Panel_Settings, 14, 15, 178, 20, Txt(167), fnt_Metal);
    // The box ticks itself; the setting follows it and is written when the page is left.
    CheckBox_Autosave->OnClick = [this](TVynControl*) {
        if (gGameApp && gGameApp->GameSettings) gGameApp->GameSettings->SetAutosave(CheckBox_Autosave->Checked);
    };
    Panel_Quit = page();
    // The question wraps over the lines above the buttons.
    (new TVynLabel(Panel_Quit, 98, 18, 180, 80, Txt(158), fnt_Outline, ta_Center))->SetAutoWrap(true);
    auto* quit = new TVynButton(Panel_Quit, 8, 100, 180, 30, Txt(159), bb_Game);
    quit->Hint = Txt(159);
    // Ending the game frees this screen: after the click has left the control tree.
    quit->OnClick = [this](TVynControl*) { QuitClick(); };
    Button_Quit_Yes = quit;
    Button_Quit_No = pageButton(Panel_Quit, 140, 160);
    Panel_Unit = page();
    CreateUnitPage();
    Panel_House = page();
    // The sub-pages share one place inside Panel_House. Passing one of them to ShowPage shows it
    // together with its parents.
    auto subPage = [this] { return new TVynPanel(Panel_House, 0, 0, 196, 342); };
    Panel_House_Common = subPage();
    Panel_HouseMarket = subPage();
    Panel_HouseStore = subPage();
    Panel_HouseSchool = subPage();
    Panel_HouseBarracks = subPage();
    Panel_HouseWoodcutter = subPage();
    CreateHousePanel();
}

void TVynInterfaceGamePlay::CreateScreenPanels() {
    // These are the sizes at creation only. Later window changes reach the panels through their
    // anchors, so a panel added here needs anchors that suit its place.
    const int32_t w = Panel_Main->Width, h = Panel_Main->Height;
    Panel_NetWait = new TVynPanel(Panel_Main, 0, 0, w, h);
    Panel_NetWait->AnchorsStretch();
    Panel_NetWait->Hide();
    // The three bottom panels share one strip; their contents are built with the messages.
    Panel_Allies = new TVynPanel(Panel_Main, 224, h - 190, w - 224, 190);
    Panel_Allies->Anchors = {akLeft, akRight, akBottom};
    Panel_Allies->Hide();
    Label_PeacetimeRemaining = new TVynLabel(Panel_Allies, 400, 20, 800, 20, "", fnt_Outline, ta_Center);
    Panel_Chat = new TVynPanel(Panel_Main, 224, h - 190, w - 224, 190);
    // Unlike the allies and message panels, this one has no right anchor, so its width does not
    // follow the window.
    Panel_Chat->Anchors = {akLeft, akBottom};
    Panel_Chat->Hide();
    Panel_Message = new TVynPanel(Panel_Main, 224, h - 190, w - 224, 190);
    Panel_Message->Anchors = {akLeft, akRight, akBottom};
    Panel_Message->Hide();
    Image_Chat = new TVynImage(Panel_Main, 224, h - 48, 30, 48, 494);
    Image_Chat->Anchors = {akLeft, akBottom};
    Label_ChatUnread = new TVynLabel(Panel_Main, 239, h - 30, "", fnt_Outline, ta_Center);
    Label_ChatUnread->Anchors = {akLeft, akBottom};
    Image_Allies = new TVynImage(Panel_Main, 224, h - 96, 30, 48, 496);
    Image_Allies->Anchors = {akLeft, akBottom};
    Panel_Pause = new TVynPanel(Panel_Main, 0, 0, w, h);
    Panel_Pause->AnchorsStretch();
    Panel_Pause->Hide();
    Panel_ReplayBar = new TVynPanel(Panel_Main, 0, 0, w, h);
    Panel_ReplayBar->AnchorsStretch();
    Panel_ReplayBar->Hide();
    Panel_PlayMore = new TVynPanel(Panel_Main, 0, 0, w, h);
    Panel_PlayMore->AnchorsStretch();
    Panel_PlayMore->Hide();
    Panel_MPPlayMore = new TVynPanel(Panel_Main, w / 2 - 200, h / 2 - 100, 400, 200);
    Panel_MPPlayMore->AnchorsCenter();
    Panel_MPPlayMore->Hide();
    // Shown by the menu state in a multiplayer game.
    Image_Chat->Hide();
    Label_ChatUnread->Hide();
    Image_Allies->Hide();
}

TVynInterfaceGamePlay::~TVynInterfaceGamePlay() {
    // The destructor's body runs before View and the base class are destroyed, so both calls here
    // still work on live objects.
    ReleaseDirectionSelector();
    // The minimap view's sources go before the controls that read them.
    View.DetachMinimap(*MinimapView);
}

// --- Pages ---

void TVynInterfaceGamePlay::ShowPage(TVynControl* Sender) {
    // Focus is dropped first, so that an edit box on the page being closed does not go on taking
    // keys. The last line of the method gives it to an open chat.
    MasterControl->SetCtrlFocus(nullptr);
    const bool isTab = std::find(Button_Tabs.begin(), Button_Tabs.end(), Sender) != Button_Tabs.end();
    if (isTab || Sender == Button_Menu_Settings || Sender == Button_Menu_Quit) {
        // UpdateState reopens the unit or house panel on each tick while something is selected.
        // Without clearing the selection, the page opened here would be replaced on the next tick.
        if (Players()) Players()->ClearSelected();
    }
    // Leaves any plan tool and goes back to the select cursor. The build tab picks its road tool
    // again further down, so this has to come before the branches.
    BuildButtonClick(nullptr);

    // Notes which of the settings, save and load pages is being left. It must be read before the
    // loops below hide them, and the return button needs it to choose its target.
    TVynPanel* shown = nullptr;
    if (Panel_Settings->Visible)
        shown = Panel_Settings;
    else if (Panel_Save->Visible)
        shown = Panel_Save;
    else if (Panel_Load->Visible)
        shown = Panel_Load;
    if (shown == Panel_Settings) {
        // Leaving the settings page by any route passes here, so this is where changed settings
        // are written.
        if (gGameApp && gGameApp->GameSettings) gGameApp->GameSettings->SaveSettings(false);
    } else if (shown) {
        // Leaving the save or load page ends the scan that fills its list.
        SavesList->TerminateScan();
    }

    // Only panels are hidden: the background pictures, the tabs and the caption are children of
    // the same column and must stay.
    for (TVynControl* c : Panel_Column->Childs)
        if (dynamic_cast<TVynPanel*>(c)) c->Hide();
    // The house sub-pages overlap, so the one used last is hidden here too; otherwise it would
    // show together with the next house's sub-page.
    for (TVynControl* c : Panel_House->Childs)
        if (dynamic_cast<TVynPanel*>(c)) c->Hide();

    // The state for an open page is set first: no tabs, but a return button and a caption. Only
    // the last branch below, through showTabs, turns it round.
    for (TVynButton* b : Button_Tabs) b->Hide();
    Button_Return->Show();
    Label_PageCaption->Show();

    auto showTabs = [this] {
        for (TVynButton* b : Button_Tabs) b->Show();
        Button_Return->Hide();
        Label_PageCaption->Hide();
    };

    if (Sender == Button_Tabs[0]) {
        RefreshBuildPage();
        Panel_Build->Show();
        Label_PageCaption->SetCaption(Txt(152));
        // Comes after the refresh and the reset above, so the page opens with the road tool
        // chosen.
        BuildButtonClick(Button_BuildRoad);
    } else if (Sender == Button_Tabs[1]) {
        Panel_Ratios->Show();
        ShowRatioTab(Button_Ratios[0]);
        Label_PageCaption->SetCaption(Txt(153));
    } else if (Sender == Button_Tabs[2]) {
        RefreshStatsPage();
        Panel_Stats->Show();
        Label_PageCaption->SetCaption(Txt(154));
    } else if (Sender == Button_Tabs[3] || Sender == Button_Quit_No ||
               (Sender == Button_Return && shown != nullptr)) {
        // The return button goes up one level: from settings, save or load to the menu page, and
        // from any other page to the tabs.
        Label_PageCaption->SetCaption(Txt(155));
        RefreshMenuPage();
        Panel_Menu->Show();
    } else if (Sender == Button_Menu_Save) {
        OpenSavePage();
    } else if (Sender == Button_Menu_Load) {
        OpenLoadPage();
    } else if (Sender == Button_Menu_Settings) {
        RefreshSettingsPage();
        Panel_Settings->Show();
        Label_PageCaption->SetCaption(Txt(161));
    } else if (Sender == Button_Menu_Quit) {
        Panel_Quit->Show();
    } else {
        // A null sender ends here, and so do the unit and house panels: the tabs stay visible for
        // them, and the block below adds the panel itself.
        showTabs();
    }

    // Shows the panel and its parents up to, but not including, Panel_Main. For Panel_HouseStore
    // that is the sub-page, then Panel_House, then Panel_Column.
    if (Sender == Panel_Unit || Sender == Panel_House || Sender == Panel_House_Common ||
        Sender == Panel_HouseMarket || Sender == Panel_HouseStore || Sender == Panel_HouseSchool ||
        Sender == Panel_HouseBarracks || Sender == Panel_HouseWoodcutter)
        for (TVynControl* c = Sender; c && c != Panel_Main; c = c->Parent) c->Show();

    // If the new page has not taken the focus, an open chat gets it back, so a page change does
    // not interrupt typing.
    if (Panel_Chat->Visible && !MasterControl->CtrlFocus) MasterControl->SetCtrlFocus(Edit_ChatMsg);
}

void TVynInterfaceGamePlay::DisplayHint(TVynControl* Sender) {
    // The caption changes only when the pointer reaches another control. A hint altered while its
    // control stays under the pointer is not picked up, and null clears the line.
    if (Sender == HintSource) return;
    Label_Hint->SetCaption(Sender ? Sender->Hint : "");
    HintSource = Sender;
}

bool TVynInterfaceGamePlay::IsBeatenInMultiplayer() const {
    // A missing local player or AI counts as not beaten, and a single player game never counts,
    // even when lost.
    return MultiplayerGame && gLocalPlayer && gLocalPlayer->AI && gLocalPlayer->AI->WonOrLost == wol_Lost;
}

void TVynInterfaceGamePlay::SetMenuState(bool Tactic) {
    // Worked out once per call, so a later defeat changes the buttons only when this is called
    // again. In a replay that is not tactical, the build and ratios tabs are off but the
    // statistics tab stays on.
    const bool mayPlan = !Tactic && !ReplayGame && !IsBeatenInMultiplayer();
    Button_Tabs[0]->SetEnabled(mayPlan);
    Button_Tabs[1]->SetEnabled(mayPlan);
    Button_Tabs[2]->SetEnabled(!Tactic);
    Button_Menu_Load->SetEnabled(!MultiplayerGame && !ReplayGame);
    Button_Menu_Save->SetEnabled(!ReplayGame);
    Button_Menu_Quit->SetEnabled(!ReplayGame);
    CheckBox_Autosave->SetEnabled(!ReplayGame);
    const bool chat = MultiplayerGame && !ReplayGame;
    Image_Chat->SetVisible(chat);
    Label_ChatUnread->SetVisible(chat);
    Image_Allies->SetVisible(chat);
    Panel_ReplayBar->SetVisible(ReplayGame);
}

void TVynInterfaceGamePlay::ReturnToTabs() {
    // Acts like a press of the return button, so from the settings, save or load page it leads to
    // the menu page first.
    ShowPage(Button_Return);
}

void TVynInterfaceGamePlay::IssueMessage(uint8_t Kind, const std::string& Text, TVynPoint Loc) {
    // Drops unknown kinds before the cast below, so the list only receives values of the enum up
    // to gmk_Warning.
    if (Kind > gmk_Warning) return;
    MessageList->AddEntry(TGameMessageKind(Kind), Text, Loc);
    UpdateMessageIcons();
    if (gSoundLib) gSoundLib->PlayEffect(sfx_MessageNotice, 4.0f);
}

// --- Clock ---

void TVynInterfaceGamePlay::ShowClock(uint16_t Speed) {
    // Normal speed hides the clock. Any other value shows it, including 0, which reads "x0".
    const bool on = Speed != 1;
    Image_Clock->SetVisible(on);
    Label_Clock->SetVisible(on);
    Label_ClockSpeed->SetVisible(on);
    Label_ClockSpeed->SetCaption(std::string("x").append(std::to_string(Speed)));
    // Fills in the time at once; otherwise the label would keep its old text until the next tick.
    if (on) UpdateClockUI();
}

void TVynInterfaceGamePlay::UpdateClockUI() {
    if (gGame) Label_Clock->SetCaption(FormatDuration(gGame->GetGameTime()));
}

// --- The camera ---

void TVynInterfaceGamePlay::SetViewPosition(TVynPointF P) {
    // The camera calls in this section pass straight to the viewport. It alone holds position,
    // zoom and map size, so the screen has no copy that could fall out of step.
    View.Viewport->SetPosition(P);
}

TVynPointF TVynInterfaceGamePlay::ViewPosition() const {
    return View.Viewport->Position;
}

float TVynInterfaceGamePlay::ViewZoom() const {
    return View.Viewport->Zoom;
}

void TVynInterfaceGamePlay::SetViewZoom(float Zoom) {
    View.Viewport->SetZoom(Zoom);
}

void TVynInterfaceGamePlay::ClearScrollKeys() {
    View.Viewport->ClearScrollKeys();
}

TVynPointI TVynInterfaceGamePlay::ViewScreenSize() const {
    return {View.Viewport->ScreenWidth, View.Viewport->ScreenHeight};
}

void TVynInterfaceGamePlay::SetViewMapSize(int32_t X, int32_t Y) {
    View.Viewport->SetMapSize(X, Y);
}

TVynRect TVynInterfaceGamePlay::VisibleFrame() const {
    return View.Viewport->GetMinimapFrame();
}

void TVynInterfaceGamePlay::ScrollByEdgeAndKeys(uint32_t FrameTimeMs) {
    View.Viewport->ScrollByEdgeAndKeys(FrameTimeMs);
}

void TVynInterfaceGamePlay::SaveViewport(TVynMemoryStream& S) const {
    View.Viewport->Save(S);
}

void TVynInterfaceGamePlay::LoadViewport(TVynMemoryStream& S) {
    View.Viewport->Load(S);
}

void TVynInterfaceGamePlay::DrawWorld() {
    View.DrawWorld();
}

// --- Saved state ---

void TVynInterfaceGamePlay::Save(TVynMemoryStream& S) const {
    // The order of these writes is the format of the section, and Load reads in the same order. A
    // field added here must be added there at the same place.
    S.WriteString(LastSaveName);
    S.WriteByte(LastSchoolUnit);
    S.WriteByte(LastBarracksUnit);
    // Writes the ten group IDs as one block of 40 bytes, which Load takes back as ten separate
    // 32-bit values.
    S.Write(SelectionGroups.data(), sizeof(SelectionGroups));
    MessageList->Save(S);
}

void TVynInterfaceGamePlay::Load(TVynMemoryStream& S) {
    // Everything is read before anything changes; the message list checks its count against the
    // bytes left before it makes a message.
    const std::string name = S.ReadString();
    const uint8_t school = S.ReadByte();
    const uint8_t barracks = S.ReadByte();
    std::array<int32_t, 10> groups{};
    for (int32_t& g : groups) g = int32_t(S.ReadCardinal());
    auto messages = std::make_unique<TVynMessageList>();
    messages->Load(S);
    LastSaveName = name;
    LastSchoolUnit = school;
    LastBarracksUnit = barracks;
    SelectionGroups = groups;
    // The open message belongs to the old list, so it is closed before the move below frees that
    // list. The icons are updated afterwards, from the new one.
    CloseMessage();
    MessageList = std::move(messages);
    UpdateMessageIcons();
    LogLine("Interface loaded");
}

// --- Minimap ---

void TVynInterfaceGamePlay::SyncMinimap() {
    View.SyncMinimap(*MinimapView);
}

void TVynInterfaceGamePlay::Minimap_Update(int32_t X, int32_t Y) {
    View.Viewport->SetPosition({float(X), float(Y)});
}

void TVynInterfaceGamePlay::Minimap_RightClick(int32_t X, int32_t Y) {
    if (!gTerrain || !gGame || !gGame->GameInputProcess || !Players()) return;
    // Tiles count from 1 to MapX and MapY. The check also has to come before the narrowing to 16
    // bits below, where a negative number would turn into a large one.
    if (X < 1 || Y < 1 || X > gTerrain->MapX || Y > gTerrain->MapY) return;
    // Selected gives an untyped pointer that may be a unit or a house, so it cannot be cast
    // directly. Its address is compared with every player's units, and the match is then cast; a
    // unit that is no warrior leaves this null.
    auto* w = static_cast<TVynUnitWarrior*>(nullptr);
    const void* sel = Players()->Selected();
    for (int32_t p = 0; p < Players()->Count() && !w; p++) {
        const TVynUnitsCollection& units = Players()->GetPlayer(p).Units;
        for (int32_t i = 0; i < units.Count(); i++)
            if (units.GetUnit(i) == sel) w = dynamic_cast<TVynUnitWarrior*>(units.GetUnit(i));
    }
    // No walk order is given while the click could belong to joining groups or placing a beacon,
    // nor by a viewer of a replay or a beaten player.
    if (!w || JoiningGroups || PlacingBeacon || ReplayGame || IsBeatenInMultiplayer()) return;
    const TVynPoint to{uint16_t(X), uint16_t(Y)};
    if (!w->CanWalkTo(to, 0)) return;
    // The order goes through the command queue instead of moving the group here. The present
    // direction is passed along, so the group is not told to turn.
    gGame->GameInputProcess->IssueGroupWalk(pc_ArmyWalk, w, to, w->Direction);
    if (gSoundLib) gSoundLib->PlayWarriorSpeechAt(w->UnitType, sp_Send, w->PositionF);
}

void TVynInterfaceGamePlay::Minimap_Click(int32_t X, int32_t Y) {
    // Outside beacon mode a click does nothing here. Within it the mode ends after one click, even
    // if there is no game to take the beacon.
    if (!PlacingBeacon) return;
    if (gGame && gGame->GameInputProcess) gGame->GameInputProcess->IssueBeacon(pc_MapBeacon, {float(X), float(Y)});
    CancelBeacon();
}

bool TVynInterfaceGamePlay::ControlUnderCursor(int32_t X, int32_t Y) const {
    return MasterControl->HitControl(X, Y) != nullptr;
}

// --- Input: the window's codes into the handlers of the map input ---

void TVynInterfaceGamePlay::KeyDown(uint16_t Key, uint8_t Shift) {
    // Converting the bits selects the overload that handles the key. Passing the raw byte on would
    // call this same method again without end.
    KeyDown(Key, TShiftState::FromBits(Shift));
    RunDeferredActions(this); // last: it may free this screen
}

void TVynInterfaceGamePlay::KeyUp(uint16_t Key, uint8_t Shift) {
    KeyUp(Key, TShiftState::FromBits(Shift));
    RunDeferredActions(this); // last: it may free this screen
}

void TVynInterfaceGamePlay::KeyPress(char Key) {
    // The base class must be named here, because a plain call would reach this override again.
    TVynUserInterface::KeyPress(Key);
    RunDeferredActions(this); // last: it may free this screen
}

void TVynInterfaceGamePlay::MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {
    // Button codes beyond the enum's last value are dropped before the cast.
    if (Button > mbMiddle) return;
    MouseDown(TMouseButton(Button), TShiftState::FromBits(Shift), X, Y);
    RunDeferredActions(this); // last: it may free this screen
}

void TVynInterfaceGamePlay::MouseMove(uint8_t Shift, int32_t X, int32_t Y) {
    // Unlike the key and button calls, a move does not run the deferred actions.
    MouseMove(TShiftState::FromBits(Shift), X, Y);
}

void TVynInterfaceGamePlay::MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {
    if (Button > mbMiddle) return;
    MouseUp(TMouseButton(Button), TShiftState::FromBits(Shift), X, Y);
    RunDeferredActions(this); // last: it may free this screen
}

void TVynInterfaceGamePlay::MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
    // The controls take the wheel; the game zooms the map when none lies under the pointer.
    TVynUserInterface::MouseWheel(TShiftState::FromBits(Shift), WheelDelta, X, Y);
}

// --- Size, ticks and painting ---

void TVynInterfaceGamePlay::Resize(uint16_t X, uint16_t Y) {
    Panel_Main->SetWidth(X);
    Panel_Main->SetHeight(Y);
    // The middle picture is shown only if a whole page fits below it: the column then starts at
    // 190 + 178 = 368, and a page ends 386 below that, at 754. In a lower window the column moves
    // up to 190 and needs only 576.
    const bool middle = Y >= 754;
    Image_ColumnMiddle->SetVisible(middle);
    Panel_Column->SetTop(190 + (middle ? 178 : 0));
    View.Resize(X, Y);
}

void TVynInterfaceGamePlay::Resize(int32_t Width, int32_t Height) {
    // Clamping keeps the narrowing from wrapping: 70000 becomes 65535 instead of 4464, and zero or
    // a negative size becomes 1.
    Resize(uint16_t(std::clamp(Width, 1, 65535)), uint16_t(std::clamp(Height, 1, 65535)));
}

void TVynInterfaceGamePlay::UpdateState(uint32_t Tick) {
    // The unit and house panels follow the selection; their contents are built with the panels.
    const void* sel = Players() ? Players()->Selected() : nullptr;
    // The selection is only an address, so it is looked for among the players' units and houses
    // before it is used. An address found in neither counts as nothing selected.
    TVynUnit* unitSel = nullptr;
    bool houseSel = false;
    if (sel && Players())
        for (int32_t p = 0; p < Players()->Count() && !unitSel && !houseSel; p++) {
            const TVynPlayer& pl = Players()->GetPlayer(p);
            for (int32_t i = 0; i < pl.Units.Count() && !unitSel; i++)
                if (pl.Units.GetUnit(i) == sel) unitSel = pl.Units.GetUnit(i);
            for (int32_t i = 0; i < pl.Houses.Count() && !houseSel; i++) houseSel = pl.Houses.GetHouse(i) == sel;
        }
    if (unitSel)
        ShowUnitView(unitSel, AskDismiss);
    else {
        // Link mode needs a selected unit, so it ends as soon as there is none.
        JoiningGroups = false;
        // Without a selection, the tabs return only if a unit or house panel is still open. An
        // unconditional call would close the player's build or menu page on every tick.
        if (houseSel)
            ShowHouseView(SelectedHouse(), AskDemolish);
        else if (Panel_Unit->Visible || Panel_House->Visible)
            ShowPage(nullptr);
    }

    if (gGame && gGame->Options.Peacetime != 0)
        Label_PeacetimeRemaining->SetCaption(
            FormatTextPattern(Txt(1877), FormatDuration(gGame->GetPeacetimeLeft())));
    else
        Label_PeacetimeRemaining->SetCaption("");

    if (Image_Clock->Visible) {
        // Steps through 16 pictures, 556 to 571: 556 gives 556 + 1 % 16 = 557, and 571 gives 556 +
        // 16 % 16 = 556 again.
        Image_Clock->TexID = uint16_t(556 + (Image_Clock->TexID - 555) % 16);
        UpdateClockUI();
    }

    // Names are gathered on every third tick only, so Paint has to expect entries that are out of
    // date. Clearing first also removes them once names are switched off.
    if (Tick % 3 == 0) {
        NameUnits.clear();
        if (gGame && gGame->ShowTeamNames) CollectNameUnits();
    }
    UpdatePanelsState(Tick);
    UpdateDebugTexts();
}

void TVynInterfaceGamePlay::UpdateDebugTexts() {
    // Sets visibility and text together, so a label that is switched off holds no old text. The
    // callers may pass a text either way.
    auto show = [](TVynLabel* L, bool On, const std::string& Text) {
        L->SetVisible(On);
        L->SetCaption(On ? Text : "");
    };
    const TVynPlayersCollection* players = Players();
    const TGameInputProcess* queue = gGame ? gGame->GameInputProcess.get() : nullptr;

    std::string counts;
    if (SW_SHOW_RENDER_COUNTS) {
        // Without a render pool the sprite counts read 0.
        const TRenderList* list = View.RenderPool() ? View.RenderPool()->RenderList.get() : nullptr;
        counts = std::to_string(players ? players->GetUnitCount() : 0) + " units on map|" +
                 std::to_string(list ? list->StatQueued : 0) + "/" +
                 std::to_string(list ? list->StatRendered : 0) + " sprites/rendered|" +
                 std::to_string(gControlsRendered) + " controls rendered";
    }
    show(Label_Debug[0], SW_SHOW_RENDER_COUNTS, counts);

    int32_t unitRefs = 0, houseRefs = 0;
    if (SW_SHOW_POINTER_TOTALS && players) {
        for (int32_t i = 0; i < players->Count(); i++) {
            unitRefs += players->GetPlayer(i).Units.GetTotalPointers();
            houseRefs += players->GetPlayer(i).Houses.GetTotalPointers();
        }
        // The animals' player is not reached by the loop over the players, so its units are added
        // separately.
        unitRefs += players->PlayerAnimals().Units.GetTotalPointers();
    }
    show(Label_Debug[1], SW_SHOW_POINTER_TOTALS,
         "Pointers: " + std::to_string(unitRefs) + " units, " + std::to_string(houseRefs) + " houses");

    show(Label_Debug[2], SW_SHOW_COMMAND_COUNT,
         std::to_string(queue ? queue->Count() : 0) + " commands stored");

    // The cast gives null for a queue that is not the network one, and the label then stays
    // hidden.
    const auto* multi = dynamic_cast<const TGameInputProcess_Multi*>(queue);
    show(Label_Debug[3], SW_SHOW_NETWORK_DELAY && MultiplayerGame && multi,
         "Network delay: " + std::to_string(multi ? multi->GetCommandDelay() : 0));

    show(Label_Debug[4], SW_SHOW_SOUND_DEBUG,
         std::to_string(SW_SHOW_SOUND_DEBUG ? BusySoundCount() : 0) + " sounds playing");

    std::string evaluation;
    if (SW_SHOW_ARMY_EVALUATION && players && gLocalPlayer)
        if (auto* ai = dynamic_cast<TVynPlayerAIFull*>(gLocalPlayer->AI.get()); ai && ai->ArmyEvaluation())
            for (int32_t i = 0; i < players->Count() && i < 8; i++) {
                if (i == gLocalPlayer->PlayerIndex) continue;
                // Rounds to three decimals: 1.23456 becomes 1235 / 1000 = 1.235, which the format
                // below prints as 1.235000.
                const double strength =
                    std::nearbyint(ai->ArmyEvaluation()->GetEvaluationOf(i).Strength * 1000) / 1000;
                char line[64];
                // The size limit cuts a very long number short instead of writing past the buffer.
                std::snprintf(line, sizeof(line), "Enemy %d: %f|", int(i), strength);
                evaluation += line;
            }
    show(Label_Evaluation, SW_SHOW_ARMY_EVALUATION, evaluation);
}

void TVynInterfaceGamePlay::CollectNameUnits() {
    NameUnits.clear();
    if (!Players()) return;
    std::vector<TVynUnit*> inSight;
    // Takes the units inside the viewport's present frame. The camera may move before the next
    // collection, which is why Paint checks the screen position again.
    Players()->GetUnitsInRect(View.Viewport->GetMinimapFrame(), inSight);
    NameUnits.reserve(inSight.size());
    for (const TVynUnit* u : inSight) NameUnits.push_back({u->ID, u->Owner});
}

void TVynInterfaceGamePlay::Paint() {
    if (gGame && gGame->ShowTeamNames && gTerrain && Players())
        for (const TNameUnit& n : NameUnits) {
            // Game ticks may have run since the collection: only a unit its owner still has, alive,
            // gets its name.
            if (n.Owner < 0 || n.Owner >= Players()->Count()) continue;
            const TVynUnit* u = Players()->GetPlayer(n.Owner).Units.GetUnitByID(n.ID);
            if (!u || u->IsDeadOrDying() || u->Owner != n.Owner) continue;
            const TVynPlayer& owner = Players()->GetPlayer(u->Owner);
            Label_TeamName->SetCaption(owner.PlayerName);
            Label_TeamName->FontColor = LightenColor(owner.FlagColor);
            // The anchor is half a tile left of the unit and one tile up, lifted by the terrain's
            // height there before it becomes a screen position.
            const TVynPointF p = gTerrain->RaisePointByHeight({u->PositionF.X - 0.5f, u->PositionF.Y - 1.0f});
            const TVynPointI s = View.Viewport->MapPointToScreen(p);
            if (s.X >= 0 && s.Y >= 0 && s.X <= Panel_Main->Width && s.Y <= Panel_Main->Height) {
                // One label serves all names: it is moved, shown and painted once for each unit.
                Label_TeamName->SetLeft(s.X);
                Label_TeamName->SetTop(s.Y);
                Label_TeamName->Show();
                Label_TeamName->Paint();
            }
        }
    // Hidden again before the control tree is painted, or the last name would be drawn a second
    // time. The tree comes after the names, so panels cover them.
    Label_TeamName->Hide();
    TVynUserInterface::Paint();
}
