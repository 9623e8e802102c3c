#pragma once
// The house facts built into the game: footprint, order flag, icons, wares and what unlocks each
// kind, plus the tables that tie houses.dat's record order to the kinds.
#include <cstdint>

#include "Vyn_Kinds.h"

constexpr int HOUSE_KIND_COUNT = 31;   // kinds 0..30
constexpr int HOUSE_FILE_RECORDS = 29; // records in houses.dat

struct THouseStaticRow {
    uint8_t BuildArea[4][4]; // top row first: 0 free, 1 covered, 2 covered entrance
    uint8_t OrderFlag;       // 1 when the house makes only what the player orders
    int16_t IconSprite;      // GUI sprite of the kind's icon
    int16_t TabletSprite;    // GUI sprite of the tablet on a planned site
    TWareKind Input[4];
    TWareKind Output[4];
    THouseKind UnlockedBy; // first completion of this kind makes the row's kind available; 0 = from the start
};

// Rows 0 and 1 (none, any) are all zero.
extern const THouseStaticRow HouseStaticTable[HOUSE_KIND_COUNT];

// Each kind's 1-based position in houses.dat (0 for none and any; the market is 30).
extern const uint8_t HouseTextOrder[HOUSE_KIND_COUNT];
// The kind of each houses.dat record in file order; 0 = a record that belongs to no kind.
extern const THouseKind HouseFileOrder[HOUSE_FILE_RECORDS];

// The row of a kind 0..30; another value fails an assertion.
const THouseStaticRow& GetHouseStaticRow(THouseKind Kind);
