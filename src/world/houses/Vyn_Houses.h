#pragma once
// One house of one player on the map, from its staked-out site until it is freed: construction in a
// wood and a stone stage, health, fire and repair, wares in four input and four output slots with
// their demands and offers, orders, animations and work sounds. Shared through its reference count.
#include <cstdint>

#include "Vyn_Kinds.h"
#include "Vyn_Lists.h"
#include "Vyn_Points.h"

class TVynHouse;
class TVynHouseDatClass;
class TVynMemoryStream;

// The kind table of the loaded game data; fails an assertion while none is loaded.
const TVynHouseDatClass& HouseDatOf(THouseKind Kind);

// The two inputs an order-driven workshop uses for a ware W; wk_None where there is none.
void WarfareCosts(TWareKind W, TWareKind& A, TWareKind& B);

enum THouseBuildState : uint8_t {
    hbs_Site,
    hbs_Wood,
    hbs_Stone,
    hbs_Done
};

enum THouseState : uint8_t {
    hst_Empty,
    hst_Idle,
    hst_Work
};

enum THouseActivity : uint8_t {
    ha_Work1,
    ha_Work2,
    ha_Work3,
    ha_Work4,
    ha_Work5,
    ha_Smoke,
    ha_FlagShtok,
    ha_Idle,
    ha_Flag1,
    ha_Flag2,
    ha_Flag3,
    ha_Fire1,
    ha_Fire2,
    ha_Fire3,
    ha_Fire4,
    ha_Fire5,
    ha_Fire6,
    ha_Fire7,
    ha_Fire8
};
constexpr uint32_t HouseActivityBit(THouseActivity A) {
    return 1u << A;
}

constexpr int32_t HOUSE_UNOCCUPIED_TIMER = 2400;
constexpr int HOUSE_SLOTS = 4;

// What a finished house is doing; its activity bits drive the house's animations.
class THouseAction {
public:
    THouseAction(TVynHouse* AHouse, THouseState AState);
    TVynHouse* House; // the owner, not counted
    int32_t LoadedHouseID = 0;
    THouseState State;
    uint32_t SubAction = 0; // the activity set

    void SetState(THouseState AState);
    void SetWorkPhase(THouseActivity Phase);
    void AddActivity(uint32_t Mask) { SubAction |= Mask; }
    void RemoveActivity(uint32_t Mask) { SubAction &= ~Mask; }
};

class TVynHouse {
public:
    // X and Y must not be 0. Place puts the new house on the map.
    TVynHouse(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner, THouseBuildState State);
    // Reads the record Save writes (after the kind byte the collection writes); a bad record raises
    // EStreamError.
    explicit TVynHouse(TVynMemoryStream& S);
    virtual ~TVynHouse();
    TVynHouse(const TVynHouse&) = delete;
    TVynHouse& operator=(const TVynHouse&) = delete;

    int32_t ID = 0;
    THouseKind HouseKind = hk_None;
    TVynPoint Position; // column 3 of the bottom row of the footprint
    THouseBuildState BuildState = hbs_Site;
    int8_t Owner = 0;
    uint8_t WoodDelivered = 0;
    uint8_t StoneDelivered = 0;
    uint8_t BuildPoints = 0;
    uint16_t BuildProgress = 0;
    uint16_t Damage = 0;
    bool HasWorker = false;
    bool RepairOn = false;
    bool WareDeliveryOn = true;
    uint8_t fResourceIn[HOUSE_SLOTS] = {};
    uint16_t Requested[HOUSE_SLOTS] = {};
    uint8_t ResourceOut[HOUSE_SLOTS] = {};
    uint16_t OrderCount[HOUSE_SLOTS] = {};
    uint8_t LastOrderSlot = 0;
    uint32_t Tick = 0;
    uint32_t AnimStep = 0;
    bool IsDestroyed = false;
    bool LaidEntranceRoad = false;
    int32_t ReferenceCount = 0;
    int32_t UnoccupiedTimer = HOUSE_UNOCCUPIED_TIMER;
    THouseAction* Action = nullptr; // owned
    bool DepletedNoticeShown = false;
    // Units passing the doorway now; not saved, counted again from the units after a load.
    int32_t DoorwayUse = 0;

    // Virtual operations.
    virtual void Activate(bool Built);
    virtual void CloseHouse(bool MapEditor);
    virtual void ResolveReferences() {}
    virtual void DemolishHouse(bool Silent, bool MapEditor);
    virtual uint16_t GetInputCount(TWareKind Ware) const;
    virtual uint16_t GetWareOrder(int Slot) const;
    virtual void AddWareToInput(TWareKind Ware, int32_t Count, bool FromScript);
    virtual void TakeWareFromOutput(TWareKind Ware, int32_t Count);
    virtual void ChangeWareOrder(int Slot, int32_t Delta);
    virtual void Save(TVynMemoryStream& S) const;
    virtual void Paint() const;
    virtual void MakeSound() const;
    // A store refuses this ware (its not-accept flag); other houses take what they ask for.
    virtual bool NotAcceptWare(TWareKind Ware) const { return false; }
    // An inn has a free place for a hungry unit; the inn's own class counts its places.
    virtual bool HasFreeSeat() const { return true; }
    // A breeding stable's beasts, kept by the stables' own class: one feeding gives the number of a
    // grown beast (0 none), and a grown beast is taken away as the product.
    virtual uint8_t FeedBeasts() { return 0; }
    virtual void TakeBeast(uint8_t Beast) {}
    // What a woodcutter's house has its woodcutter do: 0 cut only, 1 cut and plant.
    virtual uint8_t GetWoodcutterMode() const { return 1; }

    // After construction, so that the class's own activation runs: the footprint goes on the
    // terrain (fenced, or standing and activated for a house created complete).
    void Place();

    TVynHouse* GetHousePointer();
    // Below a count of 1 raises ELocError "House remove pointer for " + the kind's name.
    void ReleaseHousePointer();
    TVynPoint GetEntrance() const;
    uint16_t GetHealth() const;
    uint16_t GetMaxHealth() const;
    bool IsComplete() const { return BuildState == hbs_Done; }
    bool IsStoneStage() const { return BuildState == hbs_Stone; }
    bool IsDamaged() const { return Damage > 0; }

    void IncBuildProgress();
    bool HasBuildMaterial() const;
    void AddBuildMaterial(TWareKind Ware);
    // True when the damage destroyed the house.
    bool AddDamage(int32_t Amount, bool MapEditor = false);
    void AddRepair(int32_t Amount);
    void UpdateFireLevel();
    void EnableRepair();
    void DisableRepair();
    void ToggleRepair();
    void SetWareDelivery(bool On) { WareDeliveryOn = On; }

    uint8_t GetOutputCount(TWareKind Ware) const;
    uint16_t GetMaxInput() const;
    void TakeWareFromInput(TWareKind Ware, int32_t Count);
    uint8_t GetInputQuota(int Slot) const;
    void UpdateResRequest();
    void AddWareToOutput(TWareKind Ware, int32_t Count);
    uint8_t PickOrderedSlot() const;
    void SetLastOrderedWare(TWareKind Ware);
    THouseState GetActionState() const;
    void SetActionState(THouseState State);

    void UpdateState();
    void IncAnimStep();

    bool HitTest(int32_t X, int32_t Y) const;
    void GetCellsWithin(TVynPointList& Cells) const;
    TVynPoint GetClosestCell(TVynPoint P) const;
    TVynPoint GetRandomCellWithin() const;
    float GetDistance(TVynPoint P) const;
    bool InReach(TVynPoint P, float Distance) const;
    void GetCellsAround(TVynPointDirList& Cells, TPassability Pass) const;
    void SetPosition(TVynPoint Entrance);

    // The input and output wares of slot 1..4 (0 when unused).
    TWareKind InputWare(int Slot) const;
    TWareKind OutputWare(int Slot) const;
    uint16_t SightRadius() const;
};
