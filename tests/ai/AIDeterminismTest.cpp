/*
 * Checks that a war led by a computer player ends in the same world bytes whether it runs 800
 * ticks in one go or is saved and restored after 400. TWar builds the same two-player world each
 * time it is constructed, and Run ticks the players and then the projectiles. The comparison rests
 * on both wars starting alike, so whatever is added to the setup must come out the same each time.
 */
#include <gtest/gtest.h>

#include "AITestSupport.h"
#include "TestGameSession.h"
#include "Vyn_AIMayor.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"

using aifix::P;

namespace {

// A computer town against a human camp: the town trains, plans, equips, posts its groups and
// attacks the camp again and again.
struct TWar {
    // The session is constructed before the world and outlives it. Town and Camp refer into W, so
    // they must stay below it.
    TTestGameSession Session;
    aifix::TAIWorld W{2, 48, 40};
    TVynPlayer& Town = W.Player(0);
    TVynPlayer& Camp = W.Player(1);

    TWar() {
        Camp.PlayerType = pct_Human;
        Town.SetAlliance(1, at_Enemy);
        Camp.SetAlliance(0, at_Enemy);
        Town.Stats.HouseGranted.fill(true);
        // Store, school and barracks make three houses, so the test's check for more than 3 needs
        // one that the AI added itself.
        TVynHouse* store = Town.AddHouse(hk_Store, 12, 12, true);
        for (TWareKind w : {wk_Timber, wk_Stone, wk_Trunk}) store->AddWareToInput(w, 30, false);
        Town.AddHouse(hk_School, 20, 12, true)->AddWareToInput(wk_Gold, 10, false);
        auto* barracks = static_cast<TVynHouseBarracks*>(Town.AddHouse(hk_Barracks, 28, 12, true));
        barracks->AddWareToInput(wk_Axe, 6, false);
        barracks->AddWareToInput(wk_Bow, 4, false);
        barracks->AddWareToInput(wk_LeatherArmor, 4, false);
        aifix::AddRecruits(Town, barracks, 6);
        for (int i = 0; i < 4; i++) Town.AddUnit(uk_Serf, P(uint16_t(8 + i), 16), true, false);
        for (int i = 0; i < 3; i++) Town.AddUnit(uk_Worker, P(uint16_t(8 + i), 17), true, false);
        Town.AddUnitGroup(uk_Axeman, P(14, 22), dir_S, 3, 4, false);
        Town.AddUnitGroup(uk_Bowman, P(22, 22), dir_S, 3, 3, false);
        TVynPlayerAI& ai = *Town.AI;
        ai.Setup.EquipRateLeather = 50;
        ai.Setup.EquipRateIron = 50;
        ai.DefencePositions.AppendPosition({P(16, 26), dir_S}, TWarriorGroupType::Melee, 6, dr_Reserve);
        ai.DefencePositions.AppendPosition({P(24, 26), dir_S}, TWarriorGroupType::Ranged, 6, dr_Hold);
        TAIAttackRec a;
        a.AttackKind = aak_Repeating;
        // A delay of 200 lets the first attack fall before the save at tick 400.
        a.Delay = 200;
        a.TakeAll = true;
        ai.Attacks.AppendAttack(a);
        Camp.AddHouse(hk_Inn, 36, 34, true);
        Camp.AddUnitGroup(uk_Militia, P(36, 30), dir_N, 2, 2, false);
        W.World.Players->AfterMissionInit(false);
    }
    // Both ends are included, so Run(1, 400) and Run(401, 800) cover the ticks of Run(1, 800) with
    // none missed or doubled.
    void Run(uint32_t From, uint32_t To) {
        for (uint32_t t = From; t <= To; t++) {
            Session.Tick = t;
            W.World.Players->UpdateState(t);
            W.World.Projectiles.UpdateState();
        }
    }
};

} // namespace

TEST(AIDeterminism, ARunAndItsSaveLoadHalfwayEndAlike) {
    TWar a;
    a.Run(1, 800);
    const std::vector<uint8_t> whole = a.W.World.State();
    // The computer did something: plans, posts and soldiers.
    EXPECT_GT(a.Town.Stats.GetHouseWip(hk_Any) + a.Town.Stats.GetHouseQty(hk_Any), 3);
    EXPECT_TRUE(a.Town.AI->Attacks.GetAttackAt(0).HasOccurred);
    // The town starts with 4 axemen and 3 bowmen; more than 7 means that new soldiers were
    // equipped.
    EXPECT_GT(a.Town.Stats.GetArmyCount(), 7);
    EXPECT_GT(a.Town.BuildList.FieldworksList.FieldsCount, 0);

    TWar b;
    b.Run(1, 400);
    const std::vector<uint8_t> half = b.W.World.State();
    b.W.World.Restore(half);
    // Compared before any further tick, so a loss in restoring shows here and not as a difference
    // at tick 800.
    EXPECT_EQ(b.W.World.State(), half);
    b.Run(401, 800);
    EXPECT_EQ(b.W.World.State(), whole);
}
