#pragma once
// The running game's minimap: the renderer's minimap in live mode over the game's terrain, fog,
// players and alerts. While one exists its world view is the minimap's source of owners, units
// and fog.
#include <memory>

#include "Vyn_GameHost.h"
#include "Vyn_Minimap.h"

class TRenderGL;

// What the live minimap reads of the running game: the local player's fog (none in a replay,
// whose viewer sees everything), the owners' flag colours, the unit on a tile, and every warrior
// group's commander for the map editor's formations.
class TMinimapWorldLive : public TMinimapWorld {
public:
    const TVynFogOfWar* LocalFog() const override;
    uint32_t FlagColor(int32_t Owner) const override;
    bool UnitOnTile(const TTerrainTile& Tile, int32_t& Owner, uint8_t& Kind) const override;
    void ForEachWarrior(const std::function<void(const TWarrior&)>& Visit) const override;
};

class TVynGameMinimapLive : public TVynGameMinimap {
public:
    // Renderer may be nullptr: the colours are kept, no texture is made.
    TVynGameMinimapLive(bool MapEditor, TRenderGL* Renderer);
    ~TVynGameMinimapLive() override;

    void AttachToTerrain() override;
    void Refresh() override;
    void Save(TVynMemoryStream& S) const override;
    void Load(TVynMemoryStream& S) override;
    TVynMinimap& Minimap() { return FMinimap; }

private:
    TMinimapWorldLive FWorld;
    TVynMinimap FMinimap;
};
