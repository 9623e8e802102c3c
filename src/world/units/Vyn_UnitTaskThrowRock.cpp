/*
 * Runs the throw as a chain of phases: Execute sets the tower working, launches the projectile,
 * waits out its flight and then rests, moving on one phase per call that returns tr_Running. Each
 * of these phases gives the unit a new action, and the unit's tick calls Execute again when that
 * action ends. Target is held from construction until the throw, and travels through a save as an
 * ID that ResolveReferences turns back into a pointer.
 */
#include "Vyn_UnitTaskThrowRock.h"

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Projectiles.h"
#include "Vyn_Stream.h"
#include "houses/Vyn_Houses.h"

namespace {
constexpr float ROCK_MAX_LENGTH = 6.99f;

bool TowerStands(const TVynUnit* Recruit) {
    return Recruit->Home && !Recruit->Home->IsDestroyed;
}
} // namespace

TTaskThrowRock::TTaskThrowRock(TVynUnit* ARecruit, TVynUnit* ATarget) : TUnitTask(ARecruit, utk_ThrowRock) {
    Target = ATarget ? ATarget->GetUnitPointer() : nullptr;
}

TTaskThrowRock::TTaskThrowRock(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {
    FLoadedTargetID = S.ReadInteger();
    FlightTime = S.ReadWord();
    if (FLoadedTargetID < 0) throw EStreamError("Throw-rock task: bad target ID");
}

void TTaskThrowRock::ResolveReferences() {
    TUnitTask::ResolveReferences();
    Target = FLoadedTargetID ? PlayersContext().GetUnitByID(FLoadedTargetID) : nullptr;
    FLoadedTargetID = 0;
}

void TTaskThrowRock::Save(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    S.WriteInteger(Target ? Target->ID : 0);
    S.WriteWord(FlightTime);
}

// Puts the tower back to idle when the task ends before phase 3 could do so. The base Retire comes
// last because it gives up Unit, which the tower test reads.
void TTaskThrowRock::Retire() {
    if (Unit && TowerStands(Unit) && Unit->Home->GetActionState() == hst_Work)
        Unit->Home->SetActionState(hst_Idle);
    CleanUpUnitPointer(Target);
    TUnitTask::Retire();
}

TTaskOutcome TTaskThrowRock::Execute() {
    // A null Target passes this test, because phases 2 and 3 run after the reference was given
    // back. Phase 1 alone insists on a target.
    if (!TowerStands(Unit) || (Target && Target->IsDeadOrDying())) return tr_Finished;
    TVynHouse* tower = Unit->Home;
    switch (Phase) {
    case 0:
        tower->SetActionState(hst_Work);
        if (tower->Action) tower->Action->SetWorkPhase(ha_Work1);
        Unit->SetActionStay(2, ua_Walk, true);
        break;
    case 1:
        // Another recruit of the tower may have thrown the last stone meanwhile.
        if (!Target || (!SW_FREE_TOWER_STONES && tower->GetInputCount(wk_Stone) == 0)) return tr_Finished;
        if (!SW_FREE_TOWER_STONES) {
            tower->TakeWareFromInput(wk_Stone, 1);
            if (TVynPlayerStats* s = PlayersContext().PlayerStats(Unit->Owner))
                s->AddWareConsumed(wk_Stone, 1);
        }
        VYN_ASSERT(gProjectiles != nullptr, "No projectiles to throw with");
        FlightTime =
            gProjectiles->ShootAtUnit(Unit->PositionF, Target, 0, ROCK_MAX_LENGTH, Unit->Owner, pt_TowerRock);
        // From here on the death of the target no longer ends the task, so the recruit still waits
        // out the flight.
        CleanUpUnitPointer(Target);
        Unit->SetActionLockedStay(1, ua_Walk, true);
        break;
    case 2:
        Unit->SetActionLockedStay(FlightTime, ua_Walk, true);
        break;
    case 3:
        tower->SetActionState(hst_Idle);
        Unit->SetActionStay(20, ua_Walk, true);
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}
