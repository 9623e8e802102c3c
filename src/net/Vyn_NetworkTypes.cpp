/*
 * Defines how network messages are laid out as bytes and which kinds are accepted in which game
 * state. A packet is a sender, a recipient and a length of 4 bytes each, followed by the payload;
 * a message is a kind byte followed by an integer, a text or nothing. EncodeMessage and
 * DecodeMessage both take that choice from NetPacketType, so the two stay in step. The packet
 * buffer collects stream bytes until they are consumed, and the text helpers at the end defuse
 * markup and check a typed port.
 */
#include "Vyn_NetworkTypes.h"

#include <cstring>

#include "Vyn_Stream.h"

// Indexed by message kind, so the rows must follow the order of the enum. A swapped or missing row
// still compiles, but messages would then be written and read with the wrong parameter. Both ends
// of a connection need the same table.
const TNetPacketParam NetPacketType[MESSAGE_KIND_COUNT] = {
    npText,    // mk_AskToJoin
    npNone,    // mk_AllowToJoin
    npText,    // mk_RefuseToJoin
    npNone,    // mk_HostingRights
    npInteger, // mk_IndexOnServer
    npInteger, // mk_ClientLost
    npInteger, // mk_ReassignHost
    npText,    // mk_GameVersion
    npText,    // mk_WelcomeMessage
    npText,    // mk_ServerName
    npInteger, // mk_JoinRoom
    npInteger, // mk_ConnectedToRoom
    npText,    // mk_SetGameInfo
    npInteger, // mk_KickPlayer
    npText,    // mk_Kicked
    npText,    // mk_LangCode
    npInteger, // mk_GameCRC
    npNone,    // mk_GetServerInfo
    npText,    // mk_ServerInfo
    npNone,    // mk_Disconnect
    npNone,    // mk_Ping
    npNone,    // mk_Pong
    npText,    // mk_PingInfo
    npText,    // mk_PlayersList
    npText,    // mk_GameOptions
    npInteger, // mk_StartingLocQuery
    npInteger, // mk_SetTeam
    npInteger, // mk_FlagColorQuery
    npNone,    // mk_ResetMap
    npText,    // mk_MapSelect
    npInteger, // mk_MapCRC
    npText,    // mk_SaveSelect
    npInteger, // mk_SaveCRC
    npNone,    // mk_ReadyToStart
    npText,    // mk_Start
    npNone,    // mk_ReadyToPlay
    npNone,    // mk_Play
    npText,    // mk_AskToReconnect
    npText,    // mk_RefuseReconnect
    npInteger, // mk_ResyncFromTick
    npNone,    // mk_ReconnectionAccepted
    npInteger, // mk_ClientReconnected
    npText,    // mk_Commands
    npText,    // mk_Text
};

namespace {

// The one is widened to 64 bits before the shift, since many of the 44 kinds lie beyond bit 31. A
// kind numbered 64 or higher would not fit the masks.
constexpr uint64_t Bit(TVynMessageKind K) {
    return uint64_t(1) << K;
}

// Added to every state's mask except that of lgs_None, which accepts nothing.
constexpr uint64_t EVERY_STATE = Bit(mk_Kicked) | Bit(mk_Ping) | Bit(mk_PingInfo);

// Same order as the enum. A missing name would leave a null pointer at the end, which
// MessageKindName would try to turn into a string.
const char* const KIND_NAMES[MESSAGE_KIND_COUNT] = {
    "mk_AskToJoin",
    "mk_AllowToJoin",
    "mk_RefuseToJoin",
    "mk_HostingRights",
    "mk_IndexOnServer",
    "mk_ClientLost",
    "mk_ReassignHost",
    "mk_GameVersion",
    "mk_WelcomeMessage",
    "mk_ServerName",
    "mk_JoinRoom",
    "mk_ConnectedToRoom",
    "mk_SetGameInfo",
    "mk_KickPlayer",
    "mk_Kicked",
    "mk_LangCode",
    "mk_GameCRC",
    "mk_GetServerInfo",
    "mk_ServerInfo",
    "mk_Disconnect",
    "mk_Ping",
    "mk_Pong",
    "mk_PingInfo",
    "mk_PlayersList",
    "mk_GameOptions",
    "mk_StartingLocQuery",
    "mk_SetTeam",
    "mk_FlagColorQuery",
    "mk_ResetMap",
    "mk_MapSelect",
    "mk_MapCRC",
    "mk_SaveSelect",
    "mk_SaveCRC",
    "mk_ReadyToStart",
    "mk_Start",
    "mk_ReadyToPlay",
    "mk_Play",
    "mk_AskToReconnect",
    "mk_RefuseReconnect",
    "mk_ResyncFromTick",
    "mk_ReconnectionAccepted",
    "mk_ClientReconnected",
    "mk_Commands",
    "mk_Text",
};

const char* const STATE_NAMES[NET_GAME_STATE_COUNT] = {
    "lgs_None", "lgs_Connecting", "lgs_Query", "lgs_Lobby", "lgs_Loading", "lgs_Game", "lgs_Reconnecting"};

} // namespace

// One mask per state, in the order of the state enum, with one bit per accepted kind. mk_Commands,
// for example, is set for lgs_Game alone, and mk_Text for lobby, loading and game. A kind set in
// no row, such as mk_JoinRoom, is refused in every state. A new kind stays refused until its bit
// is added here.
const uint64_t NetAllowedPackets[NET_GAME_STATE_COUNT] = {
    // lgs_None
    0,
    // lgs_Connecting
    Bit(mk_RefuseToJoin) | Bit(mk_HostingRights) | Bit(mk_IndexOnServer) | Bit(mk_GameVersion) |
        Bit(mk_WelcomeMessage) | Bit(mk_ServerName) | Bit(mk_ConnectedToRoom) | EVERY_STATE,
    // lgs_Query
    Bit(mk_AllowToJoin) | Bit(mk_RefuseToJoin) | Bit(mk_GameCRC) | EVERY_STATE,
    // lgs_Lobby
    Bit(mk_AskToJoin) | Bit(mk_ClientLost) | Bit(mk_ReassignHost) | Bit(mk_ServerName) | Bit(mk_LangCode) |
        Bit(mk_Disconnect) | Bit(mk_PlayersList) | Bit(mk_GameOptions) | Bit(mk_StartingLocQuery) |
        Bit(mk_SetTeam) | Bit(mk_FlagColorQuery) | Bit(mk_ResetMap) | Bit(mk_MapSelect) | Bit(mk_MapCRC) |
        Bit(mk_SaveSelect) | Bit(mk_SaveCRC) | Bit(mk_ReadyToStart) | Bit(mk_Start) | Bit(mk_Text) |
        EVERY_STATE,
    // lgs_Loading
    Bit(mk_AskToJoin) | Bit(mk_ClientLost) | Bit(mk_ReassignHost) | Bit(mk_Disconnect) | Bit(mk_PlayersList) |
        Bit(mk_ReadyToPlay) | Bit(mk_Play) | Bit(mk_Text) | EVERY_STATE,
    // lgs_Game
    Bit(mk_AskToJoin) | Bit(mk_ClientLost) | Bit(mk_ReassignHost) | Bit(mk_Disconnect) | Bit(mk_PlayersList) |
        Bit(mk_AskToReconnect) | Bit(mk_ResyncFromTick) | Bit(mk_ClientReconnected) | Bit(mk_Commands) |
        Bit(mk_Text) | EVERY_STATE,
    // lgs_Reconnecting
    Bit(mk_HostingRights) | Bit(mk_IndexOnServer) | Bit(mk_GameVersion) | Bit(mk_WelcomeMessage) |
        Bit(mk_ConnectedToRoom) | Bit(mk_PlayersList) | Bit(mk_RefuseReconnect) |
        Bit(mk_ReconnectionAccepted) | EVERY_STATE,
};

bool IsPacketAllowed(TNetGameState State, TVynMessageKind Kind) {
    // Both bounds are checked first: a state past the end would read outside the table, and a
    // shift by 64 or more is undefined.
    if (State >= NET_GAME_STATE_COUNT || Kind >= MESSAGE_KIND_COUNT) return false;
    return (NetAllowedPackets[State] >> Kind) & 1;
}

std::string MessageKindName(TVynMessageKind Kind) {
    // Numbers outside the table still give a usable name for messages: 200 becomes "mk_200".
    return Kind < MESSAGE_KIND_COUNT ? KIND_NAMES[Kind] : "mk_" + std::to_string(int(Kind));
}

std::string NetGameStateName(TNetGameState State) {
    return State < NET_GAME_STATE_COUNT ? STATE_NAMES[State] : "lgs_" + std::to_string(int(State));
}

// Shares no kind with IsHostOnlyKind. A kind in neither list, such as mk_Pong or mk_Text, gets
// false from both, and so does a new kind until it is added to one of them.
bool IsServerOnlyKind(TVynMessageKind Kind) {
    switch (Kind) {
    case mk_HostingRights:
    case mk_IndexOnServer:
    case mk_ClientLost:
    case mk_ReassignHost:
    case mk_GameVersion:
    case mk_WelcomeMessage:
    case mk_ServerName:
    case mk_ConnectedToRoom:
    case mk_Kicked:
    case mk_ServerInfo:
    case mk_Ping:
    case mk_PingInfo:
        return true;
    default:
        return false;
    }
}

// Only the host's side of an exchange is listed: mk_Start is here but mk_ReadyToStart is not, and
// mk_RefuseReconnect is but mk_AskToReconnect is not.
bool IsHostOnlyKind(TVynMessageKind Kind) {
    switch (Kind) {
    case mk_AllowToJoin:
    case mk_RefuseToJoin:
    case mk_GameCRC:
    case mk_PlayersList:
    case mk_GameOptions:
    case mk_ResetMap:
    case mk_MapSelect:
    case mk_MapCRC:
    case mk_SaveSelect:
    case mk_SaveCRC:
    case mk_Start:
    case mk_Play:
    case mk_RefuseReconnect:
    case mk_ReconnectionAccepted:
    case mk_ClientReconnected:
        return true;
    default:
        return false;
    }
}

// Needs 12 readable bytes at Data. They are copied rather than cast because a packet can begin at
// any address in a stream buffer. The fields use the machine's own byte order, and Length is
// returned as received, so checking its range is up to the caller.
TVynPacketHeader ReadPacketHeader(const uint8_t* Data) {
    TVynPacketHeader h;
    std::memcpy(&h.Sender, Data, 4);
    std::memcpy(&h.Recipient, Data + 4, 4);
    std::memcpy(&h.Length, Data + 8, 4);
    return h;
}

std::vector<uint8_t> BuildPacket(int32_t Sender, int32_t Recipient, const void* Payload, uint32_t Length) {
    std::vector<uint8_t> b(PACKET_HEADER_SIZE + Length);
    std::memcpy(b.data(), &Sender, 4);
    std::memcpy(b.data() + 4, &Recipient, 4);
    std::memcpy(b.data() + 8, &Length, 4);
    // With a Length of 0 the payload pointer is not touched and may be null.
    if (Length) std::memcpy(b.data() + PACKET_HEADER_SIZE, Payload, Length);
    return b;
}

// Writes the kind byte and then only the parameter that the kind calls for. For mk_JoinRoom that
// is Param, and any Text passed along is ignored; for mk_Ping the result is the kind byte alone.
std::vector<uint8_t> EncodeMessage(TVynMessageKind Kind, int32_t Param, const std::string& Text) {
    VYN_ASSERT(Kind < MESSAGE_KIND_COUNT, "Unknown message kind");
    TVynMemoryStream s;
    s.WriteByte(Kind);
    switch (NetPacketType[Kind]) {
    case npInteger:
        s.WriteInteger(Param);
        break;
    case npText:
        // The limit counts bytes, not characters: 65535 bytes pass and 65536 trip the assertion.
        // Non-ASCII text in UTF-8 reaches it with fewer characters.
        VYN_ASSERT(Text.size() <= UINT16_MAX, "Message text too long");
        s.WriteString(Text);
        break;
    case npNone:
        break;
    }
    return s.Bytes();
}

bool DecodeMessage(const void* Data, size_t Size, TVynNetMessage& Msg, std::string& Error) {
    if (Size == 0) {
        Error = "empty message";
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(Data);
    // Checked before the cast, because the kind is used below as an index into NetPacketType.
    if (p[0] >= MESSAGE_KIND_COUNT) {
        Error = "unknown message kind " + std::to_string(p[0]);
        return false;
    }
    // Decoded into a local message that is moved to Msg as the last step, so a read that throws
    // leaves the caller's message as it was.
    TVynNetMessage m;
    m.Kind = TVynMessageKind(p[0]);
    return NetTryDecode(
        [&] {
            TVynMemoryStream s;
            // Skips the kind byte. For a one-byte message the stream is empty, which suits the
            // kinds without a parameter.
            s.LoadFromBytes(p + 1, Size - 1);
            if (NetPacketType[m.Kind] == npInteger) m.Int = s.ReadInteger();
            if (NetPacketType[m.Kind] == npText) m.Text = s.ReadString();
            Msg = std::move(m);
        },
        Error);
}

// Reuses the consumed space at the front before it grows. With 100 bytes of storage, FStart 60 and
// FCount 90, adding 30 would need 120; compacting moves the 30 unread bytes to the front, and the
// new ones then end at 60. Either step can move the data, so pointers into the buffer do not
// survive this call.
void TVynPacketBuffer::Append(const void* Data, size_t Size) {
    if (FStart > 0 && FCount + Size > FData.size()) Compact();
    if (FCount + Size > FData.size()) FData.resize(FCount + Size);
    if (Size) std::memcpy(FData.data() + FCount, Data, Size);
    FCount += Size;
}

// Asking for more than is left consumes just what is there. Once everything is consumed both marks
// return to 0, so the next Append starts at the front without moving any bytes.
void TVynPacketBuffer::Consume(size_t Size) {
    FStart += Size < Count() ? Size : Count();
    if (FStart == FCount) FStart = FCount = 0;
}

void TVynPacketBuffer::Clear() {
    // Only the marks are reset; the storage is kept for the next packets.
    FStart = FCount = 0;
}

void TVynPacketBuffer::Compact() {
    if (FStart == 0) return;
    // The ranges overlap when more is unread than was consumed, for example 50 bytes moving down
    // by 10, so memcpy would not do.
    std::memmove(FData.data(), FData.data() + FStart, FCount - FStart);
    FCount -= FStart;
    FStart = 0;
}

namespace {

// Breaks up markup without dropping visible text, by putting a space after a "[" that is followed
// by "$" or "]": "[$FF]" becomes "[ $FF]" and "[]" becomes "[ ]". Control characters turn into
// spaces, and so does "|" unless line breaks are kept.
std::string EscapeMarkup(const std::string& Text, bool KeepLineBreaks) {
    std::string r;
    r.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); i++) {
        const char c = Text[i];
        // The cast matters where char is signed: the bytes of non-ASCII UTF-8 letters would be
        // negative there, count as below 32 and be blanked.
        if ((c == '|' && !KeepLineBreaks) || (unsigned char)(c) < 32) {
            r += ' ';
            continue;
        }
        r += c;
        if (c == '[' && i + 1 < Text.size() && (Text[i + 1] == '$' || Text[i + 1] == ']')) r += ' ';
    }
    return r;
}

} // namespace

// "a|b" becomes "a b", so a chat text cannot start a new line.
std::string EscapeChatMarkup(const std::string& Text) {
    return EscapeMarkup(Text, false);
}

// "|" stays as a line break here, but a real newline character still becomes a space.
std::string EscapePeerText(const std::string& Text) {
    return EscapeMarkup(Text, true);
}

bool ParsePortText(const std::string& Text, uint16_t& Port, std::string& Status) {
    uint32_t v = 0;
    // Five digits at most keep the value at 99999 or less, so the sum below cannot overflow before
    // the range check.
    bool ok = !Text.empty() && Text.size() <= 5;
    for (char c : Text) {
        if (c < '0' || c > '9') ok = false;
        if (ok) v = v * 10 + uint32_t(c - '0');
    }
    // Unlike ParsePort this refuses "0". "00080" gives 80 and "65536" is refused. On failure Port
    // is left alone and Status holds the text to show; on success Status is emptied.
    if (!ok || v < 1 || v > 65535) {
        Status = PORT_RANGE_TEXT;
        return false;
    }
    Port = uint16_t(v);
    Status.clear();
    return true;
}
