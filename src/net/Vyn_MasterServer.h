#pragma once
// The requests to the master server that lists announced game servers. With no address set, no
// request is made at all.
#include <cstdint>
#include <functional>
#include <string>

#include "Vyn_HTTPClient.h"

class TVynMasterServer {
public:
    explicit TVynMasterServer(const std::string& MasterServerAddress);
    TVynMasterServer(const TVynMasterServer&) = delete;
    TVynMasterServer& operator=(const TVynMasterServer&) = delete;

    // False when no master server address is set.
    bool HasAddress() const { return !FAddress.empty(); }
    void AnnounceServer(const std::string& Name, const std::string& Port, int32_t PlayerCount, int32_t TTL);
    void QueryServerList();
    void FetchAnnouncements(const std::string& LocaleCode);
    void SendMapInfo(const std::string& MapName, int32_t PlayerCount);
    void UpdateStateIdle();

    std::function<void(const std::string&)> OnError;
    std::function<void(const std::string&)> OnServerList;
    std::function<void(const std::string&)> OnAnnouncements;

private:
    TVynHTTPClient FHTTPClient;
    TVynHTTPClient FHTTPAnnouncementsClient;
    TVynHTTPClient FHTTPMapsClient;
    std::string FAddress;

    static std::string Revisions();
};
