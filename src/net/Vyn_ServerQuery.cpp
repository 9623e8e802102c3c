/*
 * Fetches the announced servers from the master server, asks them for their rooms over a fixed
 * pool of connections, and keeps the rooms sorted. A list reply replaces both lists and gives each
 * query a server, as far as they last. A query connects, learns its handle, requests the server
 * info and passes the answer up, where rooms are added, the ping is set and the list is sorted.
 * UpdateStateIdle must be called regularly: only there does a query end, by answer, refusal or
 * time-out, and take the next server from the shared position.
 */
#include "Vyn_ServerQuery.h"

#include <algorithm>

#include "Vyn_Clock.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Stream.h"

namespace {

// Sorting rank of a game state: lobbies come first in ascending order, and states not named here
// come last.
int StateRank(TMPGameState State) {
    switch (State) {
    case mgs_Lobby:
        return 1;
    case mgs_Loading:
        return 2;
    case mgs_Game:
        return 3;
    default:
        return 4;
    }
}

// Compares byte by byte, folding only a-z to upper case; other bytes compare as unsigned values.
// When one text begins the other, the shorter comes first: "Abc" against "abcd" gives -1.
int CompareText(const std::string& A, const std::string& B) {
    size_t n = std::min(A.size(), B.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char a = A[i], b = B[i];
        if (a >= 'a' && a <= 'z') a -= 32;
        if (b >= 'a' && b <= 'z') b -= 32;
        if (a != b) return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

} // namespace

void TVynServerList::AddServer(const std::string& Name, const std::string& IP, const std::string& Port,
                               uint16_t Ping) {
    FServers.push_back({Name, IP, Port, Ping});
}

void TVynServerList::Clear() {
    FServers.clear();
    // Back to before the first server, since TakeNextServer advances before it reads.
    FQueryPosition = -1;
}

void TVynServerList::LoadFromText(const std::string& Text) {
    Clear();
    std::string text = Text;
    // Without this, lines ending in CR LF would leave a '\r' on the port.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::vector<std::string> lines, pieces;
    SplitIntoList(lines, text, "\n");
    for (const std::string& line : lines) {
        // A line that does not split into exactly three pieces is skipped, so a name containing a
        // comma drops its server. The ping stays 0 until an answer arrives.
        SplitIntoList(pieces, line, ",");
        // The master server lists what anybody announced: the name is shown as typed.
        if (pieces.size() == 3) AddServer(EscapeChatMarkup(pieces[0]), pieces[1], pieces[2], 0);
    }
}

// All queries share the position, so each server is handed out once per list. With 20 servers, 16
// queries start on 0 to 15 and the first to end takes 16. Once none are left, the query is
// disconnected.
void TVynServerList::TakeNextServer(TVynQuery& Query) {
    if (FQueryPosition < Count() - 1) {
        ++FQueryPosition;
        const TVynServerInfo& s = FServers[size_t(FQueryPosition)];
        Query.PerformQuery(s.IP, s.Port, FQueryPosition);
    } else {
        Query.Disconnect();
    }
}

void TVynServerList::SetPing(int32_t Index, uint32_t Ping) {
    if (Index < 0 || Index >= Count()) throw ERangeError();
    FServers[size_t(Index)].Ping = CheckedCast<uint16_t>(Ping);
}

const TVynServerInfo& TVynServerList::Server(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw ERangeError();
    return FServers[size_t(Index)];
}

TVynServerInfo TVynServerList::GetServer(int32_t Index) const {
    return Server(Index);
}

void TVynRoomList::AddRoom(int32_t ServerIndex, int32_t RoomID, const TMPGameInfo& GameInfo, bool OnlyRoom) {
    FRooms.push_back({ServerIndex, RoomID, OnlyRoom, GameInfo});
}

void TVynRoomList::LoadFromStream(int32_t ServerIndex, TVynMemoryStream& S) {
    S.SetPosition(0);
    // Each entry holds at least a room number and a string length.
    const int32_t n = S.ReadCount(6, MAX_ROOMS_PER_SERVER);
    if (Count() + n > MAX_ROOMS) throw EStreamError("Too many rooms listed");
    // Filled aside and appended only when every entry has been read, so an exception midway leaves
    // FRooms as it was.
    std::vector<TVynRoomInfo> rooms(static_cast<size_t>(n));
    for (TVynRoomInfo& r : rooms) {
        r.ServerIndex = ServerIndex;
        r.RoomID = S.ReadInteger();
        r.GameInfo.LoadFromText(S.ReadString());
        // A room's host wrote these: shown as typed ("|" parts the players' names).
        r.GameInfo.Map = EscapeChatMarkup(r.GameInfo.Map);
        r.GameInfo.Players = EscapePeerText(r.GameInfo.Players);
        r.OnlyRoom = n == 1;
    }
    FRooms.insert(FRooms.end(), rooms.begin(), rooms.end());
}

void TVynRoomList::SwapRooms(int32_t I, int32_t J) {
    std::swap(FRooms.at(size_t(I)), FRooms.at(size_t(J)));
}

TVynRoomInfo TVynRoomList::GetRoom(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw ERangeError();
    return FRooms[size_t(Index)];
}

TVynQuery::TVynQuery() : FNetClient(std::make_unique<TVynNetClient>()) {}

void TVynQuery::PerformQuery(const std::string& Address, const std::string& Port, int32_t ServerIndex) {
    FActive = true;
    FDone = false;
    FServerIndex = ServerIndex;
    // The time-out runs from here and covers connecting, the handle and the answer together.
    FStartTime = GetTimeMs();
    FNetClient->Disconnect();
    // Only the data callback: a connection that fails is noticed by the time-out.
    FNetClient->OnReceiveData = [this](TVynNetClient*, int32_t, const uint8_t* Data, uint32_t Length) {
        PacketReceive(Data, Length);
    };
    FNetClient->ConnectTo(Address, Port);
}

void TVynQuery::Disconnect() {
    FNetClient->Disconnect();
    FNetClient->OnReceiveData = nullptr;
}

void TVynQuery::PacketSend(int32_t Recipient, TVynMessageKind Kind) {
    std::vector<uint8_t> payload = EncodeMessage(Kind, 0, "");
    FNetClient->SendData(FIndexOnServer, Recipient, payload.data(), uint32_t(payload.size()));
}

void TVynQuery::PacketReceive(const uint8_t* Data, uint32_t Length) {
    // Once done, further messages are ignored until the next PerformQuery, so a repeated server
    // info cannot add its rooms twice.
    if (!FActive || FDone) return;
    TVynNetMessage m;
    std::string error;
    if (!DecodeMessage(Data, Length, m, error)) {
        LogLine("Server query: malformed message dropped: " + error);
        return;
    }
    switch (m.Kind) {
    case mk_IndexOnServer:
        if (m.Int < FIRST_CLIENT_HANDLE) {
            FDone = true; // not a handle this server could have given
            break;
        }
        // Stored before sending, because PacketSend uses it as the sender. The stamp is taken just
        // before the request, so the ping leaves out the time spent connecting.
        FIndexOnServer = m.Int;
        FPingStamp = GetTimeMs();
        PacketSend(ADDR_SERVER, mk_GetServerInfo);
        break;
    case mk_GameVersion:
        // Another protocol revision ends the query without data; a matching one just keeps waiting
        // for the server info.
        if (m.Text != NET_PROTOCOL_REVISION) FDone = true;
        break;
    case mk_ServerInfo:
        if (auto cb = OnServerData) cb(FServerIndex, m.Text, FPingStamp);
        // Only marked here; UpdateStateIdle moves on later, so the connection is not replaced
        // inside its own receive callback.
        FDone = true;
        break;
    default:
        break;
    }
}

void TVynQuery::UpdateStateIdle() {
    if (!FActive) return;
    // Ends silent servers and failed connections alike: at 5000 ms the query still waits, at 5001
    // it is done.
    if (GetTimeMs() - FStartTime > QUERY_TIMEOUT_MS) FDone = true;
    if (FDone) {
        // Cleared first: the done handler starts the next server on this query.
        FDone = false;
        FActive = false;
        if (auto cb = OnQueryDone) cb(*this);
    }
}

TVynServerQuery::TVynServerQuery(const std::string& MasterServerAddress)
    : FMasterServer(MasterServerAddress) {
    FMasterServer.OnServerList = [this](const std::string& Text) { ReceiveServerList(Text); };
    FMasterServer.OnAnnouncements = [this](const std::string& Text) {
        if (auto cb = OnAnnouncements) cb(EscapePeerText(Text));
    };
    // These handlers hold this object's address, which is why the class cannot be copied.
    for (TVynQuery& q : FQuery) {
        q.OnServerData = [this](int32_t I, const std::string& T, uint32_t P) { ServerDataReceive(I, T, P); };
        q.OnQueryDone = [this](TVynQuery& Q) { QueryDone(Q); };
    }
}

void TVynServerQuery::RefreshList() {
    if (NoMasterServer()) {
        ReceiveServerList("");
        return;
    }
    FMasterServer.QueryServerList();
}

void TVynServerQuery::FetchAnnouncements(const std::string& LocaleCode) {
    FMasterServer.FetchAnnouncements(LocaleCode);
}

void TVynServerQuery::SendMapInfo(const std::string& MapName, int32_t PlayerCount) {
    FMasterServer.SendMapInfo(MapName, PlayerCount);
}

// Reorders the rooms without raising OnListUpdated; the caller reads the new order from Rooms.
void TVynServerQuery::SetSortMethod(TServerSortMethod Method) {
    FSortMethod = Method;
    Sort();
}

void TVynServerQuery::UpdateStateIdle() {
    FMasterServer.UpdateStateIdle();
    for (TVynQuery& q : FQuery) q.UpdateStateIdle();
}

void TVynServerQuery::ListUpdated() {
    if (auto cb = OnListUpdated) cb(this);
}

void TVynServerQuery::ReceiveServerList(const std::string& Text) {
    FCountFinished = 0;
    FServers.LoadFromText(Text);
    // Rooms refer to servers by index, so those of the previous list would now point at the wrong
    // entries.
    FRooms.Clear();
    // With 3 servers, three queries connect and the other 13 are disconnected.
    for (TVynQuery& q : FQuery) FServers.TakeNextServer(q);
    // An empty list starts no query, so the update is raised here.
    if (FServers.Count() == 0) ListUpdated();
}

void TVynServerQuery::ServerDataReceive(int32_t ServerIndex, const std::string& Text, uint32_t PingStamp) {
    if (ServerIndex < 0 || ServerIndex >= FServers.Count()) return;
    std::string error;
    bool ok = NetTryDecode(
        [&] {
            TVynMemoryStream s;
            s.WriteAsText(Text);
            FRooms.LoadFromStream(ServerIndex, s);
        },
        error);
    if (!ok) {
        LogLine("Server query: damaged server info from server " + std::to_string(ServerIndex) + ": " +
                error);
        // The server stays listed with its ping unchanged, and its query still counts as finished.
        return;
    }
    // Late answers of a stalled loop are shown at the largest ping, not raised as errors.
    FServers.SetPing(ServerIndex, std::min<uint32_t>(65535, GetTimeMs() - PingStamp));
    Sort();
    ListUpdated();
}

void TVynServerQuery::QueryDone(TVynQuery& Query) {
    // Counts every ended query, answered or not, so listeners get one last update when the final
    // server is through, even if it never replied.
    ++FCountFinished;
    FServers.TakeNextServer(Query);
    if (FCountFinished == FServers.Count()) ListUpdated();
}

// Exchange sort: each position is compared with itself and all later ones, swapping whenever the
// later room belongs earlier. For ascending pings 90, 40, 60 the first pass gives 40, 90, 60 and
// the second 40, 60, 90. Every room's ServerIndex must exist in FServers, or Server raises
// ERangeError.
void TVynServerQuery::Sort() {
    // True when A belongs behind B. The comparisons are strict, so equal rooms, and a room
    // compared with itself, are not swapped.
    auto after = [this](const TVynRoomInfo& A, const TVynRoomInfo& B) {
        const TVynServerInfo& sa = FServers.Server(A.ServerIndex);
        const TVynServerInfo& sb = FServers.Server(B.ServerIndex);
        switch (FSortMethod) {
        case ssmNameAsc:
            return CompareText(sa.Name, sb.Name) > 0;
        case ssmNameDesc:
            return CompareText(sa.Name, sb.Name) < 0;
        case ssmPingAsc:
            return sa.Ping > sb.Ping;
        case ssmPingDesc:
            return sa.Ping < sb.Ping;
        case ssmStateAsc:
            return StateRank(A.GameInfo.GameState) > StateRank(B.GameInfo.GameState);
        case ssmStateDesc:
            return StateRank(A.GameInfo.GameState) < StateRank(B.GameInfo.GameState);
        case ssmPlayersAsc:
            return A.GameInfo.PlayerCount > B.GameInfo.PlayerCount;
        case ssmPlayersDesc:
            return A.GameInfo.PlayerCount < B.GameInfo.PlayerCount;
        }
        return false;
    };
    for (int32_t i = 0; i < FRooms.Count(); ++i)
        for (int32_t k = i; k < FRooms.Count(); ++k)
            if (after(FRooms.Room(i), FRooms.Room(k))) FRooms.SwapRooms(i, k);
}
