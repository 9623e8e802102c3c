#pragma once
// Our own thin TCP layer over standalone asio. Everything runs on the main thread: the main loop calls
// NetPoll once per pass, which runs the socket handlers that are ready and the HTTP transfers, and
// never waits. Names are resolved synchronously (asio's asynchronous resolve would start a thread).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <asio.hpp>

asio::io_context& NetContext();

// Runs every ready socket handler and HTTP transfer step; returns at once when nothing is ready.
void NetPoll();

// "Connection refused (#111)".
std::string SocketErrorText(const asio::error_code& Ec);

// The port of a text ("56789"); false when it is no number 0..65535.
bool ParsePort(const std::string& Text, uint16_t& Port);

class TVynTcpConnection;

// Receives the events of a connection. They arrive one at a time from NetPoll, never from inside a
// call made on the connection.
class TVynTcpListener {
public:
    virtual ~TVynTcpListener() = default;
    virtual void TcpConnected(TVynTcpConnection& Conn, const asio::error_code& Ec) {}
    virtual void TcpData(TVynTcpConnection& Conn, const uint8_t* Data, size_t Size) = 0;
    // Raised once per connection that was open or connecting; Ec is empty for an orderly close.
    virtual void TcpClosed(TVynTcpConnection& Conn, const asio::error_code& Ec) = 0;
};

// One TCP connection with its read loop and its queue of blocks to write. Its handlers keep it
// alive, so its owner may drop it, close it or detach it from inside any event.
class TVynTcpConnection : public std::enable_shared_from_this<TVynTcpConnection> {
public:
    using TBlock = std::shared_ptr<const std::vector<uint8_t>>;
    // One read takes at most this many bytes.
    static constexpr size_t READ_SIZE = 10240;
    // A peer that reads nothing while this much waits to be written is cut off.
    static constexpr size_t MAX_QUEUED_BYTES = 2u << 20;
    // Blocks written by one system call at most.
    static constexpr size_t MAX_GATHER = 64;

    TVynTcpConnection(TVynTcpListener* Listener, asio::ip::tcp::socket Socket);
    explicit TVynTcpConnection(TVynTcpListener* Listener);
    ~TVynTcpConnection();

    // Starts connecting; TcpConnected follows, with an error when it failed.
    void Connect(const asio::ip::tcp::endpoint& Endpoint);
    // Starts the read loop of an open socket.
    void StartReading();
    // Queues the block; dropped when the connection is not open.
    void Send(TBlock Block);
    void Send(const void* Data, size_t Size);
    // Stops reading and sending; the blocks already queued still go out, then the socket closes and
    // TcpClosed follows from NetPoll.
    void Close();
    // As Close, but raises no more events.
    void Detach();
    bool IsOpen() const { return FOpen; }
    // The two ends of the socket; false when it has none (not connected, or closed).
    bool LocalEndpoint(asio::ip::tcp::endpoint& E) const;
    bool RemoteEndpoint(asio::ip::tcp::endpoint& E) const;

    int32_t Tag = 0;

private:
    TVynTcpListener* FListener;
    asio::ip::tcp::socket FSocket;
    bool FOpen = false;
    bool FConnecting = false;
    bool FReading = false;
    bool FWriting = false;
    bool FFlushPosted = false;
    bool FClosedRaised = false;
    asio::error_code FCloseError;
    std::deque<TBlock> FQueue;
    size_t FQueuedBytes = 0;
    std::vector<uint8_t> FReadBuf;

    void NoDelay();
    void ReadNext();
    void WriteNext();
    void Finish(const asio::error_code& Ec);
    // Closes the socket now unless blocks still wait to be written.
    void ShutWhenDrained();
    void ShutSocket();
};
