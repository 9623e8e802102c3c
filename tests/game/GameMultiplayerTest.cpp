// The multiplayer command queue: the delay, the pack's stream form, games of several peers in one
// process that must play the same ticks through delays, reordering, a lost connection and a drop,
// the random checks that find a drifted world at its tick, and what a peer may not send.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "LockstepPeers.h"
#include "TestSupport.h"
#include "Vyn_GameInputMulti.h"
#include "Vyn_GameReplay.h"
#include "Vyn_Log.h"

using namespace gamefix;
using lockstep::TPeers;
using lockstep::TWireMessage;

namespace {

// Serfs and workers of every player, each in its own corner of the pond map.
void Populate(int32_t Players) {
    for (int32_t i = 0; i < Players; i++) {
        TVynPlayer& p = gPlayers->GetPlayer(i);
        p.FogOfWar.RevealWholeMap();
        // Players 0 to 3 start at (3, 3), (17, 3), (3, 19) and (17, 19), serfs in one row and
        // workers three rows below. The units go into the players behind gPlayers, so the globals
        // of the peer being filled must be installed.
        const uint16_t x = uint16_t(3 + (i % 2) * 14), y = uint16_t(3 + (i / 2) * 16);
        for (int k = 0; k < 3; k++) p.AddUnit(uk_Serf, P(uint16_t(x + 2 * k), y), false, false);
        for (int k = 0; k < 2; k++) p.AddUnit(uk_Worker, P(uint16_t(x + 2 * k), uint16_t(y + 3)), false, false);
    }
}

// What each peer's player issues after the given tick ran on that peer.
void IssueScript(int32_t Peer, uint32_t Tick, TGameInputProcess& Q) {
    // Peers 0, 1 and 2 work from (4, 9), (18, 9) and (4, 23), so their plans do not collide. Each
    // peer issues five commands in all: two field plans, a house plan, a ware share and a removal.
    // Four of them are issued by tick 90, and the tests count on both numbers.
    const uint16_t x = uint16_t(4 + (Peer % 2) * 14), y = uint16_t(9 + (Peer / 2) * 14);
    if (Tick == 5 + uint32_t(Peer) * 3) {
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(x, y), 1);
        Q.IssueFieldPlan(pc_ToggleFieldPlan, P(uint16_t(x + 1), y), 2);
    }
    if (Tick == 40 + uint32_t(Peer)) Q.IssueHousePlan(pc_AddHousePlan, hk_Sawmill, P(uint16_t(x + 3), uint16_t(y + 2)));
    // All peers issue this after the same tick and with different values, so their commands meet
    // in one tick.
    if (Tick == 90) Q.IssueWareRatio(pc_WareDistribution, wk_Corn, hk_Mill, uint8_t(2 + Peer));
    if (Tick == 130 + uint32_t(Peer) * 7) Q.IssueRemoveAt(pc_RemoveFieldPlan, P(x, y));
}

// Peers whose players follow the script from the first tick on (or from a loaded save on).
struct TScripted {
    TRecordingHost Host;
    TPeers Peers;
    std::vector<uint32_t> Issued; // the last tick each peer issued after
    explicit TScripted(int32_t N) : Peers(N, PondRows32(), [N](int32_t) { Populate(N); }), Issued(size_t(N), 0) {
        Script();
    }
    TScripted(int32_t N, const std::string& SaveFile) : Peers(N, SaveFile), Issued(size_t(N), 0) {
        // A loaded game counts its own tick as already served. Without this the first event after
        // loading would issue that tick's commands again.
        for (int32_t i = 0; i < N; i++) Issued[size_t(i)] = Peers.Tick(i);
        Script();
    }
    void Script() {
        // The event may come more than once for a tick, so Issued lets each tick through once. It
        // also has to come after every tick, since the script compares exact tick numbers and a
        // skipped tick would lose its commands. The lambda holds this, so a TScripted must stay
        // where it was built.
        Peers.AfterEvent = [this](int32_t I) {
            const uint32_t t = gGame->GameTick;
            if (t != Issued[size_t(I)]) IssueScript(I, Issued[size_t(I)] = t, *gGame->GameInputProcess);
        };
    }
    // Every peer at the tick, with the same world and seed as peer 0.
    void ExpectSameAt(uint32_t T) {
        // A failed ASSERT leaves this helper and not the test that called it, so the test goes on
        // with its next line.
        ASSERT_TRUE(Peers.RunToTick(T)) << "the peers got stuck";
        for (int32_t i = 0; i < Peers.Count(); i++) EXPECT_EQ(Peers.Tick(i), T);
        const std::vector<uint8_t> bytes = Peers.Bytes(0);
        const int32_t seed = Peers.Seed(0);
        for (int32_t i = 1; i < Peers.Count(); i++) {
            EXPECT_TRUE(Peers.Bytes(i) == bytes) << "peer " << i << " differs at tick " << T;
            EXPECT_EQ(Peers.Seed(i), seed) << "peer " << i;
            // Equal worlds could still hide a command that ran on one peer without effect, so the
            // number of recorded commands is compared as well.
            EXPECT_EQ(Peers.Queue(i).Count(), Peers.Queue(0).Count()) << "peer " << i;
        }
    }
};

// The head is one byte of kind, four of tick and one of player, 6 bytes together. After it comes
// the pack, which begins with its four-byte count of commands.
std::string PackMessage(uint32_t Tick, int8_t Player, const std::vector<TGameInputCommand>& Commands) {
    TVynMemoryStream s;
    s.WriteByte(MP_MSG_COMMANDS);
    s.WriteCardinal(Tick);
    s.WriteSignedByte(Player);
    TCommandsPack pack;
    for (const TGameInputCommand& c : Commands) pack.Add(c);
    pack.Save(s);
    return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// Has the same 6-byte head as a pack, followed by four bytes of check value, so the message is 10
// bytes long.
std::string CheckMessage(uint32_t Tick, int8_t Player, uint32_t Value) {
    TVynMemoryStream s;
    s.WriteByte(MP_MSG_RANDOM_CHECK);
    s.WriteCardinal(Tick);
    s.WriteSignedByte(Player);
    s.WriteCardinal(Value);
    return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
}

TGameInputCommand FieldPlan(int8_t Player, uint16_t X, uint16_t Y, int32_t Kind = 1) {
    TGameInputCommand c = TGameInputProcess::MakeCommand(pc_ToggleFieldPlan, {X, Y, Kind});
    c.PlayerIndex = Player;
    return c;
}

// The commands of a pack message (after its head).
std::vector<TGameInputCommand> PackCommands(const std::string& Text) {
    // The head is read in the order in which PackMessage writes it, which leaves the stream at the
    // start of the pack. Items of a pack are counted from 1.
    TVynMemoryStream s;
    s.LoadFromBytes(Text.data(), Text.size());
    s.ReadByte();
    s.ReadCardinal();
    s.ReadSignedByte();
    TCommandsPack pack;
    pack.Load(s);
    std::vector<TGameInputCommand> out;
    for (int32_t i = 1; i <= pack.Count(); i++) out.push_back(pack.GetItem(i));
    return out;
}

// A log of the test's own, read back as text.
struct TTestLog {
    TTempDir Dir;
    TVynLog* Old = gLog;
    TTestLog() { gLog = new TVynLog(Dir.File("test.log")); }
    // The log is deleted here because the members are destroyed after this body. Its file is
    // therefore closed before Dir goes away.
    ~TTestLog() {
        delete gLog;
        gLog = Old;
    }
    std::string Text() const { return ReadFileText(Dir.File("test.log")); }
};

// The random-check message's value flipped in one bit.
void FlipCheck(TWireMessage& M) {
    // The value is the end of the message, so its last byte can be changed without touching the
    // tick or the player in the head. Flipping a bit always gives a different value.
    M.Text[M.Text.size() - 1] = char(M.Text[M.Text.size() - 1] ^ 0x10);
}

} // namespace

TEST(MultiplayerDelay, FollowsThePingsInWholeTicks) {
    // The delay starts at 2 ticks and grows by one at 161, 361 and so on in steps of 200, up to
    // 32. For example 1000 lies between 961 and 1160, which gives 7. The pairs around each step
    // catch a limit that is off by one.
    const std::pair<uint32_t, uint16_t> table[] = {{0, 2},    {160, 2},  {161, 3},  {360, 3},   {361, 4},
                                                   {1000, 7}, {5960, 31}, {5961, 32}, {7000, 32}, {65535, 32}};
    for (auto [l, d] : table) EXPECT_EQ(CommandDelayForPings(l), d) << l;

    TRecordingHost host;
    TPeers peers(1, OpenRows(16, 16), nullptr);
    TGameInputProcess_Multi& q = peers.Queue(0);
    EXPECT_EQ(q.GetCommandDelay(), 2);
    q.SetDelay(1);
    // SetDelay keeps to the same range as the table, so 1 is raised to 2 and 99 is lowered to 32.
    EXPECT_EQ(q.GetCommandDelay(), 2);
    q.SetDelay(99);
    EXPECT_EQ(q.GetCommandDelay(), 32);
    // Recomputed from the pings at every 40th tick only.
    peers.Net(0).Pings = 1000;
    ASSERT_TRUE(peers.RunToTick(39));
    EXPECT_EQ(q.GetCommandDelay(), 32);
    ASSERT_TRUE(peers.RunToTick(40));
    EXPECT_EQ(q.GetCommandDelay(), 7);
}

TEST(MultiplayerPack, StreamRoundTripsAndDamagedCopiesChangeNothing) {
    TRecordingHost host;
    TPeers peers(1, OpenRows(16, 16), nullptr);
    TCommandsPack pack;
    // Nine commands and the text command below make the pack grow while it is being filled, and
    // the earlier entries must survive that.
    for (int i = 0; i < 9; i++) pack.Add(FieldPlan(0, uint16_t(3 + i), 4)); // past one growth step
    pack.Add(TGameInputProcess::MakeTextCommand(pc_SaveGame, "Noon"));
    TVynMemoryStream s;
    pack.Save(s);
    const std::vector<uint8_t> bytes = s.Bytes();
    // Four bytes of count, ten commands of 20 bytes (kind 1, parameters 16, text length 2, player
    // 1) and the four letters of "Noon".
    ASSERT_EQ(bytes.size(), 4u + 10 * 20 + 4);

    TCommandsPack back;
    TVynMemoryStream in = worldfix::StreamOf(bytes, bytes.size());
    back.Load(in);
    EXPECT_EQ(back.Count(), 10);
    EXPECT_EQ(back.GetItem(10).Text, "Noon");
    const auto saved = [&] {
        TVynMemoryStream o;
        back.Save(o);
        return o.Bytes();
    };
    EXPECT_EQ(saved(), bytes);
    // The two patched counts are 2147483647 and -1. The count has to be compared with the bytes
    // that are left before any room is made for the commands. After each failure saved() shows
    // whether the pack still holds its old contents.
    worldfix::ExpectDamagedCopiesFail(bytes, 1,
                                      {{0, {0xFF, 0xFF, 0xFF, 0x7F}, "a count far beyond the bytes"},
                                       {0, {0xFF, 0xFF, 0xFF, 0xFF}, "a negative count"}},
                                      [&](TVynMemoryStream& S) { back.Load(S); }, saved);
}

TEST(MultiplayerSchedule, CommandsRunDelayTicksAheadOnEveryPeerInPlayerOrder) {
    TRecordingHost host;
    TPeers peers(2, PondRows32(), [](int32_t) { Populate(2); });
    for (int32_t i = 0; i < 2; i++) {
        // The delay is otherwise recomputed at every 40th tick, so UpdateDelay is called to have 3
        // in force from the start.
        peers.Net(i).Pings = 200; // a delay of 3
        peers.Queue(i).UpdateDelay();
    }
    peers.Wire.Latency = 2;
    ASSERT_TRUE(peers.RunToTick(500));
    for (int32_t i = 0; i < 2; i++) {
        EXPECT_EQ(peers.Queue(i).GetCommandDelay(), 3);
        EXPECT_EQ(peers.Queue(i).LastSentTick(), 503u) << "the step after tick 500 sent 501..503";
        EXPECT_EQ(peers.Queue(i).Count(), 0);
    }
    // Issued before tick 501: player 1 twice, then player 0 once.
    peers.Queue(1).AcceptCommand(FieldPlan(1, 20, 9));
    peers.Queue(1).AcceptCommand(FieldPlan(1, 21, 9, 2));
    peers.Queue(0).AcceptCommand(FieldPlan(0, 6, 9));
    ASSERT_TRUE(peers.RunToTick(503));
    for (int32_t i = 0; i < 2; i++) EXPECT_EQ(peers.Queue(i).Count(), 0) << "nothing runs before its tick";
    ASSERT_TRUE(peers.RunToTick(504));
    for (int32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        TGameInputProcess& q = peers.Queue(i);
        ASSERT_EQ(q.Count(), 3);
        const TGameInputCommand want[] = {FieldPlan(0, 6, 9), FieldPlan(1, 20, 9), FieldPlan(1, 21, 9, 2)};
        for (int32_t k = 1; k <= 3; k++) {
            EXPECT_EQ(q.Stored(k).Tick, 504u);
            EXPECT_EQ(q.Stored(k).Command, want[k - 1]);
        }
    }
    EXPECT_EQ(peers.Bytes(0), peers.Bytes(1));
    EXPECT_EQ(peers.Seed(0), peers.Seed(1));
}

TEST(MultiplayerSchedule, ASessionWithoutALobbyPlaysTheLocalPlayersCommands) {
    TRecordingHost host;
    TFakeNetwork net;
    // With no connection there is nobody to wait for, but commands still go through the schedule.
    // Issued before the first tick, the command runs at tick 2, the smallest delay.
    net.Connected = false;
    TGameWorld w(sm_Multiplayer, OpenRows(16, 16), 2, &net);
    w.Start();
    ASSERT_NE(dynamic_cast<TGameInputProcess_Multi*>(&w.Queue()), nullptr) << "the game made its own queue";
    w.Queue().IssueFieldPlan(pc_ToggleFieldPlan, P(4, 4), 1);
    w.RunToTick(3);
    ASSERT_EQ(w.Queue().Count(), 1);
    EXPECT_EQ(w.Queue().Stored(1).Tick, 2u);
}

TEST(MultiplayerLockstep, PeersPlayTheSameTicksThroughJitterAndReordering) {
    TScripted t(3);
    t.Peers.Wire.Reorder = true;
    // A fixed start value and simple arithmetic give the same delays in each run, so a failure can
    // be repeated.
    uint32_t jitter = 7;
    t.Peers.Wire.Filter = [&](TWireMessage& M) {
        jitter = jitter * 1103515245u + 12345u;
        M.Due += (jitter >> 16) % 4; // 1..4 rounds, later messages may overtake earlier ones
        return true;
    };
    t.ExpectSameAt(60);
    t.ExpectSameAt(200);
    EXPECT_EQ(t.Peers.Queue(0).Count(), 3 * 5) << "every player's commands ran";
    // gTerrain belongs to whichever peer is active, so peer 0 is installed before the fields are
    // looked at. The corn was planned one tile to the right of each script position, hence 5 and
    // not 4.
    t.Peers.Activate(0);
    for (int32_t p = 0; p < 3; p++)
        EXPECT_TRUE(gTerrain->IsCornFieldAt(P(uint16_t(5 + (p % 2) * 14), uint16_t(9 + (p / 2) * 14))))
            << "the workers of player " << p << " sowed its corn";
    for (int32_t i = 0; i < 3; i++) EXPECT_FALSE(t.Peers.Game(i).WaitingForNetwork);
}

TEST(MultiplayerLockstep, LostConnectionIsWaitedForAndResentPacksCatchUp) {
    TScripted t(3);
    t.Peers.Wire.Latency = 2;
    t.ExpectSameAt(100);
    // Peer 2's connection breaks: what is on its way to it is lost, it sends nothing.
    TVynNetworking& lost = t.Peers.Net(2);
    t.Peers.Net(2).Connected = false;
    // RunToTick left the peers with tick 100 as their stop. It is lifted so that whatever holds
    // them now is the missing packs. The rounds are made by hand because the peers are expected to
    // get stuck.
    for (auto& p : t.Peers.Peers) p.StopAt = UINT32_MAX;
    for (int r = 0; r < 30; r++) t.Peers.Round();
    for (int32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        // They still play the ticks whose packs had arrived before the break, so they stop a
        // little after 100 and not at it.
        EXPECT_LT(t.Peers.Tick(i), 110u) << "no tick runs without peer 2's packs";
        EXPECT_TRUE(t.Peers.Game(i).WaitingForNetwork);
        // The question is about the next tick, since the current one has already run.
        EXPECT_EQ(t.Peers.Queue(i).GetWaitedPlayers(t.Peers.Tick(i) + 1), std::vector<std::string>{"Peer2"});
    }
    // It rejoins: each side asks the others for their packs from its own tick on.
    t.Peers.Net(2).Connected = true;
    // All ticks are noted before the first resync. Each side is then asked for packs from the tick
    // at which the other one really stands.
    const uint32_t rejoinedAt = t.Peers.Tick(2);
    std::vector<uint32_t> ticks;
    for (int32_t i = 0; i < 3; i++) ticks.push_back(t.Peers.Tick(i));
    for (int32_t i = 0; i < 2; i++) {
        // Handling a request uses the globals of the peer that answers, so that peer is activated
        // each time.
        t.Peers.Activate(i);
        t.Peers.Net(i).OnResyncFromTick(2, rejoinedAt);
        t.Peers.Activate(2);
        lost.OnResyncFromTick(i, ticks[size_t(i)]);
    }
    t.ExpectSameAt(260);
    EXPECT_FALSE(t.Peers.Game(0).WaitingForNetwork);

    // A request from far back sends only what the ring still holds.
    t.Peers.Activate(0);
    // Resends only counts up, so the difference gives the packs of this one request. It may not
    // exceed MAX_SCHEDULE, the size of the ring, although tick 0 is some 260 ticks back.
    const int32_t before = t.Peers.Net(0).Resends;
    t.Peers.Net(0).OnResyncFromTick(1, 0);
    const int32_t resent = t.Peers.Net(0).Resends - before;
    EXPECT_GT(resent, 0);
    EXPECT_LE(resent, int32_t(MAX_SCHEDULE));
    t.ExpectSameAt(270);
}

TEST(MultiplayerLockstep, ALostPackHoldsTheTickUntilTheHostDropsItsPlayerWhosePacksThenNeverRun) {
    TRecordingHost host;
    TPeers peers(3, PondRows32(), [](int32_t) { Populate(3); });
    ASSERT_TRUE(peers.RunToTick(20));
    // Peer 2's pack of tick 23 is lost; it plans a field for tick 24 and stops after sending it.
    peers.Wire.Filter = [](TWireMessage& M) {
        // From and To are lobby slots counted from 1, so slot 3 is peer 2. Returning false loses
        // the message.
        const lockstep::TMessageHead h = lockstep::HeadOf(M.Text);
        return !(M.From == 3 && h.Kind == MP_MSG_COMMANDS && h.Tick == 23);
    };
    // Moves peer 2 on alone to an exact tick, with a limit of ten rounds so that a stuck peer
    // fails the test and does not hang it.
    const auto runPeer2To = [&](uint32_t T) {
        peers.Peers[2].StopAt = T;
        for (int r = 0; r < 10 && peers.Tick(2) < T; r++) peers.Round();
        ASSERT_EQ(peers.Tick(2), T);
    };
    runPeer2To(21);
    // The pack for 23 has to be sent before the plan is issued. The plan then goes into the pack
    // for 24, which does arrive.
    ASSERT_EQ(peers.Queue(2).LastSentTick(), 23u);
    peers.Queue(2).AcceptCommand(FieldPlan(2, 10, 25));
    runPeer2To(22);
    ASSERT_EQ(peers.Queue(2).LastSentTick(), 24u);
    peers.Peers[2].Gone = true;
    // The stop is far ahead, so it is the lost pack that holds these two at tick 22.
    peers.Peers[0].StopAt = peers.Peers[1].StopAt = 100;
    for (int r = 0; r < 12; r++) peers.Round();
    for (int32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(peers.Tick(i), 22u);
        EXPECT_TRUE(peers.Game(i).WaitingForNetwork);
        EXPECT_EQ(peers.Queue(i).GetWaitedPlayers(23), std::vector<std::string>{"Peer2"});
        // The later pack is already here but does not help, since ticks run in order and 23 is
        // still open.
        EXPECT_TRUE(peers.Queue(i).Received(24, 2));
    }
    // The host's drop button names the player waited for; the session then marks the slot.
    peers.Game(0).DropWaitedPlayers();
    EXPECT_EQ(peers.Net(0).Log.back(), "drop 1");
    // The session would mark the slot on each computer, so the test does it in both lobbies. If
    // just one peer dropped the player, the other would go on waiting.
    for (int32_t i = 0; i < 2; i++) peers.Net(i).Lobby[2].Dropped = true;
    ASSERT_TRUE(peers.RunToTick(60));
    // Both peers hold the pack for 24, but after a drop one peer might have received a pack that
    // another did not. Leaving out all packs of a dropped player that have not run keeps the
    // worlds equal.
    EXPECT_EQ(peers.Queue(0).Count(), 0) << "the dropped player's plan did not run";
    EXPECT_FALSE(peers.Game(0).WaitingForNetwork);
    EXPECT_EQ(peers.Bytes(0), peers.Bytes(1));
    // A dropped sender's later messages are refused.
    peers.Activate(0);
    peers.Queue(0).ReceivePacket(3, PackMessage(70, 2, {}));
    EXPECT_FALSE(peers.Queue(0).Received(70, 2));
}

TEST(MultiplayerLockstep, AComputerSlotIsNotAwaited) {
    TRecordingHost host;
    // Two peers share a game of three players, and the last argument makes the third a computer
    // player. No pack ever comes from it, so waiting for it would leave the peers stuck before
    // tick 30.
    TPeers peers(2, PondRows32(), [](int32_t) { Populate(3); }, 0, 1);
    ASSERT_TRUE(peers.RunToTick(30));
    peers.Activate(0);
    EXPECT_EQ(gPlayers->GetPlayer(2).PlayerType, pct_Computer);
    EXPECT_EQ(peers.Bytes(0), peers.Bytes(1));
}

TEST(MultiplayerRandomCheck, ATamperedCheckIsReportedAtItsTick) {
    TScripted t(3);
    t.Peers.Wire.Latency = 2;
    t.Peers.Wire.Filter = [](TWireMessage& M) {
        const lockstep::TMessageHead h = lockstep::HeadOf(M.Text);
        // Slots count from 1, so this is the check sent by peer 1 to peer 0. Other messages pass
        // untouched, and peer 0 alone can notice the change.
        if (h.Kind == MP_MSG_RANDOM_CHECK && h.Tick == 60 && M.From == 2 && M.To == 1) FlipCheck(M);
        return true;
    };
    try {
        t.Peers.RunToTick(100);
        FAIL() << "no mismatch reported";
    } catch (const EAssertionFailed& E) {
        // Peer 0 compares on arrival or at its own tick 60, whichever comes last.
        const std::string want = "Random check mismatch for tick 60 from player 1 processed at tick " +
                                 std::to_string(gGame->GameTick);
        EXPECT_EQ(E.Message(), want);
        TVynGame* const thrower = gGame; // before Game(0) would install peer 0's globals
        EXPECT_EQ(thrower, &t.Peers.Game(0));
        // Peer 0 cannot compare before it has played tick 60 itself. If the message comes later,
        // the latency of 2 leaves room for a few more ticks, at most up to 66.
        EXPECT_GE(gGame->GameTick, 60u);
        EXPECT_LE(gGame->GameTick, 60u + 2 * 2 + 2);
    }
}

TEST(MultiplayerRandomCheck, ADriftedWorldIsFoundAtTheFirstTickItDiffers) {
    TScripted t(2);
    t.Peers.Wire.Latency = 1;
    ASSERT_TRUE(t.Peers.RunToTick(80));
    // One draw on peer 1 only: its world parts from the others from tick 81 on.
    t.Peers.Activate(1);
    // The draw moves the seed of peer 1 and nothing else, so the worlds still look alike at tick
    // 80. The check for tick 81 is the first to differ.
    SeededRandom(10);
    try {
        t.Peers.RunToTick(120);
        FAIL() << "no mismatch reported";
    } catch (const EAssertionFailed& E) {
        const std::string m = E.Message();
        // Either peer may notice first, so the message is compared up to the player number and no
        // further.
        EXPECT_EQ(m.rfind("Random check mismatch for tick 81 from player ", 0), 0u) << m;
    }
}

TEST(MultiplayerReceive, WhatAPeerMayNotSendIsDroppedAndChangesNothing) {
    TRecordingHost host;
    TPeers peers(3, PondRows32(), [](int32_t) { Populate(3); });
    peers.Activate(0);
    TGameInputProcess_Multi& q = peers.Queue(0);
    // A sound message for player 1, who sits in slot 2. The damaged ones below are made from it,
    // so each differs from an accepted message in one respect.
    const std::string good = PackMessage(5, 1, {FieldPlan(1, 20, 9)});
    std::string cut = good.substr(0, good.size() - 1);
    std::string trailing = good + "x";
    std::string huge = good;
    // The count follows the 6-byte head in bytes 6 to 9, low byte first, and becomes 2147483647.
    huge[6] = huge[7] = huge[8] = char(0xFF);
    huge[9] = char(0x7F);
    struct TCase {
        const char* What;
        int32_t Slot;
        std::string Text;
    };
    const TCase cases[] = {
        {"a pack naming another computer's player", 2, PackMessage(5, 2, {})},
        {"a pack naming the local player", 2, PackMessage(5, 0, {})},
        {"a pack from the own slot", 1, PackMessage(5, 0, {})},
        {"an unknown player", 2, PackMessage(5, 9, {})},
        {"a negative player", 2, PackMessage(5, -1, {})},
        {"a slot outside the lobby", 7, PackMessage(5, 1, {})},
        {"a tick beyond the schedule", 2, PackMessage(100, 1, {})},
        {"a count far beyond the bytes", 2, huge},
        {"a cut pack", 2, cut},
        {"bytes past the last command", 2, trailing},
        {"an unknown message kind", 2, std::string("\x07") + good.substr(1)},
        {"an empty message", 2, ""},
        {"a random check for tick 0", 2, CheckMessage(0, 1, 1)},
        {"a random check beyond the schedule", 2, CheckMessage(100, 1, 1)},
        {"a random check with bytes past its value", 2, CheckMessage(5, 1, 1) + "x"},
    };
    const std::vector<uint8_t> world = peers.Bytes(0);
    // A refused message must neither throw nor mark a pack as received. If it did mark one, the
    // real pack for that tick could be taken as already there.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_NO_THROW(q.ReceivePacket(c.Slot, c.Text));
        for (uint32_t tick : {5u, 100u})
            for (int32_t p = 1; p < 3; p++) EXPECT_FALSE(q.Received(tick, p));
    }
    // The cut pack and the one with trailing bytes hold a whole or nearly whole command. An empty
    // pack shows that nothing was taken over before the message had been read to its end.
    EXPECT_EQ(q.Pack(5, 1).Count(), 0);
    EXPECT_EQ(peers.Bytes(0), world);
    // The good pack is taken, and a check for a tick not yet run waits for it.
    q.ReceivePacket(2, good);
    EXPECT_TRUE(q.Received(5, 1));
    EXPECT_EQ(q.Pack(5, 1).GetItem(1), FieldPlan(1, 20, 9));
    // A check for a tick not yet run waits for it.
    EXPECT_NO_THROW(q.ReceivePacket(2, CheckMessage(3, 1, 12345)));
}

TEST(MultiplayerReceive, ABadCommandIsSkippedAloneAndItsPackStillCounts) {
    // Declared before the peers so that it is in place while they live and the old log comes back
    // after they are gone.
    TTestLog log;
    TRecordingHost host;
    TPeers peers(3, PondRows32(), [](int32_t) { Populate(3); });
    peers.Activate(0);
    TGameInputProcess_Multi& q = peers.Queue(0);
    TGameInputCommand unknownKind = FieldPlan(1, 20, 9);
    unknownKind.Kind = 40;
    struct TCase {
        const char* What;
        TGameInputCommand Bad;
        const char* Logged;
    };
    // The second command is bad each time, for its sender, its kind or its parameters. Field kind
    // 3 is outside the range of plans.
    const TCase cases[] = {
        {"another player's command", FieldPlan(0, 6, 9), "it is a command of player 0"},
        {"an unknown command kind", unknownKind, "unknown command kind 40"},
        {"a parameter outside its range", FieldPlan(1, 20, 9, 3), "outside their range"},
    };
    uint32_t tick = 5;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The bad command stands between two good ones, which must both be kept and stay in order.
        // The pack still counts as received, because its sender will not send it again and the
        // tick would otherwise wait forever.
        q.ReceivePacket(2, PackMessage(tick, 1, {FieldPlan(1, 20, 9), c.Bad, FieldPlan(1, 21, 9, 2)}));
        EXPECT_TRUE(q.Received(tick, 1)) << "the tick would wait for a pack that came";
        ASSERT_EQ(q.Pack(tick, 1).Count(), 2);
        EXPECT_EQ(q.Pack(tick, 1).GetItem(1), FieldPlan(1, 20, 9));
        EXPECT_EQ(q.Pack(tick, 1).GetItem(2), FieldPlan(1, 21, 9, 2));
        const std::string line = "Command 2 in the pack of player 1 for tick " + std::to_string(tick) + " skipped: ";
        EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(c.Logged), std::string::npos) << log.Text();
        // Each case takes a tick of its own, so that Received does not answer for the pack of the
        // case before.
        tick++;
    }
}

TEST(MultiplayerLockstep, AForeignCommandSlippedIntoAPackRunsNowhereAndHoldsNoTick) {
    TRecordingHost host;
    TPeers peers(2, PondRows32(), [](int32_t) { Populate(2); });
    ASSERT_TRUE(peers.RunToTick(20));
    peers.Queue(1).AcceptCommand(FieldPlan(1, 20, 9));
    peers.Queue(1).AcceptCommand(FieldPlan(1, 21, 9, 2));
    // On the way to peer 0 the pack of player 1 gains a command of player 0 between its own two.
    int32_t slipped = 0;
    uint32_t due = 0;
    peers.Wire.Filter = [&](TWireMessage& M) {
        const lockstep::TMessageHead h = lockstep::HeadOf(M.Text);
        if (M.From != 2 || h.Kind != MP_MSG_COMMANDS) return true;
        std::vector<TGameInputCommand> c = PackCommands(M.Text);
        // Most packs carry no command and pass as they are. Both commands of player 1 travel in
        // one pack, so just one message is changed.
        if (c.empty()) return true;
        c.insert(c.begin() + 1, FieldPlan(0, 6, 9));
        // The pack is written anew with the same tick and player, so its count and head are valid
        // and the slipped command alone is wrong.
        M.Text = PackMessage(h.Tick, h.Player, c);
        due = h.Tick;
        slipped++;
        return true;
    };
    ASSERT_TRUE(peers.RunToTick(40)) << "a tick waits for a pack that came";
    ASSERT_EQ(slipped, 1);
    // Peer 1 ran its own two commands from its own copy. Peer 0 must end with the same two at the
    // same tick, or the worlds and seeds would part.
    for (int32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        TGameInputProcess& q = peers.Queue(i);
        ASSERT_EQ(q.Count(), 2);
        EXPECT_EQ(q.Stored(1).Command, FieldPlan(1, 20, 9));
        EXPECT_EQ(q.Stored(2).Command, FieldPlan(1, 21, 9, 2));
        EXPECT_EQ(q.Stored(2).Tick, due);
    }
    EXPECT_EQ(peers.Bytes(0), peers.Bytes(1));
    EXPECT_EQ(peers.Seed(0), peers.Seed(1));
}

TEST(MultiplayerIssue, PeacetimeAndDefeatRefuseAtOnceAndNothingIsSent) {
    struct TSounds : worldfix::TSoundRecorder {
        void PlayEffect(TSoundFX S, float V) override { Played.push_back({S, V}); }
    } sound;
    TRecordingHost host;
    // The fourth argument gives the game a peacetime of 10, which makes the attack orders below
    // forbidden.
    TPeers peers(1, PondRows32(), [](int32_t) { Populate(1); }, 10);
    TGameInputProcess_Multi& q = peers.Queue(0);
    peers.Net(0).Log.clear();
    // Both orders are refused when issued, with a sound and a posted text each. They do not reach
    // a pack, so the player need not wait out the delay to learn of it.
    q.AcceptCommand(TGameInputProcess::MakeCommand(pc_ArmySplit, {5}));
    q.AcceptCommand(TGameInputProcess::MakeCommand(pc_BarracksEquip, {5, uk_Militia, 1}));
    EXPECT_EQ(sound.Played, (std::vector<std::pair<TSoundFX, float>>{{sfx_CantPlace, 1.0f}, {sfx_CantPlace, 1.0f}}));
    ASSERT_EQ(peers.Net(0).Log.size(), 2u);
    EXPECT_EQ(peers.Net(0).Log[0], "post " + GameContext().GetText(1876)) << "without the chat sound";
    q.AcceptCommand(TGameInputProcess::MakeCommand(pc_ArmyFeed, {5})); // feeding is no attack
    // At the start of the game the delay is 2, so the feeding order lands in the local player's
    // pack for tick 2.
    EXPECT_EQ(q.Pack(2, 0).Count(), 1);

    gLocalPlayer->AI->WonOrLost = 2;
    sound.Played.clear();
    q.AcceptCommand(FieldPlan(0, 6, 9));
    EXPECT_EQ(sound.Played.size(), 1u);
    q.AcceptCommand(TGameInputProcess::MakeCommand(pc_MapBeacon, {30, 40, 0}));
    EXPECT_EQ(peers.Net(0).Log.size(), 2u) << "a defeat shows no text";
    // The pack holds the feeding order and the beacon. The field plan of the defeated player was
    // refused with the sound and left out.
    EXPECT_EQ(q.Pack(2, 0).Count(), 2);
    EXPECT_EQ(q.Pack(2, 0).GetItem(2).Kind, pc_MapBeacon);
}

TEST(MultiplayerWait, CountSaturatesAndFallsWithTheNextPlayedTick) {
    TRecordingHost host;
    TPeers peers(1, OpenRows(16, 16), nullptr);
    TGameInputProcess_Multi& q = peers.Queue(0);
    // Five calls more than 65535. A plain 16-bit counter would have wrapped round to 4 by now.
    for (int32_t i = 0; i < 65540; i++) q.WaitStep(0);
    EXPECT_EQ(q.WaitCount(), 65535);
    ASSERT_TRUE(peers.RunToTick(1));
    EXPECT_EQ(q.WaitCount(), 0);
}

TEST(MultiplayerReplay, TheRecordingOfAPeerReplaysToItsWorld) {
    TTempExeDir exe;
    std::vector<uint8_t> bytes;
    int32_t seed = 0;
    {
        // The block ends the session before the replay world is built, since both use the same
        // globals.
        TScripted t(2);
        t.ExpectSameAt(220);
        t.Peers.Activate(0);
        gGame->SaveGame("Net");
        bytes = t.Peers.Bytes(0);
        seed = t.Peers.Seed(0);
    }
    TRecordingHost host;
    TGameWorld r(sm_SingleReplay, TGameWorld::Empty);
    r.Game().Load(TVynGame::SavePath("Net", "bas", true));
    // The world was made for a single-player replay, and loading the recording changes the mode to
    // that of the recorded game.
    ASSERT_EQ(r.Game().Mode, sm_MultiplayerReplay);
    EXPECT_EQ(r.Queue().Count(), 2 * 5);
    r.Game().SkipReplayEndCheck = true;
    while (gGame && gGame->GameTick < 220 && !gGame->IsPaused) gGame->GameTimerTick();
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->GameTick, 220u);
    // A replay that goes wrong or runs out would ask the player something, so no entry of the
    // host's log may begin with "ask".
    for (const std::string& s : host.Log) EXPECT_EQ(s.rfind("ask", 0), std::string::npos) << s;
    TVynMemoryStream s;
    // Terrain and players are written in this order to match the bytes taken from peer 0.
    gTerrain->Save(s);
    gPlayers->Save(s, true);
    EXPECT_TRUE(s.Bytes() == bytes) << "the replay ends elsewhere";
    EXPECT_EQ(QorSeed, seed);
}

TEST(MultiplayerSave, PeersThatLoadASaveGoOnAsTheGameWouldHave) {
    TTempExeDir exe;
    std::vector<uint8_t> bytes;
    int32_t seed = 0, count = 0;
    {
        TScripted t(2);
        // Tick 110 lies between the fourth and the fifth command of the script. Eight commands are
        // in the save, and the last two are issued after tick 130, in the first game as well as in
        // the loaded one.
        t.ExpectSameAt(110);
        t.Peers.Activate(0);
        gGame->SaveGame("Mid");
        t.ExpectSameAt(240);
        bytes = t.Peers.Bytes(0);
        seed = t.Peers.Seed(0);
        count = t.Peers.Queue(0).Count();
    }
    TScripted l(2, TVynGame::SavePath("Mid", "sav", true));
    for (int32_t i = 0; i < 2; i++) {
        EXPECT_EQ(l.Peers.Tick(i), 110u);
        // Both peers load the same file, so each must take its own player as the local one and not
        // the player of the peer that saved. The check relies on Tick(i) having just made peer i
        // the active one.
        EXPECT_EQ(gLocalPlayer->PlayerIndex, i);
        EXPECT_EQ(l.Peers.Queue(i).Count(), 2 * 4) << "the recording goes on from the save's";
    }
    l.ExpectSameAt(240);
    EXPECT_TRUE(l.Peers.Bytes(0) == bytes) << "the loaded game went elsewhere";
    EXPECT_EQ(l.Peers.Seed(0), seed);
    // Equal counts show that the loaded game recorded the fifth command of each player and did not
    // repeat an earlier one.
    EXPECT_EQ(l.Peers.Queue(0).Count(), count);
}
