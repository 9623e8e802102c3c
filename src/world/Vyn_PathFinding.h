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
    uint16_t Estim = 0;  // below PATH_CLOSED; a closed node keeps it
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
// Each tile of the search is one word: its cost shifted up, and below it bits the hooks keep there
// for the tile's own use (see Search).
constexpr uint32_t PATH_COST_SHIFT = 3;
constexpr uint32_t PATH_TILE_BITS = (uint32_t(1) << PATH_COST_SHIFT) - 1;

// The open nodes whose estimated total is below 65535, each once, in buckets by total; each bucket
// is a list through the nodes from the highest index down, so that the lowest total comes first and,
// among equal totals, the node opened last. A node reached again more cheaply moves to the bucket of
// its new total, so that no entry is ever out of date.
class TPathOpenQueue {
    struct TLinks {
        uint16_t Next; // in the node's bucket, 0 for none
        uint16_t Prev; // 0 for the first
    };
    static constexpr uint32_t END = 65535; // a bucket that always holds nodes: the queue's end

public:
    // The queue as a search uses it, with its arrays at hand in locals. Insert and Remove are forced
    // inline: the search loop is too large for the compiler to inline them by itself.
    class TView {
    public:
        // Index is not in the queue; Total is below 65535.
        [[gnu::always_inline]] void Insert(uint32_t Total, uint16_t Index) {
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
        // Index is above every node in the queue, as a node just opened is; Total is below 65535.
        [[gnu::always_inline]] void InsertNew(uint32_t Total, uint16_t Index) {
            uint16_t& head = FHead[Total];
            Link(Index, 0, head);
            if (head == 0) FUsed[Total >> 6] |= uint64_t(1) << (Total & 63);
            head = Index;
            if (Total < FMin) FMin = Total;
        }
        // Index is in the queue with Total.
        [[gnu::always_inline]] void Remove(uint32_t Total, uint16_t Index) {
            const TLinks l = FLinks[Index];
            if (l.Prev != 0)
                FLinks[l.Prev].Next = l.Next;
            else {
                FHead[Total] = l.Next;
                if (l.Next == 0) FUsed[Total >> 6] &= ~(uint64_t(1) << (Total & 63));
            }
            if (l.Next != 0) FLinks[l.Next].Prev = l.Prev;
        }
        // False when the queue is empty.
        bool Pop(uint32_t& Total, uint16_t& Index) {
            size_t w = FMin >> 6;
            uint64_t bits = FUsed[w] & (~uint64_t(0) << (FMin & 63));
            while (bits == 0) bits = FUsed[++w];
            Total = uint32_t(w * 64 + size_t(std::countr_zero(bits)));
            FMin = Total;
            if (Total == END) return false;
            Index = FHead[Total];
            const uint16_t next = FLinks[Index].Next;
            FHead[Total] = next;
            if (next == 0)
                FUsed[Total >> 6] &= ~(uint64_t(1) << (Total & 63));
            else
                FLinks[next].Prev = 0;
            return true;
        }

    private:
        friend class TPathOpenQueue;
        uint16_t* FHead;
        uint64_t* FUsed;
        TLinks* FLinks;
        uint32_t FMin = END; // no bucket below it holds nodes

        void Link(uint16_t Index, uint16_t Prev, uint16_t Next) {
            FLinks[Index] = {Next, Prev};
            if (Next != 0) FLinks[Next].Prev = Index;
        }
    };

    // Empties the queue for nodes with indices below Nodes.
    TView Start(size_t Nodes);

private:
    std::vector<uint16_t> FHead; // per total, the bucket's first node, 0 for none
    std::vector<uint64_t> FUsed; // per total, one bit: its bucket holds nodes
    std::vector<TLinks> FLinks;  // per node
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
    std::vector<uint16_t> OpenRef;   // [Y * grid width + X]: node index of each tile the search opened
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
    // The search itself over hooks given as an object, so that a class whose hooks are known can have
    // them inlined (Vyn_PathFindingSearch.h):
    //   Tiles (X0, X1, Y, Row): Row[X] for X0 <= X <= X1 := the tile's word when the search first
    //     reads it, PATH_UNOPENED << PATH_COST_SHIFT or 0 when it will never open, with the hooks' own
    //     bits (PATH_TILE_BITS) of the tile;
    //   Step (FX, FY, X, Y, VertexBits): the bits are those of the tile at the vertex between the two;
    //   Passable (X, Y); Cost (FX, FY, X, Y, Bits): the bits of the tile stepped onto; Goal (X, Y);
    //   MinCost (FX, FY, X, Y): a lower bound of Cost.
    template <typename THooks> bool Search(const THooks& H);
    // The hooks through their virtual calls, for subclasses the search does not know.
    struct TVirtualHooks {
        TPathFinding& F;
        void Tiles(int32_t X0, int32_t X1, int32_t, uint32_t* Row) const {
            std::fill(Row + X0, Row + X1 + 1, PATH_UNOPENED << PATH_COST_SHIFT);
        }
        bool Step(int32_t FX, int32_t FY, int32_t X, int32_t Y, uint32_t) const {
            return F.CanStepBetween(MakePoint(uint16_t(FX), uint16_t(FY)),
                                    MakePoint(uint16_t(X), uint16_t(Y)));
        }
        bool Passable(int32_t X, int32_t Y) const { return F.IsPassableTile(X, Y); }
        uint16_t Cost(int32_t FX, int32_t FY, int32_t X, int32_t Y, uint32_t) const {
            return F.StepCost(FX, FY, X, Y);
        }
        bool Goal(int32_t X, int32_t Y) const { return F.IsDestination(X, Y); }
        uint16_t MinCost(int32_t, int32_t, int32_t, int32_t) const { return 0; }
    };
    // The route to the chosen node, start first.
    void ReturnRoute(TVynPointList& NodeList) const;

private:
    static constexpr int32_t BLOCK_SHIFT = 3, BLOCK_SIZE = 1 << BLOCK_SHIFT;

    TPathOpenQueue FQueue;
    // By tile like OpenRef: the tile's cost << PATH_COST_SHIFT | the hooks' bits (see Search). Filled
    // a block of tiles at a time when a search first comes near it.
    std::vector<uint32_t> FTileCost;
    // Per block of BLOCK_SIZE x BLOCK_SIZE tiles, row by row: whether it is filled, and how many of
    // the nine blocks round it (itself included) are.
    std::vector<uint8_t> FBlockFilled;
    std::vector<uint8_t> FBlocksRound;
    int32_t FFilledBlocks = 0;
    static constexpr int32_t FILL_ALL_SHARE = 8; // a search that has filled an eighth of the blocks fills all
    // Of OpenRef and FTileCost: fixed, so that the neighbours of a tile lie at constant offsets.
    static constexpr int32_t FGridWidth = 512;
    int32_t FBlocksX = 0;
    // Per column of the grid, then per row: 10 x the distance to LocB along that axis.
    std::vector<int32_t> FEstim;

    // Sizes the arrays to the map for a new search, no block filled, and the estimates towards LocB.
    void PrepareGrid();
    // Fills the blocks that hold the neighbours of tile (X, Y) and are not yet filled.
    template <typename THooks> void MakeReady(const THooks& H, int32_t X, int32_t Y);
};
