/*
 * Checks the full computer player: defeat and goals, the upkeep of its army, scripted attacks,
 * equipping and the answer to being attacked. TArmy sets up computer player 0 against human player
 * 1, and a test places groups, posts and houses before calling one step of the AI. Results show in
 * the orders the groups hold, in the commanders of the defence posts and in what two recorders
 * have noted. TRecordingAIGame notes defeats and alerts, while the test session notes wins and
 * losses and supplies the tick. Peacetime is switched on the recorder and holds back posting,
 * attacks and equipping.
 */
#include <gtest/gtest.h>

#include "AITestSupport.h"
#include "TestGameSession.h"
#include "Vyn_AIGame.h"
#include "Vyn_AIMayor.h"
#include "Vyn_Random.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"

using aifix::P;
using aifix::TAIWorld;

namespace {

// Records what the computer players tell the game; installed while it lives.
struct TRecordingAIGame : TVynAIGame {
    // The AI game is one global pointer, and the destructor clears it without putting an earlier
    // one back. When a test makes a second TArmy, the first must not be used any more.
    TRecordingAIGame() { SetAIGame(this); }
    ~TRecordingAIGame() override { SetAIGame(nullptr); }
    bool Peacetime = false;
    std::vector<int32_t> Defeated;
    std::vector<std::pair<int8_t, TAttackNotification>> Alerts;
    bool IsPeacetime() const override { return Peacetime; }
    void HandleDefeated(int32_t Player) override { Defeated.push_back(Player); }
    void AddAttackedAlert(TVynPointF, int8_t Owner, TAttackNotification Asset) override {
        Alerts.push_back({Owner, Asset});
    }
};

// The session and the recorder come before the world, so both are in place while the players are
// made and until they are gone.
struct TArmy {
    TTestGameSession Session;
    TRecordingAIGame Game;
    TAIWorld W{2, 40, 30};
    TVynPlayer& Me = W.Player(0);
    TVynPlayerAIFull& AI = W.AI(0);
    TAIDefencePositions& Posts = AI.DefencePositions;

    TArmy() {
        W.Player(1).PlayerType = pct_Human;
        // An alliance is held by each side separately, so it is set both ways.
        Me.SetAlliance(1, at_Enemy);
        W.Player(1).SetAlliance(0, at_Enemy);
    }
    // The group belongs to the computer player unless an owner is given.
    TVynUnitWarrior* Group(TUnitKind Kind, uint16_t X, uint16_t Y, int32_t Count, int8_t Owner = 0) {
        TVynUnitWarrior* g = W.Group(Owner, Kind, X, Y, Count);
        // Stood still, as a group that has arrived.
        g->SetActionStay(1000000, ua_Walk);
        return g;
    }
    TVynHouseBarracks* Barracks(uint16_t X, uint16_t Y, int32_t Recruits) {
        auto* b = static_cast<TVynHouseBarracks*>(Me.AddHouse(hk_Barracks, X, Y, true));
        // The recruits are put straight inside, so soldiers can be equipped without anybody
        // walking in first.
        aifix::AddRecruits(Me, b, Recruits);
        return b;
    }
};

// TakeAll puts no limit on the group types sent. At matters only for a custom position.
TAIAttackRec AttackOn(TAIAttackGoal Target, TVynPoint At = {0, 0}, TAIAttackKind Kind = aak_Once) {
    TAIAttackRec a;
    a.AttackKind = Kind;
    a.Target = Target;
    a.CustomPosition = At;
    a.TakeAll = true;
    return a;
}

} // namespace

TEST(PlayerAI, DefeatIsReportedOnEveryTickWithoutTheSixAssets) {
    TArmy t;
    t.AI.CheckDefeated();
    // The second call shows that defeat is not remembered: it is reported anew at each check.
    t.AI.CheckDefeated();
    EXPECT_EQ(t.Game.Defeated, (std::vector<int32_t>{0, 0}));
    // Any one of these five houses, or a single warrior as below, is enough to stay in the game.
    for (THouseKind k : {hk_School, hk_Barracks, hk_Store, hk_GoldDepot, hk_IdleWorkshop}) {
        TArmy u;
        TVynHouse* h = u.Me.AddHouse(k, 20, 10, true);
        ASSERT_NE(h, nullptr);
        u.AI.CheckDefeated();
        EXPECT_TRUE(u.Game.Defeated.empty()) << int(k);
    }
    TArmy v;
    v.Group(uk_Militia, 10, 10, 1);
    v.AI.CheckDefeated();
    EXPECT_TRUE(v.Game.Defeated.empty());
}

TEST(PlayerAI, GoalConditions) {
    TArmy t;
    TVynPlayer& p = t.W.Player(1);
    const auto holds = [&](TGoalCondition C, TGoalStatus S = gs_True, int8_t Player = 1) {
        TGoalEntry g;
        g.GoalCondition = C;
        g.GoalStatus = S;
        g.PlayerIndex = Player;
        return GoalConditionHolds(g);
    };
    // The time condition looks at no player, so an index of -1 is accepted here, though not for
    // the troops condition below.
    EXPECT_TRUE(holds(gc_Time, gs_True, -1));
    EXPECT_FALSE(holds(gc_Time, gs_False, -1));
    // This condition holds while the player has no tannery; the others here want something to be
    // present.
    EXPECT_TRUE(holds(gc_BuildTannery));
    for (TGoalCondition c : {gc_StoreSchoolBarracks, gc_Troops, gc_MilitaryAssets, gc_SerfsAndSchools, gc_SchoolInnStore})
        EXPECT_FALSE(holds(c)) << int(c);
    p.AddHouse(hk_Tannery, 10, 10, true);
    EXPECT_FALSE(holds(gc_BuildTannery));
    // A status of gs_False turns the answer round.
    EXPECT_TRUE(holds(gc_BuildTannery, gs_False));
    p.AddHouse(hk_Inn, 20, 10, true);
    // One house of the group named is enough: an inn alone fulfils this condition, without school
    // or store.
    EXPECT_TRUE(holds(gc_SchoolInnStore));
    EXPECT_FALSE(holds(gc_StoreSchoolBarracks));
    p.AddHouse(hk_HorseStable, 30, 10, true);
    // A horse stable counts as a military asset although there are no troops yet.
    EXPECT_TRUE(holds(gc_MilitaryAssets));
    EXPECT_FALSE(holds(gc_Troops));
    p.AddUnit(uk_Serf, P(5, 20), false, false);
    EXPECT_TRUE(holds(gc_SerfsAndSchools));
    EXPECT_THROW(holds(gc_Troops, gs_True, -1), EAssertionFailed);
    EXPECT_THROW(holds(gc_Unknown), EAssertionFailed);
    EXPECT_THROW(holds(TGoalCondition(9)), EAssertionFailed);
}

TEST(PlayerAI, AHumanIsWonOrLostOnceAndOnlyTheLocalPlayerIsTold) {
    {
        TArmy t;
        t.Session.LocalPlayer = 1;
        TVynPlayerAIFull& ai = t.W.AI(1);
        ai.CheckGoals();
        // No goals are set, so victory holds at once. The second call must not announce it again.
        ai.CheckGoals();
        EXPECT_EQ(ai.WonOrLost, wol_Won);
        EXPECT_EQ(t.Session.Won, std::vector<int32_t>{1});
    }
    {
        // Survival and victory fail together: lost, not won.
        TArmy t;
        t.Session.LocalPlayer = 1;
        TVynPlayer& p = t.W.Player(1);
        // Player 1 owns nothing, so neither goal is met.
        p.Goals.AddGoal(glt_Victory, gc_Troops, gs_True, 0, 0, 1);
        p.Goals.AddGoal(glt_Survive, gc_StoreSchoolBarracks, gs_True, 0, 0, 1);
        // Goes through the whole tick instead of CheckGoals, which shows that the tick checks the
        // goals too.
        t.W.AI(1).RunAITick();
        EXPECT_EQ(t.W.AI(1).WonOrLost, wol_Lost);
        EXPECT_EQ(t.Session.Lost, std::vector<int32_t>{1});
    }
    for (bool replay : {true, false}) {
        // In a replay, or for another player of a single-player game, the state is set silently.
        TArmy t;
        t.Session.Replay = replay;
        // Each round leaves one reason for silence: the replay with the right local player, or a
        // normal game with another one.
        t.Session.LocalPlayer = replay ? 1 : 0;
        t.W.AI(1).CheckGoals();
        EXPECT_EQ(t.W.AI(1).WonOrLost, wol_Won);
        EXPECT_TRUE(t.Session.Won.empty());
    }
    {
        TArmy t;
        t.Session.Multiplayer = true;
        // In multiplayer an unmet victory goal leaves the player undecided. A single militia then
        // fulfils it, and the win is announced.
        t.W.Player(1).Goals.AddGoal(glt_Victory, gc_Troops, gs_True, 0, 0, 1);
        t.W.AI(1).CheckGoals();
        EXPECT_EQ(t.W.AI(1).WonOrLost, wol_None);
        t.Group(uk_Militia, 30, 20, 1, 1);
        t.W.AI(1).CheckGoals();
        EXPECT_EQ(t.Session.Won, std::vector<int32_t>{1});
    }
}

TEST(PlayerAI, ArmyUpkeepFeedsStaffsAndFreesPosts) {
    TArmy t;
    t.Posts.AppendPosition({P(10, 20), dir_S}, TWarriorGroupType::Melee, 3, dr_Hold);
    t.Posts.AppendPosition({P(30, 20), dir_S}, TWarriorGroupType::Melee, 3, dr_Hold);
    // Entry 0 is the melee formation; the group that takes a melee post is expected to take over
    // its row width.
    t.Posts.TroopFormations[0].UnitsPerRow = 4;
    TVynUnitWarrior* a = t.Group(uk_Swordman, 10, 5, 6);
    TVynUnitWarrior* hungry = t.Group(uk_Axeman, 20, 5, 2);
    // One member just below the threshold is enough for the whole group to ask for food.
    hungry->Members[0]->Satiety = UNIT_SATIETY_HUNGRY - 1;
    TVynUnitWarrior* dead = t.Group(uk_Militia, 30, 5, 1);
    t.Posts.GetPositionAt(1).SetCommander(dead);

    t.Game.Peacetime = true;
    // The commander dies while still entered at the second post, which the next pass has to clear.
    dead->KillUnit();
    t.AI.CheckArmy();
    // In peacetime the hungry still eat and the dead leave their posts, but nobody is posted.
    EXPECT_TRUE(hungry->RequestedFood);
    EXPECT_EQ(t.Posts.GetPositionAt(1).Commander(), nullptr);
    EXPECT_EQ(t.Posts.FindPositionOf(a), nullptr);

    t.Game.Peacetime = false;
    t.AI.CheckArmy();
    // The posts are filled in list order, so the first gets a and the second the other idle melee
    // group.
    EXPECT_EQ(t.Posts.GetPositionAt(0).Commander(), a);
    EXPECT_EQ(t.Posts.GetPositionAt(1).Commander(), hungry);
    EXPECT_EQ(a->UnitsPerRow, 4);
    EXPECT_EQ(a->OrderLoc, (TVynPointDir{P(10, 20), dir_S}));
    // A group that holds a post and stands still is sent to it again.
    hungry->SetActionStay(1000000, ua_Walk);
    // The old order is wiped, so that a walk found afterwards can only come from this pass.
    hungry->Order = go_None;
    t.AI.CheckArmy();
    EXPECT_EQ(hungry->Order, go_Walk);

    // Chasing an enemy beyond the radius costs the post; the idle group at the later post takes
    // it in the same pass, and a new idle group the later one.
    TVynUnitWarrior* enemy = t.Group(uk_Militia, 10, 12, 1, 1);
    // The post is at (10, 20) with a radius of 3, while the group stands at (10, 5) and its target
    // at (10, 12): both are well outside.
    a->OrderAttackUnit(enemy, false);
    ASSERT_NE(a->GetOrderTargetUnit(), nullptr);
    t.AI.CheckArmy();
    EXPECT_EQ(t.Posts.GetPositionAt(0).Commander(), hungry);
    // The later post is left empty for now, because a is busy attacking and no other group is
    // idle.
    EXPECT_EQ(t.Posts.GetPositionAt(1).Commander(), nullptr);
    EXPECT_EQ(t.Posts.FindPositionOf(a), nullptr);
    TVynUnitWarrior* c = t.Group(uk_Militia, 25, 25, 1);
    t.AI.CheckArmy();
    EXPECT_EQ(t.Posts.GetPositionAt(1).Commander(), c);
}

TEST(PlayerAI, AnEarlierFreePostTakesTheGroupOfALaterOne) {
    TArmy t;
    t.Posts.AppendPosition({P(10, 20), dir_S}, TWarriorGroupType::Ranged, 3, dr_Hold);
    t.Posts.AppendPosition({P(30, 20), dir_S}, TWarriorGroupType::Ranged, 3, dr_Hold);
    TVynUnitWarrior* b = t.Group(uk_Bowman, 30, 20, 2);
    // The group stands exactly on the later post, yet it is moved: list order counts for more than
    // distance.
    t.Posts.GetPositionAt(1).SetCommander(b);
    t.AI.CheckArmy();
    EXPECT_EQ(t.Posts.GetPositionAt(0).Commander(), b);
    EXPECT_EQ(t.Posts.GetPositionAt(1).Commander(), nullptr);
}

TEST(PlayerAI, ScriptedAttacksSendTheIdleGroupsAndTheLaterTargetWins) {
    TArmy t;
    // A group on a dr_Hold post stays out of attacks, while one on a dr_Reserve post joins the
    // groups without a post.
    t.Posts.AppendPosition({P(5, 5), dir_S}, TWarriorGroupType::Melee, 3, dr_Hold);
    t.Posts.AppendPosition({P(5, 8), dir_S}, TWarriorGroupType::Ranged, 3, dr_Reserve);
    TVynUnitWarrior* held = t.Group(uk_Swordman, 5, 5, 3);
    TVynUnitWarrior* reserve = t.Group(uk_Bowman, 5, 8, 2);
    TVynUnitWarrior* free = t.Group(uk_Axeman, 12, 12, 4);
    t.Posts.GetPositionAt(0).SetCommander(held);
    t.Posts.GetPositionAt(1).SetCommander(reserve);
    TVynHouse* target = t.W.Player(1).AddHouse(hk_Inn, 30, 25, true);
    // Player 1 has no unit in this world, yet this attack counts as carried out too.
    t.AI.Attacks.AppendAttack(AttackOn(aag_ClosestUnit));
    // The position is that of the inn, so the groups are ordered to attack the house instead of
    // walking there.
    t.AI.Attacks.AppendAttack(AttackOn(aag_CustomPosition, target->Position, aak_Repeating));
    TAIAttackRec big = AttackOn(aag_CustomPosition, P(20, 20));
    // Seven men are wanted but only six are free, so the attack stays open for a later check.
    big.TotalMen = 7; // the pool holds 2 + 4 men
    t.AI.Attacks.AppendAttack(big);

    t.AI.CheckAttacks();
    EXPECT_EQ(free->Order, go_AttackHouse);
    EXPECT_EQ(free->GetOrderHouseTarget(), target);
    EXPECT_EQ(reserve->GetOrderHouseTarget(), target);
    EXPECT_EQ(held->Order, go_None);
    EXPECT_TRUE(t.AI.Attacks.GetAttackAt(0).HasOccurred);
    EXPECT_TRUE(t.AI.Attacks.GetAttackAt(1).HasOccurred);
    EXPECT_FALSE(t.AI.Attacks.GetAttackAt(2).HasOccurred);

    // A point with nothing of an enemy on it is walked to.
    TArmy u;
    TVynUnitWarrior* g = u.Group(uk_Axeman, 12, 12, 1);
    u.AI.Attacks.AppendAttack(AttackOn(aag_CustomPosition, P(20, 22)));
    u.Game.Peacetime = true;
    u.AI.CheckAttacks();
    EXPECT_FALSE(u.AI.Attacks.GetAttackAt(0).HasOccurred); // nothing in peacetime
    u.Game.Peacetime = false;
    u.AI.CheckAttacks();
    EXPECT_EQ(g->Order, go_Walk);
    EXPECT_EQ(g->OrderLoc.Loc, P(20, 22));
}

// With no men demanded, even an empty pool is enough, so the attack is marked as done instead of
// being tried at every check.
TEST(PlayerAI, AnAttackOfZerosIsUsedUpWithNothingToSend) {
    TArmy t;
    TAIAttackRec a;
    t.AI.Attacks.AppendAttack(a);
    t.AI.CheckAttacks();
    EXPECT_TRUE(t.AI.Attacks.GetAttackAt(0).HasOccurred);
}

TEST(PlayerAI, EquippingFollowsTheRatesTheMissingMenAndTheCap) {
    TArmy t;
    t.Posts.AppendPosition({P(10, 20), dir_S}, TWarriorGroupType::Melee, 3, dr_Hold);
    // The post wants three men, while five recruits and five axes would allow five: the need sets
    // the number.
    t.Posts.TroopFormations[0].NumUnits = 3;
    TVynHouseBarracks* b = t.Barracks(20, 10, 5);
    b->AddWareToInput(wk_Axe, 5, false);
    t.AI.Setup.EquipRateLeather = 0;
    t.Session.Tick = 40;
    t.AI.EquipSoldiers();
    // Rate 0: as many militia as the post misses, in one pass.
    EXPECT_EQ(t.Me.Stats.GetUnitQty(uk_Militia), 3);
    // The tick is kept because the next equipping is timed from it.
    EXPECT_EQ(t.AI.LastEquippedTick, 40u);

    TArmy u;
    u.Posts.AppendPosition({P(10, 20), dir_S}, TWarriorGroupType::Melee, 3, dr_Hold);
    TVynHouseBarracks* c = u.Barracks(20, 10, 5);
    c->AddWareToInput(wk_Axe, 5, false);
    u.AI.Setup.EquipRateLeather = 100;
    u.Session.Tick = 99;
    u.AI.EquipSoldiers();
    EXPECT_EQ(u.Me.Stats.GetUnitQty(uk_Militia), 0); // not due yet
    u.Session.Tick = 100;
    // The group type is drawn again until it is the melee type that misses men, at most 10 times.
    const int32_t before = GetRandomSeed();
    // Replays the draws the AI is about to make, where 0 stands for melee. Draws of 2, 3 and 0
    // leave the count at 3; after ten draws it stops in any case.
    int draws = 1;
    while (SeededRandom(4) != 0 && draws < 10) draws++;
    // The seed is put back so that EquipSoldiers meets the same numbers.
    SetRandomSeed(before);
    u.AI.EquipSoldiers();
    EXPECT_EQ(u.Me.Stats.GetUnitQty(uk_Militia), 1); // one per barracks and pass
    EXPECT_EQ(worldfix::DrawsSince(before), draws + 1); // and the new soldier's satiety
    u.AI.EquipSoldiers();
    EXPECT_EQ(u.Me.Stats.GetUnitQty(uk_Militia), 1); // the rate counts from the last one
    u.Session.Tick = 200;
    // At tick 200 the rate would allow another soldier, but the one already there reaches the cap.
    u.AI.Setup.MaxSoldiers = 1;
    u.AI.EquipSoldiers();
    EXPECT_EQ(u.Me.Stats.GetUnitQty(uk_Militia), 1);
    u.Game.Peacetime = true;
    // The cap is lifted again, so peacetime is the only thing that can prevent equipping.
    u.AI.Setup.MaxSoldiers = 100;
    u.AI.EquipSoldiers();
    EXPECT_EQ(u.Me.Stats.GetUnitQty(uk_Militia), 1);
}

TEST(PlayerAI, AttackedGroupsStrikeBackWithTheDefendersInRange) {
    TArmy t;
    t.Posts.AppendPosition({P(10, 10), dir_S}, TWarriorGroupType::Ranged, 8, dr_Hold);
    // This post is some 23 tiles from the enemy with a radius of 3, so its group must stay where
    // it is.
    t.Posts.AppendPosition({P(35, 25), dir_S}, TWarriorGroupType::Melee, 3, dr_Hold);
    TVynUnitWarrior* near = t.Group(uk_Bowman, 10, 10, 1);
    TVynUnitWarrior* far = t.Group(uk_Swordman, 35, 25, 1);
    t.Posts.GetPositionAt(0).SetCommander(near);
    t.Posts.GetPositionAt(1).SetCommander(far);
    TVynUnitWarrior* victim = t.Group(uk_Axeman, 14, 12, 3);
    TVynUnitWarrior* enemy = t.Group(uk_Militia, 15, 13, 1, 1);
    // The man hit is not the commander, yet the order to strike back goes to the whole group
    // through him.
    t.AI.NotifyUnitAttacked(victim->Members[1], enemy);
    EXPECT_EQ(victim->GetOrderTargetUnit(), enemy);
    EXPECT_EQ(near->GetOrderTargetUnit(), enemy);
    EXPECT_EQ(far->GetOrderTargetUnit(), nullptr);
    // The victim belongs to the computer player, which fights back itself and raises no alert.
    EXPECT_TRUE(t.Game.Alerts.empty());

    // A human's attacked unit or house becomes an alert for the local player only.
    TVynUnitWarrior* mine = t.Group(uk_Axeman, 30, 5, 1, 1);
    TVynUnit* serf = t.W.Player(1).AddUnit(uk_Serf, P(32, 5), false, false);
    TVynHouse* inn = t.W.Player(1).AddHouse(hk_Inn, 30, 15, true);
    t.Session.LocalPlayer = 1;
    t.W.AI(1).NotifyUnitAttacked(mine, victim);
    t.W.AI(1).NotifyUnitAttacked(serf, victim);
    t.W.AI(1).NotifyHouseAttacked(inn, victim);
    // The same attack again, now with the other player sitting at the screen: it must add nothing
    // to the list.
    t.Session.LocalPlayer = 0;
    t.W.AI(1).NotifyHouseAttacked(inn, victim);
    using A = std::pair<int8_t, TAttackNotification>;
    EXPECT_EQ(t.Game.Alerts, (std::vector<A>{{1, an_Troops}, {1, an_Citizens}, {1, an_Town}}));
}

TEST(PlayerAI, DefendersAnswerAttackersNearWhereTheyStandNotNearTheirPost) {
    // The post lies at (10, 10); its group stands at (30, 20), on its way to or from it.
    struct TCase {
        uint16_t X, Y;
        bool Answers;
        const char* What;
    } cases[] = {
        {32, 21, true, "next to the group, far from the post"},
        {34, 20, true, "at the radius from the group"},
        {35, 20, false, "just beyond the radius from the group"},
        {11, 11, false, "next to the post, far from the group"},
    };
    for (const TCase& c : cases) {
        TArmy t;
        // The radius of 4 belongs to the post but is measured from the group: (34, 20) is exactly
        // 4 from (30, 20) and counts, (35, 20) does not.
        t.Posts.AppendPosition({P(10, 10), dir_S}, TWarriorGroupType::Melee, 4, dr_Hold);
        TVynUnitWarrior* g = t.Group(uk_Swordman, 30, 20, 1);
        t.Posts.GetPositionAt(0).SetCommander(g);
        TVynUnitWarrior* enemy = t.Group(uk_Militia, c.X, c.Y, 1, 1);
        // Called directly, so that no attacked group of the player strikes back and blurs the
        // result.
        t.AI.DefendersRespond(enemy);
        EXPECT_EQ(g->GetOrderTargetUnit(), c.Answers ? enemy : nullptr) << c.What;
    }
}

TEST(PlayerAI, ANewSoldierTakesAPostThatHasRoom) {
    TArmy t;
    t.Posts.AppendPosition({P(10, 20), dir_S}, TWarriorGroupType::Melee, 3, dr_Hold);
    TVynUnitWarrior* g = t.Group(uk_Militia, 20, 10, 1);
    EXPECT_TRUE(t.AI.PlaceEquippedWarrior(g));
    EXPECT_EQ(t.Posts.GetPositionAt(0).Commander(), g);
    TVynUnitWarrior* r = t.Group(uk_Bowman, 22, 10, 1);
    // The only post is for melee, so a bowman finds no place and the call says so.
    EXPECT_FALSE(t.AI.PlaceEquippedWarrior(r));
    TVynUnitWarrior* m = t.Group(uk_Militia, 24, 10, 2);
    // Only a commander can be placed; handing in one of his men breaks the precondition.
    EXPECT_THROW(t.AI.PlaceEquippedWarrior(m->Members[0]), EAssertionFailed);
}
