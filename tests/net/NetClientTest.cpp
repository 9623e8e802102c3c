/*
 * Checks how the client cuts a byte stream into packets, and how client and connection behave when
 * they connect, send and close. The framing tests hand bytes straight to HandleReceiveData, where
 * the callbacks run inside the call and no socket is needed. The others use loopback sockets on
 * the shared NetContext(), where callbacks run while the test pumps. A packet is a 12-byte header,
 * with sender, recipient and at offset 8 the payload length, followed by the payload.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "NetTestSupport.h"
#include "Vyn_HTTPClient.h"
#include "Vyn_NetClient.h"
#include "Vyn_NetSocket.h"

namespace {

// Holds its own copy of the payload, so that it can be checked after the delivering call has
// returned.
struct TDelivery {
    int32_t Sender;
    std::vector<uint8_t> Payload;
};

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& Parts) {
    std::vector<uint8_t> r;
    for (const auto& p : Parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

std::vector<uint8_t> Packet(int32_t Sender, int32_t Recipient, const std::vector<uint8_t>& Payload) {
    return BuildPacket(Sender, Recipient, Payload.data(), uint32_t(Payload.size()));
}

// Ping from the server, join room 7 from 15, a text "abc" from 16.
const std::vector<uint8_t> THREE = Concat({Packet(ADDR_SERVER, 15, EncodeMessage(mk_Ping, 0, "")),
                                           Packet(15, ADDR_SERVER, EncodeMessage(mk_JoinRoom, 7, "")),
                                           Packet(16, ADDR_ROOM_ALL, EncodeMessage(mk_Text, 0, "abc"))});

void CheckThree(const std::vector<TDelivery>& D, const std::string& Where) {
    // A wrong count ends this function before D is indexed, but not the calling test, which goes
    // on to its next cut.
    ASSERT_EQ(D.size(), 3u) << Where;
    EXPECT_EQ(D[0].Sender, ADDR_SERVER) << Where;
    EXPECT_EQ(D[0].Payload, std::vector<uint8_t>({mk_Ping})) << Where;
    EXPECT_EQ(D[1].Sender, 15) << Where;
    // The room number follows the kind as four bytes, lowest first. The text below has a two-byte
    // length instead, so "abc" is preceded by 3, 0.
    EXPECT_EQ(D[1].Payload, std::vector<uint8_t>({mk_JoinRoom, 7, 0, 0, 0})) << Where;
    EXPECT_EQ(D[2].Sender, 16) << Where;
    EXPECT_EQ(D[2].Payload, std::vector<uint8_t>({mk_Text, 3, 0, 'a', 'b', 'c'})) << Where;
}

} // namespace

TEST(NetClient, ThreePacketsCutAtEverySplitPoint) {
    // A 12-byte header each, plus payloads of 1, 5 and 6 bytes: 48 in total.
    ASSERT_EQ(THREE.size(), 13u + 17u + 18u);
    // Every way of cutting the stream into up to three reads.
    for (size_t a = 0; a <= THREE.size(); ++a) {
        // With b starting at a, there are 49 * 50 / 2 = 1225 ways. They include empty reads, as
        // when a equals b, and cuts inside the length field.
        for (size_t b = a; b <= THREE.size(); ++b) {
            // A fresh client for each way, so that no leftover bytes carry over from the one
            // before.
            TVynNetClient client;
            std::vector<TDelivery> got;
            client.OnReceiveData = [&](TVynNetClient* C, int32_t Sender, const uint8_t* Data,
                                       uint32_t Length) {
                EXPECT_EQ(C, &client);
                got.push_back({Sender, std::vector<uint8_t>(Data, Data + Length)});
            };
            client.HandleReceiveData(THREE.data(), a);
            client.HandleReceiveData(THREE.data() + a, b - a);
            client.HandleReceiveData(THREE.data() + b, THREE.size() - b);
            CheckThree(got, "cuts " + std::to_string(a) + ", " + std::to_string(b));
        }
    }
}

TEST(NetClient, HalfPacketWaitsForItsRest) {
    TVynNetClient client;
    int deliveries = 0;
    client.OnReceiveData = [&](TVynNetClient*, int32_t, const uint8_t*, uint32_t) { ++deliveries; };
    // Two whole packets and 5 bytes of the third. That is less than a header, so not even its
    // length is known yet.
    client.HandleReceiveData(THREE.data(), 13 + 17 + 5);
    EXPECT_EQ(deliveries, 2);
    client.HandleReceiveData(THREE.data() + 35, THREE.size() - 35);
    EXPECT_EQ(deliveries, 3);
}

TEST(NetClient, HandlerThatDisconnectsSuppressesTheRest) {
    TVynNetClient client;
    std::vector<TDelivery> got;
    bool lost = false;
    client.OnForcedDisconnect = [&](const std::string&) { lost = true; };
    client.OnReceiveData = [&](TVynNetClient* C, int32_t Sender, const uint8_t* Data, uint32_t Length) {
        got.push_back({Sender, std::vector<uint8_t>(Data, Data + Length)});
        C->Disconnect();
        // Calling an empty std::function throws std::bad_function_call, so a loop that went on to
        // the next packet would fail the test by an exception too.
        C->OnReceiveData = nullptr;
    };
    client.HandleReceiveData(THREE.data(), THREE.size());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Payload, std::vector<uint8_t>({mk_Ping}));
    // The client ended the connection itself, so it must not be reported as a forced disconnect.
    EXPECT_FALSE(lost);

    // A handler that frees the client stops the loop just as well.
    auto owned = std::make_unique<TVynNetClient>();
    int deliveries = 0;
    owned->OnReceiveData = [&](TVynNetClient*, int32_t, const uint8_t*, uint32_t) {
        ++deliveries;
        // This destroys the client while its own HandleReceiveData is still running. Once the
        // handler returns, that method must not touch a member again.
        owned.reset();
    };
    owned->HandleReceiveData(THREE.data(), THREE.size());
    EXPECT_EQ(deliveries, 1);
}

TEST(NetClient, OversizedLengthDisconnectsAndReports) {
    // The smallest length that is too large, and the largest possible one, where adding the
    // 12-byte header in 32 bits would wrap round to 11 and look short.
    for (uint32_t length : {MAX_PACKET_PAYLOAD + 1, 0xFFFFFFFFu}) {
        TVynNetClient client;
        std::string lostText;
        std::vector<std::string> status;
        int deliveries = 0;
        client.OnStatusMessage = [&](const std::string& T) { status.push_back(T); };
        client.OnForcedDisconnect = [&](const std::string& T) { lostText = T; };
        client.OnReceiveData = [&](TVynNetClient*, int32_t, const uint8_t*, uint32_t) { ++deliveries; };
        // Set by hand, as there is no socket here; the check below then shows that the bad length
        // cleared it.
        client.Connected = true;
        // A good packet goes first: it must still be delivered, although the bad header arrives in
        // the same read.
        std::vector<uint8_t> bytes = Packet(ADDR_SERVER, 15, EncodeMessage(mk_Ping, 0, ""));
        std::vector<uint8_t> bad = BuildPacket(ADDR_SERVER, 15, nullptr, 0);
        std::memcpy(bad.data() + 8, &length, 4);
        bytes.insert(bytes.end(), bad.begin(), bad.end());
        // These bytes after the bad header must not be taken for further packets.
        bytes.resize(bytes.size() + 100, 0);
        client.HandleReceiveData(bytes.data(), bytes.size());
        EXPECT_EQ(deliveries, 1);
        EXPECT_FALSE(client.Connected);
        EXPECT_EQ(lostText, "Corrupt data received from the server");
        ASSERT_FALSE(status.empty());
        EXPECT_NE(status.back().find("Packet over size limit"), std::string::npos);
    }
    // 10240 itself is allowed and waits for its bytes.
    TVynNetClient client;
    client.Connected = true;
    std::vector<uint8_t> edge = BuildPacket(ADDR_SERVER, 15, nullptr, 0);
    uint32_t max = MAX_PACKET_PAYLOAD;
    std::memcpy(edge.data() + 8, &max, 4);
    // Only the header is passed in, so the client has to keep waiting for 10240 bytes and stay
    // connected.
    client.HandleReceiveData(edge.data(), edge.size());
    EXPECT_TRUE(client.Connected);
}

TEST(NetClient, SendingOverTheLimitIsABrokenInvariant) {
    TVynNetClient client;
    std::vector<uint8_t> big(MAX_PACKET_PAYLOAD + 1);
    // The size is checked even though the client is not connected, so the mistake shows whatever
    // the state of the connection. Exactly 10240 bytes pass.
    EXPECT_THROW(client.SendData(15, ADDR_SERVER, big.data(), uint32_t(big.size())), EAssertionFailed);
    client.SendData(15, ADDR_SERVER, big.data(), MAX_PACKET_PAYLOAD); // not connected: dropped silently
}

TEST(NetClient, RefusedConnectionReportsItsText) {
    TVynNetClient client;
    std::string failed;
    std::vector<std::string> status;
    client.OnStatusMessage = [&](const std::string& T) { status.push_back(T); };
    client.OnConnectFailed = [&](const std::string& T) { failed = T; };
    client.ConnectTo("127.0.0.1", std::to_string(ClosedPort()));
    ASSERT_TRUE(PumpUntil([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, "Error: " + SocketErrorText(asio::error::connection_refused));
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], "Client: Connecting..");
    EXPECT_EQ(status[1], "Client: Connection failed. " + failed);

    // Cleared so that the next wait ends on the new failure and not on the old text. The same
    // client can be used again after a failed attempt.
    failed.clear();
    client.ConnectTo("127.0.0.1", "port");
    ASSERT_TRUE(PumpUntil([&] { return !failed.empty(); }));
    // A port that is not a number comes through the same callback as a refused connection, not as
    // an exception.
    EXPECT_EQ(failed, "Error: Invalid port \"port\"");
}

TEST(NetClient, OwnDisconnectIsSilentAServerCloseIsReportedOnce) {
    asio::ip::tcp::acceptor acceptor(NetContext(),
                                     asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const std::string port = std::to_string(acceptor.local_endpoint().port());
    for (bool serverCloses : {false, true}) {
        TVynNetClient client;
        int succeeded = 0, lost = 0;
        client.OnConnectSucceed = [&](TVynNetClient*) { ++succeeded; };
        client.OnForcedDisconnect = [&](const std::string& T) {
            EXPECT_EQ(T, "Server stopped responding");
            ++lost;
        };
        client.OnReceiveData = [](TVynNetClient*, int32_t, const uint8_t*, uint32_t) {};
        client.ConnectTo("127.0.0.1", port);
        asio::ip::tcp::socket peer(NetContext());
        // This blocks without pumping. It works because ConnectTo has started the TCP connection
        // by the time it returns, and the system completes it without the client's help.
        acceptor.accept(peer);
        ASSERT_TRUE(PumpUntil([&] { return succeeded == 1; }));
        EXPECT_TRUE(client.Connected);
        if (serverCloses)
            peer.close();
        else
            client.Disconnect();
        // Keeps pumping for a fixed time instead of until the first report, so that a second
        // report, or one after the client's own disconnect, would be counted.
        PumpFor(100);
        EXPECT_EQ(lost, serverCloses ? 1 : 0);
        EXPECT_FALSE(client.Connected);
    }
}

namespace {

// Linux lists one directory per thread of the process here.
size_t ThreadCount() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)e;
        ++n;
    }
    return n;
}

} // namespace

// Names are resolved before connecting, by us, so neither asio nor libcurl starts a thread.
TEST(NetSocket, NamesResolveWithoutAThread) {
    // libcurl knows "localhost" by itself; the machine's own name goes through the resolver.
    char name[256] = {};
    // One byte less than the array, which is filled with zeros, so the name stays terminated even
    // when it is cut.
    gethostname(name, sizeof(name) - 1);
    asio::error_code ec;
    // The blocking form of resolve works on the calling thread, so it does not disturb the count
    // taken below.
    asio::ip::tcp::resolver(NetContext()).resolve(name, "80", ec);
    if (ec) GTEST_SKIP() << "the machine's name " << name << " does not resolve";
    const std::string host = name;
    const size_t before = ThreadCount();
    size_t most = before;
    TVynNetClient client;
    std::string failed;
    client.OnConnectFailed = [&](const std::string& T) { failed = T; };
    const std::string port = std::to_string(ClosedPort());
    client.ConnectTo(host, port);
    TVynHTTPClient http;
    std::string error;
    http.OnError = [&](const std::string& T) { error = T; };
    http.GetURL("http://" + host + ":" + port + "/serverquery.php");
    ASSERT_TRUE(PumpUntil([&] {
        // Sampled each time the condition is tried and kept as a maximum, because a resolver
        // thread could be gone again by the end.
        most = std::max(most, ThreadCount());
        return !failed.empty() && !error.empty();
    }));
    EXPECT_EQ(most, before);
    // A refusal shows that the name was resolved and the attempt got as far as connecting.
    EXPECT_NE(failed.find("refused"), std::string::npos) << failed;
}

namespace {

// Counts closes instead of setting a flag, so that a close reported twice is noticed.
struct TRecordingListener : TVynTcpListener {
    void TcpData(TVynTcpConnection&, const uint8_t*, size_t Size) override { Bytes += Size; }
    void TcpClosed(TVynTcpConnection&, const asio::error_code& Ec) override {
        ++Closes;
        Error = Ec;
    }
    size_t Bytes = 0;
    int Closes = 0;
    asio::error_code Error;
};

// One of our connections and the bare socket at its other end.
struct TConnectedPair {
    // One thread can do both ends: connect completes against the acceptor's backlog, and accept
    // then picks the connection up. Conn holds a pointer to Listener, which is therefore declared
    // before it and destroyed after it.
    TConnectedPair()
        : Acceptor(NetContext(), asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        Peer.connect(Acceptor.local_endpoint());
        asio::ip::tcp::socket accepted(NetContext());
        Acceptor.accept(accepted);
        Conn = std::make_shared<TVynTcpConnection>(&Listener, std::move(accepted));
        Conn->StartReading();
    }
    asio::ip::tcp::acceptor Acceptor;
    asio::ip::tcp::socket Peer{NetContext()};
    TRecordingListener Listener;
    std::shared_ptr<TVynTcpConnection> Conn;
};

} // namespace

// A peer that reads nothing is cut off once the queue for it passes the limit, instead of the
// queue growing without end.
TEST(NetSocket, PeerThatReadsNothingIsCutOff) {
    TConnectedPair pair;
    TRecordingListener& listener = pair.Listener;
    auto& conn = pair.Conn;
    // One block stays within the limit and two exceed it: with a limit of 1000, 501 bytes fit and
    // 1002 do not.
    const std::vector<uint8_t> block(TVynTcpConnection::MAX_QUEUED_BYTES / 2 + 1, 7);
    conn->Send(block.data(), block.size());
    EXPECT_TRUE(conn->IsOpen());
    // Nothing is polled between the two calls, so the first block is still queued in full when
    // this one is added.
    conn->Send(block.data(), block.size());
    EXPECT_FALSE(conn->IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return listener.Closes == 1; }));
    EXPECT_EQ(listener.Error, asio::error::no_buffer_space);
    // More pumping after the first report, to catch a second one.
    PumpFor(20);
    EXPECT_EQ(listener.Closes, 1);
}

// Closing sends what was queued first, then the close is reported once.
TEST(NetSocket, CloseSendsWhatIsQueuedFirst) {
    TConnectedPair pair;
    TRecordingListener& listener = pair.Listener;
    auto& conn = pair.Conn;
    asio::ip::tcp::socket& peer = pair.Peer;
    conn->Send("last words", 10);
    conn->Close();
    // Sent after Close, so it is dropped; the peer must read "last words" and nothing more.
    conn->Send("dropped", 7);
    ASSERT_TRUE(PumpUntil([&] { return listener.Closes == 1; }));
    // A close asked for by our own side is reported without an error.
    EXPECT_FALSE(listener.Error);
    std::string got;
    asio::error_code ec;
    char buf[64];
    // Reads until an error ends the loop. The eof checked below means an orderly close after the
    // queued bytes, where a reset could have lost them.
    for (size_t n; (n = peer.read_some(asio::buffer(buf), ec)) > 0 || !ec;) got.append(buf, n);
    EXPECT_EQ(got, "last words");
    EXPECT_EQ(ec, asio::error::eof);
}

// Over a real connection: the announced 10241 bytes end the connection instead of being waited for.
TEST(NetClient, OversizedLengthFromAServerClosesTheSocket) {
    asio::ip::tcp::acceptor acceptor(NetContext(),
                                     asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    TVynNetClient client;
    bool connected = false;
    std::string lost;
    client.OnConnectSucceed = [&](TVynNetClient*) { connected = true; };
    client.OnForcedDisconnect = [&](const std::string& T) { lost = T; };
    client.OnReceiveData = [](TVynNetClient*, int32_t, const uint8_t*, uint32_t) {};
    client.ConnectTo("127.0.0.1", std::to_string(acceptor.local_endpoint().port()));
    asio::ip::tcp::socket server(NetContext());
    acceptor.accept(server);
    ASSERT_TRUE(PumpUntil([&] { return connected; }));
    std::vector<uint8_t> header = BuildPacket(ADDR_SERVER, 15, nullptr, 0);
    uint32_t len = MAX_PACKET_PAYLOAD + 1;
    // Overwrites the length of 0 that BuildPacket wrote. No payload follows, so a client that
    // waited for it would never close.
    std::memcpy(header.data() + 8, &len, 4);
    asio::write(server, asio::buffer(header));
    ASSERT_TRUE(PumpUntil([&] { return !lost.empty(); }));
    // Both ends share this thread: a blocking read would stop the pumping that lets the client
    // close its socket.
    server.non_blocking(true);
    asio::error_code ec;
    ASSERT_TRUE(PumpUntil([&] {
        uint8_t b[16];
        server.read_some(asio::buffer(b), ec);
        // would_block means that the connection is still open, so the wait goes on until a
        // different error appears.
        return ec && ec != asio::error::would_block;
    }));
    EXPECT_EQ(ec, asio::error::eof);
}
