#include "Vyn_UnitJobs.h"

#include "units/Vyn_Units.h"

namespace {
TVynUnitJobs gNullJobs;
TVynUnitJobs* gJobs = &gNullJobs;
} // namespace

void TVynUnitJobs::CancelTask(TVynUnit* Unit) {
    if (!Unit) return;
    Unit->FreeUnitTask();
    Unit->SetActionStay(0, ua_Walk);
}

TVynUnitJobs& UnitJobs() {
    return *gJobs;
}

void SetUnitJobs(TVynUnitJobs* Jobs) {
    gJobs = Jobs ? Jobs : &gNullJobs;
}
