/*
 * Takes a killed unit through its last phases: leave the house it is in, play the death, close the
 * unit. The first two each set one action and raise Phase, so the next call carries on from there.
 * A unit already visible skips the walk out.
 */
#include "Vyn_UnitTaskDie.h"

#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_UnitActionGoInOut.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"

TTaskDie::TTaskDie(TVynUnit* AUnit) : TUnitTask(AUnit, utk_Die) {
    if (Unit->Visible) {
        Phase = 1;
        // Phase 1 runs at once and leaves Phase at 2, so the next Execute closes the unit.
        Execute();
    }
}

TTaskOutcome TTaskDie::Execute() {
    switch (Phase) {
    case 0:
        // Killed inside a house: it walks out first and dies outside.
        if (Unit->Visible) {
            Unit->SetActionLockedStay(0, ua_Walk, true);
            break;
        }
        if (Unit->Home && !Unit->Home->IsDestroyed) {
            Unit->Home->SetActionState(hst_Idle);
            Unit->Home->SetActionState(hst_Empty);
        }
        Unit->SetActionGoInOut(ua_Walk, GO_OUTSIDE,
                               gPlayers ? gPlayers->HousesHitTest(Unit->NextPosition.X, Unit->NextPosition.Y)
                                        : nullptr);
        break;
    case 1:
        if (IsAnimalKind(Unit->UnitType))
            Unit->SetActionLockedStay(0, ua_Walk);
        else
            Unit->SetActionLockedStay(
                UnitDatOf(Unit->UnitType).ActionAnimation(ua_Die, Unit->Direction).Count, ua_Die);
        // The value must be above 254, so a death on a partly seen tile stays silent.
        if (PlayersContext().LocalTileVisibility(Unit->CurrPosition.X, Unit->CurrPosition.Y) > 254) {
            if (IsWarriorKind(Unit->UnitType))
                gSoundLib->PlayWarriorSpeechAt(Unit->UnitType, sp_Death, Unit->PositionF);
            else
                gSoundLib->PlayCitizenSpeechAt(Unit->UnitType, sp_Death, Unit->PositionF);
        }
        break;
    case 2:
        // Closing frees this task: nothing below may touch it.
        Unit->CloseUnit(true);
        // Returning here skips the Phase++ below, which would write to the freed task.
        return tr_Running;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}
