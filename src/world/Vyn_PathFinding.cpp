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
        for (uint64_t bits = FUsed[w]; bits; bits &= bits - 1)
            FBuckets[w * 64 + size_t(std::countr_zero(bits))].clear();
    std::fill(FUsed.begin(), FUsed.end(), 0);
    FMin = 0;
}

void TPathOpenQueue::Push(uint32_t Total, uint16_t Index) {
    if (Total >= FBuckets.size()) {
        FBuckets.resize(std::min<size_t>(size_t(Total) + 1024, 65535));
        FUsed.resize((FBuckets.size() + 63) / 64);
    }
    // Nodes are opened in rising index order, so an entry mostly goes last; a node reached again
    // more cheaply goes to its place.
    std::vector<uint16_t>& b = FBuckets[Total];
    if (b.empty() || b.back() < Index)
        b.push_back(Index);
    else
        b.insert(std::upper_bound(b.begin(), b.end(), Index), Index);
    FUsed[Total >> 6] |= uint64_t(1) << (Total & 63);
    FMin = std::min(FMin, Total);
}

bool TPathOpenQueue::Pop(uint32_t& Total, uint16_t& Index) {
    size_t w = FMin >> 6;
    if (w >= FUsed.size()) return false;
    uint64_t bits = FUsed[w] & (~uint64_t(0) << (FMin & 63));
    while (bits == 0) {
        if (++w >= FUsed.size()) {
            FMin = uint32_t(FUsed.size() * 64);
            return false;
        }
        bits = FUsed[w];
    }
    Total = uint32_t(w * 64 + size_t(std::countr_zero(bits)));
    FMin = Total;
    std::vector<uint16_t>& b = FBuckets[Total];
    Index = b.back();
    b.pop_back();
    if (b.empty()) FUsed[w] &= ~(uint64_t(1) << (Total & 63));
    return true;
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
static inline uint16_t WalkStepCost(const TTerrain& T, int32_t DX, int32_t DY, bool OntoTarget, int32_t ToX,
                                    int32_t ToY, bool AvoidUnits, bool AvoidLocked) {
    uint16_t cost = uint16_t(10 * std::max(DX, DY) + 4 * std::min(DX, DY));
    if (OntoTarget || !T.LandUnchecked(ToX, ToY).IsUnit) return cost;
    if (AvoidUnits) cost += 10;
    if (AvoidLocked && T.TileIsLocked(MakePoint(uint16_t(ToX), uint16_t(ToY)))) cost += 500;
    return cost;
}

uint16_t TPathFinding::StepCost(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) const {
    if (!gTerrain->VertexInsideMap(ToX, ToY)) throw ERangeError();
    return WalkStepCost(*gTerrain, std::abs(ToX - FromX), std::abs(ToY - FromY),
                        ToX == LocB.X && ToY == LocB.Y, ToX, ToY, AvoidUnits, AvoidLocked);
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

uint16_t TPathFinding::EstimateFrom(int32_t X, int32_t Y) const {
    const int32_t m = (std::abs(X - LocB.X) + std::abs(Y - LocB.Y)) * 10;
    return uint16_t(std::min(m, int32_t(PATH_CLOSED - 1)));
}

bool TPathFinding::FindRoute() {
    if (typeid(*this) != typeid(TPathFinding)) return Search(TVirtualHooks{*this});
    // The walking hooks without their virtual calls, on tiles the search knows to be in the map.
    struct TWalkHooks {
        const TPathFinding& F;
        const TTerrain& T;
        bool Step(int32_t FX, int32_t FY, int32_t X, int32_t Y) const {
            return T.CanWalkDiagonallyUnchecked(FX, FY, X, Y);
        }
        bool Passable(int32_t X, int32_t Y) const { return (T.PassabilityUnchecked(X, Y) & F.Pass) != 0; }
        uint16_t Cost(int32_t FX, int32_t FY, int32_t X, int32_t Y) const {
            return WalkStepCost(T, X != FX, Y != FY, X == F.LocB.X && Y == F.LocB.Y, X, Y, F.AvoidUnits,
                                F.AvoidLocked);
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
    return Search(TWalkHooks{*this, *gTerrain});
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
