#pragma once
// A player's ware logistics: what houses offer, what houses and units want, the running
// deliveries, and the serfs that carry them. Every choice draws from the game random generator in
// a fixed order, so every computer and every replay pairs the same serfs with the same wares.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_PlayersContext.h"
#include "players/Vyn_UnitRoster.h"

class TVynHouse;
class TVynMemoryStream;
class TVynUnit;

enum TJobStatus : uint8_t {
    js_Empty, // free slot
    js_Open,
    js_Taken
};

struct TDeliveryOffer {
    TWareKind Ware = wk_None;   // none: a free slot
    uint32_t Count = 0;         // offered, those already promised included
    TVynHouse* House = nullptr; // counted
    uint32_t BeingPerformed = 0;
    bool IsDeleted = false;
    int32_t LoadedHouseID = 0;
};

struct TDeliveryDemand {
    TWareKind Ware = wk_None; // none: a free slot; the groups allowed
    TDemandType DemandType = dt_Once;
    TDemandImportance Importance = di_Normal;
    TVynHouse* House = nullptr; // counted; exactly one of House and Unit is set
    TVynUnit* Unit = nullptr;   // counted
    bool BeingPerformed = false;
    bool IsDeleted = false;
    int32_t LoadedHouseID = 0;
    int32_t LoadedUnitID = 0;
};

struct TDeliveryJob {
    int32_t OfferID = 0;  // 0 once the ware was taken
    int32_t DemandID = 0; // 0 after the hand-over
    TJobStatus JobStatus = js_Empty;
};

class TVynDeliverQueue {
public:
    TVynDeliverQueue();
    ~TVynDeliverQueue();
    TVynDeliverQueue(const TVynDeliverQueue&) = delete;
    TVynDeliverQueue& operator=(const TVynDeliverQueue&) = delete;

    // Slots 1..count are used; slot 0 never is.
    int32_t OfferCount = 0;
    std::vector<TDeliveryOffer> Offers;
    int32_t DemandCount = 0;
    std::vector<TDeliveryDemand> Demands;
    int32_t QueueCount = 0;
    std::vector<TDeliveryJob> Queue;

    void AddOffer(TVynHouse* House, TWareKind Ware, int32_t Count);
    void RemAllOffers(TVynHouse* House);
    void AddDemand(TVynHouse* House, TVynUnit* Unit, TWareKind Ware, int32_t Count, TDemandType Type,
                   TDemandImportance Importance);
    int32_t TryRemoveDemand(TVynHouse* House, TWareKind Ware, int32_t Count);
    void RemDemand(TVynHouse* House);
    void RemUnitDemand(TVynUnit* Unit);

    bool ValidDelivery(int32_t O, int32_t D) const;
    bool SerfCanDoDelivery(int32_t O, int32_t D, const TVynUnit* Serf) const;
    bool PermitDelivery(int32_t O, int32_t D, const TVynUnit* Serf) const;
    int32_t GetAvailableDeliveriesCount() const;
    // Lower is better; draws from the game random generator.
    float ScoreDelivery(int32_t O, int32_t D, const TVynUnit* Serf) const;
    void FindJobForSerf(TVynUnit* Serf, const TVynHouse* House);
    void AssignDelivery(int32_t O, int32_t D, TVynUnit* Serf);
    void TakenOffer(int32_t ID);
    void GaveDemand(int32_t ID);
    void AbandonDelivery(int32_t ID);
    // The demand the running delivery serves was withdrawn while a serf was on it.
    bool DemandWithdrawn(int32_t ID) const;
    void CloseDelivery(int32_t ID);
    void CloseOffer(int32_t O);
    void CloseDemand(int32_t D);

    // Gives every reference back and empties the queue.
    void Clear();

    void Save(TVynMemoryStream& S) const;
    // A damaged section raises EStreamError and leaves the queue as it was.
    void Load(TVynMemoryStream& S);
    void ResolveReferences();
    void ExportToFile(const std::string& FileName) const;

private:
    void CheckOffer(int32_t O) const;
    void CheckDemand(int32_t D) const;
    void CheckDelivery(int32_t ID) const;
};

class TVynDeliveries {
public:
    TVynDeliveries() = default;
    ~TVynDeliveries();
    TVynDeliveries(const TVynDeliveries&) = delete;
    TVynDeliveries& operator=(const TVynDeliveries&) = delete;

    TVynDeliverQueue Queue;
    TVynUnitRoster Serfs{uk_Serf, "SerfList", "Non-serf in delivery list"};

    void AddSerf(TVynUnit* Serf);
    void RemSerf(int32_t Index);
    void RemoveDeadSerfs();
    int32_t GetIdleSerfCount() const;
    void MatchSerfsToDeliveries();
    // Gives every reference back and empties the serfs and the queue.
    void Clear();

    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);
    void ResolveReferences();
};

// Demands of the group match these wares too.
bool WareFitsDemand(TWareKind Offered, TWareKind Demanded);
