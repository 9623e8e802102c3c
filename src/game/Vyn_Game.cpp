/*
 * Runs one game from construction to teardown. The constructor publishes the game through gGame
 * and the game context and builds the subsystems; GameStart, StartFromWorld or StartEmptyMap then
 * fills the world, the first two ending in FinishStart. After that the timer drives GameTimerTick,
 * which advances GameTick, lets the host update the world and passes the same tick to the command
 * queue. Results come back through RequestHold and are acted on after the tick loop. Host and
 * queue calls may free the game, so the code checks gGame before it touches members again.
 */
#include "Vyn_Game.h"

#include <cmath>

#include "Vyn_Alerts.h"
#include "Vyn_Clock.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Events.h"
#include "Vyn_GameInputMulti.h"
#include "Vyn_GameReplay.h"
#include "Vyn_Log.h"
#include "Vyn_MapEditor.h"
#include "Vyn_MissionLoad.h"
#include "Vyn_Paths.h"
#include "Vyn_Random.h"
#include "Vyn_Resource.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Terrain.h"
#include "Vyn_TextLibrary.h"
#include "Vyn_Utils.h"
#include "Vyn_PathFinding.h"
#include "Vyn_Projectiles.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_UnitActionWalkTo.h"

// Set by the constructor and cleared at the end of the destructor. GameTimerTick also reads it to
// learn whether a call it made has freed the game.
TVynGame* gGame = nullptr;

namespace {

// The world's view of the running game.
class TGameContextOfGame : public TVynGameContext {
public:
    explicit TGameContextOfGame(TVynGame& AGame) : G(AGame) {}
    bool HasGame() const override { return true; }
    bool IsReplay() const override { return G.IsReplayMode(); }
    TMissionMode MissionMode() const override { return G.MissionMode; }
    bool IsMapEditor() const override { return G.IsMapEditorMode(); }
    bool IsPaused() const override { return G.IsPaused; }
    bool IsExiting() const override { return G.IsExiting; }
    // Draws on the game's own counter, so identifiers handed out here and by NextIDValue never
    // repeat each other.
    int32_t NextID() override { return int32_t(G.NextIDValue()); }
    // Without a table from SetKindTables the base class supplies its own; the house table below
    // works the same way.
    const TVynUnitDatCollection* UnitDat() const override {
        return G.UnitData() ? G.UnitData() : TVynGameContext::UnitDat();
    }
    const TVynHouseDatCollection* HouseDat() const override {
        return G.HouseData() ? G.HouseData() : TVynGameContext::HouseDat();
    }
    void HandleHouseBuilt(THouseKind Kind, int8_t Owner) override { G.HandleHouseBuilt(Kind, Owner); }
    void AddMessage(uint8_t Kind, const std::string& Text, TVynPoint Loc) override {
        G.AddMessage(Kind, Text, Loc);
    }
    void ReplaceSelectionGroupId(int32_t OldID, int32_t NewID) override {
        // The check is needed because the context is installed before the interface is created and
        // stays installed after the destructor has released it.
        if (G.ActiveInterface) G.ActiveInterface->ReplaceSelectionGroupId(OldID, NewID);
    }

private:
    // A plain reference is enough because the game owns this context through FContext, and the
    // destructor uninstalls it before the member goes.
    TVynGame& G;
};

// Rounds to the nearest whole millisecond. In the default rounding mode a half goes to the even
// neighbour: 33.3 gives 33, and 12.5 gives 12.
uint32_t RoundInterval(double V) {
    return uint32_t(std::nearbyint(V));
}

} // namespace

// The interval restarts only on the change from off to on. Enabling a running timer again leaves
// FLast alone, so repeated calls cannot postpone the next event.
void TVynGameTimer::SetEnabled(bool On) {
    if (On && !FEnabled) FLast = GetTimeMs();
    FEnabled = On;
}

bool TVynGameTimer::Poll() {
    if (!FEnabled || !OnTimer) return false;
    const uint32_t now = GetTimeMs();
    // The unsigned difference stays right when the millisecond clock wraps: with FLast 4294967290
    // and now 50 it is 56.
    if (now - FLast < Interval) return false;
    // Taking the current time, not FLast + Interval, drops the backlog. With an interval of 100,
    // FLast 1000 and now 1350, one event runs and the next is due at 1450. It is stored before the
    // call because this timer may be gone afterwards.
    FLast = now;
    // A copy: the event may free the game that holds this timer.
    const std::function<void()> fn = OnTimer;
    // No member may be read from here on; the result is a constant for that reason.
    fn();
    return true;
}

// The order matters. The context goes in first so that whatever is created next can already ask
// about the game, and the interface exists before SetSpeed so that ShowClock reaches it. The timer
// is enabled here, but ticks run only when something calls Poll; in the play and replay modes
// GameTimerTick also does nothing to the world until a command queue exists.
TVynGame::TVynGame(TSessionMode AMode, TRender* Renderer, TVynNetworking* ANetworking)
    : Networking(ANetworking), Mode(AMode), FRenderer(Renderer) {
    VYN_ASSERT(gGame == nullptr, "Only one game runs at a time");
    gGame = this;
    FContext = std::make_unique<TGameContextOfGame>(*this);
    SetGameContext(FContext.get());

    ActiveInterface = GameHost().CreateGameInterface(IsMapEditorMode(), IsMultiplayer(), IsReplayMode());
    // The host may return no interface or minimap. The base objects stand in, so later code can
    // use both pointers without a check.
    if (!ActiveInterface) ActiveInterface = std::make_unique<TVynGamePlayInterface>();
    Minimap = GameHost().CreateMinimap(IsMapEditorMode());
    if (!Minimap) Minimap = std::make_unique<TVynGameMinimap>();

    Timer.OnTimer = [this] { GameTimerTick(); };
    SetSpeed(1);
    Timer.SetEnabled(true);

    SetRandomSeed(GAME_START_SEED);
    NewTerrain();
    Alerts = std::make_unique<TVynAlerts>();
    Events = std::make_unique<TVynEventsManager>();
    gEvents = Events.get();
    Pathfinding = std::make_unique<TPathFinding>();
    SetWalkPathFinding(Pathfinding.get());
    Projectiles = std::make_unique<TVynProjectiles>();
    gProjectiles = Projectiles.get();
    if (SW_PERF_LOGS) PerfLog = std::make_unique<TVynPerfLog>();
    LogLine("<== Game creation is done ==>");
    GameTick = 0;
}

// Any earlier terrain is freed first, so pointers into it die here. Without a loaded tileset the
// new terrain keeps the tables it was constructed with.
void TVynGame::NewTerrain() {
    delete gTerrain;
    gTerrain = new TTerrain();
    // The loaded tileset and map elements, handed over here so that nothing else has to.
    if (gResource && gResource->Tileset())
        gTerrain->SetDataTables(TerrainTileDataFromTileset(*gResource->Tileset()),
                                TerrainObjectDataFromMapElements());
}

// Takes the world down while the globals that its objects may ask for still stand: players go
// before the terrain, then projectiles, path finding and events. The context and gGame are cleared
// last, so code running during the teardown can still see IsExiting as true.
TVynGame::~TVynGame() {
    if (InstanceMutexTaken) GameHost().ReleaseInstanceMutex();
    Timer.SetEnabled(false);
    IsExiting = true;
    if (PerfLog) PerfLog->SaveToFile(ExePath("Logs\\PerfLog.txt"));
    SetPlayersContext(nullptr);
    delete gPlayers;
    gPlayers = nullptr;
    gLocalPlayer = nullptr;
    delete gTerrain;
    gTerrain = nullptr;
    // The global is cleared only if it still points to this game's object, and before that object
    // is freed, so it never dangles. gEvents is treated alike.
    if (gProjectiles == Projectiles.get()) gProjectiles = nullptr;
    Projectiles.reset();
    SetWalkPathFinding(nullptr);
    Pathfinding.reset();
    if (gEvents == Events.get()) gEvents = nullptr;
    Events.reset();
    Alerts.reset();
    MapEditor.reset();
    ActiveInterface.reset();
    Minimap.reset();
    GameInputProcess.reset();
    GameHost().SetDefaultCursor();
    SetGameContext(nullptr);
    gGame = nullptr;
}

// The tables are kept as bare pointers and not copied, so the caller must keep them alive as long
// as the game.
void TVynGame::SetKindTables(const TVynUnitDatCollection* Units, const TVynHouseDatCollection* Houses) {
    FUnitData = Units;
    FHouseData = Houses;
}

// Picks the queue in order of preference: the one given, then in multiplayer the host's, then the
// standard network queue, which cannot work without a session. The other modes get the
// single-player queue; a multiplayer replay does too, as it only plays back recorded commands.
void TVynGame::CreateQueue(std::unique_ptr<TGameInputProcess> Queue) {
    if (!Queue && Mode == sm_Multiplayer) {
        Queue = GameHost().CreateMultiplayerQueue(Networking);
        if (!Queue) {
            if (!Networking) throw EGameError("A multiplayer game needs its network session");
            Queue = std::make_unique<TGameInputProcess_Multi>(Networking);
        }
    }
    if (Queue)
        GameInputProcess = std::move(Queue);
    else
        GameInputProcess =
            std::make_unique<TGameInputProcess_Single>(IsReplayMode() ? rs_Replaying : rs_Recording);
}

// Builds the world directly, without FinishStart, so no base save is written. The players are
// replaced, and SetLocalPlayer must come before the line that uses gLocalPlayer.
void TVynGame::StartEmptyMap(int32_t Width, int32_t Height) {
    GameName = GameContext().GetText(1896);
    MissionFile.clear();
    SaveFile.clear();
    gTerrain->CreateBlankMap(Width, Height, true);
    MapEditor = std::make_unique<TVynMapEditor>();
    delete gPlayers;
    gPlayers = new TVynPlayersCollection();
    SetPlayersContext(gPlayers);
    gPlayers->AddPlayers(MAX_PLAYERS);
    gPlayers->SetLocalPlayer(0);
    gLocalPlayer->PlayerType = pct_Human;
    gPlayers->AfterMissionInit(false);
    // The map editor's starter never uses sm_Single, so the editor runs without a command queue.
    if (Mode == sm_Single) GameInputProcess = std::make_unique<TGameInputProcess_Single>(rs_Recording);
    for (int32_t i = 0; i < gPlayers->Count(); i++) gPlayers->GetPlayer(i).FogOfWar.RevealWholeMap();
    SyncUI();
    // The centre is computed in floats, so an odd size keeps its half tile: a width of 65 gives
    // 32.5.
    ActiveInterface->SetViewPosition({float(Width) / 2, float(Height) / 2});
    LogLineDoneFail("Gameplay initialized", true);
}

// Index counts from 0. Both checks come before SetLocalPlayer, so a refused index leaves the local
// player as it was.
void TVynGame::SetHumanLocalPlayer(int32_t Index) {
    if (!gPlayers || Index < 0 || Index >= gPlayers->Count())
        throw EGameError("The human player " + std::to_string(Index) + " is not one of the " +
                         std::to_string(gPlayers ? gPlayers->Count() : 0) + " players");
    if (gPlayers->GetPlayer(Index).PlayerType != pct_Human)
        throw EGameError("The human player " + std::to_string(Index) + " is not of player type human");
    gPlayers->SetLocalPlayer(Index);
}

// The caller must have built gTerrain and gPlayers beforehand. The context is pointed at those
// players before the local one is chosen, and FinishStart does the rest.
void TVynGame::StartFromWorld(const std::string& Name, int32_t LocalPlayer, const std::string& ReplayFile,
                              std::unique_ptr<TGameInputProcess> Queue) {
    VYN_ASSERT(Mode != sm_MapEditor, "Assertion failure");
    if (!gPlayers || gPlayers->Count() == 0) throw EGameError("The game has no players");
    GameName = Name;
    MissionFile.clear();
    SaveFile.clear();
    SetPlayersContext(gPlayers);
    SetHumanLocalPlayer(LocalPlayer);
    FinishStart(ReplayFile, std::move(Queue));
}

// Loads in dependent steps: the lobby decides which script players take part, the parser builds
// map and players from that, then the local player, events and texts follow, and FinishStart
// begins play. An error on the way is thrown as EGameError and leaves the cleanup to the caller.
void TVynGame::GameStart(const std::string& MissionPath, const std::string& Name, const std::string& Campaign,
                         uint8_t Map) {
    VYN_ASSERT(Mode == sm_Single || Mode == sm_Multiplayer || Mode == sm_MapEditor, "Assertion failure");
    LogLine("GameStart");
    GameName = Name;
    CampaignName = Campaign;
    CampaignMap = Map;
    // Saves and crash reports name the mission below the program folder.
    MissionFile = MissionPath.compare(0, ExeDir.size(), ExeDir) == 0 && !ExeDir.empty()
                      ? MissionPath.substr(ExeDir.size())
                      : MissionPath;
    SaveFile.clear();
    LogLine("Loading DAT file: " + MissionPath);

    // Indexed by the script's player, counted from 0; the value is the player's number in the
    // game, and -1 leaves that script player out. Without a lobby each player keeps its number.
    int8_t remap[MAX_PLAYERS];
    for (int32_t i = 0; i < MAX_PLAYERS; i++) remap[i] = int8_t(i);
    // A session without a lobby (tests, tools) plays the script's players as they are.
    if (Mode == sm_Multiplayer && Networking && Networking->SlotCount() > 0) {
        const int32_t n = Networking->SlotCount();
        if (n > MAX_PLAYERS) throw EGameError("The lobby has " + std::to_string(n) + " slots");
        for (int32_t i = 0; i < MAX_PLAYERS; i++) remap[i] = -1;
        for (int32_t i = 1; i <= n; i++) {
            // Slots and start locations count from 1. If slot 1 has location 3 and slot 2 has
            // location 1, then remap[2] is 0, remap[0] is 1 and the rest stay -1. A location
            // already taken no longer holds -1, which is how a duplicate is found.
            const int32_t loc = Networking->GetSlot(i).StartLocation;
            if (loc < 1 || loc > MAX_PLAYERS || remap[loc - 1] != -1)
                throw EGameError("Lobby slot " + std::to_string(i) + " has start location " +
                                 std::to_string(loc) + ", not a free one of 1..8");
            remap[loc - 1] = int8_t(i - 1);
            // The script's players are now numbered in slot order, so slot i belongs to start
            // location i. MultiplayerInit, called later from FinishStart, must find these new
            // numbers.
            Networking->SetSlotStartLocation(i, i);
        }
    }

    {
        TMissionParserStandard parser(Mode == sm_Multiplayer ? mpm_Multiplayer
                                      : Mode == sm_MapEditor ? mpm_MapEditor
                                                             : mpm_Single,
                                      remap, false);
        if (!parser.LoadMission(MissionPath))
            throw EGameError(parser.fFatalErrors.empty() ? "The mission script could not be loaded"
                                                         : parser.fFatalErrors);
        if (!gPlayers || gPlayers->Count() == 0) throw EGameError("The mission has no players");
        SetPlayersContext(gPlayers);
        if (Mode == sm_MapEditor) {
            MapEditor = std::make_unique<TVynMapEditor>();
            gPlayers->SetLocalPlayer(0);
            // The editor works with all MAX_PLAYERS players, so those the script does not define
            // are added before the fog is lifted for everyone.
            if (gPlayers->Count() < MAX_PLAYERS) gPlayers->AddPlayers(MAX_PLAYERS - gPlayers->Count());
            for (int32_t i = 0; i < gPlayers->Count(); i++) gPlayers->GetPlayer(i).FogOfWar.RevealWholeMap();
        } else if (Mode == sm_Single)
            SetHumanLocalPlayer(parser.fMissionInfo.HumanPlayerID);
        else if (!gLocalPlayer)
            // The lobby binds the own slot later; until then the first player is watched.
            gPlayers->SetLocalPlayer(0);
        if (!parser.fMinorErrors.empty() && Mode != sm_MapEditor)
            ActiveInterface->IssueMessage(3, "Warnings in mission script:|" + parser.fMinorErrors, {0, 0});
        MissionMode = parser.fMissionInfo.MissionMode == mm_Tactic ? mm_Tactic : mm_Normal;
    }

    // The companion files share the mission's path without its extension: "Maps/a/a.dat" leads to
    // "Maps/a/a.evt" and "Maps/a/a.%s.libx".
    const std::string base = StripFileExt(MissionPath);
    gEvents->LoadFromFile(base + ".evt");
    if (gTextLibrary) gTextLibrary->LoadMissionStrings(base + ".%s.libx");
    FinishStart("", nullptr);
}

// The queue must exist before a replay file can be loaded into it, and the lobby's players must be
// bound before the base save records them.
void TVynGame::FinishStart(const std::string& ReplayFile, std::unique_ptr<TGameInputProcess> Queue) {
    gPlayers->AfterMissionInit(true);
    CreateQueue(std::move(Queue));
    LogLineDoneFail("Gameplay recording initialized", true);
    if (IsReplayMode() && !ReplayFile.empty()) GameInputProcess->LoadFromFile(ReplayFile);
    // A session without a lobby (tests, tools) keeps the players as built.
    if (Mode == sm_Multiplayer && Networking && Networking->SlotCount() > 0) MultiplayerInit();
    // Seeded again because the set-up may have drawn random numbers since the constructor. The
    // base save and the first tick then start from the same known state.
    SetRandomSeed(GAME_START_SEED);
    // The base of every save of this game, the game at tick 0 that replays start from.
    if (Mode == sm_Single || Mode == sm_Multiplayer) Save(SavePath("basesave", "bas", IsMultiplayer()));
    SyncUI();
    if (gLocalPlayer) {
        const TVynPoint c = gLocalPlayer->CenterScreen;
        ActiveInterface->SetViewPosition({float(c.X), float(c.Y)});
    }
    LogLineDoneFail("Gameplay initialized", true);
    // Comes last, since recorded commands may run at once and need the finished world. A supplied
    // queue of another type is not started here.
    if (IsReplayMode())
        if (auto* single = dynamic_cast<TGameInputProcess_Single*>(GameInputProcess.get()))
            single->ReplayStart();
}

// Asking for the speed already in force switches back to 1, so one key can toggle it. The editor
// and, unless SW_MULTIPLAYER_SPEEDUP is set, live multiplayer are held at 1; multiplayer replays
// are not.
void TVynGame::SetSpeed(uint16_t Speed) {
    VYN_ASSERT(Speed != 0, "Assertion failure");
    const uint16_t pace = GameHost().SpeedPace();
    if (IsMapEditorMode() || (IsMultiplayer() && !SW_MULTIPLAYER_SPEEDUP)) {
        GameSpeed = 1;
        TicksPerStep = 1;
        Timer.Interval = pace;
        return;
    }
    GameSpeed = Speed == GameSpeed ? 1 : Speed;
    if (GameSpeed < 6) {
        TicksPerStep = 1;
        Timer.Interval = RoundInterval(double(pace) / GameSpeed);
    } else {
        // High speeds run several ticks per event instead of shortening the interval further. With
        // a pace of 100, speed 5 gives 1 tick every 20 ms, while speed 10 gives 2 ticks (2.5
        // rounded to even) every 20 ms.
        TicksPerStep = uint16_t(std::nearbyint(double(GameSpeed) / 4));
        Timer.Interval = RoundInterval(double(pace) / GameSpeed * TicksPerStep);
    }
    if (ActiveInterface && !IsMapEditorMode()) ActiveInterface->ShowClock(GameSpeed);
}

// Only arms the step: the next replay tick sees AdvanceFrame and pauses again. GameTimerTick
// returns early while IsPaused is set, so the caller must clear that for the tick to run. Speed 1
// makes sure an event holds a single tick.
void TVynGame::StepOneTick() {
    VYN_ASSERT(IsReplayMode(), "We can work step-by-step only in Replay");
    SetSpeed(1);
    AdvanceFrame = true;
}

// One timer event, made of TicksPerStep ticks at most. Time events, terrain, players and
// projectiles are updated before the queue handles the tick, in the same order for live play and
// replay; a replay repeats the game only while both branches agree on it.
void TVynGame::GameTimerTick() {
    if (IsPaused) return;
    TVynGameHost& host = GameHost();
    switch (Mode) {
    case sm_Single:
    case sm_Multiplayer:
        if (!GameInputProcess || (IsMultiplayer() && Networking && Networking->IsLoading())) break;
        for (uint16_t i = 0; i < TicksPerStep; i++) {
            TGameInputProcess& queue = *GameInputProcess;
            // Asks about the next tick before the counter moves. If its commands are missing,
            // GameTick stays put and the world stands still until they arrive.
            if (queue.TickCommandsReady(GameTick + 1)) {
                const uint32_t started = GetTimeMs();
                if (WaitingForNetwork) GameWaitingForNetwork(false);
                GameTick++;
                if (IsMultiplayer() && Networking) {
                    Networking->SetGameTick(GameTick);
                    // Each equality holds for one tick only, so the host sends this once: at 100
                    // ms a tick, after 30 minutes in a normal mission or 2 minutes in a tactic
                    // one.
                    if (Networking->IsHost() && ((MissionMode == mm_Normal && GameTick == 18000) ||
                                                 (MissionMode == mm_Tactic && GameTick == 1200)))
                        Networking->SendMapInfo(GameName, Networking->CountConnected());
                }
                host.HandleTime(GameTick);
                CheckPeacetimeEnd();
                host.UpdateTerrain();
                host.UpdatePlayers(GameTick);
                // Must be a plain return: the queue reference, the loop's limit and the code after
                // the switch all belong to the freed game.
                if (!gGame) return; // freed inside the players' update
                host.UpdateProjectiles();
                queue.PlayStep(GameTick);
                if (!gGame) return;
                if (SW_RANDOM_CHECK_COMMANDS) queue.IssueDebugCommand(pc_RandomCheck);
                // Every 600 ticks, which is one minute of game time.
                if (GameTick % 600 == 0 && host.Autosave()) host.MakeAutosave();
                if (PerfLog) PerfLog->AddSample(GetTimeMs() - started);
                if (HoldRequested) break; // the rest of the event's ticks do not run
            } else {
                queue.WaitStep(GameTick);
                // Short delays pass silently; the waiting state is entered only above five counted
                // waits, and the next tick that runs leaves it.
                if (queue.WaitCount() > 5) GameWaitingForNetwork(true);
            }
            queue.UpdateStep(GameTick);
        }
        break;
    case sm_MapEditor:
        gTerrain->AdvanceAnimStep();
        if (gPlayers) gPlayers->IncAnimStep();
        break;
    case sm_SingleReplay:
    case sm_MultiplayerReplay:
        if (!GameInputProcess) break;
        for (uint16_t i = 0; i < TicksPerStep; i++) {
            GameTick++;
            host.HandleTime(GameTick);
            CheckPeacetimeEnd();
            host.UpdateTerrain();
            host.UpdatePlayers(GameTick);
            if (!gGame) return;
            host.UpdateProjectiles();
            GameInputProcess->ReplayStep(GameTick);
            if (!gGame) return;
            if (!SkipReplayEndCheck && GameInputProcess->ReplayEnded()) RequestHold(gr_ReplayEnd);
            // Pauses after the tick has run in full. The next event then stops at the IsPaused
            // check.
            if (AdvanceFrame) {
                AdvanceFrame = false;
                IsPaused = true;
            }
            if (HoldRequested) break;
        }
        break;
    }
    host.UpdateAlerts();
    // A hold is carried out here, once the loop has ended, and not where it was requested, so the
    // tick that caused it is completed first.
    if (HoldRequested) HoldGame(true, HoldResult);
}

// Fires on the last tick of peacetime. With Peacetime 10 that is 6000 ticks, and only at tick 5999
// is the remainder 1. The signed 64-bit maths stops later ticks from wrapping, and a Peacetime of
// 0 never gives 1.
void TVynGame::CheckPeacetimeEnd() {
    const int64_t left = std::max<int64_t>(int64_t(Options.Peacetime) * 600 - int64_t(GameTick), 0);
    if (left != 1 || (Mode != sm_Multiplayer && Mode != sm_MultiplayerReplay)) return;
    gSoundLib->PlayFileSound(fs_PeaceTime, true, 1.0f);
    if (Mode == sm_Multiplayer && Networking)
        Networking->PostLocalMessage(GameContext().GetText(1878), false);
}

// Only records the wish, so it may be called in the middle of a tick. A second request before the
// hold replaces the first one's result.
void TVynGame::RequestHold(TGameResultMsg Result) {
    HoldRequested = true;
    HoldResult = Result;
}

// The pending request is cleared first, or the next timer event would hold the game again. Passing
// false for DoHold resumes play.
void TVynGame::HoldGame(bool DoHold, TGameResultMsg Result) {
    HoldRequested = false;
    ActiveInterface->ReleaseDirectionSelector();
    GameHost().SetDefaultCursor();
    ActiveInterface->ClearScrollKeys();
    GameResult = Result;
    if (DoHold) {
        IsPaused = true;
        ActiveInterface->ShowPlayMore(true, Result);
    } else
        IsPaused = false;
}

// A multiplayer game goes on for the others, so the local winner just gets the result and the
// prompt. The other modes stop through RequestHold.
void TVynGame::PlayerWon(int32_t PlayerIndex) {
    const bool local = gLocalPlayer && PlayerIndex == gLocalPlayer->PlayerIndex;
    if (local) gSoundLib->PlayFileSound(fs_Victory, true, 1.0f);
    if (Mode == sm_Multiplayer) {
        if (local) {
            GameResult = gr_Win;
            ActiveInterface->ShowMPPlayMore(gr_Win);
        }
    } else
        RequestHold(gr_Win);
}

// In multiplayer the loss is announced with the player's name, which needs a valid index, and only
// the loser's own screen changes its menus.
void TVynGame::PlayerLost(int32_t PlayerIndex) {
    const bool local = gLocalPlayer && PlayerIndex == gLocalPlayer->PlayerIndex;
    if (local) gSoundLib->PlayFileSound(fs_Defeat, true, 1.0f);
    if (Mode == sm_Multiplayer) {
        if (Networking && gPlayers && PlayerIndex >= 0 && PlayerIndex < gPlayers->Count())
            Networking->PostLocalMessage(
                FormatText(GameContext().GetText(1849), gPlayers->GetPlayer(PlayerIndex).GetPlayerName()),
                true);
        if (local) {
            GameResult = gr_Defeat;
            ActiveInterface->ShowMPPlayMore(gr_Defeat);
            ActiveInterface->SetMenuState(MissionMode == mm_Tactic);
            ActiveInterface->ReturnToTabs();
        }
    } else
        RequestHold(gr_Defeat);
}

// Paused before asking, so no tick can run while the question is open. StopGame may free this
// game, so nothing follows it.
void TVynGame::ReplayInconsistent() {
    IsPaused = true;
    LogLine("Replay failed a consistency check at tick " + std::to_string(GameTick));
    if (GameHost().AskContinueReplay(GameContext().GetText(2709)))
        IsPaused = false;
    else
        GameHost().StopGame(gr_Error, "");
}

void TVynGame::RestartReplay() {
    const TVynPointF pos = ActiveInterface->ViewPosition();
    const float zoom = ActiveInterface->ViewZoom();
    std::string base = ExePath(SaveFile);
    const size_t dot = base.rfind('.');
    // Cuts the extension only when no slash follows the last dot: "Saves/a.b/x.rpl" becomes
    // "Saves/a.b/x", while the dot in "Saves/a.b/x" belongs to a folder and stays.
    if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.erase(dot);
    // This game is freed in there; only locals are used after it.
    GameHost().StartReplay(base + ".bas");
    // gGame is now the new game, or null if none was started, so the camera is restored through it
    // and not through this.
    if (gGame) {
        gGame->ActiveInterface->SetViewPosition(pos);
        gGame->ActiveInterface->SetViewZoom(zoom);
    }
}

void TVynGame::SetTeamInReplay(int32_t PlayerIndex, uint8_t Team) {
    // An index outside the eight entries throws std::out_of_range before anything changes.
    Teams.at(size_t(PlayerIndex)) = Team;
    if (!gPlayers) return;
    // As the lobby makes them from its slots' teams: allies share a team other than 0.
    for (int32_t i = 0; i < gPlayers->Count(); i++)
        for (int32_t j = 0; j < gPlayers->Count(); j++)
            gPlayers->GetPlayer(i).SetAlliance(
                j, Teams[size_t(i)] != 0 && Teams[size_t(i)] == Teams[size_t(j)] ? at_Ally : at_Enemy);
    // Runs once all pairs are set, so it sees the complete alliances. With teams 1, 1, 0, 2
    // players 0 and 1 are allies, and player 2 is an enemy of both.
    gPlayers->SyncFogOfWar();
}

uint16_t TVynGame::GetMapSizeX() const {
    return gTerrain ? gTerrain->MapX : 0;
}

uint16_t TVynGame::GetMapSizeY() const {
    return gTerrain ? gTerrain->MapY : 0;
}

// Ten ticks make a second and 86400 seconds a day: tick 864 is 86.4 seconds, or 0.001.
double TVynGame::GetGameTime() const {
    return double(GameTick) / 10 / 86400;
}

// Stays at 0 once peacetime is over. With Peacetime 10 at tick 3000, 3000 ticks are left, which is
// 300 seconds as a fraction of a day.
double TVynGame::GetPeacetimeLeft() const {
    const int64_t left = std::max<int64_t>(int64_t(Options.Peacetime) * 600 - int64_t(GameTick), 0);
    return double(left) / 10 / 86400;
}

// Counts up before returning, so the first identifier is 1 and 0 stays free to mean no object.
uint32_t TVynGame::NextIDValue() {
    return ++IDCounter;
}

void TVynGame::HandleHouseBuilt(THouseKind Kind, int8_t Owner) {
    GameHost().HandleHouseBuilt(Kind, Owner);
}

void TVynGame::AddMessage(uint8_t Kind, const std::string& Text, TVynPoint Loc) {
    ActiveInterface->IssueMessage(Kind, Text, Loc);
}
