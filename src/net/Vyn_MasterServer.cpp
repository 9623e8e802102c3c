/*
 * Turns each request to the master server into one HTTP GET with its parameters in the query
 * string, and hands the reply text to the matching callback. Announcing and querying share one
 * client, while announcements and map reports have a client each. On the shared client the receive
 * handler is set anew before each GET, so a reply goes where its own request wants it.
 * UpdateStateIdle passes the idle step on to the three clients.
 */
#include "Vyn_MasterServer.h"

#include "Vyn_NetworkTypes.h"
#include "URLUtils.h"

TVynMasterServer::TVynMasterServer(const std::string& MasterServerAddress) : FAddress(MasterServerAddress) {
    FHTTPClient.OnError = [this](const std::string& Text) {
        // The callback is copied before the call, so a handler may replace OnError without
        // destroying the function that is running.
        if (auto cb = OnError) cb(Text);
    };
}

std::string TVynMasterServer::Revisions() {
    // Starts with "&", so it can only follow a first parameter.
    return "&rev=" + UrlEncode(NET_PROTOCOL_REVISION) + "&coderev=" + UrlEncode(NET_PROTOCOL_REVISION);
}

void TVynMasterServer::AnnounceServer(const std::string& Name, const std::string& Port, int32_t PlayerCount,
                                      int32_t TTL) {
    if (!HasAddress()) return;
    // An announcement's reply is not used. Without this line it would reach the server list
    // handler that an earlier query left on the shared client.
    FHTTPClient.OnReceive = nullptr;
    FHTTPClient.GetURL(FAddress + "serveradd.php?name=" + UrlEncode(Name) + "&port=" + UrlEncode(Port) +
                       "&playercount=" + UrlEncode(std::to_string(PlayerCount)) +
                       "&ttl=" + UrlEncode(std::to_string(TTL)) + Revisions());
}

void TVynMasterServer::QueryServerList() {
    if (!HasAddress()) return;
    FHTTPClient.OnReceive = [this](const std::string& Text) {
        if (auto cb = OnServerList) cb(Text);
    };
    // The script name is appended to the address as it stands, so the address must end with a
    // slash.
    FHTTPClient.GetURL(FAddress + "serverquery.php?rev=" + UrlEncode(NET_PROTOCOL_REVISION) +
                       "&coderev=" + UrlEncode(NET_PROTOCOL_REVISION));
}

void TVynMasterServer::FetchAnnouncements(const std::string& LocaleCode) {
    if (!HasAddress()) return;
    FHTTPAnnouncementsClient.OnReceive = [this](const std::string& Text) {
        if (auto cb = OnAnnouncements) cb(Text);
    };
    FHTTPAnnouncementsClient.GetURL(FAddress + "announcements.php?lang=" + UrlEncode(LocaleCode) +
                                    Revisions());
}

void TVynMasterServer::SendMapInfo(const std::string& MapName, int32_t PlayerCount) {
    if (!HasAddress()) return;
    FHTTPMapsClient.OnReceive = nullptr;
    FHTTPMapsClient.GetURL(FAddress + "maps.php?map=" + UrlEncode(MapName) +
                           "&playercount=" + UrlEncode(std::to_string(PlayerCount)) + Revisions());
}

void TVynMasterServer::UpdateStateIdle() {
    FHTTPClient.UpdateStateIdle();
    FHTTPAnnouncementsClient.UpdateStateIdle();
    FHTTPMapsClient.UpdateStateIdle();
}
