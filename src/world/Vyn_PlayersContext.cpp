#include "Vyn_PlayersContext.h"

#include "Vyn_CommonUtils.h"
#include "Vyn_GameContext.h"
#include "Vyn_Math.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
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
    for (int i = 0; i <= 255; i++) {
        const TVynPointI p = SpiralPointByIndex(c, uint8_t(i));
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
    if (U && CountReferences()) U->ReleaseUnitPointer();
    U = nullptr;
}

void CleanUpHousePointer(TVynHouse*& H) {
    if (H && CountReferences()) H->ReleaseHousePointer();
    H = nullptr;
}
