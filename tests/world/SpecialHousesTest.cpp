// The houses with work of their own: stables, market, school, store, barracks, woodcutters, tower,
// and the records they add to the house record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Random.h"
#include "Vyn_OrderHooks.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_HouseKinds.h"
#include "units/Vyn_UnitActionGoInOut.h"
#include "units/Vyn_UnitCitizen.h"
#include "units/Vyn_Units_Warrior.h"

using namespace worldfix;

namespace {

// Kind and T have to agree: the cast gives null for a house of another class, and the EXPECT
// records that without stopping the test.
template <typename T> T* Add(TTownWorld& T_, THouseKind Kind, int32_t X, int32_t Y, int32_t Player = 0) {
    T* h = dynamic_cast<T*>(T_.W.Player(Player).AddHouse(Kind, X, Y, false));
    EXPECT_NE(h, nullptr);
    return h;
}

// The stream starts empty, so offsets into the result, from either end, are offsets into this one
// house's record.
std::vector<uint8_t> RecordBytes(const TVynHouse& H) {
    TVynMemoryStream s;
    H.Save(s);
    return s.Bytes();
}

// Keeps what Paint queues instead of drawing it. Beasts are numbered from 1 here, while BeastAge
// is indexed from 0.
struct TBeastPool : TRenderPool {
    std::vector<std::pair<int32_t, int32_t>> Beasts; // beast, age drawn
    void QueueStableAnimal(THouseKind, TVynPoint, int32_t Beast, int32_t Age, uint32_t) override {
        Beasts.push_back({Beast, Age});
    }
};

} // namespace

TEST(SpecialHouses, StableBeastsGrowUntilTakenAndStopAtTheTopAge) {
    TTownWorld t;
    auto* s = Add<TVynHouseSwineStable>(t, hk_SwineStable, 8, 6);
    // The same seed is set twice: the first pass notes the thirty draws, the second lets
    // FeedBeasts meet the same ones. This works as long as a feeding takes exactly one draw of 5
    // and nothing else draws in between.
    SetRandomSeed(11);
    std::vector<int32_t> draws;
    for (int i = 0; i < 30; i++) draws.push_back(SeededRandom(5));
    SetRandomSeed(11);
    uint8_t ages[5] = {};
    for (int32_t b : draws) {
        // The model grows one beast per feeding and stops at 255, as the stable must, since one
        // more would wrap a byte to 0.
        if (ages[b] < 255) ages[b]++;
        uint8_t want = 0;
        // The scan runs from the last beast down, so the highest place aged 4 or more wins, and 0
        // means none is ready. Ages {4, 0, 5, 0, 0} give 3.
        for (int k = 4; k >= 0 && !want; k--)
            if (ages[k] >= 4) want = uint8_t(k + 1);
        EXPECT_EQ(s->FeedBeasts(), want);
        s->TakeBeast(0); // nothing
    }
    for (int k = 0; k < 5; k++) EXPECT_EQ(s->BeastAge[k], ages[k]);

    // Drawn no older than 3.
    TBeastPool pool;
    // The pool is a local of this test, so the pointer has to be cleared again before the test
    // returns.
    SetRenderPool(&pool);
    s->Paint();
    SetRenderPool(nullptr);
    // The limit belongs to the drawing alone: an age of 6 reaches the pool as 3, while BeastAge
    // keeps its 6.
    for (auto [beast, age] : pool.Beasts) EXPECT_EQ(age, std::min<int32_t>(ages[beast - 1], 3));

    // A beast left to grow stays at 255; taken, it starts again.
    std::fill(std::begin(s->BeastAge), std::end(s->BeastAge), uint8_t(255));
    // With every beast at the top age, whichever one is drawn must stay there, and the answer is
    // the last place, 5.
    EXPECT_EQ(s->FeedBeasts(), 5);
    for (uint8_t a : s->BeastAge) EXPECT_EQ(a, 255);
    s->TakeBeast(5);
    EXPECT_EQ(s->BeastAge[4], 0);
    // Age 3 is one short of the 4 at which FeedBeasts offers a beast, so taking it must leave the
    // age alone instead of resetting it.
    s->BeastAge[3] = 3;
    s->TakeBeast(4); // too young to take
    EXPECT_EQ(s->BeastAge[3], 3);
}

// The factor 2.5 weighs on the ware received, so trading there and back loses: ten trunks buy one
// pig, and one pig buys back two trunks.
TEST(SpecialHouses, MarketRatiosRoundHalvesToEven) {
    TTownWorld t;
    auto* m = Add<TVynHouseMarket>(t, hk_Market, 8, 6);
    EXPECT_EQ(m->GetRatioFrom(), 1); // unset
    EXPECT_EQ(m->GetRatioTo(), 1);
    // Give is what the market takes for one trade and Get what it hands out. One of the two is 1
    // in every row, and the other carries the rounded quotient of the costs.
    struct TCase {
        TWareKind From, To;
        int32_t Give, Get;
    };
    const TCase cases[] = {
        {wk_Trunk, wk_Pig, 10, 1},  // cost 1 for cost 4
        {wk_Pig, wk_Trunk, 1, 2},   // Round(4 / 2.5) = Round(1.6)
        {wk_Trunk, wk_Wine, 2, 1},  // Round(2.5) goes to the even 2
        {wk_Trunk, wk_Gold, 6, 1},  // Round(6.25)
        {wk_Gold, wk_Trunk, 1, 1},  // 2.5 against 2.5
        {wk_Steel, wk_Stone, 1, 3}, // Round(5 / (2.5 x 2 / 3))
        {wk_Coal, wk_Horse, 6, 1},  // Round(12.5 / 2) = Round(6.25)
    };
    for (const TCase& c : cases) {
        // Both sides are set before either ratio is read. Setting From may clear a To left by the
        // row before, as when pig moves across in the second row; setting To then fills it again.
        m->SetWareFrom(c.From);
        m->SetWareTo(c.To);
        EXPECT_EQ(m->GetRatioFrom(), c.Give) << int(c.From) << " for " << int(c.To);
        EXPECT_EQ(m->GetRatioTo(), c.Get) << int(c.From) << " for " << int(c.To);
    }
    // Choosing the other side's ware clears that side.
    m->SetWareTo(wk_Coal);
    // The last row left coal on the From side, so choosing coal as To has something to clear.
    EXPECT_EQ(m->TradeFrom, wk_None);
    // A ware the player may not trade is refused.
    t.Me.Stats.AllowToTrade[wk_Fish - 1] = false;
    // The From side is already empty here, so a refusal shows as it staying empty.
    m->SetWareFrom(wk_Fish);
    EXPECT_EQ(m->TradeFrom, wk_None);
}

// Follows one order through its life: wares requested, a trade made on delivery, then the order
// withdrawn with half a trade's wares inside.
TEST(SpecialHouses, MarketTradesAsWaresArriveAndReturnsThemWhenTheOrderEnds) {
    TTownWorld t;
    auto* m = Add<TVynHouseMarket>(t, hk_Market, 8, 6);
    m->SetWareFrom(wk_Trunk);
    m->SetWareTo(wk_Pig);
    m->ChangeWareOrder(1, 2);
    EXPECT_EQ(m->GetWareOrder(3), 2);
    EXPECT_EQ(m->TradeRequested[wk_Trunk - 1], 10); // 20 needed, at most 10 asked for at a time
    // Changing the wares is refused while trades are pending.
    m->SetWareFrom(wk_Stone);
    // Two trades are pending, so the trunks stay chosen.
    EXPECT_EQ(m->TradeFrom, wk_Trunk);

    // Ten trunks pay for one trade, which happens inside this call: the order drops from 2 to 1,
    // the trunks are used up and a pig lies ready. The trade still open needs ten more, so the
    // request stands at 10 again.
    m->AddWareToInput(wk_Trunk, 10, false);
    EXPECT_EQ(m->TradeAmount, 1);
    EXPECT_EQ(m->TradeIn[wk_Trunk - 1], 0);
    EXPECT_EQ(m->TradeOut[wk_Pig - 1], 1);
    EXPECT_EQ(m->TradeRequested[wk_Trunk - 1], 10);
    // A trade goes into the statistics like production: the wares given count as consumed, the
    // wares received as produced.
    EXPECT_EQ(t.Me.Stats.WareStats(wk_Trunk).Consumed, 10u);
    EXPECT_EQ(t.Me.Stats.WareStats(wk_Pig).Produced, 1u);

    // Five trunks are half a trade, so they wait as input and the finished pig stays where it is.
    m->AddWareToInput(wk_Trunk, 5, false);
    EXPECT_EQ(m->GetInputCount(wk_Trunk), 5);
    EXPECT_EQ(m->GetHeldWareCount(wk_Pig), 1);
    // Withdrawing the last trade also moves the five waiting trunks from TradeIn to TradeOut and
    // drops the open request, so that no ware is stranded in a market that no longer trades it.
    m->ChangeWareOrder(1, -1);
    EXPECT_EQ(m->TradeAmount, 0);
    EXPECT_EQ(m->TradeIn[wk_Trunk - 1], 0);
    EXPECT_EQ(m->TradeOut[wk_Trunk - 1], 5); // offered back
    EXPECT_EQ(m->TradeRequested[wk_Trunk - 1], 0);
    m->TakeWareFromOutput(wk_Trunk, 5);
    EXPECT_EQ(m->TradeOut[wk_Trunk - 1], 0);
    // A late delivery of a ware no longer traded goes straight out again.
    m->AddWareToInput(wk_Stone, 2, false);
    EXPECT_EQ(m->TradeOut[wk_Stone - 1], 2);
    // With no trade pending the choice is free again, even though stone still lies in TradeOut.
    m->SetWareFrom(wk_Stone);
    EXPECT_EQ(m->TradeFrom, wk_Stone);
    // A count is for one ware; the wk_All marker is refused with an assertion instead of being
    // used as an index.
    EXPECT_THROW(m->GetInputCount(wk_All), EAssertionFailed);
}

// Place 0 is the pupil in training and places 1 to 5 wait. The steps build on one another, so the
// queue each check expects depends on the calls before it.
TEST(SpecialHouses, SchoolQueueRules) {
    TTownWorld t;
    auto* s = Add<TVynHouseSchool>(t, hk_School, 8, 6);
    t.Pave();
    // Of the seven asked for, five find a place and the other two are dropped without an error.
    s->AddUnitToQueue(uk_Serf, 7);
    // Five waiting places; no gold, no training.
    EXPECT_EQ(s->Queue[0], uk_None);
    for (int i = 1; i < 6; i++) EXPECT_EQ(s->Queue[i], uk_Serf);
    EXPECT_EQ(s->UnitInTraining, nullptr);
    EXPECT_EQ(s->GetTrainingProgress(), 0);
    // A full queue ignores the worker; it does not push out the serf in the last place.
    s->AddUnitToQueue(uk_Worker, 1);
    EXPECT_EQ(s->Queue[5], uk_Serf);

    // A gold delivery starts the queue.
    s->AddWareToInput(wk_Gold, 1, false);
    ASSERT_NE(s->UnitInTraining, nullptr);
    EXPECT_TRUE(s->GoldCommitted);
    EXPECT_EQ(s->Queue[0], uk_Serf);
    EXPECT_EQ(s->Queue[5], uk_None);
    // A different kind marks place 2, so the check after the removal can tell that this very place
    // went and the ones behind it closed the gap.
    s->Queue[2] = uk_Worker;
    s->RemoveUnitFromQueue(2);
    EXPECT_EQ(s->Queue[2], uk_Serf);
    EXPECT_EQ(s->Queue[4], uk_None);
    s->RemoveUnitFromQueue(5); // an empty place: nothing

    // Cancelling place 0 closes the pupil; the next starts because the gold is still there.
    TVynUnit* first = s->UnitInTraining;
    // The pupil is closed and the next one started within the same call, which is why a new unit
    // can be expected without any tick.
    s->RemoveUnitFromQueue(0);
    EXPECT_TRUE(first->IsDead);
    ASSERT_NE(s->UnitInTraining, nullptr);
    EXPECT_NE(s->UnitInTraining, first);
    // Gold set aside for a pupil still counts as input while the training runs, so cancelling has
    // nothing to hand back.
    EXPECT_EQ(s->GetInputCount(wk_Gold), 1);
    // Without gold the next one waits.
    TVynUnit* second = s->UnitInTraining;
    // The gold is taken away behind the school's back, since cancelling a pupil never uses it up.
    s->fResourceIn[0] = 0;
    s->RemoveUnitFromQueue(0);
    EXPECT_TRUE(second->IsDead);
    EXPECT_EQ(s->UnitInTraining, nullptr);
    EXPECT_FALSE(s->GoldCommitted);
    EXPECT_EQ(s->Queue[0], uk_None);
    // The waiting serf stays in place 1: the queue moves up when a training starts, not when place
    // 0 falls empty.
    EXPECT_EQ(s->Queue[1], uk_Serf);
    EXPECT_EQ(s->GetActionState(), hst_Idle);

    // Closing the school ends its pupil and its queue first.
    s->AddWareToInput(wk_Gold, 1, false);
    TVynUnit* third = s->UnitInTraining;
    ASSERT_NE(third, nullptr);
    // The school object is still read after this call, so demolishing must leave it allocated
    // while it clears the pupil and the queue.
    s->DemolishHouse(true, false);
    EXPECT_TRUE(third->IsDead);
    EXPECT_TRUE(s->IsQueueEmpty());
}

TEST(SpecialHouses, StoreCopiesTheFirstStoresFlagsAndItsHiddenTrickNeverActsInMultiplayer) {
    TTownWorld t;
    auto* first = Add<TVynHouseStore>(t, hk_Store, 5, 6);
    // The flags have to be set before the second store is built, because it copies them at that
    // moment.
    first->ToggleAcceptFlag(wk_Trunk);
    first->ToggleAcceptFlag(wk_Gold);
    auto* second = Add<TVynHouseStore>(t, hk_Store, 12, 6);
    EXPECT_TRUE(second->NotAccept[wk_Trunk - 1]);
    EXPECT_TRUE(second->NotAcceptWare(wk_Gold));
    EXPECT_FALSE(second->NotAcceptWare(wk_Stone));

    // The wk_All marker adds the amount to every single ware, so each count becomes 3.
    second->AddWareToInput(wk_All, 3, false);
    for (int w = WARE_MIN; w <= WARE_MAX; w++) EXPECT_EQ(second->GetInputCount(TWareKind(w)), 3);
    // 65534 + 5 would wrap to 3 in sixteen bits; the store stops at 65535 instead.
    second->StoreCount[wk_Stone - 1] = 65534;
    second->AddWareToInput(wk_Stone, 5, false);
    EXPECT_EQ(second->GetInputCount(wk_Stone), 65535);
    // Kinds that are no single ware raise ELocError, while taking 4 fish where 3 lie is a broken
    // precondition and raises an assertion.
    EXPECT_THROW(second->AddWareToInput(wk_None, 1, false), ELocError);
    EXPECT_THROW(second->AddWareToInput(wk_Warfare, 1, false), ELocError);
    EXPECT_THROW(second->TakeWareFromOutput(wk_Fish, 4), EAssertionFailed);

    // The trick's pattern set: off by default, the flag just flips.
    std::copy(std::begin(StoreHiddenPattern), std::end(StoreHiddenPattern), first->NotAccept);
    EXPECT_FALSE(SW_STORE_FLAG_CHEAT);
    const uint16_t before = first->GetInputCount(wk_Coal);
    first->ToggleAcceptFlag(wk_Crossbow);
    EXPECT_EQ(first->GetInputCount(wk_Coal), before);
    EXPECT_NE(first->NotAccept[wk_Crossbow - 1], StoreHiddenPattern[wk_Crossbow - 1]);
    // Flips the flag back, so the pattern is whole again for the next part.
    first->ToggleAcceptFlag(wk_Crossbow);

    // Switched on, in multiplayer it still only flips, whatever the multiplayer switch says.
    SW_STORE_FLAG_CHEAT = true;
    SW_MULTIPLAYER_CHEATS = true;
    t.W.Game.Multiplayer = true;
    first->ToggleAcceptFlag(wk_Horse);
    // An empty list of holds means the toggle neither won nor lost the game.
    EXPECT_TRUE(t.W.Game.Holds.empty());
    first->ToggleAcceptFlag(wk_Horse);
    t.W.Game.Multiplayer = false;
    SW_MULTIPLAYER_CHEATS = false;
    // In single player it acts: wares for 26, a won game for 27, a lost one for 28.
    first->ToggleAcceptFlag(wk_Crossbow);
    // The trick acts in place of the flip, so the flag keeps its pattern value and the next toggle
    // finds the pattern still complete.
    EXPECT_EQ(first->GetInputCount(wk_Coal), before + 10);
    EXPECT_EQ(first->NotAccept[wk_Crossbow - 1], StoreHiddenPattern[wk_Crossbow - 1]);
    first->ToggleAcceptFlag(wk_Horse);
    first->ToggleAcceptFlag(wk_Fish);
    // The switch is a global shared with other tests, so it is put back before the last check.
    SW_STORE_FLAG_CHEAT = false;
    // A won game is noted as true and a lost one as false, in the order of the two toggles.
    EXPECT_EQ(t.W.Game.Holds, (std::vector<bool>{true, false}));
}

TEST(SpecialHouses, EquippingStopsAtTheFirstMissingWareOrRecruit) {
    TTownWorld t;
    auto* b = Add<TVynHouseBarracks>(t, hk_Barracks, 8, 6);
    t.Pave();
    // Recruits join when they walk into their barracks home and leave when they walk out.
    TVynUnit* r1 = t.Me.AddUnit(uk_Recruit, PointBelow(b->GetEntrance()), false, false);
    // Home is set before the walk because the barracks takes in a recruit that belongs to it.
    r1->Home = b->GetHousePointer();
    r1->SetActionGoInOut(ua_Walk, GO_INSIDE, b);
    RunActionToEnd(r1, 100, [](int) {});
    EXPECT_EQ(b->Recruits, (std::vector<TVynUnit*>{r1}));
    r1->SetActionGoInOut(ua_Walk, GO_OUTSIDE, b);
    // One update is enough: the recruit leaves the list when the walk out begins, while the walk
    // in above was run to its end.
    r1->UpdateState();
    EXPECT_TRUE(b->Recruits.empty());
    TVynUnit* r2 = t.Me.AddUnit(uk_Recruit, P(3, 3), false, false);
    // The order counts: Equip uses the first recruit in the list, and the check below expects that
    // to be r1.
    b->RecruitsAdd(r1);
    b->RecruitsAdd(r2);

    // An axeman takes one of each of these wares, so the single shield limits the number to one
    // although axes and armour would do for more.
    b->AddWareToInput(wk_Axe, 3, false);
    b->AddWareToInput(wk_WoodenShield, 1, false);
    b->AddWareToInput(wk_LeatherArmor, 2, false);
    EXPECT_THROW(b->AddWareToInput(wk_Trunk, 1, false), EAssertionFailed);
    EXPECT_TRUE(b->CanEquip(uk_Axeman));
    EXPECT_FALSE(b->CanEquip(uk_Swordman));
    // Asking about a serf is answered with false, while an order to equip a barbarian raises.
    EXPECT_FALSE(b->CanEquip(uk_Serf));
    EXPECT_THROW(b->Equip(uk_Barbarian, 1), EAssertionFailed);

    // The count before is also the index of the new warrior. The dead recruit stays in the list
    // for now, so the total grows by one.
    const int32_t units = t.Me.Units.Count();
    EXPECT_EQ(b->Equip(uk_Axeman, 3), 1); // the second has no shield
    EXPECT_EQ(b->GetInputCount(wk_WoodenShield), 0);
    EXPECT_EQ(b->GetInputCount(wk_LeatherArmor), 1);
    EXPECT_EQ(b->GetInputCount(wk_Axe), 2);
    EXPECT_EQ(t.Me.Stats.WareStats(wk_Axe).Consumed, 1u);
    EXPECT_TRUE(r1->IsDead);
    ASSERT_EQ(t.Me.Units.Count(), units + 1);
    TVynUnit* w = t.Me.Units.GetUnit(units);
    EXPECT_EQ(w->UnitType, uk_Axeman);
    // The warrior starts hidden inside the barracks with his walk out already set, and the
    // entrance tile is not yet taken by him.
    EXPECT_FALSE(w->Visible);
    EXPECT_EQ(w->InHouse, b);
    EXPECT_EQ(w->Satiety, 16200);
    EXPECT_EQ(w->UnitAction->ActName(), uak_GoInOut);
    EXPECT_EQ(t.W.Terrain.Land(b->GetEntrance()).IsUnit, nullptr);
    {
        auto* warrior = dynamic_cast<TVynUnitWarrior*>(w);
        ASSERT_NE(warrior, nullptr);
        const TVynPointDir order = warrior->OrderLoc; // a packed record: copied, not bound
        EXPECT_EQ(order.Loc, PointBelow(b->GetEntrance()));
        EXPECT_EQ(order.Dir, dir_N);
    }
    EXPECT_EQ(t.Me.Stats.UnitStats(uk_Axeman).Trained, 1);

    // One recruit left: five militia asked, one made.
    EXPECT_EQ(b->Equip(uk_Militia, 5), 1);
    EXPECT_TRUE(b->Recruits.empty());
    EXPECT_EQ(b->GetInputCount(wk_Axe), 1);
}

TEST(SpecialHouses, RecordsSaveLoadSaveAndDamagedCopiesFail) {
    TTownWorld t;
    auto* stable = Add<TVynHouseSwineStable>(t, hk_HorseStable, 3, 4);
    // The houses get values other than their defaults, so that a field skipped in saving or
    // loading would show in the bytes.
    stable->BeastAge[1] = 7;
    auto* inn = Add<TVynHouseInn>(t, hk_Inn, 7, 4);
    inn->EaterGetsInside(uk_Baker);
    inn->UpdateEater(1, wk_Wine);
    auto* market = Add<TVynHouseMarket>(t, hk_Market, 11, 4);
    market->SetWareFrom(wk_Trunk);
    market->SetWareTo(wk_Stone);
    market->ChangeWareOrder(1, 3);
    auto* school = Add<TVynHouseSchool>(t, hk_School, 15, 4);
    auto* store = Add<TVynHouseStore>(t, hk_Store, 3, 9);
    store->AddWareToInput(wk_Gold, 4, false);
    store->ToggleAcceptFlag(wk_Fish);
    auto* barracks = Add<TVynHouseBarracks>(t, hk_Barracks, 8, 9);
    auto* cutters = Add<TVynHouseWoodcutters>(t, hk_Woodcutters, 12, 9);
    cutters->WoodcutterMode = wcm_Chop;
    auto* tower = Add<TVynHouseTower>(t, hk_Tower, 15, 9);
    t.Pave();
    school->AddWareToInput(wk_Gold, 1, false);
    // The gold is already there, so the first serf goes straight into training and the school's
    // record holds a pupil ID.
    school->AddUnitToQueue(uk_Serf, 2);
    barracks->AddWareToInput(wk_Pike, 2, false);
    TVynUnit* recruit = t.Me.AddUnit(uk_Recruit, P(1, 12), false, false);
    barracks->RecruitsAdd(recruit);

    // Each record alone: the base, then the class's fields; every cut copy and each bad field fails.
    struct TBad {
        TVynHouse* House;
        // Counting from the end leaves the length of the base part out of it. A field added to one
        // of these classes shifts the offsets of its rows.
        size_t FromEnd; // where the bad bytes go, counted back from the record's end
        std::vector<uint8_t> Bytes;
        const char* What;
    };
    // Numbers are written low byte first: E8 03 is 0x03E8, 1000. In the barracks the last four
    // bytes are the one recruit's ID and the four before them the count, hence 4 and 8.
    const std::vector<TBad> bads = {
        {inn, 47, {5}, "an inn food that is no food"},
        {inn, 48, {99}, "an inn guest of no kind"},
        {market, 172, {0xE8, 0x03}, "a trade amount of 1000"},
        {market, 170, {29}, "a trade ware 29"},
        {market, 170, {wk_Stone}, "the same ware on both sides"},
        {school, 6, {99}, "a queued kind 99"},
        {school, 12, {0xFF, 0xFF, 0xFF, 0xFF}, "a pupil ID -1"},
        {barracks, 8, {0xFF, 0xFF, 0xFF, 0x7F}, "a recruit count beyond the bytes"},
        {barracks, 4, {0, 0, 0, 0}, "a recruit ID 0"},
        {cutters, 1, {2}, "a woodcutter mode 2"},
    };
    for (TVynHouse* h :
         std::vector<TVynHouse*>{stable, inn, market, school, store, barracks, cutters, tower}) {
        SCOPED_TRACE(int(h->HouseKind));
        const std::vector<uint8_t> bytes = RecordBytes(*h);
        auto load = [&](const std::vector<uint8_t>& B) {
            return LoadRecordBytes<TVynHouse>([&](TVynMemoryStream& S) { return LoadHouseOfKind(h->HouseKind, S); },
                                              B, "house");
        };
        std::unique_ptr<TVynHouse> back = load(bytes);
        // The IDs in the record become pointers to units here; the save that follows turns them
        // back into IDs.
        back->ResolveReferences();
        EXPECT_EQ(RecordBytes(*back), bytes);
        if (h == school) {
            // The pupil it holds must be there when references are resolved.
            std::vector<uint8_t> gone = bytes;
            // Unlike -1, this number looks like an ordinary ID, so nothing but the search for the
            // unit can refuse it.
            const int32_t unknown = 999999;
            std::memcpy(&gone[gone.size() - 12], &unknown, 4);
            EXPECT_THROW(load(gone)->ResolveReferences(), EStreamError);
        }
        // Cuts at every third length from 0 up, which keeps the number of loads down.
        for (size_t n = 0; n < bytes.size(); n += 3)
            EXPECT_THROW(load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n))), EStreamError)
                << n;
        for (const TBad& b : bads) {
            if (b.House != h) continue;
            std::vector<uint8_t> bad = bytes;
            // The bad bytes replace good ones and the length stays the same, so the value alone
            // must make the load fail.
            std::copy(b.Bytes.begin(), b.Bytes.end(), bad.end() - long(b.FromEnd));
            EXPECT_THROW(load(bad), EStreamError) << b.What;
        }
    }

    // The whole section: the pupil and the recruits come back by ID.
    TVynMemoryStream s;
    t.Me.Houses.Save(s);
    const std::vector<uint8_t> section = s.Bytes();
    TVynHousesCollection copy;
    TVynMemoryStream in = StreamOf(section, section.size());
    copy.Load(in);
    copy.ResolveReferences();
    TVynMemoryStream again;
    copy.Save(again);
    EXPECT_EQ(again.Bytes(), section);
    auto* school2 = dynamic_cast<TVynHouseSchool*>(copy.GetHouseByID(school->ID));
    ASSERT_NE(school2, nullptr);
    // The copy's school points at the very same pupil as the original, because the ID is looked up
    // among the units of the running world.
    EXPECT_EQ(school2->UnitInTraining, school->UnitInTraining);
    auto* barracks2 = dynamic_cast<TVynHouseBarracks*>(copy.GetHouseByID(barracks->ID));
    ASSERT_NE(barracks2, nullptr);
    EXPECT_EQ(barracks2->Recruits, (std::vector<TVynUnit*>{recruit}));
    // The copy was never part of the world: it goes without giving references back.
    t.W.Game.Exiting = true;
    copy.Clear();
    // The flag goes back before the fixture is torn down, so that the real houses are closed in
    // the normal way.
    t.W.Game.Exiting = false;
}

TEST(SpecialHouses, PlayerOrdersReachOnlyTheirOwnKindOfHouseWithValuesInRange) {
    TTownWorld t;
    auto* market = Add<TVynHouseMarket>(t, hk_Market, 4, 4);
    auto* cutters = Add<TVynHouseWoodcutters>(t, hk_Woodcutters, 8, 4);
    auto* store = Add<TVynHouseStore>(t, hk_Store, 12, 4);
    auto* school = Add<TVynHouseSchool>(t, hk_School, 4, 9);
    auto* barracks = Add<TVynHouseBarracks>(t, hk_Barracks, 9, 9);
    TVynOrderHooks& orders = OrderHooks();
    // Every house, and null, receives every order. Where the class fits, the value is out of
    // range: places end at 5, and militia are not trained in a school. None of the calls may
    // raise.
    for (TVynHouse* h : std::vector<TVynHouse*>{market, cutters, store, school, barracks, nullptr}) {
        orders.MarketSetWareFrom(h, TWareKind(40));
        orders.WoodcutterSetMode(h, 2);
        orders.StoreToggleAcceptFlag(h, wk_All);
        orders.SchoolAddUnitToQueue(h, uk_Militia, 1);
        orders.SchoolAddUnitToQueue(h, uk_Serf, -3);
        orders.SchoolRemoveUnitFromQueue(h, 6);
        orders.BarracksEquip(h, uk_Serf, 1);
    }
    EXPECT_EQ(market->TradeFrom, wk_None);
    EXPECT_EQ(cutters->WoodcutterMode, wcm_ChopAndPlant);
    EXPECT_TRUE(school->IsQueueEmpty());

    orders.MarketSetWareFrom(market, wk_Coal);
    orders.MarketSetWareTo(market, wk_Steel);
    orders.MarketSetWareTo(store, wk_Steel); // not a market
    orders.WoodcutterSetMode(cutters, wcm_Chop);
    orders.StoreToggleAcceptFlag(store, wk_Wine);
    // Without gold both recruits wait, in places 1 and 2. Removing place 1 moves the second one up
    // and leaves place 2 empty.
    orders.SchoolAddUnitToQueue(school, uk_Recruit, 2);
    orders.SchoolRemoveUnitFromQueue(school, 1);
    EXPECT_EQ(market->TradeFrom, wk_Coal);
    EXPECT_EQ(market->TradeTo, wk_Steel);
    EXPECT_EQ(cutters->GetWoodcutterMode(), 0);
    EXPECT_TRUE(store->NotAccept[wk_Wine - 1]);
    EXPECT_EQ(school->Queue[1], uk_Recruit);
    EXPECT_EQ(school->Queue[2], uk_None);
    barracks->AddWareToInput(wk_Axe, 1, false);
    barracks->RecruitsAdd(t.Me.AddUnit(uk_Recruit, P(2, 12), false, false));
    // One axe and one recruit are just enough, so the empty list shows that this order got
    // through.
    orders.BarracksEquip(barracks, uk_Militia, 1);
    EXPECT_TRUE(barracks->Recruits.empty());
}

TEST(SpecialHouses, InnGuestsAreDrawnByFoodRowAndColumn) {
    // Keeps the offsets, direction and step of each guest in the order Paint queues them.
    struct TPool : TRenderPool {
        struct TGuest {
            float X, Y;
            int32_t Dir;
            uint32_t Step;
        };
        std::vector<TGuest> Guests;
        void QueueInnGuest(TVynPoint, TUnitKind, uint32_t, float OffX, float OffY, uint32_t Step, int32_t Dir,
                           TAnimKind Anim) override {
            EXPECT_EQ(Anim, ua_Eat);
            Guests.push_back({OffX, OffY, Dir, Step});
        }
    };
    TTownWorld t;
    auto* inn = Add<TVynHouseInn>(t, hk_Inn, 8, 6);
    for (int i = 0; i < 5; i++) inn->EaterGetsInside(uk_Serf);
    inn->UpdateEater(1, wk_Wine);
    inn->UpdateEater(3, wk_Fish);
    inn->UpdateEater(4, wk_Bread);
    inn->UpdateEater(5, wk_Sausages); // place 2 has no food yet: not drawn
    for (int i = 0; i < 7; i++) inn->IncAnimStep();
    // Corn is no inn food. The refusal leaves the guest in place 2 without a meal, so four of the
    // five are drawn.
    EXPECT_THROW(inn->UpdateEater(2, wk_Corn), EAssertionFailed);
    TPool pool;
    SetRenderPool(&pool);
    inn->Paint();
    SetRenderPool(nullptr);
    ASSERT_EQ(pool.Guests.size(), 4u);
    EXPECT_EQ(pool.Guests[0].Dir, 1); // wine, first row
    EXPECT_EQ(pool.Guests[1].Dir, 7); // fish, first row
    EXPECT_EQ(pool.Guests[2].Dir, 4); // bread, second row
    EXPECT_EQ(pool.Guests[3].Dir, 6); // sausages, second row
    // Three places make a row, half a tile apart: places 1 and 3 stand at -0.5 and 0.5, and place
    // 5 is the middle of the second row at 0. The undrawn place 2 keeps its gap.
    EXPECT_EQ(pool.Guests[0].X, -0.5f);
    EXPECT_EQ(pool.Guests[1].X, 0.5f);
    EXPECT_EQ(pool.Guests[1].Y, 0.05f);
    EXPECT_EQ(pool.Guests[3].X, 0.0f);
    EXPECT_EQ(pool.Guests[0].Step, 7u);
}
