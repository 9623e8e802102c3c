#pragma once
// One production cycle of a citizen: out to the work place and back when the plan says so, then the
// house work with its animations, the products and the rest.
#include <memory>
#include <string>

#include "Vyn_UnitWorkPlan.h"
#include "Vyn_Units.h"

class TTaskMining : public TUnitTask {
public:
    // The plan is built at once for the citizen's home, making Product.
    TTaskMining(TVynUnit* Citizen, TWareKind Product);
    TTaskMining(TVynMemoryStream& S, TVynUnit* Owner);

    uint8_t BeastID = 0; // the stable's beast taken this cycle
    std::unique_ptr<TUnitWorkPlan> WorkPlan;

    const TUnitWorkPlan& GetWorkPlan() const { return *WorkPlan; }
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    bool WalkShouldAbandon() override;
    void Retire() override;
    // What the citizen says it is doing outdoors.
    std::string GetActivityText() const;

    // The plant act a home asks for now.
    static TPlantAct ChooseToCutOrPlant(const TVynHouse& Home);

private:
    // The work place is still good; a ripe field that is found empty turns the plan into sowing.
    bool ResourceExists();
    void FindAnotherWorkPlan();
    TTaskOutcome HouseActivityStep(TVynHouse& H);
};
