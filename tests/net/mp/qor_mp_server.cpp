// The dedicated game server of the multi-process test: one room on a port the system picks,
// written to a file, served until a stop file appears.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Vyn_DedicatedServer.h"
#include "Vyn_NetSocket.h"
#include "Vyn_Paths.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: qor_mp_server PORT_FILE STOP_FILE KICK_TIMEOUT_S PING_INTERVAL_MS\n");
        return 2;
    }
    const std::string portFile = argv[1], stopFile = argv[2];
    TVynDedicatedServer server(1, uint16_t(std::atoi(argv[3])), uint16_t(std::atoi(argv[4])), 180, "", "", "");
    server.OnMessage = [](const std::string& Text) { std::printf("Server: %s\n", Text.c_str()); std::fflush(stdout); };
    server.Start("Multi-process test", "0", false);
    {
        std::ofstream f(portFile + ".part");
        f << server.Server().Port() << "\n";
    }
    std::rename((portFile + ".part").c_str(), portFile.c_str());
    while (!FileExists(stopFile)) {
        NetPoll();
        server.UpdateState();
        // Idle between polls, as a frame would.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.Stop();
    return 0;
}
