#pragma once
// The listening socket of the game server and its accepted connections, one handle each.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Vyn_NetSocket.h"

class TVynNetServerSocket : private TVynTcpListener {
public:
    TVynNetServerSocket() = default;
    ~TVynNetServerSocket() override;
    TVynNetServerSocket(const TVynNetServerSocket&) = delete;
    TVynNetServerSocket& operator=(const TVynNetServerSocket&) = delete;

    // Listens on 0.0.0.0 and the port ("0" picks a free one); raises EGameError when it cannot.
    void Start(const std::string& Port);
    // Closes the listening socket and every connection, raising no events for them.
    void Stop();
    void SendData(int32_t Handle, const TVynTcpConnection::TBlock& Block);
    // Closes the connection once what is queued for it is sent; its disconnect event follows.
    void Kick(int32_t Handle);
    // True while the connection is open and not being closed.
    bool IsOpen(int32_t Handle) const;
    // Where the connection comes from; false for no such connection.
    bool RemoteEndpoint(int32_t Handle, asio::ip::tcp::endpoint& E) const;
    uint16_t LocalPort() const;

    std::function<void(const std::string&)> OnError;
    std::function<void(int32_t)> OnClientConnect;
    std::function<void(int32_t)> OnClientDisconnect;
    std::function<void(int32_t, const uint8_t*, size_t)> OnDataAvailable;

private:
    struct TAcceptor;
    std::shared_ptr<TAcceptor> FAcceptor;
    int32_t FLastHandle = 14;
    asio::error_code FLastAcceptError;
    std::unordered_map<int32_t, std::shared_ptr<TVynTcpConnection>> FConns;

    void AcceptNext();
    void Accepted(const asio::error_code& Ec, asio::ip::tcp::socket Socket);
    int32_t NextHandle();
    void Error(const std::string& Text);
    void TcpData(TVynTcpConnection& Conn, const uint8_t* Data, size_t Size) override;
    void TcpClosed(TVynTcpConnection& Conn, const asio::error_code& Ec) override;
};
