#pragma once
// Best-first route search over the tile grid. Four virtual hooks (which steps are allowed, which
// tiles may be used, what a step costs, when the goal is reached) let one search serve walking
// units and the road planner.
//
// The open nodes wait in buckets by estimated total, each bucket ordered by node index, so the node
// chosen for expansion is exactly the one a scan of every open node from the highest index down
// would take: the lowest total, and among equal totals the node opened last.
#include <cstdint>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_Lists.h"
#include "Vyn_Points.h"

class TVynHouse;
enum TWalkConnect : uint8_t;

struct TPathNode {
    TVynPoint Pos;
    uint16_t CostTo = 0;
    uint16_t Estim = 0;  // PATH_CLOSED once the node has been expanded
    uint16_t Parent = 0; // 0 for the start node
};

enum TDestinationKind : uint8_t {
    dk_Point,
    dk_Area,
    dk_House
};

constexpr uint16_t PATH_CLOSED = 65535;

// Open nodes by estimated total (below 65535); the highest node index first among equal totals.
class TPathOpenQueue {
public:
    void Clear();
    void Push(uint32_t Total, uint16_t Index);
    // False when no entry is left.
    bool Pop(uint32_t& Total, uint16_t& Index);

private:
    std::vector<std::vector<uint16_t>> FBuckets; // per total, node indices ascending
    std::vector<uint64_t> FUsed;                 // per total, one bit: its bucket holds entries
    uint32_t FMin = 0;                           // no bucket below it holds entries
};

class TPathFinding {
public:
    TPathFinding() = default;
    virtual ~TPathFinding() = default;
    TPathFinding(const TPathFinding&) = delete;
    TPathFinding& operator=(const TPathFinding&) = delete;

    // True with the route from LocA (first) to the reached goal (last) in NodeList; on failure the
    // list is cleared. A house makes reaching the house the goal.
    bool MakeRoute(TVynPoint ALocA, TVynPoint ALocB, TPassabilitySet APass, float ADistance,
                   TVynHouse* ATargetHouse, TVynPointList& NodeList, bool AAvoidUnits);
    // As MakeRoute, with 500 added for a step onto a tile whose occupant's action is locked; on
    // failure NodeList is left as it was.
    bool MakeRouteAroundLocked(TVynPoint ALocA, TVynPoint ALocB, TPassabilitySet APass, float ADistance,
                               TVynHouse* ATargetHouse, TVynPointList& NodeList);
    // Ends on the first tile chosen whose id on the layer is the target area; LocB only steers the
    // estimate. On failure NodeList is cleared.
    bool MakeRouteToArea(TVynPoint ALocA, TVynPoint ALocB, TWalkConnect AWalkConnectLayer,
                         uint16_t ATargetAreaID, TPassabilitySet APass, TVynPointList& NodeList);

    // Nodes opened by the last search, the start included.
    uint16_t OpenCount() const { return FOpenCount; }

protected:
    // Refilled by every search.
    std::vector<uint16_t> OpenRef;   // [Y * (MapX + 1) + X]: node index of each tile the search opened
    std::vector<TPathNode> OpenList; // used from index 1
    uint16_t FOpenCount = 0;
    uint32_t BestCost = 0;
    uint16_t BestNode = 0;
    TVynPoint BestPos;
    TPassabilitySet Pass = 0;
    uint8_t WalkConnectLayer = 0;
    uint16_t TargetAreaID = 0; // walk-connect ids are 16-bit
    float Distance = 0;
    bool AvoidLocked = false;
    TDestinationKind DestinationKind = dk_Point;
    TVynHouse* TargetHouse = nullptr; // not counted
    bool AvoidUnits = false;
    TVynPoint LocA;
    TVynPoint LocB;

    virtual bool CanStepBetween(TVynPoint From, TVynPoint To) const;
    virtual bool IsDestination(int32_t X, int32_t Y) const;
    virtual bool IsPassableTile(int32_t X, int32_t Y) const;
    virtual uint16_t StepCost(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) const;

    // Sets the fields, searches and hands back the route; on failure the list is cleared or kept.
    bool RunSearch(TVynPoint ALocA, TVynPoint ALocB, TPassabilitySet APass, float ADistance,
                   TVynHouse* ATargetHouse, TDestinationKind AKind, uint8_t ALayer, uint16_t AAreaID,
                   bool AAvoidLocked, bool AAvoidUnits, TVynPointList& NodeList, bool ClearOnFailure);
    // Runs the search on the fields set by the route calls; true when the chosen node is a goal.
    virtual bool FindRoute();
    // The search itself over hooks given as an object (Step, Passable, Cost, Goal, MinCost), so that a class
    // whose hooks are known can have them inlined (Vyn_PathFindingSearch.h).
    template <typename THooks> bool Search(const THooks& H);
    // The hooks through their virtual calls, for subclasses the search does not know.
    struct TVirtualHooks {
        TPathFinding& F;
        bool Step(int32_t FX, int32_t FY, int32_t X, int32_t Y) const {
            return F.CanStepBetween(MakePoint(uint16_t(FX), uint16_t(FY)),
                                    MakePoint(uint16_t(X), uint16_t(Y)));
        }
        bool Passable(int32_t X, int32_t Y) const { return F.IsPassableTile(X, Y); }
        uint16_t Cost(int32_t FX, int32_t FY, int32_t X, int32_t Y) const { return F.StepCost(FX, FY, X, Y); }
        bool Goal(int32_t X, int32_t Y) const { return F.IsDestination(X, Y); }
        uint16_t MinCost(int32_t, int32_t, int32_t, int32_t) const { return 0; } // a lower bound of Cost
    };
    // The route to the chosen node, start first.
    void ReturnRoute(TVynPointList& NodeList) const;
    // Manhattan distance to LocB times 10; kept below PATH_CLOSED for points far off the map.
    uint16_t EstimateFrom(int32_t X, int32_t Y) const;

private:
    TPathOpenQueue FQueue;
    std::vector<uint32_t> FTileCost; // by tile like OpenRef (see Search)
};
