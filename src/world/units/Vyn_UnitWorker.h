#pragma once
// The worker: builds roads, fields, walls and houses and repairs houses for its owner's build list.
#include "Vyn_Units.h"

class TVynUnitWorker : public TVynUnit {
public:
    TVynUnitWorker(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind)
        : TVynUnit(AID, AOwner, X, Y, Kind) {}
    explicit TVynUnitWorker(TVynMemoryStream& S) : TVynUnit(S) {}

    bool UpdateState() override;
    void Paint() const override;
    // Only the task that asked for the ware takes it.
    bool TakeDeliveredWare(TWareKind Ware) override;

    void BuildHouse(TVynHouse* House, int32_t Index);
    // Field kinds 1 road, 2 corn, 4 vineyard, 5 wall.
    void BuildField(uint8_t FieldKind, TVynPoint Loc, int32_t Index);
    void BuildHouseArea(THouseKind Kind, TVynPoint Loc, int32_t Index);
    void BuildHouseRepair(TVynHouse* House, int32_t Index);
};
