/*
 * Runs the units that live in a house, from finding a home through eating and working to being
 * drawn. Both classes hand a small set of rules to one shared update, which first cuts the ties to
 * a destroyed home, then lets the base class go on with the current action and task, and picks a
 * new task only when that leaves nothing to do. Work is started from inside the home. The Home
 * pointer ties it together: it is taken through GetHousePointer and let go through
 * CleanUpHousePointer.
 */
#include "Vyn_UnitCitizen.h"

#include <algorithm>
#include <functional>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Math.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitTaskGoEat.h"
#include "Vyn_UnitTaskGoHome.h"
#include "Vyn_UnitTaskGoOutShowHungry.h"
#include "Vyn_UnitTaskMining.h"
#include "Vyn_UnitTaskThrowRock.h"
#include "Vyn_UnitWorkPlan.h"
#include "houses/Vyn_HouseKinds.h"
#include "players/Vyn_OwnerPlayer.h"

namespace {

constexpr uint8_t MESSAGE_HOUSE = 1;
constexpr int32_t IDLE_STAY = 60;
constexpr int32_t RECRUIT_IDLE_STAY = 120;

TTerrain& Terrain() {
    VYN_ASSERT(gTerrain != nullptr, "Units need a terrain");
    return *gTerrain;
}

// Null when the owner has no player object or no empty house suits the unit. The result comes from
// GetHousePointer, so the caller must keep it as Home until CleanUpHousePointer lets it go.
TVynHouse* ClaimHome(TVynUnit& U) {
    TVynPlayer* owner = OwnerPlayer(U.Owner);
    TVynHouse* h = owner ? owner->Houses.FindEmptyHouse(U.UnitType, U.CurrPosition) : nullptr;
    return h ? h->GetHousePointer() : nullptr;
}

// What differs between a citizen's and a recruit's update.
struct THomeUnitRules {
    const char* Method;
    bool DropMiningStay;
    // Asked only of a unit inside its home without a task; null means no work now, and the unit
    // rests for RestTicks.
    std::function<TUnitTask*()> WorkInside;
    int32_t RestTicks;
    int32_t IdleTicks;
    // Sets Home itself; true when it got one.
    std::function<bool()> FindHome;
};

// One update of a unit that lives in a home; always true (the unit has something to do).
bool UpdateHomeUnit(TVynUnit& U, const THomeUnitRules& R) {
    TUnitUpdateScope scope(U);
    if (!U.UnitAction)
        throw ELocError(UnitKindName(U.UnitType) + " has no action at start of " + R.Method, U.CurrPosition);

    // The home is gone: whatever the unit did for it stops, unless it dies or eats.
    if (U.Home && U.Home->IsDestroyed &&
        !(U.UnitTask && (U.UnitTask->TaskName == utk_Die || U.UnitTask->IsEating()))) {
        // A walk with an exchange pending is not abandoned; only the task behind it goes.
        if (U.UnitAction->Kind() == uak_WalkTo && !U.UnitAction->ExchangePending()) U.AbandonWalk();
        if (R.DropMiningStay && U.UnitTask && U.UnitTask->TaskName == utk_Mining && U.UnitAction->IsStay() &&
            !U.Visible)
            U.SetActionStay(0, ua_Walk, true);
        // The task goes before the pointer, so task code that reads Home while it is being freed
        // still finds it set.
        U.FreeUnitTask();
        CleanUpHousePointer(U.Home);
    }

    // The qualified call is needed: a plain virtual call would land in the unit's own UpdateState
    // and come back here without end. A unit that died in this very step must get no new task.
    if (U.TVynUnit::UpdateState() || U.IsDead) return true;
    U.Thought = tb_None;

    // Hunger comes before work, as a task set here skips the choice below. Without an inn only a
    // unit inside its home goes out to show hunger; one outside carries on as usual.
    if (U.Satiety < UNIT_SATIETY_HUNGRY) {
        TVynPlayer* owner = OwnerPlayer(U.Owner);
        TVynHouse* inn = owner ? owner->FindInn(U.CurrPosition, &U, !U.Visible) : nullptr;
        if (inn)
            U.SetUnitTask(new TTaskGoEat(inn, &U));
        else if (U.Home && !U.Visible)
            U.SetUnitTask(new TTaskGoOutShowHungry(&U));
    }

    if (!U.UnitTask) {
        if (U.Home && U.Visible) {
            if (U.HomeReachable())
                U.SetUnitTask(new TTaskGoHome(&U));
            else
                U.SetActionStay(IDLE_STAY, ua_Walk, true);
        } else if (U.Home) {
            if (TUnitTask* t = R.WorkInside())
                U.SetUnitTask(t);
            else
                U.SetActionStay(R.RestTicks, ua_Walk, true);
        } else if (R.FindHome()) {
            U.SetUnitTask(new TTaskGoHome(&U));
        } else {
            U.Thought = tb_Idle;
            // A homeless unit searches again only after this stay: 60 ticks for a citizen, 120 for
            // a recruit.
            U.SetActionStay(R.IdleTicks, ua_Walk, true);
        }
    }

    // Each path above must leave an action behind, because the next update throws without one.
    if (!U.UnitAction)
        throw ELocError(UnitKindName(U.UnitType) + " has no action at end of " + R.Method, U.CurrPosition);
    return true;
}

// The 0 for a homeless unit is never used as a stay, since RestTicks is read only when there is a
// Home.
int32_t HomeRestTime(const TVynUnit& U) {
    return U.Home ? HouseDatOf(U.Home->HouseKind).Dat.RestTime : 0;
}

} // namespace

// ---- citizen

bool TVynUnitCitizen::FindHome() {
    Home = ClaimHome(*this);
    return Home != nullptr;
}

// Starts one production cycle or returns null. The task is made first, because the wares needed
// are known only from its work plan; a failed check then frees it again. The task returned is
// already the unit's own, and the update passes it to SetUnitTask once more.
TUnitTask* TVynUnitCitizen::InitiateMining() {
    VYN_ASSERT(Home != nullptr, "Assertion failure");
    if (!SamePoint(CurrPosition, Home->GetEntrance()))
        throw ELocError("Mining from wrong spot", CurrPosition);
    const bool byOrder = HouseDatOf(Home->HouseKind).ProducesByOrder();
    int slot = 1;
    if (byOrder) {
        slot = Home->PickOrderedSlot();
        if (slot == 0) return nullptr;
    }
    // Held as the unit's task at once, so that a plan dropped below is let go like any task.
    auto* task = new TTaskMining(this, Home->OutputWare(slot));
    SetUnitTask(task);
    const TUnitWorkPlan& plan = task->GetWorkPlan();
    // Told before the checks below can refuse the plan; the flag in the house stops it from
    // repeating at each new try.
    if (plan.ResourceDepleted && !Home->DepletedNoticeShown) IssueResourceDepletedMsg();
    const bool short1 = plan.Resource1 != wk_None && Home->GetInputCount(plan.Resource1) < plan.Count1;
    const bool short2 = plan.Resource2 != wk_None && Home->GetInputCount(plan.Resource2) < plan.Count2;
    // Four finished pieces still allow a cycle, a fifth blocks it.
    const bool full = (plan.Product1 != wk_None && Home->GetOutputCount(plan.Product1) > 4) ||
                      (plan.Product2 != wk_None && Home->GetOutputCount(plan.Product2) > 4);
    if (!plan.IsIssued || short1 || short2 || full) {
        FreeUnitTask();
        return nullptr;
    }
    // Counted down only once the cycle is sure to start, so a refused plan uses up no order.
    if (byOrder) Home->ChangeWareOrder(slot, -1);
    return task;
}

// A house kind without a case here fails the assertion, so a new kind that can run out needs its
// own text. The flag is set for replays and other players' houses too, where no message appears.
void TVynUnitCitizen::IssueResourceDepletedMsg() {
    VYN_ASSERT(Home != nullptr, "Assertion failure");
    int32_t text;
    switch (Home->HouseKind) {
    case hk_CoalMine:
        text = 217;
        break;
    case hk_FisherHut:
        text = Terrain().CanFindFishingWater(PointBelow(Home->GetEntrance()),
                                             uint8_t(UnitDatOf(UnitType).MiningRange()))
                   ? 1755
                   : 1754;
        break;
    case hk_GoldMine:
        text = 219;
        break;
    case hk_IronMine:
        text = 218;
        break;
    case hk_Quarry:
        text = 216;
        break;
    default:
        VynAssertFail(HouseDatOf(Home->HouseKind).DisplayName() + " resource cant possibly deplet", __FILE__,
                      __LINE__);
    }
    TVynGameContext& game = GameContext();
    if (PlayersContext().IsLocalPlayer(Owner) && !game.IsReplay())
        game.AddMessage(MESSAGE_HOUSE, game.GetText(text), Home->GetEntrance());
    Home->DepletedNoticeShown = true;
}

bool TVynUnitCitizen::CanWorkAt(TVynPoint P, uint8_t GatheringKind) const {
    return CitizenCanWorkAt(*this, P, TGatherScript(GatheringKind));
}

std::string TVynUnitCitizen::GetActivityText() const {
    std::string s = TVynUnit::GetActivityText();
    if (UnitTask && UnitTask->TaskName == utk_Mining) {
        s += ' ';
        s += static_cast<const TTaskMining*>(UnitTask)->GetActivityText();
    }
    return s;
}

bool TVynUnitCitizen::UpdateState() {
    return UpdateHomeUnit(*this, {"TVynUnitCitizen.UpdateState", true, [this] { return InitiateMining(); },
                                  HomeRestTime(*this) * 10, IDLE_STAY, [this] { return FindHome(); }});
}

void TVynUnitCitizen::Paint() const {
    TVynUnit::Paint();
    PaintHouseUnit(*this);
}

// ---- recruit

bool TVynUnitRecruit::FindHome() {
    Home = ClaimHome(*this);
    return Home != nullptr;
}

// Null outside a tower, and also without stones unless SW_FREE_TOWER_STONES lifts that need.
TVynUnit* TVynUnitRecruit::TowerTarget() const {
    if (!Home || Home->HouseKind != hk_Tower || !dynamic_cast<const TVynHouseTower*>(Home)) return nullptr;
    if (!SW_FREE_TOWER_STONES && Home->GetInputCount(wk_Stone) == 0) return nullptr;
    return Terrain().UnitsHitTestWithinRad(CurrPosition, 0, TOWER_RANGE, Owner, at_Enemy, dir_NA,
                                           !SW_RANDOM_TARGET_CHOICE);
}

TUnitTask* TVynUnitRecruit::InitiateActivity() {
    TVynUnit* target = TowerTarget();
    return target ? new TTaskThrowRock(this, target) : nullptr;
}

// Leaves the unit without an action, so it must not be updated again: UpdateState throws in that
// state.
void TVynUnitRecruit::DestroyInBarracks() {
    SetAction(nullptr, 0);
    FreeUnitTask();
    CloseUnit(false);
}

bool TVynUnitRecruit::UpdateState() {
    // With a rest time of 0 the stay is still 10 ticks, so a recruit without a target does not
    // search on every update.
    return UpdateHomeUnit(*this, {"TVynUnitRecruit.UpdateState", false, [this] { return InitiateActivity(); },
                                  std::max(HomeRestTime(*this), 1) * 10, RECRUIT_IDLE_STAY,
                                  [this] { return FindHome(); }});
}

void TVynUnitRecruit::Paint() const {
    TVynUnit::Paint();
    PaintHouseUnit(*this);
}

// ---- painting

void PaintHouseUnit(const TVynUnit& U) {
    if (!U.Visible || !U.UnitAction) return;
    const float x = U.PositionF.X + U.GetSlide(0) - 0.5f, y = U.PositionF.Y + U.GetSlide(1) - 0.4f;
    const uint32_t color = PlayersContext().FlagColor(U.Owner);
    const TAnimKind act = U.UnitAction->ActionType;
    TAnimKind body = ua_Walk;
    bool drawBody = true;
    // These range tests rely on the order of the TAnimKind values. An action from ua_WalkArm to
    // ua_WalkBooty2 keeps the walking body and is drawn over it as a second sprite.
    if (act >= ua_Work && act <= ua_Eat)
        body = act;
    else if (act == ua_Unknown)
        drawBody = false;
    if (drawBody) gRenderPool->QueueUnitSprite(U.UnitType, body, U.Direction, U.AnimStep, color, x, y, true);
    if (act == ua_Walk) {
        if (UnitDatOf(U.UnitType).SupportsAction(ua_WalkArm))
            gRenderPool->QueueUnitSprite(U.UnitType, ua_WalkArm, U.Direction, U.AnimStep, color, x, y, false);
    } else if (act >= ua_WalkArm && act <= ua_WalkBooty2)
        gRenderPool->QueueUnitSprite(U.UnitType, act, U.Direction, U.AnimStep, color, x, y, false);
    if (U.Thought != tb_None) gRenderPool->QueueThoughtBubble(U.Thought, x, y);
}
