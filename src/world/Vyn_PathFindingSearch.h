#pragma once
// The route search loop over a hooks object, shared by the searches whose hooks are inlined.
// Included only by the search's own sources. The hooks are pure, so the order in which the loop
// asks them does not change the result.
#include "Vyn_Errors.h"
#include "Vyn_PathFinding.h"
#include "Vyn_Terrain.h"

template <typename THooks> bool TPathFinding::Search(const THooks& H) {
    constexpr uint32_t NO_COST = 65535; // a total at or above this is never expanded
    VYN_ASSERT(gTerrain && gTerrain->VertexInsideMap(LocA),
               "Route start outside the map at " + PointToStr(LocA));
    PrepareGrid();
    const int32_t w = FGridWidth;
    // Each tile's cost, close together in memory for the neighbour tests: PATH_UNOPENED, the node's
    // CostTo while it is open, 0 once it is closed or known to be impassable and on every tile round
    // the playable ones, so that one comparison drops all of them and ways that are no cheaper.
    // OpenRef is read only where a tile was opened.
    uint32_t* cost = FTileCost.data();
    uint16_t* openRef = OpenRef.data();
    if (OpenList.size() < 2) OpenList.resize(2);
    FOpenCount = 1;
    openRef[LocA.Y * w + LocA.X] = 1;
    cost[LocA.Y * w + LocA.X] = 0;
    OpenList[1] = {LocA, 0, EstimateFrom(LocA.X, LocA.Y), 0};
    BestNode = 1;
    BestCost = 0;
    BestPos = LocA;
    FQueue.Clear();
    while (!H.Goal(BestPos.X, BestPos.Y) && BestCost != NO_COST) {
        OpenList[BestNode].Estim = PATH_CLOSED;
        const int32_t bx = BestPos.X, by = BestPos.Y, tb = by * w + bx;
        const uint32_t bestCostTo = cost[tb]; // its CostTo, as it is open
        cost[tb] = 0;
        // One neighbour; called with constant steps, so that each call is specialised.
        auto visit = [&](int32_t dx, int32_t dy) __attribute__((always_inline)) {
            const int32_t x = bx + dx, y = by + dy, t = tb + dy * w + dx;
            const uint32_t costTo = cost[t];
            // No step costs less than MinCost: closed tiles and no cheaper ways go here, before
            // any hook runs.
            if (bestCostTo + H.MinCost(bx, by, x, y) >= costTo) return;
            if (costTo != PATH_UNOPENED) {
                if (!H.Step(bx, by, x, y)) return;
                const uint32_t sum = bestCostTo + H.Cost(bx, by, x, y);
                if (sum >= costTo) return;
                const uint16_t ref = openRef[t];
                TPathNode& n = OpenList[ref];
                if (costTo + n.Estim < NO_COST) FQueue.Remove(costTo + n.Estim, ref);
                n.Parent = BestNode;
                n.CostTo = uint16_t(sum);
                cost[t] = sum;
                if (sum + n.Estim < NO_COST) FQueue.Insert(sum + n.Estim, ref);
                return;
            }
            if (!H.Passable(x, y)) {
                cost[t] = 0; // never opens in this search
                return;
            }
            if (!H.Step(bx, by, x, y)) return;
            const uint32_t sum = bestCostTo + H.Cost(bx, by, x, y);
            if (sum > 65535) return; // a route this costly is given up; the tile may open later
            VYN_ASSERT(FOpenCount < 65535, "Path node count overflow");
            const uint16_t index = ++FOpenCount;
            if (OpenList.size() <= index) OpenList.resize(size_t(index) + 1024);
            openRef[t] = index;
            cost[t] = sum;
            const uint16_t estim = EstimateFrom(x, y);
            OpenList[index] = {{uint16_t(x), uint16_t(y)}, uint16_t(sum), estim, BestNode};
            if (sum + estim < NO_COST) FQueue.Insert(sum + estim, index);
        };
        // Rows from the top, each from the left: the order new nodes get their indices in.
        visit(-1, -1);
        visit(0, -1);
        visit(1, -1);
        visit(-1, 0);
        visit(1, 0);
        visit(-1, 1);
        visit(0, 1);
        visit(1, 1);
        uint32_t total;
        uint16_t index;
        BestCost = NO_COST;
        if (FQueue.Pop(total, index)) {
            BestCost = total;
            BestNode = index;
            BestPos = OpenList[index].Pos;
        }
    }
    return H.Goal(BestPos.X, BestPos.Y);
}
