/*
 * Adds the worker's part to the common unit tick and wraps each building order in a task.
 * UpdateState lets TVynUnit::UpdateState run first and goes on to hunger, the thought bubble and a
 * fallback stay only when that returns false. The Build methods each create one task and hand it
 * to SetUnitTask, which lets the former one go.
 */
#include "Vyn_UnitWorker.h"

#include "Vyn_Errors.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitSerf.h"
#include "Vyn_UnitTaskBuild.h"

bool TVynUnitWorker::UpdateState() {
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at start of TVynUnitWorker.UpdateState",
                        CurrPosition);
    // Opened before the base tick, which opens its own, so the lines after that call are covered
    // as well.
    const TUnitUpdateScope scope(*this);
    if (TVynUnit::UpdateState()) return true;
    if (Satiety < UNIT_SATIETY_HUNGRY) GoEatIfInn(*this);
    if (Thought == tb_Building && !UnitTask) Thought = tb_None;
    VYN_ASSERT(gTerrain->Land(CurrPosition).TileLock != tl_House,
               "Worker at " + PointToStr(CurrPosition) + " stands on a house");
    // The base tick may have used up the last action. Without this stay a worker with no task
    // would fail the test at the top of the next tick.
    if (!UnitTask && !UnitAction) SetActionStay(20, ua_Walk, true);
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at end of TVynUnitWorker.UpdateState",
                        CurrPosition);
    return true;
}

void TVynUnitWorker::Paint() const {
    TVynUnit::Paint();
    if (!Visible || !UnitAction) return;
    // GetSlide moves the sprite aside while two units change places; the bubble uses the same
    // point and so follows it.
    const float x = PositionF.X + GetSlide(0) - 0.5f, y = PositionF.Y + GetSlide(1) - 0.4f;
    gRenderPool->QueueUnitSprite(UnitType, UnitAction->ActionType, Direction, AnimStep,
                                 PlayersContext().FlagColor(Owner), x, y, true);
    if (Thought != tb_None) gRenderPool->QueueThoughtBubble(Thought, x, y);
}

bool TVynUnitWorker::TakeDeliveredWare(TWareKind Ware) {
    return UnitTask && !UnitTask->Retired() && UnitTask->AcceptWare(Ware);
}

void TVynUnitWorker::BuildHouse(TVynHouse* House, int32_t Index) {
    SetUnitTask(new TTaskBuildHouse(this, House, Index));
}

void TVynUnitWorker::BuildField(uint8_t FieldKind, TVynPoint Loc, int32_t Index) {
    TUnitTask* t = nullptr;
    switch (FieldKind) {
    case ft_Road:
        t = new TTaskBuildRoad(this, Loc, Index);
        break;
    case ft_Corn:
        t = new TTaskBuildField(this, Loc, Index);
        break;
    case ft_Wine:
        t = new TTaskBuildWine(this, Loc, Index);
        break;
    case ft_Wall:
        t = new TTaskBuildWall(this, Loc, Index);
        break;
    default:
        VynAssertFail("Unexpected Field Type", __FILE__, __LINE__);
    }
    SetUnitTask(t);
}

void TVynUnitWorker::BuildHouseArea(THouseKind Kind, TVynPoint Loc, int32_t Index) {
    SetUnitTask(new TTaskBuildHouseArea(this, Kind, Loc, Index));
}

void TVynUnitWorker::BuildHouseRepair(TVynHouse* House, int32_t Index) {
    SetUnitTask(new TTaskBuildHouseRepair(this, House, Index));
}
