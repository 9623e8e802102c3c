#include <gtest/gtest.h>

#include <optional>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceHouse.h"
#include "WorldFixture.h"
#include "units/Vyn_UnitTaskMining.h"
#include "units/Vyn_UnitWorkPlan.h"

using worldfix::P;
using worldfix::TFishHooks;
using worldfix::TTestWorld;

namespace {

// A map with a work place for every outdoor plan round the start tile (12, 12): a grown tree, ore of
// each kind, a ripe and an empty corn field, a ripe vineyard, a stone and a lake.
std::unique_ptr<TTestWorld> WorkWorld() {
    std::vector<std::string> rows(20, std::string(24, '.'));
    rows[8][13] = 'T';             // tree at (14, 9)
    for (int y = 15; y <= 17; y++) // lake round (21, 17)
        for (int x = 19; x <= 22; x++) rows[size_t(y)][size_t(x)] = '~';
    auto w = std::make_unique<TTestWorld>(rows);
    worldfix::UseWalkableTrees(w->Terrain);
    TTerrain& t = w->Terrain;
    t.Land(P(12, 10)).Terrain = 152; // coal, richness 1
    t.Land(P(11, 8)).Terrain = 148;  // iron ore
    t.Land(P(13, 7)).Terrain = 144;  // gold ore
    t.Land(P(10, 5)).Terrain = 130;  // stone
    t.SetField(P(8, 14), 0, ft_Corn);
    t.Land(P(8, 14)).FieldAge = 255;
    t.SetField(P(9, 15), 0, ft_Corn);
    t.SetField(P(16, 14), 0, ft_Wine);
    t.Land(P(16, 14)).FieldAge = 255;
    const TVynRect all = MakeRect(1, 1, int16_t(t.MapX), int16_t(t.MapY));
    t.UpdatePassability(all);
    t.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
    return w;
}

struct TActs {
    THouseActivity Act;
    float Cycles;
};

struct TOutdoor {
    TAnimKind WalkTo, Work;
    int32_t Cycles, Delay;
    TAnimKind WalkFrom;
};

struct TRow {
    const char* Name;
    TUnitKind Unit;
    THouseKind House;
    TWareKind Product; // the ordered ware; none where the house makes one thing
    TPlantAct Act;
    TWareKind Res1;
    uint8_t Count1;
    TWareKind Res2;
    uint8_t Count2;
    TWareKind Prod1, Prod2;
    std::vector<TActs> Acts;
    TGatherScript Script;
    std::optional<TOutdoor> Out;
    TVynPoint Loc; // 0:0: checked by the row's own test below
};

std::vector<TActs> Times(int N, std::initializer_list<THouseActivity> Acts) {
    std::vector<TActs> r;
    for (int i = 0; i < N; i++)
        for (THouseActivity a : Acts) r.push_back({a, 1});
    return r;
}

std::vector<TActs> operator+(std::vector<TActs> A, const std::vector<TActs>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

const TVynPoint ANY{0, 0};

} // namespace

TEST(WorkPlan, EveryRowOfTheTable) {
    // clang-format off
    const std::vector<TActs> mine23 = {{ha_Work1, 1}, {ha_Work2, 23}, {ha_Work5, 1}};
    const std::vector<TActs> mine24 = {{ha_Work1, 1}, {ha_Work2, 24}, {ha_Work5, 1}};
    const std::vector<TActs> smithy = Times(4, {ha_Work2, ha_Work3, ha_Work4}) + std::vector<TActs>{{ha_Work2, 1}, {ha_Work5, 1}};
    const std::vector<TActs> weapons = std::vector<TActs>{{ha_Work1, 1}} + Times(3, {ha_Work2, ha_Work3, ha_Work4}) +
                                       std::vector<TActs>{{ha_Work5, 1}};
    const std::vector<TActs> armor = Times(4, {ha_Work2, ha_Work3, ha_Work4}) + std::vector<TActs>{{ha_Work2, 0.25f}};
    const std::vector<TRow> rows = {
        {"woodcutter cutting", uk_Woodcutter, hk_Woodcutters, wk_None, ta_Cut, wk_None, 0, wk_None, 0, wk_Trunk,
         wk_None, {}, ga_WoodcutterCut, TOutdoor{ua_WalkBooty, ua_Work, 15, 20, ua_WalkTool2}, P(13, 8)},
        {"woodcutter planting", uk_Woodcutter, hk_Woodcutters, wk_None, ta_Plant, wk_None, 0, wk_None, 0, wk_None,
         wk_None, {}, ga_WoodcutterPlant, TOutdoor{ua_WalkTool, ua_Work, 12, 0, ua_Walk}, ANY},
        {"coal miner", uk_Miner, hk_CoalMine, wk_None, ta_Any, wk_None, 0, wk_None, 0, wk_Coal, wk_None, mine23,
         ga_CoalMiner, std::nullopt, P(12, 10)},
        {"iron miner", uk_Miner, hk_IronMine, wk_None, ta_Any, wk_None, 0, wk_None, 0, wk_IronOre, wk_None, mine24,
         ga_IronMiner, std::nullopt, P(11, 8)},
        {"gold miner", uk_Miner, hk_GoldMine, wk_None, ta_Any, wk_None, 0, wk_None, 0, wk_GoldOre, wk_None, mine24,
         ga_GoldMiner, std::nullopt, P(13, 7)},
        {"swine breeder", uk_AnimalBreeder, hk_SwineStable, wk_None, ta_Any, wk_Corn, 1, wk_None, 0, wk_Pig, wk_Skin,
         Times(4, {ha_Work2, ha_Work3}) + std::vector<TActs>{{ha_Work2, 1}}, ga_SwineBreeder, std::nullopt, ANY},
        {"horse breeder", uk_AnimalBreeder, hk_HorseStable, wk_None, ta_Any, wk_Corn, 1, wk_None, 0, wk_Horse, wk_None,
         Times(1, {ha_Work1, ha_Work2, ha_Work3, ha_Work4, ha_Work5}), ga_HorseBreeder, std::nullopt, ANY},
        {"farmer cutting", uk_Farmer, hk_Farm, wk_None, ta_Cut, wk_None, 0, wk_None, 0, wk_Corn, wk_None, {},
         ga_FarmerCorn, TOutdoor{ua_WalkTool, ua_Work, 6, 0, ua_WalkBooty}, P(8, 14)},
        {"farmer sowing", uk_Farmer, hk_Farm, wk_None, ta_Plant, wk_None, 0, wk_None, 0, wk_None, wk_None, {},
         ga_FarmerSow, TOutdoor{ua_Walk, ua_Work1, 10, 0, ua_Walk}, P(9, 15)},
        {"vine farmer", uk_Farmer, hk_Vineyard, wk_None, ta_Any, wk_None, 0, wk_None, 0, wk_Wine, wk_None,
         {{ha_Work1, 1}, {ha_Work2, 11}, {ha_Work5, 1}}, ga_FarmerWine,
         TOutdoor{ua_WalkTool2, ua_Work2, 5, 0, ua_WalkBooty2}, P(16, 14)},
        {"sawmill", uk_Carpenter, hk_Sawmill, wk_None, ta_Any, wk_Trunk, 1, wk_None, 0, wk_Timber, wk_None,
         {{ha_Work1, 1}, {ha_Work2, 25}, {ha_Work5, 1}}, ga_None, std::nullopt, ANY},
        {"leather armor", uk_Carpenter, hk_ArmorWorkshop, wk_LeatherArmor, ta_Any, wk_Leather, 1, wk_None, 0,
         wk_LeatherArmor, wk_None, armor, ga_None, std::nullopt, ANY},
        {"wooden shield", uk_Carpenter, hk_ArmorWorkshop, wk_WoodenShield, ta_Any, wk_Timber, 1, wk_None, 0,
         wk_WoodenShield, wk_None, armor, ga_None, std::nullopt, ANY},
        {"lance", uk_Carpenter, hk_WeaponWorkshop, wk_Lance, ta_Any, wk_Timber, 2, wk_None, 0, wk_Lance, wk_None,
         weapons, ga_None, std::nullopt, ANY},
        {"mill", uk_Baker, hk_Mill, wk_None, ta_Any, wk_Corn, 1, wk_None, 0, wk_Flour, wk_None, {{ha_Work2, 47}},
         ga_None, std::nullopt, ANY},
        {"bakery", uk_Baker, hk_Bakery, wk_None, ta_Any, wk_Flour, 1, wk_None, 0, wk_Bread, wk_None,
         Times(7, {ha_Work2, ha_Work3}), ga_None, std::nullopt, ANY},
        {"tannery", uk_Butcher, hk_Tannery, wk_None, ta_Any, wk_Skin, 1, wk_None, 0, wk_Leather, wk_None,
         {{ha_Work1, 1}, {ha_Work2, 29}}, ga_None, std::nullopt, ANY},
        {"butchery", uk_Butcher, hk_Butchery, wk_None, ta_Any, wk_Pig, 1, wk_None, 0, wk_Sausages, wk_None,
         std::vector<TActs>{{ha_Work1, 1}} + Times(6, {ha_Work2, ha_Work4, ha_Work3}), ga_None, std::nullopt, ANY},
        {"fisher", uk_Fisher, hk_FisherHut, wk_None, ta_Any, wk_None, 0, wk_None, 0, wk_Fish, wk_None, {},
         ga_FisherCatch, TOutdoor{ua_Walk, ua_Work2, 12, 0, ua_WalkTool}, ANY},
        {"stone cutter", uk_StoneCutter, hk_Quarry, wk_None, ta_Any, wk_None, 0, wk_None, 0, wk_Stone, wk_None,
         {{ha_Work1, 1}, {ha_Work2, 9}, {ha_Work5, 1}}, ga_StoneCutter, TOutdoor{ua_Walk, ua_Work, 8, 0, ua_WalkTool},
         P(10, 6)},
        {"iron shield", uk_Smith, hk_ArmorSmithy, wk_IronShield, ta_Any, wk_Steel, 1, wk_Coal, 1, wk_IronShield,
         wk_None, smithy, ga_None, std::nullopt, ANY},
        {"pike", uk_Smith, hk_WeaponSmithy, wk_Pike, ta_Any, wk_Steel, 1, wk_Coal, 1, wk_Pike, wk_None, weapons,
         ga_None, std::nullopt, ANY},
        {"iron smelter", uk_Smelter, hk_IronSmelter, wk_None, ta_Any, wk_IronOre, 1, wk_Coal, 1, wk_Steel, wk_None,
         Times(4, {ha_Work2, ha_Work3}) + std::vector<TActs>{{ha_Work2, 1}, {ha_Work3, 0.25f}}, ga_None, std::nullopt,
         ANY},
        {"gold smelter", uk_Smelter, hk_GoldSmelter, wk_None, ta_Any, wk_GoldOre, 1, wk_Coal, 1, wk_Gold, wk_None,
         Times(4, {ha_Work2, ha_Work3, ha_Work4}) + std::vector<TActs>{{ha_Work2, 1}, {ha_Work3, 0.1f}}, ga_None,
         std::nullopt, ANY},
    };
    // clang-format on

    auto w = WorkWorld();
    const uint16_t lake = w->Terrain.GetConnectID(wc_Fish, P(21, 17));
    TFishHooks fish({lake});
    const TVynPoint start = P(12, 12);
    uint16_t x = 1;
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        TVynUnit* u = w->Add(r.Unit, x++, 20);
        TUnitWorkPlan plan;
        SetRandomSeed(11);
        plan.FindPlan(*u, r.House, r.Product, start, r.Act);
        const TVynHouseDatClass& dat = HouseDatOf(r.House);
        EXPECT_EQ(plan.HouseKind, r.House);
        EXPECT_TRUE(plan.IsIssued);
        EXPECT_FALSE(plan.ResourceDepleted);
        EXPECT_EQ(plan.Resource1, r.Res1);
        EXPECT_EQ(plan.Count1, r.Count1);
        EXPECT_EQ(plan.Resource2, r.Res2);
        EXPECT_EQ(plan.Count2, r.Count2);
        EXPECT_EQ(plan.Product1, r.Prod1);
        EXPECT_EQ(plan.ProdCount1, r.Prod1 ? dat.Dat.ResProductionX : 0);
        EXPECT_EQ(plan.Product2, r.Prod2);
        EXPECT_EQ(plan.ProdCount2, r.Prod2 ? dat.Dat.ResProductionX : 0);
        EXPECT_EQ(plan.GatheringScript, r.Script);
        EXPECT_EQ(plan.AfterWorkIdle, dat.Dat.RestTime * 10);
        ASSERT_EQ(plan.ActCount, r.Acts.size());
        for (size_t i = 0; i < r.Acts.size(); i++) {
            EXPECT_EQ(plan.HouseAct[i].Act, r.Acts[i].Act) << i;
            EXPECT_EQ(plan.HouseAct[i].Ticks,
                      Round(dat.Dat.Animations[r.Acts[i].Act].Count * r.Acts[i].Cycles))
                << i;
        }
        EXPECT_EQ(plan.HasToWalk, r.Out.has_value());
        if (r.Out) {
            EXPECT_EQ(plan.WalkToAnim, r.Out->WalkTo);
            EXPECT_EQ(plan.WorkType, r.Out->Work);
            EXPECT_EQ(plan.WorkCyc, r.Out->Cycles);
            EXPECT_EQ(plan.AfterWorkDelay, r.Out->Delay);
            EXPECT_EQ(plan.WalkFromAnim, r.Out->WalkFrom);
        } else {
            EXPECT_EQ(plan.WalkToAnim, ua_Walk);
            EXPECT_EQ(plan.WalkFromAnim, ua_Walk);
            EXPECT_EQ(plan.WorkDir, dir_NA);
        }
        if (r.Loc.X) {
            EXPECT_EQ(plan.Loc, r.Loc);
        }
        switch (r.Script) {
        case ga_WoodcutterCut:
            EXPECT_EQ(plan.WorkDir, dir_SE) << "facing the tree's vertex";
            break;
        case ga_WoodcutterPlant:
            EXPECT_EQ(plan.WorkDir, dir_N);
            EXPECT_TRUE(w->Terrain.CheckPassability(plan.Loc, CanPlantTrees));
            break;
        case ga_FarmerWine:
        case ga_StoneCutter:
            EXPECT_EQ(plan.WorkDir, dir_N);
            break;
        case ga_FisherCatch:
            EXPECT_TRUE(w->Terrain.TileIsWater(StepInDirection(plan.Loc, plan.WorkDir).Loc));
            break;
        default:
            break;
        }
    }
    // The demo's armor workshop animates 10 steps: a quarter cycle rounds 2.5 to the even 2.
    EXPECT_EQ(HouseDatOf(hk_ArmorWorkshop).Dat.Animations[ha_Work2].Count, 10);
}

TEST(WorkPlan, PlansNotIssued) {
    const TVynPoint start = P(12, 12);
    TUnitWorkPlan plan;
    {
        auto w = WorkWorld();
        TVynUnit* baker = w->Add(uk_Baker, 1, 20);
        plan.FindPlan(*baker, hk_Sawmill, wk_None, start, ta_Any);
        EXPECT_FALSE(plan.IsIssued) << "a baker has no row for the sawmill";
        TVynUnit* carpenter = w->Add(uk_Carpenter, 2, 20);
        plan.FindPlan(*carpenter, hk_ArmorWorkshop, wk_IronArmor, start, ta_Any);
        EXPECT_FALSE(plan.IsIssued) << "not made in a workshop";
    }

    // Nothing within reach: the gatherers of finite resources report the depletion.
    TTestWorld empty(std::vector<std::string>(20, std::string(24, '.')));
    struct TCase {
        TUnitKind Unit;
        THouseKind House;
        bool Depleted;
    };
    const TCase cases[] = {{uk_Miner, hk_CoalMine, true},     {uk_Miner, hk_IronMine, true},
                           {uk_Miner, hk_GoldMine, true},     {uk_Fisher, hk_FisherHut, true},
                           {uk_StoneCutter, hk_Quarry, true}, {uk_Woodcutter, hk_Woodcutters, false},
                           {uk_Farmer, hk_Farm, false},       {uk_Farmer, hk_Vineyard, false}};
    uint16_t x = 1;
    for (const TCase& c : cases) {
        TVynUnit* u = empty.Add(c.Unit, x++, 20);
        plan.FindPlan(*u, c.House, wk_None, start, ta_Cut);
        EXPECT_FALSE(plan.IsIssued) << int(c.House);
        EXPECT_EQ(plan.ResourceDepleted, c.Depleted) << int(c.House);
    }

    TVynUnit* serf = empty.Add(uk_Serf, 20, 20);
    try {
        plan.FindPlan(*serf, hk_Bakery, wk_None, start, ta_Any);
        FAIL() << "a serf works in no house";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message().rfind("No work plan for ", 0), 0u) << e.Message();
    }
}

TEST(WorkPlan, ActivitiesFitTheTaskPhases) {
    TTestWorld w({"..", ".."}); // the house tables
    TUnitWorkPlan plan;
    plan.HouseKind = hk_Bakery;
    for (int i = 0; i < WORK_PLAN_MAX_ACTS; i++) plan.SubActAdd(ha_Work2, 1);
    EXPECT_THROW(plan.SubActAdd(ha_Work2, 1), EAssertionFailed);
    EXPECT_EQ(plan.ActCount, WORK_PLAN_MAX_ACTS);
}

TEST(WorkPlan, CutOrPlantByHome) {
    TTestWorld w(std::vector<std::string>(12, std::string(12, '.')));
    TVynHouse* farm = w.Houses().AddHouse(hk_Farm, 4, 5, 0, false);
    EXPECT_EQ(TTaskMining::ChooseToCutOrPlant(*farm), ta_Any);
    farm->AddWareToOutput(wk_Corn, 5);
    EXPECT_EQ(TTaskMining::ChooseToCutOrPlant(*farm), ta_Plant);
    TVynHouse* cutters = w.Houses().AddHouse(hk_Woodcutters, 9, 5, 0, false);
    EXPECT_EQ(TTaskMining::ChooseToCutOrPlant(*cutters), ta_Any);
    cutters->AddWareToOutput(wk_Trunk, 5);
    EXPECT_EQ(TTaskMining::ChooseToCutOrPlant(*cutters), ta_Plant);
    TVynHouse* mill = w.Houses().AddHouse(hk_Mill, 4, 10, 0, false);
    EXPECT_EQ(TTaskMining::ChooseToCutOrPlant(*mill), ta_Any);
}

// The woodcutter fells while many trees stand, and plants where a tree stood before free ground;
// never under a house plan of its own or an ally.
TEST(WorkPlan, ChooseTreeFellsOrPlants) {
    std::vector<std::string> rows(14, std::string(14, '.'));
    auto w = std::make_unique<TTestWorld>(rows);
    worldfix::UseWalkableTrees(w->Terrain);
    TVynUnit* u = w->Add(uk_Woodcutter, 1, 14);
    TUnitWorkPlan plan;
    TVynPointDir place{};
    TPlantAct act = ta_Any;
    // No trees: planting, on free ground.
    ASSERT_TRUE(plan.ChooseTree(*u, P(7, 7), P(0, 0), ta_Any, 10, place, act));
    EXPECT_EQ(act, ta_Plant);
    EXPECT_EQ(place.Dir, dir_N);
    // A stump is preferred to free ground.
    w->Terrain.Land(P(5, 9)).Obj = 37;
    w->Terrain.UpdatePassability(MakeRect(1, 1, 15, 15));
    for (int seed = 1; seed < 6; seed++) {
        SetRandomSeed(seed * 7919);
        ASSERT_TRUE(plan.ChooseTree(*u, P(7, 7), P(0, 0), ta_Plant, 10, place, act));
        EXPECT_EQ(place.Loc, P(5, 9));
    }
    // A house plan covering it sends the woodcutter to free ground.
    w->Players.HousePlans.insert(worldfix::TTestPlayers::PlanKey(0, P(5, 9)));
    ASSERT_TRUE(plan.ChooseTree(*u, P(7, 7), P(0, 0), ta_Plant, 10, place, act));
    EXPECT_NE(place.Loc, P(5, 9));
    EXPECT_FALSE(CitizenCanWorkAt(*u, P(5, 9), ga_WoodcutterPlant));
    EXPECT_TRUE(CitizenCanWorkAt(*u, P(5, 9), ga_FarmerSow));

    // More than eight trees: always felling, with no draw for the choice.
    for (uint16_t k = 0; k < 9; k++) {
        TTerrainTile& t = w->Terrain.Land(P(uint16_t(3 + k), 3));
        t.Obj = 90;
        t.TreeAge = 50;
    }
    w->Terrain.UpdatePassability(MakeRect(1, 1, 15, 15));
    w->Terrain.UpdateWalkConnect({wc_Walk, wc_Road, wc_Work}, MakeRect(1, 1, 15, 15), true);
    SetRandomSeed(5);
    ASSERT_TRUE(plan.ChooseTree(*u, P(7, 7), P(0, 0), ta_Any, 10, place, act));
    EXPECT_EQ(act, ta_Cut);
    const int32_t afterOneDraw = GetRandomSeed();
    SetRandomSeed(5);
    SeededRandom(1); // the pick among the felling spots only
    EXPECT_EQ(afterOneDraw, GetRandomSeed());
}
