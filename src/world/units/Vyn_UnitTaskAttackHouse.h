#pragma once
// A warrior walks to a house and damages it until it is destroyed: melee warriors strike it,
// ranged warriors shoot at it.
#include "Vyn_Units.h"

class TTaskAttackHouse : public TUnitTask {
public:
    TTaskAttackHouse(TVynUnit* AWarrior, TVynHouse* AHouse);
    TTaskAttackHouse(TVynMemoryStream& S, TVynUnit* Owner);

    TVynHouse* TargetHouse = nullptr; // counted
    bool DestroyingHouse = false;     // the owner was told of the attack

    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void Retire() override;
    bool WalkShouldAbandon() override;

private:
    int32_t FLoadedHouseID = 0;
};
