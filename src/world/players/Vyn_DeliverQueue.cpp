/*
 * Matches wares that houses offer with the houses and units that demand them, and gives each
 * matched pair to a serf as a delivery job. Offers, demands and jobs live in slot arrays that
 * count from 1 and refer to each other by index, so slots are reused but not moved, and 0 means no
 * slot. A pair passes ValidDelivery, gets a bid from ScoreDelivery where the lowest wins, and
 * becomes a job in AssignDelivery. The job then reports by its ID through TakenOffer, GaveDemand
 * and CloseDelivery, or AbandonDelivery when it fails. Once houses and units can be found by ID,
 * Load must be followed by ResolveReferences.
 */
#include "Vyn_DeliverQueue.h"

#include <utility>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Paths.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_UnitJobs.h"
#include "units/Vyn_Units.h"

namespace {

constexpr int32_t SLOT_STEP = 32;

// A range test, so it depends on the warfare wares standing side by side in TWareKind, from
// wk_WoodenShield to wk_Horse.
bool IsWarfare(TWareKind W) {
    return W >= wk_WoodenShield && W <= wk_Horse;
}
bool IsFood(TWareKind W) {
    return W == wk_Wine || W == wk_Bread || W == wk_Sausages || W == wk_Fish;
}

// The first free slot 1..Count, growing the array by a step when none is.
template <typename T, typename Free> int32_t FreeSlot(std::vector<T>& Items, int32_t& Count, Free IsFree) {
    // Items[0] is a dummy that is not searched, so that index 0 stays available as the value for
    // no slot.
    for (int32_t i = 1; i <= Count; i++)
        if (IsFree(Items[size_t(i)])) return i;
    // With Count 32 and all slots used, Count becomes 64, the array 65 long, and slot 33 is
    // returned. The resize can move the elements, so callers must take references into the array
    // only after this call.
    Count += SLOT_STEP;
    Items.resize(size_t(Count) + 1);
    return Count - SLOT_STEP + 1;
}

// Routes are checked from the tile in front of an entrance, since Y grows downwards and the
// entrance tile belongs to the house.
TVynPoint Below(TVynPoint P) {
    return MakePoint(P.X, uint16_t(P.Y + 1));
}

// May yield null, so callers test the result before they use it.
TVynPlayerStats* StatsOf(const TVynHouse* H) {
    return PlayersContext().PlayerStats(H->Owner);
}

void LogDelivery(const char* Text, int32_t ID) {
    if (SW_LOG_DELIVERIES) LogLineWithNumber(Text, ID);
}

} // namespace

// The test is one-way: a demand may name a group such as wk_Food, which an offer of wk_Bread
// meets, while an offer of wk_Bread does not meet a demand for wk_Fish.
bool WareFitsDemand(TWareKind Offered, TWareKind Demanded) {
    return Demanded == Offered || Demanded == wk_All || (Demanded == wk_Warfare && IsWarfare(Offered)) ||
           (Demanded == wk_Food && IsFood(Offered));
}

TVynDeliverQueue::TVynDeliverQueue() : Offers(1), Demands(1), Queue(1) {}

TVynDeliverQueue::~TVynDeliverQueue() {
    Clear();
}

void TVynDeliverQueue::Clear() {
    // References go back before the arrays are reset, because the records are the only place that
    // tells which houses and units were counted.
    for (auto& o : Offers) DropHousePointer(o.House);
    for (auto& d : Demands) {
        DropHousePointer(d.House);
        DropUnitPointer(d.Unit);
    }
    OfferCount = DemandCount = QueueCount = 0;
    Offers.assign(1, TDeliveryOffer());
    Demands.assign(1, TDeliveryDemand());
    Queue.assign(1, TDeliveryJob());
}

void TVynDeliverQueue::CheckOffer(int32_t O) const {
    VYN_ASSERT(O >= 1 && O <= OfferCount, "Offer ID out of range");
}
void TVynDeliverQueue::CheckDemand(int32_t D) const {
    VYN_ASSERT(D >= 1 && D <= DemandCount, "Demand ID out of range");
}
void TVynDeliverQueue::CheckDelivery(int32_t ID) const {
    VYN_ASSERT(ID >= 1 && ID <= QueueCount, "Delivery ID out of range");
}

// Wares of one kind from one house share a slot: 3 on offer plus 2 more gives a Count of 5. An
// offer marked deleted is passed over, as it only waits for its deliveries to end, so a house can
// for a time have two slots for one ware.
void TVynDeliverQueue::AddOffer(TVynHouse* House, TWareKind Ware, int32_t Count) {
    for (int32_t i = 1; i <= OfferCount; i++) {
        TDeliveryOffer& o = Offers[size_t(i)];
        if (o.House == House && o.Ware == Ware && !o.IsDeleted) {
            o.Count += uint32_t(Count);
            return;
        }
    }
    const int32_t i = FreeSlot(Offers, OfferCount, [](const TDeliveryOffer& O) { return O.Ware == wk_None; });
    TDeliveryOffer& o = Offers[size_t(i)];
    if (House) o.House = House->GetHousePointer();
    o.Ware = Ware;
    o.Count = uint32_t(Count);
    VYN_ASSERT(o.BeingPerformed == 0 && !o.IsDeleted, "Offer slot still in use");
}

void TVynDeliverQueue::RemAllOffers(TVynHouse* House) {
    for (int32_t i = 1; i <= OfferCount; i++) {
        TDeliveryOffer& o = Offers[size_t(i)];
        if (o.House != House || o.Ware == wk_None) continue;
        // Running jobs still hold this slot's index, so it can't be freed yet. The Count of 0
        // makes ValidDelivery refuse new serfs, and AbandonDelivery closes the slot when the last
        // of its jobs is given up.
        if (o.BeingPerformed > 0) {
            o.IsDeleted = true;
            o.Count = 0;
        } else
            CloseOffer(i);
    }
}

void TVynDeliverQueue::AddDemand(TVynHouse* House, TVynUnit* Unit, TWareKind Ware, int32_t Count,
                                 TDemandType Type, TDemandImportance Importance) {
    VYN_ASSERT(Ware != wk_None, "Demanding rt_None");
    // Each ware wanted gets a slot of its own, so a Count of 3 can be served by three serfs at
    // once and each part can be withdrawn separately.
    for (int32_t n = 0; n < Count; n++) {
        const int32_t i =
            FreeSlot(Demands, DemandCount, [](const TDeliveryDemand& D) { return D.Ware == wk_None; });
        TDeliveryDemand& d = Demands[size_t(i)];
        if (House) d.House = House->GetHousePointer();
        if (Unit) d.Unit = Unit->GetUnitPointer();
        d.DemandType = Type;
        d.Ware = Ware;
        d.Importance = Importance;
        // Gold for a school and food for an inn override the importance the caller passed.
        // FindJobForSerf prefers such demands to all normal ones, whatever the distance.
        if (House && ((Ware == wk_Gold && House->HouseKind == hk_School) ||
                      (IsFood(Ware) && House->HouseKind == hk_Inn)))
            d.Importance = di_High;
        VYN_ASSERT(!d.BeingPerformed && !d.IsDeleted, "Demand slot still in use");
    }
}

// Returns how many demands were closed, which may be fewer than Count: demands already being
// performed are left alone. If 3 are asked for and one of three is under way, the result is 2.
int32_t TVynDeliverQueue::TryRemoveDemand(TVynHouse* House, TWareKind Ware, int32_t Count) {
    if (Count == 0) return 0;
    VYN_ASSERT(House != nullptr, "TryRemoveDemand without a house");
    int32_t closed = 0;
    for (int32_t i = 1; i <= DemandCount && closed < Count; i++) {
        const TDeliveryDemand& d = Demands[size_t(i)];
        if (d.House == House && d.Ware == Ware && !d.BeingPerformed) {
            CloseDemand(i);
            closed++;
        }
    }
    return closed;
}

void TVynDeliverQueue::RemDemand(TVynHouse* House) {
    VYN_ASSERT(House != nullptr, "RemDemand without a house");
    for (int32_t i = 1; i <= DemandCount; i++) {
        TDeliveryDemand& d = Demands[size_t(i)];
        if (d.House != House || d.Ware == wk_None) continue;
        // A demand on its way keeps its slot and is only marked. The job can learn of this through
        // DemandWithdrawn, and AbandonDelivery then closes the slot.
        if (d.BeingPerformed)
            d.IsDeleted = true;
        else
            CloseDemand(i);
    }
}

void TVynDeliverQueue::RemUnitDemand(TVynUnit* Unit) {
    VYN_ASSERT(Unit != nullptr, "RemUnitDemand without a unit");
    for (int32_t i = 1; i <= DemandCount; i++) {
        TDeliveryDemand& d = Demands[size_t(i)];
        if (d.Unit != Unit || d.Ware == wk_None) continue;
        if (d.BeingPerformed)
            d.IsDeleted = true;
        else
            CloseDemand(i);
    }
}

// Says whether the pair could be delivered by some serf; the serf's own way to the offer is left
// to SerfCanDoDelivery. The cheap tests come first and the route search last, since this runs for
// many pairs in each pass.
bool TVynDeliverQueue::ValidDelivery(int32_t O, int32_t D) const {
    const TDeliveryOffer& o = Offers[size_t(O)];
    const TDeliveryDemand& d = Demands[size_t(D)];
    if (!WareFitsDemand(o.Ware, d.Ware)) return false;
    // BeingPerformed counts the wares already promised to serfs. With Count 2 and two serfs on
    // their way, the offer has nothing left to promise. A free offer slot fails here too, as 0 is
    // not below 0.
    if (d.BeingPerformed || o.BeingPerformed >= o.Count) return false;
    if (d.IsDeleted || o.IsDeleted) return false;
    if (!o.House) return false;
    if (d.House) {
        if (!d.House->WareDeliveryOn) return false;
        if (d.House->HouseKind == hk_Store) {
            if (d.House->NotAcceptWare(o.Ware)) return false;
            // While the player has a barracks, weapons and other warfare wares are kept out of the
            // stores.
            if (IsWarfare(o.Ware)) {
                const TVynPlayerStats* st = StatsOf(d.House);
                if (st && st->GetHouseQty(hk_Barracks) != 0) return false;
            }
        }
        // Stops wares going round between houses of one kind, such as store to store. Comparing
        // completeness as well still lets a finished store supply another store that is under
        // construction.
        if (d.House->HouseKind == o.House->HouseKind && d.House->IsComplete() == o.House->IsComplete())
            return false;
        // Between houses the whole way must be passable as CanWalkRoad, whereas a unit in the
        // field is reached with plain CanWalk.
        return gTerrain->Route_CanBeMade(Below(o.House->GetEntrance()), Below(d.House->GetEntrance()), 0,
                                         CanWalkRoad);
    }
    if (d.Unit)
        return gTerrain->Route_CanBeMade(Below(o.House->GetEntrance()), d.Unit->CurrPosition, 1, CanWalk);
    return false;
}

// Checks just the serf's walk to the offering house, which may leave the roads. The second leg is
// the same for every serf and is covered by ValidDelivery.
bool TVynDeliverQueue::SerfCanDoDelivery(int32_t O, int32_t D, const TVynUnit* Serf) const {
    const TDeliveryOffer& o = Offers[size_t(O)];
    if (!o.House) return false;
    // A serf inside a house starts from the street in front of it.
    const TVynPoint from = Serf->Visible ? Serf->CurrPosition : Below(Serf->CurrPosition);
    return gTerrain->Route_CanBeMade(from, Below(o.House->GetEntrance()), 0, CanWalk);
}

bool TVynDeliverQueue::PermitDelivery(int32_t O, int32_t D, const TVynUnit* Serf) const {
    return ValidDelivery(O, D) && SerfCanDoDelivery(O, D, Serf);
}

// Pairs offers with demands in slot order without assigning anything. MatchSerfsToDeliveries uses
// the result to choose its method and to limit its rounds, not as a promise that so many pairs
// will be found.
int32_t TVynDeliverQueue::GetAvailableDeliveriesCount() const {
    std::vector<bool> taken(size_t(DemandCount) + 1, false);
    int32_t result = 0;
    for (int32_t o = 1; o <= OfferCount; o++) {
        if (Offers[size_t(o)].Ware == wk_None) continue;
        const int64_t count = Offers[size_t(o)].Count;
        int64_t takenHere = 0;
        for (int32_t d = 1; d <= DemandCount; d++) {
            if (Demands[size_t(d)].Ware == wk_None || taken[size_t(d)] || !ValidDelivery(o, d)) continue;
            // A demand without limit takes all that remains of the offer and isn't marked as
            // taken, so later offers can use it too. An offer of 5 that meets two single demands
            // and then such a demand counts 1 + 1 + 3 = 5.
            if (Demands[size_t(d)].DemandType == dt_Always) {
                result += int32_t(count - takenHere);
                break;
            }
            taken[size_t(d)] = true;
            result++;
            takenHere++;
            if (takenHere == count) break;
        }
    }
    return result;
}

// The lower the bid, the better the pair. The pair must have passed ValidDelivery, because the
// offering house and the receiving house or unit are used without a check. The random parts mean
// that the same pair can score differently from one call to the next.
float TVynDeliverQueue::ScoreDelivery(int32_t O, int32_t D, const TVynUnit* Serf) const {
    const TDeliveryOffer& o = Offers[size_t(O)];
    const TDeliveryDemand& d = Demands[size_t(D)];
    const TVynPoint from = o.House->GetEntrance();
    float bid = 0;
    if (d.House) {
        const TVynPlayerStats* st = StatsOf(o.House);
        bid = float(st ? st->GetRatio(d.Ware, d.House->HouseKind) : 0) +
              PointDistance(from, d.House->GetEntrance());
        // A house that works to order and is nearly out of this ware gets a small bid that
        // replaces ratio and distance, so a scarce offer reaches it even from far away.
        if (HouseDatOf(d.House->HouseKind).ProducesByOrder() && o.Count < 3 &&
            d.House->GetInputCount(d.Ware) < 2)
            bid = float(SeededRandom(20) + 10);
    } else
        bid = PointDistance(from, d.Unit->CurrPosition);
    // Without a serf the bid rates the pair alone; MatchSerfsToDeliveries does this and chooses
    // the serf afterwards.
    if (Serf) bid += PointDistance(Serf->CurrPosition, from);
    bid += float(SeededRandom(5));
    // Puts deliveries into a store, and those out of one, behind direct ones: a direct pair with a
    // bid of 40 beats a store next door at about 1000.
    if (d.Ware == wk_All || o.House->HouseKind == hk_Store) bid += 1000;
    // Spreads wares among the receivers: a house that already holds 3 of the ware gets 60 added,
    // so an empty one further away can win.
    if (d.House && d.Ware != wk_All && d.Ware != wk_Warfare)
        bid += 20.0f * float(d.House->GetInputCount(d.Ware));
    // Barracks with more than 50 of a ware get further supplies from a store only when hardly
    // anything else is left to do.
    if (d.House && d.House->HouseKind == hk_Barracks && o.House->HouseKind == hk_Store &&
        d.House->GetInputCount(o.Ware) > 50)
        bid += 10000;
    // Favours houses with plenty of food: an offer of 50 adds a draw with limit 7, an offer of 4
    // one with limit 30. The division needs a Count above 0, which ValidDelivery ensures.
    if (d.Unit && d.Ware == wk_Food) bid += float(SeededRandom(int32_t(100 / o.Count) + 5));
    return bid;
}

// Gives the serf the pair with the lowest bid, taken only from House's offers when House is given.
// A best bid of -1 stands for none yet, and a bid of exactly 1 ends the search early.
void TVynDeliverQueue::FindJobForSerf(TVynUnit* Serf, const TVynHouse* House) {
    float bestBid = -1;
    int32_t bestO = 0, bestD = 0;
    bool highFound = false;
    for (int32_t d = 1; d <= DemandCount && bestBid != 1; d++) {
        if (Demands[size_t(d)].Ware == wk_None) continue;
        for (int32_t o = 1; o <= OfferCount && bestBid != 1; o++) {
            if (Offers[size_t(o)].Ware == wk_None || (House && Offers[size_t(o)].House != House)) continue;
            if (!PermitDelivery(o, d, Serf)) continue;
            const float bid = ScoreDelivery(o, d, Serf);
            if (Demands[size_t(d)].Importance == di_High) {
                // The first high demand lifts the bar, so that its bid of 400 replaces a normal
                // pair already chosen at 15. From then on normal demands are skipped and high ones
                // compete only among themselves.
                if (!highFound) bestBid = 9999999;
                highFound = true;
            } else if (highFound)
                continue;
            if (bid != 0 && (bestBid == -1 || bid < bestBid)) {
                bestBid = bid;
                bestO = o;
                bestD = d;
            }
        }
    }
    // A high demand met with a bid of 0 raises the best bid with no pair chosen.
    if (bestBid != -1 && bestO != 0) AssignDelivery(bestO, bestD, Serf);
}

void TVynDeliverQueue::AssignDelivery(int32_t O, int32_t D, TVynUnit* Serf) {
    CheckOffer(O);
    CheckDemand(D);
    const int32_t id =
        FreeSlot(Queue, QueueCount, [](const TDeliveryJob& J) { return J.JobStatus == js_Empty; });
    // Taken after FreeSlot, which may have moved the queue. The record and both counters are
    // complete before the serf's job starts, since that job refers back to them by ID.
    TDeliveryJob& j = Queue[size_t(id)];
    j.DemandID = D;
    j.OfferID = O;
    j.JobStatus = js_Taken;
    TDeliveryOffer& o = Offers[size_t(O)];
    TDeliveryDemand& d = Demands[size_t(D)];
    o.BeingPerformed++;
    // A store or barracks that takes any number stays open for further serfs.
    d.BeingPerformed = !(d.House && d.DemandType == dt_Always);
    LogDelivery("Creating delivery ID", id);
    if (d.House)
        UnitJobs().DeliverToHouse(Serf, o.House, d.House, id, o.Ware);
    else
        UnitJobs().DeliverToUnit(Serf, o.House, d.Unit, id, o.Ware);
}

// The serf has picked the ware up: the promise and the ware both leave the offer. With Count 2 and
// both promised, the first pickup leaves 1 and 1, the second 0 and 0, which closes the slot.
void TVynDeliverQueue::TakenOffer(int32_t ID) {
    CheckDelivery(ID);
    LogDelivery("Taken offer from delivery ID", ID);
    const int32_t o = Queue[size_t(ID)].OfferID;
    CheckOffer(o);
    TDeliveryOffer& of = Offers[size_t(o)];
    VYN_ASSERT(of.BeingPerformed > 0 && of.Count > 0, "Taken offer with nothing left");
    // Cutting the link keeps a later AbandonDelivery from lowering the offer's counter a second
    // time.
    Queue[size_t(ID)].OfferID = 0;
    of.BeingPerformed--;
    of.Count--;
    if (of.Count == 0) CloseOffer(o);
}

void TVynDeliverQueue::GaveDemand(int32_t ID) {
    CheckDelivery(ID);
    LogDelivery("Gave demand from delivery ID", ID);
    const int32_t d = Queue[size_t(ID)].DemandID;
    CheckDemand(d);
    Queue[size_t(ID)].DemandID = 0;
    // Must be cleared before CloseDemand, which asserts that nobody performs the demand. A
    // dt_Always demand stays open for the next ware.
    Demands[size_t(d)].BeingPerformed = false;
    if (Demands[size_t(d)].DemandType == dt_Once) CloseDemand(d);
}

// Undoes whatever part of the job is still open. An OfferID of 0 means that the ware was already
// picked up, so only the demand is released. What is released is free for another serf, unless it
// was marked deleted, in which case its slot is closed now.
void TVynDeliverQueue::AbandonDelivery(int32_t ID) {
    CheckDelivery(ID);
    LogDelivery("Abandoned delivery ID", ID);
    const TDeliveryJob j = Queue[size_t(ID)];
    if (j.OfferID != 0) {
        TDeliveryOffer& o = Offers[size_t(j.OfferID)];
        VYN_ASSERT(o.BeingPerformed > 0, "Abandoned delivery of an idle offer");
        o.BeingPerformed--;
        if (o.IsDeleted && o.BeingPerformed == 0) CloseOffer(j.OfferID);
    }
    if (j.DemandID != 0) {
        TDeliveryDemand& d = Demands[size_t(j.DemandID)];
        d.BeingPerformed = false;
        if (d.IsDeleted) CloseDemand(j.DemandID);
    }
    CloseDelivery(ID);
}

bool TVynDeliverQueue::DemandWithdrawn(int32_t ID) const {
    CheckDelivery(ID);
    const int32_t d = Queue[size_t(ID)].DemandID;
    return d != 0 && Demands[size_t(d)].IsDeleted;
}

// Frees only the job's slot. Offer and demand must have been settled before, through TakenOffer
// and GaveDemand or AbandonDelivery, or their counters stay raised.
void TVynDeliverQueue::CloseDelivery(int32_t ID) {
    CheckDelivery(ID);
    LogDelivery("Closed delivery ID", ID);
    Queue[size_t(ID)] = TDeliveryJob();
}

void TVynDeliverQueue::CloseOffer(int32_t O) {
    CheckOffer(O);
    TDeliveryOffer& o = Offers[size_t(O)];
    VYN_ASSERT(o.BeingPerformed == 0, "Closing an offer with running deliveries");
    o.IsDeleted = false;
    // The ware kind is what marks a slot as free, for FreeSlot and for the loops that skip empty
    // slots.
    o.Ware = wk_None;
    o.Count = 0;
    CleanUpHousePointer(o.House);
}

void TVynDeliverQueue::CloseDemand(int32_t D) {
    CheckDemand(D);
    TDeliveryDemand& d = Demands[size_t(D)];
    VYN_ASSERT(!d.BeingPerformed, "Closing a demand being performed");
    d.Ware = wk_None;
    // The fields go back to their defaults because AddDemand takes the slot over as it is and
    // asserts that both flags are clear.
    d.DemandType = dt_Once;
    d.Importance = di_Normal;
    CleanUpHousePointer(d.House);
    CleanUpUnitPointer(d.Unit);
    d.IsDeleted = false;
}

// Free slots are written too, because jobs name offers and demands by index and the numbering has
// to survive a load.
void TVynDeliverQueue::Save(TVynMemoryStream& S) const {
    S.WriteString("Deliveries");
    S.WriteInteger(OfferCount);
    for (int32_t i = 1; i <= OfferCount; i++) {
        const TDeliveryOffer& o = Offers[size_t(i)];
        S.WriteByte(o.Ware);
        S.WriteCardinal(o.Count);
        // Between Load and ResolveReferences there is no pointer yet, so the ID that was read is
        // written back unchanged.
        S.WriteInteger(o.House ? o.House->ID : o.LoadedHouseID);
        S.WriteCardinal(o.BeingPerformed);
        S.WriteBoolean(o.IsDeleted);
    }
    S.WriteInteger(DemandCount);
    for (int32_t i = 1; i <= DemandCount; i++) {
        const TDeliveryDemand& d = Demands[size_t(i)];
        S.WriteByte(d.Ware);
        S.WriteByte(d.DemandType);
        S.WriteByte(d.Importance);
        S.WriteInteger(d.House ? d.House->ID : d.LoadedHouseID);
        S.WriteInteger(d.Unit ? d.Unit->ID : d.LoadedUnitID);
        S.WriteBoolean(d.BeingPerformed);
        S.WriteBoolean(d.IsDeleted);
    }
    S.WriteInteger(QueueCount);
    for (int32_t i = 1; i <= QueueCount; i++) {
        S.WriteInteger(Queue[size_t(i)].OfferID);
        S.WriteInteger(Queue[size_t(i)].DemandID);
        S.WriteByte(Queue[size_t(i)].JobStatus);
    }
}

namespace {
[[noreturn]] void BadDeliveries(const std::string& What) {
    throw EStreamError("Deliveries: " + What);
}
uint8_t ReadEnum(TVynMemoryStream& S, uint8_t Max, const char* What) {
    const uint8_t v = S.ReadByte();
    if (v > Max) BadDeliveries(std::string("bad ") + What + " " + std::to_string(v));
    return v;
}
int32_t ReadID(TVynMemoryStream& S) {
    const int32_t id = S.ReadInteger();
    if (id < 0) BadDeliveries("bad object ID " + std::to_string(id));
    return id;
}
} // namespace

// Reads and checks everything in local arrays, so a damaged section throws while the present queue
// is still untouched. Jobs come last because their checks need the offers and demands they name.
void TVynDeliverQueue::Load(TVynMemoryStream& S) {
    S.ReadAssert("Deliveries");
    // 14 is the size in bytes of one saved offer: 1 + 4 + 4 + 4 + 1. The 13 for demands and 9 for
    // jobs are formed the same way, and all three must follow any change in Save.
    const int32_t oc = S.ReadCount(14);
    std::vector<TDeliveryOffer> offers(size_t(oc) + 1);
    for (int32_t i = 1; i <= oc; i++) {
        TDeliveryOffer& o = offers[size_t(i)];
        o.Ware = TWareKind(ReadEnum(S, WARE_MAX, "offered ware"));
        o.Count = S.ReadCardinal();
        o.LoadedHouseID = ReadID(S);
        o.BeingPerformed = S.ReadCardinal();
        o.IsDeleted = S.ReadBoolean();
        if (o.Ware != wk_None && o.LoadedHouseID == 0) BadDeliveries("offer without a house");
        // Deleted offers are exempt, as RemAllOffers sets their Count to 0 while deliveries are
        // still running.
        if (!o.IsDeleted && o.BeingPerformed > o.Count) BadDeliveries("offer promises more than it holds");
    }
    const int32_t dc = S.ReadCount(13);
    std::vector<TDeliveryDemand> demands(size_t(dc) + 1);
    for (int32_t i = 1; i <= dc; i++) {
        TDeliveryDemand& d = demands[size_t(i)];
        // The limit is higher than for offers, because a demand may name a group of wares and an
        // offer may not.
        d.Ware = TWareKind(ReadEnum(S, wk_Food, "demanded ware"));
        d.DemandType = TDemandType(ReadEnum(S, dt_Always, "demand type"));
        d.Importance = TDemandImportance(ReadEnum(S, di_High, "demand importance"));
        d.LoadedHouseID = ReadID(S);
        d.LoadedUnitID = ReadID(S);
        d.BeingPerformed = S.ReadBoolean();
        d.IsDeleted = S.ReadBoolean();
        // Exactly one receiver is allowed: house 7 with unit 0 passes, while both 0 or both set is
        // refused.
        if (d.Ware != wk_None && (d.LoadedHouseID == 0) == (d.LoadedUnitID == 0))
            BadDeliveries("demand needs one house or one unit");
    }
    const int32_t qc = S.ReadCount(9);
    std::vector<TDeliveryJob> queue(size_t(qc) + 1);
    for (int32_t i = 1; i <= qc; i++) {
        TDeliveryJob& j = queue[size_t(i)];
        j.OfferID = S.ReadInteger();
        j.DemandID = S.ReadInteger();
        const uint8_t st = S.ReadByte();
        if (st != js_Empty && st != js_Taken) BadDeliveries("bad delivery status " + std::to_string(st));
        j.JobStatus = TJobStatus(st);
        // 0 is allowed, as it marks the half of a job that is already done. Other values are used
        // as array indexes later without a further check.
        if (j.OfferID < 0 || j.OfferID > oc || j.DemandID < 0 || j.DemandID > dc)
            BadDeliveries("delivery " + std::to_string(i) + " names a slot out of range");
        if ((j.OfferID != 0 && offers[size_t(j.OfferID)].Ware == wk_None) ||
            (j.DemandID != 0 && demands[size_t(j.DemandID)].Ware == wk_None))
            BadDeliveries("delivery " + std::to_string(i) + " names a free slot");
        if (j.JobStatus == js_Empty && (j.OfferID != 0 || j.DemandID != 0))
            BadDeliveries("free delivery slot " + std::to_string(i) + " names slots");
    }
    // Replace: the old records give their references back.
    TVynDeliverQueue old;
    // The old contents move into a local queue whose destructor calls Clear when the function
    // ends, by which time the new records are in place.
    std::swap(old.OfferCount, OfferCount);
    std::swap(old.Offers, Offers);
    std::swap(old.DemandCount, DemandCount);
    std::swap(old.Demands, Demands);
    std::swap(old.QueueCount, QueueCount);
    std::swap(old.Queue, Queue);
    OfferCount = oc;
    Offers = std::move(offers);
    DemandCount = dc;
    Demands = std::move(demands);
    QueueCount = qc;
    Queue = std::move(queue);
}

namespace {
// ID 0 stands for no house and gives null, while an ID that can't be found means a damaged save
// and throws.
TVynHouse* HouseOfID(int32_t ID) {
    if (ID == 0) return nullptr;
    TVynHouse* h = PlayersContext().GetHouseByID(ID);
    if (!h) throw EStreamError("Deliveries: unknown house ID " + std::to_string(ID));
    return h;
}
TVynUnit* UnitOfID(int32_t ID) {
    if (ID == 0) return nullptr;
    TVynUnit* u = PlayersContext().GetUnitByID(ID);
    if (!u) throw EStreamError("Deliveries: unknown unit ID " + std::to_string(ID));
    return u;
}
} // namespace

// Call it once after each Load. The IDs are set to 0 as they are used, so a second call would look
// up 0 everywhere and replace the pointers with null.
void TVynDeliverQueue::ResolveReferences() {
    for (int32_t i = 1; i <= OfferCount; i++) {
        TDeliveryOffer& o = Offers[size_t(i)];
        o.House = HouseOfID(o.LoadedHouseID);
        o.LoadedHouseID = 0;
    }
    for (int32_t i = 1; i <= DemandCount; i++) {
        TDeliveryDemand& d = Demands[size_t(i)];
        d.House = HouseOfID(d.LoadedHouseID);
        d.Unit = UnitOfID(d.LoadedUnitID);
        d.LoadedHouseID = d.LoadedUnitID = 0;
    }
}

void TVynDeliverQueue::ExportToFile(const std::string& FileName) const {
    const std::string dash(33, '-');
    const TVynResourceCollection wares;
    auto wareName = [&](TWareKind W) { return wares.GetResourceDat(W).DisplayName(); };
    std::string t = "Demand:\r\n" + dash + "\r\n";
    for (int32_t i = 1; i <= DemandCount; i++) {
        const TDeliveryDemand& d = Demands[size_t(i)];
        if (d.Ware == wk_None) continue;
        t += "\t";
        if (d.House) t += HouseDatOf(d.House->HouseKind).DisplayName() + "\t\t";
        if (d.Unit) t += UnitDatOf(d.Unit->UnitType).DisplayName() + "\t\t";
        t += wareName(d.Ware);
        // The caret marks demands of high importance in the list.
        if (d.Importance == di_High) t += "^";
        t += "\r\n";
    }
    t += "\r\nOffer:\r\n" + dash + "\r\n";
    for (int32_t i = 1; i <= OfferCount; i++) {
        const TDeliveryOffer& o = Offers[size_t(i)];
        if (o.Ware == wk_None) continue;
        t += "\t";
        if (o.House) t += HouseDatOf(o.House->HouseKind).DisplayName() + "\t\t";
        t += wareName(o.Ware) + "\t" + std::to_string(o.Count) + "\r\n";
    }
    t += "\r\nRunning deliveries:\r\n" + dash + "\r\n";
    for (int32_t i = 1; i <= QueueCount; i++) {
        const TDeliveryJob& j = Queue[size_t(i)];
        // Skips free slots and also jobs whose ware has already left the offering house, so the
        // list shows only serfs still on their way to pick up.
        if (j.OfferID == 0) continue;
        const TDeliveryOffer& o = Offers[size_t(j.OfferID)];
        const TVynHouse* dh = j.DemandID ? Demands[size_t(j.DemandID)].House : nullptr;
        t += "id " + std::to_string(i) + ".\t" + wareName(o.Ware) + "\t" +
             (o.House ? HouseDatOf(o.House->HouseKind).DisplayName() : "Destroyed") + " >>> " +
             (dh ? HouseDatOf(dh->HouseKind).DisplayName() : "Destroyed") + "\r\n";
    }
    WriteFileAtomic(FileName, t.data(), t.size());
}

TVynDeliveries::~TVynDeliveries() {
    Clear();
}

void TVynDeliveries::Clear() {
    Queue.Clear();
    Serfs.Clear();
}

void TVynDeliveries::AddSerf(TVynUnit* Serf) {
    Serfs.Add(Serf);
}

void TVynDeliveries::RemSerf(int32_t Index) {
    Serfs.Rem(Index);
}

void TVynDeliveries::RemoveDeadSerfs() {
    Serfs.RemoveDead();
}

int32_t TVynDeliveries::GetIdleSerfCount() const {
    return Serfs.IdleCount();
}

// Dead serfs go first so that the count and the search see only living ones. With 3 idle serfs and
// 5 deliveries each serf picks its best delivery; with 5 serfs and 2 deliveries the deliveries
// pick their serfs.
void TVynDeliveries::MatchSerfsToDeliveries() {
    RemoveDeadSerfs();
    const int32_t avail = Queue.GetAvailableDeliveriesCount();
    const int32_t idle = GetIdleSerfCount();
    if (avail * idle == 0) return;
    if (idle < avail) {
        for (int32_t i = 0; i < Serfs.Count; i++)
            if (Serfs[i]->IsIdle()) Queue.FindJobForSerf(Serfs[i], nullptr);
        return;
    }
    // Each round assigns at most one pair and searches afresh, because AssignDelivery changes the
    // counters that ValidDelivery looks at. Importance isn't considered here, unlike in
    // FindJobForSerf.
    for (int32_t n = 0; n < avail; n++) {
        float best = -1;
        int32_t bestO = 0, bestD = 0;
        for (int32_t d = 1; d <= Queue.DemandCount; d++) {
            if (Queue.Demands[size_t(d)].Ware == wk_None) continue;
            for (int32_t o = 1; o <= Queue.OfferCount; o++) {
                if (Queue.Offers[size_t(o)].Ware == wk_None || !Queue.ValidDelivery(o, d)) continue;
                bool someSerf = false;
                // A pair that no idle serf can reach must not win the round, or it would block the
                // pairs that can be served.
                for (const TVynUnit* s : Serfs.Items)
                    if (s->IsIdle() && Queue.SerfCanDoDelivery(o, d, s)) {
                        someSerf = true;
                        break;
                    }
                if (!someSerf) continue;
                const float bid = Queue.ScoreDelivery(o, d, nullptr);
                if (best == -1 || bid < best) {
                    best = bid;
                    bestO = o;
                    bestD = d;
                }
            }
        }
        // Happens when earlier rounds have used up what could be delivered.
        if (bestO == 0) continue;
        const TVynPoint at = Queue.Offers[size_t(bestO)].House->GetEntrance();
        TVynUnit* chosen = nullptr;
        // The pair is fixed by now, so the serf is chosen only by distance to the offering house,
        // and on a tie the earlier one in the list is kept.
        float nearest = 0;
        for (TVynUnit* s : Serfs.Items) {
            if (!s->IsIdle() || !Queue.SerfCanDoDelivery(bestO, bestD, s)) continue;
            const float dist = PointDistance(s->CurrPosition, at);
            if (!chosen || dist < nearest) {
                chosen = s;
                nearest = dist;
            }
        }
        if (chosen) Queue.AssignDelivery(bestO, bestD, chosen);
    }
}

void TVynDeliveries::Save(TVynMemoryStream& S) const {
    Serfs.Save(S);
    Queue.Save(S);
}

void TVynDeliveries::Load(TVynMemoryStream& S) {
    // The serf IDs wait in a local until the queue has loaded, so an error there leaves the
    // present serf list in place. The reading order must match Save.
    std::vector<int32_t> ids = Serfs.ReadIDs(S);
    Queue.Load(S);
    Serfs.Assign(std::move(ids));
}

void TVynDeliveries::ResolveReferences() {
    Serfs.ResolveReferences();
    Queue.ResolveReferences();
}
