#pragma once
// One house of one player on the map, shared through its reference count.
#include <cstdint>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

class TVynHouseDatClass;

// The kind table of the loaded game data; fails an assertion while none is loaded.
const TVynHouseDatClass& HouseDatOf(THouseKind Kind);

enum THouseBuildState : uint8_t {
    hbs_Site,
    hbs_Wood,
    hbs_Stone,
    hbs_Done
};

class TVynHouse {
public:
    TVynHouse(int32_t AID, THouseKind Kind, int32_t X, int32_t Y, int8_t AOwner, THouseBuildState State);
    virtual ~TVynHouse() = default;
    TVynHouse(const TVynHouse&) = delete;
    TVynHouse& operator=(const TVynHouse&) = delete;

    int32_t ID;
    THouseKind HouseKind;
    TVynPoint Position; // column 3 of the bottom row of the footprint
    THouseBuildState BuildState;
    int8_t Owner;
    bool HasWorker = false;
    bool IsDestroyed = false;
    int32_t ReferenceCount = 0;

    TVynHouse* GetHousePointer();
    // Below a count of 1 raises ELocError "House remove pointer for " + the kind's name.
    void ReleaseHousePointer();
    // Position moved by the kind's door offset; 0 while no house table is loaded.
    TVynPoint GetEntrance() const;
    bool IsComplete() const { return BuildState == hbs_Done; }
};
