#pragma once
// What a mission script tells a computer player: its character, its scripted attacks and its
// defence posts with the formations of their groups. The mission loader fills these records and
// the map editor writes them back; the computer players read them.
#include <cstdint>
#include <vector>

#include "Vyn_Points.h"

struct TVynPlayerAISetup {
    int32_t AttackFactor = 100;
    bool BuildAllowed = true;
    bool Reserved = false;
    uint16_t EquipRateLeather = 1000;
    uint16_t EquipRateIron = 500;
    int32_t MaxSoldiers = 2147483647; // no limit
    uint32_t RecruitDelay = 0;
    uint8_t RecruitFactor = 5;
    uint8_t SerfFactor = 10;
    TVynPoint StartPosition = {1, 1};
    int32_t TownDefence = 100;
    uint8_t WorkerCount = 6;
};

// The warriors' group types (melee, anti-horse, ranged, mounted), declared with the warriors.
enum class TWarriorGroupType : uint8_t;
constexpr int GROUP_TYPE_COUNT = 4;

enum TAIAttackKind : uint8_t {
    aak_Once,
    aak_Repeating
};

enum TAIAttackGoal : uint8_t {
    aag_ClosestUnit,
    aag_ClosestHouse,
    aag_HouseNearStart,
    aag_CustomPosition
};
constexpr int AI_ATTACK_GOAL_COUNT = 4;

struct TAIAttackRec {
    TAIAttackKind AttackKind = aak_Once;
    bool HasOccurred = false;
    uint32_t Delay = 0;
    int32_t TotalMen = 0;
    uint8_t GroupAmounts[GROUP_TYPE_COUNT] = {};
    bool TakeAll = false;
    TAIAttackGoal Target = aag_ClosestUnit;
    int32_t Range = 0;
    TVynPoint CustomPosition = {0, 0};
};

class TAIAttacks {
public:
    int32_t Count() const { return int32_t(FAttacks.size()); }
    void AppendAttack(const TAIAttackRec& Attack) { FAttacks.push_back(Attack); }
    // A copy of attack Index, 0..Count - 1.
    TAIAttackRec GetAttackAt(int32_t Index) const;

private:
    std::vector<TAIAttackRec> FAttacks;
};

enum TDefenceRole : uint8_t {
    dr_Hold,   // never taken for attacks
    dr_Reserve // may be taken for attacks
};

// The packed point first, so that its point stays aligned.
struct TAIDefencePosition {
    TVynPointDir Position;
    TWarriorGroupType GroupType{};
    int32_t Radius = 0;
    TDefenceRole DefenceRole = dr_Hold;
};

struct TAITroopFormation {
    int32_t NumUnits = 9; // commander included
    int32_t UnitsPerRow = 3;
};

class TAIDefencePositions {
public:
    TAITroopFormation TroopFormations[GROUP_TYPE_COUNT];

    int32_t Count() const { return int32_t(FPositions.size()); }
    void AppendPosition(TVynPointDir Position, TWarriorGroupType GroupType, int32_t Radius,
                        TDefenceRole Role);
    // Position Index, 0..Count - 1.
    const TAIDefencePosition& GetPositionAt(int32_t Index) const;

private:
    std::vector<TAIDefencePosition> FPositions;
};
