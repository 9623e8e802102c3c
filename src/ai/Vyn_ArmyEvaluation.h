#pragma once
// Data for comparing armies: each player's view of the others and a table of how well one warrior
// kind fares against another. No decision of the computer players reads them yet.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vyn_Kinds.h"

class TVynPlayer;
class TVynPlayerCommon;

class TVynEvaluation {
public:
    int8_t PlayerIndex = 0;
    float Strength = 0; // nothing computes it yet
};

class TVynArmyEvaluation {
public:
    // The owner must be a real player, not the animals' owner.
    explicit TVynArmyEvaluation(TVynPlayerCommon* APlayer);

    TVynPlayer* Player;
    std::vector<TVynPlayer*> Enemies; // not owned, at most 8

    void RegisterEnemy(TVynPlayerCommon* Enemy);
    // Index 0..7.
    TVynEvaluation& GetEvaluationOf(int32_t Index);

private:
    std::array<std::unique_ptr<TVynEvaluation>, 8> FEvaluations;
};

// [attacker kind - 16][defender kind - 16]: offence over counter-offence, weighted by hit points.
extern float WarriorStrength[WARRIOR_KIND_COUNT][WARRIOR_KIND_COUNT];
// Fills the table from the unit kind data of the game.
void BuildWarriorStrengthTable();
