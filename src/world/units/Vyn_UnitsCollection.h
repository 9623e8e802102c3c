#pragma once
// The units of one owner: creation by kind, lookups, the "Units" save section and the per-tick
// update that frees dead units nobody refers to any more.
#include <cstdint>
#include <vector>

#include "Vyn_Lists.h"
#include "Vyn_Units.h"

class TVynMemoryStream;

class TVynUnitsCollection : public TVynList<TVynUnit> {
public:
    TVynUnitsCollection() = default;
    ~TVynUnitsCollection() override { Clear(); }

    // Frees every unit; actions and tasks first, so none of them gives back a reference to a unit
    // of the list that is already freed.
    void Clear() override;

    TVynUnit* GetUnit(int32_t Index) const { return Items(Index); }
    TVynUnit* AddUnit(int8_t AOwner, TUnitKind Kind, int32_t X, int32_t Y, bool AutoPlace,
                      uint16_t WalkArea = 0);
    // Units in formation; for warriors a group whose commander is the result (none for other kinds).
    TVynUnit* AddGroup(int8_t AOwner, TUnitKind Kind, int32_t X, int32_t Y, TVynDirection Dir,
                       int32_t UnitsPerRow, int32_t Count, bool MapEditor);
    // Map editor removal: a unit others still refer to is refused with an assertion.
    void RemoveUnit(TVynUnit* Unit);
    void OwnerUpdate(int8_t AOwner);
    TVynUnit* HitTest(int32_t X, int32_t Y, TUnitKind Kind = uk_Any) const;
    TVynUnit* GetUnitByID(int32_t AID) const;
    void GetUnitsInRect(const TVynRect& R, std::vector<TVynUnit*>& List) const;
    TVynUnit* GetClosestUnit(TVynPoint P) const;
    int32_t GetTotalPointers() const;

    void Save(TVynMemoryStream& S) const;
    // A damaged section raises an error and leaves the collection as it was.
    void Load(TVynMemoryStream& S);
    void ResolveReferences();
    // After a load (references resolved): each unit passing a doorway counts in its house's
    // doorway use again, which the save does not hold.
    void CountDoorwayUse() const;
    void UpdateState();
    // The units in the visible tiles, widened by 2 on each side.
    void Paint(const TVynRect& VisibleTiles) const;
};

// The unit of the class for its kind.
TVynUnit* CreateUnitOfKind(int32_t AID, int8_t AOwner, int32_t X, int32_t Y, TUnitKind Kind);
TVynUnit* LoadUnitOfKind(TUnitKind Kind, TVynMemoryStream& S);
