/*
 * Gives world code one access point to the players and hands back counted references to units and
 * houses. The access point starts at a built-in null object and returns to it when null is
 * installed, so PlayersContext always has something to refer to. The clean-up functions empty the
 * caller's variable before releasing what it held, and the Drop variants wrap them for callers
 * that must not raise.
 */
#include "Vyn_PlayersContext.h"

#include "Vyn_CommonUtils.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_Player.h"
#include "units/Vyn_Units.h"

namespace {
TVynPlayersContext gNullPlayers;
TVynPlayersContext* gPlayersCtx = &gNullPlayers;

bool CountReferences() {
    return GameContext().HasGame() && !GameContext().IsExiting();
}
} // namespace

bool TVynPlayersContext::FindPlaceForUnit(int32_t X, int32_t Y, uint16_t WalkArea, TVynPoint& Out,
                                          TUnitKind Kind) const {
    if (!gTerrain) return false;
    const TPassability pass = UnitDatOf(Kind).BasePassability();
    const TVynPoint c = MakePoint(CheckedCast<uint16_t>(X), CheckedCast<uint16_t>(Y));
    // The counter is an int because a uint8_t can never exceed 255, and the loop would not end.
    for (int i = 0; i <= 255; i++) {
        const TVynPointI p = SpiralPointByIndex(c, uint8_t(i));
        // Must come before the conversion below: a spiral point left of the map at -1 would turn
        // into 65535.
        if (!gTerrain->TileInsideMap(p.X, p.Y)) continue;
        const TVynPoint q = MakePoint(uint16_t(p.X), uint16_t(p.Y));
        if (gTerrain->CheckPassability(q, pass) && gTerrain->GetWalkConnectID(q) == WalkArea &&
            !gTerrain->HasUnit(q)) {
            Out = q;
            return true;
        }
    }
    return false;
}

bool TVynPlayersContext::CanAddHousePlan(TVynPoint E, THouseKind Kind) const {
    return gTerrain && gTerrain->CanPlaceHouse(E, Kind);
}

TVynPlayersContext& PlayersContext() {
    return *gPlayersCtx;
}

void SetPlayersContext(TVynPlayersContext* Context) {
    gPlayersCtx = Context ? Context : &gNullPlayers;
}

void CleanUpUnitPointer(TVynUnit*& U) {
    TVynUnit* u = U;
    U = nullptr;
    if (!u || !CountReferences()) return;
    if (TPlayersFreeing::Active())
        CleanUpLogged("Freeing a unit reference", [u] { u->ReleaseUnitPointer(); });
    else
        u->ReleaseUnitPointer();
}

void CleanUpHousePointer(TVynHouse*& H) {
    TVynHouse* h = H;
    H = nullptr;
    if (!h || !CountReferences()) return;
    if (TPlayersFreeing::Active())
        CleanUpLogged("Freeing a house reference", [h] { h->ReleaseHousePointer(); });
    else
        h->ReleaseHousePointer();
}

void LogCleanUpError(const char* What, const char* Error) noexcept {
    // Building the text or writing it may itself throw, and an exception leaving a noexcept
    // function ends the program, so the message is given up instead.
    try {
        LogLine(std::string(What) + ": " + Error);
    } catch (...) {
    }
}

void DropUnitPointer(TVynUnit*& U) noexcept {
    CleanUpLogged("Freeing a unit reference", [&U] { CleanUpUnitPointer(U); });
    U = nullptr;
}

void DropHousePointer(TVynHouse*& H) noexcept {
    CleanUpLogged("Freeing a house reference", [&H] { CleanUpHousePointer(H); });
    H = nullptr;
}
