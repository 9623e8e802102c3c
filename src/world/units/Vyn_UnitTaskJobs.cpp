/*
 * Passes delivery and build jobs on to the unit that has to do them. Each such job casts the plain
 * unit to a serf or a worker and calls that class's method of the same name, while cancelling
 * works on any unit. TaskUnitJobs gives every caller the same object.
 */
#include "Vyn_UnitTaskJobs.h"

#include "Vyn_Errors.h"
#include "Vyn_UnitSerf.h"
#include "Vyn_UnitWorker.h"

namespace {

TVynUnitSerf& AsSerf(TVynUnit* U) {
    auto* s = dynamic_cast<TVynUnitSerf*>(U);
    // The cast gives null for a null unit as well as for one of another class, so both fail here.
    VYN_ASSERT(s != nullptr, "Delivery job for a unit that is not a serf");
    return *s;
}

TVynUnitWorker& AsWorker(TVynUnit* U) {
    auto* w = dynamic_cast<TVynUnitWorker*>(U);
    VYN_ASSERT(w != nullptr, "Build job for a unit that is not a worker");
    return *w;
}

} // namespace

void TVynUnitTaskJobs::DeliverToHouse(TVynUnit* Serf, TVynHouse* From, TVynHouse* To, int32_t ID,
                                      TWareKind Ware) {
    // The serf takes the ware before the ID, the reverse of this method's own order.
    AsSerf(Serf).DeliverToHouse(From, To, Ware, ID);
}

void TVynUnitTaskJobs::DeliverToUnit(TVynUnit* Serf, TVynHouse* From, TVynUnit* To, int32_t ID,
                                     TWareKind Ware) {
    AsSerf(Serf).DeliverToUnit(From, To, Ware, ID);
}

void TVynUnitTaskJobs::BuildField(TVynUnit* Worker, uint8_t FieldKind, TVynPoint Loc, int32_t Index) {
    AsWorker(Worker).BuildField(FieldKind, Loc, Index);
}

void TVynUnitTaskJobs::BuildHouseArea(TVynUnit* Worker, THouseKind Kind, TVynPoint Loc, int32_t Index) {
    AsWorker(Worker).BuildHouseArea(Kind, Loc, Index);
}

void TVynUnitTaskJobs::BuildHouse(TVynUnit* Worker, TVynHouse* House, int32_t Index) {
    AsWorker(Worker).BuildHouse(House, Index);
}

void TVynUnitTaskJobs::BuildHouseRepair(TVynUnit* Worker, TVynHouse* House, int32_t Index) {
    AsWorker(Worker).BuildHouseRepair(House, Index);
}

void TVynUnitTaskJobs::CancelTask(TVynUnit* Unit) {
    // A null unit is ignored here, while the jobs above assert on it.
    if (Unit) Unit->CancelTask();
}

TVynUnitJobs& TaskUnitJobs() {
    static TVynUnitTaskJobs jobs;
    return jobs;
}
