/*
 * Checks the path of a mission script from file bytes to a list of commands: the parser works out
 * whether the bytes are scrambled, yields plain text, and CutAll splits it into commands with
 * numeric parameters and a text parameter. The reading tests go through ReadAndCut, which uses a
 * real file and lets Describe flatten the result, so a whole script is compared as one string. The
 * other tests pin the error lists, the reset done by LoadMission and the tables that turn script
 * numbers into game kinds and map coordinates. Parsers and folders are created where they are
 * used, so no test depends on another having run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataGen_Missions.h"
#include "TestSupport.h"
#include "Vyn_MissionScript.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& S) {
    return std::vector<uint8_t>(S.begin(), S.end());
}

// "KEYWORD p0,p1,.. [text]" with the parameters up to the last one that is not -1.
std::string Describe(const std::vector<TScriptCommand>& Commands) {
    std::string out;
    for (const TScriptCommand& c : Commands) {
        if (!out.empty()) out += "; ";
        // An unknown command has no keyword to look up, so it is shown as "?" and its parameters
        // still follow.
        out += c.Kind == ct_Unknown ? std::string("?") : std::string(COMMAND_KEYWORDS[c.Kind]);
        // Stays -1 when no parameter is set, so only the keyword is printed. Inner gaps stay
        // visible: -1,-1,5 prints in full, while 3,-1,-1 prints as 3. A trailing -1 written in the
        // script therefore looks the same as an absent one.
        int last = -1;
        for (int i = 0; i < MISSION_MAX_PARAMS; i++)
            if (c.P[size_t(i)] != -1) last = i;
        for (int i = 0; i <= last; i++) out += (i ? "," : " ") + std::to_string(c.P[size_t(i)]);
        if (!c.TextParam.empty()) out += " [" + c.TextParam + "]";
    }
    return out;
}

std::string ReadAndCut(const std::vector<uint8_t>& FileBytes, int MaxParams = MISSION_MAX_PARAMS) {
    TTempDir dir;
    WriteFileBytes(dir.File("m.dat"), FileBytes);
    TMissionParserCommon parser(false);
    std::string text = parser.ReadMissionFile(dir.File("m.dat"));
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_EQ(parser.fFatalErrors, "");
    return Describe(TMissionParserCommon::CutAll(text, MaxParams));
}

} // namespace

TEST(MissionScript, ReadingEdgeCases) {
    struct TCase {
        const char* Name;
        std::string Script;
        std::string Expected;
        int MaxParams = MISSION_MAX_PARAMS;
    };
    // A word that is no number leaves -1 in its place, and its text is kept only from the first
    // place: "TYPE 1 X 3" keeps TYPE and drops X. 2147483648 is one above the 32-bit maximum, so
    // it is treated as such a word. In the path with a space, the first word becomes the text, the
    // rest of the path fills the second place with -1, and 5 lands third.
    const std::vector<TCase> cases = {
        // 3 of 15 bytes are exactly a fifth: plain.
        {"exactly a fifth", "!SET_TACTIC!AB1", "SET_TACTIC; ?"},
        {"parameters", "!SET_UNIT 3 10 12", "SET_UNIT 3,10,12"},
        {"negative and signed", "!SET_UNIT -1 +7 x 9", "SET_UNIT -1,7,-1,9"},
        {"too big for 32 bits", "!SET_UNIT 2147483648 2147483647", "SET_UNIT -1,2147483647 [2147483648]"},
        {"quoted path", "!SET_MAP \"data\\mission\\smaps\\m1.map\"",
         "SET_MAP [\"data\\mission\\smaps\\m1.map\"]"},
        {"path cut at a space", "!SET_MAP \"data\\my map.map\" 5", "SET_MAP -1,-1,5 [\"data\\my]"},
        {"text parameter first", "!SET_AI_CHARACTER RECRUTS 10", "SET_AI_CHARACTER -1,10 [RECRUTS]"},
        {"text only as first", "!SET_AI_ATTACK TYPE 1 X 3", "SET_AI_ATTACK -1,1,-1,3 [TYPE]"},
        {"command run", "!CLEAR_UP!SET_CURR_PLAYER 1", "CLEAR_UP; SET_CURR_PLAYER 1"},
        {"double bang", "!!SET_TACTIC", "SET_TACTIC"},
        {"line breaks are spaces", "!SET_UNIT 3\r\n10\t\t12\n!SET_TACTIC", "SET_UNIT 3,10,12; SET_TACTIC"},
        {"lower case is unknown", "!set_map 1 !SET_TACTIC", "? 1; SET_TACTIC"},
        {"comments ignored", "//comment 1 2 3\r\n!SET_MAX_PLAYER 3 // three", "SET_MAX_PLAYER 3"},
        {"more parameters than read", "!SET_GROUP 1 2 3 4 5 6 7 8 9 !SET_TACTIC",
         "SET_GROUP 1,2,3,4,5,6,7,8; SET_TACTIC"},
        {"info parser reads two", "!SET_GROUP 1 2 3 !ADD_GOAL 4 0", "SET_GROUP 1,2; ADD_GOAL 4,0", 2},
    };
    // Short commands alone hold too few text bytes; a leading line of digits, which lies outside
    // every command, keeps them plain.
    const std::string pad = "0123456789 0123456789\r\n";
    for (const TCase& c : cases) {
        // rfind with position 0 is a starts-with test. The row about the exact fifth must go in
        // unpadded, since 23 more bytes would change the very proportion it checks.
        const std::string script = c.Script.rfind("!SET_TACTIC!AB1", 0) == 0 ? c.Script : pad + c.Script;
        EXPECT_EQ(ReadAndCut(Bytes(script), c.MaxParams), c.Expected) << c.Name;
    }

    // 3 of 16 bytes are below a fifth: taken for scrambled, read as something else.
    EXPECT_EQ(ReadAndCut(Bytes("!SET_TACTIC!ABC1")).find("SET_TACTIC"), std::string::npos);
}

TEST(MissionScript, ScrambledFormReadsWithAnyKey) {
    // A script as they come: mostly numbers, spaces and line breaks.
    const std::string plain = "!SET_MAP \"data\\mission\\smaps\\m.map\"\r\n!SET_MAX_PLAYER 2\r\n\r\n"
                              "!SET_CURR_PLAYER 0\r\n!SET_HUMAN_PLAYER 0\r\n!SET_UNIT 0 10 12\r\n"
                              "!SET_STREET 10 13 !SET_STREET 11 13 !SET_STREET 12 13 !SET_STREET 13 13\r\n"
                              "!SET_GROUP 14 20 20 4 3 9\r\n!SET_UNIT 0 11 12\r\n!SET_UNIT 0 12 12\r\n\r\n";
    const std::string expected = ReadAndCut(Bytes(plain));
    // 111 is the length of these first five commands as Describe prints them. It is asserted
    // against literal text because the loop below only compares with this result, and a misread
    // shared by both forms would pass there.
    ASSERT_EQ(expected.substr(0, 111),
              "SET_MAP [\"data\\mission\\smaps\\m.map\"]; SET_MAX_PLAYER 2; SET_CURR_PLAYER 0; "
              "SET_HUMAN_PLAYER 0; SET_UNIT 0,10,12");
    // (A byte below 16 keeps most digits digits, so such a scramble would pass for plain.)
    for (int key : {0x20, 0x41, 0x5A, 0x80, int(MISSION_SCRAMBLE_KEY), 0xFF}) {
        // A fresh copy for each key, as ScrambleBytes changes the buffer in place.
        std::vector<uint8_t> b = Bytes(plain);
        ScrambleBytes(b, uint8_t(key));
        EXPECT_EQ(FindScrambleKey(b), key) << key;
        EXPECT_EQ(ReadAndCut(b), expected) << key;
    }
    // 0 is the answer for "not scrambled", and empty input gives it too.
    EXPECT_EQ(FindScrambleKey(Bytes(plain)), 0);
    EXPECT_EQ(FindScrambleKey({}), 0);

    // Keywords with hardly a digit: under our byte they read back, though another byte would turn
    // more of their letters into digits.
    const std::string wordy = "!SET_MAP \"data\\mission\\smaps\\m.map\"\r\n!SET_AI_CHARACTER RECRUTS 9\r\n";
    std::vector<uint8_t> b = Bytes(wordy);
    ScrambleBytes(b, MISSION_SCRAMBLE_KEY);
    EXPECT_EQ(FindScrambleKey(b), MISSION_SCRAMBLE_KEY);
    EXPECT_EQ(ReadAndCut(b), "SET_MAP [\"data\\mission\\smaps\\m.map\"]; SET_AI_CHARACTER -1,9 [RECRUTS]");
}

TEST(MissionScript, MissingAndEmptyFilesAreFatal) {
    TTempDir dir;
    TMissionParserCommon parser(false);
    EXPECT_EQ(parser.ReadMissionFile(dir.File("none.dat")), "");
    WriteFileBytes(dir.File("empty.dat"), {});
    EXPECT_EQ(parser.ReadMissionFile(dir.File("empty.dat")), "");
    // One parser serves both reads, so the messages pile up in call order, each closed by "|".
    EXPECT_EQ(parser.fFatalErrors, "Mission file " + dir.File("none.dat") +
                                       " could not be found|Mission file " + dir.File("empty.dat") +
                                       " is empty|");
    EXPECT_EQ(parser.fMinorErrors, "");
}

TEST(MissionScript, ErrorListsAndStartValues) {
    TMissionParserCommon lax(false), strict(true);
    lax.AddError("minor", false);
    lax.AddError("fatal", true);
    strict.AddError("minor", false);
    EXPECT_EQ(lax.fMinorErrors, "minor|");
    EXPECT_EQ(lax.fFatalErrors, "fatal|");
    EXPECT_EQ(strict.fMinorErrors, "minor|");
    // A strict parser puts a minor error in both lists; a lax one keeps them apart.
    EXPECT_EQ(strict.fFatalErrors, "minor|");

    // Set away from their start values so that the reset in LoadMission shows.
    lax.fMissionInfo.HumanPlayerID = 3;
    lax.fMissionInfo.MapPath = "x";
    EXPECT_TRUE(lax.LoadMission("a.dat"));
    EXPECT_EQ(lax.fMissionFileName, "a.dat");
    EXPECT_EQ(lax.fMissionInfo.HumanPlayerID, -1);
    EXPECT_EQ(lax.fMissionInfo.MapPath, "");
    EXPECT_EQ(lax.fFatalErrors, "fatal|"); // the lists are kept

    EXPECT_EQ(TMissionParserCommon::FindCommand("!SET_MAP"), ct_SetMap);
    EXPECT_EQ(TMissionParserCommon::FindCommand("!COPY_AI_ATTACK"), ct_CopyAIAttack);
    // The leading "!" is part of the word looked up, and a bare "!" matches nothing.
    EXPECT_EQ(TMissionParserCommon::FindCommand("SET_MAP"), ct_Unknown);
    EXPECT_EQ(TMissionParserCommon::FindCommand("!"), ct_Unknown);
}

TEST(MissionScript, DemoScriptsReadAsWritten) {
    // The game and the data generator scramble with the same byte.
    EXPECT_EQ(MISSION_SCRAMBLE_KEY, DATAGEN_MISSION_SCRAMBLE_KEY);
    for (const TDataGenDemoMission& d :
         {DataGenDemoMissionBuilding(), DataGenDemoMissionMultiplayer(), DataGenDemoMissionTactic()}) {
        TTempDir dir;
        WriteFileBytes(dir.File("s.dat"), d.Script.Bytes(true));
        WriteFileBytes(dir.File("p.dat"), d.Script.Bytes(false));
        TMissionParserCommon parser(false);
        const std::string scrambled = parser.ReadMissionFile(dir.File("s.dat"));
        EXPECT_EQ(scrambled, parser.ReadMissionFile(dir.File("p.dat"))) << d.Name;
        const std::vector<TScriptCommand> all = TMissionParserCommon::CutAll(scrambled);
        // Also guards the comparison above, where two failed reads would both give "" and count as
        // equal, and the access to all[0].
        ASSERT_GT(all.size(), 10u);
        EXPECT_EQ(all[0].Kind, ct_SetMap);
        EXPECT_EQ(all[0].TextParam, "\"data\\mission\\smaps\\" + d.Name + ".map\"");
        for (const TScriptCommand& c : all) EXPECT_NE(c.Kind, ct_Unknown) << d.Name;
    }
}

TEST(MissionScript, IndexTables) {
    EXPECT_EQ(ScriptHouseIndex[0], hk_Sawmill);
    EXPECT_EQ(ScriptHouseIndex[11], hk_Store);
    EXPECT_EQ(ScriptHouseIndex[26], hk_None);
    EXPECT_EQ(ScriptHouseIndex[29], hk_Market);
    for (int i = 0; i < 24; i++) EXPECT_EQ(ScriptUnitIndex[i], TUnitKind(i + 2)) << i;
    // The unit kinds jump here: index 23 gives kind 25, index 24 gives kind 30, so 26 to 29 have
    // no script number.
    for (int i = 24; i < 32; i++) EXPECT_EQ(ScriptUnitIndex[i], TUnitKind(i + 6)) << i;
    EXPECT_EQ(ScriptGroupKind(14), uk_Militia);
    EXPECT_EQ(ScriptGroupKind(27), uk_Vagabond);
    // Group numbers run from 14 to 27; the neighbours on both sides give uk_None.
    EXPECT_EQ(ScriptGroupKind(28), uk_None);
    EXPECT_EQ(ScriptGroupKind(13), uk_None);
    int32_t v = 0;
    // -1 is a legal script coordinate and means map coordinate 0. The accepted range ends at
    // 65534, and one step beyond either end is refused.
    EXPECT_TRUE(ScriptToMapCoord(-1, v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ScriptToMapCoord(65534, v));
    EXPECT_FALSE(ScriptToMapCoord(65535, v));
    EXPECT_FALSE(ScriptToMapCoord(-2, v));
}
