#pragma once
// The render list: the sprites of one frame, queued with their base points, given the fog at
// their base, sorted by depth and drawn; and the two routines that draw one sprite.
#include <cstdint>
#include <memory>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"
#include "Vyn_RenderHooks.h"

class TRenderGL;
class TRenderTerrain;
class TViewport;
class TVynFogOfWar;
class TVynSprites;
struct TSpriteTexEntry;

// The sprite textures the drawing reads: the resource loader's by default; tests install theirs.
TVynSprites* RenderSprites();
void SetRenderSprites(TVynSprites* Sprites);
// The texture record of a sprite; an index beyond its set's table raises ERangeError.
const TSpriteTexEntry& GetSpriteTexture(TRXType RX, uint16_t ID);

struct TRenderSpriteEntry {
    TVynPointF DrawPoint;
    TVynPointF BasePoint; // parents only; (0, 0) for children
    TRXType SpriteSet = rx_Trees;
    uint16_t SpriteIndex = 0;
    bool IsParent = false;
    uint32_t TeamColor = 0; // $AABBGGRR
    float AlphaStep = -1;   // -1 plain, else the reveal progress 0..1
    uint8_t Fog = 255;
};

class TRenderList {
public:
    TRenderList();

    // 32-bit, so that a zoomed-out forested 256 x 256 map cannot overflow them.
    int32_t Count = 0;
    std::vector<int32_t> SortIndex;
    std::vector<TRenderSpriteEntry> Items;
    int32_t StatQueued = 0;
    int32_t StatRendered = 0;
    // The 3D debug view's angle about X, in degrees.
    float DebugAngle = 0;

    void AppendParent(TRXType RX, uint16_t ID, float DrawX, float DrawY, float BaseX, float BaseY,
                      uint32_t TeamColor, float AlphaStep = -1);
    void AppendChild(TRXType RX, uint16_t ID, float DrawX, float DrawY, uint32_t TeamColor,
                     float AlphaStep = -1);
    // Draws and empties the list. Fog is the local player's, nullptr when there is none (all seen).
    void Render(const TVynFogOfWar* Fog);

private:
    void Grow();
    void UpdateFog(const TVynFogOfWar* Fog);
    void SortByDepth();
};

// Draws one plain sprite with its fog tint and its team-colour mask.
void RenderSprite(TRXType RX, uint16_t ID, float X, float Y, uint32_t TeamColor, uint8_t Fog, bool Highlight);

// The drawer of the map's sprites. This much of it: the render list, the terrain renderer and the
// debug overlay drawer it owns, and the alpha-step sprite routine.
class TRenderPoolGL : public TRenderPool {
public:
    // Installs itself and its debug drawer as the world's while it exists.
    explicit TRenderPoolGL(TRenderGL* Renderer);
    ~TRenderPoolGL() override;
    TRenderPoolGL(const TRenderPoolGL&) = delete;
    TRenderPoolGL& operator=(const TRenderPoolGL&) = delete;

    TRenderGL* Renderer;
    int32_t DebugAngleX = 0, DebugAngleY = 0, DebugAngleZ = 0;
    std::unique_ptr<TRenderList> RenderList;
    std::unique_ptr<TRenderTerrain> RenderTerrain;

    void SetDebugAngles(int32_t X, int32_t Y, int32_t Z);
    // Loads the map's model-view set-up for the viewport: one unit per tile, 40 x Zoom pixels,
    // the camera centre in the middle of the view area right of the toolbar.
    static void ApplyMapCamera(const TViewport& Viewport);
    // Draws a sprite revealed up to Step (its mask alpha above 1 - Step), less what sprite ID2
    // reveals at Step2 (ID2 0: none). The quads sit one tile up and left of plain sprites.
    static void RenderSpriteAlphaTest(TRXType RX, uint16_t ID, float Step, float X, float Y, uint8_t Fog,
                                      uint16_t ID2 = 0, float Step2 = 0, float X2 = 0, float Y2 = 0);
};

