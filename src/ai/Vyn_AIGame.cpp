/*
 * Keeps the link through which the computer players reach the running game, falling back to a
 * default object that answers false or does nothing without one.
 */
#include "Vyn_AIGame.h"

#include "Vyn_Alerts.h"
#include "Vyn_Events.h"
#include "Vyn_Game.h"

namespace {
TVynAIGame gDefaultAIGame;
TVynAIGame* gAIGame = &gDefaultAIGame;
} // namespace

bool TVynAIGame::IsPeacetime() const {
    return gGame && gGame->IsPeacetime();
}

void TVynAIGame::HandleDefeated(int32_t Player) {
    if (gEvents) gEvents->HandleDefeated(Player);
}

void TVynAIGame::AddAttackedAlert(TVynPointF Loc, int8_t Owner, TAttackNotification Asset) {
    if (gGame && gGame->Alerts) gGame->Alerts->AddAttacked(Loc, Owner, Asset);
}

TVynAIGame& AIGame() {
    // SetAIGame replaces null with the default, so the pointer can be followed unchecked.
    return *gAIGame;
}

void SetAIGame(TVynAIGame* Game) {
    gAIGame = Game ? Game : &gDefaultAIGame;
}
