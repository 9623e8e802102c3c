/*
 * Makes houses of the class their kind needs, keeps them in a list, and runs the per-tick work,
 * searches, drawing and saving over that list. A new house gets its ID, is built and placed, and
 * only then joins the list. A destroyed house stays in the list while its ReferenceCount is above
 * 0, so the searches that must not return one test IsDestroyed themselves. After a load,
 * ResolveReferences has to run before the actions' house pointers are used.
 */
#include "Vyn_HousesCollection.h"

#include <memory>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_Stream.h"
#include "Vyn_WorldLists.h"
#include "houses/Vyn_HouseKinds.h"

namespace {
// The kind byte and the fixed fields of a house record without an action.
constexpr int64_t MIN_HOUSE_RECORD =
    1 + 1 + 4 + 1 + 1 + 3 + 4 + 3 + 4 + 8 + 4 + 8 + 1 + 8 + 2 + 12 + 1 + 1 + 1;
} // namespace

TVynHouse* CreateHouseOfKind(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t Owner,
                             THouseBuildState State) {
    // The house is held here until Place has returned, so an exception from Place frees it. The
    // caller then gets a plain pointer and owns it.
    std::unique_ptr<TVynHouse> h;
    switch (Kind) {
    case hk_Barracks:
        h = std::make_unique<TVynHouseBarracks>(AID, Kind, X, Y, Owner, State);
        break;
    case hk_Inn:
        h = std::make_unique<TVynHouseInn>(AID, Kind, X, Y, Owner, State);
        break;
    case hk_Market:
        h = std::make_unique<TVynHouseMarket>(AID, Kind, X, Y, Owner, State);
        break;
    case hk_School:
        h = std::make_unique<TVynHouseSchool>(AID, Kind, X, Y, Owner, State);
        break;
    case hk_HorseStable:
    case hk_SwineStable:
        h = std::make_unique<TVynHouseSwineStable>(AID, Kind, X, Y, Owner, State);
        break;
    case hk_Store:
        h = std::make_unique<TVynHouseStore>(AID, Kind, X, Y, Owner, State);
        break;
    case hk_Tower:
        h = std::make_unique<TVynHouseTower>(AID, Kind, X, Y, Owner, State);
        break;
    case hk_Woodcutters:
        h = std::make_unique<TVynHouseWoodcutters>(AID, Kind, X, Y, Owner, State);
        break;
    default:
        h = std::make_unique<TVynHouse>(AID, Kind, X, Y, Owner, State);
        break;
    }
    h->Place();
    return h.release();
}

// The cases must match CreateHouseOfKind: each class reads its own record, so a kind that is built
// as one class and loaded as another would misread the stream. Place is not called here.
TVynHouse* LoadHouseOfKind(THouseKind Kind, TVynMemoryStream& S) {
    switch (Kind) {
    case hk_Barracks:
        return new TVynHouseBarracks(S);
    case hk_Inn:
        return new TVynHouseInn(S);
    case hk_Market:
        return new TVynHouseMarket(S);
    case hk_School:
        return new TVynHouseSchool(S);
    case hk_HorseStable:
    case hk_SwineStable:
        return new TVynHouseSwineStable(S);
    case hk_Store:
        return new TVynHouseStore(S);
    case hk_Tower:
        return new TVynHouseTower(S);
    case hk_Woodcutters:
        return new TVynHouseWoodcutters(S);
    default:
        return new TVynHouse(S);
    }
}

TVynHouse* TVynHousesCollection::AddHouse(THouseKind Kind, int32_t X, int32_t Y, int8_t Owner,
                                          bool EntranceX) {
    // The door lies DoorOffsetX columns from the house position, so an entrance at X 20 with an
    // offset of 1 puts the house at X 19.
    if (EntranceX) X -= HouseDatOf(Kind).Dat.DoorOffsetX;
    return AddToCollection(Kind, X, Y, Owner, hbs_Done);
}

TVynHouse* TVynHousesCollection::AddHouseWIP(THouseKind Kind, int32_t X, int32_t Y, int8_t Owner) {
    return AddToCollection(Kind, X, Y, Owner, hbs_Site);
}

TVynHouse* TVynHousesCollection::AddToCollection(THouseKind Kind, int32_t X, int32_t Y, int8_t Owner,
                                                 THouseBuildState State) {
    VYN_ASSERT(Kind >= HOUSE_MIN && Kind <= HOUSE_MAX, "Assertion failure");
    TVynHouse* h = CreateHouseOfKind(GameContext().NextID(), Kind, X, Y, Owner, State);
    Add(h);
    return h;
}

void TVynHousesCollection::SetOwner(int8_t Owner) {
    for (TVynHouse* h : FItems) h->Owner = Owner;
}

TVynHouse* TVynHousesCollection::HitTest(int32_t X, int32_t Y) const {
    for (TVynHouse* h : FItems)
        if (h->HitTest(X, Y) && !h->IsDestroyed) return h;
    return nullptr;
}

// Unlike HitTest, this also finds a destroyed house that is still in the list, so a caller that
// needs a standing one must check IsDestroyed.
TVynHouse* TVynHousesCollection::GetHouseByID(int32_t AID) const {
    for (TVynHouse* h : FItems)
        if (h->ID == AID) return h;
    return nullptr;
}

TVynHouse* TVynHousesCollection::FindEmptyHouse(TUnitKind Kind, TVynPoint P) {
    TVynHouse* best = nullptr;
    float bestD = 0;
    for (TVynHouse* h : FItems) {
        const bool barracks = h->HouseKind == hk_Barracks;
        if (HouseDatOf(h->HouseKind).WorkerKind() != Kind || h->HasWorker || h->IsDestroyed ||
            !h->IsComplete() || (barracks && !h->WareDeliveryOn))
            continue;
        // The factor makes barracks a last resort: one at distance 2 bids 2000 and loses to a
        // workshop at distance 500. With equal bids the house earlier in the list stays.
        const float d = OctileDistance(P, h->Position) * (barracks ? 1000.0f : 1.0f);
        // An explicit "none yet": a house right at the point is a choice like any other.
        if (!best || d < bestD) {
            best = h;
            bestD = d;
        }
    }
    // Claiming at once keeps a second unit from being sent to the same house before the first
    // arrives. Barracks stay unclaimed because they take in many units.
    if (best && best->HouseKind != hk_Barracks) best->HasWorker = true;
    return best;
}

TVynHouse* TVynHousesCollection::FindHouse(THouseKind Kind, int32_t X, int32_t Y, bool CompleteOnly,
                                           int32_t Index) const {
    // A zero in either coordinate selects the search by Index. That search counts only houses that
    // pass the filter below, so Index 2 is the second match and not the second house in the list.
    const bool byPosition = X * Y != 0;
    VYN_ASSERT(!byPosition || Index == 1, "Can't find house basing both on Position and Index");
    TVynHouse* best = nullptr;
    float bestD = 0;
    int32_t n = 0;
    for (TVynHouse* h : FItems) {
        if ((Kind != hk_Any && h->HouseKind != Kind) || (CompleteOnly && !h->IsComplete()) || h->IsDestroyed)
            continue;
        if (byPosition) {
            const float d = PointDistance(h->Position, MakePoint(uint16_t(X), uint16_t(Y)));
            if (!best || d < bestD) {
                best = h;
                bestD = d;
            }
        } else if (++n == Index)
            return h;
    }
    return best;
}

void TVynHousesCollection::UpdateResRequest() {
    for (TVynHouse* h : FItems)
        if (h->IsComplete() && !h->IsDestroyed) h->UpdateResRequest();
}

void TVynHousesCollection::UpdateState() {
    // Runs from the end because Delete shortens the list: the houses still to be visited keep
    // their indices. A destroyed house with references left is tried again on the next call.
    for (int32_t i = Count() - 1; i >= 0; i--) {
        TVynHouse* h = FItems[size_t(i)];
        if (!h->IsDestroyed)
            h->UpdateState();
        else if (SW_FREE_DEAD_OBJECTS && h->ReferenceCount == 0)
            Delete(i);
    }
}

void TVynHousesCollection::IncAnimStep() {
    for (TVynHouse* h : FItems) h->IncAnimStep();
}

int32_t TVynHousesCollection::GetTotalPointers() const {
    int32_t n = 0;
    for (TVynHouse* h : FItems) n += h->ReferenceCount;
    return n;
}

void TVynHousesCollection::Paint(const TVynRect& VisibleTiles) const {
    // Position is in the bottom row of a footprint up to four rows high. With the last visible row
    // at 40, a house at row 43 still reaches row 40 with its top.
    const TVynRect r = GrowRect(VisibleTiles, 3);
    for (TVynHouse* h : FItems)
        if (!h->IsDestroyed && PointInRect(h->Position, r)) h->Paint();
}

void TVynHousesCollection::Save(TVynMemoryStream& S) const {
    S.WriteString("Houses");
    S.WriteInteger(0);
    S.WriteInteger(Count());
    for (TVynHouse* h : FItems) {
        // The kind goes ahead of the house's own record because Load must choose the class before
        // it can construct the house.
        S.WriteByte(h->HouseKind);
        h->Save(S);
    }
}

void TVynHousesCollection::Load(TVynMemoryStream& S) {
    S.ReadAssert("Houses");
    S.ReadInteger(); // reserved
    const int32_t n = S.ReadCount(MIN_HOUSE_RECORD);
    LoadWorldList(
        *this, S, n, "Houses",
        [](uint8_t Kind, TVynMemoryStream& St) {
            // Checked before the cast, so that a damaged byte raises a stream error and does not
            // fall into the default case as a plain house.
            if (Kind < HOUSE_MIN || Kind > HOUSE_MAX)
                throw EStreamError("Houses: unknown house kind " + std::to_string(Kind));
            return LoadHouseOfKind(THouseKind(Kind), St);
        },
        [](const TVynHouse& H) { return uint8_t(H.HouseKind); });
}

void TVynHousesCollection::ResolveReferences() {
    for (TVynHouse* h : FItems) {
        h->ResolveReferences();
        if (h->Action) {
            // An action always belongs to its own house; the ID saved for it says so.
            h->Action->House = h;
            h->Action->LoadedHouseID = 0;
        }
    }
}
