#pragma once
// What a player asks of its computer player: the per-player AI with its goal checks, the army
// evaluation and the town manager's marks. The computer players install a factory; without one
// every player gets the null AI, which draws the same two random values at set-up as the real
// one, so the seed does not depend on which is installed. Both keep the mission's records and
// write the same save section.
#include <cstdint>
#include <memory>

#include "players/Vyn_PlayerAISetup.h"

class TVynHouse;
class TVynMemoryStream;
class TVynUnit;

enum TWonOrLost : uint8_t {
    wol_None,
    wol_Won,
    wol_Lost
};

class TVynPlayerAI {
public:
    // Draws the AI character's two traits, in this order.
    explicit TVynPlayerAI(int8_t APlayerIndex);
    virtual ~TVynPlayerAI() = default;
    TVynPlayerAI(const TVynPlayerAI&) = delete;
    TVynPlayerAI& operator=(const TVynPlayerAI&) = delete;

    int8_t PlayerIndex;
    uint8_t WonOrLost = wol_None;
    uint32_t LastEquippedTick = 0; // the tick the last soldier was equipped
    bool LargeEconomy = false;
    bool PreferLeather = false;
    // What the mission script set for this player's computer opponent.
    TVynPlayerAISetup Setup;
    TAIAttacks Attacks;
    TAIDefencePositions DefencePositions;

    virtual void RunAITick() {}
    virtual bool IsBuildAllowed() const { return Setup.BuildAllowed; }
    virtual void SetPlayerIndex(int8_t Index);
    // The town manager marks the tiles the computer must not build on.
    virtual void MarkAvoidBuilding() {}
    // The army evaluation learns of another player.
    virtual void RegisterEnemy(int8_t Index) {}
    // The "PlayerAI" section. A damaged one raises EStreamError.
    void Save(TVynMemoryStream& S) const;
    void Load(TVynMemoryStream& S);
    // The defence posts' saved commanders become units again.
    virtual void ResolveSavedRefs();

    // What the warriors tell the computer player.
    // A dying commander hands its group over (New is none when the group dies with it).
    virtual void ReplaceCommander(TVynUnit* Old, TVynUnit* New) {}
    virtual void NotifyUnitAttacked(TVynUnit* Unit, TVynUnit* Attacker) {}
    virtual void NotifyHouseAttacked(TVynHouse* House, TVynUnit* Attacker) {}
    // A warrior that has just walked out of a barracks takes a defence position; whether one was found.
    virtual bool PlaceEquippedWarrior(TVynUnit* Warrior) { return false; }

protected:
    // The town manager's part at the end of the section: its player index, whether the store roads
    // were laid, then its planner's and its road finder's player indexes.
    virtual void SaveMayor(TVynMemoryStream& S) const;
    virtual void LoadMayor(TVynMemoryStream& S);

private:
    // The town manager's part as read, kept by the null AI so that its save loses nothing.
    int8_t FMayorIndex, FPlannerIndex, FRoadFinderIndex;
    bool FStoreRoadsDone = false;
};

class TVynPlayerAIFactory {
public:
    virtual ~TVynPlayerAIFactory() = default;
    virtual std::unique_ptr<TVynPlayerAI> CreatePlayerAI(int8_t PlayerIndex) = 0;
};

// The AI of a new player: the installed factory's, or the null AI.
std::unique_ptr<TVynPlayerAI> CreatePlayerAI(int8_t PlayerIndex);
// Installs a factory (not owned); nullptr installs the null AI again.
void SetPlayerAIFactory(TVynPlayerAIFactory* Factory);
// A signed player index byte of a saved section, 0..7.
int8_t ReadAIPlayerIndex(TVynMemoryStream& S, const char* What);
