#pragma once
// What units and houses ask of the players collection (references by ID, alliances, placement,
// fog, statistics, the selection), behind a narrow interface. The players collection installs its
// own implementation; without one the null implementation answers for a world with no players.
#include <cstdint>
#include <exception>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"

class TVynHouse;
class TVynPlayerAI;
class TVynPlayerStats;
class TVynUnit;

enum TAlliance : uint8_t {
    at_Enemy,
    at_Ally
};

enum TDemandType : uint8_t {
    dt_Once,  // closed after one delivery
    dt_Always // stays after deliveries
};
enum TDemandImportance : uint8_t {
    di_Normal,
    di_High
};

constexpr int8_t OWNER_ANIMALS = -2; // 254 as a byte
constexpr int8_t OWNER_NONE = -1;    // 255: a closed unit

class TVynPlayersContext {
public:
    virtual ~TVynPlayersContext() = default;
    // Dead units and destroyed houses included; nil for 0 and for an unknown ID.
    virtual TVynUnit* GetUnitByID(int32_t ID) const { return nullptr; }
    virtual TVynHouse* GetHouseByID(int32_t ID) const { return nullptr; }
    virtual TAlliance CheckAlliance(int32_t A, int32_t B) const { return at_Ally; }
    // The first of the 256 spiral points round (X, Y) inside the map that the kind's base
    // passability allows, in walk area WalkArea and free of units.
    virtual bool FindPlaceForUnit(int32_t X, int32_t Y, uint16_t WalkArea, TVynPoint& Out,
                                  TUnitKind Kind) const;
    virtual void RevealForTeam(int32_t Player, TVynPoint P, uint16_t Amount, uint16_t Radius) {}
    // How well the local player sees a tile (its fog of war); 0 without a local player.
    virtual uint8_t LocalTileVisibility(int32_t X, int32_t Y) const { return 0; }
    // How well the local player sees an exact map position; 0 without a local player.
    virtual uint8_t LocalPointVisibility(TVynPointF P) const { return 0; }
    // How well player Player sees a tile; 0 without players.
    virtual uint8_t PlayerTileVisibility(int32_t Player, int32_t X, int32_t Y) const { return 0; }
    // The statistics of an owner 0..7; null without players.
    virtual TVynPlayerStats* PlayerStats(int32_t Owner) const { return nullptr; }
    // The object the local user selected (a unit or a house), not counted.
    virtual const void* Selected() const { return nullptr; }
    virtual void ClearSelected() {}

    // The owner exists (a player 0..7 of the game, or the animals' owner).
    virtual bool PlayerExists(int32_t Owner) const { return false; }
    virtual bool IsLocalPlayer(int32_t Owner) const { return false; }
    // A computer player, and whether its AI may build now.
    virtual bool IsComputerPlayer(int32_t Owner) const { return false; }
    virtual bool IsBuildAllowed(int32_t Owner) const { return true; }
    // The owner demolishes its house covering P and counts it (self-destructed or ended).
    virtual void RemoveHouse(int32_t Owner, TVynPoint P, bool Silent, bool MapEditor) {}
    // The local player could plan a house of the kind with its entrance at E.
    virtual bool CanAddHousePlan(TVynPoint E, THouseKind Kind) const;

    // The owner's flag colour, $AABBGGRR.
    virtual uint32_t FlagColor(int32_t Owner) const { return 0xFFFFFFFF; }

    // The owner's delivery queue.
    virtual void AddOffer(int32_t Owner, TVynHouse* House, TWareKind Ware, int32_t Count) {}
    virtual void RemAllOffers(int32_t Owner, TVynHouse* House) {}
    virtual void AddDemand(int32_t Owner, TVynHouse* House, TVynUnit* Unit, TWareKind Ware, int32_t Count,
                           TDemandType Type, TDemandImportance Importance) {}
    // Closes up to Count open demands of the house for the ware; how many it closed.
    virtual int32_t TryRemoveDemand(int32_t Owner, TVynHouse* House, TWareKind Ware, int32_t Count) {
        return 0;
    }
    virtual void RemDemand(int32_t Owner, TVynHouse* House) {}
    // The owner's repair list.
    virtual void AddHouseRepair(int32_t Owner, TVynHouse* House) {}
    // The tile is within Distance of the house (its InReach); false without houses.
    virtual bool HouseInReach(const TVynHouse* House, TVynPoint P, float Distance) const { return false; }
    // The owner's build list: the field kind planned first on the tile (0 when none) and whether a
    // house plan covers the tile.
    virtual uint8_t FieldPlanAt(int32_t Owner, TVynPoint P) const { return 0; }
    virtual bool HousePlanAt(int32_t Owner, TVynPoint P) const { return false; }

    // The first house of any player covering the tile; none without houses.
    virtual TVynHouse* HousesHitTest(int32_t X, int32_t Y) const { return nullptr; }
    // The owner's computer player (every player has one, the null AI for humans); none without players.
    virtual TVynPlayerAI* PlayerAI(int32_t Owner) const { return nullptr; }
    // The owner is a human player (warriors leaving a barracks then join a group nearby).
    virtual bool IsHumanPlayer(int32_t Owner) const { return false; }
};

// The installed context; the null implementation when none is.
TVynPlayersContext& PlayersContext();
// Installs a context (not owned); nullptr installs the null implementation again.
void SetPlayersContext(TVynPlayersContext* Context);

// The holder's side of counted references: while a game runs and is not being torn down the
// reference is given back; the variable is cleared in every case, also when the release raises.
// While players are being freed a release that fails is logged instead: it runs in destructors.
void CleanUpUnitPointer(TVynUnit*& U);
void CleanUpHousePointer(TVynHouse*& H);

// Runs clean-up that must not raise (destructors and what they call): an error is logged under
// What and the caller goes on.
void LogCleanUpError(const char* What, const char* Error) noexcept;
template <typename F> void CleanUpLogged(const char* What, F&& Fn) noexcept {
    try {
        Fn();
    } catch (const std::exception& E) {
        LogCleanUpError(What, E.what());
    } catch (...) {
        LogCleanUpError(What, "unknown error");
    }
}
// The two releases above for clean-up that must not raise.
void DropUnitPointer(TVynUnit*& U) noexcept;
void DropHousePointer(TVynHouse*& H) noexcept;
