/*
 * Runs a computer town's war to tick 800 in three ways and expects the same state each time:
 * straight through, loaded from the save made at tick 400, and replayed from the "bas" file of
 * that save. BuildWar sets up the world for the first run only; the other two start empty and take
 * everything from the files. Now captures the state to compare, and the vectors holding it outlive
 * each block's world.
 */
#include <gtest/gtest.h>

#include "AITestSupport.h"
#include "GameFixture.h"
#include "Vyn_AIMayor.h"

using gamefix::TGameWorld;
using worldfix::P;

namespace {

// A human camp (player 0, watched) against a computer town (player 1) that plans, equips, posts
// its groups and attacks.
void BuildWar(TGameWorld& W) {
    TVynPlayer& human = W.Player(0);
    TVynPlayer& town = W.Player(1);
    for (int i = 0; i < 2; i++) W.Player(i).FogOfWar.RevealWholeMap();
    human.SetAlliance(1, at_Enemy);
    town.SetAlliance(0, at_Enemy);
    // Not won while the town has soldiers.
    human.Goals.AddGoal(glt_Victory, gc_Troops, gs_False, 0, 0, 1);
    human.AddHouse(hk_Store, 34, 34, true);
    human.AddUnitGroup(uk_Militia, P(34, 30), dir_N, 2, 2, false);
    town.Stats.HouseGranted.fill(true);
    TVynHouse* store = town.AddHouse(hk_Store, 12, 12, true);
    for (TWareKind w : {wk_Timber, wk_Stone, wk_Trunk}) store->AddWareToInput(w, 30, false);
    town.AddHouse(hk_School, 20, 12, true)->AddWareToInput(wk_Gold, 10, false);
    auto* barracks = static_cast<TVynHouseBarracks*>(town.AddHouse(hk_Barracks, 28, 12, true));
    barracks->AddWareToInput(wk_Axe, 6, false);
    aifix::AddRecruits(town, barracks, 6);
    for (int i = 0; i < 4; i++) town.AddUnit(uk_Serf, P(uint16_t(8 + i), 16), true, false);
    for (int i = 0; i < 3; i++) town.AddUnit(uk_Worker, P(uint16_t(8 + i), 17), true, false);
    // These 4 axemen are the town's whole starting army, which the check for more than 4 soldiers
    // builds on.
    town.AddUnitGroup(uk_Axeman, P(14, 22), dir_S, 3, 4, false);
    TVynPlayerAI& ai = *town.AI;
    ai.Setup.EquipRateLeather = 60;
    ai.DefencePositions.AppendPosition({P(16, 26), dir_S}, TWarriorGroupType::Melee, 6, dr_Reserve);
    TAIAttackRec a;
    a.AttackKind = aak_Repeating;
    // The first attack can start at tick 300, so the save at 400 can already hold one that
    // occurred.
    a.Delay = 300;
    a.TakeAll = true;
    a.Target = aag_ClosestHouse;
    ai.Attacks.AppendAttack(a);
}

// The random seed goes behind the world bytes, so two runs that drew different amounts of random
// numbers differ even where their worlds still look alike.
std::vector<uint8_t> Now() {
    std::vector<uint8_t> b = TGameWorld::WorldBytes();
    const int32_t seed = GetRandomSeed();
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&seed), reinterpret_cast<const uint8_t*>(&seed) + 4);
    return b;
}

} // namespace

TEST(AIGame, AComputerTownIsSavedLoadedAndReplayedAlike) {
    TTempExeDir exe;
    aifix::TFullAIInstalled full;
    gamefix::TRecordingHost host;
    host.RealSaves = true;
    host.KeepUnitsBusy = false;
    std::vector<uint8_t> at400, at800, saved;
    {
        TGameWorld w(sm_Single, gamefix::OpenRows(40, 40), 2);
        BuildWar(w);
        w.Start();
        w.RunToTick(400);
        ASSERT_EQ(gGame->GameTick, 400u);
        gGame->SaveGame("ai");
        // Taken after saving, and the same game then plays on to 800, so both loaded runs are
        // measured against a game that was saved on its way.
        at400 = Now();
        saved = ReadFileBytes(TVynGame::SavePath("ai", "sav", false));
        w.RunToTick(800);
        ASSERT_EQ(gGame->GameTick, 800u);
        at800 = Now();
        TVynPlayer& town = w.Player(1);
        EXPECT_GT(town.Stats.GetArmyCount(), 4);
        EXPECT_TRUE(town.AI->Attacks.GetAttackAt(0).HasOccurred);
        // Plans and building sites are added up, since a plan may have become a site by now.
        EXPECT_GT(town.BuildList.HousePlanList.PlansCount + town.Stats.GetHouseWip(hk_Any), 0);
    }
    {
        TGameWorld w(sm_Single, TGameWorld::Empty);
        w.Game().Load(TVynGame::SavePath("ai", "sav", false));
        EXPECT_EQ(Now(), at400);
        // Saved again before any tick, under another name so that the first file stays; the two
        // must match byte for byte.
        w.Game().Save(TVynGame::SavePath("again", "sav", false));
        EXPECT_EQ(ReadFileBytes(TVynGame::SavePath("again", "sav", false)), saved);
        w.RunToTick(800);
        EXPECT_EQ(Now(), at800);
    }
    {
        TGameWorld w(sm_SingleReplay, TGameWorld::Empty);
        w.Game().Load(TVynGame::SavePath("ai", "bas", false));
        // The save was made at tick 400, while this run goes on to 800.
        w.Game().SkipReplayEndCheck = true;
        w.RunToTick(800);
        ASSERT_EQ(gGame->GameTick, 800u);
        EXPECT_EQ(Now(), at800);
    }
}
