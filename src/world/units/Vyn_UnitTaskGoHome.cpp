/*
 * Walks a unit to the tile below its home's entrance, takes it inside, then clears its thought and
 * sets the home idle. The home is checked on every call, so its loss ends the task in whatever
 * phase it is.
 */
#include "Vyn_UnitTaskGoHome.h"

#include "Vyn_UnitActionGoInOut.h"
#include "houses/Vyn_Houses.h"

TTaskOutcome TTaskGoHome::Execute() {
    TVynHouse* home = Unit->Home;
    if (!home || home->IsDestroyed) return tr_Finished;
    switch (Phase) {
    case 0:
        Unit->Thought = tb_GoingHome;
        Unit->SetActionWalkToSpot(PointBelow(home->GetEntrance()), ua_Walk, true);
        break;
    case 1:
        Unit->SetActionGoInOut(ua_Walk, GO_INSIDE, home);
        break;
    case 2:
        Unit->Thought = tb_None;
        home->SetActionState(hst_Idle);
        Unit->SetActionStay(5, ua_Walk, true);
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}
