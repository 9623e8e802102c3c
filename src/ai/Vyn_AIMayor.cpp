/*
 * Runs one computer player's town: UpdateState fills idle schools with the citizens in short
 * supply and, where the set-up allows building, plans houses and lays roads. PlanNextHouses walks
 * a fixed list of rules; PlaceHousePlan finds a site for a missing house, adds the plan, joins it
 * to a road and then lays fields or store roads. The player's statistics are the shared state
 * behind these decisions, and the number of houses under way limits new plans.
 */
#include "Vyn_AIMayor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Vyn_CityPlanner.h"
#include "Vyn_Errors.h"
#include "Vyn_GameSession.h"
#include "Vyn_Lists.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "players/Vyn_PlayerAI.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"

namespace {
constexpr int32_t MAX_OPEN_PLANS = 3;

TTerrain& Terrain() {
    VYN_ASSERT(gTerrain != nullptr, "The mayor needs a terrain");
    return *gTerrain;
}
} // namespace

TVynMayor::TVynMayor(int8_t APlayerIndex, const TVynPlayerAI& AI)
    : PlayerIndex(APlayerIndex), RoadFinder(std::make_unique<TPathFindingRoad>(APlayerIndex)),
      CityPlanner(std::make_unique<TVynCityPlanner>(APlayerIndex)), FAI(AI) {}

TVynMayor::~TVynMayor() = default;

TVynPlayer& TVynMayor::Player() const {
    VYN_ASSERT(gPlayers != nullptr, "The mayor needs the players");
    return gPlayers->GetPlayer(PlayerIndex);
}

void TVynMayor::UpdateState() {
    // Training comes before the test, so it goes on where building is not allowed.
    TrainCitizens();
    if (!FAI.Setup.BuildAllowed) return;
    PlanNextHouses();
    CheckStoreRoads();
}

void TVynMayor::MarkAvoidBuilding() {
    CityPlanner->MarkAvoidBuilding();
}

void TVynMayor::SetPlayerIndex(int8_t Index) {
    // The planner and the road finder hold the index as well, so all three change together.
    PlayerIndex = Index;
    CityPlanner->SetPlayerIndex(Index);
    RoadFinder->SetOwner(Index);
}

void TVynMayor::Save(TVynMemoryStream& S) const {
    S.WriteSignedByte(PlayerIndex);
    S.WriteBoolean(StoreRoadsDone);
    CityPlanner->Save(S);
    RoadFinder->Save(S);
}

void TVynMayor::Load(TVynMemoryStream& S) {
    // The reads follow the order of Save. Values go into locals first, so a read that throws
    // leaves the mayor as it was.
    const int8_t index = ReadAIPlayerIndex(S, "Mayor");
    const bool done = S.ReadBoolean();
    const int8_t planner = ReadAIPlayerIndex(S, "City planner");
    TPathFindingRoad road(index);
    road.Load(S);
    PlayerIndex = index;
    StoreRoadsDone = done;
    CityPlanner->SetPlayerIndex(planner);
    RoadFinder->SetOwner(road.Owner);
}

int32_t TVynMayor::HouseCount(THouseKind Kind) const {
    const TVynPlayerStats& s = Player().Stats;
    return s.GetHouseQty(Kind) + s.GetHouseWip(Kind);
}

void TVynMayor::TrainCitizens() {
    const TVynPlayer& pl = Player();
    const TVynPlayerStats& stats = pl.Stats;
    const TVynPlayerAISetup& setup = FAI.Setup;
    int32_t required[UNIT_MAX + 1] = {};
    for (int h = 0; h <= HOUSE_MAX; h++) {
        const THouseKind kind = THouseKind(h);
        // The barracks is left out because its recruits are counted by RecruitFactor further down.
        if (kind <= hk_Any || kind == hk_Barracks) continue;
        const TUnitKind worker = HouseDatOf(kind).WorkerKind();
        if (worker != uk_None) required[worker] += stats.GetHouseQty(kind);
    }
    std::vector<TVynHouseSchool*> schools;
    for (int32_t n = 1;; n++) {
        // Schools are numbered from 1, and the first number without one ends the search.
        auto* s = dynamic_cast<TVynHouseSchool*>(pl.FindHouse(hk_School, n));
        if (!s) break;
        schools.push_back(s);
    }
    // Units already queued are taken off the need, which can make an entry negative. With 3 houses
    // needing a kind and 1 queued, 2 remain to be matched by living units.
    for (const TVynHouseSchool* s : schools)
        for (TUnitKind k : s->Queue) required[k]--;
    // One more of the kind when the living and queued ones are too few.
    const auto wants = [&](TUnitKind Kind, int32_t Wanted) { return stats.GetUnitQty(Kind) < Wanted + required[Kind]; };
    // A school gets at most one unit per call, and only when its queue is empty. Queueing lowers
    // the shared need, so the next school does not answer the same shortage. House workers come
    // first, then serfs, builders and recruits.
    for (TVynHouseSchool* s : schools) {
        if (!s->IsQueueEmpty()) continue;
        const auto queue = [&](TUnitKind Kind) {
            required[Kind]--;
            s->AddUnitToQueue(Kind, 1);
        };
        bool queued = false;
        for (int k = 1; k <= UNIT_MAX && !queued; k++)
            if (required[k] > 0 && stats.GetUnitQty(TUnitKind(k)) < required[k]) {
                queue(TUnitKind(k));
                queued = true;
            }
        if (queued) continue;
        // The serf target grows with the houses: 12 houses at a SerfFactor of 8 give 12 * 1.25 =
        // 15. With 2 serfs queued, another is ordered while fewer than 13 are living.
        const int32_t serfs = int32_t(std::nearbyint(double(stats.GetHouseQty(hk_Any)) * (10.0 / setup.SerfFactor)));
        if (wants(uk_Serf, serfs)) {
            queue(uk_Serf);
            continue;
        }
        if (wants(uk_Worker, setup.WorkerCount)) {
            queue(uk_Worker);
            continue;
        }
        if (GameSession().GameTick() < setup.RecruitDelay) continue;
        // Needs only fall while the schools are served, so once nothing is wanted here the
        // remaining schools would find nothing either.
        if (!wants(uk_Recruit, stats.GetHouseQty(hk_Barracks) * setup.RecruitFactor)) break;
        queue(uk_Recruit);
    }
}

void TVynMayor::PlanNextHouses() {
    // The order of the rules is the order of priority: places under the limit go to the first
    // rules that fall short, and the later ones wait for another call.
    if (Player().Stats.GetHouseWip(hk_Any) >= MAX_OPEN_PLANS) return;
    // The two flags become 0 or 1 so that they can be used as factors in the targets.
    const int32_t L = FAI.LargeEconomy ? 1 : 0;
    const int32_t P = FAI.PreferLeather ? 1 : 0;
    const auto C = [&] { return Player().Stats.GetCitizensCount(); };
    const auto has = [&](THouseKind K) { return HouseCount(K) > 0 ? 1 : 0; };
    // Each target is read when its rule runs, so a plan placed above counts below.
    const auto rule = [&](THouseKind Kind, int32_t Target) {
        // A rule adds at most one house per call, however far it is below its target.
        if (HouseCount(Kind) < Target) PlaceHousePlan(Kind);
    };
    // Whole-number division sets the steps: 29 houses ask for 1 store, 30 ask for 2.
    rule(hk_Store, HouseCount(hk_Any) / 30 + 1);
    rule(hk_School, HouseCount(hk_Barracks) + 1);
    rule(hk_Inn, C() / 60 + 1);

    rule(hk_Quarry, 2 + L + (L == 1 && has(hk_Sawmill) ? 1 : 0));
    rule(hk_Woodcutters, 2 + 2 * P + (L == 1 && has(hk_Sawmill) ? 2 : 0));
    rule(hk_Sawmill, std::max(1, HouseCount(hk_Woodcutters) / 2));

    // With 90 citizens, a large economy and a swine stable the target is 2 + 3 + 2 = 7 farms.
    rule(hk_Farm, 2 + C() / 30 + (has(hk_SwineStable) ? 2 * L : 0));
    rule(hk_Vineyard, 2 + C() / 30 + 2 * L);
    rule(hk_Mill, HouseCount(hk_Farm) / 4 + L + 1);
    rule(hk_Bakery, HouseCount(hk_Mill) / 2 + L + 1);

    // Preferring leather halves the base from 4 coal mines to 2; a large economy adds 2 either
    // way.
    rule(hk_CoalMine, 2 + 2 * (1 - P) + 2 * L);
    rule(hk_GoldMine, 1 + has(hk_GoldSmelter));
    rule(hk_GoldSmelter, 1 + has(hk_Barracks));

    rule(hk_SwineStable, HouseCount(hk_Farm) / 4 + L + 1);
    rule(hk_Butchery, HouseCount(hk_SwineStable) / 2 + 1);

    if (P == 1)
        for (THouseKind k : {hk_Tannery, hk_ArmorWorkshop, hk_WeaponWorkshop}) rule(k, L + 1);
    else
        for (THouseKind k : {hk_IronMine, hk_IronSmelter, hk_WeaponSmithy, hk_ArmorSmithy}) rule(k, L + 1);
    rule(hk_HorseStable, 1);
    rule(hk_Barracks, 1);
}

void TVynMayor::PlaceHousePlan(THouseKind Kind) {
    TVynPlayer& pl = Player();
    // The limit is tested again because earlier rules of the same call may have used up the open
    // places.
    if (!pl.Stats.CanBuildHouse(Kind) || pl.Stats.GetHouseWip(hk_Any) >= MAX_OPEN_PLANS) return;
    TVynPoint e;
    if (!CityPlanner->FindHouseSite(Kind, e)) return;
    pl.AddHousePlan(Kind, e);
    // Without a route the house plan stays, but its fields or store roads are not laid.
    if (!ConnectToRoad(PointBelow(e))) return;
    if (Kind == hk_Farm) LayFields(e, ft_Corn, 16);
    if (Kind == hk_Vineyard) LayFields(e, ft_Wine, 10);
    if (Kind == hk_Store) LayStoreRoads(e);
}

void TVynMayor::LayFields(TVynPoint E, uint8_t FieldKind, int32_t Max) {
    TVynPlayer& pl = Player();
    const TTerrain& t = Terrain();
    TVynPointTagList list;
    const int32_t lastRow = t.MapY - 1;
    for (int32_t y = std::min<int32_t>(E.Y + 1, lastRow); y <= std::min<int32_t>(E.Y + 4, lastRow); y++)
        for (int32_t x = std::max<int32_t>(E.X - 3, 1); x <= std::min<int32_t>(E.X + 3, t.MapX - 1); x++) {
            const TVynPoint p = MakePoint(uint16_t(x), uint16_t(y));
            // The tag measures distance from the tile two below the entrance, with sideways steps
            // counting triple. The tile four below gets 2 and the one beside the centre gets 3, so
            // the column under the entrance ranks ahead of its neighbours.
            if (pl.CanAddFieldPlan(p, FieldKind))
                list.AddEntry(p, uint32_t(3 * std::abs(x - E.X) + std::abs(y - E.Y - 2)), 0);
        }
    list.SortByTag();
    // A farm or vineyard with little free ground gets fewer fields than Max.
    for (int32_t i = 0; i < std::min(list.Count, Max); i++) pl.BuildList.FieldworksList.AddField(list.Items[size_t(i)], FieldKind);
}

void TVynMayor::LayStoreRoads(TVynPoint E) {
    TVynPlayer& pl = Player();
    const TTerrain& t = Terrain();
    // A store near the map's side would take columns off the map: those stay without roads.
    for (int32_t y = std::max<int32_t>(E.Y - 3, 1); y <= std::min<int32_t>(E.Y + 2, t.MapY - 1); y++)
        for (int32_t x = std::max<int32_t>(E.X - 2, 1); x <= E.X + 2; x++) {
            const TVynPoint p = MakePoint(uint16_t(x), uint16_t(y));
            if (pl.CanAddFieldPlan(p, ft_Road)) pl.BuildList.FieldworksList.AddField(p, ft_Road);
        }
}

bool TVynMayor::ConnectToRoad(TVynPoint Start) {
    TVynPlayer& pl = Player();
    const TVynHouse* h = pl.Houses.FindHouse(hk_Any, Start.X, Start.Y, false, 1);
    if (!h) return false;
    TVynPoint target = PointBelow(h->GetEntrance());
    TVynPoint plan;
    // A house plan as near as the found house's doorstep, or nearer, becomes the target instead.
    if (pl.BuildList.HousePlanList.FindClosestPlan(Start, plan) &&
        OctileDistance(Start, plan) <= OctileDistance(Start, target))
        target = plan;
    TVynPointList route;
    if (!RoadFinder->MakeRoadRoute(Start, target, route)) return false;
    for (int32_t i = 0; i < route.Count; i++) {
        const TVynPoint p = route.Items[size_t(i)];
        // Tiles of the route that refuse a road plan are skipped and the rest still laid.
        if (pl.CanAddFieldPlan(p, ft_Road)) pl.BuildList.FieldworksList.AddField(p, ft_Road);
    }
    return true;
}

void TVynMayor::CheckStoreRoads() {
    if (StoreRoadsDone || Player().Stats.GetCitizensCount() <= 20) return;
    // The flag is set before the search and is saved, so this runs once per game even if no store
    // is found. Stores planned by the mayor get their roads in PlaceHousePlan.
    StoreRoadsDone = true;
    if (const TVynHouse* store = Player().Houses.FindHouse(hk_Store, 0, 0, true, 1)) LayStoreRoads(store->GetEntrance());
}
