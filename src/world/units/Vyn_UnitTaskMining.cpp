/*
 * Runs a citizen's production cycle from a work plan, with Phase choosing the step and Phase2
 * counting the house activities. A plan without a walk jumps from phase 0 to the house work;
 * otherwise the citizen goes out, changes the land in phase 6 and comes home first. Inputs are
 * taken when the house work starts and products are added when it ends, so a task dropped in
 * between has used its wares for nothing. The land can change during a walk, so the work place is
 * tested again on the way and on arrival.
 */
#include "Vyn_UnitTaskMining.h"

#include <algorithm>

#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Math.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitActionGoInOut.h"

namespace {

// Phases of one cycle: 0..8 outdoors, 9..30 one house activity each, 31 products and rest.
constexpr uint8_t PHASE_HOUSE_WORK = 9;
constexpr uint8_t PHASE_PRODUCTS = 31;
// Any phase above PHASE_PRODUCTS makes the next Execute finish the task.
constexpr uint8_t PHASE_GIVE_UP = 99;

// The result can be null, so callers test it before counting wares.
TVynPlayerStats* StatsOf(int8_t Owner) {
    return PlayersContext().PlayerStats(Owner);
}

} // namespace

TTaskMining::TTaskMining(TVynUnit* Citizen, TWareKind Product)
    : TUnitTask(Citizen, utk_Mining), WorkPlan(std::make_unique<TUnitWorkPlan>()) {
    TVynHouse* home = Unit->Home;
    VYN_ASSERT(home != nullptr, "Mining without a home");
    // The choice between cutting and planting is made from the home's stock at this moment and is
    // not renewed during the cycle.
    WorkPlan->FindPlan(*Unit, home->HouseKind, Product, PointBelow(home->GetEntrance()),
                       ChooseToCutOrPlant(*home));
}

TTaskMining::TTaskMining(TVynMemoryStream& S, TVynUnit* Owner)
    : TUnitTask(S, Owner), WorkPlan(std::make_unique<TUnitWorkPlan>()) {
    WorkPlan->Load(S);
    BeastID = S.ReadByte();
    if (BeastID > 5) throw EStreamError("Mining task: bad beast " + std::to_string(BeastID));
}

void TTaskMining::Save(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    WorkPlan->Save(S);
    S.WriteByte(BeastID);
}

void TTaskMining::Retire() {
    TVynHouse* home = Unit ? Unit->Home : nullptr;
    // Only a home still at work is set idle, so one left empty for outdoor work keeps that state.
    if (home && !home->IsDestroyed && home->GetActionState() == hst_Work) home->SetActionState(hst_Idle);
    TUnitTask::Retire();
}

TPlantAct TTaskMining::ChooseToCutOrPlant(const TVynHouse& Home) {
    switch (Home.HouseKind) {
    case hk_Farm:
        // With 4 corn in the output either act will do; with 5 the farm asks for sowing only. The
        // woodcutter's mode 1 uses the same limit for trunks.
        return Home.GetOutputCount(wk_Corn) < 5 ? ta_Any : ta_Plant;
    case hk_Woodcutters:
        switch (Home.GetWoodcutterMode()) {
        case 0:
            return ta_Cut;
        case 1:
            return Home.GetOutputCount(wk_Trunk) < 5 ? ta_Any : ta_Plant;
        default:
            return ta_Any;
        }
    default:
        return ta_Any;
    }
}

std::string TTaskMining::GetActivityText() const {
    static const int16_t TEXTS[8] = {-1, 2770, 2763, 2777, 2776, 2775, 2774, 2778};
    const uint8_t s = WorkPlan->GatheringScript;
    // Entry 0 of TEXTS is a filler, so only scripts 1 to 7 may index it.
    if (s < 1 || s > 7) return "Unknown";
    return GameContext().GetText(TEXTS[s]);
}

bool TTaskMining::ResourceExists() {
    TUnitWorkPlan& p = *WorkPlan;
    const TTerrain& t = *gTerrain;
    switch (p.GatheringScript) {
    case ga_WoodcutterCut: {
        // Loc is where the woodcutter stands; the tree is on the corner of that tile towards
        // WorkDir, the same vertex that phase 6 fells.
        const TVynPoint tree = TileCornerVertex(p.Loc, p.WorkDir);
        return t.VertexInsideMap(tree) && t.ObjectIsTreeStage(tree, 4) && t.Land(tree).TreeAge >= 40;
    }
    case ga_WoodcutterPlant:
        return t.CheckPassability(p.Loc, CanPlantTrees);
    case ga_FarmerSow:
        return t.IsCornFieldAt(p.Loc) && t.Land(p.Loc).FieldAge == 0;
    case ga_FarmerCorn:
        if (!t.IsCornFieldAt(p.Loc)) return false;
        // An age of 255 is ripe and 0 is bare. A field in between, say at 100, can be neither cut
        // nor sown, so the place is lost.
        if (t.Land(p.Loc).FieldAge == 255) return true;
        if (t.Land(p.Loc).FieldAge != 0) return false;
        // Harvested meanwhile: sow it instead.
        p.TurnIntoSowing();
        return true;
    case ga_FarmerWine:
        return t.IsWineFieldAt(p.Loc) && t.Land(p.Loc).FieldAge == 255;
    case ga_FisherCatch:
        // The true makes this a test; phase 6 passes false to take the fish.
        return t.CatchFish(MakePointDir(p.Loc, p.WorkDir), true);
    case ga_StoneCutter:
        // The stone lies one tile above the cutter, and Y > 1 keeps that row at 1 or higher.
        return p.Loc.Y > 1 && t.StoneAmountAt(p.Loc.X, p.Loc.Y - 1) > 0;
    default:
        return true;
    }
}

void TTaskMining::FindAnotherWorkPlan() {
    TUnitWorkPlan& p = *WorkPlan;
    const TVynPoint oldLoc = p.Loc;
    const TVynDirection oldDir = p.WorkDir;
    // Execute raises Phase after this method returns. So 0 becomes 1 and the citizen walks
    // straight to the new place without leaving the house again, while 99 becomes 100 and ends the
    // task.
    if (p.FindDifferentResource(*Unit, PointBelow(Unit->Home->GetEntrance()), oldLoc)) {
        VYN_ASSERT(!SamePoint(oldLoc, p.Loc) || oldDir != p.WorkDir, "Work place did not change");
        Phase = 0; // the walk of phase 1 follows
    } else
        Phase = PHASE_GIVE_UP;
    Unit->SetActionLockedStay(0, p.WalkToAnim, true);
}

bool TTaskMining::WalkShouldAbandon() {
    VYN_ASSERT(IsCitizenKind(Unit->UnitType), "Assertion failure");
    // Phase was raised when the walk was set, so the walk started by phase 1 runs while Phase is
    // 2. Other walks, such as the one home, are not abandoned.
    if (Phase != 2) return false;
    const TUnitWorkPlan& p = *WorkPlan;
    return gTerrain->TileIsLocked(p.Loc) || !ResourceExists() ||
           !CitizenCanWorkAt(*Unit, p.Loc, p.GatheringScript);
}

TTaskOutcome TTaskMining::HouseActivityStep(TVynHouse& H) {
    const TUnitWorkPlan& p = *WorkPlan;
    // Phase2 counts from 1. With an ActCount of 3, values 1 to 3 play an activity and 4 goes on to
    // the products; an ActCount of 0 goes there at once.
    if (p.ActCount < Phase2) {
        Phase = PHASE_PRODUCTS;
        Unit->SetActionLockedStay(0, ua_Walk, true);
        return tr_Running;
    }
    const TWorkPlanAct& act = p.HouseAct[Phase2 - 1];
    if (H.Action) H.Action->SetWorkPhase(act.Act);
    // The last activity of several is one tick shorter, so the cycle ends on its last frame.
    const int32_t less = Phase2 == p.ActCount && Phase2 != 1 ? 2 : 1;
    // For an activity of 30 ticks this gives 29, or 28 when it is the last of several.
    Unit->SetActionLockedStay(int32_t(act.Ticks) - less, ua_Walk, true);
    // Execute returns this method's result directly and does not reach its own Phase++, so the
    // phase is raised here.
    Phase++;
    return tr_Running;
}

TTaskOutcome TTaskMining::Execute() {
    TVynHouse* H = Unit->Home;
    if (!H || H->IsDestroyed) return tr_Finished;
    if (Phase > PHASE_PRODUCTS) return tr_Finished;
    TUnitWorkPlan& p = *WorkPlan;
    TTerrain& t = *gTerrain;
    switch (Phase) {
    case 0:
        // Phase is set to its exact target, so this branch must return before the Phase++ at the
        // end.
        if (!p.HasToWalk) {
            Phase = PHASE_HOUSE_WORK;
            Unit->SetActionLockedStay(0, ua_Walk, true);
            return tr_Running;
        }
        H->SetActionState(hst_Empty);
        Unit->SetActionGoInOut(p.WalkToAnim, GO_OUTSIDE, H);
        break;
    case 1:
        Unit->SetActionWalkToSpot(p.Loc, p.WalkToAnim, true);
        break;
    case 2:
        // The order of the tests matters: ResourceExists may turn a harvest into sowing, and
        // CitizenCanWorkAt must then judge the new script.
        if (SamePoint(Unit->CurrPosition, p.Loc) && ResourceExists() &&
            CitizenCanWorkAt(*Unit, p.Loc, p.GatheringScript))
            Unit->SetActionLockedStay(0, p.WalkToAnim);
        else
            FindAnotherWorkPlan();
        break;
    case 3:
        if (Unit->UnitType == uk_Fisher) {
            if (p.WorkDir != dir_NA) Unit->SetDirection(p.WorkDir);
            Unit->SetActionLockedStay(13, ua_Work1);
        } else
            Unit->SetActionLockedStay(0, p.WalkToAnim);
        break;
    case 4: {
        if (p.WorkDir != dir_NA) Unit->SetDirection(p.WorkDir);
        const TVynUnitDatClass& dat = UnitDatOf(Unit->UnitType);
        // A direction without frames for this work cannot be shown, so the unit turns to the first
        // one that has more than one frame. If there is none, it keeps its direction.
        if (dat.ActionAnimation(p.WorkType, Unit->Direction).Count == 0)
            for (int d = dir_N; d <= dir_NW; d++)
                if (dat.ActionAnimation(p.WorkType, d).Count > 1) {
                    Unit->SetDirection(TVynDirection(d));
                    break;
                }
        // The stay covers whole runs of the animation: 8 frames with a WorkCyc of 5 give 40 ticks.
        // Without frames, steps is 1 and the stay is WorkCyc ticks.
        const int32_t steps = std::max<int32_t>(1, dat.ActionAnimation(p.WorkType, Unit->Direction).Count);
        Unit->SetActionLockedStay(CheckedMul(steps, p.WorkCyc), p.WorkType);
        break;
    }
    case 5:
        if (p.GatheringScript == ga_WoodcutterCut)
            Unit->SetActionLockedStay(10, p.WorkType, true, 5); // the tree falls
        else if (Unit->UnitType == uk_Fisher)
            Unit->SetActionLockedStay(15, ua_Work);
        else
            Unit->SetActionLockedStay(0, p.WorkType, true, 0);
        break;
    case 6: {
        // Outdoor work takes effect only here, after its animation, so a task that ends earlier
        // leaves the tree, field or stone as it was.
        switch (p.GatheringScript) {
        case ga_WoodcutterCut:
            t.FallTree(TileCornerVertex(p.Loc, p.WorkDir));
            break;
        case ga_WoodcutterPlant:
            // The place was last tested in phase 2 and may have been taken during the work, so
            // planting tests it once more.
            if (CitizenCanWorkAt(*Unit, p.Loc, ga_WoodcutterPlant))
                t.PlaceTree(p.Loc, t.ChooseTreeToPlant(p.Loc));
            break;
        case ga_FarmerSow:
            t.SowCorn(p.Loc);
            break;
        case ga_FarmerCorn:
            t.CutCorn(p.Loc);
            break;
        case ga_FarmerWine:
            t.SetVines(p.Loc);
            break;
        case ga_FisherCatch:
            t.CatchFish(MakePointDir(p.Loc, p.WorkDir), false);
            // The stay set below reads WorkType, so the fisher already waits in this animation.
            p.WorkType = ua_WalkTool;
            break;
        case ga_StoneCutter:
            t.DecStoneDeposit(MakePoint(p.Loc.X, uint16_t(p.Loc.Y - 1)));
            break;
        default:
            break;
        }
        // The woodcutter holds the same frame that phase 5 showed while the tree fell.
        const uint8_t frame = p.GatheringScript == ga_WoodcutterCut ? 5 : 0;
        Unit->SetActionLockedStay(p.AfterWorkDelay, p.WorkType, true, frame);
        break;
    }
    case 7:
        Unit->SetActionWalkToSpot(PointBelow(H->GetEntrance()), p.WalkFromAnim, true);
        Unit->Thought = tb_GoingHome;
        break;
    case 8:
        Unit->SetActionGoInOut(p.WalkFromAnim, GO_INSIDE, H);
        break;
    case PHASE_HOUSE_WORK: {
        Unit->Thought = tb_None;
        // HouseActivityStep indexes the activities with Phase2 - 1, so this must be set before the
        // first call.
        Phase2 = 1;
        H->SetActionState(hst_Work);
        TVynPlayerStats* stats = StatsOf(Unit->Owner);
        for (auto [ware, count] : {std::pair{p.Resource1, p.Count1}, std::pair{p.Resource2, p.Count2}}) {
            if (ware == wk_None) continue;
            H->TakeWareFromInput(ware, count);
            if (stats) stats->AddWareConsumed(ware, count);
        }
        if (H->Action) H->Action->AddActivity(HouseActivityBit(ha_Smoke));
        // The swine breeder feeds and takes its beast now. The horse breeder feeds at its second
        // activity and takes the beast with the products, so BeastID has to last between phases
        // and is saved.
        if (p.GatheringScript == ga_SwineBreeder) {
            BeastID = H->FeedBeasts();
            H->TakeBeast(BeastID);
        }
        return HouseActivityStep(*H);
    }
    case PHASE_PRODUCTS: {
        if (p.GatheringScript == ga_HorseBreeder) H->TakeBeast(BeastID);
        bool produced = true;
        // A mine yields only if its deposit could be lowered, and a breeder only if BeastID is not
        // 0. Otherwise the cycle ends without products, though its inputs are spent.
        switch (p.GatheringScript) {
        case ga_CoalMiner:
            produced = t.DecOreDeposit(p.Loc, wk_Coal);
            break;
        case ga_IronMiner:
            produced = t.DecOreDeposit(p.Loc, wk_IronOre);
            break;
        case ga_GoldMiner:
            produced = t.DecOreDeposit(p.Loc, wk_GoldOre);
            break;
        case ga_HorseBreeder:
        case ga_SwineBreeder:
            produced = BeastID != 0;
            break;
        default:
            break;
        }
        if (produced) {
            TVynPlayerStats* stats = StatsOf(Unit->Owner);
            for (auto [ware, count] :
                 {std::pair{p.Product1, p.ProdCount1}, std::pair{p.Product2, p.ProdCount2}}) {
                H->AddWareToOutput(ware, count);
                H->SetLastOrderedWare(ware);
                if (stats) stats->AddWareProduced(ware, count);
            }
        }
        H->SetActionState(hst_Idle);
        Unit->SetActionLockedStay(p.AfterWorkIdle - 1, ua_Walk, true);
        break;
    }
    default: // 10..30
        // Phase2 keeps step with Phase: phase 10 plays activity 2 and phase 30 would play activity
        // 22.
        Phase2++;
        if (p.GatheringScript == ga_HorseBreeder && Phase2 == 2) BeastID = H->FeedBeasts();
        return HouseActivityStep(*H);
    }
    Phase++;
    return tr_Running;
}
