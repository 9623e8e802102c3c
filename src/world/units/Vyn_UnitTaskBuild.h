#pragma once
// The workers' build jobs: roads, corn fields, vineyards, walls, house sites, houses and repairs.
// Each is a phase machine of stays with work animations that changes the terrain step by step,
// asks the delivery queue for the wares the worker needs and gives the job back when it cannot
// finish. Retiring a task at any phase undoes what it still holds.
#include "Vyn_Lists.h"
#include "Vyn_Terrain.h"
#include "Vyn_Units.h"

// Road, corn, vineyard and wall: a tile of the owner's field works.
class TTaskBuildFieldBase : public TUnitTask {
public:
    // Which of the held flags a kind keeps in its record, after the tile and the job.
    enum TFlagsRecorded : uint8_t {
        fr_None,
        fr_Lock,
        fr_DemandLock
    };

    TTaskBuildFieldBase(TVynUnit* AUnit, TTaskKind Kind, TFieldKind AField, TFlagsRecorded ARecorded,
                        TVynPoint ALoc, int32_t ABuildID);
    TTaskBuildFieldBase(TVynMemoryStream& S, TVynUnit* Owner, TFieldKind AField, TFlagsRecorded ARecorded);

    TVynPoint Loc;
    int32_t BuildID = -1; // the job in the field-works list; -1 once closed
    // What retiring must undo; the wall keeps these in its phase instead.
    bool DemandSet = false;
    bool TileLockSet = false;

    // Gives up once the field can no longer be laid, then walks to the tile; the kind does the rest.
    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    bool WalkShouldAbandon() override;
    void Retire() override;

protected:
    // The phases from 1 on, with the terrain they work on.
    virtual TTaskOutcome Work(TTerrain& T) = 0;
    // Closes the job once the worker starts on the tile.
    void CloseJob();
    // Re-opens a job not yet started, or closes it when the field can no longer be laid there.
    void GiveJobBack();
    void Demand(TWareKind Ware);
    void WithdrawDemands();
    void LockTile(TTileLock Lock);
    // Lays the finished field and frees the tile.
    void LayField();
    // Stands on a still frame until AcceptWare moves the phase on.
    TTaskOutcome WaitForWare(TThoughtBubble Thought);
    void WareCame(uint8_t NextPhase);
    // Gives back the job, the demand and the lock that the flags say are still held.
    void ReleaseHeld();

private:
    TFieldKind FField; // the kind the field-works list knows the job by
    TFlagsRecorded FRecorded;
};

class TTaskBuildRoad : public TTaskBuildFieldBase {
public:
    TTaskBuildRoad(TVynUnit* AUnit, TVynPoint ALoc, int32_t ABuildID);
    TTaskBuildRoad(TVynMemoryStream& S, TVynUnit* Owner);

    bool AcceptWare(TWareKind Ware) override;

protected:
    TTaskOutcome Work(TTerrain& T) override;
};

class TTaskBuildWine : public TTaskBuildFieldBase {
public:
    TTaskBuildWine(TVynUnit* AUnit, TVynPoint ALoc, int32_t ABuildID);
    TTaskBuildWine(TVynMemoryStream& S, TVynUnit* Owner);

    bool InitialFieldSet = false;

    void Save(TVynMemoryStream& S) const override;
    bool AcceptWare(TWareKind Ware) override;
    void Retire() override;

protected:
    TTaskOutcome Work(TTerrain& T) override;

private:
    void LayGround();
};

class TTaskBuildField : public TTaskBuildFieldBase {
public:
    TTaskBuildField(TVynUnit* AUnit, TVynPoint ALoc, int32_t ABuildID);
    TTaskBuildField(TVynMemoryStream& S, TVynUnit* Owner);

protected:
    TTaskOutcome Work(TTerrain& T) override;
};

class TTaskBuildWall : public TTaskBuildFieldBase {
public:
    TTaskBuildWall(TVynUnit* AUnit, TVynPoint ALoc, int32_t ABuildID);
    TTaskBuildWall(TVynMemoryStream& S, TVynUnit* Owner);

    bool WalkShouldAbandon() override { return false; }
    bool AcceptWare(TWareKind Ware) override;
    void Retire() override;

protected:
    TTaskOutcome Work(TTerrain& T) override;
};

constexpr int HOUSE_AREA_CELLS = 16;

class TTaskBuildHouseArea : public TUnitTask {
public:
    TTaskBuildHouseArea(TVynUnit* AUnit, THouseKind AHouseType, TVynPoint AHouseLoc, int32_t ABuildID);
    TTaskBuildHouseArea(TVynMemoryStream& S, TVynUnit* Owner);

    TVynHouse* House = nullptr; // counted
    THouseKind HouseType = hk_None;
    TVynPoint HouseLoc;
    int32_t BuildID = -1; // the house plan; -1 once the site is staked out
    bool HouseNeedsWorker = false;
    bool HouseReadyToBuild = false;
    uint8_t CellsToDig = 0;
    TVynPoint Cells[HOUSE_AREA_CELLS] = {};

    TVynPoint GetEntranceLoc() const;
    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    bool WalkShouldAbandon() override;
    void Retire() override;

private:
    int32_t FLoadedHouseID = 0;
};

// Building and repairing: blows at a house from spots around it.
class TTaskBuildAtHouseBase : public TUnitTask {
public:
    TVynHouse* House = nullptr; // counted
    TVynPointDir BuildFrom;
    TVynPointDirList Cells;

    void ResolveReferences() override;
    void Retire() override;

protected:
    TTaskBuildAtHouseBase(TVynUnit* AUnit, TTaskKind Kind, TVynHouse* AHouse, const char* AName);
    // Reads the house; the kind reads its job, then the spots.
    TTaskBuildAtHouseBase(TVynMemoryStream& S, TVynUnit* Owner, const char* AName);
    void LoadSpots(TVynMemoryStream& S);
    void SaveHouse(TVynMemoryStream& S) const;
    void SaveSpots(TVynMemoryStream& S) const;
    // Phase 0: off to a free spot around the house; false when there is none.
    bool GoToSpot();
    // Phase 1: at the spot, facing the house.
    void TakeSpot();

private:
    const char* FName; // for the errors of a damaged record
    int32_t FLoadedHouseID = 0;
};

class TTaskBuildHouse : public TTaskBuildAtHouseBase {
public:
    TTaskBuildHouse(TVynUnit* AUnit, TVynHouse* AHouse, int32_t ABuildID);
    TTaskBuildHouse(TVynMemoryStream& S, TVynUnit* Owner);

    int32_t BuildID = 0; // the slot in the owner's houses under construction

    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    bool WalkShouldAbandon() override;
    void Retire() override;
};

class TTaskBuildHouseRepair : public TTaskBuildAtHouseBase {
public:
    TTaskBuildHouseRepair(TVynUnit* AUnit, TVynHouse* AHouse, int32_t ARepairID);
    TTaskBuildHouseRepair(TVynMemoryStream& S, TVynUnit* Owner);

    int32_t RepairID = 0; // the slot in the owner's repair list

    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    bool WalkShouldAbandon() override;
    void Retire() override;
};

// Blows between two spots when building or repairing a house.
constexpr uint8_t BLOWS_PER_SPOT = 5;
