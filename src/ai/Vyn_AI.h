#pragma once
// The computer players: every player's AI with its goal and defeat checks and, for a computer
// player, the town manager, the army upkeep at the defence posts, the mission's scripted attacks
// and the equipping of soldiers. Installed into the world by InstallComputerPlayers.
#include <memory>

#include "players/Vyn_PlayerAI.h"

class TVynArmyEvaluation;
class TVynGeneral;
class TVynMayor;
class TVynPlayer;
class TVynUnitWarrior;
struct TGoalEntry;

class TVynPlayerAIFull : public TVynPlayerAI {
public:
    explicit TVynPlayerAIFull(int8_t APlayerIndex);
    ~TVynPlayerAIFull() override;

    std::unique_ptr<TVynMayor> Mayor;
    std::unique_ptr<TVynGeneral> General;

    void RunAITick() override;
    void SetPlayerIndex(int8_t Index) override;
    void MarkAvoidBuilding() override;
    void RegisterEnemy(int8_t Index) override;
    void ReplaceCommander(TVynUnit* Old, TVynUnit* New) override;
    void NotifyUnitAttacked(TVynUnit* Unit, TVynUnit* Attacker) override;
    void NotifyHouseAttacked(TVynHouse* House, TVynUnit* Attacker) override;
    bool PlaceEquippedWarrior(TVynUnit* Warrior) override;

    // The player's view of the other armies; made at the mission set-up.
    TVynArmyEvaluation* ArmyEvaluation() const { return FArmyEvaluation.get(); }

    void CheckDefeated();
    void CheckGoals();
    void CheckArmy();
    void CheckAttacks();
    void OrderAttack(TVynUnitWarrior* Commander, const struct TAIAttackRec& Attack);
    void EquipSoldiers();
    void DefendersRespond(TVynUnit* Attacker);

protected:
    void SaveMayor(TVynMemoryStream& S) const override;
    void LoadMayor(TVynMemoryStream& S) override;

private:
    std::unique_ptr<TVynArmyEvaluation> FArmyEvaluation;
    TVynPlayer& Player() const;
};

// Whether a goal's condition holds for its player now.
bool GoalConditionHolds(const TGoalEntry& Goal);

// Every player made from now on gets the full AI, and every map the AI fields; Uninstall brings the
// null objects back.
void InstallComputerPlayers();
void UninstallComputerPlayers();
