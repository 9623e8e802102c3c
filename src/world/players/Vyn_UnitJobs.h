#pragma once
// The jobs the delivery queue and the build list hand to serfs and workers. Unless other jobs are
// installed (tests record them), they become delivery and build tasks; the base gives no task.
#include <cstdint>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

class TVynHouse;
class TVynUnit;

class TVynUnitJobs {
public:
    virtual ~TVynUnitJobs() = default;
    virtual void DeliverToHouse(TVynUnit* Serf, TVynHouse* From, TVynHouse* To, int32_t ID, TWareKind Ware) {}
    virtual void DeliverToUnit(TVynUnit* Serf, TVynHouse* From, TVynUnit* To, int32_t ID, TWareKind Ware) {}
    virtual void BuildField(TVynUnit* Worker, uint8_t FieldKind, TVynPoint Loc, int32_t Index) {}
    virtual void BuildHouseArea(TVynUnit* Worker, THouseKind Kind, TVynPoint Loc, int32_t Index) {}
    virtual void BuildHouse(TVynUnit* Worker, TVynHouse* House, int32_t Index) {}
    virtual void BuildHouseRepair(TVynUnit* Worker, TVynHouse* House, int32_t Index) {}
    // The unit drops its task (the job it was on was taken away).
    virtual void CancelTask(TVynUnit* Unit);
};

TVynUnitJobs& UnitJobs();
// Installs the jobs (not owned); nullptr installs the task jobs again.
void SetUnitJobs(TVynUnitJobs* Jobs);
