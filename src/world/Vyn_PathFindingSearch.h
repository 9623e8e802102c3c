#pragma once
// The route search loop over a hooks object, shared by the searches whose hooks are inlined.
// Included only by the search's own sources. The hooks are pure, so the order in which the loop
// asks them does not change the result.
#include <algorithm>

#include "Vyn_Errors.h"
#include "Vyn_PathFinding.h"
#include "Vyn_Terrain.h"

template <typename THooks> bool TPathFinding::Search(const THooks& H) {
    constexpr uint32_t NO_COST = 65535;  // a total at or above this is never expanded
    constexpr uint32_t UNOPENED = 65536; // above every CostTo, so that no way to such a tile seems too dear
    VYN_ASSERT(gTerrain && gTerrain->VertexInsideMap(LocA),
               "Route start outside the map at " + PointToStr(LocA));
    const int32_t w = int32_t(gTerrain->MapX) + 1;
    const int32_t lastX = int32_t(gTerrain->MapX) - 1, lastY = int32_t(gTerrain->MapY) - 1;
    const size_t tiles = size_t(w) * (size_t(gTerrain->MapY) + 1);
    // Each tile's CostTo by tile, close together in memory for the neighbour tests: UNOPENED, the
    // node's CostTo while it is open, 0 once it is closed, so that one comparison drops both closed
    // tiles and ways that are no cheaper. OpenRef is read only where a tile was opened.
    FTileCost.assign(tiles, UNOPENED);
    OpenRef.resize(tiles);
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
        cost[BestPos.Y * w + BestPos.X] = 0;
        const uint32_t bestCostTo = OpenList[BestNode].CostTo;
        const int32_t bx = BestPos.X, by = BestPos.Y;
        const int32_t x0 = std::max(bx - 1, 1), x1 = std::min(bx + 1, lastX);
        for (int32_t y = std::max(by - 1, 1); y <= std::min(by + 1, lastY); y++)
            for (int32_t x = x0; x <= x1; x++) {
                const int32_t t = y * w + x;
                const uint32_t costTo = cost[t];
                // No step costs less than MinCost: closed tiles and no cheaper ways go here, before
                // any hook runs.
                if (bestCostTo + H.MinCost(bx, by, x, y) >= costTo) continue;
                if (costTo != UNOPENED) {
                    if (!H.Step(bx, by, x, y)) continue;
                    const uint32_t sum = bestCostTo + H.Cost(bx, by, x, y);
                    if (sum >= costTo) continue;
                    const uint16_t ref = openRef[t];
                    TPathNode& n = OpenList[ref];
                    n.Parent = BestNode;
                    n.CostTo = uint16_t(sum);
                    cost[t] = sum;
                    if (sum + n.Estim < NO_COST) FQueue.Push(sum + n.Estim, ref);
                } else if (H.Passable(x, y) && H.Step(bx, by, x, y)) {
                    const uint32_t sum = bestCostTo + H.Cost(bx, by, x, y);
                    if (sum > 65535) continue; // a route this costly is given up; the tile may open later
                    VYN_ASSERT(FOpenCount < 65535, "Path node count overflow");
                    const uint16_t index = ++FOpenCount;
                    if (OpenList.size() <= index) OpenList.resize(size_t(index) + 128);
                    openRef[t] = index;
                    cost[t] = sum;
                    const uint16_t estim = EstimateFrom(x, y);
                    OpenList[index] = {MakePoint(uint16_t(x), uint16_t(y)), uint16_t(sum), estim, BestNode};
                    if (sum + estim < NO_COST) FQueue.Push(sum + estim, index);
                }
            }
        // Entries of closed nodes and entries left behind by a cheaper way found later are skipped.
        BestCost = NO_COST;
        uint32_t total;
        uint16_t index;
        while (FQueue.Pop(total, index)) {
            const TPathNode& n = OpenList[index];
            if (n.Estim == PATH_CLOSED || uint32_t(n.CostTo) + n.Estim != total) continue;
            BestCost = total;
            BestNode = index;
            BestPos = n.Pos;
            break;
        }
    }
    return H.Goal(BestPos.X, BestPos.Y);
}
