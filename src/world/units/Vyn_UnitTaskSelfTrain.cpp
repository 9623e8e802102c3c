/*
 * Holds a pupil unseen in its school while the school's work animation runs, then lets it out and
 * reports the training to the school and to the owner. The school is set to work in phase 0 and
 * back to idle in phase 5, or in Retire if the task ends sooner. A save keeps the school's ID,
 * which ResolveReferences turns back into the pointer.
 */
#include "Vyn_UnitTaskSelfTrain.h"

#include "Vyn_Errors.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Stream.h"
#include "Vyn_UnitActionGoInOut.h"
#include "houses/Vyn_HouseKinds.h"
#include "players/Vyn_OwnerPlayer.h"

namespace {
// Five of these stays and one pause ask for 5 * 29 + 9 = 154 ticks.
constexpr int32_t TRAIN_PHASE_TICKS = 29;
constexpr int32_t TRAIN_PAUSE_TICKS = 9;
} // namespace

TTaskSelfTrain::TTaskSelfTrain(TVynUnit* AUnit, TVynHouseSchool* ASchool) : TUnitTask(AUnit, utk_SelfTrain) {
    VYN_ASSERT(ASchool != nullptr, "Assertion failure");
    School = static_cast<TVynHouseSchool*>(ASchool->GetHousePointer());
    Unit->Visible = false;
}

TTaskSelfTrain::TTaskSelfTrain(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {
    FLoadedSchoolID = S.ReadInteger();
    // Execute asserts that there is a school, so a task without one is refused at load.
    if (FLoadedSchoolID <= 0) throw EStreamError("Self-train: bad school ID");
}

void TTaskSelfTrain::Save(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    S.WriteInteger(School ? School->ID : 0);
}

void TTaskSelfTrain::ResolveReferences() {
    TVynHouse* h = FLoadedSchoolID ? PlayersContext().GetHouseByID(FLoadedSchoolID) : nullptr;
    School = dynamic_cast<TVynHouseSchool*>(h);
    if (h && !School)
        throw EStreamError("Self-train: house " + std::to_string(FLoadedSchoolID) + " is no school");
    FLoadedSchoolID = 0;
}

void TTaskSelfTrain::Retire() {
    // Once phase 5 has run, Phase is 6 and the school is already idle, so its state is left alone.
    if (School && Phase <= 5 && !School->IsDestroyed) School->SetActionState(hst_Idle);
    TVynHouse* h = School;
    CleanUpHousePointer(h);
    School = nullptr;
    TUnitTask::Retire();
}

// A destroyed school is accepted only after phase 6 has let the pupil out.
TTaskOutcome TTaskSelfTrain::Execute() {
    // The school ends its pupils' tasks before it goes.
    VYN_ASSERT(School && !(School->IsDestroyed && Phase <= 6),
               "Unexpected error. Destoyed school erases the task");
    switch (Phase) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        if (Phase == 0) School->SetActionState(hst_Work);
        // The phase number is the offset from ha_Work1, so phases 0 to 4 each show their own
        // activity.
        if (School->Action) School->Action->SetWorkPhase(THouseActivity(ha_Work1 + Phase));
        Unit->SetActionLockedStay(TRAIN_PHASE_TICKS, ua_Walk, true);
        break;
    case 5:
        School->SetActionState(hst_Idle);
        Unit->SetActionLockedStay(TRAIN_PAUSE_TICKS, ua_Walk, true);
        break;
    case 6:
        Unit->SetActionGoInOut(ua_Walk, GO_OUTSIDE, School);
        School->UnitTrainingComplete(Unit);
        // The owner hears of it after the school does, and a unit without an owning player is
        // passed over.
        if (TVynPlayer* owner = OwnerPlayer(Unit->Owner)) owner->TrainingDone(Unit);
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}
