#pragma once
// The fixed description of every unit kind: stats and animations from unit.dat, the serfs' carry
// animations, and the small tables built into the program.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_ResourceCommon.h"

constexpr int UNIT_KIND_COUNT = 38;   // kinds 0..37
constexpr int UNIT_FILE_RECORDS = 41; // records in unit.dat
constexpr int UNIT_ANIM_KINDS = 14;   // ua_Walk .. ua_Unknown
constexpr int UNIT_DIRS = 8;          // 1 north .. 8 north-west
constexpr int SERF_CARRY_WARES = 28;
constexpr int UNIT_DAT_RECORD_SIZE = 7898;
constexpr int SERF_CARRY_SIZE = SERF_CARRY_WARES * UNIT_DIRS * 70; // 15680
constexpr int64_t UNIT_DAT_SIZE =
    SERF_CARRY_SIZE + int64_t(UNIT_FILE_RECORDS) * UNIT_DAT_RECORD_SIZE; // 339498

// The thought bubbles 1..7 over units: eight pictures each in the units sprite set, from table
// value 6250 on (table values are sprite indexes - 1). No unit animation may use them.
constexpr int32_t THOUGHT_BUBBLE_FIRST = 6250;
constexpr int32_t THOUGHT_BUBBLE_FRAMES = 8;
constexpr int32_t THOUGHT_BUBBLE_KINDS = 7;
constexpr int32_t THOUGHT_BUBBLE_LAST = THOUGHT_BUBBLE_FIRST + THOUGHT_BUBBLE_KINDS * THOUGHT_BUBBLE_FRAMES - 1;

enum TFightType : uint8_t {
    ft_Melee,
    ft_Ranged
};

#pragma pack(push, 1)
struct TUnitDatStats {
    int16_t HitPoints; // a unit's hit points are a byte: above 255 is a range error where it is used
    int16_t Attack;
    int16_t AttackHorse; // added to Attack against mounted targets
    uint8_t Unused6[2];
    int16_t Defence;
    int16_t Speed; // 1/240 tile per tick
    uint8_t Unused12[2];
    int16_t Sight;
    uint8_t Unused16[6];
};
#pragma pack(pop)
static_assert(sizeof(TUnitDatStats) == 22);

// The kind of each unit.dat record in file order; 0 = skipped.
extern const TUnitKind UnitFileOrder[UNIT_FILE_RECORDS];
// Each kind's 1-based record number (0 for none and any).
extern const uint8_t UnitOldIndex[UNIT_KIND_COUNT];
// Bit b: the kind has the animation 120 + b.
extern const uint16_t UnitActionMask[UNIT_KIND_COUNT];

class TVynUnitDatClass {
public:
    TUnitKind Kind = uk_None;
    TUnitDatStats Stats{};
    TVynAnimation Animations[UNIT_ANIM_KINDS][UNIT_DIRS]{};
    uint8_t Unused[36]{};

    bool IsValid() const { return Kind > uk_Any; }
    bool IsAnimal() const { return IsAnimalKind(Kind); }
    bool SupportsAction(uint8_t AnimKind) const;
    TPassability BasePassability() const;
    TPassability PreferredPassability() const;
    // Warriors only; another kind fails an assertion.
    TFightType FightType() const;
    int IconSprite() const { return IsValid() ? UnitOldIndex[Kind] + 140 : 0; }
    int PortraitSprite() const { return IsValid() ? UnitOldIndex[Kind] + 520 : 0; }
    uint32_t MapDotColour() const; // $AABBGGRR
    // 10, 14 or 16 for the gatherers. Another kind logs "<name> has no mining range" and gives 0.
    int MiningRange() const;
    float WalkSpeed() const { return float(Stats.Speed) / 240.0f; }
    // AnimKind 120..133 and Dir 1..8; anything else fails an assertion.
    TVynAnimation ActionAnimation(uint8_t AnimKind, int Dir) const;
    std::string DisplayName() const;
    std::string DisplayDescription() const;
    // Reads the 22 stat bytes, the 7840 animation bytes and the 36-byte block; step counts are
    // cut to 0..30. Returns how many had to be cut.
    int LoadFromStream(TVynMemoryStream& S);
};

class TVynUnitDatCollection {
public:
    // Loads ExeDir + "data\defines\unit.dat".
    TVynUnitDatCollection();
    // A missing file fails an assertion; a file shorter than 339498 bytes raises EStreamError
    // naming it.
    explicit TVynUnitDatCollection(const std::string& FileName);

    uint32_t CRC = 0;
    TVynAnimation SerfCarry[SERF_CARRY_WARES][UNIT_DIRS]{}; // ware 1..28, direction 1..8
    // Step counts the load had to cut to 0..30, as readable lines.
    std::vector<std::string> Warnings;

    uint32_t LoadUnitDat(const std::string& FileName);
    // Kind 0..37; another value fails an assertion.
    const TVynUnitDatClass& GetUnitDat(TUnitKind Kind) const;
    // Ware 1..28, direction 1..8 (asserted).
    TVynAnimation GetSerfCarryAnim(TWareKind Ware, int Dir) const;

private:
    std::vector<TVynUnitDatClass> FUnits; // 38 kinds, about 8 KB each
    void Init(const std::string& FileName);
};
