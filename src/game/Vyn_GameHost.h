#pragma once
// What the running game asks of the code around it: the gameplay screen, the network session and
// the game application with the parts that join a game from other libraries (events, projectiles,
// alerts, saving). The higher libraries install their own; the null ones let a whole game run
// headless.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_Points.h"

class TGameInputProcess;
class TVynMemoryStream;

enum TGameResultMsg : uint8_t {
    gr_Win,
    gr_Defeat,
    gr_Cancel,
    gr_Error,
    gr_Disconnect,
    gr_Silent,
    gr_ReplayEnd,
    gr_MapEdEnd
};
// The result's name, as the log writes it.
const char* GameResultName(TGameResultMsg R);

// The "Viewport" save section, shared by the viewport and the screens' null form. Reading checks
// the map size before anything is used.
struct TViewportSection {
    uint16_t MapX = 1;
    uint16_t MapY = 1;
    TVynPointF Position;
};
void WriteViewportSection(TVynMemoryStream& S, const TViewportSection& V);
TViewportSection ReadViewportSection(TVynMemoryStream& S);

// The screen of the running game (the gameplay screen; the map editor's screen answers the same
// calls), with the camera it shows. The interface library derives the real screens.
class TVynGamePlayInterface {
public:
    virtual ~TVynGamePlayInterface() = default;
    virtual void IssueMessage(uint8_t Kind, const std::string& Text, TVynPoint Loc) {}
    virtual void ShowClock(uint16_t Speed) {}
    virtual void ShowPlayMore(bool Show, TGameResultMsg Result) {}
    virtual void ShowMPPlayMore(TGameResultMsg Result) {}
    virtual void SetMenuState(bool Tactic) {}
    virtual void ReturnToTabs() {}
    virtual void ReleaseDirectionSelector() {}
    // A dying commander's group passes to a new commander: the selection groups follow it.
    virtual void ReplaceSelectionGroupId(int32_t OldID, int32_t NewID) {}
    // The network-wait panel with the names of the players waited for.
    virtual void ShowNetWait(bool Show, const std::vector<std::string>& Waited, bool Host) {}
    // The camera: its position in map units, and the scroll keys let go.
    virtual void SetViewPosition(TVynPointF P) {}
    virtual TVynPointF ViewPosition() const { return {}; }
    virtual float ViewZoom() const { return 1; }
    // The viewport clamps the zoom to what the map allows.
    virtual void SetViewZoom(float Zoom) {}
    virtual void ClearScrollKeys() {}
    // The screen size in pixels: the cursor turns a screen pixel back into a map point with it.
    virtual TVynPointI ViewScreenSize() const { return {}; }
    virtual void SetViewMapSize(int32_t X, int32_t Y) {}
    // The tiles the view shows now (the viewport's minimap frame): the alerts ask what is in sight.
    virtual TVynRect VisibleFrame() const { return {}; }
    virtual void ScrollByEdgeAndKeys(uint32_t FrameTimeMs) {}
    // The viewport's "Viewport" save section; the null one keeps the position only.
    virtual void SaveViewport(TVynMemoryStream& S) const;
    virtual void LoadViewport(TVynMemoryStream& S);
    // The screen's own save section (last save name, school and barracks choices, selection
    // groups, messages). The null screen writes an empty one and keeps one it read.
    virtual void Save(TVynMemoryStream& S) const;
    virtual void Load(TVynMemoryStream& S);
    // Input: the window's events, passed on unchanged.
    virtual void KeyDown(uint16_t Key, uint8_t Shift) {}
    virtual void KeyPress(char Key) {}
    virtual void KeyUp(uint16_t Key, uint8_t Shift) {}
    virtual void MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {}
    virtual void MouseMove(uint8_t Shift, int32_t X, int32_t Y) {}
    virtual void MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {}
    virtual void MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y) {}
    // A control of the screen lies under the pointer (the wheel then does not zoom the map).
    virtual bool ControlUnderCursor(int32_t X, int32_t Y) const { return false; }
    // The screen and then its camera take the new size.
    virtual void Resize(int32_t Width, int32_t Height) {}
    virtual void UpdateState(uint32_t Tick) {}
    virtual void Paint() {}
    // Points the screen's minimap view at the game's minimap and camera.
    virtual void SyncMinimap() {}
    // The map editor's screen.
    virtual void UpdatePlayerColors() {}
    virtual void SetMapName(const std::string& Name) {}
    // The multiplayer chat, allies and ping displays.
    virtual void ChatMessage(const std::string& Text) {}
    // The lobby's unsent chat line and its history, taken over at a multiplayer start.
    virtual void SetChatText(const std::string& Text) {}
    virtual void SetChatMessages(const std::string& Text) {}
    virtual void PlayersSetupChanged() {}
    virtual void PingInfoChanged() {}

private:
    std::vector<uint8_t> FKeptState; // what the null screen read, written back as it was
};

// The minimap of the running game and of the save previews; the renderer's minimap stands behind
// it. The null one writes an empty "Minimap" section and reads past one.
class TVynGameMinimap {
public:
    virtual ~TVynGameMinimap() = default;
    virtual void AttachToTerrain() {}
    virtual void Refresh() {}
    virtual void Save(TVynMemoryStream& S) const;
    virtual void Load(TVynMemoryStream& S);
};

// The crash report being built: each file attached goes into its zip.
class TVynCrashReport {
public:
    virtual ~TVynCrashReport() = default;
    virtual void AttachFile(const std::string& Path, const std::string& ZipName) = 0;
};

// One lobby slot as the running game reads it.
struct TVynNetSlot {
    std::string Nickname;
    int32_t StartLocation = 0; // 1..8
    uint8_t PlayerType = 0;    // the game player's control: 0 human, 1 computer
    int32_t Team = 0;          // 0 none
    int32_t Color = 0;         // the lobby colour number
    uint32_t FlagColor = 0;
    bool Dropped = false;      // the host went on without the slot's player
    bool IsHuman() const { return PlayerType == 0; }
};

// What the running game asks of the multiplayer command queue besides the queue's own steps.
class TVynMultiplayerQueue {
public:
    virtual ~TVynMultiplayerQueue() = default;
    // The players whose commands for the tick have not arrived.
    virtual std::vector<std::string> GetWaitedPlayers(uint32_t Tick) const = 0;
    // A command pack or random check as the network delivered it, with the lobby slot that sent it.
    virtual void ReceivePacket(int32_t SenderSlot, const std::string& Text) = 0;
    // A reconnected player asks for the own packs from the tick on.
    virtual void ResendCommands(int32_t PlayerIndex, uint32_t FirstTick) = 0;
};

// The multiplayer session the running game plays in, as the game sees it; the networking library
// derives the real one.
class TVynNetworking {
public:
    virtual ~TVynNetworking() = default;
    virtual bool IsHost() const { return false; }
    // All players are still loading: no tick runs.
    virtual bool IsLoading() const { return false; }
    virtual void SetGameTick(uint32_t Tick) {}
    virtual void PostLocalMessage(const std::string& Text, bool WithSound) {}
    virtual void SendMapInfo(const std::string& MapName, int32_t PlayerCount) {}
    virtual int32_t CountConnected() const { return 0; }
    // The lobby slot 1..8 bound to the game player, 0 when none is.
    virtual int32_t SlotOfPlayer(int32_t PlayerIndex) const { return 0; }
    // The game player bound to the slot, -1 when none is.
    virtual int32_t PlayerOfSlot(int32_t Slot) const;
    virtual void SetSlotTeam(int32_t Slot, uint8_t Team) {}
    virtual void SetAlliancesFromTeams() {}
    virtual void SendPlayersList() {}

    // The lobby: slots 1..SlotCount, the own slot, whether a save (not a map) was chosen.
    virtual int32_t SlotCount() const { return 0; }
    virtual TVynNetSlot GetSlot(int32_t Slot) const { return {}; }
    // Binds the slot to the game player.
    virtual void LinkSlot(int32_t Slot, int32_t PlayerIndex) {}
    // A mission start gives the slots the start locations 1..n of the players it loaded for them.
    virtual void SetSlotStartLocation(int32_t Slot, int32_t Location) {}
    virtual int32_t MyIndex() const { return 0; }
    virtual bool SaveChosen() const { return false; }
    // The lobby's game options: the peacetime in minutes.
    virtual uint16_t NetPeacetime() const { return 0; }
    virtual bool IsConnected() const { return false; }
    // The state lgs_Game or lgs_Reconnecting.
    virtual bool IsInGame() const { return false; }
    virtual std::string NetGameStateName() const { return "lgs_None"; }
    virtual std::vector<std::string> ListNotReadyToPlay() const { return {}; }
    virtual void DropPlayers(const std::vector<std::string>& Nicknames) {}
    virtual void Disconnect() {}
    virtual void ScheduleReconnect() {}
    virtual void NotifyGameCreated() {}
    virtual void AnnounceGameInfo(const std::string& GameName, double GameTime) {}
    // Tells the other side(s) that this side leaves.
    virtual void AnnounceDisconnect() {}
    // The application's 100 ms step (reconnection, time-outs) and its per-frame step (the local
    // server, the server query).
    virtual void UpdateState(uint32_t GlobalTick) {}
    virtual void UpdateStateIdle() {}
    // The stream's bytes as one commands message: Player -1 to every other computer of the room,
    // else to the computers of the slots bound to that game player.
    virtual void SendCommands(const TVynMemoryStream& S, int8_t Player) {}
    // The two highest peak pings of the connected human slots, in ms, at most 65535.
    virtual uint16_t SumTwoHighestPings() const { return 0; }

    std::function<void()> OnPlay, OnReadyToPlay, OnPlayersSetup, OnPingInfo, OnHostReassigned,
        OnJoinSucceeded, OnJoinAssignedHost;
    std::function<void(const std::string&)> OnTextMessage, OnDisconnect, OnJoinFailed;
    // A commands message with the lobby slot of the computer that sent it (the networking object
    // knows it from the packet's sender), so the queue can check who speaks for which player.
    std::function<void(int32_t SenderSlot, const std::string& Text)> OnCommands;
    // A reconnected player's request: the game player index and the first tick it lacks.
    std::function<void(int32_t PlayerIndex, uint32_t FirstTick)> OnResyncFromTick;
};

// The game application and the parts of a game that other libraries build.
class TVynGameHost {
public:
    virtual ~TVynGameHost() = default;
    virtual std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool MapEditor, bool Multiplayer,
                                                                       bool Replay) {
        return std::make_unique<TVynGamePlayInterface>();
    }
    // The settings the timer and the autosave read.
    virtual uint16_t SpeedPace() const { return 100; }
    virtual bool Autosave() const { return false; }
    // Ends and frees the running game (the application's StopGame).
    virtual void StopGame(TGameResultMsg Result, const std::string& Text) {}
    // Frees the running game and starts the replay of the base save at the path.
    virtual void StartReplay(const std::string& BaseSavePath) {}
    // The warning dialog of a replay that no longer matches: true to go on watching.
    virtual bool AskContinueReplay(const std::string& Text) { return true; }
    virtual void SetDefaultCursor() {}
    // Saved games: the running game's own by default.
    virtual void SaveGame(const std::string& Name);
    virtual void MakeAutosave();
    // The minimap of a new game; the null one when the renderer is not there.
    virtual std::unique_ptr<TVynGameMinimap> CreateMinimap(bool MapEditor) {
        return std::make_unique<TVynGameMinimap>();
    }
    // The command queue of a live multiplayer game when the host has its own; none lets the game
    // make the multiplayer queue on its session.
    virtual std::unique_ptr<TGameInputProcess> CreateMultiplayerQueue(TVynNetworking* Net);
    // The single-instance mutex a multiplayer save needs outside a multiplayer game.
    virtual bool AcquireInstanceMutex() { return true; }
    virtual void ReleaseInstanceMutex() {}
    // The events' save section: gEvents's, or an empty list written and a saved one read past.
    virtual void SaveEvents(TVynMemoryStream& S);
    virtual void LoadEvents(TVynMemoryStream& S);
    // The mission texts of a loaded game (the text library's, when one is loaded).
    virtual void LoadMissionStrings(const std::string& RelativePattern);
    // The world's frame (the render pool) and the 2D projection the screens paint in.
    virtual void DrawWorld() {}
    // The map editor's mission script beside its map.
    virtual void SaveEditorMission(const std::string& DatPath);
    // The events of the mission (gEvents).
    virtual void HandleTime(uint32_t Tick);
    virtual void HandleHouseBuilt(uint8_t Kind, int8_t Owner);
    // The world's parts of a tick; the defaults run the terrain, the players and the projectiles.
    virtual void UpdateTerrain();
    virtual void UpdatePlayers(uint32_t Tick);
    virtual void UpdateProjectiles();
    // The alerts of the running game.
    virtual void UpdateAlerts();
    virtual void AddBeacon(TVynPointF Loc, int8_t Owner);
};

// Never null: the null host until one is installed.
TVynGameHost& GameHost();
// Installs a host (not owned); nullptr installs the null host again.
void SetGameHost(TVynGameHost* Host);
