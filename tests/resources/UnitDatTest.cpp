/*
 * Checks how unit.dat is split into serf carrying animations and unit records, and how those
 * records reach their unit kinds. A generated file holds a different marker at each tested
 * position, so a wrong offset or a wrong kind shows up as a wrong number. Further tests cover the
 * tables kept in code beside the file data, the limits on step counts, missing or short files, the
 * checksum, and a demo file that must survive loading and saving unchanged. Each test builds its
 * own TVynUnitDatCollection from a path in a temporary directory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataGen_Common.h"
#include "DataGen_Demo.h"
#include "DataGen_Tables.h"
#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Utils.h"

namespace {

// Copies the value in the machine's own byte order, and works at unaligned offsets where a pointer
// cast would not be valid. The caller must leave sizeof(T) bytes after At, as nothing checks the
// end of the vector.
template <typename T> void Put(std::vector<uint8_t>& B, size_t At, T V) {
    std::memcpy(&B[At], &V, sizeof(T));
}

// A unit.dat whose every record carries markers derived from its file position.
std::vector<uint8_t> MarkedUnitDat() {
    std::vector<uint8_t> b(size_t(UNIT_DAT_SIZE), 0);
    // Wares and directions count from 1 and each animation takes 70 bytes. Ware 2, direction 3 is
    // animation 1 * 8 + 2 = 10, so 23 is written at offset 700. Directions stop at 8, which keeps
    // every w * 10 + d distinct.
    for (int w = 1; w <= 28; w++)
        for (int d = 1; d <= 8; d++) Put<int16_t>(b, size_t((w - 1) * 8 + (d - 1)) * 70, int16_t(w * 10 + d));
    for (int r = 0; r < UNIT_FILE_RECORDS; r++) {
        // The carrying animations end at 28 * 8 * 70 = 15680. A record is 22 bytes of stats, 14
        // actions * 8 directions * 70 = 7840 bytes of animations and a 36 byte tail, 7898 in all.
        size_t o = 15680 + size_t(r) * 7898;
        Put<int16_t>(b, o + 0, int16_t(100 + r));  // HitPoints
        Put<int16_t>(b, o + 2, int16_t(200 + r));  // Attack
        Put<int16_t>(b, o + 4, int16_t(300 + r));  // AttackHorse
        Put<int16_t>(b, o + 8, int16_t(400 + r));  // Defence
        Put<int16_t>(b, o + 10, int16_t(500 + r)); // Speed
        Put<int16_t>(b, o + 14, int16_t(600 + r)); // Sight
        Put<int16_t>(b, o + 22, int16_t(700 + r)); // ua_Walk dir 1, first step
        // The step count follows 30 two-byte steps. The remainder stays within 0 to 30, so no
        // marker is out of bounds and the loader has nothing to warn about.
        Put<int16_t>(b, o + 22 + 60, int16_t(r % 31));
        // The very last field of the animations: it starts at 7858 in the record and its four
        // bytes end at 7862, right where the unused block begins.
        Put<int32_t>(b, o + 22 + (13 * 8 + 7) * 70 + 66, 800 + r); // ua_Unknown dir 8, Y offset
        Put<uint8_t>(b, o + 7862, uint8_t(r));                     // the unused block
    }
    return b;
}

} // namespace

TEST(UnitDat, FileRecordsGoToTheirKinds) {
    TTempDir dir;
    WriteFileBytes(dir.File("unit.dat"), MarkedUnitDat());
    TVynUnitDatCollection u(dir.File("unit.dat"));
    EXPECT_EQ(int(u.CRC), Adler32OfFile(dir.File("unit.dat")));
    EXPECT_TRUE(u.Warnings.empty());
    int loaded = 0;
    for (int r = 0; r < UNIT_FILE_RECORDS; r++) {
        TUnitKind k = UnitFileOrder[r];
        // File positions mapped to uk_None belong to no kind and are passed over. The count of 36
        // after the loop makes sure that the others were really visited.
        if (k == uk_None) continue;
        SCOPED_TRACE(int(k));
        loaded++;
        // UnitOldIndex is the inverse of UnitFileOrder but counts from 1.
        EXPECT_EQ(UnitOldIndex[k], r + 1);
        const TVynUnitDatClass& c = u.GetUnitDat(k);
        EXPECT_EQ(int(c.Stats.HitPoints), 100 + r);
        EXPECT_EQ(int(c.Stats.Attack), 200 + r);
        EXPECT_EQ(int(c.Stats.AttackHorse), 300 + r);
        EXPECT_EQ(int(c.Stats.Defence), 400 + r);
        EXPECT_EQ(int(c.Stats.Speed), 500 + r);
        EXPECT_EQ(int(c.Stats.Sight), 600 + r);
        EXPECT_EQ(int(c.ActionAnimation(ua_Walk, 1).Step[0]), 700 + r);
        EXPECT_EQ(int(c.ActionAnimation(ua_Walk, 1).Count), r % 31 > 30 ? 30 : r % 31);
        EXPECT_EQ(int(c.ActionAnimation(ua_Unknown, 8).MoveY), 800 + r);
        EXPECT_EQ(int(c.Unused[0]), r);
    }
    EXPECT_EQ(loaded, 36);
    // These two kinds have no record in the file, so they must stay zeroed although every record
    // in it carries non-zero markers.
    for (TUnitKind k : {uk_None, uk_Any}) {
        const TVynUnitDatClass& c = u.GetUnitDat(k);
        EXPECT_EQ(int(c.Stats.HitPoints), 0);
        EXPECT_EQ(int(c.ActionAnimation(ua_Walk, 1).Step[0]), 0);
        EXPECT_EQ(c.DisplayName(), "N/A");
        EXPECT_EQ(c.DisplayDescription(), "N/A");
    }
    for (int w = 1; w <= 28; w++)
        for (int d = 1; d <= 8; d++) EXPECT_EQ(int(u.GetSerfCarryAnim(TWareKind(w), d).Step[0]), w * 10 + d);
    // Wares outside 1 to 28, direction 0 and a kind past the end must raise an assertion, not read
    // a neighbouring entry.
    EXPECT_THROW(u.GetSerfCarryAnim(wk_None, 1), EAssertionFailed);
    EXPECT_THROW(u.GetSerfCarryAnim(wk_All, 1), EAssertionFailed);
    EXPECT_THROW(u.GetSerfCarryAnim(wk_Fish, 0), EAssertionFailed);
    EXPECT_THROW(u.GetUnitDat(TUnitKind(38)), EAssertionFailed);
}

TEST(UnitDat, BuiltInTables) {
    TTempDir dir;
    WriteFileBytes(dir.File("unit.dat"), MarkedUnitDat());
    TVynUnitDatCollection u(dir.File("unit.dat"));
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // whole class on each call.
    auto U = [&](TUnitKind k) -> const TVynUnitDatClass& { return u.GetUnitDat(k); };

    // Animations each kind supports; nothing outside 120..133.
    EXPECT_TRUE(U(uk_Serf).SupportsAction(ua_WalkArm));
    EXPECT_FALSE(U(uk_Serf).SupportsAction(ua_Work));
    EXPECT_TRUE(U(uk_Farmer).SupportsAction(ua_WalkBooty2));
    EXPECT_FALSE(U(uk_Woodcutter).SupportsAction(ua_WalkBooty2));
    EXPECT_TRUE(U(uk_Bowman).SupportsAction(ua_Spec));
    EXPECT_FALSE(U(uk_Lanceman).SupportsAction(ua_Spec));
    EXPECT_TRUE(U(uk_Recruit).SupportsAction(ua_Spec));
    EXPECT_TRUE(U(uk_Duck).SupportsAction(ua_Walk));
    EXPECT_FALSE(U(uk_Duck).SupportsAction(ua_Die));
    // 119 and 134 lie just outside the action range. 133 lies inside it and has animation data,
    // yet no kind reports it as supported.
    for (int k = 0; k < UNIT_KIND_COUNT; k++)
        for (int a : {0, 119, 133, 134, 135, 136, 255})
            EXPECT_FALSE(U(TUnitKind(k)).SupportsAction(uint8_t(a)));

    EXPECT_EQ(U(uk_Serf).PreferredPassability(), CanWalkRoad);
    EXPECT_EQ(U(uk_Worker).PreferredPassability(), CanWalk);
    EXPECT_EQ(U(uk_Recruit).PreferredPassability(), CanWalkRoad);
    EXPECT_EQ(U(uk_Militia).PreferredPassability(), CanWalk);
    EXPECT_EQ(U(uk_Wolf).BasePassability(), CanWolf);
    EXPECT_EQ(U(uk_Crab).PreferredPassability(), CanCrab);
    EXPECT_EQ(U(uk_Waterleaf).BasePassability(), CanFish);
    EXPECT_EQ(U(uk_Smith).BasePassability(), CanWalk);

    EXPECT_EQ(U(uk_Bowman).FightType(), ft_Ranged);
    EXPECT_EQ(U(uk_Rogue).FightType(), ft_Ranged);
    EXPECT_EQ(U(uk_Pikeman).FightType(), ft_Melee);
    // Asking for the fight type of a kind that does not fight is an assertion that throws, unlike
    // the mining range below.
    EXPECT_THROW(U(uk_Serf).FightType(), EAssertionFailed);
    EXPECT_THROW(U(uk_Wolf).FightType(), EAssertionFailed);

    EXPECT_EQ(U(uk_Woodcutter).MiningRange(), 10);
    EXPECT_EQ(U(uk_Farmer).MiningRange(), 10);
    EXPECT_EQ(U(uk_Fisher).MiningRange(), 14);
    EXPECT_EQ(U(uk_StoneCutter).MiningRange(), 16);
    {
        // Reported as a broken invariant with its place, then the caller goes on with 0.
        TTempDir dir;
        // A temporary log captures the report, since the caller sees only the 0. It lives in an
        // inner directory and is released before that directory goes out of scope.
        gLog = new TVynLog(dir.File("Qor_range.log"));
        EXPECT_EQ(U(uk_Wolf).MiningRange(), 0);
        EXPECT_EQ(U(uk_None).MiningRange(), 0);
        // The text is read before the log is released because the path comes from the log object.
        const std::string text = ReadFileText(gLog->FileName());
        FreeAndClear(gLog);
        // The expected text stops before the line number, so edits to the source file do not break
        // the test.
        EXPECT_NE(text.find("ASSERTION FAILED! Msg: Wolf has no mining range (Vyn_ResourceUnit.cpp, line "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("ASSERTION FAILED! Msg: N/A has no mining range (Vyn_ResourceUnit.cpp, line "),
                  std::string::npos);
    }

    EXPECT_EQ(U(uk_Serf).IconSprite(), 141);
    EXPECT_EQ(U(uk_Duck).PortraitSprite(), 558);
    EXPECT_EQ(U(uk_Any).IconSprite(), 0);
    EXPECT_EQ(U(uk_Wolf).MapDotColour(), 0xFFB0B0B0u);
    EXPECT_EQ(U(uk_Crab).MapDotColour(), 0xFF00B0B0u);
    EXPECT_EQ(U(uk_Fish).MapDotColour(), 0xFFB08000u);
    EXPECT_EQ(U(uk_Serf).MapDotColour(), 0xFF000000u);
    EXPECT_EQ(U(uk_Seastar).DisplayName(), "Seastar");
    EXPECT_EQ(U(uk_Seastar).DisplayDescription(), "N/A");
    // The placeholder reveals which text index was requested, so 69 and 126 can be checked without
    // any texts loaded. The seastar's name needs no such lookup.
    EXPECT_EQ(U(uk_Serf).DisplayName(), "~~~String 69 out of range!~~~");
    EXPECT_EQ(U(uk_Vagabond).DisplayDescription(), "~~~String 126 out of range!~~~");
    EXPECT_TRUE(U(uk_Duck).IsAnimal());
    EXPECT_FALSE(U(uk_Vagabond).IsAnimal());

    // Directions run from 1 to 8 and actions from 120 to 133; each of the four calls steps just
    // over one of those limits.
    EXPECT_THROW(U(uk_Serf).ActionAnimation(ua_Walk, 0), EAssertionFailed);
    EXPECT_THROW(U(uk_Serf).ActionAnimation(ua_Walk, 9), EAssertionFailed);
    EXPECT_THROW(U(uk_Serf).ActionAnimation(134, 1), EAssertionFailed);
    EXPECT_THROW(U(uk_Serf).ActionAnimation(119, 1), EAssertionFailed);
}

TEST(UnitDat, WalkSpeedAndChecksum) {
    TTempDir dir;
    TGenUnitDat g = DemoUnitDat();
    g.OfKind(uk_Serf).Stats.Speed = 24;
    SaveDataBytes(dir.File("unit.dat"), UnitDatBytes(g));
    TVynUnitDatCollection a(dir.File("unit.dat"));
    // The comparison is exact, so the result must be the same float as 0.1f. A speed of 24 gives
    // 24 / 240.
    EXPECT_EQ(a.GetUnitDat(uk_Serf).WalkSpeed(), 0.1f);

    // A byte past the last record is not read but changes the checksum.
    g.Trailing = {0};
    SaveDataBytes(dir.File("unit.dat"), UnitDatBytes(g));
    TVynUnitDatCollection b(dir.File("unit.dat"));
    g.Trailing = {1};
    SaveDataBytes(dir.File("unit.dat"), UnitDatBytes(g));
    TVynUnitDatCollection c(dir.File("unit.dat"));
    // Even an appended zero changes an Adler-32 checksum, because its second sum adds the first
    // sum once more for every byte.
    EXPECT_NE(a.CRC, b.CRC);
    EXPECT_NE(b.CRC, c.CRC);
    EXPECT_EQ(int(b.GetUnitDat(uk_Serf).Stats.Speed), int(c.GetUnitDat(uk_Serf).Stats.Speed));
}

TEST(UnitDat, StepCountsAreBoundedByTheRecord) {
    TTempDir dir;
    std::vector<uint8_t> b = MarkedUnitDat();
    // Ware 1, direction 4 is animation 3, so its count is at 3 * 70 + 60 = 270.
    Put<int16_t>(b, 3 * 70 + 60, 500);                        // serf carry ware 1 dir 4
    // Record 1 starts at 15680 + 7898 = 23578. Eight walking directions come before the first
    // ua_Work animation, hence 8 * 70.
    Put<int16_t>(b, 15680 + 1 * 7898 + 22 + 8 * 70 + 60, -1); // woodcutter ua_Work dir 1
    Put<int16_t>(b, 15680 + 28 * 7898 + 22 + 60, 999);        // a skipped record: not read, no warning
    WriteFileBytes(dir.File("unit.dat"), b);
    TVynUnitDatCollection u(dir.File("unit.dat"));
    // A count above 30 becomes 30 and a negative one becomes 0, so code that uses Count as a limit
    // stays inside the 30 steps. Each correction adds one warning.
    EXPECT_EQ(int(u.GetSerfCarryAnim(wk_Trunk, 4).Count), 30);
    EXPECT_EQ(int(u.GetUnitDat(uk_Woodcutter).ActionAnimation(ua_Work, 1).Count), 0);
    EXPECT_EQ(u.Warnings.size(), 2u);
}

TEST(UnitDat, MissingAndShortFiles) {
    TTempDir dir;
    // This must run before any file is written. A missing unit.dat fails an assertion, whereas a
    // missing pattern.dat only leaves its tileset empty.
    EXPECT_THROW(TVynUnitDatCollection(dir.File("unit.dat")), EAssertionFailed);
    std::vector<uint8_t> b = UnitDatBytes(DemoUnitDat());
    // The middle length holds all the carrying animations but not a single unit record.
    for (size_t len : {size_t(0), size_t(15680), size_t(UNIT_DAT_SIZE - 1)}) {
        WriteFileBytes(dir.File("unit.dat"), std::vector<uint8_t>(b.begin(), b.begin() + len));
        try {
            TVynUnitDatCollection u(dir.File("unit.dat"));
            FAIL() << "a short unit.dat loaded, length " << len;
        } catch (const EStreamError& e) {
            EXPECT_NE(std::string(e.what()).find("unit.dat"), std::string::npos) << e.what();
        }
    }
}

TEST(UnitDat, DemoSaveLoadSaveIsIdentical) {
    TTempDir dir;
    std::vector<uint8_t> bytes = UnitDatBytes(DemoUnitDat());
    ASSERT_EQ(bytes.size(), size_t(UNIT_DAT_SIZE));
    SaveDataBytes(dir.File("unit.dat"), bytes);
    TVynUnitDatCollection u(dir.File("unit.dat"));
    EXPECT_TRUE(u.Warnings.empty());

    TGenUnitDat again;
    std::memcpy(again.SerfCarry, u.SerfCarry, sizeof(again.SerfCarry));
    for (int r = 0; r < UNIT_FILE_RECORDS; r++) {
        // The collection does not keep these records, so they remain as a new TGenUnitDat sets
        // them and must match the demo's for the bytes to be equal.
        if (UnitFileOrder[r] == uk_None) continue;
        const TVynUnitDatClass& c = u.GetUnitDat(UnitFileOrder[r]);
        again.Records[r].Stats = c.Stats;
        std::memcpy(again.Records[r].Animations, c.Animations, sizeof(c.Animations));
        std::memcpy(again.Records[r].Tail, c.Unused, sizeof(c.Unused));
    }
    EXPECT_EQ(UnitDatBytes(again), bytes);

    // Every real kind can live and move; soldiers fight; every supported animation has steps.
    for (int k = UNIT_MIN; k <= UNIT_MAX; k++) {
        SCOPED_TRACE(k);
        const TVynUnitDatClass& c = u.GetUnitDat(TUnitKind(k));
        EXPECT_GT(int(c.Stats.HitPoints), 0);
        EXPECT_LE(int(c.Stats.HitPoints), 255);
        EXPECT_GT(int(c.Stats.Speed), 0);
        EXPECT_GT(int(c.Stats.Sight), 0);
        EXPECT_GT(int(c.Stats.Defence), 0);
        if (IsWarriorKind(TUnitKind(k))) {
            EXPECT_GT(int(c.Stats.Attack), 0);
        }
        // Direction 5 stands in for all eight. The counter is an int, so it is narrowed for the
        // calls and still prints as a number on failure.
        for (int a = ua_Walk; a <= ua_Unknown; a++)
            if (c.SupportsAction(uint8_t(a))) {
                EXPECT_GT(int(c.ActionAnimation(uint8_t(a), 5).Count), 0) << a;
            }
    }
}
