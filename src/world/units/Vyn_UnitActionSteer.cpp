/*
 * Lets an animal wander from tile to tile without a goal. On reaching NextPos, Execute releases
 * the vertex of a finished diagonal step, asks ChooseNextStep for a neighbouring tile and takes a
 * new vertex if that step is diagonal too; in between it only moves the unit on. An animal with
 * nowhere to go waits and tries again each tick until the action is aborted.
 */
#include "Vyn_UnitActionSteer.h"

#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitMovement.h"

namespace {
bool IsZero(TVynPoint P) {
    return P.X == 0 && P.Y == 0;
}
} // namespace

TUnitActionSteer::TUnitActionSteer(TVynUnit* AUnit, TAnimKind AActionType, bool ALocked)
    : TUnitAction(AUnit, AActionType, ALocked) {
    VYN_ASSERT(IsAnimalKind(AUnit->UnitType), "Only animals can steer");
}

TUnitActionSteer::TUnitActionSteer(TVynMemoryStream& S, TVynUnit* Owner) : TUnitAction(S, Owner) {
    DesireToSteer = S.ReadByte();
    StuckFor = S.ReadByte();
    VertexOccupied = S.ReadPoint();
    NextPos = S.ReadPoint();
    for (TVynPoint p : {VertexOccupied, NextPos})
        if (p.X > MAX_MAP_SIZE || p.Y > MAX_MAP_SIZE) throw EStreamError("Steer: bad point " + PointToStr(p));
    for (TVynPoint p : {VertexOccupied, NextPos}) CheckLoadedPoint(p, "Steer: point");
}

void TUnitActionSteer::Save(TVynMemoryStream& S) const {
    TUnitAction::Save(S);
    S.WriteByte(DesireToSteer);
    S.WriteByte(StuckFor);
    S.WritePoint(VertexOccupied);
    S.WritePoint(NextPos);
}

void TUnitActionSteer::Retire() {
    if (!IsZero(VertexOccupied)) DecVertex();
}

TActionOutcome TUnitActionSteer::Execute() {
    bool first = false;
    if (IsZero(NextPos)) {
        NextPos = Unit->CurrPosition;
        first = true;
    }
    if (UnitReachedTile(*Unit, NextPos)) {
        // The vertex is released once, on arrival. On the first tick this action holds none, even
        // if the unit's last step was diagonal, and while stuck it has been released already;
        // DecVertex would assert in both cases.
        if (IsDiagonalStep(Unit->PrevPosition, Unit->NextPosition) && !first && StuckFor == 0) DecVertex();
        TVynPoint next;
        if (!ChooseNextStep(next)) {
            // StuckFor counts failed tries in a row: those made at 0 to 199 keep the action
            // running, and the next one, at 200, aborts it.
            const bool givesUp = StuckFor >= 200;
            StuckFor++;
            return givesUp ? ao_Aborted : ao_Running;
        }
        StuckFor = 0;
        NextPos = next;
        // Must come before the calls below, which read the step from PrevPosition and
        // NextPosition.
        Unit->SetNextPosition(NextPos);
        Unit->Walk(Unit->PrevPosition, Unit->NextPosition);
        if (IsDiagonalStep(Unit->PrevPosition, Unit->NextPosition)) IncVertex();
        Unit->SetDirection(DirectionBetween(Unit->PrevPosition, Unit->NextPosition));
    }
    UnitMoveTowards(*Unit, NextPos);
    return ao_Running;
}

// The random draw has to reach DesireToSteer, which goes up on each call, so going straight on
// gets less likely with every step. A failed draw or a blocked tile ahead resets the counter and
// leads to a choice among all open neighbours.
bool TUnitActionSteer::ChooseNextStep(TVynPoint& Next) {
    DesireToSteer++;
    const TVynPoint at = Unit->CurrPosition;
    const int32_t ax = at.X + DirStepX[Unit->Direction], ay = at.Y + DirStepY[Unit->Direction];
    if (SeededRandom(10) >= DesireToSteer && Unit->CanStepTo(ax, ay)) {
        Next = MakePoint(uint16_t(ax), uint16_t(ay));
        return true;
    }
    DesireToSteer = 0;
    // Turning a little is six times as likely as any other way.
    const TVynDirection cw = TurnDirectionCW(Unit->Direction), ccw = TurnDirectionCCW(Unit->Direction);
    TVynPointList choices;
    for (int32_t dx = -1; dx <= 1; dx++)
        for (int32_t dy = -1; dy <= 1; dy++) {
            if ((dx == 0 && dy == 0) || !Unit->CanStepTo(at.X + dx, at.Y + dy)) continue;
            const TVynPoint p = MakePoint(uint16_t(at.X + dx), uint16_t(at.Y + dy));
            const TVynDirection d = DirectionBetween(at, p);
            // Weights are made by repeating entries, so the list has to keep duplicates. With all
            // eight neighbours open it holds 6 + 6 + 6 = 18 entries: each slight turn has 6
            // chances in 18, and each other way, straight on and back included, has 1.
            for (int i = (d == cw || d == ccw) ? 6 : 1; i > 0; i--) choices.AddEntry(p);
        }
    return choices.GetRandom(Next);
}

void TUnitActionSteer::IncVertex() {
    VYN_ASSERT(IsZero(VertexOccupied), "Steer vertex in use");
    Unit->VertexAdd(Unit->PrevPosition, Unit->NextPosition);
    VertexOccupied = DiagonalStepVertex(Unit->PrevPosition, Unit->NextPosition);
}

void TUnitActionSteer::DecVertex() {
    VYN_ASSERT(!IsZero(VertexOccupied), "DecVertex 0:0 Steer");
    Unit->VertexRem(VertexOccupied);
    VertexOccupied = MakePoint(0, 0);
}
