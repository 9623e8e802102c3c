#pragma once
// A citizen walks back into its home.
#include "Vyn_Units.h"

class TTaskGoHome : public TUnitTask {
public:
    explicit TTaskGoHome(TVynUnit* AUnit) : TUnitTask(AUnit, utk_GoHome) {}
    TTaskGoHome(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {}

    TTaskOutcome Execute() override;
};
