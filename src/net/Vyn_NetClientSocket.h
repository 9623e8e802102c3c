#pragma once
// One outgoing TCP connection, its events turned into callbacks.
#include <functional>
#include <memory>
#include <string>

#include "Vyn_NetSocket.h"

class TVynNetClientSocket : private TVynTcpListener {
public:
    TVynNetClientSocket() = default;
    ~TVynNetClientSocket() override;
    TVynNetClientSocket(const TVynNetClientSocket&) = delete;
    TVynNetClientSocket& operator=(const TVynNetClientSocket&) = delete;

    // Numeric addresses are taken as they are, names are resolved synchronously. A bad address or
    // port is reported through OnConnectFailed from the next NetPoll.
    void ConnectTo(const std::string& Address, const std::string& Port);
    void Disconnect();
    // Sent only while connected.
    void SendData(const void* Data, size_t Size);
    bool IsConnected() const { return FConn && FConn->IsOpen(); }
    bool LocalEndpoint(asio::ip::tcp::endpoint& E) const { return FConn && FConn->LocalEndpoint(E); }

    std::function<void(const std::string&)> OnError;
    std::function<void()> OnConnectSucceed;
    std::function<void(const std::string&)> OnConnectFailed;
    std::function<void()> OnSessionDisconnected;
    std::function<void(const uint8_t*, size_t)> OnReceiveData;

private:
    std::shared_ptr<TVynTcpConnection> FConn;

    void TcpConnected(TVynTcpConnection& Conn, const asio::error_code& Ec) override;
    void TcpData(TVynTcpConnection& Conn, const uint8_t* Data, size_t Size) override;
    void TcpClosed(TVynTcpConnection& Conn, const asio::error_code& Ec) override;
    void PostConnectFailed(const std::string& Text);
};
