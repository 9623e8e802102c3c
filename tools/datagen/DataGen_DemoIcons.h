#pragma once
// The pictures of the interface's controls and marks in the demo pack: each sprite number that a
// screen, the toolkit or the map drawing shows for an action gets a picture of what it does.
#include <functional>
#include <map>

#include "DataGen_Sprites.h"

// A unit kind's figure (or animal) as the units set draws it, for the unit buttons.
using TUnitPictureFn = std::function<TGenSprite(int UnitKind)>;

// A unit's figure or animal fitted into a W x H picture, shrunk only as far as it must be, team
// colour kept; on a framed ground of that colour unless Ground is 0 (then clear, with a dark rim).
TGenSprite FittedFigure(const TGenSprite& Src, int W, int H, uint32_t Ground);

// Puts the control pictures into Gui (GUI set numbers from 1), replacing what stands there.
void AddDemoIcons(std::map<int, TGenSprite>& Gui, const TUnitPictureFn& UnitPicture);
