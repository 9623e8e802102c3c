/*
 * Turns the bytes of a mission file into a stream of commands for the parsers built on
 * TMissionParserCommon. A parser resets its state with LoadMission, gets the text from
 * ReadMissionFile, which finds the scramble byte, undoes it and normalizes the white space, and
 * hands that text to CutCommands with a handler. CutCommands depends on the normalizing, since it
 * skips just one space between tokens. Problems with the file are collected as text in the
 * parser's error lists. The index tables translate script numbers into game kinds.
 */
#include "Vyn_MissionScript.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Vyn_Defaults.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"

// The position in this table is the TScriptCommandKind value, so a new keyword must go in at the
// same place here and in the enum. HasScriptCommand cuts words at 24 characters including the "!";
// the longest keyword, SET_AI_START_POSITION, takes 22 of them.
const char* const COMMAND_KEYWORDS[SCRIPT_COMMAND_COUNT] = {
    "",
    "SET_MAP",
    "SET_MAX_PLAYER",
    "SET_CURR_PLAYER",
    "SET_HUMAN_PLAYER",
    "SET_HOUSE",
    "SET_TACTIC",
    "SET_AI_PLAYER",
    "ENABLE_PLAYER",
    "SET_NEW_REMAP",
    "SET_MAP_COLOR",
    "CENTER_SCREEN",
    "CLEAR_UP",
    "BLOCK_TRADE",
    "BLOCK_HOUSE",
    "RELEASE_HOUSE",
    "RELEASE_ALL_HOUSES",
    "ADD_GOAL",
    "ADD_LOST_GOAL",
    "SET_UNIT",
    "SET_STREET",
    "SET_FIELD",
    "SET_WINEFIELD",
    "SET_STOCK",
    "ADD_WARE",
    "SET_ALLIANCE",
    "SET_HOUSE_DAMAGE",
    "SET_UNIT_BY_STOCK",
    "SET_GROUP",
    "SET_GROUP_FOOD",
    "SEND_GROUP",
    "ATTACK_POSITION",
    "ADD_WARE_TO_SECOND",
    "ADD_WARE_TO",
    "ADD_WARE_TO_ALL",
    "ADD_WEAPON",
    "SET_AI_CHARACTER",
    "SET_AI_NO_BUILD",
    "SET_AI_START_POSITION",
    "SET_AI_DEFENSE",
    "SET_AI_ATTACK",
    "COPY_AI_ATTACK",
};

// The position is the number written in scripts, so reordering the entries would change the houses
// of existing missions. Index 26 is a gap that holds hk_None, which users of the table have to
// handle.
const THouseKind ScriptHouseIndex[SCRIPT_HOUSE_COUNT] = {
    hk_Sawmill,     hk_IronSmelter,    hk_WeaponSmithy,  hk_CoalMine,    hk_IronMine,    hk_GoldMine,
    hk_FisherHut,   hk_Bakery,         hk_Farm,          hk_Woodcutters, hk_ArmorSmithy, hk_Store,
    hk_HorseStable, hk_School,         hk_Quarry,        hk_GoldSmelter, hk_SwineStable, hk_Tower,
    hk_GoldDepot,   hk_WeaponWorkshop, hk_ArmorWorkshop, hk_Barracks,    hk_Mill,        hk_IdleWorkshop,
    hk_Butchery,    hk_Tannery,        hk_None,          hk_Inn,         hk_Vineyard,    hk_Market,
};

// Also indexed by the script's number. The soldiers start at 14 with uk_Militia and the animals at
// 24 with uk_Wolf.
const TUnitKind ScriptUnitIndex[SCRIPT_UNIT_COUNT] = {
    uk_Serf,    uk_Woodcutter,   uk_Miner,     uk_AnimalBreeder, uk_Farmer,      uk_Carpenter,  uk_Baker,
    uk_Butcher, uk_Fisher,       uk_Worker,    uk_StoneCutter,   uk_Smith,       uk_Smelter,    uk_Recruit,
    uk_Militia, uk_Axeman,       uk_Swordman,  uk_Bowman,        uk_Crossbowman, uk_Lanceman,   uk_Pikeman,
    uk_Cavalry, uk_HeavyCavalry, uk_Barbarian, uk_Wolf,          uk_Fish,        uk_Watersnake, uk_Seastar,
    uk_Crab,    uk_Waterflower,  uk_Waterleaf, uk_Duck,
};

TUnitKind ScriptGroupKind(int32_t Index) {
    if (Index < SCRIPT_GROUP_MIN || Index > 27) return uk_None;
    // The kind is computed rather than looked up: 14 gives the unit kind with value 16, 27 the one
    // with value 29. The order of TUnitKind therefore has to stay in step with the script numbers.
    return TUnitKind(Index + 2);
}

// The bounds keep the result within 0..65535, which fits an unsigned 16-bit coordinate. A missing
// parameter is -1 and passes as map coordinate 0, so callers still have to check the point against
// the map.
bool ScriptToMapCoord(int32_t Value, int32_t& MapValue) {
    if (Value < -1 || Value > 65534) return false;
    MapValue = Value + 1;
    return true;
}

bool IsScriptTextByte(uint8_t B) {
    return B == 9 || B == 10 || B == 13 || B == ' ' || B == '!' || (B >= '0' && B <= '9');
}

namespace {
// Some "!" followed by a command keyword when the bytes are combined with Key.
bool HasScriptCommand(const std::vector<uint8_t>& Bytes, uint8_t Key) {
    for (size_t i = 0; i < Bytes.size(); i++) {
        if ((Bytes[i] ^ Key) != '!') continue;
        std::string word = "!";
        // The word ends at the first character that no keyword contains, and the length limit
        // keeps long runs of letters from being collected at each "!".
        for (size_t k = i + 1; k < Bytes.size() && word.size() < 24; k++) {
            const char c = char(Bytes[k] ^ Key);
            if (!((c >= 'A' && c <= 'Z') || c == '_')) break;
            word += c;
        }
        if (TMissionParserCommon::FindCommand(word) != ct_Unknown) return true;
    }
    return false;
}
} // namespace

uint8_t FindScrambleKey(const std::vector<uint8_t>& Bytes) {
    if (Bytes.empty()) return 0;
    size_t histogram[256] = {};
    for (uint8_t b : Bytes) histogram[b]++;
    // The histogram lets all the candidate keys be tried without going through the file again. v
    // is the decoded byte, so v ^ Key is the byte as it stands in the file: under key 0xB7 the
    // spaces (0x20) are counted from histogram[0x97].
    auto countUnder = [&](unsigned Key) {
        size_t n = 0;
        for (unsigned v = 0; v < 256; v++)
            if (IsScriptTextByte(uint8_t(v))) n += histogram[v ^ Key];
        return n;
    };
    // The fifth as the older reader decides it: plain when readable / size >= 0.2.
    if (double(countUnder(0)) / double(Bytes.size()) >= 0.2) return 0;
    // Our own byte first when it gives commands: the editor's scripts are mostly keywords, and
    // another byte can turn more of their letters into digits than ours turns back.
    if (HasScriptCommand(Bytes, MISSION_SCRAMBLE_KEY)) return MISSION_SCRAMBLE_KEY;
    unsigned best = 1;
    size_t bestCount = countUnder(1);
    for (unsigned key = 2; key < 256; key++) {
        size_t n = countUnder(key);
        if (n > bestCount) {
            best = key;
            bestCount = n;
        }
    }
    return uint8_t(best);
}

// Exclusive or undoes itself, so the same call scrambles and unscrambles, and key 0 leaves the
// bytes as they are.
void ScrambleBytes(std::vector<uint8_t>& Bytes, uint8_t Key) {
    for (uint8_t& b : Bytes) b ^= Key;
}

std::string NormalizeMissionText(const std::vector<uint8_t>& Bytes) {
    std::string out;
    out.reserve(Bytes.size());
    for (uint8_t b : Bytes) {
        char c = (b == 9 || b == 10 || b == 13) ? ' ' : char(b);
        // The comparison uses the converted character, so CR, LF and TAB in a row become one
        // space.
        if (!out.empty() && (c == ' ' || c == '!') && out.back() == c) continue;
        out.push_back(c);
    }
    return out;
}

bool TMissionParserCommon::LoadMission(const std::string& FileName) {
    fMissionFileName = FileName;
    fMissionInfo = TMissionInfo();
    return true;
}

TScriptCommandKind TMissionParserCommon::FindCommand(const std::string& Token) {
    if (Token.size() < 2 || Token[0] != '!') return ct_Unknown;
    // Starts at 1 because entry 0 is the empty keyword. The whole rest of the token must match, so
    // SET_HOUSE_DAMAGE is not taken for SET_HOUSE.
    for (int k = 1; k < SCRIPT_COMMAND_COUNT; k++)
        if (Token.compare(1, std::string::npos, COMMAND_KEYWORDS[k]) == 0) return TScriptCommandKind(k);
    return ct_Unknown;
}

void TMissionParserCommon::AddError(const std::string& Message, bool Fatal) {
    // In strict parsing a minor error goes into both lists, so a parser that tests fFatalErrors
    // fails on it too.
    if (Fatal || fStrictParsing) fFatalErrors += Message + "|";
    if (!Fatal) fMinorErrors += Message + "|";
}

bool ScriptTokenToInt(const std::string& Token, int32_t& Value) {
    // Twelve characters hold any 32-bit value with its sign and cannot overflow strtoll, so the
    // range check below sees the true number. Longer tokens are refused even when the extra digits
    // are leading zeros.
    if (Token.empty() || Token.size() > 12) return false;
    size_t i = (Token[0] == '-' || Token[0] == '+') ? 1 : 0;
    if (i == Token.size()) return false;
    for (size_t k = i; k < Token.size(); k++)
        if (Token[k] < '0' || Token[k] > '9') return false;
    long long v = std::strtoll(Token.c_str(), nullptr, 10);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    Value = int32_t(v);
    return true;
}

std::string TMissionParserCommon::ReadMissionFile(const std::string& FileName) {
    if (!FileExists(FileName)) {
        AddError(FormatText("Mission file %s could not be found", FileName), true);
        return std::string();
    }
    std::vector<uint8_t> bytes;
    {
        std::ifstream f(FileName, std::ios::binary);
        if (!f) {
            AddError(FormatText("Mission file %s could not be found", FileName), true);
            return std::string();
        }
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    if (bytes.empty()) {
        AddError(FormatText("Mission file %s is empty", FileName), true);
        return std::string();
    }
    ScrambleBytes(bytes, FindScrambleKey(bytes));
    if (SW_DUMP_MISSION_TEXT) {
        try {
            // Written before the normalizing, so the dump keeps its line breaks. A failure here is
            // only logged and the mission still loads.
            WriteFileAtomic(FileName + ".txt", bytes.data(), bytes.size());
        } catch (const std::exception& e) {
            LogLine(std::string("Mission text dump failed: ") + e.what());
        }
    }
    return NormalizeMissionText(bytes);
}

bool TMissionParserCommon::CutCommands(const std::string& Text, int MaxParams,
                                       const std::function<bool(TScriptCommandKind)>& Handles,
                                       const TCommandHandler& Handler) {
    // The parameter number indexes cmd.P, which has MISSION_MAX_PARAMS entries.
    if (MaxParams > MISSION_MAX_PARAMS) MaxParams = MISSION_MAX_PARAMS;
    const size_t n = Text.size();
    size_t i = 0;
    while (true) {
        i = Text.find('!', i);
        if (i == std::string::npos) return true;
        // The command word runs to the next space or the next "!".
        size_t end = i + 1;
        while (end < n && Text[end] != ' ' && Text[end] != '!') end++;
        TScriptCommand cmd;
        cmd.Kind = FindCommand(Text.substr(i, end - i));
        i = end;
        // The parameters of a refused command need no skipping of their own: the next search for
        // "!" passes over them.
        if (Handles && !Handles(cmd.Kind)) continue;
        if (i < n && Text[i] == ' ') i++;
        // "!SET_HOUSE 11 5 6" gives P = 11, 5, 6 and -1 in the rest. A token that is not a number
        // still uses up its position and leaves -1 there; only the first one is kept, as
        // TextParam. Tokens beyond MaxParams are passed over by the next search.
        for (int p = 0; p < MaxParams && i < n && Text[i] != '!'; p++) {
            size_t tokenEnd = i;
            while (tokenEnd < n && Text[tokenEnd] != ' ' && Text[tokenEnd] != '!') tokenEnd++;
            std::string token = Text.substr(i, tokenEnd - i);
            int32_t v;
            if (ScriptTokenToInt(token, v))
                cmd.P[size_t(p)] = v;
            else if (p == 0)
                cmd.TextParam = token;
            i = tokenEnd;
            if (i < n && Text[i] == ' ') i++;
        }
        if (!Handler(cmd)) return false;
    }
}

// With no Handles filter, unknown words are listed too, as ct_Unknown.
std::vector<TScriptCommand> TMissionParserCommon::CutAll(const std::string& Text, int MaxParams) {
    std::vector<TScriptCommand> all;
    CutCommands(Text, MaxParams, {}, [&](const TScriptCommand& C) {
        all.push_back(C);
        return true;
    });
    return all;
}
