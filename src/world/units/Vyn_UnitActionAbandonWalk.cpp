/*
 * Moves a unit on to WalkTo, one step per Execute, while keeping the vertex that its interrupted
 * step occupied. Whichever comes first, arrival in Execute or Retire, gives the vertex back, and
 * 0:0 then marks that none is held.
 */
#include "Vyn_UnitActionAbandonWalk.h"

#include "Vyn_Errors.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitMovement.h"

TUnitActionAbandonWalk::TUnitActionAbandonWalk(TVynUnit* AUnit, TVynPoint AWalkTo, TAnimKind AActionType,
                                               TVynPoint AVertexOccupied)
    : TUnitAction(AUnit, AActionType, false), WalkTo(AWalkTo), VertexOccupied(AVertexOccupied) {
    VYN_ASSERT(WalkTo.X != 0 && WalkTo.Y != 0, "Illegal WalkTo 0;0");
}

TUnitActionAbandonWalk::TUnitActionAbandonWalk(TVynMemoryStream& S, TVynUnit* Owner) : TUnitAction(S, Owner) {
    WalkTo = S.ReadPoint();
    VertexOccupied = S.ReadPoint();
    // WalkTo must be a real tile, so a zero coordinate is rejected; the vertex may be 0:0, so only
    // its upper bound is tested.
    if (WalkTo.X == 0 || WalkTo.Y == 0 || WalkTo.X > MAX_MAP_SIZE || WalkTo.Y > MAX_MAP_SIZE ||
        VertexOccupied.X > MAX_MAP_SIZE || VertexOccupied.Y > MAX_MAP_SIZE)
        throw EStreamError("Abandon walk: bad point " + PointToStr(WalkTo) + " or " +
                           PointToStr(VertexOccupied));
    CheckLoadedPoint(WalkTo, "Abandon walk: target");
    CheckLoadedPoint(VertexOccupied, "Abandon walk: vertex");
}

void TUnitActionAbandonWalk::Save(TVynMemoryStream& S) const {
    TUnitAction::Save(S);
    S.WritePoint(WalkTo);
    S.WritePoint(VertexOccupied);
}

void TUnitActionAbandonWalk::GiveBackVertex() {
    if (VertexOccupied.X == 0 && VertexOccupied.Y == 0) return;
    Unit->VertexRem(VertexOccupied);
    // Cleared so that Retire, when it follows an arrival, does not release the same vertex twice.
    VertexOccupied = MakePoint(0, 0);
}

void TUnitActionAbandonWalk::Retire() {
    GiveBackVertex();
}

TActionOutcome TUnitActionAbandonWalk::Execute() {
    if (UnitReachedTile(*Unit, WalkTo)) {
        Unit->IsExchanging = false;
        GiveBackVertex();
        StepDone = true;
        return ao_Finished;
    }
    UnitMoveTowards(*Unit, WalkTo);
    return ao_Running;
}
