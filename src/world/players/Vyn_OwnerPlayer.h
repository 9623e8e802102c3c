#pragma once
// The player object of a unit's or house's owner, for the houses and units that act through their
// player (inns, homes, training, equipping). Null without a game's players or for another owner.
#include "players/Vyn_PlayersCollection.h"

inline TVynPlayer* OwnerPlayer(int32_t Owner) {
    return gPlayers && Owner >= 0 && Owner < gPlayers->Count() ? &gPlayers->GetPlayer(Owner) : nullptr;
}
