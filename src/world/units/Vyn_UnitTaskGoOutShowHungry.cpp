/*
 * Plays a short round trip from the home and back, one action for each phase, with the hungry
 * thought shown from the first phase until the last clears it. A missing or destroyed home ends
 * the task at the next call.
 */
#include "Vyn_UnitTaskGoOutShowHungry.h"

#include "Vyn_Random.h"
#include "Vyn_UnitActionGoInOut.h"
#include "houses/Vyn_Houses.h"

TTaskOutcome TTaskGoOutShowHungry::Execute() {
    TVynHouse* home = Unit->Home;
    if (!home || home->IsDestroyed) return tr_Finished;
    switch (Phase) {
    case 0:
        Unit->Thought = tb_Hungry;
        Unit->SetActionStay(20, ua_Walk, true);
        break;
    case 1:
        Unit->SetActionGoInOut(ua_Walk, GO_OUTSIDE, home);
        // The home counts as empty only for the trip; phase 5 sets it idle again.
        home->SetActionState(hst_Empty);
        break;
    case 2:
        Unit->SetActionLockedStay(4, ua_Walk, true);
        break;
    case 3:
        Unit->SetActionWalkToSpot(PointBelow(home->GetEntrance()), ua_Walk, true);
        break;
    case 4:
        Unit->SetActionGoInOut(ua_Walk, GO_INSIDE, home);
        break;
    case 5:
        Unit->SetActionStay(20 + SeededRandom(10), ua_Walk, true);
        home->SetActionState(hst_Idle);
        break;
    case 6:
        Unit->Thought = tb_None;
        return tr_Finished;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}
