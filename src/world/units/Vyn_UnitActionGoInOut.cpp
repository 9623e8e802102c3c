/*
 * Moves a unit between the door tile of a house and a street tile one row below it by sliding Step
 * between 0 and 1. The first Execute fixes both tiles and changes tile occupancy through WalkIn or
 * WalkOut; later ticks advance Step until it reaches an end, where the unit is put into the house
 * or taken out of it. An exit may first have to push an idle unit away and wait for its tile.
 * Retire gives back the counted pointers and undoes an exit that is broken off.
 */
#include "Vyn_UnitActionGoInOut.h"

#include <cmath>

#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_Units_Warrior.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"
#include "Vyn_UnitTaskMining.h"

// The action starts locked, with Step at the end where the unit stands: 1 on the street when going
// in, 0 at the door when going out.
TUnitActionGoInOut::TUnitActionGoInOut(TVynUnit* AUnit, TVynHouse* AHouse, int8_t AGoDirection,
                                       TAnimKind AActionType)
    : TUnitAction(AUnit, AActionType, true), Step(AGoDirection == GO_INSIDE ? 1.0f : 0.0f),
      GoDirection(AGoDirection) {
    VYN_ASSERT(AGoDirection == GO_INSIDE || AGoDirection == GO_OUTSIDE, "Assertion failure");
    House = AHouse ? AHouse->GetHousePointer() : nullptr;
}

TUnitActionGoInOut::TUnitActionGoInOut(TVynMemoryStream& S, TVynUnit* Owner) : TUnitAction(S, Owner) {
    Step = S.ReadSingle();
    FLoadedHouseID = S.ReadInteger();
    FLoadedPushedID = S.ReadInteger();
    GoDirection = S.ReadSignedByte();
    Door = S.ReadPoint();
    Street = S.ReadPoint();
    HasStarted = S.ReadBoolean();
    WaitingForPush = S.ReadBoolean();
    UsedDoorway = S.ReadBoolean();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(Step >= 0 && Step <= 1)) throw EStreamError("Go in/out: bad step");
    if (GoDirection != GO_INSIDE && GoDirection != GO_OUTSIDE)
        throw EStreamError("Go in/out: bad direction " + std::to_string(GoDirection));
    if (FLoadedHouseID < 0 || FLoadedPushedID < 0) throw EStreamError("Go in/out: bad ID");
    for (TVynPoint p : {Door, Street})
        if (p.X > MAX_MAP_SIZE || p.Y > MAX_MAP_SIZE)
            throw EStreamError("Go in/out: bad point " + PointToStr(p));
    for (TVynPoint p : {Door, Street}) CheckLoadedPoint(p, "Go in/out: point");
}

void TUnitActionGoInOut::Save(TVynMemoryStream& S) const {
    TUnitAction::Save(S);
    S.WriteSingle(Step);
    S.WriteInteger(House ? House->ID : 0);
    S.WriteInteger(PushedUnit ? PushedUnit->ID : 0);
    S.WriteSignedByte(GoDirection);
    S.WritePoint(Door);
    S.WritePoint(Street);
    S.WriteBoolean(HasStarted);
    S.WriteBoolean(WaitingForPush);
    S.WriteBoolean(UsedDoorway);
}

void TUnitActionGoInOut::ResolveReferences() {
    const TVynPlayersContext& players = PlayersContext();
    House = FLoadedHouseID ? players.GetHouseByID(FLoadedHouseID) : nullptr;
    PushedUnit = FLoadedPushedID ? players.GetUnitByID(FLoadedPushedID) : nullptr;
    FLoadedHouseID = FLoadedPushedID = 0;
}

void TUnitActionGoInOut::Retire() {
    // Lowering the doorway count needs House, so it comes before the pointer is cleaned up.
    // Execute clears UsedDoorway on arrival, which keeps the count from being lowered twice.
    if (UsedDoorway && House) DecDoorway();
    if (GoDirection == GO_OUTSIDE && HasStarted && !Unit->IsDead) {
        if (!Unit->Visible) {
            // Still inside: the street tile it had taken is given back.
            if (gTerrain && gTerrain->Land(Street).IsUnit == Unit) gTerrain->UnitRem(Street);
            Unit->PositionF = PointToPointF(Door);
            Unit->CurrPosition = Unit->NextPosition = Door;
        } else
            Unit->SetInHouse(nullptr);
    }
    CleanUpHousePointer(House);
    CleanUpUnitPointer(PushedUnit);
}

// A unit may be pushed only if its action is an unlocked stay and its tile is one this unit could
// walk to from where it stands. The alliance test covers warriors alone: those of a non-ally are
// left standing, while other kinds are accepted whoever owns them.
TVynUnit* TUnitActionGoInOut::FindIdleUnit(int32_t X, int32_t Y) const {
    const TTerrain& t = *gTerrain;
    // The map test comes before the narrowing to uint16_t, which would turn a negative X into a
    // large one.
    if (!t.TileInsideMap(X, Y)) return nullptr;
    const TVynPoint p = MakePoint(uint16_t(X), uint16_t(Y));
    if (!t.CheckPassability(p, Unit->GetDesiredPassability()) || !t.CanWalkDiagonally(Unit->CurrPosition, p))
        return nullptr;
    TVynUnit* u = t.Land(p).IsUnit;
    if (!u || !u->UnitAction || !u->UnitAction->IsStay() || u->UnitAction->Locked) return nullptr;
    if (IsWarriorKind(u->UnitType) && PlayersContext().CheckAlliance(Unit->Owner, u->Owner) != at_Ally)
        return nullptr;
    return u;
}

// Free tiles are tried first, straight ahead and then to either side: for Loc 10:7 that is 10:7,
// 9:7 and 11:7. Only when all three fail is a unit pushed, in the same order. The tile returned is
// then still occupied, so Execute must check PushedUnit and wait before calling WalkOut.
TVynPoint TUnitActionGoInOut::FindBestExit(TVynPoint Loc) {
    const int32_t xs[3] = {Loc.X, Loc.X - 1, Loc.X + 1};
    for (int32_t x : xs)
        if (Unit->CanStepTo(x, Loc.Y)) return MakePoint(uint16_t(x), Loc.Y);
    for (int32_t x : xs)
        if (TVynUnit* u = FindIdleUnit(x, Loc.Y)) {
            PushedUnit = u->GetUnitPointer();
            u->SetActionWalkPushed(gTerrain->GetOutOfTheWay(u->CurrPosition, MakePoint(0, 0), CanWalk),
                                   ua_Walk);
            return MakePoint(uint16_t(x), Loc.Y);
        }
    return MakePoint(0, 0);
}

void TUnitActionGoInOut::IncDoorway() {
    VYN_ASSERT(!UsedDoorway, "Inc doorway when already in use?");
    House->DoorwayUse++;
    UsedDoorway = true;
}

void TUnitActionGoInOut::DecDoorway() {
    VYN_ASSERT(UsedDoorway, "Dec doorway when not in use?");
    House->DoorwayUse--;
    UsedDoorway = false;
}

void TUnitActionGoInOut::WalkIn() {
    Unit->SetDirection(dir_N);
    Unit->SetNextPosition(Door);
    gTerrain->UnitRem(Street);
    if (PassesStraight() && House) IncDoorway();
}

// The street tile is taken when the walk starts, not when it ends, so the exit stays reserved
// while the unit is still in the doorway.
void TUnitActionGoInOut::WalkOut() {
    Unit->SetDirection(DirectionBetween(Door, Street));
    Unit->SetNextPosition(Street);
    gTerrain->UnitAdd(Street, Unit);
    if (House && Unit->Home == House)
        if (auto* barracks = dynamic_cast<TVynHouseBarracks*>(House)) barracks->RecruitsRem(Unit);
    if (House && House->Action && IsOutToCutTrees())
        House->Action->RemoveActivity(HouseActivityBit(ha_FlagShtok));
    WarriorWalkedOut();
    if (PassesStraight() && House) IncDoorway();
}

// A woodcutter leaving its own hut to fell a tree: the hut's flag comes down until it is back.
bool TUnitActionGoInOut::IsOutToCutTrees() const {
    // House is read here without a null test, so the caller has to check it first, as WalkOut
    // does.
    if (Unit->UnitType != uk_Woodcutter || Unit->Home != House || House->HouseKind != hk_Woodcutters)
        return false;
    const auto* mining = dynamic_cast<const TTaskMining*>(Unit->UnitTask);
    return mining && mining->WorkPlan && mining->WorkPlan->GatheringScript == ga_WoodcutterCut;
}

// Warriors leaving a barracks join a group or a defence position.
void TUnitActionGoInOut::WarriorWalkedOut() {
    if (!House || House->HouseKind != hk_Barracks) return;
    if (auto* w = dynamic_cast<TVynUnitWarrior*>(Unit)) w->WalkedOutOfBarracks(HasStarted ? Street : Unit->CurrPosition);
}

TActionOutcome TUnitActionGoInOut::Execute() {
    if (!HasStarted) {
        // Step is still at its starting end, so both tiles follow from the unit's position. At
        // 12:8, going in gives back = 1, door 12:7 and street 12:8; going out gives back = 0, door
        // 12:8 and street 12:9.
        const int32_t back = Round(Step);
        Door = MakePoint(Unit->CurrPosition.X, CheckedCast<uint16_t>(Unit->CurrPosition.Y - back));
        Street = MakePoint(Unit->CurrPosition.X, CheckedCast<uint16_t>(Unit->CurrPosition.Y - back + 1));
        if (GoDirection == GO_OUTSIDE) {
            const TVynPoint exit = FindBestExit(Street);
            // HasStarted stays false, so the search for an exit is repeated on the next tick.
            if (exit.X == 0) return ao_Running;
            Street = exit;
            if (PushedUnit) {
                WaitingForPush = true;
                // Set already while waiting, so that the next tick does not choose an exit and
                // push a unit all over again.
                HasStarted = true;
                return ao_Running;
            }
            WalkOut();
        } else
            WalkIn();
        HasStarted = true;
    }

    if (WaitingForPush) {
        const TVynUnit* on = gTerrain->Land(Street).IsUnit;
        if (on && on != PushedUnit) {
            // Someone else took the tile: the exit is chosen again next tick.
            HasStarted = false;
            WaitingForPush = false;
            CleanUpUnitPointer(PushedUnit);
            return ao_Running;
        }
        if (on) return ao_Running;
        WaitingForPush = false;
        CleanUpUnitPointer(PushedUnit);
        WalkOut();
    }

    // Whether to draw the unit aside is settled in the first fifth of the way and then kept, so it
    // does not jump sideways when another unit enters or leaves the doorway later. This unit is in
    // the count itself, so only a value above 1 means company.
    if (((GoDirection == GO_OUTSIDE && Step < 0.2f) || (GoDirection == GO_INSIDE && Step > 0.8f)) &&
        PassesStraight() && House)
        Unit->IsExchanging = House->DoorwayUse > 1;

    if (House) VYN_ASSERT(SamePoint(Door, House->GetEntrance()), "Assertion failure");

    float speed = UnitDatOf(Unit->UnitType).WalkSpeed();
    // A side exit is a diagonal about 1.41 tiles long. At speed 0.1 Step gains about 0.071 a tick,
    // which keeps the pace over the ground the same.
    if (!PassesStraight()) speed /= 1.41f;
    Step -= GoDirection * speed;
    Unit->PositionF =
        MakePointF(Street.X * Step + Door.X * (1 - Step), Street.Y * Step + Door.Y * (1 - Step));
    // A unit going out shows from its first tick of movement; Retire relies on this to tell
    // whether it is still inside.
    Unit->Visible = !House || House->IsDestroyed || Step > 0;

    // Step can overshoot, as in 0.95 + 0.1 = 1.05, so both branches below set the position to the
    // exact tile.
    if (Step <= 0 || Step >= 1) {
        Unit->IsExchanging = false;
        if (UsedDoorway) DecDoorway();
        if (GoDirection == GO_OUTSIDE) {
            Unit->PositionF = PointToPointF(Street);
            Unit->SetInHouse(nullptr);
        } else {
            Unit->PositionF = PointToPointF(Door);
            if (House && Unit->Home == House && !House->IsDestroyed)
                if (auto* barracks = dynamic_cast<TVynHouseBarracks*>(House)) barracks->RecruitsAdd(Unit);
            if (House && Unit->UnitType == uk_Woodcutter && Unit->Home == House &&
                House->HouseKind == hk_Woodcutters && House->Action)
                House->Action->AddActivity(HouseActivityBit(ha_FlagShtok));
            Unit->SetInHouse(House);
        }
        return ao_Finished;
    }
    Unit->AnimStep++;
    return ao_Running;
}

// The offset is full at the door and fades to nothing at the street. With DoorPixelX 30 and Step
// 0.5 the horizontal one is (30 - 20) / 40 * 0.5 = 0.125.
float TUnitActionGoInOut::GetDoorwaySlide(int Axis) const {
    if (!House || !HasStarted) return 0;
    const TVynHouseDatClass& dat = HouseDatOf(House->HouseKind);
    if (Axis == 0) return (dat.Dat.DoorPixelX - 20) / 40.0f * (1 - Step);
    return dat.Dat.DoorPixelY / 40.0f * (1 - Step);
}
