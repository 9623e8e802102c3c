#include <gtest/gtest.h>

#include "JobRecorder.h"
#include "Vyn_Errors.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_BuildList.h"

using worldfix::P;
using worldfix::StreamOf;
using worldfix::TTestWorld;

namespace {

// Open land left of a water channel at column 21; the strip right of it cannot be reached.
struct TBuildWorld {
    TTestWorld W{{"....................~.....", "....................~.....", "....................~.....",
                  "....................~.....", "....................~.....", "....................~.....",
                  "....................~.....", "....................~.....", "....................~.....",
                  "....................~....."}};
    TJobRecorder Jobs;
    TVynBuildList B;

    TBuildWorld() { W.Game.Game = true; }
    ~TBuildWorld() { W.Game.Exiting = true; }

    TVynUnit* Worker(uint16_t X, uint16_t Y) {
        TVynUnit* u = W.Add(uk_Worker, X, Y);
        B.AddWorker(u);
        return u;
    }
    // A dug site with timber at hand.
    TVynHouse* Site(uint16_t X, uint16_t Y, bool WithTimber = true) {
        TVynHouse* h = W.Houses().AddHouseWIP(hk_Sawmill, X, Y, 0);
        h->BuildState = hbs_Wood;
        if (WithTimber) h->AddBuildMaterial(wk_Timber);
        return h;
    }
    std::vector<uint8_t> Bytes() const {
        TVynMemoryStream s;
        B.Save(s);
        return s.Bytes();
    }
};

} // namespace

TEST(BuildList, FewWorkersChooseManyJobsChooseTheirWorkers) {
    {
        TBuildWorld w;
        TVynUnit* a = w.Worker(2, 2);
        TVynUnit* b = w.Worker(12, 2);
        for (uint16_t x : {10, 3, 13, 6, 23}) w.B.FieldworksList.AddField(P(x, 5), 1);
        w.B.AssignWorkerJobs();
        ASSERT_EQ(w.Jobs.Jobs.size(), 2u);
        EXPECT_EQ(w.Jobs.Jobs[0].Unit, a);
        EXPECT_EQ(w.Jobs.Jobs[0].Loc, P(3, 5));
        EXPECT_EQ(w.Jobs.Jobs[1].Unit, b);
        EXPECT_EQ(w.Jobs.Jobs[1].Loc, P(13, 5));
        EXPECT_EQ(w.B.FieldworksList.Fields[1].JobStatus, js_Taken);
        EXPECT_EQ(a->ReferenceCount, 2); // the list and the field
    }
    {
        TBuildWorld w;
        std::vector<TVynUnit*> ws;
        for (uint16_t x : {1, 5, 9, 14, 18}) ws.push_back(w.Worker(x, 2));
        w.B.HousePlanList.AddPlan(hk_Sawmill, P(15, 8));
        w.B.HousePlanList.AddPlan(hk_Sawmill, P(24, 8)); // across the water
        w.B.HousePlanList.AddPlan(hk_Sawmill, P(6, 8));
        w.B.AssignWorkerJobs();
        ASSERT_EQ(w.Jobs.Jobs.size(), 2u);
        EXPECT_EQ(w.Jobs.Jobs[0].Unit, ws[3]); // plan order: the plan at 15 first
        EXPECT_EQ(w.Jobs.Jobs[0].ID, 0);
        EXPECT_EQ(w.Jobs.Jobs[1].Unit, ws[1]);
        EXPECT_EQ(w.Jobs.Jobs[1].ID, 2);
        EXPECT_EQ(w.B.HousePlanList.Plans[1].JobStatus, js_Open); // never handed out
        EXPECT_EQ(w.B.GetIdleWorkerCount(), 3);
    }
}

TEST(BuildList, PlansFieldsSitesThenRepairs) {
    TBuildWorld w;
    TVynHouse* site = w.Site(10, 9);
    TVynHouse* damaged = w.W.Houses().AddHouse(hk_Store, 16, 9, 0, false);
    damaged->Damage = 5;
    damaged->RepairOn = true;
    w.B.RepairList.AddHouseRepair(damaged);
    w.B.RepairList.AddHouseRepair(damaged);
    EXPECT_EQ(w.B.RepairList.HousesCount, 1);
    w.B.HouseList.AddHouse(site);
    w.B.FieldworksList.AddField(P(3, 3), 2);
    w.B.HousePlanList.AddPlan(hk_Sawmill, P(5, 5));
    for (uint16_t x : {1, 2, 3, 4}) w.Worker(x, 1);
    w.B.AssignWorkerJobs();
    ASSERT_EQ(w.Jobs.Jobs.size(), 4u);
    EXPECT_EQ(w.Jobs.Jobs[0].Kind, "plan");
    EXPECT_EQ(w.Jobs.Jobs[1].Kind, "field");
    EXPECT_EQ(w.Jobs.Jobs[1].What, 2);
    EXPECT_EQ(w.Jobs.Jobs[2].Kind, "site");
    EXPECT_EQ(w.Jobs.Jobs[3].Kind, "repair");
    EXPECT_EQ(w.B.HouseList.Houses[0].Assigned, 1);
    EXPECT_EQ(w.B.RepairList.Houses[0].Assigned, 1);
    // A finished site leaves once no worker is on it; a repaired house likewise.
    site->BuildState = hbs_Done;
    w.B.HouseList.UpdateState();
    EXPECT_EQ(w.B.HouseList.Houses[0].House, site);
    w.B.HouseList.RemWorker(0);
    w.B.HouseList.UpdateState();
    EXPECT_EQ(w.B.HouseList.Houses[0].House, nullptr);
    damaged->Damage = 0;
    w.B.RepairList.RemWorker(0);
    w.B.RepairList.UpdateState();
    EXPECT_FALSE(w.B.RepairList.HasHouse(damaged));
}

TEST(BuildList, SitesAreScannedFromTheLast) {
    TBuildWorld w;
    TVynHouse* early = w.Site(6, 9);
    TVynHouse* bare = w.Site(10, 4, false);
    TVynHouse* late = w.Site(14, 9);
    for (TVynHouse* h : {early, bare, late}) w.B.HouseList.AddHouse(h);
    w.Worker(10, 9);
    w.Worker(11, 1); // two workers, two sites with timber: the jobs choose
    w.Worker(1, 1);
    EXPECT_EQ(w.B.HouseList.GetAvailableCount(), 2);
    float bid = 0;
    // A worker between two sites at the same distance takes the later one.
    EXPECT_EQ(w.B.HouseList.BestHouseFor(w.B.Workers[0], bid), 2);
    EXPECT_FLOAT_EQ(bid, 4);
    w.B.HouseList.Houses[2].Assigned = 1;
    EXPECT_EQ(w.B.HouseList.BestHouseFor(w.B.Workers[0], bid), 0);
    w.B.HouseList.Houses[2].Assigned = 0;
    // The site without timber gets no one until it arrives.
    w.B.AssignWorkerJobs();
    for (const auto& j : w.Jobs.Jobs) EXPECT_NE(j.To, bare);
    bare->AddBuildMaterial(wk_Timber);
    w.B.AssignWorkerJobs();
    EXPECT_EQ(w.Jobs.Jobs.back().To, bare);
}

TEST(BuildList, RepairsWeighWorkersAndNeedAWalk) {
    TBuildWorld w;
    TVynHouse* nearH = w.W.Houses().AddHouse(hk_Store, 8, 9, 0, false);
    TVynHouse* farH = w.W.Houses().AddHouse(hk_Store, 16, 9, 0, false);
    TVynHouse* across = w.W.Houses().AddHouse(hk_Store, 24, 9, 0, false);
    for (TVynHouse* h : {across, nearH, farH}) {
        h->Damage = 10;
        h->RepairOn = true;
        w.B.RepairList.AddHouseRepair(h);
    }
    float bid = 0;
    // Across the water the house as near as the far one, and listed first, is never offered.
    TVynUnit* byWater = w.Worker(20, 9);
    EXPECT_EQ(w.B.RepairList.BestHouseFor(byWater, bid), 2);
    byWater->SetActionLockedStay(1000, ua_Walk);
    TVynUnit* u = w.Worker(6, 5);
    EXPECT_EQ(w.B.RepairList.BestHouseFor(u, bid), 1);
    // Two workers on the nearer one: the farther one (less than 10 farther) wins.
    w.B.RepairList.Houses[1].Assigned = 2;
    EXPECT_EQ(w.B.RepairList.BestHouseFor(u, bid), 2);
    w.B.RepairList.Houses[1].Assigned = 0;
    w.B.RepairList.Houses[2].Assigned = 0;
    // Jobs choosing their workers skip the one nobody can reach too.
    w.Worker(7, 5);
    w.Worker(9, 5);
    w.B.AssignWorkerJobs();
    for (const auto& j : w.Jobs.Jobs) EXPECT_NE(j.To, across);
    EXPECT_EQ(w.Jobs.Jobs.size(), 2u);
}

TEST(BuildList, RemovedPlansCancelTheirWorkers) {
    TBuildWorld w;
    TVynUnit* u = w.Worker(2, 2);
    w.B.FieldworksList.AddField(P(4, 4), 1);
    w.B.HousePlanList.AddPlan(hk_Sawmill, P(10, 8));
    w.B.AssignWorkerJobs();
    ASSERT_EQ(w.Jobs.Jobs.size(), 1u);
    ASSERT_EQ(w.Jobs.Jobs[0].Kind, "plan");
    // Any occupied footprint cell finds the plan; a free cell does not.
    EXPECT_EQ(w.B.HousePlanList.GetPlan(P(9, 7)), hk_Sawmill);
    EXPECT_FALSE(w.B.HousePlanList.HasPlan(P(9, 6)));
    w.B.HousePlanList.RemPlan(P(11, 8));
    EXPECT_EQ(w.Jobs.Cancelled, std::vector<TVynUnit*>{u});
    EXPECT_EQ(w.B.HousePlanList.Plans[0].JobStatus, js_Empty);
    EXPECT_EQ(u->ReferenceCount, 1);
    EXPECT_TRUE(u->IsIdle());
    w.B.FieldworksList.RemFieldPlan(P(4, 4));
    EXPECT_EQ(w.Jobs.Cancelled.size(), 1u); // no worker on it
    EXPECT_EQ(w.B.FieldworksList.HasField(P(4, 4)), 0);
}

TEST(BuildList, PreviewsShowAtOnce) {
    TVynFieldworksList f;
    f.AddFakeField(P(3, 3), 1);
    EXPECT_EQ(f.GetFakeFieldType(P(3, 3)), 1);
    f.AddField(P(3, 3), 1); // the command arrived: the preview goes, the plan shows
    EXPECT_FALSE(f.FakeFields[0].Active);
    EXPECT_EQ(f.GetFakeFieldType(P(3, 3)), 1);
    f.AddField(P(5, 5), 2);
    f.AddFakeDeletedField(P(5, 5));
    EXPECT_EQ(f.GetFakeFieldType(P(5, 5)), 0);
    f.AddFakeField(P(7, 7), 5);
    TVynPointTagList l;
    f.GetFields(l, TVynRect{1, 1, 6, 6}, true);
    ASSERT_EQ(l.Count, 2);
    EXPECT_EQ(l.Items[0], P(3, 3));
    EXPECT_EQ(l.Items[1], P(7, 7)); // previews are not clipped
    TVynPointTagList plain;
    f.GetFields(plain, TVynRect{1, 1, 6, 6}, false);
    EXPECT_EQ(plain.Count, 2);
    f.RemFakeField(P(7, 7));
    EXPECT_EQ(f.GetFakeFieldType(P(7, 7)), 0);
}

TEST(BuildList, PlanOutlinesTabletsAndClosestPlan) {
    TBuildWorld w;
    w.B.HousePlanList.AddPlan(hk_Sawmill, P(10, 8));
    w.B.HousePlanList.AddPlan(hk_Woodcutters, P(5, 8));
    TVynPointDirList o;
    w.B.HousePlanList.GetOutlines(o, TVynRect{8, 5, 12, 9});
    // Each occupied cell gives an edge towards each free or outside neighbour: the sawmill is two
    // full rows of four, 12 edges.
    EXPECT_EQ(o.Count, 12);
    TVynPointTagList t;
    w.B.HousePlanList.GetTablets(t, TVynRect{8, 5, 12, 9});
    ASSERT_EQ(t.Count, 1);
    EXPECT_EQ(t.Tag[0], hk_Sawmill);
    TVynPoint tile;
    ASSERT_TRUE(w.B.HousePlanList.FindClosestPlan(P(6, 9), tile));
    EXPECT_EQ(tile, P(5, 9)); // below the woodcutters' entrance
    EXPECT_TRUE(w.B.HousePlanList.FindClosestPlan(P(5, 9), tile)); // distance 0 does not count
    EXPECT_EQ(tile, P(9, 9)); // below the sawmill's entrance, left of its position
}

TEST(BuildList, SaveLoadSaveAndTheSameNextAssignment) {
    TBuildWorld w;
    w.Worker(2, 2);
    w.Worker(9, 2);
    TVynHouse* site = w.Site(14, 9);
    TVynHouse* damaged = w.W.Houses().AddHouse(hk_Store, 8, 9, 0, false);
    damaged->Damage = 5;
    damaged->RepairOn = true;
    w.B.HouseList.AddHouse(site);
    w.B.RepairList.AddHouseRepair(damaged);
    w.B.FieldworksList.AddField(P(3, 3), 1);
    w.B.FieldworksList.AddField(P(4, 3), 4);
    w.B.HousePlanList.AddPlan(hk_Sawmill, P(6, 6));
    w.B.AssignWorkerJobs(); // both workers busy
    w.B.FieldworksList.AddField(P(12, 3), 5);
    const std::vector<uint8_t> saved = w.Bytes();

    TVynBuildList copy;
    TVynMemoryStream s = StreamOf(saved, saved.size());
    copy.Load(s);
    EXPECT_EQ(
        [&] {
            TVynMemoryStream o;
            copy.Save(o);
            return o.Bytes();
        }(),
        saved);
    copy.ResolveReferences();
    // Free the workers in both worlds alike: the copy hands out the same next jobs.
    for (TVynUnit* u : w.B.Workers.Items) u->SetActionStay(0, ua_Walk);
    w.B.FieldworksList.Fields[0].JobStatus = js_Open;
    copy.FieldworksList.Fields[0].JobStatus = js_Open;
    w.Jobs.Jobs.clear();
    w.B.AssignWorkerJobs();
    const auto first = w.Jobs.Jobs;
    for (TVynUnit* u : w.B.Workers.Items) u->SetActionStay(0, ua_Walk);
    w.Jobs.Jobs.clear();
    w.W.Game.Exiting = true; // the copy's giving back is not counted
    copy.FieldworksList.Fields[0].JobStatus = js_Open;
    copy.AssignWorkerJobs();
    ASSERT_EQ(w.Jobs.Jobs.size(), first.size());
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_EQ(w.Jobs.Jobs[i].Kind, first[i].Kind);
        EXPECT_EQ(w.Jobs.Jobs[i].Unit, first[i].Unit);
        EXPECT_EQ(w.Jobs.Jobs[i].ID, first[i].ID);
    }
}

TEST(BuildList, DamagedSectionsFailAndChangeNothing) {
    TBuildWorld w;
    w.Worker(2, 2);
    TVynHouse* site = w.Site(14, 9);
    w.B.HouseList.AddHouse(site);
    w.B.FieldworksList.AddField(P(3, 3), 1);
    w.B.HousePlanList.AddPlan(hk_Sawmill, P(6, 6));
    w.B.RepairList.AddHouseRepair(site);
    const std::vector<uint8_t> saved = w.Bytes();
    // "WorkerList" 12, count 4, id 4; "FieldworksList" 16, count 4, point 4, kind, status, worker.
    const size_t field = 12 + 4 + 4 + 16 + 4;
    const size_t houses = field + 4 + 1 + 1 + 4 + 11; // after "HouseList"
    const size_t plans = houses + 4 + 8 + 15;         // after "HousePlanList"
    const size_t repairs = plans + 4 + 10 + 12;       // after "RepairList"
    const std::vector<worldfix::TBytePatch> patches = {
        {16, {0, 0, 0, 0}, "worker ID 0"},
        {field - 4, {0xFF, 0xFF, 0xFF, 0x7F}, "huge field count"},
        {field + 4, {3}, "field kind 3"},
        {field + 5, {3}, "job status 3"},
        {field + 6, {0xFF, 0xFF, 0xFF, 0xFF}, "negative worker ID"},
        {houses + 4 + 4, {0xFF, 0xFF, 0xFF, 0xFF}, "negative assigned"},
        {plans + 4, {hk_Any}, "plan kind any"},
        {plans + 4 + 5, {7}, "plan status"},
        {repairs, {0xFF, 0xFF, 0xFF, 0xFF}, "negative repair count"},
    };
    worldfix::ExpectDamagedCopiesFail(
        saved, 5, patches, [&](TVynMemoryStream& S) { w.B.Load(S); }, [&] { return w.Bytes(); });
}

TEST(BuildList, AWorkerListNamingANonWorkerOrNoUnitFailsTheLoad) {
    TBuildWorld w;
    TVynUnit* serf = w.W.Add(uk_Serf, 2, 2);
    for (int32_t id : {serf->ID, 9999}) {
        SCOPED_TRACE(id);
        TVynMemoryStream s;
        s.WriteString("WorkerList");
        s.WriteInteger(1);
        s.WriteInteger(id);
        TVynBuildList empty;
        TVynMemoryStream rest;
        empty.Save(rest);
        const std::vector<uint8_t> r = rest.Bytes();
        s.Write(r.data() + 16, r.size() - 16); // the empty lists after the empty worker list
        s.SetPosition(0);
        TVynBuildList loaded;
        loaded.Load(s);
        // A damaged save, not a broken invariant.
        EXPECT_THROW(loaded.ResolveReferences(), EStreamError);
    }
}
