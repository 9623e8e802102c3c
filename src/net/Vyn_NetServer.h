#pragma once
// The game server: handles for connections, numbered rooms with a host each, routing of packets
// within a room, its own messages, pings, and the HTML and XML status files of its rooms.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_Lists.h"
#include "Vyn_NetServerSocket.h"
#include "Vyn_NetworkTypes.h"

class TVynServerClient {
public:
    TVynServerClient(int32_t AHandle, int32_t ARoom) : Handle(AHandle), Room(ARoom) {}
    int32_t Handle;
    int32_t Room;           // -1 while in none
    uint32_t PingStamp = 0; // 0 when no ping is outstanding
    uint16_t Ping = 0;
    TVynPacketBuffer Buffer;
    bool Warned = false; // a misbehaving client is reported once, not once per packet
};

class TVynClientsList {
public:
    int32_t Count() const { return int32_t(FItems.size()); }
    void Add(int32_t Handle, int32_t Room);
    void Remove(int32_t Handle);
    TVynServerClient* FindByHandle(int32_t Handle) const;
    TVynServerClient& Item(int32_t Index) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TVynServerClient>> FItems;
};

class TVynNetServer {
public:
    TVynNetServer(uint16_t MaxRooms, uint16_t KickTimeout, const std::string& HTMLStatusFile,
                  const std::string& WelcomeMessage);
    ~TVynNetServer();

    TVynNetServer(const TVynNetServer&) = delete;
    TVynNetServer& operator=(const TVynNetServer&) = delete;

    // Raises EGameError when the port cannot be opened.
    void StartListening(const std::string& Port, const std::string& ServerName);
    void StopListening();
    void ClearClients();
    // False when a status handler stopped the server or dropped its clients on the way.
    bool MeasurePings();
    void UpdateState() {}
    int32_t GetPlayerCount() const;
    std::string GetServerInfo() const;
    std::string GetPingInfo() const;

    bool Listening() const { return FListening; }
    // The port really listened on ("0" picks a free one).
    uint16_t Port() const { return FSocket.LocalPort(); }
    int32_t RoomCount() const { return FRoomCount; }
    int32_t RoomHost(int32_t Room) const { return FRooms.at(size_t(Room)).Host; }
    const TVynClientsList& Clients() const { return FClients; }
    int64_t BytesSent() const { return FBytesSent; }
    int64_t BytesReceived() const { return FBytesReceived; }
    void SetByteTotals(int64_t Sent, int64_t Received) {
        FBytesSent = Sent;
        FBytesReceived = Received;
    }

    // From now on a room without a host gives its hosting rights only to the connection that comes
    // from Owner (the hosting player's own client), and refuses every other join until that one has
    // them. Without an owner yet, every join of such a room is refused.
    void ReserveHosting();
    void ReserveHosting(const asio::ip::tcp::endpoint& Owner);

    void WriteStatusFiles();
    // The two status texts as written to the files.
    std::string StatusHTML() const;
    std::string StatusXML() const;

    std::function<void(const std::string&)> OnStatusMessage;

private:
    struct TRoom {
        int32_t Host = 0; // 0: none
        TMPGameInfo GameInfo;
    };

    TVynNetServerSocket FSocket;
    TVynClientsList FClients;
    bool FListening = false;
    int64_t FBytesSent = 0;
    int64_t FBytesReceived = 0;
    uint16_t FMaxRooms;
    std::string FHTMLStatusFile;
    std::string FWelcomeMessage;
    std::string FServerName;
    uint16_t FKickTimeout;
    int32_t FRoomCount = 0;
    TMPGameInfo FEmptyGameInfo;
    std::vector<TRoom> FRooms;
    bool FReserved = false;
    bool FOwnerKnown = false;
    asio::ip::tcp::endpoint FOwner;

    // Status handlers may stop the server, drop its clients or free it: these tell a caller that
    // reported something whether it may go on.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    uint32_t FEpoch = 0;

    void Status(const std::string& Text);
    // Reports the text; false when the handler changed the server under the caller.
    bool Report(const std::string& Text);
    void WarnOnce(TVynServerClient& Client, const std::string& Text);
    void SendMessage(int32_t Recipient, TVynMessageKind Kind, int32_t Param, const std::string& Text);
    void ClientConnect(int32_t Handle);
    void ClientDisconnect(int32_t Handle);
    void RouteClientData(int32_t Handle, const uint8_t* Data, size_t Size);
    void ForwardPacket(TVynServerClient& From, int32_t Recipient, const TVynTcpConnection::TBlock& Packet);
    void HandleServerMessage(int32_t Handle, const uint8_t* Data, uint32_t Size);
    void JoinRoom(int32_t Handle, int32_t Room);
    bool AddRoom();
    int32_t RoomClientCount(int32_t Room) const;
    bool IsRoomHost(int32_t Handle) const;
    // The rooms with clients, in room order.
    std::vector<int32_t> ListedRooms() const;
};

// Thousands separated by ",": 1234567 -> "1,234,567".
std::string FormatThousands(int64_t N);
// Keeps the bytes 32..126 and 160..255 (as UTF-8) and drops "&" and "<".
std::string CleanStatusText(const std::string& Text);
