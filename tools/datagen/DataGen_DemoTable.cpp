// The demo values, in readable tables. Change a value here and `qor_data demo` writes it.
#include "DataGen_Demo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DataGen_Tables.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Tileset (pattern.dat). Ids not listed are open ground: walkable and roadable. The water, sand,
// soil and deposit ids are fixed by the game; here only walkable/roadable and the debug byte.
struct TDemoTileClass {
    int From, To;
    bool Walkable, Roadable;
    uint8_t DebugValue; // shown only by the pattern export: 0 ground, 1 water, 2 rock, 3 cliff
};
const TDemoTileClass DemoTileClasses[] = {
    // from  to   walk   road   debug
    {128, 137, true, false, 2},  // stone deposits: quarried from beside, no roads on them
    {138, 143, true, false, 2},  // rock
    {144, 151, true, false, 2},  // gold and iron ore
    {152, 155, true, true, 2},   // coal beds: coal mines stand on them
    {156, 175, true, false, 2},  // mountain faces, where mines are built
    {212, 219, false, false, 3}, // cliffs
};
const uint8_t DemoWaterIds[] = {48,  114, 115, 119, 192, 193, 194, 196, 200,
                                208, 209, 210, 211, 235, 236, 240, 244};

} // namespace

TGenPattern DemoPattern() {
    TGenPattern p;
    for (int id = 0; id < TILESET_TILE_COUNT; id++) p.SetTile(uint8_t(id), true, true, 0);
    for (const TDemoTileClass& c : DemoTileClasses)
        for (int id = c.From; id <= c.To; id++) p.SetTile(uint8_t(id), c.Walkable, c.Roadable, c.DebugValue);
    for (uint8_t id : DemoWaterIds) p.SetTile(id, false, false, 1);
    // The tile table is not used by any game rule; fill it with a recognisable pattern.
    for (int r = 0; r < TILE_TABLE_ROWS; r++)
        for (int c = 0; c < TILE_TABLE_COLS; c++)
            for (int b = 0; b < TILE_TABLE_ENTRY_SIZE; b++)
                p.TileTable[r][c][b] = uint8_t((r * TILE_TABLE_COLS + c + b) % 256);
    return p;
}

// =============================================================================================
// Palettes: seven distinct ramps. Index 0 is transparent in every use, so it stays black.
// =============================================================================================
TGenPalette DemoPalette(TVynPal Kind) {
    TGenPalette p;
    const std::string title = "Qor Vantor demo palette " + TVynPalettes::GetPaletteName(Kind);
    std::memcpy(p.Header, title.data(), std::min(title.size(), sizeof(p.Header)));
    for (int i = 1; i < 256; i++) {
        uint8_t* c = p.Colors[i];
        uint8_t v = uint8_t(i);
        switch (Kind) {
        case pal_Map: // greens and browns of the land
            c[0] = uint8_t(i / 2 + 40), c[1] = uint8_t(i * 3 / 4 + 50), c[2] = uint8_t(i / 4 + 20);
            break;
        case pal_Pal0: // the default palette: a 6x7x6 colour cube, then greys
            if (i < 252) {
                c[0] = uint8_t((i % 6) * 51), c[1] = uint8_t((i / 6 % 7) * 42), c[2] = uint8_t((i / 42) * 51);
            } else {
                c[0] = c[1] = c[2] = uint8_t(64 * (i - 252) + 63);
            }
            break;
        case pal_Setup: // warm menu tones
            c[0] = v, c[1] = uint8_t(v * 2 / 3), c[2] = uint8_t(v / 3);
            break;
        case pal_Setup2: // cool menu tones
            c[0] = uint8_t(v / 3), c[1] = uint8_t(v * 2 / 3), c[2] = v;
            break;
        case pal_Linear: // a plain grey ramp
            c[0] = c[1] = c[2] = v;
            break;
        case pal_MapGold: // gold tints
            c[0] = v, c[1] = uint8_t(v * 5 / 6), c[2] = uint8_t(v / 5);
            break;
        case pal_SetupLbm: // the setup ramp reversed
            c[0] = uint8_t(255 - v), c[1] = uint8_t((255 - v) * 2 / 3), c[2] = uint8_t((255 - v) / 3);
            break;
        }
    }
    return p;
}

// =============================================================================================
// Map elements (mapelem.dat). Tree ids and their stages are fixed by the game's growth table;
// field crops are the corn stalks 58, 59 and vines 54..57.
// =============================================================================================
namespace {

struct TDemoObjClass {
    int Steps; // animation steps
    bool DiagonalBlocked, AllBlocked, FieldCrop, BlocksPlantingNearby, CanBeRemoved;
};
const TDemoObjClass DemoObjClasses[] = {
    //            steps diag   all    crop   nearby removable
    /* stone   */ {1, true, true, false, true, false},
    /* bush    */ {1, false, false, false, false, true},
    /* flower  */ {4, false, false, false, false, true},
    /* stump   */ {1, false, false, false, false, true},
    /* vine    */ {1, false, false, true, false, false},
    /* corn    */ {1, false, false, true, false, false},
    /* sapling */ {6, false, false, false, true, false},
    // A tree stands on its tile's north-west corner: the tile stays walkable, so a woodcutter
    // can find and fell it; only steps past the trunk are blocked.
    /* tree    */ {10, true, false, false, true, false},
    /* falling */ {12, true, false, false, true, false},
};

struct TDemoObjIds {
    TDemoObjKind Kind;
    std::vector<int> Ids;
};
const TDemoObjIds DemoObjects[] = {
    {ok_Stone, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {ok_Bush, {11, 12, 13, 14, 15, 16, 17, 18}},
    {ok_Flower, {19, 20, 21, 22, 23, 24}},
    {ok_Stump, {25, 29, 33, 37, 41, 45, 49, 64}},
    {ok_Vine, {54, 55, 56, 57}},
    {ok_Corn, {58, 59}},
    // growth stages 1 and 2 of the 13 tree kinds
    {ok_Sapling, {88, 97, 102, 107, 112, 116, 92, 121, 149, 153, 157, 162, 167,
                  89, 98, 103, 108, 113, 117, 93, 122, 150, 154, 158, 163, 168}},
    // stages 3 and 4 (some kinds use one object for both)
    {ok_Tree, {90,  99,  104, 109, 114, 118, 94, 123, 151, 155, 159,
               164, 169, 100, 105, 110, 119, 95, 124, 160, 165, 170}},
    {ok_Falling, {91, 101, 106, 111, 115, 120, 96, 125, 152, 156, 161, 166, 171}},
};

} // namespace

TDemoObjInfo DemoObjectInfo(int Id) {
    for (const TDemoObjIds& group : DemoObjects)
        for (size_t k = 0; k < group.Ids.size(); k++)
            if (group.Ids[k] == Id) return {group.Kind, int(k)};
    return {ok_Unused, 0};
}

TGenMapElements DemoMapElements() {
    TGenMapElements m;
    int16_t next = 1; // stored sprite numbers: index - 1, and a valid object's first step is above 0
    for (const TDemoObjIds& group : DemoObjects) {
        const TDemoObjClass& c = DemoObjClasses[group.Kind];
        for (int id : group.Ids) {
            TVynMapElement& e = m.Records[id];
            e.Anim = GenAnimation(next, c.Steps, 0, 0);
            next = int16_t(next + c.Steps);
            e.DiagonalBlocked = c.DiagonalBlocked;
            e.AllBlocked = c.AllBlocked;
            e.FieldCrop = c.FieldCrop;
            e.BlocksPlantingNearby = c.BlocksPlantingNearby;
            e.CanBeRemoved = c.CanBeRemoved;
        }
    }
    return m;
}

// =============================================================================================
// Houses (houses.dat). The footprint, wares and unlock order are built into the game; here the
// file's part. The market is defined in code and has no record.
// =============================================================================================
namespace {

struct TDemoHouse {
    THouseKind Kind;
    uint8_t Wood, Stone; // build costs: timber and stone
    int8_t DoorOffsetX;  // entrance X relative to the house position
    int8_t DoorPixelX, DoorPixelY;
    int16_t Sight;     // fog radius around the finished house
    TUnitKind Worker;  // uk_None: no worker
    int16_t RestTime;  // tens of ticks
    int8_t Production; // wares per work cycle
    int WorkSteps;     // steps of the five work animations (0 = none)
    int SmokeSteps;    // chimney smoke (0 = none)
};
// clang-format off
const TDemoHouse DemoHouses[] = {
    // kind               wood stone door dpx dpy sight worker            rest prod work smoke
    {hk_ArmorSmithy,       4,   5,  -1,   6, 10,  10, uk_Smith,          30,  1,   10,  8},
    {hk_ArmorWorkshop,     4,   3,  -1,   4, 10,  10, uk_Carpenter,      30,  1,   10,  0},
    {hk_Bakery,            3,   4,   1,   4, 10,   9, uk_Baker,          25,  2,    8,  8},
    {hk_Barracks,          6,   7,  -1,   2, 12,  12, uk_Recruit,         0,  0,    0,  0},
    {hk_Butchery,          3,   4,   1,   4, 10,   9, uk_Butcher,        25,  3,    8,  8},
    {hk_CoalMine,          4,   1,  -1,   2,  8,   8, uk_Miner,          20,  1,    8,  0},
    {hk_Farm,              4,   4,  -1,   4, 10,  10, uk_Farmer,         30,  1,    6,  0},
    {hk_FisherHut,         4,   1,  -1,   4,  8,   9, uk_Fisher,         30,  1,    6,  0},
    {hk_GoldMine,          4,   2,   0,   2,  8,   8, uk_Miner,          20,  1,    8,  0},
    {hk_Inn,               5,   5,  -1,   4, 10,  10, uk_None,            0,  0,    0,  8},
    {hk_IronMine,          4,   2,   0,   2,  8,   8, uk_Miner,          20,  1,    8,  0},
    {hk_IronSmelter,       3,   6,   0,   4, 10,  10, uk_Smelter,        30,  1,   10,  8},
    {hk_GoldSmelter,       3,   6,  -1,   4, 10,  10, uk_Smelter,        30,  2,   10,  8},
    {hk_Mill,              5,   3,   0,   4, 10,  10, uk_Baker,          25,  1,   12,  0},
    {hk_Quarry,            3,   1,   0,   4, 10,  10, uk_StoneCutter,    30,  1,    6,  0},
    {hk_Sawmill,           3,   3,  -1,   4, 10,  10, uk_Carpenter,      25,  2,   10,  0},
    {hk_School,            5,   6,  -1,   4, 10,  10, uk_None,            0,  0,    0,  0},
    {hk_IdleWorkshop,      3,   3,  -1,   4, 10,   9, uk_Carpenter,      30,  1,    8,  0},
    {hk_HorseStable,       6,   3,   0,   4, 10,  10, uk_AnimalBreeder,  30,  1,    6,  0},
    {hk_Store,             4,   3,  -1,   4, 10,  11, uk_None,            0,  0,    0,  0},
    {hk_SwineStable,       5,   3,   1,   4, 10,  10, uk_AnimalBreeder,  30,  1,    6,  0},
    {hk_Tannery,           4,   2,   0,   4, 10,  10, uk_Butcher,        25,  2,    8,  0},
    {hk_GoldDepot,         5,   5,  -1,   4, 10,  10, uk_None,            0,  0,    0,  0},
    {hk_Tower,             3,   6,   0,   2, 10,  13, uk_Recruit,        10,  0,    0,  0},
    {hk_WeaponSmithy,      4,   5,  -1,   4, 10,  10, uk_Smith,          30,  1,   10,  8},
    {hk_WeaponWorkshop,    5,   2,  -1,   4, 10,  10, uk_Carpenter,      30,  1,   10,  0},
    {hk_Vineyard,          5,   1,   1,   4, 10,  10, uk_Farmer,         30,  1,    6,  0},
    {hk_Woodcutters,       3,   2,   0,   4, 10,  10, uk_Woodcutter,     30,  1,    6,  0},
};
// clang-format on
constexpr int DemoFlagSteps = 5; // activities 8..10
constexpr int DemoFireSteps = 6; // activities 11..18
constexpr int DemoBeastSteps = 10;
// The market's own sprites (defined in code) lie below this index of the houses sprite set.
constexpr int16_t DemoHouseSpriteBase = 2100;

} // namespace

TGenHousesDat DemoHousesDat() {
    TGenHousesDat h;
    int16_t next = DemoHouseSpriteBase - 1; // stored as index - 1
    auto take = [&](int Count) {
        int16_t first = next;
        next = int16_t(next + Count);
        return first;
    };
    // Flags and fire look the same on every house: one shared set of sprites.
    const int16_t flags = take(DemoFlagSteps), fire = take(DemoFireSteps);

    for (const TDemoHouse& d : DemoHouses) {
        THouseDatRecord& r = h.OfKind(d.Kind);
        r.StoneStagePic = take(1);
        r.WoodStagePic = take(1);
        for (int slot = 0; slot < 4; slot++) {
            const THouseStaticRow& row = HouseStaticTable[d.Kind];
            for (int n = 0; n < 5; n++) {
                r.InputPileSprites[slot][n] = row.Input[slot] != wk_None ? take(1) : int16_t(-1);
                r.OutputPileSprites[slot][n] = row.Output[slot] != wk_None ? take(1) : int16_t(-1);
            }
        }
        // Offsets are the foot of each picture in pixels from the entrance tile's top left corner
        // (the house picture's door stands on that tile): work at the door's side, smoke out of
        // the chimney, the flags on the roof, fire all over the walls.
        if (d.WorkSteps > 0)
            for (int a = 0; a < 5; a++)
                r.Animations[a] = GenAnimation(take(d.WorkSteps), d.WorkSteps, 10, 32);
        if (d.SmokeSteps > 0) r.Animations[5] = GenAnimation(take(d.SmokeSteps), d.SmokeSteps, 5, -15);
        r.Animations[6] = GenAnimation(take(1), 1, 20, -16); // the staff of the first flag
        r.Animations[7] = GenAnimation(take(1), 1, 0, 0);    // idle
        // The first flag on the ridge, the other two either side of it.
        r.Animations[8] = GenAnimation(flags, DemoFlagSteps, 20, -16);
        r.Animations[9] = GenAnimation(flags, DemoFlagSteps, 8, -10);
        r.Animations[10] = GenAnimation(flags, DemoFlagSteps, 32, -10);
        for (int a = 11; a <= 18; a++)
            r.Animations[a] = GenAnimation(fire, DemoFireSteps, 2 + 6 * (a - 11), 20 + 10 * (a % 2));
        r.DoorOffsetX = d.DoorOffsetX;
        r.DoorPixelX = d.DoorPixelX;
        r.DoorPixelY = d.DoorPixelY;
        r.WoodCost = d.Wood;
        r.StoneCost = d.Stone;
        for (int i = 0; i < 6; i++) {
            r.MaterialPiles[0][i] = {-46 + 2 * i, 15}; // at the foot of the left wall
            r.MaterialPiles[1][i] = {40 + 2 * i, 16}; // at the foot of the right wall
        }
        r.RestTime = d.RestTime;
        r.ResProductionX = d.Production;
        r.SightRadius = d.Sight;
        r.WorkerUnit = d.Worker == uk_None ? int8_t(-1) : int8_t(UnitOldIndex[d.Worker] - 1);
    }
    // Swine stable first, then horse stable: five beasts in three ages each.
    for (int hs = 0; hs < 2; hs++)
        for (int b = 0; b < 5; b++)
            for (int a = 0; a < 3; a++)
                h.BeastBlock[hs][b][a] =
                    GenAnimation(take(DemoBeastSteps), DemoBeastSteps, -8 + 12 * b, 38); // in the pen
    return h;
}

// =============================================================================================
// Units (unit.dat). Which animations a kind has is built into the game; here their step counts
// and the stats. Speed is in 1/240 tile per tick (24 = a tenth of a tile).
// =============================================================================================
namespace {

struct TDemoUnit {
    TUnitKind Kind;
    int16_t HitPoints, Attack, AttackHorse, Defence, Speed, Sight;
};
// clang-format off
const TDemoUnit DemoUnits[] = {
    // kind               hp  attack horse defence speed sight
    {uk_Serf,             30,    0,    0,    1,    24,    5},
    {uk_Woodcutter,       30,    0,    0,    1,    24,    5},
    {uk_Miner,            30,    0,    0,    1,    24,    5},
    {uk_AnimalBreeder,    30,    0,    0,    1,    24,    5},
    {uk_Farmer,           30,    0,    0,    1,    24,    5},
    {uk_Carpenter,        30,    0,    0,    1,    24,    5},
    {uk_Baker,            30,    0,    0,    1,    24,    5},
    {uk_Butcher,          30,    0,    0,    1,    24,    5},
    {uk_Fisher,           30,    0,    0,    1,    24,    5},
    {uk_Worker,           30,    0,    0,    1,    24,    5},
    {uk_StoneCutter,      30,    0,    0,    1,    24,    5},
    {uk_Smith,            30,    0,    0,    1,    24,    5},
    {uk_Smelter,          30,    0,    0,    1,    24,    5},
    {uk_Recruit,          30,    0,    0,    1,    24,    6},
    {uk_Militia,          60,   35,   10,    1,    26,    7},
    {uk_Axeman,           80,   45,   10,    3,    26,    7},
    {uk_Swordman,        100,   60,   15,    5,    24,    7},
    {uk_Bowman,           60,   40,    0,    1,    26,    9},
    {uk_Crossbowman,      70,   55,    0,    2,    24,    9},
    {uk_Lanceman,         70,   30,   50,    2,    26,    7},
    {uk_Pikeman,          90,   40,   70,    4,    24,    7},
    {uk_Cavalry,         100,   40,    0,    3,    40,    8},
    {uk_HeavyCavalry,    130,   65,    0,    5,    36,    8},
    {uk_Barbarian,       100,   70,   15,    1,    28,    7},
    {uk_Rebel,            60,   30,   30,    1,    26,    7},
    {uk_Rogue,            50,   35,    0,    1,    28,    9},
    {uk_Warrior,         110,   70,   20,    4,    26,    7},
    {uk_Vagabond,         80,   40,   20,    1,    30,    7},
    {uk_Wolf,             30,   10,    0,    1,    30,    4},
    {uk_Fish,             10,    0,    0,    1,    12,    2},
    {uk_Watersnake,       10,    0,    0,    1,    14,    2},
    {uk_Seastar,          10,    0,    0,    1,     6,    2},
    {uk_Crab,             10,    0,    0,    1,    10,    2},
    {uk_Waterflower,      10,    0,    0,    1,     4,    2},
    {uk_Waterleaf,        10,    0,    0,    1,     4,    2},
    {uk_Duck,             10,    0,    0,    1,    16,    3},
};
// Steps of each animation kind, ua_Walk .. ua_Unknown.
const int DemoUnitAnimSteps[UNIT_ANIM_KINDS] = {
    // walk work spec die work1 work2 workend eat walkarm walktool walkbooty walktool2 walkbooty2 unknown
       8,   8,   6,   8,  6,    6,    4,      6,  8,      8,       8,        8,        8,         0};
// clang-format on
constexpr int DemoSerfCarrySteps = 8;

} // namespace

TGenUnitDat DemoUnitDat() {
    TGenUnitDat u;
    int16_t next = 0; // stored as index - 1: the first sprite is index 1
    auto take = [&](int Count) {
        // The thought bubbles' pictures stay free.
        if (next + Count > THOUGHT_BUBBLE_FIRST && next <= THOUGHT_BUBBLE_LAST) next = THOUGHT_BUBBLE_LAST + 1;
        int16_t first = next;
        next = int16_t(next + Count);
        return first;
    };
    for (int w = 0; w < SERF_CARRY_WARES; w++)
        for (int d = 0; d < UNIT_DIRS; d++)
            u.SerfCarry[w][d] = GenAnimation(take(DemoSerfCarrySteps), DemoSerfCarrySteps, 0, 0);
    for (const TDemoUnit& d : DemoUnits) {
        TGenUnitRecord& r = u.OfKind(d.Kind);
        r.Stats.HitPoints = d.HitPoints;
        r.Stats.Attack = d.Attack;
        r.Stats.AttackHorse = d.AttackHorse;
        r.Stats.Defence = d.Defence;
        r.Stats.Speed = d.Speed;
        r.Stats.Sight = d.Sight;
        for (int a = 0; a < UNIT_ANIM_KINDS; a++) {
            // A warrior's group flag is read from its walk-arm animation, which the kind has no
            // action of.
            const bool flag = a == ua_WalkArm - ua_Walk && d.Kind >= uk_Militia && d.Kind <= WARRIOR_MAX;
            if (!(UnitActionMask[d.Kind] >> a & 1) && !flag) continue;
            int steps = DemoUnitAnimSteps[a];
            for (int dir = 0; dir < UNIT_DIRS; dir++)
                r.Animations[a][dir] = GenAnimation(take(steps), steps, 0, 0);
        }
    }
    return u;
}

// =============================================================================================
// English texts of the numbers the tables above use. A kind's name is its identifier in words.
// =============================================================================================
namespace {

// "hk_IdleWorkshop" -> "Idle workshop": the prefix dropped, a space before each later capital.
std::string NameFromIdentifier(const char* Id) {
    const char* p = std::strchr(Id, '_');
    p = p != nullptr ? p + 1 : Id;
    std::string name;
    for (; *p != 0; p++) {
        const bool capital = *p >= 'A' && *p <= 'Z';
        if (capital && !name.empty()) {
            name += ' ';
            name += char(*p - 'A' + 'a');
        } else {
            name += *p;
        }
    }
    return name;
}

#define DEMO_KIND(K) K, #K

template <typename TKind> struct TDemoKindName {
    TKind Kind;
    const char* Id;
};
const TDemoKindName<TWareKind> DemoWareTexts[] = {
    {DEMO_KIND(wk_Trunk)},        {DEMO_KIND(wk_Stone)},        {DEMO_KIND(wk_Timber)},
    {DEMO_KIND(wk_IronOre)},      {DEMO_KIND(wk_GoldOre)},      {DEMO_KIND(wk_Coal)},
    {DEMO_KIND(wk_Steel)},        {DEMO_KIND(wk_Gold)},         {DEMO_KIND(wk_Wine)},
    {DEMO_KIND(wk_Corn)},         {DEMO_KIND(wk_Bread)},        {DEMO_KIND(wk_Flour)},
    {DEMO_KIND(wk_Leather)},      {DEMO_KIND(wk_Sausages)},     {DEMO_KIND(wk_Pig)},
    {DEMO_KIND(wk_Skin)},         {DEMO_KIND(wk_WoodenShield)}, {DEMO_KIND(wk_IronShield)},
    {DEMO_KIND(wk_LeatherArmor)}, {DEMO_KIND(wk_IronArmor)},    {DEMO_KIND(wk_Axe)},
    {DEMO_KIND(wk_Sword)},        {DEMO_KIND(wk_Lance)},        {DEMO_KIND(wk_Pike)},
    {DEMO_KIND(wk_Bow)},          {DEMO_KIND(wk_Crossbow)},     {DEMO_KIND(wk_Horse)},
    {DEMO_KIND(wk_Fish)}};

const TDemoKindName<THouseKind> DemoHouseTexts[] = {
    {DEMO_KIND(hk_ArmorSmithy)},  {DEMO_KIND(hk_ArmorWorkshop)}, {DEMO_KIND(hk_Bakery)},
    {DEMO_KIND(hk_Barracks)},     {DEMO_KIND(hk_Butchery)},      {DEMO_KIND(hk_CoalMine)},
    {DEMO_KIND(hk_Farm)},         {DEMO_KIND(hk_FisherHut)},     {DEMO_KIND(hk_GoldMine)},
    {DEMO_KIND(hk_Inn)},          {DEMO_KIND(hk_IronMine)},      {DEMO_KIND(hk_IronSmelter)},
    {DEMO_KIND(hk_Market)},       {DEMO_KIND(hk_GoldSmelter)},   {DEMO_KIND(hk_Mill)},
    {DEMO_KIND(hk_Quarry)},       {DEMO_KIND(hk_Sawmill)},       {DEMO_KIND(hk_School)},
    {DEMO_KIND(hk_IdleWorkshop)}, {DEMO_KIND(hk_HorseStable)},   {DEMO_KIND(hk_Store)},
    {DEMO_KIND(hk_SwineStable)},  {DEMO_KIND(hk_Tannery)},       {DEMO_KIND(hk_GoldDepot)},
    {DEMO_KIND(hk_Tower)},        {DEMO_KIND(hk_WeaponSmithy)},  {DEMO_KIND(hk_WeaponWorkshop)},
    {DEMO_KIND(hk_Vineyard)},     {DEMO_KIND(hk_Woodcutters)}};

// Animals have fixed names and no description in the library.
struct TDemoUnitText {
    TUnitKind Kind;
    const char* Id;
    const char* Description;
};
const TDemoUnitText DemoUnitTexts[] = {
    {DEMO_KIND(uk_Serf), "Carries wares from house to house."},
    {DEMO_KIND(uk_Woodcutter), "Fells grown trees for trunks and plants saplings."},
    {DEMO_KIND(uk_Miner), "Digs coal, iron ore and gold ore in the mines."},
    {DEMO_KIND(uk_AnimalBreeder), "Feeds corn to pigs and horses in the stables."},
    {DEMO_KIND(uk_Farmer), "Sows and reaps corn on the farm's fields and tends the vines."},
    {DEMO_KIND(uk_Carpenter),
     "Saws trunks into timber and makes shields, armor and arms of wood and leather."},
    {DEMO_KIND(uk_Baker), "Grinds corn into flour and bakes bread."},
    {DEMO_KIND(uk_Butcher), "Makes sausages from pigs and leather from skins."},
    {DEMO_KIND(uk_Fisher), "Catches fish in the water near the hut."},
    {DEMO_KIND(uk_Worker), "Builds houses and lays roads and fields."},
    {DEMO_KIND(uk_StoneCutter), "Cuts stone from the stone deposits near the quarry."},
    {DEMO_KIND(uk_Smith), "Forges steel over coal into shields, armor and arms of iron."},
    {DEMO_KIND(uk_Smelter), "Smelts ore over coal into steel or gold."},
    {DEMO_KIND(uk_Recruit), "Trained in the school; guards a tower, or the barracks equips it as a soldier."},
    {DEMO_KIND(uk_Militia), "Fights on foot with an axe alone."},
    {DEMO_KIND(uk_Axeman), "Fights on foot with an axe, a wooden shield and leather armor."},
    {DEMO_KIND(uk_Swordman), "Fights on foot with a sword, an iron shield and iron armor."},
    {DEMO_KIND(uk_Bowman), "Shoots arrows from afar, in leather armor."},
    {DEMO_KIND(uk_Crossbowman), "Shoots bolts from afar, in iron armor."},
    {DEMO_KIND(uk_Lanceman), "Fights on foot with a lance, in leather armor; hits riders harder."},
    {DEMO_KIND(uk_Pikeman), "Fights on foot with a pike, in iron armor; hits riders harder."},
    {DEMO_KIND(uk_Cavalry), "Rides a horse with an axe, a wooden shield and leather armor."},
    {DEMO_KIND(uk_HeavyCavalry), "Rides a horse with a sword, an iron shield and iron armor."},
    {DEMO_KIND(uk_Barbarian), "Hits hard at close quarters but has little defence."},
    {DEMO_KIND(uk_Rebel), "A weak fighter at close quarters."},
    {DEMO_KIND(uk_Rogue), "Throws sling stones from afar."},
    {DEMO_KIND(uk_Warrior), "A tough fighter at close quarters."},
    {DEMO_KIND(uk_Vagabond), "A quick fighter at close quarters."}};

#undef DEMO_KIND

} // namespace

std::map<int, std::string> DemoEnglishTexts() {
    std::map<int, std::string> t;
    for (const auto& w : DemoWareTexts) t[w.Kind + 38] = NameFromIdentifier(w.Id);
    for (const auto& h : DemoHouseTexts) t[HouseTextOrder[h.Kind] - 1] = NameFromIdentifier(h.Id);
    for (const TDemoUnitText& u : DemoUnitTexts) {
        t[68 + UnitOldIndex[u.Kind]] = NameFromIdentifier(u.Id);
        t[98 + UnitOldIndex[u.Kind]] = u.Description;
    }
    // Captions while the sprite sets of the game world load.
    t[1901] = "Loading units ...";
    t[1902] = "Loading houses ...";
    t[1903] = "Loading trees ...";
    t[1905] = "Loading terrain ...";
    for (const auto& [n, text] : DemoScreenTexts()) t[n] = text;
    return t;
}
