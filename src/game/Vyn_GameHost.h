#pragma once
// What the running game asks of the code around it: the gameplay screen, the network session and
// the game application with the parts that join a game from other libraries (events, projectiles,
// alerts, saving). The higher libraries install their own; the null ones let a whole game run
// headless.
#include <cstdint>
#include <memory>
#include <string>

#include "Vyn_Points.h"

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
    virtual void ShowNetWait(bool Show) {}
    // The camera: its position in map units, and the scroll keys let go.
    virtual void SetViewPosition(TVynPointF P) {}
    virtual TVynPointF ViewPosition() const { return {}; }
    virtual float ViewZoom() const { return 1; }
    virtual void SetViewZoom(float Zoom) {}
    virtual void ClearScrollKeys() {}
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
    virtual void SetSlotTeam(int32_t Slot, uint8_t Team) {}
    virtual void SetAlliancesFromTeams() {}
    virtual void SendPlayersList() {}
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
    // Saved games.
    virtual void SaveGame(const std::string& Name) {}
    virtual void MakeAutosave() {}
    // The events of the mission.
    virtual void HandleTime(uint32_t Tick) {}
    virtual void HandleHouseBuilt(uint8_t Kind, int8_t Owner) {}
    // The world's parts of a tick; the defaults run the terrain and the players.
    virtual void UpdateTerrain();
    virtual void UpdatePlayers(uint32_t Tick);
    virtual void UpdateProjectiles() {}
    // The alerts of the running game.
    virtual void UpdateAlerts() {}
    virtual void AddBeacon(TVynPointF Loc, int8_t Owner) {}
};

// Never null: the null host until one is installed.
TVynGameHost& GameHost();
// Installs a host (not owned); nullptr installs the null host again.
void SetGameHost(TVynGameHost* Host);
