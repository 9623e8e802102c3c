// Finishing an interrupted step: the unit ends on the tile centre and gives the step's vertex back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "units/Vyn_UnitActionAbandonWalk.h"

using namespace worldfix;

namespace {

// A serf halfway through a diagonal step from (2,2) to (3,3), which it already occupies.
TVynUnit* MidStep(TTestWorld& W) {
    TVynUnit* u = W.Add(uk_Serf, 3, 3);
    u->PositionF = MakePointF(2.4f, 2.4f);
    u->IsExchanging = true;
    W.Terrain.VertexAddStep(P(2, 2), P(3, 3));
    u->SetAction(new TUnitActionAbandonWalk(u, P(3, 3), ua_Walk, P(3, 3)), u->AnimStep);
    return u;
}

} // namespace

TEST(UnitActionAbandonWalk, EndsOnTheTileAndGivesTheVertexBack) {
    TTestWorld w({".....", ".....", ".....", "....."});
    TVynUnit* u = MidStep(w);
    TUnitAction* a = u->UnitAction;
    const float speed = TestUnitDat().GetUnitDat(uk_Serf).WalkSpeed();
    int ticks = 0;
    TVynPointF before = u->PositionF;
    while (a->Execute() == ao_Running) {
        // Both axes at once: the walk speed over 1.41 on each.
        EXPECT_NEAR(u->PositionF.X - before.X, speed / 1.41f, 1e-5f);
        EXPECT_TRUE(w.Terrain.HasVertexUnit(P(3, 3)));
        before = u->PositionF;
        ASSERT_LT(++ticks, 100);
    }
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(u->PositionF.X, 3.0f);
    EXPECT_EQ(u->PositionF.Y, 3.0f);
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(3, 3)));
    EXPECT_FALSE(u->IsExchanging);
    EXPECT_TRUE(a->StepDone);
    EXPECT_EQ(a->GetExplanation(), "Abandoning walk");
}

TEST(UnitActionAbandonWalk, RecordRoundTripsAndLettingGoFreesTheVertex) {
    TTestWorld w({".....", ".....", ".....", "....."});
    TVynUnit* u = MidStep(w);
    ASSERT_EQ(u->UnitAction->Execute(), ao_Running);
    const std::vector<uint8_t> bytes = CheckActionRecord(*u->UnitAction, u);
    std::vector<uint8_t> noX = bytes, farVertex = bytes;
    noX[bytes.size() - 8] = noX[bytes.size() - 7] = 0; // WalkTo.X 0
    farVertex[bytes.size() - 1] = 0x7F;                // the vertex far off any map
    for (const auto& bad : {noX, farVertex})
        EXPECT_THROW(LoadActionBytes(uak_AbandonWalk, bad, u), EStreamError);
    u->SetActionStay(1, ua_Walk);
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(3, 3)));
    EXPECT_THROW(u->SetActionAbandonWalk(P(0, 3), ua_Walk), EAssertionFailed);
}
