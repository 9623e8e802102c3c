#pragma once
// The serf: carries one ware at a time for its owner's delivery queue; without a job it idles.
#include "Vyn_Units.h"

class TVynUnitSerf : public TVynUnit {
public:
    TVynUnitSerf(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind)
        : TVynUnit(AID, AOwner, X, Y, Kind) {}
    // The base record, then the carried ware.
    explicit TVynUnitSerf(TVynMemoryStream& S);

    TWareKind Carry = wk_None;

    void Save(TVynMemoryStream& S) const override;
    bool UpdateState() override;
    void Paint() const override;

    void GiveWare(TWareKind Ware);
    void TakeWare();
    void DeliverToHouse(TVynHouse* From, TVynHouse* To, TWareKind Ware, int32_t ID);
    void DeliverToUnit(TVynHouse* From, TVynUnit* To, TWareKind Ware, int32_t ID);
    // Asks the owner's queue for a job, from House only when one is given; a job found there starts
    // inside it, at the pick-up. True when a job was assigned.
    bool TryDeliverFrom(TVynHouse* House);
};

// A hungry serf or worker goes to its owner's nearest inn that has food and room, when there is one.
void GoEatIfInn(TVynUnit& U);
