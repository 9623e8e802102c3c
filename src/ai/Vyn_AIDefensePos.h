#pragma once
// How the computer player staffs its defence posts: a warrior takes the first (or nearest) post of
// its group type that has room, and a group at a post is topped up from newcomers.
#include "players/Vyn_PlayerAISetup.h"

class TVynUnitWarrior;

// Offers W to the posts of its group type. With Capacity a held post whose group is below its
// formation's size takes W's men up to that size; without it only posts with no commander qualify.
// With Nearest the nearest qualifying post wins, else the first. Whether a post was found.
bool AssignWarrior(TAIDefencePositions& Positions, TVynUnitWarrior* W, bool Capacity, bool Nearest);
// Moves men of B's group over to post commander A's, up to A's formation size.
void RestockPosition(const TAIDefencePositions& Positions, TVynUnitWarrior* A, TVynUnitWarrior* B);
