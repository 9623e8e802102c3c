#pragma once
// Standing or playing a work animation for a number of ticks; how every task waits.
#include "Vyn_Units.h"

class TUnitActionStay : public TUnitAction {
public:
    TUnitActionStay(TVynUnit* AUnit, int32_t ATimeToStay, TAnimKind AActionType, bool AStayStill,
                    uint8_t AStillFrame, bool ALocked);
    TUnitActionStay(TVynMemoryStream& S, TVynUnit* Owner);

    bool StayStill;
    int32_t TimeToStay;
    uint8_t StillFrame;

    TActionKind ActName() const override { return uak_Stay; }
    std::string GetExplanation() const override { return "Staying"; }
    TActionOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;

private:
    void MakeSound(int32_t Cycle, int32_t Step) const;
};
