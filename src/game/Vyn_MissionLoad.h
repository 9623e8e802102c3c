#pragma once
// Loading a mission script into the players and objects of a new game or of the map editor, and
// writing the map editor's world back as a script.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_MissionScript.h"
#include "players/Vyn_PlayerAISetup.h"

class TVynHouse;
class TVynUnitWarrior;

// A group's order to attack what stands at the target, given once the whole script is read.
struct TAttackPosition {
    TVynUnitWarrior* Warrior = nullptr; // the group's commander
    TVynPoint Target;
};

// Groups larger than this are refused.
constexpr int32_t MAX_SCRIPT_GROUP_UNITS = 200;

class TMissionParserStandard : public TMissionParserCommon {
public:
    TMissionParserStandard(TMissionParsingMode Mode, bool Strict);
    // Remap: script player 0..7 to game player, -1 where nobody plays that start location.
    TMissionParserStandard(TMissionParsingMode Mode, const int8_t (&Remap)[8], bool Strict);

    // Needs the terrain; replaces gPlayers with the players the script makes.
    bool LoadMission(const std::string& FileName) override;
    // False stops the loading.
    bool ProcessCommand(const TScriptCommand& C);
    void ProcessAttackPositions();
    // Writes the world as a script: plain to Path + ".txt", scrambled to Path.
    void SaveDATFile(const std::string& Path);
    // The plain text SaveDATFile writes, for the path's map name.
    static std::string MissionText(const std::string& Path);

    TMissionParsingMode fParsingMode;
    uint8_t fRemapCount = 8;
    int8_t fRemap[8];
    int32_t fLastPlayer = -1;
    TVynHouse* fLastHouse = nullptr;
    TVynUnitWarrior* fLastTroop = nullptr;
    TAIAttackRec fAIAttack;
    std::vector<TAttackPosition> fAttackPositions;

private:
    // The map point of script coordinates C.P[IX], C.P[IY]; outside the playable map a minor error
    // names the command and the command is skipped.
    bool PlayablePoint(const TScriptCommand& C, int IX, int IY, TVynPoint& P);
    void AddWareTo(TVynHouse* House, int32_t Player, int32_t Ware, int32_t Amount);
};

// Frees gPlayers and the players context that points at it.
void FreeGamePlayers();
