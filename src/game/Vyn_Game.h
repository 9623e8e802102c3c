#pragma once
// One running game: a mission, a multiplayer game, the map editor or a replay. It owns what lives as
// long as the game, creates the world's globals, and runs the simulation from its timer in ticks of
// 100 ms of game time; it also decides how a game ends.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_GameCommands.h"
#include "Vyn_GameContext.h"
#include "Vyn_GameHost.h"
#include "Vyn_GameOptions.h"

class TPathFinding;
class TVynAlerts;
class TVynEventsManager;
class TVynMapEditor;
class TVynProjectiles;
class TVynPerfLog;
class TRender;
class TVynHouseDatCollection;
class TVynUnitDatCollection;

// The seed of the game random generator at every game's creation and start, on every computer.
constexpr int32_t GAME_START_SEED = 4;

enum TSessionMode : uint8_t {
    sm_Single,
    sm_Multiplayer,
    sm_MapEditor,
    sm_SingleReplay,
    sm_MultiplayerReplay
};

// A timer of the main loop on the injectable clock: Poll fires the event once when the interval
// has passed since the last event (or since it was enabled); events that fall behind are not caught up.
class TVynGameTimer {
public:
    uint32_t Interval = 100;
    std::function<void()> OnTimer;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool On);
    // True when the event ran.
    bool Poll();

private:
    bool FEnabled = false;
    uint32_t FLast = 0;
};

class TVynGame {
public:
    // Installs itself as gGame and as the world's game context; creates gTerrain.
    TVynGame(TSessionMode Mode, TRender* Renderer, TVynNetworking* Networking);
    ~TVynGame();
    TVynGame(const TVynGame&) = delete;
    TVynGame& operator=(const TVynGame&) = delete;

    TVynGameTimer Timer;
    std::unique_ptr<TVynAlerts> Alerts;
    TVynGameOptions Options;
    TVynNetworking* Networking = nullptr; // not owned
    std::unique_ptr<TGameInputProcess> GameInputProcess;
    std::unique_ptr<TVynGamePlayInterface> ActiveInterface;
    std::unique_ptr<TVynGameMinimap> Minimap;
    std::unique_ptr<TPathFinding> Pathfinding;
    std::unique_ptr<TVynMapEditor> MapEditor;     // the map editor only
    std::unique_ptr<TVynProjectiles> Projectiles; // installed as gProjectiles
    std::unique_ptr<TVynEventsManager> Events;    // installed as gEvents
    bool IsExiting = false;
    bool IsPaused = false;
    uint16_t GameSpeed = 1;
    uint16_t TicksPerStep = 1;
    TSessionMode Mode;
    bool WaitingForNetwork = false;
    bool AdvanceFrame = false;
    std::string SaveFile;
    bool ShowTeamNames = false;
    bool InstanceMutexTaken = false;
    uint8_t CampaignMap = 0;
    std::string CampaignName;
    std::string GameName;
    uint32_t GameTick = 0;
    uint32_t IDCounter = 0;
    std::string MissionFile;
    TMissionMode MissionMode = mm_Normal;
    TGameResultMsg GameResult = gr_Cancel;
    bool HoldRequested = false;
    TGameResultMsg HoldResult = gr_Cancel;
    bool SkipReplayEndCheck = false;
    // The team (0 none) of each player: what team changes left, so that a replay, which has no
    // lobby, gives the players the same alliances; a loaded save fills it from its header.
    std::array<uint8_t, 8> Teams{};
    // With SW_PERF_LOGS, the milliseconds of every tick; written when the game ends.
    std::unique_ptr<TVynPerfLog> PerfLog;

    // A mission script (full path): its map, players, events and texts, in a single-player game,
    // a multiplayer game (the lobby's slots choose the script's players) or the map editor. A
    // script the parser rejects raises EGameError with the parser's text; its warnings become a
    // message on the gameplay screen.
    void GameStart(const std::string& MissionPath, const std::string& Name, const std::string& Campaign = "",
                   uint8_t Map = 0);
    // The map editor on a new blank map.
    void StartEmptyMap(int32_t Width, int32_t Height);
    // A game whose terrain (gTerrain) and players (gPlayers, set by the caller) are already built in
    // code, as a generated world or a test builds them: the mission set-up, the command queue, the
    // seed and the view. In a replay mode the commands come from ReplayFile, and those recorded
    // before the first tick run at once. A queue given is used instead of the mode's own.
    // A local player who is not human raises EGameError.
    void StartFromWorld(const std::string& Name, int32_t LocalPlayer, const std::string& ReplayFile = "",
                        std::unique_ptr<TGameInputProcess> Queue = nullptr);

    // The mission's human player becomes the local player; one who is not of player type human (a
    // damaged or hand-made mission) raises EGameError, which the starter shows.
    void SetHumanLocalPlayer(int32_t Index);

    // Saved games. Save writes the game now to the file; SaveGame writes the named triple (.sav,
    // .bas, .rpl); Load reads a .sav or .bas into this fresh game and raises EGameError with a
    // clear message on a foreign, older, damaged or other-data save, leaving the game empty.
    void Save(const std::string& FileName);
    void SaveGame(const std::string& Name);
    void Load(const std::string& FileName);
    void MakeAutosave();
    // A crash save of this game and the game's files, attached when they exist.
    void AttachCrashReport(TVynCrashReport& Report, const std::string& ZipName);
    // ExeDir + "Saves/" or "SavesMP/" + name + "." + extension.
    static std::string SavePath(const std::string& Name, const std::string& Ext, bool Multiplayer);
    // The names the game writes itself, which a player's save may not take.
    static bool IsReservedSaveName(const std::string& Name);

    // Screens, input and the multiplayer session.
    void SyncUI();
    void UpdateUI(uint32_t GlobalTick);
    void UpdateIdle(uint32_t FrameTimeMs);
    // One frame: the world, then the active screen over it.
    void Render();
    void Resize(int32_t Width, int32_t Height);
    void KeyDown(uint16_t Key, uint8_t Shift) { ActiveInterface->KeyDown(Key, Shift); }
    void KeyPress(char Key) { ActiveInterface->KeyPress(Key); }
    void KeyUp(uint16_t Key, uint8_t Shift) { ActiveInterface->KeyUp(Key, Shift); }
    void MouseDown(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {
        ActiveInterface->MouseDown(Button, Shift, X, Y);
    }
    void MouseMove(uint8_t Shift, int32_t X, int32_t Y) { ActiveInterface->MouseMove(Shift, X, Y); }
    void MouseUp(uint8_t Button, uint8_t Shift, int32_t X, int32_t Y) {
        ActiveInterface->MouseUp(Button, Shift, X, Y);
    }
    void MouseWheel(uint8_t Shift, int32_t WheelDelta, int32_t X, int32_t Y);
    // The map point and tile under a screen pixel into CursorState.
    void UpdateCursor(int32_t X, int32_t Y, uint8_t Shift);
    // Writes the map editor's map and mission under Maps/ or MapsMP/; nothing for an empty name,
    // EGameError for a name that may not become a folder.
    void SaveEditorMap(const std::string& Name, bool Multiplayer);
    // Binds the lobby's slots to the game's players; a slot whose start location is outside
    // 1..8, names a missing player or is taken twice raises EGameError.
    void MultiplayerInit();
    void NetPlayStarted();
    void NetReadyToPlay();
    void GameWaitingForNetwork(bool Waiting);
    void DropWaitedPlayers();
    void GameMPDisconnect(const std::string& Reason);

    void GameTimerTick();
    void SetSpeed(uint16_t Speed);
    void StepOneTick();
    void RequestHold(TGameResultMsg Result);
    void HoldGame(bool DoHold, TGameResultMsg Result);
    void PlayerWon(int32_t PlayerIndex);
    void PlayerLost(int32_t PlayerIndex);
    void ReplayInconsistent();
    // Starts the replay of this game again from its base save, keeping the camera where it is.
    void RestartReplay();
    // A replay's team change: the player's team, and every alliance again from the teams.
    void SetTeamInReplay(int32_t PlayerIndex, uint8_t Team);
    void CheckPeacetimeEnd();

    uint16_t GetMapSizeX() const;
    uint16_t GetMapSizeY() const;
    // Seconds of game time as a date-time value (days).
    double GetGameTime() const;
    double GetPeacetimeLeft() const;
    bool TickReached(uint32_t Tick) const { return GameTick >= Tick; }
    bool IsPeacetime() const { return !TickReached(uint32_t(Options.Peacetime) * 600); }
    bool IsMultiplayer() const { return Mode == sm_Multiplayer; }
    bool IsReplayMode() const { return Mode == sm_SingleReplay || Mode == sm_MultiplayerReplay; }
    bool IsMapEditorMode() const { return Mode == sm_MapEditor; }
    // Identifiers of new units and houses; 0 never names an object.
    uint32_t NextIDValue();

    // The unit and house tables when no resource loader has them (tools, tests).
    void SetKindTables(const TVynUnitDatCollection* Units, const TVynHouseDatCollection* Houses);

    // What the world asks of the game; context identifiers count with NextIDValue.
    void HandleHouseBuilt(THouseKind Kind, int8_t Owner);
    void AddMessage(uint8_t Kind, const std::string& Text, TVynPoint Loc);
    const TVynUnitDatCollection* UnitData() const { return FUnitData; }
    const TVynHouseDatCollection* HouseData() const { return FHouseData; }

private:
    TRender* FRenderer = nullptr;
    const TVynUnitDatCollection* FUnitData = nullptr;
    const TVynHouseDatCollection* FHouseData = nullptr;
    std::unique_ptr<TVynGameContext> FContext;

    std::vector<std::string> WaitedPlayers() const;
    // The triple of the name, with no check of the name: the game's own saves.
    void WriteSaveTriple(const std::string& Name);
    // A fresh gTerrain with the loaded data tables.
    void NewTerrain();
    // Frees what a failed load had read, so no half-loaded game is left.
    void AbandonLoad(TSessionMode StartMode, bool MutexBefore);
    void CreateQueue(std::unique_ptr<TGameInputProcess> Queue);
    // What every start shares once the players stand: the mission set-up, the command queue, the
    // lobby, the seed, the base save and the view.
    void FinishStart(const std::string& ReplayFile, std::unique_ptr<TGameInputProcess> Queue);
};

// The running game; null while none is.
extern TVynGame* gGame;
