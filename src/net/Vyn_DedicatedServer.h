#pragma once
// The game server as a running service: pings at a fixed interval, announcements to the master
// server when public, and one callback for every status text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Vyn_MasterServer.h"
#include "Vyn_NetServer.h"

class TVynDedicatedServer {
public:
    TVynDedicatedServer(uint16_t MaxRooms, uint16_t KickTimeout, uint16_t PingInterval,
                        uint16_t AnnounceInterval, const std::string& MasterServerAddress,
                        const std::string& HTMLStatusFile, const std::string& WelcomeMessage);
    ~TVynDedicatedServer();
    TVynDedicatedServer(const TVynDedicatedServer&) = delete;
    TVynDedicatedServer& operator=(const TVynDedicatedServer&) = delete;

    // Errors of the socket layer (a port in use) reach the caller as EGameError.
    void Start(const std::string& ServerName, const std::string& Port, bool Publish);
    void Stop();
    void UpdateState();

    TVynNetServer& Server() { return *FServer; }
    uint16_t AnnounceInterval() const { return FAnnounceInterval; }

    std::function<void(const std::string&)> OnMessage;

private:
    uint32_t FLastPing = 0;
    uint32_t FLastAnnounce = 0;
    std::unique_ptr<TVynNetServer> FServer;
    std::unique_ptr<TVynMasterServer> FMasterServer;
    bool FPublish = false;
    uint16_t FAnnounceInterval;
    uint16_t FPingInterval;
    std::string FPort;
    std::string FServerName;

    void StatusMessage(const std::string& Text);
};
