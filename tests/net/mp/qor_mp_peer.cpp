// One player's program of the multi-process test, headless: the game application with the real
// networking object over a real connection, scripted instead of clicked. It joins (the first one
// in the room hosts), sets up the lobby on the demo multiplayer map with one computer player,
// starts, plays in lock-step issuing commands of its own, and writes a digest of its world at the
// ticks asked for. Its report file gets one line per event; the test compares them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DemoMenu.h"
#include "Vyn_Clock.h"
#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "Vyn_GameCommands.h"
#include "Vyn_Log.h"
#include "Vyn_NetSocket.h"
#include "Vyn_Networking.h"
#include "Vyn_Paths.h"
#include "Vyn_Random.h"
#include "Vyn_Sha256.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

class TSilentMusic : public TVynMusic {
public:
    void PlayMenuTrack() override {}
    void SetShuffle(bool) override {}
    void StopMusic() override {}
    bool IsMusicEnded() override { return false; }
    void PlayNextTrack() override {}
    void UpdateStateIdle() override {}
    void PlayVoice(const std::string&, float) override {}
    void FadeMusic() override {}
    void UnfadeMusic() override {}
};

class TPeerServices : public TVynAppServices {
public:
    std::unique_ptr<TSoundLib> CreateSoundLib(const std::string&, float, std::function<void()>,
                                              std::function<void()>) override {
        return std::make_unique<TSoundLibNull>();
    }
    std::unique_ptr<TVynMusic> CreateMusic(float) override { return std::make_unique<TSilentMusic>(); }
    void ShowWarning(const std::string& Text, const std::string& Caption) override {
        std::fprintf(stderr, "warning %s: %s\n", Caption.c_str(), Text.c_str());
    }
};

struct TOptions {
    std::string Dir, Port, Nick, Report;
    int Humans = 3;
    int AIs = 1;
    std::set<uint32_t> Digests;
    uint32_t CutAt = 0;   // the connection breaks after this tick
    uint32_t LeaveAt = 0; // leaves through the game's leave path after this tick
    uint32_t Until = 0;   // stops after this tick, still playing
    std::string Chat;     // a joiner's chat line, sent once in the lobby
};

std::set<uint32_t> Ticks(const std::string& List) {
    std::set<uint32_t> r;
    size_t p = 0;
    while (p < List.size()) {
        const size_t q = List.find(',', p);
        r.insert(uint32_t(std::stoul(List.substr(p, q - p))));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return r;
}

class TReport {
public:
    explicit TReport(const std::string& File) : F(File) {}
    void Line(const std::string& Text) {
        F << Text << "\n";
        F.flush();
    }
    std::ofstream F;
};

std::string WorldDigest() {
    TVynMemoryStream s;
    gTerrain->Save(s);
    gPlayers->Save(s, true);
    s.WriteInteger(GetRandomSeed());
    const std::vector<uint8_t> b = s.Bytes();
    return Sha256Hex(std::string(b.begin(), b.end()));
}

// The scripted player: now and then a ware share and a house plan by its own corner of the map.
void IssueScripted(TVynNetworkingTCP& Net, uint32_t Tick) {
    if (!gGame || !gGame->GameInputProcess || Tick % 150 != 7 || Tick > 3400) return;
    TGameInputProcess& q = *gGame->GameInputProcess;
    q.IssueWareRatio(pc_WareDistribution, wk_Corn, hk_Mill, uint8_t(1 + (Tick / 150 + Net.MyIndex()) % 5));
    const int32_t loc = Net.MyIndex() >= 1 ? Net.NetPlayers.GetPlayer(Net.MyIndex()).StartLocation : 0;
    static const int32_t corner[4][2] = {{14, 14}, {112, 14}, {14, 112}, {112, 112}};
    if (loc < 1 || loc > 4) return;
    const int32_t k = int32_t(Tick / 150 % 6);
    q.IssueHousePlan(pc_AddHousePlan, k % 2 ? hk_Sawmill : hk_Quarry,
                     MakePoint(uint16_t(corner[loc - 1][0] + 5 + 3 * (k % 3)),
                               uint16_t(corner[loc - 1][1] - 4 + 4 * (k / 3))));
}

int Fail(TReport& R, const std::string& Why) {
    R.Line("error " + Why);
    std::fprintf(stderr, "%s\n", Why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--dir") o.Dir = v;
        else if (k == "--port") o.Port = v;
        else if (k == "--nick") o.Nick = v;
        else if (k == "--report") o.Report = v;
        else if (k == "--humans") o.Humans = std::atoi(v.c_str());
        else if (k == "--ais") o.AIs = std::atoi(v.c_str());
        else if (k == "--digests") o.Digests = Ticks(v);
        else if (k == "--cut-at") o.CutAt = uint32_t(std::atoi(v.c_str()));
        else if (k == "--leave-at") o.LeaveAt = uint32_t(std::atoi(v.c_str()));
        else if (k == "--until") o.Until = uint32_t(std::atoi(v.c_str()));
        else if (k == "--chat") o.Chat = v;
    }
    TReport report(o.Report);
    if (o.Dir.empty() || o.Port.empty() || o.Nick.empty()) return Fail(report, "missing arguments");
    ExeDir = o.Dir.back() == '/' ? o.Dir : o.Dir + "/";
    WriteDemoGameData(ExeDir);
    ForceDirectories(ExeDir + "Logs");
    TVynLog log(ExeDir + "Logs/peer.log");
    gLog = &log;

    TPeerServices services;
    auto app = std::make_unique<TVynGameApp>(nullptr, 1024, 768, false, nullptr, nullptr, nullptr, &services);
    app->InitNetworking();
    auto* net = dynamic_cast<TVynNetworkingTCP*>(app->Networking.get());
    if (!net) return Fail(report, "no networking object");
    std::string failure;
    net->OnJoinFailed = [&](const std::string& T) { failure = "join failed: " + T; };
    net->OnDisconnect = [&](const std::string& T) { failure = "lost: " + T; };
    // The lobby's lines as this side would show them (the running game takes the event over).
    net->OnTextMessage = [&](const std::string& T) { report.Line("text " + T); };
    net->Join("127.0.0.1", o.Port, o.Nick, 0, false);

    // Everything runs from this loop, as from the program's main loop: the sockets every pass,
    // the interface step every 100 ms, and the game's ticks as fast as the lock-step lets them.
    const uint32_t start = GetTimeMs();
    uint32_t lastUI = 0, uiTick = 0, askedAt = 0;
    bool hasMap = false, started = false, cut = false, inGame = false, inLobby = false;
    std::set<uint32_t> written;
    while (true) {
        net->UpdateStateIdle();
        const uint32_t now = GetTimeMs();
        if (now - lastUI >= 100) {
            lastUI = now;
            app->Networking->UpdateState(++uiTick);
        }
        if (!failure.empty() && !inGame) return Fail(report, failure);
        if (now - start > 600000) return Fail(report, "out of time at tick " + std::to_string(gGame ? gGame->GameTick : 0));

        if (!gGame) {
            if (inGame) return Fail(report, "the game ended");
            if (net->NetGameState != lgs_Lobby) continue;
            if (!inLobby) {
                inLobby = true;
                report.Line(std::string("lobby ") + (net->IsHost() ? "host" : "joiner"));
            }
            if (net->IsHost()) {
                if (!started && net->NetPlayers.Count() == o.Humans) {
                    for (int i = 0; i < o.AIs; i++) net->NetPlayers.AddAIPlayer();
                    net->SelectMap("Highlands");
                    if (net->SelectKind != lskMap) return Fail(report, "the demo map is not valid");
                    started = true;
                }
                if (started && net->CanStart()) {
                    report.Line("start");
                    net->StartGame();
                }
            } else {
                if (!o.Chat.empty() && net->MyIndex() >= 1) {
                    net->PostChatMessage(o.Chat, true, false);
                    o.Chat.clear();
                }
                const bool mapValid = net->SelectKind == lskMap && net->MapInfo && net->MapInfo->IsValid();
                if (mapValid != hasMap) {
                    hasMap = mapValid;
                    if (hasMap) report.Line("map " + net->MapInfo->FileName);
                }
                // A new choice of map clears the ready flags: asked again, but never before the
                // host could answer the last request (each request toggles).
                if (hasMap && net->MyIndex() >= 1 && !net->NetPlayers.GetPlayer(net->MyIndex()).ReadyToStart &&
                    (askedAt == 0 || now - askedAt > 2000) && net->ReadyToStart()) {
                    askedAt = now;
                    report.Line("ready");
                }
            }
            continue;
        }
        if (!inGame) {
            inGame = true;
            report.Line("loaded " + std::to_string(net->MyIndex()));
        }
        const uint32_t before = gGame->GameTick;
        gGame->GameTimerTick();
        if (!gGame) return Fail(report, "the game ended at tick " + std::to_string(before));
        const uint32_t tick = gGame->GameTick;
        if (tick == before) {
            // Waiting for the others' commands: nothing to do until the sockets bring them.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        IssueScripted(*net, tick);
        if (o.Digests.count(tick) && !written.count(tick)) {
            written.insert(tick);
            report.Line("digest " + std::to_string(tick) + " " + WorldDigest());
        }
        if (o.CutAt != 0 && tick == o.CutAt && !cut) {
            // The connection breaks as a dead cable would leave it: the client notices the loss
            // and the game turns it into a reconnection.
            cut = true;
            report.Line("cut " + std::to_string(tick));
            net->Connection().Disconnect();
            gGame->GameMPDisconnect("Server stopped responding");
        }
        if (o.LeaveAt != 0 && tick == o.LeaveAt) {
            report.Line("leave " + std::to_string(tick) + (net->IsHost() ? " host" : " joiner"));
            // The game menu's quit.
            app->StopGame(gr_Cancel, "");
            report.Line("done");
            // The program runs on after leaving (its menu shows), so what is queued goes out.
            const uint32_t left = GetTimeMs();
            while (GetTimeMs() - left < 2000) {
                NetPoll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            break;
        }
        if (o.Until != 0 && tick == o.Until) {
            report.Line("until " + std::to_string(tick) + (net->IsHost() ? " host" : " joiner") + " reconnected " +
                        std::to_string(cut && net->NetGameState == lgs_Game));
            report.Line("done");
            break;
        }
    }
    app.reset();
    gLog = nullptr;
    return 0;
}
