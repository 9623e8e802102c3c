#pragma once
// A serf's running delivery: fetch one ware from the offering house and hand it to a finished
// house, a construction site or a unit, reporting each step to the owner's delivery queue.
#include "Vyn_Units.h"

class TVynUnitSerf;

enum TDeliveryTarget : uint8_t {
    dk_ToHouse,        // a finished house takes it into its input
    dk_ToConstruction, // a site counts it as building material
    dk_ToUnit          // a worker or a warrior that asked for it
};

class TTaskDeliver : public TUnitTask {
public:
    TTaskDeliver(TVynUnitSerf* Serf, TVynHouse* From, TVynHouse* To, TWareKind AWare, int32_t ID);
    TTaskDeliver(TVynUnitSerf* Serf, TVynHouse* From, TVynUnit* To, TWareKind AWare, int32_t ID);
    TTaskDeliver(TVynMemoryStream& S, TVynUnit* Owner);

    TVynHouse* FromHouse = nullptr; // counted
    TVynHouse* ToHouse = nullptr;   // counted
    TVynUnit* ToUnit = nullptr;     // counted
    TWareKind Ware = wk_None;
    int32_t DeliverID = 0; // 0 once the delivery is closed
    TDeliveryTarget DeliverKind = dk_ToHouse;

    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    bool WalkShouldAbandon() override;
    void Retire() override;
    bool DeliversToUnit() const override { return DeliverKind == dk_ToUnit; }

private:
    int32_t FLoadedFrom = 0, FLoadedToHouse = 0, FLoadedToUnit = 0;
    TVynUnitSerf& Serf() const;
    // The serf lets go of the ware and the queue closes the delivery.
    void HandOver(TVynUnitSerf& S);
};
