#pragma once
// Where a computer player puts its next house: near a house it works with, on ore, by stone and
// trees close to the store, or where its fields fit; every score mixes distance with a seeded draw.
// It also marks once per mission the tiles ordinary houses must keep clear of.
#include <cstdint>
#include <memory>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

class TVynMemoryStream;
class TVynPerfLog;
class TVynPlayer;

enum TOreKind : uint8_t {
    ok_Coal,
    ok_Iron,
    ok_Gold
};

class TVynCityPlanner {
public:
    explicit TVynCityPlanner(int8_t APlayerIndex);
    // With the performance log on, writes it to "Logs/PerfLogCity<index>.txt".
    ~TVynCityPlanner();
    TVynCityPlanner(const TVynCityPlanner&) = delete;
    TVynCityPlanner& operator=(const TVynCityPlanner&) = delete;

    int8_t PlayerIndex;
    // The milliseconds of every site search; made only with the performance logs switched on.
    std::unique_ptr<TVynPerfLog> PerfLog;

    // The entrance tile for a new house of the kind; false when there is no site.
    bool FindHouseSite(THouseKind Kind, TVynPoint& Site) const;
    void MarkAvoidBuilding() const;
    void SetPlayerIndex(int8_t Index) { PlayerIndex = Index; }
    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);

    bool FindNearHouseSite(THouseKind Kind, const THouseKind* Near, int32_t NearCount, TVynPoint& Site) const;
    bool FindFieldHouseSite(THouseKind Kind, TVynPoint& Site) const;
    bool FieldsFit(THouseKind Kind, int32_t X, int32_t Y) const;
    bool FindMineSite(TOreKind Ore, TVynPoint& Site) const;
    // The qualifying tile reached last at the smallest distance (2 per step) within Radius steps.
    bool FindNearestOre(TVynPoint Centre, int32_t Radius, TOreKind Ore, TVynPoint& Site) const;
    bool FindQuarrySite(TVynPoint& Site) const;
    bool FindWoodcutterSite(TVynPoint& Site) const;

private:
    TVynPlayer& Player() const;
    bool FindSite(THouseKind Kind, TVynPoint& Site) const;
    // The marks as a grey picture in the program folder.
    void ExportMarks() const;
};
