#pragma once
// The server browser: the announced servers from the master server, their rooms asked for over up to
// 16 connections at a time, and one sorted list of every room found.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_Lists.h"
#include "Vyn_MasterServer.h"
#include "Vyn_NetClient.h"

inline const char* const NO_MASTER_SERVER_TEXT = "No master server is set";

struct TVynServerInfo {
    std::string Name;
    std::string IP;
    std::string Port;
    uint16_t Ping = 0;
};

struct TVynRoomInfo {
    int32_t ServerIndex = 0;
    int32_t RoomID = 0;
    bool OnlyRoom = false;
    TMPGameInfo GameInfo;
};

enum TServerSortMethod : uint8_t {
    ssmNameAsc,
    ssmNameDesc,
    ssmPingAsc,
    ssmPingDesc,
    ssmStateAsc,
    ssmStateDesc,
    ssmPlayersAsc,
    ssmPlayersDesc
};

class TVynQuery;

class TVynServerList {
public:
    int32_t Count() const { return int32_t(FServers.size()); }
    void AddServer(const std::string& Name, const std::string& IP, const std::string& Port, uint16_t Ping);
    void Clear();
    void LoadFromText(const std::string& Text);
    void TakeNextServer(TVynQuery& Query);
    // Raises ERangeError above 65535.
    void SetPing(int32_t Index, uint32_t Ping);
    TVynServerInfo GetServer(int32_t Index) const;
    const TVynServerInfo& Server(int32_t Index) const;

private:
    int32_t FQueryPosition = -1;
    std::vector<TVynServerInfo> FServers;
};

class TVynRoomList {
public:
    // Bounds on what peers may list: rooms of one server (more than one message can carry), and of
    // all servers together (the list is sorted by exchanges, whose work grows with the square).
    static constexpr int32_t MAX_ROOMS_PER_SERVER = 2048;
    static constexpr int32_t MAX_ROOMS = 4096;

    int32_t Count() const { return int32_t(FRooms.size()); }
    void AddRoom(int32_t ServerIndex, int32_t RoomID, const TMPGameInfo& GameInfo, bool OnlyRoom);
    void Clear() { FRooms.clear(); }
    // The server info stream of one server; a damaged one adds nothing and raises EGameError.
    void LoadFromStream(int32_t ServerIndex, TVynMemoryStream& S);
    void SwapRooms(int32_t I, int32_t J);
    TVynRoomInfo GetRoom(int32_t Index) const;
    TVynRoomInfo& Room(int32_t Index) { return FRooms.at(size_t(Index)); }

private:
    std::vector<TVynRoomInfo> FRooms;
};

// One query connection.
class TVynQuery {
public:
    static constexpr uint32_t QUERY_TIMEOUT_MS = 5000;

    TVynQuery();
    void PerformQuery(const std::string& Address, const std::string& Port, int32_t ServerIndex);
    void Disconnect();
    void UpdateStateIdle();
    bool Active() const { return FActive; }

    std::function<void(int32_t ServerIndex, const std::string& Text, uint32_t PingStamp)> OnServerData;
    std::function<void(TVynQuery&)> OnQueryDone;

private:
    std::unique_ptr<TVynNetClient> FNetClient;
    bool FActive = false;
    bool FDone = false;
    uint32_t FPingStamp = 0;
    uint32_t FStartTime = 0;
    int32_t FIndexOnServer = 0;
    int32_t FServerIndex = 0;

    void PacketReceive(const uint8_t* Data, uint32_t Length);
    void PacketSend(int32_t Recipient, TVynMessageKind Kind);
};

class TVynServerQuery {
public:
    static constexpr int QUERY_COUNT = 16;

    explicit TVynServerQuery(const std::string& MasterServerAddress);
    TVynServerQuery(const TVynServerQuery&) = delete;
    TVynServerQuery& operator=(const TVynServerQuery&) = delete;

    // With no master server address set, the lists are emptied, NoMasterServer tells so, and
    // OnListUpdated is raised at once; direct connections need none of this.
    void RefreshList();
    bool NoMasterServer() const { return !FMasterServer.HasAddress(); }
    void FetchAnnouncements(const std::string& LocaleCode);
    void SendMapInfo(const std::string& MapName, int32_t PlayerCount);
    void SetSortMethod(TServerSortMethod Method);
    void UpdateStateIdle();

    const TVynServerList& Servers() const { return FServers; }
    const TVynRoomList& Rooms() const { return FRooms; }
    // The master server's list reply, as it arrives.
    void ReceiveServerList(const std::string& Text);

    std::function<void(TVynServerQuery*)> OnListUpdated;
    std::function<void(const std::string&)> OnAnnouncements;

private:
    TVynMasterServer FMasterServer;
    TVynServerList FServers;
    TVynRoomList FRooms;
    std::array<TVynQuery, QUERY_COUNT> FQuery;
    int32_t FCountFinished = 0;
    TServerSortMethod FSortMethod = ssmStateAsc;

    void ServerDataReceive(int32_t ServerIndex, const std::string& Text, uint32_t PingStamp);
    void QueryDone(TVynQuery& Query);
    void Sort();
    void ListUpdated();
};
