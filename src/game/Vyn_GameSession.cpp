/*
 * Forwards what events and alerts ask to the globals gGame, gLocalPlayer and gTextLibrary, testing
 * the pointer on each call, so one object serves before, during and after a game. Callers reach it
 * through GameSession(), which returns whatever SetGameSession installed last.
 */
#include "Vyn_GameSession.h"

#include "Vyn_Game.h"
#include "Vyn_TextLibrary.h"
#include "players/Vyn_PlayersCollection.h"

namespace {
TVynGameSession gNullSession;
// Never null: SetGameSession turns nullptr into &gNullSession, so GameSession() dereferences it
// without a test.
TVynGameSession* gSession = &gNullSession;
} // namespace

uint32_t TVynGameSession::GameTick() const {
    return gGame ? gGame->GameTick : 0;
}

bool TVynGameSession::IsMultiplayer() const {
    return gGame && gGame->IsMultiplayer();
}

bool TVynGameSession::IsReplay() const {
    return gGame && gGame->IsReplayMode();
}

void TVynGameSession::AddMessage(TGameMessageKind Kind, const std::string& Text, TVynPoint Loc) {
    if (gGame) gGame->AddMessage(Kind, Text, Loc);
}

void TVynGameSession::PlayerWon(int32_t Player) {
    if (gGame) gGame->PlayerWon(Player);
}

void TVynGameSession::PlayerLost(int32_t Player) {
    if (gGame) gGame->PlayerLost(Player);
}

int32_t TVynGameSession::LocalPlayerIndex() const {
    return gLocalPlayer ? gLocalPlayer->PlayerIndex : -1;
}

std::string TVynGameSession::MissionText(int32_t Index) const {
    // Numbers the library cannot index get its out-of-range text all the same.
    const uint16_t index = Index >= 0 && Index <= UINT16_MAX ? uint16_t(Index) : UINT16_MAX;
    if (gTextLibrary) return gTextLibrary->GetMissionString(index);
    // Reports the caller's own number: 70000 is shown as 70000, though the lookup index was
    // limited to 65535.
    return "~~~MissionString " + std::to_string(Index) + " out of range!~~~";
}

TVynRect TVynGameSession::VisibleFrame() const {
    return gGame && gGame->ActiveInterface ? gGame->ActiveInterface->VisibleFrame() : TVynRect{};
}

TVynGameSession& GameSession() {
    return *gSession;
}

void SetGameSession(TVynGameSession* Session) {
    gSession = Session ? Session : &gNullSession;
}
