/*
 * Exercises the collection of players and what hangs on it: alliances, goals, plans, units,
 * houses, fog of war, route searches and saving. Each test builds a small flat world, changes it
 * through a player or the collection, and checks the result on the terrain, in lists or in saved
 * bytes. The terrain, the random seed, gLocalPlayer and the AI factory are shared state, so the
 * order of set-up matters: a factory has to be registered before the players are created. Ticks
 * are passed in as numbers, which lets a test replay a stretch of time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "JobRecorder.h"
#include "Vyn_PathFinding.h"
#include "Vyn_PathFindingRoad.h"
#include "Vyn_ResourcePalettes.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_UnitActionWalkTo.h"

using worldfix::P;
using worldfix::StreamOf;
using worldfix::TPlayersWorld;

namespace {

// Builds an open map of twelve equal rows with no obstacles. The caller owns the returned world,
// and the tests put it into a unique_ptr at once.
TPlayersWorld* NewWorld(int32_t Players) {
    return new TPlayersWorld({"..............................", "..............................",
                              "..............................", "..............................",
                              "..............................", "..............................",
                              "..............................", "..............................",
                              "..............................", "..............................",
                              "..............................", ".............................."},
                             Players);
}

// An AI that notes the ticks it ran on.
struct TCountingAI : TVynPlayerAI {
    using TVynPlayerAI::TVynPlayerAI;
    // Both pointers are null until the factory fills them in, and RunAITick follows them
    // unchecked, so this AI has to be made through TCountingFactory.
    std::vector<uint32_t>* Ticks = nullptr;
    const uint32_t* Now = nullptr;
    void RunAITick() override { Ticks->push_back(*Now); }
};
// Registers itself for as long as it lives. Its AIs point into its Ticks and Now, so declare it
// before the world: locals are destroyed in reverse order, and the players then go first.
struct TCountingFactory : TVynPlayerAIFactory {
    std::vector<uint32_t> Ticks;
    uint32_t Now = 0;
    TCountingFactory() { SetPlayerAIFactory(this); }
    ~TCountingFactory() override { SetPlayerAIFactory(nullptr); }
    std::unique_ptr<TVynPlayerAI> CreatePlayerAI(int8_t Index) override {
        auto ai = std::make_unique<TCountingAI>(Index);
        ai->Ticks = &Ticks;
        ai->Now = &Now;
        return ai;
    }
};

// An inn with set food and seats.
struct TTestInn : TVynHouse {
    // Reports itself finished and answers the food and seat questions from two flags, so a test
    // need not deliver wares or fill the inn with guests.
    TTestInn(int32_t X, int32_t Y, bool Food, bool Seat)
        : TVynHouse(GameContext().NextID(), hk_Inn, X, Y, 0, hbs_Done), Food(Food), Seat(Seat) {}
    bool Food, Seat;
    uint16_t GetInputCount(TWareKind W) const override { return Food && W == wk_Sausages ? 1 : 0; }
    bool HasFreeSeat() const override { return Seat; }
};

// A unit of the player standing idle, as a new unit does once its kind's class gives it its stay.
TVynUnit* Idle(TVynPlayer& P, TUnitKind Kind, TVynPoint At) {
    TVynUnit* u = P.AddUnit(Kind, At, false, false);
    // The stay is far longer than the ticks a test runs, so the unit does not leave it by itself
    // and can be given work.
    u->SetActionStay(1000000, ua_Walk);
    return u;
}

} // namespace

TEST(Players, CheckAllianceCases) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(4));
    // Alliance has a direction: this makes 0 see 1 as an ally, while CheckAlliance(1, 0) still
    // says enemy.
    w->Player(0).SetAlliance(1, at_Ally); // player 1 stays enemy towards 0
    struct TCase {
        int32_t A, B;
        TAlliance Expected;
    } cases[] = {{2, 254, at_Ally}, {254, 2, at_Ally}, {2, OWNER_ANIMALS, at_Ally},
                 {3, 3, at_Ally},   {0, 1, at_Ally},   {1, 0, at_Enemy},
                 {0, 2, at_Enemy}};
    for (const TCase& c : cases)
        EXPECT_EQ(w->Players->CheckAlliance(c.A, c.B), c.Expected) << c.A << "," << c.B;
    // With four players, index 4 is the first one out of range. SetAlliance has another limit: the
    // removal test sets byte 3 in a world of three players, while 8 is refused here.
    EXPECT_THROW(w->Players->CheckAlliance(0, 4), ERangeError);
    EXPECT_THROW(w->Player(0).SetAlliance(8, at_Ally), ERangeError);
    EXPECT_EQ(w->Player(2).FlagColor, 0xFF27A700u);
}

TEST(Players, NullAIDrawsTwoValuesAtSetUp) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(0));
    SetRandomSeed(77);
    // Draws the two values in advance, then rewinds the seed so the new player receives the same
    // pair. The order counts: the first decides LargeEconomy, the second PreferLeather. A further
    // draw during set-up would leave a different seed and shift later random results.
    const double a = SeededRandomFloat(), b = SeededRandomFloat();
    const int32_t after = GetRandomSeed();
    SetRandomSeed(77);
    w->Players->AddPlayers(1);
    EXPECT_EQ(GetRandomSeed(), after);
    EXPECT_EQ(w->Player(0).AI->LargeEconomy, a > 0.5);
    EXPECT_EQ(w->Player(0).AI->PreferLeather, b > 0.5);
}

TEST(Players, RemovePlayerShiftsIndexesAlliancesAndOwners) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(3));
    TVynUnit* u2 = w->Player(2).AddUnit(uk_Serf, P(3, 3), false, false);
    w->Player(0).SetAlliance(1, at_Ally);
    w->Player(0).SetAlliance(2, at_Ally);
    // There is no player 3; the byte is set to make the shift of the alliance bytes visible.
    w->Player(0).SetAlliance(3, at_Ally);
    w->Player(2).SetAlliance(0, at_Ally);
    TVynHouse* h = w->Player(1).AddHouse(hk_Sawmill, 10, 8, false);
    const TVynPoint cell = P(10, 8);
    ASSERT_NE(w->Terrain.Land(cell).TileLock, tl_None);
    w->Terrain.Land(P(1, 1)).TileOwner = 1;
    w->Terrain.Land(P(2, 1)).TileOwner = 2;
    w->Players->SetLocalPlayer(1);
    // Goals on the removed player go, those on later players follow them down; the removed
    // player's own goals go with it.
    w->Player(0).Goals.AddDefaultMPGoals(true, 0, {1, 2});
    w->Player(0).Goals.AddGoal(glt_Victory, gc_Time, gs_True, 600, 0, -1);
    w->Player(2).Goals.AddDefaultMPGoals(true, 2, {0, 1});
    // Copied now, because the removal below frees the house.
    const int32_t houseID = h->ID;
    w->Players->RemovePlayer(1);
    EXPECT_EQ(gLocalPlayer, nullptr);
    ASSERT_EQ(w->Players->Count(), 2);
    // This is the former player 2: the indexes stay without gaps, and the owner stored in its
    // units has to follow.
    EXPECT_EQ(w->Player(1).PlayerIndex, 1);
    EXPECT_EQ(u2->Owner, 1);
    // Bytes from index 1 on move down; the byte after them keeps its value.
    EXPECT_EQ(w->Player(0).Alliances[1], at_Ally); // was towards old 2
    EXPECT_EQ(w->Player(0).Alliances[2], at_Ally); // old byte 3 moved down
    EXPECT_EQ(w->Player(0).Alliances[3], at_Ally); // kept
    EXPECT_EQ(w->Player(1).Alliances[0], at_Ally);
    // Tiles of the removed player become unowned, and those of later players follow the new index.
    EXPECT_EQ(w->Terrain.Land(P(1, 1)).TileOwner, -1);
    EXPECT_EQ(w->Terrain.Land(P(2, 1)).TileOwner, 1);
    // The removed player's house left the map silently, with no rubble and no lock.
    EXPECT_EQ(w->Terrain.Land(cell).TileLock, tl_None);
    EXPECT_EQ(w->Players->GetHouseByID(houseID), nullptr);
    auto goalPlayers = [](const TVynGoals& G) {
        std::vector<int> v;
        for (int32_t i = 0; i < G.Count(); i++) v.push_back(G.GetGoal(i).PlayerIndex);
        return v;
    };
    // Goals 0, 1, 2 and -1 lose the one on player 1, and 2 becomes 1. The time goal names no
    // player, and its -1 must survive the shift unchanged.
    EXPECT_EQ(goalPlayers(w->Player(0).Goals), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(goalPlayers(w->Player(1).Goals), (std::vector<int>{1, 0}));
    EXPECT_EQ(w->Player(1).Goals.GetGoal(0).GoalType, glt_Survive);
}

// Freeing a player never raises: clean-up that fails (an exchange of places still pending, a list
// holding a reference its unit does not count) is logged and the rest is freed.
TEST(Players, FreeingAPlayerLogsTheCleanUpThatFails) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(2));
    TVynUnit* serf = w->Player(1).AddUnit(uk_Serf, P(3, 3), false, false);
    serf->SetActionWalk(P(9, 3), ua_Walk);
    // Guards the cast below, which is valid only while the current action is a walk.
    ASSERT_EQ(serf->UnitAction->ActName(), uak_WalkTo);
    static_cast<TUnitActionWalkTo*>(serf->UnitAction)->DoExchange = true;
    TVynUnit* worker = w->Player(1).AddUnit(uk_Worker, P(3, 5), false, false);
    // Player 1's build list still holds the worker, so giving up that reference finds a count of
    // zero.
    worker->ReferenceCount = 0; // the build list's reference
    TTempDir dir;
    gLog = new TVynLog(dir.File("Qor_free.log"));
    w->Players->RemovePlayer(1);
    // The log is closed before its text is read, and the pointer cleared so that nothing writes
    // through it when the world is torn down.
    delete gLog;
    gLog = nullptr;
    EXPECT_EQ(w->Players->Count(), 1);
    const std::string log = ReadFileText(dir.File("Qor_free.log"));
    // Finding both messages shows that the first failure did not stop the clean-up before it
    // reached the second.
    EXPECT_NE(log.find("Oops, thats a very bad situation"), std::string::npos) << log;
    EXPECT_NE(log.find("Unit remove pointer"), std::string::npos) << log;
}

TEST(Players, DefaultMultiplayerGoalsFollowTheAlliances) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(3));
    // Goals follow the owner's own view, so the one-sided alliance gives different lists: player 0
    // need not beat 2, but 2 must beat 0.
    w->Player(0).SetAlliance(2, at_Ally); // player 2 still counts player 0 an enemy
    struct TCase {
        TMissionMode Mode;
        TGoalCondition Condition;
    } modes[] = {{mm_Normal, gc_StoreSchoolBarracks}, {mm_Tactic, gc_Troops}};
    for (const TCase& c : modes) {
        // Empties the lists, because AddDefaultMPGoals adds to what is there and the second mode
        // would otherwise see the goals of the first.
        for (int i = 0; i < 3; i++)
            while (w->Player(i).Goals.Count() > 0) w->Player(i).Goals.RemoveGoal(0);
        w->Players->AddDefaultMPGoals(c.Mode);
        // (type, player) per goal: its own survival first, then a victory over each enemy.
        const std::vector<std::vector<std::pair<TGoalType, int>>> want = {
            {{glt_Survive, 0}, {glt_Victory, 1}},
            {{glt_Survive, 1}, {glt_Victory, 0}, {glt_Victory, 2}},
            {{glt_Survive, 2}, {glt_Victory, 0}, {glt_Victory, 1}}};
        for (int i = 0; i < 3; i++) {
            const TVynGoals& g = w->Player(i).Goals;
            std::vector<std::pair<TGoalType, int>> got;
            for (int32_t k = 0; k < g.Count(); k++) {
                got.push_back({g.GetGoal(k).GoalType, g.GetGoal(k).PlayerIndex});
                EXPECT_EQ(g.GetGoal(k).GoalCondition, c.Condition) << i << " " << k;
                // Survival is expected to hold from the start, a victory to be reached, hence the
                // differing states.
                EXPECT_EQ(g.GetGoal(k).GoalStatus, k == 0 ? gs_True : gs_False) << i << " " << k;
            }
            EXPECT_EQ(got, want[size_t(i)]) << "player " << i << " mode " << int(c.Mode);
        }
    }
}

TEST(Players, CadenceOfTheTick) {
    TCountingFactory ai;
    std::unique_ptr<TPlayersWorld> w(NewWorld(4));
    TJobRecorder jobs;
    // The one worker stays available after each job, so each build turn can show up as a new
    // record.
    jobs.KeepIdle = true;
    TVynPlayer& p3 = w->Player(3);
    Idle(p3, uk_Worker, P(2, 2));
    // Six plans, more than the four build turns expected, so a missing turn cannot be blamed on a
    // lack of work.
    for (uint16_t x = 3; x < 9; x++) p3.BuildList.FieldworksList.AddField(P(x, 4), 1);
    std::vector<uint32_t> buildTicks, chartTicks;
    for (uint32_t t = 1; t <= 40; t++) {
        ai.Now = t;
        // Counts are compared before and after the update, which ties a new job or sample to its
        // exact tick.
        const size_t jobsBefore = jobs.Jobs.size();
        const int32_t charts = p3.Stats.ChartCount;
        w->Players->UpdateState(t);
        if (jobs.Jobs.size() != jobsBefore) buildTicks.push_back(t);
        if (p3.Stats.ChartCount != charts) chartTicks.push_back(t);
    }
    // Work is spread over the ticks by player index: player 3 is served when t + 3 is a multiple
    // of 10, as 7 + 3 = 10. The AIs take turns the same way with a period of 20, so 17 + 3 = 20.
    EXPECT_EQ(buildTicks, (std::vector<uint32_t>{7, 17, 27, 37}));
    // The AI of player 0 on 20 and 40, of player 1 on 19 and 39, and so on.
    EXPECT_EQ(ai.Ticks, (std::vector<uint32_t>{17, 18, 19, 20, 37, 38, 39, 40}));
    // The first sample comes on tick 1; the next ones wait for a multiple of the interval, 450 in
    // a normal mission and 50 in a tactic one.
    EXPECT_EQ(chartTicks, (std::vector<uint32_t>{1}));

    struct TCase {
        TMissionMode Mode;
        std::vector<uint32_t> Ticks;
    } modes[] = {{mm_Normal, {450, 900}},
                 {mm_Tactic,
                  {50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800, 850, 900}}};
    for (const TCase& c : modes) {
        w->Game.Mode = c.Mode;
        std::vector<uint32_t> got;
        // Both modes run over the same ticks. That works because the cadence is taken from the
        // argument and not from a clock of the world.
        for (uint32_t t = 41; t <= 900; t++) {
            const int32_t charts = p3.Stats.ChartCount;
            w->Players->UpdateState(t);
            if (p3.Stats.ChartCount != charts) got.push_back(t);
        }
        EXPECT_EQ(got, c.Ticks) << int(c.Mode);
    }
}

TEST(Players, APausedGameStopsTheTickForTheRest) {
    TCountingFactory ai;
    std::unique_ptr<TPlayersWorld> w(NewWorld(2));
    TVynUnit* animal = w->Players->PlayerAnimals().AddUnit(uk_Wolf, P(5, 5), false);
    const int32_t satiety = animal->Satiety;
    w->Game.Paused = true;
    ai.Now = 20;
    // Tick 20 is one on which player 0's AI would run, as the cadence test shows, so an empty list
    // is due to the pause and not to the choice of tick.
    w->Players->UpdateState(20);
    EXPECT_TRUE(ai.Ticks.empty());
    EXPECT_EQ(animal->Satiety, satiety);
}

TEST(Players, HousePlansAgainstFogPlansAndAllies) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(3));
    TVynPlayer& me = w->Player(0);
    w->Player(0).SetAlliance(1, at_Ally);
    const TVynPoint e = P(8, 6);
    EXPECT_FALSE(me.CanAddHousePlan(e, hk_Sawmill)); // nothing revealed yet
    me.FogOfWar.RevealWholeMap();
    EXPECT_TRUE(me.CanAddHousePlan(e, hk_Sawmill));
    // Near its own plan, or diagonally next to an ally's, refused; next to an enemy's, accepted.
    struct TCase {
        int32_t Owner;
        TVynPoint PlanEntrance;
        bool Allowed;
    } cases[] = {{0, P(13, 6), false}, {1, P(12, 4), false}, {2, P(12, 6), true}, {1, P(14, 6), true}};
    // The site asked about is the same throughout, with its entrance at (9, 6). Own plans at a
    // distance of four columns are still too close; an ally's at five are accepted.
    for (const TCase& c : cases) {
        w->Player(c.Owner).AddHousePlan(hk_Sawmill, c.PlanEntrance);
        EXPECT_EQ(me.CanAddHousePlan(P(9, 6), hk_Sawmill), c.Allowed) << c.Owner << " " << c.PlanEntrance.X;
        // Each plan is taken away again, or it would decide the next case as well.
        w->Player(c.Owner).RemoveHousePlan(c.PlanEntrance);
        ASSERT_FALSE(w->Player(c.Owner).BuildList.HousePlanList.HasPlan(c.PlanEntrance));
    }
    // Previews and field plans.
    w->Player(1).AddHousePlan(hk_Sawmill, P(20, 6));
    EXPECT_FALSE(me.CanAddFieldPlan(P(20, 6), 1)); // an ally's house plan covers it
    w->Player(2).BuildList.FieldworksList.AddField(P(4, 9), 2);
    EXPECT_TRUE(me.CanAddFieldPlan(P(4, 9), 2)); // an enemy's plan does not count
    w->Players->SetLocalPlayer(0);
    // Previews are kept apart from the real plans: this one blocks another preview on the tile but
    // not a real plan of a different kind.
    me.ToggleFakeFieldPlan(P(5, 10), 1);
    EXPECT_EQ(me.BuildList.FieldworksList.GetFakeFieldType(P(5, 10)), 1);
    EXPECT_FALSE(me.CanAddFakeFieldPlan(P(5, 10), 2));
    EXPECT_TRUE(me.CanAddFieldPlan(P(5, 10), 2)); // the real plans do not hold it yet
    me.ToggleFieldPlan(P(5, 10), 1, true);
    EXPECT_EQ(me.BuildList.FieldworksList.HasField(P(5, 10)), 1);
    me.ToggleFieldPlan(P(5, 10), 2, true); // another kind on a planned tile: refused
    EXPECT_EQ(me.BuildList.FieldworksList.HasField(P(5, 10)), 1);
    me.ToggleFieldPlan(P(5, 10), 1, true); // the same kind again removes it
    EXPECT_EQ(me.BuildList.FieldworksList.HasField(P(5, 10)), 0);
    EXPECT_THROW(me.ToggleFieldPlan(P(5, 10), 3, true), EAssertionFailed);
    // Plans shown: own and allied, or everyone's.
    TVynPointTagList tablets;
    // The player's own house plans were removed in the loop above, so the single tablet belongs to
    // ally 1's plan at (20, 6).
    me.GetHousePlanTablets(tablets, TVynRect{1, 1, 29, 11}, false);
    EXPECT_EQ(tablets.Count, 1);
    TVynPointTagList fields;
    me.GetFieldPlans(fields, TVynRect{1, 1, 29, 11}, true, false);
    EXPECT_EQ(fields.Count, 1);
}

TEST(Players, HouseMarksShowPlansAround) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(1));
    TVynPlayer& me = w->Player(0);
    me.FogOfWar.RevealWholeMap();
    me.AddHousePlan(hk_Sawmill, P(12, 6));
    TVynPointTagList marks;
    me.GetHouseMarks(P(8, 6), hk_Sawmill, marks);
    // The right column of the cursor touches the plan: its neighbours get 479.
    bool found = false;
    for (int32_t i = 0; i < marks.Count; i++)
        if (marks.Items[size_t(i)] == P(10, 6)) {
            found = true;
            EXPECT_EQ(marks.Tag[size_t(i)], 479u);
        }
    // Without this check the test would pass silently if the tile were absent from the marks.
    EXPECT_TRUE(found);
}

TEST(Players, FindInnTakesTheNearestWithFoodAndSeats) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(1));
    TVynPlayer& me = w->Player(0);
    // Puts the inn into the player's list and onto the map by hand, since AddHouse would create an
    // ordinary inn instead of the test class.
    auto inn = [&](int32_t X, bool Food, bool Seat) {
        TVynHouse* h = new TTestInn(X, 6, Food, Seat);
        me.Houses.Add(h);
        h->Place();
        return h;
    };
    TVynHouse* noFood = inn(14, false, true);
    TVynHouse* first = inn(8, true, true);
    TVynHouse* full = inn(15, true, false);
    TVynHouse* second = inn(18, true, true);
    // Columns 8 and 18 are both five away from 13. The nearer inns at 14 and 15 are passed over,
    // one for lack of food and one for lack of seats.
    EXPECT_EQ(me.FindInn(P(13, 9), nullptr, false), first); // equal distance: the first found
    // Now the full inn is one column away, and the one without food is two, as is the second; the
    // latter alone qualifies near by.
    EXPECT_EQ(me.FindInn(P(16, 9), nullptr, false), second); // past the full inn and the empty one
    (void)noFood;
    (void)full;
}

TEST(Players, AddUnitJoinsTheListsAndNameIsFilled) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(2));
    TVynPlayer& p = w->Player(1);
    p.AddUnit(uk_Worker, P(2, 2), false, false);
    p.AddUnit(uk_Serf, P(3, 2), false, false);
    // Adding a unit also enters it in the list that hands out its work: workers go to the build
    // list, serfs to the deliveries.
    EXPECT_EQ(p.BuildList.Workers.Count, 1);
    EXPECT_EQ(p.Deliveries.Serfs.Count, 1);
    EXPECT_EQ(p.Stats.GetUnitQty(uk_Serf), 1);
    // The number shown is the index plus one, so player 1 appears as 2. The single % in "(100%)"
    // has to come through as ordinary text.
    w->Game.Texts[2749] = "Computer %d (100%)";
    w->Game.Texts[2748] = "You";
    EXPECT_EQ(p.GetPlayerName(), "Computer 2 (100%)");
    // Just the first placeholder is filled in, even when it is %s, and the rest is kept literally.
    // The text must therefore not be used as a printf format, where %n would write through an
    // argument that was never given.
    w->Game.Texts[2749] = "%s%n%x";
    EXPECT_EQ(p.GetPlayerName(), "2%n%x");
    p.PlayerType = pct_Human;
    EXPECT_EQ(p.GetPlayerName(), "You");
}

TEST(Players, FindersAndHitTests) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(3));
    w->Player(0).SetAlliance(2, at_Ally);
    TVynUnit* wolf = w->Players->PlayerAnimals().AddUnit(uk_Wolf, P(20, 10), false);
    TVynUnit* enemy = w->Player(1).AddUnit(uk_Serf, P(9, 9), false, false);
    w->Player(2).AddUnit(uk_Serf, P(6, 6), false, false);
    TVynHouse* h = w->Player(1).AddHouse(hk_Sawmill, 15, 8, false);
    EXPECT_EQ(w->Players->GetUnitByID(0), nullptr);
    EXPECT_EQ(w->Players->GetUnitByID(wolf->ID), wolf);
    EXPECT_EQ(w->Players->GetHouseByID(h->ID), h);
    // Player 2's serf at (6, 6) is nearer, but player 0 counts it an ally, so the search goes on
    // to the enemy at (9, 9).
    EXPECT_EQ(w->Players->GetClosestUnit(P(5, 5), 0, at_Enemy), enemy);
    EXPECT_EQ(w->Players->GetClosestHouse(P(5, 5), 0, false, at_Enemy), h);
    EXPECT_EQ(w->Players->GetClosestHouse(P(5, 5), 0, false, at_Ally), nullptr);
    EXPECT_EQ(w->Players->HitTest(15, 8, false), h);
    EXPECT_EQ(w->Players->SelectHitTest(9, 9, false), enemy);
    EXPECT_EQ(w->Players->Selected(), enemy);
    w->Players->SelectHitTest(1, 1, false);
    EXPECT_EQ(w->Players->Selected(), enemy);             // nothing there: the selection stays
    EXPECT_EQ(w->Players->UnitsHitTest(20, 10), nullptr); // animals are not hit
    // Two serfs are counted; the wolf is not.
    EXPECT_EQ(w->Players->GetUnitCount(), 2);
    // Units in a rectangle: the players' in player order, where the local player sees well.
    w->Players->SetLocalPlayer(0);
    w->Player(0).FogOfWar.RevealWholeMap();
    TVynUnit* mine = w->Player(0).AddUnit(uk_Serf, P(19, 10), false, false);
    std::vector<TVynUnit*> seen;
    w->Players->GetUnitsInRect(TVynRect{0, 0, 29, 11}, seen);
    // The wolf at (20, 10) lies inside the rectangle too but is left out.
    EXPECT_EQ(seen, (std::vector<TVynUnit*>{mine, enemy, w->Player(2).Units.GetUnit(0)}));
    // The list must come in empty; results are not appended to an earlier search, hence the clear
    // before the next call.
    EXPECT_THROW(w->Players->GetUnitsInRect(TVynRect{0, 0, 29, 11}, seen), EAssertionFailed);
    seen.clear();
    w->Players->GetUnitsInRect(TVynRect{15, 8, 29, 11}, seen);
    EXPECT_EQ(seen, (std::vector<TVynUnit*>{mine}));
}

TEST(Players, SaveLoadSaveAndTheSameNextAssignment) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(2));
    TJobRecorder jobs;
    for (int i = 0; i < 2; i++) {
        TVynPlayer& p = w->Player(i);
        p.PlayerName = i == 0 ? "Ann" : "";
        p.PlayerType = TPlayerControl(i);
        p.FogOfWar.RevealWholeMap();
        // The players get different columns and field rows, so a job handed to the wrong player's
        // worker would show in the comparison.
        Idle(p, uk_Worker, P(uint16_t(2 + i), 2));
        Idle(p, uk_Serf, P(uint16_t(2 + i), 3));
        for (uint16_t x = 3; x < 7; x++) p.BuildList.FieldworksList.AddField(P(x, uint16_t(5 + i)), 1);
    }
    w->Player(1).SetAlliance(0, at_Ally);
    w->Players->SetLocalPlayer(1);
    w->Players->AddDefaultMPGoals(mm_Normal);
    w->Player(0).Goals.AddGoal(glt_Victory, gc_Time, gs_True, 1200, 5, -1);
    w->Tick(1, 12);
    const std::vector<uint8_t> saved = w->Saved();
    const int32_t seed = GetRandomSeed();
    // The local player's index is the last byte. A multiplayer save must not depend on who is
    // sitting at the machine, so it holds 0 where the ordinary save holds 1.
    EXPECT_EQ(w->Saved(true)[saved.size() - 1], 0); // multiplayer saves store player 0
    EXPECT_EQ(saved.back(), 1);

    // Go on, then load the save and go on again: the same jobs to the same units.
    auto run = [&] {
        // Players and workers are looked up anew on each call, because loading replaces the units.
        // Putting the workers back to idle gives both runs the same starting point.
        for (TVynPlayer* p : {&w->Player(0), &w->Player(1)})
            for (TVynUnit* u : p->BuildList.Workers.Items) u->SetActionStay(1000000, ua_Walk);
        jobs.Jobs.clear();
        w->Tick(13, 40);
        std::vector<std::pair<int32_t, TVynPoint>> got;
        // Records IDs rather than pointers: the loaded units are other objects, but they keep
        // their IDs.
        for (const auto& j : jobs.Jobs) got.push_back({j.Unit->ID, j.Loc});
        return std::make_pair(got, GetRandomSeed());
    };
    const auto first = run();
    ASSERT_FALSE(first.first.empty());

    TVynMemoryStream s = StreamOf(saved, saved.size());
    // References between objects are resolved once the whole section is loaded, before anything is
    // saved or ticked again.
    w->Players->Load(s);
    w->Players->ResolveReferences();
    EXPECT_EQ(w->Saved(), saved);
    EXPECT_EQ(gLocalPlayer, &w->Player(1));
    EXPECT_EQ(w->Player(0).PlayerName, "Ann");
    // Survival, victory over player 1 and the time goal make three. Player 1 counts 0 an ally and
    // so has its survival goal alone.
    ASSERT_EQ(w->Player(0).Goals.Count(), 3);
    EXPECT_EQ(w->Player(0).Goals.GetGoal(2).GoalTime, 1200u);
    EXPECT_EQ(w->Player(1).Goals.GetGoal(0).GoalType, glt_Survive);
    // The first run moved the seed on, so it is set back to its value at the time of the save.
    // Comparing the seeds afterwards also catches a differing number of random draws.
    SetRandomSeed(seed);
    const auto second = run();
    EXPECT_EQ(second.first, first.first);
    EXPECT_EQ(second.second, first.second);
}

TEST(Players, DamagedSectionsFailAndChangeNothing) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(2));
    TVynPlayer& p0 = w->Player(0);
    p0.AddUnit(uk_Serf, P(2, 3), false, false);
    w->Players->SetLocalPlayer(1);
    w->Players->AddDefaultMPGoals(mm_Normal);
    const std::vector<uint8_t> saved = w->Saved();
    // The local player's index is the last byte.
    const size_t local = saved.size() - 1;
    // Player 0's goals follow its fog of war and come before its houses.
    TVynMemoryStream head, goals, houses;
    // The qualified call writes just the base class part; a plain Save would write the whole
    // player. The following calls repeat the order of the player's section, so the length of head
    // gives the place of the goals.
    p0.TVynPlayerCommon::Save(head);
    p0.AI->Save(head);
    p0.BuildList.Save(head);
    p0.Deliveries.Save(head);
    p0.FogOfWar.Save(head);
    p0.Goals.Save(goals);
    p0.Houses.Save(houses);
    // The section starts with a two-byte length, the seven letters of "Players" and one byte for
    // the number of players.
    const size_t goalsAt = 2 + 7 + 1 + head.Bytes().size();
    const auto g = goals.Bytes(), h = houses.Bytes();
    // A four-byte count and two records of 13 bytes: survival and the victory over player 1. The
    // equality checks below confirm the computed offset before any byte there is changed.
    ASSERT_EQ(g.size(), 4u + 2 * 13);
    ASSERT_LE(goalsAt + g.size() + h.size(), saved.size());
    EXPECT_TRUE(std::equal(g.begin(), g.end(), saved.begin() + long(goalsAt)));
    EXPECT_TRUE(std::equal(h.begin(), h.end(), saved.begin() + long(goalsAt + g.size())));
    // Tries each length from just before the goal count to just after the last goal; in the last
    // case the goals are whole but the houses are missing.
    for (size_t n = goalsAt; n <= goalsAt + g.size(); n++) {
        TVynMemoryStream cut = StreamOf(saved, n);
        EXPECT_THROW(w->Players->Load(cut), EStreamError) << "cut in the goals at " << n;
    }
    EXPECT_EQ(w->Saved(), saved);
    // The victory goal's player is the last byte of the second record.
    const size_t victoryPlayer = goalsAt + 4 + 2 * 13 - 1;
    ASSERT_EQ(saved[victoryPlayer], 1);
    worldfix::ExpectDamagedCopiesFail(
        saved, 97,
        {{local, {2}, "local player past the count"},
         {local, {0xFF}, "negative local player"},
         {victoryPlayer, {2}, "a goal on a player the save lacks"},
         {victoryPlayer, {8}, "a goal on no possible player"},
         {goalsAt, {0xFF, 0xFF, 0xFF, 0x7F}, "a goal count the bytes cannot hold"},
         {goalsAt, {0xFF, 0xFF, 0xFF, 0xFF}, "a negative goal count"}},
        [&](TVynMemoryStream& S) { w->Players->Load(S); }, [&] { return w->Saved(); });
    // Too many players, and a player that stores another index.
    std::vector<uint8_t> many = saved;
    // Sets the player count to 9. This is refused by an assertion, not by the stream error that
    // the damaged copies raise.
    many[2 + 7] = 9;
    TVynMemoryStream ms = StreamOf(many, many.size());
    EXPECT_THROW(w->Players->Load(ms), EAssertionFailed);
    TVynMemoryStream swapped;
    swapped.WriteString("Players");
    // Announces one player, so the section that follows is read into slot 0 although it stores
    // index 1.
    swapped.WriteByte(1);
    {
        // Player 1's section alone, read as player 0.
        TVynMemoryStream one;
        w->Player(1).Save(one);
        const auto b = one.Bytes();
        swapped.Write(b.data(), b.size());
    }
    // Writing left the position at the end; reading has to start at the header.
    swapped.SetPosition(0);
    EXPECT_THROW(w->Players->Load(swapped), EStreamError);
    EXPECT_EQ(w->Saved(), saved);
}

TEST(Players, MissionRoadsSightAndEmptyPlayers) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(3));
    TVynPlayer& p = w->Player(1);
    p.AddRoadToList(P(4, 4));
    p.AddRoadToList(P(5, 4));
    p.AddRoadToList(P(0, 4)); // outside the map: skipped
    EXPECT_EQ(p.RoadsList->Count, 2);
    // Turns the collected road tiles into road owned by the player and drops the list, which is
    // why a later AddRoadToList asserts.
    w->Players->AfterMissionInit(false);
    EXPECT_EQ(w->Terrain.Land(P(5, 4)).TileOverlay, to_Road);
    EXPECT_EQ(w->Terrain.Land(P(5, 4)).TileOwner, 1);
    EXPECT_EQ(p.RoadsList, nullptr);
    EXPECT_THROW(p.AddRoadToList(P(6, 4)), EAssertionFailed);
    EXPECT_EQ(p.CountOwnedTiles(), 2);

    // An ally shares what a player reveals; an enemy does not.
    w->Player(0).SetAlliance(2, at_Ally);
    // The strength comes before the radius here, whereas RevealRadius below takes the radius
    // first.
    w->Players->RevealForTeam(0, P(10, 6), 255, 3);
    EXPECT_GT(w->Player(2).FogOfWar.TileVisibility(10, 6, false), 0);
    EXPECT_EQ(w->Player(1).FogOfWar.TileVisibility(10, 6, false), 0);
    w->Player(1).FogOfWar.RevealRadius(P(20, 6), 3, 255);
    w->Player(1).SetAlliance(0, at_Ally);
    w->Players->SyncFogOfWar();
    EXPECT_GT(w->Player(0).FogOfWar.TileVisibility(20, 6, false), 0);
    // Player 0 counts 2 an ally, yet what 0 has just received from 1 is not passed on in the same
    // call: sharing goes one step.
    EXPECT_EQ(w->Player(2).FogOfWar.TileVisibility(20, 6, false), 0);

    // The computer's planner keeps off roads and avoided tiles.
    EXPECT_TRUE(p.CanAddHousePlanAI(12, 8, hk_Sawmill, false));
    // One avoided tile under the house is enough for a refusal. The last argument lifts this rule,
    // but not the one about roads, as the check at (6, 4) shows.
    w->Terrain.Land(P(11, 8)).AvoidBuilding = 255;
    EXPECT_FALSE(p.CanAddHousePlanAI(12, 8, hk_Sawmill, false));
    EXPECT_TRUE(p.CanAddHousePlanAI(12, 8, hk_Sawmill, true));
    EXPECT_FALSE(p.CanAddHousePlanAI(6, 4, hk_Sawmill, true)); // its entrance row is on the road

    // The editor drops players with nothing on the map: only player 1 owns tiles.
    w->Players->RemoveEmptyPlayers();
    ASSERT_EQ(w->Players->Count(), 1);
    // Players 0 and 2 are gone, and the former player 1 answers as index 0, still owning its two
    // road tiles.
    EXPECT_EQ(w->Player(0).CountOwnedTiles(), 2);
}

TEST(Players, RouteSearchesReadTheOwnersPlansAndTheHousesReach) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(2));
    TVynPlayersCollection& c = *w->Players;
    TVynPointList l;
    auto holds = [&](TVynPoint Q) {
        for (int32_t i = 0; i < l.Count; i++)
            if (l.Items[size_t(i)] == Q) return true;
        return false;
    };
    // The road planner keeps off its owner's house plans; another owner's planner crosses them.
    w->Player(0).AddHousePlan(hk_Sawmill, P(12, 8));
    ASSERT_TRUE(c.HousePlanAt(0, P(12, 8)));
    EXPECT_FALSE(c.HousePlanAt(1, P(12, 8)));
    EXPECT_FALSE(c.HousePlanAt(5, P(12, 8))); // no such player
    TPathFindingRoad road(0);
    ASSERT_TRUE(road.MakeRoadRoute(P(3, 8), P(25, 8), l));
    // Columns 3 to 25 make 23 tiles in a straight line, so a longer list means the road went round
    // the plan.
    EXPECT_GT(l.Count, 23);
    for (int32_t i = 0; i < l.Count; i++)
        EXPECT_FALSE(w->Player(0).BuildList.HousePlanList.HasPlan(l.Items[size_t(i)])) << i;
    road.SetOwner(1);
    ASSERT_TRUE(road.MakeRoadRoute(P(3, 8), P(25, 8), l));
    // Exactly 23 tiles, so player 1's road runs straight through the plan of player 0.
    EXPECT_EQ(l.Count, 23);
    // Its owner's corn plan is gone round; its owner's planned road across the map joins the
    // network.
    w->Player(1).BuildList.FieldworksList.AddField(P(8, 8), ft_Corn);
    EXPECT_EQ(c.FieldPlanAt(1, P(8, 8)), ft_Corn);
    EXPECT_EQ(c.FieldPlanAt(0, P(8, 8)), 0);
    EXPECT_EQ(c.FieldPlanAt(5, P(8, 8)), 0);
    ASSERT_TRUE(road.MakeRoadRoute(P(3, 8), P(25, 8), l));
    EXPECT_FALSE(holds(P(8, 8)));
    // Going round a single tile costs one step aside and one back: 23 + 2 = 25.
    EXPECT_EQ(l.Count, 25);
    for (uint16_t y = 1; y < 12; y++) w->Player(1).BuildList.FieldworksList.AddField(P(20, y), ft_Road);
    ASSERT_TRUE(road.MakeRoadRoute(P(3, 8), P(25, 8), l));
    EXPECT_FALSE(holds(P(8, 8)));
    // The planned road fills column 20 from top to bottom, so the new road is complete on reaching
    // it and does not go on to column 25.
    EXPECT_EQ(l.Items[size_t(l.Count - 1)].X, 20);

    // A walk to a house ends on the first tile the house's own reach test accepts.
    TVynHouse* h = w->Player(1).AddHouse(hk_Sawmill, 22, 5, false);
    TPathFinding walk;
    // The target is the entrance, but a distance of 2 is allowed, so the route may stop before it.
    ASSERT_TRUE(walk.MakeRoute(P(3, 3), h->GetEntrance(), PassBit(CanWalk), 2, h, l, false));
    // The last two tiles are read below; with fewer than two, Count - 2 would index outside the
    // list.
    ASSERT_GE(l.Count, 2);
    const TVynPoint end = l.Items[size_t(l.Count - 1)], before = l.Items[size_t(l.Count - 2)];
    EXPECT_TRUE(h->InReach(end, 2));
    // The tile before the end must be out of reach, otherwise the walk went further than needed.
    // The collection's HouseInReach has to agree with the house on both tiles, and says no for a
    // null house.
    EXPECT_FALSE(h->InReach(before, 2));
    EXPECT_TRUE(c.HouseInReach(h, end, 2));
    EXPECT_FALSE(c.HouseInReach(h, before, 2));
    EXPECT_FALSE(c.HouseInReach(nullptr, end, 2));
}

TEST(Players, FlagColorIndexIsTheLastMatchOfThePalette) {
    std::unique_ptr<TPlayersWorld> w(NewWorld(1));
    TVynPlayer& p = w->Player(0);
    TVynPalData pal; // black but for two entries of player 0's default red
    // The same red is entered twice, so the result tells whether the first or the last match is
    // taken.
    for (int i : {7, 200}) {
        pal.Palette[i][0] = 0xFF;
        pal.Palette[i][1] = 0x07;
        pal.Palette[i][2] = 0x07;
    }
    struct TCase {
        uint32_t Color;
        uint8_t Index;
    } cases[] = {{DefaultTeamColors[0], 200}, {0xFF000000, 255}, {0xFF123456, 3}, {0, 0}};
    // Opaque black matches many entries, and the last is 255. A colour not in the palette gives 3.
    // A value of 0 gives 0 and not 255, so it is not treated as black.
    for (const TCase& k : cases) {
        p.FlagColor = k.Color;
        EXPECT_EQ(p.GetFlagColorIndex(pal), k.Index) << std::hex << k.Color;
    }
    p.FlagColor = DefaultTeamColors[0];
    // Without a palette to search, even a default colour gets the same 3 as an unknown one.
    EXPECT_EQ(p.GetFlagColorIndex(), 3); // no palettes loaded
}
