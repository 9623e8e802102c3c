#pragma once
// Citizens (the house workers) and recruits: they live in a home, go to eat when hungry, show
// their hunger when no inn is in reach, and work in their home: citizens in production cycles,
// recruits in a tower by throwing rocks.
#include "Vyn_Units.h"

class TVynUnitCitizen : public TVynUnit {
public:
    using TVynUnit::TVynUnit;

    // Claims the nearest empty house of the owner for this kind as the home.
    bool FindHome();
    // The next production cycle's task, or none.
    TUnitTask* InitiateMining();
    // Tells the local player once per house that its resource ran out.
    void IssueResourceDepletedMsg();
    // Planting trees (gathering kind 2) keeps off tiles under house plans of the owner and its allies.
    bool CanWorkAt(TVynPoint P, uint8_t GatheringKind) const;

    std::string GetActivityText() const override;
    bool UpdateState() override;
    void Paint() const override;
};

class TVynUnitRecruit : public TVynUnit {
public:
    using TVynUnit::TVynUnit;

    bool FindHome();
    // A recruit in a tower picks a target in range; none elsewhere.
    TUnitTask* InitiateActivity();
    // Leaves the world without dying: the barracks made a warrior of it.
    void DestroyInBarracks();
    // The enemy a recruit in a tower would throw at now, or none.
    TVynUnit* TowerTarget() const;

    bool UpdateState() override;
    void Paint() const override;
};

// How citizens and recruits are drawn: body, overlay and thought.
void PaintHouseUnit(const TVynUnit& U);
