#pragma once
// The computer player's town manager: it keeps the schools training the citizens, serfs, workers
// and recruits the town needs and, while the mission lets it build, plans the next houses by fixed
// rules, with a road to the town and the fields that belong to them. It only adds plans and
// training orders, as a human player's commands would.
#include <cstdint>
#include <memory>

#include "Vyn_Kinds.h"
#include "Vyn_PathFindingRoad.h"
#include "Vyn_Points.h"

class TVynCityPlanner;
class TVynMemoryStream;
class TVynPlayer;
class TVynPlayerAI;

class TVynMayor {
public:
    // AI: the owning AI, whose character (setup and traits) the rules read.
    TVynMayor(int8_t APlayerIndex, const TVynPlayerAI& AI);
    ~TVynMayor();
    TVynMayor(const TVynMayor&) = delete;
    TVynMayor& operator=(const TVynMayor&) = delete;

    int8_t PlayerIndex;
    std::unique_ptr<TPathFindingRoad> RoadFinder;
    std::unique_ptr<TVynCityPlanner> CityPlanner;
    bool StoreRoadsDone = false;

    void UpdateState();
    void MarkAvoidBuilding();
    void SetPlayerIndex(int8_t Index);
    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);

    // Finished standing houses of the kind plus its plans and sites (hk_Any: all kinds).
    int32_t HouseCount(THouseKind Kind) const;
    void TrainCitizens();
    void PlanNextHouses();
    void PlaceHousePlan(THouseKind Kind);
    bool ConnectToRoad(TVynPoint Start);
    void CheckStoreRoads();

private:
    const TVynPlayerAI& FAI;
    TVynPlayer& Player() const;
    // Road plans on every tile round an entrance that takes one, row by row.
    void LayStoreRoads(TVynPoint Entrance);
    // Field plans of the kind below a field house's entrance, nearest first, at most Max.
    void LayFields(TVynPoint Entrance, uint8_t FieldKind, int32_t Max);
};
