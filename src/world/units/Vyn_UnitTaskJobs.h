#pragma once
// The jobs the delivery queue and the build list hand out, given as delivery and build tasks to
// serfs and workers. It answers UnitJobs() while no other jobs are installed.
#include "players/Vyn_UnitJobs.h"

class TVynUnitTaskJobs : public TVynUnitJobs {
public:
    void DeliverToHouse(TVynUnit* Serf, TVynHouse* From, TVynHouse* To, int32_t ID, TWareKind Ware) override;
    void DeliverToUnit(TVynUnit* Serf, TVynHouse* From, TVynUnit* To, int32_t ID, TWareKind Ware) override;
    void BuildField(TVynUnit* Worker, uint8_t FieldKind, TVynPoint Loc, int32_t Index) override;
    void BuildHouseArea(TVynUnit* Worker, THouseKind Kind, TVynPoint Loc, int32_t Index) override;
    void BuildHouse(TVynUnit* Worker, TVynHouse* House, int32_t Index) override;
    void BuildHouseRepair(TVynUnit* Worker, TVynHouse* House, int32_t Index) override;
    // A walk under way ends its step first.
    void CancelTask(TVynUnit* Unit) override;
};

TVynUnitJobs& TaskUnitJobs();
