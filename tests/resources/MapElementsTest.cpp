/*
 * Writes generated mapelem.dat files to a temporary folder, loads them with TVynMapElements and
 * inspects the result. The records land in the global table gMapElem, while the loader object
 * keeps the checksum, the warnings and the two index lists between object ids and valid ids.
 * Because the table outlives each loader, the fixture resets it around every test. The cases cover
 * field offsets, validity, repaired step counts, failed loads and a full round trip.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataGen_Common.h"
#include "DataGen_Demo.h"
#include "DataGen_Tables.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_Utils.h"

namespace {

// gMapElem is shared by the whole process. Resetting it before a test gives a zero table to start
// from, and resetting it afterwards keeps these records out of other tests.
struct MapElementsTest : ::testing::Test {
    void SetUp() override { ResetMapElements(); }
    void TearDown() override { ResetMapElements(); }
    TTempDir Dir;
};

} // namespace

TEST_F(MapElementsTest, ReadsFlagsAtTheirOffsets) {
    std::vector<uint8_t> bytes = MapElemDatBytes(TGenMapElements());
    // 254 records of 99 bytes make 25146.
    ASSERT_EQ(bytes.size(), size_t(25146));
    // Records are 99 bytes long, so most fields lie at unaligned addresses. memcpy writes them
    // without an unaligned store.
    auto put32 = [&](size_t At, int32_t V) { std::memcpy(&bytes[At], &V, 4); };
    auto put16 = [&](size_t At, int16_t V) { std::memcpy(&bytes[At], &V, 2); };
    const size_t r = 7 * 99; // record 7
    put16(r + 0, 42);        // first step
    put16(r + 60, 3);        // step count
    put32(r + 62, -5);       // X offset
    put32(r + 66, 6);        // Y offset
    put32(r + 74, 1);        // DiagonalBlocked
    put32(r + 78, 2);        // AllBlocked
    put32(r + 82, 3);        // FieldCrop
    put32(r + 90, 4);        // BlocksPlantingNearby
    put32(r + 95, 5);        // CanBeRemoved
    // 253 * 99 + 95 = 25142, and the four bytes from there end exactly at the file's size of
    // 25146.
    put32(253 * 99 + 95, 9); // the last record's last field
    WriteFileBytes(Dir.File("mapelem.dat"), bytes);

    TVynMapElements me;
    ASSERT_TRUE(me.LoadFromFile(Dir.File("mapelem.dat")));
    const TVynMapElement& e = gMapElem[7];
    // The written values are all different, so a field read from a neighbour's offset shows up as
    // a wrong number.
    EXPECT_EQ(int(e.Anim.Step[0]), 42);
    EXPECT_EQ(int(e.Anim.Count), 3);
    EXPECT_EQ(int(e.Anim.MoveX), -5);
    EXPECT_EQ(int(e.Anim.MoveY), 6);
    EXPECT_EQ(int(e.DiagonalBlocked), 1);
    EXPECT_EQ(int(e.AllBlocked), 2);
    EXPECT_EQ(int(e.FieldCrop), 3);
    EXPECT_EQ(int(e.BlocksPlantingNearby), 4);
    EXPECT_EQ(int(e.CanBeRemoved), 5);
    EXPECT_EQ(int(gMapElem[253].CanBeRemoved), 9);
    EXPECT_EQ(int(me.CRC), Adler32OfFile(Dir.File("mapelem.dat")));
}

TEST_F(MapElementsTest, ValidListRules) {
    TGenMapElements g;
    g.Records[0].Anim = GenAnimation(5, 2); // id 0 is never valid
    g.Records[3].Anim = GenAnimation(5, 1); // valid
    g.Records[4].Anim = GenAnimation(5, 0); // count 0: not valid although its step is set
    // The step is set by hand so that the zero count is the one reason for the refusal.
    g.Records[4].Anim.Step[0] = 5;
    g.Records[5].Anim = GenAnimation(0, 2);  // first step 0: not valid
    g.Records[6].Anim = GenAnimation(-3, 2); // negative first step: not valid
    g.Records[9].Anim = GenAnimation(1, 4);  // valid
    g.Records[253].Anim = GenAnimation(8, 1);
    SaveDataBytes(Dir.File("mapelem.dat"), MapElemDatBytes(g));

    TVynMapElements me;
    ASSERT_TRUE(me.LoadFromFile(Dir.File("mapelem.dat")));
    // The list packs the valid ids in ascending order: 3, 9 and 253 take places 0, 1 and 2, and
    // ObjectToValid leads back from an id to its place.
    ASSERT_EQ(me.ValidCount, 3);
    EXPECT_EQ(int(me.ValidToObject[0]), 3);
    EXPECT_EQ(int(me.ValidToObject[1]), 9);
    EXPECT_EQ(int(me.ValidToObject[2]), 253);
    for (int k = 0; k < me.ValidCount; k++) EXPECT_EQ(me.ObjectToValid[me.ValidToObject[k]], k);
    // Records 254 and 255 are not in the file and stay zero.
    const TVynMapElement zero{};
    EXPECT_EQ(std::memcmp(&gMapElem[254], &zero, sizeof(zero)), 0);
    EXPECT_EQ(std::memcmp(&gMapElem[OBJ_NONE], &zero, sizeof(zero)), 0);
}

TEST_F(MapElementsTest, StepCountsAreBoundedByTheRecord) {
    TGenMapElements g;
    g.Records[10].Anim = GenAnimation(1, 3);
    // A record has room for 30 steps: bytes 0 to 59 hold them as 16-bit values, and the count
    // follows at byte 60. Larger counts are cut to 30 and negative ones raised to 0, so walking
    // the steps stays inside the array.
    g.Records[10].Anim.Count = 31000;
    g.Records[11].Anim = GenAnimation(1, 3);
    g.Records[11].Anim.Count = -4;
    SaveDataBytes(Dir.File("mapelem.dat"), MapElemDatBytes(g));
    TVynMapElements me;
    ASSERT_TRUE(me.LoadFromFile(Dir.File("mapelem.dat")));
    EXPECT_EQ(int(gMapElem[10].Anim.Count), 30);
    EXPECT_EQ(int(gMapElem[11].Anim.Count), 0);
    EXPECT_EQ(me.Warnings.size(), 2u);
    EXPECT_EQ(int(me.ValidCount), 1); // 10 stays valid, 11 is not
}

TEST_F(MapElementsTest, MissingAndShortFiles) {
    TVynMapElements me;
    // An absent file is reported by the return value, while a file that is too short throws.
    EXPECT_FALSE(me.LoadFromFile(Dir.File("mapelem.dat")));
    EXPECT_FALSE(me.Loaded());
    EXPECT_EQ(int(me.CRC), 0u);
    EXPECT_EQ(int(me.ValidCount), 0);

    // A good load, then a short file: an error naming the file, and the table stays as it was.
    TGenMapElements demo = DemoMapElements();
    std::vector<uint8_t> bytes = MapElemDatBytes(demo);
    SaveDataBytes(Dir.File("good.dat"), bytes);
    ASSERT_TRUE(me.LoadFromFile(Dir.File("good.dat")));
    uint8_t count = me.ValidCount;
    // One byte less is enough to cut into the last field of the last record.
    bytes.resize(bytes.size() - 1);
    WriteFileBytes(Dir.File("mapelem.dat"), bytes);
    try {
        me.LoadFromFile(Dir.File("mapelem.dat"));
        FAIL() << "a short mapelem.dat loaded";
    } catch (const EStreamError& e) {
        EXPECT_NE(std::string(e.what()).find("mapelem.dat"), std::string::npos) << e.what();
    }
    EXPECT_EQ(int(me.ValidCount), count);
    // The bytes still match the first load, so a failed load must not have written part of its
    // records into the table.
    EXPECT_EQ(std::memcmp(gMapElem, demo.Records, sizeof(demo.Records)), 0);
}

TEST_F(MapElementsTest, DemoSaveLoadSaveIsIdentical) {
    std::vector<uint8_t> bytes = MapElemDatBytes(DemoMapElements());
    SaveDataBytes(Dir.File("mapelem.dat"), bytes);
    TVynMapElements me;
    ASSERT_TRUE(me.LoadFromFile(Dir.File("mapelem.dat")));
    EXPECT_TRUE(me.Warnings.empty());
    TGenMapElements again;
    // This relies on the generator's records having the same layout as the table's. The size comes
    // from the generator's array, so table entries beyond the file's records are left out.
    std::memcpy(again.Records, gMapElem, sizeof(again.Records));
    EXPECT_EQ(MapElemDatBytes(again), bytes);
    // Trees, stones and field crops with their flags; a tree blocks only steps past its trunk.
    EXPECT_TRUE(!gMapElem[90].AllBlocked && gMapElem[90].DiagonalBlocked && gMapElem[90].BlocksPlantingNearby);
    EXPECT_NE(int(gMapElem[1].AllBlocked), 0);
    EXPECT_TRUE(gMapElem[58].FieldCrop && gMapElem[57].FieldCrop);
    EXPECT_TRUE(gMapElem[37].CanBeRemoved && !gMapElem[37].AllBlocked); // a stump
    EXPECT_GT(me.ValidCount, 90);
}
