/*
 * Drives a unit through creation or loading, its ticks, death and closing. In a tick the current
 * action runs first, and when it ends the task's Execute supplies the next one, so a task is a
 * chain of actions. The unit owns both and gives them up through ReleaseAction and ReleaseTask,
 * which hold them back while an update runs. A loaded unit knows other objects by ID until
 * ResolveReferences; before that, FLoaded keeps its destruction from touching the world. Users of
 * a unit are counted by GetUnitPointer and ReleaseUnitPointer.
 */
#include "Vyn_Units.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Random.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitActionAbandonWalk.h"
#include "Vyn_UnitActionFight.h"
#include "Vyn_UnitActionGoInOut.h"
#include "Vyn_UnitActionStay.h"
#include "Vyn_UnitActionStormAttack.h"
#include "Vyn_UnitActionSteer.h"
#include "Vyn_UnitActionWalkTo.h"
#include "Vyn_UnitTaskBuild.h"
#include "Vyn_UnitTaskDelivery.h"
#include "Vyn_UnitTaskAttackHouse.h"
#include "Vyn_UnitTaskDie.h"
#include "Vyn_UnitTaskGoEat.h"
#include "Vyn_UnitTaskGoHome.h"
#include "Vyn_UnitTaskGoOutShowHungry.h"
#include "Vyn_UnitTaskSelfTrain.h"
#include "houses/Vyn_HouseKinds.h"
#include "Vyn_UnitTaskMining.h"
#include "Vyn_UnitTaskThrowRock.h"
#include "houses/Vyn_Houses.h"

// Indexed by direction: the animation step of a unit standing still. SetStay uses it as still
// frame and as step.
const uint8_t StillFrameByDirection[9] = {0, 3, 2, 2, 1, 6, 7, 6, 6};

namespace {

// Indexed by task kind. An entry of -1 has no text of its own and is shown as ACTIVITY_TEXT_NONE.
const int16_t ActivityTextByTask[17] = {-1,   -1,   2762, 2761, 2759, 2760, -1, 2758, 2757,
                                        2765, 2764, 2769, -1,   -1,   2769, -1, -1};
constexpr int16_t ACTIVITY_TEXT_NONE = 2771;

// Sideways shift during an exchange, in fortieths of a tile, indexed by progress. Row 0 is for
// straight steps and row 1 for diagonal ones, which are longer by the root of 2: 40 * 1.414 rounds
// to 57, the last index.
const uint8_t SlideTable[2][58] = {
    {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 7, 8, 8, 9, 9, 9, 9, 8, 8, 7, 7, 6, 5,
     4, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7,
     7, 7, 6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

TTerrain& Terrain() {
    VYN_ASSERT(gTerrain != nullptr, "Units need a terrain");
    return *gTerrain;
}

int32_t UnitIDOrZero(const TVynUnit* U) {
    return U ? U->ID : 0;
}

// Zero is the saved form of no house, and ResolveReferences turns it back into null.
int32_t HouseIDOrZero(const TVynHouse* H) {
    return H ? H->ID : 0;
}

// The owner values for animals and for no owner lie outside this range, so callers can skip player
// lookups for them.
bool OwnerIsPlayer(int8_t Owner) {
    return Owner >= 0 && Owner <= 7;
}

// Does nothing for animals or for a player without statistics, so callers need not test the owner.
void CountLost(int8_t Owner, TUnitKind Kind) {
    if (!OwnerIsPlayer(Owner)) return;
    if (TVynPlayerStats* stats = PlayersContext().PlayerStats(Owner)) stats->CountUnitLost(Kind);
}

// Has to stay in the order of TPassability, since the value is used as the index.
const char* const PassabilityNames[15] = {"CanUnused",     "CanWalk",      "CanWalkRoad",  "CanBuild",
                                          "CanBuildIron",  "CanBuildGold", "CanMakeRoads", "CanMakeFields",
                                          "CanPlantTrees", "CanFish",      "CanCrab",      "CanWolf",
                                          "CanElevate",    "CanWorker",    "CanFactor"};

} // namespace

const char* PassabilityName(TPassability Pass) {
    return Pass < 15 ? PassabilityNames[Pass] : "?";
}

namespace {

float SignF(float V) {
    return V > 0 ? 1.0f : V < 0 ? -1.0f : 0.0f;
}

} // namespace

const TVynUnitDatClass& UnitDatOf(TUnitKind Kind) {
    const TVynUnitDatCollection* dat = GameContext().UnitDat();
    VYN_ASSERT(dat != nullptr, "Unit kind data is not loaded");
    return dat->GetUnitDat(Kind);
}

// Used while building error messages, so missing unit data yields a number here instead of the
// assertion that UnitDatOf would raise.
std::string UnitKindName(TUnitKind Kind) {
    const TVynUnitDatCollection* dat = GameContext().UnitDat();
    return dat ? dat->GetUnitDat(Kind).DisplayName() : "unit kind " + std::to_string(int(Kind));
}

// ---- actions and tasks

TUnitAction::TUnitAction(TVynUnit* AUnit, TAnimKind AActionType, bool ALocked)
    : ActionType(AActionType), Unit(AUnit), Locked(ALocked) {}

// Unit comes from the owner being loaded. The saved ID is kept only so that the unit's constructor
// can check that the record belongs to it.
TUnitAction::TUnitAction(TVynMemoryStream& S, TVynUnit* Owner) : Unit(Owner) {
    const uint8_t anim = S.ReadByte();
    if (anim < ua_Walk || anim > ua_Unknown)
        throw EStreamError("Unit action: unknown animation " + std::to_string(anim));
    ActionType = TAnimKind(anim);
    LoadedUnitID = S.ReadInteger();
    Locked = S.ReadBoolean();
    StepDone = S.ReadBoolean();
}

void TUnitAction::Save(TVynMemoryStream& S) const {
    S.WriteByte(ActionType);
    S.WriteInteger(UnitIDOrZero(Unit));
    S.WriteBoolean(Locked);
    S.WriteBoolean(StepDone);
}

// Takes a counted reference that Retire gives back. The locked stay replaces whatever action the
// unit had, and once it ends the tick reaches Execute for the first phase.
TUnitTask::TUnitTask(TVynUnit* AUnit, TTaskKind AKind) : TaskName(AKind), Unit(nullptr) {
    VYN_ASSERT(AUnit != nullptr, "Assertion failure");
    Unit = AUnit->GetUnitPointer();
    Unit->SetActionLockedStay(0, ua_Walk, true);
}

// Unit is stored without raising its count, because the count read from the save already includes
// this reference.
TUnitTask::TUnitTask(TVynMemoryStream& S, TVynUnit* Owner) : Unit(Owner) {
    const uint8_t kind = S.ReadByte();
    if (kind < 1 || kind > TASK_KIND_MAX)
        throw EStreamError("TaskName can't be handled: " + std::to_string(kind));
    TaskName = TTaskKind(kind);
    LoadedUnitID = S.ReadInteger();
    Phase = S.ReadByte();
    Phase2 = S.ReadByte();
}

void TUnitTask::Save(TVynMemoryStream& S) const {
    S.WriteByte(TaskName);
    S.WriteInteger(UnitIDOrZero(Unit));
    S.WriteByte(Phase);
    S.WriteByte(Phase2);
}

void TUnitTask::Retire() {
    // Must happen while Unit is still held; the next line gives it up.
    if (Unit) Unit->Thought = tb_None;
    CleanUpUnitPointer(Unit);
    Phase = 254;
    Phase2 = 254;
}

// The task stays in a unique_ptr until it has passed the check at the end, so an error frees it.
// On return the caller owns the raw pointer.
TUnitTask* LoadUnitTask(uint8_t Kind, TVynMemoryStream& S, TVynUnit* Owner) {
    std::unique_ptr<TUnitTask> t;
    switch (Kind) {
    case utk_Die:
        t = std::make_unique<TTaskDie>(S, Owner);
        break;
    case utk_Deliver:
        t = std::make_unique<TTaskDeliver>(S, Owner);
        break;
    case utk_BuildRoad:
        t = std::make_unique<TTaskBuildRoad>(S, Owner);
        break;
    case utk_BuildWine:
        t = std::make_unique<TTaskBuildWine>(S, Owner);
        break;
    case utk_BuildField:
        t = std::make_unique<TTaskBuildField>(S, Owner);
        break;
    case utk_BuildWall:
        t = std::make_unique<TTaskBuildWall>(S, Owner);
        break;
    case utk_BuildHouseArea:
        t = std::make_unique<TTaskBuildHouseArea>(S, Owner);
        break;
    case utk_BuildHouse:
        t = std::make_unique<TTaskBuildHouse>(S, Owner);
        break;
    case utk_BuildHouseRepair:
        t = std::make_unique<TTaskBuildHouseRepair>(S, Owner);
        break;
    case utk_GoEat:
        t = std::make_unique<TTaskGoEat>(S, Owner);
        break;
    case utk_GoHome:
        t = std::make_unique<TTaskGoHome>(S, Owner);
        break;
    case utk_GoOutShowHungry:
        t = std::make_unique<TTaskGoOutShowHungry>(S, Owner);
        break;
    case utk_SelfTrain:
        t = std::make_unique<TTaskSelfTrain>(S, Owner);
        break;
    case utk_Mining:
        t = std::make_unique<TTaskMining>(S, Owner);
        break;
    case utk_AttackHouse:
        t = std::make_unique<TTaskAttackHouse>(S, Owner);
        break;
    case utk_ThrowRock:
        t = std::make_unique<TTaskThrowRock>(S, Owner);
        break;
    default:
        throw EStreamError("TaskName can't be handled: " + std::to_string(Kind));
    }
    // The kind is saved twice, once by the unit to choose the class and once in the task's own
    // record. A difference means that the record does not fit the class that read it.
    if (t->TaskName != Kind)
        throw EStreamError("Unit task: kind " + std::to_string(Kind) + " holds a record of kind " +
                           std::to_string(int(t->TaskName)));
    return t.release();
}

TUnitAction* LoadUnitAction(uint8_t Kind, TVynMemoryStream& S, TVynUnit* Owner) {
    switch (Kind) {
    case uak_Stay:
        return new TUnitActionStay(S, Owner);
    case uak_WalkTo:
        return new TUnitActionWalkTo(S, Owner);
    case uak_GoInOut:
        return new TUnitActionGoInOut(S, Owner);
    case uak_AbandonWalk:
        return new TUnitActionAbandonWalk(S, Owner);
    case uak_Fight:
        return new TUnitActionFight(S, Owner);
    case uak_StormAttack:
        return new TUnitActionStormAttack(S, Owner);
    case uak_Steer:
        return new TUnitActionSteer(S, Owner);
    default:
        throw EStreamError("ActName can't be handled: " + std::to_string(Kind));
    }
}

// The point 0, 0 means no place and passes. The test is also skipped while there is no terrain or
// the map has no width, as there is nothing to compare with.
void CheckLoadedPoint(TVynPoint P, const std::string& What) {
    if ((P.X == 0 && P.Y == 0) || !gTerrain || gTerrain->MapX == 0) return;
    if (!gTerrain->VertexInsideMap(P))
        throw EStreamError(What + " " + PointToStr(P) + " lies outside the map");
}

// ---- the unit

TVynUnit::TVynUnit(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind) {
    if (AID < 0) throw ERangeError();
    // Coordinates are narrowed to 16 bits with a check, so a negative one is not turned into a
    // distant tile.
    const TVynPoint p = MakePoint(CheckedCast<uint16_t>(X), CheckedCast<uint16_t>(Y));
    ID = AID;
    PositionF = PointToPointF(p);
    CurrPosition = PrevPosition = NextPosition = p;
    Owner = AOwner;
    UnitType = Kind;
    Direction = dir_S;
    AnimStep = StillFrameByDirection[dir_S];
    const TVynGameContext& game = GameContext();
    // In the editor or without a game the value is fixed and no seeded number is drawn. Otherwise
    // it lies within a tenth of 0.6 of full, so units created together do not all grow hungry on
    // the same tick.
    if (game.IsMapEditor() || !game.HasGame())
        Satiety = UNIT_SATIETY_EDITOR;
    else
        Satiety = Round((0.6 + SeededRandomSymmetric(0.1f)) * UNIT_SATIETY_FULL);
    // UnitType must be set by now: the maximum is looked up by kind, and so is the test for
    // supported animations in SetAction.
    HitPoints = HitPointsMax();
    HitPointCounter = 1;
    SetActionStay(10, ua_Walk, true);
    try {
        Terrain().UnitAdd(p, this);
    } catch (...) {
        // When a constructor throws, the destructor does not run, so the action made above has to
        // be released by hand.
        ReleaseAction(UnitAction);
        throw;
    }
    if (OwnerIsPlayer(Owner))
        PlayersContext().RevealForTeam(Owner, p, 255, uint16_t(UnitDatOf(Kind).Stats.Sight));
}

// Reads the fields in the order of Save and tests them afterwards. Task and action are held by
// unique_ptr meanwhile, so an error frees them. Both are loaded before the unit's own fields, so
// their constructors may keep the pointer to the unit but cannot rely on its ID or position.
TVynUnit::TVynUnit(TVynMemoryStream& S) {
    const uint8_t kind = S.ReadByte();
    if (kind < UNIT_MIN || kind > UNIT_MAX) throw EStreamError("Unknown unit type in Savegame");
    UnitType = TUnitKind(kind);
    std::unique_ptr<TUnitTask> task;
    std::unique_ptr<TUnitAction> action;
    if (S.ReadBoolean()) task.reset(LoadUnitTask(S.ReadByte(), S, this));
    if (S.ReadBoolean()) action.reset(LoadUnitAction(S.ReadByte(), S, this));
    // Kept as a plain byte, like the direction below, until it is known to be a valid enum value.
    const uint8_t thought = S.ReadByte();
    Satiety = S.ReadInteger();
    HitPoints = S.ReadByte();
    HitPointCounter = S.ReadCardinal();
    FLoadedInHouseID = S.ReadInteger();
    Owner = S.ReadSignedByte();
    FLoadedHomeID = S.ReadInteger();
    PositionF = S.ReadPointF();
    Visible = S.ReadBoolean();
    IsDead = S.ReadBoolean();
    KillASAP = S.ReadBoolean();
    IsExchanging = S.ReadBoolean();
    ReferenceCount = S.ReadInteger();
    ID = S.ReadInteger();
    AnimStep = S.ReadInteger();
    const uint8_t dir = S.ReadByte();
    CurrPosition = S.ReadPoint();
    PrevPosition = S.ReadPoint();
    NextPosition = S.ReadPoint();

    const std::string at = "Unit " + std::to_string(ID) + ": ";
    if (thought > tb_Idle) throw EStreamError(at + "bad thought " + std::to_string(thought));
    // Only a dead unit may lack a direction, because CloseUnit leaves dir_NA behind.
    if (dir > dir_NW || (dir == dir_NA && !IsDead))
        throw EStreamError(at + "bad direction " + std::to_string(dir));
    if (Satiety < 0 || Satiety > UNIT_SATIETY_FULL)
        throw EStreamError(at + "bad satiety " + std::to_string(Satiety));
    if (ID <= 0 || ReferenceCount < 0 || FLoadedHomeID < 0 || FLoadedInHouseID < 0)
        throw EStreamError(at + "bad ID or reference count");
    // In the same way, having no owner is accepted for a closed unit only.
    if (!(OwnerIsPlayer(Owner) || Owner == OWNER_ANIMALS || (Owner == OWNER_NONE && IsDead)))
        throw EStreamError(at + "bad owner " + std::to_string(Owner));
    if (GameContext().UnitDat() && HitPoints > HitPointsMax())
        throw EStreamError(at + "hit points above the kind's " + std::to_string(HitPointsMax()));
    for (TVynPoint p : {CurrPosition, PrevPosition, NextPosition})
        if (p.X > MAX_MAP_SIZE || p.Y > MAX_MAP_SIZE)
            throw EStreamError(at + "bad position " + PointToStr(p));
    // Freeing or moving a living unit touches the tiles it names.
    if (!IsDead) {
        for (TVynPoint p : {CurrPosition, PrevPosition, NextPosition}) {
            if (p.X == 0 || p.Y == 0) throw EStreamError(at + "bad position " + PointToStr(p));
            CheckLoadedPoint(p, at + "position");
        }
        // Written as a negated range test so that a NaN fails it too; comparing for values outside
        // the range would let one pass.
        if (!(PositionF.X >= 0 && PositionF.X <= MAX_MAP_SIZE && PositionF.Y >= 0 &&
              PositionF.Y <= MAX_MAP_SIZE))
            throw EStreamError(at + "bad exact position");
        // The tick derives CurrPosition from this rounded value, so the rounded tile has to be on
        // the map as well.
        CheckLoadedPoint(RoundPointF(PositionF), at + "exact position");
    }
    if (!IsDead && !action) throw EStreamError(at + "a living unit without an action");
    // Can only be tested here, because the unit's own ID follows the task and action in the
    // record.
    if ((task && task->LoadedUnitID != ID) || (action && action->LoadedUnitID != ID))
        throw EStreamError(at + "its task or action names another unit");
    Thought = TThoughtBubble(thought);
    Direction = TVynDirection(dir);
    UnitTask = task.release();
    UnitAction = action.release();
    // From now until ResolveReferences the destructor deletes the action and task without retiring
    // them.
    FLoaded = true;
}

TVynUnit::~TVynUnit() {
    if (FLoaded) {
        // A load that was not taken over: the counts and holdings it read belong to no world.
        delete UnitAction;
        delete UnitTask;
        return;
    }
    // Each step goes on when one before it fails.
    CleanUpLogged("Freeing a unit", [this] {
        // A unit occupies the tile it is heading for, so NextPosition is the one to clear. The
        // comparison with this keeps the tile of another unit from being emptied.
        if (!IsDead && gTerrain && gTerrain->VertexInsideMap(NextPosition) &&
            gTerrain->Land(NextPosition).IsUnit == this)
            gTerrain->UnitRem(NextPosition);
    });
    CleanUpLogged("Freeing a unit's action and task", [this] { FreeActionAndTask(); });
    // Frees what the release calls had put aside during an update.
    FlushRetired();
    DropHousePointer(InHouse);
}

// Looks up houses by ID, so the houses must be loaded before this runs. Clearing FLoaded at the
// end makes the unit a full member of the world, and its destructor then gives tiles and
// references back.
void TVynUnit::ResolveReferences() {
    if (UnitTask) UnitTask->ResolveReferences();
    if (UnitAction) UnitAction->ResolveReferences();
    const TVynPlayersContext& players = PlayersContext();
    Home = FLoadedHomeID ? players.GetHouseByID(FLoadedHomeID) : nullptr;
    InHouse = FLoadedInHouseID ? players.GetHouseByID(FLoadedInHouseID) : nullptr;
    FLoadedHomeID = FLoadedInHouseID = 0;
    FLoaded = false;
}

// The loading constructor reads in exactly this order. Task and action are each preceded by a flag
// and a kind byte, and the kind selects the class to create.
void TVynUnit::Save(TVynMemoryStream& S) const {
    S.WriteByte(UnitType);
    S.WriteBoolean(UnitTask != nullptr);
    if (UnitTask) {
        S.WriteByte(UnitTask->TaskName);
        UnitTask->Save(S);
    }
    S.WriteBoolean(UnitAction != nullptr);
    if (UnitAction) {
        S.WriteByte(UnitAction->Kind());
        UnitAction->Save(S);
    }
    S.WriteByte(Thought);
    S.WriteInteger(Satiety);
    S.WriteByte(HitPoints);
    S.WriteCardinal(HitPointCounter);
    S.WriteInteger(HouseIDOrZero(InHouse));
    S.WriteSignedByte(Owner);
    S.WriteInteger(HouseIDOrZero(Home));
    S.WritePointF(PositionF);
    S.WriteBoolean(Visible);
    S.WriteBoolean(IsDead);
    S.WriteBoolean(KillASAP);
    S.WriteBoolean(IsExchanging);
    S.WriteInteger(ReferenceCount);
    S.WriteInteger(ID);
    S.WriteInteger(AnimStep);
    S.WriteByte(Direction);
    S.WritePoint(CurrPosition);
    S.WritePoint(PrevPosition);
    S.WritePoint(NextPosition);
}

// Each call has to be matched by one ReleaseUnitPointer, which the holder usually reaches through
// CleanUpUnitPointer.
TVynUnit* TVynUnit::GetUnitPointer() {
    ReferenceCount = CheckedAdd(ReferenceCount, 1);
    return this;
}

void TVynUnit::ReleaseUnitPointer() {
    // A release without a matching reference is an error; the count never goes from 0 to -1 here.
    if (ReferenceCount < 1) throw ELocError("Unit remove pointer", PrevPosition);
    ReferenceCount--;
}

// ---- letting actions and tasks go

void TVynUnit::ReleaseAction(TUnitAction* A) {
    if (!A) return;
    try {
        A->Retire();
    } catch (...) {
        // During a tick the action's own Execute may still be on the call stack. Deleting it would
        // pull the object from under that call, so it waits for FlushRetired.
        if (FUpdating > 0)
            FRetiredActions.push_back(A);
        else
            delete A;
        throw;
    }
    if (FUpdating > 0)
        FRetiredActions.push_back(A);
    else
        delete A;
}

void TVynUnit::ReleaseTask(TUnitTask* T) {
    if (!T) return;
    // The task goes whether or not its clean-up succeeds.
    auto let_go = [&] {
        // The same delay as for actions: a task may be let go from within its own Execute.
        if (FUpdating > 0)
            FRetiredTasks.push_back(T);
        else
            delete T;
    };
    if (!T->FRetired) {
        // Set first, so the task already counts as retired while its clean-up runs.
        T->FRetired = true;
        try {
            T->Retire();
        } catch (...) {
            let_go();
            throw;
        }
    }
    let_go();
}

// Deletes objects whose Execute may have been running when they were let go, so it may be called
// only when no update of this unit is in progress.
void TVynUnit::FlushRetired() {
    for (TUnitAction* a : FRetiredActions) delete a;
    FRetiredActions.clear();
    for (TUnitTask* t : FRetiredTasks) delete t;
    FRetiredTasks.clear();
}

void TVynUnit::FreeUnitTask() {
    TUnitTask* t = UnitTask;
    // Cleared before the release, so code reached from the task's Retire finds a unit without a
    // task.
    UnitTask = nullptr;
    ReleaseTask(t);
}

void TVynUnit::SetUnitTask(TUnitTask* Task) {
    // Setting the present task again must do nothing, or the task would be freed and then stored.
    if (Task == UnitTask) return;
    FreeUnitTask();
    UnitTask = Task;
}

// Retires the action before the task. If retiring the action fails, the task is still freed before
// the error is passed on.
void TVynUnit::FreeActionAndTask() {
    TUnitAction* a = UnitAction;
    UnitAction = nullptr;
    if (FLoaded) {
        // Read from a save and not taken over: nothing they hold was given to the world.
        TUnitTask* t = UnitTask;
        UnitTask = nullptr;
        delete a;
        delete t;
        return;
    }
    try {
        ReleaseAction(a);
    } catch (...) {
        FreeUnitTask();
        throw;
    }
    FreeUnitTask();
}

// Takes ownership of Action, including when the call fails. Null leaves the unit without an
// action, which the tick does not accept, so another has to follow before the next one.
void TVynUnit::SetAction(TUnitAction* Action, int32_t Step) {
    AnimStep = Step;
    if (!Action) {
        TUnitAction* old = UnitAction;
        UnitAction = nullptr;
        ReleaseAction(old);
        return;
    }
    if (!UnitDatOf(UnitType).SupportsAction(Action->ActionType)) {
        const std::string name = UnitKindName(UnitType);
        // The refused action would otherwise have no owner. If it is the current one, the unit
        // still holds it and it must stay.
        if (Action != UnitAction) delete Action;
        VynAssertFail("Unit " + name + " was asked to do unsupported action", __FILE__, __LINE__);
    }
    // Setting the same action again changes only AnimStep, which was written above.
    if (Action == UnitAction) return;
    TUnitAction* old = UnitAction;
    // The new action is in place before the old one is retired, so Retire never leaves the unit
    // without an action if it looks.
    UnitAction = Action;
    ReleaseAction(old);
}

void TVynUnit::SetStay(int32_t TimeToStay, TAnimKind Action, bool StayStill, uint8_t StillFrame, int32_t Step,
                       bool Locked) {
    // For standing in the walk animation the caller's frame and step are ignored, and the unit
    // keeps facing the way it did.
    if (Action == ua_Walk && StayStill) {
        StillFrame = StillFrameByDirection[Direction];
        Step = StillFrame;
    }
    SetAction(new TUnitActionStay(this, TimeToStay, Action, StayStill, StillFrame, Locked), Step);
}

void TVynUnit::SetActionStay(int32_t TimeToStay, TAnimKind Action, bool StayStill, uint8_t StillFrame,
                             int32_t Step) {
    SetStay(TimeToStay, Action, StayStill, StillFrame, Step, false);
}

// Locked means that IsIdle is false and that SetActionWalkPushed refuses to move the unit, so
// tasks use it for waits that must not be disturbed.
void TVynUnit::SetActionLockedStay(int32_t TimeToStay, TAnimKind Action, bool StayStill, uint8_t StillFrame,
                                   int32_t Step) {
    SetStay(TimeToStay, Action, StayStill, StillFrame, Step, true);
}

void TVynUnit::SetActionSteer() {
    SetAction(new TUnitActionSteer(this, ua_Walk, true), AnimStep);
}

void TVynUnit::SetActionFight(TAnimKind Action, TVynUnit* Opponent) {
    // A walk that cannot be abandoned is not replaced even by a fight; this raises an error while
    // the walk is still intact.
    if (UnitAction && UnitAction->Kind() == uak_WalkTo && !UnitAction->CanAbandonExternal())
        throw ELocError("Unit fight overrides walk", CurrPosition);
    SetAction(new TUnitActionFight(this, Opponent, Action), 0);
}

void TVynUnit::SetActionStorm(int32_t Row) {
    SetAction(new TUnitActionStormAttack(this, Row, ua_Walk), AnimStep);
}

void TVynUnit::SetActionAbandonWalk(TVynPoint Tile, TAnimKind Action) {
    TUnitActionWalkTo* walk =
        UnitAction && UnitAction->Kind() == uak_WalkTo ? static_cast<TUnitActionWalkTo*>(UnitAction) : nullptr;
    // The point 0, 0 tells the new action that no vertex was occupied.
    const TVynPoint vertex = walk ? walk->VertexOccupied : MakePoint(0, 0);
    auto* a = new TUnitActionAbandonWalk(this, Tile, Action, vertex);
    // Must come before SetAction retires the walk. The vertex now belongs to the new action, and
    // the walk must not give it back.
    if (walk) walk->TakeVertex();
    SetAction(a, AnimStep);
}

void TVynUnit::SetActionGoInOut(TAnimKind Action, int8_t GoDirection, TVynHouse* House) {
    SetAction(new TUnitActionGoInOut(this, House, GoDirection, Action), AnimStep);
}

// Called before the new walk is constructed, so a failed assertion leaves the present action
// untouched. Actions other than walks never object.
void TVynUnit::CheckWalkMayBeReplaced(const char* Text) const {
    VYN_ASSERT(!(UnitAction && UnitAction->Kind() == uak_WalkTo && !UnitAction->CanAbandonExternal()), Text);
}

void TVynUnit::SetActionWalk(TVynPoint Loc, TAnimKind Action, float Distance, TVynHouse* TargetHouse,
                             TVynUnit* TargetUnit) {
    CheckWalkMayBeReplaced("Assertion failure");
    SetAction(new TUnitActionWalkTo(this, Loc, Action, Distance, true, TargetUnit, TargetHouse, false), AnimStep);
}

void TVynUnit::SetActionWalkToHouse(TVynHouse* House, TAnimKind Action, float Distance) {
    CheckWalkMayBeReplaced("Assertion failure");
    // The target tile is the house cell nearest to where the unit is now, worked out once at the
    // start of the walk.
    SetAction(new TUnitActionWalkTo(this, House->GetClosestCell(CurrPosition), Action, Distance, true, nullptr,
                                    House, false),
              AnimStep);
}

void TVynUnit::SetActionWalkToUnit(TVynUnit* Target, TAnimKind Action, float Distance) {
    CheckWalkMayBeReplaced("Assertion failure");
    // The target stands on its own tile, so the walk has to be allowed to end at least one tile
    // short of it.
    VYN_ASSERT(Distance >= 1, "Should not walk to units place");
    SetAction(new TUnitActionWalkTo(this, Target->CurrPosition, Action, Distance, true, Target, nullptr, false),
              AnimStep);
}

void TVynUnit::SetActionWalkToSpot(TVynPoint Loc, TAnimKind Action, bool UseExactTarget) {
    CheckWalkMayBeReplaced("Interrupting unabandonable Walk action");
    VYN_ASSERT(UseExactTarget || IsWarriorKind(UnitType) || (UnitTask && UnitTask->TaskName == utk_Mining),
               "Only true warriors don't care 'bout exact location on reposition; Miners compete over "
               "resources, so they can handle is location is taken already");
    SetAction(new TUnitActionWalkTo(this, Loc, Action, 0, UseExactTarget, nullptr, nullptr, false), AnimStep);
}

// Accepts just an unlocked stay or a walk that may be abandoned. The last constructor argument
// marks the walk as pushed; the other walks started in this class pass false.
void TVynUnit::SetActionWalkPushed(TVynPoint Loc, TAnimKind Action) {
    VYN_ASSERT(UnitAction && ((UnitAction->IsStay() && !UnitAction->Locked) ||
                              (UnitAction->Kind() == uak_WalkTo && UnitAction->CanAbandonExternal())),
               "Assertion failure");
    SetAction(new TUnitActionWalkTo(this, Loc, Action, 0, true, nullptr, nullptr, true), AnimStep);
}

// A walking unit is sent on to NextPosition, the tile it already occupies, and does not stop
// between two tiles. Otherwise a locked stay replaces the action.
void TVynUnit::AbandonWalk() {
    if (UnitAction && UnitAction->Kind() == uak_WalkTo)
        SetActionAbandonWalk(NextPosition, ua_Walk);
    else
        SetActionLockedStay(0, ua_Walk, true);
}

// A walk with a pending exchange is not abandoned, because the unit on the other side depends on
// it. The task is freed either way.
void TVynUnit::CancelTask() {
    if (UnitTask && UnitAction && UnitAction->Kind() == uak_WalkTo && !UnitAction->ExchangePending())
        AbandonWalk();
    FreeUnitTask();
}

// ---- state and tests

bool TVynUnit::IsDeadOrDying() const {
    // KillASAP counts as dying: the death is settled and only waits for an exchange to finish.
    return IsDead || KillASAP || (UnitTask && UnitTask->TaskName == utk_Die);
}

bool TVynUnit::IsIdle() const {
    return !UnitTask && UnitAction && UnitAction->IsStay() && !UnitAction->Locked;
}

bool TVynUnit::HitTest(int32_t X, int32_t Y, TUnitKind Kind) const {
    return CurrPosition.X == X && CurrPosition.Y == Y && (Kind == UnitType || Kind == uk_Any);
}

uint8_t TVynUnit::HitPointsMax() const {
    return CheckedCast<uint8_t>(UnitDatOf(UnitType).Stats.HitPoints);
}

bool TVynUnit::HomeReachable() const {
    // A unit without a home has nothing to reach, which counts as reachable.
    if (!Home) return true;
    return CanWalkTo(PointBelow(Home->GetEntrance()), CanWalk, 0);
}

// The kind's own passability holds unless the task leads onto other ground: a serf delivering to a
// unit leaves the roads, and outdoor trades cross open land while mining.
TPassability TVynUnit::GetDesiredPassability() const {
    TPassability p = UnitDatOf(UnitType).PreferredPassability();
    if (!UnitTask) return p;
    if (UnitType == uk_Serf && UnitTask->DeliversToUnit()) return CanWalk;
    // Phases 0 and 1 still use the ordinary passability; the wider one applies from phase 2 on.
    if (UnitType == uk_Worker && UnitTask->TaskName == utk_BuildHouseArea && UnitTask->Phase > 1)
        return CanWorker;
    if ((UnitType == uk_Woodcutter || UnitType == uk_Farmer || UnitType == uk_Fisher ||
         UnitType == uk_StoneCutter) &&
        UnitTask->TaskName == utk_Mining)
        return CanWalk;
    return p;
}

bool TVynUnit::CanWalkTo(TVynPoint To, float Distance) const {
    return Terrain().Route_CanBeMade(CurrPosition, To, Distance, GetDesiredPassability());
}

bool TVynUnit::CanWalkTo(TVynPoint To, TPassability Pass, float Distance) const {
    return Terrain().Route_CanBeMade(CurrPosition, To, Distance, Pass);
}

bool TVynUnit::CanWalkTo(TVynPoint From, TVynPoint To, float Distance) const {
    return Terrain().Route_CanBeMade(From, To, Distance, GetDesiredPassability());
}

bool TVynUnit::CanStepTo(int32_t X, int32_t Y) const {
    const TTerrain& t = Terrain();
    // Must be first: a negative coordinate would wrap when narrowed to 16 bits below.
    if (!t.TileInsideMap(X, Y)) return false;
    const TVynPoint p = MakePoint(uint16_t(X), uint16_t(Y));
    if (!t.CheckPassability(p, GetDesiredPassability())) return false;
    // Diagonal steps cross a vertex. A unit going from 3,3 to 4,4 and another going from 4,3 to
    // 3,4 would meet on the same one, though their tiles differ.
    if (IsDiagonalStep(CurrPosition, p) && t.HasVertexUnit(DiagonalStepVertex(CurrPosition, p))) return false;
    if (!t.CanWalkDiagonally(CurrPosition, p)) return false;
    return !t.HasUnit(p);
}

bool TVynUnit::CanStepDiagonal(TVynPoint From, TVynPoint To) const {
    return Terrain().CanWalkDiagonally(From, To);
}

std::string TVynUnit::GetActivityText() const {
    int16_t id =
        UnitTask && UnitTask->TaskName <= TASK_KIND_MAX ? ActivityTextByTask[UnitTask->TaskName] : -1;
    if (id == -1) id = ACTIVITY_TEXT_NONE;
    return GameContext().GetText(id);
}

TVynPointF TVynUnit::GetMovementVector() const {
    const float speed = UnitAction ? UnitAction->MovementSpeed() : 0;
    const TVynPointF v = DirectionVectorF(Direction);
    return MakePointF(v.X * speed, v.Y * speed);
}

// Gives the drawing offset along one axis: the doorway shift while going in or out, plus a
// sidestep during an exchange. The sidestep lies across the direction of movement, so the x offset
// follows from dy and the y offset from dx.
float TVynUnit::GetSlide(int Axis) const {
    if (!UnitAction) return 0;
    float r = 0;
    const TActionKind kind = UnitAction->Kind();
    if (kind == uak_GoInOut) r = UnitAction->GetDoorwaySlide(Axis);
    if (!IsExchanging || (kind != uak_WalkTo && kind != uak_GoInOut)) return r;
    const float dx = SignF(NextPosition.X - PositionF.X), dy = SignF(NextPosition.Y - PositionF.Y);
    // 1 for a straight step, 2 for a diagonal one and 0 when the unit has arrived, where no
    // sidestep is left.
    const int n = int(std::fabs(dx) + std::fabs(dy));
    if (n < 1) return r;
    auto slide = [&](float Along) {
        // Halfway along a straight step this gives 0.5 * 40 = 20, and the table holds 9 there, a
        // shift of 0.225 tile. Halfway along a diagonal it gives 28 and 7, so 0.175.
        const int32_t i = Round(std::fabs(Along) * 40 * std::sqrt(double(n)));
        if (i < 0 || i > 57) throw ERangeError();
        return float(SlideTable[n - 1][i]) / 40;
    };
    // The sign follows the direction of movement, so two units passing each other move to opposite
    // sides.
    if (Axis == 0 && dy != 0) r += dy * slide(PrevPosition.Y - PositionF.Y);
    if (Axis == 1 && dx != 0) r -= dx * slide(PrevPosition.X - PositionF.X);
    return r;
}

// Unreachable spots and the unit's own tile are removed before the draw. When none remain, the
// result is false.
bool TVynUnit::PickRandomSpot(const TVynPointDirList& List, TVynPointDir& Spot) const {
    TVynPointDirList candidates;
    for (int32_t i = 0; i < List.Count; i++) {
        const TVynPointDir pd = List.GetItem(i);
        if (!SamePoint(pd.Loc, CurrPosition) && CanWalkTo(pd.Loc, 0)) candidates.AddItem(pd);
    }
    return candidates.GetRandom(Spot);
}

// ---- changes

void TVynUnit::SetDirection(TVynDirection Dir) {
    // dir_NA is left to closed units; a living one needs a real direction for its still frame and
    // movement.
    VYN_ASSERT(Dir != dir_NA, "Assertion failure");
    Direction = Dir;
}

void TVynUnit::SetPosition(TVynPoint P) {
    VYN_ASSERT(GameContext().IsMapEditor(), "Assertion failure");
    // The old tile must be cleared while CurrPosition still names it.
    Terrain().UnitRem(CurrPosition);
    CurrPosition = NextPosition = PrevPosition = P;
    PositionF = PointToPointF(P);
    Terrain().UnitAdd(P, this);
}

void TVynUnit::SetNextPosition(TVynPoint P) {
    PrevPosition = NextPosition;
    NextPosition = P;
    // With dynamic fog UpdateFOW does the revealing instead, so it is not done twice. Animals
    // belong to no team.
    if (!SW_DYNAMIC_FOG && Owner != OWNER_ANIMALS)
        PlayersContext().RevealForTeam(Owner, CurrPosition, 128, uint16_t(UnitDatOf(UnitType).Stats.Sight));
}

// Gives back the old house before taking a counted reference to the new one; null only leaves.
void TVynUnit::SetInHouse(TVynHouse* House) {
    CleanUpHousePointer(InHouse);
    InHouse = House ? House->GetHousePointer() : nullptr;
}

void TVynUnit::TrainInHouse(TVynHouse* School) {
    auto* school = dynamic_cast<TVynHouseSchool*>(School);
    // Also fails for a null pointer, since the cast returns null for that too.
    VYN_ASSERT(school != nullptr, "Assertion failure");
    SetUnitTask(new TTaskSelfTrain(this, school));
}

void TVynUnit::Feed(float Amount) {
    Satiety = std::min<int32_t>(UNIT_SATIETY_FULL, CheckedAdd(Satiety, Round(Amount)));
}

// Returns true only for the blow that kills; further hits on a dying unit return false. A negative
// Amount heals, up to the kind's maximum.
bool TVynUnit::HitPointsDecrease(int32_t Amount) {
    const int32_t max = HitPointsMax();
    // The first wound restarts the regain counter, so the first lost point does not return at once
    // because of an old count.
    if (Amount > 0 && HitPoints == max) HitPointCounter = 1;
    // Calculated in 64 bits, so an extreme Amount cannot overflow before the result is clamped.
    HitPoints = uint8_t(EnsureRange<int64_t>(int64_t(HitPoints) - Amount, 0, max));
    if (HitPoints == 0 && !IsDeadOrDying()) {
        KillUnit();
        return true;
    }
    return false;
}

void TVynUnit::Walk(TVynPoint From, TVynPoint To) {
    Terrain().UnitWalk(From, To, this);
}

void TVynUnit::VertexAdd(TVynPoint From, TVynPoint To) {
    Terrain().VertexAddStep(From, To);
}

void TVynUnit::VertexRem(TVynPoint V) {
    Terrain().VertexRem(V);
}

bool TVynUnit::VertexUsageCompatible(TVynPoint From, TVynPoint To) const {
    return Terrain().VertexUsageCompatible(From, To);
}

// A unit in a pending exchange cannot die at once, because its partner relies on it; it is only
// marked, and a later UpdateState calls this again. Otherwise the loss is counted once and the
// death task takes over.
void TVynUnit::KillUnit() {
    if (PlayersContext().Selected() == this) PlayersContext().ClearSelected();
    if (UnitTask && UnitTask->TaskName == utk_Die) return;
    if (UnitAction && UnitAction->ExchangePending()) {
        KillASAP = true;
        return;
    }
    CountLost(Owner, UnitType);
    Thought = tb_None;
    // Action and task go before the death task is made, because the constructor of that task puts
    // the unit on a new locked stay.
    SetAction(nullptr, 0);
    FreeUnitTask();
    UnitTask = new TTaskDie(this);
}

// Leaves an empty, dead object rather than deleting it, since counted references may remain. Pass
// false for RemoveTileUsage when the unit stands on no tile, as with one inside a house.
void TVynUnit::CloseUnit(bool RemoveTileUsage) {
    if (Home) {
        Home->HasWorker = false;
        CleanUpHousePointer(Home);
    }
    // Has to precede the reset of the positions below, which would lose the tile.
    if (RemoveTileUsage) Terrain().UnitRem(NextPosition);
    IsDead = true;
    Thought = tb_None;
    PositionF = MakePointF(0, 0);
    CurrPosition = PrevPosition = NextPosition = MakePoint(0, 0);
    Owner = OWNER_NONE;
    Direction = dir_NA;
    Visible = false;
    Satiety = 0;
    AnimStep = 0;
    FreeActionAndTask();
    // A closed unit never stays selected, whoever closed it.
    if (PlayersContext().Selected() == this) PlayersContext().ClearSelected();
}

// ---- the tick

void TVynUnit::UpdateHunger() {
    if (Satiety > 0 && !(UnitTask && UnitTask->IsEating())) Satiety--;
    // With hunger switched off the level is refilled at this threshold, so the test below never
    // sees zero through the passing of time.
    if (!SW_UNIT_HUNGER && Satiety < UNIT_SATIETY_HUNGER_OFF) Satiety = UNIT_SATIETY_FULL;
    if (Satiety <= 0) KillUnit();
}

void TVynUnit::UpdateFOW() {
    // Satiety serves as the clock: it falls by one per tick, so the surroundings are revealed
    // about every tenth tick, and units with different levels do it on different ticks.
    if (Satiety % 10 == 0)
        PlayersContext().RevealForTeam(Owner, CurrPosition, 128, uint16_t(UnitDatOf(UnitType).Stats.Sight));
}

// The order matters: starving replaces other thoughts, a fed unit drops its hunger bubble, and a
// dying unit ends with none whatever was set before.
void TVynUnit::UpdateThoughts() {
    if (Satiety <= UNIT_SATIETY_STARVING && Thought != tb_Starving) Thought = tb_Starving;
    if ((Thought == tb_Hungry || Thought == tb_Starving) && Satiety > UNIT_SATIETY_HUNGRY) Thought = tb_None;
    if (UnitTask && UnitTask->TaskName == utk_Die) Thought = tb_None;
}

void TVynUnit::UpdateHitPoints() {
    // A pace of 0 turns the regain off.
    const uint16_t pace = HitPointRestorePace;
    if (pace != 0 && HitPointCounter % pace == 0)
        HitPoints = uint8_t(std::min<int32_t>(HitPoints + 1, HitPointsMax()));
    // The counter runs from 1 to 4294967295 and then starts again at 1. It never becomes 0, which
    // would pass the test above for every pace.
    HitPointCounter = (HitPointCounter % 4294967295u) + 1;
}

// Acts only when the house around the unit was destroyed. It returns true only if no place was
// found and the unit was closed, and the tick must then stop.
bool TVynUnit::UpdateVisibility() {
    if (!InHouse || !InHouse->IsDestroyed) return false;
    Visible = true;
    // A unit already on its way out has its tile and carries on with its action; others have to be
    // placed on the map first.
    if (!(UnitAction && UnitAction->Kind() == uak_GoInOut && UnitAction->TakesUnitOut())) {
        const TVynPoint door = InHouse->GetEntrance();
        TVynPoint place = door;
        // The search is tied to the walk area of the door, so the unit does not end up on ground
        // it could not have walked to.
        if (!PlayersContext().FindPlaceForUnit(door.X, door.Y, Terrain().GetWalkConnectID(door), place,
                                               UnitType)) {
            CountLost(Owner, UnitType);
            FreeActionAndTask();
            CloseUnit(false);
            return true;
        }
        VYN_ASSERT(!Terrain().HasUnit(place), "Assertion failure");
        // The unit is put down on a new tile, so any exchange it was in no longer applies.
        IsExchanging = false;
        CurrPosition = PrevPosition = NextPosition = place;
        PositionF = PointToPointF(place);
        Terrain().UnitAdd(place, this);
        if (UnitAction && UnitAction->Kind() == uak_GoInOut) {
            UnitAction->WarriorWalkedOut();
            SetActionLockedStay(0, ua_Walk, true);
        } else if (UnitTask && UnitTask->IsEating()) {
            // The house it was eating in is gone, so the meal ends here.
            FreeUnitTask();
            SetActionStay(0, ua_Walk, true);
        } else if (!UnitTask && UnitAction && UnitAction->IsStay() && !UnitAction->Locked)
            SetActionStay(0, ua_Walk, true);
    }
    // Comes last, because the entrance was read from the house and this gives up the reference to
    // it.
    SetInHouse(nullptr);
    return false;
}

// Returns true when the tick is complete: the action or task goes on, or the unit was closed.
// False means that the unit has no task now, and derived classes then choose what comes next.
bool TVynUnit::UpdateState() {
    TUnitUpdateScope scope(*this);
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action at start of TVynUnit.UpdateState",
                        CurrPosition);
    // Carries out a death that KillUnit had put off, once the exchange is over.
    if (KillASAP && !UnitAction->ExchangePending()) {
        KillUnit();
        KillASAP = false;
        VYN_ASSERT(IsDeadOrDying(), "Assertion failure");
    }
    UpdateHunger();
    if (SW_DYNAMIC_FOG) UpdateFOW();
    UpdateThoughts();
    UpdateHitPoints();
    if (UpdateVisibility()) return true;
    if (UnitAction && UnitAction->Kind() == uak_WalkTo) {
        TPassability pass = GetDesiredPassability();
        // A unit that prefers roads may still be on other walkable ground, so only plain
        // walkability is required of it.
        if (pass == CanWalkRoad) pass = CanWalk;
        if (!Terrain().CheckPassability(NextPosition, pass))
            throw ELocError(UnitKindName(UnitType) + " on unwalkable tile at " + PointToStr(NextPosition) +
                                " pass " + PassabilityName(pass),
                            NextPosition);
    }
    if (!UnitAction)
        throw ELocError(UnitKindName(UnitType) + " has no action in TVynUnit.UpdateState", CurrPosition);

    CurrPosition = RoundPointF(PositionF);
    // Remembered because Execute may replace UnitAction. The replaced object stays alive until the
    // update ends, so its call can still return.
    TUnitAction* ran = UnitAction;
    const TActionOutcome outcome = ran->Execute();
    if (outcome == ao_Running) {
        CurrPosition = RoundPointF(PositionF);
        return true;
    }
    // An action that replaced itself while it ran is already let go; its replacement stays.
    if (UnitAction == ran) {
        UnitAction = nullptr;
        ReleaseAction(ran);
    }
    // An aborted action means that the task's step failed, so the whole task is dropped instead of
    // moving on to its next phase.
    if (outcome == ao_Aborted) FreeUnitTask();

    CurrPosition = RoundPointF(PositionF);
    if (!UnitTask) return false;
    // Kept for the same comparison as with the action, since Execute may put another task in its
    // place.
    TUnitTask* task = UnitTask;
    if (task->Execute() == tr_Running) return true;
    // Likewise a task that was replaced while it ran (the death task in its place) is not freed here.
    if (UnitTask == task) FreeUnitTask();
    return false;
}

void TVynUnit::Paint() const {
    if (UnitAction) UnitAction->Paint();
    // The dots use the slid position, so they stay with the sprite during an exchange.
    if (SW_SHOW_REFERENCE_DOTS)
        gRenderAux->DrawRefCountDots(ReferenceCount, PositionF.X + GetSlide(0) + 0.5f,
                                     PositionF.Y + GetSlide(1) + 1.0f);
}
