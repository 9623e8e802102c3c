/*
 * Checks the compiled-in house tables against literal values. It looks at single rows through the
 * checked accessor, then walks the raw tables as a whole: each house needs one entrance cell and a
 * chain of unlocks that ends at the store, and the two order tables must be inverse to each other.
 * No fixture or loading is needed, since the tables are static data.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Vyn_Errors.h"
#include "Vyn_ResourceHouseTable.h"

TEST(HouseStaticTable, RowsHoldTheTableValues) {
    const THouseStaticRow& smithy = GetHouseStaticRow(hk_ArmorSmithy);
    const uint8_t area[4][4] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {1, 1, 1, 1}, {1, 2, 1, 1}};
    EXPECT_EQ(std::memcmp(smithy.BuildArea, area, 16), 0);
    EXPECT_EQ(smithy.OrderFlag, 1);
    EXPECT_EQ(smithy.IconSprite, 311);
    EXPECT_EQ(smithy.TabletSprite, 261);
    EXPECT_EQ(smithy.Input[0], wk_Coal);
    EXPECT_EQ(smithy.Input[1], wk_Steel);
    EXPECT_EQ(smithy.Output[1], wk_IronArmor);
    EXPECT_EQ(smithy.UnlockedBy, hk_IronSmelter);

    const THouseStaticRow& wood = GetHouseStaticRow(hk_Woodcutters);
    EXPECT_EQ(wood.BuildArea[3][2], 2);
    EXPECT_EQ(wood.IconSprite, 310);
    EXPECT_EQ(wood.Output[0], wk_Trunk);
    EXPECT_EQ(wood.UnlockedBy, hk_Quarry);

    EXPECT_EQ(GetHouseStaticRow(hk_Store).Input[0], wk_All);
    EXPECT_EQ(GetHouseStaticRow(hk_Store).Output[0], wk_All);
    EXPECT_EQ(GetHouseStaticRow(hk_Store).UnlockedBy, hk_None);
    EXPECT_EQ(GetHouseStaticRow(hk_Barracks).Input[0], wk_Warfare);
    const THouseStaticRow& inn = GetHouseStaticRow(hk_Inn);
    EXPECT_EQ(inn.Input[3], wk_Fish);
    EXPECT_EQ(GetHouseStaticRow(hk_WeaponSmithy).Output[2], wk_Crossbow);

    for (THouseKind k : {hk_None, hk_Any}) {
        const THouseStaticRow& r = GetHouseStaticRow(k);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
        // Comparing raw bytes covers every field at once, so a field added to the row later is
        // checked here too.
        for (size_t i = 0; i < sizeof(r); i++) EXPECT_EQ(b[i], 0);
    }
    // The accessor checks its index and throws, whereas the tests below index HouseStaticTable
    // directly and must keep to valid kinds.
    EXPECT_THROW(GetHouseStaticRow(THouseKind(31)), EAssertionFailed);
}

TEST(HouseStaticTable, EveryHouseHasOneEntranceAndIsUnlockedFromTheStore) {
    for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++) {
        SCOPED_TRACE(k);
        const THouseStaticRow& r = HouseStaticTable[k];
        int entrances = 0;
        for (auto& row : r.BuildArea)
            for (uint8_t c : row) entrances += c == 2;
        EXPECT_EQ(entrances, 1);
        // Following UnlockedBy ends at the store, which is available from the start.
        int cur = k, steps = 0;
        // The cap of 40 steps keeps a cycle from looping for ever. A cycle cannot contain the
        // store, whose UnlockedBy is hk_None, so the check below then fails.
        while (HouseStaticTable[cur].UnlockedBy != hk_None && steps++ < 40)
            cur = HouseStaticTable[cur].UnlockedBy;
        EXPECT_EQ(cur, hk_Store);
    }
}

TEST(HouseStaticTable, FileOrderAndTextOrderAgree) {
    int records = 0;
    for (int r = 0; r < HOUSE_FILE_RECORDS; r++) {
        THouseKind k = HouseFileOrder[r];
        if (k == hk_None) {
            EXPECT_EQ(r, 26); // the 27th record belongs to no kind
            continue;
        }
        // Text numbers count from 1 and records from 0: record 0 has text number 1. The hole at
        // record 26 still uses up number 27.
        EXPECT_EQ(HouseTextOrder[k], r + 1) << "kind " << int(k);
        records++;
    }
    EXPECT_EQ(records, 28);
    EXPECT_EQ(HouseTextOrder[hk_Market], 30); // not in the file
    EXPECT_EQ(HouseTextOrder[hk_None], 0);
    EXPECT_EQ(HouseTextOrder[hk_Any], 0);
}
