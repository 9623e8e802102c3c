/*
 * Runs a real server object against test peers and checks what arrives on each connection, down to
 * single bytes where the layout matters. The fixture starts the server on a free port, collects
 * its status messages and owns the peers, some of which speak in messages and others in raw bytes.
 * Nothing is immediate: a test sends, pumps events until a condition holds, and pumps a little
 * longer to show that nothing else follows. Time for pings comes from a fake clock. Handles are
 * given out from 15 in the order of connection, and many expectations build on that.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "Vyn_NetServer.h"
#include "Vyn_Stream.h"

namespace {

// The greeting of a server named "Test Server": version, name and handle.
constexpr size_t GREETING_SIZE = 20 + 26 + 17;

// Builds the exact bytes the server should send: the encoded message wrapped in a packet with the
// server as sender. For the name "Test Server" that is a 12-byte header, one byte of kind, two of
// length and 11 characters, 26 in all.
std::vector<uint8_t> ServerPacket(int32_t Recipient, TVynMessageKind Kind, int32_t Param,
                                  const std::string& Text) {
    std::vector<uint8_t> p = EncodeMessage(Kind, Param, Text);
    return BuildPacket(ADDR_SERVER, Recipient, p.data(), uint32_t(p.size()));
}

class NetServer : public ::testing::Test {
protected:
    // Port "0" lets the system choose a free port, which is then read back for the peers. The
    // handler is set before listening starts, otherwise the first status message would be missed.
    void Start(uint16_t MaxRooms = 16, const std::string& StatusFile = "", const std::string& Welcome = "") {
        Server = std::make_unique<TVynNetServer>(MaxRooms, 20, StatusFile, Welcome);
        Server->OnStatusMessage = [this](const std::string& T) { Status.push_back(T); };
        Server->StartListening("0", "Test Server");
        Port = Server->Port();
        ASSERT_NE(Port, 0);
    }
    // Room -2 is this helper's own sign for connecting without joining; other values, -1 included,
    // are sent on as a join. A method that returns a reference cannot use ASSERT, so a failed
    // connection is only recorded here.
    TTestPeer& Peer(int32_t Room) {
        Peers.push_back(std::make_unique<TTestPeer>());
        TTestPeer& p = *Peers.back();
        EXPECT_TRUE(Room == -2 ? p.Connect(Port) : p.ConnectAndJoin(Port, Room));
        return p;
    }
    // Forgets the greeting and join messages, so that later checks see just what the test itself
    // caused.
    void ClearAll() {
        for (auto& p : Peers) p->ClearReceived();
    }
    // Compares the whole text, so a message that merely contains it does not count.
    bool HasStatus(const std::string& Text) const {
        return std::find(Status.begin(), Status.end(), Text) != Status.end();
    }

    TFakeClock Clock{1000};
    std::unique_ptr<TVynNetServer> Server;
    uint16_t Port = 0;
    std::vector<std::string> Status;
    // Held by pointer so that references returned by Peer stay valid when the vector grows.
    // Declared last, so the peers are destroyed before the server.
    std::vector<std::unique_ptr<TTestPeer>> Peers;
};

} // namespace

TEST_F(NetServer, GreetingBytesAndHandles) {
    Start(16, "", "Hello");
    std::vector<uint8_t> expected;
    for (auto part :
         {ServerPacket(15, mk_GameVersion, 0, "r4001"), ServerPacket(15, mk_WelcomeMessage, 0, "Hello"),
          ServerPacket(15, mk_ServerName, 0, "Test Server"), ServerPacket(15, mk_IndexOnServer, 15, "")})
        expected.insert(expected.end(), part.begin(), part.end());
    TRawPeer first(Port);
    ASSERT_TRUE(first.ReadUntil(expected.size()));
    // Pumps on after the expected bytes have come, so that extra ones would show up in the
    // comparison.
    PumpFor(20);
    first.ReadSome();
    EXPECT_EQ(first.Bytes, expected);

    TRawPeer second(Port);
    ASSERT_TRUE(second.ReadUntil(expected.size()));
    // The handle packet closes the greeting and takes 17 bytes: 12 of header, one of kind and four
    // for the number.
    std::vector<uint8_t> tail(second.Bytes.end() - 17, second.Bytes.end());
    EXPECT_EQ(tail, ServerPacket(16, mk_IndexOnServer, 16, "")) << "the second connection gets 16";
    // The message repeats the port as it was asked for, not the one the system chose.
    EXPECT_EQ(HasStatus("Server: Listening on port 0"), true);
    EXPECT_EQ(Server->Clients().Count(), 2);
}

TEST_F(NetServer, NoWelcomeMessageWhenEmpty) {
    Start();
    TTestPeer& p = Peer(-2);
    EXPECT_FALSE(p.Has(mk_WelcomeMessage));
    ASSERT_TRUE(p.Has(mk_ServerName));
    EXPECT_EQ(p.Of(mk_ServerName)[0].Msg.Text, "Test Server");
    EXPECT_EQ(p.Handle, 15);
}

// Two rooms of three, one client in no room; every client sends to -1, -2, -3, a handle in its room
// and a handle in the other room. A packet reaches exactly its addressees within the sender's room.
TEST_F(NetServer, RoutingMatrixAcrossTwoRooms) {
    Start();
    std::vector<TTestPeer*> room0, room1;
    for (int i = 0; i < 3; ++i) room0.push_back(&Peer(0));
    for (int i = 0; i < 3; ++i) room1.push_back(&Peer(1));
    TTestPeer& lone = Peer(-2);
    // The first client to join a room hosts it, so index 0 of each vector is the host in the rest
    // of the test.
    EXPECT_TRUE(room0[0]->Has(mk_HostingRights));
    EXPECT_FALSE(room0[1]->Has(mk_HostingRights));
    EXPECT_TRUE(room1[0]->Has(mk_HostingRights));
    ClearAll();

    std::vector<TTestPeer*> all = {room0[0], room0[1], room0[2], room1[0], room1[1], room1[2], &lone};
    auto roomOf = [&](TTestPeer* P) {
        return P == &lone ? -1 : (std::count(room0.begin(), room0.end(), P) ? 0 : 1);
    };
    // The expected addressees of each packet, by its text.
    std::map<std::string, std::multiset<int32_t>> expected;
    int sent = 0;
    for (TTestPeer* s : all) {
        const int r = roomOf(s);
        // The lone client has r = -1 and so falls to room 1 here. That gives it real handles to
        // send to, while its expected addressees are cleared below.
        const auto& mine = r == 0 ? room0 : room1;
        const auto& other = r == 0 ? room1 : room0;
        // To is taken by value because the lambda may clear it.
        auto send = [&](int32_t Recipient, const std::string& Tag, std::vector<TTestPeer*> To) {
            // The text doubles as the key of the packet, for example "15>others", so each one can
            // be traced from sender to receivers.
            const std::string text = std::to_string(s->Handle) + ">" + Tag;
            s->Send(Recipient, mk_Text, 0, text);
            ++sent;
            if (r == -1) To.clear(); // clients of no room reach nobody
            for (TTestPeer* t : To) expected[text].insert(t->Handle);
            // Creates an empty entry, so a packet that should reach nobody is still part of the
            // comparison.
            if (To.empty()) expected[text];
        };
        std::vector<TTestPeer*> others;
        for (TTestPeer* t : mine)
            if (t != s) others.push_back(t);
        send(ADDR_ROOM_OTHERS, "others", others);
        send(ADDR_ROOM_ALL, "all", mine);
        // When the host itself sends this, the packet comes back to it.
        send(ADDR_ROOM_HOST, "host", {mine[0]});
        // Picks someone other than the sender: the middle client writes to the third, the first
        // and third write to the middle one.
        TTestPeer* mate = mine[s == mine[1] ? 2 : 1];
        send(mate->Handle, "mate", {mate});
        send(other[1]->Handle, "stranger", {});
    }
    // Seven clients with five packets each.
    EXPECT_EQ(sent, 35);
    size_t total = 0;
    for (auto& [text, to] : expected) total += to.size();
    // Each client in a room causes 2 + 3 + 1 + 1 + 0 = 7 deliveries, so the six of them make 42
    // and the lone client adds none.
    ASSERT_TRUE(PumpUntil([&] {
        size_t n = 0;
        for (TTestPeer* p : all) n += p->Of(mk_Text).size();
        return n >= total;
    }));
    PumpFor(100); // nothing more arrives

    std::map<std::string, std::multiset<int32_t>> got;
    // Starts with the same keys as expected, so that packets nobody received compare as equal
    // empty sets. The multisets would also reveal a packet delivered twice.
    for (auto& [text, to] : expected) got[text];
    for (TTestPeer* p : all)
        for (const TReceived& r : p->Of(mk_Text)) {
            got[r.Msg.Text].insert(p->Handle);
            EXPECT_EQ(std::to_string(r.Sender), r.Msg.Text.substr(0, r.Msg.Text.find('>'))) << "header kept";
        }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(HasStatus("Server: Warning: Client " + std::to_string(lone.Handle) +
                          " sent a packet outside of a room"));
}

TEST_F(NetServer, ServerMessagesToAllReachEveryRoom) {
    Start();
    TTestPeer& a = Peer(0);
    TTestPeer& b = Peer(1);
    TTestPeer& lone = Peer(-2);
    ClearAll();
    Server->MeasurePings(); // ping info goes to -2
    // The client in no room gets it too. The room limits that hold for packets between clients do
    // not hold for the server's own.
    ASSERT_TRUE(PumpUntil([&] { return a.Has(mk_PingInfo) && b.Has(mk_PingInfo) && lone.Has(mk_PingInfo); }));
}

TEST_F(NetServer, HostLeavesLostThenReassignedToEarliestRemaining) {
    Start();
    TTestPeer& host = Peer(0);
    TTestPeer& second = Peer(0);
    TTestPeer& third = Peer(0);
    TTestPeer& elsewhere = Peer(1);
    ClearAll();
    const int32_t hostHandle = host.Handle;
    host.Client.Disconnect();
    for (TTestPeer* p : {&second, &third, &elsewhere}) {
        // The reassignment is the later of the two messages, so once it is here the loss notice
        // has arrived as well. Clients of other rooms receive both, which is why the peer in room
        // 1 is in the loop.
        ASSERT_TRUE(PumpUntil([&] { return p->Has(mk_ReassignHost); }));
        std::vector<TVynMessageKind> kinds;
        for (const TReceived& r : p->Received)
            if (r.Msg.Kind == mk_ClientLost || r.Msg.Kind == mk_ReassignHost) kinds.push_back(r.Msg.Kind);
        EXPECT_EQ(kinds, std::vector<TVynMessageKind>({mk_ClientLost, mk_ReassignHost}));
        EXPECT_EQ(p->Of(mk_ClientLost)[0].Msg.Int, hostHandle);
        EXPECT_EQ(p->Of(mk_ReassignHost)[0].Msg.Int, second.Handle);
    }
    EXPECT_EQ(Server->RoomHost(0), second.Handle);
    EXPECT_TRUE(
        HasStatus("Server: Reassigned hosting rights for room 0 to " + std::to_string(second.Handle)));

    // The last client leaves: the room stays, with no host, and the next joiner hosts it.
    second.Client.Disconnect();
    third.Client.Disconnect();
    // The peer in room 1 is the one client left, so room 0 is empty from here on.
    ASSERT_TRUE(PumpUntil([&] { return Server->Clients().Count() == 1; }));
    // Zero stands for no host; client handles start at 15.
    EXPECT_EQ(Server->RoomHost(0), 0);
    TTestPeer& next = Peer(0);
    EXPECT_TRUE(next.Has(mk_HostingRights));
    EXPECT_EQ(Server->RoomCount(), 2);
}

TEST_F(NetServer, ForgedServerAndHostKindsAreNotForwarded) {
    Start();
    TTestPeer& host = Peer(0);
    TTestPeer& joiner = Peer(0);
    ClearAll();
    // The joiner forges a kick, a host reassignment and a start, to the host and to the whole room.
    joiner.Send(host.Handle, mk_Kicked, 0, "You were kicked by the host");
    joiner.Send(ADDR_ROOM_OTHERS, mk_ReassignHost, joiner.Handle);
    joiner.Send(ADDR_ROOM_HOST, mk_HostingRights);
    joiner.Send(ADDR_ROOM_OTHERS, mk_Start, 0, "players");
    joiner.Send(ADDR_SERVER, mk_KickPlayer, host.Handle);
    // What a joiner may send still goes through.
    joiner.Send(ADDR_ROOM_HOST, mk_ReadyToStart);
    // Packets of one connection are handled in the order sent. When this last one arrives, the
    // server has already dealt with those before it.
    ASSERT_TRUE(PumpUntil([&] { return host.Has(mk_ReadyToStart); }));
    PumpFor(100);
    std::vector<TVynMessageKind> kinds;
    // Pings may come in between at a time the test does not control, so they are left out.
    for (const TReceived& r : host.Received)
        if (r.Msg.Kind != mk_Ping && r.Msg.Kind != mk_PingInfo) kinds.push_back(r.Msg.Kind);
    EXPECT_EQ(kinds, std::vector<TVynMessageKind>({mk_ReadyToStart}));
    EXPECT_FALSE(host.Lost);
    // Both clients remain, so the kick request from the joiner had no effect.
    EXPECT_EQ(Server->Clients().Count(), 2);

    // The host may send what only a host may, and kick.
    host.Send(ADDR_ROOM_OTHERS, mk_Start, 0, "players");
    ASSERT_TRUE(PumpUntil([&] { return joiner.Has(mk_Start); }));
    host.Send(ADDR_SERVER, mk_KickPlayer, joiner.Handle);
    // The reason is sent before the connection closes, so it can be checked once the peer is lost.
    ASSERT_TRUE(PumpUntil([&] { return joiner.Lost; }));
    ASSERT_TRUE(joiner.Has(mk_Kicked));
    EXPECT_EQ(joiner.Of(mk_Kicked)[0].Msg.Text, "You were kicked by the host");
    ASSERT_TRUE(PumpUntil([&] { return Server->Clients().Count() == 1; }));
}

TEST_F(NetServer, CorruptHeadersDropTheBufferAndKeepTheConnection) {
    Start();
    TTestPeer& host = Peer(0);
    TTestPeer& joiner = Peer(0);
    ClearAll();
    TRawPeer raw(Port);
    ASSERT_TRUE(raw.ReadUntil(GREETING_SIZE));
    // Host and joiner have 15 and 16, so the raw connection is the third and gets 17.
    const int32_t me = 17;
    for (auto bad : {BuildPacket(host.Handle, ADDR_ROOM_OTHERS, "\x2B\x01\x00x", 4), // another's handle
                     BuildPacket(me, 3, "\x13", 1),                                  // no such address
                     BuildPacket(me, ADDR_SERVER, nullptr, 0)}) {                    // length 10241
        // A packet with no payload is just its 12-byte header, which picks out the third case. Its
        // length field at offset 8 is set to one more than the largest payload allowed.
        if (bad.size() == 12) {
            uint32_t len = MAX_PACKET_PAYLOAD + 1;
            std::memcpy(bad.data() + 8, &len, 4);
        }
        const auto before = Status.size();
        raw.Write(bad);
        // Waits for the warning before sending the next packet. Bad data makes the server drop
        // what it has buffered, so packets sent together could be thrown away with a single
        // warning.
        ASSERT_TRUE(PumpUntil([&] { return Status.size() > before; }));
    }
    EXPECT_EQ(
        std::count(Status.begin(), Status.end(), "Server: Warning: Corrupt data received from client 17"), 3);
    // Still connected: a well-formed join works.
    raw.Write(BuildPacket(me, ADDR_SERVER, "\x0A\x00\x00\x00\x00", 5));
    ASSERT_TRUE(PumpUntil([&] { return Server->Clients().FindByHandle(me)->Room == 0; }));
    // The first bad packet carried a payload for the others in the room under the host's handle,
    // and none of it was passed on.
    EXPECT_TRUE(host.Of(mk_Text).empty());
    EXPECT_TRUE(joiner.Of(mk_Text).empty());
}

TEST_F(NetServer, RoomRefusals) {
    Start(1);
    TTestPeer& host = Peer(0);
    TTestPeer& second = Peer(0);
    EXPECT_FALSE(second.Has(mk_HostingRights));
    // With one room allowed, room 1 is the next number and meets the limit, while 5 and -7 are not
    // valid at all. The request for -1 gets an answer of its own.
    struct {
        int32_t Room;
        const char* Refusal;
    } cases[] = {{1, "Room limit reached"},
                 {-1, "Server is full"},
                 {5, "Invalid room number"},
                 {-7, "Invalid room number"}};
    for (auto c : cases) {
        // A refused client is disconnected, so each case needs a new one.
        TTestPeer& p = Peer(-2);
        p.Send(ADDR_SERVER, mk_JoinRoom, c.Room);
        ASSERT_TRUE(PumpUntil([&] { return p.Lost; })) << c.Room;
        ASSERT_TRUE(p.Has(mk_RefuseToJoin));
        EXPECT_EQ(p.Of(mk_RefuseToJoin)[0].Msg.Text, c.Refusal);
    }
    EXPECT_FALSE(host.Lost);
}

TEST_F(NetServer, ServerInfoListsBusyRoomsThenOneFree) {
    Start(16);
    // Decodes the list as a client would: a count, then for each room its number and a string
    // holding the game info.
    auto entries = [&] {
        TVynMemoryStream s;
        s.WriteAsText(Server->GetServerInfo());
        std::vector<std::pair<int32_t, int>> r;
        int32_t n = s.ReadInteger();
        for (int32_t i = 0; i < n; ++i) {
            int32_t id = s.ReadInteger();
            TMPGameInfo g;
            g.LoadFromText(s.ReadString());
            r.push_back({id, g.PlayerCount});
        }
        return r;
    };
    // Nobody has joined yet, and still one free room is offered.
    EXPECT_EQ(entries(), (std::vector<std::pair<int32_t, int>>{{0, 0}}));
    TTestPeer& a = Peer(1); // rooms 0 and 1 exist, only 1 has a client
    (void)a;
    EXPECT_EQ(entries(), (std::vector<std::pair<int32_t, int>>{{1, 0}, {0, 0}}));
    TMPGameInfo info;
    info.PlayerCount = 3;
    a.Send(ADDR_SERVER, mk_SetGameInfo, 0, info.GetAsText());
    TTestPeer& b = Peer(0);
    (void)b;
    // Room 1 is the second entry now that room 0 is busy too. The info was sent earlier but may
    // not have been handled yet, hence the wait.
    ASSERT_TRUE(PumpUntil([&] { return entries()[1].second == 3; }));
    // Busy rooms come in order of their numbers, and since none of them is free, the next new
    // number, 2, is offered.
    EXPECT_EQ(entries(), (std::vector<std::pair<int32_t, int>>{{0, 0}, {1, 3}, {2, 0}}));
}

TEST_F(NetServer, MalformedMessagesToTheServerAreDropped) {
    Start();
    TTestPeer& host = Peer(0);
    host.Send(ADDR_SERVER, mk_SetGameInfo, 0, "\x05"); // a bad state, cut short
    TRawPeer raw(Port);
    ASSERT_TRUE(raw.ReadUntil(GREETING_SIZE));
    raw.Write(BuildPacket(16, ADDR_SERVER, "\x2C", 1));     // no such kind
    // The join needs four bytes for its room number and has one.
    raw.Write(BuildPacket(16, ADDR_SERVER, "\x0A\x01", 2)); // join with its number cut
    raw.Write(BuildPacket(16, ADDR_SERVER, nullptr, 0));    // empty
    // The two warnings come from different connections, so their order is not fixed and the wait
    // asks for both.
    ASSERT_TRUE(PumpUntil([&] {
        return HasStatus("Server: Warning: Malformed message from client 16: unknown message kind 44") &&
               HasStatus(
                   "Server: Warning: Malformed room info from client 15: Bad game state 5 in room info");
    }));
    PumpFor(50);
    EXPECT_EQ(Server->Clients().Count(), 2);
    // Still in no room, so the cut join was dropped whole and not read as some room number.
    EXPECT_EQ(Server->Clients().FindByHandle(16)->Room, -1);
}

TEST_F(NetServer, SilentClientIsKickedAfterTheTimeout) {
    Start();
    TTestPeer& answering = Peer(0);
    TTestPeer silent;
    // Has to be set before joining, otherwise the first ping would be answered.
    silent.AnswerPings = false;
    ASSERT_TRUE(silent.ConnectAndJoin(Port, 0));
    // Pings run once a second; the silent one's first unanswered ping was sent at its join.
    for (int s = 0; s < 20; ++s) {
        Clock.Advance(1000);
        Server->MeasurePings();
        // Gives the other client time to answer before the clock moves on, or it would look silent
        // as well.
        PumpFor(10);
    }
    // The first ping went out at 1000 and the clock now shows 21000. Exactly 20 seconds of silence
    // are still allowed; the next step makes it 21 and brings the kick.
    EXPECT_FALSE(silent.Lost);
    Clock.Advance(1000);
    Server->MeasurePings();
    ASSERT_TRUE(PumpUntil([&] { return silent.Lost; }));
    ASSERT_TRUE(silent.Has(mk_Kicked));
    EXPECT_EQ(silent.Of(mk_Kicked)[0].Msg.Text, "Disconnected by the server: Timeout detected");
    EXPECT_TRUE(HasStatus("Server: Client timed out " + std::to_string(silent.Handle)));
    EXPECT_FALSE(answering.Lost);
}

TEST_F(NetServer, PingInfoCarriesMeasuredPings) {
    Start();
    TTestPeer& a = Peer(0);
    // Lets the ping sent at the join be answered before answers are switched off, so that the pong
    // below can belong only to the second ping.
    PumpFor(30);
    a.AnswerPings = false;
    Clock.Advance(1000);
    Server->MeasurePings(); // a ping goes out at 2000
    ASSERT_TRUE(PumpUntil([&] { return a.Of(mk_Ping).size() == 2; }));
    // The pong is handled at 2120, and 2120 - 2000 gives the ping of 120.
    Clock.Advance(120);
    a.Send(ADDR_SERVER, mk_Pong);
    ASSERT_TRUE(PumpUntil([&] { return Server->Clients().Item(0).Ping == 120; }));
    TVynMemoryStream s;
    s.WriteAsText(Server->GetPingInfo());
    EXPECT_EQ(s.ReadInteger(), 1);
    EXPECT_EQ(s.ReadInteger(), a.Handle);
    EXPECT_EQ(s.ReadWord(), 120);
}

TEST(NetServerText, ThousandsAndCleaning) {
    EXPECT_EQ(FormatThousands(0), "0");
    EXPECT_EQ(FormatThousands(999), "999");
    EXPECT_EQ(FormatThousands(1000), "1,000");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    // Drops the ampersand, the opening bracket and control characters but keeps the closing
    // bracket. Bytes from A0 up become two bytes of UTF-8, so E9 turns into C3 A9.
    EXPECT_EQ(CleanStatusText("a&b<c>d\x01\x7F\xA0\xE9\xFF"), "abc>d\xC2\xA0\xC3\xA9\xC3\xBF");
}

TEST_F(NetServer, StatusFilesMatchTheirGoldenTexts) {
    TTempDir dir;
    Start(16, dir.File("status.html"));
    TTestPeer& host0 = Peer(0);
    TTestPeer& host1 = Peer(1);
    TTestPeer& joiner1 = Peer(1);
    (void)joiner1;
    TMPGameInfo lobby;
    lobby.GameState = mgs_Lobby;
    lobby.PlayerCount = 2;
    lobby.Players = "Ann|B\xE9la";
    lobby.Map = "Rock & <Roll>";
    host0.Send(ADDR_SERVER, mk_SetGameInfo, 0, lobby.GetAsText());
    TMPGameInfo game;
    game.GameState = mgs_Game;
    game.PlayerCount = 1;
    game.Map = "Plain";
    // Game time is a fraction of a day: 3723 seconds divided by 86400 is shown as 01:02:03.
    game.GameTime = (3600 + 2 * 60 + 3) / 86400.0;
    host1.Send(ADDR_SERVER, mk_SetGameInfo, 0, game.GetAsText());
    // Messages from two hosts arrive in no fixed order, so the test waits until both maps have
    // reached the file.
    ASSERT_TRUE(PumpUntil([&] {
        return ReadFileText(dir.File("status.xml")).find("Plain") != std::string::npos &&
               ReadFileText(dir.File("status.xml")).find("Rock") != std::string::npos;
    }));
    // Real traffic varies, so the totals are fixed just before the files are written again. The
    // web page shows 1,000 with a separator, the XML a plain 1000.
    Server->SetByteTotals(1000, 999);
    Server->WriteStatusFiles();

    // Player counts come from the game info and not from the connections: room 1 has two clients
    // but shows 1. Removing the ampersand and bracket leaves two spaces in the map name.
    const std::string html =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
        "<HTML>\r\n<HEAD>\r\n  <TITLE>Qor Vantor Server Status</TITLE>\r\n"
        "  <meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\r\n</HEAD>\r\n<BODY>\r\n"
        "<TABLE border=\"1\">\r\n<TR>\r\n<TD><b>Room ID</b></TD>\r\n<TD><b>State</b></TD>\r\n"
        "<TD><b>Player Count</b></TD>\r\n<TD><b>Map</b></TD>\r\n<TD><b>Game Time</b></TD>\r\n"
        "<TD><b>Player Names</b></TD>\r\n</TR>\r\n"
        "<TR><TD>0</TD><TD>Lobby</TD><TD>2</TD><TD>Rock  Roll>&nbsp;</TD><TD>&nbsp;</TD><TD>Ann, "
        "B\xC3\xA9la</TD></TR>\r\n"
        "<TR><TD>1</TD><TD>Game</TD><TD>1</TD><TD>Plain&nbsp;</TD><TD>01:02:03&nbsp;</TD><TD></TD></TR>\r\n"
        "</TABLE>\r\n<p>Total sent: 1,000 bytes</p>\r\n<p>Total received: 999 "
        "bytes</p>\r\n</BODY>\r\n</HTML>";
    EXPECT_EQ(ReadFileText(dir.File("status.html")), html);

    // Written next to the web page under the same name with another extension. The player count of
    // 3 is the sum over both rooms, 2 + 1.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<server>\r\n"
        "  <roomcount>2</roomcount>\r\n  <playercount>3</playercount>\r\n"
        "  <bytessent>1000</bytessent>\r\n  <bytesreceived>999</bytesreceived>\r\n"
        "  <room id=\"0\">\r\n    <state>Lobby</state>\r\n    <roomplayercount>2</roomplayercount>\r\n"
        "    <map>Rock  Roll></map>\r\n    <gametime></gametime>\r\n"
        "    <players>\r\n      <player>Ann</player>\r\n      <player>B\xC3\xA9la</player>\r\n"
        "    </players>\r\n  </room>\r\n"
        "  <room id=\"1\">\r\n    <state>Game</state>\r\n    <roomplayercount>1</roomplayercount>\r\n"
        "    <map>Plain</map>\r\n    <gametime>01:02:03</gametime>\r\n    <players></players>\r\n"
        "  </room>\r\n</server>";
    EXPECT_EQ(ReadFileText(dir.File("status.xml")), xml);
}

TEST_F(NetServer, UnwritableStatusFileDoesNotStopTheServer) {
    TTempDir dir;
    // The folder does not exist, so writing fails. The join below must work all the same, with
    // nothing more than a warning.
    Start(16, dir.File("missing/folder/status.html"));
    TTestPeer& p = Peer(0);
    EXPECT_TRUE(p.Has(mk_ConnectedToRoom));
    EXPECT_TRUE(std::any_of(Status.begin(), Status.end(),
                            [](const std::string& T) { return T.rfind("Server: Warning: ", 0) == 0; }));
}

// A status handler that stops the server and drops its clients while a read of several packets is
// being routed: the rest of the read is left alone.
TEST_F(NetServer, StoppedInsideADeliveryRoutesNothingMore) {
    Start();
    TTestPeer& other = Peer(0);
    ClearAll();
    // Replaces the handler of the fixture, so Status collects nothing from here on. The join
    // message makes it stop the server from inside the server's own delivery.
    Server->OnStatusMessage = [this](const std::string& T) {
        if (T.find("has connected to room") != std::string::npos) {
            Server->StopListening();
            Server->ClearClients();
        }
    };
    TRawPeer raw(Port);
    ASSERT_TRUE(raw.ReadUntil(GREETING_SIZE));
    std::vector<uint8_t> bytes = BuildPacket(16, ADDR_SERVER, "\x0A\x00\x00\x00\x00", 5);
    std::vector<uint8_t> text = EncodeMessage(mk_Text, 0, "after");
    for (int i = 0; i < 3; ++i) {
        // Addressed to the whole room, so the other client would receive these if routing went on
        // after the stop.
        std::vector<uint8_t> p = BuildPacket(16, ADDR_ROOM_ALL, text.data(), uint32_t(text.size()));
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    raw.Write(bytes);
    // One write carries the join and the three texts. After each packet the server has to look
    // again whether it still runs and the sender still exists, because a handler may have changed
    // both.
    ASSERT_TRUE(PumpUntil([&] { return !Server->Listening(); }));
    ASSERT_TRUE(PumpUntil([&] { return other.Lost; }));
    EXPECT_FALSE(other.Has(mk_Text));
    EXPECT_EQ(Server->Clients().Count(), 0);
}
