/*
 * Steps single serfs and workers through UpdateState and checks what they do once an action runs
 * out: show a thought, stand still or go to eat. A recording render pool turns paint calls into
 * strings, so both their content and their order can be compared. The serf's idle choice draws
 * from the global random seed, and comparing seeds shows whether a draw happened. The last test
 * saves a serf, loads it back and then tries spoiled copies.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LogisticsWorld.h"
#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "units/Vyn_UnitActionStay.h"

using worldfix::P;
using worldfix::StreamOf;
using worldfix::TLogisticsWorld;
using worldfix::TTestWorld;

namespace {

// Notes what the units queue for drawing.
class TUnitPoolRecorder : public TRenderPool {
public:
    // The recorder is registered for as long as it lives, so two must not overlap: the first to be
    // destroyed would leave the other unregistered.
    TUnitPoolRecorder() { SetRenderPool(this); }
    ~TUnitPoolRecorder() override { SetRenderPool(nullptr); }
    std::vector<std::string> Queued;
    void QueueUnitSprite(TUnitKind, uint8_t Anim, uint8_t, int32_t, uint32_t, float X, float Y,
                         bool Parent) override {
        Queued.push_back((Parent ? "body " : "overlay ") + std::to_string(Anim) + " at " + std::to_string(X) +
                         " " + std::to_string(Y));
    }
    void QueueCarriedWare(TWareKind Ware, uint8_t, int32_t, float, float) override {
        Queued.push_back("ware " + std::to_string(Ware));
    }
    void QueueThoughtBubble(uint8_t Thought, float, float) override {
        Queued.push_back("thought " + std::to_string(Thought));
    }
};

// Predicts a draw without disturbing the caller: it switches to Seed, draws into Value, notes the
// seed that follows and puts the old seed back.
int32_t SeedAfterOneDraw(int32_t Seed, int32_t& Value) {
    const int32_t keep = GetRandomSeed();
    SetRandomSeed(Seed);
    Value = SeededRandom(2);
    const int32_t r = GetRandomSeed();
    SetRandomSeed(keep);
    return r;
}

} // namespace

TEST(SerfWorker, AnIdleSerfDrawsOncePerFreeUpdateABusyOneNever) {
    TTestWorld w({"......", "......"});
    TVynUnit* s = w.Add(uk_Serf, 2, 1);
    SetRandomSeed(1234);
    int32_t drawn = 0;
    const int32_t after = SeedAfterOneDraw(1234, drawn);
    // The 10-tick stay of a new unit is an idle one: when it ends the serf draws once.
    for (int i = 0; i < 11 && GetRandomSeed() == 1234; i++) EXPECT_TRUE(s->UpdateState());
    // A match with the predicted seed means one draw was made; a second would have moved the seed
    // on again.
    EXPECT_EQ(GetRandomSeed(), after);
    EXPECT_EQ(s->Thought, drawn == 0 ? tb_Idle : tb_None);
    ASSERT_TRUE(s->UnitAction->IsStay());
    EXPECT_FALSE(s->UnitAction->Locked);
    EXPECT_EQ(static_cast<const TUnitActionStay*>(s->UnitAction)->TimeToStay, 60);
    // A serf back from work (its last action not an idle stay) draws nothing.
    s->Thought = tb_None;
    // Three updates outlast the 2-tick stay, so the serf does become free here and still leaves
    // the seed alone.
    s->SetActionLockedStay(2, ua_Walk);
    const int32_t seed = GetRandomSeed();
    for (int i = 0; i < 3; i++) s->UpdateState();
    EXPECT_EQ(GetRandomSeed(), seed);
    EXPECT_EQ(s->Thought, tb_None);
    // Nor does one that already shows a thought.
    s->Thought = tb_Idle;
    // A stay of zero ticks is over at the next update, which clears the shown thought instead of
    // drawing for a new one.
    s->SetActionStay(0, ua_Walk, true);
    s->UpdateState();
    EXPECT_EQ(GetRandomSeed(), seed);
    EXPECT_EQ(s->Thought, tb_None);
}

TEST(SerfWorker, AWorkerWithoutWorkStandsAndDropsItsBuildingThought) {
    TTestWorld w({"......", "......"});
    TVynUnit* u = w.Add(uk_Worker, 2, 1);
    u->Thought = tb_Building;
    for (int i = 0; i < 10; i++) EXPECT_TRUE(u->UpdateState()); // the new unit's 10-tick stay ends
    EXPECT_EQ(u->Thought, tb_None);
    ASSERT_TRUE(u->IsIdle());
    EXPECT_EQ(static_cast<const TUnitActionStay*>(u->UnitAction)->TimeToStay, 20);
    // Standing on a house is a broken invariant.
    w.Terrain.Land(P(2, 1)).TileLock = tl_House;
    u->SetActionStay(0, ua_Walk, true);
    EXPECT_THROW(u->UpdateState(), EAssertionFailed);
    w.Terrain.Land(P(2, 1)).TileLock = tl_None;
    // A unit without an action names its class.
    u->SetAction(nullptr, 0);
    try {
        u->UpdateState();
        ADD_FAILURE();
    } catch (const ELocError& e) {
        EXPECT_NE(e.Message().find("has no action at start of TVynUnitWorker.UpdateState"),
                  std::string::npos);
    }
    u->SetActionStay(0, ua_Walk);
}

TEST(SerfWorker, HungrySerfsAndWorkersGoToAnInnWithFood) {
    TLogisticsWorld L;
    TVynHouse* inn = L.House(hk_Inn, 10);
    inn->AddWareToInput(wk_Bread, 1, false);
    TVynUnitSerf* s = L.Serf(6);
    TVynUnitWorker* w = L.Worker(14, 7);
    // One point below the threshold counts as hungry. The inn gets a single bread, yet both units
    // set out, so the first to leave does not keep the other from going.
    s->Satiety = w->Satiety = UNIT_SATIETY_HUNGRY - 1;
    L.Run(12);
    ASSERT_NE(s->UnitTask, nullptr);
    EXPECT_EQ(s->UnitTask->TaskName, utk_GoEat);
    ASSERT_NE(w->UnitTask, nullptr);
    EXPECT_EQ(w->UnitTask->TaskName, utk_GoEat);
}

TEST(SerfWorker, PaintingShowsTheBodyTheLoadAndTheThought) {
    TTestWorld w({"......", "......"});
    TUnitPoolRecorder pool;
    auto* s = static_cast<TVynUnitSerf*>(w.Add(uk_Serf, 2, 1));
    s->Paint();
    // The expected position goes through the same std::to_string as the recorder's, so the texts
    // can match digit for digit.
    const std::string at =
        " at " + std::to_string(s->PositionF.X - 0.5f) + " " + std::to_string(s->PositionF.Y - 0.4f);
    EXPECT_EQ(pool.Queued, (std::vector<std::string>{"body 120" + at, "overlay 128" + at}));
    pool.Queued.clear();
    s->GiveWare(wk_Stone);
    s->Thought = tb_Idle;
    s->Paint();
    // The carried ware takes the place of overlay 128, and the thought is queued last.
    EXPECT_EQ(pool.Queued, (std::vector<std::string>{"body 120" + at, "ware 2", "thought 7"}));
    pool.Queued.clear();
    s->Visible = false;
    s->Paint();
    EXPECT_TRUE(pool.Queued.empty());
    TVynUnit* wk = w.Add(uk_Worker, 4, 1);
    wk->Thought = tb_WaitStone;
    wk->Paint();
    ASSERT_EQ(pool.Queued.size(), 2u);
    EXPECT_EQ(pool.Queued[0].substr(0, 9), "body 120 ");
    EXPECT_EQ(pool.Queued[1], "thought 4");
}

TEST(SerfWorker, TheSerfRecordEndsWithItsLoad) {
    TTestWorld w({"......", "......"});
    auto* s = static_cast<TVynUnitSerf*>(w.Add(uk_Serf, 2, 1));
    s->GiveWare(wk_Timber);
    TVynMemoryStream out;
    w.Units().Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    // The serf is the only unit, so its last field is also the last byte of the whole stream. This
    // lets the checks below spoil or cut off the load alone.
    EXPECT_EQ(bytes.back(), wk_Timber);
    TVynUnitsCollection loaded;
    TVynMemoryStream in = StreamOf(bytes, bytes.size());
    loaded.Load(in);
    loaded.ResolveReferences();
    EXPECT_EQ(static_cast<TVynUnitSerf*>(loaded.GetUnit(0))->Carry, wk_Timber);
    TVynMemoryStream again;
    loaded.Save(again);
    EXPECT_EQ(again.Bytes(), bytes);
    w.Game.Exiting = true;
    loaded.Clear();
    w.Game.Exiting = false;
    std::vector<uint8_t> bad = bytes;
    // WARE_MAX + 1 is the first value above the ware range, so it must be refused although the
    // stream has its full length.
    bad.back() = WARE_MAX + 1;
    TVynUnitsCollection none;
    TVynMemoryStream badIn = StreamOf(bad, bad.size());
    EXPECT_THROW(none.Load(badIn), EStreamError);
    TVynMemoryStream cut = StreamOf(bytes, bytes.size() - 1);
    EXPECT_THROW(none.Load(cut), EStreamError);
}
