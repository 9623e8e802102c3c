// The end-to-end test's eyes: runs the game application headless with the real gameplay screen,
// beside the program in its folder, so that the test clicks where the program draws and checks
// what a save holds.
//   qor_e2e_probe plan WIDTH HEIGHT   the clicks that plan the demo mission's first house and its
//                                     road in a window of that size, and the game menu's controls;
//                                     the clicks are tried here first and the house built
//   qor_e2e_probe save NAME           the tick and the local player's houses of Saves/NAME.sav
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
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
#include "Vyn_Terrain.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

class TQuietServices : public TVynGameScreenServices {
public:
    void ShowWarning(const std::string& Text, const std::string&) override {
        std::fprintf(stderr, "warning: %s\n", Text.c_str());
    }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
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

// The cheapest house the player may build, on the nearest seen tile around the view's middle
// where its plan fits and a straight road of one to six new tiles leads from below its entrance
// to a laid road.
TSite FindSite(TVynInterfaceGamePlay& S) {
    TSite site;
    int32_t best = 1 << 30;
    for (size_t i = 0; i < TVynInterfaceGamePlay::BuildHouseOrder.size(); i++) {
        const THouseKind k = TVynInterfaceGamePlay::BuildHouseOrder[i];
        if (!gLocalPlayer->Stats.CanBuildHouse(k)) continue;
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

TVynPointI Pixel(TVynInterfaceGamePlay& S, TVynPoint Tile) {
    const std::optional<TVynPointI> p = PixelOverTile(*S.Viewport, Tile);
    if (!p) Fail("no pixel over tile " + std::to_string(Tile.X) + "," + std::to_string(Tile.Y));
    return *p;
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

int Plan(int32_t Width, int32_t Height) {
    TQuietServices services;
    TVynGameApp app(nullptr, uint16_t(Width), uint16_t(Height), false, nullptr, nullptr, nullptr, &services);
    app.Resize(uint32_t(Width), uint32_t(Height));
    app.StartSingleMap(ExeDir + "Maps/Highlands/Highlands.dat", "Highlands");
    TVynInterfaceGamePlay& s = *Screen();
    const TSite site = FindSite(s);

    std::vector<std::pair<std::string, TVynPointI>> clicks;
    clicks.push_back({"build_tab", Middle(s.Button_Tabs[0])});
    clicks.push_back({"house_button", Middle(s.Button_BuildHouse[site.Button])});
    clicks.push_back({"house_tile", Pixel(s, site.Entrance)});
    for (size_t i = 0; i < site.Road.size(); i++) clicks.push_back({"road_tile", Pixel(s, site.Road[i])});
    // Tried here as the window would send them: the plan and every road plan must follow.
    for (const auto& [name, p] : clicks) Click(app, p);
    gGame->GameTimerTick();
    if (!gLocalPlayer->BuildList.HousePlanList.HasPlan(site.Entrance)) Fail("the clicks planned no house");
    for (const TVynPoint& t : site.Road)
        if (gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(t) != ft_Road && !IsRoad(t))
            Fail("the clicks planned no road at " + std::to_string(t.X) + "," + std::to_string(t.Y));
    uint32_t built = 0;
    for (uint32_t tick = 0; tick < 30000 && !built; tick++) {
        gGame->GameTimerTick();
        if (const TVynHouse* h = HouseAt(site.Entrance, site.Kind); h && h->IsComplete()) built = gGame->GameTick;
    }
    if (!built) Fail("the planned house was not built within 30000 ticks");

    std::printf("house %d %d %d\n", int(site.Kind), site.Entrance.X, site.Entrance.Y);
    std::printf("built_at_tick %u\n", built);
    for (const auto& [name, p] : clicks) Print(name, p);
    // Back to the tabs from the build page; the save page returns to them by itself.
    Print("return_button", Middle(s.Button_Return));
    Print("menu_tab", Middle(s.Button_Tabs[3]));
    Print("menu_save", Middle(s.Button_Menu_Save));
    Print("menu_load", Middle(s.Button_Menu_Load));
    Print("save_overwrite", Middle(s.CheckBox_SaveExists));
    Print("save_button", Middle(s.Button_Save));
    Print("load_first_row", {s.ListBox_Load->AbsLeft() + s.ListBox_Load->Width / 2,
                             s.ListBox_Load->AbsTop() + s.ListBox_Load->ItemHeight / 2});
    Print("load_button", Middle(s.Button_Load));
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
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    InitExeDir();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "plan" && argc == 4) return Plan(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "save" && argc == 3) return Save(argv[2]);
    std::fprintf(stderr, "usage: qor_e2e_probe plan WIDTH HEIGHT | save NAME\n");
    return 2;
}
