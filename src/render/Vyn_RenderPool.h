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

// The sprite's pivot and size in pixels from its set's description; an index beyond the set raises
// ERangeError.
struct TSpriteInfo {
    int32_t PivotX = 0, PivotY = 0;
    int32_t Width = 0, Height = 0;
};
TSpriteInfo GetSpriteInfo(TRXType RX, uint16_t ID);

// The drawer of the map: the camera, the ground and its overlays, every sprite of the visible area
// queued into the render list and drawn in depth order, then the cursor highlights.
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
    // The map editor screen tells which of its pages is open (2 buildings, 3 units): the erase
    // cursor highlights what that page would remove.
    uint8_t MapEdShownPage = 0;

    void SetDebugAngles(int32_t X, int32_t Y, int32_t Z);
    // Loads the map's model-view set-up for the viewport: one unit per tile, 40 x Zoom pixels,
    // the camera centre in the middle of the view area right of the toolbar.
    static void ApplyMapCamera(const TViewport& Viewport);
    // Draws a sprite revealed up to Step (its mask alpha above 1 - Step), less what sprite ID2
    // reveals at Step2 (ID2 0: none). The quads sit one tile up and left of plain sprites.
    static void RenderSpriteAlphaTest(TRXType RX, uint16_t ID, float Step, float X, float Y, uint8_t Fog,
                                      uint16_t ID2 = 0, float Step2 = 0, float X2 = 0, float Y2 = 0);

    // The map of the running game seen through the viewport.
    void DrawFrame(const TViewport& Viewport);
    void RenderBackground(const TVynRect& R);
    void RenderTerrainOverlays(const TVynRect& R);
    void RenderSprites(const TVynRect& R);
    void RenderCursorHighlights();
    // Edge 1 top, 3 left, 5 bottom, 7 right; border kind 1 corn, 2 vineyard, 3 plan outline, 4 site.
    void RenderTileEdge(uint8_t Kind, uint8_t Edge, int32_t X, int32_t Y);
    void RenderFieldPlanMark(int32_t X, int32_t Y, uint8_t FieldKind);
    void RenderWireTile(TVynPoint P, uint32_t Color);
    void RenderSpriteOnTile(TVynPoint P, uint16_t Sprite);
    void RenderHouseMarks(TVynPoint P, THouseKind Kind);
    void QueueHousePlanTablet(THouseKind Kind, TVynPoint P);
    void QueueMapObjects(const TVynRect& R, uint32_t Step);
    // Immediate draws at once (cursor previews), red when Deleting.
    void QueueMapElement(uint8_t Obj, uint32_t Step, int32_t X, int32_t Y, bool Immediate, bool Deleting);
    void QueueMapElementSingle(uint8_t Obj, uint32_t Step, int32_t X, int32_t Y, bool Immediate, bool Deleting);
    void QueueMapElementPieces(uint8_t Obj, uint32_t Step, bool Vine, int32_t X, int32_t Y, bool Immediate,
                               bool Deleting);

    // The world's queue calls.
    void QueueMissile(uint8_t Kind, TVynPointF Drawn, float Fraction, uint8_t Dir, TVynPointF Ground) override;
    void QueueAlertIcon(TVynPointF Loc, uint16_t Sprite, uint32_t Color) override;
    void QueueHouseFrame(THouseKind Kind, TVynPoint Loc, float Progress) override;
    void QueueHouseWalls(THouseKind Kind, TVynPoint Loc, float Progress) override;
    void QueueBuildMaterials(THouseKind Kind, TVynPoint Loc, int32_t Wood, int32_t Stone) override;
    void QueueHouseWares(THouseKind Kind, TVynPoint Loc, const uint8_t (&In)[4], const uint8_t (&Out)[4]) override;
    void QueueHouseAnimations(THouseKind Kind, TVynPoint Loc, uint32_t FlagColor, uint32_t Step,
                              uint32_t Activities) override;
    void QueueStableAnimal(THouseKind Kind, TVynPoint Loc, int32_t Beast, int32_t Age, uint32_t Step) override;
    void QueueInnGuest(TVynPoint Loc, TUnitKind Kind, uint32_t FlagColor, float OffX, float OffY, uint32_t Step,
                       int32_t Dir, TAnimKind Anim) override;
    void QueueMarketWares(TVynPoint Loc, TWareKind Ware, uint32_t Tick, int32_t Count) override;
    void QueueThoughtBubble(uint8_t Thought, float X, float Y) override;
    void QueueUnitSprite(TUnitKind Kind, uint8_t AnimKind, uint8_t Dir, int32_t Step, uint32_t FlagColor, float X,
                         float Y, bool Parent) override;
    void QueueWarriorWithFlag(TUnitKind Kind, uint8_t AnimKind, uint32_t BodyColor, int64_t FlagColor, float X,
                              float Y, uint32_t FlagStep, int32_t Step, uint8_t Dir) override;
    void QueueCarriedWare(TWareKind Ware, uint8_t Dir, int32_t Step, float X, float Y) override;
    // The game tick the thought bubbles cycle by: the running game's.
    virtual uint32_t CurrentTick() const;
    // A unit drawn at once where the queue would place it (cursor previews), red when Highlight;
    // with its flag when the kind has one.
    void RenderUnitPreview(TUnitKind Kind, uint8_t AnimKind, uint8_t Dir, int32_t Step, float X, float Y,
                           uint32_t Color, bool Highlight);

private:
    void QueueUnit(TUnitKind Kind, uint8_t AnimKind, uint8_t Dir, int32_t Step, float X, float Y, uint32_t Color,
                   bool Parent, bool Immediate, bool Highlight);
    void QueueMapElementPiece(uint8_t Obj, uint32_t Step, float X, float Y, uint8_t Fog, bool Immediate,
                              bool Deleting);
    // A house picture at a pixel offset from the house's corner, as a child.
    void QueueHouseChild(TRXType RX, uint16_t ID, TVynPoint Loc, int32_t OffX, int32_t OffY, uint32_t Color);
};

// The local player's fog of war; nullptr when there is none (everything is seen).
const TVynFogOfWar* LocalFog();
// True while the debug views may be shown: any game but a multiplayer one without cheats.
bool DebugViewsAllowed();
