/*
 * Checks a player's statistics: the counters of houses, units and wares, the ratio table, the
 * build permissions and the charts sampled from them. The tests drive a TVynPlayerStats through
 * its Count and Add calls, then read it back through getters, public fields or the bytes Save
 * writes. Saved bytes serve as the measure of equality, which is how the load tests show that a
 * failed Load left its target untouched. Ware counting and chart sampling also depend on the
 * global SW_STATISTICS_CHARTS, so the tests that turn it off do so through a guard that restores
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_ResourceHouseTable.h"
#include "Vyn_Stream.h"

namespace {

std::vector<uint8_t> SaveBytes(const TVynPlayerStats& P) {
    TVynMemoryStream s;
    P.Save(s);
    return s.Bytes();
}

// A space follows each copy, so pieces can be joined as they are: Repeat("00", 2) gives "00 00 ".
std::string Repeat(const std::string& Hex, int N) {
    std::string r;
    for (int i = 0; i < N; i++) r += Hex + " ";
    return r;
}

// Sets a switch for one scope. Old is read before the switch is overwritten, and the destructor
// puts it back even when a failed ASSERT or an exception leaves the scope early. The bool is held
// by reference and has to outlive the guard.
struct TSwitchGuard {
    bool& Switch;
    bool Old;
    TSwitchGuard(bool& S, bool V) : Switch(S), Old(S) { S = V; }
    ~TSwitchGuard() { Switch = Old; }
};

// A player with some of everything, charts included.
TVynPlayerStats BusyPlayer() {
    TVynPlayerStats p;
    p.CountHouseCreated(hk_Store, false);
    p.CountHousePlanned(hk_School);
    p.CountHouseStarted(hk_School);
    p.CountHouseCreated(hk_School, true);
    p.CountHouseLost(hk_Inn);
    p.CountUnitCreated(uk_Serf, false);
    p.CountUnitCreated(uk_Axeman, true);
    p.CountUnitKilled(uk_Bowman);
    p.AddWareInitial(wk_Stone, 40);
    p.AddWareProduced(wk_Bread, 7);
    p.AddWareConsumed(wk_Trunk, 3);
    p.SetRatio(wk_Coal, hk_GoldSmelter, 1);
    p.HouseBlocked[hk_Tower] = true;
    // Ware arrays start at zero for the first ware, hence the - 1; house arrays such as
    // HouseBlocked are indexed by the kind itself.
    p.AllowToTrade[wk_Gold - 1] = false;
    for (int i = 0; i < 3; i++) p.UpdateState();
    return p;
}

} // namespace

// Pins the layout byte by byte: 13 bytes of length and name, 1118 of zero counters, 16 ratios,
// flag arrays of 31, 31, 28 and 31 bytes, and a four-byte chart count. Together that is 1272, the
// size the other tests rely on for a player without charts.
TEST(PlayerStats, EmptySectionBytes) {
    TVynPlayerStats p;
    std::string released = Repeat("00", 22) + "01 " + Repeat("00", 8);
    const std::string expected = "0B 00 " + std::string("50 6C 61 79 65 72 53 74 61 74 73 ") +
                                 Repeat("00", 558 + 224 + 336) +
                                 "05 05 00 00  05 03 04 04  03 04 00 00  04 05 03 00 " + Repeat("00", 31) +
                                 Repeat("00", 31) + Repeat("01", 28) + released + "00 00 00 00";
    EXPECT_EQ(SaveBytes(p), HexBytes(expected));
}

TEST(PlayerStats, SaveLoadSaveKeepsBytesAndTruncationFails) {
    const TVynPlayerStats p = BusyPlayer();
    const auto bytes = SaveBytes(p);
    // Three samples add 31 values of four bytes each: 3 * 124 = 372 bytes on top of the 1272.
    EXPECT_EQ(bytes.size(), 1272u + 3 * 31 * 4);
    TVynMemoryStream s;
    s.LoadFromBytes(bytes.data(), bytes.size());
    TVynPlayerStats loaded;
    loaded.Load(s);
    EXPECT_EQ(SaveBytes(loaded), bytes);
    // Loading allocates just the samples stored, whereas a player that grows its charts by playing
    // gets room for 32 at a time.
    EXPECT_EQ(loaded.ChartCapacity, 3);
    EXPECT_EQ(loaded.GetWareGraph(wk_Bread).size(), 3u);
    EXPECT_EQ(loaded.GetHouseQty(hk_School), 1);
    EXPECT_TRUE(loaded.HouseBlocked[hk_Tower]);

    const auto fresh = SaveBytes(TVynPlayerStats());
    // The cuts fall before the name, inside it, in the counters and twice in the charts: with 125
    // bytes gone, 247 of the 372 chart bytes remain, one short of two samples. Load must not keep
    // what it read before it noticed the end.
    for (size_t cut : {size_t(0), size_t(5), size_t(600), bytes.size() - 125, bytes.size() - 1}) {
        TVynMemoryStream t;
        t.LoadFromBytes(bytes.data(), cut);
        TVynPlayerStats target;
        EXPECT_THROW(target.Load(t), EStreamError) << cut;
        EXPECT_EQ(SaveBytes(target), fresh) << cut;
    }
}

TEST(PlayerStats, ChartCountIsCheckedAgainstTheBytesLeft) {
    auto bytes = SaveBytes(TVynPlayerStats());
    // A count has to be tested against the remaining bytes before it sizes an array. INT32_MAX
    // times 124 also overflows 32 bits, so a plain 32-bit product could appear to fit.
    for (int32_t count : {-1, 1, 1000000, INT32_MAX}) {
        std::vector<uint8_t> b = bytes;
        // The count is the last field of a chartless save, so it is patched before the resize
        // appends the 123 filler bytes.
        std::memcpy(b.data() + b.size() - 4, &count, 4);
        b.resize(b.size() + 31 * 4 - 1); // one byte short of a single sample
        TVynMemoryStream s;
        s.LoadFromBytes(b.data(), b.size());
        TVynPlayerStats target;
        EXPECT_THROW(target.Load(s), EStreamError) << count;
    }
}

TEST(PlayerStats, HouseQuantityAndWorkInProgress) {
    TVynPlayerStats p;
    p.CountHousePlanned(hk_Farm);
    p.CountHousePlanned(hk_Farm);
    EXPECT_EQ(p.GetHouseWip(hk_Farm), 2);
    p.CountHousePlanRemoved(hk_Farm); // one plan dropped
    p.CountHousePlanRemoved(hk_Farm); // the other becomes a site
    p.CountHouseStarted(hk_Farm);
    // Both plans are gone and one site is open: 0 planned + 1 started = 1. A started house adds
    // nothing to the quantity until it is created.
    EXPECT_EQ(p.GetHouseWip(hk_Farm), 1);
    EXPECT_EQ(p.GetHouseQty(hk_Farm), 0);
    p.CountHouseEnded(hk_Farm);
    p.CountHouseCreated(hk_Farm, true);
    EXPECT_EQ(p.GetHouseWip(hk_Farm), 0);
    EXPECT_EQ(p.GetHouseQty(hk_Farm), 1);
    p.CountHouseCreated(hk_Store, false);
    p.CountHouseCreated(hk_Mill, true);
    p.CountHouseSelfDestruct(hk_Mill);
    p.CountHousePlanned(hk_Inn);
    EXPECT_EQ(p.GetHouseQty(hk_Store), 1);
    EXPECT_EQ(p.GetHouseQty(hk_Mill), 0);
    // hk_Any sums over the kinds: one farm and one store; the mill destroyed itself.
    EXPECT_EQ(p.GetHouseQty(hk_Any), 2);
    EXPECT_EQ(p.GetHouseWip(hk_Any), 1);
    EXPECT_EQ(p.GetHouseQty(hk_None), 0);
    EXPECT_EQ(p.GetHouseWip(hk_None), 0);
    // Farm and mill were built; the store was placed with false and counts as initial.
    EXPECT_EQ(p.GetHousesBuilt(), 2);
    p.CountHouseLost(hk_Farm);
    p.CountHouseDestroyed(hk_Tower);
    EXPECT_EQ(p.GetHouseQty(hk_Farm), 0);
    EXPECT_EQ(p.GetHousesLost(), 1);
    EXPECT_EQ(p.GetHousesDestroyed(), 1);
}

TEST(PlayerStats, UnitQuantitiesAndRecruitsTrainedIntoSoldiers) {
    TVynPlayerStats p;
    // The first five recruits are initial, the last five trained.
    for (int i = 0; i < 10; i++) p.CountUnitCreated(uk_Recruit, i >= 5);
    p.CountUnitCreated(uk_Militia, true);
    p.CountUnitCreated(uk_Swordman, true);
    p.CountUnitCreated(uk_Bowman, true);
    p.CountUnitCreated(uk_Barbarian, true);
    p.CountUnitCreated(uk_Rebel, true); // not made from a recruit
    // Four of the five soldiers used up a recruit each: 10 - 4 = 6. Losing the bowman later does
    // not give one back.
    EXPECT_EQ(p.GetUnitQty(uk_Recruit), 6);
    p.CountUnitCreated(uk_Serf, false);
    p.CountUnitCreated(uk_Serf, true);
    p.CountUnitLost(uk_Serf);
    p.CountUnitCreated(uk_Baker, true);
    p.CountUnitLost(uk_Bowman);
    p.CountUnitKilled(uk_Pikeman);
    p.CountUnitKilled(uk_Farmer);
    EXPECT_EQ(p.GetUnitQty(uk_Serf), 1);
    EXPECT_EQ(p.GetArmyCount(), 4);
    EXPECT_EQ(p.GetCitizensCount(), 1 + 1 + 6);
    EXPECT_EQ(p.GetCitizensTrained(), 5 + 1 + 1);
    EXPECT_EQ(p.GetCitizensLost(), 1);
    EXPECT_EQ(p.GetCitizensKilled(), 1);
    EXPECT_EQ(p.GetWarriorsTrained(), 5);
    EXPECT_EQ(p.GetWarriorsLost(), 1);
    EXPECT_EQ(p.GetWarriorsKilled(), 1);
    // Animals have no counters.
    p.CountUnitCreated(uk_Wolf, false);
    p.CountUnitLost(uk_Duck);
    EXPECT_EQ(SaveBytes(p).size(), 1272u);
}

// The counters must stop at 65535. Were they to wrap, 65540 calls would leave 4.
TEST(PlayerStats, SixteenBitCountersSaturate) {
    TVynPlayerStats p;
    for (int i = 0; i < 65540; i++) {
        p.CountHousePlanned(hk_Farm);
        p.CountUnitCreated(uk_Serf, false);
    }
    EXPECT_EQ(p.HouseStats(hk_Farm).Planned, 65535);
    EXPECT_EQ(p.UnitStats(uk_Serf).Initial, 65535);
    EXPECT_EQ(p.GetHouseWip(hk_Farm), 65535);
}

TEST(PlayerStats, Wares) {
    TVynPlayerStats p;
    // wk_All adds to each single ware, so the sword ends at 2 + 3 = 5, and wk_None is ignored. The
    // totals below show 10 weapon wares and 18 civil ones, the horse among the civil.
    p.AddWareProduced(wk_All, 2);
    p.AddWareProduced(wk_Sword, 3);
    p.AddWareProduced(wk_Horse, 1);
    p.AddWareProduced(wk_None, 9);
    EXPECT_EQ(p.WareStats(wk_Trunk).Produced, 2u);
    EXPECT_EQ(p.WareStats(wk_Sword).Produced, 5u);
    EXPECT_EQ(p.GetWeaponsProduced(), 10 * 2 + 3);
    EXPECT_EQ(p.GetCivilProduced(), 18 * 2 + 1);
    EXPECT_THROW(p.AddWareProduced(wk_Warfare, 1), EAssertionFailed);
    try {
        p.AddWareProduced(wk_Food, 1);
        ADD_FAILURE() << "a ware group other than wk_All must assert";
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message(), "Cant't add produced good N/A");
    }
    p.AddWareInitial(wk_Stone, 30);
    p.AddWareConsumed(wk_Stone, 4);
    EXPECT_EQ(p.WareStats(wk_Stone).Initial, 30u);
    EXPECT_EQ(p.WareStats(wk_Stone).Consumed, 4u);
    {
        // With charts off, initial and consumed amounts are dropped but production is still
        // counted: stone had 2 from wk_All and ends at 3.
        TSwitchGuard off(SW_STATISTICS_CHARTS, false);
        p.AddWareInitial(wk_Stone, 30);
        p.AddWareConsumed(wk_Stone, 4);
        p.AddWareProduced(wk_Stone, 1);
    }
    EXPECT_EQ(p.WareStats(wk_Stone).Initial, 30u);
    EXPECT_EQ(p.WareStats(wk_Stone).Consumed, 4u);
    EXPECT_EQ(p.WareStats(wk_Stone).Produced, 3u);
}

TEST(PlayerStats, RatioDefaultsAndChanges) {
    TVynPlayerStats p;
    struct TCase {
        TWareKind Ware;
        THouseKind House;
        uint8_t Ratio;
    };
    // The last three pairs have no entry in the ratio table and fall back to 5, so a result of 5
    // alone does not prove that an entry exists.
    for (const TCase& c :
         {TCase{wk_Steel, hk_WeaponSmithy, 5}, TCase{wk_Steel, hk_ArmorSmithy, 5},
          TCase{wk_Coal, hk_IronSmelter, 5}, TCase{wk_Coal, hk_GoldSmelter, 3},
          TCase{wk_Coal, hk_WeaponSmithy, 4}, TCase{wk_Coal, hk_ArmorSmithy, 4},
          TCase{wk_Timber, hk_ArmorWorkshop, 3}, TCase{wk_Timber, hk_WeaponWorkshop, 4},
          TCase{wk_Corn, hk_Mill, 4}, TCase{wk_Corn, hk_SwineStable, 5}, TCase{wk_Corn, hk_HorseStable, 3},
          TCase{wk_Stone, hk_Tower, 5}, TCase{wk_Coal, hk_None, 5}, TCase{wk_Timber, hk_Sawmill, 5}})
        EXPECT_EQ(p.GetRatio(c.Ware, c.House), c.Ratio) << int(c.Ware) << " " << int(c.House);
    p.SetRatio(wk_Corn, hk_HorseStable, 0);
    p.SetRatio(wk_Corn, hk_Bakery, 2); // not a consumer of corn: ignored
    EXPECT_EQ(p.GetRatio(wk_Corn, hk_HorseStable), 0);
    EXPECT_EQ(p.GetRatio(wk_Corn, hk_Bakery), 5);
    // A ware without a ratio row asserts, unlike a known ware with a house that does not use it,
    // which is ignored.
    EXPECT_THROW(p.SetRatio(wk_Stone, hk_Tower, 1), EAssertionFailed);
    const auto bytes = SaveBytes(p);
    // Offset 14 after the 13 header and 1118 counter bytes is row 3, column 2 of the four-by-four
    // ratio table.
    EXPECT_EQ(bytes[13 + 1118 + 14], 0); // corn row, horse stable column
}

TEST(PlayerStats, ReleaseChainsFollowTheHouseTable) {
    TVynPlayerStats p;
    for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++)
        EXPECT_EQ(p.CanBuildHouse(THouseKind(k)), k == hk_Store) << k;
    p.CountHouseCreated(hk_Store, true);
    for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++) {
        // Followers are taken from the house table, so the test holds when the table's chains
        // change, as long as the school still follows the store.
        const bool follows = k == hk_Store || GetHouseStaticRow(THouseKind(k)).UnlockedBy == hk_Store;
        EXPECT_EQ(p.CanBuildHouse(THouseKind(k)), follows) << k;
    }
    // A house the mission placed releases its followers like a built one, one step down the chain.
    const THouseKind next = hk_School;
    ASSERT_TRUE(p.CanBuildHouse(next));
    p.CountHouseCreated(next, false);
    for (int k = HOUSE_MIN; k <= HOUSE_MAX; k++) {
        if (GetHouseStaticRow(THouseKind(k)).UnlockedBy == next) {
            EXPECT_TRUE(p.CanBuildHouse(THouseKind(k))) << k;
        }
    }
    EXPECT_EQ(p.GetHouseQty(next), 1);
    // Grants and blocks of the mission.
    p.HouseGranted[hk_Tower] = true;
    EXPECT_TRUE(p.CanBuildHouse(hk_Tower));
    // A block wins over both a grant and a release.
    p.HouseBlocked[hk_Tower] = true;
    p.HouseBlocked[hk_Store] = true;
    EXPECT_FALSE(p.CanBuildHouse(hk_Tower));
    EXPECT_FALSE(p.CanBuildHouse(hk_Store));
}

TEST(PlayerStats, ChartsGrowInStepsOf32AndNeverGoBelowZero) {
    TVynPlayerStats p;
    p.CountHouseLost(hk_Farm); // more lost than stand: the quantity is -1
    p.CountUnitLost(uk_Axeman);
    p.CountHouseCreated(hk_Store, false);
    p.CountHouseCreated(hk_Inn, false);
    p.AddWareProduced(wk_Fish, 4);
    for (int i = 0; i < 32; i++) p.UpdateState();
    EXPECT_EQ(p.ChartCapacity, 32);
    EXPECT_EQ(p.GetWareGraph(wk_Fish).size(), 32u);
    p.UpdateState();
    EXPECT_EQ(p.ChartCount, 33);
    EXPECT_EQ(p.ChartCapacity, 64);
    EXPECT_EQ(p.ChartHouses.size(), 64u);
    EXPECT_EQ(p.ChartArmy.size(), 64u);
    EXPECT_EQ(p.GetWareGraph(wk_Trunk).size(), 64u);
    // The sum is -1 farm + 1 store + 1 inn = 1; the army sum of -1 is stored as 0, since samples
    // are unsigned.
    EXPECT_EQ(p.ChartHouses[32], 1u);
    EXPECT_EQ(p.ChartArmy[32], 0u);
    // Arrays are as long as the capacity, so readers must stop at ChartCount; index 32 is the last
    // sample taken.
    EXPECT_EQ(p.GetWareGraph(wk_Fish)[32], 4u);
    // The caller shares the array.
    EXPECT_EQ(&p.GetWareGraph(wk_Fish), &p.ChartWares[wk_Fish - 1]);
    TSwitchGuard off(SW_STATISTICS_CHARTS, false);
    p.UpdateState();
    EXPECT_EQ(p.ChartCount, 33);
}
