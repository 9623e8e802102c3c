/*
 * Carries one ware from a house to a finished house, a construction site or a unit. Execute starts
 * an action for the current Phase and then advances it: phases 0 to 4 fetch the ware for any
 * target, and from 5 on DeliverKind picks the branch. The owner's delivery queue is kept in step
 * through DeliverID, from TakenOffer at pick-up to HandOver at the target, and 0 means there is no
 * slot left to abandon. Retire undoes whatever is still held when the task ends early. Loading
 * takes two steps: the stream constructor reads IDs, and ResolveReferences turns them into
 * pointers.
 */
#include "Vyn_UnitTaskDelivery.h"

#include "Vyn_Defaults.h"
#include "Vyn_Log.h"
#include "Vyn_Stream.h"
#include "Vyn_UnitActionGoInOut.h"
#include "Vyn_UnitSerf.h"
#include "Vyn_UnitTaskCommon.h"
#include "houses/Vyn_Houses.h"

namespace {

constexpr float NEAR_UNIT = 1.42f; // walk this close to the unit served
constexpr float HAND_OVER = 1.5f;  // and hand over from within this octile distance
constexpr float BACK_TO_HOUSE = 5; // after feeding a warrior, back towards the house

// Runs while the base class is being initialised, so the serf and the other arguments are checked
// before the constructor bodies use them.
TVynUnit* CheckedSerf(TVynUnitSerf* Serf, bool Valid) {
    VYN_ASSERT(Serf != nullptr, "Assertion failure");
    VYN_ASSERT(Valid, "Serf " + std::to_string(Serf->ID) + ": invalid delivery task");
    return Serf;
}

bool ServesUnit(const TVynUnit* U) {
    return U && (U->UnitType == uk_Worker || IsWarriorKind(U->UnitType));
}

TVynDeliverQueue& QueueOf(const TVynUnit* U) {
    return TaskOwner(U).Deliveries.Queue;
}

// Also used for a ware lost with its task, so the statistics count that as consumed too.
void BookConsumed(const TVynUnit* U, TWareKind Ware) {
    TaskOwner(U).Stats.AddWareConsumed(Ware, 1);
}

[[noreturn]] void BadRecord(const std::string& What) {
    throw EStreamError("Delivery task: " + What);
}

} // namespace

TTaskDeliver::TTaskDeliver(TVynUnitSerf* ASerf, TVynHouse* From, TVynHouse* To, TWareKind AWare, int32_t ID)
    : TUnitTask(CheckedSerf(ASerf, From && To && AWare != wk_None), utk_Deliver) {
    if (SW_LOG_DELIVERIES)
        LogLine("Serf " + std::to_string(Unit->ID) + " created delivery task " + std::to_string(ID));
    // Counted references; Retire gives them back through the CleanUp calls.
    FromHouse = From->GetHousePointer();
    ToHouse = To->GetHousePointer();
    Ware = AWare;
    DeliverID = ID;
    // Decided once, at creation: Execute follows DeliverKind and does not ask IsComplete again.
    DeliverKind = To->IsComplete() ? dk_ToHouse : dk_ToConstruction;
}

TTaskDeliver::TTaskDeliver(TVynUnitSerf* ASerf, TVynHouse* From, TVynUnit* To, TWareKind AWare, int32_t ID)
    : TUnitTask(CheckedSerf(ASerf, From && ServesUnit(To) && AWare != wk_None), utk_Deliver) {
    if (SW_LOG_DELIVERIES)
        LogLine("Serf " + std::to_string(Unit->ID) + " created delivery task " + std::to_string(ID));
    FromHouse = From->GetHousePointer();
    ToUnit = To->GetUnitPointer();
    Ware = AWare;
    DeliverID = ID;
    DeliverKind = dk_ToUnit;
}

// The reading order must match Save. Only IDs are kept here, and both bytes are range-checked
// before they are cast to enums.
TTaskDeliver::TTaskDeliver(TVynMemoryStream& S, TVynUnit* Owner) : TUnitTask(S, Owner) {
    FLoadedFrom = S.ReadInteger();
    FLoadedToHouse = S.ReadInteger();
    FLoadedToUnit = S.ReadInteger();
    const uint8_t ware = S.ReadByte();
    DeliverID = S.ReadInteger();
    const uint8_t kind = S.ReadByte();
    if (ware < WARE_MIN || ware > WARE_MAX) BadRecord("bad ware " + std::to_string(ware));
    if (kind > dk_ToUnit) BadRecord("bad target kind " + std::to_string(kind));
    if (FLoadedFrom <= 0 || FLoadedToHouse < 0 || FLoadedToUnit < 0 || DeliverID < 0)
        BadRecord("bad object ID");
    // Exactly one target must be set, and it must fit the kind. dk_ToUnit with unit 7 and house 0
    // passes; both set or both 0 is rejected for any kind.
    if ((kind == dk_ToUnit) != (FLoadedToUnit != 0) || (kind == dk_ToUnit) == (FLoadedToHouse != 0))
        BadRecord("target does not fit kind " + std::to_string(kind));
    Ware = TWareKind(ware);
    DeliverKind = TDeliveryTarget(kind);
}

void TTaskDeliver::ResolveReferences() {
    TUnitTask::ResolveReferences();
    const TVynPlayersContext& players = PlayersContext();
    // ID 0 stands for no house and gives null, while a non-zero ID that finds nothing marks a
    // damaged record.
    auto house = [&](int32_t ID) {
        if (ID == 0) return static_cast<TVynHouse*>(nullptr);
        TVynHouse* h = players.GetHouseByID(ID);
        if (!h) BadRecord("unknown house ID " + std::to_string(ID));
        return h;
    };
    FromHouse = house(FLoadedFrom);
    ToHouse = house(FLoadedToHouse);
    ToUnit = FLoadedToUnit ? players.GetUnitByID(FLoadedToUnit) : nullptr;
    if (FLoadedToUnit && !ToUnit) BadRecord("unknown unit ID " + std::to_string(FLoadedToUnit));
    // Cleared because Save falls back on these IDs wherever a pointer is null.
    FLoadedFrom = FLoadedToHouse = FLoadedToUnit = 0;
    // The delivery is a slot of the owner's queue, loaded by now: the task works on it by index.
    if (DeliverID != 0 && gPlayers && Unit && Unit->Owner >= 0 && Unit->Owner < gPlayers->Count()) {
        // Slots count from 1, as 0 means none: with a QueueCount of 40, delivery 40 is accepted
        // and 41 is refused.
        const int32_t n = gPlayers->GetPlayer(Unit->Owner).Deliveries.Queue.QueueCount;
        if (DeliverID > n)
            BadRecord("delivery " + std::to_string(DeliverID) + " is not in its owner's queue of " +
                      std::to_string(n));
    }
}

void TTaskDeliver::Save(TVynMemoryStream& S) const {
    TUnitTask::Save(S);
    // A task saved before its references are resolved still writes the IDs it was loaded with.
    S.WriteInteger(FromHouse ? FromHouse->ID : FLoadedFrom);
    S.WriteInteger(ToHouse ? ToHouse->ID : FLoadedToHouse);
    S.WriteInteger(ToUnit ? ToUnit->ID : FLoadedToUnit);
    S.WriteByte(Ware);
    S.WriteInteger(DeliverID);
    S.WriteByte(DeliverKind);
}

TVynUnitSerf& TTaskDeliver::Serf() const {
    return *static_cast<TVynUnitSerf*>(Unit);
}

bool TTaskDeliver::WalkShouldAbandon() {
    // The source house matters only until phase 2 has taken the ware; from phase 3 on the serf
    // carries it. The limits below likewise end at the phase that hands over: 8 for a house, 6 for
    // a site or a unit.
    const bool r = Phase <= 2 && FromHouse->IsDestroyed;
    switch (DeliverKind) {
    case dk_ToHouse:
        return r || (Phase <= 8 && ToHouse->IsDestroyed);
    case dk_ToConstruction:
        return r || (Phase <= 6 && ToHouse->IsDestroyed);
    case dk_ToUnit:
        if (Phase > 6) return r;
        // The unit no longer waits for the ware once its demand is withdrawn.
        return r || !ToUnit || ToUnit->IsDeadOrDying() ||
               (DeliverID != 0 && QueueOf(Unit).DemandWithdrawn(DeliverID));
    }
    return r;
}

// Clearing DeliverID last keeps Retire from abandoning the same slot again.
void TTaskDeliver::HandOver(TVynUnitSerf& S) {
    S.TakeWare();
    TVynDeliverQueue& q = QueueOf(Unit);
    q.GaveDemand(DeliverID);
    q.AbandonDelivery(DeliverID);
    DeliverID = 0;
}

TTaskOutcome TTaskDeliver::Execute() {
    // A serf inside a house is not stopped here; it carries on, and phases 2 and 3 deal with a
    // destroyed source house themselves.
    if (WalkShouldAbandon() && Unit->Visible) return tr_Finished;
    TVynUnitSerf& serf = Serf();
    switch (Phase) {
    case 0:
        serf.SetActionWalkToSpot(PointBelow(FromHouse->GetEntrance()), ua_Walk, true);
        break;
    case 1:
        serf.SetActionGoInOut(ua_Walk, GO_INSIDE, FromHouse);
        break;
    case 2:
        // Still inside a house destroyed meanwhile: its offer is gone, nothing is there to take.
        if (FromHouse->IsDestroyed) return tr_Finished;
        serf.SetActionLockedStay(5, ua_Walk);
        FromHouse->TakeWareFromOutput(Ware, 1);
        serf.GiveWare(Ware);
        // From here until HandOver the serf holds the ware, so a task that ends in between has
        // Retire book it as lost.
        QueueOf(Unit).TakenOffer(DeliverID);
        break;
    case 3:
        // With the house gone there is no door to walk out of; an empty stay takes its place so
        // that the phases still advance.
        if (FromHouse->IsDestroyed)
            serf.SetActionLockedStay(0, ua_Walk);
        else
            serf.SetActionGoInOut(ua_Walk, GO_OUTSIDE, FromHouse);
        break;
    case 4:
        serf.SetActionLockedStay(0, ua_Walk);
        break;
    default:
        switch (DeliverKind) {
        case dk_ToHouse:
            switch (Phase) {
            case 5:
                serf.SetActionWalkToSpot(PointBelow(ToHouse->GetEntrance()), ua_Walk, true);
                break;
            case 6:
                serf.SetActionGoInOut(ua_Walk, GO_INSIDE, ToHouse);
                break;
            case 7:
                serf.SetActionLockedStay(5, ua_Walk);
                break;
            case 8:
                ToHouse->AddWareToInput(Ware, 1, false);
                // Must come before TryDeliverFrom, which may let go of this task: the delivery has
                // to be closed by then.
                HandOver(serf);
                // A next job from this house starts in here; this task is then already let go.
                if (serf.TryDeliverFrom(ToHouse)) return tr_Running;
                serf.SetActionGoInOut(ua_Walk, GO_OUTSIDE, ToHouse);
                break;
            default:
                return tr_Finished;
            }
            break;
        case dk_ToConstruction:
            switch (Phase) {
            case 5:
                serf.SetActionWalkToSpot(PointBelow(ToHouse->GetEntrance()), ua_Walk, true);
                break;
            case 6:
                // The site takes the ware from the tile below its entrance, without the serf going
                // in, and it counts as consumed at once.
                ToHouse->AddBuildMaterial(Ware);
                BookConsumed(Unit, Ware);
                HandOver(serf);
                serf.SetActionStay(1, ua_Walk);
                break;
            default:
                return tr_Finished;
            }
            break;
        case dk_ToUnit:
            switch (Phase) {
            case 5:
                serf.SetActionWalkToUnit(ToUnit, ua_Walk, NEAR_UNIT);
                break;
            case 6: {
                // At an octile distance of 2 the serf follows; a diagonal neighbour, at about
                // 1.41, is close enough.
                if (OctileDistance(serf.CurrPosition, ToUnit->CurrPosition) > HAND_OVER) {
                    // It moved on: follow it.
                    serf.SetActionWalkToUnit(ToUnit, ua_Walk, NEAR_UNIT);
                    // Leaves before Phase++, so phase 6 runs again after the walk and measures the
                    // distance anew.
                    return tr_Running;
                }
                // Only the demander takes the ware; a refusal ends the delivery, which the
                // destructor then abandons.
                if (!ToUnit->TakeDeliveredWare(Ware)) return tr_Finished;
                BookConsumed(Unit, Ware);
                HandOver(serf);
                serf.SetActionLockedStay(5, ua_Walk);
                break;
            }
            case 7:
                // After serving a warrior the serf looks for another job on the spot, and failing
                // that heads back to within 5 of the source house. After a worker it just ends.
                if (IsWarriorKind(ToUnit->UnitType)) {
                    if (serf.TryDeliverFrom(nullptr)) return tr_Running;
                    if (!FromHouse->IsDestroyed)
                        serf.SetActionWalkToHouse(FromHouse, ua_Walk, BACK_TO_HOUSE);
                    else
                        serf.SetActionStay(0, ua_Walk);
                } else
                    serf.SetActionStay(0, ua_Walk);
                break;
            default:
                return tr_Finished;
            }
            break;
        }
    }
    // Skipped by the early returns above, so Phase names the step to run once the action just
    // started is over.
    Phase++;
    return tr_Running;
}

void TTaskDeliver::Retire() {
    if (SW_LOG_DELIVERIES)
        LogLine("Serf " + std::to_string(Unit ? Unit->ID : 0) + " abandoned delivery task " +
                std::to_string(DeliverID) + " at phase " + std::to_string(Phase));
    // When the world is being torn down the queue and statistics may be gone, so only the
    // references below are released.
    if (Unit && TaskWorldLive()) {
        if (DeliverID != 0) QueueOf(Unit).AbandonDelivery(DeliverID);
        DeliverID = 0;
        TVynUnitSerf& serf = Serf();
        if (serf.Carry != wk_None) {
            // The ware is lost with the job.
            BookConsumed(Unit, serf.Carry);
            serf.TakeWare();
        }
    }
    CleanUpHousePointer(FromHouse);
    CleanUpHousePointer(ToHouse);
    CleanUpUnitPointer(ToUnit);
    TUnitTask::Retire();
}
