/*
 * Connects the minimap to the running game. FWorld answers the minimap's questions about fog,
 * colours, units and groups from the global game state, and the wrapper registers it as the
 * current minimap world while forwarding refresh, save and load to FMinimap.
 */
#include "Vyn_GameMinimapLive.h"

#include "Vyn_Alerts.h"
#include "Vyn_Game.h"
#include "Vyn_GameContext.h"
#include "Vyn_RenderGL.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

// Null in a replay or without a local player, so no player's fog applies.
const TVynFogOfWar* TMinimapWorldLive::LocalFog() const {
    if (GameContext().IsReplay() || !gLocalPlayer) return nullptr;
    return &gLocalPlayer->FogOfWar;
}

// Owners outside the player list, animals among them, get opaque black.
uint32_t TMinimapWorldLive::FlagColor(int32_t Owner) const {
    if (!gPlayers || Owner < 0 || Owner >= gPlayers->Count()) return 0xFF000000u;
    return gPlayers->GetPlayer(Owner).FlagColor;
}

bool TMinimapWorldLive::UnitOnTile(const TTerrainTile& Tile, int32_t& Owner, uint8_t& Kind) const {
    const TVynUnit* u = Tile.IsUnit;
    if (!u) return false;
    // Animals are reported under the fixed number 254 instead of OWNER_ANIMALS.
    Owner = u->Owner == OWNER_ANIMALS ? 254 : u->Owner;
    Kind = uint8_t(u->UnitType);
    return true;
}

void TMinimapWorldLive::ForEachWarrior(const std::function<void(const TWarrior&)>& Visit) const {
    if (!gPlayers) return;
    for (int32_t p = 0; p < gPlayers->Count(); p++) {
        const TVynPlayer& pl = gPlayers->GetPlayer(p);
        for (int32_t i = 0; i < pl.Units.Count(); i++) {
            const auto* w = dynamic_cast<const TVynUnitWarrior*>(pl.Units.GetUnit(i));
            // Only living commanders are visited, so each group is reported once.
            if (!w || !w->IsCommander() || w->IsDeadOrDying()) continue;
            // The editor's groups keep their members as a count; a live group as units.
            Visit({w->CurrPosition, w->Direction, w->UnitsPerRow, w->GetMemberCount() + w->EditorMemberCount,
                   pl.FlagColor});
        }
    }
}

TVynGameMinimapLive::TVynGameMinimapLive(bool MapEditor, TRenderGL* Renderer)
    : FMinimap(nullptr, MapEditor, false, Renderer) {
    SetMinimapWorld(&FWorld);
}

TVynGameMinimapLive::~TVynGameMinimapLive() {
    // Another minimap may have registered its own world since, and that one must stay.
    if (&MinimapWorld() == &FWorld) SetMinimapWorld(nullptr);
}

void TVynGameMinimapLive::AttachToTerrain() {
    FMinimap.AttachToTerrain(gGame ? gGame->Alerts.get() : nullptr);
}

void TVynGameMinimapLive::Refresh() {
    FMinimap.Refresh(false);
}

void TVynGameMinimapLive::Save(TVynMemoryStream& S) const {
    FMinimap.Save(S);
}

void TVynGameMinimapLive::Load(TVynMemoryStream& S) {
    FMinimap.Load(S);
}
