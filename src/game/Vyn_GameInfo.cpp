/*
 * Writes and reads the header that describes a saved game, and derives from it the texts and
 * checks a list of saves needs. Save and Load must keep the same field order, and Load stops early
 * with ParseError set when the tag or version differs, because the layout after them is then
 * unknown.
 */
#include "Vyn_GameInfo.h"

#include "Vyn_CommonUtils.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Stream.h"

namespace {
// A slot holds at least an empty name, the type, the colour and the team.
constexpr int64_t SLOT_MIN_BYTES = 2 + 1 + 4 + 4;
} // namespace

void TVynGameInfo::Save(TVynMemoryStream& S) const {
    // Checked before anything is written: the count indexes the fixed arrays below, and Load
    // refuses a larger one.
    VYN_ASSERT(PlayerCount <= GAMEINFO_MAX_PLAYERS, "Game info holds more than 8 players");
    S.WriteString(TAG);
    S.WriteString(VERSION);
    S.WriteCardinal(GameContext().GetDATCRC());
    S.WriteString(Title);
    S.WriteCardinal(TickCount);
    S.WriteByte(MissionMode);
    S.WriteInteger(MapSizeX);
    S.WriteInteger(MapSizeY);
    S.WriteString(VictoryCondition);
    S.WriteString(DefeatCondition);
    S.WriteByte(PlayerCount);
    for (int i = 0; i < PlayerCount; i++) {
        S.WriteString(LocationName[size_t(i)]);
        S.WriteByte(PlayerTypes[size_t(i)]);
        S.WriteInteger(ColorID[size_t(i)]);
        S.WriteInteger(Team[size_t(i)]);
    }
}

void TVynGameInfo::Load(TVynMemoryStream& S) {
    const std::string tag = S.ReadString();
    if (tag != TAG) {
        // The string may come from some other kind of file, so at most 8 characters of it reach
        // the message.
        ParseError = FormatText(GameContext().GetText(1890), tag.substr(0, 8));
        return;
    }
    Version = S.ReadString();
    if (Version != VERSION) {
        ParseError = FormatText(GameContext().GetText(1891), Version);
        return;
    }
    // The fields from here on go into a copy that replaces the object only at the end, so a read
    // that throws halfway leaves no mixture. Array entries from the new player count on keep their
    // earlier values, so readers must stop at PlayerCount.
    TVynGameInfo t = *this;
    t.DATCRC = S.ReadCardinal();
    t.Title = S.ReadString();
    t.TickCount = S.ReadCardinal();
    t.MissionMode = S.ReadByte();
    t.MapSizeX = S.ReadInteger();
    t.MapSizeY = S.ReadInteger();
    t.VictoryCondition = S.ReadString();
    t.DefeatCondition = S.ReadString();
    const uint8_t n = S.ReadByte();
    // Tested before the loop indexes the arrays. Three players, for example, need at least 3 * 11
    // = 33 more bytes.
    if (n > GAMEINFO_MAX_PLAYERS || n * SLOT_MIN_BYTES > S.BytesLeft())
        throw EStreamError("Game info: bad player count " + std::to_string(n));
    for (size_t i = 0; i < n; i++) {
        t.LocationName[i] = S.ReadString();
        t.PlayerTypes[i] = S.ReadByte();
        t.ColorID[i] = S.ReadInteger();
        t.Team[i] = S.ReadInteger();
    }
    t.PlayerCount = n;
    t.ParseError.clear();
    *this = std::move(t);
}

bool TVynGameInfo::IsValid(bool CheckCRC) const {
    return PlayerCount > 0 && (!CheckCRC || DATCRC == GameContext().GetDATCRC());
}

int32_t TVynGameInfo::GetAICount() const {
    int32_t n = 0;
    for (int i = 0; i < PlayerCount && i < GAMEINFO_MAX_PLAYERS; i++)
        if (PlayerTypes[size_t(i)] == 1) n++;
    return n;
}

std::string TVynGameInfo::GetMapSizeText() const {
    // A map of no or negative width or height has no size class, whatever the product.
    if (MapSizeX <= 0 || MapSizeY <= 0) return "???";
    const int64_t tiles = int64_t(MapSizeX) * MapSizeY;
    // The bounds are inclusive and count tiles, not sides: 48 x 48 = 2304 is still XS, while 48 x
    // 49 = 2352 is S.
    if (tiles <= 2304) return "XS";
    if (tiles <= 6400) return "S";
    if (tiles <= 16384) return "M";
    if (tiles <= 30976) return "L";
    if (tiles <= 50176) return "XL";
    if (tiles <= 102400) return "XXL";
    return "???";
}

std::string TVynGameInfo::GetMissionModeText() const {
    switch (MissionMode) {
    case 0:
        return GameContext().GetText(1835);
    case 1:
        return GameContext().GetText(1836);
    default:
        return "Unknown";
    }
}

std::string TVynGameInfo::GetTimeText() const {
    // Ten ticks make a second, and FormatDuration is given days: 36000 ticks are 3600 seconds, or
    // 1/24 of a day.
    return FormatDuration(double(TickCount) / 10.0 / 86400.0);
}

std::string TVynGameInfo::GetTitleWithTime() const {
    // A header without players, or one made with other data files, shows its title alone.
    return IsValid(true) ? Title + " " + GetTimeText() : Title;
}
