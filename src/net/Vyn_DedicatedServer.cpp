/*
 * Runs a game server and its master server announcements from repeated UpdateState calls. Start
 * opens the port and stores the name and port that announcements carry. UpdateState services both
 * parts each time, but pings and announces only while listening and when the interval has passed.
 * Status texts from both leave through OnMessage.
 */
#include "Vyn_DedicatedServer.h"

#include <algorithm>

#include "Vyn_Clock.h"

namespace {

// Counts that wrapped give a large difference, so the action happens at once.
uint64_t TimeSince(uint32_t Now, uint32_t Then) {
    // With Then 4294967000 and Now 200 after a wrap, the result is 4294966800, above any 16-bit
    // interval even in milliseconds.
    return Now >= Then ? uint64_t(Now) - Then : uint64_t(Then) - Now;
}

} // namespace

// AnnounceInterval is in seconds and raised to at least 180, so 60 becomes 180; PingInterval is in
// milliseconds.
TVynDedicatedServer::TVynDedicatedServer(uint16_t MaxRooms, uint16_t KickTimeout, uint16_t PingInterval,
                                         uint16_t AnnounceInterval, const std::string& MasterServerAddress,
                                         const std::string& HTMLStatusFile, const std::string& WelcomeMessage)
    : FServer(std::make_unique<TVynNetServer>(MaxRooms, KickTimeout, HTMLStatusFile, WelcomeMessage)),
      FMasterServer(std::make_unique<TVynMasterServer>(MasterServerAddress)),
      FAnnounceInterval(std::max<uint16_t>(180, AnnounceInterval)), FPingInterval(PingInterval) {
    FMasterServer->OnError = [this](const std::string& Text) {
        StatusMessage("HTTP Master Server: " + Text);
    };
}

TVynDedicatedServer::~TVynDedicatedServer() {
    // Destroyed by hand so that whatever they report comes before the final text.
    FServer.reset();
    FMasterServer.reset();
    StatusMessage("Server destroyed");
}

void TVynDedicatedServer::StatusMessage(const std::string& Text) {
    // Calls a copy, so the handler may rebind OnMessage.
    if (auto cb = OnMessage) cb(Text);
}

void TVynDedicatedServer::Start(const std::string& ServerName, const std::string& Port, bool Publish) {
    FServerName = ServerName;
    FPort = Port;
    FPublish = Publish;
    FServer->OnStatusMessage = [this](const std::string& Text) { StatusMessage(Text); };
    FServer->StartListening(Port, ServerName);
    // Asked for any port, the one the system picked is announced.
    FPort = std::to_string(FServer->Port());
    if (FPublish && !FMasterServer->HasAddress())
        StatusMessage("HTTP Master Server: No master server is set; the server is not announced");
}

void TVynDedicatedServer::Stop() {
    FServer->StopListening();
    FServer->ClearClients();
    StatusMessage("Stopped listening");
}

void TVynDedicatedServer::UpdateState() {
    FServer->UpdateState();
    FMasterServer->UpdateStateIdle();
    if (!FServer->Listening()) return;
    const uint32_t now = GetTimeMs();
    if (TimeSince(now, FLastPing) >= FPingInterval) {
        FServer->MeasurePings();
        FLastPing = now;
    }
    if (FPublish && TimeSince(now, FLastAnnounce) >= uint64_t(FAnnounceInterval) * 1000) {
        // The last argument exceeds the announcement gap by 20: 200 for an interval of 180.
        FMasterServer->AnnounceServer(FServerName, FPort, FServer->GetPlayerCount(), FAnnounceInterval + 20);
        FLastAnnounce = now;
    }
}
