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
    u->SetActionAbandonWalk(P(3, 3), ua_Walk, P(3, 3));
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
    TVynMemoryStream s;
    u->UnitAction->Save(s);
    const std::vector<uint8_t> bytes = s.Bytes();
    s.SetPosition(0);
    std::unique_ptr<TUnitAction> loaded(LoadUnitAction(uak_AbandonWalk, s, u));
    EXPECT_EQ(s.BytesLeft(), 0);
    TVynMemoryStream again;
    loaded->Save(again);
    EXPECT_EQ(again.Bytes(), bytes);
    for (size_t n = 0; n < bytes.size(); n++) {
        TVynMemoryStream cut;
        cut.Write(bytes.data(), n);
        cut.SetPosition(0);
        EXPECT_THROW(std::unique_ptr<TUnitAction>(LoadUnitAction(uak_AbandonWalk, cut, u)), EStreamError)
            << n;
    }
    for (size_t at : {bytes.size() - 8, bytes.size() - 3}) { // WalkTo.X 0, vertex Y far off any map
        std::vector<uint8_t> bad = bytes;
        bad[at] = at == bytes.size() - 8 ? 0 : 0x7F;
        if (at == bytes.size() - 8) bad[at + 1] = 0;
        TVynMemoryStream d;
        d.Write(bad.data(), bad.size());
        d.SetPosition(0);
        EXPECT_THROW(std::unique_ptr<TUnitAction>(LoadUnitAction(uak_AbandonWalk, d, u)), EStreamError) << at;
    }
    u->SetActionStay(1, ua_Walk);
    EXPECT_FALSE(w.Terrain.HasVertexUnit(P(3, 3)));
    EXPECT_THROW(u->SetActionAbandonWalk(P(0, 3), ua_Walk, P(0, 0)), EAssertionFailed);
}
