#pragma once
// Peers, pumping and a stand-in master server for the network tests. Everything runs on 127.0.0.1
// with ports the system picks, in loops with a bound.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Vyn_NetClient.h"
#include "Vyn_NetSocket.h"
#include "Vyn_NetworkTypes.h"

// Polls the network until Done holds or about MaxMs of wall time have passed.
bool PumpUntil(const std::function<bool()>& Done, int MaxMs = 3000);
// Polls for a while, for checks that something does not happen.
void PumpFor(int Ms);

struct TReceived {
    int32_t Sender;
    TVynNetMessage Msg;
};

// A player's end of a connection: records every decoded message it gets, answers pings when asked.
class TTestPeer {
public:
    TTestPeer();
    // Connects and waits for the greeting (the own handle).
    bool Connect(uint16_t Port);
    // Connects, asks for the room and waits for the confirmation.
    bool ConnectAndJoin(uint16_t Port, int32_t Room);
    void Send(int32_t Recipient, TVynMessageKind Kind, int32_t Param = 0, const std::string& Text = "");
    // Messages of the kind received so far.
    std::vector<TReceived> Of(TVynMessageKind Kind) const;
    bool Has(TVynMessageKind Kind) const { return !Of(Kind).empty(); }
    void ClearReceived() { Received.clear(); }

    TVynNetClient Client;
    int32_t Handle = 0;
    bool AnswerPings = true;
    bool Lost = false; // the server closed the connection
    std::vector<TReceived> Received;
};

// A bare socket for greeting bytes and hostile input: written blocking, read without waiting.
class TRawPeer {
public:
    explicit TRawPeer(uint16_t Port);
    void Write(const std::vector<uint8_t>& Bytes);
    // Appends what has arrived to Bytes; true when something did.
    bool ReadSome();
    // Pumps until Count bytes have arrived; false when they did not.
    bool ReadUntil(size_t Count, int MaxMs = 3000);

    asio::ip::tcp::socket Socket;
    std::vector<uint8_t> Bytes;
    bool Closed = false;
};

// A small HTTP server on its own thread standing in for the master server: it records every request
// target and answers each path with the body set for it (404 for paths with none).
class TStandInMaster {
public:
    TStandInMaster();
    ~TStandInMaster();
    // "http://127.0.0.1:port/"
    std::string Address() const;
    void SetReply(const std::string& Path, const std::string& Body);
    std::vector<std::string> Targets() const;
    size_t RequestCount() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A port on 127.0.0.1 that nobody listens on.
uint16_t ClosedPort();
