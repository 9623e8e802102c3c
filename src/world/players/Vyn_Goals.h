#pragma once
// A player's goals: what it must reach to win (victory goals) and keep to not lose (survival goals).
#include <cstdint>
#include <string>
#include <vector>

class TVynMemoryStream;

enum TGoalType : uint8_t {
    glt_None,
    glt_Victory,
    glt_Survive
};

enum TGoalCondition : uint8_t {
    gc_BuildTannery = 1,
    gc_Time,
    gc_StoreSchoolBarracks,
    gc_Troops,
    gc_Unknown,
    gc_MilitaryAssets,
    gc_SerfsAndSchools,
    gc_SchoolInnStore
};

enum TGoalStatus : uint8_t {
    gs_True,
    gs_False
};

// Stored as 13 bytes in this field order; in memory the fields keep their natural alignment.
struct TGoalEntry {
    TGoalType GoalType = glt_None;
    TGoalCondition GoalCondition = gc_Time;
    TGoalStatus GoalStatus = gs_True;
    uint32_t GoalTime = 0;
    int32_t MessageToShow = 0;
    bool MessageHasShown = false;
    int8_t PlayerIndex = -1; // -1: none, only for gc_Time goals
};
constexpr int64_t GOAL_ENTRY_BYTES = 13;

// The display text of a condition ("Unknown" for a value outside the table), and of a status.
std::string GoalConditionText(uint8_t Condition);
std::string GoalStatusText(uint8_t Status);
// True for the conditions the goal check can evaluate: 1..4 and 6..8.
bool IsPlayableGoalCondition(uint8_t Condition);

class TVynGoals {
public:
    int32_t Count() const { return int32_t(FGoals.size()); }

    void AddGoal(TGoalType Type, TGoalCondition Condition, TGoalStatus Status, uint32_t Time, int32_t Message,
                 int8_t Player);
    // For goals read from a mission script: the raw values are checked first, so a goal the check
    // could not evaluate is refused at load time with an EGameError naming the fault.
    void AddGoalFromFile(uint8_t Type, uint8_t Condition, uint8_t Status, uint32_t Time, int32_t Message,
                         int8_t Player);
    TGoalEntry GetGoal(int32_t Index) const;
    void RemoveGoal(int32_t Index);
    // A player left and the later ones moved down one index.
    void RemoveReference(int8_t Player);
    void AddDefaultMPGoals(bool BuildingMission, int8_t OwnIndex, const std::vector<int8_t>& Enemies);

    void Save(TVynMemoryStream& S) const;
    // Replaces the list; a damaged list raises EStreamError and leaves the list as it was.
    void Load(TVynMemoryStream& S);

private:
    std::vector<TGoalEntry> FGoals;
};
