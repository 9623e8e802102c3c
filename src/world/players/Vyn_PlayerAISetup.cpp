#include "Vyn_PlayerAISetup.h"

#include "Vyn_Errors.h"

TAIAttackRec TAIAttacks::GetAttackAt(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Assertion failure");
    return FAttacks[size_t(Index)];
}

void TAIDefencePositions::AppendPosition(TVynPointDir Position, TWarriorGroupType GroupType, int32_t Radius,
                                         TDefenceRole Role) {
    TAIDefencePosition p;
    p.GroupType = GroupType;
    p.Position = Position;
    p.Radius = Radius;
    p.DefenceRole = Role;
    FPositions.push_back(p);
}

const TAIDefencePosition& TAIDefencePositions::GetPositionAt(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Assertion failure");
    return FPositions[size_t(Index)];
}
