#include "Vyn_PathFinding.h"

#include <algorithm>
#include <bit>
#include <typeinfo>
#include <cstdlib>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_PathFindingSearch.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Terrain.h"

TPathOpenQueue::TView TPathOpenQueue::Start(size_t Nodes) {
    if (FHead.empty()) {
        FHead.resize(END + 1, 0);
        FUsed.resize((END + 1) / 64, 0);
    }
    if (FLinks.size() < Nodes) FLinks.resize(Nodes);
    for (size_t w = 0; w < FUsed.size(); w++)
        for (uint64_t bits = FUsed[w]; bits; bits &= bits - 1)
            FHead[w * 64 + size_t(std::countr_zero(bits))] = 0;
    std::fill(FUsed.begin(), FUsed.end(), 0);
    FUsed[END >> 6] = uint64_t(1) << (END & 63);
    TView v;
    v.FHead = FHead.data();
    v.FUsed = FUsed.data();
    v.FLinks = FLinks.data();
    return v;
}

void TPathFinding::PrepareGrid() {
    const TTerrain& t = *gTerrain;
    // A column and a row beyond the map on each side, for the neighbours of a start on the last
    // vertex row or column.
    FBlocksX = (int32_t(t.MapX) + 2 + BLOCK_SIZE - 1) >> BLOCK_SHIFT;
    const int32_t blocksY = (int32_t(t.MapY) + 2 + BLOCK_SIZE - 1) >> BLOCK_SHIFT;
    static_assert(MAX_MAP_SIZE + 2 <= FGridWidth && FGridWidth % BLOCK_SIZE == 0);
    const size_t tiles = size_t(FGridWidth) * size_t(blocksY * BLOCK_SIZE);
    if (FTileCost.size() < tiles) {
        FTileCost.resize(tiles);
        OpenRef.resize(tiles);
    }
    FBlockFilled.assign(size_t(FBlocksX * blocksY), 0);
    FBlocksRound.assign(size_t(FBlocksX * blocksY), 0);
    FFilledBlocks = 0;
    FEstim.resize(size_t(FGridWidth + blocksY * BLOCK_SIZE));
    for (int32_t x = 0; x < FGridWidth; x++) FEstim[size_t(x)] = std::abs(x - LocB.X) * 10;
    for (int32_t y = 0; y < blocksY * BLOCK_SIZE; y++)
        FEstim[size_t(FGridWidth + y)] = std::abs(y - LocB.Y) * 10;
    // Every playable tile and the start, from index 1: the node count stays below 65535.
    static_assert((MAX_MAP_SIZE - 1) * (MAX_MAP_SIZE - 1) + 1 < 65535);
    const size_t nodes = size_t(t.MapX - 1) * size_t(t.MapY - 1) + 2;
    if (OpenList.size() < nodes) OpenList.resize(nodes);
}

bool TPathFinding::RunSearch(TVynPoint ALocA, TVynPoint ALocB, TPassabilitySet APass, float ADistance,
                             TVynHouse* ATargetHouse, TDestinationKind AKind, uint8_t ALayer,
                             uint16_t AAreaID, bool AAvoidLocked, bool AAvoidUnits, TVynPointList& NodeList,
                             bool ClearOnFailure) {
    LocA = ALocA;
    LocB = ALocB;
    Pass = APass;
    Distance = ADistance;
    TargetHouse = ATargetHouse;
    DestinationKind = AKind;
    WalkConnectLayer = ALayer;
    TargetAreaID = AAreaID;
    AvoidLocked = AAvoidLocked;
    AvoidUnits = SW_PATH_AVOID_UNITS && AAvoidUnits;
    if (FindRoute()) {
        ReturnRoute(NodeList);
        return true;
    }
    if (ClearOnFailure) NodeList.Clear();
    return false;
}

bool TPathFinding::MakeRoute(TVynPoint ALocA, TVynPoint ALocB, TPassabilitySet APass, float ADistance,
                             TVynHouse* ATargetHouse, TVynPointList& NodeList, bool AAvoidUnits) {
    return RunSearch(ALocA, ALocB, APass, ADistance, ATargetHouse, ATargetHouse ? dk_House : dk_Point, 0, 0,
                     false, AAvoidUnits, NodeList, true);
}

// The two searches without a unit-avoidance argument go round units as walking does.
bool TPathFinding::MakeRouteAroundLocked(TVynPoint ALocA, TVynPoint ALocB, TPassabilitySet APass,
                                         float ADistance, TVynHouse* ATargetHouse, TVynPointList& NodeList) {
    return RunSearch(ALocA, ALocB, APass, ADistance, ATargetHouse, ATargetHouse ? dk_House : dk_Point, 0, 0,
                     true, true, NodeList, false);
}

bool TPathFinding::MakeRouteToArea(TVynPoint ALocA, TVynPoint ALocB, TWalkConnect AWalkConnectLayer,
                                   uint16_t ATargetAreaID, TPassabilitySet APass, TVynPointList& NodeList) {
    return RunSearch(ALocA, ALocB, APass, 0, nullptr, dk_Area, AWalkConnectLayer, ATargetAreaID, false, true,
                     NodeList, true);
}

bool TPathFinding::CanStepBetween(TVynPoint From, TVynPoint To) const {
    return gTerrain->CanWalkDiagonally(From, To);
}

bool TPathFinding::IsPassableTile(int32_t X, int32_t Y) const {
    return (gTerrain->Passability(MakePoint(uint16_t(X), uint16_t(Y))) & Pass) != 0;
}

// 10 for a straight step, 14 for a diagonal one (10 x the larger axis step + 4 x the smaller), and
// the surcharges for the unit on the tile stepped onto unless it is the target.
static inline uint16_t WalkStepCost(const TTerrain& T, int32_t DX, int32_t DY, bool OntoTarget,
                                    bool UnitOnTile, int32_t ToX, int32_t ToY, bool AvoidUnits,
                                    bool AvoidLocked) {
    uint16_t cost = uint16_t(10 * std::max(DX, DY) + 4 * std::min(DX, DY));
    if (OntoTarget || !UnitOnTile) return cost;
    if (AvoidUnits) cost += 10;
    if (AvoidLocked && T.TileIsLocked(MakePoint(uint16_t(ToX), uint16_t(ToY)))) cost += 500;
    return cost;
}

uint16_t TPathFinding::StepCost(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) const {
    if (!gTerrain->VertexInsideMap(ToX, ToY)) throw ERangeError();
    return WalkStepCost(*gTerrain, std::abs(ToX - FromX), std::abs(ToY - FromY),
                        ToX == LocB.X && ToY == LocB.Y, gTerrain->LandUnchecked(ToX, ToY).IsUnit != nullptr,
                        ToX, ToY, AvoidUnits, AvoidLocked);
}

bool TPathFinding::IsDestination(int32_t X, int32_t Y) const {
    const TVynPoint p = MakePoint(uint16_t(X), uint16_t(Y));
    switch (DestinationKind) {
    case dk_Point:
        return OctileDistance(p, LocB) <= Distance;
    case dk_Area:
        return gTerrain->GetConnectID(TWalkConnect(WalkConnectLayer), p) == TargetAreaID;
    case dk_House:
        return PlayersContext().HouseInReach(TargetHouse, p, Distance);
    }
    return true;
}

bool TPathFinding::FindRoute() {
    if (typeid(*this) != typeid(TPathFinding)) return Search(TVirtualHooks{*this});
    // The walking hooks without their virtual calls, on tiles the search knows to be in the map; what
    // they read of the tiles comes from the tile bits.
    struct TWalkHooks {
        enum : uint32_t {
            UNIT = 1,
            LOCKED = 2,
            DIAGONAL_BLOCKED = 4
        }; // the tile's bits
        const TPathFinding& F;
        const TTerrain& T;
        int32_t BX, BY;         // LocB
        bool ToPoint;           // dk_Point
        int32_t GoalX0, GoalY0; // of the square round LocB that holds every goal of dk_Point
        uint32_t GoalSpan;
        // The surcharges of a step onto the tile are known for the whole search; none on the target.
        void Tiles(int32_t X0, int32_t X1, int32_t Y, uint32_t* Row) const {
            const TTerrainTile* tile = &T.LandUnchecked(X0, Y);
            const uint8_t* objFlags = T.ObjectData().Flags;
            const TPassabilitySet pass = F.Pass;
            const bool avoidUnits = F.AvoidUnits, avoidLocked = F.AvoidLocked;
            for (int32_t x = X0; x <= X1; x++, tile++) {
                uint32_t bits = objFlags[tile->Obj] & of_DiagonalBlocked ? uint32_t(DIAGONAL_BLOCKED) : 0;
                if (tile->IsUnit && !(x == BX && Y == BY)) {
                    if (avoidUnits) bits |= UNIT;
                    if (avoidLocked && T.TileIsLocked(MakePoint(uint16_t(x), uint16_t(Y)))) bits |= LOCKED;
                }
                Row[x] = (T.PassabilityUnchecked(x, Y) & pass) != 0 ? PATH_UNOPENED << PATH_COST_SHIFT | bits
                                                                    : bits;
            }
        }
        bool Step(int32_t FX, int32_t FY, int32_t X, int32_t Y, uint32_t VertexBits) const {
            return FX == X || FY == Y || !(VertexBits & DIAGONAL_BLOCKED);
        }
        bool Passable(int32_t, int32_t) const { return true; } // the others are closed by Tile
        uint16_t Cost(int32_t FX, int32_t FY, int32_t X, int32_t Y, uint32_t Bits) const {
            static constexpr uint16_t SURCHARGE[4] = {0, 10, 500, 510}; // by the UNIT and LOCKED bits
            return uint16_t((FX == X || FY == Y ? 10 : 14) + SURCHARGE[Bits & (UNIT | LOCKED)]);
        }
        bool Goal(int32_t X, int32_t Y) const {
            // The octile distance is never below the larger axis distance: most tiles fail at once.
            if (ToPoint && (uint32_t(X - GoalX0) > GoalSpan || uint32_t(Y - GoalY0) > GoalSpan)) return false;
            return F.TPathFinding::IsDestination(X, Y);
        }
        uint16_t MinCost(int32_t FX, int32_t FY, int32_t X, int32_t Y) const {
            return FX == X || FY == Y ? 10 : 14;
        }
    };
    // The goals lie within the largest whole number not above Distance of LocB on both axes; for a
    // Distance below 0 (or not a number) the square takes all tiles, and IsDestination none.
    const int32_t reach = !(Distance >= 0) ? -1 : Distance >= 65536 ? 65536 : int32_t(Distance);
    return Search(TWalkHooks{*this, *gTerrain, LocB.X, LocB.Y, DestinationKind == dk_Point, LocB.X - reach,
                             LocB.Y - reach, uint32_t(2 * reach)});
}

void TPathFinding::ReturnRoute(TVynPointList& NodeList) const {
    NodeList.Clear();
    uint16_t i = BestNode;
    while (i != 0) {
        NodeList.AddEntry(OpenList[i].Pos);
        i = OpenList[i].Parent;
    }
    NodeList.Reverse();
}
