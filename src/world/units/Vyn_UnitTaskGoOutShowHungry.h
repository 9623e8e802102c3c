#pragma once
// A hungry citizen with no inn in reach steps out of its home for a moment to show its hunger.
#include "Vyn_Units.h"

class TTaskGoOutShowHungry : public TUnitTask {
public:
    explicit TTaskGoOutShowHungry(TVynUnit* AUnit) : TUnitTask(AUnit, utk_GoOutShowHungry) {}
    TTaskGoOutShowHungry(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {}

    TTaskOutcome Execute() override;
};
