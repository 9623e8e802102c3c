#pragma once
// Wild animals: they wander by steering and die where they can no longer stand or move. A fish
// can be caught five times.
#include "Vyn_Units.h"

constexpr uint8_t FISH_AT_START = 5;

class TVynUnitsCollection;

class TVynUnitAnimal : public TVynUnit {
public:
    TVynUnitAnimal(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind);
    explicit TVynUnitAnimal(TVynMemoryStream& S);

    uint8_t FishCount = 0; // fish left in a fish unit, 0 for other animals

    // A fisher caught one: false for any other animal; the last catch kills the fish.
    bool ReduceFish();

    void Save(TVynMemoryStream& S) const override;
    bool UpdateState() override;
    void Paint() const override;
};

// A living fish of the animals in the fish-layer water area: the first found, or with MostFish the
// one with the most fish left (the earlier of equals). None for area 0.
TVynUnit* GetFishInWaterBody(const TVynUnitsCollection& Animals, uint16_t Area, bool MostFish);
