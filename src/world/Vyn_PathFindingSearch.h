#pragma once
// The route search loop over a hooks object, shared by the searches whose hooks are inlined.
// Included only by the search's own sources. The hooks are pure, so the order in which the loop
// asks them does not change the result.
#include <type_traits>

#include "Vyn_Errors.h"
#include "Vyn_PathFinding.h"
#include "Vyn_Terrain.h"

template <typename THooks> void TPathFinding::MakeReady(const THooks& H, int32_t X, int32_t Y) {
    const int32_t mapX = gTerrain->MapX, mapY = gTerrain->MapY;
    const int32_t w = FGridWidth, blocksY = int32_t(FBlockFilled.size()) / FBlocksX;
    // Fills the blocks BX0..BX1 of block row BY, row of tiles by row, so that the terrain is read
    // in its order.
    auto fill = [&](int32_t BX0, int32_t BX1, int32_t BY, bool CountRound) {
        for (int32_t bx = BX0; bx <= BX1; bx++) {
            FBlockFilled[size_t(BY * FBlocksX + bx)] = 1;
            FFilledBlocks++;
            if (CountRound)
                for (int32_t ny = std::max(BY - 1, 0); ny <= std::min(BY + 1, blocksY - 1); ny++)
                    for (int32_t nx = std::max(bx - 1, 0); nx <= std::min(bx + 1, FBlocksX - 1); nx++)
                        FBlocksRound[size_t(ny * FBlocksX + nx)]++;
        }
        // Only playable tiles open; the others of the map keep their bits for the diagonal steps of
        // a start among them, and those off the map are closed.
        const int32_t x0 = BX0 * BLOCK_SIZE, x1 = (BX1 + 1) * BLOCK_SIZE;
        const int32_t xa = std::max(x0, 1), xb = std::min(x1 - 1, mapX);
        for (int32_t y = BY * BLOCK_SIZE; y < (BY + 1) * BLOCK_SIZE; y++) {
            uint32_t* row = &FTileCost[size_t(y * w)];
            if (y < 1 || y > mapY || xa > xb) {
                std::fill(row + x0, row + x1, 0);
                continue;
            }
            std::fill(row + x0, row + xa, 0);
            std::fill(row + xb + 1, row + x1, 0);
            H.Tiles(xa, xb, y, row);
            if (y == mapY)
                for (int32_t x = xa; x <= xb; x++) row[x] &= PATH_TILE_BITS;
            else if (xb == mapX)
                row[mapX] &= PATH_TILE_BITS;
        }
    };
    // The blocks that the tile's neighbours lie in.
    for (int32_t by = (Y - 1) >> BLOCK_SHIFT; by <= (Y + 1) >> BLOCK_SHIFT; by++)
        for (int32_t bx = (X - 1) >> BLOCK_SHIFT; bx <= (X + 1) >> BLOCK_SHIFT; bx++)
            if (!FBlockFilled[size_t(by * FBlocksX + bx)]) fill(bx, bx, by, true);
    // A search that has come this far tends to go on over much of the map: the rest at once costs
    // less than block by block, and then no tile needs this test any more.
    if (FFilledBlocks * FILL_ALL_SHARE >= int32_t(FBlockFilled.size())) {
        for (int32_t by = 0; by < blocksY; by++)
            for (int32_t bx = 0; bx < FBlocksX; bx++) {
                if (FBlockFilled[size_t(by * FBlocksX + bx)]) continue;
                int32_t last = bx; // the run of blocks not yet filled
                while (last + 1 < FBlocksX && !FBlockFilled[size_t(by * FBlocksX + last + 1)]) last++;
                fill(bx, last, by, false);
                bx = last;
            }
        std::fill(FBlocksRound.begin(), FBlocksRound.end(), 9);
    }
}

template <typename THooks> bool TPathFinding::Search(const THooks& H) {
    constexpr uint32_t NO_COST = 65535; // a total at or above this is never expanded
    constexpr uint32_t SHIFT = PATH_COST_SHIFT, BITS = PATH_TILE_BITS;
    VYN_ASSERT(gTerrain && gTerrain->VertexInsideMap(LocA),
               "Route start outside the map at " + PointToStr(LocA));
    PrepareGrid();
    const int32_t w = FGridWidth;
    // Each tile's word, close together in memory for the neighbour tests: the cost PATH_UNOPENED, the
    // node's CostTo while it is open, 0 once it is closed or known never to open, shifted up over the
    // hooks' bits of the tile. So one comparison drops closed tiles and ways that are no cheaper.
    // OpenRef is read only where a tile was opened.
    uint32_t* cost = FTileCost.data();
    uint16_t* openRef = OpenRef.data();
    TPathNode* nodes = OpenList.data();
    // Kept in locals, apart from the node arrays they might alias, and stored back at the end.
    uint16_t count = 1, best = 1;
    uint32_t bestCost = 0;
    TVynPoint bestPos = LocA;
    uint32_t bestCostTo = 0; // the chosen node's CostTo, read with its place
    // Manhattan distance to LocB times 10; kept below PATH_CLOSED for points far off the map.
    const int32_t* estimX = FEstim.data();
    const int32_t* estimY = estimX + w;
    auto estimate = [&](int32_t X, int32_t Y) {
        return uint16_t(std::min(estimX[X] + estimY[Y], int32_t(PATH_CLOSED - 1)));
    };
    // The neighbours of a tile inside its block lie in its block, which is filled once a tile of it
    // is opened; those of a tile on its edge may lie in the blocks round it.
    auto ready = [&](int32_t X, int32_t Y) {
        if (FBlocksRound[size_t((Y >> BLOCK_SHIFT) * FBlocksX + (X >> BLOCK_SHIFT))] != 9 &&
            (((X + 1) & (BLOCK_SIZE - 1)) < 2 || ((Y + 1) & (BLOCK_SIZE - 1)) < 2))
            MakeReady(H, X, Y);
    };
    MakeReady(H, LocA.X, LocA.Y);
    openRef[LocA.Y * w + LocA.X] = 1;
    cost[LocA.Y * w + LocA.X] &= BITS;
    nodes[1] = {LocA, 0, estimate(LocA.X, LocA.Y), 0};
    TPathOpenQueue::TView queue = FQueue.Start(OpenList.size());
    // One step: the chosen node expanded and the next one chosen. Once every block is filled, the
    // steps go on without the blocks' test.
    auto expand = [&](auto AllFilled) __attribute__((always_inline)) {
        const int32_t bx = bestPos.X, by = bestPos.Y, tb = by * w + bx;
        if constexpr (!decltype(AllFilled)::value) ready(bx, by);
        cost[tb] &= BITS; // closed: the tile's word, not the node's Estim, tells the search so
        // The neighbours' words through one pointer, so that each is a constant offset from it.
        uint32_t* const pb = cost + tb;
        uint16_t* const rb = openRef + tb;
        const ptrdiff_t wl = w;
        // One neighbour; called with constant steps, so that each call is specialised.
        auto visit = [&](int32_t dx, int32_t dy) __attribute__((always_inline)) {
            const int32_t x = bx + dx, y = by + dy;
            uint32_t* const p = pb + (dy * wl + dx);
            uint16_t& r = rb[dy * wl + dx];
            const uint32_t word = *p;
            // No step costs less than MinCost: closed tiles and no cheaper ways go here, before
            // any hook runs. Whatever the bits, (a << SHIFT | BITS) >= word just when a >= the cost.
            if (((bestCostTo + H.MinCost(bx, by, x, y)) << SHIFT | BITS) >= word) return;
            const uint32_t costTo = word >> SHIFT, bits = word & BITS;
            auto step = [&] {
                return H.Step(bx, by, x, y, pb[(dy > 0 ? wl : 0) + (dx > 0 ? 1 : 0)] & BITS);
            };
            if (costTo != PATH_UNOPENED) {
                if (!step()) return;
                const uint32_t sum = bestCostTo + H.Cost(bx, by, x, y, bits);
                if (sum >= costTo) return;
                const uint16_t ref = r;
                TPathNode& n = nodes[ref];
                if (costTo + n.Estim < NO_COST) queue.Remove(costTo + n.Estim, ref);
                n.Parent = best;
                n.CostTo = uint16_t(sum);
                *p = sum << SHIFT | bits;
                if (sum + n.Estim < NO_COST) queue.Insert(sum + n.Estim, ref);
                return;
            }
            if (!H.Passable(x, y)) {
                *p = bits; // never opens in this search
                return;
            }
            if (!step()) return;
            const uint32_t sum = bestCostTo + H.Cost(bx, by, x, y, bits);
            if (sum > 65535) return; // a route this costly is given up; the tile may open later
            const uint16_t index = ++count;
            r = index;
            *p = sum << SHIFT | bits;
            const uint16_t estim = estimate(x, y);
            nodes[index] = {{uint16_t(x), uint16_t(y)}, uint16_t(sum), estim, best};
            if (sum + estim < NO_COST) queue.InsertNew(sum + estim, index);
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
        bestCost = NO_COST;
        if (queue.Pop(total, index)) {
            bestCost = total;
            best = index;
            bestPos = nodes[index].Pos;
            bestCostTo = nodes[index].CostTo;
        }
    };
    while (FFilledBlocks < int32_t(FBlockFilled.size()) && !H.Goal(bestPos.X, bestPos.Y) &&
           bestCost != NO_COST)
        expand(std::false_type());
    while (!H.Goal(bestPos.X, bestPos.Y) && bestCost != NO_COST) expand(std::true_type());
    FOpenCount = count;
    BestNode = best;
    BestCost = bestCost;
    BestPos = bestPos;
    return H.Goal(bestPos.X, bestPos.Y);
}
