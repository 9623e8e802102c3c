// Packets per second through one game server: 20 rooms of 8 players on 127.0.0.1, every player
// sending chat lines to the others of its room; counted are the packets that reach a player.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Vyn_NetClient.h"
#include "Vyn_NetServer.h"
#include "Vyn_NetSocket.h"

namespace {

// With 20 rooms of 8, one line from each player makes 160 x 7 = 1,120 deliveries, since a sender
// gets no copy of its own line.
constexpr int ROOMS = 20;
constexpr int PER_ROOM = 8;

struct TBenchPlayer {
    TVynNetClient Client;
    int32_t Handle = 0;
    bool InRoom = false;
    int64_t Delivered = 0;
};

// Server and clients share this one thread, so they move on only while NetPoll is called. The
// limit counts polls, not time, and Done is asked once more after the last poll.
bool PollUntil(const std::function<bool()>& Done, int MaxPolls = 5000000) {
    for (int i = 0; i < MaxPolls; ++i) {
        if (Done()) return true;
        NetPoll();
    }
    return Done();
}

} // namespace

static void BM_ServerRoomRouting(benchmark::State& State) {
    const int burst = int(State.range(0));
    TVynNetServer server(ROOMS, 3600, "", "");
    server.StartListening("0", "Bench");
    const std::string port = std::to_string(server.Port());
    std::vector<std::unique_ptr<TBenchPlayer>> players;
    for (int r = 0; r < ROOMS; ++r)
        for (int i = 0; i < PER_ROOM; ++i) {
            auto p = std::make_unique<TBenchPlayer>();
            TBenchPlayer* pp = p.get();
            // The handler keeps the raw pointer pp. It stays good when p moves into the vector,
            // because the player itself stays where it is on the heap.
            p->Client.OnReceiveData = [pp](TVynNetClient*, int32_t, const uint8_t* Data, uint32_t Length) {
                TVynNetMessage m;
                std::string error;
                if (!DecodeMessage(Data, Length, m, error)) return;
                if (m.Kind == mk_IndexOnServer) pp->Handle = m.Int;
                if (m.Kind == mk_ConnectedToRoom) pp->InRoom = true;
                if (m.Kind == mk_Text) ++pp->Delivered;
            };
            p->Client.ConnectTo("127.0.0.1", port);
            // The handle must be known before the join is sent, as it goes out as the sender. 0
            // means no greeting yet.
            if (!PollUntil([pp] { return pp->Handle != 0; })) {
                State.SkipWithError("no greeting");
                return;
            }
            std::vector<uint8_t> join = EncodeMessage(mk_JoinRoom, r, "");
            p->Client.SendData(p->Handle, ADDR_SERVER, join.data(), uint32_t(join.size()));
            if (!PollUntil([pp] { return pp->InRoom; })) {
                State.SkipWithError("no room");
                return;
            }
            players.push_back(std::move(p));
        }
    // Encoded once, outside the timed loop, so that only sending and routing are measured.
    const std::vector<uint8_t> line = EncodeMessage(mk_Text, 0, "a chat line of ordinary length");
    int64_t delivered = 0;
    for (auto _ : State) {
        for (auto& p : players) p->Delivered = 0;
        for (int b = 0; b < burst; ++b)
            for (auto& p : players)
                p->Client.SendData(p->Handle, ADDR_ROOM_OTHERS, line.data(), uint32_t(line.size()));
        // A burst of 16 gives 160 x 7 x 16 = 17,920 deliveries for the round.
        const int64_t expected = int64_t(players.size()) * (PER_ROOM - 1) * burst;
        PollUntil([&] {
            int64_t n = 0;
            for (auto& p : players) n += p->Delivered;
            return n >= expected;
        });
        delivered += expected;
    }
    State.SetItemsProcessed(delivered);
    State.counters["deliveries/s"] = benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServerRoomRouting)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
