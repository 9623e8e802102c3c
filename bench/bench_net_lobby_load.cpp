// The game server under a full house: a dedicated server in a process of its own holds 20 rooms of
// 8 players' networking objects, which meet in the lobby, start and then exchange command packs
// every 100 ms and a chat line every 2 s; one hostile client per room sends malformed bytes,
// packets under other senders' handles, and forged host and server kinds. Checked: the server
// lives, nothing crosses rooms, no forged kind is acted on. Reported: messages delivered per
// second and the server's share of one core. QOR_LOAD_SECONDS sets the run (60 by default).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Vyn_Clock.h"
#include "Vyn_DedicatedServer.h"
#include "Vyn_NetClient.h"
#include "Vyn_NetSocket.h"
#include "Vyn_Networking.h"

namespace {

// Room r fills the places r * PER_ROOM to r * PER_ROOM + 7 of the players list, its host first.
// The index sums further down rest on this order.
constexpr int ROOMS = 20;
constexpr int PER_ROOM = 8;

// Done is asked before the clock, so a condition already met succeeds without a poll. A Done that
// is never true turns this into a plain wait that keeps the network moving.
bool PumpUntil(const std::function<bool()>& Done, uint32_t MaxMs) {
    const uint32_t start = GetTimeMs();
    while (!Done()) {
        if (GetTimeMs() - start > MaxMs) return false;
        NetPoll();
    }
    return true;
}

// Clock ticks of CPU the process has used, user and system.
long CpuTicks(pid_t Pid) {
    std::ifstream f("/proc/" + std::to_string(Pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The process name stands in brackets and may itself hold blanks or brackets, so the fields
    // are counted from the last closing one.
    const size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    // Skips the bracket and the blank after it, so fields[0] is the process state.
    size_t p = close + 2;
    while (p < s.size()) {
        const size_t q = s.find(' ', p);
        fields.push_back(s.substr(p, q - p));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    return fields.size() > 12 ? std::atol(fields[11].c_str()) + std::atol(fields[12].c_str()) : 0;
}

// The server's process: it writes its port into the pipe and serves until killed.
[[noreturn]] void RunServer(int Pipe) {
    TVynDedicatedServer server(ROOMS, 20, 1000, 180, "", "", "");
    server.Start("Load", "0", false);
    const uint16_t port = server.Server().Port();
    // The port goes out only after Start, so the parent's read also waits until the server has
    // been started. _exit leaves without running the exit handlers inherited from the benchmark.
    if (write(Pipe, &port, sizeof(port)) != sizeof(port)) _exit(3);
    close(Pipe);
    while (true) {
        NetPoll();
        server.UpdateState();
        // Without this pause the loop would keep a core busy even when idle, and the reported CPU
        // share would say nothing about the load.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// One well-behaved player and what its callbacks counted: packs received, packs without its own
// room's tag, and disconnects or failed joins. The callbacks hold the object's address, so it must
// stay on the heap where it was made.
struct TLoadPlayer {
    std::unique_ptr<TVynNetworkingTCP> Net =
        std::make_unique<TVynNetworkingTCP>("eng", std::make_unique<TVynNetClientConnection>());
    int Room = 0;
    int64_t Packs = 0, Strays = 0, Lost = 0;
    std::string Tag;
};

// A bare client without the lobby's networking object, so it can send whatever bytes it likes.
// Handle stays -1 until the server's greeting brings one.
struct THostile {
    TVynNetClient Client;
    int32_t Handle = -1;
    bool InRoom = false;
};

} // namespace

static void BM_LobbyAndGameLoad(benchmark::State& State) {
    const char* env = std::getenv("QOR_LOAD_SECONDS");
    // Text that is no number, zero and negative values all come out as 1 second.
    const uint32_t seconds = env ? uint32_t(std::max(1, std::atoi(env))) : 60;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        State.SkipWithError("no pipe");
        return;
    }
    // The fork comes before the players' sockets are made, so the server's process inherits none
    // of them. RunServer never returns, so the child never runs the benchmark below.
    const pid_t server = fork();
    if (server == 0) {
        close(pipeFd[0]);
        RunServer(pipeFd[1]);
    }
    // The parent has to drop its writing end: otherwise, if the child died before writing the
    // port, the read below would wait for ever instead of seeing the end of the pipe.
    close(pipeFd[1]);
    uint16_t port = 0;
    if (read(pipeFd[0], &port, sizeof(port)) != sizeof(port)) {
        State.SkipWithError("the server did not start");
        return;
    }
    close(pipeFd[0]);
    const std::string portText = std::to_string(port);

    std::vector<std::unique_ptr<TLoadPlayer>> players;
    bool ok = true;
    for (int r = 0; r < ROOMS && ok; r++)
        for (int i = 0; i < PER_ROOM && ok; i++) {
            auto p = std::make_unique<TLoadPlayer>();
            p->Room = r;
            // The colon ends the number, so that a pack of room 12, "r12:5", does not pass for one
            // of room 1, whose tag is "r1:".
            p->Tag = "r" + std::to_string(r) + ":";
            TLoadPlayer* self = p.get();
            // The callbacks are set before Join, so nothing that happens during the join goes
            // uncounted.
            p->Net->OnCommands = [self](int32_t, const std::string& Text) {
                self->Packs++;
                if (Text.rfind(self->Tag, 0) != 0) self->Strays++;
            };
            p->Net->OnDisconnect = [self](const std::string&) { self->Lost++; };
            p->Net->OnJoinFailed = [self](const std::string&) { self->Lost++; };
            p->Net->Join("127.0.0.1", portText, "P" + std::to_string(i), r, false);
            TVynNetworkingTCP* net = p->Net.get();
            // The first player of a room is not in the list yet, so it stands in for the host
            // itself; the later ones look theirs up at the room's first place.
            TVynNetworkingTCP* host = i == 0 ? net : players[size_t(r * PER_ROOM)]->Net.get();
            // Players join one at a time: the next waits until this one is in the lobby and the
            // host's list has grown to i + 1. This fixes the order of the places.
            ok = PumpUntil([&] { return net->NetGameState == lgs_Lobby && host->NetPlayers.Count() == i + 1; }, 10000);
            players.push_back(std::move(p));
        }
    // Everybody on a chosen map, ready; each host starts and each side "loads" at once.
    for (auto& p : players) {
        p->Net->SelectKind = lskMap;
        p->Net->MapInfo = std::make_unique<TVynMapInfo>();
        p->Net->MapInfo->FileName = "Load";
        if (!p->Net->IsHost()) p->Net->SendMessage(ADDR_ROOM_HOST, mk_ReadyToStart);
    }
    for (int r = 0; r < ROOMS && ok; r++) {
        TVynNetworkingTCP& host = *players[size_t(r * PER_ROOM)]->Net;
        // The ready messages travel through the server, so the host must have seen all of them
        // before it starts.
        ok = PumpUntil([&] { return host.NetPlayers.AllReady(); }, 10000);
        std::string error;
        ok = ok && host.NetPlayers.ValidateSetup(PER_ROOM, error);
        host.SendStart();
        host.BeginLoading();
    }
    // Only the hosts were told to load by a direct call; the other players get there through the
    // messages they receive, which takes polling.
    ok = ok && PumpUntil([&] {
             for (auto& p : players)
                 if (!p->Net->IsLoading()) return false;
             return true;
         }, 10000);
    for (auto& p : players) p->Net->NotifyGameCreated();
    ok = ok && PumpUntil([&] {
             for (auto& p : players)
                 if (p->Net->NetGameState != lgs_Game) return false;
             return true;
         }, 10000);
    // The hostile clients enter once every game is running, one to a room, by a bare join message.
    std::vector<std::unique_ptr<THostile>> hostiles;
    for (int r = 0; r < ROOMS && ok; r++) {
        auto h = std::make_unique<THostile>();
        THostile* self = h.get();
        h->Client.OnReceiveData = [self](TVynNetClient*, int32_t, const uint8_t* Data, uint32_t Length) {
            TVynNetMessage m;
            std::string e;
            if (!DecodeMessage(Data, Length, m, e)) return;
            if (m.Kind == mk_IndexOnServer) self->Handle = m.Int;
            if (m.Kind == mk_ConnectedToRoom) self->InRoom = true;
        };
        h->Client.ConnectTo("127.0.0.1", portText);
        ok = PumpUntil([&] { return self->Handle != -1; }, 10000);
        const std::vector<uint8_t> join = EncodeMessage(mk_JoinRoom, r, "");
        h->Client.SendData(self->Handle, ADDR_SERVER, join.data(), uint32_t(join.size()));
        ok = ok && PumpUntil([&] { return self->InRoom; }, 10000);
        hostiles.push_back(std::move(h));
    }
    // The server would run on after a failed setup, so it is killed and reaped here as well.
    if (!ok) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        State.SkipWithError("the rooms did not come together");
        return;
    }
    // Each player's own view of its room before the load, in the order of players, to be compared
    // place by place afterwards.
    std::vector<std::string> before;
    for (auto& p : players) before.push_back(p->Net->NetPlayers.GetAsText());

    // A fixed seed gives the same sequence of draws in every run.
    std::mt19937 rnd(7);
    int64_t sent = 0, forged = 0;
    for (auto _ : State) {
        const long cpu0 = CpuTicks(server);
        const uint32_t start = GetTimeMs();
        uint32_t lastStep = 0;
        uint32_t step = 0;
        while (GetTimeMs() - start < seconds * 1000) {
            NetPoll();
            const uint32_t now = GetTimeMs();
            // The network is polled on every pass, but a step is taken at most every 100 ms. A
            // late step is not made up for.
            if (now - lastStep < 100) continue;
            lastStep = now;
            step++;
            for (auto& p : players) {
                p->Net->SendCommands(p->Tag + std::to_string(step), -1);
                // Each pack should reach the 7 others of the room, so a step adds 160 x 7 = 1,120
                // to what is expected.
                sent += PER_ROOM - 1;
                // One room chats in each step: room 3 in steps 3, 23, 43 and so on, which spreads
                // the chat lines over the 2 seconds.
                if (step % 20 == uint32_t(p->Room % 20)) p->Net->PostChatMessage("hello", true, false);
            }
            // The hostile ones: forged host and server kinds to the room, and damage.
            for (size_t r = 0; r < hostiles.size(); r++) {
                THostile& h = *hostiles[r];
                const TVynMessageKind kinds[] = {mk_PlayersList, mk_Start,   mk_Play, mk_ReassignHost,
                                                 mk_Kicked,      mk_ResetMap, mk_Disconnect, mk_Commands};
                const TVynMessageKind k = kinds[rnd() % 8];
                // The text carries no room tag, so a forged mk_Commands that reached a player's
                // OnCommands would count as a stray.
                const std::vector<uint8_t> m = EncodeMessage(k, h.Handle, "forged");
                h.Client.SendData(h.Handle, ADDR_ROOM_OTHERS, m.data(), uint32_t(m.size()));
                // Somebody else's handle, another room's player, and bytes that are no message.
                const int32_t victim = players[(r * PER_ROOM + 1 + PER_ROOM * (rnd() % ROOMS)) % players.size()]->Net->MyIndexOnServer;
                // The victim is the second player of a drawn room, never a host's place. For r =
                // 19 and a draw of 3 the index is 152 + 1 + 24 = 177, which wraps to 17, in room
                // 2.
                h.Client.SendData(h.Handle, victim, m.data(), uint32_t(m.size()));
                // 1 to 40 bytes, so the message is never empty.
                std::vector<uint8_t> junk(1 + rnd() % 40);
                for (uint8_t& b : junk) b = uint8_t(rnd());
                h.Client.SendData(h.Handle, ADDR_ROOM_ALL, junk.data(), uint32_t(junk.size()));
                forged += 3;
            }
        }
        const uint32_t wall = GetTimeMs() - start;
        // Half a second more of polling lets packs still on their way arrive before they are
        // counted; otherwise they would look undelivered.
        PumpUntil([] { return false; }, 500);
        const long cpu1 = CpuTicks(server);
        int64_t packs = 0, strays = 0, lost = 0, changed = 0, notInGame = 0;
        for (size_t i = 0; i < players.size(); i++) {
            packs += players[i]->Packs;
            strays += players[i]->Strays;
            lost += players[i]->Lost;
            // The first place of each room must still be its host and no other place may be: a
            // forged mk_ReassignHost that worked would show here.
            notInGame += players[i]->Net->NetGameState != lgs_Game || players[i]->Net->IsHost() != (i % PER_ROOM == 0);
            // The stream form leaves the pings out: nothing else may have changed.
            changed += players[i]->Net->NetPlayers.GetAsText() != before[i];
        }
        // With WNOHANG, waitpid gives 0 while the child still runs, so this asks without waiting.
        const bool alive = waitpid(server, nullptr, WNOHANG) == 0;
        State.counters["packs_per_s"] = double(packs) * 1000.0 / wall;
        // Ticks over ticks per second give CPU seconds, set against the wall seconds. At 100 ticks
        // per second, 1,200 ticks in 60 s are 12 s of CPU, or 20 percent of one core.
        State.counters["server_cpu_pct"] = double(cpu1 - cpu0) * 100.0 / double(sysconf(_SC_CLK_TCK)) / (wall / 1000.0);
        State.counters["delivered_pct"] = sent ? 100.0 * double(packs) / double(sent) : 0;
        State.counters["forged_sent"] = double(forged);
        // A single stray, loss or change fails the run. The delivered share is only reported.
        if (!alive || strays || lost || changed || notInGame)
            State.SkipWithError(("server alive " + std::to_string(alive) + ", strays " + std::to_string(strays) +
                                 ", lost " + std::to_string(lost) + ", lists changed " + std::to_string(changed) +
                                 ", out of the game or host changed " + std::to_string(notInGame))
                                    .c_str());
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
}
// One iteration only: the players' counters are never set back, so a second one would add its
// packs to those of the first.
BENCHMARK(BM_LobbyAndGameLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
