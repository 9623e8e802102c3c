/*
 * Keeps the rooms of a game server, gathers each connection's bytes into packets, and either
 * handles a packet itself or passes it on within the sender's room. A connection starts outside
 * any room (room -1) and gets one through JoinRoom, where the first to enter becomes host. The
 * host's game info feeds the server listing and the HTML and XML status files. Status messages go
 * to a callback that may stop or destroy the server, so code that goes on to use members after one
 * sends it through Report and stops when that returns false.
 */
#include "Vyn_NetServer.h"

#include <algorithm>

#include "Vyn_Clock.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

namespace {

const char* const CRLF = "\r\n";

// Indexed directly by a room's GameState, so the order must follow the values of that enumeration.
const char* const STATE_TEXT[] = {"None", "Lobby", "Loading", "Game"};

// A dot counts only after the last slash: "/srv/status.html" becomes "/srv/status.xml", while
// "/srv.d/status" has its dot in the directory and becomes "/srv.d/status.xml".
std::string ChangeFileExt(const std::string& Name, const std::string& Ext) {
    size_t slash = Name.find_last_of('/');
    size_t dot = Name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Name + Ext;
    return Name.substr(0, dot) + Ext;
}

// The search resumes behind the inserted text, so a To that contains From is not replaced again.
// From must not be empty, or the loop would never end.
std::string ReplaceAll(std::string S, const std::string& From, const std::string& To) {
    for (size_t p = S.find(From); p != std::string::npos; p = S.find(From, p + To.size()))
        S.replace(p, From.size(), To);
    return S;
}

// A room's game time from a peer may be any double; one that cannot be shown shows as empty.
std::string SafeFormattedTime(const TMPGameInfo& Info) {
    try {
        return Info.GetFormattedTime();
    } catch (const EGameError&) {
        return "";
    }
}

} // namespace

// A comma goes before a digit when the number of digits left, that one included, divides by three.
// For 1234567 that is at 6 and 3 left, giving "1,234,567". The sign is set aside first, so -123456
// gives "-123,456" and not "-,123,456".
std::string FormatThousands(int64_t N) {
    std::string digits = std::to_string(N);
    size_t first = digits[0] == '-' ? 1 : 0;
    std::string r = digits.substr(0, first);
    for (size_t i = first; i < digits.size(); ++i) {
        if (i > first && (digits.size() - i) % 3 == 0) r += ',';
        r += digits[i];
    }
    return r;
}

// Makes text from peers fit for both markup files. Control characters and bytes 127..159 are
// dropped, and bytes from 160 up are taken as Latin-1 and written as two bytes: 0xE9 becomes 0xC3
// 0xA9. The name separator "|" passes through, which the callers rely on when they split the names
// afterwards.
std::string CleanStatusText(const std::string& Text) {
    std::string r;
    for (unsigned char c : Text) {
        // Dropped rather than escaped, so the text can open neither a tag nor an entity.
        if (c == '&' || c == '<') continue;
        if (c >= 32 && c <= 126) {
            r += char(c);
        } else if (c >= 160) {
            // The status files say they are UTF-8.
            r += char(0xC0 | (c >> 6));
            r += char(0x80 | (c & 0x3F));
        }
    }
    return r;
}

// Each client is a separate heap object, so pointers to it stay good while the list grows; they
// end when that client is removed or the list is cleared.
void TVynClientsList::Add(int32_t Handle, int32_t Room) {
    FItems.push_back(std::make_unique<TVynServerClient>(Handle, Room));
}

// Removing an unknown handle is a caller's error, so look it up first. The order of the others is
// kept, and ClientDisconnect picks the next host by that order.
void TVynClientsList::Remove(int32_t Handle) {
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& C) { return C->Handle == Handle; });
    VYN_ASSERT(it != FItems.end(), "TVynClientsList. Can not remove player");
    FItems.erase(it);
}

TVynServerClient* TVynClientsList::FindByHandle(int32_t Handle) const {
    for (const auto& c : FItems)
        if (c->Handle == Handle) return c.get();
    return nullptr;
}

TVynServerClient& TVynClientsList::Item(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Tried to access invalid client index");
    return *FItems[size_t(Index)];
}

TVynNetServer::TVynNetServer(uint16_t MaxRooms, uint16_t KickTimeout, const std::string& HTMLStatusFile,
                             const std::string& WelcomeMessage)
    : FMaxRooms(MaxRooms), FHTMLStatusFile(HTMLStatusFile), FWelcomeMessage(WelcomeMessage),
      FKickTimeout(KickTimeout) {}

// The flag is cleared first: a Report still on the stack holds its own share of it and learns from
// it that the object is gone.
TVynNetServer::~TVynNetServer() {
    *FAlive = false;
    StopListening();
}

// The callback is copied before the call, because it may replace OnStatusMessage or destroy the
// server while it runs.
void TVynNetServer::Status(const std::string& Text) {
    if (auto cb = OnStatusMessage) cb("Server: " + Text);
}

// Returns false when the callback destroyed the server, stopped it or cleared its clients. The
// caller must then return at once without touching a member or a client pointer. The flag is
// tested before FEpoch, since FEpoch can be read only while the object exists.
bool TVynNetServer::Report(const std::string& Text) {
    std::shared_ptr<bool> alive = FAlive;
    const uint32_t epoch = FEpoch;
    Status(Text);
    return *alive && epoch == FEpoch;
}

// One flag covers all the kinds of warning, so a client that keeps sending bad packets fills the
// log with a single line for as long as it is connected.
void TVynNetServer::WarnOnce(TVynServerClient& Client, const std::string& Text) {
    if (Client.Warned) return;
    Client.Warned = true;
    Status(Text);
}

void TVynNetServer::StartListening(const std::string& Port, const std::string& ServerName) {
    FRoomCount = 0;
    FRooms.clear();
    VYN_ASSERT(AddRoom(), "Assertion failure");
    FServerName = ServerName;
    // The handlers are set before the socket starts, so that the first connection already finds
    // them.
    FSocket.OnError = [this](const std::string& Text) { Status(Text); };
    FSocket.OnClientConnect = [this](int32_t H) { ClientConnect(H); };
    FSocket.OnClientDisconnect = [this](int32_t H) { ClientDisconnect(H); };
    FSocket.OnDataAvailable = [this](int32_t H, const uint8_t* D, size_t N) { RouteClientData(H, D, N); };
    FSocket.Start(Port);
    FListening = true;
    if (Report("Listening on port " + Port)) WriteStatusFiles();
}

// Raising the epoch makes a Report in progress return false. The callback goes before the socket
// is stopped, so closing the connections reports nothing; it must be set again before the next
// start. The client list is emptied separately by ClearClients.
void TVynNetServer::StopListening() {
    ++FEpoch;
    OnStatusMessage = nullptr;
    FSocket.Stop();
    FListening = false;
    FRooms.clear();
    FRoomCount = 0;
    FReserved = false;
    FOwnerKnown = false;
}

// Client pointers held further up the stack die here, and the raised epoch tells those callers so
// through Report.
void TVynNetServer::ClearClients() {
    ++FEpoch;
    FClients.Clear();
}

// Rooms are only ever appended while the server runs, so a room's number is its index and stays
// the same after the room empties. FRoomCount moves together with FRooms.
bool TVynNetServer::AddRoom() {
    if (FRoomCount >= FMaxRooms) return false;
    FRooms.emplace_back();
    ++FRoomCount;
    return true;
}

// Counted afresh from the clients each time, so there is no stored total to keep in step when one
// joins or leaves.
int32_t TVynNetServer::RoomClientCount(int32_t Room) const {
    int32_t n = 0;
    for (int32_t i = 0; i < FClients.Count(); ++i)
        if (FClients.Item(i).Room == Room) ++n;
    return n;
}

// False for an unknown handle and for a client outside any room, so a true result also guarantees
// that the client's Room is a valid index.
bool TVynNetServer::IsRoomHost(int32_t Handle) const {
    TVynServerClient* c = FClients.FindByHandle(Handle);
    return c && c->Room >= 0 && c->Room < FRoomCount && FRooms[size_t(c->Room)].Host == Handle;
}

// Connections that have joined no room, such as those that only query the server, are not counted.
int32_t TVynNetServer::GetPlayerCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < FClients.Count(); ++i)
        if (FClients.Item(i).Room != -1) ++n;
    return n;
}

std::vector<int32_t> TVynNetServer::ListedRooms() const {
    std::vector<int32_t> rooms;
    for (int32_t r = 0; r < FRoomCount; ++r)
        if (RoomClientCount(r) > 0) rooms.push_back(r);
    return rooms;
}

// Here ADDR_ROOM_ALL reaches every connected client, whatever its room and even without one,
// unlike the same address in ForwardPacket. The packet is built once and the block is shared by
// all the recipients. A message too long for one packet is reported and not sent.
void TVynNetServer::SendMessage(int32_t Recipient, TVynMessageKind Kind, int32_t Param,
                                const std::string& Text) {
    std::vector<uint8_t> payload = EncodeMessage(Kind, Param, Text);
    if (payload.size() + PACKET_HEADER_SIZE > MAX_PACKET_PAYLOAD) {
        Status("Error: Packet over size limit");
        return;
    }
    auto block = std::make_shared<const std::vector<uint8_t>>(
        BuildPacket(ADDR_SERVER, Recipient, payload.data(), uint32_t(payload.size())));
    if (Recipient == ADDR_ROOM_ALL) {
        for (int32_t i = 0; i < FClients.Count(); ++i) FSocket.SendData(FClients.Item(i).Handle, block);
    } else {
        FSocket.SendData(Recipient, block);
    }
    FBytesSent += int64_t(block->size());
}

void TVynNetServer::ClientConnect(int32_t Handle) {
    FClients.Add(Handle, -1);
    SendMessage(Handle, mk_GameVersion, 0, NET_PROTOCOL_REVISION);
    if (!FWelcomeMessage.empty()) SendMessage(Handle, mk_WelcomeMessage, 0, FWelcomeMessage);
    SendMessage(Handle, mk_ServerName, 0, FServerName);
    // The client needs this handle for all it sends: RouteClientData rejects a packet whose sender
    // field is not the handle of its connection.
    SendMessage(Handle, mk_IndexOnServer, Handle, "");
}

// The room number is copied first, because Remove destroys the client. A client outside any room
// leaves without a report or a notice to others. The notice goes out after the removal, so it is
// not sent to the connection that has gone.
void TVynNetServer::ClientDisconnect(int32_t Handle) {
    TVynServerClient* c = FClients.FindByHandle(Handle);
    if (!c) {
        Status("Warning: Client " + std::to_string(Handle) + " was already disconnected");
        return;
    }
    const int32_t room = c->Room;
    if (room != -1 && !Report("Client " + std::to_string(Handle) + " has disconnected")) return;
    FClients.Remove(Handle);
    if (room == -1) return;
    SendMessage(ADDR_ROOM_ALL, mk_ClientLost, Handle, "");
    if (room < FRoomCount && FRooms[size_t(room)].Host == Handle) {
        // A handle of 0 means nobody, both here and in a room's Host. The first remaining member
        // in list order takes over: if host 5 leaves a room holding 5, 7 and 9, then 7 becomes
        // host.
        int32_t next = 0;
        for (int32_t i = 0; i < FClients.Count() && next == 0; ++i)
            if (FClients.Item(i).Room == room) next = FClients.Item(i).Handle;
        if (next != 0) {
            FRooms[size_t(room)].Host = next;
            SendMessage(ADDR_ROOM_ALL, mk_ReassignHost, next, "");
            if (!Report("Reassigned hosting rights for room " + std::to_string(room) + " to " +
                        std::to_string(next)))
                return;
        } else {
            // Without a host the next client to join takes the room over, and the old game's info
            // must not be listed for it.
            FRooms[size_t(room)].Host = 0;
            FRooms[size_t(room)].GameInfo = TMPGameInfo();
        }
    }
    WriteStatusFiles();
}

// Data arrives in pieces of any size, so it is appended to the client's buffer and packets are
// taken off the front while a whole one is there. An incomplete packet stays for the next call.
void TVynNetServer::RouteClientData(int32_t Handle, const uint8_t* Data, size_t Size) {
    TVynServerClient* c = FClients.FindByHandle(Handle);
    if (!c) {
        Status("Warning: Data Available from an unassigned client");
        return;
    }
    c->Buffer.Append(Data, Size);
    for (;;) {
        // A message handled below may have closed this connection or cleared the clients.
        c = FClients.FindByHandle(Handle);
        if (!c || !FSocket.IsOpen(Handle)) return;
        if (c->Buffer.Count() < PACKET_HEADER_SIZE) break;
        TVynPacketHeader h = ReadPacketHeader(c->Buffer.Data());
        // Checked as soon as the header is complete, so a damaged length is never waited for. The
        // whole buffer is thrown away because a bad header leaves no way to tell where the next
        // packet begins.
        if (h.Sender != Handle || !IsValidRecipient(h.Recipient) || h.Length > MAX_PACKET_PAYLOAD) {
            c->Buffer.Clear();
            Status("Warning: Corrupt data received from client " + std::to_string(Handle));
            return;
        }
        // The header is known to be in the buffer by now, so the subtraction cannot wrap below
        // zero.
        if (h.Length > c->Buffer.Count() - PACKET_HEADER_SIZE) break;
        const size_t total = PACKET_HEADER_SIZE + h.Length;
        if (h.Recipient == ADDR_SERVER) {
            // The payload is copied and consumed before it is handled, because the handler may
            // remove the client and its buffer with it.
            std::vector<uint8_t> payload(c->Buffer.Data() + PACKET_HEADER_SIZE, c->Buffer.Data() + total);
            c->Buffer.Consume(total);
            HandleServerMessage(Handle, payload.data(), h.Length);
        } else {
            auto packet =
                std::make_shared<const std::vector<uint8_t>>(c->Buffer.Data(), c->Buffer.Data() + total);
            c->Buffer.Consume(total);
            ForwardPacket(*c, h.Recipient, packet);
        }
    }
    c->Buffer.Compact();
}

void TVynNetServer::ForwardPacket(TVynServerClient& From, int32_t Recipient,
                                  const TVynTcpConnection::TBlock& Packet) {
    const int32_t room = From.Room;
    // Only members of a room talk to each other; query connections and clients of no room talk to
    // the server alone.
    if (room < 0 || room >= FRoomCount) {
        WarnOnce(From, "Warning: Client " + std::to_string(From.Handle) + " sent a packet outside of a room");
        return;
    }
    // The message kind is the first byte of the payload. A packet with no payload gets 0xFF in its
    // place and is refused by the size test below.
    const TVynMessageKind kind =
        TVynMessageKind(Packet->size() > PACKET_HEADER_SIZE ? (*Packet)[PACKET_HEADER_SIZE] : 0xFF);
    if (Packet->size() <= PACKET_HEADER_SIZE || kind >= MESSAGE_KIND_COUNT || IsServerOnlyKind(kind) ||
        (IsHostOnlyKind(kind) && FRooms[size_t(room)].Host != From.Handle)) {
        WarnOnce(From, "Warning: Client " + std::to_string(From.Handle) + " sent a message it may not send");
        return;
    }
    // The positive list of kinds has been passed; what is left is where to send. A packet for the
    // host of a room without one is dropped silently.
    switch (Recipient) {
    case ADDR_ROOM_HOST:
        if (FRooms[size_t(room)].Host != 0) FSocket.SendData(FRooms[size_t(room)].Host, Packet);
        break;
    case ADDR_ROOM_ALL:
    case ADDR_ROOM_OTHERS:
        for (int32_t i = 0; i < FClients.Count(); ++i) {
            const TVynServerClient& c = FClients.Item(i);
            if (c.Room == room && (Recipient == ADDR_ROOM_ALL || c.Handle != From.Handle))
                FSocket.SendData(c.Handle, Packet);
        }
        break;
    // Any other recipient is taken as a client handle, and it gets the packet only when it sits in
    // the sender's own room.
    default: {
        TVynServerClient* target = FClients.FindByHandle(Recipient);
        if (target && target->Room == room)
            FSocket.SendData(Recipient, Packet);
        else
            WarnOnce(From,
                     "Warning: Client " + std::to_string(From.Handle) + " sent a packet to another room");
    }
    }
}

void TVynNetServer::HandleServerMessage(int32_t Handle, const uint8_t* Data, uint32_t Size) {
    FBytesReceived += Size;
    TVynServerClient* c = FClients.FindByHandle(Handle);
    if (!c) {
        Status("Warning: Received data from an unassigned client");
        return;
    }
    TVynNetMessage m;
    std::string error;
    if (!DecodeMessage(Data, Size, m, error)) {
        WarnOnce(*c, "Warning: Malformed message from client " + std::to_string(Handle) + ": " + error);
        return;
    }
    switch (m.Kind) {
    case mk_JoinRoom:
        JoinRoom(Handle, m.Int);
        break;
    case mk_SetGameInfo:
        if (IsRoomHost(Handle)) {
            // Decoded into a temporary, so damaged text leaves the room's current info as it was.
            // Info from a client that is not host is ignored without a warning.
            TMPGameInfo info;
            if (NetTryDecode([&] { info.LoadFromText(m.Text); }, error)) {
                FRooms[size_t(c->Room)].GameInfo = info;
                WriteStatusFiles();
            } else {
                WarnOnce(*c,
                         "Warning: Malformed room info from client " + std::to_string(Handle) + ": " + error);
            }
        }
        break;
    case mk_KickPlayer: {
        TVynServerClient* k = FClients.FindByHandle(m.Int);
        // The target's room must be hosted by the sender, so a host can remove members of its own
        // room only.
        if (k && k->Room >= 0 && k->Room < FRoomCount && FRooms[size_t(k->Room)].Host == Handle) {
            SendMessage(m.Int, mk_Kicked, 0, "You were kicked by the host");
            FSocket.Kick(m.Int);
        }
        break;
    }
    case mk_GetServerInfo:
        SendMessage(Handle, mk_ServerInfo, 0, GetServerInfo());
        break;
    case mk_Pong:
        // A stamp of 0 means no ping is waiting, so a second or unasked reply changes nothing. The
        // unsigned subtraction stays right when the millisecond clock wraps, and the result is
        // capped to fit 16 bits: 70000 ms is stored as 65535.
        if (c->PingStamp != 0) {
            c->Ping = uint16_t(std::min<uint32_t>(65535, GetTimeMs() - c->PingStamp));
            c->PingStamp = 0;
        }
        break;
    default:
        break;
    }
}

// Room may be an existing number, the current room count to open a new one, or -1 for any empty
// room. With rooms 0..2, asking for 3 opens a room and asking for 4 is refused. A refused client
// is told why and then disconnected; one already in a room is ignored.
void TVynNetServer::JoinRoom(int32_t Handle, int32_t Room) {
    TVynServerClient* c = FClients.FindByHandle(Handle);
    if (!c || c->Room != -1) return;
    std::string refusal;
    if (Room == FRoomCount) {
        if (!AddRoom()) refusal = "Room limit reached";
    } else if (Room == -1) {
        // Setting Room also ends the loop, so the lowest empty room is taken. A new one is opened
        // only when none is empty.
        for (int32_t r = 0; r < FRoomCount && Room == -1; ++r)
            if (RoomClientCount(r) == 0) Room = r;
        if (Room == -1) {
            if (AddRoom())
                Room = FRoomCount - 1;
            else
                refusal = "Server is full";
        }
    } else if (Room < 0 || Room >= FRoomCount) {
        refusal = "Invalid room number";
    }
    bool owner = false;
    // While hosting is reserved, a room without a host opens only to the connection whose remote
    // address and port equal FOwner. Rooms that already have a host can be joined as usual. Room
    // is a valid index here because every other case has set a refusal.
    if (refusal.empty() && FReserved && FRooms[size_t(Room)].Host == 0) {
        asio::ip::tcp::endpoint from;
        owner = FOwnerKnown && FSocket.RemoteEndpoint(Handle, from) && from == FOwner;
        // Whoever reaches a new room first must not take it from the player who opened it.
        if (!owner) refusal = "The room is not open yet";
    }
    if (!refusal.empty()) {
        SendMessage(Handle, mk_RefuseToJoin, 0, refusal);
        FSocket.Kick(Handle);
        return;
    }
    if (!Report("Client " + std::to_string(Handle) + " has connected to room " + std::to_string(Room)))
        return;
    c->Room = Room;
    if (FRooms[size_t(Room)].Host == 0) {
        // The reservation is used up by the owner's entry, and from then on any client may take a
        // room without a host.
        if (owner) FReserved = false;
        FRooms[size_t(Room)].Host = Handle;
        SendMessage(Handle, mk_HostingRights, 0, "");
        if (!Report("Host rights assigned to " + std::to_string(Handle))) return;
    }
    SendMessage(Handle, mk_ConnectedToRoom, Room, "");
    if (MeasurePings()) WriteStatusFiles();
}

// With the owner still unknown, nobody can enter a room without a host until the other overload
// names the endpoint.
void TVynNetServer::ReserveHosting() {
    FReserved = true;
    FOwnerKnown = false;
}

void TVynNetServer::ReserveHosting(const asio::ip::tcp::endpoint& Owner) {
    FReserved = true;
    FOwnerKnown = true;
    FOwner = Owner;
}

// The layout is a count, then a handle and a 16-bit ping for each client, including those outside
// any room.
std::string TVynNetServer::GetPingInfo() const {
    TVynMemoryStream s;
    s.WriteInteger(FClients.Count());
    for (int32_t i = 0; i < FClients.Count(); ++i) {
        s.WriteInteger(FClients.Item(i).Handle);
        s.WriteWord(FClients.Item(i).Ping);
    }
    return s.ReadAsText();
}

// Lists the occupied rooms and, while the limit allows, one more entry that a player can use to
// open a game. Of rooms 0..2 with only 1 empty, that entry is 1; with all three occupied it is 3,
// the number for which JoinRoom opens a new room.
std::string TVynNetServer::GetServerInfo() const {
    std::vector<int32_t> rooms = ListedRooms();
    const bool freeEntry = int64_t(rooms.size()) < FMaxRooms;
    TVynMemoryStream s;
    s.WriteInteger(int32_t(rooms.size()) + (freeEntry ? 1 : 0));
    for (int32_t r : rooms) {
        s.WriteInteger(r);
        s.WriteString(FRooms[size_t(r)].GameInfo.GetAsText());
    }
    if (freeEntry) {
        int32_t free = FRoomCount;
        for (int32_t r = 0; r < FRoomCount && free == FRoomCount; ++r)
            if (RoomClientCount(r) == 0) free = r;
        s.WriteInteger(free);
        s.WriteString(FEmptyGameInfo.GetAsText());
    }
    return s.ReadAsText();
}

// Sends out the pings known so far, then starts a new measurement for each client that has none
// waiting. A client that still owes a reply is not pinged again, so its stamp keeps the age of the
// oldest unanswered ping. Returns false when a report ended the server or its client list, and the
// caller must then stop too.
bool TVynNetServer::MeasurePings() {
    uint32_t now = GetTimeMs();
    if (now == 0) now = 1; // a stamp of 0 means no ping is outstanding
    SendMessage(ADDR_ROOM_ALL, mk_PingInfo, 0, GetPingInfo());
    // Runs from the end, so that a client leaving the list when it is kicked does not shift the
    // ones still to be visited.
    for (int32_t i = FClients.Count() - 1; i >= 0; --i) {
        TVynServerClient& c = FClients.Item(i);
        if (c.PingStamp == 0) {
            c.PingStamp = now;
            // The limit is in seconds and the stamps in milliseconds: with a timeout of 20, a
            // client is dropped after more than 20000 ms without a reply.
            SendMessage(c.Handle, mk_Ping, 0, "");
        } else if (now - c.PingStamp > uint32_t(FKickTimeout) * 1000u) {
            const int32_t h = c.Handle;
            if (!Report("Client timed out " + std::to_string(h))) return false;
            SendMessage(h, mk_Kicked, 0, "Disconnected by the server: Timeout detected");
            FSocket.Kick(h);
        }
    }
    return true;
}

std::string TVynNetServer::StatusHTML() const {
    std::string s;
    s += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
    s += CRLF;
    for (const char* line : {"<HTML>", "<HEAD>", "  <TITLE>Qor Vantor Server Status</TITLE>",
                             "  <meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">",
                             "</HEAD>", "<BODY>", "<TABLE border=\"1\">", "<TR>"}) {
        s += line;
        s += CRLF;
    }
    for (const char* title : {"Room ID", "State", "Player Count", "Map", "Game Time", "Player Names"}) {
        s += std::string("<TD><b>") + title + "</b></TD>";
        s += CRLF;
    }
    s += "</TR>";
    s += CRLF;
    for (int32_t r : ListedRooms()) {
        const TMPGameInfo& g = FRooms[size_t(r)].GameInfo;
        // Names are cleaned first and only then is "|" turned into ", ". The trailing "&nbsp;" is
        // added after cleaning, which would strip its ampersand, and keeps a cell from being
        // empty.
        s += "<TR><TD>" + std::to_string(r) + "</TD><TD>" + STATE_TEXT[g.GameState] + "</TD><TD>" +
             std::to_string(g.PlayerCount) + "</TD><TD>" + CleanStatusText(g.Map) + "&nbsp;</TD><TD>" +
             CleanStatusText(SafeFormattedTime(g)) + "&nbsp;</TD><TD>" +
             ReplaceAll(CleanStatusText(g.Players), "|", ", ") + "</TD></TR>";
        s += CRLF;
    }
    s += "</TABLE>";
    s += CRLF;
    s += "<p>Total sent: " + FormatThousands(FBytesSent) + " bytes</p>";
    s += CRLF;
    s += "<p>Total received: " + FormatThousands(FBytesReceived) + " bytes</p>";
    s += CRLF;
    s += "</BODY>";
    s += CRLF;
    s += "</HTML>";
    return s;
}

std::string TVynNetServer::StatusXML() const {
    std::vector<int32_t> rooms = ListedRooms();
    int64_t players = 0;
    // Summed from what the hosts report for their games, not from the connected clients, so it can
    // differ from GetPlayerCount.
    for (int32_t r : rooms) players += FRooms[size_t(r)].GameInfo.PlayerCount;
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
    s += CRLF;
    s += "<server>";
    s += CRLF;
    s += "  <roomcount>" + std::to_string(rooms.size()) + "</roomcount>" + CRLF;
    s += "  <playercount>" + std::to_string(players) + "</playercount>" + CRLF;
    s += "  <bytessent>" + std::to_string(FBytesSent) + "</bytessent>" + CRLF;
    s += "  <bytesreceived>" + std::to_string(FBytesReceived) + "</bytesreceived>" + CRLF;
    for (int32_t r : rooms) {
        const TMPGameInfo& g = FRooms[size_t(r)].GameInfo;
        s += "  <room id=\"" + std::to_string(r) + "\">" + CRLF;
        s += std::string("    <state>") + STATE_TEXT[g.GameState] + "</state>" + CRLF;
        s += "    <roomplayercount>" + std::to_string(g.PlayerCount) + "</roomplayercount>" + CRLF;
        s += "    <map>" + CleanStatusText(g.Map) + "</map>" + CRLF;
        s += "    <gametime>" + CleanStatusText(SafeFormattedTime(g)) + "</gametime>" + CRLF;
        // Cleaned before splitting, so each name can go into its element as it is. "Ann|Bob" gives
        // two player elements on lines of their own, while a room without names gets an empty
        // players element on one line.
        std::string players = CleanStatusText(g.Players);
        std::string p;
        if (!players.empty()) {
            p = CRLF;
            std::vector<std::string> names;
            SplitIntoList(names, players, "|");
            for (size_t i = 0; i < names.size(); ++i) {
                if (i > 0) p += CRLF;
                p += "      <player>" + names[i] + "</player>";
            }
            p += CRLF;
            p += "    ";
        }
        s += "    <players>" + p + "</players>" + CRLF;
        s += "  </room>";
        s += CRLF;
    }
    s += "</server>";
    return s;
}

// An empty file name turns the status files off. A relative one is placed under ExeDir, and the
// XML file goes beside the HTML file with only the extension changed. The HTML is written first,
// so if that fails the XML is not attempted in this round.
void TVynNetServer::WriteStatusFiles() {
    if (FHTMLStatusFile.empty()) return;
    std::string html = FixPath(FHTMLStatusFile);
    if (html.front() != '/') html = ExeDir + html;
    try {
        std::string text = StatusHTML();
        WriteFileAtomic(html, text.data(), text.size());
        text = StatusXML();
        WriteFileAtomic(ChangeFileExt(html, ".xml"), text.data(), text.size());
    } catch (const EGameError& E) {
        // A locked or read-only status file must not stop the server.
        Status("Warning: " + E.Message());
    }
}
