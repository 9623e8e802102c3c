#pragma once
// Carrying a unit through a house doorway, in or out; the house counts the units in its doorway so
// that two passing at once are drawn aside.
#include "Vyn_Units.h"

constexpr int8_t GO_INSIDE = 1;
constexpr int8_t GO_OUTSIDE = -1;

class TUnitActionGoInOut : public TUnitAction {
public:
    TUnitActionGoInOut(TVynUnit* AUnit, TVynHouse* AHouse, int8_t AGoDirection, TAnimKind AActionType);
    TUnitActionGoInOut(TVynMemoryStream& S, TVynUnit* Owner);

    float Step;                     // 0 at the door tile, 1 at the street tile
    TVynHouse* House = nullptr;     // counted
    int8_t GoDirection;             // GO_INSIDE or GO_OUTSIDE
    TVynPoint Door;                 // the entrance tile
    TVynPoint Street;               // the tile outside the door
    bool HasStarted = false;        // door and street chosen, occupancy changed
    TVynUnit* PushedUnit = nullptr; // counted: the unit pushed off the street tile
    bool WaitingForPush = false;
    bool UsedDoorway = false; // this unit is counted in the house's DoorwayUse

    TActionKind ActName() const override { return uak_GoInOut; }
    std::string GetExplanation() const override { return "Walking in/out"; }
    TActionOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void ResolveReferences() override;
    void Retire() override;
    float GetDoorwaySlide(int Axis) const override;
    bool TakesUnitOut() const override { return HasStarted && !WaitingForPush; }
    void WarriorWalkedOut() override;
    TVynHouse* DoorwayHouse() const override { return UsedDoorway ? House : nullptr; }

private:
    int32_t FLoadedHouseID = 0;
    int32_t FLoadedPushedID = 0;

    // The street tile to leave by (0:0 when none is free nor held by a unit that may be pushed).
    TVynPoint FindBestExit(TVynPoint Loc);
    bool IsOutToCutTrees() const;
    TVynUnit* FindIdleUnit(int32_t X, int32_t Y) const;
    bool PassesStraight() const { return Street.X == Door.X; }
    void WalkIn();
    void WalkOut();
    void IncDoorway();
    void DecDoorway();
};
