#pragma once
// A running game for the game tests, headless and on a fake clock: a host that records what the
// game asks of the screens and the application, a fake network session, and a world built in code
// (an ASCII terrain, players and their units) started with TVynGame::StartFromWorld.
//
//   TRecordingHost host;
//   TGameWorld w(sm_Single, gamefix::OpenRows(32, 32), 2);
//   w.Player(0).AddUnit(uk_Serf, P(3, 3), false, false);
//   w.Start();
//   w.Run(100);
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AsciiMap.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_GameHost.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "WorldFixture.h"
#include "players/Vyn_PlayersCollection.h"
#include "Vyn_ResourceUnit.h"
#include "players/Vyn_UnitJobs.h"
#include "units/Vyn_Units.h"

namespace gamefix {

using worldfix::P;

// The unit's work animation, or its walk where its kind has none.
inline TAnimKind WorkAnim(const TVynUnit* U) {
    return UnitDatOf(U->UnitType).SupportsAction(ua_Work) ? ua_Work : ua_Walk;
}

// A shared log of what the game did, one text per call.
using TCallLog = std::vector<std::string>;

class TRecordingScreen : public TVynGamePlayInterface {
public:
    explicit TRecordingScreen(TCallLog& ALog) : Log(ALog) {}
    void IssueMessage(uint8_t Kind, const std::string& Text, TVynPoint) override {
        Log.push_back("message " + std::to_string(Kind) + " " + Text);
    }
    void ShowClock(uint16_t Speed) override { Log.push_back("clock " + std::to_string(Speed)); }
    void ShowPlayMore(bool Show, TGameResultMsg R) override {
        Log.push_back(std::string("playmore ") + GameResultName(R));
    }
    void ShowMPPlayMore(TGameResultMsg R) override {
        Log.push_back(std::string("mpplaymore ") + GameResultName(R));
    }
    void ShowNetWait(bool Show, const std::vector<std::string>& Waited, bool) override {
        Log.push_back(Show ? "netwait on" : "netwait off");
        LastWaited = Waited;
    }
    void SetViewPosition(TVynPointF P) override {
        View = P;
        Log.push_back("view " + std::to_string(int(P.X)) + " " + std::to_string(int(P.Y)));
    }
    TVynPointF ViewPosition() const override { return View; }
    float ViewZoom() const override { return Zoom; }
    void SetViewZoom(float Z) override { Zoom = Z; }
    TVynPointI ViewScreenSize() const override { return Screen; }
    void ChatMessage(const std::string& Text) override { Log.push_back("chat " + Text); }
    TVynPointF View{};
    float Zoom = 1;
    TVynPointI Screen{1024, 768};
    std::vector<std::string> LastWaited;
    TCallLog& Log;
};

// What the game asks of the application, the screens and the parts built elsewhere, in one log.
// Units of the players that stand with nothing to do walk or stay a while, before and after the
// players update, so that a save between ticks finds every unit with an action the load can read.
class TRecordingHost : public TVynGameHost {
public:
    TRecordingHost() { SetGameHost(this); }
    ~TRecordingHost() override { SetGameHost(nullptr); }
    TRecordingHost(const TRecordingHost&) = delete;
    TRecordingHost& operator=(const TRecordingHost&) = delete;

    TCallLog Log;
    bool LogTicks = false; // the parts of every tick, in order
    uint16_t Pace = 100;
    bool AutosaveOn = false;
    bool ContinueReplay = true;
    bool FreeOnStop = true; // StopGame frees the game, as the application does
    bool KeepUnitsBusy = true;
    bool RealSaves = false; // saves and autosaves are written, below ExeDir
    bool MutexFree = true;
    std::function<std::unique_ptr<TGameInputProcess>()> MultiQueue;
    std::function<void(uint32_t)> DuringPlayers; // runs inside the players' update

    std::unique_ptr<TVynGamePlayInterface> CreateGameInterface(bool, bool, bool) override {
        return std::make_unique<TRecordingScreen>(Log);
    }
    uint16_t SpeedPace() const override { return Pace; }
    bool Autosave() const override { return AutosaveOn; }
    void StopGame(TGameResultMsg R, const std::string& Text) override {
        Log.push_back(std::string("stop ") + GameResultName(R));
        if (FreeOnStop) delete gGame;
    }
    void StartReplay(const std::string& Path) override { Log.push_back("replay " + Path); }
    bool AskContinueReplay(const std::string&) override {
        Log.push_back("ask tick " + std::to_string(gGame->GameTick));
        return ContinueReplay;
    }
    void SaveGame(const std::string& Name) override {
        Log.push_back("save " + Name);
        if (RealSaves) TVynGameHost::SaveGame(Name);
    }
    void MakeAutosave() override {
        Log.push_back("autosave " + std::to_string(gGame->GameTick));
        if (RealSaves) TVynGameHost::MakeAutosave();
    }
    void HandleTime(uint32_t Tick) override { Tick_("events " + std::to_string(Tick)); }
    void UpdateTerrain() override {
        Tick_("terrain");
        TVynGameHost::UpdateTerrain();
    }
    void UpdatePlayers(uint32_t Tick) override {
        Tick_("players " + std::to_string(Tick));
        if (KeepUnitsBusy) GiveIdleUnitsActions();
        TVynGameHost::UpdatePlayers(Tick);
        if (KeepUnitsBusy) GiveIdleUnitsActions();
        if (DuringPlayers) DuringPlayers(Tick);
    }
    void UpdateProjectiles() override {
        Tick_("projectiles");
        TVynGameHost::UpdateProjectiles();
    }
    void UpdateAlerts() override { Tick_("alerts"); }
    std::unique_ptr<TGameInputProcess> CreateMultiplayerQueue(TVynNetworking*) override {
        return MultiQueue ? MultiQueue() : nullptr;
    }
    bool AcquireInstanceMutex() override {
        Log.push_back(MutexFree ? "mutex taken" : "mutex refused");
        return MutexFree;
    }
    void ReleaseInstanceMutex() override { Log.push_back("mutex released"); }
    void AddBeacon(TVynPointF Loc, int8_t Owner) override {
        Log.push_back("beacon " + std::to_string(Loc.X) + " " + std::to_string(Loc.Y) + " " +
                      std::to_string(Owner));
    }

    // Units with neither task nor action, and serfs idling, walk to a random reachable tile or stay
    // a while.
    static void GiveIdleUnitsActions() {
        if (!gPlayers) return;
        for (int32_t i = 0; i < gPlayers->Count(); i++) {
            TVynUnitsCollection& units = gPlayers->GetPlayer(i).Units;
            for (int32_t j = 0; j < units.Count(); j++) {
                TVynUnit* u = units.Items(j);
                // Serfs stand in open stays of their own between jobs.
                const bool idle = !u->UnitAction || (u->UnitType == uk_Serf && u->IsIdle());
                if (u->IsDead || u->UnitTask || !idle) continue;
                const TVynPoint to = MakePoint(uint16_t(2 + SeededRandom(gTerrain->MapX - 3)),
                                               uint16_t(2 + SeededRandom(gTerrain->MapY - 3)));
                if (gTerrain->CheckPassability(to, CanWalk) &&
                    gTerrain->Route_CanBeMade(u->CurrPosition, to, 0, CanWalk))
                    u->SetActionWalk(to, ua_Walk);
                else
                    u->SetActionStay(3 + SeededRandom(8), WorkAnim(u));
            }
        }
    }

private:
    void Tick_(const std::string& S) {
        if (LogTicks) Log.push_back(S);
    }
};

// A network session that answers as the test sets it and records what the game tells it.
class TFakeNetwork : public TVynNetworking {
public:
    TCallLog Log;
    bool Host = true;
    bool Loading = false;
    bool InGame = true; // lgs_Game once no longer loading
    bool Connected = true;
    bool SaveWasChosen = false;
    std::vector<TVynNetSlot> Lobby; // slots 1..n
    int32_t Me = 1;
    uint16_t Peacetime = 0;
    std::map<int32_t, int32_t> Slots; // game player -> lobby slot
    bool IsHost() const override { return Host; }
    bool IsLoading() const override { return Loading; }
    void PostLocalMessage(const std::string& Text, bool Sound) override {
        Log.push_back("post " + Text + (Sound ? " sound" : ""));
    }
    void SendMapInfo(const std::string& Name, int32_t N) override { Log.push_back("mapinfo " + Name); }
    int32_t SlotOfPlayer(int32_t I) const override {
        auto it = Slots.find(I);
        return it == Slots.end() ? 0 : it->second;
    }
    void SetSlotTeam(int32_t Slot, uint8_t Team) override {
        Log.push_back("team " + std::to_string(Slot) + " " + std::to_string(Team));
    }
    void SetAlliancesFromTeams() override { Log.push_back("alliances"); }
    void SendPlayersList() override { Log.push_back("playerslist"); }
    int32_t SlotCount() const override { return int32_t(Lobby.size()); }
    TVynNetSlot GetSlot(int32_t Slot) const override { return Lobby.at(size_t(Slot - 1)); }
    void LinkSlot(int32_t Slot, int32_t PlayerIndex) override { Slots[PlayerIndex] = Slot; }
    void SetSlotStartLocation(int32_t Slot, int32_t Loc) override { Lobby.at(size_t(Slot - 1)).StartLocation = Loc; }
    int32_t MyIndex() const override { return Me; }
    bool SaveChosen() const override { return SaveWasChosen; }
    uint16_t NetPeacetime() const override { return Peacetime; }
    bool IsConnected() const override { return Connected; }
    bool IsInGame() const override { return !Loading && InGame; }
    std::string NetGameStateName() const override {
        return Loading ? "lgs_Loading" : InGame ? "lgs_Game" : "lgs_Lobby";
    }
    std::vector<std::string> ListNotReadyToPlay() const override { return {"waiting"}; }
    void DropPlayers(const std::vector<std::string>& N) override {
        Log.push_back("drop " + std::to_string(N.size()));
    }
    void Disconnect() override { Log.push_back("disconnect"); }
    void ScheduleReconnect() override { Log.push_back("reconnect"); }
    void NotifyGameCreated() override { Log.push_back("created"); }
    void AnnounceGameInfo(const std::string& Name, double) override { Log.push_back("announce " + Name); }
};

// Rows of open grass.
inline std::vector<std::string> OpenRows(int W, int H) {
    return std::vector<std::string>(size_t(H), std::string(size_t(W), '.'));
}

// 32 by 32 with a pond and a few trees.
inline std::vector<std::string> PondRows32() {
    std::vector<std::string> rows = OpenRows(32, 32);
    for (int y = 12; y < 16; y++)
        for (int x = 20; x < 25; x++) rows[size_t(y)][size_t(x)] = '~';
    for (int i = 0; i < 8; i++) rows[size_t(3 + 3 * i)][size_t(28 - i)] = 'T';
    return rows;
}

class TGameWorld;
inline void PopulateTwoTowns(TGameWorld& W);

// A game and its world: the game is created at once; players are added, units placed, then Start.
// The game may be freed by what it runs (a stop inside a tick); the fixture frees what is left.
class TGameWorld {
public:
    TGameWorld(TSessionMode Mode, const std::vector<std::string>& Rows, int32_t Players,
               TVynNetworking* Net = nullptr) {
        // A game writes its base save below ExeDir: a test that set none gets a temporary one.
        if (ExeDir.find("/qor_test_") == std::string::npos) FExe = std::make_unique<TTempExeDir>();
        new TVynGame(Mode, nullptr, Net);
        gGame->SetKindTables(&worldfix::TestUnitDat(), &worldfix::TestHouseDat());
        asciimap::Build(*gTerrain, Rows);
        gPlayers = new TVynPlayersCollection();
        SetPlayersContext(gPlayers);
        gPlayers->AddPlayers(Players);
        gPlayers->GetPlayer(0).PlayerType = pct_Human;
    }
    ~TGameWorld() { delete gGame; }
    // A game with nothing in it yet, for a save to be loaded into.
    enum TEmpty {
        Empty
    };
    TGameWorld(TSessionMode Mode, TEmpty, TVynNetworking* Net = nullptr) {
        if (ExeDir.find("/qor_test_") == std::string::npos) FExe = std::make_unique<TTempExeDir>();
        new TVynGame(Mode, nullptr, Net);
        gGame->SetKindTables(&worldfix::TestUnitDat(), &worldfix::TestHouseDat());
        // What a loaded tileset would give every new terrain.
        gTerrain->SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
    }
    TGameWorld(const TGameWorld&) = delete;
    TGameWorld& operator=(const TGameWorld&) = delete;

    TVynGame& Game() { return *gGame; }
    TVynPlayer& Player(int32_t I) { return gPlayers->GetPlayer(I); }
    TGameInputProcess& Queue() { return *gGame->GameInputProcess; }
    void Start(const std::string& ReplayFile = "", std::unique_ptr<TGameInputProcess> Q = nullptr) {
        gGame->StartFromWorld("Test", 0, ReplayFile, std::move(Q));
    }
    // Timer events, each after the timer's interval on the fake clock; stops when the game is gone.
    void Run(int32_t Events) {
        for (int32_t i = 0; i < Events && gGame; i++) {
            Clock.Advance(gGame->Timer.Interval);
            gGame->Timer.Poll();
        }
    }
    // Events until the game tick reaches Tick (or the game pauses or goes).
    void RunToTick(uint32_t Tick) {
        while (gGame && gGame->GameTick < Tick && !gGame->IsPaused) Run(1);
    }
    // The terrain and the players as a save writes them.
    static std::vector<uint8_t> WorldBytes() {
        TVynMemoryStream s;
        gTerrain->Save(s);
        gPlayers->Save(s, false);
        return s.Bytes();
    }

    TFakeClock Clock;

private:
    std::unique_ptr<TTempExeDir> FExe;
};

// Serfs and workers of both players, and a quarry of player 0, on the pond map.
inline void PopulateTwoTowns(TGameWorld& W) {
    for (int i = 0; i < 2; i++) W.Player(i).FogOfWar.RevealWholeMap();
    W.Player(0).AddHouse(hk_Quarry, 6, 28, true);
    for (int i = 0; i < 4; i++) W.Player(0).AddUnit(uk_Serf, P(uint16_t(3 + 2 * i), 4), false, false);
    for (int i = 0; i < 3; i++) W.Player(0).AddUnit(uk_Worker, P(uint16_t(3 + 2 * i), 7), false, false);
    for (int i = 0; i < 3; i++) W.Player(1).AddUnit(uk_Serf, P(uint16_t(18 + 2 * i), 24), false, false);
    for (int i = 0; i < 2; i++) W.Player(1).AddUnit(uk_Worker, P(uint16_t(18 + 2 * i), 27), false, false);
}

// The opening that the replay and the save scripts share: two field plans, a sawmill plan, the
// mill's corn share and the quarry's order, issued after the given tick ran (0: before the first).
inline void IssueOpening(uint32_t Tick, TGameInputProcess& Q) {
    const TVynHouse* quarry = gPlayers->GetPlayer(0).Houses.Items(0);
    switch (Tick) {
    case 0:
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(10, 10), 1);
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(11, 10), 2);
        break;
    case 55:
        Q.IssueHousePlan(pc_AddHousePlan, hk_Sawmill, P(8, 18));
        break;
    case 120:
        Q.IssueWareRatio(pc_WareDistribution, wk_Corn, hk_Mill, 1);
        Q.IssueHouseOrder(pc_HouseOrderChange, quarry, 1, 4);
        break;
    }
}

} // namespace gamefix
