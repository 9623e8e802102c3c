/*
 * Carries out a worker's building jobs: field tiles, house sites, houses and repairs. Each Execute
 * call first checks that the job still makes sense, then sets the next action and chooses the next
 * Phase. On the way a task may hold a place in the owner's build list, a ware demand, a tile lock
 * or a counted house, and Retire gives back what is still held, so a task can end in any phase.
 * Loading has two steps: constructors read IDs and indexes, and ResolveReferences checks them
 * against the owner's lists and finds the houses.
 */
#include "Vyn_UnitTaskBuild.h"

#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_UnitTaskCommon.h"
#include "houses/Vyn_Houses.h"

namespace {

TTerrain& Land() {
    VYN_ASSERT(gTerrain != nullptr, "Build tasks need a terrain");
    return *gTerrain;
}

[[noreturn]] void BadRecord(const char* Task, const std::string& What) {
    throw EStreamError(std::string(Task) + ": " + What);
}

TVynPoint ReadTile(TVynMemoryStream& S, const char* Task) {
    const TVynPoint p = S.ReadPoint();
    if (p.X > MAX_MAP_SIZE || p.Y > MAX_MAP_SIZE) BadRecord(Task, "bad tile " + PointToStr(p));
    CheckLoadedPoint(p, std::string(Task) + ": tile");
    return p;
}

// Min is -1 for field and site tasks, which close their job early and go on without one, and 0 for
// house and repair tasks, which keep theirs to the end.
int32_t ReadJob(TVynMemoryStream& S, const char* Task, int32_t Min) {
    const int32_t v = S.ReadInteger();
    if (v < Min) BadRecord(Task, "bad job index " + std::to_string(v));
    return v;
}

// A loaded task's job (-1: none) must be a slot of its owner's list, which is loaded by then: the
// task works on that slot by index.
template <typename F> void CheckLoadedJob(const TVynUnit* Unit, int32_t Job, const char* Task, F SlotsOf) {
    // Nothing is checked without a job or without a player to check against. In a list of 4, jobs
    // 0 to 3 pass and 4 throws.
    if (Job < 0 || !gPlayers || !Unit || Unit->Owner < 0 || Unit->Owner >= gPlayers->Count()) return;
    const int32_t n = SlotsOf(gPlayers->GetPlayer(Unit->Owner).BuildList);
    if (Job >= n)
        BadRecord(Task, "job " + std::to_string(Job) + " is not in its owner's list of " + std::to_string(n));
}

// Required is set for work at a house, which cannot exist without one; a site task has no house
// before its phase 1 and saves ID 0.
int32_t ReadHouseID(TVynMemoryStream& S, const char* Task, bool Required) {
    const int32_t id = S.ReadInteger();
    if (id < 0 || (Required && id == 0)) BadRecord(Task, "bad house ID " + std::to_string(id));
    return id;
}

TVynHouse* HouseOfID(int32_t ID, const char* Task) {
    if (ID == 0) return nullptr;
    TVynHouse* h = PlayersContext().GetHouseByID(ID);
    if (!h) BadRecord(Task, "unknown house ID " + std::to_string(ID));
    return h;
}

// "stay": locked and animating; "stand": locked on a still frame; "rest": unlocked, standing.
void Stay(TVynUnit* U, int32_t Ticks, TAnimKind Anim, int32_t Step = 0) {
    U->SetActionLockedStay(Ticks, Anim, false, 0, Step);
}
void Stand(TVynUnit* U, int32_t Ticks, TAnimKind Anim) {
    U->SetActionLockedStay(Ticks, Anim, true);
}
void Rest(TVynUnit* U, int32_t Ticks) {
    U->SetActionStay(Ticks, ua_Walk, true);
}
void WalkTo(TVynUnit* U, TVynPoint Loc) {
    U->SetActionWalkToSpot(Loc, ua_Walk, true);
}

// The crop of a corn field or vineyard left on the tile goes before the tile is dug over.
void RemoveFieldCrop(TVynPoint P) {
    TTerrain& t = Land();
    const uint8_t obj = t.Land(P).Obj;
    // The test for no object comes first, so that value is never used as an index into gMapElem.
    // Objects that are not a field crop stay.
    if (obj != TILE_NO_OBJ && gMapElem[obj].FieldCrop != 0) t.RemoveObject(P);
}

// The blow counter runs modulo the spot period, so it never wraps in its byte: the worker moves
// to a new spot after every fifth blow however long the work takes.
bool NextBlowMovesOn(uint8_t& Blows) {
    // Starting at 0, the count goes 1, 2, 3, 4 and back to 0, and only that last step returns
    // true.
    Blows = uint8_t((Blows + 1) % BLOWS_PER_SPOT);
    return Blows == 0;
}

constexpr const char* ROAD = "Road task";
constexpr const char* FIELD = "Field task";
constexpr const char* HOUSE_AREA = "House site task";
constexpr const char* HOUSE = "House task";
constexpr const char* REPAIR = "Repair task";

} // namespace

// ---- field works

TTaskBuildFieldBase::TTaskBuildFieldBase(TVynUnit* AUnit, TTaskKind Kind, TFieldKind AField,
                                         TFlagsRecorded ARecorded, TVynPoint ALoc, int32_t ABuildID)
    : TUnitTask(AUnit, Kind), Loc(ALoc), BuildID(ABuildID), FField(AField), FRecorded(ARecorded) {}

TTaskBuildFieldBase::TTaskBuildFieldBase(TVynMemoryStream& S, TVynUnit* Owner, TFieldKind AField,
                                         TFlagsRecorded ARecorded)
    : TUnitTask(S, Owner), FField(AField), FRecorded(ARecorded) {
    Loc = ReadTile(S, FIELD);
    BuildID = ReadJob(S, FIELD, -1);
    // Which flags are in the record depends on the kind of task, so these two conditions must
    // match those in Save, or the fields read next would be shifted.
    if (FRecorded == fr_DemandLock) DemandSet = S.ReadBoolean();
    if (FRecorded != fr_None) TileLockSet = S.ReadBoolean();
}

void TTaskBuildFieldBase::ResolveReferences() {
    TUnitTask::ResolveReferences();
    CheckLoadedJob(Unit, BuildID, FIELD, [](const TVynBuildList& B) { return B.FieldworksList.FieldsCount; });
}

void TTaskBuildFieldBase::Save(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    S.WritePoint(Loc);
    S.WriteInteger(BuildID);
    if (FRecorded == fr_DemandLock) S.WriteBoolean(DemandSet);
    if (FRecorded != fr_None) S.WriteBoolean(TileLockSet);
}

bool TTaskBuildFieldBase::WalkShouldAbandon() {
    // Applies only while the job is open. After CloseJob the worker has locked and dug the tile
    // itself, and whether a field could be added there no longer matters.
    return BuildID != -1 && !Land().CanAddField(Loc.X, Loc.Y, FField);
}

void TTaskBuildFieldBase::CloseJob() {
    TaskOwner(Unit).BuildList.FieldworksList.CloseField(BuildID);
    BuildID = -1;
}

// For a task that ends before its work began: the job is offered again if the tile can still take
// the field, and closed for good if not. Does nothing once CloseJob has run.
void TTaskBuildFieldBase::GiveJobBack() {
    if (BuildID == -1) return;
    TVynFieldworksList& f = TaskOwner(Unit).BuildList.FieldworksList;
    if (Land().CanAddField(Loc.X, Loc.Y, FField))
        f.ReOpenField(BuildID);
    else
        f.CloseField(BuildID);
    BuildID = -1;
}

void TTaskBuildFieldBase::Demand(TWareKind Ware) {
    // The demand names the worker, not a house, so the ware is brought to where it stands.
    TaskOwner(Unit).Deliveries.Queue.AddDemand(nullptr, Unit, Ware, 1, dt_Once, di_High);
}

void TTaskBuildFieldBase::WithdrawDemands() {
    TaskOwner(Unit).Deliveries.Queue.RemUnitDemand(Unit);
}

void TTaskBuildFieldBase::LockTile(TTileLock Lock) {
    Land().SetTileLock(Loc, Lock);
    TileLockSet = true;
}

// The lock flag is cleared together with the lock, so that ReleaseHeld does not unlock the tile a
// second time.
void TTaskBuildFieldBase::LayField() {
    Land().SetField(Loc, Unit->Owner, FField);
    Rest(Unit, 5);
    Land().UnlockTile(Loc);
    TileLockSet = false;
}

// Leaves Phase as it is, so the wait repeats in stays of 30 ticks until AcceptWare moves the phase
// on.
TTaskOutcome TTaskBuildFieldBase::WaitForWare(TThoughtBubble Thought) {
    Stand(Unit, 30, ua_Work1);
    Unit->Thought = Thought;
    return tr_Running;
}

void TTaskBuildFieldBase::WareCame(uint8_t NextPhase) {
    Phase = NextPhase;
    // The empty stay replaces the current one, so work goes on without waiting for the rest of it.
    Unit->SetActionLockedStay(0, ua_Work1);
}

// Gives back the job, the demand and the lock, each only if still held. Lists and terrain are
// touched only while TaskWorldLive holds. Clearing the flags makes a second call harmless.
void TTaskBuildFieldBase::ReleaseHeld() {
    if (Unit && TaskWorldLive()) {
        GiveJobBack();
        if (DemandSet) WithdrawDemands();
        if (TileLockSet) Land().UnlockTile(Loc);
    }
    DemandSet = TileLockSet = false;
}

TTaskOutcome TTaskBuildFieldBase::Execute() {
    if (WalkShouldAbandon()) return tr_Finished;
    // Phase 0, the walk to the tile, is the same for all field works; Work sees phases from 1 on.
    if (Phase != 0) return Work(Land());
    WalkTo(Unit, Loc);
    Unit->Thought = tb_Building;
    Phase++;
    return tr_Running;
}

void TTaskBuildFieldBase::Retire() {
    ReleaseHeld();
    TUnitTask::Retire();
}

// ---- road

TTaskBuildRoad::TTaskBuildRoad(TVynUnit* AUnit, TVynPoint ALoc, int32_t ABuildID)
    : TTaskBuildFieldBase(AUnit, utk_BuildRoad, ft_Road, fr_DemandLock, ALoc, ABuildID) {}

TTaskBuildRoad::TTaskBuildRoad(TVynMemoryStream& S, TVynUnit* Owner)
    : TTaskBuildFieldBase(S, Owner, ft_Road, fr_DemandLock) {}

// Digs in four steps, two before the stone comes and two after. The lock set in phase 1 takes over
// from the list entry as the claim on the tile.
TTaskOutcome TTaskBuildRoad::Work(TTerrain& t) {
    switch (Phase) {
    case 1:
        Unit->Thought = tb_None;
        LockTile(tl_RoadWork);
        CloseJob();
        Stay(Unit, 11, ua_Work1);
        break;
    case 2:
        // Reset first, so that digging starts from the same state whatever was left on the tile.
        t.ResetDigState(Loc);
        t.IncDigState(Loc);
        Stay(Unit, 11, ua_Work1);
        break;
    case 3:
        t.IncDigState(Loc);
        Stay(Unit, 11, ua_Work1);
        // Ordered while the last digging stay before the wait is only starting, so the stone can
        // already be on its way.
        Demand(wk_Stone);
        DemandSet = true;
        break;
    case 4:
        return WaitForWare(tb_WaitStone);
    case 5:
        Stay(Unit, 11, ua_Work2);
        // The stone is here, so Retire has no demand left to withdraw.
        DemandSet = false;
        Unit->Thought = tb_None;
        break;
    case 6:
        t.IncDigState(Loc);
        Stay(Unit, 11, ua_Work2);
        break;
    case 7:
        t.IncDigState(Loc);
        t.FlattenTerrain(Loc);
        RemoveFieldCrop(Loc);
        Stay(Unit, 11, ua_Work2);
        break;
    case 8:
        LayField();
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}

bool TTaskBuildRoad::AcceptWare(TWareKind Ware) {
    // Phase is already 4 during the digging stay set in phase 3, so stone may come before the wait
    // starts and cuts that stay short. At any other time it is refused.
    if (Ware != wk_Stone || !DemandSet || Phase != 4) return false;
    WareCame(5);
    return true;
}

// ---- vineyard

TTaskBuildWine::TTaskBuildWine(TVynUnit* AUnit, TVynPoint ALoc, int32_t ABuildID)
    : TTaskBuildFieldBase(AUnit, utk_BuildWine, ft_Wine, fr_DemandLock, ALoc, ABuildID) {}

TTaskBuildWine::TTaskBuildWine(TVynMemoryStream& S, TVynUnit* Owner)
    : TTaskBuildFieldBase(S, Owner, ft_Wine, fr_DemandLock) {
    InitialFieldSet = S.ReadBoolean();
}

void TTaskBuildWine::Save(TVynMemoryStream& S) const {
    TTaskBuildFieldBase::Save(S);
    S.WriteBoolean(InitialFieldSet);
}

// Lays the unfinished ground that shows while the worker waits for timber. The flag tells Retire
// to take it away again if the vineyard is never finished.
void TTaskBuildWine::LayGround() {
    Land().ResetDigState(Loc);
    Land().SetField(Loc, Unit->Owner, ft_InitWine);
    InitialFieldSet = true;
}

TTaskOutcome TTaskBuildWine::Work(TTerrain& t) {
    switch (Phase) {
    case 1:
        Unit->Thought = tb_None;
        LockTile(tl_FieldWork);
        t.ResetDigState(Loc);
        CloseJob();
        Stay(Unit, 48, ua_Work1);
        break;
    case 2:
        t.IncDigState(Loc);
        Stay(Unit, 24, ua_Work1);
        break;
    case 3:
        t.IncDigState(Loc);
        Stay(Unit, 24, ua_Work1);
        Demand(wk_Timber);
        DemandSet = true;
        break;
    case 4:
        LayGround();
        // Set before falling through, so the repeated waits enter at phase 5 and do not lay the
        // ground again.
        Phase = 5;
        [[fallthrough]];
    case 5:
        return WaitForWare(tb_WaitWood);
    case 6:
        DemandSet = false;
        Stay(Unit, 88, ua_Work2);
        Unit->Thought = tb_None;
        break;
    case 7:
        // Cleared before the finished field is laid, so that Retire leaves it standing.
        InitialFieldSet = false;
        LayField();
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}

bool TTaskBuildWine::AcceptWare(TWareKind Ware) {
    if (Ware != wk_Timber || !DemandSet || (Phase != 4 && Phase != 5)) return false;
    // Timber that comes while the ground is still being dug: the ground is laid now, so the
    // worker does not go on to wait for timber it already has.
    if (Phase == 4) LayGround();
    WareCame(6);
    return true;
}

void TTaskBuildWine::Retire() {
    const bool live = Unit && TaskWorldLive();
    ReleaseHeld();
    // Comes after ReleaseHeld, when the tile is no longer locked. A vineyard given up halfway must
    // not leave its unfinished ground behind.
    if (live && InitialFieldSet) Land().RemoveField(Loc);
    InitialFieldSet = false;
    TUnitTask::Retire();
}

// ---- corn field

TTaskBuildField::TTaskBuildField(TVynUnit* AUnit, TVynPoint ALoc, int32_t ABuildID)
    : TTaskBuildFieldBase(AUnit, utk_BuildField, ft_Corn, fr_Lock, ALoc, ABuildID) {}

TTaskBuildField::TTaskBuildField(TVynMemoryStream& S, TVynUnit* Owner)
    : TTaskBuildFieldBase(S, Owner, ft_Corn, fr_Lock) {}

TTaskOutcome TTaskBuildField::Work(TTerrain& t) {
    switch (Phase) {
    case 1:
        LockTile(tl_FieldWork);
        CloseJob();
        Stand(Unit, 0, ua_Walk);
        break;
    case 2:
        // Phase 2 is ten strokes of 11 ticks counted in Phase2, 110 ticks in all. The dig state is
        // reset at the second stroke and steps on at the sixth and eighth.
        Phase2++;
        Stay(Unit, 11, ua_Work1);
        if (Phase2 == 2) t.ResetDigState(Loc);
        if (Phase2 == 6) {
            RemoveFieldCrop(Loc);
            t.IncDigState(Loc);
        }
        if (Phase2 == 8) t.IncDigState(Loc);
        if (Phase2 < 10) return tr_Running;
        break;
    case 3:
        Unit->Thought = tb_None;
        LayField();
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}

// ---- wall

TTaskBuildWall::TTaskBuildWall(TVynUnit* AUnit, TVynPoint ALoc, int32_t ABuildID)
    : TTaskBuildFieldBase(AUnit, utk_BuildWall, ft_Wall, fr_None, ALoc, ABuildID) {}

TTaskBuildWall::TTaskBuildWall(TVynMemoryStream& S, TVynUnit* Owner)
    : TTaskBuildFieldBase(S, Owner, ft_Wall, fr_None) {}

TTaskOutcome TTaskBuildWall::Work(TTerrain& t) {
    switch (Phase) {
    case 1:
        // Locked directly and not through LockTile: a wall task keeps no flags, and its Retire
        // works out from Phase whether the lock is held.
        t.SetTileLock(Loc, tl_FieldWork);
        t.ResetDigState(Loc);
        CloseJob();
        Stand(Unit, 0, ua_Walk);
        break;
    case 2:
        t.IncDigState(Loc);
        Stay(Unit, 22, ua_Work1);
        break;
    case 3:
        t.IncDigState(Loc);
        Stay(Unit, 22, ua_Work1);
        Demand(wk_Timber);
        break;
    case 4:
        return WaitForWare(tb_WaitWood);
    case 5:
        Unit->Thought = tb_None;
        Stay(Unit, 22, ua_Work2);
        break;
    case 6:
        t.ResetDigState(Loc);
        t.IncDigState(Loc);
        Stay(Unit, 22, ua_Work2);
        break;
    case 7:
        Stay(Unit, 11, ua_Work);
        // The stroke here counts as the first; phase 8 adds four more until Phase2 reaches 5,
        // which makes 55 ticks of building.
        Phase2 = 1;
        break;
    case 8:
        Stay(Unit, 11, ua_Work);
        if (++Phase2 < 5) return tr_Running;
        break;
    case 9:
        t.SetWall(Loc, Unit->Owner);
        Unit->SetActionStay(1, ua_Work, true);
        t.UnlockTile(Loc);
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}

bool TTaskBuildWall::AcceptWare(TWareKind Ware) {
    // With no flag for the demand, the phase alone says whether timber is wanted.
    if (Ware != wk_Timber || Phase != 4) return false;
    WareCame(5);
    return true;
}

void TTaskBuildWall::Retire() {
    if (Unit && TaskWorldLive()) {
        // Withdrawn in every case, because the task does not record whether its demand is still
        // open.
        WithdrawDemands();
        GiveJobBack();
        // From phase 2 on the tile is locked, until the wall stands (phase 9 ran).
        if (Phase >= 2 && Phase <= 9) Land().UnlockTile(Loc);
    }
    TUnitTask::Retire();
}

// ---- house site

TTaskBuildHouseArea::TTaskBuildHouseArea(TVynUnit* AUnit, THouseKind AHouseType, TVynPoint AHouseLoc,
                                         int32_t ABuildID)
    : TUnitTask(AUnit, utk_BuildHouseArea), HouseType(AHouseType), HouseLoc(AHouseLoc), BuildID(ABuildID) {
    const THouseArea& a = HouseDatOf(HouseType).BuildArea();
    // HouseLoc is the third column of the bottom row. For a house at 20, 30 the first cell of the
    // plan is tile 18, 27 and the last is 21, 30. Cells are stored from the top left and dug from
    // the end of the list, so the bottom row goes first.
    for (int r = 1; r <= 4; r++)
        for (int c = 1; c <= 4; c++)
            if (a[r - 1][c - 1] != 0)
                Cells[CellsToDig++] = MakePoint(uint16_t(HouseLoc.X + c - 3), uint16_t(HouseLoc.Y + r - 4));
}

TTaskBuildHouseArea::TTaskBuildHouseArea(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {
    FLoadedHouseID = ReadHouseID(S, HOUSE_AREA, false);
    const uint8_t kind = S.ReadByte();
    if (kind < HOUSE_MIN || kind > HOUSE_MAX) BadRecord(HOUSE_AREA, "bad house kind " + std::to_string(kind));
    HouseType = THouseKind(kind);
    HouseLoc = ReadTile(S, HOUSE_AREA);
    BuildID = ReadJob(S, HOUSE_AREA, -1);
    HouseNeedsWorker = S.ReadBoolean();
    HouseReadyToBuild = S.ReadBoolean();
    CellsToDig = S.ReadByte();
    if (CellsToDig > HOUSE_AREA_CELLS) BadRecord(HOUSE_AREA, "bad cell count " + std::to_string(CellsToDig));
    for (TVynPoint& c : Cells) c = ReadTile(S, HOUSE_AREA);
    // Digging works on the site and its last cell from phase 2 on.
    if (Phase >= 2 && Phase <= 7 && FLoadedHouseID == 0) BadRecord(HOUSE_AREA, "digging without a site");
    // Phases 2 to 6 read Cells[CellsToDig - 1], which for a count of 0 would lie before the array.
    if (Phase >= 2 && Phase <= 6 && CellsToDig == 0) BadRecord(HOUSE_AREA, "digging without a cell");
}

void TTaskBuildHouseArea::ResolveReferences() {
    TUnitTask::ResolveReferences();
    CheckLoadedJob(Unit, BuildID, HOUSE_AREA,
                   [](const TVynBuildList& B) { return B.HousePlanList.PlansCount; });
    House = HouseOfID(FLoadedHouseID, HOUSE_AREA);
    FLoadedHouseID = 0;
}

void TTaskBuildHouseArea::Save(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    // A task whose pointer is not resolved yet still writes the ID it was loaded with.
    S.WriteInteger(House ? House->ID : FLoadedHouseID);
    S.WriteByte(HouseType);
    S.WritePoint(HouseLoc);
    S.WriteInteger(BuildID);
    S.WriteBoolean(HouseNeedsWorker);
    S.WriteBoolean(HouseReadyToBuild);
    S.WriteByte(CellsToDig);
    for (const TVynPoint& c : Cells) S.WritePoint(c);
}

TVynPoint TTaskBuildHouseArea::GetEntranceLoc() const {
    // The door lies in the row of HouseLoc, shifted only sideways.
    return MakePoint(uint16_t(HouseLoc.X + HouseDatOf(HouseType).Dat.DoorOffsetX), HouseLoc.Y);
}

bool TTaskBuildHouseArea::WalkShouldAbandon() {
    // Holds until phase 1 closes the plan; from then on the site itself stands on the ground and
    // the test would be about the wrong thing.
    return BuildID != -1 && !Land().CanPlaceHouse(GetEntranceLoc(), HouseType);
}

TTaskOutcome TTaskBuildHouseArea::Execute() {
    if (WalkShouldAbandon()) return tr_Finished;
    if (House && House->IsDestroyed) {
        Unit->Thought = tb_None;
        return tr_Finished;
    }
    TTerrain& t = Land();
    switch (Phase) {
    case 0:
        WalkTo(Unit, GetEntranceLoc());
        Unit->Thought = tb_Building;
        break;
    case 1: {
        TVynPlayer& owner = TaskOwner(Unit);
        // The plan turns into a real site here. From now on HouseNeedsWorker marks a site that
        // depends on this worker, and Retire removes it if the task ends before the digging is
        // done.
        owner.BuildList.HousePlanList.ClosePlan(BuildID);
        owner.Stats.CountHousePlanRemoved(HouseType);
        BuildID = -1;
        VYN_ASSERT(House == nullptr, "Assertion failure");
        TVynHouse* site = owner.AddHouseWIP(HouseType, HouseLoc);
        VYN_ASSERT(site != nullptr, "Assertion failure");
        House = site->GetHousePointer();
        HouseNeedsWorker = true;
        Stand(Unit, 2, ua_Walk);
        Unit->Thought = tb_None;
        break;
    }
    case 2: {
        const TVynPoint c = Cells[CellsToDig - 1];
        // Ending here with HouseNeedsWorker still set also removes the half-dug site.
        if (!Unit->CanWalkTo(c, 0)) {
            Unit->Thought = tb_None;
            return tr_Finished;
        }
        WalkTo(Unit, c);
        break;
    }
    case 3:
        Stay(Unit, 11, ua_Work1);
        break;
    case 4:
    case 5:
        Stay(Unit, 11, ua_Work1);
        // Each cell is flattened four times, once in phases 4 and 5 and twice in phase 6, over
        // four stays of 11 ticks.
        t.FlattenTerrain(Cells[CellsToDig - 1]);
        break;
    case 6: {
        const TVynPoint c = Cells[CellsToDig - 1];
        Stay(Unit, 11, ua_Work1);
        t.FlattenTerrain(c);
        t.FlattenTerrain(c);
        t.SetTileLock(c, tl_Digging);
        // The entrance tile becomes a road, so the house can be reached from the start.
        if (c == House->GetEntrance()) t.SetField(c, Unit->Owner, ft_Road);
        t.RemoveObject(c);
        CellsToDig--;
        if (CellsToDig > 0) {
            // The direct return skips the step at the end, so the next cell begins with the walk
            // in phase 2.
            Phase = 2;
            return tr_Running;
        }
        break;
    }
    case 7: {
        TVynPoint to = t.GetOutOfTheWay(Unit->CurrPosition, MakePoint(0, 0), CanWalk);
        // A result of 0, 0 means no free tile was found, and the worker's own tile would leave it
        // standing on the site; both fall back to the tile below the entrance.
        if (to == MakePoint(0, 0) || to == Unit->CurrPosition) to = PointBelow(House->GetEntrance());
        WalkTo(Unit, to);
        // Set as the walk away begins, so a worker stopped on its way out still leaves a site that
        // can be built on.
        HouseNeedsWorker = false;
        HouseReadyToBuild = true;
        break;
    }
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}

void TTaskBuildHouseArea::Retire() {
    if (Unit && TaskWorldLive()) {
        TVynPlayer& owner = TaskOwner(Unit);
        // The plan was never started: it goes back to the list if the house still fits there, and
        // is closed and counted as removed if not.
        if (BuildID != -1) {
            if (Land().CanPlaceHouse(GetEntranceLoc(), HouseType))
                owner.BuildList.HousePlanList.ReOpenPlan(BuildID);
            else {
                owner.BuildList.HousePlanList.ClosePlan(BuildID);
                owner.Stats.CountHousePlanRemoved(HouseType);
            }
            BuildID = -1;
        }
        if (House && !House->IsDestroyed) {
            if (HouseNeedsWorker)
                // A half-dug site nobody digs on goes.
                owner.RemoveHouse(House->GetEntrance(), true, false);
            else if (HouseReadyToBuild) {
                const TVynHouseDatClass& dat = HouseDatOf(House->HouseKind);
                // The finished site is handed on only now, when the digger's task ends: it enters
                // the wood stage, joins the list of houses to build, and its full cost in timber
                // and stone is ordered at once.
                House->BuildState = hbs_Wood;
                owner.BuildList.HouseList.AddHouse(House);
                TVynDeliverQueue& q = owner.Deliveries.Queue;
                q.AddDemand(House, nullptr, wk_Timber, dat.Dat.WoodCost, dt_Once, di_High);
                q.AddDemand(House, nullptr, wk_Stone, dat.Dat.StoneCost, dt_Once, di_High);
            }
        }
        HouseNeedsWorker = HouseReadyToBuild = false;
    }
    CleanUpHousePointer(House);
    TUnitTask::Retire();
}

// ---- building and repairing at a house

TTaskBuildAtHouseBase::TTaskBuildAtHouseBase(TVynUnit* AUnit, TTaskKind Kind, TVynHouse* AHouse,
                                             const char* AName)
    : TUnitTask(AUnit, Kind), FName(AName) {
    House = AHouse->GetHousePointer();
    // The spots to work from are collected once, for the way this worker can move, and are saved
    // with the task.
    House->GetCellsAround(Cells, Unit->GetDesiredPassability());
}

TTaskBuildAtHouseBase::TTaskBuildAtHouseBase(TVynMemoryStream& S, TVynUnit* Owner, const char* AName)
    : TUnitTask(S, Owner), FName(AName) {
    FLoadedHouseID = ReadHouseID(S, FName, true);
}

// Kept apart from the constructor because the derived task's job index lies between the house ID
// and the spots in the record. SaveHouse and SaveSpots are split for the same reason.
void TTaskBuildAtHouseBase::LoadSpots(TVynMemoryStream& S) {
    BuildFrom = S.ReadPointDir();
    if (BuildFrom.Dir > dir_NW) BadRecord(FName, "bad direction");
    Cells.LoadFromStream(S);
}

void TTaskBuildAtHouseBase::ResolveReferences() {
    TUnitTask::ResolveReferences();
    House = HouseOfID(FLoadedHouseID, FName);
    FLoadedHouseID = 0;
}

void TTaskBuildAtHouseBase::SaveHouse(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    S.WriteInteger(House ? House->ID : FLoadedHouseID);
}

void TTaskBuildAtHouseBase::SaveSpots(TVynMemoryStream& S) const {
    S.WritePointDir(BuildFrom);
    Cells.SaveToStream(S);
}

bool TTaskBuildAtHouseBase::GoToSpot() {
    // Fills BuildFrom with the tile and the direction to face; when no spot can be had the task
    // ends.
    if (!Unit->PickRandomSpot(Cells, BuildFrom)) return false;
    Unit->Thought = tb_Building;
    WalkTo(Unit, BuildFrom.Loc);
    return true;
}

void TTaskBuildAtHouseBase::TakeSpot() {
    Unit->SetDirection(BuildFrom.Dir);
    Stand(Unit, 0, ua_Walk);
}

void TTaskBuildAtHouseBase::Retire() {
    CleanUpHousePointer(House);
    Cells.Clear();
    TUnitTask::Retire();
}

// ---- house

TTaskBuildHouse::TTaskBuildHouse(TVynUnit* AUnit, TVynHouse* AHouse, int32_t ABuildID)
    : TTaskBuildAtHouseBase(AUnit, utk_BuildHouse, AHouse, HOUSE), BuildID(ABuildID) {}

TTaskBuildHouse::TTaskBuildHouse(TVynMemoryStream& S, TVynUnit* Owner)
    : TTaskBuildAtHouseBase(S, Owner, HOUSE) {
    BuildID = ReadJob(S, HOUSE, 0);
    LoadSpots(S);
}

void TTaskBuildHouse::ResolveReferences() {
    TTaskBuildAtHouseBase::ResolveReferences();
    CheckLoadedJob(Unit, BuildID, HOUSE, [](const TVynBuildList& B) { return B.HouseList.HousesCount; });
}

void TTaskBuildHouse::Save(TVynMemoryStream& S) const {
    SaveHouse(S);
    S.WriteInteger(BuildID);
    SaveSpots(S);
}

bool TTaskBuildHouse::WalkShouldAbandon() {
    // House needs no null test: the constructor sets it, and a loaded record must name a house
    // that exists. Work also stops when the material runs out.
    return House->IsDestroyed || !House->HasBuildMaterial() || House->IsComplete();
}

TTaskOutcome TTaskBuildHouse::Execute() {
    if (WalkShouldAbandon()) {
        Unit->Thought = tb_None;
        return tr_Finished;
    }
    switch (Phase) {
    case 0:
        if (!GoToSpot()) return tr_Finished;
        break;
    case 1:
        TakeSpot();
        break;
    case 2:
        Stay(Unit, 5, ua_Work);
        Unit->SetDirection(BuildFrom.Dir);
        // Entering the stone stage marks the ground as a built house; the lock test keeps this
        // from being done again at later blows.
        if (House->IsStoneStage() && Land().Land(House->Position).TileLock != tl_House)
            Land().SetHouse(House->Position, House->HouseKind, false, House->Owner, hs_Built);
        break;
    case 3:
        House->IncBuildProgress();
        // A blow is 11 ticks: 5 in phase 2, then 6 here going on from step 5, so the progress
        // falls between the two.
        Stay(Unit, 6, ua_Work, 5);
        if (House->IsComplete())
            Phase = 4;
        else
            Phase = NextBlowMovesOn(Phase2) ? 0 : 2;
        return tr_Running;
    case 4:
        Rest(Unit, 1);
        Unit->Thought = tb_None;
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}

void TTaskBuildHouse::Retire() {
    // Takes the worker off its entry in the list of houses before the base lets go of the house.
    if (Unit && TaskWorldLive()) TaskOwner(Unit).BuildList.HouseList.RemWorker(BuildID);
    TTaskBuildAtHouseBase::Retire();
}

// ---- repair

TTaskBuildHouseRepair::TTaskBuildHouseRepair(TVynUnit* AUnit, TVynHouse* AHouse, int32_t ARepairID)
    : TTaskBuildAtHouseBase(AUnit, utk_BuildHouseRepair, AHouse, REPAIR), RepairID(ARepairID) {}

TTaskBuildHouseRepair::TTaskBuildHouseRepair(TVynMemoryStream& S, TVynUnit* Owner)
    : TTaskBuildAtHouseBase(S, Owner, REPAIR) {
    RepairID = ReadJob(S, REPAIR, 0);
    LoadSpots(S);
    // The count stays below BLOWS_PER_SPOT while the task runs, so a larger one cannot come from a
    // proper save.
    if (Phase2 >= BLOWS_PER_SPOT) BadRecord(REPAIR, "bad blow count " + std::to_string(Phase2));
}

void TTaskBuildHouseRepair::ResolveReferences() {
    TTaskBuildAtHouseBase::ResolveReferences();
    CheckLoadedJob(Unit, RepairID, REPAIR, [](const TVynBuildList& B) { return B.RepairList.HousesCount; });
}

void TTaskBuildHouseRepair::Save(TVynMemoryStream& S) const {
    SaveHouse(S);
    S.WriteInteger(RepairID);
    SaveSpots(S);
}

bool TTaskBuildHouseRepair::WalkShouldAbandon() {
    // Switching repair off ends the work just as a fully repaired or destroyed house does.
    return House->IsDestroyed || !House->IsDamaged() || !House->RepairOn;
}

TTaskOutcome TTaskBuildHouseRepair::Execute() {
    if (WalkShouldAbandon()) return tr_Finished;
    switch (Phase) {
    case 0:
        if (!GoToSpot()) return tr_Finished;
        break;
    case 1:
        TakeSpot();
        break;
    case 2:
        Stay(Unit, 5, ua_Work);
        Unit->SetDirection(BuildFrom.Dir);
        break;
    case 3:
        House->AddRepair(5);
        Stay(Unit, 6, ua_Work, 5);
        // Five blows of 5 make 25 repaired from one spot; then phase 0 picks a new one. Otherwise
        // phase 2 strikes again from the same place.
        Phase = NextBlowMovesOn(Phase2) ? 0 : 2;
        return tr_Running;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}

void TTaskBuildHouseRepair::Retire() {
    if (Unit && TaskWorldLive()) TaskOwner(Unit).BuildList.RepairList.RemWorker(RepairID);
    TTaskBuildAtHouseBase::Retire();
}
