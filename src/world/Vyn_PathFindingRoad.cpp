/*
 * Plans roads for one player by running the shared tile search with road rules. MakeRoadRoute
 * hands its end points to MakeRoute, and FindRoute then starts the search, which asks the rules
 * here about steps, tiles, costs and goals. Those rules read the terrain and the plans of Owner,
 * so Owner must be set before a search. Save and Load keep only Owner, as the rest is refilled by
 * each search.
 */
#include "Vyn_PathFindingRoad.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "Vyn_Errors.h"
#include "Vyn_PathFindingSearch.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"

bool TPathFindingRoad::MakeRoadRoute(TVynPoint ALocA, TVynPoint ALocB, TVynPointList& NodeList) {
    return MakeRoute(ALocA, ALocB, PassBit(CanWalkRoad) | PassBit(CanMakeRoads), 0, nullptr, NodeList, false);
}

void TPathFindingRoad::Save(TVynMemoryStream& S) const {
    S.WriteSignedByte(Owner);
}

void TPathFindingRoad::Load(TVynMemoryStream& S) {
    // Checked before the assignment, so a bad value leaves Owner unchanged.
    const int8_t owner = S.ReadSignedByte();
    if (owner < 0 || owner > 7) throw EStreamError("Road planner: bad owner " + std::to_string(owner));
    Owner = owner;
}

bool TPathFindingRoad::CanStepBetween(TVynPoint From, TVynPoint To) const {
    return From.X == To.X || From.Y == To.Y;
}

// Either passability bit is enough. The owner's road plans stay open to the route, while other
// field plans and house plans block it.
bool TPathFindingRoad::IsPassableTile(int32_t X, int32_t Y) const {
    const TVynPoint p = MakePoint(uint16_t(X), uint16_t(Y));
    if ((gTerrain->Passability(p) & (PassBit(CanWalkRoad) | PassBit(CanMakeRoads))) == 0) return false;
    const uint8_t plan = PlayersContext().FieldPlanAt(Owner, p);
    return (plan == ft_None || plan == ft_Road) && !PlayersContext().HousePlanAt(Owner, p);
}

// A field tile costs as much as seven others, so a detour of three plain tiles (30) beats crossing
// one field tile (70).
uint16_t TPathFindingRoad::StepCost(int32_t, int32_t, int32_t ToX, int32_t ToY) const {
    const TVynPoint to = MakePoint(uint16_t(ToX), uint16_t(ToY));
    return gTerrain->IsCornFieldAt(to) || gTerrain->IsWineFieldAt(to) ? 70 : 10;
}

// Also asked of the start tile, so a start already on the owner's road ends the search at once.
bool TPathFindingRoad::IsDestination(int32_t X, int32_t Y) const {
    const TVynPoint p = MakePoint(uint16_t(X), uint16_t(Y));
    if (SamePoint(p, LocB)) return true;
    const TTerrainTile& t = gTerrain->Land(p);
    if (t.TileOwner == Owner && (t.TileOverlay == to_Road || t.TileLock == tl_RoadWork)) return true;
    return PlayersContext().FieldPlanAt(Owner, p) == ft_Road;
}

bool TPathFindingRoad::FindRoute() {
    // The hooks below call this class's methods by qualified name, which would bypass a subclass's
    // overrides.
    if (typeid(*this) != typeid(TPathFindingRoad)) return Search(TVirtualHooks{*this});
    struct TRoadHooks {
        const TPathFindingRoad& F;
        void Tiles(int32_t X0, int32_t X1, int32_t, uint32_t* Row) const {
            std::fill(Row + X0, Row + X1 + 1, PATH_UNOPENED << PATH_COST_SHIFT);
        }
        bool Step(int32_t FX, int32_t FY, int32_t X, int32_t Y, uint32_t) const { return FX == X || FY == Y; }
        bool Passable(int32_t X, int32_t Y) const { return F.TPathFindingRoad::IsPassableTile(X, Y); }
        uint16_t Cost(int32_t FX, int32_t FY, int32_t X, int32_t Y, uint32_t) const {
            return F.TPathFindingRoad::StepCost(FX, FY, X, Y);
        }
        bool Goal(int32_t X, int32_t Y) const { return F.TPathFindingRoad::IsDestination(X, Y); }
        // Must not exceed any StepCost, or cheaper ways would be dropped: from cost 40, a tile
        // already open at 50 is skipped without asking Cost.
        uint16_t MinCost(int32_t, int32_t, int32_t, int32_t) const { return 10; }
    };
    return Search(TRoadHooks{*this});
}
