#pragma once
// The players of the running game (at most eight) and the owner of the wild animals: questions
// that span players (alliances, hit tests, finders, objects by ID), the per-tick update in index
// order, the "Players" save section, and the collection side of counted references.
#include <cstdint>
#include <memory>
#include <vector>

#include "Vyn_GameContext.h"
#include "Vyn_PlayersContext.h"
#include "players/Vyn_Player.h"

class TVynMemoryStream;

class TVynPlayersCollection : public TVynPlayersContext {
public:
    TVynPlayersCollection();
    ~TVynPlayersCollection() override;
    TVynPlayersCollection(const TVynPlayersCollection&) = delete;
    TVynPlayersCollection& operator=(const TVynPlayersCollection&) = delete;

    uint8_t Count() const { return uint8_t(FPlayers.size()); }
    TVynPlayer& GetPlayer(int32_t Index) const;
    TVynPlayerAnimals& PlayerAnimals() const { return *FAnimals; }
    const void* SelectedObj = nullptr;

    void AddPlayers(int32_t N);
    void AfterMissionInit(bool FlattenRoads);
    void RemovePlayer(int32_t Index);
    void RemoveEmptyPlayers();
    // Multiplayer start: every player gets a survival goal on itself and a victory goal on each
    // player it counts an enemy.
    void AddDefaultMPGoals(TMissionMode Mode);
    void SyncFogOfWar();
    void Save(TVynMemoryStream& S, bool Multiplayer) const;
    // A damaged section raises an error and leaves the collection as it was.
    void Load(TVynMemoryStream& S);
    void ResolveReferences();
    void UpdateState(uint32_t Tick);
    void Paint(const TVynRect& VisibleTiles) const;
    void IncAnimStep();

    TVynHouse* HousesHitTest(int32_t X, int32_t Y) const override;
    TVynUnit* UnitsHitTest(int32_t X, int32_t Y) const;
    // A house or a unit, as the selection holds it; nil when nothing is there.
    const void* HitTest(int32_t X, int32_t Y, bool LocalOnly) const;
    const void* SelectHitTest(int32_t X, int32_t Y, bool LocalOnly);
    TVynUnit* GetClosestUnit(TVynPoint P, int32_t Index, TAlliance Alliance) const;
    TVynHouse* GetClosestHouse(TVynPoint P, int32_t Index, bool FinishedOnly, TAlliance Alliance) const;
    int32_t GetUnitCount() const;
    // The players' living visible units in the rectangle where the local player sees them well;
    // animals are not listed. The list must come empty.
    void GetUnitsInRect(const TVynRect& R, std::vector<TVynUnit*>& List) const;
    void RemoveAnyHouse(TVynPoint P);
    void RemoveAnyUnit(TVynPoint P);
    // The local human player; -1 for none.
    void SetLocalPlayer(int32_t Index);

    // What units and houses ask of the players.
    TVynUnit* GetUnitByID(int32_t ID) const override;
    TVynHouse* GetHouseByID(int32_t ID) const override;
    TAlliance CheckAlliance(int32_t A, int32_t B) const override;
    void RevealForTeam(int32_t Player, TVynPoint P, uint16_t Amount, uint16_t Radius) override;
    uint8_t LocalTileVisibility(int32_t X, int32_t Y) const override;
    uint8_t LocalPointVisibility(TVynPointF P) const override;
    uint8_t PlayerTileVisibility(int32_t Player, int32_t X, int32_t Y) const override;
    TVynPlayerStats* PlayerStats(int32_t Owner) const override;
    const void* Selected() const override { return SelectedObj; }
    void ClearSelected() override { SelectedObj = nullptr; }
    bool PlayerExists(int32_t Owner) const override;
    bool IsLocalPlayer(int32_t Owner) const override;
    bool IsComputerPlayer(int32_t Owner) const override;
    bool IsHumanPlayer(int32_t Owner) const override;
    TVynPlayerAI* PlayerAI(int32_t Owner) const override;
    bool IsBuildAllowed(int32_t Owner) const override;
    void RemoveHouse(int32_t Owner, TVynPoint P, bool Silent, bool MapEditor) override;
    bool CanAddHousePlan(TVynPoint E, THouseKind Kind) const override;
    uint32_t FlagColor(int32_t Owner) const override;
    void AddOffer(int32_t Owner, TVynHouse* House, TWareKind Ware, int32_t Count) override;
    void RemAllOffers(int32_t Owner, TVynHouse* House) override;
    void AddDemand(int32_t Owner, TVynHouse* House, TVynUnit* Unit, TWareKind Ware, int32_t Count,
                   TDemandType Type, TDemandImportance Importance) override;
    int32_t TryRemoveDemand(int32_t Owner, TVynHouse* House, TWareKind Ware, int32_t Count) override;
    void RemDemand(int32_t Owner, TVynHouse* House) override;
    void AddHouseRepair(int32_t Owner, TVynHouse* House) override;
    bool HouseInReach(const TVynHouse* House, TVynPoint P, float Distance) const override;
    uint8_t FieldPlanAt(int32_t Owner, TVynPoint P) const override;
    bool HousePlanAt(int32_t Owner, TVynPoint P) const override;

private:
    std::vector<std::unique_ptr<TVynPlayer>> FPlayers;
    std::unique_ptr<TVynPlayerAnimals> FAnimals;
    TVynPlayer* Owned(int32_t Owner) const;
};

// The players of the running game; null while none is.
extern TVynPlayersCollection* gPlayers;
// The local human player of gPlayers; null while there is none.
extern TVynPlayer* gLocalPlayer;
