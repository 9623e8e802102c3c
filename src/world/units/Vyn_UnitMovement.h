#pragma once
// A unit's float position moving tile by tile at its kind's walk speed; shared by the actions that walk.
#include "Vyn_Points.h"

class TVynUnit;

// True when the float position lies within half a step of the tile on both axes; the unit is then
// put exactly on it.
bool UnitReachedTile(TVynUnit& U, TVynPoint Tile);
// One step towards the tile (1.41 times slower on both axes at once); the animation steps on.
void UnitMoveTowards(TVynUnit& U, TVynPoint Tile);
