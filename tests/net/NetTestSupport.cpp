/*
 * Drives the network tests from a single test thread: PumpUntil calls NetPoll again and again and
 * tests a condition between the polls, and the waits of both peers are built on it. TTestPeer
 * decodes what its client delivers and needs the handle from the greeting before it can send.
 * TRawPeer skips the decoding and gathers plain bytes. TStandInMaster answers HTTP from its own
 * thread, so the lists it shares with the test are reached under a mutex.
 */
#include "NetTestSupport.h"

#include <httplib.h>

#include <chrono>
#include <map>

#include "Vyn_NetSocket.h"

// Done is tested before the clock, so a condition that already holds succeeds even with a limit of
// 0, and whatever the last poll brought still counts. The limit is looked at only between rounds,
// so a slow Done or NetPoll can overrun it.
bool PumpUntil(const std::function<bool()>& Done, int MaxMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(MaxMs);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        NetPoll();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void PumpFor(int Ms) {
    // The condition never holds, so the loop always runs to its limit and the false it returns
    // carries no news.
    PumpUntil([] { return false; }, Ms);
}

TTestPeer::TTestPeer() {
    Client.OnReceiveData = [this](TVynNetClient*, int32_t Sender, const uint8_t* Data, uint32_t Length) {
        TReceived r{Sender, {}};
        std::string error;
        // What does not decode is dropped before anything is recorded, so Received holds whole
        // messages only.
        if (!DecodeMessage(Data, Length, r.Msg, error)) return;
        if (r.Msg.Kind == mk_IndexOnServer) Handle = r.Msg.Int;
        // The answer goes out under Handle, so the greeting has to be stored first.
        if (r.Msg.Kind == mk_Ping && AnswerPings) Send(ADDR_SERVER, mk_Pong);
        Received.push_back(std::move(r));
    };
    Client.OnForcedDisconnect = [this](const std::string&) { Lost = true; };
}

bool TTestPeer::Connect(uint16_t Port) {
    Client.ConnectTo("127.0.0.1", std::to_string(Port));
    // Handle starts at 0 and is never reset, so this wait tells something only for a peer's first
    // connection.
    return PumpUntil([this] { return Handle != 0; });
}

bool TTestPeer::ConnectAndJoin(uint16_t Port, int32_t Room) {
    if (!Connect(Port)) return false;
    Send(ADDR_SERVER, mk_JoinRoom, Room);
    return PumpUntil([this] { return Has(mk_ConnectedToRoom); });
}

void TTestPeer::Send(int32_t Recipient, TVynMessageKind Kind, int32_t Param, const std::string& Text) {
    std::vector<uint8_t> p = EncodeMessage(Kind, Param, Text);
    Client.SendData(Handle, Recipient, p.data(), uint32_t(p.size()));
}

std::vector<TReceived> TTestPeer::Of(TVynMessageKind Kind) const {
    // Messages are copied in the order of arrival, so the result stays usable after ClearReceived
    // or further traffic.
    std::vector<TReceived> r;
    for (const TReceived& x : Received)
        if (x.Msg.Kind == Kind) r.push_back(x);
    return r;
}

struct TStandInMaster::TImpl {
    httplib::Server Server;
    int Port = 0;
    std::thread Thread;
    mutable std::mutex Lock;
    std::vector<std::string> Targets;
    std::map<std::string, std::string> Replies;
};

TStandInMaster::TStandInMaster() : FImpl(std::make_unique<TImpl>()) {
    TImpl* impl = FImpl.get();
    impl->Server.Get(".*", [impl](const httplib::Request& Req, httplib::Response& Res) {
        std::lock_guard<std::mutex> g(impl->Lock);
        // Recorded before the reply is looked up, so a request answered with 404 counts too. The
        // target keeps the query while the path lacks it: "/maps.php?map=Duel" finds the reply set
        // for "/maps.php".
        impl->Targets.push_back(Req.target);
        auto it = impl->Replies.find(Req.path);
        if (it == impl->Replies.end()) {
            Res.status = 404;
            return;
        }
        Res.set_content(it->second, "text/plain");
    });
    // One request per connection, so stopping never waits on an idle keep-alive.
    impl->Server.set_keep_alive_max_count(1);
    // Binding here and not on the thread makes Port known before the constructor returns.
    impl->Port = impl->Server.bind_to_any_port("127.0.0.1");
    impl->Thread = std::thread([impl] { impl->Server.listen_after_bind(); });
}

TStandInMaster::~TStandInMaster() {
    // Stopping ends the listen call on the thread. The join must follow before FImpl goes, since
    // the thread works on it.
    FImpl->Server.stop();
    FImpl->Thread.join();
}

std::string TStandInMaster::Address() const {
    return "http://127.0.0.1:" + std::to_string(FImpl->Port) + "/";
}

void TStandInMaster::SetReply(const std::string& Path, const std::string& Body) {
    std::lock_guard<std::mutex> g(FImpl->Lock);
    FImpl->Replies[Path] = Body;
}

std::vector<std::string> TStandInMaster::Targets() const {
    std::lock_guard<std::mutex> g(FImpl->Lock);
    return FImpl->Targets;
}

size_t TStandInMaster::RequestCount() const {
    return Targets().size();
}

uint16_t ClosedPort() {
    // Port 0 lets the system pick a free port. Closing the acceptor leaves it without a listener,
    // until some program takes it again.
    asio::ip::tcp::acceptor a(NetContext(), asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    uint16_t port = a.local_endpoint().port();
    a.close();
    return port;
}

TRawPeer::TRawPeer(uint16_t Port) : Socket(NetContext()) {
    Socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), Port));
    Socket.non_blocking(true);
}

void TRawPeer::Write(const std::vector<uint8_t>& Bytes) {
    // A non-blocking write could stop with "would block" once the send buffer is full, so the
    // socket blocks just for this call.
    Socket.non_blocking(false);
    asio::write(Socket, asio::buffer(Bytes));
    Socket.non_blocking(true);
}

bool TRawPeer::ReadSome() {
    uint8_t buf[4096];
    asio::error_code ec;
    size_t n = Socket.read_some(asio::buffer(buf), ec);
    // With nothing waiting, ec is "would block" and n is 0: no bytes are added and Closed stays as
    // it was.
    if (!ec) Bytes.insert(Bytes.end(), buf, buf + n);
    if (ec == asio::error::eof || ec == asio::error::connection_reset) Closed = true;
    return n > 0;
}

bool TRawPeer::ReadUntil(size_t Count, int MaxMs) {
    return PumpUntil(
               [&] {
                   ReadSome();
                   // A close ends the wait early, so the size is tested once more below: 2 bytes
                   // and a close with Count 4 give false.
                   return Bytes.size() >= Count || Closed;
               },
               MaxMs) &&
           Bytes.size() >= Count;
}
