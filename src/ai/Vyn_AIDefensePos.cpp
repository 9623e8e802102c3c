/*
 * Matches a warrior's group type to a defence post, then either sends the group there or merges it
 * into the group already holding the post.
 */
#include "Vyn_AIDefensePos.h"

#include "units/Vyn_Units_Warrior.h"

bool AssignWarrior(TAIDefencePositions& Positions, TVynUnitWarrior* W, bool Capacity, bool Nearest) {
    const TWarriorGroupType t = W->GroupType();
    float best = 2147483648.0f;
    TAIDefencePosition* chosen = nullptr;
    for (int32_t i = 0; i < Positions.Count(); i++) {
        TAIDefencePosition& p = Positions.GetPositionAt(i);
        if (p.GroupType != t) continue;
        const int32_t size = Capacity ? Positions.TroopFormations[uint8_t(t)].NumUnits : 1;
        if (p.IsFull(size)) continue;
        const float d = PointDistance(W->CurrPosition, p.Position.Loc);
        if (d < best) {
            chosen = &p;
            best = d;
        }
        if (!Nearest) break;
    }
    if (!chosen) return false;
    if (chosen->Commander())
        RestockPosition(Positions, chosen->Commander(), W->GetCommander());
    else {
        chosen->SetCommander(W->GetCommander());
        W->OrderWalk(chosen->Position, false, true);
    }
    return true;
}

void RestockPosition(const TAIDefencePositions& Positions, TVynUnitWarrior* A, TVynUnitWarrior* B) {
    // Member counts leave out the commander, hence the added ones. With a formation of 9 and 5
    // members at the post, 3 places are free: a group of 5 men sends 3, a group of 3 joins whole.
    const int32_t free = Positions.TroopFormations[uint8_t(A->GroupType())].NumUnits - (A->GetMemberCount() + 1);
    if (free <= 0) return;
    if (free < B->GetMemberCount() + 1)
        B->OrderSplitLinkTo(A, free);
    else
        B->OrderLinkTo(A);
}
