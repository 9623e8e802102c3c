// The player and mission tabs (colour, blocked and allowed houses, alliances, player types) and the
// editor's menu with its save, load and quit pages.
#include "Vyn_InterfaceMapEditor.h"

#include "Vyn_CommonUtils.h"
#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_Log.h"
#include "Vyn_MapEdCommon.h"
#include "Vyn_Maps.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_ScreenNames.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"
#include "players/Vyn_PlayersCollection.h"

using mapedit::Contains;
using mapedit::Txt;

namespace {

// Keeps no pointer to the label, so this suits captions that stay fixed. A text that changes
// later, such as Label_SaveExists, is created directly and stored in a member.
void Title(TVynPanel* Page, const std::string& Text) {
    new TVynLabel(Page, 100, 10, 184, 20, Text, fnt_Outline, ta_Center);
}

// Leaves OnClick unset. Both callers keep the pointer and attach ShowEditorPage, which receives
// the pressed button as Sender and tells the sub-tabs apart by it.
TVynButton* SubTab(TVynPanel* Tab, int32_t X, uint16_t Icon) {
    return new TVynButton(Tab, X, 4, 36, 24, Icon, rx_GUI, bb_Game);
}

// Guards access to players by index: the grids are built for eight players, while gPlayers may be
// null or hold fewer. With 3 players, indices 0 to 2 pass and 3 fails.
bool PlayerExists(int32_t I) {
    return gPlayers && I >= 0 && I < gPlayers->Count();
}

} // namespace

// Builds the controls without reading any player. The block house marks start with sprite 0 and
// get their real state from RefreshBlockHouses.
void TVynMapEdInterface::CreatePlayerTab() {
    Panel_Player = new TVynPanel(Panel_Common, 0, 128, 196, 428);
    static const std::array<std::pair<int32_t, uint16_t>, 3> tabs{{{8, 41}, {48, 382}, {88, 38}}};
    for (size_t i = 0; i < tabs.size(); i++) {
        Button_Player_Tabs[i] = SubTab(Panel_Player, tabs[i].first, tabs[i].second);
        Button_Player_Tabs[i]->OnClick = [this](TVynControl* Sender) { ShowEditorPage(Sender); };
    }

    Panel_Goals = new TVynPanel(Panel_Player, 0, 28, 196, 400);
    Title(Panel_Goals, "Goals");

    Panel_Color = new TVynPanel(Panel_Player, 0, 28, 196, 400);
    Title(Panel_Color, "Colors");
    new TVynBevel(Panel_Color, 8, 30, 180, 210);
    ColorSwatch_Color = new TVynColorSwatch(Panel_Color, 10, 32, 16, 16, 11);
    // Starts as 256 zeros, so the swatch gets a list of full length even when the palettes are not
    // loaded. Otherwise entry i holds palette colour i.
    std::vector<uint32_t> colors(256, 0);
    if (gResource && gResource->Palettes())
        for (int32_t i = 0; i < 256; i++)
            colors[size_t(i)] = gResource->Palettes()->DefaultPalette().Color32(uint8_t(i));
    ColorSwatch_Color->SetColors(colors);
    ColorSwatch_Color->OnChange = [this](TVynControl*) { ColorClick(); };

    Panel_BlockHouse = new TVynPanel(Panel_Player, 0, 28, 196, 400);
    Title(Panel_BlockHouse, "Block houses");
    for (int32_t i = 1; i <= 27; i++) {
        // BuildHouseOrder counts from 0 and the tag from 1, hence i - 1. BlockHouseClick and
        // RefreshBlockHouses index the same order, which is what keeps button, mark and house kind
        // matched.
        const THouseKind kind = TVynInterfaceGamePlay::BuildHouseOrder[size_t(i - 1)];
        const TVynHouseDatClass* dat = mapedit::HouseDat(kind);
        // Five buttons to a row, 37 pixels apart. Button 7 has index 6, which gives column 1 and
        // row 1, so it lands at x = 45, y = 67.
        const int32_t x = 8 + 37 * ((i - 1) % 5), y = 30 + 37 * ((i - 1) / 5);
        auto* b = new TVynButtonFlat(Panel_BlockHouse, x, y, 33, 33,
                                     dat ? uint16_t(dat->IconSprite()) : uint16_t(0));
        b->Hint = dat ? dat->DisplayName() : std::string();
        b->Tag = i;
        b->OnClick = [this](TVynControl* Sender) { BlockHouseClick(Sender); };
        Button_BlockHouse[size_t(i - 1)] = b;
        auto* mark = new TVynImage(Panel_BlockHouse, x + 13, y + 13, 16, 16, 0, rx_GUIMain);
        // The mark lies on top of its button, so it must not be hitable, or it would take the
        // clicks meant for the button.
        mark->Hitable = false;
        Image_BlockHouse[size_t(i - 1)] = mark;
    }
}

void TVynMapEdInterface::CreateMissionTab() {
    Panel_Mission = new TVynPanel(Panel_Common, 0, 128, 196, 428);
    for (size_t i = 0; i < 2; i++) {
        Button_Mission_Tabs[i] = SubTab(Panel_Mission, 8 + 40 * int32_t(i), 41);
        Button_Mission_Tabs[i]->OnClick = [this](TVynControl* Sender) { ShowEditorPage(Sender); };
    }

    Panel_Alliances = new TVynPanel(Panel_Mission, 0, 28, 196, 400);
    Title(Panel_Alliances, "Alliances");
    for (int32_t i = 0; i < 8; i++) {
        new TVynLabel(Panel_Alliances, 34 + 20 * i, 30, std::to_string(i + 1), fnt_Outline, ta_Center);
        new TVynLabel(Panel_Alliances, 12, 50 + 25 * i, std::to_string(i + 1), fnt_Outline, ta_Center);
    }
    for (int32_t r = 0; r < 8; r++)
        for (int32_t c = 0; c < 8; c++) {
            // The small font keeps a gap between the boxes of neighbouring columns.
            auto* box = new TVynCheckBox(Panel_Alliances, 30 + 20 * c, 50 + 25 * r, 18, 16, "", fnt_Grey);
            // Packs row and column into one number, which AlliancesChange unpacks with / 8 and %
            // 8. Row 2, column 5 gives 21, and 21 / 8 = 2, 21 % 8 = 5.
            box->Tag = 8 * r + c;
            box->OnClick = [this](TVynControl* Sender) { AlliancesChange(Sender); };
            CheckBox_Alliances[size_t(r)][size_t(c)] = box;
        }
    // Created checked and then disabled, so the user cannot switch it off. AlliancesChange reads
    // it to decide whether the opposite box follows a click.
    CheckBox_AlliancesSym = new TVynCheckBox(Panel_Alliances, 12, 250, 176, 20, "Symmetrical", fnt_Metal);
    CheckBox_AlliancesSym->Checked = true;
    CheckBox_AlliancesSym->Disable();

    Panel_PlayerTypes = new TVynPanel(Panel_Mission, 0, 28, 196, 400);
    Title(Panel_PlayerTypes, "Player types");
    new TVynLabel(Panel_PlayerTypes, 12, 30, "#", fnt_Grey, ta_Left);
    new TVynLabel(Panel_PlayerTypes, 32, 30, "Human", fnt_Grey, ta_Left);
    new TVynLabel(Panel_PlayerTypes, 102, 30, "Computer", fnt_Grey, ta_Left);
    for (int32_t r = 0; r < 8; r++) {
        new TVynLabel(Panel_PlayerTypes, 12, 50 + 25 * r, std::to_string(r + 1), fnt_Outline, ta_Left);
        for (int32_t k = 0; k < 2; k++) {
            auto* box =
                new TVynCheckBox(Panel_PlayerTypes, k == 0 ? 51 : 121, 48 + 25 * r, 22, 20, "", fnt_Metal);
            // The tag holds the row alone, so both boxes of a player carry the same number.
            // PlayerTypesChange finds out which column was clicked by looking the sender up in the
            // array of human boxes.
            box->Tag = r;
            box->OnClick = [this](TVynControl* Sender) { PlayerTypesChange(Sender); };
            (k == 0 ? CheckBox_PlayerHuman : CheckBox_PlayerComputer)[size_t(r)] = box;
        }
    }
}

// Buttons that move between pages share one handler, which passes the pressed button to
// ShowEditorPage. Buttons that save, load or quit get handlers of their own.
void TVynMapEdInterface::CreateMenuPages() {
    const TNotifyEvent page = [this](TVynControl* Sender) { ShowEditorPage(Sender); };
    // Captures the locals by reference, which is valid because the helper is called within this
    // method alone. The handler it assigns captures just the screen.
    auto button = [&](TVynPanel* P, int32_t X, int32_t Y, int32_t W, const std::string& Caption) {
        auto* b = new TVynButton(P, X, Y, W, 30, Caption, bb_Game);
        b->Hint = Caption;
        b->OnClick = page;
        return b;
    };
    auto folders = [](TVynPanel* P, int32_t Y) {
        auto* g = new TVynRadioGroup(P, 12, Y, 176, 35, fnt_Grey);
        // The order of the two items matters: SaveChange, LoadClick and the map list methods take
        // index 1 as multiplayer and any other index as single player.
        g->Items = {Txt(1825), Txt(1824)};
        g->ItemIndex = 0;
        return g;
    };

    Panel_Menu = new TVynPanel(Panel_Common, 0, 128, 196, 400);
    Button_Menu_Save = button(Panel_Menu, 8, 20, 180, Txt(157));
    Button_Menu_Load = button(Panel_Menu, 8, 60, 180, Txt(156));
    Button_Menu_Settings = button(Panel_Menu, 8, 100, 180, Txt(161));
    Button_Menu_Settings->Disable();
    Button_Menu_Quit = button(Panel_Menu, 8, 180, 180, Txt(162));

    Panel_Save = new TVynPanel(Panel_Common, 0, 128, 196, 400);
    const TNotifyEvent save = [this](TVynControl* Sender) { SaveChange(Sender); };
    new TVynBevel(Panel_Save, 8, 30, 180, 37);
    Radio_Save_MapType = folders(Panel_Save, 32);
    Radio_Save_MapType->OnChange = save;
    new TVynLabel(Panel_Save, 100, 90, 184, 20, "Save map", fnt_Outline, ta_Center);
    Edit_SaveName = new TVynEdit(Panel_Save, 8, 110, 180, 20, fnt_Grey);
    // Filters what can be typed, but SaveChange still checks the whole name, since a name can be
    // unusable although each of its characters is allowed, an empty one for example.
    Edit_SaveName->AllowedChars = acFileName;
    Edit_SaveName->OnChange = save;
    Label_SaveExists =
        new TVynLabel(Panel_Save, 100, 140, 184, 20, "Map already exists", fnt_Outline, ta_Center);
    CheckBox_SaveExists = new TVynCheckBox(Panel_Save, 8, 160, 180, 20, "Overwrite", fnt_Metal);
    CheckBox_SaveExists->OnClick = save;
    Button_SaveSave = new TVynButton(Panel_Save, 8, 180, 180, 30, "Save", bb_Game);
    Button_SaveSave->OnClick = save;
    Button_SaveCancel = new TVynButton(Panel_Save, 8, 220, 180, 30, "Cancel", bb_Game);
    Button_SaveCancel->OnClick = page;

    Panel_Load = new TVynPanel(Panel_Common, 0, 108, 196, 400);
    new TVynLabel(Panel_Load, 8, 2, "Available maps", fnt_Outline, ta_Left);
    new TVynBevel(Panel_Load, 8, 20, 184, 38);
    Radio_Load_MapType = folders(Panel_Load, 22);
    Radio_Load_MapType->OnChange = [this](TVynControl*) { LoadFolderChange(); };
    List_Load = new TVynListBox(Panel_Load, 8, 75, 184, 205, fnt_Grey, bb_Game);
    List_Load->SetItemHeight(18);
    Button_Load = new TVynButton(Panel_Load, 8, 290, 184, 30, "Load", bb_Game);
    Button_Load->OnClick = [this](TVynControl*) { LoadClick(); };
    Button_LoadCancel = new TVynButton(Panel_Load, 8, 325, 184, 30, "Cancel", bb_Game);
    Button_LoadCancel->OnClick = page;

    Panel_Quit = new TVynPanel(Panel_Common, 0, 128, 200, 400);
    new TVynLabel(Panel_Quit, 100, 40, 192, 40, "Any unsaved|changes will be lost", fnt_Outline, ta_Center);
    Button_Quit_Yes = button(Panel_Quit, 8, 100, 180, Txt(159));
    // Replaces the page handler that the helper has just set. The "no" button below keeps it and
    // so goes through ShowEditorPage.
    Button_Quit_Yes->OnClick = [this](TVynControl*) { QuitClick(); };
    Button_Quit_No = button(Panel_Quit, 8, 140, 180, Txt(160));
}

// --- Player tab ---

void TVynMapEdInterface::ColorClick() {
    if (!gLocalPlayer) return;
    // The colour has to be stored before UpdatePlayerColors is called, because that method takes
    // no argument and can learn of the new colour from the player alone.
    gLocalPlayer->FlagColor = ColorSwatch_Color->GetColor();
    UpdatePlayerColors();
}

// Each click moves the house one step round a cycle: neither flag, blocked, allowed, neither. The
// mark is changed together with the flags, so no full refresh is needed.
void TVynMapEdInterface::BlockHouseClick(TVynControl* Sender) {
    // The tag becomes an array index below, so anything outside 1..27 is turned away first.
    if (!gLocalPlayer || !Sender || Sender->Tag < 1 || Sender->Tag > 27) return;
    const size_t i = size_t(Sender->Tag - 1);
    const THouseKind h = TVynInterfaceGamePlay::BuildHouseOrder[i];
    TVynPlayerStats& st = gLocalPlayer->Stats;
    const bool blocked = st.HouseBlocked[h], allowed = st.HouseGranted[h];
    if (!blocked && !allowed) {
        st.HouseBlocked[h] = true;
        Image_BlockHouse[i]->TexID = 32;
    } else if (blocked && !allowed) {
        st.HouseBlocked[h] = false;
        st.HouseGranted[h] = true;
        Image_BlockHouse[i]->TexID = 33;
    } else {
        // Reached when the house is allowed, and also when both flags are set. Such a pair is
        // cleared in one click and the cycle starts again from neither.
        st.HouseBlocked[h] = false;
        st.HouseGranted[h] = false;
        Image_BlockHouse[i]->TexID = 0;
    }
}

// Reloads the marks from the active player's flags, so it has to run whenever another player
// becomes active. Without a local player the marks stay as they were.
void TVynMapEdInterface::RefreshBlockHouses() {
    if (!gLocalPlayer) return;
    const TVynPlayerStats& st = gLocalPlayer->Stats;
    for (size_t i = 0; i < Image_BlockHouse.size(); i++) {
        const THouseKind h = TVynInterfaceGamePlay::BuildHouseOrder[i];
        const bool blocked = st.HouseBlocked[h], allowed = st.HouseGranted[h];
        // Also covers both flags being set, a state that clicking does not produce, and gives it a
        // sprite of its own. The other numbers must match those in BlockHouseClick.
        Image_BlockHouse[i]->TexID = blocked && allowed ? 24 : blocked ? 32 : allowed ? 33 : 0;
    }
}

// --- Mission tab ---

void TVynMapEdInterface::AlliancesChange(TVynControl* Sender) {
    if (!Sender) {
        for (int32_t r = 0; r < 8; r++)
            for (int32_t c = 0; c < 8; c++) {
                TVynCheckBox* box = CheckBox_Alliances[size_t(r)][size_t(c)];
                const bool exists = PlayerExists(r) && PlayerExists(c);
                box->SetEnabled(exists);
                // Testing exists first keeps gPlayers from being used when it is null or too
                // short. A box for an absent player ends up unchecked as well as disabled.
                box->Checked = exists && gPlayers->CheckAlliance(r, c) == at_Ally;
            }
        return;
    }
    const int32_t r = Sender->Tag / 8, c = Sender->Tag % 8;
    if (!PlayerExists(r) || !PlayerExists(c)) return;
    TVynCheckBox* box = CheckBox_Alliances[size_t(r)][size_t(c)];
    // An alliance is stored per direction: this writes how player r regards player c and leaves
    // the opposite view alone.
    gPlayers->GetPlayer(r).SetAlliance(c, box->Checked ? at_Ally : at_Enemy);
    if (CheckBox_AlliancesSym->Checked) {
        CheckBox_Alliances[size_t(c)][size_t(r)]->Checked = box->Checked;
        // Copies the value just written for r, so it must come after that call. Ticking row 2,
        // column 5 thus makes 5 an ally of 2 and 2 an ally of 5. On the diagonal both steps touch
        // the same box.
        gPlayers->GetPlayer(c).SetAlliance(r, gPlayers->GetPlayer(r).GetAlliance(c));
    }
}

void TVynMapEdInterface::PlayerTypesChange(TVynControl* Sender) {
    if (!Sender) {
        for (int32_t r = 0; r < 8; r++) {
            const bool exists = PlayerExists(r);
            CheckBox_PlayerHuman[size_t(r)]->SetEnabled(exists);
            CheckBox_PlayerComputer[size_t(r)]->SetEnabled(exists);
            CheckBox_PlayerHuman[size_t(r)]->Checked =
                exists && gPlayers->GetPlayer(r).PlayerType == pct_Human;
            CheckBox_PlayerComputer[size_t(r)]->Checked =
                exists && gPlayers->GetPlayer(r).PlayerType == pct_Computer;
        }
        return;
    }
    // Every existing player is first made a computer, and the clicked one may become human
    // afterwards, so one click leaves at most one human. Clicking a computer box leaves none.
    for (int32_t r = 0; r < 8; r++) {
        if (!PlayerExists(r)) continue;
        gPlayers->GetPlayer(r).PlayerType = pct_Computer;
        CheckBox_PlayerHuman[size_t(r)]->Checked = false;
        CheckBox_PlayerComputer[size_t(r)]->Checked = true;
    }
    const int32_t r = Sender->Tag;
    // A human box that was already ticked ends up ticked again, because its own new state is not
    // consulted.
    if (Contains(CheckBox_PlayerHuman, Sender) && PlayerExists(r)) {
        CheckBox_PlayerHuman[size_t(r)]->Checked = true;
        CheckBox_PlayerComputer[size_t(r)]->Checked = false;
        gPlayers->GetPlayer(r).PlayerType = pct_Human;
    }
}

// --- Save, load, quit ---

void TVynMapEdInterface::SaveChange(TVynControl* Sender) {
    const std::string name = Edit_SaveName->Text;
    const bool multiplayer = Radio_Save_MapType->ItemIndex == 1;
    // What the writer would refuse, or would write somewhere else, is never offered.
    const bool valid = MayWriteFileNamed(name);
    if (Sender == Edit_SaveName || Sender == Radio_Save_MapType) {
        const bool exists = valid && FileExists(MapFilePath(name, "dat", multiplayer));
        // Restores the wording, because a failed save puts its reason into this same label.
        Label_SaveExists->SetCaption("Map already exists");
        Label_SaveExists->SetVisible(exists);
        CheckBox_SaveExists->SetVisible(exists);
        // Consent to overwrite belongs to one name and folder, so a change of either withdraws it.
        // An existing map then keeps the save button disabled until the box is ticked again.
        CheckBox_SaveExists->Checked = false;
        Button_SaveSave->SetEnabled(valid && !exists);
    } else if (Sender == CheckBox_SaveExists) {
        Button_SaveSave->SetEnabled(valid && CheckBox_SaveExists->Checked);
    } else if (Sender == Button_SaveSave) {
        // The name is checked again at the moment of saving, and a game must be running to write
        // from.
        if (!valid || !gGame) return;
        const std::string dat = MapFilePath(name, "dat", multiplayer);
        const std::string map = MapFilePath(name, "map", multiplayer);
        std::string failure;
        try {
            gGame->SaveEditorMap(name, multiplayer);
            // Returning without an exception is not enough to count as success: both the dat and
            // the map file have to be there afterwards.
            if (!FileExists(dat) || !FileExists(map)) failure = "The map was not written";
        } catch (const EGameError& E) {
            failure = E.what();
        }
        if (!failure.empty()) {
            // A save that wrote nothing is never reported as done: the page stays, with the reason.
            LogLine("Map editor save failed: " + failure);
            Label_SaveExists->SetCaption(failure);
            Label_SaveExists->Show();
            return;
        }
        UpdatePlayerColors();
        PlayerButtonClick(nullptr);
        // Taken from the game after the save rather than from the edit box, so the screen shows
        // the name the game now carries.
        Label_MapName->SetCaption(gGame->GameName);
        ShowEditorPage(Button_Tabs[4]);
    }
}

void TVynMapEdInterface::RefreshMapsList() {
    // Both scans are stopped, not just the chosen one, since the folder may have been switched
    // while the other was still running.
    MapsSP->TerminateScan();
    MapsMP->TerminateScan();
    List_Load->Clear();
    // The -1 tells MapsScanUpdate that no row is chosen yet, so it may pick the first one once
    // names arrive.
    List_Load->ItemIndex = -1;
    TVynMapsCollection& maps = Radio_Load_MapType->ItemIndex == 1 ? *MapsMP : *MapsSP;
    maps.Refresh([this](TVynMapsCollection&) { MapsScanUpdate(); });
}

// Runs as the callback of Refresh and rebuilds the whole list from the names known so far. The
// first row is chosen only while nothing is, so a later call does not move an existing choice.
void TVynMapEdInterface::MapsScanUpdate() {
    const TVynMapsCollection& maps = Radio_Load_MapType->ItemIndex == 1 ? *MapsMP : *MapsSP;
    List_Load->SetItems(maps.GetMapNamesText());
    if (List_Load->ItemIndex == -1 && List_Load->Count() > 0) List_Load->ItemIndex = 0;
}

void TVynMapEdInterface::LoadFolderChange() {
    RefreshMapsList();
}

void TVynMapEdInterface::LoadClick() {
    const int32_t i = List_Load->ItemIndex;
    // An empty list or a missing choice ends here, which makes the GetItem call below valid.
    if (i < 0 || i >= List_Load->Count()) return;
    const std::string name = List_Load->GetItem(i);
    const bool multiplayer = Radio_Load_MapType->ItemIndex == 1;
    // The name goes into a file path, so one that fails the check is dropped and the screen stays
    // as it is.
    if (!IsSafeName(name)) return;
    // Starting the new editor game frees this screen: after the click has left the control tree.
    MasterControl->Defer([name, multiplayer] {
        if (!gGameApp) return;
        gGameApp->StartMapEditor(MapFilePath(name, "dat", multiplayer), 0, 0);
        if (gGame)
            if (auto* editor = dynamic_cast<TVynMapEdInterface*>(gGame->ActiveInterface.get()))
                editor->SetMapFolderChoice(multiplayer);
    });
}

void TVynMapEdInterface::QuitClick() {
    // Deferred like loading, so that the game is not stopped while this button's click is still
    // being handled. The lambda captures nothing and therefore does not depend on the screen.
    MasterControl->Defer([] {
        if (gGameApp) gGameApp->StopGame(gr_MapEdEnd, "");
    });
}

// Sets both pages alike, so after a load the save page also starts with the folder the map came
// from.
void TVynMapEdInterface::SetMapFolderChoice(bool Multiplayer) {
    Radio_Load_MapType->ItemIndex = Multiplayer ? 1 : 0;
    Radio_Save_MapType->ItemIndex = Multiplayer ? 1 : 0;
}
