/*
 * Drives the menu, the gameplay screen and the map editor through their pages by calling the
 * screens' own methods, and calls the visitor while each page is open. The visitors gather the
 * visible controls or paint a frame inside that call, so a page must be complete before Visit, and
 * a pop-up must be closed before the next page. The game and editor walks also work on the globals
 * gPlayers and gLocalPlayer, adding houses and units that they do not remove. Page names end up in
 * picture file names, so within a walk they must be unique and valid there.
 */
#pragma once
// The steps of the walk over the three screens: each step opens one page, pop-up or panel as a
// player reaches it and hands its name to the visitor.
#include "PageWalk.h"

#include "GamePlaySupport.h"
#include "MapEdSupport.h"
#include "MenuTestSupport.h"
#include "Vyn_MessageList.h"
#include "Vyn_ResourceHouse.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

namespace walkfix {

// Every page of the main menu but the lobby, which needs a server of its own.
inline void WalkMenu(TVynGameApp& App, TVynMainMenuInterface& m, const TVisit& Visit) {
    m.SwitchMenuPage(nullptr);
    Visit("main");
    m.SwitchMenuPage(m.ButtonSP);
    Visit("single_player");
    m.SwitchMenuPage(m.ButtonSingleMap);
    // The scan is pumped before entry 0 is selected, so that the selection has a scanned map to
    // act on.
    menufix::PumpMapScan(*m.MapsSP);
    m.SingleMapSelect(0);
    Visit("single_map");
    m.SwitchMenuPage(m.ButtonCampaigns);
    Visit("campaigns");
    // With no campaigns there is no entry 0 to set the map page up from, so that page is left out
    // of the walk.
    if (App.Campaigns->GetCount() > 0) {
        m.CampaignMapSetup(App.Campaigns->GetCampaign(0));
        m.SwitchMenuPage(m.PanelCampMap);
        Visit("campaign_map");
    }
    m.SwitchMenuPage(m.ButtonLoad);
    Visit("load");
    m.SwitchMenuPage(m.ButtonLoadBack);
    m.SwitchMenuPage(m.ButtonReplays);
    Visit("replays");
    m.SwitchMenuPage(m.ButtonReplaysBack);
    m.SwitchMenuPage(m.ButtonMapEd);
    Visit("map_editor");
    m.SwitchMenuPage(m.ButtonMapEdBack);
    m.SwitchMenuPage(m.ButtonOptions);
    Visit("options");
    m.SwitchMenuPage(m.ButtonOptionsBack);
    m.SwitchMenuPage(m.ButtonCredits);
    Visit("credits");
    m.ShowScreen(msLoading, "Loading the map|", gr_Silent);
    Visit("loading");
    m.ShowScreen(msError, "Something went wrong", gr_Error);
    Visit("error");
    m.FillResults(gr_Win);
    m.ShowScreen(msResults, "", gr_Win);
    Visit("results");
    // Index 0 gets no visit of its own. Tabs that are null or hidden are skipped but keep their
    // number, so with tab 1 hidden the first name is "results_tab2".
    for (size_t i = 1; i < m.ButtonResultsTab.size(); i++)
        if (m.ButtonResultsTab[i] && m.ButtonResultsTab[i]->Visible) {
            m.SwitchResultsTab(m.ButtonResultsTab[i]);
            Visit("results_tab" + std::to_string(i));
        }
    m.FillResultsMP(gr_Win);
    m.ShowScreen(msResultsMP, "", gr_Win);
    Visit("results_mp");
    for (size_t i = 1; i < m.ButtonResultsMPTab.size(); i++)
        if (m.ButtonResultsMPTab[i] && m.ButtonResultsMPTab[i]->Visible) {
            m.SwitchResultsMPTab(m.ButtonResultsMPTab[i]);
            Visit("results_mp_tab" + std::to_string(i));
        }
    m.SwitchMenuPage(m.ButtonMP);
    Visit("server_list");
    m.ButtonHost->OnClick(m.ButtonHost);
    Visit("host_popup");
    // The pop-up is hidden by hand, as its controls would otherwise still be visible and be
    // gathered with the next page.
    m.PanelHostPopup->Hide();
    m.ButtonJoinByAddress->OnClick(m.ButtonJoinByAddress);
    Visit("join_popup");
    m.PanelJoinPopup->Hide();
}

// The gameplay screen's pages and panels on the demo mission.
inline void WalkGame(TVynInterfaceGamePlay& S, const TVisit& Visit) {
    uint32_t tick = 0;
    // The selection is set first and the screen updated after it, so that the update sees the new
    // object. The tick is shared by all calls and rises by one each time, starting at 1.
    auto select = [&](const void* O) {
        gPlayers->SelectedObj = O;
        S.UpdateState(++tick);
    };
    Visit("tabs");
    S.ShowPage(S.Button_Tabs[0]);
    Visit("build");
    S.ShowPage(S.Button_Tabs[1]);
    for (size_t i = 0; i < S.Button_Ratios.size(); i++) {
        S.ShowRatioTab(S.Button_Ratios[i]);
        Visit("ratios" + std::to_string(i + 1));
    }
    S.ShowPage(S.Button_Tabs[2]);
    Visit("statistics");
    S.ShowPage(S.Button_Tabs[3]);
    Visit("game_menu");
    // Each round goes back to the menu tab before pressing its button, so every sub-page is
    // entered from the same place. Only the first entry spells out std::pair; the others take
    // their type from it.
    for (auto [b, name] : {std::pair{S.Button_Menu_Save, "save"}, {S.Button_Menu_Load, "load"},
                           {S.Button_Menu_Settings, "settings"}, {S.Button_Menu_Quit, "quit"}}) {
        S.ShowPage(S.Button_Tabs[3]);
        S.ShowPage(b);
        Visit(std::string("game_menu_") + name);
    }
    S.ShowPage(S.Button_Return);
    S.ShowPage(nullptr);

    // Houses of every panel kind next to the store.
    const TVynPoint near = gLocalPlayer->FindHouse(hk_Store)->GetEntrance();
    // Looks for a building place in growing distance from the store's entrance and returns null if
    // none is found. For each r only the rows r above and r below are tried: from (50, 50) the
    // first tiles are (47, 53) and (47, 47).
    auto add = [&](THouseKind K, bool Complete) -> TVynHouse* {
        for (int32_t r = 3; r < 40; r++)
            for (int32_t dx = -r; dx <= r; dx++)
                for (int32_t dy : {r, -r}) {
                    // A coordinate below zero wraps in uint16_t, -5 becoming 65531, and is then
                    // turned down by the upper bound instead of the lower one.
                    const TVynPoint p{uint16_t(near.X + dx), uint16_t(near.Y + dy)};
                    if (p.X < 2 || p.Y < 2 || p.X >= gTerrain->MapX - 1 || p.Y >= gTerrain->MapY - 1) continue;
                    if (!gLocalPlayer->CanAddHousePlan(p, K)) continue;
                    return Complete ? gLocalPlayer->AddHouse(K, p.X, p.Y, true) : gLocalPlayer->AddHouseWIP(K, p);
                }
        return nullptr;
    };
    select(gLocalPlayer->FindHouse(hk_Store));
    Visit("house_store");
    for (auto [k, name] : {std::pair{hk_School, "house_school"}, {hk_Barracks, "house_barracks"},
                           {hk_Market, "house_market"}, {hk_Woodcutters, "house_woodcutter"},
                           {hk_Sawmill, "house_common"}}) {
        // A house that finds no place drops its page without a message; the walk goes on with the
        // next kind.
        if (TVynHouse* h = add(k, true)) {
            select(h);
            Visit(name);
        }
    }
    if (TVynHouse* site = add(hk_Sawmill, false)) {
        select(site);
        Visit("house_site");
    }
    select(nullptr);
    // Searches only the rows below the entrance, from (50, 50) starting at (48, 52), and falls
    // back to the entrance itself. It runs anew for each unit, so the second search takes the unit
    // already placed into account.
    auto freeTile = [&] {
        for (int32_t r = 2; r < 40; r++)
            for (int32_t dx = -r; dx <= r; dx++) {
                const TVynPoint p{uint16_t(near.X + dx), uint16_t(near.Y + r)};
                if (p.X < 2 || p.Y < 2 || p.X >= gTerrain->MapX - 1 || p.Y >= gTerrain->MapY - 1) continue;
                if (!gTerrain->FindUnitAt(p) && gTerrain->CheckPassability(p, CanWalk)) return p;
            }
        return near;
    };
    for (TUnitKind k : {uk_Serf, uk_Militia}) {
        const TVynPoint p = freeTile();
        // Only the tile p was checked for the group, not the tiles its other members take.
        TVynUnit* u = k == uk_Serf ? gLocalPlayer->AddUnit(k, p, false, false)
                                   : gLocalPlayer->AddUnitGroup(k, p, dir_S, 3, 6, false);
        if (!u) continue;
        select(u);
        Visit(k == uk_Serf ? "unit" : "army");
    }
    select(nullptr);

    // The kinds run 0 to 3 three times over, so the message stack is shown with every one of them.
    // The bar in the text is a line break.
    for (int i = 0; i < 12; i++) S.IssueMessage(uint8_t(i % 4), "A message about the town|on two lines", {20, 20});
    S.ShowMessage(2);
    Visit("message");
    S.CloseMessage();
    S.OpenChat();
    S.SetChatMessages("Ann (All): hello|Bob (All): hi there");
    Visit("chat");
    S.CloseChat();
    S.OpenAllies();
    Visit("allies");
    S.CloseAllies();
    S.SetPause(true);
    Visit("pause");
    S.SetPause(false);
    S.ShowPlayMore(true, gr_Win);
    Visit("play_more_win");
    S.ShowPlayMore(true, gr_Defeat);
    Visit("play_more_defeat");
    // The play-more panel is closed before its multiplayer counterpart opens, so that the two are
    // not gathered as one page.
    S.ShowPlayMore(false, gr_Win);
    S.ShowMPPlayMore(gr_Defeat);
    Visit("mp_play_more");
    S.Panel_MPPlayMore->Hide();
    S.ShowNetWait(true, {"Ann", "Bob"}, true);
    Visit("net_wait");
    S.ShowNetWait(false, {}, true);
}

// The map editor's tabs, sub-tabs, menu pages and object panels.
inline void WalkEditor(TVynMapEdInterface& S, const TVisit& Visit) {
    // Visited before any tab is opened, so the page shows the editor as the caller hands it over.
    Visit("none");
    S.ShowEditorPage(S.Button_Tabs[0]);
    for (size_t i = 0; i < S.Button_Terrain.size(); i++) {
        S.ShowEditorPage(S.Button_Terrain[i]);
        Visit("terrain" + std::to_string(i + 1));
    }
    S.ShowEditorPage(S.Button_Tabs[1]);
    for (size_t i = 0; i < S.Button_Village.size(); i++) {
        S.ShowEditorPage(S.Button_Village[i]);
        Visit("village" + std::to_string(i + 1));
    }
    S.ShowEditorPage(S.Button_Tabs[2]);
    for (size_t i = 0; i < S.Button_Player_Tabs.size(); i++) {
        S.ShowEditorPage(S.Button_Player_Tabs[i]);
        Visit("player" + std::to_string(i + 1));
    }
    S.ShowEditorPage(S.Button_Tabs[3]);
    for (size_t i = 0; i < S.Button_Mission_Tabs.size(); i++) {
        S.ShowEditorPage(S.Button_Mission_Tabs[i]);
        Visit("mission" + std::to_string(i + 1));
    }
    S.ShowEditorPage(S.Button_Tabs[4]);
    Visit("menu");
    for (auto [b, name] : {std::pair{S.Button_Menu_Save, "menu_save"}, {S.Button_Menu_Load, "menu_load"},
                           {S.Button_Menu_Quit, "menu_quit"}}) {
        S.ShowEditorPage(S.Button_Tabs[4]);
        S.ShowEditorPage(b);
        Visit(name);
    }
    S.ShowEditorPage(nullptr);
    int32_t at = 10;
    for (auto [k, name] : {std::pair{hk_Store, "house_store"}, {hk_Barracks, "house_barracks"}, {hk_Inn, "house"}}) {
        TVynHouse* h = gLocalPlayer->AddHouse(k, at, at, true);
        // Moves on before the null check, so the houses are tried at (10, 10), (20, 20) and (30,
        // 30) even if one of them is refused.
        at += 10;
        if (!h) continue;
        gPlayers->SelectedObj = h;
        S.ShowHouseInfo(h);
        Visit(name);
        // Panel and selection are both cleared, so that neither carries over into the next
        // object's page or into a second walk on the same editor.
        S.ShowHouseInfo(nullptr);
        gPlayers->SelectedObj = nullptr;
    }
    if (auto* w = gLocalPlayer->AddUnitGroup(uk_Militia, {40, 42}, dir_S, 3, 6, false)) {
        gPlayers->SelectedObj = w;
        S.ShowUnitInfo(w);
        Visit("army");
        S.ShowUnitInfo(nullptr);
        gPlayers->SelectedObj = nullptr;
    }
}

} // namespace walkfix
