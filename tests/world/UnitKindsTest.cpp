// What citizens, recruits and animals do when their task is done: the citizen's decisions in order,
// the tower duty, the depletion notice, fish and animals dying; their records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_HouseKinds.h"
#include "units/Vyn_UnitActionStay.h"
#include "units/Vyn_UnitAnimal.h"
#include "units/Vyn_UnitCitizen.h"

using namespace worldfix;

namespace {

// Gives null when the unit has no action or one that is not a stay, which is why callers assert on
// the result before reading TimeToStay.
const TUnitActionStay* Stay(const TVynUnit* U) {
    return U->UnitAction && U->UnitAction->IsStay() ? static_cast<const TUnitActionStay*>(U->UnitAction)
                                                    : nullptr;
}

// Ends the unit's action so that its next update decides anew.
void Ready(TVynUnit* U) {
    // A stay of 0 ticks has nothing left to wait for. Any task is untouched, so a test that reuses
    // a unit with a task must free that task itself.
    U->SetActionStay(0, ua_Walk, true);
}

// Saves the whole collection to memory. Comparing two such results byte for byte shows that a
// loaded copy holds the same state as its source.
std::vector<uint8_t> UnitsBytes(const TVynUnitsCollection& C) {
    TVynMemoryStream s;
    C.Save(s);
    return s.Bytes();
}

} // namespace

// Each row builds a fresh world, gives a woodcutter one situation and runs a single update. The
// rows pin which need wins: hunger with a stocked inn beats everything, whereas a hungry citizen
// outside without an inn heads home first and shows its hunger from inside.
TEST(UnitKinds, CitizenDecidesInItsOrder) {
    enum THome {
        h_None,
        h_Inside,
        h_Outside,
        h_OutsideCutOff,
        h_Destroyed
    };
    struct TCase {
        const char* Name;
        bool Hungry;
        THome Home;
        bool Inn;       // an inn with food
        bool FreeHouse; // an empty hut for the kind
        TTaskKind Task;
        // Compared when Task is utk_None; rows that expect a task leave it at 0.
        int32_t Stay; // without a task: the stay's ticks
        TThoughtBubble Thought;
    };
    const TCase cases[] = {
        {"hungry with an inn", true, h_Outside, true, false, utk_GoEat, 0, tb_None},
        {"hungry at home, inn in reach", true, h_Inside, true, false, utk_GoEat, 0, tb_None},
        {"hungry at home, no inn", true, h_Inside, false, false, utk_GoOutShowHungry, 0, tb_None},
        {"hungry outside, no inn", true, h_Outside, false, false, utk_GoHome, 0, tb_None},
        {"outside, home in reach", false, h_Outside, true, false, utk_GoHome, 0, tb_None},
        {"outside, home cut off", false, h_OutsideCutOff, false, false, utk_None, 60, tb_None},
        {"inside, nothing to cut", false, h_Inside, false, false, utk_None, 300, tb_None},
        {"homeless, a hut is free", false, h_None, false, true, utk_GoHome, 0, tb_None},
        {"homeless, no hut", false, h_None, false, false, utk_None, 60, tb_Idle},
        {"home destroyed, no other", false, h_Destroyed, false, false, utk_None, 60, tb_Idle},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTownWorld t;
        // Houses are placed before Pave runs, and an absent one stays null, so later lines that
        // use home depend on the row's Home value.
        TVynHouse* home = c.Home != h_None ? t.Me.AddHouse(hk_Woodcutters, 12, 5, false) : nullptr;
        TVynHouse* free = c.FreeHouse ? t.Me.AddHouse(hk_Woodcutters, 5, 5, false) : nullptr;
        if (c.Inn) t.Me.AddHouse(hk_Inn, 6, 11, false)->AddWareToInput(wk_Bread, 1, false);
        t.Pave();
        TVynUnit* u = t.Me.AddUnit(uk_Woodcutter, P(3, 3), false, false);
        if (home) {
            // The link is made by hand on both sides: the unit knows its house and the house
            // counts as staffed. With one side alone, the hut could look free to others or the
            // unit homeless.
            u->Home = home->GetHousePointer();
            home->HasWorker = true;
        }
        if (c.Home == h_Inside) t.Inside(u, home);
        if (c.Home == h_OutsideCutOff) {
            // Walled in where it stands.
            for (int dx = -1; dx <= 1; dx++)
                for (int dy = -1; dy <= 1; dy++)
                    if (dx || dy) t.W.Terrain.Land(P(uint16_t(3 + dx), uint16_t(3 + dy))).Terrain = 212;
            // Writing Terrain directly leaves the derived data stale. Passability is refreshed
            // first, over a rectangle that covers the changed ring, and the walk and road
            // connections after it, so that home at (12,5) counts as out of reach.
            t.W.Terrain.UpdatePassability(TVynRect{1, 1, 6, 6});
            t.W.Terrain.UpdateWalkConnect({wc_Walk, wc_Road}, TVynRect{1, 1, 16, 12}, true);
        }
        // Demolished after the unit was linked to it, so the unit enters its update still holding
        // a house that is gone. The check on Home further down expects that update to drop it.
        if (c.Home == h_Destroyed) home->DemolishHouse(true, false);
        u->Satiety = c.Hungry ? 3000 : 20000;
        Ready(u);
        // Deciding draws nothing from the game's random generator.
        const int32_t seed = GetRandomSeed();
        EXPECT_TRUE(u->UpdateState());
        EXPECT_EQ(GetRandomSeed(), seed);
        // A missing task reads as utk_None, which lets one comparison cover rows with and without
        // a task.
        EXPECT_EQ(u->UnitTask ? u->UnitTask->TaskName : utk_None, c.Task);
        if (c.Task == utk_None) {
            ASSERT_NE(Stay(u), nullptr);
            EXPECT_EQ(Stay(u)->TimeToStay, c.Stay);
            EXPECT_FALSE(u->UnitAction->Locked);
        }
        EXPECT_EQ(u->Thought, c.Thought);
        if (c.FreeHouse) {
            // Taking a free hut sets both ends within the same update: the unit's Home and the
            // hut's HasWorker, which keeps a second citizen from claiming it.
            EXPECT_EQ(u->Home, free);
            EXPECT_TRUE(free->HasWorker);
        }
        if (c.Home == h_Destroyed) {
            EXPECT_EQ(u->Home, nullptr);
        }
    }
}

TEST(UnitKinds, ARecruitInATowerThrowsOnlyWithStoneInRange) {
    TTownWorld t(2);
    // The hostility is set in both directions, since each player keeps its own list.
    t.Me.Alliances[1] = at_Enemy;
    t.W.Player(1).Alliances[0] = at_Enemy;
    TVynHouse* tower = t.Me.AddHouse(hk_Tower, 8, 6, false);
    t.Pave();
    TVynUnit* r = t.Inside(t.Me.AddUnit(uk_Recruit, P(2, 2), false, false), tower);
    EXPECT_NE(dynamic_cast<TVynUnitRecruit*>(r), nullptr);
    t.W.Player(1).AddUnit(uk_Serf, P(10, 9), false, false);
    // Well fed, so that hunger does not take precedence over the tower duty being tested.
    r->Satiety = 20000;
    // No stone: it rests max(rest time, 1) x 10 ticks.
    Ready(r);
    r->UpdateState();
    EXPECT_EQ(r->UnitTask, nullptr);
    ASSERT_NE(Stay(r), nullptr);
    // The floor of 1 matters for a rest time of 0: that gives 10 ticks instead of none, while a
    // rest time of 5 gives 50.
    EXPECT_EQ(Stay(r)->TimeToStay, std::max<int32_t>(HouseDatOf(hk_Tower).Dat.RestTime, 1) * 10);

    SW_FREE_TOWER_STONES = true;
    Ready(r);
    r->UpdateState();
    // The switch is global, so it goes back before the assertions; a failed ASSERT leaves the test
    // at once and would otherwise carry it into later tests.
    SW_FREE_TOWER_STONES = false;
    ASSERT_NE(r->UnitTask, nullptr);
    EXPECT_EQ(r->UnitTask->TaskName, utk_ThrowRock);
    // Dropping the task makes the next check meaningful: with the switch off again, a second
    // utk_ThrowRock can come from the real stone alone and not be the old task still in place.
    r->FreeUnitTask();

    tower->AddWareToInput(wk_Stone, 1, false);
    Ready(r);
    r->UpdateState();
    ASSERT_NE(r->UnitTask, nullptr);
    EXPECT_EQ(r->UnitTask->TaskName, utk_ThrowRock);

    // Without a home and none to find, a recruit idles twice as long as a citizen.
    TVynUnit* lone = t.Me.AddUnit(uk_Recruit, P(2, 11), false, false);
    Ready(lone);
    lone->UpdateState();
    ASSERT_NE(Stay(lone), nullptr);
    EXPECT_EQ(Stay(lone)->TimeToStay, 120);
    EXPECT_EQ(lone->Thought, tb_Idle);
}

TEST(UnitKinds, TheDepletionNoticeComesOncePerHouseAndOnlyToTheLocalPlayer) {
    TTownWorld t(2);
    t.W.Players->SetLocalPlayer(0);
    t.W.Game.Texts[217] = "The coal is gone";
    TVynHouse* mine = t.Me.AddHouse(hk_CoalMine, 8, 6, false);
    TVynHouse* theirs = t.W.Player(1).AddHouse(hk_CoalMine, 13, 6, false);
    t.Pave();
    auto* miner =
        static_cast<TVynUnitCitizen*>(t.Inside(t.Me.AddUnit(uk_Miner, P(2, 2), false, false), mine));
    auto* other = static_cast<TVynUnitCitizen*>(
        t.Inside(t.W.Player(1).AddUnit(uk_Miner, P(3, 2), false, false), theirs));
    // Six calls in total, three for each miner. A null result means no plan was found, and the
    // single message expected below shows that repeats and the other player's mine stay silent.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(miner->InitiateMining(), nullptr);
        EXPECT_EQ(other->InitiateMining(), nullptr);
    }
    EXPECT_EQ(t.W.Game.Messages, (std::vector<std::string>{"1 The coal is gone"}));
    EXPECT_TRUE(mine->DepletedNoticeShown);
    EXPECT_TRUE(theirs->DepletedNoticeShown); // marked whoever owns it
    EXPECT_EQ(miner->UnitTask, nullptr);
    EXPECT_EQ(miner->ReferenceCount, 0); // the dropped plan's task gave its reference back

    // A miner must stand on its entrance.
    miner->CurrPosition = P(2, 2);
    EXPECT_THROW(miner->InitiateMining(), ELocError);
    // Only mines, quarries and fisher huts run dry.
    TVynHouse* hut = t.Me.AddHouse(hk_Woodcutters, 4, 11, false);
    auto* cutter =
        static_cast<TVynUnitCitizen*>(t.Inside(t.Me.AddUnit(uk_Woodcutter, P(5, 2), false, false), hut));
    EXPECT_THROW(cutter->IssueResourceDepletedMsg(), EAssertionFailed);
}

TEST(UnitKinds, AFishDiesAtItsFifthCatch) {
    TTestWorld w({"~~~~", "~~~~", "~~~~"});
    auto* fish = dynamic_cast<TVynUnitAnimal*>(w.Add(uk_Fish, 2, 2));
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->FishCount, 5);
    // Four catches take the count from 4 down to 1 with the fish alive. The loop ends when left
    // reaches 0, before the unsigned value could wrap.
    for (uint8_t left = 4; left >= 1; left--) {
        EXPECT_TRUE(fish->ReduceFish());
        EXPECT_EQ(fish->FishCount, left);
        EXPECT_FALSE(fish->IsDeadOrDying());
    }
    EXPECT_TRUE(fish->ReduceFish());
    // The fifth catch succeeds but leaves the count at 1 instead of 0; the death is what marks the
    // fish as used up. Code that looks for an exhausted fish must therefore ask IsDeadOrDying, not
    // FishCount.
    EXPECT_EQ(fish->FishCount, 1);
    EXPECT_TRUE(fish->IsDeadOrDying());
    auto* wolf = dynamic_cast<TVynUnitAnimal*>(w.Add(uk_Wolf, 1, 1));
    EXPECT_EQ(wolf->FishCount, 0);
    // False tells the caller that nothing was caught: an animal without fish is neither reduced
    // nor killed.
    EXPECT_FALSE(wolf->ReduceFish());
}

TEST(UnitKinds, AnAnimalDiesWhenItsTileFailsItOrItIsHemmedIn) {
    TTestWorld w({".....", ".....", "....."});
    TVynUnit* a = w.Add(uk_Wolf, 3, 2);
    Ready(a);
    a->UpdateState();
    EXPECT_EQ(a->UnitAction->ActName(), uak_Steer);
    EXPECT_FALSE(a->IsDeadOrDying());
    // The land floods: wherever its walk ends, it cannot stand there.
    for (uint16_t y = 1; y <= 3; y++)
        for (uint16_t x = 1; x <= 5; x++) w.Terrain.Land(P(x, y)).Terrain = 48;
    w.Terrain.UpdatePassability(TVynRect{1, 1, 5, 3});
    // The wolf decides about dying when its steering ends, so the limit must exceed the 201 ticks
    // after which a boxed-in animal gives up its walk.
    for (int t = 0; t < 300 && !a->IsDeadOrDying(); t++) a->UpdateState();
    EXPECT_TRUE(a->IsDeadOrDying());
    // Dying takes some updates of its own: IsDeadOrDying turns true first, IsDead follows within
    // five.
    for (int t = 0; t < 5 && !a->IsDead; t++) a->UpdateState();
    EXPECT_TRUE(a->IsDead);

    // Cliffs round three sides, wolves standing on the others: nowhere to step.
    TTestWorld v({".....", ".....", ".#.#.", ".###."});
    // Of the eight tiles around (3,3), cliffs fill five: (2,3), (4,3) and the three below. That
    // leaves (2,2), (3,2) and (4,2), which the test closes in two stages.
    TVynUnit* b = v.Add(uk_Wolf, 3, 3);
    for (TVynUnit* n : v.Place({".aaa.", ".....", ".....", "....."})) n->SetActionStay(1000, ua_Walk);
    v.Add(uk_Wolf, 2, 2)->SetActionStay(1000, ua_Walk);
    Ready(b);
    b->UpdateState();
    EXPECT_FALSE(b->IsDeadOrDying()); // (3, 2) is still free
    v.Add(uk_Wolf, 3, 2)->SetActionStay(1000, ua_Walk);
    v.Add(uk_Wolf, 4, 2)->SetActionStay(1000, ua_Walk);
    // The previous update left the wolf with an action of its own. Ending it forces a new decision
    // on the same tile, now with every neighbour taken.
    b->SetActionStay(0, ua_Walk, true);
    b->UpdateState();
    EXPECT_TRUE(b->IsDeadOrDying());
}

TEST(UnitKinds, RecordsSaveLoadSaveAndDamagedCopiesFail) {
    TTestWorld w({"~~~~....", "~~~~....", "~~~~...."});
    auto* fish = static_cast<TVynUnitAnimal*>(w.Add(uk_Fish, 2, 2));
    // One catch brings the count to 4, different from the 5 a new fish starts with, so the check
    // after loading proves that the value came from the record.
    fish->ReduceFish();
    w.Add(uk_Wolf, 6, 2);
    w.Add(uk_Woodcutter, 7, 3, 0);
    TVynUnitsCollection& animals = w.Units(OWNER_ANIMALS);
    const std::vector<uint8_t> saved = UnitsBytes(animals);
    TVynUnitsCollection copy;
    TVynMemoryStream s = StreamOf(saved, saved.size());
    copy.Load(s);
    ASSERT_NE(dynamic_cast<TVynUnitAnimal*>(copy.GetUnit(0)), nullptr);
    EXPECT_EQ(static_cast<TVynUnitAnimal*>(copy.GetUnit(0))->FishCount, 4);
    EXPECT_EQ(UnitsBytes(copy), saved);
    // The fish count is the record's last byte: more than five fish, or fish in a wolf, are refused.
    const size_t header = 7 + 4; // the tag and the count
    const size_t wolfEnd = saved.size() - 1;
    // The collection holds two animals whose records are equally long, so the fish's ends halfway
    // through the body. With a body of 200 bytes after the 11 of the header, that is index 11 +
    // 100 - 1 = 110, and the wolf's last byte is index 210.
    const size_t fishEnd = header + (saved.size() - header) / 2 - 1;
    ExpectDamagedCopiesFail(
        saved, 7, {{fishEnd, {6}, "six fish"}, {wolfEnd, {1}, "a wolf with fish"}},
        [&](TVynMemoryStream& St) { copy.Load(St); }, [&] { return UnitsBytes(copy); });

    // Citizens and recruits keep the base record, under their own classes.
    TVynUnitsCollection& mine = w.Units(0);
    const std::vector<uint8_t> citizens = UnitsBytes(mine);
    TVynUnitsCollection back;
    TVynMemoryStream c = StreamOf(citizens, citizens.size());
    back.Load(c);
    // The base record alone would not show which class was built, hence the cast as well as the
    // byte comparison.
    EXPECT_NE(dynamic_cast<TVynUnitCitizen*>(back.GetUnit(0)), nullptr);
    EXPECT_EQ(UnitsBytes(back), citizens);
    // The copies were never resolved into the world: they free what they read without counting.
    w.Game.Exiting = true;
    copy.Clear();
    back.Clear();
    // Cleared before the test's own world is torn down, so that its units still go the normal way;
    // both copies are empty by then.
    w.Game.Exiting = false;
}

TEST(UnitKinds, CitizensAreDrawnAsBodyOverlayAndThought) {
    // Stands in for the renderer and records what Paint queues, in order, so the body must come
    // before its overlay.
    struct TPool : TRenderPool {
        std::vector<std::pair<uint8_t, bool>> Sprites; // animation, parent
        std::vector<uint8_t> Thoughts;
        void QueueUnitSprite(TUnitKind, uint8_t Anim, uint8_t, int32_t, uint32_t, float, float,
                             bool Parent) override {
            Sprites.push_back({Anim, Parent});
        }
        void QueueThoughtBubble(uint8_t Thought, float, float) override { Thoughts.push_back(Thought); }
    };
    TTestWorld w({"....", "...."});
    TVynUnit* u = w.Add(uk_Woodcutter, 2, 1);
    // Whether a woodcutter has an arm overlay depends on the unit data, so the expected sprites
    // for walking follow that data instead of assuming it.
    const bool arm = UnitDatOf(uk_Woodcutter).SupportsAction(ua_WalkArm);
    using TSprites = std::vector<std::pair<uint8_t, bool>>;
    struct TCase {
        TAnimKind Anim;
        TSprites Want;
    };
    const TCase cases[] = {
        {ua_Walk, arm ? TSprites{{ua_Walk, true}, {ua_WalkArm, false}} : TSprites{{ua_Walk, true}}},
        {ua_Work, {{ua_Work, true}}},
        {ua_Eat, {{ua_Eat, true}}},
        {ua_WalkTool, {{ua_Walk, true}, {ua_WalkTool, false}}},
        {ua_Unknown, {}},
    };
    TPool pool;
    SetRenderPool(&pool);
    for (const TCase& c : cases) {
        pool.Sprites.clear();
        auto* stay = new TUnitActionStay(u, 5, ua_Walk, false, 0, false);
        stay->ActionType = c.Anim; // any kind, as the action of a work step would hold it
        // The previous action is let go before the pointer is written directly. In the other order
        // SetAction would receive the new stay as the one to let go.
        u->SetAction(nullptr, 0);
        u->UnitAction = stay;
        u->Paint();
        EXPECT_EQ(pool.Sprites, c.Want) << int(c.Anim);
    }
    EXPECT_TRUE(pool.Thoughts.empty());
    u->Thought = tb_Hungry;
    u->Visible = false;
    pool.Sprites.clear();
    u->Paint();
    EXPECT_TRUE(pool.Sprites.empty()); // inside a house nothing is drawn
    u->Visible = true;
    u->Paint();
    // One bubble from two calls of Paint: the call made while the unit was invisible queued none.
    EXPECT_EQ(pool.Thoughts, (std::vector<uint8_t>{tb_Hungry}));
    // The hook is global and the pool a local of this test, so it must be unhooked before the pool
    // goes out of scope.
    SetRenderPool(nullptr);
}

TEST(UnitKinds, RecruitsShareABarracksAndJoinItsListInside) {
    TTownWorld t;
    auto* barracks = dynamic_cast<TVynHouseBarracks*>(t.Me.AddHouse(hk_Barracks, 8, 6, false));
    ASSERT_NE(barracks, nullptr);
    t.Pave();
    TVynUnit* a = t.Me.AddUnit(uk_Recruit, P(3, 10), false, false);
    TVynUnit* b = t.Me.AddUnit(uk_Recruit, P(12, 10), false, false);
    for (TVynUnit* r : {a, b}) {
        r->Satiety = 20000;
        Ready(r);
        r->UpdateState();
        EXPECT_EQ(r->Home, barracks);
        ASSERT_NE(r->UnitTask, nullptr);
        EXPECT_EQ(r->UnitTask->TaskName, utk_GoHome);
    }
    EXPECT_FALSE(barracks->HasWorker); // a barracks takes any number
    // Runs until both recruits have vanished into the house, with 300 ticks as the bound; the list
    // size after it catches a recruit that did not arrive.
    for (int i = 0; i < 300 && (a->Visible || b->Visible); i++) t.W.Tick(uint32_t(i + 1), uint32_t(i + 1));
    EXPECT_EQ(barracks->Recruits.size(), 2u);

    // With its deliveries off it takes no one new.
    barracks->SetWareDelivery(false);
    TVynUnit* c = t.Me.AddUnit(uk_Recruit, P(3, 11), false, false);
    c->Satiety = 20000;
    Ready(c);
    c->UpdateState();
    // Homeless even though the barracks stands there with two recruits, so the refusal comes from
    // the delivery setting.
    EXPECT_EQ(c->Home, nullptr);
    EXPECT_EQ(c->Thought, tb_Idle);
}

TEST(UnitKinds, TheDepletionNoticeNamesWhatRanOut) {
    struct TCase {
        THouseKind Kind;
        TUnitKind Worker;
        bool Water; // a lake in the fisher's reach
        bool Replay;
        int32_t Text; // 0: no message
    };
    // The two fisher rows differ in water alone: without any the text is 1754, with a lake but no
    // catch 1755. The last row repeats the quarry in a replay, where the message is dropped.
    const TCase cases[] = {
        {hk_CoalMine, uk_Miner, false, false, 217},    {hk_IronMine, uk_Miner, false, false, 218},
        {hk_GoldMine, uk_Miner, false, false, 219},    {hk_Quarry, uk_StoneCutter, false, false, 216},
        {hk_FisherHut, uk_Fisher, false, false, 1754}, {hk_FisherHut, uk_Fisher, true, false, 1755},
        {hk_Quarry, uk_StoneCutter, false, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        TTownWorld t;
        t.W.Players->SetLocalPlayer(0);
        t.W.Game.Replay = c.Replay;
        // Every text is its own number, so the message shows which one was picked: a coal mine
        // yields "1 217".
        for (int32_t id : {216, 217, 218, 219, 1754, 1755}) t.W.Game.Texts[id] = std::to_string(id);
        TVynHouse* h = t.Me.AddHouse(c.Kind, 8, 4, false);
        if (c.Water) t.W.Terrain.Land(P(8, 10)).Terrain = 48;
        auto* u = static_cast<TVynUnitCitizen*>(t.Inside(t.Me.AddUnit(c.Worker, P(2, 2), false, false), h));
        u->IssueResourceDepletedMsg();
        EXPECT_EQ(t.W.Game.Messages, c.Text ? std::vector<std::string>{"1 " + std::to_string(c.Text)}
                                            : std::vector<std::string>{});
        // Holds for the replay row too: the house is marked even when no message goes out.
        EXPECT_TRUE(h->DepletedNoticeShown);
    }
}
