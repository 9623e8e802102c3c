#pragma once
// The houses of one player: creation by kind, searches for workers, scripts and hit tests, the
// per-tick update that frees destroyed houses nobody refers to, and the "Houses" save section.
#include <cstdint>

#include "Vyn_Houses.h"
#include "Vyn_Lists.h"

class TVynMemoryStream;

class TVynHousesCollection : public TVynList<TVynHouse> {
public:
    // With EntranceX the given X is the entrance's.
    TVynHouse* AddHouse(THouseKind Kind, int32_t X, int32_t Y, int8_t Owner, bool EntranceX);
    TVynHouse* AddHouseWIP(THouseKind Kind, int32_t X, int32_t Y, int8_t Owner);
    TVynHouse* AddToCollection(THouseKind Kind, int32_t X, int32_t Y, int8_t Owner, THouseBuildState State);
    TVynHouse* GetHouse(int32_t Index) const { return Items(Index); }
    void SetOwner(int8_t Owner);
    TVynHouse* HitTest(int32_t X, int32_t Y) const;
    TVynHouse* GetHouseByID(int32_t AID) const;
    // A home for a unit of the kind; claims it (barracks excepted).
    TVynHouse* FindEmptyHouse(TUnitKind Kind, TVynPoint P);
    // With a position (X * Y not 0) the nearest house; otherwise the Index-th (from 1) in list order.
    TVynHouse* FindHouse(THouseKind Kind, int32_t X, int32_t Y, bool CompleteOnly, int32_t Index = 1) const;
    void UpdateResRequest();
    void UpdateState();
    void IncAnimStep();
    int32_t GetTotalPointers() const;
    // The houses whose position lies in the visible tiles, widened by 3 on each side.
    void Paint(const TVynRect& VisibleTiles) const;

    void Save(TVynMemoryStream& S) const;
    // A damaged section raises an error and leaves the collection as it was.
    void Load(TVynMemoryStream& S);
    void ResolveReferences();
};

// The house of the class its kind needs.
TVynHouse* CreateHouseOfKind(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t Owner,
                             THouseBuildState State);
TVynHouse* LoadHouseOfKind(THouseKind Kind, TVynMemoryStream& S);
