/*
 * Runs one player's side of a network game, from connecting through lobby, loading and play to
 * reconnection, as host or as joiner. Received payloads go through HandleMessage, which decodes
 * them and checks state and origin, and then through Dispatch. The host's players list, options
 * and map or save are the ones that count: a joiner changes its own copy, asks the host, and takes
 * the list that comes back. A host connects to its own local server like any joiner. The server
 * must name this side's handle before a room can be joined, and FHostHandle and FMyIndex must
 * follow each change of host or list.
 */
#include "Vyn_Networking.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>

#include "Vyn_Clock.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_NetSocket.h"
#include "Vyn_Paths.h"
#include "Vyn_Sha256.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "URLUtils.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

// Numbers of texts that GameContext().GetText looks up. Those of the form "other map" or "host
// left" are passed on to FormatText, which puts in a name, so their texts need a place for it.
constexpr int32_t TEXT_NO_MAP_CHOSEN = 1799;
constexpr int32_t TEXT_CHOOSE_LOCATION_FIRST = 1839;
constexpr int32_t TEXT_NO_VALID_MAP = 1840;
constexpr int32_t TEXT_SETUP_REFUSED = 1841;
// Goes through FormatText twice: this side's revision is put in first and the received one second,
// so the text must have its two places in that order.
constexpr int32_t TEXT_VERSION_MISMATCH = 1844;
constexpr int32_t TEXT_NOW_HOST = 1845;
constexpr int32_t TEXT_HOST_LEFT = 1854;
constexpr int32_t TEXT_LOADING = 1872;
constexpr int32_t TEXT_NO_MAP = 2700;
constexpr int32_t TEXT_OTHER_MAP = 2701;
constexpr int32_t TEXT_NO_SAVE = 2702;
constexpr int32_t TEXT_OTHER_SAVE = 2703;

// Mixed into the data check value: programs that play together must share it.
constexpr uint32_t NETWORK_CRC_CONSTANT = 0x5A17C3E9;

// The wait between ScheduleReconnect and the DoReconnection that UpdateState starts for it.
constexpr uint32_t RECONNECT_DELAY_MS = 3000;
// Counted from JoinTimeout, which is set anew by Join, on entering the query state and on asking
// to reconnect. The limit is therefore per step: 7 seconds to reach the room and 7 more for the
// host's answer are both within it.
constexpr uint32_t JOIN_TIMEOUT_MS = 8000;
// Ping reports skipped after play begins, so the pauses of loading do not count.
constexpr int32_t PINGS_SKIPPED_AFTER_LOADING = 5;
// More entries than any server holds (its clients), but a bound on what a peer may claim.
constexpr int32_t MAX_PING_ENTRIES = 4096;

} // namespace

namespace {

// Changes only the letters A to Z and does not depend on the locale, so the bytes of other
// characters pass through unaltered.
std::string AsciiLower(std::string S) {
    for (char& c : S)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return S;
}

// Strips spaces only, not tabs. A text of nothing but spaces must leave early, because substr
// throws when its start is npos.
std::string TrimBlanks(const std::string& S) {
    const size_t a = S.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return S.substr(a, S.find_last_not_of(' ') - a + 1);
}

} // namespace

// The receiver of mk_GameCRC compares this value as a whole, so two programs with equal data files
// still refuse each other when one mixes the constant in and the other does not.
uint32_t TVynNetworkingTCP::GetNetworkCRC() {
    return SW_NETWORK_CRC_UNMIXED ? GameContext().GetDATCRC()
                                  : GameContext().GetDATCRC() ^ NETWORK_CRC_CONSTANT;
}

// Each 32-bit draw gives 8 hexadecimal characters, so RECONNECT_KEY_LENGTH must be a multiple of
// 8. Otherwise the key would come out shorter, and the receiver of mk_Start refuses a key of any
// other length.
std::string NewReconnectKey() {
    static const char* const digits = "0123456789abcdef";
    std::random_device rd;
    std::string r;
    // 128 bits.
    for (size_t i = 0; i < RECONNECT_KEY_LENGTH / 8; i++) {
        // The bytes are written from the lowest up, each with its high half first: 0x12345678
        // becomes "78563412". The order carries no meaning, since the key is only ever compared as
        // text.
        const uint32_t v = rd();
        for (int j = 0; j < 4; j++) {
            r += digits[(v >> (8 * j + 4)) & 15];
            r += digits[(v >> (8 * j)) & 15];
        }
    }
    return r;
}

// SendStart stores this digest in the list and HandleAskToReconnect compares against it. After the
// hosting rights have moved, the comparing is done by another program than the one that made the
// digest, so the prefix has to be the same in all that play together.
std::string ReconnectKeyDigest(const std::string& Key) {
    return Sha256Hex("reconnect:" + Key);
}

// TVynNetClientConnection

TVynNetClientConnection::TVynNetClientConnection() {
    // The outer callbacks are tested at the time of each event, not here, so Join can set them
    // later and the destructor can clear them. The lambdas hold this object's address, so it must
    // not be moved while FClient lives.
    FClient.OnReceiveData = [this](TVynNetClient*, int32_t Sender, const uint8_t* Data, uint32_t Length) {
        if (OnReceive) OnReceive(Sender, Data, Length);
    };
    FClient.OnConnectSucceed = [this](TVynNetClient*) {
        if (OnConnected) OnConnected();
    };
    FClient.OnConnectFailed = [this](const std::string& Text) {
        if (OnConnectFailed) OnConnectFailed(Text);
    };
    FClient.OnForcedDisconnect = [this](const std::string& Text) {
        if (OnLost) OnLost(Text);
    };
}

void TVynNetClientConnection::Connect(const std::string& Address, const std::string& Port) {
    FClient.ConnectTo(Address, Port);
}

void TVynNetClientConnection::Send(int32_t Sender, int32_t Recipient, const std::vector<uint8_t>& Payload) {
    FClient.SendData(Sender, Recipient, Payload.data(), uint32_t(Payload.size()));
}

// TVynNetworkingTCP

TVynNetworkingTCP::TVynNetworkingTCP(const std::string& LangCode,
                                     std::unique_ptr<TVynNetConnection> Connection,
                                     const TVynNetSettings& Settings)
    : MyLang(LangCode),
      FConnection(Connection ? std::move(Connection) : std::make_unique<TVynNetConnection>()),
      FLocalServer(std::make_unique<TVynDedicatedServer>(1, Settings.KickTimeout, Settings.PingInterval,
                                                          Settings.AnnounceInterval, Settings.MasterServer,
                                                          "", "")),
      FServerQuery(std::make_unique<TVynServerQuery>(Settings.MasterServer)) {
    // gSoundLib is read when a sound is due, not now, so it has to exist by the first chat line
    // rather than when this object is made. The owner may replace the callback or clear it;
    // PostLocalMessage tests it before use.
    OnChatSound = [] { gSoundLib->PlayFileSound(fs_ChatArrive, false, 1.0f); };
    FLocalServer->OnMessage = [](const std::string& Text) { LogLine("Server: " + Text); };
}

// The callbacks set by Join hold this object's address. They are cleared before the connection is
// closed, so that closing it cannot call back into an object that is being destroyed.
TVynNetworkingTCP::~TVynNetworkingTCP() {
    FConnection->OnConnected = nullptr;
    FConnection->OnReceive = nullptr;
    FConnection->OnConnectFailed = nullptr;
    FConnection->OnLost = nullptr;
    FConnection->Disconnect();
}

void TVynNetworkingTCP::NetLog(const std::string& Text) const {
    if (SW_LOG_NETWORK) LogLine(Text);
}

// The state is stored before the callback runs, so an AnnounceGameInfo called from it reports the
// new state. Without a handle from the server there is nobody to report as, so the callback waits
// for one.
void TVynNetworkingTCP::SetGameState(TNetGameState State) {
    NetGameState = State;
    if ((State == lgs_Lobby || State == lgs_Loading || State == lgs_Game) && IsHost() &&
        MyIndexOnServer != -1 && OnMPGameInfoChanged)
        OnMPGameInfoChanged();
}

void TVynNetworkingTCP::SendMessage(int32_t Recipient, TVynMessageKind Kind, int32_t Param,
                                    const std::string& Text) {
    // Until the server names this side's handle every packet would carry a sender it does not
    // know, which it takes for damage and closes the connection (a game reconnecting goes on
    // sending its packs meanwhile).
    if (MyIndexOnServer == -1 && FConnection->IsConnected()) {
        NetLog(MessageKindName(Kind) + " not sent: the own handle is not known yet");
        return;
    }
    FConnection->Send(MyIndexOnServer, Recipient, EncodeMessage(Kind, Param, Text));
}

// Shows a line on this side only. The text is passed on as it is, colour tags included, so
// whatever came from a peer must be escaped by the caller first. The sound depends on the text
// callback: with nobody to show the line, nothing is heard either.
void TVynNetworkingTCP::PostLocalMessage(const std::string& Text, bool WithSound) {
    if (!OnTextMessage) return;
    OnTextMessage(Text);
    if (WithSound && OnChatSound) OnChatSound();
}

namespace {

// The mark a named line starts with: its form, in which the receiver shows the name.
constexpr char CHAT_NAMED_LOBBY = '\x01';
constexpr char CHAT_NAMED_ALL = '\x02';
constexpr char CHAT_NAMED_TEAM = '\x03';
// The most a chat line may hold: a packet's payload less the kind byte and the text's length.
constexpr size_t MAX_CHAT_LINE = MAX_PACKET_PAYLOAD - 3;
// A joiner's error notice about itself: the receiver puts "Error: " and the sender's name in front.
constexpr char CHAT_SENDER_ERROR = '\x04';

} // namespace


// A named line carries only a one-byte mark; the receiver adds the name from its own list. A line
// without a mark is a notice, which PeerChatLine shows without a name only if it came from the
// host. The sender's own copy is not posted here: it comes back through the server, as the
// addresses used include the sender.
void TVynNetworkingTCP::PostChatMessage(const std::string& Text, bool ShowOwnName, bool TeamOnly) {
    std::string line = Text;
    const TVynPlayerInfo* own =
        FMyIndex >= 1 && FMyIndex <= NetPlayers.Count() ? &NetPlayers.GetPlayer(FMyIndex) : nullptr;
    // Outside play the lobby form is used even for a team line; TeamOnly then still decides who
    // receives it.
    if (ShowOwnName)
        line = (NetGameState != lgs_Game ? CHAT_NAMED_LOBBY : TeamOnly ? CHAT_NAMED_TEAM : CHAT_NAMED_ALL) + Text;
    // A pasted line may be longer than a packet holds: it goes out cut to fit.
    if (line.size() > MAX_CHAT_LINE) line.resize(MAX_CHAT_LINE);
    if (!TeamOnly)
        SendMessage(ADDR_ROOM_ALL, mk_Text, 0, line);
    else if (own && own->Team != 0) {
        // There is no team address, so the line goes to each member singly. The own slot matches
        // its own team, which brings the sender its copy. A sender without a team (team 0) reaches
        // only itself, because 0 is no common team.
        for (int32_t i = 1; i <= NetPlayers.Count(); i++) {
            const TVynPlayerInfo& p = NetPlayers.GetPlayer(i);
            if (p.IsHuman() && p.Team == own->Team && p.IndexOnServer != -1)
                SendMessage(p.IndexOnServer, mk_Text, 0, line);
        }
    } else
        SendMessage(MyIndexOnServer, mk_Text, 0, line);
}

// AfterName must begin with a blank, as the receiver sets it right behind the sender's name: "
// does not have the map X" is shown as "Error: P2 does not have the map X". A receiver whose list
// has no slot for the sender drops the line.
void TVynNetworkingTCP::PostOwnError(int32_t Recipient, const std::string& AfterName) {
    std::string line = CHAT_SENDER_ERROR + AfterName;
    if (line.size() > MAX_CHAT_LINE) line.resize(MAX_CHAT_LINE);
    SendMessage(Recipient, mk_Text, 0, line);
}

// Turns a received line into the one to show, or gives nothing when it must be dropped. The name
// comes from this side's list by the sender's slot, not from the text, so that a line cannot claim
// to be somebody else's.
std::optional<std::string> TVynNetworkingTCP::PeerChatLine(int32_t Slot, const std::string& Text,
                                                           bool FromHost) const {
    const char form = Text.empty() ? 0 : Text[0];
    const bool named = form == CHAT_NAMED_LOBBY || form == CHAT_NAMED_ALL || form == CHAT_NAMED_TEAM;
    const bool error = form == CHAT_SENDER_ERROR;
    // Body and name are escaped before the colour tags are put around the name. Escaping the
    // finished line would break up those tags as well.
    const std::string body = EscapeChatMarkup(named || error ? Text.substr(1) : Text);
    // The host's bare lines are the room's notices; anybody else's line carries its sender's name.
    if (!named && !error && FromHost) return body;
    // A line nobody can be named for is nobody's to show.
    if (Slot < 1 || Slot > NetPlayers.Count()) return std::nullopt;
    const TVynPlayerInfo& p = NetPlayers.GetPlayer(Slot);
    if (error) return "Error: " + EscapeChatMarkup(p.Nickname) + body;
    std::string name = EscapeChatMarkup(p.Nickname);
    // Colour 0 means none was chosen, and the name then stays untagged. The mask keeps the value
    // to 24 bits, so it prints as exactly 6 digits and fits the buffer of 7 with its closing zero.
    if (p.FlagColorID != 0) {
        char hex[7];
        std::snprintf(hex, sizeof(hex), "%06X", unsigned(LightenColor(p.GetFlagColor()) & 0xFFFFFF));
        name = "[$" + std::string(hex) + "]" + name + "[]";
    }
    if (form == CHAT_NAMED_ALL) return name + " (All): " + body;
    if (form == CHAT_NAMED_TEAM) return name + " [$66FF66](Team)[]: " + body;
    return name + ": " + body;
}

// The pointer belongs to MapInfo or SaveInfo and is dead after FreeChoice or a new selection. It
// can be non-null for a map that did not load properly, so ChosenValid has to be asked wherever
// its content matters.
const TVynGameInfo* TVynNetworkingTCP::ChosenGameInfo() const {
    if (SelectKind == lskMap && MapInfo) return &MapInfo->GameInfo;
    if (SelectKind == lskSave && SaveInfo) return SaveInfo->GameInfo.get();
    return nullptr;
}

// Leaves SelectKind and FChosenName alone. Until the caller sets SelectKind, both pointers are
// empty and ChosenGameInfo gives null, whichever kind is still noted.
void TVynNetworkingTCP::FreeChoice() {
    MapInfo.reset();
    SaveInfo.reset();
}

// Sends the host's list and refreshes the host's own screen, which is needed because a message to
// the others does not come back. In a lobby with a save chosen, colours and teams are first taken
// from the save by start location, so changes made to them otherwise last only until the next
// send.
void TVynNetworkingTCP::SendPlayersList(int32_t Recipient) {
    VYN_ASSERT(IsHost(), "Only host can send player list");
    const TVynGameInfo* save = SelectKind == lskSave ? ChosenGameInfo() : nullptr;
    if (NetGameState == lgs_Lobby && save)
        for (int32_t i = 1; i <= NetPlayers.Count(); i++) {
            TVynPlayerInfo& p = NetPlayers.GetPlayer(i);
            const int32_t loc = p.StartLocation;
            // The save's header is outside data: only its values in range are taken.
            if (loc < 1 || loc > GAMEINFO_MAX_PLAYERS) {
                p.FlagColorID = 0;
                p.Team = 0;
                continue;
            }
            // Locations count from 1 and the save's arrays from 0: location 3 reads entry 2.
            const int32_t color = save->ColorID[size_t(loc - 1)], team = save->Team[size_t(loc - 1)];
            p.FlagColorID = color >= 0 && color <= MAX_FLAG_COLOR_ID ? color : 0;
            // Every joiner refuses a list with one colour twice.
            for (int32_t j = 1; j < i; j++)
                if (NetPlayers.GetPlayer(j).FlagColorID == p.FlagColorID) p.FlagColorID = 0;
            p.Team = team >= 0 && team <= MAX_LOBBY_TEAM ? team : 0;
        }
    // The caller may just have added or removed a slot, which can shift the own one. The index is
    // looked up again before the callbacks use it.
    FMyIndex = NetPlayers.NicknameToLocal(MyNickname);
    if (OnMPGameInfoChanged) OnMPGameInfoChanged();
    SendMessage(Recipient, mk_PlayersList, 0, NetPlayers.GetAsText());
    if (OnPlayersSetup) OnPlayersSetup();
}

void TVynNetworkingTCP::SendGameOptions() {
    VYN_ASSERT(IsHost(), "Only host can send game options");
    SendMessage(ADDR_ROOM_OTHERS, mk_GameOptions, 0, NetGameOptions.GetAsText());
}

// Starts a connection; the rest follows from messages. The server names the handle, this side asks
// for the room, and HandleConnectedToRoom goes on from there. The connection must be closed
// beforehand. With Reconnect the players list, the choice and the key stay in use, so nothing here
// may clear them.
void TVynNetworkingTCP::Join(const std::string& Address, const std::string& Port, const std::string& Nickname,
                             int32_t Room, bool Reconnect) {
    VYN_ASSERT(!FConnection->IsConnected(), "Cannot connect: We are already connected");
    WelcomeMessage.clear();
    IgnorePings = 0;
    JoinTimeout = GetTimeMs();
    // From here until mk_IndexOnServer arrives, SendMessage holds back everything on an open
    // connection.
    MyIndexOnServer = -1;
    FHostHandle = -1;
    // A reconnection keeps its slot number: the game plays on with it.
    if (!Reconnect) FMyIndex = -1;
    RoomToJoin = Room;
    SetGameState(Reconnect ? lgs_Reconnecting : lgs_Connecting);
    ServerAddress = Address;
    ServerPort = Port;
    MyNickname = Nickname;
    // A host begins as a joiner too, also when it reconnects. Only mk_HostingRights or
    // mk_ReassignHost from the server makes this side the host.
    PlayerKind = nkJoiner;
    ServerName.clear();
    FHosting = false;
    FConnection->OnConnected = [this] {
        // The local server keeps the room for this very connection.
        asio::ip::tcp::endpoint own;
        // FHosting is read when the connection succeeds, not when this callback is set. Host
        // raises it after Join has returned, and only then is the reservation narrowed to this
        // connection's own address and port.
        if (FHosting && FConnection->LocalEndpoint(own)) FLocalServer->Server().ReserveHosting(own);
    };
    FConnection->OnReceive = [this](int32_t Sender, const uint8_t* Data, uint32_t Length) {
        HandleMessage(Sender, Data, Length);
    };
    FConnection->OnConnectFailed = [this](const std::string& Text) {
        // The connection is closed before the owner hears of the failure, so that the owner may
        // call Join again from its callback; Join asserts that no connection is open.
        FConnection->Disconnect();
        if (OnJoinFailed) OnJoinFailed(Text);
    };
    FConnection->OnLost = [this](const std::string& Text) {
        if (OnDisconnect) OnDisconnect(Text);
    };
    FConnection->Connect(Address, Port);
}

// Ends the session for good. The owner's callbacks are cleared before the connection and the local
// server are closed, so that closing does not report a loss that was asked for. They must be set
// again before the next Join. A reconnection must not use this method, since players, choice and
// key go with it.
void TVynNetworkingTCP::Disconnect() {
    IgnorePings = 0;
    ReconnectRequested = 0;
    SetGameState(lgs_None);
    OnJoinSucceeded = nullptr;
    OnJoinFailed = nullptr;
    OnJoinAssignedHost = nullptr;
    OnHostReassigned = nullptr;
    OnTextMessage = nullptr;
    OnPlayersSetup = nullptr;
    OnMapName = nullptr;
    OnDisconnect = nullptr;
    OnPingInfo = nullptr;
    OnCommands = nullptr;
    OnResyncFromTick = nullptr;
    WelcomeMessage.clear();
    NetPlayers.Clear();
    NetGameOptions.Reset();
    FConnection->Disconnect();
    FLocalServer->Stop();
    FreeChoice();
    SelectKind = lskNone;
    FHostHandle = -1;
    FReconnectKey.clear();
    FHosting = false;
}

// Runs the server inside this program and then joins its room 0 over the loopback address, so the
// host gets handle, room and rights by the same messages as everybody else. If the server cannot
// start, OnHostFailed gets the reason and no connection is tried.
void TVynNetworkingTCP::Host(const std::string& Nickname, const std::string& ServerName,
                             const std::string& Port, bool Announce) {
    WelcomeMessage.clear();
    IgnorePings = 0;
    FLocalServer->Stop();
    try {
        FLocalServer->Start(ServerName, Port, Announce);
    } catch (const EGameError& E) {
        if (OnHostFailed) OnHostFailed(E.Message());
        return;
    }
    // Nobody takes the room's hosting rights before this side's own connection does.
    FLocalServer->Server().ReserveHosting();
    // The port the system picked when asked for any.
    Join("127.0.0.1", std::to_string(FLocalServer->Server().Port()), Nickname, 0, false);
    // Must come after Join, which clears the flag. HandleConnectedToRoom uses it to notice that
    // the room's rights went to another connection.
    FHosting = true;
}

// To be called before Disconnect, while there is still a connection to send on. A joiner tells
// only the host, which then sends the others a new list; a host has to tell everybody.
void TVynNetworkingTCP::AnnounceDisconnect() {
    SendMessage(IsHost() ? ADDR_ROOM_OTHERS : ADDR_ROOM_HOST, mk_Disconnect);
}

void TVynNetworkingTCP::UpdateStateIdle() {
    NetPoll();
    FLocalServer->UpdateState();
    FServerQuery->UpdateStateIdle();
}

// The welcome text came from the server earlier and was kept until now. It is posted without its
// own sound, as entering the lobby has just made one.
void TVynNetworkingTCP::EnterLobby() {
    SetGameState(lgs_Lobby);
    if (OnChatSound) OnChatSound();
    if (!WelcomeMessage.empty()) PostLocalMessage(WelcomeMessage, false);
}

void TVynNetworkingTCP::UpdateState(uint32_t Tick) {
    const uint32_t now = GetTimeMs();
    // The unsigned difference stays right when the clock wraps: scheduled at 4294967000 and read
    // at 2705 it gives 3001, which is past the delay.
    if (ReconnectRequested != 0 && now - ReconnectRequested > RECONNECT_DELAY_MS) DoReconnection();
    if ((NetGameState == lgs_Connecting || NetGameState == lgs_Query || NetGameState == lgs_Reconnecting) &&
        now - JoinTimeout > JOIN_TIMEOUT_MS && ReconnectRequested == 0 && OnJoinFailed)
        OnJoinFailed("Query timed out");
}

// A call while a reconnection is already waiting changes nothing, so repeated errors do not push
// the attempt back.
void TVynNetworkingTCP::ScheduleReconnect() {
    if (ReconnectRequested == 0) ReconnectRequested = GetTimeMs();
    // The clock reads 0 once every 49 days; 0 means none is scheduled.
    if (ReconnectRequested == 0) ReconnectRequested = 1;
}

// Closes only the connection, not the session: callbacks, players and key are needed to go on
// playing. The request is cleared first, so that UpdateState does not start a second attempt for
// it.
void TVynNetworkingTCP::DoReconnection() {
    NetLog("DoReconnection: " + MyNickname);
    ReconnectRequested = 0;
    PostLocalMessage("Attempting to reconnect to the game...", true);
    FConnection->Disconnect();
    Join(ServerAddress, ServerPort, MyNickname, RoomToJoin, true);
}

void TVynNetworkingTCP::HandleMessage(int32_t Sender, const uint8_t* Data, uint32_t Length) {
    // A handler may close the connection, as mk_GameVersion does on a mismatch. Packets still
    // delivered after that are ignored here.
    if (!FConnection->IsConnected()) return;
    TVynNetMessage m;
    std::string error;
    if (!DecodeMessage(Data, Length, m, error)) {
        NetLog("Damaged message from " + std::to_string(Sender) + " dropped: " + error);
        return;
    }
    if (!IsPacketAllowed(NetGameState, m.Kind)) {
        // While this side waits to be let in, it is already in the room and may receive the room's
        // traffic. Such packets are dropped without a notice; in the other states they are
        // reported to the player.
        if (NetGameState != lgs_Query && NetGameState != lgs_Reconnecting) {
            NetLog("Received a packet not intended for this state (" + ::NetGameStateName(NetGameState) +
                   "): " + MessageKindName(m.Kind));
            PostLocalMessage(
                "Error: Received a packet not intended for this state: " + MessageKindName(m.Kind), true);
        }
        return;
    }
    // The server vouches for the sender's handle; only it may speak for itself.
    if (IsServerOnlyKind(m.Kind) && Sender != ADDR_SERVER) {
        NetLog(MessageKindName(m.Kind) + " from " + std::to_string(Sender) +
               " dropped: only the server sends it");
        return;
    }
    try {
        // Only stream errors are caught here. That nothing of a damaged message is taken depends
        // on the handlers: each one parses into a copy and assigns it last, and a new kind must do
        // the same.
        Dispatch(Sender, m);
    } catch (const EStreamError& E) {
        // A damaged list, info or options from a peer: nothing of it was taken.
        NetLog("Damaged " + MessageKindName(m.Kind) + " from " + std::to_string(Sender) + ": " + E.Message());
        PostLocalMessage("Error: Received a damaged message: " + MessageKindName(m.Kind), true);
    }
}

// Reports a bad list by throwing, before the caller has put it in place of its own. With a map of
// 4 places, a slot at location 5 is refused, while 0, no location, passes.
void TVynNetworkingTCP::CheckAgainstChoice(const TVynPlayersList& List) const {
    // Only a choice this side holds too can bound the locations.
    if (!ChosenValid()) return;
    const int32_t locations = ChosenGameInfo()->PlayerCount;
    for (int32_t i = 1; i <= List.Count(); i++)
        if (List.GetPlayer(i).StartLocation > locations)
            throw EStreamError("Players list: slot " + std::to_string(i) + " has start location " +
                               std::to_string(List.GetPlayer(i).StartLocation) + " of " +
                               std::to_string(locations));
}

// Parsing and checking may both throw, so they work on a copy and NetPlayers changes only by the
// move at the end. The host's order of slots can differ from the old one, hence the new lookup;
// FMyIndex becomes -1 when the own name is not in the list.
void TVynNetworkingTCP::ReadPlayersList(const std::string& Text) {
    TVynPlayersList list = NetPlayers;
    list.SetAsText(Text);
    CheckAgainstChoice(list);
    NetPlayers = std::move(list);
    FMyIndex = NetPlayers.NicknameToLocal(MyNickname);
}

void TVynNetworkingTCP::ReadPingInfo(const std::string& Text) {
    // IgnorePings has three meanings: above 0 it counts the reports still to skip, below 0 it
    // skips them without end, and at 0 they are taken. BeginLoading sets -1 and PlayGame a
    // positive number.
    if (IgnorePings > 0) {
        IgnorePings--;
        return;
    }
    if (IgnorePings < 0) return;
    TVynMemoryStream s;
    s.LoadFromBytes(Text.data(), Text.size());
    // An entry takes 6 bytes, 4 for the handle and 2 for the ping, and the size lets the stream
    // check the count against what is there. All entries are read before one is applied, so a
    // damaged report changes no ping.
    const int32_t n = s.ReadCount(6, MAX_PING_ENTRIES);
    std::vector<std::pair<int32_t, uint16_t>> pings(static_cast<size_t>(n));
    for (auto& p : pings) {
        p.first = s.ReadInteger();
        p.second = s.ReadWord();
    }
    for (const auto& p : pings) {
        const int32_t slot = NetPlayers.ServerToLocal(p.first);
        // Only people have handles; -1 would name a computer slot.
        if (p.first != -1 && slot != -1) NetPlayers.GetPlayer(slot).SetPing(p.second);
    }
}

// Carries out one message that HandleMessage has let through. The slot is -1 when the sender is
// the server or has no place in the list, so each case that uses it has to test it first.
void TVynNetworkingTCP::Dispatch(int32_t Sender, const TVynNetMessage& M) {
    const int32_t slot = Sender >= FIRST_CLIENT_HANDLE ? NetPlayers.ServerToLocal(Sender) : -1;
    if (IsHostOnlyKind(M.Kind)) {
        // Host-only kinds that reach a host would undo its own decisions.
        if (IsHost()) return;
        if (!FromHost(Sender, M.Kind)) {
            NetLog(MessageKindName(M.Kind) + " from " + std::to_string(Sender) + " dropped: only the host sends it");
            return;
        }
    }
    switch (M.Kind) {
    case mk_AskToJoin:
        // Only a connection asks: a slot under any other address would damage every list after it.
        if (IsHost() && Sender >= FIRST_CLIENT_HANDLE) HandleAskToJoin(Sender, M.Text);
        break;
    case mk_AllowToJoin:
        // The owner is told before the lobby is entered, so a text callback that it sets here
        // already receives the welcome message.
        if (OnJoinSucceeded) OnJoinSucceeded();
        EnterLobby();
        // The host added this player with an empty language. Its answer to this message is a new
        // list for the room.
        SendMessage(ADDR_ROOM_HOST, mk_LangCode, 0, MyLang);
        break;
    case mk_RefuseToJoin:
        FConnection->Disconnect();
        if (OnJoinFailed) OnJoinFailed(EscapeChatMarkup(M.Text));
        break;
    case mk_HostingRights:
        PlayerKind = nkHost;
        // Needs the own handle, so it relies on mk_IndexOnServer having come first.
        FHostHandle = MyIndexOnServer;
        if (OnJoinAssignedHost) OnJoinAssignedHost();
        PostLocalMessage(GameContext().GetText(TEXT_NOW_HOST), false);
        break;
    case mk_IndexOnServer:
        // Lifts the block in SendMessage; the room request is the first packet that can carry a
        // sender the server knows.
        MyIndexOnServer = M.Int;
        SendMessage(ADDR_SERVER, mk_JoinRoom, RoomToJoin);
        break;
    case mk_ClientLost:
        HandleClientLost(M.Int);
        break;
    case mk_ReassignHost:
        HandleReassignHost(M.Int);
        break;
    case mk_GameVersion:
        if (M.Text != NET_PROTOCOL_REVISION) {
            if (OnJoinFailed)
                OnJoinFailed(FormatText(
                    FormatText(GameContext().GetText(TEXT_VERSION_MISMATCH), NET_PROTOCOL_REVISION),
                    EscapeChatMarkup(M.Text)));
            FConnection->Disconnect();
        }
        break;
    case mk_WelcomeMessage:
        WelcomeMessage = EscapePeerText(M.Text);
        break;
    case mk_ServerName:
        ServerName = EscapeChatMarkup(M.Text);
        break;
    case mk_ConnectedToRoom:
        // The room the server chose for "any" is the one to come back to.
        if (M.Int >= 0) RoomToJoin = M.Int;
        HandleConnectedToRoom();
        break;
    case mk_Kicked:
        if (OnDisconnect) OnDisconnect(EscapeChatMarkup(M.Text));
        break;
    case mk_LangCode:
        if (IsHost() && slot != -1) {
            NetPlayers.GetPlayer(slot).SetLanguage(M.Text);
            SendPlayersList(ADDR_ROOM_OTHERS);
        }
        break;
    case mk_GameCRC:
        // The value travels as a signed number, and the cast gives back the same 32 bits. The
        // error line can be shown with a name because the host adds the player's slot straight
        // after sending this value.
        if (uint32_t(M.Int) != GetNetworkCRC()) {
            PostOwnError(ADDR_ROOM_OTHERS, " has different data files to the host and so cannot join this game");
            if (OnJoinFailed) OnJoinFailed("Your data files do not match the host");
        }
        break;
    case mk_Disconnect:
        HandleDisconnect(Sender);
        break;
    case mk_Ping:
        SendMessage(Sender, mk_Pong);
        break;
    case mk_PingInfo:
        ReadPingInfo(M.Text);
        if (OnPingInfo) OnPingInfo();
        break;
    case mk_PlayersList:
        ReadPlayersList(M.Text);
        if (OnPlayersSetup) OnPlayersSetup();
        break;
    case mk_GameOptions: {
        TVynGameOptions options;
        options.SetAsText(M.Text);
        // Checked before the assignment, so that a refused value leaves the old options in force.
        // SelectSave cuts a save's peacetime to the same limit before sending it.
        if (options.Peacetime > MAX_PEACETIME)
            throw EStreamError("Game options: a peacetime of " + std::to_string(options.Peacetime) + " minutes");
        NetGameOptions = options;
        if (OnGameOptions) OnGameOptions();
        break;
    }
    case mk_StartingLocQuery:
        HandleStartingLocQuery(Sender, M.Int);
        break;
    case mk_SetTeam:
        // The sender has already changed its own list in SelectTeam, so a refused value needs an
        // answer that puts it back. When the host does the set-up, the request is passed over.
        if (IsHost() && !NetPlayers.HostDoesSetup && slot != -1) {
            if (M.Int >= 0 && M.Int <= MAX_LOBBY_TEAM) {
                NetPlayers.GetPlayer(slot).Team = M.Int;
                SendPlayersList(ADDR_ROOM_OTHERS);
            } else
                // Undoes the sender's own change, as a refusal does.
                SendPlayersList(Sender);
        }
        break;
    case mk_FlagColorQuery:
        // Unlike team and location, the colour remains the player's own choice when the host does
        // the set-up; SlotRights offers it by the same rule.
        if (IsHost() && slot != -1) {
            if (M.Int >= 0 && M.Int <= MAX_FLAG_COLOR_ID && NetPlayers.ColorAvailable(M.Int)) {
                NetPlayers.GetPlayer(slot).FlagColorID = M.Int;
                SendPlayersList(ADDR_ROOM_OTHERS);
            } else
                SendPlayersList(Sender);
        }
        break;
    case mk_ReadyToStart:
        if (IsHost() && slot != -1) {
            TVynPlayerInfo& p = NetPlayers.GetPlayer(slot);
            // The message says "toggle", not a value, so two of them cancel each other.
            // ReadyToStart on the sending side foretells the result from the flag it sees.
            p.ReadyToStart = !p.ReadyToStart;
            SendPlayersList(ADDR_ROOM_OTHERS);
        }
        break;
    case mk_ResetMap:
        SelectKind = lskNone;
        FreeChoice();
        NetPlayers.ResetLocAndReady();
        if (OnMapName) OnMapName(GameContext().GetText(TEXT_NO_MAP_CHOSEN));
        break;
    case mk_MapSelect:
        SelectKind = lskMap;
        FreeChoice();
        // Kept exactly as the host sent it, because mk_MapCRC follows as a message of its own and
        // names the map in its error lines.
        FChosenName = M.Text;
        MapInfo = std::make_unique<TVynMapInfo>();
        try {
            MapInfo->Load(M.Text, true, true);
        } catch (const EGameError& E) {
            // A name that is no safe folder name: this side does not have such a map.
            NetLog("Map \"" + M.Text + "\" not loaded: " + E.Message());
            // A fresh object takes the place of the one whose loading failed, so nothing half read
            // stays behind.
            MapInfo = std::make_unique<TVynMapInfo>();
            MapInfo->FileName = M.Text;
        }
        NetPlayers.ResetLocAndReady();
        if (OnMapName) OnMapName(EscapeChatMarkup(M.Text));
        if (OnPlayersSetup) OnPlayersSetup();
        break;
    case mk_SaveSelect:
        SelectKind = lskSave;
        FreeChoice();
        FChosenName = M.Text;
        // The name becomes a path: an unsafe one, or a damaged header, is a save this side lacks.
        try {
            if (!IsSafeName(M.Text)) throw EGameError("not a safe file name");
            SaveInfo = std::make_unique<TVynSaveInfo>(ExeDir + "SavesMP/", M.Text);
        } catch (const EGameError& E) {
            NetLog("Save \"" + M.Text + "\" not read: " + E.Message());
            SaveInfo.reset();
        }
        NetPlayers.ResetLocAndReady();
        if (OnMapName) OnMapName(EscapeChatMarkup(M.Text));
        if (OnPlayersSetup) OnPlayersSetup();
        break;
    case mk_MapCRC:
    case mk_SaveCRC: {
        const bool map = M.Kind == mk_MapCRC;
        const std::string name = EscapeChatMarkup(FChosenName);
        // Three outcomes follow: the same content ends the case, a different content is reported
        // as another version, and a map or save that cannot be used is reported as lacking. The
        // local check value counts only when the choice is valid.
        const bool have = map ? MapInfo && MapInfo->IsValid() : SaveInfo && SaveInfo->IsValid();
        const uint32_t local = map ? (MapInfo ? MapInfo->CRC : 0) : (SaveInfo ? SaveInfo->CRC : 0);
        if (have && uint32_t(M.Int) == local) break;
        std::string reason;
        // The name as the host sent it: every receiver makes it inert.
        if (have) {
            PostOwnError(ADDR_ROOM_ALL, (map ? " has a different version of the map "
                                             : " has a different version of the save ") +
                                            FChosenName);
            reason = FormatText(GameContext().GetText(map ? TEXT_OTHER_MAP : TEXT_OTHER_SAVE), name);
        } else {
            PostOwnError(ADDR_ROOM_ALL,
                         (map ? " does not have the map " : " does not have the save ") + FChosenName);
            reason = FormatText(GameContext().GetText(map ? TEXT_NO_MAP : TEXT_NO_SAVE), name);
        }
        // Dropping the choice makes ChosenValid false, so this player cannot report itself ready,
        // and a start that comes all the same is turned down in mk_Start.
        FreeChoice();
        SelectKind = lskNone;
        if (FMyIndex >= 1 && FMyIndex <= NetPlayers.Count())
            NetPlayers.GetPlayer(FMyIndex).ReadyToStart = false;
        if (OnMapName) OnMapName(reason);
        break;
    }
    case mk_Start: {
        // The list, then this side's own reconnection key.
        TVynMemoryStream st;
        st.LoadFromBytes(M.Text.data(), M.Text.size());
        TVynPlayersList list = NetPlayers;
        list.Load(st);
        // SendStart writes the list and then the key as one string. A message that ends after the
        // list is taken as one without a key; bytes after the key, or a key of the wrong length,
        // make the whole message damaged.
        const std::string key = st.BytesLeft() != 0 ? st.ReadString() : "";
        if (st.BytesLeft() != 0 || (!key.empty() && key.size() != RECONNECT_KEY_LENGTH))
            throw EStreamError("Start: a damaged reconnection key");
        CheckAgainstChoice(list);
        NetPlayers = std::move(list);
        FMyIndex = NetPlayers.NicknameToLocal(MyNickname);
        FReconnectKey = key;
        // The host's word against this side's choice: loading nothing would be a broken invariant.
        if (!(SelectKind == lskMap && MapInfo) && !(SelectKind == lskSave && SaveInfo)) {
            NetLog("Start without a map or save chosen");
            if (OnDisconnect) OnDisconnect("The game was started without a map or save chosen here");
            break;
        }
        BeginLoading();
        break;
    }
    case mk_ReadyToPlay:
        // Every side records this, not only the host, so that a player who takes over the hosting
        // during loading already knows who is ready.
        if (slot != -1) NetPlayers.GetPlayer(slot).ReadyToPlay = true;
        if (OnReadyToPlay) OnReadyToPlay();
        if (IsHost()) TryPlayGame();
        break;
    case mk_Play:
        PlayGame();
        break;
    case mk_AskToReconnect:
        if (IsHost() && Sender >= FIRST_CLIENT_HANDLE) HandleAskToReconnect(Sender, M.Text);
        break;
    case mk_RefuseReconnect:
        PostLocalMessage("Reconnection failed: " + EscapeChatMarkup(M.Text), true);
        if (OnJoinFailed) OnJoinFailed(EscapeChatMarkup(M.Text));
        break;
    case mk_ResyncFromTick:
        NetLog("Asked to resync from tick " + std::to_string(M.Int));
        // The request can be answered only if the asker's slot is linked to a player of the
        // running game, because the owner sends the commands again by player index.
        if (slot != -1 && NetPlayers.GetPlayer(slot).PlayerRef >= 0 && OnResyncFromTick) {
            NetLog("Resyncing player " + NetPlayers.GetPlayer(slot).Nickname);
            OnResyncFromTick(NetPlayers.GetPlayer(slot).PlayerRef, uint32_t(M.Int));
        }
        break;
    case mk_ReconnectionAccepted:
        NetLog("Reconnection Accepted");
        PostLocalMessage("Successfully reconnected to the game", true);
        SetGameState(lgs_Game);
        ReconnectRequested = 0;
        // Asks everybody else for the commands missed since this side's tick. The others ask in
        // turn when mk_ClientReconnected reaches them, so both directions are filled up.
        SendMessage(ADDR_ROOM_OTHERS, mk_ResyncFromTick, int32_t(GameTick));
        break;
    case mk_ClientReconnected:
        // The host sends this to all others, the reconnected player included, which must not ask
        // itself.
        if (M.Int != MyIndexOnServer && M.Int >= FIRST_CLIENT_HANDLE) {
            NetLog("Requesting resync for reconnected client");
            SendMessage(M.Int, mk_ResyncFromTick, int32_t(GameTick));
        }
        break;
    case mk_Commands:
        // Commands from a connection without a slot, or from a player already dropped, are not
        // handed to the game.
        if (slot != -1 && !NetPlayers.GetPlayer(slot).Dropped && OnCommands) OnCommands(slot, M.Text);
        break;
    case mk_Text:
        if (const auto line = PeerChatLine(slot, M.Text, Sender == FHostHandle))
            PostLocalMessage(*line, true);
        else
            NetLog("Chat line from " + std::to_string(Sender) + " dropped: it has no slot");
        break;
    default:
        // The join request, and the kinds that go to the server or to query connections only.
        break;
    }
}

// Three ways lead on from here: a reconnecting host resumes play at once, a reconnecting joiner
// must ask the host first, and a new connection either opens the lobby as host or asks to join.
void TVynNetworkingTCP::HandleConnectedToRoom() {
    if (NetGameState == lgs_Reconnecting) {
        if (IsHost()) {
            NetLog("Hosting reconnection");
            SetGameState(lgs_Game);
            NetPlayers.DisconnectAllClients(MyNickname);
            const int32_t own = NetPlayers.NicknameToLocal(MyNickname);
            // The old handle belonged to the closed connection. Without the new one in the slot,
            // this side's own messages that come back would not be matched to it.
            if (own != -1) NetPlayers.GetPlayer(own).IndexOnServer = MyIndexOnServer;
        } else {
            // A nickname cannot hold "|": the key follows it.
            SendMessage(ADDR_ROOM_HOST, mk_AskToReconnect, 0, MyNickname + "|" + FReconnectKey);
            JoinTimeout = GetTimeMs();
            NetLog("Asking to reconnect");
        }
        return;
    }
    if (FHosting && !IsHost()) {
        // The own room's rights went elsewhere: asking a stranger to join would hand it the lobby.
        FHosting = false;
        NetLog("Hosting rights of the own room went to another connection");
        FConnection->Disconnect();
        if (OnJoinFailed) OnJoinFailed("Another connection took the hosting rights of the room");
        return;
    }
    FHosting = false;
    if (IsHost()) {
        // The own slot keeps the rule every joiner's slot keeps, or no list of this room would be
        // taken (or its name would pass for a computer slot's).
        const std::string refusal = NetPlayers.CheckCanJoin(MyNickname, MyIndexOnServer);
        if (!refusal.empty()) {
            NetLog("Own nickname refused: " + refusal);
            FConnection->Disconnect();
            if (OnJoinFailed) OnJoinFailed(refusal);
            return;
        }
        NetPlayers.AddPlayer(MyNickname, MyIndexOnServer, MyLang);
        FMyIndex = NetPlayers.NicknameToLocal(MyNickname);
        NetPlayers.GetPlayer(FMyIndex).ReadyToStart = true;
        if (OnPlayersSetup) OnPlayersSetup();
        EnterLobby();
    } else {
        // The state changes before the request is sent, because only in the query state does
        // FromHost take the first answer as the host's. The timeout starts again for this step.
        SetGameState(lgs_Query);
        JoinTimeout = GetTimeMs();
        SendMessage(ADDR_ROOM_HOST, mk_AskToJoin, 0, MyNickname);
    }
}

void TVynNetworkingTCP::HandleAskToJoin(int32_t Sender, const std::string& Nickname) {
    std::string refusal = NetPlayers.CheckCanJoin(Nickname, Sender);
    if (refusal.empty() && NetGameState != lgs_Lobby) refusal = "Cannot join while the game is in progress";
    if (!refusal.empty()) {
        SendMessage(Sender, mk_RefuseToJoin, 0, refusal);
        return;
    }
    // The check value goes out before the permission, so a joiner with other data files finds out
    // while it is still in the query state.
    SendMessage(Sender, mk_GameCRC, int32_t(GetNetworkCRC()));
    NetPlayers.AddPlayer(Nickname, Sender, "");
    SendMessage(Sender, mk_AllowToJoin);
    // These messages go to the whole room, not just to the newcomer. Receiving mk_MapSelect,
    // mk_SaveSelect or mk_ResetMap clears every location and ready flag on the joiners' side, so
    // the players list has to follow them to bring the values back.
    if (SelectKind == lskMap && MapInfo) {
        SendMessage(ADDR_ROOM_OTHERS, mk_MapSelect, 0, MapInfo->FileName);
        SendMessage(ADDR_ROOM_OTHERS, mk_MapCRC, int32_t(MapInfo->CRC));
    } else if (SelectKind == lskSave && SaveInfo) {
        SendMessage(ADDR_ROOM_OTHERS, mk_SaveSelect, 0, SaveInfo->FileName);
        SendMessage(ADDR_ROOM_OTHERS, mk_SaveCRC, int32_t(SaveInfo->CRC));
        MatchSlotToSave(NetPlayers.Count());
    } else
        SendMessage(ADDR_ROOM_OTHERS, mk_ResetMap);
    SendPlayersList(ADDR_ROOM_OTHERS);
    SendGameOptions();
    PostChatMessage(Nickname + " has joined", false, false);
}

// Computers are matched to the save's computer places, and other players by the name the save
// holds for a place. The loop does not stop at a match, so the last fitting free place wins: with
// computer places 2 and 4 free, the first computer gets 4 and the next one 2.
void TVynNetworkingTCP::MatchSlotToSave(int32_t Slot) {
    const TVynGameInfo* info = SaveInfo ? SaveInfo->GameInfo.get() : nullptr;
    if (!info) return;
    TVynPlayerInfo& p = NetPlayers.GetPlayer(Slot);
    // Both limits apply, as the player count comes from the save and must not lead past the
    // lobby's slots. Places count from 1, the arrays from 0.
    const int32_t n = std::min<int32_t>(info->PlayerCount, MAX_LOBBY_SLOTS);
    for (int32_t j = 1; j <= n; j++)
        if (NetPlayers.LocAvailable(j) && ((p.IsComputer() && info->PlayerTypes[size_t(j - 1)] == 1) ||
                                           p.Nickname == info->LocationName[size_t(j - 1)]))
            p.StartLocation = j;
}

void TVynNetworkingTCP::HandleStartingLocQuery(int32_t Sender, int32_t Location) {
    if (!IsHost() || NetPlayers.HostDoesSetup) return;
    const int32_t slot = NetPlayers.ServerToLocal(Sender);
    if (slot == -1) return;
    const TVynGameInfo* info = ChosenGameInfo();
    // Location 0 lies within the range, as it gives up a place. The upper limit is the smaller of
    // the save's or map's player count and the lobby's slots.
    if (info && info->IsValid(false) && Location >= 0 && Location <= info->PlayerCount &&
        Location <= MAX_LOBBY_SLOTS && NetPlayers.LocAvailable(Location)) {
        NetPlayers.GetPlayer(slot).StartLocation = Location;
        SendPlayersList(ADDR_ROOM_OTHERS);
    } else
        // Undoes the sender's own change.
        SendPlayersList(Sender);
}

// Runs on every side for a connection that broke, and the host's list then settles the result. The
// state decides what becomes of the slot: during play it is only disconnected, so that the player
// may return, during loading it is dropped, and in the lobby it is removed.
void TVynNetworkingTCP::HandleClientLost(int32_t Handle) {
    const int32_t slot = Handle >= FIRST_CLIENT_HANDLE ? NetPlayers.ServerToLocal(Handle) : -1;
    if (slot == -1) return;
    // A player dropped earlier was announced at that time, by HandleDisconnect or DropPlayers, so
    // its closing connection gives no second notice. The name is read before the slot can be
    // removed below.
    if (IsHost() && !NetPlayers.GetPlayer(slot).Dropped) {
        const std::string line = NetPlayers.GetPlayer(slot).Nickname + " lost connection";
        PostChatMessage(line, false, false);
        NetLog(line);
    }
    switch (NetGameState) {
    case lgs_Game:
        NetPlayers.DisconnectPlayer(Handle);
        break;
    case lgs_Loading:
        NetPlayers.DropPlayer(Handle);
        // The lost player may have been the last one the others were waiting for, in which case no
        // further message would start the play.
        if (IsHost()) TryPlayGame();
        break;
    case lgs_Lobby:
        NetPlayers.RemPlayer(Handle);
        break;
    default:
        break;
    }
    if (IsHost()) SendPlayersList(ADDR_ROOM_OTHERS);
}

// Handles a player who says that it leaves. During play it is dropped at once, not merely
// disconnected as after a broken connection. The name has to be read before the slot is removed.
void TVynNetworkingTCP::HandleDisconnect(int32_t Sender) {
    const int32_t slot = Sender >= FIRST_CLIENT_HANDLE ? NetPlayers.ServerToLocal(Sender) : -1;
    if (slot == -1) return;
    const bool inGame = NetGameState == lgs_Loading || NetGameState == lgs_Game;
    if (IsHost()) {
        PostChatMessage(NetPlayers.GetPlayer(slot).Nickname + " has quit", false, false);
        if (inGame)
            NetPlayers.DropPlayer(Sender);
        else
            NetPlayers.RemPlayer(Sender);
        SendPlayersList(ADDR_ROOM_OTHERS);
    } else {
        // Only the host's leaving reaches a joiner.
        if (Sender != FHostHandle) return;
        PostLocalMessage(
            FormatText(GameContext().GetText(TEXT_HOST_LEFT), NetPlayers.GetPlayer(slot).Nickname), true);
        if (inGame)
            NetPlayers.DropPlayer(Sender);
        else
            NetPlayers.RemPlayer(Sender);
    }
}

void TVynNetworkingTCP::HandleReassignHost(int32_t Handle) {
    if (Handle < FIRST_CLIENT_HANDLE) return;
    // Every side notes the new host, since FromHost measures all later host messages against this
    // handle. Only the side named by it goes on to take over.
    FHostHandle = Handle;
    if (Handle != MyIndexOnServer) return;
    PlayerKind = nkHost;
    FMyIndex = NetPlayers.NicknameToLocal(MyNickname);
    if (OnHostReassigned) OnHostReassigned();
    // The new host finishes what the old one may have left undone. In the lobby it and the
    // computers must count as ready, or CanStart could wait for them; during loading it checks for
    // itself whether all are ready, as the old host may have gone before sending mk_Play.
    if (NetGameState == lgs_Lobby) {
        if (FMyIndex != -1) NetPlayers.GetPlayer(FMyIndex).ReadyToStart = true;
        NetPlayers.SetAIReady();
        SendGameOptions();
    } else if (NetGameState == lgs_Loading) {
        if (OnReadyToPlay) OnReadyToPlay();
        TryPlayGame();
    }
    SendPlayersList(ADDR_ROOM_OTHERS);
    PostChatMessage("Hosting rights reassigned to " + MyNickname, false, false);
    NetLog("Hosting rights reassigned to us (" + MyNickname + ")");
}

void TVynNetworkingTCP::HandleAskToReconnect(int32_t Sender, const std::string& Request) {
    // The request is the nickname, "|" and the key. A request without the bar is taken as a
    // nickname with an empty key, which matches no digest.
    const size_t bar = Request.rfind('|');
    const std::string Nickname = bar == std::string::npos ? Request : Request.substr(0, bar);
    const std::string key = bar == std::string::npos ? "" : Request.substr(bar + 1);
    const int32_t slot = NetPlayers.NicknameToLocal(Nickname);
    std::string refusal;
    if (NetPlayers.ServerToLocal(Sender) != -1)
        refusal = "This connection already has a place in the game";
    else if (slot != -1 && (NetPlayers.GetPlayer(slot).ReconnectDigest.empty() ||
                            NetPlayers.GetPlayer(slot).ReconnectDigest != ReconnectKeyDigest(key)))
        refusal = "The reconnection key does not match";
    else
        refusal = NetPlayers.CheckCanReconnect(slot);
    NetLog(EscapeChatMarkup(Nickname) + " asked to reconnect: " + refusal);
    if (!refusal.empty()) {
        SendMessage(Sender, mk_RefuseReconnect, 0, refusal);
        return;
    }
    PostChatMessage(Nickname + " has reconnected", false, false);
    TVynPlayerInfo& p = NetPlayers.GetPlayer(slot);
    p.IndexOnServer = Sender;
    p.Connected = true;
    // The list goes out before the other two messages, because the others find the sender of a
    // resync request by its new handle in their list. The host asks for its own resync directly,
    // as its message to the others does not reach itself.
    SendPlayersList(ADDR_ROOM_OTHERS);
    SendMessage(Sender, mk_ReconnectionAccepted);
    SendMessage(ADDR_ROOM_OTHERS, mk_ClientReconnected, Sender);
    SendMessage(Sender, mk_ResyncFromTick, int32_t(GameTick));
}

void TVynNetworkingTCP::BeginLoading() {
    PostLocalMessage(GameContext().GetText(TEXT_LOADING), false);
    // Set before the start callback, so that a NotifyGameCreated made from within it already finds
    // the loading state that TryPlayGame asks for.
    SetGameState(lgs_Loading);
    IgnorePings = -1;
    if (SelectKind == lskMap && MapInfo) {
        if (OnStartMap) OnStartMap(MapInfo->FileName);
    } else if (SelectKind == lskSave && SaveInfo) {
        if (OnStartSave) OnStartSave(SaveInfo->FileName);
    } else
        VYN_ASSERT(false, "Assertion failure");
}

// To be called once this side has loaded the game. The own flag is set here, because the message
// goes to the others only and does not return.
void TVynNetworkingTCP::NotifyGameCreated() {
    if (FMyIndex >= 1 && FMyIndex <= NetPlayers.Count()) NetPlayers.GetPlayer(FMyIndex).ReadyToPlay = true;
    SendMessage(ADDR_ROOM_OTHERS, mk_ReadyToPlay);
    if (IsHost()) {
        SendPlayersList(ADDR_ROOM_OTHERS);
        TryPlayGame();
    }
}

// Called by the host whenever the answer may have changed: somebody is ready, lost, or has handed
// over the hosting. PlayGame leaves the loading state, so of several such calls only one starts
// the play.
void TVynNetworkingTCP::TryPlayGame() {
    // Loading players may be lost after play began: the host tries only while loading.
    if (NetGameState != lgs_Loading || !NetPlayers.AllReadyToPlay()) return;
    SendMessage(ADDR_ROOM_OTHERS, mk_Play);
    PlayGame();
}

void TVynNetworkingTCP::PlayGame() {
    IgnorePings = PINGS_SKIPPED_AFTER_LOADING;
    SetGameState(lgs_Game);
    if (OnPlay) OnPlay();
}

void TVynNetworkingTCP::SendCommands(const std::string& Stream, int32_t PlayerIndex) {
    // Both -1 and 255 stand for everybody.
    if (PlayerIndex == -1 || PlayerIndex == 255) {
        SendMessage(ADDR_ROOM_OTHERS, mk_Commands, 0, Stream);
        return;
    }
    for (int32_t i = 1; i <= NetPlayers.Count(); i++) {
        const TVynPlayerInfo& p = NetPlayers.GetPlayer(i);
        // The test of the handle matters: a computer's slot holds -1, and as a recipient that
        // number is ADDR_ROOM_OTHERS, which would send one player's commands to the whole room.
        if (p.PlayerRef == PlayerIndex && p.IndexOnServer >= FIRST_CLIENT_HANDLE)
            SendMessage(p.IndexOnServer, mk_Commands, 0, Stream);
    }
}

void TVynNetworkingTCP::DropPlayers(const std::vector<std::string>& Nicknames) {
    VYN_ASSERT(IsHost(), "Only the host is allowed to drop players");
    for (const std::string& name : Nicknames) {
        const int32_t slot = NetPlayers.NicknameToLocal(name);
        // The waited list comes from this side's own list; a name that left meanwhile is skipped.
        if (slot == -1 || !NetPlayers.GetPlayer(slot).IsHuman()) continue;
        // Taken before the slot is changed, as the server and DropPlayer both need it. The others
        // get one list after the loop instead of one per name.
        const int32_t handle = NetPlayers.GetPlayer(slot).IndexOnServer;
        SendMessage(ADDR_SERVER, mk_KickPlayer, handle);
        NetPlayers.DropPlayer(handle);
        PostChatMessage("The host dropped " + name + " from the game", false, false);
    }
    SendPlayersList(ADDR_ROOM_OTHERS);
}

std::vector<std::string> TVynNetworkingTCP::ListNotReadyToPlay() const {
    std::vector<std::string> r;
    NetPlayers.ListNotReadyToPlay(r);
    return r;
}

// Gives 0 for "no slot", since slots count from 1. A negative index is not searched for, because
// slots not linked to a player carry a negative PlayerRef and would match it.
int32_t TVynNetworkingTCP::SlotOfPlayer(int32_t PlayerIndex) const {
    const int32_t slot = PlayerIndex >= 0 ? NetPlayers.FindByPlayerIndex(PlayerIndex) : -1;
    return slot == -1 ? 0 : slot;
}

// Changes this side's list only; unlike SelectTeam it neither sends anything nor refreshes the
// screen, and a bad value throws.
void TVynNetworkingTCP::SetSlotTeam(int32_t Slot, uint8_t Team) {
    if (Slot < 1 || Slot > NetPlayers.Count() || Team > MAX_LOBBY_TEAM)
        throw ERangeError("Team " + std::to_string(Team) + " for lobby slot " + std::to_string(Slot));
    NetPlayers.GetPlayer(Slot).Team = Team;
}

// Needs the slots linked by LinkSlot first; unlinked ones are passed over. Team 0 means no team,
// so of three players with teams 1, 1 and 0 the first two become allies, and two players of team 0
// are enemies.
void TVynNetworkingTCP::SetAlliancesFromTeams() {
    if (!gPlayers) return;
    const int32_t players = gPlayers->Count();
    for (int32_t i = 1; i <= NetPlayers.Count(); i++) {
        const TVynPlayerInfo& a = NetPlayers.GetPlayer(i);
        if (a.PlayerRef < 0 || a.PlayerRef >= players) continue;
        for (int32_t j = 1; j <= NetPlayers.Count(); j++) {
            const TVynPlayerInfo& b = NetPlayers.GetPlayer(j);
            if (b.PlayerRef < 0 || b.PlayerRef >= players) continue;
            gPlayers->GetPlayer(a.PlayerRef)
                .SetAlliance(b.PlayerRef, a.Team != 0 && a.Team == b.Team ? at_Ally : at_Enemy);
        }
    }
}

TVynNetSlot TVynNetworkingTCP::GetSlot(int32_t Slot) const {
    const TVynPlayerInfo& p = NetPlayers.GetPlayer(Slot);
    TVynNetSlot s;
    s.Nickname = p.Nickname;
    s.StartLocation = p.StartLocation;
    // 0 stands for a person and 1 for anything else, a closed slot included.
    s.PlayerType = p.GetPlayerType() == pct_Human ? 0 : 1;
    s.Team = p.Team;
    s.Color = p.FlagColorID;
    s.FlagColor = p.GetFlagColor();
    s.Dropped = p.Dropped;
    return s;
}

void TVynNetworkingTCP::LinkSlot(int32_t Slot, int32_t PlayerIndex) {
    // Ties a lobby slot to a player of the running game. Resyncs, commands for one player and the
    // alliances all find their way by this number.
    NetPlayers.GetPlayer(Slot).PlayerRef = PlayerIndex;
}

void TVynNetworkingTCP::SetSlotStartLocation(int32_t Slot, int32_t Location) {
    if (Location < 0 || Location > MAX_LOBBY_SLOTS)
        throw ERangeError("Start location " + std::to_string(Location));
    NetPlayers.GetPlayer(Slot).StartLocation = Location;
}

// The lobby set-up

bool TVynNetworkingTCP::ChosenValid() const {
    // CheckAgainstChoice and StartGame use ChosenGameInfo without a null test once this has
    // returned true, so a valid choice must have its game info.
    if (SelectKind == lskMap) return MapInfo && MapInfo->IsValid();
    if (SelectKind == lskSave) return SaveInfo && SaveInfo->IsValid();
    return false;
}

// Null while FMyIndex fits no slot of the current list. The pointer leads into the list, so it
// must not be kept across a change of it.
TVynPlayerInfo* TVynNetworkingTCP::OwnSlot() {
    return FMyIndex >= 1 && FMyIndex <= NetPlayers.Count() ? &NetPlayers.GetPlayer(FMyIndex) : nullptr;
}

// Not a pure test: it also learns who the host is. While FHostHandle is -1 in the query state, a
// host-only message from handle 17 makes 17 the host, and the same kind from 18 is refused from
// then on.
bool TVynNetworkingTCP::FromHost(int32_t Sender, TVynMessageKind Kind) {
    // The server refuses a room itself.
    if (Kind == mk_RefuseToJoin && Sender == ADDR_SERVER) return true;
    if (Sender < FIRST_CLIENT_HANDLE) return false;
    // The first answer to this side's request, which the server gave to the room's host alone.
    if (FHostHandle == -1 && Sender != MyIndexOnServer &&
        (NetGameState == lgs_Query || NetGameState == lgs_Reconnecting)) {
        FHostHandle = Sender;
        return true;
    }
    return Sender == FHostHandle;
}

// Text is shown on the host's side only, for instance a load error; the joiners show a text of
// their own for mk_ResetMap. The host's ready flag is raised again after the reset, since the host
// counts as ready.
void TVynNetworkingTCP::SelectNoMap(const std::string& Text) {
    VYN_ASSERT(IsHost(), "Only host can reset map");
    SelectKind = lskNone;
    FreeChoice();
    SendMessage(ADDR_ROOM_OTHERS, mk_ResetMap);
    NetPlayers.ResetLocAndReady();
    if (TVynPlayerInfo* own = OwnSlot()) own->ReadyToStart = true;
    if (OnMapName) OnMapName(Text);
    SendPlayersList(ADDR_ROOM_OTHERS);
}

void TVynNetworkingTCP::SelectMap(const std::string& Name) {
    VYN_ASSERT(IsHost(), "Only host can select maps");
    FreeChoice();
    MapInfo = std::make_unique<TVynMapInfo>();
    try {
        MapInfo->Load(Name, true, true);
    } catch (const EGameError& E) {
        NetLog("Map \"" + Name + "\" not loaded: " + E.Message());
    }
    // Covers a name that could not be loaded as well as a map that loaded but cannot be played.
    if (!MapInfo->IsValid()) {
        SelectNoMap("Invalid");
        return;
    }
    NetPlayers.ResetLocAndReady();
    SelectKind = lskMap;
    FChosenName = Name;
    if (TVynPlayerInfo* own = OwnSlot()) own->ReadyToStart = true;
    // The order matters to the receiver: it loads the map on the first message, compares it on the
    // second, and takes back from the list the locations and flags that the first one cleared.
    SendMessage(ADDR_ROOM_OTHERS, mk_MapSelect, 0, MapInfo->FileName);
    SendMessage(ADDR_ROOM_OTHERS, mk_MapCRC, int32_t(MapInfo->CRC));
    if (OnMapName) OnMapName(Name);
    SendPlayersList(ADDR_ROOM_OTHERS);
}

void TVynNetworkingTCP::SelectSave(const std::string& Name) {
    VYN_ASSERT(IsHost(), "Only host can select saves");
    FreeChoice();
    std::string error;
    try {
        if (!IsSafeName(Name)) throw EGameError("not a safe file name");
        SaveInfo = std::make_unique<TVynSaveInfo>(ExeDir + "SavesMP/", Name);
    } catch (const EGameError& E) {
        error = E.Message();
    }
    // When the save could not be read SaveInfo may be null, so the error has to be tested before
    // it is looked into.
    if (!error.empty() || !SaveInfo->IsValid()) {
        // The save info puts its load error in the title's place, but not for a missing file.
        if (error.empty())
            error = SaveInfo->GameInfo && !SaveInfo->GameInfo->Title.empty() ? SaveInfo->GameInfo->Title
                                                                             : SaveInfo->SaveError;
        SelectNoMap(error);
        return;
    }
    NetPlayers.ResetLocAndReady();
    if (SaveInfo->GameOptions) NetGameOptions = *SaveInfo->GameOptions;
    // The save is outside data; the joiners take no peacetime past the limit.
    NetGameOptions.Peacetime = std::min(NetGameOptions.Peacetime, MAX_PEACETIME);
    SendGameOptions();
    if (OnGameOptions) OnGameOptions();
    // Set before MatchPlayersToSave, which asserts it, and before the list is sent, which then
    // takes colours and teams from the save.
    SelectKind = lskSave;
    FChosenName = Name;
    if (TVynPlayerInfo* own = OwnSlot()) own->ReadyToStart = true;
    SendMessage(ADDR_ROOM_OTHERS, mk_SaveSelect, 0, SaveInfo->FileName);
    SendMessage(ADDR_ROOM_OTHERS, mk_SaveCRC, int32_t(SaveInfo->CRC));
    MatchPlayersToSave(-1);
    if (OnMapName) OnMapName(Name);
    SendPlayersList(ADDR_ROOM_OTHERS);
}

void TVynNetworkingTCP::MatchPlayersToSave(int32_t Slot) {
    VYN_ASSERT(IsHost(), "Only host can match players");
    VYN_ASSERT(SelectKind == lskSave && SaveInfo && SaveInfo->GameInfo, "Not a save");
    const TVynGameInfo& info = *SaveInfo->GameInfo;
    if (Slot == -1) {
        // All places are given up first, as MatchSlotToSave hands out only free ones and the old
        // numbers belong to the previous choice.
        for (int32_t i = 1; i <= NetPlayers.Count(); i++) NetPlayers.GetPlayer(i).StartLocation = 0;
        NetPlayers.RemAllClosedPlayers();
        while (NetPlayers.Count() < MAX_LOBBY_SLOTS && NetPlayers.GetAICount() < info.GetAICount())
            NetPlayers.AddAIPlayer(-1);
        // Fills the room so that only the save's number of places stays open. If MAX_LOBBY_SLOTS
        // were 12, a save of 5 players with no closed slot left would get 7 closed ones, fewer if
        // the list is full sooner.
        const int32_t closed = MAX_LOBBY_SLOTS - int32_t(info.PlayerCount) - NetPlayers.GetClosedCount();
        for (int32_t k = 0; k < closed && NetPlayers.Count() < MAX_LOBBY_SLOTS; k++) NetPlayers.AddClosedPlayer(-1);
        for (int32_t i = 1; i <= NetPlayers.Count(); i++) MatchSlotToSave(i);
    } else if (Slot >= 1 && Slot <= NetPlayers.Count())
        MatchSlotToSave(Slot);
}

void TVynNetworkingTCP::SelectStartingLoc(int32_t Location, int32_t Slot) {
    const TVynGameInfo* info = ChosenGameInfo();
    const bool allowed = Slot >= 1 && Slot <= NetPlayers.Count() && info && ChosenValid() && Location >= 0 &&
                         Location <= info->PlayerCount && Location <= MAX_LOBBY_SLOTS &&
                         (NetPlayers.LocAvailable(Location) || (IsHost() && NetPlayers.HostDoesSetup));
    if (!allowed) {
        // Nothing was changed, but the screen may already show the refused choice; the callback
        // lets it draw the real one again.
        if (OnPlayersSetup) OnPlayersSetup();
        return;
    }
    TVynPlayerInfo& p = NetPlayers.GetPlayer(Slot);
    // When the host does the set-up, a taken place is swapped instead of refused: if slot 2 at
    // place 1 is moved to place 3, held by slot 4, then slot 4 gets place 1. Place 0 is left out
    // because many slots may hold it at once.
    if (IsHost() && NetPlayers.HostDoesSetup && Location != 0) {
        const int32_t holder = NetPlayers.FindByStartingLoc(Location);
        if (holder != -1) NetPlayers.GetPlayer(holder).StartLocation = p.StartLocation;
    }
    p.StartLocation = Location;
    if (IsHost())
        SendPlayersList(ADDR_ROOM_OTHERS);
    else
        SendMessage(ADDR_ROOM_HOST, mk_StartingLocQuery, Location);
}

// The message to the host names no slot, since the host applies it to the sender's. A joiner
// should therefore pass only its own slot here; until the host's list arrives, the change stands
// on this side alone.
void TVynNetworkingTCP::SelectTeam(int32_t Team, int32_t Slot) {
    if (Slot < 1 || Slot > NetPlayers.Count() || Team < 0 || Team > MAX_LOBBY_TEAM) {
        if (OnPlayersSetup) OnPlayersSetup();
        return;
    }
    NetPlayers.GetPlayer(Slot).Team = Team;
    if (IsHost())
        SendPlayersList(ADDR_ROOM_OTHERS);
    else
        SendMessage(ADDR_ROOM_HOST, mk_SetTeam, Team);
}

void TVynNetworkingTCP::SelectFlagColor(int32_t ColorID, int32_t Slot) {
    if (Slot < 1 || Slot > NetPlayers.Count() || ColorID < 0 || ColorID > MAX_FLAG_COLOR_ID ||
        !NetPlayers.ColorAvailable(ColorID))
        return;
    NetPlayers.GetPlayer(Slot).FlagColorID = ColorID;
    if (IsHost())
        SendPlayersList(ADDR_ROOM_OTHERS);
    else {
        SendMessage(ADDR_ROOM_HOST, mk_FlagColorQuery, ColorID);
        // The host's screen is refreshed within SendPlayersList; a joiner has to do it here.
        if (OnPlayersSetup) OnPlayersSetup();
    }
}

// Asks the host to toggle the own flag and returns the state to be expected, true for ready.
// Nothing is sent, and false is returned, when a save is chosen without a place or the choice is
// not valid here.
bool TVynNetworkingTCP::ReadyToStart() {
    const TVynPlayerInfo* own = OwnSlot();
    if (SelectKind == lskSave && own && own->StartLocation == 0) {
        PostLocalMessage(GameContext().GetText(TEXT_CHOOSE_LOCATION_FIRST), true);
        return false;
    }
    if (ChosenValid()) {
        // The host too: its flag toggles when its own message comes back.
        SendMessage(ADDR_ROOM_HOST, mk_ReadyToStart);
        return !(own && own->ReadyToStart);
    }
    PostLocalMessage(GameContext().GetText(TEXT_NO_VALID_MAP), true);
    return false;
}

// A save needs a place for every slot that is not closed, because each player continues a certain
// position. With a map, a slot at location 0 does not prevent the start here.
bool TVynNetworkingTCP::CanStart() const {
    if (SelectKind == lskMap) return NetPlayers.AllReady() && ChosenValid();
    if (SelectKind != lskSave || !NetPlayers.AllReady() || !ChosenValid()) return false;
    for (int32_t i = 1; i <= NetPlayers.Count(); i++) {
        const TVynPlayerInfo& p = NetPlayers.GetPlayer(i);
        if (p.StartLocation == 0 && !p.IsClosed()) return false;
    }
    return true;
}

void TVynNetworkingTCP::StartGame() {
    VYN_ASSERT(IsHost(), "Only host can start the game");
    VYN_ASSERT(CanStart(), "Can't start the game now");
    VYN_ASSERT(NetGameState == lgs_Lobby, "Can only start from lobby");
    std::string error;
    if (!NetPlayers.ValidateSetup(ChosenGameInfo()->PlayerCount, error)) {
        PostLocalMessage(FormatText(GameContext().GetText(TEXT_SETUP_REFUSED), error), true);
        return;
    }
    FMyIndex = NetPlayers.NicknameToLocal(MyNickname);
    // Goes out before mk_Start, because a joiner begins to load as soon as that message arrives
    // and must have the final options by then.
    SendGameOptions();
    SendStart();
    BeginLoading();
}

void TVynNetworkingTCP::SendStart() {
    VYN_ASSERT(IsHost(), "Only host can start the game");
    // Every person gets a key of its own; the list carries only their digests.
    std::array<std::string, MAX_LOBBY_SLOTS + 1> keys;
    for (int32_t i = 1; i <= NetPlayers.Count(); i++) {
        TVynPlayerInfo& p = NetPlayers.GetPlayer(i);
        p.ReconnectDigest.clear();
        if (!p.IsHuman()) continue;
        keys[size_t(i)] = NewReconnectKey();
        p.ReconnectDigest = ReconnectKeyDigest(keys[size_t(i)]);
    }
    FMyIndex = NetPlayers.NicknameToLocal(MyNickname);
    // The host keeps a key too: should it lose its connection and the hosting pass to another, it
    // has to ask to reconnect like any joiner.
    if (FMyIndex != -1) FReconnectKey = keys[size_t(FMyIndex)];
    // A second loop, because each message holds the whole list: all digests must be in place
    // before the first one is written. Each player gets a message of its own, so that a key goes
    // to its owner alone.
    for (int32_t i = 1; i <= NetPlayers.Count(); i++) {
        const TVynPlayerInfo& p = NetPlayers.GetPlayer(i);
        if (i == FMyIndex || !p.IsHuman() || p.IndexOnServer < FIRST_CLIENT_HANDLE) continue;
        TVynMemoryStream st;
        NetPlayers.Save(st);
        st.WriteString(keys[size_t(i)]);
        SendMessage(p.IndexOnServer, mk_Start, 0, st.ReadAsText());
    }
}

// Leaves the slot in the list, unlike DropPlayers. It goes when HandleClientLost hears from the
// server that the handle is gone.
void TVynNetworkingTCP::KickPlayer(int32_t Slot) {
    VYN_ASSERT(IsHost() && Slot >= 1 && Slot <= NetPlayers.Count(), "Assertion failure");
    const TVynPlayerInfo& p = NetPlayers.GetPlayer(Slot);
    SendMessage(ADDR_SERVER, mk_KickPlayer, p.IndexOnServer);
    PostChatMessage(p.Nickname + " was kicked by the host", false, false);
}

void TVynNetworkingTCP::ConsoleCommand(const std::string& Line) {
    PostLocalMessage("[$808080]" + EscapeChatMarkup(Line) + "[]", true);
    const size_t blank = Line.find(' ');
    // Without a blank the position is npos and the whole line is the word. "/KICK 3" gives the
    // word "/kick" and later the argument "3".
    const std::string word = AsciiLower(Line.substr(0, blank));
    if (word == "/kick") {
        if (!IsHost()) {
            PostLocalMessage("Only the host can kick people", false);
            return;
        }
        // The whole number after the blank; nothing else may follow it.
        const std::string arg = blank == std::string::npos ? "" : TrimBlanks(Line.substr(blank + 1));
        int32_t id = 0;
        // At most three digits and no sign, so std::stoi can neither throw nor overflow. "007" is
        // accepted as 7, while "3 x" is refused.
        const bool number = !arg.empty() && arg.size() <= 3 &&
                            arg.find_first_not_of("0123456789") == std::string::npos;
        if (number) id = std::stoi(arg);
        if (!number || id < 1 || id > NetPlayers.Count()) {
            PostLocalMessage("Invalid syntax. Type /help for more info.", false);
            return;
        }
        if (!NetPlayers.GetPlayer(id).IsHuman() || id == FMyIndex) {
            PostLocalMessage("You cannot kick yourself or AI players.", false);
            return;
        }
        KickPlayer(id);
    } else if (word == "/help")
        PostLocalMessage("The following console commands are available:|"
                         "    /kick <Player ID> - Kicks a player from the lobby|"
                         "    /help - Displays this page|Player IDs:|" +
                             NetPlayers.GetPlayersWithIDs(),
                         false);
    else
        PostLocalMessage("Unknown console command \"" + EscapeChatMarkup(Line) + "\". Type /help for more info.",
                         false);
}

void TVynNetworkingTCP::SubmitChatLine(const std::string& Line) {
    const std::string text = TrimBlanks(Line);
    if (text.empty()) return;
    // "/kick 2" is a command. A doubled slash sends a line that begins with one: "//hello" goes
    // out as "/hello". A single "/" is plain chat.
    if (text.size() > 1 && text[0] == '/' && text[1] != '/') {
        ConsoleCommand(text);
        return;
    }
    PostChatMessage(text.rfind("//", 0) == 0 ? text.substr(1) : text, true, false);
}

void TVynNetworkingTCP::AnnounceGameInfo(const std::string& GameName, double GameTime) {
    if (!IsHost()) return;
    TMPGameInfo info;
    switch (NetGameState) {
    case lgs_Lobby:
        info.GameState = mgs_Lobby;
        break;
    case lgs_Loading:
        info.GameState = mgs_Loading;
        break;
    case lgs_Game:
    // A host that is reconnecting still has its game running, so it is reported as in play.
    case lgs_Reconnecting:
        info.GameState = mgs_Game;
        break;
    default:
        info.GameState = mgs_None;
        break;
    }
    // Before play the title comes from the chosen map or save, empty if there is none, and the
    // time is -1. After that the caller's name and time are used.
    if (NetGameState == lgs_Lobby || NetGameState == lgs_Loading) {
        const TVynGameInfo* chosen = ChosenGameInfo();
        info.Map = chosen ? chosen->Title : "";
        info.GameTime = -1;
    } else {
        info.Map = GameName;
        info.GameTime = GameTime;
    }
    info.Players = NetPlayers.GetSimpleAsText();
    info.PlayerCount = uint8_t(std::clamp(NetPlayers.CountConnected(), 0, 255));
    SendMessage(ADDR_SERVER, mk_SetGameInfo, 0, info.GetAsText());
}

TVynSlotRights TVynNetworkingTCP::SlotRights(int32_t Slot) const {
    TVynSlotRights r;
    if (Slot < 1 || Slot > NetPlayers.Count()) return r;
    const TVynPlayerInfo& p = NetPlayers.GetPlayer(Slot);
    const bool me = Slot == FMyIndex, host = IsHost(), setup = NetPlayers.HostDoesSetup;
    const bool save = SelectKind == lskSave;
    // A joiner may edit its own slot while it is not ready and the host does not do the set-up.
    // The host may edit its own slot and the computers' at any time.
    const bool canEdit = (me && (host || (!setup && !p.ReadyToStart))) || (host && p.IsComputer());
    const bool hostSetupEdit = host && setup && !p.IsClosed();
    r.Location = canEdit || hostSetupEdit;
    r.Team = (canEdit || hostSetupEdit) && !save;
    // Team and colour are closed with a save, as SendPlayersList would overwrite them from it.
    // Otherwise a joiner who is not ready may pick its colour even when the host does the set-up.
    r.Color = (canEdit || (me && !p.ReadyToStart)) && !save;
    r.SlotType = host && !p.IsHuman();
    return r;
}

bool TVynNetworkingTCP::EmptyRowOffersSlotType(int32_t Row) const {
    // Rows count from 0 and slots from 1: with 3 slots filled, rows 0 to 2 are taken and row 3,
    // the first empty one, is the only one offered.
    return IsHost() && Row == NetPlayers.Count() && Row < MAX_LOBBY_SLOTS;
}
