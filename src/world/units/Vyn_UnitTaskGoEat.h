#pragma once
// A hungry unit walks to an inn, takes a place, eats what it can and goes out again.
#include "Vyn_Units.h"

class TVynHouse;
class TVynHouseInn;

class TTaskGoEat : public TUnitTask {
public:
    // AInn must be an inn (a TVynHouseInn), as the player's inn search gives it.
    TTaskGoEat(TVynHouse* AInn, TVynUnit* AUnit);
    TTaskGoEat(TVynMemoryStream& S, TVynUnit* Owner);

    TVynHouseInn* Inn = nullptr; // counted
    uint8_t PlaceID = 0;         // the place in the inn, 0 while the unit has none

    // From getting a place until going out; meanwhile satiety does not fall.
    bool Eating() const { return PlaceID != 0; }
    bool IsEating() const override { return Eating(); }

    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void Retire() override;

private:
    int32_t FLoadedInnID = 0;
    void Eat(TWareKind Food);
};
