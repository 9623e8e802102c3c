#pragma once
// The route search of a computer player's road planning: straight steps only, around the owner's
// other plans, ending where the route joins the owner's road network.
#include <cstdint>

#include "Vyn_PathFinding.h"

class TVynMemoryStream;

class TPathFindingRoad : public TPathFinding {
public:
    explicit TPathFindingRoad(int8_t AOwner) : Owner(AOwner) {}

    int8_t Owner;

    void SetOwner(int8_t AOwner) { Owner = AOwner; }
    // True with the route from LocA to the first tile joining the owner's roads (or LocB).
    bool MakeRoadRoute(TVynPoint ALocA, TVynPoint ALocB, TVynPointList& NodeList);

    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);

protected:
    bool FindRoute() override;
    bool CanStepBetween(TVynPoint From, TVynPoint To) const override;
    bool IsDestination(int32_t X, int32_t Y) const override;
    bool IsPassableTile(int32_t X, int32_t Y) const override;
    uint16_t StepCost(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) const override;
};
