// Walking routes and what walkers do when a unit is in the way: exchanges, pushes, dodges,
// side-steps, re-routes and waiting; vertices of diagonal steps; the record and the debug log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vyn_Defaults.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitActionWalkTo.h"

using namespace worldfix;

namespace {

TUnitActionWalkTo* Walk(const TVynUnit* U) {
    return U->UnitAction && U->UnitAction->ActName() == uak_WalkTo
               ? static_cast<TUnitActionWalkTo*>(U->UnitAction)
               : nullptr;
}

// A unit whose action ended (no task gives it another here) stands until the test is over.
void KeepBusy(const std::vector<TVynUnit*>& Units) {
    for (TVynUnit* u : Units)
        if (!u->UnitAction) u->SetActionStay(100000, ua_Walk);
}

const std::vector<std::string> OPEN = {"..........", "..........", "..........", "..........",
                                       "..........", "..........", "..........", ".........."};

} // namespace

TEST(UnitActionWalkTo, WalkersPassInAOneTileCorridorByExchangeAndRecordsRoundTripEveryTick) {
    TTestWorld w({"##########", "#........#", "##########", "##########"});
    TVynUnit* a = w.Add(uk_Serf, 2, 2);
    TVynUnit* b = w.Add(uk_Serf, 8, 2);
    a->SetActionWalk(P(8, 2), ua_Walk);
    b->SetActionWalk(P(2, 2), ua_Walk);
    bool exchanged = false;
    int t = 0;
    for (; t < 300 && (Walk(a) || Walk(b)); t++) {
        w.Tick();
        w.ExpectOneUnitPerTile();
        exchanged = exchanged || a->IsExchanging || b->IsExchanging;
        for (TVynUnit* u : {a, b})
            if (u->UnitAction) CheckActionRecord(*u->UnitAction, u);
        KeepBusy({a, b});
        if (HasFailure()) break;
    }
    EXPECT_LT(t, 300);
    EXPECT_TRUE(exchanged);
    EXPECT_EQ(a->CurrPosition, P(8, 2));
    EXPECT_EQ(b->CurrPosition, P(2, 2));
}

TEST(UnitActionWalkTo, IdleUnitIsPushedOnTheSecondBlockedTick) {
    TTestWorld w({"##########", "##########", "#........#", "##########", "##########"});
    TVynUnit* a = w.Add(uk_Serf, 2, 3);
    a->SetActionWalk(P(8, 3), ua_Walk);
    TVynUnit* idle = w.Add(uk_Serf, 5, 3); // after the route was planned: it runs through this tile
    idle->SetActionStay(100000, ua_Walk);
    int t = 0;
    while (Walk(a)->InteractionCount == 0 && t++ < 100) w.Tick();
    // The first blocked tick only counts.
    EXPECT_EQ(a->CurrPosition, P(4, 3));
    EXPECT_EQ(Walk(a)->InteractionStatus, wi_Trying);
    EXPECT_TRUE(idle->UnitAction->IsStay());
    w.Tick();
    ASSERT_NE(Walk(idle), nullptr);
    EXPECT_EQ(Walk(idle)->InteractionStatus, wi_Pushed);
    EXPECT_EQ(Walk(idle)->WalkTo, P(6, 3)); // the only free tile beside it
    EXPECT_EQ(Walk(a)->InteractionStatus, wi_Pushing);
    for (t = 0; t < 300 && Walk(a); t++) {
        w.Tick();
        w.ExpectOneUnitPerTile();
        KeepBusy({idle});
    }
    EXPECT_EQ(a->CurrPosition, P(8, 3));
}

TEST(UnitActionWalkTo, PushedUnitWaitsTenTicksThenIsSentElsewhere) {
    TTestWorld w({"##########", "##########", "#........#", "##########", "##########"});
    TVynUnit* worker = w.Add(uk_Serf, 4, 3);
    worker->SetActionLockedStay(100000, ua_Walk);
    TVynUnit* u = w.Add(uk_Serf, 3, 3);
    u->SetActionWalkPushed(P(4, 3), ua_Walk);
    for (int tick = 1; tick <= 10; tick++) {
        u->UpdateState();
        ASSERT_NE(Walk(u), nullptr);
        EXPECT_EQ(Walk(u)->InteractionCount, tick);
        EXPECT_EQ(Walk(u)->InteractionStatus, wi_Pushed);
    }
    u->UpdateState();
    // A new pushed walk, to the one free tile.
    ASSERT_NE(Walk(u), nullptr);
    EXPECT_EQ(Walk(u)->InteractionCount, 0);
    EXPECT_EQ(Walk(u)->InteractionStatus, wi_Pushed);
    EXPECT_EQ(Walk(u)->WalkTo, P(2, 3));
}

// A walker from (2,4) east to (7,4) finds a unit on (3,4) after planning; only the walker updates,
// so the unit in the way keeps its state.
TEST(UnitActionWalkTo, InteractionScheduleDodgeAvoidSideStepAndWaiting) {
    struct TCase {
        const char* What;
        bool BlockerLocked;    // a working unit in the way, else a walker going north
        bool SwapperNorthEast; // a walker on (3,3) heading for the walker's tile
        bool SidesBlocked;     // working units on the four side-step tiles
        int FreeSideAtCount;   // one side tile is freed once the count passes this (0 never)
        const char* Expect;    // the explanation that ends the wait
        int AtCount;           // the walker's count when it does
    };
    const std::vector<TCase> cases = {
        {"dodge from count 5", false, true, false, 0, "Unit on tile next to target tile wants to swap", 5},
        {"side-step at count 10", false, false, false, 0, "Sidestepping to a tile next to target", 10},
        {"side-step every 15", false, false, true, 11, "Sidestepping to a tile next to target", 25},
        {"side-step at 40 once waiting", false, false, true, 26, "Sidestepping to a tile next to target", 40},
        {"waiting from count 40, nothing found", false, false, true, 0, "never", -1},
        {"re-route round a working unit at 10", true, false, false, 0, "Unit in the way is working", 10},
    };
    for (const TCase& c : cases) {
        TTestWorld w(OPEN);
        TVynUnit* a = w.Add(uk_Serf, 2, 4);
        a->SetActionWalk(P(7, 4), ua_Walk);
        TVynUnit* blocker = w.Add(uk_Serf, 3, 4);
        if (c.BlockerLocked)
            blocker->SetActionLockedStay(100000, ua_Walk);
        else
            blocker->SetActionWalk(P(3, 1), ua_Walk);
        if (c.SwapperNorthEast) w.Add(uk_Serf, 3, 3)->SetActionWalk(P(2, 4), ua_Walk);
        std::vector<TVynUnit*> sides;
        if (c.SidesBlocked)
            for (TVynPoint s : {P(2, 3), P(3, 3), P(2, 5), P(3, 5)}) {
                sides.push_back(w.Add(uk_Serf, s.X, s.Y));
                sides.back()->SetActionLockedStay(100000, ua_Walk);
            }
        int count = -1, before = 0;
        bool freed = false;
        for (int t = 0; t < 200; t++) {
            a->UpdateState();
            TUnitActionWalkTo* walk = Walk(a);
            ASSERT_NE(walk, nullptr) << c.What;
            // The count the solution was tried at (a re-route starts the count afresh).
            if (walk->Explanation.rfind(c.Expect, 0) == 0) {
                count = before;
                break;
            }
            before = walk->InteractionCount;
            if (walk->InteractionCount > 0) {
                EXPECT_EQ(walk->InteractionStatus, walk->InteractionCount > 40 ? wi_Waiting : wi_Trying)
                    << c.What << " count " << walk->InteractionCount;
            }
            if (c.FreeSideAtCount && !freed && walk->InteractionCount > c.FreeSideAtCount) {
                w.Units().RemoveUnit(sides[3]);
                freed = true;
            }
        }
        EXPECT_EQ(count, c.AtCount) << c.What;
    }
}

TEST(UnitActionWalkTo, OppositeDiagonalStepsNeverShareTheirVertex) {
    TTestWorld w(OPEN);
    TVynUnit* a = w.Add(uk_Serf, 3, 3);
    TVynUnit* b = w.Add(uk_Serf, 4, 3);
    a->SetActionWalk(P(4, 4), ua_Walk); // north-west to south-east over vertex (4,4)
    b->SetActionWalk(P(3, 4), ua_Walk); // north-east to south-west over the same vertex
    bool bothTried = false;
    for (int t = 0; t < 100 && (Walk(a) || Walk(b)); t++) {
        w.Tick();
        w.ExpectOneUnitPerTile();
        const bool aHolds = Walk(a) && Walk(a)->VertexOccupied.X != 0;
        const bool bHolds = Walk(b) && Walk(b)->VertexOccupied.X != 0;
        EXPECT_FALSE(aHolds && bHolds) << "tick " << t;
        bothTried = bothTried || (Walk(a) && Walk(b) && (aHolds || bHolds));
        KeepBusy({a, b});
    }
    EXPECT_TRUE(bothTried);
    EXPECT_EQ(a->CurrPosition, P(4, 4));
    EXPECT_EQ(b->CurrPosition, P(3, 4));
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(4, 4)));
}

TEST(UnitActionWalkTo, RecordWithTargetsRoundTripsAndDamagedCopiesFail) {
    TTestWorld w(OPEN);
    w.Players.InReach = [](const TVynHouse* H, TVynPoint P, float D) { return H->InReach(P, D); };
    TVynHouse* h = w.Houses().AddHouse(hk_Sawmill, 7, 6, 0, false);
    TVynUnit* other = w.Add(uk_Serf, 2, 7);
    TVynUnit* u = w.Add(uk_Serf, 2, 2);
    u->SetAction(
        new TUnitActionWalkTo(u, h->GetClosestCell(u->CurrPosition), ua_Walk, 1, true, other, h, false),
        u->AnimStep);
    for (int i = 0; i < 7; i++) u->UpdateState();
    ASSERT_NE(Walk(u), nullptr);
    ASSERT_GT(Walk(u)->NodeList.Count, 2);
    const std::vector<uint8_t> bytes = CheckActionRecord(*u->UnitAction, u);
    struct TBad {
        size_t At;
        uint8_t Value;
    };
    // After the 7 base bytes: three points, the distance, the exact flag, two IDs, then Pass.
    const size_t pass = 7 + 12 + 4 + 1 + 8, status = pass + 1 + 4 + 8;
    for (TBad bad : {TBad{pass, 200}, TBad{status, 5}, TBad{bytes.size() - 1, 0x80}}) {
        std::vector<uint8_t> b = bytes;
        b[bad.At] = bad.Value;
        EXPECT_THROW(LoadActionBytes(uak_WalkTo, b, u), EStreamError) << bad.At;
    }
    EXPECT_EQ(Walk(u)->GetExplanation().rfind("None: ", 0), 0u);
}

TEST(UnitActionWalkTo, DebugLogGoesToTheLogsFolder) {
    TTempExeDir dir; // the program folder of this test
    TScopedSwitch<bool> log(SW_LOG_WALK_TO, true);
    {
        TTestWorld w(OPEN);
        TVynUnit* u = w.Add(uk_Serf, 2, 2);
        u->SetActionWalk(P(4, 2), ua_Walk);
        RunActionToEnd(u, 100, [](int) {});
        const std::string name = "ExpLog" + std::to_string(u->ID) + ".txt";
        EXPECT_FALSE(FileExists(dir.File(name)));
        ASSERT_TRUE(FileExists(dir.File("Logs/" + name)));
        const std::vector<uint8_t> text = ReadFileBytes(dir.File("Logs/" + name));
        const std::string s(text.begin(), text.end());
        EXPECT_NE(s.find("\t2:2 > 2:2 > 0:0\tWalk action created"), std::string::npos) << s;
        EXPECT_NE(s.find("WalkTo destroyed at4:2"), std::string::npos) << s;
    }
}

TEST(UnitActionWalkTo, CancelTaskHandsTheStepsVertexToTheAbandonWalk) {
    struct TErrand : TUnitTask {
        explicit TErrand(TVynUnit* U) : TUnitTask(U, utk_GoHome) {}
        TTaskOutcome Execute() override { return tr_Running; }
    };
    TTestWorld w(OPEN);
    TVynUnit* u = w.Add(uk_Serf, 2, 2);
    u->SetUnitTask(new TErrand(u));
    u->SetActionWalk(P(5, 5), ua_Walk);
    u->UpdateState(); // the first diagonal step starts
    ASSERT_EQ(Walk(u)->VertexOccupied, P(3, 3));
    u->CancelTask();
    EXPECT_EQ(u->UnitTask, nullptr);
    ASSERT_EQ(u->UnitAction->ActName(), uak_AbandonWalk);
    EXPECT_TRUE(w.Terrain.HasVertexUnit(P(3, 3))); // held on by the abandon-walk
    RunActionToEnd(u, 100, [](int) {});
    EXPECT_EQ(u->CurrPosition, P(3, 3));
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(3, 3)));
    // Without a walk, a locked still stay.
    u->AbandonWalk();
    EXPECT_TRUE(u->UnitAction->IsStay());
    EXPECT_TRUE(u->UnitAction->Locked);
}

TEST(UnitActionWalkTo, RoadLegReachesARoadAreaNumberedAbove255) {
    // 260 pieces of road two tiles long, none touching another: as many road areas, numbered row
    // by row.
    TTestWorld w(std::vector<std::string>(41, std::string(41, '.')));
    TVynPointList roads;
    for (uint16_t y = 2; y <= 40; y += 2)
        for (uint16_t x = 2; x <= 38; x += 3) {
            roads.AddEntry(P(x, y));
            roads.AddEntry(P(uint16_t(x + 1), y));
        }
    w.Terrain.SetRoads(roads, 0, true);
    const TVynPoint target = P(39, 40);
    ASSERT_GT(w.Terrain.GetRoadConnectID(target), 255);
    TVynUnit* u = w.Add(uk_Serf, 3, 3);
    u->SetActionWalk(target, ua_Walk);
    ASSERT_NE(Walk(u), nullptr);
    ASSERT_EQ(Walk(u)->Pass, CanWalkRoad);
    const TVynPointList& route = Walk(u)->NodeList;
    ASSERT_GT(route.Count, 1);
    EXPECT_EQ(route.GetItem(route.Count - 1), target);
}

TEST(UnitActionWalkTo, WaitingWalkerIsForcedToStepAsideAndBack) {
    TTestWorld w({"##########", "##########", "#........#", "##########", "##########"});
    TVynUnit* waiting = w.Add(uk_Serf, 3, 3);
    waiting->SetActionWalk(P(8, 3), ua_Walk);
    TVynUnit* worker = w.Add(uk_Serf, 5, 3); // working on the only way on
    worker->SetActionLockedStay(100000, ua_Walk);
    for (int t = 0; t < 200 && Walk(waiting)->InteractionStatus != wi_Waiting; t++) w.Tick();
    ASSERT_EQ(Walk(waiting)->InteractionStatus, wi_Waiting);
    ASSERT_EQ(waiting->CurrPosition, P(4, 3));
    TVynUnit* behind = w.Add(uk_Serf, 2, 3);
    behind->SetActionWalk(P(4, 3), ua_Walk);
    std::vector<TVynPoint> visited;
    for (int t = 0; t < 60; t++) {
        w.Tick();
        w.ExpectOneUnitPerTile();
        if (visited.empty() || !SamePoint(visited.back(), waiting->CurrPosition))
            visited.push_back(waiting->CurrPosition);
        KeepBusy({behind, waiting});
    }
    // Out of the way onto the tile behind it, and back once the other has passed into it.
    EXPECT_EQ(visited, (std::vector<TVynPoint>{P(4, 3), P(3, 3), P(4, 3)})) << visited.size();
}
