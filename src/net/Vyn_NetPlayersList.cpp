/*
 * Holds the lobby's slots in a fixed array whose first FCount entries are in use; callers count
 * slots from 1, the array from 0. Slots are added through NewOrExisting and Reset and taken out by
 * RemoveSlot, which closes the gap, so a slot number is good only until the next removal. Before a
 * start, ValidateSetup checks readiness and room, drops closed slots and deals out the missing
 * locations and colours. Save and Load carry the list as a stream, and Load replaces the current
 * list only after every check has passed.
 */
#include "Vyn_NetPlayersList.h"

#include <algorithm>

#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Locales.h"
#include "Vyn_NetworkTypes.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"

// Indexed by colour ID minus 1, so ID 1 is the first entry. ID 0 means no colour chosen and has no
// entry.
const uint32_t LobbyFlagColors[MAX_FLAG_COLOR_ID] = {
    0xFF0707FF, 0xFF0061FF, 0xFF07FFFF, 0xFF00D4A8, 0xFF00FF00, 0xFF008000,
    0xFF61793F, 0xFFE3BB5B, 0xFFFF0000, 0xFFBA3468, 0xFF800080, 0xFFFF67FF,
    0xFF000080, 0xFF518FCF, 0xFF004F7D, 0xFFFFFFFF, 0xFF808080, 0xFF000000,
};

namespace {

constexpr int32_t TEXT_AI_PLAYER = 1795;
constexpr int32_t TEXT_CLOSED_SLOT = 1898;
constexpr int32_t TEXT_NOT_ALL_READY = 1842;
constexpr int32_t TEXT_TOO_MANY_PLAYERS = 1843;

// Ranges of the stream's fields; a value outside is damage, not something to clamp.
void CheckField(bool Ok, const std::string& What) {
    if (!Ok) throw EStreamError("Players list: " + What);
}

// The shuffle of the set-up: free values in increasing order, element i swapped with a random one.
void DealFree(std::vector<int32_t>& Free) {
    const int32_t n = int32_t(Free.size());
    // One random number is drawn for each free value, so the length of the list decides how far
    // the generator advances; an empty list draws none.
    for (int32_t i = 0; i < n; i++) std::swap(Free[size_t(i)], Free[size_t(GeneralRandom::Random(n))]);
}

} // namespace

// Returns the first fault found, so the order counts. The computer name comes last: nfComputerName
// therefore means that the name passed every other test, which IsValidNickname relies on.
TNicknameFault NicknameFault(const std::string& Nickname) {
    // An empty name ends here too, since nothing but spaces is found in it. A lone tab does not;
    // it is refused below as a control character.
    if (Nickname.find_first_not_of(' ') == std::string::npos) return nfBlank;
    // The limit is in bytes, so a character that takes several bytes in UTF-8 counts more than
    // once.
    if (Nickname.size() > MAX_NICKNAME_LENGTH) return nfTooLong;
    // Read as unsigned, because bytes from 128 up would be negative in a signed char and fail the
    // test against 32.
    for (unsigned char c : Nickname)
        if (c < 32 || c == 127) return nfMarkup;
    // The bar separates names in GetSimpleAsText, so a name may not contain one.
    if (Nickname.find('|') != std::string::npos || Nickname.find("[$") != std::string::npos ||
        Nickname.find("[]") != std::string::npos)
        return nfMarkup;
    // Compares at most the first 9 bytes with the whole constant, so the 9 must match the length
    // of AI_PLAYER_NAME. A numbered name such as the constant followed by " 2" is caught as well.
    if (Nickname.compare(0, 9, AI_PLAYER_NAME) == 0) return nfComputerName;
    return nfNone;
}

// The looser rule for computer slots, whose names UpdateAIPlayerNames builds from the reserved
// word.
bool IsValidNickname(const std::string& Nickname) {
    const TNicknameFault f = NicknameFault(Nickname);
    return f == nfNone || f == nfComputerName;
}

// TVynPlayerInfo

uint32_t TVynPlayerInfo::GetFlagColor() const {
    // ID 0 and anything out of range get the fallback colour instead of an index outside the
    // table.
    return FlagColorID >= 1 && FlagColorID <= MAX_FLAG_COLOR_ID ? LobbyFlagColors[FlagColorID - 1]
                                                                : 0xFF000000;
}

void TVynPlayerInfo::SetPing(uint16_t Ms) {
    // The position moves before the write, so it points at the newest ping and GetInstantPing can
    // read it directly. Once the ring is full, the oldest value is overwritten.
    FPingPos = uint8_t((FPingPos + 1) % PING_HISTORY_LENGTH);
    FPingHistory[FPingPos] = Ms;
}

void TVynPlayerInfo::ResetPingRecord() {
    FPingPos = 0;
    FPingHistory.fill(0);
}

uint16_t TVynPlayerInfo::GetInstantPing() const {
    return FPingHistory[FPingPos];
}

uint16_t TVynPlayerInfo::GetMaxPing() const {
    // Searches the whole ring; entries not yet filled are 0 and cannot raise the result.
    return *std::max_element(FPingHistory.begin(), FPingHistory.end());
}

std::string TVynPlayerInfo::GetDisplayName() const {
    if (IsComputer()) return GameContext().GetText(TEXT_AI_PLAYER);
    if (IsClosed()) return GameContext().GetText(TEXT_CLOSED_SLOT);
    return Nickname;
}

void TVynPlayerInfo::SetLanguage(const std::string& Code) {
    // An unknown code, or a call before the locales are loaded, leaves the language as it was.
    if (gLocales && gLocales->IndexByCode(Code) != -1) LangCode = Code;
}

// Slots are reused, so choices, readiness, reconnection data and pings of the previous occupant
// are wiped here.
void TVynPlayerInfo::Reset(const std::string& ANickname, TNetPlayerType AType, int32_t AHandle,
                           const std::string& ACode) {
    Nickname = ANickname;
    LangCode = ACode;
    IndexOnServer = AHandle;
    FlagColorID = 0;
    SlotType = AType;
    StartLocation = 0;
    Team = 0;
    PlayerRef = -1;
    // Computer and closed slots never hold up a start.
    ReadyToStart = AType != nptHuman;
    ReadyToPlay = AType != nptHuman;
    // Set for computer and closed slots too; code that counts or waits for connections therefore
    // tests IsHuman as well.
    Connected = true;
    Dropped = false;
    ReconnectDigest.clear();
    ResetPingRecord();
}

// Load reads the fields in exactly this order, so a change here needs the same change there.
// PlayerRef and the ping history are not written.
void TVynPlayerInfo::Save(TVynMemoryStream& S) const {
    S.WriteString(Nickname);
    S.WriteString(LangCode);
    S.WriteInteger(IndexOnServer);
    S.WriteByte(SlotType);
    S.WriteInteger(FlagColorID);
    S.WriteInteger(StartLocation);
    S.WriteInteger(Team);
    S.WriteBoolean(ReadyToStart);
    S.WriteBoolean(ReadyToPlay);
    S.WriteBoolean(Connected);
    S.WriteBoolean(Dropped);
    S.WriteString(ReconnectDigest);
}

// Everything is read into locals and checked before the first member is assigned, so a bad record
// leaves this slot unchanged. PlayerRef and the pings keep their present values.
void TVynPlayerInfo::Load(TVynMemoryStream& S) {
    const std::string nick = S.ReadString();
    const std::string code = S.ReadString();
    const int32_t handle = S.ReadInteger();
    const uint8_t type = S.ReadByte();
    const int32_t color = S.ReadInteger();
    const int32_t loc = S.ReadInteger();
    const int32_t team = S.ReadInteger();
    const bool readyToStart = S.ReadBoolean();
    const bool readyToPlay = S.ReadBoolean();
    const bool connected = S.ReadBoolean();
    const bool dropped = S.ReadBoolean();
    const std::string digest = S.ReadString();

    // A person's name keeps the rule of the nickname box; a computer's may be its own.
    CheckField(type == nptHuman ? NicknameFault(nick) == nfNone : IsValidNickname(nick),
               "the nickname of " + std::to_string(nick.size()) + " bytes is not a valid one");
    CheckField(code.size() <= MAX_LANG_CODE_LENGTH,
               "a locale code of " + std::to_string(code.size()) + " bytes");
    // The nickname check above already used the type, treating any value other than nptHuman as
    // not a person; a value above nptClosed is refused here, before the cast below.
    CheckField(type <= nptClosed, "slot type " + std::to_string(type) + " is not one of 0..2");
    // Only people have connections; a computer slot with a handle would answer for one.
    if (type == nptHuman)
        CheckField(handle >= FIRST_CLIENT_HANDLE, "a player's server handle " + std::to_string(handle));
    else
        CheckField(handle == -1, "a computer or closed slot has the server handle " + std::to_string(handle));
    // 0 is accepted, as a player may not have chosen a colour yet; the same goes for the location.
    CheckField(color >= 0 && color <= MAX_FLAG_COLOR_ID, "flag colour " + std::to_string(color) +
                                                             " is not one of 0.." +
                                                             std::to_string(MAX_FLAG_COLOR_ID));
    CheckField(loc >= 0 && loc <= MAX_LOBBY_SLOTS,
               "start location " + std::to_string(loc) + " is not one of 0..8");
    CheckField(team >= 0 && team <= MAX_LOBBY_TEAM,
               "team " + std::to_string(team) + " is not one of 0.." + std::to_string(MAX_LOBBY_TEAM));
    // Either no digest at all or one of the exact length in lower-case hex; upper-case digits are
    // refused.
    CheckField(digest.empty() || (digest.size() == RECONNECT_DIGEST_LENGTH &&
                                  digest.find_first_not_of("0123456789abcdef") == std::string::npos),
               "a reconnection digest of " + std::to_string(digest.size()) + " bytes");

    Nickname = nick;
    LangCode = code;
    IndexOnServer = handle;
    SlotType = TNetPlayerType(type);
    FlagColorID = color;
    StartLocation = loc;
    Team = team;
    ReadyToStart = readyToStart;
    ReadyToPlay = readyToPlay;
    Connected = connected;
    Dropped = dropped;
    ReconnectDigest = digest;
}

// TVynPlayersList

void TVynPlayersList::Clear() {
    // The entries keep their old contents. They no longer count, and adding a slot resets the
    // entry it takes.
    FCount = 0;
    HostDoesSetup = false;
}

int32_t TVynPlayersList::CheckedSlot(int32_t Slot) const {
    // Checked against the 8 possible slots and not against FCount, so GetPlayer can also return an
    // entry not in use.
    if (Slot < 1 || Slot > MAX_LOBBY_SLOTS)
        throw ERangeError("Lobby slot " + std::to_string(Slot) + " is not one of 1..8");
    return Slot - 1;
}

TVynPlayerInfo& TVynPlayersList::GetPlayer(int32_t Slot) {
    return FPlayers[size_t(CheckedSlot(Slot))];
}

const TVynPlayerInfo& TVynPlayersList::GetPlayer(int32_t Slot) const {
    return FPlayers[size_t(CheckedSlot(Slot))];
}

// Slot -1 appends; any other value must name a slot in use, which the caller then overwrites. With
// FCount 3, -1 returns array entry 3, which is slot 4, and FCount becomes 4.
TVynPlayerInfo& TVynPlayersList::NewOrExisting(int32_t Slot, const char* FullText) {
    if (Slot == -1) {
        VYN_ASSERT(FCount < MAX_LOBBY_SLOTS, FullText);
        return FPlayers[size_t(FCount++)];
    }
    if (Slot < 1 || Slot > FCount)
        throw ERangeError("Lobby slot " + std::to_string(Slot) + " is not one of 1.." +
                          std::to_string(FCount));
    return FPlayers[size_t(Slot - 1)];
}

void TVynPlayersList::AddPlayer(const std::string& Nickname, int32_t Handle, const std::string& LangCode) {
    NewOrExisting(-1, "Can't add player").Reset(Nickname, nptHuman, Handle, LangCode);
}

void TVynPlayersList::AddAIPlayer(int32_t Slot) {
    NewOrExisting(Slot, "Can't add AI player").Reset(AI_PLAYER_NAME, nptComputer, -1, "");
    // Reset gave the slot the bare computer name; renumbering makes it distinct from the other
    // computers.
    UpdateAIPlayerNames();
}

void TVynPlayersList::AddClosedPlayer(int32_t Slot) {
    NewOrExisting(Slot, "Can't add closed player").Reset(CLOSED_PLAYER_NAME, nptClosed, -1, "");
}

// Numbers follow slot order without gaps: computers in slots 2 and 5 get 1 and 2. After the first
// one is removed, the other is renamed to 1.
void TVynPlayersList::UpdateAIPlayerNames() {
    int32_t k = 0;
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].IsComputer())
            FPlayers[size_t(i)].Nickname = std::string(AI_PLAYER_NAME) + " " + std::to_string(++k);
}

void TVynPlayersList::DisconnectPlayer(int32_t Handle) {
    const int32_t i = ServerToLocal(Handle);
    VYN_ASSERT(i != -1, "Cannot disconnect player");
    // The slot stays, with its nickname and choices, so CheckCanReconnect can let the player back
    // in.
    GetPlayer(i).Connected = false;
}

void TVynPlayersList::DisconnectAllClients(const std::string& OwnNickname) {
    for (int32_t i = 0; i < FCount; i++) {
        TVynPlayerInfo& p = FPlayers[size_t(i)];
        // The player with the given nickname stays connected; computer and closed slots are not
        // touched.
        if (p.IsHuman() && p.Nickname != OwnNickname) p.Connected = false;
    }
}

void TVynPlayersList::DropPlayer(int32_t Handle) {
    const int32_t i = ServerToLocal(Handle);
    VYN_ASSERT(i != -1, "Cannot drop player");
    GetPlayer(i).Connected = false;
    // Unlike a plain disconnect, this makes CheckCanReconnect refuse the player from now on.
    GetPlayer(i).Dropped = true;
}

void TVynPlayersList::RemoveSlot(int32_t Slot) {
    if (Slot < 1 || Slot > FCount)
        throw ERangeError("Lobby slot " + std::to_string(Slot) + " is not one of 1.." +
                          std::to_string(FCount));
    // Later slots move down by one: removing slot 2 of 4 turns slot 3 into 2 and slot 4 into 3.
    // For the last slot the loop does not run.
    for (int32_t i = Slot - 1; i < FCount - 1; i++) FPlayers[size_t(i)] = std::move(FPlayers[size_t(i + 1)]);
    // The last entry has been moved from or is the removed one, so it is replaced by a blank
    // record.
    FPlayers[size_t(FCount - 1)] = TVynPlayerInfo();
    FCount--;
}

void TVynPlayersList::RemPlayer(int32_t Handle) {
    const int32_t i = ServerToLocal(Handle);
    VYN_ASSERT(i != -1, "Cannot remove player");
    RemoveSlot(i);
}

void TVynPlayersList::RemoveAIPlayer(int32_t Slot) {
    RemoveSlot(Slot);
    UpdateAIPlayerNames();
}

void TVynPlayersList::RemoveClosedPlayer(int32_t Slot) {
    RemoveSlot(Slot);
}

void TVynPlayersList::RemAllClosedPlayers() {
    // Goes from the end down, because a removal shifts the later slots. Going up, the second of
    // two neighbouring closed slots would be skipped.
    for (int32_t i = FCount; i >= 1; i--)
        if (FPlayers[size_t(i - 1)].IsClosed()) RemoveClosedPlayer(i);
}

// Returns a slot number counted from 1, or -1. Computer and closed slots carry the handle -1, so a
// search for -1 finds the first of those, not "nobody".
int32_t TVynPlayersList::ServerToLocal(int32_t Handle) const {
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].IndexOnServer == Handle) return i + 1;
    return -1;
}

int32_t TVynPlayersList::NicknameToLocal(const std::string& Nickname) const {
    int32_t r = -1;
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].Nickname == Nickname) r = i + 1;
    return r;
}

// The last match wins. Location 0 is shared by all who have not chosen, so asking for it returns
// the last of them.
int32_t TVynPlayersList::FindByStartingLoc(int32_t Location) const {
    int32_t r = -1;
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].StartLocation == Location) r = i + 1;
    return r;
}

int32_t TVynPlayersList::FindByPlayerIndex(int32_t PlayerIndex) const {
    int32_t r = -1;
    // Slots without a game player hold -1 and are skipped, so a search for -1 finds nothing.
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].PlayerRef != -1 && FPlayers[size_t(i)].PlayerRef == PlayerIndex) r = i + 1;
    return r;
}

// An empty result means the player may join; otherwise the text is the reason, and the first one
// that applies is returned.
std::string TVynPlayersList::CheckCanJoin(const std::string& Nickname, int32_t Handle) const {
    if (FCount >= MAX_LOBBY_SLOTS) return "Room is full. No more players can join the game";
    if (ServerToLocal(Handle) != -1) return "Player with said index already joined the game";
    if (NicknameToLocal(Nickname) != -1) return "Player with the same name already joined the game";
    const TNicknameFault fault = NicknameFault(Nickname);
    // Tests the prefix itself and not nfComputerName, because NicknameFault reports markup first.
    // A computer name with a bar in it still gets this refusal.
    if (Nickname.compare(0, 9, AI_PLAYER_NAME) == 0) return COMPUTER_NAME_REFUSAL;
    // Every other player would refuse a list that holds such a name.
    if (fault != nfNone) return "Invalid nickname";
    return "";
}

std::string TVynPlayersList::CheckCanReconnect(int32_t Slot) const {
    if (Slot == -1) return "Unknown nickname";
    const TVynPlayerInfo& p = GetPlayer(Slot);
    // Tested before Dropped: while the old connection counts as alive, the player is told to wait.
    if (p.Connected) return "Your previous connection has not yet been dropped, please try again in a moment";
    if (p.Dropped) return "The host decided to continue playing without you :(";
    return "";
}

bool TVynPlayersList::LocAvailable(int32_t Location) const {
    // 0 means no choice, which any number of slots may share.
    if (Location == 0) return true;
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].StartLocation == Location) return false;
    return true;
}

bool TVynPlayersList::ColorAvailable(int32_t ColorID) const {
    if (ColorID == 0) return true;
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].FlagColorID == ColorID) return false;
    return true;
}

bool TVynPlayersList::AllReady() const {
    for (int32_t i = 0; i < FCount; i++) {
        const TVynPlayerInfo& p = FPlayers[size_t(i)];
        // People who lost their connection do not hold up the start, nor do computer and closed
        // slots. An empty list counts as ready.
        if (p.IsHuman() && p.Connected && !p.ReadyToStart) return false;
    }
    return true;
}

bool TVynPlayersList::AllReadyToPlay() const {
    for (int32_t i = 0; i < FCount; i++) {
        const TVynPlayerInfo& p = FPlayers[size_t(i)];
        if (p.IsHuman() && p.Connected && !p.ReadyToPlay) return false;
    }
    return true;
}

// Takes each connected person's highest recent ping and adds the two largest. For 120, 80 and 200
// the pair goes from (120, 0) to (120, 80) to (200, 120), giving 320. With one person the result
// is that ping alone, with none it is 0.
uint16_t TVynPlayersList::SumTwoHighestPings() const {
    int32_t highest = 0, second = 0;
    for (int32_t i = 0; i < FCount; i++) {
        const TVynPlayerInfo& p = FPlayers[size_t(i)];
        if (!p.IsHuman() || !p.Connected) continue;
        const int32_t ping = p.GetMaxPing();
        if (ping > highest) {
            second = highest;
            highest = ping;
        } else if (ping > second)
            second = ping;
    }
    // Two 16-bit pings can add up to 131070, so the sum is capped before it is narrowed; otherwise
    // it would wrap to a small value.
    return uint16_t(std::min(highest + second, 65535));
}

void TVynPlayersList::ListNotReadyToPlay(std::vector<std::string>& List) const {
    for (int32_t i = 0; i < FCount; i++) {
        const TVynPlayerInfo& p = FPlayers[size_t(i)];
        // Names are appended; whatever the caller's list already holds stays in it.
        if (p.IsHuman() && p.Connected && !p.ReadyToPlay) List.push_back(p.Nickname);
    }
}

int32_t TVynPlayersList::GetAICount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < FCount; i++) n += FPlayers[size_t(i)].IsComputer();
    return n;
}

int32_t TVynPlayersList::GetClosedCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < FCount; i++) n += FPlayers[size_t(i)].IsClosed();
    return n;
}

int32_t TVynPlayersList::CountConnected() const {
    int32_t n = 0;
    for (int32_t i = 0; i < FCount; i++) n += FPlayers[size_t(i)].IsHuman() && FPlayers[size_t(i)].Connected;
    return n;
}

void TVynPlayersList::ResetLocAndReady() {
    for (int32_t i = 0; i < FCount; i++) {
        TVynPlayerInfo& p = FPlayers[size_t(i)];
        p.StartLocation = 0;
        // Only people have to confirm again; computer and closed slots stay ready.
        if (p.IsHuman()) p.ReadyToStart = false;
    }
}

void TVynPlayersList::SetAIReady() {
    for (int32_t i = 0; i < FCount; i++) {
        TVynPlayerInfo& p = FPlayers[size_t(i)];
        if (p.IsComputer() || p.IsClosed()) {
            p.ReadyToStart = true;
            p.ReadyToPlay = true;
        }
    }
}

// Keeps valid choices and deals the remaining locations at random. With 4 locations and slots
// holding 2, 2 and 0, the first keeps 2, the second is set to 0, and both open slots draw from 1,
// 3 and 4. Needs at least as many locations as slots and no more than MAX_LOBBY_SLOTS, which
// ValidateSetup ensures.
void TVynPlayersList::ValidateLocations(int32_t Locations) {
    std::array<bool, MAX_LOBBY_SLOTS + 1> used{};
    for (int32_t i = 0; i < FCount; i++) {
        TVynPlayerInfo& p = FPlayers[size_t(i)];
        // The range test must come first, since the next two lines use the value as an index.
        if (p.StartLocation < 0 || p.StartLocation > Locations) p.StartLocation = 0;
        if (p.StartLocation != 0 && used[size_t(p.StartLocation)]) p.StartLocation = 0;
        used[size_t(p.StartLocation)] = true;
    }
    std::vector<int32_t> free;
    for (int32_t l = 1; l <= Locations; l++)
        if (!used[size_t(l)]) free.push_back(l);
    DealFree(free);
    size_t next = 0;
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].StartLocation == 0 && next < free.size())
            FPlayers[size_t(i)].StartLocation = free[next++];
    for (int32_t i = 0; i < FCount; i++)
        VYN_ASSERT(FPlayers[size_t(i)].StartLocation != 0, "Everyone should have a starting location!");
}

// Works like ValidateLocations: the first slot with a colour keeps it, later duplicates draw a new
// one. There are more colours than slots, so the free ones cannot run out.
void TVynPlayersList::ValidateColors() {
    std::array<bool, MAX_FLAG_COLOR_ID + 1> used{};
    for (int32_t i = 0; i < FCount; i++) {
        TVynPlayerInfo& p = FPlayers[size_t(i)];
        if (p.FlagColorID < 0 || p.FlagColorID > MAX_FLAG_COLOR_ID) p.FlagColorID = 0;
        if (p.FlagColorID != 0 && used[size_t(p.FlagColorID)]) p.FlagColorID = 0;
        used[size_t(p.FlagColorID)] = true;
    }
    std::vector<int32_t> free;
    for (int32_t c = 1; c <= MAX_FLAG_COLOR_ID; c++)
        if (!used[size_t(c)]) free.push_back(c);
    DealFree(free);
    size_t next = 0;
    for (int32_t i = 0; i < FCount; i++)
        if (FPlayers[size_t(i)].FlagColorID == 0 && next < free.size())
            FPlayers[size_t(i)].FlagColorID = free[next++];
    for (int32_t i = 0; i < FCount; i++)
        VYN_ASSERT(FPlayers[size_t(i)].FlagColorID != 0, "Everyone should have a color!");
}

// Returns false with a text for the player before anything in the list is changed; only a map size
// out of range throws.
bool TVynPlayersList::ValidateSetup(int32_t Locations, std::string& ErrorText) {
    if (Locations < 0 || Locations > MAX_LOBBY_SLOTS)
        throw ERangeError("A map of " + std::to_string(Locations) + " start locations");
    ErrorText.clear();
    if (!AllReady()) {
        ErrorText = GameContext().GetText(TEXT_NOT_ALL_READY);
        return false;
    }
    // Closed slots need no location. With 8 slots, 3 of them closed, a map of 5 locations is
    // enough, as 8 - 3 = 5.
    if (Locations < FCount - GetClosedCount()) {
        ErrorText = GameContext().GetText(TEXT_TOO_MANY_PLAYERS);
        return false;
    }
    // Has to come before the dealing, or closed slots would take locations and a person could be
    // left without one.
    RemAllClosedPlayers();
    ValidateLocations(Locations);
    ValidateColors();
    return true;
}

void TVynPlayersList::Save(TVynMemoryStream& S) const {
    S.WriteBoolean(HostDoesSetup);
    S.WriteInteger(FCount);
    for (int32_t i = 0; i < FCount; i++) FPlayers[size_t(i)].Save(S);
}

void TVynPlayersList::Load(TVynMemoryStream& S) {
    const bool hostDoesSetup = S.ReadBoolean();
    const int32_t n = S.ReadInteger();
    // Checked before the loop, since n becomes the index limit of an array of 8.
    CheckField(n >= 0 && n <= MAX_LOBBY_SLOTS, std::to_string(n) + " slots, not 0..8");
    // Read into a copy: a record that fails leaves the list as it was.
    std::array<TVynPlayerInfo, MAX_LOBBY_SLOTS> read = FPlayers;
    for (int32_t i = 0; i < n; i++) try {
            read[size_t(i)].Load(S);
        } catch (const EStreamError& E) {
            // Thrown again with the slot number in front, so the message tells which record is
            // damaged.
            throw EStreamError("Slot " + std::to_string(i + 1) + ": " + E.Message());
        }
    // What the lobby never lets two slots share: a colour, or a person's name.
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = 0; j < i; j++) {
            const TVynPlayerInfo &a = read[size_t(i)], &b = read[size_t(j)];
            // 0 is exempt, as several slots may have no colour yet. Shared start locations are not
            // refused here; ValidateLocations settles them.
            CheckField(a.FlagColorID == 0 || a.FlagColorID != b.FlagColorID,
                       "slots " + std::to_string(j + 1) + " and " + std::to_string(i + 1) + " share colour " +
                           std::to_string(a.FlagColorID));
            CheckField(!a.IsHuman() || !b.IsHuman() || a.Nickname != b.Nickname,
                       "slots " + std::to_string(j + 1) + " and " + std::to_string(i + 1) + " share a nickname");
        }
    // From here on nothing can be refused, so entries, count and flag change together.
    FPlayers = std::move(read);
    FCount = n;
    HostDoesSetup = hostDoesSetup;
}

std::string TVynPlayersList::GetAsText() const {
    TVynMemoryStream s;
    Save(s);
    return s.ReadAsText();
}

void TVynPlayersList::SetAsText(const std::string& Text) {
    TVynMemoryStream s;
    s.LoadFromBytes(Text.data(), Text.size());
    // Checked on a copy so that trailing bytes leave this list untouched too.
    TVynPlayersList read = *this;
    read.Load(s);
    // Leftover bytes mean that the text is not exactly one list, even if all its records were
    // valid.
    if (s.BytesLeft() != 0)
        throw EStreamError("Players list: " + std::to_string(s.BytesLeft()) + " bytes beyond its end");
    *this = std::move(read);
}

std::string TVynPlayersList::GetSimpleAsText() const {
    std::string r;
    for (int32_t i = 0; i < FCount; i++) {
        std::string name = FPlayers[size_t(i)].Nickname;
        // A bar inside a name would look like a separator: "A" and "B|C" become "A|BC", still two
        // names.
        name.erase(std::remove(name.begin(), name.end(), '|'), name.end());
        if (i > 0) r += '|';
        r += name;
    }
    return r;
}

std::string TVynPlayersList::GetPlayersWithIDs() const {
    std::string r;
    for (int32_t i = 0; i < FCount; i++) {
        if (i > 0) r += '|';
        // The number shown is the slot number counted from 1, as GetPlayer and the removal methods
        // take it.
        r += "   " + std::to_string(i + 1) + ": " + FPlayers[size_t(i)].Nickname;
    }
    return r;
}
