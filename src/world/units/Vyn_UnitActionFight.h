#pragma once
// A warrior's fight against one opponent: the fight animation, striking in melee or shooting on
// fixed frames, and a new opponent from the surroundings when this one is gone.
#include "Vyn_Units.h"

class TUnitActionFight : public TUnitAction {
public:
    TUnitActionFight(TVynUnit* AWarrior, TVynUnit* AOpponent, TAnimKind AActionType);
    TUnitActionFight(TVynMemoryStream& S, TVynUnit* Owner);

    int32_t FightDelay = -1;      // ticks left to hold the frame; -1 when not drawn yet
    TVynUnit* Opponent = nullptr; // counted
    TVynPoint VertexOccupied{};   // held by a diagonal melee; 0:0 none

    TActionKind ActName() const override { return uak_Fight; }
    std::string GetExplanation() const override { return "Fighting"; }
    TActionOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void ResolveReferences() override;
    void Retire() override;

    // What a strike deals, before the hit draw: the attack (with the bonus against mounted
    // warriors) times the steps from facing each other plus 1, over the defence.
    static int32_t MeleeDamage(const TVynUnit& Attacker, const TVynUnit& Opponent);

private:
    int32_t FLoadedOpponentID = 0;

    bool IsRanged() const;
    void IncVertex(TVynPoint From, TVynPoint To);
    void DecVertex();
    bool UpdateVertexUsage(TVynPoint From, TVynPoint To);
    bool ValidateOpponent(int32_t Frame);
    bool ExecuteProcessMelee(int32_t Frame);
    bool ExecuteProcessRanged(int32_t Frame);
    void MakeSound(bool Hit) const;
    void Shoot(uint8_t Kind);
};
