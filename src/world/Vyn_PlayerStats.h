#pragma once
// One player's book of houses, units and wares, its chart samples, and the house, ratio and trade
// settings that live beside the counters.
#include <array>
#include <cstdint>
#include <vector>

#include "Vyn_Kinds.h"

class TVynMemoryStream;

using TCardinalArray = std::vector<uint32_t>;

constexpr int STATS_HOUSE_KINDS = 31; // kinds 0..30
constexpr int STATS_UNIT_KINDS = 28;  // kinds serf .. vagabond (2..29)
constexpr int STATS_WARES = 28;       // wares 1..28
constexpr int STATS_CHART_STEP = 32;  // chart arrays grow by this many samples

struct THouseStats {
    uint16_t Planned = 0;
    uint16_t PlanRemoved = 0;
    uint16_t Started = 0;
    uint16_t Ended = 0;
    uint16_t Initial = 0;
    uint16_t Built = 0;
    uint16_t SelfDestruct = 0;
    uint16_t Lost = 0;
    uint16_t Destroyed = 0;
};

struct TUnitStats {
    uint16_t Initial = 0;
    uint16_t Trained = 0;
    uint16_t Lost = 0;
    uint16_t Killed = 0;
};

struct TWareStats {
    uint32_t Initial = 0;
    uint32_t Produced = 0;
    uint32_t Consumed = 0;
};

class TVynPlayerStats {
public:
    TVynPlayerStats();

    void CountHousePlanned(THouseKind Kind);
    void CountHousePlanRemoved(THouseKind Kind);
    void CountHouseStarted(THouseKind Kind);
    void CountHouseEnded(THouseKind Kind);
    void CountHouseCreated(THouseKind Kind, bool WasBuilt);
    void CountHouseSelfDestruct(THouseKind Kind);
    void CountHouseLost(THouseKind Kind);
    void CountHouseDestroyed(THouseKind Kind);
    // Kinds outside serf .. vagabond (the animals) have no counters and are not counted.
    void CountUnitCreated(TUnitKind Kind, bool WasTrained);
    void CountUnitLost(TUnitKind Kind);
    void CountUnitKilled(TUnitKind Kind);

    void AddWareInitial(TWareKind Ware, int32_t Amount);
    void AddWareProduced(TWareKind Ware, int32_t Amount);
    void AddWareConsumed(TWareKind Ware, int32_t Amount);

    int32_t GetHouseQty(THouseKind Kind) const;
    int32_t GetHouseWip(THouseKind Kind) const;
    int32_t GetUnitQty(TUnitKind Kind) const;
    int32_t GetArmyCount() const;
    int32_t GetCitizensCount() const;

    int32_t GetCitizensTrained() const;
    int32_t GetCitizensLost() const;
    int32_t GetCitizensKilled() const;
    int32_t GetWarriorsTrained() const;
    int32_t GetWarriorsLost() const;
    int32_t GetWarriorsKilled() const;
    int32_t GetHousesBuilt() const;
    int32_t GetHousesLost() const;
    int32_t GetHousesDestroyed() const;
    int64_t GetCivilProduced() const;
    int64_t GetWeaponsProduced() const;

    void ReleaseHousesAfter(THouseKind Kind);
    bool CanBuildHouse(THouseKind Kind) const;
    uint8_t GetRatio(TWareKind Ware, THouseKind House) const;
    void SetRatio(TWareKind Ware, THouseKind House, uint8_t Value);
    // The ware is shared out among houses of the kind (a pair SetRatio stores).
    static bool IsRatioPair(TWareKind Ware, THouseKind House);
    // The ware's chart, shared: its length is the chart capacity, ChartCount entries are samples.
    const TCardinalArray& GetWareGraph(TWareKind Ware) const;

    // One chart sample.
    void UpdateState();

    void Save(TVynMemoryStream& S) const;
    // A damaged section raises EStreamError and leaves the statistics as they were.
    void Load(TVynMemoryStream& S);

    const THouseStats& HouseStats(THouseKind Kind) const;
    const TUnitStats& UnitStats(TUnitKind Kind) const;
    const TWareStats& WareStats(TWareKind Ware) const;

    int32_t ChartCount = 0;
    int32_t ChartCapacity = 0;
    TCardinalArray ChartHouses;
    TCardinalArray ChartCitizens;
    TCardinalArray ChartArmy;
    std::array<TCardinalArray, STATS_WARES> ChartWares; // [ware - 1]
    std::array<bool, STATS_HOUSE_KINDS> HouseReleased{};
    std::array<bool, STATS_HOUSE_KINDS> HouseBlocked{};
    std::array<bool, STATS_HOUSE_KINDS> HouseGranted{};
    std::array<bool, STATS_WARES> AllowToTrade{}; // [ware - 1]

private:
    std::array<THouseStats, STATS_HOUSE_KINDS> FHouses{};
    std::array<TUnitStats, STATS_UNIT_KINDS> FUnits{}; // [kind - 2]
    std::array<TWareStats, STATS_WARES> FWares{};      // [ware - 1]
    std::array<std::array<uint8_t, 4>, 4> FRatios{};   // row: steel, coal, timber, corn

    THouseStats& House(THouseKind Kind);
    TUnitStats* Unit(TUnitKind Kind);
    TWareStats* Ware(TWareKind Ware);
};
