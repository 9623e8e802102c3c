/*
 * Checks that a goal list applies the same rules whether a goal comes through AddGoal,
 * AddGoalFromFile or Load. The first two report a bad value with EGameError and Load with
 * EStreamError, and in each case the list must stay as it was. ThreeGoals and THREE_GOALS_HEX
 * describe the same list, one as calls and one as bytes, and have to be changed together. Some
 * tests overwrite single bytes by offset, so they also depend on the record layout.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_Stream.h"
#include "players/Vyn_Goals.h"

namespace {

std::vector<uint8_t> SaveBytes(const TVynGoals& G) {
    TVynMemoryStream s;
    G.Save(s);
    return s.Bytes();
}

// The entries cover values that are easy to lose in a record: the player -1, a negative message
// and both goal statuses.
TVynGoals ThreeGoals() {
    TVynGoals g;
    g.AddGoal(glt_Victory, gc_Time, gs_True, 1200, 7, -1);
    g.AddGoal(glt_Survive, gc_StoreSchoolBarracks, gs_True, 0, 0, 0);
    g.AddGoal(glt_Victory, gc_Troops, gs_False, 0, -2, 3);
    return g;
}

// A 32-bit count, then 13 bytes for each goal: type, condition, status, time (4), message (4),
// shown flag and player. The low byte comes first, so 1200 is B0 04 00 00, message -2 is FE FF FF
// FF and player -1 is FF.
const char* const THREE_GOALS_HEX = "03 00 00 00"
                                    " 01 02 00  B0 04 00 00  07 00 00 00  00  FF"
                                    " 02 03 00  00 00 00 00  00 00 00 00  00  00"
                                    " 01 04 01  00 00 00 00  FE FF FF FF  00  03";

} // namespace

TEST(Goals, ThreeGoalListBytesAndRoundTrip) {
    const TVynGoals g = ThreeGoals();
    const auto bytes = SaveBytes(g);
    EXPECT_EQ(bytes, HexBytes(THREE_GOALS_HEX));
    EXPECT_EQ(bytes.size(), 4u + 39);
    TVynMemoryStream s;
    s.LoadFromBytes(bytes.data(), bytes.size());
    TVynGoals loaded;
    loaded.Load(s);
    EXPECT_EQ(SaveBytes(loaded), bytes);
    const TGoalEntry e = loaded.GetGoal(0);
    EXPECT_EQ(e.GoalTime, 1200u);
    EXPECT_EQ(e.MessageToShow, 7);
    EXPECT_FALSE(e.MessageHasShown);
    EXPECT_EQ(e.PlayerIndex, -1);
}

TEST(Goals, DamagedListsFailAndChangeNothing) {
    const auto bytes = HexBytes(THREE_GOALS_HEX);
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        TVynMemoryStream s;
        s.LoadFromBytes(bytes.data(), cut);
        TVynGoals target = ThreeGoals();
        // Leaves two goals against the three in the bytes, so a load that replaced the list before
        // failing would be noticed.
        target.RemoveGoal(1);
        const auto before = SaveBytes(target);
        EXPECT_THROW(target.Load(s), EStreamError) << cut;
        EXPECT_EQ(SaveBytes(target), before) << cut;
    }
    // Counts the bytes cannot hold, and values the goal check could not evaluate (the last: a
    // store/school/barracks goal naming no player).
    struct TCase {
        size_t Offset;
        uint8_t Value;
    };
    // Goal 0 starts at offset 4, so offsets 4, 5 and 6 are its type, condition and status. 4 + 13
    // + 12 = 29 is the player byte of goal 1. A count of 4 would need 52 bytes where 39 follow,
    // and 0x80 in the count's top byte makes it negative as a signed number.
    for (const TCase& c : {TCase{0, 4}, TCase{3, 0x80}, TCase{5, 0}, TCase{5, 5}, TCase{5, 9}, TCase{4, 3},
                           TCase{6, 2}, TCase{4 + 13 + 12, 0xFF}}) {
        auto b = bytes;
        b[c.Offset] = c.Value;
        TVynMemoryStream s;
        s.LoadFromBytes(b.data(), b.size());
        TVynGoals target;
        EXPECT_THROW(target.Load(s), EStreamError) << c.Offset << " " << int(c.Value);
        EXPECT_EQ(target.Count(), 0);
    }
}

TEST(Goals, GoalsFromAFileMustBeEvaluable) {
    TVynGoals g;
    // Condition 5 is gc_Unknown, a gap between 1 and 8, so a plain range check would let it
    // through.
    for (uint8_t c : {1, 2, 3, 4, 6, 7, 8})
        EXPECT_NO_THROW(g.AddGoalFromFile(glt_Victory, c, gs_True, 0, 0, 1)) << int(c);
    EXPECT_EQ(g.Count(), 7);
    for (uint8_t c : {0, 5, 9, 255}) {
        try {
            g.AddGoalFromFile(glt_Victory, c, gs_True, 0, 0, 1);
            ADD_FAILURE() << int(c);
        } catch (const EGameError& E) {
            EXPECT_EQ(E.Message(), "Unknown goal condition " + std::to_string(c));
        }
    }
    // Three separate refusals: a type above 2, a status above 1, and no player for a condition
    // other than gc_Time.
    EXPECT_THROW(g.AddGoalFromFile(3, gc_Troops, gs_True, 0, 0, 1), EGameError);
    EXPECT_THROW(g.AddGoalFromFile(glt_Survive, gc_Troops, 2, 0, 0, 1), EGameError);
    EXPECT_THROW(g.AddGoalFromFile(glt_Survive, gc_Troops, gs_True, 0, 0, -1), EGameError);
    // A time goal may go without a player, and glt_None is a valid type. The refused calls added
    // nothing, so the count goes from 7 to 8.
    EXPECT_NO_THROW(g.AddGoalFromFile(glt_None, gc_Time, gs_True, 100, 0, -1));
    EXPECT_EQ(g.Count(), 8);
    EXPECT_EQ(GoalConditionText(gc_SerfsAndSchools), "Serfs&Schools");
    EXPECT_EQ(GoalConditionText(0), "Unknown");
    EXPECT_EQ(GoalStatusText(gs_False), "False");
}

TEST(Goals, AddGoalRefusesWhatALoadWouldRefuse) {
    struct TCase {
        TGoalCondition Condition;
        int8_t Player;
        const char* Error;
    };
    const TCase bad[] = {{gc_Unknown, 1, "Unknown goal condition 5"},
                         {TGoalCondition(0), 1, "Unknown goal condition 0"},
                         {gc_Troops, -1, "Only gc_Time can have nil Player"},
                         {gc_Troops, 8, "Bad goal player 8"},
                         {gc_Time, -2, "Bad goal player -2"}};
    TVynGoals g = ThreeGoals();
    for (const TCase& c : bad) {
        try {
            g.AddGoal(glt_Victory, c.Condition, gs_True, 0, 0, c.Player);
            ADD_FAILURE() << c.Error;
        } catch (const EGameError& E) {
            EXPECT_EQ(E.Message(), c.Error);
        }
    }
    EXPECT_EQ(g.Count(), 3);
    g.AddGoal(glt_Survive, gc_SchoolInnStore, gs_False, 0, 0, 7);
    // Whatever was accepted saves into a list that loads.
    const auto bytes = SaveBytes(g);
    TVynMemoryStream s;
    s.LoadFromBytes(bytes.data(), bytes.size());
    TVynGoals loaded;
    loaded.Load(s);
    EXPECT_EQ(SaveBytes(loaded), bytes);
    // A saved player above 7 is refused on load as well.
    auto b = bytes;
    // The player is the last byte of a record and the goal for player 7 was added last, so the
    // final byte is that player.
    b.back() = 8;
    TVynMemoryStream s8;
    s8.LoadFromBytes(b.data(), b.size());
    EXPECT_THROW(loaded.Load(s8), EStreamError);
}

TEST(Goals, RemovingAPlayerShiftsLaterPlayersDown) {
    TVynGoals g;
    g.AddGoal(glt_Victory, gc_Troops, gs_False, 0, 0, 1);
    g.AddGoal(glt_Victory, gc_Troops, gs_False, 0, 0, 2);
    g.AddGoal(glt_Victory, gc_Time, gs_True, 600, 0, -1);
    g.AddGoal(glt_Survive, gc_Troops, gs_True, 0, 0, 3);
    g.AddGoal(glt_Victory, gc_Troops, gs_False, 0, 0, 2);
    // Both goals of player 2 go, the -1 of the time goal is no player and stays, and player 3
    // becomes 2. The list 1, 2, -1, 3, 2 turns into 1, -1, 2, in the old order.
    g.RemoveReference(2);
    ASSERT_EQ(g.Count(), 3);
    EXPECT_EQ(g.GetGoal(0).PlayerIndex, 1);
    EXPECT_EQ(g.GetGoal(1).GoalCondition, gc_Time);
    EXPECT_EQ(g.GetGoal(1).PlayerIndex, -1);
    EXPECT_EQ(g.GetGoal(2).PlayerIndex, 2);
    EXPECT_EQ(g.GetGoal(2).GoalType, glt_Survive);
    g.RemoveGoal(0);
    EXPECT_EQ(g.GetGoal(0).GoalCondition, gc_Time);
    // Two goals are left, so index 2 equals the count and is already out of range.
    EXPECT_THROW(g.GetGoal(2), EAssertionFailed);
    EXPECT_THROW(g.RemoveGoal(2), EAssertionFailed);
    EXPECT_THROW(g.GetGoal(-1), EAssertionFailed);
}

TEST(Goals, DefaultMultiplayerGoals) {
    TVynGoals building;
    // The player's own survive goal comes first, then one victory goal for each enemy in the order
    // given, here 3 before 1.
    building.AddDefaultMPGoals(true, 2, {3, 1});
    ASSERT_EQ(building.Count(), 3);
    struct TWant {
        TGoalType Type;
        TGoalStatus Status;
        int8_t Player;
    };
    const TWant want[3] = {{glt_Survive, gs_True, 2}, {glt_Victory, gs_False, 3}, {glt_Victory, gs_False, 1}};
    for (int i = 0; i < 3; i++) {
        const TGoalEntry e = building.GetGoal(i);
        EXPECT_EQ(e.GoalType, want[i].Type) << i;
        EXPECT_EQ(e.GoalCondition, gc_StoreSchoolBarracks) << i;
        EXPECT_EQ(e.GoalStatus, want[i].Status) << i;
        EXPECT_EQ(e.PlayerIndex, want[i].Player) << i;
        EXPECT_EQ(e.GoalTime, 0u);
        EXPECT_EQ(e.MessageToShow, 0);
    }
    TVynGoals tactic;
    // With false the condition is gc_Troops, and an empty enemy list leaves just the survive goal.
    tactic.AddDefaultMPGoals(false, 0, {});
    ASSERT_EQ(tactic.Count(), 1);
    EXPECT_EQ(tactic.GetGoal(0).GoalCondition, gc_Troops);
    EXPECT_EQ(tactic.GetGoal(0).GoalType, glt_Survive);
}
