#pragma once
// One connection to a game server, seen as a stream of packets.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Vyn_NetClientSocket.h"
#include "Vyn_NetworkTypes.h"

class TVynNetClient {
public:
    TVynNetClient();
    ~TVynNetClient();
    TVynNetClient(const TVynNetClient&) = delete;
    TVynNetClient& operator=(const TVynNetClient&) = delete;

    void ConnectTo(const std::string& Address, const std::string& Port);
    // Raises no event, now or later.
    void Disconnect();
    // Builds the packet; dropped silently while not connected.
    void SendData(int32_t Sender, int32_t Recipient, const void* Data, uint32_t Length);
    // The reassembly of received bytes into packets.
    void HandleReceiveData(const uint8_t* Data, size_t Size);
    // This side's end of the connection; false while there is none.
    bool LocalEndpoint(asio::ip::tcp::endpoint& E) const { return FSocket->LocalEndpoint(E); }

    bool Connected = false;

    std::function<void(TVynNetClient*)> OnConnectSucceed;
    std::function<void(const std::string&)> OnConnectFailed;
    std::function<void(const std::string&)> OnForcedDisconnect;
    std::function<void(TVynNetClient*, int32_t Sender, const uint8_t* Data, uint32_t Length)> OnReceiveData;
    std::function<void(const std::string&)> OnStatusMessage;

private:
    std::unique_ptr<TVynNetClientSocket> FSocket;
    TVynPacketBuffer FBuffer;
    // Changes at every connect and disconnect, so a delivery loop sees a handler that ended or
    // replaced the session; FAlive sees the client itself being freed.
    uint32_t FSession = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

    void Status(const std::string& Text);
    void SessionDisconnected();
};
