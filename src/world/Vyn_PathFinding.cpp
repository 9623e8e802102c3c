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

void TPathOpenQueue::Clear() {
    for (size_t w = 0; w < FUsed.size(); w++)
        for (uint64_t bits = FUsed[w]; bits; bits &= bits - 1) FHead[w * 64 + size_t(std::countr_zero(bits))] = 0;
    std::fill(FUsed.begin(), FUsed.end(), 0);
    FMin = EMPTY;
}

void TPathOpenQueue::GrowTotals(uint32_t Total) {
    FHead.resize(std::min<size_t>(size_t(Total) + 1024, 65535), 0);
    FUsed.resize((FHead.size() + 63) / 64, 0);
}

void TPathOpenQueue::GrowNodes(uint16_t Index) {
    FLinks.resize(std::min<size_t>(size_t(Index) * 2 + 1024, 65536));
}

void TPathTileBits::Reset(const TTerrain& T) {
    const int32_t blocksX = (int32_t(T.MapX) >> BLOCK_SHIFT_X) + 1, blocksY = (int32_t(T.MapY) >> BLOCK_SHIFT_Y) + 1;
    const size_t blocks = size_t(blocksX) * size_t(blocksY);
    FTerrain = &T;
    // A new stamp stales every block; the stamps start again when the map's size changes or they wrap.
    if (blocksX != FBlocksX || FBlockStamp.size() != blocks || ++FStamp == 0) {
        FBlocksX = blocksX;
        FBlockStamp.assign(blocks, 0);
        FBits.resize(blocks * BLOCK_TILES);
        FStamp = 1;
    }
}

void TPathTileBits::Fill(int32_t BX, int32_t BY, int32_t B) {
    const TTerrain& t = *FTerrain;
    const uint8_t* objFlags = t.ObjectData().Flags;
    uint8_t* bits = &FBits[size_t(B * BLOCK_TILES)];
    const int32_t x0 = BX * BLOCK_W, y0 = BY * BLOCK_H;
    const int32_t x1 = std::min(x0 + BLOCK_W - 1, int32_t(t.MapX)), y1 = std::min(y0 + BLOCK_H - 1, int32_t(t.MapY));
    for (int32_t y = std::max(y0, 1); y <= y1; y++)
        for (int32_t x = std::max(x0, 1); x <= x1; x++) {
            const TTerrainTile& tile = t.LandUnchecked(x, y);
            bits[(y - y0) * BLOCK_W + (x - x0)] = uint8_t((tile.IsUnit ? UNIT : 0) |
                                                          (objFlags[tile.Obj] & of_DiagonalBlocked ? DIAGONAL_BLOCKED : 0));
        }
    FBlockStamp[size_t(B)] = FStamp;
}

void TPathFinding::PrepareGrid() {
    const TTerrain& t = *gTerrain;
    // Rows to MapY + 2, so that the neighbours of a start on the last vertex row or column are in
    // the arrays (one past the last column is the next row's column 0).
    FGridWidth = int32_t(t.MapX) + 1;
    const size_t w = size_t(FGridWidth), tiles = w * (size_t(t.MapY) + 3);
    // The playable tiles are unopened; every tile round them is closed, so that the neighbour loop
    // needs no bounds tests.
    FTileCost.assign(tiles, 0);
    if (w > 2)
        for (size_t y = 1; y < t.MapY; y++)
            std::fill_n(FTileCost.begin() + ptrdiff_t(y * w + 1), w - 2, PATH_UNOPENED);
    OpenRef.resize(tiles);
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
static inline uint16_t WalkStepCost(const TTerrain& T, int32_t DX, int32_t DY, bool OntoTarget, bool UnitOnTile,
                                    int32_t ToX, int32_t ToY, bool AvoidUnits, bool AvoidLocked) {
    uint16_t cost = uint16_t(10 * std::max(DX, DY) + 4 * std::min(DX, DY));
    if (OntoTarget || !UnitOnTile) return cost;
    if (AvoidUnits) cost += 10;
    if (AvoidLocked && T.TileIsLocked(MakePoint(uint16_t(ToX), uint16_t(ToY)))) cost += 500;
    return cost;
}

uint16_t TPathFinding::StepCost(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) const {
    if (!gTerrain->VertexInsideMap(ToX, ToY)) throw ERangeError();
    return WalkStepCost(*gTerrain, std::abs(ToX - FromX), std::abs(ToY - FromY), ToX == LocB.X && ToY == LocB.Y,
                        gTerrain->LandUnchecked(ToX, ToY).IsUnit != nullptr, ToX, ToY, AvoidUnits, AvoidLocked);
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
        const TPathFinding& F;
        const TTerrain& T;
        TPathTileBits& Bits;
        bool Step(int32_t FX, int32_t FY, int32_t X, int32_t Y) const {
            return FX == X || FY == Y ||
                   !(Bits.At(std::max(FX, X), std::max(FY, Y)) & TPathTileBits::DIAGONAL_BLOCKED);
        }
        bool Passable(int32_t X, int32_t Y) const { return (T.PassabilityUnchecked(X, Y) & F.Pass) != 0; }
        [[gnu::always_inline]] uint16_t Cost(int32_t FX, int32_t FY, int32_t X, int32_t Y) const {
            return WalkStepCost(T, X != FX, Y != FY, X == F.LocB.X && Y == F.LocB.Y,
                                Bits.At(X, Y) & TPathTileBits::UNIT, X, Y, F.AvoidUnits, F.AvoidLocked);
        }
        bool Goal(int32_t X, int32_t Y) const {
            // The octile distance is never below the larger axis distance: most tiles fail at once.
            if (F.DestinationKind == dk_Point &&
                float(std::max(std::abs(X - F.LocB.X), std::abs(Y - F.LocB.Y))) > F.Distance)
                return false;
            return F.TPathFinding::IsDestination(X, Y);
        }
        uint16_t MinCost(int32_t FX, int32_t FY, int32_t X, int32_t Y) const {
            return FX == X || FY == Y ? 10 : 14;
        }
    };
    FTileBits.Reset(*gTerrain);
    return Search(TWalkHooks{*this, *gTerrain, FTileBits});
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
