// One server, 20 rooms of 8 players exchanging packets, and hostile clients beside them: the server
// stays up, routes nothing across rooms, and every well-formed packet reaches exactly its addressees.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>

#include "NetTestSupport.h"
#include "Vyn_NetServer.h"

namespace {

constexpr int ROOMS = 20;
constexpr int PER_ROOM = 8;
constexpr auto RUN_TIME = std::chrono::milliseconds(2500);
// Sending pauses while this many deliveries are on their way.
constexpr int64_t MAX_IN_FLIGHT = 20000;

// A packet's id is its index in Expected, Got and SenderOf, so the three must grow together, as
// they do in send(): the text "id42" leads back to entry 42. The two totals run beside the lists
// so that the sending loop can tell what is still on its way without adding up the lists.
struct TLoad {
    std::vector<std::vector<int32_t>> Expected; // by packet id: the handles it must reach
    std::vector<std::vector<int32_t>> Got;
    std::vector<int32_t> SenderOf;
    int64_t ExpectedTotal = 0;
    int64_t GotTotal = 0;
    int64_t Strays = 0; // texts that no honest player sent, or a wrong sender in the header
};

struct TPlayer {
    TTestPeer Peer;
    int Room = 0;
};

} // namespace

TEST(NetLoad, TwentyRoomsOfEightWithHostileClients) {
    TVynNetServer server(ROOMS + 4, 3600, "", "");
    std::vector<std::string> status;
    server.OnStatusMessage = [&](const std::string& T) {
        // The cap bounds memory while hostile clients provoke messages. Keeping the first 10000
        // suits the "Corrupt data" check at the end, because hostile clients start in round 0.
        if (status.size() < 10000) status.push_back(T);
    };
    // Port "0" lets the system pick a free port, which is read back below.
    server.StartListening("0", "Load");
    const uint16_t port = server.Port();
    // The players' handlers refer to this, so it is declared before them and outlives them.
    TLoad load;

    // Held by pointer because the receive handlers and the room lists keep raw addresses, which
    // must not move when the vector grows.
    std::vector<std::unique_ptr<TPlayer>> players;
    for (int r = 0; r < ROOMS; ++r)
        for (int i = 0; i < PER_ROOM; ++i) {
            auto p = std::make_unique<TPlayer>();
            p->Room = r;
            p->Peer.AnswerPings = false;
            // The order of joining matters later: the first player in a room is expected to be its
            // host, and the hostile handles are counted on from these connections.
            ASSERT_TRUE(p->Peer.ConnectAndJoin(port, r)) << r << " " << i;
            players.push_back(std::move(p));
        }
    // From here on the players only count texts.
    for (auto& p : players) {
        TTestPeer* peer = &p->Peer;
        peer->Client.OnReceiveData = [&load, peer](TVynNetClient*, int32_t Sender, const uint8_t* Data,
                                                   uint32_t Length) {
            TVynNetMessage m;
            std::string error;
            if (!DecodeMessage(Data, Length, m, error)) return;
            if (IsServerOnlyKind(m.Kind) && Sender != ADDR_SERVER) ++load.Strays;
            if (m.Kind != mk_Text) return;
            size_t id = 0;
            // The order of these tests matters. The prefix test turns away hostile texts such as
            // "cut" or "forged" before std::stoul, which throws on text without a number, and the
            // range test guards the index into SenderOf.
            if (m.Text.rfind("id", 0) != 0 || (id = std::stoul(m.Text.substr(2))) >= load.Got.size() ||
                load.SenderOf[id] != Sender) {
                ++load.Strays;
                if (load.Strays < 5) ADD_FAILURE() << "stray text \"" << m.Text << "\" from " << Sender;
                return;
            }
            load.Got[id].push_back(peer->Handle);
            ++load.GotTotal;
        };
    }
    std::vector<std::vector<TPlayer*>> rooms(ROOMS);
    for (auto& p : players) rooms[size_t(p->Room)].push_back(p.get());

    // Hostile clients: random bytes, cut packets, oversized lengths, forged senders, packets across
    // rooms and server-only kinds, each on a connection of its own, again and again.
    std::mt19937 rnd(12345);
    std::vector<std::unique_ptr<TRawPeer>> hostile;
    // A raw peer is not told its handle here, so the handle is predicted: the players took the
    // first 160, and each hostile connection takes the next one. This holds only while the server
    // numbers connections in the order they are made.
    int32_t nextHostileHandle = FIRST_CLIENT_HANDLE + ROOMS * PER_ROOM;
    auto hostileRound = [&] {
        for (int kind = 0; kind < 6; ++kind) {
            auto raw = std::make_unique<TRawPeer>(port);
            const int32_t me = nextHostileHandle++;
            std::vector<uint8_t> bytes;
            auto add = [&](const std::vector<uint8_t>& B) { bytes.insert(bytes.end(), B.begin(), B.end()); };
            auto text = [&](int32_t Sender, int32_t To, const std::string& T) {
                std::vector<uint8_t> m = EncodeMessage(mk_Text, 0, T);
                add(BuildPacket(Sender, To, m.data(), uint32_t(m.size())));
            };
            const int32_t victim = rooms[rnd() % ROOMS][rnd() % PER_ROOM]->Peer.Handle;
            switch (kind) {
            case 0: // random bytes
                bytes.resize(1 + rnd() % 3000);
                for (uint8_t& b : bytes) b = uint8_t(rnd());
                break;
            case 1: { // a packet cut short, then the connection closes
                text(me, ADDR_ROOM_ALL, "cut" + std::string(200, 'x'));
                // The whole packet has 218 bytes: 12 of header, 1 of kind, 2 of text length and
                // 203 of text. At most 161 are kept, so it is incomplete whatever the random
                // number.
                bytes.resize(12 + rnd() % 150);
                break;
            }
            case 2: { // oversized lengths
                std::vector<uint8_t> b = BuildPacket(me, ADDR_SERVER, nullptr, 0);
                uint32_t len = rnd() % 2 ? MAX_PACKET_PAYLOAD + 1 : 0xFFFFFFF0u;
                // The payload length sits at offset 8, after the sender and the recipient.
                std::memcpy(b.data() + 8, &len, 4);
                add(b);
                bytes.resize(bytes.size() + 500, 0x41);
                break;
            }
            case 3: { // joins a room, then forges another's sender
                std::vector<uint8_t> j = EncodeMessage(mk_JoinRoom, int32_t(rnd() % ROOMS), "");
                add(BuildPacket(me, ADDR_SERVER, j.data(), uint32_t(j.size())));
                // The join before it is valid, so the room would accept this client's texts; the
                // sender field is the one thing wrong with the packet.
                text(victim, ADDR_ROOM_OTHERS, "forged");
                break;
            }
            case 4: { // joins a room, then writes across rooms and with server-only kinds
                const int32_t room = int32_t(rnd() % ROOMS);
                // The next room, wrapping from 19 to 0, can't be the one just joined.
                const int32_t stranger = rooms[size_t(room + 1) % ROOMS][rnd() % PER_ROOM]->Peer.Handle;
                std::vector<uint8_t> j = EncodeMessage(mk_JoinRoom, room, "");
                add(BuildPacket(me, ADDR_SERVER, j.data(), uint32_t(j.size())));
                text(me, stranger, "cross");
                // These go to the client's own room, where its texts would be allowed, so the kind
                // alone has to stop them. A player who receives one counts it as a stray.
                for (TVynMessageKind k : {mk_Kicked, mk_ReassignHost, mk_HostingRights, mk_ClientLost}) {
                    std::vector<uint8_t> m = EncodeMessage(k, stranger, "forged");
                    add(BuildPacket(me, ADDR_ROOM_OTHERS, m.data(), uint32_t(m.size())));
                }
                break;
            }
            case 5: { // in no room, writes to everybody it can name
                text(me, ADDR_ROOM_ALL, "noroom");
                text(me, ADDR_ROOM_OTHERS, "noroom");
                text(me, ADDR_ROOM_HOST, "noroom");
                text(me, victim, "noroom");
                break;
            }
            }
            // The server may already have closed the connection, so a failed write is ignored
            // instead of throwing.
            asio::error_code ec;
            asio::write(raw->Socket, asio::buffer(bytes), ec);
            // The cut packet needs the close, or the server would merely wait for the rest. The
            // other kinds stay open about half the time.
            if (kind == 1 || rnd() % 2) raw->Socket.close();
            hostile.push_back(std::move(raw));
        }
        // Keep the number of open hostile sockets bounded.
        while (hostile.size() > 60) hostile.erase(hostile.begin());
    };

    // The expectation is stored before the packet goes out, so that the receive handler finds its
    // id. The handles are sorted because Got is sorted too before the two are compared.
    auto send = [&](TPlayer& From, int32_t Recipient, std::vector<int32_t> To) {
        const size_t id = load.Expected.size();
        std::sort(To.begin(), To.end());
        load.ExpectedTotal += int64_t(To.size());
        load.Expected.push_back(std::move(To));
        load.Got.emplace_back();
        load.SenderOf.push_back(From.Peer.Handle);
        From.Peer.Send(Recipient, mk_Text, 0, "id" + std::to_string(id));
    };

    const auto start = std::chrono::steady_clock::now();
    int64_t routed = 0;
    int round = 0;
    while (std::chrono::steady_clock::now() - start < RUN_TIME) {
        // Checked once per round, so the limit can be passed by one round's deliveries. With
        // consecutive handles a round of 160 packets has 32 of each case: 32 * (7 + 8 + 1 + 1 + 0)
        // = 544 deliveries.
        if (load.ExpectedTotal - load.GotTotal < MAX_IN_FLIGHT) {
            for (auto& p : players) {
                auto& mine = rooms[size_t(p->Room)];
                auto& other = rooms[size_t((p->Room + 1) % ROOMS)];
                std::vector<int32_t> all, others;
                for (TPlayer* q : mine) {
                    all.push_back(q->Peer.Handle);
                    if (q != p.get()) others.push_back(q->Peer.Handle);
                }
                // A random step of 1 to 7 from the player's own place, modulo 8, never lands on
                // the player: from place 5, a step of 7 gives 12 % 8 = 4.
                TPlayer* mate = mine[(rnd() % (PER_ROOM - 1) + 1 +
                                      size_t(std::find(mine.begin(), mine.end(), p.get()) - mine.begin())) %
                                     PER_ROOM];
                switch ((round + p->Peer.Handle) % 5) {
                case 0:
                    send(*p, ADDR_ROOM_OTHERS, others);
                    break;
                case 1:
                    send(*p, ADDR_ROOM_ALL, all);
                    break;
                case 2:
                    // Rooms were filled in joining order, so mine[0] joined first and should be
                    // the host.
                    send(*p, ADDR_ROOM_HOST, {mine[0]->Peer.Handle});
                    break;
                case 3:
                    send(*p, mate->Peer.Handle, {mate->Peer.Handle});
                    break;
                case 4:
                    // With an empty expectation, a single delivery makes the packet count as
                    // wrong.
                    send(*p, other[rnd() % PER_ROOM]->Peer.Handle, {}); // across rooms: nobody
                    break;
                }
                ++routed;
            }
            if (round % 4 == 0) hostileRound();
            ++round;
        }
        // Receive handlers run from polling, so this also goes on while sending is paused;
        // otherwise GotTotal would stand still and sending would never resume.
        for (int i = 0; i < 20; ++i) NetPoll();
    }
    // Let everything on its way arrive.
    PumpUntil([&] { return load.GotTotal >= load.ExpectedTotal; }, 20000);
    // The wait above ends as soon as the total is reached. The extra time lets late duplicates and
    // strays show up.
    PumpFor(200);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(load.Strays, 0);
    int64_t wrong = 0;
    for (size_t id = 0; id < load.Expected.size(); ++id) {
        std::sort(load.Got[id].begin(), load.Got[id].end());
        // wrong++ is evaluated only on a mismatch, so it counts them all while the first five are
        // printed.
        if (load.Got[id] != load.Expected[id] && wrong++ < 5)
            ADD_FAILURE() << "packet " << id << " from " << load.SenderOf[id] << " reached "
                          << load.Got[id].size() << " of " << load.Expected[id].size();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(load.GotTotal, load.ExpectedTotal);
    for (auto& p : players) EXPECT_FALSE(p->Peer.Lost);
    // Hostile connections may still be open and counted, hence at least 160 and not exactly 160.
    EXPECT_EQ(server.GetPlayerCount() >= ROOMS * PER_ROOM, true);
    // Shows that hostile bytes really got as far as being rejected, without which the other checks
    // would prove little.
    EXPECT_GT(std::count_if(status.begin(), status.end(),
                            [](const std::string& T) { return T.find("Corrupt data") != std::string::npos; }),
              0);

    std::cout << "[ load     ] " << routed << " packets sent, " << load.GotTotal << " delivered in "
              << seconds << " s: " << int64_t(double(routed) / seconds) << " packets routed/s, "
              << int64_t(double(load.GotTotal) / seconds) << " deliveries/s, " << round / 4 * 6
              << " hostile connections\n";
    RecordProperty("deliveries_per_second", std::to_string(int64_t(double(load.GotTotal) / seconds)));
}
