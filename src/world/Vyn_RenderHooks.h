#pragma once
// What the world queues for drawing. The renderer derives the real render pool and debug drawer
// and installs them; the null ones draw nothing, so the world runs headless.
#include <cstdint>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

class TRenderPool {
public:
    virtual ~TRenderPool() = default;
    // Progress 0..1 of the wood-stage picture, and of the stone-stage picture over the whole frame.
    virtual void QueueHouseFrame(THouseKind Kind, TVynPoint Loc, float Progress) {}
    virtual void QueueHouseWalls(THouseKind Kind, TVynPoint Loc, float Progress) {}
    virtual void QueueBuildMaterials(THouseKind Kind, TVynPoint Loc, int32_t Wood, int32_t Stone) {}
    virtual void QueueHouseWares(THouseKind Kind, TVynPoint Loc, const uint8_t (&In)[4],
                                 const uint8_t (&Out)[4]) {}
    virtual void QueueHouseAnimations(THouseKind Kind, TVynPoint Loc, uint32_t FlagColor, uint32_t Step,
                                      uint32_t Activities) {}
    // A stable's beast (or one of the market's) at age 1..3.
    virtual void QueueStableAnimal(THouseKind Kind, TVynPoint Loc, int32_t Beast, int32_t Age, uint32_t Step) {}
    // A guest eating in an inn, at the house position plus the offsets in tiles; Dir 1..8 picks the
    // food and the row.
    virtual void QueueInnGuest(TVynPoint Loc, TUnitKind Kind, uint32_t FlagColor, float OffX, float OffY,
                               uint32_t Step, int32_t Dir, TAnimKind Anim) {}
    virtual void QueueMarketWares(TVynPoint Loc, TWareKind Ware, uint32_t Tick, int32_t Count) {}
    // Thought 0 queues nothing.
    virtual void QueueThoughtBubble(uint8_t Thought, float X, float Y) {}
    // One frame of a unit animation; a parent is a body, a child an overlay on the previous body.
    virtual void QueueUnitSprite(TUnitKind Kind, uint8_t AnimKind, uint8_t Dir, int32_t Step, uint32_t FlagColor,
                                 float X, float Y, bool Parent) {}
    // A warrior's body and its group flag in the owner's colours; a flag colour of -1 marks the
    // selected group.
    virtual void QueueWarriorWithFlag(TUnitKind Kind, uint8_t AnimKind, uint32_t BodyColor, int64_t FlagColor,
                                      float X, float Y, uint32_t FlagStep, int32_t Step, uint8_t Dir) {}
    // A projectile at its drawn point, Fraction of its flight done; only where the local fog shows
    // the ground point.
    virtual void QueueMissile(uint8_t Kind, TVynPointF Drawn, float Fraction, uint8_t Dir, TVynPointF Ground) {}
    // The ware a serf carries, over its body.
    virtual void QueueCarriedWare(TWareKind Ware, uint8_t Dir, int32_t Step, float X, float Y) {}
    // An alert's picture (a sprite of the GUI set) at a float map position, in the colour.
    virtual void QueueAlertIcon(TVynPointF Loc, uint16_t Sprite, uint32_t Color) {}
};

class TRenderAux {
public:
    virtual ~TRenderAux() = default;
    // A row of Count small dots at the map point (held references).
    virtual void DrawRefCountDots(int32_t Count, float X, float Y) {}
    // Colour $AABBGGRR.
    virtual void FillTile(int32_t X, int32_t Y, uint32_t Color) {}
    virtual void DrawDisc(float X, float Y, float Radius, uint32_t FillColor, uint32_t LineColor) {}
    // A loop round the centre that follows the terrain's heights; the fill is not drawn.
    virtual void DrawTerrainCircle(float X, float Y, float Radius, uint32_t FillColor, uint32_t LineColor) {}
    virtual void DrawShotPath(TVynPointF From, TVynPointF To) {}
    // A line with a small square at either end, and a filled triangle; neither follows the heights.
    virtual void DrawSegment(uint32_t Color, float X1, float Y1, float X2, float Y2) {}
    virtual void DrawTriangle(uint32_t Color, float X1, float Y1, float X2, float Y2, float X3, float Y3) {}
};

// Never null: null objects until the renderer installs its own.
extern TRenderPool* gRenderPool;
extern TRenderAux* gRenderAux;
// Install (not owned); nullptr restores the null object.
void SetRenderPool(TRenderPool* Pool);
void SetRenderAux(TRenderAux* Aux);
