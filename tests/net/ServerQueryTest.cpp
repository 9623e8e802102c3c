#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "Vyn_NetServer.h"
#include "Vyn_ServerQuery.h"
#include "Vyn_Stream.h"

TEST(ServerList, LoadsLinesOfThreePiecesOnly) {
    TVynServerList list;
    // The first line and ",," split into three pieces and are kept. "no commas here" has one piece
    // and "A,B,C,D" four, so both are skipped.
    list.LoadFromText("Alpha,10.0.0.1,56789\r\nno commas here\nA,B,C,D\n,,\n");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetServer(0).Name, "Alpha");
    EXPECT_EQ(list.GetServer(0).IP, "10.0.0.1");
    EXPECT_EQ(list.GetServer(0).Port, "56789");
    EXPECT_EQ(list.GetServer(1).Name, "");
    EXPECT_THROW(list.GetServer(2), ERangeError);
    // 65535 is the highest ping accepted, and one more is refused instead of wrapping to 0.
    EXPECT_THROW(list.SetPing(0, 65536), ERangeError);
    list.SetPing(0, 65535);
    EXPECT_EQ(list.GetServer(0).Ping, 65535);
}

TEST(RoomList, ServerInfoStreamRoundTripsAndDamageAddsNothing) {
    TVynMemoryStream s;
    // The layout is a room count, then for each room its ID and its game info as text.
    s.WriteInteger(2);
    TMPGameInfo g;
    g.GameState = mgs_Lobby;
    g.PlayerCount = 2;
    g.Players = "a|b";
    s.WriteInteger(4);
    s.WriteString(g.GetAsText());
    s.WriteInteger(5);
    s.WriteString(TMPGameInfo().GetAsText());
    const std::vector<uint8_t> bytes = s.Bytes();

    TVynRoomList rooms;
    // The 3 is the caller's index of the server. It is not in the stream, and each room gets it so
    // that it can be traced back to its server.
    rooms.LoadFromStream(3, s);
    ASSERT_EQ(rooms.Count(), 2);
    EXPECT_EQ(rooms.GetRoom(0).RoomID, 4);
    EXPECT_EQ(rooms.GetRoom(0).ServerIndex, 3);
    // Two entries came from this server, so neither is its only room.
    EXPECT_FALSE(rooms.GetRoom(0).OnlyRoom);
    EXPECT_EQ(rooms.GetRoom(0).GameInfo.Players, "a|b");
    // Written again, the rooms give the same bytes.
    TVynMemoryStream again;
    again.WriteInteger(rooms.Count());
    for (int32_t i = 0; i < rooms.Count(); ++i) {
        again.WriteInteger(rooms.GetRoom(i).RoomID);
        again.WriteString(rooms.GetRoom(i).GameInfo.GetAsText());
    }
    EXPECT_EQ(again.Bytes(), bytes);

    // Tries each shorter length, from no bytes to one byte missing. Even a cut inside the second
    // room must leave the list empty, not holding the first room.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TVynMemoryStream cut;
        cut.LoadFromBytes(bytes.data(), n);
        TVynRoomList r;
        EXPECT_THROW(r.LoadFromStream(0, cut), EStreamError) << n;
        EXPECT_EQ(r.Count(), 0);
    }
    TVynMemoryStream huge;
    // The count promises 1073741824 rooms with no data behind it. The load has to end in
    // EStreamError; running out of memory while making space for them would fail the test.
    huge.WriteInteger(1 << 30);
    TVynRoomList r;
    EXPECT_THROW(r.LoadFromStream(0, huge), EStreamError);
}

namespace {

// Members are destroyed in reverse order, so the players go before the server they are connected
// to.
struct TListedServer {
    std::unique_ptr<TVynNetServer> Server;
    std::vector<std::unique_ptr<TTestPeer>> Players;
};

} // namespace

// Three servers in this process (a lobby, a running game, an empty one) and one closed port.
TEST(ServerQuery, ListsRoomsOfLiveServersAndTimesOutTheDeadOne) {
    TFakeClock clock(50000);
    std::vector<TListedServer> servers(3);
    const TMPGameState states[] = {mgs_Game, mgs_Lobby, mgs_None};
    for (int i = 0; i < 3; ++i) {
        servers[i].Server = std::make_unique<TVynNetServer>(16, 20, "", "");
        // Port "0" lets the system pick a free port, which is why Port() is read back for joining
        // and for the list. The names checked below come from the master's list ("Server 0"), not
        // from this "S0".
        servers[i].Server->StartListening("0", "S" + std::to_string(i));
        if (states[i] == mgs_None) continue;
        servers[i].Players.push_back(std::make_unique<TTestPeer>());
        ASSERT_TRUE(servers[i].Players[0]->ConnectAndJoin(servers[i].Server->Port(), 0));
        TMPGameInfo info;
        info.GameState = states[i];
        info.PlayerCount = 1;
        servers[i].Players[0]->Send(ADDR_SERVER, mk_SetGameInfo, 0, info.GetAsText());
    }
    // Lets the servers take in the game infos before the query asks for their rooms.
    PumpFor(50);
    TStandInMaster master;
    // Has no commas, so it adds no server: the list counts 4 entries, not 5.
    std::string list = "junk line\n";
    for (int i = 0; i < 3; ++i)
        list +=
            "Server " + std::to_string(i) + ",127.0.0.1," + std::to_string(servers[i].Server->Port()) + "\n";
    list += "Dead,127.0.0.1," + std::to_string(ClosedPort()) + "\n";
    master.SetReply("/serverquery.php", list);

    TVynServerQuery query(master.Address());
    int updates = 0;
    query.OnListUpdated = [&](TVynServerQuery*) { ++updates; };
    query.RefreshList();
    // Each live server brings one update. The fake clock stands still meanwhile, so the dead entry
    // cannot time out however long the pumping takes.
    ASSERT_TRUE(PumpUntil([&] {
        query.UpdateStateIdle();
        return updates == 3;
    }));
    ASSERT_EQ(query.Servers().Count(), 4);
    PumpFor(100);
    query.UpdateStateIdle();
    EXPECT_EQ(updates, 3) << "the dead server is still being waited for";

    // The limit itself still counts as waiting; the query gives up only once more than
    // QUERY_TIMEOUT_MS has passed.
    clock.Advance(TVynQuery::QUERY_TIMEOUT_MS);
    query.UpdateStateIdle();
    EXPECT_EQ(updates, 3) << "not yet past the time-out";
    clock.Advance(1);
    query.UpdateStateIdle();
    EXPECT_EQ(updates, 4) << "every server has been tried";

    // Lobby first, then the running game, then the free rooms of all three servers.
    const TVynRoomList& rooms = query.Rooms();
    // Servers 0 and 1 each report their used room and a free one, and server 2 just a free one: 2
    // + 2 + 1 = 5.
    ASSERT_EQ(rooms.Count(), 5);
    // Goes from a room's place in the sorted list to its server's name. Both lists are looked up
    // at each call, so it also holds after the sort method changes below.
    auto serverOf = [&](int32_t I) { return query.Servers().GetServer(rooms.GetRoom(I).ServerIndex).Name; };
    EXPECT_EQ(rooms.GetRoom(0).GameInfo.GameState, mgs_Lobby);
    EXPECT_EQ(serverOf(0), "Server 1");
    EXPECT_EQ(rooms.GetRoom(1).GameInfo.GameState, mgs_Game);
    EXPECT_EQ(serverOf(1), "Server 0");
    for (int32_t i = 2; i < 5; ++i) EXPECT_EQ(rooms.GetRoom(i).GameInfo.GameState, mgs_None);
    for (int32_t i = 0; i < 5; ++i) {
        // Only the empty server reports exactly one entry.
        EXPECT_EQ(rooms.GetRoom(i).OnlyRoom, serverOf(i) == "Server 2") << i;
        EXPECT_NE(serverOf(i), "Dead");
    }
    // A server that never answered stays in the server list with its ping at 0; it only adds no
    // rooms.
    EXPECT_EQ(query.Servers().GetServer(3).Name, "Dead");
    EXPECT_EQ(query.Servers().GetServer(3).Ping, 0);

    // Changing the method sorts the rooms already held, without a new refresh. Server 2's one room
    // comes first and server 0's two rooms come last.
    query.SetSortMethod(ssmNameDesc);
    EXPECT_EQ(serverOf(0), "Server 2");
    EXPECT_EQ(serverOf(4), "Server 0");
    query.SetSortMethod(ssmPlayersDesc);
    EXPECT_EQ(rooms.GetRoom(0).GameInfo.PlayerCount, 1);
    EXPECT_EQ(rooms.GetRoom(1).GameInfo.PlayerCount, 1);
    EXPECT_EQ(rooms.GetRoom(2).GameInfo.PlayerCount, 0);
}

// More servers than query connections: the first 16 start at once, the rest as queries finish.
TEST(ServerQuery, TwentyServersSixteenAtATime) {
    TFakeClock clock(50000);
    TStandInMaster master;
    // The acceptors have to stay open through the test. The system completes connections to a
    // listening socket even though accept is never called, so the queries connect and then hear
    // nothing.
    std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> silent;
    std::string list;
    for (int i = 0; i < 20; ++i) {
        // Servers that accept and never answer.
        silent.push_back(std::make_unique<asio::ip::tcp::acceptor>(
            NetContext(), asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)));
        list += "S" + std::to_string(i) + ",127.0.0.1," +
                std::to_string(silent.back()->local_endpoint().port()) + "\n";
    }
    master.SetReply("/serverquery.php", list);
    TVynServerQuery query(master.Address());
    int updates = 0;
    query.OnListUpdated = [&](TVynServerQuery*) { ++updates; };
    query.RefreshList();
    ASSERT_TRUE(PumpUntil([&] { return query.Servers().Count() == 20; }));
    clock.Advance(TVynQuery::QUERY_TIMEOUT_MS + 1);
    query.UpdateStateIdle(); // 16 time out, 4 start
    // Servers that time out give no update of their own while others remain. The single update
    // comes when the last four are done as well.
    EXPECT_EQ(updates, 0);
    clock.Advance(TVynQuery::QUERY_TIMEOUT_MS + 1);
    query.UpdateStateIdle();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(query.Rooms().Count(), 0);
}

namespace {

// One listed server played by the test: it accepts the query's connection and writes what it is told.
class TScriptedServer {
public:
    TScriptedServer()
        : Acceptor(NetContext(), asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
          Peer(NetContext()) {
        Master.SetReply("/serverquery.php",
                        "Scripted,127.0.0.1," + std::to_string(Acceptor.local_endpoint().port()));
        Query.OnListUpdated = [this](TVynServerQuery*) { ++Updates; };
    }
    // The connection arrives only after the query has fetched the list from the master, and both
    // need the pump. A blocking accept would stop the pump and wait forever, so it is retried on
    // each pass.
    bool Start() {
        Query.RefreshList();
        Acceptor.non_blocking(true);
        return PumpUntil([&] {
            asio::error_code ec;
            Acceptor.accept(Peer, ec);
            return !ec;
        });
    }
    // The packet goes from the server's address to 15, the index the tests give the query with
    // mk_IndexOnServer.
    void Send(TVynMessageKind K, int32_t P, const std::string& T) {
        std::vector<uint8_t> m = EncodeMessage(K, P, T);
        asio::write(Peer, asio::buffer(BuildPacket(ADDR_SERVER, 15, m.data(), uint32_t(m.size()))));
    }
    // Waits until the query has asked for the server info.
    bool WaitForRequest() {
        std::vector<uint8_t> request = EncodeMessage(mk_GetServerInfo, 0, "");
        request = BuildPacket(15, ADDR_SERVER, request.data(), uint32_t(request.size()));
        // A packet may arrive in pieces, so the bytes are gathered over the passes. They must
        // equal one request exactly; anything sent ahead of it would keep this from ever matching.
        std::vector<uint8_t> got;
        Peer.non_blocking(true);
        return PumpUntil([&] {
            uint8_t buf[64];
            asio::error_code ec;
            size_t n = Peer.read_some(asio::buffer(buf), ec);
            if (!ec) got.insert(got.end(), buf, buf + n);
            return got == request;
        });
    }

    TStandInMaster Master;
    // Members are initialised in the order they are declared, so Master has to stand above Query,
    // which takes its address.
    TVynServerQuery Query{Master.Address()};
    asio::ip::tcp::acceptor Acceptor;
    asio::ip::tcp::socket Peer;
    int Updates = 0;
};

} // namespace

TEST(ServerQuery, PingCountsFromTheInfoRequestToTheAnswer) {
    TFakeClock clock(50000);
    TScriptedServer server;
    ASSERT_TRUE(server.Start());
    clock.Advance(300); // the connection took its time: not part of the ping
    server.Send(mk_GameVersion, 0, "r4001");
    server.Send(mk_IndexOnServer, 15, "");
    // The clock may move only after the request has arrived. It then reads 50300, and the answer
    // comes at 50420: a ping of 120, not 420.
    ASSERT_TRUE(server.WaitForRequest());
    clock.Advance(120);
    TVynMemoryStream info;
    info.WriteInteger(1);
    info.WriteInteger(0);
    info.WriteString(TMPGameInfo().GetAsText());
    server.Send(mk_ServerInfo, 0, info.ReadAsText());
    ASSERT_TRUE(PumpUntil([&] { return server.Updates == 1; }));
    EXPECT_EQ(server.Query.Servers().GetServer(0).Ping, 120);
    ASSERT_EQ(server.Query.Rooms().Count(), 1);
    EXPECT_TRUE(server.Query.Rooms().GetRoom(0).OnlyRoom);
}

TEST(ServerQuery, OtherRevisionIsLeftOut) {
    TFakeClock clock(50000);
    TScriptedServer server;
    ASSERT_TRUE(server.Start());
    server.Send(mk_GameVersion, 0, "r3999");
    server.Send(mk_IndexOnServer, 15, "");
    // The clock never moves here, so it is the version that ends the query and not the time-out.
    // As the only listed server is then done, the update follows.
    ASSERT_TRUE(PumpUntil([&] {
        server.Query.UpdateStateIdle();
        return server.Updates == 1;
    })) << "done at once";
    EXPECT_EQ(server.Query.Rooms().Count(), 0);
}

TEST(ServerQuery, HostileServerInfoIsDropped) {
    TFakeClock clock(50000);
    TScriptedServer server;
    ASSERT_TRUE(server.Start());
    server.Send(mk_GameVersion, 0, "r4001");
    server.Send(mk_IndexOnServer, 15, "");
    TVynMemoryStream info;
    info.WriteInteger(100000); // far more rooms than bytes
    server.Send(mk_ServerInfo, 0, info.ReadAsText());
    // The broken answer must end this query at once. The clock stands still, so waiting for the
    // time-out would never bring the update.
    ASSERT_TRUE(PumpUntil([&] {
        server.Query.UpdateStateIdle();
        return server.Updates == 1;
    })) << "done at once";
    EXPECT_EQ(server.Query.Rooms().Count(), 0);
}

// What other people wrote reaches the server list page as typed: a room's map and players, the
// master server's news (whose "|" still breaks lines).
TEST(ServerQuery, PeerTextsAreEscaped) {
    TVynMemoryStream s;
    s.WriteInteger(1);
    TMPGameInfo g;
    g.GameState = mgs_Lobby;
    g.Map = "[$FF0000]Red|map[]";
    g.Players = "a|[$00FF00]b";
    s.WriteInteger(0);
    s.WriteString(g.GetAsText());
    TVynRoomList rooms;
    rooms.LoadFromStream(0, s);
    ASSERT_EQ(rooms.Count(), 1);
    // A space goes in after each "[". The "|" in a map name becomes a space too, but in Players it
    // stays, because there it separates the names.
    EXPECT_EQ(rooms.GetRoom(0).GameInfo.Map, "[ $FF0000]Red map[ ]");
    EXPECT_EQ(rooms.GetRoom(0).GameInfo.Players, "a|[ $00FF00]b");

    TStandInMaster master;
    master.SetReply("/announcements.php", "[$FF0000]News|line two");
    TVynServerQuery query(master.Address());
    std::string news;
    query.OnAnnouncements = [&](const std::string& T) { news = T; };
    query.FetchAnnouncements("eng");
    ASSERT_TRUE(PumpUntil([&] { return !news.empty(); }));
    EXPECT_EQ(news, "[ $FF0000]News|line two");
}
