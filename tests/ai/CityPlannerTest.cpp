#include <gtest/gtest.h>

#include "AITestSupport.h"
#include "Vyn_CityPlanner.h"
#include "Vyn_Defaults.h"
#include "Vyn_Images.h"
#include "Vyn_Log.h"
#include "TestSupport.h"
#include "Vyn_Random.h"
#include "houses/Vyn_Houses.h"

using aifix::P;
using aifix::TAIWorld;

namespace {

// Open land with the rows given at the top; the rest is grass.
std::vector<std::string> Land(int W, int H, std::vector<std::string> Top = {}) {
    std::vector<std::string> rows = worldfix::OpenRows(W, H);
    for (size_t i = 0; i < Top.size(); i++) rows[i] = Top[i];
    return rows;
}

struct TPlannerWorld {
    explicit TPlannerWorld(std::vector<std::string> Rows) : World(Rows, 1) {}
    aifix::TFullAIInstalled Installed;
    worldfix::TPlayersWorld World;
    TVynPlayer& Me = World.Player(0);
    TVynCityPlanner Planner{0};

    // The site and the draws the search made.
    std::pair<bool, int> Find(THouseKind Kind, TVynPoint& Site) {
        const int32_t before = GetRandomSeed();
        const bool found = Planner.FindHouseSite(Kind, Site);
        return {found, worldfix::DrawsSince(before, 100000)};
    }
    int32_t PassingTiles(THouseKind Kind, TVynPoint Around, int R) {
        int32_t n = 0;
        for (int y = std::max(1, Around.Y - R); y <= std::min(World.Terrain.MapY - 1, Around.Y + R); y++)
            for (int x = std::max(1, Around.X - R); x <= std::min(World.Terrain.MapX - 1, Around.X + R); x++)
                if (Me.CanAddHousePlanAI(x, y, Kind, false)) n++;
        return n;
    }
};

// The demo tileset's ore ground: iron 3 and coal 3; mines stand on iron hills ('i').
constexpr uint8_t IRON_ORE = 150, COAL_ORE = 154;

void SetGround(worldfix::TPlayersWorld& W, std::initializer_list<TVynPoint> Tiles, uint8_t Terrain) {
    for (TVynPoint p : Tiles) W.Terrain.Land(p).Terrain = Terrain;
    W.Terrain.UpdatePassability(MakeRect(1, 1, int16_t(W.Terrain.MapX), int16_t(W.Terrain.MapY)));
}

// An iron mine site with its entrance at (X, Y): a hill of three tiles and the ore above the middle.
void IronSite(worldfix::TPlayersWorld& W, uint16_t X, uint16_t Y) {
    SetGround(W, {P(X - 1, Y), P(X, Y), P(X + 1, Y)}, 109);
    SetGround(W, {P(X, Y - 1)}, IRON_ORE);
}

} // namespace

TEST(CityPlanner, KindsWithoutASearchNeverGetASiteAndDrawNothing) {
    TPlannerWorld w(Land(40, 30));
    w.Me.AddHouse(hk_Store, 20, 15, true);
    for (THouseKind k : {hk_None, hk_Any, hk_FisherHut, hk_Market, hk_IdleWorkshop, hk_GoldDepot, hk_Tower}) {
        TVynPoint site{};
        EXPECT_EQ(w.Find(k, site), std::make_pair(false, 0)) << int(k);
    }
}

TEST(CityPlanner, NearAHouseTheSiteIsWithinTenTilesOfTheAnchorsEntrance) {
    TPlannerWorld w(Land(40, 30));
    TVynHouse* store = w.Me.AddHouse(hk_Store, 20, 15, true);
    const TVynPoint e = store->GetEntrance();
    TVynPoint site{};
    // Two draws for the anchor, one for every tile that passes.
    const int32_t passing = w.PassingTiles(hk_Inn, e, 10);
    ASSERT_GT(passing, 0);
    EXPECT_EQ(w.Find(hk_Inn, site), std::make_pair(true, 2 + passing));
    EXPECT_LE(std::abs(site.X - e.X), 10);
    EXPECT_LE(std::abs(site.Y - e.Y), 10);
    EXPECT_TRUE(w.Me.CanAddHousePlanAI(site.X, site.Y, hk_Inn, false));
    // The same seed gives the same site.
    SetRandomSeed(77);
    TVynPoint a{}, b{};
    w.Planner.FindHouseSite(hk_School, a);
    SetRandomSeed(77);
    w.Planner.FindHouseSite(hk_School, b);
    EXPECT_EQ(a, b);
    // Without a finished house of the kind worked with there is no site, the two draws made.
    EXPECT_EQ(w.Find(hk_Mill, site), std::make_pair(false, 2));
    w.Me.AddHouseWIP(hk_Farm, P(10, 10));
    EXPECT_EQ(w.Find(hk_Mill, site), std::make_pair(false, 2));
}

TEST(CityPlanner, WithoutAFinishedStoreNoMineQuarryOrWoodcutter) {
    std::vector<std::string> rows = Land(40, 30);
    rows[8][30] = 'T';
    TPlannerWorld w(rows);
    worldfix::UseWalkableTrees(w.World.Terrain);
    IronSite(w.World, 10, 6);
    w.Me.AddHouseWIP(hk_Store, P(20, 20));
    TVynPoint site{};
    for (THouseKind k : {hk_IronMine, hk_GoldMine, hk_CoalMine, hk_Quarry, hk_Woodcutters})
        EXPECT_EQ(w.Find(k, site), std::make_pair(false, 0)) << int(k);
}

TEST(CityPlanner, AnIronMineGoesBelowTheNearestIronAndMarksAreIgnoredForIt) {
    TPlannerWorld w(Land(40, 30));
    IronSite(w.World, 10, 6);
    w.Me.AddHouse(hk_Store, 20, 20, true);
    w.Planner.MarkAvoidBuilding();
    TVynPoint site{};
    EXPECT_EQ(w.Find(hk_IronMine, site), std::make_pair(true, 0));
    EXPECT_EQ(site, P(10, 6));
    // The ore above reserves the mine's own tile for ordinary houses, not for the mine.
    EXPECT_TRUE(w.Me.CanAddHousePlanAI(10, 6, hk_IronMine, true));
    EXPECT_FALSE(w.Me.CanAddHousePlanAI(10, 6, hk_IronMine, false));
    // Out of reach of the store: no site.
    EXPECT_FALSE(w.Planner.FindNearestOre(P(20, 20), 5, ok_Iron, site));
    EXPECT_FALSE(w.Planner.FindNearestOre(P(20, 20), 40, ok_Gold, site));
    EXPECT_THROW(w.Planner.FindNearestOre(P(20, 20), 121, ok_Iron, site), EAssertionFailed);
}

TEST(CityPlanner, OfOreTilesAtOneDistanceTheOneVisitedLaterWins) {
    TPlannerWorld w(Land(40, 30));
    // West and east of the centre, both four steps away; the east one is visited last.
    IronSite(w.World, 16, 15);
    IronSite(w.World, 24, 15);
    TVynPoint site{};
    ASSERT_TRUE(w.Planner.FindNearestOre(P(20, 15), 40, ok_Iron, site));
    EXPECT_EQ(site, P(24, 15));
    // A nearer one wins whatever the order.
    IronSite(w.World, 20, 12);
    ASSERT_TRUE(w.Planner.FindNearestOre(P(20, 15), 40, ok_Iron, site));
    EXPECT_EQ(site, P(20, 12));
}

TEST(CityPlanner, FieldsFitNeedsSixteenCornTilesForAFarmAndTenForAVineyard) {
    // Water fills the rows two to four below the entrance at (10, 10) but for 12 tiles.
    std::vector<std::string> rows(30, std::string(40, '.'));
    for (int y = 12; y <= 14; y++)
        for (int x = 7; x <= 13; x++) rows[size_t(y - 1)][size_t(x - 1)] = x <= 10 ? '.' : '~';
    TPlannerWorld w(rows);
    ASSERT_TRUE(w.Me.CanAddHousePlanAI(10, 10, hk_Farm, false));
    EXPECT_FALSE(w.Planner.FieldsFit(hk_Farm, 10, 10));
    EXPECT_TRUE(w.Planner.FieldsFit(hk_Vineyard, 10, 10));
    EXPECT_FALSE(w.Planner.FieldsFit(hk_Mill, 10, 10));
    EXPECT_TRUE(w.Planner.FieldsFit(hk_Farm, 25, 10));
    // A farm site near a finished house has room for its fields.
    w.Me.AddHouse(hk_Store, 26, 20, true);
    TVynPoint site{};
    ASSERT_TRUE(w.Planner.FindHouseSite(hk_Farm, site));
    EXPECT_TRUE(w.Planner.FieldsFit(hk_Farm, site.X, site.Y));
}

TEST(CityPlanner, QuarryAndWoodcutterGoNearStoneAndTrees) {
    std::vector<std::string> rows(30, std::string(40, '.'));
    rows[5][25] = 'T';
    rows[5][26] = 'T';
    TPlannerWorld w(rows);
    worldfix::UseWalkableTrees(w.World.Terrain);
    w.Me.AddHouse(hk_Store, 20, 15, true);
    TVynPoint site{};
    ASSERT_TRUE(w.Planner.FindHouseSite(hk_Woodcutters, site));
    EXPECT_LE(std::abs(site.X - 26), 8);
    EXPECT_GE(site.Y, 6 - 5);
    EXPECT_LE(site.Y, 6 + 6);
    // No stone anywhere: no quarry.
    EXPECT_FALSE(w.Planner.FindHouseSite(hk_Quarry, site));
}

TEST(CityPlanner, ReservedTilesAroundOreCoalAndTheFirstStore) {
    TPlannerWorld w(Land(40, 30));
    SetGround(w.World, {P(10, 5)}, IRON_ORE);
    SetGround(w.World, {P(30, 25)}, COAL_ORE);
    TVynHouse* store = w.Me.AddHouse(hk_Store, 25, 12, true);
    const TVynPoint e = store->GetEntrance();
    w.Planner.MarkAvoidBuilding();
    const auto marked = [&](int X, int Y) { return w.World.Terrain.Land(P(uint16_t(X), uint16_t(Y))).AvoidBuilding == 255; };
    EXPECT_TRUE(marked(10, 5));
    for (int x = 9; x <= 11; x++) EXPECT_TRUE(marked(x, 6) && marked(x, 7)) << x;
    EXPECT_FALSE(marked(10, 4));
    EXPECT_FALSE(marked(10, 8));
    EXPECT_FALSE(marked(12, 6));
    EXPECT_TRUE(marked(30, 25));
    EXPECT_FALSE(marked(30, 26));
    for (int y = e.Y - 4; y <= e.Y + 3; y++)
        for (int x = e.X - 3; x <= e.X + 3; x++) EXPECT_TRUE(marked(x, y)) << x << "," << y;
    EXPECT_FALSE(marked(e.X + 4, e.Y));
    EXPECT_FALSE(marked(e.X, e.Y + 4));
    EXPECT_FALSE(marked(e.X, e.Y - 5));
}

TEST(CityPlanner, TheMarksCanBeExportedAsAGreyPicture) {
    TTempExeDir dir;
    SW_EXPORT_CITY_PLAN = true;
    TPlannerWorld w(Land(20, 10));
    SetGround(w.World, {P(5, 5)}, COAL_ORE);
    w.Planner.MarkAvoidBuilding();
    SW_EXPORT_CITY_PLAN = false;
    const std::vector<uint8_t> bytes = ReadFileBytes(dir.File("Influence.bmp"));
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[18], 21); // the map's width, one vertex more than the tiles given
}

TEST(CityPlanner, WithPerformanceLogsEverySearchIsTimedAndWrittenAtTheEnd) {
    TTempExeDir dir;
    TPlannerWorld w(Land(20, 10));
    SW_PERF_LOGS = true;
    {
        TVynCityPlanner logged(0);
        SW_PERF_LOGS = false;
        TVynPoint site{};
        logged.FindHouseSite(hk_Market, site);
        logged.FindHouseSite(hk_Inn, site);
        ASSERT_NE(logged.PerfLog, nullptr);
        EXPECT_EQ(logged.PerfLog->Count(), 2);
    }
    EXPECT_FALSE(ReadFileText(dir.File("Logs/PerfLogCity0.txt")).empty());
    EXPECT_EQ(w.Planner.PerfLog, nullptr);
}
