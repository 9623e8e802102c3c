#pragma once
// The route search written out step by step in its plainest form: every selection scans all nodes
// from the highest index down and takes the first strictly lower total. Slow on big maps; kept to
// prove that the heap of the real search picks the same nodes, ties included.
#include <cstdlib>
#include <vector>

#include "Vyn_PathFinding.h"
#include "Vyn_Terrain.h"

template <typename TBase> class TLiteralPathFinding : public TBase {
public:
    using TBase::TBase;

protected:
    bool FindRoute() override {
        const TTerrain& t = *gTerrain;
        const TVynPoint a = this->LocA, b = this->LocB;
        auto estim = [&](int32_t X, int32_t Y) {
            return uint16_t((std::abs(X - b.X) + std::abs(Y - b.Y)) * 10);
        };
        std::vector<std::vector<uint16_t>> openRef(size_t(t.MapY) + 1,
                                                   std::vector<uint16_t>(size_t(t.MapX) + 1, 0));
        std::vector<TPathNode> list(2);
        uint16_t count = 1;
        openRef[a.Y][a.X] = 1;
        list[1] = {a, 0, estim(a.X, a.Y), 0};
        uint32_t bestCost = 0;
        uint16_t best = 1;
        TVynPoint bestPos = a;
        while (!this->IsDestination(bestPos.X, bestPos.Y) && bestCost != 65535) {
            list[best].Estim = 65535;
            for (int32_t y = std::max(bestPos.Y - 1, 1); y <= std::min(bestPos.Y + 1, t.MapY - 1); y++)
                for (int32_t x = std::max(bestPos.X - 1, 1); x <= std::min(bestPos.X + 1, t.MapX - 1); x++) {
                    const TVynPoint p = MakePoint(uint16_t(x), uint16_t(y));
                    if (openRef[y][x] != 0) {
                        TPathNode& n = list[openRef[y][x]];
                        if (n.Estim != 65535 && this->CanStepBetween(bestPos, p)) {
                            const uint32_t c = list[best].CostTo + this->StepCost(bestPos.X, bestPos.Y, x, y);
                            if (c < n.CostTo) {
                                n.Parent = best;
                                n.CostTo = uint16_t(c);
                            }
                        }
                    } else if (this->CanStepBetween(bestPos, p) && this->IsPassableTile(x, y)) {
                        const uint32_t c = list[best].CostTo + this->StepCost(bestPos.X, bestPos.Y, x, y);
                        if (c > 65535) continue; // too costly: refused, as the real search does
                        count++;
                        if (count >= list.size()) list.resize(list.size() + 128);
                        openRef[y][x] = count;
                        list[count] = {p, uint16_t(c), estim(x, y), best};
                    }
                }
            bestCost = 65535;
            for (int32_t i = count; i >= 1; i--)
                if (list[size_t(i)].Estim != 65535 &&
                    uint32_t(list[size_t(i)].CostTo) + list[size_t(i)].Estim < bestCost) {
                    bestCost = uint32_t(list[size_t(i)].CostTo) + list[size_t(i)].Estim;
                    best = uint16_t(i);
                    bestPos = list[size_t(i)].Pos;
                }
        }
        // Hand the result over for the route and the node count.
        this->OpenList = list;
        this->FOpenCount = count;
        this->BestNode = best;
        this->BestPos = bestPos;
        this->BestCost = bestCost;
        return this->IsDestination(bestPos.X, bestPos.Y);
    }
};
