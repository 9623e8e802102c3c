/*
 * Gives wares, houses, units, animations, sprite sets and tile passability their numbers, with
 * range constants and small tests over them. Apart from the animations, which start at 120, a
 * name's value is its position, so inserting or moving one renumbers those after it. The range
 * tests rely on each group of units standing together in the enum.
 */
#pragma once
// Kind numbers shared by every subsystem; their tables are loaded by the resources library.
#include <cstdint>

// The seven sprite sets, named after their archive files.
enum TRXType : uint8_t {
    rx_Trees,
    rx_Houses,
    rx_Units,
    rx_GUI,
    rx_GUIMain,
    rx_GUIMainH,
    rx_Tileset
};
// Kept by hand: rx_Tileset is 6, so the count is 7, and a new set has to raise it.
constexpr int RX_COUNT = 7;

enum TWareKind : uint8_t {
    wk_None,
    wk_Trunk,
    wk_Stone,
    wk_Timber,
    wk_IronOre,
    wk_GoldOre,
    wk_Coal,
    wk_Steel,
    wk_Gold,
    wk_Wine,
    wk_Corn,
    wk_Bread,
    wk_Flour,
    wk_Leather,
    wk_Sausages,
    wk_Pig,
    wk_Skin,
    wk_WoodenShield,
    wk_IronShield,
    wk_LeatherArmor,
    wk_IronArmor,
    wk_Axe,
    wk_Sword,
    wk_Lance,
    wk_Pike,
    wk_Bow,
    wk_Crossbow,
    wk_Horse,
    wk_Fish,
    wk_All,     // any ware
    wk_Warfare, // wares 17..27
    wk_Food     // wares 9, 11, 14 and 28
};
// Loops over real wares run from 1 to 28. wk_None lies below that range and the group values 29 to
// 31 above it, so a table sized by WARE_MAX has no slot for the groups.
constexpr TWareKind WARE_MIN = wk_Trunk;
constexpr TWareKind WARE_MAX = wk_Fish;

enum THouseKind : uint8_t {
    hk_None,
    hk_Any,
    hk_ArmorSmithy,
    hk_ArmorWorkshop,
    hk_Bakery,
    hk_Barracks,
    hk_Butchery,
    hk_CoalMine,
    hk_Farm,
    hk_FisherHut,
    hk_GoldMine,
    hk_Inn,
    hk_IronMine,
    hk_IronSmelter,
    hk_Market,
    hk_GoldSmelter,
    hk_Mill,
    hk_Quarry,
    hk_Sawmill,
    hk_School,
    hk_IdleWorkshop,
    hk_HorseStable,
    hk_Store,
    hk_SwineStable,
    hk_Tannery,
    hk_GoldDepot,
    hk_Tower,
    hk_WeaponSmithy,
    hk_WeaponWorkshop,
    hk_Vineyard,
    hk_Woodcutters
};
// Skips hk_None and hk_Any, which leaves the house numbers 2 to 30.
constexpr THouseKind HOUSE_MIN = hk_ArmorSmithy;
constexpr THouseKind HOUSE_MAX = hk_Woodcutters;

enum TUnitKind : uint8_t {
    uk_None,
    uk_Any,
    uk_Serf,
    uk_Woodcutter,
    uk_Miner,
    uk_AnimalBreeder,
    uk_Farmer,
    uk_Carpenter,
    uk_Baker,
    uk_Butcher,
    uk_Fisher,
    uk_Worker,
    uk_StoneCutter,
    uk_Smith,
    uk_Smelter,
    uk_Recruit,
    uk_Militia,
    uk_Axeman,
    uk_Swordman,
    uk_Bowman,
    uk_Crossbowman,
    uk_Lanceman,
    uk_Pikeman,
    uk_Cavalry,
    uk_HeavyCavalry,
    uk_Barbarian,
    uk_Rebel,
    uk_Rogue,
    uk_Warrior,
    uk_Vagabond,
    uk_Wolf,
    uk_Fish,
    uk_Watersnake,
    uk_Seastar,
    uk_Crab,
    uk_Waterflower,
    uk_Waterleaf,
    uk_Duck
};
constexpr TUnitKind UNIT_MIN = uk_Serf;
constexpr TUnitKind UNIT_MAX = uk_Duck;
constexpr TUnitKind CITIZEN_MIN = uk_Woodcutter;
constexpr TUnitKind CITIZEN_MAX = uk_Smelter; // uk_Worker (11) and uk_Recruit are not citizens
constexpr TUnitKind WARRIOR_MIN = uk_Militia;
constexpr TUnitKind WARRIOR_MAX = uk_Vagabond;
// Both ends count: 29 - 16 + 1 = 14 kinds.
constexpr int WARRIOR_KIND_COUNT = WARRIOR_MAX - WARRIOR_MIN + 1;
constexpr TUnitKind ANIMAL_MIN = uk_Wolf;
constexpr TUnitKind ANIMAL_MAX = uk_Duck;

// The range 3 to 14 encloses uk_Worker (11), so it is taken out by name and 11 kinds remain.
// uk_Serf (2) falls below the range.
inline bool IsCitizenKind(TUnitKind K) {
    return K >= CITIZEN_MIN && K <= CITIZEN_MAX && K != uk_Worker;
}
inline bool IsWarriorKind(TUnitKind K) {
    return K >= WARRIOR_MIN && K <= WARRIOR_MAX;
}
inline bool IsAnimalKind(TUnitKind K) {
    return K >= ANIMAL_MIN && K <= ANIMAL_MAX;
}

// Animations of unit actions.
enum TAnimKind : uint8_t {
    ua_Walk = 120,
    ua_Work,
    ua_Spec,
    ua_Die,
    ua_Work1,
    ua_Work2,
    ua_WorkEnd,
    ua_Eat,
    ua_WalkArm,
    ua_WalkTool,
    ua_WalkBooty,
    ua_WalkTool2,
    ua_WalkBooty2,
    ua_Unknown
};

// Bit numbers in the 16-bit passability set of a tile.
enum TPassability : uint8_t {
    CanUnused,
    CanWalk,
    CanWalkRoad,
    CanBuild,
    CanBuildIron,
    CanBuildGold,
    CanMakeRoads,
    CanMakeFields,
    CanPlantTrees,
    CanFish,
    CanCrab,
    CanWolf,
    CanElevate,
    CanWorker,
    CanFactor
};
using TPassabilitySet = uint16_t;
// CanWalk (1) gives 2 and CanFactor (14) gives 16384. Bit 15 is the last that fits; the cast to 16
// bits would turn a higher one into 0 without any error.
constexpr TPassabilitySet PassBit(TPassability P) {
    return TPassabilitySet(1u << P);
}
inline bool HasPass(TPassabilitySet S, TPassability P) {
    return (S & PassBit(P)) != 0;
}
