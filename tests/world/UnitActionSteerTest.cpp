// An animal's wandering: the choice of step and its random draws, getting stuck, vertices, the record.
#include <gtest/gtest.h>

#include <vector>

#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "units/Vyn_UnitActionSteer.h"

using namespace worldfix;

namespace {

TUnitActionSteer* Steer(TVynUnit* U) {
    U->SetActionSteer();
    return static_cast<TUnitActionSteer*>(U->UnitAction);
}

} // namespace

TEST(UnitActionSteer, StepAheadOrTurnWithSixfoldWeightAndItsDraws) {
    struct TWay {
        int DX, DY, Weight; // facing east: north-east and south-east are one turn away
    };
    // The candidates in the order they are listed: X offsets outer, Y offsets inner.
    const std::vector<TWay> ways = {{-1, -1, 1}, {-1, 0, 1}, {-1, 1, 1}, {0, -1, 1},
                                    {0, 1, 1},   {1, -1, 6}, {1, 0, 1},  {1, 1, 6}};
    int ahead = 0, turned = 0;
    for (uint8_t desire : {uint8_t(0), uint8_t(9)})
        for (int32_t seed = 1000; seed < 1000 + 40 * 7919; seed += 7919) {
            TTestWorld w({".......", ".......", ".......", ".......", "......."});
            TVynUnit* u = w.Add(uk_Wolf, 4, 3);
            u->SetDirection(dir_E);
            TUnitActionSteer* s = Steer(u);
            s->DesireToSteer = desire;
            // The expected choice, drawn from the same seed.
            SetRandomSeed(seed);
            TVynPoint want;
            const bool straight = SeededRandom(10) >= desire + 1;
            if (straight) {
                want = P(5, 3);
                ahead++;
            } else {
                std::vector<TVynPoint> list;
                for (const TWay& way : ways)
                    for (int i = 0; i < way.Weight; i++)
                        list.push_back(P(uint16_t(4 + way.DX), uint16_t(3 + way.DY)));
                ASSERT_EQ(list.size(), 18u);
                want = list[size_t(SeededRandom(18))];
                turned++;
            }
            const int32_t after = SeededRandom(100000);
            SetRandomSeed(seed);
            ASSERT_EQ(s->Execute(), ao_Running);
            EXPECT_EQ(SeededRandom(100000), after) << "seed " << seed << ": draws beyond the choice";
            EXPECT_EQ(s->NextPos, want) << "seed " << seed << " desire " << int(desire);
            EXPECT_EQ(u->NextPosition, want);
            EXPECT_EQ(w.Terrain.Land(want).IsUnit, u); // the occupancy moved along
            EXPECT_EQ(w.Terrain.Land(P(4, 3)).IsUnit, nullptr);
            EXPECT_EQ(u->Direction, DirectionBetween(P(4, 3), want));
            EXPECT_EQ(w.Terrain.HasVertexUnit(DiagonalStepVertex(P(4, 3), want)),
                      IsDiagonalStep(P(4, 3), want));
            EXPECT_EQ(s->DesireToSteer, straight ? desire + 1 : 0);
        }
    EXPECT_GT(ahead, 20);
    EXPECT_GT(turned, 40); // every one with desire 9, a few with 0
}

TEST(UnitActionSteer, BoxedInAnimalStaysAndGivesUpAfter201Ticks) {
    TTestWorld w({".....", ".###.", ".#.#.", ".###.", "....."});
    TVynUnit* u = w.Add(uk_Wolf, 3, 3);
    TUnitActionSteer* s = Steer(u);
    for (int tick = 1; tick <= 200; tick++) {
        SetRandomSeed(tick);
        const int32_t second = (SeededRandom(10), SeededRandom(100000));
        SetRandomSeed(tick);
        ASSERT_EQ(s->Execute(), ao_Running) << tick;
        EXPECT_EQ(SeededRandom(100000), second) << tick; // one draw a tick, none for the empty list
    }
    EXPECT_EQ(s->StuckFor, 200);
    EXPECT_EQ(s->Execute(), ao_Aborted);
    EXPECT_EQ(u->PositionF.X, 3.0f);
    EXPECT_EQ(u->PositionF.Y, 3.0f);
}

TEST(UnitActionSteer, DiagonalStepsHoldTheirVertexUntilArrival) {
    // The only way on is diagonal, tile by tile.
    TTestWorld w({"######", "#.####", "##.###", "###.##", "######"});
    TVynUnit* u = w.Add(uk_Wolf, 2, 2);
    u->SetDirection(dir_SE);
    TUnitActionSteer* s = Steer(u);
    ASSERT_TRUE(u->UpdateState());
    EXPECT_EQ(s->NextPos, P(3, 3));
    EXPECT_EQ(s->VertexOccupied, P(3, 3));
    EXPECT_TRUE(w.Terrain.HasVertexUnit(P(3, 3)));
    int ticks = 0;
    while (!SamePoint(s->NextPos, P(4, 4)) && ticks < 100) {
        ASSERT_TRUE(u->UpdateState());
        ticks++;
    }
    ASSERT_EQ(s->NextPos, P(4, 4));
    EXPECT_GT(ticks, 1); // the wolf walked, it did not jump
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(3, 3)));
    EXPECT_TRUE(w.Terrain.HasVertexUnit(P(4, 4)));
    EXPECT_EQ(w.Terrain.Land(P(4, 4)).IsUnit, u);
    // Mid-step the record goes out and comes back unchanged.
    ASSERT_TRUE(u->UpdateState());
    const std::vector<uint8_t> bytes = CheckActionRecord(*s, u);
    std::vector<uint8_t> bad = bytes;
    bad[bytes.size() - 1] = 0x7F; // NextPos far off any map
    EXPECT_THROW(LoadActionBytes(uak_Steer, bad, u), EStreamError);
    // Letting the walk go gives the vertex back.
    u->SetActionStay(1, ua_Walk);
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(4, 4)));
}

TEST(UnitActionSteer, OnlyAnimalsSteer) {
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.Add(uk_Serf, 2, 1);
    EXPECT_THROW(u->SetActionSteer(), EAssertionFailed);
}
