#pragma once
// A recruit in a tower throws one rock at an enemy unit and waits for it to land.
#include "Vyn_Units.h"

class TTaskThrowRock : public TUnitTask {
public:
    // Holds a counted reference to the target until the throw.
    TTaskThrowRock(TVynUnit* ARecruit, TVynUnit* ATarget);
    TTaskThrowRock(TVynMemoryStream& S, TVynUnit* Owner);

    TVynUnit* Target = nullptr; // counted; none after the throw
    uint16_t FlightTime = 0;

    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void Retire() override;

private:
    int32_t FLoadedTargetID = 0;
};
