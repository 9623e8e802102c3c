/*
 * Steps a unit's float position towards a tile and snaps it there within half a step, so rounding
 * errors do not add up from tile to tile.
 */
#include "Vyn_UnitMovement.h"

#include <algorithm>
#include <cmath>

#include "Vyn_ResourceUnit.h"
#include "Vyn_Units.h"

bool UnitReachedTile(TVynUnit& U, TVynPoint Tile) {
    const float half = UnitDatOf(U.UnitType).WalkSpeed() / 2;
    const TVynPointF t = PointToPointF(Tile);
    if (std::fabs(t.X - U.PositionF.X) > half || std::fabs(t.Y - U.PositionF.Y) > half) return false;
    U.PositionF = t;
    return true;
}

void UnitMoveTowards(TVynUnit& U, TVynPoint Tile) {
    float speed = UnitDatOf(U.UnitType).WalkSpeed();
    const TVynPointF t = PointToPointF(Tile);
    const float dx = t.X - U.PositionF.X, dy = t.Y - U.PositionF.Y;
    // At speed 0.1 a diagonal step is about 0.071 on each axis, so about 0.1 along the way.
    if (dx != 0 && dy != 0) speed /= 1.41f;
    auto sign = [](float V) { return float((V > 0) - (V < 0)); };
    // The smaller of distance and speed keeps the step from overshooting.
    U.PositionF.X += sign(dx) * std::min(std::fabs(dx), speed);
    U.PositionF.Y += sign(dy) * std::min(std::fabs(dy), speed);
    U.AnimStep++;
}
