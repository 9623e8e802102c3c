#pragma once
// A player's units of one kind, each held by a counted reference: the serfs of the deliveries and
// the workers of the build list. Saved as a marker, a count and the unit IDs.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"

class TVynMemoryStream;
class TVynUnit;

class TVynUnitRoster {
public:
    // WrongKind: the load error when a loaded ID names no unit or a unit of another kind.
    TVynUnitRoster(TUnitKind AKind, std::string AMarker, std::string AWrongKind)
        : FKind(AKind), FMarker(std::move(AMarker)), FWrongKind(std::move(AWrongKind)) {}
    ~TVynUnitRoster() { Clear(); }
    TVynUnitRoster(const TVynUnitRoster&) = delete;
    TVynUnitRoster& operator=(const TVynUnitRoster&) = delete;

    int32_t Count = 0;
    std::vector<TVynUnit*> Items; // counted

    TVynUnit* operator[](int32_t Index) const { return Items[size_t(Index)]; }
    void Add(TVynUnit* Unit);
    void Rem(int32_t Index);
    // From the last to the first, those dead or dying.
    void RemoveDead();
    int32_t IdleCount() const;
    void Clear();

    void Save(TVynMemoryStream& S) const;
    // Reads the section; nothing changes until Assign.
    std::vector<int32_t> ReadIDs(TVynMemoryStream& S) const;
    // Replaces the units with the IDs read, resolved by ResolveReferences.
    void Assign(std::vector<int32_t> IDs);
    void ResolveReferences();

private:
    TUnitKind FKind;
    std::string FMarker, FWrongKind;
    std::vector<int32_t> FLoadedIDs;
};
