/*
 * Holds the house facts that are compiled into the game as three constant arrays, plus one lookup
 * that checks its index. The static table and HouseTextOrder are indexed by kind, so their rows
 * must stay in the order of the kind numbers, with two empty rows in front for none and any.
 * HouseFileOrder runs the other way, from a record's place in houses.dat to its kind. Each
 * footprint of kinds 2 to 30 has exactly one entrance cell, in its bottom row, and ware lists fill
 * from the first slot with wk_None behind. Nothing here is written at run time.
 */
#include "Vyn_ResourceHouseTable.h"

#include <string>

#include "Vyn_Errors.h"

// clang-format off
const THouseStaticRow HouseStaticTable[HOUSE_KIND_COUNT] = {
    {}, // hk_None
    {}, // hk_Any
    {{{0, 0, 0, 0}, {0, 1, 1, 0}, {1, 1, 1, 1}, {1, 2, 1, 1}}, 1, 311, 261, {wk_Coal, wk_Steel, wk_None, wk_None}, {wk_IronShield, wk_IronArmor, wk_None, wk_None}, hk_IronSmelter}, // 2 hk_ArmorSmithy
    {{{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 1}, {0, 2, 1, 1}}, 1, 321, 271, {wk_Timber, wk_Leather, wk_None, wk_None}, {wk_WoodenShield, wk_LeatherArmor, wk_None, wk_None}, hk_Tannery}, // 3 hk_ArmorWorkshop
    {{{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 2}}, 0, 308, 258, {wk_Flour, wk_None, wk_None, wk_None}, {wk_Bread, wk_None, wk_None, wk_None}, hk_Mill}, // 4 hk_Bakery
    {{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 2, 1, 1}}, 0, 322, 272, {wk_Warfare, wk_None, wk_None, wk_None}, {wk_None, wk_None, wk_None, wk_None}, hk_Sawmill}, // 5 hk_Barracks
    {{{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 1}, {0, 1, 1, 2}}, 0, 325, 275, {wk_Pig, wk_None, wk_None, wk_None}, {wk_Sausages, wk_None, wk_None, wk_None}, hk_SwineStable}, // 6 hk_Butchery
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {1, 2, 1, 0}}, 0, 304, 254, {wk_None, wk_None, wk_None, wk_None}, {wk_Coal, wk_None, wk_None, wk_None}, hk_Sawmill}, // 7 hk_CoalMine
    {{{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 2, 1, 1}}, 0, 309, 259, {wk_None, wk_None, wk_None, wk_None}, {wk_Corn, wk_None, wk_None, wk_None}, hk_Sawmill}, // 8 hk_Farm
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 2, 1, 1}}, 0, 307, 257, {wk_None, wk_None, wk_None, wk_None}, {wk_Fish, wk_None, wk_None, wk_None}, hk_Sawmill}, // 9 hk_FisherHut
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 2, 0}}, 0, 306, 256, {wk_None, wk_None, wk_None, wk_None}, {wk_GoldOre, wk_None, wk_None, wk_None}, hk_Sawmill}, // 10 hk_GoldMine
    {{{0, 0, 0, 0}, {0, 1, 1, 1}, {1, 1, 1, 1}, {1, 2, 1, 1}}, 0, 328, 278, {wk_Bread, wk_Sausages, wk_Wine, wk_Fish}, {wk_None, wk_None, wk_None, wk_None}, hk_School}, // 11 hk_Inn
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 2, 1}}, 0, 305, 255, {wk_None, wk_None, wk_None, wk_None}, {wk_IronOre, wk_None, wk_None, wk_None}, hk_Sawmill}, // 12 hk_IronMine
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 2, 1}}, 0, 302, 252, {wk_IronOre, wk_Coal, wk_None, wk_None}, {wk_Steel, wk_None, wk_None, wk_None}, hk_IronMine}, // 13 hk_IronSmelter
    {{{0, 0, 0, 0}, {0, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 2}}, 0, 327, 277, {wk_None, wk_None, wk_None, wk_None}, {wk_None, wk_None, wk_None, wk_None}, hk_Sawmill}, // 14 hk_Market
    {{{0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 2, 1, 0}}, 0, 316, 266, {wk_GoldOre, wk_Coal, wk_None, wk_None}, {wk_Gold, wk_None, wk_None, wk_None}, hk_GoldMine}, // 15 hk_GoldSmelter
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 2, 1}}, 0, 323, 273, {wk_Corn, wk_None, wk_None, wk_None}, {wk_Flour, wk_None, wk_None, wk_None}, hk_Farm}, // 16 hk_Mill
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 2, 1}}, 0, 315, 265, {wk_None, wk_None, wk_None, wk_None}, {wk_Stone, wk_None, wk_None, wk_None}, hk_Inn}, // 17 hk_Quarry
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 2, 1, 1}}, 0, 301, 251, {wk_Trunk, wk_None, wk_None, wk_None}, {wk_Timber, wk_None, wk_None, wk_None}, hk_Woodcutters}, // 18 hk_Sawmill
    {{{0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 2, 1, 0}}, 0, 314, 264, {wk_Gold, wk_None, wk_None, wk_None}, {wk_None, wk_None, wk_None, wk_None}, hk_Store}, // 19 hk_School
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 2, 1, 1}}, 1, 324, 274, {wk_Timber, wk_Steel, wk_None, wk_None}, {wk_None, wk_None, wk_None, wk_None}, hk_IronSmelter}, // 20 hk_IdleWorkshop
    {{{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 2, 1}}, 0, 313, 263, {wk_Corn, wk_None, wk_None, wk_None}, {wk_Horse, wk_None, wk_None, wk_None}, hk_Farm}, // 21 hk_HorseStable
    {{{0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 2, 1, 0}}, 0, 312, 262, {wk_All, wk_None, wk_None, wk_None}, {wk_All, wk_None, wk_None, wk_None}, hk_None}, // 22 hk_Store
    {{{0, 0, 0, 0}, {0, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 2}}, 0, 317, 267, {wk_Corn, wk_None, wk_None, wk_None}, {wk_Pig, wk_Skin, wk_None, wk_None}, hk_Farm}, // 23 hk_SwineStable
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 2, 1}}, 0, 326, 276, {wk_Skin, wk_None, wk_None, wk_None}, {wk_Leather, wk_None, wk_None, wk_None}, hk_SwineStable}, // 24 hk_Tannery
    {{{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 2, 1, 1}}, 0, 319, 269, {wk_Gold, wk_None, wk_None, wk_None}, {wk_None, wk_None, wk_None, wk_None}, hk_GoldSmelter}, // 25 hk_GoldDepot
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}}, 0, 318, 268, {wk_Stone, wk_None, wk_None, wk_None}, {wk_None, wk_None, wk_None, wk_None}, hk_Quarry}, // 26 hk_Tower
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 2, 1, 1}}, 1, 303, 253, {wk_Coal, wk_Steel, wk_None, wk_None}, {wk_Sword, wk_Pike, wk_Crossbow, wk_None}, hk_IronSmelter}, // 27 hk_WeaponSmithy
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 2, 1, 1}}, 1, 320, 270, {wk_Timber, wk_None, wk_None, wk_None}, {wk_Axe, wk_Lance, wk_Bow, wk_None}, hk_Sawmill}, // 28 hk_WeaponWorkshop
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 1, 2}}, 0, 329, 279, {wk_None, wk_None, wk_None, wk_None}, {wk_Wine, wk_None, wk_None, wk_None}, hk_Sawmill}, // 29 hk_Vineyard
    {{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}}, 0, 310, 260, {wk_None, wk_None, wk_None, wk_None}, {wk_Trunk, wk_None, wk_None, wk_None}, hk_Quarry}, // 30 hk_Woodcutters
};
// clang-format on

const uint8_t HouseTextOrder[HOUSE_KIND_COUNT] = {0,  0,  11, 21, 8,  22, 25, 4,  9,  7,  6,
                                                  28, 5,  2,  30, 16, 23, 15, 1,  14, 24, 13,
                                                  12, 17, 26, 19, 18, 3,  20, 29, 10};

// The inverse of HouseTextOrder, counted from 0 here and from 1 there: record 0 is the sawmill,
// kind 18, and HouseTextOrder[18] is 1. A change to one table needs the matching change in the
// other, because nothing here compares them. Record 26 belongs to no kind, so 27 does not occur in
// HouseTextOrder. The market is absent from this list, and its position 30 lies just past the 29
// records. Its tablet and icon sprites, 277 and 327, take the numbers that position 27 would have,
// while the other kinds use 250 and 300 plus their own position.
const THouseKind HouseFileOrder[HOUSE_FILE_RECORDS] = {
    hk_Sawmill,     hk_IronSmelter,    hk_WeaponSmithy,  hk_CoalMine,    hk_IronMine,    hk_GoldMine,
    hk_FisherHut,   hk_Bakery,         hk_Farm,          hk_Woodcutters, hk_ArmorSmithy, hk_Store,
    hk_HorseStable, hk_School,         hk_Quarry,        hk_GoldSmelter, hk_SwineStable, hk_Tower,
    hk_GoldDepot,   hk_WeaponWorkshop, hk_ArmorWorkshop, hk_Barracks,    hk_Mill,        hk_IdleWorkshop,
    hk_Butchery,    hk_Tannery,        hk_None,          hk_Inn,         hk_Vineyard};

const THouseStaticRow& GetHouseStaticRow(THouseKind Kind) {
    // With 31 rows, kind 30 is the last to pass, and 31 would read past the end of the table. The
    // kind is printed as a number because a value out of range has no name.
    VYN_ASSERT(Kind < HOUSE_KIND_COUNT, "House kind out of range: " + std::to_string(int(Kind)));
    return HouseStaticTable[Kind];
}
