/*
 * Opens one outgoing TCP connection at a time and turns the listener events of TVynTcpConnection
 * into callbacks. ConnectTo detaches the previous connection, checks the port, resolves the
 * address if needed and starts connecting. Each callback is copied before it is called, so a
 * handler may clear or replace it while it runs.
 */
#include "Vyn_NetClientSocket.h"

TVynNetClientSocket::~TVynNetClientSocket() {
    if (FConn) FConn->Detach();
}

void TVynNetClientSocket::PostConnectFailed(const std::string& Text) {
    // Reported from the poll like every other event, never from inside ConnectTo. The token drops the
    // report when this socket is gone or connects anew first.
    std::weak_ptr<TVynTcpConnection> token = FConn;
    asio::post(NetContext(), [this, token, Text] {
        // The expired test must come first: it keeps a destroyed socket's FConn from being read.
        // It also covers a Disconnect, after which the dead token locks to null and would equal
        // the null FConn.
        if (token.expired() || token.lock() != FConn) return;
        if (auto cb = OnConnectFailed) cb(Text);
    });
}

void TVynNetClientSocket::ConnectTo(const std::string& Address, const std::string& Port) {
    if (FConn) FConn->Detach();
    // Created before the port is checked, because PostConnectFailed needs a live connection for
    // its token.
    FConn = std::make_shared<TVynTcpConnection>(static_cast<TVynTcpListener*>(this));
    uint16_t port = 0;
    if (!ParsePort(Port, port) || port == 0) {
        PostConnectFailed("Error: Invalid port \"" + Port + "\"");
        return;
    }
    asio::error_code ec;
    asio::ip::address addr = asio::ip::make_address(Address, ec);
    if (ec) {
        // Reached only when the address is not numeric. This call blocks until the lookup ends,
        // and the first result is the one used.
        asio::ip::tcp::resolver resolver(NetContext());
        auto results = resolver.resolve(Address, Port, ec);
        if (ec || results.empty()) {
            // A lookup may succeed with no results; ec is then clear and host_not_found supplies
            // the text.
            PostConnectFailed("Error: " + SocketErrorText(ec ? ec : asio::error::host_not_found));
            return;
        }
        addr = results.begin()->endpoint().address();
    }
    FConn->Connect(asio::ip::tcp::endpoint(addr, port));
}

void TVynNetClientSocket::Disconnect() {
    if (FConn) FConn->Detach();
    FConn.reset();
}

void TVynNetClientSocket::SendData(const void* Data, size_t Size) {
    if (IsConnected()) FConn->Send(Data, Size);
}

void TVynNetClientSocket::TcpConnected(TVynTcpConnection& Conn, const asio::error_code& Ec) {
    if (Ec) {
        if (auto cb = OnConnectFailed) cb("Error: " + SocketErrorText(Ec));
    } else if (auto cb = OnConnectSucceed) {
        cb();
    }
}

void TVynNetClientSocket::TcpData(TVynTcpConnection& Conn, const uint8_t* Data, size_t Size) {
    if (auto cb = OnReceiveData) cb(Data, Size);
}

void TVynNetClientSocket::TcpClosed(TVynTcpConnection& Conn, const asio::error_code& Ec) {
    if (Ec) {
        if (auto cb = OnError) cb("Client: Disconnection error: " + SocketErrorText(Ec));
    }
    if (auto cb = OnSessionDisconnected) cb();
}
