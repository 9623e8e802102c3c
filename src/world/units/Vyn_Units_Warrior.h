#pragma once
// Warriors and their groups. One warrior of a group is the commander; the others are its members
// and stand in formation behind it. Orders go to the commander, which turns them into walks,
// fights, house attacks and storms for itself and passes them on. Every warrior also looks for
// enemies in its fight range, reminds its player when the group is hungry, and hands the group
// over when it dies.
#include <cstdint>
#include <vector>

#include "Vyn_Units.h"

enum TWarriorPhase : uint8_t {
    wp_Idle,
    wp_Walking,
    wp_Settling, // arrived: turning and waiting for the members
    wp_Engaging  // a melee warrior closing in on an enemy its group fights
};
constexpr uint8_t WARRIOR_PHASE_MAX = wp_Engaging;

enum TGroupOrder : uint8_t {
    go_None,
    go_Walk,
    go_WalkOut, // leaving the barracks
    go_AttackUnit,
    go_AttackHouse,
    go_Storm
};
constexpr uint8_t GROUP_ORDER_MAX = go_Storm;

// Groups link only within one type.
enum class TWarriorGroupType : uint8_t {
    Melee,
    AntiHorse,
    Ranged,
    Mounted
};

// For the warrior kinds 16..29.
TWarriorGroupType KindToGroupType(TUnitKind Kind);

class TVynUnitWarrior : public TVynUnit {
public:
    TVynUnitWarrior(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind);
    explicit TVynUnitWarrior(TVynMemoryStream& S);
    ~TVynUnitWarrior() override;

    uint32_t FlagAnim = 0;
    bool RequestedFood = false; // cleared by the food delivery
    int32_t HungryReminderTimer = 0;
    TWarriorPhase State = wp_Idle;
    TGroupOrder Order = go_None;
    bool UseExactTarget = false;
    alignas(4) TVynPointDir OrderLoc{};    // 0:0 for none; aligned, as the packed record is compared
    TVynUnit* OrderTargetUnit = nullptr;   // counted
    TVynHouse* OrderTargetHouse = nullptr; // counted
    int32_t UnitsPerRow = 1;
    // The commander's members in formation order; the links are not counted.
    std::vector<TVynUnitWarrior*> Members;
    int32_t EditorMemberCount = 0; // map editor: members drawn, not created

    void ResolveReferences() override;
    void KillUnit() override;
    void SetActionGoInOut(TAnimKind Action, int8_t GoDirection, TVynHouse* House) override;
    std::string GetActivityText() const override;
    void Save(TVynMemoryStream& S) const override;
    bool UpdateState() override;
    void Paint() const override;
    void CloseUnit(bool RemoveTileUsage) override;
    bool CheckForEnemy() override;
    // The food it asked for: full satiety, and it may ask again.
    bool TakeDeliveredWare(TWareKind Ware) override;

    bool IsCommander() const { return FCommander == nullptr; }
    TVynUnitWarrior* GetCommander() { return FCommander ? FCommander : this; }
    const TVynUnitWarrior* GetCommander() const { return FCommander ? FCommander : this; }
    int32_t GetMemberCount() const { return IsCommander() ? int32_t(Members.size()) : 0; }
    bool IsSameGroup(const TVynUnitWarrior* Other) const { return GetCommander() == Other->GetCommander(); }
    TWarriorGroupType GroupType() const { return KindToGroupType(UnitType); }
    bool IsRanged() const;
    float GetFightMaxRange(bool TileBased = false) const;
    float GetFightMinRange() const;
    // Min <= distance <= max between the two tiles, not tile based.
    bool InFightRange(TVynPoint From, const TVynUnit* Target) const;

    // Orders.
    void OrderWalk(TVynPointDir Loc, bool MembersOnly, bool Exact);
    void OrderWalkTo(TVynPoint Loc, TVynDirection Dir);
    // Turn 0 none, 1 clockwise, 2 counter-clockwise.
    void OrderHalt(uint8_t Turn, int32_t RowChange);
    void OrderLinkTo(TVynUnitWarrior* Other);
    void OrderSplit();
    void OrderSplitLinkTo(TVynUnitWarrior* Other, int32_t Count);
    void OrderFood();
    void OrderStorm();
    void OrderAttackUnit(TVynUnit* Target, bool MembersOnly);
    void OrderAttackHouse(TVynHouse* House);
    void ReissueOrder();
    void FeedGroup();

    // Group and state.
    void AddMember(TVynUnitWarrior* Unit);
    void SetUnitsPerRow(int32_t Value);
    int32_t GetRow() const;
    void SetOrderTarget(TVynUnit* Target);
    void SetOrderHouseTarget(TVynHouse* House);
    void ClearOrderTarget();
    TVynUnit* GetOrderTargetUnit();
    TVynHouse* GetOrderHouseTarget();
    bool IsGroupFighting() const;
    bool CanTakeOrders() const;
    TVynUnit* FindGroupOpponent() const;
    TVynUnitWarrior* FindLinkUnit(TVynPoint Loc) const;
    bool CanInterruptAction() const;
    TVynUnit* FindEnemy() const;
    void FightEnemy(TVynUnit* Enemy);
    // Joins the group FindLinkUnit finds round the own tile, if any.
    void LinkToGroupNearby();
    // Out of a barracks at Loc: a human player's warrior joins a group nearby, a computer player
    // gives it a defence position.
    void WalkedOutOfBarracks(TVynPoint Loc);

    // What the current action and task are.
    bool IsFighting() const { return UnitAction && UnitAction->Kind() == uak_Fight; }
    bool IsStorming() const { return UnitAction && UnitAction->Kind() == uak_StormAttack; }
    bool IsWalking() const { return UnitAction && UnitAction->Kind() == uak_WalkTo; }
    bool HasHouseAttackTask() const { return UnitTask && UnitTask->TaskName == utk_AttackHouse; }
    // The unit fought now; none when not fighting.
    TVynUnit* FightOpponent() const;

private:
    TVynUnitWarrior* FCommander = nullptr;
    int32_t FLoadedCommanderID = 0;
    int32_t FLoadedTargetUnitID = 0;
    int32_t FLoadedTargetHouseID = 0;
    std::vector<int32_t> FLoadedMemberIDs;

    bool CheckMemberPosition(TVynUnitWarrior* Member);
    void CheckForHunger();
    void RemoveMember(TVynUnitWarrior* Member);
    void HandOverGroup();
};
