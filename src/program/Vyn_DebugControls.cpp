/*
 * Puts a debug layer over the game: a menu bar with drop-downs, a status bar and a group of test
 * controls. SetVisible builds it on the first show, so until then FMaster is null and the methods
 * have to allow for that. HandleInput passes mouse events to the controls and Paint draws them. A
 * click on a drop-down item goes to MenuItemClick, which finds the action by its caption. The
 * actions set global SW_ switches or call the game and the resources, and RefreshChecks writes the
 * resulting ticks into the captions.
 */
#include "Vyn_DebugControls.h"

#include "Vyn_Controls.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_InterfaceDefaults.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Main.h"
#include "Vyn_MainHost.h"
#include "Vyn_OpenDialog.h"
#include "Vyn_Paths.h"
#include "Vyn_PlatformDialogs.h"
#include "Vyn_RenderPool.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceFont.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_Settings.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_TextLibrary.h"
#include "Vyn_Utils.h"
#include "menu/Vyn_InterfaceMainMenu.h"
#include "players/Vyn_PlayerAI.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"

namespace {

constexpr int32_t ITEM_HEIGHT = 22, DROP_WIDTH = 200, SEPARATOR_HEIGHT = 6;
constexpr int32_t GROUP_WIDTH = 420, GROUP_HEIGHT = 190;

struct TTopItem {
    const char* Caption;
    int32_t Left, Width;
};
// Each Left is the sum of the widths before it: 60, then 60 + 70 = 130, then 130 + 110 = 240. The
// first three positions are also the menu numbers in MenuCaptions; the fourth has no drop-down.
constexpr TTopItem TOP_ITEMS[] = {{"File", 0, 60}, {"Debug", 60, 70}, {"Export Data", 130, 110}, {"About..", 240, 70}};

bool ViewsAllowed() {
    return gGameApp && gGameApp->DebugViewsAllowed();
}

bool PlayersExist() {
    return gPlayers != nullptr && gPlayers->Count() > 0;
}

// File name without folder and extension.
std::string BareName(const std::string& Path) {
    // Only the last extension goes: "maps/Foo.v2.dat" gives "Foo.v2". A path without a slash is
    // taken whole, as npos + 1 is 0.
    std::string n = Path.substr(Path.find_last_of('/') + 1);
    const size_t dot = n.find_last_of('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

const char* const MISSION_FILTER = "Corvane Mission (*.dat)|*.dat";

} // namespace

const std::vector<std::string>& TVynDebugControls::MenuCaptions(int32_t Menu) {
    // Order and wording both count: an empty text is a separator, MenuItemClick picks most actions
    // by the text, and RefreshChecks and the sprite items go by position. Menu 3 is the Resources
    // submenu; a number outside 0 to 3 gives the empty list.
    static const std::vector<std::string> menus[4] = {
        {"Open mission...", "Edit mission...", "", "Exit"},
        {"Show wires", "PrintScreen", "Show Overlay", "Show Debug panel", "Show Units", "Export MainMenu",
         "Debug Cheats"},
        {"Resources", "", "Tree Anim", "House Anim", "Unit Anim", "", "Export Deliver lists", "Show AI Attacks",
         "Houses Dat"},
        {"Fonts", "Texts", "Sounds", "", "Trees.rx", "Houses.rx", "Units.rx", "GUI.rx", "GUI Main.rx",
         "GUI MainH.rx"}};
    static const std::vector<std::string> none;
    return Menu >= 0 && Menu < 4 ? menus[Menu] : none;
}

TVynDebugControls::TVynDebugControls() = default;

TVynDebugControls::~TVynDebugControls() = default;

void TVynDebugControls::Build() {
    FMaster = std::make_unique<TVynMasterControl>();
    auto* top = new TVynPanel(FMaster.get(), 0, 0, FWidth, FHeight);
    top->AnchorsStretch();

    // The debug group comes first, so the menus' drop-downs open above it.
    FGroup = new TVynPanel(top, 8, 0, GROUP_WIDTH, GROUP_HEIGHT);
    auto* gb = new TVynBevel(FGroup, 0, 0, GROUP_WIDTH, GROUP_HEIGHT);
    gb->BackAlpha = 0.75f;
    new TVynLabel(FGroup, 6, 4, GROUP_WIDTH - 12, 16,
                  " Additional controls   ..   Press F11 to swap controls visibility", fnt_Game, ta_Left);
    FPassability = new TVynTrackBar(FGroup, 8, 28, 180, 0, 14);
    FPassability->OnChange = [this](TVynControl*) { PassabilityChange(FPassability->Position); };
    new TVynLabel(FGroup, 196, 30, 70, 16, "Passability", fnt_Game, ta_Left);
    FPassabilityLabel = new TVynLabel(FGroup, 196, 46, 120, 16, "", fnt_Game, ta_Left);
    FAngle = new TVynTrackBar(FGroup, 8, 72, 180, 0, 90);
    FAngle->OnChange = [this](TVynControl*) { AngleChange(FAngle->Position); };
    FAngleLabel = new TVynLabel(FGroup, 196, 74, 120, 16, "Angle", fnt_Game, ta_Left);
    FSpeed = new TVynCheckBox(FGroup, 8, 112, 180, 20, "Speed x300", fnt_Game);
    FSpeed->OnClick = [this](TVynControl*) { SpeedX300(FSpeed->Checked); };
    auto* stop = new TVynButton(FGroup, 8, 150, 120, 28, "Stop", bb_Menu);
    stop->OnClick = [this](TVynControl*) { Stop(); };
    new TVynLabel(FGroup, 330, 30, 80, 16, " Player ", fnt_Game, ta_Left);
    FPlayer = new TVynRadioGroup(FGroup, 330, 46, 80, 136, fnt_Game);
    // The captions count from 1 but ItemIndex from 0, so the item "3" asks PlayerClick for index
    // 2.
    for (int i = 1; i <= 8; i++) FPlayer->Items.push_back(std::to_string(i));
    FPlayer->OnChange = [this](TVynControl*) { PlayerClick(FPlayer->ItemIndex); };

    FStatusBar = new TVynPanel(top, 0, 0, FWidth, STATUS_HEIGHT);
    auto* sb = new TVynBevel(FStatusBar, 0, 0, FWidth, STATUS_HEIGHT);
    sb->BackAlpha = 0.85f;
    int32_t x = 0;
    for (size_t i = 0; i < FStatus.size(); i++) {
        new TVynBevel(FStatusBar, x, 0, STATUS_WIDTHS[i], STATUS_HEIGHT);
        FStatus[i] = new TVynLabel(FStatusBar, x + 4, 3, STATUS_WIDTHS[i] - 8, 14, "", fnt_Game, ta_Left);
        x += STATUS_WIDTHS[i];
    }

    FMenuBar = new TVynPanel(top, 0, 0, FWidth, MENU_HEIGHT);
    auto* mb = new TVynBevel(FMenuBar, 0, 0, FWidth, MENU_HEIGHT);
    mb->BackAlpha = 0.85f;
    for (size_t m = 0; m < std::size(TOP_ITEMS); m++) {
        auto* b = new TVynButton(FMenuBar, TOP_ITEMS[m].Left, 0, TOP_ITEMS[m].Width, MENU_HEIGHT, TOP_ITEMS[m].Caption,
                                 bb_Menu);
        b->Font = fnt_Game;
        // m is captured by value, since the click comes after the loop has ended. About has no
        // drop-down and closes the open ones itself; the others leave that to ToggleDrop.
        b->OnClick = [this, m](TVynControl*) {
            if (m == 3) {
                CloseDrops();
                About();
            } else {
                ToggleDrop(m, TOP_ITEMS[m].Left, MENU_HEIGHT);
            }
        };
    }
    // The drop-downs: File, Debug, Export Data and its Resources submenu.
    for (int32_t menu = 0; menu < 4; menu++) {
        const auto& caps = MenuCaptions(menu);
        int32_t h = 0;
        // The panel needs its height when it is made, so the rows are added up first: File, with
        // three items and one separator, gets 3 * 22 + 6 = 72.
        for (const std::string& c : caps) h += c.empty() ? SEPARATOR_HEIGHT : ITEM_HEIGHT;
        auto* drop = new TVynPanel(top, 0, 0, DROP_WIDTH, h);
        auto* db = new TVynBevel(drop, 0, 0, DROP_WIDTH, h);
        db->BackAlpha = 0.9f;
        std::vector<TVynButton*> items;
        int32_t y = 0;
        for (size_t i = 0; i < caps.size(); i++) {
            if (caps[i].empty()) {
                new TVynBevel(drop, 4, y + 2, DROP_WIDTH - 8, 2);
                // The null keeps this list in step with the captions, so that an index means the
                // same row in both.
                items.push_back(nullptr);
                y += SEPARATOR_HEIGHT;
                continue;
            }
            auto* b = new TVynButton(drop, 0, y, DROP_WIDTH, ITEM_HEIGHT, caps[i], bb_Menu);
            b->Font = fnt_Game;
            b->TextAlign = ta_Left;
            b->OnClick = [this, menu, i](TVynControl*) { MenuItemClick(size_t(menu), i); };
            items.push_back(b);
            y += ITEM_HEIGHT;
        }
        drop->Hide();
        FDrops.push_back(drop);
        FDropItems.push_back(items);
    }
    RefreshChecks();
}

void TVynDebugControls::SetVisible(bool Show) {
    if (Show && !FMaster) Build();
    FVisible = Show;
    if (!FMaster) return;
    FMenuBar->SetVisible(Show);
    FStatusBar->SetVisible(Show);
    // The group follows the whole layer, so one hidden through its menu item is back after the
    // next show.
    FGroup->SetVisible(Show);
    CloseDrops();
}

bool TVynDebugControls::GroupVisible() const {
    return FVisible && FGroup && FGroup->Visible;
}

void TVynDebugControls::Layout(int32_t ClientWidth, int32_t ClientHeight) {
    // At least 1, so an empty client area gives no zero size. The size is kept even before Build,
    // which makes its panels from it.
    FWidth = std::max(ClientWidth, 1);
    FHeight = std::max(ClientHeight, 1);
    if (!FMaster) return;
    FMaster->CtrlTop->SetWidth(FWidth);
    FMaster->CtrlTop->SetHeight(FHeight);
    FMenuBar->SetWidth(FWidth);
    // Childs[0] is the bevel, which Build makes first in the bar; a control made before it would
    // be stretched in its place.
    FMenuBar->Childs[0]->SetWidth(FWidth);
    FStatusBar->SetTop(FHeight - STATUS_HEIGHT);
    FStatusBar->SetWidth(FWidth);
    FStatusBar->Childs[0]->SetWidth(FWidth);
    // Sits 8 above the status bar, but in a low window it stops at the menu bar's lower edge
    // rather than covering it.
    FGroup->SetTop(std::max(MENU_HEIGHT, FHeight - STATUS_HEIGHT - GROUP_HEIGHT - 8));
}

void TVynDebugControls::CloseDrops() {
    for (TVynPanel* d : FDrops) d->Hide();
}

void TVynDebugControls::ToggleDrop(size_t Index, int32_t Left, int32_t Top) {
    // Read before CloseDrops, which hides this drop-down too and would make each click look like
    // an opening one. A second click on Resources closes the submenu together with its parent.
    const bool open = !FDrops[Index]->Visible;
    // Opening a submenu keeps its parent open.
    if (Index != 3 || !open) CloseDrops();
    if (Index == 3 && open) FDrops[2]->Show();
    if (!open) return;
    RefreshChecks();
    FDrops[Index]->SetLeft(Left);
    FDrops[Index]->SetTop(Top);
    FDrops[Index]->Show();
}

void TVynDebugControls::RefreshChecks() {
    if (FDropItems.size() < 2) return;
    auto mark = [](TVynButton* B, const char* Caption, bool Checked) {
        if (B) B->Caption = std::string(Checked ? "[x] " : "[  ] ") + Caption;
    };
    const auto& debug = FDropItems[1];
    // The numbers are rows in MenuCaptions. Rows 1 and 5, PrintScreen and Export MainMenu, have no
    // state and get no mark.
    mark(debug[0], "Show wires", ShowWiresChecked);
    mark(debug[2], "Show Overlay", ShowOverlayChecked);
    mark(debug[3], "Show Debug panel", GroupVisible());
    mark(debug[4], "Show Units", ShowUnitsChecked);
    mark(debug[6], "Debug Cheats", DebugCheatsChecked);
    // Both separators of the export menu are disabled items.
    for (auto* items : {&FDropItems[2], &FDropItems[3]})
        for (TVynButton* b : *items)
            if (b) b->Enable();
}

void TVynDebugControls::MenuItemClick(size_t Menu, size_t Item) {
    // Taken from the table and not from the button, whose own caption may begin with "[x] " by
    // now.
    const std::string caption = MenuCaptions(int32_t(Menu))[Item];
    if (caption == "Resources") {
        // The submenu opens at the right edge of its parent: Export Data starts at 130, so this
        // one starts at 130 + 200 = 330. The return skips CloseDrops, which would hide both.
        ToggleDrop(3, FDrops[2]->AbsLeft() + DROP_WIDTH, FDrops[2]->AbsTop());
        return;
    }
    CloseDrops();
    // Starting a game or closing frees things the click's handlers may still touch: after the event.
    auto later = [this](std::function<void()> Action) { FMaster->Defer(std::move(Action)); };
    // HandleInput runs the deferred actions at its end, so RefreshChecks below comes before them.
    // The sprite items are told by position: from row 4 on, the row less 4 is the set, so
    // Houses.rx in row 5 is set 1.
    if (caption == "Open mission...") later([this] { OpenMission(); });
    else if (caption == "Edit mission...") later([this] { EditMission(); });
    else if (caption == "Exit") Exit();
    else if (caption == "Show wires") ShowWires();
    else if (caption == "PrintScreen") PrintScreen();
    else if (caption == "Show Overlay") ShowOverlay();
    else if (caption == "Show Debug panel") ShowDebugPanel();
    else if (caption == "Show Units") ShowUnits();
    else if (caption == "Export MainMenu") ExportMainMenu();
    else if (caption == "Debug Cheats") DebugCheats();
    else if (caption == "Tree Anim") ExportTreeAnim();
    else if (caption == "House Anim") ExportHouseAnim();
    else if (caption == "Unit Anim") ExportUnitAnim();
    else if (caption == "Export Deliver lists") ExportDeliverLists();
    else if (caption == "Show AI Attacks") ShowAIAttacks();
    else if (caption == "Houses Dat") ExportHousesDat();
    else if (caption == "Fonts") ExportFonts();
    else if (caption == "Texts") ExportTexts();
    else if (caption == "Sounds") ExportSounds();
    else if (Menu == 3 && Item >= 4) ExportSprites(int32_t(Item) - 4);
    RefreshChecks();
}

// True means the layer took the event. Events other than the mouse's are not taken, but still let
// the deferred actions run.
bool TVynDebugControls::HandleInput(const TVynInputEvent& E) {
    if (!FVisible || !FMaster) return false;
    bool consumed = false;
    switch (E.Kind) {
    case ik_MouseMove:
        // Passed on wherever the mouse is, so the master also learns that a control was left. A
        // held control keeps the move even outside its bounds.
        FMaster->MouseMove(E.X, E.Y, E.Shift);
        consumed = FMaster->CtrlDown != nullptr || FMaster->HitControl(E.X, E.Y, true) != nullptr;
        break;
    case ik_MouseDown:
        if (FMaster->HitControl(E.X, E.Y, true)) {
            FMaster->MouseMove(E.X, E.Y, E.Shift);
            FMaster->MouseDown(E.X, E.Y, E.Shift, E.Button);
            consumed = true;
        } else {
            // A press beside the controls closes the menus but isn't taken, so the caller can
            // still use it.
            CloseDrops();
        }
        break;
    case ik_MouseUp:
        // A release goes to the master even if the mouse has left the pressed control; otherwise
        // that control would stay held.
        if (FMaster->CtrlDown || FMaster->HitControl(E.X, E.Y, true)) {
            FMaster->MouseUp(E.X, E.Y, E.Shift, E.Button);
            consumed = true;
        }
        break;
    case ik_MouseWheel:
        if (FMaster->HitControl(E.X, E.Y, true)) {
            FMaster->MouseWheel(E.X, E.Y, E.WheelDelta);
            consumed = true;
        }
        break;
    default:
        break;
    }
    FMaster->RunDeferred();
    return consumed;
}

void TVynDebugControls::Paint(const std::array<std::string, 4>& Status) {
    if (!FVisible || !FMaster) return;
    for (size_t i = 0; i < FStatus.size(); i++) FStatus[i]->SetCaption(Status[i]);
    FMaster->Paint();
}

// ---------------------------------------------------------------- the items

void TVynDebugControls::OpenMission() {
    std::string file;
    if (!gGameApp || !RunOpenDialog(file, ExeDir, MISSION_FILTER)) return;
    gGameApp->StartSingleMap(file, BareName(file));
}

void TVynDebugControls::EditMission() {
    std::string file;
    if (!gGameApp || !RunOpenDialog(file, ExeDir, MISSION_FILTER)) return;
    gGameApp->StartMapEditor(file, 0, 0);
}

// As the desktop's close: asked during a game.
void TVynDebugControls::Exit() {
    if (gMain) gMain->RequestClose();
}

void TVynDebugControls::About() {
    if (gMain) gMain->ShowAbout();
}

void TVynDebugControls::ShowWires() {
    const bool allowed = ViewsAllowed();
    // Turning on needs the permission, turning off doesn't: a ticked item is cleared either way,
    // an unticked one stays so while views are denied. PassabilityChange sets the same wires
    // switch, so the later call wins.
    ShowWiresChecked = !ShowWiresChecked && allowed;
    SW_SHOW_TERRAIN_WIRES = ShowWiresChecked && allowed;
}

void TVynDebugControls::PrintScreen() {
    if (gGameApp) gGameApp->TakeScreenshot("");
}

void TVynDebugControls::ShowOverlay() {
    ShowOverlayChecked = !ShowOverlayChecked;
    SW_SHOW_CONTROL_OVERLAY = ShowOverlayChecked;
}

void TVynDebugControls::ShowDebugPanel() {
    // Only the group is switched; its tick has no field of its own and comes from GroupVisible.
    if (FGroup) FGroup->SetVisible(!FGroup->Visible);
}

void TVynDebugControls::ShowUnits() {
    const bool allowed = ViewsAllowed();
    ShowUnitsChecked = !ShowUnitsChecked && allowed;
    SW_SHOW_UNIT_OCCUPANCY = ShowUnitsChecked && allowed;
    SW_SHOW_UNIT_ROUTES = ShowUnitsChecked && allowed;
}

void TVynDebugControls::ExportMainMenu() {
    if (!gGameApp) return;
    TVynMainMenuInterface* menu = MainMenuInterfaceOf(gGameApp->MainMenuInterface.get());
    if (!menu) return;
    ForceDirectories(ExeDir + "Export/");
    try {
        menu->MasterControl->SaveToFile(ExeDir + "Export/MainMenu.txt");
    } catch (const EGameError& E) {
        LogLine(std::string("Export MainMenu failed: ") + E.what());
    }
}

void TVynDebugControls::DebugCheats() {
    DebugCheatsChecked = !DebugCheatsChecked;
    SW_DEBUG_CHEATS = DebugCheatsChecked;
}

void TVynDebugControls::PassabilityChange(uint16_t Position) {
    const bool allowed = ViewsAllowed();
    // Position 0 means off. At 3, with views allowed, the wires go on, the label names passability
    // 3 and the switch gets 3. With views denied the label still changes, but both switches are
    // off.
    SW_SHOW_TERRAIN_WIRES = Position != 0 && allowed;
    if (FPassability) FPassability->MaxValue = 14;
    if (FPassabilityLabel) FPassabilityLabel->SetCaption(Position == 0 ? "" : PassabilityName(TPassability(Position)));
    SW_SHOW_PASSABILITY = gGameApp && allowed ? uint8_t(Position) : 0;
}

std::string TVynDebugControls::PassabilityLabel() const {
    return FPassabilityLabel ? FPassabilityLabel->Caption : "";
}

void TVynDebugControls::AngleChange(uint16_t Position) {
    // The cast gives null for a missing pool and for one of another kind; then neither the switch
    // nor the label changes.
    auto* pool = dynamic_cast<TRenderPoolGL*>(gRenderPool);
    if (!pool) return;
    SW_DEBUG_3D_VIEW = Position != 0;
    if (FAngleLabel) FAngleLabel->SetCaption("Angle " + std::to_string(Position));
    // The slider runs from 0 to 90 and the pool gets the negative: 30 becomes -30, with the other
    // two angles at 0. Rendering at once lets the view follow the slider.
    pool->SetDebugAngles(-int32_t(Position), 0, 0);
    if (gMain) gMain->Render();
}

std::string TVynDebugControls::AngleLabel() const {
    return FAngleLabel ? FAngleLabel->Caption : "";
}

void TVynDebugControls::SpeedX300(bool Checked) {
    if (!gGame || (gGame->IsMultiplayer() && !SW_MULTIPLAYER_SPEEDUP)) return;
    gGame->SetSpeed(Checked ? 300 : 1);
}

void TVynDebugControls::PlayerClick(int32_t Index) {
    if (!gGame || gGame->Mode == sm_MapEditor || gGame->IsMultiplayer() || !PlayersExist()) return;
    // The radio group has eight items whatever the game holds: with 5 players the item "8", index
    // 7, changes nothing.
    if (Index >= 0 && Index < gPlayers->Count()) gLocalPlayer = &gPlayers->GetPlayer(Index);
}

void TVynDebugControls::Stop() {
    if (!gGame || !gGameApp) return;
    // The editor ends with a result of its own, so StopGame can tell it from a cancelled game.
    gGameApp->StopGame(gGame->Mode == sm_MapEditor ? gr_MapEdEnd : gr_Cancel, "");
}

void TVynDebugControls::ExportFonts() {
    try {
        LogAssert(gResource != nullptr && gResource->Fonts() != nullptr,
                  "Can't export Fonts cos they aren't loaded yet");
    } catch (const EGameError&) {
        return;
    }
    gResource->Fonts()->ExportFonts(gGameApp && gGameApp->GameSettings ? gGameApp->GameSettings->Locale() : "eng");
}

void TVynDebugControls::ExportTexts() {
    if (!gLocales) return;
    for (int32_t i = 0; i < gLocales->Count(); i++) {
        // One library for each locale, living for a single pass, so the texts of one language are
        // gone before the next is made.
        TTextLibrary lib(ExeDir + "data/text/", gLocales->GetLocaleByIndex(i).Code);
        lib.ExportTextLibraries();
    }
}

void TVynDebugControls::ExportSounds() {
    if (gSoundLib) gSoundLib->ExportSoundsDat();
}

void TVynDebugControls::ExportSprites(int32_t Set) {
    if (Set < 0 || Set > 4 || !gResource || !gResource->Sprites()) return;
    gResource->Sprites()->ExportSetToPNG(TRXType(Set));
}

void TVynDebugControls::ExportTreeAnim() {
    if (gResource) gResource->ExportTreeAnim();
}

void TVynDebugControls::ExportHouseAnim() {
    if (gResource) gResource->ExportHouseAnim();
}

void TVynDebugControls::ExportUnitAnim() {
    if (gResource) gResource->ExportUnitAnim();
}

// Gated like the other debug views: in multiplayer only with its cheat switch.
void TVynDebugControls::ExportDeliverLists() {
    if (!PlayersExist() || !ViewsAllowed()) return;
    // The numbers start at 0, as in Player_0_Deliver_List.txt, and the files go into ExeDir
    // itself, not into its Export folder.
    for (int32_t n = 0; n < gPlayers->Count(); n++)
        gPlayers->GetPlayer(n).Deliveries.Queue.ExportToFile(ExeDir + "Player_" + std::to_string(n) +
                                                             "_Deliver_List.txt");
}

void TVynDebugControls::ShowAIAttacks() {
    if (!PlayersExist() || !ViewsAllowed()) return;
    std::string text;
    for (int32_t n = 0; n < gPlayers->Count(); n++) {
        const TVynPlayer& p = gPlayers->GetPlayer(n);
        // A player without an AI still gets the number, followed by an empty line, so the list
        // shows all players.
        text += std::to_string(n) + sLineBreak + (p.AI ? p.AI->Attacks.FormatAsText() : "") + sLineBreak;
    }
    ShowMessageDialog(text, "Show AI Attacks", bi_Information);
}

void TVynDebugControls::ExportHousesDat() {
    if (!gResource || !gResource->HouseDat()) return;
    // Comes first, since the export writes into this folder and it may not exist yet.
    ForceDirectories(ExeDir + "Export/");
    gResource->HouseDat()->ExportCSV(ExeDir + "Export/houses.dat.csv");
}
