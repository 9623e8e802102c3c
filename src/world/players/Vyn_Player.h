#pragma once
// One participant of a game, a hub over its units, houses, fog of war, goals, statistics,
// deliveries and build list, with the plan-placement rules, the inn search and the per-tick
// cadence. The owner of the wild animals is a reduced player that holds units only.
#include <cstdint>
#include <memory>
#include <string>

#include "Vyn_FogOfWar.h"
#include "Vyn_Kinds.h"
#include "Vyn_Lists.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_Terrain.h"
#include "Vyn_PlayersContext.h"
#include "houses/Vyn_HousesCollection.h"
#include "players/Vyn_BuildList.h"
#include "players/Vyn_DeliverQueue.h"
#include "players/Vyn_Goals.h"
#include "players/Vyn_PlayerAI.h"
#include "units/Vyn_UnitsCollection.h"

class TVynMemoryStream;
class TVynPalData;

enum TPlayerControl : uint8_t {
    pct_Human,
    pct_Computer
};

constexpr int MAX_PLAYERS = 8;

// Marks, while it lives, that players are being freed (replaced by a load, leaving, or at the end
// of a game): their lists are emptied first, so their units' tasks must give nothing back to them.
class TPlayersFreeing {
public:
    TPlayersFreeing();
    ~TPlayersFreeing();
    TPlayersFreeing(const TPlayersFreeing&) = delete;
    TPlayersFreeing& operator=(const TPlayersFreeing&) = delete;
    static bool Active();
};

class TVynPlayerCommon {
public:
    explicit TVynPlayerCommon(int8_t AIndex) : PlayerIndex(AIndex) {}
    virtual ~TVynPlayerCommon() = default;
    TVynPlayerCommon(const TVynPlayerCommon&) = delete;
    TVynPlayerCommon& operator=(const TVynPlayerCommon&) = delete;

    int8_t PlayerIndex;
    TVynUnitsCollection Units;

    virtual void Save(TVynMemoryStream& S) const;
    virtual void Load(TVynMemoryStream& S);
    virtual void ResolveReferences();
    virtual void UpdateState(uint32_t Tick);
    virtual void Paint(const TVynRect& VisibleTiles) const;

    TVynUnit* AddUnit(TUnitKind Kind, TVynPoint P, bool AutoPlace);
    void RemUnit(TVynPoint P);
    TVynUnit* UnitsHitTest(int32_t X, int32_t Y, TUnitKind Kind = uk_Any) const;
};

class TVynPlayer : public TVynPlayerCommon {
public:
    explicit TVynPlayer(int8_t AIndex);
    ~TVynPlayer() override;

    std::unique_ptr<TVynPlayerAI> AI;
    TVynBuildList BuildList;
    TVynDeliveries Deliveries;
    TVynFogOfWar FogOfWar;
    TVynGoals Goals;
    TVynHousesCollection Houses;
    std::unique_ptr<TVynPointList> RoadsList;
    TVynPlayerStats Stats;
    std::string PlayerName;
    TPlayerControl PlayerType = pct_Computer;
    uint32_t FlagColor = 0;
    TVynPoint CenterScreen;
    TAlliance Alliances[MAX_PLAYERS] = {};

    void Save(TVynMemoryStream& S) const override;
    // A damaged section raises an error; the player is then left half read and must be dropped.
    void Load(TVynMemoryStream& S) override;
    void ResolveReferences() override;
    void UpdateState(uint32_t Tick) override;
    void Paint(const TVynRect& VisibleTiles) const override;
    void IncAnimStep();
    void SetPlayerIndex(int8_t Index);

    TVynUnit* AddUnit(TUnitKind Kind, TVynPoint P, bool AutoPlace, bool WasTrained);
    // Auto-placed, not trained; a warrior joins a group of its type standing nearby.
    TVynUnit* AddUnitAndLink(TUnitKind Kind, TVynPoint P);
    TVynUnit* TrainUnit(TUnitKind Kind, TVynPoint P);
    void TrainingDone(TVynUnit* Unit);
    // The commander of the new group.
    TVynUnit* AddUnitGroup(TUnitKind Kind, TVynPoint P, TVynDirection Dir, int32_t UnitsPerRow, int32_t Count,
                           bool MapEditor);

    TVynHouse* AddHouse(THouseKind Kind, int32_t X, int32_t Y, bool RelativeEntrance);
    TVynHouse* AddHouseWIP(THouseKind Kind, TVynPoint P);
    void AddHousePlan(THouseKind Kind, TVynPoint Entrance);
    void RemoveHouse(TVynPoint P, bool Silent, bool MapEditor);
    void RemoveHousePlan(TVynPoint P);
    TVynHouse* FindHouse(THouseKind Kind, int32_t N = 1) const;
    TVynHouse* HousesHitTest(int32_t X, int32_t Y) const;
    TVynHouse* FindInn(TVynPoint P, const TVynUnit* Unit, bool AtHome) const;
    bool CanAddHousePlan(TVynPoint Entrance, THouseKind Kind) const;
    bool CanAddHousePlanAI(int32_t X, int32_t Y, THouseKind Kind, bool IgnoreAvoid) const;
    void GetHouseMarks(TVynPoint Entrance, THouseKind Kind, TVynPointTagList& Marks) const;

    void AddRoadToList(TVynPoint P);
    void AfterMissionInit(bool FlattenRoads);
    void AddField(TVynPoint P, TFieldKind Kind);
    bool CanAddFieldPlan(TVynPoint P, uint8_t Kind) const;
    bool CanAddFakeFieldPlan(TVynPoint P, uint8_t Kind) const;
    void ToggleFieldPlan(TVynPoint P, uint8_t Kind, bool Sound);
    void ToggleFakeFieldPlan(TVynPoint P, uint8_t Kind);
    void RemoveFieldPlan(TVynPoint P, bool Sound);
    void RemoveFakeFieldPlan(TVynPoint P);

    void GetFieldPlans(TVynPointTagList& List, const TVynRect& R, bool AllPlayers, bool Preview) const;
    void GetHousePlanOutlines(TVynPointDirList& List, const TVynRect& R, bool AllPlayers) const;
    void GetHousePlanTablets(TVynPointTagList& List, const TVynRect& R, bool AllPlayers) const;
    TAlliance GetAlliance(int32_t Index) const;
    void SetAlliance(int32_t Index, TAlliance Value);
    std::string GetPlayerName() const;
    // The highest index of the default palette whose colour is the flag colour; 3 when none is
    // (nor while no palettes are loaded).
    uint8_t GetFlagColorIndex() const;
    uint8_t GetFlagColorIndex(const TVynPalData& Palette) const;
    int32_t CountOwnedTiles() const;

private:
    bool LocalAudible() const;
    // Neither this player nor an ally has a field plan on P or a house plan covering it (with
    // Around, covering P or one of its 8 neighbours).
    bool FreeOfPlans(TVynPoint P, bool Around, bool FakeOwn) const;
    template <typename F> void ForSelfAndAllies(F Fn) const;
};

class TVynPlayerAnimals : public TVynPlayerCommon {
public:
    TVynPlayerAnimals() : TVynPlayerCommon(OWNER_ANIMALS) {}
};

// The default flag colours by player index, $AABBGGRR.
extern const uint32_t DefaultTeamColors[MAX_PLAYERS];
