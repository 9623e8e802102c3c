/*
 * Chooses the jobs in force, the installed ones or else the task jobs, and supplies the default
 * way to cancel.
 */
#include "Vyn_UnitJobs.h"

#include "units/Vyn_UnitTaskJobs.h"
#include "units/Vyn_Units.h"

namespace {
TVynUnitJobs* gJobs = nullptr;
} // namespace

void TVynUnitJobs::CancelTask(TVynUnit* Unit) {
    if (!Unit) return;
    Unit->FreeUnitTask();
    Unit->SetActionStay(0, ua_Walk);
}

TVynUnitJobs& UnitJobs() {
    return gJobs ? *gJobs : TaskUnitJobs();
}

void SetUnitJobs(TVynUnitJobs* Jobs) {
    gJobs = Jobs;
}
