#pragma once
// Draws the ground of the visible map area: tiles on their raised corners, overlays, the light
// pass, the animated layers and the shading combined with the fog of war.
#include <cstdint>
#include <vector>

#include "Vyn_Points.h"

class TRenderGL;
class TVynFogOfWar;

class TRenderTerrain {
public:
    // The light ramp needs the renderer (nullptr or blind: no texture).
    explicit TRenderTerrain(TRenderGL* Renderer);
    ~TRenderTerrain();
    TRenderTerrain(const TRenderTerrain&) = delete;
    TRenderTerrain& operator=(const TRenderTerrain&) = delete;

    TVynRect Rect;
    const TVynFogOfWar* FogOfWar = nullptr; // nullptr: no local player, all seen
    uint32_t LightTexture = 0;
    bool UseVBO = false;
    std::vector<float> Vertices; // X, Y, Z, light, shadow
    std::vector<uint32_t> Indices;
    uint32_t VertexBuffer = 0, IndexBuffer = 0;

    static bool CanUseVBO();
    // The grey of each of the 256 texels of the light ramp.
    static uint8_t LightRampValue(int32_t I);
    void Render(const TVynRect& R, uint32_t AnimStep, const TVynFogOfWar* Fog);
    void RenderTilePreview(uint8_t TileID, int32_t X, int32_t Y, uint8_t Rotation);

private:
    void UpdateVBO();
    void DoTiles();
    void DoOverlays();
    void DoLighting();
    void DoWater(uint32_t AnimStep);
    void DoShadows();
    void UnbindVBO();
    void DrawBufferPass(size_t TexOffset);
    // The light or the shadow values through the light ramp, from the buffers or tile by tile.
    void DrawRampPass(bool Shadows);
    uint8_t VertexFog(int32_t X, int32_t Y) const;
};
