/*
 * Turns one binary data file into text. DumpDataFile picks a dumper from the lower-cased file name
 * alone, so the contents play no part in the choice. That dumper loads the file through the
 * matching loader class and walks the loaded table in index order, building one string. Failures
 * leave as exceptions, so a caller gets the whole text or none. The dumpers share no state of
 * their own, but the map element one works through a global table and has to put it back.
 */
#include "DataGen_Dump.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Utils.h"

namespace {

// Indexed by the numeric value of THouseKind, so the order must follow the enum. A name too few
// still compiles and leaves a null pointer at the end, which must not reach the string
// concatenation in DumpHouses.
const char* const HouseKindNames[HOUSE_KIND_COUNT] = {
    "hk_None",         "hk_Any",         "hk_ArmorSmithy",  "hk_ArmorWorkshop",  "hk_Bakery",
    "hk_Barracks",     "hk_Butchery",    "hk_CoalMine",     "hk_Farm",           "hk_FisherHut",
    "hk_GoldMine",     "hk_Inn",         "hk_IronMine",     "hk_IronSmelter",    "hk_Market",
    "hk_GoldSmelter",  "hk_Mill",        "hk_Quarry",       "hk_Sawmill",        "hk_School",
    "hk_IdleWorkshop", "hk_HorseStable", "hk_Store",        "hk_SwineStable",    "hk_Tannery",
    "hk_GoldDepot",    "hk_Tower",       "hk_WeaponSmithy", "hk_WeaponWorkshop", "hk_Vineyard",
    "hk_Woodcutters"};

// Indexed by TUnitKind, both by the loop in DumpUnits and by WorkerKind() in DumpHouses, so a
// worker kind must lie in 0..UNIT_KIND_COUNT - 1.
const char* const UnitKindNames[UNIT_KIND_COUNT] = {
    "uk_None",         "uk_Any",       "uk_Serf",        "uk_Woodcutter", "uk_Miner",   "uk_AnimalBreeder",
    "uk_Farmer",       "uk_Carpenter", "uk_Baker",       "uk_Butcher",    "uk_Fisher",  "uk_Worker",
    "uk_StoneCutter",  "uk_Smith",     "uk_Smelter",     "uk_Recruit",    "uk_Militia", "uk_Axeman",
    "uk_Swordman",     "uk_Bowman",    "uk_Crossbowman", "uk_Lanceman",   "uk_Pikeman", "uk_Cavalry",
    "uk_HeavyCavalry", "uk_Barbarian", "uk_Rebel",       "uk_Rogue",      "uk_Warrior", "uk_Vagabond",
    "uk_Wolf",         "uk_Fish",      "uk_Watersnake",  "uk_Seastar",    "uk_Crab",    "uk_Waterflower",
    "uk_Waterleaf",    "uk_Duck"};

// Widening to long long makes a uint8_t print as digits, where appending it directly would add a
// character. A bool prints as 0 or 1.
std::string N(long long V) {
    return std::to_string(V);
}

// Shows only the ends of the step list: steps 7, 8, 9 without movement give "steps=3 first=7
// last=9 move=(0,0)". The count test keeps an empty animation from reading Step[-1].
std::string AnimText(const TVynAnimation& A) {
    std::string t = "steps=" + N(A.Count);
    if (A.Count > 0) t += " first=" + N(A.Step[0]) + " last=" + N(A.Step[A.Count - 1]);
    return t + " move=(" + N(A.MoveX) + "," + N(A.MoveY) + ")";
}

// An empty list gives an empty string, so the records then follow the header line directly.
std::string Warnings(const std::vector<std::string>& W) {
    std::string t;
    for (const std::string& w : W) t += "warning: " + w + "\n";
    return t;
}

std::string DumpPalette(const std::string& FileName) {
    TVynPalData p;
    if (!p.LoadFromFile(FileName)) throw EGameError("Palette not found: " + FileName);
    std::string t = "palette " + FileName + "\n";
    for (int i = 0; i < 256; i++)
        t += N(i) + ": " + N(p.Palette[i][0]) + " " + N(p.Palette[i][1]) + " " + N(p.Palette[i][2]) + "\n";
    return t;
}

std::string DumpPattern(const std::string& FileName) {
    TVynTileset ts(FileName);
    // The constructor returns no result, so success has to be asked for before the tables are
    // read.
    if (!ts.Loaded()) throw EGameError("Tileset not found: " + FileName);
    std::string t = "pattern.dat crc=" + N(ts.CRC) + "\n";
    for (int i = 0; i < TILESET_TILE_COUNT; i++) {
        // The counter stays an int and is narrowed only for the queries; a uint8_t counter could
        // never reach a limit of 256.
        uint8_t id = uint8_t(i);
        t += "tile " + N(i) + ": walkable=" + N(ts.IsWalkable(id)) + " roadable=" + N(ts.IsRoadable(id)) +
             " debug=" + N(ts.PatternDAT[i][3]) + " water=" + N(ts.IsWater(id)) +
             " sand=" + N(ts.IsSand(id)) + " soil=" + N(ts.IsSoil(id)) + " factor=" + N(ts.AllowsFactor(id)) +
             " stone=" + N(ts.StoneAmount(id)) + " coal=" + N(ts.CoalAmount(id)) +
             " iron=" + N(ts.IronAmount(id)) + " gold=" + N(ts.GoldAmount(id)) + "\n";
    }
    return t;
}

std::string DumpMapElem(const std::string& FileName) {
    // gMapElem is the game's global table; keep what it held.
    std::vector<TVynMapElement> saved(gMapElem, gMapElem + MAP_ELEM_COUNT);
    TVynMapElements me;
    std::string t;
    try {
        // The records land in gMapElem, not in me, which supplies just the CRC, the valid count
        // and the warnings.
        if (!me.LoadFromFile(FileName)) throw EGameError("Map elements not found: " + FileName);
        t = "mapelem.dat crc=" + N(me.CRC) + " valid=" + N(me.ValidCount) + "\n" + Warnings(me.Warnings);
        for (int id = 0; id < MAP_ELEM_FILE_COUNT; id++) {
            const TVynMapElement& e = gMapElem[id];
            // Object 0 is printed as valid=0 whatever IsValidObject says of its record.
            t += "object " + N(id) + ": valid=" + N(TVynMapElements::IsValidObject(e) && id > 0) + " " +
                 AnimText(e.Anim) + " diagonal=" + N(e.DiagonalBlocked != 0) +
                 " blocked=" + N(e.AllBlocked != 0) + " crop=" + N(e.FieldCrop != 0) +
                 " nearby=" + N(e.BlocksPlantingNearby != 0) + " removable=" + N(e.CanBeRemoved != 0) + "\n";
        }
    } catch (...) {
        // A load can fail after overwriting part of the table, so the saved copy goes back before
        // the error travels on.
        std::copy(saved.begin(), saved.end(), gMapElem);
        throw;
    }
    // The text already holds its own copy of every value, so restoring the table does not affect
    // it.
    std::copy(saved.begin(), saved.end(), gMapElem);
    return t;
}

std::string DumpHouses(const std::string& FileName) {
    TVynHouseDatCollection h(FileName);
    std::string t = "houses.dat crc=" + N(h.CRC) + "\n" + Warnings(h.Warnings);
    for (int k = 0; k < HOUSE_KIND_COUNT; k++) {
        const TVynHouseDatClass& c = h.GetHouseDat(THouseKind(k));
        const THouseDatRecord& d = c.Dat;
        t += "house " + N(k) + " " + HouseKindNames[k] + ": wood=" + N(d.WoodCost) +
             " stone=" + N(d.StoneCost) + " door=" + N(d.DoorOffsetX) + " doorpixel=(" + N(d.DoorPixelX) +
             "," + N(d.DoorPixelY) + ") sight=" + N(d.SightRadius) +
             " worker=" + UnitKindNames[c.WorkerKind()] + " rest=" + N(d.RestTime) +
             " production=" + N(d.ResProductionX) + " stonepic=" + N(d.StoneStagePic) +
             " woodpic=" + N(d.WoodStagePic) + " steps=";
        // The comma goes before each count but the first, so counts 4, 0 and 2 read "steps=4,0,2".
        for (int a = 0; a < HOUSE_ACTIVITY_COUNT; a++) {
            if (a) t += ',';
            t += N(d.Animations[a].Count);
        }
        t += "\n";
    }
    // Beasts and ages are numbered from 1 here, giving 2 * 5 * 3 = 30 lines, with the swine stable
    // first.
    for (THouseKind k : {hk_SwineStable, hk_HorseStable})
        for (int b = 1; b <= 5; b++)
            for (int a = 1; a <= 3; a++)
                t += std::string("beast ") + HouseKindNames[k] + " " + N(b) + " age " + N(a) + ": " +
                     AnimText(h.BeastAnimation(k, b, a)) + "\n";
    return t;
}

std::string DumpUnits(const std::string& FileName) {
    TVynUnitDatCollection u(FileName);
    std::string t = "unit.dat crc=" + N(u.CRC) + "\n" + Warnings(u.Warnings);
    for (int k = 0; k < UNIT_KIND_COUNT; k++) {
        const TVynUnitDatClass& c = u.GetUnitDat(TUnitKind(k));
        const TUnitDatStats& s = c.Stats;
        t += "unit " + N(k) + " " + UnitKindNames[k] + ": hp=" + N(s.HitPoints) + " attack=" + N(s.Attack) +
             " horse=" + N(s.AttackHorse) + " defence=" + N(s.Defence) + " speed=" + N(s.Speed) +
             " sight=" + N(s.Sight) + " steps=";
        for (int a = 0; a < UNIT_ANIM_KINDS; a++) {
            if (a) t += ',';
            // Only entry 0 of the second index is counted, so a difference confined to the other
            // entries does not show in the dump.
            t += N(c.Animations[a][0].Count);
        }
        t += "\n";
    }
    // Wares run from 1 to SERF_CARRY_WARES inclusive, and each is shown for direction argument 1
    // only.
    for (int w = 1; w <= SERF_CARRY_WARES; w++)
        t += "carry " + N(w) + ": " + AnimText(u.GetSerfCarryAnim(TWareKind(w), 1)) + "\n";
    return t;
}

} // namespace

std::string DumpDataFile(const std::string& FileName) {
    std::string name = std::filesystem::path(FileName).filename().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII letters.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The name is already lower case, so a palette matches only if GetPaletteName returns lower
    // case too. "Data/MAP.BBM" is compared as "map.bbm", while the loader still receives the path
    // as it was passed.
    for (int k = 0; k < PAL_COUNT; k++)
        if (name == TVynPalettes::GetPaletteName(TVynPal(k))) return DumpPalette(FileName);
    if (name == "pattern.dat") return DumpPattern(FileName);
    if (name == "mapelem.dat") return DumpMapElem(FileName);
    if (name == "houses.dat") return DumpHouses(FileName);
    if (name == "unit.dat") return DumpUnits(FileName);
    throw EGameError(
        "Unknown data file \"" + FileName +
        "\": expected a palette (map.bbm, pal0.bbm, ...), pattern.dat, mapelem.dat, houses.dat or unit.dat");
}
