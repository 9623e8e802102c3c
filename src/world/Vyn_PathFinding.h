#pragma once
// Best-first route search over the tile grid. Four virtual hooks (which steps are allowed, which
// tiles may be used, what a step costs, when the goal is reached) let one search serve walking
// units and the road planner.
//
// The open nodes wait in buckets by estimated total, each bucket ordered by node index, so the node
// chosen for expansion is exactly the one a scan of every open node from the highest index down
// would take: the lowest total, and among equal totals the node opened last.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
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
// A tile's cost in the search while no node stands on it: above every CostTo, so that no way to
// such a tile seems too dear.
constexpr uint32_t PATH_UNOPENED = 65536;

// The open nodes whose estimated total is below 65535, each once, in buckets by total; each bucket
// is a list through the nodes from the highest index down, so that the lowest total comes first and,
// among equal totals, the node opened last. A node reached again more cheaply moves to the bucket of
// its new total, so that no entry is ever out of date. Insert and Remove are forced inline: the search
// loop is too large for the compiler to inline them by itself.
class TPathOpenQueue {
public:
    void Clear();
    // Index is not in the queue.
    [[gnu::always_inline]] void Insert(uint32_t Total, uint16_t Index) {
        if (Total >= FHead.size()) GrowTotals(Total);
        if (Index >= FLinks.size()) GrowNodes(Index);
        uint16_t& head = FHead[Total];
        if (head < Index) { // always so for a node just opened: no node has a higher index yet
            Link(Index, 0, head);
            if (head == 0) FUsed[Total >> 6] |= uint64_t(1) << (Total & 63);
            head = Index;
        } else { // seldom more than a few nodes down
            uint16_t prev = head;
            while (FLinks[prev].Next > Index) prev = FLinks[prev].Next;
            Link(Index, prev, FLinks[prev].Next);
            FLinks[prev].Next = Index;
        }
        if (Total < FMin) FMin = Total;
    }
    // Index is in the queue with Total.
    [[gnu::always_inline]] void Remove(uint32_t Total, uint16_t Index) {
        const TLinks l = FLinks[Index];
        if (l.Prev != 0)
            FLinks[l.Prev].Next = l.Next;
        else
            SetHead(Total, l.Next);
        if (l.Next != 0) FLinks[l.Next].Prev = l.Prev;
    }
    // False when the queue is empty.
    bool Pop(uint32_t& Total, uint16_t& Index) {
        size_t w = FMin >> 6;
        if (w >= FUsed.size()) return false;
        uint64_t bits = FUsed[w] & (~uint64_t(0) << (FMin & 63));
        while (bits == 0) {
            if (++w >= FUsed.size()) {
                FMin = EMPTY;
                return false;
            }
            bits = FUsed[w];
        }
        Total = uint32_t(w * 64 + size_t(std::countr_zero(bits)));
        FMin = Total;
        Index = FHead[Total];
        Remove(Total, Index);
        return true;
    }

private:
    static constexpr uint32_t EMPTY = UINT32_MAX;
    std::vector<uint16_t> FHead; // per total, the bucket's first node, 0 for none
    std::vector<uint64_t> FUsed; // per total, one bit: its bucket holds nodes
    struct TLinks {
        uint16_t Next; // in the node's bucket, 0 for none
        uint16_t Prev; // 0 for the first
    };
    std::vector<TLinks> FLinks;  // per node
    uint32_t FMin = EMPTY;       // no bucket below it holds nodes

    void Link(uint16_t Index, uint16_t Prev, uint16_t Next) {
        FLinks[Index] = {Next, Prev};
        if (Next != 0) FLinks[Next].Prev = Index;
    }
    void SetHead(uint32_t Total, uint16_t Index) {
        FHead[Total] = Index;
        if (Index == 0) FUsed[Total >> 6] &= ~(uint64_t(1) << (Total & 63));
    }
    void GrowTotals(uint32_t Total);
    void GrowNodes(uint16_t Index);
};

class TTerrain;

// What the walking search reads of the terrain's tiles, a byte per tile, copied a block of tiles at a
// time when the search first reads one of them. The tiles are 32 bytes: read one by one in the order
// a search opens them they mostly come from far memory, while a block's rows read in a row.
class TPathTileBits {
public:
    static constexpr uint8_t UNIT = 1;             // a unit stands on the tile
    static constexpr uint8_t DIAGONAL_BLOCKED = 2; // its object blocks diagonal steps

    // Forgets the copies, for a new search on T.
    void Reset(const TTerrain& T);
    // Tile (X, Y), 1 <= X <= MapX, 1 <= Y <= MapY.
    uint8_t At(int32_t X, int32_t Y) {
        const int32_t bx = X >> BLOCK_SHIFT_X, by = Y >> BLOCK_SHIFT_Y, b = by * FBlocksX + bx;
        if (FBlockStamp[size_t(b)] != FStamp) Fill(bx, by, b);
        return FBits[size_t(b * BLOCK_TILES + ((Y & (BLOCK_H - 1)) << BLOCK_SHIFT_X) + (X & (BLOCK_W - 1)))];
    }

private:
    static constexpr int32_t BLOCK_SHIFT_X = 3, BLOCK_SHIFT_Y = 3;
    static constexpr int32_t BLOCK_W = 1 << BLOCK_SHIFT_X, BLOCK_H = 1 << BLOCK_SHIFT_Y;
    static constexpr int32_t BLOCK_TILES = BLOCK_W * BLOCK_H;
    const TTerrain* FTerrain = nullptr;
    int32_t FBlocksX = 0;
    uint32_t FStamp = 0;               // of the current search
    std::vector<uint32_t> FBlockStamp; // per block, the stamp of the search that copied it
    std::vector<uint8_t> FBits;        // block by block, each row by row

    void Fill(int32_t BX, int32_t BY, int32_t B);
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
    uint16_t EstimateFrom(int32_t X, int32_t Y) const {
        const int32_t m = (std::abs(X - LocB.X) + std::abs(Y - LocB.Y)) * 10;
        return uint16_t(std::min(m, int32_t(PATH_CLOSED - 1)));
    }

private:
    TPathOpenQueue FQueue;
    std::vector<uint32_t> FTileCost; // by tile like OpenRef (see Search)
    TPathTileBits FTileBits;         // of the walking search
    int32_t FGridWidth = 0;          // of OpenRef and FTileCost: MapX + 1

    // Sizes OpenRef and FTileCost to the map and sets every tile's cost for a new search.
    void PrepareGrid();
};
