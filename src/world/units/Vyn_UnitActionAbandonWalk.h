#pragma once
// Finishing the step of an interrupted walk, so that the unit ends on a tile centre.
#include "Vyn_Units.h"

class TUnitActionAbandonWalk : public TUnitAction {
public:
    // Takes over the vertex the interrupted step holds (0:0 for none).
    TUnitActionAbandonWalk(TVynUnit* AUnit, TVynPoint AWalkTo, TAnimKind AActionType,
                           TVynPoint AVertexOccupied);
    TUnitActionAbandonWalk(TVynMemoryStream& S, TVynUnit* Owner);

    TVynPoint WalkTo;
    TVynPoint VertexOccupied;

    TActionKind ActName() const override { return uak_AbandonWalk; }
    std::string GetExplanation() const override { return "Abandoning walk"; }
    TActionOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void Retire() override;

private:
    void GiveBackVertex();
};
