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
    // A unit's body (Parent) or an overlay on the body queued last.
    virtual void QueueUnitSprite(TUnitKind Kind, TAnimKind Anim, TVynDirection Dir, int32_t Step,
                                 uint32_t FlagColor, float X, float Y, bool Parent) {}
    // The ware a serf carries, over its body.
    virtual void QueueCarriedWare(TWareKind Ware, TVynDirection Dir, int32_t Step, float X, float Y) {}
    virtual void QueueThoughtBubble(uint8_t Thought, float X, float Y) {}
};

class TRenderAux {
public:
    virtual ~TRenderAux() = default;
    // A row of Count small dots at the map point (held references).
    virtual void DrawRefCountDots(int32_t Count, float X, float Y) {}
};

// Never null: null objects until the renderer installs its own.
extern TRenderPool* gRenderPool;
extern TRenderAux* gRenderAux;
// Install (not owned); nullptr restores the null object.
void SetRenderPool(TRenderPool* Pool);
void SetRenderAux(TRenderAux* Aux);
