/*
 * Runs a warrior's charge straight ahead in the direction it faces, with rows setting off one
 * after another. After the delay, Execute goes tile by tile: on each arrival it releases the old
 * vertex, looks for an enemy and either ends the charge or claims the next tile. TilesMoved drives
 * both the pace and the end, and a diagonal step holds a vertex that Retire gives back if the
 * charge is cut short.
 */
#include "Vyn_UnitActionStormAttack.h"

#include <algorithm>
#include <cmath>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_Units_Warrior.h"

namespace {

constexpr int32_t ROW_DELAY = 5;
constexpr float SPRINT = 1.5f;
constexpr float DIAGONAL_SLOWDOWN = 1.41f;

bool IsNoPoint(TVynPoint P) {
    return P.X == 0 && P.Y == 0;
}

float SignF(float V) {
    return V > 0 ? 1.0f : V < 0 ? -1.0f : 0.0f;
}

} // namespace

// Rows count from 1: the first starts at once and the third waits (3 - 1) * 5 = 10 ticks.
// TilesMoved starts at -1 because the first pass counts the warrior's own tile as an arrival,
// bringing it to 0.
TUnitActionStormAttack::TUnitActionStormAttack(TVynUnit* AWarrior, int32_t ARow, TAnimKind AActionType)
    : TUnitAction(AWarrior, AActionType, true) {
    DelayTicks = CheckedMul<int32_t>(ARow - 1, ROW_DELAY);
    TilesMoved = -1;
    StormDistance = 8 + SeededRandom(6);
}

TUnitActionStormAttack::TUnitActionStormAttack(TVynMemoryStream& S, TVynUnit* Owner) : TUnitAction(S, Owner) {
    DelayTicks = S.ReadInteger();
    TilesMoved = S.ReadInteger();
    StormDistance = S.ReadInteger();
    NextPos = S.ReadPoint();
    VertexOccupied = S.ReadPoint();
    if (DelayTicks < 0 || TilesMoved < -1 || StormDistance < 0)
        throw EStreamError("Storm action: bad delay, distance or tiles moved");
    for (TVynPoint p : {NextPos, VertexOccupied})
        if (p.X > MAX_MAP_SIZE || p.Y > MAX_MAP_SIZE)
            throw EStreamError("Storm action: bad point " + PointToStr(p));
    for (TVynPoint p : {NextPos, VertexOccupied}) CheckLoadedPoint(p, "Storm action: point");
}

void TUnitActionStormAttack::Save(TVynMemoryStream& S) const {
    TUnitAction::Save(S);
    S.WriteInteger(DelayTicks);
    S.WriteInteger(TilesMoved);
    S.WriteInteger(StormDistance);
    S.WritePoint(NextPos);
    S.WritePoint(VertexOccupied);
}

void TUnitActionStormAttack::Retire() {
    if (!IsNoPoint(VertexOccupied)) DecVertex();
}

// The first tile and the last are walked, and those between are run at 1.5 times the speed. With a
// StormDistance of 8, TilesMoved 0 and 7 give a walk and 1 to 6 a sprint.
float TUnitActionStormAttack::GetSpeed() const {
    const float walk = UnitDatOf(Unit->UnitType).WalkSpeed();
    return TilesMoved > 0 && TilesMoved < StormDistance - 1 ? walk * SPRINT : walk;
}

void TUnitActionStormAttack::IncVertex(TVynPoint From, TVynPoint To) {
    VYN_ASSERT(IsNoPoint(VertexOccupied), "Storm vertex in use");
    Unit->VertexAdd(From, To);
    VertexOccupied = DiagonalStepVertex(From, To);
}

void TUnitActionStormAttack::DecVertex() {
    VYN_ASSERT(!IsNoPoint(VertexOccupied), "DecVertex 0:0 Storm");
    Unit->VertexRem(VertexOccupied);
    VertexOccupied = MakePoint(0, 0);
}

TActionOutcome TUnitActionStormAttack::Execute() {
    // The cast is not checked at run time, so this action may only be given to warriors.
    auto& w = static_cast<TVynUnitWarrior&>(*Unit);
    if (IsNoPoint(NextPos)) NextPos = Unit->CurrPosition;
    if (DelayTicks >= 1) {
        DelayTicks--;
        Unit->AnimStep = StillFrameByDirection[Unit->Direction];
        return ao_Running;
    }
    float speed = GetSpeed();
    ActionType = TilesMoved > 0 && TilesMoved < StormDistance - 1 ? ua_Spec : ua_Walk;

    // Within half a tick's movement counts as arrived, and the position is then set to the exact
    // tile so that small errors do not add up along the charge.
    if (SamePointFApprox(Unit->PositionF, PointToPointF(NextPos), speed / 2)) {
        TilesMoved++;
        Unit->PositionF = PointToPointF(NextPos);
        if (TilesMoved > 0 && !IsNoPoint(VertexOccupied)) DecVertex();
        const TVynPoint here = NextPos;
        NextPos = StepInDirection(here, Unit->Direction).Loc;
        // Unlocked while it is open whether the charge goes on, and locked again only once the
        // next tile is chosen. When a fight begins, the function returns at once and claims no
        // further tile.
        Locked = false;
        TVynUnit* enemy = w.FindEnemy();
        if (TilesMoved >= StormDistance || enemy || !Unit->CanStepTo(NextPos.X, NextPos.Y)) {
            // Without a pending order, the place where the charge stops becomes the warrior's
            // ordered place; the direction it was to face is kept.
            if (w.Order == go_None) w.OrderLoc = MakePointDir(here, w.OrderLoc.Dir);
            if (enemy) {
                w.FightEnemy(enemy);
                return ao_Running;
            }
            return ao_Finished;
        }
        Locked = true;
        Unit->SetNextPosition(NextPos);
        Unit->Walk(Unit->PrevPosition, Unit->NextPosition);
        if (IsDiagonalStep(Unit->PrevPosition, Unit->NextPosition))
            IncVertex(Unit->PrevPosition, Unit->NextPosition);
    }

    const float dx = SignF(float(NextPos.X) - Unit->PositionF.X);
    const float dy = SignF(float(NextPos.Y) - Unit->PositionF.Y);
    // Both axes move on a diagonal, so each gets less: at 0.1 it is about 0.071 per axis, which
    // adds up to 0.1 along the slope. The min below keeps either axis from passing the tile.
    if (dx != 0 && dy != 0) speed = speed / DIAGONAL_SLOWDOWN;
    Unit->PositionF.X += dx * std::min(std::fabs(float(NextPos.X) - Unit->PositionF.X), speed);
    Unit->PositionF.Y += dy * std::min(std::fabs(float(NextPos.Y) - Unit->PositionF.Y), speed);
    Unit->AnimStep++;
    StepDone = false;
    return ao_Running;
}
