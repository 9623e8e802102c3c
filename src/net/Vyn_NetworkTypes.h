#pragma once
// The packet format, the addresses, the message kinds with their parameter forms, the network states
// that accept each kind, and the one decoder of peer bytes.
#include "Vyn_Defaults.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Errors.h"

inline const char* const NET_PROTOCOL_REVISION = GAME_REVISION;

constexpr uint32_t MAX_PACKET_PAYLOAD = 10240;
constexpr size_t PACKET_HEADER_SIZE = 12;

constexpr int32_t ADDR_ROOM_OTHERS = -1;
constexpr int32_t ADDR_ROOM_ALL = -2;
constexpr int32_t ADDR_ROOM_HOST = -3;
constexpr int32_t ADDR_SERVER = -4;
constexpr int32_t FIRST_CLIENT_HANDLE = 15;

enum TNetGameState : uint8_t {
    lgs_None,
    lgs_Connecting,
    lgs_Query,
    lgs_Lobby,
    lgs_Loading,
    lgs_Game,
    lgs_Reconnecting
};
constexpr int NET_GAME_STATE_COUNT = 7;

enum TVynMessageKind : uint8_t {
    mk_AskToJoin,
    mk_AllowToJoin,
    mk_RefuseToJoin,
    mk_HostingRights,
    mk_IndexOnServer,
    mk_ClientLost,
    mk_ReassignHost,
    mk_GameVersion,
    mk_WelcomeMessage,
    mk_ServerName,
    mk_JoinRoom,
    mk_ConnectedToRoom,
    mk_SetGameInfo,
    mk_KickPlayer,
    mk_Kicked,
    mk_LangCode,
    mk_GameCRC,
    mk_GetServerInfo,
    mk_ServerInfo,
    mk_Disconnect,
    mk_Ping,
    mk_Pong,
    mk_PingInfo,
    mk_PlayersList,
    mk_GameOptions,
    mk_StartingLocQuery,
    mk_SetTeam,
    mk_FlagColorQuery,
    mk_ResetMap,
    mk_MapSelect,
    mk_MapCRC,
    mk_SaveSelect,
    mk_SaveCRC,
    mk_ReadyToStart,
    mk_Start,
    mk_ReadyToPlay,
    mk_Play,
    mk_AskToReconnect,
    mk_RefuseReconnect,
    mk_ResyncFromTick,
    mk_ReconnectionAccepted,
    mk_ClientReconnected,
    mk_Commands,
    mk_Text
};
constexpr int MESSAGE_KIND_COUNT = 44;

enum TNetPacketParam : uint8_t {
    npNone,
    npInteger,
    npText
};

extern const TNetPacketParam NetPacketType[MESSAGE_KIND_COUNT];

// Bit n of a state's set is kind n.
extern const uint64_t NetAllowedPackets[NET_GAME_STATE_COUNT];
bool IsPacketAllowed(TNetGameState State, TVynMessageKind Kind);

// "mk_Start", "lgs_Lobby": the enumeration names, for log lines and notices.
std::string MessageKindName(TVynMessageKind Kind);
std::string NetGameStateName(TNetGameState State);

// Kinds that only the server originates, and kinds that only a room's host may send to others.
bool IsServerOnlyKind(TVynMessageKind Kind);
bool IsHostOnlyKind(TVynMessageKind Kind);

// The recipient field is -4..-1 or a handle of 15 and up.
inline bool IsValidRecipient(int32_t Recipient) {
    return (Recipient >= ADDR_SERVER && Recipient <= ADDR_ROOM_OTHERS) || Recipient >= FIRST_CLIENT_HANDLE;
}

// A text shown as it was typed: line breaks "|" and control characters become blanks, and the
// colour tags "[$" and "[]" are broken up, so that nobody's text can colour or break a line.
std::string EscapeChatMarkup(const std::string& Text);
// The same for a text that may run over several lines (a welcome, an announcement): "|" stays a
// line break.
std::string EscapePeerText(const std::string& Text);

// The text of a port box: a whole number 1..65535. False, with the status text to show, otherwise.
inline const char* const PORT_RANGE_TEXT = "The port must be a whole number from 1 to 65535";
bool ParsePortText(const std::string& Text, uint16_t& Port, std::string& Status);

struct TVynPacketHeader {
    int32_t Sender = 0;
    int32_t Recipient = 0;
    uint32_t Length = 0;
};

// Reads the 12 header bytes at Data.
TVynPacketHeader ReadPacketHeader(const uint8_t* Data);
// Header and payload in one block.
std::vector<uint8_t> BuildPacket(int32_t Sender, int32_t Recipient, const void* Payload, uint32_t Length);

// One decoded payload: the kind and its parameter (the other one stays empty).
struct TVynNetMessage {
    TVynMessageKind Kind = mk_AskToJoin;
    int32_t Int = 0;
    std::string Text;
};

// The payload of a message: the kind byte, then the parameter that its kind takes (the other one is
// ignored).
std::vector<uint8_t> EncodeMessage(TVynMessageKind Kind, int32_t Param, const std::string& Text);

// The one decoder of peer payloads. A payload that is empty, names no kind, or cuts its parameter
// short is not a message: false, with the reason in Error. It never throws.
bool DecodeMessage(const void* Data, size_t Size, TVynNetMessage& Msg, std::string& Error);

// Runs Read over bytes from a peer (a nested stream inside a text parameter, a reply): the typed
// stream bounds every count and length and raises EGameError on damage, which becomes false and the
// reason in Error instead of reaching the event loop.
template <typename F> bool NetTryDecode(F&& Read, std::string& Error) {
    try {
        Read();
        return true;
    } catch (const EGameError& E) {
        Error = E.Message();
        return false;
    }
}

// Reassembly of a received byte stream into packets, shared by the client and the server. Consumed
// packets are dropped with one move per receipt, not one per packet.
class TVynPacketBuffer {
public:
    void Append(const void* Data, size_t Size);
    // Bytes waiting.
    size_t Count() const { return FCount - FStart; }
    const uint8_t* Data() const { return FData.data() + FStart; }
    void Consume(size_t Size);
    void Clear();
    // Moves what waits to the front.
    void Compact();

private:
    std::vector<uint8_t> FData;
    size_t FStart = 0;
    size_t FCount = 0;
};
