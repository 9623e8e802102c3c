/*
 * Accepts TCP connections on one port and gives each a numeric handle, by which the owner sends,
 * kicks and queries. Start arms a single asynchronous accept; when it completes, Accepted
 * registers the connection, raises the connect event, starts its read loop and arms the next
 * accept. Data and closes come back through TcpData and TcpClosed and go out as callbacks carrying
 * the handle. A connection leaves the handle map before its disconnect event is raised.
 */
#include "Vyn_NetServerSocket.h"

#include <climits>

#include "Vyn_Errors.h"

// Shared with the pending accept handler, so it outlives Stop. A null Owner tells that handler
// that its server has stopped or is gone.
struct TVynNetServerSocket::TAcceptor {
    explicit TAcceptor(TVynNetServerSocket* O) : Owner(O), Acceptor(NetContext()) {}
    TVynNetServerSocket* Owner;
    asio::ip::tcp::acceptor Acceptor;
};

TVynNetServerSocket::~TVynNetServerSocket() {
    Stop();
}

void TVynNetServerSocket::Error(const std::string& Text) {
    // Calls a copy, so the handler may replace OnError while it runs.
    if (auto cb = OnError) cb(Text);
}

void TVynNetServerSocket::Start(const std::string& Port) {
    // Comes before the port check, so even a call with an invalid port ends the running server.
    Stop();
    uint16_t port = 0;
    if (!ParsePort(Port, port)) throw EGameError("Invalid port \"" + Port + "\"");
    auto acc = std::make_shared<TAcceptor>(this);
    asio::error_code ec;
    asio::ip::tcp::endpoint ep(asio::ip::address_v4::any(), port);
    acc->Acceptor.open(ep.protocol(), ec);
    if (!ec) acc->Acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acc->Acceptor.bind(ep, ec);
    if (!ec) acc->Acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw EGameError("Could not listen on port " + Port + ": " + SocketErrorText(ec));
    // Set only after every step worked: a failed start leaves the server stopped, and the local
    // acceptor closes its socket.
    FAcceptor = acc;
    AcceptNext();
}

void TVynNetServerSocket::Stop() {
    if (FAcceptor) {
        // Cleared before the close, because the aborted accept handler runs at a later poll, when
        // this object may no longer exist.
        FAcceptor->Owner = nullptr;
        asio::error_code ignored;
        FAcceptor->Acceptor.close(ignored);
        FAcceptor.reset();
    }
    auto conns = std::move(FConns);
    FConns.clear();
    // Detached connections still send what they have queued; their own handlers keep them alive
    // for that.
    for (auto& [h, c] : conns) c->Detach();
    FLastHandle = 14;
}

uint16_t TVynNetServerSocket::LocalPort() const {
    asio::error_code ec;
    return FAcceptor ? FAcceptor->Acceptor.local_endpoint(ec).port() : 0;
}

void TVynNetServerSocket::AcceptNext() {
    auto acc = FAcceptor;
    acc->Acceptor.async_accept([acc](const asio::error_code& Ec, asio::ip::tcp::socket Socket) {
        if (acc->Owner) acc->Owner->Accepted(Ec, std::move(Socket));
    });
}

int32_t TVynNetServerSocket::NextHandle() {
    // Handles wrap at the top of the range; one still in use is skipped.
    do {
        // Incrementing INT32_MAX would overflow. Going back to 14 makes 15 the next candidate, the
        // same handle a fresh server gives first.
        if (FLastHandle == INT32_MAX) FLastHandle = 14;
        ++FLastHandle;
    } while (FConns.count(FLastHandle));
    return FLastHandle;
}

void TVynNetServerSocket::Accepted(const asio::error_code& Ec, asio::ip::tcp::socket Socket) {
    // Remembered to notice a restart: Start has then armed an accept of its own, and a second one
    // must not be added.
    auto acc = FAcceptor;
    if (Ec) {
        // Out of descriptors the error repeats at every poll: report it once until an accept works.
        if (Ec != FLastAcceptError) Error("ClientConnect. Error: " + SocketErrorText(Ec));
        FLastAcceptError = Ec;
    } else {
        FLastAcceptError.clear();
        int32_t h = NextHandle();
        // The listener base is private, so the conversion has to be made here, inside the class;
        // make_shared could not do it.
        auto conn =
            std::make_shared<TVynTcpConnection>(static_cast<TVynTcpListener*>(this), std::move(Socket));
        conn->Tag = h;
        // Registered before the event, so the connect handler can already send to the handle or
        // kick it. Reading starts after the event, so no data precedes it.
        FConns[h] = conn;
        if (auto cb = OnClientConnect) cb(h);
        conn->StartReading();
    }
    // The connect handler may have stopped or restarted the server.
    if (acc && acc == FAcceptor && acc->Acceptor.is_open()) AcceptNext();
}

void TVynNetServerSocket::SendData(int32_t Handle, const TVynTcpConnection::TBlock& Block) {
    auto it = FConns.find(Handle);
    if (it != FConns.end()) it->second->Send(Block);
}

void TVynNetServerSocket::Kick(int32_t Handle) {
    auto it = FConns.find(Handle);
    if (it != FConns.end()) it->second->Close();
}

bool TVynNetServerSocket::RemoteEndpoint(int32_t Handle, asio::ip::tcp::endpoint& E) const {
    auto it = FConns.find(Handle);
    return it != FConns.end() && it->second->RemoteEndpoint(E);
}

bool TVynNetServerSocket::IsOpen(int32_t Handle) const {
    auto it = FConns.find(Handle);
    return it != FConns.end() && it->second->IsOpen();
}

void TVynNetServerSocket::TcpData(TVynTcpConnection& Conn, const uint8_t* Data, size_t Size) {
    if (auto cb = OnDataAvailable) cb(Conn.Tag, Data, Size);
}

void TVynNetServerSocket::TcpClosed(TVynTcpConnection& Conn, const asio::error_code& Ec) {
    int32_t h = Conn.Tag;
    auto it = FConns.find(h);
    if (it == FConns.end() || it->second.get() != &Conn) return;
    auto keep = it->second; // Conn lives until the end of this call
    // Erased before the callbacks, so a disconnect handler that sends to this handle does nothing
    // and IsOpen answers false.
    FConns.erase(it);
    if (Ec) Error("ClientDisconnect. Error: " + SocketErrorText(Ec));
    if (auto cb = OnClientDisconnect) cb(h);
}
