#pragma once
// What every mission script parser shares: reading the file (plain or scrambled), the command
// keywords, cutting the text into commands and parameters, the mission info and the error lists.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"

enum TScriptCommandKind : uint8_t {
    ct_Unknown,
    ct_SetMap,
    ct_SetMaxPlayer,
    ct_SetCurrPlayer,
    ct_SetHumanPlayer,
    ct_SetHouse,
    ct_SetTactic,
    ct_AIPlayer,
    ct_EnablePlayer,
    ct_SetNewRemap,
    ct_SetMapColor,
    ct_CenterScreen,
    ct_ClearUp,
    ct_BlockTrade,
    ct_BlockHouse,
    ct_ReleaseHouse,
    ct_ReleaseAllHouses,
    ct_AddGoal,
    ct_AddLostGoal,
    ct_SetUnit,
    ct_SetStreet,
    ct_SetField,
    ct_SetWinefield,
    ct_SetStock,
    ct_AddWare,
    ct_SetAlliance,
    ct_SetHouseDamage,
    ct_SetUnitByStock,
    ct_SetGroup,
    ct_SetGroupFood,
    ct_SendGroup,
    ct_AttackPosition,
    ct_AddWareToSecond,
    ct_AddWareTo,
    ct_AddWareToAll,
    ct_AddWeapon,
    ct_AICharacter,
    ct_AINoBuild,
    ct_AIStartPosition,
    ct_AIDefence,
    ct_AIAttack,
    ct_CopyAIAttack
};
constexpr int SCRIPT_COMMAND_COUNT = ct_CopyAIAttack + 1;

// The keyword of each command, without the "!"; empty for ct_Unknown.
extern const char* const COMMAND_KEYWORDS[SCRIPT_COMMAND_COUNT];

enum TMissionParsingMode : uint8_t {
    mpm_Single,
    mpm_Multiplayer,
    mpm_MapEditor
};

// The byte our writers combine every byte of a scrambled script with. Reading does not rely on
// it: it finds the byte from the file itself, so scripts scrambled with another byte read too.
constexpr uint8_t MISSION_SCRAMBLE_KEY = 0xB7;

// The index tables of the script language.
constexpr int SCRIPT_HOUSE_COUNT = 30; // SET_HOUSE, BLOCK_HOUSE, ADD_WARE_TO: 0..29
constexpr int SCRIPT_UNIT_COUNT = 32;  // SET_UNIT: 0..31
constexpr int SCRIPT_GROUP_MIN = 14;   // SET_GROUP: 14..29
constexpr int SCRIPT_GROUP_MAX = 29;
extern const THouseKind ScriptHouseIndex[SCRIPT_HOUSE_COUNT];
extern const TUnitKind ScriptUnitIndex[SCRIPT_UNIT_COUNT];
// uk_None for an index outside 14..27.
TUnitKind ScriptGroupKind(int32_t Index);
// A 0-based script coordinate turned into a map coordinate: false outside -1..65534.
bool ScriptToMapCoord(int32_t Value, int32_t& MapValue);

// A decimal 32-bit integer with an optional sign and nothing else around it.
bool ScriptTokenToInt(const std::string& Token, int32_t& Value);

// The most parameters any parser reads.
constexpr int MISSION_MAX_PARAMS = 8;

struct TMissionInfo {
    std::string MapPath;
    int32_t MapSizeX = 0;
    int32_t MapSizeY = 0;
    uint8_t MissionMode = 0; // TMissionMode: 0 normal, 1 tactic
    int8_t PlayerCount = 0;
    int8_t HumanPlayerID = -1;
    std::string VictoryCond;
    std::string DefeatCond;
};

// One command as cut from the text: missing and non-numeric parameters hold -1.
struct TScriptCommand {
    TScriptCommandKind Kind = ct_Unknown;
    std::array<int32_t, MISSION_MAX_PARAMS> P{-1, -1, -1, -1, -1, -1, -1, -1};
    std::string TextParam;
};

// True for TAB, LF, CR, space, "!" and the digits: what a plain script is mostly made of.
bool IsScriptTextByte(uint8_t B);

// The byte a script was scrambled with: 0 when at least a fifth of its bytes are script text
// bytes (plain), else MISSION_SCRAMBLE_KEY when under it the bytes hold a command keyword,
// otherwise the value 1..255 under which most bytes become script text bytes (the lowest on a tie).
uint8_t FindScrambleKey(const std::vector<uint8_t>& Bytes);

// Every byte combined with Key by exclusive or, in place.
void ScrambleBytes(std::vector<uint8_t>& Bytes, uint8_t Key);

// Turns TAB, LF and CR into spaces and folds runs of spaces and runs of "!" into one.
std::string NormalizeMissionText(const std::vector<uint8_t>& Bytes);

class TMissionParserCommon {
public:
    explicit TMissionParserCommon(bool Strict) : fStrictParsing(Strict) {}
    virtual ~TMissionParserCommon() = default;

    // Stores the file name and resets fMissionInfo (the error lists stay); overrides read the file.
    virtual bool LoadMission(const std::string& FileName);

    static TScriptCommandKind FindCommand(const std::string& Token);

    // The normalized script, or an empty text with a fatal error.
    std::string ReadMissionFile(const std::string& FileName);

    void AddError(const std::string& Message, bool Fatal);

    // Cuts Text into commands with at most MaxParams parameters. Handler gets each command whose
    // kind Handles accepts (every kind when Handles is empty); it returns false to stop.
    // Returns false when the handler stopped the loop.
    using TCommandHandler = std::function<bool(const TScriptCommand&)>;
    static bool CutCommands(const std::string& Text, int MaxParams,
                            const std::function<bool(TScriptCommandKind)>& Handles,
                            const TCommandHandler& Handler);
    // All commands of the text, for tools and tests.
    static std::vector<TScriptCommand> CutAll(const std::string& Text, int MaxParams = MISSION_MAX_PARAMS);

    bool fStrictParsing;
    std::string fMissionFileName;
    std::string fFatalErrors;
    std::string fMinorErrors;
    TMissionInfo fMissionInfo;
};
