/*
 * Exercises groups of warriors in small headless worlds: how they form, split, link, walk, hand
 * over command, go hungry, save, draw and describe themselves. A group is one commander holding a
 * list of members, and each member points back at him, so the tests check both ends of that link
 * after an order. The usual path is to build a world, make a group, give an order, run ticks and
 * then look at the result. Changes of membership are checked straight after the order, while
 * positions are checked only after enough ticks for the warriors to walk.
 */
#include <gtest/gtest.h>

#include "Vyn_Errors.h"
#include "Vyn_Stream.h"
#include "Vyn_OrderHooks.h"
#include "Vyn_RenderHooks.h"
#include "WorldFixture.h"
#include "units/Vyn_UnitActionStay.h"
#include "units/Vyn_UnitActionWalkTo.h"
#include "units/Vyn_UnitTaskAttackHouse.h"
#include "units/Vyn_Units_Warrior.h"

using worldfix::OpenRows;
using worldfix::P;
using worldfix::StreamOf;
using worldfix::TPlayersWorld;
using worldfix::TTestWorld;

namespace {

// Makes a group and returns its commander. Count includes him, so a Count of 9 gives 8 members.
// Owner both picks the collection and is passed on as the owner. The expectation does not stop the
// test, so a null result is reported and still returned.
TVynUnitWarrior* Group(TTestWorld& W, TUnitKind Kind, int X, int Y, int PerRow, int Count, int8_t Owner = 0,
                       TVynDirection Dir = dir_S) {
    auto* c =
        static_cast<TVynUnitWarrior*>(W.Units(Owner).AddGroup(Owner, Kind, X, Y, Dir, PerRow, Count, false));
    EXPECT_NE(c, nullptr);
    return c;
}

// Fails the test when the unit is null or not a warrior, but still returns the null pointer, so a
// caller that uses the result at once would crash after the report.
TVynUnitWarrior* AsWarrior(TVynUnit* U) {
    auto* w = dynamic_cast<TVynUnitWarrior*>(U);
    EXPECT_NE(w, nullptr);
    return w;
}

// A stay in the middle of an exchange of places, while Pending is set.
class TExchangingStay : public TUnitActionStay {
public:
    // Pending starts out true, so the unit counts as exchanging from the moment this action is set
    // until a test clears the flag.
    explicit TExchangingStay(TVynUnit* U) : TUnitActionStay(U, 1000, ua_Walk, true, 0, false) {}
    bool Pending = true;
    bool ExchangePending() const override { return Pending; }
};

// The saved record serves as the measure of equality: two warriors count as the same when their
// bytes match.
std::vector<uint8_t> UnitBytes(const TVynUnit& U) {
    TVynMemoryStream s;
    U.Save(s);
    return s.Bytes();
}

} // namespace

TEST(Warriors, GroupsAreMadeInFormation) {
    TTestWorld w(OpenRows(30, 30));
    TVynUnitWarrior* nine = Group(w, uk_Swordman, 10, 10, 12, 9);
    EXPECT_EQ(nine->GetMemberCount(), 8);
    // Twelve per row were asked for but only nine warriors exist, so the row is cut to 9. The lone
    // militia below goes from 3 to 1 in the same way.
    EXPECT_EQ(nine->UnitsPerRow, 9);
    EXPECT_EQ(nine->OrderLoc, MakePointDir(P(10, 10), dir_S));
    for (TVynUnitWarrior* m : nine->Members) {
        EXPECT_EQ(m->GetCommander(), nine);
        EXPECT_EQ(m->Satiety, nine->Satiety);
        EXPECT_EQ(m->Direction, dir_S);
    }
    TVynUnitWarrior* one = Group(w, uk_Militia, 20, 20, 3, 1);
    EXPECT_EQ(one->GetMemberCount(), 0);
    EXPECT_EQ(one->UnitsPerRow, 1);
    EXPECT_EQ(w.Players.Stats[0].GetUnitQty(uk_Swordman), 9);
    // The selection box takes a group by its commander.
    std::vector<TVynUnit*> boxed;
    w.Units().GetUnitsInRect(MakeRect(0, 0, 29, 29), boxed);
    // The rectangle covers all ten warriors, yet two units come back, one for each group.
    EXPECT_EQ(boxed, (std::vector<TVynUnit*>{nine, one}));

    w.Game.MapEditor = true;
    // With the editor on and the last argument true, a single unit stands for the whole group: of
    // 6 warriors, 5 are kept as a number and none as members. Four per row fits within 6 and stays
    // as asked.
    TVynUnitWarrior* drawn = AsWarrior(w.Units().AddGroup(0, uk_Bowman, 5, 25, dir_S, 4, 6, true));
    EXPECT_EQ(drawn->GetMemberCount(), 0);
    EXPECT_EQ(drawn->EditorMemberCount, 5);
    EXPECT_EQ(drawn->UnitsPerRow, 4);
}

TEST(Warriors, SplitHalvesAGroupOfOneKind) {
    TTestWorld w(OpenRows(30, 30));
    TVynUnitWarrior* c = Group(w, uk_Swordman, 10, 10, 3, 9);
    // Taken by value, since the split rearranges the list and the checks below need the old
    // indices.
    const std::vector<TVynUnitWarrior*> m = c->Members;
    c->OrderSplit();
    // n = 4, a = 1: the 5th member leads; of the 7 left the first 3 stay.
    TVynUnitWarrior* nc = m[4];
    EXPECT_TRUE(nc->IsCommander());
    EXPECT_EQ(c->Members, (std::vector<TVynUnitWarrior*>{m[0], m[1], m[2]}));
    // The new group takes what is left after the first three: m[3], then m[5] to m[7]. With both
    // commanders that makes 4 + 5 = 9, so nobody is dropped.
    EXPECT_EQ(nc->Members, (std::vector<TVynUnitWarrior*>{m[3], m[5], m[6], m[7]}));
    for (TVynUnitWarrior* x : nc->Members) EXPECT_EQ(x->GetCommander(), nc);
    EXPECT_EQ(c->UnitsPerRow, 3);
    EXPECT_EQ(nc->UnitsPerRow, 3);
    EXPECT_EQ(nc->OrderLoc.Dir, dir_S);
    // Both groups need time to walk to their new places before the tiles can be checked.
    w.Tick(150);
    w.ExpectOneUnitPerTile();
    EXPECT_EQ(c->GetMemberCount(), 3);
    EXPECT_EQ(nc->GetMemberCount(), 4);
}

TEST(Warriors, SplitMovesTheOddKindOut) {
    TTestWorld w(OpenRows(30, 30));
    TVynUnitWarrior* c = Group(w, uk_Swordman, 10, 10, 3, 5);
    TVynUnitWarrior* axe = AsWarrior(w.Add(uk_Axeman, 20, 20));
    // The group now has four swordman members and one axeman. A mixed group is not halved: the odd
    // kind leaves alone, and the four swordmen stay with their commander.
    c->AddMember(axe);
    c->OrderSplit();
    EXPECT_TRUE(axe->IsCommander());
    EXPECT_EQ(axe->GetMemberCount(), 0);
    EXPECT_EQ(c->GetMemberCount(), 4);
    for (TVynUnitWarrior* x : c->Members) EXPECT_EQ(x->UnitType, uk_Swordman);
    EXPECT_EQ(axe->UnitsPerRow, 1);
}

TEST(Warriors, LinksJoinOnlyGroupsOfOneType) {
    TTestWorld w(OpenRows(30, 30));
    TVynUnitWarrior* bows = Group(w, uk_Bowman, 5, 5, 2, 3);
    TVynUnitWarrior* swords = Group(w, uk_Swordman, 15, 5, 2, 3);
    TVynUnitWarrior* militia = Group(w, uk_Militia, 25, 5, 2, 2);
    // The order goes to a member and names a group of another type. It is refused, and both groups
    // keep their two members.
    bows->Members[0]->OrderLinkTo(swords);
    EXPECT_EQ(bows->GetMemberCount(), 2);
    EXPECT_EQ(swords->GetMemberCount(), 2);
    // Militia and swordmen are both melee.
    militia->OrderLinkTo(swords->Members[1]);
    EXPECT_FALSE(militia->IsCommander());
    // The link named a member, but the whole group behind him is joined: 2 members, plus the
    // militia commander and his one member, make 4.
    EXPECT_EQ(swords->GetMemberCount(), 4);

    TVynUnitWarrior* target = Group(w, uk_Pikeman, 5, 20, 3, 3);
    TVynUnitWarrior* linking = Group(w, uk_Pikeman, 15, 20, 3, 5);
    // Both lists are copied before the link, which empties one and reorders the other.
    const std::vector<TVynUnitWarrior*> a = target->Members, b = linking->Members;
    linking->OrderLinkTo(target);
    // 3 per row: the linking commander goes before its old member of index 1.
    EXPECT_EQ(target->Members, (std::vector<TVynUnitWarrior*>{a[0], a[1], b[0], linking, b[1], b[2], b[3]}));
    EXPECT_TRUE(linking->Members.empty());
    EXPECT_EQ(linking->GetCommander(), target);
    // A lanceman is anti-horse as well; a cavalry group is not.
    TVynUnitWarrior* lance = Group(w, uk_Lanceman, 25, 20, 1, 1);
    TVynUnitWarrior* horse = Group(w, uk_Cavalry, 25, 25, 1, 1);
    horse->OrderLinkTo(target);
    EXPECT_TRUE(horse->IsCommander());
    lance->OrderLinkTo(target);
    EXPECT_EQ(lance->GetCommander(), target);
    // Seven after the pikemen joined, plus the lanceman; the refused cavalry adds nothing.
    EXPECT_EQ(target->GetMemberCount(), 8);
    w.Tick(200);
    w.ExpectOneUnitPerTile();
}

TEST(Warriors, KilledCommanderHandsTheWalkToItsNearestMember) {
    TTestWorld w(OpenRows(40, 30));
    TVynUnitWarrior* c = Group(w, uk_Swordman, 5, 10, 2, 5, 0, dir_E);
    c->OrderWalkTo(P(30, 12), dir_E);
    // Long enough for the walk to be under way but not finished, so that there is a walk to hand
    // over.
    w.Tick(12);
    ASSERT_TRUE(c->IsWalking());
    // Must be worked out before the kill, which changes the member list. The strict comparison
    // keeps the earlier member when two are equally near.
    TVynUnitWarrior* nearest = nullptr;
    for (TVynUnitWarrior* m : c->Members)
        if (!nearest || PointDistance(c->CurrPosition, m->CurrPosition) <
                            PointDistance(c->CurrPosition, nearest->CurrPosition))
            nearest = m;
    c->KillUnit();
    EXPECT_TRUE(c->IsDeadOrDying());
    EXPECT_TRUE(nearest->IsCommander());
    // Five warriors less the dead one leave four, of whom one now commands and three follow.
    EXPECT_EQ(nearest->GetMemberCount(), 3);
    EXPECT_EQ(nearest->Order, go_Walk);
    EXPECT_EQ(nearest->OrderLoc, MakePointDir(P(30, 12), dir_E));
    EXPECT_EQ(nearest->UnitsPerRow, 2);
    // The dying commander points at his successor, so a unit still holding him can reach the
    // group.
    EXPECT_EQ(c->GetCommander(), nearest);
    w.Tick(400);
    EXPECT_EQ(nearest->CurrPosition, P(30, 12));
    EXPECT_EQ(nearest->Direction, dir_E);
    for (TVynUnitWarrior* m : nearest->Members) EXPECT_LT(PointDistance(m->CurrPosition, P(30, 12)), 4);
    // A member dying leaves its group and the group re-forms.
    TVynUnitWarrior* last = nearest->Members.back();
    last->KillUnit();
    EXPECT_EQ(nearest->GetMemberCount(), 2);
    w.Tick(60);
    w.ExpectOneUnitPerTile();
}

TEST(Warriors, HungerReminderComesForTheLocalGroupAndPauses) {
    struct TCase {
        bool Local, Replay, Requested;
        size_t AtFirst, AtSecond;
    };
    // The cases in order: the local player's group, another player's group, a replay, and a hungry
    // member who has already asked for food. Only the first gives messages.
    for (const TCase& k : {TCase{true, false, false, 1, 2}, TCase{false, false, false, 0, 0},
                           TCase{true, true, false, 0, 0}, TCase{true, false, true, 0, 0}}) {
        TTestWorld w(OpenRows(20, 20));
        w.Game.Texts[221] = "Hungry";
        w.Game.Replay = k.Replay;
        w.Players.LocalPlayer = k.Local ? 0 : 1;
        TVynUnitWarrior* c = Group(w, uk_Militia, 10, 10, 3, 3);
        // The commander and one member are full, so the other member alone can set off the
        // reminder.
        c->Satiety = UNIT_SATIETY_FULL;
        c->Members[0]->Satiety = UNIT_SATIETY_FULL;
        c->Members[1]->Satiety = 3000;
        if (k.Requested) c->Members[1]->OrderFood();
        w.Tick(10);
        EXPECT_EQ(w.Game.Messages.size(), k.AtFirst);
        if (k.AtFirst) {
            EXPECT_EQ(w.Game.Messages[0], "2 Hungry");
        }
        // The first reminder came within 10 ticks. At tick 2409 there is still one message, and
        // tick 2410 brings the second, which pins the length of the pause to the tick.
        w.Tick(2399);
        EXPECT_EQ(w.Game.Messages.size(), k.AtFirst);
        w.Tick(1);
        EXPECT_EQ(w.Game.Messages.size(), k.AtSecond);
        if (k.Requested) {
            ASSERT_EQ(w.Players.Demands.size(), 1u);
            EXPECT_EQ(w.Players.Demands[0].Ware, wk_Food);
            EXPECT_TRUE(c->Members[1]->RequestedFood);
            EXPECT_FALSE(c->RequestedFood); // full warriors do not ask
        }
    }
}

TEST(Warriors, RecordSurvivesSaveLoadSaveAndDamagedCopiesFail) {
    TTestWorld w(OpenRows(30, 30));
    TVynUnitWarrior* c = Group(w, uk_Pikeman, 10, 10, 2, 3);
    TVynUnitWarrior* enemy = Group(w, uk_Militia, 20, 20, 1, 1, 1);
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 25, 25, 1, false);
    // The commander is given a unit to attack and a member a house, so the records are saved with
    // attack orders of both kinds given.
    c->OrderAttackUnit(enemy, false);
    c->Members[0]->OrderAttackHouse(h);
    w.Tick(7);
    for (TVynUnitWarrior* u : {c, c->Members[0], c->Members[1]}) {
        const std::vector<uint8_t> bytes = UnitBytes(*u);
        TVynMemoryStream s = StreamOf(bytes, bytes.size());
        {
            TVynUnitWarrior loaded(s);
            EXPECT_EQ(s.BytesLeft(), 0);
            // A record holds IDs for other units, so they have to be turned back into pointers
            // before the copy is compared.
            loaded.ResolveReferences();
            EXPECT_EQ(UnitBytes(loaded), bytes);
            // A commander is his own commander, so his copy must point at itself and not at the
            // living original. A member's copy points at the real commander.
            EXPECT_EQ(loaded.GetCommander(), u->GetCommander() == u ? &loaded : u->GetCommander());
            // The copy gives nothing back.
            loaded.OrderTargetUnit = nullptr;
            loaded.OrderTargetHouse = nullptr;
        }
    }
    const std::vector<uint8_t> bytes = UnitBytes(*c);
    // The record ends in 37 bytes of fixed fields and two member IDs of 4 bytes each, 45 in all.
    // The offsets below count from there: the member count is at 33 and the first ID at 37, so a
    // new field in the record shifts them.
    const size_t tail = bytes.size() - (37 + 8); // the warrior's own fields of a commander of two
    worldfix::ExpectDamagedCopiesFail(
        bytes, 1,
        {{tail + 21, {9}, "unknown order"},
         {tail + 22, {7}, "unknown state"},
         {tail + 27, {12}, "bad order direction"},
         {tail + 29, {0, 0, 0, 0}, "no units per row"},
         {tail + 33, {0xFF, 0xFF, 0, 0}, "member count beyond the bytes"},
         {tail, {5, 0, 0, 0}, "a member with members"},
         {tail + 37, {0, 0, 0, 0}, "member ID 0"}},
        [](TVynMemoryStream& S) { TVynUnitWarrior x(S); }, [&] { return UnitBytes(*c); });
}

TEST(Warriors, AddedWarriorJoinsAGroupOfItsTypeNearby) {
    TPlayersWorld w({"....................", "....................", "....................",
                     "....................", "....................", "....................",
                     "....................", "....................", "....................",
                     "...................."},
                    2);
    auto* c = AsWarrior(w.Player(0).AddUnitGroup(uk_Militia, P(5, 5), dir_S, 3, 3, false));
    TVynUnit* axe = w.Player(0).AddUnitAndLink(uk_Axeman, P(8, 5));
    TVynUnit* bow = w.Player(0).AddUnitAndLink(uk_Bowman, P(8, 6));
    TVynUnit* far = w.Player(0).AddUnitAndLink(uk_Militia, P(15, 9));
    TVynUnit* foreign = w.Player(1).AddUnitAndLink(uk_Militia, P(6, 7));
    // The axeman is three tiles away and of the same melee type, so he joins. The others each fail
    // one condition: the bowman the type, the far militia the distance, and the foreign one the
    // owner, though he stands nearer than the axeman.
    EXPECT_EQ(AsWarrior(axe)->GetCommander(), c);
    EXPECT_TRUE(AsWarrior(bow)->IsCommander());
    EXPECT_TRUE(AsWarrior(far)->IsCommander());
    EXPECT_TRUE(AsWarrior(foreign)->IsCommander());
    EXPECT_EQ(c->GetMemberCount(), 3);
    TVynUnit* serf = w.Player(0).AddUnitAndLink(uk_Serf, P(6, 6));
    EXPECT_EQ(dynamic_cast<TVynUnitWarrior*>(serf), nullptr);
}

TEST(Warriors, AHumansWarriorLeavingTheBarracksJoinsTheGroupOutside) {
    TTestWorld w(OpenRows(16, 12));
    TVynHouse* barracks = w.Houses().AddHouse(hk_Barracks, 6, 5, 0, false);
    const TVynPoint door = barracks->GetEntrance();
    TVynUnitWarrior* c = Group(w, uk_Axeman, door.X + 3, door.Y + 2, 2, 2);
    TVynUnitWarrior* u = AsWarrior(w.Add(uk_Militia, door.X, door.Y));
    // As the barracks sends a new warrior out.
    w.Terrain.UnitRem(door);
    // Adding him put him on the door tile. That tile is freed first, because a unit inside a house
    // must not hold the tile outside as well.
    u->SetInHouse(barracks);
    u->Visible = false;
    u->OrderLoc = MakePointDir(PointBelow(door), dir_N);
    u->SetActionGoInOut(ua_Walk, -1, barracks);
    EXPECT_EQ(u->Order, go_WalkOut);
    // Stops at the tick he joins. If he never does, the loop ends after 60 ticks and the next
    // check fails instead of hanging.
    for (int i = 0; i < 60 && u->IsCommander(); i++) w.Tick(1);
    EXPECT_EQ(u->GetCommander(), c);
    w.Tick(100);
    EXPECT_TRUE(u->Visible);
    w.ExpectOneUnitPerTile();
}

TEST(Warriors, ACommanderKilledDuringAnExchangeHandsOverAtOnceAndDiesAfterIt) {
    TTestWorld w(OpenRows(20, 20));
    TVynUnitWarrior* c = Group(w, uk_Militia, 10, 10, 2, 3);
    // The unit holds the action from here on. The raw pointer kept by the test is used again
    // below, which relies on the action not being replaced while the exchange is pending.
    auto* exchange = new TExchangingStay(c);
    c->SetAction(exchange, 0);
    TVynUnitWarrior* next = c->Members[0];
    c->KillUnit();
    EXPECT_TRUE(c->KillASAP);
    EXPECT_TRUE(next->IsCommander());
    EXPECT_EQ(next->GetMemberCount(), 1);
    w.Tick(3); // the members follow the new commander, not the dying one
    // Death waits for the exchange: the kill is only noted in KillASAP, and the dying task starts
    // on the first tick after Pending is cleared.
    EXPECT_FALSE(c->UnitTask && c->UnitTask->TaskName == utk_Die);
    exchange->Pending = false;
    w.Tick(1);
    EXPECT_TRUE(c->UnitTask && c->UnitTask->TaskName == utk_Die);
    // The kill is asked for once and carried out later, but the loss must be counted a single
    // time.
    EXPECT_EQ(w.Players.Stats[0].GetWarriorsLost(), 1);
}

TEST(Warriors, PlayerOrdersReachTheGroups) {
    TTestWorld w(OpenRows(30, 20));
    TVynUnitWarrior* c = Group(w, uk_Swordman, 5, 5, 2, 4);
    TVynOrderHooks& orders = OrderHooks();
    EXPECT_EQ(orders.GetCommander(c->Members[2]), c);
    TVynUnit* serf = w.Add(uk_Serf, 20, 15);
    // A unit that is not a warrior stands as its own commander, so the caller gets a usable unit
    // back.
    EXPECT_EQ(orders.GetCommander(serf), serf);
    orders.OrderWalkTo(c, P(20, 5), dir_E);
    EXPECT_EQ(c->Order, go_Walk);
    EXPECT_EQ(c->OrderLoc, MakePointDir(P(20, 5), dir_E));
    // Given to a member, the halt still turns the whole group: one step from dir_E is dir_SE.
    orders.OrderHalt(c->Members[0], 1, 0);
    EXPECT_EQ(c->OrderLoc.Dir, dir_SE);
    orders.OrderSplit(c->Members[0]); // a member has nobody to split off
    EXPECT_EQ(c->GetMemberCount(), 3);
    orders.OrderSplit(c);
    // Four swordmen split into two pairs, so one member is left with each commander.
    EXPECT_EQ(c->GetMemberCount(), 1);
    orders.OrderStorm(c);
    EXPECT_EQ(c->Order, go_Storm);
    TVynUnitWarrior* lone = AsWarrior(w.Add(uk_Militia, 6, 8));
    orders.LinkNewWarrior(lone);
    EXPECT_FALSE(lone->IsCommander()); // one of the two swordman groups round it
    orders.OrderFood(serf);            // not a warrior: nothing
    EXPECT_TRUE(w.Players.Demands.empty());
}

namespace {
// Notes what the warriors queue for drawing.
class TWarriorPool : public TRenderPool {
public:
    // One string for each call, in the order of the calls, so comparing the list checks the order
    // of drawing too.
    std::vector<std::string> Queued;
    void QueueThoughtBubble(uint8_t Thought, float, float) override {
        Queued.push_back("thought " + std::to_string(Thought));
    }
    void QueueUnitSprite(TUnitKind Kind, uint8_t, uint8_t, int32_t, uint32_t, float X, float Y,
                         bool) override {
        Queued.push_back("unit " + std::to_string(Kind) + " " + std::to_string(X) + " " + std::to_string(Y));
    }
    void QueueWarriorWithFlag(TUnitKind Kind, uint8_t, uint32_t, int64_t Flag, float, float, uint32_t Step,
                              int32_t, uint8_t) override {
        Queued.push_back("flag " + std::to_string(Kind) + " " + std::to_string(Flag) + " " +
                         std::to_string(Step));
    }
};
} // namespace

TEST(Warriors, CommandersAreDrawnWithTheGroupFlag) {
    TTestWorld w(OpenRows(20, 20));
    TWarriorPool pool;
    SetRenderPool(&pool);
    TVynUnitWarrior* c = Group(w, uk_Militia, 10, 10, 2, 2);
    w.Tick(3);
    c->Paint();
    c->Members[0]->Paint();
    const uint32_t color = w.Players.FlagColor(0);
    // The commander goes through the flag call and the member through the plain sprite call,
    // shifted by 0.5 and 0.4 of a tile. The 3 at the end of the flag entry is the step reached
    // after three ticks.
    EXPECT_EQ(pool.Queued,
              (std::vector<std::string>{"flag 16 " + std::to_string(color) + " 3",
                                        "unit 16 " + std::to_string(c->Members[0]->PositionF.X - 0.5f) + " " +
                                            std::to_string(c->Members[0]->PositionF.Y - 0.4f)}));
    pool.Queued.clear();
    // Selecting a member marks the group as selected, so the commander's flag is queued as -1 in
    // place of the player's colour.
    w.Players.SelectedObj = c->Members[0];
    c->Paint();
    EXPECT_EQ(pool.Queued, (std::vector<std::string>{"flag 16 -1 3"}));
    pool.Queued.clear();
    c->Satiety = 3000;
    w.Tick(1);
    c->Paint();
    EXPECT_EQ(pool.Queued, (std::vector<std::string>{"flag 16 -1 4", "thought 1"}));
    // The map editor draws the members a group stands for.
    pool.Queued.clear();
    w.Game.MapEditor = true;
    auto* e = AsWarrior(w.Units().AddGroup(0, uk_Militia, 5, 5, dir_S, 3, 4, true));
    e->Paint();
    // One unit paints four warriors: itself and the three it keeps only as a number.
    EXPECT_EQ(pool.Queued.size(), 4u);
    // The pool is a local of this test, so the global pointer has to be cleared before it goes out
    // of scope.
    SetRenderPool(nullptr);
}

TEST(Warriors, ActivityTextSaysWhatTheWarriorDoes) {
    TTestWorld w(OpenRows(30, 20));
    w.SetEnemies(0, 1);
    w.Players.InReach = [](const TVynHouse* H, TVynPoint P, float D) { return H->InReach(P, D); };
    // Each text is its own number, so a check shows directly which text was picked.
    for (int id : {2766, 2767, 2768, 2771, 2772, 2773, 2779}) w.Game.Texts[id] = std::to_string(id);
    TVynUnitWarrior* a = AsWarrior(w.Add(uk_Militia, 5, 5));
    TVynUnitWarrior* b = AsWarrior(w.Add(uk_Bowman, 5, 10));
    TVynUnit* enemy = w.Add(uk_Militia, 6, 5, 1);
    EXPECT_EQ(a->GetActivityText(), "2771");
    a->SetActionFight(ua_Work, enemy);
    EXPECT_EQ(a->GetActivityText(), "2766");
    // The same fight action gives another text for a bowman than for the militia, so the text
    // depends on the kind of warrior as well as on the action.
    b->SetActionFight(ua_Work, enemy);
    EXPECT_EQ(b->GetActivityText(), "2767");
    b->SetActionStorm(1);
    EXPECT_EQ(b->GetActivityText(), "2773");
    a->SetActionWalkToSpot(P(20, 5), ua_Walk, true);
    EXPECT_EQ(a->GetActivityText(), "2772");
    // Walking to a unit reads differently from walking to a spot, although both are walks.
    a->SetActionWalkToUnit(enemy, ua_Walk, 1.42f);
    EXPECT_EQ(a->GetActivityText(), "2779");
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 20, 15, 1, false);
    a->SetUnitTask(new TTaskAttackHouse(a, h));
    EXPECT_EQ(a->GetActivityText(), "2768");
}
