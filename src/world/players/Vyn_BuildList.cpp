/*
 * Keeps the open building work as four lists (field works, house plans, building sites and
 * repairs) and hands it out to idle workers. AssignWorkerJobs is the regular round: it drops
 * finished houses and dead workers, then matches each list with the workers who are still idle. A
 * job is known by its slot index, which goes to the worker's task, so records are emptied and
 * reused but never shifted. Workers and houses are held by counted pointers that must be given
 * back when a record is closed. Load fills in IDs only, and ResolveReferences turns them into
 * pointers once units and houses exist.
 */
#include "Vyn_BuildList.h"

#include <utility>

#include "Vyn_Errors.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_Stream.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_UnitJobs.h"
#include "units/Vyn_Units.h"

namespace {

constexpr int32_t SLOT_STEP = 32;
// Close to the largest float, so a real distance lies below it. BestOpenFor leaves it in Bid when
// there is no candidate.
constexpr float NO_BID = 3.4e38f;

// The first free slot, raising Count when it lies past it; the array grows by a step when full.
template <typename T, typename Free> int32_t TakeSlot(std::vector<T>& Items, int32_t& Count, Free IsFree) {
    // Reusing a gap keeps the other indices as they are. With three slots and the second one free,
    // this returns 1 and Count stays 3.
    for (int32_t i = 0; i < Count; i++)
        if (IsFree(Items[size_t(i)])) return i;
    // With 32 records all in use the array grows to 64, the new index is 32 and Count becomes 33.
    // Growing can move the records, so a reference taken before the call must not be used after
    // it.
    if (size_t(Count) >= Items.size()) Items.resize(Items.size() + SLOT_STEP);
    return Count++;
}

template <typename T> T& Slot(std::vector<T>& Items, int32_t Count, int32_t Index) {
    // Tested against Count and not the array size, because the array may hold spare records past
    // Count that are no jobs.
    VYN_ASSERT(Index >= 0 && Index < Count, "Job index out of range");
    return Items[size_t(Index)];
}

// The cell a builder must be able to reach, one row below the door: an entrance at (10, 20) gives
// (10, 21). The reach tests and the choice of a worker both use it, so they agree on the target.
TVynPoint BelowEntrance(const TVynHouse* H) {
    const TVynPoint e = H->GetEntrance();
    return MakePoint(e.X, uint16_t(e.Y + 1));
}

bool ValidFieldKind(uint8_t K) {
    // Kind 0 has to pass, since CloseField leaves it in emptied slots and those are saved too.
    return K == 0 || K == 1 || K == 2 || K == 4 || K == 5;
}

[[noreturn]] void BadList(const char* List, const std::string& What) {
    throw EStreamError(std::string(List) + ": " + What);
}

TJobStatus ReadStatus(TVynMemoryStream& S, const char* List) {
    const uint8_t v = S.ReadByte();
    // The range is tested before the cast, so the enum never holds a value the list code does not
    // know.
    if (v > js_Taken) BadList(List, "bad job status " + std::to_string(v));
    return TJobStatus(v);
}

int32_t ReadID(TVynMemoryStream& S, const char* List) {
    const int32_t id = S.ReadInteger();
    // An ID of 0 is valid and means that the record has no worker or house.
    if (id < 0) BadList(List, "bad object ID " + std::to_string(id));
    return id;
}

TVynUnit* WorkerOfID(int32_t ID) {
    if (ID == 0) return nullptr;
    TVynUnit* u = PlayersContext().GetUnitByID(ID);
    // A damaged save, not a broken invariant: the load fails with it.
    if (!u || u->UnitType != uk_Worker)
        throw EStreamError("Non-worker in build list: unit " + std::to_string(ID) +
                           (u ? " is no worker" : " is unknown"));
    return u;
}

TVynHouse* HouseOfID(int32_t ID, const char* List) {
    if (ID == 0) return nullptr;
    TVynHouse* h = PlayersContext().GetHouseByID(ID);
    if (!h) BadList(List, "unknown house ID " + std::to_string(ID));
    return h;
}

int32_t IDOf(const TVynUnit* U, int32_t Loaded) {
    // Between Load and ResolveReferences the pointer is still null. Writing the loaded ID then
    // keeps the reference in a save made at that moment.
    return U ? U->ID : Loaded;
}
int32_t IDOf(const TVynHouse* H, int32_t Loaded) {
    return H ? H->ID : Loaded;
}

// The worker's nearest candidate; a later one replaces it only when strictly nearer.
template <typename Cand, typename Dist>
int32_t BestOf(int32_t From, int32_t To, int32_t Step, float Start, float& Bid, Cand IsCandidate,
               Dist BidOf) {
    // To is exclusive and Step may be -1. Start is only the bid reported when nothing is found:
    // the first candidate is taken whatever it bids, so with Start 999 a lone candidate bidding
    // 1200 still wins. Among equal bids the one visited first stays, so the direction decides
    // ties.
    int32_t best = -1;
    Bid = Start;
    for (int32_t i = From; i != To; i += Step) {
        if (!IsCandidate(i)) continue;
        const float b = BidOf(i);
        if (best == -1 || b < Bid) {
            best = i;
            Bid = b;
        }
    }
    return best;
}

// Field works and house plans alike: records with a Loc, a JobStatus and a counted Worker.
template <typename R> int32_t CountOpen(const std::vector<R>& Items, int32_t Count) {
    int32_t n = 0;
    for (int32_t i = 0; i < Count; i++)
        if (Items[size_t(i)].JobStatus == js_Open) n++;
    return n;
}

template <typename R>
int32_t BestOpenFor(const std::vector<R>& Items, int32_t Count, const TVynUnit* Worker, float& Bid) {
    return BestOf(
        0, Count, 1, NO_BID, Bid,
        [&](int32_t i) {
            return Items[size_t(i)].JobStatus == js_Open && Worker->CanWalkTo(Items[size_t(i)].Loc, 0);
        },
        [&](int32_t i) { return PointDistance(Worker->CurrPosition, Items[size_t(i)].Loc); });
}

template <typename R> void ReOpen(R& Rec) {
    // Makes the job available to the next round and gives back the counted worker. The worker's
    // task is not cancelled here.
    Rec.JobStatus = js_Open;
    CleanUpUnitPointer(Rec.Worker);
}

template <typename R> void Take(R& Rec, TVynUnit* Worker) {
    Rec.JobStatus = js_Taken;
    // The pointer is counted, so each Take needs a later release through ReOpen, the closing of
    // the record or the list's destructor.
    Rec.Worker = Worker->GetUnitPointer();
}

} // namespace

// --- Field works ---

TVynFieldworksList::~TVynFieldworksList() {
    for (auto& f : Fields) DropUnitPointer(f.Worker);
}

void TVynFieldworksList::Swap(TVynFieldworksList& O) {
    // The counted pointers move along with their records, so no count changes. Clear and Load rely
    // on this: the old records end up in a temporary list whose destructor releases them.
    std::swap(FieldsCount, O.FieldsCount);
    std::swap(Fields, O.Fields);
}

void TVynFieldworksList::AddField(TVynPoint P, uint8_t FieldKind) {
    // The real order takes the place of its preview mark. A plan already at P is not looked for,
    // and HasField and RemFieldPlan stop at the first match, so the caller must see that P is
    // still free.
    RemFakeField(P);
    const int32_t i =
        TakeSlot(Fields, FieldsCount, [](const TFieldWork& F) { return F.JobStatus == js_Empty; });
    TFieldWork& f = Fields[size_t(i)];
    f.Loc = P;
    f.FieldKind = FieldKind;
    f.JobStatus = js_Open;
    // Nothing is released here, because a slot only becomes js_Empty in CloseField, which has
    // already let the worker go.
    f.Worker = nullptr;
}

uint8_t TVynFieldworksList::HasField(TVynPoint P) const {
    for (int32_t i = 0; i < FieldsCount; i++)
        if (Fields[size_t(i)].FieldKind != 0 && Fields[size_t(i)].Loc == P)
            return Fields[size_t(i)].FieldKind;
    return 0;
}

void TVynFieldworksList::RemFieldPlan(TVynPoint P) {
    RemFakeDeletedField(P);
    for (int32_t i = 0; i < FieldsCount; i++) {
        TFieldWork& f = Fields[size_t(i)];
        if (f.FieldKind == 0 || !(f.Loc == P)) continue;
        // This must come before CloseField, which gives up the worker pointer needed for the
        // cancel.
        if (f.Worker) UnitJobs().CancelTask(f.Worker);
        CloseField(i);
        return;
    }
}

void TVynFieldworksList::CloseField(int32_t Index) {
    TFieldWork& f = Slot(Fields, FieldsCount, Index);
    // Both preview marks are looked up by cell, so they must go before Loc is reset below.
    RemFakeField(f.Loc);
    RemFakeDeletedField(f.Loc);
    f.Loc = MakePoint(0, 0);
    f.FieldKind = 0;
    f.JobStatus = js_Empty;
    CleanUpUnitPointer(f.Worker);
}

void TVynFieldworksList::ReOpenField(int32_t Index) {
    ReOpen(Slot(Fields, FieldsCount, Index));
}

int32_t TVynFieldworksList::GetAvailableCount() const {
    return CountOpen(Fields, FieldsCount);
}

int32_t TVynFieldworksList::BestFieldFor(const TVynUnit* Worker, float& Bid) const {
    return BestOpenFor(Fields, FieldsCount, Worker, Bid);
}

void TVynFieldworksList::GiveTask(int32_t Index, TVynUnit* Worker) {
    TFieldWork& f = Slot(Fields, FieldsCount, Index);
    // The slot index goes along with the task; it is the key that CloseField and ReOpenField take.
    UnitJobs().BuildField(Worker, f.FieldKind, f.Loc, Index);
    Take(f, Worker);
}

void TVynFieldworksList::GetFields(TVynPointTagList& List, const TVynRect& R, bool Preview) const {
    for (int32_t i = 0; i < FieldsCount; i++) {
        const TFieldWork& f = Fields[size_t(i)];
        if (f.FieldKind != 0 && PointInRect(f.Loc, R)) List.AddEntry(f.Loc, f.FieldKind, 0);
    }
    if (!Preview) return;
    // The order matters: real plans are listed first and win over a preview on the same cell, and
    // cells marked as deleted are taken out last, whether a real plan or a preview put them there.
    for (const TFakeField& f : FakeFields)
        if (f.Active && !List.Contains(f.Loc)) List.AddEntry(f.Loc, f.FieldKind, 0);
    for (const TFakeDeletedField& f : FakeDeletedFields)
        if (f.Active) List.RemoveEntry(f.Loc);
}

void TVynFieldworksList::AddFakeField(TVynPoint P, uint8_t FieldKind) {
    // There is no count here: inactive entries are the free ones, and the array grows by 32 when
    // all are active. The first new entry is then at the old size.
    size_t i = 0;
    while (i < FakeFields.size() && FakeFields[i].Active) i++;
    if (i == FakeFields.size()) FakeFields.resize(FakeFields.size() + SLOT_STEP);
    FakeFields[i] = {P, FieldKind, true};
}

void TVynFieldworksList::AddFakeDeletedField(TVynPoint P) {
    size_t i = 0;
    while (i < FakeDeletedFields.size() && FakeDeletedFields[i].Active) i++;
    if (i == FakeDeletedFields.size()) FakeDeletedFields.resize(FakeDeletedFields.size() + SLOT_STEP);
    FakeDeletedFields[i] = {P, true};
}

void TVynFieldworksList::RemFakeField(TVynPoint P) {
    // Goes through the whole array instead of stopping at a match, because AddFakeField does not
    // look for an earlier mark on the same cell.
    for (TFakeField& f : FakeFields)
        if (f.Active && f.Loc == P) f.Active = false;
}

void TVynFieldworksList::RemFakeDeletedField(TVynPoint P) {
    for (TFakeDeletedField& f : FakeDeletedFields)
        if (f.Active && f.Loc == P) f.Active = false;
}

// The cell as the player sees it before the order is carried out: an added preview comes first,
// then a deleted one, then the real plan. A real field of kind 2 under a deletion mark gives 0.
uint8_t TVynFieldworksList::GetFakeFieldType(TVynPoint P) const {
    for (const TFakeField& f : FakeFields)
        if (f.Active && f.Loc == P) return f.FieldKind;
    for (const TFakeDeletedField& f : FakeDeletedFields)
        if (f.Active && f.Loc == P) return 0;
    return HasField(P);
}

void TVynFieldworksList::Save(TVynMemoryStream& S) const {
    S.WriteString("FieldworksList");
    // Empty slots are written as well, so every record keeps its index over a save. The preview
    // marks are not saved.
    S.WriteInteger(FieldsCount);
    for (int32_t i = 0; i < FieldsCount; i++) {
        const TFieldWork& f = Fields[size_t(i)];
        S.WritePoint(f.Loc);
        S.WriteByte(f.FieldKind);
        S.WriteByte(f.JobStatus);
        S.WriteInteger(IDOf(f.Worker, f.LoadedWorkerID));
    }
}

void TVynFieldworksList::Load(TVynMemoryStream& S) {
    S.ReadAssert("FieldworksList");
    // A record takes 10 bytes: 4 for the point, 1 for the kind, 1 for the status and 4 for the
    // worker's ID.
    const int32_t n = S.ReadCount(10);
    // Everything is read into a temporary list first. An error on the way leaves this list
    // untouched, and after the swap the temporary releases the old workers.
    TVynFieldworksList t;
    t.FieldsCount = n;
    t.Fields.resize(size_t(n));
    for (TFieldWork& f : t.Fields) {
        f.Loc = S.ReadPoint();
        f.FieldKind = S.ReadByte();
        if (!ValidFieldKind(f.FieldKind))
            BadList("FieldworksList", "bad field kind " + std::to_string(f.FieldKind));
        f.JobStatus = ReadStatus(S, "FieldworksList");
        f.LoadedWorkerID = ReadID(S, "FieldworksList");
    }
    Swap(t);
}

void TVynFieldworksList::ResolveReferences() {
    for (TFieldWork& f : Fields) {
        // Run this once after each load, when the units exist. The ID is cleared afterwards, so a
        // second run would set the workers to null.
        f.Worker = WorkerOfID(f.LoadedWorkerID);
        f.LoadedWorkerID = 0;
    }
}

// --- House plans ---

TVynHousePlanList::~TVynHousePlanList() {
    for (auto& p : Plans) DropUnitPointer(p.Worker);
}

void TVynHousePlanList::Swap(TVynHousePlanList& O) {
    std::swap(PlansCount, O.PlansCount);
    std::swap(Plans, O.Plans);
}

void TVynHousePlanList::AddPlan(THouseKind Kind, TVynPoint Loc) {
    const int32_t i =
        TakeSlot(Plans, PlansCount, [](const THousePlan& P) { return P.JobStatus == js_Empty; });
    THousePlan& p = Plans[size_t(i)];
    p.HouseKind = Kind;
    p.Loc = Loc;
    p.JobStatus = js_Open;
    p.Worker = nullptr;
}

// Finds the plan whose footprint covers P, or -1.
int32_t TVynHousePlanList::PlanAt(TVynPoint P) const {
    for (int32_t i = 0; i < PlansCount; i++) {
        const THousePlan& p = Plans[size_t(i)];
        if (p.HouseKind == hk_None) continue;
        // Loc is column 3 of row 4 in the 4 by 4 area. For a plan at (20, 30), the cell (19, 28)
        // gives c = 2 and r = 2, so the area's entry [1][1] decides.
        const int32_t c = int32_t(P.X) - p.Loc.X + 3, r = int32_t(P.Y) - p.Loc.Y + 4;
        if (r >= 1 && r <= 4 && c >= 1 && c <= 4 && HouseDatOf(p.HouseKind).BuildArea()[r - 1][c - 1] != 0)
            return i;
    }
    return -1;
}

bool TVynHousePlanList::HasPlan(TVynPoint P) const {
    return PlanAt(P) >= 0;
}

THouseKind TVynHousePlanList::GetPlan(TVynPoint P) const {
    const int32_t i = PlanAt(P);
    return i < 0 ? hk_None : Plans[size_t(i)].HouseKind;
}

void TVynHousePlanList::RemPlan(TVynPoint P) {
    // P may be any cell of the footprint, not only the plan's own position.
    const int32_t i = PlanAt(P);
    if (i < 0) return;
    if (Plans[size_t(i)].Worker) UnitJobs().CancelTask(Plans[size_t(i)].Worker);
    ClosePlan(i);
}

void TVynHousePlanList::ClosePlan(int32_t Index) {
    THousePlan& p = Slot(Plans, PlansCount, Index);
    // Both marks of an empty slot are needed: searches and drawing skip a plan by hk_None, while
    // TakeSlot finds a free one by js_Empty.
    p.HouseKind = hk_None;
    p.Loc = MakePoint(0, 0);
    p.JobStatus = js_Empty;
    CleanUpUnitPointer(p.Worker);
}

void TVynHousePlanList::ReOpenPlan(int32_t Index) {
    ReOpen(Slot(Plans, PlansCount, Index));
}

int32_t TVynHousePlanList::GetAvailableCount() const {
    return CountOpen(Plans, PlansCount);
}

int32_t TVynHousePlanList::BestPlanFor(const TVynUnit* Worker, float& Bid) const {
    return BestOpenFor(Plans, PlansCount, Worker, Bid);
}

void TVynHousePlanList::GiveTask(int32_t Index, TVynUnit* Worker) {
    THousePlan& p = Slot(Plans, PlansCount, Index);
    UnitJobs().BuildHouseArea(Worker, p.HouseKind, p.Loc, Index);
    Take(p, Worker);
}

// Compares the cells below the doors, so a plan at (20, 30) with a door offset of 1 counts as (21,
// 31). A plan whose cell is P itself is passed over, and Tile keeps its value when the result is
// false.
bool TVynHousePlanList::FindClosestPlan(TVynPoint P, TVynPoint& Tile) const {
    float best = NO_BID;
    bool found = false;
    for (int32_t i = 0; i < PlansCount; i++) {
        const THousePlan& p = Plans[size_t(i)];
        if (p.HouseKind == hk_None) continue;
        const TVynPoint t =
            MakePoint(uint16_t(p.Loc.X + HouseDatOf(p.HouseKind).Dat.DoorOffsetX), uint16_t(p.Loc.Y + 1));
        const float d = OctileDistance(t, P);
        if (d != 0 && d < best) {
            best = d;
            Tile = t;
            found = true;
        }
    }
    return found;
}

bool TVynHousePlanList::Drawn(const THousePlan& Plan, const TVynRect& R) const {
    // A rough test with a single cell of the footprint: a plan at (20, 30) is tested as (18, 28)
    // against R widened by 2 on each side.
    const int32_t x = int32_t(Plan.Loc.X) - 2, y = int32_t(Plan.Loc.Y) - 2;
    return x >= R.Left - 2 && x <= R.Right + 2 && y >= R.Top - 2 && y <= R.Bottom + 2;
}

void TVynHousePlanList::GetOutlines(TVynPointDirList& List, const TVynRect& R) const {
    for (int32_t i = 0; i < PlansCount; i++) {
        const THousePlan& p = Plans[size_t(i)];
        if (p.HouseKind == hk_None || !Drawn(p, R)) continue;
        const THouseArea& a = HouseDatOf(p.HouseKind).BuildArea();
        // Cells outside the 4 by 4 area count as unused, so a house cell at the rim gets its outer
        // edge and the array is not read out of range.
        auto used = [&](int r, int c) {
            return r >= 1 && r <= 4 && c >= 1 && c <= 4 && a[r - 1][c - 1] != 0;
        };
        for (int r = 1; r <= 4; r++)
            for (int c = 1; c <= 4; c++) {
                if (!used(r, c)) continue;
                // The reverse of the sum in PlanAt: for a plan at (20, 30), row 1 and column 1
                // give (18, 27), and row 4 and column 3 give (20, 30) again.
                const TVynPoint t = MakePoint(uint16_t(p.Loc.X + c - 3), uint16_t(p.Loc.Y + r - 4));
                // An edge is added only where the neighbour is unused, which leaves the outline
                // without inner lines. Two used cells side by side give six edges: two above, two
                // below and one at each end.
                if (!used(r - 1, c)) List.AddItem({t, TVynDirection(1)});
                if (!used(r, c - 1)) List.AddItem({t, TVynDirection(3)});
                if (!used(r + 1, c)) List.AddItem({t, TVynDirection(5)});
                if (!used(r, c + 1)) List.AddItem({t, TVynDirection(7)});
            }
    }
}

void TVynHousePlanList::GetTablets(TVynPointTagList& List, const TVynRect& R) const {
    for (int32_t i = 0; i < PlansCount; i++) {
        const THousePlan& p = Plans[size_t(i)];
        if (p.HouseKind == hk_None || !Drawn(p, R)) continue;
        // The tablet goes in the door's column of the bottom row, and the house kind is its tag.
        List.AddEntry(MakePoint(uint16_t(p.Loc.X + HouseDatOf(p.HouseKind).Dat.DoorOffsetX), p.Loc.Y),
                      p.HouseKind, 0);
    }
}

void TVynHousePlanList::Save(TVynMemoryStream& S) const {
    S.WriteString("HousePlanList");
    S.WriteInteger(PlansCount);
    for (int32_t i = 0; i < PlansCount; i++) {
        const THousePlan& p = Plans[size_t(i)];
        S.WriteByte(p.HouseKind);
        S.WritePoint(p.Loc);
        S.WriteByte(p.JobStatus);
        S.WriteInteger(IDOf(p.Worker, p.LoadedWorkerID));
    }
}

void TVynHousePlanList::Load(TVynMemoryStream& S) {
    S.ReadAssert("HousePlanList");
    const int32_t n = S.ReadCount(10);
    TVynHousePlanList t;
    t.PlansCount = n;
    t.Plans.resize(size_t(n));
    for (THousePlan& p : t.Plans) {
        const uint8_t k = S.ReadByte();
        // hk_None is accepted because closed plans are saved with their slots. Other kinds must be
        // in range, since HouseDatOf is later asked for them.
        if (k != hk_None && (k < HOUSE_MIN || k > HOUSE_MAX))
            BadList("HousePlanList", "bad house kind " + std::to_string(k));
        p.HouseKind = THouseKind(k);
        p.Loc = S.ReadPoint();
        p.JobStatus = ReadStatus(S, "HousePlanList");
        p.LoadedWorkerID = ReadID(S, "HousePlanList");
    }
    Swap(t);
}

void TVynHousePlanList::ResolveReferences() {
    for (THousePlan& p : Plans) {
        p.Worker = WorkerOfID(p.LoadedWorkerID);
        p.LoadedWorkerID = 0;
    }
}

// --- Sites and repairs ---

template <typename TRec> TVynHouseJobList<TRec>::~TVynHouseJobList() {
    // Gives back the counted houses. A destroyed house can only be freed by its collection when no
    // list holds it any more.
    for (auto& h : Houses) DropHousePointer(h.House);
}

template <typename TRec> void TVynHouseJobList<TRec>::Swap(TVynHouseJobList& O) {
    std::swap(HousesCount, O.HousesCount);
    std::swap(Houses, O.Houses);
}

template <typename TRec> bool TVynHouseJobList<TRec>::HasHouse(const TVynHouse* House) const {
    for (int32_t i = 0; i < HousesCount; i++)
        if (Houses[size_t(i)].House == House) return true;
    return false;
}

template <typename TRec> TRec& TVynHouseJobList<TRec>::At(int32_t Index) {
    return Slot(Houses, HousesCount, Index);
}

template <typename TRec> void TVynHouseJobList<TRec>::RemWorker(int32_t Index) {
    TRec& h = At(Index);
    // Each GiveTask adds one and each worker who leaves must take one away. A count that never
    // returns to 0 would keep DropDone from releasing the house.
    VYN_ASSERT(h.Assigned > 0, std::string("No worker assigned in ") + FMarker);
    h.Assigned--;
}

template <typename TRec> void TVynHouseJobList<TRec>::Put(TVynHouse* House) {
    const int32_t i = TakeSlot(Houses, HousesCount,
                               [](const TRec& H) { return H.House == nullptr && H.LoadedHouseID == 0; });
    Houses[size_t(i)].House = House->GetHousePointer();
    Houses[size_t(i)].Assigned = 0;
}

template <typename TRec> template <typename F> void TVynHouseJobList<TRec>::DropDone(F Done) {
    // The slot is kept while workers are assigned, because their tasks still hold its index. If it
    // were reused early, a late RemWorker would lower the count of a different house.
    for (TRec& h : Houses)
        if (h.House && Done(*h.House) && h.Assigned == 0) CleanUpHousePointer(h.House);
}

template <typename TRec>
template <typename F>
int32_t TVynHouseJobList<TRec>::Best(const TVynUnit* Worker, float& Bid, bool FromLast, F Candidate) const {
    // From the last record the loop runs from HousesCount - 1 down to 0 with -1 as its end. An
    // empty list starts at that end and finds nothing.
    return BestOf(
        FromLast ? HousesCount - 1 : 0, FromLast ? -1 : HousesCount, FromLast ? -1 : 1, 999, Bid,
        [&](int32_t i) { return Houses[size_t(i)].House && Candidate(*Houses[size_t(i)].House); },
        [&](int32_t i) {
            // Each worker already assigned costs as much as 5 tiles, which spreads workers over
            // the houses. A site at distance 4 with two workers bids 14 and loses to an unattended
            // one at distance 12.
            return PointDistance(Worker->CurrPosition, Houses[size_t(i)].House->Position) +
                   5.0f * float(Houses[size_t(i)].Assigned);
        });
}

template <typename TRec> void TVynHouseJobList<TRec>::Save(TVynMemoryStream& S) const {
    S.WriteString(FMarker);
    S.WriteInteger(HousesCount);
    for (int32_t i = 0; i < HousesCount; i++) {
        S.WriteInteger(IDOf(Houses[size_t(i)].House, Houses[size_t(i)].LoadedHouseID));
        // The width of Assigned in the record type decides between a byte and an integer. Load
        // makes the same test, so changing the field's type changes the save format.
        if constexpr (sizeof(TRec::Assigned) == 1)
            S.WriteByte(Houses[size_t(i)].Assigned);
        else
            S.WriteInteger(Houses[size_t(i)].Assigned);
    }
}

template <typename TRec> void TVynHouseJobList<TRec>::Load(TVynMemoryStream& S) {
    S.ReadAssert(FMarker);
    const int32_t n = S.ReadCount(4 + int64_t(sizeof(TRec::Assigned)));
    std::vector<TRec> houses(static_cast<size_t>(n));
    for (TRec& h : houses) {
        h.LoadedHouseID = ReadID(S, FMarker);
        if constexpr (sizeof(TRec::Assigned) == 1)
            h.Assigned = S.ReadByte();
        else
            h.Assigned = S.ReadInteger();
        // An empty slot with workers is refused too: DropDone passes over slots without a house,
        // and Put expects nobody to be assigned to a free one.
        if (h.Assigned < 0 || (h.LoadedHouseID == 0 && h.Assigned != 0))
            BadList(FMarker, "bad worker count " + std::to_string(h.Assigned));
    }
    // Reached only when the whole section has been read, so an error leaves the old list intact.
    // The old houses must be released by hand, since the assignment below would just discard their
    // pointers.
    for (auto& h : Houses) CleanUpHousePointer(h.House);
    HousesCount = n;
    Houses = std::move(houses);
}

template <typename TRec> void TVynHouseJobList<TRec>::ResolveReferences() {
    for (TRec& h : Houses) {
        // Like the other lists, this is for one run after each load: the cleared IDs would turn
        // the houses into null on a second run.
        h.House = HouseOfID(h.LoadedHouseID, FMarker);
        h.LoadedHouseID = 0;
    }
}

// The member templates are defined in this source file, so the two record types in use are
// instantiated here for other files to link against.
template class TVynHouseJobList<TBuildHouse>;
template class TVynHouseJobList<TRepairHouse>;

int32_t TVynHouseList::GetAvailableCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < HousesCount; i++)
        if (Houses[size_t(i)].House && Houses[size_t(i)].House->HasBuildMaterial()) n++;
    return n;
}

int32_t TVynHouseList::BestHouseFor(const TVynUnit* Worker, float& Bid) const {
    // Searches from the last record, so of two sites with equal bids the one with the higher index
    // is chosen.
    return Best(Worker, Bid, true, [&](const TVynHouse& H) {
        return H.HasBuildMaterial() && Worker->CanWalkTo(BelowEntrance(&H), 0);
    });
}

void TVynHouseList::GiveTask(int32_t Index, TVynUnit* Worker) {
    TBuildHouse& h = At(Index);
    UnitJobs().BuildHouse(Worker, h.House, Index);
    // A site has no taken state: it stays available, and further workers can join it at a higher
    // bid.
    h.Assigned++;
}

void TVynHouseList::UpdateState() {
    // A destroyed site also leaves here, which gives up the reference that keeps it in its
    // collection.
    DropDone([](const TVynHouse& H) { return H.IsDestroyed || H.IsComplete(); });
}

void TVynRepairList::AddHouseRepair(TVynHouse* House) {
    // A house may be reported again while it is still listed. A second record would split its
    // workers over two counts.
    if (!HasHouse(House)) Put(House);
}

int32_t TVynRepairList::GetAvailableCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < HousesCount; i++)
        if (Houses[size_t(i)].House) n++;
    return n;
}

int32_t TVynRepairList::BestHouseFor(const TVynUnit* Worker, float& Bid) const {
    // Only houses the worker can walk to, as with the other build jobs.
    return Best(Worker, Bid, false,
                [&](const TVynHouse& H) { return Worker->CanWalkTo(BelowEntrance(&H), 0); });
}

void TVynRepairList::GiveTask(int32_t Index, TVynUnit* Worker) {
    TRepairHouse& h = At(Index);
    // 255 is the most a one-byte count can hold. One more would wrap to 0, and DropDone would then
    // take the house for one without workers.
    VYN_ASSERT(h.Assigned < 255, "Too many workers on one repair");
    UnitJobs().BuildHouseRepair(Worker, h.House, Index);
    h.Assigned++;
}

void TVynRepairList::UpdateState() {
    // Switching repair off is enough to end the job, even with damage left, but the record stays
    // until its last worker has gone.
    DropDone([](const TVynHouse& H) { return !H.IsDamaged() || !H.RepairOn || H.IsDestroyed; });
}

// --- The build list ---

TVynBuildList::~TVynBuildList() {
    Clear();
}

void TVynBuildList::Clear() {
    {
        // Each list is swapped with an empty one, and the end of the block destroys the old
        // contents, which releases their workers and houses.
        TVynFieldworksList f;
        FieldworksList.Swap(f);
        TVynHouseList h;
        HouseList.Swap(h);
        TVynHousePlanList p;
        HousePlanList.Swap(p);
        TVynRepairList r;
        RepairList.Swap(r);
    }
    Workers.Clear();
}

void TVynBuildList::AddWorker(TVynUnit* Worker) {
    Workers.Add(Worker);
}

void TVynBuildList::RemWorker(int32_t Index) {
    Workers.Rem(Index);
}

void TVynBuildList::RemoveDeadWorkers() {
    Workers.RemoveDead();
}

int32_t TVynBuildList::GetIdleWorkerCount() const {
    return Workers.IdleCount();
}

TVynUnit* TVynBuildList::GetBestWorker(TVynPoint P) const {
    TVynUnit* best = nullptr;
    float bestDist = 0;
    for (TVynUnit* w : Workers.Items) {
        // Reachability is tested as well as distance, so the nearest worker behind water or a wall
        // loses to a farther one who can get there. With nobody suitable the result is null.
        if (!w->IsIdle() || !w->CanWalkTo(P, 0)) continue;
        const float d = PointDistance(w->CurrPosition, P);
        if (!best || d < bestDist) {
            best = w;
            bestDist = d;
        }
    }
    return best;
}

namespace {
// Few workers choose their jobs; many jobs choose their workers.
template <typename List, typename Avail, typename JobPoint>
void AssignJobs(TVynBuildList& B, List& L, int32_t Count, Avail IsAvailable, JobPoint PointOf,
                int32_t (List::*Best)(const TVynUnit*, float&) const) {
    const int32_t workers = B.GetIdleWorkerCount(), jobs = L.GetAvailableCount();
    if (workers * jobs == 0) return;
    // With 2 idle workers and 5 jobs each worker takes the job nearest to him; with 5 workers and
    // 2 jobs each job calls its nearest worker. Equal numbers go the second way. In both cases the
    // smaller side chooses, which keeps the walks short.
    if (workers < jobs) {
        for (int32_t i = 0; i < B.Workers.Count; i++) {
            TVynUnit* w = B.Workers[i];
            if (!w->IsIdle()) continue;
            float bid;
            // The bids are worked out afresh for each worker, so a job given a moment ago is no
            // longer open, or is dearer by its new worker. A result of -1 leaves the worker idle
            // for the next list.
            const int32_t job = (L.*Best)(w, bid);
            if (job >= 0) L.GiveTask(job, w);
        }
        return;
    }
    // Count is the number of slots, gaps included, so each slot is tested. Here a job gets at most
    // one worker per round, and GetBestWorker must no longer see a worker as idle once he has a
    // task.
    for (int32_t j = 0; j < Count; j++) {
        if (!IsAvailable(j)) continue;
        if (TVynUnit* w = B.GetBestWorker(PointOf(j))) L.GiveTask(j, w);
    }
}
} // namespace

void TVynBuildList::AssignHousePlans() {
    auto& l = HousePlanList;
    AssignJobs(
        *this, l, l.PlansCount, [&](int32_t j) { return l.Plans[size_t(j)].JobStatus == js_Open; },
        [&](int32_t j) { return l.Plans[size_t(j)].Loc; }, &TVynHousePlanList::BestPlanFor);
}

void TVynBuildList::AssignFieldworks() {
    auto& l = FieldworksList;
    AssignJobs(
        *this, l, l.FieldsCount, [&](int32_t j) { return l.Fields[size_t(j)].JobStatus == js_Open; },
        [&](int32_t j) { return l.Fields[size_t(j)].Loc; }, &TVynFieldworksList::BestFieldFor);
}

void TVynBuildList::AssignHouses() {
    auto& l = HouseList;
    AssignJobs(
        *this, l, l.HousesCount,
        [&](int32_t j) { return l.Houses[size_t(j)].House && l.Houses[size_t(j)].House->HasBuildMaterial(); },
        [&](int32_t j) { return BelowEntrance(l.Houses[size_t(j)].House); }, &TVynHouseList::BestHouseFor);
}

void TVynBuildList::AssignRepairs() {
    auto& l = RepairList;
    AssignJobs(
        *this, l, l.HousesCount, [&](int32_t j) { return l.Houses[size_t(j)].House != nullptr; },
        [&](int32_t j) { return BelowEntrance(l.Houses[size_t(j)].House); }, &TVynRepairList::BestHouseFor);
}

void TVynBuildList::AssignWorkerJobs() {
    // Cleaning up comes first, so that no worker is sent to a finished or destroyed house and no
    // dead worker is given a job.
    HouseList.UpdateState();
    RepairList.UpdateState();
    RemoveDeadWorkers();
    // The order is the priority: each list draws on the workers the lists before it left idle, so
    // repairs get whoever remains.
    AssignHousePlans();
    AssignFieldworks();
    AssignHouses();
    AssignRepairs();
}

void TVynBuildList::Save(TVynMemoryStream& S) const {
    // The sections have no directory, so Load must read them in exactly this order.
    Workers.Save(S);
    FieldworksList.Save(S);
    HouseList.Save(S);
    HousePlanList.Save(S);
    RepairList.Save(S);
}

void TVynBuildList::Load(TVynMemoryStream& S) {
    std::vector<int32_t> ids = Workers.ReadIDs(S);
    // All four lists are read before the first swap. An error in the last section therefore leaves
    // the whole build list as it was, and does not mix old and new lists.
    TVynBuildList t;
    t.FieldworksList.Load(S);
    t.HouseList.Load(S);
    t.HousePlanList.Load(S);
    t.RepairList.Load(S);
    FieldworksList.Swap(t.FieldworksList);
    HouseList.Swap(t.HouseList);
    HousePlanList.Swap(t.HousePlanList);
    RepairList.Swap(t.RepairList);
    Workers.Assign(std::move(ids));
}

// Needs the units and houses of the save to be loaded already, since the IDs are looked up among
// the players' objects. An unknown ID fails the load with a stream error.
void TVynBuildList::ResolveReferences() {
    Workers.ResolveReferences();
    FieldworksList.ResolveReferences();
    HouseList.ResolveReferences();
    HousePlanList.ResolveReferences();
    RepairList.ResolveReferences();
}
