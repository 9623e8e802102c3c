// The running game as the hub of its screens, input and multiplayer session: the screens after a
// start or load, the interface and frame updates, the map cursor and wheel zoom, the map editor's
// save, and the lobby's binding with the network handlers.
#include <array>

#include "Vyn_CursorState.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_GameInputMulti.h"
#include "Vyn_Log.h"
#include "Vyn_MapEditor.h"
#include "Vyn_Math.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Paths.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_PlayersCollection.h"

// Needs the new terrain in place. The minimap is attached to it before it is refreshed and handed
// on, or it would show the earlier map.
void TVynGame::SyncUI() {
    Minimap->AttachToTerrain();
    Minimap->Refresh();
    ActiveInterface->SetViewMapSize(gTerrain->MapX, gTerrain->MapY);
    ActiveInterface->SetViewZoom(1);
    if (IsMapEditorMode()) {
        ActiveInterface->UpdatePlayerColors();
        ActiveInterface->SetMapName(GameName);
        ActiveInterface->SyncMinimap();
    } else {
        ActiveInterface->SyncMinimap();
        ActiveInterface->SetMenuState(MissionMode == mm_Tactic);
    }
}

void TVynGame::UpdateUI(uint32_t GlobalTick) {
    if (IsPaused) return;
    ActiveInterface->UpdateState(GlobalTick);
    if (GlobalTick % 10 == 0) {
        Minimap->Refresh();
        if (IsMapEditorMode() && MapEditor) MapEditor->UpdateDeposits();
    }
}

void TVynGame::UpdateIdle(uint32_t FrameTimeMs) {
    // A paused game keeps its view still, but a paused replay can be scrolled. The editor's brush
    // below does not depend on the pause.
    if (!IsPaused || IsReplayMode()) ActiveInterface->ScrollByEdgeAndKeys(FrameTimeMs);
    if (IsMapEditorMode() && gTerrain) gTerrain->ApplyEditorBrush();
}

void TVynGame::Render() {
    GameHost().DrawWorld();
    ActiveInterface->Paint();
}

void TVynGame::Resize(int32_t Width, int32_t Height) {
    ActiveInterface->Resize(Width, Height);
}

void TVynGame::UpdateCursor(int32_t X, int32_t Y, uint8_t Shift) {
    const TVynPointF p = ActiveInterface->ViewPosition();
    const float zoom = ActiveInterface->ViewZoom();
    // The whole screen, not the map view beside the tool panel: the inverse of the viewport's
    // map-to-screen mapping, so the cursor lands on the tile drawn under it.
    const TVynPointI screen = ActiveInterface->ViewScreenSize();
    TVynPointF f;
    // At zoom 1 a tile is 40 pixels wide. With the view at X 50 and a screen 1024 pixels wide,
    // pixel 624 gives (624 - 512 - 112) / 40 = 0 and so 50; pixel 664 gives 51.
    f.X = p.X + (float(X) - float(screen.X) / 2 - 112) / 40 / zoom;
    f.Y = p.Y + (float(Y) - float(screen.Y) / 2) / 40 / zoom;
    if (gTerrain) f.Y = gTerrain->ScreenYToMapY(f.X, f.Y);
    CursorState.Float = f;
    // The cursor's cell stays off the last column and row: a map 64 wide allows 1..63. The inner 1
    // keeps the range valid on a tiny map.
    const int32_t mx = gTerrain ? std::max(int32_t(gTerrain->MapX) - 1, 1) : 1;
    const int32_t my = gTerrain ? std::max(int32_t(gTerrain->MapY) - 1, 1) : 1;
    // Cells count from 1: an f.X of 50.3 makes 50.8 and rounds to cell 51. Positions off the map
    // land on its nearest allowed cell, while Float keeps them unclamped.
    CursorState.Cell.X = uint16_t(EnsureRange(Round(f.X + 0.5f), 1, mx));
    CursorState.Cell.Y = uint16_t(EnsureRange(Round(f.Y + 0.5f), 1, my));
    CursorState.Shift = Shift;
}

void TVynGame::MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
    ActiveInterface->MouseWheel(Shift, WheelDelta, X, Y);
    if (X < 0 || Y < 0 || !SW_WHEEL_ZOOM || ActiveInterface->ControlUnderCursor(X, Y)) return;
    UpdateCursor(X, Y, Shift);
    const TVynPointF before = CursorState.Float;
    // Say the cursor is 400 pixels off the view's centre: 10 tiles at zoom 1, 5 at zoom 2. With
    // the view at 50 it points at 60 before and 55 after, so the view moves by 5 and the cursor is
    // over 60 again. Measuring both points also holds if SetViewZoom limits the zoom.
    ActiveInterface->SetViewZoom(ActiveInterface->ViewZoom() + float(WheelDelta) / 2000);
    UpdateCursor(X, Y, Shift);
    const TVynPointF after = CursorState.Float;
    // The map point under the cursor stays put.
    const TVynPointF pos = ActiveInterface->ViewPosition();
    ActiveInterface->SetViewPosition({pos.X + (before.X - after.X), pos.Y + (before.Y - after.Y)});
    UpdateCursor(X, Y, Shift);
}

void TVynGame::SaveEditorMap(const std::string& Name, bool Multiplayer) {
    if (Name.empty()) return;
    // The typed name becomes a folder and file names: MapFilePath refuses an unsafe one.
    const std::string mapFile = MapFilePath(Name, "map", Multiplayer);
    const std::string datFile = MapFilePath(Name, "dat", Multiplayer);
    const std::string folder = ExeDir + (Multiplayer ? "MapsMP/" : "Maps/") + Name;
    gPlayers->RemoveEmptyPlayers();
    // The editor keeps its eight players whatever the writing did.
    struct TRestore {
        // Runs on every way out below, also when the folder or a file cannot be written. With
        // three players left it adds five, and it picks player 0 if there is no local player any
        // more.
        ~TRestore() {
            const int32_t missing = MAX_PLAYERS - gPlayers->Count();
            if (missing > 0) gPlayers->AddPlayers(missing);
            for (int32_t i = 0; i < gPlayers->Count(); i++) gPlayers->GetPlayer(i).FogOfWar.RevealWholeMap();
            if (!gLocalPlayer) gPlayers->SetLocalPlayer(0);
        }
    } restore;
    if (!ForceDirectories(folder)) throw EGameError("Cannot create folder \"" + folder + "\"");
    gTerrain->SaveMapFile(mapFile);
    GameHost().SaveEditorMission(datFile);
    GameName = Name;
}

// Binds each lobby slot to the player of its start location, after checking all slots. Slots and
// start locations count from 1 and players from 0, so location 3 is player 2. On a chosen map the
// players without a slot are removed; with a chosen save they stay.
void TVynGame::MultiplayerInit() {
    if (!Networking) throw EGameError("A multiplayer game needs its network session");
    TVynNetworking& net = *Networking;
    // On a loaded save this replaces the peacetime that Load has just read: the lobby's choice
    // wins.
    Options.Peacetime = net.NetPeacetime();
    const int32_t n = net.SlotCount();
    if (n < 0 || n > MAX_PLAYERS) throw EGameError("The lobby has " + std::to_string(n) + " slots");
    // A start location indexes the game's players: each must name one, and no two slots the same.
    std::array<TVynNetSlot, MAX_PLAYERS> slots;
    std::array<bool, MAX_PLAYERS> used{};
    for (int32_t i = 1; i <= n; i++) {
        slots[size_t(i - 1)] = net.GetSlot(i);
        const int32_t loc = slots[size_t(i - 1)].StartLocation;
        if (loc < 1 || loc > MAX_PLAYERS)
            throw EGameError("Lobby slot " + std::to_string(i) + " has start location " +
                             std::to_string(loc) + ", not one of 1..8");
        if (loc > gPlayers->Count())
            throw EGameError("Lobby slot " + std::to_string(i) + " starts at location " +
                             std::to_string(loc) + " of a map with " + std::to_string(gPlayers->Count()) +
                             " players");
        if (used[size_t(loc - 1)])
            throw EGameError("Two lobby slots share start location " + std::to_string(loc));
        used[size_t(loc - 1)] = true;
    }
    const int32_t me = net.MyIndex();
    if (n > 0 && (me < 1 || me > n))
        throw EGameError("The own lobby slot " + std::to_string(me) + " is not in the lobby");

    // A save already carries its alliances and goals, so those are set here only for a fresh map.
    const bool mapChosen = !net.SaveChosen();
    std::array<TVynPlayer*, MAX_PLAYERS> bound{};
    for (int32_t i = 1; i <= n; i++) {
        const TVynNetSlot& slot = slots[size_t(i - 1)];
        const int32_t p = slot.StartLocation - 1;
        TVynPlayer& player = gPlayers->GetPlayer(p);
        // Pointers are kept since indexes shift on removal; this relies on the collection not
        // moving its player objects in memory.
        bound[size_t(i - 1)] = &player;
        net.LinkSlot(i, p);
        player.PlayerType = slot.PlayerType == 0 ? pct_Human : pct_Computer;
        player.PlayerName = slot.Nickname;
        if (mapChosen)
            for (int32_t j = 0; j < gPlayers->Count(); j++) {
                // Allies share a team other than 0. With teams 1, 1 and 0 the first two players
                // are allied and the third is an enemy of both; two slots of team 0 are enemies
                // too.
                bool ally = false;
                if (slot.Team != 0)
                    for (int32_t k = 0; k < n; k++)
                        if (slots[size_t(k)].StartLocation == j + 1 && slots[size_t(k)].Team == slot.Team)
                            ally = true;
                player.SetAlliance(j, ally ? at_Ally : at_Enemy);
            }
        player.FlagColor = slot.FlagColor;
    }
    if (n > 0) gPlayers->SetLocalPlayer(slots[size_t(me - 1)].StartLocation - 1);
    // Downwards, as removing a player renumbers those behind it and used would no longer match.
    // With locations 1 and 3 of four taken, players 3 and 1 go and player 2 becomes player 1,
    // which the second LinkSlot pass passes on.
    for (int32_t p = gPlayers->Count() - 1; p >= 0; p--) {
        if (used[size_t(p)]) continue;
        if (mapChosen)
            gPlayers->RemovePlayer(p);
        else
            gPlayers->GetPlayer(p).PlayerType = pct_Human; // no computer player runs it
    }
    // Removing players renumbers the rest.
    if (mapChosen)
        for (int32_t i = 1; i <= n; i++) net.LinkSlot(i, bound[size_t(i - 1)]->PlayerIndex);
    gPlayers->SyncFogOfWar();
    if (mapChosen) gPlayers->AddDefaultMPGoals(MissionMode);

    // Through gGame: the session may outlive this game.
    net.OnPlay = [] {
        if (gGame) gGame->NetPlayStarted();
    };
    net.OnReadyToPlay = [] {
        if (gGame) gGame->NetReadyToPlay();
    };
    BindCommandEvents(net);
    net.OnTextMessage = [](const std::string& Text) {
        if (gGame) gGame->ActiveInterface->ChatMessage(Text);
    };
    net.OnPlayersSetup = [] {
        if (gGame) gGame->ActiveInterface->PlayersSetupChanged();
    };
    net.OnPingInfo = [] {
        if (gGame) gGame->ActiveInterface->PingInfoChanged();
    };
    net.OnDisconnect = [](const std::string& Reason) {
        if (gGame) gGame->GameMPDisconnect(Reason);
    };
    net.OnHostReassigned = nullptr;
    // Comes after the handlers are set, so that whatever the session reports in answer finds this
    // game.
    net.NotifyGameCreated();
    if (net.IsConnected() && net.IsLoading()) GameWaitingForNetwork(true);
}

void TVynGame::NetPlayStarted() {
    GameWaitingForNetwork(false);
    if (Networking) Networking->AnnounceGameInfo(GameName, GetGameTime());
    LogLine("Net game began");
}

void TVynGame::NetReadyToPlay() {
    GameWaitingForNetwork(true);
}

// While loading, these are the players not yet ready; in the running game, those awaited for the
// next tick, GameTick + 1. A queue of another kind waits for nobody.
std::vector<std::string> TVynGame::WaitedPlayers() const {
    if (!Networking) return {};
    if (Networking->IsLoading()) return Networking->ListNotReadyToPlay();
    VYN_ASSERT(Networking->IsInGame(),
               "GameWaitingForNetwork from wrong state " + Networking->NetGameStateName());
    if (const auto* q = dynamic_cast<const TVynMultiplayerQueue*>(GameInputProcess.get()))
        return q->GetWaitedPlayers(GameTick + 1);
    return {};
}

void TVynGame::GameWaitingForNetwork(bool Waiting) {
    WaitingForNetwork = Waiting;
    // WaitedPlayers is called even when the waiting ends, so an existing session must be loading
    // or in the game by then, or the assertion there fails.
    ActiveInterface->ShowNetWait(Waiting, WaitedPlayers(), Networking && Networking->IsHost());
}

void TVynGame::DropWaitedPlayers() {
    VYN_ASSERT(Networking && (Networking->IsLoading() || Networking->IsInGame()), "Assertion failure");
    Networking->DropPlayers(WaitedPlayers());
}

// A break outside the running game stops the game; during play the session tries to reconnect. A
// failed attempt comes back here with its reason and schedules the next one, as long as the
// session still counts as in the game.
void TVynGame::GameMPDisconnect(const std::string& Reason) {
    if (!Networking) return;
    TVynNetworking& net = *Networking;
    if (!net.IsInGame()) {
        net.Disconnect();
        // This frees the game.
        GameHost().StopGame(gr_Disconnect, GameContext().GetText(1749) + " " + Reason);
        return;
    }
    if (SW_LOG_NETWORK) LogLine("GameMPDisconnect: " + Reason);
    net.PostLocalMessage("Connection failed: " + Reason, false);
    net.OnJoinFailed = [](const std::string& Why) {
        if (gGame) gGame->GameMPDisconnect(Why);
    };
    net.OnJoinAssignedHost = nullptr;
    net.OnJoinSucceeded = nullptr;
    net.ScheduleReconnect();
}
