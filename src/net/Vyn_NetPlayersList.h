#pragma once
// The up to eight slots of a multiplayer game as the lobby and the running game see them: who sits
// in each, their colour, start location, team, ready flags, connection and pings; the rules for
// joining and reconnecting; and the final set-up that deals out locations and colours. The host owns
// the truth and sends the whole list; joiners replace their copy with what arrives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "players/Vyn_Player.h"

class TVynMemoryStream;

enum TNetPlayerType : uint8_t {
    nptHuman,
    nptComputer,
    nptClosed
};

constexpr int32_t MAX_LOBBY_SLOTS = 8;
// Lobby colours 1..18; 0 is none chosen yet.
constexpr int32_t MAX_FLAG_COLOR_ID = 18;
// Teams 1..4; 0 is no team.
constexpr int32_t MAX_LOBBY_TEAM = 4;
// What the nickname box lets a player type; longer names from a peer are damage.
constexpr size_t MAX_NICKNAME_LENGTH = 16;
constexpr size_t MAX_LANG_CODE_LENGTH = 3;
constexpr int32_t PING_HISTORY_LENGTH = 20;
// A reconnection key's digest in lower-case hexadecimal.
constexpr size_t RECONNECT_DIGEST_LENGTH = 64;

inline const char* const AI_PLAYER_NAME = "AI Player";
inline const char* const CLOSED_PLAYER_NAME = "Closed";

// $AABBGGRR, red in the low byte; index 0 is colour ID 1.
extern const uint32_t LobbyFlagColors[MAX_FLAG_COLOR_ID];

// What is wrong with a nickname a person would take, by the one rule of the box, the host's own
// slot and every joiner: 1..16 bytes of the code page, not blank, no control characters, no line
// break "|" and no colour mark-up "[$" or "[]" (the name is shown inside texts that use them), and
// not beginning with the name of the computer slots.
enum TNicknameFault : uint8_t {
    nfNone,
    nfBlank,
    nfTooLong,
    nfMarkup,
    nfComputerName
};
TNicknameFault NicknameFault(const std::string& Nickname);
inline const char* const COMPUTER_NAME_REFUSAL = "Cannot have the same name as AI players";
// A name any slot may carry: the rule above but for the computer slots' own names.
bool IsValidNickname(const std::string& Nickname);

// One slot.
class TVynPlayerInfo {
public:
    std::string Nickname;
    std::string LangCode;
    int32_t IndexOnServer = -1;
    int32_t FlagColorID = 0;
    TNetPlayerType SlotType = nptHuman;
    int32_t StartLocation = 0; // 1..8; 0 is dealt at random at the start
    int32_t Team = 0;
    // The index of the game player bound to the slot, -1 for none. An index rather than a pointer:
    // the list outlives every game it is bound to.
    int32_t PlayerRef = -1;
    bool ReadyToStart = false;
    bool ReadyToPlay = false;
    bool Connected = false;
    bool Dropped = false;
    // The digest of the key this slot reconnects with; empty until the game starts.
    std::string ReconnectDigest;

    uint32_t GetFlagColor() const;
    void SetPing(uint16_t Ms);
    void ResetPingRecord();
    uint16_t GetInstantPing() const;
    uint16_t GetMaxPing() const;
    bool IsHuman() const { return SlotType == nptHuman; }
    bool IsComputer() const { return SlotType == nptComputer; }
    bool IsClosed() const { return SlotType == nptClosed; }
    // A closed slot's game player is run by nobody, so it counts as a computer.
    TPlayerControl GetPlayerType() const { return IsHuman() ? pct_Human : pct_Computer; }
    std::string GetDisplayName() const;
    // Keeps the old code unless the locale list knows the new one.
    void SetLanguage(const std::string& Code);

    void Save(TVynMemoryStream& S) const;
    // Reads one slot record and checks every field against its range; raises EStreamError on
    // damage, leaving the slot as it was. The ping history and the game player stay.
    void Load(TVynMemoryStream& S);

private:
    std::array<uint16_t, PING_HISTORY_LENGTH> FPingHistory{};
    uint8_t FPingPos = 0;

    // Everything but the pings and the game player: a blank slot of the kind.
    void Reset(const std::string& ANickname, TNetPlayerType AType, int32_t AHandle, const std::string& ACode);
    friend class TVynPlayersList;
};

class TVynPlayersList {
public:
    TVynPlayersList() = default;

    int32_t Count() const { return FCount; }
    bool HostDoesSetup = false;

    void Clear();
    // Slots 1..8, spare ones above Count included; ERangeError outside.
    TVynPlayerInfo& GetPlayer(int32_t Slot);
    const TVynPlayerInfo& GetPlayer(int32_t Slot) const;

    void AddPlayer(const std::string& Nickname, int32_t Handle, const std::string& LangCode);
    // Slot 1..Count turns into a computer (closed) slot; -1 adds one at the end.
    void AddAIPlayer(int32_t Slot = -1);
    void AddClosedPlayer(int32_t Slot = -1);
    void UpdateAIPlayerNames();
    void DisconnectPlayer(int32_t Handle);
    void DisconnectAllClients(const std::string& OwnNickname);
    void DropPlayer(int32_t Handle);
    void RemPlayer(int32_t Handle);
    void RemoveAIPlayer(int32_t Slot);
    void RemoveClosedPlayer(int32_t Slot);
    void RemAllClosedPlayers();

    int32_t ServerToLocal(int32_t Handle) const;
    int32_t NicknameToLocal(const std::string& Nickname) const;
    int32_t FindByStartingLoc(int32_t Location) const;
    int32_t FindByPlayerIndex(int32_t PlayerIndex) const;

    std::string CheckCanJoin(const std::string& Nickname, int32_t Handle) const;
    std::string CheckCanReconnect(int32_t Slot) const;
    bool LocAvailable(int32_t Location) const;
    bool ColorAvailable(int32_t ColorID) const;
    bool AllReady() const;
    bool AllReadyToPlay() const;
    uint16_t SumTwoHighestPings() const;
    void ListNotReadyToPlay(std::vector<std::string>& List) const;
    int32_t GetAICount() const;
    int32_t GetClosedCount() const;
    int32_t CountConnected() const;
    void ResetLocAndReady();
    void SetAIReady();
    // The host's last step before the start: false with the reason when the set-up cannot start.
    // On success the closed slots are gone and every slot has its own location and colour, the
    // free ones dealt from the general random source. Locations is the map's 0..8.
    bool ValidateSetup(int32_t Locations, std::string& ErrorText);

    void Save(TVynMemoryStream& S) const;
    // Reads a whole list and checks it; raises EStreamError on damage and then changes nothing.
    void Load(TVynMemoryStream& S);
    std::string GetAsText() const;
    // The whole text must be one list: trailing bytes are damage too.
    void SetAsText(const std::string& Text);
    std::string GetSimpleAsText() const;
    std::string GetPlayersWithIDs() const;

private:
    int32_t FCount = 0;
    std::array<TVynPlayerInfo, MAX_LOBBY_SLOTS> FPlayers;

    TVynPlayerInfo& NewOrExisting(int32_t Slot, const char* FullText);
    void RemoveSlot(int32_t Slot);
    int32_t CheckedSlot(int32_t Slot) const;
    void ValidateLocations(int32_t Locations);
    void ValidateColors();
};
