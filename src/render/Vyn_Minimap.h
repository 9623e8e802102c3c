#pragma once
// One colour per map tile in a texture for the minimap view: from a mission preview (menus) or
// from the running game's terrain, fog and players; saved with single-player games.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vyn_Points.h"

class TRenderGL;
class TVynFogOfWar;
class TVynMemoryStream;
class TVynAlerts;
class TTerrain;
struct TTerrainTile;

// What a mission preview tells of one tile.
struct TMinimapTileInfo {
    uint8_t TerrainID = 0;
    uint8_t Height = 0;
    uint8_t Owner = 0; // 1..8, 0 none
    bool Revealed = false;
};

// The mission preview parser, as the minimap reads it.
class TMinimapPreview {
public:
    virtual ~TMinimapPreview() = default;
    virtual void ReadMission(const std::string& FileName) = 0;
    virtual int32_t MapX() const = 0;
    virtual int32_t MapY() const = 0;
    virtual TMinimapTileInfo GetTileInfo(int32_t X, int32_t Y) const = 0;
    virtual uint32_t PlayerColor(int32_t Player) const = 0; // 1..8
    virtual TVynPoint PlayerStart(int32_t Player) const = 0;
};

// What the live minimap reads of the running game besides the terrain (gTerrain). The defaults
// read the loaded resources and answer "no local player, no units".
class TMinimapWorld {
public:
    virtual ~TMinimapWorld() = default;
    // The local player's fog; nullptr when there is no local player (everything shows).
    virtual const TVynFogOfWar* LocalFog() const { return nullptr; }
    virtual uint32_t FlagColor(int32_t Owner) const { return 0xFF000000u; }
    // The unit standing on the tile: its owner (254 for animals) and kind.
    virtual bool UnitOnTile(const TTerrainTile& Tile, int32_t& Owner, uint8_t& Kind) const { return false; }
    virtual uint32_t UnitMapColor(uint8_t Kind) const;
    // The average colour of a tileset tile id, $FFBBGGRR.
    virtual uint32_t TileColor(uint8_t TerrainID) const;
    struct TWarrior {
        TVynPoint Position;
        TVynDirection Direction;
        int32_t UnitsPerRow;
        int32_t MemberCount;
        uint32_t FlagColor;
    };
    // Every warrior group commander of every player (the map editor shows their members).
    virtual void ForEachWarrior(const std::function<void(const TWarrior&)>&) const {}
};

// The installed world view; a default one when none is installed.
TMinimapWorld& MinimapWorld();
void SetMinimapWorld(TMinimapWorld* World);

class TVynMinimap {
public:
    // A preview parser (owned) puts the minimap in preview mode. The renderer may be nullptr
    // (no texture).
    TVynMinimap(std::unique_ptr<TMinimapPreview> Preview, bool MapEditor, bool Sepia, TRenderGL* Renderer);
    ~TVynMinimap();

    const bool IsMapEditor;
    const bool Sepia;
    const TTerrain* Terrain = nullptr; // live mode, once attached
    const TVynAlerts* Alerts = nullptr;
    uint16_t MapY = 0;
    uint16_t MapX = 0;
    std::vector<uint32_t> Colors; // row by row from the top
    uint32_t TextureID = 0;
    float TexRangeX = 0, TexRangeY = 0;
    uint16_t TexWidth = 0, TexHeight = 0;
    uint32_t PlayerColors[8] = {};
    TVynPoint PlayerStarts[8] = {};

    TMinimapPreview* Preview() const { return FPreview.get(); }
    void ReadMissionPreview(const std::string& MissionFile);
    void AttachToTerrain(const TVynAlerts* AAlerts);
    void Refresh(bool RevealAll = false);
    void Save(TVynMemoryStream& S) const;
    // The sides must be at most 255 (and those of the attached map, when there is one) and the
    // colour count MapX x MapY before a colour is read; a damaged section raises EStreamError and
    // leaves the minimap as it was.
    void Load(TVynMemoryStream& S);

private:
    std::unique_ptr<TMinimapPreview> FPreview;
    TRenderGL* FRenderer;

    void SetSize(int32_t X, int32_t Y);
    void UpdateFromPreview(bool RevealAll);
    void UpdateFromTerrain();
    void ApplySepia();
    void UploadTexture();
};
