/*
 * Reads a mission script and its map file without building a game, in two parsers that share the
 * command cutting of TMissionParserCommon. The info parser runs through the script first and then
 * takes the size from the map header, leaving its results in fMissionInfo. The preview parser
 * loads the map tiles first, because its commands then paint owners and revealed areas onto them.
 * Its painting depends on the current and human player set by earlier commands, so the order of
 * the script matters. Both collect errors while going on through the commands and report failure
 * at the end.
 */
#include "Vyn_MissionScriptInfo.h"

#include <algorithm>
#include <fstream>

#include "Vyn_CommonUtils.h"
#include "Vyn_Paths.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceHouseTable.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Utils.h"

namespace {
// Scripts count conditions from 1, so entry 0 belongs to condition 1.
const char* const GOAL_CONDITION_TEXTS[8] = {
    "Build Tannery",   "Time",          "StoreSchoolBarracks", "Troops", "Unknown",
    "Military assets", "Serfs&Schools", "School Inn Store"};
// Status 0 reads "True" and status 1 "False", the reverse of the usual numbering.
const char* const GOAL_STATUS_TEXTS[2] = {"True", "False"};

// Two 32-bit numbers, the width and then the height; the tile records follow directly.
constexpr int32_t MAP_HEADER_SIZE = 8;
// The distance from one tile record to the next. The preview uses bytes 0 and 2 of each record.
constexpr int32_t MAP_TILE_SIZE = 23;

// The map is looked for under the script's own name, with the extension replaced. The path given
// by SET_MAP is stored in the mission info but plays no part in finding the file.
std::string MapFileOf(const std::string& MissionFile) {
    return StripFileExt(MissionFile) + ".map";
}

// The map file's header: false for a file shorter than the header.
bool ReadMapSize(std::ifstream& F, int32_t& X, int32_t& Y) {
    uint8_t head[MAP_HEADER_SIZE];
    if (!F.read(reinterpret_cast<char*>(head), MAP_HEADER_SIZE)) return false;
    // Put together lowest byte first, so the result does not depend on the machine's byte order:
    // the bytes 0, 1, 0, 0 give 256. A set top bit makes the size negative, which both callers
    // refuse with their check for less than 1.
    X = int32_t(uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 |
                uint32_t(head[3]) << 24);
    Y = int32_t(uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 |
                uint32_t(head[7]) << 24);
    return true;
}

bool Handles(std::initializer_list<TScriptCommandKind> Kinds, TScriptCommandKind K) {
    return std::find(Kinds.begin(), Kinds.end(), K) != Kinds.end();
}
} // namespace

// The empty text marks an unknown condition, and ProcessCommand then drops the whole goal.
std::string GoalConditionText(int32_t Condition) {
    return Condition >= 1 && Condition <= 8 ? GOAL_CONDITION_TEXTS[Condition - 1] : "";
}

std::string GoalStatusText(int32_t Status) {
    return Status >= 0 && Status <= 1 ? GOAL_STATUS_TEXTS[Status] : "";
}

// ---------------------------------------------------------------------------------------------
// Info parser

bool TMissionParserInfo::LoadMission(const std::string& FileName) {
    TMissionParserCommon::LoadMission(FileName);
    const std::string text = ReadMissionFile(FileName);
    if (text.empty()) return false;
    // Two parameters are enough here: the goals need a condition and a status, the other commands
    // just the first. The handler returns true even after an error, so the rest of the script is
    // still read.
    CutCommands(
        text, 2,
        [](TScriptCommandKind K) {
            return Handles(
                {ct_SetMap, ct_SetMaxPlayer, ct_SetTactic, ct_SetHumanPlayer, ct_AddGoal, ct_AddLostGoal}, K);
        },
        [this](const TScriptCommand& C) {
            ProcessCommand(C);
            return true;
        });
    // The map is read before the errors are tested, so its size is filled in even when the script
    // had a fatal error. The error lists are not cleared by a new load, so a parser that is reused
    // still fails on old errors.
    return LoadMapInfo(MapFileOf(FileName)) && fFatalErrors.empty();
}

void TMissionParserInfo::ProcessCommand(const TScriptCommand& C) {
    switch (C.Kind) {
    case ct_SetMap:
        fMissionInfo.MapPath = ExtractQuotedText(C.TextParam);
        break;
    case ct_SetMaxPlayer:
        // The count ends up in the map info header, which holds at most 8 players.
        if (C.P[0] >= 1 && C.P[0] <= PREVIEW_MAX_PLAYERS)
            fMissionInfo.PlayerCount = int8_t(C.P[0]);
        else
            AddError("MissionParser can't read the player count " + std::to_string(C.P[0]) + ".", true);
        break;
    case ct_SetHumanPlayer:
        // The ID stays 0-based here, with -1 for none, while the preview parser stores its players
        // from 1. A number out of range is ignored without an error.
        if (C.P[0] >= 0 && C.P[0] < PREVIEW_MAX_PLAYERS) fMissionInfo.HumanPlayerID = int8_t(C.P[0]);
        break;
    case ct_SetTactic:
        fMissionInfo.MissionMode = 1;
        break;
    case ct_AddGoal:
    case ct_AddLostGoal: {
        // "!ADD_GOAL 4 1" adds "Troops False, " to VictoryCond. Goals are appended in script
        // order, and the separator stays after the last one.
        const std::string cond = GoalConditionText(C.P[0]), status = GoalStatusText(C.P[1]);
        if (cond.empty() || status.empty()) break;
        (C.Kind == ct_AddGoal ? fMissionInfo.VictoryCond : fMissionInfo.DefeatCond) +=
            cond + " " + status + ", ";
        break;
    }
    default:
        break;
    }
}

bool TMissionParserInfo::LoadMapInfo(const std::string& MapFileName) {
    // A missing map fails the load without adding a message, unlike the cases below.
    if (!FileExists(MapFileName)) return false;
    std::ifstream f(MapFileName, std::ios::binary);
    int32_t x = 0, y = 0;
    if (!f || !ReadMapSize(f, x, y)) {
        AddError("MissionParser can't open the map because it's too short.", true);
        return false;
    }
    if (x > PREVIEW_MAX_MAP || y > PREVIEW_MAX_MAP) {
        AddError("MissionParser can't open the map because it's too big.", true);
        return false;
    }
    if (x < 1 || y < 1) {
        AddError("MissionParser can't open the map because its size is invalid.", true);
        return false;
    }
    // Reached only after all the checks, so a refused map leaves the sizes at the 0 that
    // LoadMission set.
    fMissionInfo.MapSizeX = x;
    fMissionInfo.MapSizeY = y;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Preview parser

TMissionParserPreview::TMissionParserPreview(bool Strict, const TVynHouseDatCollection* Houses,
                                             const TVynUnitDatCollection* Units, const TVynPalData* Palette)
    : TMissionParserCommon(Strict), FHouses(Houses), FUnits(Units), FPalette(Palette) {
    // Tables passed in by the caller win, and the loaded resources fill the gaps. A table that is
    // still null is tolerated: without houses or units no sight circles are drawn, without a
    // palette no colours are set. The parser keeps bare pointers, so the tables must outlive it.
    if (gResource) {
        if (!FHouses) FHouses = gResource->HouseDat();
        if (!FUnits) FUnits = gResource->UnitDat();
        if (!FPalette && gResource->Palettes()) FPalette = &gResource->Palettes()->DefaultPalette();
    }
}

bool TMissionParserPreview::LoadMission(const std::string& FileName) {
    TMissionParserCommon::LoadMission(FileName);
    // Players are stored from 1, so 0 means that the script has not named one yet.
    fCurrentPlayer = 0;
    fHumanPlayer = 0;
    fMapX = fMapY = 0;
    fMapPreview.fill(TTilePreview());
    fPlayerPreview.fill(TPlayerPreview());
    // The map has to come before the commands, because painting needs fMapX and fMapY to turn a
    // point into a tile index.
    if (!LoadMapData(MapFileOf(FileName))) return false;
    const std::string text = ReadMissionFile(FileName);
    if (text.empty()) return false;
    // SET_GROUP needs all six parameters: kind, X, Y, direction, units per row and number of
    // members.
    CutCommands(
        text, 6,
        [](TScriptCommandKind K) {
            return Handles({ct_SetCurrPlayer, ct_SetHumanPlayer, ct_SetMapColor, ct_CenterScreen,
                            ct_SetStreet, ct_SetField, ct_SetWinefield, ct_SetStock, ct_SetHouse, ct_ClearUp,
                            ct_SetUnit, ct_SetGroup},
                           K);
        },
        [this](const TScriptCommand& C) {
            ProcessCommand(C);
            return true;
        });
    return fFatalErrors.empty();
}

bool TMissionParserPreview::LoadMapData(const std::string& MapFileName) {
    std::ifstream f(MapFileName, std::ios::binary);
    if (!f) {
        AddError("Map file " + MapFileName + " could not be found", true);
        return false;
    }
    int32_t x = 0, y = 0;
    if (!ReadMapSize(f, x, y)) {
        AddError("Map file " + MapFileName + " is too short", true);
        return false;
    }
    // Checked before the tile buffer is allocated, so a damaged header cannot ask for a huge one.
    if (x < 1 || y < 1 || x > PREVIEW_MAX_MAP || y > PREVIEW_MAX_MAP) {
        AddError("Can't open the map cos it has too big dimensions", true);
        return false;
    }
    // The whole tile block must be there before anything is painted.
    std::vector<uint8_t> tiles(size_t(x) * size_t(y) * MAP_TILE_SIZE);
    if (!f.read(reinterpret_cast<char*>(tiles.data()), std::streamsize(tiles.size()))) {
        AddError("Map file " + MapFileName + " is too short", true);
        return false;
    }
    // Set only once the tiles are read, so after a failed load the size remains 0.
    fMapX = x;
    fMapY = y;
    for (size_t i = 0; i < size_t(x) * size_t(y); i++) {
        fMapPreview[i].TileID = tiles[i * MAP_TILE_SIZE];
        fMapPreview[i].TileHeight = tiles[i * MAP_TILE_SIZE + 2];
    }
    return true;
}

// Packs a tile into one number, lowest byte first: ID, height, owner, revealed. Tile 5 at height
// 30, owned by player 2 and revealed, gives 0x01021E05. Coordinates start at 1, and a point off
// the map gives 0.
uint32_t TMissionParserPreview::GetTileInfo(int32_t X, int32_t Y) const {
    if (!InMap(X, Y)) return 0;
    const TTilePreview& t = fMapPreview[size_t(X - 1) + size_t(Y - 1) * size_t(fMapX)];
    return uint32_t(t.TileID) | uint32_t(t.TileHeight) << 8 | uint32_t(t.TileOwner) << 16 |
           uint32_t(t.Revealed) << 24;
}

TPlayerPreview TMissionParserPreview::GetPlayerCenter(int32_t Player) const {
    if (Player < 1 || Player > PREVIEW_MAX_PLAYERS) return TPlayerPreview();
    return fPlayerPreview[size_t(Player - 1)];
}

// Points off the map are dropped here, so callers can pass computed offsets unchecked. Where
// commands overlap, the later one owns the tile.
void TMissionParserPreview::SetPreviewOwner(int32_t X, int32_t Y) {
    if (InMap(X, Y))
        fMapPreview[size_t(X - 1) + size_t(Y - 1) * size_t(fMapX)].TileOwner = uint8_t(fCurrentPlayer);
}

void TMissionParserPreview::RevealPreviewCircle(int32_t X, int32_t Y, int32_t Radius) {
    // Only what the human player owns uncovers the map. A missing radius arrives as -1 and reveals
    // nothing, while 0 reveals the centre tile alone.
    if (!HumanIsCurrent() || Radius < 0) return;
    // 64-bit: script values can be anything.
    const int64_t r = std::min<int64_t>(Radius, 2 * PREVIEW_MAX_MAP);
    // The square around the circle is clipped to the map, so a centre outside it can still reveal
    // tiles inside.
    const int64_t y0 = std::max<int64_t>(int64_t(Y) - r, 1), y1 = std::min<int64_t>(int64_t(Y) + r, fMapY);
    const int64_t x0 = std::max<int64_t>(int64_t(X) - r, 1), x1 = std::min<int64_t>(int64_t(X) + r, fMapX);
    for (int64_t row = y0; row <= y1; row++)
        for (int64_t col = x0; col <= x1; col++)
            if ((X - col) * (X - col) + (Y - row) * (Y - row) <= r * r)
                fMapPreview[size_t(col - 1) + size_t(row - 1) * size_t(fMapX)].Revealed = 1;
}

void TMissionParserPreview::PreviewHouse(int32_t ScriptIndex, int32_t X, int32_t Y) {
    if (ScriptIndex < 0 || ScriptIndex >= SCRIPT_HOUSE_COUNT) return;
    const THouseKind kind = ScriptHouseIndex[ScriptIndex];
    // Index 26 gives hk_None; kinds below HOUSE_MIN must leave before the house tables are
    // indexed.
    if (kind < HOUSE_MIN) return;
    if (FHouses) RevealPreviewCircle(X, Y, FHouses->GetHouseDat(kind).Dat.SightRadius);
    // The house's point is the third column of the bottom row in its 4 by 4 area. A house at 10,
    // 10 therefore covers at most X 8..11 and Y 7..10, and the zero cells are left out.
    const auto& area = HouseStaticTable[kind].BuildArea;
    for (int32_t r = 1; r <= 4; r++)
        for (int32_t c = 1; c <= 4; c++)
            if (area[r - 1][c - 1] != 0) SetPreviewOwner(X + c - 3, Y + r - 4);
}

void TMissionParserPreview::ProcessCommand(const TScriptCommand& C) {
    const auto& p = C.P;
    int32_t x = 0, y = 0;
    switch (C.Kind) {
    case ct_SetCurrPlayer:
        if (p[0] >= 0 && p[0] < PREVIEW_MAX_PLAYERS) fCurrentPlayer = p[0] + 1;
        break;
    case ct_SetHumanPlayer:
        if (p[0] >= 0 && p[0] < PREVIEW_MAX_PLAYERS) fHumanPlayer = p[0] + 1;
        break;
    case ct_SetMapColor:
        if (fCurrentPlayer >= 1 && fCurrentPlayer <= PREVIEW_MAX_PLAYERS && p[0] >= 0 && p[0] <= 255 &&
            FPalette)
            fPlayerPreview[size_t(fCurrentPlayer - 1)].Color = FPalette->Color32(uint8_t(p[0]));
        break;
    case ct_CenterScreen:
        // The conversion keeps both values within 16 bits, so the casts lose nothing: script point
        // 0, 0 becomes 1, 1. Whether the point lies on the map is not tested.
        if (fCurrentPlayer >= 1 && fCurrentPlayer <= PREVIEW_MAX_PLAYERS && ScriptToMapCoord(p[0], x) &&
            ScriptToMapCoord(p[1], y))
            fPlayerPreview[size_t(fCurrentPlayer - 1)].StartingLoc = MakePoint(uint16_t(x), uint16_t(y));
        break;
    case ct_SetStreet:
    case ct_SetField:
    case ct_SetWinefield:
        if (ScriptToMapCoord(p[0], x) && ScriptToMapCoord(p[1], y)) SetPreviewOwner(x, y);
        break;
    case ct_SetHouse:
        // The house index comes first, so the coordinates start at the second parameter.
        if (ScriptToMapCoord(p[1], x) && ScriptToMapCoord(p[2], y)) PreviewHouse(p[0], x, y);
        break;
    case ct_SetStock:
        // The store and its three road tiles, where the mission loader puts them.
        if (ScriptToMapCoord(p[0], x) && ScriptToMapCoord(p[1], y)) {
            // 11 is the index of hk_Store in ScriptHouseIndex.
            PreviewHouse(11, x, y);
            for (int32_t dx = -2; dx <= 0; dx++) SetPreviewOwner(x + dx, y + 1);
        }
        break;
    case ct_ClearUp:
        if (!HumanIsCurrent()) break;
        // 255 as the first parameter means the whole map, so it cannot serve as the X of a circle.
        if (p[0] == 255) {
            for (TTilePreview& t : fMapPreview) t.Revealed = 1;
        } else if (ScriptToMapCoord(p[0], x) && ScriptToMapCoord(p[1], y)) {
            RevealPreviewCircle(x, y, p[2]);
        }
        break;
    case ct_SetUnit: {
        if (p[0] < 0 || p[0] >= SCRIPT_UNIT_COUNT) break;
        const TUnitKind kind = ScriptUnitIndex[p[0]];
        // Animals belong to no player, so they neither own a tile nor reveal anything.
        if (kind >= ANIMAL_MIN || !ScriptToMapCoord(p[1], x) || !ScriptToMapCoord(p[2], y)) break;
        SetPreviewOwner(x, y);
        if (FUnits) RevealPreviewCircle(x, y, FUnits->GetUnitDat(kind).Stats.Sight);
        break;
    }
    case ct_SetGroup: {
        const TUnitKind kind = ScriptGroupKind(p[0]);
        // A formation needs a direction (or none), at least one unit per row and a map.
        if (kind == uk_None || p[3] < -1 || p[3] > 7 || p[4] < 1 || fMapX < 2 || fMapY < 2) break;
        if (!ScriptToMapCoord(p[1], x) || !ScriptToMapCoord(p[2], y)) break;
        // More members than tiles cannot stand on the map.
        const int32_t members = std::min(p[5], PREVIEW_MAX_MAP * PREVIEW_MAX_MAP);
        bool anyInMap = false;
        // Members are numbered from 1. A missing count is -1, so the loop does not run and the
        // group leaves no trace.
        for (int32_t i = 1; i <= members; i++) {
            bool inBounds = false;
            TVynPoint at =
                PositionInFormation(x, y, TVynDirection(p[3] + 1), i, p[4], fMapX, fMapY, inBounds);
            // A member that falls off the map is skipped, and the others are still painted.
            if (!inBounds) continue;
            SetPreviewOwner(at.X, at.Y);
            anyInMap = true;
        }
        // Every member reveals the same circle about the group's position: once is enough.
        if (anyInMap && FUnits) RevealPreviewCircle(x, y, FUnits->GetUnitDat(kind).Stats.Sight);
        break;
    }
    default:
        break;
    }
}
