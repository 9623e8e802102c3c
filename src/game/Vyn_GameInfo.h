#pragma once
// The header at the start of every saved game, base save and map info cache.
#include "Vyn_Defaults.h"
#include <array>
#include <cstdint>
#include <string>

class TVynMemoryStream;

constexpr int GAMEINFO_MAX_PLAYERS = 8;

class TVynGameInfo {
public:
    static constexpr const char* TAG = "Qor_GameInfo";
    static constexpr const char* VERSION = GAME_REVISION;

    // Writes the header; the data checksum written is always that of the data files now loaded.
    void Save(TVynMemoryStream& S) const;
    // A foreign tag or another version sets ParseError and stops. A damaged header (short, or more
    // than 8 players) raises EStreamError and changes nothing.
    void Load(TVynMemoryStream& S);

    bool IsValid(bool CheckCRC) const;
    int32_t GetAICount() const;
    std::string GetMapSizeText() const;
    std::string GetMissionModeText() const;
    std::string GetTimeText() const;
    std::string GetTitleWithTime() const;

    std::string ParseError;
    std::string Title;
    std::string Version;
    uint32_t DATCRC = 0;
    uint32_t TickCount = 0;
    uint8_t MissionMode = 0;
    int32_t MapSizeX = 0;
    int32_t MapSizeY = 0;
    std::string VictoryCondition;
    std::string DefeatCondition;
    uint8_t PlayerCount = 0;
    std::array<std::string, GAMEINFO_MAX_PLAYERS> LocationName;
    std::array<uint8_t, GAMEINFO_MAX_PLAYERS> PlayerTypes{}; // 0 human, 1 computer
    std::array<int32_t, GAMEINFO_MAX_PLAYERS> ColorID{};
    std::array<int32_t, GAMEINFO_MAX_PLAYERS> Team{}; // 0 no team
};
