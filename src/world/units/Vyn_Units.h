#pragma once
// The unit base, shared through a per-unit reference count, and the bases of the actions and tasks
// that drive it. A unit owns one action (what it does this tick) and at most one task (a phase
// machine of actions). An action or task freed while its own Execute runs is only retired then:
// its memory goes when the unit's update returns, so no running code touches freed memory.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_Lists.h"
#include "Vyn_Points.h"

class TVynHouse;
class TVynMemoryStream;
class TVynUnit;
class TVynUnitDatClass;

enum TThoughtBubble : uint8_t {
    tb_None,
    tb_Hungry,
    tb_GoingHome,
    tb_Building,
    tb_WaitStone,
    tb_WaitWood,
    tb_Starving,
    tb_Idle
};

enum TActionKind : uint8_t {
    uak_Stay,
    uak_WalkTo,
    uak_GoInOut,
    uak_AbandonWalk,
    uak_Fight,
    uak_StormAttack,
    uak_Steer
};
constexpr uint8_t ACTION_KIND_MAX = uak_Steer;

enum TTaskKind : uint8_t {
    utk_None,
    utk_SelfTrain,
    utk_Deliver,
    utk_BuildRoad,
    utk_BuildWine,
    utk_BuildField,
    utk_BuildWall,
    utk_BuildHouseArea,
    utk_BuildHouse,
    utk_BuildHouseRepair,
    utk_GoHome,
    utk_GoEat,
    utk_Mining,
    utk_Die,
    utk_GoOutShowHungry,
    utk_AttackHouse,
    utk_ThrowRock
};
constexpr uint8_t TASK_KIND_MAX = utk_ThrowRock;

enum TActionOutcome : uint8_t {
    ao_Running,
    ao_Finished,
    ao_Aborted
};
enum TTaskOutcome : uint8_t {
    tr_Running,
    tr_Finished
};

constexpr int32_t UNIT_SATIETY_FULL = 27000;
constexpr int32_t UNIT_SATIETY_EDITOR = 16200;
constexpr int32_t UNIT_SATIETY_STARVING = 1200;
constexpr int32_t UNIT_SATIETY_HUNGRY = 3600;
constexpr int32_t UNIT_SATIETY_HUNGER_OFF = 3700;

// The kind table of the loaded game data; fails an assertion while none is loaded.
const TVynUnitDatClass& UnitDatOf(TUnitKind Kind);
// The kind's name as messages show it.
std::string UnitKindName(TUnitKind Kind);

extern const uint8_t StillFrameByDirection[9];

// The passability's name as messages show it.
const char* PassabilityName(TPassability Pass);

class TUnitAction {
public:
    TUnitAction(TVynUnit* AUnit, TAnimKind AActionType, bool ALocked);
    // Reads the base fields; the owning unit is the unit being loaded.
    TUnitAction(TVynMemoryStream& S, TVynUnit* Owner);
    virtual ~TUnitAction() = default;
    TUnitAction(const TUnitAction&) = delete;
    TUnitAction& operator=(const TUnitAction&) = delete;

    TAnimKind ActionType;
    TVynUnit* Unit; // the owner, not counted
    bool Locked;
    bool StepDone = false;
    int32_t LoadedUnitID = 0; // the ID the save named, checked against the owner's

    virtual void ResolveReferences() {}
    virtual TActionKind ActName() const = 0;
    virtual std::string GetExplanation() const = 0;
    virtual TActionOutcome Execute() = 0;
    virtual void Save(TVynMemoryStream& S) const;
    virtual void Paint() const {}
    // Gives back what the action holds (vertices, doorway counts, references); runs once, when the
    // unit lets the action go.
    virtual void Retire() {}

    // What the unit asks of the walking and doorway actions; the base is neither.
    // An exchange of places with another unit is pending (the walk's DoExchange).
    virtual bool ExchangePending() const { return false; }
    // Other code may replace the action now.
    virtual bool CanAbandonExternal() const { return true; }
    // Tiles per tick the unit moves while the action runs.
    virtual float MovementSpeed() const { return 0; }
    // Sideways drawing offset of a unit in a doorway, axis 0 X, 1 Y.
    virtual float GetDoorwaySlide(int Axis) const { return 0; }
    // A doorway action that has started and pushes no one: it takes the unit out itself.
    virtual bool TakesUnitOut() const { return false; }
    virtual void WarriorWalkedOut() {}
    // The house whose doorway count this action holds, if any.
    virtual TVynHouse* DoorwayHouse() const { return nullptr; }

    // An action's kind never changes: asked once, then read back without the virtual call,
    // which the warriors' group checks make for every member on every tick.
    TActionKind Kind() const {
        if (!FKindKnown) {
            FKind = ActName();
            FKindKnown = true;
        }
        return FKind;
    }
    bool IsStay() const { return Kind() == uak_Stay; }

private:
    mutable TActionKind FKind = uak_Stay;
    mutable bool FKindKnown = false;
};

class TUnitTask {
public:
    // Takes a counted reference to the unit and gives it a locked 0-tick stay, so the first phase
    // runs in the next tick.
    explicit TUnitTask(TVynUnit* AUnit, TTaskKind AKind);
    TUnitTask(TVynMemoryStream& S, TVynUnit* Owner);
    virtual ~TUnitTask() = default;
    TUnitTask(const TUnitTask&) = delete;
    TUnitTask& operator=(const TUnitTask&) = delete;

    TTaskKind TaskName;
    TVynUnit* Unit; // counted
    uint8_t Phase = 0;
    uint8_t Phase2 = 0;
    int32_t LoadedUnitID = 0;

    virtual void ResolveReferences() {}
    virtual TTaskOutcome Execute() = 0;
    virtual void Save(TVynMemoryStream& S) const;
    virtual bool WalkShouldAbandon() { return false; }
    // Undoes what the task still holds, clears the thought and gives the unit back. Subclasses undo
    // their own holdings first, then call the base. Runs once, when the unit lets the task go.
    virtual void Retire();

    // Eating at an inn (satiety does not fall).
    virtual bool IsEating() const { return false; }
    // A delivery to a unit (the serf then walks off roads).
    virtual bool DeliversToUnit() const { return false; }
    // A serf hands over a ware for the demand this task made: true when the task takes it and goes
    // on by itself; any other task refuses, so no delivery moves a phase it did not ask for.
    virtual bool AcceptWare(TWareKind Ware) { return false; }

    bool Retired() const { return FRetired; }

private:
    friend class TVynUnit;
    bool FRetired = false;
};

class TVynUnit {
public:
    // A negative ID or a coordinate above 65535 is a range error.
    TVynUnit(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind);
    // Reads the record Save writes (after the kind byte the collection writes).
    explicit TVynUnit(TVynMemoryStream& S);
    virtual ~TVynUnit();
    TVynUnit(const TVynUnit&) = delete;
    TVynUnit& operator=(const TVynUnit&) = delete;

    int32_t ID = 0;
    TUnitKind UnitType = uk_None;
    TUnitTask* UnitTask = nullptr;
    TUnitAction* UnitAction = nullptr;
    TThoughtBubble Thought = tb_None;
    uint8_t HitPoints = 0;
    uint32_t HitPointCounter = 1;
    int32_t Satiety = 0;
    int8_t Owner = 0;
    TVynHouse* Home = nullptr; // counted
    TVynPointF PositionF;
    bool Visible = true;
    bool IsDead = false;
    bool KillASAP = false;
    int32_t ReferenceCount = 0;
    TVynHouse* InHouse = nullptr; // counted
    TVynPoint CurrPosition;
    TVynPoint PrevPosition;
    TVynPoint NextPosition;
    TVynDirection Direction = dir_S;
    int32_t AnimStep = 0;
    bool IsExchanging = false;

    // Virtual operations.
    virtual void ResolveReferences();
    virtual void KillUnit();
    virtual std::string GetActivityText() const;
    virtual void Save(TVynMemoryStream& S) const;
    // Result true when the unit is busy, false when it needs a new task.
    virtual bool UpdateState();
    virtual void Paint() const;
    virtual void CloseUnit(bool RemoveTileUsage);
    virtual void SetActionGoInOut(TAnimKind Action, int8_t GoDirection, TVynHouse* House);
    // A warrior looks for an enemy in its fight range and starts fighting it; true when it did.
    // Other units never fight.
    virtual bool CheckForEnemy() { return false; }
    // A serf hands over a ware this unit asked for; true when it was taken. The base asks for
    // nothing; workers pass it to their task, warriors eat it.
    virtual bool TakeDeliveredWare(TWareKind Ware) { return false; }

    // References.
    TVynUnit* GetUnitPointer();
    // Below a count of 1 raises ELocError "Unit remove pointer" and leaves the count.
    void ReleaseUnitPointer();

    // State and tests.
    bool IsDeadOrDying() const;
    bool IsIdle() const;
    bool HitTest(int32_t X, int32_t Y, TUnitKind Kind = uk_Any) const;
    uint8_t HitPointsMax() const;
    bool HomeReachable() const;
    TPassability GetDesiredPassability() const;
    bool CanWalkTo(TVynPoint To, float Distance) const;
    bool CanWalkTo(TVynPoint To, TPassability Pass, float Distance) const;
    bool CanWalkTo(TVynPoint From, TVynPoint To, float Distance) const;
    bool CanStepTo(int32_t X, int32_t Y) const;
    bool CanStepDiagonal(TVynPoint From, TVynPoint To) const;
    TVynPointF GetMovementVector() const;
    float GetSlide(int Axis) const;
    bool PickRandomSpot(const TVynPointDirList& List, TVynPointDir& Spot) const;

    // Changes.
    void SetDirection(TVynDirection Dir);
    void SetPosition(TVynPoint P);
    void SetNextPosition(TVynPoint P);
    void SetInHouse(TVynHouse* House);
    // The unit is a pupil of the school (a TVynHouseSchool): its task becomes the training.
    void TrainInHouse(TVynHouse* School);
    void Feed(float Amount);
    bool HitPointsDecrease(int32_t Amount);
    void Walk(TVynPoint From, TVynPoint To);
    void VertexAdd(TVynPoint From, TVynPoint To);
    void VertexRem(TVynPoint V);
    bool VertexUsageCompatible(TVynPoint From, TVynPoint To) const;

    // Actions: the old action is let go unless it is the same object; none lets the current one go.
    void SetAction(TUnitAction* Action, int32_t Step);
    void SetActionStay(int32_t TimeToStay, TAnimKind Action, bool StayStill = false, uint8_t StillFrame = 0,
                       int32_t Step = 0);
    void SetActionLockedStay(int32_t TimeToStay, TAnimKind Action, bool StayStill = false,
                             uint8_t StillFrame = 0, int32_t Step = 0);
    // An animal's wandering, a locked walk.
    void SetActionSteer();
    // A warrior's fight; a walk that cannot be abandoned now raises ELocError "Unit fight overrides walk".
    void SetActionFight(TAnimKind Action, TVynUnit* Opponent);
    // A warrior's storm run with ua_Walk; later rows start later.
    void SetActionStorm(int32_t Row);
    // Finishes the step under way to Tile, taking over the vertex the walk it replaces holds; the
    // animation goes on.
    void SetActionAbandonWalk(TVynPoint Tile, TAnimKind Action);
    // Walks. The first four may not interrupt a walk that cannot be abandoned now.
    void SetActionWalk(TVynPoint Loc, TAnimKind Action, float Distance = 0, TVynHouse* TargetHouse = nullptr,
                       TVynUnit* TargetUnit = nullptr);
    void SetActionWalkToHouse(TVynHouse* House, TAnimKind Action, float Distance = 0);
    void SetActionWalkToUnit(TVynUnit* Target, TAnimKind Action, float Distance);
    void SetActionWalkToSpot(TVynPoint Loc, TAnimKind Action, bool UseExactTarget);
    // The walk of a unit pushed aside; it may replace only an unlocked stay or an abandonable walk.
    void SetActionWalkPushed(TVynPoint Loc, TAnimKind Action);
    // A walk finishes its step (an abandon-walk); anything else becomes a locked still stay.
    void AbandonWalk();
    // Drops the task, first stopping a walk that has no exchange of places pending.
    void CancelTask();
    // Tasks: lets the current task go; SetUnitTask then stores the new one.
    void FreeUnitTask();
    void SetUnitTask(TUnitTask* Task);

    // Lets the action and the task go at once (the collection before freeing its units).
    void FreeActionAndTask();

protected:
    void UpdateHunger();
    void UpdateFOW();
    void UpdateThoughts();
    void UpdateHitPoints();
    bool UpdateVisibility();

private:
    int32_t FUpdating = 0;
    std::vector<TUnitAction*> FRetiredActions;
    std::vector<TUnitTask*> FRetiredTasks;
    bool FLoaded = false; // read from a save and not yet resolved: nothing it holds is in the world yet
    int32_t FLoadedHomeID = 0;
    int32_t FLoadedInHouseID = 0;

    void ReleaseAction(TUnitAction* A);
    void ReleaseTask(TUnitTask* T);
    void FlushRetired();
    void CheckWalkMayBeReplaced(const char* Text) const;
    void SetStay(int32_t TimeToStay, TAnimKind Action, bool StayStill, uint8_t StillFrame, int32_t Step,
                 bool Locked);
    friend class TUnitUpdateScope;
};

// Retired actions and tasks are freed when the outermost update of the unit returns; the unit kinds'
// own updates hold one too.
class TUnitUpdateScope {
public:
    explicit TUnitUpdateScope(TVynUnit& U) : FUnit(U) { FUnit.FUpdating++; }
    ~TUnitUpdateScope() {
        if (--FUnit.FUpdating == 0) FUnit.FlushRetired();
    }
    TUnitUpdateScope(const TUnitUpdateScope&) = delete;
    TUnitUpdateScope& operator=(const TUnitUpdateScope&) = delete;

private:
    TVynUnit& FUnit;
};

// A point read from a save must lie on the loaded map (tiles and vertices alike, 1..map size); 0:0,
// none, passes. Raises EStreamError naming What otherwise.
void CheckLoadedPoint(TVynPoint P, const std::string& What);

// Creates the task or action of a saved kind byte through its loading constructor; a kind no class
// is known for raises EStreamError.
TUnitTask* LoadUnitTask(uint8_t Kind, TVynMemoryStream& S, TVynUnit* Owner);
TUnitAction* LoadUnitAction(uint8_t Kind, TVynMemoryStream& S, TVynUnit* Owner);
