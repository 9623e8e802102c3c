#pragma once
// One production cycle of a citizen in its home, decided when the cycle starts: whether and where
// to go out, the animations and their lengths, the wares taken from the inputs and put in the
// outputs, the house animations played inside and the rest that follows.
#include <cstdint>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"

class TVynMemoryStream;
class TVynUnit;

enum TGatherScript : uint8_t {
    ga_None,
    ga_WoodcutterCut,
    ga_WoodcutterPlant,
    ga_FarmerSow,
    ga_FarmerCorn,
    ga_FarmerWine,
    ga_FisherCatch,
    ga_StoneCutter,
    ga_CoalMiner,
    ga_GoldMiner,
    ga_IronMiner,
    ga_HorseBreeder,
    ga_SwineBreeder
};
constexpr uint8_t GATHER_SCRIPT_MAX = ga_SwineBreeder;

// The mining task plays one house activity per phase, in phases 9..30.
constexpr int WORK_PLAN_MAX_ACTS = 22;

struct TWorkPlanAct {
    THouseActivity Act = ha_Work1;
    uint16_t Ticks = 0;
};

// A citizen may work on the tile: planting trees is not allowed under a house plan of the owner or
// of an ally; every other work is.
bool CitizenCanWorkAt(const TVynUnit& Unit, TVynPoint P, TGatherScript Kind);

class TUnitWorkPlan {
public:
    THouseKind HouseKind = hk_None;
    bool IsIssued = false;
    bool HasToWalk = false;
    TVynPoint Loc{};
    TAnimKind WalkToAnim = ua_Walk;
    TAnimKind WorkType = ua_Work;
    int32_t WorkCyc = 0;
    TVynDirection WorkDir = dir_NA;
    TGatherScript GatheringScript = ga_None;
    int32_t AfterWorkDelay = 0;
    TAnimKind WalkFromAnim = ua_Walk;
    TWareKind Resource1 = wk_None;
    uint8_t Count1 = 0;
    TWareKind Resource2 = wk_None;
    uint8_t Count2 = 0;
    uint8_t ActCount = 0;
    TWorkPlanAct HouseAct[WORK_PLAN_MAX_ACTS];
    TWareKind Product1 = wk_None;
    uint8_t ProdCount1 = 0;
    TWareKind Product2 = wk_None;
    uint8_t ProdCount2 = 0;
    int32_t AfterWorkIdle = 0;
    bool ResourceDepleted = false;

    // Back to the defaults; the house kind stays.
    void Clear();
    // Fills the plan for the unit working in a home of kind Home, making Product, with the outdoor
    // searches starting at Start (the tile below the entrance). A unit kind that works in no house
    // fails an assertion.
    void FindPlan(const TVynUnit& Unit, THouseKind Home, TWareKind Product, TVynPoint Start, TPlantAct Act);
    // A new work place when the old one became unusable; true when one was found.
    bool FindDifferentResource(const TVynUnit& Unit, TVynPoint Start, TVynPoint OldLoc);
    // A woodcutter's choice between felling and planting within Radius of Start.
    bool ChooseTree(const TVynUnit& Unit, TVynPoint Start, TVynPoint Avoid, TPlantAct Act, uint8_t Radius,
                    TVynPointDir& Place, TPlantAct& Chosen) const;

    // A corn field to be cut that is found empty is sown instead.
    void TurnIntoSowing();

    void WalkStyle(TVynPointDir Place, TAnimKind WalkTo, TAnimKind Work, int32_t Cycles, int32_t Delay,
                   TAnimKind WalkFrom, TGatherScript Script);
    // Ticks: the step count of the home's animation for the activity, times Cycles, rounded.
    void SubActAdd(THouseActivity Act, float Cycles);
    void ResourcePlan(TWareKind Res1, uint8_t Qty1, TWareKind Res2, uint8_t Qty2, TWareKind Prod1,
                      TWareKind Prod2 = wk_None);

    // After the marker "WorkPlan". A damaged record raises EStreamError and leaves the plan as it was.
    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);
};
