#pragma once
// A unit's death: the dying animation, then the unit is closed.
#include "Vyn_Units.h"

class TTaskDie : public TUnitTask {
public:
    // A visible unit starts dying in the tick of the kill.
    explicit TTaskDie(TVynUnit* AUnit);
    TTaskDie(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {}

    TTaskOutcome Execute() override;
};
