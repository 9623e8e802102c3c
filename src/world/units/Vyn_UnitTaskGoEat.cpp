/*
 * Brings a unit to an inn, feeds it and sends it out again. Phase 0 leaves the current house, 1
 * walks to the inn, 2 enters and asks for a place, 3 to 6 each try one food, and 7 leaves. PlaceID
 * ties these together: phase 7 and Retire both hand the place back and set it to 0, so it is not
 * given up twice.
 */
#include "Vyn_UnitTaskGoEat.h"

#include "Vyn_Errors.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Stream.h"
#include "Vyn_UnitActionGoInOut.h"
#include "houses/Vyn_HouseKinds.h"

namespace {
// From this satiety on, the remaining foods are passed over. A unit at 14000 that gains 10800 from
// bread would stand at 24800 and skip the other three.
constexpr int32_t SATIETY_HAD_ENOUGH = 24300;
constexpr int32_t EAT_TICKS = 116;

struct TFood {
    TWareKind Ware;
    float Satiety;
};
// Phases 3 to 6, in the order the unit tries them.
constexpr TFood Foods[4] = {{wk_Bread, 10800}, {wk_Sausages, 16200}, {wk_Wine, 8100}, {wk_Fish, 13500}};
} // namespace

TTaskGoEat::TTaskGoEat(TVynHouse* AInn, TVynUnit* AUnit) : TUnitTask(AUnit, utk_GoEat) {
    auto* inn = dynamic_cast<TVynHouseInn*>(AInn);
    VYN_ASSERT(inn != nullptr, "Going to eat needs an inn");
    Inn = static_cast<TVynHouseInn*>(inn->GetHousePointer());
}

TTaskGoEat::TTaskGoEat(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {
    FLoadedInnID = S.ReadInteger();
    PlaceID = S.ReadByte();
    if (FLoadedInnID < 0 || PlaceID > INN_PLACES) throw EStreamError("Go eat: bad inn or place");
}

void TTaskGoEat::Save(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    S.WriteInteger(Inn ? Inn->ID : 0);
    S.WriteByte(PlaceID);
}

void TTaskGoEat::ResolveReferences() {
    TVynHouse* h = FLoadedInnID ? PlayersContext().GetHouseByID(FLoadedInnID) : nullptr;
    Inn = dynamic_cast<TVynHouseInn*>(h);
    // A saved ID of 0 leaves Inn null, and Execute then ends the task. A house of another kind is
    // a load error.
    if (h && !Inn) throw EStreamError("Go eat: house " + std::to_string(FLoadedInnID) + " is no inn");
    FLoadedInnID = 0;
}

void TTaskGoEat::Retire() {
    // A task cut short during the meal still holds its place, which would stay taken without this.
    if (Inn && PlaceID != 0) Inn->EaterGoesOut(PlaceID);
    PlaceID = 0;
    TVynHouse* h = Inn;
    CleanUpHousePointer(h);
    Inn = nullptr;
    TUnitTask::Retire();
}

void TTaskGoEat::Eat(TWareKind Food) {
    float value = 0;
    for (const TFood& f : Foods)
        if (f.Ware == Food) value = f.Satiety;
    // A food that is skipped takes 0 ticks, and the caller moves on to the next one.
    if (Unit->Satiety >= SATIETY_HAD_ENOUGH || Inn->GetInputCount(Food) == 0) {
        Unit->SetActionLockedStay(0, ua_Walk, true);
        return;
    }
    Inn->TakeWareFromInput(Food, 1);
    if (TVynPlayerStats* stats = PlayersContext().PlayerStats(Unit->Owner)) stats->AddWareConsumed(Food, 1);
    Unit->SetActionLockedStay(EAT_TICKS, ua_Eat);
    Unit->Feed(value);
    Inn->UpdateEater(PlaceID, Food);
}

TTaskOutcome TTaskGoEat::Execute() {
    if (!Inn || Inn->IsDestroyed) return tr_Finished;
    switch (Phase) {
    case 0: {
        Unit->Thought = tb_Hungry;
        if (Unit->Home && !Unit->Home->IsDestroyed) Unit->Home->SetActionState(hst_Empty);
        // A unit that is not inside a standing house has nothing to walk out of, so it only gets
        // an empty stay.
        if (Unit->Visible || !Unit->InHouse || Unit->InHouse->IsDestroyed)
            Unit->SetActionLockedStay(0, ua_Walk, true);
        else
            Unit->SetActionGoInOut(ua_Walk, GO_OUTSIDE, Unit->InHouse);
        break;
    }
    case 1:
        Unit->SetActionWalkToSpot(PointBelow(Inn->GetEntrance()), ua_Walk, true);
        break;
    case 2:
        Unit->SetActionGoInOut(ua_Walk, GO_INSIDE, Inn);
        PlaceID = Inn->EaterGetsInside(Unit->UnitType);
        // A full inn: in and straight out again.
        if (PlaceID == 0) Phase = 6;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        Eat(Foods[Phase - 3].Ware);
        break;
    case 7:
        Unit->Thought = Unit->Satiety < UNIT_SATIETY_HUNGRY ? tb_Hungry : tb_None;
        Unit->SetActionGoInOut(ua_Walk, GO_OUTSIDE, Inn);
        Inn->EaterGoesOut(PlaceID);
        PlaceID = 0;
        break;
    default:
        return tr_Finished;
    }
    Phase++;
    return tr_Running;
}
