/*
 * Holds one player's goals and keeps out any entry with an out-of-range value or a player missing
 * where one is needed. AddGoal and Load both put their values through GoalFault; the first throws
 * EGameError, the second EStreamError. AddGoalFromFile and AddDefaultMPGoals end in AddGoal, so
 * they meet the same rules. The entries refer to players by index, which is why RemoveReference
 * has to run when a player leaves.
 */
#include "players/Vyn_Goals.h"

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Stream.h"

namespace {

constexpr int8_t MAX_GOAL_PLAYERS = 8;

// Empty when the goal can be evaluated, else why not. Adding and loading share it, so every
// list that is saved also loads.
std::string GoalFault(uint8_t Type, uint8_t Condition, uint8_t Status, int8_t Player) {
    if (Type > glt_Survive) return "Unknown goal type " + std::to_string(Type);
    if (!IsPlayableGoalCondition(Condition)) return "Unknown goal condition " + std::to_string(Condition);
    if (Status > gs_False) return "Unknown goal status " + std::to_string(Status);
    if (Player < -1 || Player >= MAX_GOAL_PLAYERS) return "Bad goal player " + std::to_string(Player);
    // Index -1 means no player, which only a time goal can do without; a gc_Time goal may still
    // name a player.
    if (Player == -1 && Condition != gc_Time) return "Only gc_Time can have nil Player";
    return "";
}

} // namespace

std::string GoalConditionText(uint8_t Condition) {
    if (Condition < gc_BuildTannery || Condition > gc_SchoolInnStore) return "Unknown";
    // The enum starts at 1 and the table at 0: gc_Troops, value 4, reads entry 3.
    return GoalConditionNames[Condition - 1];
}

std::string GoalStatusText(uint8_t Status) {
    return Status <= gs_False ? GoalStatusNames[Status] : "Unknown";
}

bool IsPlayableGoalCondition(uint8_t Condition) {
    return Condition >= gc_BuildTannery && Condition <= gc_SchoolInnStore && Condition != gc_Unknown;
}

void TVynGoals::AddGoal(TGoalType Type, TGoalCondition Condition, TGoalStatus Status, uint32_t Time,
                        int32_t Message, int8_t Player) {
    const std::string fault = GoalFault(Type, Condition, Status, Player);
    if (!fault.empty()) throw EGameError(fault);
    TGoalEntry g;
    g.GoalType = Type;
    g.GoalCondition = Condition;
    g.GoalStatus = Status;
    g.GoalTime = Time;
    g.MessageToShow = Message;
    g.MessageHasShown = false;
    g.PlayerIndex = Player;
    FGoals.push_back(g);
}

void TVynGoals::AddGoalFromFile(uint8_t Type, uint8_t Condition, uint8_t Status, uint32_t Time,
                                int32_t Message, int8_t Player) {
    // The casts keep any byte value, since the enums are uint8_t underneath, so GoalFault still
    // sees a 9 as 9 and refuses it.
    AddGoal(TGoalType(Type), TGoalCondition(Condition), TGoalStatus(Status), Time, Message, Player);
}

TGoalEntry TVynGoals::GetGoal(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Goal index out of range");
    return FGoals[size_t(Index)];
}

void TVynGoals::RemoveGoal(int32_t Index) {
    VYN_ASSERT(Index >= 0 && Index < Count(), "Goal index out of range");
    FGoals.erase(FGoals.begin() + Index);
}

void TVynGoals::RemoveReference(int8_t Player) {
    // Runs backwards because RemoveGoal shifts the later entries down; forwards, the entry after a
    // removed one would be skipped. With player 2 gone, a goal on 3 becomes 2, a goal on 2 goes
    // and a goal on -1 stays.
    for (int32_t i = Count() - 1; i >= 0; i--) {
        TGoalEntry& g = FGoals[size_t(i)];
        if (g.PlayerIndex > Player)
            g.PlayerIndex--;
        else if (g.PlayerIndex == Player)
            RemoveGoal(i);
    }
}

void TVynGoals::AddDefaultMPGoals(bool BuildingMission, int8_t OwnIndex, const std::vector<int8_t>& Enemies) {
    const TGoalCondition c = BuildingMission ? gc_StoreSchoolBarracks : gc_Troops;
    AddGoal(glt_Survive, c, gs_True, 0, 0, OwnIndex);
    for (int8_t e : Enemies) AddGoal(glt_Victory, c, gs_False, 0, 0, e);
}

void TVynGoals::Save(TVynMemoryStream& S) const {
    S.WriteInteger(Count());
    for (const TGoalEntry& g : FGoals) {
        // Load reads in this same order; 1+1+1+4+4+1+1 gives the 13 bytes of GOAL_ENTRY_BYTES.
        S.WriteByte(g.GoalType);
        S.WriteByte(g.GoalCondition);
        S.WriteByte(g.GoalStatus);
        S.WriteCardinal(g.GoalTime);
        S.WriteInteger(g.MessageToShow);
        S.WriteBoolean(g.MessageHasShown);
        S.WriteSignedByte(g.PlayerIndex);
    }
}

void TVynGoals::Load(TVynMemoryStream& S) {
    const int32_t n = S.ReadCount(GOAL_ENTRY_BYTES);
    // Filled apart from FGoals and moved in last, so a throw half-way through never touches the
    // current list.
    std::vector<TGoalEntry> goals(static_cast<size_t>(n));
    for (TGoalEntry& g : goals) {
        const int64_t at = S.Position();
        const uint8_t type = S.ReadByte(), condition = S.ReadByte(), status = S.ReadByte();
        g.GoalTime = S.ReadCardinal();
        g.MessageToShow = S.ReadInteger();
        g.MessageHasShown = S.ReadBoolean();
        g.PlayerIndex = S.ReadSignedByte();
        const std::string fault = GoalFault(type, condition, status, g.PlayerIndex);
        if (!fault.empty()) throw EStreamError(fault + " in the goal at position " + std::to_string(at));
        g.GoalType = TGoalType(type);
        g.GoalCondition = TGoalCondition(condition);
        g.GoalStatus = TGoalStatus(status);
    }
    FGoals = std::move(goals);
}
