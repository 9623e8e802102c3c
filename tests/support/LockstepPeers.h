#pragma once
// Several multiplayer games in one process, each on its own world, joined by a fake wire that
// carries their command messages. The world globals of the active peer are installed while it
// runs and put aside while another does, so every peer computes as it would on its own computer.
//
//   TRecordingHost host;
//   lockstep::TPeers peers(2, gamefix::OpenRows(24, 24), [](int32_t Peer) { /* units of every player */ });
//   peers.Wire.Latency = 3;
//   ASSERT_TRUE(peers.RunToTick(100));
//   EXPECT_EQ(peers.Bytes(0), peers.Bytes(1));
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Vyn_AIFields.h"
#include "Vyn_CursorState.h"
#include "Vyn_Events.h"
#include "Vyn_GameInputMulti.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Projectiles.h"
#include "units/Vyn_UnitActionWalkTo.h"

namespace lockstep {

// The globals one game lives in.
struct TGameGlobals {
    TVynGame* Game = nullptr;
    TTerrain* Terrain = nullptr;
    TVynPlayersCollection* Players = nullptr;
    TVynPlayer* Local = nullptr;
    TVynEventsManager* Events = nullptr;
    TVynProjectiles* Projectiles = nullptr;
    TVynAIFields* AIFields = nullptr;
    TPathFinding* Walk = nullptr;
    TVynGameContext* Context = nullptr;
    TVynPlayersContext* PlayersCtx = nullptr;
    int32_t Seed = 0;
    TCursorState Cursor;

    // The current globals; they are cleared, so that another game may be created or installed.
    static TGameGlobals Take() {
        TGameGlobals g;
        g.Game = gGame;
        g.Terrain = gTerrain;
        g.Players = gPlayers;
        g.Local = gLocalPlayer;
        g.Events = gEvents;
        g.Projectiles = gProjectiles;
        g.AIFields = gAIFields;
        g.Walk = &WalkPathFinding();
        g.Context = &GameContext();
        g.PlayersCtx = &PlayersContext();
        g.Seed = QorSeed;
        g.Cursor = CursorState;
        gGame = nullptr;
        gTerrain = nullptr;
        gPlayers = nullptr;
        gLocalPlayer = nullptr;
        gEvents = nullptr;
        gProjectiles = nullptr;
        gAIFields = nullptr;
        SetWalkPathFinding(nullptr);
        SetGameContext(nullptr);
        SetPlayersContext(nullptr);
        return g;
    }
    void Put() const {
        gGame = Game;
        gTerrain = Terrain;
        gPlayers = Players;
        gLocalPlayer = Local;
        gEvents = Events;
        gProjectiles = Projectiles;
        gAIFields = AIFields;
        SetWalkPathFinding(Walk);
        SetGameContext(Context);
        SetPlayersContext(PlayersCtx);
        QorSeed = Seed;
        CursorState = Cursor;
    }
};

// One message on its way, from the computer of one lobby slot to that of another.
struct TWireMessage {
    int32_t From = 0;
    int32_t To = 0;
    std::string Text;
    uint32_t Due = 0; // the round from which it may arrive
    uint64_t Seq = 0; // the order it was sent in
};

// The room's relay. Messages arrive after Latency rounds; Filter sees each one as it is sent and
// may change it (its text, its due round) or return false to lose it. Each link keeps its order,
// as a TCP connection does, unless Reorder lets a later message overtake.
class TWire {
public:
    uint32_t Round = 0;
    uint32_t Latency = 1;
    bool Reorder = false;
    std::function<bool(TWireMessage&)> Filter;
    std::vector<TWireMessage> InFlight;

    void Post(int32_t From, int32_t To, std::string Text) {
        TWireMessage m{From, To, std::move(Text), Round + Latency, FSeq++};
        if (Filter && !Filter(m)) return;
        if (!Reorder)
            for (const TWireMessage& o : InFlight)
                if (o.From == m.From && o.To == m.To) m.Due = std::max(m.Due, o.Due);
        InFlight.push_back(std::move(m));
    }
    // The messages for the slot that are due, in their order of arrival.
    std::vector<TWireMessage> TakeDue(int32_t To) {
        std::vector<TWireMessage> due, rest;
        for (TWireMessage& m : InFlight) (m.To == To && m.Due <= Round ? due : rest).push_back(std::move(m));
        InFlight = std::move(rest);
        std::stable_sort(due.begin(), due.end(), [](const TWireMessage& A, const TWireMessage& B) {
            return A.Due != B.Due ? A.Due < B.Due : A.Seq < B.Seq;
        });
        return due;
    }

private:
    uint64_t FSeq = 0;
};

// The decoded head of a queue message: kind, tick and sender.
struct TMessageHead {
    uint8_t Kind;
    uint32_t Tick;
    int8_t Player;
};
inline TMessageHead HeadOf(const std::string& Text) {
    TVynMemoryStream s;
    s.LoadFromBytes(Text.data(), Text.size());
    TMessageHead h;
    h.Kind = s.ReadByte();
    h.Tick = s.ReadCardinal();
    h.Player = s.ReadSignedByte();
    return h;
}

// The session of one peer: the fake lobby of the game fixture, sending onto the wire.
class TPeerNet : public gamefix::TFakeNetwork {
public:
    TPeerNet(TWire& AWire) : Wire(AWire) {}
    TWire& Wire;
    uint16_t Pings = 0;
    int32_t Resends = 0; // messages sent to one player
    void SendCommands(const TVynMemoryStream& S, int8_t Player) override {
        const std::string text(reinterpret_cast<const char*>(S.Memory()), size_t(S.Size()));
        if (!Connected) return; // the client drops what it cannot send
        if (Player >= 0) Resends++;
        for (int32_t slot = 1; slot <= SlotCount(); slot++)
            if (slot != Me && (Player < 0 || PlayerOfSlot(slot) == Player)) Wire.Post(Me, slot, text);
    }
    uint16_t SumTwoHighestPings() const override { return Pings; }
};

// N human players, one per peer: peer i plays game player i from lobby slot i + 1.
class TPeers {
public:
    struct TPeer {
        std::unique_ptr<TPeerNet> Net;
        std::unique_ptr<gamefix::TGameWorld> World;
        TGameGlobals Globals;
        int32_t Slot = 0;
        uint32_t StopAt = UINT32_MAX; // the peer runs no tick past this
        bool Gone = false;            // the program stopped: it takes nothing and runs nothing
    };

    // Populate builds the same world on every peer (the peer is active while it runs). Computer
    // slots follow the N human ones.
    TPeers(int32_t N, const std::vector<std::string>& Rows, const std::function<void(int32_t Peer)>& Populate,
           uint16_t Peacetime = 0, int32_t Computers = 0) {
        const std::vector<TVynNetSlot> lobby = Lobby(N, Computers);
        for (int32_t i = 0; i < N; i++) {
            TPeerNet& net = AddPeer(lobby, Peacetime);
            Peers.back().World = std::make_unique<gamefix::TGameWorld>(sm_Multiplayer, Rows, N + Computers, &net);
            for (int32_t k = 0; k < N; k++) gPlayers->GetPlayer(k).PlayerType = pct_Human;
            if (Populate) Populate(i);
            gGame->StartFromWorld("Test", i, "", nullptr);
        }
    }
    // N peers that load a multiplayer save together.
    TPeers(int32_t N, const std::string& SaveFile) {
        const std::vector<TVynNetSlot> lobby = Lobby(N, 0);
        for (int32_t i = 0; i < N; i++) {
            TPeerNet& net = AddPeer(lobby, 0);
            net.SaveWasChosen = true;
            Peers.back().World = std::make_unique<gamefix::TGameWorld>(sm_Multiplayer, gamefix::TGameWorld::Empty, &net);
            gGame->Load(SaveFile);
        }
    }
    ~TPeers() {
        for (int32_t i = int32_t(Peers.size()) - 1; i >= 0; i--) {
            Activate(i);
            Peers[size_t(i)].World.reset();
            TGameGlobals::Take();
            FActive = -1;
        }
    }
    TPeers(const TPeers&) = delete;
    TPeers& operator=(const TPeers&) = delete;

    // Installs the peer's globals.
    void Activate(int32_t I) {
        if (FActive == I) return;
        if (FActive >= 0) Peers[size_t(FActive)].Globals = TGameGlobals::Take();
        Peers[size_t(I)].Globals.Put();
        FActive = I;
    }
    int32_t Count() const { return int32_t(Peers.size()); }
    TVynGame& Game(int32_t I) {
        Activate(I);
        return *gGame;
    }
    TGameInputProcess_Multi& Queue(int32_t I) {
        return dynamic_cast<TGameInputProcess_Multi&>(*Game(I).GameInputProcess);
    }
    TPeerNet& Net(int32_t I) { return *Peers[size_t(I)].Net; }
    uint32_t Tick(int32_t I) { return Game(I).GameTick; }

    // The messages due for the peer, as its session raises them.
    void Deliver(int32_t I) {
        Activate(I);
        TPeerNet& net = Net(I);
        for (TWireMessage& m : Wire.TakeDue(Peers[size_t(I)].Slot)) {
            if (!net.Connected) continue; // lost with the connection
            if (net.OnCommands) net.OnCommands(m.From, m.Text);
        }
    }
    // One round: every peer takes its messages and runs one timer event, unless it stands at its
    // stop tick.
    void Round() {
        Wire.Round++;
        for (int32_t i = 0; i < Count(); i++) {
            if (Peers[size_t(i)].Gone) continue;
            Deliver(i);
            if (gGame->GameTick < Peers[size_t(i)].StopAt) gGame->GameTimerTick();
            if (AfterEvent) AfterEvent(i);
        }
    }
    // Rounds until every peer stands at the tick; false when that takes more than Limit rounds.
    bool RunToTick(uint32_t T, int32_t Limit = 0) {
        for (TPeer& p : Peers) p.StopAt = T;
        const int32_t limit = Limit > 0 ? Limit : int32_t(T) * 4 + 400;
        for (int32_t r = 0; r < limit; r++) {
            bool all = true;
            for (int32_t i = 0; i < Count(); i++) all = all && (Peers[size_t(i)].Gone || Tick(i) >= T);
            if (all) return true;
            Round();
        }
        return false;
    }
    // The world as the peer has it: the terrain and the players (without the local player's index).
    std::vector<uint8_t> Bytes(int32_t I) {
        Activate(I);
        TVynMemoryStream s;
        gTerrain->Save(s);
        gPlayers->Save(s, true);
        return s.Bytes();
    }
    int32_t Seed(int32_t I) {
        Activate(I);
        return QorSeed;
    }

    TWire Wire;
    std::vector<TPeer> Peers;
    std::function<void(int32_t Peer)> AfterEvent;

private:
    int32_t FActive = -1;

    static std::vector<TVynNetSlot> Lobby(int32_t N, int32_t Computers) {
        std::vector<TVynNetSlot> lobby;
        for (int32_t i = 0; i < N + Computers; i++) {
            TVynNetSlot s;
            s.Nickname = (i < N ? "Peer" : "AI") + std::to_string(i);
            s.StartLocation = i + 1;
            s.PlayerType = i < N ? 0 : 1;
            lobby.push_back(s);
        }
        return lobby;
    }
    // A new peer, active, with its session; its game is still to be made.
    TPeerNet& AddPeer(const std::vector<TVynNetSlot>& Lobby, uint16_t Peacetime) {
        if (FActive >= 0) Peers[size_t(FActive)].Globals = TGameGlobals::Take();
        const int32_t i = Count();
        Peers.emplace_back();
        TPeer& p = Peers.back();
        p.Slot = i + 1;
        p.Net = std::make_unique<TPeerNet>(Wire);
        p.Net->Lobby = Lobby;
        p.Net->Me = p.Slot;
        p.Net->Host = i == 0;
        p.Net->Peacetime = Peacetime;
        FActive = i;
        return *p.Net;
    }
};

} // namespace lockstep
