// Player commands: their stream form, the issuing routines, the checks of ExecuteCommand in their
// order, the parameter tables, and the recording with one draw each.
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Vyn_Defaults.h"
#include "Vyn_GameReplay.h"
#include "Vyn_Random.h"
#include "houses/Vyn_Houses.h"

using namespace gamefix;

namespace {

// Two players on open grass, the whole map seen: player 0 (local, human) with a quarry, a militia
// man and a serf; player 1 with a quarry and a militia man.
struct TTwoPlayers {
    // The host is declared before the world so that it is built first and destroyed last, because
    // the world may still call it while shutting down.
    TRecordingHost Host;
    std::unique_ptr<TGameWorld> W;
    TVynHouse* Quarry0 = nullptr;
    TVynHouse* Quarry1 = nullptr;
    TVynUnit* Militia0 = nullptr;
    TVynUnit* Militia1 = nullptr;
    TVynUnit* Serf0 = nullptr;

    // Takes ownership of Queue and hands it to Start. A null Queue, the default, leaves the game
    // to make its own for the mode. The multiplayer tests below pass a single-player queue
    // instead, so their commands need no schedule or exchange of packs.
    explicit TTwoPlayers(TSessionMode Mode = sm_Single, TVynNetworking* Net = nullptr,
                         std::unique_ptr<TGameInputProcess> Queue = nullptr) {
        W = std::make_unique<TGameWorld>(Mode, OpenRows(20, 20), 2, Net);
        for (int i = 0; i < 2; i++) W->Player(i).FogOfWar.RevealWholeMap();
        Quarry0 = W->Player(0).AddHouse(hk_Quarry, 5, 16, true);
        Quarry1 = W->Player(1).AddHouse(hk_Quarry, 14, 16, true);
        Militia0 = W->Player(0).AddUnit(uk_Militia, P(3, 3), false, false);
        Militia1 = W->Player(1).AddUnit(uk_Militia, P(16, 3), false, false);
        Serf0 = W->Player(0).AddUnit(uk_Serf, P(4, 3), false, false);
        W->Start("", std::move(Queue));
    }
    TGameInputProcess& Q() { return W->Queue(); }
};

// Builds a command without the issuing routines, so a test can hand the queue values and senders
// that those routines would refuse. Without a third argument the sender is player 0, the local
// one.
TGameInputCommand Cmd(TPlayerCommandKind Kind, std::initializer_list<int32_t> Values, int8_t Player = 0) {
    TGameInputCommand c = TGameInputProcess::MakeCommand(Kind, Values);
    c.PlayerIndex = Player;
    return c;
}

// The draw the next store makes, taken from a copy of the seed.
uint32_t NextDraw() {
    // SeededRandom moves the shared seed on, so the seed is put back afterwards. Looking ahead
    // must not use up the draw, or the store that follows would get a different number than the
    // one predicted.
    const int32_t seed = GetRandomSeed();
    const uint32_t d = uint32_t(SeededRandom(2147483647));
    SetRandomSeed(seed);
    return d;
}

} // namespace

// The stream form is one byte of kind, four parameters of four bytes each with the low byte first,
// a two-byte text length, the text and one byte of player. Here that is 1 + 16 + 2 + 2 + 1 = 22
// bytes. The fourth parameter was not given and is written as 2147483647, and player -1 becomes
// FF.
TEST(CommandStream, BytesRoundTripAndCutCopiesFail) {
    TGameInputCommand c = TGameInputProcess::MakeCommand(pc_HouseOrderChange, {7, 2, -3});
    c.Text = "ab";
    c.PlayerIndex = -1;
    TVynMemoryStream s;
    SaveCommandToStream(c, s);
    const std::vector<uint8_t> bytes = s.Bytes();
    EXPECT_EQ(bytes, HexBytes("10 07000000 02000000 FDFFFFFF FFFFFF7F 0200 6162 FF"));
    s.SetPosition(0);
    TGameInputCommand back;
    LoadCommandFromStream(back, s);
    EXPECT_EQ(back, c);
    // Lengths 0 to 21 each end before the command is complete. Even a copy that lacks just the
    // final player byte has to throw.
    for (size_t n = 0; n < bytes.size(); n++) {
        TVynMemoryStream cut = worldfix::StreamOf(bytes, n);
        TGameInputCommand keep = c;
        EXPECT_THROW(LoadCommandFromStream(keep, cut), EStreamError) << n;
        EXPECT_EQ(keep, c) << n;
    }
}

// Each call gives a routine a kind that belongs to another routine, except the last, where the
// kind fits but the quarry is no school. Misuse by the program itself raises an assertion, unlike
// a bad command from outside, which is dropped with an outcome code. The assertion has to come
// before the store, so the count stays at 0.
TEST(CommandIssue, RoutinesServeOnlyTheirKinds) {
    TTwoPlayers t;
    TGameInputProcess& q = t.Q();
    const std::vector<std::pair<const char*, std::function<void()>>> wrong = {
        {"group order", [&] { q.IssueGroupOrder(pc_ArmyLink, t.Militia0); }},
        {"group on unit", [&] { q.IssueGroupOnUnit(pc_ArmyFeed, t.Militia0, t.Militia1); }},
        {"remove at", [&] { q.IssueRemoveAt(pc_AddHousePlan, P(3, 3)); }},
        {"house ware", [&] { q.IssueHouseWare(pc_WoodcutterMode, t.Quarry0, wk_Stone); }},
        {"debug command", [&] { q.IssueDebugCommand(pc_DebugAddUnit); }},
        {"dequeue at a quarry", [&] { q.IssueSchoolDequeue(pc_SchoolDequeue, t.Quarry0, 1); }},
    };
    for (const auto& [what, call] : wrong) EXPECT_THROW(call(), EAssertionFailed) << what;
    EXPECT_EQ(q.Count(), 0);
}

TEST(CommandIssue, BeaconTravelsInTenthsAndTheSenderOwnsIt) {
    TTwoPlayers t;
    // Coordinates are rounded to whole tenths because parameters are integers: 10.26 becomes 103
    // and 7.04 becomes 70. The host therefore gets 10.3 and 7.0, not the values that were issued.
    t.Q().IssueBeacon(pc_MapBeacon, {10.26f, 7.04f});
    ASSERT_EQ(t.Q().Count(), 1);
    const TGameInputCommand& c = t.Q().Stored(1).Command;
    EXPECT_EQ(c.Param(1), 103);
    EXPECT_EQ(c.Param(2), 70);
    EXPECT_EQ(t.Host.Log.back(), "beacon 10.300000 7.000000 0");
    // A beacon that names another owner is still the sender's; player 1 is no ally of player 0.
    TGameInputCommand forged = Cmd(pc_MapBeacon, {50, 50, 0}, 1);
    t.Host.Log.clear();
    // The outcome is co_Done although the host shows nothing: a beacon hidden from the local
    // player is still a valid command, not a dropped one.
    EXPECT_EQ(t.Q().ExecuteCommand(forged), co_Done);
    EXPECT_TRUE(t.Host.Log.empty());
    // With player 1 allied to player 0 the same command reaches the host. Its owner is shown as 1,
    // the sender, although the third parameter names player 0, and 50 tenths come out as 5.0.
    t.W->Player(1).SetAlliance(0, at_Ally);
    EXPECT_EQ(t.Q().ExecuteCommand(forged), co_Done);
    EXPECT_EQ(t.Host.Log.back(), "beacon 5.000000 5.000000 1");
}

// The name is checked twice because a command can also arrive without having been issued here. The
// issuing routine returns false and stores nothing, while ExecuteCommand answers co_BadCommand
// before the host is asked to save.
TEST(CommandIssue, SaveNamesAreCheckedWhenIssuedAndWhenRun) {
    TTwoPlayers t;
    EXPECT_FALSE(t.Q().IssueSaveGame(pc_SaveGame, "../escape"));
    EXPECT_FALSE(t.Q().IssueSaveGame(pc_SaveGame, ""));
    EXPECT_EQ(t.Q().Count(), 0);
    EXPECT_TRUE(t.Q().IssueSaveGame(pc_SaveGame, "Evening"));
    EXPECT_EQ(t.Host.Log.back(), "save Evening");
    t.Host.Log.clear();
    // MakeTextCommand does not check the name, so this reaches ExecuteCommand as a command read
    // from a recording would.
    TGameInputCommand bad = TGameInputProcess::MakeTextCommand(pc_SaveGame, "a/b");
    EXPECT_EQ(t.Q().ExecuteCommand(bad), co_BadCommand);
    EXPECT_TRUE(t.Host.Log.empty());
}

// The switch is looked at when a cheat is issued and not when it runs. If ExecuteCommand looked at
// it too, a recording made with cheats on would play differently on a computer that has them off.
TEST(CommandIssue, CheatsAreDecidedWhenIssuedAndARecordedOneAlwaysRuns) {
    TTwoPlayers t;
    {
        TScopedSwitch<bool> off(SW_DEBUG_CHEATS, false);
        EXPECT_FALSE(t.Q().IssueDebugUnit(pc_DebugAddUnit, P(8, 8)));
        EXPECT_FALSE(t.Q().IssueDebugCommand(pc_DebugRevealMap));
        EXPECT_EQ(t.Q().Count(), 0);
        // Executed from a recording it runs whatever the switches of this computer say.
        const int32_t before = t.W->Player(0).Units.Count();
        EXPECT_EQ(t.Q().ExecuteCommand(Cmd(pc_DebugAddUnit, {8, 8})), co_Done);
        EXPECT_EQ(t.W->Player(0).Units.Count(), before + 1);
        // Units.Items counts from 0, so the old count is the index of the unit just added.
        EXPECT_EQ(t.W->Player(0).Units.Items(before)->UnitType, uk_Cavalry);
        // The random check is no cheat.
        EXPECT_TRUE(t.Q().IssueDebugCommand(pc_RandomCheck));
        EXPECT_EQ(t.Q().Count(), 1);
    }
    TScopedSwitch<bool> on(SW_DEBUG_CHEATS, true);
    EXPECT_TRUE(t.Q().IssueDebugUnit(pc_DebugAddUnit, P(9, 9)));
    // The two stored commands are the random check from the block above and this cheat. The
    // refused ones left no entry.
    EXPECT_EQ(t.Q().Count(), 2);
}

// An outcome names the first check that fails, so the state is set up to fail several at once.
// References to units and houses are resolved first, then peacetime is looked at, then defeat.
// Moving a check would change the outcome code of at least one case.
TEST(CommandExecute, ChecksRunInTheirFixedOrder) {
    // Multiplayer, in peacetime, with player 0 defeated: every later check would also drop.
    TFakeNetwork net;
    TCallLog steps;
    TTwoPlayers t(sm_Multiplayer, &net, std::make_unique<TGameInputProcess_Single>(rs_Recording));
    t.W->Game().Options.Peacetime = 10;
    t.W->Player(0).AI->WonOrLost = 2;
    TVynUnit* dead = t.W->Player(0).AddUnit(uk_Militia, P(6, 3), false, false);
    dead->IsDead = true;
    TVynHouse* gone = t.W->Player(0).AddHouse(hk_Quarry, 9, 16, true);
    gone->IsDestroyed = true;
    const int32_t m0 = t.Militia0->ID, m1 = t.Militia1->ID, q0 = t.Quarry0->ID, q1 = t.Quarry1->ID;
    struct TCase {
        const char* What;
        TGameInputCommand C;
        TCommandOutcome Expected;
    };
    // The attack {m0, m1} has a valid group and a valid target, so it stops at peacetime although
    // player 0 is defeated as well. With the dead unit as target the same order already ends as
    // co_NoTargetUnit. Beacon and save stay open to a defeated player and come out as co_Done.
    const std::vector<TCase> cases = {
        {"unknown kind first", Cmd(TPlayerCommandKind(40), {m0}), co_BadCommand},
        {"dead unit before peacetime", Cmd(pc_ArmySplit, {dead->ID}), co_NoUnit},
        {"unknown unit", Cmd(pc_ArmySplit, {99999}), co_NoUnit},
        {"another player's group", Cmd(pc_ArmySplit, {m1}), co_NoUnit},
        {"a serf is no group", Cmd(pc_ArmyFeed, {t.Serf0->ID}), co_NoUnit},
        {"dead target before peacetime", Cmd(pc_ArmyAttackUnit, {m0, dead->ID}), co_NoTargetUnit},
        {"link to another player's group", Cmd(pc_ArmyLink, {m0, m1}), co_NoTargetUnit},
        {"destroyed house", Cmd(pc_HouseRepairToggle, {gone->ID}), co_NoHouse},
        {"another player's house", Cmd(pc_HouseRepairToggle, {q1}), co_NoHouse},
        {"house of the wrong class", Cmd(pc_BarracksEquip, {q0, uk_Militia, 1}), co_NoHouse},
        {"vanished target house", Cmd(pc_ArmyAttackHouse, {m0, 99999}), co_NoTargetHouse},
        {"attack in peacetime", Cmd(pc_ArmyAttackUnit, {m0, m1}), co_Peacetime},
        {"feeding is no peacetime order", Cmd(pc_ArmyFeed, {m0}), co_Defeated},
        {"defeated player's plan", Cmd(pc_ToggleFieldPlan, {8, 8, 1}), co_Defeated},
        {"defeated player's beacon", Cmd(pc_MapBeacon, {80, 80, 0}), co_Done},
        {"defeated player's save", TGameInputProcess::MakeTextCommand(pc_SaveGame, "MP"), co_Done},
    };
    const std::vector<uint8_t> before = TGameWorld::WorldBytes();
    for (const TCase& c : cases) EXPECT_EQ(t.Q().ExecuteCommand(c.C), c.Expected) << c.What;
    // A dropped command must leave no trace in the world. The beacon and the save, which do run,
    // do not touch it either.
    EXPECT_EQ(TGameWorld::WorldBytes(), before);

    // Past peacetime the attack goes through the checks; the defeat rule holds in the live game only.
    t.W->Game().Options.Peacetime = 0;
    // With peacetime over, the same attack moves on to the next check and is stopped by the
    // defeat. Once that is cleared too, it runs.
    EXPECT_EQ(t.Q().ExecuteCommand(Cmd(pc_ArmyAttackUnit, {m0, m1})), co_Defeated);
    t.W->Player(0).AI->WonOrLost = 0;
    EXPECT_EQ(t.Q().ExecuteCommand(Cmd(pc_ArmyAttackUnit, {m0, m1})), co_Done);
    EXPECT_EQ(t.Q().ExecuteCommand(Cmd(pc_BarracksEquip, {q0, uk_Militia, 1})), co_NoHouse);
    dead->IsDead = false;
}

// The parameters are a slot and a team. Slot 1 belongs to player 0 and slot 2 to player 1, so {2,
// 3} is refused from player 0 and accepted from player 1. Team 0 is a valid choice and team 5 is
// out of range.
TEST(CommandExecute, TeamChangesOnlyTheSendersOwnSlot) {
    TFakeNetwork net;
    net.Slots = {{0, 1}, {1, 2}};
    TTwoPlayers t(sm_Multiplayer, &net, std::make_unique<TGameInputProcess_Single>(rs_Recording));
    EXPECT_EQ(t.Q().ExecuteCommand(Cmd(pc_SetTeam, {2, 3})), co_BadCommand);
    EXPECT_TRUE(net.Log.empty());
    EXPECT_EQ(t.Q().ExecuteCommand(Cmd(pc_SetTeam, {2, 3}, 1)), co_Done);
    EXPECT_EQ(net.Log, (TCallLog{"team 2 3", "alliances", "playerslist"}));
    // A computer that is not the host still sets the team and works out the alliances, but does
    // not send the list of players.
    net.Host = false;
    net.Log.clear();
    EXPECT_EQ(t.Q().ExecuteCommand(Cmd(pc_SetTeam, {1, 0})), co_Done);
    EXPECT_EQ(net.Log, (TCallLog{"team 1 0", "alliances"}));
    EXPECT_EQ(t.Q().ExecuteCommand(Cmd(pc_SetTeam, {1, 5})), co_BadCommand);
}

// Two gates are told apart here. Kind, sender and parameter ranges are checked before a command is
// stored, and a failure there leaves no entry and makes no draw. Whether the command fits the
// present world is found out when it runs, so such a command is stored with its draw even if it
// then does nothing, as with the other player's house.
TEST(CommandTable, TwentyCommandsStoredWithTheirDrawsAndTheDroppedLeaveTheWorld) {
    TTwoPlayers t;
    const int32_t q0 = t.Quarry0->ID, q1 = t.Quarry1->ID;
    enum TEffect {
        Changes,
        Unchanged
    };
    struct TRow {
        const char* What;
        TGameInputCommand C;
        bool Stored;
        TEffect Effect;
    };
    TGameInputCommand unsafeSave = TGameInputProcess::MakeTextCommand(pc_SaveGame, "..");
    TGameInputCommand stranger = Cmd(pc_ToggleFieldPlan, {6, 6, 1});
    stranger.PlayerIndex = 5;
    // The rows build on each other and must keep their order: the road plan at (6, 6) has to exist
    // before it is removed, and the second sawmill meets the first. The wide coordinate 65536 + 6
    // would turn into 6 if cut to 16 bits and would then remove that very road plan, so the range
    // is checked on the full value.
    const std::vector<TRow> rows = {
        {"road plan", Cmd(pc_ToggleFieldPlan, {6, 6, 1}), true, Changes},
        {"corn plan", Cmd(pc_ToggleFieldPlan, {8, 6, 2}), true, Changes},
        {"field kind 3 is no plan", Cmd(pc_ToggleFieldPlan, {7, 6, 3}), false, Unchanged},
        {"plan off the map", Cmd(pc_ToggleFieldPlan, {0, 6, 1}), false, Unchanged},
        {"plan past the map", Cmd(pc_ToggleFieldPlan, {21, 6, 1}), false, Unchanged},
        {"coordinate wider than 16 bits", Cmd(pc_RemoveFieldPlan, {65536 + 6, 6}), false, Unchanged},
        {"road plan removed", Cmd(pc_RemoveFieldPlan, {6, 6}), true, Changes},
        {"house plan", Cmd(pc_AddHousePlan, {hk_Sawmill, 10, 10}), true, Changes},
        {"house plan on a site planned since", Cmd(pc_AddHousePlan, {hk_Sawmill, 10, 10}), true, Unchanged},
        {"house kind 0", Cmd(pc_AddHousePlan, {hk_None, 10, 10}), false, Unchanged},
        {"house kind past the table", Cmd(pc_AddHousePlan, {HOUSE_MAX + 1, 12, 10}), false, Unchanged},
        {"repair of own house", Cmd(pc_HouseRepairToggle, {q0}), true, Changes},
        {"repair of the other player's house", Cmd(pc_HouseRepairToggle, {q1}), true, Unchanged},
        {"order of slot 1", Cmd(pc_HouseOrderChange, {q0, 1, 5}), true, Changes},
        {"order of slot 5", Cmd(pc_HouseOrderChange, {q0, 5, 5}), false, Unchanged},
        {"order change that would overflow", Cmd(pc_HouseOrderChange, {q0, 1, 2147483647}), false, Unchanged},
        {"market ware at a quarry", Cmd(pc_MarketFrom, {q0, wk_Stone}), true, Unchanged},
        {"ware share", Cmd(pc_WareDistribution, {wk_Coal, hk_GoldSmelter, 2}), true, Changes},
        {"ware share of a ware not shared", Cmd(pc_WareDistribution, {wk_Stone, hk_Mill, 2}), false,
         Unchanged},
        {"school unit kind past the table", Cmd(pc_SchoolTrain, {q0, 200, 1}), false, Unchanged},
        {"team 5", Cmd(pc_SetTeam, {1, 5}), false, Unchanged},
        {"slot 9", Cmd(pc_SetTeam, {9, 1}), false, Unchanged},
        {"kind 0", Cmd(pc_None, {}), false, Unchanged},
        {"kind 32", Cmd(TPlayerCommandKind(32), {}), false, Unchanged},
        {"player 5 of 2", stranger, false, Unchanged},
        {"unsafe save name", unsafeSave, false, Unchanged},
        {"halt turning 3 ways", Cmd(pc_ArmyHalt, {t.Militia0->ID, 3, 0}), false, Unchanged},
    };
    for (const TRow& r : rows) {
        const std::vector<uint8_t> before = TGameWorld::WorldBytes();
        const int32_t count = t.Q().Count();
        // The expected draw is taken before AcceptCommand, since storing moves the seed on.
        const uint32_t draw = NextDraw();
        const int32_t seed = GetRandomSeed();
        t.Q().AcceptCommand(r.C);
        if (r.Stored) {
            ASSERT_EQ(t.Q().Count(), count + 1) << r.What;
            EXPECT_EQ(t.Q().Stored(count + 1).RandomCheck, draw) << r.What;
            EXPECT_EQ(t.Q().Stored(count + 1).Command, r.C) << r.What;
        } else {
            EXPECT_EQ(t.Q().Count(), count) << r.What;
            EXPECT_EQ(GetRandomSeed(), seed) << r.What << ": a dropped command draws nothing";
        }
        // A stored row marked Unchanged has made its draw and still compares equal, so the seed is
        // not part of WorldBytes.
        if (r.Effect == Changes)
            EXPECT_NE(TGameWorld::WorldBytes(), before) << r.What;
        else
            EXPECT_EQ(TGameWorld::WorldBytes(), before) << r.What;
    }
}

// Each stored command carries one draw from the game's seed and the tick it was stored at. Making
// more or fewer draws per command would shift the later random numbers, and a replay would part
// from its recording.
TEST(CommandStore, OneDrawEachWithItsTickAndTheListGrowsBy128) {
    TTwoPlayers t;
    t.W->Run(3);
    for (int i = 0; i < 127; i++) t.Q().IssueDebugCommand(pc_RandomCheck);
    EXPECT_EQ(t.Q().Capacity(), 128u);
    const int32_t seed = GetRandomSeed();
    t.Q().IssueDebugCommand(pc_RandomCheck);
    // The list grows with the 128th command already, not with the 129th: 127 entries still fit a
    // capacity of 128.
    EXPECT_EQ(t.Q().Capacity(), 256u);
    // The seed is wound back to where it stood before the 128th store, so that the same draw can
    // be made again and compared.
    SetRandomSeed(seed);
    const uint32_t expected = uint32_t(SeededRandom(2147483647));
    EXPECT_EQ(t.Q().Stored(128).RandomCheck, expected);
    EXPECT_EQ(t.Q().Stored(128).Tick, 3u);
    EXPECT_EQ(t.Q().LastStoredTick(), 3u);
}

// A replay has no lobby to ask, so the game has to work out the alliances from the team commands
// itself. Players 0 and 1 become allies once both are in team 2, and stop being allies when player
// 1 goes to team 0.
TEST(CommandExecute, TeamChangeInAReplayGivesTheAlliancesTheLobbyGave) {
    TRecordingHost host;
    TGameWorld w(sm_MultiplayerReplay, OpenRows(8, 8), 3);
    w.Start();
    TGameInputProcess& q = w.Queue();
    EXPECT_EQ(q.ExecuteCommand(Cmd(pc_SetTeam, {1, 2})), co_Done);
    EXPECT_EQ(q.ExecuteCommand(Cmd(pc_SetTeam, {2, 2}, 1)), co_Done);
    EXPECT_EQ(w.Player(0).GetAlliance(1), at_Ally);
    EXPECT_EQ(w.Player(1).GetAlliance(0), at_Ally);
    EXPECT_EQ(w.Player(0).GetAlliance(2), at_Enemy);
    EXPECT_EQ(w.Player(2).GetAlliance(2), at_Enemy); // no team: the lobby's rule
    EXPECT_EQ(q.ExecuteCommand(Cmd(pc_SetTeam, {2, 0}, 1)), co_Done);
    EXPECT_EQ(w.Player(0).GetAlliance(1), at_Enemy);
}

// ExecuteCommand is called directly, so nothing is filtered out by the checks made before storing.
// Dropping a command with an outcome code is fine, throwing is not. One world is kept through all
// 5000 rounds, so later commands meet whatever the earlier ones left behind.
TEST(CommandExecute, ArbitraryCommandsFromOutsideNeverFailOrAssert) {
    // What a damaged replay or a hostile peer may send: any kind, any values, any player.
    TTwoPlayers t;
    std::mt19937 rng(7);
    const std::vector<int32_t> ids = {t.Quarry0->ID, t.Quarry1->ID, t.Militia0->ID, t.Militia1->ID,
                                      t.Serf0->ID};
    // Purely random numbers would hardly ever name a real unit or house. One value in five is
    // therefore a real ID, and the others are small numbers from -5 to 34, numbers up to 299, any
    // 32-bit value, or the mark of an unused parameter.
    const auto value = [&]() -> int32_t {
        switch (rng() % 5) {
        case 0:
            return ids[rng() % ids.size()];
        case 1:
            return int32_t(rng() % 40) - 5;
        case 2:
            return int32_t(rng() % 300);
        case 3:
            return int32_t(rng());
        default:
            return COMMAND_PARAM_UNUSED;
        }
    };
    for (int i = 0; i < 5000; i++) {
        TGameInputCommand c;
        c.Kind = uint8_t(rng() % 40);
        for (int32_t& p : c.Params) p = value();
        // Gives players -1 to 3, while the game has just players 0 and 1.
        c.PlayerIndex = int8_t(int32_t(rng() % 5) - 1);
        if (rng() % 8 == 0) c.Text = std::string(1 + rng() % 4, char('a' + rng() % 26));
        EXPECT_NO_THROW(t.Q().ExecuteCommand(c)) << "kind " << int(c.Kind) << " " << c.Params[0] << " "
                                                 << c.Params[1] << " " << c.Params[2] << " " << c.Params[3];
    }
}
