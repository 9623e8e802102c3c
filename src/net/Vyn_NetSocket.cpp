/*
 * Runs TCP connections on one shared asio context, whose handlers run only inside NetPoll. Each
 * connection has a read loop that re-arms itself after every delivery, and a write chain in which
 * Send queues blocks and WriteNext drains them. Closing the socket makes a pending read fail, and
 * that read's handler calls Finish, which raises TcpClosed at most once. Handlers hold the
 * connection through shared_from_this, so a shared_ptr must own it before it connects, reads or
 * sends.
 */
#include "Vyn_NetSocket.h"

#include <charconv>

#include "Vyn_HTTPClientSocket.h"

asio::io_context& NetContext() {
    static asio::io_context ctx(1);
    return ctx;
}

void NetPoll() {
    asio::io_context& ctx = NetContext();
    // A context that runs out of work marks itself stopped, and later polls would then run nothing
    // until it is restarted.
    if (ctx.stopped()) ctx.restart();
    ctx.poll();
    HTTPPoll();
}

std::string SocketErrorText(const asio::error_code& Ec) {
    return Ec.message() + " (#" + std::to_string(Ec.value()) + ")";
}

bool ParsePort(const std::string& Text, uint16_t& Port) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
    // The end test refuses trailing characters: "80x" parses as 80 but stops at the x. "65536"
    // fails the range test, while "0" passes. Port keeps its old value on failure.
    if (Text.empty() || ec != std::errc() || end != Text.data() + Text.size() || v > 65535) return false;
    Port = uint16_t(v);
    return true;
}

TVynTcpConnection::TVynTcpConnection(TVynTcpListener* Listener, asio::ip::tcp::socket Socket)
    : FListener(Listener), FSocket(std::move(Socket)), FOpen(FSocket.is_open()) {}

TVynTcpConnection::TVynTcpConnection(TVynTcpListener* Listener)
    : FListener(Listener), FSocket(NetContext()) {}

TVynTcpConnection::~TVynTcpConnection() = default;

void TVynTcpConnection::Connect(const asio::ip::tcp::endpoint& Endpoint) {
    FConnecting = true;
    FSocket.async_connect(Endpoint, [self = shared_from_this()](const asio::error_code& Ec) {
        self->FConnecting = false;
        // Close was called during the attempt and has already shut the socket, so there is nothing
        // to report.
        if (self->FClosedRaised) return;
        if (Ec) {
            // A failed attempt reports only its failure, never a close.
            self->FClosedRaised = true;
            self->ShutSocket();
            if (self->FListener && Ec != asio::error::operation_aborted)
                self->FListener->TcpConnected(*self, Ec);
            return;
        }
        if (!self->FListener) {
            // Detached while connecting.
            self->ShutSocket();
            return;
        }
        // Open before the event, so the listener can send from TcpConnected. Reading begins after
        // it, so data cannot arrive first.
        self->FOpen = true;
        self->NoDelay();
        self->FListener->TcpConnected(*self, Ec);
        self->ReadNext();
    });
}

bool TVynTcpConnection::LocalEndpoint(asio::ip::tcp::endpoint& E) const {
    asio::error_code ec;
    E = FSocket.local_endpoint(ec);
    return !ec;
}

bool TVynTcpConnection::RemoteEndpoint(asio::ip::tcp::endpoint& E) const {
    asio::error_code ec;
    E = FSocket.remote_endpoint(ec);
    return !ec;
}

void TVynTcpConnection::StartReading() {
    NoDelay();
    ReadNext();
}

void TVynTcpConnection::NoDelay() {
    // Packets are small and answered at once: do not hold them back to fill a segment.
    asio::error_code ignored;
    FSocket.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void TVynTcpConnection::ReadNext() {
    // One read at a time, since all reads share FReadBuf. The next read overwrites it, so a
    // listener must copy what it wants to keep from TcpData.
    if (FReading || !FSocket.is_open()) return;
    if (FReadBuf.size() != READ_SIZE) FReadBuf.resize(READ_SIZE);
    FReading = true;
    FSocket.async_read_some(
        asio::buffer(FReadBuf), [self = shared_from_this()](const asio::error_code& Ec, size_t N) {
            self->FReading = false;
            if (Ec) {
                // Closing our own socket also ends the read with operation_aborted. FCloseError
                // then supplies the real reason: after a queue overflow, TcpClosed gets
                // no_buffer_space, and after a plain Close an empty code.
                bool orderly = Ec == asio::error::eof || Ec == asio::error::operation_aborted;
                self->Finish(orderly ? self->FCloseError : Ec);
                return;
            }
            // Bytes that arrive after a close are not delivered.
            if (self->FOpen && self->FListener && N > 0)
                self->FListener->TcpData(*self, self->FReadBuf.data(), N);
            // The listener may have closed the socket during TcpData. No read is pending then, so
            // the close is finished here; if Close has also posted a Finish, the second one does
            // nothing.
            if (self->FSocket.is_open())
                self->ReadNext();
            else
                self->Finish(self->FCloseError);
        });
}

void TVynTcpConnection::Send(TBlock Block) {
    if (!FOpen || !Block || Block->empty()) return;
    // The limit is 2,097,152 bytes: with 2,097,000 queued, a block of 152 still fits and one of
    // 153 cuts the peer off. Blocks already handed to a running write are not counted.
    if (FQueuedBytes + Block->size() > MAX_QUEUED_BYTES) {
        // The peer reads nothing: cut it off rather than buffer without limit.
        FCloseError = asio::error::no_buffer_space;
        FOpen = false;
        FQueue.clear();
        FQueuedBytes = 0;
        ShutSocket();
        return;
    }
    FQueuedBytes += Block->size();
    FQueue.push_back(std::move(Block));
    // Written after the handler that is running now, together with whatever else it queues.
    if (!FWriting && !FFlushPosted) {
        FFlushPosted = true;
        asio::post(NetContext(), [self = shared_from_this()] {
            self->FFlushPosted = false;
            self->WriteNext();
        });
    }
}

void TVynTcpConnection::Send(const void* Data, size_t Size) {
    const uint8_t* p = static_cast<const uint8_t*>(Data);
    Send(std::make_shared<const std::vector<uint8_t>>(p, p + Size));
}

void TVynTcpConnection::WriteNext() {
    if (FWriting || FQueue.empty() || !FSocket.is_open()) return;
    FWriting = true;
    // Everything queued goes out in one gather write.
    auto blocks = std::make_shared<std::vector<TBlock>>();
    std::vector<asio::const_buffer> buffers;
    while (!FQueue.empty() && blocks->size() < MAX_GATHER) {
        // Blocks leave the byte count as they leave the queue. With 65 queued, 64 go out now and
        // the last one follows on completion.
        FQueuedBytes -= FQueue.front()->size();
        buffers.push_back(asio::buffer(*FQueue.front()));
        blocks->push_back(std::move(FQueue.front()));
        FQueue.pop_front();
    }
    // The handler holds the blocks because asio needs the memory behind the buffers until the
    // write is complete.
    asio::async_write(FSocket, buffers,
                      [self = shared_from_this(), blocks](const asio::error_code& Ec, size_t) {
                          self->FWriting = false;
                          if (Ec) {
                              self->FOpen = false;
                              self->FQueue.clear();
                              self->FQueuedBytes = 0;
                              self->ShutSocket(); // the read loop reports the close
                              return;
                          }
                          // This ends a Close that had to wait: sending was refused from then on,
                          // and the last queued block has now gone out.
                          if (self->FQueue.empty() && !self->FOpen)
                              self->ShutSocket();
                          else
                              self->WriteNext();
                      });
}

// Clearing FOpen makes Send drop new blocks and keeps later bytes from the listener, while the
// queue still drains. Finish is posted rather than called, so TcpClosed never arrives inside this
// call.
void TVynTcpConnection::Close() {
    if (FConnecting) {
        FClosedRaised = true; // an attempt closed by its owner reports nothing
        ShutSocket();
        return;
    }
    FOpen = false;
    ShutWhenDrained();
    // Without a pending read nobody would notice the close.
    if (!FReading && !FSocket.is_open())
        asio::post(NetContext(), [self = shared_from_this()] { self->Finish(self->FCloseError); });
}

void TVynTcpConnection::Detach() {
    // Cleared before closing, so no handler that is still pending can reach the listener, which
    // may be destroyed right after this call.
    FListener = nullptr;
    Close();
}

void TVynTcpConnection::ShutWhenDrained() {
    if (!FWriting && !FFlushPosted && FQueue.empty()) ShutSocket();
}

// Closing cancels the pending operations; their handlers still run later, with operation_aborted.
// Errors are ignored because the peer may already be gone.
void TVynTcpConnection::ShutSocket() {
    asio::error_code ignored;
    if (FSocket.is_open()) {
        FSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        FSocket.close(ignored);
    }
}

void TVynTcpConnection::Finish(const asio::error_code& Ec) {
    if (FClosedRaised) return;
    // Set before the callback, so the first caller wins and any Finish still posted returns at
    // once.
    FClosedRaised = true;
    FOpen = false;
    FQueue.clear();
    FQueuedBytes = 0;
    ShutSocket();
    if (FListener) FListener->TcpClosed(*this, Ec);
}
