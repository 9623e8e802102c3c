#pragma once
// A player's register of construction work and of the workers who do it: field works, house
// plans, sites under construction and houses to repair. Every pass hands idle workers to open
// jobs in that order. The field-works list also keeps the local player's preview of plans whose
// commands are still on their way.
#include <cstdint>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_Lists.h"
#include "Vyn_Points.h"
#include "players/Vyn_DeliverQueue.h"
#include "players/Vyn_UnitRoster.h"

class TVynHouse;
class TVynMemoryStream;
class TVynUnit;

struct TFieldWork {
    TVynPoint Loc;         // (0,0) in a free slot
    uint8_t FieldKind = 0; // 1 road, 2 corn, 4 vineyard, 5 wall
    TJobStatus JobStatus = js_Empty;
    TVynUnit* Worker = nullptr; // counted
    int32_t LoadedWorkerID = 0;
};
struct TFakeField {
    TVynPoint Loc;
    uint8_t FieldKind = 0;
    bool Active = false;
};
struct TFakeDeletedField {
    TVynPoint Loc;
    bool Active = false;
};

class TVynFieldworksList {
public:
    // Exchanges the contents (a load commits through it).
    void Swap(TVynFieldworksList& Other);
    TVynFieldworksList() = default;
    ~TVynFieldworksList();
    TVynFieldworksList(const TVynFieldworksList&) = delete;
    TVynFieldworksList& operator=(const TVynFieldworksList&) = delete;

    int32_t FieldsCount = 0;
    std::vector<TFieldWork> Fields;
    std::vector<TFakeField> FakeFields;
    std::vector<TFakeDeletedField> FakeDeletedFields;

    void AddField(TVynPoint P, uint8_t FieldKind);
    uint8_t HasField(TVynPoint P) const;
    void RemFieldPlan(TVynPoint P);
    void CloseField(int32_t Index);
    void ReOpenField(int32_t Index);
    int32_t GetAvailableCount() const;
    int32_t BestFieldFor(const TVynUnit* Worker, float& Bid) const;
    void GiveTask(int32_t Index, TVynUnit* Worker);
    void GetFields(TVynPointTagList& List, const TVynRect& R, bool Preview) const;
    void AddFakeField(TVynPoint P, uint8_t FieldKind);
    void AddFakeDeletedField(TVynPoint P);
    void RemFakeField(TVynPoint P);
    void RemFakeDeletedField(TVynPoint P);
    uint8_t GetFakeFieldType(TVynPoint P) const;

    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);
    void ResolveReferences();
};

struct THousePlan {
    THouseKind HouseKind = hk_None; // none in a free slot
    TVynPoint Loc;                  // entrance X minus the kind's door offset, entrance Y
    TJobStatus JobStatus = js_Empty;
    TVynUnit* Worker = nullptr; // counted
    int32_t LoadedWorkerID = 0;
};

class TVynHousePlanList {
public:
    // Exchanges the contents (a load commits through it).
    void Swap(TVynHousePlanList& Other);
    TVynHousePlanList() = default;
    ~TVynHousePlanList();
    TVynHousePlanList(const TVynHousePlanList&) = delete;
    TVynHousePlanList& operator=(const TVynHousePlanList&) = delete;

    int32_t PlansCount = 0;
    std::vector<THousePlan> Plans;

    void AddPlan(THouseKind Kind, TVynPoint Loc);
    bool HasPlan(TVynPoint P) const;
    THouseKind GetPlan(TVynPoint P) const;
    void RemPlan(TVynPoint P);
    void ClosePlan(int32_t Index);
    void ReOpenPlan(int32_t Index);
    int32_t GetAvailableCount() const;
    int32_t BestPlanFor(const TVynUnit* Worker, float& Bid) const;
    void GiveTask(int32_t Index, TVynUnit* Worker);
    bool FindClosestPlan(TVynPoint P, TVynPoint& Tile) const;
    void GetOutlines(TVynPointDirList& List, const TVynRect& R) const;
    void GetTablets(TVynPointTagList& List, const TVynRect& R) const;

    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);
    void ResolveReferences();

private:
    // The plan whose occupied footprint covers P; -1 when none.
    int32_t PlanAt(TVynPoint P) const;
    bool Drawn(const THousePlan& Plan, const TVynRect& R) const;
};

struct TBuildHouse {
    TVynHouse* House = nullptr; // counted; nil in a free slot
    int32_t Assigned = 0;
    int32_t LoadedHouseID = 0;
};

struct TRepairHouse {
    TVynHouse* House = nullptr; // counted; nil in a free slot
    uint8_t Assigned = 0;
    int32_t LoadedHouseID = 0;
};

// Houses waiting for workers: sites to build and houses to repair. Saved as a marker, the count
// and per slot the house ID and the workers on it (in the width of the record's field).
template <typename TRec> class TVynHouseJobList {
public:
    explicit TVynHouseJobList(const char* AMarker) : FMarker(AMarker) {}
    ~TVynHouseJobList();
    TVynHouseJobList(const TVynHouseJobList&) = delete;
    TVynHouseJobList& operator=(const TVynHouseJobList&) = delete;

    int32_t HousesCount = 0;
    std::vector<TRec> Houses;

    // Exchanges the contents (a load commits through it).
    void Swap(TVynHouseJobList& Other);
    bool HasHouse(const TVynHouse* House) const;
    // A job on the slot ended.
    void RemWorker(int32_t Index);

    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);
    void ResolveReferences();

protected:
    const char* FMarker;
    // The first free slot gets the house, no workers.
    void Put(TVynHouse* House);
    // Slots whose house Done says is done, with no worker on it, give it back.
    template <typename F> void DropDone(F Done);
    // The best slot for the worker among Candidate, scanned From .. To by Step.
    template <typename F> int32_t Best(const TVynUnit* Worker, float& Bid, bool FromLast, F Candidate) const;
    TRec& At(int32_t Index);
};

class TVynHouseList : public TVynHouseJobList<TBuildHouse> {
public:
    TVynHouseList() : TVynHouseJobList("HouseList") {}

    void AddHouse(TVynHouse* House) { Put(House); }
    int32_t GetAvailableCount() const;
    int32_t BestHouseFor(const TVynUnit* Worker, float& Bid) const;
    void GiveTask(int32_t Index, TVynUnit* Worker);
    void UpdateState();
};

class TVynRepairList : public TVynHouseJobList<TRepairHouse> {
public:
    TVynRepairList() : TVynHouseJobList("RepairList") {}

    void AddHouseRepair(TVynHouse* House);
    int32_t GetAvailableCount() const;
    int32_t BestHouseFor(const TVynUnit* Worker, float& Bid) const;
    void GiveTask(int32_t Index, TVynUnit* Worker);
    void UpdateState();
};

class TVynBuildList {
public:
    TVynBuildList() = default;
    ~TVynBuildList();
    TVynBuildList(const TVynBuildList&) = delete;
    TVynBuildList& operator=(const TVynBuildList&) = delete;

    TVynFieldworksList FieldworksList;
    TVynHouseList HouseList;
    TVynHousePlanList HousePlanList;
    TVynRepairList RepairList;
    TVynUnitRoster Workers{uk_Worker, "WorkerList", "Non-worker in build list"};

    void AddWorker(TVynUnit* Worker);
    void RemWorker(int32_t Index);
    void RemoveDeadWorkers();
    int32_t GetIdleWorkerCount() const;
    TVynUnit* GetBestWorker(TVynPoint P) const;
    void AssignWorkerJobs();
    // Gives every reference back and empties the lists.
    void Clear();

    void Save(TVynMemoryStream& S) const;
    // A damaged section raises EStreamError and leaves the lists as they were.
    void Load(TVynMemoryStream& S);
    void ResolveReferences();

private:
    void AssignHousePlans();
    void AssignFieldworks();
    void AssignHouses();
    void AssignRepairs();
};
