#pragma once
// The houses with work or stock of their own: the breeding stables, the inn, the market, the
// school, the store, the barracks, the woodcutters and the tower. Each saves its own fields after
// the house record.
#include <cstdint>
#include <vector>

#include "Vyn_Houses.h"

class TVynUnit;

constexpr int STABLE_BEASTS = 5;
constexpr int INN_PLACES = 6;
constexpr int SCHOOL_QUEUE = 6; // place 0 in training, 1..5 waiting
constexpr int MARKET_MAX_AMOUNT = 999;
constexpr int MARKET_MAX_REQUESTED = 10;
constexpr int BARRACKS_WARES = 11; // wares 17..27
constexpr TWareKind BARRACKS_WARE_MIN = wk_WoodenShield;
constexpr TWareKind BARRACKS_WARE_MAX = wk_Horse;
constexpr float TOWER_RANGE = 6.99f;

// Horse and swine stables: five beasts that grow with each feeding until the breeder takes them.
class TVynHouseSwineStable : public TVynHouse {
public:
    TVynHouseSwineStable(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner,
                         THouseBuildState State)
        : TVynHouse(AID, Kind, X, Y, AOwner, State) {}
    explicit TVynHouseSwineStable(TVynMemoryStream& S);

    uint8_t BeastAge[STABLE_BEASTS] = {}; // beast 1..5 at index 0..4, 0 none

    // One beast, drawn at random, grows older; the highest-numbered beast old enough to take (age 4
    // or more), or 0.
    uint8_t FeedBeasts() override;
    void TakeBeast(uint8_t Beast) override;

    void Save(TVynMemoryStream& S) const override;
    void Paint() const override;
    void MakeSound() const override;
};

struct TInnEater {
    uint8_t UnitType = 0; // 0: the place is free
    uint8_t FoodKind = 0;
    int32_t EatStart = 0; // the inn's tick when the current food was served
};

class TVynHouseInn : public TVynHouse {
public:
    TVynHouseInn(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner, THouseBuildState State)
        : TVynHouse(AID, Kind, X, Y, AOwner, State) {}
    explicit TVynHouseInn(TVynMemoryStream& S);

    TInnEater Eaters[INN_PLACES];

    // The place 1..6 the unit takes, 0 when the inn is full.
    uint8_t EaterGetsInside(TUnitKind Kind);
    void UpdateEater(uint8_t Place, TWareKind Food);
    void EaterGoesOut(uint8_t Place);
    bool HasFood() const;
    bool HasSpace() const;

    bool HasFreeSeat() const override { return HasSpace(); }
    void Save(TVynMemoryStream& S) const override;
    void Paint() const override;
};

// Trades TradeFrom for TradeTo at ratios from the wares' costs, TradeAmount times.
class TVynHouseMarket : public TVynHouse {
public:
    TVynHouseMarket(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner, THouseBuildState State)
        : TVynHouse(AID, Kind, X, Y, AOwner, State) {}
    explicit TVynHouseMarket(TVynMemoryStream& S);

    TWareKind TradeFrom = wk_None;
    TWareKind TradeTo = wk_None;
    uint16_t TradeIn[WARE_MAX] = {}; // by ware - 1
    uint16_t TradeOut[WARE_MAX] = {};
    uint16_t TradeRequested[WARE_MAX] = {};
    uint16_t TradeAmount = 0;

    uint16_t GetHeldWareCount(TWareKind Ware) const;
    // Wares given and received per trade.
    int32_t GetRatioFrom() const;
    int32_t GetRatioTo() const;
    bool CanTradeWare(TWareKind Ware) const;
    void SetWareFrom(TWareKind Ware);
    void SetWareTo(TWareKind Ware);
    void AttemptExchange();

    void DemolishHouse(bool Silent, bool MapEditor) override;
    uint16_t GetInputCount(TWareKind Ware) const override;
    uint16_t GetWareOrder(int Slot) const override;
    void AddWareToInput(TWareKind Ware, int32_t Count, bool FromScript) override;
    void TakeWareFromOutput(TWareKind Ware, int32_t Count) override;
    void ChangeWareOrder(int Slot, int32_t Delta) override;
    void Save(TVynMemoryStream& S) const override;
    void Paint() const override;

private:
    bool TradeSet() const;
    void Demand(TWareKind Ware, int32_t Count);
};

class TVynHouseSchool : public TVynHouse {
public:
    TVynHouseSchool(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner, THouseBuildState State)
        : TVynHouse(AID, Kind, X, Y, AOwner, State) {}
    explicit TVynHouseSchool(TVynMemoryStream& S);

    TVynUnit* UnitInTraining = nullptr; // counted
    bool GoldCommitted = false;
    TUnitKind Queue[SCHOOL_QUEUE] = {};

    void AddUnitToQueue(TUnitKind Kind, int32_t Count);
    void RemoveUnitFromQueue(int Place);
    void StartTrainingUnit();
    // Called by the pupil's own task when its training is over.
    void UnitTrainingComplete(TVynUnit* Unit);
    float GetTrainingProgress() const;
    bool IsQueueEmpty() const;

    void CloseHouse(bool MapEditor) override;
    void ResolveReferences() override;
    void AddWareToInput(TWareKind Ware, int32_t Count, bool FromScript) override;
    void Save(TVynMemoryStream& S) const override;

private:
    int32_t FLoadedUnitID = 0;
};

// The not-accept flags that arm the store's hidden trick (true: not accepted).
extern const bool StoreHiddenPattern[WARE_MAX];

class TVynHouseStore : public TVynHouse {
public:
    TVynHouseStore(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner, THouseBuildState State)
        : TVynHouse(AID, Kind, X, Y, AOwner, State) {}
    explicit TVynHouseStore(TVynMemoryStream& S);

    uint16_t StoreCount[WARE_MAX] = {}; // by ware - 1
    bool NotAccept[WARE_MAX] = {};

    void ToggleAcceptFlag(TWareKind Ware);

    void Activate(bool Built) override;
    void DemolishHouse(bool Silent, bool MapEditor) override;
    uint16_t GetInputCount(TWareKind Ware) const override;
    void AddWareToInput(TWareKind Ware, int32_t Count, bool FromScript) override;
    void TakeWareFromOutput(TWareKind Ware, int32_t Count) override;
    bool NotAcceptWare(TWareKind Ware) const override;
    void Save(TVynMemoryStream& S) const override;

private:
    bool FlagsMatchHiddenPattern() const;
};

// The wares that equip one warrior kind; wk_None ends a row.
struct TTroopCost {
    TWareKind Wares[4];
};
// The row of a warrior kind 16..24, null for any other kind.
const TTroopCost* TroopCostOf(TUnitKind Kind);

class TVynHouseBarracks : public TVynHouse {
public:
    TVynHouseBarracks(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner,
                      THouseBuildState State)
        : TVynHouse(AID, Kind, X, Y, AOwner, State) {}
    explicit TVynHouseBarracks(TVynMemoryStream& S);

    uint16_t WarfareCount[BARRACKS_WARES] = {};
    std::vector<TVynUnit*> Recruits; // counted, in the order they came in

    // A recruit walked into its barracks home, or out of it.
    void RecruitsAdd(TVynUnit* Recruit);
    void RecruitsRem(TVynUnit* Recruit);
    bool CanEquip(TUnitKind Kind) const;
    // How many warriors were made.
    int32_t Equip(TUnitKind Kind, int32_t Count);

    void ResolveReferences() override;
    void DemolishHouse(bool Silent, bool MapEditor) override;
    uint16_t GetInputCount(TWareKind Ware) const override;
    void AddWareToInput(TWareKind Ware, int32_t Count, bool FromScript) override;
    void TakeWareFromOutput(TWareKind Ware, int32_t Count) override;
    void Save(TVynMemoryStream& S) const override;

private:
    std::vector<int32_t> FLoadedRecruitIDs;
    void ClearRecruits();
};

enum TWoodcutterMode : uint8_t {
    wcm_Chop,
    wcm_ChopAndPlant
};

class TVynHouseWoodcutters : public TVynHouse {
public:
    TVynHouseWoodcutters(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner,
                         THouseBuildState State)
        : TVynHouse(AID, Kind, X, Y, AOwner, State) {}
    explicit TVynHouseWoodcutters(TVynMemoryStream& S);

    TWoodcutterMode WoodcutterMode = wcm_ChopAndPlant;

    uint8_t GetWoodcutterMode() const override { return WoodcutterMode; }
    void Save(TVynMemoryStream& S) const override;
};

class TVynHouseTower : public TVynHouse {
public:
    TVynHouseTower(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner, THouseBuildState State)
        : TVynHouse(AID, Kind, X, Y, AOwner, State) {}
    explicit TVynHouseTower(TVynMemoryStream& S) : TVynHouse(S) {}

    void Paint() const override;
};
