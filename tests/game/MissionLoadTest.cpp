/*
 * Runs whole mission scripts through TMissionParserStandard and checks the players, houses, units,
 * goals and AI settings it makes. A test sets up a TMissionWorld first, builds a script with
 * TDataGenMission, writes it beside a 32 x 32 map and calls LoadMission; the results are then read
 * from gPlayers and the world's terrain, and problems from fMinorErrors and fFatalErrors. Some
 * tests also turn the loaded players back into script text. gPlayers and gTerrain are globals, so
 * the world has to exist before loading and outlive the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AsciiMap.h"
#include "DataGen_Maps.h"
#include "DataGen_Missions.h"
#include "TestGameContext.h"
#include "TestSupport.h"
#include "Vyn_MissionLoad.h"
#include "Vyn_Random.h"
#include "Vyn_Terrain.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

namespace {

// A terrain with the demo tables, the mission's files in a temporary folder, and the players the
// loader makes, freed at the end.
class TMissionWorld {
public:
    // The data tables are in place before a parser can make units, houses or terrain from them.
    // The fixed seed makes the drawn AI traits the same on each run.
    TMissionWorld() {
        Game.UnitData = &worldfix::TestUnitDat();
        Game.HouseData = &worldfix::TestHouseDat();
        Terrain.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
        SetRandomSeed(4); // the players draw their AI traits
        FOldTerrain = gTerrain;
        gTerrain = &Terrain;
    }
    // The players are freed in the body, while Game, Terrain and Dir still exist, and gTerrain
    // still points to this world's terrain until they are gone.
    ~TMissionWorld() {
        Game.Exiting = true;
        FreeGamePlayers();
        gTerrain = FOldTerrain;
    }
    // A copy would free the players and put back gTerrain a second time.
    TMissionWorld(const TMissionWorld&) = delete;
    TMissionWorld& operator=(const TMissionWorld&) = delete;

    // Name.dat (scrambled by the data generator) and Name.map beside it; the script's path.
    std::string Write(const TDataGenMission& M, const std::string& Name = "m", bool Scrambled = true) {
        // The map is the same 32 x 32 one whatever the script says. It takes the script's base
        // name, so the loader finds it beside the script and does not need the path in SET_MAP.
        DataGenWriteMap(Dir.File(Name + ".map"), DataGenDemoMapSmall());
        DataGenWriteMission(Dir.File(Name + ".dat"), M, Scrambled);
        return Dir.File(Name + ".dat");
    }

    TTestGameContext Game;
    TTerrain Terrain;
    TTempDir Dir;

private:
    // The terrain that was current before this world; worlds must therefore end in the reverse
    // order of their making.
    TTerrain* FOldTerrain = nullptr;
};

// Two players' worth of the script language on the 32 x 32 meadow.
TDataGenMission TwoTownsMission(bool WithHuman = true) {
    TDataGenMission m;
    m.Line("// two towns on the meadow");
    // Three players in a single-player load; the other modes make eight out of the same line.
    m.SetMap("m").Cmd("SET_MAX_PLAYER", {3}).Line();
    m.Cmd("SET_CURR_PLAYER", {0});
    if (WithHuman) m.Cmd("SET_HUMAN_PLAYER", {0});
    // Script positions start at 0 and map tiles at 1, so 7 7 is the tile (8, 8) in the checks.
    m.Cmd("ENABLE_PLAYER", {0}).Cmd("CENTER_SCREEN", {7, 7}).Cmd("CLEAR_UP", {7, 7, 9});
    // Condition, status, a third number, and last the player the goal is about. With condition 2
    // the last number is a time instead, so the goal on the next line waits for 6000 and names no
    // player.
    m.Cmd("ADD_GOAL", {3, 1, 1, 1}).Cmd("ADD_GOAL", {3, 1, 1, 2}).Cmd("ADD_LOST_GOAL", {3, 0, 2, 0});
    m.Cmd("ADD_GOAL", {2, 0, 3, 6000});
    // The checks find these as hk_Market blocked, hk_School granted and wk_Axe barred from trade.
    m.Cmd("BLOCK_HOUSE", {29}).Cmd("RELEASE_HOUSE", {13}).Cmd("BLOCK_TRADE", {20});
    // A store with its three road tiles; it is house 0 of this player, and the wares below go into
    // it.
    m.Cmd("SET_STOCK", {7, 7});
    m.Cmd("ADD_WARE", {0, 20}).Cmd("ADD_WARE", {1, 30}).Cmd("ADD_WARE", {10, -1});
    m.Cmd("ADD_WARE", {2});
    m.Cmd("SET_HOUSE", {9, 13, 7});
    // SET_HOUSE_DAMAGE acts on the house placed just before it, here the player's third, with
    // index 2.
    m.Cmd("SET_HOUSE", {13, 13, 13}).Cmd("SET_HOUSE_DAMAGE", {20});
    m.Cmd("SET_HOUSE", {8, 7, 14});
    // The tiles (10..12, 9), which carry on the store's own road at (6..8, 9) after a gap of one
    // tile.
    for (int32_t x = 9; x <= 11; x++) m.Cmd("SET_STREET", {x, 8});
    m.Cmd("SET_FIELD", {2, 2}).Cmd("SET_FIELD", {3, 2}).Cmd("SET_WINEFIELD", {2, 4});
    m.Cmd("SET_UNIT", {0, 2, 10}).Cmd("SET_UNIT", {0, 3, 10}).Cmd("SET_UNIT", {9, 4, 10});
    // Places unit kind 1, a woodcutter, below the store's entrance, so it needs SET_STOCK before
    // it.
    m.Cmd("SET_UNIT_BY_STOCK", {1});
    // Kind, position, direction, units per row and number of units: six militia in two rows of
    // three. The food command acts on the group just placed.
    m.Cmd("SET_GROUP", {14, 19, 14, 0, 3, 6}).Cmd("SET_GROUP_FOOD");
    // An alliance belongs to the current player alone; player 1 has to declare its own towards
    // player 0 further down.
    m.Cmd("SET_ALLIANCE", {1, 1}).Cmd("SET_ALLIANCE", {2, 0}).Line();

    // SET_AI_PLAYER has to come before the SET_AI_CHARACTER lines, which are skipped for a player
    // the computer does not control.
    m.Cmd("SET_CURR_PLAYER", {1}).Cmd("ENABLE_PLAYER", {1}).Cmd("SET_AI_PLAYER");
    m.Cmd("ADD_LOST_GOAL", {3, 0, 0, 1});
    m.Cmd("SET_STOCK", {21, 21}).Cmd("ADD_WARE", {0, 5});
    m.Cmd("SET_UNIT", {0, 20, 25}).Cmd("SET_UNIT", {0, 21, 25});
    m.Cmd("SET_ALLIANCE", {0, 1});
    m.Cmd("SET_AI_START_POSITION", {21, 21}).Cmd("SET_AI_NO_BUILD");
    m.CmdKey("SET_AI_CHARACTER", "RECRUTS", {6}).CmdKey("SET_AI_CHARACTER", "WORKER_FACTOR", {8});
    m.CmdKey("SET_AI_CHARACTER", "CONSTRUCTORS", {4}).CmdKey("SET_AI_CHARACTER", "TOWN_DEFENSE", {40});
    m.CmdKey("SET_AI_CHARACTER", "MAX_SOLDIER", {30}).CmdKey("SET_AI_CHARACTER", "EQUIP_RATE", {900});
    m.CmdKey("SET_AI_CHARACTER", "ATTACK_FACTOR", {8}).CmdKey("SET_AI_CHARACTER", "RECRUT_COUNT", {2});
    m.CmdKey("SET_AI_CHARACTER", "TROUP_PARAM", {1, 6, 2});
    // The first three numbers give the tile (19, 19) and the direction dir_S.
    m.Cmd("SET_AI_DEFENSE", {18, 18, 4, 1, 6, 1});
    // The SET_AI_ATTACK lines fill one pending attack, and COPY_AI_ATTACK adds it to the player's
    // list. The pending values stay afterwards, so the second attack below sets only what differs
    // and keeps the 12 men and the range of 30.
    m.CmdKey("SET_AI_ATTACK", "TYPE", {1}).CmdKey("SET_AI_ATTACK", "TOTAL_AMOUNT", {12});
    m.CmdKey("SET_AI_ATTACK", "TROUP_AMOUNT", {0, 4}).CmdKey("SET_AI_ATTACK", "TROUP_AMOUNT", {2, 3});
    m.CmdKey("SET_AI_ATTACK", "COUNTER", {600}).CmdKey("SET_AI_ATTACK", "TARGET", {3});
    m.CmdKey("SET_AI_ATTACK", "POSITION", {5, 5}).CmdKey("SET_AI_ATTACK", "RANGE", {30});
    m.Cmd("COPY_AI_ATTACK", {0});
    m.CmdKey("SET_AI_ATTACK", "TYPE", {0})
        .CmdKey("SET_AI_ATTACK", "TAKEALL")
        .CmdKey("SET_AI_ATTACK", "TARGET", {1});
    m.Cmd("COPY_AI_ATTACK", {1}).Line();

    // No ENABLE_PLAYER and no alliances here: the player is still made and controlled by the
    // computer, with no allies.
    m.Cmd("SET_CURR_PLAYER", {2}).Cmd("SET_AI_PLAYER").Cmd("SET_HOUSE", {25, 26, 13});
    m.Cmd("SET_UNIT", {0, 26, 17}).Line();
    m.Line("//Animals");
    // Unit kind 24 goes to the animals' own player, although player 2 is current, so that player
    // counts one unit only.
    m.Cmd("SET_UNIT", {24, 28, 28}).Cmd("SET_UNIT", {24, 29, 29});
    return m;
}

// Adds up the starting amounts of all ware kinds. The sum needs 32 bits: the human player's is
// 131120.
uint32_t InitialWares(const TVynPlayer& P) {
    uint32_t n = 0;
    for (int w = WARE_MIN; w <= WARE_MAX; w++) n += P.Stats.WareStats(TWareKind(w)).Initial;
    return n;
}

// Reads only P's own side of each alliance, and leaves out P itself.
int32_t Allies(const TVynPlayer& P) {
    int32_t n = 0;
    for (int32_t j = 0; j < gPlayers->Count(); j++)
        if (j != P.PlayerIndex && P.GetAlliance(j) == at_Ally) n++;
    return n;
}

} // namespace

TEST(MissionLoad, ScrambledMissionMakesItsPlayers) {
    TMissionWorld w;
    TMissionParserStandard parser(mpm_Single, false);
    // The parser fills gPlayers and the terrain; nothing below can be read if this fails.
    ASSERT_TRUE(parser.LoadMission(w.Write(TwoTownsMission())));
    EXPECT_EQ(parser.fFatalErrors, "");
    EXPECT_EQ(parser.fMinorErrors, "");
    EXPECT_EQ(parser.fMissionInfo.HumanPlayerID, 0);
    EXPECT_EQ(parser.fMissionInfo.MapPath, "data\\mission\\smaps\\m.map");
    ASSERT_NE(gPlayers, nullptr);
    ASSERT_EQ(gPlayers->Count(), 3);
    EXPECT_EQ(w.Terrain.MapX, 32);

    // One row for each player. The human's four houses are the store and three SET_HOUSE; its ten
    // units are two serfs, two single workers and six militia.
    struct TRow {
        int32_t Houses, Units;
        uint32_t Wares;
        int32_t Goals, Allies;
        TPlayerControl Type;
    };
    // An amount of -1 or none is 65535.
    const TRow table[3] = {{4, 4 + 6, 20 + 30 + 2 * 65535, 4, 1, pct_Human},
                           {1, 2, 5, 1, 1, pct_Computer},
                           {1, 1, 0, 0, 0, pct_Computer}};
    for (int32_t i = 0; i < 3; i++) {
        const TVynPlayer& p = gPlayers->GetPlayer(i);
        EXPECT_EQ(p.Houses.Count(), table[i].Houses) << i;
        EXPECT_EQ(p.Units.Count(), table[i].Units) << i;
        EXPECT_EQ(InitialWares(p), table[i].Wares) << i;
        EXPECT_EQ(p.Goals.Count(), table[i].Goals) << i;
        EXPECT_EQ(Allies(p), table[i].Allies) << i;
        EXPECT_EQ(p.PlayerType, table[i].Type) << i;
    }
    // The two wolves, kept apart from the three players.
    EXPECT_EQ(gPlayers->PlayerAnimals().Units.Count(), 2);

    // What the commands set, one by one where the counts do not show it.
    const TVynPlayer& human = gPlayers->GetPlayer(0);
    EXPECT_EQ(human.CenterScreen, worldfix::P(8, 8));
    EXPECT_EQ(human.Houses.GetHouse(0)->HouseKind, hk_Store);
    EXPECT_EQ(human.Houses.GetHouse(0)->Position, worldfix::P(8, 8));
    EXPECT_EQ(human.Houses.GetHouse(2)->Damage, 20);
    // Trunks had an amount of 20, while bread was given -1 and ends at 65535.
    EXPECT_EQ(human.Houses.GetHouse(0)->GetInputCount(wk_Trunk), 20);
    EXPECT_EQ(human.Houses.GetHouse(0)->GetInputCount(wk_Bread), 65535);
    EXPECT_TRUE(human.Stats.HouseBlocked[hk_Market]);
    EXPECT_TRUE(human.Stats.HouseGranted[hk_School]);
    EXPECT_FALSE(human.Stats.AllowToTrade[wk_Axe - 1]);
    // Goals keep the order of the script, and ADD_GOAL and ADD_LOST_GOAL share one list. Index 3
    // is the time goal, so 6000 is its time and its player is -1; index 2 is the survival goal.
    EXPECT_EQ(human.Goals.GetGoal(3).GoalCondition, gc_Time);
    EXPECT_EQ(human.Goals.GetGoal(3).GoalTime, 6000u);
    EXPECT_EQ(human.Goals.GetGoal(3).PlayerIndex, -1);
    EXPECT_EQ(human.Goals.GetGoal(2).GoalType, glt_Survive);
    ASSERT_NE(human.RoadsList, nullptr);
    EXPECT_EQ(human.RoadsList->Count, 6); // the store's three and three more
    EXPECT_EQ(human.Units.GetUnit(3)->UnitType, uk_Woodcutter);
    EXPECT_EQ(human.Units.GetUnit(3)->CurrPosition, worldfix::P(7, 9)); // below the store's entrance
    // The centre of the CLEAR_UP circle is fully visible.
    EXPECT_EQ(human.FogOfWar.TileVisibility(8, 8, false), 255);

    const TVynPlayerAI& ai = *gPlayers->GetPlayer(1).AI;
    EXPECT_FALSE(ai.Setup.BuildAllowed);
    EXPECT_EQ(ai.Setup.StartPosition, worldfix::P(22, 22));
    EXPECT_EQ(ai.Setup.RecruitFactor, 6);
    EXPECT_EQ(ai.Setup.SerfFactor, 8);
    EXPECT_EQ(ai.Setup.WorkerCount, 4);
    EXPECT_EQ(ai.Setup.TownDefence, 40);
    EXPECT_EQ(ai.Setup.MaxSoldiers, 30);
    // The script has a single EQUIP_RATE, and it sets both the leather and the iron rate.
    EXPECT_EQ(ai.Setup.EquipRateLeather, 900);
    EXPECT_EQ(ai.Setup.EquipRateIron, 900);
    EXPECT_EQ(ai.Setup.AttackFactor, 8);
    EXPECT_EQ(ai.Setup.RecruitDelay, 2u);
    // TROUP_PARAM 1 6 2 is formation 1 with six units, two in a row.
    EXPECT_EQ(ai.DefencePositions.TroopFormations[1].NumUnits, 6);
    EXPECT_EQ(ai.DefencePositions.TroopFormations[1].UnitsPerRow, 2);
    ASSERT_EQ(ai.DefencePositions.Count(), 1);
    EXPECT_EQ(ai.DefencePositions.GetPositionAt(0).Position, (TVynPointDir{worldfix::P(19, 19), dir_S}));
    EXPECT_EQ(ai.DefencePositions.GetPositionAt(0).DefenceRole, dr_Reserve);
    ASSERT_EQ(ai.Attacks.Count(), 2);
    const TAIAttackRec a = ai.Attacks.GetAttackAt(0), b = ai.Attacks.GetAttackAt(1);
    EXPECT_EQ(a.AttackKind, aak_Once);
    EXPECT_EQ(a.TotalMen, 12);
    // TROUP_AMOUNT takes a group type and a number; types 0 and 2 were set.
    EXPECT_EQ(a.GroupAmounts[0], 4);
    EXPECT_EQ(a.GroupAmounts[2], 3);
    EXPECT_EQ(a.Delay, 600u);
    EXPECT_EQ(a.Target, aag_CustomPosition);
    EXPECT_EQ(a.CustomPosition, worldfix::P(6, 6));
    EXPECT_EQ(a.Range, 30);
    // TAKEALL came only after this attack was copied, so it must not reach back into it.
    EXPECT_FALSE(a.TakeAll);
    // The next attack carries over what was not set again.
    EXPECT_EQ(b.AttackKind, aak_Repeating);
    EXPECT_TRUE(b.TakeAll);
    EXPECT_EQ(b.Target, aag_ClosestHouse);
    EXPECT_EQ(b.TotalMen, 12);
    EXPECT_EQ(b.Range, 30);
}

TEST(MissionLoad, HumanPlayerIsNeededInSinglePlayerOnly) {
    for (TMissionParsingMode mode : {mpm_Single, mpm_Multiplayer, mpm_MapEditor}) {
        // A new world for each mode, so the players of the last round are freed before the next
        // load.
        TMissionWorld w;
        TMissionParserStandard parser(mode, false);
        const bool ok = parser.LoadMission(w.Write(TwoTownsMission(false)));
        // Only this mode insists on a SET_HUMAN_PLAYER in the script; the other two load the same
        // text without even a minor error.
        if (mode == mpm_Single) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(parser.fFatalErrors, "No human player detected - 'ct_SetHumanPlayer'|");
        } else {
            EXPECT_TRUE(ok) << int(mode);
            EXPECT_EQ(parser.fFatalErrors, "") << int(mode);
            // Outside single-player loading SET_MAX_PLAYER makes all eight.
            EXPECT_EQ(gPlayers->Count(), 8) << int(mode);
        }
        EXPECT_EQ(parser.fMinorErrors, "") << int(mode);
    }
}

namespace {
std::string WithoutLastLine(const std::string& Text) {
    // The search starts before the closing line break, so it finds the one that ends the line
    // above: "a\r\nb\r\n" has 6 characters, the search from index 3 finds index 1, and "a\r\n" is
    // returned. The text has to end in a line break; a single line gives an empty string.
    const size_t last = Text.rfind("\r\n", Text.size() - 3);
    return Text.substr(0, last == std::string::npos ? 0 : last + 2);
}
} // namespace

// The saved text is not the loaded one: SET_STOCK comes back as SET_HOUSE 11, SET_UNIT_BY_STOCK as
// SET_UNIT 1 6 8, and a missing amount as 65535. So the script is saved, loaded and saved once
// more, and the two saved texts are compared.
TEST(MissionLoad, EditorSaveReadsBackToTheSameScript) {
    TMissionWorld w;
    TMissionParserStandard first(mpm_MapEditor, false);
    ASSERT_TRUE(first.LoadMission(w.Write(TwoTownsMission())));
    gPlayers->AfterMissionInit(true); // the roads are laid when the set-up ends
    // The saved script is loaded again below, and it needs a map of its own name beside it.
    DataGenWriteMap(w.Dir.File("r.map"), DataGenDemoMapSmall());
    // Writes two files: r.dat, which is scrambled, and the plain text r.dat.txt.
    first.SaveDATFile(w.Dir.File("r.dat"));
    const std::string written = ReadFileText(w.Dir.File("r.dat.txt"));

    // The scrambled copy is the plain one under the scramble byte.
    std::vector<uint8_t> scrambled = ReadFileBytes(w.Dir.File("r.dat"));
    // Scrambling a second time with the same key undoes the first, so the bytes turn into the
    // plain text.
    ScrambleBytes(scrambled, MISSION_SCRAMBLE_KEY);
    EXPECT_EQ(std::string(scrambled.begin(), scrambled.end()), written);

    TMissionParserStandard second(mpm_MapEditor, false);
    ASSERT_TRUE(second.LoadMission(w.Dir.File("r.dat")));
    EXPECT_EQ(second.fMinorErrors, "");
    gPlayers->AfterMissionInit(true);
    TTempDir again;
    DataGenWriteMap(again.File("r.map"), DataGenDemoMapSmall());
    // The same file name in another folder, because the name goes into the SET_MAP line and a
    // different one would make the texts differ.
    second.SaveDATFile(again.File("r.dat"));
    const std::string rewritten = ReadFileText(again.File("r.dat.txt"));
    // The closing line is left out, since what follows its "at " may differ between two saves.
    EXPECT_EQ(WithoutLastLine(rewritten), WithoutLastLine(written));
    // With the position 0, rfind can match only at the very start: the line about the editor must
    // not open the script, but follow a line break further down.
    EXPECT_EQ(
        rewritten.rfind("//This mission was made with Qor Vantor Map Editor version Brenlow r4001 at ", 0),
        std::string::npos);
    EXPECT_NE(
        rewritten.find("\r\n//This mission was made with Qor Vantor Map Editor version Brenlow r4001 at "),
        std::string::npos);

    // What the script says survives the round: spot checks of each kind of command.
    for (const char* part :
         {"!SET_MAP \"data\\mission\\smaps\\r.map\"\r\n!SET_MAX_PLAYER 8\r\n\r\n",
          "!SET_CURR_PLAYER 0\r\n"
          "!SET_HUMAN_PLAYER 0\r\n!ENABLE_PLAYER 0\r\n",
          "!CENTER_SCREEN 7 7\r\n",
          "!ADD_GOAL 3 1 1 1\r\n!ADD_GOAL 3 1 1 2\r\n!ADD_LOST_GOAL 3 0 2 0\r\n!ADD_GOAL 2 0 3 6000\r\n",
          "!SET_AI_START_POSITION 21 21\r\n!SET_AI_NO_BUILD\r\n!SET_AI_CHARACTER RECRUTS 6\r\n"
          "!SET_AI_CHARACTER WORKER_FACTOR 8\r\n!SET_AI_CHARACTER CONSTRUCTORS 4\r\n"
          "!SET_AI_CHARACTER TOWN_DEFENSE 40\r\n!SET_AI_CHARACTER MAX_SOLDIER 30\r\n"
          "!SET_AI_CHARACTER EQUIP_RATE 900\r\n!SET_AI_CHARACTER ATTACK_FACTOR 8\r\n"
          "!SET_AI_CHARACTER RECRUT_COUNT 2\r\n!SET_AI_CHARACTER TROUP_PARAM 0 9 3\r\n"
          "!SET_AI_CHARACTER TROUP_PARAM 1 6 2\r\n",
          "!SET_AI_DEFENSE 18 18 4 1 6 1\r\n\r\n\r\n!SET_AI_ATTACK TYPE 1\r\n!SET_AI_ATTACK TOTAL_AMOUNT "
          "12\r\n"
          "!SET_AI_ATTACK TROUP_AMOUNT 0 4\r\n!SET_AI_ATTACK TROUP_AMOUNT 1 0\r\n!SET_AI_ATTACK TROUP_AMOUNT "
          "2 3\r\n"
          "!SET_AI_ATTACK TROUP_AMOUNT 3 0\r\n!SET_AI_ATTACK COUNTER 600\r\n!SET_AI_ATTACK TARGET 3\r\n"
          "!SET_AI_ATTACK POSITION 5 5\r\n!SET_AI_ATTACK RANGE 30\r\n!COPY_AI_ATTACK 0\r\n\r\n"
          "!SET_AI_ATTACK TYPE 0\r\n!SET_AI_ATTACK TOTAL_AMOUNT 12\r\n!SET_AI_ATTACK TAKEALL\r\n"
          "!SET_AI_ATTACK COUNTER 600\r\n!SET_AI_ATTACK TARGET 1\r\n!SET_AI_ATTACK RANGE "
          "30\r\n!COPY_AI_ATTACK 1\r\n",
          "!SET_ALLIANCE 1 1\r\n!SET_ALLIANCE 2 0\r\n", "!BLOCK_HOUSE 29\r\n", "!RELEASE_HOUSE 13\r\n",
          "!BLOCK_TRADE 20\r\n",
          "!SET_HOUSE 11 7 7\r\n!SET_HOUSE 9 13 7\r\n!SET_HOUSE 13 13 13\r\n"
          "!SET_HOUSE_DAMAGE 20\r\n!SET_HOUSE 8 7 14\r\n\r\n",
          // Four to a line, the houses' entrances among the roads.
          "\r\n\r\n!SET_FIELD 2 2 !SET_FIELD 3 2 !SET_WINEFIELD 2 4 !SET_STREET 6 7\r\n"
          "!SET_STREET 13 7 !SET_STREET 5 8 !SET_STREET 6 8 !SET_STREET 7 8\r\n"
          "!SET_STREET 9 8 !SET_STREET 10 8 !SET_STREET 11 8 !SET_STREET 12 13\r\n!SET_STREET 6 "
          "14\r\n\r\n!SET_UNIT",
          "!SET_UNIT 0 2 10\r\n!SET_UNIT 0 3 10\r\n!SET_UNIT 9 4 10\r\n!SET_UNIT 1 6 8\r\n"
          "!SET_GROUP 14 19 14 0 3 6\r\n!SET_GROUP_FOOD\r\n\r\n\r\n",
          "!SET_HOUSE 11 7 7\r\n!SET_HOUSE 9 13 7\r\n!SET_HOUSE 13 13 13\r\n!SET_HOUSE_DAMAGE 20\r\n"
          "!SET_HOUSE 8 7 14\r\n\r\n!ADD_WARE 0 20\r\n!ADD_WARE 1 30\r\n!ADD_WARE 2 65535\r\n"
          "!ADD_WARE 10 65535\r\n\r\n",
          "!SET_HOUSE 11 21 21\r\n\r\n!ADD_WARE 0 5\r\n\r\n", "!SET_HOUSE 25 26 13\r\n",
          "//Animals\r\n!SET_UNIT 24 28 28\r\n!SET_UNIT 24 29 29\r\n\r\n//This"})
        EXPECT_NE(written.find(part), std::string::npos) << part;
}

// Each case is a piece of script that the loader has to skip or refuse with a minor error, or pass
// over silently, while the load as a whole succeeds.
TEST(MissionLoad, PointsOffThePlayableMapAndUnknownValuesAreMinorErrors) {
    struct TCase {
        const char* Script;
        std::string Minor;
        int32_t Units = 0; // made for player 0 and the animals
    };
    // The message shows the map tile, one more than the script's number. The playable part of this
    // 32 x 32 map ends at 31, so script 30 is the last good value and 31 is reported as 32. The
    // largest 32-bit number is reported as 2147483648, so the sum must not wrap.
    const std::string off = " skipped, point outside the map ";
    // A store needs all its ground on the map. At script 0 5 it stands on (1, 6) and its footprint
    // starts two tiles left and two up, at (-1, 4); at 15 30 the house fits, but its road row
    // falls on 32.
    const std::vector<TCase> cases = {
        {"!SET_HOUSE 9 31 10", "ct_SetHouse" + off + "(32;11)|"},
        {"!SET_HOUSE 9 1 10", "ct_SetHouse failed, can not place house at (2;11)|"},
        {"!SET_UNIT 0 -1 5", "ct_SetUnit" + off + "(0;6)|"},
        {"!SET_UNIT 24 40 5", "ct_SetUnit" + off + "(41;6)|"},
        {"!SET_UNIT 0 2147483647 5", "ct_SetUnit" + off + "(2147483648;6)|"},
        {"!SET_UNIT 0 30 30 !SET_UNIT 24 0 0", "", 2}, // the map's last and first tiles
        {"!SET_GROUP 14 31 5 0 3 6", "ct_SetGroup" + off + "(32;6)|"},
        {"!SET_GROUP 14 5 5 0 3 5000", "ct_SetGroup skipped, unit count 5000 outside 1..200|"},
        {"!SET_STREET 31 0", "ct_SetStreet" + off + "(32;1)|"},
        {"!SET_FIELD 0 31", "ct_SetField" + off + "(1;32)|"},
        {"!SET_WINEFIELD -1 -1", "ct_SetWinefield" + off + "(0;0)|"},
        {"!CLEAR_UP 40 5 3", "ct_ClearUp" + off + "(41;6)|"},
        {"!SET_GROUP 14 5 5 0 3 6 !ATTACK_POSITION 50 50", "ct_AttackPosition" + off + "(51;51)|", 6},
        {"!SET_STOCK 0 5", "ct_SetStock" + off + "(-1;4)|"},    // its footprint
        {"!SET_STOCK 15 30", "ct_SetStock" + off + "(16;32)|"}, // its road
        {"!ADD_GOAL 5 0 1 1", "ct_AddGoal skipped, unknown goal condition 5|"},
        {"!ADD_LOST_GOAL 9 0 1 0", "ct_AddLostGoal skipped, unknown goal condition 9|"},
        {"!ADD_GOAL 0 0 1 1", "ct_AddGoal skipped, unknown goal condition 0|"},
        {"!ADD_GOAL 3 2 1 1", "ct_AddGoal skipped, unknown goal status 2|"},
        {"!SET_AI_CHARACTER RECRUTS 9", "ct_AICharacter skipped, player 0 is not a computer player|"},
        {"!SET_HOUSE_DAMAGE 5 !SET_GROUP_FOOD !SEND_GROUP 1 1 0 !ATTACK_POSITION 1 1",
         "ct_SetHouseDamage without prior declaration of House|ct_SetGroupFood without prior declaration of "
         "Troop|ct_SendGroup without prior declaration of Troop|ct_AttackPosition without prior declaration "
         "of "
         "Troop|"},
        {"!SET_AI_ATTACK TYPE 3", "Unknown parameter 3 at ct_AIAttack|"},
        // Formations without a unit per row are no groups.
        {"!SET_GROUP 14 5 5 0 0 6 !SET_GROUP_FOOD", "ct_SetGroupFood without prior declaration of Troop|"},
        {"!SET_AI_PLAYER !SET_AI_CHARACTER TROUP_PARAM 0 6 0 !SET_AI_CHARACTER TROUP_PARAM 0 -1 2 "
         "!SET_AI_CHARACTER WORKER_FACTOR 0 !SET_HUMAN_PLAYER 0",
         ""},
        {"!ADD_GOAL 3 0 1 5 !ADD_LOST_GOAL 3 0 1 5", "Add_Goal for non existing player|Add_LostGoal for non "
                                                     "existing player|"},
    };
    for (const TCase& c : cases) {
        TMissionWorld w;
        TDataGenMission m;
        // Player 0 is current before the case's own text starts, so the commands under test have a
        // player to act on.
        m.SetMap("m").Cmd("SET_MAX_PLAYER", {2}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
        m.Line(c.Script);
        TMissionParserStandard parser(mpm_Single, false);
        // Minor errors alone do not make the load fail when parsing is not strict.
        EXPECT_TRUE(parser.LoadMission(w.Write(m))) << c.Script;
        EXPECT_EQ(parser.fFatalErrors, "") << c.Script;
        EXPECT_EQ(parser.fMinorErrors, c.Minor) << c.Script;
        const TVynPlayer& p = gPlayers->GetPlayer(0);
        EXPECT_EQ(p.Houses.Count(), 0) << c.Script;
        // Player 0 and the animals are counted together, because a kind 24 unit goes to the
        // animals.
        EXPECT_EQ(p.Units.Count() + gPlayers->PlayerAnimals().Units.Count(), c.Units) << c.Script;
        EXPECT_EQ(p.RoadsList->Count, 0) << c.Script;
        EXPECT_EQ(p.Goals.Count(), 0) << c.Script;
        // The settings keep their starting values: RECRUTS 9 is refused for a human player, and
        // WORKER_FACTOR 0 is dropped for a computer one.
        EXPECT_EQ(p.AI->Setup.RecruitFactor, 5) << c.Script;
        EXPECT_EQ(p.AI->Setup.SerfFactor, 10) << c.Script; // the town divides by it
        // Formation 0 stays at nine units in rows of three, as neither a row width of 0 nor a
        // number of -1 is taken over.
        EXPECT_EQ(p.AI->DefencePositions.TroopFormations[0].NumUnits, 9) << c.Script;
        EXPECT_EQ(p.AI->DefencePositions.TroopFormations[0].UnitsPerRow, 3) << c.Script;
    }

    // Under strict parsing a minor error is fatal as well.
    TMissionWorld w;
    TDataGenMission m;
    m.SetMap("m").Cmd("SET_MAX_PLAYER", {1}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
    m.Cmd("SET_UNIT", {0, 31, 1});
    // The same text as in the lenient case, but it now lands in fFatalErrors and fails the load.
    TMissionParserStandard strict(mpm_Single, true);
    EXPECT_FALSE(strict.LoadMission(w.Write(m)));
    EXPECT_EQ(strict.fFatalErrors, "ct_SetUnit skipped, point outside the map (32;2)|");
}

TEST(MissionLoad, FatalErrorsStopTheLoading) {
    TMissionWorld w;
    {
        TDataGenMission m; // no map beside it, none under the program folder
        m.SetMap("elsewhere").Cmd("SET_MAX_PLAYER", {1});
        DataGenWriteMission(w.Dir.File("nomap.dat"), m);
        TMissionParserStandard parser(mpm_Single, false);
        EXPECT_FALSE(parser.LoadMission(w.Dir.File("nomap.dat")));
        EXPECT_EQ(parser.fFatalErrors, "Map file couldn't be found|");
        // The map is looked for before any player is made, so a missing one leaves none behind.
        EXPECT_EQ(gPlayers, nullptr);
    }
    {
        TDataGenMission m; // nine players
        // SET_MAX_PLAYER adds to the players already there: 5 + 4 is 9, over the limit of 8. The
        // second command is refused whole, and the five from the first remain.
        m.SetMap("m").Cmd("SET_MAX_PLAYER", {5}).Cmd("SET_MAX_PLAYER", {4}).Cmd("SET_HUMAN_PLAYER", {0});
        TMissionParserStandard parser(mpm_Single, false);
        EXPECT_FALSE(parser.LoadMission(w.Write(m)));
        EXPECT_EQ(parser.fFatalErrors, "ct_SetMaxPlayer: more than 8 players|");
        EXPECT_EQ(gPlayers->Count(), 5);
    }
    {
        // Without a map beside it the script's own path is looked up below the program folder only.
        TTempExeDir exe;
        // The file's name differs from the script's path in its capital letter and its slashes,
        // and has to be found all the same.
        DataGenWriteMap(exe.File("data/mission/smaps/Elsewhere.map"), DataGenDemoMapSmall());
        DataGenWriteMap(w.Dir.File("outside.map"), DataGenDemoMapSmall());
        TDataGenMission m;
        m.SetMap("elsewhere").Cmd("SET_MAX_PLAYER", {1}).Cmd("SET_HUMAN_PLAYER", {0});
        DataGenWriteMission(w.Dir.File("nomap2.dat"), m);
        TMissionParserStandard parser(mpm_Single, false);
        EXPECT_TRUE(parser.LoadMission(w.Dir.File("nomap2.dat"))) << parser.fFatalErrors;
        EXPECT_EQ(w.Terrain.MapX, 32);
        TDataGenMission hostile;
        // Raw is needed because SetMap would put the usual folder in front of the name. The path
        // climbs out of the program folder with "..", and the loader must answer as if there were
        // no map, although outside.map exists.
        hostile.Raw("!SET_MAP \"..\\..\\" + w.Dir.File("outside") + ".map\" !SET_MAX_PLAYER 1 0 0 0 0\r\n");
        DataGenWriteMission(w.Dir.File("hostile.dat"), hostile);
        TMissionParserStandard refused(mpm_Single, false);
        EXPECT_FALSE(refused.LoadMission(w.Dir.File("hostile.dat")));
        EXPECT_EQ(refused.fFatalErrors, "Map file couldn't be found|");
    }
    {
        TMissionParserStandard parser(mpm_Single, false);
        EXPECT_FALSE(parser.LoadMission(w.Dir.File("none.dat")));
        // The script itself is missing here, and the message names its full path.
        EXPECT_EQ(parser.fFatalErrors, "Mission file " + w.Dir.File("none.dat") + " could not be found|");
    }
}

TEST(MissionLoad, FreeStartLocationsAreSkippedInMultiplayer) {
    TMissionWorld w;
    TDataGenMission m;
    m.SetMap("m").Cmd("SET_MAX_PLAYER", {4});
    for (int32_t loc = 0; loc < 4; loc++) {
        // The x position tells the start locations apart: location 0 gives the tile x 4 and
        // location 2 gives 3 + 10 + 1 = 14.
        m.Cmd("SET_CURR_PLAYER", {loc}).Cmd("SET_UNIT", {0, 3 + 5 * loc, 3});
        for (int32_t other = 0; other < 4; other++)
            if (other != loc) m.Cmd("SET_ALLIANCE", {other, 1});
        // Each location's goals name the next one round: 0 names 1, 1 names 2, 2 names 3 and 3
        // names 0.
        m.Cmd("ADD_GOAL", {3, 1, 0, (loc + 1) % 4}).Cmd("ADD_LOST_GOAL", {3, 0, 0, (loc + 1) % 4});
    }
    // Two players took the start locations 2 and 0.
    const int8_t remap[8] = {1, -1, 0, -1, -1, -1, -1, -1};
    TMissionParserStandard parser(mpm_Multiplayer, remap, false);
    ASSERT_TRUE(parser.LoadMission(w.Write(m)));
    // The goals of locations 0 and 2 name 1 and 3, which nobody plays: only the survival goals say so.
    EXPECT_EQ(parser.fMinorErrors,
              "Add_LostGoal for non existing player|Add_LostGoal for non existing player|");
    const TVynPlayer& first = gPlayers->GetPlayer(0);  // start location 2
    const TVynPlayer& second = gPlayers->GetPlayer(1); // start location 0
    EXPECT_EQ(first.Units.Count(), 1);
    EXPECT_EQ(first.Units.GetUnit(0)->CurrPosition, worldfix::P(14, 4));
    EXPECT_EQ(second.Units.GetUnit(0)->CurrPosition, worldfix::P(4, 4));
    // The script allies each location with the other three, but only one of them is played.
    EXPECT_EQ(Allies(first), 1);
    EXPECT_EQ(first.GetAlliance(1), at_Ally);
    EXPECT_EQ(first.Goals.Count(), 0);
    // The commands of the free locations 1 and 3 must not end up with any of the players left
    // over.
    for (int32_t i = 2; i < gPlayers->Count(); i++) EXPECT_EQ(gPlayers->GetPlayer(i).Units.Count(), 0) << i;
}

TEST(MissionLoad, DamageDestroysInAGameAndNotInTheEditor) {
    for (TMissionParsingMode mode : {mpm_Single, mpm_MapEditor}) {
        TMissionWorld w;
        TDataGenMission m;
        m.SetMap("m").Cmd("SET_MAX_PLAYER", {1}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
        // More damage than the store can take, and one more than fits in 16 bits.
        m.Cmd("SET_STOCK", {7, 7}).Cmd("SET_HOUSE_DAMAGE", {65536});
        TMissionParserStandard parser(mode, false);
        ASSERT_TRUE(parser.LoadMission(w.Write(m)));
        const TVynHouse& store = *gPlayers->GetPlayer(0).Houses.GetHouse(0);
        // Both modes bring the health down to 0, but the editor keeps the house standing. In a
        // game the destroyed house stays in the list, so GetHouse(0) still finds it.
        EXPECT_EQ(store.IsDestroyed, mode == mpm_Single);
        EXPECT_EQ(store.GetHealth(), 0);
    }
}

TEST(MissionLoad, WaresAreWrittenForTheHousesThatStand) {
    TMissionWorld w;
    TDataGenMission m;
    m.SetMap("m").Cmd("SET_MAX_PLAYER", {1}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
    m.Cmd("SET_HOUSE", {13, 7, 7}).Cmd("SET_HOUSE_DAMAGE", {65535}); // a school, burnt down
    m.Cmd("SET_HOUSE", {13, 13, 7}).Cmd("SET_HOUSE", {13, 19, 7});
    // House kind, which house of that kind, ware and amount. The destroyed school is passed over,
    // so 1 and 2 mean the two that stand, with the indexes 1 and 2 in the list.
    m.Cmd("ADD_WARE_TO", {13, 1, 7, 4}).Cmd("ADD_WARE_TO", {13, 2, 7, 9}); // gold, at most 5 a school
    TMissionParserStandard parser(mpm_Single, false);
    ASSERT_TRUE(parser.LoadMission(w.Write(m)));
    EXPECT_EQ(gPlayers->GetPlayer(0).Houses.GetHouse(1)->GetInputCount(wk_Gold), 4);
    EXPECT_EQ(gPlayers->GetPlayer(0).Houses.GetHouse(2)->GetInputCount(wk_Gold), 5);
    // Gives the text a save would hold, from the players now loaded. The burnt school is left out,
    // the two others are numbered 1 and 2 as a new load will count them, and the amount of 9
    // appears as the 5 that fitted.
    const std::string text = TMissionParserStandard::MissionText(w.Dir.File("m.dat"));
    EXPECT_NE(text.find("\r\n!SET_HOUSE 13 13 7\r\n!SET_HOUSE 13 19 7\r\n\r\n!ADD_WARE_TO 13 1 7 4\r\n"
                        "!ADD_WARE_TO 13 2 7 5\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("!SET_HOUSE 13 7 7"), std::string::npos);
}

TEST(MissionLoad, HostileValuesLoadWithoutFailing) {
    // Every command with values from the edges of their ranges, in a fixed pseudo-random order.
    const int32_t values[] = {-2, -1, 0, 1, 2, 3, 7, 8, 13, 29, 30, 31, 32, 255, 256, 65535, 2147483647};
    // Declared outside the loop over the modes, so each mode gets a different script, yet the same
    // one on each run.
    uint32_t seed = 12345;
    auto next = [&](uint32_t N) {
        // Unsigned arithmetic wraps by definition. The lowest 8 bits of such a generator repeat
        // after a short cycle, so they are shifted away before the remainder gives 0 to N - 1.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % N;
    };
    for (TMissionParsingMode mode : {mpm_Single, mpm_Multiplayer, mpm_MapEditor}) {
        TMissionWorld w;
        TDataGenMission m;
        m.SetMap("m").Cmd("SET_MAX_PLAYER", {3}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
        for (int i = 0; i < 1500; i++) {
            // Gives 1 to SCRIPT_COMMAND_COUNT - 1 and so leaves out entry 0.
            const int32_t kind = int32_t(next(SCRIPT_COMMAND_COUNT - 1)) + 1;
            // These two can stop a load with a fatal error, through a missing map or too many
            // players, and the check below expects none.
            if (kind == ct_SetMap || kind == ct_SetMaxPlayer) continue;
            std::string line = std::string("!") + COMMAND_KEYWORDS[kind];
            // These two commands expect a key word before their numbers.
            if (kind == ct_AICharacter || kind == ct_AIAttack)
                line += kind == ct_AICharacter ? " TROUP_PARAM" : " TROUP_AMOUNT";
            // Six numbers for whatever command was drawn, even where it takes fewer.
            for (int p = 0; p < 6; p++) line += " " + std::to_string(values[next(std::size(values))]);
            m.Line(line);
        }
        TMissionParserStandard parser(mode, false);
        // The result is not compared; what counts is that nothing is thrown and no fatal error is
        // noted.
        EXPECT_NO_THROW(parser.LoadMission(w.Write(m))) << int(mode);
        EXPECT_EQ(parser.fFatalErrors, "") << int(mode);
        // Finishing the set-up and writing the script also have to cope with whatever the odd
        // values left in the players.
        EXPECT_NO_THROW(gPlayers->AfterMissionInit(true));
        EXPECT_NO_THROW(TMissionParserStandard::MissionText(w.Dir.File("m.dat")));
    }
}

TEST(MissionLoad, GroupsAreFedSentAndOrderedToAttack) {
    TMissionWorld w;
    TDataGenMission m;
    m.SetMap("m").Cmd("SET_MAX_PLAYER", {2});
    m.Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0}).Cmd("SET_ALLIANCE", {1, 0});
    // Each order acts on the group placed just before it. The target of this attack is placed only
    // further down, by player 1, so the order cannot be settled until the whole script has been
    // read.
    m.Cmd("SET_GROUP", {14, 4, 4, 0, 3, 6}).Cmd("SET_GROUP_FOOD").Cmd("ATTACK_POSITION", {20, 20});
    m.Cmd("SET_GROUP", {17, 4, 10, 2, 2, 4}).Cmd("SEND_GROUP", {10, 10, 4});
    m.Cmd("SET_GROUP", {15, 4, 16, 0, 3, 3}).Cmd("ATTACK_POSITION", {20, 26}); // the enemy's store
    m.Cmd("SET_GROUP", {15, 4, 22, 0, 3, 3}).Cmd("ATTACK_POSITION", {12, 26}); // nobody there
    m.Cmd("SET_CURR_PLAYER", {1}).Cmd("SET_ALLIANCE", {0, 0});
    // The serf stands on (21, 21), the tile the militia attacks, and the store on (21, 27), the
    // tile for the third group.
    m.Cmd("SET_UNIT", {0, 20, 20}).Cmd("SET_STOCK", {20, 26});
    TMissionParserStandard parser(mpm_Single, false);
    ASSERT_TRUE(parser.LoadMission(w.Write(m)));
    EXPECT_EQ(parser.fMinorErrors, "");
    const TVynPlayer& p = gPlayers->GetPlayer(0);
    ASSERT_EQ(p.Units.Count(), 6 + 4 + 3 + 3);
    // The cast is unchecked and holds because player 0 has nothing but soldiers. Units are listed
    // group by group with the commander first, so groups of 6, 4, 3 and 3 have their commanders at
    // 0, 6, 10 and 13.
    auto commander = [&](int32_t I) { return static_cast<TVynUnitWarrior*>(p.Units.GetUnit(I)); };
    const TVynUnitWarrior* militia = commander(0);
    ASSERT_TRUE(militia->IsCommander());
    EXPECT_EQ(militia->UnitType, uk_Militia);
    EXPECT_EQ(militia->CurrPosition, worldfix::P(5, 5));
    // Members leaves out the commander, so six militia give five.
    EXPECT_EQ(militia->Members.size(), 5u);
    EXPECT_EQ(militia->UnitsPerRow, 3);
    EXPECT_EQ(militia->Satiety, UNIT_SATIETY_FULL);
    EXPECT_EQ(militia->Order, go_AttackUnit); // the enemy's serf
    const TVynUnitWarrior* bowmen = commander(6);
    EXPECT_EQ(bowmen->UnitType, uk_Bowman);
    EXPECT_EQ(bowmen->Direction, dir_E);
    EXPECT_EQ(bowmen->Order, go_Walk);
    EXPECT_EQ(bowmen->OrderLoc, MakePointDir(worldfix::P(11, 11), dir_S));
    // This group had no SET_GROUP_FOOD, so it starts less than full.
    EXPECT_LT(bowmen->Satiety, UNIT_SATIETY_FULL);
    EXPECT_EQ(commander(10)->Order, go_AttackHouse);
    // With no enemy on the tile, the attack order becomes a walk to it.
    EXPECT_EQ(commander(13)->Order, go_Walk);
    EXPECT_EQ(commander(13)->OrderLoc.Loc, worldfix::P(13, 27));
}
