/*
 * Checks how the mayor of a computer player trains citizens, plans houses and lays roads and
 * fields. TTown gives one player open land with houses and units placed directly, and a test then
 * calls one of the mayor's steps by hand. The outcome is read from the school queues and from the
 * player's lists of house and field plans. The game tick comes from the test session, so rules
 * that depend on time are driven by setting it.
 */
#include <gtest/gtest.h>

#include "AITestSupport.h"
#include "TestGameSession.h"
#include "Vyn_AIMayor.h"
#include "Vyn_CityPlanner.h"
#include "Vyn_ResourceHouse.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"

using aifix::P;
using aifix::TAIWorld;

namespace {

// The members are built in the order written: the session and the world must stand before the
// references into them are bound.
struct TTown {
    TTestGameSession Session;
    TAIWorld W{1, 40, 30};
    TVynPlayer& Me = W.Player(0);
    TVynPlayerAIFull& AI = W.AI(0);
    TVynMayor& Mayor = *AI.Mayor;

    // With every house granted, no plan is held back because its kind is locked.
    TTown() { Me.Stats.HouseGranted.fill(true); }
    TVynHouseSchool* School(uint16_t X, uint16_t Y) {
        return static_cast<TVynHouseSchool*>(Me.AddHouse(hk_School, X, Y, true));
    }
    void Units(TUnitKind Kind, int N) {
        // Fills rows of 30 from (2, 28) upwards, so unit 30 stands at (2, 27). Each call starts at
        // (2, 28) again.
        for (int i = 0; i < N; i++) Me.AddUnit(Kind, P(uint16_t(2 + i % 30), uint16_t(28 - i / 30)), true, false);
    }
    int32_t Plans(uint8_t Kind) const {
        int32_t n = 0;
        for (int32_t i = 0; i < Me.BuildList.FieldworksList.FieldsCount; i++)
            if (Me.BuildList.FieldworksList.Fields[size_t(i)].FieldKind == Kind) n++;
        return n;
    }
};

TUnitKind Queued(const TVynHouseSchool* S) {
    // The tests find a school's first waiting trainee in slot 1 and the next one in slot 2.
    return S->Queue[1];
}

} // namespace

TEST(Mayor, SchoolsTrainTheHouseWorkersFirstThenSerfsWorkersAndRecruits) {
    TTown t;
    TVynHouseSchool* a = t.School(8, 8);
    TVynHouseSchool* b = t.School(16, 8);
    t.Me.AddHouse(hk_Sawmill, 24, 8, true);
    const TUnitKind carpenter = HouseDatOf(hk_Sawmill).WorkerKind();
    ASSERT_NE(carpenter, uk_None);
    // One pass gives each idle school one trainee: the first takes the missing carpenter, and the
    // second goes on to the next need.
    t.Mayor.TrainCitizens();
    EXPECT_EQ(Queued(a), carpenter);
    // Three houses want three serfs.
    EXPECT_EQ(Queued(b), uk_Serf);
    // A school with anything queued is left alone.
    t.Mayor.TrainCitizens();
    EXPECT_EQ(a->Queue[2], uk_None);
    EXPECT_EQ(b->Queue[2], uk_None);

    TTown u;
    TVynHouseSchool* s = u.School(8, 8);
    u.AI.Setup.WorkerCount = 2;
    u.AI.Setup.RecruitDelay = 100;
    u.AI.Setup.RecruitFactor = 2;
    u.Me.AddHouse(hk_Barracks, 20, 8, true);
    u.Units(uk_Serf, 2); // two houses, two serfs
    u.Mayor.TrainCitizens();
    EXPECT_EQ(Queued(s), uk_Worker);
    // The queue must be emptied before each further step, because a school with a trainee waiting
    // is passed over.
    s->RemoveUnitFromQueue(1);
    u.Units(uk_Worker, 2);
    // One tick short of RecruitDelay; serfs and workers are complete, so only a recruit could be
    // queued.
    u.Session.Tick = 99;
    u.Mayor.TrainCitizens();
    EXPECT_TRUE(s->IsQueueEmpty()); // before the recruits' tick
    u.Session.Tick = 100;
    u.Mayor.TrainCitizens();
    EXPECT_EQ(Queued(s), uk_Recruit);
    s->RemoveUnitFromQueue(1);
    // Two recruits are enough for one barracks with a factor of 2.
    u.Units(uk_Recruit, 2);
    u.Mayor.TrainCitizens();
    EXPECT_TRUE(s->IsQueueEmpty());
}

TEST(Mayor, TheSerfFactorDividesTheHousesRoundingHalvesToEven) {
    // Five houses: factor 4 wants Round(12.5) = 12, factor 20 wants Round(2.5) = 2.
    for (auto [factor, wanted] : {std::pair{4, 12}, std::pair{20, 2}}) {
        TTown t;
        // The number wanted is ten times the houses divided by the factor: 50 / 4 = 12.5 and 50 /
        // 20 = 2.5.
        t.AI.Setup.SerfFactor = uint8_t(factor);
        // Without this a satisfied need for serfs would be followed by a worker, and the queue
        // would not stay empty.
        t.AI.Setup.WorkerCount = 0;
        TVynHouseSchool* s = t.School(8, 8);
        for (uint16_t x : {16, 24, 32}) t.Me.AddHouse(hk_Store, x, 8, true);
        t.Me.AddHouse(hk_Store, 8, 16, true);
        // One serf short of the number first, then exactly the number. Rounding halves up would
        // want 13 and 3, and the last check would find another serf queued.
        t.Units(uk_Serf, wanted - 1);
        t.Mayor.TrainCitizens();
        EXPECT_EQ(Queued(s), uk_Serf) << factor;
        s->RemoveUnitFromQueue(1);
        t.Units(uk_Serf, 1);
        t.Mayor.TrainCitizens();
        EXPECT_TRUE(s->IsQueueEmpty()) << factor;
    }
}

TEST(Mayor, AStorePlanGetsARoadToTownAndTheRoadBlockRoundItsEntrance) {
    TTown t;
    t.School(20, 10);
    t.Mayor.PlanNextHouses();
    ASSERT_EQ(t.Me.Stats.GetHouseWip(hk_Store), 1);
    const THousePlan& plan = t.Me.BuildList.HousePlanList.Plans[0];
    ASSERT_EQ(plan.HouseKind, hk_Store);
    // The plan stores the house's own location; its entrance is moved sideways by the door offset.
    const TVynPoint e = MakePoint(uint16_t(plan.Loc.X + HouseDatOf(hk_Store).Dat.DoorOffsetX), plan.Loc.Y);
    int32_t block = 0;
    for (int y = e.Y - 3; y <= e.Y + 2; y++)
        for (int x = e.X - 2; x <= e.X + 2; x++) {
            const TVynPoint p = P(uint16_t(x), uint16_t(y));
            // Tiles under the planned house cannot carry a road, so they are left out of the
            // count.
            if (t.Me.BuildList.HousePlanList.HasPlan(p)) continue;
            EXPECT_EQ(t.Me.BuildList.FieldworksList.HasField(p), ft_Road) << x << "," << y;
            block++;
        }
    // The block has 5 by 6 = 30 tiles, so at most nine may fall under the house. The count also
    // keeps the loop from passing with nothing checked.
    EXPECT_GT(block, 20);
    // The tile below the entrance leads on to the school.
    EXPECT_EQ(t.Me.BuildList.FieldworksList.HasField(PointBelow(e)), ft_Road);
}

TEST(Mayor, ThreeOpenPlansStopEveryRule) {
    TTown t;
    t.School(20, 10);
    // Houses under construction count towards the limit just as plans not yet begun do.
    for (uint16_t x : {8, 16, 30}) t.Me.AddHouseWIP(hk_Inn, P(x, 22));
    t.Mayor.PlanNextHouses();
    EXPECT_EQ(t.Me.BuildList.HousePlanList.PlansCount, 0);
    // Asking for a certain kind directly does not get round the limit either.
    t.Mayor.PlaceHousePlan(hk_Store);
    EXPECT_EQ(t.Me.BuildList.HousePlanList.PlansCount, 0);
}

TEST(Mayor, AFarmGetsItsSixteenNearestCornPlans) {
    TTown t;
    t.School(20, 10);
    t.Mayor.PlaceHousePlan(hk_Farm);
    ASSERT_EQ(t.Me.Stats.GetHouseWip(hk_Farm), 1);
    EXPECT_EQ(t.Plans(ft_Corn), 16);
    const THousePlan& plan = t.Me.BuildList.HousePlanList.Plans[0];
    const TVynPoint e = MakePoint(uint16_t(plan.Loc.X + HouseDatOf(hk_Farm).Dat.DoorOffsetX), plan.Loc.Y);
    // Every corn plan lies in the four rows below; every tile left free of the block is no nearer.
    uint32_t farthest = 0;
    // The order in which tiles are picked: one column sideways weighs as much as three rows,
    // measured from two rows below the entrance. The tile at (+1, +4) from the entrance gets 3 + 2
    // = 5, the one at (0, +4) only 2.
    const auto tag = [&](int X, int Y) { return uint32_t(3 * std::abs(X - e.X) + std::abs(Y - e.Y - 2)); };
    for (const TFieldWork& f : t.Me.BuildList.FieldworksList.Fields) {
        // The same list holds the road plans.
        if (f.FieldKind != ft_Corn) continue;
        {
            EXPECT_GE(f.Loc.Y, e.Y + 1);
            EXPECT_LE(f.Loc.Y, e.Y + 4);
            EXPECT_LE(std::abs(f.Loc.X - e.X), 3);
            farthest = std::max(farthest, tag(f.Loc.X, f.Loc.Y));
        }
    }
    for (int y = e.Y + 1; y <= e.Y + 4; y++)
        for (int x = e.X - 3; x <= e.X + 3; x++)
            if (t.Me.CanAddFieldPlan(P(uint16_t(x), uint16_t(y)), ft_Corn)) {
                // Equal distance is allowed, since a tie at the edge may go to either tile.
                EXPECT_GE(tag(x, y), farthest);
            }
}

TEST(Mayor, WithoutBuildingItStillTrainsAndTheStoreRoadsComeOnceAtTwentyOneCitizens) {
    TTown t;
    t.AI.Setup.BuildAllowed = false;
    TVynHouseSchool* s = t.School(8, 8);
    t.Mayor.UpdateState();
    EXPECT_EQ(Queued(s), uk_Serf);
    EXPECT_EQ(t.Me.BuildList.HousePlanList.PlansCount, 0);

    TTown u;
    TVynHouse* store = u.Me.AddHouse(hk_Store, 20, 12, true);
    // Twenty citizens are one too few, so nothing is laid and the flag stays clear for a later
    // try.
    u.Units(uk_Serf, 20);
    u.Mayor.CheckStoreRoads();
    EXPECT_FALSE(u.Mayor.StoreRoadsDone);
    EXPECT_EQ(u.Plans(ft_Road), 0);
    u.Units(uk_Serf, 1);
    u.Mayor.CheckStoreRoads();
    EXPECT_TRUE(u.Mayor.StoreRoadsDone);
    const TVynPoint e = store->GetEntrance();
    EXPECT_EQ(u.Me.BuildList.FieldworksList.HasField(P(e.X - 2, e.Y + 2)), ft_Road);
    const int32_t roads = u.Plans(ft_Road);
    EXPECT_GT(roads, 10);
    // Taking one road plan away shows whether the second call lays the roads again: the count must
    // stay one lower.
    u.Me.BuildList.FieldworksList.RemFieldPlan(P(e.X - 2, e.Y + 2));
    u.Mayor.CheckStoreRoads();
    EXPECT_EQ(u.Plans(ft_Road), roads - 1);
}

TEST(Mayor, NoRoadWithoutAnyHouse) {
    TTown t;
    // A road needs a house to lead to; with none the call reports failure.
    EXPECT_FALSE(t.Mayor.ConnectToRoad(P(10, 10)));
}
