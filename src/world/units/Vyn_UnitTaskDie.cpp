#include "Vyn_UnitTaskDie.h"

#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "houses/Vyn_Houses.h"

TTaskDie::TTaskDie(TVynUnit* AUnit) : TUnitTask(AUnit, utk_Die) {
    if (Unit->Visible) {
        Phase = 1;
        Execute();
    }
}

TTaskOutcome TTaskDie::Execute() {
    switch (Phase) {
    case 0:
        // Killed inside a house. The home shows that its worker is gone; leaving through the
        // doorway comes with the go-in/out action, until then the unit dies where it is.
        if (!Unit->Visible && Unit->Home && !Unit->Home->IsDestroyed) {
            Unit->Home->SetActionState(hst_Idle);
            Unit->Home->SetActionState(hst_Empty);
        }
        Unit->SetActionLockedStay(0, ua_Walk, true);
        break;
    case 1:
        if (IsAnimalKind(Unit->UnitType))
            Unit->SetActionLockedStay(0, ua_Walk);
        else
            Unit->SetActionLockedStay(
                UnitDatOf(Unit->UnitType).ActionAnimation(ua_Die, Unit->Direction).Count, ua_Die);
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
        return tr_Running;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}
