#pragma once
// A storming warrior runs straight ahead for 8 to 13 tiles, faster in the middle of the run, until
// it meets an enemy or an obstacle. Later rows of the group start later.
#include "Vyn_Units.h"

class TUnitActionStormAttack : public TUnitAction {
public:
    // One draw of the game random generator: the distance.
    TUnitActionStormAttack(TVynUnit* AWarrior, int32_t ARow, TAnimKind AActionType);
    TUnitActionStormAttack(TVynMemoryStream& S, TVynUnit* Owner);

    int32_t DelayTicks = 0;
    int32_t TilesMoved = -1; // -1 before the first arrival
    int32_t StormDistance = 0;
    TVynPoint NextPos{};        // 0:0 before the first tick
    TVynPoint VertexOccupied{}; // held by a diagonal step; 0:0 none

    TActionKind ActName() const override { return uak_StormAttack; }
    std::string GetExplanation() const override { return "Storming"; }
    TActionOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void Retire() override;
    float MovementSpeed() const override { return GetSpeed(); }

    float GetSpeed() const;

private:
    void IncVertex(TVynPoint From, TVynPoint To);
    void DecVertex();
};
