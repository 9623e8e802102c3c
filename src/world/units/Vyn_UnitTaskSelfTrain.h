#pragma once
// A pupil's time in its school: five work phases, a pause, then it walks out trained.
#include "Vyn_Units.h"

class TVynHouseSchool;

class TTaskSelfTrain : public TUnitTask {
public:
    // The pupil is inside the school: it is not seen.
    TTaskSelfTrain(TVynUnit* AUnit, TVynHouseSchool* ASchool);
    TTaskSelfTrain(TVynMemoryStream& S, TVynUnit* Owner);

    TVynHouseSchool* School = nullptr; // counted

    void ResolveReferences() override;
    TTaskOutcome Execute() override;
    void Save(TVynMemoryStream& S) const override;
    void Retire() override;

private:
    int32_t FLoadedSchoolID = 0;
};
