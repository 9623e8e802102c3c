// The end-to-end test's eyes: runs the game application headless with the real gameplay screen,
// beside the program in its folder, so that the test clicks where the program draws and checks
// what a save holds.
//   qor_e2e_probe plan WIDTH HEIGHT   the clicks that plan the demo mission's first house and its
//                                     road in a window of that size, and the game menu's controls;
//                                     the clicks are tried here first and the house built
//                                     and then the clicks that select the town's militia and
//                                     send it off by a right click, tried the same way
//   qor_e2e_probe save NAME           the tick, the local player's houses and its group
//                                     commanders with their orders, of Saves/NAME.sav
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
    const std::optional<TVynPointI> p = PixelOverTile(*S.Viewport, Tile);
    if (!p || p->X < S.Viewport->ToolbarWidth || p->X >= S.Viewport->ScreenWidth || p->Y < 0 ||
        p->Y >= S.Viewport->ScreenHeight)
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
    std::fprintf(stderr, "usage: qor_e2e_probe plan WIDTH HEIGHT | save NAME\n");
    return 2;
}
