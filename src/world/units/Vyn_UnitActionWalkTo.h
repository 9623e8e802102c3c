#pragma once
// Walking a route tile by tile to a point, a house or a unit. Every tile holds one unit and every
// diagonal step holds the vertex it crosses, so a walker whose next tile is taken negotiates with
// the unit in the way: it pushes idle units aside, swaps places with walkers coming the other way,
// side-steps, re-routes around working units, or waits.
#include <string>
#include <vector>

#include "Vyn_Units.h"

class TPathFinding;

enum TWalkInteraction : uint8_t {
    wi_None,
    wi_Pushing,
    wi_Pushed,
    wi_Trying,
    wi_Waiting
};

class TUnitActionWalkTo : public TUnitAction {
public:
    TUnitActionWalkTo(TVynUnit* AUnit, TVynPoint ALocB, TAnimKind AActionType, float ADistance,
                      bool AUseExactTarget, TVynUnit* ATargetUnit, TVynHouse* ATargetHouse, bool AWasPushed);
    TUnitActionWalkTo(TVynMemoryStream& S, TVynUnit* Owner);

    TVynPoint WalkFrom;
    TVynPoint WalkTo;
    TVynPoint NewWalkTo; // taken at the next tile; 0:0 = none
    float Distance = 0;
    bool UseExactTarget = true;
    TVynUnit* TargetUnit = nullptr;   // counted
    TVynHouse* TargetHouse = nullptr; // counted
    TPassability Pass = CanWalk;
    bool DoesWalking = false;
    bool WaitingOnStep = false;
    bool DestBlocked = false;
    bool DoExchange = false;
    int32_t InteractionCount = 0;
    int32_t LastSideStepNodePos = -3;
    TWalkInteraction InteractionStatus = wi_None;
    int32_t NodePos = 0;
    TVynPointList NodeList;
    std::string Explanation;
    TVynPoint VertexOccupied;

    TActionKind ActName() const override { return uak_WalkTo; }
    std::string GetExplanation() const override;
    TActionOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void ResolveReferences() override;
    void Retire() override;
    bool ExchangePending() const override { return DoExchange; }
    bool CanAbandonExternal() const override;
    float MovementSpeed() const override;

    bool CanAbandonInternal() const { return InteractionStatus != wi_Pushed && !DoExchange; }
    bool HasTargetUnit() const { return TargetUnit != nullptr; }
    void ChangeWalkTo(TVynPoint Loc, float ADistance, bool AUseExactTarget);
    void ChangeWalkToUnit(TVynUnit* AUnit, float ADistance);
    bool GetNextPosition(TVynPoint& Next) const;
    void PerformExchange(TVynPoint ForcedExchangePos);
    // The vertex the step under way holds, handed over to an abandon-walk: cleared here.
    TVynPoint TakeVertex();
    TPassability GetEffectivePassability() const { return Pass == CanWalkRoad ? CanWalk : Pass; }

private:
    std::vector<std::string> FLog; // kept only with the walk log on
    int32_t FLoadedTargetUnitID = 0;
    int32_t FLoadedTargetHouseID = 0;

    void SetExplanation(const std::string& Text);
    void ResetWalkState();
    bool CanWalkToTarget(TVynPoint From, TPassability APass) const;
    bool PlanRoute();
    bool ReachedDestination() const;
    enum TObstacleAnswer {
        oa_Fine,
        oa_Replaced,
        oa_Abort
    };
    TObstacleAnswer CheckForObstacle();
    // False: the followed unit died and the walk cannot go on.
    bool CheckTargetHasDied();
    bool CheckForNewDestination();
    bool CheckInteraction();
    static bool CheckInteractionFreq(int32_t Count, int32_t Start, int32_t Freq);
    bool IsEnemyBusyWarrior(TVynUnit* U) const;
    bool IntCheckIfPushing(TVynUnit* U);
    bool IntSolutionPush(TVynUnit* U, int32_t N);
    bool IntSolutionExchange(TVynUnit* U);
    bool IntCheckIfPushed(int32_t Count);
    bool IntSolutionDodge(TVynUnit* U, int32_t N);
    bool IntSolutionAvoid(TVynUnit* U);
    bool IntSolutionSideStep(TVynPoint Tile, int32_t Count);
    void ChangeStepTo(TVynPoint Tile);
    void IncVertex();
    void DecVertex();
    void WriteLog() const;
};

// The path finder the walks plan with: the running game's when it installs one, else a world-wide
// default.
TPathFinding& WalkPathFinding();
void SetWalkPathFinding(TPathFinding* Finder);
