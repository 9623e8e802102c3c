#pragma once
// An animal wandering: mostly on ahead, now and then turning, rarely turning round.
#include "Vyn_Units.h"

class TUnitActionSteer : public TUnitAction {
public:
    TUnitActionSteer(TVynUnit* AUnit, TAnimKind AActionType, bool ALocked);
    TUnitActionSteer(TVynMemoryStream& S, TVynUnit* Owner);

    uint8_t DesireToSteer = 0;
    uint8_t StuckFor = 0;
    TVynPoint VertexOccupied; // the vertex the diagonal step under way holds, or 0:0
    TVynPoint NextPos;        // 0:0 before the first step

    TActionKind ActName() const override { return uak_Steer; }
    std::string GetExplanation() const override { return "Steering"; }
    TActionOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void Retire() override;

private:
    bool ChooseNextStep(TVynPoint& Next);
    void IncVertex();
    void DecVertex();
};
