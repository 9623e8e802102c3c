/*
 * Runs a unit that carries a single ware for its owner. Jobs arrive as delivery tasks, set by
 * DeliverToHouse or DeliverToUnit, and Carry says what is in hand: GiveWare demands empty hands,
 * TakeWare full ones, and both the saved record and the drawing follow it. An update lets the base
 * class go on first, then looks for an inn when hungry, and otherwise falls back to an idle stay.
 */
#include "Vyn_UnitSerf.h"

#include "Vyn_Errors.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Random.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_UnitTaskCommon.h"
#include "Vyn_UnitTaskDelivery.h"
#include "Vyn_UnitTaskGoEat.h"
#include "houses/Vyn_HouseKinds.h"
#include "players/Vyn_OwnerPlayer.h"

TVynUnitSerf::TVynUnitSerf(TVynMemoryStream& S) : TVynUnit(S) {
    const uint8_t w = S.ReadByte();
    // Checked before the cast, so no value beyond the ware kinds gets into Carry.
    if (w > WARE_MAX)
        throw EStreamError("Unit " + std::to_string(ID) + ": bad carried ware " + std::to_string(w));
    Carry = TWareKind(w);
}

void TVynUnitSerf::Save(TVynMemoryStream& S) const {
    TVynUnit::Save(S);
    S.WriteByte(Carry);
}

void TVynUnitSerf::GiveWare(TWareKind Ware) {
    VYN_ASSERT(Carry == wk_None, "Giving Serf another Carry");
    Carry = Ware;
}

void TVynUnitSerf::TakeWare() {
    VYN_ASSERT(Carry != wk_None, "Taking wrong resource from Serf");
    Carry = wk_None;
}

void TVynUnitSerf::DeliverToHouse(TVynHouse* From, TVynHouse* To, TWareKind Ware, int32_t ID) {
    Thought = tb_None;
    SetUnitTask(new TTaskDeliver(this, From, To, Ware, ID));
}

void TVynUnitSerf::DeliverToUnit(TVynHouse* From, TVynUnit* To, TWareKind Ware, int32_t ID) {
    Thought = tb_None;
    SetUnitTask(new TTaskDeliver(this, From, To, Ware, ID));
}

bool TVynUnitSerf::TryDeliverFrom(TVynHouse* House) {
    // The outcome is read from the unit itself: a job was assigned only if UnitTask changed and is
    // now a delivery.
    const TUnitTask* before = UnitTask;
    TaskOwner(this).Deliveries.Queue.FindJobForSerf(this, House);
    const bool got = UnitTask != nullptr && UnitTask != before && UnitTask->TaskName == utk_Deliver;
    // The serf is inside the house already: the new delivery starts at the pick-up.
    if (got && House) UnitTask->Phase = 2;
    return got;
}

void GoEatIfInn(TVynUnit& U) {
    const TVynPlayer* owner = OwnerPlayer(U.Owner);
    // The cast turns a null into a null, which covers a missing owner as well as a missing inn.
    if (auto* inn = dynamic_cast<TVynHouseInn*>(owner ? owner->FindInn(U.CurrPosition, &U, false) : nullptr))
        U.SetUnitTask(new TTaskGoEat(inn, &U));
}

bool TVynUnitSerf::UpdateState() {
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at start of TVynUnitSerf.UpdateState",
                        CurrPosition);
    const TUnitUpdateScope scope(*this);
    // Read before the base update, which may change what the unit is doing.
    const bool wasIdle = IsIdle();
    if (TVynUnit::UpdateState()) return true;
    const TThoughtBubble thought = Thought;
    Thought = tb_None;
    if (Satiety < UNIT_SATIETY_HUNGRY) GoEatIfInn(*this);
    // A thought left from the last stay suppresses the next bubble. The random draw stands last,
    // so the seeded sequence advances only when the first two tests pass.
    if (!UnitTask) {
        // A serf just back from a job draws nothing.
        if (wasIdle && thought == tb_None && SeededRandom(2) == 0) Thought = tb_Idle;
        SetActionStay(60, ua_Walk, true);
    }
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at end of TVynUnitSerf.UpdateState",
                        CurrPosition);
    return true;
}

void TVynUnitSerf::Paint() const {
    TVynUnit::Paint();
    if (!Visible || !UnitAction) return;
    const float x = PositionF.X + GetSlide(0) - 0.5f, y = PositionF.Y + GetSlide(1) - 0.4f;
    const uint32_t color = PlayersContext().FlagColor(Owner);
    gRenderPool->QueueUnitSprite(UnitType, UnitAction->ActionType, Direction, AnimStep, color, x, y, true);
    // A dead or dying unit is drawn as a body only, without arms or ware.
    if (!IsDeadOrDying()) {
        if (Carry != wk_None)
            gRenderPool->QueueCarriedWare(Carry, Direction, AnimStep, x, y);
        else
            gRenderPool->QueueUnitSprite(UnitType, ua_WalkArm, Direction, AnimStep, color, x, y, false);
    }
    if (Thought != tb_None) gRenderPool->QueueThoughtBubble(Thought, x, y);
}
