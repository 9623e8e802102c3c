// Route search: the pinned cases, and the heap-driven search against the plain scan on random maps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LiteralPathFinding.h"
#include "Vyn_PathFinding.h"
#include "Vyn_PathFindingRoad.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"

using namespace worldfix;

namespace {

const TPassabilitySet WALK = PassBit(CanWalk);

std::vector<TVynPoint> Route(const TVynPointList& L) {
    return std::vector<TVynPoint>(L.Items.begin(), L.Items.begin() + L.Count);
}

std::string RouteText(const TVynPointList& L) {
    std::string s;
    for (TVynPoint p : Route(L)) s += PointToStr(p) + " ";
    return s;
}

// The hooks of the walking search, open for the tests.
class TProbe : public TPathFinding {
public:
    using TPathFinding::StepCost;
};
class TRoadProbe : public TPathFindingRoad {
public:
    using TPathFindingRoad::TPathFindingRoad;
};

// A rectangle of grass of W x H playable tiles.
std::vector<std::string> Grass(int W, int H) {
    return std::vector<std::string>(size_t(H), std::string(size_t(W), '.'));
}

} // namespace

TEST(PathFinding, TieOfEqualDetoursGoesToTheNodeOpenedLast) {
    // Round the boulder both ways cost 28; the south way's first tile (3,3) is the later neighbour.
    TTestWorld w({".....", "..o..", ".....", "....."});
    TPathFinding pf;
    TLiteralPathFinding<TPathFinding> lit;
    TVynPointList a, b;
    ASSERT_TRUE(pf.MakeRoute(P(2, 2), P(4, 2), WALK, 0, nullptr, a, true));
    ASSERT_TRUE(lit.MakeRoute(P(2, 2), P(4, 2), WALK, 0, nullptr, b, true));
    EXPECT_EQ(Route(a), (std::vector<TVynPoint>{P(2, 2), P(3, 3), P(4, 2)}));
    EXPECT_EQ(Route(b), Route(a));
    // Mirrored: the tie now lies between (3,3) and (3,5); (3,5) is opened last.
    TTestWorld m({".....", ".....", ".....", "..o..", "....."});
    ASSERT_TRUE(pf.MakeRoute(P(2, 4), P(4, 4), WALK, 0, nullptr, a, true));
    EXPECT_EQ(Route(a), (std::vector<TVynPoint>{P(2, 4), P(3, 5), P(4, 4)}));
}

TEST(PathFinding, StartOnTheTargetIsARouteOfOneTile) {
    TTestWorld w(Grass(6, 5));
    TPathFinding pf;
    TVynPointList l;
    ASSERT_TRUE(pf.MakeRoute(P(3, 3), P(3, 3), WALK, 0, nullptr, l, true));
    EXPECT_EQ(Route(l), (std::vector<TVynPoint>{P(3, 3)}));
    EXPECT_EQ(pf.OpenCount(), 1);
    // Also when the start tile itself could not be entered.
    w.Terrain.Land(3, 3).Obj = 8;
    w.Terrain.UpdatePassability(MakeRect(1, 1, 7, 6));
    ASSERT_TRUE(pf.MakeRouteAroundLocked(P(3, 3), P(3, 3), WALK, 0, nullptr, l));
    EXPECT_EQ(Route(l), (std::vector<TVynPoint>{P(3, 3)}));
}

TEST(PathFinding, TargetOutsideThePlayableTilesIsNeverReached) {
    TTestWorld w(Grass(6, 5)); // vertices 7 x 6: column 7 and row 6 are not playable
    TPathFinding pf;
    TLiteralPathFinding<TPathFinding> lit;
    for (TVynPoint target : {P(7, 3), P(3, 6), P(7, 6)}) {
        TVynPointList l;
        l.AddEntry(P(1, 1));
        EXPECT_FALSE(pf.MakeRoute(P(2, 2), target, WALK, 0, nullptr, l, true)) << PointToStr(target);
        EXPECT_EQ(l.Count, 0);
        EXPECT_EQ(pf.OpenCount(), 30); // every playable tile was opened
        EXPECT_FALSE(lit.MakeRoute(P(2, 2), target, WALK, 0, nullptr, l, true));
        l.AddEntry(P(1, 1));
        EXPECT_FALSE(pf.MakeRouteAroundLocked(P(2, 2), target, WALK, 0, nullptr, l));
        EXPECT_EQ(Route(l), (std::vector<TVynPoint>{P(1, 1)})); // left as it was
        // A tile next to it is enough with a distance of 1.5.
        ASSERT_TRUE(pf.MakeRoute(P(2, 2), target, WALK, 1.5f, nullptr, l, true));
        EXPECT_LE(OctileDistance(Route(l).back(), target), 1.5f);
        EXPECT_TRUE(w.Terrain.TileInsideMap(Route(l).back()));
    }
}

TEST(PathFinding, UnitAndLockedSurchargesOnEveryTileButTheTarget) {
    TTestWorld w(Grass(6, 5));
    // Every tile but (1,1) holds a unit; those in column 4 are locked.
    for (int y = 1; y <= 5; y++)
        for (int x = 1; x <= 6; x++) {
            if (x == 1 && y == 1) continue;
            TVynUnit* u = w.Add(uk_Serf, x, y);
            if (x == 4) u->SetActionLockedStay(100, ua_Walk);
        }
    TProbe pf;
    TVynPointList l;
    const TVynPoint target = P(4, 3); // locked, like its column
    struct TCase {
        const char* What;
        int Kind; // 0 MakeRoute with units avoided, 1 without, 2 around locked, 3 to an area
        int Unit, Locked;
    };
    for (TCase c : {TCase{"route", 0, 10, 0}, TCase{"route, units ignored", 1, 0, 0},
                    TCase{"around locked", 2, 10, 500}, TCase{"to an area", 3, 10, 0}}) {
        switch (c.Kind) {
        case 0:
        case 1:
            pf.MakeRoute(P(1, 1), target, WALK, 0, nullptr, l, c.Kind == 0);
            break;
        case 2:
            pf.MakeRouteAroundLocked(P(1, 1), target, WALK, 0, nullptr, l);
            break;
        default:
            pf.MakeRouteToArea(P(1, 1), target, wc_Walk, 9, WALK, l);
        }
        for (int y = 1; y <= 5; y++)
            for (int x = 1; x <= 6; x++)
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        const int fx = x - dx, fy = y - dy;
                        if ((dx == 0 && dy == 0) || fx < 1 || fy < 1) continue;
                        const int base = dx != 0 && dy != 0 ? 14 : 10;
                        int want = base;
                        if (!(x == target.X && y == target.Y) && !(x == 1 && y == 1))
                            want += c.Unit + (x == 4 ? c.Locked : 0);
                        EXPECT_EQ(pf.StepCost(fx, fy, x, y), want)
                            << c.What << " step " << fx << ":" << fy << " > " << x << ":" << y;
                    }
    }
}

TEST(PathFinding, UnitsBendTheRouteButNotOnTheTarget) {
    // Of the two equal ways round the boulder, a unit on the later one sends the route the other way;
    // a unit on the target changes nothing.
    TTestWorld w({".....", "..o..", ".....", "....."});
    TPathFinding pf;
    TVynPointList l;
    w.Add(uk_Serf, 4, 2);
    ASSERT_TRUE(pf.MakeRoute(P(2, 2), P(4, 2), WALK, 0, nullptr, l, true));
    EXPECT_EQ(Route(l), (std::vector<TVynPoint>{P(2, 2), P(3, 3), P(4, 2)}));
    w.Add(uk_Serf, 3, 3);
    ASSERT_TRUE(pf.MakeRoute(P(2, 2), P(4, 2), WALK, 0, nullptr, l, true));
    EXPECT_EQ(Route(l), (std::vector<TVynPoint>{P(2, 2), P(3, 1), P(4, 2)}));
    ASSERT_TRUE(pf.MakeRoute(P(2, 2), P(4, 2), WALK, 0, nullptr, l, false));
    EXPECT_EQ(Route(l), (std::vector<TVynPoint>{P(2, 2), P(3, 3), P(4, 2)}));
    // A locked unit in a one-tile gap is passed round the long way only when locked units are avoided.
    TTestWorld g({"....#....", ".........", "....#....", "....#....", "....#....", "........."});
    TVynUnit* u = g.Add(uk_Serf, 5, 2);
    u->SetActionLockedStay(100, ua_Walk);
    ASSERT_TRUE(pf.MakeRoute(P(2, 2), P(8, 2), WALK, 0, nullptr, l, true));
    EXPECT_TRUE(l.Contains(P(5, 2))) << RouteText(l);
    ASSERT_TRUE(pf.MakeRouteAroundLocked(P(2, 2), P(8, 2), WALK, 0, nullptr, l));
    EXPECT_TRUE(l.Contains(P(5, 6))) << RouteText(l);
}

TEST(PathFinding, AreaSearchKeepsSixteenBitAreaIds) {
    // 260 two-tile roads take the road-area ids 1..260 row by row; the long road at the bottom comes after.
    TTestWorld w(Grass(60, 30));
    TVynPointList roads;
    for (int y = 1; y <= 26; y += 2)
        for (int x = 1; x <= 58; x += 3) {
            roads.AddEntry(P(uint16_t(x), uint16_t(y)));
            roads.AddEntry(P(uint16_t(x + 1), uint16_t(y)));
        }
    for (int x = 5; x <= 55; x++) roads.AddEntry(P(uint16_t(x), 29));
    w.Terrain.SetRoads(roads, 0, true);
    const uint16_t id = w.Terrain.GetRoadConnectID(P(30, 29));
    ASSERT_EQ(id, 261);
    TPathFinding pf;
    TLiteralPathFinding<TPathFinding> lit;
    TVynPointList l, k;
    ASSERT_TRUE(pf.MakeRouteToArea(P(30, 27), P(30, 29), wc_Road, id, WALK, l));
    EXPECT_EQ(Route(l).back(), P(30, 29)) << RouteText(l);
    // An id cut to a byte would name a short road of the top rows instead.
    ASSERT_TRUE(pf.MakeRouteToArea(P(30, 27), P(30, 29), wc_Road, 5, WALK, l));
    EXPECT_EQ(w.Terrain.GetRoadConnectID(Route(l).back()), 5);
    EXPECT_EQ(Route(l).back().Y, 1);
    ASSERT_TRUE(lit.MakeRouteToArea(P(30, 27), P(30, 29), wc_Road, 5, WALK, k));
    EXPECT_EQ(Route(k), Route(l));
}

TEST(PathFinding, RoutesBeyondTheCostLimitAreGivenUp) {
    // A one-tile corridor of locked units: 510 a step, so the far end would cost more than 65535.
    const std::string wall(150, '#');
    TTestWorld w(std::vector<std::string>{wall, std::string(150, '.'), wall});
    for (int x = 2; x <= 150; x++) w.Add(uk_Serf, x, 2)->SetActionLockedStay(100, ua_Walk);
    TPathFinding pf;
    TLiteralPathFinding<TPathFinding> lit;
    TVynPointList l;
    EXPECT_FALSE(pf.MakeRouteAroundLocked(P(1, 2), P(150, 2), WALK, 0, nullptr, l));
    EXPECT_FALSE(lit.MakeRouteAroundLocked(P(1, 2), P(150, 2), WALK, 0, nullptr, l));
    EXPECT_EQ(pf.OpenCount(), lit.OpenCount());
    // Halfway is still within it, and without the locked surcharge the whole way is.
    ASSERT_TRUE(pf.MakeRouteAroundLocked(P(1, 2), P(60, 2), WALK, 0, nullptr, l));
    EXPECT_EQ(l.Count, 60);
    ASSERT_TRUE(pf.MakeRoute(P(1, 2), P(150, 2), WALK, 0, nullptr, l, true));
    EXPECT_EQ(l.Count, 150);
}

TEST(PathFinding, FarTargetsAndStartsOffTheMap) {
    TTestWorld w(Grass(6, 5));
    TPathFinding pf;
    TVynPointList l;
    // A target far off the map puts every estimate beyond the cost limit: only the start is
    // expanded, and the search fails cleanly.
    EXPECT_FALSE(pf.MakeRoute(P(2, 2), P(60000, 60000), WALK, 0, nullptr, l, true));
    EXPECT_EQ(pf.OpenCount(), 9);
    EXPECT_TRUE(pf.MakeRoute(P(2, 2), P(60000, 3), WALK, 60000, nullptr, l, true));
    // A start off the map is a broken caller.
    EXPECT_THROW(pf.MakeRoute(P(0, 2), P(3, 3), WALK, 0, nullptr, l, true), EAssertionFailed);
    EXPECT_THROW(pf.MakeRoute(P(8, 2), P(3, 3), WALK, 0, nullptr, l, true), EAssertionFailed);
}

TEST(PathFinding, StartsOnTheCornersOfTheLargestMap) {
    // Neighbours of the last vertex row and column lie beyond the map; bushes on two vertices there
    // refuse the diagonal steps out of them.
    std::vector<std::string> rows = Grass(255, 255);
    rows[252][252] = 'o';
    rows[1][1] = 'b';
    TTestWorld w(rows);
    w.Terrain.Land(255, 256).Obj = 20;
    w.Terrain.Land(256, 255).Obj = 20;
    w.Terrain.UpdatePassability(MakeRect(1, 1, 256, 256));
    TPathFinding pf;
    TLiteralPathFinding<TPathFinding> lit;
    const struct {
        TVynPoint From, To, Second;
    } cases[] = {{P(1, 1), P(6, 7), P(1, 2)},
                 {P(256, 1), P(250, 5), P(255, 2)},
                 {P(1, 256), P(5, 250), P(2, 255)},
                 {P(256, 256), P(250, 249), P(255, 255)},
                 {P(256, 255), P(249, 250), P(255, 255)},
                 {P(255, 256), P(250, 249), P(255, 255)}};
    for (const auto& c : cases) {
        TVynPointList a, b;
        ASSERT_TRUE(pf.MakeRoute(c.From, c.To, WALK, 0, nullptr, a, true)) << PointToStr(c.From);
        ASSERT_TRUE(lit.MakeRoute(c.From, c.To, WALK, 0, nullptr, b, true)) << PointToStr(c.From);
        EXPECT_EQ(Route(a), Route(b)) << RouteText(a) << "/ " << RouteText(b);
        EXPECT_EQ(pf.OpenCount(), lit.OpenCount()) << PointToStr(c.From);
        EXPECT_EQ(Route(a)[1], c.Second) << RouteText(a);
    }
}

TEST(PathFinding, HouseTargetEndsWithinItsReach) {
    TTestWorld w(Grass(12, 8));
    TVynHouse house(1, THouseKind(2), 9, 5, 0, hbs_Done);
    std::vector<float> distances;
    w.Players.InReach = [&](const TVynHouse* H, TVynPoint Q, float D) {
        distances.push_back(D);
        return H == &house && OctileDistance(Q, house.Position) <= D;
    };
    TPathFinding pf;
    TVynPointList l;
    ASSERT_TRUE(pf.MakeRoute(P(2, 5), P(9, 5), WALK, 2, &house, l, true));
    EXPECT_EQ(Route(l).back(), P(7, 5)) << RouteText(l);
    EXPECT_EQ(distances.front(), 2.0f);
}

TEST(PathFindingRoad, RouteEndsAtTheOwnersRoadNetwork) {
    TTestWorld w(Grass(25, 15));
    TPathFindingRoad pf(0);
    TVynPointList l, road;
    road.AddEntry(P(15, 10));
    w.Terrain.SetRoads(road, 0, true);
    ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
    EXPECT_EQ(Route(l),
              (std::vector<TVynPoint>{P(10, 10), P(11, 10), P(12, 10), P(13, 10), P(14, 10), P(15, 10)}));
    ASSERT_TRUE(pf.MakeRoadRoute(P(15, 10), P(20, 10), l));
    EXPECT_EQ(Route(l), (std::vector<TVynPoint>{P(15, 10)}));
    // Another owner's road is only ground to cross.
    pf.SetOwner(1);
    ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
    EXPECT_EQ(l.Count, 11);
    // A planned road joins the owner's network too, and so does a tile locked for road work (which
    // takes no road-making, so only a route starting on it ends there).
    w.Players.FieldPlans[TTestPlayers::PlanKey(1, P(13, 10))] = ft_Road;
    ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
    EXPECT_EQ(Route(l).back(), P(13, 10));
    w.Terrain.SetTileLock(P(10, 10), tl_RoadWork);
    w.Terrain.Land(10, 10).TileOwner = 1;
    ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
    EXPECT_EQ(Route(l), (std::vector<TVynPoint>{P(10, 10)}));
}

TEST(PathFindingRoad, RouteKeepsOffPlansAndWeighsFields) {
    TTestWorld w(Grass(25, 20));
    TPathFindingRoad pf(0);
    TVynPointList l;
    // Straight steps only, and never over the owner's field or house plans.
    for (uint8_t kind : {uint8_t(ft_Corn), uint8_t(ft_Wine), uint8_t(ft_Wall)}) {
        w.Players.FieldPlans.clear();
        w.Players.FieldPlans[TTestPlayers::PlanKey(0, P(15, 10))] = kind;
        ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
        EXPECT_FALSE(l.Contains(P(15, 10))) << int(kind);
        EXPECT_EQ(l.Count, 13) << int(kind); // two sideways steps
        for (int i = 1; i < l.Count; i++)
            EXPECT_FALSE(IsDiagonalStep(l.Items[size_t(i - 1)], l.Items[size_t(i)]));
    }
    w.Players.FieldPlans.clear();
    w.Players.HousePlans.insert(TTestPlayers::PlanKey(0, P(15, 10)));
    ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
    EXPECT_FALSE(l.Contains(P(15, 10)));
    w.Players.HousePlans.clear();
    // Other players' plans are no obstacle.
    w.Players.FieldPlans[TTestPlayers::PlanKey(1, P(15, 10))] = ft_Corn;
    ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
    EXPECT_EQ(l.Count, 11);
    // A field costs seven steps: a line of 3 corn tiles is passed round (4 steps more), a line of 13
    // is crossed (going round would take 14 more).
    for (int y = 9; y <= 11; y++) w.Terrain.SetField(P(15, uint16_t(y)), 0, ft_Corn);
    ASSERT_TRUE(w.Terrain.IsCornFieldAt(P(15, 10)));
    ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
    EXPECT_FALSE(l.Contains(P(15, 10)));
    EXPECT_EQ(l.Count, 15);
    for (int y = 4; y <= 16; y++) w.Terrain.SetField(P(15, uint16_t(y)), 0, ft_Corn);
    ASSERT_TRUE(pf.MakeRoadRoute(P(10, 10), P(20, 10), l));
    EXPECT_EQ(l.Count, 11) << RouteText(l);
}

TEST(PathFindingRoad, OwnerStreamFormRoundTrips) {
    TPathFindingRoad pf(5);
    TVynMemoryStream s;
    pf.Save(s);
    s.SetPosition(0);
    TPathFindingRoad loaded(0);
    loaded.Load(s);
    EXPECT_EQ(loaded.Owner, 5);
    TVynMemoryStream again;
    loaded.Save(again);
    EXPECT_EQ(again.Bytes(), s.Bytes());
    TVynMemoryStream empty;
    EXPECT_THROW(loaded.Load(empty), EStreamError);
    for (int8_t bad : {int8_t(8), int8_t(-1), int8_t(-100)}) {
        TVynMemoryStream d;
        d.WriteSignedByte(bad);
        d.SetPosition(0);
        EXPECT_THROW(loaded.Load(d), EStreamError) << int(bad);
    }
}

namespace {

// A random map of obstacles, water, units (some locked), roads and fields of two owners, and plans.
struct TRandomMap {
    std::vector<std::string> Rows;
    explicit TRandomMap(std::mt19937& R) {
        std::uniform_int_distribution<int> size(4, 28), pick(0, 99);
        const int wdt = size(R), hgt = size(R);
        const bool open = pick(R) < 30; // plain grass: ties everywhere
        for (int y = 0; y < hgt; y++) {
            std::string row;
            for (int x = 0; x < wdt; x++) {
                const int c = open ? 99 : pick(R);
                row += c < 8    ? 'T'
                       : c < 14 ? 'o'
                       : c < 24 ? 'b'
                       : c < 30 ? '~'
                       : c < 34 ? '#'
                       : c < 38 ? 's'
                                : '.';
            }
            Rows.push_back(row);
        }
    }
};

void Populate(TTestWorld& W, std::mt19937& R) {
    std::uniform_int_distribution<int> pick(0, 99);
    TTerrain& t = W.Terrain;
    TVynPointList roads[2];
    for (int y = 1; y < t.MapY; y++)
        for (int x = 1; x < t.MapX; x++) {
            const TVynPoint p = P(uint16_t(x), uint16_t(y));
            const int c = pick(R);
            if (c < 10 && t.CheckPassability(p, CanWalk)) {
                TVynUnit* u = W.Add(uk_Serf, x, y);
                if (pick(R) < 40) u->SetActionLockedStay(100, ua_Walk);
            } else if (c < 22 && t.CheckPassability(p, CanMakeRoads))
                roads[c & 1].AddEntry(p);
            else if (c < 28 && t.CheckPassability(p, CanMakeFields))
                t.SetField(p, 0, c < 25 ? ft_Corn : ft_Wine);
            else if (c < 34)
                W.Players.FieldPlans[TTestPlayers::PlanKey(c & 1, p)] = uint8_t(1 + c % 5);
            else if (c < 37)
                W.Players.HousePlans.insert(TTestPlayers::PlanKey(c & 1, p));
        }
    t.SetRoads(roads[0], 0, true);
    t.SetRoads(roads[1], 1, true);
}

} // namespace

// The bucket-queue search against the plain scan: same verdict, same route, same number of nodes,
// for every kind of search on many random maps, with the hooks inlined and through their virtual calls.
TEST(PathFinding, SameRoutesAsThePlainScanOnRandomMaps) {
    std::mt19937 rng(20261227);
    TPathFinding fast;
    TProbe probe; // a subclass: its search runs the hooks through their virtual calls
    TLiteralPathFinding<TPathFinding> lit;
    TPathFindingRoad fastRoad(0);
    TRoadProbe roadProbe(0);
    TLiteralPathFinding<TPathFindingRoad> litRoad(0);
    const float distances[] = {0, 0, 0, 1, 1.5f, 2.5f};
    int found = 0, failed = 0;
    for (int map = 0; map < 400; map++) {
        TRandomMap m(rng);
        TTestWorld w(m.Rows);
        Populate(w, rng);
        const TTerrain& t = w.Terrain;
        TVynHouse house(1, THouseKind(2), 1, 1, 0, hbs_Done);
        std::uniform_int_distribution<int> px(1, t.MapX), py(1, t.MapY), kind(0, 5), di(0, 5);
        for (int q = 0; q < 12; q++) {
            const TVynPoint a = P(uint16_t(px(rng)), uint16_t(py(rng))),
                            b = P(uint16_t(px(rng)), uint16_t(py(rng)));
            const int k = kind(rng);
            const float d = distances[di(rng)];
            const TVynPoint c = P(uint16_t(px(rng)), uint16_t(py(rng)));
            TVynPointList lf, ll;
            lf.AddEntry(P(1, 1));
            ll.AddEntry(P(1, 1));
            bool rf = false, rl = false;
            switch (k) {
            case 0:
            case 1:
                rf = fast.MakeRoute(a, b, WALK, d, nullptr, lf, k == 0);
                rl = lit.MakeRoute(a, b, WALK, d, nullptr, ll, k == 0);
                break;
            case 2:
                rf = fast.MakeRouteAroundLocked(a, b, WALK, d, nullptr, lf);
                rl = lit.MakeRouteAroundLocked(a, b, WALK, d, nullptr, ll);
                break;
            case 3: {
                const TWalkConnect layer = q & 1 ? wc_Road : wc_Walk;
                const uint16_t area = t.GetConnectID(layer, c);
                rf = fast.MakeRouteToArea(a, b, layer, area, WALK, lf);
                rl = lit.MakeRouteToArea(a, b, layer, area, WALK, ll);
                break;
            }
            case 4:
                w.Players.InReach = [&](const TVynHouse*, TVynPoint Q, float D) {
                    return OctileDistance(Q, c) < D + 1;
                };
                rf = fast.MakeRoute(a, b, WALK, d, &house, lf, true);
                rl = lit.MakeRoute(a, b, WALK, d, &house, ll, true);
                break;
            default:
                fastRoad.SetOwner(int8_t(q & 1));
                litRoad.SetOwner(int8_t(q & 1));
                rf = fastRoad.MakeRoadRoute(a, b, lf);
                rl = litRoad.MakeRoadRoute(a, b, ll);
            }
            if (k == 5) {
                TVynPointList lp;
                roadProbe.SetOwner(int8_t(q & 1));
                ASSERT_EQ(roadProbe.MakeRoadRoute(a, b, lp), rf) << "map " << map << " query " << q;
                ASSERT_EQ(Route(lp), Route(lf)) << "map " << map << " query " << q;
                ASSERT_EQ(roadProbe.OpenCount(), fastRoad.OpenCount()) << "map " << map << " query " << q;
            } else {
                // The same search again through the virtual hooks; ends like the first.
                TVynPointList lp;
                bool rp = false;
                if (k <= 1)
                    rp = probe.MakeRoute(a, b, WALK, d, nullptr, lp, k == 0);
                else if (k == 2)
                    rp = probe.MakeRouteAroundLocked(a, b, WALK, d, nullptr, lp);
                else if (k == 3) {
                    const TWalkConnect layer = q & 1 ? wc_Road : wc_Walk;
                    rp = probe.MakeRouteToArea(a, b, layer, t.GetConnectID(layer, c), WALK, lp);
                } else
                    rp = probe.MakeRoute(a, b, WALK, d, &house, lp, true);
                ASSERT_EQ(rp, rf) << "map " << map << " query " << q << " kind " << k;
                if (rp) {
                    ASSERT_EQ(Route(lp), Route(lf)) << "map " << map << " query " << q << " kind " << k;
                }
                ASSERT_EQ(probe.OpenCount(), fast.OpenCount())
                    << "map " << map << " query " << q << " kind " << k;
            }
            const uint16_t nf = k == 5 ? fastRoad.OpenCount() : fast.OpenCount();
            const uint16_t nl = k == 5 ? litRoad.OpenCount() : lit.OpenCount();
            ASSERT_EQ(rf, rl) << "map " << map << " query " << q << " kind " << k;
            ASSERT_EQ(Route(lf), Route(ll)) << "map " << map << " query " << q << " kind " << k << ": "
                                            << RouteText(lf) << "/ " << RouteText(ll);
            ASSERT_EQ(nf, nl) << "map " << map << " query " << q << " kind " << k;
            (rf ? found : failed)++;
        }
    }
    // Both verdicts were met often.
    EXPECT_GT(found, 1000);
    EXPECT_GT(failed, 500);
}
