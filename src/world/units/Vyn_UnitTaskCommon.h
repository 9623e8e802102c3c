#pragma once
// What the delivery and build tasks share: the owner's player (its queue, build list and
// statistics) and whether the world is live, so that undoing a task's holdings never runs while a
// game is torn down or players are freed, when their lists are already gone.
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"

inline bool TaskWorldLive() {
    return gPlayers != nullptr && GameContext().HasGame() && !GameContext().IsExiting() &&
           !TPlayersFreeing::Active();
}

inline TVynPlayer& TaskOwner(const TVynUnit* Unit) {
    VYN_ASSERT(gPlayers != nullptr && Unit->Owner >= 0 && Unit->Owner < gPlayers->Count(),
               "Unit " + std::to_string(Unit->ID) + " has no owning player");
    return gPlayers->GetPlayer(Unit->Owner);
}
