/*
 * Turns a mission script into the global terrain and players, and writes the running state back as
 * a script. LoadMission cuts the text into commands and hands them to ProcessCommand one by one.
 * Many commands act on what earlier ones left behind: the current player, the last house, the last
 * troop and the AI attack being put together, so their order matters. Attack targets are kept
 * until the whole script has been read. MissionText writes commands in an order that
 * ProcessCommand can follow, and script coordinates are one less than map coordinates in both
 * directions.
 */
#include "Vyn_MissionLoad.h"

#include <algorithm>

#include "Vyn_DateTime.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Paths.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_Terrain.h"
#include "Vyn_Utils.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"
#include "units/Vyn_Units_Warrior.h"

namespace {
// The commands' names in error messages.
const char* const COMMAND_NAMES[SCRIPT_COMMAND_COUNT] = {
    "ct_Unknown",      "ct_SetMap",           "ct_SetMaxPlayer",    "ct_SetCurrPlayer",   "ct_SetHumanPlayer",
    "ct_SetHouse",     "ct_SetTactic",        "ct_AIPlayer",        "ct_EnablePlayer",    "ct_SetNewRemap",
    "ct_SetMapColor",  "ct_CenterScreen",     "ct_ClearUp",         "ct_BlockTrade",      "ct_BlockHouse",
    "ct_ReleaseHouse", "ct_ReleaseAllHouses", "ct_AddGoal",         "ct_AddLostGoal",     "ct_SetUnit",
    "ct_SetStreet",    "ct_SetField",         "ct_SetWinefield",    "ct_SetStock",        "ct_AddWare",
    "ct_SetAlliance",  "ct_SetHouseDamage",   "ct_SetUnitByStock",  "ct_SetGroup",        "ct_SetGroupFood",
    "ct_SendGroup",    "ct_AttackPosition",   "ct_AddWareToSecond", "ct_AddWareTo",       "ct_AddWareToAll",
    "ct_AddWeapon",    "ct_AICharacter",      "ct_AINoBuild",       "ct_AIStartPosition", "ct_AIDefence",
    "ct_AIAttack",     "ct_CopyAIAttack",
};

// Indexed by the number after the TYPE key: 0 and 2 both give a repeating attack, 1 a single one.
// MissionText writes just 0 or 1, so a 2 that was loaded is saved as 0.
const TAIAttackKind ScriptAttackType[3] = {aak_Repeating, aak_Once, aak_Repeating};

constexpr int32_t MAX_SCRIPT_AMOUNT = 65535;

// The casts keep the low 16 bits, so 65536 would become 0. Callers must have checked the range
// first, as PlayablePoint and scriptPoint do.
TVynPoint Pt(int32_t X, int32_t Y) {
    return MakePoint(uint16_t(X), uint16_t(Y));
}

// The mission house index of a kind; -1 for none.
int32_t HouseIndexOf(THouseKind Kind) {
    // The table has hk_None at numbers without a house. Testing for hk_None keeps a search for it
    // from returning one of those gaps.
    for (int32_t i = 0; i < SCRIPT_HOUSE_COUNT; i++)
        if (ScriptHouseIndex[i] == Kind && Kind != hk_None) return i;
    return -1;
}

// Gives the first script number of the kind, or -1 when the table has none; MissionText leaves out
// units without a number.
int32_t UnitIndexOf(TUnitKind Kind) {
    for (int32_t i = 0; i < SCRIPT_UNIT_COUNT; i++)
        if (ScriptUnitIndex[i] == Kind) return i;
    return -1;
}

// A script's ware index 0..27 (the ware less one).
bool IsScriptWare(int32_t Index) {
    return Index >= WARE_MIN - 1 && Index <= WARE_MAX - 1;
}

// A script's facing 0..7 (the direction less one).
bool IsScriptDir(int32_t Value) {
    return Value >= dir_N - 1 && Value <= dir_NW - 1;
}

// The amount of a ware command: -1 (or none) is as much as a house can hold.
int32_t ScriptAmount(int32_t Value) {
    // Clamping comes first, so any negative amount ends as -1 and then as the maximum: -5 gives
    // 65535, 70000 gives 65535, and 0 stays 0.
    const int32_t v = std::clamp(Value, -1, MAX_SCRIPT_AMOUNT);
    return v == -1 ? MAX_SCRIPT_AMOUNT : v;
}

// The tiles a house of the kind covers when it stands at P (its position).
std::vector<TVynPointI> FootprintOf(THouseKind Kind, int32_t X, int32_t Y) {
    // The house's position is column 3 of row 4 in the 4x4 area. A house at (10,10) can therefore
    // cover x 8..11 and y 7..10. The cells are signed, so near the map's edge they may go to zero
    // or below instead of wrapping.
    std::vector<TVynPointI> cells;
    const THouseArea& a = HouseDatOf(Kind).BuildArea();
    for (int r = 1; r <= 4; r++)
        for (int c = 1; c <= 4; c++)
            if (a[r - 1][c - 1] != 0) cells.push_back({X + c - 3, Y + r - 4});
    return cells;
}

// Creates the collection at the first command that needs it. The global and the players context
// are set together, and FreeGamePlayers clears them together.
TVynPlayersCollection& EnsurePlayers() {
    if (!gPlayers) {
        gPlayers = new TVynPlayersCollection();
        SetPlayersContext(gPlayers);
    }
    return *gPlayers;
}

// The text of a script being written: commands one to a line, or four to a line in a block.
class TScriptWriter {
public:
    std::string Text;

    // Writes the keyword, then the key if there is one, then the numbers. The key comes before the
    // numbers because ProcessCommand reads the values of keyed commands from P[1] on.
    void Cmd(TScriptCommandKind Kind, std::initializer_list<int32_t> Values = {},
             const std::string& Key = "") {
        std::string c = std::string("!") + COMMAND_KEYWORDS[Kind];
        if (!Key.empty()) c += " " + Key;
        for (int32_t v : Values) {
            c += ' ';
            c += std::to_string(v);
        }
        if (FInBlock) {
            // In a block the separator goes before the command: a line break before the 1st, 5th
            // and 9th, a space before the others. The last line of a block thus stays open until
            // something else ends it.
            Text += FBlockCount % 4 == 0 ? "\r\n" : " ";
            Text += c;
            FBlockCount++;
        } else
            Text += c + "\r\n";
    }
    void Empty() { Text += "\r\n"; }
    void Line(const std::string& L) { Text += L + "\r\n"; }
    void BeginBlock() {
        FInBlock = true;
        FBlockCount = 0;
    }
    void EndBlock() { FInBlock = false; }

private:
    bool FInBlock = false;
    int32_t FBlockCount = 0;
};
} // namespace

// Does nothing when there are no players. The context is cleared before the delete, so that it
// does not point at a collection being destroyed.
void FreeGamePlayers() {
    if (!gPlayers) return;
    SetPlayersContext(nullptr);
    delete gPlayers;
    gPlayers = nullptr;
}

// Without a given remap each script player keeps its own number.
TMissionParserStandard::TMissionParserStandard(TMissionParsingMode Mode, bool Strict)
    : TMissionParserCommon(Strict), fParsingMode(Mode) {
    for (int i = 0; i < 8; i++) fRemap[i] = int8_t(i);
}

TMissionParserStandard::TMissionParserStandard(TMissionParsingMode Mode, const int8_t (&Remap)[8],
                                               bool Strict)
    : TMissionParserCommon(Strict), fParsingMode(Mode) {
    // Entry n is the game slot of script player n; -1 means that the player is absent, and
    // commands given for it are skipped.
    std::copy(std::begin(Remap), std::end(Remap), fRemap);
}

bool TMissionParserStandard::LoadMission(const std::string& FileName) {
    TMissionParserCommon::LoadMission(FileName);
    VYN_ASSERT(gTerrain != nullptr, "Can't load a mission without a terrain");
    // The old players go before the script is read, so a load that fails early leaves gPlayers
    // null. The last house and troop are reset with them because they would point into the deleted
    // collection.
    FreeGamePlayers();
    fLastPlayer = -1;
    fLastHouse = nullptr;
    fLastTroop = nullptr;
    fAttackPositions.clear();
    const std::string text = ReadMissionFile(FileName);
    if (text.empty()) return false;
    if (!CutCommands(text, MISSION_MAX_PARAMS, {},
                     [this](const TScriptCommand& C) { return ProcessCommand(C); }))
        return false;
    // Runs after the last command, when houses and units declared further down the script exist
    // too.
    ProcessAttackPositions();
    if (fMissionInfo.HumanPlayerID == -1 && fParsingMode == mpm_Single)
        AddError("No human player detected - 'ct_SetHumanPlayer'", true);
    return fFatalErrors.empty();
}

bool TMissionParserStandard::PlayablePoint(const TScriptCommand& C, int IX, int IY, TVynPoint& P) {
    // Adds the 1 in 64 bits, since the largest 32-bit parameter would overflow. The clamp then
    // lets the value fit an int32_t while keeping it outside the 16-bit coordinates. Script point
    // (0;0) is map point (1;1), and the error text shows the map point.
    const int64_t x = int64_t(C.P[size_t(IX)]) + 1, y = int64_t(C.P[size_t(IY)]) + 1;
    if (!gTerrain->TileInsideMap(int32_t(std::clamp<int64_t>(x, -1, 65536)),
                                 int32_t(std::clamp<int64_t>(y, -1, 65536)))) {
        AddError(std::string(COMMAND_NAMES[C.Kind]) + " skipped, point outside the map (" +
                     std::to_string(x) + ";" + std::to_string(y) + ")",
                 false);
        return false;
    }
    P = Pt(int32_t(x), int32_t(y));
    return true;
}

// A null house is skipped before the statistics are touched, so callers may pass the result of
// FindHouse directly and no goods are counted for a house that is not there.
void TMissionParserStandard::AddWareTo(TVynHouse* House, int32_t Player, int32_t Ware, int32_t Amount) {
    if (!House) return;
    const int32_t n = ScriptAmount(Amount);
    House->AddWareToInput(TWareKind(Ware), n, true);
    gPlayers->GetPlayer(Player).Stats.AddWareInitial(TWareKind(Ware), n);
}

bool TMissionParserStandard::ProcessCommand(const TScriptCommand& C) {
    const auto& P = C.P;
    // Both are worked out afresh for each command. Before the collection exists count is 0 and
    // player is null, and player is also null when the current slot is -1 or not yet added. The
    // cases below rely on these tests instead of looking at gPlayers themselves.
    const int32_t count = gPlayers ? gPlayers->Count() : 0;
    TVynPlayer* player =
        fLastPlayer >= 0 && fLastPlayer < count ? &gPlayers->GetPlayer(fLastPlayer) : nullptr;
    const bool editor = fParsingMode == mpm_MapEditor;
    // A 0-based script point as a map point; false (silently) outside -1..65534.
    auto scriptPoint = [&](int IX, int IY, TVynPoint& Out) {
        // Unlike PlayablePoint this does not ask whether the tile is on the map. Script -1 gives
        // map 0, so an unset point (0,0), which MissionText writes as -1 -1, comes back as (0,0).
        int32_t x, y;
        if (!ScriptToMapCoord(P[size_t(IX)], x) || !ScriptToMapCoord(P[size_t(IY)], y)) return false;
        Out = Pt(x, y);
        return true;
    };

    switch (C.Kind) {
    case ct_SetMap: {
        const std::string mapName = ExtractQuotedText(C.TextParam);
        // A map with the mission's own base name beside it wins over the one named in the script.
        // The named file is looked for just when that one does not exist.
        const std::string own = FindFileCaseInsensitive(StripFileExt(fMissionFileName) + ".map");
        std::string file;
        if (FileExists(own))
            file = own;
        else if (IsSafeRelativePath(FixPath(mapName))) { // only a path below the program folder
            const std::string named = FindFileCaseInsensitive(ExePath(mapName));
            if (FileExists(named)) file = named;
        }
        if (file.empty()) {
            AddError("Map file couldn't be found", true);
            return false;
        }
        try {
            gTerrain->LoadMapFile(file, editor);
        } catch (const EGameError& e) {
            AddError(std::string("Map file couldn't be read: ") + e.what(), true);
            return false;
        }
        fMissionInfo.MapPath = mapName;
        break;
    }
    case ct_SetMaxPlayer: {
        TVynPlayersCollection& players = EnsurePlayers();
        // Outside single-player mode the script's number is ignored and the remap's count is used.
        // The limit is tested on the sum, because the new players are added to those already
        // there.
        const int32_t n = fParsingMode == mpm_Single ? P[0] : fRemapCount;
        if (n < 0) break;
        if (players.Count() + n > MAX_PLAYERS) {
            AddError("ct_SetMaxPlayer: more than " + std::to_string(MAX_PLAYERS) + " players", true);
            return false;
        }
        players.AddPlayers(n);
        break;
    }
    case ct_SetCurrPlayer:
        if (P[0] >= 0 && P[0] <= 7) {
            // The slot may be -1, which makes player null for the commands that follow. The last
            // house and troop are cleared, so that damage or orders under the new player cannot
            // reach something the previous one owns.
            fLastPlayer = fRemap[P[0]];
            fLastHouse = nullptr;
            fLastTroop = nullptr;
        }
        break;
    case ct_SetHumanPlayer:
        // The number is compared with count directly and does not go through fRemap. In
        // multiplayer the command has no effect here.
        if (fParsingMode != mpm_Multiplayer && P[0] >= 0 && P[0] < count) {
            fMissionInfo.HumanPlayerID = int8_t(P[0]);
            gPlayers->GetPlayer(P[0]).PlayerType = pct_Human;
        }
        break;
    case ct_SetHouse: {
        // Needs a current player and a script number that stands for a house; gaps in the table
        // are skipped without a message.
        if (!player || P[0] < 0 || P[0] >= SCRIPT_HOUSE_COUNT || ScriptHouseIndex[P[0]] == hk_None) break;
        TVynPoint p;
        if (!PlayablePoint(C, 1, 2, p)) break;
        const THouseKind kind = ScriptHouseIndex[P[0]];
        if (gTerrain->HouseFitsForScript(kind, p))
            fLastHouse = player->AddHouse(kind, p.X, p.Y, false);
        else
            AddError("ct_SetHouse failed, can not place house at " + PointToStr(p), false);
        break;
    }
    case ct_SetTactic:
        EnsurePlayers();
        fMissionInfo.MissionMode = mm_Tactic;
        break;
    case ct_AIPlayer:
        if (fParsingMode == mpm_Multiplayer || count == 0) break;
        // A number that is not an existing player falls back to the current player. MissionText
        // writes the command without a number, after ct_SetCurrPlayer.
        if (P[0] >= 0 && P[0] < count)
            gPlayers->GetPlayer(P[0]).PlayerType = pct_Computer;
        else if (player)
            player->PlayerType = pct_Computer;
        break;
    // Accepted without effect, so that scripts holding them still load; MissionText itself writes
    // ct_EnablePlayer.
    case ct_EnablePlayer:
    case ct_SetNewRemap:
        break;
    case ct_SetMapColor:
        if (player && P[0] >= 0 && P[0] <= 255 && gResource && gResource->Palettes())
            player->FlagColor = gResource->Palettes()->DefaultPalette().Color32(uint8_t(P[0]));
        break;
    case ct_CenterScreen: {
        TVynPoint p;
        if (player && scriptPoint(0, 1, p)) player->CenterScreen = p;
        break;
    }
    case ct_ClearUp: {
        if (!player) break;
        // Tested before the coordinates, so 255 in the first place means the whole map and is not
        // taken as a column.
        if (P[0] == 255) {
            player->FogOfWar.RevealWholeMap();
            break;
        }
        TVynPoint p;
        if (P[2] < 0 || P[2] > UINT16_MAX || !PlayablePoint(C, 0, 1, p)) break;
        player->FogOfWar.RevealRadius(p, uint16_t(P[2]), 255);
        break;
    }
    case ct_BlockTrade:
        // AllowToTrade is indexed by the ware less one, which is the script's own number. The
        // house arrays below are indexed by the house kind and need the table.
        if (player && IsScriptWare(P[0])) player->Stats.AllowToTrade[size_t(P[0])] = false;
        break;
    case ct_BlockHouse:
    case ct_ReleaseHouse:
        if (!player || P[0] < 0 || P[0] >= SCRIPT_HOUSE_COUNT || ScriptHouseIndex[P[0]] == hk_None) break;
        (C.Kind == ct_BlockHouse ? player->Stats.HouseBlocked
                                 : player->Stats.HouseGranted)[ScriptHouseIndex[P[0]]] = true;
        break;
    case ct_ReleaseAllHouses:
        if (player) player->Stats.HouseGranted.fill(true);
        break;
    case ct_AddGoal:
    case ct_AddLostGoal: {
        if (!player) break;
        const bool lost = C.Kind == ct_AddLostGoal;
        // Refused here, so that no goal the check cannot evaluate reaches a running game.
        if (P[0] < 0 || P[0] > 255 || !IsPlayableGoalCondition(uint8_t(P[0]))) {
            AddError(std::string(COMMAND_NAMES[C.Kind]) + " skipped, unknown goal condition " +
                         std::to_string(P[0]),
                     false);
            break;
        }
        if (P[1] != gs_True && P[1] != gs_False) {
            AddError(std::string(COMMAND_NAMES[C.Kind]) + " skipped, unknown goal status " +
                         std::to_string(P[1]),
                     false);
            break;
        }
        const TGoalType type = lost ? glt_Survive : glt_Victory;
        // The fourth number has two meanings: a time for gc_Time, otherwise a script player. It
        // must not go through fRemap for a time goal.
        if (P[0] == gc_Time) {
            if (P[3] < 0) break;
            player->Goals.AddGoal(type, gc_Time, TGoalStatus(P[1]), uint32_t(P[3]), P[2], -1);
            break;
        }
        if (P[3] < 0 || P[3] > 7) break;
        const int32_t target = fRemap[P[3]];
        // A victory goal against an absent player is dropped quietly, while a lost goal is
        // reported. With fRemap[3] at -1, a goal on player 3 takes one of these two ways; a slot
        // at or above count is reported for both.
        if (target == -1 && !lost) break;
        if (target == -1 || target >= count) {
            AddError(lost ? "Add_LostGoal for non existing player" : "Add_Goal for non existing player",
                     false);
            break;
        }
        player->Goals.AddGoal(type, TGoalCondition(P[0]), TGoalStatus(P[1]), 0, P[2], int8_t(target));
        break;
    }
    case ct_SetUnit: {
        if (P[0] < 0 || P[0] >= SCRIPT_UNIT_COUNT) break;
        const TUnitKind kind = ScriptUnitIndex[P[0]];
        // Animals go to the shared animals player and need no current player, just an existing
        // collection. MissionText therefore can list them after the last player.
        const bool animal = IsAnimalKind(kind);
        if ((animal && !gPlayers) || (!animal && !player)) break;
        TVynPoint p;
        if (!PlayablePoint(C, 1, 2, p)) break;
        if (animal)
            gPlayers->PlayerAnimals().AddUnit(kind, p, true);
        else
            player->AddUnit(kind, p, true, false);
        break;
    }
    case ct_SetStreet:
    case ct_SetField:
    case ct_SetWinefield: {
        TVynPoint p;
        if (!player || !PlayablePoint(C, 0, 1, p)) break;
        if (C.Kind == ct_SetStreet)
            player->AddRoadToList(p);
        else
            player->AddField(p, C.Kind == ct_SetField ? ft_Corn : ft_Wine);
        break;
    }
    case ct_SetStock: {
        TVynPoint p;
        if (!player || !PlayablePoint(C, 0, 1, p)) break;
        // The store goes without a fit check, so its whole footprint and its road must lie on the map.
        std::vector<TVynPointI> tiles = FootprintOf(hk_Store, p.X, p.Y);
        // Adds the three road tiles below the store. For a store at (10,10) these are (10,11),
        // (9,11) and (8,11), the same tiles that become road once the check has passed.
        for (int32_t dx = 0; dx >= -2; dx--) tiles.push_back({p.X + dx, p.Y + 1});
        bool inside = true;
        // Just the first tile outside is reported; the flag keeps the others from adding more
        // messages.
        for (const TVynPointI& t : tiles)
            if (inside && !gTerrain->TileInsideMap(t.X, t.Y)) {
                AddError("ct_SetStock skipped, point outside the map (" + std::to_string(t.X) + ";" +
                             std::to_string(t.Y) + ")",
                         false);
                inside = false;
            }
        if (!inside) break;
        fLastHouse = player->AddHouse(hk_Store, p.X, p.Y, false);
        for (int32_t dx = 0; dx >= -2; dx--) player->AddRoadToList(Pt(p.X + dx, p.Y + 1));
        break;
    }
    case ct_AddWare:
    case ct_AddWareToSecond:
        // The wares go to the player's first or second store, so the store must come earlier in
        // the script. Script ware 0 is ware kind 1, hence the added one.
        if (player && IsScriptWare(P[0]))
            AddWareTo(player->FindHouse(hk_Store, C.Kind == ct_AddWare ? 1 : 2), fLastPlayer, P[0] + 1, P[1]);
        break;
    case ct_AddWareTo:
        if (player && P[0] >= 0 && P[0] < SCRIPT_HOUSE_COUNT && ScriptHouseIndex[P[0]] != hk_None &&
            P[1] >= 1 && IsScriptWare(P[2]))
            AddWareTo(player->FindHouse(ScriptHouseIndex[P[0]], P[1]), fLastPlayer, P[2] + 1, P[3]);
        break;
    case ct_AddWareToAll:
        // Here i is already a game slot, so no remap is needed, and a player without a store is
        // passed over by AddWareTo.
        if (IsScriptWare(P[0]))
            for (int32_t i = 0; i < count; i++)
                AddWareTo(gPlayers->GetPlayer(i).FindHouse(hk_Store, 1), i, P[0] + 1, P[1]);
        break;
    case ct_AddWeapon:
        if (player && P[0] >= wk_WoodenShield - 1 && P[0] <= wk_Crossbow - 1)
            AddWareTo(player->FindHouse(hk_Barracks, 1), fLastPlayer, P[0] + 1, P[1]);
        break;
    case ct_SetAlliance:
        // Sets the current player's stance towards the other one; the opposite direction needs its
        // own command under that player. Any value but 1 means enemy.
        if (player && P[0] >= 0 && P[0] <= 7 && fRemap[P[0]] != -1)
            player->SetAlliance(fRemap[P[0]], P[1] == 1 ? at_Ally : at_Enemy);
        break;
    case ct_SetHouseDamage:
        if (!player || P[0] < 0) break;
        if (!fLastHouse) {
            AddError("ct_SetHouseDamage without prior declaration of House", false);
            break;
        }
        // Applies to the house set last under the current player, which is why MissionText writes
        // the damage directly after its house.
        fLastHouse->AddDamage(std::min(P[0], MAX_SCRIPT_AMOUNT), editor);
        break;
    case ct_SetUnitByStock: {
        if (!player || P[0] < 0 || P[0] >= SCRIPT_UNIT_COUNT || IsAnimalKind(ScriptUnitIndex[P[0]])) break;
        const TVynHouse* store = player->FindHouse(hk_Store, 1);
        if (!store) break;
        const TVynPoint e = store->GetEntrance();
        // The unit starts on the tile just below the store's entrance.
        player->AddUnit(ScriptUnitIndex[P[0]], Pt(e.X, e.Y + 1), true, false);
        break;
    }
    case ct_SetGroup: {
        const TUnitKind kind = ScriptGroupKind(P[0]);
        // A formation needs a facing and at least one unit per row.
        if (!player || kind == uk_None || !IsScriptDir(P[3]) || P[4] < 1) break;
        TVynPoint p;
        if (!PlayablePoint(C, 1, 2, p)) break;
        if (P[5] < 1 || P[5] > MAX_SCRIPT_GROUP_UNITS) {
            AddError("ct_SetGroup skipped, unit count " + std::to_string(P[5]) + " outside 1.." +
                         std::to_string(MAX_SCRIPT_GROUP_UNITS),
                     false);
            break;
        }
        // Group kinds are warrior kinds: the commander is a warrior.
        fLastTroop = static_cast<TVynUnitWarrior*>(
            player->AddUnitGroup(kind, p, TVynDirection(P[3] + 1), P[4], P[5], editor));
        break;
    }
    case ct_SetGroupFood:
        if (!player) break;
        if (fLastTroop)
            fLastTroop->FeedGroup();
        else
            AddError("ct_SetGroupFood without prior declaration of Troop", false);
        break;
    case ct_SendGroup: {
        if (!player) break;
        if (!fLastTroop) {
            AddError("ct_SendGroup without prior declaration of Troop", false);
            break;
        }
        TVynPoint p;
        if (IsScriptDir(P[2]) && PlayablePoint(C, 0, 1, p))
            fLastTroop->OrderWalkTo(p, TVynDirection(P[2] + 1));
        break;
    }
    case ct_AttackPosition: {
        if (!player) break;
        if (!fLastTroop) {
            AddError("ct_AttackPosition without prior declaration of Troop", false);
            break;
        }
        TVynPoint p;
        // Noted instead of ordered, since the target may be declared later in the script.
        // ProcessAttackPositions picks the order.
        if (PlayablePoint(C, 0, 1, p)) fAttackPositions.push_back({fLastTroop, p});
        break;
    }
    case ct_AICharacter: {
        if (!player) break;
        // The player must have been made a computer player by an earlier ct_AIPlayer, otherwise
        // the settings are refused.
        if (player->PlayerType != pct_Computer) {
            AddError("ct_AICharacter skipped, player " + std::to_string(fLastPlayer) +
                         " is not a computer player",
                     false);
            break;
        }
        TVynPlayerAISetup& s = player->AI->Setup;
        const std::string& key = C.TextParam;
        // The key word stands in the place of P[0], so the first number is P[1]. A value outside a
        // key's range, or an unknown key, changes nothing.
        const int32_t v = P[1];
        const bool isByte = v >= 0 && v <= 255;
        if (key == "RECRUTS" && isByte)
            s.RecruitFactor = uint8_t(v);
        else if (key == "CONSTRUCTORS" && isByte)
            s.WorkerCount = uint8_t(v);
        else if (key == "WORKER_FACTOR" && isByte && v != 0) // the town divides by it
            s.SerfFactor = uint8_t(v);
        else if (key == "RECRUT_COUNT" && v >= 0)
            s.RecruitDelay = uint32_t(v);
        else if (key == "TOWN_DEFENSE")
            s.TownDefence = v;
        else if (key == "MAX_SOLDIER")
            s.MaxSoldiers = v;
        else if (key == "EQUIP_RATE" && v >= 0 && v <= 65535) {
            s.EquipRateLeather = uint16_t(v);
            s.EquipRateIron = uint16_t(v);
        } else if (key == "ATTACK_FACTOR")
            s.AttackFactor = v;
        else if (key == "TROUP_PARAM" && v >= 0 && v < GROUP_TYPE_COUNT && P[2] >= 0 && P[3] >= 1) {
            // The formations of the defence groups need at least one unit per row.
            TAITroopFormation& f = player->AI->DefencePositions.TroopFormations[v];
            f.NumUnits = P[2];
            f.UnitsPerRow = P[3];
        }
        break;
    }
    case ct_AINoBuild:
        if (player) player->AI->Setup.BuildAllowed = false;
        break;
    case ct_AIStartPosition: {
        TVynPoint p;
        if (player && scriptPoint(0, 1, p)) player->AI->Setup.StartPosition = p;
        break;
    }
    case ct_AIDefence: {
        TVynPoint p;
        // The numbers are x, y, facing, group type, radius and role. Facing, type and role are
        // checked before they are cast to their enums.
        if (!player || P[3] < 0 || P[3] >= GROUP_TYPE_COUNT || !IsScriptDir(P[2]) ||
            (P[5] != dr_Hold && P[5] != dr_Reserve) || !scriptPoint(0, 1, p))
            break;
        player->AI->DefencePositions.AppendPosition({p, TVynDirection(P[2] + 1)}, TWarriorGroupType(P[3]),
                                                    P[4], TDefenceRole(P[5]));
        break;
    }
    case ct_AIAttack: {
        const std::string& key = C.TextParam;
        // Each command sets one field of fAIAttack. Nothing reaches a player until ct_CopyAIAttack
        // appends the record to the current player's attacks.
        TAIAttackRec& a = fAIAttack;
        if (key == "TYPE") {
            if (P[1] >= 0 && P[1] <= 2)
                a.AttackKind = ScriptAttackType[P[1]];
            else
                AddError("Unknown parameter " + std::to_string(P[1]) + " at ct_AIAttack", false);
        } else if (key == "TOTAL_AMOUNT")
            a.TotalMen = P[1];
        else if (key == "COUNTER" && P[1] >= 0)
            a.Delay = uint32_t(P[1]);
        else if (key == "RANGE")
            a.Range = P[1];
        else if (key == "TROUP_AMOUNT" && P[1] >= 0 && P[1] < GROUP_TYPE_COUNT && P[2] >= 0 && P[2] <= 255)
            a.GroupAmounts[P[1]] = uint8_t(P[2]);
        else if (key == "TARGET" && P[1] >= 0 && P[1] < AI_ATTACK_GOAL_COUNT)
            a.Target = TAIAttackGoal(P[1]);
        else if (key == "POSITION") {
            TVynPoint p;
            if (scriptPoint(1, 2, p)) a.CustomPosition = p;
        } else if (key == "TAKEALL")
            a.TakeAll = true;
        break;
    }
    case ct_CopyAIAttack:
        if (player) player->AI->Attacks.AppendAttack(fAIAttack);
        break;
    case ct_Unknown:
        break;
    }
    return true;
}

// Gives the noted troops their orders, trying an enemy house on the target tile first, then a
// living enemy unit, and otherwise walking there. Enmity is judged from the attacking troop's
// owner. An entry exists just when a player had a troop, so gPlayers is set whenever the loop body
// runs.
void TMissionParserStandard::ProcessAttackPositions() {
    for (const TAttackPosition& a : fAttackPositions) {
        TVynHouse* h = gPlayers->HousesHitTest(a.Target.X, a.Target.Y);
        if (h && !h->IsDestroyed && gPlayers->CheckAlliance(a.Warrior->Owner, h->Owner) == at_Enemy) {
            a.Warrior->OrderAttackHouse(h);
            continue;
        }
        TVynUnit* u = gTerrain->FindUnitAt(a.Target);
        if (u && !u->IsDeadOrDying() && gPlayers->CheckAlliance(a.Warrior->Owner, u->Owner) == at_Enemy) {
            a.Warrior->OrderAttackUnit(u, false);
            continue;
        }
        a.Warrior->OrderWalkTo(a.Target, dir_NA);
    }
    fAttackPositions.clear();
}

std::string TMissionParserStandard::MissionText(const std::string& Path) {
    VYN_ASSERT(gTerrain != nullptr && gPlayers != nullptr, "Nothing to write");
    TScriptWriter w;
    std::string name = Path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    name = StripFileExt(name);
    // Loading tries the map beside the mission before this path, so a saved mission finds its own
    // map even when it lies in another folder.
    w.Line("!SET_MAP \"data\\mission\\smaps\\" + name + ".map\"");
    if (GameContext().MissionMode() == mm_Tactic) w.Cmd(ct_SetTactic);
    const int32_t count = gPlayers->Count();
    w.Cmd(ct_SetMaxPlayer, {count});
    w.Empty();

    for (int32_t i = 0; i < count; i++) {
        const TVynPlayer& pl = gPlayers->GetPlayer(i);
        const bool computer = pl.PlayerType == pct_Computer;
        w.Cmd(ct_SetCurrPlayer, {i});
        if (pl.PlayerType == pct_Human) w.Cmd(ct_SetHumanPlayer, {i});
        w.Cmd(ct_EnablePlayer, {i});
        if (computer) w.Cmd(ct_AIPlayer);
        w.Cmd(ct_SetMapColor, {pl.GetFlagColorIndex()});
        // A screen centre of (0,0) counts as unset and is left out. Others are written one less:
        // map (12,5) becomes 11 4.
        if (!(pl.CenterScreen == TVynPoint{}))
            w.Cmd(ct_CenterScreen, {pl.CenterScreen.X - 1, pl.CenterScreen.Y - 1});
        w.Empty();

        for (int32_t g = 0; g < pl.Goals.Count(); g++) {
            const TGoalEntry e = pl.Goals.GetGoal(g);
            // Mirrors the reading side, where the fourth number is the time for gc_Time and the
            // player for other conditions.
            const int32_t last = e.GoalCondition == gc_Time ? int32_t(e.GoalTime) : e.PlayerIndex;
            w.Cmd(e.GoalType == glt_Survive ? ct_AddLostGoal : ct_AddGoal,
                  {e.GoalCondition, e.GoalStatus, e.MessageToShow, last});
        }
        w.Empty();

        if (computer) {
            const TVynPlayerAISetup& s = pl.AI->Setup;
            w.Cmd(ct_AIStartPosition, {s.StartPosition.X - 1, s.StartPosition.Y - 1});
            if (!s.BuildAllowed) w.Cmd(ct_AINoBuild);
            w.Cmd(ct_AICharacter, {s.RecruitFactor}, "RECRUTS");
            w.Cmd(ct_AICharacter, {s.SerfFactor}, "WORKER_FACTOR");
            w.Cmd(ct_AICharacter, {s.WorkerCount}, "CONSTRUCTORS");
            w.Cmd(ct_AICharacter, {s.TownDefence}, "TOWN_DEFENSE");
            if (s.MaxSoldiers != 2147483647) w.Cmd(ct_AICharacter, {s.MaxSoldiers}, "MAX_SOLDIER");
            w.Cmd(ct_AICharacter, {s.EquipRateLeather}, "EQUIP_RATE");
            w.Cmd(ct_AICharacter, {s.AttackFactor}, "ATTACK_FACTOR");
            w.Cmd(ct_AICharacter, {int32_t(s.RecruitDelay)}, "RECRUT_COUNT");
            const TAIDefencePositions& d = pl.AI->DefencePositions;
            for (int32_t g = 0; g < GROUP_TYPE_COUNT; g++)
                if (d.TroopFormations[g].NumUnits != 0)
                    w.Cmd(ct_AICharacter,
                          {g, d.TroopFormations[g].NumUnits, d.TroopFormations[g].UnitsPerRow},
                          "TROUP_PARAM");
            w.Empty();
            for (int32_t k = 0; k < d.Count(); k++) {
                const TAIDefencePosition& dp = d.GetPositionAt(k);
                w.Cmd(ct_AIDefence, {dp.Position.Loc.X - 1, dp.Position.Loc.Y - 1, dp.Position.Dir - 1,
                                     int32_t(dp.GroupType), dp.Radius, dp.DefenceRole});
            }
            w.Empty();
            w.Empty();
            for (int32_t k = 0; k < pl.AI->Attacks.Count(); k++) {
                const TAIAttackRec a = pl.AI->Attacks.GetAttackAt(k);
                w.Cmd(ct_AIAttack, {a.AttackKind == aak_Repeating ? 0 : 1}, "TYPE");
                w.Cmd(ct_AIAttack, {a.TotalMen}, "TOTAL_AMOUNT");
                // TAKEALL takes the place of the amounts per group type.
                if (a.TakeAll)
                    w.Cmd(ct_AIAttack, {}, "TAKEALL");
                else
                    for (int32_t g = 0; g < GROUP_TYPE_COUNT; g++)
                        w.Cmd(ct_AIAttack, {g, a.GroupAmounts[g]}, "TROUP_AMOUNT");
                if (a.Delay != 0 || a.AttackKind == aak_Once)
                    w.Cmd(ct_AIAttack, {int32_t(a.Delay)}, "COUNTER");
                w.Cmd(ct_AIAttack, {a.Target}, "TARGET");
                if (a.Target == aag_CustomPosition)
                    w.Cmd(ct_AIAttack, {a.CustomPosition.X - 1, a.CustomPosition.Y - 1}, "POSITION");
                if (a.Range > 0) w.Cmd(ct_AIAttack, {a.Range}, "RANGE");
                // Must close the attack's lines, since it is what appends the record they filled.
                // The number is not used when reading.
                w.Cmd(ct_CopyAIAttack, {k});
                w.Empty();
            }
            w.Empty();
        }

        for (int32_t j = 0; j < count; j++)
            if (j != i) w.Cmd(ct_SetAlliance, {j, pl.GetAlliance(j) == at_Ally ? 1 : 0});
        w.Empty();

        // Stays true just when each house kind is granted and not blocked. A kind that is both
        // blocked and granted is written as blocked.
        bool allReleased = true;
        for (int32_t k = HOUSE_MIN; k <= HOUSE_MAX; k++) {
            const int32_t index = HouseIndexOf(THouseKind(k));
            if (pl.Stats.HouseBlocked[size_t(k)]) {
                w.Cmd(ct_BlockHouse, {index});
                allReleased = false;
            } else if (pl.Stats.HouseGranted[size_t(k)])
                w.Cmd(ct_ReleaseHouse, {index});
            else
                allReleased = false;
        }
        if (allReleased) w.Cmd(ct_ReleaseAllHouses);
        for (int32_t ware = WARE_MIN; ware <= WARE_MAX; ware++)
            if (!pl.Stats.AllowToTrade[size_t(ware - 1)]) w.Cmd(ct_BlockTrade, {ware - 1});

        for (int32_t h = 0; h < pl.Houses.Count(); h++) {
            const TVynHouse& house = *pl.Houses.GetHouse(h);
            if (house.IsDestroyed) continue;
            w.Cmd(ct_SetHouse, {HouseIndexOf(house.HouseKind), house.Position.X - 1, house.Position.Y - 1});
            if (house.IsDamaged()) w.Cmd(ct_SetHouseDamage, {house.Damage});
        }
        w.Empty();

        // Numbers the standing houses of each kind from 1, in the order in which they were written
        // above, because the ware commands name a house by kind and number. With the first store
        // destroyed, the next one is number 1. Destroyed houses must be skipped in both loops or
        // the numbers would shift.
        int32_t seen[STATS_HOUSE_KINDS] = {};
        for (int32_t h = 0; h < pl.Houses.Count(); h++) {
            const TVynHouse& house = *pl.Houses.GetHouse(h);
            if (house.IsDestroyed) continue;
            const int32_t n = ++seen[house.HouseKind];
            for (int32_t ware = WARE_MIN; ware <= WARE_MAX; ware++) {
                const int32_t held = house.GetInputCount(TWareKind(ware));
                if (held == 0) continue;
                // The first two stores have their own commands; a third one goes through
                // ct_AddWareTo with number 3.
                if (house.HouseKind == hk_Store && n <= 2)
                    w.Cmd(n == 1 ? ct_AddWare : ct_AddWareToSecond, {ware - 1, held});
                else if (house.HouseKind == hk_Barracks && n == 1) {
                    if (ware >= wk_WoodenShield && ware <= wk_Crossbow) w.Cmd(ct_AddWeapon, {ware - 1, held});
                } else
                    w.Cmd(ct_AddWareTo, {HouseIndexOf(house.HouseKind), n, ware - 1, held});
            }
        }
        w.Empty();

        w.BeginBlock();
        for (int32_t y = 1; y <= gTerrain->MapY; y++)
            for (int32_t x = 1; x <= gTerrain->MapX; x++) {
                const TVynPoint p = Pt(x, y);
                // The whole map is walked once per player, and a tile is written under its owner,
                // since the reader gives roads and fields to the current player.
                if (gTerrain->Land(p).TileOwner != i) continue;
                if (gTerrain->Land(p).TileOverlay == to_Road)
                    w.Cmd(ct_SetStreet, {x - 1, y - 1});
                else if (gTerrain->IsCornFieldAt(p))
                    w.Cmd(ct_SetField, {x - 1, y - 1});
                else if (gTerrain->IsWineFieldAt(p))
                    w.Cmd(ct_SetWinefield, {x - 1, y - 1});
            }
        w.EndBlock();
        // The first of these ends the block's open last line, so the next command starts on its
        // own line.
        w.Empty();
        w.Empty();

        // A group is written by its commander; its members come with it.
        for (int32_t u = 0; u < pl.Units.Count(); u++) {
            const TVynUnit& unit = *pl.Units.GetUnit(u);
            if (unit.IsDeadOrDying()) continue;
            if (IsWarriorKind(unit.UnitType)) {
                const auto& c = static_cast<const TVynUnitWarrior&>(unit);
                if (!c.IsCommander()) continue;
                // Counts the members, the members held as a bare number for the editor, and the
                // commander: 5 members and no editor members give 6.
                const int32_t count = int32_t(c.Members.size()) + c.EditorMemberCount + 1;
                w.Cmd(ct_SetGroup, {unit.UnitType - 2, unit.CurrPosition.X - 1, unit.CurrPosition.Y - 1,
                                    unit.Direction - 1, c.UnitsPerRow, count});
                // Must follow its group, as the food goes to the last troop. A group below full
                // satiety is written without it.
                if (c.Satiety == UNIT_SATIETY_FULL) w.Cmd(ct_SetGroupFood);
                continue;
            }
            const int32_t index = UnitIndexOf(unit.UnitType);
            if (index >= 0) w.Cmd(ct_SetUnit, {index, unit.CurrPosition.X - 1, unit.CurrPosition.Y - 1});
        }
        w.Empty();
        w.Empty();
    }

    w.Line("//Animals");
    const TVynUnitsCollection& animals = gPlayers->PlayerAnimals().Units;
    for (int32_t u = 0; u < animals.Count(); u++) {
        const TVynUnit& unit = *animals.GetUnit(u);
        // Kinds without a script number give -1 and are left out, together with dead or dying
        // animals.
        const int32_t index = UnitIndexOf(unit.UnitType);
        if (unit.IsDeadOrDying() || index < 0) continue;
        w.Cmd(ct_SetUnit, {index, unit.CurrPosition.X - 1, unit.CurrPosition.Y - 1});
    }
    w.Empty();
    w.Line("//This mission was made with Qor Vantor Map Editor version Brenlow r4001 at " +
           FormatDateTime("dd/mm/yyyy hh:nn:ss", NowDateTime()));
    return w.Text;
}

void TMissionParserStandard::SaveDATFile(const std::string& Path) {
    // The text is complete before a file is written, so a failed assertion in MissionText leaves
    // both files as they were.
    const std::string text = MissionText(Path);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    WriteFileAtomic(Path + ".txt", bytes.data(), bytes.size());
    // Scrambles the buffer in place, so the readable copy has to be written first.
    ScrambleBytes(bytes, MISSION_SCRAMBLE_KEY);
    WriteFileAtomic(Path, bytes.data(), bytes.size());
}
