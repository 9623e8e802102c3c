/*
 * Holds a list of units, taking a reference with GetUnitPointer in Add and giving it back in Rem
 * or Clear. Count must stay equal to the size of Items. Loading runs ReadIDs, Assign and
 * ResolveReferences in that order; between the last two the entries are null and must not be used.
 */
#include "Vyn_UnitRoster.h"

#include "Vyn_Errors.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Stream.h"
#include "units/Vyn_Units.h"

void TVynUnitRoster::Add(TVynUnit* Unit) {
    Items.push_back(Unit->GetUnitPointer());
    Count++;
}

void TVynUnitRoster::Rem(int32_t Index) {
    VYN_ASSERT(Index >= 0 && Index < Count, FMarker + " index out of range");
    CleanUpUnitPointer(Items[size_t(Index)]);
    Items.erase(Items.begin() + Index);
    Count--;
}

void TVynUnitRoster::RemoveDead() {
    // Backwards, because Rem moves the later entries down and a forward loop would skip one.
    for (int32_t i = Count - 1; i >= 0; i--)
        if (Items[size_t(i)]->IsDeadOrDying()) Rem(i);
}

int32_t TVynUnitRoster::IdleCount() const {
    int32_t n = 0;
    for (const TVynUnit* u : Items)
        if (u->IsIdle()) n++;
    return n;
}

void TVynUnitRoster::Clear() {
    for (int32_t i = Count - 1; i >= 0; i--) DropUnitPointer(Items[size_t(i)]);
    Items.clear();
    Count = 0;
    FLoadedIDs.clear();
}

void TVynUnitRoster::Save(TVynMemoryStream& S) const {
    S.WriteString(FMarker);
    S.WriteInteger(Count);
    // An entry not yet resolved is null, so its loaded ID is written instead.
    for (int32_t i = 0; i < Count; i++)
        S.WriteInteger(Items[size_t(i)] ? Items[size_t(i)]->ID : FLoadedIDs[size_t(i)]);
}

std::vector<int32_t> TVynUnitRoster::ReadIDs(TVynMemoryStream& S) const {
    S.ReadAssert(FMarker);
    const int32_t n = S.ReadCount(4);
    std::vector<int32_t> ids(static_cast<size_t>(n));
    for (int32_t& id : ids) {
        id = S.ReadInteger();
        // GetUnitByID treats 0 as no unit, so no valid entry can have it.
        if (id <= 0) throw EStreamError(FMarker + ": bad unit ID " + std::to_string(id));
    }
    return ids;
}

void TVynUnitRoster::Assign(std::vector<int32_t> IDs) {
    // Must come first, since it also empties FLoadedIDs.
    Clear();
    Count = int32_t(IDs.size());
    Items.assign(IDs.size(), nullptr);
    FLoadedIDs = std::move(IDs);
}

void TVynUnitRoster::ResolveReferences() {
    for (size_t i = 0; i < FLoadedIDs.size(); i++) {
        TVynUnit* u = PlayersContext().GetUnitByID(FLoadedIDs[i]);
        // A damaged save: the load fails with it.
        if (!u || u->UnitType != FKind)
            throw EStreamError(FWrongKind + ": unit " + std::to_string(FLoadedIDs[i]) +
                               (u ? " is of another kind" : " is unknown"));
        Items[i] = u;
    }
    FLoadedIDs.clear();
}
