#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "DataGen_Maps.h"
#include "DataGen_Missions.h"
#include "GameFixture.h"
#include "MPSaveFixture.h"
#include "Vyn_GameReplay.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_NetServer.h"
#include "Vyn_Networking.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"

namespace {

// One player's program: its networking object over a real client, and what its events said.
struct TPlayer {
    // A real network client. Tests that need other settings or another connection replace Net and
    // must then call Bind again, since the handlers belong to the networking object.
    std::unique_ptr<TVynNetworkingTCP> Net =
        std::make_unique<TVynNetworkingTCP>("eng", std::make_unique<TVynNetClientConnection>());
    std::vector<std::string> Texts, Failures, Lost, Started, Commands, MapNames;
    // Each entry is the player number and the tick the event named.
    std::vector<std::pair<int32_t, uint32_t>> Resyncs;
    std::vector<int32_t> CommandSlots; // the lobby slot each pack came from
    // Counters rather than flags, so that an event fired twice shows up.
    int32_t Plays = 0, PingInfos = 0, ReadyToPlays = 0, Sounds = 0;

    TPlayer() { Bind(); }
    // The handlers capture this, so a bound TPlayer must not move. TLobbyGame therefore keeps its
    // joiners behind pointers, and a growing vector leaves them where they are.
    void Bind() {
        Net->OnTextMessage = [this](const std::string& T) { Texts.push_back(T); };
        Net->OnJoinFailed = [this](const std::string& T) { Failures.push_back(T); };
        Net->OnDisconnect = [this](const std::string& T) { Lost.push_back(T); };
        Net->OnStartMap = [this](const std::string& T) { Started.push_back(T); };
        Net->OnCommands = [this](int32_t Slot, const std::string& T) {
            CommandSlots.push_back(Slot);
            Commands.push_back(T);
        };
        Net->OnResyncFromTick = [this](int32_t P, uint32_t T) { Resyncs.push_back({P, T}); };
        Net->OnPlay = [this] { Plays++; };
        Net->OnPingInfo = [this] { PingInfos++; };
        Net->OnReadyToPlay = [this] { ReadyToPlays++; };
        Net->OnChatSound = [this] { Sounds++; };
        Net->OnMapName = [this](const std::string& T) { MapNames.push_back(T); };
    }
    // Compares whole lines, so a line that differs by a colour mark or a prefix is not heard.
    bool Heard(const std::string& T) const { return std::find(Texts.begin(), Texts.end(), T) != Texts.end(); }
    TVynNetworkingTCP* operator->() { return Net.get(); }
    // A message as if the client had received it.
    void Receive(int32_t Sender, TVynMessageKind Kind, int32_t Param = 0, const std::string& Text = "") {
        // Goes past server and socket, so what the message does here is visible as soon as the
        // call returns. The sender is whatever the test claims, which is how forged messages are
        // made.
        const std::vector<uint8_t> p = EncodeMessage(Kind, Param, Text);
        Net->HandleMessage(Sender, p.data(), uint32_t(p.size()));
    }
};

// A one-room server on a free port with a host and joiners in its lobby, all on a chosen map.
class TLobbyGame {
public:
    // The host asks for HostRoom; the joiners join the room it got.
    explicit TLobbyGame(const std::vector<std::string>& Joiners, int32_t HostRoom = 0, uint16_t Rooms = 1)
        : Server(Rooms, 20, "", "Hello from the server") {
        // Port 0 lets the system choose, so the real number can be asked for only after listening
        // has begun.
        Server.StartListening("0", "Test server");
        Port = std::to_string(Server.Port());
        Host.Net->Join("127.0.0.1", Port, "Ann", HostRoom, false);
        // The host has to be in the lobby before anybody else connects, since the first in the
        // room gets the hosting rights.
        EXPECT_TRUE(PumpUntil([&] { return Host->NetGameState == lgs_Lobby; }));
        for (const std::string& n : Joiners) {
            auto p = std::make_unique<TPlayer>();
            // The room is read from the server's record of the host's client: with HostRoom -1 the
            // server chooses it, and the number is not known beforehand.
            p->Net->Join("127.0.0.1", Port, n, Server.Clients().FindByHandle(HandleOf(Host))->Room, false);
            Players.push_back(std::move(p));
            // The joiners so far and the host. Each joiner must be in every list before the next
            // one connects, so slots follow the order of the names: with Bob and Cid, Ann has slot
            // 1, Bob 2 and Cid 3.
            const int32_t count = int32_t(Players.size()) + 1;
            EXPECT_TRUE(PumpUntil([&] {
                for (auto& j : Players)
                    if (j->Net->NetGameState != lgs_Lobby || j->Net->NetPlayers.Count() != count)
                        return false;
                return Host->NetPlayers.Count() == count;
            })) << n;
        }
        // Lets messages still on their way arrive before the choice below is written into each
        // program by hand.
        PumpFor(50);
        for (TPlayer* p : All()) {
            // Only the choice and a file name are set; no map file is read. That is enough for the
            // tests that start a game, while tests about the map itself write one with WriteMPMap
            // and load it.
            p->Net->SelectKind = lskMap;
            p->Net->MapInfo = std::make_unique<TVynMapInfo>();
            p->Net->MapInfo->FileName = "Duel";
        }
    }
    // Index 0 is the first joiner, who holds slot 2 in a fresh lobby. An index without a joiner
    // throws.
    TPlayer& J(size_t I) { return *Players.at(I); }
    std::vector<TPlayer*> All() {
        // The host comes first, then the joiners in the order they entered.
        std::vector<TPlayer*> r{&Host};
        for (auto& p : Players) r.push_back(p.get());
        return r;
    }
    // Every joiner ready, the host's start (with the set-up dealt), and each game created in turn.
    void StartAndLoad(bool CreateGames = true) {
        // A failed ASSERT leaves only this helper and not the test that called it, so the checks
        // after the call still run and may fail as well.
        for (auto& p : Players) p->Net->SendMessage(ADDR_ROOM_HOST, mk_ReadyToStart);
        ASSERT_TRUE(PumpUntil([&] { return Host->NetPlayers.AllReady(); }));
        std::string error;
        // Checks the set-up against four start locations. It has to succeed before the start is
        // sent, because the locations dealt are what the slots are linked by below.
        ASSERT_TRUE(Host->NetPlayers.ValidateSetup(4, error)) << error;
        Host->SendStart();
        // The host enters loading by its own call; the joiners do so when the start message
        // reaches them.
        Host->BeginLoading();
        ASSERT_TRUE(PumpUntil([&] {
            for (auto& p : Players)
                if (p->Net->NetGameState != lgs_Loading) return false;
            // Without joiners the loop is empty and this holds at once. The failure text is built
            // only when the wait fails, so J(0) does not throw for an empty lobby.
            return true;
        })) << ::testing::PrintToString(J(0).Texts);
        // Each game binds its players to the slots by start location.
        for (TPlayer* p : All())
            for (int32_t i = 1; i <= p->Net->SlotCount(); i++)
                p->Net->LinkSlot(i, p->Net->GetSlot(i).StartLocation - 1);
        // Stopping here leaves every program in lgs_Loading with its slots linked, for tests of
        // what happens between start and play.
        if (!CreateGames) return;
        for (TPlayer* p : All()) p->Net->NotifyGameCreated();
        // Play must have begun exactly once in each program; a second OnPlay would make this wait
        // fail.
        ASSERT_TRUE(PumpUntil([&] {
            for (TPlayer* p : All())
                if (p->Plays != 1) return false;
            return true;
        }));
    }
    // The number the server gave this connection. A reconnection brings a new one, so tests that
    // compare keep the old value first.
    int32_t HandleOf(TPlayer& P) { return P->MyIndexOnServer; }

    // Declared before the players, so it is destroyed after them and their connections close while
    // the server still exists.
    TVynNetServer Server;
    std::string Port;
    TPlayer Host;
    std::vector<std::unique_ptr<TPlayer>> Players;
};

std::string PingInfo(const std::vector<std::pair<int32_t, uint16_t>>& Pings) {
    TVynMemoryStream s;
    // The report is the number of entries, then a handle and a 16-bit ping for each. The count is
    // not checked against the data here, so a test can change it to make a damaged report.
    s.WriteInteger(int32_t(Pings.size()));
    for (const auto& p : Pings) {
        s.WriteInteger(p.first);
        s.WriteWord(p.second);
    }
    return s.ReadAsText();
}

// Writes MapsMP/<Name>/<Name>.dat and .map below ExeDir.
void WriteMPMap(const std::string& Name, int32_t Players) {
    // Writes below whatever ExeDir is now, so a TTempExeDir has to be alive before the call.
    const std::string base = ExeDir + "MapsMP/" + Name + "/" + Name;
    TDataGenMission m;
    m.Line("// 0000000000 0000000000 0000000000 0000000000 0000000000");
    m.SetMap(Name);
    // The player count sets how many start locations the map has, and tests rely on it: on a map
    // for 2, location 3 is out of range.
    m.Cmd("SET_MAX_PLAYER", {Players}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
    DataGenWriteMission(base + ".dat", m);
    DataGenWriteMap(base + ".map", TDataGenMap(32, 32));
}

} // namespace

// Follows one joiner through entering and leaving: what both sides know once he is in, how a
// second player of the same name is turned away, and what is left of a session after Disconnect.
TEST(Networking, JoinersMeetTheHostInTheLobby) {
    TLobbyGame g({"Bob"});
    TPlayer& bob = g.J(0);
    EXPECT_TRUE(g.Host->IsHost());
    EXPECT_FALSE(bob->IsHost());
    EXPECT_EQ(g.Host->MyIndex(), 1);
    EXPECT_EQ(bob->MyIndex(), 2);
    EXPECT_TRUE(g.Host->NetPlayers.GetPlayer(1).ReadyToStart) << "the host is ready from the start";
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(2).LangCode, "") << "no locale list knows a code here";
    // The text holds the whole list, so one comparison shows that both programs agree on every
    // slot.
    EXPECT_EQ(bob->NetPlayers.GetAsText(), g.Host->NetPlayers.GetAsText());
    EXPECT_EQ(bob->ServerName, "Test server");
    EXPECT_TRUE(bob.Heard("Bob has joined"));
    EXPECT_TRUE(g.Host.Heard("Bob has joined"));
    EXPECT_TRUE(g.Host.Heard(GameContext().GetText(1845))) << "the first in the room is told it hosts";
    EXPECT_FALSE(bob.Heard(GameContext().GetText(1845)));
    EXPECT_TRUE(bob.Heard("Hello from the server"));
    EXPECT_EQ(bob->WelcomeMessage, "Hello from the server");
    EXPECT_GE(bob.Sounds, 1) << "entering the lobby";

    // A second Bob is refused by the host, and his client lets go.
    TPlayer twin;
    twin->Join("127.0.0.1", g.Port, "Bob", 0, false);
    // The refusal comes from the host's program by way of the server, so it has to be waited for.
    ASSERT_TRUE(PumpUntil([&] { return !twin.Failures.empty(); }));
    EXPECT_EQ(twin.Failures[0], "Player with the same name already joined the game");
    EXPECT_FALSE(twin->IsConnected());
    EXPECT_EQ(g.Host->NetPlayers.Count(), 2);

    // Leaving clears the session and the events of the lobby; the game's start events stay.
    bob->NetGameOptions.Peacetime = 30;
    // The peacetime was set to 30 just before, so the 0 below shows a reset and not a value that
    // was never touched.
    bob->Disconnect();
    EXPECT_EQ(bob->NetGameState, lgs_None);
    EXPECT_FALSE(bob->IsConnected());
    EXPECT_EQ(bob->NetPlayers.Count(), 0);
    EXPECT_EQ(bob->NetGameOptions.Peacetime, 0);
    EXPECT_EQ(bob->SelectKind, lskNone);
    EXPECT_FALSE(bob->OnTextMessage || bob->OnPlayersSetup || bob->OnCommands || bob->OnDisconnect);
    // A game can still be starting while the lobby lets go, so these two handlers have to outlive
    // the disconnect.
    EXPECT_TRUE(bob->OnStartMap && bob->OnPlay);
    // The host hears of it from the server only, so this too takes some pumping.
    ASSERT_TRUE(PumpUntil([&] { return g.Host->NetPlayers.Count() == 1; })) << "the host removes the slot";
}

// Sends the start by hand, where StartAndLoad uses SendStart, and checks the state at each stage
// from ready flags to play.
TEST(Networking, StartLoadAndPlayTogether) {
    TLobbyGame g({"Bob", "Cid"});
    for (auto& p : g.Players) p->Net->SendMessage(ADDR_ROOM_HOST, mk_ReadyToStart);
    ASSERT_TRUE(PumpUntil([&] { return g.Host->NetPlayers.AllReady(); }));
    std::string error;
    ASSERT_TRUE(g.Host->NetPlayers.ValidateSetup(4, error));
    // The list is sent as text after ValidateSetup has worked on it, so every joiner takes over
    // the host's result and does not deal one of its own.
    g.Host->SendMessage(ADDR_ROOM_OTHERS, mk_Start, 0, g.Host->NetPlayers.GetAsText());
    g.Host->BeginLoading();
    ASSERT_TRUE(PumpUntil([&] { return g.J(0)->IsLoading() && g.J(1)->IsLoading(); }));
    for (TPlayer* p : g.All()) {
        EXPECT_EQ(p->Started, std::vector<std::string>{"Duel"});
        // -1 stands for loading, when every ping report is ignored. Once play begins the value
        // becomes 5, the number of reports still to skip.
        EXPECT_EQ(p->Net->IgnorePings, -1);
        EXPECT_EQ(p->Net->NetPlayers.GetAsText(), g.Host->NetPlayers.GetAsText()) << "one set-up everywhere";
    }
    EXPECT_EQ(g.J(1)->MyIndex(), 3);

    // Play begins only when the last program has loaded.
    g.Host->NotifyGameCreated();
    g.J(0)->NotifyGameCreated();
    // Two of three have loaded. There is nothing to wait for, so a fixed time passes in which play
    // must not begin.
    PumpFor(100);
    for (TPlayer* p : g.All()) EXPECT_EQ(p->Plays, 0);
    EXPECT_EQ(g.Host->ListNotReadyToPlay(), std::vector<std::string>{"Cid"});
    g.J(1)->NotifyGameCreated();
    ASSERT_TRUE(PumpUntil([&] {
        for (TPlayer* p : g.All())
            if (p->Plays != 1) return false;
        return true;
    }));
    for (TPlayer* p : g.All()) {
        EXPECT_EQ(p->Net->NetGameState, lgs_Game);
        EXPECT_TRUE(p->Net->IsInGame());
        EXPECT_EQ(p->Net->IgnorePings, 5);
    }
    // Leaves time for a late message to start play again, which the count would show.
    PumpFor(50);
    EXPECT_EQ(g.Host.Plays, 1) << "the host starts play once";
}

TEST(Networking, CommandPacksGoToEveryoneOrToOnePlayer) {
    TLobbyGame g({"Bob", "Cid"});
    g.StartAndLoad();
    // 255 addresses everyone; a smaller number is a player of the game and not a lobby slot.
    g.Host->SendCommands("pack-all", 255);
    // Slots count from 1 and players from 0, and the start location links them: location 3 means
    // player 2. The start may deal any location, so it is looked up.
    const int32_t cidPlayer = g.J(1)->GetSlot(3).StartLocation - 1;
    g.Host->SendCommands("pack-cid", cidPlayer);
    ASSERT_TRUE(PumpUntil([&] { return g.J(1).Commands.size() == 2; }));
    EXPECT_EQ(g.J(1).Commands, (std::vector<std::string>{"pack-all", "pack-cid"}));
    ASSERT_TRUE(PumpUntil([&] { return !g.J(0).Commands.empty(); }));
    // Bob has the first pack by now. The extra time would bring him Cid's pack if it were sent to
    // everyone.
    PumpFor(50);
    EXPECT_EQ(g.J(0).Commands, std::vector<std::string>{"pack-all"});
    // The sender does not get its own pack back.
    EXPECT_TRUE(g.Host.Commands.empty());
    // The running game's queue sends through the seam, and learns the sending slot.
    TVynMemoryStream pack;
    pack.Write("pack-seam", 9);
    // The cast picks the SendCommands of the base class, which takes a stream and is what the
    // running game calls.
    static_cast<TVynNetworking&>(*g.Host.Net).SendCommands(pack, -1);
    ASSERT_TRUE(PumpUntil([&] { return g.J(1).Commands.size() == 3; }));
    EXPECT_EQ(g.J(1).Commands[2], "pack-seam");
    EXPECT_EQ(g.J(1).CommandSlots[2], 1) << "the host's slot";

    // A dropped player's packs are no longer taken; its chat still is.
    g.Host->NetPlayers.DropPlayer(g.HandleOf(g.J(0)));
    // Both messages carry Bob's old handle, so only their kind decides. The host's Commands were
    // empty before, so an accepted "late" would show there.
    g.Host.Receive(g.HandleOf(g.J(0)), mk_Commands, 0, "late");
    g.Host.Receive(g.HandleOf(g.J(0)), mk_Text, 0, "bye");
    EXPECT_TRUE(g.Host.Commands.empty());
    // Under the colour the start dealt Bob.
    EXPECT_TRUE(std::any_of(g.Host.Texts.begin(), g.Host.Texts.end(),
                            [](const std::string& T) { return T.ends_with("]Bob[]: bye"); }));
}

TEST(Networking, PingReportsAfterLoadingAreSkippedFiveTimes) {
    TLobbyGame g({"Bob"});
    TPlayer& bob = g.J(0);
    const int32_t h = g.HandleOf(g.Host);
    // The games are not created yet, so the first report arrives while loading.
    g.StartAndLoad(false);
    bob.PingInfos = 0; // the server measures once when a client enters the room
    bob.Receive(ADDR_SERVER, mk_PingInfo, 0, PingInfo({{h, 999}}));
    EXPECT_EQ(bob->NetPlayers.GetPlayer(1).GetMaxPing(), 0) << "ignored while loading";
    for (TPlayer* p : g.All()) p->Net->NotifyGameCreated();
    ASSERT_TRUE(PumpUntil([&] { return bob.Plays == 1; }));
    // The five reports use up the skips that beginning play set to 5. Each carries another value,
    // from 100 to 500, so one stored by mistake would show in the ping.
    for (int i = 1; i <= 5; i++) bob.Receive(ADDR_SERVER, mk_PingInfo, 0, PingInfo({{h, uint16_t(100 * i)}}));
    EXPECT_EQ(bob->NetPlayers.GetPlayer(1).GetMaxPing(), 0);
    // Neither -1 nor 77 is the handle of a slot. Such entries are passed over without spoiling the
    // one for the host.
    bob.Receive(ADDR_SERVER, mk_PingInfo, 0, PingInfo({{h, 120}, {-1, 500}, {77, 300}}));
    EXPECT_EQ(bob->NetPlayers.GetPlayer(1).GetInstantPing(), 120) << "the sixth report is the first stored";
    EXPECT_EQ(bob->NetPlayers.GetPlayer(2).GetMaxPing(), 0);
    // One report while loading, five skipped and one stored make seven: the event fires for
    // reports that are not stored, too.
    EXPECT_EQ(bob.PingInfos, 7);

    // A report that claims more entries than it holds is damage: nothing is stored.
    std::string bad = PingInfo({{h, 700}});
    // Byte 0 is the lowest byte of the count, so the report now claims two entries and holds one.
    // The first could still be read as 700, and the 120 below shows that nothing is stored before
    // the whole report has proved good.
    bad[0] = 2;
    bob.Receive(ADDR_SERVER, mk_PingInfo, 0, bad);
    EXPECT_EQ(bob->NetPlayers.GetPlayer(1).GetMaxPing(), 120);
    // Only the server reports pings.
    bob.Receive(h, mk_PingInfo, 0, PingInfo({{h, 800}}));
    EXPECT_EQ(bob->NetPlayers.GetPlayer(1).GetMaxPing(), 120);
}

// Hands one joiner messages that do not fit its state, are cut short or come from the wrong
// sender, and checks each time that the state it guards is as before.
TEST(Networking, MessagesOutsideTheirStateOrDamagedChangeNothing) {
    TLobbyGame g({"Bob"});
    TPlayer& bob = g.J(0);
    const int32_t h = g.HandleOf(g.Host);
    g.StartAndLoad(false);
    bob->NetGameOptions.Peacetime = 7;
    TVynGameOptions other;
    // Differs from the 7 set in Bob's program, so options taken over in the wrong state could not
    // go unseen.
    other.Peacetime = 45;
    TTempDir dir;
    // The log is a global, set only around the one message that should write to it. It is deleted
    // before its file is read and the pointer is cleared, so later code does not write to a
    // deleted log.
    gLog = new TVynLog(dir.File("Qor_net.log"));
    bob.Receive(h, mk_GameOptions, 0, other.GetAsText());
    delete gLog;
    gLog = nullptr;
    EXPECT_EQ(bob->NetGameOptions.Peacetime, 7);
    EXPECT_TRUE(bob.Heard("Error: Received a packet not intended for this state: mk_GameOptions"));
    EXPECT_NE(ReadFileText(dir.File("Qor_net.log"))
                  .find("Received a packet not intended for this state (lgs_Loading): mk_GameOptions"),
              std::string::npos);

    const std::string before = bob->NetPlayers.GetAsText();
    // Three bytes are missing at the end, so most of the list could be read. The old list must
    // stay whole all the same, with no slot taken over.
    bob.Receive(h, mk_PlayersList, 0, before.substr(0, before.size() - 3));
    EXPECT_EQ(bob->NetPlayers.GetAsText(), before);
    EXPECT_TRUE(bob.Heard("Error: Received a damaged message: mk_PlayersList"));

    // A peer cannot speak for the server.
    bob.Receive(h, mk_Kicked, 0, "gotcha");
    EXPECT_TRUE(bob.Lost.empty());
    const uint8_t empty[1] = {0};
    // An empty payload has not even a kind byte. The array has one element only because C++ has no
    // arrays of size zero.
    bob->HandleMessage(h, empty, 0);
    const uint8_t unknown[] = {200};
    bob->HandleMessage(h, unknown, 1);
    EXPECT_EQ(bob->NetGameState, lgs_Loading);
}

TEST(Networking, APlayerLostInTheLobbyIsRemovedEverywhere) {
    TLobbyGame g({"Bob", "Cid"});
    // Closes the connection without a goodbye, which to the others looks like a broken line.
    // AnnounceDisconnect is the orderly way.
    g.J(0)->Connection().Disconnect();
    ASSERT_TRUE(
        PumpUntil([&] { return g.Host->NetPlayers.Count() == 2 && g.J(1)->NetPlayers.Count() == 2; }));
    EXPECT_EQ(g.Host->NetPlayers.NicknameToLocal("Bob"), -1);
    EXPECT_EQ(g.J(1)->NetPlayers.NicknameToLocal("Bob"), -1);
    // In the lobby the slot is taken out and those behind it move up, so Cid goes from slot 3 to
    // slot 2. Slot numbers must not be kept across such a change.
    EXPECT_EQ(g.J(1)->MyIndex(), 2);
    EXPECT_TRUE(g.J(1).Heard("Bob lost connection"));
}

// Here the last program everybody waits for is lost, and the loss itself has to set play going.
TEST(Networking, APlayerLostWhileLoadingIsDroppedAndPlayGoesOn) {
    TLobbyGame g({"Bob", "Cid"});
    g.StartAndLoad(false);
    g.Host->NotifyGameCreated();
    g.J(0)->NotifyGameCreated();
    PumpFor(50);
    EXPECT_EQ(g.Host.Plays, 0);
    g.J(1)->Connection().Disconnect();
    // No message about loading arrives any more; the host has to look again at who is missing when
    // a player goes.
    ASSERT_TRUE(PumpUntil([&] { return g.Host.Plays == 1 && g.J(0).Plays == 1; }));
    const int32_t cid = g.Host->NetPlayers.NicknameToLocal("Cid");
    ASSERT_NE(cid, -1);
    // Unlike in the lobby, the slot stays and is only marked, so the numbers of the other slots
    // still match the players of the game.
    EXPECT_TRUE(g.Host->NetPlayers.GetPlayer(cid).Dropped);
    EXPECT_TRUE(g.J(0)->NetPlayers.GetPlayer(cid).Dropped);
}

// Walks through a change of host in the lobby in its two steps, the goodbye and then the lost
// connection, and checks that the new host's settings become those of the room.
TEST(Networking, WhenTheHostQuitsTheFirstJoinerTakesOver) {
    TLobbyGame g({"Bob", "Cid"});
    g.Host->NetGameOptions.Peacetime = 0;
    // The two programs get different values, so the 20 that Cid ends up with can only be Bob's.
    g.J(0)->NetGameOptions.Peacetime = 20;
    // The goodbye alone removes Ann's slot in the others' lists. Bob becomes host only after her
    // connection has closed.
    g.Host->SendMessage(ADDR_ROOM_OTHERS, mk_Disconnect);
    const std::string left = FormatText(GameContext().GetText(1854), "Ann");
    ASSERT_TRUE(PumpUntil([&] { return g.J(1).Heard(left) && g.J(0)->NetPlayers.Count() == 2; }));
    g.Host->Connection().Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return g.J(0)->IsHost() && g.J(1)->NetPlayers.Count() == 2; }));
    // With Ann gone Bob moves up from slot 2, and as host he counts as ready.
    EXPECT_EQ(g.J(0)->MyIndex(), 1);
    EXPECT_TRUE(g.J(0)->NetPlayers.GetPlayer(1).ReadyToStart);
    ASSERT_TRUE(PumpUntil([&] { return g.J(1)->NetGameOptions.Peacetime == 20; }))
        << "the new host's options";
    EXPECT_TRUE(PumpUntil([&] { return g.J(1).Heard("Hosting rights reassigned to Bob"); }));
    EXPECT_FALSE(g.J(1)->IsHost());
}

TEST(Networking, ALostPlayerReconnectsAndBothSidesResync) {
    // From here on time moves only when the test advances the clock, so the limits can be hit to
    // the millisecond while PumpUntil goes on using real time.
    TFakeClock clock(1000);
    TLobbyGame g({"Bob"});
    TPlayer& bob = g.J(0);
    g.StartAndLoad();
    // The ticks differ on purpose, so that each side's resync shows whose tick it was given.
    g.Host->SetGameTick(250);
    bob->SetGameTick(240);
    const int32_t oldHandle = g.HandleOf(bob);

    // The connection breaks; the host learns it from the server.
    bob->Connection().Disconnect();
    // The host must know of the loss first: a request for a slot that still counts as connected is
    // refused.
    ASSERT_TRUE(PumpUntil([&] { return !g.Host->NetPlayers.GetPlayer(2).Connected; }));
    bob->ScheduleReconnect();
    // At exactly 3000 ms nothing happens, and one more starts the attempt: the limit has to be
    // passed and not just reached.
    clock.Advance(3000);
    bob->UpdateState(1);
    EXPECT_EQ(bob->NetGameState, lgs_Game) << "not before 3 seconds have passed";
    clock.Advance(1);
    bob->UpdateState(2);
    EXPECT_EQ(bob->NetGameState, lgs_Reconnecting);
    EXPECT_TRUE(bob.Heard("Attempting to reconnect to the game..."));

    // Being back in the game is not enough, as the two resync events arrive on their own. All
    // three are awaited before anything is compared.
    ASSERT_TRUE(PumpUntil(
        [&] { return bob->NetGameState == lgs_Game && !g.Host.Resyncs.empty() && !bob.Resyncs.empty(); }));
    EXPECT_TRUE(bob.Heard("Successfully reconnected to the game"));
    // The request is cleared, so a later UpdateState does not start another attempt.
    EXPECT_EQ(bob->ReconnectRequested, 0u);
    EXPECT_EQ(bob->MyIndex(), 2) << "the slot is kept";
    const TVynPlayerInfo& slot = g.Host->NetPlayers.GetPlayer(2);
    EXPECT_TRUE(slot.Connected);
    // The slot has taken over the handle of the new connection. Messages sent to the old number
    // would no longer reach Bob.
    EXPECT_NE(slot.IndexOnServer, oldHandle);
    EXPECT_EQ(slot.IndexOnServer, g.HandleOf(bob));
    EXPECT_TRUE(g.Host.Heard("Bob has reconnected"));
    // Each side resends from the other's last tick.
    EXPECT_EQ(g.Host.Resyncs[0], std::make_pair(g.Host->GetSlot(2).StartLocation - 1, 240u));
    // Bob's side names the host's player and the host's tick 250, while the host's side was given
    // Bob's 240.
    EXPECT_EQ(bob.Resyncs[0], std::make_pair(bob->GetSlot(1).StartLocation - 1, 250u));
}

TEST(Networking, ADroppedPlayerMayNotReconnect) {
    TFakeClock clock(1000);
    TLobbyGame g({"Bob", "Cid"});
    TPlayer& bob = g.J(0);
    g.StartAndLoad();
    // The second name is nobody's and is passed over, so the list may name players who are not
    // there.
    g.Host->DropPlayers({"Bob", "Nobody"});
    ASSERT_TRUE(PumpUntil([&] { return !bob.Lost.empty(); }));
    EXPECT_EQ(bob.Lost[0], "You were kicked by the host");
    EXPECT_TRUE(g.Host.Heard("The host dropped Bob from the game"));
    // The mark must reach Cid's program as well, since any joiner may become host later and would
    // then decide about Bob.
    ASSERT_TRUE(PumpUntil([&] { return g.J(1)->NetPlayers.GetPlayer(2).Dropped; }));

    bob->Connection().Disconnect();
    bob->ScheduleReconnect();
    // Just past the 3 seconds, so the next UpdateState makes the attempt.
    clock.Advance(3001);
    bob->UpdateState(1);
    ASSERT_TRUE(PumpUntil([&] { return !bob.Failures.empty(); }));
    // The event carries the bare reason, while the chat line puts "Reconnection failed" before it.
    EXPECT_EQ(bob.Failures[0], "The host decided to continue playing without you :(");
    EXPECT_TRUE(bob.Heard("Reconnection failed: The host decided to continue playing without you :("));
    // The host check comes before any slot is touched, and breaking the rule is an error of the
    // caller, reported by an exception.
    EXPECT_THROW(bob->DropPlayers({"Ann"}), EAssertionFailed) << "only the host drops players";
}

TEST(Networking, AJoinThatIsNeverAnsweredTimesOut) {
    TFakeClock clock(1000);
    // Built without TLobbyGame, whose constructor would wait for the joiner to get into the lobby.
    TVynNetServer server{1, 20, "", ""};
    server.StartListening("0", "Silent");
    TPlayer host;
    host->Join("127.0.0.1", std::to_string(server.Port()), "Ann", 0, false);
    ASSERT_TRUE(PumpUntil([&] { return host->NetGameState == lgs_Lobby; }));
    // The host's program stops answering: nobody takes the join request.
    host->Connection().OnReceive = nullptr;
    TPlayer bob;
    bob->Join("127.0.0.1", std::to_string(server.Port()), "Bob", 0, false);
    // The server has let Bob into the room, and he now waits for the host's answer. The 8 seconds
    // run in this state.
    ASSERT_TRUE(PumpUntil([&] { return bob->NetGameState == lgs_Query; }));
    // 8000 ms are still in time and 8001 are not.
    clock.Advance(8000);
    bob->UpdateState(1);
    EXPECT_TRUE(bob.Failures.empty());
    clock.Advance(1);
    bob->UpdateState(2);
    // The state stays lgs_Query after the failure, so every further update reports it again until
    // the caller disconnects.
    bob->UpdateState(3);
    EXPECT_EQ(bob.Failures, (std::vector<std::string>{"Query timed out", "Query timed out"}));
}

TEST(Networking, TeamsMakeAlliancesAndTheHostAnswersLobbyRequests) {
    TLobbyGame g({"Bob", "Cid"});
    TPlayer& bob = g.J(0);
    // Of the four requests the host grants two: Bob's team 2 and colour 5. Cid asks for the same
    // colour and for team 9, and both are refused.
    bob->SendMessage(ADDR_ROOM_HOST, mk_SetTeam, 2);
    bob->SendMessage(ADDR_ROOM_HOST, mk_FlagColorQuery, 5);
    g.J(1)->SendMessage(ADDR_ROOM_HOST, mk_FlagColorQuery, 5);
    g.J(1)->SendMessage(ADDR_ROOM_HOST, mk_SetTeam, 9);
    ASSERT_TRUE(PumpUntil([&] { return g.J(1)->NetPlayers.GetPlayer(2).FlagColorID == 5; }));
    // Cid's refused requests may still be on their way, and the checks below need them handled.
    PumpFor(50);
    const TVynPlayersList& l = g.Host->NetPlayers;
    EXPECT_EQ(l.GetPlayer(2).Team, 2);
    EXPECT_EQ(l.GetPlayer(3).FlagColorID, 0) << "a taken colour is refused";
    EXPECT_EQ(l.GetPlayer(3).Team, 0) << "a team out of range is refused";
    EXPECT_TRUE(PumpUntil([&] { return g.J(1)->NetPlayers.GetAsText() == l.GetAsText(); }));

    // Three players of a small world, linked to the slots by hand so that no game has to be
    // started: slot 1 is player 0, slot 2 player 1 and slot 3 player 2.
    worldfix::TPlayersWorld w({"....", "...."}, 3);
    TVynNetworkingTCP& net = *g.Host.Net;
    for (int32_t i = 1; i <= 3; i++) net.LinkSlot(i, i - 1);
    // Puts the host on Bob's team. Slots 1 and 2 are now both on team 2 and slot 3 has none, which
    // gives the alliances checked below.
    net.SetSlotTeam(1, 2);
    net.SetAlliancesFromTeams();
    EXPECT_EQ(w.Player(0).Alliances[1], at_Ally);
    EXPECT_EQ(w.Player(1).Alliances[0], at_Ally);
    EXPECT_EQ(w.Player(0).Alliances[2], at_Enemy);
    EXPECT_EQ(w.Player(2).Alliances[2], at_Enemy) << "without a team a player is its own enemy";
    EXPECT_EQ(w.Player(0).Alliances[0], at_Ally);
    EXPECT_EQ(net.SlotOfPlayer(2), 3);
    // 0 means no slot, as slots count from 1.
    EXPECT_EQ(net.SlotOfPlayer(5), 0);
    // One past the highest team, which is 4. The direct call throws, where a request from a joiner
    // is answered with the list.
    EXPECT_THROW(net.SetSlotTeam(1, 5), ERangeError);
}

// The host names a map or a save; a joiner that lacks it, or has another version, says so and
// drops the choice.
TEST(Networking, AJoinerChecksTheChosenMapOrSave) {
    TTempExeDir exe;
    // The temporary folder has to exist first, or the map would be written below the real one.
    WriteMPMap("Duel", 2);
    TLobbyGame g({"Bob"});
    TPlayer& bob = g.J(0);
    const int32_t h = g.HandleOf(g.Host);
    TVynMapInfo here;
    // Read here to learn the check value that a host with the same files would send.
    ASSERT_TRUE(here.Load("Duel", true, true));
    ASSERT_TRUE(here.IsValid());

    // Set by hand so that the new choice has a flag to clear.
    bob->NetPlayers.GetPlayer(2).ReadyToStart = true;
    bob.Receive(h, mk_MapSelect, 0, "Duel");
    // A choice comes in two messages, first the name and then the check value. The files are
    // compared when the second arrives.
    bob.Receive(h, mk_MapCRC, int32_t(here.CRC));
    EXPECT_EQ(bob->SelectKind, lskMap);
    EXPECT_TRUE(bob->MapInfo && bob->MapInfo->IsValid());
    EXPECT_FALSE(bob->NetPlayers.GetPlayer(2).ReadyToStart) << "a new choice clears the ready flags";
    EXPECT_EQ(bob.MapNames.back(), "Duel");

    // Each row names the two messages, the line the host must hear and the number of the text
    // shown to Bob in place of the name. Names with path steps such as "../Duel" count as missing,
    // so a name from the host cannot lead out of the maps or saves folder.
    const struct {
        TVynMessageKind Select, Check;
        std::string Name;
        int32_t CRC;
        std::string Chat;
        int32_t Reason;
    } cases[] = {
        {mk_MapSelect, mk_MapCRC, "Duel", int32_t(here.CRC + 1),
         "Error: Bob has a different version of the map Duel", 2701},
        {mk_MapSelect, mk_MapCRC, "Nowhere", 5, "Error: Bob does not have the map Nowhere", 2700},
        {mk_MapSelect, mk_MapCRC, "../Duel", 5, "Error: Bob does not have the map ../Duel", 2700},
        {mk_SaveSelect, mk_SaveCRC, "Lost", 5, "Error: Bob does not have the save Lost", 2702},
        {mk_SaveSelect, mk_SaveCRC, "..", 5, "Error: Bob does not have the save ..", 2702},
    };
    for (const auto& c : cases) {
        bob.Receive(h, c.Select, 0, c.Name);
        // Set between the two messages: the name has cleared the flag already, so only the failed
        // check can clear it this time.
        bob->NetPlayers.GetPlayer(2).ReadyToStart = true;
        bob.Receive(h, c.Check, c.CRC);
        EXPECT_EQ(bob->SelectKind, lskNone) << c.Name;
        EXPECT_FALSE(bob->MapInfo || bob->SaveInfo) << c.Name;
        EXPECT_FALSE(bob->NetPlayers.GetPlayer(2).ReadyToStart) << c.Name;
        EXPECT_EQ(bob.MapNames.back(), FormatText(GameContext().GetText(c.Reason), c.Name));
        EXPECT_TRUE(PumpUntil([&] { return g.Host.Heard(c.Chat); })) << c.Chat;
    }

    // A location belongs to the map that was chosen, so withdrawing the map has to take it back.
    bob->NetPlayers.GetPlayer(1).StartLocation = 2;
    bob.Receive(h, mk_ResetMap);
    EXPECT_EQ(bob.MapNames.back(), GameContext().GetText(1799));
    EXPECT_EQ(bob->NetPlayers.GetPlayer(1).StartLocation, 0);

    // A start with nothing chosen here: no loading, the lobby is told why.
    bob.Receive(h, mk_Start, 0, bob->NetPlayers.GetAsText());
    // There is nothing to load, so the start is answered with a disconnect event and the state
    // does not move on.
    EXPECT_EQ(bob->NetGameState, lgs_Lobby);
    EXPECT_EQ(bob.Lost, std::vector<std::string>{"The game was started without a map or save chosen here"});
}

TEST(Networking, TheHostGivesFreeStartLocationsOfTheMap) {
    TTempExeDir exe;
    WriteMPMap("Duel", 2);
    TLobbyGame g({"Bob", "Cid"});
    // The host judges the requests by its own map, so the real file has to be loaded in place of
    // the bare name TLobbyGame set.
    g.Host->MapInfo = std::make_unique<TVynMapInfo>();
    ASSERT_TRUE(g.Host->MapInfo->Load("Duel", true, true));
    g.Host->NetPlayers.GetPlayer(1).StartLocation = 1;
    // Changes Cid's own copy only. The host still sees location 2 as free and grants it to Bob,
    // and the list sent out then overwrites this.
    g.J(1)->NetPlayers.GetPlayer(3).StartLocation = 2;
    g.J(0)->SendMessage(ADDR_ROOM_HOST, mk_StartingLocQuery, 2);
    ASSERT_TRUE(PumpUntil([&] { return g.J(1)->NetPlayers.GetPlayer(2).StartLocation == 2; }));
    // Taken, beyond the map, or negative: the asker gets the list back, undoing its own change.
    for (int32_t loc : {1, 3, -1}) {
        // Writes the value first, as the lobby does when a choice is shown before the answer. The
        // wait for 0 then shows that the list came back.
        g.J(1)->NetPlayers.GetPlayer(3).StartLocation = loc;
        g.J(1)->SendMessage(ADDR_ROOM_HOST, mk_StartingLocQuery, loc);
        ASSERT_TRUE(PumpUntil([&] { return g.J(1)->NetPlayers.GetPlayer(3).StartLocation == 0; })) << loc;
    }
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(3).StartLocation, 0);
    // Set in the host's list without sending it, so the joiners still ask and the refusal has to
    // come from the host.
    g.Host->NetPlayers.HostDoesSetup = true;
    g.J(1)->SendMessage(ADDR_ROOM_HOST, mk_StartingLocQuery, 0);
    g.J(1)->SendMessage(ADDR_ROOM_HOST, mk_SetTeam, 1);
    // Both requests would leave the slot as it is if refused, so there is no change to wait for.
    PumpFor(50);
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(3).Team, 0) << "the host places everybody";
}

TEST(Networking, HandshakeMismatches) {
    TPlayer bob;
    TVynNetServer server{1, 20, "", ""};
    server.StartListening("0", "S");
    bob->Join("127.0.0.1", std::to_string(server.Port()), "Bob", 0, false);
    ASSERT_TRUE(PumpUntil([&] { return bob->NetGameState == lgs_Lobby; }))
        << "alone in the room, so its host";
    // Forces the state of a joiner who waits for the host's answer, so the checks a joiner makes
    // can be tested without a second program.
    bob->PlayerKind = nkJoiner;
    bob->NetGameState = lgs_Query;
    // Alone in the room Bob is the host himself, so the message passes the check on the sender.
    bob.Receive(bob->HostHandle(), mk_GameCRC, int32_t(0x12345678));
    EXPECT_EQ(bob.Failures, std::vector<std::string>{"Your data files do not match the host"});
    bob->NetGameState = lgs_Connecting;
    // The version comes from the server and is looked at while connecting, before any room is
    // asked for.
    bob.Receive(ADDR_SERVER, mk_GameVersion, 0, "r1");
    ASSERT_EQ(bob.Failures.size(), 2u);
    // The text has two places to fill: the inner call puts in this program's revision and the
    // outer one the server's.
    EXPECT_EQ(bob.Failures[1],
              FormatText(FormatText(GameContext().GetText(1844), NET_PROTOCOL_REVISION), "r1"));
    // After a version mismatch the client lets go by itself.
    EXPECT_FALSE(bob->IsConnected());
}

// The running game binds the lobby's slots to its players and starts play through the session.
TEST(Networking, TheGameTakesItsPlayersFromTheSlots) {
    // No connection is passed in; the session is set up by hand and nothing has to reach a server.
    TVynNetworkingTCP net("eng");
    net.PlayerKind = nkHost;
    net.MyNickname = "Ann";
    net.NetPlayers.AddAIPlayer();
    net.NetPlayers.AddPlayer("Ann", 15, "eng");
    // Slots and locations are crossed on purpose: slot 1 at location 2 is player 1, and slot 2 at
    // location 1 is player 0. Code that took slot order for player order would fail here.
    net.NetPlayers.GetPlayer(1).StartLocation = 2;
    net.NetPlayers.GetPlayer(2).StartLocation = 1;
    net.NetPlayers.GetPlayer(2).FlagColorID = 9;
    net.NetPlayers.GetPlayer(1).FlagColorID = 3;
    // Called for a side effect: it makes the session find its own slot, which the next line
    // checks.
    net.SendPlayersList(ADDR_ROOM_OTHERS);
    ASSERT_EQ(net.MyIndex(), 2);
    net.SelectKind = lskMap;
    // The state a program is in when its game is created; creating the game is what takes it on to
    // lgs_Game.
    net.NetGameState = lgs_Loading;
    int32_t plays = 0;
    net.OnPlay = [&] { plays++; };

    // The world is given the session, so starting the game links the slots, names the players and
    // reports the game as created.
    gamefix::TGameWorld w(sm_Multiplayer, {"........", "........", "........"}, 2, &net);
    w.Start("", std::make_unique<TGameInputProcess_Single>(rs_Recording));
    EXPECT_EQ(net.NetPlayers.GetPlayer(1).PlayerRef, 1);
    EXPECT_EQ(net.NetPlayers.GetPlayer(2).PlayerRef, 0);
    EXPECT_EQ(net.SlotOfPlayer(0), 2);
    EXPECT_EQ(gLocalPlayer, &w.Player(0));
    EXPECT_EQ(w.Player(0).PlayerName, "Ann");
    // The lobby colour belongs to slot 2, so it has to end up on player 0.
    EXPECT_EQ(w.Player(0).FlagColor, 0xFFFF0000u);
    EXPECT_EQ(w.Player(1).PlayerType, pct_Computer);
    EXPECT_TRUE(net.NetPlayers.GetPlayer(2).ReadyToPlay);
    // Ann is the only person and has loaded, so play begins without any message.
    EXPECT_EQ(net.NetGameState, lgs_Game) << "the computer slot never holds up play";
    EXPECT_EQ(net.IgnorePings, 5);
}

TEST(Networking, ChatGoesToTheRoomOrToTeamMates) {
    TLobbyGame g({"Bob", "Cid"});
    TPlayer &ann = g.Host, &bob = g.J(0), &cid = g.J(1);
    // Teams and colour are written into every program's own list, so no request has to go round
    // first. Bob and Cid share a team and Ann has none.
    for (TPlayer* p : g.All()) {
        p->Net->NetPlayers.GetPlayer(2).Team = 1;
        p->Net->NetPlayers.GetPlayer(3).Team = 1;
        p->Net->NetPlayers.GetPlayer(2).FlagColorID = 1;
    }
    char hex[8];
    // The mask drops the top byte, leaving six hex digits, which fit the buffer with the closing
    // zero.
    std::snprintf(hex, sizeof(hex), "%06X", unsigned(LightenColor(LobbyFlagColors[0]) & 0xFFFFFF));
    // Only Bob was given a colour, so only his name is wrapped in mark-up, and the lines of Ann
    // and Cid start with the bare name.
    const std::string bobName = "[$" + std::string(hex) + "]Bob[]";

    bob->PostChatMessage("hi team", true, true);
    ann->PostChatMessage("hi me", true, true);
    cid->PostChatMessage("hi all", true, false);
    ASSERT_TRUE(PumpUntil([&] {
        return cid.Heard(bobName + ": hi team") && bob.Heard(bobName + ": hi team") &&
               ann.Heard("Ann: hi me") && ann.Heard("Cid: hi all") && bob.Heard("Cid: hi all");
    }));
    // Gives a team line that went to the wrong player the time to arrive before its absence is
    // checked.
    PumpFor(50);
    EXPECT_TRUE(bob.Heard(bobName + ": hi team")) << "the sender sees its own line come back";
    EXPECT_FALSE(ann.Heard(bobName + ": hi team"));
    EXPECT_TRUE(ann.Heard("Ann: hi me")) << "without a team, team chat reaches only the sender";
    EXPECT_FALSE(bob.Heard("Ann: hi me"));
    EXPECT_TRUE(bob.Heard("Cid: hi all"));

    // Only Bob's program is moved into the game. Cid, still in the lobby, sees the team mark all
    // the same, so the mark comes with the message and not from the receiver's state.
    bob->NetGameState = lgs_Game;
    bob->PostChatMessage("attack", true, true);
    bob->PostChatMessage("gg", true, false);
    ASSERT_TRUE(PumpUntil([&] {
        return cid.Heard(bobName + " [$66FF66](Team)[]: attack") && ann.Heard(bobName + " (All): gg");
    }));
}

// A peer's line cannot colour or break the chat, nor speak under another name: the name shown
// is the one of the slot the line came from.
TEST(Networking, PeerLinesAreEscapedAndNamedByTheirSlot) {
    TLobbyGame g({"Bob", "Cid"});
    TPlayer &ann = g.Host, &bob = g.J(0), &cid = g.J(1);
    // Bob's computer sends by hand what a doctored program could.
    bob->SendMessage(ADDR_ROOM_ALL, mk_Text, 0, "\x02[$FF0000]Ann[]: give|me gold");
    // A line without the mark of a named line is a joiner's word all the same.
    bob->SendMessage(ADDR_ROOM_ALL, mk_Text, 0, "Ann: plain|line");
    // A joiner's own notice names the joiner, whatever it claims.
    bob->SendMessage(ADDR_ROOM_ALL, mk_Text, 0, "\x04 lost the map");
    // Three lines, one result in all programs, the sender's included: the first byte only selects
    // the form of the line, and the name in front is Bob's each time. The names he wrote stay in
    // the line as plain text.
    for (TPlayer* p : {&ann, &bob, &cid})
        EXPECT_TRUE(PumpUntil([&] {
            return p->Heard("Bob (All): [ $FF0000]Ann[ ]: give me gold") && p->Heard("Bob: Ann: plain line") &&
                   p->Heard("Error: Bob lost the map");
        })) << ::testing::PrintToString(p->Texts);
    for (TPlayer* p : {&ann, &bob, &cid}) EXPECT_FALSE(p->Heard("Ann: plain line"));
    // The host's own notices stand as they are.
    ann->PostChatMessage("Cid: host notice", false, false);
    EXPECT_TRUE(PumpUntil([&] { return cid.Heard("Cid: host notice") && bob.Heard("Cid: host notice"); }));

    struct TCase {
        const char* In;
        const char* Out;
    };
    // "|" becomes a space, and a space is put after "[" where "[$" or "[]" would be mark-up. A
    // bracket with other text, as in "[x]", stays. Tab, carriage return and line feed become one
    // space each, hence the two at the end of "tab here".
    for (const TCase c : {TCase{"a|b", "a b"}, TCase{"[$00FF00]green[]", "[ $00FF00]green[ ]"}, TCase{"[x]", "[x]"},
                          TCase{"tab\there\r\n", "tab here  "}, TCase{"[", "["}, TCase{"", ""}}) {
        EXPECT_EQ(EscapeChatMarkup(c.In), c.Out) << c.In;
    }
    // The first byte asks for a named line, but there is no name to put in front, so nothing is
    // shown at all.
    EXPECT_EQ(ann->PeerChatLine(-1, "\x03secret", false), std::nullopt) << "no slot, no line";
    EXPECT_EQ(ann->PeerChatLine(-1, "Bob: bare", false), std::nullopt);
}

TEST(Networking, AHostAloneInItsRoomReconnectsAsHost) {
    TFakeClock clock(1000);
    TLobbyGame g({});
    // With no joiners, a computer player takes the second slot of the game.
    g.Host->NetPlayers.AddAIPlayer();
    g.StartAndLoad();
    const int32_t oldHandle = g.HandleOf(g.Host);
    g.Host->Connection().Disconnect();
    // Until the server has given up the old connection the room still has a host, and the
    // returning program would come in as a joiner.
    ASSERT_TRUE(PumpUntil([&] { return g.Server.RoomHost(0) == 0; })) << "the server has seen the room empty";
    g.Host->ScheduleReconnect();
    clock.Advance(3001);
    g.Host->UpdateState(1);
    ASSERT_TRUE(PumpUntil([&] { return g.Host->NetGameState == lgs_Game; }));
    // There is nobody in the room to ask for the slot back, so the returning host takes it over
    // itself, with the new handle written into slot 1.
    EXPECT_TRUE(g.Host->IsHost());
    EXPECT_NE(g.HandleOf(g.Host), oldHandle);
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(1).IndexOnServer, g.HandleOf(g.Host));
    EXPECT_EQ(g.Host->MyIndex(), 1);
}

// A joiner of a lobby on a save takes the location of the player of its name, with that player's
// colour and team; its own copy of the save matches the host's.
TEST(Networking, AJoinerOfASaveTakesItsOldPlace) {
    TTempExeDir exe;
    // Three places: Ann and Bob are people, with a computer between them.
    TVynGameInfo info;
    info.Title = "Old game";
    info.PlayerCount = 3;
    const char* names[] = {"Ann", "AI Player 1", "Bob"};
    for (int i = 0; i < 3; i++) {
        info.LocationName[size_t(i)] = names[i];
        info.PlayerTypes[size_t(i)] = i == 1 ? 1 : 0;
        // The formulas give colours 3, 5 and 7, and teams 1, 0 and 1.
        info.ColorID[size_t(i)] = 3 + 2 * i;
        info.Team[size_t(i)] = i == 1 ? 0 : 1;
    }
    TVynMemoryStream s;
    // The game info comes first in the file and the options follow. Reading goes in the same
    // order, so the two must not change places.
    info.Save(s);
    TVynGameOptions().Save(s);
    ASSERT_TRUE(ForceDirectories(ExeDir + "SavesMP"));
    s.SaveToFile(ExeDir + "SavesMP/Old.sav");

    TLobbyGame g({});
    // The host's choice is set by hand before Bob connects, so he learns of the save only through
    // joining.
    g.Host->SaveInfo = std::make_unique<TVynSaveInfo>(ExeDir + "SavesMP/", "Old");
    ASSERT_TRUE(g.Host->SaveInfo->IsValid()) << g.Host->SaveInfo->SaveError;
    g.Host->MapInfo.reset();
    g.Host->SelectKind = lskSave;
    g.Host->NetPlayers.GetPlayer(1).StartLocation = 1;

    TPlayer bob;
    bob->Join("127.0.0.1", g.Port, "Bob", 0, false);
    ASSERT_TRUE(PumpUntil([&] { return bob->NetPlayers.Count() == 2 && bob->SelectKind == lskSave; }));
    PumpFor(50);
    const TVynPlayerInfo& slot = g.Host->NetPlayers.GetPlayer(2);
    // Bob is the third name of the save, at index 2: location 3, colour 3 + 2 * 2 = 7 and team 1.
    EXPECT_EQ(slot.StartLocation, 3);
    EXPECT_EQ(slot.FlagColorID, 7);
    EXPECT_EQ(slot.Team, 1);
    // Nobody set Ann's colour either. It was taken from the save for her location 1.
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(1).FlagColorID, 3);
    EXPECT_EQ(bob->NetPlayers.GetAsText(), g.Host->NetPlayers.GetAsText());
    ASSERT_TRUE(bob->SaveInfo);
    EXPECT_TRUE(bob->SaveInfo->IsValid()) << "the same file here: the check values agree";
    EXPECT_EQ(bob.MapNames.back(), "Old");
}

// The host leaves while the others have loaded: the new host starts play at once.
TEST(Networking, ANewHostDuringLoadingStartsPlay) {
    TLobbyGame g({"Bob", "Cid"});
    g.StartAndLoad(false);
    g.J(0)->NotifyGameCreated();
    g.J(1)->NotifyGameCreated();
    // The two reports have to be with the old host before she leaves, so that only her own loading
    // is missing.
    PumpFor(50);
    EXPECT_EQ(g.J(0).Plays + g.J(1).Plays, 0) << "the host has not loaded";
    g.Host->SendMessage(ADDR_ROOM_OTHERS, mk_Disconnect);
    // The goodbye marks Ann's slot as dropped while her connection is still up, so she keeps the
    // hosting rights until it closes.
    ASSERT_TRUE(PumpUntil([&] { return g.J(0)->NetPlayers.GetPlayer(1).Dropped; }));
    g.Host->Connection().Disconnect();
    // On taking over, Bob has to look at who has loaded. No further report will come, as both have
    // sent theirs already.
    ASSERT_TRUE(PumpUntil([&] { return g.J(0).Plays == 1 && g.J(1).Plays == 1; }));
    EXPECT_TRUE(g.J(0)->IsHost());
    EXPECT_TRUE(g.J(1)->NetPlayers.GetPlayer(1).Dropped) << "the old host's slot stays, dropped";
}

// Somebody asks for a slot whose player is still connected, or for a name the game never had.
TEST(Networking, ReconnectionRefusals) {
    TLobbyGame g({"Bob"});
    g.StartAndLoad();
    TTestPeer stranger;
    // The stranger is in the room but has never asked the host for a slot, so the list holds
    // nobody under its handle.
    ASSERT_TRUE(stranger.ConnectAndJoin(g.Server.Port(), 0));
    const std::string before = g.Host->NetPlayers.GetAsText();
    // With Bob's own key, as Bob's program would ask.
    stranger.Send(ADDR_ROOM_HOST, mk_AskToReconnect, 0, "Bob|" + g.J(0)->ReconnectKey());
    // The name is looked up before any key, so a request without one gets the answer about the
    // name.
    stranger.Send(ADDR_ROOM_HOST, mk_AskToReconnect, 0, "Nobody");
    // Answers come in the order of the requests, which lets the checks below tell them apart by
    // index.
    ASSERT_TRUE(PumpUntil([&] { return stranger.Of(mk_RefuseReconnect).size() == 2; }));
    EXPECT_EQ(stranger.Of(mk_RefuseReconnect)[0].Msg.Text,
              "Your previous connection has not yet been dropped, please try again in a moment");
    EXPECT_EQ(stranger.Of(mk_RefuseReconnect)[1].Msg.Text, "Unknown nickname");
    EXPECT_FALSE(stranger.Has(mk_ReconnectionAccepted));
    EXPECT_EQ(g.Host->NetPlayers.GetAsText(), before);
}

namespace {

// Pumps the sockets and each program's frame step.
bool PumpPrograms(const std::vector<TPlayer*>& Players, const std::function<bool()>& Done, int MaxMs = 3000) {
    return PumpUntil(
        [&] {
            // The local server and the server query move on in this step, so tests that use them
            // would wait in vain with PumpUntil alone.
            for (TPlayer* p : Players) p->Net->UpdateStateIdle();
            return Done();
        },
        MaxMs);
}

// A connection that is up and records what goes out, for the networking object alone.
class TRecordingConnection : public TVynNetConnection {
public:
    // Reports itself as up from the start, so the object under test sends as it would in a
    // session.
    bool IsConnected() const override { return true; }
    void Send(int32_t, int32_t Recipient, const std::vector<uint8_t>& Payload) override {
        TVynNetMessage m;
        std::string error;
        // A payload that does not decode is left out without a word, so a test should check the
        // number of entries too.
        if (DecodeMessage(Payload.data(), Payload.size(), m, error)) Sent.push_back({Recipient, m});
    }
    std::vector<TReceived> Sent; // Sender holds the recipient
};

} // namespace

TEST(Networking, HostingStartsTheLocalServerAndTheHostJoinsItsOwnRoom) {
    TPlayer ann;
    // Starts the server and joins it in one call. The "0" lets the system choose the port.
    ann->Host("Ann", "Ann's server", "0", false);
    ASSERT_TRUE(PumpPrograms({&ann}, [&] { return ann->NetGameState == lgs_Lobby; }));
    EXPECT_TRUE(ann->LocalServer().Server().Listening());
    EXPECT_TRUE(ann->IsHost());
    EXPECT_EQ(ann->ServerAddress, "127.0.0.1");
    // The "0" has been replaced by the real port, which another program needs for joining.
    EXPECT_EQ(ann->ServerPort, std::to_string(ann->LocalServer().Server().Port()));
    EXPECT_EQ(ann->ServerName, "Ann's server");
    ASSERT_EQ(ann->NetPlayers.Count(), 1);
    EXPECT_EQ(ann->MyIndex(), 1);
    EXPECT_EQ(ann->NetPlayers.GetPlayer(1).Nickname, "Ann");
    EXPECT_TRUE(ann->NetPlayers.GetPlayer(1).ReadyToStart);

    // A second program asking for the same port cannot host: nothing is joined.
    TPlayer bob;
    std::vector<std::string> hostFailures;
    bob->OnHostFailed = [&](const std::string& T) { hostFailures.push_back(T); };
    bob->Host("Bob", "Bob's server", ann->ServerPort, false);
    // The failure is reported within the call, so no pumping is needed before the checks.
    ASSERT_EQ(hostFailures.size(), 1u);
    EXPECT_FALSE(hostFailures[0].empty());
    EXPECT_EQ(bob->NetGameState, lgs_None);
    EXPECT_FALSE(bob->IsConnected());

    // Leaving stops the local server.
    ann->AnnounceDisconnect();
    // The goodbye comes first because after this call there is no connection left to send it on.
    ann->Disconnect();
    EXPECT_FALSE(ann->LocalServer().Server().Listening());
}

// The host's room is announced to the master server's list; a joiner's browser finds it there,
// and the joiner enters it. Names from the list and the server are shown as typed.
TEST(Networking, AJoinerFindsTheRoomThroughTheServerQueryAndJoins) {
    TPlayer ann;
    // Tells the server about the room whenever something in it changes. Without it the server has
    // no player count or names to give a browser.
    ann->OnMPGameInfoChanged = [&] { ann->AnnounceGameInfo("", -1); };
    ann->Host("Ann", "[$FF0000]Red|server", "0", false);
    ASSERT_TRUE(PumpPrograms({&ann}, [&] { return ann->NetGameState == lgs_Lobby; }));
    PumpFor(50);

    TStandInMaster master;
    // One line per server with name, address and port. The port is the one Ann's server was given,
    // so she must be hosting already.
    master.SetReply("/serverquery.php",
                    "[$00FF00]Listed,127.0.0.1," + ann->ServerPort + "\n");
    TVynNetSettings settings;
    settings.MasterServer = master.Address();
    TPlayer bob;
    bob.Net = std::make_unique<TVynNetworkingTCP>("eng", std::make_unique<TVynNetClientConnection>(), settings);
    // The constructor had bound the object that was just replaced.
    bob.Bind();
    int updates = 0;
    bob->ServerQuery().OnListUpdated = [&](TVynServerQuery*) { updates++; };
    bob->ServerQuery().RefreshList();
    // The list of servers and the rooms on them come in steps. The room may be read only when it
    // is there, so a second update and one room are both awaited.
    ASSERT_TRUE(PumpPrograms({&ann, &bob}, [&] { return updates >= 2 && bob->ServerQuery().Rooms().Count() == 1; }));
    const TVynRoomInfo room = bob->ServerQuery().Rooms().GetRoom(0);
    // A room knows its server by an index into the server list, not by address.
    const TVynServerInfo server = bob->ServerQuery().Servers().GetServer(room.ServerIndex);
    EXPECT_EQ(server.Name, "[ $00FF00]Listed");
    EXPECT_EQ(room.GameInfo.GameState, mgs_Lobby);
    EXPECT_EQ(room.GameInfo.PlayerCount, 1);
    EXPECT_NE(room.GameInfo.Players.find("Ann"), std::string::npos);

    bob->Join(server.IP, server.Port, "Bob", room.RoomID, false);
    ASSERT_TRUE(PumpPrograms({&ann, &bob}, [&] {
        return bob->NetGameState == lgs_Lobby && bob->NetPlayers.Count() == 2 && ann->NetPlayers.Count() == 2;
    }));
    // After joining, the name is the one the server itself gives. The "Listed" from the master
    // server's line is no longer used.
    EXPECT_EQ(bob->ServerName, "[ $FF0000]Red server");
    EXPECT_EQ(bob->HostHandle(), ann->MyIndexOnServer);
}

// What a lobby row lets this side change, by who it is and how the lobby is set up.
TEST(Networking, LobbyRowRightsFollowHostSetupReadinessAndSave) {
    // The kinds of row seen from the program under test: its own, the other person's, the
    // computer's and the closed one.
    enum TRow { Own, OtherHuman, Computer, Closed };
    struct TCase {
        bool Host, HostSetup, Ready, Save;
        TRow Row;
        TVynSlotRights Rights; // location, team, colour, slot type
    };
    const TCase cases[] = {
        // A joiner: his own row while not ready, his colour even under host set-up.
        {false, false, false, false, Own, {true, true, true, false}},
        {false, false, true, false, Own, {false, false, false, false}},
        {false, true, false, false, Own, {false, false, true, false}},
        {false, true, true, false, Own, {false, false, false, false}},
        {false, false, false, true, Own, {true, false, false, false}},
        {false, false, false, false, OtherHuman, {}},
        {false, false, false, false, Computer, {}},
        {false, true, false, false, Computer, {}},
        // The host: his own row ready or not, computer rows, and every open row under host set-up.
        {true, false, true, false, Own, {true, true, true, false}},
        {true, false, false, false, OtherHuman, {}},
        {true, true, false, false, OtherHuman, {true, true, false, false}},
        {true, true, false, true, OtherHuman, {true, false, false, false}},
        {true, false, false, false, Computer, {true, true, true, true}},
        {true, false, false, true, Computer, {true, false, false, true}},
        {true, false, false, false, Closed, {false, false, false, true}},
        {true, true, false, false, Closed, {false, false, false, true}},
    };
    for (const TCase& c : cases) {
        // Nothing goes over the network here; every case gets a fresh session on a connection that
        // only records.
        auto conn = std::make_unique<TRecordingConnection>();
        TVynNetworkingTCP net("eng", std::move(conn));
        net.MyNickname = c.Host ? "Ann" : "Bob";
        net.PlayerKind = c.Host ? nkHost : nkJoiner;
        net.NetGameState = lgs_Lobby;
        // Slot 1 is Ann, 2 Bob, 3 a computer and 4 closed. Rows below count from 0, so the first
        // empty one is row 4.
        TVynPlayersList list;
        list.AddPlayer("Ann", 15, "");
        list.AddPlayer("Bob", 16, "");
        list.AddAIPlayer();
        list.AddClosedPlayer();
        list.HostDoesSetup = c.HostSetup;
        const int32_t own = c.Host ? 1 : 2;
        list.GetPlayer(own).ReadyToStart = c.Ready;
        if (c.Host) {
            net.NetPlayers = list;
            net.SendPlayersList(ADDR_ROOM_OTHERS); // finds the own slot
        } else {
            // A joiner gets its list the way it would in a lobby: leave to enter while in
            // lgs_Query, then the list, both from handle 15, which is Ann's.
            net.NetGameState = lgs_Query;
            const std::vector<uint8_t> p = EncodeMessage(mk_AllowToJoin, 0, "");
            net.HandleMessage(15, p.data(), uint32_t(p.size()));
            const std::vector<uint8_t> l = EncodeMessage(mk_PlayersList, 0, list.GetAsText());
            net.HandleMessage(15, l.data(), uint32_t(l.size()));
        }
        ASSERT_EQ(net.MyIndex(), own);
        net.SelectKind = c.Save ? lskSave : lskMap;
        // The two people hold slots 1 and 2, so 3 - own is the other one: 2 for the host and 1 for
        // the joiner.
        const int32_t slot = c.Row == Own ? own : c.Row == OtherHuman ? 3 - own : c.Row == Computer ? 3 : 4;
        EXPECT_EQ(net.SlotRights(slot), c.Rights)
            << "host " << c.Host << " setup " << c.HostSetup << " ready " << c.Ready << " save " << c.Save
            << " row " << c.Row;
        // Only the first empty row offers the slot-type list, and only to the host.
        for (int32_t row = 0; row < MAX_LOBBY_SLOTS; row++)
            EXPECT_EQ(net.EmptyRowOffersSlotType(row), c.Host && row == 4) << row;
    }
}

// A choice the lobby does not allow changes nothing and shows the slots as they are; one the host
// refuses comes back with the list, the asker's own change undone.
TEST(Networking, RefusedChoicesSpringBack) {
    TTempExeDir exe;
    WriteMPMap("Duel", 2);
    TLobbyGame g({"Bob", "Cid"});
    g.Host->SelectMap("Duel");
    // Joiners check locations by the map they have loaded, so both need it before they choose.
    ASSERT_TRUE(PumpUntil([&] {
        return g.J(0)->MapInfo && g.J(0)->MapInfo->IsValid() && g.J(1)->MapInfo && g.J(1)->MapInfo->IsValid();
    }));
    g.Host->SelectStartingLoc(1, 1);
    g.Host->SelectFlagColor(5, 1);
    // Cid's program must know of the taken location and colour, or it would send the requests on
    // to the host.
    ASSERT_TRUE(PumpUntil([&] { return g.J(1)->NetPlayers.GetPlayer(1).FlagColorID == 5; }));

    int setups = 0;
    // Counts how often Cid's lobby is told to show the slots anew.
    g.J(1)->OnPlayersSetup = [&] { setups++; };
    const size_t sentBefore = g.J(1).Texts.size();
    for (int32_t loc : {1, 3}) g.J(1)->SelectStartingLoc(loc, 3); // taken; beyond the map
    g.J(1)->SelectFlagColor(5, 3);                                // taken: nothing at all
    g.J(1)->SelectTeam(7, 3);
    // Two refused locations and one refused team make three. The taken colour is ignored without a
    // redraw.
    EXPECT_EQ(setups, 3);
    EXPECT_EQ(g.J(1)->NetPlayers.GetPlayer(3).StartLocation, 0);
    EXPECT_EQ(g.J(1)->NetPlayers.GetPlayer(3).FlagColorID, 0);
    EXPECT_EQ(g.J(1)->NetPlayers.GetPlayer(3).Team, 0);
    PumpFor(50);
    EXPECT_EQ(g.J(1).Texts.size(), sentBefore);

    // Both ask for location 2 at once: Bob's request is first, Cid's springs back.
    g.J(0)->SelectStartingLoc(2, 2);
    g.J(1)->SelectStartingLoc(2, 3);
    // The choice is written into the own list before the host has seen it, so the row does not lag
    // behind the click.
    EXPECT_EQ(g.J(1)->NetPlayers.GetPlayer(3).StartLocation, 2) << "shown at once, until the host answers";
    // The list sent for Bob's success or the one answering Cid's request brings his slot back to
    // 0.
    ASSERT_TRUE(PumpUntil([&] {
        return g.J(1)->NetPlayers.GetPlayer(2).StartLocation == 2 && g.J(1)->NetPlayers.GetPlayer(3).StartLocation == 0;
    }));
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(3).StartLocation, 0);
    EXPECT_EQ(g.J(0)->NetPlayers.GetPlayer(2).StartLocation, 2);
}

// The chat box's line: console commands, chat beginning with "/", and kicking by number.
TEST(Networking, ChatLinesRouteToTheConsoleOrTheRoom) {
    TLobbyGame g({"Bob", "Cid"});
    g.Host->NetPlayers.AddAIPlayer();
    // The computer was added to the host's list directly, so the joiners learn of slot 4 only
    // through this.
    g.Host->SendPlayersList(ADDR_ROOM_OTHERS);
    ASSERT_TRUE(PumpUntil([&] { return g.J(0)->NetPlayers.Count() == 4; }));
    struct TCase {
        bool ByHost;
        const char* Line;
        const char* Answer;  // the local answer, without sound
        const char* RoomLine; // what everybody sees instead; null for none
    };
    // "//x" loses one slash and is said as "/x", and a lone "/" is said as it is. The command word
    // may be written in capitals. Slots 1 and 4 are the host and a computer, 5 and 12 do not
    // exist, and a number has to stand alone, without sign or letters.
    const TCase cases[] = {
        {true, "//x", nullptr, "Ann: /x"},
        {true, "/", nullptr, "Ann: /"},
        {true, "   ", nullptr, nullptr},
        {true, "/KICK 1", "You cannot kick yourself or AI players.", nullptr},
        {true, "/kick 4", "You cannot kick yourself or AI players.", nullptr},
        {true, "/kick 12", "Invalid syntax. Type /help for more info.", nullptr},
        {true, "/kick 5", "Invalid syntax. Type /help for more info.", nullptr},
        {true, "/kick 2x", "Invalid syntax. Type /help for more info.", nullptr},
        {true, "/kick", "Invalid syntax. Type /help for more info.", nullptr},
        {true, "/kick -2", "Invalid syntax. Type /help for more info.", nullptr},
        {true, "/dance now", "Unknown console command \"/dance now\". Type /help for more info.", nullptr},
        {false, "/kick 3", "Only the host can kick people", nullptr},
    };
    for (const TCase& c : cases) {
        TPlayer& who = c.ByHost ? g.Host : g.J(0);
        // Starts each case with empty records, so a line from an earlier one cannot make it pass.
        for (TPlayer* p : g.All()) p->Texts.clear();
        who->SubmitChatLine(c.Line);
        PumpFor(30);
        // A local answer comes with an echo of the typed line in grey. Rows without an answer skip
        // both checks.
        if (c.Answer) {
            EXPECT_TRUE(who.Heard(c.Answer)) << c.Line << ": " << ::testing::PrintToString(who.Texts);
            EXPECT_TRUE(who.Heard("[$808080]" + std::string(c.Line) + "[]")) << "echoed: " << c.Line;
        }
        if (c.RoomLine)
            for (TPlayer* p : g.All()) EXPECT_TRUE(p->Heard(c.RoomLine)) << c.Line;
        else
            EXPECT_EQ(g.J(1).Texts.size(), 0u) << c.Line << ": nothing reaches the room";
    }
    EXPECT_EQ(g.Host->NetPlayers.Count(), 4) << "nobody was kicked";

    g.Host->SubmitChatLine("/kick 2");
    // The host's list and Bob's event arrive over different connections, so both are awaited.
    ASSERT_TRUE(PumpUntil([&] { return !g.J(0).Lost.empty() && g.Host->NetPlayers.Count() == 3; }));
    EXPECT_EQ(g.J(0).Lost[0], "You were kicked by the host");
    EXPECT_TRUE(g.J(1).Heard("Bob was kicked by the host"));
}

// The host chooses the map, everybody says ready, the host starts, each side loads and play
// begins together; every person has a reconnection key of its own.
TEST(Networking, TheHostChoosesAMapAndStartsTheGame) {
    TTempExeDir exe;
    WriteMPMap("Duel", 2);
    TLobbyGame g({"Bob"});
    // Takes back the choice that TLobbyGame wrote into each program, since this test is about
    // choosing.
    for (TPlayer* p : g.All()) {
        p->Net->MapInfo.reset();
        p->Net->SelectKind = lskNone;
    }
    g.Host->SelectMap("Nowhere");
    ASSERT_TRUE(PumpUntil([&] { return !g.J(0).MapNames.empty(); }));
    // The two sides show different texts: the host sees why its choice is unusable, while the
    // joiner is only told that no map is chosen.
    EXPECT_EQ(g.Host.MapNames.back(), "Invalid");
    EXPECT_EQ(g.J(0).MapNames.back(), GameContext().GetText(1799)) << "the choice is withdrawn";

    g.Host->SelectMap("Duel");
    ASSERT_TRUE(PumpUntil([&] { return g.J(0)->SelectKind == lskMap && g.J(0).MapNames.back() == "Duel"; }));
    PumpFor(30);
    ASSERT_TRUE(g.J(0)->MapInfo && g.J(0)->MapInfo->IsValid()) << "the same map here";
    EXPECT_FALSE(g.Host->CanStart()) << "Bob is not ready";
    // The return value runs ahead of the list. Bob's slot changes only when the host has answered,
    // so CanStart has to be waited for.
    EXPECT_TRUE(g.J(0)->ReadyToStart()) << "the state Bob will have";
    ASSERT_TRUE(PumpUntil([&] { return g.Host->CanStart(); }));

    // The host's own ready goes through the server and toggles when it comes back.
    EXPECT_FALSE(g.Host->ReadyToStart());
    // Still true right after the call: the host's list changes when its own message has gone to
    // the server and back.
    EXPECT_TRUE(g.Host->NetPlayers.GetPlayer(1).ReadyToStart);
    ASSERT_TRUE(PumpUntil([&] { return !g.Host->NetPlayers.GetPlayer(1).ReadyToStart; }));
    EXPECT_TRUE(g.Host->ReadyToStart());
    ASSERT_TRUE(PumpUntil([&] { return g.Host->CanStart(); }));

    // Deals the set-up and sends the start together with each person's key.
    g.Host->StartGame();
    ASSERT_TRUE(PumpUntil([&] { return g.J(0)->IsLoading(); }));
    for (TPlayer* p : g.All()) EXPECT_EQ(p->Started, std::vector<std::string>{"Duel"});
    EXPECT_EQ(g.J(0)->NetPlayers.GetAsText(), g.Host->NetPlayers.GetAsText());
    const std::string ka = g.Host->ReconnectKey(), kb = g.J(0)->ReconnectKey();
    EXPECT_EQ(ka.size(), RECONNECT_KEY_LENGTH);
    EXPECT_EQ(kb.size(), RECONNECT_KEY_LENGTH);
    EXPECT_NE(ka, kb);
    // Slots are looked up by name, as the start may have put them in another order. With two
    // players, 3 - bobSlot is the host's.
    const int32_t bobSlot = g.Host->NetPlayers.NicknameToLocal("Bob");
    // The list holds only the digest, so a program that has the list does not have the keys of the
    // others.
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(bobSlot).ReconnectDigest, ReconnectKeyDigest(kb));
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(3 - bobSlot).ReconnectDigest, ReconnectKeyDigest(ka));

    for (TPlayer* p : g.All()) p->Net->NotifyGameCreated();
    ASSERT_TRUE(PumpUntil([&] { return g.Host.Plays == 1 && g.J(0).Plays == 1; }));
    EXPECT_TRUE(g.J(0)->IsInGame() && g.Host->IsInGame());
}

// A joiner leaving through the menu tells the host, which goes on at once.
TEST(Networking, ALeavingJoinerIsGoneAtOnce) {
    TLobbyGame g({"Bob", "Cid"});
    g.StartAndLoad();
    // Only the goodbye is sent; the connection stays open, so what follows cannot come from a lost
    // connection.
    g.J(0)->AnnounceDisconnect();
    ASSERT_TRUE(PumpUntil([&] { return g.Host.Heard("Bob has quit"); }));
    const int32_t bob = g.Host->NetPlayers.NicknameToLocal("Bob");
    // A player who is merely disconnected may come back and is waited for. One who has quit is
    // marked as dropped at once.
    EXPECT_TRUE(g.Host->NetPlayers.GetPlayer(bob).Dropped) << "dropped, not awaited";
    EXPECT_TRUE(g.J(0)->IsConnected()) << "before its connection closes";
    // The same slot number is valid in Cid's program, since a running game keeps its slots.
    ASSERT_TRUE(PumpUntil([&] { return g.J(1)->NetPlayers.GetPlayer(bob).Dropped; }));
    EXPECT_TRUE(g.Host->ListNotReadyToPlay().empty());
}

// Kinds only the host sends are taken from the host alone, kinds only the server sends from the
// server alone: another joiner cannot speak for either.
TEST(Networking, AJoinerTakesHostAndServerKindsOnlyFromThem) {
    TLobbyGame g({"Bob", "Cid"});
    TPlayer& bob = g.J(0);
    const int32_t host = g.HandleOf(g.Host), cid = g.HandleOf(g.J(1));
    ASSERT_EQ(bob->HostHandle(), host);
    // A copy of Bob's own list with one allowed change, so it is neither damaged nor out of range
    // and only the sender can be the reason for refusing it.
    TVynPlayersList forged = bob->NetPlayers;
    forged.GetPlayer(2).Team = 4;
    const std::string before = bob->NetPlayers.GetAsText();
    bob.Receive(cid, mk_PlayersList, 0, forged.GetAsText());
    bob.Receive(cid, mk_ResetMap);
    bob.Receive(cid, mk_Start, 0, forged.GetAsText());
    bob.Receive(cid, mk_Disconnect);
    // Cid names himself as the new host. This kind is taken from the server alone, so HostHandle
    // must not change.
    bob.Receive(cid, mk_ReassignHost, cid);
    bob.Receive(cid, mk_Kicked, 0, "Forged");
    EXPECT_EQ(bob->NetPlayers.GetAsText(), before);
    // mk_ResetMap would have set this to lskNone.
    EXPECT_EQ(bob->SelectKind, lskMap);
    EXPECT_EQ(bob->NetGameState, lgs_Lobby);
    EXPECT_TRUE(bob.Lost.empty());
    EXPECT_EQ(bob->HostHandle(), host);
    EXPECT_FALSE(bob.Heard(FormatText(GameContext().GetText(1854), "Ann")));

    // The same from the host is taken.
    bob.Receive(host, mk_PlayersList, 0, forged.GetAsText());
    EXPECT_EQ(bob->NetPlayers.GetPlayer(2).Team, 4);

    // Loading: only the host's word starts play.
    g.StartAndLoad(false);
    // Bob has loaded and waits, so a mk_Play that was accepted would start play at once.
    bob->NotifyGameCreated();
    bob.Receive(cid, mk_Play);
    EXPECT_EQ(bob.Plays, 0);
    // The same message with another sender, which shows that the refusal above was about who sent
    // it.
    bob.Receive(host, mk_Play);
    EXPECT_EQ(bob.Plays, 1);
}

// The host checks every choice a joiner asks for against its range; anything else gets the list
// back to that joiner alone, as a refusal does.
TEST(Networking, TheHostRefusesOutOfRangeChoices) {
    TTempExeDir exe;
    WriteMPMap("Duel", 2);
    TLobbyGame g({"Bob"});
    g.Host->SelectMap("Duel");
    PumpFor(50);
    // A player's own program stops bad choices before they are sent, so the requests come from a
    // peer that sends whatever it is told to.
    TTestPeer eve;
    ASSERT_TRUE(eve.ConnectAndJoin(g.Server.Port(), 0));
    eve.Send(ADDR_ROOM_HOST, mk_AskToJoin, 0, "Eve");
    ASSERT_TRUE(PumpUntil([&] { return g.Host->NetPlayers.Count() == 3 && eve.Has(mk_AllowToJoin); }));
    PumpFor(50);
    const int32_t slot = g.Host->NetPlayers.NicknameToLocal("Eve");
    int bobLists = 0;
    // Counts the lists that reach the other joiner, set after the messages of Eve's joining have
    // come through.
    g.J(0)->OnPlayersSetup = [&] { bobLists++; };
    struct TCase {
        TVynMessageKind Kind;
        int32_t Value;
    };
    // Each value lies just or far outside its range: teams end at 4, colours below 19, and this
    // map has two locations.
    const TCase cases[] = {{mk_SetTeam, 5},          {mk_SetTeam, -1},          {mk_FlagColorQuery, 19},
                           {mk_FlagColorQuery, -1},  {mk_StartingLocQuery, 3},  {mk_StartingLocQuery, 9},
                           {mk_StartingLocQuery, -4}};
    for (const TCase& c : cases) {
        // The answer is a list like the ones before, so the old ones have to go for the wait to
        // mean anything.
        eve.ClearReceived();
        eve.Send(ADDR_ROOM_HOST, c.Kind, c.Value);
        ASSERT_TRUE(PumpUntil([&] { return eve.Has(mk_PlayersList); })) << MessageKindName(c.Kind) << " " << c.Value;
        const TVynPlayerInfo& p = g.Host->NetPlayers.GetPlayer(slot);
        EXPECT_TRUE(p.Team == 0 && p.FlagColorID == 0 && p.StartLocation == 0) << MessageKindName(c.Kind);
    }
    PumpFor(50);
    EXPECT_EQ(bobLists, 0) << "the others hear nothing of it";
    // In range, the room gets the list.
    eve.Send(ADDR_ROOM_HOST, mk_SetTeam, 4);
    // Exactly one list since the counter was set: the refused requests sent Bob none, and the
    // accepted one sent him this.
    ASSERT_TRUE(PumpUntil([&] { return bobLists == 1; }));
    EXPECT_EQ(g.J(0)->NetPlayers.GetPlayer(slot).Team, 4);
}

// A running game's slot is taken back only with its own key, and never by a connection that holds
// a slot already.
TEST(Networking, ReconnectionNeedsTheSlotsOwnKey) {
    TLobbyGame g({"Bob", "Cid"});
    g.StartAndLoad();
    const std::string bobKey = g.J(0)->ReconnectKey();
    ASSERT_EQ(bobKey.size(), RECONNECT_KEY_LENGTH);
    const int32_t bob = g.Host->NetPlayers.NicknameToLocal("Bob");
    g.J(0)->Connection().Disconnect();
    // As long as Bob counts as connected every request would be refused for that, and the key
    // would not be looked at.
    ASSERT_TRUE(PumpUntil([&] { return !g.Host->NetPlayers.GetPlayer(bob).Connected; }));

    TTestPeer eve;
    ASSERT_TRUE(eve.ConnectAndJoin(g.Server.Port(), 0));
    // Three wrong requests: without a key, with the key of another slot, and with a key of the
    // right length that is nobody's.
    eve.Send(ADDR_ROOM_HOST, mk_AskToReconnect, 0, "Bob");
    eve.Send(ADDR_ROOM_HOST, mk_AskToReconnect, 0, "Bob|" + g.J(1)->ReconnectKey());
    eve.Send(ADDR_ROOM_HOST, mk_AskToReconnect, 0, "Bob|" + std::string(RECONNECT_KEY_LENGTH, '0'));
    ASSERT_TRUE(PumpUntil([&] { return eve.Of(mk_RefuseReconnect).size() == 3; }));
    for (const TReceived& r : eve.Of(mk_RefuseReconnect)) EXPECT_EQ(r.Msg.Text, "The reconnection key does not match");
    // Cid, in the game already, with Bob's own key.
    g.J(1)->SendMessage(ADDR_ROOM_HOST, mk_AskToReconnect, 0, "Bob|" + bobKey);
    // Nothing is awaited, since the right outcome is that no slot changes.
    PumpFor(100);
    EXPECT_FALSE(g.Host->NetPlayers.GetPlayer(bob).Connected);
    EXPECT_NE(g.Host->NetPlayers.GetPlayer(bob).IndexOnServer, g.HandleOf(g.J(1)));
    EXPECT_FALSE(eve.Has(mk_Start)) << "keys go to their own slots alone";

    // Makes the attempt directly, without the clock and the 3 seconds of ScheduleReconnect.
    g.J(0)->DoReconnection();
    ASSERT_TRUE(PumpUntil([&] { return g.J(0)->NetGameState == lgs_Game; }));
    // The wrong requests did not spoil the slot: its owner still gets it back with the right key.
    EXPECT_TRUE(g.Host->NetPlayers.GetPlayer(bob).Connected);
}

TEST(Networking, PortBoxesTakeOneTo65535) {
    // The number has to fill the whole text: signs, blanks and letters are refused, while leading
    // zeros are fine, so "0080" is 80.
    const struct {
        const char* Text;
        int Port; // -1: refused
    } cases[] = {{"1", 1}, {"56789", 56789}, {"65535", 65535}, {"0", -1}, {"65536", -1}, {"", -1},
                 {"-5", -1}, {"80a", -1}, {" 80", -1}, {"999999", -1}, {"0080", 80}};
    for (const auto& c : cases) {
        // Start values that no case produces. After a refusal the port must still be 7, and after
        // a success the old status must be gone.
        uint16_t port = 7;
        std::string status = "old";
        const bool ok = ParsePortText(c.Text, port, status);
        EXPECT_EQ(ok, c.Port != -1) << c.Text;
        if (ok) {
            EXPECT_EQ(port, c.Port) << c.Text;
            EXPECT_EQ(status, "");
        } else {
            EXPECT_EQ(port, 7) << c.Text;
            EXPECT_EQ(status, PORT_RANGE_TEXT);
        }
    }
}

// Whatever a peer writes is shown with its mark-up made inert: a server's name, welcome and
// kick reason, a host's map name and refusal.
TEST(Networking, EveryPeerTextIsShownEscaped) {
    // The two forms differ in three places: a space after each "[" that opened mark-up, and one in
    // place of "|".
    const std::string evil = "[$FF0000]red[]|two", flat = "[ $FF0000]red[ ] two";
    TVynNetServer server{1, 20, "", evil};
    server.StartListening("0", evil);
    const std::string port = std::to_string(server.Port());
    TTestPeer host; // the first in the room, answering by hand
    ASSERT_TRUE(host.ConnectAndJoin(server.Port(), 0));
    TPlayer bob;
    bob->Join("127.0.0.1", port, "Bob", 0, false);
    ASSERT_TRUE(PumpUntil([&] { return host.Has(mk_AskToJoin); }));
    EXPECT_EQ(bob->ServerName, flat);
    // "|" breaks lines in the chat, so it is kept for the welcome text and only the brackets are
    // made harmless.
    EXPECT_EQ(bob->WelcomeMessage, "[ $FF0000]red[ ]|two") << "a welcome may have several lines";
    // A join request reaches the host with the asker's handle as sender, and that is the address
    // for the answer.
    host.Send(host.Of(mk_AskToJoin)[0].Sender, mk_RefuseToJoin, 0, evil);
    ASSERT_TRUE(PumpUntil([&] { return !bob.Failures.empty(); }));
    EXPECT_EQ(bob.Failures.back(), flat);

    TPlayer cid;
    cid->Join("127.0.0.1", port, "Cid", 0, false);
    ASSERT_TRUE(PumpUntil([&] { return host.Of(mk_AskToJoin).size() == 2; }));
    // The first request was Bob's, so Cid's is the second; both stay in the host's record.
    const int32_t c = host.Of(mk_AskToJoin)[1].Sender;
    host.Send(c, mk_AllowToJoin);
    ASSERT_TRUE(PumpUntil([&] { return cid->NetGameState == lgs_Lobby; }));
    EXPECT_TRUE(cid.Heard("[ $FF0000]red[ ]|two")) << "the welcome on entering";
    // The name belongs to no map here, and it still must be escaped before it is shown.
    host.Send(c, mk_MapSelect, 0, evil);
    ASSERT_TRUE(PumpUntil([&] { return !cid.MapNames.empty(); }));
    EXPECT_EQ(cid.MapNames.back(), flat);
    // Handed over directly, as only the server may send this kind and the server here has no
    // reason to.
    cid.Receive(ADDR_SERVER, mk_Kicked, 0, evil);
    ASSERT_FALSE(cid.Lost.empty());
    EXPECT_EQ(cid.Lost.back(), flat);
}

// A game reconnecting goes on sending its packs; until the server has named the new handle they
// are held back, since the server closes a connection that sends under a handle it does not know.
TEST(Networking, NothingIsSentBeforeTheOwnHandleIsKnown) {
    // A server that accepts and never greets.
    asio::ip::tcp::acceptor acceptor(NetContext(), asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // Declared before the handler below is set up, which writes into it and into the flag while
    // the test pumps.
    asio::ip::tcp::socket accepted(NetContext());
    bool in = false;
    acceptor.async_accept(accepted, [&](const asio::error_code& Ec) { in = !Ec; });
    TPlayer bob;
    bob->Join("127.0.0.1", std::to_string(acceptor.local_endpoint().port()), "Bob", 0, true);
    // The connection has to be up on both ends. Otherwise the quiet below would only mean that
    // there was no line to send on.
    ASSERT_TRUE(PumpUntil([&] { return in && bob->IsConnected(); }));
    bob->SendCommands("pack", -1);
    bob->PostChatMessage("hello", true, false);
    PumpFor(50);
    // Counts the bytes waiting to be read on the server's end. Not one may have arrived, chat
    // included.
    EXPECT_EQ(accepted.available(), 0u);
}

// The host chooses a save: the lobby is fitted to it (computer slots for its computers, closed
// slots for the rest) and every slot that matches a player of the save takes that player's place,
// colour and team.
TEST(Networking, ChoosingASaveFitsTheLobbyToIt) {
    TTempExeDir exe;
    TVynGameInfo info;
    info.Title = "Four of us";
    info.PlayerCount = 4;
    const char* names[] = {"Ann", "AI Player 1", "AI Player 2", "Bob"};
    for (int i = 0; i < 4; i++) {
        // Locations 1 and 4 are people and 2 and 3 computers, with colours 2 to 5 and teams 1, 2,
        // 1, 2.
        info.LocationName[size_t(i)] = names[i];
        info.PlayerTypes[size_t(i)] = i == 1 || i == 2 ? 1 : 0;
        info.ColorID[size_t(i)] = 2 + i;
        info.Team[size_t(i)] = 1 + i % 2;
    }
    // Writes the head of a save with a peacetime of 45, which the lobby has to take over with the
    // choice.
    WriteMPSaveHead("Four", info, 45);

    TLobbyGame g({"Cid"});
    g.Host->SelectSave("Nowhere");
    ASSERT_TRUE(PumpUntil([&] { return !g.J(0).MapNames.empty(); }));
    // A save that cannot be read leaves nothing chosen, and the joiner is told so.
    EXPECT_EQ(g.Host->SelectKind, lskNone);
    EXPECT_FALSE(g.Host.MapNames.back().empty()) << "the save's error in place of its name";

    g.Host->SelectSave("Four");
    // The host's own lobby is fitted within the call; only the joiner's has to be waited for.
    ASSERT_EQ(g.Host->SelectKind, lskSave);
    EXPECT_EQ(g.Host->NetGameOptions.Peacetime, 45);
    const TVynPlayersList& l = g.Host->NetPlayers;
    ASSERT_EQ(l.Count(), 8) << "two humans, two computers, 8 - 4 - 0 closed";
    EXPECT_EQ(l.GetAICount(), 2);
    EXPECT_EQ(l.GetClosedCount(), 4);
    // Ann is the first name of the save: location 1, colour 2 and team 1.
    EXPECT_EQ(l.GetPlayer(1).StartLocation, 1);
    EXPECT_EQ(l.GetPlayer(1).FlagColorID, 2);
    EXPECT_EQ(l.GetPlayer(1).Team, 1);
    EXPECT_EQ(l.GetPlayer(2).StartLocation, 0) << "no player of the save is called Cid";
    EXPECT_EQ(l.GetPlayer(2).FlagColorID, 0);
    // A set, because which of the two computers gets which place does not matter.
    std::set<int32_t> computers;
    for (int32_t i = 1; i <= l.Count(); i++)
        if (l.GetPlayer(i).IsComputer()) computers.insert(l.GetPlayer(i).StartLocation);
    EXPECT_EQ(computers, (std::set<int32_t>{2, 3}));
    EXPECT_FALSE(g.Host->CanStart()) << "Cid has no place of the save";
    ASSERT_TRUE(PumpUntil([&] {
        return g.J(0)->SelectKind == lskSave && g.J(0)->NetPlayers.GetAsText() == l.GetAsText() &&
               g.J(0)->NetGameOptions.Peacetime == 45;
    }));
    EXPECT_EQ(g.J(0).MapNames.back(), "Four");
    // A refusal returns the unchanged state, false, and gives its reason in the chat.
    EXPECT_FALSE(g.J(0)->ReadyToStart()) << "a place of the save first";
    EXPECT_TRUE(g.J(0).Heard(GameContext().GetText(1839)));
}

// With host set-up on, the host moves a slot onto a location another holds: the two swap.
TEST(Networking, HostSetupSwapsLocations) {
    TTempExeDir exe;
    WriteMPMap("Duel", 2);
    TLobbyGame g({"Bob"});
    g.Host->SelectMap("Duel");
    // Ann takes location 1 and Bob location 2. The third call then asks for Bob's place and is
    // refused.
    g.Host->SelectStartingLoc(1, 1);
    g.Host->SelectStartingLoc(2, 2);
    g.Host->SelectStartingLoc(2, 1);
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(1).StartLocation, 1) << "taken, and no host set-up";
    g.Host->NetPlayers.HostDoesSetup = true;
    // The same call as before, now with host set-up on. Both slots change in one step, so no
    // location is ever held twice.
    g.Host->SelectStartingLoc(2, 1);
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(1).StartLocation, 2);
    EXPECT_EQ(g.Host->NetPlayers.GetPlayer(2).StartLocation, 1);
    ASSERT_TRUE(PumpUntil([&] { return g.J(0)->NetPlayers.GetAsText() == g.Host->NetPlayers.GetAsText(); }));
}

// Everybody ready, but more players than the map has places: the start is refused in the chat and
// the lobby stays as it is.
TEST(Networking, AStartTheSetUpCannotTakeIsRefused) {
    TTempExeDir exe;
    WriteMPMap("Duel", 2);
    TLobbyGame g({"Bob", "Cid"});
    g.Host->SelectMap("Duel");
    PumpFor(50);
    for (auto& p : g.Players) EXPECT_TRUE(p->Net->ReadyToStart());
    // CanStart looks at the ready flags and not at the number of places, so it holds with three
    // players on a map for two.
    ASSERT_TRUE(PumpUntil([&] { return g.Host->CanStart(); }));
    const std::string before = g.Host->NetPlayers.GetAsText();
    // Cleared so that the refusal is the only line that can be there.
    g.Host.Texts.clear();
    g.Host->StartGame();
    const std::string refused = GameContext().GetText(1841);
    // The text has values put in from its first "%" on, so only the part before it can be
    // compared.
    const std::string prefix = refused.substr(0, refused.find('%'));
    ASSERT_EQ(g.Host.Texts.size(), 1u);
    EXPECT_EQ(g.Host.Texts[0].rfind(prefix, 0), 0u) << g.Host.Texts[0];
    EXPECT_EQ(g.Host->NetGameState, lgs_Lobby);
    PumpFor(50);
    // The joiner must not have been sent a start before the set-up was checked.
    EXPECT_EQ(g.J(0)->NetGameState, lgs_Lobby);
    EXPECT_TRUE(g.Host.Started.empty());
}

// The game reports the map it is played on to the master server through the session.
TEST(Networking, TheMapPlayedGoesToTheMasterServer) {
    TStandInMaster master;
    master.SetReply("/maps.php", "");
    TVynNetSettings settings;
    settings.MasterServer = master.Address();
    // Without a connection, since the report goes to the master server by HTTP and not through the
    // game's server.
    TVynNetworkingTCP net("eng", nullptr, settings);
    // Called through the base class, as the running game does.
    TVynNetworking& game = net;
    game.SendMapInfo("Duel", 2);
    ASSERT_TRUE(PumpUntil([&] { return master.RequestCount() == 1; }));
    // Checks only how the request begins, so further parameters may follow.
    EXPECT_EQ(master.Targets()[0].rfind("/maps.php?map=Duel&playercount=2", 0), 0u) << master.Targets()[0];
}

// A join request counts only from a connection: a server of someone else can stamp one with its
// own address, and the slot it would add makes every joiner refuse every list after it.
TEST(Networking, AJoinRequestCountsOnlyFromAClientHandle) {
    TLobbyGame g({"Bob"});
    TPlayer &ann = g.Host, &bob = g.J(0);
    // Two reserved addresses and a number below the first handle, 15. Each request uses another
    // name, so none can be refused as a duplicate.
    for (const int32_t forged : {ADDR_SERVER, ADDR_ROOM_ALL, 3})
        ann.Receive(forged, mk_AskToJoin, 0, "Eve" + std::to_string(-forged));
    EXPECT_EQ(ann->NetPlayers.Count(), 2);
    // A list that held a slot with a forged handle would be refused whole, so the team reaching
    // Bob shows that the list is still good.
    ann->NetPlayers.GetPlayer(1).Team = 3;
    ann->SendPlayersList(ADDR_ROOM_OTHERS);
    ASSERT_TRUE(PumpUntil([&] { return bob->NetPlayers.GetPlayer(1).Team == 3; }));
    EXPECT_EQ(bob->NetPlayers.GetAsText(), ann->NetPlayers.GetAsText());
    EXPECT_FALSE(bob.Heard("Error: Received a damaged message: mk_PlayersList"));
}

// A host that let the server choose its room rejoins the room it was given, not any free one.
TEST(Networking, AHostOfARoomTheServerChoseRejoinsThatRoom) {
    TFakeClock clock(1000);
    // Room -1 lets the server choose among four, so coming back to the right one is not a matter
    // of having only one.
    TLobbyGame g({"Bob"}, -1, 4);
    TPlayer &ann = g.Host, &bob = g.J(0);
    g.StartAndLoad();
    // Read while the first connection is still up; the server's record of it goes with the
    // connection.
    const int32_t room = g.Server.Clients().FindByHandle(g.HandleOf(ann))->Room;
    ann->Connection().Disconnect();
    // Ann may return only after the room has passed to Bob, who then answers her request as host.
    ASSERT_TRUE(PumpUntil([&] { return bob->IsHost(); }));
    ann->ScheduleReconnect();
    clock.Advance(3001);
    ann->UpdateState(1);
    ASSERT_TRUE(PumpUntil([&] { return ann->NetGameState == lgs_Game; }));
    ASSERT_NE(g.Server.Clients().FindByHandle(g.HandleOf(ann)), nullptr);
    // Asking for -1 again could have led to an empty room, so the session has to remember the
    // number it was given.
    EXPECT_EQ(g.Server.Clients().FindByHandle(g.HandleOf(ann))->Room, room);
    EXPECT_FALSE(ann->IsHost()) << "Bob holds the room now";
    EXPECT_TRUE(PumpUntil([&] { return bob.Heard("Ann has reconnected"); }));
}

// The host's own slot keeps the players list's rule: a name the list would take for a computer
// slot or refuse as damaged is a failed join, not a lobby nobody can play in.
TEST(Networking, TheHostsOwnNicknameKeepsTheListsRule) {
    // A name like those of computer players, one of 17 characters, and one with the "|" that parts
    // name and key in a reconnection request.
    for (const char* nick : {"AI Player 1", "Seventeen_Chars_X", "Pipe|Name"}) {
        SCOPED_TRACE(nick);
        TPlayer ann;
        ann->Host(nick, "Room", "0", false);
        // Waits for either outcome, so a name wrongly accepted fails at once and does not run into
        // the time limit.
        ASSERT_TRUE(PumpUntil([&] { return !ann.Failures.empty() || ann->NetGameState == lgs_Lobby; }));
        EXPECT_EQ(ann->NetGameState == lgs_Lobby, false);
        EXPECT_EQ(ann->NetPlayers.Count(), 0);
        // Only the first name starts with "AI", and it gets a reason of its own.
        EXPECT_EQ(ann.Failures, std::vector<std::string>{std::string(nick).rfind("AI", 0) == 0
                                                             ? "Cannot have the same name as AI players"
                                                             : "Invalid nickname"});
    }
}

// A list or options from the host with values outside their ranges are refused as damaged, in the
// lobby, at the start and in the game: a location past the chosen map's, one colour on two slots,
// one nickname on two people, a peacetime past its limit.
TEST(Networking, AJoinerRefusesAListOrOptionsOutOfTheirRanges) {
    TTempExeDir exe;
    WriteMPMap("Quad", 4);
    TLobbyGame g({"Bob", "Cid"});
    TPlayer& bob = g.J(0);
    const int32_t h = g.HandleOf(g.Host);
    // Needs the real map in every program: the highest location allowed, 4 here, comes from the
    // map and not from the message.
    for (TPlayer* p : g.All()) ASSERT_TRUE(p->Net->MapInfo->Load("Quad", true, true));
    const struct {
        const char* What;
        std::function<void(TVynPlayersList&)> Spoil;
    } cases[] = {
        {"location 6 of 4", [](TVynPlayersList& L) { L.GetPlayer(2).StartLocation = 6; }},
        {"one colour twice",
         [](TVynPlayersList& L) {
             // Colour 3 is fine by itself; only the second slot with the same one makes the list
             // bad.
             L.GetPlayer(2).FlagColorID = 3;
             L.GetPlayer(3).FlagColorID = 3;
         }},
        {"one nickname twice", [](TVynPlayersList& L) { L.GetPlayer(3).Nickname = "Bob"; }},
    };
    // Counts instead of searching, because the same line is heard again with every case.
    auto damaged = [&] {
        return std::count(bob.Texts.begin(), bob.Texts.end(), "Error: Received a damaged message: mk_PlayersList") +
               std::count(bob.Texts.begin(), bob.Texts.end(), "Error: Received a damaged message: mk_Start");
    };
    for (const auto& c : cases) {
        // A fresh copy of the host's good list each time, so a case holds one error only.
        TVynPlayersList bad = g.Host->NetPlayers;
        c.Spoil(bad);
        const std::string before = bob->NetPlayers.GetAsText();
        const auto refused = damaged();
        bob.Receive(h, mk_PlayersList, 0, bad.GetAsText());
        bob.Receive(h, mk_Start, 0, bad.GetAsText());
        EXPECT_EQ(bob->NetPlayers.GetAsText(), before) << c.What;
        // One refusal for the list and one for the start, so both messages make the same checks.
        EXPECT_EQ(damaged(), refused + 2) << c.What;
        EXPECT_EQ(bob->NetGameState, lgs_Lobby) << c.What;
    }
    // In range, the list is taken.
    TVynPlayersList fine = g.Host->NetPlayers;
    fine.GetPlayer(2).StartLocation = 4;
    fine.GetPlayer(2).FlagColorID = 3;
    // Holds the highest location of the map and the same colour once, which shows that the limits
    // themselves are allowed.
    bob.Receive(h, mk_PlayersList, 0, fine.GetAsText());
    EXPECT_EQ(bob->NetPlayers.GetPlayer(2).StartLocation, 4);

    TVynGameOptions options;
    options.Peacetime = 25959;
    bob.Receive(h, mk_GameOptions, 0, options.GetAsText());
    EXPECT_EQ(bob->NetGameOptions.Peacetime, 0);
    EXPECT_TRUE(bob.Heard("Error: Received a damaged message: mk_GameOptions"));
    // After the refusal of 25959 the same kind of message with 300 goes through, so the range was
    // the reason.
    options.Peacetime = 300;
    bob.Receive(h, mk_GameOptions, 0, options.GetAsText());
    EXPECT_EQ(bob->NetGameOptions.Peacetime, 300);

    g.StartAndLoad();
    TVynPlayersList bad = bob->NetPlayers;
    // Built from the list Bob has in the game, so the location is the only thing wrong with it.
    bad.GetPlayer(3).StartLocation = 6;
    const std::string before = bob->NetPlayers.GetAsText();
    bob.Receive(h, mk_PlayersList, 0, bad.GetAsText());
    EXPECT_EQ(bob->NetPlayers.GetAsText(), before) << "in the game";
}

namespace {

// The network client with its connect held back until released: another program gets to the
// local server first.
class TLateConnection : public TVynNetClientConnection {
public:
    void Connect(const std::string& Address, const std::string& Port) override {
        // Nothing is connected yet; the address is kept until Release, and the session believes
        // that it is connecting.
        FAddress = Address;
        FPort = Port;
        FHeld = true;
    }
    void Release() {
        // Calls the real connect of the base class. The flag is cleared afterwards, so a second
        // Release does nothing.
        if (FHeld) TVynNetClientConnection::Connect(FAddress, FPort);
        FHeld = false;
    }

private:
    std::string FAddress, FPort;
    bool FHeld = false;
};

} // namespace

// The room a player opens is that player's: a program that reaches the local server first gets
// no hosting rights, and the hosting player's own connection does.
TEST(Networking, TheRoomAPlayerOpensIsHostedByThatPlayer) {
    TPlayer ann;
    auto late = std::make_unique<TLateConnection>();
    // The session takes over the connection, so this pointer is kept for Release and is good only
    // as long as ann.Net holds it.
    TLateConnection* own = late.get();
    ann.Net = std::make_unique<TVynNetworkingTCP>("eng", std::move(late));
    ann.Bind();
    // The server is listening when this returns, but Ann's own client is still held back, which
    // leaves the way open for somebody else.
    ann->Host("Ann", "Ann's server", "0", false);
    TTestPeer eve;
    ASSERT_TRUE(eve.Connect(ann->LocalServer().Server().Port()));
    eve.Send(ADDR_SERVER, mk_JoinRoom, 0);
    // The result is not used: the server may refuse or stay silent. What counts is that neither
    // message checked below has come.
    PumpUntil([&] { return eve.Has(mk_ConnectedToRoom) || eve.Has(mk_RefuseToJoin); });
    EXPECT_FALSE(eve.Has(mk_HostingRights));
    EXPECT_FALSE(eve.Has(mk_ConnectedToRoom));
    own->Release();
    // A failure ends the wait too, so a room lost to the other program shows at once.
    ASSERT_TRUE(PumpUntil([&] { return ann->NetGameState == lgs_Lobby || !ann.Failures.empty(); }));
    EXPECT_TRUE(ann->IsHost());
    EXPECT_EQ(ann->NetGameState, lgs_Lobby);
    // Asks the server itself and not just Ann's view: the host of room 0 is the handle of her own
    // connection.
    EXPECT_EQ(ann->LocalServer().Server().RoomHost(0), ann->MyIndexOnServer);
    EXPECT_TRUE(ann.Failures.empty());

    // Once the room is open, others join it as ever.
    TPlayer bob;
    bob->Join("127.0.0.1", ann->ServerPort, "Bob", 0, false);
    ASSERT_TRUE(PumpUntil([&] { return bob->NetGameState == lgs_Lobby; }));
    // Being let in is not enough; the hosting rights must have stayed with Ann.
    EXPECT_FALSE(bob->IsHost());
}
