#pragma once
// What a mission script tells a computer player: its character, its scripted attacks and its
// defence posts with the formations of their groups. The mission loader fills these records and
// the map editor writes them back; the computer players read them and the player's save keeps them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_Points.h"

class TVynMemoryStream;
class TVynUnit;
class TVynUnitWarrior;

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

    // The iron kinds (18, 20, 22, 24) have a rate of their own.
    uint16_t GetEquipRate(uint8_t WarriorKind) const;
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

// Saved as 24 packed bytes in field order.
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
constexpr int AI_ATTACK_REC_SIZE = 24;

class TAIAttacks {
public:
    int32_t Count() const { return int32_t(FAttacks.size()); }
    void AppendAttack(const TAIAttackRec& Attack) { FAttacks.push_back(Attack); }
    // A copy of attack Index, 0..Count - 1.
    TAIAttackRec GetAttackAt(int32_t Index) const;
    // The attack may start now with Men soldiers and Groups[type] groups available.
    bool CanOccur(int32_t Index, int32_t Men, uint32_t Tick, const int32_t Groups[GROUP_TYPE_COUNT]) const;
    void SetOccurred(int32_t Index);
    void Save(TVynMemoryStream& S) const;
    // Replaces the list; a damaged section raises EStreamError and leaves the list as it was.
    void Load(TVynMemoryStream& S);
    std::string FormatAsText() const;

private:
    std::vector<TAIAttackRec> FAttacks;
};

enum TDefenceRole : uint8_t {
    dr_Hold,   // never taken for attacks
    dr_Reserve // may be taken for attacks
};

// One post. Its commander is a counted reference.
class TAIDefencePosition {
public:
    TAIDefencePosition() = default;
    ~TAIDefencePosition();
    TAIDefencePosition(const TAIDefencePosition&) = delete;
    TAIDefencePosition& operator=(const TAIDefencePosition&) = delete;

    TVynPointDir Position;
    TWarriorGroupType GroupType{};
    int32_t Radius = 0;
    TDefenceRole DefenceRole = dr_Hold;

    TVynUnitWarrior* Commander() const { return FCommander; }
    void SetCommander(TVynUnitWarrior* Warrior);
    // Held by a group of at least Size men, commander included.
    bool IsFull(int32_t Size) const;
    std::string GetGroupTypeName() const;
    void Save(TVynMemoryStream& S) const;
    // A post as saved: its commander stays an ID until ResolveReferences.
    static std::unique_ptr<TAIDefencePosition> Load(TVynMemoryStream& S);
    // The saved commander, a warrior of player Owner; none when the post was saved free. One that is
    // missing or belongs to another player raises EStreamError.
    TVynUnitWarrior* FindSavedCommander(int8_t Owner) const;
    void ResolveReferences(int8_t Owner);
    // The post dies with its player, whose units are gone by then: nothing is given back.
    void DropCommander() { FCommander = nullptr; }

private:
    TVynUnitWarrior* FCommander = nullptr;
    int32_t FLoadedCommanderID = 0;
};

struct TAITroopFormation {
    int32_t NumUnits = 9; // commander included
    int32_t UnitsPerRow = 3;
};

class TAIDefencePositions {
public:
    TAIDefencePositions() = default;
    ~TAIDefencePositions();
    TAIDefencePositions(const TAIDefencePositions&) = delete;
    TAIDefencePositions& operator=(const TAIDefencePositions&) = delete;

    TAITroopFormation TroopFormations[GROUP_TYPE_COUNT];

    int32_t Count() const { return int32_t(FPositions.size()); }
    void AppendPosition(TVynPointDir Position, TWarriorGroupType GroupType, int32_t Radius,
                        TDefenceRole Role);
    // Position Index, 0..Count - 1.
    const TAIDefencePosition& GetPositionAt(int32_t Index) const;
    TAIDefencePosition& GetPositionAt(int32_t Index);
    // The first post this unit commands; none when it holds none.
    TAIDefencePosition* FindPositionOf(const TVynUnit* Unit) const;
    // The post of Old, if any, passes to New (none when the group died with its commander).
    void ReplaceCommander(const TVynUnit* Old, TVynUnitWarrior* New);
    void Save(TVynMemoryStream& S) const;
    // Replaces the formations and posts; a damaged section raises EStreamError and leaves them.
    void Load(TVynMemoryStream& S);
    // The saved commander IDs become units of player Owner again; the saved reference counts already
    // hold them. A bad one raises EStreamError and leaves every post unresolved.
    void ResolveReferences(int8_t Owner);

private:
    std::vector<std::unique_ptr<TAIDefencePosition>> FPositions;
};
