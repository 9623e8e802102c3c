/*
 * Checks the loading of houses.dat: a block of beast animations followed by fixed-size house
 * records, which are handed to house kinds through HouseFileOrder. Most tests build a file in
 * memory with markers computed from the record number, write it to a temporary folder, load it and
 * look for the markers in the decoded fields. Others patch single bytes to reach odd workers and
 * bad step counts, cut the file short, or save the loaded data again and compare the bytes. The
 * market is checked separately because its values come from code.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataGen_Common.h"
#include "DataGen_Demo.h"
#include "DataGen_Tables.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_Utils.h"

namespace {

// Copies the raw bytes of V, since fields such as SightRadius start at odd offsets where a direct
// typed store would be misaligned. There is no bounds check: At + sizeof(T) must not exceed the
// size of B.
template <typename T> void Put(std::vector<uint8_t>& B, size_t At, T V) {
    std::memcpy(&B[At], &V, sizeof(T));
}

// A houses.dat whose every record carries markers derived from its file position.
std::vector<uint8_t> MarkedHousesDat() {
    // Bytes without a marker stay zero, so the beast block in front of the records holds
    // animations with no steps.
    std::vector<uint8_t> b(size_t(HOUSES_DAT_SIZE), 0);
    for (int r = 0; r < HOUSE_FILE_RECORDS; r++) {
        // The beast block takes 2 houses * 5 beasts * 3 ages * 70 bytes = 2100, and a record takes
        // 1688. Record 1 therefore starts at 3788.
        size_t o = 2100 + size_t(r) * 1688;
        Put<int16_t>(b, o + 0, int16_t(1000 + r));       // StoneStagePic
        Put<int16_t>(b, o + 2, int16_t(2000 + r));       // WoodStagePic
        Put<int16_t>(b, o + 8, int16_t(3000 + r));       // input slot 1, 1 ware
        // The output table starts at 48, after 4 * 5 two-byte input sprites from offset 8. Slot 4
        // with 5 wares is entry 3 * 5 + 4 = 19, hence byte 38.
        Put<int16_t>(b, o + 48 + 38, int16_t(4000 + r)); // output slot 4, 5 wares
        // An animation is 70 bytes: 30 two-byte steps, the count at 60, then four-byte X and Y
        // offsets at 62 and 66. The remainder keeps the count below 30, so loading gives no
        // warning.
        Put<int16_t>(b, o + 88 + 60, int16_t(r % 30));   // activity 0 step count
        Put<int32_t>(b, o + 88 + 18 * 70 + 66, 500 + r); // activity 18 Y offset
        // Negative for the first ten records, which shows that the byte is read as signed.
        Put<int8_t>(b, o + 1424, int8_t(r - 10));        // DoorOffsetX
        Put<int8_t>(b, o + 1426, int8_t(r + 1));         // DoorPixelX
        Put<int8_t>(b, o + 1427, int8_t(r + 2));         // DoorPixelY
        Put<uint8_t>(b, o + 1528, uint8_t(r + 3));       // WoodCost
        Put<uint8_t>(b, o + 1529, uint8_t(r + 4));       // StoneCost
        // A pile set is 6 points of 8 bytes, so the stone set begins 48 bytes after the wood set.
        Put<int32_t>(b, o + 1530 + 48, 600 + r);         // stone pile 1 X
        Put<int16_t>(b, o + 1636, int16_t(700 + r));     // RestTime
        Put<int8_t>(b, o + 1646, int8_t(r + 5));         // ResProductionX
        Put<int16_t>(b, o + 1649, int16_t(800 + r));     // SightRadius
        Put<int8_t>(b, o + 1651, int8_t(r));             // WorkerUnit
    }
    return b;
}

} // namespace

TEST(HouseDat, FileRecordsGoToTheirKinds) {
    TTempDir dir;
    WriteFileBytes(dir.File("houses.dat"), MarkedHousesDat());
    TVynHouseDatCollection h(dir.File("houses.dat"));
    EXPECT_EQ(int(h.CRC), Adler32OfFile(dir.File("houses.dat")));
    EXPECT_TRUE(h.Warnings.empty());
    for (int r = 0; r < HOUSE_FILE_RECORDS; r++) {
        THouseKind k = HouseFileOrder[r];
        // Records without a kind are passed over by the loader's order table and have nothing to
        // compare.
        if (k == hk_None) continue;
        SCOPED_TRACE(int(k));
        const THouseDatRecord& d = h.GetHouseDat(k).Dat;
        EXPECT_EQ(int(d.StoneStagePic), 1000 + r);
        EXPECT_EQ(int(d.WoodStagePic), 2000 + r);
        EXPECT_EQ(int(d.InputPileSprites[0][0]), 3000 + r);
        EXPECT_EQ(int(d.OutputPileSprites[3][4]), 4000 + r);
        EXPECT_EQ(int(d.Animations[0].Count), r % 30);
        EXPECT_EQ(int(d.Animations[18].MoveY), 500 + r);
        EXPECT_EQ(int(d.DoorOffsetX), r - 10);
        EXPECT_EQ(int(d.DoorPixelX), r + 1);
        EXPECT_EQ(int(d.DoorPixelY), r + 2);
        EXPECT_EQ(int(d.WoodCost), r + 3);
        EXPECT_EQ(int(d.StoneCost), r + 4);
        EXPECT_EQ(int(d.MaterialPiles[1][0].X), 600 + r);
        EXPECT_EQ(int(d.RestTime), 700 + r);
        EXPECT_EQ(int(d.ResProductionX), r + 5);
        EXPECT_EQ(int(d.SightRadius), 800 + r);
        EXPECT_EQ(h.GetHouseDat(k).NameId, r);
        // Each unit of wood or stone counts 50: record 0 costs 3 + 4 = 7 and so needs 350.
        EXPECT_EQ(h.GetHouseDat(k).TotalBuildProgress(), (2 * r + 7) * 50);
        // The worker byte was set to r, so it picks entry r of UnitFileOrder.
        EXPECT_EQ(h.GetHouseDat(k).WorkerKind(), UnitFileOrder[r]);
    }
    // The 27th record belongs to no kind, and the market's data does not come from the file.
    for (int k = 0; k < HOUSE_KIND_COUNT; k++)
        EXPECT_NE(int(h.GetHouseDat(THouseKind(k)).Dat.StoneStagePic), 1026);
    EXPECT_EQ(int(h.GetHouseDat(hk_Market).Dat.StoneStagePic), 150);
    EXPECT_EQ(h.GetHouseDat(hk_Market).NameId, 29);
}

TEST(HouseDat, BeastBlockOffsets) {
    TTempDir dir;
    std::vector<uint8_t> b = MarkedHousesDat();
    for (int hs = 1; hs <= 2; hs++)
        for (int beast = 1; beast <= 5; beast++)
            for (int age = 1; age <= 3; age++) {
                // For house 2, beast 3, age 2 the offset is 1050 + 420 + 70 = 1540, and the first
                // step there is marked 232. The first half belongs to the swine stable, the second
                // to the horse stable.
                size_t o = 1050 * (hs - 1) + 210 * (beast - 1) + 70 * (age - 1);
                Put<int16_t>(b, o, int16_t(hs * 100 + beast * 10 + age));
                Put<int16_t>(b, o + 60, int16_t(beast + age));
            }
    WriteFileBytes(dir.File("houses.dat"), b);
    TVynHouseDatCollection h(dir.File("houses.dat"));
    for (int beast = 1; beast <= 5; beast++)
        for (int age = 1; age <= 3; age++) {
            EXPECT_EQ(int(h.BeastAnimation(hk_SwineStable, beast, age).Step[0]), 100 + beast * 10 + age);
            EXPECT_EQ(int(h.BeastAnimation(hk_HorseStable, beast, age).Step[0]), 200 + beast * 10 + age);
            EXPECT_EQ(int(h.BeastAnimation(hk_HorseStable, beast, age).Count), beast + age);
        }
}

TEST(HouseDat, TheMarketIsDefinedInCode) {
    TTempDir dir;
    WriteFileBytes(dir.File("houses.dat"), MarkedHousesDat());
    TVynHouseDatCollection h(dir.File("houses.dat"));
    const TVynHouseDatClass& m = h.GetHouseDat(hk_Market);
    EXPECT_EQ(int(m.Dat.WorkerUnit), -1);
    EXPECT_EQ(m.WorkerKind(), uk_None);
    // At 50 per unit of material this means 11 units of wood and stone together.
    EXPECT_EQ(m.TotalBuildProgress(), 550);
    EXPECT_EQ(int(m.Dat.SightRadius), 10);
    EXPECT_EQ(int(m.Dat.InputPileSprites[0][4]), 158);
    EXPECT_EQ(int(m.Dat.MaterialPiles[0][1].X), -62);
    EXPECT_EQ(int(m.Dat.MaterialPiles[1][5].Y), 16);
    EXPECT_EQ(int(m.Dat.Animations[10].Step[2]), 1158);
    EXPECT_EQ(int(m.Dat.Animations[18].Count), 6);
    EXPECT_EQ(int(m.Dat.Animations[18].MoveX), -82);
    // An activity the market does not define keeps a count of zero.
    EXPECT_EQ(int(m.Dat.Animations[7].Count), 0);
    EXPECT_TRUE(m.AcceptsWares());
    EXPECT_FALSE(m.ProducesWares());

    TVynAnimation b1 = h.BeastAnimation(hk_Market, 1, 3); // whatever the age
    EXPECT_EQ(int(b1.Count), 30);
    EXPECT_EQ(int(b1.Step[0]), 1723 + 278);
    EXPECT_EQ(int(b1.Step[29]), 1723 + 279);
    EXPECT_EQ(int(b1.MoveX), -93);
    EXPECT_EQ(int(h.BeastAnimation(hk_Market, 2, 1).Step[9]), 1723 + 257);
    const TVynAnimation empty{};
    for (int beast = 3; beast <= 5; beast++) {
        TVynAnimation a = h.BeastAnimation(hk_Market, beast, 1);
        // Comparing raw bytes also proves that the steps and offsets are zero, not just the count.
        EXPECT_EQ(std::memcmp(&a, &empty, sizeof(a)), 0) << beast;
    }
    // Beast animations exist for three houses only. For the stables the beast must be 1 to 5 and
    // the age 1 to 3; numbers outside that are refused before they can index the block.
    EXPECT_THROW(h.BeastAnimation(hk_Farm, 1, 1), EAssertionFailed);
    EXPECT_THROW(h.BeastAnimation(hk_SwineStable, 0, 1), EAssertionFailed);
    EXPECT_THROW(h.BeastAnimation(hk_SwineStable, 6, 1), EAssertionFailed);
    EXPECT_THROW(h.BeastAnimation(hk_HorseStable, 1, 4), EAssertionFailed);
    EXPECT_THROW(h.GetHouseDat(THouseKind(31)), EAssertionFailed);
}

TEST(HouseDat, KindProperties) {
    TTempDir dir;
    std::vector<uint8_t> b = MarkedHousesDat();
    // Worker bytes: a skipped record, past the table, and none.
    Put<int8_t>(b, 2100 + 0 * 1688 + 1651, 28); // sawmill
    // The unit table must not be indexed with 41 or -1; both give uk_None, as does an entry that
    // the table skips.
    Put<int8_t>(b, 2100 + 1 * 1688 + 1651, 41); // iron smelter
    Put<int8_t>(b, 2100 + 2 * 1688 + 1651, -1); // weapon smithy
    WriteFileBytes(dir.File("houses.dat"), b);
    TVynHouseDatCollection h(dir.File("houses.dat"));
    EXPECT_EQ(h.GetHouseDat(hk_Sawmill).WorkerKind(), uk_None);
    EXPECT_EQ(h.GetHouseDat(hk_IronSmelter).WorkerKind(), uk_None);
    EXPECT_EQ(h.GetHouseDat(hk_WeaponSmithy).WorkerKind(), uk_None);
    // The coal mine is file record 3 and keeps its marker 3 as worker byte, so this odd pairing
    // comes from the test data.
    EXPECT_EQ(h.GetHouseDat(hk_CoalMine).WorkerKind(), uk_AnimalBreeder); // 0-based unit record 3

    for (THouseKind k : {hk_None, hk_Any}) {
        const TVynHouseDatClass& c = h.GetHouseDat(k);
        EXPECT_FALSE(c.IsValid());
        EXPECT_EQ(c.DisplayName(), "N/A");
        EXPECT_EQ(c.InputWares(), 0u);
        EXPECT_EQ(c.OutputWares(), 0u);
        EXPECT_EQ(c.IconSprite(), 0);
        EXPECT_EQ(c.PlanMarkerSprite(), 0);
        EXPECT_EQ(c.WorkerKind(), uk_None);
        for (auto& row : c.BuildArea())
            for (uint8_t v : row) EXPECT_EQ(v, 0);
    }
    const TVynHouseDatClass& store = h.GetHouseDat(hk_Store);
    EXPECT_TRUE(store.AcceptsWares());
    EXPECT_FALSE(store.ProducesWares());
    // The store and the barracks hold a single group value here, while the inn below packs four
    // ware numbers, one to a byte.
    EXPECT_EQ(store.InputWares(), uint32_t(wk_All));
    EXPECT_EQ(h.GetHouseDat(hk_Barracks).InputWares(), uint32_t(wk_Warfare));
    EXPECT_EQ(h.GetHouseDat(hk_Inn).InputWares(), 0x1C090E0Bu); // bread, sausages, wine, fish
    EXPECT_TRUE(h.GetHouseDat(hk_Sawmill).ProducesWares());
    EXPECT_FALSE(h.GetHouseDat(hk_Tower).ProducesWares());
    EXPECT_FALSE(h.GetHouseDat(hk_Quarry).AcceptsWares());
    EXPECT_TRUE(h.GetHouseDat(hk_WeaponSmithy).ProducesByOrder());
    EXPECT_EQ(h.GetHouseDat(hk_Sawmill).UnlockedBy(), hk_Woodcutters);
    EXPECT_EQ(h.GetHouseDat(hk_School).IconSprite(), 314);
    EXPECT_EQ(h.GetHouseDat(hk_School).PlanMarkerSprite(), 264);
    // Without a text library a valid kind's name is the out-of-range text of its name id.
    EXPECT_EQ(h.GetHouseDat(hk_Sawmill).DisplayName(), "~~~String 0 out of range!~~~");
}

TEST(HouseDat, StepCountsAreBoundedByTheRecord) {
    TTempDir dir;
    std::vector<uint8_t> b = MarkedHousesDat();
    // One more than the 30 steps an animation can hold, so the count must be cut to 30. The
    // negative count below must become 0, and each correction adds one warning.
    Put<int16_t>(b, 2100 + 4 * 1688 + 88 + 3 * 70 + 60, 31); // iron mine, activity 3
    Put<int16_t>(b, 210 + 60, -2);                           // swine stable beast 2 age 1
    WriteFileBytes(dir.File("houses.dat"), b);
    TVynHouseDatCollection h(dir.File("houses.dat"));
    EXPECT_EQ(int(h.GetHouseDat(hk_IronMine).Dat.Animations[3].Count), 30);
    EXPECT_EQ(int(h.BeastAnimation(hk_SwineStable, 2, 1).Count), 0);
    EXPECT_EQ(h.Warnings.size(), 2u);
}

TEST(HouseDat, MissingAndShortFiles) {
    TTempDir dir;
    // A missing file fails an assertion, whereas a file that is too short raises a stream error
    // that names it.
    EXPECT_THROW(TVynHouseDatCollection(dir.File("houses.dat")), EAssertionFailed);
    std::vector<uint8_t> b = HousesDatBytes(DemoHousesDat());
    // Empty, one byte short of the whole beast block, and one byte short of the whole file.
    for (size_t len : {size_t(0), size_t(2099), size_t(HOUSES_DAT_SIZE - 1)}) {
        WriteFileBytes(dir.File("houses.dat"), std::vector<uint8_t>(b.begin(), b.begin() + len));
        try {
            TVynHouseDatCollection h(dir.File("houses.dat"));
            FAIL() << "a short houses.dat loaded, length " << len;
        } catch (const EStreamError& e) {
            EXPECT_NE(std::string(e.what()).find("houses.dat"), std::string::npos) << e.what();
        }
    }
}

TEST(HouseDat, DemoSaveLoadSaveAndExport) {
    TTempDir dir;
    TGenHousesDat demo = DemoHousesDat();
    std::vector<uint8_t> bytes = HousesDatBytes(demo);
    ASSERT_EQ(bytes.size(), size_t(HOUSES_DAT_SIZE));
    SaveDataBytes(dir.File("houses.dat"), bytes);
    TVynHouseDatCollection h(dir.File("houses.dat"));
    EXPECT_TRUE(h.Warnings.empty());

    TGenHousesDat again;
    std::memcpy(again.BeastBlock, h.BeastBlock, sizeof(again.BeastBlock));
    // Records without a kind cannot be fetched, so they keep their defaults in the copy. The byte
    // comparison passes only while the demo leaves those records at the defaults too.
    for (int r = 0; r < HOUSE_FILE_RECORDS; r++)
        if (HouseFileOrder[r] != hk_None) again.Records[r] = h.GetHouseDat(HouseFileOrder[r]).Dat;
    EXPECT_EQ(HousesDatBytes(again), bytes);

    // Every house has costs, a sight radius and an entrance; working houses have a worker.
    for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++) {
        const TVynHouseDatClass& c = h.GetHouseDat(THouseKind(k));
        EXPECT_GT(c.Dat.WoodCost + c.Dat.StoneCost, 0) << k;
        EXPECT_GT(int(c.Dat.SightRadius), 0) << k;
        // Only producing houses must have a worker; the market, for one, has none.
        if (c.ProducesWares()) {
            EXPECT_NE(c.WorkerKind(), uk_None) << k;
        }
    }
    EXPECT_EQ(h.GetHouseDat(hk_Woodcutters).WorkerKind(), uk_Woodcutter);

    h.ExportCSV(dir.File("Export/houses.dat.csv"));
    std::string csv = ReadFileText(dir.File("Export/houses.dat.csv"));
    size_t lines = 0;
    for (size_t p = 0; (p = csv.find("\r\n", p)) != std::string::npos; p += 2) lines++;
    // One header line, then six lines for each of the 31 kinds: 187 in all.
    EXPECT_EQ(lines, 1u + 31u * 6u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(csv.rfind("House name;WoodCost;StoneCost;ResProductionX\r\nN/A;0;0;0;\r\n0;0;0;0;\r\n", 0), 0u);
}
