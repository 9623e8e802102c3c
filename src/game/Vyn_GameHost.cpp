#include "Vyn_GameHost.h"

#include "Vyn_Terrain.h"
#include "players/Vyn_PlayersCollection.h"

namespace {
TVynGameHost gNullHost;
TVynGameHost* gHost = &gNullHost;
} // namespace

const char* GameResultName(TGameResultMsg R) {
    static const char* const Names[] = {"gr_Win",        "gr_Defeat", "gr_Cancel",    "gr_Error",
                                        "gr_Disconnect", "gr_Silent", "gr_ReplayEnd", "gr_MapEdEnd"};
    return R <= gr_MapEdEnd ? Names[R] : "gr_Unknown";
}

void TVynGameHost::UpdateTerrain() {
    if (gTerrain) gTerrain->UpdateState();
}

void TVynGameHost::UpdatePlayers(uint32_t Tick) {
    if (gPlayers) gPlayers->UpdateState(Tick);
}

TVynGameHost& GameHost() {
    return *gHost;
}

void SetGameHost(TVynGameHost* Host) {
    gHost = Host ? Host : &gNullHost;
}
