// The end-to-end test's eyes: runs the game application headless with the real gameplay screen,
// beside the program in its folder, so that the test clicks where the program draws and checks
// what a save holds.
//   qor_e2e_probe plan WIDTH HEIGHT   the clicks that plan the demo mission's first house and its
//                                     road in a window of that size, and the game menu's controls;
//                                     the clicks are tried here first and the house built
//                                     and then the clicks that select the town's militia and
//                                     send it off by a right click, tried the same way
//   qor_e2e_probe editor WIDTH HEIGHT NAME
//                                     from the main menu: a 32 x 32 map made in the map editor
//                                     (three tiles painted, a store), saved as NAME from the
//                                     editor's menu, found on the single map page and started,
//                                     then the game quit back to the main menu
//   qor_e2e_probe map NAME X Y ...   the terrain of those tiles and the local player's houses
//                                     of Maps/NAME, started as the program starts it
//   qor_e2e_probe save NAME           the tick, the local player's houses and its group
//                                     commanders with their orders, of Saves/NAME.sav
//   qor_e2e_probe lobby WIDTH HEIGHT PORT
//                                     from the main menu: hosting on the port by the host
//                                     pop-up, a joiner of its own that gets ready once a map is
//                                     chosen, the demo map chosen from the lobby's map list, a
//                                     computer player on the first empty row, a chat line, Start
//   qor_e2e_probe tour WIDTH HEIGHT   every page of the main menu, both pop-ups, the gameplay
//                                     screen's pages and panels and the editor's tabs, as lines
//                                     of clicks, keys and screenshots for the test to repeat
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScreenTiles.h"
#include "Vyn_CursorState.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameCommands.h"
#include "Vyn_Paths.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_Screens.h"
#include "Vyn_MainLoopQueue.h"
#include "Vyn_Maps.h"
#include "Vyn_Networking.h"
#include "Vyn_Settings.h"
#include "Vyn_Terrain.h"
#include "editor/Vyn_InterfaceMapEditor.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"
#include "menu/Vyn_InterfaceMainMenu.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_Units_Warrior.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

class TQuietServices : public TVynGameScreenServices {
public:
    void ShowWarning(const std::string& Text, const std::string&) override {
        std::fprintf(stderr, "warning: %s\n", Text.c_str());
    }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

// The program's screens, the main menu included.
class TMenuServices : public TQuietServices {
public:
    std::unique_ptr<TVynMainMenu> CreateMainMenu(uint16_t Width, uint16_t Height) override {
        return CreateMainMenuScreen(Width, Height);
    }
};

[[noreturn]] void Fail(const std::string& Text) {
    std::fprintf(stderr, "qor_e2e_probe: %s\n", Text.c_str());
    std::exit(1);
}

TVynInterfaceGamePlay* Screen() {
    TVynInterfaceGamePlay* s = gGame ? dynamic_cast<TVynInterfaceGamePlay*>(gGame->ActiveInterface.get()) : nullptr;
    if (!s || !gLocalPlayer) Fail("no game runs with the gameplay screen");
    return s;
}

TVynPointI Middle(const TVynControl* C) {
    return {C->AbsLeft() + C->Width / 2, C->AbsTop() + C->Height / 2};
}

void Print(const std::string& Name, TVynPointI P) {
    std::printf("%s %d %d\n", Name.c_str(), P.X, P.Y);
}

bool IsRoad(TVynPoint P) {
    return gTerrain->Land(P).TileOverlay == to_Road;
}

struct TSite {
    THouseKind Kind = hk_None;
    size_t Button = 0;
    TVynPoint Entrance{};
    std::vector<TVynPoint> Road; // from below the entrance to the tile before a laid road
};

// The cheapest house the player may build that takes wares (its panel's delivery switch works),
// on the nearest seen tile around the view's middle
// where its plan fits and a straight road of one to six new tiles leads from below its entrance
// to a laid road.
TSite FindSite(TVynInterfaceGamePlay& S) {
    TSite site;
    int32_t best = 1 << 30;
    for (size_t i = 0; i < TVynInterfaceGamePlay::BuildHouseOrder.size(); i++) {
        const THouseKind k = TVynInterfaceGamePlay::BuildHouseOrder[i];
        if (!gLocalPlayer->Stats.CanBuildHouse(k) || !gResource->HouseDat()->GetHouseDat(k).AcceptsWares()) continue;
        const auto& dat = gResource->HouseDat()->GetHouseDat(k).Dat;
        if (dat.WoodCost + dat.StoneCost < best) {
            best = dat.WoodCost + dat.StoneCost;
            site.Kind = k;
            site.Button = i;
        }
    }
    if (site.Kind == hk_None) Fail("the player may build no house");
    const TVynPointF view = S.ViewPosition();
    const int32_t cx = int32_t(view.X), cy = int32_t(view.Y);
    auto seenFree = [](int32_t X, int32_t Y) {
        const TVynPoint p{uint16_t(X), uint16_t(Y)};
        return X >= 2 && Y >= 2 && X < gTerrain->MapX - 1 && Y < gTerrain->MapY - 1 &&
               gLocalPlayer->FogOfWar.TileVisibility(p.X, p.Y, false) > 0;
    };
    for (int32_t r = 2; r <= 9; r++)
        for (int32_t y = cy - r; y <= cy + r; y++)
            for (int32_t x = cx - r; x <= cx + r; x++) {
                if (std::max(std::abs(x - cx), std::abs(y - cy)) != r || !seenFree(x, y)) continue;
                const TVynPoint e{uint16_t(x), uint16_t(y)};
                if (!gLocalPlayer->CanAddHousePlan(e, site.Kind)) continue;
                for (const TVynPointI d : {TVynPointI{0, 1}, TVynPointI{-1, 0}, TVynPointI{1, 0}}) {
                    std::vector<TVynPoint> road;
                    for (int32_t n = 0; n < 7; n++) {
                        const int32_t tx = x + d.X * n, ty = y + 1 + d.Y * n;
                        if (!seenFree(tx, ty)) break;
                        const TVynPoint t{uint16_t(tx), uint16_t(ty)};
                        if (IsRoad(t)) {
                            if (!road.empty()) {
                                site.Entrance = e;
                                site.Road = road;
                                return site;
                            }
                            break;
                        }
                        if (!gLocalPlayer->CanAddFieldPlan(t, ft_Road)) break;
                        road.push_back(t);
                    }
                }
            }
    Fail("no site for a house plan with a road near the start");
}

// A pixel over the tile inside the map view, beside the tool column.
TVynPointI Pixel(TVynInterfaceGamePlay& S, TVynPoint Tile) {
    const std::optional<TVynPointI> p = PixelOverTile(*S.View.Viewport, Tile);
    if (!p || p->X < S.View.Viewport->ToolbarWidth || p->X >= S.View.Viewport->ScreenWidth || p->Y < 0 ||
        p->Y >= S.View.Viewport->ScreenHeight)
        Fail("no pixel in view over tile " + std::to_string(Tile.X) + "," + std::to_string(Tile.Y));
    return *p;
}

// The pixel of the minimap that moves the view to the tile.
TVynPointI MinimapPixel(TVynInterfaceGamePlay& S, TVynPoint Tile) {
    const TVynMinimapView& m = *S.MinimapView;
    for (int32_t y = m.AbsTop(); y < m.AbsTop() + m.Height; y++)
        for (int32_t x = m.AbsLeft(); x < m.AbsLeft() + m.Width; x++)
            if (m.LocalToMapCoords(x, y, 0) == Tile) return {x, y};
    Fail("no minimap pixel over tile " + std::to_string(Tile.X) + "," + std::to_string(Tile.Y));
}

void Click(TVynGameApp& App, TVynPointI P) {
    App.MouseMove(0, P.X, P.Y);
    App.MouseDown(mbLeft, TShiftState{ssLeft}.Bits(), P.X, P.Y);
    App.MouseUp(mbLeft, 0, P.X, P.Y);
}

TVynHouse* HouseAt(TVynPoint Entrance, THouseKind Kind) {
    TVynHouse* h = gLocalPlayer->HousesHitTest(Entrance.X, Entrance.Y);
    return h && h->HouseKind == Kind ? h : nullptr;
}

// The local player's first living group commander.
TVynUnitWarrior* Commander() {
    for (int32_t i = 0; i < gLocalPlayer->Units.Count(); i++)
        if (auto* w = dynamic_cast<TVynUnitWarrior*>(gLocalPlayer->Units.GetUnit(i));
            w && w->IsCommander() && !w->IsDeadOrDying())
            return w;
    return nullptr;
}

// A seen walkable tile with no unit, about six tiles west of the commander.
TVynPoint WalkTarget(TVynPoint From) {
    for (int32_t r = 0; r < 6; r++)
        for (int32_t y = From.Y - r; y <= From.Y + r; y++)
            for (int32_t x = From.X - 6 - r; x <= From.X - 6 + r; x++) {
                const TVynPoint p{uint16_t(x), uint16_t(y)};
                if (x < 2 || y < 2 || x >= gTerrain->MapX - 1 || y >= gTerrain->MapY - 1) continue;
                if (gLocalPlayer->FogOfWar.TileVisibility(p.X, p.Y, false) > 0 && gTerrain->TileIsWalkable(p) &&
                    !gTerrain->FindUnitAt(p) && !gPlayers->HousesHitTest(x, y))
                    return p;
            }
    Fail("no tile to send the militia to");
}

// The clicks in the order the test gives them, each tried here as the window would send it.
int Plan(int32_t Width, int32_t Height) {
    TQuietServices services;
    TVynGameApp app(nullptr, uint16_t(Width), uint16_t(Height), false, nullptr, nullptr, nullptr, &services);
    app.Resize(uint32_t(Width), uint32_t(Height));
    app.StartSingleMap(ExeDir + "Maps/Highlands/Highlands.dat", "Highlands");
    TVynInterfaceGamePlay& s = *Screen();
    const TSite site = FindSite(s);
    std::vector<std::pair<std::string, TVynPointI>> clicks;
    auto click = [&](const std::string& Name, TVynPointI P) {
        clicks.push_back({Name, P});
        Click(app, P);
    };

    // The house plan and its road; the road tool ends with the build page.
    click("build_tab", Middle(s.Button_Tabs[0]));
    click("house_button", Middle(s.Button_BuildHouse[site.Button]));
    click("house_tile", Pixel(s, site.Entrance));
    for (const TVynPoint& t : site.Road) click("road_tile", Pixel(s, t));
    click("return_button", Middle(s.Button_Return));
    gGame->GameTimerTick();
    if (!gLocalPlayer->BuildList.HousePlanList.HasPlan(site.Entrance)) Fail("the clicks planned no house");
    for (const TVynPoint& t : site.Road)
        if (gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(t) != ft_Road && !IsRoad(t))
            Fail("the clicks planned no road at " + std::to_string(t.X) + "," + std::to_string(t.Y));

    // The militia stands below the first view: the minimap brings it in; a click selects its
    // commander and a right click on a tile sends the group there.
    TVynUnitWarrior* militia = Commander();
    if (!militia) Fail("the town has no militia");
    const TVynPoint target = WalkTarget(militia->CurrPosition);
    click("minimap", MinimapPixel(s, {uint16_t((militia->CurrPosition.X + target.X) / 2), militia->CurrPosition.Y}));
    click("warrior", Pixel(s, militia->CurrPosition));
    if (gPlayers->Selected() != militia) Fail("the click did not select the militia's commander");
    const TVynPointI walk = Pixel(s, target);
    clicks.push_back({"walk_tile", walk});
    app.MouseMove(0, walk.X, walk.Y);
    app.MouseDown(mbRight, TShiftState{ssRight}.Bits(), walk.X, walk.Y);
    app.MouseUp(mbRight, 0, walk.X, walk.Y);

    uint32_t built = 0, arrived = 0;
    for (uint32_t tick = 0; tick < 30000 && !(built && arrived); tick++) {
        gGame->GameTimerTick();
        if (const TVynHouse* h = HouseAt(site.Entrance, site.Kind); !built && h && h->IsComplete())
            built = gGame->GameTick;
        if (!arrived && militia->CurrPosition == target) arrived = gGame->GameTick;
    }
    if (!built) Fail("the planned house was not built within 30000 ticks");
    if (!arrived) Fail("the right click did not send the militia to the tile");

    // The built house: the minimap brings it back into view, a click opens its panel, and the
    // panel's switch stops deliveries to it.
    TVynHouse* house = HouseAt(site.Entrance, site.Kind);
    click("minimap_house", MinimapPixel(s, site.Entrance));
    click("house_select", Pixel(s, site.Entrance));
    if (gPlayers->Selected() != house || !s.Button_HouseDelivery->IsVisible() || !s.Button_HouseDelivery->Enabled)
        Fail("the click on the built house did not open its panel with the delivery switch");
    click("house_delivery", Middle(s.Button_HouseDelivery));
    gGame->GameTimerTick();
    if (house->WareDeliveryOn) Fail("the delivery switch did not stop deliveries");

    std::printf("house %d %d %d\n", int(site.Kind), site.Entrance.X, site.Entrance.Y);
    std::printf("built_at_tick %u\n", built);
    std::printf("walk_to %d %d\n", target.X, target.Y);
    std::printf("arrived_at_tick %u\n", arrived);
    for (const auto& [name, p] : clicks) Print(name, p);
    // The game menu; the save page returns to the tabs by itself.
    Print("menu_tab", Middle(s.Button_Tabs[3]));
    Print("menu_save", Middle(s.Button_Menu_Save));
    Print("menu_load", Middle(s.Button_Menu_Load));
    Print("save_overwrite", Middle(s.CheckBox_SaveExists));
    Print("save_button", Middle(s.Button_Save));
    Print("load_first_row", {s.ListBox_Load->AbsLeft() + s.ListBox_Load->Width / 2,
                             s.ListBox_Load->AbsTop() + s.ListBox_Load->ItemHeight / 2});
    Print("load_button", Middle(s.Button_Load));
    std::printf("load_row_height %d\n", int(s.ListBox_Load->ItemHeight));
    return 0;
}

// Lets the frame's idle step, the interface timer and the main loop's queue run, as between frames.
void Settle(TVynGameApp& App) {
    App.UpdateIdle(16);
    App.UITimerTick();
    gMainLoopQueue.Drain();
}

TVynMainMenuInterface& Menu() {
    TVynMainMenuInterface* m = gGameApp ? MainMenuInterfaceOf(gGameApp->MainMenuInterface.get()) : nullptr;
    if (!m) Fail("no main menu");
    return *m;
}

TVynPointI RadioItem(const TVynRadioGroup* R, int32_t Index) {
    const int32_t line = R->Height / std::max(R->ItemCount(), 1);
    return {R->AbsLeft() + R->Width / 2, R->AbsTop() + line * Index + line / 2};
}

// The program's screens from the main menu at the window's size, and the clicks made on them.
struct TMenuRun {
    TMenuServices Services;
    TVynGameApp App;
    std::vector<std::pair<std::string, TVynPointI>> Clicks;

    TMenuRun(int32_t Width, int32_t Height)
        : App(nullptr, uint16_t(Width), uint16_t(Height), false, nullptr, nullptr, nullptr, &Services) {
        App.Resize(uint32_t(Width), uint32_t(Height));
        App.ShowStartPage(false);
    }
    void Click(const std::string& What, TVynPointI P) {
        Clicks.push_back({What, P});
        ::Click(App, P);
        Settle(App);
    }
    void PrintClicks() const {
        for (const auto& [name, p] : Clicks) Print(name, p);
    }
};

int Editor(int32_t Width, int32_t Height, const std::string& Name) {
    TMenuRun run(Width, Height);
    TVynGameApp& app = run.App;
    auto click = [&](const std::string& What, TVynPointI P) { run.Click(What, P); };

    TVynMainMenuInterface& m = Menu();
    click("menu_map_editor", Middle(m.ButtonMapEd));
    click("size_x_32", RadioItem(m.RadioMapEdSizeX, 0));
    click("size_y_32", RadioItem(m.RadioMapEdSizeY, 0));
    click("create", Middle(m.ButtonMapEdCreate));
    auto* e = gGame ? dynamic_cast<TVynMapEdInterface*>(gGame->ActiveInterface.get()) : nullptr;
    if (!e || gTerrain->MapX != 32 || gTerrain->MapY != 32) Fail("Create started no 32 x 32 map in the editor");

    // Three tiles of the thirteenth tile button; a tile is painted between frames while the button is held.
    click("terrain_tab", Middle(e->Button_Tabs[0]));
    click("tiles_page", Middle(e->Button_Terrain[2]));
    click("tile_button", Middle(e->Button_Tile[12]));
    const uint8_t tile = CursorState.Tag1;
    const TVynPointF view = e->ViewPosition();
    const TVynPoint mid{uint16_t(view.X), uint16_t(view.Y)};
    for (int32_t dx = -1; dx <= 1; dx++) {
        const TVynPoint t{uint16_t(mid.X + dx), uint16_t(mid.Y + 3)};
        const TVynPointI p = PixelOverTile(*e->View.Viewport, t).value_or(TVynPointI{-1, -1});
        if (p.X < e->View.Viewport->ToolbarWidth || p.Y < 0 || p.Y >= Height) Fail("a tile to paint is not in view");
        run.Clicks.push_back({"paint_tile", p});
        app.MouseMove(0, p.X, p.Y);
        app.MouseDown(mbLeft, TShiftState{ssLeft}.Bits(), p.X, p.Y);
        app.UpdateIdle(16);
        app.MouseUp(mbLeft, 0, p.X, p.Y);
        Settle(app);
        if (gTerrain->Land(t).Terrain != tile) Fail("a click with the tile tool painted nothing");
        std::printf("painted %d %d %d\n", t.X, t.Y, int(tile));
    }

    // A store for player 0 above the painted row.
    click("village_tab", Middle(e->Button_Tabs[1]));
    click("buildings_page", Middle(e->Button_Village[0]));
    TVynButtonFlat* store = nullptr;
    for (TVynButtonFlat* b : e->Button_Build)
        if (b->Tag == hk_Store) store = b;
    if (!store) Fail("the buildings page has no store");
    click("store_button", Middle(store));
    const TVynPoint storeTile{mid.X, uint16_t(mid.Y - 1)};
    const TVynPointI sp = PixelOverTile(*e->View.Viewport, storeTile).value_or(TVynPointI{-1, -1});
    click("store_tile", sp);
    if (gPlayers->GetPlayer(0).Houses.Count() != 1) Fail("the click placed no store");

    // Saved from the editor's menu under the name typed over the one offered.
    click("editor_menu_tab", Middle(e->Button_Tabs[4]));
    click("editor_menu_save", Middle(e->Button_Menu_Save));
    click("editor_save_name", Middle(e->Edit_SaveName));
    std::printf("offered_name_length %zu\n", e->Edit_SaveName->Text.size());
    for (size_t i = e->Edit_SaveName->Text.size(); i > 0; i--) app.KeyDown(VK_BACK, 0);
    for (char c : Name) app.KeyPress(c);
    Settle(app);
    if (e->Edit_SaveName->Text != Name) Fail("the save name reads \"" + e->Edit_SaveName->Text + "\"");
    click("editor_save_button", Middle(e->Button_SaveSave));
    if (!FileExists(ExeDir + "Maps/" + Name + "/" + Name + ".dat")) Fail("the editor's save wrote no map");
    click("editor_menu_quit", Middle(e->Button_Menu_Quit));
    click("editor_quit_yes", Middle(e->Button_Quit_Yes));
    for (int i = 0; i < 10 && gGame; i++) Settle(app);
    if (gGame) Fail("the editor's quit did not end the editor");

    // The single map page lists the new map; a click on its row and Start play it.
    click("menu_single_player", Middle(m.ButtonSP));
    click("single_map", Middle(m.ButtonSingleMap));
    for (int i = 0; i < 2000 && !m.MapsSP->ScanFinished; i++) {
        gMainLoopQueue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Settle(app);
    size_t row = m.MapRows.size();
    for (size_t i = 0; i < m.MapRows.size(); i++)
        if (m.MapRows[i].Title->Visible && m.MapRows[i].Title->Caption == Name) row = i;
    if (row == m.MapRows.size()) Fail("the single map page does not list the new map");
    std::printf("map_row_index %zu\n", row);
    click("map_row", Middle(m.MapRows[row].Shape));
    if (m.LabelMapTitle->Caption != Name) Fail("the click on the row did not choose the new map");
    click("map_start", Middle(m.ButtonSingleMapStart));
    TVynInterfaceGamePlay& g = *Screen();
    if (gTerrain->MapX != 32 || gPlayers->GetPlayer(0).Houses.Count() != 1) Fail("the new map did not start as made");
    for (int i = 0; i < 20; i++) gGame->GameTimerTick();

    // A map without goals is won at once: the result panel's quit leads to the results page,
    // whose Back leads to the single-player page, and its Back to the main page.
    if (!g.Panel_PlayMore->Visible || gGame->GameResult != gr_Win) Fail("the new map was not won at once");
    click("won_quit", Middle(g.Button_PlayQuit));
    for (int i = 0; i < 10 && gGame; i++) Settle(app);
    if (gGame) Fail("the result panel's quit did not end the game");
    click("results_back", Middle(m.ButtonResultsBack));
    click("single_player_back", Middle(m.ButtonSPBack));
    if (!m.ButtonSP->IsVisible()) Fail("the results and single-player pages' Back did not return to the main page");

    run.PrintClicks();
    return 0;
}

// The middle of a row of a drop box's open list.
TVynPointI ListRow(const TVynListBox* L, int32_t Row) {
    return {L->AbsLeft() + L->Width / 2, L->AbsTop() + (Row - L->TopIndex()) * L->ItemHeight + L->ItemHeight / 2};
}
TVynPointI ListRow(const TVynColumnListBox* L, int32_t Row) {
    return {L->AbsLeft() + L->Width / 3,
            L->AbsTop() + L->GetHeaderHeight() + (Row - L->TopIndex()) * L->ItemHeight + L->ItemHeight / 2};
}

int Lobby(int32_t Width, int32_t Height, const std::string& Port) {
    TMenuRun run(Width, Height);
    TVynGameApp& app = run.App;
    app.GameSettings->SetServerPort(Port);
    std::unique_ptr<TVynNetworkingTCP> guest;
    auto pumpUntil = [&](const char* What, const std::function<bool()>& Done) {
        for (int i = 0; i < 3000 && !Done(); i++) {
            Settle(app);
            if (guest) guest->UpdateStateIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!Done()) Fail(std::string("the lobby did not get on: ") + What);
    };
    auto click = [&](const std::string& What, TVynPointI P) { run.Click(What, P); };

    TVynMainMenuInterface& m = Menu();
    click("menu_multiplayer", Middle(m.ButtonMP));
    click("host_button", Middle(m.ButtonHost));
    click("host_local", Middle(m.ButtonHostLocal));
    auto* net = dynamic_cast<TVynNetworkingTCP*>(app.Networking.get());
    if (!net || !m.PanelLobby->IsVisible()) Fail("the host pop-up's button did not open the lobby");
    pumpUntil("the host's own slot", [&] { return net->IsHost() && net->MyIndex() == 1; });

    guest = std::make_unique<TVynNetworkingTCP>("eng", std::make_unique<TVynNetClientConnection>());
    guest->Join("127.0.0.1", Port, "Guest", 0, false);
    pumpUntil("the joiner's slot", [&] { return net->NetPlayers.Count() == 2; });

    // The map list fills from a background scan; the demo map is its only building map.
    pumpUntil("the map scan", [&] { return m.MapsMP->ScanFinished && m.DropLobbyMaps->Count() > 0; });
    click("map_list", Middle(m.DropLobbyMaps));
    if (!m.DropLobbyMaps->ListVisible()) Fail("the map list did not open");
    int32_t row = -1;
    for (int32_t i = 0; i < m.DropLobbyMaps->Count(); i++)
        if (m.DropLobbyMaps->GetItem(i).Cells[0].Caption == "Highlands") row = i;
    if (row < 0) Fail("the lobby's map list lacks the demo map");
    click("map_row", ListRow(m.DropLobbyMaps->List, row));
    if (net->SelectKind != lskMap) Fail("the click on the map's row chose no map");
    pumpUntil("the joiner's map", [&] { return guest->SelectKind == lskMap && guest->MyIndex() == 2; });
    if (!guest->ReadyToStart()) Fail("the joiner could not get ready");
    pumpUntil("the joiner's ready", [&] { return net->NetPlayers.GetPlayer(2).ReadyToStart; });

    // The first empty row's slot type: a computer player.
    TVynDropList* slot = m.LobbyRows[2].SlotType;
    if (!slot->IsVisible() || !slot->Enabled) Fail("the first empty row offers no slot type");
    click("slot_type", Middle(slot));
    if (!slot->ListVisible()) Fail("the slot type list did not open");
    click("slot_computer", ListRow(slot->List, 2));
    if (net->NetPlayers.Count() != 3 || !net->NetPlayers.GetPlayer(3).IsComputer()) Fail("no computer player was added");

    std::string heard;
    guest->OnTextMessage = [&](const std::string& T) { heard += T + "\n"; };
    click("chat_edit", Middle(m.EditLobbyChat));
    for (char c : std::string("Hello")) app.KeyPress(c);
    app.KeyDown(VK_RETURN, 0);
    Settle(app);
    pumpUntil("the chat line", [&] { return heard.find("Hello") != std::string::npos; });

    pumpUntil("the Start button", [&] { return m.ButtonLobbyStart->Enabled; });
    click("start", Middle(m.ButtonLobbyStart));
    pumpUntil("the start", [&] { return gGame != nullptr; });
    if (gGame->Mode != sm_Multiplayer) Fail("Start began no multiplayer game");

    run.PrintClicks();
    guest.reset();
    return 0;
}

// A walk through every page of the program for its screenshots: each line is an action the test
// repeats in the window ("click NAME X Y", "key NAME KEYSYM", "shot NAME", "start_map ROW_X ROW_Y
// START_X START_Y", "wait_game", "wait_editor", "wait_menu"), tried here first.
class TTour {
public:
    TTour(int32_t Width, int32_t Height) : Run(Width, Height), H(Height) {}
    int Walk();

private:
    TMenuRun Run;
    int32_t H;

    void Shot(const std::string& Name) { std::printf("shot %s\n", Name.c_str()); }
    void Click(const std::string& Name, const TVynControl* C) {
        if (!C || !C->IsVisible()) Fail("the tour's control " + Name + " is not shown");
        const TVynPointI p = Middle(C);
        std::printf("click %s %d %d\n", Name.c_str(), p.X, p.Y);
        ::Click(Run.App, p);
        Settle(Run.App);
    }
    void ClickAt(const std::string& Name, TVynPointI P) {
        std::printf("click %s %d %d\n", Name.c_str(), P.X, P.Y);
        ::Click(Run.App, P);
        Settle(Run.App);
    }
    // Clicks the control and keeps the page it opens.
    void Page(const std::string& Name, const TVynControl* C) {
        Click(Name, C);
        Shot(Name);
    }
    void Key(const std::string& Name, uint16_t VirtualKey, const char* KeySym) {
        std::printf("key %s %s\n", Name.c_str(), KeySym);
        Run.App.KeyDown(VirtualKey, 0);
        Run.App.KeyUp(VirtualKey, 0);
        Settle(Run.App);
    }
    void Menu(TVynMainMenuInterface& M);
    void Game(TVynMainMenuInterface& M);
    void Quit(TVynMainMenuInterface& M, TVynInterfaceGamePlay& S, bool Shots);
    void Tutorial(TVynMainMenuInterface& M);
    void Editor(TVynMainMenuInterface& M);
};

void TTour::Menu(TVynMainMenuInterface& M) {
    Shot("menu_main");
    Page("menu_single_player", M.ButtonSP);
    Page("menu_campaigns", M.ButtonCampaigns);
    if (M.ListCampaigns->RowCount > 0) {
        ClickAt("campaign_row", ListRow(M.ListCampaigns, 0));
        if (M.ButtonCampaignStart->Enabled) {
            Page("menu_campaign_map", M.ButtonCampaignStart);
            Click("campaign_map_back", M.ButtonCampaignMapBack);
        }
    }
    Click("campaigns_back", M.ButtonCampaignsBack);
    Page("menu_load", M.ButtonLoad);
    Click("load_back", M.ButtonLoadBack);
    Click("single_player_back", M.ButtonSPBack);

    Page("menu_server_list", M.ButtonMP);
    Page("menu_host_popup", M.ButtonHost);
    Click("host_close", M.ButtonHostClose);
    Page("menu_join_popup", M.ButtonJoinByAddress);
    Click("join_close", M.ButtonJoinClose);
    Click("server_list_back", M.ButtonServerListBack);

    Page("menu_replays", M.ButtonReplays);
    Click("replays_back", M.ButtonReplaysBack);
    Page("menu_options", M.ButtonOptions);
    Click("options_back", M.ButtonOptionsBack);
    Page("menu_credits", M.ButtonCredits);
    Click("credits_back", M.ButtonCreditsBack);
}

void TTour::Game(TVynMainMenuInterface& M) {
    Click("single_player", M.ButtonSP);
    Click("single_map", M.ButtonSingleMap);
    for (int i = 0; i < 2000 && !M.MapsSP->ScanFinished; i++) {
        gMainLoopQueue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Settle(Run.App);
    size_t row = M.MapRows.size();
    for (size_t i = 0; i < M.MapRows.size(); i++)
        if (M.MapRows[i].Title->Visible && M.MapRows[i].Title->Caption == "Highlands") row = i;
    if (row == M.MapRows.size()) Fail("the single map page does not list the demo mission");
    const TVynPointI rowAt = Middle(M.MapRows[row].Shape), startAt = Middle(M.ButtonSingleMapStart);
    ::Click(Run.App, rowAt);
    Settle(Run.App);
    std::printf("click map_row %d %d\n", rowAt.X, rowAt.Y);
    Shot("menu_single_map");
    std::printf("start_map %d %d %d %d\n", rowAt.X, rowAt.Y, startAt.X, startAt.Y);
    ::Click(Run.App, startAt);
    Settle(Run.App);
    TVynInterfaceGamePlay& s = *Screen();
    std::printf("wait_game\n");
    Shot("game");

    const std::array<const char*, 4> tabs{"game_build", "game_ratios", "game_statistics", "game_menu"};
    for (size_t i = 0; i < tabs.size(); i++) {
        Page(tabs[i], s.Button_Tabs[i]);
        if (i < 3) Click("return", s.Button_Return);
    }
    Page("game_menu_save", s.Button_Menu_Save);
    Click("return", s.Button_Return);
    Page("game_menu_load", s.Button_Menu_Load);
    Click("return", s.Button_Return);
    Page("game_menu_settings", s.Button_Menu_Settings);
    Click("return", s.Button_Return);
    Page("game_menu_quit", s.Button_Menu_Quit);
    Click("quit_no", s.Button_Quit_No);
    Click("return", s.Button_Return);

    // A panel of each kind of house the town starts with.
    std::vector<THouseKind> seen;
    for (int32_t i = 0; i < gLocalPlayer->Houses.Count(); i++) {
        TVynHouse* h = gLocalPlayer->Houses.GetHouse(i);
        if (!h->IsComplete() || std::find(seen.begin(), seen.end(), h->HouseKind) != seen.end()) continue;
        seen.push_back(h->HouseKind);
        const TVynPoint e = h->GetEntrance();
        ClickAt("minimap", MinimapPixel(s, e));
        const std::optional<TVynPointI> p = PixelOverTile(*s.View.Viewport, e);
        if (!p) continue;
        ClickAt("house", *p);
        if (gPlayers->Selected() != h) continue;
        Shot("game_house_" + std::to_string(int(h->HouseKind)));
    }
    if (TVynUnitWarrior* w = Commander()) {
        ClickAt("minimap", MinimapPixel(s, w->CurrPosition));
        if (const std::optional<TVynPointI> p = PixelOverTile(*s.View.Viewport, w->CurrPosition)) {
            ClickAt("warrior", *p);
            if (gPlayers->Selected() == w) Shot("game_army");
        }
    }
    Key("pause", 'P', "p");
    Shot("game_pause");
    Key("resume", 'P', "p");

    Quit(M, s, true);
}

// The game menu's quit, the results page (kept when Shots) and back to the main page.
void TTour::Quit(TVynMainMenuInterface& M, TVynInterfaceGamePlay& S, bool Shots) {
    Click("menu_tab", S.Button_Tabs[3]);
    Click("menu_quit", S.Button_Menu_Quit);
    Click("quit_yes", S.Button_Quit_Yes);
    for (int i = 0; i < 10 && gGame; i++) Settle(Run.App);
    if (gGame) Fail("the game menu's quit did not end the game");
    std::printf("wait_menu\n");
    if (M.PanelResults->IsVisible()) {
        if (Shots) {
            Shot("menu_results");
            for (size_t i = 0; i < M.ButtonResultsTab.size(); i++)
                if (M.ButtonResultsTab[i]->IsVisible() && M.ButtonResultsTab[i]->Enabled) {
                    Page("menu_results_graph_" + std::to_string(i), M.ButtonResultsTab[i]);
                    break;
                }
        }
        Click("results_back", M.ButtonResultsBack);
    }
    if (M.ButtonSPBack->IsVisible()) Click("single_player_back", M.ButtonSPBack);
}

// The first town tutorial: its briefing is the first message, shown in the message panel.
void TTour::Tutorial(TVynMainMenuInterface& M) {
    Click("single_player", M.ButtonSP);
    Click("town_tutorial", M.ButtonTownTutorial);
    TVynInterfaceGamePlay& s = *Screen();
    std::printf("wait_game\n");
    for (int i = 0; i < 100 && !s.Image_Message[0]->IsVisible(); i++) {
        gGame->GameTimerTick();
        Settle(Run.App);
    }
    Shot("tutorial");
    Page("game_message", s.Image_Message[0]);
    Click("message_close", s.Button_MessageClose);
    Quit(M, s, false);
}

void TTour::Editor(TVynMainMenuInterface& M) {
    Page("menu_map_editor", M.ButtonMapEd);
    ClickAt("size_x_64", RadioItem(M.RadioMapEdSizeX, 1));
    ClickAt("size_y_64", RadioItem(M.RadioMapEdSizeY, 1));
    Click("create", M.ButtonMapEdCreate);
    auto* e = gGame ? dynamic_cast<TVynMapEdInterface*>(gGame->ActiveInterface.get()) : nullptr;
    if (!e) Fail("Create started no map editor");
    std::printf("wait_editor\n");
    Shot("editor");
    auto pages = [&](const std::string& Tab, const TVynControl* TabButton, auto& Buttons) {
        Page(Tab, TabButton);
        for (size_t i = 0; i < Buttons.size(); i++)
            if (Buttons[i] && Buttons[i]->IsVisible()) Page(Tab + "_" + std::to_string(i), Buttons[i]);
    };
    pages("editor_terrain", e->Button_Tabs[0], e->Button_Terrain);
    pages("editor_village", e->Button_Tabs[1], e->Button_Village);
    pages("editor_player", e->Button_Tabs[2], e->Button_Player_Tabs);
    pages("editor_mission", e->Button_Tabs[3], e->Button_Mission_Tabs);
    Page("editor_menu", e->Button_Tabs[4]);
    Page("editor_menu_save", e->Button_Menu_Save);
    Click("editor_menu_tab", e->Button_Tabs[4]);
    Page("editor_menu_quit", e->Button_Menu_Quit);
    Click("editor_quit_yes", e->Button_Quit_Yes);
    for (int i = 0; i < 10 && gGame; i++) Settle(Run.App);
    if (gGame) Fail("the editor's quit did not end the editor");
    std::printf("wait_menu\n");
}

int TTour::Walk() {
    TVynMainMenuInterface& m = ::Menu();
    Menu(m);
    Game(m);
    Tutorial(m);
    Editor(m);
    Shot("menu_main_again");
    return 0;
}

// Maps/NAME started as the program starts it: the terrain of the tiles and the player's houses.
int MapTiles(const std::string& Name, const std::vector<TVynPoint>& Tiles) {
    TQuietServices services;
    TVynGameApp app(nullptr, 1024, 768, false, nullptr, nullptr, nullptr, &services);
    app.StartSingleMap(ExeDir + "Maps/" + Name + "/" + Name + ".dat", Name);
    Screen();
    for (const TVynPoint& t : Tiles) std::printf("tile %d %d %d\n", t.X, t.Y, int(gTerrain->Land(t).Terrain));
    std::printf("houses %d\n", gLocalPlayer->Houses.Count());
    return 0;
}

int Save(const std::string& Name) {
    TQuietServices services;
    TVynGameApp app(nullptr, 1024, 768, false, nullptr, nullptr, nullptr, &services);
    app.LoadSingleSave(Name);
    Screen();
    std::printf("tick %u\n", gGame->GameTick);
    for (int32_t i = 0; i < gLocalPlayer->Houses.Count(); i++) {
        const TVynHouse* h = gLocalPlayer->Houses.GetHouse(i);
        const TVynPoint e = h->GetEntrance();
        std::printf("house %d %d %d %s\n", int(h->HouseKind), e.X, e.Y, h->IsComplete() ? "built" : "site");
        std::printf("delivery %d %d %d %s\n", int(h->HouseKind), e.X, e.Y, h->WareDeliveryOn ? "on" : "off");
    }
    for (int32_t i = 0; i < gLocalPlayer->Units.Count(); i++)
        if (auto* w = dynamic_cast<TVynUnitWarrior*>(gLocalPlayer->Units.GetUnit(i));
            w && w->IsCommander() && !w->IsDeadOrDying())
            std::printf("commander %d %d order %d %d\n", w->CurrPosition.X, w->CurrPosition.Y, w->OrderLoc.Loc.X,
                        w->OrderLoc.Loc.Y);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    InitExeDir();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "plan" && argc == 4) return Plan(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "save" && argc == 3) return Save(argv[2]);
    if (mode == "map" && argc >= 3 && argc % 2 == 1) {
        std::vector<TVynPoint> tiles;
        for (int i = 3; i + 1 < argc; i += 2) tiles.push_back({uint16_t(std::atoi(argv[i])), uint16_t(std::atoi(argv[i + 1]))});
        return MapTiles(argv[2], tiles);
    }
    if (mode == "editor" && argc == 5) return Editor(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "lobby" && argc == 5) return Lobby(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "tour" && argc == 4) return TTour(std::atoi(argv[2]), std::atoi(argv[3])).Walk();
    std::fprintf(stderr, "usage: qor_e2e_probe plan WIDTH HEIGHT | editor WIDTH HEIGHT NAME | lobby WIDTH HEIGHT PORT | "
                         "tour WIDTH HEIGHT | map NAME X Y ... | save NAME\n");
    return 2;
}
