/*
 * Turns the byte stream of one TCP socket into whole packets and reports the connection's life
 * through callbacks. ConnectTo wires the socket's events to this object, received bytes gather in
 * FBuffer, and HandleReceiveData cuts packets from it for OnReceiveData. Since a callback may
 * disconnect, reconnect or free the client, code that goes on after one first checks FAlive, and
 * the delivery loop also checks FSession.
 */
#include "Vyn_NetClient.h"

TVynNetClient::TVynNetClient() : FSocket(std::make_unique<TVynNetClientSocket>()) {}

TVynNetClient::~TVynNetClient() {
    *FAlive = false;
}

void TVynNetClient::Status(const std::string& Text) {
    if (auto cb = OnStatusMessage) cb(Text);
}

void TVynNetClient::ConnectTo(const std::string& Address, const std::string& Port) {
    FBuffer.Clear();
    ++FSession;
    FSocket->OnError = [this](const std::string& Text) { Status("Client: Error " + Text); };
    // A status handler may free this client: each event goes on only while it lives.
    FSocket->OnConnectSucceed = [this] {
        Connected = true;
        auto alive = FAlive;
        Status("Client: Connected");
        if (!*alive) return;
        if (auto cb = OnConnectSucceed) cb(this);
    };
    FSocket->OnConnectFailed = [this](const std::string& Text) {
        Connected = false;
        auto alive = FAlive;
        Status("Client: Connection failed. " + Text);
        if (!*alive) return;
        if (auto cb = OnConnectFailed) cb(Text);
    };
    FSocket->OnSessionDisconnected = [this] { SessionDisconnected(); };
    FSocket->OnReceiveData = [this](const uint8_t* Data, size_t Size) { HandleReceiveData(Data, Size); };
    // A bad port or address is only posted as an event, so "Connecting.." is still reported before
    // the failure.
    FSocket->ConnectTo(Address, Port);
    Status("Client: Connecting..");
}

void TVynNetClient::SessionDisconnected() {
    // The flag is cleared before the callbacks run, so they see the client as disconnected. A
    // session that was never connected ends here without a forced disconnect.
    bool was = Connected;
    Connected = false;
    if (was) {
        auto alive = FAlive;
        Status("Client: Forced disconnect");
        if (!*alive) return;
        if (auto cb = OnForcedDisconnect) cb("Server stopped responding");
    }
}

void TVynNetClient::Disconnect() {
    ++FSession;
    // The handlers go before the socket is closed, so closing it can raise nothing here.
    FSocket->OnError = nullptr;
    FSocket->OnConnectSucceed = nullptr;
    FSocket->OnConnectFailed = nullptr;
    FSocket->OnSessionDisconnected = nullptr;
    FSocket->OnReceiveData = nullptr;
    FBuffer.Clear();
    Connected = false;
    FSocket->Disconnect();
}

void TVynNetClient::SendData(int32_t Sender, int32_t Recipient, const void* Data, uint32_t Length) {
    VYN_ASSERT(Length <= MAX_PACKET_PAYLOAD, "Packet over size limit");
    std::vector<uint8_t> packet = BuildPacket(Sender, Recipient, Data, Length);
    FSocket->SendData(packet.data(), packet.size());
}

void TVynNetClient::HandleReceiveData(const uint8_t* Data, size_t Size) {
    FBuffer.Append(Data, Size);
    std::shared_ptr<bool> alive = FAlive;
    const uint32_t session = FSession;
    while (FBuffer.Count() >= PACKET_HEADER_SIZE) {
        TVynPacketHeader h = ReadPacketHeader(FBuffer.Data());
        if (h.Length > MAX_PACKET_PAYLOAD) {
            // Any server on the master list may be hostile: a length past the limit is corrupt data,
            // never a reason to buffer without end.
            auto lost = OnForcedDisconnect;
            // The callback was copied to a local beforehand because the status handler may free
            // this client; after Status no member is touched.
            Disconnect();
            Status("Client: Error Packet over size limit (" + std::to_string(h.Length) + " bytes announced)");
            if (lost) lost("Corrupt data received from the server");
            return;
        }
        // The loop condition keeps this subtraction from wrapping. With a header and 60 bytes of a
        // 100 byte payload buffered, 100 > 60 and the packet waits for more data.
        if (h.Length > FBuffer.Count() - PACKET_HEADER_SIZE) break;
        if (auto cb = OnReceiveData) cb(this, h.Sender, FBuffer.Data() + PACKET_HEADER_SIZE, h.Length);
        // The handler may have disconnected, reconnected or freed this client.
        if (!*alive || session != FSession) return;
        // Consumed only after the handler returns, as its data pointer leads into the buffer.
        // After a session change this must not run, or it would take bytes from a buffer already
        // cleared.
        FBuffer.Consume(PACKET_HEADER_SIZE + h.Length);
    }
    FBuffer.Compact();
}
