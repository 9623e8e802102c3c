#pragma once
// A small world for the logistics tests: one real player on open grass with a road along row 5,
// houses whose entrances stand on row 4 above it, and helpers to add serfs and workers, stock
// houses, run ticks and save the whole state (players, terrain, random seed).
//
//   TLogisticsWorld w;
//   TVynHouse* quarry = w.Stocked(hk_Quarry, 10, wk_Stone, 1);
//   TVynUnit* s = w.Serf(8);
//   w.RunUntil([&] { return ...; }, 2000);
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitSerf.h"
#include "units/Vyn_UnitWorker.h"

namespace worldfix {

class TLogisticsWorld {
public:
    static constexpr uint16_t ROAD_Y = 5;
    static constexpr uint16_t DOOR_Y = 4;

    TLogisticsWorld()
        : W({"........................", "........................", "........................",
             "........................", "........................", "........................",
             "........................", "........................"},
            1) {
        TVynPointList road;
        for (uint16_t x = 2; x <= 23; x++) road.AddEntry(P(x, ROAD_Y));
        W.Terrain.SetRoads(road, 0, true);
        // A computer player would switch repairs on by itself.
        Owner().PlayerType = pct_Human;
        SetRandomSeed(7);
    }

    TPlayersWorld W;
    uint32_t Now = 0; // the last tick run

    TVynPlayer& Owner() { return W.Player(0); }
    TVynDeliverQueue& Queue() { return Owner().Deliveries.Queue; }
    TVynBuildList& Build() { return Owner().BuildList; }
    TTerrainTile& Tile(TVynPoint T) { return W.Terrain.Land(T); }

    // A finished house with its entrance at (X, row 4).
    TVynHouse* House(THouseKind Kind, uint16_t X) { return Owner().AddHouse(Kind, X, DOOR_Y, true); }
    // A finished house that offers Count of the ware from its output.
    TVynHouse* Stocked(THouseKind Kind, uint16_t X, TWareKind Ware, int32_t Count) {
        TVynHouse* h = House(Kind, X);
        h->AddWareToOutput(Ware, Count);
        return h;
    }
    // A store holding Count of the ware (offered).
    TVynHouse* Store(uint16_t X, TWareKind Ware, int32_t Count) {
        TVynHouse* h = House(hk_Store, X);
        h->AddWareToInput(Ware, Count, false);
        return h;
    }
    // A house site dug and waiting for its wood, with its entrance at (X, row 4).
    TVynHouse* Site(THouseKind Kind, uint16_t X) {
        TVynHouse* h = Owner().AddHouseWIP(Kind, P(uint16_t(X - HouseDatOf(Kind).Dat.DoorOffsetX), DOOR_Y));
        h->BuildState = hbs_Wood;
        return h;
    }
    TVynUnitSerf* Serf(uint16_t X, uint16_t Y = ROAD_Y) {
        return static_cast<TVynUnitSerf*>(Owner().AddUnit(uk_Serf, P(X, Y), false, false));
    }
    TVynUnitWorker* Worker(uint16_t X, uint16_t Y) {
        return static_cast<TVynUnitWorker*>(Owner().AddUnit(uk_Worker, P(X, Y), false, false));
    }

    void Run(uint32_t Ticks) {
        W.Tick(Now + 1, Now + Ticks);
        Now += Ticks;
    }
    // Runs tick by tick until Done (checked after each tick, Each before it); false when Limit ticks
    // passed first.
    bool RunUntil(const std::function<bool()>& Done, uint32_t Limit,
                  const std::function<void()>& Each = nullptr) {
        for (uint32_t i = 0; i < Limit; i++) {
            if (Each) Each();
            Run(1);
            if (Done()) return true;
        }
        return false;
    }

    // The players, the terrain and the random seed: the whole state the logistics touch.
    std::vector<uint8_t> State() const { return W.State(); }
    void Restore(const std::vector<uint8_t>& Bytes) { W.Restore(Bytes); }

    // Offers with wares left, demands, running deliveries.
    int32_t LiveOffers() {
        int32_t n = 0;
        for (int32_t i = 1; i <= Queue().OfferCount; i++) n += Queue().Offers[size_t(i)].Ware != wk_None;
        return n;
    }
    int32_t LiveDemands(const std::function<bool(const TDeliveryDemand&)>& Which = nullptr) {
        int32_t n = 0;
        for (int32_t i = 1; i <= Queue().DemandCount; i++) {
            const TDeliveryDemand& d = Queue().Demands[size_t(i)];
            n += d.Ware != wk_None && (!Which || Which(d));
        }
        return n;
    }
    int32_t RunningDeliveries() {
        int32_t n = 0;
        for (int32_t i = 1; i <= Queue().QueueCount; i++) n += Queue().Queue[size_t(i)].JobStatus != js_Empty;
        return n;
    }
    int32_t UnitDemands() {
        return LiveDemands([](const TDeliveryDemand& D) { return D.Unit != nullptr; });
    }
    uint32_t Consumed(TWareKind Ware) { return Owner().Stats.WareStats(Ware).Consumed; }
};

} // namespace worldfix
