#include <gtest/gtest.h>

#include "AsciiMap.h"

namespace {

std::vector<uint16_t> AllIDs(const TTerrain& T) {
    std::vector<uint16_t> ids;
    for (int l = 0; l < WC_COUNT; l++)
        for (int y = 1; y <= T.MapY; y++)
            for (int x = 1; x <= T.MapX; x++)
                ids.push_back(T.GetConnectID(TWalkConnect(l), MakePoint(uint16_t(x), uint16_t(y))));
    return ids;
}

} // namespace

// Local updates that skip the rebuild must give exactly the ids a whole rebuild gives.
TEST(TerrainWalkUpdate, LocalUpdatesMatchAFullRebuild) {
    TTerrain t;
    asciimap::Build(t, {
                           "..........~~~~..........",
                           "..........~~~~....b.....",
                           "....####..~~~~..........",
                           "....#..#........o.......",
                           "....####................",
                           "..............~~~.......",
                           "...b..........~~~.......",
                           "........................",
                           "........####............",
                           "........#..#............",
                           "........####......b.....",
                           "........................",
                       });
    const TVynRect all = MakeRect(1, 1, int16_t(t.MapX), int16_t(t.MapY));
    SetRandomSeed(77);
    int checked = 0;
    for (int step = 0; step < 400; step++) {
        const TVynPoint p =
            MakePoint(uint16_t(1 + SeededRandom(t.MapX - 1)), uint16_t(1 + SeededRandom(t.MapY - 1)));
        if (SeededRandom(4) == 0)
            t.RemoveRoad(p);
        else {
            TVynPointList one;
            one.AddEntry(p);
            t.SetRoads(one, 0, true);
        }
        const std::vector<uint16_t> local = AllIDs(t);
        t.UpdateWalkConnect({wc_Walk, wc_Road, wc_Fish, wc_Work}, all, true);
        ASSERT_EQ(local, AllIDs(t)) << "after step " << step << " at " << PointToStr(p);
        checked++;
    }
    EXPECT_EQ(checked, 400);
}
